/*
 * Keeps a reference to the model and names the widget, building no content.
 */
#include "Screens/OnboardingView.h"

#include "AppModel.h"

namespace Pellistrander {

OnboardingView::OnboardingView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("OnboardingView"));
}

} // namespace Pellistrander
