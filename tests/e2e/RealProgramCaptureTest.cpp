// The program itself (the built `pallamo`) capturing on the test's X11 desktop, its rows read back
// from its database file: two real Chromium windows of one browser with the extension and this
// build's host, each window's stretch stored with its own title and host; and the program's own
// clock moved while it captures (libfaketime on the program alone, its monotonic clock left
// alone), the stretch after the step stored at the new clock with no event ending before it starts.
#include "RealProgram.h"
#include "core/StoredTimestamp.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "support/LoopbackPageServer.h"
#include "support/X11Probe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using X11Probe::pumpUntil;
using X11Probe::xdotool;

struct StoredEvent {
    QString app;
    QString title;
    QString url;
    QDateTime start;
    QDateTime end;

    qint64 seconds() const { return start.secsTo(end); }
};

// Every stored activity, oldest first, read as another program would while the program runs.
std::vector<StoredEvent> storedEvents(const QString& database)
{
    std::vector<StoredEvent> events;
    if (!QFileInfo::exists(database))
        return events;
    try {
        LocalSQLiteDatabase db(database, SQLiteOpenMode::readOnly, nullptr);
        db.query(
            QStringLiteral("SELECT app_name, window_title, url, started_at, ended_at FROM activity_events "
                           "ORDER BY started_at"),
            {}, [&](const SQLiteRow& row) {
                const QDateTime start
                    = StoredTimestamp::parse(row.text(3).value_or(QString())).value_or(QDateTime());
                events.push_back({ row.text(0).value_or(QString()), row.text(1).value_or(QString()),
                    row.text(2).value_or(QString()), start,
                    StoredTimestamp::parse(row.text(4).value_or(QString())).value_or(start) });
            });
    } catch (const std::exception&) {
        // Not made yet, or busy for a moment: asked again.
    }
    return events;
}

QString described(const std::vector<StoredEvent>& events)
{
    QString text;
    for (const StoredEvent& event : events)
        text += QStringLiteral("%1 | %2 | %3 | %4 – %5\n")
                    .arg(event.app, event.title, event.url, event.start.toString(Qt::ISODateWithMs),
                        event.end.toString(Qt::ISODateWithMs));
    return text;
}

// Two small pages whose titles the test knows.
LoopbackPageServer twoPages()
{
    return LoopbackPageServer([](const QByteArray& path) -> QByteArray {
        return path == "/b.html" ? "页面乙 接口说明" : "页面甲 需求文档";
    });
}

class RealProgramCapture : public RealProgram {
protected:
    void launchCapturing(QProcessEnvironment extra = {})
    {
        writePreferences({ { QStringLiteral("pallamo.onboarding.completed"), stored("bool", true) },
            { QStringLiteral("gettingStarted.firstShellGuide.v1.completed"), stored("bool", true) } });
        launch(extra);
    }

    void quit()
    {
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(60000)) << programLog().toStdString();
    }

    // Input now and then, so the desktop never reads as idle while the test waits.
    template <typename Predicate> bool waitWhileActive(Predicate done, int ms)
    {
        QDeadlineTimer deadline(ms);
        int nudge = 0;
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            xdotool({ QStringLiteral("mousemove"), QString::number(area.width() - 20 - (++nudge % 2) * 4),
                QString::number(area.height() - 20) });
            pumpUntil([] { return false; }, 1000);
        }
        return true;
    }
};

// Two windows of one Chromium, the smaller in front: the extension reports both windows' tabs, and
// each stretch is stored with the title and host of the window in front, never the other's.
TEST_F(RealProgramCapture, EachBrowserWindowInFrontIsStoredWithItsOwnTitleAndHost)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        GTEST_SKIP() << "needs chromium (scripts/bootstrap --test installs it)";
    const QString runtime = path(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    launchCapturing(extra);
    ASSERT_TRUE(pumpUntil(
        [&] { return QFileInfo::exists(runtime + QStringLiteral("/pallamo/browser-tabs.sock")); }, 90000))
        << programLog().toStdString();

    // The extension as the README loads it, with this build's host manifest in the profile.
    const QString profile = path(QStringLiteral("chromium"));
    ASSERT_TRUE(QDir().mkpath(profile + QStringLiteral("/NativeMessagingHosts")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PALLAMO_BROWSER_OUT "/hosts/chromium/com.rostelm.pallamo.json"),
        profile + QStringLiteral("/NativeMessagingHosts/com.rostelm.pallamo.json")));
    const LoopbackPageServer pages = twoPages();
    ASSERT_NE(pages.port(), 0);
    const QString pageA = QStringLiteral("http://127.0.0.1:%1/a.html").arg(pages.port());
    const QString pageB = QStringLiteral("http://localhost:%1/b.html").arg(pages.port());
    const QString extension = QStringLiteral(PALLAMO_BROWSER_OUT "/chromium");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    const QStringList flags { QStringLiteral("--no-sandbox"), QStringLiteral("--no-first-run"),
        QStringLiteral("--password-store=basic"), QStringLiteral("--disable-gpu"),
        QStringLiteral("--ozone-platform=x11"), QStringLiteral("--user-data-dir=") + profile,
        QStringLiteral("--load-extension=") + extension,
        QStringLiteral("--disable-extensions-except=") + extension };
    QProcess browser;
    browser.setProcessEnvironment(environment);
    browser.setProcessChannelMode(QProcess::MergedChannels);
    browser.start(chromium, flags + QStringList { pageA });
    ASSERT_TRUE(browser.waitForStarted(30000));
    struct BrowserStop {
        QProcess& browser;
        ~BrowserStop()
        {
            browser.terminate();
            if (!browser.waitForFinished(10000)) {
                browser.kill();
                browser.waitForFinished(10000);
            }
        }
    } stop { browser };

    const auto windowTitled = [&](const QString& title) -> xcb_window_t {
        const QStringList found = xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--name"), QLatin1Char('^') + title })
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return found.isEmpty() ? XCB_WINDOW_NONE : xcb_window_t(found.last().toUInt());
    };
    xcb_window_t a = XCB_WINDOW_NONE;
    ASSERT_TRUE(pumpUntil(
        [&] { return (a = windowTitled(QStringLiteral("页面甲 需求文档"))) != XCB_WINDOW_NONE; }, 90000))
        << qPrintable(QString::fromLocal8Bit(browser.readAll().right(3000)));
    // A second window of the same browser: the running one opens it.
    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(chromium, flags + QStringList { QStringLiteral("--new-window"), pageB });
    ASSERT_TRUE(second.waitForStarted(30000));
    xcb_window_t b = XCB_WINDOW_NONE;
    ASSERT_TRUE(pumpUntil(
        [&] { return (b = windowTitled(QStringLiteral("页面乙 接口说明"))) != XCB_WINDOW_NONE; }, 90000));
    second.waitForFinished(30000);
    ASSERT_EQ(x.cardinal(a, "_NET_WM_PID"), x.cardinal(b, "_NET_WM_PID")) << "one browser, two windows";
    // A large, B smaller and lower right, partly clear of A.
    const auto place = [](xcb_window_t window, int left, int top, int width, int height) {
        const QString id = QString::number(window);
        xdotool({ QStringLiteral("windowsize"), QStringLiteral("--sync"), id, QString::number(width),
            QString::number(height) });
        xdotool({ QStringLiteral("windowmove"), QStringLiteral("--sync"), id, QString::number(left),
            QString::number(top) });
    };
    place(a, 0, 0, 1000, 700);
    place(b, 650, 580, 600, 400);

    const QString database = databasePath();
    // A stretch with `window` in front, stored with its title and host: waited for, then how many
    // rows there were.
    const auto stretchOf = [&](const QString& title, const QString& url, size_t after) {
        return waitWhileActive(
            [&] {
                const std::vector<StoredEvent> events = storedEvents(database);
                for (size_t i = after; i < events.size(); ++i)
                    if (events[i].title.startsWith(title) && events[i].url == url && events[i].seconds() >= 5)
                        return true;
                return false;
            },
            90000);
    };
    const QString titleA = QStringLiteral("页面甲 需求文档");
    const QString titleB = QStringLiteral("页面乙 接口说明");
    const QString hostA = QStringLiteral("http://127.0.0.1");
    const QString hostB = QStringLiteral("http://localhost");

    xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(b) });
    ASSERT_TRUE(stretchOf(titleB, hostB, 0))
        << "B in front by activation\n"
        << described(storedEvents(database)).toStdString() << programLog().toStdString();
    xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(a) });
    ASSERT_TRUE(stretchOf(titleA, hostA, storedEvents(database).size() - 1))
        << described(storedEvents(database)).toStdString();
    // A click into B's page where A does not cover it.
    const size_t beforeClick = storedEvents(database).size();
    xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(b),
        QStringLiteral("550"), QStringLiteral("350") });
    xdotool({ QStringLiteral("click"), QStringLiteral("1") });
    ASSERT_TRUE(pumpUntil([&] { return X11Probe::activeWindow() == b; }, 30000));
    EXPECT_TRUE(stretchOf(titleB, hostB, beforeClick - 1)) << "B in front by a click\n"
                                                           << described(storedEvents(database)).toStdString();
    quit();

    // Every browser row has the title and host of one window, and B's stretches are B's.
    const std::vector<StoredEvent> events = storedEvents(database);
    std::vector<QString> order;
    for (const StoredEvent& event : events) {
        EXPECT_LE(event.start, event.end) << described(events).toStdString();
        if (event.title.startsWith(titleA))
            EXPECT_EQ(event.url, hostA) << described(events).toStdString();
        else if (event.title.startsWith(titleB))
            EXPECT_EQ(event.url, hostB) << described(events).toStdString();
        else
            EXPECT_NE(event.url, hostA) << "a page stored without its window's title\n"
                                        << described(events).toStdString();
        if (event.seconds() >= 5 && (event.title.startsWith(titleA) || event.title.startsWith(titleB))
            && (order.empty() || !event.title.startsWith(order.back())))
            order.push_back(event.title.startsWith(titleA) ? titleA : titleB);
    }
    EXPECT_EQ(order, (std::vector { titleB, titleA, titleB })) << described(events).toStdString();
}

struct ClockMove {
    const char* name;
    const char* before; // the program's clock against the real one, as libfaketime reads it
    const char* after;
    qint64 afterSeconds;
};

void PrintTo(const ClockMove& move, std::ostream* out) { *out << move.name; }

class RealProgramClock : public RealProgramCapture, public ::testing::WithParamInterface<ClockMove> { };

// The program's clock moved while it captures: within a sample or two of the step it stores at
// the new clock again, and no row ends before it starts.
TEST_P(RealProgramClock, CaptureGoesOnAtTheNewClock)
{
    const ClockMove& move = GetParam();
    QString library;
    for (const char* candidate : { "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1",
             "/usr/lib/aarch64-linux-gnu/faketime/libfaketimeMT.so.1",
             "/usr/lib/faketime/libfaketimeMT.so.1" })
        if (QFileInfo::exists(QString::fromLatin1(candidate)))
            library = QString::fromLatin1(candidate);
    if (library.isEmpty())
        GTEST_SKIP() << "needs libfaketime (scripts/bootstrap --test installs it)";
    const QString offset = path(QStringLiteral("faketime"));
    const auto setOffset = [&](const char* value) {
        QFile file(offset);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(value) + '\n');
    };
    setOffset(move.before);
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("LD_PRELOAD"), library);
    extra.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), offset);
    extra.insert(QStringLiteral("FAKETIME_CACHE_DURATION"), QStringLiteral("1"));
    // Timers run on as on a machine whose wall clock is set; file times are the disk's.
    extra.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
    extra.insert(QStringLiteral("NO_FAKE_STAT"), QStringLiteral("1"));
    launchCapturing(extra);
    const QString database = databasePath();
    ASSERT_TRUE(waitWhileActive(
        [&] {
            const std::vector<StoredEvent> events = storedEvents(database);
            return !events.empty() && events.back().seconds() >= 10;
        },
        120000))
        << described(storedEvents(database)).toStdString() << programLog().toStdString();

    setOffset(move.after);
    const QDateTime step = QDateTime::currentDateTimeUtc();
    const QDateTime stepAtNewClock = step.addSecs(move.afterSeconds);
    // A row at the new clock: started after the step there, within the test's run.
    const auto atNewClock = [&](const StoredEvent& event) {
        return event.start >= stepAtNewClock.addSecs(-2) && event.start <= stepAtNewClock.addSecs(600);
    };
    const auto storedSinceStep = [&] {
        qint64 seconds = 0;
        for (const StoredEvent& event : storedEvents(database))
            if (atNewClock(event))
                seconds += event.seconds();
        return seconds;
    };
    EXPECT_TRUE(waitWhileActive([&] { return storedSinceStep() >= 15; }, 120000))
        << "nothing stored after the step\n"
        << described(storedEvents(database)).toStdString();
    quit();

    const std::vector<StoredEvent> events = storedEvents(database);
    std::optional<QDateTime> firstAtNewClock;
    for (const StoredEvent& event : events) {
        EXPECT_LE(event.start, event.end) << described(events).toStdString();
        if (atNewClock(event) && (!firstAtNewClock || event.start < *firstAtNewClock))
            firstAtNewClock = event.start;
    }
    ASSERT_TRUE(firstAtNewClock) << described(events).toStdString();
    // The offset is read at most a second late, and the next sample comes within one interval.
    EXPECT_LE(stepAtNewClock.secsTo(*firstAtNewClock), 15) << described(events).toStdString();
}

INSTANTIATE_TEST_SUITE_P(ClockMoves, RealProgramClock,
    ::testing::Values(ClockMove { "OneHourBack", "+0", "-1h", -3600 },
        ClockMove { "BackFromADayAhead", "+1d", "+0", 0 }, ClockMove { "ADayForward", "+0", "+1d", 86400 }),
    [](const ::testing::TestParamInfo<ClockMove>& info) { return std::string(info.param.name); });

} // namespace
