#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace Pellistrander {

class CardShadow;

// The rounded, outlined, shadowed panel that holds each block of content: the content padded by
// `padding` on every side, stretched to the card's full width and aligned to its leading edge, on
// a continuous rounded rectangle (radius 16) in the surface colour with a 1-point border line. The
// card's geometry is the panel itself; its shadow (blur 12, 4 points down) is drawn by a
// mouse-transparent sibling just below it in the parent, so it can spill past the card's edges.
class Card : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 16;
    static constexpr qreal kShadowBlur = 12;
    static constexpr qreal kShadowOffsetY = 4;

    explicit Card(qreal padding, QWidget *content = nullptr, QWidget *parent = nullptr);
    ~Card() override;

    qreal padding() const { return m_padding; }
    void setPadding(qreal padding);

    // Replaces the content (the old content is deleted). Several widgets can also be added to
    // contentLayout() directly.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    QVBoxLayout *contentLayout() const { return m_layout; }

    // The panel as it is drawn, for widgets that draw a card-like panel themselves.
    static void paint(QPainter *painter, const QRectF &rect, bool dark);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void syncShadow();

    qreal m_padding;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    QPointer<CardShadow> m_shadow;
};

} // namespace Pellistrander
