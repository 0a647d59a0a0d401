#include "ui/focus/FocusPresentation.h"
#include "ui/focus/FocusSoundChooserModel.h"

#include <gtest/gtest.h>

namespace {

const QDateTime start(QDate(2026, 3, 5), QTime(9, 30), Qt::UTC);

FocusSession session(FocusDuration duration, std::optional<QDateTime> pausedAt = std::nullopt, SoundMode sound = SoundMode::calm)
{
    return FocusSession(QUuid::createUuid(), start, std::nullopt, FocusScene::develop, sound, duration, pausedAt, 0,
        false, std::nullopt, std::nullopt);
}

QDateTime after(double seconds) { return start.addMSecs(static_cast<qint64>(std::llround(seconds * 1000))); }

} // namespace

TEST(FocusDial, StatesAtTheMomentsThatMatter)
{
    struct Case {
        const char* name;
        std::optional<FocusSession> session;
        FocusPhase phase;
        double at;
        QString clock, caption, note;
    };
    const std::vector<Case> cases = {
        { "no session", std::nullopt, FocusPhase::paused, 0, "00:00", "已专注", "不设时长 · 自然结束" },
        { "25m at its start", session(FocusDuration::m25), FocusPhase::active, 0, "25:00", "剩余", "预期 25m · 到点结束" },
        { "90m never folds into hours", session(FocusDuration::m90), FocusPhase::active, 0, "90:00", "剩余", "预期 90m · 到点结束" },
        { "0.4 s left", session(FocusDuration::m25), FocusPhase::active, 1499.6, "00:00", "剩余", "预期 25m · 到点结束" },
        { "0.6 s left", session(FocusDuration::m25), FocusPhase::active, 1499.4, "00:01", "剩余", "预期 25m · 到点结束" },
        { "due", session(FocusDuration::m25), FocusPhase::active, 1500, "00:00", "已结束", "计时结束" },
        { "due and paused", session(FocusDuration::m25, after(1600)), FocusPhase::paused, 1700, "00:00", "已结束", "已暂停 · 随时继续" },
        { "open below the hour", session(FocusDuration::open), FocusPhase::active, 3599.4, "59:59", "已专注", "不设时长 · 自然结束" },
        { "open at the hour", session(FocusDuration::open), FocusPhase::ended, 3599.5, "1:00:00", "已专注", "不设时长 · 自然结束" },
        { "open paused stands still", session(FocusDuration::open, after(65)), FocusPhase::paused, 900, "01:05", "已专注", "已暂停 · 随时继续" },
    };
    for (const Case& c : cases) {
        const FocusDialState s = FocusDial::state(c.session, c.phase, after(c.at));
        EXPECT_EQ(s.clockText, c.clock) << c.name;
        EXPECT_EQ(s.captionText, c.caption) << c.name;
        EXPECT_EQ(s.noteText, c.note) << c.name;
    }
    EXPECT_DOUBLE_EQ(FocusDial::state(session(FocusDuration::m25), FocusPhase::active, start).progress, 1);
    EXPECT_GT(FocusDial::state(session(FocusDuration::m25), FocusPhase::active, after(1499.6)).progress, 0);
    EXPECT_DOUBLE_EQ(FocusDial::state(session(FocusDuration::open), FocusPhase::active, after(3000)).progress, 1);
    EXPECT_DOUBLE_EQ(FocusDial::state(session(FocusDuration::open), FocusPhase::active, after(9000)).progress, 1);
    // Only the pause changes the result.
    for (FocusPhase phase : { FocusPhase::ready, FocusPhase::ended })
        EXPECT_EQ(FocusDial::state(session(FocusDuration::m45), phase, after(60)).noteText, QStringLiteral("预期 45m · 到点结束"));
}

TEST(FocusDial, FormattersRoundHalvesAwayAndKeepCountingMinutes)
{
    EXPECT_EQ(FocusDial::clockString(59.5), QStringLiteral("01:00"));
    EXPECT_EQ(FocusDial::clockString(7500), QStringLiteral("125:00"));
    EXPECT_EQ(FocusDial::clockString(-3), QStringLiteral("00:00"));
    EXPECT_EQ(FocusDial::elapsedClock(3727), QStringLiteral("1:02:07"));
    EXPECT_EQ(FocusDial::elapsedClock(245), QStringLiteral("04:05"));
}

TEST(FlowPad, NamesAndGeometry)
{
    const std::vector<std::tuple<double, double, const char*>> labels = {
        { 0.5, 0.5, "平衡" }, { 0.2, 0.8, "流动 · 强烈" }, { 0.5, 0.9, "平衡 · 强烈" }, { 0.9, 0.5, "结构 · 平衡" },
        { 0.4, 0.6, "平衡" }, { 0.6, 0.39, "平衡 · 轻松" },
    };
    for (const auto& [x, y, text] : labels)
        EXPECT_EQ((FlowBoardPosition { x, y }).stateLabel(), QString::fromUtf8(text)) << x << "," << y;

    const QSizeF size(360, 140);
    EXPECT_EQ(FlowPad::thumbPoint({ 0, 0 }, size), QPointF(30, 112));
    EXPECT_EQ(FlowPad::thumbPoint({ 1, 1 }, size), QPointF(330, 28));
    EXPECT_EQ(FlowPad::thumbPoint(FlowBoardPosition::centered(), size), QPointF(180, 70));
    EXPECT_EQ(FlowPad::positionAt({ -50, 400 }, size), (FlowBoardPosition { 0, 0 }));
    EXPECT_EQ(FlowPad::positionAt({ 900, -9 }, size), (FlowBoardPosition { 1, 1 }));
    // Smaller than its insets: an inner size of 1, never 0 or negative.
    EXPECT_EQ(FlowPad::positionAt({ 30.5, 28 }, QSizeF(50, 40)), (FlowBoardPosition { 0.5, 1 }));
    EXPECT_EQ(FlowPad::nudged({ 0.95, 0.5 }, 0.1, 0).x, 1);
    EXPECT_EQ(FlowPad::nudged({ 1, 0.05 }, 0.1, -0.1), (FlowBoardPosition { 1, 0 }));

    EXPECT_EQ(FlowPad::waveformBars(QSizeF(360, 140)).size(), 33u);
    EXPECT_EQ(FlowPad::waveformBars(QSizeF(160, 140)).size(), 18u);
    const auto bars = FlowPad::waveformBars(QSizeF(360, 140));
    EXPECT_DOUBLE_EQ(bars.front().x1(), 30);
    EXPECT_DOUBLE_EQ(bars.back().x1(), 330);
}

TEST(FocusScreenPresentation, CurrentActivityNamesTheLatestEventThatHoldsNow)
{
    const QDateTime now(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    const auto event = [&](int from, int to, QStringList apps, QString appName = {}, bool idle = false) {
        ActivityEvent e;
        e.startAt = now.addSecs(from * 60);
        e.endAt = now.addSecs(to * 60);
        e.isIdle = idle;
        e.appName = appName;
        for (const QString& a : apps)
            e.apps.push_back(ActivityEventApp { a, std::nullopt, std::nullopt, std::nullopt });
        return e;
    };
    struct Case {
        const char* name;
        std::vector<ActivityEvent> events;
        QString text;
    };
    const std::vector<Case> cases = {
        { "names trimmed, repeats and blanks skipped, three at most",
            { event(-10, 5, { " Xcode ", "Xcode", "", "Safari", "Notes", "Mail" }) }, "当前活动 · Xcode / Safari / Notes" },
        { "an event ending exactly now counts", { event(-10, 0, { "Safari" }) }, "当前活动 · Safari" },
        { "idle never counts", { event(-10, 5, { "Safari" }, {}, true) }, "当前活动暂不可用" },
        { "the later start wins", { event(-20, 5, { "Mail" }), event(-5, 5, { "Notes" }) }, "当前活动 · Notes" },
        { "equal starts: the first in the list", { event(-5, 5, { "Mail" }), event(-5, 5, { "Notes" }) }, "当前活动 · Mail" },
        { "no apps: the event's own name", { event(-5, 5, {}, QStringLiteral("  Terminal ")) }, "当前活动 · Terminal" },
        { "no apps and a blank name", { event(-5, 5, {}, QStringLiteral("  ")) }, "当前活动暂不可用" },
        { "nothing now", { event(-30, -1, { "Mail" }) }, "当前活动暂不可用" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FocusScreenPresentation::currentActivityText(FocusScreenPresentation::currentActivityNames(c.events, now)),
            c.text)
            << c.name;
    }
}

TEST(FocusScreenPresentation, SessionTextsAndTheProject)
{
    const Calendar utc(QStringLiteral("UTC"));
    EXPECT_EQ(FocusScreenPresentation::detailText(session(FocusDuration::m60), utc), QStringLiteral("09:30 开始 · 60m"));
    EXPECT_EQ(FocusScreenPresentation::detailText(session(FocusDuration::open), utc), QStringLiteral("09:30 开始 · 不设时长"));
    EXPECT_EQ(FocusScreenPresentation::detailText(std::nullopt, utc), QString());
    EXPECT_EQ(FocusScreenPresentation::evidenceChips(session(FocusDuration::m25), { "Xcode", "Safari" }),
        (QStringList { "Xcode", "Safari", "声音 Calm" }));
    EXPECT_EQ(FocusScreenPresentation::evidenceChips(session(FocusDuration::m25, std::nullopt, SoundMode::deep), {}),
        (QStringList { "声音 Deep" }));
    EXPECT_TRUE(FocusScreenPresentation::evidenceChips(std::nullopt, { "Xcode" }).isEmpty());
    EXPECT_EQ(FocusScreenPresentation::heroIntention({}), QStringLiteral("这段专注"));
    EXPECT_EQ(FocusScreenPresentation::clockPixelSize(QStringLiteral("45:00")), 42);
    EXPECT_EQ(FocusScreenPresentation::clockPixelSize(QStringLiteral("1:02:07")), 34);

    FocusSession withProject = session(FocusDuration::m25);
    const QUuid project = QUuid::createUuid();
    withProject.projectID = project;
    const Theme archived { project, QStringLiteral("旧"), ThemeColorToken::focus, true };
    const Theme live { project, QStringLiteral("新"), ThemeColorToken::plum, false };
    EXPECT_EQ(FocusScreenPresentation::activeFocusProject(withProject, { archived, live }), live);
    EXPECT_EQ(FocusScreenPresentation::activeFocusProject(withProject, { archived }), std::nullopt);
    EXPECT_EQ(FocusScreenPresentation::activeFocusProject(session(FocusDuration::m25), { live }), std::nullopt);

    FocusSession intended = session(FocusDuration::m25);
    intended.intention = QStringLiteral(" 写周报 ");
    EXPECT_EQ(FocusScreenPresentation::displayIntention(intended, QStringLiteral("别的")), QStringLiteral(" 写周报 "));
    EXPECT_EQ(FocusScreenPresentation::displayIntention(session(FocusDuration::m25), QStringLiteral(" 别的\n")),
        QStringLiteral("别的"));
    EXPECT_EQ(FocusScreenPresentation::restoredPosition(1.3f, -0.2f), (FlowBoardPosition { 1, 0 }));
    EXPECT_EQ(FocusScreenPresentation::topBarDate(QStringLiteral("今天 · 3月5日 · 周四")), QStringLiteral("3月5日 · 周四"));
    EXPECT_EQ(FocusScreenPresentation::topBarDate(QStringLiteral("昨天 · 3月4日 · 周三")), QStringLiteral("昨天 · 3月4日 · 周三"));
    EXPECT_EQ(FocusScreenPresentation::durationClock(FocusDuration::open), QStringLiteral("∞"));
    EXPECT_EQ(FocusScreenPresentation::durationClock(FocusDuration::m90), QStringLiteral("90:00"));
    EXPECT_EQ(FocusScreenPresentation::durationAccessibleName(FocusDuration::m45), QStringLiteral("时长，45 分钟"));
    EXPECT_EQ(FocusScreenPresentation::startButtonText(SoundMode::silent), QStringLiteral("开始专注 · Silent"));
}

namespace {

// A host whose values the test holds; every write is reported back as a change, as the page does.
struct ChooserHost {
    SoundMode sound = SoundMode::focus;
    FlowBoardPosition position = FlowBoardPosition::centered();
    int applied = 0;
    std::vector<FlowBoardPosition> appliedAt;
    std::unique_ptr<FocusSoundChooserModel> model;

    explicit ChooserHost(bool live, SoundMode initial = SoundMode::flow)
        : sound(initial)
    {
        model = std::make_unique<FocusSoundChooserModel>(FocusSoundChooserModel::Host {
            [this] { return sound; },
            [this](SoundMode s) { setSound(s); },
            [this] { return position; },
            [this](const FlowBoardPosition& p) { setPosition(p); },
            [this] { ++applied; appliedAt.push_back(position); },
        }, live);
        model->appear();
    }
    void setSound(SoundMode s)
    {
        const SoundMode old = sound;
        sound = s;
        if (old != s)
            model->selectedChanged(old, s);
    }
    void setPosition(const FlowBoardPosition& p)
    {
        if (p == position)
            return;
        position = p;
        model->positionChanged(p);
    }
};

} // namespace

TEST(FocusSoundChooser, BeforeASessionEveryMoveIsApplied)
{
    ChooserHost host(false);
    EXPECT_TRUE(host.model->showsStage());
    host.setPosition({ 0.2, 0.8 });
    host.setPosition({ 0.3, 0.8 });
    host.setPosition({ 0.3, 0.8 }); // the same point: nothing
    EXPECT_EQ(host.applied, 2);
    EXPECT_FALSE(host.model->hasPendingFlowChange());
}

TEST(FocusSoundChooser, DuringASessionAChangeWaitsAndAnAbandonedOneGoesBack)
{
    ChooserHost host(true);
    host.setPosition({ 0.2, 0.8 });
    EXPECT_EQ(host.applied, 0);
    EXPECT_TRUE(host.model->hasPendingFlowChange());
    host.model->applyPendingFlowChange();
    EXPECT_EQ(host.applied, 1);
    EXPECT_FALSE(host.model->hasPendingFlowChange());

    host.setPosition({ 0.9, 0.1 });
    host.setPosition({ 0.2, 0.8 }); // back to the applied point
    EXPECT_FALSE(host.model->hasPendingFlowChange());
    EXPECT_EQ(host.applied, 1);

    host.setPosition({ 0.9, 0.1 });
    host.model->selectBasicSound(SoundMode::deep);
    EXPECT_EQ(host.position, (FlowBoardPosition { 0.2, 0.8 }));
    EXPECT_EQ(host.sound, SoundMode::deep);
    EXPECT_EQ(host.applied, 1);
    EXPECT_FALSE(host.model->isFlowExpanded());

    // The host switches away from Flow with a pending change: rolled back too.
    host.model->toggleFlow();
    EXPECT_TRUE(host.model->showsStage());
    host.setPosition({ 0.6, 0.6 });
    host.setSound(SoundMode::calm);
    EXPECT_EQ(host.position, (FlowBoardPosition { 0.2, 0.8 }));
    EXPECT_FALSE(host.model->showsStage());
}

TEST(FocusSoundChooser, PausingWithFlowAppliesOnceAndTheTitleOnlyToggles)
{
    ChooserHost host(true);
    host.model->setLive(false);
    EXPECT_EQ(host.applied, 1);
    host.model->toggleFlow();
    EXPECT_FALSE(host.model->showsStage());
    EXPECT_EQ(host.sound, SoundMode::flow);
    host.model->toggleFlow();
    EXPECT_TRUE(host.model->showsStage());

    ChooserHost basic(true, SoundMode::focus);
    EXPECT_FALSE(basic.model->showsStage());
    basic.model->setLive(false);
    EXPECT_EQ(basic.applied, 0);
    basic.model->toggleFlow();
    EXPECT_EQ(basic.sound, SoundMode::flow);
    EXPECT_TRUE(basic.model->showsStage());
}
