/*
 * Stacks disc, title, message and an optional button in a centred column. The constructor and
 * setAction() both store the action's title and callback and then call refreshAction(), which
 * alone decides whether the button shows. The button reads the stored callback when clicked, so
 * replacing the action needs no new connection.
 */
#include "Components/EmptyState.h"

#include "Components/StyledButton.h"
#include "Components/SymbolTile.h"
#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QVBoxLayout>

namespace Pellistrander {

namespace {
constexpr int kMessageMaximumWidth = 460;
// Adds to the column's spacing of 12, so a visible button sits 12 + 4 = 16 points below the
// message.
constexpr int kExtraSpaceAboveButton = 4;
} // namespace

EmptyState::EmptyState(const QString &icon, const QString &title, const QString &message,
    const std::optional<QString> &actionTitle, std::function<void()> action, QWidget *parent)
    : QWidget(parent)
    , m_actionTitle(actionTitle)
    , m_action(std::move(action))
{
    m_disc
        = new SymbolTile(QSizeF(66, 66), -1, Theme::accentSoft(), icon, 25, Theme::accent(), QFont::Medium);
    m_title
        = new ThemedLabel(title, Typography::font(17, QFont::DemiBold, FontDesign::rounded), Theme::label());
    m_title->setObjectName(QStringLiteral("emptyStateTitle"));
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_title->setWrapping(true);
    m_message = new ThemedLabel(message, Typography::font(13), Theme::secondaryLabel());
    m_message->setObjectName(QStringLiteral("emptyStateMessage"));
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->setWrapping(true);
    m_message->setMaximumWidth(kMessageMaximumWidth);
    // The button's extra space above travels with it, so a hidden button leaves no gap.
    m_buttonGap = new QWidget;
    auto *gapLayout = new QVBoxLayout(m_buttonGap);
    gapLayout->setContentsMargins(0, kExtraSpaceAboveButton, 0, 0);
    gapLayout->setSpacing(0);
    m_button = new StyledButton(ButtonStyle::primary, QString(), [this] {
        // Runs a copy, because the callback may call setAction() and so replace m_action while it
        // is still executing. An empty callback does nothing.
        if (auto run = m_action)
            run();
    });
    m_button->setObjectName(QStringLiteral("emptyStateAction"));
    gapLayout->addWidget(m_button);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 42, 20, 42);
    stack->setSpacing(12);
    stack->addWidget(m_disc, 0, Qt::AlignHCenter);
    stack->addWidget(m_title, 0, Qt::AlignHCenter);
    stack->addWidget(m_message, 0, Qt::AlignHCenter);
    stack->addWidget(m_buttonGap, 0, Qt::AlignHCenter);
    // Must come after the column has adopted m_buttonGap: making a widget visible while it has no
    // parent would open it as a window of its own.
    refreshAction();
}

void EmptyState::setIcon(const QString &icon)
{
    m_disc->setSymbol(icon);
}

QString EmptyState::title() const
{
    return m_title->text();
}

void EmptyState::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString EmptyState::message() const
{
    return m_message->text();
}

void EmptyState::setMessage(const QString &message)
{
    m_message->setText(message);
}

// Replaces title and callback together; passing std::nullopt or an empty function hides the
// button.
void EmptyState::setAction(const std::optional<QString> &actionTitle, std::function<void()> action)
{
    m_actionTitle = actionTitle;
    m_action = std::move(action);
    refreshAction();
}

void EmptyState::refreshAction()
{
    // A title without a callback, or a callback without a title, counts as no action. A title that
    // is present but empty still counts as present.
    const bool complete = m_actionTitle.has_value() && bool(m_action);
    m_button->setTitle(complete ? *m_actionTitle : QString());
    m_buttonGap->setVisible(complete);
}

StyledButton *EmptyState::actionButton() const
{
    // Asks whether the gap would show once this widget does, so the answer is right even before
    // the placeholder itself is on screen.
    return m_buttonGap->isVisibleTo(this) ? m_button : nullptr;
}

} // namespace Pellistrander
