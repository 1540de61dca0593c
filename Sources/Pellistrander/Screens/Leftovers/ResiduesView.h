#pragma once

#include "Components/CleanupConfirmSheet.h"
#include "Model/OwnerResidueGroup.h"
#include "Model/PathSet.h"
#include "Screens/Leftovers/ResidueFilter.h"

#include <AppRecords.h>

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace Pellistrander {

class AppModel;
class Card;
class NoticeBanner;
class OrphanResiduesCard;
class PageHeader;
class ProgressStrip;
class RefreshScheduler;
class ResidueFilterTile;
class SectionPage;
class SelectionBar;
class StyledButton;
class ThemedLabel;
class VirtualList;

// The leftovers screen: filter tiles, the controls row, the leftovers of installed applications as one
// card per owner, the possible leftovers of removed applications as one more card, and, while leftovers
// are ticked, the selection bar whose button asks for confirmation before the move to the Trash.
//
// Built afresh by the root view each time its section comes on screen; keeps only its filter and whether
// the confirmation sheet is open, reads everything else from the model and changes state only through it.
// Model notifications are coalesced into one refresh per event-loop turn; the owner cards and their rows
// exist only while in view.
class ResiduesView : public QWidget {
    Q_OBJECT
public:
    explicit ResiduesView(AppModel &model, QWidget *parent = nullptr);

    ResidueFilter filter() const { return m_filter; }
    bool showConfirmation() const { return m_showConfirmation; }
    // The open confirmation sheet, or nullptr.
    CleanupConfirmSheet *confirmationSheet() const { return m_sheet; }

    // The screen's derived values, as it shows them.
    const std::vector<OwnerResidueGroup> &visibleLinkedGroups() const { return m_groups; }
    bool showsOrphans() const;
    QString controlsCaption() const;
    QString selectionSummary() const;
    // The owner application's icon: that of the first installed application with this bundle identifier.
    std::optional<QPixmap> icon(const std::optional<QString> &bundleID) const;

private:
    // Only the tiles and "Показать все" change the filter.
    void setFilter(ResidueFilter filter);
    bool isBusy() const;
    void scheduleRefresh();
    void refresh();
    void refreshDerivedValues();
    void refreshHeader(bool busy);
    void refreshTiles();
    void refreshControls(bool busy);
    void refreshContent(bool busy);
    void refreshSelectionBar(bool busy);
    void refreshConfirmation();
    void bindGroupCard(QWidget *row, int index);
    void openConfirmation();
    void closeConfirmation();
    void setShowConfirmation(bool show);

    AppModel &m_model;
    ResidueFilter m_filter = ResidueFilter::all;
    bool m_showConfirmation = false;

    RefreshScheduler *m_scheduler;
    // What the model's lists give, kept between refreshes until the leftovers, the applications or the
    // filter change.
    bool m_residuesDirty = true;
    bool m_groupsDirty = true;
    std::vector<OwnerResidueGroup> m_groups;
    std::vector<CleanCore::ResidueItem> m_orphans;
    qsizetype m_strongCount = 0;
    qint64 m_strongSize = 0;
    qsizetype m_nameCount = 0;
    qint64 m_nameSize = 0;
    mutable QHash<QString, std::optional<QPixmap>> m_icons;

    SectionPage *m_page;
    PageHeader *m_header;
    StyledButton *m_refreshButton;
    ProgressStrip *m_progress;
    NoticeBanner *m_warnings;
    Card *m_firstVisit;
    QWidget *m_tiles;
    std::vector<ResidueFilterTile *> m_tileButtons;
    QWidget *m_controls;
    ThemedLabel *m_listTitle;
    ThemedLabel *m_caption;
    StyledButton *m_selectStrong;
    ThemedLabel *m_selectedCount;
    StyledButton *m_clearSelection;
    NoticeBanner *m_nameNotice;
    NoticeBanner *m_orphanNotice;
    Card *m_noResidues;
    Card *m_emptyCategory;
    VirtualList *m_groupList;
    OrphanResiduesCard *m_orphanCard;
    SelectionBar *m_selectionBar;
    QPointer<CleanupConfirmSheet> m_sheet;
    // The ticked paths the open sheet lists, to rebuild it when they change under it.
    PathSet m_sheetPaths;
};

} // namespace Pellistrander
