#pragma once

#include <DuplicateRecords.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace Pellistrander {

class CheckButton;
class FileIconView;
class FileViewer;
class StyledButton;
class TagView;
class ThemedLabel;

// One copy in a duplicate group card: the keep marker or a check box, the file's icon, name, folder
// and modification date, its size and the "Оставить" button, with a context menu that shows the file
// in the file manager. It keeps no state: bind() gives it everything it shows, and its actions go to
// the closures it was bound with. Lists reuse one row for many files, so it is re-bound, not rebuilt.
class DuplicateFileRow : public QWidget {
    Q_OBJECT
public:
    explicit DuplicateFileRow(std::shared_ptr<FileViewer> fileViewer, QWidget *parent = nullptr);

    void bind(const CleanCore::DuplicateFile &file, bool isKeep, bool isSelected, bool isBusy,
        std::function<void()> onToggle, std::function<void()> onKeep);

    void setFileViewer(std::shared_ptr<FileViewer> fileViewer) { m_fileViewer = std::move(fileViewer); }

    const std::optional<CleanCore::DuplicateFile> &file() const { return m_file; }
    bool isKeep() const { return m_isKeep; }

    // The row's context menu as it opens on a right click (the caller owns it).
    std::unique_ptr<QMenu> makeContextMenu();

    // The row's height, which depends only on whether it is the kept copy (every text is one line).
    static int heightFor(bool isKeep);

    CheckButton *checkButton() const { return m_check; }
    QWidget *keepMarker() const { return m_keepMarker; }
    StyledButton *keepButton() const { return m_keepButton; }
    TagView *keepTag() const { return m_keepTag; }
    ThemedLabel *nameLabel() const { return m_name; }
    ThemedLabel *folderLabel() const { return m_folder; }
    ThemedLabel *modifiedLabel() const { return m_modified; }
    ThemedLabel *sizeLabel() const { return m_size; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    std::shared_ptr<FileViewer> m_fileViewer;
    std::optional<CleanCore::DuplicateFile> m_file;
    bool m_isKeep = false;
    bool m_isSelected = false;
    std::function<void()> m_onToggle;
    std::function<void()> m_onKeep;

    CheckButton *m_check;
    QWidget *m_keepMarker;
    FileIconView *m_icon;
    ThemedLabel *m_name;
    TagView *m_keepTag;
    ThemedLabel *m_folder;
    ThemedLabel *m_dot;
    ThemedLabel *m_modified;
    ThemedLabel *m_size;
    StyledButton *m_keepButton;
};

} // namespace Pellistrander
