#pragma once

#include <QLabel>

namespace Pellistrander {

// The main figure of an overview counter card: one line of 23-point bold rounded text that shrinks,
// down to 72 % of its size, when the card is too narrow for it, and is cut at its end beyond that.
// It never wraps; its height is that of the full-size line, so the card does not jump as it shrinks.
// A label underneath, so assistive tools read it as static text.
class OverviewHeadline : public QLabel {
    Q_OBJECT
public:
    static constexpr qreal kPoints = 23;
    static constexpr qreal kMinimumScale = 0.72;

    explicit OverviewHeadline(QWidget *parent = nullptr);

    // The size the text is drawn at in the current width, and the line as drawn (elided or whole).
    qreal drawnPoints() const;
    QString drawnText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Pellistrander
