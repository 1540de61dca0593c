#include "Screens/Onboarding/OnboardingBulletRow.h"

#include "Components/SymbolTile.h"
#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Pellistrander {

OnboardingBulletRow::OnboardingBulletRow(
    const QString &number, const QString &icon, const QString &title, const QString &text, QWidget *parent)
    : QWidget(parent)
{
    auto *disc
        = new SymbolTile(QSizeF(34, 34), -1, Theme::accentSoft(), icon, 13, Theme::accent(), QFont::DemiBold);
    auto *titleLabel = new ThemedLabel(
        number + QStringLiteral(". ") + title, Typography::font(13, QFont::DemiBold), Theme::label());
    titleLabel->setObjectName(QStringLiteral("bulletTitle"));
    auto *textLabel = new ThemedLabel(text, Typography::font(11.5), Theme::secondaryLabel());
    textLabel->setObjectName(QStringLiteral("bulletText"));
    textLabel->setWrapping(true);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 1, 0, 0);
    column->setSpacing(2);
    column->addWidget(titleLabel);
    column->addWidget(textLabel);
    column->addStretch(1);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 11, 0, 11);
    row->setSpacing(12);
    row->addWidget(disc, 0, Qt::AlignTop);
    // The text column takes the rest of the width, so the row spans all of it with its text at the left.
    row->addLayout(column, 1);
}

} // namespace Pellistrander
