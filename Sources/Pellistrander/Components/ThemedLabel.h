#pragma once

#include "Theme/AdaptiveColor.h"

#include <QLabel>

namespace Pellistrander {

// A label in one of the interface's fonts and colours. Its text is always plain text (file names
// and other texts from disk are never read as markup). The colour is a theme colour, re-resolved
// whenever the palette changes. Besides QLabel's own single-line and wrapping modes it can show one
// line elided in the middle or at the end, and wrap onto at most N lines, cutting the last one.
// Wrapped lines never break inside a path ("~/Library" stays on one line); an elided line shows a
// line break of its text as a space.
// Its accessible name is its text, as for any QLabel.
class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ThemedLabel(QWidget *parent = nullptr);
    ThemedLabel(
        const QString &text, const QFont &font, const AdaptiveColor &color, QWidget *parent = nullptr);

    // Hides QLabel::setText: bytes of a name that are not UTF-8 show as U+FFFD, never as the escapes
    // that keep them apart on disk.
    void setText(const QString &text);

    AdaptiveColor color() const { return m_color; }
    void setColor(const AdaptiveColor &color);

    // Wraps onto as many lines as needed, never cut short; the preferred width is the text's width
    // on one line, capped by the maximum width.
    void setWrapping(bool wrapping);
    // One line, elided with `mode` when the width is short (Qt::ElideNone turns it off).
    void setElideMode(Qt::TextElideMode mode);
    // Wraps onto at most `lines` lines; the last one is elided at its end (0: no limit).
    void setMaximumLineCount(int lines);
    // Extra space in points between wrapped lines, on top of the font's own line spacing (0: none).
    void setExtraLineSpacing(qreal points);
    qreal extraLineSpacing() const { return m_extraLineSpacing; }

    // The lines as drawn at the label's current width (one line when it does not wrap).
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool paintsItself() const
    {
        // Wrapped text holding a path is laid out here too, so that the path stays whole.
        return m_elideMode != Qt::ElideNone || m_maxLines > 0 || m_extraLineSpacing > 0
            || (wordWrap() && text().contains(QLatin1Char('/')));
    }
    int linePitch() const;
    QString oneLineText() const;
    // The lines shown at a width; remembered for the last text and width asked.
    QStringList visibleLines(int width) const;
    QStringList computeVisibleLines(int width) const;
    // The widest line of the text, rounded up, without margins; remembered for the last text.
    int textWidth() const;
    int naturalWidth() const;
    void forgetMeasures();
    void applyColor();

    struct Measured {
        QString text;
        int width = -1;
    };
    struct Shown {
        QString text;
        int width = -1;
        QStringList lines;
    };
    mutable Measured m_measured;
    mutable Shown m_shown;
    mutable int m_shortestWidth = -1; // "W…W" in the label's font

    AdaptiveColor m_color;
    Qt::TextElideMode m_elideMode = Qt::ElideNone;
    int m_maxLines = 0;
    qreal m_extraLineSpacing = 0;
};

} // namespace Pellistrander
