/*
 * Builds a bare widget that takes the model and sets its object name.
 */
#include "Screens/JournalView.h"

#include "AppModel.h"

namespace Pellistrander {

JournalView::JournalView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("JournalView"));
}

} // namespace Pellistrander
