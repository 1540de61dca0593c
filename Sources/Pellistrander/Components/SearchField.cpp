/*
 * Builds a search box around a frameless line edit and reports the changes of its text, except
 * those made through setText. Typing and the clear button both end in one textChanged handler,
 * which updates the clear button and then calls write unless m_settingText is set. The edit gets
 * its colours from a palette that is rebuilt on palette changes. An event filter watches the
 * edit's focus, so that the ring can be drawn round the box instead of the text.
 */
#include "Components/SearchField.h"

#include "Components/ContinuousShape.h"
#include "Components/FocusRing.h"
#include "Components/PlainButton.h"
#include "Components/SymbolView.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace Pellistrander {

namespace {
constexpr qreal kCornerRadius = 9;
// A symbol with no font of its own takes the default text size.
constexpr qreal kDefaultSymbolPoints = 13;
} // namespace

SearchField::SearchField(const QString &placeholder, const QString &text,
    std::function<void(const QString &)> onTextChanged, QWidget *parent)
    : QWidget(parent)
    , m_onTextChanged(std::move(onTextChanged))
{
    auto *glass
        = new SymbolView(QStringLiteral("magnifyingglass"), 12, Theme::secondaryLabel(), QFont::Medium);
    m_edit = new QLineEdit(text);
    m_edit->setObjectName(QStringLiteral("searchText"));
    m_edit->setFrame(false);
    m_edit->setFont(Typography::font(12.5));
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAccessibleName(placeholder);
    // Without this, macOS would draw its own focus ring round the text, inside the ring of the
    // box.
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setTextMargins(0, 0, 0, 0);
    m_clear = new PlainButton(QStringLiteral("xmark.circle.fill"), QString(), kDefaultSymbolPoints,
        QFont::Normal, Theme::secondaryLabel(), [this] { m_edit->clear(); });
    m_clear->setObjectName(QStringLiteral("searchClear"));
    m_clear->setAccessibleName(QStringLiteral("Очистить"));
    m_clear->setVisible(!text.isEmpty());

    // Every change is written back, however it was made (keys, paste, dictation, an assistive tool
    // setting the text), except the screen's own value coming in through setText.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &value) {
        m_clear->setVisible(!value.isEmpty());
        if (!m_settingText)
            write(value);
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(7);
    row->addWidget(glass, 0, Qt::AlignVCenter);
    row->addWidget(m_edit, 1);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);
    // Giving focus to the box puts the cursor in the edit. The focus events therefore go to the
    // edit, and the box learns of them only through the event filter.
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    applyColors();
}

QString SearchField::placeholder() const
{
    return m_edit->placeholderText();
}

void SearchField::setPlaceholder(const QString &placeholder)
{
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAccessibleName(placeholder);
}

QString SearchField::text() const
{
    return m_edit->text();
}

void SearchField::setText(const QString &text)
{
    // QLineEdit::setText moves the cursor to the end and clears the undo history. If a "b" typed
    // into the middle of "ac" makes the screen hand back "abc", this test leaves the cursor after
    // the "b".
    if (m_edit->text() == text)
        return;
    // textChanged is handled inside the setText call, so the flag covers just this one change. The
    // handler tests it after updating the clear button, which therefore stays right for values set
    // from outside too.
    m_settingText = true;
    m_edit->setText(text);
    m_settingText = false;
}

PlainButton *SearchField::clearButton() const
{
    return m_clear->isVisibleTo(this) ? m_clear : nullptr;
}

void SearchField::write(const QString &text)
{
    // Runs a copy, because the callback may call setOnTextChanged and replace itself while
    // running. An empty callback is skipped.
    if (auto callback = m_onTextChanged)
        callback(text);
}

void SearchField::applyColors()
{
    QPalette p;
    // A transparent base lets the rounded fill from paintEvent show behind the text.
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, Theme::label().resolved(this));
    p.setColor(QPalette::PlaceholderText, Theme::secondaryLabel().resolved(this));
    p.setColor(QPalette::Highlight, Theme::accentStrong().resolved(this));
    p.setColor(QPalette::HighlightedText, Theme::onAccent().resolved(this));
    m_edit->setPalette(p);
}

void SearchField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // applyColors sets the palette of the edit, not of this widget, so it does not lead back here.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyColors();
}

bool SearchField::eventFilter(QObject *watched, QEvent *event)
{
    // The text field has the focus, but the ring goes round the whole rounded box.
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn)
            FocusRing::show(this, m_ring, FocusRing::showsRing(static_cast<QFocusEvent *>(event)->reason()),
                kCornerRadius);
        else if (event->type() == QEvent::FocusOut)
            FocusRing::show(this, m_ring, false, kCornerRadius);
    }
    // The focus events are only observed: the base returns false, so the edit still handles them
    // itself.
    return QWidget::eventFilter(watched, event);
}

void SearchField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(
        ContinuousShape::roundedRect(bounds, kCornerRadius), Theme::surfaceMuted().resolved(this));
    painter.setPen(QPen(Theme::border().resolved(this), 1.0));
    painter.setBrush(Qt::NoBrush);
    // The one-point pen is centred on its path, so the path is moved in by half a point to keep
    // the whole line inside the widget. The radius shrinks by the same half, to 8.5, so the line
    // stays parallel to the fill's edge.
    painter.drawPath(
        ContinuousShape::roundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5));
}

} // namespace Pellistrander
