/*
 * Sets up a named widget that refers to the model without owning it.
 */
#include "Screens/ResiduesView.h"

#include "AppModel.h"

namespace Pellistrander {

ResiduesView::ResiduesView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("ResiduesView"));
}

} // namespace Pellistrander
