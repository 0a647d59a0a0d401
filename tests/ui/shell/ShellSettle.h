#pragma once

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
