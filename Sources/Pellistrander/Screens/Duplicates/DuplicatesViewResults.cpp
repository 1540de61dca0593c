// The lower half of the duplicates screen: the results of the last search, the selection shared by
// its header, the selection bar and the confirmation sheet.

#include "Screens/Duplicates/DuplicatesView.h"

#include "Components/Card.h"
#include "Components/CheckButton.h"
#include "Components/CleanupConfirmSheet.h"
#include "Components/EmptyState.h"
#include "Components/SelectionBar.h"
#include "Components/StyledButton.h"
#include "Components/ThemedLabel.h"
#include "Model/AppModel.h"
#include "Screens/Duplicates/DuplicateGroupCard.h"
#include "Screens/Duplicates/DuplicateMetric.h"
#include "Screens/Kit/SectionPage.h"
#include "Screens/Kit/VirtualList.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <DisplayFormat.h>
#include <PathNames.h>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace Pellistrander {

using CleanCore::DuplicateFile;
using CleanCore::DuplicateGroup;
namespace DisplayFormat = CleanCore::DisplayFormat;
namespace PathNames = CleanCore::PathNames;

namespace {

// The gap under a group card. groupCardHeight reserves it and bindGroupCard has the card leave it,
// both under the same condition; if one changes alone, a row's height and its content no longer
// match.
constexpr int kCardSpacing = 13;

// Digits only, whatever the locale, with no grouping: 12345 gives "12345".
QString plainCount(qint64 count)
{
    return QString::number(count);
}

} // namespace

QString DuplicatesView::durationText(double seconds)
{
    // The negated test also takes NaN into this branch, as any comparison with NaN is false. With
    // a plain `seconds < 60`, NaN would reach the integer cast below, whose result is undefined
    // for it.
    if (!(seconds >= 60)) {
        // QString::number ignores the locale: always a point.
        return QString::number(seconds, 'f', 1) + QStringLiteral(" с");
    }
    // The fraction is dropped before the split, so the seconds part stays within 0 to 59: 125.9
    // becomes 125, then 125 / 60 = 2 and 125 % 60 = 5, which reads "2 мин 5 с".
    const qint64 whole = qint64(std::floor(seconds));
    return QString::number(whole / 60) + QStringLiteral(" мин ") + QString::number(whole % 60)
        + QStringLiteral(" с");
}

// ---- Building ----

void DuplicatesView::buildResults()
{
    // 1. Never searched.
    m_neverSearchedState = new EmptyState(QStringLiteral("doc.on.doc"), QStringLiteral("Найдём лишние копии"),
        QStringLiteral("Выберите папки и запустите поиск. Сначала файлы группируются по размеру, затем "
                       "сравнивается содержимое по SHA-256. Один экземпляр каждой группы всегда остаётся."));
    // The state is built without a button; refreshResults gives it one once there are folders to
    // search.
    m_neverSearchedState->setObjectName(QStringLiteral("duplicatesNeverSearched"));
    m_neverSearched = new Card(20, m_neverSearchedState);
    m_neverSearched->setObjectName(QStringLiteral("duplicatesNeverSearchedCard"));
    // Needs m_page to exist already. The parts for all three outcomes are added here once, and
    // refreshResults then only switches their visibility, so the order of the addItem calls is the
    // order of the parts on the page.
    m_page->addItem(m_neverSearched);

    // 2. Searched, nothing found.
    auto *noneFound
        = new EmptyState(QStringLiteral("checkmark.seal"), QStringLiteral("Дубликатов не найдено"),
            QStringLiteral(
                "Среди файлов подходящего размера в выбранных папках не нашлось совпадений по содержимому."));
    noneFound->setObjectName(QStringLiteral("duplicatesNoneFound"));
    // Empty until refreshResults writes the last run's figures into it; it stays hidden while the
    // model has no run summary.
    m_runLine = new ThemedLabel(QString(), Typography::font(11), Theme::secondaryLabel());
    m_runLine->setObjectName(QStringLiteral("duplicatesRunLine"));
    m_runLine->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_runLine->setContentsMargins(0, 0, 0, 18);
    auto *noneContent = new QWidget;
    auto *noneStack = new QVBoxLayout(noneContent);
    noneStack->setContentsMargins(0, 0, 0, 0);
    noneStack->setSpacing(4);
    noneStack->addWidget(noneFound);
    noneStack->addWidget(m_runLine, 0, Qt::AlignHCenter);
    m_noGroups = new Card(20, noneContent);
    m_noGroups->setObjectName(QStringLiteral("duplicatesNoGroupsCard"));
    m_page->addItem(m_noGroups);

    // 3. Groups: the summary, the selection header and the cards.
    m_page->addItem(buildSummaryCard());
    m_page->addItem(buildSelectionHeader());
    m_page->addItem(buildGroupList());
}

// Lays out the three metrics and the run's statistics with empty texts. The values come from
// refreshResults, which writes them only while there are groups to show, so the members set here
// must exist before the first refresh.
QWidget *DuplicatesView::buildSummaryCard()
{
    m_groupsMetric = new DuplicateMetric(
        QStringLiteral("square.on.square"), Theme::blue(), QString(), QStringLiteral("групп дубликатов"));
    m_groupsMetric->setObjectName(QStringLiteral("duplicatesGroupsMetric"));
    m_extrasMetric = new DuplicateMetric(
        QStringLiteral("doc.on.doc"), Theme::amber(), QString(), QStringLiteral("лишних копий"));
    m_extrasMetric->setObjectName(QStringLiteral("duplicatesExtrasMetric"));
    m_spaceMetric = new DuplicateMetric(
        QStringLiteral("internaldrive"), Theme::accent(), QString(), QStringLiteral("можно освободить"));
    m_spaceMetric->setObjectName(QStringLiteral("duplicatesSpaceMetric"));

    // The three lines differ only in object name and text. A line that gets too little width is
    // cut at its right end with an ellipsis.
    const auto statLine = [](const char *name) {
        auto *line = new ThemedLabel(QString(), Typography::font(10.5), Theme::secondaryLabel());
        line->setObjectName(QLatin1String(name));
        line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->setElideMode(Qt::ElideRight);
        return line;
    };
    m_scannedLine = statLine("duplicatesScannedLine");
    m_bytesLine = statLine("duplicatesBytesLine");
    m_timeLine = statLine("duplicatesTimeLine");
    // One widget holds the three lines, so that refreshResults can hide them together when there
    // is no run summary.
    m_stats = new QWidget;
    m_stats->setObjectName(QStringLiteral("duplicatesStats"));
    auto *stats = new QVBoxLayout(m_stats);
    stats->setContentsMargins(0, 0, 0, 0);
    stats->setSpacing(3);
    stats->addWidget(m_scannedLine, 0, Qt::AlignRight);
    stats->addWidget(m_bytesLine, 0, Qt::AlignRight);
    stats->addWidget(m_timeLine, 0, Qt::AlignRight);

    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    row->addWidget(m_groupsMetric, 0, Qt::AlignVCenter);
    row->addWidget(m_extrasMetric, 0, Qt::AlignVCenter);
    row->addWidget(m_spaceMetric, 0, Qt::AlignVCenter);
    // At least 4 points of free space, with the row's spacing on both sides (Qt adds none before a spacer).
    row->addSpacerItem(new QSpacerItem(4 + 20, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(m_stats, 0, Qt::AlignVCenter);

    m_summary = new Card(16, content);
    m_summary->setObjectName(QStringLiteral("duplicatesSummaryCard"));
    return m_summary;
}

QWidget *DuplicatesView::buildSelectionHeader()
{
    // The starting state is only a placeholder until refreshResults sets the real one. A click
    // does not read the button's state: toggleAllGroups works it out again from the model.
    m_globalCheck = new CheckButton(SelectionState::off, [this] { toggleAllGroups(); });
    m_globalCheck->setObjectName(QStringLiteral("duplicatesGlobalCheck"));
    m_selectionCount = new ThemedLabel(QString(), Typography::font(12.5, QFont::DemiBold), Theme::label());
    m_selectionCount->setObjectName(QStringLiteral("duplicatesSelectionCount"));
    m_globalCheck->setAccessibleName(QStringLiteral("Лишние копии"));
    // Replaces the model's whole set with an empty one, so the ticked path of a kept copy goes as
    // well.
    m_clearSelection = new StyledButton(ButtonStyle::ghost, QStringLiteral("Снять выбор"),
        [this] { m_model.setSelectedDuplicatePaths(PathSet()); });
    m_clearSelection->setObjectName(QStringLiteral("duplicatesClearSelection"));

    m_selectionHeader = new QWidget;
    m_selectionHeader->setObjectName(QStringLiteral("duplicatesSelectionHeader"));
    auto *row = new QHBoxLayout(m_selectionHeader);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_globalCheck, 0, Qt::AlignVCenter);
    row->addWidget(m_selectionCount, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_clearSelection, 0, Qt::AlignVCenter);
    return m_selectionHeader;
}

QWidget *DuplicatesView::buildGroupList()
{
    // The callbacks create a card, fill it for an index and give a row's height. The height
    // ignores its second argument, since it follows from the group and its kept path alone. The
    // index is known only to the last two, so whatever depends on the group belongs in
    // bindGroupCard and not in the creation.
    m_groupList = new VirtualList(
        [this](QWidget *parent) -> QWidget * { return new DuplicateGroupCard(m_fileViewer, parent); },
        [this](QWidget *row, int index) { bindGroupCard(row, index); },
        [this](int index, int) { return groupCardHeight(index); });
    m_groupList->setObjectName(QStringLiteral("duplicateGroupList"));
    return m_groupList;
}

// ---- The group cards ----

int DuplicatesView::groupCardHeight(int index) const
{
    const std::vector<DuplicateGroup> &groups = m_model.duplicateGroups();
    // The model's groups can change before refreshResults passes the new count to the list, so an
    // index may lie past the end for a moment; such a row takes no space.
    if (index < 0 || std::size_t(index) >= groups.size())
        return 0;
    const DuplicateGroup &group = groups[std::size_t(index)];
    // With three groups, rows 0 and 1 get the gap and row 2 gets none, so the list ends flush with
    // its last card.
    const int gap = std::size_t(index) + 1 < groups.size() ? kCardSpacing : 0;
    // The kept path counts too, so a new keep choice calls for fresh heights even when the groups
    // stay the same.
    return DuplicateGroupCard::heightFor(group, m_model.keepPath(group)) + gap;
}

void DuplicatesView::bindGroupCard(QWidget *row, int index)
{
    // Unchecked cast: it holds because the list's create callback makes nothing but
    // DuplicateGroupCard. A different row type there must be matched here.
    auto *card = static_cast<DuplicateGroupCard *>(row);
    const std::vector<DuplicateGroup> &groups = m_model.duplicateGroups();
    if (index < 0 || std::size_t(index) >= groups.size())
        return;
    // A reference into the model's vector, to be used during this call only. The closures below
    // capture `group` by value, so a click that comes after the vector was replaced still has a
    // whole group to pass on.
    const DuplicateGroup &group = groups[std::size_t(index)];
    // Worked out here because the list calls with just a row and an index. Any one of the three
    // jobs makes the card busy.
    const bool busy = m_model.isTrashing() || m_model.isScanningDuplicates() || m_model.isScanningInstalled();
    // setFileViewer may have replaced the viewer after this card was created, so each bind hands
    // over the current one.
    card->setFileViewer(m_fileViewer);
    card->setBottomGap(std::size_t(index) + 1 < groups.size() ? kCardSpacing : 0);
    // The closures carry the group as it was bound; the model works from its hash and files.
    card->bind(
        group, m_model.keepPath(group), m_model.duplicateSelectionState(group),
        m_model.selectedDuplicatePaths(), busy,
        [this, group](const DuplicateFile &file) { m_model.toggleDuplicateFile(file, group); },
        [this, group](const DuplicateFile &file) { m_model.setDuplicateKeep(file, group); },
        [this, group] { m_model.toggleDuplicateGroup(group); });
}

// ---- Selection ----

DuplicatesView::Selection DuplicatesView::selection() const
{
    // Computed anew from the model on each call, with nothing cached: one pass over every file of
    // every group. Callers needing several of the values should keep the result, as refreshResults
    // does.
    Selection result;
    const PathSet &selected = m_model.selectedDuplicatePaths();
    qint64 total = 0;
    for (const DuplicateGroup &group : m_model.duplicateGroups()) {
        // The kept copy is matched by its position in the group, so at most one file per group is
        // left out of the extras.
        const int kept = DuplicateGroupCard::keptIndex(group, m_model.keepPath(group));
        const std::vector<DuplicateFile> &files = group.files();
        for (std::size_t i = 0; i < files.size(); ++i) {
            const DuplicateFile &file = files[i];
            const bool ticked = selected.contains(file.path());
            if (ticked)
                total += file.sizeBytes();
            if (int(i) == kept)
                continue;
            ++result.extraCount;
            if (ticked)
                ++result.selectedExtraCount;
        }
    }
    // Zero is tested first, so that 0 of 0 extras gives off and not on. With five extras, 0 ticked
    // is off, 2 is mixed and 5 is on.
    if (result.selectedExtraCount == 0)
        result.global = SelectionState::off;
    else if (result.selectedExtraCount == result.extraCount)
        result.global = SelectionState::on;
    else
        result.global = SelectionState::mixed;

    // This is the size of the whole set, while selectedExtraCount leaves kept copies out. The
    // three word forms go in the order one, few, many: 1 копия, 2 копии, 5 копий.
    const qint64 count = selected.size();
    result.summary = QStringLiteral("Выбрано к перемещению: ") + plainCount(count) + QLatin1Char(' ')
        + DisplayFormat::plural(
            count, { QStringLiteral("копия"), QStringLiteral("копии"), QStringLiteral("копий") })
        + QStringLiteral(" · ") + DisplayFormat::bytes(total);
    return result;
}

// Only a full selection is cleared. From the mixed state a click selects the remaining extras
// first, and it takes a second click to clear them.
void DuplicatesView::toggleAllGroups()
{
    if (selection().global == SelectionState::on)
        m_model.setSelectedDuplicatePaths(PathSet());
    else
        m_model.selectAllDuplicateExtras();
}

// ---- Refreshing ----

void DuplicatesView::refreshResults(bool busy)
{
    // A recorded search time is what counts as having searched. It splits the screen into never
    // searched, searched without groups and searched with groups, of which at most one is visible.
    const bool searched = m_model.duplicatesScannedAt().has_value();
    const bool hasGroups = searched && !m_model.duplicateGroups().empty();
    // Taken once and handed on to the selection bar, so the header and the bar show the same
    // moment's figures.
    const Selection shared = selection();

    // During the very first search this card is hidden and the other two outcomes still need a
    // search time, so no result part shows at all.
    m_neverSearched->setVisible(!searched && !m_model.isScanningDuplicates());
    // isVisibleTo, unlike isVisible, is also true while the window itself is not on screen yet, so
    // the button is already right when the view first appears.
    if (m_neverSearched->isVisibleTo(this)) {
        // Without folders there is nothing to search, so the button is taken away.
        if (m_model.duplicateFolders().isEmpty())
            m_neverSearchedState->setAction(std::nullopt, {});
        else
            m_neverSearchedState->setAction(
                QStringLiteral("Запустить поиск"), [this] { m_model.scanDuplicates(); });
    }

    const auto &summary = m_model.duplicateRunSummary();
    m_noGroups->setVisible(searched && !hasGroups);
    m_runLine->setVisible(summary.has_value());
    if (summary) {
        m_runLine->setText(QStringLiteral("Проверено файлов: ") + plainCount(summary->scannedFileCount)
            + QStringLiteral(" · ") + DisplayFormat::bytes(summary->scannedBytes)
            + QStringLiteral(" · SHA-256: ") + plainCount(summary->hashedFileCount)
            + QStringLiteral(" файлов"));
    }

    m_summary->setVisible(hasGroups);
    m_selectionHeader->setVisible(hasGroups);
    m_groupList->setVisible(hasGroups);
    if (hasGroups) {
        m_groupsMetric->setValue(plainCount(qint64(m_model.duplicateGroups().size())));
        m_extrasMetric->setValue(plainCount(m_model.duplicateExtraFileCount()));
        m_spaceMetric->setValue(DisplayFormat::bytes(m_model.duplicatePotentialSavings()));
        m_stats->setVisible(summary.has_value());
        if (summary) {
            m_scannedLine->setText(QStringLiteral("Проверено: ") + plainCount(summary->scannedFileCount)
                + QStringLiteral(" файлов"));
            m_bytesLine->setText(DisplayFormat::bytes(summary->scannedBytes) + QStringLiteral(" · SHA-256: ")
                + plainCount(summary->hashedFileCount));
            m_timeLine->setText(QStringLiteral("Время: ") + durationText(summary->duration));
        }

        m_globalCheck->setState(shared.global);
        // With no extra copies there is nothing to tick, and a running job must not have its
        // selection changed from here.
        m_globalCheck->setDisabled(shared.extraCount == 0 || busy);
        m_globalCheck->setToolTip(shared.global == SelectionState::on
                ? QStringLiteral("Снять отметку со всех копий")
                : QStringLiteral("Отметить все лишние копии"));
        // The word agrees with the total after "из", not with the ticked count: "Отмечено 2 из 5
        // лишних копий", but "из 1 лишней копии". After "из" the few and many forms are the same.
        m_selectionCount->setText(QStringLiteral("Отмечено ") + plainCount(shared.selectedExtraCount)
            + QStringLiteral(" из ") + plainCount(shared.extraCount) + QLatin1Char(' ')
            + DisplayFormat::plural(shared.extraCount,
                { QStringLiteral("лишней копии"), QStringLiteral("лишних копий"),
                    QStringLiteral("лишних копий") }));
        m_clearSelection->setVisible(shared.selectedExtraCount >= 1);
        m_clearSelection->setEnabled(!busy);
    }

    // The list's rows: all heights again when the groups or the kept copies changed, else a rebind of
    // the cards in view.
    const int count = hasGroups ? int(m_model.duplicateGroups().size()) : 0;
    // The count is compared as well as the flag, because it also falls to 0 when there is no
    // search time, whatever groups the model holds.
    if (m_groupsChanged || count != m_groupList->count()) {
        m_groupsChanged = false;
        m_groupList->setCount(count);
    } else {
        m_groupList->refresh();
    }

    refreshSelectionBar(busy, shared);
}

// The bar follows the selected set alone, not whether groups are shown. While hidden it keeps its
// old texts, which are written again before they can be seen.
void DuplicatesView::refreshSelectionBar(bool busy, const Selection &selection)
{
    const bool shown = !m_model.selectedDuplicatePaths().isEmpty();
    m_selectionBar->setVisible(shown);
    if (!shown)
        return;
    m_selectionBar->setSummary(selection.summary);
    m_selectionBar->setButtonTitle(
        m_model.isTrashing() ? QStringLiteral("Перемещаю…") : QStringLiteral("Переместить в Корзину"));
    m_selectionBar->setDisabled(busy);
}

// ---- Confirmation ----

CleanupConfirmSheet *DuplicatesView::confirmationSheet() const
{
    // Null before the first opening and after closing. QPointer also clears itself if the sheet is
    // destroyed in some other way.
    return m_sheet.data();
}

// Opens or closes the sheet; repeating either call is harmless, as closing without a sheet only
// resets the flag and opening with one leaves it as it is.
void DuplicatesView::setShowConfirmation(bool shown)
{
    m_showConfirmation = shown;
    if (!shown) {
        // Closed from inside its own buttons' handlers: it goes once they have returned.
        if (CleanupConfirmSheet *sheet = m_sheet.data()) {
            // Cleared by hand because the QPointer would keep pointing at the sheet until the
            // deferred deletion runs; until then confirmationSheet would return a closing sheet
            // and a new one could not be opened.
            m_sheet = nullptr;
            sheet->hide();
            sheet->deleteLater();
        }
        return;
    }
    if (m_sheet)
        return;

    // The lines are gathered once, at opening. An open sheet is not updated when the selection
    // changes.
    QList<ConfirmationLine> lines;
    const PathSet &selected = m_model.selectedDuplicatePaths();
    for (const DuplicateGroup &group : m_model.duplicateGroups()) {
        const int kept = DuplicateGroupCard::keptIndex(group, m_model.keepPath(group));
        const std::vector<DuplicateFile> &files = group.files();
        for (std::size_t i = 0; i < files.size(); ++i) {
            const DuplicateFile &file = files[i];
            // A kept copy is never listed, even when its path is ticked.
            if (int(i) == kept || !selected.contains(file.path()))
                continue;
            lines.append(ConfirmationLine(QStringLiteral("doc.fill"), file.name(),
                DisplayFormat::abbreviatedPath(PathNames::parentPath(file.path())),
                DisplayFormat::bytes(file.sizeBytes())));
        }
    }
    m_sheet = new CleanupConfirmSheet(
        QStringLiteral("Переместить лишние копии в Корзину?"),
        QStringLiteral("В каждой группе остаётся минимум одна копия — выбранный оригинал. Перед перемещением "
                       "размер и SHA-256 каждой отмеченной копии проверяются ещё раз."),
        lines, selection().summary + QStringLiteral(". Оригиналы остаются на месте."),
        QStringLiteral("Переместить в Корзину"), [this] { setShowConfirmation(false); },
        [this] {
            // Closing comes first, so the sheet is already hidden and forgotten when the model
            // starts its work. The model is given no list: it goes by its own selection and not by
            // the lines the sheet shows.
            setShowConfirmation(false);
            m_model.trashSelectedDuplicates();
        },
        this);
    m_sheet->setObjectName(QStringLiteral("duplicatesConfirmSheet"));
    m_sheet->open();
}

} // namespace Pellistrander
