#include "ui/records/RecordsListProjection.h"
#include "core/Calendar.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "ui/records/RecordsEventModel.h"

#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <limits>

// The records list's rows and its model, without a display.

namespace {

const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
QDateTime local(int h, int m, int s = 0) { return *shanghai.date(2025, 3, 5, h, m, s); }

CapturedActivityEvent event(
    const char* name, CapturedActivityEventType type, QDateTime start, std::optional<QDateTime> end)
{
    CapturedActivityEvent e;
    e.id = QUuid::createUuidV5(QUuid(), QString::fromLatin1(name));
    e.eventType = type;
    e.startedAt = start;
    e.endedAt = end;
    return e;
}

struct Fixture {
    RecordsListFormat format { QStringLiteral("zh_CN"), QStringLiteral("Asia/Shanghai") };
    AppCategoryCatalog catalog { EventLabelRecognitionRuleCatalog::rules() };
};

} // namespace

TEST(RecordsRows, ATerminalEventReadsAsTheListShowsIt)
{
    Fixture f;
    auto terminal = event("t", CapturedActivityEventType::appActive, local(9, 58, 20), local(10, 12, 25));
    terminal.appName = QStringLiteral(" Terminal ");
    terminal.bundleId = QStringLiteral("com.apple.Terminal");
    terminal.windowTitle = QStringLiteral("   ");
    const auto row = RecordsListProjector::item(terminal, local(12, 0), f.catalog, f.format);
    EXPECT_EQ(row.timeText, QStringLiteral("09:58:20"));
    EXPECT_EQ(row.appName, QStringLiteral("Terminal"));
    EXPECT_FALSE(row.title.has_value());
    EXPECT_EQ(row.toolTypeText, QStringLiteral("命令行工具"));
    EXPECT_EQ(row.durationText, QStringLiteral("14m 5s"));
    ASSERT_TRUE(row.categoryIdentity.has_value());
    EXPECT_EQ(row.categoryIdentity->value, QStringLiteral("com.apple.terminal"));
    EXPECT_EQ(RecordsRowPresentation::accessibleText(row).contains(QStringLiteral("命令行工具")), true);
}

TEST(RecordsRows, RecognitionSaysWhereTheCategoryComesFrom)
{
    Fixture f;
    auto rules = EventLabelRecognitionRuleCatalog::rules();
    const auto identity = AppCategoryIdentity::preferred(QStringLiteral("Zed Notes"), std::nullopt);
    ASSERT_TRUE(identity.has_value());
    const AppCategoryCatalog personal([&] {
        auto withRule = rules;
        withRule.push_back(*identity->personalRule(TimeBlockLabel::writing));
        return withRule;
    }());
    auto notes = event("n", CapturedActivityEventType::appActive, local(9, 0), local(9, 1));
    notes.appName = QStringLiteral("Zed Notes");
    EXPECT_EQ(RecordsListProjector::item(notes, local(12, 0), f.catalog, f.format).recognitionText,
        QStringLiteral("未分类"));
    EXPECT_EQ(RecordsListProjector::item(notes, local(12, 0), personal, f.format).recognitionText,
        QStringLiteral("个人规则"));
    auto sleep = event("s", CapturedActivityEventType::sleep, local(0, 30), local(2, 35, 30));
    const auto sleepRow = RecordsListProjector::item(sleep, local(12, 0), personal, f.format);
    EXPECT_EQ(sleepRow.recognitionText, QStringLiteral("系统事实"));
    EXPECT_EQ(sleepRow.appName, QStringLiteral("睡眠"));
    EXPECT_EQ(sleepRow.durationText, QStringLiteral("2h 5m"));
    EXPECT_FALSE(sleepRow.categoryIdentity.has_value());
}

TEST(RecordsRows, DurationsFloorSecondsAndIdleCountsItsOwnSeconds)
{
    const std::pair<double, const char*> texts[] = { { 0, "0s" }, { 59.9, "59s" }, { 60, "1m 0s" },
        { 845, "14m 5s" }, { 3599.5, "59m 59s" }, { 3600, "1h 0m" }, { 3659, "1h 0m" }, { 7325, "2h 2m" },
        { 86400, "24h 0m" }, { std::numeric_limits<double>::infinity(), "0s" },
        { std::numeric_limits<double>::quiet_NaN(), "0s" } };
    for (const auto& [seconds, text] : texts)
        EXPECT_EQ(RecordsListProjector::durationText(seconds), QString::fromUtf8(text)) << seconds;

    auto idle = event("i", CapturedActivityEventType::idle, local(10, 20), local(10, 40));
    idle.idleSeconds = 312.7;
    EXPECT_DOUBLE_EQ(RecordsListProjector::duration(idle, local(11, 0)), 312.7);
    idle.idleSeconds = -4;
    EXPECT_DOUBLE_EQ(RecordsListProjector::duration(idle, local(11, 0)), 0);
    auto open = event("o", CapturedActivityEventType::appActive, local(11, 0), std::nullopt);
    EXPECT_DOUBLE_EQ(RecordsListProjector::duration(open, local(11, 2, 5)), 125);
    EXPECT_DOUBLE_EQ(RecordsListProjector::duration(open, local(10, 0)), 0);
}

TEST(RecordsRows, SearchMatchesTheJoinedTextNewestFirst)
{
    Fixture f;
    auto a = event("a", CapturedActivityEventType::appActive, local(8, 0), local(8, 30));
    a.appName = QStringLiteral("Terminal");
    a.windowTitle = QStringLiteral("build.log");
    auto b = event("b", CapturedActivityEventType::urlActive, local(9, 0), local(9, 10));
    b.appName = QStringLiteral("Firefox");
    b.url = QUrl(QStringLiteral("https://example.org"));
    auto c = event("c", CapturedActivityEventType::idle, local(9, 0), local(9, 5));
    const std::vector<CapturedActivityEvent> day { a, b, c };
    auto listed = [&](const QString& query) {
        QStringList names;
        for (const auto& row : RecordsListProjector::project(day, query, local(12, 0), f.catalog, f.format))
            names << row.appName;
        return names.join(QLatin1Char(','));
    };
    EXPECT_EQ(listed(QString()), QStringLiteral("Idle,Firefox,Terminal"));
    EXPECT_EQ(listed(QStringLiteral(" \n")), QStringLiteral("Idle,Firefox,Terminal"));
    EXPECT_EQ(listed(QStringLiteral("terminal build")), QStringLiteral("Terminal"));
    EXPECT_EQ(listed(QStringLiteral("build terminal")), QString());
    EXPECT_EQ(listed(QStringLiteral("EXAMPLE.org")), QStringLiteral("Firefox"));
    EXPECT_EQ(listed(QStringLiteral("Idle")), QString());
}

TEST(RecordsRows, DetailLineAndEmptyStates)
{
    RecordsListItem item;
    item.title = QStringLiteral("example.org");
    item.host = QStringLiteral("example.org");
    EXPECT_EQ(
        RecordsRowPresentation::detailText(item), std::optional<QString>(QStringLiteral("example.org")));
    item.title = QStringLiteral("Docs");
    EXPECT_EQ(RecordsRowPresentation::detailText(item),
        std::optional<QString>(QStringLiteral("Docs · example.org")));
    item.title.reset();
    item.host.reset();
    EXPECT_FALSE(RecordsRowPresentation::detailText(item).has_value());
    item.title = QString(); // present but empty: no line either
    EXPECT_FALSE(RecordsRowPresentation::detailText(item).has_value());
    item.title.reset();
    EXPECT_EQ(RecordsRowPresentation::emptyState(true, true).title, QStringLiteral("没有匹配的活动"));
    EXPECT_EQ(RecordsRowPresentation::emptyState(true, false).title, QStringLiteral("这一天还没有活动记录"));
    EXPECT_EQ(RecordsRowPresentation::emptyState(false, true).title, QStringLiteral("这一天还没有活动记录"));
}

TEST(RecordsModel, CaptureUpdatesInsertAndChangeRowsWithoutAReset)
{
    auto row = [](const char* name, const char* duration) {
        RecordsListItem i;
        i.id = QUuid::createUuidV5(QUuid(), QString::fromLatin1(name));
        i.appName = QString::fromLatin1(name);
        i.durationText = QString::fromLatin1(duration);
        return i;
    };
    RecordsEventModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setContent({}, false, false, QStringLiteral("day"));
    EXPECT_EQ(model.rowCount(), 2); // divider and empty state
    EXPECT_EQ(model.rowKind(1), RecordsEventModel::RowKind::empty);

    model.setContent({ row("B", "1m 0s"), row("A", "5m 0s") }, true, false, QStringLiteral("day"));
    EXPECT_EQ(model.rowCount(), 3);
    // An open event grows: only its row changes.
    changed.clear();
    model.setContent({ row("B", "1m 5s"), row("A", "5m 0s") }, true, false, QStringLiteral("day"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.front().at(0).toModelIndex().row(), 1);
    // A new event arrives at the top: one row inserted above the others.
    inserted.clear();
    model.setContent(
        { row("C", "0s"), row("B", "1m 5s"), row("A", "5m 0s") }, true, false, QStringLiteral("day"));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.front().at(1).toInt(), 1);
    EXPECT_EQ(inserted.front().at(2).toInt(), 1);
    EXPECT_EQ(model.item(1)->appName, QStringLiteral("C"));
    // A search that hides the middle row removes just that row.
    removed.clear();
    model.setContent({ row("C", "0s"), row("A", "5m 0s") }, true, true, QStringLiteral("day"));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(model.rowCount(), 3);
    model.setContent({}, true, true, QStringLiteral("day"));
    EXPECT_EQ(model.rowKind(1), RecordsEventModel::RowKind::empty);
    EXPECT_EQ(model.emptyState().title, QStringLiteral("没有匹配的活动"));
    EXPECT_EQ(resets.size(), 0);
}
