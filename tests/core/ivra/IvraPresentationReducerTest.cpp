#include "core/ivra/IvraPresentationReducer.h"

#include <gtest/gtest.h>

namespace {

using E = IvraRuntimeEvent;
using D = IvraInvitationReceiptDisposition;
using Kind = IvraSurfaceContext::Kind;
using Case = IvraPresentation::Case;

const QString day = QStringLiteral("2025-03-05");
const QString week = QStringLiteral("2025-03-03");

IvraRuntimeEvent timeline(const QString& d = day) { return { E::SurfaceChanged { { Kind::zedeRivi, d, false } } }; }
IvraRuntimeEvent surfaceOf(Kind kind, const QString& key = {}, bool feedback = false)
{
    return { E::SurfaceChanged { { kind, key, feedback } } };
}
IvraRuntimeEvent pending(int count, const QString& d = day) { return { E::PendingReviewSnapshot { d, count } }; }

// The key on screen, or what shows instead: "lurking", "hidden".
QString shown(const IvraPresentationReducer& r)
{
    const IvraPresentation p = r.projection().presentation;
    if (p.presentationCase == Case::lurking)
        return QStringLiteral("lurking");
    if (p.presentationCase == Case::hidden)
        return QStringLiteral("hidden");
    return p.invitation->key.rawValue;
}

struct Step {
    IvraRuntimeEvent event;
    QString expected;
};

void run(IvraPresentationReducer& reducer, const std::vector<Step>& steps, const char* name)
{
    int index = 0;
    for (const Step& step : steps) {
        reducer.reduce(step.event);
        EXPECT_EQ(shown(reducer), step.expected) << name << " step " << index;
        ++index;
    }
}

TEST(IvraPresentationReducerTest, SequencesOfEventsShowOneInvitationAtATime)
{
    const QString g1 = QStringLiteral("pending-review:2025-03-05:1");
    const QString g2 = QStringLiteral("pending-review:2025-03-05:2");
    const QString g3 = QStringLiteral("pending-review:2025-03-05:3");
    struct Sequence {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Sequence> sequences {
        { "nothing before the first surface", { { pending(5), QStringLiteral("hidden") } } },
        { "2 then 3, down to 1 and up again",
            { { timeline(), QStringLiteral("lurking") }, { pending(2), QStringLiteral("lurking") }, { pending(3), g1 },
                { pending(1), g1 }, { pending(3), g2 } } },
        { "a count of 0 or below takes it off",
            { { timeline(), QStringLiteral("lurking") }, { pending(4), g1 }, { pending(-4), QStringLiteral("lurking") } } },
        { "dismissed, records visited, back with 5 waiting",
            { { timeline(), QStringLiteral("lurking") }, { pending(5), g1 }, { { E::DismissCurrent {} }, QStringLiteral("lurking") },
                { surfaceOf(Kind::records), QStringLiteral("lurking") }, { timeline(), QStringLiteral("lurking") },
                { pending(5), g2 } } },
        { "recall brings a dismissed one back",
            { { timeline(), QStringLiteral("lurking") }, { pending(5), g1 }, { { E::DismissCurrent {} }, QStringLiteral("lurking") },
                { { E::Recall {} }, g1 } } },
        { "another day takes the invitation off",
            { { timeline(), QStringLiteral("lurking") }, { pending(5), g1 },
                { timeline(QStringLiteral("2025-03-04")), QStringLiteral("lurking") },
                { pending(0, QStringLiteral("2025-03-04")), QStringLiteral("lurking") } } },
        { "an unsupported surface hides everything, recall included",
            { { timeline(), QStringLiteral("lurking") }, { pending(5), g1 },
                { surfaceOf(Kind::unsupported), QStringLiteral("hidden") }, { { E::Recall {} }, QStringLiteral("hidden") } } },
        { "invoked stays, opened goes",
            { { surfaceOf(Kind::weekPlan, week, true), QStringLiteral("lurking") },
                { { E::WeeklyFeedbackAvailability { week, true } }, QStringLiteral("weekly-feedback:2025-03-03") },
                { { E::CurrentInvitationAction { D::invoked } }, QStringLiteral("weekly-feedback:2025-03-03") },
                { { E::CurrentInvitationAction { D::openedSource } }, QStringLiteral("lurking") } } },
        { "the week's invitation needs the feedback mode",
            { { surfaceOf(Kind::weekPlan, week, false), QStringLiteral("lurking") },
                { { E::WeeklyFeedbackAvailability { week, true } }, QStringLiteral("lurking") } } },
        { "a report shows on any supported surface, not on an unsupported one",
            { { surfaceOf(Kind::project), QStringLiteral("lurking") },
                { { E::DailyReviewReportReady { day } }, QStringLiteral("daily-review-report-ready:2025-03-05") },
                { surfaceOf(Kind::unsupported), QStringLiteral("hidden") },
                { surfaceOf(Kind::records), QStringLiteral("daily-review-report-ready:2025-03-05") } } },
        { "an evening completion shows on its day; blocks waiting again take it off",
            { { timeline(), QStringLiteral("lurking") }, { pending(0), QStringLiteral("lurking") },
                { { E::PendingReviewCompleted { day, false } }, QStringLiteral("lurking") },
                { { E::PendingReviewCompleted { day, true } }, QStringLiteral("pending-review-completion:2025-03-05:2") },
                { pending(1), QStringLiteral("lurking") } } },
        { "a completion on another page shows nothing",
            { { surfaceOf(Kind::records), QStringLiteral("lurking") },
                { { E::PendingReviewCompleted { day, true } }, QStringLiteral("lurking") } } },
    };
    for (const Sequence& sequence : sequences) {
        IvraPresentationReducer reducer(false, {});
        run(reducer, sequence.steps, sequence.name);
    }
    // g3 is what a dismissal after g2 leads to on the next entry.
    IvraPresentationReducer reducer(false, {});
    run(reducer,
        { { timeline(), QStringLiteral("lurking") }, { pending(2), QStringLiteral("lurking") }, { pending(3), g1 },
            { pending(1), g1 }, { pending(3), g2 }, { { E::DismissCurrent {} }, QStringLiteral("lurking") },
            { surfaceOf(Kind::records), QStringLiteral("lurking") }, { timeline(), QStringLiteral("lurking") },
            { pending(3), g3 } },
        "generations go on");
}

TEST(IvraPresentationReducerTest, ReceiptsRecordWhatHappenedToEachKey)
{
    IvraPresentationReducer reducer(false, {});
    reducer.reduce(timeline());
    reducer.reduce(pending(3));
    reducer.reduce({ E::DismissCurrent {} });
    reducer.reduce({ E::Recall {} });
    EXPECT_EQ(reducer.receipts.value(QStringLiteral("pending-review:2025-03-05:1")), D::recalled);
    reducer.reduce({ E::CurrentInvitationAction { D::openedSource } });
    EXPECT_EQ(reducer.receipts.value(QStringLiteral("pending-review:2025-03-05:1")), D::openedSource);
    // An action with nothing on screen changes nothing.
    reducer.reduce({ E::CurrentInvitationAction { D::invoked } });
    EXPECT_EQ(reducer.receipts.value(QStringLiteral("pending-review:2025-03-05:1")), D::openedSource);
    const auto touched = reducer.takeTouchedReceipts();
    EXPECT_EQ(touched, (std::vector<QString> { QStringLiteral("pending-review:2025-03-05:1") }));
    EXPECT_TRUE(reducer.takeTouchedReceipts().empty());
}

TEST(IvraPresentationReducerTest, ARestartContinuesFromTheStoredReceipts)
{
    struct Restart {
        const char* name;
        QHash<QString, D> stored;
        int waiting;
        QString expected;
    };
    const std::vector<Restart> restarts {
        { "a dismissed second generation", { { QStringLiteral("pending-review:2025-03-05:2"), D::dismissed } }, 4,
            QStringLiteral("pending-review:2025-03-05:3") },
        { "only shown before: offered again under its key",
            { { QStringLiteral("pending-review:2025-03-05:2"), D::presented } }, 4,
            QStringLiteral("pending-review:2025-03-05:2") },
        { "malformed keys are ignored for generations",
            { { QStringLiteral("pending-review:2025-03-05:x"), D::dismissed },
                { QStringLiteral("pending-review:2025-03-05:1:2"), D::dismissed },
                { QStringLiteral("pending-review:2025-03-05:"), D::dismissed },
                { QStringLiteral("pending-review:2025-03-05:99999999999999999999"), D::dismissed } },
            4, QStringLiteral("pending-review:2025-03-05:1") },
    };
    for (const Restart& r : restarts) {
        IvraPresentationReducer reducer(false, r.stored);
        reducer.reduce(timeline());
        reducer.reduce(pending(r.waiting));
        EXPECT_EQ(shown(reducer), r.expected) << r.name;
    }
    IvraPresentationReducer reducer(false,
        { { QStringLiteral("pending-review:2025-03-05:2"), D::presented }, { QStringLiteral("turn-ready:A:B"), D::recalled },
            { QStringLiteral("daily-review:2025-03-05"), D::invoked } });
    EXPECT_EQ(reducer.receipts, (QHash<QString, D> { { QStringLiteral("daily-review:2025-03-05"), D::invoked } }));
    const auto completions = IvraPresentationReducer::pendingReviewCompletionGenerations(
        { { QStringLiteral("pending-review-completion:d:-3"), D::dismissed },
            { QStringLiteral("pending-review-completion:e:4"), D::dismissed },
            { QStringLiteral("pending-review-completion:e:2"), D::dismissed } });
    EXPECT_EQ(completions, (QHash<QString, std::int64_t> { { QStringLiteral("d"), 0 }, { QStringLiteral("e"), 4 } }));
}

TEST(IvraPresentationReducerTest, DailyReviewIsOfferedOnEntryAndCanBeHeldBackOnce)
{
    const QString key = QStringLiteral("daily-review:2025-03-05");
    const auto close = surfaceOf(Kind::dailyReview, day);
    const IvraRuntimeEvent available { E::DailyReviewAvailability { day, true } };
    for (const bool suppress : { false, true }) {
        IvraPresentationReducer reducer(suppress, {});
        reducer.reduce(close);
        reducer.reduce(available);
        EXPECT_EQ(shown(reducer), suppress ? QStringLiteral("lurking") : key) << suppress;
        if (suppress)
            EXPECT_EQ(reducer.receipts.value(key), D::dismissed);
        reducer.reduce({ E::DismissCurrent {} });
        reducer.reduce(close);
        reducer.reduce(available);
        EXPECT_EQ(shown(reducer), QStringLiteral("lurking")) << "staying on the page: " << suppress;
        reducer.reduce(surfaceOf(Kind::records));
        reducer.reduce(close);
        reducer.reduce(available);
        EXPECT_EQ(shown(reducer), key) << "the next entry: " << suppress;
        reducer.reduce({ E::DailyReviewAvailability { day, false } });
        EXPECT_EQ(shown(reducer), QStringLiteral("lurking"));
    }
}

TEST(IvraPresentationReducerTest, ExplicitResultsAreShownOnceAndConsumed)
{
    const QUuid session(QStringLiteral("{0000000a-0000-4000-8000-000000000001}"));
    const QUuid turn(QStringLiteral("{0000000b-0000-4000-8000-000000000002}"));
    const QUuid other(QStringLiteral("{0000000c-0000-4000-8000-000000000003}"));
    const QString key = QStringLiteral("turn-ready:0000000A-0000-4000-8000-000000000001:0000000B-0000-4000-8000-000000000002");
    IvraPresentationReducer reducer(false, {});
    reducer.reduce(surfaceOf(Kind::project));
    reducer.reduce({ E::ExplicitResultReady { session, turn } });
    EXPECT_EQ(shown(reducer), key);
    reducer.reduce({ E::DismissCurrent {} });
    reducer.reduce({ E::ExplicitResultReady { session, turn } });
    EXPECT_EQ(shown(reducer), QStringLiteral("lurking")) << "the same turn again";
    reducer.reduce({ E::ExplicitResultReady { session, other } });
    reducer.reduce({ E::ExplicitResultReady { other, turn } });
    EXPECT_EQ(shown(reducer), IvraPresentationReducer::turnReadyKey(other, turn)) << "a second result replaces the first";
    reducer.reduce({ E::ExplicitResultConsumed { other, turn } });
    EXPECT_EQ(shown(reducer), QStringLiteral("lurking"));
    EXPECT_EQ(reducer.receipts.value(IvraPresentationReducer::turnReadyKey(other, turn)), D::consumed);
    EXPECT_FALSE(reducer.invitations.contains(IvraPresentationReducer::turnReadyKey(other, turn)));
    EXPECT_EQ(reducer.receipts.value(IvraPresentationReducer::turnReadyKey(session, other)), D::presented);
}

TEST(IvraPresentationReducerTest, KindTextIsTheKeysFirstPiece)
{
    const std::vector<std::pair<QString, QString>> cases {
        { QStringLiteral("turn-ready:A:B"), QStringLiteral("turn-ready") },
        { QStringLiteral("pending-review-completion:d:1"), QStringLiteral("pending-review-completion") },
        { QStringLiteral(":daily-review:d"), QStringLiteral("daily-review") },
        { QString(), QStringLiteral("unknown") },
        { QStringLiteral(":::"), QStringLiteral("unknown") },
    };
    for (const auto& [key, kind] : cases)
        EXPECT_EQ(IvraPresentationReducer::invitationKind(key), kind) << key.toStdString();
}

} // namespace
