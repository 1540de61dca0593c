/*
 * Lays out a card with texts and buttons at the left and art at the right, and paints the
 * background, the circles, the art and the border itself. The art widget marks the place of the
 * art: an event filter repaints the hero when that place changes. The shadow is a separate widget,
 * created and kept in step through syncShadow, which runs at the end of construction and after the
 * event types that SiblingShadow names.
 */
#include "Screens/Overview/OverviewHero.h"

#include "Components/ContinuousShape.h"
#include "Components/StyledButton.h"
#include "Components/ThemedLabel.h"
#include "Screens/Overview/OverviewHeroArt.h"
#include "Screens/Overview/OverviewHeroShadow.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Pellistrander {

namespace {

constexpr int kPaddingH = 30;
constexpr int kPaddingV = 27;
constexpr int kRowSpacing = 24;

struct Circle {
    qreal side;
    QPointF offset; // where it is drawn, from its laid-out place (leading edge, vertically centred)
};
constexpr Circle kFilledCircle { 310, { 720, -140 } };
constexpr Circle kOutlinedCircle { 250, { 770, -70 } };

// In bounds 300 high, the filled circle starts at x 720 and y (300 - 310) / 2 - 140 = -145, so the
// clip cuts off its upper part. The offsets do not scale with the width: in a hero no wider than
// 720 this circle falls outside altogether.
QRectF circleRect(const Circle &circle, const QRectF &bounds)
{
    return QRectF(bounds.left() + circle.offset.x(),
        bounds.top() + (bounds.height() - circle.side) / 2 + circle.offset.y(), circle.side, circle.side);
}

QColor at(const AdaptiveColor &color, bool dark, qreal opacity)
{
    QColor c = color.resolved(dark);
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

} // namespace

OverviewHero::OverviewHero(QWidget *parent)
    : QWidget(parent)
    , m_motto(new ThemedLabel(QStringLiteral("Чистый Mac.\nБез лишнего."),
          Typography::font(35, QFont::Bold, FontDesign::rounded), Theme::label()))
    , m_promise(new ThemedLabel(QStringLiteral("Старые приложения, их остатки и дубликаты — в одном понятном "
                                               "списке. Решение всегда остаётся за вами."),
          Typography::font(13.5), Theme::secondaryLabel()))
    , m_primary(new StyledButton(ButtonStyle::primary, QStringLiteral("arrow.right"), QString(), {}))
    , m_secondary(new StyledButton(
          ButtonStyle::secondary, QStringLiteral("doc.on.doc"), QStringLiteral("Найти дубликаты"), {}))
    , m_art(new OverviewHeroArt)
{
    setObjectName(QStringLiteral("hero"));
    setMinimumHeight(kMinimumHeight);
    m_motto->setObjectName(QStringLiteral("heroMotto"));
    m_promise->setObjectName(QStringLiteral("heroPromise"));
    m_primary->setObjectName(QStringLiteral("heroPrimaryButton"));
    m_secondary->setObjectName(QStringLiteral("heroSecondaryButton"));
    m_art->setObjectName(QStringLiteral("heroArt"));

    m_motto->setWrapping(true);
    m_motto->setExtraLineSpacing(1);
    m_promise->setWrapping(true);
    m_promise->setMaximumWidth(500);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    buttons->addWidget(m_primary, 0, Qt::AlignVCenter);
    buttons->addWidget(m_secondary, 0, Qt::AlignVCenter);

    // The column sits in a widget of its own, so the row can centre the texts and buttons as one
    // block.
    auto *texts = new QWidget;
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_motto, 0, Qt::AlignLeft);
    column->addWidget(m_promise, 0, Qt::AlignLeft);
    column->addSpacing(4);
    column->addLayout(buttons);
    // Aligned left, the button row keeps its own width instead of being stretched over the column.
    buttons->setAlignment(Qt::AlignLeft);

    // The flexible space (at least 10 points) is an item of the row like the others, so the row's
    // 24 points stand on both of its sides; the art keeps 12 points on its trailing side.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPaddingH, kPaddingV, kPaddingH, kPaddingV);
    row->setSpacing(0);
    row->addWidget(texts, 0, Qt::AlignVCenter);
    // Texts and art stand at least 24 + 10 + 24 = 58 points apart, and only the middle item grows
    // with the width.
    row->addSpacing(kRowSpacing);
    row->addSpacerItem(new QSpacerItem(10, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addSpacing(kRowSpacing);
    row->addWidget(m_art, 0, Qt::AlignVCenter);
    row->addSpacing(12);

    // The art is painted by the hero at the art's place, so follow that place.
    m_art->installEventFilter(this);
    syncShadow();
}

OverviewHero::~OverviewHero()
{
    // The shadow gets the parent passed to the factory in syncShadow, so the hero deletes it here
    // itself. Deleting a null pointer does nothing, which covers a hero without a shadow.
    delete m_shadow.data();
}

bool OverviewHero::eventFilter(QObject *watched, QEvent *event)
{
    // The hero repaints as a whole, because the art's old and new places are both its own pixels.
    // The event is only observed and still goes on to the art.
    if (watched == m_art && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        update();
    return QWidget::eventFilter(watched, event);
}

void OverviewHero::paintEvent(QPaintEvent *)
{
    const bool dark = Theme::isDark(this);
    const QRectF bounds(rect());
    const QPainterPath shape = ContinuousShape::roundedRect(bounds, kCornerRadius);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The circles reach past the edges, so the clip keeps them, and the art after them, inside the
    // rounded shape.
    painter.setClipPath(shape);

    // The soft accent fades into the surface colour by the middle of the diagonal; equal stops at
    // 0.5 and 1 keep the rest flat.
    QLinearGradient background(bounds.topLeft(), bounds.bottomRight());
    background.setColorAt(0, Theme::accentSoft().resolved(dark));
    background.setColorAt(0.5, Theme::surface().resolved(dark));
    background.setColorAt(1, Theme::surface().resolved(dark));
    painter.fillPath(shape, background);

    painter.setPen(Qt::NoPen);
    painter.setBrush(at(Theme::accent(), dark, 0.08));
    painter.drawEllipse(circleRect(kFilledCircle, bounds));
    painter.setPen(QPen(at(Theme::accent(), dark, 0.13), 1.0));
    painter.setBrush(Qt::NoBrush);
    // The pen is 1 wide and centred on its path, so the half-unit inset keeps the line within the
    // circle's 250-point box.
    painter.drawEllipse(circleRect(kOutlinedCircle, bounds).adjusted(0.5, 0.5, -0.5, -0.5));

    // The art is a direct child of the hero, so its geometry is already in the coordinates painted
    // here.
    OverviewHeroArt::paint(&painter, QRectF(m_art->geometry()), dark);

    // The border comes last and without the clip, which would otherwise trim its smoothed outer
    // edge. Its path is inset by half the pen's width and its radius reduced by the same 0.5, so
    // the line follows the card's outline.
    painter.setClipping(false);
    painter.setPen(QPen(Theme::border().resolved(dark), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(
        ContinuousShape::roundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5));
}

bool OverviewHero::event(QEvent *event)
{
    const bool result = QWidget::event(event);
    // The base class has handled the event by now, so the shadow is matched to the state the event
    // leaves behind.
    if (SiblingShadow::followsAfter(event->type()))
        syncShadow();
    return result;
}

void OverviewHero::syncShadow()
{
    SiblingShadow::sync(this, m_shadow,
        [this](QWidget *parent) { return new OverviewHeroShadow(this, kCornerRadius, parent); });
}

} // namespace Pellistrander
