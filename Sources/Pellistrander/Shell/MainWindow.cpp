#include "Shell/MainWindow.h"

#include "Model/AppModel.h"
#include "Shell/RootView.h"

#include <QCloseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace Pellistrander {

MainWindow::MainWindow(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Тавио"));
    setAccessibleName(QStringLiteral("Тавио"));
    setMinimumSize(kMinimumSize);
    resize(kInitialSize);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The content keeps its minimum size; on a screen smaller than that the window gives way and the
    // content scrolls. The scroll area is no stop of its own for the keyboard.
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("windowScrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setWidgetResizable(true);
    m_rootView = new RootView(m_model);
    m_rootView->setMinimumSize(kMinimumSize);
    m_scrollArea->setWidget(m_rootView);
    layout->addWidget(m_scrollArea);

    connect(&m_model, &AppModel::isTrashingChanged, this, [this] {
        // After the rest of the batch's hand-back (journal reload, result alert) has run.
        if (m_closePending && !m_model.isTrashing())
            QTimer::singleShot(0, this, &MainWindow::closeIfPending);
    });
}

void MainWindow::fitTo(const QSize &available)
{
    if (available.isEmpty())
        return;
    setMinimumSize(kMinimumSize.boundedTo(available));
    resize(size().boundedTo(available));
}

void MainWindow::fitToScreen()
{
    if (const QScreen *shown = screen())
        fitTo(shown->availableGeometry().size());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_model.isTrashing()) {
        m_closePending = true;
        event->ignore();
        return;
    }
    m_closePending = false;
    QWidget::closeEvent(event);
}

void MainWindow::closeIfPending()
{
    // Another move may have started in between; then the close waits for that one too.
    if (m_closePending && !m_model.isTrashing())
        close();
}

} // namespace Pellistrander
