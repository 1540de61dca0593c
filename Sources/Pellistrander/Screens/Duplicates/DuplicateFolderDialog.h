#pragma once

#include <QFileDialog>
#include <QStringList>

namespace Pellistrander {

// The folder chooser of the duplicate search. The desktop's dialogs choose one folder at a time, so
// this is Qt's own dialog in folder mode with its list and tree in extended selection, and the
// explanation under its controls. It opens in the start folder when that exists, else in the nearest
// folder above it that does, else in the home folder (a missing folder would land in its name field,
// and Return would then complain that it does not exist).
class DuplicateFolderDialog : public QFileDialog {
    Q_OBJECT
public:
    DuplicateFolderDialog(QWidget *parent, const QString &startFolder);

    // The chosen folders in the order the dialog lists them (by name in the file browser's order); a
    // typed path when nothing is selected.
    QStringList chosenFolders() const;

    // Runs the dialog modally; the chosen folders, or an empty list when the user cancels.
    static QStringList choose(QWidget *parent, const QString &startFolder);

    // `folder` when it is an existing folder, else the nearest existing folder above it, else home.
    static QString existingStart(const QString &folder);
};

} // namespace Pellistrander
