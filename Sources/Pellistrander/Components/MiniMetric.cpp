/*
 * Lays out a symbol tile beside a column of two labels, value above caption. The setters pass
 * straight through to these children, which hold the texts and colours, so the widget keeps no
 * copies that could fall out of step.
 */
#include "Components/MiniMetric.h"

#include "Components/SymbolTile.h"
#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Pellistrander {

namespace {
constexpr qreal kTileOpacity = 0.12;
}

MiniMetric::MiniMetric(const QString &value, const QString &label, const QString &icon,
    const AdaptiveColor &color, QWidget *parent)
    : QWidget(parent)
{
    m_tile = new SymbolTile(
        QSizeF(34, 34), 9, color.withOpacity(kTileOpacity), icon, 14, color, QFont::DemiBold);
    m_value = new ThemedLabel(value, Typography::font(14, QFont::DemiBold), Theme::label());
    m_value->setObjectName(QStringLiteral("metricValue"));
    m_label = new ThemedLabel(label, Typography::font(11), Theme::secondaryLabel());
    m_label->setObjectName(QStringLiteral("metricLabel"));

    // This layout belongs to no widget yet, so the labels stay without a parent until
    // row->addLayout() below hands them to this widget.
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(m_value);
    column->addWidget(m_label);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(11);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);
    row->addLayout(column);
    row->setAlignment(column, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString MiniMetric::value() const
{
    return m_value->text();
}

void MiniMetric::setValue(const QString &value)
{
    m_value->setText(value);
}

QString MiniMetric::label() const
{
    return m_label->text();
}

void MiniMetric::setLabel(const QString &label)
{
    m_label->setText(label);
}

void MiniMetric::setIcon(const QString &icon)
{
    m_tile->setSymbol(icon);
}

void MiniMetric::setColor(const AdaptiveColor &color)
{
    // The fill and the symbol derive from the same colour and must change together; the labels
    // keep their theme colours.
    m_tile->setFill(color.withOpacity(kTileOpacity));
    m_tile->setSymbolColor(color);
}

} // namespace Pellistrander
