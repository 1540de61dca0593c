/*
 * Lays out one leftover as a row and reports how tall such rows are. The constructor builds the
 * widgets once with empty texts, and setValues() binds them to an item, so one row can serve many
 * leftovers in turn. Clicks on the check button only call the stored callback; the new tick
 * appears when setValues() is called again. rowHeight() measures sample rows through the same
 * constructor and setValues(), so its results follow the real layout.
 */
#include "Screens/Leftovers/ResidueRow.h"

#include "Components/CheckButton.h"
#include "Components/SymbolTile.h"
#include "Components/TagView.h"
#include "Components/ThemedLabel.h"
#include "Screens/Leftovers/ResidueFilterRules.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <DisplayFormat.h>

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Pellistrander {

using namespace CleanCore;

namespace {

constexpr int kSpacing = 11;
constexpr int kVerticalSpace = 9;
constexpr int kEdgeSpace = 16;
constexpr int kMinimumGap = 8;
constexpr int kLineSpacing = 2;
constexpr int kNameToTag = 6;
constexpr qreal kBadgeSide = 29;
constexpr qreal kBadgeRadius = 8;

QString nameMatchTagText()
{
    return QStringLiteral("По имени — проверьте");
}

} // namespace

ResidueRow::ResidueRow(
    const ResidueItem &item, bool isSelected, bool isBusy, std::function<void()> onToggle, QWidget *parent)
    : ResidueRow(parent)
{
    setValues(item, isSelected, isBusy, std::move(onToggle));
}

// Leaves m_item empty, so setValues() must run before item() is called, as that dereferences it.
ResidueRow::ResidueRow(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_check = new CheckButton(SelectionState::off, false, [this] {
        // Copied first, because the callback may rebind this row and so replace m_onToggle during
        // its own call.
        if (auto onToggle = m_onToggle)
            onToggle();
    });
    m_check->setObjectName(QStringLiteral("residueRowCheck"));
    // The caches symbol only fills the badge until setValues() sets the one for the item's kind.
    m_badge = new SymbolTile(QSizeF(kBadgeSide, kBadgeSide), kBadgeRadius, Theme::accentSoft(),
        symbolName(ResidueKind::caches), 11.5, Theme::accent(), QFont::Medium);
    m_name = new ThemedLabel(QString(), Typography::font(12.5, QFont::Medium), Theme::label());
    m_name->setElideMode(Qt::ElideMiddle);
    m_name->setObjectName(QStringLiteral("residueRowName"));
    m_tag = new TagView(nameMatchTagText(), Theme::amber());
    m_location = new ThemedLabel(QString(), Typography::font(10.5), Theme::secondaryLabel());
    m_location->setElideMode(Qt::ElideMiddle);
    m_size = new ThemedLabel(QString(), Typography::font(11.5, QFont::Medium), Theme::secondaryLabel());
    // Keeps the size text at its full width; the name and the location give way and elide instead.
    m_size->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto *nameLine = new QHBoxLayout;
    nameLine->setContentsMargins(0, 0, 0, 0);
    nameLine->setSpacing(kNameToTag);
    nameLine->addWidget(m_name, 0, Qt::AlignVCenter);
    nameLine->addWidget(m_tag, 0, Qt::AlignVCenter);
    nameLine->addStretch(1);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kLineSpacing);
    column->addLayout(nameLine);
    column->addWidget(m_location);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kEdgeSpace, kVerticalSpace, kEdgeSpace, kVerticalSpace);
    row->setSpacing(0);
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    row->addSpacing(kSpacing);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    row->addSpacing(kSpacing);
    row->addLayout(column, 1);
    // 11 + 8 + 11 = 30 kept free before the size.
    row->addSpacing(kSpacing + kMinimumGap + kSpacing);
    row->addWidget(m_size, 0, Qt::AlignVCenter);
}

// Every part that depends on the item is written on each call, including hiding the tag; one left
// out would still show the previous leftover's value after the row is reused.
void ResidueRow::setValues(
    const ResidueItem &item, bool isSelected, bool isBusy, std::function<void()> onToggle)
{
    m_item = item;
    m_isSelected = isSelected;
    m_isBusy = isBusy;
    m_onToggle = std::move(onToggle);

    m_check->setState(isSelected ? SelectionState::on : SelectionState::off);
    m_check->setDisabled(isBusy);
    m_check->setAccessibleName(item.name());
    m_badge->setSymbol(symbolName(item.kind()));
    m_name->setText(item.name());
    // A hidden tag takes no room in the name line, which is why rowHeight() distinguishes two
    // heights.
    m_tag->setVisible(item.confidence() == ResidueConfidence::nameMatch);
    m_location->setText(ResidueFilterRules::locationLine(item));
    m_size->setText(DisplayFormat::bytes(item.sizeBytes()));
}

// Both heights are measured on the first call, whichever is asked for, and kept for the rest of
// the run. ResidueGroupCard::heightFor() adds them up per item, so a change to the row's margins
// or fonts reaches its sums without edits there.
int ResidueRow::rowHeight(bool withTag)
{
    // Measured once on a row of each kind, so a list's sums match the layout.
    const auto measure = [](ResidueConfidence confidence) {
        // The name, path and size are mere fillers; the confidence is what differs between the two
        // measurements, as it decides whether the tag shows. The empty callback is fine because
        // the row is never clicked.
        const ResidueRow row(ResidueItem(QStringLiteral("x"), ResidueKind::caches, QStringLiteral("/x"), 0,
                                 std::nullopt, confidence, QString(), std::nullopt, std::nullopt),
            false, false, {});
        return row.sizeHint().height();
    };
    static const int plain = measure(ResidueConfidence::bundleIdentifier);
    static const int tagged = measure(ResidueConfidence::nameMatch);
    return withTag ? tagged : plain;
}

} // namespace Pellistrander
