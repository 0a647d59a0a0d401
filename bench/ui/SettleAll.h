#pragma once

#include "core/BackgroundPool.h"

#include <QApplication>
#include <QThreadPool>

// Until nothing posted, queued or handed to a thread pool (Qt's or the program's) is left.
inline void settleAll()
{
    for (int round = 0; round < 8; ++round) {
        QThreadPool::globalInstance()->waitForDone(10000);
        backgroundPool()->waitForDone(10000);
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents);
        if (QThreadPool::globalInstance()->activeThreadCount() == 0 && backgroundPool()->activeThreadCount() == 0)
            break;
    }
}
