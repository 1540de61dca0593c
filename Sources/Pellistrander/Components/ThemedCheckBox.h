#pragma once

#include "Components/FocusRing.h"

#include <QCheckBox>
#include <QPointer>

namespace Pellistrander {

// A check box with a label, its box drawn as CheckButton draws it, so that it reads on the light and
// the dark card alike; the label is in the primary text colour. Apart from its look it is a QCheckBox:
// a click anywhere on it, Space, or the accessible Toggle action ticks it, and every change, however
// it came, is reported by `toggled` (listen to that, not to `clicked`, which the Toggle action skips).
// While disabled it is dimmed as a whole.
class ThemedCheckBox : public QCheckBox {
    Q_OBJECT
public:
    static constexpr int kBoxSide = 16;
    static constexpr int kSpacing = 6;

    ThemedCheckBox(const QString &text, const QFont &font, QWidget *parent = nullptr);

    // Where the box is drawn, in the check box's coordinates.
    QRect boxRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint &pos) const override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QPointer<FocusRing> m_focusRing;
};

} // namespace Pellistrander
