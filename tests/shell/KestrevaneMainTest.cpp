// The platform the application asks Qt for: X11 unless the user chose one; pictures sent in the
// connection unless the user chose otherwise.
#include "shell/KestrevaneMain.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace kestrevane;

// Qt reads QT_QPA_PLATFORM while QGuiApplication is constructed, so the choice counts only if it
// is made before that. The test checks the variable alone and starts no application of its own.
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
        // Removing the variable after the guard has taken it covers a truly unset variable, apart
        // from the null QString case in the table above. Both must end as xcb.
        ASSERT_TRUE(qunsetenv("QT_QPA_PLATFORM"));
        KestrevaneMain::selectX11Platform();
        EXPECT_EQ(qEnvironmentVariable("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
}

TEST(KestrevaneMain, SendsPicturesInTheConnectionUnlessTheUserChose) {
    {
        testsupport::ScopedEnv transfer("QT_XCB_NO_MITSHM", QString());
        ASSERT_TRUE(qunsetenv("QT_XCB_NO_MITSHM"));
        KestrevaneMain::chooseImageTransfer();
        EXPECT_EQ(qEnvironmentVariable("QT_XCB_NO_MITSHM"), QStringLiteral("1"));
    }
    for (const QString& chosen : {QStringLiteral("0"), QString()}) {
        SCOPED_TRACE(chosen.toStdString());
        testsupport::ScopedEnv transfer("QT_XCB_NO_MITSHM", chosen);
        KestrevaneMain::chooseImageTransfer();
        EXPECT_EQ(qEnvironmentVariable("QT_XCB_NO_MITSHM"), chosen);
        // A null QString compares equal to an empty one, so the comparison above would also pass
        // if the variable had been removed. This check tells set but empty from unset.
        EXPECT_TRUE(qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"));
    }
}
