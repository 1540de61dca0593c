#pragma once

#include <QPointer>
#include <QWidget>

namespace Pellistrander {

// The frame of a card that holds a list of rows: a continuous rounded rectangle (radius 16) filled
// with the surface colour and outlined in the border colour, with the content clipped to the rounded
// shape. The whole card, its shadow included, is clipped to that shape, so no shadow shows outside
// it. The content is laid out edge to edge (rows bring their own padding).
class ListCard : public QWidget {
    Q_OBJECT
public:
    explicit ListCard(QWidget *content = nullptr, QWidget *parent = nullptr);

    // Replaces the content (the old content is deleted).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // The region the content is clipped to, for a content of `size`: inside the outline.
    static QRegion clipRegion(const QSize &size);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateMask();

    QPointer<QWidget> m_content;
};

} // namespace Pellistrander
