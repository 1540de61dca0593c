#include "Model/AppModel.h"
#include "Shell/MainWindow.h"
#include "Shell/PellistranderApp.h"
#include "Shell/SingleInstance.h"

#include <QApplication>
#include <QDebug>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    Pellistrander::PellistranderApp app(application);
    // One window at a time: a second start shows the first one's window instead. A guard that cannot
    // be used never stops the start; it is said on the terminal.
    Pellistrander::SingleInstance instance;
    if (!instance.claim()) {
        qInfo().noquote() << QStringLiteral("Тавио уже запущен: его окно выведено вперёд.");
        return 0;
    }
    if (!instance.warning().isEmpty())
        qWarning().noquote() << QStringLiteral("Тавио запускается без проверки второй копии.")
                             << instance.warning();
    // The model outlives the window that shows it; its end waits for a running move or undo.
    Pellistrander::AppModel model;
    Pellistrander::MainWindow window(model);
    QObject::connect(&instance, &Pellistrander::SingleInstance::activationRequested, &window,
        [&window] { Pellistrander::SingleInstance::bringToFront(window); });
    window.fitToScreen();
    window.show();
    return QApplication::exec();
}
