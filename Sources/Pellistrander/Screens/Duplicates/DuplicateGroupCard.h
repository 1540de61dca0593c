#pragma once

#include "Components/SelectionState.h"
#include "Model/PathSet.h"

#include <DuplicateRecords.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace Pellistrander {

class CheckButton;
class DuplicateFileRow;
class FileIconView;
class FileViewer;
class ThemedLabel;

// One group of identical files: a header with the group's check box, the icon and name of the copy
// that stays, a line about the content and the counters of ticked extra copies, then one row per
// file. It keeps no state and never reaches the model: bind() gives it the group, the keep path, the
// ticks and the busy flag, and every action goes to the closures it was bound with. Lists reuse one
// card for many groups, so it keeps its rows and re-binds them. The card may have free space below its
// frame (the gap to the next card of a list), which belongs to the widget but is not drawn.
class DuplicateGroupCard : public QWidget {
    Q_OBJECT
public:
    using FileAction = std::function<void(const CleanCore::DuplicateFile &)>;

    explicit DuplicateGroupCard(std::shared_ptr<FileViewer> fileViewer, QWidget *parent = nullptr);

    void bind(const CleanCore::DuplicateGroup &group, const QString &keepPath, SelectionState selectionState,
        const PathSet &selectedPaths, bool isBusy, FileAction onToggleFile, FileAction onKeep,
        std::function<void()> onToggleGroup);

    // Space below the card's frame (0 at first).
    void setBottomGap(int gap);
    int bottomGap() const { return m_bottomGap; }
    // The file manager the rows' "Показать в Finder" opens.
    void setFileViewer(std::shared_ptr<FileViewer> fileViewer);

    const std::optional<CleanCore::DuplicateGroup> &group() const { return m_group; }
    // Ticked files of this group other than the kept copy.
    int selectedCount() const { return m_selectedCount; }

    // The frame's height for a group (the bottom gap not included): it depends only on how many files
    // the group has and whether one of them is the kept copy.
    static int heightFor(const CleanCore::DuplicateGroup &group, const QString &keepPath);
    // "3 копии одного содержимого · 1,5 МБ каждая · SHA-256 0123456789…"
    static QString contentLine(const CleanCore::DuplicateGroup &group);
    // The row of the kept copy: the first file whose path is keepPath as written, else the first that
    // is the same text under canonical equivalence; -1 when none is. Exact first, so that a folder
    // holding two spellings of one name keeps one of them, and so that long lists are measured fast.
    static int keptIndex(const CleanCore::DuplicateGroup &group, const QString &keepPath);
    // The copy the header shows: the file named by keepPath, else the group's suggested copy.
    static std::optional<CleanCore::DuplicateFile> keptCopy(
        const CleanCore::DuplicateGroup &group, const QString &keepPath);

    CheckButton *groupCheck() const { return m_check; }
    FileIconView *keptIcon() const { return m_icon; }
    ThemedLabel *titleLabel() const { return m_title; }
    ThemedLabel *contentLabel() const { return m_content; }
    ThemedLabel *counterLabel() const { return m_counter; }
    ThemedLabel *savingsLabel() const { return m_savings; }
    // The rows in use, in file order.
    std::vector<DuplicateFileRow *> rows() const;

private:
    static int headerHeight();
    void ensureRows(std::size_t count);

    std::shared_ptr<FileViewer> m_fileViewer;
    std::optional<CleanCore::DuplicateGroup> m_group;
    int m_selectedCount = 0;
    int m_bottomGap = 0;
    std::function<void()> m_onToggleGroup;

    QVBoxLayout *m_rowsLayout;
    QWidget *m_header;
    CheckButton *m_check;
    FileIconView *m_icon;
    ThemedLabel *m_title;
    ThemedLabel *m_content;
    ThemedLabel *m_counter;
    ThemedLabel *m_savings;
    // Row i is followed by divider i; the last row in use hides its divider.
    std::vector<DuplicateFileRow *> m_rows;
    std::vector<QWidget *> m_dividers;
    std::size_t m_rowsInUse = 0;
};

} // namespace Pellistrander
