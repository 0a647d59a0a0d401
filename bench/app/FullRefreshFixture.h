#pragma once

#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "core/DefaultThemes.h"
#include "core/StableID.h"
#include "core/ZedeRiviDayBoundary.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <random>

namespace FullRefreshFixture {

// A working day of `count` events from 07:00 in Shanghai, about 14 hours of activity and 2
// hours away whatever the count: stretches of one task (a few applications taking turns),
// now and then a coffee break or a longer absence.
inline std::vector<CapturedActivityEvent> syntheticDay(int count, const QDateTime& dayStart)
{
    struct Activity {
        const char* app;
        const char* bundle;
        const char* title;
        const char* host;
    };
    const std::vector<std::vector<Activity>> tasks {
        { { "Code", "code", "Pallamo — Parser.cpp", nullptr }, { "Terminal", "org.gnome.Terminal", "zsh — build", nullptr },
            { "Google Chrome", "google-chrome", "Pull request #42 · pallamo", "github.com" } },
        { { "Slack", "slack", "general — Slack", nullptr }, { "Thunderbird", "thunderbird", "Inbox", nullptr } },
        { { "zoom", "zoom", "Weekly planning meeting", nullptr } },
        { { "Google Chrome", "google-chrome", "Lecture 7 — YouTube", "www.youtube.com" },
            { "Google Chrome", "google-chrome", "Bilibili", "www.bilibili.com" } },
        { { "Figma", "figma-linux", "Timeline redesign", nullptr },
            { "Google Chrome", "google-chrome", "Dribbble", "dribbble.com" } },
        { { "Lark", "lark", "写周报 - 飞书文档", "feishu.cn" }, { "Notes", "gnome-notes", "周报草稿", nullptr } },
    };
    std::mt19937 random(20250305);
    const double activeSpan = 14 * 3600.0;
    const double awaySpan = 2 * 3600.0;
    const double mean = activeSpan / count;
    std::uniform_real_distribution<double> length(5.0, std::max(5.0, 2 * mean - 5.0));
    const double awayChance = std::min(0.05, awaySpan / (570.0 * count));
    std::uniform_int_distribution<size_t> taskPick(0, tasks.size() - 1);
    std::uniform_int_distribution<int> stretchLength(8, 60);
    std::uniform_real_distribution<double> unit(0, 1);

    std::vector<CapturedActivityEvent> events;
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
    events.back().endedAt.reset();
    return events;
}

inline const Calendar& shanghai()
{
    static const Calendar calendar(QStringLiteral("Asia/Shanghai"));
    return calendar;
}

// A database holding the day's events, written once per size (one write per event is slow).
inline QString eventsDatabase(int count, const std::vector<CapturedActivityEvent>& events,
    const SQLiteZedeRiviRepository::Environment& environment)
{
    static QTemporaryDir templates;
    const QString path = templates.filePath(QStringLiteral("events-%1.sqlite").arg(count));
    if (!QFile::exists(path)) {
        SQLiteZedeRiviRepository repository(path, environment);
        for (const CapturedActivityEvent& e : events)
            repository.appendActivityEvent(e);
        LocalSQLiteDatabase(path, SQLiteOpenMode::readWrite, nullptr).executeBatch(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
    }
    return path;
}

// A store over a temporary database that holds one day of `count` events, with today
// loaded once and every tenth block reviewed by the user.
struct HeavyDay {
    QTemporaryDir folder;
    QDateTime clock;
    std::unique_ptr<AppStore> store;

    explicit HeavyDay(int count)
    {
        const QDateTime dayStart(QDate(2025, 3, 4), QTime(23, 0), Qt::UTC); // 07:00 in Shanghai
        const auto events = syntheticDay(count, dayStart);
        clock = events.back().startedAt.addSecs(30);
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        const SQLiteZedeRiviRepository::Environment environment { [this] { return clock; }, [] { return shanghai(); },
            nullptr };
        QFile::copy(eventsDatabase(count, events, environment), path);
        AppStore::Environment env;
        env.openRepository = [path, environment] { return std::make_shared<SQLiteZedeRiviRepository>(path, environment); };
        env.preferences = PreferenceSuites::inMemory();
        env.clock = [this] { return clock; };
        env.calendar = [] { return shanghai(); };
        env.startsCapture = false;
        store = std::make_unique<AppStore>(std::move(env));
        auto flow = store->todayFlow();
        flow.themes = DefaultTodayData::themes();
        store->setTodayFlow(std::move(flow));
        refresh();
        const auto blocks = store->todayFlow().blocks;
        for (size_t i = 0; i < blocks.size(); i += 10)
            store->confirmBlock(blocks[i].id);
    }

    // The full refresh as the capture intake runs it.
    void refresh()
    {
        clock = clock.addSecs(61);
        store->reloadCapturedActivityEvents(clock);
    }

    // A finished block with a finished neighbour after it.
    std::optional<QUuid> blockWithNextNeighbour() const
    {
        for (const TimeBlock& b : store->todayFlow().blocks) {
            if (store->mergeableNextBlock(b.id))
                return b.id;
        }
        return std::nullopt;
    }
};

} // namespace FullRefreshFixture
