#pragma once

#include "Components/SelectionState.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QVBoxLayout;

namespace Pellistrander {

class AppModel;
class Card;
class CheckButton;
class CleanupConfirmSheet;
class DuplicateFolderGrid;
class DuplicateMetric;
class DuplicateNoFoldersHint;
class EmptyState;
class FileViewer;
class NoticeBanner;
class PageHeader;
class SectionPage;
class ProgressStrip;
class SelectionBar;
class StyledButton;
class ThemedCheckBox;
class ThemedLabel;
class VirtualList;

// The duplicates section: the search setup (folders, minimum size, hidden files), the running search's
// progress, and the last search's groups, whose extra copies the user ticks and moves to the Trash
// after a confirmation. Built afresh by the root view each time its section comes on screen; its only
// own state is whether the confirmation sheet is open. It reads and changes state only through the
// model and redraws once per event-loop turn after a value it shows changes.
class DuplicatesView : public QWidget {
    Q_OBJECT
public:
    // Asks the user for folders to search, starting in `startFolder` (may be empty); an empty list when
    // the user cancels.
    using FolderChooser = std::function<QStringList(QWidget *parent, const QString &startFolder)>;

    explicit DuplicatesView(AppModel &model, QWidget *parent = nullptr);
    ~DuplicatesView() override;

    // Replace the desktop's folder dialog and file manager (tests).
    void setFolderChooser(FolderChooser chooser);
    void setFileViewer(std::shared_ptr<FileViewer> fileViewer);

    // The folder dialog that chooses several folders at once (DuplicateFolderDialog): the chooser used
    // unless one is set.
    static QStringList chooseWithDialog(QWidget *parent, const QString &startFolder);
    // "0.0 с" below a minute (one decimal, a point), else "2 мин 5 с" from the whole seconds.
    static QString durationText(double seconds);

    bool isConfirmationShown() const { return m_showConfirmation; }
    // The open confirmation sheet, or nullptr.
    CleanupConfirmSheet *confirmationSheet() const;

private:
    // The values the selection header, the selection bar and the sheet share.
    struct Selection {
        qsizetype extraCount = 0; // every group's files but its kept copy
        qsizetype selectedExtraCount = 0; // of those, the ticked ones
        SelectionState global = SelectionState::off;
        QString summary; // "Выбрано к перемещению: 2 копии · 3 МБ"
    };

    void buildColumn();
    QWidget *buildSetupCard();
    void buildResults();
    QWidget *buildSummaryCard();
    QWidget *buildSelectionHeader();
    QWidget *buildGroupList();

    void refresh();
    void refreshProgress();
    void refreshSetup(bool busy);
    void refreshResults(bool busy);
    void refreshFolders(bool busy);
    void refreshSelectionBar(bool busy, const Selection &selection);
    void bindGroupCard(QWidget *row, int index);
    int groupCardHeight(int index) const;

    Selection selection() const;
    QString scanButtonTitle() const;
    void chooseFolders();
    void toggleAllGroups();
    void setShowConfirmation(bool shown);

    AppModel &m_model;
    bool m_showConfirmation = false;
    FolderChooser m_chooser;
    bool m_chooserQueued = false;
    std::shared_ptr<FileViewer> m_fileViewer;
    // The groups or their keep choices changed since the list last read its rows' heights.
    bool m_groupsChanged = true;
    // Assignments of the values the screen shows, and of the search's progress, since the last refresh.
    int m_changesSinceRefresh = 0;
    int m_progressChangesSinceRefresh = 0;

    SectionPage *m_page = nullptr;
    PageHeader *m_header = nullptr;
    ProgressStrip *m_progress = nullptr;
    NoticeBanner *m_warnings = nullptr;
    Card *m_setupCard = nullptr;
    DuplicateFolderGrid *m_folderGrid = nullptr;
    DuplicateNoFoldersHint *m_noFolders = nullptr;
    StyledButton *m_addFolder = nullptr;
    QComboBox *m_minSize = nullptr;
    ThemedCheckBox *m_hidden = nullptr;
    ThemedLabel *m_info = nullptr;
    StyledButton *m_scan = nullptr;
    NoticeBanner *m_stale = nullptr;

    Card *m_neverSearched = nullptr;
    EmptyState *m_neverSearchedState = nullptr;
    Card *m_noGroups = nullptr;
    ThemedLabel *m_runLine = nullptr;
    Card *m_summary = nullptr;
    DuplicateMetric *m_groupsMetric = nullptr;
    DuplicateMetric *m_extrasMetric = nullptr;
    DuplicateMetric *m_spaceMetric = nullptr;
    QWidget *m_stats = nullptr;
    ThemedLabel *m_scannedLine = nullptr;
    ThemedLabel *m_bytesLine = nullptr;
    ThemedLabel *m_timeLine = nullptr;
    QWidget *m_selectionHeader = nullptr;
    CheckButton *m_globalCheck = nullptr;
    ThemedLabel *m_selectionCount = nullptr;
    StyledButton *m_clearSelection = nullptr;
    VirtualList *m_groupList = nullptr;

    SelectionBar *m_selectionBar = nullptr;
    QPointer<CleanupConfirmSheet> m_sheet;

    // What the folder chips show, so they are rebuilt only when the folders change.
    QStringList m_shownFolders;
    bool m_foldersShown = false;
};

} // namespace Pellistrander
