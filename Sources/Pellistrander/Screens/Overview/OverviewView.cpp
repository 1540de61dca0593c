/*
 * Lays out the overview page and keeps it in step with the AppModel. The constructor builds all
 * blocks once, connects the model's change signals to a scheduler and runs refresh() directly for
 * the first fill. Each refresh reads the model again: static helpers turn it into card values, and
 * visibility follows from scan state and counts. Journal rows are the exception, being recreated
 * only when m_journalChanged is set. Buttons never change the page themselves; they switch the
 * model's section and in some cases start a scan.
 */
#include "Screens/Overview/OverviewView.h"

#include "Components/Card.h"
#include "Components/DividerLine.h"
#include "Components/NoticeBanner.h"
#include "Components/PageHeader.h"
#include "Components/PlainButton.h"
#include "Components/StyledButton.h"
#include "Components/TagView.h"
#include "Components/ThemedLabel.h"
#include "Model/AppModel.h"
#include "Screens/Kit/JournalLoadingLine.h"
#include "Screens/Kit/RefreshScheduler.h"
#include "Screens/Kit/SectionPage.h"
#include "Screens/Overview/JournalCompactRow.h"
#include "Screens/Overview/OverviewHero.h"
#include "Screens/Overview/OverviewStepDivider.h"
#include "Screens/Overview/SafetyStep.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <DisplayFormat.h>

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Pellistrander {

using CleanCore::DisplayFormat::PluralForms;
namespace DisplayFormat = CleanCore::DisplayFormat;

namespace {

constexpr SectionPage::Metrics kPageMetrics { 34, 22 };
constexpr int kCounterSpacing = 16;
constexpr int kRecentRowCount = 3;

// The three forms are the words that go with 1, 2 and 5, in that order, as in группа, группы,
// групп. Swapping them gives wrong grammar without any error.
QString counted(qsizetype count, const PluralForms &forms)
{
    return QString::number(count) + QLatin1Char(' ') + DisplayFormat::plural(count, forms);
}

// Plain pointers to UTF-8 literals keep the table free of QString construction at start-up;
// makeSafetyCard() converts them with fromUtf8.
struct StepText {
    const char *number;
    const char *icon;
    const char *title;
    const char *text;
};

// The card's columns follow this table: its three entries give three steps with two dividers
// between them.
const StepText kSteps[] = {
    { "01", "eye.fill", "Сначала смотрим",
        "Сканируем приложения, связанные папки и файлы. Ничего не меняется до вашего подтверждения." },
    { "02", "arrow.down.to.line", "Только Корзина",
        "Перемещение идёт через системную Корзину. Программа не удаляет файлы безвозвратно." },
    { "03", "clock.arrow.circlepath", "Можно вернуть",
        "Журнал помнит исходный путь. Вернуть объекты можно, пока Корзина не очищена." },
};

} // namespace

// The scheduler's callback runs refresh(), which uses the hero, the cards, the banner and the
// journal layout without null checks. All of them must therefore exist before anything can
// schedule a refresh, so the signals are connected after the last block is built.
OverviewView::OverviewView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_page(new SectionPage(kPageMetrics))
    , m_refresh(new RefreshScheduler(this, [this] { refresh(); }))
{
    setObjectName(QStringLiteral("OverviewView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_page);
    QWidget *content = m_page->columnWidget();
    QVBoxLayout *blocks = m_page->column();

    // 1. Header.
    m_header = new PageHeader(QStringLiteral("Обзор"), QStringLiteral("Порядок на диске без риска"),
        QStringLiteral("Посмотрите, что давно не использовалось, и освободите место — без спешки и без "
                       "безвозвратного удаления."),
        new TagView(QStringLiteral("Только этот Mac"), Theme::accent(), QStringLiteral("lock.fill")));
    m_header->setObjectName(QStringLiteral("overviewHeader"));
    blocks->addWidget(m_header);

    // 2. Hero.
    m_hero = new OverviewHero(content);
    // The button actions capture the model and not the view, which works because the openers are
    // static. The model has to outlive the buttons.
    m_hero->primaryButton()->setAction(
        [&model = m_model] { openWithFirstScan(model, AppSection::applications); });
    // Opens the duplicates section without starting a search, unlike the primary button, which may
    // start the first scan.
    m_hero->secondaryButton()->setAction([&model = m_model] { open(model, AppSection::duplicates); });
    blocks->addWidget(m_hero);

    // 3. Counters. The cards are children of the content itself, not of a row widget, so their
    // shadows are not cut off at the row's edges.
    m_applicationsCard = new OverviewStatCard(
        applicationsValues(m_model),
        [&model = m_model] { openWithFirstScan(model, AppSection::applications); }, content);
    m_applicationsCard->setObjectName(QStringLiteral("applicationsCard"));
    m_residuesCard = new OverviewStatCard(
        residuesValues(m_model), [&model = m_model] { openWithFirstScan(model, AppSection::residue); },
        content);
    m_residuesCard->setObjectName(QStringLiteral("residuesCard"));
    m_duplicatesCard = new OverviewStatCard(
        duplicatesValues(m_model), [&model = m_model] { open(model, AppSection::duplicates); }, content);
    m_duplicatesCard->setObjectName(QStringLiteral("duplicatesCard"));
    auto *counters = new QHBoxLayout;
    counters->setContentsMargins(0, 0, 0, 0);
    counters->setSpacing(kCounterSpacing);
    for (OverviewStatCard *card : { m_applicationsCard, m_residuesCard, m_duplicatesCard }) {
        // Equal thirds of the row, however long their texts are.
        card->setSizePolicy(QSizePolicy::Ignored, card->sizePolicy().verticalPolicy());
        // Equal stretch shares out what the gaps leave: of a 1000-point row the two gaps take 32,
        // and each card gets about 322.
        counters->addWidget(card, 1, Qt::AlignTop);
    }
    blocks->addLayout(counters);

    // 4. Warnings of the last scan of applications and leftovers.
    m_warnings
        = new NoticeBanner(QString(), NoticeTone::warning, QStringLiteral("Показать"), [&model = m_model] {
              // Both lists are read when the button is pressed, so it passes on the model's
              // current warnings and not those present when the banner was built. Application
              // warnings come first.
              model.showWarnings(
                  model.appWarnings() + model.residueWarnings(), QStringLiteral("Недоступные объекты"));
          });
    m_warnings->setObjectName(QStringLiteral("warningsBanner"));
    blocks->addWidget(m_warnings);

    // 5. Why it is safe.
    m_safetyCard = makeSafetyCard();
    blocks->addWidget(m_safetyCard);

    // 6. Latest journal operations.
    m_recentJournalCard = makeRecentJournalCard();
    blocks->addWidget(m_recentJournalCard);

    // The list deduces a single type for its elements, so these signals must all share one
    // signature; a signal with different arguments needs its own connect.
    for (auto signal : { &AppModel::appsChanged, &AppModel::residuesChanged, &AppModel::appsScannedAtChanged,
             &AppModel::residuesScannedAtChanged, &AppModel::appWarningsChanged,
             &AppModel::residueWarningsChanged, &AppModel::isScanningInstalledChanged,
             &AppModel::oldThresholdDaysChanged, &AppModel::isTrashingChanged,
             &AppModel::duplicateGroupsChanged, &AppModel::duplicatesScannedAtChanged,
             &AppModel::isScanningDuplicatesChanged })
        connect(&m_model, signal, m_refresh, &RefreshScheduler::schedule);
    for (auto signal : { &AppModel::journalEntriesChanged, &AppModel::isJournalLoadedChanged })
        connect(&m_model, signal, this, [this] {
            // The flag is set before scheduling, so the refresh finds it whenever it runs. Without
            // it refresh() would leave the old rows in place.
            m_journalChanged = true;
            m_refresh->schedule();
        });
    // Until this call the hero's primary title, the banner's text and the visibility of the cards
    // are not settled, and no signal may arrive for some time.
    refresh();
}

// The content is fixed, and refresh() does not touch this card. It is returned without a parent;
// adding it to the page's column gives it one.
Card *OverviewView::makeSafetyCard()
{
    auto *column = new QWidget;
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(18);

    auto *title = new ThemedLabel(QStringLiteral("Почему это безопасно"),
        Typography::font(17, QFont::DemiBold, FontDesign::rounded), Theme::label());
    auto *note = new ThemedLabel(
        QStringLiteral("Без безвозвратного удаления"), Typography::font(11), Theme::secondaryLabel());
    title->setObjectName(QStringLiteral("safetyTitle"));
    note->setObjectName(QStringLiteral("safetyNote"));
    // On the first baseline: the smaller text starts lower by the difference of the ascents.
    const qreal drop = QFontMetricsF(title->font()).ascent() - QFontMetricsF(note->font()).ascent();
    // With ascents of 16.4 and 10.6 the drop is 5.8, so the note is pushed down by 6. The clamp
    // keeps the margin from going negative if the note's font ever has the larger ascent. Both
    // labels must stay aligned to the top for this to work.
    note->setContentsMargins(0, std::max(0, int(std::lround(drop))), 0, 0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(0);
    head->addWidget(title, 0, Qt::AlignTop);
    head->addStretch(1);
    head->addWidget(note, 0, Qt::AlignTop);
    stack->addLayout(head);

    auto *steps = new QHBoxLayout;
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(0);
    bool first = true;
    for (const StepText &step : kSteps) {
        // The divider goes in ahead of each step but the first, so none is left hanging at either
        // end. With 20 points on both sides and the one-point rule, neighbouring steps stand 41
        // points apart.
        if (!first) {
            auto *divider = new OverviewStepDivider;
            divider->setContentsMargins(0, 0, 0, 0);
            steps->addSpacing(20);
            auto *dividerBox = new QVBoxLayout;
            dividerBox->setContentsMargins(0, 3, 0, 0);
            dividerBox->addWidget(divider);
            steps->addLayout(dividerBox);
            // setAlignment looks the layout up among the row's items, so it has to come after
            // addLayout. It holds the rule at the top however tall the step texts grow.
            steps->setAlignment(dividerBox, Qt::AlignTop);
            steps->addSpacing(20);
        }
        first = false;
        auto *widget = new SafetyStep(QString::fromUtf8(step.number), QString::fromUtf8(step.icon),
            QString::fromUtf8(step.title), QString::fromUtf8(step.text));
        widget->setObjectName(QStringLiteral("safetyStep"));
        steps->addWidget(widget, 1, Qt::AlignTop);
    }
    stack->addLayout(steps);

    auto *card = new Card(24, column);
    card->setObjectName(QStringLiteral("safetyCard"));
    return card;
}

// Builds only the heading and an empty place for the rows. It also sets m_recentRows, so it must
// run before the first refresh; rebuildRecentRows() fills that layout and decides whether the card
// is visible.
Card *OverviewView::makeRecentJournalCard()
{
    auto *column = new QWidget;
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    auto *title = new ThemedLabel(QStringLiteral("Последние операции"),
        Typography::font(16, QFont::DemiBold, FontDesign::rounded), Theme::label());
    title->setObjectName(QStringLiteral("recentJournalTitle"));
    auto *all = new PlainButton(QString(), QStringLiteral("Весь журнал"), 12, QFont::DemiBold,
        Theme::accent(), [&model = m_model] { open(model, AppSection::journal); });
    all->setObjectName(QStringLiteral("journalAllButton"));
    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(0);
    head->addWidget(title, 0, Qt::AlignVCenter);
    head->addStretch(1);
    head->addWidget(all, 0, Qt::AlignVCenter);
    stack->addLayout(head);

    // The rows get a layout of their own so that a rebuild can empty it completely without
    // removing the heading.
    m_recentRows = new QVBoxLayout;
    m_recentRows->setContentsMargins(0, 0, 0, 0);
    m_recentRows->setSpacing(10);
    stack->addLayout(m_recentRows);

    auto *card = new Card(20, column);
    card->setObjectName(QStringLiteral("recentJournalCard"));
    return card;
}

// Derives everything from the model's present state and not from which signal fired, so repeated
// or merged calls give the same page.
void OverviewView::refresh()
{
    const AppModel &model = m_model;
    const bool appsScanned = model.appsScannedAt().has_value();

    // The title mirrors what the button's action does: before the first finished scan a press can
    // start one, afterwards it just opens the section.
    m_hero->primaryButton()->setTitle(
        appsScanned ? QStringLiteral("Открыть приложения") : QStringLiteral("Проверить приложения"));
    // Disabled without dimming of our own: the button style draws a disabled button as it is.
    m_hero->primaryButton()->setEnabled(!model.isTrashing());
    // Both hero buttons are blocked while objects are being moved to the Trash. The counter cards'
    // buttons are left as they are.
    m_hero->secondaryButton()->setEnabled(!model.isTrashing());

    // One condition governs all three cards, and it looks at the application scan alone: a
    // finished duplicate search by itself does not bring them up. The values are set even while
    // the cards are hidden, so they are current when shown.
    const bool countersShown = appsScanned || model.isScanningInstalled();
    m_applicationsCard->setValues(applicationsValues(model));
    m_residuesCard->setValues(residuesValues(model));
    m_duplicatesCard->setValues(duplicatesValues(model));
    for (OverviewStatCard *card : { m_applicationsCard, m_residuesCard, m_duplicatesCard })
        card->setVisible(countersShown);

    // Counts both lists together: two application warnings and one leftover warning read as three.
    // At zero the text is still written, but the banner is hidden.
    const qsizetype warnings = model.appWarnings().size() + model.residueWarnings().size();
    m_warnings->setText(warningsText(warnings));
    m_warnings->setVisible(warnings > 0);

    // Scan signals also end up here; the flag spares them from destroying and recreating journal
    // rows that have not changed.
    if (m_journalChanged)
        rebuildRecentRows();
}

// Empties the layout and fills it again from the front of the journal, so the model's order
// decides which entries count as the latest. Leaves the card in one of three states: rows, a
// loading line, or hidden when the journal is loaded and empty.
void OverviewView::rebuildRecentRows()
{
    m_journalChanged = false;
    // takeAt returns null once the layout is empty, which ends the loop. Deleting a layout item
    // does not delete its widget, so both are deleted, the widget first because it is reached
    // through the item.
    while (QLayoutItem *item = m_recentRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<CleanCore::JournalEntry> &entries = m_model.journalEntries();
    // Five entries give three rows and two entries give two. With none, shown is 0 and the loop is
    // skipped, so the entries[shown - 1] inside it is never reached with an index below zero.
    const size_t shown = std::min<size_t>(kRecentRowCount, entries.size());
    for (size_t i = 0; i < shown; ++i) {
        auto *row = new JournalCompactRow(entries[i]);
        row->setObjectName(QStringLiteral("journalCompactRow"));
        m_recentRows->addWidget(row);
        // As the rule reads: no divider after a row whose entry is the last one shown.
        if (entries[i].id() != entries[shown - 1].id())
            m_recentRows->addWidget(new DividerLine);
    }
    // Until the first read lands, the card says the journal is loading rather than leave the place empty.
    const bool loading = !m_model.isJournalLoaded() && entries.empty();
    // Both conditions matter: entries that are present before the loaded flag is set appear as
    // rows, without a loading line beside them.
    if (loading)
        m_recentRows->addWidget(new JournalLoadingLine);
    m_recentJournalCard->setVisible(loading || !entries.empty());
}

// Switches the section first, then starts a scan only if none has finished and none is running, so
// a second press during the first scan just navigates. The check uses the application scan even
// when the target is the leftovers section.
void OverviewView::openWithFirstScan(AppModel &model, AppSection target)
{
    model.setSection(target);
    if (!model.appsScannedAt() && !model.isScanningInstalled())
        model.scanInstalled();
}

// Navigation alone, for the duplicates and journal sections, where a press should not begin
// scanning.
void OverviewView::open(AppModel &model, AppSection target)
{
    model.setSection(target);
}

OverviewStatCard::Values OverviewView::applicationsValues(const AppModel &model)
{
    OverviewStatCard::Values values;
    values.icon = QStringLiteral("square.stack.3d.up.fill");
    values.color = Theme::accent();
    values.title = QStringLiteral("Приложения");
    // Loading applies to the first scan only. During a repeated scan the time of the previous one
    // is still set, so its figures stay visible instead of giving way to the loading line.
    values.isLoading = model.isScanningInstalled() && !model.appsScannedAt();
    const qsizetype old = qsizetype(model.oldApps().size());
    // With no old applications this text is chosen before the first scan too, but it is not seen
    // then: refresh() hides the cards, or the loading row stands in for the headline.
    values.headline = old > 0 ? counted(old,
                          { QStringLiteral("старое приложение"), QStringLiteral("старых приложения"),
                              QStringLiteral("старых приложений") })
                              : QStringLiteral("Старых нет");
    // Without a finished scan the detail stays empty, which the card shows as a blank line of the
    // same height.
    if (model.appsScannedAt()) {
        values.detail = QStringLiteral("Всего ")
            + counted(qsizetype(model.apps().size()),
                { QStringLiteral("приложение"), QStringLiteral("приложения"), QStringLiteral("приложений") })
            + QStringLiteral(" · ") + DisplayFormat::bytes(model.appsTotalSize());
    }
    values.footnote = QStringLiteral("Не открывались дольше ") + model.oldThresholdTitle();
    values.buttonTitle = model.appsScannedAt() ? QStringLiteral("Открыть") : QStringLiteral("Проверить");
    return values;
}

OverviewStatCard::Values OverviewView::residuesValues(const AppModel &model)
{
    OverviewStatCard::Values values;
    values.icon = QStringLiteral("archivebox.fill");
    values.color = Theme::amber();
    values.title = QStringLiteral("Остатки");
    // Depends on the leftovers' own scan time, so this card can still be loading while the
    // applications card already shows its figures.
    values.isLoading = model.isScanningInstalled() && !model.residuesScannedAt();
    // Found leftovers are shown whether or not a scan time is set. Only an empty list needs the
    // time, to tell "not checked yet" from "checked and nothing found".
    if (!model.residues().empty())
        values.headline = DisplayFormat::bytes(model.residuesTotalSize());
    else if (!model.residuesScannedAt())
        values.headline = QStringLiteral("Ещё не проверяли");
    else
        values.headline = QStringLiteral("Чисто");
    if (model.residuesScannedAt()) {
        values.detail = QStringLiteral("Связано с приложениями: ")
            + QString::number(model.linkedResidues().size()) + QStringLiteral(" · возможных: ")
            + QString::number(model.orphanResidues().size());
    }
    values.footnote = QStringLiteral("Кэш, настройки, контейнеры и журналы");
    values.buttonTitle
        = model.residuesScannedAt() ? QStringLiteral("Разобрать") : QStringLiteral("Проверить");
    return values;
}

OverviewStatCard::Values OverviewView::duplicatesValues(const AppModel &model)
{
    OverviewStatCard::Values values;
    values.icon = QStringLiteral("doc.on.doc.fill");
    values.color = Theme::blue();
    values.title = QStringLiteral("Дубликаты");
    values.isLoading = !model.duplicatesScannedAt() && model.isScanningDuplicates();
    // Here the scan time is tested first, unlike for leftovers: groups are not mentioned until a
    // search has finished. The detail is filled only when there are groups and stays empty in the
    // other two cases.
    if (!model.duplicatesScannedAt()) {
        values.headline = QStringLiteral("Не искали");
    } else if (!model.duplicateGroups().empty()) {
        values.headline = counted(qsizetype(model.duplicateGroups().size()),
            { QStringLiteral("группа"), QStringLiteral("группы"), QStringLiteral("групп") });
        values.detail = QStringLiteral("Лишних копий: ") + QString::number(model.duplicateExtraFileCount())
            + QStringLiteral(" · ") + DisplayFormat::bytes(model.duplicatePotentialSavings());
    } else {
        values.headline = QStringLiteral("Дубликатов нет");
    }
    values.footnote = QStringLiteral("Побайтовое сравнение по SHA-256");
    values.buttonTitle
        = model.duplicatesScannedAt() ? QStringLiteral("Открыть") : QStringLiteral("Настроить поиск");
    return values;
}

// For a count of 3 the sentence opens with "Не всё удалось прочитать: 3 замечания". refresh()
// calls it for zero as well, when the banner is not shown.
QString OverviewView::warningsText(qsizetype count)
{
    return QStringLiteral("Не всё удалось прочитать: ")
        + counted(
            count, { QStringLiteral("замечание"), QStringLiteral("замечания"), QStringLiteral("замечаний") })
        + QStringLiteral(". Некоторые объекты могли не попасть в списки.");
}

} // namespace Pellistrander
