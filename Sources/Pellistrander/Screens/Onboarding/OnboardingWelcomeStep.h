#pragma once

#include <QWidget>

namespace Pellistrander {

class TagView;

// The first setup step: what the program does and the promise that nothing moves without the user's
// confirmation. Read-only; the frame around it does all navigation.
class OnboardingWelcomeStep : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingWelcomeStep(QWidget *parent = nullptr);

    // The tag names a setup opened again from the sidebar differently from the very first one.
    void setHasCompletedOnboarding(bool completed);

private:
    TagView *m_tag;
};

} // namespace Pellistrander
