#pragma once

#include <QAbstractButton>

#include <functional>

namespace Pellistrander {

// The base of the custom-painted buttons: a click (or Space, or Return / Enter without auto-repeat)
// calls `action` once, and the button knows whether focus came from the keyboard, so that it paints
// its focus ring only then. Subclasses draw the ring where showsFocusRing() says so.
class PressableButton : public QAbstractButton {
    Q_OBJECT
protected:
    explicit PressableButton(std::function<void()> action, QWidget *parent = nullptr);

    void setAction(std::function<void()> action) { m_action = std::move(action); }
    bool showsFocusRing() const { return m_keyboardFocus && hasFocus(); }

    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::function<void()> m_action;
    bool m_keyboardFocus = false;
};

} // namespace Pellistrander
