#pragma once

#include "TimelineFixtures.h"

#include "core/FocusSession.h"
#include "core/TodayZedeRiviViewState.h"

// A lived-in Thursday for the screen tests and the screenshots: projects, a split block, a
// block to confirm, an idle block with its choices, a recording block, focus and breaks,
// and the activity lane with its applications.
namespace TodayFixtureDay {

inline const Theme pallamo { TimelineFixtures::uuid(901), QStringLiteral("Pallamo"),
    ThemeColorToken::research, false };
inline const Theme writing { TimelineFixtures::uuid(902), QStringLiteral("写作"), ThemeColorToken::orange,
    false };
inline const Theme admin { TimelineFixtures::uuid(903), QStringLiteral("日常事务"), ThemeColorToken::focus,
    false };

inline TimeBlock block(int id, QDateTime start, std::optional<QDateTime> end, TimeBlockState state,
    QString title, std::optional<Theme> theme = std::nullopt, TimeBlockLabel label = TimeBlockLabel::coding)
{
    TimeBlock b;
    b.id = TimelineFixtures::uuid(id);
    b.startAt = start;
    b.endAt = end;
    b.state = state;
    b.title = std::move(title);
    b.theme = std::move(theme);
    b.label = label;
    b.statusText = b.title;
    return b;
}

inline ActivityEvent activity(int id, QDateTime start, QDateTime end, std::vector<ActivityEventApp> apps)
{
    ActivityEvent e;
    e.id = TimelineFixtures::uuid(id);
    e.startAt = start;
    e.endAt = end;
    e.apps = std::move(apps);
    QStringList names;
    for (const auto& app : e.apps)
        names << app.name;
    e.appName = names.mid(0, 2).join(QStringLiteral(" · "));
    const qint64 minutes = start.secsTo(end) / 60;
    e.durationText = minutes >= 60 ? QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60)
                                   : QStringLiteral("%1m").arg(minutes);
    return e;
}

inline ActivityEventApp app(QString name, std::optional<QString> id, double seconds)
{
    const auto minutes = static_cast<int>(seconds / 60);
    return { std::move(name), std::move(id), QStringLiteral("%1m").arg(minutes), seconds };
}

inline TodayZedeRiviViewState day()
{
    using TimelineFixtures::at;
    using S = TimeBlockState;
    TodayZedeRiviViewState flow;
    flow.date = at(12, 0);
    flow.now = at(16, 40);
    flow.themes = { pallamo, writing, admin };

    auto review = block(1, at(8, 40), at(9, 25), S::confirmed, QStringLiteral("晨间回顾与计划"), admin,
        TimeBlockLabel::planning);
    auto coding
        = block(2, at(9, 30), at(11, 10), S::confirmed, QStringLiteral("实现时间轴缩放与命中测试"), pallamo);
    coding.secondaryProjectAllocation = TimeBlockProjectAllocation { writing, 0.25 };
    auto meeting = block(3, at(11, 15), at(12, 0), S::needsConfirmation,
        QStringLiteral("与设计组同步 Today 视图"), pallamo, TimeBlockLabel::meeting);
    auto idle = block(4, at(12, 5), at(13, 10), S::idle, QStringLiteral("离开电脑"), std::nullopt,
        TimeBlockLabel::breakTime);
    idle.statusText = QStringLiteral("离开了一段时间");
    idle.confirmationOptions = { QStringLiteral("午饭"), QStringLiteral("开会"), QStringLiteral("跳过") };
    auto merge = block(5, at(13, 15), at(14, 5), S::mergeSuggested, QStringLiteral("撰写周报草稿"), writing,
        TimeBlockLabel::writing);
    merge.statusText = QStringLiteral("可与下一段合并");
    auto drawn = block(6, at(14, 5), at(14, 50), S::needsConfirmation, QString());
    drawn.isUserEdited = true;
    drawn.note = QStringLiteral("手动添加，请补充这段时间。");
    auto recording = block(7, at(15, 0), std::nullopt, S::recording, QStringLiteral("Pallamo"), pallamo);
    recording.note = QStringLiteral("正在生成整理摘要。");
    flow.blocks = { review, coding, meeting, idle, merge, drawn, recording };

    int id = 100;
    auto lane = [&](QDateTime start, QDateTime end, std::vector<ActivityEventApp> apps) {
        flow.activityEvents.push_back(activity(id++, start, end, std::move(apps)));
    };
    lane(at(8, 40), at(9, 25),
        { app(QStringLiteral("Obsidian"), QStringLiteral("obsidian"), 1800),
            app(QStringLiteral("Firefox"), QStringLiteral("firefox"), 900) });
    lane(at(9, 30), at(10, 20),
        { app(QStringLiteral("Code"), QStringLiteral("code"), 2400),
            app(QStringLiteral("Konsole"), QStringLiteral("org.kde.konsole"), 480),
            app(QStringLiteral("github.com"), std::nullopt, 120) });
    lane(at(10, 20), at(11, 10),
        { app(QStringLiteral("Qt Creator"), QStringLiteral("org.qt-project.qtcreator"), 2600),
            app(QStringLiteral("doc.qt.io"), std::nullopt, 400) });
    lane(at(11, 15), at(12, 0),
        { app(QStringLiteral("飞书会议"), QStringLiteral("feishu"), 2500),
            app(QStringLiteral("Figma"), std::nullopt, 200) });
    lane(at(13, 15), at(14, 5),
        { app(QStringLiteral("LibreOffice Writer"), QStringLiteral("libreoffice-writer"), 2700),
            app(QStringLiteral("翻译"), std::nullopt, 300) });
    lane(at(14, 5), at(14, 50), { app(QStringLiteral("Thunderbird"), QStringLiteral("thunderbird"), 2000) });
    lane(at(15, 0), at(16, 40),
        { app(QStringLiteral("Code"), QStringLiteral("code"), 4800),
            app(QStringLiteral("Firefox"), QStringLiteral("firefox"), 1000) });

    FocusSession manual(TimelineFixtures::uuid(500), at(9, 35), at(11, 5), {}, {}, {}, std::nullopt, 0, false,
        QStringLiteral("时间轴"), std::nullopt);
    const InferredFocusSession inferred { TimelineFixtures::uuid(501), at(15, 5), at(16, 30), std::nullopt };
    flow.focusSessions = { FocusTimelineSession(manual), FocusTimelineSession(inferred) };
    flow.breakSessions = { BreakSession { TimelineFixtures::uuid(600), at(12, 10), at(12, 55) } };
    return flow;
}

} // namespace TodayFixtureDay
