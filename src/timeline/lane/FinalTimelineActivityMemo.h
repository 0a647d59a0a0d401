#pragma once

#include "core/ActivityEvent.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

// The activity lane's entries of the last projection, each with all its block's entry read:
// the block's start and clipped end in milliseconds and its candidate application events
// (identifier, clipped span, name, bundle). A block reading the same again has the same
// entry; only its moments are taken anew from the block, and its duration text unless the
// block lasts as long as before.
class FinalTimelineActivityMemo {
public:
    struct Candidate {
        QUuid id;
        qint64 start = 0;
        qint64 end = 0;
        std::optional<QString> appName;
        std::optional<QString> bundleId;
    };

    struct Kept {
        qint64 start = 0;
        qint64 clippedEnd = 0;
        std::vector<Candidate> candidates;
        std::optional<ActivityEvent> entry; // none: no application was used inside
        // The entry's duration text and the milliseconds from the block's start to its end
        // it was made of.
        std::optional<std::pair<qint64, QString>> durationText;
    };

    // By block identifier; holds the blocks of the last projection only.
    QHash<QUuid, Kept> blocks;
};
