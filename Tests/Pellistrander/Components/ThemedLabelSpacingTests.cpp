// Wrapping labels with extra space between their lines.

#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"
#include "WidgetTestSupport.h"

#include <QFontMetrics>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Pellistrander;

namespace {

const QString kLongText
    = QStringLiteral("Для тех, кто хочет освободить место на Mac, но не хочет разбираться в "
                     "терминале и боится что-то сломать.");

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
    EXPECT_EQ(lineCount(spaced, 5000), 2);
}

TEST(ThemedLabelLineSpacing, ASpacedLabelDoesNotMakeItsColumnTallerThanItsText)
{
    // A fixed-width column in a short window: its minimum height follows the text at that width,
    // not the text squeezed into its narrowest possible width.
    TestSupport::Canvas canvas;
    auto *column = new QVBoxLayout(&canvas);
    column->setContentsMargins(0, 0, 0, 0);
    auto *spaced = new ThemedLabel(kLongText, Typography::font(13.5), Theme::label());
    spaced->setWrapping(true);
    spaced->setExtraLineSpacing(3);
    column->addWidget(spaced);
    column->addStretch(1);
    canvas.setFixedWidth(300);
    canvas.resize(300, 120);
    ASSERT_TRUE(TestSupport::showAndWait(&canvas));
    EXPECT_LE(canvas.minimumSizeHint().height(), spaced->heightForWidth(300));
    EXPECT_EQ(canvas.height(), 120);
    EXPECT_GE(spaced->height(), spaced->heightForWidth(300));
}

TEST(ThemedLabelLineSpacing, AtItsPreferredWidthEachParagraphKeepsToOneLine)
{
    // The preferred width must hold the widest paragraph whole, fractions of a point included;
    // otherwise the label wraps at the very width it asked for and grows past its height.
    struct Case {
        QString text;
        qreal points;
        QFont::Weight weight;
        FontDesign design;
        int paragraphs;
    };
    const Case cases[] = {
        { QStringLiteral("Чистый Mac.\nБез лишнего."), 35, QFont::Bold, FontDesign::rounded, 2 },
        { QStringLiteral("Почему это безопасно"), 17, QFont::DemiBold, FontDesign::rounded, 1 },
        { QStringLiteral("Сначала смотрим"), 13.5, QFont::DemiBold, FontDesign::standard, 1 },
        { kLongText, 13.5, QFont::Normal, FontDesign::standard, 1 },
        { QStringLiteral("Не всё удалось прочитать: 3 замечания."), 12.5, QFont::Normal, FontDesign::standard,
            1 },
    };
    for (const Case &c : cases) {
        for (const qreal extra : { 0.0, 1.0 }) {
            SCOPED_TRACE(c.text.toStdString());
            ThemedLabel label(c.text, Typography::font(c.points, c.weight, c.design), Theme::label());
            label.setWrapping(true);
            label.setExtraLineSpacing(extra);
            const int width = label.sizeHint().width();
            EXPECT_EQ(label.heightForWidth(width), label.heightForWidth(100000));
            if (extra > 0) {
                EXPECT_EQ(lineCount(label, width), c.paragraphs);
            }
        }
    }
}

TEST(ThemedLabelWrapping, APathInRunningTextNeverBreaksInside)
{
    const QString text = QStringLiteral(
        "Будут перемещены только пакеты .app. Связанные данные в ~/Library остаются на месте — их "
        "можно отдельно выбрать в разделе «Остатки». Журналы: ~/Library/Logs/DiagnosticReports.");
    ThemedLabel label(text, Typography::font(12.5), Theme::secondaryLabel());
    label.setWrapping(true);
    const int longest
        = QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("~/Library/Logs/DiagnosticReports."));
    for (int width = longest + 4; width <= 640; ++width) {
        label.resize(width, label.heightForWidth(width));
        const QStringList lines = label.shownLines();
        SCOPED_TRACE(width);
        for (const QString &line : lines)
            EXPECT_FALSE(line.endsWith(QLatin1Char('/'))) << line.toStdString();
        // Nothing of the text is lost or doubled, and no joiner shows.
        EXPECT_EQ(lines.join(QLatin1Char(' ')), text);
        EXPECT_EQ(label.heightForWidth(width),
            (int(lines.size()) - 1) * QFontMetrics(label.font()).lineSpacing()
                + QFontMetrics(label.font()).height());
    }
}

// A list rebinds the same label to text after text; what it remembers of one text must never show for
// the next. Each step leaves the reused label exactly as a new label with the same settings.
TEST(ThemedLabelReuse, ARelabelledLabelMeasuresAndPaintsAsANewOne)
{
    struct Step {
        const char *name;
        QString text;
        QFont font;
        Qt::TextElideMode elide;
        int maxLines;
    };
    const QFont small = Typography::font(11);
    const QFont large = Typography::font(16, QFont::DemiBold);
    const Step steps[] = {
        { "short", QStringLiteral("Telegram"), small, Qt::ElideMiddle, 0 },
        { "longer text", QStringLiteral("Очень длинное имя приложения.app"), small, Qt::ElideMiddle, 0 },
        { "same text, larger font", QStringLiteral("Очень длинное имя приложения.app"), large,
            Qt::ElideMiddle, 0 },
        { "elided at the end", QStringLiteral("Очень длинное имя приложения.app"), large, Qt::ElideRight, 0 },
        { "two lines at most", kLongText, small, Qt::ElideNone, 2 },
        { "back to one short line", QStringLiteral("Mail"), small, Qt::ElideRight, 0 },
    };
    TestSupport::Canvas reusedCanvas;
    auto *reused = new ThemedLabel(QString(), small, Theme::label(), &reusedCanvas);
    const Step *previous = nullptr;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        reused->setFont(step.font);
        // The mode is set only when it changes, as a row sets it once when it is made.
        if (!previous || previous->maxLines != step.maxLines || previous->elide != step.elide) {
            if (step.maxLines > 0)
                reused->setMaximumLineCount(step.maxLines);
            else
                reused->setElideMode(step.elide);
        }
        reused->setText(step.text);
        previous = &step;

        TestSupport::Canvas freshCanvas;
        auto *fresh = new ThemedLabel(step.text, step.font, Theme::label(), &freshCanvas);
        if (step.maxLines > 0)
            fresh->setMaximumLineCount(step.maxLines);
        else
            fresh->setElideMode(step.elide);

        EXPECT_EQ(reused->sizeHint(), fresh->sizeHint());
        EXPECT_EQ(reused->minimumSizeHint(), fresh->minimumSizeHint());
        EXPECT_EQ(reused->heightForWidth(120), fresh->heightForWidth(120));
        // Narrower than the text: the cut line is the new text's.
        for (const int width : { 90, 400 }) {
            reused->resize(width, fresh->heightForWidth(width) > 0 ? fresh->heightForWidth(width) : 30);
            fresh->resize(reused->size());
            EXPECT_EQ(reused->grab().toImage(), fresh->grab().toImage()) << width;
        }
    }
}

TEST(ThemedLabelEliding, ALineBreakInAnElidedTextShowsAsASpaceOnItsOneLine)
{
    const QFont font = Typography::font(12);
    const QFontMetrics fm(font);
    for (const QString &breakText :
        { QStringLiteral("\n"), QStringLiteral("\r\n"), QString(QChar::LineSeparator) }) {
        ThemedLabel label(QStringLiteral("две") + breakText + QStringLiteral("строки"), font, Theme::label());
        label.setElideMode(Qt::ElideMiddle);
        const QString oneLine
            = QStringLiteral("две") + QString(breakText.size(), QLatin1Char(' ')) + QStringLiteral("строки");
        // At its preferred size the whole name shows on one line, uncut; the text itself is unchanged.
        label.resize(label.sizeHint());
        EXPECT_EQ(label.shownLines(), QStringList { oneLine });
        EXPECT_EQ(label.sizeHint().height(), fm.height());
        EXPECT_EQ(label.text(), QStringLiteral("две") + breakText + QStringLiteral("строки"));
        // Narrower, it is cut in the middle and still one line.
        label.resize(fm.horizontalAdvance(QStringLiteral("две ст…")), label.height());
        ASSERT_EQ(label.shownLines().size(), 1);
        EXPECT_TRUE(label.shownLines().first().contains(QChar(0x2026)));
        EXPECT_FALSE(label.shownLines().first().contains(QLatin1Char('\n')));
    }
}
