#pragma once

#include "Theme/AdaptiveColor.h"

#include <QWidget>

namespace Pellistrander {

// One figure of the duplicate results' summary: a tinted symbol tile, the figure in large type and
// its caption under it. A figure too wide for its place shrinks to 70 % of its size before it is
// cut. No margin, no background, no action.
class DuplicateMetric : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kTileSide = 35;
    static constexpr qreal kValuePoints = 17;
    static constexpr qreal kMinimumScale = 0.7;

    DuplicateMetric(const QString &icon, const AdaptiveColor &color, const QString &value,
        const QString &label, QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    QString value() const { return m_value; }
    void setValue(const QString &value);
    QString label() const { return m_label; }

    // The figure's type size at the current width (17, or down to 70 % of it when the figure is wide).
    qreal valuePoints() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal textLeft() const;
    qreal valueWidth(qreal points) const;

    QString m_icon;
    AdaptiveColor m_color;
    QString m_value;
    QString m_label;
};

} // namespace Pellistrander
