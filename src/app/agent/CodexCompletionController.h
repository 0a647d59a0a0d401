#pragma once

#include "core/agent/CodexCompletionEvent.h"
#include "core/agent/CodexCompletionQueue.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PreferenceStore;

// Runs one callback after a delay; a new schedule or cancel() drops the earlier one. The
// application's runs on a clock that keeps counting while the computer sleeps.
class CodexReminderScheduler {
public:
    virtual ~CodexReminderScheduler() = default;
    virtual void schedule(std::chrono::milliseconds delay, std::function<void()> callback) = 0;
    virtual void cancel() = 0;
    static std::unique_ptr<CodexReminderScheduler> bootClock();
};

// Where decoded agent events come from while the controller listens. The application's
// is the session-bus receiver; the callback runs on the main thread.
class CodexEventSource {
public:
    using Handler = std::function<void(CodexCompletionEvent)>;
    virtual ~CodexEventSource() = default;
    // Answers whether listening began.
    virtual bool start(Handler handler) = 0;
    virtual void stop() = 0;

    // The application's: a receiver on its own thread on the session bus. `allowCaller`
    // (uid, pid) decides who may deliver; none: callers of this uid running this program.
    static std::unique_ptr<CodexEventSource> sessionBus(
        std::function<bool(unsigned int, unsigned int)> allowCaller = {});
};

// The running application's receiver of coding-agent events: feeds them through the
// reminder queue and presents one reminder at a time, collapsing it 8 s after it was
// shown unless the pointer rests on it. Also owns the on/off setting and installs or
// removes the agent hooks when it changes. Main thread only; the top panel starts and
// stops it and draws `current`.
class CodexCompletionController : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds expiryDelay { 8000 };
    static constexpr const char* enabledKey = "codex.completionReminders.enabled";

    using Clock = std::function<QDateTime()>;
    using Action = std::function<void()>; // throws on failure

    struct Dependencies {
        PreferenceStore* defaults = nullptr; // where the setting is stored; may be null
        std::unique_ptr<CodexEventSource> source;
        std::unique_ptr<CodexReminderScheduler> scheduler;
        Clock now;
    };

    explicit CodexCompletionController(Dependencies dependencies, QObject* parent = nullptr);
    ~CodexCompletionController() override;

    // The application's one instance over the session bus, made on first use with the
    // preferences given to useSharedDefaults() before (none: the setting starts off and is
    // kept for this run only).
    static CodexCompletionController& shared();
    static void useSharedDefaults(PreferenceStore* defaults);

    const std::optional<CodexCompletionEvent>& current() const { return m_current; }
    bool enabled() const { return m_enabled; }
    const QString& setupMessage() const { return m_setupMessage; }
    int pendingCount() const { return m_pendingCount; }
    bool isExpanded() const { return m_isExpanded; }
    bool isHovering() const { return m_isHovering; }
    bool isListening() const { return m_listening; }
    const CodexCompletionQueue& queue() const { return m_queue; }
    // The link that opens the presented reminder's thread in the agent's desktop app.
    QUrl currentTaskURL() const;

    // Listening follows the top panel; a second start does nothing.
    void start();
    void stop();

    // Switches reminders; the default actions install or remove the agent hooks. Answers
    // false when the action failed, with its message in setupMessage.
    bool setEnabled(bool flag);
    bool setEnabled(bool flag, const Action& install, const Action& remove);

    void setHovering(bool hovering);
    // The feature's feedback line; the top panel writes a failed task opening here.
    void setSetupMessage(const QString& message);
    void next();
    void dismiss();

    // One decoded event (from the source, or directly in tests).
    void receive(CodexCompletionEvent event);
    void expirePresentation();

Q_SIGNALS:
    void changed();

private:
    void showNext();
    void scheduleExpiry();
    void clearPresentation();

    Dependencies m_dependencies;
    std::optional<CodexCompletionEvent> m_current;
    bool m_enabled = false;
    QString m_setupMessage;
    int m_pendingCount = 0;
    bool m_isExpanded = true;
    bool m_isHovering = false;
    bool m_listening = false;
    CodexCompletionQueue m_queue;
};
