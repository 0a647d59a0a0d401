#pragma once

#include "ShellStoreFixture.h"

#include "core/BackgroundPool.h"

#include <QApplication>
#include <QThreadPool>

// Until the shell's posted work, its background loads and its deletions are done, and what a
// last deletion left to repaint is painted.
inline void settleShell()
{
    for (int round = 0; round < 6; ++round) {
        backgroundPool()->waitForDone(5000);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QApplication::processEvents();
}

// `count` samples taken `seconds` apart on the fixture's clock, each settled.
inline void takeSamples(ShellStoreFixture& f, ActivityCaptureService& capture, int count, int seconds)
{
    for (int sample = 0; sample < count; ++sample) {
        f.now = f.now.addSecs(seconds);
        capture.captureNow();
        settleShell();
    }
}
