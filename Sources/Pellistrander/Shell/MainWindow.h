#pragma once

#include <QSize>
#include <QWidget>

class QScrollArea;

namespace Pellistrander {

class AppModel;
class RootView;

// The program's one window, titled with the product name, holding the root view. It cannot be made
// smaller than its minimum size and has no maximum; fitted to a screen smaller than that, it opens no
// larger than the screen's free area, the minimum gives way to it and the content scrolls. While a move to
// the Trash or an undo runs it does not close: a close asked for meanwhile waits quietly and happens once the
// batch and its journal entry are done, so no batch is ever cut off half-way.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize { 1080, 720 };
    static constexpr QSize kInitialSize { 1200, 800 };

    explicit MainWindow(AppModel &model, QWidget *parent = nullptr);

    RootView *rootView() const { return m_rootView; }
    QScrollArea *scrollArea() const { return m_scrollArea; }

    // Keeps the window and its minimum within `available` (a screen's free area in logical pixels).
    void fitTo(const QSize &available);
    // fitTo the available geometry of the screen the window is on.
    void fitToScreen();
    // Whether a close waits for a running move or undo.
    bool isClosePending() const { return m_closePending; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void closeIfPending();

    AppModel &m_model;
    QScrollArea *m_scrollArea;
    RootView *m_rootView;
    bool m_closePending = false;
};

} // namespace Pellistrander
