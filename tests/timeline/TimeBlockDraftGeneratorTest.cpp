#include "timeline/TimeBlockDraftGenerator.h"

#include "TimelineFixtures.h"
#include "core/DefaultThemes.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/diagnostics/RuntimeDiagnostics.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "timeline/LocalRuleEventLabelRecognizer.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

using Fixture::at;
using Fixture::Event;
using Profile = TimeBlockGranularityProfile;
using Type = CapturedActivityEventType;

constexpr Profile allProfiles[] = { Profile::finer, Profile::balanced, Profile::moreContinuous };

// Drafts with the built-in rules and projects, in Shanghai unless told, with identifiers
// counted from zero on every draft.
class Generator : public ::testing::Test {
protected:
    LocalRuleEventLabelRecognizer recognizer { EventLabelRecognitionRuleCatalog::rules(),
        Fixture::CountingIdentifiers {} };
    Calendar calendar { QStringLiteral("Asia/Shanghai") };
    std::vector<Theme> themes = DefaultTodayData::themes();
    std::vector<TimeBlockCorrectionSignal> corrections;
    std::vector<FocusSession> sessions;

    std::optional<GeneratedTodayFlowDraft> draft(const std::vector<CapturedActivityEvent>& events,
        Profile profile, const QDateTime& now, std::optional<ClosedDateRange> range = std::nullopt)
    {
        Fixture::CountingIdentifiers counter;
        return TimeBlockDraftGenerator::make(events, themes, corrections, sessions, profile, 300, recognizer,
            range, now, calendar, std::ref(counter));
    }

    // The evidence range of the live refresh: the time-flow day that contains `now`.
    ClosedDateRange today(const QDateTime& now) const
    {
        const auto day = ZedeRiviDayBoundary::rangeContaining(now, calendar);
        return { day.start, day.end };
    }
};

Event coding(const QString& name, const QDateTime& start, std::optional<QDateTime> end)
{
    return std::move(
        Event(name, start, end).app("Xcode").bundle("com.apple.dt.Xcode").title("Pallamo — Parser.cpp"));
}

Event video(const QString& name, const QDateTime& start, std::optional<QDateTime> end)
{
    return std::move(Event(name, start, end)
                         .type(Type::urlActive)
                         .app("Google Chrome")
                         .bundle("com.google.Chrome")
                         .title("Cats — YouTube")
                         .host("www.youtube.com"));
}

Event away(const QString& name, const QDateTime& start, const QDateTime& end)
{
    Event e(name, start, end);
    e.type(Type::idle).app("离开");
    e.value.idleSeconds = static_cast<double>(start.secsTo(end));
    return e;
}

TEST_F(Generator, NoKeptEventMeansNoDraft)
{
    const QDateTime now = at(6, 0); // 14:00 in Shanghai
    EXPECT_FALSE(draft({}, Profile::balanced, now));
    // Yesterday's event, no evidence range: the calendar day of now counts.
    EXPECT_FALSE(draft({ coding("y", at(6, 0).addDays(-1), at(7, 0).addDays(-1)) }, Profile::balanced, now));
    // Only closed events shorter than 5 seconds.
    EXPECT_FALSE(draft({ coding("a", at(5, 0), at(5, 0, 4.9)), coding("b", at(5, 1), at(5, 1, 2)) },
        Profile::balanced, now));
}

TEST_F(Generator, OnlyIdleEventsGiveAnEmptyDraftWithItsDay)
{
    const QDateTime now = at(6, 0);
    const auto d = draft({ away("i", at(4, 0), at(5, 0)) }, Profile::moreContinuous, now);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->blocks.empty());
    EXPECT_TRUE(d->activityEvents.empty());
    EXPECT_EQ(d->now, now);
    EXPECT_EQ(d->date, *calendar.date(2025, 3, 5));
    EXPECT_EQ(
        d->timeRange, (ClosedDateRange { *calendar.date(2025, 3, 5, 3), *calendar.date(2025, 3, 6, 3) }));
    EXPECT_EQ(d->summary.dateTitle, "今天 · 3月5日 · 周三");
    EXPECT_EQ(d->summary.currentFocus, "未开始 · 0m");
}

TEST_F(Generator, TheDayComesFromNowAlone)
{
    // 01:30 on 6 March in Shanghai belongs to the day of 5 March.
    const QDateTime now = *calendar.date(2025, 3, 6, 1, 30);
    const auto d = draft({ coding("a", now.addSecs(-600), now) }, Profile::balanced, now, today(now));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->date, *calendar.date(2025, 3, 5));
    EXPECT_EQ(
        d->timeRange, (ClosedDateRange { *calendar.date(2025, 3, 5, 3), *calendar.date(2025, 3, 6, 3) }));
    // An evidence range elsewhere does not move it.
    const auto elsewhere = draft(
        { coding("a", at(1, 0), at(1, 30)) }, Profile::balanced, now, ClosedDateRange { at(1, 0), at(2, 0) });
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->date, d->date);
    EXPECT_EQ(elsewhere->timeRange, d->timeRange);
}

TEST_F(Generator, ShortGroupsNearThePresentBecomeRecordingBlocks)
{
    const QDateTime now = at(6, 0);
    for (const Profile profile : allProfiles) {
        const auto recent = draft({ coding("a", now.addSecs(-50), now.addSecs(-10)) }, profile, now);
        ASSERT_TRUE(recent);
        ASSERT_EQ(recent->blocks.size(), 1u) << Json::enumName(profile).toStdString();
        EXPECT_EQ(recent->blocks[0].state, TimeBlockState::recording);
        EXPECT_EQ(recent->blocks[0].title, "记录中");
        EXPECT_EQ(recent->summary.currentFocus, "记录中 · 50s");
        EXPECT_EQ(recent->activityEvents.size(), 1u);

        const auto earlier = draft({ coding("a", now.addSecs(-60), now.addSecs(-20)) }, profile, now);
        ASSERT_TRUE(earlier);
        EXPECT_TRUE(earlier->blocks.empty()) << Json::enumName(profile).toStdString();
        EXPECT_TRUE(earlier->activityEvents.empty());
    }
}

TEST_F(Generator, FiveMinutesAnHourAgo)
{
    const QDateTime now = at(6, 0);
    const std::vector<CapturedActivityEvent> work { coding("a", at(4, 55), at(5, 0)) };
    const std::vector<CapturedActivityEvent> fun { video("v", at(4, 55), at(5, 0)) };
    for (const Profile profile : allProfiles) {
        const auto name = Json::enumName(profile).toStdString();
        EXPECT_EQ(draft(work, profile, now)->blocks.size(), profile == Profile::finer ? 1u : 0u) << name;
        const auto entertainment = draft(fun, profile, now);
        ASSERT_EQ(entertainment->blocks.size(), 1u) << name;
        EXPECT_EQ(entertainment->blocks[0].label, TimeBlockLabel::entertainment);
        EXPECT_EQ(entertainment->summary.entertainmentDelta, "5m");
    }
}

TEST_F(Generator, RenamesAndDeclaredFocusShowInTheDraft)
{
    const QDateTime now = at(6, 0);
    const std::vector<CapturedActivityEvent> events { coding("a", at(4, 0), at(4, 40)),
        video("v", at(4, 40), at(5, 0)), coding("b", at(5, 0), at(5, 30)) };
    const auto plain = draft(events, Profile::balanced, now);
    ASSERT_TRUE(plain);
    ASSERT_FALSE(plain->blocks.empty());
    const QString codingTitle = plain->blocks.front().title;

    TimeBlockCorrectionSignal rename;
    rename.kind = TimeBlockCorrectionKind::rename;
    rename.beforeValue = codingTitle;
    rename.afterValue = QStringLiteral("写解析器");
    corrections = { rename };
    const auto renamed = draft(events, Profile::balanced, now);
    ASSERT_EQ(renamed->blocks.size(), plain->blocks.size());
    for (size_t i = 0; i < plain->blocks.size(); ++i) {
        EXPECT_EQ(renamed->blocks[i].id, plain->blocks[i].id);
        EXPECT_EQ(renamed->blocks[i].title,
            plain->blocks[i].title == codingTitle ? "写解析器" : plain->blocks[i].title);
    }

    corrections.clear();
    sessions = { FocusSession(Fixture::id("f"), at(4, 50), at(5, 10), FocusScene::develop, SoundMode::focus,
        FocusDuration::m25, std::nullopt, 0, false, QStringLiteral("修复解析"), std::nullopt) };
    const auto focused = draft(events, Profile::balanced, now);
    int marked = 0;
    for (const auto& b : focused->blocks) {
        if (b.title == "修复解析") {
            ++marked;
            EXPECT_NE(b.label, TimeBlockLabel::entertainment);
            EXPECT_EQ(b.evidence.back().kind, EvidenceKind::declaredFocusContext);
        }
    }
    EXPECT_EQ(marked, 1);
}

TEST_F(Generator, ARunningSessionNamesTheRecordingBlockAndTheCurrentFocus)
{
    const QDateTime now = at(6, 0);
    sessions
        = { FocusSession(Fixture::id("f"), at(5, 30), std::nullopt, FocusScene::develop, SoundMode::focus,
            FocusDuration::open, std::nullopt, 0, false, QStringLiteral("写解析器"), std::nullopt) };
    std::vector<CapturedActivityEvent> events;
    for (int i = 0; i < 6; ++i)
        events.push_back(coding(QString::number(i), at(5, 30).addSecs(300 * i), at(5, 35).addSecs(300 * i)));
    const auto d = draft(events, Profile::balanced, now);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->blocks.size(), 1u);
    EXPECT_EQ(d->blocks[0].state, TimeBlockState::recording);
    EXPECT_EQ(d->blocks[0].title, "写解析器");
    EXPECT_EQ(d->summary.currentFocus, "写解析器 · 30m");
}

// ---- golden days: events in, blocks, lane and summary out, per profile ----

// Back-to-back events of five minutes from `start` up to `end`.
void stretch(std::vector<CapturedActivityEvent>& out, const QString& prefix, const QDateTime& start,
    const QDateTime& end,
    const std::function<Event(const QString&, const QDateTime&, const QDateTime&)>& make)
{
    int i = 0;
    for (QDateTime t = start; t < end; t = t.addSecs(300))
        out.push_back(make(prefix + QString::number(i++), t, std::min(t.addSecs(300), end)));
}

Event meeting(const QString& name, const QDateTime& start, std::optional<QDateTime> end)
{
    return std::move(
        Event(name, start, end).app("zoom.us").bundle("us.zoom.xos").title("Weekly planning meeting"));
}

std::vector<std::string> rendered(const GeneratedTodayFlowDraft& draft, const Calendar& calendar)
{
    const auto hm
        = [&](const QDateTime& t) { return calendar.format(t, QStringLiteral("HH:mm")).toStdString(); };
    std::vector<std::string> lines;
    for (const TimeBlock& b : draft.blocks)
        lines.push_back("B " + hm(b.startAt) + "-" + (b.endAt ? hm(*b.endAt) : std::string("open")) + " "
            + Json::enumName(b.label).toStdString() + " " + Json::enumName(b.state).toStdString() + " "
            + b.title.toStdString() + " / "
            + (b.secondaryLabel ? Json::enumName(*b.secondaryLabel).toStdString() : "-") + " "
            + b.statusText.toStdString());
    for (const ActivityEvent& row : draft.activityEvents)
        lines.push_back("L " + hm(row.startAt) + "-" + hm(row.endAt) + " " + row.appName.toStdString() + " "
            + row.durationText.toStdString());
    const TodaySummary& s = draft.summary;
    lines.push_back("S " + s.currentFocus.toStdString() + " | " + std::to_string(s.pendingCount) + " | "
        + s.entertainmentDelta.toStdString() + " | " + s.insight.toStdString());
    return lines;
}

using Lines = std::vector<std::string>;

class GoldenDays : public Generator {
protected:
    // Drafts like the live refresh (evidence range: the time-flow day of `now`) under each
    // profile and compares with the expected lines.
    void expectDay(const std::vector<CapturedActivityEvent>& events, const QDateTime& now,
        const std::map<Profile, Lines>& expected)
    {
        for (const Profile profile : allProfiles) {
            const auto d = draft(events, profile, now, today(now));
            ASSERT_TRUE(d);
            EXPECT_EQ(rendered(*d, calendar), expected.at(profile)) << Json::enumName(profile).toStdString();
        }
    }
    QDateTime local(int day, int hour, int minute) const
    {
        return *calendar.date(2025, 3, day, hour, minute);
    }
};

TEST_F(GoldenDays, ADayThatCrosses0300)
{
    std::vector<CapturedActivityEvent> events;
    stretch(events, "c", local(6, 2, 20), local(6, 3, 40), coding);
    stretch(events, "v", local(6, 3, 40), local(6, 4, 0), video);
    // After 03:00 the new day holds only what came after 03:00.
    const Lines after { "B 03:00-03:40 Coding confirmed 开发 / - 稳定专注",
        "B 03:40-open Entertainment recording 记录中 / - 记录中", "L 03:00-03:40 Xcode 40m",
        "L 03:40-04:00 Google Chrome 20m", "S 记录中 · 20m | 0 | 20m | 已有真实切换记录" };
    expectDay(events, local(6, 4, 0).addSecs(5),
        { { Profile::finer, after }, { Profile::balanced, after }, { Profile::moreContinuous, after } });
    const auto later = draft(events, Profile::balanced, local(6, 4, 0).addSecs(5), today(local(6, 4, 0)));
    EXPECT_EQ(later->date, local(6, 0, 0));
    EXPECT_EQ(later->timeRange, (ClosedDateRange { local(6, 3, 0), local(7, 3, 0) }));

    // At 02:55 the same events still belong to the evening before, cut at now.
    const Lines before { "B 02:20-open Coding recording 记录中 / - 记录中", "L 02:20-02:55 Xcode 35m",
        "S 记录中 · 35m | 0 | 0m | 已有真实切换记录" };
    const QDateTime night = local(6, 2, 55).addSecs(5);
    expectDay(events, night,
        { { Profile::finer, before }, { Profile::balanced, before }, { Profile::moreContinuous, before } });
    EXPECT_EQ(draft(events, Profile::finer, night, today(night))->date, local(5, 0, 0));
}

TEST_F(GoldenDays, ASkipped0300)
{
    // Helsinki springs forward on 30 March 2025 from 03:00 to 04:00 (01:00 UTC): that day
    // begins at 04:00 and lasts 23 hours.
    calendar = Calendar(QStringLiteral("Europe/Helsinki"));
    const auto utc
        = [](int hour, int minute) { return QDateTime(QDate(2025, 3, 30), QTime(hour, minute), Qt::UTC); };
    std::vector<CapturedActivityEvent> events;
    stretch(events, "c", utc(0, 0), utc(2, 0), coding); // 02:00 EET to 05:00 EEST
    const Lines lines { "B 04:00-open Coding recording 记录中 / - 记录中", "L 04:00-05:00 Xcode 1h",
        "S 记录中 · 1h | 0 | 0m | 已有真实切换记录" };
    const QDateTime now = utc(2, 0).addSecs(5);
    expectDay(events, now,
        { { Profile::finer, lines }, { Profile::balanced, lines }, { Profile::moreContinuous, lines } });
    const auto d = draft(events, Profile::moreContinuous, now, today(now));
    EXPECT_EQ(d->date, QDateTime(QDate(2025, 3, 29), QTime(22, 0), Qt::UTC)); // local midnight, EET
    EXPECT_EQ(d->timeRange, (ClosedDateRange { utc(1, 0), utc(24 - 1, 0).addSecs(3600) }));
    EXPECT_EQ(d->timeRange.lowerBound.secsTo(d->timeRange.upperBound), 23 * 3600);
}

TEST_F(GoldenDays, LongIdleGaps)
{
    std::vector<CapturedActivityEvent> events;
    stretch(events, "a", local(5, 9, 0), local(5, 9, 30), coding);
    events.push_back(
        away("i1", local(5, 9, 30), local(5, 9, 36))); // 6 minutes: bridged under more-continuous
    stretch(events, "b", local(5, 9, 36), local(5, 10, 0), coding);
    events.push_back(away("i2", local(5, 10, 0), local(5, 10, 30))); // 30 minutes: never bridged
    stretch(events, "c", local(5, 10, 30), local(5, 11, 0), coding);
    const Lines lane { "L 09:00-09:30 Xcode 30m", "L 09:36-10:00 Xcode 24m", "L 10:30-11:00 Xcode 30m" };
    // A gap that cuts the work is time away the user is asked about; a bridged one is not.
    Lines cut { "B 09:00-09:30 Coding confirmed 开发 / - 稳定专注", "B 09:30-09:36 Unclear idle 离开电脑 / - 待补充",
        "B 09:36-10:00 Coding confirmed 开发 / - 已整理", "B 10:00-10:30 Unclear idle 离开电脑 / - 待补充",
        "B 10:30-11:00 Coding confirmed 开发 / - 稳定专注" };
    Lines bridged { "B 09:00-10:00 Coding confirmed 开发 / - 稳定专注",
        "B 10:00-10:30 Unclear idle 离开电脑 / - 待补充", "B 10:30-11:00 Coding confirmed 开发 / - 稳定专注" };
    cut.insert(cut.end(), lane.begin(), lane.end());
    bridged.insert(bridged.end(), lane.begin(), lane.end());
    cut.push_back("S 未开始 · 0m | 2 | 0m | 已有真实切换记录");
    bridged.push_back("S 未开始 · 0m | 1 | 0m | 已有真实切换记录");
    expectDay(events, local(5, 12, 0),
        { { Profile::finer, cut }, { Profile::balanced, cut }, { Profile::moreContinuous, bridged } });
}

// Time away between two active runs of the day, or still going on, is drafted as an idle
// block asking what it was; the night, a day away, a short pause and the time before the
// first activity are not.
TEST_F(Generator, TimeAwayBecomesAnIdleBlockThatAsksWhatItWas)
{
    const auto lock = [](const QString& name, const QDateTime& start, const QDateTime& end) {
        Event e(name, start, end);
        e.type(Type::lockScreen).app("屏幕锁定");
        return e;
    };
    const auto term = [](const QString& name, const QDateTime& start, const QDateTime& end) -> CapturedActivityEvent {
        return Event(name, start, end).app("Terminal").bundle("com.apple.Terminal");
    };
    struct Case {
        const char* what;
        std::vector<CapturedActivityEvent> away; // between coding until 10:00 and coding after it
        bool cameBack;
        std::optional<std::pair<QDateTime, std::optional<QDateTime>>> idle; // the idle block, if any
    };
    const QDateTime ten = at(2, 0); // 10:00 in Shanghai
    const std::vector<Case> cases {
        { "a 20-minute lock", { lock("l", ten, ten.addSecs(20 * 60)) }, true,
            std::pair { ten, std::optional(ten.addSecs(20 * 60)) } },
        { "idle then a lock, joined", { away("i", ten, ten.addSecs(4 * 60)), lock("l", ten.addSecs(4 * 60), ten.addSecs(9 * 60)) },
            true, std::pair { ten, std::optional(ten.addSecs(9 * 60)) } },
        { "a 4-minute idle stays bridged", { away("i", ten, ten.addSecs(4 * 60)) }, true, std::nullopt },
        { "a 1-minute lock cuts but is not asked about", { lock("l", ten, ten.addSecs(60)) }, true, std::nullopt },
        { "exactly 4 hours", { lock("l", ten, ten.addSecs(4 * 3600)) }, true,
            std::pair { ten, std::optional(ten.addSecs(4 * 3600)) } },
        { "a day away", { lock("l", ten, ten.addSecs(4 * 3600 + 1)) }, true, std::nullopt },
        { "still away", { away("i", ten, ten.addSecs(10 * 60)) }, false, std::pair { ten, std::nullopt } },
        { "away, then the program stopped", { away("i", ten, ten.addSecs(10 * 60)) }, false, std::nullopt },
        // The user quit on coming back: one sample saw the return.
        { "away, one sample back, then the program stopped",
            { away("i", ten, ten.addSecs(10 * 60)), term("r", ten.addSecs(10 * 60), ten.addSecs(10 * 60)) }, false,
            std::pair { ten, std::optional(ten.addSecs(10 * 60)) } },
        { "away, a touch, away again, then the program stopped",
            { away("i", ten, ten.addSecs(10 * 60)), term("t", ten.addSecs(10 * 60), ten.addSecs(10 * 60 + 2)),
                away("j", ten.addSecs(10 * 60 + 2), ten.addSecs(20 * 60)) },
            false, std::nullopt },
        { "away, a touch, away again, one sample back, then the program stopped",
            { away("i", ten, ten.addSecs(10 * 60)), term("t", ten.addSecs(10 * 60), ten.addSecs(10 * 60 + 2)),
                away("j", ten.addSecs(10 * 60 + 2), ten.addSecs(20 * 60)),
                term("r", ten.addSecs(20 * 60), ten.addSecs(20 * 60 + 1)) },
            false, std::pair { ten, std::optional(ten.addSecs(20 * 60)) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CapturedActivityEvent> events { coding("c1", ten.addSecs(-30 * 60), ten) };
        events.insert(events.end(), c.away.begin(), c.away.end());
        const QDateTime back = c.away.back().endedAt.value();
        if (c.cameBack)
            events.push_back(Event("m", back, back.addSecs(20 * 60)).app("Slack").bundle("com.tinyspeck.slackmacgap"));
        const bool stopped = std::string(c.what).find("stopped") != std::string::npos;
        const QDateTime now = c.cameBack ? back.addSecs(21 * 60) : back.addSecs(stopped ? 600 : 5);
        const auto d = draft(events, Profile::balanced, now);
        ASSERT_TRUE(d);
        std::vector<TimeBlock> idle;
        for (const TimeBlock& b : d->blocks) {
            if (b.state == TimeBlockState::idle)
                idle.push_back(b);
        }
        // The active blocks are those of the day without the idle block.
        EXPECT_EQ(d->blocks.front().startAt, ten.addSecs(-30 * 60));
        EXPECT_TRUE(std::is_sorted(d->blocks.begin(), d->blocks.end(),
            [](const TimeBlock& a, const TimeBlock& b) { return a.startAt < b.startAt; }));
        if (!c.idle) {
            EXPECT_TRUE(idle.empty());
            continue;
        }
        ASSERT_EQ(idle.size(), 1U);
        const TimeBlock& b = idle.front();
        EXPECT_EQ(b.startAt, c.idle->first);
        EXPECT_EQ(b.endAt, c.idle->second);
        EXPECT_EQ(b.title, QStringLiteral("离开电脑"));
        EXPECT_EQ(b.statusText, QStringLiteral("待补充"));
        EXPECT_EQ(b.confidence, ConfidenceLevel::low);
        EXPECT_FALSE(b.isUserEdited);
        EXPECT_EQ(b.confirmationOptions,
            (std::vector<QString> { QStringLiteral("吃饭"), QStringLiteral("健身"), QStringLiteral("休息"),
                QStringLiteral("跳过") }));
        ASSERT_FALSE(b.evidence.empty());
        EXPECT_EQ(b.evidence.front().kind, EvidenceKind::idle);
        // The same away stretch gives the same block on a later draft.
        const auto again = draft(events, Profile::balanced, now.addSecs(c.cameBack ? 60 : 0));
        EXPECT_TRUE(std::any_of(again->blocks.begin(), again->blocks.end(),
            [&](const TimeBlock& other) { return other.id == b.id && other.state == TimeBlockState::idle; }));
    }

    // Away from the start of the day until the first activity: nothing to ask about.
    const auto morning = draft({ lock("n", at(0, 0), ten), coding("c", ten, ten.addSecs(1800)) },
        Profile::balanced, ten.addSecs(1900));
    EXPECT_TRUE(std::none_of(morning->blocks.begin(), morning->blocks.end(),
        [](const TimeBlock& b) { return b.state == TimeBlockState::idle; }));
}

// A few minutes of work between two absences is recorded time: it gets its block, while the
// second absence is still going on and after the user came back from it.
TEST_F(Generator, WorkBetweenTwoAbsencesKeepsItsBlock)
{
    const QDateTime ten = at(2, 0); // 10:00 in Shanghai
    const QDateTime back = ten.addSecs(20 * 60);
    const QDateTime gone = back.addSecs(4 * 60 + 18);
    const auto terminal = [](const QString& name, const QDateTime& start, const QDateTime& end) {
        return std::move(Event(name, start, end).app("Files").bundle("org.gnome.Nautilus").title("下载"));
    };
    struct Case {
        const char* what;
        QDateTime awayEnd; // of the second absence
        bool cameBack;
        QDateTime now;
    };
    const std::vector<Case> cases {
        { "still away", gone.addSecs(10 * 60), false, gone.addSecs(10 * 60 + 5) },
        { "back again", gone.addSecs(15 * 60), true, gone.addSecs(40 * 60) },
    };
    for (const Profile profile : allProfiles) {
        for (const Case& c : cases) {
            SCOPED_TRACE(Json::enumName(profile).toStdString() + " " + c.what);
            std::vector<CapturedActivityEvent> events { coding("c1", ten.addSecs(-40 * 60), ten),
                away("a1", ten, back), terminal("t", back, back.addSecs(120)),
                Event("calc", back.addSecs(120), gone).app("Calculator").bundle("org.gnome.calculator"),
                away("a2", gone, c.awayEnd) };
            if (c.cameBack)
                events.push_back(coding("c2", c.awayEnd, c.awayEnd.addSecs(20 * 60)));
            const auto d = draft(events, profile, c.now);
            ASSERT_TRUE(d);
            const auto between = std::find_if(d->blocks.begin(), d->blocks.end(),
                [&](const TimeBlock& b) { return b.startAt == back; });
            ASSERT_NE(between, d->blocks.end());
            EXPECT_EQ(between->endAt, gone);
            EXPECT_NE(between->state, TimeBlockState::idle);
            EXPECT_TRUE(std::any_of(d->activityEvents.begin(), d->activityEvents.end(),
                [&](const ActivityEvent& row) { return row.startAt == back && row.endAt == gone; }));
            // Both absences are still asked about.
            EXPECT_EQ(std::count_if(d->blocks.begin(), d->blocks.end(),
                          [](const TimeBlock& b) { return b.state == TimeBlockState::idle; }),
                2);
        }
    }
    // The same few minutes after the last activity of the day with no absence before them
    // stay below a block, as before.
    const auto alone = draft({ terminal("t", back, back.addSecs(120)) }, Profile::balanced, back.addSecs(3600));
    ASSERT_TRUE(alone);
    EXPECT_TRUE(alone->blocks.empty());
}

TEST_F(GoldenDays, AMeeting)
{
    std::vector<CapturedActivityEvent> events;
    stretch(events, "a", local(5, 9, 0), local(5, 9, 40), coding);
    stretch(events, "m", local(5, 9, 40), local(5, 10, 20), meeting);
    stretch(events, "b", local(5, 10, 20), local(5, 11, 0), coding);
    const Lines lines { "B 09:00-09:40 Coding confirmed 开发 / - 稳定专注",
        "B 09:40-10:20 Meeting confirmed 会议 / - 已整理", "B 10:20-open Coding recording 记录中 / - 记录中",
        "L 09:00-09:40 Xcode 40m", "L 09:40-10:20 zoom.us 40m", "L 10:20-11:00 Xcode 40m",
        "S 记录中 · 40m | 0 | 0m | 已有真实切换记录" };
    expectDay(events, local(5, 11, 0).addSecs(5),
        { { Profile::finer, lines }, { Profile::balanced, lines }, { Profile::moreContinuous, lines } });
}

TEST_F(GoldenDays, AnEntertainmentStretch)
{
    std::vector<CapturedActivityEvent> events;
    stretch(events, "a", local(5, 14, 0), local(5, 14, 30), coding);
    stretch(events, "v", local(5, 14, 30), local(5, 15, 10), video);
    stretch(events, "b", local(5, 15, 10), local(5, 15, 40), coding);
    stretch(
        events, "w", local(5, 15, 40), local(5, 15, 45), video); // five minutes between two coding stretches
    stretch(events, "c", local(5, 15, 45), local(5, 16, 30), coding);
    const Lines finer { "B 14:00-14:30 Coding confirmed 开发 / - 稳定专注",
        "B 14:30-15:10 Entertainment confirmed 娱乐 / - 已整理",
        "B 15:10-15:40 Coding confirmed 开发 / - 稳定专注",
        "B 15:40-15:45 Entertainment confirmed 娱乐 / - 已整理",
        "B 15:45-16:30 Coding confirmed 开发 / - 稳定专注", "L 14:00-14:30 Xcode 30m",
        "L 14:30-15:10 Google Chrome 40m", "L 15:10-15:40 Xcode 30m", "L 15:40-15:45 Google Chrome 5m",
        "L 15:45-16:30 Xcode 45m", "S 未开始 · 0m | 0 | 45m | 已有真实切换记录" };
    // The coarser profiles fold the short interruption into the coding around it.
    const Lines coarser { "B 14:00-14:30 Coding confirmed 开发 / - 稳定专注",
        "B 14:30-15:10 Entertainment confirmed 娱乐 / - 已整理",
        "B 15:10-16:30 Coding confirmed 开发 / Entertainment 稳定专注", "L 14:00-14:30 Xcode 30m",
        "L 14:30-15:10 Google Chrome 40m", "L 15:10-16:30 Xcode · Google Chrome 1h 20m",
        "S 未开始 · 0m | 0 | 40m | 已有真实切换记录" };
    expectDay(events, local(5, 17, 0),
        { { Profile::finer, finer }, { Profile::balanced, coarser }, { Profile::moreContinuous, coarser } });
}

// ---- determinism ----

std::vector<CapturedActivityEvent> mixedDay(const Calendar& calendar)
{
    const auto local = [&](int h, int m, double s = 0) {
        return calendar.date(2025, 3, 5, h, m)->addMSecs(static_cast<qint64>(s * 1000));
    };
    std::vector<CapturedActivityEvent> events;
    stretch(events, "a", local(9, 0, 0.123), local(9, 40, 0.456), coding);
    stretch(events, "m", local(9, 40, 0.456), local(10, 20, 0.789), meeting);
    events.push_back(away("i", local(10, 20, 0.789), local(10, 27, 0.001)));
    stretch(events, "v", local(10, 27, 0.001), local(10, 50, 0.999), video);
    stretch(events, "b", local(10, 50, 0.999), local(11, 30), coding);
    events.push_back(coding("open", local(11, 30), std::nullopt));
    return events;
}

TEST_F(Generator, SameEventsSameDraft)
{
    const auto events = mixedDay(calendar);
    const QDateTime now = *calendar.date(2025, 3, 5, 11, 45);
    for (const Profile profile : allProfiles) {
        const auto first = draft(events, profile, now, today(now));
        ASSERT_TRUE(first);
        ASSERT_FALSE(first->blocks.empty());
        // With the same identifier source the drafts are equal in every field.
        EXPECT_EQ(draft(events, profile, now, today(now)), first);
        // In another order too.
        auto reversed = events;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(draft(reversed, profile, now, today(now)), first);
    }
}

TEST_F(Generator, SameIdentifiersAfterAStoreAndReload)
{
    QTemporaryDir temp;
    const auto diagnostics
        = std::make_shared<RuntimeDiagnostics>(temp.filePath(QStringLiteral("diagnostics")));
    const QDateTime now = *calendar.date(2025, 3, 5, 11, 45);
    SQLiteZedeRiviRepository::Environment environment { [&] { return now; }, [&] { return calendar; },
        diagnostics };
    const auto events = mixedDay(calendar);
    std::vector<CapturedActivityEvent> reloaded;
    {
        SQLiteZedeRiviRepository repository(temp.filePath(QStringLiteral("pallamo.sqlite")), environment);
        for (const auto& e : events)
            repository.appendActivityEvent(e);
    }
    {
        SQLiteZedeRiviRepository repository(temp.filePath(QStringLiteral("pallamo.sqlite")), environment);
        const auto day = today(now);
        reloaded = repository.loadActivityEventsOverlapping(day.lowerBound, day.upperBound);
    }
    ASSERT_EQ(reloaded.size(), events.size());
    for (const Profile profile : allProfiles) {
        const auto before = draft(events, profile, now, today(now));
        const auto after = draft(reloaded, profile, now, today(now));
        ASSERT_TRUE(before && after);
        ASSERT_EQ(after->blocks.size(), before->blocks.size());
        for (size_t i = 0; i < before->blocks.size(); ++i) {
            EXPECT_EQ(after->blocks[i].id, before->blocks[i].id);
            EXPECT_EQ(after->blocks[i].startAt, before->blocks[i].startAt);
        }
        ASSERT_EQ(after->activityEvents.size(), before->activityEvents.size());
        for (size_t i = 0; i < before->activityEvents.size(); ++i)
            EXPECT_EQ(after->activityEvents[i].id, before->activityEvents[i].id);
        EXPECT_EQ(after, before);
    }
}

// A caller that needs the recognition too (the replay) recognises once and drafts from it:
// the draft is the same, identifiers included, with and without a range and corrections.
TEST_F(Generator, DraftFromRecognisedEventsEqualsTheWholeDraft)
{
    std::vector<CapturedActivityEvent> events;
    for (int i = 0; i < 12; ++i) {
        const QDateTime start = at(9, 0).addSecs(i * 240);
        events.push_back(i % 3 == 2 ? video(QString::number(i), start, start.addSecs(200)).value
                                    : coding(QString::number(i), start, start.addSecs(230)).value);
    }
    events.push_back(away("away", at(9, 48), at(10, 20)).value);
    events.push_back(coding("open", at(10, 20), std::nullopt).value);
    // The whole draft leaves the metadata out; the replay's recognition keeps it.
    for (size_t i = 0; i < events.size(); i += 2)
        events[i].metadata = { { QStringLiteral("source"), QStringLiteral("capture-") + QString::number(i) } };
    const QDateTime now = at(10, 30);
    for (const bool ranged : { false, true }) {
        const auto range = ranged ? std::optional(today(now)) : std::nullopt;
        for (const Profile profile : allProfiles) {
            Fixture::CountingIdentifiers counter;
            const auto fromRecognised = TimeBlockDraftGenerator::makeFromRecognized(
                TimeBlockDraftGenerator::recognizeEvents(events, themes, recognizer, range, now, calendar),
                themes, corrections, sessions, profile, 300, now, calendar, std::ref(counter));
            const auto whole = draft(events, profile, now, range);
            ASSERT_TRUE(whole);
            EXPECT_EQ(fromRecognised, whole) << ranged;
        }
    }
    EXPECT_FALSE(TimeBlockDraftGenerator::makeFromRecognized(
        {}, themes, corrections, sessions, Profile::balanced, 300, now, calendar));
}

} // namespace
