// The start screen: counters, warnings, recent operations, navigation and the first scan it starts.

#include <AppModelFixture.h>
#include <HostileNames.h>
#include <WidgetTestSupport.h>

#include "Components/ActivityIndicator.h"
#include "Components/Card.h"
#include "Components/CardShadow.h"
#include "Components/DividerLine.h"
#include "Components/NoticeBanner.h"
#include "Components/PageHeader.h"
#include "Components/PlainButton.h"
#include "Components/StyledButton.h"
#include "Components/SymbolTile.h"
#include "Components/SymbolView.h"
#include "Components/TagView.h"
#include "Components/ThemedLabel.h"
#include "Screens/Kit/SectionPage.h"
#include "Screens/Overview/JournalCompactRow.h"
#include "Screens/Overview/OverviewCardButton.h"
#include "Screens/Overview/OverviewHeadline.h"
#include "Screens/Overview/OverviewHero.h"
#include "Screens/Overview/OverviewHeroArt.h"
#include "Screens/Overview/OverviewStatCard.h"
#include "Screens/Overview/OverviewView.h"
#include "Screens/Overview/SafetyStep.h"
#include "Theme/Typography.h"

#include <DisplayFormat.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace ModelTesting;
using namespace Pellistrander;
using CleanCore::CleanupKind;
using CleanCore::DuplicateFile;
using CleanCore::DuplicateGroup;
using CleanCore::InstalledApp;
using CleanCore::JournalEntry;
using CleanCore::JournalItem;
using CleanCore::ResidueConfidence;
using CleanCore::ResidueItem;
using CleanCore::ResidueKind;

namespace {

// Tests that need a narrower or wider page resize the view after makeView has built it at this
// width.
constexpr int kWidth = 968; // the content area of a 1200-point window beside the 232-point sidebar

using TestSupport::outputPath;

// The model's notifications are coalesced into one refresh per event-loop turn; deliver it.
void settle()
{
    // Delivers what has been posted to this thread and returns. It doesn't wait for timers or for
    // scans on other threads, so tests of real scans use waitFor or waitUntilIdle, and tests that
    // measure after a resize also run processEvents.
    QCoreApplication::sendPostedEvents();
}

// Shared setup for the tests of the start screen. A test sets state on the model, calls settle()
// so the view takes it over, then reads the child widgets through the view's accessors. The
// helpers build model data around m_now, so ages come out the same on each run. As a member of the
// derived class, m_view is destroyed before anything the base fixture holds.
class OverviewViewTest : public AppModelTest {
protected:
    // Builds the view into m_view, puts it on screen and delivers the first refresh, so a test can
    // read widgets at once. A second call in the same test replaces the view, and references from
    // the first call dangle afterwards. The show is checked with EXPECT because ASSERT returns
    // without a value and can't be used in a function that returns a reference.
    OverviewView &makeView(AppModel &model, int height = 900)
    {
        m_view = std::make_unique<OverviewView>(model);
        m_view->resize(kWidth, height);
        EXPECT_TRUE(TestSupport::showAndWait(m_view.get()));
        settle();
        return *m_view;
    }

    // Name, identifier and path all follow from the name, so different names give apps that don't
    // collide. Without daysSinceUse the app has no last-use date; a value of 3 puts that date
    // three days before m_now.
    InstalledApp app(const QString &name, std::optional<int> daysSinceUse, qint64 size = 1024 * 1024) const
    {
        std::optional<QDateTime> lastUsed;
        if (daysSinceUse)
            lastUsed = m_now.addDays(-*daysSinceUse);
        return InstalledApp(name, QStringLiteral("com.example.") + name.toLower(), QStringLiteral("1.0"),
            homePath(QStringLiteral("Applications/") + name + QStringLiteral(".app")), size, lastUsed,
            std::nullopt, std::nullopt, false);
    }
    // Gives old + recent apps with unique names, Old0, Old1 and so on, then New0, New1. An old one
    // was used 400 days ago, which is past thresholds of 90, 180 and 365 days but short of 730; a
    // recent one was used 3 days ago and is below all four.
    std::vector<InstalledApp> apps(int old, int recent) const
    {
        std::vector<InstalledApp> result;
        for (int i = 0; i < old; ++i)
            result.push_back(app(QStringLiteral("Old%1").arg(i), 400));
        for (int i = 0; i < recent; ++i)
            result.push_back(app(QStringLiteral("New%1").arg(i), 3));
        return result;
    }
    // The kind and the folder are the same for each item, since the counter's figures checked here
    // depend on confidence and size. Different names give different paths.
    ResidueItem residue(const QString &name, ResidueConfidence confidence, qint64 size) const
    {
        return ResidueItem(name, ResidueKind::caches, homePath(QStringLiteral("Library/Caches/") + name),
            size, std::nullopt, confidence, name, std::nullopt, std::nullopt);
    }
    // The digit is repeated 64 times, the length of a SHA-256 in hex, and is also a folder in the
    // paths, so groups with different digits share neither hash nor files. The size is that of one
    // copy: a group of 3 copies of 1000 bytes has 2000 bytes in extra copies.
    static DuplicateGroup group(char digit, qint64 size, int copies)
    {
        std::vector<DuplicateFile> files;
        for (int i = 0; i < copies; ++i)
            files.emplace_back(
                QStringLiteral("/data/%1/copy%2").arg(QChar(digit)).arg(i), size, std::nullopt);
        return DuplicateGroup(QString(64, QChar(digit)), size, std::move(files));
    }
    // Makes one item per size, and an empty list gives an entry without items. A larger minutesAgo
    // gives an older entry. With restored set, each item gets m_now as its restore time; otherwise
    // that field stays empty.
    JournalEntry entry(const QString &title, CleanupKind kind, std::vector<qint64> sizes, int minutesAgo,
        bool restored = false) const
    {
        std::vector<JournalItem> items;
        for (qint64 size : sizes) {
            items.emplace_back(QUuid::createUuid(), QStringLiteral("/data/item"), std::nullopt,
                QStringLiteral("item"), size,
                restored ? std::optional<QDateTime>(m_now) : std::optional<QDateTime>());
        }
        return JournalEntry(
            QUuid::createUuid(), m_now.addSecs(-60 * minutesAgo), kind, title, std::move(items));
    }

    // Draws the view held in m_view, so makeView must have run first. The result of the write is
    // ignored: a picture that can't be saved doesn't fail the test.
    void save(const QString &name) const { m_view->grab().save(outputPath(name)); }

    // Searches the whole tree below the view by object name and returns null when nothing matches,
    // so check the result before use.
    template <typename T> T *find(const QString &name) const { return m_view->findChild<T *>(name); }
    static void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    // Holds the light look for the whole test. It is set up before the test body runs, so views
    // are built under it; tests that need the dark look put a second object in a smaller scope.
    TestSupport::ScopedAppearance m_light { false };
    // Declared after m_light and therefore destroyed before it, so the view is gone by the time
    // the appearance object ends.
    std::unique_ptr<OverviewView> m_view;
};

// Tells whether the widget would be visible if root were, so it also works for a root that isn't
// on screen. A null widget counts as not shown, which lets one check cover both a block that is
// hidden and one that was never created.
bool shown(const QWidget *widget, const QWidget *root)
{
    return widget && widget->isVisibleTo(root);
}

} // namespace

// The view is local and is never put on screen; isVisibleTo is enough to tell which blocks it
// would show. The model comes from a different factory because the loading line exists only while
// the journal hasn't been read.
TEST_F(OverviewViewTest, RecentOperationsSayTheJournalIsLoadingUntilItsFirstReadLands)
{
    AppModel &model = makeModelBeforeJournalRead();
    ASSERT_FALSE(model.isJournalLoaded());
    OverviewView view(model);
    view.resize(kWidth, 900);
    ASSERT_TRUE(view.recentJournalCard()->isVisibleTo(&view));
    auto *loading = view.recentJournalCard()->findChild<QWidget *>(QStringLiteral("journalLoadingLine"));
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->isVisibleTo(&view));

    // An empty journal, once read, has no card.
    ASSERT_TRUE(waitFor([&] { return model.isJournalLoaded(); }));
    // Waits separately from the model's flag, because the view follows with its coalesced refresh
    // and may still show the card when the flag turns true.
    ASSERT_TRUE(waitFor([&] { return !view.recentJournalCard()->isVisibleTo(&view); }));
}

TEST_F(OverviewViewTest, NothingScannedShowsOnlyTheFixedBlocksAndTheFirstButtonStartsTheScan)
{
    // Gives the scan exactly one app to find, which the count in the detail text further down
    // relies on.
    makeApp(QStringLiteral("Alpha"), QStringLiteral("com.example.alpha"));
    AppModel &model = makeModel();
    OverviewView &view = makeView(model);

    EXPECT_EQ(view.header()->eyebrow(), QStringLiteral("Обзор"));
    EXPECT_EQ(view.header()->subtitle(),
        QStringLiteral("Посмотрите, что давно не использовалось, и освободите место — без спешки и без "
                       "безвозвратного удаления."));
    auto *tag = qobject_cast<TagView *>(view.header()->trailing());
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->text(), QStringLiteral("Только этот Mac"));
    EXPECT_EQ(tag->icon(), QStringLiteral("lock.fill"));

    EXPECT_TRUE(shown(view.hero(), &view));
    EXPECT_TRUE(shown(view.safetyCard(), &view));
    EXPECT_FALSE(shown(view.applicationsCard(), &view));
    EXPECT_FALSE(shown(view.residuesCard(), &view));
    EXPECT_FALSE(shown(view.duplicatesCard(), &view));
    EXPECT_FALSE(shown(view.warningsBanner(), &view));
    EXPECT_FALSE(shown(view.recentJournalCard(), &view));
    // Hidden blocks leave no shadow behind.
    int shadows = 0;
    // Here isVisible is used instead of shown(), so the count needs the window really on screen,
    // which makeView has seen to. A card that hides without its shadow would raise the sum above
    // 1.
    for (CardShadow *shadow : view.findChildren<CardShadow *>())
        shadows += shadow->isVisible() ? 1 : 0;
    EXPECT_EQ(shadows, 1); // the safety card's
    save(QStringLiteral("overview-empty.png"));

    StyledButton *primary = view.hero()->primaryButton();
    EXPECT_EQ(primary->title(), QStringLiteral("Проверить приложения"));
    EXPECT_EQ(primary->symbol(), QStringLiteral("arrow.right"));
    EXPECT_EQ(view.hero()->secondaryButton()->title(), QStringLiteral("Найти дубликаты"));
    EXPECT_EQ(view.hero()->secondaryButton()->symbol(), QStringLiteral("doc.on.doc"));

    // The click changes the section and starts the scan before it returns, so the model can be
    // checked right away. The cards need settle() first, since the view learns of the change
    // through a posted refresh.
    click(primary);
    EXPECT_EQ(model.section(), AppSection::applications);
    EXPECT_TRUE(model.isScanningInstalled());
    settle();
    // The first scan shows the counters, both scan cards loading.
    EXPECT_TRUE(shown(view.applicationsCard(), &view));
    EXPECT_TRUE(view.applicationsCard()->values().isLoading);
    EXPECT_TRUE(view.residuesCard()->values().isLoading);
    // The scan of applications also covers leftovers but not duplicates, so the third card appears
    // with the other two without loading.
    EXPECT_FALSE(view.duplicatesCard()->values().isLoading);

    waitUntilIdle(model);
    settle();
    EXPECT_EQ(primary->title(), QStringLiteral("Открыть приложения"));
    EXPECT_FALSE(view.applicationsCard()->values().isLoading);
    EXPECT_FALSE(view.residuesCard()->values().isLoading);
    // Compares only the count; the size after the dot depends on the bundle that makeApp wrote.
    EXPECT_TRUE(view.applicationsCard()->values().detail.startsWith(QStringLiteral("Всего 1 приложение · ")));

    // After the scan the same button only switches the section.
    model.setSection(AppSection::overview);
    click(primary);
    EXPECT_EQ(model.section(), AppSection::applications);
    EXPECT_FALSE(model.isScanningInstalled());
}

TEST_F(OverviewViewTest, WhileTheFirstScanRunsTheButtonsOnlySwitchTheSection)
{
    makeApp(QStringLiteral("Alpha"), QStringLiteral("com.example.alpha"));
    AppModel &model = makeModel();
    OverviewView &view = makeView(model);
    // The hold must be set before the scan starts. The scan then stops at the Applications folder
    // and stays running for as long as the test needs; otherwise it could finish between two
    // clicks and the checks would depend on timing.
    m_fileManager->hold(homePath(QStringLiteral("Applications")));
    model.scanInstalled();
    ASSERT_TRUE(waitFor([&] { return m_fileManager->isHolding(); }));
    settle();

    // The spies are created once the scan is held, so they miss the signals of its start. A count
    // of 0 at the end then means that no click started, stopped or restarted anything.
    QSignalSpy scanFlag(&model, &AppModel::isScanningInstalledChanged);
    QSignalSpy stage(&model, &AppModel::installedScanStageChanged);
    click(view.hero()->primaryButton());
    EXPECT_EQ(model.section(), AppSection::applications);
    model.setSection(AppSection::overview);
    ASSERT_TRUE(shown(view.applicationsCard(), &view));
    // While the first scan runs there is no finished result yet, so the button keeps the title it
    // has before a scan. Its click must still do no more than open the section.
    EXPECT_EQ(view.applicationsCard()->button()->title(), QStringLiteral("Проверить"));
    click(view.applicationsCard()->button());
    EXPECT_EQ(model.section(), AppSection::applications);
    click(view.residuesCard()->button());
    EXPECT_EQ(model.section(), AppSection::residue);
    EXPECT_EQ(scanFlag.count(), 0);
    EXPECT_EQ(stage.count(), 0);

    // The held scan can't end until it is released, so this has to come before the wait for an
    // idle model.
    m_fileManager->release();
    waitUntilIdle(model);
}

TEST_F(OverviewViewTest, SwitchingTheSectionMayDeleteTheScreenBeforeTheScanStarts)
{
    // The root view replaces the screen as soon as the section changes; the scan must still start.
    makeApp(QStringLiteral("Alpha"), QStringLiteral("com.example.alpha"));
    AppModel &model = makeModel();
    makeView(model);
    // A QPointer turns null when its object is destroyed. The reference returned by makeView would
    // dangle here and couldn't be tested.
    QPointer<OverviewView> view(m_view.get());
    // The view is deleted while its own button is still handling the click, in the middle of the
    // section change. Whatever the click handler does after that change must therefore not touch
    // the view or its children. The model is the context object, so the connection doesn't depend
    // on the view's life.
    QObject::connect(&model, &AppModel::sectionChanged, &model, [this] { m_view.reset(); });
    click(view->hero()->primaryButton());
    EXPECT_FALSE(view);
    EXPECT_EQ(model.section(), AppSection::applications);
    EXPECT_TRUE(model.isScanningInstalled());
    waitUntilIdle(model);
}

TEST_F(OverviewViewTest, ApplicationsCounter)
{
    // One row of input and the texts expected from it. The counts are picked for Russian plural
    // forms, and the last row shows that a finished scan with no apps still has a card.
    struct Case {
        int old;
        int recent;
        int thresholdDays;
        QString headline;
        QString detailStart;
        QString footnote;
    };
    // The noun follows the last digits: 21 takes the singular form, 3 and 22 the form for few,
    // while 5 and 12 take the form for many, 12 despite ending in 2. The thresholds are worded in
    // the same way: 365 days become 1 year, 180 become 6 months, 90 become 3 months and 730 become
    // 2 years.
    const Case cases[] = {
        { 3, 2, 365, "3 старых приложения", "Всего 5 приложений · ", "Не открывались дольше 1 год" },
        { 21, 0, 365, "21 старое приложение", "Всего 21 приложение · ", "Не открывались дольше 1 год" },
        { 12, 10, 180, "12 старых приложений", "Всего 22 приложения · ", "Не открывались дольше 6 месяцев" },
        { 0, 4, 90, "Старых нет", "Всего 4 приложения · ", "Не открывались дольше 3 месяца" },
        { 0, 0, 730, "Старых нет", "Всего 0 приложений · ", "Не открывались дольше 2 года" },
    };
    AppModel &model = makeModel();
    OverviewView &view = makeView(model);
    // One view goes through all the rows, so each row also checks that a refresh replaces the
    // texts left by the row before it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.headline.toStdString());
        model.setOldThresholdDays(c.thresholdDays);
        model.setApps(apps(c.old, c.recent));
        model.setAppsScannedAt(m_now);
        settle();
        OverviewStatCard *card = view.applicationsCard();
        EXPECT_TRUE(shown(card, &view));
        EXPECT_EQ(card->headline()->text(), c.headline);
        // The expected size goes through the same formatter as the app's texts, so this checks
        // that the card shows the model's total, not how sizes are worded.
        EXPECT_EQ(card->detailLabel()->text(),
            c.detailStart + CleanCore::DisplayFormat::bytes(model.appsTotalSize()));
        EXPECT_EQ(card->footnoteLabel()->text(), c.footnote);
        EXPECT_EQ(card->button()->title(), QStringLiteral("Открыть"));
        EXPECT_EQ(card->titleLabel()->text(), QStringLiteral("Приложения"));
        EXPECT_EQ(card->tile()->symbol(), QStringLiteral("square.stack.3d.up.fill"));
    }
    // 400 days is old for every threshold but two years.
    model.setOldThresholdDays(730);
    model.setApps(apps(3, 0));
    settle();
    EXPECT_EQ(view.applicationsCard()->headline()->text(), QStringLiteral("Старых нет"));
}

TEST_F(OverviewViewTest, ResiduesCounter)
{
    AppModel &model = makeModel();
    OverviewView &view = makeView(model);
    model.setAppsScannedAt(m_now);
    settle();
    // This pointer is used to the end of the test, across several refreshes. The view has to
    // update its cards in place; building new ones would leave the pointer dangling.
    OverviewStatCard *card = view.residuesCard();
    // Applications scanned, leftovers not yet (a scan cut short): nothing checked.
    EXPECT_EQ(card->headline()->text(), QStringLiteral("Ещё не проверяли"));
    EXPECT_EQ(card->values().detail, QString());
    // The value is empty but the label holds one space, so the line keeps its height and the cards
    // stay level with each other.
    EXPECT_EQ(card->detailLabel()->text(), QStringLiteral(" "));
    EXPECT_EQ(card->button()->title(), QStringLiteral("Проверить"));
    EXPECT_EQ(card->footnoteLabel()->text(), QStringLiteral("Кэш, настройки, контейнеры и журналы"));
    EXPECT_EQ(card->tile()->symbol(), QStringLiteral("archivebox.fill"));

    // Its "Проверить" only switches the section: applications were scanned already.
    click(card->button());
    EXPECT_EQ(model.section(), AppSection::residue);
    EXPECT_FALSE(model.isScanningInstalled());

    model.setResiduesScannedAt(m_now);
    settle();
    EXPECT_EQ(card->headline()->text(), QStringLiteral("Чисто"));
    EXPECT_EQ(card->detailLabel()->text(), QStringLiteral("Связано с приложениями: 0 · возможных: 0"));
    EXPECT_EQ(card->button()->title(), QStringLiteral("Разобрать"));

    // The sizes add up to 1024 + 2048 + 512 = 3584 bytes, which is 3,5 КБ. A match by bundle
    // identifier and one by name both count as linked to applications, giving 2; the orphan
    // identifier is the 1 possible item.
    model.setResidues({ residue(QStringLiteral("com.example.a"), ResidueConfidence::bundleIdentifier, 1024),
        residue(QStringLiteral("Example"), ResidueConfidence::nameMatch, 2048),
        residue(QStringLiteral("com.gone.b"), ResidueConfidence::orphanIdentifier, 512) });
    settle();
    EXPECT_EQ(card->headline()->text(), QStringLiteral("3,5 КБ"));
    EXPECT_EQ(card->detailLabel()->text(), QStringLiteral("Связано с приложениями: 2 · возможных: 1"));

    // Found leftovers give the headline before the scan time is looked at; the detail needs the time.
    model.setResiduesScannedAt(std::nullopt);
    settle();
    EXPECT_EQ(card->headline()->text(), QStringLiteral("3,5 КБ"));
    EXPECT_EQ(card->values().detail, QString());
}

TEST_F(OverviewViewTest, DuplicatesCounter)
{
    AppModel &model = makeModel();
    OverviewView &view = makeView(model);
    model.setAppsScannedAt(m_now);
    settle();
    OverviewStatCard *card = view.duplicatesCard();
    EXPECT_EQ(card->headline()->text(), QStringLiteral("Не искали"));
    EXPECT_EQ(card->values().detail, QString());
    EXPECT_EQ(card->button()->title(), QStringLiteral("Настроить поиск"));
    EXPECT_EQ(card->footnoteLabel()->text(), QStringLiteral("Побайтовое сравнение по SHA-256"));
    EXPECT_EQ(card->tile()->symbol(), QStringLiteral("doc.on.doc.fill"));
    // Visibility is asked relative to the card, so the answer concerns the loading row itself and
    // not whether the card is on the page.
    EXPECT_FALSE(shown(card->loadingRow(), card));

    // The flag is set by hand and no search runs behind it. With no earlier result the card loads:
    // the loading row takes the place of the headline.
    model.setIsScanningDuplicates(true);
    settle();
    EXPECT_TRUE(shown(card->loadingRow(), card));
    EXPECT_FALSE(shown(card->headline(), card));

    model.setIsScanningDuplicates(false);
    // The scan time is what separates a search that found nothing from one that never ran: with it
    // the empty list reads "Дубликатов нет" instead of "Не искали".
    model.setDuplicatesScannedAt(m_now);
    settle();
    EXPECT_EQ(card->headline()->text(), QStringLiteral("Дубликатов нет"));
    EXPECT_EQ(card->values().detail, QString());
    EXPECT_EQ(card->button()->title(), QStringLiteral("Открыть"));

    // One copy in each group is kept, so the extras are 2 of 1000 bytes and 1 of 24 bytes: 3
    // copies and 2024 bytes, shown as 1,98 КБ.
    model.setDuplicateGroups({ group('a', 1000, 3), group('b', 24, 2) });
    settle();
    EXPECT_EQ(card->headline()->text(), QStringLiteral("2 группы"));
    EXPECT_EQ(card->detailLabel()->text(), QStringLiteral("Лишних копий: 3 · 1,98 КБ"));

    // A later search keeps the previous figures instead of loading.
    model.setIsScanningDuplicates(true);
    settle();
    EXPECT_FALSE(shown(card->loadingRow(), card));
    EXPECT_EQ(card->headline()->text(), QStringLiteral("2 группы"));

    model.setDuplicateGroups({ group('c', 10, 2) });
    settle();
    EXPECT_EQ(card->headline()->text(), QStringLiteral("1 группа"));
    // Five groups complete the plural forms, after 2 and 1 above: 1 группа, 2 группы, 5 групп.
    std::vector<DuplicateGroup> five;
    for (char digit : { 'a', 'b', 'c', 'd', 'e' })
        five.push_back(group(digit, 10, 2));
    model.setDuplicateGroups(five);
    settle();
    EXPECT_EQ(card->headline()->text(), QStringLiteral("5 групп"));
    model.setIsScanningDuplicates(false);
}

TEST_F(OverviewViewTest, LaterScansKeepThePreviousFiguresOfApplicationsAndLeftovers)
{
    AppModel &model = makeModel();
    OverviewView &view = makeView(model);
    model.setApps(apps(2, 0));
    model.setAppsScannedAt(m_now);
    model.setResiduesScannedAt(m_now);
    // A card loads only when a scan is running and its own result has no scan time yet. Both times
    // are set here, so the running flag alone must leave the figures in place.
    model.setIsScanningInstalled(true);
    settle();
    EXPECT_FALSE(view.applicationsCard()->values().isLoading);
    EXPECT_FALSE(view.residuesCard()->values().isLoading);
    EXPECT_EQ(view.applicationsCard()->headline()->text(), QStringLiteral("2 старых приложения"));

    // Applications back, leftovers still running in the first scan: only the leftovers card loads.
    model.setResiduesScannedAt(std::nullopt);
    settle();
    EXPECT_FALSE(view.applicationsCard()->values().isLoading);
    EXPECT_TRUE(view.residuesCard()->values().isLoading);
    EXPECT_TRUE(shown(view.residuesCard()->loadingRow(), view.residuesCard()));
    model.setIsScanningInstalled(false);
}

TEST_F(OverviewViewTest, LoadingCardShowsItsLoadingLineAndItsButtonStillWorks)
{
    AppModel &model = makeModel();
    // The scan state is set before the view exists, so this covers a screen opened in the middle
    // of a first scan and not just one that watches the scan begin.
    model.setIsScanningInstalled(true);
    model.setInstalledScanStage(QStringLiteral("Сканирую приложения…"));
    OverviewView &view = makeView(model);
    OverviewStatCard *card = view.applicationsCard();
    ASSERT_TRUE(shown(card, &view));
    EXPECT_TRUE(shown(card->loadingRow(), card));
    EXPECT_TRUE(shown(card->activityIndicator(), card));
    EXPECT_TRUE(card->activityIndicator()->isAnimating());
    // The card has its own fixed loading text. The stage set on the model above doesn't appear
    // here.
    EXPECT_EQ(card->findChild<ThemedLabel *>(QStringLiteral("statLoadingText"))->text(),
        QStringLiteral("Проверяю…"));
    // Only the headline gives way to the loading row; detail, footnote and button stay, so the
    // card keeps its shape while it loads.
    EXPECT_FALSE(shown(card->headline(), card));
    EXPECT_TRUE(shown(card->detailLabel(), card));
    EXPECT_TRUE(shown(card->footnoteLabel(), card));
    EXPECT_TRUE(shown(card->button(), card));
    save(QStringLiteral("overview-first-scan.png"));

    click(card->button());
    EXPECT_EQ(model.section(), AppSection::applications);
    // A scan already runs: none is started (the model would refuse one anyway).
    EXPECT_TRUE(model.isScanningInstalled());
    model.setIsScanningInstalled(false);
}

TEST_F(OverviewViewTest, WarningsBannerCountsBothListsAndShowsThemInOrder)
{
    AppModel &model = makeModel();
    OverviewView &view = makeView(model);
    model.setAppsScannedAt(m_now);
    model.setAppWarnings({ QStringLiteral("Не удалось прочитать ~/Applications/Locked.app") });
    settle();
    ASSERT_TRUE(shown(view.warningsBanner(), &view));
    EXPECT_EQ(view.warningsBanner()->text(),
        QStringLiteral(
            "Не всё удалось прочитать: 1 замечание. Некоторые объекты могли не попасть в списки."));

    // The banner adds both lists: 1 warning from the applications and 2 from the leftovers give 3,
    // and the noun changes from замечание to замечания.
    model.setResidueWarnings({ QStringLiteral("Нет доступа к ~/Library/Containers"),
        QStringLiteral("Нет доступа к ~/Library/Cookies") });
    settle();
    EXPECT_EQ(view.warningsBanner()->text(),
        QStringLiteral(
            "Не всё удалось прочитать: 3 замечания. Некоторые объекты могли не попасть в списки."));
    PlainButton *show = view.warningsBanner()->actionButton();
    // Stops the test if the banner has no action button, since the next lines use the pointer.
    ASSERT_TRUE(show);
    EXPECT_EQ(show->title(), QStringLiteral("Показать"));
    click(show);
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Недоступные объекты"));
    // The message lists the application warnings first and then those of the leftovers, one per
    // line, followed by an empty line and the advice. The check ends where the advice begins, so
    // its wording can change without touching this test.
    EXPECT_TRUE(model.alert()->message.startsWith(
        QStringLiteral("Не удалось прочитать ~/Applications/Locked.app\nНет доступа к ~/Library/Containers\n"
                       "Нет доступа к ~/Library/Cookies\n\nСовет:")));

    // Warnings of the leftovers alone, while applications have none.
    model.setAppWarnings({});
    settle();
    EXPECT_TRUE(view.warningsBanner()->text().contains(QStringLiteral(": 2 замечания.")));
    model.setResidueWarnings({});
    settle();
    EXPECT_FALSE(shown(view.warningsBanner(), &view));

    // warningsText is static, so counts that the lists above don't reach can be tried without
    // filling the model.
    EXPECT_EQ(OverviewView::warningsText(5),
        QStringLiteral("Не всё удалось прочитать: 5 замечаний. Некоторые "
                       "объекты могли не попасть в списки."));
    // The first 35 characters end inside the noun, before its ending; the next line then checks
    // the ending, with the full stop so that a longer form can't match.
    EXPECT_EQ(OverviewView::warningsText(21).left(35), QStringLiteral("Не всё удалось прочитать: 21 замеча"));
    EXPECT_TRUE(OverviewView::warningsText(21).contains(QStringLiteral("21 замечание.")));
    EXPECT_TRUE(OverviewView::warningsText(12).contains(QStringLiteral("12 замечаний.")));
}

TEST_F(OverviewViewTest, RecentOperationTitlesFromTheJournalShowAsPlainText)
{
    AppModel &model = makeModel();
    OverviewView &view = makeView(model);
    for (const auto &[what, name] : TestSupport::hostileNames()) {
        SCOPED_TRACE(what);
        model.setJournalEntries({ entry(name, CleanupKind::applications, { 100 }, 1) });
        settle();
        const QList<JournalCompactRow *> rows = view.recentJournalCard()->findChildren<JournalCompactRow *>();
        // Each pass replaces the only entry, so exactly one row may remain. findChildren also
        // finds hidden widgets, which means the earlier row must be gone from the card after
        // settle(), not just out of sight.
        ASSERT_EQ(rows.size(), 1);
        TestSupport::expectPlainText(rows[0]->titleLabel(), name);
    }
}

TEST_F(OverviewViewTest, RecentOperationsShowTheThreeNewestWithDividersBetween)
{
    AppModel &model = makeModel();
    OverviewView &view = makeView(model);
    // One entry gives one row and no divider. The summary holds the number of items and their
    // total size: two items of 256 bytes read "2 · 512 Б".
    model.setJournalEntries(
        { entry(QStringLiteral("Очистка дубликатов"), CleanupKind::duplicates, { 256, 256 }, 1) });
    settle();
    ASSERT_TRUE(shown(view.recentJournalCard(), &view));
    QList<JournalCompactRow *> rows = view.recentJournalCard()->findChildren<JournalCompactRow *>();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(view.recentJournalCard()->findChildren<DividerLine *>().isEmpty());
    EXPECT_EQ(rows[0]->summaryLabel()->text(), QStringLiteral("2 · 512 Б"));
    EXPECT_EQ(rows[0]->tile()->symbol(), QStringLiteral("doc.on.doc"));

    const QStringList titles { "Пятая", "Четвёртая", "Третья", "Вторая", "Первая" };
    std::vector<JournalEntry> entries;
    // Entry i is 10 * i minutes old, so the list is handed over newest first and the rows expected
    // below are titles 0, 1 and 2. The vector is passed on as a copy, since its dates are read
    // again further down.
    for (int i = 0; i < titles.size(); ++i)
        entries.push_back(entry(titles[i], CleanupKind::applications, { 100 }, 10 * i));
    model.setJournalEntries(entries);
    settle();
    // Fetched again because the refresh may have replaced the rows, and pointers from the first
    // list must not be used after it.
    rows = view.recentJournalCard()->findChildren<JournalCompactRow *>();
    ASSERT_EQ(rows.size(), 3);
    // In layout order: row, divider, row, divider, row.
    auto *column = rows[0]->parentWidget();
    QList<QWidget *> order;
    // Only direct children are looked at, so widgets nested inside a row don't get into the list.
    for (QWidget *child : column->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<JournalCompactRow *>(child) || qobject_cast<DividerLine *>(child))
            order.append(child);
    }
    // The order of child widgets follows their creation, not their place on screen, so they are
    // sorted by position. This needs the layout to be done, which settle() above has let happen.
    std::sort(order.begin(), order.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    ASSERT_EQ(order.size(), 5);
    for (int i = 0; i < 5; ++i) {
        // Even places hold rows and odd ones dividers: places 0, 2 and 4 are titles 0, 1 and 2,
        // which is i / 2.
        if (i % 2 == 0) {
            auto *row = qobject_cast<JournalCompactRow *>(order[i]);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->titleLabel()->text(), titles[i / 2]);
            EXPECT_EQ(
                row->dateLabel()->text(), CleanCore::DisplayFormat::dateTime(entries[size_t(i / 2)].date()));
        } else {
            EXPECT_TRUE(qobject_cast<DividerLine *>(order[i]));
        }
    }

    model.setJournalEntries({});
    settle();
    EXPECT_FALSE(shown(view.recentJournalCard(), &view));
}

TEST_F(OverviewViewTest, JournalRowSummaryAndSymbolPerKind)
{
    struct Case {
        CleanupKind kind;
        std::vector<qint64> sizes;
        bool restored;
        QString symbol;
        QString summary;
    };
    // The sizes are chosen to give round sums: 1024 + 512 + 512 = 2048 bytes is 2 КБ. The last
    // case has no items and must still give a full summary with zeros instead of an empty text.
    const Case cases[] = {
        { CleanupKind::applications, { 1024 * 1024 }, false, "square.grid.2x2", "1 · 1 МБ" },
        { CleanupKind::residue, { 256, 256 }, false, "archivebox", "2 · 512 Б" },
        // Restored items still count, with their sizes.
        { CleanupKind::duplicates, { 1024, 512, 512 }, true, "doc.on.doc", "3 · 2 КБ" },
        { CleanupKind::residue, {}, false, "archivebox", "0 · 0 Б" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.summary.toStdString());
        const JournalEntry e = entry(QStringLiteral("Запись"), c.kind, c.sizes, 5, c.restored);
        // The row is built straight from an entry, without model, view or window, so its texts and
        // symbol must be in place once the constructor returns.
        JournalCompactRow row(e);
        EXPECT_EQ(row.tile()->symbol(), c.symbol);
        EXPECT_EQ(row.summaryLabel()->text(), c.summary);
        EXPECT_EQ(row.titleLabel()->text(), QStringLiteral("Запись"));
    }
}

TEST_F(OverviewViewTest, ButtonsOpenTheirSections)
{
    AppModel &model = makeModel();
    // With both scan times set the buttons have nothing to start and only change the section; the
    // checks after the loop rely on that.
    model.setAppsScannedAt(m_now);
    model.setResiduesScannedAt(m_now);
    // Without an entry the card of recent operations would be hidden.
    model.setJournalEntries(
        { entry(QStringLiteral("Удаление приложений"), CleanupKind::applications, { 1 }, 1) });
    OverviewView &view = makeView(model);
    auto *all = find<PlainButton>(QStringLiteral("journalAllButton"));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->title(), QStringLiteral("Весь журнал"));

    // The pointers are collected once and used in every pass, so a section change must not make
    // the view replace its buttons.
    const std::pair<QAbstractButton *, AppSection> cases[] = {
        { view.hero()->primaryButton(), AppSection::applications },
        { view.hero()->secondaryButton(), AppSection::duplicates },
        { view.applicationsCard()->button(), AppSection::applications },
        { view.residuesCard()->button(), AppSection::residue },
        { view.duplicatesCard()->button(), AppSection::duplicates },
        { all, AppSection::journal },
    };
    for (const auto &[button, section] : cases) {
        SCOPED_TRACE(button->objectName().toStdString());
        // Returning to the overview before each click keeps a pass from succeeding on the section
        // left by the one before. Two pairs of buttons here lead to the same section.
        model.setSection(AppSection::overview);
        click(button);
        EXPECT_EQ(model.section(), section);
    }
    EXPECT_FALSE(model.isScanningInstalled());
    EXPECT_FALSE(model.isScanningDuplicates());

    // Assistive tools see the card buttons as buttons named by their titles.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view.residuesCard()->button());
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Разобрать"));

    // Keyboard: Return presses a focused card button too.
    model.setSection(AppSection::overview);
    view.duplicatesCard()->button()->setFocus(Qt::TabFocusReason);
    // The key is sent to the button directly, so this checks how the button handles Return and not
    // whether a default button of the window would pick it up.
    QTest::keyClick(view.duplicatesCard()->button(), Qt::Key_Return);
    EXPECT_EQ(model.section(), AppSection::duplicates);
}

TEST_F(OverviewViewTest, WhileAMoveRunsOnlyTheHeroButtonsAreDisabled)
{
    AppModel &model = makeModel();
    model.setAppsScannedAt(m_now);
    model.setResiduesScannedAt(m_now);
    // The warning and the journal entry bring the banner and the recent operations on screen, so
    // that their buttons can be checked during the move as well.
    model.setAppWarnings({ QStringLiteral("Предупреждение") });
    model.setJournalEntries({ entry(QStringLiteral("Очистка остатков"), CleanupKind::residue, { 4096 }, 1) });
    OverviewView &view = makeView(model);
    model.setIsTrashing(true);
    settle();

    EXPECT_FALSE(view.hero()->primaryButton()->isEnabled());
    EXPECT_FALSE(view.hero()->secondaryButton()->isEnabled());
    // No dimming of the screen's own.
    EXPECT_EQ(view.hero()->primaryButton()->opacity(), 1.0);
    // Qt drops mouse presses on disabled widgets, so neither click may change the section.
    click(view.hero()->primaryButton());
    click(view.hero()->secondaryButton());
    EXPECT_EQ(model.section(), AppSection::overview);

    for (OverviewStatCard *card : { view.applicationsCard(), view.residuesCard(), view.duplicatesCard() })
        EXPECT_TRUE(card->button()->isEnabled());
    ASSERT_TRUE(view.warningsBanner()->actionButton());
    EXPECT_TRUE(view.warningsBanner()->actionButton()->isEnabled());
    auto *all = find<PlainButton>(QStringLiteral("journalAllButton"));
    EXPECT_TRUE(all->isEnabled());
    save(QStringLiteral("overview-trashing.png"));

    // Reading warnings and opening the journal must stay possible while files are being moved, so
    // these clicks have to take effect and not just find the buttons enabled.
    click(view.warningsBanner()->actionButton());
    EXPECT_TRUE(model.alert());
    click(all);
    EXPECT_EQ(model.section(), AppSection::journal);

    // The buttons must come back with the refresh after the move ends, without the view being
    // rebuilt.
    model.setIsTrashing(false);
    settle();
    EXPECT_TRUE(view.hero()->primaryButton()->isEnabled());
    EXPECT_TRUE(view.hero()->secondaryButton()->isEnabled());
}

TEST_F(OverviewViewTest, SafetyCardHoldsTheThreeStepsWithDividersBetween)
{
    AppModel &model = makeModel();
    OverviewView &view = makeView(model);
    const QList<SafetyStep *> steps = view.safetyCard()->findChildren<SafetyStep *>();
    ASSERT_EQ(steps.size(), 3);
    const QStringList numbers { "01", "02", "03" };
    const QStringList titles { "Сначала смотрим", "Только Корзина", "Можно вернуть" };
    const QStringList icons { "eye.fill", "arrow.down.to.line", "clock.arrow.circlepath" };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(steps[i]->numberLabel()->text(), numbers[i]);
        EXPECT_EQ(steps[i]->titleLabel()->text(), titles[i]);
        EXPECT_EQ(steps[i]->iconView()->symbol(), icons[i]);
    }
    EXPECT_EQ(steps[2]->textLabel()->text(),
        QStringLiteral("Журнал помнит исходный путь. Вернуть объекты можно, пока Корзина не очищена."));
    // Equal shares of the row, whatever the texts' lengths.
    EXPECT_LE(std::abs(steps[0]->width() - steps[2]->width()), 1);
    const QList<QWidget *> dividers
        = view.safetyCard()->findChildren<QWidget *>(QStringLiteral("stepDivider"));
    ASSERT_EQ(dividers.size(), 2);
    for (QWidget *divider : dividers) {
        EXPECT_EQ(divider->size(), QSize(1, 86));
        // Step and divider may have different parents, so both are mapped to the card before they
        // are compared. The divider starts 3 points below the top of the steps.
        EXPECT_EQ(divider->mapTo(view.safetyCard(), QPoint()).y()
                - steps[0]->mapTo(view.safetyCard(), QPoint()).y(),
            3);
    }
    // 20 points on each side of a divider.
    EXPECT_EQ(dividers[0]->mapTo(view.safetyCard(), QPoint()).x()
            - (steps[0]->mapTo(view.safetyCard(), QPoint()).x() + steps[0]->width()),
        20);
}

TEST_F(OverviewViewTest, HeroLayout)
{
    AppModel &model = makeModel();
    // The narrowest content area (a 1080-point window) and a roomy one.
    for (const int width : { 1080 - 232 - 1, 1400 }) {
        SCOPED_TRACE(width);
        OverviewView &view = makeView(model);
        view.resize(width, 900);
        QCoreApplication::processEvents();
        OverviewHero *hero = view.hero();
        // The height must equal the minimum at both widths, so the content has to fit in it even
        // at 847 points without pushing the block taller.
        EXPECT_EQ(hero->height(), OverviewHero::kMinimumHeight);
        ThemedLabel *motto = hero->mottoLabel();
        EXPECT_EQ(motto->text(), QStringLiteral("Чистый Mac.\nБез лишнего."));
        // Two lines, never wrapped further.
        EXPECT_EQ(motto->height(), motto->heightForWidth(100000));
        EXPECT_LE(hero->promiseLabel()->width(), 500);
        QWidget *art = hero->art();
        EXPECT_EQ(art->size(), QSize(214, 192));
        // QRect::right() is left + width - 1, hence the + 1. The picture ends 30 + 12 = 42 points
        // before the right edge.
        EXPECT_EQ(art->geometry().right() + 1, hero->width() - 30 - 12);
        EXPECT_EQ(art->y(), (hero->height() - 192) / 2);
        // The flexible space keeps at least 10 points, with 24 on each of its sides.
        QWidget *secondary = hero->secondaryButton();
        // The right edge of the second button plus 24 + 10 + 24 = 58 points must not reach past
        // the left edge of the picture. The button's edge is mapped to the hero because the button
        // may sit in a nested widget.
        EXPECT_LE(secondary->mapTo(hero, QPoint(secondary->width(), 0)).x() + 24 + 10 + 24, art->x());
        EXPECT_EQ(secondary->x() - hero->primaryButton()->geometry().right() - 1, 10);
        if (width < 1000)
            save(QStringLiteral("overview-narrow.png"));
    }
}

TEST_F(OverviewViewTest, StatCardKeepsItsHeightWithAnEmptyDetailAndShrinksALongHeadline)
{
    TestSupport::Canvas canvas;
    auto *layout = new QHBoxLayout(&canvas);
    // The same struct is changed between the three constructions. Each card must keep the values
    // it was built with; the first one still has its empty detail after the later changes.
    OverviewStatCard::Values values;
    values.icon = QStringLiteral("archivebox.fill");
    values.title = QStringLiteral("Остатки");
    values.headline = QStringLiteral("Чисто");
    values.footnote = QStringLiteral("Сноска");
    values.buttonTitle = QStringLiteral("Открыть");
    auto *empty = new OverviewStatCard(values, {});
    values.detail = QStringLiteral("Связано с приложениями: 0 · возможных: 0");
    auto *oneLine = new OverviewStatCard(values, {});
    values.headline = QStringLiteral("Очень длинный заголовок, которому мало места");
    values.detail
        = QStringLiteral("Очень длинная подробность, которая никак не умещается в две строки карточки, "
                         "потому что в ней слишком много слов и она продолжается дальше и дальше");
    auto *narrow = new OverviewStatCard(values, {});
    // Aligned to the top, each card takes its own height. Without that the row would stretch all
    // three to the tallest one, and the comparison of heights below would prove nothing. Adding
    // them to the layout also makes the canvas their owner.
    layout->addWidget(empty, 0, Qt::AlignTop);
    layout->addWidget(oneLine, 0, Qt::AlignTop);
    layout->addWidget(narrow, 0, Qt::AlignTop);
    // Three cards of 240 points take 720 of the canvas's 800, so none is squeezed and the texts
    // wrap at the same width in each.
    for (auto *card : { empty, oneLine, narrow })
        card->setFixedWidth(240);
    canvas.resize(800, 400);
    ASSERT_TRUE(TestSupport::showAndWait(&canvas));

    canvas.grab().save(outputPath(QStringLiteral("overview-stat-cards.png")));
    EXPECT_EQ(empty->height(), oneLine->height());
    // The lower limit is 184 points of content plus 19 above and below, 222 in all.
    EXPECT_GE(empty->height(), 184 + 2 * 19);
    EXPECT_EQ(empty->detailLabel()->text(), QStringLiteral(" "));

    OverviewHeadline *headline = narrow->headline();
    // Shrinking the text must not shrink its line, or a card with a long headline would be lower
    // than its neighbours.
    EXPECT_EQ(headline->height(), oneLine->headline()->height());
    EXPECT_EQ(oneLine->headline()->drawnPoints(), OverviewHeadline::kPoints);
    // This headline is too long even at the smallest scale, so it is drawn at that scale and also
    // cut, ending in an ellipsis, which is character 0x2026.
    EXPECT_NEAR(headline->drawnPoints(), OverviewHeadline::kPoints * OverviewHeadline::kMinimumScale, 0.01);
    EXPECT_TRUE(headline->drawnText().endsWith(QChar(0x2026)));
    // The detail is cut after its second line.
    const QFontMetrics fm(narrow->detailLabel()->font());
    // The two limits together pin the label to two lines: more than one line plus the 5 extra
    // points, and no more than two lines plus those 5.
    EXPECT_LE(narrow->detailLabel()->height(), 5 + 2 * fm.lineSpacing());
    EXPECT_GT(narrow->detailLabel()->height(), 5 + fm.lineSpacing());

    // A headline a little too long shrinks without being cut.
    values.headline = QStringLiteral("1023,5 КБ и ещё чуть");
    narrow->setValues(values);
    // Measured with the headline's own font, which is the full size. 85 percent of that width lies
    // between the smallest scale and 1, so the text has to shrink but still fits whole.
    const qreal natural = QFontMetricsF(headline->font()).horizontalAdvance(values.headline);
    headline->setFixedWidth(int(natural * 0.85));
    EXPECT_LT(headline->drawnPoints(), OverviewHeadline::kPoints);
    EXPECT_GT(headline->drawnPoints(), OverviewHeadline::kPoints * OverviewHeadline::kMinimumScale);
    EXPECT_EQ(headline->drawnText(), values.headline);
}

TEST_F(OverviewViewTest, LongListsOnlyCountAndTheJournalShowsThreeRows)
{
    AppModel &model = makeModel();
    std::vector<InstalledApp> many;
    many.reserve(20000);
    // Odd numbers get 400 days and even ones 3, so 10000 of the 20000 are old. At 1024 bytes each
    // the total is 20480000 bytes, shown as 19,5 МБ.
    for (int i = 0; i < 20000; ++i)
        many.push_back(app(QStringLiteral("App%1").arg(i), i % 2 ? 400 : 3, 1024));
    model.setApps(std::move(many));
    model.setAppsScannedAt(m_now);
    std::vector<ResidueItem> leftovers;
    // The first 15000 items are linked by bundle identifier and the other 5000 are orphans, which
    // gives the two counts in the detail text.
    for (int i = 0; i < 20000; ++i) {
        leftovers.push_back(residue(QStringLiteral("com.example.n%1").arg(i),
            i < 15000 ? ResidueConfidence::bundleIdentifier : ResidueConfidence::orphanIdentifier, 1024));
    }
    model.setResidues(std::move(leftovers));
    model.setResiduesScannedAt(m_now);
    std::vector<JournalEntry> entries;
    // Entry i is i minutes old, so entry 0 is the newest and has to be in the first row.
    for (int i = 0; i < 20000; ++i)
        entries.push_back(entry(QStringLiteral("Запись %1").arg(i), CleanupKind::residue, { 1 }, i));
    model.setJournalEntries(std::move(entries));
    OverviewView &view = makeView(model);
    EXPECT_EQ(view.applicationsCard()->headline()->text(), QStringLiteral("10000 старых приложений"));
    EXPECT_EQ(
        view.applicationsCard()->detailLabel()->text(), QStringLiteral("Всего 20000 приложений · 19,5 МБ"));
    EXPECT_EQ(view.residuesCard()->detailLabel()->text(),
        QStringLiteral("Связано с приложениями: 15000 · возможных: 5000"));
    // Searches the whole view, hidden widgets included, so it also shows that no row widgets are
    // created for the entries that aren't displayed.
    const QList<JournalCompactRow *> rows = view.findChildren<JournalCompactRow *>();
    ASSERT_EQ(rows.size(), 3);
    // The counters share their row equally, also in the narrowest window.
    view.resize(1080 - 232 - 1, 900);
    QCoreApplication::processEvents();
    // The third card may differ by one point, because the width of the row doesn't always divide
    // by three.
    EXPECT_EQ(view.applicationsCard()->width(), view.residuesCard()->width());
    EXPECT_LE(std::abs(view.applicationsCard()->width() - view.duplicatesCard()->width()), 1);
    EXPECT_EQ(rows[0]->titleLabel()->text(), QStringLiteral("Запись 0"));
}

TEST_F(OverviewViewTest, WaitsForTheEventLoopBeforeRefreshing)
{
    AppModel &model = makeModel();
    OverviewView &view = makeView(model);
    // Both changes are made without returning to the event loop, so they fall into the same
    // refresh.
    model.setApps(apps(1, 0));
    model.setAppsScannedAt(m_now);
    // Not yet: the refresh waits for the event loop.
    EXPECT_FALSE(shown(view.applicationsCard(), &view));
    settle();
    EXPECT_TRUE(shown(view.applicationsCard(), &view));
    EXPECT_EQ(view.applicationsCard()->headline()->text(), QStringLiteral("1 старое приложение"));
}

TEST_F(OverviewViewTest, Screenshots)
{
    AppModel &model = makeModel();
    std::vector<InstalledApp> list = apps(7, 12);
    model.setApps(list);
    model.setAppsScannedAt(m_now);
    model.setResidues(
        { residue(QStringLiteral("com.example.a"), ResidueConfidence::bundleIdentifier, 340 * 1024 * 1024),
            residue(QStringLiteral("com.gone.b"), ResidueConfidence::orphanIdentifier, 12 * 1024 * 1024) });
    model.setResiduesScannedAt(m_now);
    model.setDuplicateGroups({ group('a', 50 * 1024 * 1024, 3), group('b', 2 * 1024 * 1024, 2) });
    model.setDuplicatesScannedAt(m_now);
    model.setAppWarnings({ QStringLiteral("Не удалось прочитать ~/Applications/Locked.app") });
    model.setResidueWarnings({ QStringLiteral("Нет доступа к ~/Library/Containers") });
    // The fourth entry is beyond the three that the card shows, so the picture has the list
    // already limited.
    model.setJournalEntries(
        { entry(QStringLiteral("Очистка дубликатов"), CleanupKind::duplicates, { 52428800 }, 5),
            entry(QStringLiteral("Очистка остатков"), CleanupKind::residue, { 4096, 8192, 1024 }, 60),
            entry(QStringLiteral("Удаление приложений"), CleanupKind::applications, { 734003200 }, 600),
            entry(QStringLiteral("Удаление приложений"), CleanupKind::applications, { 1 }, 6000) });
    // The tall window leaves room for a picture of more of the page than the usual 900 points.
    OverviewView &view = makeView(model, 1400);
    save(QStringLiteral("overview-full-light.png"));
    for (QWidget *w : view.page()->columnWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        qDebug() << "before" << w->metaObject()->className() << w->isVisible() << w->isHidden();
    {
        // The dark look lasts only for this block, so the scrolling check after it runs in the
        // light one. settle() lets the view react to the change before the picture is taken.
        TestSupport::ScopedAppearance dark(true);
        settle();
        save(QStringLiteral("overview-full-dark.png"));
    }
    // The page scrolls when the window is short.
    view.resize(kWidth, 600);
    settle();
    // The scroll range is worked out when the layout has taken in the new height, so events are
    // processed before it is read.
    QCoreApplication::processEvents();
    EXPECT_GT(view.page()->verticalScrollBar()->maximum(), 0);
}

TEST_F(OverviewViewTest, EveryTabStopIsAControlWithAName)
{
    AppModel &model = makeModel();
    OverviewView &view = makeView(model, 600);
    view.activateWindow();
    // Without an active window the application has no focus widget, and the Tab keys below would
    // have nowhere to move.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QWidget *first = nullptr;
    QStringList seen;
    // Walks the tab order until it returns to the first stop. The limit of 40 ends the walk if
    // that never happens.
    for (int i = 0; i < 40; ++i) {
        // The key goes to the widget that has the focus, as it would from a keyboard. Before
        // anything is focused, the view itself gets it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view, Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (focused == first)
            break;
        if (!first)
            first = focused;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(focused);
        ASSERT_NE(accessible, nullptr);
        const QString name = accessible->text(QAccessible::Name);
        // Collects class and name of each stop, so a failure prints the path that led to the
        // control without a name.
        seen << QString::fromLatin1(focused->metaObject()->className()) + QLatin1Char(':') + name;
        EXPECT_FALSE(name.isEmpty()) << seen.join(QStringLiteral(" → ")).toStdString();
    }
}

// Needs neither model nor window: what is drawn depends on the text, the font and the width set
// here.
TEST(OverviewHeadlineTest, ShrinksBeforeItCutsAtEveryWidthWhereTheSmallestSizeFits)
{
    for (const QString &text : { QStringLiteral("25 старых приложений"),
             QStringLiteral("1,2 ГБ лишних копий"), QStringLiteral("Связано: 148 · возможных: 37") }) {
        SCOPED_TRACE(text.toStdString());
        OverviewHeadline headline;
        headline.setText(text);
        const QFont smallest = Typography::font(
            OverviewHeadline::kPoints * OverviewHeadline::kMinimumScale, QFont::Bold, FontDesign::rounded);
        // The narrowest whole width at which the text fits at the smallest size. Rounding up
        // matters, since one point less could already force a cut.
        const int fits = int(std::ceil(QFontMetricsF(smallest).horizontalAdvance(text)));
        const int natural = int(std::ceil(QFontMetricsF(headline.font()).horizontalAdvance(text)));
        // Goes point by point from the smallest fitting width to just past the full-size one. A
        // shrink step that is rounded badly could cut the text at a few widths in between, and a
        // handful of samples might miss them.
        for (int width = fits; width <= natural + 1; ++width) {
            headline.setFixedWidth(width);
            EXPECT_EQ(headline.drawnText(), text)
                << "cut at " << width << " points (fits from " << fits << ")";
        }
        // Eight points below the limit the text can't fit at any permitted size, so it is drawn at
        // the smallest one and ends in an ellipsis.
        headline.setFixedWidth(fits - 8);
        EXPECT_NEAR(
            headline.drawnPoints(), OverviewHeadline::kPoints * OverviewHeadline::kMinimumScale, 0.01);
        EXPECT_TRUE(headline.drawnText().endsWith(QChar(0x2026)));
    }
}

TEST_F(OverviewViewTest, AtTheNarrowestWindowTheHeadlineShrinksAndIsCutOnlyBelowTheSmallestSize)
{
    AppModel &model = makeModel();
    model.setApps(apps(25, 3));
    model.setAppsScannedAt(m_now);
    OverviewView &view = makeView(model, 720);
    const QFont smallest = Typography::font(
        OverviewHeadline::kPoints * OverviewHeadline::kMinimumScale, QFont::Bold, FontDesign::rounded);
    // The content beside the sidebar of a window at its minimum width; at 720 points high the page
    // scrolls, and its scroll bar takes some of the width.
    for (const int height : { 720, 1000 }) {
        for (const bool dark : { false, true }) {
            SCOPED_TRACE(std::to_string(height) + (dark ? " dark" : " light"));
            // Lives for one pass, so the looks don't pile up from one pass to the next.
            TestSupport::ScopedAppearance appearance(dark);
            view.resize(1080 - 232 - 1, height);
            settle();
            QCoreApplication::processEvents();
            save(QStringLiteral("overview-1080x%1-%2.png").arg(height).arg(dark ? "dark" : "light"));
            OverviewHeadline *headline = view.applicationsCard()->headline();
            ASSERT_EQ(headline->text(), QStringLiteral("25 старых приложений"));
            // The width needed depends on the installed font and the width left on the scroll bar,
            // so the test measures both and then picks the rule that applies: if the text fits at
            // the smallest size it must be whole, otherwise it must be at that size and cut.
            const qreal needed = QFontMetricsF(smallest).horizontalAdvance(headline->text());
            if (needed <= headline->width()) {
                EXPECT_EQ(headline->drawnText(), headline->text()) << headline->width() << " points";
            } else {
                EXPECT_NEAR(headline->drawnPoints(),
                    OverviewHeadline::kPoints * OverviewHeadline::kMinimumScale, 0.01);
                EXPECT_TRUE(headline->drawnText().endsWith(QChar(0x2026)));
            }
        }
    }
}
