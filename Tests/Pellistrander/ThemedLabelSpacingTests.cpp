// Wrapping labels with extra space between their lines.

#include "Components/ThemedLabel.h"
#include "Theme.h"
#include "Typography.h"
#include "WidgetTestSupport.h"

#include <QFontMetrics>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Pellistrander;

namespace {

// Long enough to need at least three lines at 200 pixels, yet short enough for one line at 5000.
const QString kLongText
    = QStringLiteral("Для тех, кто хочет освободить место на Mac, но не хочет разбираться в "
                     "терминале и боится что-то сломать.");

// Works the line count back from the height: the first line takes the font height, and each
// further one a line spacing plus the extra space. With a font height and line spacing of 17 and 3
// extra, a height of 57 gives (57 - 17) / 20 + 1 = 3.
int lineCount(const ThemedLabel &label, int width)
{
    const QFontMetrics fm(label.font());
    return (label.heightForWidth(width) - fm.height()) / (fm.lineSpacing() + qRound(label.extraLineSpacing()))
        + 1;
}

} // namespace

TEST(ThemedLabelLineSpacing, AddsTheSpaceBetweenLinesOnly)
{
    const QFont font = Typography::font(13.5);
    const QFontMetrics fm(font);
    ThemedLabel plain(kLongText, font, Theme::label());
    plain.setWrapping(true);
    ThemedLabel spaced(kLongText, font, Theme::label());
    spaced.setWrapping(true);
    spaced.setExtraLineSpacing(3);

    for (const int width : { 200, 300, 5000 }) {
        SCOPED_TRACE(width);
        const int lines = lineCount(spaced, width);
        ASSERT_GE(lines, 1);
        // Not circular, though the count comes from the same height: the division in lineCount
        // drops any remainder, so a height that is off by a pixel fails here.
        EXPECT_EQ(spaced.heightForWidth(width), (lines - 1) * (fm.lineSpacing() + 3) + fm.height());
        // The same words on the same lines as without the extra space.
        EXPECT_EQ(spaced.heightForWidth(width) - plain.heightForWidth(width), (lines - 1) * 3);
    }
    EXPECT_EQ(lineCount(spaced, 5000), 1);
    EXPECT_GE(lineCount(spaced, 200), 3);
}

TEST(ThemedLabelLineSpacing, ALineBreakInTheTextStartsANewLine)
{
    const QFont font = Typography::font(13.5);
    ThemedLabel spaced(QStringLiteral("Наведём порядок.\nБез риска."), font, Theme::label());
    spaced.setWrapping(true);
    spaced.setExtraLineSpacing(3);
    // At this width nothing needs wrapping, so the second line comes from the line break alone.
    EXPECT_EQ(lineCount(spaced, 5000), 2);
}

TEST(ThemedLabelLineSpacing, ASpacedLabelDoesNotMakeItsColumnTallerThanItsText)
{
    // A fixed-width column in a short window: its minimum height follows the text at that width,
    // not the text squeezed into its narrowest possible width.
    TestSupport::Canvas canvas;
    auto *column = new QVBoxLayout(&canvas);
    column->setContentsMargins(0, 0, 0, 0);
    // The layout hands the label to the canvas, which then owns and deletes it.
    auto *spaced = new ThemedLabel(kLongText, Typography::font(13.5), Theme::label());
    spaced->setWrapping(true);
    spaced->setExtraLineSpacing(3);
    column->addWidget(spaced);
    // Takes up spare height below the label, so the label isn't stretched to fill the column.
    column->addStretch(1);
    canvas.setFixedWidth(300);
    canvas.resize(300, 120);
    ASSERT_TRUE(TestSupport::showAndWait(&canvas));
    EXPECT_LE(canvas.minimumSizeHint().height(), spaced->heightForWidth(300));
    // A minimum height above 120 would have pushed the window taller.
    EXPECT_EQ(canvas.height(), 120);
    EXPECT_GE(spaced->height(), spaced->heightForWidth(300));
}
