// The start-up worker begins only once the C library's locale is the environment's: the
// application object sets that locale as it is built, which must not overlap the worker's reads
// of it (fontconfig reads its numbers through localeconv()).
#include "shell/StartupWarmUp.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace kestrevane;

TEST(StartupWarmUp, TheWorkerFindsTheEnvironmentsLocaleAlreadySet) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // As in a process whose application object is not yet built: the C locale, while the
    // environment names another (the one locale every C library here has).
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    std::string seen;
    {
        testsupport::ScopedEnv all("LC_ALL", QStringLiteral("C.UTF-8"));
        StartupWarmUp warmUp([&seen] { seen = std::setlocale(LC_ALL, nullptr); });
        warmUp.start();
        warmUp.start();  // once only
    }  // the worker is waited for
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(seen, "C.UTF-8");
}
