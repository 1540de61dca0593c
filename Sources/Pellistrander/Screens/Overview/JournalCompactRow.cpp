/*
 * Turns one journal entry into a finished row: the constructor reads the entry, formats its values
 * and lays out the tile and labels. The entry itself is not kept, so the row shows it as it was at
 * construction, and a later change to the entry needs a new row.
 */
#include "Screens/Overview/JournalCompactRow.h"

#include "Components/SymbolTile.h"
#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <DisplayFormat.h>

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Pellistrander {

JournalCompactRow::JournalCompactRow(const CleanCore::JournalEntry &entry, QWidget *parent)
    : QWidget(parent)
    , m_tile(new SymbolTile(QSizeF(30, 30), 8, Theme::accentSoft(), CleanCore::symbolName(entry.kind()), 13,
          Theme::accent(), QFont::DemiBold))
    , m_title(new ThemedLabel(entry.title(), Typography::font(12.5, QFont::Medium), Theme::label()))
    , m_date(new ThemedLabel(
          CleanCore::DisplayFormat::dateTime(entry.date()), Typography::font(10.5), Theme::secondaryLabel()))
    , m_summary(
          new ThemedLabel(summary(entry), Typography::font(11.5, QFont::Medium), Theme::secondaryLabel()))
{
    m_tile->setObjectName(QStringLiteral("journalCompactTile"));
    m_title->setObjectName(QStringLiteral("journalCompactTitle"));
    m_date->setObjectName(QStringLiteral("journalCompactDate"));
    m_summary->setObjectName(QStringLiteral("journalCompactSummary"));
    // A long title wraps within the text column and makes the row taller, while the tile and the
    // summary stay centred beside it.
    m_title->setWrapping(true);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_date);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(11);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);
    // The texts take all spare width, which keeps the summary at the right edge.
    row->addLayout(texts, 1);
    row->addWidget(m_summary, 0, Qt::AlignVCenter);
}

// Being static, it can be called from the constructor's initializer list before the row is
// complete.
QString JournalCompactRow::summary(const CleanCore::JournalEntry &entry)
{
    return QString::number(entry.items().size()) + QStringLiteral(" · ")
        + CleanCore::DisplayFormat::bytes(entry.totalBytes());
}

} // namespace Pellistrander
