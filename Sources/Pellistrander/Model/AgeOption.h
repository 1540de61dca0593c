#pragma once

#include <QString>

namespace Pellistrander {

// One choice of the age threshold; days is the identity.
struct AgeOption {
    int days = 0;
    QString title;

    friend bool operator==(const AgeOption &, const AgeOption &) = default;
};

} // namespace Pellistrander
