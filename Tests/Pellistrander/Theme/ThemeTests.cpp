/*
 * Pins the theme's colour values, the rule that tells dark from light, and the fonts. Colours are
 * read through getters that return an AdaptiveColor, which resolves to its light or dark value
 * from a flag or from a widget's palette. Tests that need a given appearance hold a
 * ScopedAppearance, whose lifetime bounds the change, so the order and nesting of those objects
 * matter. The QApplication must exist before these tests run, since widgets, fonts and the primary
 * screen depend on it.
 */
#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace Pellistrander;

namespace {

struct Expected {
    const char *name;
    // Holds the getter itself, so the colour is fetched when its row is checked, not when the
    // table is built.
    std::function<const AdaptiveColor &()> color;
    // Red, green, blue and alpha, from 0 to 1, in the order expectComponents reads them.
    float light[4];
    float dark[4];
};

// Taking the array by reference keeps its length in the type, so a row with another number of
// components does not compile. The tolerance of 0.001 absorbs float and QColor rounding of values
// written to three decimals.
void expectComponents(const QColor &actual, const float (&expected)[4], const char *what)
{
    EXPECT_NEAR(actual.redF(), expected[0], 1e-3) << what;
    EXPECT_NEAR(actual.greenF(), expected[1], 1e-3) << what;
    EXPECT_NEAR(actual.blueF(), expected[2], 1e-3) << what;
    EXPECT_NEAR(actual.alphaF(), expected[3], 1e-3) << what;
}

} // namespace

TEST(Theme, EverySeventeenColoursHasItsLightAndDarkValue)
{
    const Expected table[] = {
        { "accent", Theme::accent, { 0.137f, 0.243f, 0.447f, 1 }, { 0.616f, 0.725f, 0.922f, 1 } },
        { "accentStrong", Theme::accentStrong, { 0.137f, 0.243f, 0.447f, 1 }, { 0.22f, 0.384f, 0.663f, 1 } },
        { "accentBright", Theme::accentBright, { 0.424f, 0.561f, 0.78f, 1 }, { 0.651f, 0.757f, 0.937f, 1 } },
        { "accentSoft", Theme::accentSoft, { 0.914f, 0.929f, 0.961f, 1 }, { 0.11f, 0.161f, 0.251f, 1 } },
        { "canvas", Theme::canvas, { 0.965f, 0.941f, 0.906f, 1 }, { 0.098f, 0.086f, 0.078f, 1 } },
        { "sidebar", Theme::sidebar, { 0.945f, 0.914f, 0.867f, 1 }, { 0.078f, 0.071f, 0.059f, 1 } },
        { "surface", Theme::surface, { 1.0f, 0.992f, 0.973f, 1 }, { 0.137f, 0.125f, 0.106f, 1 } },
        { "surfaceMuted", Theme::surfaceMuted, { 0.973f, 0.949f, 0.914f, 1 }, { 0.176f, 0.157f, 0.133f, 1 } },
        { "border", Theme::border, { 0.08f, 0.08f, 0.08f, 0.1f }, { 1, 1, 1, 0.09f } },
        { "borderStrong", Theme::borderStrong, { 0.08f, 0.08f, 0.08f, 0.18f }, { 1, 1, 1, 0.17f } },
        { "shadow", Theme::shadow, { 0.06f, 0.06f, 0.06f, 0.07f }, { 0, 0, 0, 0.26f } },
        { "amber", Theme::amber, { 0.65f, 0.39f, 0.14f, 1 }, { 0.9f, 0.71f, 0.47f, 1 } },
        { "amberSoft", Theme::amberSoft, { 0.969f, 0.914f, 0.831f, 1 }, { 0.227f, 0.169f, 0.09f, 1 } },
        { "danger", Theme::danger, { 0.678f, 0.149f, 0.231f, 1 }, { 0.941f, 0.541f, 0.576f, 1 } },
        { "dangerSoft", Theme::dangerSoft, { 0.976f, 0.894f, 0.898f, 1 }, { 0.227f, 0.125f, 0.137f, 1 } },
        { "blue", Theme::blue, { 0.306f, 0.42f, 0.588f, 1 }, { 0.604f, 0.706f, 0.863f, 1 } },
        { "onAccent", Theme::onAccent, { 1, 1, 1, 1 }, { 1, 1, 1, 1 } },
    };
    // Counts the rows here, not the colours Theme offers: a new colour needs its own row and a new
    // number.
    EXPECT_EQ(std::size(table), 17u);
    for (const Expected &row : table) {
        expectComponents(row.color().resolved(false), row.light, row.name);
        expectComponents(row.color().resolved(true), row.dark, row.name);
    }
}

TEST(Theme, AccentAndAccentStrongDifferOnlyInTheDark)
{
    // Both are (0.137, 0.243, 0.447) in the light; in the dark their red parts are 0.616 and 0.22.
    EXPECT_EQ(Theme::accent().resolved(false), Theme::accentStrong().resolved(false));
    EXPECT_NE(Theme::accent().resolved(true), Theme::accentStrong().resolved(true));
}

TEST(Theme, TheSameConstantIsOneSharedValue)
{
    // Compares addresses, not values: the getter has to return a reference to one lasting object.
    EXPECT_EQ(&Theme::canvas(), &Theme::canvas());
    EXPECT_EQ(&Theme::shadow(), &Theme::shadow());
}

TEST(Theme, DarkMeansTheWindowIsDarkerThanTheText)
{
    struct Case {
        QColor window;
        QColor text;
        bool dark;
    };
    // The rule compares window with text and has no fixed threshold. In the last row both colours
    // are dark, yet (40, 20, 20) is darker than (90, 90, 90), so the answer is dark. Equal greys
    // count as light.
    const Case cases[] = {
        { Qt::white, Qt::black, false },
        { QColor(30, 30, 30), QColor(230, 230, 230), true },
        { QColor(128, 128, 128), QColor(128, 128, 128), false }, // no answer: light
        { QColor(40, 20, 20), QColor(90, 90, 90), true },
    };
    for (const Case &c : cases) {
        QPalette palette;
        palette.setColor(QPalette::Window, c.window);
        palette.setColor(QPalette::Text, c.text);
        EXPECT_EQ(Theme::isDark(palette), c.dark) << c.window.name().toStdString();
    }
    EXPECT_FALSE(Theme::isDark(Theme::palette(false)));
    EXPECT_TRUE(Theme::isDark(Theme::palette(true)));
    // The cast selects the overload that takes a widget; with no widget to ask, the answer is
    // light.
    EXPECT_FALSE(Theme::isDark(static_cast<const QWidget *>(nullptr)));
}

TEST(Theme, ColoursResolveFromTheWidgetsCurrentPalette)
{
    QWidget widget;
    {
        TestSupport::ScopedAppearance light(false);
        EXPECT_EQ(Theme::surface().resolved(&widget), Theme::surface().light());
        // Nested inside the light appearance and destroyed before it, so the two changes are
        // undone in reverse order. The widget is the same one as before, so a colour cached at its
        // first resolve would fail here.
        TestSupport::ScopedAppearance dark(true);
        EXPECT_EQ(Theme::surface().resolved(&widget), Theme::surface().dark());
        EXPECT_EQ(Theme::onAccent().resolved(&widget), QColor(Qt::white));
    }
    // A widget given a palette of its own follows that palette, not the application's.
    TestSupport::ScopedAppearance light(false);
    // The application is light at this point, so a dark result can come only from the widget's own
    // palette.
    widget.setPalette(Theme::palette(true));
    EXPECT_EQ(Theme::accent().resolved(&widget), Theme::accent().dark());
}

TEST(Theme, OpacityMultipliesBothValues)
{
    const AdaptiveColor faded = Theme::border().withOpacity(0.5);
    // The opacity scales the alpha already there and does not replace it: 0.1 × 0.5 = 0.05 here,
    // and 0.09 × 0.5 = 0.045 in the dark.
    EXPECT_NEAR(faded.light().alphaF(), 0.05, 1e-3);
    EXPECT_NEAR(faded.dark().alphaF(), 0.045, 1e-3);
    // Built from a single colour, the value is the same in both appearances.
    const AdaptiveColor fixed(QColor(10, 20, 30));
    EXPECT_EQ(fixed.light(), fixed.dark());
}

TEST(Theme, LabelsTakeTheOtherColourWhenTheAppearanceChanges)
{
    TestSupport::ScopedAppearance light(false);
    ThemedLabel label(QStringLiteral("Обзор"), Typography::font(13), Theme::accent());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), Theme::accent().light());
    {
        TestSupport::ScopedAppearance dark(true);
        // Nothing was called on the label since the switch, so it has to refresh its own palette,
        // and do so again when the scope ends.
        EXPECT_EQ(label.palette().color(QPalette::WindowText), Theme::accent().dark());
    }
    EXPECT_EQ(label.palette().color(QPalette::WindowText), Theme::accent().light());
    label.setColor(Theme::danger());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), Theme::danger().light());
}

TEST(Typography, FontsAreTheInstalledFacesAtPointsAsPixels)
{
    EXPECT_EQ(Typography::systemFamily(), QStringLiteral("Inter"));
    EXPECT_EQ(Typography::roundedFamily(), QStringLiteral("Comfortaa"));
    const QFont font = Typography::font(12.5, QFont::DemiBold);
    // The size passed in is in pixels, while the font stores points, of which 72 make an inch. At
    // 96 dots per inch, 12.5 pixels are stored as 9.375 points, and 9.375 × 96 / 72 gives 12.5
    // again.
    EXPECT_NEAR(
        font.pointSizeF() * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72.0, 12.5, 1e-6);
    EXPECT_NEAR(QFontMetricsF(font).height(), 15, 1.5);
    EXPECT_EQ(font.weight(), QFont::DemiBold);
    EXPECT_EQ(Typography::font(31, QFont::Bold, FontDesign::rounded).family(), QStringLiteral("Comfortaa"));
    Typography::install();
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Inter"));
}
