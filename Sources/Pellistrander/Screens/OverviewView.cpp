/*
 * Sets up a named widget that refers to the model without owning it.
 */
#include "Screens/OverviewView.h"

#include "AppModel.h"

namespace Pellistrander {

OverviewView::OverviewView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("OverviewView"));
}

} // namespace Pellistrander
