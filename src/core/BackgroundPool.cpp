#include "core/BackgroundPool.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

QThreadPool* backgroundPool()
{
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setObjectName(QStringLiteral("pallamo-background"));
        made->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return made;
    }();
    return pool;
}
