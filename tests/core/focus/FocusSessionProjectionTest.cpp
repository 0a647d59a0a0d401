#include "FocusTestSupport.h"

#include "core/focus/FocusSessionProjection.h"
#include "core/focus/FocusSessionProjectionCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace FocusTest;
namespace P = FocusSessionProjection;

namespace {

InferredFocusSession inferred(int n, QDateTime from, QDateTime to, bool withEvidence = false)
{
    InferredFocusSession s { id(700 + n), std::move(from), std::move(to), std::nullopt };
    if (withEvidence) {
        FocusInferenceEvidenceSnapshot e;
        e.eligibleShare = 0.9;
        e.switchCount = 4;
        e.apps = { { QStringLiteral("Editor"), 600 } };
        s.evidence = e;
    }
    return s;
}

BreakSession breakOf(BreakSessionSource source, QDateTime from, QDateTime to)
{
    return { id(800), std::move(from), std::move(to), source, std::nullopt, std::nullopt };
}

std::vector<QUuid> ids(const std::vector<FocusTimelineSession>& sessions)
{
    std::vector<QUuid> out;
    for (const auto& s : sessions)
        out.push_back(s.id());
    return out;
}

} // namespace

TEST(FocusSessionProjection, ScoreOfAShare)
{
    const std::vector<std::pair<double, int>> cases { { 0.125, 13 }, { 0.5, 50 }, { -0.2, 0 }, { 1.7, 100 },
        { std::numeric_limits<double>::quiet_NaN(), 0 }, { std::numeric_limits<double>::infinity(), 0 } };
    for (const auto& [share, score] : cases)
        EXPECT_EQ(P::score(share), score) << share;
}

TEST(FocusSessionProjection, TimelineKeepsManualFirstAndDropsWhatOverlaps)
{
    struct Case {
        const char* name;
        std::vector<FocusSession> manual;
        std::vector<InferredFocusSession> inferred;
        std::vector<BreakSession> breaks;
        std::vector<QUuid> expected;
    };
    const std::vector<Case> cases {
        { "an inferred session touching a manual one stays", { session(1, at(10, 0), at(10, 30)) },
            { inferred(1, at(9, 0), at(10, 0)) }, {}, { id(701), id(901) } },
        { "an inferred session overlapping a manual one by a moment goes whole",
            { session(1, at(10, 0), at(10, 30)) }, { inferred(1, at(9, 0), at(10, 0, 1)) }, {}, { id(901) } },
        { "a manual session inside a kept one is hidden but still removes inferred ones",
            { session(1, at(10, 0), at(11, 0)), session(2, at(10, 30), at(11, 30)) },
            { inferred(1, at(11, 10), at(11, 40)) }, {}, { id(901) } },
        { "an empty manual session is neither shown nor removes anything",
            { session(1, at(10, 0), at(10, 0)) }, { inferred(1, at(9, 30), at(10, 30)) }, {}, { id(701) } },
        { "a running manual session lasts until now", { session(1, at(10, 0), std::nullopt) },
            { inferred(1, at(10, 40), at(11, 0)) }, {}, { id(901) } },
        { "a manual break removes an inferred session, an automatic one does not", {},
            { inferred(1, at(9, 0), at(9, 30)), inferred(2, at(10, 0), at(10, 30)) },
            { breakOf(BreakSessionSource::manual, at(9, 10), at(9, 15)),
                breakOf(BreakSessionSource::automatic, at(10, 10), at(10, 15)) },
            { id(702) } },
        { "of two overlapping inferred sessions the first in order stays", {},
            { inferred(2, at(9, 10), at(9, 40)), inferred(1, at(9, 0), at(9, 30)) }, {}, { id(701) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(P::timelineSessions(c.manual, c.inferred, c.breaks, at(10, 50))), c.expected);
    }
}

TEST(FocusSessionProjection, ReconcileKeepsStoredStartAndEvidence)
{
    const auto storedWithEvidence = inferred(1, at(9, 0), at(9, 30), true);
    auto freshLater = inferred(1, at(9, 0), at(9, 50));
    freshLater.evidence = FocusInferenceEvidenceSnapshot {};
    const auto storedBare = inferred(2, at(11, 0), at(11, 30));
    auto freshEarlier = inferred(2, at(11, 0), at(11, 20), true);
    const auto freshNew = inferred(3, at(8, 0), at(8, 20));
    const auto out = P::reconcileInferredSessions(
        { storedBare, storedWithEvidence }, { freshEarlier, freshLater, freshNew });
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], freshNew);
    EXPECT_EQ(out[1].endedAt, at(9, 50));
    EXPECT_EQ(out[1].evidence, storedWithEvidence.evidence);
    EXPECT_EQ(out[2].endedAt, at(11, 30));
    EXPECT_EQ(out[2].evidence, freshEarlier.evidence);
}

TEST(FocusSessionProjection, ProjectMeasuresTheActivityInsideTheSession)
{
    auto browsingSpan = span(2, browsing, at(10, 20), at(10, 30), false, QStringLiteral("Browser"));
    browsingSpan.domain = QStringLiteral("video.example");
    const std::vector<FocusActivitySpan> spans { span(1, coding, at(9, 50), at(10, 20)), browsingSpan,
        span(3, coding, at(10, 30), at(10, 35), true),
        span(4, coding, at(10, 35), at(10, 40), false, QString()) };
    const auto out = P::project(
        { FocusTimelineSession::manual(session(1, at(10, 0), at(10, 40))) }, spans, labels(), at(12, 0));
    ASSERT_EQ(out.size(), 1u);
    const auto& p = out[0];
    // Coding 10:00–10:20 and 10:35–10:40 of 40 minutes; the idle coding span does not count.
    EXPECT_DOUBLE_EQ(p.focusShare, 25.0 / 40.0);
    EXPECT_EQ(p.switchCount, 3);
    ASSERT_EQ(p.labelDistribution.size(), 2u);
    EXPECT_EQ(p.labelDistribution[0].labelID, coding);
    EXPECT_DOUBLE_EQ(p.labelDistribution[0].duration, 30 * 60.0);
    EXPECT_DOUBLE_EQ(p.labelDistribution[0].share, 0.75);
    EXPECT_EQ(p.labelDistribution[1].name, QStringLiteral("娱乐"));
    ASSERT_EQ(p.apps.size(), 2u);
    EXPECT_EQ(p.apps[0].name, QStringLiteral("Editor"));
    EXPECT_DOUBLE_EQ(p.apps[0].duration, 20 * 60.0);
    ASSERT_EQ(p.domains.size(), 1u);
    EXPECT_EQ(p.domains[0].id, QStringLiteral("video.example"));
}

TEST(FocusSessionProjection, ProjectWithoutSpansEvidenceOrDuration)
{
    const auto withEvidence = FocusTimelineSession::inferred(inferred(1, at(9, 0), at(9, 30), true));
    const auto empty = FocusTimelineSession::manual(session(1, at(11, 0), at(11, 0)));
    const auto bare = FocusTimelineSession::manual(session(2, at(12, 0), at(12, 10)));
    const auto out = P::project(
        { withEvidence, empty, bare }, { span(1, coding, at(9, 0), at(9, 30)) }, labels(), at(13, 0));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], *ProjectedFocusSession::fromInferenceEvidence(withEvidence));
    EXPECT_EQ(out[1], (ProjectedFocusSession { bare, 0, 0, {}, {}, {} }));
}

TEST(FocusSessionProjectionCache, ComputesOnceForAnEqualInputAndOnlyOverLiveEvidence)
{
    FocusSessionProjectionCache cache;
    int builds = 0;
    std::size_t eventsSeen = 0;
    std::size_t blocksSeen = 0;
    const auto builder
        = [&](const std::vector<CapturedActivityEvent>& events, const std::vector<TimeBlock>& blocks,
              const std::vector<DirectionLabel>& l, const QDateTime& now) {
              ++builds;
              eventsSeen = events.size();
              blocksSeen = blocks.size();
              return P::activitySpans(events, blocks, l, now);
          };
    FocusSessionProjectionCache::Input input;
    input.events = { event(1, CapturedActivityEventType::appActive, at(9, 0), at(10, 0)),
        event(2, CapturedActivityEventType::appActive, at(10, 0), at(10, 30)) };
    input.blocks = { block(1, TimeBlockLabel::coding, at(8, 0), at(10, 0)),
        block(2, TimeBlockLabel::coding, at(10, 0), std::nullopt) };
    input.labels = labels();
    input.sessions = { FocusTimelineSession::manual(session(1, at(10, 0), std::nullopt)) };
    input.now = at(10, 20);

    const auto first = cache.projections(input, builder);
    EXPECT_EQ(cache.projections(input, builder), first);
    EXPECT_EQ(builds, 1);
    // The event and block that end where the live interval starts are left out.
    EXPECT_EQ(eventsSeen, 1u);
    EXPECT_EQ(blocksSeen, 1u);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_DOUBLE_EQ(first[0].focusShare, 1.0);

    input.now = at(10, 25);
    cache.projections(input, builder);
    EXPECT_EQ(builds, 2);

    input.sessions = { FocusTimelineSession::inferred(inferred(1, at(9, 0), at(9, 30), true)),
        FocusTimelineSession::manual(session(2, at(11, 0), at(11, 0))) };
    const auto evidenceOnly = cache.projections(input, builder);
    EXPECT_EQ(builds, 2);
    ASSERT_EQ(evidenceOnly.size(), 1u);
    EXPECT_DOUBLE_EQ(evidenceOnly[0].focusShare, 0.9);

    input.sessions.clear();
    EXPECT_TRUE(cache.projections(input, builder).empty());
    EXPECT_EQ(cache.cachedInput(), input);
}
