/*
 * Shows a notice as symbol, text and optional action on a rounded tinted background. The tone
 * decides the symbol, the colours and the background through NoticeToneLook. The button exists
 * from the start and is only shown or hidden, by refreshAction(), as the title and callback
 * change.
 */
#include "Components/NoticeBanner.h"

#include "Components/ContinuousShape.h"
#include "Components/PlainButton.h"
#include "Components/SymbolView.h"
#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>
#include <QPainter>

namespace Pellistrander {

namespace {
constexpr qreal kCornerRadius = 11;
}

NoticeBanner::NoticeBanner(const QString &text, NoticeTone tone, const std::optional<QString> &actionTitle,
    std::function<void()> action, QWidget *parent)
    : QWidget(parent)
    , m_tone(tone)
    , m_actionTitle(actionTitle)
    , m_action(std::move(action))
{
    const NoticeToneLook look = NoticeToneLook::of(tone);
    m_symbol = new SymbolView(look.symbol, 14, look.toneColor, QFont::DemiBold);
    m_symbol->setContentsMargins(0, 1, 0, 0);
    m_text = new ThemedLabel(text, Typography::font(12.5), Theme::label());
    m_text->setWrapping(true);
    // Top-aligned like the symbol and the action, also when the symbol makes the row taller.
    m_text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_text->setObjectName(QStringLiteral("noticeText"));
    m_button = new PlainButton(QString(), QString(), 12, QFont::DemiBold, look.toneColor, {});
    m_button->setObjectName(QStringLiteral("noticeAction"));
    // The button calls through m_action, so setAction() can swap the callback without touching the
    // button. It runs a copy because the callback may itself call setAction(), which would
    // otherwise destroy the function while it is running.
    m_button->setAction([this] {
        if (auto run = m_action)
            run();
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 11, 14, 11);
    row->setSpacing(11);
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    row->addWidget(m_button, 0, Qt::AlignTop);
    // Has to follow row->addWidget(): showing the button while it has no parent would open it as a
    // window of its own.
    refreshAction();
}

QString NoticeBanner::text() const
{
    return m_text->text();
}

void NoticeBanner::setText(const QString &text)
{
    m_text->setText(text);
}

void NoticeBanner::setTone(NoticeTone tone)
{
    m_tone = tone;
    const NoticeToneLook look = NoticeToneLook::of(tone);
    m_symbol->setSymbol(look.symbol);
    m_symbol->setColor(look.toneColor);
    m_button->setColor(look.toneColor);
    // The background is looked up from m_tone at each paint, so the banner needs a repaint besides
    // the children's new colours.
    update();
}

void NoticeBanner::setAction(const std::optional<QString> &actionTitle, std::function<void()> action)
{
    m_actionTitle = actionTitle;
    m_action = std::move(action);
    refreshAction();
}

void NoticeBanner::refreshAction()
{
    const bool complete = m_actionTitle.has_value() && bool(m_action);
    m_button->setTitle(complete ? *m_actionTitle : QString());
    m_button->setVisible(complete);
}

PlainButton *NoticeBanner::actionButton() const
{
    // isVisibleTo() asks whether the button would show with the banner, so the answer is right
    // even before the banner itself is on screen.
    return m_button->isVisibleTo(this) ? m_button : nullptr;
}

void NoticeBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::roundedRect(QRectF(rect()), kCornerRadius),
        NoticeToneLook::of(m_tone).background.resolved(this));
}

} // namespace Pellistrander
