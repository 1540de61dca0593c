// The duplicates screen driven through its widgets, with the model on a fake home: the search setup,
// the progress of a search, the results and their selection, the group cards and the confirmation.

#include "AppModelFixture.h"
#include "QtPrinters.h"

#include "Components/CheckButton.h"
#include "Components/CleanupConfirmSheet.h"
#include "Components/ConfirmationLine.h"
#include "Components/ConfirmationLineModel.h"
#include "Components/EmptyState.h"
#include "Components/FileIconView.h"
#include "Components/NoticeBanner.h"
#include "Components/PlainButton.h"
#include "Components/ProgressStrip.h"
#include "Components/SelectionBar.h"
#include "Components/StyledButton.h"
#include "Components/TagView.h"
#include "Components/ThemedCheckBox.h"
#include "Components/ThemedLabel.h"
#include "Desktop/FileViewer.h"
#include "HostileNames.h"
#include "Screens/Duplicates/DuplicateFileRow.h"
#include "Screens/Duplicates/DuplicateFolderChip.h"
#include "Screens/Duplicates/DuplicateFolderDialog.h"
#include "Screens/Duplicates/DuplicateFolderGrid.h"
#include "Screens/Duplicates/DuplicateGroupCard.h"
#include "Screens/Duplicates/DuplicateMetric.h"
#include "Screens/Duplicates/DuplicatesView.h"
#include "Screens/Kit/SectionPage.h"
#include "Screens/Kit/VirtualList.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"
#include "WidgetTestSupport.h"

#include <DisplayFormat.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Pellistrander;
using CleanCore::DuplicateFile;
using CleanCore::DuplicateGroup;
using CleanCore::DuplicateScanPhase;
using CleanCore::DuplicateScanProgress;

namespace {

// Stands in for the service that opens the file manager. The fixture keeps its own shared pointer
// to it, so a test can read what the view asked for after the widgets have acted, and no outside
// window opens during a run.
class RecordingViewer : public FileViewer {
public:
    // The paths of one call are added to a flat list, so two calls with one path each look the
    // same as one call with two. A test that must tell calls apart has to check the list after
    // each of them.
    void reveal(const QStringList &paths) override { revealed.append(paths); }
    QStringList revealed;
};

using TestSupport::outputPath;

// Lets the screen's coalesced refresh and the list's layout run.
void settle()
{
    // One round is not enough, because an event handled in one round can post further work, such
    // as a layout after a refresh. Three rounds let such a chain finish. Nothing here waits for
    // time to pass, so work on another thread needs ModelTesting::waitFor first and settle() after
    // it.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QString hashOf(char fill)
{
    return QString(64, QLatin1Char(fill));
}

// The hour is fixed at 10:00 UTC, which falls on the same calendar date in time zones from UTC-10
// to just short of UTC+14. The expected date texts would otherwise depend more easily on where the
// tests run.
QDateTime day(int year, int month, int dayOfMonth)
{
    return QDateTime(QDate(year, month, dayOfMonth), QTime(10, 0), QTimeZone::utc());
}

// Holds one model and one view, both made on first use. A test can therefore prepare the model,
// then call view() and see how the screen starts from that state, or call view() first and see how
// it follows later changes. Helpers that look up widgets go through view(), so they create the
// window if needed and let pending refreshes run.
class DuplicatesViewTest : public ModelTesting::AppModelTest {
protected:
    // The model comes first, so the folders a test makes are not among its default folders.
    DuplicatesViewTest() { model(); }

    // The view is destroyed first because it was built on the model, which the base fixture still
    // holds at this point. The busy flags are lowered only after a test raised them through
    // setBusy(); a test that ran a real search or move leaves them to the model.
    ~DuplicatesViewTest() override
    {
        m_view.reset();
        if (m_model) {
            // Flags a test set by hand: no real work runs behind them.
            if (m_fakeBusy) {
                m_model->setIsTrashing(false);
                m_model->setIsScanningDuplicates(false);
                m_model->setIsScanningInstalled(false);
            }
        }
    }

    // Creates the model once and hands out the same one from then on. The pointer is borrowed:
    // makeModel() returns a reference, and nothing in this class deletes it.
    AppModel &model()
    {
        if (!m_model)
            m_model = &makeModel();
        return *m_model;
    }

    // The size counts only in the call that creates the window; later calls return the existing
    // view and ignore it. A test that needs a narrow window must pass the size in its first call,
    // before find(), shown() or card() has created the view at 1100 by 820.
    DuplicatesView &view(QSize size = QSize(1100, 820))
    {
        if (!m_view) {
            m_view = std::make_unique<DuplicatesView>(model());
            m_view->setFileViewer(m_fileViewer);
            // Replaces the modal folder dialog, which would block the test. The answer is read
            // from m_chosen when the view asks, so a test may set it after the view exists. An
            // empty list plays the part of a cancelled dialog, and the start folder is noted for
            // the tests that check it.
            m_view->setFolderChooser([this](QWidget *, const QString &start) {
                m_chooserStarts.append(start);
                return m_chosen;
            });
            m_view->resize(size);
            TestSupport::showAndWait(m_view.get());
        }
        settle();
        return *m_view;
    }

    // Looks through all descendants of the view for an object name and type. A name that is not
    // there is recorded as a failure that prints the name, and null is returned. As it calls
    // view(), pending refreshes have run before the widget is handed out.
    template <typename T> T *find(const char *name)
    {
        T *widget = view().findChild<T *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Asks whether the widget would be visible if the view were, so a hidden parent card counts
    // but the scroll position does not. A widget scrolled out of sight is still "shown" here.
    bool shown(const char *name) { return find<QWidget>(name)->isVisibleTo(m_view.get()); }

    VirtualList *list() { return find<VirtualList>("duplicateGroupList"); }
    // The list makes widgets only for rows near the visible part, so the row is scrolled into view
    // before its widget is fetched. Cards are reused for other groups when the list scrolls or
    // refreshes. Call this again after a change instead of keeping the pointer from before it.
    DuplicateGroupCard *card(int index)
    {
        list()->ensureIndexVisible(index);
        settle();
        return static_cast<DuplicateGroupCard *>(list()->rowWidget(index));
    }

    // Raises a busy flag without starting work, so the screen can be examined in that state for as
    // long as a test likes. The note in m_fakeBusy is made before the flag is set, which lets the
    // destructor lower it even if the test stops early on a failed assertion.
    void setBusy(const std::function<void(AppModel &)> &set)
    {
        m_fakeBusy = true;
        set(model());
        settle();
    }

    // A finished search's results set directly: groups, their suggested keeps, every other copy ticked.
    void showResults(std::vector<DuplicateGroup> groups, bool tickExtras = true)
    {
        // The setters run one after another and the screen is given its turn only at the end, so
        // the widgets are checked against the complete state and not against groups whose keeps or
        // ticks are still to come.
        AppModel &m = model();
        QHash<QString, QString> keeps;
        PathSet ticked;
        for (const DuplicateGroup &group : groups) {
            // The suggested keep is the oldest copy in the groups used here. It is stored under
            // the group's hash, so two groups with the same hash would overwrite each other's
            // entry.
            const QString keep = group.suggestedKeep()->path();
            keeps.insert(group.hash(), keep);
            for (const DuplicateFile &file : group.files()) {
                // The kept copy is left out of the ticks in either mode. For three files with the
                // first kept, tickExtras gives two ticked paths; without it the selection starts
                // empty while the keeps are still set.
                if (file.path() != keep && tickExtras)
                    ticked.insert(file.path());
            }
        }
        m.setDuplicateGroups(std::move(groups));
        m.setDuplicateKeepPaths(keeps);
        m.setSelectedDuplicatePaths(ticked);
        // In order: files checked, files hashed, bytes and seconds. Tests that look at the run
        // line or the statistics replace this summary with numbers of their own afterwards.
        m.setDuplicateRunSummary(DuplicateRunSummary { 120, 14, 3 * 1'048'576, 2.5 });
        // Records the present setup as the one the results belong to. Without it the screen would
        // have nothing to compare later changes with, so add folders and change options before
        // calling showResults() if they are meant to belong to the search.
        m.setLastDuplicateSettings(m.currentDuplicateSettings());
        // The presence of this time marks a search as finished. Tests that run a real search wait
        // for the same value to appear.
        m.setDuplicatesScannedAt(m_now);
        settle();
    }

    // A group of `count` files in ~/Photos/<n>/, the first the oldest (so the suggested keep).
    DuplicateGroup makeGroup(char hashFill, int count, qint64 size = 2 * 1'048'576,
        const QString &name = QStringLiteral("IMG_0001.jpg"))
    {
        // No file is written to disk; the group is data only. makeGroup('a', 3) gives ~/Photos/1,
        // ~/Photos/2 and ~/Photos/3 with the dates 1, 2 and 3 January 2024. The path depends on
        // the name and position but not on the hash. Ticks are stored by path, so groups whose
        // ticks are compared need different names.
        std::vector<DuplicateFile> files;
        for (int i = 0; i < count; ++i) {
            files.emplace_back(
                homePath(QStringLiteral("Photos/%1/").arg(i + 1) + name), size, day(2024, 1, 1).addDays(i));
        }
        return DuplicateGroup(hashOf(hashFill), size, std::move(files));
    }

    // Writes a picture for a person to look at; it is not compared with anything. Pending
    // refreshes run first so the picture shows the final state. Pass a widget to capture a
    // separate window such as the confirmation sheet, which the view's own picture does not serve.
    void save(const QString &name, QWidget *widget = nullptr)
    {
        settle();
        (widget ? widget : m_view.get())->grab().save(outputPath(name));
    }

    // Borrowed from the base fixture and null until model() is first called, which the constructor
    // does.
    AppModel *m_model = nullptr;
    std::unique_ptr<DuplicatesView> m_view;
    std::shared_ptr<RecordingViewer> m_fileViewer = std::make_shared<RecordingViewer>();
    // What the replaced chooser returns; empty means cancelled.
    QStringList m_chosen;
    // The start folders the view passed to the chooser, one for each time it opened, so the length
    // also tells how often that happened.
    QStringList m_chooserStarts;
    // Set once a test has raised a busy flag by hand; the destructor reads it.
    bool m_fakeBusy = false;
};

} // namespace

// ---- Search setup ----

TEST_F(DuplicatesViewTest, WithoutFoldersShowsTheDashedHintAndCannotSearch)
{
    // Nothing is prepared before this call: the constructor made the model before any folder
    // existed, so the screen starts with no folders and no finished search.
    view();
    EXPECT_TRUE(shown("duplicateNoFolders"));
    EXPECT_FALSE(shown("duplicateFolderGrid"));
    auto *scan = find<StyledButton>("duplicatesScan");
    EXPECT_EQ(scan->title(), QStringLiteral("Найти дубликаты"));
    EXPECT_FALSE(scan->isEnabled());
    EXPECT_DOUBLE_EQ(scan->opacity(), 0.45);
    auto *add = find<StyledButton>("duplicatesAddFolder");
    EXPECT_TRUE(add->isEnabled());
    EXPECT_DOUBLE_EQ(add->opacity(), 1.0);

    // The never-searched card, without a button while there is nothing to search.
    EXPECT_TRUE(shown("duplicatesNeverSearchedCard"));
    // A null action button is the expected answer here. Once a folder is chosen, the same card
    // gets a start button, as the next test checks.
    EXPECT_EQ(find<EmptyState>("duplicatesNeverSearched")->actionButton(), nullptr);
    EXPECT_FALSE(shown("duplicatesNoGroupsCard"));
    EXPECT_FALSE(shown("duplicatesSummaryCard"));
    EXPECT_FALSE(shown("duplicatesSelectionBar"));
    EXPECT_FALSE(shown("duplicatesProgress"));
    EXPECT_FALSE(shown("duplicatesStale"));
    EXPECT_FALSE(shown("duplicatesWarnings"));
    save(QStringLiteral("duplicates-no-folders.png"));
}

TEST_F(DuplicatesViewTest, FoldersShowAsChipsWithTheHomeAsTilde)
{
    // One short path and one too long for a chip. The visible text may be shortened with the home
    // written as a tilde, while the accessible description keeps the whole path, so a person can
    // still find out which folder a chip stands for.
    const QString downloads = makeFolder(QStringLiteral("Downloads"));
    const QString deep = makeFolder(QStringLiteral("Documents/Очень длинная папка с проектами/2024/"
                                                   "Отчёты за квартал/Сканы и фотографии документов"));
    model().addDuplicateFolder(downloads);
    model().addDuplicateFolder(deep);
    view();

    EXPECT_FALSE(shown("duplicateNoFolders"));
    const auto chips = find<DuplicateFolderGrid>("duplicateFolderGrid")->chips();
    ASSERT_EQ(chips.size(), 2u);
    auto *first = static_cast<DuplicateFolderChip *>(chips[0]);
    auto *second = static_cast<DuplicateFolderChip *>(chips[1]);
    EXPECT_EQ(first->pathLabel()->text(), QStringLiteral("~/Downloads"));
    // The tooltip holds the whole path (as literal rich text; see the hostile names below).
    EXPECT_EQ(first->pathLabel()->accessibleDescription(), downloads);
    EXPECT_EQ(second->pathLabel()->accessibleDescription(), deep);
    EXPECT_TRUE(first->pathLabel()->toolTip().contains(downloads));
    EXPECT_EQ(first->removeButton()->toolTip(), QStringLiteral("Убрать папку из поиска"));

    auto *scan = find<StyledButton>("duplicatesScan");
    EXPECT_TRUE(scan->isEnabled());
    EXPECT_DOUBLE_EQ(scan->opacity(), 1.0);
    StyledButton *start = find<EmptyState>("duplicatesNeverSearched")->actionButton();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->title(), QStringLiteral("Запустить поиск"));
    save(QStringLiteral("duplicates-folders.png"));
}

// Checks both the formula and the placed widgets. A row of n columns needs n * 235 points plus n -
// 1 gaps of 8, which gives n = (width + 8) / 243 in whole numbers.
TEST_F(DuplicatesViewTest, ChipsFlowIntoColumnsOfAtLeast235Points)
{
    for (const char *name : { "A", "B", "C", "D", "E" })
        model().addDuplicateFolder(makeFolder(QLatin1String(name)));
    view();
    auto *grid = find<DuplicateFolderGrid>("duplicateFolderGrid");
    const int width = grid->width();
    const int columns = DuplicateFolderGrid::columnCount(width);
    EXPECT_EQ(columns, (width + 8) / (235 + 8));
    const auto chips = grid->chips();
    ASSERT_EQ(chips.size(), 5u);
    EXPECT_GE(chips[0]->width(), 235);
    // QRect::right() is the last pixel inside the chip, not the one after it, so one more is taken
    // off to get the real gap.
    EXPECT_EQ(chips[1]->x() - chips[0]->geometry().right() - 1, 8);
    // The chip after a full row starts the next row at the left, 8 points below.
    EXPECT_EQ(chips[std::size_t(columns)]->x(), 0);
    // The index is the first chip of the second row. Five chips are enough: in a window 1100
    // points wide there are at most (1100 + 8) / 243 = 4 columns, so index 4 still exists.
    EXPECT_EQ(chips[std::size_t(columns)]->y(), chips[0]->height() + 8);

    // Narrower: fewer columns, never below one.
    EXPECT_EQ(DuplicateFolderGrid::columnCount(200), 1);
    // The exact boundary: 478 points hold two chips and one gap, (478 + 8) / 243 = 2. One point
    // less gives 485 / 243 = 1. For 200 points the division gives 0, which is raised to one
    // column.
    EXPECT_EQ(DuplicateFolderGrid::columnCount(235 * 2 + 8), 2);
    EXPECT_EQ(DuplicateFolderGrid::columnCount(235 * 2 + 7), 1);
}

// The click goes through the chip's own button and the model is checked before the chips are read
// again. The grid is asked afresh after settling because the removed chip's pointer is no longer
// of use.
TEST_F(DuplicatesViewTest, RemovingAChipRemovesTheFolderFromTheModel)
{
    const QString one = makeFolder(QStringLiteral("One"));
    const QString two = makeFolder(QStringLiteral("Two"));
    model().addDuplicateFolder(one);
    model().addDuplicateFolder(two);
    view();
    auto *chip
        = static_cast<DuplicateFolderChip *>(find<DuplicateFolderGrid>("duplicateFolderGrid")->chips()[0]);
    QTest::mouseClick(chip->removeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(model().duplicateFolders(), QStringList { two });
    const auto chips = find<DuplicateFolderGrid>("duplicateFolderGrid")->chips();
    ASSERT_EQ(chips.size(), 1u);
    EXPECT_EQ(static_cast<DuplicateFolderChip *>(chips[0])->folder(), two);
}

TEST_F(DuplicatesViewTest, ChosenFoldersGoToTheModelWhichReportsTheLastRefusal)
{
    const QString photos = makeFolder(QStringLiteral("Photos"));
    // The order matters. The missing folder is refused first, then Photos is added, then /usr is
    // refused. The alert must be about /usr, which shows that a later refusal replaces an earlier
    // one and that a folder accepted in between does not stop the rest from being tried.
    m_chosen = { homePath(QStringLiteral("missing")), photos, QStringLiteral("/usr") };
    view();
    QTest::mouseClick(find<StyledButton>("duplicatesAddFolder"), Qt::LeftButton);
    settle();

    EXPECT_EQ(model().duplicateFolders(), QStringList { photos });
    ASSERT_TRUE(model().alert().has_value());
    EXPECT_EQ(model().alert()->title, QStringLiteral("Системная папка защищена"));
    const auto chips = find<DuplicateFolderGrid>("duplicateFolderGrid")->chips();
    ASSERT_EQ(chips.size(), 1u);
    EXPECT_EQ(static_cast<DuplicateFolderChip *>(chips[0])->folder(), photos);
}

TEST_F(DuplicatesViewTest, TheChooserStartsInTheFirstFolderElseInDownloads)
{
    view();
    // An empty answer stands for a cancelled dialog, while the start folder is still recorded.
    m_chosen = {};
    QTest::mouseClick(find<StyledButton>("duplicatesAddFolder"), Qt::LeftButton);
    // The chooser runs an event loop of its own: it opens on the next turn, after the press returned.
    EXPECT_TRUE(m_chooserStarts.isEmpty());
    settle();
    ASSERT_EQ(m_chooserStarts.size(), 1);
    // Downloads was not created in this home. The view passes the path on as it is; finding a
    // folder that exists is left to the real dialog, which has a test of its own further down.
    EXPECT_EQ(m_chooserStarts[0], homePath(QStringLiteral("Downloads")));
    // A cancelled chooser changes nothing.
    EXPECT_TRUE(model().duplicateFolders().isEmpty());
    EXPECT_FALSE(model().alert().has_value());

    const QString music = makeFolder(QStringLiteral("Music"));
    model().addDuplicateFolder(music);
    // A second folder is added so that the check can tell "the first folder" from "the last one
    // added".
    model().addDuplicateFolder(makeFolder(QStringLiteral("Video")));
    settle();
    // A screen reader's press action returns before the chooser opens.
    QAccessibleInterface *add
        = QAccessible::queryAccessibleInterface(find<StyledButton>("duplicatesAddFolder"));
    ASSERT_NE(add, nullptr);
    ASSERT_NE(add->actionInterface(), nullptr);
    add->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Still one start right after the action, so the accessible press is deferred just like the
    // mouse press. A chooser that ran inside the action would hold up the screen reader until the
    // dialog closed.
    EXPECT_EQ(m_chooserStarts.size(), 1);
    settle();
    ASSERT_EQ(m_chooserStarts.size(), 2);
    EXPECT_EQ(m_chooserStarts[1], music);
}

// A folder inside a chosen one would be searched twice. Starting from Work and Music, choosing
// Documents drops Work and appends Documents, which leaves Music followed by Documents.
TEST_F(DuplicatesViewTest, AFolderHoldingAChosenOneReplacesItAtTheEnd)
{
    const QString inner = makeFolder(QStringLiteral("Documents/Work"));
    const QString other = makeFolder(QStringLiteral("Music"));
    const QString outer = homePath(QStringLiteral("Documents"));
    model().addDuplicateFolder(inner);
    model().addDuplicateFolder(other);
    m_chosen = { outer };
    view();
    QTest::mouseClick(find<StyledButton>("duplicatesAddFolder"), Qt::LeftButton);
    settle();
    QStringList shownFolders;
    for (QWidget *chip : find<DuplicateFolderGrid>("duplicateFolderGrid")->chips())
        shownFolders.append(static_cast<DuplicateFolderChip *>(chip)->folder());
    // Compares the chips and not the model's list, so both the rule and the order on the screen
    // are covered.
    EXPECT_EQ(shownFolders, (QStringList { other, outer }));
}

TEST_F(DuplicatesViewTest, TheInformationTextFollowsThePicker)
{
    view();
    auto *picker = find<QComboBox>("duplicatesMinSize");
    ASSERT_EQ(picker->count(), 5);
    QStringList entries;
    for (int i = 0; i < picker->count(); ++i)
        entries.append(picker->itemText(i));
    EXPECT_EQ(entries, (QStringList { "1 МБ", "5 МБ", "10 МБ", "50 МБ", "100 МБ" }));
    EXPECT_EQ(picker->width(), 92);
    auto *info = find<ThemedLabel>("duplicatesInfo");
    EXPECT_EQ(info->text(),
        QStringLiteral("Пропускаются системные и программные каталоги, .app-пакеты, символические и жёсткие "
                       "ссылки, а также файлы меньше 1 МБ."));

    // The keyboard picks the fourth entry, as a person would.
    picker->setFocus();
    // The picker starts at 1 MB, so three presses of Down lead through 5 and 10 to 50. Using keys
    // shows that a choice made without the mouse reaches the model as well.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(picker, Qt::Key_Down);
    settle();
    EXPECT_EQ(model().duplicateMinSizeMB(), 50);
    EXPECT_TRUE(info->text().endsWith(QStringLiteral("файлы меньше 50 МБ.")));

    // A value the model gets from elsewhere shows in the picker too.
    model().setDuplicateMinSizeMB(100);
    settle();
    EXPECT_EQ(picker->currentText(), QStringLiteral("100 МБ"));
}

TEST_F(DuplicatesViewTest, ChangedSettingsAfterASearchShowTheStaleNoticeUntilSetBack)
{
    // The folder is added before showResults(), so it is part of the recorded settings. Added
    // afterwards it would itself count as a change, and the notice would be up before the box is
    // clicked.
    model().addDuplicateFolder(makeFolder(QStringLiteral("Photos")));
    showResults({ makeGroup('a', 2) });
    view();
    EXPECT_FALSE(shown("duplicatesStale"));

    auto *hidden = find<QCheckBox>("duplicatesIncludeHidden");
    QTest::mouseClick(hidden, Qt::LeftButton);
    settle();
    EXPECT_TRUE(model().duplicateIncludeHidden());
    EXPECT_TRUE(shown("duplicatesStale"));
    auto *stale = find<NoticeBanner>("duplicatesStale");
    EXPECT_EQ(stale->text(),
        QStringLiteral(
            "Параметры поиска изменились. Результаты ниже относятся к прежним настройкам — запустите "
            "поиск заново, чтобы их обновить."));
    ASSERT_NE(stale->actionButton(), nullptr);
    EXPECT_EQ(stale->actionButton()->title(), QStringLiteral("Искать заново"));

    // Never during a search.
    setBusy([](AppModel &m) { m.setIsScanningDuplicates(true); });
    EXPECT_FALSE(shown("duplicatesStale"));
    model().setIsScanningDuplicates(false);
    settle();
    EXPECT_TRUE(shown("duplicatesStale"));

    // The second click brings the settings back to the recorded ones. The notice goes away because
    // the values are compared, not because of a note that something was once touched.
    QTest::mouseClick(hidden, Qt::LeftButton);
    settle();
    EXPECT_FALSE(model().duplicateIncludeHidden());
    EXPECT_FALSE(shown("duplicatesStale"));
}

TEST_F(DuplicatesViewTest, HiddenFilesFollowsTheBoxHoweverItIsToggled)
{
    view();
    auto *hidden = find<QCheckBox>("duplicatesIncludeHidden");
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(hidden);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    for (const auto &way : TestSupport::toggleWays()) {
        SCOPED_TRACE(way.name);
        // The state is read before each way and its opposite is expected after it, so the ways can
        // run one after another on the same box without being reset, whatever state the one before
        // left.
        const bool before = model().duplicateIncludeHidden();
        way.toggle(hidden);
        settle();
        EXPECT_EQ(model().duplicateIncludeHidden(), !before);
        EXPECT_EQ(hidden->isChecked(), model().duplicateIncludeHidden());
        // The accessible state is read anew after each toggle. A screen reader would otherwise
        // announce a box differently from how it is drawn.
        EXPECT_EQ(bool(accessible->state().checked), model().duplicateIncludeHidden());
    }
}

TEST_F(DuplicatesViewTest, TheHiddenFilesBoxIsDrawnWithTheThemeInBothAppearances)
{
    view();
    auto *hidden = find<ThemedCheckBox>("duplicatesIncludeHidden");
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The appearance is held by a local object and lasts for one turn of the loop, so the
        // light and dark checks do not affect each other or later tests.
        TestSupport::ScopedAppearance appearance(dark);
        for (const bool ticked : { false, true }) {
            model().setDuplicateIncludeHidden(ticked);
            settle();
            auto *card = find<QWidget>("duplicatesSetupCard");
            const QImage image = TestSupport::render(card);
            image.save(outputPath(QStringLiteral("duplicates-setup-%1-%2.png")
                                      .arg(dark ? "dark" : "light", ticked ? "ticked" : "empty")));
            // boxRect() is in the coordinates of the check box, while the picture is of the whole
            // card. Mapping the origin into the card puts the sampled points on the right pixels
            // wherever the layout places the box.
            const QRect box = hidden->boxRect().translated(hidden->mapTo(card, QPoint()));
            const QColor surface = Theme::surface().resolved(dark);
            // An empty box shows the card through it inside a strong border line; a ticked one is accent.
            const QColor inside = TestSupport::pixel(image, box.topLeft() + QPoint(2, box.height() / 2));
            const QColor edge = TestSupport::pixel(image, box.topLeft() + QPoint(0, box.height() / 2));
            if (ticked) {
                EXPECT_TRUE(TestSupport::near(inside, Theme::accent().resolved(dark), 6))
                    << TestSupport::describe(inside).toStdString();
            } else {
                EXPECT_TRUE(TestSupport::near(inside, surface))
                    << TestSupport::describe(inside).toStdString();
                // The border colour is blended over the card's surface before it is compared,
                // because the border is drawn on top of that surface and the picture holds the
                // blended result.
                EXPECT_TRUE(TestSupport::near(
                    edge, TestSupport::over(Theme::borderStrong().resolved(dark), surface), 24))
                    << TestSupport::describe(edge).toStdString();
            }
        }
    }
}

// With no finished search there are no recorded settings to differ from, so a change to the setup
// must not bring up the notice.
TEST_F(DuplicatesViewTest, TheStaleNoticeNeverShowsBeforeTheFirstSearch)
{
    model().addDuplicateFolder(makeFolder(QStringLiteral("Photos")));
    view();
    QTest::mouseClick(find<QCheckBox>("duplicatesIncludeHidden"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(model().duplicateIncludeHidden());
    EXPECT_FALSE(shown("duplicatesStale"));
}

TEST_F(DuplicatesViewTest, ScanButtonTitleFollowsTheSearch)
{
    model().addDuplicateFolder(makeFolder(QStringLiteral("Photos")));
    view();
    auto *scan = find<StyledButton>("duplicatesScan");
    EXPECT_EQ(scan->title(), QStringLiteral("Найти дубликаты"));
    setBusy([](AppModel &m) { m.setIsScanningDuplicates(true); });
    EXPECT_EQ(scan->title(), QStringLiteral("Ищу…"));
    model().setIsScanningDuplicates(false);
    // An empty list of groups is still a finished search, so the title changes to the one for
    // searching again although nothing was found.
    showResults({});
    EXPECT_EQ(scan->title(), QStringLiteral("Искать снова"));
}

// Every busy flag disables the setup and the results' controls; only a duplicate search shows the strip.
TEST_F(DuplicatesViewTest, EachBusyFlagDisablesTheControls)
{
    // Pairs a busy flag with what sets it apart. The setter is stored as a pointer to a member
    // function, so the same checks can raise and lower a different flag in each turn.
    struct Case {
        const char *name;
        void (AppModel::*set)(bool);
        bool strip;
    };
    const Case cases[] = {
        { "trashing", &AppModel::setIsTrashing, false },
        { "duplicate search", &AppModel::setIsScanningDuplicates, true },
        { "application scan", &AppModel::setIsScanningInstalled, false },
    };
    model().addDuplicateFolder(makeFolder(QStringLiteral("Photos")));
    DuplicateGroup group = makeGroup('a', 3);
    showResults({ group }, false);
    // One of the two extra copies is ticked by hand. The selection bar and the clear button are
    // shown only with a selection, and both have to be on the screen for their disabled state to
    // be checked.
    model().setSelectedDuplicatePaths(PathSet { group.files()[1].path() });
    view();

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Raised through setBusy() so the destructor will lower it if an assertion ends the test
        // in the middle of a case.
        setBusy([&](AppModel &m) { (m.*c.set)(true); });
        EXPECT_EQ(shown("duplicatesProgress"), c.strip);
        auto *add = find<StyledButton>("duplicatesAddFolder");
        EXPECT_FALSE(add->isEnabled());
        EXPECT_DOUBLE_EQ(add->opacity(), 0.5);
        auto *scan = find<StyledButton>("duplicatesScan");
        EXPECT_FALSE(scan->isEnabled());
        EXPECT_DOUBLE_EQ(scan->opacity(), 0.45);
        EXPECT_FALSE(find<QComboBox>("duplicatesMinSize")->isEnabled());
        EXPECT_FALSE(find<QCheckBox>("duplicatesIncludeHidden")->isEnabled());
        auto *chip = static_cast<DuplicateFolderChip *>(
            find<DuplicateFolderGrid>("duplicateFolderGrid")->chips()[0]);
        EXPECT_FALSE(chip->removeButton()->isEnabled());

        // The results stay, their controls disabled.
        EXPECT_TRUE(shown("duplicatesSummaryCard"));
        EXPECT_TRUE(find<CheckButton>("duplicatesGlobalCheck")->isDisabled());
        EXPECT_FALSE(find<StyledButton>("duplicatesClearSelection")->isEnabled());
        DuplicateGroupCard *groupCard = card(0);
        ASSERT_NE(groupCard, nullptr);
        EXPECT_TRUE(groupCard->groupCheck()->isDisabled());
        for (DuplicateFileRow *row : groupCard->rows()) {
            // The kept row shows neither a tick box nor a keep button, so there is nothing to
            // disable on it.
            if (row->isKeep())
                continue;
            EXPECT_TRUE(row->checkButton()->isDisabled());
            EXPECT_FALSE(row->keepButton()->isEnabled());
            // The context menu stays whole.
            EXPECT_EQ(row->makeContextMenu()->actions().size(), 2);
        }
        auto *bar = find<SelectionBar>("duplicatesSelectionBar");
        EXPECT_TRUE(bar->isDisabled());

        (model().*c.set)(false);
        // Lowering the flag before the next case matters, since a flag left up would hide a case
        // that disables nothing. The pointers taken before the change are used again on purpose:
        // the setup's buttons and the bar stay in place, unlike cards, which the list may reuse.
        settle();
        EXPECT_TRUE(add->isEnabled());
        EXPECT_DOUBLE_EQ(add->opacity(), 1.0);
        EXPECT_TRUE(scan->isEnabled());
        EXPECT_FALSE(find<CheckButton>("duplicatesGlobalCheck")->isDisabled());
        EXPECT_FALSE(bar->isDisabled());
    }
}

// ---- Search progress ----

TEST_F(DuplicatesViewTest, TheStripShowsTheModelsProgressOrItsDefaults)
{
    model().addDuplicateFolder(makeFolder(QStringLiteral("Photos")));
    // The flag goes up before the view exists, so this also covers a screen that is opened while a
    // search is already running.
    setBusy([](AppModel &m) { m.setIsScanningDuplicates(true); });
    view();
    auto *strip = find<ProgressStrip>("duplicatesProgress");
    EXPECT_TRUE(shown("duplicatesProgress"));
    EXPECT_EQ(strip->title(), QStringLiteral("Ищу дубликаты"));
    EXPECT_EQ(strip->detail(), QStringLiteral("Просматриваю выбранные папки"));
    // No fraction is given until the model reports one, which lets the strip show activity without
    // claiming how far the search has got.
    EXPECT_FALSE(strip->fraction().has_value());
    ASSERT_NE(strip->cancelButton(), nullptr);
    EXPECT_EQ(strip->cancelButton()->title(), QStringLiteral("Остановить"));
    // Nothing at all in the results while the first search runs.
    EXPECT_FALSE(shown("duplicatesNeverSearchedCard"));
    EXPECT_FALSE(shown("duplicatesNoGroupsCard"));

    // Once the model has progress, its title, detail and fraction replace the defaults together.
    model().setDuplicateProgress(DuplicateScanProgress(DuplicateScanPhase::hashing,
        QStringLiteral("Сравниваю содержимое"), QStringLiteral("Файл 3 из 8: отпуск.mov"), 0.25));
    settle();
    EXPECT_EQ(strip->title(), QStringLiteral("Сравниваю содержимое"));
    EXPECT_EQ(strip->detail(), QStringLiteral("Файл 3 из 8: отпуск.mov"));
    EXPECT_EQ(strip->fraction(), std::optional<double>(0.25));
    // The strip comes right under the page header.
    EXPECT_LT(find<QWidget>("duplicatesHeader")->y(), strip->y());
    EXPECT_LT(strip->y(), find<QWidget>("duplicatesSetupCard")->y());
    save(QStringLiteral("duplicates-searching.png"));
}

TEST_F(DuplicatesViewTest, StopEndsTheFirstSearchAndTheNeverSearchedCardReturns)
{
    const QString folder = makeFolder(QStringLiteral("Photos"));
    // The file is larger than the smallest size in the picker, 1 MB, so the search has something
    // to look at in the folder.
    writeFile(QStringLiteral("Photos/a.bin"), QByteArray(1'100'000, 'a'));
    model().addDuplicateFolder(folder);
    // Makes the fake file manager stop when the search reaches this folder. The search then stays
    // in progress for as long as the test needs, and the result does not depend on how fast the
    // machine is.
    m_fileManager->hold(folder);
    view();
    QTest::mouseClick(find<StyledButton>("duplicatesScan"), Qt::LeftButton);
    // Waits until the search is really stuck in the held folder. Pressing Stop earlier could catch
    // it before it had begun, which would be a different case.
    ASSERT_TRUE(ModelTesting::waitFor([&] { return m_fileManager->isHolding(); }));
    settle();
    EXPECT_TRUE(shown("duplicatesProgress"));
    EXPECT_EQ(find<StyledButton>("duplicatesScan")->title(), QStringLiteral("Ищу…"));
    EXPECT_FALSE(shown("duplicatesNeverSearchedCard"));

    QTest::mouseClick(find<ProgressStrip>("duplicatesProgress")->cancelButton(), Qt::LeftButton);
    // Only a request: the strip stays until the search has ended.
    settle();
    EXPECT_TRUE(model().isScanningDuplicates());
    EXPECT_TRUE(shown("duplicatesProgress"));
    // The held search can notice the request to stop only after it is let go. Waiting for its end
    // before this call would run into the time limit.
    m_fileManager->release();
    ASSERT_TRUE(ModelTesting::waitFor([&] { return !model().isScanningDuplicates(); }));
    settle();
    EXPECT_FALSE(shown("duplicatesProgress"));
    EXPECT_TRUE(shown("duplicatesNeverSearchedCard"));
    EXPECT_EQ(find<StyledButton>("duplicatesScan")->title(), QStringLiteral("Найти дубликаты"));
    // Stopping is the user's own wish, so it must not be reported like an error.
    EXPECT_FALSE(model().alert().has_value());
}

TEST_F(DuplicatesViewTest, WarningsShowABannerWhoseButtonShowsThem)
{
    // The warnings are set without any search or results, which shows that the banner depends on
    // them alone.
    model().setDuplicateWarnings({ QStringLiteral("Нет доступа: ~/Private") });
    view();
    auto *banner = find<NoticeBanner>("duplicatesWarnings");
    EXPECT_TRUE(shown("duplicatesWarnings"));
    EXPECT_EQ(banner->text(),
        QStringLiteral(
            "Часть файлов или папок не удалось прочитать. В результате могут отсутствовать некоторые "
            "копии."));
    EXPECT_EQ(banner->tone(), NoticeTone::warning);
    ASSERT_NE(banner->actionButton(), nullptr);
    QTest::mouseClick(banner->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(model().alert().has_value());
    EXPECT_EQ(model().alert()->title, QStringLiteral("Недоступные файлы"));
    EXPECT_TRUE(model().alert()->message.startsWith(QStringLiteral("Нет доступа: ~/Private")));

    // Also during a new search.
    setBusy([](AppModel &m) { m.setIsScanningDuplicates(true); });
    EXPECT_TRUE(shown("duplicatesWarnings"));
}

// ---- Results ----

TEST_F(DuplicatesViewTest, ASearchWithoutGroupsShowsTheRunLine)
{
    showResults({});
    // Replaces the summary that showResults() has just stored. Zeros check that the line is still
    // written out in full when nothing was examined.
    model().setDuplicateRunSummary(DuplicateRunSummary { 0, 0, 0, 0.01 });
    view();
    EXPECT_TRUE(shown("duplicatesNoGroupsCard"));
    EXPECT_FALSE(shown("duplicatesNeverSearchedCard"));
    EXPECT_FALSE(shown("duplicatesSummaryCard"));
    EXPECT_FALSE(shown("duplicatesSelectionHeader"));
    EXPECT_EQ(find<ThemedLabel>("duplicatesRunLine")->text(),
        QStringLiteral("Проверено файлов: 0 · 0 Б · SHA-256: 0 файлов"));

    // 5 * 1'048'576 bytes come out as 5 МБ, so the sizes on this screen count 1024 bytes to the
    // kilobyte.
    model().setDuplicateRunSummary(DuplicateRunSummary { 1523, 41, 5 * 1'048'576, 3 });
    settle();
    EXPECT_EQ(find<ThemedLabel>("duplicatesRunLine")->text(),
        QStringLiteral("Проверено файлов: 1523 · 5 МБ · SHA-256: 41 файлов"));
    save(QStringLiteral("duplicates-none-found.png"));

    // Also while a new search runs.
    setBusy([](AppModel &m) { m.setIsScanningDuplicates(true); });
    EXPECT_TRUE(shown("duplicatesNoGroupsCard"));
}

TEST_F(DuplicatesViewTest, TheSummaryCardCountsGroupsCopiesAndSpace)
{
    // One copy of each group stays, so the first group has 2 extras of 2 MB and the second 1 extra
    // of 1 MB. That makes 3 extra copies and 2 * 2 + 1 = 5 MB to free. Hashes and sizes are what
    // matter here, not ticks, so the two groups may share their paths.
    showResults({ makeGroup('a', 3, 2 * 1'048'576), makeGroup('b', 2, 1'048'576) });
    // The numbers are picked to show each format: 1536 MB is written as 1,5 ГБ, and 125.9 seconds
    // as 2 minutes 5 seconds with the fraction dropped.
    model().setDuplicateRunSummary(DuplicateRunSummary { 12345, 67, qint64(1536) * 1'048'576, 125.9 });
    view();
    EXPECT_EQ(find<DuplicateMetric>("duplicatesGroupsMetric")->value(), QStringLiteral("2"));
    EXPECT_EQ(find<DuplicateMetric>("duplicatesGroupsMetric")->label(), QStringLiteral("групп дубликатов"));
    EXPECT_EQ(find<DuplicateMetric>("duplicatesExtrasMetric")->value(), QStringLiteral("3"));
    EXPECT_EQ(find<DuplicateMetric>("duplicatesExtrasMetric")->label(), QStringLiteral("лишних копий"));
    EXPECT_EQ(find<DuplicateMetric>("duplicatesSpaceMetric")->value(), QStringLiteral("5 МБ"));
    EXPECT_EQ(find<DuplicateMetric>("duplicatesSpaceMetric")->label(), QStringLiteral("можно освободить"));
    EXPECT_EQ(find<ThemedLabel>("duplicatesScannedLine")->text(), QStringLiteral("Проверено: 12345 файлов"));
    EXPECT_EQ(find<ThemedLabel>("duplicatesBytesLine")->text(), QStringLiteral("1,5 ГБ · SHA-256: 67"));
    EXPECT_EQ(find<ThemedLabel>("duplicatesTimeLine")->text(), QStringLiteral("Время: 2 мин 5 с"));

    // Without a summary the figures of the run are left out, but the counts taken from the groups
    // remain.
    model().setDuplicateRunSummary(std::nullopt);
    settle();
    EXPECT_FALSE(shown("duplicatesStats"));
    EXPECT_TRUE(shown("duplicatesSummaryCard"));
}

TEST(DuplicatesViewDuration, IsTenthsBelowAMinuteAndMinutesAndSecondsAfter)
{
    // The format is chosen by the unrounded value. 59.96 is below 60, so it takes the tenths form
    // and is rounded to 60.0, while 60 takes the minutes form. Above that the seconds are cut off,
    // so 125.9 gives 5 and not 6. Minutes are not turned into hours: 3600 seconds are 60 minutes.
    const std::pair<double, const char *> cases[] = {
        { 0.04, "0.0 с" },
        { 12.34, "12.3 с" },
        { 59.96, "60.0 с" },
        { 60, "1 мин 0 с" },
        { 125.9, "2 мин 5 с" },
        { 3600, "60 мин 0 с" },
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(DuplicatesView::durationText(seconds), QString::fromUtf8(text)) << seconds;
}

TEST_F(DuplicatesViewTest, TheSelectionHeaderCountsExtraCopiesWithTheRightForm)
{
    // The noun follows the total, not the ticked number. Totals ending in 1 take the singular
    // form, as 1 and 21 do, but 11 is an exception and takes the plural.
    const std::pair<int, const char *> cases[] = {
        { 1, "Отмечено 0 из 1 лишней копии" },
        { 21, "Отмечено 0 из 21 лишней копии" },
        { 2, "Отмечено 0 из 2 лишних копий" },
        { 11, "Отмечено 0 из 11 лишних копий" },
    };
    view();
    for (const auto &[extras, text] : cases) {
        // One file more than the wanted extras, because the kept copy is not counted. The view
        // already exists, so each turn also checks that it takes over new results.
        showResults({ makeGroup('a', extras + 1) }, false);
        EXPECT_EQ(find<ThemedLabel>("duplicatesSelectionCount")->text(), QString::fromUtf8(text));
        EXPECT_FALSE(shown("duplicatesClearSelection"));
        EXPECT_FALSE(shown("duplicatesSelectionBar"));
    }
}

TEST_F(DuplicatesViewTest, TheGlobalCheckBoxTicksAllOrNothing)
{
    const DuplicateGroup first = makeGroup('a', 3);
    // A different file name gives the second group paths of its own. With shared paths one tick
    // would count in both groups and the totals below would be wrong.
    const DuplicateGroup second = makeGroup('b', 2, 1'048'576, QStringLiteral("song.mp3"));
    showResults({ first, second }, false);
    view();
    auto *check = find<CheckButton>("duplicatesGlobalCheck");
    EXPECT_EQ(check->state(), SelectionState::off);
    EXPECT_EQ(check->toolTip(), QStringLiteral("Отметить все лишние копии"));

    QTest::mouseClick(check, Qt::LeftButton);
    settle();
    // Two extras of the first group and one of the second; the two kept copies stay unticked.
    EXPECT_EQ(model().selectedDuplicatePaths().size(), 3);
    EXPECT_EQ(check->state(), SelectionState::on);
    EXPECT_EQ(check->toolTip(), QStringLiteral("Снять отметку со всех копий"));
    EXPECT_EQ(find<ThemedLabel>("duplicatesSelectionCount")->text(),
        QStringLiteral("Отмечено 3 из 3 лишних копий"));

    QTest::mouseClick(check, Qt::LeftButton);
    settle();
    EXPECT_TRUE(model().selectedDuplicatePaths().isEmpty());

    // Partly ticked: mixed, and a click ticks the rest.
    model().setSelectedDuplicatePaths(PathSet { second.files()[1].path() });
    settle();
    EXPECT_EQ(check->state(), SelectionState::mixed);
    EXPECT_EQ(check->toolTip(), QStringLiteral("Отметить все лишние копии"));
    QTest::mouseClick(check, Qt::LeftButton);
    settle();
    EXPECT_EQ(model().selectedDuplicatePaths().size(), 3);
    // Ticking everything must leave the kept copy alone. If it were included, a single click could
    // move every copy of a file to the Trash.
    EXPECT_FALSE(model().selectedDuplicatePaths().contains(first.files()[0].path()));
}

TEST_F(DuplicatesViewTest, ClearSelectionEmptiesItAndHidesTheBar)
{
    showResults({ makeGroup('a', 3) });
    view();
    EXPECT_TRUE(shown("duplicatesClearSelection"));
    EXPECT_TRUE(shown("duplicatesSelectionBar"));
    QTest::mouseClick(find<StyledButton>("duplicatesClearSelection"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(model().selectedDuplicatePaths().isEmpty());
    EXPECT_FALSE(shown("duplicatesClearSelection"));
    EXPECT_FALSE(shown("duplicatesSelectionBar"));
}

TEST_F(DuplicatesViewTest, TheBarSummaryInflectsTheCountAndAddsTheSizes)
{
    // The Russian noun has three forms here: 1 and 21 take the first, 2 and 22 the second, 5 and
    // 11 the third. The numbers 11 and 21 show that looking at the last digit alone would not do.
    const std::pair<int, const char *> cases[] = {
        { 1, "1 копия" },
        { 2, "2 копии" },
        { 5, "5 копий" },
        { 11, "11 копий" },
        { 21, "21 копия" },
        { 22, "22 копии" },
    };
    view();
    for (const auto &[ticked, form] : cases) {
        // The group has one file more than the wanted ticks, and showResults() ticks all but the
        // kept one. With 1024 bytes per copy, 22 ticks add up to 22 KB.
        showResults({ makeGroup('a', ticked + 1, 1024) });
        auto *bar = find<SelectionBar>("duplicatesSelectionBar");
        EXPECT_TRUE(shown("duplicatesSelectionBar"));
        EXPECT_EQ(bar->summary(),
            QStringLiteral("Выбрано к перемещению: ") + QString::fromUtf8(form) + QStringLiteral(" · ")
                + CleanCore::DisplayFormat::bytes(qint64(ticked) * 1024));
    }
    EXPECT_EQ(find<SelectionBar>("duplicatesSelectionBar")->button()->title(),
        QStringLiteral("Переместить в Корзину"));
    // The results of the last turn are still shown, so the bar stays visible and its button can be
    // seen changing its title.
    setBusy([](AppModel &m) { m.setIsTrashing(true); });
    EXPECT_EQ(find<SelectionBar>("duplicatesSelectionBar")->button()->title(), QStringLiteral("Перемещаю…"));
}

TEST_F(DuplicatesViewTest, ChangingTheKeptCopyKeepsTheTotalAndFollowsTheTicks)
{
    const DuplicateGroup group = makeGroup('a', 3);
    // Starts with the first file kept and the other two ticked. After the third is unticked, one
    // of two is left. Keeping the third then makes the first an extra copy and ticks it, so the
    // ticks are the first and the second: two of two.
    showResults({ group });
    view();
    DuplicateGroupCard *groupCard = card(0);
    ASSERT_NE(groupCard, nullptr);
    EXPECT_EQ(groupCard->titleLabel()->text(), QStringLiteral("IMG_0001.jpg"));
    // Untick the third copy, then keep it: the old original becomes a ticked copy.
    QTest::mouseClick(groupCard->rows()[2]->checkButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(find<ThemedLabel>("duplicatesSelectionCount")->text(),
        QStringLiteral("Отмечено 1 из 2 лишних копий"));
    // The card is fetched again because the change has refreshed the list, and a row pointer from
    // before may by now show something else.
    groupCard = card(0);
    QTest::mouseClick(groupCard->rows()[2]->keepButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(model().keepPath(group), group.files()[2].path());
    EXPECT_EQ(find<ThemedLabel>("duplicatesSelectionCount")->text(),
        QStringLiteral("Отмечено 2 из 2 лишних копий"));
    groupCard = card(0);
    EXPECT_TRUE(groupCard->rows()[2]->isKeep());
    EXPECT_FALSE(groupCard->rows()[0]->isKeep());
    EXPECT_EQ(groupCard->rows()[0]->checkButton()->state(), SelectionState::on);
    EXPECT_EQ(groupCard->counterLabel()->text(), QStringLiteral("Лишние: 2 из 2"));
}

// ---- Confirmation ----

TEST_F(DuplicatesViewTest, TheSheetListsTickedCopiesGroupByGroupAndCancelKeepsTheSelection)
{
    const DuplicateGroup first = makeGroup('a', 3, 2048);
    const DuplicateGroup second = makeGroup('b', 2, 1'048'576, QStringLiteral("song.mp3"));
    // Ticks both extras of the first group and the one extra of the second. The first group's kept
    // copy is then added by hand, giving four ticked paths, of which three may appear in the
    // sheet's list.
    showResults({ first, second });
    // A ticked kept copy is never listed.
    PathSet ticked = model().selectedDuplicatePaths();
    ticked.insert(first.files()[0].path());
    model().setSelectedDuplicatePaths(ticked);
    view();
    EXPECT_FALSE(view().isConfirmationShown());
    QTest::mouseClick(find<SelectionBar>("duplicatesSelectionBar")->button(), Qt::LeftButton);
    settle();
    CleanupConfirmSheet *sheet = view().confirmationSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(view().isConfirmationShown());
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Переместить лишние копии в Корзину?"));
    EXPECT_EQ(sheet->messageLabel()->text(),
        QStringLiteral("В каждой группе остаётся минимум одна копия — выбранный оригинал. Перед перемещением "
                       "размер и SHA-256 каждой отмеченной копии проверяются ещё раз."));
    EXPECT_EQ(sheet->totalLabel()->text(),
        QStringLiteral("Выбрано к перемещению: 4 копии · ")
            + CleanCore::DisplayFormat::bytes(3 * 2048 + 1'048'576)
            + QStringLiteral(". Оригиналы остаются на месте."));
    EXPECT_EQ(sheet->confirmButton()->title(), QStringLiteral("Переместить в Корзину"));
    // The long total wraps inside the sheet rather than running past its edge.
    QLabel *total = sheet->totalLabel();
    EXPECT_LE(total->mapTo(sheet, QPoint(total->width(), 0)).x(), sheet->width());
    EXPECT_TRUE(
        total->wordWrap() || QFontMetrics(total->font()).horizontalAdvance(total->text()) <= total->width());
    // A label that wraps needs the height for its actual width. If the layout gave it less, the
    // last line would be cut off although the width was right.
    EXPECT_GE(total->height(), total->heightForWidth(total->width()));

    QAbstractItemModel *lines = sheet->listView()->model();
    // The lines follow the order of the groups and, inside a group, the order of its files. The
    // first two have the same name and size, so only the folder in the detail text tells them
    // apart.
    ASSERT_EQ(lines->rowCount(), 3);
    const QString titles[] = { "IMG_0001.jpg", "IMG_0001.jpg", "song.mp3" };
    const QString details[] = { "~/Photos/2", "~/Photos/3", "~/Photos/2" };
    const QString sizes[] = { "2 КБ", "2 КБ", "1 МБ" };
    for (int i = 0; i < 3; ++i) {
        const QModelIndex index = lines->index(i, 0);
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), titles[i]) << i;
        EXPECT_EQ(index.data(ConfirmationLineModel::DetailRole).toString(), details[i]) << i;
        EXPECT_EQ(index.data(ConfirmationLineModel::TrailingRole).toString(), sizes[i]) << i;
        EXPECT_EQ(index.data(ConfirmationLineModel::IconRole).toString(), QStringLiteral("doc.fill")) << i;
    }
    save(QStringLiteral("duplicates-confirm.png"), sheet);

    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(view().isConfirmationShown());
    EXPECT_EQ(view().confirmationSheet(), nullptr);
    // Cancelling leaves the four ticks as they were, the added one included, so the sheet can be
    // opened again without ticking anew.
    EXPECT_EQ(model().selectedDuplicatePaths().size(), 4);
    EXPECT_FALSE(model().isTrashing());
}

// The whole road on real files: a search, the sheet, the move, and the groups gone from the screen.
TEST_F(DuplicatesViewTest, ConfirmingMovesTheTickedCopiesAndEmptiedGroupsVanish)
{
    // Both sizes are above 1,048,576 bytes, so the files pass the smallest size the picker starts
    // with. They also differ in size and content, which makes two separate groups: three photos
    // and two songs.
    const QByteArray photo(1'200'000, 'p');
    const QByteArray song(1'100'000, 's');
    writeFile(QStringLiteral("Media/a/photo.jpg"), photo);
    writeFile(QStringLiteral("Media/b/photo.jpg"), photo);
    writeFile(QStringLiteral("Media/c/photo.jpg"), photo);
    writeFile(QStringLiteral("Media/a/song.mp3"), song);
    writeFile(QStringLiteral("Media/b/song.mp3"), song);
    model().addDuplicateFolder(homePath(QStringLiteral("Media")));
    view();
    QTest::mouseClick(find<StyledButton>("duplicatesScan"), Qt::LeftButton);
    ASSERT_TRUE(ModelTesting::waitFor([&] { return model().duplicatesScannedAt().has_value(); }));
    settle();
    ASSERT_EQ(model().duplicateGroups().size(), 2u);
    // The hash is worked out here independently from the file's content, so the test does not
    // simply trust what the search stored.
    EXPECT_EQ(model().duplicateGroups()[0].hash(),
        QString::fromLatin1(QCryptographicHash::hash(photo, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(find<ThemedLabel>("duplicatesSelectionCount")->text(),
        QStringLiteral("Отмечено 3 из 3 лишних копий"));
    save(QStringLiteral("duplicates-results.png"));

    QTest::mouseClick(find<SelectionBar>("duplicatesSelectionBar")->button(), Qt::LeftButton);
    settle();
    ASSERT_NE(view().confirmationSheet(), nullptr);
    // Five files in two groups leave 5 - 2 = 3 copies to move.
    EXPECT_EQ(view().confirmationSheet()->listView()->model()->rowCount(), 3);
    QTest::mouseClick(view().confirmationSheet()->confirmButton(), Qt::LeftButton);
    // The sheet closes before the move starts.
    EXPECT_FALSE(view().isConfirmationShown());
    // Both conditions are needed. Right after the click the move may not have begun, and then the
    // flag alone would already look finished; the empty list shows that the results have been
    // updated too.
    ASSERT_TRUE(
        ModelTesting::waitFor([&] { return !model().isTrashing() && model().duplicateGroups().empty(); }));
    settle();

    // The copies in folder a are expected to stay and the others to go, so exactly one copy of
    // each file must survive on disk.
    EXPECT_TRUE(QFileInfo::exists(homePath(QStringLiteral("Media/a/photo.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(homePath(QStringLiteral("Media/a/song.mp3"))));
    EXPECT_FALSE(QFileInfo::exists(homePath(QStringLiteral("Media/b/photo.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(homePath(QStringLiteral("Media/b/song.mp3"))));
    EXPECT_FALSE(shown("duplicatesSummaryCard"));
    EXPECT_FALSE(shown("duplicatesSelectionHeader"));
    EXPECT_FALSE(shown("duplicatesSelectionBar"));
    EXPECT_TRUE(shown("duplicatesNoGroupsCard"));
    // The run line still speaks of the search, with its 3 + 2 = 5 files, although the groups have
    // since been emptied by the move.
    EXPECT_TRUE(
        find<ThemedLabel>("duplicatesRunLine")->text().startsWith(QStringLiteral("Проверено файлов: 5 · ")));
    ASSERT_TRUE(model().alert().has_value());
    // The three moved files are recorded as one journal entry, because they were moved in one
    // action.
    EXPECT_EQ(model().journalEntries().size(), 1u);
}

// ---- Group card and file row ----

TEST_F(DuplicatesViewTest, TheKeptRowHasTheMarkerAndTagButNoControls)
{
    showResults({ makeGroup('a', 2) });
    view();
    DuplicateGroupCard *groupCard = card(0);
    ASSERT_NE(groupCard, nullptr);
    const auto rows = groupCard->rows();
    ASSERT_EQ(rows.size(), 2u);
    DuplicateFileRow *kept = rows[0];
    EXPECT_TRUE(kept->isKeep());
    // Visibility is asked relative to the row, so the answer depends on what the row itself shows
    // or hides and not on the scroll position.
    EXPECT_TRUE(kept->keepMarker()->isVisibleTo(kept));
    EXPECT_EQ(kept->keepMarker()->toolTip(), QStringLiteral("Этот файл остаётся"));
    EXPECT_FALSE(kept->checkButton()->isVisibleTo(kept));
    EXPECT_FALSE(kept->keepButton()->isVisibleTo(kept));
    EXPECT_TRUE(kept->keepTag()->isVisibleTo(kept));
    EXPECT_EQ(kept->keepTag()->text(), QStringLiteral("Остаётся"));
    auto keptMenu = kept->makeContextMenu();
    ASSERT_EQ(keptMenu->actions().size(), 1);
    EXPECT_EQ(keptMenu->actions()[0]->text(), QStringLiteral("Показать в Finder"));

    DuplicateFileRow *extra = rows[1];
    EXPECT_FALSE(extra->keepMarker()->isVisibleTo(extra));
    EXPECT_FALSE(extra->keepTag()->isVisibleTo(extra));
    EXPECT_TRUE(extra->checkButton()->isVisibleTo(extra));
    EXPECT_EQ(extra->checkButton()->state(), SelectionState::on);
    EXPECT_EQ(extra->checkButton()->toolTip(), QStringLiteral("Не перемещать эту копию"));
    EXPECT_EQ(extra->keepButton()->title(), QStringLiteral("Оставить"));
    EXPECT_EQ(extra->keepButton()->toolTip(),
        QStringLiteral("Оставить эту копию, а прежний оригинал отметить для перемещения"));
    EXPECT_EQ(extra->nameLabel()->text(), QStringLiteral("IMG_0001.jpg"));
    EXPECT_EQ(extra->folderLabel()->text(), QStringLiteral("~/Photos/2"));
    // makeGroup() dates the second file one day after 1 January 2024, hence 2 January.
    EXPECT_EQ(extra->modifiedLabel()->text(), QStringLiteral("изменён 2 янв. 2024"));
    EXPECT_EQ(extra->sizeLabel()->text(), QStringLiteral("2 МБ"));

    QTest::mouseClick(extra->checkButton(), Qt::LeftButton);
    settle();
    // The tick changed the model and the list was refreshed, so the row is taken from the card
    // again before its new state is read.
    extra = card(0)->rows()[1];
    EXPECT_EQ(extra->checkButton()->state(), SelectionState::off);
    EXPECT_EQ(extra->checkButton()->toolTip(), QStringLiteral("Отметить копию для перемещения в Корзину"));
}

TEST_F(DuplicatesViewTest, TheContextMenuRevealsTheFileAndKeepsACopy)
{
    const DuplicateGroup group = makeGroup('a', 2);
    showResults({ group });
    view();
    DuplicateFileRow *extra = card(0)->rows()[1];
    auto menu = extra->makeContextMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Показать в Finder"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Оставить эту копию"));
    // The action is triggered directly. Opening the menu would start an event loop of its own and
    // wait for a user.
    menu->actions()[0]->trigger();
    EXPECT_EQ(m_fileViewer->revealed, QStringList { group.files()[1].path() });

    // While an application scan runs, the menu's keep takes effect.
    setBusy([](AppModel &m) { m.setIsScanningInstalled(true); });
    extra = card(0)->rows()[1];
    extra->makeContextMenu()->actions()[1]->trigger();
    settle();
    // In this state the keep button is disabled, as the test of the busy flags shows, while the
    // menu entry still changes the kept copy.
    EXPECT_EQ(model().keepPath(group), group.files()[1].path());
    EXPECT_EQ(card(0)->titleLabel()->text(), QStringLiteral("IMG_0001.jpg"));
    EXPECT_TRUE(card(0)->rows()[1]->isKeep());
}

TEST_F(DuplicatesViewTest, TheHeaderCountsTicksOfItsOwnGroupOnly)
{
    const DuplicateGroup first = makeGroup('a', 2);
    const DuplicateGroup second = makeGroup('b', 3, 4096, QStringLiteral("notes.txt"));
    // Starts without ticks. The groups have different names, so their paths differ and a tick can
    // belong to one of them only.
    showResults({ first, second }, false);
    view();
    DuplicateGroupCard *groupCard = card(0);
    EXPECT_EQ(groupCard->counterLabel()->text(), QStringLiteral("Лишние: 0 из 1"));
    // The savings are the size of the extra copies whether or not they are ticked: one extra of 2
    // MB here.
    EXPECT_EQ(groupCard->savingsLabel()->text(), QStringLiteral("до 2 МБ"));
    EXPECT_EQ(groupCard->groupCheck()->state(), SelectionState::off);
    EXPECT_EQ(groupCard->groupCheck()->toolTip(), QStringLiteral("Отметить все лишние копии группы"));

    // The other group's tick and this group's kept copy do not count here.
    model().setSelectedDuplicatePaths(PathSet { second.files()[1].path(), first.files()[0].path() });
    settle();
    EXPECT_EQ(card(0)->counterLabel()->text(), QStringLiteral("Лишние: 0 из 1"));
    // Of the second group's two extras one is ticked, so its counter is 1 of 2 and its box is
    // mixed. The first group has a tick as well, but on its kept copy, and stays at 0 of 1.
    EXPECT_EQ(card(1)->counterLabel()->text(), QStringLiteral("Лишние: 1 из 2"));
    EXPECT_EQ(card(1)->groupCheck()->state(), SelectionState::mixed);
    EXPECT_EQ(card(1)->groupCheck()->toolTip(), QStringLiteral("Отметить все лишние копии группы"));

    QTest::mouseClick(card(0)->groupCheck(), Qt::LeftButton);
    settle();
    EXPECT_EQ(card(0)->counterLabel()->text(), QStringLiteral("Лишние: 1 из 1"));
    EXPECT_EQ(card(0)->groupCheck()->state(), SelectionState::on);
    EXPECT_EQ(card(0)->groupCheck()->toolTip(), QStringLiteral("Снять отметку со всех лишних копий группы"));

    // Lasts until the end of the test, so the picture saved next is taken in the dark appearance.
    TestSupport::ScopedAppearance dark(true);
    save(QStringLiteral("duplicates-results-dark.png"));
}

TEST(DuplicateGroupCardText, TheContentLineInflectsAndShortensTheHash)
{
    // Builds a group with no fixture, model or window, since contentLine() is static and needs
    // only the data. The files have no date, which the line does not use.
    const auto groupOf = [](int files, const QString &hash) {
        std::vector<DuplicateFile> list;
        for (int i = 0; i < files; ++i)
            list.emplace_back(QStringLiteral("/data/%1.bin").arg(i), 1536, std::nullopt);
        return DuplicateGroup(hash, 1536, list);
    };
    // Sixteen distinct characters and 48 zeros make the usual 64. The line keeps the first ten,
    // 0123456789, so the check would notice if more or fewer were taken.
    const QString hash = QStringLiteral("0123456789abcdef") + QString(48, QLatin1Char('0'));
    EXPECT_EQ(DuplicateGroupCard::contentLine(groupOf(2, hash)),
        QStringLiteral("2 копии одного содержимого · 1,5 КБ каждая · SHA-256 0123456789…"));
    EXPECT_EQ(DuplicateGroupCard::contentLine(groupOf(5, hash)),
        QStringLiteral("5 копий одного содержимого · 1,5 КБ каждая · SHA-256 0123456789…"));
    EXPECT_EQ(DuplicateGroupCard::contentLine(groupOf(21, hash)),
        QStringLiteral("21 копия одного содержимого · 1,5 КБ каждая · SHA-256 0123456789…"));
    // A hash shorter than ten characters is shown whole, still followed by the ellipsis, and is
    // not read past its end.
    EXPECT_EQ(DuplicateGroupCard::contentLine(groupOf(2, QStringLiteral("abc"))),
        QStringLiteral("2 копии одного содержимого · 1,5 КБ каждая · SHA-256 abc…"));
}

TEST(DuplicateGroupCardText, TheHeaderShowsTheKeptCopyElseTheSuggestedOne)
{
    // The newer file is listed first on purpose. The suggestion must then be the second one, which
    // proves that it goes by date and not by position.
    const DuplicateGroup group(QString(64, QLatin1Char('c')), 10,
        { DuplicateFile(QStringLiteral("/data/new.txt"), 10,
              QDateTime(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc())),
            DuplicateFile(QStringLiteral("/data/old.txt"), 10,
                QDateTime(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc())) });
    EXPECT_EQ(DuplicateGroupCard::keptCopy(group, QStringLiteral("/data/new.txt"))->path(),
        QStringLiteral("/data/new.txt"));
    // A kept path that is not in the group falls back to the suggested copy, so the header has a
    // file to name even when the stored choice no longer matches.
    EXPECT_EQ(DuplicateGroupCard::keptCopy(group, QStringLiteral("/elsewhere.txt"))->path(),
        QStringLiteral("/data/old.txt"));
}

TEST_F(DuplicatesViewTest, AFileWithoutADateShowsOnlyItsFolder)
{
    // The dated file comes first and is kept, so the undated one is the second row. The dot
    // between folder and date has to vanish with the date, or it would be left hanging after the
    // folder.
    const DuplicateGroup group(hashOf('d'), 4096,
        { DuplicateFile(homePath(QStringLiteral("A/x.txt")), 4096, day(2023, 5, 1)),
            DuplicateFile(homePath(QStringLiteral("B/x.txt")), 4096, std::nullopt) });
    showResults({ group });
    view();
    DuplicateFileRow *undated = card(0)->rows()[1];
    EXPECT_EQ(undated->folderLabel()->text(), QStringLiteral("~/B"));
    EXPECT_FALSE(undated->modifiedLabel()->isVisibleTo(undated));
    EXPECT_FALSE(undated->findChild<QWidget *>(QStringLiteral("duplicateDateDot"))->isVisibleTo(undated));
    DuplicateFileRow *dated = card(0)->rows()[0];
    EXPECT_TRUE(dated->modifiedLabel()->isVisibleTo(dated));
    EXPECT_TRUE(dated->findChild<QWidget *>(QStringLiteral("duplicateDateDot"))->isVisibleTo(dated));
}

TEST_F(DuplicatesViewTest, LongNamesAreShortenedButTheDateNever)
{
    // Thirty wide Cyrillic letters and forty narrow Latin ones make the folder too long for the
    // window, and the name has 124 characters. Both must give way so that the date keeps its full
    // width.
    const QString longFolder = QStringLiteral("Documents/") + QString(30, QChar(0x0444)) + QStringLiteral("/")
        + QString(40, QLatin1Char('f'));
    const QString longName = QString(120, QLatin1Char('n')) + QStringLiteral(".pdf");
    const DuplicateGroup group(hashOf('e'), 4096,
        { DuplicateFile(homePath(longFolder + QStringLiteral("/") + longName), 4096, day(2022, 2, 2)),
            DuplicateFile(
                homePath(longFolder + QStringLiteral("/copy/") + longName), 4096, day(2023, 3, 3)) });
    showResults({ group });
    // The first call to view() in this test, so the narrow size takes effect.
    view(QSize(760, 820));
    DuplicateFileRow *row = card(0)->rows()[1];
    // A width below the size hint means that the label received less than its full text needs and
    // has to shorten it. For the date the opposite is required.
    EXPECT_LT(row->nameLabel()->width(), row->nameLabel()->sizeHint().width());
    EXPECT_LT(row->folderLabel()->width(), row->folderLabel()->sizeHint().width());
    EXPECT_GE(row->modifiedLabel()->width(), row->modifiedLabel()->sizeHint().width());
    EXPECT_EQ(row->height(), DuplicateFileRow::heightFor(false));
    EXPECT_LT(card(0)->titleLabel()->width(), card(0)->titleLabel()->sizeHint().width());
    save(QStringLiteral("duplicates-narrow-long-names.png"));
}

// A row gives a short name exactly the width it asks for; it must be drawn whole, not cut.
TEST(DuplicateFileRowText, ANameAtItsOwnWidthIsDrawnWhole)
{
    for (const char *name : { "photo.jpg", "IMG_0001.jpg", "Отчёт за март.pdf", "song.mp3" }) {
        ThemedLabel label(QString::fromUtf8(name), Typography::font(12.5, QFont::Medium), Theme::label());
        label.setElideMode(Qt::ElideMiddle);
        ThemedLabel wide(QString::fromUtf8(name), Typography::font(12.5, QFont::Medium), Theme::label());
        wide.setElideMode(Qt::ElideMiddle);
        label.resize(label.sizeHint());
        // The second label has 200 points to spare and therefore cannot be shortened. Its left
        // part, cut to the size of the first, must match pixel by pixel; an ellipsis in the exact
        // label would show as a difference.
        wide.resize(label.sizeHint().width() + 200, label.sizeHint().height());
        const QImage exact = TestSupport::render(&label);
        const QImage roomy = TestSupport::render(&wide).copy(QRect(QPoint(0, 0), exact.size()));
        EXPECT_EQ(exact, roomy) << name;
    }
}

// The selection bar's summary wraps onto two lines at most; at the width it asks for it takes one.
TEST(DuplicateFileRowText, AWrappingTextAtItsOwnWidthStaysOnOneLine)
{
    for (const char *text : { "Выбрано к перемещению: 3 копии · 3,34 МБ",
             "Выбрано к перемещению: 21 копия · 1,5 ГБ", "Проверено: 12345 файлов" }) {
        // Zero stands for wrapping without a limit and 2 for a limit of two lines. Both ways must
        // agree that the text fits on one line at the width it asks for.
        for (const int lines : { 0, 2 }) {
            ThemedLabel label(QString::fromUtf8(text), Typography::font(13, QFont::Medium), Theme::label());
            if (lines == 0)
                label.setWrapping(true);
            else
                label.setMaximumLineCount(lines);
            const int oneLine = QFontMetrics(label.font()).height();
            // If the size hint were rounded down by even a fraction of a pixel, the last word
            // would move to a second line and the height would double.
            EXPECT_EQ(label.heightForWidth(label.sizeHint().width()), oneLine) << text << " " << lines;
        }
    }
}

TEST_F(DuplicatesViewTest, CardsAreAsTallAsTheListReservesForThem)
{
    // Two, four and three copies give three different card heights, so a list that assumed one
    // height for all rows would be caught.
    showResults({ makeGroup('a', 2), makeGroup('b', 4, 1024, QStringLiteral("b.txt")),
        makeGroup('c', 3, 512, QStringLiteral("c.txt")) });
    view();
    for (int i = 0; i < 3; ++i) {
        DuplicateGroupCard *groupCard = card(i);
        ASSERT_NE(groupCard, nullptr);
        // The space between cards belongs to the row: 13 points below the first two, none below
        // the last. A card that left it out would not match the height reserved for it.
        const int gap = i < 2 ? 13 : 0;
        EXPECT_EQ(groupCard->height(), list()->rowRect(i).height()) << i;
        // The laid-out card needs exactly what the list gives it.
        EXPECT_EQ(groupCard->sizeHint().height(), list()->rowRect(i).height()) << i;
        EXPECT_EQ(groupCard->bottomGap(), gap) << i;
    }
}

TEST(DuplicateMetricLayout, AWideFigureShrinksToSeventyPercentAtMost)
{
    TestSupport::Canvas canvas;
    // The canvas is its parent and deletes it.
    auto *metric = new DuplicateMetric(QStringLiteral("internaldrive"), Theme::accent(),
        QStringLiteral("1023,99 ГБ и ещё немного"), QStringLiteral("можно освободить"), &canvas);
    canvas.resize(600, 80);
    TestSupport::showAndWait(&canvas);
    metric->setGeometry(0, 0, metric->sizeHint().width(), metric->sizeHint().height());
    EXPECT_DOUBLE_EQ(metric->valuePoints(), DuplicateMetric::kValuePoints);

    // The 45 points are the part of the width that does not go to the figure, so the rest is the
    // figure's width at full size.
    const int natural = metric->sizeHint().width() - 45;
    // With 85 percent of its width the figure has to shrink, but not as far as the limit, so its
    // size lies strictly between the two bounds.
    metric->resize(45 + natural * 85 / 100, metric->height());
    EXPECT_LT(metric->valuePoints(), DuplicateMetric::kValuePoints);
    EXPECT_GT(metric->valuePoints(), DuplicateMetric::kValuePoints * DuplicateMetric::kMinimumScale);

    // A third of the width would call for a much smaller size. The figure stops at the minimum
    // scale instead, so that it stays readable.
    metric->resize(45 + natural / 3, metric->height());
    EXPECT_DOUBLE_EQ(metric->valuePoints(), DuplicateMetric::kValuePoints * DuplicateMetric::kMinimumScale);
}

// ---- Long lists ----

TEST_F(DuplicatesViewTest, TwentyThousandGroupsMakeOnlyTheCardsInView)
{
    std::vector<DuplicateGroup> groups;
    groups.reserve(20000);
    for (int i = 0; i < 20000; ++i) {
        // The number is written in decimal and padded with zeros to 64 digits, which gives each
        // group a hash of the right length that can be worked out again from its index.
        const QString hash = QStringLiteral("%1").arg(i, 64, 10, QLatin1Char('0'));
        groups.emplace_back(hash, 4096,
            std::vector<DuplicateFile> {
                DuplicateFile(homePath(QStringLiteral("G/%1/a.txt").arg(i)), 4096, day(2020, 1, 1)),
                DuplicateFile(homePath(QStringLiteral("G/%1/b.txt").arg(i)), 4096, day(2021, 1, 1)) });
    }
    showResults(std::move(groups));
    view();
    VirtualList *groupList = list();
    EXPECT_EQ(groupList->count(), 20000);
    // The cards made depend on the height of the window and not on the number of groups. The upper
    // bound leaves room for a few cards kept ready beyond the visible part.
    const int made = groupList->rowWidgetCount();
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 30);
    // Counts the cards among all descendants of the view, hidden ones too. Equal numbers show that
    // none was created outside the list's own count and left behind.
    EXPECT_EQ(int(view().findChildren<DuplicateGroupCard *>().size()), made);
    EXPECT_EQ(find<ThemedLabel>("duplicatesSelectionCount")->text(),
        QStringLiteral("Отмечено 20000 из 20000 лишних копий"));

    // Scrolling to the end rebinds the same few cards to the last groups.
    auto *page = find<SectionPage>("duplicatesPage");
    // The page does the scrolling and the list only follows, so the bar of the page is moved.
    // card() is not used here, because it would scroll by itself and hide a list that fails to
    // follow.
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    settle();
    auto *last = static_cast<DuplicateGroupCard *>(groupList->rowWidget(19999));
    ASSERT_NE(last, nullptr);
    // Checks the content as well as the existence of the card: a reused card that kept its old
    // group would still be there, but with another hash.
    EXPECT_EQ(last->group()->hash(), QStringLiteral("%1").arg(19999, 64, 10, QLatin1Char('0')));
    EXPECT_EQ(last->rows()[1]->folderLabel()->text(), QStringLiteral("~/G/19999"));
    EXPECT_LT(groupList->rowWidgetCount(), 40);
    // The first row has no card any more, so cards really were given up when their rows went out
    // of view.
    EXPECT_EQ(groupList->rowWidget(0), nullptr);
    save(QStringLiteral("duplicates-20000-end.png"));

    // A tick deep in the list reaches the model and the header.
    QTest::mouseClick(last->rows()[1]->checkButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(model().selectedDuplicatePaths().size(), 19999);
    EXPECT_EQ(find<ThemedLabel>("duplicatesSelectionCount")->text(),
        QStringLiteral("Отмечено 19999 из 20000 лишних копий"));
    // The same card is read after the refresh without being fetched again. The scroll position has
    // not changed, so it must still show the last group.
    EXPECT_EQ(last->rows()[1]->checkButton()->state(), SelectionState::off);
}

// ---- Platform services ----

// What a run of the folder dialog showed; filled while it is up.
struct FolderDialogRun {
    // Stays false if the dialog did not come up, so a test can tell that case from a dialog with
    // wrong contents.
    bool shown = false;
    // Canonical, since a temporary home may be reached through a symbolic link and the plain paths
    // would then differ.
    QString directory;
    // The name field as the dialog opened it, read before the driver clicks on anything.
    QString lineEdit;
    bool hasMessage = false;
    // Read after the folders are picked and just before the click; it stays false in a run that
    // cancels.
    bool acceptEnabled = false;
};

// Once the folder dialog is up: clicks `names` in its list in that order (the later ones with Ctrl
// held, as a user picks several) and presses its accept button; with no names it is cancelled.
void driveFolderDialog(const QStringList &names, FolderDialogRun &run, const QString &screenshot = {})
{
    // The dialog comes up in a nested event loop; until it is there, look again on the next turns.
    auto attempt = std::make_shared<std::function<void(int)>>();
    *attempt = [names, &run, screenshot, attempt](int triesLeft) {
        // The dialog may not be up yet when this first runs. It tries again every 5 milliseconds,
        // and with the 2000 tries given below that makes about 10 seconds before it goes on and
        // reports the failure.
        if (!qobject_cast<DuplicateFolderDialog *>(QApplication::activeModalWidget()) && triesLeft > 0) {
            QTimer::singleShot(5, [attempt, triesLeft] { (*attempt)(triesLeft - 1); });
            return;
        }
        // The steps are in a function of their own because a failed ASSERT returns from the
        // function it stands in. It then leaves only this one, and the lines after the call still
        // close the dialog. Otherwise the test would hang in the dialog's event loop.
        auto drive = [&] {
            auto *dialog = qobject_cast<DuplicateFolderDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            run.shown = true;
            run.directory = QDir(dialog->directory()).canonicalPath();
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Добавить папки для поиска дубликатов"));
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
            EXPECT_TRUE(dialog->testOption(QFileDialog::ReadOnly));
            EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Добавить"));
            // An object name from Qt's own file dialog. It is found only when Qt draws the dialog
            // itself, so a native dialog would fail here.
            auto *lineEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(lineEdit, nullptr);
            run.lineEdit = lineEdit->text();
            for (QLabel *label : dialog->findChildren<QLabel *>()) {
                if (label->isVisible()
                    && label->text()
                        == QStringLiteral("Выберите папки, в которых нужно искать одинаковые файлы"))
                    run.hasMessage = true;
            }
            // Nothing is pressed in this case; the clean-up after the steps rejects the dialog,
            // which is how the cancelled run comes about.
            if (names.isEmpty())
                return;
            auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
            ASSERT_NE(list, nullptr);
            // Looks a folder up by the text shown and returns an invalid index while it is not
            // listed. The rows are counted below the list's root index, because the model holds
            // more than the folder on display.
            auto rowOf = [list](const QString &name) {
                const QAbstractItemModel *model = list->model();
                for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
                    const QModelIndex index = model->index(row, 0, list->rootIndex());
                    if (index.data().toString() == name)
                        return index;
                }
                return QModelIndex();
            };
            // The dialog lists the folder on a thread of its own.
            ASSERT_TRUE(ModelTesting::waitFor([&] {
                return std::all_of(
                    names.begin(), names.end(), [&](const QString &n) { return rowOf(n).isValid(); });
            }));
            for (qsizetype i = 0; i < names.size(); ++i) {
                // Looked up again for each click, as the rows may have been sorted anew since the
                // wait ended.
                const QModelIndex index = rowOf(names[i]);
                list->scrollTo(index);
                // The first click has no modifier and so replaces whatever the dialog had
                // selected; the later ones add to it. The row is scrolled into view before this,
                // because a click needs a position inside the viewport.
                QTest::mouseClick(list->viewport(), Qt::LeftButton,
                    i == 0 ? Qt::NoModifier : Qt::ControlModifier, list->visualRect(index).center());
            }
            if (!screenshot.isEmpty())
                dialog->grab().save(outputPath(screenshot));
            // Found by its text, which the check of the accept label above has already confirmed.
            QPushButton *accept = nullptr;
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->text() == QStringLiteral("Добавить"))
                    accept = button;
            }
            ASSERT_NE(accept, nullptr);
            run.acceptEnabled = accept->isEnabled();
            // Ends the dialog's event loop, so what the test needs to know about the dialog has to
            // be noted before this click.
            QTest::mouseClick(accept, Qt::LeftButton);
        };
        drive();
        // Whatever went wrong above, the dialog must not stay up.
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
        *attempt = nullptr;
    };
    // Only queues the first attempt. Call this before the code that opens the dialog: that call
    // blocks, and the attempt runs inside the dialog's own loop. The run object is held by
    // reference and must live until the dialog has closed.
    QTimer::singleShot(0, [attempt] { (*attempt)(2000); });
}

// The canonical paths, one per line, so that a failure shows them.
std::string canonical(const QStringList &paths)
{
    // A folder that does not exist has an empty canonical path, so compare folders that are on
    // disk; two missing ones would look equal.
    QStringList result;
    for (const QString &path : paths)
        result << QDir(path).canonicalPath();
    return result.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DuplicatesViewTest, TheFolderDialogChoosesSeveralFoldersAtOnceInTheOrderItListsThem)
{
    const QString start = makeFolder(QStringLiteral("Downloads"));
    const QString alpha = makeFolder(QStringLiteral("Downloads/alpha"));
    const QString beta = makeFolder(QStringLiteral("Downloads/beta"));
    const QString gamma = makeFolder(QStringLiteral("Downloads/gamma"));
    // Left unpicked, so that a dialog that returned everything it lists would fail the comparison
    // below.
    makeFolder(QStringLiteral("Downloads/delta"));

    FolderDialogRun cancelled;
    // The driver has to be queued first, as the next call does not return until the dialog is
    // closed.
    driveFolderDialog({}, cancelled);
    EXPECT_TRUE(DuplicatesView::chooseWithDialog(nullptr, start).isEmpty());
    EXPECT_TRUE(cancelled.shown);
    EXPECT_TRUE(cancelled.hasMessage);
    EXPECT_EQ(cancelled.directory, QDir(start).canonicalPath());

    FolderDialogRun chosen;
    // Clicked in the order gamma, alpha, beta but returned as alpha, beta, gamma. The order of the
    // list decides, not the order of the clicks.
    driveFolderDialog({ "gamma", "alpha", "beta" }, chosen, QStringLiteral("duplicates-folder-dialog.png"));
    const QStringList result = DuplicatesView::chooseWithDialog(nullptr, start);
    EXPECT_TRUE(chosen.acceptEnabled);
    EXPECT_EQ(canonical(result), canonical({ alpha, beta, gamma }));
}

TEST_F(DuplicatesViewTest, EachRemoveButtonIsNamedAfterItsFolder)
{
    // Both folders end in Music, so a name made from the last part alone would be the same for
    // both buttons. The path with the tilde tells them apart for someone who hears the names.
    const QString music = makeFolder(QStringLiteral("Music"));
    const QString work = makeFolder(QStringLiteral("Documents/Music"));
    model().addDuplicateFolder(music);
    model().addDuplicateFolder(work);
    view();
    QStringList names;
    for (QWidget *chip : find<DuplicateFolderGrid>("duplicateFolderGrid")->chips()) {
        PlainButton *remove = static_cast<DuplicateFolderChip *>(chip)->removeButton();
        names << QAccessible::queryAccessibleInterface(remove)->text(QAccessible::Name);
        // What is seen stays as it was.
        EXPECT_EQ(remove->toolTip(), QStringLiteral("Убрать папку из поиска"));
    }
    EXPECT_EQ(names,
        (QStringList { QStringLiteral("Убрать папку из поиска: ~/Music"),
            QStringLiteral("Убрать папку из поиска: ~/Documents/Music") }));
}

TEST_F(DuplicatesViewTest, TheFolderDialogShowsEveryColumnInRussian)
{
    const QString start = makeFolder(QStringLiteral("Downloads"));
    const QString inner = makeFolder(QStringLiteral("Downloads/alpha"));
    DuplicateFolderDialog dialog(nullptr, start);
    dialog.setViewMode(QFileDialog::Detail);
    // Shown without exec(), so the test keeps control and can examine the window while it is open.
    // No driver is needed.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_LE(dialog.width(), dialog.screen()->availableGeometry().width());
    EXPECT_LE(dialog.height(), dialog.screen()->availableGeometry().height());
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(tree, nullptr);
    const QAbstractItemModel *model = tree->model();
    QModelIndex row;
    ASSERT_TRUE(ModelTesting::waitFor([&] {
        // The folder is listed in the background, so the rows are gone through again on each poll
        // until the entry is there.
        for (int r = 0; r < model->rowCount(tree->rootIndex()); ++r) {
            const QModelIndex index = model->index(r, 0, tree->rootIndex());
            if (index.data().toString() == QStringLiteral("alpha"))
                row = index;
        }
        return row.isValid();
    }));
    // Type and date as the rest of the program writes them, whatever the machine's locale.
    EXPECT_EQ(row.siblingAtColumn(2).data().toString(), QStringLiteral("Папка"));
    // The file model's columns are name, size, type and date, so the date is at index 3 and the
    // type at index 2.
    const QString date = row.siblingAtColumn(3).data().toString();
    EXPECT_EQ(date, CleanCore::DisplayFormat::dateTime(QFileInfo(inner).lastModified()));
    // Every column fits in the view at the size the dialog opens with, the dates unclipped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QHeaderView *header = tree->header();
    EXPECT_LE(header->length(), header->viewport()->width());
    // Fitting all columns into the view would be easy if the dates were cut, so the date column is
    // measured against its text as well.
    EXPECT_GE(header->sectionSize(3), tree->fontMetrics().horizontalAdvance(date));
    dialog.grab().save(outputPath(QStringLiteral("duplicates-folder-dialog-detail.png")));
}

TEST_F(DuplicatesViewTest, ThreeFoldersChosenInOneGoAreAllAdded)
{
    makeFolder(QStringLiteral("Downloads"));
    const QString alpha = makeFolder(QStringLiteral("Downloads/alpha"));
    const QString beta = makeFolder(QStringLiteral("Downloads/beta"));
    const QString gamma = makeFolder(QStringLiteral("Downloads/gamma"));
    // Puts the real dialog in place of the recording chooser, so this test covers the way from the
    // button through the dialog to the model.
    view().setFolderChooser(&DuplicatesView::chooseWithDialog);
    FolderDialogRun run;
    driveFolderDialog({ "beta", "gamma", "alpha" }, run);
    QTest::mouseClick(find<StyledButton>("duplicatesAddFolder"), Qt::LeftButton);
    // The click has only queued the opening. The dialog comes up, is driven and closes inside this
    // call, so the results are ready when it returns.
    settle();
    ASSERT_TRUE(run.shown);
    EXPECT_EQ(canonical(model().duplicateFolders()), canonical({ alpha, beta, gamma }));
    EXPECT_FALSE(model().alert().has_value());
    // One chip per folder. Had only the first or the last of the chosen folders been passed on,
    // the number would be lower.
    EXPECT_EQ(find<DuplicateFolderGrid>("duplicateFolderGrid")->chips().size(), 3u);
}

TEST_F(DuplicatesViewTest, TheFolderDialogOpensInAFolderThatExists)
{
    // No Downloads in this home: the dialog opens in the nearest folder that exists, with an empty
    // name field, so Return does not complain about a missing folder.
    const QString documents = makeFolder(QStringLiteral("Documents"));
    struct Case {
        QString start;
        QString expected;
    };
    // A missing Downloads leads to the home above it. For Documents/gone/deeper two levels are
    // missing and Documents is the nearest one left. An empty path leads to the home directory of
    // the process, which is asked from Qt and not from the fixture.
    const std::vector<Case> cases {
        { homePath(QStringLiteral("Downloads")), home() },
        { homePath(QStringLiteral("Documents/gone/deeper")), documents },
        { QString(), QDir::homePath() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start.toStdString());
        // The rule is checked by itself first and then through the open dialog, so a failure shows
        // whether the choice of the folder or the dialog is at fault.
        EXPECT_EQ(canonical({ DuplicateFolderDialog::existingStart(c.start) }), canonical({ c.expected }));
        FolderDialogRun run;
        driveFolderDialog({}, run);
        DuplicatesView::chooseWithDialog(nullptr, c.start);
        EXPECT_TRUE(run.shown);
        EXPECT_EQ(run.directory.toStdString(), canonical({ c.expected }));
        EXPECT_EQ(run.lineEdit, QString());
    }
}

// ---- Text from disk ----

const auto &kHostileNames = TestSupport::hostileNames();

TEST_F(DuplicatesViewTest, NamesAndPathsFromDiskShowAsPlainTextInLabelsAndTooltips)
{
    // Names read from a folder keep bytes that are not UTF-8 as lone surrogates; they show as U+FFFD.
    std::vector<TestSupport::HostileName> names = kHostileNames;
    names.push_back(
        { "bytes of a name on disk", CleanCore::PathBytes::decoded(QByteArrayLiteral("raw\xff\xfe")) });
    QStringList folders;
    std::vector<DuplicateGroup> groups;
    char fill = 'a';
    for (const auto &[what, name] : names) {
        folders << homePath(name);
        // The letter moves on with each name, so the groups get different hashes and their kept
        // copies are not mixed up.
        groups.push_back(DuplicateGroup(hashOf(fill++), 4096,
            { DuplicateFile(homePath(name + QStringLiteral("/") + name), 4096, day(2024, 1, 1)),
                DuplicateFile(homePath(QStringLiteral("Копии/") + name), 4096, day(2024, 1, 2)) }));
    }
    // Sets the list directly. These folders do not exist on disk, so they are not offered through
    // addDuplicateFolder(), which checks what it is given.
    model().setDuplicateFolders(folders);
    showResults(std::move(groups));
    view();

    const auto chips = find<DuplicateFolderGrid>("duplicateFolderGrid")->chips();
    ASSERT_EQ(chips.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto &[what, name] = names[i];
        SCOPED_TRACE(what);
        const QString folder = homePath(name);
        auto *path = chips[i]->findChild<ThemedLabel *>(QStringLiteral("duplicateFolderPath"));
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->textFormat(), Qt::PlainText);
        EXPECT_EQ(path->text(), CleanCore::PathBytes::displayText(QStringLiteral("~/") + name));
        // The tooltip is always read as rich text, and that rich text says exactly the path as shown.
        const QString shownFolder = CleanCore::PathBytes::displayText(folder);
        const QString tip = path->toolTip();
        EXPECT_TRUE(Qt::mightBeRichText(tip)) << tip.toStdString();
        // This document hides the fixture's shown() for the rest of the loop body. It reads the
        // tooltip as a tooltip window would and gives back the text a person sees, so markup
        // inside a name must come out as plain characters.
        QTextDocument shown;
        shown.setHtml(tip);
        EXPECT_EQ(shown.toPlainText(), shownFolder) << tip.toStdString();
        EXPECT_EQ(path->accessibleDescription(), shownFolder);

        DuplicateGroupCard *group = card(int(i));
        ASSERT_NE(group, nullptr);
        const auto rows = group->rows();
        ASSERT_EQ(rows.size(), 2u);
        // "</b>" holds a slash, so that name is a folder and a file inside it.
        const QString relative = name + QStringLiteral("/") + name;
        // Takes the part after the last slash. For the name "</b>" the relative path is
        // "</b>/</b>", so the file is called "b>" and the folder shown is "~/</b>/<".
        TestSupport::expectPlainText(group->titleLabel(), relative.section(QLatin1Char('/'), -1));
        // A line break inside a name would otherwise push the text onto a second line and break
        // the fixed height of the row.
        EXPECT_FALSE(rows[0]->nameLabel()->shownLines().join(QString()).contains(QLatin1Char('\n')));
        EXPECT_EQ(rows[0]->nameLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(rows[0]->nameLabel()->text(),
            CleanCore::PathBytes::displayText(relative.section(QLatin1Char('/'), -1)));
        EXPECT_EQ(rows[0]->folderLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(rows[0]->folderLabel()->text(),
            CleanCore::PathBytes::displayText(
                QStringLiteral("~/") + relative.section(QLatin1Char('/'), 0, -2)));
    }
    save(QStringLiteral("duplicates-hostile-names.png"));
}

// The sequence that once crashed the applications list, on the duplicates: keyboard ticks far down the
// list, the global check box, the sheet cancelled with Escape, opened again and confirmed with Return.
// The move disables the focused check box while the list rebinds; under AddressSanitizer a card or
// list entry used after it was recycled shows there.
TEST_F(DuplicatesViewTest, KeyboardTicksAndAMoveFromTheSheetLeaveEveryRowUsable)
{
    constexpr int kGroups = 30;
    for (int group = 0; group < kGroups; ++group) {
        // Each group has a size of its own, from 1,050,000 bytes up, which is above the smallest
        // size of 1,048,576. The fill letter repeats after 26 groups, so groups 0 and 26 hold the
        // same letter and are kept apart by their length.
        const QByteArray content(1'050'000 + group, char('a' + group % 26));
        for (int copy = 0; copy < 3; ++copy)
            writeFile(
                QStringLiteral("Media/%1/file%2.bin").arg(copy).arg(group, 2, 10, QLatin1Char('0')), content);
    }
    model().addDuplicateFolder(homePath(QStringLiteral("Media")));
    view(QSize(1100, 720));
    QTest::mouseClick(find<StyledButton>("duplicatesScan"), Qt::LeftButton);
    ASSERT_TRUE(ModelTesting::waitFor([&] { return model().duplicatesScannedAt().has_value(); }));
    settle();
    ASSERT_EQ(model().duplicateGroups().size(), std::size_t(kGroups));

    const auto isFileCheck = [](const QWidget *widget) {
        return widget && widget->objectName() == QLatin1String("duplicateFileCheck");
    };
    // Focus is set on the list as if by the Tab key, and the loop below goes on from there to the
    // first tick box. It stops after six presses, so a lost focus ends in a failed assertion and
    // not in an endless loop.
    list()->setFocus(Qt::TabFocusReason);
    settle();
    for (int i = 0; i < 6 && !isFileCheck(QApplication::focusWidget()); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
    }
    ASSERT_TRUE(isFileCheck(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    // Further down, so that cards are recycled while one keeps the focus.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        // Tab also stops at other controls, such as the keep buttons. Space is sent only to a tick
        // box, or it would press one of those and change the kept copy.
        if (isFileCheck(QApplication::focusWidget())) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            settle();
        }
    }
    ASSERT_TRUE(isFileCheck(QApplication::focusWidget()));

    auto *global = find<CheckButton>("duplicatesGlobalCheck");
    // The keys have left an unknown mix of ticks. If everything happens to be ticked, the first
    // click clears it, so the click that follows ends with all ticked from any starting state.
    if (global->state() == SelectionState::on)
        QTest::mouseClick(global, Qt::LeftButton);
    QTest::mouseClick(global, Qt::LeftButton);
    settle();
    // Each group of three has two extras, so 2 * 30 = 60 paths.
    ASSERT_EQ(model().selectedDuplicatePaths().size(), 2 * kGroups);

    auto *bar = find<SelectionBar>("duplicatesSelectionBar");
    QTest::mouseClick(bar->button(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(view().isConfirmationShown());
    // A key sent before the window is on the screen could be lost, so the sheet must be exposed
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view().confirmationSheet()));
    QTest::keyClick(view().confirmationSheet(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(view().isConfirmationShown());

    QTest::mouseClick(bar->button(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(view().isConfirmationShown());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view().confirmationSheet()));
    QTest::keyClick(view().confirmationSheet(), Qt::Key_Return);
    // The window manager hands the activation back as the sheet goes, before the screen rebinds its
    // rows for the move: the focused check box is then the application's focus widget.
    QApplication::setActiveWindow(&view());
    settle();
    ASSERT_TRUE(ModelTesting::waitFor([&] { return !model().isTrashing(); }));
    settle();
    EXPECT_TRUE(model().duplicateGroups().empty());
    // All 60 copies were moved in one action and are recorded as one entry.
    EXPECT_EQ(model().journalEntries().size(), 1u);
    // One copy of each group is left.
    qsizetype left = 0;
    for (int copy = 0; copy < 3; ++copy)
        left += QDir(homePath(QStringLiteral("Media/%1").arg(copy))).entryList(QDir::Files).size();
    // There were 3 * 30 = 90 files and 60 were moved. The rest is counted over the three folders
    // together, so the check does not depend on which copy of a group was kept.
    EXPECT_EQ(left, kGroups);
}

TEST_F(DuplicatesViewTest, CopyGroupAndGlobalBoxesTickAlikeByClickSpaceAndTheToggleAction)
{
    const DuplicateGroup first = makeGroup('a', 3);
    const DuplicateGroup second = makeGroup('b', 2, 1'048'576, QStringLiteral("song.mp3"));
    showResults({ first, second }, false);
    view();
    auto *global = find<CheckButton>("duplicatesGlobalCheck");
    // Finds the box by the path of its file, fetching the card anew each time. A row can be
    // without a file, which is why that is tested before the path is read. It looks in the first
    // card only, so it serves paths of the first group.
    auto copyBox = [this](const QString &path) -> CheckButton * {
        for (DuplicateFileRow *row : card(0)->rows()) {
            if (row->file() && row->file()->path() == path)
                return row->checkButton();
        }
        ADD_FAILURE() << "no row for " << path.toStdString();
        return nullptr;
    };
    // The steps go from one copy to its group and then to the whole list, and each takes up the
    // state the last one left: one tick makes the group mixed, the group's box completes it to
    // two, and the global box adds the third.
    for (const auto &way : TestSupport::toggleWays()) {
        SCOPED_TRACE(way.name);
        way.toggle(copyBox(first.files()[1].path()));
        settle();
        EXPECT_EQ(model().selectedDuplicatePaths(), PathSet { first.files()[1].path() });
        EXPECT_EQ(card(0)->groupCheck()->state(), SelectionState::mixed);

        way.toggle(card(0)->groupCheck());
        settle();
        EXPECT_EQ(
            model().selectedDuplicatePaths(), (PathSet { first.files()[1].path(), first.files()[2].path() }));
        EXPECT_EQ(global->state(), SelectionState::mixed);

        way.toggle(global);
        settle();
        EXPECT_EQ(model().selectedDuplicatePaths(),
            (PathSet { first.files()[1].path(), first.files()[2].path(), second.files()[1].path() }));
        // Clears the selection again, so that the next way of toggling starts from the same empty
        // state.
        way.toggle(global);
        settle();
        EXPECT_TRUE(model().selectedDuplicatePaths().isEmpty());
        EXPECT_EQ(card(0)->groupCheck()->state(), SelectionState::off);
    }
}
