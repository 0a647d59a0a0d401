#pragma once

#include "core/DirectionViewState.h"
#include "core/insights/InsightProjection.h"

#include <QUuid>

// Small ranges in Shanghai: blocks by local clock times, projects and directions by name.
namespace InsightFixtures {

inline Calendar calendar() { return Calendar(QStringLiteral("Asia/Shanghai")); }

inline QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return *calendar().date(year, month, day, hour, minute, second);
}

// Thursday 5 March 2026.
inline QDateTime today(int hour, int minute = 0, int second = 0) { return at(2026, 3, 5, hour, minute, second); }

inline QUuid id(int n) { return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'))); }

inline Theme project(int n, const QString& name, ThemeColorToken token = ThemeColorToken::research)
{
    return Theme { id(1000 + n), name, token, false };
}

inline TimeBlock block(int n, QDateTime start, std::optional<QDateTime> end,
    std::optional<Theme> theme = std::nullopt, TimeBlockLabel label = TimeBlockLabel::coding,
    TimeBlockState state = TimeBlockState::confirmed)
{
    TimeBlock b;
    b.id = id(n);
    b.startAt = std::move(start);
    b.endAt = std::move(end);
    b.title = QStringLiteral("块 %1").arg(n);
    b.theme = std::move(theme);
    b.label = label;
    b.state = state;
    return b;
}

inline FocusSession manualSession(int n, QDateTime start, std::optional<QDateTime> end, double pausedSeconds = 0)
{
    return FocusSession(id(n), std::move(start), std::move(end), FocusScene::writing, SoundMode::calm,
        FocusDuration::m45, std::nullopt, pausedSeconds, false, std::nullopt, std::nullopt);
}

inline InsightRangeSelection day(const QDateTime& anchor, const QDateTime& now)
{
    return InsightRangeSelection::make(InsightRange::day, anchor, now, calendar());
}

inline InsightRangeSelection week(const QDateTime& anchor, const QDateTime& now)
{
    return InsightRangeSelection::make(InsightRange::week, anchor, now, calendar());
}

inline InsightProjection project(const InsightRangeSelection& selection, std::vector<TimeBlock> blocks,
    std::vector<Direction> directions = {}, std::vector<ProjectedFocusSession> sessions = {})
{
    InsightRangeSnapshot snapshot { selection, std::move(blocks), std::move(sessions) };
    DirectionViewState state;
    state.directions = std::move(directions);
    return InsightProjection::make(snapshot, state, calendar());
}

inline Direction direction(const Theme& theme, std::optional<DirectionExpectation> expectation,
    DirectionKind kind = DirectionKind::invest)
{
    Direction d;
    d.id = theme.id;
    d.name = theme.name;
    d.colorToken = theme.colorToken;
    d.kind = kind;
    d.expectation = std::move(expectation);
    return d;
}

} // namespace InsightFixtures
