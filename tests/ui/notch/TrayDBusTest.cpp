// The tray item as a desktop's tray host sees it: on a private session bus with a
// StatusNotifierWatcher of the test's own, the item registers, its menu is read through
// com.canonical.dbusmenu (GetLayout) and triggered (Event). Needs the xcb platform, whose
// theme speaks the StatusNotifierItem protocol.
#include "../shell/ShellProgram.h"
#include "../shell/ShellStoreFixture.h"
#include "NotchTestSupport.h"

#include "app/focus/FocusStore.h"
#include "app/notch/NativeNotchView.h"
#include "ui/controls/FocusRing.h"
#include "ui/notch/MenuBarStatusController.h"
#include "ui/notch/StatusNotifierItem.h"
#include "ui/notch/NotchPanelController.h"
#include "ui/settings/SettingsPresentation.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PallamoApp.h"
#include "app/account/AccountSessionController.h"

#include "support/TrayHostStandIn.h"
#include "support/X11Probe.h"

#include "platform/linux/desktop/X11Selections.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <QXmlStreamReader>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

using X11Probe::pumpUntil;

namespace {

bool hasTrayRoad()
{
    return QGuiApplication::platformName() == QStringLiteral("xcb")
        && !QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty()
        && QDBusConnection::sessionBus().isConnected();
}

// The labels in order, as one readable line.
std::string labelsOf(const std::vector<TrayHostStandIn::MenuEntry>& entries)
{
    QStringList labels;
    for (const TrayHostStandIn::MenuEntry& entry : entries)
        labels << entry.label;
    return labels.join(QStringLiteral(" / ")).toStdString();
}

int idOf(const std::vector<TrayHostStandIn::MenuEntry>& entries, const QString& label)
{
    for (const TrayHostStandIn::MenuEntry& entry : entries)
        if (entry.label == label)
            return entry.id;
    return -1;
}

// A real XEmbed tray (trayer) on the test's display, ended with the test.
class XEmbedTray {
public:
    static bool installed() { return !QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty(); }
    bool start()
    {
        m_process.setProgram(QStringLiteral("trayer"));
        m_process.setArguments({ QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--height"), QStringLiteral("24") });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        return m_process.waitForStarted(30000)
            && pumpUntil([] { return X11Selections::hasOwner("_NET_SYSTEM_TRAY_S0").value_or(false); });
    }
    bool stop()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
        m_process.waitForFinished(30000);
        return pumpUntil([] { return !X11Selections::hasOwner("_NET_SYSTEM_TRAY_S0").value_or(true); });
    }
    ~XEmbedTray()
    {
        if (m_process.state() != QProcess::NotRunning)
            stop();
    }

private:
    QProcess m_process;
};

// Whether a tray took our XEmbed icon in: Qt's window for it has a parent other than the root.
bool xembedIconDocked()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") != 0 || !widget->testAttribute(Qt::WA_WState_Created))
            continue;
        xcb_query_tree_reply_t* tree
            = xcb_query_tree_reply(connection, xcb_query_tree(connection, xcb_window_t(widget->winId())), nullptr);
        const bool docked = tree && tree->parent != tree->root;
        std::free(tree);
        if (docked)
            return true;
    }
    return false;
}

// The tray item over a store and its file, in the tray mode, with the stand-in host.
struct RegisteredTray {
    TrayHostStandIn host;
    ShellStoreFixture f;
    MenuBarStatusController tray { *f.store, MenuBarStatusController::Environment {} };
    std::optional<TrayHostStandIn::Item> item;
    QString menuPath;

    // Whether the item registered with the host and named its menu.
    bool registered()
    {
        tray.start();
        f.store->settings().updateTopStatusPresentation(TopStatusPresentation::menuBar);
        item = host.waitForItem();
        menuPath = item ? TrayHostStandIn::menuPath(*item) : QString();
        return !menuPath.isEmpty();
    }
};

const std::string recordingMenu = "记录中 / 开始专注 / 休息 5 分钟 / 暂停记录 / 打开时间流 / 设置… / 退出 Pallamo";
const std::string focusMenu = "专注中 / 暂停专注 / 结束专注 / 暂停记录 / 打开时间流 / 设置… / 退出 Pallamo";

} // namespace

TEST(TrayDBusTest, TheMenuIsReadAndTriggeredThroughDBusMenu)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb")
        || QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty()
        || !QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs the xcb platform, a session bus and gdbus";
    TrayHostStandIn host;
    ASSERT_TRUE(host.isRunning());

    ShellStoreFixture f;
    QuietNotchPanel quiet(*f.store);
    NotchPanelController& panel = quiet.controller;
    panel.show();

    MenuBarStatusController tray(*f.store, MenuBarStatusController::Environment {});
    tray.start();
    f.store->settings().updateTopStatusPresentation(TopStatusPresentation::menuBar);
    const std::optional<TrayHostStandIn::Item> item = host.waitForItem();
    ASSERT_TRUE(item) << "the item never registered";
    ASSERT_TRUE(tray.notifierItem() && tray.notifierItem()->isRegistered()) << "the program's own item speaks to the host";
    const QString menuPath = TrayHostStandIn::menuPath(*item);
    ASSERT_FALSE(menuPath.isEmpty());

    std::vector<TrayHostStandIn::MenuEntry> entries;
    QString layout;
    ASSERT_TRUE(pumpUntil([&] {
        entries = TrayHostStandIn::readMenu(*item, menuPath, &layout);
        return entries.size() >= 7;
    })) << layout.toStdString();
    QStringList labels;
    for (const TrayHostStandIn::MenuEntry& entry : entries)
        labels << entry.label;
    EXPECT_EQ(labels, (QStringList { "记录中", "开始专注", "休息 5 分钟", "暂停记录", "打开时间流", "设置…", "退出 Pallamo" }));

    const auto start = std::find_if(
        entries.begin(), entries.end(), [](const TrayHostStandIn::MenuEntry& e) { return e.label == "开始专注"; });
    ASSERT_NE(start, entries.end());
    TrayHostStandIn::trigger(*item, menuPath, start->id);
    ASSERT_TRUE(pumpUntil([&] { return f.store->focus().hasActiveFocus(); }));
    EXPECT_TRUE(pumpUntil([&] { return panel.view()->surfaceState().kind == NotchSurfaceState::Kind::focusStartReceipt; }));
    EXPECT_TRUE(panel.isPanelVisible()) << "the receipt shows the panel even in the tray mode";

    tray.stop();
    panel.close();
}

// A host reads the menu when the item registers and may show that reading on the first
// right-click, before any announcement: it must be complete then, keep its ids when announced,
// and follow the state without one.
TEST(TrayDBusTest, TheFirstReadingOfTheMenuIsCompleteAndItsIdsHoldUntilTheStateChanges)
{
    if (!hasTrayRoad())
        GTEST_SKIP() << "needs the xcb platform, a session bus and gdbus";
    RegisteredTray t;
    ASSERT_TRUE(t.host.isRunning());
    ASSERT_TRUE(t.registered()) << "the item never registered, or named no menu";

    QString layout;
    const std::vector<TrayHostStandIn::MenuEntry> first = TrayHostStandIn::readLayout(*t.item, t.menuPath, &layout);
    EXPECT_EQ(labelsOf(first), recordingMenu) << layout.toStdString();
    const std::vector<TrayHostStandIn::MenuEntry> announced = TrayHostStandIn::readMenu(*t.item, t.menuPath, &layout);
    ASSERT_EQ(labelsOf(announced), recordingMenu) << layout.toStdString();
    for (const TrayHostStandIn::MenuEntry& entry : first)
        EXPECT_EQ(idOf(announced, entry.label), entry.id) << entry.label.toStdString() << " was renumbered";

    // A click on an id of the first reading acts, and the state reaches the exported menu.
    TrayHostStandIn::trigger(*t.item, t.menuPath, idOf(first, QStringLiteral("开始专注")));
    ASSERT_TRUE(pumpUntil([&] { return t.f.store->focus().hasActiveFocus(); }));
    EXPECT_TRUE(pumpUntil([&] { return labelsOf(TrayHostStandIn::readLayout(*t.item, t.menuPath, &layout)) == focusMenu; }))
        << layout.toStdString();
}

// The tray set while no host runs (a desktop whose panel starts late, or restarts): the item
// waits and registers when a watcher appears on the session bus, and again with the next one.
TEST(TrayDBusTest, AHostThatStartsAfterTheProgramFindsTheItemAndSoDoesTheNextOne)
{
    if (!hasTrayRoad())
        GTEST_SKIP() << "needs the xcb platform, a session bus and gdbus";
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.kde.StatusNotifierWatcher")))
        << "the test's bus has a tray host of its own";
    ShellStoreFixture f;
    MenuBarStatusController tray(*f.store, MenuBarStatusController::Environment {});
    tray.start();
    f.store->settings().updateTopStatusPresentation(TopStatusPresentation::menuBar);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tray.statusItem()) << "no item before a host can show it";

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "the first host" : "the host started again");
        TrayHostStandIn host;
        ASSERT_TRUE(host.isRunning());
        const std::optional<TrayHostStandIn::Item> item = host.waitForItem();
        ASSERT_TRUE(item) << "the item never registered";
        const QString menuPath = TrayHostStandIn::menuPath(*item);
        ASSERT_FALSE(menuPath.isEmpty());
        QString layout;
        EXPECT_EQ(labelsOf(TrayHostStandIn::readLayout(*item, menuPath, &layout)), recordingMenu)
            << layout.toStdString();
    }
    tray.stop();
}

// An XEmbed tray (a panel like trayer) that starts after the program: the icon is made and
// docked as soon as the tray announces itself, without waiting for a state change; and again
// in the next tray when that one restarts.
TEST(TrayDBusTest, AnXEmbedTrayThatStartsAfterTheProgramGetsTheIcon)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb") || !XEmbedTray::installed())
        GTEST_SKIP() << "needs the xcb platform and trayer";
    ASSERT_FALSE(X11Selections::hasOwner("_NET_SYSTEM_TRAY_S0").value_or(true)) << "the display has a tray already";
    ShellStoreFixture f;
    MenuBarStatusController tray(*f.store, MenuBarStatusController::Environment {});
    tray.start();
    f.store->settings().updateTopStatusPresentation(TopStatusPresentation::menuBar);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tray.statusItem()) << "no item before a tray can show it";

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "the first tray" : "the tray started again");
        XEmbedTray trayer;
        ASSERT_TRUE(trayer.start()) << "trayer did not take the tray selection";
        EXPECT_TRUE(pumpUntil([&] { return tray.statusItem() && tray.statusItem()->isVisible() && xembedIconDocked(); }))
            << "the tray never took the icon in";
        ASSERT_TRUE(trayer.stop());
    }
    tray.stop();
}

namespace {

// The tray chosen with one kind of host running; that host goes and the other kind starts:
// the item moves to it.
void movesToTheOtherKindOfHost(bool xembedFirst)
{
    if (!hasTrayRoad() || !XEmbedTray::installed())
        GTEST_SKIP() << "needs the xcb platform, a session bus, gdbus and trayer";
    ShellStoreFixture f;
    MenuBarStatusController tray(*f.store, MenuBarStatusController::Environment {});
    tray.start();
    f.store->settings().updateTopStatusPresentation(TopStatusPresentation::menuBar);
    const auto xembedShows = [&] {
        EXPECT_TRUE(pumpUntil([&] { return tray.statusItem() && tray.statusItem()->isVisible() && xembedIconDocked(); }))
            << "the XEmbed tray never took the icon in";
    };
    const auto statusNotifierShows = [&](TrayHostStandIn& host) {
        const std::optional<TrayHostStandIn::Item> item = host.waitForItem();
        ASSERT_TRUE(item) << "the item never registered with the StatusNotifier host";
        const QString menuPath = TrayHostStandIn::menuPath(*item);
        ASSERT_FALSE(menuPath.isEmpty());
        QString layout;
        EXPECT_EQ(labelsOf(TrayHostStandIn::readLayout(*item, menuPath, &layout)), recordingMenu) << layout.toStdString();
    };
    if (xembedFirst) {
        XEmbedTray trayer;
        ASSERT_TRUE(trayer.start());
        xembedShows();
        ASSERT_TRUE(trayer.stop());
        TrayHostStandIn host;
        ASSERT_TRUE(host.isRunning());
        ASSERT_NO_FATAL_FAILURE(statusNotifierShows(host));
    } else {
        {
            TrayHostStandIn host;
            ASSERT_TRUE(host.isRunning());
            ASSERT_NO_FATAL_FAILURE(statusNotifierShows(host));
        }
        XEmbedTray trayer;
        ASSERT_TRUE(trayer.start());
        xembedShows();
        EXPECT_FALSE(tray.notifierItem()) << "the item of the host that went is gone";
    }
    tray.stop();
}

} // namespace

TEST(TrayDBusTest, AStatusNotifierHostThatStartsAfterTheXEmbedTrayWentGetsTheItem)
{
    movesToTheOtherKindOfHost(true);
}

TEST(TrayDBusTest, AnXEmbedTrayThatStartsAfterTheStatusNotifierHostWentGetsTheIcon)
{
    movesToTheOtherKindOfHost(false);
}

namespace {

// Each member of an interface as its introspection data declares it, one line each:
// "method Name(in) -> (out)", "signal Name(args)", "property Name type access".
QStringList membersOf(const QString& xml, const QString& interfaceName)
{
    QStringList members;
    QXmlStreamReader reader(xml);
    bool inside = false;
    QString kind, name, access, in, out, type;
    while (!reader.atEnd()) {
        reader.readNext();
        const QString element = reader.name().toString();
        const QXmlStreamAttributes a = reader.attributes();
        if (reader.isStartElement()) {
            if (element == QStringLiteral("interface"))
                inside = a.value(QStringLiteral("name")) == interfaceName;
            else if (inside && (element == QStringLiteral("method") || element == QStringLiteral("signal"))) {
                kind = element;
                name = a.value(QStringLiteral("name")).toString();
                in.clear();
                out.clear();
            } else if (inside && element == QStringLiteral("arg")) {
                (a.value(QStringLiteral("direction")) == QStringLiteral("out") && kind == QStringLiteral("method") ? out : in)
                    += a.value(QStringLiteral("type"));
            } else if (inside && element == QStringLiteral("property")) {
                members << QStringLiteral("property %1 %2 %3")
                               .arg(a.value(QStringLiteral("name")), a.value(QStringLiteral("type")), a.value(QStringLiteral("access")));
            }
        } else if (reader.isEndElement()) {
            if (element == QStringLiteral("interface"))
                inside = false;
            else if (inside && element == QStringLiteral("method"))
                members << QStringLiteral("method %1(%2) -> (%3)").arg(name, in, out);
            else if (inside && element == QStringLiteral("signal"))
                members << QStringLiteral("signal %1(%2)").arg(name, in);
        }
    }
    members.sort();
    return members;
}

} // namespace

// What a host relies on: every method, signal and property of org.kde.StatusNotifierItem
// and com.canonical.dbusmenu as the published interface descriptions give them (KDE's
// StatusNotifierItem XML, libdbusmenu's dbus-menu.xml), read back from the exported objects.
TEST(TrayDBusTest, TheExportedItemAndMenuSpeakTheirPublishedInterfaces)
{
    if (!hasTrayRoad())
        GTEST_SKIP() << "needs the xcb platform, a session bus and gdbus";
    RegisteredTray t;
    ASSERT_TRUE(t.host.isRunning());
    ASSERT_TRUE(t.registered()) << "the item never registered, or named no menu";

    const struct {
        QString path;
        QString interface;
        QStringList published;
    } objects[] = {
        { t.item->path, QStringLiteral("org.kde.StatusNotifierItem"),
            {
                "method Activate(ii) -> ()",
                "method ContextMenu(ii) -> ()",
                "method Scroll(is) -> ()",
                "method SecondaryActivate(ii) -> ()",
                "property AttentionIconName s read",
                "property AttentionIconPixmap a(iiay) read",
                "property AttentionMovieName s read",
                "property Category s read",
                "property IconName s read",
                "property IconPixmap a(iiay) read",
                "property IconThemePath s read",
                "property Id s read",
                "property ItemIsMenu b read",
                "property Menu o read",
                "property OverlayIconName s read",
                "property OverlayIconPixmap a(iiay) read",
                "property Status s read",
                "property Title s read",
                "property ToolTip (sa(iiay)ss) read",
                "property WindowId i read",
                "signal NewAttentionIcon()",
                "signal NewIcon()",
                "signal NewOverlayIcon()",
                "signal NewStatus(s)",
                "signal NewTitle()",
                "signal NewToolTip()",
            } },
        { t.menuPath, QStringLiteral("com.canonical.dbusmenu"),
            {
                "method AboutToShow(i) -> (b)",
                "method AboutToShowGroup(ai) -> (aiai)",
                "method Event(isvu) -> ()",
                "method EventGroup(a(isvu)) -> (ai)",
                "method GetGroupProperties(aias) -> (a(ia{sv}))",
                "method GetLayout(iias) -> (u(ia{sv}av))",
                "method GetProperty(is) -> (v)",
                "property IconThemePath as read",
                "property Status s read",
                "property TextDirection s read",
                "property Version u read",
                "signal ItemActivationRequested(iu)",
                "signal ItemsPropertiesUpdated(a(ia{sv})a(ias))",
                "signal LayoutUpdated(ui)",
            } },
    };
    for (const auto& object : objects) {
        SCOPED_TRACE(object.interface.toStdString());
        QStringList published = object.published;
        published.sort();
        const QString xml = TrayHostStandIn::introspect(*t.item, object.path);
        EXPECT_EQ(membersOf(xml, object.interface).join(QLatin1Char('\n')).toStdString(), published.join(QLatin1Char('\n')).toStdString())
            << xml.toStdString();
    }
}

// A host built on libdbusmenu-glib (gtk-sni-tray, and the panels that use libdbusmenu-gtk)
// reads the menu with it and sends every click as an EventGroup: the entry acts, and the
// group's answer names only the ids that found no entry.
TEST(TrayDBusTest, AClickSentByLibdbusmenuActsAndAnEventGroupNamesOnlyTheIdsNotFound)
{
    if (!hasTrayRoad())
        GTEST_SKIP() << "needs the xcb platform, a session bus and gdbus";
    if (!TrayHostStandIn::libdbusmenuInstalled())
        GTEST_SKIP() << "needs python3-gi and gir1.2-dbusmenu-glib-0.4";
    RegisteredTray t;
    ASSERT_TRUE(t.host.isRunning());
    ASSERT_TRUE(t.registered()) << "the item never registered, or named no menu";

    const QString reading = TrayHostStandIn::libdbusmenu(*t.item, t.menuPath, QStringLiteral("开始专注"));
    QStringList labels;
    for (const QString& line : reading.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (const qsizetype tab = line.indexOf(QLatin1Char('\t')); tab > 0)
            labels << line.mid(tab + 1);
    EXPECT_EQ(labels.join(QStringLiteral(" / ")).toStdString(),
        "记录中 (off) / - / 开始专注 / 休息 5 分钟 / 暂停记录 / - / 打开时间流 / 设置… / - / 退出 Pallamo")
        << reading.toStdString();
    EXPECT_TRUE(reading.trimmed().endsWith(QStringLiteral("delivered"))) << reading.toStdString();
    ASSERT_TRUE(pumpUntil([&] { return t.f.store->focus().hasActiveFocus(); })) << "the click did nothing";

    // A group with an entry and an id no entry has.
    QString layout;
    std::vector<TrayHostStandIn::MenuEntry> entries;
    ASSERT_TRUE(pumpUntil([&] {
        entries = TrayHostStandIn::readLayout(*t.item, t.menuPath, &layout);
        return labelsOf(entries) == focusMenu;
    })) << layout.toStdString();
    const int pause = idOf(entries, QStringLiteral("暂停专注"));
    EXPECT_EQ(TrayHostStandIn::clickGroup(*t.item, t.menuPath, { pause, 9999 }).trimmed(), QStringLiteral("([9999],)"));
    EXPECT_TRUE(pumpUntil([&] { return t.f.store->focus().focus().phase() == FocusPhase::paused; }))
        << "the entry of the group did not act";
}

namespace {

// Whether the settings page of the window says that there is no tray.
bool saysNoTray(QWidget* window)
{
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(),
        [window](QLabel* label) { return label->text() == SettingsPresentation::noTrayText && label->isVisibleTo(window); });
}

} // namespace

// The settings page of the program (its application object, shell and a store over a real
// file) in the tray mode says "没有可用的系统托盘。" while no tray is there, stops once a tray
// that starts later has the icon, and says it again when that tray quits: for an XEmbed tray
// and for a StatusNotifier host.
TEST(TrayDBusTest, TheSettingsPageSaysThereIsNoTrayOnlyWhileThereIsNone)
{
    if (!hasTrayRoad() || !XEmbedTray::installed())
        GTEST_SKIP() << "needs the xcb platform, a session bus, gdbus and trayer";
    ASSERT_FALSE(X11Selections::hasOwner("_NET_SYSTEM_TRAY_S0").value_or(true)) << "the display has a tray already";
    ShellStoreFixture f;
    f.store->settings().updateTopStatusPresentation(TopStatusPresentation::menuBar);
    ShellProgram program(f);
    PallamoApp& app = *program.app;
    app.openSettings();
    MainWindow* window = app.mainWindow();
    ASSERT_TRUE(pumpUntil([&] { return window->shell()->isShowingSettings(); }));
    ASSERT_TRUE(pumpUntil([&] { return saysNoTray(window); })) << "no word of the missing tray";

    {
        XEmbedTray trayer;
        ASSERT_TRUE(trayer.start());
        EXPECT_TRUE(pumpUntil([] { return xembedIconDocked(); })) << "the tray never took the icon in";
        EXPECT_TRUE(pumpUntil([&] { return !saysNoTray(window); })) << "still no tray, with the icon in one";
        ASSERT_TRUE(trayer.stop());
        EXPECT_TRUE(pumpUntil([&] { return saysNoTray(window); })) << "the tray went unsaid";
    }
    {
        TrayHostStandIn host(TrayHostStandIn::Host::later);
        ASSERT_TRUE(host.isRunning());
        ASSERT_TRUE(host.waitForHostQuestion());
        EXPECT_TRUE(saysNoTray(window)) << "a watcher without a host shows no item";
        host.registerHost();
        EXPECT_TRUE(host.waitForItem()) << "the item never registered";
        EXPECT_TRUE(pumpUntil([&] { return !saysNoTray(window); })) << "still no tray, with a host showing the item";
    }
    EXPECT_TRUE(pumpUntil([&] { return saysNoTray(window); })) << "the host went unsaid";
    app.quit();
}

// "设置…" chosen in the menu the host draws, by keys or the pointer, none of which reaches the
// program: settings come forward with the keyboard on 返回应用, ringed as after Ctrl+, even
// though the last input the window saw was a click.
TEST(TrayDBusTest, SettingsChosenInTheHostsMenuShowTheKeyboardsRing)
{
    if (!hasTrayRoad())
        GTEST_SKIP() << "needs the xcb platform, a session bus and gdbus";
    TrayHostStandIn host;
    ASSERT_TRUE(host.isRunning());
    ShellStoreFixture f;
    f.store->settings().updateTopStatusPresentation(TopStatusPresentation::menuBar);
    ShellProgram program(f);
    PallamoApp& app = *program.app;
    MainWindow* window = app.mainWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const std::optional<TrayHostStandIn::Item> item = host.waitForItem();
    ASSERT_TRUE(item) << "the item never registered";
    const QString menuPath = TrayHostStandIn::menuPath(*item);
    ASSERT_FALSE(menuPath.isEmpty());
    std::vector<TrayHostStandIn::MenuEntry> entries;
    ASSERT_TRUE(pumpUntil([&] { return (entries = TrayHostStandIn::readMenu(*item, menuPath)).size() >= 7; }));

    // The window last saw the pointer.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(window->width() / 2, window->height() - 4));
    ASSERT_FALSE(FocusRing::keyboardShowsFocus());
    TrayHostStandIn::trigger(*item, menuPath, idOf(entries, QStringLiteral("设置…")));
    ASSERT_TRUE(pumpUntil([&] { return window->shell()->isShowingSettings(); })) << "settings did not open";
    ASSERT_TRUE(pumpUntil([&] {
        QWidget* holder = window->focusWidget();
        return holder && holder->objectName() == QStringLiteral("settings-return-to-app");
    })) << "the keyboard is not on 返回应用";
    EXPECT_TRUE(FocusRing::keyboardShowsFocus()) << "no ring on 返回应用";
    app.quit();
}
