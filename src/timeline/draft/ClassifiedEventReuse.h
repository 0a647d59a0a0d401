#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/ClosedDateRange.h"
#include "core/Theme.h"
#include "timeline/ClassifiedEvent.h"
#include "timeline/DeclaredFocusContexts.h"
#include "timeline/draft/GroupDrafts.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class EventLabelRecognizing;

// The classified events of the last draft of a day, kept so that the next minute's draft
// recognises and classifies only the events that are new or changed. An event's result is
// taken again only when everything it was made from is the same: the captured event (every
// field a draft reads, its texts stored alike, its moments in UTC), the interval it counts
// for, and the context below; and only when the recognizer says its result is repeatable. Holds the last draft's events only, so it never outgrows one day; another
// context drops all of it.
class ClassifiedEventReuse {
public:
    // What a result depends on besides its event. The recognizer is named by address: whoever
    // replaces a recognizer calls forget(), since a new one may take the old one's address.
    struct Context {
        const EventLabelRecognizing* recognizer = nullptr;
        std::vector<Theme> themes;
        DisplayCorrectionProjection corrections;
        ClosedDateRange range;

        friend bool operator==(const Context&, const Context&) = default;
    };

    // Moments in milliseconds since the epoch.
    struct Entry {
        qint64 start = 0; // the counted interval
        qint64 end = 0;
        qint64 ownStart = 0; // the captured event's own, in UTC
        std::optional<qint64> ownEnd;
        // The result it was kept for (its event holds every field of the captured one but
        // the metadata) is in `idle`, else in `active`.
        bool idle = false;
        std::uint32_t at = 0; // its position there
    };

    void forget() { *this = ClassifiedEventReuse(); }

    // For the draft: the kept context and entries, in the order of the last draft's events.
    std::optional<Context> context;
    std::vector<Entry> entries;
    // The last draft's classified events, the active and the idle ones apart, as the draft
    // was given them (see ClassifiedDay). The next draft edits them in place where nobody
    // else holds them any more, rather than copy the day again.
    std::shared_ptr<std::vector<ClassifiedEvent>> active;
    std::shared_ptr<std::vector<ClassifiedEvent>> idle;
    // Where the last draft cut the runs of those arrays, once it has.
    std::shared_ptr<RunCuts> cuts;
    // What the last draft made of those groups.
    std::shared_ptr<GroupDrafts> groupDrafts;
};
