#include "ui/focus/FocusPresentation.h"

#include "core/BreakSessionClock.h"
#include "core/DefaultTodayData.h"
#include "core/FocusSessionClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Nearest whole second, halves away from zero, negatives (and non-finite values) as 0.
std::int64_t wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    const double rounded = std::round(seconds);
    if (rounded >= static_cast<double>(std::numeric_limits<std::int64_t>::max() / 2))
        return std::numeric_limits<std::int64_t>::max() / 2;
    return static_cast<std::int64_t>(rounded);
}

QString twoFields(std::int64_t a, std::int64_t b)
{
    return QStringLiteral("%1:%2").arg(a, 2, 10, QLatin1Char('0')).arg(b, 2, 10, QLatin1Char('0'));
}

const QString noPlanNote = QStringLiteral("不设时长 · 自然结束");
const QString pausedNote = QStringLiteral("已暂停 · 随时继续");

} // namespace

namespace FocusDial {

QString clockString(double seconds)
{
    const std::int64_t s = wholeSeconds(seconds);
    return twoFields(s / 60, s % 60);
}

QString elapsedClock(double seconds)
{
    const std::int64_t s = wholeSeconds(seconds);
    if (s < 3600)
        return twoFields(s / 60, s % 60);
    return QStringLiteral("%1:%2").arg(s / 3600).arg(twoFields((s % 3600) / 60, s % 60));
}

FocusDialState state(const std::optional<FocusSession>& session, FocusPhase phase, const QDateTime& now)
{
    if (!session)
        return { 0, QStringLiteral("00:00"), QStringLiteral("已专注"), noPlanNote };
    const double elapsed = FocusSessionClock::elapsed(*session, now);
    const bool paused = phase == FocusPhase::paused;
    const auto planned = FocusDurations::seconds(session->plannedDuration);
    if (!planned) {
        return { std::min(elapsed / 3000.0, 1.0), elapsedClock(elapsed), QStringLiteral("已专注"),
            paused ? pausedNote : noPlanNote };
    }
    const double plannedSeconds = static_cast<double>(*planned);
    const double remaining = plannedSeconds - elapsed;
    FocusDialState result;
    if (remaining > 0) {
        result.progress = remaining / plannedSeconds;
        result.clockText = clockString(remaining);
        result.captionText = QStringLiteral("剩余");
    } else {
        result.clockText = QStringLiteral("00:00");
        result.captionText = QStringLiteral("已结束");
    }
    if (paused)
        result.noteText = pausedNote;
    else if (remaining <= 0)
        result.noteText = QStringLiteral("计时结束");
    else
        result.noteText = QStringLiteral("预期 %1 · 到点结束").arg(Json::enumName(session->plannedDuration));
    return result;
}

} // namespace FocusDial

QString FlowBoardPosition::stateLabel() const
{
    const QString horizontal = x < 0.4 ? QStringLiteral("流动") : x > 0.6 ? QStringLiteral("结构") : QStringLiteral("平衡");
    const QString vertical = y < 0.4 ? QStringLiteral("轻松") : y > 0.6 ? QStringLiteral("强烈") : QStringLiteral("平衡");
    const QString balanced = QStringLiteral("平衡");
    if (horizontal == balanced && vertical == balanced)
        return balanced;
    return horizontal + QStringLiteral(" · ") + vertical;
}

namespace FlowPad {

double clamp01(double value)
{
    if (!(value > 0))
        return 0;
    return value > 1 ? 1 : value;
}

namespace {
double innerWidth(const QSizeF& size, const Insets& insets)
{
    return std::max(size.width() - insets.leading - insets.trailing, 1.0);
}
double innerHeight(const QSizeF& size, const Insets& insets)
{
    return std::max(size.height() - insets.top - insets.bottom, 1.0);
}
} // namespace

QPointF thumbPoint(const FlowBoardPosition& position, const QSizeF& size, const Insets& insets)
{
    return { insets.leading + innerWidth(size, insets) * position.x,
        insets.top + innerHeight(size, insets) * (1 - position.y) };
}

FlowBoardPosition positionAt(const QPointF& point, const QSizeF& size, const Insets& insets)
{
    return { clamp01((point.x() - insets.leading) / innerWidth(size, insets)),
        clamp01(1 - (point.y() - insets.top) / innerHeight(size, insets)) };
}

FlowBoardPosition nudged(const FlowBoardPosition& position, double dx, double dy)
{
    return { clamp01(position.x + dx), clamp01(position.y + dy) };
}

std::vector<QLineF> waveformBars(const QSizeF& size, const Insets& insets)
{
    const double v = size.width() - insets.leading - insets.trailing;
    const int n = static_cast<int>(std::trunc(v / 9));
    const int count = n > 18 ? n : 18;
    const double amplitude = std::min(size.height() * 0.28, 50.0);
    std::vector<QLineF> bars;
    bars.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double x = insets.leading + v * i / (count - 1);
        const double half = (amplitude * std::abs(std::sin(0.83 * i) * std::cos(0.31 * i)) + 8) / 2;
        bars.emplace_back(x, size.height() / 2 - half, x, size.height() / 2 + half);
    }
    return bars;
}

} // namespace FlowPad

namespace FocusScreenPresentation {

QStringList currentActivityNames(const std::vector<ActivityEvent>& events, const QDateTime& now)
{
    const ActivityEvent* current = nullptr;
    for (const ActivityEvent& e : events) {
        if (e.isIdle || e.startAt > now || e.endAt < now)
            continue;
        if (!current || e.startAt > current->startAt)
            current = &e;
    }
    if (!current)
        return {};
    QStringList candidates;
    if (current->apps.empty())
        candidates << current->appName;
    for (const ActivityEventApp& app : current->apps)
        candidates << app.name;
    QStringList names;
    for (const QString& candidate : candidates) {
        const QString name = candidate.trimmed();
        if (name.isEmpty() || names.contains(name) || names.size() >= 3)
            continue;
        names << name;
    }
    return names;
}

QString currentActivityText(const QStringList& names)
{
    if (names.isEmpty())
        return QStringLiteral("当前活动暂不可用");
    return QStringLiteral("当前活动 · ") + names.join(QStringLiteral(" / "));
}

QString displayIntention(const std::optional<FocusSession>& session, const QString& fieldText)
{
    if (session && session->intention)
        return *session->intention;
    return fieldText.trimmed();
}

std::optional<Theme> activeFocusProject(const std::optional<FocusSession>& session, const std::vector<Theme>& themes)
{
    if (!session || !session->projectID)
        return std::nullopt;
    for (const Theme& theme : themes) {
        if (theme.id == *session->projectID && !theme.isArchived)
            return theme;
    }
    return std::nullopt;
}

FlowBoardPosition restoredPosition(float x, float y)
{
    return { FlowPad::clamp01(static_cast<double>(x)), FlowPad::clamp01(static_cast<double>(y)) };
}

QString topBarDate(const QString& dateTitle)
{
    QString text = dateTitle;
    return text.remove(QStringLiteral("今天 · "));
}

QString durationClock(FocusDuration duration)
{
    if (const auto m = FocusDurations::minutes(duration))
        return QStringLiteral("%1:00").arg(*m, 2, 10, QLatin1Char('0'));
    return QStringLiteral("∞");
}

QString durationCaption(FocusDuration duration)
{
    return duration == FocusDuration::open ? QStringLiteral("自然结束") : QStringLiteral("到点结束");
}

QString durationMenuTitle(FocusDuration duration) { return FocusDurations::displayText(duration); }

QString durationAccessibleName(FocusDuration duration)
{
    return QStringLiteral("时长，") + durationMenuTitle(duration);
}

QString startButtonText(SoundMode sound) { return QStringLiteral("开始专注 · ") + SoundModes::title(sound); }

QString restButtonText(const std::optional<BreakSession>& rest, const QDateTime& now)
{
    if (!rest)
        return QStringLiteral("休息 5 分钟");
    return QStringLiteral("休息中 ") + BreakSessionClock::compactText(*rest, now) + QStringLiteral(" · 结束休息");
}

QString statusText(FocusPhase phase)
{
    return phase == FocusPhase::paused ? QStringLiteral("已暂停") : QStringLiteral("专注中");
}

QString heroIntention(const QString& intention)
{
    return intention.isEmpty() ? QStringLiteral("这段专注") : intention;
}

QString detailText(const std::optional<FocusSession>& session, const Calendar& calendar)
{
    if (!session)
        return {};
    return DefaultTodayData::timeString(session->startedAt, calendar) + QStringLiteral(" 开始 · ")
        + Json::enumName(session->plannedDuration);
}

QStringList evidenceChips(const std::optional<FocusSession>& session, const QStringList& activityNames)
{
    if (!session)
        return {};
    QStringList chips = activityNames;
    chips << QStringLiteral("声音 ") + SoundModes::title(session->sound);
    return chips;
}

int clockPixelSize(const QString& clockText) { return clockText.size() <= 5 ? 42 : 34; }

QString soundSymbol(SoundMode sound)
{
    switch (sound) {
    case SoundMode::focus:
        return QStringLiteral("circle.dotted");
    case SoundMode::deep:
        return QStringLiteral("waveform");
    case SoundMode::calm:
        return QStringLiteral("drop");
    case SoundMode::rest:
        return QStringLiteral("moon");
    case SoundMode::flow:
        return QStringLiteral("waveform.path.ecg");
    case SoundMode::silent:
        return QStringLiteral("speaker.slash");
    }
    return {};
}

QString flowTitleAccessibleName(const FlowBoardPosition& position)
{
    return QStringLiteral("Flow，可塑声场，") + position.stateLabel();
}

} // namespace FocusScreenPresentation
