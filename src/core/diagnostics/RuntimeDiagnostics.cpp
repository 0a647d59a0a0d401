#include "core/diagnostics/RuntimeDiagnostics.h"
#include "core/IdentifierSource.h"

#include "core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLoggingCategory>

#include <algorithm>
#include <future>

Q_LOGGING_CATEGORY(runtimeDiagnosticsLog, "com.rostelm.keltari.runtime-diagnostics")

namespace {

constexpr auto pruneInterval = std::chrono::seconds(3600);

QByteArray encodeEntries(const std::vector<RuntimeDiagnosticEntry>& entries)
{
    QJsonArray array;
    for (const auto& entry : entries)
        array.append(entry.toJson());
    return Json::write(array);
}

} // namespace

RuntimeDiagnostics::RuntimeDiagnostics(std::optional<QString> directory, Clock clock)
    : m_suppliedDirectory(std::move(directory))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_session(randomIdentifier())
{
    m_worker = std::thread([this] { run(); });
}

RuntimeDiagnostics::~RuntimeDiagnostics()
{
    {
        std::lock_guard lock(m_queueLock);
        m_stopping = true;
    }
    m_queueChanged.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

std::shared_ptr<RuntimeDiagnostics> RuntimeDiagnostics::shared()
{
    static const std::shared_ptr<RuntimeDiagnostics> instance = std::make_shared<RuntimeDiagnostics>();
    return instance;
}

void RuntimeDiagnostics::enqueue(std::function<void()> work)
{
    {
        std::lock_guard lock(m_queueLock);
        m_queue.push_back(std::move(work));
    }
    m_queueChanged.notify_one();
}

// The serial queue: work items in order, and the hourly prune when nothing is waiting.
// Items still queued at destruction run before the worker ends.
void RuntimeDiagnostics::run()
{
    std::unique_lock lock(m_queueLock);
    for (;;) {
        if (!m_queue.empty()) {
            auto work = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            work();
            lock.lock();
            continue;
        }
        if (m_stopping)
            return;
        if (m_nextPrune) {
            const auto deadline = *m_nextPrune;
            if (m_queueChanged.wait_until(lock, deadline) == std::cv_status::timeout && m_queue.empty()
                && !m_stopping && m_nextPrune && std::chrono::steady_clock::now() >= *m_nextPrune) {
                m_nextPrune = *m_nextPrune + pruneInterval;
                lock.unlock();
                pruneTimerFired();
                lock.lock();
            }
        } else {
            m_queueChanged.wait(lock);
        }
    }
}

QDateTime RuntimeDiagnostics::now() const
{
    return m_clock().toUTC();
}

void RuntimeDiagnostics::beginSession()
{
    enqueue([this] { beginOnWorker(); });
}

void RuntimeDiagnostics::beginOnWorker()
{
    if (m_started)
        return;
    m_started = true;

    QString directory;
    if (m_suppliedDirectory) {
        directory = *m_suppliedDirectory;
    } else {
        const QString base = PrivateFiles::applicationDataDirectory();
        if (!base.isEmpty())
            directory = QDir(base).filePath(QStringLiteral("RuntimeDiagnostics"));
    }

    bool available = false;
    if (!directory.isEmpty() && PrivateFiles::ensureDirectory(directory)) {
        m_filePath = QDir(directory).filePath(fileName());
        const QFileInfo info(*m_filePath);
        if (!info.exists()) {
            available = true;
        } else if (info.size() > maximumFileBytes) {
            available = true; // too large to trust: the first write replaces it
        } else {
            QFile file(*m_filePath);
            if (file.open(QIODevice::ReadOnly)) {
                try {
                    m_entries = Json::decode<std::vector<RuntimeDiagnosticEntry>>(Json::parse(file.readAll()));
                } catch (...) {
                    // Whatever the stored file holds, the log starts over; the worker never stops.
                    m_entries.clear();
                }
            }
            available = true;
        }
    }
    if (available)
        m_storageAvailable = true;
    else
        qCCritical(runtimeDiagnosticsLog) << "Runtime diagnostic storage unavailable";

    prune();
    if (!m_entries.empty() && m_entries.back().event != RuntimeDiagnosticEvent::appTerminated)
        append(RuntimeDiagnosticEvent::previousSessionUnclosed, std::nullopt);
    append(RuntimeDiagnosticEvent::appStarted, std::nullopt);

    std::lock_guard lock(m_queueLock);
    m_nextPrune = std::chrono::steady_clock::now() + pruneInterval;
}

void RuntimeDiagnostics::record(RuntimeDiagnosticEvent event, std::optional<std::int32_t> sqliteCode)
{
    {
        std::lock_guard lock(m_admissionLock);
        if (m_pending >= maximumPending) {
            ++m_dropped;
            return;
        }
        ++m_pending;
    }
    enqueue([this, event, sqliteCode] {
        if (m_started)
            append(event, sqliteCode);
        std::lock_guard lock(m_admissionLock);
        --m_pending;
    });
}

void RuntimeDiagnostics::finishSession()
{
    record(RuntimeDiagnosticEvent::appTerminated);
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    enqueue([done] { done->set_value(); });
    finished.wait_for(std::chrono::milliseconds(200));
}

RuntimeDiagnosticSnapshot RuntimeDiagnostics::snapshot()
{
    auto result = std::make_shared<std::promise<RuntimeDiagnosticSnapshot>>();
    auto future = result->get_future();
    enqueue([this, result] {
        prune();
        RuntimeDiagnosticSnapshot snapshot;
        snapshot.entries = m_entries;
        snapshot.storageAvailable = m_storageAvailable;
        {
            std::lock_guard lock(m_admissionLock);
            snapshot.droppedEvents = m_dropped;
        }
        result->set_value(std::move(snapshot));
    });
    return future.get();
}

void RuntimeDiagnostics::prune()
{
    const QDateTime present = now();
    const QDateTime oldest = present.addSecs(-maximumAgeSeconds);
    std::erase_if(m_entries, [&](const RuntimeDiagnosticEntry& e) { return e.at < oldest || e.at > present; });
    if (m_entries.size() > static_cast<size_t>(maximumEntries))
        m_entries.erase(m_entries.begin(), m_entries.end() - maximumEntries);
}

void RuntimeDiagnostics::append(RuntimeDiagnosticEvent event, std::optional<std::int32_t> code)
{
    const QDateTime present = now();
    if (!m_entries.empty()) {
        const auto& last = m_entries.back();
        const qint64 elapsedMSecs = last.at.msecsTo(present);
        if (last.session == m_session && last.event == event && last.sqliteCode == code && elapsedMSecs >= 0
            && elapsedMSecs < coalescingSeconds * 1000)
            return;
    }
    m_entries.push_back({ present, m_session, event, code });
    prune();
    persist();
}

void RuntimeDiagnostics::persist()
{
    if (!m_filePath)
        return;
    QByteArray encoded = encodeEntries(m_entries);
    while (encoded.size() > maximumFileBytes && !m_entries.empty()) {
        m_entries.erase(m_entries.begin());
        encoded = encodeEntries(m_entries);
    }
    // The new file is owner-only before it replaces the old one; a link there is not written.
    const bool written = bool(PrivateFiles::writeFile(*m_filePath, encoded));
    if (written) {
        m_storageAvailable = true;
    } else {
        m_storageAvailable = false;
        qCCritical(runtimeDiagnosticsLog) << "Runtime diagnostic write failed";
    }
}

void RuntimeDiagnostics::pruneTimerFired()
{
    const size_t count = m_entries.size();
    prune();
    if (m_entries.size() != count)
        persist();
}
