#include "app/dailyclose/DailyHandoffSourceOpening.h"

#include "app/dailyclose/DailyHandoffPagePresentation.h"

namespace DailyHandoffSourceOpening {

namespace {

const char* rawValue(DailyHandoffReportComponent component)
{
    switch (component) {
    case DailyHandoffReportComponent::mainAdvance:
        return "mainAdvance";
    case DailyHandoffReportComponent::reflections:
        return "reflections";
    case DailyHandoffReportComponent::tomorrowEntry:
        return "tomorrowEntry";
    }
    return "report";
}

} // namespace

QString cueLabel(DailyHandoffCueKind kind)
{
    switch (kind) {
    case DailyHandoffCueKind::uncertainty:
        return QStringLiteral("待确认的时间");
    case DailyHandoffCueKind::intentContact:
        return QStringLiteral("与 Todo 相关");
    case DailyHandoffCueKind::projectConcentration:
        return QStringLiteral("最集中的 Project");
    case DailyHandoffCueKind::continuousStretch:
        return QStringLiteral("最长的一段");
    case DailyHandoffCueKind::timeOfDayShape:
        return QStringLiteral("时间的分布");
    }
    return QStringLiteral("线索");
}

DailyHandoffSourceState forCue(const DailyHandoffCue& cue)
{
    DailyHandoffSourceState source;
    source.selectionID = QStringLiteral("cue.") + cue.id();
    source.sourceLabel = cueLabel(cue.kind);
    source.sourceText = cue.text;
    source.cueKind = cue.kind;
    source.sourceBlockIDs = cue.sourceBlockIDs;
    return source;
}

DailyHandoffSourceState forReport(DailyHandoffReportComponent component, std::size_t index, const QString& text,
    const std::vector<QUuid>& sourceBlockIDs)
{
    DailyHandoffSourceState source;
    source.selectionID = QStringLiteral("report.%1.%2").arg(QLatin1String(rawValue(component))).arg(index);
    source.sourceLabel = QStringLiteral("Ivra · ") + DailyHandoffAIReportPresentation::title(component);
    source.sourceText = text.trimmed();
    source.sourceBlockIDs = sourceBlockIDs;
    return source;
}

} // namespace DailyHandoffSourceOpening
