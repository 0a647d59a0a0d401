#pragma once

#include "app/agent/CodexCompletionController.h"
#include "app/notch/NotchDisplayProfile.h"
#include "ui/notch/NotchPanelController.h"
#include "ui/notch/NotchPanelDesktop.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>

#include <map>

// Timers on a clock the test moves.
class ManualNotchTimers : public NotchTimerSource {
public:
    qint64 now = 0;

    std::unique_ptr<Handle> start(int delayMs, std::function<void()> callback) override
    {
        const int id = m_next++;
        m_entries[id] = { now + std::max(delayMs, 0), std::move(callback) };
        return std::make_unique<Entry>(this, id);
    }

    // Runs everything due within `ms`, in order of their deadlines.
    void advance(qint64 ms)
    {
        const qint64 target = now + ms;
        for (;;) {
            auto next = m_entries.end();
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (it->second.at <= target && (next == m_entries.end() || it->second.at < next->second.at))
                    next = it;
            }
            if (next == m_entries.end())
                break;
            now = next->second.at;
            std::function<void()> callback = std::move(next->second.callback);
            m_entries.erase(next);
            callback();
        }
        now = target;
    }
    std::size_t pending() const { return m_entries.size(); }

private:
    struct Pending {
        qint64 at;
        std::function<void()> callback;
    };
    class Entry : public Handle {
    public:
        Entry(ManualNotchTimers* owner, int id)
            : m_owner(owner)
            , m_id(id)
        {
        }
        ~Entry() override { m_owner->m_entries.erase(m_id); }

    private:
        ManualNotchTimers* m_owner;
        int m_id;
    };
    std::map<int, Pending> m_entries;
    int m_next = 0;
};

// A window system that records what the controller asks of it.
class RecordingNotchDesktop : public NotchPanelDesktop {
public:
    struct Log {
        int raises = 0;
        bool fullScreen = false;
        std::optional<QRegion> inputRegion;
        int inputRegionsSent = 0;
        bool pointerStarted = false;
        int keyboardTaken = 0;
        int keyboardGiven = 0;
        std::function<void()> moved;
        std::function<void()> workspace;
    };
    explicit RecordingNotchDesktop(std::shared_ptr<Log> log)
        : m_log(std::move(log))
    {
    }
    bool isOrdinaryWindow() const override { return false; }
    void prepare(QWidget*) override { }
    void shown(QWidget*) override { }
    void setInputRegion(QWidget*, const std::optional<QRegion>& region) override
    {
        m_log->inputRegion = region;
        ++m_log->inputRegionsSent;
    }
    void raise(QWidget*) override { ++m_log->raises; }
    bool startPointer(std::function<void()> moved) override
    {
        m_log->pointerStarted = true;
        m_log->moved = std::move(moved);
        return true;
    }
    void stopPointer() override
    {
        m_log->pointerStarted = false;
        m_log->moved = {};
    }
    void startWorkspace(std::function<void()> changed) override { m_log->workspace = std::move(changed); }
    void stopWorkspace() override { m_log->workspace = {}; }
    bool foreignFullScreen(const QRectF&) override { return m_log->fullScreen; }
    void takeKeyboard(QWidget*) override { ++m_log->keyboardTaken; }
    void giveBackKeyboard() override { ++m_log->keyboardGiven; }

private:
    std::shared_ptr<Log> m_log;
};

// The panel over a real store with no desktop, no pointer and no agent reminders, on timers
// the test moves and without motion: what it lays out depends on the store alone.
struct QuietNotchPanel {
    class Silent : public CodexEventSource {
    public:
        bool start(Handler) override { return true; }
        void stop() override { }
    };
    static CodexCompletionController::Dependencies silent()
    {
        CodexCompletionController::Dependencies d;
        d.source = std::make_unique<Silent>();
        return d;
    }
    NotchPanelController::Environment environment()
    {
        NotchPanelController::Environment e;
        e.desktop = std::make_unique<RecordingNotchDesktop>(log);
        e.pointerLocation = [] { return QPointF(-100, -100); };
        e.timers = &timers;
        e.clockMs = [this] { return timers.now; };
        e.reminders = &reminders;
        e.pollsPointer = false;
        e.viewOptions.timers = &timers;
        e.viewOptions.reduceMotion = [] { return true; };
        e.viewOptions.shortcuts = [] { return static_cast<GlobalShortcutRegistry*>(nullptr); };
        return e;
    }

    explicit QuietNotchPanel(AppStore& store)
        : controller(store, environment())
    {
    }

    ManualNotchTimers timers;
    std::shared_ptr<RecordingNotchDesktop::Log> log = std::make_shared<RecordingNotchDesktop::Log>();
    CodexCompletionController reminders { silent() };
    NotchPanelController controller;
};

// A plain window, another program's as far as the panel knows, that counts the clicks it
// receives.
class ClickCountingWindow : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// With PALLAMO_SCREENSHOT_DIR set, saves the whole screen once the last change has painted.
inline void saveScreen(const QString& name)
{
    const QString folder = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    // Not QTest::qWait: the widget benches share this header and do not link Qt Test.
    for (QDeadlineTimer settle(500); !settle.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name);
}
