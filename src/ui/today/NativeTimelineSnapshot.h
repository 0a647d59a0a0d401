#pragma once

#include "core/FocusSessionSource.h"
#include "core/FocusTimelineSession.h"
#include "core/Theme.h"
#include "core/TimeBlockState.h"

#include <QDateTime>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The one immutable value the day timeline is drawn from. The Today screen builds a new one
// for every store state; the timeline never reads the store. Every item lies inside
// [dayStart, dayEnd]; arrays keep the order they were produced in.
struct NativeTimelineSnapshot {
    struct Activity {
        QUuid id;
        QDateTime startAt;
        QDateTime endAt;
        QString appName;
        QString durationText;
        std::vector<QString> bundleIDs;

        friend bool operator==(const Activity&, const Activity&) = default;
    };

    struct Block {
        QUuid id;
        QDateTime startAt;
        QDateTime endAt;
        std::optional<QString> primaryText;
        std::optional<QString> metaText;
        std::optional<QString> detailText;
        QString timeRangeText;
        QString durationText;
        ThemeColorToken colorToken = ThemeColorToken::unconfirmed;
        std::optional<ThemeColorToken> secondaryColorToken;
        double primaryProjectFraction = 1.0;
        TimeBlockState state = TimeBlockState::needsConfirmation;
        bool usesDashedRail = false;
        std::vector<QString> confirmationOptions;

        friend bool operator==(const Block&, const Block&) = default;
    };

    struct Focus {
        QUuid id;
        QDateTime startAt;
        QDateTime endAt;
        FocusSessionSource source = FocusSessionSource::inferred;
        QString helpText;

        friend bool operator==(const Focus&, const Focus&) = default;
    };

    struct Break {
        QUuid id;
        QDateTime startAt;
        QDateTime endAt;
        QString helpText;

        friend bool operator==(const Break&, const Break&) = default;
    };

    QDateTime dayStart;
    QDateTime dayEnd;
    QDateTime now;
    std::vector<Activity> activities;
    std::vector<Block> blocks;
    std::vector<Focus> focuses;
    std::vector<Break> breaks;
    std::optional<QUuid> selectedBlockID;
    QSet<QUuid> selectedBlockIDs;
    std::optional<QUuid> selectedFocusID;
    std::uint64_t selectionFocusRevision = 0;

    friend bool operator==(const NativeTimelineSnapshot&, const NativeTimelineSnapshot&) = default;

    // 16 + p × max(day length, 1 s) / 3600 + 36; p is taken as given.
    double documentHeight(double pixelsPerHour) const;
    // The first block with that identifier, or null.
    const Block* block(const QUuid& id) const;
};

// The seven ways the timeline reports what the user did. The document view calls the
// creation, resize, selection and toggle callbacks itself; the scroll view turns hits into
// the others. A gesture ends in at most one of them.
struct NativeTimelineCallbacks {
    std::function<void(const QUuid&, const QPointF&)> selectActivity = [](const QUuid&, const QPointF&) {};
    std::function<void(const QUuid&)> selectBlock = [](const QUuid&) {};
    std::function<void(const QUuid&)> toggleBlockSelection = [](const QUuid&) {};
    std::function<void(const QDateTime&, const QDateTime&)> createManualBlock
        = [](const QDateTime&, const QDateTime&) {};
    std::function<void(const QUuid&, const QDateTime&, const QDateTime&)> resizeBlock
        = [](const QUuid&, const QDateTime&, const QDateTime&) {};
    std::function<void(const QUuid&, const QString&)> classifyIdle = [](const QUuid&, const QString&) {};
    std::function<void(const QUuid&)> selectFocus = [](const QUuid&) {};
};

// The vertical geometry and the lanes every part of the timeline computes positions with.
// Document coordinates grow downwards.
namespace NativeTimelineGeometry {

inline constexpr double topContentInset = 16; // AppSpacing::x4
inline constexpr double timeWidth = 48; // AppLayout::laneTimeWidth
inline constexpr double activityWidth = 120; // AppLayout::laneActivityWidth
inline constexpr double focusWidth = 72;
inline constexpr double blockLaneX = timeWidth + activityWidth; // 168
inline constexpr double minimumBlockLaneWidth = 120;

// y(t) = 16 + p × max(0, t − dayStart) / 3600; moments before the day sit at the inset.
double y(const QDateTime& moment, const QDateTime& dayStart, double pixelsPerHour);
// max(0, p × (b − a) / 3600).
double height(const QDateTime& from, const QDateTime& to, double pixelsPerHour);
// t(y) = dayStart + max(0, y − 16) / p × 3600 s, to the millisecond.
QDateTime moment(double y, const QDateTime& dayStart, double pixelsPerHour);

// The focus lane's left edge, held against the right edge: max(168, width − 72).
double focusLaneX(double viewportWidth);
// The drawn block lane: max(focusLaneX − 168, 120) wide.
double blockLaneWidth(double viewportWidth);
// The block lane's pointer area has no minimum width: max(focusLaneX − 168, 0).
double blockLanePointerWidth(double viewportWidth);

} // namespace NativeTimelineGeometry

// Turns the day's focus sessions into focus items, one per session in order.
namespace NativeTimelineFocusProjection {

// "手动开始" or "自动识别", " · ", and the duration; a running manual session ends at `now`.
std::vector<NativeTimelineSnapshot::Focus> make(const std::vector<FocusTimelineSession>& sessions,
    const QDateTime& now);

// "手动开始 · 25m" / "自动识别 · 1h 5m".
QString helpText(FocusSessionSource source, const QDateTime& startAt, const QDateTime& endAt);

} // namespace NativeTimelineFocusProjection
