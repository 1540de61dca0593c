// Every control is found through Qt's accessibility interface by its role and visible title, its
// action can be triggered from there, its state is readable, and changes are announced.

#include "Components/CheckButton.h"
#include "Components/ControlAccessibility.h"
#include "Components/EmptyState.h"
#include "Components/LinearProgressBar.h"
#include "Components/NoticeBanner.h"
#include "Components/PageHeader.h"
#include "Components/PlainButton.h"
#include "Components/ProgressStrip.h"
#include "Components/SearchField.h"
#include "Components/SelectionBar.h"
#include "Components/StyledButton.h"
#include "Components/TagView.h"
#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "WidgetTestSupport.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <vector>

using namespace Pellistrander;

namespace {

// Depth-first search that returns the first match in child order, so of two nodes with the same
// role and name only the earlier one can be reached. Both must match exactly.
QAccessibleInterface *find(QAccessibleInterface *root, QAccessible::Role role, const QString &name)
{
    // An invisible node ends the search for its whole subtree. A hidden control therefore counts
    // as absent, which lets a test expect nullptr for it.
    if (!root || root->state().invisible)
        return nullptr;
    if (root->role() == role && root->text(QAccessible::Name) == name)
        return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface *hit = find(root->child(i), role, name))
            return hit;
    return nullptr;
}

// Records what the controls announce while it lives. With no assistive tool running (as under
// the offscreen platform) Qt drops announcements, so this listens where the controls make them.
struct Announcements {
    // Values are copied out of the event, so the log holds no pointer to the event itself. The
    // object pointer is only compared, never followed, so it does no harm if that object has died
    // since.
    struct Entry {
        QAccessible::Event type;
        QObject *object;
        // Marks which flags flipped, not their new values: checked is set here both when a box
        // gets ticked and when it loses its tick. It stays all clear for events other than
        // StateChanged.
        QAccessible::State changed;
    };
    std::vector<Entry> log;

    Announcements()
    {
        // The lambda holds this, so the object must stay where it was built, and the destructor
        // has to put an empty observer in its place before the log goes away.
        ControlAccessibility::setObserver([this](QAccessibleEvent *event) {
            QAccessible::State changed;
            // Only a StateChanged event is a QAccessibleStateChangeEvent, and static_cast does not
            // check, so the type has to be tested first.
            if (event->type() == QAccessible::StateChanged)
                changed = static_cast<QAccessibleStateChangeEvent *>(event)->changedStates();
            log.push_back({ event->type(), event->object(), changed });
        });
    }
    ~Announcements() { ControlAccessibility::setObserver({}); }
    int count(QAccessible::Event type, QObject *object) const
    {
        int n = 0;
        for (const Entry &e : log)
            n += (e.type == type && e.object == object) ? 1 : 0;
        return n;
    }
    // The flag is a plain function pointer, so callers can pass only lambdas that capture nothing.
    bool stateChanged(QObject *object, bool (*flag)(const QAccessible::State &)) const
    {
        for (const Entry &e : log)
            if (e.type == QAccessible::StateChanged && e.object == object && flag(e.changed))
                return true;
        return false;
    }
};

// One canvas holding each kind of control, with a counter behind every callback. The callbacks
// capture this, so a Panel must not be copied or moved. The raw pointers own nothing: the layout
// makes the widgets children of the canvas, which deletes them.
struct Panel {
    TestSupport::Canvas canvas;
    int pressed = 0, toggled = 0, shown = 0, started = 0, stopped = 0, moved = 0;
    QString search;
    StyledButton *button;
    CheckButton *check;
    CheckButton *lockedCheck;
    SearchField *field;
    ProgressStrip *strip;
    TagView *tag;
    PageHeader *header;
    SelectionBar *bar;

    Panel()
    {
        auto *layout = new QVBoxLayout(&canvas);
        header = new PageHeader(QStringLiteral("Приложения"), QStringLiteral("Установленные программы"),
            QStringLiteral("Размер и дата запуска."));
        layout->addWidget(header);
        button = new StyledButton(
            ButtonStyle::primary, QStringLiteral("Проверить снова"), [this] { ++pressed; });
        layout->addWidget(button);
        // The callback counts and leaves the state alone, so a test can tell a request to toggle
        // from a change of state. Both boxes add to the same counter.
        check = new CheckButton(SelectionState::off, false, [this] { ++toggled; });
        // A check box is given no title of its own here, so this name is what find() matches.
        check->setAccessibleName(QStringLiteral("Safari"));
        layout->addWidget(check);
        lockedCheck = new CheckButton(SelectionState::on, true, [this] { ++toggled; });
        lockedCheck->setAccessibleName(QStringLiteral("Finder"));
        layout->addWidget(lockedCheck);
        field = new SearchField(
            QStringLiteral("Поиск по имени"), QString(), [this](const QString &t) { search = t; });
        layout->addWidget(field);
        strip = new ProgressStrip(QStringLiteral("Сравниваю содержимое"), QStringLiteral("Файл 1 из 4"), 0.25,
            QStringLiteral("Остановить"), [this] { ++stopped; });
        layout->addWidget(strip);
        tag = new TagView(QStringLiteral("Старое"), Theme::amber(), QStringLiteral("clock"));
        layout->addWidget(tag);
        layout->addWidget(new NoticeBanner(QStringLiteral("Есть предупреждения."), NoticeTone::warning,
            QStringLiteral("Показать"), [this] { ++shown; }));
        layout->addWidget(new EmptyState(QStringLiteral("sparkles"), QStringLiteral("Пусто"),
            QStringLiteral("Нечего показать."), QStringLiteral("Начать проверку"), [this] { ++started; }));
        bar = new SelectionBar(QStringLiteral("Выбрано 1 приложение"),
            QStringLiteral("Переместить в Корзину"), QStringLiteral("arrow.down.to.line"), false,
            [this] { ++moved; });
        layout->addWidget(bar);
        // The width is fixed at 700 and the height is what the layout needs at that width, which
        // leaves wrapped texts their full room.
        canvas.resize(700, canvas.layout()->totalHeightForWidth(700));
        // The canvas has to be on screen before any lookup, because find() skips whatever is
        // invisible.
        TestSupport::showAndWait(&canvas);
    }
    QAccessibleInterface *root() { return QAccessible::queryAccessibleInterface(&canvas); }
    QAccessibleInterface *get(QAccessible::Role role, const QString &name)
    {
        return find(root(), role, name);
    }
};

// The assertions return from this helper only, not from the test that called it. A control that
// was not found is recorded as a failure here, and the test then goes on to its counter check.
void press(QAccessibleInterface *iface, const QString &action = QAccessibleActionInterface::pressAction())
{
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->actionInterface(), nullptr);
    EXPECT_TRUE(iface->actionInterface()->actionNames().contains(action));
    // Callers read their counters right after this, so the action has to reach the callback before
    // doAction returns.
    iface->actionInterface()->doAction(action);
}

} // namespace

TEST(Accessibility, ButtonsAreFoundByTitleAndPressedFromThere)
{
    Panel panel;
    press(panel.get(QAccessible::Button, QStringLiteral("Проверить снова")));
    EXPECT_EQ(panel.pressed, 1);
    press(panel.get(QAccessible::Button, QStringLiteral("Показать")));
    EXPECT_EQ(panel.shown, 1);
    press(panel.get(QAccessible::Button, QStringLiteral("Начать проверку")));
    EXPECT_EQ(panel.started, 1);
    press(panel.get(QAccessible::Button, QStringLiteral("Остановить")));
    EXPECT_EQ(panel.stopped, 1);
    press(panel.get(QAccessible::Button, QStringLiteral("Переместить в Корзину")));
    EXPECT_EQ(panel.moved, 1);

    // Disabled: the state says so and the action does nothing.
    panel.bar->setDisabled(true);
    QAccessibleInterface *move = panel.get(QAccessible::Button, QStringLiteral("Переместить в Корзину"));
    ASSERT_NE(move, nullptr);
    EXPECT_TRUE(move->state().disabled);
    // Calls doAction directly, since press() would also insist that the action is still listed,
    // which a disabled button need not do.
    move->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Still 1 from the press made while the button was enabled.
    EXPECT_EQ(panel.moved, 1);
}

TEST(Accessibility, CheckBoxesReportTheirStateAndToggleThroughTheirCaller)
{
    Panel panel;
    QAccessibleInterface *safari = panel.get(QAccessible::CheckBox, QStringLiteral("Safari"));
    ASSERT_NE(safari, nullptr);
    EXPECT_TRUE(safari->state().checkable);
    EXPECT_FALSE(safari->state().checked);
    EXPECT_TRUE(safari->state().focusable);
    // Toggle and press are two names for the same request: each runs the callback once, which
    // makes 2.
    press(safari, QAccessibleActionInterface::toggleAction());
    press(safari, QAccessibleActionInterface::pressAction());
    EXPECT_EQ(panel.toggled, 2);
    // The state is set from outside, as the callback leaves it alone. The interface fetched
    // earlier must report the new state without being looked up again. Mixed and checked exclude
    // each other.
    panel.check->setState(SelectionState::mixed);
    EXPECT_TRUE(safari->state().checkStateMixed);
    EXPECT_FALSE(safari->state().checked);
    panel.check->setState(SelectionState::on);
    EXPECT_TRUE(safari->state().checked);
    EXPECT_FALSE(safari->state().checkStateMixed);

    QAccessibleInterface *finder = panel.get(QAccessible::CheckBox, QStringLiteral("Finder"));
    ASSERT_NE(finder, nullptr);
    EXPECT_TRUE(finder->state().disabled);
    EXPECT_TRUE(finder->state().checked);
    // A disabled box still shows its tick but must not call back. The shared counter therefore
    // stays at the 2 reached through the other box.
    finder->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(panel.toggled, 2);
}

TEST(Accessibility, TheSearchFieldIsATextFieldNamedByItsPlaceholder)
{
    Panel panel;
    QAccessibleInterface *text = panel.get(QAccessible::EditableText, QStringLiteral("Поиск по имени"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->state().focusable);
    // With no text there is nothing to clear, so the button must be missing or hidden. It can be
    // found once something has been typed.
    EXPECT_EQ(panel.get(QAccessible::Button, QStringLiteral("Очистить")), nullptr);
    // Keys go to the inner line edit, the widget that takes the typing, while the value is read
    // through the node found before.
    QTest::keyClicks(panel.field->lineEdit(), QStringLiteral("Xc"));
    EXPECT_EQ(text->text(QAccessible::Value), QStringLiteral("Xc"));
    press(panel.get(QAccessible::Button, QStringLiteral("Очистить")));
    // Clearing has to reach both sides: the callback receives the empty string and the field
    // itself ends up empty.
    EXPECT_EQ(panel.search, QString());
    EXPECT_TRUE(panel.field->text().isEmpty());
}

TEST(Accessibility, TheProgressBarTellsItsValueOrThatItIsBusy)
{
    Panel panel;
    QAccessibleInterface *bar = panel.get(QAccessible::ProgressBar, QStringLiteral("Сравниваю содержимое"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->valueInterface(), nullptr);
    EXPECT_DOUBLE_EQ(bar->valueInterface()->currentValue().toDouble(), 0.25);
    EXPECT_DOUBLE_EQ(bar->valueInterface()->maximumValue().toDouble(), 1.0);
    // No fraction means the length of the work is unknown. The bar then gives an invalid current
    // value and a maximum of 0 in place of 1, and raises the busy flag.
    panel.strip->setFraction(std::nullopt);
    EXPECT_FALSE(bar->valueInterface()->currentValue().isValid());
    EXPECT_DOUBLE_EQ(bar->valueInterface()->maximumValue().toDouble(), 0.0);
    EXPECT_TRUE(bar->state().busy);
}

TEST(Accessibility, TextsAreReadableByTheirVisibleWords)
{
    Panel panel;
    EXPECT_NE(panel.get(QAccessible::StaticText, QStringLiteral("Установленные программы")), nullptr);
    // The header was built with "Приложения" but is looked up in capitals: the name follows the
    // text as displayed, not as passed in.
    EXPECT_NE(panel.get(QAccessible::StaticText, QStringLiteral("ПРИЛОЖЕНИЯ")), nullptr);
    EXPECT_NE(panel.get(QAccessible::StaticText, QStringLiteral("Старое")), nullptr);
    EXPECT_NE(panel.get(QAccessible::StaticText, QStringLiteral("Файл 1 из 4")), nullptr);
    EXPECT_NE(panel.get(QAccessible::StaticText, QStringLiteral("Выбрано 1 приложение")), nullptr);
}

TEST(Accessibility, EveryInteractiveControlTakesKeyboardFocus)
{
    Panel panel;
    panel.field->setText(QStringLiteral("x")); // brings the clear button
    // Built after setText, because the list copies the pointers and the clear button is expected
    // only while the field has text.
    const QList<QWidget *> interactive = { panel.button, panel.check, panel.field->lineEdit(),
        panel.field->clearButton(), panel.strip->cancelButton(), panel.bar->button() };
    for (QWidget *w : interactive) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus) << w->metaObject()->className();
    }
    // Tab walks from one to the next.
    panel.button->setFocus(Qt::TabFocusReason);
    // The check box was created right after the button, so one Tab is enough to reach it.
    QTest::keyClick(panel.button, Qt::Key_Tab);
    EXPECT_TRUE(panel.check->hasFocus());
}

TEST(Accessibility, ChangesOfNameAndStateAreAnnounced)
{
    Panel panel;
    // Declared after the panel for two reasons: what the controls announce while being built stays
    // out of the log, and the observer is removed before the panel's widgets are destroyed.
    Announcements heard;
    panel.check->setState(SelectionState::on);
    EXPECT_TRUE(heard.stateChanged(panel.check, [](const QAccessible::State &s) { return bool(s.checked); }));
    panel.check->setState(SelectionState::mixed);
    EXPECT_TRUE(
        heard.stateChanged(panel.check, [](const QAccessible::State &s) { return bool(s.checkStateMixed); }));
    // Compares the length of the whole log, so setting the same state again may not produce an
    // event of any type for any object.
    const size_t heardSoFar = heard.log.size();
    panel.check->setState(SelectionState::mixed); // no change, nothing to say
    EXPECT_EQ(heard.log.size(), heardSoFar);

    panel.button->setTitle(QStringLiteral("Проверяю…"));
    // Exactly one: a control that announced the same change twice would be read out twice.
    EXPECT_EQ(heard.count(QAccessible::NameChanged, panel.button), 1);
    panel.button->setTitle(QStringLiteral("Проверяю…")); // no change, nothing to say
    EXPECT_EQ(heard.count(QAccessible::NameChanged, panel.button), 1);
    panel.tag->setText(QStringLiteral("Запущено"));
    EXPECT_EQ(heard.count(QAccessible::NameChanged, panel.tag), 1);
    // The value moves from 0.25 to 0.5. The event must name the inner bar, the node that carries
    // the value, and not the strip around it.
    panel.strip->setFraction(0.5);
    EXPECT_EQ(heard.count(QAccessible::ValueChanged, panel.strip->bar()), 1);
    panel.strip->setFraction(std::nullopt);
    EXPECT_TRUE(
        heard.stateChanged(panel.strip->bar(), [](const QAccessible::State &s) { return bool(s.busy); }));
}
