#pragma once

#include "Components/PressableButton.h"
#include "Theme/AdaptiveColor.h"

#include <QFont>

#include <functional>

namespace Pellistrander {

// A button without bezel or background: a symbol, a title, or both, in one font and colour (the
// banner's text action, the search field's clear button). Dimmed while pressed. A click, Space or
// Return calls `action` once. A symbol-only button has no visible title, so give it an accessible
// name (setAccessibleName); its tooltip also serves as its name.
class PlainButton : public PressableButton {
    Q_OBJECT
public:
    PlainButton(const QString &symbol, const QString &title, qreal points, QFont::Weight weight,
        const AdaptiveColor &color, std::function<void()> action, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    void setColor(const AdaptiveColor &color);
    using PressableButton::setAction;
    // A fixed frame with the label centred in it (an empty size: the label's own size).
    void setFrameSize(const QSize &size);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    qreal focusRingRadius() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF labelSize() const;

    QString m_symbol;
    QString m_title;
    qreal m_points;
    QFont::Weight m_weight;
    AdaptiveColor m_color;
    QSize m_frame;
};

} // namespace Pellistrander
