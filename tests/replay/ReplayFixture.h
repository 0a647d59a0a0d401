#pragma once

#include "TestBuildPaths.h"
#include "core/Calendar.h"
#include "core/CapturedActivityEvent.h"
#include "core/StableID.h"
#include "core/TimeBlock.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

// Runs the real executable on databases the test builds, and looks at what it printed,
// what it returned and what became of the file.
namespace ReplayFixture {

inline const QString zone = QStringLiteral("Asia/Shanghai");
inline const QString day = QStringLiteral("2025-03-05");

// A local clock time on the fixture day.
inline QDateTime local(int hour, int minute, int second = 0)
{
    return *Calendar(zone).date(2025, 3, 5, hour, minute, second);
}

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

inline void PrintTo(const Result& result, std::ostream* os)
{
    *os << "exit " << result.exitCode << "\nstdout:\n"
        << result.out.toStdString() << "\nstderr:\n"
        << result.err.toStdString();
}

struct Events {
    std::vector<CapturedActivityEvent> list;

    Events& add(const QString& name, CapturedActivityEventType type, const QDateTime& start, const QDateTime& end,
        const QString& app, const QString& title, const QString& host = {})
    {
        CapturedActivityEvent event;
        event.id = StableID::uuid(QStringLiteral("replay-fixture"), { name });
        event.eventType = type;
        event.startedAt = start;
        event.endedAt = end;
        event.appName = app;
        event.bundleId = app.toLower();
        if (!title.isEmpty())
            event.windowTitle = title;
        if (!host.isEmpty())
            event.url = QUrl(QStringLiteral("https://") + host);
        list.push_back(event);
        return *this;
    }
};

// A working morning: editor, browser, a long break, chat, editor again.
inline std::vector<CapturedActivityEvent> morning()
{
    using T = CapturedActivityEventType;
    Events events;
    int minute = 0;
    for (int i = 0; i < 18; ++i, minute += 5) {
        events.add(QStringLiteral("code%1").arg(i), T::appActive, local(9, 0).addSecs(minute * 60),
            local(9, 0).addSecs((minute + 4) * 60), QStringLiteral("Code"), QStringLiteral("replay.cpp — pallamo"));
        events.add(QStringLiteral("docs%1").arg(i), T::urlActive, local(9, 0).addSecs((minute + 4) * 60),
            local(9, 0).addSecs((minute + 5) * 60), QStringLiteral("Chrome"), QStringLiteral("SQLite docs"),
            QStringLiteral("sqlite.org"));
    }
    events.add("idle", T::idle, local(10, 30), local(11, 10), QStringLiteral("离开"), {});
    events.add("chat", T::appActive, local(11, 10), local(11, 50), QStringLiteral("Slack"), QStringLiteral("general"));
    events.add("write", T::appActive, local(13, 0), local(14, 30), QStringLiteral("Pages"), QStringLiteral("Report"));
    return events.list;
}

class ReplayTest : public ::testing::Test {
protected:
    QTemporaryDir temp;

    QString path(const QString& name = QStringLiteral("pallamo.sqlite")) const { return temp.filePath(name); }

    SQLiteZedeRiviRepository::Environment environment() const
    {
        return { [] { return QDateTime(QDate(2025, 3, 6), QTime(1, 0), Qt::UTC); }, [] { return Calendar(zone); }, {} };
    }

    // A database holding the events, written in the order given.
    void makeDatabase(const QString& file, const std::vector<CapturedActivityEvent>& events,
        const std::vector<TimeBlock>& generated = {}, const std::vector<TimeBlock>& edited = {})
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        SQLiteZedeRiviRepository repository(file, environment());
        for (const auto& event : events)
            repository.appendActivityEvent(event);
        repository.replaceGeneratedBlocks({}, generated);
        if (!edited.empty()) {
            repository.replaceGeneratedBlocks({}, edited);
            for (TimeBlock block : edited) {
                block.isUserEdited = true;
                repository.updateTimeBlock(block);
            }
        }
    }

    static QProcessEnvironment processEnvironment(const QString& dataHome)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TZ"), zone);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return environment;
    }

    Result run(const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(processEnvironment(temp.filePath(QStringLiteral("data"))));
        process.start(QStringLiteral(PALLAMO_EXECUTABLE), arguments);
        // Nothing to read: a mode that reads its input sees its end at once.
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60'000)) << arguments.join(' ').toStdString();
        return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError()) };
    }

    // The file's bytes and which files lie beside it.
    struct Snapshot {
        QByteArray digest;
        QStringList files;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };

    Snapshot snapshot(const QString& file) const
    {
        Snapshot result;
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            result.digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        result.files = QFileInfo(file).dir().entryList(QDir::Files, QDir::Name);
        return result;
    }
};

} // namespace ReplayFixture
