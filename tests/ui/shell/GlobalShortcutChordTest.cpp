// Under Xvfb (QT_QPA_PLATFORM=xcb) with xdotool: a chord typed while another window is in
// front opens the quick-capture panel's todo composer. With PALLAMO_SCREENSHOT_DIR set the
// screen is saved as "global-shortcut-todo.png".
#include "ShellStoreFixture.h"

#include "app/preferences/PreferenceStore.h"
#include "app/shortcuts/GlobalShortcutCenter.h"
#include "app/shortcuts/StoredGlobalShortcutRegistry.h"
#include "platform/linux/shortcuts/X11GlobalKeyBackend.h"
#include "ui/shell/GlobalCapturePanelController.h"
#include "ui/shell/GlobalCapturePanelView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

template <typename Predicate> bool pumpUntil(Predicate done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

} // namespace

TEST(GlobalShortcutChordTest, TheTodoChordOverAnotherWindowOpensTheComposer)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb")
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs an X display (QT_QPA_PLATFORM=xcb) and xdotool";
    ShellStoreFixture f;
    GlobalCapturePanelController panel(*f.store, f.store->userDefaults());
    StoredGlobalShortcutRegistry registry(f.store->userDefaults(), std::make_unique<X11GlobalKeyBackend>());
    GlobalShortcutCenter center(*f.store, registry);
    center.start();
    ASSERT_EQ(registry.status(QLatin1String(GlobalShortcutRegistry::newTodo)),
        GlobalShortcutRegistry::Status::active);

    // Another window holds the keyboard.
    QWidget other;
    other.setWindowTitle(QStringLiteral("其他程序"));
    auto* layout = new QVBoxLayout(&other);
    layout->addWidget(new QLabel(QStringLiteral("另一个程序的窗口正在前台")));
    other.resize(640, 400);
    other.move(80, 80);
    other.show();
    other.activateWindow();
    pumpUntil([&] { return other.isActiveWindow(); }, 2000);

    QProcess::execute(
        QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+t") });
    ASSERT_TRUE(pumpUntil([&] { return panel.panel() && panel.panel()->isVisible(); }, 5000));
    ASSERT_TRUE(f.store->globalCaptureRequest() && f.store->globalCaptureRequest()->asTodo());
    ASSERT_NE(panel.content(), nullptr);
    EXPECT_NE(panel.content()->todoTitleField(), nullptr);

    const QString folder = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        pumpUntil([] { return false; }, 400);
        QProcess::execute(QStringLiteral("import"),
            { QStringLiteral("-window"), QStringLiteral("root"),
                folder + QStringLiteral("/global-shortcut-todo.png") });
    }
    center.stop();
    panel.close();
}
