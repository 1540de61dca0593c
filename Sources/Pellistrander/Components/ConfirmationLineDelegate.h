#pragma once

#include <QStyledItemDelegate>

namespace Pellistrander {

// Paints one confirmation row: the symbol centred in a 22-point slot, the title and the detail
// (each one line, elided in the middle), a flexible space of at least 8 points and the trailing
// value; a divider under every row but the last.
class ConfirmationLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static int rowHeight();

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace Pellistrander
