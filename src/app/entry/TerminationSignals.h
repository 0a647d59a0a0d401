#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (the session ending, `kill`, Ctrl+C in a terminal) into an
// orderly quit on the main thread, so the last activity is written and the diagnostics
// session is finished instead of the process simply vanishing.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers once; later calls return the same object.
    static TerminationSignals* install();

Q_SIGNALS:
    void terminationRequested(int signal);

private:
    explicit TerminationSignals(QObject* parent = nullptr);
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};
