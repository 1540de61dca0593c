#include "Model/AppModel.h"
#include "Shell/MainWindow.h"
#include "Shell/PellistranderApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    Pellistrander::PellistranderApp app(application);
    // The model outlives the window that shows it; its end waits for a running move or undo.
    Pellistrander::AppModel model;
    Pellistrander::MainWindow window(model);
    window.show();
    return QApplication::exec();
}
