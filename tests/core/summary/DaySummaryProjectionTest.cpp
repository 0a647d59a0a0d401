#include "core/summary/DaySummaryProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

const QDateTime base = QDateTime::fromString(QStringLiteral("2026-03-05T10:00:00.000Z"), Qt::ISODateWithMs);

QDateTime at(int minutes)
{
    return base.addSecs(minutes * 60);
}

Theme project(const char* name, ThemeColorToken token = ThemeColorToken::focus)
{
    return { QUuid::createUuidV5(QUuid(), QString::fromUtf8(name)), QString::fromUtf8(name), token, false };
}

QString key(const Theme& theme)
{
    return theme.id.toString(QUuid::WithoutBraces).toUpper();
}

TimeBlock block(int fromMinute, std::optional<int> toMinute, TimeBlockState state = TimeBlockState::confirmed,
    std::optional<Theme> theme = std::nullopt)
{
    TimeBlock b;
    b.id = QUuid::createUuid();
    b.startAt = at(fromMinute);
    if (toMinute)
        b.endAt = at(*toMinute);
    b.state = state;
    b.theme = theme;
    return b;
}

Evidence line(EvidenceKind kind, const char* title, std::optional<double> seconds)
{
    Evidence e;
    e.kind = kind;
    e.title = QString::fromUtf8(title);
    e.duration = seconds;
    return e;
}

ActivityEvent row(std::vector<std::pair<const char*, std::optional<double>>> apps)
{
    ActivityEvent event;
    for (const auto& [name, seconds] : apps) {
        ActivityEventApp app;
        app.name = QString::fromUtf8(name);
        app.duration = seconds;
        event.apps.push_back(app);
    }
    return event;
}

const DaySummaryProjection::Item* find(const std::vector<DaySummaryProjection::Item>& items, const QString& id)
{
    for (const auto& item : items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

TEST(DaySummaryProjectionTest, NothingGivesTheEmptyValue)
{
    EXPECT_EQ(DaySummaryProjection::make({}, {}, {}, at(0)), DaySummaryProjection::empty());
}

TEST(DaySummaryProjectionTest, RecordedAndPendingTime)
{
    const Theme design = project("Design");
    std::vector<TimeBlock> blocks {
        block(0, 60, TimeBlockState::confirmed, design),
        block(30, 90, TimeBlockState::needsConfirmation), // overlaps: counted in full
        block(120, 150, TimeBlockState::idle),
        block(150, 160, TimeBlockState::skipped, design), // adds nothing anywhere
        block(200, 200, TimeBlockState::mergeSuggested), // zero length: counted as pending only
        block(300, 290, TimeBlockState::needsConfirmation), // end before start: 0 seconds
        block(170, std::nullopt, TimeBlockState::recording), // open: runs to now
    };
    const auto summary = DaySummaryProjection::make(blocks, {}, {}, at(200));
    EXPECT_DOUBLE_EQ(summary.recordedSeconds, 3600 + 3600 + 1800 + 1800);
    EXPECT_DOUBLE_EQ(summary.pendingSeconds, 3600 + 1800);
    EXPECT_EQ(summary.pendingCount, 4);
    double sum = 0;
    for (const auto& item : summary.projects)
        sum += item.seconds;
    EXPECT_NEAR(sum, summary.recordedSeconds, 1e-6);
    ASSERT_EQ(summary.projects.size(), 2u);
    EXPECT_EQ(summary.projects[0].id, QStringLiteral("unassigned"));
    EXPECT_EQ(summary.projects[0].title, QStringLiteral("未归类"));
    EXPECT_EQ(summary.projects[0].colorToken, ThemeColorToken::unconfirmed);
    EXPECT_DOUBLE_EQ(summary.projects[0].seconds, 3600 + 1800 + 1800);
    EXPECT_EQ(summary.projects[1].id, key(design));

    // A later `now` lets the open block grow; an open block that starts after now adds nothing.
    EXPECT_DOUBLE_EQ(DaySummaryProjection::make({ block(170, std::nullopt) }, {}, {}, at(230)).recordedSeconds, 3600);
    const auto future = DaySummaryProjection::make({ block(300, std::nullopt, TimeBlockState::idle) }, {}, {}, at(200));
    EXPECT_DOUBLE_EQ(future.recordedSeconds, 0);
    EXPECT_EQ(future.pendingCount, 1);
    EXPECT_TRUE(future.projects.empty());
}

TEST(DaySummaryProjectionTest, SecondProjectShares)
{
    const Theme writing = project("Writing");
    const Theme reading = project("Reading", ThemeColorToken::orange);
    struct Case {
        const char* name;
        double fraction;
        bool sameProject;
        double first;
        double second;
    };
    const Case cases[] = {
        { "0.3", 0.3, false, 2520, 1080 },
        { "0.995 is clamped to 0.99", 0.995, false, 36, 3564 },
        { "0 is no share", 0.0, false, 3600, 0 },
        { "1 is no share", 1.0, false, 3600, 0 },
        { "not finite", std::numeric_limits<double>::infinity(), false, 3600, 0 },
        { "second is the first", 0.3, true, 3600, 0 },
    };
    for (const auto& c : cases) {
        TimeBlock b = block(0, 60, TimeBlockState::confirmed, writing);
        b.secondaryProjectAllocation = TimeBlockProjectAllocation { c.sameProject ? writing : reading, c.fraction };
        const auto summary = DaySummaryProjection::make({ b }, {}, {}, at(60));
        const auto* first = find(summary.projects, key(writing));
        ASSERT_NE(first, nullptr) << c.name;
        EXPECT_NEAR(first->seconds, c.first, 1e-6) << c.name;
        const auto* second = find(summary.projects, key(reading));
        if (c.second > 0) {
            ASSERT_NE(second, nullptr) << c.name;
            EXPECT_NEAR(second->seconds, c.second, 1e-6) << c.name;
        } else {
            EXPECT_EQ(second, nullptr) << c.name;
        }
    }
}

TEST(DaySummaryProjectionTest, ColourFromTheDayNameFromTheLastBlock)
{
    Theme early = project("Alpha", ThemeColorToken::plum);
    Theme late = early;
    late.name = QStringLiteral("Alpha renamed");
    late.colorToken = ThemeColorToken::lime;
    const std::vector<TimeBlock> blocks { block(0, 30, TimeBlockState::confirmed, early),
        block(30, 60, TimeBlockState::confirmed, late) };
    // Without a project list the first block's colour holds and the last block's name.
    auto summary = DaySummaryProjection::make(blocks, {}, {}, at(60));
    ASSERT_EQ(summary.projects.size(), 1u);
    EXPECT_EQ(summary.projects[0].colorToken, ThemeColorToken::plum);
    EXPECT_EQ(summary.projects[0].title, QStringLiteral("Alpha renamed"));
    // With a project list its colour wins.
    Theme listed = early;
    listed.colorToken = ThemeColorToken::research;
    summary = DaySummaryProjection::make(blocks, {}, { listed }, at(60));
    EXPECT_EQ(summary.projects[0].colorToken, ThemeColorToken::research);
}

TEST(DaySummaryProjectionTest, EqualSecondsOrderByTitleNumbersByValue)
{
    const std::vector<TimeBlock> blocks { block(0, 10, TimeBlockState::confirmed, project("Task 10")),
        block(10, 20, TimeBlockState::confirmed, project("task 2")),
        block(20, 30, TimeBlockState::confirmed, project("Task 1")),
        block(30, 50, TimeBlockState::confirmed, project("Zulu")) };
    const auto summary = DaySummaryProjection::make(blocks, {}, {}, at(60));
    QStringList titles;
    for (const auto& item : summary.projects)
        titles << item.title;
    EXPECT_EQ(titles, (QStringList { "Zulu", "Task 1", "task 2", "Task 10" }));
}

TEST(DaySummaryProjectionTest, EvidenceFromActivityRowsElseFromBlockLines)
{
    const std::vector<ActivityEvent> rows { row({ { "Xcode", 300 }, { "Safari", 200 }, { "Mail", 100 } }),
        row({ { "Xcode", 100 }, { "Notes", 50 }, { "Maps", 40 }, { "Music", 30 }, { "Bad", -5 } }) };
    auto summary = DaySummaryProjection::make({}, rows, {}, at(0));
    QStringList titles;
    for (const auto& item : summary.evidence)
        titles << item.title;
    EXPECT_EQ(titles, (QStringList { "Xcode", "Safari", "Mail", "Notes", "Maps" }));
    EXPECT_DOUBLE_EQ(summary.evidence[0].seconds, 400);
    EXPECT_EQ(summary.evidence[0].colorToken, ThemeColorToken::unconfirmed);

    // Rows without durations: the counted blocks' app and site lines are used, in one ranking.
    TimeBlock counted = block(0, 60);
    counted.evidence = { line(EvidenceKind::app, "Figma", 600), line(EvidenceKind::url, "figma.com", 300),
        line(EvidenceKind::url, "Figma", 100), line(EvidenceKind::windowTitle, "Ignored", 900) };
    TimeBlock skipped = block(60, 120, TimeBlockState::skipped);
    skipped.evidence = { line(EvidenceKind::app, "Hidden", 5000) };
    summary = DaySummaryProjection::make({ counted, skipped }, { row({ { "Xcode", std::nullopt } }) }, {}, at(120));
    titles.clear();
    for (const auto& item : summary.evidence)
        titles << item.title;
    EXPECT_EQ(titles, (QStringList { "Figma", "figma.com" }));
    EXPECT_DOUBLE_EQ(summary.evidence[0].seconds, 700);

    // One application entry with time is enough to ignore the block lines.
    summary = DaySummaryProjection::make({ counted }, { row({ { "Xcode", 1 } }) }, {}, at(120));
    ASSERT_EQ(summary.evidence.size(), 1u);
    EXPECT_EQ(summary.evidence[0].title, QStringLiteral("Xcode"));
}

TEST(DaySummaryProjectionTest, TimeTrackersRankAmongNoApplications)
{
    // This program (by name, or by its window class on Linux) and other time trackers are the
    // user looking at their time; their rows add nothing to the ranking, in either source.
    ActivityEventApp own;
    own.name = QStringLiteral("Pallamo");
    own.bundleId = QStringLiteral("pallamo");
    own.duration = 2700;
    ActivityEventApp byWindowClass;
    byWindowClass.name = QStringLiteral("pallamo-window");
    byWindowClass.bundleId = QStringLiteral("pallamo.desktop");
    byWindowClass.duration = 900;
    ActivityEvent mixed = row({ { "Toggl Track", 600 }, { "Xcode", 300 } });
    mixed.apps.push_back(own);
    mixed.apps.push_back(byWindowClass);
    const TimeBlock worked = block(0, 75);
    auto summary = DaySummaryProjection::make({ worked }, { mixed }, {}, at(75));
    ASSERT_EQ(summary.evidence.size(), 1u);
    EXPECT_EQ(summary.evidence[0].title, QStringLiteral("Xcode"));
    EXPECT_DOUBLE_EQ(summary.recordedSeconds, 75 * 60); // the block's time is still recorded

    // Rows with only tracker time: the block lines rank, again without the tracker.
    TimeBlock lined = block(0, 60);
    lined.evidence = { line(EvidenceKind::app, "Pallamo", 3000), line(EvidenceKind::app, "RescueTime", 200),
        line(EvidenceKind::url, "github.com", 100) };
    ActivityEvent onlyOwn;
    onlyOwn.apps = { own };
    summary = DaySummaryProjection::make({ lined }, { onlyOwn }, {}, at(60));
    ASSERT_EQ(summary.evidence.size(), 1u);
    EXPECT_EQ(summary.evidence[0].title, QStringLiteral("github.com"));
}

// Projection after projection with what the catalog said kept, the overview is the one made
// afresh, however the applications' names and identifiers change.
TEST(DaySummaryProjectionTest, KeptCatalogAnswersGiveTheOverviewMadeAfresh)
{
    const auto app = [](const char* name, std::optional<QString> bundle, double seconds) {
        ActivityEventApp a;
        a.name = QString::fromUtf8(name);
        a.bundleId = std::move(bundle);
        a.duration = seconds;
        return a;
    };
    struct Day {
        std::vector<TimeBlock> blocks { block(0, 60) };
        std::vector<ActivityEvent> rows { ActivityEvent {} };
    };
    struct Step {
        const char* name;
        std::function<void(Day&)> change;
    };
    const std::vector<Step> steps {
        { "an application", [&](Day& d) { d.rows[0].apps = { app("Xcode", QStringLiteral("xcode"), 600) }; } },
        { "the same again", [](Day&) {} },
        { "this program beside it",
            [&](Day& d) { d.rows[0].apps.push_back(app("Pallamo", QStringLiteral("pallamo"), 900)); } },
        { "this program known by its identifier alone",
            [&](Day& d) { d.rows[0].apps.push_back(app("Editor", QStringLiteral("pallamo"), 300)); } },
        { "that name with another identifier", [&](Day& d) { d.rows[0].apps.back().bundleId = QStringLiteral("editor"); } },
        { "that name with none", [&](Day& d) { d.rows[0].apps.back().bundleId.reset(); } },
        { "that name with an empty one", [&](Day& d) { d.rows[0].apps.back().bundleId = QString(""); } },
        { "a time tracker by name only", [&](Day& d) { d.rows.push_back(row({ { "Toggl Track", 700 } })); } },
        { "only time trackers left",
            [&](Day& d) {
                d.rows = { row({ { "Toggl Track", 700 } }) };
                d.blocks[0].evidence = { line(EvidenceKind::app, "Pallamo", 300), line(EvidenceKind::app, "Xcode", 200) };
            } },
        { "an application again", [&](Day& d) { d.rows.push_back(row({ { "Xcode", 50 } })); } },
    };
    Day day;
    DaySummaryProjection::KnownApplications known;
    for (const Step& step : steps) {
        step.change(day);
        EXPECT_EQ(DaySummaryProjection::make(day.blocks, day.rows, {}, at(60), DaySummaryProjection::defaultLocaleName(), known),
            DaySummaryProjection::make(day.blocks, day.rows, {}, at(60)))
            << step.name;
    }
}

} // namespace
