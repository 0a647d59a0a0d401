#include "app/store/StoreTestSupport.h"

#include "app/dayplan/DayPlanReminderMarkdown.h"
#include "app/dayplan/DayPlanSelfReminderPreference.h"
#include "app/thoughts/ThoughtsStore.h"

#include <gtest/gtest.h>

namespace {

using Block = DayPlanReminderMarkdownBlock;
using Kind = Block::Kind;

std::vector<Block> read(const QString& source) { return DayPlanReminderMarkdownDocument(source).blocks(); }

TEST(DayPlanReminderMarkdownDocument, LinesBecomeBlocks)
{
    struct Case {
        QString source;
        std::vector<Block> expected;
    };
    const Case cases[] = {
        { "## Plan ##", { { Kind::heading, 2, 0, "Plan" } } },
        { "#Plan", { { Kind::paragraph, 0, 0, "#Plan" } } },
        { "####### Plan", { { Kind::paragraph, 0, 0, "####### Plan" } } },
        { "#", { { Kind::paragraph, 0, 0, "#" } } },
        { "1. Buy milk", { { Kind::orderedListItem, 0, 1, "Buy milk" } } },
        { "12. x", { { Kind::orderedListItem, 0, 12, "x" } } },
        { "1.5 kg", { { Kind::paragraph, 0, 0, "1.5 kg" } } },
        { "1) x", { { Kind::paragraph, 0, 0, "1) x" } } },
        { "3.  ", { { Kind::paragraph, 0, 0, "3." } } },
        { "99999999999999999999. x", { { Kind::paragraph, 0, 0, "99999999999999999999. x" } } },
        { "- a\n+ b\n* c", { { Kind::unorderedListItem, 0, 0, "a" }, { Kind::unorderedListItem, 0, 0, "b" },
                               { Kind::unorderedListItem, 0, 0, "c" } } },
        { "-a", { { Kind::paragraph, 0, 0, "-a" } } },
        { "--", { { Kind::paragraph, 0, 0, "--" } } },
        { ">note\n\n> note", { { Kind::quote, 0, 0, "note" }, { Kind::quote, 0, 0, "note" } } },
        { ">", { { Kind::paragraph, 0, 0, ">" } } },
        { "- item\nmore", { { Kind::unorderedListItem, 0, 0, "item\nmore" } } },
        { "- item\n\nmore", { { Kind::unorderedListItem, 0, 0, "item" }, { Kind::paragraph, 0, 0, "more" } } },
        { "# Title\nplain", { { Kind::heading, 1, 0, "Title" }, { Kind::paragraph, 0, 0, "plain" } } },
        { "    - a", { { Kind::unorderedListItem, 0, 0, "a" } } },
        { "one\r\ntwo", { { Kind::paragraph, 0, 0, "one" }, { Kind::paragraph, 0, 0, "two" } } },
        { "one\ntwo\n\n\n", { { Kind::paragraph, 0, 0, "one\ntwo" } } },
        { QStringLiteral("## 每天的原则\n- **先做**一件事\n> 知行合一"),
            { { Kind::heading, 2, 0, QStringLiteral("每天的原则") }, { Kind::unorderedListItem, 0, 0, QStringLiteral("**先做**一件事") },
                { Kind::quote, 0, 0, QStringLiteral("知行合一") } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.source), c.expected) << c.source.toStdString();
}

TEST(DayPlanReminderMarkdownDocument, InlineMarkupIsStyledAndSpokenWithoutIt)
{
    EXPECT_EQ(DayPlanReminderMarkdownDocument("1. **Buy** milk").accessibilityValue(), QStringLiteral("1. Buy milk"));
    EXPECT_EQ(DayPlanReminderMarkdownDocument("> hi").accessibilityValue(), QStringLiteral("引用：hi"));
    EXPECT_EQ(DayPlanReminderMarkdownDocument("- x\n# T").accessibilityValue(), QStringLiteral("• x\nT"));
    EXPECT_EQ(DayPlanReminderMarkdownDocument("").accessibilityValue(), QString());

    using Run = DayPlanReminderInlineRun;
    const auto runs = [](const QString& text) { return DayPlanReminderMarkdownDocument::inlinePresentation(text); };
    EXPECT_EQ(runs("a **b** c"), (std::vector<Run> { { "a " }, { "b", true }, { " c" } }));
    EXPECT_EQ(runs("*i* _j_"), (std::vector<Run> { { "i", false, true }, { " " }, { "j", false, true } }));
    EXPECT_EQ(runs("***x***"), (std::vector<Run> { { "x", true, true } }));
    EXPECT_EQ(runs("`a*b*`"), (std::vector<Run> { { "a*b*", false, false, true } }));
    EXPECT_EQ(runs("~~gone~~"), (std::vector<Run> { { "gone", false, false, false, true } }));
    EXPECT_EQ(runs("\\*not\\*"), (std::vector<Run> { { "*not*" } }));
    EXPECT_EQ(runs("snake_case_name"), (std::vector<Run> { { "snake_case_name" } }));
    EXPECT_EQ(runs("2 * 3 * 4"), (std::vector<Run> { { "2 * 3 * 4" } }));
    // Links are styled whatever their scheme, and nothing of the address shows.
    EXPECT_EQ(runs("[site](javascript:alert(1))"),
        (std::vector<Run> { { "site", false, false, false, false, true }, { ")" } }));
    EXPECT_EQ(runs("<https://a.example/x>"), (std::vector<Run> { { "https://a.example/x", false, false, false, false, true } }));
    // Raw HTML stays literal text.
    EXPECT_EQ(runs("<b>bold</b>"), (std::vector<Run> { { "<b>bold</b>" } }));
    EXPECT_EQ(runs("line\nnext"), (std::vector<Run> { { "line\nnext" } }));
    EXPECT_EQ(runs(QStringLiteral("每天的**原则**")), (std::vector<Run> { { QStringLiteral("每天的") }, { QStringLiteral("原则"), true } }));
}

class DayPlanSelfReminderTest : public StoreFixture {
public:
    PreferenceStore& defaults() { return preferences->standard(); }
    void legacy(std::optional<QString> day, std::optional<QString> text)
    {
        if (day)
            defaults().setValue(DayPlanSelfReminderPreference::legacyDayKey, *day);
        if (text)
            defaults().setValue(DayPlanSelfReminderPreference::legacyTextKey, *text);
    }
    bool keysKept()
    {
        return defaults().contains(DayPlanSelfReminderPreference::legacyDayKey)
            || defaults().contains(DayPlanSelfReminderPreference::legacyTextKey);
    }
    const Calendar utc { QStringLiteral("UTC") };
};

TEST_F(DayPlanSelfReminderTest, TheReminderIsStoredAsConfirmed)
{
    DayPlanSelfReminderPreference::saveDailyReminder(QStringLiteral(" "), defaults());
    EXPECT_EQ(DayPlanSelfReminderPreference::dailyReminder(defaults()), QStringLiteral(" "));
    DayPlanSelfReminderPreference::saveDailyReminder(QString(), defaults());
    EXPECT_FALSE(defaults().contains(DayPlanSelfReminderPreference::reminderKey));
    EXPECT_FALSE(DayPlanSelfReminderPreference::isCollapsed(defaults()));
    DayPlanSelfReminderPreference::setCollapsed(true, defaults());
    EXPECT_TRUE(DayPlanSelfReminderPreference::isCollapsed(defaults()));
}

TEST_F(DayPlanSelfReminderTest, TheStartMovesALegacyMorningTextOnlyWhenItCan)
{
    struct Case {
        std::optional<QString> day, text;
    };
    const Case kept[] = { { "2024-1-05", "buy milk" }, { "2024-01-05", " \n " }, { std::nullopt, "buy milk" },
        { "2024-01-05", std::nullopt } };
    for (const Case& c : kept) {
        legacy(c.day, c.text);
        auto store = makeStore();
        EXPECT_TRUE(keysKept());
        EXPECT_EQ(store->thoughts().morningThought(QDateTime(QDate(2024, 1, 5), QTime(9, 0), Qt::UTC), utc), QString());
        defaults().remove(DayPlanSelfReminderPreference::legacyDayKey);
        defaults().remove(DayPlanSelfReminderPreference::legacyTextKey);
    }

    legacy(QStringLiteral("2024-01-05"), QStringLiteral("  buy milk \n"));
    {
        auto store = makeStore();
        EXPECT_FALSE(keysKept());
        EXPECT_EQ(store->thoughts().morningThought(QDateTime(QDate(2024, 1, 5), QTime(9, 0), Qt::UTC), utc), QStringLiteral("buy milk"));
    }
    SQLiteZedeRiviRepository repository(databasePath(), repositoryEnvironment());
    EXPECT_EQ(repository.loadMorningThought(QStringLiteral("2024-01-05"))->updatedAt, clock);

    // A day that already has a thought keeps it; the keys go.
    legacy(QStringLiteral("2024-01-05"), QStringLiteral("other"));
    EXPECT_TRUE(DayPlanSelfReminderPreference::migrateLegacyMorningClear(repository, defaults(), clock));
    EXPECT_FALSE(keysKept());
    EXPECT_EQ(repository.loadMorningThought(QStringLiteral("2024-01-05"))->text, QStringLiteral("buy milk"));

    // A write that fails keeps both keys.
    rawSQL(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON morning_thoughts BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    legacy(QStringLiteral("2024-02-05"), QStringLiteral("later"));
    EXPECT_FALSE(DayPlanSelfReminderPreference::migrateLegacyMorningClear(repository, defaults(), clock));
    EXPECT_TRUE(defaults().contains(DayPlanSelfReminderPreference::legacyDayKey));
    EXPECT_TRUE(defaults().contains(DayPlanSelfReminderPreference::legacyTextKey));
}

} // namespace
