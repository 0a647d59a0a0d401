#pragma once

#include "app/focus/FocusSoundOutput.h"
#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "capture/ActivitySnapshot.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "platform/linux/LaunchAtLoginService.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

// What the store asked of the focus sounds, in order ("play:deep", "stop", "control:1,0").
class RecordingFocusSound : public FocusSoundOutput {
public:
    void play(SoundMode sound) override { calls.push_back(QStringLiteral("play:") + Json::enumName(sound)); }
    void stop() override { calls.push_back(QStringLiteral("stop")); }
    void setControl(float x, float y) override
    {
        calls.push_back(QStringLiteral("control:%1,%2").arg(x).arg(y));
    }
    bool isOutputAvailable() const override { return available; }
    void setAvailabilityHandler(std::function<void(bool)> handler) override { availabilityHandler = std::move(handler); }
    // The device found (or lost) its output, as the real engine reports it.
    void setAvailable(bool value)
    {
        available = value;
        if (availabilityHandler)
            availabilityHandler(value);
    }
    std::vector<QString> calls;
    bool available = true;
    std::function<void(bool)> availabilityHandler;
};

// A store over a real database file in a temporary folder, on a clock the test moves, in
// UTC. Its single-shot timers are kept so a test can read their delay and fire them.
class FocusStoreTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
    QDateTime clock = at(10, 0);
    std::shared_ptr<PreferenceSuites> preferences = PreferenceSuites::inMemory();
    std::shared_ptr<RecordingFocusSound> sound = std::make_shared<RecordingFocusSound>();
    std::vector<QPointer<QTimer>> timers;
    int identifiers = 0;
    std::unique_ptr<AppStore> store;

    static QDateTime at(int h, int m, int s = 0, int ms = 0)
    {
        return QDateTime(QDate(2026, 3, 5), QTime(h, m, s, ms), Qt::UTC);
    }
    static Calendar utc() { return Calendar(QStringLiteral("UTC")); }

    std::shared_ptr<SQLiteZedeRiviRepository> openRepository()
    {
        SQLiteZedeRiviRepository::Environment environment;
        environment.clock = [this] { return clock; };
        environment.calendar = [] { return utc(); };
        return std::make_shared<SQLiteZedeRiviRepository>(path, environment);
    }

    // A new process over the same file and preferences.
    void start()
    {
        store.reset();
        timers.clear();
        AppStore::Environment env;
        env.openRepository = [this] { return openRepository(); };
        env.preferences = preferences;
        env.sample = [](const QDateTime&, double, bool) -> ActivitySample { return ActivitySnapshot {}; };
        env.clock = [this] { return clock; };
        env.calendar = [] { return utc(); };
        env.startsCapture = false;
        env.launchAtLogin = std::make_shared<XdgAutostartLaunchAtLoginService>(
            folder.filePath(QStringLiteral("autostart")), QStringLiteral("/usr/bin/pallamo"));
        env.focusTimerFactory = [this] {
            auto timer = std::make_unique<QTimer>();
            timers.push_back(timer.get());
            return timer;
        };
        env.focusSound = sound;
        env.focusIdentifiers = [this] {
            return QUuid(
                QStringLiteral("00000000-0000-4000-8000-%1").arg(++identifiers, 12, 10, QLatin1Char('0')));
        };
        store = std::make_unique<AppStore>(std::move(env));
    }

    // The active timers, by their delay in milliseconds.
    std::vector<QTimer*> activeTimers() const
    {
        std::vector<QTimer*> out;
        for (const auto& t : timers) {
            if (t && t->isActive())
                out.push_back(t.data());
        }
        return out;
    }

    QTimer* timerWithDelay(int ms) const
    {
        for (QTimer* t : activeTimers()) {
            if (t->interval() == ms)
                return t;
        }
        return nullptr;
    }

    // Fires a timer at once, as the event loop would when its delay is over.
    static void fire(QTimer* timer)
    {
        ASSERT_NE(timer, nullptr);
        timer->start(0);
        for (int i = 0; i < 10 && timer && timer->isActive(); ++i)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void appendEvent(int n, CapturedActivityEventType type, const QDateTime& from,
        const std::optional<QDateTime>& to, const QString& app = QStringLiteral("Visual Studio Code"))
    {
        CapturedActivityEvent e;
        e.id = QUuid(QStringLiteral("10000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
        e.eventType = type;
        e.startedAt = from;
        e.endedAt = to;
        e.appName = app;
        e.bundleId = QStringLiteral("code");
        openRepository()->appendActivityEvent(e);
    }

    // Writes to a table fail until healed.
    void breakWrites(const QString& table)
    {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.executeBatch(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, "
                                       "'disk is full'); END;")
                            .arg(table));
    }
    void healWrites(const QString& table)
    {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.executeBatch(QStringLiteral("DROP TRIGGER IF EXISTS fail_%1;").arg(table));
    }

    std::vector<FocusTimelineSession> storedSessions()
    {
        return openRepository()->loadFocusSessions(at(3, 0), at(3, 0).addDays(1));
    }
    std::optional<FocusSession> storedManual(const QUuid& id)
    {
        for (const auto& s : storedSessions()) {
            if (s.id() == id && s.manualSession())
                return *s.manualSession();
        }
        return std::nullopt;
    }
};
