#pragma once

#include "Theme/AdaptiveColor.h"

#include <QString>

namespace Pellistrander {

// The four looks of a notice banner.
enum class NoticeTone { info, warning, danger, success };

struct NoticeToneLook {
    QString symbol;
    AdaptiveColor toneColor; // symbol and action
    AdaptiveColor background;

    static NoticeToneLook of(NoticeTone tone);
};

} // namespace Pellistrander
