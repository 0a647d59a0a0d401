#pragma once

// Starts helper processes and records every pid; stops them by pid (SIGTERM, then SIGKILL
// after 2 s), last started first, in stopAll() and in the destructor. Output of each process
// goes to a log file in the session folder so a failing test can print it.
//
// Each process leads a session and process group of its own, so what it spawns in turn
// (Xwayland, activated bus services) is found by that group and stopped with it. A process
// gets SIGTERM when the thread that started it ends, so start them from the test's thread.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class TestProcesses {
public:
    struct Spec {
        QString program; // a path, or a name looked up on the PATH of `environment`
        QStringList arguments;
        // The whole environment of the process; an empty one inherits this process's.
        QProcessEnvironment environment;
        QString logName; // file name in the folder passed to start
        // Keeps a pipe to the process's standard input open for write(); otherwise it reads /dev/null.
        bool withInput = false;
    };

    TestProcesses();
    ~TestProcesses();
    TestProcesses(const TestProcesses&) = delete;
    TestProcesses& operator=(const TestProcesses&) = delete;

    // -1 when the program cannot be started (the reason in lastError()).
    qint64 start(const Spec& spec, const QString& logFolder);
    bool isRunning(qint64 pid) const;
    // The exit status once the process has ended on its own; -1 while it runs or when it was
    // ended by a signal.
    int exitCode(qint64 pid) const;
    void stop(qint64 pid);
    void stopAll();
    QString lastError() const;
    void setLastError(const QString& error);
    QString logOf(qint64 pid) const; // the text the process wrote so far
    QString logPathOf(qint64 pid) const;
    std::vector<qint64> pids() const; // every process started, in order
    // Writes to the standard input of a process started withInput; false when it is closed.
    bool write(qint64 pid, const QByteArray& bytes);

    // The live (not zombie) processes of the session or process group `pid` leads, and its
    // descendants.
    static std::vector<qint64> familyOf(qint64 pid);
    static bool isAlive(qint64 pid); // exists and is no zombie

private:
    struct Record {
        QString logPath;
        int input = -1;
        bool reaped = false;
        int status = 0;
    };
    bool reap(qint64 pid) const;

    mutable std::map<qint64, Record> m_records;
    std::vector<qint64> m_order;
    QString m_lastError;
};
