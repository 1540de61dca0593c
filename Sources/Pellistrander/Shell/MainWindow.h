#pragma once

#include <QSize>
#include <QWidget>

namespace Pellistrander {

class AppModel;
class RootView;

// The program's one window, titled with the product name, holding the root view. It cannot be made
// smaller than its minimum size and has no maximum. While a move to the Trash or an undo runs it does not
// close: a close asked for meanwhile waits quietly and happens once the batch and its journal entry are
// done, so no batch is ever cut off half-way.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize { 1080, 720 };
    static constexpr QSize kInitialSize { 1200, 800 };

    explicit MainWindow(AppModel &model, QWidget *parent = nullptr);

    RootView *rootView() const { return m_rootView; }
    // Whether a close waits for a running move or undo.
    bool isClosePending() const { return m_closePending; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void closeIfPending();

    AppModel &m_model;
    RootView *m_rootView;
    bool m_closePending = false;
};

} // namespace Pellistrander
