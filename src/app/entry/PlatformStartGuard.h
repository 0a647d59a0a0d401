#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Qt aborts the process when its platform cannot connect (no X server at the display, no
// compositor). While one of these lives (around the making of the application object) that
// failure instead ends the process with one line on standard error and exit status 1; Qt's own
// messages of that moment are held back and written once the start went through.
class PlatformStartGuard {
public:
    explicit PlatformStartGuard(QString failureLine);
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

    // "pallamo: 无法连接到显示 :99，窗口无法打开。": the display the launch names (Qt's
    // "-display" option, else DISPLAY, else WAYLAND_DISPLAY).
    static QString unopenedDisplayLine(const QStringList& arguments, const QProcessEnvironment& environment);
};
