/*
 * Builds the card once in the constructor and from then on changes only its count line and rows.
 * The constructor lays out the header and the row list, then ends in setValues(), the same path
 * later updates take, so a new card and a refreshed one are filled alike. ResidueFilterRules words
 * the count line, and ResidueRowList receives the items, the ticked paths, the busy flag and the
 * click callback.
 */
#include "Screens/Leftovers/OrphanResiduesCard.h"

#include "Components/SymbolTile.h"
#include "Components/ThemedLabel.h"
#include "Screens/Leftovers/ResidueFilterRules.h"
#include "Screens/Leftovers/ResidueRowList.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Pellistrander {

using namespace CleanCore;

namespace {

constexpr int kSpacing = 11;
constexpr int kMinimumGap = 8;

} // namespace

OrphanResiduesCard::OrphanResiduesCard(const std::vector<ResidueItem> &items, const PathSet &selectedPaths,
    bool isBusy, ToggleItem onToggleItem, QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *badge = new SymbolTile(QSizeF(36, 36), 10, Theme::blue().withOpacity(0.12),
        QStringLiteral("folder.fill"), 16, Theme::blue(), QFont::DemiBold);
    auto *title = new ThemedLabel(QStringLiteral("Возможно, от удалённых приложений"),
        Typography::font(13.5, QFont::DemiBold), Theme::label());
    title->setElideMode(Qt::ElideRight);
    auto *note
        = new ThemedLabel(QStringLiteral("Совпадений с установленными приложениями нет · требуют проверки"),
            Typography::font(10.5), Theme::secondaryLabel());
    note->setElideMode(Qt::ElideRight);
    m_count = new ThemedLabel(QString(), Typography::font(11.5, QFont::Medium), Theme::secondaryLabel());
    // Keeps its own width while the text column, the only stretched part of the header, takes the
    // rest, so in a narrow card the title and note are elided and the count stays whole.
    m_count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_count->setObjectName(QStringLiteral("orphanResiduesCount"));

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(title);
    column->addWidget(note);

    auto *head = new QHBoxLayout;
    head->setContentsMargins(16, 12, 16, 12);
    head->setSpacing(0);
    head->addWidget(badge, 0, Qt::AlignVCenter);
    head->addSpacing(kSpacing);
    head->addLayout(column, 1);
    // The header's own spacing is 0, so each gap is explicit; this one is 11 + 8 + 11 = 30.
    head->addSpacing(kSpacing + kMinimumGap + kSpacing);
    head->addWidget(m_count, 0, Qt::AlignVCenter);

    m_rows = new ResidueRowList;
    m_rows->setObjectName(QStringLiteral("orphanResidueRows"));
    ResidueRowList::layOutCard(this, head, m_rows);

    // Has to come last: setValues() uses both m_count and m_rows.
    setValues(items, selectedPaths, isBusy, std::move(onToggleItem));
}

void OrphanResiduesCard::setValues(
    const std::vector<ResidueItem> &items, const PathSet &selectedPaths, bool isBusy, ToggleItem onToggleItem)
{
    // The sum and the rows below both read this copy, so the count line and the list describe the
    // same items.
    m_items = items;
    qint64 total = 0;
    for (const ResidueItem &item : m_items)
        total += item.sizeBytes();
    m_count->setText(ResidueFilterRules::countLine(qsizetype(m_items.size()), total));
    m_rows->setValues(m_items, selectedPaths, isBusy, std::move(onToggleItem));
}

} // namespace Pellistrander
