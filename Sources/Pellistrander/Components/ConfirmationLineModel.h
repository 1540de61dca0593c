#pragma once

#include "Components/ConfirmationLine.h"

#include <QAbstractListModel>
#include <QList>

namespace Pellistrander {

// The confirmation sheet's lines as a list model, so the list view builds and paints only the rows
// in view however many items a batch holds.
class ConfirmationLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IconRole = Qt::UserRole + 1, DetailRole, TrailingRole, IdRole };

    explicit ConfirmationLineModel(const QList<ConfirmationLine> &lines, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QList<ConfirmationLine> &lines() const { return m_lines; }

private:
    QList<ConfirmationLine> m_lines;
};

} // namespace Pellistrander
