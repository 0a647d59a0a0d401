#pragma once

#include "core/Calendar.h"
#include "core/TimeBlock.h"
#include "core/TodayZedeRiviViewState.h"
#include "ui/today/NativeTimelineSnapshot.h"

#include <QDateTime>
#include <QSet>
#include <QUuid>

#include <cstdint>
#include <optional>

// Turns the displayed day into the timeline's snapshot: items clipped to the 03:00 day,
// project colours resolved through the day's projects, and every text the timeline shows.
// It only reads its arguments.
namespace NativeTimelineSnapshotBuilder {

struct Input {
    const TodayZedeRiviViewState* day = nullptr; // the store's todayFlow
    QDateTime timelineNow;
    bool isToday = false;
    QSet<QUuid> selectedTimeBlockIDs;
    std::uint64_t selectionFocusRevision = 0;
};

NativeTimelineSnapshot make(const Input& input, const Calendar& calendar);

// "手动添加" for a block just drawn by hand, else the timeline title rule (none for a plain
// "待确认": the lane draws no title line then).
std::optional<QString> timelinePrimaryText(const TimeBlock& block);
// The status text (unless settled or equal to the title) and the "A 13% · B 87%" split.
std::optional<QString> blockMetaText(const TimeBlock& block);
// The idle question, or "正在生成描述…" while a recording block's description is made.
std::optional<QString> blockDetailText(const TimeBlock& block, const QDateTime& timelineNow);

} // namespace NativeTimelineSnapshotBuilder
