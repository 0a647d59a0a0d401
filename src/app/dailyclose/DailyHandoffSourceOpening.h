#pragma once

#include "app/online/reports/DailyHandoffReport.h"
#include "app/online/ReportStates.h"
#include "app/store/DailyHandoffSourceState.h"
#include "core/planning/DailyHandoffCue.h"

// The source trips the handoff page offers: one per cue of the close and one per report
// statement with source blocks. Each is a source state in the overlay phase without its day,
// which the store's opener fills in from the draft.
namespace DailyHandoffSourceOpening {

// The cue's id, a short label of its kind, its sentence and its blocks.
DailyHandoffSourceState forCue(const DailyHandoffCue& cue);
// "report.<component>.<index>", "Ivra · " and the component's name, the statement's text.
DailyHandoffSourceState forReport(DailyHandoffReportComponent component, std::size_t index, const QString& text,
    const std::vector<QUuid>& sourceBlockIDs);
// The cue kind's label: "待确认的时间", "与 Todo 相关", "最集中的 Project", "最长的一段", "时间的分布".
QString cueLabel(DailyHandoffCueKind kind);

inline const char* locateTitle = "在时间流中定位";

} // namespace DailyHandoffSourceOpening
