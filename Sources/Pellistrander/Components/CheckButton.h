#pragma once

#include "Components/PressableButton.h"
#include "Components/SelectionState.h"

#include <functional>

namespace Pellistrander {

// The tick box of every list: a 19 × 19 rounded square showing off, on or mixed. It never ticks
// itself: a click (anywhere in the square, also on an empty box), Space or Return calls `action`
// once, and the caller answers with a new state. While disabled it is drawn at 38 % opacity and
// ignores everything. Its accessible role is a check box (checked / mixed), with a toggle action;
// give it an accessible name (the item it ticks) with setAccessibleName.
class CheckButton : public PressableButton {
    Q_OBJECT
public:
    static constexpr int kSide = 19;

    CheckButton(SelectionState state, bool disabled, std::function<void()> action, QWidget *parent = nullptr);
    // Enabled (disabled = false), as when the screen gives no `disabled`.
    CheckButton(SelectionState state, std::function<void()> action, QWidget *parent = nullptr);
    explicit CheckButton(QWidget *parent = nullptr);

    SelectionState state() const { return m_state; }
    void setState(SelectionState state);
    bool isDisabled() const { return !isEnabled(); }
    void setDisabled(bool disabled) { setEnabled(!disabled); }
    using PressableButton::setAction;

    QSize sizeHint() const override { return QSize(kSide, kSide); }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The box as it is drawn, for list delegates that paint rows without widgets.
    static void paint(QPainter *painter, const QRectF &box, SelectionState state, bool disabled, bool dark);

protected:
    qreal focusRingRadius() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    SelectionState m_state = SelectionState::off;
};

} // namespace Pellistrander
