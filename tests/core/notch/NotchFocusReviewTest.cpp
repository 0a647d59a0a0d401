#include "core/notch/NotchFocusReview.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QDateTime t0 = QDateTime(QDate(2025, 3, 5), QTime(2, 0), QTimeZone::utc());

FocusSession session(int seconds, double paused, bool ended = true)
{
    return FocusSession(QUuid::createUuid(), t0, ended ? std::optional(t0.addSecs(seconds)) : std::nullopt,
        FocusScene::develop, SoundMode::focus, FocusDuration::m25, std::nullopt, paused, false, std::nullopt,
        std::nullopt);
}

TimeBlock block(int from, int to, const char* title, TimeBlockState state = TimeBlockState::confirmed,
    bool edited = true)
{
    TimeBlock b;
    b.id = QUuid::createUuid();
    b.startAt = t0.addSecs(from);
    b.endAt = t0.addSecs(to);
    b.title = QString::fromUtf8(title);
    b.state = state;
    b.isUserEdited = edited;
    Theme theme;
    theme.id = QUuid::createUuid();
    theme.name = QString::fromUtf8(title).trimmed();
    b.theme = theme;
    return b;
}

ActivityEventApp app(const char* name, std::optional<QString> bundle, std::optional<double> seconds)
{
    return ActivityEventApp { QString::fromUtf8(name), std::move(bundle), std::nullopt, seconds };
}

ActivityEvent event(int from, int to, std::vector<ActivityEventApp> apps, bool idle = false)
{
    ActivityEvent e;
    e.id = QUuid::createUuid();
    e.startAt = t0.addSecs(from);
    e.endAt = t0.addSecs(to);
    e.apps = std::move(apps);
    e.isIdle = idle;
    return e;
}

} // namespace

TEST(NotchFocusReviewTest, DurationIsWallTimeLessPauses)
{
    struct Case {
        int seconds;
        double paused;
        bool ended;
        double duration;
        const char* text;
    };
    const std::vector<Case> cases {
        { 1500, 300, true, 1200, "20:00" },
        { 3725, 0, true, 3725, "1:02:05" },
        { 1500, 0, false, 0, "00:00" },
        { 600, 900, true, 0, "00:00" },
    };
    for (const Case& c : cases) {
        const auto review = NotchFocusReviewProjection::make(session(c.seconds, c.paused, c.ended), {}, {}, 3);
        EXPECT_EQ(review.duration, c.duration);
        EXPECT_EQ(review.durationText, QString::fromUtf8(c.text));
    }
}

TEST(NotchFocusReviewTest, TheDominantBlockGivesIntentionAndProject)
{
    const FocusSession s = session(1800, 0);
    // Equal overlaps: the earlier in the list wins.
    auto review = NotchFocusReviewProjection::make(s, { block(0, 600, "写周报"), block(600, 1200, "回邮件") }, {}, 3);
    EXPECT_EQ(review.intention, QStringLiteral("写周报"));
    // A skipped block covering everything is ignored.
    review = NotchFocusReviewProjection::make(
        s, { block(-100, 2000, "跳过", TimeBlockState::skipped), block(100, 400, "  设计评审 ") }, {}, 3);
    EXPECT_EQ(review.intention, QStringLiteral("设计评审"));
    ASSERT_TRUE(review.project);
    EXPECT_EQ(review.project->name, QStringLiteral("设计评审"));
    // Placeholder titles and blocks the user never edited state no intention; the project stays.
    for (const TimeBlock& b : { block(0, 1800, "待确认"), block(0, 1800, "写代码", TimeBlockState::confirmed, false) }) {
        review = NotchFocusReviewProjection::make(s, { b }, {}, 3);
        EXPECT_FALSE(review.intention);
        EXPECT_TRUE(review.project);
    }
    // Without an end nothing dominates.
    EXPECT_FALSE(NotchFocusReviewProjection::make(session(1800, 0, false), { block(-10, 10, "x") }, {}, 3).project);
    // The session's own intention wins over the block's title, even over an unedited block.
    FocusSession intended = s;
    intended.intention = QStringLiteral("读完第三章");
    for (const TimeBlock& b : { block(0, 1800, "写周报"), block(0, 1800, "写代码", TimeBlockState::confirmed, false) }) {
        review = NotchFocusReviewProjection::make(intended, { b }, {}, 3);
        EXPECT_EQ(review.intention, QStringLiteral("读完第三章"));
        EXPECT_EQ(review.project, b.theme);
    }
}

TEST(NotchFocusReviewTest, ActivitiesAreSharedByTheirPartInsideTheSession)
{
    // The session is [0, 1800]; the event [1500, 2100] lies half inside.
    const FocusSession s = session(1800, 0);
    const auto review = NotchFocusReviewProjection::make(s,
        {},
        { event(1500, 2100,
              { app("Xcode", QStringLiteral("com.a.xcode"), 400), app("终端", QStringLiteral("com.a.term"), 200),
                  app("Safari", std::nullopt, std::nullopt) }),
            event(0, 100, { app("Xcode", QStringLiteral("com.a.xcode"), 100) }),
            event(200, 900, { app("视频", std::nullopt, 700) }, true),
            event(1800, 1800, { app("瞬间", std::nullopt, std::nullopt) }) },
        5);
    ASSERT_EQ(review.activities.size(), 3u);
    EXPECT_EQ(review.activities[0], (NotchFocusActivityItem { QStringLiteral("Safari"), std::nullopt, 300 }));
    EXPECT_EQ(review.activities[1], (NotchFocusActivityItem { QStringLiteral("Xcode"), QStringLiteral("com.a.xcode"), 300 }));
    EXPECT_EQ(review.activities[2].duration, 100);
}

TEST(NotchFocusReviewTest, TheLimitKeepsTheLargestAndNamesBreakTies)
{
    const FocusSession s = session(1000, 0);
    std::vector<ActivityEventApp> apps { app("b", std::nullopt, 50), app("a", std::nullopt, 50),
        app("c", std::nullopt, 500), app("d", std::nullopt, 10), app("a", std::nullopt, 5) };
    const auto review = NotchFocusReviewProjection::make(s, {}, { event(0, 1000, apps) }, 3);
    ASSERT_EQ(review.activities.size(), 3u);
    EXPECT_EQ(review.activities[0].name, QStringLiteral("c"));
    // Two apps with the same name and no bundle are one item: a = 55.
    EXPECT_EQ(review.activities[1], (NotchFocusActivityItem { QStringLiteral("a"), std::nullopt, 55 }));
    EXPECT_EQ(review.activities[2].name, QStringLiteral("b"));
    EXPECT_TRUE(NotchFocusReviewProjection::make(s, {}, { event(0, 1000, apps) }, 0).activities.empty());
}
