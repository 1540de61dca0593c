#include <QCoreApplication>
#include <TestWatchdog.h>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Some engine code uses Qt's event-free services (locale, settings); give it an application object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    TestWatchdog::install();
    return RUN_ALL_TESTS();
}
