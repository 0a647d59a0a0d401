#pragma once

// A Qt window in its own process (`wayland_test_window`): with platform "wayland" it is a
// native Wayland client whose app id is `appId`; with "xcb" an X11 client (Xwayland) whose
// WM_CLASS is appId/appId. Reads commands on stdin: "title <text>" sets the title, "quit".

#include "wayland/support/TestProcesses.h"

#include <QProcessEnvironment>
#include <QString>

#include <memory>

class TestWindow {
public:
    // environment: the session's, plus WAYLAND_DISPLAY or DISPLAY of the compositor.
    // Waits up to 10 s for the window to be shown; null when it is not (the reason and the
    // window's output in processes.lastError()). An X11 window is shown once Xwayland maps it:
    // the compositor may list it a little later.
    static std::unique_ptr<TestWindow> start(TestProcesses& processes, const QString& logFolder,
        QProcessEnvironment environment, const QString& platform, const QString& appId, const QString& title);
    qint64 pid() const;
    void setTitle(const QString& title);
    void quit();
    QString log() const; // what the window printed so far

private:
    TestWindow(TestProcesses& processes, qint64 pid);

    TestProcesses& m_processes;
    qint64 m_pid;
};
