#include "core/FocusSession.h"
#include "core/FocusSessionClock.h"
#include "core/FocusViewState.h"
#include "core/MockFocusData.h"
#include "core/MockTodayData.h"

#include "RecordTestSupport.h"

#include <cmath>
#include <limits>

namespace {

using namespace RecordTest;
using K = Json::DecodingErrorKind;

const QUuid sessionID = QUuid::fromString(QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301"));
const QUuid projectID = QUuid::fromString(QStringLiteral("9B0C8E1A-2D3F-4A5B-8C7D-6E5F4A3B2C1D"));

FocusSession session(QDateTime start, std::optional<QDateTime> end = std::nullopt,
    std::optional<QDateTime> paused = std::nullopt, double pausedSeconds = 0,
    std::optional<QString> intention = std::nullopt)
{
    return FocusSession(sessionID, std::move(start), std::move(end), FocusScene::writing, SoundMode::calm,
        FocusDuration::m45, std::move(paused), pausedSeconds, false, std::move(intention), std::nullopt);
}

TEST(FocusSession, ConstructorNormalisesPauseSecondsAndIntention)
{
    const QDateTime start = utc(2025, 3, 5, 2, 0, 0);
    EXPECT_EQ(session(start, {}, {}, -5).accumulatedPausedDuration, 0);
    EXPECT_EQ(session(start, {}, {}, std::numeric_limits<double>::quiet_NaN()).accumulatedPausedDuration, 0);
    EXPECT_EQ(session(start, {}, {}, 12.5).accumulatedPausedDuration, 12.5);
    EXPECT_EQ(session(start, {}, {}, 0, QStringLiteral("  写周报\n")).intention, QStringLiteral("写周报"));
    EXPECT_EQ(session(start, {}, {}, 0, QStringLiteral("   ")).intention, std::nullopt);
    EXPECT_EQ(session(start, {}, {}, 0, QStringLiteral("\t\r\n\u3000")).intention, std::nullopt);
    EXPECT_EQ(session(start, {}, {}, 0, QStringLiteral("a b")).intention, QStringLiteral("a b"));
}

QJsonObject minimalSessionJson()
{
    return QJsonObject { { "id", "3F2504E0-4F89-41D3-9A0C-0305E82C3301" }, { "startedAt", "2025-03-05T02:00:00Z" },
        { "scene", "开发" }, { "sound", "deep" }, { "plannedDuration", "25m" } };
}

TEST(FocusSession, DecodingFillsDefaultsForOptionalKeys)
{
    const auto decoded = Json::decodeText<FocusSession>(Json::writeText(minimalSessionJson()));
    EXPECT_EQ(decoded.accumulatedPausedDuration, 0);
    EXPECT_FALSE(decoded.isMuted);
    EXPECT_EQ(decoded.intention, std::nullopt);
    EXPECT_EQ(decoded.endedAt, std::nullopt);
    EXPECT_EQ(decoded.scene, FocusScene::develop);
    EXPECT_EQ(decoded.plannedDuration, FocusDuration::m25);

    QJsonObject object = minimalSessionJson();
    object.insert("accumulatedPausedDuration", -1);
    object.insert("isMuted", QJsonValue::Null);
    object.insert("intention", " \n");
    object.insert("pausedAt", QJsonValue::Null);
    const auto normalised = Json::decodeText<FocusSession>(Json::writeText(object));
    EXPECT_EQ(normalised.accumulatedPausedDuration, 0);
    EXPECT_FALSE(normalised.isMuted);
    EXPECT_EQ(normalised.intention, std::nullopt);
    EXPECT_EQ(normalised.pausedAt, std::nullopt);
}

TEST(FocusSession, RoundTripsAndLeavesAbsentKeysOut)
{
    const FocusSession open = session(utc(2025, 3, 5, 2, 0, 0));
    const QJsonObject json = open.toJson();
    for (const char* key : { "endedAt", "pausedAt", "intention", "projectID" })
        EXPECT_FALSE(json.contains(key)) << key;
    for (const char* key : { "accumulatedPausedDuration", "isMuted", "scene", "sound", "plannedDuration" })
        EXPECT_TRUE(json.contains(key)) << key;
    EXPECT_EQ(json.value("scene").toString(), QStringLiteral("写作"));
    EXPECT_EQ(json.value("plannedDuration").toString(), QStringLiteral("45m"));
    EXPECT_EQ(throughText(open), open);

    const FocusSession full(sessionID, utc(2025, 3, 5, 2, 0, 0), utc(2025, 3, 5, 3, 0, 0), FocusScene::rest,
        SoundMode::silent, FocusDuration::open, utc(2025, 3, 5, 2, 30, 0), 90, true, QStringLiteral("读论文"),
        projectID);
    EXPECT_EQ(throughText(full), full);
}

TEST(FocusSession, DecodingFailuresNameTheKey)
{
    expectFailures<FocusSession>(minimalSessionJson(),
        {
            { "id", missing, K::keyNotFound },
            { "startedAt", missing, K::keyNotFound },
            { "scene", QJsonValue::Null, K::keyNotFound },
            { "sound", missing, K::keyNotFound },
            { "plannedDuration", missing, K::keyNotFound },
            { "scene", "develop", K::unknownValue },
            { "sound", "Focus", K::unknownValue },
            { "plannedDuration", "25", K::unknownValue },
            { "sound", 1, K::typeMismatch },
            { "isMuted", "yes", K::typeMismatch },
            { "accumulatedPausedDuration", "5", K::typeMismatch },
            { "intention", 3, K::typeMismatch },
            { "endedAt", "yesterday", K::dataCorrupted },
            { "projectID", "not-a-uuid", K::dataCorrupted },
        });
}

TEST(FocusSessionClock, ElapsedStopsAtPauseAndEnd)
{
    const QDateTime ten = utc(2025, 3, 5, 10, 0, 0);
    const QDateTime tenThirty = utc(2025, 3, 5, 10, 30, 0);
    const QDateTime eleven = utc(2025, 3, 5, 11, 0, 0);
    struct Case {
        const char* name;
        FocusSession session;
        QDateTime now;
        double expected;
    };
    const std::vector<Case> cases {
        { "paused", session(ten, {}, tenThirty, 300), eleven, 1500 },
        { "running", session(ten, {}, {}, 300), eleven, 3300 },
        { "running, milliseconds count", session(ten), ten.addMSecs(1500), 1.5 },
        { "ended, measured later", session(ten, tenThirty, {}, 0), utc(2025, 3, 6, 9, 0, 0), 1800 },
        { "ended and paused: end wins", session(ten, eleven, tenThirty, 0), utc(2025, 3, 6, 9, 0, 0), 3600 },
        { "pauses exceed length", session(ten, {}, {}, 7200), eleven, 0 },
        { "now before start", session(ten), utc(2025, 3, 5, 9, 0, 0), 0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(FocusSessionClock::elapsed(c.session, c.now), c.expected) << c.name;
}

TEST(FocusSessionClock, ClockTexts)
{
    const std::vector<std::pair<double, const char*>> cases {
        { -3, "00:00" },
        { 0, "00:00" },
        { 0.4, "00:00" },
        { 0.5, "00:01" },
        { 59.5, "01:00" },
        { 125, "02:05" },
        { 3599, "59:59" },
        { 3599.4, "59:59" },
        { 3599.5, "1:00:00" },
        { 3600, "1:00:00" },
        { 3725, "1:02:05" },
        { 36000, "10:00:00" },
        { 90000, "25:00:00" },
        { std::numeric_limits<double>::quiet_NaN(), "00:00" },
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(FocusSessionClock::clock(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(FocusViewState, PhaseFollowsActiveThenLastEnded)
{
    const FocusSession running = session(utc(2025, 3, 5, 10, 0, 0));
    const FocusSession paused = session(utc(2025, 3, 5, 10, 0, 0), {}, utc(2025, 3, 5, 10, 5, 0));
    // An active session that somehow carries an end still counts as active.
    const FocusSession endedButActive = session(utc(2025, 3, 5, 10, 0, 0), utc(2025, 3, 5, 11, 0, 0));
    struct Case {
        std::optional<FocusSession> active;
        std::optional<FocusSession> lastEnded;
        FocusPhase expected;
    };
    const std::vector<Case> cases {
        { std::nullopt, std::nullopt, FocusPhase::ready },
        { running, std::nullopt, FocusPhase::active },
        { paused, endedButActive, FocusPhase::paused },
        { std::nullopt, endedButActive, FocusPhase::ended },
        { endedButActive, std::nullopt, FocusPhase::active },
    };
    for (const auto& c : cases) {
        FocusViewState state;
        state.activeSession = c.active;
        state.lastEndedSession = c.lastEnded;
        EXPECT_EQ(state.phase(), c.expected) << Json::enumName(c.expected).toStdString();
    }
}

FocusViewState sampleState()
{
    FocusViewState state;
    state.selectedScene = FocusScene::research;
    state.selectedSound = SoundMode::flow;
    state.selectedDuration = FocusDuration::m90;
    state.blockedApps = MockFocusData::makeBlockedApps();
    state.quietDuringFocus = true;
    state.recentSessions = MockFocusData::makeRecentSessions();
    state.rhythm = MockFocusData::makeRhythm();
    return state;
}

TEST(FocusViewState, RoundTripsWithAndWithoutSessions)
{
    FocusViewState state = sampleState();
    const QJsonObject json = state.toJson();
    EXPECT_FALSE(json.contains("activeSession"));
    EXPECT_FALSE(json.contains("lastEndedSession"));
    EXPECT_EQ(throughText(state), state);

    state.activeSession = session(utc(2025, 3, 5, 10, 0, 0), {}, utc(2025, 3, 5, 10, 5, 0), 30);
    state.lastEndedSession = state.recentSessions.front();
    EXPECT_EQ(throughText(state), state);
}

TEST(FocusViewState, StoreStartsReadyWithTheBuiltInLists)
{
    const FocusViewState state = FocusViewState::initial();
    EXPECT_EQ(state.selectedScene, FocusScene::develop);
    EXPECT_EQ(state.selectedSound, SoundMode::focus);
    EXPECT_EQ(state.selectedDuration, FocusDuration::m45);
    EXPECT_FALSE(state.activeSession || state.lastEndedSession);
    EXPECT_TRUE(state.quietDuringFocus);
    EXPECT_TRUE(state.doNotDisturb);
    EXPECT_EQ(state.blockedApps, MockFocusData::makeBlockedApps());
    EXPECT_EQ(state.recentSessions, MockFocusData::makeRecentSessions());
    EXPECT_EQ(state.rhythm, MockFocusData::makeRhythm());
    EXPECT_EQ(state.phase(), FocusPhase::ready);
}

TEST(FocusViewState, DecodingFailuresNamePathsInsideLists)
{
    expectFailures<FocusViewState>(sampleState().toJson(),
        {
            { "rhythm", missing, K::keyNotFound },
            { "doNotDisturb", missing, K::keyNotFound },
            { "blockedApps[0].isBlocked", missing, K::keyNotFound },
            { "rhythm[1].leftPercent", "0.42", K::typeMismatch },
            { "recentSessions[2].plannedDuration", "30m", K::unknownValue },
            { "activeSession", "x", K::typeMismatch },
            { "selectedScene", "coding", K::unknownValue },
        });
}

TEST(FocusVocabulary, StoredValuesAndTexts)
{
    struct SceneRow {
        FocusScene scene;
        const char* stored;
        SoundMode sound;
    };
    const std::vector<SceneRow> scenes { { FocusScene::develop, "开发", SoundMode::deep },
        { FocusScene::writing, "写作", SoundMode::calm }, { FocusScene::research, "调研", SoundMode::focus },
        { FocusScene::reading, "阅读", SoundMode::calm }, { FocusScene::rest, "休息", SoundMode::rest } };
    ASSERT_EQ(Json::allCases<FocusScene>().size(), scenes.size());
    for (size_t i = 0; i < scenes.size(); ++i) {
        EXPECT_EQ(Json::allCases<FocusScene>()[i], scenes[i].scene);
        EXPECT_EQ(Json::enumName(scenes[i].scene), QString::fromUtf8(scenes[i].stored));
        EXPECT_EQ(FocusScenes::sound(scenes[i].scene), scenes[i].sound);
    }

    struct SoundRow {
        SoundMode sound;
        const char* stored;
        const char* title;
        const char* line;
    };
    const std::vector<SoundRow> sounds { { SoundMode::focus, "focus", "Focus", "低干扰专注" },
        { SoundMode::deep, "deep", "Deep", "更深的工作背景" }, { SoundMode::calm, "calm", "Calm", "阅读 · 写作 · 整理" },
        { SoundMode::rest, "rest", "Rest", "休息和恢复" }, { SoundMode::flow, "flow", "Flow", "进阶 · 深层专注" },
        { SoundMode::silent, "silent", "Silent", "无声 · 仅进入状态" } };
    ASSERT_EQ(Json::allCases<SoundMode>().size(), sounds.size());
    for (size_t i = 0; i < sounds.size(); ++i) {
        EXPECT_EQ(Json::allCases<SoundMode>()[i], sounds[i].sound);
        EXPECT_EQ(Json::enumName(sounds[i].sound), QString::fromUtf8(sounds[i].stored));
        EXPECT_EQ(SoundModes::title(sounds[i].sound), QString::fromUtf8(sounds[i].title));
        EXPECT_EQ(SoundModes::line(sounds[i].sound), QString::fromUtf8(sounds[i].line));
    }

    struct DurationRow {
        FocusDuration duration;
        const char* stored;
        std::optional<std::int64_t> minutes;
        std::optional<std::int64_t> seconds;
        const char* display;
    };
    const std::vector<DurationRow> durations {
        { FocusDuration::open, "不设时长", std::nullopt, std::nullopt, "不设时长" },
        { FocusDuration::m25, "25m", 25, 1500, "25 分钟" },
        { FocusDuration::m45, "45m", 45, 2700, "45 分钟" },
        { FocusDuration::m60, "60m", 60, 3600, "60 分钟" },
        { FocusDuration::m90, "90m", 90, 5400, "90 分钟" },
    };
    ASSERT_EQ(Json::allCases<FocusDuration>().size(), durations.size());
    for (size_t i = 0; i < durations.size(); ++i) {
        EXPECT_EQ(Json::allCases<FocusDuration>()[i], durations[i].duration);
        EXPECT_EQ(Json::enumName(durations[i].duration), QString::fromUtf8(durations[i].stored));
        EXPECT_EQ(FocusDurations::minutes(durations[i].duration), durations[i].minutes);
        EXPECT_EQ(FocusDurations::seconds(durations[i].duration), durations[i].seconds);
        EXPECT_EQ(FocusDurations::displayText(durations[i].duration), QString::fromUtf8(durations[i].display));
    }

    EXPECT_EQ(Json::enumFromName<FocusDuration>(QStringLiteral("不设时长")), FocusDuration::open);
    EXPECT_EQ(Json::enumFromName<FocusDuration>(QStringLiteral("25")), std::nullopt);
    EXPECT_EQ(Json::enumFromName<SoundMode>(QStringLiteral("Focus")), std::nullopt);
    EXPECT_EQ(Json::enumFromName<FocusScene>(QStringLiteral("develop")), std::nullopt);
    EXPECT_EQ(Json::enumFromName<FocusPhase>(QStringLiteral("paused")), FocusPhase::paused);
    EXPECT_EQ(Json::enumFromName<FocusPhase>(QStringLiteral("Paused")), std::nullopt);
}

TEST(MockFocusData, SampleDayIsInShanghaiWhateverTheMachineZone)
{
    // 2026-07-07 14:10 in Shanghai (UTC+8, no daylight saving).
    EXPECT_EQ(MockTodayData::date(14, 10), utc(2026, 7, 7, 6, 10, 0));
    EXPECT_EQ(MockTodayData::timeString(utc(2026, 7, 7, 6, 10, 0)), QStringLiteral("14:10"));
    EXPECT_EQ(MockTodayData::timeString(utc(2026, 7, 6, 16, 5, 0)), QStringLiteral("00:05"));
    EXPECT_EQ(MockFocusData::dateOffset(-1, 20, 10), utc(2026, 7, 6, 12, 10, 0));

    const auto recent = MockFocusData::makeRecentSessions();
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(Json::uuidText(recent[0].id), QStringLiteral("FA000000-0000-0000-0000-000000000001"));
    EXPECT_EQ(recent[0].startedAt, utc(2026, 7, 7, 6, 10, 0));
    EXPECT_EQ(recent[0].endedAt, utc(2026, 7, 7, 7, 31, 0));
    EXPECT_EQ(recent[1].sound, SoundMode::deep);
    EXPECT_EQ(recent[2].startedAt, utc(2026, 7, 6, 12, 10, 0));
    EXPECT_EQ(recent[2].endedAt, utc(2026, 7, 6, 12, 58, 0));
    EXPECT_EQ(recent[2].scene, FocusScene::writing);
    EXPECT_EQ(recent[2].plannedDuration, FocusDuration::m45);
    for (const auto& s : recent) {
        EXPECT_FALSE(s.pausedAt || s.isMuted || s.intention || s.projectID);
        EXPECT_EQ(s.accumulatedPausedDuration, 0);
    }

    const auto apps = MockFocusData::makeBlockedApps();
    ASSERT_EQ(apps.size(), 6u);
    EXPECT_EQ(Json::uuidText(apps[5].id), QStringLiteral("FB000000-0000-0000-0000-000000000006"));
    EXPECT_EQ(apps[3].name, QStringLiteral("B 站"));
    EXPECT_EQ(apps[5].sub, QStringLiteral("工作消息 · DING"));
    for (const auto& app : apps)
        EXPECT_TRUE(app.isBlocked);

    const auto rhythm = MockFocusData::makeRhythm();
    ASSERT_EQ(rhythm.size(), 3u);
    EXPECT_EQ(rhythm[2].startLabel, QStringLiteral("16:48"));
    EXPECT_TRUE(rhythm[2].isCurrent);
    EXPECT_FALSE(rhythm[2].isDone);
    EXPECT_DOUBLE_EQ(rhythm[1].leftPercent, 0.42);
}

} // namespace
