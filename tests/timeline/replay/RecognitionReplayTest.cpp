#include "../TimelineFixtures.h"

#include "core/DefaultThemes.h"
#include "core/recognition/AppCategoryIdentity.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "timeline/LocalRuleEventLabelRecognizer.h"
#include "timeline/TimeBlockDraftGenerator.h"
#include "timeline/replay/RecognitionReplay.h"

#include <gtest/gtest.h>

namespace {

using Fixture::at;
using Fixture::Event;
using Type = CapturedActivityEventType;

// Work, a long idle stretch, work in another tool, a lock of the screen and a gap with no
// events: every kind of row and rule diagnostics on most events.
std::vector<CapturedActivityEvent> day()
{
    std::vector<CapturedActivityEvent> events;
    const auto e = [](const char* name, int h, int m, int h2, int m2) {
        return Event(QString::fromUtf8(name), at(h, m), at(h2, m2));
    };
    for (int k = 0; k < 6; ++k)
        events.push_back(e("code", 1, k * 5, 1, k * 5 + 5).app("Xcode").bundle("com.apple.dt.Xcode").title("Parser.cpp"));
    events.push_back(e("away", 1, 30, 2, 10).type(Type::idle));
    for (int k = 0; k < 4; ++k)
        events.push_back(e("chat", 2, 10 + k * 5, 2, 15 + k * 5).app("Slack").bundle("com.tinyspeck.slackmacgap").title("roadmap"));
    events.push_back(e("lock", 2, 30, 2, 40).type(Type::lockScreen));
    events.push_back(e("pr", 3, 30, 3, 50).type(Type::urlActive).app("Google Chrome").bundle("com.google.Chrome").title("PR").host("github.com").browserTitle("PR"));
    for (size_t i = 0; i < events.size(); ++i)
        events[i].id = Fixture::id(QStringLiteral("event %1").arg(i));
    return events;
}

// The recognised events of the day, as both replays receive them.
class RecognitionReplayTest : public ::testing::Test {
protected:
    const LocalRuleEventLabelRecognizer recognizer { EventLabelRecognitionRuleCatalog::rules() };
    const std::vector<Theme>& themes = DefaultTodayData::themes();
    const Calendar calendar { QStringLiteral("Asia/Shanghai") };
    const QDateTime now = at(12, 0);
    const std::vector<RecognizedEvent> recognized
        = TimeBlockDraftGenerator::recognizeEvents(day(), themes, recognizer, std::nullopt, now, calendar);
};

// The replay that leaves the events with the caller gives the rows of the one that takes
// them over, and what it leaves drafts as the untouched events do.
TEST_F(RecognitionReplayTest, LeavingTheEventsGivesTheSameRowsAndTheSameDraft)
{
    size_t withDiagnostics = 0;
    for (const auto& event : recognized)
        withDiagnostics += event.recognition.diagnostics.empty() ? 0 : 1;
    ASSERT_GT(withDiagnostics, 0u);

    for (const auto profile : { TimeBlockGranularityProfile::finer, TimeBlockGranularityProfile::balanced,
             TimeBlockGranularityProfile::moreContinuous }) {
        for (const bool boundaries : { false, true }) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(profile) << " " << boundaries);
            const RecognitionReplay taking
                = TimeBlockDraftGenerator::recognitionReplay(recognized, themes, profile, 300, boundaries);
            std::vector<RecognizedEvent> left = recognized;
            const RecognitionReplay leaving
                = TimeBlockDraftGenerator::recognitionReplayLeavingEvents(left, themes, profile, 300, boundaries);
            EXPECT_EQ(leaving.recognitionRows, taking.recognitionRows);
            EXPECT_EQ(leaving.gapRows, taking.gapRows);
            EXPECT_EQ(leaving.boundaryRows, taking.boundaryRows);
            EXPECT_FALSE(taking.gapRows.empty());
            EXPECT_EQ(boundaries, !taking.boundaryRows.empty());

            ASSERT_EQ(left.size(), recognized.size());
            for (size_t i = 0; i < left.size(); ++i) {
                EXPECT_TRUE(left[i].recognition.diagnostics.empty());
                EXPECT_EQ(left[i].event, recognized[i].event);
                EXPECT_EQ(left[i].recognition.belief, recognized[i].recognition.belief);
            }
            const auto draft = [&](std::vector<RecognizedEvent> events) {
                Fixture::CountingIdentifiers ids;
                return TimeBlockDraftGenerator::makeFromRecognized(
                    std::move(events), themes, {}, {}, profile, 300, now, calendar, std::ref(ids));
            };
            EXPECT_EQ(draft(left), draft(recognized));
        }
    }
}

TimeBlockCorrectionSignal correction(TimeBlockCorrectionKind kind, const QString& before, const QString& after)
{
    TimeBlockCorrectionSignal signal;
    signal.kind = kind;
    signal.beforeValue = before;
    signal.afterValue = after;
    return signal;
}

// The replay's rows and draft made together (sharing the classification where no rename
// applies) are what the rows and the draft made apart give, corrections or not.
TEST_F(RecognitionReplayTest, RowsAndDraftTogetherEqualThemApart)
{
    const auto apart = [&](const std::vector<TimeBlockCorrectionSignal>& signals, TimeBlockGranularityProfile profile) {
        std::vector<RecognizedEvent> events = recognized;
        TimeBlockDraftGenerator::ReplayedDay day;
        day.replay = TimeBlockDraftGenerator::recognitionReplayLeavingEvents(events, themes, profile, 300, false);
        Fixture::CountingIdentifiers ids;
        day.draft = TimeBlockDraftGenerator::makeFromRecognized(
            std::move(events), themes, signals, {}, profile, 300, now, calendar, std::ref(ids));
        return day;
    };
    const auto plainDraft = apart({}, TimeBlockGranularityProfile::balanced).draft;
    ASSERT_TRUE(plainDraft && !plainDraft->blocks.empty());
    const QString title = plainDraft->blocks.front().title;

    const struct {
        const char* name;
        std::vector<TimeBlockCorrectionSignal> signals;
    } cases[] = {
        { "none", {} },
        { "a rename of a drafted title", { correction(TimeBlockCorrectionKind::rename, title, QStringLiteral("改过的")) } },
        { "a rename of no drafted title", { correction(TimeBlockCorrectionKind::rename, QStringLiteral("无此标题"), QStringLiteral("别的")) } },
        { "a confirmation", { correction(TimeBlockCorrectionKind::confirm, title, title) } },
    };
    for (const auto& c : cases) {
        for (const auto profile : { TimeBlockGranularityProfile::finer, TimeBlockGranularityProfile::balanced,
                 TimeBlockGranularityProfile::moreContinuous }) {
            SCOPED_TRACE(testing::Message() << c.name << " " << static_cast<int>(profile));
            const TimeBlockDraftGenerator::ReplayedDay expected = apart(c.signals, profile);
            Fixture::CountingIdentifiers ids;
            const TimeBlockDraftGenerator::ReplayedDay together = TimeBlockDraftGenerator::replayAndDraft(
                recognized, themes, c.signals, profile, 300, now, calendar, std::ref(ids));
            EXPECT_EQ(together.replay.recognitionRows, expected.replay.recognitionRows);
            EXPECT_EQ(together.replay.gapRows, expected.replay.gapRows);
            EXPECT_TRUE(together.replay.boundaryRows.empty());
            EXPECT_EQ(together.draft, expected.draft);
            // The gap rows are those of the replay that also cuts the boundary rows.
            EXPECT_EQ(together.replay.gapRows,
                TimeBlockDraftGenerator::recognitionReplay(recognized, themes, profile, 300, true).gapRows);
        }
    }
    // The rename reaches the draft, so the case above compares a corrected draft.
    const auto renamed = apart({ correction(TimeBlockCorrectionKind::rename, title, QStringLiteral("改过的")) },
        TimeBlockGranularityProfile::balanced).draft;
    ASSERT_TRUE(renamed);
    EXPECT_NE(renamed->blocks, plainDraft->blocks);
}

// The user's own category for a time tracker names a label, yet the draft weighs its event
// as unresolved: every road that makes the rows gives that belief, with the recognition's
// provenance, and the other events' beliefs as recognised.
TEST(RecognitionReplayRows, ATimeTrackersEventShowsTheBeliefTheDraftWeighs)
{
    auto rules = EventLabelRecognitionRuleCatalog::rules();
    rules.push_back(*AppCategoryIdentity::preferred(QStringLiteral("Toggl Track"), std::nullopt)
                         ->personalRule(TimeBlockLabel::coding));
    const LocalRuleEventLabelRecognizer recognizer(rules);
    const std::vector<Theme>& themes = DefaultTodayData::themes();
    const Calendar calendar { QStringLiteral("Asia/Shanghai") };
    const QDateTime now = at(12, 0);
    const std::vector<CapturedActivityEvent> events {
        Event("tracker", at(9, 0), at(9, 20)).app("Toggl Track").title("Timer"),
        Event("code", at(9, 20), at(9, 40)).app("Xcode").bundle("com.apple.dt.Xcode").title("Parser.cpp"),
    };
    const std::vector<RecognizedEvent> recognized
        = TimeBlockDraftGenerator::recognizeEvents(events, themes, recognizer, std::nullopt, now, calendar);
    ASSERT_EQ(recognized.size(), 2u);
    ASSERT_GT(recognized[0].recognition.belief.probability(TimeBlockLabel::coding), 0.0);

    const auto rowsOf = [&](int road) {
        std::vector<RecognizedEvent> copy = recognized;
        Fixture::CountingIdentifiers ids;
        const auto rename = correction(TimeBlockCorrectionKind::rename, QStringLiteral("甲"), QStringLiteral("乙"));
        switch (road) {
        case 0:
            return TimeBlockDraftGenerator::recognitionReplay(
                std::move(copy), themes, TimeBlockGranularityProfile::balanced, 300, true)
                .recognitionRows;
        case 1:
            return TimeBlockDraftGenerator::recognitionReplayLeavingEvents(
                copy, themes, TimeBlockGranularityProfile::balanced, 300, false)
                .recognitionRows;
        case 2:
            return TimeBlockDraftGenerator::replayAndDraft(std::move(copy), themes, {},
                TimeBlockGranularityProfile::balanced, 300, now, calendar, std::ref(ids))
                .replay.recognitionRows;
        default:
            return TimeBlockDraftGenerator::replayAndDraft(std::move(copy), themes, { rename },
                TimeBlockGranularityProfile::balanced, 300, now, calendar, std::ref(ids))
                .replay.recognitionRows;
        }
    };
    for (int road = 0; road < 4; ++road) {
        SCOPED_TRACE(road);
        const auto rows = rowsOf(road);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].belief, EventLabelBelief::unresolved(recognized[0].recognition.belief.provenance));
        EXPECT_FALSE(rows[0].belief.provenance.empty());
        EXPECT_EQ(rows[0].compatibilityLabel, recognized[0].recognition.compatibility.label);
        EXPECT_EQ(rows[1].belief, recognized[1].recognition.belief);
    }
}

} // namespace
