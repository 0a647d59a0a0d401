#include "ui/projects/ProjectCatalogPresentation.h"
#include "ui/projects/NewProjectSheet.h"
#include "ui/projects/ProjectControls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The project page's texts and rules, without a display.

namespace {

const Calendar shanghai(QStringLiteral("Asia/Shanghai"));

QDateTime local(int y, int mo, int d, int h = 0, int mi = 0) { return *shanghai.date(y, mo, d, h, mi); }

ProjectCatalogRecord record(const QString& name, ProjectLifecycleStatus status)
{
    ProjectCatalogRecord r;
    r.id = QUuid::createUuidV5(QUuid(), name);
    r.name = name;
    r.status = status;
    return r;
}

} // namespace

TEST(ProjectCatalogTexts, DurationsCountWholeMinutesAndNeverRoundUp)
{
    const std::pair<double, const char*> cases[] = { { 0, "0m" }, { 59, "0m" }, { 60, "1m" }, { 119.9, "1m" },
        { 3599, "59m" }, { 3600, "1h" }, { 3660, "1h 1m" }, { 5400, "1h 30m" }, { 7199, "1h 59m" },
        { 36000, "10h" }, { -120, "0m" }, { std::numeric_limits<double>::quiet_NaN(), "0m" },
        { std::numeric_limits<double>::infinity(), "0m" } };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(ProjectCatalogPresentation::durationText(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(ProjectCatalogTexts, TimeReferenceNeedsKindAndMinutes)
{
    auto context = [](std::optional<WeeklyTimeReferenceKind> kind, std::optional<std::int64_t> minutes) {
        ProjectWeeklyContext c;
        c.timeReferenceKind = kind;
        c.durationMinutes = minutes;
        return std::optional<ProjectWeeklyContext>(c);
    };
    using K = WeeklyTimeReferenceKind;
    const std::pair<std::optional<ProjectWeeklyContext>, const char*> cases[]
        = { { std::nullopt, "未设置时间参考" }, { context(std::nullopt, 60), "未设置时间参考" },
              { context(K::desired, std::nullopt), "未设置时间参考" },
              { context(K::desired, 90), "希望投入 1h 30m" }, { context(K::maximum, 120), "最多投入 2h" },
              { context(K::maximum, 0), "最多投入 0m" } };
    for (const auto& [c, text] : cases)
        EXPECT_EQ(ProjectCatalogPresentation::timeReferenceText(c), QString::fromUtf8(text));
}

TEST(ProjectCatalogTexts, RecentContactAndDayLabelsCountCalendarDays)
{
    const QDateTime now = local(2025, 3, 12, 15, 0);
    const struct {
        QDateTime date;
        const char* recent;
        const char* day;
    } cases[] = {
        { local(2025, 3, 12, 9, 5), "今天 09:05", "今天" },
        { local(2025, 3, 12, 1, 30), "今天 01:30", "今天" },
        { local(2025, 3, 11, 23, 40), "昨天 23:40", "昨天" },
        { local(2025, 3, 11, 0, 0), "昨天 00:00", "昨天" },
        { local(2025, 3, 10, 8, 0), "3月10日", "3月10日" },
        { local(2025, 3, 13, 9, 0), "3月13日", "3月13日" },
        { local(2024, 12, 31, 10, 0), "12月31日", "12月31日" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProjectCatalogPresentation::recentContactText(c.date, now, shanghai),
            QString::fromUtf8(c.recent));
        EXPECT_EQ(
            ProjectCatalogPresentation::actualDayLabel(c.date, now, shanghai), QString::fromUtf8(c.day));
    }
    EXPECT_EQ(ProjectCatalogPresentation::recentContactText(std::nullopt, now, shanghai),
        QStringLiteral("尚无实际时间"));
}

TEST(ProjectCatalogTexts, SharesBelowTheCutOffAndWeekLabels)
{
    const std::pair<double, const char*> shares[] = { { 1.0, nullptr }, { 0.999, nullptr },
        { std::numeric_limits<double>::quiet_NaN(), nullptr }, { 0.9989, "占该时间块 100%" },
        { 0.9949, "占该时间块 99%" }, { 0.125, "占该时间块 13%" }, { 0.004, "占该时间块 0%" } };
    for (const auto& [fraction, text] : shares) {
        const auto shown = ProjectCatalogPresentation::allocationText(fraction);
        if (text)
            EXPECT_EQ(shown, std::optional<QString>(QString::fromUtf8(text))) << fraction;
        else
            EXPECT_FALSE(shown.has_value()) << fraction;
    }
    const std::pair<QDateTime, const char*> weeks[] = { { local(2025, 3, 10), "3/10–3/16" },
        { local(2024, 12, 30), "2024/12/30–2025/1/5" }, { local(2025, 12, 25), "12/25–12/31" } };
    for (const auto& [start, text] : weeks)
        EXPECT_EQ(ProjectCatalogPresentation::weekLabel(start, shanghai), QString::fromUtf8(text));
    ProjectRecentTimeBlock late;
    late.startAt = local(2025, 3, 10, 23, 30);
    late.endAt = local(2025, 3, 11, 0, 15);
    EXPECT_EQ(ProjectCatalogPresentation::timeRangeText(late, shanghai), QStringLiteral("23:30–00:15"));
}

TEST(ProjectCatalogFilter, KeepsOrderAndMatchesNamesCaseBlind)
{
    const std::vector<ProjectCatalogRecord> catalog { record(QStringLiteral("Alpha"),
                                                          ProjectLifecycleStatus::ongoing),
        record(QStringLiteral("beta notes"), ProjectLifecycleStatus::ended),
        record(QStringLiteral("Beta"), ProjectLifecycleStatus::ongoing),
        record(QStringLiteral("Café"), ProjectLifecycleStatus::ongoing) };
    auto names = [&](ProjectLifecycleStatus s, const QString& q) {
        QStringList out;
        for (const auto& r : ProjectCatalogPresentation::filtered(catalog, s, q))
            out << r.name;
        return out.join(QLatin1Char(','));
    };
    using S = ProjectLifecycleStatus;
    EXPECT_EQ(names(S::ongoing, QString()), QStringLiteral("Alpha,Beta,Café"));
    EXPECT_EQ(names(S::ongoing, QStringLiteral("  BETA\n")), QStringLiteral("Beta"));
    EXPECT_EQ(names(S::ended, QStringLiteral("beta")), QStringLiteral("beta notes"));
    EXPECT_EQ(names(S::ended, QStringLiteral("Alpha")), QString());
    EXPECT_EQ(names(S::ongoing, QStringLiteral("lph")), QStringLiteral("Alpha"));
    // Composed and decomposed accents match; a plain letter does not find an accented one.
    EXPECT_EQ(names(S::ongoing, QStringLiteral("CAFE\u0301")), QStringLiteral("Café"));
    EXPECT_EQ(names(S::ongoing, QStringLiteral("cafe")), QString());
}

TEST(ProjectCatalogLayout, ColumnsAppearAtTheirWidths)
{
    const struct {
        int width;
        bool context;
        bool recent;
        int project;
    } cases[] = { { 719, false, false, 170 }, { 720, true, false, 170 }, { 839, true, false, 170 },
        { 840, true, false, 210 }, { 939, true, false, 210 }, { 940, true, true, 210 } };
    for (const auto& c : cases) {
        const auto columns = ProjectLedgerColumns::forWidth(c.width);
        EXPECT_EQ(columns.showsContext, c.context) << c.width;
        EXPECT_EQ(columns.showsRecentContact, c.recent) << c.width;
        EXPECT_EQ(columns.projectWidth, c.project) << c.width;
    }
}

TEST(ProjectDetailRules, DayGroupsNewestDayFirstAndBlocksByStartThenIdentifier)
{
    auto block = [](const char* id, QDateTime start) {
        ProjectRecentTimeBlock b;
        b.id = QUuid(QString::fromLatin1(id));
        b.startAt = start;
        b.endAt = start.addSecs(1800);
        return b;
    };
    const auto groups = ProjectCatalogPresentation::actualDayGroups(
        { block("{00000000-0000-0000-0000-00000000000b}", local(2025, 3, 10, 9, 0)),
            block("{00000000-0000-0000-0000-00000000000a}", local(2025, 3, 10, 9, 0)),
            block("{00000000-0000-0000-0000-00000000000c}", local(2025, 3, 12, 23, 30)),
            block("{00000000-0000-0000-0000-00000000000d}", local(2025, 3, 10, 8, 30)) },
        shanghai);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].date, local(2025, 3, 12));
    ASSERT_EQ(groups[1].blocks.size(), 3u);
    EXPECT_EQ(groups[1].blocks[0].startAt, local(2025, 3, 10, 8, 30));
    EXPECT_EQ(groups[1].blocks[1].id, QUuid(QStringLiteral("{00000000-0000-0000-0000-00000000000a}")));
}

TEST(ProjectDetailRules, NamesCommittedOnlyWhenChangedAndBarsScaleToTheLongestWeek)
{
    EXPECT_EQ(ProjectPagePresentation::committedName(QStringLiteral("  Beta \n"), QStringLiteral("Alpha")),
        std::optional<QString>(QStringLiteral("Beta")));
    EXPECT_FALSE(ProjectPagePresentation::committedName(QStringLiteral("   "), QStringLiteral("Alpha")));
    EXPECT_FALSE(ProjectPagePresentation::committedName(QStringLiteral(" Alpha "), QStringLiteral("Alpha")));

    auto weeks = [](std::initializer_list<double> durations) {
        std::vector<ProjectWeekActual> out;
        for (double d : durations)
            out.push_back({ QDateTime(), d });
        return out;
    };
    EXPECT_DOUBLE_EQ(ProjectHistoryChart::barWidth(1800, weeks({ 3600, 1800 }), 200), 100);
    EXPECT_DOUBLE_EQ(ProjectHistoryChart::barWidth(30, weeks({ 30, 36000 }), 200), 2);
    EXPECT_DOUBLE_EQ(ProjectHistoryChart::barWidth(0.5, weeks({ 0.5, 1 }), 200), 100);
    EXPECT_DOUBLE_EQ(ProjectHistoryChart::barWidth(-5, weeks({ -5, 10 }), 200), 0);

    ProjectRecentTimeBlock shared;
    shared.startAt = local(2025, 3, 10, 9, 0);
    shared.endAt = local(2025, 3, 10, 10, 0);
    shared.allocationFraction = 0.5;
    EXPECT_DOUBLE_EQ(ProjectActualBlockRow::countedSeconds(shared), 1800);
    shared.endAt = local(2025, 3, 10, 8, 0);
    EXPECT_DOUBLE_EQ(ProjectActualBlockRow::countedSeconds(shared), 0);
}

TEST(NewProjectNames, DuplicatesIgnoreCaseAndAccentsButNotWidth)
{
    const std::vector<QString> catalog { QStringLiteral("Café"), QStringLiteral("Writing") };
    EXPECT_TRUE(NewProjectRules::hasDuplicate(catalog, QStringLiteral("CAFE")));
    EXPECT_TRUE(NewProjectRules::hasDuplicate(catalog, QStringLiteral("writing")));
    EXPECT_FALSE(NewProjectRules::hasDuplicate(catalog, QStringLiteral("Ｗｒｉｔｉｎｇ")));
    EXPECT_FALSE(NewProjectRules::hasDuplicate({}, QStringLiteral("Café")));
}

TEST(ProjectPageTexts, EmptyStateTestsTheSearchAsTyped)
{
    using S = ProjectLifecycleStatus;
    EXPECT_EQ(ProjectPagePresentation::emptyStateText(QString(), S::ongoing),
        QStringLiteral("这里还没有进行中的 Project"));
    EXPECT_EQ(ProjectPagePresentation::emptyStateText(QString(), S::ended),
        QStringLiteral("这里还没有已结束的 Project"));
    EXPECT_EQ(ProjectPagePresentation::emptyStateText(QStringLiteral("  "), S::ended),
        QStringLiteral("没有匹配的 Project"));
    EXPECT_EQ(ProjectPagePresentation::deleteConfirmationTitle(QStringLiteral("Alpha")),
        QStringLiteral("删除“Alpha”？"));
}
