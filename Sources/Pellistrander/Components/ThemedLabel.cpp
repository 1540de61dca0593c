#include "Components/ThemedLabel.h"

#include "Platform/PathBytes.h"

#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace Pellistrander {

ThemedLabel::ThemedLabel(QWidget *parent)
    : ThemedLabel(QString(), Typography::font(13), Theme::label(), parent)
{ }

ThemedLabel::ThemedLabel(const QString &text, const QFont &font, const AdaptiveColor &color, QWidget *parent)
    : QLabel(parent)
    , m_color(color)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFont(font);
    setText(text);
    applyColor();
}

void ThemedLabel::setText(const QString &text)
{
    QLabel::setText(CleanCore::PathBytes::displayText(text));
}

void ThemedLabel::setColor(const AdaptiveColor &color)
{
    m_color = color;
    applyColor();
    update();
}

void ThemedLabel::setWrapping(bool wrapping)
{
    forgetMeasures();
    setWordWrap(wrapping);
    updateGeometry();
}

void ThemedLabel::setElideMode(Qt::TextElideMode mode)
{
    forgetMeasures();
    m_elideMode = mode;
    if (mode != Qt::ElideNone)
        m_maxLines = 0;
    setWordWrap(false);
    updateGeometry();
    update();
}

void ThemedLabel::setMaximumLineCount(int lines)
{
    forgetMeasures();
    m_maxLines = std::max(0, lines);
    if (m_maxLines > 0)
        m_elideMode = Qt::ElideNone;
    setWordWrap(m_maxLines > 0);
    updateGeometry();
    update();
}

void ThemedLabel::setExtraLineSpacing(qreal points)
{
    forgetMeasures();
    m_extraLineSpacing = std::max<qreal>(0, points);
    updateGeometry();
    update();
}

int ThemedLabel::linePitch() const
{
    return QFontMetrics(font()).lineSpacing() + qRound(m_extraLineSpacing);
}

void ThemedLabel::applyColor()
{
    const QColor c = m_color.resolved(palette());
    if (palette().color(QPalette::Active, QPalette::WindowText) == c
        && palette().color(QPalette::Disabled, QPalette::WindowText) == c)
        return;
    QPalette p;
    p.setColor(QPalette::WindowText, c);
    setPalette(p);
}

void ThemedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyColor();
    if (event->type() == QEvent::FontChange)
        forgetMeasures();
}

QString ThemedLabel::oneLineText() const
{
    // A line break in a name from disk would stack two lines in a one-line row; it reads as a space.
    QString line = text();
    for (QChar &c : line) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(QChar::LineSeparator)
            || c == QChar(QChar::ParagraphSeparator))
            c = QLatin1Char(' ');
    }
    return line;
}

void ThemedLabel::forgetMeasures()
{
    m_measured = {};
    m_shown = {};
    m_shortestWidth = -1;
}

int ThemedLabel::textWidth() const
{
    // Shaping a text is the costly part of laying out and painting a label, and a list that rebinds
    // its rows asks for the same text's width several times per frame: measured once per text.
    const QString current = text();
    if (m_measured.width >= 0 && m_measured.text == current)
        return m_measured.width;
    // Rounded up: a width rounded to the nearest point can be a fraction too narrow for the text, which
    // then wraps its last word.
    const QFontMetricsF fm(font());
    int width = 0;
    const QStringList paragraphs
        = m_elideMode != Qt::ElideNone ? QStringList { oneLineText() } : current.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs)
        width = std::max(width, int(std::ceil(fm.horizontalAdvance(paragraph))));
    m_measured = { current, width };
    return width;
}

int ThemedLabel::naturalWidth() const
{
    const QMargins m = contentsMargins();
    return textWidth() + m.left() + m.right() + 2 * margin();
}

QStringList ThemedLabel::visibleLines(int width) const
{
    if (m_shown.width == width && m_shown.text == text())
        return m_shown.lines;
    m_shown = { text(), width, computeVisibleLines(width) };
    return m_shown.lines;
}

QStringList ThemedLabel::computeVisibleLines(int width) const
{
    const QFontMetrics fm(font());
    if (m_elideMode != Qt::ElideNone) {
        // elidedText measures more finely than the width the label asks for, and would cut a text
        // laid out at exactly its own size hint (the rounded-up width).
        const QString line = oneLineText();
        if (textWidth() <= width)
            return { line };
        return { fm.elidedText(line, m_elideMode, width) };
    }

    QStringList lines;
    // A line break in the text ends a line here too, as it does in QLabel's own layout. A word joiner
    // after each slash that continues a path keeps the line from breaking there; the joiners are taken
    // out of the lines again.
    constexpr QChar kWordJoiner(0x2060);
    const QString &source = text();
    QString laidOut;
    laidOut.reserve(source.size() + 8);
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        laidOut += c == QLatin1Char('\n') ? QChar(QChar::LineSeparator) : c;
        if (c == QLatin1Char('/') && i + 1 < source.size() && !source[i + 1].isSpace())
            laidOut += kWordJoiner;
    }
    auto segment = [&laidOut, kWordJoiner](qsizetype start, qsizetype length = -1) {
        return laidOut.mid(start, length).remove(kWordJoiner);
    };
    QTextLayout layout(laidOut, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() + 1 == m_maxLines) {
            // The last allowed line takes the rest of the text, cut at its end.
            const QString rest = segment(line.textStart()).simplified();
            lines.append(fm.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(segment(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

QStringList ThemedLabel::shownLines() const
{
    if (!wordWrap() && !paintsItself())
        return { text() };
    return visibleLines(std::max(1, contentsRect().width()));
}

QSize ThemedLabel::sizeHint() const
{
    if (!wordWrap() && !paintsItself())
        return QLabel::sizeHint();
    const QMargins m = contentsMargins();
    const int width = std::min(naturalWidth(), maximumWidth());
    if (m_elideMode != Qt::ElideNone)
        return QSize(width, QFontMetrics(font()).height() + m.top() + m.bottom());
    return QSize(width, heightForWidth(width));
}

QSize ThemedLabel::minimumSizeHint() const
{
    if (!paintsItself())
        return QLabel::minimumSizeHint();
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    if (m_shortestWidth < 0)
        m_shortestWidth = fm.horizontalAdvance(QStringLiteral("W…W"));
    const int width = std::min(naturalWidth(), m_shortestWidth);
    // Like QLabel's wrapping text: one line at least; layouts ask heightForWidth for the rest.
    if (m_elideMode != Qt::ElideNone || m_maxLines == 0)
        return QSize(width, fm.height() + m.top() + m.bottom());
    return QSize(width, heightForWidth(width));
}

bool ThemedLabel::hasHeightForWidth() const
{
    return m_maxLines > 0 || (wordWrap() && m_elideMode == Qt::ElideNone);
}

int ThemedLabel::heightForWidth(int width) const
{
    // Layouts ask at the width of the whole cell, even when the label is capped narrower or
    // aligned inside it; the text is laid out at the width it will really get.
    width = std::min(width, maximumWidth());
    if (!paintsItself())
        return QLabel::heightForWidth(width);
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    if (m_elideMode != Qt::ElideNone)
        return fm.height() + m.top() + m.bottom();
    const int lines = int(visibleLines(std::max(1, width - m.left() - m.right())).size());
    return (lines - 1) * linePitch() + fm.height() + m.top() + m.bottom();
}

void ThemedLabel::paintEvent(QPaintEvent *event)
{
    if (!paintsItself()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color.resolved(this));
    const QRect area = contentsRect();
    const QFontMetrics fm(font());
    const QStringList lines = visibleLines(area.width());
    const int blockHeight = (int(lines.size()) - 1) * linePitch() + fm.height();
    int y = area.top();
    if (alignment() & Qt::AlignVCenter)
        y += (area.height() - blockHeight) / 2;
    else if (alignment() & Qt::AlignBottom)
        y += area.height() - blockHeight;
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    for (const QString &line : lines) {
        painter.drawText(
            QRect(area.left(), y, area.width(), fm.height()), int(horizontal | Qt::AlignVCenter), line);
        y += linePitch();
    }
}

} // namespace Pellistrander
