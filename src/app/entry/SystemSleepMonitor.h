#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>

// Hears logind's PrepareForSleep signal on the system bus: true before the machine
// sleeps, false after it woke. Without a system bus (a container, a minimal session) it
// hears nothing and says so once in the log.
class SystemSleepMonitor : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    SystemSleepMonitor(Handler onSleep, Handler onWake, QObject* parent = nullptr);
    ~SystemSleepMonitor() override;

    // Starts listening on `connection`; answers whether the signal is subscribed.
    bool start(QDBusConnection connection);
    // Stops listening; safe to call twice.
    void stop();
    bool isListening() const { return m_listening; }

public Q_SLOTS:
    // logind's argument: true when going to sleep, false when back.
    void handlePrepareForSleep(bool start);

private:
    Handler m_onSleep;
    Handler m_onWake;
    QDBusConnection m_connection { QString() };
    bool m_listening = false;
};
