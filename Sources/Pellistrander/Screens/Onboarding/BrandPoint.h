#pragma once

#include <QWidget>

namespace Pellistrander {

// One promise of the onboarding brand panel: a small translucent tile with a symbol, then a wrapping
// white text.
class BrandPoint : public QWidget {
    Q_OBJECT
public:
    BrandPoint(const QString &icon, const QString &text, QWidget *parent = nullptr);
};

} // namespace Pellistrander
