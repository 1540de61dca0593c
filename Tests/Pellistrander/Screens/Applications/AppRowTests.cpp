// One row of the applications list: what it shows for each kind of application, its check box, its
// hover highlight and its context menu.

#include "Components/CheckButton.h"
#include "Components/TagView.h"
#include "Components/ThemedLabel.h"
#include "Desktop/ApplicationIcons.h"
#include "Desktop/FileViewer.h"
#include "Screens/Applications/AppRow.h"
#include "Theme/Theme.h"
#include "WidgetTestSupport.h"

#include <InstalledAppBuilder.h>
#include <QtPrinters.h>
#include <ScopedApplicationIcons.h>

#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Pellistrander;
using namespace ScreenTesting;
using CleanCore::InstalledApp;

namespace {

// Takes the place of the real file viewer. Each reveal() call adds one entry holding its whole
// path list, so the size of revealed is the number of calls.
class RecordingViewer : public FileViewer {
public:
    void reveal(const QStringList &paths) override { revealed.append(paths); }
    QList<QStringList> revealed;
};

// A row on a canvas with a fixed clock. The canvas is the row's parent and deletes it, so row is a
// plain pointer; viewer is declared before canvas and therefore outlives the row. The toggle
// callback captures this, so a harness must not be copied or moved after bind().
struct RowHarness {
    std::shared_ptr<RecordingViewer> viewer = std::make_shared<RecordingViewer>();
    TestSupport::Canvas canvas;
    AppRow *row;
    int toggles = 0;

    RowHarness()
    {
        row = new AppRow(
            viewer, [] { return referenceNow(); }, &canvas);
        canvas.resize(760, 80);
    }
    void bind(const InstalledApp &app, bool isOld, bool isSelected, bool disabled)
    {
        row->setInputs(app, isOld, isSelected, disabled, [this] { ++toggles; });
        // The row gets its size by hand, after setInputs(), so that the height hint is the one for
        // the content just bound.
        row->resize(canvas.width(), row->sizeHint().height());
    }
};

using TestSupport::outputPath;

} // namespace

TEST(AppRow, ShowsNameVersionAndLastUse)
{
    RowHarness h;
    // 157286400 is 150 * 1048576, hence 150 МБ. The date counts back from 1 March: 28 days give 1
    // February, 31 more 1 January, 31 more 1 December, and the last 5 of the 95 lead to 26
    // November.
    h.bind(makeApp(AppTraits("Telegram")
                       .used(95.0)
                       .sized(157'286'400)
                       .bundle("ru.keepcoder.Telegram")
                       .versioned("10.5")),
        false, false, false);
    EXPECT_EQ(h.row->nameLabel()->text(), QStringLiteral("Telegram"));
    EXPECT_EQ(h.row->versionLabel()->text(), QStringLiteral("Версия 10.5 · ru.keepcoder.Telegram"));
    // 95 days before 1 March 2026, 12:00 UTC.
    EXPECT_EQ(h.row->headlineLabel()->text(), QStringLiteral("Запуск: 26 нояб. 2025"));
    EXPECT_EQ(h.row->headlineLabel()->color(), Theme::label());
    EXPECT_EQ(h.row->detailLabel()->text(), QStringLiteral("3 месяца назад · 150 МБ"));
    // Used 95 days ago, yet no tag: the row shows isOld as given and does not judge the age
    // itself.
    EXPECT_TRUE(h.row->oldTag()->isHidden());
    EXPECT_TRUE(h.row->runningTag()->isHidden());
}

TEST(AppRow, WithoutADateSaysSoInTheSecondaryColour)
{
    RowHarness h;
    // Without used() the application has no date. The detail line then puts a note in the place of
    // the age and still shows the size, 2048 bytes as 2 КБ.
    h.bind(makeApp(AppTraits("Mystery").sized(2048)), false, false, false);
    EXPECT_EQ(h.row->headlineLabel()->text(), QStringLiteral("Дата запуска неизвестна"));
    EXPECT_EQ(h.row->headlineLabel()->color(), Theme::secondaryLabel());
    EXPECT_EQ(h.row->detailLabel()->text(), QStringLiteral("Spotlight не сообщает · 2 КБ"));
}

TEST(AppRow, TagsAndCheckBoxFollowTheInputs)
{
    struct Case {
        const char *what;
        bool running;
        bool isOld;
        bool isSelected;
        bool disabled;
        bool showsOld;
        bool showsRunning;
        SelectionState state;
        QString toolTip;
    };
    const QString runningTip = QStringLiteral("Завершите приложение, чтобы выбрать его для очистки.");
    // The tool tip follows running first and the tick second. Being disabled does not change it by
    // itself: the busy, ticked row keeps the text for removing the tick, while running wins even
    // over a tick.
    const std::vector<Case> cases = {
        { "plain", false, false, false, false, false, false, SelectionState::off,
            QStringLiteral("Отметить для перемещения в Корзину") },
        { "ticked", false, false, true, false, false, false, SelectionState::on,
            QStringLiteral("Снять отметку") },
        { "old", false, true, false, false, true, false, SelectionState::off,
            QStringLiteral("Отметить для перемещения в Корзину") },
        { "running", true, false, false, true, false, true, SelectionState::off, runningTip },
        { "old and running", true, true, false, true, true, true, SelectionState::off, runningTip },
        // A running application that is somehow ticked still explains why it cannot be chosen.
        { "running and ticked", true, false, true, true, false, true, SelectionState::on, runningTip },
        { "busy, ticked", false, false, true, true, false, false, SelectionState::on,
            QStringLiteral("Снять отметку") },
    };
    for (const Case &c : cases) {
        RowHarness h;
        // All cases were last used 500 days ago, including those with isOld false, so the old tag
        // can only come from the flag.
        h.bind(makeApp(AppTraits("App").used(500.0).running(c.running)), c.isOld, c.isSelected, c.disabled);
        // The canvas is not shown here, so isVisible() would be false for all its children;
        // isHidden() tells what was asked of the tag itself.
        EXPECT_EQ(!h.row->oldTag()->isHidden(), c.showsOld) << c.what;
        EXPECT_EQ(!h.row->runningTag()->isHidden(), c.showsRunning) << c.what;
        EXPECT_EQ(h.row->checkButton()->state(), c.state) << c.what;
        EXPECT_EQ(h.row->checkButton()->isEnabled(), !c.disabled) << c.what;
        EXPECT_EQ(h.row->checkButton()->toolTip(), c.toolTip) << c.what;
    }
    RowHarness h;
    h.bind(makeApp(AppTraits("App").running()), true, false, true);
    EXPECT_EQ(h.row->runningTag()->text(), QStringLiteral("Запущено"));
    EXPECT_EQ(h.row->runningTag()->icon(), std::optional(QStringLiteral("play.fill")));
    EXPECT_EQ(h.row->oldTag()->text(), QStringLiteral("Старое"));
    EXPECT_FALSE(h.row->oldTag()->icon().has_value());
    // "Старое" stands before "Запущено".
    ASSERT_TRUE(TestSupport::showAndWait(&h.canvas));
    // Positions count only once the canvas has been shown and the row laid out.
    EXPECT_LT(h.row->oldTag()->x(), h.row->runningTag()->x());
    EXPECT_GT(h.row->oldTag()->x(), h.row->nameLabel()->x());
}

TEST(AppRow, ClickingTheBoxCallsOnToggleOnlyWhileEnabled)
{
    RowHarness h;
    h.bind(makeApp(AppTraits("App")), false, false, false);
    ASSERT_TRUE(TestSupport::showAndWait(&h.canvas));
    QTest::mouseClick(h.row->checkButton(), Qt::LeftButton);
    EXPECT_EQ(h.toggles, 1);
    // The row never ticks itself: the state changes only when the list binds it again.
    EXPECT_EQ(h.row->checkButton()->state(), SelectionState::off);

    // Ticked and disabled this time. The second click must not reach the callback, so the count
    // stays at the 1 from the first.
    h.bind(makeApp(AppTraits("App")), false, true, true);
    QTest::mouseClick(h.row->checkButton(), Qt::LeftButton);
    EXPECT_EQ(h.toggles, 1);
}

TEST(AppRow, HighlightsUnderThePointerUnlessDisabled)
{
    RowHarness h;
    h.bind(makeApp(AppTraits("App")), false, false, false);
    ASSERT_TRUE(TestSupport::showAndWait(&h.canvas));
    // The real pointer may happen to be over the new window, so a leave event sets a known start.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(h.row, &leave);
    EXPECT_FALSE(h.row->isHovering());
    // Just inside the highlight's 6-point inset, away from every text; and just outside it.
    const QPoint inside = h.row->mapTo(&h.canvas, QPoint(10, h.row->height() / 2));
    const QPoint outside = h.row->mapTo(&h.canvas, QPoint(3, h.row->height() / 2));
    const QColor canvas = Theme::canvas().resolved(false);
    const QColor tint
        = TestSupport::over(TestSupport::withAlpha(Theme::accentSoft().resolved(false), 0.5), canvas);
    // If tint and canvas were nearly the same colour, the pixel checks below would pass whether or
    // not a highlight is drawn.
    ASSERT_FALSE(TestSupport::near(tint, canvas));
    EXPECT_TRUE(TestSupport::near(TestSupport::pixel(TestSupport::render(&h.canvas), inside), canvas));

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), h.row->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(h.row, &enter);
    EXPECT_TRUE(h.row->showsHighlight());
    const QImage lit = TestSupport::render(&h.canvas);
    EXPECT_TRUE(TestSupport::near(TestSupport::pixel(lit, inside), tint))
        << TestSupport::describe(TestSupport::pixel(lit, inside)).toStdString();
    EXPECT_TRUE(TestSupport::near(TestSupport::pixel(lit, outside), canvas));
    h.canvas.grab().save(outputPath(QStringLiteral("app-row-hover.png")));

    // Disabled: the pointer is still there, the highlight is not.
    h.bind(makeApp(AppTraits("App")), false, false, true);
    // Hovering and highlighting are separate states. Binding the row as disabled hides the
    // highlight but must not forget where the pointer is.
    EXPECT_TRUE(h.row->isHovering());
    EXPECT_FALSE(h.row->showsHighlight());
    EXPECT_TRUE(TestSupport::near(TestSupport::pixel(TestSupport::render(&h.canvas), inside), canvas));

    QApplication::sendEvent(h.row, &leave);
    EXPECT_FALSE(h.row->isHovering());
}

TEST(AppRow, ABoundAnotherApplicationStartsWithoutHover)
{
    RowHarness h;
    h.bind(makeApp(AppTraits("First")), false, false, false);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(h.row, &enter);
    ASSERT_TRUE(h.row->isHovering());
    // The same application bound again (a refresh) keeps it; another one (scrolling) does not.
    h.bind(makeApp(AppTraits("First")), false, true, false);
    EXPECT_TRUE(h.row->isHovering());
    // No leave event is sent between the binds, so the reset can come only from the change of
    // application.
    h.bind(makeApp(AppTraits("Second")), false, false, false);
    EXPECT_FALSE(h.row->isHovering());
}

TEST(AppRow, ContextMenuRevealsTheBundleEvenWhenDisabled)
{
    RowHarness h;
    h.bind(makeApp(AppTraits("Running").running().at("/Applications/Tools/Running.app")), false, false, true);
    ASSERT_TRUE(TestSupport::showAndWait(&h.canvas));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(300, 10), h.row->mapToGlobal(QPoint(300, 10)));
    // sendEvent() returns only after the handler does, so the menu has to open without blocking.
    // With QMenu::exec() the lines below would not run until the menu was closed.
    QApplication::sendEvent(h.row, &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Показать в Finder"));
    EXPECT_TRUE(menu->actions().first()->isEnabled());
    // Triggering the action runs its handler without a click. The menu is closed afterwards so
    // that no popup stays active for later tests.
    menu->actions().first()->trigger();
    menu->close();
    ASSERT_EQ(h.viewer->revealed.size(), 1);
    EXPECT_EQ(h.viewer->revealed.first(), QStringList({ "/Applications/Tools/Running.app" }));
}

TEST(AppRow, LongTextsStayOnOneLineAndTheLastUsedColumnKeepsItsWidth)
{
    RowHarness h;
    const QString longName
        = QStringLiteral("Очень длинное название приложения, которое никак не помещается в строку %1")
              .arg(QString(40, QLatin1Char('x')));
    h.bind(makeApp(AppTraits(longName).used(400.0).running().bundle(
               QStringLiteral("com.example.") + QString(80, QLatin1Char('y')))),
        true, false, true);
    // bind() sized the row for the 760-pixel canvas, so both sizes are set again for the narrower
    // 700.
    h.canvas.resize(700, 80);
    h.row->resize(700, h.row->sizeHint().height());
    ASSERT_TRUE(TestSupport::showAndWait(&h.canvas));
    // Two spare pixels allow for rounding, while a second line would add a whole font height and
    // fail.
    const int oneLine = QFontMetrics(h.row->nameLabel()->font()).height();
    EXPECT_LE(h.row->nameLabel()->height(), oneLine + 2);
    EXPECT_LE(h.row->versionLabel()->height(), QFontMetrics(h.row->versionLabel()->font()).height() + 2);
    // The headline's parent is the column itself. Its width is fixed, so the long texts on the
    // left have to give way.
    EXPECT_EQ(h.row->headlineLabel()->parentWidget()->width(), AppRow::kLastUsedWidth);
    // Everything fits inside the row: the tags are still on screen, right of the shortened name.
    EXPECT_LE(h.row->runningTag()->geometry().right(), h.row->headlineLabel()->parentWidget()->x());
    EXPECT_GT(h.row->nameLabel()->width(), 0);
    h.canvas.grab().save(outputPath(QStringLiteral("app-row-long.png")));
}

TEST(AppRow, IconComesFromTheBundlesIcnsFile)
{
    QTemporaryDir dir;
    const QString bundle = dir.path() + QStringLiteral("/Painter.app");
    QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
    {
        // The inner scope closes the file, which flushes it before the loader reads it. The icon
        // file below is written the same way.
        QFile plist(bundle + QStringLiteral("/Contents/Info.plist"));
        ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
        plist.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                    "<key>CFBundleIconFile</key><string>Painter</string></dict></plist>\n");
    }
    // An .icns with a 16-pixel and a 128-pixel PNG, and an entry of another kind between them.
    auto png = [](int side, QColor colour) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    // An entry is a four-character type, a big-endian length and the body. The length counts the 8
    // bytes of its own header, so the 40-byte body below gets 48.
    auto entry = [](const char *type, const QByteArray &body) {
        QByteArray out(type, 4);
        char length[4];
        qToBigEndian<quint32>(quint32(body.size() + 8), length);
        return out + QByteArray(length, 4) + body;
    };
    // The middle entry is 40 bytes of filler. The loader has to step over it by its length to
    // reach the 128-pixel picture behind it.
    const QByteArray body = entry("icp4", png(16, Qt::red)) + entry("it32", QByteArray(40, 'z'))
        + entry("ic07", png(128, Qt::blue));
    // The file header follows the same rule: its length is that of all entries plus its own 8
    // bytes.
    char total[4];
    qToBigEndian<quint32>(quint32(body.size() + 8), total);
    {
        QFile icns(bundle + QStringLiteral("/Contents/Resources/Painter.icns"));
        ASSERT_TRUE(icns.open(QIODevice::WriteOnly));
        icns.write(QByteArray("icns") + QByteArray(total, 4) + body);
    }

    // Declared before the harness below, so it is destroyed after the row.
    ScopedApplicationIcons icons;
    // Neither picture has 76 pixels. Blue in the middle shows that the 128-pixel one was scaled
    // down and not the 16-pixel one blown up; the request for 16 takes the red one.
    const auto large = ApplicationIcons::load(bundle, 76);
    ASSERT_TRUE(large.has_value());
    EXPECT_EQ(large->size(), QSize(76, 76));
    EXPECT_EQ(QColor(large->pixel(38, 38)), QColor(Qt::blue));
    const auto small = ApplicationIcons::load(bundle, 16);
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(QColor(small->pixel(8, 8)), QColor(Qt::red));

    // Without a readable icon the row draws the generic one.
    EXPECT_FALSE(ApplicationIcons::load(dir.path() + QStringLiteral("/Missing.app"), 76).has_value());
    // A FIFO as the icon file or as the Info.plist: the generic icon, without waiting for a writer.
    const QString piped = dir.path() + QStringLiteral("/Piped.app");
    QDir().mkpath(piped + QStringLiteral("/Contents/Resources"));
    // The copied Info.plist names the icon file, which is what leads the loader to the FIFO put in
    // its place.
    ASSERT_TRUE(QFile::copy(
        bundle + QStringLiteral("/Contents/Info.plist"), piped + QStringLiteral("/Contents/Info.plist")));
    ASSERT_EQ(
        ::mkfifo(
            QFile::encodeName(piped + QStringLiteral("/Contents/Resources/Painter.icns")).constData(), 0644),
        0);
    EXPECT_FALSE(ApplicationIcons::load(piped, 76).has_value());
    const QString pipedInfo = dir.path() + QStringLiteral("/PipedInfo.app");
    QDir().mkpath(pipedInfo + QStringLiteral("/Contents"));
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(pipedInfo + QStringLiteral("/Contents/Info.plist")).constData(), 0644), 0);
    EXPECT_FALSE(ApplicationIcons::load(pipedInfo, 76).has_value());
    // The explicit size of 16 is needed because the literal contains zero bytes, where a
    // constructor without a size would stop. The total length is right, but no usable entry
    // follows the header.
    EXPECT_FALSE(ApplicationIcons::imageFromIcns(QByteArray("icns\0\0\0\x10junkjunk", 16), 76).has_value());
    // A length that runs past the end is not followed.
    EXPECT_FALSE(ApplicationIcons::imageFromIcns(QByteArray("icns\0\0\0\x10ic07\xff\xff\xff\xff", 16), 76)
                     .has_value());

    // The row paints the generic icon while its own loads off the window thread, then repaints once.
    RowHarness h;
    // The spy exists before the row is bound, so even a load that ends at once is counted.
    QSignalSpy loaded(&icons.icons(), &ApplicationIcons::loaded);
    h.bind(makeApp(AppTraits("Painter").at(bundle)), false, false, false);
    ASSERT_TRUE(TestSupport::showAndWait(&h.canvas));
    const QPoint centre = h.row->iconRect().center();
    // The load may already have ended while the window was being shown, and then the generic stage
    // can no longer be checked. Otherwise blue must not be there yet, and the wait ends with the
    // signal or fails after 5 seconds.
    if (loaded.isEmpty()) {
        EXPECT_FALSE(
            TestSupport::near(TestSupport::pixel(TestSupport::render(h.row), centre), QColor(Qt::blue)));
        ASSERT_TRUE(loaded.wait(5000));
    }
    // However often the row was painted, its load must be announced a single time.
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded.first().first().toString(), bundle);
    const QImage shot = TestSupport::render(h.row);
    EXPECT_TRUE(TestSupport::near(TestSupport::pixel(shot, centre), QColor(Qt::blue)))
        << TestSupport::describe(TestSupport::pixel(shot, centre)).toStdString();
}
