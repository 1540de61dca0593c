// The applications screen driven through its controls, with the model on a fake home or with the
// model's fields set directly: what shows in each state, filters and orderings, ticks, busy flags, the
// confirmation sheet and the model call it makes, and a list of 20,000 applications.

#include "Components/Card.h"
#include "Components/CheckButton.h"
#include "Components/CleanupConfirmSheet.h"
#include "Components/EmptyState.h"
#include "Components/NoticeBanner.h"
#include "Components/PageHeader.h"
#include "Components/PlainButton.h"
#include "Components/ProgressStrip.h"
#include "Components/SearchField.h"
#include "Components/SelectionBar.h"
#include "Components/StyledButton.h"
#include "Components/TagView.h"
#include "Components/ThemedLabel.h"
#include "Desktop/FileViewer.h"
#include "HostileNames.h"
#include "Screens/Applications/AppRow.h"
#include "Screens/Applications/ApplicationsView.h"
#include "Screens/Kit/ListCard.h"
#include "Screens/Kit/SectionPage.h"
#include "Screens/Kit/VirtualList.h"
#include "WidgetTestSupport.h"

#include <AppModelFixture.h>
#include <InstalledAppBuilder.h>
#include <PublishedValueSpy.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>

#include <memory>

using namespace ModelTesting;
using namespace Pellistrander;
using namespace ScreenTesting;
using CleanCore::InstalledApp;

namespace {

using TestSupport::outputPath;

// Each test fills the model, calls open(), acts on a control or the model, calls settle() and then
// reads the widgets by object name. Reading before settle() shows the previous state, since the
// screen refreshes once per turn and not inside the setter. The order also matters because the
// helpers below go through view, which is null until open().
class ApplicationsScreen : public AppModelTest {
protected:
    ApplicationsScreen()
        : model(makeModel())
    { }

    // May be called again in the same test: the new view is built first and the old one is
    // destroyed as it is assigned over. Widget pointers taken from the earlier view are dangling
    // after that and must be fetched again.
    ApplicationsView &open(QSize size = QSize(1100, 800))
    {
        view = std::make_unique<ApplicationsView>(model);
        view->resize(size);
        // Not fatal: if the window is not shown in time the test is marked failed but goes on, so
        // later failures may be mere consequences of this one.
        EXPECT_TRUE(TestSupport::showAndWait(view.get()));
        settle();
        return *view;
    }
    // Lets the screen's one refresh per turn happen.
    // Layouts and the list's row placement follow through posted events of their own, a turn or two later.
    void settle()
    {
        // A fixed number of turns with no waiting in between. Work that ends at a later time, such
        // as a real scan or a move to the Trash, needs waitFor first and then settle() to bring
        // its result onto the screen.
        for (int turn = 0; turn < 4; ++turn) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Searches the whole tree under the view. The result is null when the name is absent or the
    // widget is not a T, and most callers use it unchecked, so renaming an object in the screen
    // makes tests crash rather than fail politely.
    template <typename T> T *child(const char *name) const
    {
        return view->findChild<T *>(QString::fromLatin1(name));
    }
    // isVisibleTo() asks whether the widget or a parent below the view was hidden, so the answer
    // does not depend on the window being exposed or on scrolling. A name that is not found counts
    // as not shown, so a false result alone does not prove that the widget exists.
    bool shown(const char *name) const
    {
        auto *widget = child<QWidget>(name);
        return widget && widget->isVisibleTo(view.get());
    }
    StyledButton *button(const char *name) const { return child<StyledButton>(name); }
    QString text(const char *name) const { return child<ThemedLabel>(name)->text(); }

    // A scanned model with these applications.
    void scanned(const std::vector<AppTraits> &traits)
    {
        model.setApps(makeApps(traits, m_now));
        model.setAppsScannedAt(m_now);
    }
    // The index is the position in the list as filtered and sorted, not the order given to
    // scanned(). Only rows near the viewport have a widget. A missing one is recorded as a
    // failure, but null is still returned, so a caller that goes on to use it crashes.
    AppRow *row(int index) const
    {
        auto *found = static_cast<AppRow *>(view->list()->rowWidget(index));
        EXPECT_NE(found, nullptr) << "no row in view at " << index;
        return found;
    }
    // The quiet form of row(), for places where a row without a widget is an expected answer.
    AppRow *rowIfBound(int index) const { return static_cast<AppRow *>(view->list()->rowWidget(index)); }
    // Collects only the rows that have a widget now. For the short lists in these tests that is
    // the whole list in display order; for a long one it is just the part around the viewport.
    QStringList rowNames() const
    {
        QStringList names;
        for (int i = 0; i < view->list()->count(); ++i) {
            if (AppRow *r = rowIfBound(i))
                names.append(r->nameLabel()->text());
        }
        return names;
    }
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex(), so
    // it is emitted by hand to copy a full choice from the popup.
    // PickersChosenWithoutKeysSortAndSetTheThreshold covers the case without it.
    void chooseEntry(QComboBox *box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
        settle();
    }
    // Leaves a picture to look at by eye. Nothing is compared with it, and a failed save does not
    // fail the test.
    void screenshot(const QString &name) { view->grab().save(outputPath(name)); }

    AppModel &model;
    // As a member of the derived fixture it is destroyed before the members of AppModelTest, so
    // the view goes before whatever the base fixture holds.
    std::unique_ptr<ApplicationsView> view;
};

} // namespace

TEST_F(ApplicationsScreen, NeverScannedShowsOnlyTheHeaderAndTheInvitation)
{
    // Put on disk before the screen opens, but the screen must not know of it until the scan
    // started at the end of the test has found it.
    makeApp(QStringLiteral("Notes"), QStringLiteral("com.example.notes"), QStringLiteral("4.2"));
    open();
    auto *header = child<PageHeader>("pageHeader");
    EXPECT_EQ(header->eyebrow(), QStringLiteral("Приложения"));
    EXPECT_EQ(header->title(), QStringLiteral("Что давно не открывали?"));
    EXPECT_EQ(header->subtitle(),
        QStringLiteral(
            "Дата последнего запуска берётся из Spotlight. Приложения Apple не попадают в список и "
            "защищены от удаления."));
    EXPECT_EQ(button("refreshButton")->title(), QStringLiteral("Обновить"));
    EXPECT_EQ(button("refreshButton")->symbol(), QStringLiteral("arrow.clockwise"));
    EXPECT_TRUE(button("refreshButton")->isEnabled());
    EXPECT_FALSE(shown("scanProgress"));
    EXPECT_FALSE(shown("warningsNotice"));
    EXPECT_FALSE(shown("controlsCard"));
    EXPECT_FALSE(shown("noAppsState"));
    EXPECT_FALSE(shown("emptyFilterState"));
    EXPECT_FALSE(shown("listCard"));
    EXPECT_FALSE(shown("selectionBar"));
    ASSERT_TRUE(shown("neverScannedState"));
    // The name belongs to the card; the EmptyState inside is found by type, which is unambiguous
    // as long as the card holds one.
    auto *state = child<Card>("neverScannedState")->findChild<EmptyState *>();
    EXPECT_EQ(state->title(), QStringLiteral("Проверим, что установлено"));
    EXPECT_EQ(state->message(),
        QStringLiteral(
            "Я найду приложения в «Программах», посмотрю их размер и дату последнего запуска. Затем "
            "проверю связанные данные в ~/Library. Системные приложения Apple защищены."));
    ASSERT_NE(state->actionButton(), nullptr);
    EXPECT_EQ(state->actionButton()->title(), QStringLiteral("Проверить приложения"));
    screenshot(QStringLiteral("applications-never-scanned.png"));

    QTest::mouseClick(state->actionButton(), Qt::LeftButton);
    // Checked straight after the click, with no turn in between: the model must raise its busy
    // flag at once, while the scan itself finishes later and is waited for on the next line.
    EXPECT_TRUE(model.isScanningInstalled());
    ASSERT_TRUE(waitFor([&] { return !model.isScanningInstalled(); }));
    settle();
    EXPECT_FALSE(shown("neverScannedState"));
    ASSERT_TRUE(shown("listCard"));
    EXPECT_EQ(rowNames(), QStringList({ "Notes" }));
    EXPECT_EQ(row(0)->versionLabel()->text(), QStringLiteral("Версия 4.2 · com.example.notes"));
}

TEST_F(ApplicationsScreen, FirstScanShowsProgressAndControlsButNoContent)
{
    open();
    // Only the flag is raised, no scan runs, so the busy state holds for as long as the test needs
    // it. With neither applications nor a scan time in the model, this is the very first scan:
    // there is no earlier list to keep on show.
    model.setIsScanningInstalled(true);
    settle();
    ASSERT_TRUE(shown("scanProgress"));
    auto *progress = child<ProgressStrip>("scanProgress");
    // No stage has been set, so the strip shows its general title. A stage text takes its place
    // further down, in the same strip widget.
    EXPECT_EQ(progress->title(), QStringLiteral("Сканирую…"));
    EXPECT_EQ(progress->detail(), QStringLiteral("Размер, версия и дата последнего запуска из Spotlight"));
    // No fraction and no cancel button: the strip can say that work is going on, but not how far
    // it has come, and it offers no way to stop it.
    EXPECT_FALSE(progress->fraction().has_value());
    EXPECT_EQ(progress->cancelButton(), nullptr);
    EXPECT_TRUE(shown("controlsCard"));
    for (const char *content : { "neverScannedState", "noAppsState", "emptyFilterState", "listCard" })
        EXPECT_FALSE(shown(content)) << content;
    EXPECT_FALSE(button("refreshButton")->isEnabled());
    EXPECT_DOUBLE_EQ(button("refreshButton")->opacity(), 0.5);

    model.setInstalledScanStage(QStringLiteral("Проверяю остатки…"));
    settle();
    EXPECT_EQ(progress->title(), QStringLiteral("Проверяю остатки…"));
    screenshot(QStringLiteral("applications-first-scan.png"));
    // No real scan is there to lower the flag, so the test does it.
    model.setIsScanningInstalled(false);
}

TEST_F(ApplicationsScreen, LaterScanKeepsThePreviousListWithEveryTickDisabled)
{
    // Both are past the default threshold of one year, so "Выбрать старые" would have something to
    // tick. That leaves the running scan as the reason it is disabled below.
    scanned({ AppTraits("Alpha").used(400), AppTraits("Beta").used(500) });
    // The selection holds bundle paths, not names. Applications built from a bare name are taken
    // to live at /Applications/<name>.app, and the other tests rely on the same rule.
    model.setSelectedAppPaths({ QStringLiteral("/Applications/Alpha.app") });
    open();
    model.setIsScanningInstalled(true);
    model.setInstalledScanStage(QStringLiteral("Сканирую приложения…"));
    settle();
    EXPECT_TRUE(shown("scanProgress"));
    ASSERT_TRUE(shown("listCard"));
    EXPECT_EQ(rowNames().size(), 2);
    EXPECT_FALSE(child<CheckButton>("listHeaderCheck")->isEnabled());
    EXPECT_FALSE(row(0)->checkButton()->isEnabled());
    EXPECT_FALSE(row(1)->checkButton()->isEnabled());
    EXPECT_FALSE(button("selectOldButton")->isEnabled());
    // Disabled by the scan but not dimmed. The opacity of this button follows whether there are
    // old applications to count, unlike the refresh button, which goes to 0.5 while the scan runs.
    EXPECT_DOUBLE_EQ(button("selectOldButton")->opacity(), 1.0);
    EXPECT_FALSE(child<SelectionBar>("selectionBar")->button()->isEnabled());
    // These stay usable.
    EXPECT_TRUE(button("clearSelectionButton")->isEnabled());
    EXPECT_TRUE(child<QComboBox>("agePicker")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("oldOnlyToggle")->isEnabled());
    // The tooltips stay (oldest first: Beta, then the ticked Alpha).
    EXPECT_EQ(row(1)->nameLabel()->text(), QStringLiteral("Alpha"));
    // The tooltip follows the tick and not the enabled state: the ticked row offers to untick and
    // the other to tick, even while neither can be clicked.
    EXPECT_EQ(row(1)->checkButton()->toolTip(), QStringLiteral("Снять отметку"));
    EXPECT_EQ(row(0)->checkButton()->toolTip(), QStringLiteral("Отметить для перемещения в Корзину"));

    model.setIsScanningInstalled(false);
    settle();
    EXPECT_FALSE(shown("scanProgress"));
    EXPECT_TRUE(row(0)->checkButton()->isEnabled());
    EXPECT_TRUE(button("refreshButton")->isEnabled());
    EXPECT_DOUBLE_EQ(button("refreshButton")->opacity(), 1.0);
}

TEST_F(ApplicationsScreen, ScanWithoutApplicationsShowsItsStateAndKeepsTheControls)
{
    // An empty list together with a scan time: the scan has taken place and found nothing, so the
    // invitation to scan must give way to another state.
    scanned({});
    open();
    EXPECT_TRUE(shown("controlsCard"));
    ASSERT_TRUE(shown("noAppsState"));
    auto *state = child<Card>("noAppsState")->findChild<EmptyState *>();
    EXPECT_EQ(state->title(), QStringLiteral("Приложений не найдено"));
    EXPECT_EQ(state->message(),
        QStringLiteral("Возможно, папки «Программы» пусты или недоступны. Попробуйте обновить проверку."));
    // No button inside this state, although its message suggests refreshing: that is done with the
    // button in the page header.
    EXPECT_EQ(state->actionButton(), nullptr);
    EXPECT_FALSE(shown("listCard"));
    EXPECT_FALSE(shown("emptyFilterState"));
    // The old-apps tag shows also with nothing to count; "Выбрать старые" is dimmed.
    EXPECT_EQ(child<TagView>("oldAppsTag")->text(), QStringLiteral("0 старых приложений · 0 Б"));
    EXPECT_EQ(child<TagView>("oldAppsTag")->icon(), std::optional(QStringLiteral("clock")));
    EXPECT_FALSE(button("selectOldButton")->isEnabled());
    // With zero old applications the button is both disabled and dimmed to 0.45. Compare
    // SelectOldIsDisabledButNotDimmedWhenEveryOldOneIsRunning, where an old one exists and the
    // opacity stays 1.0.
    EXPECT_DOUBLE_EQ(button("selectOldButton")->opacity(), 0.45);
}

TEST_F(ApplicationsScreen, WarningsNoticeCountsAndShowsTheWarnings)
{
    scanned({ AppTraits("Alpha") });
    model.setAppWarnings({ QStringLiteral("Нет доступа: ~/Applications/A.app"),
        QStringLiteral("Нет доступа: ~/Applications/B.app"),
        QStringLiteral("Нет доступа: ~/Applications/C.app") });
    open();
    ASSERT_TRUE(shown("warningsNotice"));
    auto *notice = child<NoticeBanner>("warningsNotice");
    // Three warnings also check the Russian plural: 3 takes "объекта", where 1 and 5 would take
    // other forms.
    EXPECT_EQ(notice->text(),
        QStringLiteral("Не удалось прочитать 3 объекта. Эти приложения могли не попасть в список."));
    EXPECT_EQ(notice->tone(), NoticeTone::warning);
    ASSERT_NE(notice->actionButton(), nullptr);
    EXPECT_EQ(notice->actionButton()->title(), QStringLiteral("Показать"));
    QTest::mouseClick(notice->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(model.alert().has_value());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Недоступные приложения"));
    // The alert lists the warnings one per line in the order they were set, so the first is
    // followed by a line break. Only the start is compared, which leaves what follows free to
    // change.
    EXPECT_TRUE(model.alert()->message.startsWith(QStringLiteral("Нет доступа: ~/Applications/A.app\n")));

    // An empty list takes the notice away again on the next refresh, without a new scan.
    model.setAppWarnings({});
    settle();
    EXPECT_FALSE(shown("warningsNotice"));
}

TEST_F(ApplicationsScreen, ControlsCardHoldsThePickersTagAndButtons)
{
    // With the default of one year, 800 and 900 days are old and 2 days is not. The tag adds up
    // the old ones only: 2048 + 1024 = 3072 bytes, shown as 3 КБ in units of 1024.
    scanned({ AppTraits("Old").used(800).sized(2048), AppTraits("Older").used(900).sized(1024),
        AppTraits("New").used(2) });
    open();
    auto *age = child<QComboBox>("agePicker");
    QStringList ages;
    for (int i = 0; i < age->count(); ++i)
        ages.append(age->itemText(i));
    EXPECT_EQ(ages, QStringList({ "3 месяца", "6 месяцев", "1 год", "2 года" }));
    EXPECT_EQ(age->width(), 112);
    EXPECT_EQ(age->currentText(), QStringLiteral("1 год"));
    auto *sort = child<QComboBox>("sortPicker");
    QStringList sorts;
    for (int i = 0; i < sort->count(); ++i)
        sorts.append(sort->itemText(i));
    EXPECT_EQ(sorts, QStringList({ "Сначала старые", "Сначала большие", "По имени" }));
    EXPECT_EQ(sort->width(), 166);
    EXPECT_EQ(sort->currentText(), QStringLiteral("Сначала старые"));
    EXPECT_EQ(child<TagView>("oldAppsTag")->text(), QStringLiteral("2 старых приложения · 3 КБ"));
    EXPECT_EQ(
        child<SearchField>("searchField")->placeholder(), QStringLiteral("Поиск по названию или Bundle ID"));
    // An upper bound and not an exact width, because the field may give up room to its neighbours
    // in the card.
    EXPECT_LE(child<SearchField>("searchField")->width(), 320);
    EXPECT_EQ(child<QCheckBox>("oldOnlyToggle")->text(), QStringLiteral("Только старые"));
    EXPECT_EQ(button("selectOldButton")->title(), QStringLiteral("Выбрать старые"));
    EXPECT_EQ(button("selectOldButton")->buttonStyle(), ButtonStyle::soft);
    EXPECT_TRUE(button("selectOldButton")->isEnabled());
    // Present only with a selection.
    EXPECT_FALSE(shown("clearSelectionButton"));
    // The button exists while hidden, so its title and style can be read without making a
    // selection first.
    EXPECT_EQ(button("clearSelectionButton")->title(), QStringLiteral("Снять выбор"));
    EXPECT_EQ(button("clearSelectionButton")->buttonStyle(), ButtonStyle::ghost);
    // With room to spare, every name is drawn whole, not shortened by a width rounded down.
    for (int i = 0; i < 3; ++i) {
        ThemedLabel *name = row(i)->nameLabel();
        // A label's width is a whole number but the text's advance is not. A name 41.6 wide in a
        // label of 41 would be cut short, so the width must be at least the unrounded advance.
        EXPECT_GE(name->width(), QFontMetricsF(name->font()).horizontalAdvance(name->text()))
            << name->text().toStdString();
    }
    screenshot(QStringLiteral("applications-list.png"));
}

TEST_F(ApplicationsScreen, AgePickerSetsTheThresholdWhichClearsTheSelection)
{
    // Under the default year neither is old, hence the count of 0. At 90 days Quarter, last used
    // 100 days ago, becomes old and Recent, at 10 days, does not. The 1000 Б in the tag is the
    // size these applications have when none is given.
    scanned({ AppTraits("Quarter").used(100), AppTraits("Recent").used(10) });
    model.setSelectedAppPaths({ QStringLiteral("/Applications/Recent.app") });
    open();
    EXPECT_EQ(child<TagView>("oldAppsTag")->text(), QStringLiteral("0 старых приложений · 0 Б"));
    chooseEntry(child<QComboBox>("agePicker"), 0);
    EXPECT_EQ(model.oldThresholdDays(), 90);
    // Changing the threshold drops the whole selection, including Recent, which is old under
    // neither value. The selection bar then goes as well.
    EXPECT_TRUE(model.selectedAppPaths().isEmpty());
    EXPECT_EQ(child<TagView>("oldAppsTag")->text(), QStringLiteral("1 старое приложение · 1000 Б"));
    EXPECT_FALSE(shown("selectionBar"));
    // Each row has its own old tag, hidden or not for the application it shows. Quarter is first
    // because the default order puts the longest unused on top.
    EXPECT_FALSE(row(0)->oldTag()->isHidden());
    EXPECT_EQ(row(0)->nameLabel()->text(), QStringLiteral("Quarter"));
    EXPECT_TRUE(row(1)->oldTag()->isHidden());

    // A threshold set elsewhere reaches the picker.
    model.setOldThresholdDays(730);
    settle();
    EXPECT_EQ(child<QComboBox>("agePicker")->currentText(), QStringLiteral("2 года"));
}

TEST_F(ApplicationsScreen, PickersChosenWithoutKeysSortAndSetTheThreshold)
{
    // An assistive tool, the popup or the wheel change the current item without `activated`.
    scanned({ AppTraits("Mail").used(30).sized(50), AppTraits("Books").used(400).sized(10),
        AppTraits("Atlas").sized(900).bundle("org.maps.atlas"), AppTraits("Calendar").used(90).sized(50) });
    open();
    auto *sort = child<QComboBox>("sortPicker");
    // Emits currentIndexChanged but not activated, so a screen that listened to activated alone
    // would miss this choice.
    sort->setCurrentIndex(1);
    settle();
    EXPECT_EQ(view->sort(), AppSort::largest);
    // Calendar and Mail both have size 50. Calendar comes first although Mail was given first, so
    // equal sizes are not simply left in the order of the scan.
    EXPECT_EQ(rowNames(), QStringList({ "Atlas", "Calendar", "Mail", "Books" }));
    auto *age = child<QComboBox>("agePicker");
    age->setCurrentIndex(0);
    settle();
    EXPECT_EQ(model.oldThresholdDays(), 90);
}

TEST_F(ApplicationsScreen, SearchTextSetByAScreenReaderFiltersTheList)
{
    scanned({ AppTraits("Mail"), AppTraits("Atlas").bundle("org.maps.atlas"), AppTraits("Calendar") });
    open();
    QAccessibleInterface *edit
        = QAccessible::queryAccessibleInterface(child<SearchField>("searchField")->lineEdit());
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->editableTextInterface(), nullptr);
    // Replacing the empty range 0 to 0 inserts at the start of the empty field. The text arrives
    // with no key events, so QLineEdit reports it through textChanged and not textEdited; a filter
    // tied to typing would not notice it.
    edit->editableTextInterface()->replaceText(0, 0, QStringLiteral("maps"));
    settle();
    EXPECT_EQ(view->searchText(), QStringLiteral("maps"));
    // Found through its bundle identifier, org.maps.atlas: the name Atlas does not contain "maps".
    EXPECT_EQ(rowNames(), QStringList({ "Atlas" }));
    edit->setText(QAccessible::Value, QString());
    settle();
    EXPECT_EQ(rowNames().size(), 3);
}

TEST_F(ApplicationsScreen, SortPickerAndSearchShapeTheList)
{
    scanned({ AppTraits("Mail").used(30).sized(50), AppTraits("Books").used(400).sized(10),
        AppTraits("Atlas").sized(900).bundle("org.maps.atlas"), AppTraits("Calendar").used(90).sized(50) });
    open();
    // Oldest first: 400, 90 and 30 days. Atlas has no date of last use and goes to the end, so an
    // unknown date is not treated as the oldest.
    EXPECT_EQ(rowNames(), QStringList({ "Books", "Calendar", "Mail", "Atlas" }));
    chooseEntry(child<QComboBox>("sortPicker"), 1);
    EXPECT_EQ(view->sort(), AppSort::largest);
    EXPECT_EQ(rowNames(), QStringList({ "Atlas", "Calendar", "Mail", "Books" }));
    chooseEntry(child<QComboBox>("sortPicker"), 2);
    EXPECT_EQ(rowNames(), QStringList({ "Atlas", "Books", "Calendar", "Mail" }));

    QLineEdit *edit = child<SearchField>("searchField")->lineEdit();
    // Typed in capitals to match the lower-case org.maps.atlas, which shows that case is ignored.
    // The view still keeps the text just as it was typed.
    QTest::keyClicks(edit, QStringLiteral("MAPS"));
    settle();
    EXPECT_EQ(view->searchText(), QStringLiteral("MAPS"));
    EXPECT_EQ(rowNames(), QStringList({ "Atlas" }));
    EXPECT_EQ(text("listCount"), QStringLiteral("1 приложение"));
    // With everything selected, one Backspace empties the field, so the list goes back to all four
    // in a single step.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(rowNames().size(), 4);
    EXPECT_EQ(text("listCount"), QStringLiteral("4 приложения"));
}

// The expected state is the reverse of what it was before each toggle, so the ways run one after
// another on the same box without a reset, and filtering is checked in whichever direction the box
// goes.
TEST_F(ApplicationsScreen, OldOnlyFollowsTheBoxHoweverItIsToggled)
{
    scanned({ AppTraits("Ancient").used(800), AppTraits("Fresh").used(1) });
    open();
    // Ordering by name keeps the expected rows independent of the ages.
    view->setSort(AppSort::name);
    auto *oldOnly = child<QCheckBox>("oldOnlyToggle");
    ASSERT_NE(oldOnly, nullptr);
    for (const auto &way : TestSupport::toggleWays()) {
        SCOPED_TRACE(way.name);
        const bool before = view->showOldOnly();
        way.toggle(oldOnly);
        settle();
        EXPECT_EQ(view->showOldOnly(), !before);
        EXPECT_EQ(oldOnly->isChecked(), view->showOldOnly());
        EXPECT_EQ(rowNames(),
            view->showOldOnly() ? QStringList({ "Ancient" }) : QStringList({ "Ancient", "Fresh" }));
    }
}

// Each pass goes from nothing ticked, through one row and both rows, back to nothing. It has to
// end empty, because the next way starts from the same view and model.
TEST_F(ApplicationsScreen, RowAndHeaderBoxesTickAlikeByClickSpaceAndTheToggleAction)
{
    scanned({ AppTraits("Alpha"), AppTraits("Beta") });
    open();
    view->setSort(AppSort::name);
    settle();
    auto *header = child<CheckButton>("listHeaderCheck");
    for (const auto &way : TestSupport::toggleWays()) {
        SCOPED_TRACE(way.name);
        way.toggle(row(0)->checkButton());
        settle();
        EXPECT_EQ(model.selectedAppPaths(), PathSet({ "/Applications/Alpha.app" }));
        EXPECT_EQ(row(0)->checkButton()->state(), SelectionState::on);
        // One of two rows is ticked, so the header shows the mixed state. Toggling it from there
        // ticks the rest instead of clearing, and only a second toggle clears.
        EXPECT_EQ(header->state(), SelectionState::mixed);

        way.toggle(header);
        settle();
        EXPECT_EQ(model.selectedAppPaths(), PathSet({ "/Applications/Alpha.app", "/Applications/Beta.app" }));
        EXPECT_EQ(header->state(), SelectionState::on);
        way.toggle(header);
        settle();
        EXPECT_TRUE(model.selectedAppPaths().isEmpty());
        EXPECT_EQ(row(0)->checkButton()->state(), SelectionState::off);
    }
}

TEST_F(ApplicationsScreen, OldOnlyFilterTagsTheHeaderAndResetFilterKeepsTheOrdering)
{
    scanned({ AppTraits("Ancient").used(800), AppTraits("Fresh").used(1), AppTraits("Undated") });
    open();
    view->setSort(AppSort::name);
    // Clicked near the corner, where the indicator is. A QCheckBox reacts only over its indicator
    // and text, and the centre, where mouseClick goes by default, can lie beyond both when the
    // layout makes the box wide.
    QTest::mouseClick(child<QCheckBox>("oldOnlyToggle"), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_TRUE(view->showOldOnly());
    // Undated is left out as well as Fresh: an application without a date of last use does not
    // count as old.
    EXPECT_EQ(rowNames(), QStringList({ "Ancient" }));
    EXPECT_TRUE(shown("listOldOnlyTag"));
    EXPECT_EQ(child<TagView>("listOldOnlyTag")->text(), QStringLiteral("Только старые"));
    EXPECT_FALSE(child<TagView>("listOldOnlyTag")->icon().has_value());

    // Fresh matches the text but was used a day ago, so the two filters together leave nothing.
    // Either one alone would leave a row.
    QTest::keyClicks(child<SearchField>("searchField")->lineEdit(), QStringLiteral("fresh"));
    settle();
    EXPECT_FALSE(shown("listCard"));
    ASSERT_TRUE(shown("emptyFilterState"));
    auto *state = child<Card>("emptyFilterState")->findChild<EmptyState *>();
    EXPECT_EQ(state->title(), QStringLiteral("По этому фильтру ничего нет"));
    EXPECT_EQ(state->message(), QStringLiteral("Измените запрос или сбросьте фильтр «Только старые»."));
    ASSERT_NE(state->actionButton(), nullptr);
    EXPECT_EQ(state->actionButton()->title(), QStringLiteral("Сбросить фильтр"));
    screenshot(QStringLiteral("applications-empty-filter.png"));

    QTest::mouseClick(state->actionButton(), Qt::LeftButton);
    settle();
    // Both the view's value and the control are checked here and below. If the reset changed only
    // one of them, the field or box would show a filter that was not in force.
    EXPECT_EQ(view->searchText(), QString());
    EXPECT_EQ(child<SearchField>("searchField")->text(), QString());
    EXPECT_FALSE(view->showOldOnly());
    EXPECT_FALSE(child<QCheckBox>("oldOnlyToggle")->isChecked());
    // The ordering is not a filter, so the order by name chosen at the start survives the reset.
    EXPECT_EQ(view->sort(), AppSort::name);
    EXPECT_EQ(rowNames(), QStringList({ "Ancient", "Fresh", "Undated" }));
    EXPECT_FALSE(shown("listOldOnlyTag"));
}

TEST_F(ApplicationsScreen, SelectOldTicksEveryOldApplicationThatIsNotRunning)
{
    scanned({ AppTraits("Old").used(800), AppTraits("Old running").used(800).running(),
        AppTraits("New").used(3), AppTraits("Hidden old").used(900) });
    open();
    QTest::keyClicks(child<SearchField>("searchField")->lineEdit(), QStringLiteral("Old"));
    // Narrows the list to the one old application that is running. Old and Hidden old are then out
    // of sight, yet the button must still tick them: it works on all old applications and not on
    // the filtered list.
    view->setSearchText(QStringLiteral("Old running"));
    settle();
    QTest::mouseClick(button("selectOldButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(model.selectedAppPaths(),
        PathSet({ QStringLiteral("/Applications/Old.app"), QStringLiteral("/Applications/Hidden old.app") }));
    EXPECT_TRUE(shown("clearSelectionButton"));
    // The count covers the whole selection, so it says 2 although neither ticked application is in
    // the list at this moment.
    EXPECT_EQ(text("listSelectedCount"), QStringLiteral("Отмечено: 2"));
}

TEST_F(ApplicationsScreen, SelectOldIsDisabledButNotDimmedWhenEveryOldOneIsRunning)
{
    scanned({ AppTraits("Old running").used(800).running(), AppTraits("New").used(3) });
    open();
    // One old application exists but it is running and may not be ticked, so a click would have no
    // effect.
    EXPECT_FALSE(button("selectOldButton")->isEnabled());
    EXPECT_DOUBLE_EQ(button("selectOldButton")->opacity(), 1.0);
}

TEST_F(ApplicationsScreen, RunningApplicationsAreShownButNeverTicked)
{
    scanned({ AppTraits("Terminal").running(), AppTraits("Finder").running() });
    open();
    auto *header = child<CheckButton>("listHeaderCheck");
    EXPECT_EQ(header->state(), SelectionState::off);
    // With no row that may be ticked the header is off and disabled. It must not show "on" just
    // because nothing eligible is left unticked.
    EXPECT_FALSE(header->isEnabled());
    EXPECT_EQ(text("listCount"), QStringLiteral("2 приложения"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(row(i)->checkButton()->isEnabled());
        EXPECT_FALSE(row(i)->runningTag()->isHidden());
    }
    QTest::mouseClick(row(0)->checkButton(), Qt::LeftButton);
    // Called directly to get past the disabled header box: the rule that running applications are
    // not ticked has to hold in the code behind the control too.
    view->toggleVisibleSelection();
    settle();
    EXPECT_TRUE(model.selectedAppPaths().isEmpty());
}

TEST_F(ApplicationsScreen, RowBoxAndHeaderBoxTickThroughTheModel)
{
    scanned({ AppTraits("Alpha"), AppTraits("Beta"), AppTraits("Gamma").running(),
        AppTraits("Hidden").bundle("org.hidden") });
    open();
    view->setSort(AppSort::name);
    // Hidden is ticked and then hidden by the search.
    QTest::mouseClick(row(3)->checkButton(), Qt::LeftButton);
    settle();
    // The search also looks at identifiers, so Hidden was given org.hidden, which has no "a" in
    // it, just as its name has none. With an identifier such as com.example.hidden it would stay
    // in the list.
    view->setSearchText(QStringLiteral("a"));
    settle();
    EXPECT_EQ(rowNames(), QStringList({ "Alpha", "Beta", "Gamma" }));
    auto *header = child<CheckButton>("listHeaderCheck");
    // The header speaks for the visible rows alone, so it is off while Hidden is ticked out of
    // sight. The label next to it counts the whole selection and says 1.
    EXPECT_EQ(header->state(), SelectionState::off);
    EXPECT_EQ(text("listSelectedCount"), QStringLiteral("Отмечено: 1"));

    QTest::mouseClick(row(0)->checkButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(row(0)->checkButton()->state(), SelectionState::on);
    EXPECT_EQ(header->state(), SelectionState::mixed);

    // Some ticked: the header ticks every eligible visible one.
    QTest::mouseClick(header, Qt::LeftButton);
    settle();
    // Gamma is visible and unticked but is running, so it is left out of the comparison and the
    // header still reaches "on".
    EXPECT_EQ(header->state(), SelectionState::on);
    EXPECT_EQ(model.selectedAppPaths(),
        PathSet({ "/Applications/Alpha.app", "/Applications/Beta.app", "/Applications/Hidden.app" }));
    EXPECT_EQ(row(1)->checkButton()->state(), SelectionState::on);
    EXPECT_EQ(row(2)->checkButton()->state(), SelectionState::off);

    // All ticked: it unticks exactly those, the hidden one stays.
    QTest::mouseClick(header, Qt::LeftButton);
    settle();
    EXPECT_EQ(header->state(), SelectionState::off);
    EXPECT_EQ(model.selectedAppPaths(), PathSet({ "/Applications/Hidden.app" }));
    EXPECT_EQ(text("listSelectedCount"), QStringLiteral("Отмечено: 1"));
    EXPECT_TRUE(shown("selectionBar"));
    // The bar adds up the hidden tick too, so it stays on screen and names an application the list
    // does not show at present. Its 1000 bytes are below 1024 and are shown in Б.
    EXPECT_EQ(
        child<SelectionBar>("selectionBar")->summary(), QStringLiteral("Выбрано: 1 приложение · 1000 Б"));

    // "Снять выбор" clears hidden ticks too.
    QTest::mouseClick(button("clearSelectionButton"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(model.selectedAppPaths().isEmpty());
    EXPECT_FALSE(shown("selectionBar"));
    EXPECT_FALSE(shown("clearSelectionButton"));
}

TEST_F(ApplicationsScreen, SheetListsTheSelectionInScanOrderAndCancelChangesNothing)
{
    // The scan's order; the screen shows them largest first.
    scanned({ AppTraits("Calm").sized(100).versioned("1.2").bundle("com.calm"), AppTraits("Big").sized(5000),
        AppTraits("Hidden").sized(3 * 1024 * 1024).versioned("") });
    // All three are selected before the screen opens, so the view has to pick up a selection that
    // it did not make itself.
    model.setSelectedAppPaths(
        { "/Applications/Calm.app", "/Applications/Big.app", "/Applications/Hidden.app" });
    open();
    view->setSort(AppSort::largest);
    // Hidden and Big contain an "i"; Calm and com.calm do not. One selected application is
    // therefore out of the list, but it must still be counted and be listed in the sheet.
    view->setSearchText(QStringLiteral("i"));
    settle();
    EXPECT_EQ(rowNames(), QStringList({ "Hidden", "Big" }));
    auto *bar = child<SelectionBar>("selectionBar");
    ASSERT_TRUE(shown("selectionBar"));
    // 100 + 5000 + 3145728 = 3150828 bytes, a little over three times 1048576, shown rounded as 3
    // МБ.
    EXPECT_EQ(bar->summary(), QStringLiteral("Выбрано: 3 приложения · 3 МБ"));
    EXPECT_EQ(bar->button()->title(), QStringLiteral("Переместить в Корзину"));
    EXPECT_EQ(bar->button()->symbol(), QStringLiteral("arrow.down.to.line"));

    QTest::mouseClick(bar->button(), Qt::LeftButton);
    // The flag is true as soon as the click returns. The sheet's window may take longer to appear,
    // so its exposure is waited for before its labels are read and its picture is taken.
    ASSERT_TRUE(view->showConfirmation());
    CleanupConfirmSheet *sheet = view->confirmationSheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Переместить приложения в Корзину?"));
    EXPECT_EQ(sheet->messageLabel()->text(),
        QStringLiteral(
            "Будут перемещены только пакеты .app. Связанные данные в ~/Library остаются на месте — их "
            "можно отдельно выбрать в разделе «Остатки»."));
    EXPECT_EQ(sheet->totalLabel()->text(),
        QStringLiteral("Выбрано: 3 приложения · 3 МБ. Запущенные приложения не выбираются."));
    EXPECT_EQ(sheet->confirmButton()->title(), QStringLiteral("Переместить в Корзину"));
    QAbstractItemModel *lines = sheet->listView()->model();
    ASSERT_EQ(lines->rowCount(), 3);
    QStringList titles;
    for (int i = 0; i < 3; ++i)
        titles.append(lines->index(i, 0).data(Qt::DisplayRole).toString());
    // The order of the scan, not the largest-first order on the screen, with Calm included despite
    // the search.
    EXPECT_EQ(titles, QStringList({ "Calm", "Big", "Hidden" }));
    sheet->grab().save(outputPath(QStringLiteral("applications-sheet.png")));

    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(view->showConfirmation());
    // Cancel closes the sheet and leaves the selection as it was, so the user can change it and
    // ask again.
    EXPECT_EQ(model.selectedAppPaths().size(), 3);
    EXPECT_FALSE(model.isTrashing());
    EXPECT_EQ(model.apps().size(), 3u);
}

TEST_F(ApplicationsScreen, ConfirmingMovesTheSelectionToTheTrash)
{
    // These are created on disk and found by a real scan, not set as fields, because the test goes
    // on to check that the bundle has left its place.
    const QString keep = makeApp(QStringLiteral("Keep"), QStringLiteral("com.example.keep"));
    const QString gone = makeApp(QStringLiteral("Gone"), QStringLiteral("com.example.gone"));
    model.scanInstalled();
    ASSERT_TRUE(waitFor([&] { return !model.isScanningInstalled(); }));
    ASSERT_EQ(model.apps().size(), 2u);
    open();
    // Set after the scan, when the path belongs to an application the model knows.
    model.setSelectedAppPaths({ gone });
    settle();
    // Held at the move, so the busy state can be seen.
    m_fileManager->hold(gone);
    QTest::mouseClick(child<SelectionBar>("selectionBar")->button(), Qt::LeftButton);
    ASSERT_TRUE(view->showConfirmation());
    QTest::mouseClick(view->confirmationSheet()->confirmButton(), Qt::LeftButton);
    // The sheet must be gone and the model busy as soon as the click returns. The file manager is
    // held at this path, so the busy flag cannot fall before release() is called.
    EXPECT_FALSE(view->showConfirmation());
    EXPECT_TRUE(model.isTrashing());
    settle();
    auto *bar = child<SelectionBar>("selectionBar");
    EXPECT_EQ(bar->button()->title(), QStringLiteral("Перемещаю…"));
    EXPECT_FALSE(bar->button()->isEnabled());
    EXPECT_FALSE(button("refreshButton")->isEnabled());
    EXPECT_FALSE(button("selectOldButton")->isEnabled());
    EXPECT_FALSE(child<CheckButton>("listHeaderCheck")->isEnabled());
    EXPECT_FALSE(row(0)->checkButton()->isEnabled());
    // Clearing the selection is not blocked by the move, just as it is not blocked by a scan.
    EXPECT_TRUE(button("clearSelectionButton")->isEnabled());
    screenshot(QStringLiteral("applications-moving.png"));

    m_fileManager->release();
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    settle();
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_TRUE(QFileInfo::exists(keep));
    // The row disappears because the model drops the moved application. The test does not start
    // another scan for it.
    EXPECT_EQ(rowNames(), QStringList({ "Keep" }));
    EXPECT_FALSE(shown("selectionBar"));
    ASSERT_TRUE(model.alert().has_value());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Приложения перемещены в Корзину"));
}

TEST_F(ApplicationsScreen, DuringADuplicateSearchTheButtonsStayEnabledAndTheModelRefuses)
{
    // The flag belongs to another screen's work. This screen does not look at it, so its buttons
    // stay enabled, and the refusal has to come from the model when it is called.
    scanned({ AppTraits("Alpha") });
    model.setSelectedAppPaths({ "/Applications/Alpha.app" });
    model.setIsScanningDuplicates(true);
    open();
    EXPECT_TRUE(button("refreshButton")->isEnabled());
    auto *bar = child<SelectionBar>("selectionBar");
    EXPECT_TRUE(bar->button()->isEnabled());
    QTest::mouseClick(button("refreshButton"), Qt::LeftButton);
    EXPECT_FALSE(model.isScanningInstalled());

    QTest::mouseClick(bar->button(), Qt::LeftButton);
    ASSERT_TRUE(view->showConfirmation());
    QTest::mouseClick(view->confirmationSheet()->confirmButton(), Qt::LeftButton);
    // The sheet closes on confirmation whether or not the model accepts the move, so an unchanged
    // list is what shows that it was refused.
    EXPECT_FALSE(view->showConfirmation());
    EXPECT_FALSE(model.isTrashing());
    EXPECT_EQ(model.apps().size(), 1u);
    model.setIsScanningDuplicates(false);
}

// Search, filter and ordering belong to the view and not to the model. A second open() on the same
// model therefore starts from the defaults, while the scanned applications are still there.
TEST_F(ApplicationsScreen, NewScreenStartsWithTheInitialPresentationState)
{
    scanned({ AppTraits("Alpha") });
    open();
    view->setSearchText(QStringLiteral("zzz"));
    view->setShowOldOnly(true);
    view->setSort(AppSort::largest);
    settle();
    open();
    EXPECT_EQ(view->searchText(), QString());
    EXPECT_FALSE(view->showOldOnly());
    EXPECT_EQ(view->sort(), AppSort::oldest);
    EXPECT_FALSE(view->showConfirmation());
    EXPECT_EQ(rowNames(), QStringList({ "Alpha" }));
}

TEST_F(ApplicationsScreen, ModelChangesReachTheScreenOnTheNextTurn)
{
    scanned({ AppTraits("Alpha") });
    open();
    // Created after open(), so changes made while the model was filled and the screen was built
    // are not counted.
    PublishedValueSpy changes(model);
    for (int i = 0; i < 50; ++i)
        model.setSelectedAppPaths({ "/Applications/Alpha.app" });
    // From the second call on the value is the same, and still each call announces a change. The
    // screen therefore cannot rely on the model to drop repeats, which is why it gathers changes
    // into one refresh per turn.
    EXPECT_EQ(changes.count(), 50);
    // Nothing rebuilt yet inside the same turn.
    EXPECT_FALSE(shown("selectionBar"));
    settle();
    EXPECT_TRUE(shown("selectionBar"));
    EXPECT_EQ(row(0)->checkButton()->state(), SelectionState::on);
}

TEST_F(ApplicationsScreen, TwentyThousandApplicationsMakeOnlyTheRowsInView)
{
    std::vector<AppTraits> traits;
    traits.reserve(20000);
    // Names are unique, so a row showing the wrong application can be told by its text. Ages run
    // from 0 to 899 days and repeat, which gives the ordering many ties to settle.
    for (int i = 0; i < 20000; ++i)
        traits.push_back(AppTraits(QStringLiteral("App %1").arg(i)).used(i % 900).sized(i));
    scanned(traits);
    open();
    VirtualList *list = view->list();
    ASSERT_EQ(list->count(), 20000);
    EXPECT_EQ(text("listCount"), QStringLiteral("20000 приложений"));
    // A row widget for each application would mean 20000 of them. The limit is loose on purpose of
    // the check: it allows for the rows that fit in the window and some spare, and the next line
    // rules out an empty list.
    EXPECT_LT(list->rowWidgetCount(), 40);
    EXPECT_GT(list->rowWidgetCount(), 0);
    // Oldest first: 899 days ago.
    ASSERT_NE(row(0), nullptr);
    const QString first = row(0)->nameLabel()->text();

    // The page scrolls, not the list: the list is one part of a longer page and places its row
    // widgets by the part of it that is in view.
    QScrollBar *bar = view->page()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settle();
    const int made = list->rowWidgetCount();
    EXPECT_LT(made, 40);
    // Asked through rowIfBound(), as row() would report the missing widget as a failure. Once the
    // first row is far out of view it must give up its widget.
    EXPECT_EQ(rowIfBound(0), nullptr);
    int bound = -1;
    for (int i = 0; i < list->count() && bound < 0; ++i) {
        if (rowIfBound(i))
            bound = i;
    }
    // Half way down should be near row 10000. A bound of 1000 is enough to show that the widgets
    // moved with the view, without depending on the height of a row or of the page header.
    ASSERT_GT(bound, 1000);
    // Row index and index in visibleApps() are the same position. A widget that was reused without
    // being filled again would still carry the text of the row it showed before.
    EXPECT_EQ(row(bound)->nameLabel()->text(), view->visibleApps()[size_t(bound)].name());
    EXPECT_NE(row(bound)->nameLabel()->text(), first);

    bar->setValue(bar->maximum());
    settle();
    // The same number as in the middle: scrolling to the end takes the existing widgets again
    // instead of adding to them.
    EXPECT_EQ(list->rowWidgetCount(), made);
    ASSERT_NE(row(19999), nullptr);
    EXPECT_EQ(row(19999)->nameLabel()->text(), view->visibleApps().back().name());
    screenshot(QStringLiteral("applications-20000-bottom.png"));

    // Ticking everything in view rebinds the rows, it does not make new ones.
    view->toggleVisibleSelection();
    settle();
    // The toggle covers the whole filtered list, here all 20000 applications, and not just the few
    // rows that have widgets.
    EXPECT_EQ(model.selectedAppPaths().size(), 20000);
    EXPECT_EQ(row(19999)->checkButton()->state(), SelectionState::on);
    EXPECT_EQ(list->rowWidgetCount(), made);
}

TEST_F(ApplicationsScreen, DarkAppearance)
{
    // Set up before the view is built and kept until the test body ends, so the screen is dark
    // from its first paint to the picture.
    TestSupport::ScopedAppearance dark(true);
    // 734003200 is exactly 700 times 1048576, so the summary below can expect 700 МБ without
    // rounding.
    scanned({ AppTraits("Old").used(800).sized(734003200), AppTraits("Terminal").used(5).running(),
        AppTraits("Unknown").sized(4096) });
    model.setSelectedAppPaths({ "/Applications/Old.app" });
    model.setAppWarnings({ QStringLiteral("Нет доступа: ~/Applications/X.app") });
    open();
    screenshot(QStringLiteral("applications-dark.png"));
    ASSERT_TRUE(shown("selectionBar"));
    // The summary has all the room it wants: one line, not its last word wrapped under it.
    ThemedLabel *summary = child<SelectionBar>("selectionBar")->summaryLabel();
    EXPECT_EQ(summary->text(), QStringLiteral("Выбрано: 1 приложение · 700 МБ"));
    // One line of text plus two pixels of slack. A second line would about double the height, so a
    // wrapped summary cannot pass.
    EXPECT_LE(summary->height(), QFontMetrics(summary->font()).height() + 2);
}

// Tried as a new user would: old ones only, keyboard ticks in the rows, "Выбрать старые", the sheet
// cancelled with Escape, opened again and confirmed with Return. Run under AddressSanitizer, a row
// widget or check box used after it has gone shows there.
TEST_F(ApplicationsScreen, KeyboardTicksAndAMoveFromTheSheetLeaveEveryRowUsable)
{
    std::vector<AppTraits> traits;
    for (int i = 0; i < 40; ++i) {
        // Padded to two digits, App 07 rather than App 7, so that order by name is also order by
        // number.
        const QString name = QStringLiteral("App %1").arg(i, 2, 10, QLatin1Char('0'));
        const QString identifier = QStringLiteral("com.example.app%1").arg(i);
        const QString path = makeApp(name, identifier);
        // at(path) ties each entry to the bundle just created, so the move later has a real file
        // to work on. Every third one, 0, 3 and so on up to 39, was used 10 days ago: 14 recent
        // and 26 old.
        traits.push_back(AppTraits(name).at(path).bundle(identifier).used(i % 3 == 0 ? 10 : 800));
    }
    scanned(traits);
    open(QSize(1100, 720));

    child<QCheckBox>("oldOnlyToggle")->click();
    settle();
    // 26 rows are expected. More than 20 makes the list longer than what the lower window shows,
    // which the recycling further down depends on.
    ASSERT_GT(view->list()->count(), 20);

    // Tab into the rows' check boxes.
    child<SearchField>("searchField")->lineEdit()->setFocus(Qt::TabFocusReason);
    // The bound of 12 stops the loop when Tab does not lead to the rows; the assertion after it
    // then reports where the focus ended up. The focus widget is read again for each key because
    // Tab has just moved it.
    for (int i = 0; i < 12 && QApplication::focusWidget()->objectName() != QLatin1String("appCheck"); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
    }
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("appCheck"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    // Further down, so that rows are recycled while one keeps the focus.
    for (int i = 0; i < 15; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        settle();
    }

    QTest::mouseClick(button("selectOldButton"), Qt::LeftButton);
    settle();
    // Taken before the move, when the selection is complete. Afterwards it is the only way to know
    // how many applications should have gone.
    const qsizetype ticked = model.selectedAppPaths().size();
    ASSERT_GT(ticked, 20);

    auto *bar = child<SelectionBar>("selectionBar");
    QTest::mouseClick(bar->button(), Qt::LeftButton);
    ASSERT_TRUE(view->showConfirmation());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->confirmationSheet()));
    QTest::keyClick(view->confirmationSheet(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(view->showConfirmation());

    // The bar can be used again because Escape left the selection in place.
    QTest::mouseClick(bar->button(), Qt::LeftButton);
    ASSERT_TRUE(view->showConfirmation());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->confirmationSheet()));
    QTest::keyClick(view->confirmationSheet(), Qt::Key_Return);
    // The window manager hands the activation back as the sheet goes, before the screen rebinds its
    // rows for the move: the focused check box is then the application's focus widget.
    QApplication::setActiveWindow(view.get());
    settle();
    // Ends at once if the move has already finished. The settle() before it gives the screen a
    // chance to refresh its rows while the move may still be going on.
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    settle();
    // With the 26 old ones ticked, 40 - 26 = 14 stay, the ones used 10 days ago.
    EXPECT_EQ(model.apps().size(), traits.size() - std::size_t(ticked));

    // Every row left still ticks and unticks through the keyboard.
    child<QCheckBox>("oldOnlyToggle")->click();
    settle();
    ASSERT_GT(view->list()->count(), 0);
    QApplication::setActiveWindow(view.get());
    // Focus given to the list must pass on to a row's check box, which the assertion at the start
    // of the loop confirms.
    view->list()->setFocus(Qt::TabFocusReason);
    settle();
    for (int i = 0; i < 10; ++i) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        ASSERT_EQ(focused->objectName(), QStringLiteral("appCheck"));
        // A copy, not a reference, so it can be compared after the key press. Any difference will
        // do, since Space ticks or unticks depending on how the row stands.
        const PathSet before = model.selectedAppPaths();
        QTest::keyClick(focused, Qt::Key_Space);
        settle();
        EXPECT_NE(model.selectedAppPaths(), before);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
    }
}

TEST_F(ApplicationsScreen, NamesFromDiskShowAsPlainTextInRowsAndTheSheet)
{
    std::vector<AppTraits> traits;
    int n = 0;
    for (const auto &[what, name] : TestSupport::hostileNames())
        traits.push_back(AppTraits(name).versioned(name).bundle(QStringLiteral("org.example.n%1").arg(n++)));
    scanned(traits);
    open();
    // Rows are looked up by the text they show, so the test does not depend on how such names are
    // sorted. A row out of view is not in the table and fails the null check below, so the whole
    // list has to fit in the window.
    QHash<QString, AppRow *> rows;
    for (int i = 0; i < view->list()->count(); ++i) {
        if (AppRow *r = rowIfBound(i))
            rows.insert(r->nameLabel()->text(), r);
    }
    for (const auto &[what, name] : TestSupport::hostileNames()) {
        SCOPED_TRACE(what);
        // The label shows displayText() of the name and not always the name itself, so the key has
        // to go through the same conversion.
        AppRow *r = rows.value(CleanCore::PathBytes::displayText(name));
        ASSERT_NE(r, nullptr);
        TestSupport::expectPlainText(r->nameLabel(), name);
        EXPECT_EQ(r->versionLabel()->textFormat(), Qt::PlainText);
        EXPECT_TRUE(r->versionLabel()->text().startsWith(
            QStringLiteral("Версия ") + CleanCore::PathBytes::displayText(name)));
        // The accessible name is the name as it stands, without the conversion used for the
        // visible label.
        EXPECT_EQ(r->checkButton()->accessibleName(), name);
        // A row's lines stay one line each, whatever the name holds.
        for (const ThemedLabel *label : { r->nameLabel(), r->versionLabel() }) {
            // shownLines() gives the lines as drawn, so a line break inside a name is noticed even
            // when the label's text looks right.
            const QStringList lines = label->shownLines();
            EXPECT_EQ(lines.size(), 1);
            EXPECT_FALSE(lines.join(QString()).contains(QLatin1Char('\n'))) << lines.join('|').toStdString();
        }
    }
    screenshot(QStringLiteral("applications-hostile-names.png"));

    // The sheet lists the same names as they are.
    QTest::mouseClick(child<CheckButton>("listHeaderCheck"), Qt::LeftButton);
    settle();
    QTest::mouseClick(child<SelectionBar>("selectionBar")->button(), Qt::LeftButton);
    ASSERT_TRUE(view->showConfirmation());
    CleanupConfirmSheet *sheet = view->confirmationSheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    QStringList listed;
    const QAbstractItemModel *lines = sheet->listView()->model();
    for (int i = 0; i < lines->rowCount(); ++i)
        listed.append(lines->index(i, 0).data(Qt::DisplayRole).toString());
    QStringList expected;
    for (const auto &[what, name] : TestSupport::hostileNames())
        expected.append(CleanCore::PathBytes::displayText(name));
    // Both lists are sorted because only the set of names matters here;
    // SheetListsTheSelectionInScanOrderAndCancelChangesNothing checks the order.
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
    sheet->grab().save(outputPath(QStringLiteral("applications-sheet-hostile-names.png")));
}
