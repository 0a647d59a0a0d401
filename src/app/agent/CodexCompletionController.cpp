#include "app/agent/CodexCompletionController.h"

#include "app/agent/CodexAgentSettings.h"
#include "app/agent/CodexCompletionChannel.h"
#include "app/agent/CodexHookInstallation.h"
#include "app/preferences/PreferenceStore.h"

#include <QDBusConnection>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <sys/timerfd.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcCodexReminders, "com.rostelm.keltari.codex-reminders")

namespace {

// A one-shot timer on CLOCK_BOOTTIME, which keeps counting while the computer sleeps.
class BootClockScheduler : public CodexReminderScheduler {
public:
    BootClockScheduler()
        : m_fd(::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC))
    {
        if (m_fd >= 0) {
            m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
            QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { fired(); });
        }
    }
    ~BootClockScheduler() override
    {
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    void schedule(std::chrono::milliseconds delay, std::function<void()> callback) override
    {
        m_callback = std::move(callback);
        if (m_fd < 0)
            return;
        itimerspec spec {};
        spec.it_value.tv_sec = static_cast<time_t>(delay.count() / 1000);
        spec.it_value.tv_nsec = static_cast<long>((delay.count() % 1000) * 1000000);
        if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0)
            spec.it_value.tv_nsec = 1;
        ::timerfd_settime(m_fd, 0, &spec, nullptr);
    }

    void cancel() override
    {
        m_callback = nullptr;
        if (m_fd >= 0) {
            itimerspec off {};
            ::timerfd_settime(m_fd, 0, &off, nullptr);
        }
    }

private:
    void fired()
    {
        uint64_t expirations = 0;
        if (::read(m_fd, &expirations, sizeof expirations) != sizeof expirations)
            return;
        std::function<void()> callback = std::move(m_callback);
        m_callback = nullptr;
        if (callback)
            callback();
    }

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_callback;
};

// The session-bus end: a receiver on its own thread, registered while listening.
class SessionBusEventSource : public CodexEventSource {
public:
    explicit SessionBusEventSource(CodexCompletionReceiver::CallerCheck allowCaller)
        : m_allowCaller(std::move(allowCaller))
    {
    }
    ~SessionBusEventSource() override { stop(); }

    bool start(Handler handler) override
    {
        if (m_thread)
            return true;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return false;
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(QStringLiteral("Pallamo.CodexCompletionReceiver"));
        QObject* mainThreadContext = &m_context;
        auto* receiver = new CodexCompletionReceiver(
            CodexAgentSettings::notificationName(), [mainThreadContext, handler](const QByteArray& json) {
                std::optional<CodexCompletionEvent> event = CodexCompletionEvent::fromJsonBytes(json);
                if (!event)
                    return;
                // receive() never runs inside the bus callback.
                QMetaObject::invokeMethod(
                    mainThreadContext, [handler, e = std::move(*event)]() mutable { handler(std::move(e)); },
                    Qt::QueuedConnection);
            });
        if (m_allowCaller)
            receiver->setCallerCheck(m_allowCaller);
        receiver->moveToThread(m_thread.get());
        m_receiver = receiver;
        QObject::connect(m_thread.get(), &QThread::finished, receiver, &QObject::deleteLater);
        m_thread->start();
        bool registered = false;
        QMetaObject::invokeMethod(
            receiver, [receiver, bus, &registered] { registered = receiver->registerOn(bus); },
            Qt::BlockingQueuedConnection);
        if (!registered) {
            stop();
            return false;
        }
        return true;
    }

    void stop() override
    {
        if (!m_thread)
            return;
        if (CodexCompletionReceiver* receiver = m_receiver.data())
            QMetaObject::invokeMethod(
                receiver, [receiver] { receiver->unregister(); }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        m_thread.reset();
    }

private:
    CodexCompletionReceiver::CallerCheck m_allowCaller;
    QObject m_context;
    std::unique_ptr<QThread> m_thread;
    QPointer<CodexCompletionReceiver> m_receiver;
};

CodexCompletionController* g_shared = nullptr;
PreferenceStore* g_sharedDefaults = nullptr;

} // namespace

std::unique_ptr<CodexEventSource> CodexEventSource::sessionBus(
    std::function<bool(unsigned int, unsigned int)> allowCaller)
{
    return std::make_unique<SessionBusEventSource>(std::move(allowCaller));
}

std::unique_ptr<CodexReminderScheduler> CodexReminderScheduler::bootClock()
{
    return std::make_unique<BootClockScheduler>();
}

CodexCompletionController::CodexCompletionController(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
{
    if (!m_dependencies.scheduler)
        m_dependencies.scheduler = CodexReminderScheduler::bootClock();
    if (!m_dependencies.source)
        m_dependencies.source = CodexEventSource::sessionBus();
    if (!m_dependencies.now)
        m_dependencies.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (m_dependencies.defaults)
        m_enabled = m_dependencies.defaults->boolValue(QLatin1String(enabledKey)).value_or(false);
}

CodexCompletionController::~CodexCompletionController()
{
    m_dependencies.scheduler->cancel();
    if (m_listening)
        m_dependencies.source->stop();
    if (g_shared == this)
        g_shared = nullptr;
}

CodexCompletionController& CodexCompletionController::shared()
{
    if (!g_shared) {
        // Lives for the whole run; the application hands over its standard preferences.
        Dependencies dependencies;
        dependencies.defaults = g_sharedDefaults;
        g_shared = new CodexCompletionController(std::move(dependencies));
    }
    return *g_shared;
}

void CodexCompletionController::useSharedDefaults(PreferenceStore* defaults) { g_sharedDefaults = defaults; }

QUrl CodexCompletionController::currentTaskURL() const
{
    return m_current ? m_current->taskURL(CodexAgentSettings::threadLinkPrefix()) : QUrl();
}

void CodexCompletionController::start()
{
    if (m_listening)
        return;
    QPointer<CodexCompletionController> self(this);
    m_listening = m_dependencies.source->start([self](CodexCompletionEvent event) {
        if (self)
            self->receive(std::move(event));
    });
    if (!m_listening)
        qCWarning(lcCodexReminders, "desktop_events_not_listening");
}

void CodexCompletionController::stop()
{
    if (m_listening) {
        m_dependencies.source->stop();
        m_listening = false;
    }
    m_dependencies.scheduler->cancel();
    m_queue.pending.clear();
    m_queue.prompts.clear();
    m_current.reset();
    m_pendingCount = 0;
    Q_EMIT changed();
}

bool CodexCompletionController::setEnabled(bool flag)
{
    return setEnabled(
        flag, [] { CodexHookInstallation::install(); }, [] { CodexHookInstallation::remove(); });
}

bool CodexCompletionController::setEnabled(bool flag, const Action& install, const Action& remove)
{
    const auto store = [this](bool value) {
        m_enabled = value;
        if (m_dependencies.defaults)
            m_dependencies.defaults->setValue(QLatin1String(enabledKey), PreferenceValue(value));
    };
    try {
        if (flag) {
            if (install)
                install();
        } else {
            store(false);
            clearPresentation();
            if (remove)
                remove();
        }
    } catch (const CodexHookInstallation::Failure& failure) {
        m_setupMessage = failure.description();
        Q_EMIT changed();
        return false;
    } catch (const std::exception& error) {
        m_setupMessage = QString::fromLocal8Bit(error.what());
        Q_EMIT changed();
        return false;
    } catch (...) {
        m_setupMessage = QStringLiteral("操作失败。");
        Q_EMIT changed();
        return false;
    }
    store(flag);
    m_setupMessage = flag ? QStringLiteral("Hook 已安装；请在 Codex 的 Settings → Hooks 中确认信任。")
                          : QStringLiteral("提醒已关闭。");
    Q_EMIT changed();
    return true;
}

void CodexCompletionController::clearPresentation()
{
    m_dependencies.scheduler->cancel();
    m_queue.pending.clear();
    m_queue.prompts.clear();
    m_current.reset();
    m_pendingCount = 0;
}

void CodexCompletionController::receive(CodexCompletionEvent event)
{
    if (!m_enabled)
        return;
    const CodexCompletionEvent::Kind kind = event.kind;
    if (!m_queue.receive(std::move(event), m_dependencies.now()))
        return;
    qCInfo(
        lcCodexReminders, "desktop_event_accepted kind=%s", qPrintable(CodexCompletionEvent::rawValue(kind)));
    m_setupMessage = QStringLiteral("已收到 Codex 桌面事件。");
    const std::optional<QString> currentID
        = m_current ? std::optional<QString>(m_current->id()) : std::nullopt;
    const std::optional<QString> headID
        = m_queue.pending.empty() ? std::nullopt : std::optional<QString>(m_queue.pending.front().id());
    if (currentID != headID) {
        showNext();
        return;
    }
    m_pendingCount = static_cast<int>(m_queue.pending.size());
    Q_EMIT changed();
}

void CodexCompletionController::showNext()
{
    m_dependencies.scheduler->cancel();
    m_current = m_queue.pending.empty() ? std::nullopt : std::optional(m_queue.pending.front());
    m_pendingCount = static_cast<int>(m_queue.pending.size());
    m_isExpanded = true;
    scheduleExpiry();
    Q_EMIT changed();
}

void CodexCompletionController::scheduleExpiry()
{
    m_dependencies.scheduler->cancel();
    if (m_isHovering || !m_current)
        return;
    const QString presented = m_current->id();
    QPointer<CodexCompletionController> self(this);
    m_dependencies.scheduler->schedule(expiryDelay, [self, presented] {
        if (self && self->m_current && self->m_current->id() == presented)
            self->expirePresentation();
    });
}

void CodexCompletionController::expirePresentation()
{
    if (m_isHovering)
        return;
    m_queue.dismissCompletions();
    m_current = m_queue.pending.empty() ? std::nullopt : std::optional(m_queue.pending.front());
    m_pendingCount = static_cast<int>(m_queue.pending.size());
    m_isExpanded = false;
    Q_EMIT changed();
}

void CodexCompletionController::setHovering(bool hovering)
{
    if (hovering == m_isHovering)
        return;
    m_isHovering = hovering;
    if (hovering)
        m_dependencies.scheduler->cancel();
    else
        scheduleExpiry();
}

void CodexCompletionController::next()
{
    if (m_queue.pending.size() >= 2)
        std::rotate(m_queue.pending.begin(), m_queue.pending.begin() + 1, m_queue.pending.end());
    showNext();
}

void CodexCompletionController::dismiss()
{
    if (!m_current)
        return;
    m_queue.dismiss(m_current->id());
    showNext();
}

void CodexCompletionController::setSetupMessage(const QString& message)
{
    if (m_setupMessage == message)
        return;
    m_setupMessage = message;
    Q_EMIT changed();
}
