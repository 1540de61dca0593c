#pragma once

#include <QAbstractButton>
#include <QPointer>

#include <functional>

namespace Pellistrander {

class FocusRing;

// The base of the custom-painted buttons: a click (or Space, or Return / Enter without auto-repeat)
// calls `action` once, and the button knows whether focus came from the keyboard, so that it paints
// its focus ring (FocusRing, around the whole button) only then.
class PressableButton : public QAbstractButton {
    Q_OBJECT
public:
    bool showsFocusRing() const { return m_keyboardFocus && hasFocus(); }

protected:
    explicit PressableButton(std::function<void()> action, QWidget *parent = nullptr);

    // The corner radius of the button's shape, which the focus ring follows.
    virtual qreal focusRingRadius() const { return 4; }

    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::function<void()> m_action;
    bool m_keyboardFocus = false;
    QPointer<FocusRing> m_focusRing; // owned by the button's parent, gone with the button
};

} // namespace Pellistrander
