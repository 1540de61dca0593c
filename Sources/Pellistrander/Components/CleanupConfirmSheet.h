#pragma once

#include "Components/ConfirmationLine.h"

#include <QDialog>
#include <QList>

#include <functional>

class QListView;

namespace Pellistrander {

class ConfirmationLineModel;
class NoticeBanner;
class StyledButton;
class ThemedLabel;

// The one confirmation step before a move to the Trash: a modal sheet 560 points wide with the
// question and its explanation, the items in a scrolling list (at most 250 points high; no list
// box at all without lines), the total line, a fixed note that nothing is deleted for good, and
// the buttons "Отмена" (also Escape) and the confirm button (also Return, unless "Отмена" has the
// focus). The sheet opens with the focus on the list (the confirm button when there is none).
//
// The sheet decides nothing and never closes itself: the buttons, the keys and the window's close
// button only call `onCancel` / `onConfirm`, and the caller closes the sheet (close(), hide(),
// accept(), reject() or deleteLater()) inside them. Show it with open().
class CleanupConfirmSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;
    static constexpr int kListMaximumHeight = 250;

    CleanupConfirmSheet(const QString &title, const QString &message, const QList<ConfirmationLine> &lines,
        const QString &totalLine, const QString &confirmTitle, std::function<void()> onCancel,
        std::function<void()> onConfirm, QWidget *parent = nullptr);
    ~CleanupConfirmSheet() override;

    StyledButton *cancelButton() const { return m_cancel; }
    StyledButton *confirmButton() const { return m_confirm; }
    // The list of lines, or nullptr when there are none.
    QListView *listView() const { return m_list; }
    ThemedLabel *titleLabel() const { return m_title; }
    ThemedLabel *messageLabel() const { return m_message; }
    ThemedLabel *totalLabel() const { return m_total; }
    NoticeBanner *notice() const { return m_notice; }

    static QString noticeText();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void activateDefault();
    void cancel();
    void confirm();
    void fitHeight();

    std::function<void()> m_onCancel;
    std::function<void()> m_onConfirm;
    ThemedLabel *m_title;
    ThemedLabel *m_message;
    ThemedLabel *m_total;
    NoticeBanner *m_notice;
    StyledButton *m_cancel;
    StyledButton *m_confirm;
    ConfirmationLineModel *m_model = nullptr;
    QListView *m_list = nullptr;
};

} // namespace Pellistrander
