/*
 * Draws one sidebar row by hand and measures it for the layout. sizeHint() and paintEvent() work
 * from the same constants, titleFont() and badgeSize(), so a change to the horizontal arrangement
 * has to be made in both. The setters change the state, then ask for a new layout, a repaint and
 * an accessibility event, and do nothing when the value is the same. That lets the sidebar set
 * every row again on each refresh at little cost.
 */
#include "Shell/SidebarItem.h"

#include "Components/ContinuousShape.h"
#include "Components/ControlAccessibility.h"
#include "Shell/AccessibleSidebarItem.h"
#include "Theme/SymbolCatalog.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QAccessible>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Pellistrander {

namespace {

constexpr qreal kPaddingHorizontal = 10;
constexpr qreal kPaddingVertical = 8.5;
constexpr qreal kSymbolPoints = 13;
constexpr qreal kSymbolSlot = 19;
constexpr qreal kSpacing = 10;
constexpr qreal kMinimumGap = 4;
constexpr qreal kCornerRadius = 10;
constexpr qreal kBadgePoints = 10;
constexpr qreal kBadgePaddingHorizontal = 6;
constexpr qreal kBadgePaddingVertical = 2;
constexpr qreal kSelectedBadgeOpacity = 0.14;

QFont badgeFont()
{
    return Typography::font(kBadgePoints, QFont::DemiBold);
}

} // namespace

SidebarItem::SidebarItem(AppSection section, std::function<void()> action, QWidget *parent)
    : PressableButton(std::move(action), parent)
    , m_section(section)
{
    AccessibleSidebarItem::install();
    setObjectName(QStringLiteral("sidebarItem.") + toText(section));
    setFocusPolicy(Qt::TabFocus);
    // The height is fixed at the hint, while the width stretches to fill the sidebar column.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString SidebarItem::title(AppSection section)
{
    return appSectionRow(section).title;
}

QString SidebarItem::symbol(AppSection section)
{
    return appSectionRow(section).symbol;
}

void SidebarItem::setSelected(bool selected)
{
    // Without this check each refresh would announce a selection change for rows that kept their
    // state.
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    // The title is heavier while selected, which can change its width and so the size hint.
    updateGeometry();
    update();
    QAccessible::State changed;
    // This marks which state bit changed, not its new value, so it is true for deselection as
    // well.
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    ControlAccessibility::announce(&event);
}

void SidebarItem::setBadge(std::optional<QString> badge)
{
    // Compares the optionals, so no counter and an empty string count as different values.
    if (badge == m_badge)
        return;
    m_badge = std::move(badge);
    updateGeometry();
    update();
    QAccessibleEvent event(this, QAccessible::NameChanged);
    ControlAccessibility::announce(&event);
}

QFont SidebarItem::titleFont() const
{
    return Typography::font(13, m_isSelected ? QFont::DemiBold : QFont::Medium);
}

QSizeF SidebarItem::badgeSize() const
{
    // A default QSizeF is -1 by -1, so without a counter its height can never win the maximum in
    // sizeHint(); the width is read only when there is a counter.
    if (!m_badge)
        return {};
    const QFontMetricsF fm(badgeFont());
    return QSizeF(fm.horizontalAdvance(*m_badge) + 2 * kBadgePaddingHorizontal,
        fm.height() + 2 * kBadgePaddingVertical);
}

QSize SidebarItem::sizeHint() const
{
    const QFontMetricsF fm(titleFont());
    const QSizeF badge = badgeSize();
    // The flexible gap is a child of the row like the others, so the row's spacing lies on both its sides.
    qreal width = kSymbolSlot + kSpacing + fm.horizontalAdvance(title()) + kSpacing + kMinimumGap;
    // With a title 80 wide the sum so far is 19 + 10 + 80 + 10 + 4 = 123. A counter 20 wide makes
    // it 153, and the side padding brings the hint to 173.
    if (m_badge)
        width += kSpacing + badge.width();
    const qreal content = std::max({ SymbolCatalog::boxSize(kSymbolPoints), fm.height(), badge.height() });
    // Rounded up, since rounding down could leave the title a fraction too narrow and elide it at
    // its own preferred width.
    return QSize(
        int(std::ceil(width + 2 * kPaddingHorizontal)), int(std::ceil(content + 2 * kPaddingVertical)));
}

qreal SidebarItem::focusRingRadius() const
{
    return kCornerRadius;
}

void SidebarItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (m_isSelected)
        painter.fillPath(
            ContinuousShape::roundedRect(bounds, kCornerRadius), Theme::accentSoft().resolved(this));

    const qreal centreY = bounds.center().y();
    qreal x = bounds.left() + kPaddingHorizontal;

    const qreal box = SymbolCatalog::boxSize(kSymbolPoints);
    const QColor symbolColor = (m_isSelected ? Theme::accent() : Theme::secondaryLabel()).resolved(this);
    // Centres the symbol's box in its slot, so titles start at the same x whatever the symbol: a
    // box of 17 in the slot of 19 is moved right by 1.
    SymbolCatalog::paint(&painter, QRectF(x + (kSymbolSlot - box) / 2, centreY - box / 2, box, box),
        symbol(m_section), kSymbolPoints, symbolColor, QFont::Medium);
    x += kSymbolSlot + kSpacing;

    const qreal right = bounds.right() - kPaddingHorizontal;
    qreal titleRight = right;
    if (m_badge) {
        const QSizeF size = badgeSize();
        const QRectF capsule(right - size.width(), centreY - size.height() / 2, size.width(), size.height());
        const AdaptiveColor fill
            = m_isSelected ? Theme::accent().withOpacity(kSelectedBadgeOpacity) : Theme::border();
        painter.fillPath(ContinuousShape::capsule(capsule), fill.resolved(this));
        painter.setFont(badgeFont());
        painter.setPen((m_isSelected ? Theme::accent() : Theme::secondaryLabel()).resolved(this));
        painter.drawText(capsule, Qt::AlignCenter, *m_badge);
        // Mirrors the gap counted in sizeHint(). At the hinted width of 173 with a counter 20
        // wide, the capsule starts at 143 and the title may run from 39 to 119, exactly its 80.
        titleRight = capsule.left() - kSpacing - kMinimumGap - kSpacing;
    }

    const QFont font = titleFont();
    painter.setFont(font);
    painter.setPen((m_isSelected ? Theme::accent() : Theme::label()).resolved(this));
    // In a very narrow row the counter may leave no room; the width then stops at 0 instead of
    // turning negative.
    const QRectF titleBox(x, bounds.top(), std::max<qreal>(0, titleRight - x), bounds.height());
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(font).elidedText(title(), Qt::ElideRight, titleBox.width()));
}

} // namespace Pellistrander
