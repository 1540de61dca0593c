// The leftovers screen driven through its widgets, with the model on a fake home or with its fields set
// directly: what each state shows, filters, ticks, busy states, the confirmation and the move it starts.

#include <AppModelFixture.h>
#include <HostileNames.h>
#include <QAccessible>
#include <QtPrinters.h>
#include <ResidueFixtures.h>
#include <ScopedApplicationIcons.h>
#include <WidgetTestSupport.h>

#include "Components/CheckButton.h"
#include "Components/CleanupConfirmSheet.h"
#include "Components/EmptyState.h"
#include "Components/NoticeBanner.h"
#include "Components/PageHeader.h"
#include "Components/PlainButton.h"
#include "Components/ProgressStrip.h"
#include "Components/SelectionBar.h"
#include "Components/StyledButton.h"
#include "Components/SymbolView.h"
#include "Components/TagView.h"
#include "Components/ThemedLabel.h"
#include "Desktop/ApplicationIcons.h"
#include "Screens/Kit/ListCard.h"
#include "Screens/Kit/SectionPage.h"
#include "Screens/Kit/VirtualList.h"
#include "Screens/Leftovers/OrphanResiduesCard.h"
#include "Screens/Leftovers/ResidueFilterTile.h"
#include "Screens/Leftovers/ResidueGroupCard.h"
#include "Screens/Leftovers/ResidueRow.h"
#include "Screens/Leftovers/ResiduesView.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Pellistrander;
using namespace ResidueFixtures;
using CleanCore::ResidueItem;
using CleanCore::ResidueKind;
using ModelTesting::waitFor;

namespace {

// A test fills a model through scannedModel(), puts a screen on it with makeView(), works its
// widgets with click() and reads them back by object name or by the text they show. The model
// belongs to the base fixture and the screens to this class. The screen catches up with the model
// through events, so settle() has to run between a change and a check.
class ResiduesViewTest : public ModelTesting::AppModelTest {
protected:
    ~ResiduesViewTest() override
    {
        // Screens go before the models they read.
        m_views.clear();
    }

    // Leftovers are placed under the fake home, which is why their folders show as ~/Library in
    // the rows.
    QString library() const { return home() + QStringLiteral("/Library"); }

    ResiduesView &makeView(AppModel &model)
    {
        // Held by pointer, so the reference returned to the test stays valid when the vector
        // grows.
        m_views.push_back(std::make_unique<ResiduesView>(model));
        ResiduesView &view = *m_views.back();
        // The lists make widgets for the part in view, so the size decides which cards and rows a
        // test can find. Tests that need more or less room resize the view and settle again.
        view.resize(968, 1000);
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function
        // returning a reference does not allow. The same reason holds in child() below.
        EXPECT_TRUE(TestSupport::showAndWait(&view));
        settle();
        return view;
    }

    // Lets the coalesced refresh and the lists' layouts run.
    static void settle()
    {
        // Handling one event can post another, for example a refresh that asks for a new layout,
        // so one pass may stop half way. The loop does not wait for timers or other threads; work
        // that runs there needs waitFor() or waitUntilIdle() first.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // A model that has finished a scan with these leftovers and applications.
    AppModel &scannedModel(std::vector<ResidueItem> residues, std::vector<CleanCore::InstalledApp> apps = {})
    {
        AppModel &model = makeModel();
        model.setApps(std::move(apps));
        // The two scan times make the model count as scanned. With an empty list they are what
        // separates "nothing was found" from the first visit, where no scan has run.
        model.setAppsScannedAt(m_now);
        model.setResidues(std::move(residues));
        model.setResiduesScannedAt(m_now);
        return model;
    }

    std::vector<ResidueItem> mixedResidues() const
    {
        // Arc has two strong matches, Zoom one by name and one strong, and com.gone has no owner.
        // The sizes are different powers of two, so a sum can come from one set of items and a
        // wrong filter shows in the text.
        return {
            strong(library(), "Caches/com.arc", 4096, "com.arc", "Arc"),
            byName(library(), "Application Support/Zoom", 8192, "us.zoom", "Zoom"),
            strong(library(), "Caches/us.zoom", 2048, "us.zoom", "Zoom"),
            orphan(library(), "Preferences/com.gone.plist", 1024, "com.gone"),
            strong(library(), "Preferences/com.arc.plist", 512, "com.arc", "Arc", ResidueKind::preferences),
        };
    }

    template <typename T> static T *child(QWidget &view, const char *name)
    {
        // findChild() searches the whole tree below the view. A name that is not found marks the
        // test failed and returns null.
        auto *found = view.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static bool shown(QWidget &view, const char *name)
    {
        auto *widget = view.findChild<QWidget *>(QLatin1String(name));
        // isVisibleTo() also takes hidden parents up to the view into account. A widget that does
        // not exist counts as not shown, so a state may hide a part or not make it at all.
        return widget && widget->isVisibleTo(&view);
    }
    // The group cards and rows in view (the lists keep spare ones hidden).
    template <typename T> static std::vector<T *> visible(QWidget &view)
    {
        std::vector<T *> result;
        // The result comes in the order of the widget tree, which for recycled widgets need not be
        // the order on screen.
        for (T *widget : view.findChildren<T *>())
            if (widget->isVisibleTo(&view))
                result.push_back(widget);
        return result;
    }
    static QStringList ownerNames(QWidget &view)
    {
        auto cards = visible<ResidueGroupCard>(view);
        // Sorted by the top edge in the view's coordinates, so the names read from top to bottom
        // whichever card was made first.
        std::sort(cards.begin(), cards.end(),
            [&](auto *a, auto *b) { return a->mapTo(&view, QPoint()).y() < b->mapTo(&view, QPoint()).y(); });
        QStringList names;
        for (auto *card : cards)
            names << card->ownerNameLabel()->text();
        return names;
    }
    static ResidueGroupCard *card(QWidget &view, const QString &owner)
    {
        // Looks among the cards in view, so an owner scrolled out of sight is not found. Names are
        // compared, not identifiers: of two owners with one name the first card in the tree is
        // returned.
        for (auto *card : visible<ResidueGroupCard>(view))
            if (card->ownerNameLabel()->text() == owner)
                return card;
        ADD_FAILURE() << "no card for " << owner.toStdString();
        return nullptr;
    }
    static ResidueRow *row(QWidget &view, const QString &name)
    {
        // Searches the group cards and the card of possible leftovers alike, so a test that uses
        // this needs names that occur once in view.
        for (auto *row : visible<ResidueRow>(view))
            if (row->nameLabel()->text() == name)
                return row;
        ADD_FAILURE() << "no row for " << name.toStdString();
        return nullptr;
    }
    static void click(QWidget *widget)
    {
        // Leaves click() and not the test: the failure is recorded and the caller goes on with its
        // next line.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
        settle();
    }
    static void save(QWidget &view, const QString &name)
    {
        const QString dir = QStringLiteral(TAVIO_TEST_OUTPUT_DIR);
        QDir().mkpath(dir);
        EXPECT_TRUE(view.grab().save(dir + QStringLiteral("/residues-") + name + QStringLiteral(".png")));
    }

    std::vector<std::unique_ptr<ResiduesView>> m_views;
};

} // namespace

TEST_F(ResiduesViewTest, BeforeAnyScanShowsTheHeaderAndTheFirstVisitCardOnly)
{
    AppModel &model = makeModel();
    ResiduesView &view = makeView(model);

    EXPECT_EQ(view.filter(), ResidueFilter::all);
    EXPECT_FALSE(view.showConfirmation());
    auto *header = view.findChild<PageHeader *>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->eyebrow(), "Остатки");
    EXPECT_EQ(header->title(), "Следы, которые можно убрать");
    EXPECT_EQ(header->subtitle(),
        QStringLiteral(
            "Данные приложений в ~/Library: кэш, настройки, контейнеры и автозагрузка. Связанные папки "
            "показываем вместе с приложением-владельцем."));
    auto *refresh = child<StyledButton>(view, "residuesRefreshButton");
    EXPECT_EQ(refresh->title(), "Обновить");
    EXPECT_EQ(refresh->symbol(), "arrow.clockwise");
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(refresh->opacity(), 1.0);
    EXPECT_TRUE(shown(view, "residuesFirstVisit"));
    for (const char *name : { "residuesProgress", "residuesWarnings", "residuesTiles", "residuesControls",
             "residuesNameNotice", "residuesOrphanNotice", "residuesNoResidues", "residuesEmptyCategory",
             "residuesGroupList", "residuesOrphanCard", "residuesSelectionBar" })
        EXPECT_FALSE(shown(view, name)) << name;

    auto *firstVisit = child<QWidget>(view, "residuesFirstVisit")->findChild<EmptyState *>();
    ASSERT_NE(firstVisit, nullptr);
    EXPECT_EQ(firstVisit->title(), "Посмотрим, что осталось");
    EXPECT_EQ(firstVisit->message(),
        "Проверю кэш, настройки, контейнеры, журналы и автозагрузку в ~/Library. Совпадения по Bundle ID "
        "считаются надёжными, по имени — требуют проверки, а возможные остатки удалённых приложений "
        "отмечаются отдельно.");
    ASSERT_NE(firstVisit->actionButton(), nullptr);
    EXPECT_EQ(firstVisit->actionButton()->title(), "Проверить остатки");
    save(view, "first-visit");

    // Its button starts the scan of applications and leftovers; while it runs nothing shows below.
    makeApp(QStringLiteral("Arc"), QStringLiteral("com.arc"));
    writeFile(QStringLiteral("Library/Caches/com.arc/data"), QByteArray(100, 'x'));
    // The hold has to be set before the click. It stops the scan when it reaches this folder, so
    // the busy state stands still long enough to be checked; otherwise the scan could be over
    // before the next lines run.
    m_fileManager->hold(library());
    click(firstVisit->actionButton());
    EXPECT_TRUE(model.isScanningInstalled());
    ASSERT_TRUE(waitFor([&] { return m_fileManager->isHolding(); }));
    settle();
    EXPECT_TRUE(shown(view, "residuesProgress"));
    // The first-visit card goes as soon as the scan starts, and the tiles wait for its end, so a
    // first scan shows the strip alone.
    EXPECT_FALSE(shown(view, "residuesFirstVisit"));
    EXPECT_FALSE(shown(view, "residuesTiles"));
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_EQ(refresh->opacity(), 0.5);
    m_fileManager->release();
    // release() lets the scan go on; the wait covers the model's work and settle() the refresh
    // that follows it.
    waitUntilIdle(model);
    settle();
    EXPECT_TRUE(shown(view, "residuesTiles"));
    EXPECT_EQ(ownerNames(view), QStringList { "Arc" });
}

TEST_F(ResiduesViewTest, ProgressStripShowsTheModelsStageOrScanning)
{
    AppModel &model = makeModel();
    ResiduesView &view = makeView(model);
    // The field is set directly and no scan runs, so the strip stays up until the test clears the
    // field.
    model.setIsScanningInstalled(true);
    model.setInstalledScanStage(QString());
    settle();
    auto *strip = child<ProgressStrip>(view, "residuesProgress");
    EXPECT_TRUE(strip->isVisibleTo(&view));
    // An empty stage is replaced by a general title, so the strip is not left blank at the start
    // of a scan.
    EXPECT_EQ(strip->title(), "Сканирую…");
    EXPECT_EQ(strip->detail(), "Сопоставляю папки в ~/Library с установленными приложениями");
    // No fraction and no cancel button: the strip reports that work is going on, not how far it
    // is, and offers no way to stop it.
    EXPECT_FALSE(strip->fraction().has_value());
    EXPECT_EQ(strip->cancelButton(), nullptr);
    EXPECT_FALSE(shown(view, "residuesFirstVisit"));
    save(view, "first-scan");

    model.setInstalledScanStage(QStringLiteral("Проверяю остатки…"));
    settle();
    // `strip` was looked up before the change: the widget is kept and gets new text, and at the
    // end it is hidden, not deleted.
    EXPECT_EQ(strip->title(), "Проверяю остатки…");
    model.setIsScanningInstalled(false);
    settle();
    EXPECT_FALSE(strip->isVisibleTo(&view));
}

TEST_F(ResiduesViewTest, WarningsNoticeCountsWarningsAndShowsThemInTheAlert)
{
    AppModel &model = makeModel();
    ResiduesView &view = makeView(model);
    model.setResidueWarnings(
        { QStringLiteral("Нет доступа: ~/Library/Mail"), QStringLiteral("b"), QStringLiteral("c") });
    settle();
    auto *banner = child<NoticeBanner>(view, "residuesWarnings");
    ASSERT_TRUE(banner->isVisibleTo(&view));
    EXPECT_EQ(banner->tone(), NoticeTone::warning);
    EXPECT_EQ(banner->text(), "Не удалось прочитать 3 замечания. Часть остатков могла быть пропущена.");
    ASSERT_NE(banner->actionButton(), nullptr);
    EXPECT_EQ(banner->actionButton()->title(), "Показать");
    // Shown before any scan too, together with the first-visit card.
    EXPECT_TRUE(shown(view, "residuesFirstVisit"));

    click(banner->actionButton());
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Недоступные папки ~/Library");
    // The message is the warnings, one to a line, then an empty line and the advice. startsWith()
    // leaves the wording of the advice open.
    EXPECT_TRUE(model.alert()->message.startsWith("Нет доступа: ~/Library/Mail\nb\nc\n\nСовет:"));

    model.setResidueWarnings({ QStringLiteral("one") });
    settle();
    // The noun follows the count, "замечания" for 3 and "замечание" for 1, and an empty list takes
    // the notice away.
    EXPECT_EQ(banner->text(), "Не удалось прочитать 1 замечание. Часть остатков могла быть пропущена.");
    model.setResidueWarnings({});
    settle();
    EXPECT_FALSE(banner->isVisibleTo(&view));
}

TEST_F(ResiduesViewTest, TilesShowCountsAndSizesAndSwitchTheFilter)
{
    AppModel &model = scannedModel(mixedResidues());
    ResiduesView &view = makeView(model);

    struct Expected {
        const char *name;
        QString title;
        qsizetype count;
        QString size;
    };
    // Sizes by filter: strong is 4096 + 2048 + 512 = 6656 bytes or 6,5 КБ, name is 8192 or 8 КБ,
    // orphan is 1024 or 1 КБ, and all is their sum, 15872 or 15,5 КБ.
    const Expected tiles[] = {
        { "residuesTileAll", "Все", 5, "15,5 КБ" },
        { "residuesTileStrong", "По Bundle ID", 3, "6,5 КБ" },
        { "residuesTileName", "По имени", 1, "8 КБ" },
        { "residuesTileOrphan", "Возможные остатки", 1, "1 КБ" },
    };
    for (const Expected &e : tiles) {
        auto *tile = child<ResidueFilterTile>(view, e.name);
        EXPECT_EQ(tile->title(), e.title);
        EXPECT_EQ(tile->count(), e.count) << e.name;
        EXPECT_EQ(tile->sizeText(), e.size) << e.name;
        EXPECT_EQ(tile->isSelected(), QLatin1String(e.name) == QLatin1String("residuesTileAll"));
    }
    // The four tiles share the row equally.
    EXPECT_EQ(child<QWidget>(view, "residuesTileAll")->width(),
        child<QWidget>(view, "residuesTileOrphan")->width());

    auto *title = child<ThemedLabel>(view, "residuesListTitle");
    auto *caption = child<ThemedLabel>(view, "residuesCaption");
    EXPECT_EQ(title->text(), "Найденные остатки");
    EXPECT_EQ(caption->text(), "4 связанных · 1 возможных");
    EXPECT_EQ(ownerNames(view), (QStringList { "Arc", "Zoom" }));
    EXPECT_TRUE(shown(view, "residuesOrphanCard"));
    save(view, "all");

    // A click on the tile's empty corner is a click on the tile.
    auto *strongTile = child<ResidueFilterTile>(view, "residuesTileStrong");
    QTest::mouseClick(
        strongTile, Qt::LeftButton, {}, QPoint(strongTile->width() - 3, strongTile->height() - 3));
    settle();
    EXPECT_EQ(view.filter(), ResidueFilter::strong);
    EXPECT_TRUE(strongTile->isSelected());
    EXPECT_FALSE(child<ResidueFilterTile>(view, "residuesTileAll")->isSelected());
    EXPECT_EQ(title->text(), "Совпадения по Bundle ID");
    EXPECT_EQ(caption->text(), "Надёжное совпадение с идентификатором приложения");
    EXPECT_EQ(ownerNames(view), (QStringList { "Arc", "Zoom" }));
    // Both owners stay under `strong`, so the names do not show the filter at work. Zoom's group
    // does: it shrinks from two items to one as the name match drops out.
    EXPECT_EQ(card(view, "Zoom")->group().items.size(), 1u);
    EXPECT_FALSE(shown(view, "residuesOrphanCard"));
    EXPECT_TRUE(shown(view, "residuesSelectStrong"));

    click(child<ResidueFilterTile>(view, "residuesTileName"));
    EXPECT_EQ(view.filter(), ResidueFilter::name);
    EXPECT_EQ(title->text(), "Совпадения по имени");
    EXPECT_EQ(caption->text(), "Проверьте вручную");
    EXPECT_EQ(ownerNames(view), QStringList { "Zoom" });
    EXPECT_TRUE(shown(view, "residuesNameNotice"));
    EXPECT_EQ(child<NoticeBanner>(view, "residuesNameNotice")->text(),
        "Совпадения по имени менее надёжны: папка может быть общей для нескольких программ. Проверяйте "
        "каждый "
        "пункт перед очисткой.");
    EXPECT_EQ(child<NoticeBanner>(view, "residuesNameNotice")->actionButton(), nullptr);
    // The button that selects by identifier appears under `all` and `strong`, where strong matches
    // are listed, and is gone under `name` and `orphan`.
    EXPECT_FALSE(shown(view, "residuesSelectStrong"));
    EXPECT_FALSE(shown(view, "residuesOrphanCard"));
    save(view, "name");

    click(child<ResidueFilterTile>(view, "residuesTileOrphan"));
    EXPECT_EQ(view.filter(), ResidueFilter::orphan);
    EXPECT_EQ(title->text(), "Возможные остатки удалённых приложений");
    EXPECT_EQ(caption->text(), "Требуют вашего решения");
    EXPECT_TRUE(ownerNames(view).isEmpty());
    EXPECT_FALSE(shown(view, "residuesGroupList"));
    EXPECT_TRUE(shown(view, "residuesOrphanCard"));
    EXPECT_TRUE(shown(view, "residuesOrphanNotice"));
    EXPECT_FALSE(shown(view, "residuesNameNotice"));
    EXPECT_EQ(child<NoticeBanner>(view, "residuesOrphanNotice")->tone(), NoticeTone::info);
    EXPECT_EQ(child<NoticeBanner>(view, "residuesOrphanNotice")->text(),
        "Идентификатор не найден среди установленных приложений. Это возможный остаток удалённой программы, "
        "а "
        "не подтверждённый мусор — проверьте перед очисткой.");
    EXPECT_FALSE(shown(view, "residuesSelectStrong"));
    // The one row left is com.gone's: rows of hidden group cards are not counted, as visible()
    // asks for visibility up to the view.
    EXPECT_EQ(visible<ResidueRow>(view).size(), 1u);
    save(view, "orphan");
}

TEST_F(ResiduesViewTest, TheCurrentTileIsCheckedForAssistiveToolsAndTheirToggleChoosesAFilter)
{
    AppModel &model = scannedModel(mixedResidues());
    ResiduesView &view = makeView(model);
    // Reads the state through the interface that assistive tools use, so the test sees what they
    // would be told.
    auto stateOf = [](QWidget *tile) { return QAccessible::queryAccessibleInterface(tile)->state(); };
    auto *all = child<ResidueFilterTile>(view, "residuesTileAll");
    auto *strong = child<ResidueFilterTile>(view, "residuesTileStrong");
    EXPECT_TRUE(stateOf(all).checkable);
    EXPECT_TRUE(stateOf(all).checked);
    EXPECT_FALSE(stateOf(strong).checked);

    // A click chooses the filter; the check follows the screen, never the click alone.
    QTest::mouseClick(strong, Qt::LeftButton);
    settle();
    EXPECT_EQ(view.filter(), ResidueFilter::strong);
    EXPECT_TRUE(stateOf(strong).checked);
    EXPECT_FALSE(stateOf(all).checked);
    // A plain checkable button would go off at a second click. The current tile stays checked,
    // because the filter has not changed and the check is set from it.
    QTest::mouseClick(strong, Qt::LeftButton);
    settle();
    EXPECT_EQ(view.filter(), ResidueFilter::strong);
    EXPECT_TRUE(stateOf(strong).checked);

    // The accessible toggle of another tile chooses it; of the current one changes nothing.
    QAccessibleInterface *name
        = QAccessible::queryAccessibleInterface(child<ResidueFilterTile>(view, "residuesTileName"));
    ASSERT_NE(name->actionInterface(), nullptr);
    name->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    settle();
    EXPECT_EQ(view.filter(), ResidueFilter::name);
    EXPECT_TRUE(name->state().checked);
    EXPECT_FALSE(stateOf(strong).checked);
    name->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    settle();
    EXPECT_EQ(view.filter(), ResidueFilter::name);
    EXPECT_TRUE(name->state().checked);
}

TEST_F(ResiduesViewTest, AFinishedScanWithoutLeftoversShowsZerosAndNoTraces)
{
    AppModel &model = scannedModel({});
    ResiduesView &view = makeView(model);
    for (const char *name :
        { "residuesTileAll", "residuesTileStrong", "residuesTileName", "residuesTileOrphan" }) {
        EXPECT_EQ(child<ResidueFilterTile>(view, name)->countText(), "0");
        EXPECT_EQ(child<ResidueFilterTile>(view, name)->sizeText(), "0 Б");
    }
    EXPECT_EQ(child<ThemedLabel>(view, "residuesListTitle")->text(), "Найденные остатки");
    EXPECT_EQ(child<ThemedLabel>(view, "residuesCaption")->text(), "0 связанных · 0 возможных");
    ASSERT_TRUE(shown(view, "residuesNoResidues"));
    auto *empty = child<QWidget>(view, "residuesNoResidues")->findChild<EmptyState *>();
    EXPECT_EQ(empty->title(), "Следов не найдено");
    EXPECT_EQ(
        empty->message(), "В ~/Library не нашлось папок, которые можно уверенно связать с приложениями.");
    EXPECT_EQ(empty->actionButton(), nullptr);
    EXPECT_FALSE(shown(view, "residuesEmptyCategory"));
    EXPECT_FALSE(shown(view, "residuesGroupList"));
    EXPECT_FALSE(shown(view, "residuesOrphanCard"));

    // Nothing to select by identifier: the button is there, disabled and dimmed.
    auto *selectStrong = child<StyledButton>(view, "residuesSelectStrong");
    EXPECT_TRUE(selectStrong->isVisibleTo(&view));
    EXPECT_FALSE(selectStrong->isEnabled());
    // Dimmed to 0.45 because there are no strong matches. While the model is busy the same button
    // is disabled at full opacity, as the busy test shows, so the two reasons look different.
    EXPECT_EQ(selectStrong->opacity(), 0.45);
    save(view, "none-found");

    // A selected tile with nothing in it still looks selected.
    click(child<ResidueFilterTile>(view, "residuesTileName"));
    EXPECT_TRUE(child<ResidueFilterTile>(view, "residuesTileName")->isSelected());
    // With no leftovers at all this card stays under `name` too. The card for an empty category
    // needs leftovers that some other filter would list.
    EXPECT_TRUE(shown(view, "residuesNoResidues"));
}

TEST_F(ResiduesViewTest, AnEmptyCategoryOffersToShowEverything)
{
    AppModel &model = scannedModel({ strong(library(), "Caches/com.arc", 4096, "com.arc", "Arc"),
        orphan(library(), "Preferences/com.gone.plist", 1024, "com.gone") });
    ResiduesView &view = makeView(model);
    click(child<ResidueFilterTile>(view, "residuesTileName"));

    // The notice belongs to the filter and not to its results, so it shows although nothing is
    // listed.
    EXPECT_TRUE(shown(view, "residuesNameNotice"));
    ASSERT_TRUE(shown(view, "residuesEmptyCategory"));
    EXPECT_FALSE(shown(view, "residuesSelectStrong"));
    EXPECT_FALSE(shown(view, "residuesGroupList"));
    EXPECT_FALSE(shown(view, "residuesOrphanCard"));
    auto *empty = child<QWidget>(view, "residuesEmptyCategory")->findChild<EmptyState *>();
    EXPECT_EQ(empty->title(), "В этой категории пусто");
    EXPECT_EQ(
        empty->message(), "В выбранной категории пока нет объектов. Можно посмотреть все найденные остатки.");
    ASSERT_NE(empty->actionButton(), nullptr);
    EXPECT_EQ(empty->actionButton()->title(), "Показать все");
    save(view, "empty-category");

    click(empty->actionButton());
    EXPECT_EQ(view.filter(), ResidueFilter::all);
    EXPECT_FALSE(shown(view, "residuesEmptyCategory"));
    EXPECT_EQ(ownerNames(view), QStringList { "Arc" });

    // Under `strong` the possible leftovers never show; under `orphan` without any, the empty card does.
    model.setResidues({ orphan(library(), "Preferences/com.gone.plist", 1024, "com.gone") });
    settle();
    EXPECT_FALSE(shown(view, "residuesGroupList"));
    // Under `all` an orphan alone is enough for a result: its card shows without any group cards
    // above it.
    EXPECT_TRUE(shown(view, "residuesOrphanCard"));
    click(child<ResidueFilterTile>(view, "residuesTileStrong"));
    EXPECT_TRUE(shown(view, "residuesEmptyCategory"));
    EXPECT_FALSE(shown(view, "residuesOrphanCard"));
    // No settle() here: the click that follows runs the events for both changes.
    model.setResidues({ strong(library(), "Caches/com.arc", 4096, "com.arc", "Arc") });
    click(child<ResidueFilterTile>(view, "residuesTileOrphan"));
    EXPECT_TRUE(shown(view, "residuesEmptyCategory"));
}

TEST_F(ResiduesViewTest, LinkedLeftoversWithoutOrphansEndWithAnEmptyOrphanCard)
{
    AppModel &model = scannedModel({ strong(library(), "Caches/com.arc", 4096, "com.arc", "Arc") });
    ResiduesView &view = makeView(model);
    EXPECT_EQ(ownerNames(view), QStringList { "Arc" });
    auto *orphans = child<OrphanResiduesCard>(view, "residuesOrphanCard");
    ASSERT_TRUE(orphans->isVisibleTo(&view));
    // Under `all` the card stays with a count of zero as long as something linked is listed. With
    // no leftovers at all it is hidden, as the test of an empty scan shows.
    EXPECT_EQ(orphans->countLabel()->text(), "0 объектов · 0 Б");
    EXPECT_EQ(orphans->rowList()->count(), 0);
    // The orphan card lies below the group cards.
    EXPECT_GT(orphans->mapTo(&view, QPoint()).y(), card(view, "Arc")->mapTo(&view, QPoint()).y());
}

TEST_F(ResiduesViewTest, GroupCardShowsOwnerIdentifierTagsAndCounts)
{
    AppModel &model = scannedModel({
        strong(library(), "Caches/us.zoom", 2048, "us.zoom", "Zoom"),
        byName(library(), "Application Support/Zoom", 8192, "us.zoom", "Zoom"),
        strong(library(), "Caches/com.arc", 4096, "com.arc", "Arc"),
        residue(library(), "Logs/Thing", ResidueKind::logs, CleanCore::ResidueConfidence::nameMatch, 100,
            std::nullopt, QStringLiteral("Thing")),
    });
    ResiduesView &view = makeView(model);
    EXPECT_EQ(ownerNames(view), (QStringList { "Arc", "Thing", "Zoom" }));

    ResidueGroupCard *zoom = card(view, "Zoom");
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(zoom->nameMatchTag()->isVisibleTo(zoom));
    EXPECT_EQ(zoom->nameMatchTag()->text(), "Есть совпадения по имени");
    EXPECT_TRUE(zoom->bundleIDLabel()->isVisibleTo(zoom));
    EXPECT_EQ(zoom->bundleIDLabel()->text(), "us.zoom");
    // 2048 + 8192 = 10240 bytes, which is 10 КБ; both kinds of match count towards the group.
    EXPECT_EQ(zoom->countLabel()->text(), "2 объекта · 10 КБ");
    // No icon found: the dashed placeholder.
    EXPECT_TRUE(zoom->iconPlaceholder()->isVisibleTo(zoom));
    EXPECT_FALSE(zoom->iconImage()->isVisibleTo(zoom));
    // Only the row matched by name carries the tag.
    EXPECT_TRUE(row(view, "Zoom")->nameMatchTag()->isVisibleTo(row(view, "Zoom")));
    EXPECT_EQ(row(view, "Zoom")->nameMatchTag()->text(), "По имени — проверьте");
    EXPECT_FALSE(row(view, "us.zoom")->nameMatchTag()->isVisibleTo(row(view, "us.zoom")));
    EXPECT_EQ(row(view, "us.zoom")->locationLabel()->text(), "Кэш · ~/Library/Caches");
    EXPECT_EQ(row(view, "us.zoom")->sizeLabel()->text(), "2 КБ");
    EXPECT_EQ(
        row(view, "Zoom")->locationLabel()->text(), "Данные приложения · ~/Library/Application Support");

    ResidueGroupCard *arc = card(view, "Arc");
    EXPECT_FALSE(arc->nameMatchTag()->isVisibleTo(arc));
    EXPECT_EQ(arc->countLabel()->text(), "1 объект · 4 КБ");
    EXPECT_EQ(arc->rowList()->count(), 1);

    // Without an owner identifier: the group "unknown", named by its item, with no identifier line.
    ResidueGroupCard *thing = card(view, "Thing");
    EXPECT_EQ(thing->group().id, "unknown");
    EXPECT_FALSE(thing->bundleIDLabel()->isVisibleTo(thing));
    // The card's height is what the list planned for it, with the gap to the next card (none after the last).
    EXPECT_EQ(thing->height(), ResidueGroupCard::heightFor(thing->group()) + 13);
    EXPECT_EQ(zoom->height(), ResidueGroupCard::heightFor(zoom->group()));
    EXPECT_EQ(zoom->findChild<ListCard *>()->height(), zoom->height());
    EXPECT_EQ(thing->findChild<ListCard *>()->height(), ResidueGroupCard::heightFor(thing->group()));
    // One row and no separator, so the list is as tall as the row. The argument is true for rows
    // in a group card; the card of possible leftovers is measured with false.
    EXPECT_EQ(thing->rowList()->height(), ResidueRow::rowHeight(true));

    // Names with room to spare are drawn whole, not cut at their last fraction of a point.
    for (ThemedLabel *label : { zoom->ownerNameLabel(), arc->ownerNameLabel(),
             row(view, "us.zoom")->nameLabel(), row(view, "Zoom")->locationLabel(),
             child<ThemedLabel>(view, "residuesListTitle"), child<ThemedLabel>(view, "residuesCaption") }) {
        // elidedText() returns the text unchanged when it fits the width, so equality means that
        // nothing is cut.
        EXPECT_EQ(QFontMetrics(label->font())
                      .elidedText(label->text(), Qt::ElideMiddle, label->contentsRect().width()),
            label->text());
    }
}

TEST_F(ResiduesViewTest, OwnerIconComesFromTheFirstApplicationWithThatIdentifier)
{
    // A bundle whose Info.plist names a PNG icon in its resources.
    const QString bundle = makeApp(QStringLiteral("Arc"), QStringLiteral("com.arc"));
    writeFile(QStringLiteral("Applications/Arc.app/Contents/Info.plist"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleIdentifier</key><string>com.arc</string>"
        "<key>CFBundleIconFile</key><string>AppIcon.png</string></dict></plist>\n");
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // save() does not create folders, so Resources has to exist first.
    QDir().mkpath(bundle + "/Contents/Resources");
    ASSERT_TRUE(red.save(bundle + "/Contents/Resources/AppIcon.png"));
    ScopedApplicationIcons icons;

    // Two applications carry com.arc, and the red icon was written into the bundle of the first.
    // Red in the card therefore rules out both the application at the top of the list and the
    // later duplicate.
    AppModel &model = scannedModel({ strong(library(), "Caches/com.arc", 4096, "com.arc", "Arc") },
        { app(home() + "/Applications/Other.app", "Other", "com.other"), app(bundle, "Arc", "com.arc"),
            app(home() + "/Applications/Second Arc.app", "Second Arc", "com.arc") });
    ResiduesView &view = makeView(model);
    // The icon loads off the window thread; the card shows it once it lands.
    ASSERT_TRUE(waitFor([&] { return view.icon(QStringLiteral("com.arc")).has_value(); }));
    EXPECT_EQ(view.icon(QStringLiteral("com.arc"))->toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_FALSE(view.icon(QStringLiteral("com.gone")).has_value());
    EXPECT_FALSE(view.icon(std::nullopt).has_value());

    ResidueGroupCard *arc = card(view, "Arc");
    ASSERT_NE(arc, nullptr);
    // A second wait, because the icon is known to the view before the card has been refreshed with
    // it.
    ASSERT_TRUE(waitFor([&] { return arc->iconImage()->isVisibleTo(arc); }));
    EXPECT_FALSE(arc->iconPlaceholder()->isVisibleTo(arc));
    EXPECT_EQ(arc->iconImage()->size(), QSize(34, 34));
    const QImage shownIcon = arc->iconImage()->pixmap().toImage();
    // The middle is taken from the picture's own size, which on a scaled display can differ from
    // the 34 × 34 of the label.
    EXPECT_EQ(shownIcon.pixelColor(shownIcon.width() / 2, shownIcon.height() / 2), QColor(Qt::red));
    save(view, "icon");
}

TEST_F(ResiduesViewTest, TickingRowsAndGroupsGoesThroughTheModel)
{
    AppModel &model = scannedModel(mixedResidues());
    ResiduesView &view = makeView(model);
    ResidueGroupCard *zoom = card(view, "Zoom");
    ASSERT_NE(zoom, nullptr);
    // Kept for the whole test: the card has to stay the same widget through the changes of
    // selection, and the checks read its new state.
    auto *groupCheck = zoom->groupCheckButton();
    EXPECT_EQ(groupCheck->state(), SelectionState::off);
    EXPECT_EQ(groupCheck->toolTip(), "Отметить всю группу");
    EXPECT_FALSE(shown(view, "residuesSelectionBar"));
    EXPECT_FALSE(shown(view, "residuesSelectedCount"));
    EXPECT_FALSE(shown(view, "residuesClearSelection"));

    // One row: that leftover alone; the group goes mixed.
    click(row(view, "us.zoom")->checkButton());
    // The model keeps the selection as a set of full paths, and the boxes, the count and the bar
    // are worked out from it.
    EXPECT_EQ(model.selectedResiduePaths(), PathSet { library() + "/Caches/us.zoom" });
    EXPECT_EQ(row(view, "us.zoom")->checkButton()->state(), SelectionState::on);
    EXPECT_EQ(groupCheck->state(), SelectionState::mixed);
    EXPECT_EQ(groupCheck->toolTip(), "Отметить всю группу");
    EXPECT_EQ(card(view, "Arc")->groupCheckButton()->state(), SelectionState::off);
    ASSERT_TRUE(shown(view, "residuesSelectionBar"));
    EXPECT_EQ(child<ThemedLabel>(view, "residuesSelectedCount")->text(), "Отмечено: 1");
    EXPECT_EQ(child<SelectionBar>(view, "residuesSelectionBar")->summary(), "Выбрано: 1 объект · 2 КБ");
    EXPECT_EQ(child<SelectionBar>(view, "residuesSelectionBar")->button()->title(), "Переместить в Корзину");
    EXPECT_EQ(child<SelectionBar>(view, "residuesSelectionBar")->button()->symbol(), "arrow.down.to.line");

    // A mixed group's check ticks the whole group; a whole group's check unticks it.
    click(groupCheck);
    EXPECT_EQ(model.selectedResiduePaths(),
        (PathSet { library() + "/Caches/us.zoom", library() + "/Application Support/Zoom" }));
    EXPECT_EQ(groupCheck->state(), SelectionState::on);
    EXPECT_EQ(groupCheck->toolTip(), "Снять отметку со всей группы");
    EXPECT_EQ(child<SelectionBar>(view, "residuesSelectionBar")->summary(), "Выбрано: 2 объекта · 10 КБ");
    click(row(view, "com.gone.plist")->checkButton());
    // The orphan is ticked first so that unticking Zoom's group has something to spare: the
    // group's two paths go and com.gone.plist stays.
    click(groupCheck);
    EXPECT_EQ(model.selectedResiduePaths(), PathSet { library() + "/Preferences/com.gone.plist" });
    EXPECT_EQ(groupCheck->state(), SelectionState::off);

    // A row toggles off again.
    click(row(view, "com.gone.plist")->checkButton());
    EXPECT_TRUE(model.selectedResiduePaths().isEmpty());
    EXPECT_FALSE(shown(view, "residuesSelectionBar"));

    // "Выбрать по Bundle ID" replaces the selection with the strong matches.
    click(row(view, "com.gone.plist")->checkButton());
    click(child<StyledButton>(view, "residuesSelectStrong"));
    // Three paths, without com.gone.plist that was ticked just before: the button sets a new
    // selection and does not add to the old one. Zoom's name match is left out as well.
    EXPECT_EQ(model.selectedResiduePaths(),
        (PathSet { library() + "/Caches/com.arc", library() + "/Caches/us.zoom",
            library() + "/Preferences/com.arc.plist" }));
    EXPECT_EQ(child<ThemedLabel>(view, "residuesSelectedCount")->text(), "Отмечено: 3");
    EXPECT_EQ(card(view, "Arc")->groupCheckButton()->state(), SelectionState::on);
    save(view, "selection");

    // "Снять выбор" empties it, and the count, the button itself and the bar go at once.
    click(child<StyledButton>(view, "residuesClearSelection"));
    EXPECT_TRUE(model.selectedResiduePaths().isEmpty());
    EXPECT_FALSE(shown(view, "residuesSelectedCount"));
    EXPECT_FALSE(shown(view, "residuesClearSelection"));
    EXPECT_FALSE(shown(view, "residuesSelectionBar"));
}

TEST_F(ResiduesViewTest, RowAndGroupBoxesTickAlikeByClickSpaceAndTheToggleAction)
{
    AppModel &model = scannedModel(mixedResidues());
    ResiduesView &view = makeView(model);
    const QString zoomCache = library() + "/Caches/us.zoom";
    const QString orphanPlist = library() + "/Preferences/com.gone.plist";
    // Each way starts and ends with an empty selection, so the ways do not affect one another. The
    // boxes are looked up again before each use, because a change of selection may bind the rows
    // to other widgets.
    for (const auto &way : TestSupport::toggleWays()) {
        SCOPED_TRACE(way.name);
        way.toggle(row(view, "us.zoom")->checkButton());
        settle();
        EXPECT_EQ(model.selectedResiduePaths(), PathSet { zoomCache });
        EXPECT_EQ(card(view, "Zoom")->groupCheckButton()->state(), SelectionState::mixed);

        way.toggle(card(view, "Zoom")->groupCheckButton());
        settle();
        EXPECT_EQ(
            model.selectedResiduePaths(), (PathSet { zoomCache, library() + "/Application Support/Zoom" }));
        way.toggle(card(view, "Zoom")->groupCheckButton());
        settle();
        EXPECT_TRUE(model.selectedResiduePaths().isEmpty());

        // A leftover of no installed application, in the card of possible leftovers.
        way.toggle(row(view, "com.gone.plist")->checkButton());
        settle();
        EXPECT_EQ(model.selectedResiduePaths(), PathSet { orphanPlist });
        EXPECT_EQ(row(view, "com.gone.plist")->checkButton()->state(), SelectionState::on);
        way.toggle(row(view, "com.gone.plist")->checkButton());
        settle();
        EXPECT_TRUE(model.selectedResiduePaths().isEmpty());
    }
}

TEST_F(ResiduesViewTest, ChangingTheFilterKeepsHiddenTicks)
{
    AppModel &model = scannedModel(mixedResidues());
    ResiduesView &view = makeView(model);
    click(row(view, "com.gone.plist")->checkButton());
    click(child<ResidueFilterTile>(view, "residuesTileStrong"));
    // The filter decides what is listed and does not touch the selection. The count and the bar
    // still cover the tick whose row is now hidden.
    EXPECT_EQ(model.selectedResiduePaths(), PathSet { library() + "/Preferences/com.gone.plist" });
    EXPECT_TRUE(shown(view, "residuesSelectionBar"));
    EXPECT_EQ(child<ThemedLabel>(view, "residuesSelectedCount")->text(), "Отмечено: 1");
    EXPECT_EQ(child<SelectionBar>(view, "residuesSelectionBar")->summary(), "Выбрано: 1 объект · 1 КБ");
}

TEST_F(ResiduesViewTest, CountsTickedPathsOfListedLeftoversOnly)
{
    // A ticked path that no leftover has shows the bar but counts nothing.
    AppModel &model = scannedModel(mixedResidues());
    ResiduesView &view = makeView(model);
    model.setSelectedResiduePaths(PathSet { QStringLiteral("/elsewhere") });
    settle();
    // Two rules meet here: the bar shows when the set of ticked paths is not empty, while the
    // count and the sum go through the leftovers and take those whose path is in the set.
    // /elsewhere passes the first and fails the second.
    EXPECT_TRUE(shown(view, "residuesSelectionBar"));
    EXPECT_EQ(child<ThemedLabel>(view, "residuesSelectedCount")->text(), "Отмечено: 0");
    EXPECT_EQ(child<SelectionBar>(view, "residuesSelectionBar")->summary(), "Выбрано: 0 объектов · 0 Б");
}

TEST_F(ResiduesViewTest, BusyDisablesEveryActionButTheTiles)
{
    AppModel &model = scannedModel(mixedResidues());
    ResiduesView &view = makeView(model);
    click(row(view, "com.gone.plist")->checkButton());

    using Setter = void (AppModel::*)(bool);
    // A pointer to a member function lets one loop body run for the three kinds of work. A scan
    // for duplicates blocks this screen too, although it does not look for leftovers.
    for (Setter setBusy :
        { &AppModel::setIsScanningInstalled, &AppModel::setIsTrashing, &AppModel::setIsScanningDuplicates }) {
        (model.*setBusy)(true);
        settle();
        auto *refresh = child<StyledButton>(view, "residuesRefreshButton");
        EXPECT_FALSE(refresh->isEnabled());
        EXPECT_EQ(refresh->opacity(), 0.5);
        auto *selectStrong = child<StyledButton>(view, "residuesSelectStrong");
        EXPECT_FALSE(selectStrong->isEnabled());
        // Full opacity, because there are strong matches to select: being busy disables this
        // button without dimming it, unlike the refresh button at 0.5.
        EXPECT_EQ(selectStrong->opacity(), 1.0);
        EXPECT_FALSE(child<StyledButton>(view, "residuesClearSelection")->isEnabled());
        EXPECT_TRUE(child<SelectionBar>(view, "residuesSelectionBar")->isDisabled());
        for (auto *card : visible<ResidueGroupCard>(view))
            EXPECT_FALSE(card->groupCheckButton()->isEnabled());
        for (auto *row : visible<ResidueRow>(view))
            EXPECT_FALSE(row->checkButton()->isEnabled());
        // Old results stay visible; tiles still switch the filter.
        EXPECT_EQ(ownerNames(view), (QStringList { "Arc", "Zoom" }));
        (model.*setBusy)(false);
        settle();
    }

    model.setIsScanningInstalled(true);
    settle();
    EXPECT_TRUE(shown(view, "residuesProgress"));
    EXPECT_LT(child<QWidget>(view, "residuesProgress")->mapTo(&view, QPoint()).y(),
        child<QWidget>(view, "residuesTiles")->mapTo(&view, QPoint()).y());
    save(view, "rescan");
    // Clicks on disabled checks change nothing.
    click(card(view, "Arc")->groupCheckButton());
    click(row(view, "us.zoom")->checkButton());
    EXPECT_EQ(model.selectedResiduePaths(), PathSet { library() + "/Preferences/com.gone.plist" });
    click(child<ResidueFilterTile>(view, "residuesTileName"));
    EXPECT_EQ(view.filter(), ResidueFilter::name);
    click(child<ResidueFilterTile>(view, "residuesTileOrphan"));
    click(child<ResidueFilterTile>(view, "residuesTileStrong"));
    // Strong filter has content; switch to a filter whose list is empty to reach "Показать все".
    model.setResidues({ strong(library(), "Caches/com.arc", 4096, "com.arc", "Arc") });
    // Arc's strong match is all that is left, so the `name` filter is empty while leftovers exist,
    // which brings up the card with the button. It works during the scan like the tiles.
    click(child<ResidueFilterTile>(view, "residuesTileName"));
    auto *showAll = child<QWidget>(view, "residuesEmptyCategory")->findChild<EmptyState *>()->actionButton();
    click(showAll);
    EXPECT_EQ(view.filter(), ResidueFilter::all);
    model.setIsScanningInstalled(false);
}

TEST_F(ResiduesViewTest, ConfirmationListsTheTickedLeftoversAndCancelChangesNothing)
{
    AppModel &model = scannedModel(mixedResidues());
    ResiduesView &view = makeView(model);
    // Ticked in an order that differs from the sorted one, so the sheet's order cannot be the
    // order of the clicks.
    click(row(view, "com.gone.plist")->checkButton());
    click(row(view, "us.zoom")->checkButton());
    click(row(view, "Zoom")->checkButton());
    click(row(view, "com.arc")->checkButton());

    click(child<SelectionBar>(view, "residuesSelectionBar")->button());
    ASSERT_TRUE(view.showConfirmation());
    CleanupConfirmSheet *sheet = view.confirmationSheet();
    ASSERT_NE(sheet, nullptr);
    // The sheet is a window of its own and may appear a little later than the state that announces
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->titleLabel()->text(), "Переместить остатки в Корзину?");
    EXPECT_EQ(sheet->messageLabel()->text(),
        "Будут перемещены выбранные данные из ~/Library. Среди них могут быть настройки, кэш и локальные "
        "файлы "
        "приложения. Если сомневаетесь, снимите отметку. Перед очисткой лучше закрыть связанное приложение.");
    // 1024 + 2048 + 8192 + 4096 = 15360 bytes, which is 15 КБ.
    EXPECT_EQ(
        sheet->totalLabel()->text(), "Выбрано: 4 объекта · 15 КБ. Все объекты будут перемещены в Корзину.");
    EXPECT_EQ(sheet->confirmButton()->title(), "Переместить в Корзину");
    ASSERT_NE(sheet->listView(), nullptr);
    QAbstractItemModel *lines = sheet->listView()->model();
    ASSERT_EQ(lines->rowCount(), 4);
    // Arc, then com.gone (by identifier), then Zoom's two by path.
    QStringList titles;
    // Read from the list's model and not from widgets, so lines outside the visible part count
    // too.
    for (int i = 0; i < lines->rowCount(); ++i)
        titles << lines->index(i, 0).data(Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList { "com.arc", "com.gone.plist", "Zoom", "us.zoom" }));
    QApplication::processEvents();
    save(*sheet, "confirmation");

    click(sheet->cancelButton());
    EXPECT_FALSE(view.showConfirmation());
    EXPECT_EQ(view.confirmationSheet(), nullptr);
    // Cancelling drops the sheet and leaves the four ticks, so the user can change the selection
    // and open the sheet again.
    EXPECT_EQ(model.selectedResiduePaths().size(), 4);
    EXPECT_FALSE(model.isTrashing());
}

TEST_F(ResiduesViewTest, ConfirmingClosesTheSheetThenMovesTheTickedLeftovers)
{
    // The move works on the disk, so the files have to exist under the fake home. com.keep is the
    // leftover that is not ticked and must survive.
    writeFile(QStringLiteral("Library/Caches/com.arc/data.bin"), QByteArray(4096, 'a'));
    writeFile(QStringLiteral("Library/Caches/com.keep/data.bin"), QByteArray(4096, 'k'));
    const ResidueItem arc(QStringLiteral("com.arc"), ResidueKind::caches, library() + "/Caches/com.arc", 4096,
        std::nullopt, CleanCore::ResidueConfidence::bundleIdentifier, QStringLiteral("com.arc"),
        QStringLiteral("com.arc"), QStringLiteral("Arc"));
    const ResidueItem keep(QStringLiteral("com.keep"), ResidueKind::caches, library() + "/Caches/com.keep",
        4096, std::nullopt, CleanCore::ResidueConfidence::bundleIdentifier, QStringLiteral("com.keep"),
        QStringLiteral("com.keep"), QStringLiteral("Keep"));
    AppModel &model = scannedModel({ arc, keep });
    ResiduesView &view = makeView(model);
    click(row(view, "com.arc")->checkButton());
    click(child<SelectionBar>(view, "residuesSelectionBar")->button());
    ASSERT_NE(view.confirmationSheet(), nullptr);

    // Set before the confirmation, so the move stops at this path and the state in between can be
    // checked.
    m_fileManager->hold(arc.path());
    // A QPointer turns null when the sheet is deleted, so the check below holds whether the sheet
    // is already gone or just hidden.
    QPointer<CleanupConfirmSheet> sheet = view.confirmationSheet();
    click(sheet->confirmButton());
    // The sheet is gone while the move runs; the bar says so and takes no clicks.
    EXPECT_FALSE(view.showConfirmation());
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_TRUE(model.isTrashing());
    auto *bar = child<SelectionBar>(view, "residuesSelectionBar");
    EXPECT_EQ(bar->button()->title(), "Перемещаю…");
    EXPECT_TRUE(bar->isDisabled());
    save(view, "moving");

    m_fileManager->release();
    waitUntilIdle(model);
    settle();
    EXPECT_FALSE(QFileInfo::exists(arc.path()));
    EXPECT_TRUE(QFileInfo::exists(keep.path()));
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Остатки перемещены в Корзину");
    // The moved leftover is gone from the list, and with its tick gone the bar goes too. The move
    // is recorded as one journal entry.
    EXPECT_FALSE(shown(view, "residuesSelectionBar"));
    EXPECT_EQ(ownerNames(view), QStringList { "Keep" });
    EXPECT_EQ(model.journalEntries().size(), 1u);
}

TEST_F(ResiduesViewTest, TwentyThousandLeftoversMakeOnlyTheRowsInView)
{
    std::vector<ResidueItem> residues;
    residues.reserve(20000);
    // 2,000 owners with five leftovers each, then 10,000 possible leftovers.
    for (int owner = 0; owner < 2000; ++owner) {
        const QString id = QStringLiteral("com.vendor.app%1").arg(owner, 4, 10, QLatin1Char('0'));
        for (int i = 0; i < 5; ++i)
            residues.push_back(strong(library(), QStringLiteral("Caches/%1.%2").arg(id).arg(i), 4096, id,
                QStringLiteral("App %1").arg(owner)));
    }
    for (int i = 0; i < 10000; ++i)
        residues.push_back(orphan(library(), QStringLiteral("Preferences/org.gone%1.plist").arg(i), 1024,
            QStringLiteral("org.gone%1").arg(i)));
    AppModel &model = scannedModel(std::move(residues));
    ResiduesView &view = makeView(model);

    EXPECT_EQ(child<ResidueFilterTile>(view, "residuesTileAll")->count(), 20000);
    EXPECT_EQ(child<VirtualList>(view, "residuesGroupList")->count(), 2000);
    // Hidden spares are counted as well, since findChildren() does not ask for visibility. The
    // limits bound the widgets made, not just those on show.
    const auto rows = view.findChildren<ResidueRow *>().size();
    const auto cards = view.findChildren<ResidueGroupCard *>().size();
    EXPECT_LT(rows, 60);
    EXPECT_LT(cards, 20);
    // Names in the file browser's order: App 2 before App 10.
    EXPECT_EQ(ownerNames(view).mid(0, 3), (QStringList { "App 0", "App 1", "App 2" }));

    // Scrolled to the end, the same few widgets now show the last possible leftovers.
    auto *page = view.findChild<SectionPage *>();
    ASSERT_NE(page, nullptr);
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    settle();
    EXPECT_TRUE(ownerNames(view).isEmpty());
    bool sawLast = false;
    for (auto *row : visible<ResidueRow>(view))
        sawLast = sawLast || row->nameLabel()->text() == "org.gone9999.plist";
    EXPECT_TRUE(sawLast);
    // At the end the card of possible leftovers fills the view and needs rows of its own, so some
    // growth is allowed, but it does not depend on the thousands of rows passed. No new group
    // cards are needed, and their number stays.
    EXPECT_LT(view.findChildren<ResidueRow *>().size(), 2 * rows + 10);
    EXPECT_EQ(view.findChildren<ResidueGroupCard *>().size(), cards);

    // Half way down, the owner cards in view are the ones for that place in the list.
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum() / 4);
    settle();
    // A quarter of the whole range lies about in the middle of the owners, as they hold half of
    // the 20,000 leftovers.
    const QStringList middle = ownerNames(view);
    ASSERT_FALSE(middle.isEmpty());
    EXPECT_NE(middle.first(), "App 0");
    save(view, "many");

    // A tick rebinds the rows in view without making more.
    ResidueRow *first = visible<ResidueRow>(view).front();
    click(first->checkButton());
    EXPECT_EQ(model.selectedResiduePaths().size(), 1);
    // The pointer was taken before the click, so this also shows that the widget still stands for
    // the same leftover after the refresh.
    EXPECT_EQ(first->checkButton()->state(), SelectionState::on);
}

TEST_F(ResiduesViewTest, DarkAppearance)
{
    TestSupport::ScopedAppearance dark(true);
    AppModel &model = scannedModel(mixedResidues());
    ResiduesView &view = makeView(model);
    click(row(view, "Zoom")->checkButton());
    save(view, "dark");
}

TEST_F(ResiduesViewTest, TwentyThousandPossibleLeftoversInOneCardScrollToTheLast)
{
    std::vector<ResidueItem> residues;
    for (int i = 0; i < 20000; ++i)
        residues.push_back(orphan(library(), QStringLiteral("Preferences/org.gone%1.plist").arg(i), 1024,
            QStringLiteral("org.gone%1").arg(i)));
    AppModel &model = scannedModel(std::move(residues));
    ResiduesView &view = makeView(model);
    auto *card = child<OrphanResiduesCard>(view, "residuesOrphanCard");
    // The card is as tall as all its rows (far beyond what Qt's box layouts would cap it at).
    EXPECT_EQ(card->rowList()->height(), 20000 * ResidueRow::rowHeight(false) + 19999);
    EXPECT_GT(card->height(), card->rowList()->height());
    EXPECT_LT(view.findChildren<ResidueRow *>().size(), 60);

    auto *page = view.findChild<SectionPage *>();
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    settle();
    QStringList names;
    for (auto *row : visible<ResidueRow>(view))
        names << row->nameLabel()->text();
    EXPECT_TRUE(names.contains("org.gone19999.plist")) << names.join(", ").toStdString();
    // Twice the limit from before the scroll: rows may be added on the way, but far fewer than the
    // 20,000 leftovers.
    EXPECT_LT(view.findChildren<ResidueRow *>().size(), 120);
    save(view, "many-possible-end");
}

TEST(ResidueFilterTileTest, ALongTitleShrinksToEightyPercentBeforeItIsCut)
{
    const QString title = QStringLiteral("Возможные остатки");
    // Measured in the font the tile starts from, so `full` is the width at which nothing has to
    // shrink. The other widths are worked out from it, and the test does not depend on the font
    // installed.
    const qreal full = QFontMetricsF(Typography::font(11.5, QFont::Medium)).horizontalAdvance(title);
    EXPECT_EQ(ResidueFilterTile::titlePoints(title, full + 1), 11.5);
    // At nine tenths of the width the size has to come down to about nine tenths as well, between
    // the full 11.5 and the floor of 11.5 × 0.8 = 9.2.
    const qreal shrunk = ResidueFilterTile::titlePoints(title, full * 0.9);
    EXPECT_LT(shrunk, 11.5);
    EXPECT_GT(shrunk, 11.5 * 0.8);
    EXPECT_LE(QFontMetricsF(Typography::font(shrunk, QFont::Medium)).horizontalAdvance(title), full * 0.9);
    // Half the width would call for about 5.75, but the size stops at 9.2 and the rest of the
    // title is cut.
    EXPECT_DOUBLE_EQ(ResidueFilterTile::titlePoints(title, full * 0.5), 11.5 * 0.8);
}

TEST(ResidueFilterTileTest, ClickAnywhereCallsTheActionAndTheTileKeepsNoState)
{
    int clicks = 0;
    ResidueFilterTile tile(QStringLiteral("Все"), 0, 0, QStringLiteral("tray.full.fill"), Theme::accent(),
        false, [&] { ++clicks; });
    tile.resize(200, tile.sizeHint().height());
    ASSERT_TRUE(TestSupport::showAndWait(&tile));
    // Near two corners and in the middle: whichever of these parts lies under the pointer, the
    // click counts once.
    for (const QPoint at : { QPoint(2, 2), QPoint(190, tile.height() - 3), QPoint(100, tile.height() / 2) })
        QTest::mouseClick(&tile, Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks, 3);
    // The tile was made unselected, and three clicks did not change it: the tile reports a click,
    // and its owner decides what is selected.
    EXPECT_FALSE(tile.isSelected());
    tile.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&tile, Qt::Key_Space);
    QTest::keyClick(&tile, Qt::Key_Return);
    EXPECT_EQ(clicks, 5);
    EXPECT_EQ(tile.countText(), "0");
    EXPECT_EQ(tile.sizeText(), "0 Б");
}

TEST_F(ResiduesViewTest, AnOpenSheetFollowsTheSelectionItLists)
{
    AppModel &model = scannedModel(mixedResidues());
    ResiduesView &view = makeView(model);
    click(row(view, "com.gone.plist")->checkButton());
    click(child<SelectionBar>(view, "residuesSelectionBar")->button());
    ASSERT_NE(view.confirmationSheet(), nullptr);
    EXPECT_EQ(view.confirmationSheet()->listView()->model()->rowCount(), 1);

    // Whatever changes the selection while the sheet is open, the sheet lists what a confirmation moves.
    model.setSelectedResiduePaths(
        PathSet { library() + "/Caches/com.arc", library() + "/Preferences/com.gone.plist" });
    settle();
    // The sheet is asked for again instead of being kept in a pointer, as the view may update it
    // or put a new one in its place.
    ASSERT_NE(view.confirmationSheet(), nullptr);
    EXPECT_TRUE(view.confirmationSheet()->isVisible());
    EXPECT_EQ(view.confirmationSheet()->listView()->model()->rowCount(), 2);
    EXPECT_EQ(view.confirmationSheet()->totalLabel()->text(),
        "Выбрано: 2 объекта · 5 КБ. Все объекты будут перемещены в Корзину.");
    // Exactly one sheet among the children: a change must not leave an earlier one behind.
    EXPECT_EQ(view.findChildren<CleanupConfirmSheet *>().size(), 1);
    click(view.confirmationSheet()->cancelButton());
    EXPECT_EQ(view.confirmationSheet(), nullptr);
}

// The sequence that once crashed the applications list, on the leftovers: keyboard ticks far down the
// list, "Выбрать по Bundle ID", the sheet cancelled with Escape, opened again and confirmed with Return.
// The move disables the focused check box while the lists rebind; under AddressSanitizer a row widget
// or list entry used after it was recycled shows there.
TEST_F(ResiduesViewTest, KeyboardTicksAndAMoveFromTheSheetLeaveEveryRowUsable)
{
    std::vector<ResidueItem> residues;
    for (int owner = 0; owner < 30; ++owner) {
        const QString id = QStringLiteral("com.vendor.app%1").arg(owner, 2, 10, QLatin1Char('0'));
        // Leftovers 0 and 1 of an owner are strong and leftover 2 matches by name, so 30 owners
        // give 60 strong matches and 30 by name. The checks of 60 ticks and of what is left rest
        // on this.
        for (int i = 0; i < 3; ++i) {
            const QString relative = QStringLiteral("Caches/%1.%2").arg(id).arg(i);
            // The move at the end works on the disk, so each leftover needs a folder with a file
            // in it.
            writeFile(
                QStringLiteral("Library/") + relative + QStringLiteral("/data.bin"), QByteArray(4096, 'r'));
            residues.push_back(i == 2
                    ? byName(library(), relative, 4096, id, QStringLiteral("App %1").arg(owner))
                    : strong(library(), relative, 4096, id, QStringLiteral("App %1").arg(owner)));
        }
    }
    // Passed as a copy, because the size of `residues` is needed after the move.
    AppModel &model = scannedModel(residues);
    ResiduesView &view = makeView(model);
    // Lower than usual, so fewer rows fit and the Tab steps below soon leave the visible part.
    view.resize(968, 720);
    settle();

    const auto isRowCheck = [](const QWidget *widget) {
        // The focus may be nowhere, so null is tested before the name. The object name sets a
        // row's box apart from a group's.
        return widget && widget->objectName() == QLatin1String("residueRowCheck");
    };
    child<VirtualList>(view, "residuesGroupList")->setFocus(Qt::TabFocusReason);
    settle();
    // Tab may stop at a group's box or another control before it reaches a row. The limit of six
    // keeps the loop from running on when no row takes the focus; the ASSERT after it then reports
    // that.
    for (int i = 0; i < 6 && !isRowCheck(QApplication::focusWidget()); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
    }
    ASSERT_TRUE(isRowCheck(QApplication::focusWidget()));
    // What Space and Return do to the ticks is not checked here, since the button below replaces
    // the whole selection. What counts is that the rows refresh while one of them has the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    // Further down, so that rows and cards are recycled while one keeps the focus.
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        if (isRowCheck(QApplication::focusWidget())) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            settle();
        }
    }
    // On a row's check box when the move starts (not a group's).
    for (int i = 0; i < 6 && !isRowCheck(QApplication::focusWidget()); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
    }
    // The case needs a row's box in focus when the move starts; with the focus elsewhere the test
    // could pass without touching it.
    ASSERT_TRUE(isRowCheck(QApplication::focusWidget()));

    click(child<StyledButton>(view, "residuesSelectStrong"));
    const qsizetype ticked = model.selectedResiduePaths().size();
    ASSERT_EQ(ticked, 60);

    auto *bar = child<SelectionBar>(view, "residuesSelectionBar");
    click(bar->button());
    ASSERT_TRUE(view.showConfirmation());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.confirmationSheet()));
    QTest::keyClick(view.confirmationSheet(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(view.showConfirmation());

    click(bar->button());
    ASSERT_TRUE(view.showConfirmation());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.confirmationSheet()));
    QTest::keyClick(view.confirmationSheet(), Qt::Key_Return);
    // The window manager hands the activation back as the sheet goes, before the screen rebinds its
    // rows for the move: the focused check box is then the application's focus widget.
    QApplication::setActiveWindow(&view);
    settle();
    // The move runs on after the sheet has closed, so its end is waited for; settle() then brings
    // the rows in line with the leftovers that remain.
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    settle();
    // 90 leftovers less 60 moved leaves the 30 matched by name.
    EXPECT_EQ(model.residues().size(), residues.size() - std::size_t(ticked));

    // Every row left still ticks and unticks through the keyboard.
    QApplication::setActiveWindow(&view);
    child<VirtualList>(view, "residuesGroupList")->setFocus(Qt::TabFocusReason);
    settle();
    for (int i = 0; i < 10; ++i) {
        // A step is spent on Tab when the focus is on something other than a row's box, so the ten
        // steps may cover fewer than ten rows.
        if (!isRowCheck(QApplication::focusWidget())) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            settle();
            continue;
        }
        const PathSet before = model.selectedResiduePaths();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        settle();
        EXPECT_NE(model.selectedResiduePaths(), before);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
    }
    // Guards against a loop that met no row at all, in which case none of the checks inside it
    // would have run.
    EXPECT_FALSE(model.selectedResiduePaths().isEmpty());
}

TEST_F(ResiduesViewTest, NamesFromDiskShowAsPlainTextInRowsAndGroups)
{
    std::vector<ResidueItem> residues;
    int n = 0;
    for (const auto &[what, name] : TestSupport::hostileNames()) {
        const QString bundle = QStringLiteral("org.hostile.n%1").arg(n++);
        // One leftover of an installed application named so, and one of no application.
        residues.emplace_back(name, ResidueKind::caches, library() + "/Caches/" + name, 4096, std::nullopt,
            ResidueConfidence::bundleIdentifier, bundle, bundle, name);
        // The same name again in another folder, with the name as its identifier and no owner, so
        // it lands in the card of possible leftovers.
        residues.emplace_back(name, ResidueKind::preferences, library() + "/Preferences/" + name, 1024,
            std::nullopt, ResidueConfidence::orphanIdentifier, name, std::nullopt, std::nullopt);
    }
    AppModel &model = scannedModel(residues);
    ResiduesView &view = makeView(model);
    // Tall enough to hold the cards and rows at once; card() and visible() would miss what is
    // scrolled out of view.
    view.resize(968, 4000);
    settle();

    for (const auto &[what, name] : TestSupport::hostileNames()) {
        SCOPED_TRACE(what);
        // The label shows the display form of the name, so the search goes by that. The accessible
        // name is compared with the name itself.
        ResidueGroupCard *group = card(view, CleanCore::PathBytes::displayText(name));
        ASSERT_NE(group, nullptr);
        TestSupport::expectPlainText(group->ownerNameLabel(), name);
        EXPECT_EQ(group->groupCheckButton()->accessibleName(), name);
        int rows = 0;
        for (ResidueRow *row : visible<ResidueRow>(view)) {
            if (row->nameLabel()->text() != CleanCore::PathBytes::displayText(name))
                continue;
            ++rows;
            TestSupport::expectPlainText(row->nameLabel(), name);
            // shownLines() gives the text as drawn, so a line break inside a name must not come
            // through to it.
            EXPECT_FALSE(row->nameLabel()->shownLines().join(QString()).contains(QLatin1Char('\n')));
            EXPECT_EQ(row->checkButton()->accessibleName(), name);
            EXPECT_EQ(row->locationLabel()->textFormat(), Qt::PlainText);
            // The folder holding the leftover, as it is on disk.
            EXPECT_TRUE(row->locationLabel()->text().contains(QStringLiteral("~/Library/")))
                << row->locationLabel()->text().toStdString();
        }
        // One row in the owner's group card and one in the card of possible leftovers.
        EXPECT_EQ(rows, 2);
    }
    save(view, "hostile-names");
}
