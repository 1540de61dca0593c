#pragma once

#include <QWidget>

class QScrollArea;

namespace Pellistrander {

class AppModel;
class OnboardingAccessStep;
class OnboardingReadyStep;
class OnboardingStepIndicator;
class OnboardingWelcomeStep;
class RefreshScheduler;
class StyledButton;
class ThemedLabel;

// The first-run setup and the setup assistant: the whole window, a brand panel at the left and, at the
// right, three steps (welcome, access, ready) with their header and footer navigation. Built afresh by
// the root view each time it comes on screen, so every opening starts again; reads and changes state
// only through the model. Leaving it, from any step, is always finishOnboarding(true).
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStepColumnMaxWidth = 760;

    explicit OnboardingView(AppModel &model, QWidget *parent = nullptr);

    // 0 welcome, 1 access, any other value ready.
    int step() const { return m_step; }
    bool didSetInitialStep() const { return m_didSetInitialStep; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeRightPanel();
    void setStep(int step);
    void refresh();
    QString primaryButtonTitle() const;
    void primaryClicked();

    AppModel &m_model;
    // One refresh per event-loop turn, however many of the values it shows the model assigned.
    RefreshScheduler *m_scheduler;
    int m_step = 0;
    bool m_didSetInitialStep = false;

    OnboardingStepIndicator *m_indicator = nullptr;
    ThemedLabel *m_stepLabel = nullptr;
    StyledButton *m_leaveButton = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_stepColumn = nullptr;
    OnboardingWelcomeStep *m_welcome = nullptr;
    OnboardingAccessStep *m_access = nullptr;
    OnboardingReadyStep *m_ready = nullptr;
    StyledButton *m_backButton = nullptr;
    ThemedLabel *m_stepNote = nullptr;
    StyledButton *m_primaryButton = nullptr;
};

} // namespace Pellistrander
