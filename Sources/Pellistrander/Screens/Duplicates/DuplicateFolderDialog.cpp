#include "Screens/Duplicates/DuplicateFolderDialog.h"

#include <DisplayFormat.h>
#include <TextRules.h>

#include <QAbstractItemView>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QListView>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

namespace Pellistrander {

namespace {

// The columns of Qt's file system model.
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;
constexpr QSize kPreferredSize { 900, 560 };

// Qt's file model writes its type column from an icon provider with untranslated texts ("Folder") and
// its dates in the machine's locale; the dialog shows both as the rest of the program does.
class RussianFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && (index.column() == kTypeColumn || index.column() == kDateColumn)) {
            if (auto *files = qobject_cast<QFileSystemModel *>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                if (index.column() == kDateColumn)
                    return CleanCore::DisplayFormat::dateTime(files->lastModified(source));
                if (files->isDir(source))
                    return QStringLiteral("Папка");
                return QStringLiteral("Файл");
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

DuplicateFolderDialog::DuplicateFolderDialog(QWidget *parent, const QString &startFolder)
    : QFileDialog(parent, QStringLiteral("Добавить папки для поиска дубликатов"), existingStart(startFolder))
{
    setObjectName(QStringLiteral("duplicateFolderDialog"));
    // The desktop's dialog would choose a single folder.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::Directory);
    // Only folders can be chosen, and none can be made from here.
    setOption(QFileDialog::ShowDirsOnly);
    setOption(QFileDialog::ReadOnly);
    setLabelText(QFileDialog::Accept, QStringLiteral("Добавить"));
    // Folder mode puts the views in single selection; set after it.
    for (QAbstractItemView *view : findChildren<QAbstractItemView *>()) {
        if (qobject_cast<QListView *>(view) || qobject_cast<QTreeView *>(view))
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    setProxyModel(new RussianFileColumns(this));
    // Wide enough for every column of the detail view, dates included; never larger than the screen.
    if (auto *tree = findChild<QTreeView *>(QStringLiteral("treeView"))) {
        const QFontMetrics metrics(tree->font());
        const QString sampleDate
            = CleanCore::DisplayFormat::dateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
        tree->header()->resizeSection(
            kDateColumn, metrics.horizontalAdvance(sampleDate) + 3 * metrics.height());
    }
    QSize size = kPreferredSize;
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        auto *message = new QLabel(QStringLiteral("Выберите папки, в которых нужно искать одинаковые файлы"));
        message->setObjectName(QStringLiteral("duplicateFolderDialogMessage"));
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
}

QString DuplicateFolderDialog::existingStart(const QString &folder)
{
    if (!folder.isEmpty()) {
        QString path = QDir::cleanPath(QDir(folder).absolutePath());
        for (;;) {
            if (QFileInfo(path).isDir())
                return path;
            const QString parent = QFileInfo(path).path();
            if (parent == path)
                break;
            path = parent;
        }
    }
    return QDir::homePath();
}

QStringList DuplicateFolderDialog::chosenFolders() const
{
    QStringList folders = selectedFiles();
    // The selection keeps the order of clicking; the dialog lists the names in the file browser's order.
    std::stable_sort(folders.begin(), folders.end(), &CleanCore::TextRules::localizedLess);
    return folders;
}

QStringList DuplicateFolderDialog::choose(QWidget *parent, const QString &startFolder)
{
    DuplicateFolderDialog dialog(parent, startFolder);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosenFolders();
}

} // namespace Pellistrander
