#include "core/planning/DailyHandoffCueProjection.h"

#include "core/DefaultTodayData.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/CalendarSteps.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace DailyHandoffCueProjection {

namespace {

constexpr double intentContactMinimum = 1800;
constexpr double concentrationMinimum = 1800;
constexpr double concentrationShare = 0.35;
constexpr double stretchMinimum = 3600;
constexpr double shapeMinimum = 5400;
constexpr double shapeShare = 0.5;

struct ClippedBlock {
    const TimeBlock* block;
    QDateTime start;
    QDateTime end;

    double seconds() const { return static_cast<double>(start.msecsTo(end)) / 1000.0; }
    std::optional<QUuid> projectID() const
    {
        return block->theme ? std::optional(block->theme->id) : std::nullopt;
    }
};

using Clipped = std::vector<ClippedBlock>;

double seconds(const QDateTime& from, const QDateTime& to)
{
    return static_cast<double>(from.msecsTo(to)) / 1000.0;
}

QString percentText(double share)
{
    return QString::number(static_cast<long long>(std::round(share * 100.0)));
}

DailyHandoffCue cue(DailyHandoffCueKind kind, QString text, const std::vector<const ClippedBlock*>& sources)
{
    DailyHandoffCue result;
    result.kind = kind;
    result.text = std::move(text);
    result.isUncertainty = kind == DailyHandoffCueKind::uncertainty;
    DateInterval range { sources.front()->start, sources.front()->end };
    for (const ClippedBlock* source : sources) {
        result.sourceBlockIDs.push_back(source->block->id);
        range.start = std::min(range.start, source->start);
        range.end = std::max(range.end, source->end);
    }
    result.sourceRange = range;
    return result;
}

std::vector<const ClippedBlock*> byClippedStart(std::vector<const ClippedBlock*> pieces)
{
    std::stable_sort(pieces.begin(), pieces.end(),
        [](const ClippedBlock* a, const ClippedBlock* b) { return a->start < b->start; });
    return pieces;
}

// Case and diacritics folded, then the runs of letters and numbers joined by single
// spaces, so 「杂项」 and 杂项 read the same and 杂 项 does not.
QString normalizedProjectName(const QString& name)
{
    const QString decomposed = name.normalized(QString::NormalizationForm_D);
    QString folded;
    for (const char32_t c : decomposed.toUcs4()) {
        if (QChar::category(c) == QChar::Mark_NonSpacing)
            continue;
        folded += QString::fromUcs4(&c, 1);
    }
    folded = folded.toCaseFolded();
    QStringList runs;
    QString run;
    for (const char32_t c : folded.toUcs4()) {
        if (QChar::isLetterOrNumber(c)) {
            run += QString::fromUcs4(&c, 1);
        } else if (!run.isEmpty()) {
            runs.append(run);
            run.clear();
        }
    }
    if (!run.isEmpty())
        runs.append(run);
    return runs.join(QLatin1Char(' '));
}

bool isCatchAllProject(const Theme& theme)
{
    static const std::set<QString> catchAll { QStringLiteral("未归类"), QStringLiteral("杂项"), QStringLiteral("分心") };
    return catchAll.contains(normalizedProjectName(theme.name));
}

std::optional<DailyHandoffCue> uncertaintyCue(const Clipped& clipped)
{
    std::vector<const ClippedBlock*> waiting;
    double total = 0;
    for (const ClippedBlock& piece : clipped) {
        const TimeBlockState state = piece.block->state;
        if (state == TimeBlockState::needsConfirmation || state == TimeBlockState::idle
            || state == TimeBlockState::mergeSuggested) {
            waiting.push_back(&piece);
            total += piece.seconds(); // overlaps count twice: this is not visible time
        }
    }
    if (waiting.empty())
        return std::nullopt;
    return cue(DailyHandoffCueKind::uncertainty,
        QStringLiteral("%1 段时间仍待确认 · 共 %2").arg(waiting.size()).arg(durationText(total)), waiting);
}

std::optional<DailyHandoffCue> intentContactCue(
    const Clipped& clipped, const std::vector<ActionTodo>& todos, const QDateTime& now, const Calendar& calendar)
{
    const QString todayKey = ActionFeedbackCalendar::dayKey(now, calendar);
    const ActionTodo* chosen = nullptr;
    std::vector<const ClippedBlock*> chosenBlocks;
    double chosenTime = 0;
    for (const ActionTodo& todo : todos) {
        if (!todo.isOpenOnDay(todayKey) || !todo.projectID)
            continue;
        std::vector<const ClippedBlock*> blocks;
        double time = 0;
        for (const ClippedBlock& piece : clipped) {
            if (piece.projectID() == todo.projectID) {
                blocks.push_back(&piece);
                time += piece.seconds();
            }
        }
        if (blocks.empty() || time < intentContactMinimum)
            continue;
        if (!chosen || time > chosenTime) {
            chosen = &todo;
            chosenBlocks = std::move(blocks);
            chosenTime = time;
        }
    }
    if (!chosen)
        return std::nullopt;
    return cue(DailyHandoffCueKind::intentContact,
        QStringLiteral("Todo「%1」的 Project「%2」今天实际有 %3")
            .arg(chosen->title, chosenBlocks.front()->block->theme->name, durationText(chosenTime)),
        chosenBlocks);
}

// A project's time is the sum of its own clipped blocks, against the union of all visible
// time: overlapping blocks of one project can take its share past 100%.
std::optional<DailyHandoffCue> projectConcentrationCue(const Clipped& clipped, double unionSeconds)
{
    if (unionSeconds <= 0)
        return std::nullopt;
    std::vector<QUuid> order;
    std::map<QUuid, std::vector<const ClippedBlock*>> groups;
    for (const ClippedBlock& piece : clipped) {
        if (!piece.block->theme || isCatchAllProject(*piece.block->theme))
            continue;
        auto& group = groups[piece.block->theme->id];
        if (group.empty())
            order.push_back(piece.block->theme->id);
        group.push_back(&piece);
    }
    const std::vector<const ClippedBlock*>* chosen = nullptr;
    double chosenTime = 0;
    for (const QUuid& project : order) {
        const auto& group = groups[project];
        // Overlapping blocks of one project each count whole: the share can pass 100 %.
        double time = 0;
        for (const ClippedBlock* piece : group)
            time += piece->seconds();
        if (time < concentrationMinimum || time / unionSeconds < concentrationShare)
            continue;
        if (!chosen || time > chosenTime) {
            chosen = &group;
            chosenTime = time;
        }
    }
    if (!chosen)
        return std::nullopt;
    return cue(DailyHandoffCueKind::projectConcentration,
        QStringLiteral("「%1」占今天可见时间的 %2（%3%）")
            .arg(chosen->front()->block->theme->name, durationText(chosenTime), percentText(chosenTime / unionSeconds)),
        byClippedStart(*chosen));
}

std::optional<DailyHandoffCue> continuousStretchCue(const Clipped& clipped, const Calendar& calendar)
{
    const ClippedBlock* chosen = nullptr;
    for (const ClippedBlock& piece : clipped) {
        if (piece.seconds() >= stretchMinimum && (!chosen || piece.seconds() > chosen->seconds()))
            chosen = &piece;
    }
    if (!chosen)
        return std::nullopt;
    const TimeBlockLabel label = chosen->block->label;
    const bool named = std::find(selectableTimeBlockLabels.begin(), selectableTimeBlockLabels.end(), label)
        != selectableTimeBlockLabels.end();
    const QString phrase = (named ? directionDisplayName(label) : QString()) + QStringLiteral("时间块");
    return cue(DailyHandoffCueKind::continuousStretch,
        QStringLiteral("%1-%2 是一段持续 %3 的%4")
            .arg(DefaultTodayData::timeString(chosen->start, calendar), DefaultTodayData::timeString(chosen->end, calendar),
                durationText(chosen->seconds()), phrase),
        { chosen });
}

std::optional<DailyHandoffCue> timeOfDayShapeCue(
    const Clipped& clipped, double unionSeconds, const DateInterval& day, const Calendar& calendar)
{
    if (unionSeconds <= 0)
        return std::nullopt;
    const QDateTime noon = calendar.dateBySettingTime(12, 0, 0, day.start).value_or(day.start.addSecs(43200));
    const QDateTime evening = calendar.dateBySettingTime(18, 0, 0, day.start).value_or(day.start.addSecs(64800));
    const struct {
        const char16_t* name;
        QDateTime start;
        QDateTime end;
    } segments[] = { { u"上午", day.start, noon }, { u"下午", noon, evening }, { u"晚上", evening, day.end } };

    const char16_t* chosenName = nullptr;
    std::vector<const ClippedBlock*> chosenBlocks;
    double chosenTime = 0;
    for (const auto& segment : segments) {
        std::vector<const ClippedBlock*> members;
        std::vector<std::pair<QDateTime, QDateTime>> cuts;
        for (const ClippedBlock& piece : clipped) {
            const QDateTime start = std::max(piece.start, segment.start);
            const QDateTime end = std::min(piece.end, segment.end);
            if (end > start) {
                members.push_back(&piece);
                cuts.emplace_back(start, end);
            }
        }
        const double time = unionDuration(std::move(cuts));
        if (time < shapeMinimum || time / unionSeconds < shapeShare)
            continue;
        if (!chosenName || time > chosenTime) {
            chosenName = segment.name;
            chosenBlocks = std::move(members);
            chosenTime = time;
        }
    }
    if (!chosenName)
        return std::nullopt;
    return cue(DailyHandoffCueKind::timeOfDayShape,
        QStringLiteral("%1集中了今天可见时间的 %2%（%3）")
            .arg(QString::fromUtf16(chosenName), percentText(chosenTime / unionSeconds), durationText(chosenTime)),
        byClippedStart(std::move(chosenBlocks)));
}

std::set<QUuid> sourceSet(const DailyHandoffCue& cue)
{
    return { cue.sourceBlockIDs.begin(), cue.sourceBlockIDs.end() };
}

} // namespace

QString durationText(double seconds)
{
    const double minutesValue = std::isfinite(seconds) ? std::trunc(seconds / 60.0) : 0.0;
    const long long minutes = minutesValue > 0 ? static_cast<long long>(minutesValue) : 0;
    if (minutes < 60)
        return QStringLiteral("%1m").arg(minutes);
    if (minutes % 60 == 0)
        return QStringLiteral("%1h").arg(minutes / 60);
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
}

double unionDuration(std::vector<std::pair<QDateTime, QDateTime>> intervals)
{
    std::stable_sort(
        intervals.begin(), intervals.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    double total = 0;
    std::optional<std::pair<QDateTime, QDateTime>> run;
    for (const auto& [start, end] : intervals) {
        if (end <= start)
            continue;
        if (run && start <= run->second) {
            run->second = std::max(run->second, end);
            continue;
        }
        if (run)
            total += seconds(run->first, run->second);
        run = std::pair { start, end };
    }
    if (run)
        total += seconds(run->first, run->second);
    return total;
}

std::vector<DailyHandoffCue> make(
    const std::vector<TimeBlock>& blocks, const std::vector<ActionTodo>& todos, const QDateTime& now, const Calendar& calendar)
{
    std::vector<const TimeBlock*> visible;
    for (const TimeBlock& block : blocks) {
        if (block.isVisibleInZedeRivi())
            visible.push_back(&block);
    }
    if (visible.empty())
        return {};
    std::stable_sort(visible.begin(), visible.end(), [](const TimeBlock* a, const TimeBlock* b) {
        if (a->startAt != b->startAt)
            return a->startAt < b->startAt;
        return Json::uuidText(a->id) < Json::uuidText(b->id);
    });

    // The calendar day of now, midnight to midnight; a calendar without an answer gives no cues.
    const auto dayStart = CalendarSteps::startOfDay(calendar, now);
    const auto nextDay = dayStart ? CalendarSteps::addingDays(calendar, 1, *dayStart) : std::nullopt;
    const auto dayEnd = nextDay ? CalendarSteps::startOfDay(calendar, *nextDay) : std::nullopt;
    if (!dayEnd)
        return {};
    const DateInterval day { *dayStart, *dayEnd };
    Clipped clipped;
    for (const TimeBlock* block : visible) {
        const QDateTime start = std::max(block->startAt, day.start);
        const QDateTime end = std::min(block->endAt.value_or(now), day.end);
        if (end > start)
            clipped.push_back({ block, start, end });
    }
    if (clipped.empty())
        return {};

    std::vector<std::pair<QDateTime, QDateTime>> intervals;
    for (const ClippedBlock& piece : clipped)
        intervals.emplace_back(piece.start, piece.end);
    const double unionSeconds = unionDuration(std::move(intervals));

    const std::optional<DailyHandoffCue> candidates[] = {
        uncertaintyCue(clipped),
        intentContactCue(clipped, todos, now, calendar),
        projectConcentrationCue(clipped, unionSeconds),
        continuousStretchCue(clipped, calendar),
        timeOfDayShapeCue(clipped, unionSeconds, day, calendar),
    };
    std::vector<DailyHandoffCue> selected;
    for (const auto& candidate : candidates) {
        if (selected.size() == 3)
            break;
        if (!candidate)
            continue;
        const bool repeats = std::any_of(selected.begin(), selected.end(), [&](const DailyHandoffCue& chosen) {
            return chosen.kind == candidate->kind || sourceSet(chosen) == sourceSet(*candidate);
        });
        if (!repeats)
            selected.push_back(*candidate);
    }
    return selected;
}

} // namespace DailyHandoffCueProjection
