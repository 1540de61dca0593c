#pragma once

#include "Theme/AdaptiveColor.h"

#include <QWidget>

#include <optional>

namespace Pellistrander {

// A small capsule marking a row or a header: an optional symbol and a short text in `color`, on
// the same colour at 12 % opacity. As wide as its content. Its accessible name is its text.
class TagView : public QWidget {
    Q_OBJECT
public:
    TagView(const QString &text, const AdaptiveColor &color,
        const std::optional<QString> &icon = std::nullopt, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    AdaptiveColor color() const { return m_color; }
    void setColor(const AdaptiveColor &color);
    std::optional<QString> icon() const { return m_icon; }
    void setIcon(const std::optional<QString> &icon);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // For list delegates that paint rows without widgets.
    static QSizeF sizeFor(const QString &text, const std::optional<QString> &icon);
    static void paint(QPainter *painter, const QRectF &rect, const QString &text, const QColor &color,
        const std::optional<QString> &icon);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void announceName();

    QString m_text;
    AdaptiveColor m_color;
    std::optional<QString> m_icon;
};

} // namespace Pellistrander
