// The platform the application asks Qt for: X11 unless the user chose one.
#include "shell/KestrevaneMain.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace kestrevane;

TEST(KestrevaneMain, SelectsX11UnlessThePlatformIsSet) {
    const std::vector<std::pair<QString, QString>> cases = {
        {QString(), QStringLiteral("xcb")},
        {QStringLiteral("wayland"), QStringLiteral("wayland")},
        {QStringLiteral("offscreen"), QStringLiteral("offscreen")},
        {QStringLiteral("xcb"), QStringLiteral("xcb")},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before.toStdString());
        testsupport::ScopedEnv platform("QT_QPA_PLATFORM", before);
        KestrevaneMain::selectX11Platform();
        EXPECT_EQ(qEnvironmentVariable("QT_QPA_PLATFORM"), after);
    }
    {
        testsupport::ScopedEnv platform("QT_QPA_PLATFORM", QString());
        ASSERT_TRUE(qunsetenv("QT_QPA_PLATFORM"));
        KestrevaneMain::selectX11Platform();
        EXPECT_EQ(qEnvironmentVariable("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
}
