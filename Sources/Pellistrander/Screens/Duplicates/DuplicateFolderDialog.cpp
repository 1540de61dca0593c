#include "Screens/Duplicates/DuplicateFolderDialog.h"

#include <TextRules.h>

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QTreeView>

#include <algorithm>

namespace Pellistrander {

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
