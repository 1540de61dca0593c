#pragma once

#include "Theme/AdaptiveColor.h"

#include <QWidget>

namespace Pellistrander {

class SymbolTile;
class ThemedLabel;

// A compact figure with its caption beside a 34 × 34 tile: the symbol in `color` on `color` at
// 12 % opacity. No margin, no background, no action.
class MiniMetric : public QWidget {
    Q_OBJECT
public:
    MiniMetric(const QString &value, const QString &label, const QString &icon, const AdaptiveColor &color,
        QWidget *parent = nullptr);

    QString value() const;
    void setValue(const QString &value);
    QString label() const;
    void setLabel(const QString &label);
    void setIcon(const QString &icon);
    void setColor(const AdaptiveColor &color);

    SymbolTile *tile() const { return m_tile; }

private:
    SymbolTile *m_tile;
    ThemedLabel *m_value;
    ThemedLabel *m_label;
};

} // namespace Pellistrander
