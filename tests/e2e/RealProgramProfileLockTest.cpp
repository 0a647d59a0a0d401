// Two logins of one user: the built program on the test's session bus, and a second launch on
// the same home under a session bus of its own (a second seat, a nested session). The second
// is refused before it writes anything, and a first one killed outright leaves nothing held.
#include "RealProgram.h"
#include "app/entry/ProfileLock.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "persistence/SQLiteRow.h"
#include "support/X11Probe.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>

namespace {

using X11Probe::pumpUntil;

class RealProgramProfileLock : public RealProgram {
protected:
    struct Rows {
        qint64 count = 0;
        qint64 overlapping = 0; // pairs of rows over the same moments: one stretch stored twice
        QString lastEnd;
    };
    Rows rows() const
    {
        Rows found;
        if (!QFileInfo::exists(databasePath()))
            return found;
        try {
            LocalSQLiteDatabase database(databasePath(), SQLiteOpenMode::readOnly, nullptr);
            found.count = database.scalarInt(QStringLiteral("SELECT COUNT(*) FROM activity_events"));
            found.overlapping = database.scalarInt(QStringLiteral(
                "SELECT COUNT(*) FROM activity_events a JOIN activity_events b ON a.id < b.id"
                " AND a.started_at < COALESCE(b.ended_at, b.started_at)"
                " AND b.started_at < COALESCE(a.ended_at, a.started_at)"));
            database.query(QStringLiteral("SELECT MAX(COALESCE(ended_at, started_at)) FROM activity_events"), {},
                [&](const SQLiteRow& row) { found.lastEnd = row.text(0).value_or(QString()); });
        } catch (...) {
            // Being written: read again at the next look.
        }
        return found;
    }
    std::optional<QString> lastOpened() const
    {
        QFile file(path(QStringLiteral("config/Pallamo/preferences.json")));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QJsonDocument::fromJson(file.readAll())
            .object()
            .value(QStringLiteral("pallamo.startup.last-opened-at"))
            .toObject()
            .value(QStringLiteral("value"))
            .toString();
    }
};

TEST_F(RealProgramProfileLock, ASecondLoginOnTheSameProfileIsRefusedAndAKilledFirstLeavesNothingHeld)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty())
        GTEST_SKIP() << "needs dbus-run-session";
    const QString runtime = path(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    writePreferences({ { QStringLiteral("pallamo.onboarding.completed"), stored("bool", true) } });
    launch(extra);
    ASSERT_TRUE(pumpUntil([&] { return rows().count > 0 && lastOpened().has_value(); }, 120000))
        << programLog().toStdString();
    // The first stands still while the second runs (it records every activation of its window
    // in the preferences): whatever changes in the files meanwhile is the second's.
    const auto preferencesBytes = [&] {
        QFile file(path(QStringLiteral("config/Pallamo/preferences.json")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const qint64 first = program.processId();
    ASSERT_EQ(::kill(static_cast<pid_t>(first), SIGSTOP), 0);
    auto resumeFirst = qScopeGuard([&] { ::kill(static_cast<pid_t>(first), SIGCONT); });
    const QByteArray preferencesBefore = preferencesBytes();
    const Rows rowsBefore = rows();

    // The second login: the same home, a bus of its own, the browser's sign-in address.
    QProcess second;
    second.setProcessEnvironment(programEnvironment(extra));
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.setStandardOutputFile(path(QStringLiteral("second.log")));
    second.start(QStringLiteral("dbus-run-session"),
        { QStringLiteral("--"), QStringLiteral(PALLAMO_EXECUTABLE), QStringLiteral("pallamo://auth/callback?code=secret-code") });
    ASSERT_TRUE(second.waitForStarted(30000));
    const auto secondLog = [&] {
        QFile file(path(QStringLiteral("second.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // Its small window says it too; the user closes it.
    QString window;
    ASSERT_TRUE(pumpUntil([&] {
        window = X11Probe::xdotool({ QStringLiteral("search"), QStringLiteral("--name"),
                                      QLatin1Char('^') + ProfileLock::heldElsewhereTitle() })
                     .section(QLatin1Char('\n'), 0, 0);
        return !window.isEmpty();
    }, 60000)) << secondLog().toStdString();
    EXPECT_TRUE(secondLog().contains(ProfileLock::heldElsewhereMessage(true))) << secondLog().toStdString();
    X11Probe::xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), window });
    X11Probe::xdotool({ QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("Return") });
    ASSERT_TRUE(pumpUntil([&] { return second.state() == QProcess::NotRunning; }, 60000)) << secondLog().toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 3);
    EXPECT_FALSE(secondLog().contains(QStringLiteral("secret-code"))) << "the address itself is written nowhere";
    EXPECT_EQ(preferencesBytes(), preferencesBefore) << "the second wrote no preferences";
    EXPECT_EQ(rows().count, rowsBefore.count) << "nor the database";
    EXPECT_EQ(rows().lastEnd, rowsBefore.lastEnd) << "nor the database";
    EXPECT_TRUE(QDir(runtime + QStringLiteral("/pallamo/launches")).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << "and kept no launch";
    resumeFirst.dismiss();
    ASSERT_EQ(::kill(static_cast<pid_t>(first), SIGCONT), 0);

    // The first goes on capturing alone: no stretch stored twice.
    const QString endAfterSecond = rows().lastEnd;
    ASSERT_TRUE(pumpUntil([&] { return rows().lastEnd > endAfterSecond; }, 60000));
    EXPECT_EQ(rows().overlapping, 0);

    // Killed outright, it holds nothing: the next launch runs and captures.
    program.kill();
    ASSERT_TRUE(program.waitForFinished(30000));
    const Rows afterKill = rows();
    launch(extra);
    EXPECT_TRUE(pumpUntil([&] { return rows().lastEnd > afterKill.lastEnd; }, 120000)) << programLog().toStdString();
    EXPECT_FALSE(programLog().contains(ProfileLock::heldElsewhereTitle())) << programLog().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_EQ(rows().overlapping, 0);
}

} // namespace
