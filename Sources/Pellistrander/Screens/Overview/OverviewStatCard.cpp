/*
 * Builds the card's rows once and afterwards only refills them. The constructor stacks the tile
 * and title, the loading row, the headline, the detail, the footnote and the button in one column
 * and hands that to Card. setValues then writes a whole set of values into the existing widgets
 * and picks which of the loading row and the headline is visible. The button's action travels
 * separately through setAction, so refreshing the figures leaves it alone.
 */
#include "Screens/Overview/OverviewStatCard.h"

#include "Components/ActivityIndicator.h"
#include "Components/SymbolTile.h"
#include "Components/ThemedLabel.h"
#include "Screens/Overview/OverviewCardButton.h"
#include "Screens/Overview/OverviewHeadline.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Pellistrander {

namespace {

constexpr int kPadding = 19;
constexpr int kMinimumColumnHeight = 184;

// An empty detail is drawn as one blank, so the card keeps the height of a one-line detail.
QString shownDetail(const QString &detail)
{
    return detail.isEmpty() ? QStringLiteral(" ") : detail;
}

} // namespace

// The children are created without a parent and get one when their layouts are attached to the
// column. A widget added here but put in no layout would stay unowned.
OverviewStatCard::OverviewStatCard(const Values &values, std::function<void()> action, QWidget *parent)
    : Card(kPadding, nullptr, parent)
    , m_values(values)
    , m_tile(new SymbolTile(
          QSizeF(38, 38), 10, values.color.withOpacity(0.12), values.icon, 16, values.color, QFont::DemiBold))
    , m_title(new ThemedLabel(values.title, Typography::font(12.5, QFont::DemiBold), Theme::secondaryLabel()))
    , m_loadingRow(new QWidget)
    , m_indicator(new ActivityIndicator)
    , m_headlineBox(new QWidget)
    , m_headline(new OverviewHeadline)
    , m_detail(new ThemedLabel(shownDetail(values.detail), Typography::font(11.5), Theme::secondaryLabel()))
    , m_footnote(new ThemedLabel(values.footnote, Typography::font(10.5), Theme::secondaryLabel()))
    , m_button(new OverviewCardButton(values.buttonTitle, values.color, std::move(action)))
{
    m_tile->setObjectName(QStringLiteral("statTile"));
    m_title->setObjectName(QStringLiteral("statTitle"));
    m_loadingRow->setObjectName(QStringLiteral("statLoading"));
    m_headline->setObjectName(QStringLiteral("statHeadline"));
    m_detail->setObjectName(QStringLiteral("statDetail"));
    m_footnote->setObjectName(QStringLiteral("statFootnote"));
    m_button->setObjectName(QStringLiteral("statButton"));

    auto *column = new QWidget;
    column->setMinimumHeight(kMinimumColumnHeight);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(0);
    head->addWidget(m_tile, 0, Qt::AlignVCenter);
    head->addStretch(1);
    head->addWidget(m_title, 0, Qt::AlignVCenter);
    stack->addLayout(head);

    // This text is not part of Values, so no member keeps the label; the object name is the way to
    // find it.
    auto *loadingText = new ThemedLabel(QStringLiteral("Проверяю…"),
        Typography::font(22, QFont::Bold, FontDesign::rounded), Theme::secondaryLabel());
    loadingText->setObjectName(QStringLiteral("statLoadingText"));
    auto *loading = new QHBoxLayout(m_loadingRow);
    // The gap above belongs to the row, not to the column's spacing, so it disappears together
    // with the hidden row. The headline box carries its own gap of 15 for the same reason.
    loading->setContentsMargins(0, 17, 0, 0);
    loading->setSpacing(8);
    loading->addWidget(m_indicator, 0, Qt::AlignVCenter);
    loading->addWidget(loadingText, 0, Qt::AlignVCenter);
    loading->addStretch(1);
    stack->addWidget(m_loadingRow);

    auto *headline = new QVBoxLayout(m_headlineBox);
    headline->setContentsMargins(0, 15, 0, 0);
    headline->setSpacing(0);
    headline->addWidget(m_headline);
    stack->addWidget(m_headlineBox);

    m_detail->setMaximumLineCount(2);
    m_detail->setContentsMargins(0, 5, 0, 0);
    stack->addWidget(m_detail);

    // Takes up the column's spare height, which keeps the footnote and the button at the bottom
    // when the texts above are short.
    stack->addSpacerItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_footnote->setWrapping(true);
    stack->addWidget(m_footnote);

    auto *foot = new QHBoxLayout;
    foot->setContentsMargins(0, 12, 0, 0);
    foot->setSpacing(0);
    foot->addStretch(1);
    foot->addWidget(m_button, 0, Qt::AlignVCenter);
    stack->addLayout(foot);

    setContent(column);
    // Has to follow the layout work: setVisible(true) on a widget that still has no parent would
    // open it as a window of its own.
    setValues(values);
}

// Overwrites every field, so a caller passes the complete set; a field left empty clears its text
// instead of keeping the previous one. Exactly one of the loading row and the headline box is
// shown afterwards.
void OverviewStatCard::setValues(const Values &values)
{
    m_values = values;
    m_tile->setSymbol(values.icon);
    m_tile->setFill(values.color.withOpacity(0.12));
    m_tile->setSymbolColor(values.color);
    m_title->setText(values.title);
    m_loadingRow->setVisible(values.isLoading);
    m_headlineBox->setVisible(!values.isLoading);
    m_headline->setText(values.headline);
    m_detail->setText(shownDetail(values.detail));
    m_footnote->setText(values.footnote);
    m_button->setTitle(values.buttonTitle);
    m_button->setColor(values.color);
}

void OverviewStatCard::setAction(std::function<void()> action)
{
    m_button->setAction(std::move(action));
}

} // namespace Pellistrander
