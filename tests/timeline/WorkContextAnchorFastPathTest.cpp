#include "timeline/WorkContextAnchor.h"
#include "timeline/LabelDistribution.h"
#include "TimelineFixtures.h"

#include "core/recognition/EventLabelAppCatalog.h"

#include <gtest/gtest.h>

#include <random>

// The batch forms of the work-context anchor and the meeting evidence against the direct
// forms, over titles chosen to reach the corners of folding and token splitting.
namespace {

using namespace TimeBlockDraftGenerator;
using Fixture::at;
using Fixture::Event;

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

QString withUnit(const char* before, char16_t unit, const char* after)
{
    return text(before) + QChar(unit) + text(after);
}

// Names that are substrings of one another, in either order; names that differ only in case,
// width of folding (ß against SS) or diacritics; names beyond the basic plane; names that
// trim to nothing or to one character.
std::vector<Theme> varietyOfThemes()
{
    const char* names[] = { "产品", "产品调研", "Lab notes", "Lab", "AB", "A", "  ", " x ", " Café ", "cafe\xCC\x81",
        "STRASSE", "straße", "ǅemal", "ΣΟΦΙΑ", "\xF0\x90\x90\x80x", "😀😀", "🚀", "\xE2\x84\xAA" "elvin", "İstanbul",
        "工作\n", "🀄️牌局", "회의", "Ωmega", "ȁ" };
    std::vector<Theme> themes;
    for (const char* name : names)
        themes.push_back({ Fixture::id(name), text(name), ThemeColorToken::focus, false });
    return themes;
}

std::vector<QString> varietyOfTitles()
{
    std::vector<QString> titles;
    const char* plain[] = { "Quarterly report draft", "写周报 - 飞书文档", "产品调研 roadmap", "产品 review", "lab NOTES",
        "LAB", "ab", "Café menu", "CAFE\xCC\x81 menu", "cafe menu", "Strasse 5", "STRAßE", "Ǆemal inbox", "ǆemal",
        "σοφια notes", "ΣΟΦΙΑΣ", "\xF0\x90\x90\xA8X files", "\xF0\x90\x90\x80 notes", "😀😀 party", "😀 alone", "🚀 launch",
        "kelvin scale", "\xE2\x84\xAA" "ELVIN", "istanbul trip", "İSTANBUL", "i\xCC\x87stanbul", "工作 日报",
        "🀄牌局", "Daily Standup", "Weekly MEETING notes", "项目评审会", "部门会议纪要", "Zoom video", "call notes",
        "Video Call", "VIDEO", "CALL", "New Tab", "Settings - System", "main.cpp", "Visual Studio Code", "b2 ok 42",
        "feature/login-flow_b2", "季度复盘报告", "ẞ großes", "ﬁle ﬂow", "naïve résumé", "Ångström", "", " ", "·",
        "Pallamo — Parser.cpp · 17", "x\xCC\x81\xCC\x82y", "\xEF\xBF\xBD replacement", "Ｆｕｌｌｗｉｄｔｈ Ｌａｂ",
        "Ⅻ chapter", "٣ arabic ٤", "한국어 회의", "회의록", "한국 notes", "Ω ohm Ω", "Å", "ǈ word", "क्षेत्र" };
    for (const char* t : plain)
        titles.push_back(text(t));
    // Lone surrogates, alone and next to letters that could join them into a word.
    titles.push_back(withUnit("lab", 0xD800, "notes"));
    titles.push_back(withUnit("产品", 0xDC00, "调研"));
    titles.push_back(withUnit("", 0xDBFF, ""));
    titles.push_back(withUnit("abc ", 0xDC28, " meeting"));
    return titles;
}

struct Application {
    const char* name;
    const char* bundle;
};

const Application applications[] = { { "Notes", "com.apple.Notes" }, { "Lab Notes", nullptr },
    { "Visual Studio Code", "com.microsoft.VSCode" }, { "zoom.us", "us.zoom.xos" }, { "Pallamo", nullptr },
    { "飞书", "com.electron.lark" }, { "Google Chrome", "com.google.Chrome" }, { nullptr, nullptr },
    { "产品调研助手", nullptr }, { "Ǆemal", nullptr } };

const char* hosts[] = { nullptr, "design.team.example.com", "docs.example.com", "example.com", "meeting.example.com",
    "VIDEO.call.example.com", "call.example.com", "www.standup.io" };

// Every title in every slot with a few applications and hosts, and then random pairs.
std::vector<CapturedActivityEvent> varietyOfEvents()
{
    const auto titles = varietyOfTitles();
    std::vector<CapturedActivityEvent> events;
    int n = 0;
    const auto add = [&](const Application& app, const std::optional<QString>& window,
                         const std::optional<QString>& browser, const char* host) {
        Event e(QString::number(n++), at(9, 0), at(9, 1));
        if (app.name)
            e.app(text(app.name));
        if (app.bundle)
            e.bundle(text(app.bundle));
        if (window)
            e.title(*window);
        if (browser)
            e.browserTitle(*browser);
        if (host)
            e.host(text(host));
        events.push_back(e);
    };
    for (size_t i = 0; i < titles.size(); ++i) {
        for (size_t a = 0; a < std::size(applications); ++a) {
            const char* host = hosts[(i + a) % std::size(hosts)];
            add(applications[a], titles[i], std::nullopt, host);
            add(applications[a], std::nullopt, titles[i], host);
        }
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> title(0, titles.size());
    std::uniform_int_distribution<size_t> app(0, std::size(applications) - 1);
    std::uniform_int_distribution<size_t> host(0, std::size(hosts) - 1);
    const auto pick = [&]() -> std::optional<QString> {
        const size_t i = title(random);
        return i == titles.size() ? std::nullopt : std::optional(titles[i]);
    };
    for (int i = 0; i < 3000; ++i) {
        const auto window = pick();
        const auto browser = pick();
        add(applications[app(random)], window, browser, hosts[host(random)]);
    }
    return events;
}

TEST(WorkContextAnchorFastPath, EqualsTheDirectAnchor)
{
    const auto events = varietyOfEvents();
    auto themes = varietyOfThemes();
    for (int order = 0; order < 3; ++order) {
        if (order == 1)
            std::reverse(themes.begin(), themes.end());
        const std::vector<Theme> used = order == 2 ? std::vector<Theme> {} : themes;
        const WorkContextAnchoring anchoring(used);
        for (size_t i = 0; i < events.size(); ++i) {
            const auto& e = events[i];
            const auto application = WorkContextApplication::of(e.appName, e.bundleId);
            const auto expected = workContextAnchor(e, used);
            ASSERT_EQ(anchoring.anchor(e, application), expected)
                << "order " << order << ", event " << i << ": " << e.windowTitle.value_or("-").toStdString()
                << " | " << e.browserTitle.value_or("-").toStdString();
        }
    }
}

// Every unit of the blocks whose titles skip the folding, alone and among capitals, in a
// title and in the projects' names: the anchor is the direct one's.
TEST(WorkContextAnchorFastPath, TitlesOfIdeographsAndCjkSymbolsEqualTheDirectAnchor)
{
    std::vector<char16_t> units;
    for (char16_t u = 0x3000; u <= 0x3029; ++u)
        units.push_back(u);
    for (char32_t u = 0x4E00; u <= 0x9FFF; ++u)
        units.push_back(static_cast<char16_t>(u));
    const auto application = WorkContextApplication::of(text("Editor"), std::nullopt);
    for (char16_t unit : units) {
        const std::vector<Theme> themes { { Fixture::id("a"), withUnit("Q", unit, "z"), ThemeColorToken::focus, false },
            { Fixture::id("b"), withUnit("", unit, "产"), ThemeColorToken::focus, false } };
        const WorkContextAnchoring anchoring(themes);
        for (const QString& title : { withUnit("", unit, ""), withUnit("Qx ", unit, "Z doc"), withUnit("q", unit, "Z"),
                 withUnit("", unit, "产品 PLAN") }) {
            CapturedActivityEvent e = Event("e", at(9, 0), at(9, 1)).app("Editor").title(title);
            ASSERT_EQ(anchoring.anchor(e, application), workContextAnchor(e, themes)) << "unit " << std::hex << int(unit);
        }
    }
}

TEST(WorkContextAnchorFastPath, ProjectsMatchAcrossCaseAndFoldingAsBefore)
{
    // A few outcomes pinned, so the comparison above cannot pass with both forms broken alike.
    const auto themes = varietyOfThemes();
    const WorkContextAnchoring anchoring(themes);
    const auto project = [&](const char* name) {
        return "project:" + Fixture::id(name).toString(QUuid::WithoutBraces).toLower();
    };
    struct Case {
        QString title;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        { text("产品调研 roadmap"), project("产品") }, // the first theme holding a part wins
        { text("lab NOTES"), project("Lab notes") },
        { text("LAB"), project("Lab") },
        { text("Café menu"), text("title:café") }, // diacritics of a name still count
        { text("\xF0\x90\x90\xA8X files"), project("\xF0\x90\x90\x80x") },
        { text("😀 alone"), text("title:alone") },
        { text("工作 日报"), project("工作\n") },
    };
    for (const auto& c : cases) {
        const CapturedActivityEvent e = Event("1", at(9, 0), at(9, 1)).app("Notes").title(c.title);
        const auto application = WorkContextApplication::of(e.appName, e.bundleId);
        EXPECT_EQ(anchoring.anchor(e, application), c.expected) << c.title.toStdString();
        EXPECT_EQ(workContextAnchor(e, themes), c.expected) << c.title.toStdString();
    }
}

TEST(MeetingEvidenceFastPath, EqualsTheDirectForm)
{
    for (const auto& e : varietyOfEvents()) {
        const bool meetingApplication = EventLabelAppCatalog::toolType(e.appName, e.bundleId) == AppToolType::meeting;
        ASSERT_EQ(isMeetingEvidence(e, meetingApplication), isMeetingEvidence(e))
            << e.appName.value_or("-").toStdString() << " | " << e.windowTitle.value_or("-").toStdString() << " | "
            << e.browserTitle.value_or("-").toStdString() << " | " << (e.url ? e.url->host().toStdString() : "-");
    }
}

TEST(MeetingEvidenceFastPath, PhrasesAcrossTheJoinedTexts)
{
    struct Case {
        const char* description;
        CapturedActivityEvent event;
        bool expected;
    };
    const Case cases[] = {
        { "video ends one title, call starts the next",
            Event("1", at(9, 0), at(9, 1)).app("Notes").title("Zoom Video").browserTitle("Call notes"), true },
        { "video ends the browser title, call starts the host",
            Event("2", at(9, 0), at(9, 1)).app("Notes").browserTitle("my video").host("call.example.com"), true },
        { "an empty title between them", Event("3", at(9, 0), at(9, 1)).app("Notes").title("video").browserTitle("")
                .host("call.example.com"),
            false },
        { "call before video", Event("4", at(9, 0), at(9, 1)).app("Notes").title("call").browserTitle("video"), false },
        { "capitals in a Chinese title", Event("5", at(9, 0), at(9, 1)).app("Notes").title("项目 STANDUP 周会"), true },
        { "评审会 in the browser title", Event("6", at(9, 0), at(9, 1)).app("Notes").browserTitle("设计评审会"), true },
        { "meet is not enough", Event("7", at(9, 0), at(9, 1)).app("Notes").title("meet the team"), false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isMeetingEvidence(c.event, false), c.expected) << c.description;
        EXPECT_EQ(isMeetingEvidence(c.event), c.expected) << c.description;
    }
}

} // namespace
