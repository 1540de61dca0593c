/*
 * Builds one card for an owner's leftovers and works out how tall such a card will be. The
 * constructor creates the widgets and layouts once; setValues() then fills them, storing a copy of
 * the group and its ticked count and handing the items to the row list. selectionState() derives
 * the group check from those two stored values, both for display and when a click decides between
 * ticking and unticking. heightFor() needs no existing card: it adds a head height measured on
 * temporary cards to the row heights from ResidueRow.
 */
#include "Screens/Leftovers/ResidueGroupCard.h"

#include "Components/CheckButton.h"
#include "Components/SymbolView.h"
#include "Components/TagView.h"
#include "Components/ThemedLabel.h"
#include "Screens/Kit/ListCard.h"
#include "Screens/Leftovers/ResidueFilterRules.h"
#include "Screens/Leftovers/ResidueRow.h"
#include "Screens/Leftovers/ResidueRowList.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace Pellistrander {

using namespace CleanCore;

namespace {

constexpr int kIconSide = 34;
constexpr int kSpacing = 11;
constexpr int kMinimumGap = 8;

} // namespace

ResidueGroupCard::ResidueGroupCard(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The callback is copied before the call because it may lead back to setValues() on this card,
    // and replacing m_onToggleGroup while it runs would destroy the function being executed. An
    // empty callback is skipped.
    m_check = new CheckButton(SelectionState::off, false, [this] {
        // A wholly ticked group is unticked; a partly ticked or unticked one is ticked whole.
        if (auto onToggleGroup = m_onToggleGroup)
            onToggleGroup(selectionState() != SelectionState::on);
    });
    m_check->setObjectName(QStringLiteral("residueGroupCheck"));

    m_image = new QLabel;
    m_image->setFixedSize(kIconSide, kIconSide);
    m_placeholder = new SymbolView(QStringLiteral("app.dashed"), 17, Theme::secondaryLabel());
    m_placeholder->setFixedSize(kIconSide, kIconSide);

    m_ownerName = new ThemedLabel(QString(), Typography::font(13.5, QFont::DemiBold), Theme::label());
    m_ownerName->setElideMode(Qt::ElideMiddle);
    m_ownerName->setObjectName(QStringLiteral("residueGroupOwner"));
    m_tag = new TagView(QStringLiteral("Есть совпадения по имени"), Theme::amber());
    m_bundleID = new ThemedLabel(QString(), Typography::font(10.5), Theme::secondaryLabel());
    m_bundleID->setElideMode(Qt::ElideMiddle);
    m_count = new ThemedLabel(QString(), Typography::font(11.5, QFont::Medium), Theme::secondaryLabel());
    // Fixed horizontally, so a narrow card takes width from the name column, whose labels elide in
    // the middle, and not from the count and size.
    m_count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto *nameLine = new QHBoxLayout;
    nameLine->setContentsMargins(0, 0, 0, 0);
    nameLine->setSpacing(7);
    nameLine->addWidget(m_ownerName, 0, Qt::AlignVCenter);
    nameLine->addWidget(m_tag, 0, Qt::AlignVCenter);
    nameLine->addStretch(1);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addLayout(nameLine);
    column->addWidget(m_bundleID);

    auto *head = new QHBoxLayout;
    head->setContentsMargins(16, 12, 16, 12);
    // Automatic spacing is off and each gap is added by hand, because the image and the
    // placeholder sit side by side in this row and setValues() shows just one of them.
    head->setSpacing(0);
    head->addWidget(m_check, 0, Qt::AlignVCenter);
    head->addSpacing(kSpacing);
    head->addWidget(m_image, 0, Qt::AlignVCenter);
    head->addWidget(m_placeholder, 0, Qt::AlignVCenter);
    head->addSpacing(kSpacing);
    head->addLayout(column, 1);
    // 11 + 8 + 11 = 30 between the name column and the count, kept even when the name is long
    // enough to elide.
    head->addSpacing(kSpacing + kMinimumGap + kSpacing);
    head->addWidget(m_count, 0, Qt::AlignVCenter);

    m_rows = new ResidueRowList;
    m_rows->setObjectName(QStringLiteral("residueGroupRows"));
    ResidueRowList::layOutCard(this, head, m_rows);
}

// Delegates first, so the widgets exist by the time setValues() fills them.
ResidueGroupCard::ResidueGroupCard(const OwnerResidueGroup &group, const std::optional<QPixmap> &appIcon,
    const PathSet &selectedPaths, bool isBusy, std::function<void(bool)> onToggleGroup,
    ToggleItem onToggleItem, QWidget *parent)
    : ResidueGroupCard(parent)
{
    setValues(group, appIcon, selectedPaths, isBusy, std::move(onToggleGroup), std::move(onToggleItem));
}

void ResidueGroupCard::setValues(const OwnerResidueGroup &group, const std::optional<QPixmap> &appIcon,
    const PathSet &selectedPaths, bool isBusy, std::function<void(bool)> onToggleGroup,
    ToggleItem onToggleItem)
{
    // The group and the count are stored before selectionState() is called, since it reads both;
    // calling it earlier would give the check button the previous group's state.
    m_group = group;
    m_selectedCount = ResidueFilterRules::selectedCount(group, selectedPaths);
    m_onToggleGroup = std::move(onToggleGroup);

    const SelectionState state = selectionState();
    m_check->setState(state);
    m_check->setDisabled(isBusy);
    m_check->setToolTip(state == SelectionState::on ? QStringLiteral("Снять отметку со всей группы")
                                                    : QStringLiteral("Отметить всю группу"));
    m_check->setAccessibleName(group.ownerName);

    // A missing icon and a null pixmap are treated alike: both show the placeholder. Each branch
    // sets both widgets' visibility, because a reused card may come from the other case.
    if (appIcon && !appIcon->isNull()) {
        // Stretched to fill the square, scaled smoothly for the screen's pixel density.
        const qreal ratio = devicePixelRatioF();
        QPixmap scaled = appIcon->scaled(QSize(qRound(kIconSide * ratio), qRound(kIconSide * ratio)),
            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // At a ratio of 2 the pixmap is 68 by 68 pixels; marking it with that ratio makes it draw
        // as 34 by 34, the label's fixed size. Unmarked, it would be too large for the label.
        scaled.setDevicePixelRatio(ratio);
        m_image->setPixmap(scaled);
        m_image->show();
        m_placeholder->hide();
    } else {
        m_image->clear();
        m_image->hide();
        m_placeholder->show();
    }

    m_ownerName->setText(group.ownerName);
    m_tag->setVisible(group.hasNameMatch());
    m_bundleID->setVisible(group.ownerBundleID.has_value());
    m_bundleID->setText(group.ownerBundleID.value_or(QString()));
    m_count->setText(ResidueFilterRules::countLine(qsizetype(group.items.size()), group.sizeBytes()));

    // The item callback goes straight to the row list; the card itself stores only the group
    // callback.
    m_rows->setValues(m_group.items, selectedPaths, isBusy, std::move(onToggleItem));
}

void ResidueGroupCard::setBottomSpacing(int spacing)
{
    layout()->setContentsMargins(0, 0, 0, spacing);
}

// Zero is tested first, so an empty group reads as off; comparing with the size first would turn 0
// of 0 into on. With three items, 0 ticked is off, 1 or 2 mixed, 3 on.
SelectionState ResidueGroupCard::selectionState() const
{
    if (m_selectedCount == 0)
        return SelectionState::off;
    if (m_selectedCount == qsizetype(m_group.items.size()))
        return SelectionState::on;
    return SelectionState::mixed;
}

// Sums the head, 1 more below it, every row at its tagged or plain height, and 1 between
// neighbouring rows. Three plain rows of height h give head + 1 + 3h + 2. These sums must change
// together with the layout built by ResidueRowList::layOutCard().
int ResidueGroupCard::heightFor(const OwnerResidueGroup &group)
{
    int height = headHeight(group.hasNameMatch(), group.ownerBundleID.has_value()) + 1;
    for (const ResidueItem &item : group.items)
        height += ResidueRow::rowHeight(item.confidence() == ResidueConfidence::nameMatch);
    // Without this test an empty group would add -1.
    if (group.items.size() > 1)
        height += int(group.items.size()) - 1;
    return height;
}

int ResidueGroupCard::headHeight(bool hasNameMatch, bool hasBundleID)
{
    // Measured once per combination on a card built for it, so the list's sums match the layout.
    static const auto heights = [] {
        std::array<int, 4> result {};
        // Bit 0 of the variant shows the tag and bit 1 the bundle identifier line, the same
        // numbering the lookup at the end uses.
        for (int variant = 0; variant < 4; ++variant) {
            OwnerResidueGroup group;
            group.id = group.ownerName = QStringLiteral("x");
            if (variant & 2)
                group.ownerBundleID = QStringLiteral("x");
            ResidueGroupCard card;
            card.m_tag->setVisible(variant & 1);
            card.m_bundleID->setVisible(variant & 2);
            card.m_image->hide();
            card.m_ownerName->setText(group.ownerName);
            card.m_bundleID->setText(group.ownerName);
            card.m_count->setText(ResidueFilterRules::countLine(0, 0));
            // Relies on the head being the first item in the list card's content layout; putting
            // anything before it there would make this measure the wrong row.
            auto *head = card.findChild<ListCard *>()->content()->layout()->itemAt(0)->layout();
            result[std::size_t(variant)] = head->sizeHint().height();
        }
        return result;
    }();
    // A name match without an identifier reads entry 1, an identifier alone entry 2, both entry 3.
    return heights[std::size_t((hasNameMatch ? 1 : 0) | (hasBundleID ? 2 : 0))];
}

} // namespace Pellistrander
