// Test entry: one QApplication (offscreen) for every test, a fixed zone and locale by default.
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
