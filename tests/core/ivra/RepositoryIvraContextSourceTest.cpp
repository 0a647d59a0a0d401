#include "core/ivra/RepositoryIvraContextSource.h"

#include "core/ivra/IvraContextSourceBuilders.h"

#include "IvraContextStoreFake.h"

#include <gtest/gtest.h>

namespace {

using Ref = IvraLocalSourceReference;
using Key = IvraContextFieldKey;

const QString zone = QStringLiteral("Asia/Shanghai");
const QString dayKey = QStringLiteral("2025-03-04");
const QString weekKey = QStringLiteral("2025-03-03");
const QUuid turnID(QStringLiteral("{00000000-0000-4000-8000-0000000000F1}"));

QUuid id(int n)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Local time in Shanghai on a day of March 2025.
QDateTime at(int day, int hour, int minute = 0, int second = 0)
{
    return *Calendar(zone).date(2025, 3, day, hour, minute, second);
}

ProjectCatalogRecord project(const QUuid& projectID, const QString& name)
{
    ProjectCatalogRecord record;
    record.id = projectID;
    record.name = name;
    return record;
}

TimeBlock block(int n, QDateTime start, std::optional<QDateTime> end, TimeBlockState state = TimeBlockState::confirmed)
{
    TimeBlock b;
    b.id = id(100 + n);
    b.startAt = std::move(start);
    b.endAt = std::move(end);
    b.title = QStringLiteral("block %1").arg(n);
    b.state = state;
    return b;
}

ActionTodo todo(int n, ActionTodoAddress address, std::optional<QUuid> projectID = std::nullopt)
{
    ActionTodo t;
    t.id = id(200 + n);
    t.title = QStringLiteral("todo %1").arg(n);
    t.address = std::move(address);
    t.projectID = projectID;
    return t;
}

std::vector<QString> texts(const auto& items)
{
    std::vector<QString> found;
    for (const auto& item : items)
        found.push_back(item.text);
    return found;
}

const IvraContextField* field(const IvraCanonicalContextSource& source, Key key)
{
    for (const IvraContextField& f : source.fields) {
        if (f.key == key)
            return &f;
    }
    return nullptr;
}

const IvraCanonicalContextSource* sourceOf(const IvraCanonicalContextProjection& projection, const Ref& reference)
{
    for (const IvraCanonicalContextSource& s : projection.sources) {
        if (s.reference == reference)
            return &s;
    }
    return nullptr;
}

class RepositoryIvraContextSourceTest : public ::testing::Test {
protected:
    std::shared_ptr<IvraContextStoreFake> store = std::make_shared<IvraContextStoreFake>();
    RepositoryIvraContextSource source { IvraContextRepository::of(store), Calendar(zone) };
    const QDateTime now = at(5, 12);

    IvraTurnRequest turn(const QString& message, IvraSurfaceContext surface = {})
    {
        IvraTurnRequest request;
        request.turnID = turnID;
        IvraMessage m;
        m.turnID = turnID;
        m.body = message;
        request.messages = { m };
        request.surface = std::move(surface);
        return request;
    }

    IvraCanonicalContextProjection today(const QDateTime& at)
    {
        auto projection = source.projection(IvraLens::today(dayKey), at);
        EXPECT_TRUE(projection);
        return projection.value_or(IvraCanonicalContextProjection {});
    }
};

// --- routing -----------------------------------------------------------------------------

TEST_F(RepositoryIvraContextSourceTest, RoutingPrefersTodayThenWeekThenTheLongerProjectNameThenPointingWords)
{
    using Kind = IvraSurfaceContext::Kind;
    store->catalog = { project(id(1), QStringLiteral("写作")), project(id(2), QStringLiteral("写作课")),
        project(id(3), QStringLiteral("Deep Work")), project(id(5), QStringLiteral("CD")),
        project(id(4), QStringLiteral("AB")), project(id(6), QStringLiteral("  ")) };
    const IvraSurfaceContext week { Kind::weekPlan, QStringLiteral("2025-02-24"), true };
    const struct {
        QString message;
        IvraSurfaceContext surface;
        IvraLens lens;
    } cases[] = {
        { QStringLiteral("今天和这周都做了什么"), {}, IvraLens::today(QStringLiteral("2025-03-05")) },
        { QStringLiteral("这周 写作 怎么样"), {}, IvraLens::weeklyFeedback(weekKey) },
        { QStringLiteral("deep\n   WORK 进展"), {}, IvraLens::project(id(3)) },
        { QStringLiteral("写作课还差多少"), {}, IvraLens::project(id(2)) },
        { QStringLiteral("写作还差多少"), {}, IvraLens::project(id(1)) },
        // Two names of one length: no project; the pointing word follows the surface.
        { QStringLiteral("AB 和 CD 这个"), week, IvraLens::weeklyFeedback(QStringLiteral("2025-02-24")) },
        { QStringLiteral("AB 和 CD 这个"), { Kind::project, {}, false }, IvraLens::free() },
        { QStringLiteral("AB 和 CD"), week, IvraLens::free() },
        { QStringLiteral("这一页"), { Kind::dayPlan, {}, false }, IvraLens::today(QStringLiteral("2025-03-05")) },
        { QStringLiteral("当前"), { Kind::zedeRivi, QStringLiteral("2025-03-01"), false },
            IvraLens::today(QStringLiteral("2025-03-01")) },
        { QStringLiteral("这里"), { Kind::dailyReview, QStringLiteral("2025-03-02"), false },
            IvraLens::dailyReview(QStringLiteral("2025-03-02")) },
        { QStringLiteral("随便聊聊"), week, IvraLens::free() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(source.route(turn(c.message, c.surface), now), c.lens) << c.message.toStdString();
}

TEST_F(RepositoryIvraContextSourceTest, RoutingReadsTheCatalogOnlyPastTheDayAndWeekWordsAndSurvivesItsFailure)
{
    store->catalog = { project(id(1), QStringLiteral("写作")) };
    EXPECT_EQ(source.route(turn(QStringLiteral("今日 写作")), now).lensCase, IvraLens::Case::today);
    EXPECT_TRUE(store->reads.empty());

    // Another turn's message does not count: nothing of this turn is asked.
    IvraTurnRequest other = turn(QStringLiteral("写作"));
    other.messages[0].turnID = id(9);
    EXPECT_EQ(source.route(other, now), IvraLens::free());
    EXPECT_EQ(store->reads, std::vector<QString> { QStringLiteral("catalog") });

    store->failing = true;
    EXPECT_EQ(source.route(turn(QStringLiteral("写作 这个"), { IvraSurfaceContext::Kind::zedeRivi, dayKey, false }), now),
        IvraLens::today(dayKey));
}

TEST_F(RepositoryIvraContextSourceTest, ProjectsAreFoundOnlyByTheirWholeNameWhateverTheCaseSpacingOrComposition)
{
    store->catalog = { project(id(1), QStringLiteral("Deep  Work")), project(id(2), QStringLiteral("Café")),
        project(id(3), QStringLiteral("deep work")), project(id(4), QStringLiteral("Deep")) };
    EXPECT_EQ(source.projectIDs(QStringLiteral(" DEEP\nwork ")), (std::vector<QUuid> { id(1), id(3) }));
    EXPECT_EQ(source.projectIDs(QStringLiteral("cafe\u0301")), std::vector<QUuid> { id(2) });
    EXPECT_EQ(source.projectIDs(QStringLiteral("Work")), std::vector<QUuid> {});
    store->reads.clear();
    EXPECT_EQ(source.projectIDs(QStringLiteral(" \n ")), std::vector<QUuid> {});
    EXPECT_TRUE(store->reads.empty());
    store->failing = true;
    EXPECT_THROW(source.projectIDs(QStringLiteral("Deep")), std::runtime_error);
}

TEST_F(RepositoryIvraContextSourceTest, ADayKeyIsReadByItsThreeNumbersAsLocalMidnight)
{
    const QDateTime midnight = at(5, 0);
    for (const char* key : { "2025-03-05", "2025-3-5", "2025--03-05", "-2025-03-05-" })
        EXPECT_EQ(source.date(QString::fromLatin1(key)), midnight) << key;
    for (const char* key : { "2025-03", "2025-03-05x", "2025-03-05-01", "" })
        EXPECT_EQ(source.date(QString::fromLatin1(key)), std::nullopt) << key;
}

TEST_F(RepositoryIvraContextSourceTest, LensesWithoutLocalRecordsGiveNoProjectionAndReadNothing)
{
    for (const IvraLens& lens : { IvraLens::free(), IvraLens::surface(IvraSurfaceAnchor::zedeRivi),
             IvraLens::today(QStringLiteral("2025-03")), IvraLens::dailyReview(QStringLiteral("x")),
             IvraLens::weeklyFeedback(QStringLiteral("week")) })
        EXPECT_EQ(source.projection(lens, now), std::nullopt) << lens.kind().toStdString();
    EXPECT_TRUE(store->reads.empty());
}

// --- one day -----------------------------------------------------------------------------

TEST_F(RepositoryIvraContextSourceTest, AnEmptyDayIsAProjectionWithEmptyLists)
{
    const auto projection = today(now);
    EXPECT_EQ(projection, (IvraCanonicalContextProjection { IvraLens::today(dayKey), {}, {}, {}, {} }));
    EXPECT_EQ(store->reads, (std::vector<QString> { "blocks", "todos", "catalog", "review" }));
}

TEST_F(RepositoryIvraContextSourceTest, ADayCreditsProjectsWithTheirClippedAndSharedSeconds)
{
    const QUuid p = id(1), q = id(2), r = id(3), unlisted = id(9);
    store->catalog = { project(r, QStringLiteral("R")), project(q, QStringLiteral("Q")), project(p, QStringLiteral("P")) };
    // 01:00-04:00: only 03:00-04:00 belongs to the day.
    TimeBlock early = block(1, at(4, 1), at(4, 4));
    early.theme = Theme { p, QStringLiteral("P") };
    // 1,000 s shared 0.7 / 0.3.
    TimeBlock shared = block(2, at(4, 9), at(4, 9, 16, 40));
    shared.theme = Theme { p, QStringLiteral("P") };
    shared.secondaryProjectAllocation = TimeBlockProjectAllocation { Theme { q, QStringLiteral("Q") }, 0.3 };
    // Open since 10:00, with now at 10:45.
    TimeBlock open = block(3, at(4, 10), std::nullopt, TimeBlockState::recording);
    open.theme = Theme { q, QStringLiteral("Q") };
    TimeBlock skipped = block(4, at(4, 11), at(4, 12), TimeBlockState::skipped);
    skipped.theme = Theme { p, QStringLiteral("P") };
    TimeBlock elsewhere = block(5, at(4, 8), at(4, 8, 30));
    elsewhere.theme = Theme { unlisted, QStringLiteral("gone") };
    store->blocks = { shared, open, early, skipped, elsewhere };
    store->todos = { todo(1, ActionTodoAddress::day(dayKey), r), todo(2, ActionTodoAddress::week(weekKey), r) };

    const auto projection = today(at(4, 10, 45));
    EXPECT_EQ(projection.resolvedLens, IvraLens::today(dayKey));
    std::vector<Ref> order;
    for (const auto& s : projection.sources)
        order.push_back(s.reference);
    EXPECT_EQ(order,
        (std::vector<Ref> { Ref::project(r), Ref::project(q), Ref::project(p), Ref::timeBlock(early.id),
            Ref::timeBlock(elsewhere.id), Ref::timeBlock(shared.id), Ref::timeBlock(open.id), Ref::todo(id(201)) }));
    EXPECT_EQ(field(*sourceOf(projection, Ref::timeBlock(early.id)), Key::durationSeconds)->value, QStringLiteral("10800"));
    EXPECT_EQ(field(*sourceOf(projection, Ref::project(r)), Key::actualDurationSeconds)->value, QStringLiteral("0"));
    EXPECT_EQ(texts(projection.facts),
        (std::vector<QString> { QStringLiteral("01:00–04:00 · block 1"), QStringLiteral("08:00–08:30 · block 5"),
            QStringLiteral("09:00–09:16 · block 2"), QStringLiteral("10:00–10:45 · block 3"),
            QStringLiteral("Today Todo · todo 1 · open"), QStringLiteral("Project R 今日分配 0 秒"),
            QStringLiteral("Project Q 今日分配 3000 秒"), QStringLiteral("Project P 今日分配 4300 秒") }));
    EXPECT_EQ(texts(projection.uncertainty), std::vector<QString> { QStringLiteral("这个 Time Block 仍在记录") });
    EXPECT_EQ(projection.uncertainty[0].references, std::vector<Ref> { Ref::timeBlock(open.id) });
}

TEST_F(RepositoryIvraContextSourceTest, ADayListsBlocksByStartAndOnlyUnsettledOnesAreUncertain)
{
    const struct {
        TimeBlockState state;
        std::optional<QString> uncertainty;
    } states[] = {
        { TimeBlockState::confirmed, std::nullopt },
        { TimeBlockState::deviated, std::nullopt },
        { TimeBlockState::idle, QStringLiteral("这个 Time Block 尚未确认") },
        { TimeBlockState::mergeSuggested, QStringLiteral("这个 Time Block 尚未确认") },
        { TimeBlockState::needsConfirmation, QStringLiteral("这个 Time Block 尚未确认") },
    };
    for (const auto& c : states) {
        store->blocks = { block(1, at(4, 9), at(4, 10), c.state) };
        const auto projection = today(now);
        EXPECT_EQ(projection.uncertainty.empty(), !c.uncertainty) << Json::enumName(c.state).toStdString();
        if (c.uncertainty && !projection.uncertainty.empty())
            EXPECT_EQ(projection.uncertainty[0].text, *c.uncertainty);
    }
    // Equal starts keep the store's order.
    store->blocks = { block(3, at(4, 11), at(4, 12)), block(1, at(4, 9), at(4, 10)), block(2, at(4, 9), at(4, 9, 30)) };
    std::vector<QUuid> ids;
    for (const auto& s : today(now).sources)
        ids.push_back(s.reference.id);
    EXPECT_EQ(ids, (std::vector<QUuid> { id(101), id(102), id(103) }));
}

TEST_F(RepositoryIvraContextSourceTest, ASavedReviewIsTheLastSourceAndFactAndTheReviewLensDiffersOnlyInItsLens)
{
    DailyReview review;
    review.localDateKey = dayKey;
    review.progressDecision = DailyProgressDecision::noClearProgress();
    store->reviews[dayKey] = review;
    store->blocks = { block(1, at(4, 9), at(4, 10)) };
    const auto day = today(now);
    EXPECT_EQ(day.sources.back().reference, Ref::dailyReview(dayKey));
    EXPECT_EQ(day.facts.back().text, QStringLiteral("这一天已有保存的 Daily Review"));

    auto reviewed = source.projection(IvraLens::dailyReview(dayKey), now);
    ASSERT_TRUE(reviewed);
    EXPECT_EQ(reviewed->resolvedLens, IvraLens::dailyReview(dayKey));
    reviewed->resolvedLens = day.resolvedLens;
    EXPECT_EQ(*reviewed, day);
}

TEST_F(RepositoryIvraContextSourceTest, AStoreFailureEndsEveryProjectionWithThatError)
{
    store->failing = true;
    for (const IvraLens& lens : { IvraLens::today(dayKey), IvraLens::weeklyFeedback(weekKey), IvraLens::project(id(1)),
             IvraLens::dailyReview(dayKey) })
        EXPECT_THROW(source.projection(lens, now), std::runtime_error) << lens.kind().toStdString();
    EXPECT_THROW(source.projectWeekProjection(id(1), weekKey, now), std::runtime_error);
    // The lock was let go each time.
    store->failing = false;
    EXPECT_TRUE(source.projection(IvraLens::today(dayKey), now));
}

// --- week, project, project within a week ------------------------------------------------

TEST_F(RepositoryIvraContextSourceTest, AWeekCreditsProjectsAndTheTimeNoProjectClaims)
{
    const QUuid p = id(1), planned = id(2), missing = id(9);
    store->catalog = { project(planned, QStringLiteral("Planned")), project(p, QStringLiteral("P")) };
    TimeBlock worked = block(1, at(4, 9), at(4, 10));
    worked.theme = Theme { p, QStringLiteral("P") };
    TimeBlock loose = block(2, at(5, 9), at(5, 11));
    TimeBlock lost = block(3, at(6, 9), at(6, 9, 30));
    lost.theme = Theme { missing, QStringLiteral("gone") };
    store->blocks = { worked, loose, lost, block(4, at(6, 14), at(6, 15), TimeBlockState::skipped) };
    ProjectWeeklyContext context;
    context.localWeekStartKey = weekKey;
    context.projectID = planned;
    context.goalText = QStringLiteral("写完");
    context.timeReferenceKind = WeeklyTimeReferenceKind::maximum;
    context.durationMinutes = 120;
    store->contexts = { context };
    store->todos = { todo(1, ActionTodoAddress::week(weekKey), p), todo(2, ActionTodoAddress::day(dayKey), p) };

    const auto week = source.projection(IvraLens::weeklyFeedback(weekKey), at(9, 12));
    ASSERT_TRUE(week);
    EXPECT_EQ(store->reads, (std::vector<QString> { "blocks", "catalog", "contexts", "todos", "judgment" }));
    EXPECT_EQ(week->resolvedLens, IvraLens::weeklyFeedback(weekKey));
    std::vector<Ref> order;
    for (const auto& s : week->sources)
        order.push_back(s.reference);
    EXPECT_EQ(order,
        (std::vector<Ref> { Ref::project(planned), Ref::project(p), Ref::todo(id(201)), Ref::weeklyFeedback(weekKey) }));
    const auto& plannedSource = *sourceOf(*week, Ref::project(planned));
    EXPECT_EQ(field(plannedSource, Key::timeReference)->value, QStringLiteral("maximum:7200"));
    EXPECT_EQ(field(plannedSource, Key::actualDurationSeconds), nullptr);
    EXPECT_EQ(field(*sourceOf(*week, Ref::project(p)), Key::actualDurationSeconds)->value, QStringLiteral("3600"));
    EXPECT_EQ(field(*sourceOf(*week, Ref::weeklyFeedback(weekKey)), Key::unassignedDurationSeconds)->value,
        QStringLiteral("7200"));
    EXPECT_EQ(texts(week->facts),
        (std::vector<QString> { QStringLiteral("Project P 本周分配 3600 秒"),
            QStringLiteral("本周未分配 Project 的时间为 7200 秒") }));

    // Narrowed to P: its source and fact only; its week todo stays out.
    const auto narrowed = source.projectWeekProjection(p, weekKey, at(9, 12));
    ASSERT_TRUE(narrowed);
    EXPECT_EQ(narrowed->resolvedLens, IvraLens::weeklyFeedback(weekKey));
    EXPECT_EQ(narrowed->sources, std::vector<IvraCanonicalContextSource> { *sourceOf(*week, Ref::project(p)) });
    EXPECT_EQ(texts(narrowed->facts), std::vector<QString> { QStringLiteral("Project P 本周分配 3600 秒") });
}

TEST_F(RepositoryIvraContextSourceTest, AQuietWeekHasNoFeedbackSourceUnlessItsJudgmentSaysSomething)
{
    WeeklyFeedbackJudgment blank;
    blank.localWeekStartKey = weekKey;
    blank.keptJudgment = QStringLiteral("  ");
    store->judgments[weekKey] = blank;
    auto week = source.projection(IvraLens::weeklyFeedback(weekKey), now);
    ASSERT_TRUE(week);
    EXPECT_EQ(*week, (IvraCanonicalContextProjection { IvraLens::weeklyFeedback(weekKey), {}, {}, {}, {} }));

    store->judgments[weekKey].explicitNonAction = QStringLiteral("不加班");
    week = source.projection(IvraLens::weeklyFeedback(weekKey), now);
    ASSERT_TRUE(week && week->sources.size() == 1);
    EXPECT_EQ(week->sources[0].reference, Ref::weeklyFeedback(weekKey));
    EXPECT_TRUE(week->facts.empty());
}

TEST_F(RepositoryIvraContextSourceTest, AProjectShowsThisWeeksActualAndItsRecentBlocksShare)
{
    const QUuid p = id(1);
    store->catalog = { project(p, QStringLiteral("P")) };
    ProjectDetailSnapshot detail;
    detail.recentBlocks = { { id(101), at(4, 9), at(4, 10), QStringLiteral("写稿"), 0.5 } };
    store->details[p] = detail;
    auto projection = source.projection(IvraLens::project(p), now);
    ASSERT_TRUE(projection);
    EXPECT_EQ(projection->resolvedLens, IvraLens::project(p));
    EXPECT_EQ(field(projection->sources[0], Key::actualDurationSeconds)->value, QStringLiteral("0"));
    EXPECT_EQ(texts(projection->facts),
        (std::vector<QString> { QStringLiteral("Project P 本周 Actual 为 0 秒"), QStringLiteral("最近 Time Block · 写稿 · 1800 秒") }));

    store->details[p].weeklyActuals = { { at(3, 0), 60 }, { at(10, 0), 5400.5 } };
    projection = source.projection(IvraLens::project(p), now);
    EXPECT_EQ(projection->facts[0].text, QStringLiteral("Project P 本周 Actual 为 5401 秒"));

    store->reads.clear();
    EXPECT_EQ(source.projection(IvraLens::project(id(2)), now), std::nullopt);
    EXPECT_EQ(source.projectWeekProjection(id(2), weekKey, now), std::nullopt);
    EXPECT_EQ(store->reads, (std::vector<QString> { "catalog", "catalog" }));
}

// The source keeps no cache: every call of a turn reads the store afresh, so a rename made
// during a turn is seen by its next call, and a failed read leaves nothing behind.
TEST_F(RepositoryIvraContextSourceTest, EveryCallReadsTheCatalogAfreshAndAFailedReadLeavesNothing)
{
    const QUuid p = id(1);
    store->catalog = { project(p, QStringLiteral("P")) };
    store->failing = true;
    EXPECT_THROW(source.projectIDs(QStringLiteral("P")), std::runtime_error);
    store->failing = false;
    store->reads.clear();
    EXPECT_EQ(source.projectIDs(QStringLiteral("P")), std::vector<QUuid> { p });
    EXPECT_TRUE(source.projection(IvraLens::project(p), now));
    EXPECT_TRUE(source.projectWeekProjection(p, weekKey, now));
    EXPECT_GE(std::count(store->reads.begin(), store->reads.end(), QStringLiteral("catalog")), 3) << "a read every call";
    store->catalog = { project(p, QStringLiteral("Q")) };
    EXPECT_EQ(source.projectIDs(QStringLiteral("Q")), std::vector<QUuid> { p }) << "the rename is seen at once";
}

TEST_F(RepositoryIvraContextSourceTest, AProjectWithNothingInTheWeekKeepsOnlyItsNameAndLifecycle)
{
    const QUuid p = id(1);
    store->catalog = { project(p, QStringLiteral("P")) };
    store->todos = { todo(1, ActionTodoAddress::week(weekKey), p) };
    const auto narrowed = source.projectWeekProjection(p, weekKey, now);
    ASSERT_TRUE(narrowed);
    ASSERT_EQ(narrowed->sources.size(), 1u);
    EXPECT_EQ(narrowed->sources[0].fields,
        (std::vector<IvraContextField> { { Key::name, QStringLiteral("P"), false },
            { Key::lifecycle, QStringLiteral("ongoing"), false } }));
    EXPECT_TRUE(narrowed->facts.empty());
    EXPECT_EQ(source.projectWeekProjection(p, QStringLiteral("no week"), now), std::nullopt);
}

} // namespace
