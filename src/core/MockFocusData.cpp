#include "core/MockFocusData.h"

#include "core/Calendar.h"
#include "core/MockTodayData.h"

namespace MockFocusData {

namespace {

QUuid fixedID(const char* text)
{
    return QUuid::fromString(QLatin1String(text));
}

FocusSession endedSession(const char* id, QDateTime start, QDateTime end, FocusScene scene, SoundMode sound,
    FocusDuration duration)
{
    return FocusSession(fixedID(id), std::move(start), std::move(end), scene, sound, duration, std::nullopt, 0,
        false, std::nullopt, std::nullopt);
}

} // namespace

QDateTime dateOffset(int days, std::int64_t hour, std::int64_t minute)
{
    static const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
    return shanghai.addingDays(days, MockTodayData::date(hour, minute));
}

std::vector<FocusSession> makeRecentSessions()
{
    return {
        endedSession("FA000000-0000-0000-0000-000000000001", dateOffset(0, 14, 10), dateOffset(0, 15, 31),
            FocusScene::develop, SoundMode::focus, FocusDuration::open),
        endedSession("FA000000-0000-0000-0000-000000000002", dateOffset(0, 9, 40), dateOffset(0, 11, 5),
            FocusScene::develop, SoundMode::deep, FocusDuration::open),
        endedSession("FA000000-0000-0000-0000-000000000003", dateOffset(-1, 20, 10), dateOffset(-1, 20, 58),
            FocusScene::writing, SoundMode::calm, FocusDuration::m45),
    };
}

std::vector<BlockedApp> makeBlockedApps()
{
    return {
        { fixedID("FB000000-0000-0000-0000-000000000001"), QStringLiteral("微"), QStringLiteral("微信"),
            QStringLiteral("消息 · 朋友圈"), true },
        { fixedID("FB000000-0000-0000-0000-000000000002"), QStringLiteral("邮"), QStringLiteral("邮件"),
            QStringLiteral("收件箱 · 推送"), true },
        { fixedID("FB000000-0000-0000-0000-000000000003"), QStringLiteral("S"), QStringLiteral("Slack"),
            QStringLiteral("工作消息"), true },
        { fixedID("FB000000-0000-0000-0000-000000000004"), QStringLiteral("B"), QStringLiteral("B 站"),
            QStringLiteral("视频 · 推荐"), true },
        { fixedID("FB000000-0000-0000-0000-000000000005"), QStringLiteral("红"), QStringLiteral("小红书"),
            QStringLiteral("信息流"), true },
        { fixedID("FB000000-0000-0000-0000-000000000006"), QStringLiteral("钉"), QStringLiteral("钉钉"),
            QStringLiteral("工作消息 · DING"), true },
    };
}

std::vector<FocusRhythmSegment> makeRhythm()
{
    return {
        { fixedID("FC000000-0000-0000-0000-000000000001"), QStringLiteral("09:40"), true, false, 0.04, 0.17 },
        { fixedID("FC000000-0000-0000-0000-000000000002"), QStringLiteral("14:10"), true, false, 0.42, 0.22 },
        { fixedID("FC000000-0000-0000-0000-000000000003"), QStringLiteral("16:48"), false, true, 0.7, 0.26 },
    };
}

} // namespace MockFocusData
