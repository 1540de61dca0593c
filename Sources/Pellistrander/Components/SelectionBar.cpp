/*
 * Lays out a badge, a summary label and an action button in a row, on a flat strip with a thin
 * line along its top. The child widgets hold the texts and the symbol, and the setters forward to
 * them. The button's handler looks up m_action at click time, so setAction takes effect without a
 * new button.
 */
#include "Components/SelectionBar.h"

#include "Components/StyledButton.h"
#include "Components/SymbolTile.h"
#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>
#include <QPainter>

namespace Pellistrander {

namespace {
constexpr int kSpacing = 16;
constexpr int kMinimumGap = 12;
constexpr qreal kDisabledOpacity = 0.45;
// A symbol with no font of its own takes the default text size.
constexpr qreal kDefaultSymbolPoints = 13;
} // namespace

SelectionBar::SelectionBar(const QString &summary, const QString &buttonTitle, const QString &buttonIcon,
    bool disabled, std::function<void()> action, QWidget *parent)
    : QWidget(parent)
    , m_action(std::move(action))
{
    auto *badge = new SymbolTile(QSizeF(32, 32), -1, Theme::accentSoft(),
        QStringLiteral("checkmark.circle.fill"), kDefaultSymbolPoints, Theme::accent());
    m_summary = new ThemedLabel(summary, Typography::font(13, QFont::Medium), Theme::label());
    m_summary->setObjectName(QStringLiteral("selectionSummary"));
    m_summary->setMaximumLineCount(2);
    m_button = new StyledButton(ButtonStyle::primary, buttonIcon, buttonTitle, [this] {
        // Runs a copy, because the action may call setAction and replace the function while it is
        // running.
        if (auto run = m_action)
            run();
    });
    m_button->setObjectName(QStringLiteral("selectionAction"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(28, 13, 28, 13);
    row->setSpacing(kSpacing);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    row->addWidget(m_summary, 0, Qt::AlignVCenter);
    // The flexible space keeps at least 12 points, with the row's spacing on both of its sides.
    row->addSpacerItem(
        new QSpacerItem(kMinimumGap + kSpacing, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    // Acts on m_button, so it can only run once the button exists.
    setDisabled(disabled);
}

QString SelectionBar::summary() const
{
    return m_summary->text();
}

void SelectionBar::setSummary(const QString &summary)
{
    m_summary->setText(summary);
}

void SelectionBar::setButtonTitle(const QString &title)
{
    m_button->setTitle(title);
}

void SelectionBar::setButtonIcon(const QString &icon)
{
    m_button->setSymbol(icon);
}

// Hides QWidget::setDisabled, which is not virtual. This one leaves the strip itself enabled and
// changes only the button; a call through a QWidget pointer would disable the strip with its
// children and leave m_disabled as it was.
void SelectionBar::setDisabled(bool disabled)
{
    m_disabled = disabled;
    m_button->setEnabled(!disabled);
    m_button->setOpacity(disabled ? kDisabledOpacity : 1.0);
}

void SelectionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface().resolved(this));
    // Drawn after the surface fill, which would otherwise cover it.
    painter.fillRect(QRect(0, 0, width(), 1), Theme::border().resolved(this));
}

} // namespace Pellistrander
