#include <QStandardPaths>
#include <gtest/gtest.h>
#ifdef PALLAMO_TESTS_NEED_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#elif defined(PALLAMO_TESTS_NEED_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

// Test mode keeps QStandardPaths away from the developer's real data and settings.
int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
#if defined(PALLAMO_TESTS_NEED_WIDGETS) || defined(PALLAMO_TESTS_NEED_GUI)
    // Widget tests never need a display, not even when ctest lists them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
