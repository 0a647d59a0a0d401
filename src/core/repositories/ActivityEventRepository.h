#pragma once

#include "core/CapturedActivityEvent.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <vector>

// Storage of captured activity events. Events are identified by `id` alone: appending an
// event whose id is stored replaces the stored values. Ranges are [from, to).
class ActivityEventRepository {
public:
    virtual ~ActivityEventRepository() = default;

    virtual void appendActivityEvent(const CapturedActivityEvent& event) = 0;
    // Sets every given pair into the stored event's metadata; false when no event has the id.
    virtual bool mergeActivityEventMetadata(const QUuid& eventID, const std::map<QString, QString>& metadata) = 0;
    // Events that start in the range.
    virtual std::vector<CapturedActivityEvent> loadActivityEvents(const QDateTime& from, const QDateTime& to) = 0;
    // Events that overlap the range (an open event counts from its start onward).
    virtual std::vector<CapturedActivityEvent> loadActivityEventsOverlapping(const QDateTime& from, const QDateTime& to)
        = 0;
    // Deletes the events that start in the range.
    virtual void deleteActivityEvents(const QDateTime& from, const QDateTime& to) = 0;
    // Deletes the event with the id; nothing happens when none has it.
    virtual void deleteActivityEvent(const QUuid& id) = 0;

    // A repository may bring appended events to the disk after the append returns. `failure`:
    // why that failed, while it does; `unsynced`, once per failure: the events whose last
    // append it did not bring there, to be appended again.
    struct AppendedEventSync {
        std::optional<QString> failure;
        std::vector<CapturedActivityEvent> unsynced;
    };
    virtual AppendedEventSync takeAppendedEventSync() { return {}; }
    // Returns once every event appended so far is on the disk or failed to get there.
    virtual void syncAppendedEvents() {}
};
