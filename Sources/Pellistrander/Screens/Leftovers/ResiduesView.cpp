/*
 * Builds the fixed parts of a page once, then shows, hides and refills them from the model. Model
 * signals mark cached values dirty and schedule refresh(), which first updates those caches and
 * then each part of the screen. Clicks call the model, or change the filter or the sheet flag
 * here, and the result comes back through a refresh. Group cards are bound by index into m_groups,
 * so that vector and the list's count have to change together. The confirmation sheet is created
 * when asked for and replaced when the selection changes.
 */
#include "Screens/Leftovers/ResiduesView.h"

#include "Components/Card.h"
#include "Components/CleanupConfirmSheet.h"
#include "Components/EmptyState.h"
#include "Components/NoticeBanner.h"
#include "Components/PageHeader.h"
#include "Components/ProgressStrip.h"
#include "Components/SelectionBar.h"
#include "Components/StyledButton.h"
#include "Components/ThemedLabel.h"
#include "Desktop/ApplicationIcons.h"
#include "Model/AppModel.h"
#include "Screens/Kit/RefreshScheduler.h"
#include "Screens/Kit/SectionPage.h"
#include "Screens/Kit/VirtualList.h"
#include "Screens/Leftovers/OrphanResiduesCard.h"
#include "Screens/Leftovers/ResidueFilterRules.h"
#include "Screens/Leftovers/ResidueFilterTile.h"
#include "Screens/Leftovers/ResidueGroupCard.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Pellistrander {

using namespace CleanCore;

namespace {

constexpr int kTileSpacing = 11;
constexpr int kControlsSpacing = 10;
constexpr int kMinimumGap = 8;
// Used twice for each group: in the height the list reserves and in the bottom spacing of the
// bound card. Both have to apply the same rule.
constexpr int kGroupSpacing = 13;
constexpr qreal kBusyRefreshOpacity = 0.5;
constexpr qreal kNoStrongOpacity = 0.45;
// In logical units; icon() multiplies it by the device pixel ratio before asking for an image.
constexpr int kOwnerIconSide = 34;

// The sum is 64-bit, and an empty list gives 0.
qint64 totalSize(const std::vector<ResidueItem> &items)
{
    qint64 total = 0;
    for (const ResidueItem &item : items)
        total += item.sizeBytes();
    return total;
}

// What one filter tile needs at construction. The colour is held by reference and read only while
// the constructor runs.
struct TileDefinition {
    const char *objectName;
    QString title;
    QString icon;
    const AdaptiveColor &color;
    ResidueFilter filter;
};

} // namespace

ResiduesView::ResiduesView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("ResiduesView"));
    // Created before the controls and connections, because setFilter and the model's signals reach
    // the refresh through it.
    m_scheduler = new RefreshScheduler(this, [this] { refresh(); });

    m_page = new SectionPage(SectionPage::Metrics { 30, 18 });

    // 1. Header.
    m_refreshButton = new StyledButton(ButtonStyle::secondary, QStringLiteral("arrow.clockwise"),
        QStringLiteral("Обновить"), [this] { m_model.scanInstalled(); });
    m_refreshButton->setObjectName(QStringLiteral("residuesRefreshButton"));
    m_header = new PageHeader(QStringLiteral("Остатки"), QStringLiteral("Следы, которые можно убрать"),
        QStringLiteral("Данные приложений в ~/Library: кэш, настройки, контейнеры и автозагрузка. Связанные "
                       "папки показываем вместе с приложением-владельцем."),
        m_refreshButton);
    m_page->addItem(m_header);

    // 2. Scan progress.
    m_progress = new ProgressStrip(QStringLiteral("Сканирую…"),
        QStringLiteral("Сопоставляю папки в ~/Library с установленными приложениями"));
    m_progress->setObjectName(QStringLiteral("residuesProgress"));
    m_page->addItem(m_progress);

    // 3. Scan warnings.
    m_warnings = new NoticeBanner(QString(), NoticeTone::warning, QStringLiteral("Показать"), [this] {
        m_model.showWarnings(m_model.residueWarnings(), QStringLiteral("Недоступные папки ~/Library"));
    });
    m_warnings->setObjectName(QStringLiteral("residuesWarnings"));
    m_page->addItem(m_warnings);

    // 4. First visit.
    m_firstVisit = new Card(20,
        new EmptyState(QStringLiteral("archivebox"), QStringLiteral("Посмотрим, что осталось"),
            QStringLiteral(
                "Проверю кэш, настройки, контейнеры, журналы и автозагрузку в ~/Library. Совпадения "
                "по Bundle ID считаются надёжными, по имени — требуют проверки, а возможные остатки "
                "удалённых приложений отмечаются отдельно."),
            QStringLiteral("Проверить остатки"), [this] { m_model.scanInstalled(); }));
    m_firstVisit->setObjectName(QStringLiteral("residuesFirstVisit"));
    m_page->addItem(m_firstVisit);

    // 5a. Filter tiles.
    m_tiles = new QWidget;
    m_tiles->setObjectName(QStringLiteral("residuesTiles"));
    auto *tiles = new QHBoxLayout(m_tiles);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(kTileSpacing);
    // The order matters: refreshTiles pairs the tiles by position with its own list of counts and
    // with allResidueFilters(). A tile added or moved here has to be added or moved there too.
    const TileDefinition definitions[] = {
        { "residuesTileAll", QStringLiteral("Все"), QStringLiteral("tray.full.fill"), Theme::accent(),
            ResidueFilter::all },
        { "residuesTileStrong", QStringLiteral("По Bundle ID"), QStringLiteral("checkmark.seal.fill"),
            Theme::accent(), ResidueFilter::strong },
        { "residuesTileName", QStringLiteral("По имени"), QStringLiteral("questionmark.circle.fill"),
            Theme::amber(), ResidueFilter::name },
        { "residuesTileOrphan", QStringLiteral("Возможные остатки"), QStringLiteral("folder.fill"),
            Theme::blue(), ResidueFilter::orphan },
    };
    for (const TileDefinition &definition : definitions) {
        // Copied out of the array, which is gone once the constructor returns, while the tile's
        // click handler lives on.
        const ResidueFilter filter = definition.filter;
        // Count and size start at 0 and are filled by refreshTiles. Only the tile whose filter
        // equals m_filter starts as the chosen one, which at construction is the tile for all
        // leftovers.
        auto *tile = new ResidueFilterTile(definition.title, 0, 0, definition.icon, definition.color,
            filter == m_filter, [this, filter] { setFilter(filter); });
        tile->setObjectName(QLatin1String(definition.objectName));
        tiles->addWidget(tile, 1, Qt::AlignVCenter);
        m_tileButtons.push_back(tile);
    }
    m_page->addItem(m_tiles);

    // 5b. Controls row.
    m_controls = new QWidget;
    m_controls->setObjectName(QStringLiteral("residuesControls"));
    m_listTitle = new ThemedLabel(QString(), Typography::font(13, QFont::DemiBold), Theme::label());
    m_listTitle->setObjectName(QStringLiteral("residuesListTitle"));
    m_listTitle->setElideMode(Qt::ElideRight);
    m_caption = new ThemedLabel(QString(), Typography::font(11.5), Theme::secondaryLabel());
    m_caption->setObjectName(QStringLiteral("residuesCaption"));
    m_caption->setElideMode(Qt::ElideRight);
    m_selectStrong = new StyledButton(ButtonStyle::soft, QStringLiteral("Выбрать по Bundle ID"),
        [this] { m_model.selectStrongResidues(); });
    m_selectStrong->setObjectName(QStringLiteral("residuesSelectStrong"));
    m_selectedCount = new ThemedLabel(QString(), Typography::font(11.5), Theme::secondaryLabel());
    m_selectedCount->setObjectName(QStringLiteral("residuesSelectedCount"));
    m_clearSelection = new StyledButton(
        ButtonStyle::ghost, QStringLiteral("Снять выбор"), [this] { m_model.setSelectedResiduePaths({}); });
    m_clearSelection->setObjectName(QStringLiteral("residuesClearSelection"));
    auto *controls = new QHBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(kControlsSpacing);
    controls->addWidget(m_listTitle, 0, Qt::AlignVCenter);
    controls->addWidget(m_caption, 0, Qt::AlignVCenter);
    controls->addStretch(1);
    // The stretch can shrink to nothing, so this fixed gap keeps the caption and the buttons apart
    // when the row is narrow.
    controls->addSpacing(kMinimumGap);
    controls->addWidget(m_selectStrong, 0, Qt::AlignVCenter);
    controls->addWidget(m_selectedCount, 0, Qt::AlignVCenter);
    controls->addWidget(m_clearSelection, 0, Qt::AlignVCenter);
    m_page->addItem(m_controls);

    // 5c, 5d. Notices of the filters by name and of possible leftovers.
    m_nameNotice = new NoticeBanner(
        QStringLiteral("Совпадения по имени менее надёжны: папка может быть общей для нескольких программ. "
                       "Проверяйте каждый пункт перед очисткой."),
        NoticeTone::warning);
    m_nameNotice->setObjectName(QStringLiteral("residuesNameNotice"));
    m_page->addItem(m_nameNotice);
    m_orphanNotice = new NoticeBanner(
        QStringLiteral("Идентификатор не найден среди установленных приложений. Это возможный остаток "
                       "удалённой программы, а не подтверждённый мусор — проверьте перед очисткой."),
        NoticeTone::info);
    m_orphanNotice->setObjectName(QStringLiteral("residuesOrphanNotice"));
    m_page->addItem(m_orphanNotice);

    // 5e. Content.
    m_noResidues = new Card(20,
        new EmptyState(QStringLiteral("checkmark.seal"), QStringLiteral("Следов не найдено"),
            QStringLiteral("В ~/Library не нашлось папок, которые можно уверенно связать с приложениями.")));
    m_noResidues->setObjectName(QStringLiteral("residuesNoResidues"));
    m_page->addItem(m_noResidues);
    m_emptyCategory = new Card(20,
        new EmptyState(QStringLiteral("line.3.horizontal.decrease.circle"),
            QStringLiteral("В этой категории пусто"),
            QStringLiteral(
                "В выбранной категории пока нет объектов. Можно посмотреть все найденные остатки."),
            QStringLiteral("Показать все"), [this] { setFilter(ResidueFilter::all); }));
    m_emptyCategory->setObjectName(QStringLiteral("residuesEmptyCategory"));
    m_page->addItem(m_emptyCategory);

    m_groupList = new VirtualList([](QWidget *host) { return new ResidueGroupCard(host); },
        [this](QWidget *row, int index) { bindGroupCard(row, index); },
        [this](int index, int) {
            // The gap between cards is part of the row's height, and the last card has none. With
            // three groups, rows 0 and 1 are 13 taller than their cards and row 2 is exactly as
            // tall as its card.
            const int gap = index + 1 < int(m_groups.size()) ? kGroupSpacing : 0;
            return ResidueGroupCard::heightFor(m_groups[std::size_t(index)]) + gap;
        });
    m_groupList->setObjectName(QStringLiteral("residuesGroupList"));
    m_page->addItem(m_groupList);

    // Starts empty and without a click handler; refreshContent supplies the items, the selection
    // and the handler whenever the card is shown.
    m_orphanCard = new OrphanResiduesCard({}, {}, false, {});
    m_orphanCard->setObjectName(QStringLiteral("residuesOrphanCard"));
    m_page->addItem(m_orphanCard);

    // 6. Selection bar, outside the scrolling.
    m_selectionBar = new SelectionBar(QString(), QStringLiteral("Переместить в Корзину"),
        QStringLiteral("arrow.down.to.line"), false, [this] { openConfirmation(); });
    m_selectionBar->setObjectName(QStringLiteral("residuesSelectionBar"));

    // The page takes the spare height, and the bar sits below it at its own height. When the bar
    // is hidden, the page gets that space as well.
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_page, 1);
    stack->addWidget(m_selectionBar);

    // These two connections are made before the ones that schedule a refresh. Qt calls slots in
    // the order they were connected, so the flags are set and the old icons dropped before a
    // refresh is asked for.
    connect(&m_model, &AppModel::residuesChanged, this, [this] {
        m_residuesDirty = true;
        m_groupsDirty = true;
    });
    connect(&m_model, &AppModel::appsChanged, this, [this] {
        // Icons come from the applications' bundles; the cards rebind with the new ones.
        m_icons.clear();
    });
    // Each of these signals changes something that refresh() reads, including the three activities
    // behind isBusy(). The braces deduce one pointer type, so a signal with a different signature
    // needs a connect of its own.
    for (auto signal : { &AppModel::residuesChanged, &AppModel::residuesScannedAtChanged,
             &AppModel::residueWarningsChanged, &AppModel::isScanningInstalledChanged,
             &AppModel::installedScanStageChanged, &AppModel::selectedResiduePathsChanged,
             &AppModel::isTrashingChanged, &AppModel::isScanningDuplicatesChanged, &AppModel::appsChanged })
        connect(&m_model, signal, m_scheduler, &RefreshScheduler::schedule);
    // An owner icon that was still loading is asked for again; the cards rebind with it.
    connect(&ApplicationIcons::shared(), &ApplicationIcons::loaded, this, &ResiduesView::scheduleRefresh);

    // Run directly, not scheduled, so the screen already has its texts and visibility when the
    // constructor returns. Both dirty flags start as true, so this first pass fills the caches.
    refresh();
}

// Choosing the current filter again does nothing. Otherwise the groups are only marked as stale
// here and are rebuilt in the scheduled refresh; the counts and the orphan list do not depend on
// the filter and stay cached.
void ResiduesView::setFilter(ResidueFilter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    m_groupsDirty = true;
    scheduleRefresh();
}

// One of the three activities is enough to lock the screen's actions. bindGroupCard asks again for
// each card, since a card can be bound outside refresh().
bool ResiduesView::isBusy() const
{
    return m_model.isTrashing() || m_model.isScanningInstalled() || m_model.isScanningDuplicates();
}

bool ResiduesView::showsOrphans() const
{
    return ResidueFilterRules::showsOrphans(m_filter);
}

// Reads the cached groups and orphans, so it matches the last refreshDerivedValues() and not
// necessarily the model at this instant.
QString ResiduesView::controlsCaption() const
{
    return ResidueFilterRules::controlsCaption(m_filter, m_groups, qsizetype(m_orphans.size()));
}

// Reads the model's selection directly, so it needs no refresh first.
QString ResiduesView::selectionSummary() const
{
    return ResidueFilterRules::selectionSummary(m_model.selectedResidues());
}

// Looks in m_icons first, then asks the shared icon store. The cache holds empty results too: an
// identifier with no installed owner, or one whose icon could not be had, is remembered as nullopt
// and not looked up again until the applications change. An icon still loading is the one result
// that is not stored, because a stored nullopt would hide the image when it arrives.
std::optional<QPixmap> ResiduesView::icon(const std::optional<QString> &bundleID) const
{
    if (!bundleID)
        return std::nullopt;
    if (const auto found = m_icons.constFind(*bundleID); found != m_icons.constEnd())
        return *found;
    std::optional<QPixmap> image;
    if (const InstalledApp *app = ResidueFilterRules::iconOwner(bundleID, m_model.apps())) {
        // The image is requested in device pixels: a side of 34 gives 68 at a ratio of 2, and 42.5
        // rounded to 43 at a ratio of 1.25.
        const int pixels = qRound(kOwnerIconSide * devicePixelRatioF());
        ApplicationIcons &icons = ApplicationIcons::shared();
        if (const auto found = icons.icon(app->path(), app->modificationDate(), pixels))
            image = QPixmap::fromImage(*found);
        else if (icons.isLoading(app->path(), app->modificationDate(), pixels))
            return std::nullopt; // not remembered: asked again when the load lands
    }
    m_icons.insert(*bundleID, image);
    return image;
}

void ResiduesView::scheduleRefresh()
{
    m_scheduler->schedule();
}

// The caches have to be brought up to date first, because the tiles, the controls and the content
// read the counts, groups and orphans from them. The busy state is read once, so the parts that
// take it as an argument agree within one pass. The confirmation is checked here too, which is how
// an open sheet notices a changed selection.
void ResiduesView::refresh()
{
    const bool busy = isBusy();
    refreshDerivedValues();
    refreshHeader(busy);
    refreshTiles();
    refreshControls(busy);
    refreshContent(busy);
    refreshSelectionBar(busy);
    refreshConfirmation();
}

void ResiduesView::refreshDerivedValues()
{
    // Of the Bundle ID and name matches only the count and the total size are kept for the tiles.
    // The orphans are kept as items, because their card lists them.
    if (m_residuesDirty) {
        const std::vector<ResidueItem> strong = m_model.strongResidues();
        const std::vector<ResidueItem> byName = m_model.nameMatchedResidues();
        m_strongCount = qsizetype(strong.size());
        m_strongSize = totalSize(strong);
        m_nameCount = qsizetype(byName.size());
        m_nameSize = totalSize(byName);
        m_orphans = m_model.orphanResidues();
        m_residuesDirty = false;
    }
    if (m_groupsDirty) {
        // The groups are replaced before the count is set, since the list's height and bind
        // callbacks index into m_groups.
        m_groups = ResidueFilterRules::visibleLinkedGroups(m_filter, m_model);
        m_groupList->setCount(int(m_groups.size()));
        m_groupsDirty = false;
    } else {
        // The same groups can still need new ticks, a new busy state or a newly loaded icon, so
        // the cards are refreshed even when the groups are unchanged.
        m_groupList->refresh();
    }
}

void ResiduesView::refreshHeader(bool busy)
{
    m_refreshButton->setEnabled(!busy);
    m_refreshButton->setOpacity(busy ? kBusyRefreshOpacity : 1.0);

    const bool scanning = m_model.isScanningInstalled();
    m_progress->setVisible(scanning);
    if (scanning) {
        const QString &stage = m_model.installedScanStage();
        // An empty stage falls back to the general title, so the strip is not left without text.
        m_progress->setTitle(stage.isEmpty() ? QStringLiteral("Сканирую…") : stage);
    }

    const QStringList &warnings = m_model.residueWarnings();
    m_warnings->setVisible(!warnings.isEmpty());
    if (!warnings.isEmpty())
        m_warnings->setText(ResidueFilterRules::warningsText(warnings.size()));

    // Hidden as soon as a scan runs, even the first one, so the invitation to scan and the
    // progress strip are not shown together. If no scan time has been recorded when scanning
    // stops, the card returns.
    m_firstVisit->setVisible(!m_model.residuesScannedAt() && !scanning);
}

void ResiduesView::refreshTiles()
{
    const bool results = m_model.residuesScannedAt().has_value();
    m_tiles->setVisible(results);
    if (!results)
        return;
    // One entry per tile, in the order the constructor creates them: all, by Bundle ID, by name,
    // orphans. The loop below indexes this array by tile, so it must not have fewer entries than
    // there are tiles.
    const struct {
        qsizetype count;
        qint64 size;
    } values[] = {
        { qsizetype(m_model.residues().size()), m_model.residuesTotalSize() },
        { m_strongCount, m_strongSize },
        { m_nameCount, m_nameSize },
        { qsizetype(m_orphans.size()), m_model.orphanResiduesSize() },
    };
    for (std::size_t i = 0; i < m_tileButtons.size(); ++i)
        m_tileButtons[i]->setValues(values[i].count, values[i].size, allResidueFilters()[i] == m_filter);
}

void ResiduesView::refreshControls(bool busy)
{
    const bool results = m_model.residuesScannedAt().has_value();
    m_controls->setVisible(results);
    // Each notice belongs to exactly one filter, so the two are not shown at the same time, and
    // neither appears before there are results.
    m_nameNotice->setVisible(results && m_filter == ResidueFilter::name);
    m_orphanNotice->setVisible(results && m_filter == ResidueFilter::orphan);
    if (!results)
        return;

    m_listTitle->setText(ResidueFilterRules::listTitle(m_filter));
    m_caption->setText(controlsCaption());

    // Offered only under the filters for all leftovers and for Bundle ID matches.
    const bool offersStrong = m_filter == ResidueFilter::all || m_filter == ResidueFilter::strong;
    m_selectStrong->setVisible(offersStrong);
    m_selectStrong->setEnabled(m_strongCount > 0 && !busy);
    // Only an empty list dims the button; busy alone leaves it at full strength.
    m_selectStrong->setOpacity(m_strongCount == 0 ? kNoStrongOpacity : 1.0);

    const bool anySelected = !m_model.selectedResiduePaths().isEmpty();
    m_selectedCount->setVisible(anySelected);
    m_clearSelection->setVisible(anySelected);
    m_clearSelection->setEnabled(!busy);
    if (anySelected)
        m_selectedCount->setText(
            QStringLiteral("Отмечено: ") + QString::number(qsizetype(m_model.selectedResidues().size())));
}

// Chooses between three exclusive states once a scan has given results: nothing found at all,
// nothing under this filter, or the lists. Before that, none of them is shown. For example, with
// no groups and 4 orphans, a filter that shows orphans gives the orphan card alone, while one that
// does not gives the empty-category card.
void ResiduesView::refreshContent(bool busy)
{
    const bool results = m_model.residuesScannedAt().has_value();
    const bool noResidues = results && m_model.residues().empty();
    const bool emptyCategory
        = results && !noResidues && m_groups.empty() && (!showsOrphans() || m_orphans.empty());
    const bool lists = results && !noResidues && !emptyCategory;
    m_noResidues->setVisible(noResidues);
    m_emptyCategory->setVisible(emptyCategory);
    m_groupList->setVisible(lists && !m_groups.empty());
    // Depends on the filter and not on the number of orphans: with groups present and no orphans,
    // the card is still shown and gets an empty list.
    m_orphanCard->setVisible(lists && showsOrphans());
    if (lists && showsOrphans()) {
        m_orphanCard->setValues(m_orphans, m_model.selectedResiduePaths(), busy,
            [this](const ResidueItem &item) { m_model.toggleResidue(item); });
    }
}

// Fills one card for the group at this index. It is called by the list and not only from
// refresh(), so the selection and the busy state are read from the model each time.
void ResiduesView::bindGroupCard(QWidget *row, int index)
{
    auto *card = static_cast<ResidueGroupCard *>(row);
    const OwnerResidueGroup &group = m_groups[std::size_t(index)];
    // A copy for the handler below: m_groups may be replaced while the card still exists, and a
    // reference into it would then dangle.
    const std::vector<ResidueItem> items = group.items;
    card->setValues(
        group, icon(group.ownerBundleID), m_model.selectedResiduePaths(), isBusy(),
        [this, items](bool selected) { m_model.setResidueSelection(items, selected); },
        [this](const ResidueItem &item) { m_model.toggleResidue(item); });
    // The same rule as in the list's height callback; if the two differ, the card no longer fits
    // the row reserved for it.
    card->setBottomSpacing(index + 1 < int(m_groups.size()) ? kGroupSpacing : 0);
}

void ResiduesView::refreshSelectionBar(bool busy)
{
    const bool anySelected = !m_model.selectedResiduePaths().isEmpty();
    m_selectionBar->setVisible(anySelected);
    if (!anySelected)
        return;
    m_selectionBar->setSummary(selectionSummary());
    // The title changes only while items are being moved. The button below is disabled during
    // scans as well, and then it keeps its usual title.
    m_selectionBar->setButtonTitle(
        m_model.isTrashing() ? QStringLiteral("Перемещаю…") : QStringLiteral("Переместить в Корзину"));
    m_selectionBar->setDisabled(busy);
}

void ResiduesView::openConfirmation()
{
    setShowConfirmation(true);
}

void ResiduesView::closeConfirmation()
{
    setShowConfirmation(false);
}

// The one place that changes the flag. The sheet is updated at once and not through the scheduler,
// so it opens or closes within the click itself. A repeated request for the same state does
// nothing.
void ResiduesView::setShowConfirmation(bool show)
{
    if (show == m_showConfirmation)
        return;
    m_showConfirmation = show;
    refreshConfirmation();
}

// Brings the sheet in line with the flag and the selection. Flag off: an existing sheet is
// removed. Flag on: a sheet is built if there is none or if the ticked paths differ from those it
// was built for; otherwise it is left alone. That makes it cheap to call from every refresh.
void ResiduesView::refreshConfirmation()
{
    if (!m_showConfirmation) {
        if (m_sheet) {
            m_sheet->hide();
            // Deletion is deferred because this can run inside the sheet's own button handler, and
            // deleting the sheet there would destroy the handler while it executes. The pointer is
            // cleared at once, so confirmationSheet() already returns nullptr.
            m_sheet->deleteLater();
            m_sheet = nullptr;
        }
        return;
    }
    // The sheet lists the model's selection as it is now; if the selection changes under an open sheet,
    // the sheet is built again, so what it lists is what a confirmation moves.
    const PathSet &paths = m_model.selectedResiduePaths();
    if (m_sheet && paths == m_sheetPaths)
        return;
    const std::vector<ResidueItem> selected = m_model.selectedResidues();
    const QString summary = ResidueFilterRules::selectionSummary(selected);
    // The old sheet is kept until the new one is open and is hidden only then, so a rebuild leaves
    // no moment without a sheet. On the first opening this is null.
    QPointer<CleanupConfirmSheet> previous = m_sheet;
    // Remembered as a copy, which the next refresh compares with the model's current paths.
    m_sheetPaths = paths;
    m_sheet = new CleanupConfirmSheet(
        QStringLiteral("Переместить остатки в Корзину?"),
        QStringLiteral(
            "Будут перемещены выбранные данные из ~/Library. Среди них могут быть настройки, кэш и "
            "локальные файлы приложения. Если сомневаетесь, снимите отметку. Перед очисткой лучше "
            "закрыть связанное приложение."),
        ResidueFilterRules::confirmationLines(selected),
        summary + QStringLiteral(". Все объекты будут перемещены в Корзину."),
        QStringLiteral("Переместить в Корзину"), [this] { closeConfirmation(); },
        [this] {
            // Closed first, so the move starts with the sheet gone.
            closeConfirmation();
            m_model.trashSelectedResidues();
        },
        this);
    m_sheet->setObjectName(QStringLiteral("residuesConfirmSheet"));
    m_sheet->open();
    if (previous) {
        previous->hide();
        previous->deleteLater();
    }
}

} // namespace Pellistrander
