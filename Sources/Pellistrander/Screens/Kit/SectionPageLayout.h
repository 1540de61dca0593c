#pragma once

#include <QLayout>

namespace Pellistrander {

// Lays out the one column of a section page: inside the margins, at most `maximumWidth` wide at
// the leading edge, at its natural height for that width. Written out rather than composed from
// box layouts because those cap every stretched or aligned size at QLAYOUTSIZE_MAX (about half a
// million points), which a long virtual list exceeds.
class SectionPageLayout : public QLayout {
    Q_OBJECT
public:
    SectionPageLayout(int maximumWidth, QWidget *parent);
    ~SectionPageLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return m_item ? 1 : 0; }
    QLayoutItem *itemAt(int index) const override { return index == 0 ? m_item : nullptr; }
    QLayoutItem *takeAt(int index) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

private:
    int columnWidth(int width) const;
    int columnHeight(int columnWidth) const;

    int m_maximumWidth;
    QLayoutItem *m_item = nullptr;
};

} // namespace Pellistrander
