#include "TestBuildPaths.h"
#include "wayland/support/SwaySessionTest.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#ifndef PALLAMO_EXECUTABLE
#error "the test needs the program's path"
#endif

using SwayTopPanelTest = SwaySessionTest;

// Without a layer shell for Qt 6 the program's top panel under a Wayland compositor is an
// ordinary window that the compositor places (an xdg toplevel in sway's tree, where a layer
// surface would never appear), and the program's log says so.
TEST_F(SwayTopPanelTest, TheTopPanelIsAnOrdinaryWindowAndTheLogSaysWhy)
{
    // A user past the first run: the top panel waits for it.
    const QString config = session->home() + QStringLiteral("/.config/Pallamo");
    ASSERT_TRUE(QDir().mkpath(config));
    QFile preferences(config + QStringLiteral("/preferences.json"));
    ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
    preferences.write(QJsonDocument(QJsonObject { { QStringLiteral("pallamo.onboarding.completed"),
                                        QJsonObject { { QStringLiteral("type"), QStringLiteral("bool") },
                                            { QStringLiteral("value"), true } } } })
                          .toJson());
    preferences.close();
    QProcessEnvironment environment = sway.environment(*session);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.remove(QStringLiteral("DISPLAY"));
    const qint64 program
        = processes.start({ QStringLiteral(PALLAMO_EXECUTABLE), {}, environment, QStringLiteral("pallamo.log") },
            session->root());
    ASSERT_GT(program, 0) << processes.lastError().toStdString();

    EXPECT_TRUE(TestSession::waitFor(
        [&] { return processes.logOf(program).contains(QStringLiteral("top panel is an ordinary window on Wayland")); },
        60000))
        << processes.logOf(program).toStdString();
    std::optional<QJsonObject> panel;
    EXPECT_TRUE(TestSession::waitFor(
        [&] {
            panel = swayWindow(sway, [](const QJsonObject& node) {
                return node.value(QStringLiteral("name")).toString() == QStringLiteral("Pallamo Notch");
            });
            return panel.has_value();
        },
        60000))
        << processes.logOf(program).toStdString();
    if (panel) {
        EXPECT_EQ(panel->value(QStringLiteral("shell")).toString(), QStringLiteral("xdg_shell"));
        EXPECT_EQ(panel->value(QStringLiteral("app_id")).toString(), QStringLiteral("app.pallamo.Pallamo"));
        // It asks only for the surface's size, not for the 684-wide strip down the screen;
        // sway tiles it where it likes.
        const QJsonObject own = panel->value(QStringLiteral("geometry")).toObject();
        EXPECT_GT(own.value(QStringLiteral("width")).toInt(), 0);
        EXPECT_LT(own.value(QStringLiteral("width")).toInt(), 684);
        EXPECT_LT(own.value(QStringLiteral("height")).toInt(), 100);
    }
    processes.stop(program);
}
