#include "wayland/support/SwaySessionTest.h"

#include "platform/linux/shortcuts/GlobalKeyBackend.h"
#include "platform/linux/wayland/WaylandBackendChoice.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

using SwayShortcutsTest = SwaySessionTest;

// A wlroots desktop has no global shortcuts portal: both shortcuts read unsupported, and no
// grab is tried through Xwayland.
TEST_F(SwayShortcutsTest, HeadlessSwayOffersNoGlobalShortcuts)
{
    const bool wayland
        = WaylandBackendChoice::isWaylandSession(sway.waylandDisplay, QStringLiteral("wayland"));
    ASSERT_TRUE(wayland);
    std::unique_ptr<GlobalKeyBackend> backend
        = GlobalKeyBackends::forSession(wayland, session->sessionBus(QStringLiteral("sway-shortcuts-test")));
    backend->bind({ { QStringLiteral("pallamo.shortcut.newTodo"),
                        QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_T), {} },
        { QStringLiteral("pallamo.shortcut.quickTimeBlockNote"),
            QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_M), {} } });
    EXPECT_EQ(backend->state(QStringLiteral("pallamo.shortcut.newTodo")), GlobalKeyState::unsupported);
    EXPECT_EQ(
        backend->state(QStringLiteral("pallamo.shortcut.quickTimeBlockNote")), GlobalKeyState::unsupported);
}
