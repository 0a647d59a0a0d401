#pragma once

#include "app/notch/NotchDisplayProfile.h"
#include "ui/notch/NotchPanelDesktop.h"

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
        std::optional<QRect> inputRegion;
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
    void setInputRegion(QWidget*, const std::optional<QRect>& region) override { m_log->inputRegion = region; }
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
