#pragma once

#include <QPointer>
#include <QWidget>

namespace Pellistrander {

class CardShadow;

// The frame of a card that holds a list of rows: a continuous rounded rectangle (radius 16) filled
// with the surface colour and outlined in the border colour, a shadow (blur 12, 4 points down) and
// the content clipped to the rounded shape. The content is laid out edge to edge (rows bring their
// own padding). As with Card, the shadow is a mouse-transparent sibling stacked just below.
class ListCard : public QWidget {
    Q_OBJECT
public:
    explicit ListCard(QWidget *content = nullptr, QWidget *parent = nullptr);
    ~ListCard() override;

    // Replaces the content (the old content is deleted).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // The region the content is clipped to, for a content of `size`: inside the outline.
    static QRegion clipRegion(const QSize &size);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncShadow();
    void updateMask();

    QPointer<QWidget> m_content;
    QPointer<CardShadow> m_shadow;
};

} // namespace Pellistrander
