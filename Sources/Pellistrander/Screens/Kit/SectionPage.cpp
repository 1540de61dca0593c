#include "Screens/Kit/SectionPage.h"

#include "Components/FocusSuccession.h"
#include "Screens/Kit/SectionPageLayout.h"
#include "Theme/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace Pellistrander {

SectionPage::SectionPage(Metrics metrics, QWidget *parent)
    : QScrollArea(parent)
    , m_metrics(metrics)
{
    setObjectName(QStringLiteral("SectionPage"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page is no control: Tab goes from one control to the next, and the page scrolls to each.
    setFocusPolicy(Qt::NoFocus);
    // The canvas is painted by paintEvent (at paint time, so it follows the appearance).
    viewport()->setAutoFillBackground(false);

    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("SectionPageCanvas"));
    auto *layout = new SectionPageLayout(kMaximumContentWidth, canvas);
    layout->setContentsMargins(kSideMargin, kTopMargin, kSideMargin, m_metrics.bottomSpacing);

    m_columnWidget = new QWidget(canvas);
    m_columnWidget->setObjectName(QStringLiteral("SectionPageColumn"));
    m_column = new QVBoxLayout(m_columnWidget);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(m_metrics.itemSpacing);
    layout->addWidget(m_columnWidget);

    setWidget(canvas);
    // setWidget() turns background filling on; the canvas shows through instead.
    canvas->setAutoFillBackground(false);
}

void SectionPage::addItem(QWidget *item)
{
    m_column->addWidget(item);
}

void SectionPage::addStretch()
{
    m_column->addStretch(1);
}

void SectionPage::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Theme::canvas().resolved(this));
}

QWidget *SectionPage::screenRoot() const
{
    return parentWidget() ? parentWidget() : const_cast<SectionPage *>(this);
}

bool SectionPage::focusNextPrevChild(bool next)
{
    // Qt asks here when the focused control is disabled or hidden; its successor or the nearest
    // control takes the focus instead of the next stop in the chain (and the scroll to it).
    if (FocusSuccession::handOverGone(screenRoot(), this))
        return true;
    return QScrollArea::focusNextPrevChild(next);
}

bool SectionPage::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        FocusSuccession::setScope(screenRoot());
        break;
    case QEvent::WindowActivate:
        // A control hidden while an alert had the window leaves the window's focus on it; the
        // window would give the focus to its first stop when it comes back.
        FocusSuccession::handOverGone(screenRoot(), this);
        break;
    default:
        break;
    }
    return QScrollArea::event(event);
}

void SectionPage::changeEvent(QEvent *event)
{
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        viewport()->update();
}

} // namespace Pellistrander
