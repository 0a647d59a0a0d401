#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/StableID.h"

#include <QUrl>

#include <algorithm>
#include <random>
#include <vector>

namespace BenchDay {

// A working day of `count` events from 07:00 in Shanghai, about 14 hours of activity and
// 2 hours away whatever the count: stretches of one task (a few applications taking
// turns), now and then a coffee break or a longer absence. It ends before 03:00, so every
// event lies in the time-flow day of the draft.
struct Activity {
    const char* app;
    const char* bundle;
    const char* title;
    const char* host;
};
using Tasks = std::vector<std::vector<Activity>>;

// The applications by their macOS identities, as the generator's benchmarks have always run.
inline const Tasks& macTasks()
{
    static const Tasks tasks {
        { { "Xcode", "com.apple.dt.Xcode", "Pallamo — Parser.cpp", nullptr },
            { "Terminal", "com.apple.Terminal", "zsh — build", nullptr },
            { "Google Chrome", "com.google.Chrome", "Pull request #42 · pallamo", "github.com" } },
        { { "Slack", "com.tinyspeck.slackmacgap", "general — Slack", nullptr },
            { "Mail", "com.apple.mail", "Inbox", nullptr } },
        { { "zoom.us", "us.zoom.xos", "Weekly planning meeting", nullptr } },
        { { "Google Chrome", "com.google.Chrome", "Lecture 7 — YouTube", "www.youtube.com" },
            { "Google Chrome", "com.google.Chrome", "Bilibili", "www.bilibili.com" } },
        { { "Figma", "com.figma.Desktop", "Timeline redesign", nullptr },
            { "Google Chrome", "com.google.Chrome", "Dribbble", "dribbble.com" } },
        { { "Lark", "com.electron.lark", "写周报 - 飞书文档", "feishu.cn" },
            { "Notes", "com.apple.Notes", "周报草稿", nullptr } },
    };
    return tasks;
}

// The same day with the applications' Linux window classes.
inline const Tasks& linuxTasks()
{
    static const Tasks tasks {
        { { "Code", "code", "Pallamo — Parser.cpp", nullptr },
            { "Terminal", "org.gnome.Terminal", "zsh — build", nullptr },
            { "Google Chrome", "google-chrome", "Pull request #42 · pallamo", "github.com" } },
        { { "Slack", "slack", "general — Slack", nullptr },
            { "Thunderbird", "thunderbird", "Inbox", nullptr } },
        { { "zoom", "zoom", "Weekly planning meeting", nullptr } },
        { { "Google Chrome", "google-chrome", "Lecture 7 — YouTube", "www.youtube.com" },
            { "Google Chrome", "google-chrome", "Bilibili", "www.bilibili.com" } },
        { { "Figma", "figma-linux", "Timeline redesign", nullptr },
            { "Google Chrome", "google-chrome", "Dribbble", "dribbble.com" } },
        { { "Lark", "lark", "写周报 - 飞书文档", "feishu.cn" },
            { "Notes", "gnome-notes", "周报草稿", nullptr } },
    };
    return tasks;
}

inline std::vector<CapturedActivityEvent> syntheticDay(int count,
    const QDateTime& dayStart = QDateTime(QDate(2025, 3, 5), QTime(23, 0), Qt::UTC), // 07:00 in Shanghai
    const Tasks& tasks = macTasks())
{
    std::mt19937 random(20250305);
    const double activeSpan = 14 * 3600.0;
    const double awaySpan = 2 * 3600.0;
    const double mean = activeSpan / count;
    // At least 5 seconds (shorter events are not shown), `mean` on average.
    std::uniform_real_distribution<double> length(5.0, std::max(5.0, 2 * mean - 5.0));
    const double awayChance = std::min(0.05, awaySpan / (570.0 * count));
    std::uniform_int_distribution<size_t> taskPick(0, tasks.size() - 1);
    std::uniform_int_distribution<int> stretchLength(8, 60);
    std::uniform_real_distribution<double> unit(0, 1);

    std::vector<CapturedActivityEvent> events;
    events.reserve(static_cast<size_t>(count));
    double at = 0;
    while (static_cast<int>(events.size()) < count) {
        const auto& task = tasks[taskPick(random)];
        const int stretch = stretchLength(random);
        for (int i = 0; i < stretch && static_cast<int>(events.size()) < count; ++i) {
            CapturedActivityEvent e;
            e.id = StableID::uuid(QStringLiteral("bench"), { QString::number(events.size()) });
            const bool away = unit(random) < awayChance;
            const double seconds = away ? 120 + unit(random) * 900 : length(random);
            e.startedAt = dayStart.addMSecs(static_cast<qint64>(at * 1000));
            e.endedAt = dayStart.addMSecs(static_cast<qint64>((at + seconds) * 1000));
            if (away) {
                e.eventType = CapturedActivityEventType::idle;
                e.appName = QStringLiteral("离开");
                e.idleSeconds = seconds;
            } else {
                const Activity& a = task[static_cast<size_t>(i) % task.size()];
                e.appName = QString::fromUtf8(a.app);
                e.bundleId = QString::fromUtf8(a.bundle);
                e.windowTitle = QString::fromUtf8(a.title);
                if (a.host) {
                    e.eventType = CapturedActivityEventType::urlActive;
                    e.url = QUrl(QStringLiteral("https://") + QString::fromUtf8(a.host));
                    e.browserTitle = e.windowTitle;
                }
            }
            events.push_back(e);
            at += seconds;
        }
    }
    // The last event is still going on.
    events.back().endedAt.reset();
    return events;
}

} // namespace BenchDay
