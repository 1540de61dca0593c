/*
 * Sets up a widget that holds the model by reference, so the model must outlive it.
 */
#include "Screens/ApplicationsView.h"

#include "AppModel.h"

namespace Pellistrander {

ApplicationsView::ApplicationsView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("ApplicationsView"));
}

} // namespace Pellistrander
