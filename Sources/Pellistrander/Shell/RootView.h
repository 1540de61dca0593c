#pragma once

#include "Model/AppSection.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class QHBoxLayout;
class QMessageBox;

namespace Pellistrander {

class AppModel;
class RefreshScheduler;
class SidebarView;

// The window's content. While onboarding has not been completed or the setup assistant is open it shows
// the onboarding screen alone; otherwise the sidebar, a 1-point divider and the current section's screen.
// A screen is made anew each time it comes on screen, so its local state starts over, while the model's
// stays. The model's alert is shown as a modal message box; dismissing it clears the alert.
// It follows the model once per event-loop turn after a change, so a screen that changes the section
// from one of its own buttons is never deleted under its feet.
class RootView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSidebarWidth = 232;
    static constexpr int kDividerWidth = 1;
    // The narrowest an alert's text column may be, in points.
    static constexpr int kAlertMinimumWidth = 420;

    explicit RootView(AppModel &model, QWidget *parent = nullptr);
    ~RootView() override;

    bool showsOnboarding() const { return m_showsOnboarding; }
    // The onboarding screen or the current section's screen.
    QWidget *content() const;
    // Null while the onboarding screen shows.
    SidebarView *sidebar() const;
    // The box of the alert on screen; null while none shows.
    QMessageBox *alertBox() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void buildLayout(bool onboarding);
    void showSection(AppSection section);
    QWidget *makeScreen(AppSection section);
    void retire(QWidget *widget);
    void contentAppeared();
    void syncAlert();
    void closeAlertBox();

    AppModel &m_model;
    RefreshScheduler *m_scheduler;
    QHBoxLayout *m_row;
    bool m_built = false;
    bool m_showsOnboarding = false;
    AppSection m_shownSection = AppSection::overview;
    QPointer<SidebarView> m_sidebar;
    QPointer<QWidget> m_content;
    bool m_appearancePending = false;
    QPointer<QMessageBox> m_alertBox;
    QUuid m_alertID;
};

} // namespace Pellistrander
