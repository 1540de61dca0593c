/*
 * Maps each tone to its symbol, its foreground colour and its background, with the colours taken
 * from the theme.
 */
#include "Components/NoticeTone.h"

#include "Theme/Theme.h"

namespace Pellistrander {

NoticeToneLook NoticeToneLook::of(NoticeTone tone)
{
    switch (tone) {
    case NoticeTone::info:
        // Not a soft colour of its own: the information blue at 10 %.
        return { QStringLiteral("info.circle.fill"), Theme::blue(), Theme::blue().withOpacity(0.1) };
    case NoticeTone::warning:
        return { QStringLiteral("exclamationmark.triangle.fill"), Theme::amber(), Theme::amberSoft() };
    case NoticeTone::danger:
        return { QStringLiteral("xmark.octagon.fill"), Theme::danger(), Theme::dangerSoft() };
    case NoticeTone::success:
        return { QStringLiteral("checkmark.seal.fill"), Theme::accent(), Theme::accentSoft() };
    }
    // Reached only by a value outside the four enumerators, such as one cast from an integer; it
    // gets the information look.
    return of(NoticeTone::info);
}

} // namespace Pellistrander
