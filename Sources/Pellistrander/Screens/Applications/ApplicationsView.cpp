/*
 * Builds the applications screen and keeps it in step with the model. User actions either change
 * the model or the screen's own search, old-only and sort choices; both routes lead through a
 * scheduler to refresh(), which rewrites the widgets from the current state. The displayed list is
 * computed lazily in two cached stages, sorted and then filtered, each guarded by a dirty flag
 * that has to be set when its inputs change. Moving applications to the Trash goes through a
 * confirmation sheet, of which at most one is open.
 */
#include "Screens/Applications/ApplicationsView.h"

#include "Components/Card.h"
#include "Components/CheckButton.h"
#include "Components/CleanupConfirmSheet.h"
#include "Components/DividerLine.h"
#include "Components/EmptyState.h"
#include "Components/FocusRing.h"
#include "Components/NoticeBanner.h"
#include "Components/PageHeader.h"
#include "Components/ProgressStrip.h"
#include "Components/SearchField.h"
#include "Components/SelectionBar.h"
#include "Components/StyledButton.h"
#include "Components/TagView.h"
#include "Components/ThemedCheckBox.h"
#include "Components/ThemedLabel.h"
#include "Desktop/FileViewer.h"
#include "Model/AppModel.h"
#include "Screens/Applications/AppRow.h"
#include "Screens/Applications/ApplicationListRules.h"
#include "Screens/Kit/ListCard.h"
#include "Screens/Kit/RefreshScheduler.h"
#include "Screens/Kit/SectionPage.h"
#include "Screens/Kit/VirtualList.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <DisplayFormat.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace Pellistrander {

using namespace CleanCore;

namespace {

constexpr qreal kDimmedRefresh = 0.5;
constexpr qreal kDimmedSelectOld = 0.45;
constexpr int kControlSpacing = 10;
constexpr int kMinimumGap = 8;
constexpr int kRowDividerInset = 66;

QHBoxLayout *controlRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kControlSpacing);
    return row;
}

// A flexible space of at least kMinimumGap, with the row's spacing on both of its sides.
void addFlexibleSpace(QHBoxLayout *row)
{
    // The spacer is 8 + 10 = 18 wide. A box layout treats a spacer as empty and adds its own
    // spacing of 10 just once between the neighbouring widgets, so they stand at least 28 apart:
    // 10 + 8 + 10.
    row->addSpacerItem(
        new QSpacerItem(kMinimumGap + kControlSpacing, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

Card *emptyStateCard(EmptyState *state, const QString &objectName)
{
    auto *card = new Card(20, state);
    card->setObjectName(objectName);
    return card;
}

} // namespace

// The model is kept by reference and the callbacks hold its address, so it must outlive the screen
// and its rows.
ApplicationsView::ApplicationsView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_fileViewer(FileViewer::desktop())
{
    setObjectName(QStringLiteral("ApplicationsView"));
    m_scheduler = new RefreshScheduler(this, [this] { refresh(); });

    m_page = new SectionPage(SectionPage::Metrics { 30, 18 });
    m_page->setObjectName(QStringLiteral("applicationsPage"));

    m_page->addItem(makeHeader());

    m_progress = new ProgressStrip(
        QString(), QStringLiteral("Размер, версия и дата последнего запуска из Spotlight"));
    m_progress->setObjectName(QStringLiteral("scanProgress"));
    m_page->addItem(m_progress);

    m_warnings = new NoticeBanner(QString(), NoticeTone::warning, QStringLiteral("Показать"),
        [this] { m_model.showWarnings(m_model.appWarnings(), QStringLiteral("Недоступные приложения")); });
    m_warnings->setObjectName(QStringLiteral("warningsNotice"));
    m_page->addItem(m_warnings);

    m_page->addItem(makeControls());
    makeEmptyStates();
    m_page->addItem(makeListCard());

    // The button only opens the sheet; nothing is moved before confirmMove() runs.
    m_selectionBar = new SelectionBar(QString(), QStringLiteral("Переместить в Корзину"),
        QStringLiteral("arrow.down.to.line"), false, [this] { openConfirmation(); });
    m_selectionBar->setObjectName(QStringLiteral("selectionBar"));

    // The selection bar is a sibling of the page, not one of its items. The page takes all the
    // stretch, so the bar keeps its own height at the bottom of the screen.
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_page, 1);
    stack->addWidget(m_selectionBar, 0);

    // Everything refresh() reads from the model is covered by this list. A new model property used
    // there needs its signal here, or the screen would show an outdated value.
    for (auto signal : { &AppModel::appsChanged, &AppModel::appsScannedAtChanged,
             &AppModel::appWarningsChanged, &AppModel::isScanningInstalledChanged,
             &AppModel::installedScanStageChanged, &AppModel::oldThresholdDaysChanged,
             &AppModel::selectedAppPathsChanged, &AppModel::isTrashingChanged })
        connect(&m_model, signal, m_scheduler, &RefreshScheduler::schedule);
    // These marks are set directly on the signal, apart from the scheduled refresh, so a call to
    // visibleApps() in between already recomputes. Changed ticks need no mark, because they affect
    // neither order nor filtering.
    connect(&m_model, &AppModel::appsChanged, this, &ApplicationsView::markSortedDirty);
    connect(&m_model, &AppModel::oldThresholdDaysChanged, this, &ApplicationsView::markVisibleDirty);

    // Must stay last: refresh() touches the widgets created above without null checks.
    refresh();
}

// An open sheet is a child of the screen and goes with it.
ApplicationsView::~ApplicationsView() = default;

void ApplicationsView::setFileViewer(std::shared_ptr<FileViewer> fileViewer)
{
    // makeAppRow() hands the viewer held at that moment to the row it creates.
    m_fileViewer = std::move(fileViewer);
}

// ---- Building ----

QWidget *ApplicationsView::makeHeader()
{
    // Created before the header because the header takes the button as an argument.
    m_refreshButton = new StyledButton(ButtonStyle::secondary, QStringLiteral("arrow.clockwise"),
        QStringLiteral("Обновить"), [this] { m_model.scanInstalled(); });
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    auto *header = new PageHeader(QStringLiteral("Приложения"), QStringLiteral("Что давно не открывали?"),
        QStringLiteral("Дата последнего запуска берётся из Spotlight. Приложения Apple не попадают в "
                       "список и защищены от удаления."),
        m_refreshButton);
    header->setObjectName(QStringLiteral("pageHeader"));
    return header;
}

QWidget *ApplicationsView::makeControls()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *first = controlRow();
    first->addWidget(new ThemedLabel(QStringLiteral("Не открывались дольше"),
                         Typography::font(12, QFont::Medium), Theme::secondaryLabel()),
        0, Qt::AlignVCenter);
    m_agePicker = new QComboBox;
    m_agePicker->setObjectName(QStringLiteral("agePicker"));
    FocusRing::attach(m_agePicker, FocusRing::kFramedControlRadius);
    m_agePicker->setFixedWidth(112);
    // Filled before the signal is connected. The first item added to an empty combo box becomes
    // current and emits currentIndexChanged, which would otherwise write the first option into the
    // model during construction.
    for (const AgeOption &option : m_model.ageOptions())
        m_agePicker->addItem(option.title, option.days);
    // Every change of the choice, also one made through the accessibility interface, which sends no
    // `activated`; the screen's own setCurrentIndex brings back the model's value and changes nothing.
    connect(m_agePicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 yields an invalid QVariant. That happens when refresh() finds no option
        // for the model's threshold and clears the choice; the model then keeps its value.
        const QVariant days = m_agePicker->itemData(index);
        if (days.isValid() && days.toInt() != m_model.oldThresholdDays())
            m_model.setOldThresholdDays(days.toInt());
    });
    first->addWidget(m_agePicker, 0, Qt::AlignVCenter);
    m_oldAppsTag = new TagView(QString(), Theme::amber(), QStringLiteral("clock"));
    m_oldAppsTag->setObjectName(QStringLiteral("oldAppsTag"));
    first->addWidget(m_oldAppsTag, 0, Qt::AlignVCenter);
    addFlexibleSpace(first);
    m_sortPicker = new QComboBox;
    m_sortPicker->setObjectName(QStringLiteral("sortPicker"));
    FocusRing::attach(m_sortPicker, FocusRing::kFramedControlRadius);
    m_sortPicker->setFixedWidth(166);
    // The item data is the text key, which refresh() looks up with findData(); like the age
    // picker, this one is filled before it is connected.
    for (const AppSort sort : allAppSorts())
        m_sortPicker->addItem(title(sort), toText(sort));
    connect(m_sortPicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        // For index -1 the data converts to an empty text, which matches no ordering, so m_sort
        // stays as it is. The comparison below also ends the round trip when refresh() itself
        // moves the picker.
        const auto sort = appSortFromText(m_sortPicker->itemData(index).toString());
        if (sort && *sort != m_sort)
            setSort(*sort);
    });
    first->addWidget(m_sortPicker, 0, Qt::AlignVCenter);
    column->addLayout(first);

    auto *second = controlRow();
    // The field starts with the stored search text and reports edits to setSearchText(), which
    // marks the list for filtering again.
    m_search = new SearchField(QStringLiteral("Поиск по названию или Bundle ID"), m_searchText,
        [this](const QString &text) { setSearchText(text); });
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setMaximumWidth(320);
    m_search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    second->addWidget(m_search, 1, Qt::AlignVCenter);
    m_oldOnly = new ThemedCheckBox(QStringLiteral("Только старые"), Typography::font(12));
    m_oldOnly->setObjectName(QStringLiteral("oldOnlyToggle"));
    connect(m_oldOnly, &QCheckBox::toggled, this, [this](bool checked) { setShowOldOnly(checked); });
    second->addWidget(m_oldOnly, 0, Qt::AlignVCenter);
    addFlexibleSpace(second);
    m_selectOld = new StyledButton(
        ButtonStyle::soft, QStringLiteral("Выбрать старые"), [this] { m_model.selectOldApps(); });
    m_selectOld->setObjectName(QStringLiteral("selectOldButton"));
    second->addWidget(m_selectOld, 0, Qt::AlignVCenter);
    // Replaces the whole selection with an empty set, so ticks on applications hidden by the
    // current filter go too.
    m_clearSelection = new StyledButton(ButtonStyle::ghost, QStringLiteral("Снять выбор"),
        [this] { m_model.setSelectedAppPaths(PathSet()); });
    m_clearSelection->setObjectName(QStringLiteral("clearSelectionButton"));
    second->addWidget(m_clearSelection, 0, Qt::AlignVCenter);
    column->addLayout(second);

    m_controls = new Card(15, content);
    m_controls->setObjectName(QStringLiteral("controlsCard"));
    return m_controls;
}

void ApplicationsView::makeEmptyStates()
{
    // All three cards are created once and stay in the page; refresh() only switches their
    // visibility, so changing state never rebuilds them.
    m_neverScanned = emptyStateCard(
        new EmptyState(QStringLiteral("square.stack.3d.up"), QStringLiteral("Проверим, что установлено"),
            QStringLiteral("Я найду приложения в «Программах», посмотрю их размер и "
                           "дату последнего запуска. Затем проверю связанные данные "
                           "в ~/Library. Системные приложения Apple защищены."),
            QStringLiteral("Проверить приложения"), [this] { m_model.scanInstalled(); }),
        QStringLiteral("neverScannedState"));
    m_noApps = emptyStateCard(
        new EmptyState(QStringLiteral("checkmark.seal"), QStringLiteral("Приложений не найдено"),
            QStringLiteral("Возможно, папки «Программы» пусты или недоступны. Попробуйте "
                           "обновить проверку.")),
        QStringLiteral("noAppsState"));
    m_emptyFilter = emptyStateCard(new EmptyState(QStringLiteral("line.3.horizontal.decrease.circle"),
                                       QStringLiteral("По этому фильтру ничего нет"),
                                       QStringLiteral("Измените запрос или сбросьте фильтр «Только старые»."),
                                       QStringLiteral("Сбросить фильтр"), [this] { resetFilter(); }),
        QStringLiteral("emptyFilterState"));
    // Added before the list card. As refresh() shows at most one of these four items, they take
    // turns in the same place below the controls.
    m_page->addItem(m_neverScanned);
    m_page->addItem(m_noApps);
    m_page->addItem(m_emptyFilter);
}

QWidget *ApplicationsView::makeListCard()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(17, 11, 17, 11);
    header->setSpacing(10);
    // The box does not decide its own new state: a click changes the model's selection, and
    // refresh() then sets the state from it.
    m_headerCheck = new CheckButton(SelectionState::off, false, [this] { toggleVisibleSelection(); });
    m_headerCheck->setObjectName(QStringLiteral("listHeaderCheck"));
    m_headerCheck->setAccessibleName(QStringLiteral("Все приложения в списке"));
    header->addWidget(m_headerCheck, 0, Qt::AlignVCenter);
    m_listCount = new ThemedLabel(QString(), Typography::font(12.5, QFont::DemiBold), Theme::label());
    m_listCount->setObjectName(QStringLiteral("listCount"));
    header->addWidget(m_listCount, 0, Qt::AlignVCenter);
    m_listOldOnlyTag = new TagView(QStringLiteral("Только старые"), Theme::amber());
    m_listOldOnlyTag->setObjectName(QStringLiteral("listOldOnlyTag"));
    header->addWidget(m_listOldOnlyTag, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_listSelectedCount = new ThemedLabel(QString(), Typography::font(11.5), Theme::secondaryLabel());
    m_listSelectedCount->setObjectName(QStringLiteral("listSelectedCount"));
    header->addWidget(m_listSelectedCount, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(new DividerLine);

    // The list asks for a row widget, binds a widget to an index and learns the height through
    // these three callbacks. The index refers to m_visible, so the count given to the list has to
    // follow that vector.
    m_list = new VirtualList([this](QWidget *parent) { return makeAppRow(parent); },
        [this](QWidget *row, int index) { bindAppRow(row, index); },
        [this](int, int) { return rowHeight(); });
    m_list->setObjectName(QStringLiteral("appList"));
    m_list->setDividers(true, kRowDividerInset);
    column->addWidget(m_list);

    m_listCard = new ListCard(content);
    m_listCard->setObjectName(QStringLiteral("listCard"));
    return m_listCard;
}

QWidget *ApplicationsView::makeAppRow(QWidget *parent)
{
    return new AppRow(
        m_fileViewer, [model = &m_model] { return model->now(); }, parent);
}

// Called whenever a row widget is to show an index, also for one that showed another application
// before, so every input is passed again.
void ApplicationsView::bindAppRow(QWidget *row, int index)
{
    auto *appRow = static_cast<AppRow *>(row);
    // An index beyond the current list leaves the row with its earlier inputs instead of reading
    // past the vector.
    if (index < 0 || index >= int(m_visible.size()))
        return;
    const InstalledApp &app = m_visible[size_t(index)];
    // While a scan or a move runs every row is disabled, so the ticks cannot be changed from the
    // list; a running application is disabled at any time.
    const bool busy = m_model.isScanningInstalled() || m_model.isTrashing();
    appRow->setInputs(app, app.isOld(m_model.now(), m_model.oldThresholdDays()),
        m_model.selectedAppPaths().contains(app.id()), app.isRunning() || busy,
        [model = &m_model, app] { model->toggleApp(app); });
}

int ApplicationsView::rowHeight()
{
    // Zero means not measured yet; later calls return the stored height without building another
    // probe.
    if (m_rowHeight == 0) {
        // Every row has the same height: measure one with both tags shown.
        AppRow probe(nullptr, {});
        // The final constructor argument marks the probe as running and the first flag passed
        // after it marks it as old, which brings out both tags.
        probe.setInputs(InstalledApp(QStringLiteral("Probe"), QStringLiteral("probe"), QStringLiteral("1"),
                            QStringLiteral("/probe.app"), 0, QDateTime::currentDateTimeUtc(), std::nullopt,
                            std::nullopt, true),
            true, false, true, {});
        m_rowHeight = probe.sizeHint().height();
    }
    return m_rowHeight;
}

// ---- Presentation state ----

void ApplicationsView::setSearchText(const QString &text)
{
    // Stored before the field is touched. If the field reports the change back, the nested call
    // finds equal texts and does not set the field again.
    m_searchText = text;
    if (m_search->text() != text)
        m_search->setText(text);
    markVisibleDirty();
    scheduleRefresh();
}

void ApplicationsView::setShowOldOnly(bool value)
{
    // setChecked() emits toggled, which calls this method once more; by then the box already has
    // the value, so the nesting ends there. The same check lets code and clicks share this method.
    m_showOldOnly = value;
    if (m_oldOnly->isChecked() != value)
        m_oldOnly->setChecked(value);
    markVisibleDirty();
    scheduleRefresh();
}

void ApplicationsView::setSort(AppSort sort)
{
    // The picker is not touched here; refresh() moves it to the matching item when the call did
    // not come from it.
    m_sort = sort;
    markSortedDirty();
    scheduleRefresh();
}

void ApplicationsView::resetFilter()
{
    // The ordering and the age threshold are kept; only the two choices that the empty-filter card
    // mentions are reset.
    setSearchText(QString());
    setShowOldOnly(false);
}

// ---- Rules ----

void ApplicationsView::markVisibleDirty()
{
    // Enough for a new search text, old-only choice or threshold: they change which applications
    // pass, not their order, so m_sorted stays usable.
    m_visibleDirty = true;
}

void ApplicationsView::markSortedDirty()
{
    // Both flags are needed. ensureVisibleApps() returns early when the visible list is clean and
    // would never look at the sorted flag.
    m_sortedDirty = true;
    m_visibleDirty = true;
}

void ApplicationsView::ensureVisibleApps()
{
    if (!m_visibleDirty)
        return;
    // Sorting compares names by locale rules and is skipped when only the filter changed. Typing
    // three letters, for example, filters up to three times but sorts no more than once.
    if (m_sortedDirty) {
        m_sorted = ApplicationListRules::sortedApps(m_model.apps(), m_sort);
        m_sortedDirty = false;
    }
    // The filter pass keeps the order of m_sorted, so the result needs no sort of its own.
    m_visible = ApplicationListRules::filteredApps(m_sorted,
        ApplicationListFilter { m_searchText, m_showOldOnly, m_sort }, m_model.oldThresholdDays(),
        [model = &m_model] { return model->now(); });
    m_visibleDirty = false;
    // Left for refresh() to clear, because this method can also run from visibleApps() between two
    // refreshes, and the list widget has not heard of the new count then.
    m_listCountDirty = true;
}

const std::vector<InstalledApp> &ApplicationsView::visibleApps()
{
    // The returned reference is to the cached vector, whose elements are replaced by the next
    // recomputation; copy what has to last longer.
    ensureVisibleApps();
    return m_visible;
}

std::vector<InstalledApp> ApplicationsView::visibleEligibleApps()
{
    return ApplicationListRules::eligibleApps(visibleApps());
}

SelectionState ApplicationsView::visibleSelectionState()
{
    return ApplicationListRules::selectionState(visibleEligibleApps(), m_model.selectedAppPaths());
}

QString ApplicationsView::selectionSummary() const
{
    // Covers the model's whole selection, including ticked applications that the search or the
    // old-only filter hides.
    return ApplicationListRules::selectionSummary(m_model.selectedApps());
}

void ApplicationsView::toggleVisibleSelection()
{
    // Only the visible, non-running applications are handed to the model. With ten applications
    // and a search that leaves two, the header box acts on those two.
    const std::vector<InstalledApp> eligible = visibleEligibleApps();
    // The condition tests whether there is an answer, not the answer itself: a contained false
    // still enters and unticks the list, while an empty list does nothing.
    if (const auto selects = ApplicationListRules::headerToggleSelects(eligible, m_model.selectedAppPaths()))
        m_model.setAppSelection(eligible, *selects);
}

// ---- Refresh ----

void ApplicationsView::scheduleRefresh()
{
    m_scheduler->schedule();
}

void ApplicationsView::refreshNow()
{
    refresh();
}

// Safe to repeat at any time in the sense that it derives each widget's state anew from the model
// and the screen's choices; it changes neither the model nor those choices.
void ApplicationsView::refresh()
{
    const bool scanning = m_model.isScanningInstalled();
    const bool trashing = m_model.isTrashing();
    const bool busy = scanning || trashing;
    const bool scanned = m_model.appsScannedAt().has_value();

    // Scanning and moving block each other here: either one disables the button that starts a
    // scan.
    m_refreshButton->setEnabled(!busy);
    m_refreshButton->setOpacity(busy ? kDimmedRefresh : 1.0);

    m_progress->setVisible(scanning);
    if (scanning) {
        const QString &stage = m_model.installedScanStage();
        // An empty stage gets a general title, so the strip never shows a blank line during a
        // scan.
        m_progress->setTitle(stage.isEmpty() ? QStringLiteral("Сканирую…") : stage);
    }

    const QStringList &warnings = m_model.appWarnings();
    m_warnings->setVisible(!warnings.isEmpty());
    if (!warnings.isEmpty())
        m_warnings->setText(ApplicationListRules::warningsText(warnings.size()));

    // Controls.
    m_controls->setVisible(scanned || scanning);
    // findData() gives -1 for a threshold that is not among the options, and the picker then shows
    // no choice. The index is set only when it differs.
    const int ageIndex = m_agePicker->findData(m_model.oldThresholdDays());
    if (m_agePicker->currentIndex() != ageIndex)
        m_agePicker->setCurrentIndex(ageIndex);
    const std::vector<InstalledApp> oldApps = m_model.oldApps();
    m_oldAppsTag->setText(ApplicationListRules::oldAppsTagText(oldApps));
    const int sortIndex = m_sortPicker->findData(toText(m_sort));
    if (m_sortPicker->currentIndex() != sortIndex)
        m_sortPicker->setCurrentIndex(sortIndex);
    // A single old application that is not running is enough to enable the button. The opacity
    // looks at something else, whether there are old applications at all: with two old ones, both
    // running, the button is disabled but not dimmed.
    const bool oldFreeToTick = std::any_of(
        oldApps.begin(), oldApps.end(), [](const InstalledApp &app) { return !app.isRunning(); });
    m_selectOld->setEnabled(oldFreeToTick && !busy);
    m_selectOld->setOpacity(oldApps.empty() ? kDimmedSelectOld : 1.0);
    const PathSet &selected = m_model.selectedAppPaths();
    // Follows the selected paths, not the visible rows, so the button stays available when a
    // filter hides the ticked applications.
    m_clearSelection->setVisible(!selected.isEmpty());

    // Content: the first state that applies.
    ensureVisibleApps();
    // Each later flag excludes the earlier ones, so at most one item shows. During the first scan,
    // with no applications yet, none does and only the progress strip tells the state. A repeated
    // scan keeps the earlier list on screen. A finished scan with five applications and a search
    // that matches none shows the empty-filter card.
    const bool neverScanned = !scanned && !scanning;
    const bool noApps = !neverScanned && scanned && m_model.apps().empty();
    const bool showList = !neverScanned && !noApps && !m_visible.empty();
    const bool firstScan = scanning && !scanned;
    const bool emptyFilter = !neverScanned && !noApps && !showList && !firstScan;
    m_neverScanned->setVisible(neverScanned);
    m_noApps->setVisible(noApps);
    m_emptyFilter->setVisible(emptyFilter);
    m_listCard->setVisible(showList);

    const std::vector<InstalledApp> eligible = ApplicationListRules::eligibleApps(m_visible);
    // The box reflects only visible applications that may be ticked. If all visible ones are
    // running, the eligible list is empty, and the box is off and disabled.
    m_headerCheck->setState(ApplicationListRules::selectionState(eligible, selected));
    m_headerCheck->setDisabled(eligible.empty() || busy);
    m_listCount->setText(ApplicationListRules::listCountText(qsizetype(m_visible.size())));
    m_listOldOnlyTag->setVisible(m_showOldOnly);
    const std::vector<InstalledApp> selectedApps = m_model.selectedApps();
    // This counts the whole selection while the label on the left counts visible rows, so "2
    // приложения" can stand beside "Отмечено: 5".
    m_listSelectedCount->setText(ApplicationListRules::selectedCountText(qsizetype(selectedApps.size())));
    // The count is given again only after the visible list was recomputed. Otherwise the same
    // applications remain and just their ticks or busy state may differ, for which refreshing the
    // list is enough.
    if (m_listCountDirty) {
        m_list->setCount(int(m_visible.size()));
        m_listCountDirty = false;
    } else {
        m_list->refresh();
    }

    m_selectionBar->setVisible(!selected.isEmpty());
    // Set even while the bar is hidden, so its text is already right when the first tick brings it
    // up.
    m_selectionBar->setSummary(ApplicationListRules::selectionSummary(selectedApps));
    m_selectionBar->setButtonTitle(
        trashing ? QStringLiteral("Перемещаю…") : QStringLiteral("Переместить в Корзину"));
    m_selectionBar->setDisabled(busy);
}

// ---- Confirmation ----

void ApplicationsView::openConfirmation()
{
    // A second request while a sheet is open is ignored, so m_sheet always refers to the one on
    // screen.
    if (m_sheet)
        return;
    const std::vector<InstalledApp> selectedApps = m_model.selectedApps();
    QList<ConfirmationLine> lines;
    lines.reserve(qsizetype(selectedApps.size()));
    for (const InstalledApp &app : selectedApps) {
        // One line per ticked application, hidden ones included: name, then version with bundle
        // identifier, then size.
        lines.append(ConfirmationLine(QStringLiteral("app.fill"), app.name(),
            ApplicationListRules::versionLine(app), DisplayFormat::bytes(app.sizeBytes())));
    }
    // The screen is the sheet's parent and so owns it until closeConfirmation() schedules its
    // deletion. Both callbacks capture the screen and are valid for as long as the sheet can
    // exist.
    m_sheet = new CleanupConfirmSheet(
        QStringLiteral("Переместить приложения в Корзину?"),
        QStringLiteral(
            "Будут перемещены только пакеты .app. Связанные данные в ~/Library остаются на месте — "
            "их можно отдельно выбрать в разделе «Остатки»."),
        lines,
        ApplicationListRules::selectionSummary(selectedApps)
            + QStringLiteral(". Запущенные приложения не выбираются."),
        QStringLiteral("Переместить в Корзину"), [this] { closeConfirmation(); }, [this] { confirmMove(); },
        this);
    m_sheet->setObjectName(QStringLiteral("confirmationSheet"));
    m_sheet->open();
}

void ApplicationsView::closeConfirmation()
{
    if (!m_sheet)
        return;
    // The member is cleared before hiding, so a nested call returns at once and a new sheet can be
    // opened. deleteLater() is needed because this runs from the sheet's own callback; deleting it
    // here would destroy the object whose code is still executing.
    CleanupConfirmSheet *sheet = m_sheet;
    m_sheet = nullptr;
    sheet->hide();
    sheet->deleteLater();
}

void ApplicationsView::confirmMove()
{
    // The sheet goes first, so it is already hidden when the model starts the move and its signals
    // arrive.
    closeConfirmation();
    m_model.trashSelectedApps();
}

} // namespace Pellistrander
