/*
 * Looks up an icon when the path is set and paints it later, scaled to the fixed square.
 */
#include "Components/FileIconView.h"

#include "Desktop/FileIcons.h"

#include <QPainter>

namespace Pellistrander {

FileIconView::FileIconView(int side, QWidget *parent)
    : QWidget(parent)
    , m_side(side)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void FileIconView::setPath(const QString &path)
{
    // Repeating a path costs nothing once it has an icon; a null icon is looked up again.
    if (path == m_path && !m_icon.isNull())
        return;
    m_path = path;
    m_icon = FileIcons::icon(path);
    update();
}

void FileIconView::paintEvent(QPaintEvent *)
{
    if (m_icon.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The pixmap may come back smaller than requested, so its whole pixel rectangle is stretched
    // over the square.
    const QPixmap pixmap = m_icon.pixmap(QSize(m_side, m_side), devicePixelRatioF());
    painter.drawPixmap(QRectF(0, 0, m_side, m_side), pixmap, QRectF(pixmap.rect()));
}

} // namespace Pellistrander
