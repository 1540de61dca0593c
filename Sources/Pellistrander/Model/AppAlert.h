#pragma once

#include <QString>
#include <QUuid>

namespace Pellistrander {

// The one alert the model shows at a time; every alert gets a new identifier.
struct AppAlert {
    QUuid id;
    QString title;
    QString message;

    static AppAlert make(QString title, QString message)
    {
        return AppAlert { QUuid::createUuid(), std::move(title), std::move(message) };
    }

    friend bool operator==(const AppAlert &, const AppAlert &) = default;
};

} // namespace Pellistrander
