#pragma once

#include "core/ActivityEvent.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <vector>

// `count` back-to-back six-second events from `start`, spread over forty applications: the
// busy day the widget benches measure against.
inline void appendBenchEvents(std::vector<ActivityEvent>& events, const QDateTime& start, int count)
{
    for (int i = 0; i < count; ++i) {
        ActivityEvent e;
        e.id = QUuid::createUuid();
        e.startAt = start.addSecs(i * 6);
        e.endAt = e.startAt.addSecs(6);
        e.appName = QStringLiteral("App %1").arg(i % 40);
        e.apps = { ActivityEventApp { e.appName, std::nullopt, std::nullopt, 6.0 } };
        events.push_back(e);
    }
}
