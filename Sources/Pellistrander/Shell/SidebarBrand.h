#pragma once

#include <QWidget>

namespace Pellistrander {

// The product's mark at the top of the sidebar: a tile with a sparkle on the accent gradient, the name
// and the motto beside it.
class SidebarBrand : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTileSide = 42;

    explicit SidebarBrand(QWidget *parent = nullptr);

    // Where the tile lies, in the brand's coordinates.
    QRect tileRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Pellistrander
