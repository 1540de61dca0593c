#pragma once

#include "Theme/AdaptiveColor.h"

#include <QFont>

#include <optional>

namespace Pellistrander {

// The four looks of clickable buttons: a filled accent button for the main action, an outlined
// neutral one, a tinted low-emphasis one and a borderless text button.
enum class ButtonStyle { primary, secondary, soft, ghost };

// Everything a style fixes. The look reacts only to the pressed state, never to enabled/disabled:
// a screen that disables a styled button dims it itself (StyledButton::setOpacity).
struct ButtonLook {
    qreal fontPoints;
    QFont::Weight fontWeight;
    AdaptiveColor textColor;
    qreal paddingHorizontal;
    qreal paddingVertical;
    qreal cornerRadius;
    AdaptiveColor fill;
    qreal fillOpacity; // not pressed
    qreal pressedFillOpacity; // pressed
    std::optional<AdaptiveColor> outline; // 1 point wide; unchanged while pressed
    qreal pressedScale; // about the centre

    static ButtonLook of(ButtonStyle style);
};

} // namespace Pellistrander
