#pragma once

#include <QFocusFrame>
#include <QPointer>
#include <Qt>

namespace Pellistrander {

// The keyboard focus mark of the custom-painted controls: a 2-point ring in the accent colour, one
// point outside the control's edge, as visible as the platform's own. A widget cannot draw outside
// itself, so the ring is a widget of its own over the control's parent that follows the control; it
// is a QFocusFrame, which assistive tools leave out of the parent's children, and it lets every
// mouse event through. It is shown whenever the focus did not come from a click (keys, a sheet's
// first focus, the focus handed on from a control that went), so a click leaves no ring behind while
// every control the keyboard reaches shows one. The control's parent owns it.
class FocusRing : public QFocusFrame {
    Q_OBJECT
public:
    static constexpr qreal kWidth = 2;
    static constexpr qreal kGap = 1;
    // How far the ring reaches beyond the control's edge on every side.
    static constexpr int kOutset = 3;
    // The corner radius of the framed controls the style draws (combo boxes, list views).
    static constexpr qreal kFramedControlRadius = 5;

    static bool showsRing(Qt::FocusReason reason);
    // Shows or hides the ring of `control`, making it on first use; `ring` is the control's handle.
    // A control without a parent has no ring.
    static void show(QWidget *control, QPointer<FocusRing> &ring, bool shown, qreal cornerRadius);
    // Gives a control that paints no ring of its own (a combo box, a list view) the same ring while
    // it has the focus. The tracking goes with the control.
    static void attach(QWidget *control, qreal cornerRadius);

    // Goes with the control.
    FocusRing(QWidget *control, qreal cornerRadius);

    QWidget *control() const { return m_control; }
    void setCornerRadius(qreal cornerRadius);
    // Shows the ring around the control (while the control is visible) or hides it.
    void setActive(bool active);
    bool isActive() const { return m_active; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    QPointer<QWidget> m_control;
    qreal m_cornerRadius = 0;
    bool m_active = false;
};

} // namespace Pellistrander
