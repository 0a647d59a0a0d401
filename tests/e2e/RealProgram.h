#pragma once

// The built `pallamo` on a temporary home, under the test's Xvfb with openbox, seen from
// outside as another program would see it. Tests that start the program derive from this.
#include "TestBuildPaths.h"
#include "support/X11Probe.h"
#include "ui/shell/ShellPainting.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

class RealProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")
            || !X11Probe::hasTools({ "xdotool", "openbox", "gdbus" }))
            GTEST_SKIP() << "needs an X display (QT_QPA_PLATFORM=xcb), openbox, xdotool and gdbus";
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(x.isOpen());
        ASSERT_TRUE(X11Probe::startWindowManager(windowManager, x));
        area = QGuiApplication::primaryScreen()->geometry();
        // The program's fonts, so laid-out positions match its own.
        ShellPainting::applyApplicationFont();
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.terminate();
            if (!program.waitForFinished(30000))
                program.kill();
        }
        program.waitForFinished(30000);
        if (windowManager.state() != QProcess::NotRunning) {
            windowManager.terminate();
            windowManager.waitForFinished(30000);
        }
    }

    QString path(const QString& relative) const { return home.filePath(relative); }

    // The preferences the program finds at its first start.
    void writePreferences(const QJsonObject& values)
    {
        QDir().mkpath(path(QStringLiteral("config/Pallamo")));
        QFile file(path(QStringLiteral("config/Pallamo/preferences.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(values).toJson());
    }

    static QJsonObject stored(const char* type, const QJsonValue& value)
    {
        return QJsonObject { { QStringLiteral("type"), QString::fromLatin1(type) }, { QStringLiteral("value"), value } };
    }

    // Its database, where the program will open it.
    QString databasePath() const { return path(QStringLiteral("data/Pallamo/pallamo.sqlite")); }

    // What the program is started with: the temporary home, on the test's display.
    QProcessEnvironment programEnvironment(const QProcessEnvironment& extra = {}) const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("HOME"), home.path());
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        e.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        e.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        e.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("state")));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const char* name : { "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID",
                 "QT_QPA_PLATFORMTHEME" })
            e.remove(QString::fromLatin1(name));
        for (const QString& name : extra.keys())
            e.insert(name, extra.value(name));
        return e;
    }

    void launch(const QProcessEnvironment& extra = {})
    {
        program.setProcessEnvironment(programEnvironment(extra));
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setStandardOutputFile(path(QStringLiteral("program.log")));
        program.start(QStringLiteral(PALLAMO_EXECUTABLE), {});
        ASSERT_TRUE(program.waitForStarted(30000));
    }

    QString programLog() const
    {
        QFile file(path(QStringLiteral("program.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The program's window of this exact title, once it is on screen.
    xcb_window_t waitForWindow(const QString& title, int ms = 60000)
    {
        xcb_window_t found = XCB_WINDOW_NONE;
        X11Probe::pumpUntil([&] {
            const QStringList windows = X11Probe::xdotool({ QStringLiteral("search"), QStringLiteral("--name"),
                                                       QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$') })
                                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& window : windows) {
                const auto id = xcb_window_t(window.toUInt());
                if (x.cardinal(id, "_NET_WM_PID") == quint32(program.processId()) && x.isViewable(id))
                    found = id;
            }
            return found != XCB_WINDOW_NONE;
        }, ms);
        return found;
    }

    // Whether a window of the program lies inside a window of the process `trayPid`, at any
    // depth: its icon docked in that XEmbed tray.
    bool trayHoldsIcon(quint32 trayPid)
    {
        const std::function<bool(xcb_window_t, bool)> holds = [&](xcb_window_t window, bool insideTray) {
            const std::optional<quint32> pid = x.cardinal(window, "_NET_WM_PID");
            if (insideTray && pid == quint32(program.processId()))
                return true;
            const bool inside = insideTray || pid == trayPid;
            for (const xcb_window_t child : x.children(window))
                if (holds(child, inside))
                    return true;
            return false;
        };
        return holds(x.root(), false);
    }

    QTemporaryDir home;
    X11Probe::Connection x;
    QProcess windowManager;
    QProcess program;
    QRect area;
};
