/*
 * Checks that QApplication came up on Qt's offscreen platform, without a display.
 */
#include <QApplication>
#include <gtest/gtest.h>

TEST(Application, RunsUnderTheOffscreenPlatform)
{
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}
