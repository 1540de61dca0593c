#pragma once

#include <QWidget>

namespace Pellistrander {

class AppModel;

// Built afresh by the root view each time its section comes on screen; reads and changes state only
// through the model.
class ResiduesView : public QWidget {
    Q_OBJECT
public:
    explicit ResiduesView(AppModel &model, QWidget *parent = nullptr);

private:
    AppModel &m_model;
};

} // namespace Pellistrander
