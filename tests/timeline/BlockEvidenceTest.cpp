#include "timeline/BlockEvidence.h"
#include "ClassifiedFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace TimeBlockDraftGenerator;
using Fixture::at;
using Fixture::Classified;

struct DurationCase {
    double seconds;
    const char* text;
};

TEST(DurationText, CompactForms)
{
    const DurationCase cases[] = { { 0, "1s" }, { 0.4, "1s" }, { 59.4, "59s" }, { 59.5, "1m" },
        { 3599, "59m" }, { 3600, "1h" }, { 3660, "1h 1m" }, { 7199, "1h 59m" }, { 90000, "25h" },
        { 36000 + 600 + 9, "10h 10m" }, { 1e12, "277777777h 46m" }, { 9.9e9, "2750000h" } };
    for (const auto& c : cases)
        EXPECT_EQ(durationText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

ActivityGroup group(std::vector<ClassifiedEvent> events) { return { std::move(events), {} }; }

TEST(BlockEvidence, FiveLinesAtMostAndTheSwitchLineLast)
{
    const auto g = group({
        Classified("1", at(9, 0), at(9, 10)).app("Xcode").title("Plan"),
        Classified("2", at(9, 10), at(9, 15)).app("Chrome").host("github.com"),
        Classified("3", at(9, 15), at(9, 17)).app("Slack"),
    });
    Fixture::CountingIdentifiers ids;
    const auto items = evidenceItems(g, std::ref(ids));
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].title, "Xcode");
    EXPECT_EQ(items[1].title, "Chrome");
    EXPECT_EQ(items[2].title, "Slack");
    EXPECT_EQ(items[3].kind, EvidenceKind::windowTitle);
    EXPECT_EQ(items[4].kind, EvidenceKind::url);

    const auto two = group({ Classified("1", at(9, 0), at(9, 10)).app("Xcode"),
        Classified("2", at(9, 10), at(9, 15)).app("Xcode"),
        Classified("3", at(9, 15), at(9, 17)).app("Xcode"),
        Classified("4", at(9, 17), at(9, 20)).app("Xcode"),
        Classified("5", at(9, 20), at(9, 22)).app("Xcode") });
    const auto lines = evidenceItems(two, std::ref(ids));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].kind, EvidenceKind::switchFrequency);
    EXPECT_EQ(lines[1].detail, "4 次");
    EXPECT_EQ(
        evidenceItems(group({ Classified("1", at(9, 0), at(9, 10)).app("Xcode") }), std::ref(ids)).size(),
        1u);
}

TEST(BlockEvidence, ApplicationKeys)
{
    const auto g = group({
        Classified("1", at(9, 0), at(9, 1)).idle(),
        Classified("2", at(9, 1), at(9, 2)).host("example.org"),
        Classified("3", at(9, 2), at(9, 4)),
        Classified("4", at(9, 4), at(9, 4, 30)).app(""),
    });
    Fixture::CountingIdentifiers ids;
    const auto lines = topAppEvidence(g, std::ref(ids));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].title, "前台 App");
    EXPECT_EQ(lines[1].title, "离开");
    EXPECT_EQ(lines[1].kind, EvidenceKind::idle);
    EXPECT_EQ(lines[2].title, "example.org");
    EXPECT_EQ(lines[3].title, "");
}

TEST(BlockEvidence, TitleLinesAreStableAndTiesGoToTextOrder)
{
    const auto g = group({
        Classified("1", at(9, 0), at(9, 5)).app("A").title("beta"),
        Classified("2", at(9, 5), at(9, 10)).app("A").title("alpha"),
        Classified("3", at(9, 10), at(9, 11)).app("A"),
    });
    const auto first = topTitleEvidence(g);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].title, "alpha");
    EXPECT_EQ(first, topTitleEvidence(g));
    EXPECT_EQ(first[0].id, StableID::uuid("title-evidence", { "alpha", StableID::secondsText(at(9, 5)) }));
}

TEST(BlockEvidence, TopActivityAppsCapsAndRanks)
{
    std::vector<ClassifiedEvent> events;
    for (int i = 0; i < 15; ++i)
        events.push_back(Classified(
            QString::number(i), at(9, 0).addSecs(i * 100), at(9, 0).addSecs(i * 100 + 10 + (i % 5)))
                             .app(QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'))));
    const auto apps = topActivityApps(group(events), 12);
    ASSERT_EQ(apps.size(), 12u);
    EXPECT_EQ(apps[0].name, "App04");
    EXPECT_EQ(apps[1].name, "App09");
    EXPECT_EQ(apps[2].name, "App14");
}

// The block shows only the first title and site line of the full rankings; the lines it
// shows must be those, with few keys and with many (revisited out of order).
TEST(BlockEvidence, ShownTitleAndSiteAreTheFirstOfTheirRankings)
{
    struct Case {
        const char* name;
        int keys;
        int events;
    };
    for (const Case& c : { Case { "one key", 1, 3 }, Case { "ties", 4, 8 },
             Case { "just past the scan", 17, 40 }, Case { "many keys", 60, 300 } }) {
        std::vector<ClassifiedEvent> events;
        for (int i = 0; i < c.events; ++i) {
            const int key = (i * 7) % c.keys;
            // Lengths repeat, so several keys end with equal totals.
            events.push_back(Classified(
                QString::number(i), at(9, 0).addSecs(i * 60), at(9, 0).addSecs(i * 60 + 10 + 10 * (i % 3)))
                                 .app(QStringLiteral("App%1").arg(key % 5))
                                 .title(QStringLiteral("title %1").arg(key))
                                 .host(QStringLiteral("site%1.example").arg(key % 9)));
        }
        const auto g = group(events);
        Fixture::CountingIdentifiers ids;
        const auto items = evidenceItems(g, std::ref(ids));
        const auto title = std::find_if(items.begin(), items.end(),
            [](const Evidence& e) { return e.kind == EvidenceKind::windowTitle; });
        const auto site = std::find_if(
            items.begin(), items.end(), [](const Evidence& e) { return e.kind == EvidenceKind::url; });
        ASSERT_NE(title, items.end()) << c.name;
        ASSERT_NE(site, items.end()) << c.name;
        EXPECT_EQ(*title, topTitleEvidence(g).front()) << c.name;
        EXPECT_EQ(*site, topURLEvidence(g).front()) << c.name;
    }
}

} // namespace
