#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/DirectionLabel.h"
#include "core/FocusActivitySpan.h"
#include "core/FocusSession.h"
#include "core/TimeBlock.h"
#include "core/TimeBlockLabel.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

// Moments of one day (2026-03-05, UTC) and small records for the focus rules.
namespace FocusTest {

inline QDateTime at(int h, int m, int s = 0, int ms = 0)
{
    return QDateTime(QDate(2026, 3, 5), QTime(h, m, s, ms), Qt::UTC);
}

inline QUuid id(int n)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

inline QUuid labelOf(TimeBlockLabel label) { return *stableDirectionLabelID(label); }

// Coding and research count for focus and breaks; entertainment does neither.
inline std::vector<DirectionLabel> labels()
{
    auto make = [](TimeBlockLabel label, const char* name, bool eligible) {
        DirectionLabel d;
        d.id = labelOf(label);
        d.name = QString::fromUtf8(name);
        d.isFocusEligible = eligible;
        d.isBreakDetectionEligible = eligible;
        d.systemLabel = label;
        return d;
    };
    return { make(TimeBlockLabel::coding, "编程", true), make(TimeBlockLabel::research, "调研", true),
        make(TimeBlockLabel::entertainment, "娱乐", false) };
}

inline const QUuid coding = labelOf(TimeBlockLabel::coding);
inline const QUuid browsing = labelOf(TimeBlockLabel::entertainment);

inline FocusActivitySpan span(int event, std::optional<QUuid> label, QDateTime from, QDateTime to,
    bool idle = false, std::optional<QString> app = QStringLiteral("Editor"))
{
    FocusActivitySpan s;
    s.id = id(1000 + event);
    s.sourceEventID = id(event);
    s.startedAt = std::move(from);
    s.endedAt = std::move(to);
    s.labelID = label;
    s.appName = idle ? std::nullopt : app;
    s.isIdle = idle;
    s.isBreakEligibleIdle = idle;
    return s;
}

inline CapturedActivityEvent event(int n, CapturedActivityEventType type, QDateTime from,
    std::optional<QDateTime> to, QString app = QStringLiteral("Editor"))
{
    CapturedActivityEvent e;
    e.id = id(n);
    e.eventType = type;
    e.startedAt = std::move(from);
    e.endedAt = std::move(to);
    e.appName = app;
    return e;
}

inline TimeBlock block(int n, TimeBlockLabel label, QDateTime from, std::optional<QDateTime> to,
    TimeBlockState state = TimeBlockState::confirmed)
{
    TimeBlock b;
    b.id = id(500 + n);
    b.startAt = std::move(from);
    b.endAt = std::move(to);
    b.label = label;
    b.state = state;
    return b;
}

inline FocusSession session(int n, QDateTime start, std::optional<QDateTime> end,
    FocusDuration duration = FocusDuration::open, std::optional<QDateTime> pausedAt = std::nullopt,
    double paused = 0)
{
    return FocusSession(id(900 + n), std::move(start), std::move(end), FocusScene::develop, SoundMode::deep,
        duration, std::move(pausedAt), paused, false, std::nullopt, std::nullopt);
}

} // namespace FocusTest
