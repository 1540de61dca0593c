// What the section screens share: the page, the virtualized list, the list card frame
// and the refresh coalescing.

#include "Components/ContinuousShape.h"
#include "Screens/Kit/ListCard.h"
#include "Screens/Kit/RefreshScheduler.h"
#include "Screens/Kit/SectionPage.h"
#include "Screens/Kit/VirtualList.h"
#include "Theme/Theme.h"
#include "WidgetTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

using namespace Pellistrander;
using TestSupport::near;
using TestSupport::pixel;

namespace {

void settle()
{
    // One pass is not enough: handling a posted layout request can resize widgets and so post
    // further events. Without the repeats the checks could read geometry from halfway through a
    // layout.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A block of a fixed height that paints nothing, as items and rows.
QWidget *block(int height)
{
    // Made without a parent, so whatever layout, page or card it is put in has to take it over.
    auto *w = new QWidget;
    w->setFixedHeight(height);
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return w;
}

// Fills its whole rectangle with one colour, corners included, so any part of it that escapes a
// card's rounded clip can be found by reading a pixel.
class Solid : public QWidget {
public:
    explicit Solid(QColor color, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_color(color)
    { }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

// `ancestor` must be a real ancestor of `widget`, as mapTo requires. Since bottom() of a QRect is
// the last row inside it, callers add or subtract 1 to get an edge or a gap.
QRect geometryIn(const QWidget *widget, const QWidget *ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// A picture to look at, not a check: the results of mkpath and save are ignored, so a picture that
// cannot be written fails no test. The directory is made first because save does not create it.
void saveShot(QWidget *widget, const QString &name)
{
    const QString dir = QStringLiteral(TAVIO_TEST_OUTPUT_DIR);
    QDir().mkpath(dir);
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// SectionPage

TEST(SectionPage, ColumnIsCappedAtTheLeadingEdgeWithItsMargins)
{
    // The expected width is the smaller of pageWidth - 60 (a margin of 30 on each side) and 1240.
    // At 2200 the margins alone would leave 2140, so the cap decides.
    struct Case {
        int pageWidth;
        int expectedItemWidth;
    };
    const Case cases[] = {
        { 700, 700 - 60 },
        { 1300, 1240 }, // 1300 - 60 = 1240: just at the cap
        { 1301, 1240 },
        { 2200, 1240 },
    };
    for (const Case &c : cases) {
        SectionPage page;
        QWidget *first = block(100);
        QWidget *second = block(60);
        page.addItem(first);
        page.addItem(second);
        page.addStretch();
        page.resize(c.pageWidth, 700);
        ASSERT_TRUE(TestSupport::showAndWait(&page));
        settle();
        const QRect a = geometryIn(first, page.widget());
        const QRect b = geometryIn(second, page.widget());
        // x 30 and y 26 are the left and top margins. The second item starts at 26 + 100 + 18 =
        // 144, below the first item and the default spacing.
        EXPECT_EQ(a, QRect(30, 26, c.expectedItemWidth, 100)) << c.pageWidth;
        EXPECT_EQ(b, QRect(30, 26 + 100 + 18, c.expectedItemWidth, 60)) << c.pageWidth;
        // Only the items are capped. The content widget still spans the page, so on a wide page
        // the rest stays empty at the trailing side.
        EXPECT_EQ(page.widget()->width(), c.pageWidth) << "the content fills the viewport";
        EXPECT_FALSE(page.horizontalScrollBar()->isVisible());
    }
}

TEST(SectionPage, MetricsSetTheSpacingAndTheSpaceBelowTheContent)
{
    struct Case {
        SectionPage::Metrics metrics;
        int expectedSpacing;
        int expectedBottom;
    };
    // Designated initializers leave the fields not named at their defaults: the second case
    // changes only the bottom space and must still get a spacing of 18.
    const Case cases[] = {
        { {}, 18, 30 },
        { { .bottomSpacing = 32 }, 18, 32 },
        { { .bottomSpacing = 34, .itemSpacing = 22 }, 22, 34 },
    };
    for (const Case &c : cases) {
        SectionPage page(c.metrics);
        // Two blocks of 400 cannot fit into a page 500 high, whatever the metrics: the defaults
        // give 26 + 400 + 18 + 400 + 30 = 874. So each case scrolls.
        QWidget *first = block(400);
        QWidget *second = block(400);
        page.addItem(first);
        // Added through column() instead of addItem, so this also checks that both ways lead into
        // the same column and get the same spacing.
        page.column()->addWidget(second);
        page.resize(900, 500);
        ASSERT_TRUE(TestSupport::showAndWait(&page));
        settle();
        // With the default metrics the first block covers y 26 to 425 and the second starts at
        // 444, and 444 - 425 - 1 = 18.
        EXPECT_EQ(geometryIn(second, page.widget()).top() - geometryIn(first, page.widget()).bottom() - 1,
            c.expectedSpacing);
        // Taller than the viewport: it scrolls, and the content ends `bottomSpacing` above the end.
        EXPECT_EQ(page.widget()->height(), 26 + 400 + c.expectedSpacing + 400 + c.expectedBottom);
        EXPECT_TRUE(page.verticalScrollBar()->isVisible());
        // Only at the maximum does the end of the content meet the viewport's lower edge, where
        // the space left under the last block can be measured.
        page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
        settle();
        EXPECT_EQ(
            page.viewport()->height() - (geometryIn(second, page.viewport()).bottom() + 1), c.expectedBottom);
    }
}

// There is no addStretch here, unlike in the column test: the page itself must keep a lone label
// from being stretched over the 700 points or centred in them.
TEST(SectionPage, ShortContentStaysAtTheTopAtItsNaturalHeight)
{
    SectionPage page;
    auto *label = new QLabel(QStringLiteral("Журнал"));
    page.addItem(label);
    page.resize(900, 700);
    ASSERT_TRUE(TestSupport::showAndWait(&page));
    settle();
    EXPECT_EQ(geometryIn(label, page.widget()).topLeft(), QPoint(30, 26));
    EXPECT_EQ(label->height(), label->sizeHint().height());
    EXPECT_FALSE(page.verticalScrollBar()->isVisible());
}

TEST(SectionPage, PaintsTheCanvasOfTheCurrentAppearance)
{
    for (const bool dark : { false, true }) {
        TestSupport::ScopedAppearance appearance(dark);
        SectionPage page;
        page.addItem(block(50));
        page.resize(400, 300);
        ASSERT_TRUE(TestSupport::showAndWait(&page));
        settle();
        const QImage image = TestSupport::render(&page);
        // Both points lie off the item: (5, 5) is inside the margins, and (200, 280) is far below
        // the block, which ends at 26 + 50 = 76. The colour can only come from the page.
        EXPECT_TRUE(near(pixel(image, QPoint(5, 5)), Theme::canvas().resolved(dark))) << dark;
        EXPECT_TRUE(near(pixel(image, QPoint(200, 280)), Theme::canvas().resolved(dark))) << dark;
    }
}

// ---------------------------------------------------------------------------------------------
// VirtualList

namespace {

constexpr int kRows = 20000;

// Mixed heights, some depending on the width (as wrapped text would).
int rowHeight(int index, int width)
{
    // The division drops the remainder, so the third kind of row grows in steps: 48 high at width
    // 840 and 56 at 1240. From width 600 on, 44 is the smallest height returned.
    switch (index % 4) {
    case 0:
        return 44;
    case 1:
        return 60;
    case 2:
        return 32 + width / 50;
    default:
        return 90;
    }
}

// Adds the heights up the slow way as a reference for the list's own total. Dividers are one point
// high and lie between rows, so n rows have n - 1: three rows at width 200 give 44 + 60 + 36 + 2 =
// 142. No rows give 0.
int expectedTotal(int count, int width, bool dividers = true)
{
    int total = 0;
    for (int i = 0; i < count; ++i)
        total += rowHeight(i, width);
    if (dividers && count > 1)
        total += count - 1;
    return total;
}

// A section page holding a card with a long list, recording what the list does with its rows.
struct ListPage {
    SectionPage page;
    VirtualList *list = nullptr;
    // Counts the calls of the row factory. The tests compare it with rowWidgetCount(), which stays
    // equal only if no row widget is thrown away and made again.
    int made = 0;
    // Each index bound, in order and with repeats. A test notes its size or clears it before an
    // action to see just what that action bound.
    std::vector<int> bound;

    explicit ListPage(int count, bool focusableRows = false, VirtualList::RowHeight height = rowHeight)
    {
        list = new VirtualList(
            [this, focusableRows](QWidget *parent) {
                ++made;
                auto *row = new QWidget(parent);
                auto *layout = new QHBoxLayout(row);
                layout->setContentsMargins(16, 0, 16, 0);
                auto *label = new QLabel(row);
                label->setObjectName(QStringLiteral("title"));
                layout->addWidget(label, 1);
                // Gives each row two tab stops, "tick" and then "open", so the focus tests can
                // tell a step within a row from a step to the next one.
                if (focusableRows) {
                    auto *tick = new QPushButton(QStringLiteral("✓"), row);
                    tick->setObjectName(QStringLiteral("tick"));
                    // A button's default focus policy comes from the style, so it is set here to
                    // keep the tab stops the same under any style.
                    tick->setFocusPolicy(Qt::StrongFocus);
                    auto *open = new QPushButton(QStringLiteral("Открыть"), row);
                    open->setObjectName(QStringLiteral("open"));
                    open->setFocusPolicy(Qt::StrongFocus);
                    layout->addWidget(tick);
                    layout->addWidget(open);
                }
                return row;
            },
            [this](QWidget *row, int index) {
                bound.push_back(index);
                // Written only when a row is bound, and read back by the checks: a widget moved to
                // another place without a new binding would give itself away by its old index.
                row->setProperty("index", index);
                row->findChild<QLabel *>(QStringLiteral("title"))
                    ->setText(QStringLiteral("Строка %1").arg(index));
            },
            std::move(height));
        list->setDividers(true, 16);
        // The header and footer buttons are the tab stops right before and after the list. The
        // focus tests enter and leave the list through them.
        header = new QPushButton(QStringLiteral("Обновить"));
        header->setObjectName(QStringLiteral("header"));
        header->setFocusPolicy(Qt::StrongFocus);
        page.addItem(header);
        page.addItem(new ListCard(list));
        footer = new QPushButton(QStringLiteral("Далее"));
        footer->setObjectName(QStringLiteral("footer"));
        footer->setFocusPolicy(Qt::StrongFocus);
        page.addItem(footer);
        page.addStretch();
        list->setCount(count);
        page.resize(900, 640);
    }

    QPushButton *header = nullptr;
    QPushButton *footer = nullptr;

    // The bar clamps the value to its range, and the settling lets the list place and bind its
    // rows before a test looks at them.
    void scrollTo(int value)
    {
        page.verticalScrollBar()->setValue(value);
        settle();
    }

    // The list's y range inside the viewport.
    std::pair<int, int> viewRange() const
    {
        // The list's top in viewport coordinates turns negative as the page scrolls, so its
        // negation is the first list y in view. With the list's top at -500 and a viewport of 640,
        // the range is 500 to 1140, the end not included.
        const int top = -list->mapTo(page.viewport(), QPoint(0, 0)).y();
        return { top, top + page.viewport()->height() };
    }

    // Every row meeting the viewport exists, is bound to its index and sits where it belongs.
    void expectRowsInViewBound() const
    {
        const auto [top, bottom] = viewRange();
        int checked = 0;
        for (int i = 0; i < list->count(); ++i) {
            const QRect r = list->rowRect(i);
            // A row whose last pixel is just above the range, or whose first is just below it, is
            // out of view. With a range from 500, a row ending at 499 is skipped and one ending at
            // 500 must have a widget.
            if (r.bottom() < top || r.top() >= bottom)
                continue;
            ++checked;
            QWidget *row = list->rowWidget(i);
            // A failed ASSERT leaves only this helper, not the test that called it.
            ASSERT_NE(row, nullptr) << "row " << i << " in view has no widget";
            EXPECT_EQ(row->property("index").toInt(), i);
            EXPECT_EQ(row->geometry(), r) << i;
            EXPECT_TRUE(row->isVisible()) << i;
        }
        // Without this count the loop would pass when no row met the viewport, for instance with
        // wrong row positions.
        EXPECT_GT(checked, 0) << "the view shows no row at all";
    }

    // The rows shown in the viewport, in index order, each right below the one before it and
    // together covering the list's part of the viewport.
    void expectRowsInViewInOrder() const
    {
        const QRect view = page.viewport()->rect();
        // Starts from the widgets on screen instead of from the indexes, as a cross-check of
        // expectRowsInViewBound. Child order is not screen order, so the map sorts them by index.
        // Children without an index property are not rows and are left out.
        std::map<int, QRect> shown;
        for (QWidget *row : list->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            const QRect r = geometryIn(row, page.viewport());
            if (row->isVisible() && row->property("index").isValid() && r.intersects(view))
                shown.emplace(row->property("index").toInt(), r);
        }
        ASSERT_FALSE(shown.empty());
        const QRect listInView = geometryIn(list, page.viewport()) & view;
        // (The view may begin or end on the divider between two rows.)
        EXPECT_LE(shown.begin()->second.top(), listInView.top() + 1);
        EXPECT_GE(shown.rbegin()->second.bottom() + 1, listInView.bottom());
        for (auto it = std::next(shown.begin()); it != shown.end(); ++it) {
            const auto &[index, r] = *it;
            const auto &[previousIndex, previous] = *std::prev(it);
            EXPECT_EQ(index, previousIndex + 1);
            // bottom() is the row's last pixel, the divider takes the next one and the following
            // row starts after it: a row covering 0 to 43 has its divider at 44 and the next row
            // at 45.
            EXPECT_EQ(r.top(), previous.bottom() + 2) << index << ": one divider below the row before";
            EXPECT_EQ(r.height(), list->rowRect(index).height()) << index;
        }
    }

    // Rows bound since `from` were all near the view.
    void expectBindingsNearView(std::size_t from) const
    {
        // The range is read after the scroll, so rows bound on the way to the new position count
        // as errors. For a view from 10000 to 10640, a row must end below 9600 and start above
        // 11040.
        const auto [top, bottom] = viewRange();
        for (std::size_t k = from; k < bound.size(); ++k) {
            const QRect r = list->rowRect(bound[k]);
            EXPECT_GT(r.bottom(), top - 400) << "bound far above the view: " << bound[k];
            EXPECT_LT(r.top(), bottom + 400) << "bound far below the view: " << bound[k];
        }
    }
};

} // namespace

TEST(VirtualList, TwentyThousandRowsMakeOnlyAHandfulOfWidgets)
{
    ListPage p(kRows);
    ASSERT_TRUE(TestSupport::showAndWait(&p.page));
    settle();
    const int width = p.list->width();
    // The page is narrower than the cap, so the list gets all the width left by the two margins
    // and the scroll bar, and the wrapped row heights follow from that.
    EXPECT_EQ(width, 900 - 60 - p.page.verticalScrollBar()->width());
    EXPECT_EQ(p.list->height(), expectedTotal(kRows, width));
    EXPECT_EQ(p.list->rowRect(kRows - 1).bottom() + 1, p.list->height());
    // As many rows as the shortest ones fill the viewport and the margin above and below it.
    const int poolBound = (640 + 2 * 120) / 44 + 3;
    // The bound comes to (640 + 240) / 44 + 3 = 23 widgets for 20000 rows.
    EXPECT_LE(p.list->rowWidgetCount(), poolBound);
    EXPECT_EQ(p.list->rowWidgetCount(), p.made);
    p.expectRowsInViewBound();
    saveShot(&p.page, QStringLiteral("ScreenKit-list-top"));

    // Middle, end, and back to the top: rows are rebound, only made while the pool fills up.
    const int listTop = p.list->mapTo(p.page.widget(), QPoint(0, 0)).y();
    // rowRect is in list coordinates while the bar scrolls the whole page, so the list's own top
    // is added. The extra 13 points in the last target leave a row cut off at the upper edge.
    for (const int target : { listTop + p.list->rowRect(kRows / 2).top(),
             p.page.verticalScrollBar()->maximum(), 0, listTop + p.list->rowRect(777).top() + 13 }) {
        const std::size_t before = p.bound.size();
        p.scrollTo(target);
        p.expectRowsInViewBound();
        p.expectBindingsNearView(before);
        if (target == p.page.verticalScrollBar()->maximum())
            saveShot(&p.page, QStringLiteral("ScreenKit-list-end"));
        EXPECT_LE(p.list->rowWidgetCount(), poolBound);
        EXPECT_EQ(p.list->rowWidgetCount(), p.made);
    }
    p.scrollTo(p.page.verticalScrollBar()->maximum());
    // rowWidget gives null for a row that has no widget, which is how a test sees that row 0 was
    // let go when the view reached the end.
    EXPECT_NE(p.list->rowWidget(kRows - 1), nullptr);
    EXPECT_EQ(p.list->rowWidget(0), nullptr);
}

// Qt caps the size of a widget, so the list cannot be as tall as these rows together. The checks
// therefore compare what is on screen, row against row, instead of a total height.
TEST(VirtualList, RowsTallerThanAWidgetCanBeAreAllReachable)
{
    struct Case {
        const char *name;
        int count;
        VirtualList::RowHeight height;
    };
    // Heights run from 150 to 250: row 0 gets 150 and row 1 gets 150 + 7919 % 101 = 191. The
    // product is taken in 64 bits because 999999 * 7919 does not fit into an int.
    const Case cases[] = {
        // Duplicate group cards of about 200 points: about 12 million points.
        { "sixty thousand cards", 60000, [](int i, int) { return 150 + int((qint64(i) * 7919) % 101); } },
        { "two hundred million points", 1'000'000,
            [](int i, int) { return 150 + int((qint64(i) * 7919) % 101); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListPage p(c.count, true, c.height);
        ASSERT_TRUE(TestSupport::showAndWait(&p.page));
        // The key clicks and the application's focus widget further down depend on the window
        // being active.
        p.page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&p.page));
        settle();
        EXPECT_EQ(p.list->height(), VirtualList::kMaximumHeight);
        EXPECT_EQ(p.list->rowRect(0).top(), 0);
        p.expectRowsInViewInOrder();

        // The order jumps back and forth between the middle, both ends and places close to them,
        // so a position left over from the last jump would show.
        for (const int index : { c.count / 2, c.count - 1, 0, 12345, c.count - 3, 1 }) {
            SCOPED_TRACE(index);
            p.list->ensureIndexVisible(index);
            settle();
            QWidget *row = p.list->rowWidget(index);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->property("index").toInt(), index);
            // No row is taller than 250 points, so a whole row always fits into the viewport of
            // 640.
            EXPECT_TRUE(p.page.viewport()->rect().contains(geometryIn(row, p.page.viewport())));
            EXPECT_EQ(row->height(), c.height(index, p.list->width()));
            p.expectRowsInViewBound();
            p.expectRowsInViewInOrder();
            // With rows of at least 150, the 880 points of viewport and margins hold about six, so
            // 16 leaves room and still fails if the pool grows with each jump.
            EXPECT_LT(p.list->rowWidgetCount(), 16);
        }

        // The very end: the last row ends at the list's bottom edge.
        QScrollBar *bar = p.page.verticalScrollBar();
        p.scrollTo(bar->maximum());
        ASSERT_NE(p.list->rowWidget(c.count - 1), nullptr);
        // This edge is where a mismatch between the capped height and the true row heights would
        // show, as a gap below the last row or a row cut short.
        EXPECT_EQ(p.list->rowWidget(c.count - 1)->geometry().bottom() + 1, p.list->height());
        p.expectRowsInViewInOrder();
        // Single steps back up move the rows, never leaving a gap or an overlap.
        for (int step = 0; step < 40; ++step) {
            // Each step starts from the value the bar has now, so it holds even if the list has
            // moved the bar. Forty steps of 37 make 1480 points, enough to take rows into and out
            // of view.
            p.scrollTo(bar->value() - 37);
            p.expectRowsInViewBound();
            p.expectRowsInViewInOrder();
        }
        // Tab walks on from a row in the middle to the next one, in view.
        p.list->ensureIndexVisible(c.count / 2);
        settle();
        // "open" is the last stop in its row, so the next Tab has to leave the row and land on the
        // "tick" of the row below.
        QWidget *open = p.list->rowWidget(c.count / 2)->findChild<QWidget *>(QStringLiteral("open"));
        open->setFocus(Qt::TabFocusReason);
        QTest::keyClick(open, Qt::Key_Tab);
        settle();
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->objectName(), QStringLiteral("tick"));
        EXPECT_EQ(focused->parentWidget()->property("index").toInt(), c.count / 2 + 1);
        EXPECT_TRUE(p.page.viewport()->rect().contains(geometryIn(focused, p.page.viewport())));
        p.expectRowsInViewInOrder();
        // A focused row is kept when it is scrolled away, so the focus is taken out of the list
        // before the long jumps that follow.
        p.header->setFocus(Qt::OtherFocusReason);

        p.scrollTo(bar->maximum() / 3);
        p.expectRowsInViewInOrder();
        p.scrollTo(0);
        ASSERT_NE(p.list->rowWidget(0), nullptr);
        // After all the jumps and steps, the first row must be back at exactly 0, with no offset
        // left over.
        EXPECT_EQ(p.list->rowWidget(0)->geometry().top(), 0);
        p.expectRowsInViewInOrder();
    }
}

TEST(VirtualList, FollowsWidthChangesAndCountChanges)
{
    ListPage p(kRows);
    ASSERT_TRUE(TestSupport::showAndWait(&p.page));
    settle();
    p.scrollTo(p.page.verticalScrollBar()->maximum());

    // The page goes past the cap, so the list becomes 1240 wide and each third-kind row grows from
    // 48 to 56. The total height must change although the count does not.
    p.page.resize(1400, 640);
    settle();
    EXPECT_EQ(p.list->height(), expectedTotal(kRows, p.list->width()));
    p.expectRowsInViewBound();

    // Shorter while scrolled to the end: the page scrolls back and rows past the end go away.
    p.list->setCount(100);
    settle();
    EXPECT_EQ(p.list->height(), expectedTotal(100, p.list->width()));
    p.expectRowsInViewBound();
    for (int i = 100; i < kRows; i += 997)
        EXPECT_EQ(p.list->rowWidget(i), nullptr);
    // The loop above samples indexes through rowWidget. This one looks at the widgets themselves
    // and so catches a row still shown for an index that no longer exists.
    for (QWidget *row : p.list->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (row->isVisible() && row->property("index").isValid()) {
            EXPECT_LT(row->property("index").toInt(), 100);
        }
    }

    p.list->setCount(30000);
    settle();
    EXPECT_EQ(p.list->height(), expectedTotal(30000, p.list->width()));
    p.scrollTo(p.page.verticalScrollBar()->maximum());
    p.expectRowsInViewBound();
    EXPECT_NE(p.list->rowWidget(29999), nullptr);

    // An empty list has no height and no bound row, yet rowWidgetCount still counts the widgets
    // waiting in the pool.
    p.list->setCount(0);
    settle();
    EXPECT_EQ(p.list->height(), 0);
    EXPECT_EQ(p.list->rowWidget(0), nullptr);
    EXPECT_LT(p.list->rowWidgetCount(), 40) << "pooled widgets are kept, not multiplied";
}

TEST(VirtualList, RefreshRebindsExactlyTheRowsInView)
{
    ListPage p(kRows);
    ASSERT_TRUE(TestSupport::showAndWait(&p.page));
    settle();
    p.scrollTo(p.page.verticalScrollBar()->maximum() / 3);
    const int made = p.made;
    // Cleared so that only the bindings made by refresh are counted. Nothing settles the events in
    // between, so refresh has to bind its rows before it returns.
    p.bound.clear();
    p.list->refresh();
    std::set<int> active;
    for (int i = 0; i < kRows; ++i)
        if (p.list->rowWidget(i))
            active.insert(i);
    EXPECT_EQ(std::set<int>(p.bound.begin(), p.bound.end()), active);
    // The set compared above hides repeats. Only the equal sizes show that no row was bound twice.
    EXPECT_EQ(p.bound.size(), active.size()) << "each row bound once";
    EXPECT_EQ(p.made, made);
    p.expectRowsInViewBound();
}

TEST(VirtualList, EnsureIndexVisibleScrollsTheRowIntoView)
{
    ListPage p(kRows);
    ASSERT_TRUE(TestSupport::showAndWait(&p.page));
    settle();
    // The targets lie below and above the current view in turn, so both directions of scrolling
    // are covered, as is the very last row.
    for (const int index : { 12345, 3, kRows - 1, 9998 }) {
        p.list->ensureIndexVisible(index);
        settle();
        QWidget *row = p.list->rowWidget(index);
        ASSERT_NE(row, nullptr) << index;
        EXPECT_EQ(row->property("index").toInt(), index);
        const QRect inViewport = geometryIn(row, p.page.viewport());
        EXPECT_TRUE(p.page.viewport()->rect().contains(inViewport)) << index;
        p.expectRowsInViewBound();
    }
}

TEST(VirtualList, WorksAsTheWidgetOfAPlainScrollArea)
{
    QScrollArea area;
    // Lets the area give the list the width of its viewport, on which the row heights depend.
    area.setWidgetResizable(true);
    int made = 0;
    auto *list = new VirtualList(
        [&](QWidget *parent) {
            ++made;
            return new QWidget(parent);
        },
        [](QWidget *row, int index) { row->setProperty("index", index); }, rowHeight);
    area.setWidget(list);
    area.resize(500, 400);
    ASSERT_TRUE(TestSupport::showAndWait(&area));
    settle();
    // Filled after it is on screen, as a screen does when the model's items arrive.
    list->setCount(kRows);
    settle();
    // Called with false because setDividers is not called on this list, so rows touch each other.
    EXPECT_EQ(list->height(), expectedTotal(kRows, list->width(), false));
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    settle();
    ASSERT_NE(list->rowWidget(kRows - 1), nullptr);
    EXPECT_EQ(list->rowWidget(kRows - 1)->property("index").toInt(), kRows - 1);
    // Nothing lies below the list here, so at the end of the scroll the last row ends on the
    // viewport's last pixel.
    EXPECT_EQ(
        geometryIn(list->rowWidget(kRows - 1), area.viewport()).bottom(), area.viewport()->height() - 1);
    // The 400 points in view and 120 on either side hold about eleven rows of average height, so
    // twenty widgets are plenty for 20000 rows.
    EXPECT_LT(made, 20);
}

TEST(VirtualList, DividersSitBetweenRowsWithTheirInsets)
{
    for (const bool dark : { false, true }) {
        TestSupport::ScopedAppearance appearance(dark);
        TestSupport::Canvas canvas;
        // The rows are empty and paint nothing, so the dividers are all the list can draw. The
        // parent is a plain canvas, with no scroll area around it.
        auto *list = new VirtualList([](QWidget *parent) { return new QWidget(parent); },
            [](QWidget *, int) {}, [](int, int) { return 30; }, &canvas);
        list->setDividers(true, 20);
        list->setCount(3);
        EXPECT_EQ(list->heightForWidth(200), 3 * 30 + 2);
        list->setGeometry(0, 0, 200, list->heightForWidth(200));
        canvas.resize(200, 120);
        ASSERT_TRUE(TestSupport::showAndWait(&canvas));
        settle();
        // Row 0 covers y 0 to 29 and its divider y 30, so row 1 covers 31 to 60 and the second
        // divider lies at 61. The probes below rely on these numbers.
        EXPECT_EQ(list->rowRect(1), QRect(0, 31, 200, 30));
        const QImage image = TestSupport::render(&canvas);
        const QColor canvasColor = Theme::canvas().resolved(dark);
        const QColor line = TestSupport::over(Theme::border().resolved(dark), canvasColor);
        // If both colours were nearly the same, the probes would pass with no line drawn at all.
        ASSERT_FALSE(near(line, canvasColor, 2)) << "the line must be distinguishable for this test";
        struct Probe {
            QPoint at;
            bool onLine;
        };
        // The line starts at the inset of 20: x 19 is bare and 21 is not. At the other end it
        // still shows at 183 and is gone at 185, so the trailing inset is not the 20 passed in.
        const Probe probes[] = {
            { { 21, 30 }, true }, { { 183, 61 }, true }, // just inside both ends
            { { 19, 30 }, false }, { { 185, 30 }, false }, // the insets
            { { 100, 29 }, false }, { { 100, 31 }, false }, // one point high
            { { 100, 92 }, false }, // nothing after the last row (past the list)
        };
        for (const Probe &probe : probes)
            EXPECT_TRUE(near(pixel(image, probe.at), probe.onLine ? line : canvasColor))
                << dark << " at " << probe.at.x() << "," << probe.at.y() << " "
                << TestSupport::describe(pixel(image, probe.at)).toStdString();
    }
}

TEST(VirtualList, FocusedRowSurvivesScrollingAndTabWalksRowsInOrder)
{
    ListPage p(kRows, true);
    ASSERT_TRUE(TestSupport::showAndWait(&p.page));
    p.page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.page));
    settle();

    // Tab from above the list enters at the first row.
    p.header->setFocus(Qt::TabFocusReason);
    QTest::keyClick(p.header, Qt::Key_Tab);
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), QStringLiteral("tick"));
    EXPECT_EQ(focused->parentWidget()->property("index").toInt(), 0);

    // Scrolled far away, the focused row is kept where it was and keeps the focus.
    QWidget *row0 = focused->parentWidget();
    p.scrollTo(p.page.verticalScrollBar()->maximum() / 2);
    EXPECT_EQ(QApplication::focusWidget(), focused);
    EXPECT_EQ(p.list->rowWidget(0), row0);
    EXPECT_EQ(row0->property("index").toInt(), 0);
    // The kept row comes on top of the usual pool of at most 23, so a single extra widget is all
    // the focus may cost.
    EXPECT_LT(p.list->rowWidgetCount(), 32);
    // Once the focus is elsewhere, the kept row goes back to the pool.
    p.header->setFocus(Qt::OtherFocusReason);
    settle();
    EXPECT_EQ(p.list->rowWidget(0), nullptr);
    p.list->ensureIndexVisible(0);
    settle();
    // Looked up again because the earlier widget went back to the pool and may now stand for
    // another row.
    focused = p.list->rowWidget(0)->findChild<QWidget *>(QStringLiteral("tick"));
    focused->setFocus(Qt::TabFocusReason);
    p.scrollTo(p.page.verticalScrollBar()->maximum() / 2);
    ASSERT_EQ(QApplication::focusWidget(), focused);

    // Tab goes on within the row, then to the next row, which is scrolled back into view.
    QTest::keyClick(focused, Qt::Key_Tab);
    // Row 0 is far out of view here, yet its second button must still be the next stop, which
    // works only because the focused row was kept.
    focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), QStringLiteral("open"));
    EXPECT_EQ(focused->parentWidget()->property("index").toInt(), 0);
    QTest::keyClick(focused, Qt::Key_Tab);
    // Moving on to row 1 scrolls the page, so the position is checked only after the events are
    // through.
    settle();
    focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), QStringLiteral("tick"));
    EXPECT_EQ(focused->parentWidget()->property("index").toInt(), 1);
    EXPECT_TRUE(p.page.viewport()->rect().intersects(geometryIn(focused, p.page.viewport())));
    // Backtab walks back.
    QTest::keyClick(focused, Qt::Key_Backtab);
    focused = QApplication::focusWidget();
    EXPECT_EQ(focused->objectName(), QStringLiteral("open"));
    EXPECT_EQ(focused->parentWidget()->property("index").toInt(), 0);

    // The row holding the focus goes away with the count: the list holds the focus for the moment
    // and then hands it to the nearest control, never keeping it on an empty stop.
    p.list->setCount(0);
    // Checked before settling on purpose: the list takes the focus within setCount, and passes it
    // on only once events run.
    EXPECT_EQ(QApplication::focusWidget(), p.list);
    settle();
    EXPECT_TRUE(QApplication::focusWidget() == p.header || QApplication::focusWidget() == p.footer)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    p.list->setCount(kRows);
    settle();

    // From the last row Tab leaves the list for the widget below it, and Backtab comes back in.
    p.list->ensureIndexVisible(kRows - 1);
    settle();
    // The last button of the last row is the list's final tab stop. The next Tab must reach the
    // footer and not wrap round to another pooled row.
    QWidget *last = p.list->rowWidget(kRows - 1)->findChild<QWidget *>(QStringLiteral("open"));
    last->setFocus(Qt::TabFocusReason);
    QTest::keyClick(last, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), p.footer);
    QTest::keyClick(p.footer, Qt::Key_Backtab);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), last);
    // From the first row Backtab leaves upwards.
    p.list->ensureIndexVisible(0);
    settle();
    QWidget *first = p.list->rowWidget(0)->findChild<QWidget *>(QStringLiteral("tick"));
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), p.header);
}

// ---------------------------------------------------------------------------------------------
// ListCard

TEST(ListCard, ClipRegionOfATallCardMatchesTheTracedShape)
{
    for (const QSize size : { QSize(300, 90), QSize(300, 1000), QSize(640, 50000) }) {
        // The content is clipped one point inside the card, which leaves the outline free: a card
        // of 300 x 90 has an inner shape of 298 x 88.
        const QRectF inner = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1);
        const QRegion traced(
            ContinuousShape::roundedRect(inner, 15).toFillPolygon().toPolygon(), Qt::WindingFill);
        const QRegion clip = ListCard::clipRegion(size);
        // The region holds the pixels that are in one shape but not in both. Its rectangles do not
        // overlap, so their areas add up to the number of differing pixels, and up to 4 are
        // allowed.
        const QRegion difference = clip.xored(traced);
        int area = 0;
        for (const QRect &r : difference)
            area += r.width() * r.height();
        EXPECT_LE(area, 4) << size.width() << "x" << size.height();
        EXPECT_TRUE(clip.contains(QPoint(size.width() / 2, size.height() / 2)));
        // (1, 1) is the corner pixel of the inner rectangle and must be cut off by the curve. Its
        // opposite is at size - 2: with a width of 300 the inner shape ends at column 298.
        EXPECT_FALSE(clip.contains(QPoint(1, 1)));
        EXPECT_FALSE(clip.contains(QPoint(size.width() - 2, size.height() - 2)));
    }
}

TEST(ListCard, PaintsTheSurfaceAndClipsTheContentToTheRoundedShape)
{
    for (const bool dark : { false, true }) {
        for (const int height : { 120, 400 }) {
            TestSupport::ScopedAppearance appearance(dark);
            TestSupport::Canvas canvas;
            auto *layout = new QVBoxLayout(&canvas);
            layout->setContentsMargins(20, 20, 20, 20);
            // Left: a card whose content paints nothing; right: content (and a child of it) in red.
            auto *row = new QHBoxLayout;
            row->setSpacing(40);
            auto *plain = block(height);
            auto *plainCard = new ListCard(plain);
            auto *red = new Solid(Qt::red);
            red->setFixedHeight(height);
            new Solid(Qt::red, red); // a child covering its parent's corner
            // The child has no layout to place it. It covers the top left 40 x 40, well past the
            // corner curve, so the test shows that the clip holds for descendants of the content
            // too.
            red->findChild<QWidget *>()->setGeometry(0, 0, 40, 40);
            auto *redCard = new ListCard(red);
            row->addWidget(plainCard);
            row->addWidget(redCard);
            layout->addLayout(row);
            // The sum is 480 wide, which leaves 200 for each card between the margins of 20 and
            // the gap of 40. The height adds only the upper and lower margins.
            canvas.resize(20 + 200 + 40 + 200 + 20, height + 40);
            ASSERT_TRUE(TestSupport::showAndWait(&canvas));
            settle();
            saveShot(
                &canvas, QStringLiteral("ScreenKit-listcard-%1-%2").arg(dark ? "dark" : "light").arg(height));
            const QImage image = TestSupport::render(&canvas);
            const QColor surface = Theme::surface().resolved(dark);
            const QColor canvasColor = Theme::canvas().resolved(dark);
            const QRect plainRect = geometryIn(plainCard, &canvas);
            const QRect redRect = geometryIn(redCard, &canvas);
            EXPECT_TRUE(near(pixel(image, plainRect.center()), surface)) << dark;
            EXPECT_TRUE(near(pixel(image, redRect.center()), QColor(Qt::red))) << dark;
            // Outside the rounded corners the canvas shows, never the red; the frame's shadow is clipped
            // away with the rest, so below the card the canvas is untouched too.
            for (const QRect &r : { plainRect, redRect }) {
                // One pixel in from each corner is still inside the card's bounding rectangle but
                // outside its curve, so a content clipped to a plain rectangle would show red
                // here.
                for (const QPoint corner : { r.topLeft() + QPoint(1, 1), r.topRight() + QPoint(-1, 1),
                         r.bottomLeft() + QPoint(1, -1), r.bottomRight() + QPoint(-1, -1) }) {
                    const QColor c = pixel(image, corner);
                    EXPECT_TRUE(near(c, canvasColor, 10))
                        << dark << " " << height << " " << TestSupport::describe(c).toStdString();
                }
                const QColor below = pixel(image, QPoint(r.center().x(), r.bottom() + 4));
                EXPECT_TRUE(near(below, canvasColor, 1))
                    << dark << " " << TestSupport::describe(below).toStdString();
            }
            // Inside, near the edge but past the corner curve, the red shows up to the outline.
            EXPECT_TRUE(
                near(pixel(image, QPoint(redRect.left() + 2, redRect.center().y())), QColor(Qt::red)));
            // The clip starts one point in, so the leftmost column belongs to the outline, while
            // two pixels in the content already shows unmixed.
            EXPECT_FALSE(
                near(pixel(image, QPoint(redRect.left(), redRect.center().y())), QColor(Qt::red), 40))
                << "the outline is not covered by the content";
        }
    }
}

// ---------------------------------------------------------------------------------------------
// RefreshScheduler

TEST(RefreshScheduler, CoalescesTheCallsOfOneTurnIntoOneRefresh)
{
    QObject owner;
    int refreshes = 0;
    auto *scheduler = new RefreshScheduler(&owner, [&] { ++refreshes; });
    for (int i = 0; i < 100; ++i)
        scheduler->schedule();
    // A hundred calls have been made and none has run the callback: it may only run from the event
    // loop, after the code that called schedule has returned.
    EXPECT_EQ(refreshes, 0) << "never inside the notifying call";
    EXPECT_TRUE(scheduler->isPending());
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(scheduler->isPending());
    // A further turn with nothing scheduled must not refresh again, which shows that no leftover
    // call is queued from the first hundred.
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 1);
    scheduler->schedule();
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 2);
}

TEST(RefreshScheduler, ScheduleFromTheRefreshRunsOnTheNextTurn)
{
    QObject owner;
    int refreshes = 0;
    RefreshScheduler *scheduler = nullptr;
    // The callback uses the scheduler's pointer, so the variable is declared first and captured by
    // reference. It is set by the time the callback runs, since that happens only once events are
    // processed.
    scheduler = new RefreshScheduler(&owner, [&] {
        // Only the first refresh asks for another, or the chain would never end. The pending state
        // has to be cleared before the callback runs, since otherwise this call would be taken as
        // already pending and lost.
        if (++refreshes == 1)
            scheduler->schedule();
    });
    scheduler->schedule();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 2);
}

TEST(RefreshScheduler, APendingRefreshIsDroppedWithItsOwner)
{
    int refreshes = 0;
    {
        // The owner dies at the end of the block with a refresh still pending. The counter is
        // declared outside, so it can be read after the event loop has had its chance to run the
        // callback.
        auto owner = std::make_unique<QObject>();
        auto *scheduler = new RefreshScheduler(owner.get(), [&] { ++refreshes; });
        scheduler->schedule();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 0);
}

TEST(VirtualList, AssistiveToolsReadTheRowsInTheOrderOnScreen)
{
    ListPage p(kRows);
    ASSERT_TRUE(TestSupport::showAndWait(&p.page));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(p.list);
    ASSERT_NE(list, nullptr);
    // Each scroll rebinds pooled rows: those leaving at the top come back at the bottom.
    for (const int position : { 0, 400, 1300, 900, 5000 }) {
        SCOPED_TRACE(position);
        p.scrollTo(position);
        std::vector<int> indexes;
        // Pooled rows not in use may still be listed, but only after those in use. Once one has
        // been seen, any visible row after it is out of order.
        bool hiddenSeen = false;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface *child = list->child(i);
            ASSERT_NE(child, nullptr);
            // child and indexOfChild must agree, so that a tool can find its way from a row to its
            // neighbours.
            EXPECT_EQ(list->indexOfChild(child), i);
            auto *row = qobject_cast<QWidget *>(child->object());
            ASSERT_NE(row, nullptr);
            EXPECT_NE(row->objectName(), QLatin1String(VirtualList::kTailObjectName));
            if (child->state().invisible) {
                hiddenSeen = true;
                continue;
            }
            EXPECT_FALSE(hiddenSeen) << "a row in use after a row out of use";
            indexes.push_back(row->property("index").toInt());
        }
        ASSERT_FALSE(indexes.empty());
        EXPECT_TRUE(std::is_sorted(indexes.begin(), indexes.end()));
        // is_sorted accepts equal neighbours, so this second check is needed to rule out one row
        // being read twice.
        EXPECT_EQ(std::adjacent_find(indexes.begin(), indexes.end()), indexes.end());
    }
}

// Disabling the focused button inside a binding can scroll the list while it is still handing out
// rows. The binder itself counts the cases where the list already holds another widget for the
// index being bound.
TEST(VirtualList, ABindingThatMovesTheFocusNeverMeetsARecycledRow)
{
    // Rows whose one button is disabled while `busy`, as the lists' check boxes are during a move: a
    // focused button that a binding disables passes the focus on, and the list scrolls after it.
    bool busy = false;
    int stale = 0;
    SectionPage page;
    // Declared before it is built because the binder asks the list for its rows while it runs.
    VirtualList *list = nullptr;
    list = new VirtualList(
        [](QWidget *parent) {
            auto *row = new QWidget(parent);
            auto *layout = new QHBoxLayout(row);
            auto *tick = new QPushButton(QStringLiteral("✓"), row);
            tick->setObjectName(QStringLiteral("tick"));
            tick->setFocusPolicy(Qt::StrongFocus);
            layout->addWidget(tick);
            return row;
        },
        [&](QWidget *row, int index) {
            // A row bound to one index while the list holds it for another is a recycled one.
            if (QWidget *current = list->rowWidget(index); current && current != row)
                ++stale;
            row->setProperty("index", index);
            // Qt moves the focus away from a button as it is disabled, so this line can set off a
            // focus change and a scroll before the binder returns.
            row->findChild<QPushButton *>(QStringLiteral("tick"))->setEnabled(!busy);
        },
        [](int, int) { return 50; });
    auto *footer = new QPushButton(QStringLiteral("Далее"));
    footer->setFocusPolicy(Qt::StrongFocus);
    page.addItem(new ListCard(list));
    page.addItem(footer);
    list->setCount(200);
    page.resize(700, 500);
    ASSERT_TRUE(TestSupport::showAndWait(&page));
    page.activateWindow();
    settle();

    // The focus on the last row that is bound, so every row after it is bound afresh, disabled.
    int last = 0;
    for (int i = 0; i < list->count(); ++i)
        if (list->rowWidget(i))
            last = i;
    // This row may be one bound ahead below the visible part, which does not matter: it only has
    // to be the last one holding a widget.
    QWidget *focused = list->rowWidget(last)->findChild<QPushButton *>(QStringLiteral("tick"));
    focused->setFocus(Qt::TabFocusReason);
    settle();

    // Both ways to bind again are tried: refresh, and setCount with the count the list already
    // has, which must rebind its rows too.
    for (const bool setCount : { false, true }) {
        busy = true;
        if (setCount)
            list->setCount(list->count());
        else
            list->refresh();
        settle();
        EXPECT_EQ(stale, 0);
        // Every row is disabled: the keyboard goes to the control below the list once the binding is
        // over, never to a row being bound nor along the chain.
        EXPECT_EQ(page.focusWidget(), footer);
        // Every row in view is bound to its own index.
        for (int i = 0; i < list->count(); ++i) {
            if (QWidget *row = list->rowWidget(i)) {
                EXPECT_EQ(row->property("index").toInt(), i);
            }
        }
        // The rows are enabled and bound again and the focus is put back, so that the second round
        // starts from the same state as the first.
        busy = false;
        list->refresh();
        settle();
        // The focus went to the footer, so the page may have scrolled and the row may have lost
        // its widget. It is brought back into view and looked up afresh before it gets the focus.
        list->ensureIndexVisible(last);
        settle();
        list->rowWidget(last)->findChild<QPushButton *>(QStringLiteral("tick"))->setFocus(Qt::TabFocusReason);
        settle();
    }
}
