#include "timeline/TimeBlockComposition.h"

#include "ClassifiedFixtures.h"
#include "core/Json.h"
#include "core/StableID.h"

#include <gtest/gtest.h>

namespace {

using namespace TimeBlockDraftGenerator;
using Fixture::at;
using Fixture::Classified;
using L = TimeBlockLabel;

ActivityGroup group(std::vector<ClassifiedEvent> events, ActivityClassification classification = {})
{
    return { std::move(events), std::move(classification) };
}

ActivityClassification classification(L label, ConfidenceLevel confidence, const QString& title = "做事")
{
    return { Theme {}, title, label, confidence, false };
}

// An event whose own label is `own` and whose belief gives `believed` the probability p.
Classified believing(const QString& name, const QDateTime& start, const QDateTime& end, L own, L believed, double p)
{
    Classified e(name, start, end);
    e.label(own);
    e.value.belief = EventLabelBelief::make({ { believed, p } }, 1.0 - p, {});
    return e;
}

class Composition : public ::testing::Test {
protected:
    Fixture::CountingIdentifiers counter;
    IdentifierSource ids = std::ref(counter);
    std::vector<Theme> themes;
};

TEST_F(Composition, SeventyPercentOfTheWeightedTimeDecides)
{
    // 700 of 1000 seconds coding (with belief 1), the rest design.
    auto events = [](double codingSeconds) {
        return std::vector<ClassifiedEvent> {
            Classified("c", at(10, 0), at(10, 0).addMSecs(qint64(codingSeconds * 1000))).label(L::coding),
            Classified("d", at(10, 0).addMSecs(qint64(codingSeconds * 1000)), at(10, 0).addSecs(1000))
                .label(L::design),
        };
    };
    EXPECT_EQ(compatibilityClassification(events(700), themes, ids).label, L::coding);
    // 699.9995 s: within the tolerance of a millionth of the share.
    EXPECT_EQ(compatibilityClassification(events(699.9995), themes, ids).label, L::coding);
    const auto unclassified = compatibilityClassification(events(699), themes, ids);
    EXPECT_EQ(unclassified.label, L::unclear);
    EXPECT_EQ(unclassified.title, "待确认");
    EXPECT_EQ(unclassified.confidence, ConfidenceLevel::low);
    EXPECT_FALSE(unclassified.isIdle);
    EXPECT_EQ(unclassified.theme.name, "未归类");
    EXPECT_EQ(unclassified.theme.colorToken, ThemeColorToken::unconfirmed);
}

TEST_F(Composition, BeliefAloneDoesNotClassify)
{
    // Every event believes writing, but carries coding as its own label.
    const std::vector<ClassifiedEvent> events {
        believing("a", at(10, 0), at(10, 10), L::coding, L::writing, 1.0),
    };
    EXPECT_EQ(compatibilityClassification(events, themes, ids).title, "待确认");
    // No probabilities at all: unclassified too.
    const std::vector<ClassifiedEvent> unresolved { Classified("u", at(10, 0), at(10, 10)) };
    EXPECT_EQ(compatibilityClassification(unresolved, themes, ids).label, L::unclear);
    EXPECT_EQ(compatibilityClassification({}, themes, ids).label, L::unclear);
}

TEST_F(Composition, EqualTotalsGoByStoredName)
{
    // Two labels can never both hold 70 %, so the name order shows in the secondary label.
    const auto g = group({ Classified("m", at(10, 0), at(10, 30)).label(L::meeting),
                           Classified("c", at(10, 30), at(10, 40)).label(L::coding),
                           Classified("d", at(10, 40), at(10, 50)).label(L::design) },
        classification(L::meeting, ConfidenceLevel::high));
    EXPECT_EQ(secondaryLabel(g), L::coding);
    const auto admin = group({ Classified("m", at(10, 0), at(10, 30)).label(L::meeting),
                               Classified("c", at(10, 30), at(10, 40)).label(L::coding),
                               Classified("a", at(10, 40), at(10, 50)).label(L::admin) },
        classification(L::meeting, ConfidenceLevel::high));
    EXPECT_EQ(secondaryLabel(admin), L::admin);
}

TEST_F(Composition, DominantClassificationByWeightFirstMetOnTies)
{
    auto a = Classified("a", at(10, 0), at(10, 5)).label(L::coding);
    auto b = Classified("b", at(10, 5), at(10, 10)).label(L::coding);
    b.value.classification.title = "另一个";
    auto c = Classified("c", at(10, 10), at(10, 12)).label(L::coding);
    EXPECT_EQ(dominantClassification(std::vector<ClassifiedEvent> { a, b }).title, a.value.classification.title);
    EXPECT_EQ(dominantClassification(std::vector<ClassifiedEvent> { b, a }).title, "另一个");
    EXPECT_EQ(dominantClassification(std::vector<ClassifiedEvent> { a, b, c }).title, a.value.classification.title);

    // The project's archived flag alone makes another classification.
    auto archived = a;
    archived.value.classification.theme.isArchived = true;
    archived.value.startAt = at(10, 12);
    archived.value.endAt = at(10, 30);
    EXPECT_TRUE(dominantClassification(std::vector<ClassifiedEvent> { a, c, archived }).theme.isArchived);

    // Compatibility picks among the events whose own label is the best label only.
    const auto chosen = compatibilityClassification(
        std::vector<ClassifiedEvent> { a, b, c, believing("w", at(10, 12), at(10, 13), L::writing, L::coding, 1) },
        themes, ids);
    EXPECT_EQ(chosen.label, L::coding);
    EXPECT_EQ(chosen.title, a.value.classification.title);
}

TEST_F(Composition, UnclassifiedProjectComesFromTheListOrIsMadeUp)
{
    const Theme listed { Fixture::id("unsorted"), QStringLiteral("未归类"), ThemeColorToken::unconfirmed, false };
    EXPECT_EQ(unclassifiedClassification({ listed }, ids).theme, listed);
    const auto first = unclassifiedClassification({}, ids);
    const auto second = unclassifiedClassification({}, ids);
    EXPECT_NE(first.theme.id, second.theme.id);
    EXPECT_EQ(first.theme.name, "未归类");
}

TEST_F(Composition, RecordingPendingAndConfirmedBlocks)
{
    const auto g = group({ Classified("a", at(11, 0), at(11, 40)).label(L::coding).app("Xcode") },
        classification(L::coding, ConfidenceLevel::high, "编程"));
    const auto recording = block(g, at(11, 40, 12), ids);
    EXPECT_EQ(recording.state, TimeBlockState::recording);
    EXPECT_EQ(recording.title, "记录中");
    EXPECT_EQ(recording.statusText, "记录中");
    EXPECT_FALSE(recording.endAt);
    EXPECT_EQ(recording.label, L::coding);
    EXPECT_EQ(recording.confidence, ConfidenceLevel::high);
    EXPECT_EQ(recording.note, "这段来自本机实时活动，结束后会生成建议。");

    const auto done = block(g, at(11, 40, 12.001), ids);
    EXPECT_EQ(done.state, TimeBlockState::confirmed);
    EXPECT_EQ(done.title, "编程");
    EXPECT_EQ(done.endAt, at(11, 40));
    EXPECT_EQ(done.statusText, "稳定专注");
    EXPECT_EQ(done.note, "由今天的真实活动自动整理。");
    EXPECT_FALSE(done.theme);
    EXPECT_FALSE(done.isUserEdited);
    EXPECT_TRUE(done.confirmationOptions.empty());
    EXPECT_EQ(done.id, recording.id);
    EXPECT_EQ(done.startAt, at(11, 0));
    ASSERT_EQ(done.evidence.size(), 1u);
    EXPECT_EQ(done.evidence[0].title, "Xcode");

    auto medium = g;
    medium.classification.confidence = ConfidenceLevel::medium;
    EXPECT_EQ(block(medium, at(13, 0), ids).state, TimeBlockState::confirmed);
    auto low = g;
    low.classification = classification(L::unclear, ConfidenceLevel::low, "待确认");
    const auto pending = block(low, at(13, 0), ids);
    EXPECT_EQ(pending.state, TimeBlockState::needsConfirmation);
    EXPECT_EQ(pending.title, "待确认");
    EXPECT_EQ(pending.statusText, "待确认");
    EXPECT_EQ(pending.note, "这段判断依据较少，先保留为待确认。");
}

TEST_F(Composition, StatusTextForConfirmed)
{
    struct Case {
        L label;
        double seconds;
        const char* text;
    };
    const Case cases[] = { { L::coding, 1500, "稳定专注" }, { L::coding, 1499.9, "已整理" },
        { L::design, 7200, "已整理" } };
    for (const Case& c : cases) {
        const auto g = group({ Classified("a", at(10, 0), at(10, 0).addMSecs(qint64(c.seconds * 1000))).label(c.label) },
            classification(c.label, ConfidenceLevel::high));
        EXPECT_EQ(statusTextForConfirmed(g), QString::fromUtf8(c.text)) << c.seconds;
    }
}

TEST_F(Composition, StableBlockIdentifier)
{
    const std::vector<ClassifiedEvent> events { Classified("a", at(10, 0, 0.25), at(10, 5)),
        Classified("b", at(10, 5), at(10, 9)) };
    const auto g = group(events);
    const QUuid expected = StableID::uuid(QStringLiteral("time-block-draft"),
        { Json::uuidText(Fixture::id("a")), StableID::secondsText(at(10, 0, 0.25)) });
    EXPECT_EQ(stableBlockID(g), expected);
    EXPECT_TRUE(StableID::secondsText(at(10, 0, 0.25)).endsWith(".250"));
    // A later end or more events keep it; an earlier first event changes it.
    auto longer = events;
    longer.push_back(Classified("c", at(10, 9), at(10, 20)));
    EXPECT_EQ(stableBlockID(group(longer)), expected);
    auto earlier = events;
    earlier.insert(earlier.begin(), Classified("z", at(9, 50), at(10, 0)));
    EXPECT_NE(stableBlockID(group(earlier)), expected);
    EXPECT_EQ(stableBlockID(group({})),
        StableID::uuid(QStringLiteral("time-block-draft"), { "start", StableID::secondsText(QDateTime()) }));
}

TEST_F(Composition, SecondaryLabel)
{
    const auto own = classification(L::coding, ConfidenceLevel::high);
    auto breakEvent = Classified("b", at(10, 10), at(10, 20));
    breakEvent.value.classification.label = L::breakTime;
    auto unclearEvent = Classified("u", at(10, 20), at(10, 30));
    std::vector<ClassifiedEvent> events { Classified("c", at(10, 0), at(10, 10)).label(L::coding), breakEvent,
        unclearEvent };
    EXPECT_FALSE(secondaryLabel(group(events, own)));
    events.push_back(Classified("w", at(10, 30), at(10, 30, 0.2)).label(L::writing));
    EXPECT_EQ(secondaryLabel(group(events, own)), L::writing);
    // Sub-second events weigh one second: 2 × 1 s of design beats 1.5 s of writing.
    events.back().endAt = at(10, 30, 1.5);
    events.push_back(Classified("d1", at(10, 31), at(10, 31, 0.1)).label(L::design));
    events.push_back(Classified("d2", at(10, 32), at(10, 32, 0.1)).label(L::design));
    EXPECT_EQ(secondaryLabel(group(events, own)), L::design);
}

} // namespace
