#include "wayland/support/TestProcesses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ProcStat {
    qint64 pid = 0;
    char state = '?';
    qint64 parent = 0;
    qint64 group = 0;
    qint64 session = 0;
};

bool readStat(qint64 pid, ProcStat& stat)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    // The command name is in parentheses and may hold spaces or parentheses itself.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 4)
        return false;
    stat.pid = pid;
    stat.state = fields[0].isEmpty() ? '?' : fields[0][0];
    stat.parent = fields[1].toLongLong();
    stat.group = fields[2].toLongLong();
    stat.session = fields[3].toLongLong();
    return true;
}

std::vector<ProcStat> allProcesses()
{
    std::vector<ProcStat> result;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        ProcStat stat;
        if (ok && readStat(pid, stat))
            result.push_back(stat);
    }
    return result;
}

// Once the leader is reaped its pid may be reused by a stranger, so only the group and the
// session (which outlive their leader) are followed then.
std::vector<qint64> familyMembers(qint64 pid, bool leaderUnreaped)
{
    const std::vector<ProcStat> processes = allProcesses();
    std::set<qint64> family;
    for (const ProcStat& process : processes) {
        if (process.pid != pid && (process.group == pid || process.session == pid))
            family.insert(process.pid);
    }
    // Descendants that left the group (setsid) are still found through their parents.
    std::set<qint64> parents = family;
    if (leaderUnreaped) {
        parents.insert(pid);
        family.insert(pid);
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (const ProcStat& process : processes) {
            if (parents.contains(process.parent) && !parents.contains(process.pid)) {
                parents.insert(process.pid);
                family.insert(process.pid);
                grew = true;
            }
        }
    }
    std::vector<qint64> alive;
    for (const ProcStat& process : processes) {
        if (family.contains(process.pid) && process.state != 'Z' && process.state != 'X')
            alive.push_back(process.pid);
    }
    return alive;
}

void signalFamily(qint64 pid, bool leaderUnreaped, int signal)
{
    // Looked up before any signal: a parent that dies first hands its children to init,
    // and a child that left the group could no longer be traced.
    const std::vector<qint64> members = familyMembers(pid, leaderUnreaped);
    for (qint64 member : members)
        ::kill(pid_t(member), SIGSTOP);
    ::kill(-pid_t(pid), signal);
    for (qint64 member : members) {
        ::kill(pid_t(member), signal);
        ::kill(pid_t(member), SIGCONT);
    }
}

std::vector<QByteArray> environmentBlock(const QProcessEnvironment& environment)
{
    std::vector<QByteArray> block;
    const QProcessEnvironment effective
        = environment.isEmpty() ? QProcessEnvironment::systemEnvironment() : environment;
    const QStringList keys = effective.keys();
    for (const QString& key : keys)
        block.push_back((key + QLatin1Char('=') + effective.value(key)).toLocal8Bit());
    return block;
}

} // namespace

TestProcesses::TestProcesses()
{
    // A window that quit must not take the test down when it is written to.
    ::signal(SIGPIPE, SIG_IGN);
}

TestProcesses::~TestProcesses() { stopAll(); }

qint64 TestProcesses::start(const Spec& spec, const QString& logFolder)
{
    const QProcessEnvironment environment
        = spec.environment.isEmpty() ? QProcessEnvironment::systemEnvironment() : spec.environment;
    QString program = spec.program;
    if (!program.contains(QLatin1Char('/'))) {
        const QStringList path
            = environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        program = QStandardPaths::findExecutable(spec.program, path);
    }
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        m_lastError = QStringLiteral("cannot start %1: no such executable").arg(spec.program);
        return -1;
    }
    const QString logName
        = spec.logName.isEmpty() ? QFileInfo(program).fileName() + QStringLiteral(".log") : spec.logName;
    const QString logPath = QDir(logFolder).filePath(logName);
    const int log
        = ::open(QFile::encodeName(logPath).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) {
        m_lastError = QStringLiteral("cannot open the log %1: %2")
                          .arg(logPath, QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    int input[2] = { -1, -1 };
    if (spec.withInput) {
        if (::pipe2(input, O_CLOEXEC) != 0) {
            ::close(log);
            m_lastError
                = QStringLiteral("cannot make a pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return -1;
        }
    } else {
        input[0] = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ::close(log);
        ::close(input[0]);
        if (input[1] >= 0)
            ::close(input[1]);
        m_lastError
            = QStringLiteral("cannot make a pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }

    // Everything the child needs is built before fork: after it only async-signal-safe calls.
    const QByteArray programBytes = QFile::encodeName(program);
    std::vector<QByteArray> argumentBytes { programBytes };
    for (const QString& argument : spec.arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environmentBytes = environmentBlock(environment);
    std::vector<char*> envp;
    for (QByteArray& entry : environmentBytes)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        // Dies with the test even when it crashes before stopping its helpers.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(input[0], 0);
        ::dup2(log, 1);
        ::dup2(log, 2);
        const int keep = report[1];
        if (keep > 3)
            ::close_range(3, keep - 1, 0);
        ::close_range(keep + 1, ~0U, 0);
        ::execve(argv[0], argv.data(), envp.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(keep, &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    ::close(log);
    ::close(input[0]);
    if (pid < 0) {
        ::close(report[0]);
        if (input[1] >= 0)
            ::close(input[1]);
        m_lastError = QStringLiteral("cannot fork for %1: %2")
                          .arg(program, QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    int error = 0;
    ssize_t got;
    do
        got = ::read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == sizeof error) {
        ::waitpid(pid, nullptr, 0);
        if (input[1] >= 0)
            ::close(input[1]);
        m_lastError
            = QStringLiteral("cannot run %1: %2").arg(program, QString::fromLocal8Bit(std::strerror(error)));
        return -1;
    }
    Record record;
    record.logPath = logPath;
    record.input = input[1];
    m_records[pid] = record;
    m_order.push_back(pid);
    return pid;
}

bool TestProcesses::reap(qint64 pid) const
{
    const auto found = m_records.find(pid);
    if (found == m_records.end())
        return true;
    Record& record = found->second;
    if (record.reaped)
        return true;
    int status = 0;
    pid_t result;
    do
        result = ::waitpid(pid_t(pid), &status, WNOHANG);
    while (result < 0 && errno == EINTR);
    if (result == 0)
        return false;
    record.reaped = true;
    record.status = result == pid ? status : -1;
    return true;
}

bool TestProcesses::isRunning(qint64 pid) const
{
    if (!m_records.contains(pid))
        return false;
    return !reap(pid);
}

int TestProcesses::exitCode(qint64 pid) const
{
    if (isRunning(pid) || !m_records.contains(pid))
        return -1;
    const int status = m_records.at(pid).status;
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void TestProcesses::stop(qint64 pid)
{
    const auto found = m_records.find(pid);
    if (found == m_records.end())
        return;
    if (found->second.input >= 0) {
        ::close(found->second.input);
        found->second.input = -1;
    }
    auto finished = [&] { return reap(pid) && familyMembers(pid, false).empty(); };
    if (finished())
        return;
    signalFamily(pid, !reap(pid), SIGTERM);
    const QDeadlineTimer deadline(2000);
    while (!finished() && !deadline.hasExpired())
        QThread::msleep(10);
    if (finished())
        return;
    signalFamily(pid, !reap(pid), SIGKILL);
    const QDeadlineTimer killed(2000);
    while (!finished() && !killed.hasExpired())
        QThread::msleep(10);
}

void TestProcesses::stopAll()
{
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
        stop(*it);
}

QString TestProcesses::lastError() const { return m_lastError; }

void TestProcesses::setLastError(const QString& error) { m_lastError = error; }

QString TestProcesses::logPathOf(qint64 pid) const
{
    const auto found = m_records.find(pid);
    return found == m_records.end() ? QString() : found->second.logPath;
}

std::vector<qint64> TestProcesses::pids() const { return m_order; }

QString TestProcesses::logOf(qint64 pid) const
{
    QFile file(logPathOf(pid));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll());
}

bool TestProcesses::write(qint64 pid, const QByteArray& bytes)
{
    const auto found = m_records.find(pid);
    if (found == m_records.end() || found->second.input < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written
            = ::write(found->second.input, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

std::vector<qint64> TestProcesses::familyOf(qint64 pid) { return familyMembers(pid, true); }

bool TestProcesses::isAlive(qint64 pid)
{
    ProcStat stat;
    return readStat(pid, stat) && stat.state != 'Z' && stat.state != 'X';
}
