#pragma once

#include <QWidget>

namespace Pellistrander {

// The thin rule between rows: exactly 1 point high in the border colour, as wide as it is given.
class DividerLine : public QWidget {
    Q_OBJECT
public:
    explicit DividerLine(QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(1, 1); }
    QSize minimumSizeHint() const override { return QSize(0, 1); }

    // For list delegates that paint rows without widgets: a 1-point rule along `line`'s top.
    static void paint(QPainter *painter, const QRectF &line, bool dark);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Pellistrander
