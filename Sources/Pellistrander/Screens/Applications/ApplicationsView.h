#pragma once

#include "Components/CleanupConfirmSheet.h"
#include "Components/SelectionState.h"
#include "Screens/Applications/AppSort.h"

#include <AppRecords.h>

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QComboBox;

namespace Pellistrander {

class AppModel;
class Card;
class CheckButton;
class EmptyState;
class FileViewer;
class ListCard;
class NoticeBanner;
class ProgressStrip;
class RefreshScheduler;
class SearchField;
class SectionPage;
class SelectionBar;
class StyledButton;
class TagView;
class ThemedCheckBox;
class ThemedLabel;
class VirtualList;

// The applications screen: the installed applications of the last scan, narrowed by a search text and to
// the old ones, ordered three ways, ticked one by one, all visible at once or all old ones, and moved to
// the Trash after a confirmation sheet. Built afresh by the root view each time its section comes on
// screen; its search text, filter, ordering and sheet live only as long as it does. It reads and changes
// application state only through the model, and redraws once per event-loop turn after a value it shows
// changes (a duplicate search's progress is none of them).
class ApplicationsView : public QWidget {
    Q_OBJECT
public:
    explicit ApplicationsView(AppModel &model, QWidget *parent = nullptr);
    ~ApplicationsView() override;

    // Where "Показать в Finder" goes; the desktop's file manager unless replaced before the list shows.
    void setFileViewer(std::shared_ptr<FileViewer> fileViewer);

    // Presentation state.
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool showOldOnly() const { return m_showOldOnly; }
    void setShowOldOnly(bool value);
    AppSort sort() const { return m_sort; }
    void setSort(AppSort sort);
    bool showConfirmation() const { return m_sheet != nullptr; }

    // The list's rules over the current model and presentation state.
    const std::vector<CleanCore::InstalledApp> &visibleApps();
    std::vector<CleanCore::InstalledApp> visibleEligibleApps();
    SelectionState visibleSelectionState();
    QString selectionSummary() const;
    // The list header's check box: ticks every eligible visible application, or unticks them when all
    // already are.
    void toggleVisibleSelection();

    // Applies every pending change now (the screen otherwise does it on the next event-loop turn).
    void refreshNow();

    // The sheet while it is open.
    CleanupConfirmSheet *confirmationSheet() const { return m_sheet; }
    VirtualList *list() const { return m_list; }
    SectionPage *page() const { return m_page; }

private:
    QWidget *makeHeader();
    QWidget *makeControls();
    QWidget *makeListCard();
    void makeEmptyStates();
    QWidget *makeAppRow(QWidget *parent);
    void bindAppRow(QWidget *row, int index);
    int rowHeight();

    void markVisibleDirty();
    void markSortedDirty();
    void scheduleRefresh();
    void refresh();
    void ensureVisibleApps();
    void openConfirmation();
    void closeConfirmation();
    void confirmMove();
    void resetFilter();

    AppModel &m_model;
    std::shared_ptr<FileViewer> m_fileViewer;

    QString m_searchText;
    bool m_showOldOnly = false;
    AppSort m_sort = AppSort::oldest;
    QPointer<CleanupConfirmSheet> m_sheet;

    // The model's applications in the current ordering, sorted again only when either changes; the
    // visible list is filtered from it.
    std::vector<CleanCore::InstalledApp> m_sorted;
    bool m_sortedDirty = true;
    std::vector<CleanCore::InstalledApp> m_visible;
    bool m_visibleDirty = true;
    bool m_listCountDirty = true;
    int m_rowHeight = 0;

    RefreshScheduler *m_scheduler;
    SectionPage *m_page;
    StyledButton *m_refreshButton = nullptr;
    ProgressStrip *m_progress = nullptr;
    NoticeBanner *m_warnings = nullptr;
    Card *m_controls = nullptr;
    QComboBox *m_agePicker = nullptr;
    TagView *m_oldAppsTag = nullptr;
    QComboBox *m_sortPicker = nullptr;
    SearchField *m_search = nullptr;
    ThemedCheckBox *m_oldOnly = nullptr;
    StyledButton *m_selectOld = nullptr;
    StyledButton *m_clearSelection = nullptr;
    Card *m_neverScanned = nullptr;
    Card *m_noApps = nullptr;
    Card *m_emptyFilter = nullptr;
    ListCard *m_listCard = nullptr;
    CheckButton *m_headerCheck = nullptr;
    ThemedLabel *m_listCount = nullptr;
    TagView *m_listOldOnlyTag = nullptr;
    ThemedLabel *m_listSelectedCount = nullptr;
    VirtualList *m_list = nullptr;
    SelectionBar *m_selectionBar;
};

} // namespace Pellistrander
