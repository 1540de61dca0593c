/*
 * Creates a bare widget that is given the application model and an object name.
 */
#include "Screens/DuplicatesView.h"

#include "AppModel.h"

namespace Pellistrander {

DuplicatesView::DuplicatesView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("DuplicatesView"));
}

} // namespace Pellistrander
