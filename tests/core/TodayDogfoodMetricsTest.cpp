#include "core/NotchMenuBarDogfoodSignals.h"
#include "core/TodayDogfoodMetrics.h"

#include "RecordTestSupport.h"

using namespace RecordTest;

namespace {

const QDateTime ten = utc(2025, 3, 5, 10, 0, 0);

CapturedActivityEvent event(QDateTime start, std::optional<QDateTime> end)
{
    CapturedActivityEvent e;
    e.id = QUuid::createUuidV5(QUuid(), start.toString(Qt::ISODateWithMs));
    e.startedAt = std::move(start);
    e.endedAt = std::move(end);
    return e;
}

// A block of the given length in seconds (negative: end before start), starting at ten.
TimeBlock block(double seconds, TimeBlockState state = TimeBlockState::confirmed,
    TimeBlockLabel label = TimeBlockLabel::coding, std::optional<Theme> theme = std::nullopt)
{
    TimeBlock b;
    b.id = QUuid::createUuidV5(QUuid(), QString::number(seconds));
    b.startAt = ten;
    b.endAt = ten.addMSecs(static_cast<qint64>(seconds * 1000));
    b.state = state;
    b.label = label;
    b.theme = std::move(theme);
    return b;
}

TimeBlockCorrectionSignal signal(TimeBlockCorrectionKind kind)
{
    TimeBlockCorrectionSignal s;
    s.kind = kind;
    s.happenedAt = ten;
    s.startAt = ten;
    return s;
}

TEST(TodayDogfoodMetrics, NothingGivesZeroEverywhere)
{
    EXPECT_EQ(TodayDogfoodMetrics::make({}, {}, {}, ten), TodayDogfoodMetrics {});
}

TEST(TodayDogfoodMetrics, EventLengthsAndActiveSpan)
{
    struct Case {
        const char* name;
        std::vector<CapturedActivityEvent> events;
        QDateTime now;
        double captured;
        double span;
    };
    const std::vector<Case> cases {
        { "open event, 0.4 s old", { event(ten, std::nullopt) }, ten.addMSecs(400), 1, 0.4 },
        { "two events with a gap",
            { event(utc(2025, 3, 5, 9, 0, 0), utc(2025, 3, 5, 9, 10, 0)),
                event(utc(2025, 3, 5, 11, 0, 0), utc(2025, 3, 5, 11, 5, 0)) },
            ten, 900, 7500 },
        { "unordered, open event reaches now",
            { event(utc(2025, 3, 5, 9, 30, 0), std::nullopt), event(utc(2025, 3, 5, 9, 0, 0), utc(2025, 3, 5, 9, 10, 0)) },
            ten, 1800 + 600, 3600 },
        { "event ending before it starts counts one second",
            { event(ten, ten.addSecs(-30)) }, ten, 1, 0 },
        // 18:00 at +08:00 is 10:00 UTC: moments count by their instants, whatever their zone.
        { "moments written at another offset",
            { event(QDateTime(QDate(2025, 3, 5), QTime(17, 0), Qt::OffsetFromUTC, 8 * 3600),
                  utc(2025, 3, 5, 9, 30, 0)),
                event(utc(2025, 3, 5, 9, 40, 0), QDateTime(QDate(2025, 3, 5), QTime(18, 0), Qt::OffsetFromUTC, 8 * 3600)) },
            ten.addSecs(600), 1800 + 1200, 3600 },
        // An invalid moment measures nothing (one second) and sorts before every valid one.
        { "an event with an invalid start", { event(QDateTime(), ten.addSecs(60)), event(ten, ten.addSecs(60)) },
            ten, 1 + 60, 0 },
    };
    for (const auto& c : cases) {
        const auto metrics = TodayDogfoodMetrics::make({}, c.events, {}, c.now);
        EXPECT_DOUBLE_EQ(metrics.capturedDuration, c.captured) << c.name;
        EXPECT_DOUBLE_EQ(metrics.activeSpan, c.span) << c.name;
        EXPECT_EQ(metrics.activityEventCount, static_cast<std::int64_t>(c.events.size())) << c.name;
    }
}

TEST(TodayDogfoodMetrics, BlockLengthFigures)
{
    const auto metrics = TodayDogfoodMetrics::make({ block(1200), block(60), block(600), block(120) }, {}, {}, ten);
    EXPECT_EQ(metrics.generatedBlockCount, 4);
    EXPECT_DOUBLE_EQ(metrics.averageBlockDuration, 495);
    EXPECT_DOUBLE_EQ(metrics.medianBlockDuration, 360);
    EXPECT_DOUBLE_EQ(metrics.longestBlockDuration, 1200);
    EXPECT_EQ(metrics.shortBlockCount, 2);

    const auto odd = TodayDogfoodMetrics::make({ block(300), block(299.5), block(-50) }, {}, {}, ten);
    EXPECT_DOUBLE_EQ(odd.medianBlockDuration, 299.5);
    EXPECT_DOUBLE_EQ(odd.longestBlockDuration, 300);
    EXPECT_EQ(odd.shortBlockCount, 2); // 299.5 and the backwards block, counted as 1 s
    EXPECT_DOUBLE_EQ(odd.averageBlockDuration, (300 + 299.5 + 1) / 3);

    TimeBlock open = block(0);
    open.endAt.reset();
    EXPECT_DOUBLE_EQ(TodayDogfoodMetrics::make({ open }, {}, {}, ten.addSecs(90)).longestBlockDuration, 90);
}

TEST(TodayDogfoodMetrics, ReviewCountsAndUnclassifiedTime)
{
    Theme unconfirmed;
    unconfirmed.colorToken = ThemeColorToken::unconfirmed;
    Theme focus;
    focus.colorToken = ThemeColorToken::focus;
    const std::vector<TimeBlock> blocks {
        block(100, TimeBlockState::confirmed, TimeBlockLabel::unclear), // confirmed and unclassified
        block(200, TimeBlockState::idle), // pending and unclassified
        block(400, TimeBlockState::deviated, TimeBlockLabel::coding, unconfirmed), // confirmed and unclassified
        block(800, TimeBlockState::needsConfirmation, TimeBlockLabel::coding, focus), // pending
        block(1600, TimeBlockState::mergeSuggested), // pending
        block(3200, TimeBlockState::recording), // neither
        block(6400, TimeBlockState::skipped, TimeBlockLabel::unclear), // left out entirely
    };
    const auto metrics = TodayDogfoodMetrics::make(blocks, {}, {}, ten);
    EXPECT_EQ(metrics.generatedBlockCount, 6);
    EXPECT_EQ(metrics.confirmedCount, 2);
    EXPECT_EQ(metrics.pendingCount, 3);
    EXPECT_DOUBLE_EQ(metrics.unclassifiedOrIdleDuration, 700);
    EXPECT_DOUBLE_EQ(metrics.longestBlockDuration, 3200);
    EXPECT_EQ(metrics.skippedCount, 1);
}

TEST(TodayDogfoodMetrics, CorrectionCountsAndSkipFallback)
{
    using enum TimeBlockCorrectionKind;
    const std::vector<TimeBlockCorrectionSignal> corrections { signal(rename), signal(rename), signal(split),
        signal(merge), signal(labelChange), signal(directionChange), signal(directionChange), signal(keepSeparate),
        signal(confirm), signal(idleFill) };
    const std::vector<TimeBlock> threeSkipped { block(60, TimeBlockState::skipped), block(60, TimeBlockState::skipped),
        block(60, TimeBlockState::skipped) };

    const auto noSkipSignal = TodayDogfoodMetrics::make(threeSkipped, {}, corrections, ten);
    EXPECT_EQ(noSkipSignal.renamedCount, 2);
    EXPECT_EQ(noSkipSignal.splitCount, 1);
    EXPECT_EQ(noSkipSignal.mergedCount, 1);
    EXPECT_EQ(noSkipSignal.labelChangedCount, 1);
    EXPECT_EQ(noSkipSignal.directionChangedCount, 2);
    EXPECT_EQ(noSkipSignal.skippedCount, 3);
    EXPECT_EQ(noSkipSignal.generatedBlockCount, 0);
    EXPECT_EQ(noSkipSignal.shortBlockCount, 0);

    std::vector<TimeBlockCorrectionSignal> withSkip = corrections;
    withSkip.push_back(signal(skip));
    EXPECT_EQ(TodayDogfoodMetrics::make(threeSkipped, {}, withSkip, ten).skippedCount, 1);
}

TEST(NotchMenuBarDogfoodSignals, StartAtZeroAndCompareEveryCounter)
{
    NotchMenuBarDogfoodSignals counters;
    EXPECT_EQ(counters, NotchMenuBarDogfoodSignals {});
    ++counters.menuBarFocusControls;
    EXPECT_NE(counters, NotchMenuBarDogfoodSignals {});
}

} // namespace
