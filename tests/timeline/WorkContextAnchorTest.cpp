#include "timeline/WorkContextAnchor.h"
#include "TimelineFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace TimeBlockDraftGenerator;
using Fixture::at;
using Fixture::Event;

TEST(MaterialTokens, KeepsTellingWords)
{
    EXPECT_EQ(materialTokens("feature/login-flow_b2"), QStringList({ "feature", "login", "flow" }));
    EXPECT_EQ(materialTokens("notes 2024report 42 ok b2"), QStringList({ "notes", "2024report" }));
    EXPECT_EQ(materialTokens("周报 draft"), QStringList({ "周报", "draft" }));
}

struct AnchorCase {
    const char* description;
    CapturedActivityEvent event;
    std::optional<QString> expected;
    bool withThemes = false;
};

TEST(WorkContextAnchor, TitlesProjectsAndHosts)
{
    const Theme ab { Fixture::id("ab"), "AB", ThemeColorToken::focus, false };
    const Theme a { Fixture::id("a"), "A", ThemeColorToken::focus, false };
    const Theme lab { Fixture::id("lab"), "Lab", ThemeColorToken::focus, true };
    // One character as the user sees it, though two UTF-16 units.
    const Theme rocket { Fixture::id("rocket"), QString::fromUtf8("🚀"), ThemeColorToken::focus, false };
    const std::vector<Theme> themes { rocket, a, ab, lab };
    const QString abAnchor = "project:" + ab.id.toString(QUuid::WithoutBraces).toLower();
    const AnchorCase cases[] = {
        { "title word", Event("1", at(9, 0), at(9, 1)).app("Pages").title("Quarterly report draft"),
            "title:quarterly" },
        { "project name in any case", Event("2", at(9, 0), at(9, 1)).app("Notes").title("Lab notes"),
            abAnchor, true },
        { "one-letter names never match", Event("2", at(9, 0), at(9, 1)).app("Notes").title("a b"),
            std::nullopt, true },
        { "a name of one emoji never matches",
            Event("2", at(9, 0), at(9, 1)).app("Notes").title(QString::fromUtf8("🚀 launch")), "title:launch", true },
        { "generic words fall through to the host",
            Event("3", at(9, 0), at(9, 1)).app("Chrome").title("New Tab").host("design.team.example.com"),
            "host:design.team.example.com" },
        { "generic host prefix",
            Event("4", at(9, 0), at(9, 1)).app("Chrome").title("Settings - System").host("docs.example.com"),
            std::nullopt },
        { "two-label host", Event("5", at(9, 0), at(9, 1)).app("Chrome").host("example.com"), std::nullopt },
        { "browser title after a generic window title",
            Event("6", at(9, 0), at(9, 1)).app("Chrome").title("New Tab").browserTitle("Roadmap review"),
            "title:roadmap" },
        { "application words are not telling",
            Event("7", at(9, 0), at(9, 1)).app("Visual Studio Code").title("Visual Studio Code"),
            std::nullopt },
        { "chinese title is one token", Event("8", at(9, 0), at(9, 1)).app("Notes").title("季度复盘报告"),
            "title:季度复盘报告" },
        { "time trackers have none", Event("9", at(9, 0), at(9, 1)).app("Pallamo").title("Quarterly report"),
            std::nullopt },
        { "own language is generic", Event("10", at(9, 0), at(9, 1)).app("code").title("main.cpp"),
            std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(workContextAnchor(c.event, c.withThemes ? themes : std::vector<Theme> {}), c.expected)
            << c.description;
}

TEST(WorkContextAnchor, DiacriticsOfTheTitleAreFolded)
{
    const Theme cafe { Fixture::id("cafe"), "Cafe", ThemeColorToken::focus, false };
    EXPECT_EQ(workContextAnchor(Event("1", at(9, 0), at(9, 1)).app("Notes").title("Café menu"), { cafe }),
        "project:" + cafe.id.toString(QUuid::WithoutBraces).toLower());
}

} // namespace
