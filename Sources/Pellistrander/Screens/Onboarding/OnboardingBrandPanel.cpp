#include "Screens/Onboarding/OnboardingBrandPanel.h"

#include "Components/SymbolTile.h"
#include "Components/SymbolView.h"
#include "Components/ThemedLabel.h"
#include "Screens/Onboarding/BrandPoint.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace Pellistrander {

namespace {

AdaptiveColor white(qreal opacity = 1.0)
{
    return AdaptiveColor(QColor(Qt::white)).withOpacity(opacity);
}

ThemedLabel *makeLabel(const QString &text, const QFont &font, const AdaptiveColor &color, const char *name)
{
    auto *label = new ThemedLabel(text, font, color);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

OnboardingBrandPanel::OnboardingBrandPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("onboardingBrandPanel"));
    setFixedWidth(kWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    // The brand row.
    auto *mark = new SymbolTile(
        QSizeF(46, 46), 13, white(0.16), QStringLiteral("sparkles"), 21, white(), QFont::DemiBold);
    auto *nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(2);
    nameColumn->addWidget(makeLabel(QStringLiteral("Тавио"),
        Typography::font(19, QFont::Bold, FontDesign::rounded), white(), "brandName"));
    nameColumn->addWidget(makeLabel(
        QStringLiteral("Уход за Mac без лишнего"), Typography::font(11), white(0.72), "brandTagline"));
    auto *brandRow = new QHBoxLayout;
    brandRow->setSpacing(11);
    brandRow->addWidget(mark, 0, Qt::AlignVCenter);
    brandRow->addLayout(nameColumn);
    brandRow->addStretch(1);

    auto *slogan = makeLabel(QStringLiteral("Наведём порядок.\nБез риска."),
        Typography::font(34, QFont::Bold, FontDesign::rounded), white(), "brandSlogan");
    slogan->setWrapping(true);

    auto *description = makeLabel(QStringLiteral("Для тех, кто хочет освободить место на Mac, но не хочет "
                                                 "разбираться в терминале и боится что-то сломать."),
        Typography::font(13.5), white(0.80), "brandDescription");
    description->setWrapping(true);
    description->setExtraLineSpacing(3);

    auto *points = new QVBoxLayout;
    points->setSpacing(15);
    points->addWidget(new BrandPoint(QStringLiteral("arrow.down.to.line"),
        QStringLiteral("Только Корзина — ничего не удаляется навсегда")));
    points->addWidget(new BrandPoint(QStringLiteral("arrow.uturn.backward"),
        QStringLiteral("Журнал вернёт перемещённое, если вы передумали")));
    points->addWidget(new BrandPoint(
        QStringLiteral("lock.fill"), QStringLiteral("Всё локально: без сети, аккаунта и телеметрии")));

    auto *footnote = new QHBoxLayout;
    footnote->setSpacing(7);
    footnote->addWidget(
        new SymbolView(QStringLiteral("clock"), 11, white(0.68), QFont::Medium), 0, Qt::AlignVCenter);
    footnote->addWidget(makeLabel(QStringLiteral("Настройка занимает меньше минуты"), Typography::font(11),
                            white(0.68), "brandFootnote"),
        0, Qt::AlignVCenter);
    footnote->addStretch(1);

    // The two flexible spaces share the free height: the brand row stays at the top, the footnote at the
    // bottom, the slogan block between them.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(0);
    column->addLayout(brandRow);
    column->addSpacerItem(new QSpacerItem(0, 26, QSizePolicy::Minimum, QSizePolicy::Expanding));
    column->addWidget(slogan);
    column->addSpacing(13);
    column->addWidget(description);
    column->addSpacing(26);
    column->addLayout(points);
    column->addSpacerItem(new QSpacerItem(0, 24, QSizePolicy::Minimum, QSizePolicy::Expanding));
    column->addLayout(footnote);
    column->setStretch(1, 1);
    column->setStretch(column->count() - 2, 1);
}

void OnboardingBrandPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());

    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    gradient.setColorAt(0.0, QColor::fromRgbF(0.07f, 0.13f, 0.24f));
    gradient.setColorAt(0.5, QColor::fromRgbF(0.11f, 0.22f, 0.39f));
    gradient.setColorAt(1.0, QColor::fromRgbF(0.18f, 0.35f, 0.59f));
    painter.fillRect(rect(), gradient);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.07f));
    painter.drawEllipse(QRectF(205, -160, 330, 330));

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.11f), 1.0));
    painter.drawEllipse(QRectF(205, 430, 285, 285));
}

} // namespace Pellistrander
