#pragma once

#include <QWidget>

#include <vector>

namespace Pellistrander {

// The chosen folders' chips in as many columns of at least 235 points as the width holds, 8 points
// apart both ways, filled row by row from the left; each chip takes its column's width.
class DuplicateFolderGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumColumnWidth = 235;
    static constexpr int kSpacing = 8;

    explicit DuplicateFolderGrid(QWidget *parent = nullptr);

    // Replaces the chips (the old ones are deleted); the grid takes ownership.
    void setChips(const std::vector<QWidget *> &chips);
    const std::vector<QWidget *> &chips() const { return m_chips; }

    static int columnCount(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int chipHeight() const;
    void place();

    std::vector<QWidget *> m_chips;
};

} // namespace Pellistrander
