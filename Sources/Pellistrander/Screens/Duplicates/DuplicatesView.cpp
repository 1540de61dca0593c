/*
 * Shows the duplicate search's settings, progress and results, and passes the user's actions to
 * the AppModel. Data runs in a circle: a control calls the model, the model's change signal marks
 * a refresh, and refresh() copies the model's state back into the widgets. The widgets are built
 * once and later only updated, shown or hidden. The change handlers of the controls compare with
 * the model before writing, which ends the circle once both agree. Choosing folders goes through a
 * replaceable function that by default opens the folder dialog.
 */
#include "Screens/Duplicates/DuplicatesView.h"

#include "Components/Card.h"
#include "Components/CleanupConfirmSheet.h"
#include "Components/FocusRing.h"
#include "Components/FocusSuccession.h"
#include "Components/NoticeBanner.h"
#include "Components/PageHeader.h"
#include "Components/ProgressStrip.h"
#include "Components/SelectionBar.h"
#include "Components/StyledButton.h"
#include "Components/SymbolView.h"
#include "Components/TagView.h"
#include "Components/ThemedCheckBox.h"
#include "Components/ThemedLabel.h"
#include "Desktop/FileViewer.h"
#include "Model/AppModel.h"
#include "Screens/Duplicates/DuplicateFolderChip.h"
#include "Screens/Duplicates/DuplicateFolderDialog.h"
#include "Screens/Duplicates/DuplicateFolderGrid.h"
#include "Screens/Duplicates/DuplicateNoFoldersHint.h"
#include "Screens/Kit/RefreshScheduler.h"
#include "Screens/Kit/SectionPage.h"
#include "Screens/Kit/VirtualList.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <utility>

namespace Pellistrander {

namespace {

constexpr qreal kAddFolderDisabledOpacity = 0.5;
constexpr qreal kScanDisabledOpacity = 0.45;
constexpr int kPickerWidth = 92;

QString infoText(int megabytes)
{
    return QStringLiteral("Пропускаются системные и программные каталоги, .app-пакеты, символические и "
                          "жёсткие ссылки, а также файлы меньше ")
        + QString::number(megabytes) + QStringLiteral(" МБ.");
}

// Layouts nested in the setup card must bring no margins of their own, or they would not line up
// with its other parts.
QHBoxLayout *bareRow(int spacing)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace

DuplicatesView::DuplicatesView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_chooser(&DuplicatesView::chooseWithDialog)
    , m_fileViewer(FileViewer::desktop())
{
    setObjectName(QStringLiteral("DuplicatesView"));
    // The widgets have to exist before the signals are connected and before the first refresh(),
    // which uses them without null checks.
    buildColumn();
    auto *scheduler = new RefreshScheduler(this, [this] { refresh(); });
    for (auto signal : { &AppModel::duplicateFoldersChanged, &AppModel::duplicateMinSizeMBChanged,
             &AppModel::duplicateIncludeHiddenChanged, &AppModel::duplicateGroupsChanged,
             &AppModel::duplicateKeepPathsChanged, &AppModel::selectedDuplicatePathsChanged,
             &AppModel::duplicateWarningsChanged, &AppModel::duplicatesScannedAtChanged,
             &AppModel::isScanningDuplicatesChanged, &AppModel::duplicateProgressChanged,
             &AppModel::lastDuplicateSettingsChanged, &AppModel::duplicateRunSummaryChanged,
             &AppModel::isTrashingChanged, &AppModel::isScanningInstalledChanged }) {
        // Each listed signal counts as one change, so that refresh() can compare the total with
        // the number of progress changes. The scheduler is the connection's context object, so the
        // connection ends when the scheduler is destroyed.
        connect(&m_model, signal, scheduler, [this, scheduler] {
            ++m_changesSinceRefresh;
            scheduler->schedule();
        });
    }
    // Progress signals are counted here a second time, in their own counter. Three progress
    // signals alone give 3 and 3, and refresh() stops after the strip; one more change of another
    // kind gives 4 and 3, and it goes on to the rest.
    connect(&m_model, &AppModel::duplicateProgressChanged, this, [this] { ++m_progressChangesSinceRefresh; });
    connect(&m_model, &AppModel::duplicateGroupsChanged, this, [this] { m_groupsChanged = true; });
    // A new keep path counts as a change of the groups too, because a card's height depends on
    // whether one of its files is the kept copy.
    connect(&m_model, &AppModel::duplicateKeepPathsChanged, this, [this] { m_groupsChanged = true; });
    // Called directly, so both counters are still 0 and this first run is a full one.
    refresh();
}

DuplicatesView::~DuplicatesView() = default;

void DuplicatesView::setFolderChooser(FolderChooser chooser)
{
    // An empty function is accepted: chooseFolders() then behaves as if the user had cancelled.
    m_chooser = std::move(chooser);
}

void DuplicatesView::setFileViewer(std::shared_ptr<FileViewer> fileViewer)
{
    m_fileViewer = std::move(fileViewer);
    // Cards hold their own pointer to the viewer, so changing the member alone would not reach
    // those already made.
    m_groupList->refresh();
}

// ---- Building ----

void DuplicatesView::buildColumn()
{
    m_page = new SectionPage(SectionPage::Metrics { 30, 18 });
    m_page->setObjectName(QStringLiteral("duplicatesPage"));

    m_header = new PageHeader(QStringLiteral("Дубликаты"), QStringLiteral("Один файл. Лишние копии."),
        QStringLiteral("Сравниваю файлы по размеру и SHA-256. Оригиналом считается самая старая копия — её "
                       "можно сменить в любой группе. Пакеты приложений и жёсткие ссылки пропускаются."),
        new TagView(QStringLiteral("Сравнение по содержимому"), Theme::blue(),
            QStringLiteral("checkmark.seal.fill")));
    m_header->setObjectName(QStringLiteral("duplicatesHeader"));
    m_page->addItem(m_header);

    // The strip starts without texts or a fraction; refreshProgress() fills them in when a search
    // runs.
    m_progress = new ProgressStrip(QString(), QString(), std::nullopt, QStringLiteral("Остановить"),
        [this] { m_model.cancelDuplicateScan(); });
    m_progress->setObjectName(QStringLiteral("duplicatesProgress"));
    m_page->addItem(m_progress);

    m_warnings = new NoticeBanner(
        QStringLiteral("Часть файлов или папок не удалось прочитать. В результате могут "
                       "отсутствовать некоторые копии."),
        NoticeTone::warning, QStringLiteral("Показать"),
        [this] { m_model.showWarnings(m_model.duplicateWarnings(), QStringLiteral("Недоступные файлы")); });
    m_warnings->setObjectName(QStringLiteral("duplicatesWarnings"));
    m_page->addItem(m_warnings);

    // This call creates m_scan, so it has to come before the focus link between the two buttons.
    m_page->addItem(buildSetupCard());
    // The search's start and stop buttons stand in for each other while the search starts and ends.
    if (StyledButton *stop = m_progress->cancelButton()) {
        FocusSuccession::setSuccessor(m_scan, stop);
        FocusSuccession::setSuccessor(stop, m_scan);
    }

    m_stale
        = new NoticeBanner(QStringLiteral("Параметры поиска изменились. Результаты ниже относятся к прежним "
                                          "настройкам — запустите поиск заново, чтобы их обновить."),
            NoticeTone::warning, QStringLiteral("Искать заново"), [this] { m_model.scanDuplicates(); });
    m_stale->setObjectName(QStringLiteral("duplicatesStale"));
    m_page->addItem(m_stale);

    buildResults();

    // The bar's button moves nothing by itself, it only asks for the confirmation to be shown.
    m_selectionBar = new SelectionBar(QString(), QStringLiteral("Переместить в Корзину"),
        QStringLiteral("arrow.down.to.line"), false, [this] { setShowConfirmation(true); });
    m_selectionBar->setObjectName(QStringLiteral("duplicatesSelectionBar"));

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // The page takes all spare height and the bar keeps its own below it, outside the page's
    // column.
    stack->addWidget(m_page, 1);
    stack->addWidget(m_selectionBar);
}

QWidget *DuplicatesView::buildSetupCard()
{
    // a. Title row, the two texts sharing their first baseline.
    const QFont titleFont = Typography::font(15, QFont::DemiBold, FontDesign::rounded);
    const QFont noteFont = Typography::font(11);
    auto *title = new ThemedLabel(QStringLiteral("Где искать"), titleFont, Theme::label());
    auto *note = new ThemedLabel(QStringLiteral("Добавляйте только те папки, где вы готовы разбирать копии"),
        noteFont, Theme::secondaryLabel());
    note->setElideMode(Qt::ElideRight);
    // Both labels are aligned to the top, so the smaller one is pushed down by the difference of
    // the ascents: with 15 and 11 points that is 4. A change of either font is picked up here, as
    // long as the labels use the same font objects.
    note->setContentsMargins(0, QFontMetrics(titleFont).ascent() - QFontMetrics(noteFont).ascent(), 0, 0);
    auto *titleRow = bareRow(8);
    titleRow->addWidget(title, 0, Qt::AlignTop);
    titleRow->addWidget(note, 0, Qt::AlignTop);
    titleRow->addStretch(1);

    // b. Folder area.
    m_folderGrid = new DuplicateFolderGrid;
    // Grid and hint both sit in the card's column; refreshFolders() shows one and hides the other,
    // depending on whether there are folders.
    m_folderGrid->setObjectName(QStringLiteral("duplicateFolderGrid"));
    m_noFolders = new DuplicateNoFoldersHint;

    // c. Controls.
    m_addFolder = new StyledButton(
        ButtonStyle::soft, QStringLiteral("plus"), QStringLiteral("Добавить папку"), [this] {
            // The dialog runs its own event loop: it opens on the next turn, so that the press (an
            // assistive tool's action too) returns at once.
            if (!std::exchange(m_chooserQueued, true))
                QMetaObject::invokeMethod(this, &DuplicatesView::chooseFolders, Qt::QueuedConnection);
        });
    m_addFolder->setObjectName(QStringLiteral("duplicatesAddFolder"));
    auto *sizeLabel = new ThemedLabel(
        QStringLiteral("Минимальный размер"), Typography::font(12, QFont::Medium), Theme::secondaryLabel());
    m_minSize = new QComboBox;
    m_minSize->setObjectName(QStringLiteral("duplicatesMinSize"));
    FocusRing::attach(m_minSize, FocusRing::kFramedControlRadius);
    m_minSize->setFixedWidth(kPickerWidth);
    m_minSize->setAccessibleName(QStringLiteral("Минимальный размер"));
    // The number is stored as the item's data, so reading and finding a choice does not depend on
    // the visible text.
    for (const int megabytes : m_model.duplicateSizeOptions())
        m_minSize->addItem(QString::number(megabytes) + QStringLiteral(" МБ"), megabytes);
    // Every change of the choice, also one made through the accessibility interface.
    connect(m_minSize, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1, no choice, yields an invalid value and is ignored. The comparison stops the
        // echo when refreshSetup() sets the index to the model's value: the signal fires, finds
        // both equal and writes nothing.
        const QVariant value = m_minSize->itemData(index);
        if (value.isValid() && value.toInt() != m_model.duplicateMinSizeMB())
            m_model.setDuplicateMinSizeMB(value.toInt());
    });
    m_hidden = new ThemedCheckBox(QStringLiteral("Скрытые файлы"), Typography::font(12));
    m_hidden->setObjectName(QStringLiteral("duplicatesIncludeHidden"));
    // Every change, also the accessible Toggle action's, which sends no `clicked`.
    connect(m_hidden, &QCheckBox::toggled, this, [this](bool checked) {
        // Guards against the same echo, here from setChecked() in refreshSetup().
        if (checked != m_model.duplicateIncludeHidden())
            m_model.setDuplicateIncludeHidden(checked);
    });
    auto *controls = bareRow(10);
    controls->addWidget(m_addFolder, 0, Qt::AlignVCenter);
    // At least 8 points of free space, with the row's spacing on both sides (Qt adds none before a spacer).
    controls->addSpacerItem(new QSpacerItem(8 + 10, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    controls->addWidget(sizeLabel, 0, Qt::AlignVCenter);
    controls->addWidget(m_minSize, 0, Qt::AlignVCenter);
    controls->addWidget(m_hidden, 0, Qt::AlignVCenter);

    // d. Information and the scan button.
    auto *infoSymbol = new SymbolView(QStringLiteral("info.circle"), 12, Theme::secondaryLabel());
    m_info = new ThemedLabel(QString(), Typography::font(11), Theme::secondaryLabel());
    m_info->setObjectName(QStringLiteral("duplicatesInfo"));
    m_info->setWrapping(true);
    // The title stays empty until refreshSetup() sets it, since it depends on the state of the
    // search.
    m_scan = new StyledButton(ButtonStyle::primary, QStringLiteral("magnifyingglass"), QString(),
        [this] { m_model.scanDuplicates(); });
    m_scan->setObjectName(QStringLiteral("duplicatesScan"));
    auto *infoRow = bareRow(10);
    infoRow->addWidget(infoSymbol, 0, Qt::AlignVCenter);
    infoRow->addWidget(m_info, 1, Qt::AlignVCenter);
    infoRow->addSpacing(8 + 10);
    infoRow->addWidget(m_scan, 0, Qt::AlignVCenter);

    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(13);
    stack->addLayout(titleRow);
    stack->addWidget(m_folderGrid);
    stack->addWidget(m_noFolders);
    stack->addLayout(controls);
    stack->addLayout(infoRow);

    m_setupCard = new Card(18, content);
    m_setupCard->setObjectName(QStringLiteral("duplicatesSetupCard"));
    return m_setupCard;
}

// ---- Refreshing ----

void DuplicatesView::refresh()
{
    // A search reports progress many times a second; when nothing else changed, only the strip is
    // redrawn, not the results below it.
    const bool onlyProgress
        = m_changesSinceRefresh > 0 && m_changesSinceRefresh == m_progressChangesSinceRefresh;
    // Cleared before the widgets are updated, so that a change signalled during the update counts
    // for the next refresh and is not lost.
    m_changesSinceRefresh = 0;
    m_progressChangesSinceRefresh = 0;
    // Runs in both cases, ahead of the early return, because the strip also has to appear and
    // vanish with the search.
    refreshProgress();
    if (onlyProgress)
        return;

    // Three kinds of work lock the controls, but a running search alone hides the stale notice
    // below, hence the two separate flags.
    const bool busy = m_model.isTrashing() || m_model.isScanningDuplicates() || m_model.isScanningInstalled();
    const bool scanning = m_model.isScanningDuplicates();

    m_warnings->setVisible(!m_model.duplicateWarnings().isEmpty());
    refreshSetup(busy);
    // The notice's button starts a search, so it makes no sense while one is already running, even
    // if the old results are out of date.
    m_stale->setVisible(!scanning && m_model.duplicateResultsAreStale());
    refreshResults(busy);
}

void DuplicatesView::refreshProgress()
{
    const bool scanning = m_model.isScanningDuplicates();
    m_progress->setVisible(scanning);
    if (!scanning)
        return;
    const auto &progress = m_model.duplicateProgress();
    // Until the search has made its first report there is no progress value, so general texts and
    // an empty fraction stand in.
    m_progress->setTitle(progress ? progress->title() : QStringLiteral("Ищу дубликаты"));
    m_progress->setDetail(progress ? progress->detail() : QStringLiteral("Просматриваю выбранные папки"));
    m_progress->setFraction(progress ? progress->fraction() : std::nullopt);
}

void DuplicatesView::refreshFolders(bool busy)
{
    const QStringList &folders = m_model.duplicateFolders();
    // Chips are rebuilt only when the list differs, since setChips() deletes the old widgets.
    // m_foldersShown covers the first run: an empty list would equal the still empty
    // m_shownFolders and look as if it had been handled.
    if (!m_foldersShown || folders != m_shownFolders) {
        std::vector<QWidget *> chips;
        for (const QString &folder : folders) {
            // The closure holds its own copy of the path, because the loop's reference is gone by
            // the time the chip is used.
            chips.push_back(new DuplicateFolderChip(
                folder, busy, [this, folder] { m_model.removeDuplicateFolder(folder); }));
        }
        m_folderGrid->setChips(chips);
        m_shownFolders = folders;
        m_foldersShown = true;
    } else {
        // The same folders just get the new busy state. The cast relies on this method being the
        // one that fills the grid, and with DuplicateFolderChip objects alone.
        for (QWidget *chip : m_folderGrid->chips())
            static_cast<DuplicateFolderChip *>(chip)->setBusy(busy);
    }
    m_folderGrid->setVisible(!folders.isEmpty());
    m_noFolders->setVisible(folders.isEmpty());
}

void DuplicatesView::refreshSetup(bool busy)
{
    refreshFolders(busy);

    m_addFolder->setEnabled(!busy);
    m_addFolder->setOpacity(busy ? kAddFolderDisabledOpacity : 1.0);

    // findData() gives -1 when the model's size is not among the options; the box then shows no
    // choice, and its handler leaves the model's value as it is.
    const int index = m_minSize->findData(m_model.duplicateMinSizeMB());
    if (m_minSize->currentIndex() != index)
        m_minSize->setCurrentIndex(index);
    m_minSize->setEnabled(!busy);
    if (m_hidden->isChecked() != m_model.duplicateIncludeHidden())
        m_hidden->setChecked(m_model.duplicateIncludeHidden());
    m_hidden->setEnabled(!busy);

    m_info->setText(infoText(m_model.duplicateMinSizeMB()));

    // Besides being busy, an empty folder list blocks the search. The add button above stays
    // usable then, as it is the way out of that state.
    const bool scanDisabled = busy || m_model.duplicateFolders().isEmpty();
    m_scan->setTitle(scanButtonTitle());
    m_scan->setEnabled(!scanDisabled);
    m_scan->setOpacity(scanDisabled ? kScanDisabledOpacity : 1.0);
}

QString DuplicatesView::scanButtonTitle() const
{
    // Tested first, so that a repeated search also reads as running although an earlier scan time
    // exists.
    if (m_model.isScanningDuplicates())
        return QStringLiteral("Ищу…");
    if (!m_model.duplicatesScannedAt())
        return QStringLiteral("Найти дубликаты");
    return QStringLiteral("Искать снова");
}

// ---- Actions ----

QStringList DuplicatesView::chooseWithDialog(QWidget *parent, const QString &startFolder)
{
    return DuplicateFolderDialog::choose(parent, startFolder);
}

void DuplicatesView::chooseFolders()
{
    // Set by the press that queued this call, and until now further presses queued nothing. It is
    // cleared before the dialog opens and not after, so a chooser that returns early cannot leave
    // the button dead.
    m_chooserQueued = false;
    // Starts in the first folder already chosen, else in the downloads folder. value(0) gives an
    // empty string when the platform names none, and DuplicateFolderDialog falls back to home if
    // the start does not exist.
    QString start;
    if (!m_model.duplicateFolders().isEmpty())
        start = m_model.duplicateFolders().first();
    else
        start = QStandardPaths::standardLocations(QStandardPaths::DownloadLocation).value(0);
    // Opened over the top-level window and not just this view. A cancelled dialog returns an empty
    // list, so the loop adds nothing.
    const QStringList chosen = m_chooser ? m_chooser(window(), start) : QStringList();
    // The model canonicalises, checks and reports each folder; the screen checks nothing itself.
    for (const QString &folder : chosen)
        m_model.addDuplicateFolder(folder);
}

} // namespace Pellistrander
