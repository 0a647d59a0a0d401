#include "FocusTestSupport.h"

#include "core/Json.h"
#include "core/StableID.h"
#include "core/focus/FocusActivitySpanMemo.h"
#include "core/focus/FocusSessionProjection.h"
#include "core/focus/FocusTime.h"

#include <gtest/gtest.h>

using namespace FocusTest;
using FocusActivitySpanNormalization::normalize;
using FocusSessionProjection::activitySpans;

namespace {

using Type = CapturedActivityEventType;

struct Piece {
    QDateTime from;
    QDateTime to;
    std::optional<QUuid> label;
    bool idle;
};

std::vector<Piece> pieces(const std::vector<FocusActivitySpan>& spans)
{
    std::vector<Piece> out;
    for (const auto& s : spans)
        out.push_back({ s.startedAt, s.endedAt, s.labelID, s.isIdle });
    return out;
}

void expectPieces(const std::vector<FocusActivitySpan>& spans, const std::vector<Piece>& expected)
{
    const auto got = pieces(spans);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].from, expected[i].from) << i;
        EXPECT_EQ(got[i].to, expected[i].to) << i;
        EXPECT_EQ(got[i].label, expected[i].label) << i;
        EXPECT_EQ(got[i].idle, expected[i].idle) << i;
    }
}

} // namespace

TEST(FocusActivitySpans, IdleInsideAnApplicationSplitsItIntoThreeSpans)
{
    const auto spans
        = activitySpans({ event(1, Type::appActive, at(10, 0), at(11, 0)),
                            event(2, Type::idle, at(10, 20), at(10, 30), QStringLiteral("Idle")) },
            { block(1, TimeBlockLabel::coding, at(9, 0), at(12, 0)) }, labels(), at(12, 0));
    expectPieces(spans,
        { { at(10, 0), at(10, 20), coding, false }, { at(10, 20), at(10, 30), coding, true },
            { at(10, 30), at(11, 0), coding, false } });
    EXPECT_TRUE(spans[1].isBreakEligibleIdle);
    EXPECT_EQ(spans[0].sourceEventID, id(1));
    EXPECT_EQ(spans[2].sourceEventID, id(1));
}

TEST(FocusActivitySpans, BlockEdgesCutAndLabelTheActivity)
{
    struct Case {
        const char* name;
        std::vector<TimeBlock> blocks;
        std::vector<Piece> expected;
    };
    const std::vector<Case> cases {
        { "same label on both sides joins back",
            { block(1, TimeBlockLabel::coding, at(9, 0), at(10, 30)),
                block(2, TimeBlockLabel::coding, at(10, 30), at(12, 0)) },
            { { at(10, 0), at(11, 0), coding, false } } },
        { "different labels stay two touching spans",
            { block(1, TimeBlockLabel::coding, at(9, 0), at(10, 30)),
                block(2, TimeBlockLabel::entertainment, at(10, 30), at(12, 0)) },
            { { at(10, 0), at(10, 30), coding, false }, { at(10, 30), at(11, 0), browsing, false } } },
        { "a skipped block neither cuts nor labels",
            { block(1, TimeBlockLabel::coding, at(9, 0), at(12, 0)),
                block(2, TimeBlockLabel::entertainment, at(10, 15), at(10, 45), TimeBlockState::skipped) },
            { { at(10, 0), at(11, 0), coding, false } } },
        { "the later of two blocks under a piece labels it",
            { block(1, TimeBlockLabel::entertainment, at(9, 0), at(12, 0)),
                block(2, TimeBlockLabel::coding, at(9, 0), at(12, 0)) },
            { { at(10, 0), at(11, 0), coding, false } } },
        { "break and unclear labels give none",
            { block(1, TimeBlockLabel::breakTime, at(9, 0), at(10, 30)),
                block(2, TimeBlockLabel::unclear, at(10, 30), at(12, 0)) },
            { { at(10, 0), at(11, 0), std::nullopt, false } } },
        { "a label missing from the directions gives none",
            { block(1, TimeBlockLabel::design, at(9, 0), at(12, 0)) },
            { { at(10, 0), at(11, 0), std::nullopt, false } } },
        { "an open block reaches until now", { block(1, TimeBlockLabel::coding, at(10, 30), std::nullopt) },
            { { at(10, 0), at(10, 30), std::nullopt, false }, { at(10, 30), at(11, 0), coding, false } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectPieces(
            activitySpans({ event(1, Type::appActive, at(10, 0), at(11, 0)) }, c.blocks, labels(), at(12, 0)),
            c.expected);
    }
}

TEST(FocusActivitySpans, JoinedSpanIdentifierCoversTheJoinedInterval)
{
    const auto spans = activitySpans({ event(1, Type::appActive, at(10, 0), at(11, 0)) },
        { block(1, TimeBlockLabel::coding, at(9, 0), at(10, 30)),
            block(2, TimeBlockLabel::coding, at(10, 30), at(12, 0)) },
        labels(), at(12, 0));
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].id,
        StableID::uuid(QStringLiteral("normalized-focus-activity-span"),
            { Json::uuidText(id(1)), StableID::secondsText(at(10, 0)), StableID::secondsText(at(11, 0)),
                Json::uuidText(coding), QStringLiteral("active") }));
}

TEST(FocusActivitySpans, EventKindsEndsAndAddresses)
{
    auto sleep = event(2, Type::sleep, at(10, 0), at(10, 10));
    auto lock = event(3, Type::lockScreen, at(10, 10), at(10, 20));
    auto web = event(4, Type::urlActive, at(10, 20), at(10, 30));
    web.url = QUrl(QStringLiteral("https://docs.example.org"));
    auto noHost = event(5, Type::urlActive, at(10, 30), at(10, 40));
    noHost.url = QUrl(QStringLiteral("file:///tmp"));
    const auto empty = event(6, Type::appActive, at(10, 40), at(10, 40));
    const auto open = event(7, Type::appActive, at(10, 50), std::nullopt);
    const auto future = event(8, Type::appActive, at(11, 30), std::nullopt);
    const auto spans
        = activitySpans({ future, open, empty, noHost, web, lock, sleep }, {}, labels(), at(11, 0));
    ASSERT_EQ(spans.size(), 5u);
    EXPECT_TRUE(spans[0].isIdle);
    EXPECT_FALSE(spans[0].isBreakEligibleIdle);
    EXPECT_TRUE(spans[1].isIdle);
    EXPECT_FALSE(spans[1].isBreakEligibleIdle);
    EXPECT_EQ(spans[2].domain, QStringLiteral("docs.example.org"));
    EXPECT_EQ(spans[3].domain, std::nullopt);
    EXPECT_EQ(spans[4].startedAt, at(10, 50));
    EXPECT_EQ(spans[4].endedAt, at(11, 0));
    EXPECT_TRUE(activitySpans({}, {}, labels(), at(11, 0)).empty());
}

TEST(FocusActivitySpanNormalization, OverlapsGoToTheWinner)
{
    struct Case {
        const char* name;
        FocusActivitySpan first;
        FocusActivitySpan second;
        std::vector<std::pair<QDateTime, QUuid>> expected; // start and source event of each piece
    };
    const std::vector<Case> cases {
        { "later start wins", span(1, coding, at(10, 0), at(11, 0)), span(2, coding, at(10, 30), at(10, 45)),
            { { at(10, 0), id(1) }, { at(10, 30), id(2) }, { at(10, 45), id(1) } } },
        { "equal starts: the later end wins", span(1, coding, at(10, 0), at(10, 30)),
            span(2, coding, at(10, 0), at(11, 0)), { { at(10, 0), id(2) } } },
        { "equal starts and ends: the smaller event text wins", span(2, coding, at(10, 0), at(11, 0)),
            span(1, coding, at(10, 0), at(11, 0)), { { at(10, 0), id(1) } } },
        { "idle beats an earlier-started or later activity", span(1, coding, at(10, 0), at(10, 40), true),
            span(2, coding, at(10, 20), at(11, 0)), { { at(10, 0), id(1) }, { at(10, 40), id(2) } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = normalize({ c.first, c.second });
        ASSERT_EQ(out.size(), c.expected.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].startedAt, c.expected[i].first) << i;
            EXPECT_EQ(out[i].sourceEventID, c.expected[i].second) << i;
        }
        EXPECT_EQ(normalize(out), out);
    }
}

TEST(FocusActivitySpanNormalization, DropsEmptySpansJoinsRepeatsKeepsGaps)
{
    EXPECT_TRUE(normalize({}).empty());
    EXPECT_TRUE(
        normalize({ span(1, coding, at(10, 0), at(10, 0)), span(2, coding, at(10, 5), at(10, 1)) }).empty());
    const auto twice
        = normalize({ span(1, coding, at(10, 0), at(10, 30)), span(1, coding, at(10, 0), at(10, 30)),
            span(1, coding, at(10, 30), at(11, 0)), span(2, coding, at(12, 0), at(12, 10)) });
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[0].endedAt, at(11, 0));
    EXPECT_EQ(twice[1].startedAt, at(12, 0));
}

// Without identifiers, spans come out as normalize gives them, with the identifiers they came
// in with: whether or not they were normal already (normal ones are handed back unchanged).
TEST(FocusActivitySpanNormalization, WithoutIdentifiersAgreesWithNormalize)
{
    const auto other = std::optional<QUuid>(id(77));
    const struct {
        const char* name;
        std::vector<FocusActivitySpan> spans;
    } cases[] = {
        { "normal: gaps and touching spans of other evidence",
            { span(1, coding, at(10, 0), at(10, 30)), span(2, coding, at(10, 30), at(10, 40)),
                span(2, other, at(10, 40), at(10, 50)), span(3, coding, at(11, 0), at(11, 5), true) } },
        { "touching spans of the same evidence join",
            { span(1, coding, at(10, 0), at(10, 30)), span(1, coding, at(10, 30), at(10, 40)) } },
        { "an overlap", { span(1, coding, at(10, 0), at(10, 30)), span(2, coding, at(10, 20), at(10, 40)) } },
        { "out of order", { span(2, coding, at(11, 0), at(11, 30)), span(1, coding, at(10, 0), at(10, 30)) } },
        { "an empty span", { span(1, coding, at(10, 0), at(10, 30)), span(2, coding, at(10, 40), at(10, 40)) } },
        { "a single span", { span(1, coding, at(10, 0), at(10, 30)) } },
        { "none", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plain = FocusActivitySpanNormalization::normalizeWithoutIdentifiers(c.spans);
        const auto named = normalize(c.spans);
        // Inference and break detection take these without checking them again.
        EXPECT_TRUE(FocusActivitySpanNormalization::isNormal(plain));
        ASSERT_EQ(plain.size(), named.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            FocusActivitySpan withId = plain[i];
            withId.id = named[i].id;
            EXPECT_EQ(withId, named[i]) << i;
            EXPECT_NE(plain[i].id, named[i].id) << "kept the identifier it came in with, " << i;
        }
    }
}

TEST(FocusActivitySpans, FastSecondsTextMatchesTheIdentifierForm)
{
    for (qint64 ms : { 0LL, 1LL, -1LL, -500LL, 999LL, 1'000LL, 1'772'700'000'123LL, -1'772'700'000'123LL })
        EXPECT_EQ(
            FocusTime::secondsText(ms), StableID::secondsText(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)))
            << ms;
}

TEST(FocusActivitySpans, WithoutIdentifiersTheSameSpans)
{
    auto web = event(4, Type::urlActive, at(10, 20), at(10, 30));
    web.url = QUrl(QStringLiteral("https://docs.example.org"));
    const struct {
        const char* name;
        std::vector<CapturedActivityEvent> events;
        std::vector<TimeBlock> blocks;
    } cases[] = {
        { "pieces of one event under blocks of one label join",
            { event(1, Type::appActive, at(10, 0), at(11, 0)) },
            { block(1, TimeBlockLabel::coding, at(9, 0), at(10, 30)),
                block(2, TimeBlockLabel::coding, at(10, 30), at(12, 0)) } },
        { "idleness inside an application, an address, an open event",
            { event(1, Type::appActive, at(10, 0), at(11, 0)), event(2, Type::idle, at(10, 10), at(10, 15)), web,
                event(3, Type::appActive, at(11, 10), std::nullopt) },
            { block(1, TimeBlockLabel::coding, at(9, 0), at(10, 25)),
                block(2, TimeBlockLabel::entertainment, at(10, 25), at(12, 0)) } },
        { "no blocks", { event(1, Type::appActive, at(10, 0), at(11, 0)) }, {} },
        { "overlapping events out of order, one inside another, one of the same application",
            { event(5, Type::appActive, at(10, 40), at(11, 20)), event(1, Type::appActive, at(10, 0), at(11, 0)),
                event(6, Type::appActive, at(10, 5), at(10, 6)), event(7, Type::appActive, at(11, 0), at(11, 30)),
                event(2, Type::idle, at(10, 50), at(11, 5)) },
            { block(1, TimeBlockLabel::coding, at(9, 0), at(10, 45)),
                block(2, TimeBlockLabel::coding, at(10, 30), at(12, 0)) } },
        { "nothing", {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto named = activitySpans(c.events, c.blocks, labels(), at(12, 0));
        auto plain = FocusSessionProjection::activitySpansWithoutIdentifiers(c.events, c.blocks, labels(), at(12, 0));
        FocusActivitySpanMemo memo;
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(FocusSessionProjection::activitySpansWithoutIdentifiers(
                          c.events, c.blocks, labels(), at(12, 0), &memo),
                plain);
        // Inference and break detection take these without checking them again.
        EXPECT_TRUE(FocusActivitySpanNormalization::isNormal(plain));
        ASSERT_EQ(plain.size(), named.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            EXPECT_TRUE(plain[i].id.isNull()) << i;
            plain[i].id = named[i].id;
            EXPECT_EQ(plain[i], named[i]) << i;
        }
    }
}
