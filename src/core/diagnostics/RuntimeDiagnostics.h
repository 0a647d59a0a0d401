#pragma once

#include "core/diagnostics/RuntimeDiagnosticEntry.h"
#include "core/diagnostics/RuntimeDiagnosticEvent.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct RuntimeDiagnosticSnapshot {
    std::vector<RuntimeDiagnosticEntry> entries; // oldest first
    bool storageAvailable = false;
    std::int64_t droppedEvents = 0;
    friend bool operator==(const RuntimeDiagnosticSnapshot&, const RuntimeDiagnosticSnapshot&) = default;
};

// The process-wide, bounded log of content-free operational events (start, exit, sleep,
// capture state, SQLite failures with their result codes, export progress). It keeps at
// most 7 days, 1,024 entries and 262,144 bytes on disk, in one JSON file.
//
// Recording never blocks and never fails: the work runs on the log's own serial worker
// thread, and when 128 records are already waiting the new one is only counted as dropped.
// Nothing in the product depends on whether an entry was kept.
class RuntimeDiagnostics {
public:
    using Clock = std::function<QDateTime()>;

    static constexpr int maximumEntries = 1024;
    static constexpr qint64 maximumFileBytes = 262144;
    static constexpr qint64 maximumAgeSeconds = 604800;
    static constexpr int maximumPending = 128;
    static constexpr qint64 coalescingSeconds = 60;

    // Without a directory the log lives in "<XDG data>/Pallamo/RuntimeDiagnostics". The
    // clock is called on the worker thread. No file work happens here.
    explicit RuntimeDiagnostics(std::optional<QString> directory = std::nullopt, Clock clock = {});
    ~RuntimeDiagnostics();
    RuntimeDiagnostics(const RuntimeDiagnostics&) = delete;
    RuntimeDiagnostics& operator=(const RuntimeDiagnostics&) = delete;

    // The application's one instance, made on first use.
    static std::shared_ptr<RuntimeDiagnostics> shared();

    // Loads the stored history and appends appStarted; only the first call has an effect.
    void beginSession();
    // Any thread; returns at once. Records made before the session began are discarded.
    void record(RuntimeDiagnosticEvent event, std::optional<std::int32_t> sqliteCode = std::nullopt);
    // Records appTerminated and waits at most 0.2 s for the worker to write it.
    void finishSession();
    // The pruned history; waits for everything recorded before. Never call it from the worker.
    RuntimeDiagnosticSnapshot snapshot();

    const QUuid& session() const { return m_session; }
    // The log file's name inside its directory.
    static QString fileName() { return QStringLiteral("runtime-events.json"); }

private:
    void enqueue(std::function<void()> work);
    void run();
    void beginOnWorker();
    void prune();
    void append(RuntimeDiagnosticEvent event, std::optional<std::int32_t> code);
    void persist();
    void pruneTimerFired();
    QDateTime now() const;

    // Admission: guards only the two counters.
    std::mutex m_admissionLock;
    int m_pending = 0;
    std::int64_t m_dropped = 0;

    const std::optional<QString> m_suppliedDirectory;
    const Clock m_clock;
    const QUuid m_session;

    // Owned by the worker thread.
    std::optional<QString> m_filePath;
    std::vector<RuntimeDiagnosticEntry> m_entries;
    bool m_started = false;
    bool m_storageAvailable = false;
    std::optional<std::chrono::steady_clock::time_point> m_nextPrune;

    // The serial queue.
    std::mutex m_queueLock;
    std::condition_variable m_queueChanged;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping = false;
    std::thread m_worker;
};
