#include "Shell/MainWindow.h"

#include "Model/AppModel.h"
#include "Shell/RootView.h"

#include <QCloseEvent>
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
    m_rootView = new RootView(m_model, this);
    layout->addWidget(m_rootView);

    connect(&m_model, &AppModel::isTrashingChanged, this, [this] {
        // After the rest of the batch's hand-back (journal reload, result alert) has run.
        if (m_closePending && !m_model.isTrashing())
            QTimer::singleShot(0, this, &MainWindow::closeIfPending);
    });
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
