/*
 * Serves a copy of the lines, taken at construction, to the view and the delegate through roles.
 */
#include "Components/ConfirmationLineModel.h"

namespace Pellistrander {

ConfirmationLineModel::ConfirmationLineModel(const QList<ConfirmationLine> &lines, QObject *parent)
    : QAbstractListModel(parent)
    , m_lines(lines)
{ }

int ConfirmationLineModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant ConfirmationLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_lines.size())
        return {};
    const ConfirmationLine &line = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return line.title;
    case Qt::AccessibleTextRole:
        // The delegate paints all three texts itself, so this role joins them into one spoken
        // text. An empty field still leaves its separator.
        return QStringList { line.title, line.detail, line.trailing }.join(QStringLiteral(", "));
    case IconRole:
        return line.icon;
    case DetailRole:
        return line.detail;
    case TrailingRole:
        return line.trailing;
    case IdRole:
        return line.id;
    default:
        return {};
    }
}

} // namespace Pellistrander
