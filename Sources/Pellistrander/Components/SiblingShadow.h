#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace Pellistrander {

// The drop shadow of a widget that clips or fills its own edges (a card, the overview's hero): a
// sibling of that widget, stacked just under it and a little larger, that ignores the mouse and paints
// only the cached shadow image, so the shadow can spill past the widget's edges.
class SiblingShadow : public QWidget {
    Q_OBJECT
public:
    // Matches the owner's geometry, visibility and stacking.
    void follow();

    // Whether the owner's shadow must follow it once the owner has handled an event of this type.
    static bool followsAfter(QEvent::Type type);

    // Keeps `shadow` with `owner`: made by `make(parent)` when first needed, moved along when the owner
    // changes parent, hidden while the owner has no parent or is a window.
    template <class Shadow, class Make> static void sync(QWidget *owner, QPointer<Shadow> &shadow, Make make)
    {
        QWidget *parent = owner->parentWidget();
        if (!parent || owner->isWindow()) {
            if (shadow)
                shadow->hide();
            return;
        }
        if (!shadow)
            shadow = make(parent);
        else if (shadow->parentWidget() != parent)
            shadow->setParent(parent);
        shadow->follow();
    }

protected:
    SiblingShadow(QWidget *owner, qreal cornerRadius, qreal blur, qreal offsetY, QWidget *parent);

    void paintEvent(QPaintEvent *event) override;

private:
    QMargins reach() const;

    QPointer<QWidget> m_owner;
    qreal m_cornerRadius;
    qreal m_blur;
    qreal m_offsetY;
    bool m_restacking = false;
};

} // namespace Pellistrander
