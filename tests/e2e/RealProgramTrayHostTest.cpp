// The program itself (the built `pallamo`, on a temporary home and its own database) in the
// tray of a Debian desktop as a new user has it: Debian's StatusNotifier watcher
// (status-notifier-watcher) and host (gtk-sni-tray-standalone, which shows the menu through
// libdbusmenu), and trayer for an XEmbed tray. The host's menu is opened by a right-click on
// the program's icon and its entries chosen by keyboard, as a user would.
#include "AtSpiTree.h"
#include "RealProgram.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "support/TrayHostStandIn.h"
#include "support/X11Probe.h"
#include "ui/notch/TrayHostWatch.h"

#include <QDBusConnectionInterface>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

using X11Probe::pumpUntil;
using X11Probe::xdotool;

const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");

// A desktop program the test starts and ends.
class Helper {
public:
    Helper(QString program, QStringList arguments)
        : m_program(std::move(program))
        , m_arguments(std::move(arguments))
    {
    }
    ~Helper() { stop(); }
    bool start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(m_program, m_arguments);
        return m_process.waitForStarted(30000);
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
        m_process.waitForFinished(30000);
    }
    quint32 pid() const { return quint32(m_process.processId()); }

private:
    QString m_program;
    QStringList m_arguments;
    QProcess m_process;
};

QString watcherProperty(const QString& name)
{
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"), { QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), watcherName,
                                             QStringLiteral("--object-path"), QStringLiteral("/StatusNotifierWatcher"), QStringLiteral("--method"),
                                             QStringLiteral("org.freedesktop.DBus.Properties.Get"), watcherName, name });
    pumpUntil([&] { return gdbus.state() == QProcess::NotRunning; });
    return QString::fromUtf8(gdbus.readAllStandardOutput());
}

// Every item the watcher says it registered, as the test's own connection to the bus hears it.
class Registrations : public QObject {
    Q_OBJECT
public:
    Registrations()
    {
        connected = QDBusConnection::sessionBus().connect(watcherName, QStringLiteral("/StatusNotifierWatcher"),
            watcherName, QStringLiteral("StatusNotifierItemRegistered"), this, SLOT(registered(QString)));
    }
    bool connected = false;
    QStringList services;

public Q_SLOTS:
    void registered(const QString& service) { services << service; }
};

class RealProgramTrayHost : public RealProgram {
protected:
    void SetUp() override
    {
        RealProgram::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!X11Probe::hasTools({ "status-notifier-watcher", "gtk-sni-tray-standalone", "trayer" })
            || !TrayHostStandIn::libdbusmenuInstalled())
            GTEST_SKIP() << "needs haskell-status-notifier-item-utils, haskell-gtk-sni-tray-utils, trayer, python3-gi "
                            "and gir1.2-dbusmenu-glib-0.4";
        ASSERT_TRUE(watcher.start());
        ASSERT_TRUE(pumpUntil([] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(watcherName).value(); }))
            << "the watcher never took its name";
    }

    void TearDown() override
    {
        RealProgram::TearDown();
        host.stop();
        watcher.stop();
    }

    void launchInTrayMode()
    {
        writePreferences({ { QStringLiteral("pallamo.onboarding.completed"), stored("bool", true) },
            { QStringLiteral("gettingStarted.firstShellGuide.v1.completed"), stored("bool", true) },
            { QStringLiteral("pallamo.top-status.presentation"), stored("string", QStringLiteral("menuBar")) } });
        QProcessEnvironment e;
        e.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        e.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        launch(e);
    }

    bool startHost()
    {
        return host.start() && pumpUntil([] { return watcherProperty(QStringLiteral("IsStatusNotifierHostRegistered")).contains(QStringLiteral("true")); });
    }

    // The program's item as the watcher lists it, once it is there.
    std::optional<TrayHostStandIn::Item> registeredItem(int ms = 60000)
    {
        const QRegularExpression name(QStringLiteral("org\\.kde\\.StatusNotifierItem-%1-\\d+").arg(program.processId()));
        QString found;
        pumpUntil([&] {
            found = name.match(watcherProperty(QStringLiteral("RegisteredStatusNotifierItems"))).captured();
            return !found.isEmpty();
        }, ms);
        if (found.isEmpty())
            return std::nullopt;
        return TrayHostStandIn::Item { found, QStringLiteral("/StatusNotifierItem") };
    }

    // The host's windows on screen: its bar, and its menu while one is open.
    std::vector<std::pair<xcb_window_t, QRect>> hostWindows()
    {
        std::vector<std::pair<xcb_window_t, QRect>> windows;
        // The window manager may have framed them: found by their process, at any depth.
        const QStringList found = xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                              QString::number(host.pid()) })
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& id : found) {
            const auto window = xcb_window_t(id.toUInt());
            if (const std::optional<QRect> frame = x.frame(window); frame && frame->width() > 10 && frame->x() >= 0)
                windows.emplace_back(window, *frame);
        }
        return windows;
    }
    std::optional<QRect> bar()
    {
        for (const auto& [window, frame] : hostWindows())
            if (frame.width() >= area.width() / 2)
                return frame;
        return std::nullopt;
    }
    // The labels of the entries the host's open menu shows, as its accessibility tree gives them.
    QStringList shownEntries()
    {
        QStringList labels;
        if (hostTree.first != host.pid() || !hostTree.second)
            hostTree = { host.pid(), a11y.applicationOf(host.pid(), 1) };
        if (!hostTree.second)
            return labels;
        for (const AtSpi::Node& node : a11y.showingUnder({ *hostTree.second, AtSpi::rootPath }))
            if (node.role == QStringLiteral("menu item"))
                labels << node.name;
        return labels;
    }

    // Whether the host's menu is open: its entries show (a tooltip over the icon is no menu).
    bool menuOpen() { return !shownEntries().isEmpty(); }

    // A right-click on the program's icon, the host's first, opens the host's menu.
    bool openMenu()
    {
        std::optional<QRect> frame;
        if (!pumpUntil([&] { return (frame = bar()).has_value(); }))
            return false;
        const QPoint icon = frame->topLeft() + QPoint(frame->height() / 2, frame->height() / 2);
        // The icon may not be laid out yet: clicked again until the menu opens.
        for (int attempt = 0; attempt < 20; ++attempt) {
            xdotool({ QStringLiteral("mousemove"), QString::number(icon.x()), QString::number(icon.y()) });
            xdotool({ QStringLiteral("click"), QStringLiteral("3") });
            if (pumpUntil([&] { return menuOpen(); }, 3000))
                return true;
        }
        return false;
    }

    // The menu as libdbusmenu reads it: its entries' labels in order.
    QStringList menuLabels(const TrayHostStandIn::Item& item)
    {
        QStringList labels;
        for (const QString& line : TrayHostStandIn::libdbusmenu(item, QStringLiteral("/MenuBar")).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (const qsizetype tab = line.indexOf(QLatin1Char('\t')); tab > 0)
                labels << line.mid(tab + 1);
        return labels;
    }

    // Opens the host's menu and chooses `label` by keyboard, once the menu shows the program's
    // entries as they are now and holds the keyboard: Down over the entries that can be chosen,
    // then Return.
    void choose(const TrayHostStandIn::Item& item, const QString& label)
    {
        QStringList entries;
        int downs = 0;
        bool found = false;
        for (const QString& entry : menuLabels(item)) {
            if (entry == QStringLiteral("-"))
                continue;
            entries << QString(entry).remove(QStringLiteral(" (off)"));
            if (found || entry.endsWith(QStringLiteral(" (off)")))
                continue;
            ++downs;
            found = entry == label;
        }
        ASSERT_TRUE(found) << label.toStdString() << " is not in " << entries.join(QStringLiteral(" / ")).toStdString();
        // A host still reading the last change may open the menu it had: closed and opened again.
        bool current = false;
        for (int attempt = 0; attempt < 10 && !current; ++attempt) {
            ASSERT_TRUE(openMenu()) << "the host's menu did not open";
            current = pumpUntil([&] { return shownEntries() == entries; }, 5000);
            if (!current) {
                xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
                ASSERT_TRUE(pumpUntil([&] { return !menuOpen(); }));
            }
        }
        ASSERT_TRUE(current) << "the host's menu shows " << shownEntries().join(QStringLiteral(" / ")).toStdString() << ", not "
                             << entries.join(QStringLiteral(" / ")).toStdString();
        // Keys reach the menu once it holds the keyboard.
        ASSERT_TRUE(pumpUntil([&] { return x.keyboardGrabbedElsewhere(); })) << "the open menu never took the keyboard";
        for (int i = 0; i < downs; ++i)
            xdotool({ QStringLiteral("key"), QStringLiteral("Down") });
        xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
        ASSERT_TRUE(pumpUntil([&] { return !menuOpen() && !x.keyboardGrabbedElsewhere(); }))
            << "the menu stayed open, showing " << shownEntries().join(QStringLiteral(" / ")).toStdString() << " after "
            << downs << " Down";
    }

    // A window of the test's own made active, so that an entry bringing the program forward shows.
    void activateOther()
    {
        other.setWindowTitle(QStringLiteral("其他程序"));
        other.setGeometry(area.left() + 40, area.top() + 200, 400, 300);
        other.show();
        ASSERT_TRUE(pumpUntil([&] { return x.isViewable(xcb_window_t(other.winId())); }));
        xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(other.winId()) });
        ASSERT_TRUE(pumpUntil([&] { return X11Probe::activeWindow() == quint32(other.winId()); }));
    }

    // Whether the program's settings page shows: its "显示内容" picker is on screen.
    bool settingsShow(const AtSpi::Ref& application)
    {
        for (const AtSpi::Ref& window : a11y.children(application))
            for (const AtSpi::Node& node : a11y.showingUnder(window))
                if (node.name == QStringLiteral("显示内容"))
                    return true;
        return false;
    }

    Helper watcher { QStringLiteral("status-notifier-watcher"), {} };
    Helper host { QStringLiteral("gtk-sni-tray-standalone"), { QStringLiteral("--top") } };
    QWidget other;
    AtSpi::Bus a11y;
    // The host's process and the name its accessibility tree has on the bus.
    std::pair<quint32, std::optional<QString>> hostTree;
};

// Every entry of the tray menu, in each state that shows it, chosen from gtk-sni-tray's own
// menu: each acts in the program, and the last quits it with the session it kept in its file.
TEST_F(RealProgramTrayHost, EveryEntryOfTheMenuWorksFromGtkSniTray)
{
    ASSERT_TRUE(startHost()) << "gtk-sni-tray never registered with the watcher";
    launchInTrayMode();
    const xcb_window_t mainWindow = waitForWindow(QStringLiteral("Pallamo"));
    ASSERT_NE(mainWindow, XCB_WINDOW_NONE) << programLog().toStdString();
    const std::optional<TrayHostStandIn::Item> item = registeredItem();
    ASSERT_TRUE(item) << "the item never registered\n" << programLog().toStdString();
    ASSERT_TRUE(a11y.isConnected()) << a11y.error().toStdString();
    const std::optional<QString> tree = a11y.applicationOf(program.processId());
    ASSERT_TRUE(tree) << "the program published no accessibility tree";
    const AtSpi::Ref application { *tree, AtSpi::rootPath };

    const auto menuHas = [&](const QString& label) {
        return [this, &item, label] { return menuLabels(*item).contains(label); };
    };
    const struct {
        QString entry;
        std::function<void()> before;
        std::function<bool()> acted;
        const char* what;
    } steps[] = {
        { QStringLiteral("暂停记录"), {}, menuHas(QStringLiteral("恢复记录")), "recording paused" },
        { QStringLiteral("恢复记录"), {}, menuHas(QStringLiteral("暂停记录")), "recording resumed" },
        { QStringLiteral("休息 5 分钟"), {}, menuHas(QStringLiteral("结束休息")), "a break started" },
        { QStringLiteral("结束休息"), {}, menuHas(QStringLiteral("开始专注")), "the break ended" },
        { QStringLiteral("开始专注"), {},
            [&] { return menuLabels(*item).contains(QStringLiteral("暂停专注")) && waitForWindow(QStringLiteral("Pallamo Notch"), 1) != XCB_WINDOW_NONE; },
            "a focus started and its receipt showed" },
        { QStringLiteral("暂停专注"), {}, menuHas(QStringLiteral("继续专注")), "the focus paused" },
        { QStringLiteral("继续专注"), {}, menuHas(QStringLiteral("暂停专注")), "the focus went on" },
        { QStringLiteral("结束专注"), {}, menuHas(QStringLiteral("开始专注")), "the focus ended" },
        { QStringLiteral("打开时间流"), [&] { activateOther(); },
            [&] { return X11Probe::activeWindow() == quint32(mainWindow); }, "the window came forward" },
        { QStringLiteral("设置…"), [&] { activateOther(); },
            [&] { return X11Probe::activeWindow() == quint32(mainWindow) && settingsShow(application); },
            "settings came forward" },
        { QStringLiteral("退出 Pallamo"), {}, [&] { return program.state() == QProcess::NotRunning; }, "the program quit" },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.entry.toStdString());
        if (step.before)
            ASSERT_NO_FATAL_FAILURE(step.before());
        ASSERT_NO_FATAL_FAILURE(choose(*item, step.entry));
        ASSERT_TRUE(pumpUntil(step.acted, 60000)) << "no sign that " << step.what << "\n" << programLog().toStdString();
    }
    EXPECT_EQ(program.exitCode(), 0);

    // The focus session is in the program's own file.
    LocalSQLiteDatabase database(databasePath(), SQLiteOpenMode::readOnly, nullptr);
    int sessions = 0;
    database.query(QStringLiteral("SELECT COUNT(*) FROM focus_sessions"), {}, [&](const SQLiteRow& row) { sessions = int(row.integer(0).value_or(0)); });
    EXPECT_EQ(sessions, 1);
}

// Debian's watcher says nothing when its host quits: the item follows the host's own bus
// name, moves to the XEmbed tray that is there, and back to the host when it starts again.
TEST_F(RealProgramTrayHost, TheItemFollowsAHostThatQuitsToTheXEmbedTrayAndBack)
{
    Helper trayer(QStringLiteral("trayer"), { QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--height"), QStringLiteral("24") });
    ASSERT_TRUE(trayer.start());
    ASSERT_TRUE(startHost()) << "gtk-sni-tray never registered with the watcher";
    launchInTrayMode();
    ASSERT_NE(waitForWindow(QStringLiteral("Pallamo")), XCB_WINDOW_NONE) << programLog().toStdString();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "the host there from the start" : "the host started again");
        const std::optional<TrayHostStandIn::Item> item = registeredItem();
        ASSERT_TRUE(item) << "the item never registered with the host\n" << programLog().toStdString();
        ASSERT_TRUE(openMenu()) << "the host shows no icon of the program";
        xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
        ASSERT_TRUE(pumpUntil([&] { return !menuOpen(); }));
        EXPECT_TRUE(pumpUntil([&] { return !trayHoldsIcon(trayer.pid()); })) << "the XEmbed icon stayed beside the host's";

        host.stop();
        EXPECT_TRUE(pumpUntil([] { return watcherProperty(QStringLiteral("IsStatusNotifierHostRegistered")).contains(QStringLiteral("false")); }))
            << "the watcher kept the host that quit";
        EXPECT_TRUE(pumpUntil([&] { return trayHoldsIcon(trayer.pid()); }))
            << "the icon did not move to the XEmbed tray\n" << programLog().toStdString();
        EXPECT_TRUE(pumpUntil([&] { return !watcherProperty(QStringLiteral("RegisteredStatusNotifierItems")).contains(item->service); }))
            << "the item of the host that went stayed on the bus";
        ASSERT_TRUE(startHost());
    }
}

// The host and the program started at the same moment, with an XEmbed tray there too: the
// program puts one item on the bus and none in the XEmbed tray, never Qt's item beside its own.
// Each round starts the two in another order.
TEST_F(RealProgramTrayHost, TheHostAndTheProgramStartedTogetherShowOneIcon)
{
    Helper trayer(QStringLiteral("trayer"), { QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--height"), QStringLiteral("24") });
    ASSERT_TRUE(trayer.start());
    ASSERT_TRUE(pumpUntil([] { return TrayHostWatch::xembedTrayPresent(); })) << "trayer never took the tray";
    for (const bool hostFirst : { true, false, true }) {
        SCOPED_TRACE(hostFirst ? "the host started first" : "the program started first");
        Registrations registrations;
        ASSERT_TRUE(registrations.connected);
        if (hostFirst)
            ASSERT_TRUE(host.start());
        launchInTrayMode();
        if (!hostFirst)
            ASSERT_TRUE(host.start());
        ASSERT_TRUE(pumpUntil([] { return watcherProperty(QStringLiteral("IsStatusNotifierHostRegistered")).contains(QStringLiteral("true")); }))
            << "gtk-sni-tray never registered with the watcher";
        const std::optional<TrayHostStandIn::Item> item = registeredItem();
        ASSERT_TRUE(item) << "the item never registered\n" << programLog().toStdString();
        ASSERT_TRUE(openMenu()) << "the host shows no icon of the program";
        xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
        ASSERT_TRUE(pumpUntil([&] { return !menuOpen(); }));
        EXPECT_FALSE(trayHoldsIcon(trayer.pid())) << "an XEmbed icon beside the host's";

        // Once the program has gone and the watcher dropped its item, every registration it made
        // has been heard.
        const qint64 pid = program.processId();
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_TRUE(pumpUntil([&] { return !watcherProperty(QStringLiteral("RegisteredStatusNotifierItems")).contains(QStringLiteral("-%1-").arg(pid)); }))
            << "an item of the program stayed on the bus after it quit";
        // Only the program registers items here; Qt's item would name itself by its connection.
        EXPECT_EQ(registrations.services.join(QStringLiteral(", ")), item->service)
            << "the items the program " << pid << " registered\n" << programLog().toStdString();
        host.stop();
        ASSERT_TRUE(pumpUntil([] { return watcherProperty(QStringLiteral("IsStatusNotifierHostRegistered")).contains(QStringLiteral("false")); }));
    }
}

} // namespace

#include "RealProgramTrayHostTest.moc"
