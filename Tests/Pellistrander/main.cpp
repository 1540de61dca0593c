#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <TestWatchdog.h>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps its own settings (the file dialog's state) under the config folder of the first test
    // that used them, and writes them there again after that test removed its home: they go here
    // instead, for the whole run, and go with it.
    QTemporaryDir qtSettings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qtSettings.path());
    // Without a runtime folder Qt makes one of its own in the temporary folder and leaves it there.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    TestWatchdog::install();
    return RUN_ALL_TESTS();
}
