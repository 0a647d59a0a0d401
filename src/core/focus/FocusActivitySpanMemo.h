#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/FocusActivitySpan.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The raw pieces of each event at the last build of a day's activity spans, in the order the
// events were cut, each with all its pieces read: the event's identifier, type, name and
// host, its span in milliseconds (an open one to that build's `now`) and the kept blocks
// reaching it, in the blocks' given order, each as far as it reaches into the event. An event at the same place reading the same again
// has the same pieces; a minute that only adds events at the end finds every earlier one.
class FocusActivitySpanMemo {
public:
    struct Reach {
        std::int64_t start = 0;
        std::int64_t end = 0;
        std::optional<QUuid> labelID;

        friend bool operator==(const Reach&, const Reach&) = default;
    };

    struct Kept {
        QUuid id;
        std::int64_t start = 0;
        std::int64_t end = 0;
        CapturedActivityEventType type = CapturedActivityEventType::appActive;
        std::optional<QString> appName;
        std::optional<QUrl> url; // the host below was read from it
        std::optional<QString> domain;
        std::vector<Reach> reach;
        std::vector<FocusActivitySpan> pieces;
    };

    std::vector<Kept> events;
    // Whether the last build's pieces, in order, were normal.
    bool lastPiecesNormal = false;
    // How many leading spans the last build gave as the one before it did, field by field.
    std::size_t spansAsLastBuild = 0;
};
