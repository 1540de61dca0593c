/*
 * Lays out a spinning indicator and a fixed text side by side in one row without margins.
 */
#include "Screens/Kit/JournalLoadingLine.h"

#include "Components/ActivityIndicator.h"
#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>

namespace Pellistrander {

QString JournalLoadingLine::text()
{
    return QStringLiteral("Загрузка журнала…");
}

JournalLoadingLine::JournalLoadingLine(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("journalLoadingLine"));
    // Made without a parent, as is the indicator; adding them to the row's layout makes this
    // widget their owner.
    auto *label = new ThemedLabel(text(), Typography::font(12.5, QFont::Medium), Theme::secondaryLabel());
    label->setObjectName(QStringLiteral("journalLoadingText"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new ActivityIndicator, 0, Qt::AlignVCenter);
    row->addWidget(label, 0, Qt::AlignVCenter);
    // Takes up the spare width, so the indicator and text stay together at the leading edge.
    row->addStretch(1);
}

} // namespace Pellistrander
