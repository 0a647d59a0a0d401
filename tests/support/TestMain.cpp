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

#if defined(PALLAMO_TESTS_NEED_WIDGETS) || defined(PALLAMO_TESTS_NEED_GUI)
#include <QFont>
#include <QGuiApplication>

namespace {

// A test that sets the application's font (the screenshots take the interface's) leaves it as
// it found it: the next test in the same process starts with the font it would start with alone.
class ApplicationFontKept : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { m_font = QGuiApplication::font(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (!(QGuiApplication::font() == m_font))
            QGuiApplication::setFont(m_font);
    }

private:
    QFont m_font;
};

} // namespace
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
#if defined(PALLAMO_TESTS_NEED_WIDGETS) || defined(PALLAMO_TESTS_NEED_GUI)
    ::testing::UnitTest::GetInstance()->listeners().Append(new ApplicationFontKept);
#endif
    return RUN_ALL_TESTS();
}
