#pragma once

#include <QWidget>

namespace Pellistrander {

// One numbered point of the welcome step: an accent disc with a symbol, the numbered title and a
// wrapping explanation. It takes the full width it is offered.
class OnboardingBulletRow : public QWidget {
    Q_OBJECT
public:
    OnboardingBulletRow(const QString &number, const QString &icon, const QString &title, const QString &text,
        QWidget *parent = nullptr);
};

} // namespace Pellistrander
