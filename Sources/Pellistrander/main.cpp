#include "Model/AppModel.h"
#include "Shell/MainWindow.h"
#include "Shell/PellistranderApp.h"
#include "Shell/SingleInstance.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    Pellistrander::PellistranderApp app(application);
    // One program at a time writes the journal: a second start shows the first one's window instead.
    Pellistrander::SingleInstance instance;
    if (!instance.claim())
        return 0;
    // The model outlives the window that shows it; its end waits for a running move or undo.
    Pellistrander::AppModel model;
    Pellistrander::MainWindow window(model);
    QObject::connect(&instance, &Pellistrander::SingleInstance::activationRequested, &window,
        [&window] { Pellistrander::SingleInstance::bringToFront(window); });
    window.show();
    return QApplication::exec();
}
