#pragma once

#include <QRect>

class QWidget;

namespace Pellistrander {

// Where the keyboard focus goes when the focused control is disabled or hidden: to the control
// that takes its place (set with setSuccessor), or else to the nearest control of the same screen,
// preferring those in view so the page keeps its place; never along the window's focus chain,
// which would carry it to the sidebar or scroll the page to some far-away stop.
//
// A screen marks its root with setScope(); the screen's scroll page calls handOverGone() where Qt
// would move the focus on (its focusNextPrevChild) and when the window comes back (a closed alert).
class FocusSuccession {
public:
    // The widget within which a lost focus is placed again.
    static void setScope(QWidget *scope);
    static QWidget *scopeOf(const QWidget *widget);

    // `successor` takes the focus when `control` (or the widget holding it) goes while focused. When
    // the successor comes only later (enabled once the work ends), the focus waits on the nearest
    // control and goes to it as soon as it can take it, unless the user has moved it meanwhile.
    static void setSuccessor(QWidget *control, QWidget *successor);

    // Widgets that hold the focus only on their way elsewhere (a list's empty stops) and are never
    // chosen as the nearest control.
    static void setPassThrough(QWidget *widget);
    static bool isPassThrough(const QWidget *widget);

    // When the focus of the scope's window sits on a disabled or hidden control inside the scope,
    // moves it on as above and returns true; false otherwise (the focus is left alone). With no
    // control to take it (every one disabled while work runs), it waits on `parking` (the page).
    static bool handOverGone(QWidget *scope, QWidget *parking = nullptr);

    // Gives the focus to the stop of `anchor`'s scope nearest to `rect` (in anchor's coordinates),
    // other than `anchor` and its pass-through stops; false when there is none.
    static bool moveToNearest(QWidget *anchor, const QRect &rect);

    // Whether the keyboard can give `widget` the focus now.
    static bool takesFocus(const QWidget *widget);
};

} // namespace Pellistrander
