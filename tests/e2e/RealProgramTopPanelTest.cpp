// The program itself (the built `pallamo`) on a temporary home, under Xvfb with openbox,
// seen from outside as another program would: its window "Pallamo Notch" stays above on
// every desktop at the top centre and takes no focus, a click beside the surface reaches
// the window beneath, the pointer at the top centre expands it, and a focus started from
// the tray pins the receipt, whose field takes typed text that "好的" hands to the store
// before the keyboard goes back to the window that had it. A click anywhere into the panel
// lends it the keyboard: Tab walks its controls, Return presses one, Escape closes what it asks;
// each gives the keyboard back. With PALLAMO_SCREENSHOT_DIR set
// the screen is saved compact, expanded and with the receipt.
#include "RealProgram.h"
#include "app/focus/FocusStore.h"
#include "core/notch/NotchGeometry.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "support/TrayHostStandIn.h"
#include "support/X11Probe.h"
#include "ui/notch/NotchSurfaceWidget.h"
#include "ui/notch/NotchTestSupport.h"
#include "ui/notch/TrayHostWatch.h"
#include "ui/shell/ShellPainting.h"
#include "ui/shell/ShellStoreFixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using X11Probe::pumpUntil;
using X11Probe::xdotool;

void moveTo(const QPoint& at)
{
    xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) });
}

// Past every motion of the panel, short of the untouched receipt's close (8 s).
constexpr int pastEveryMotionMs = 2000;

// Where the receipt's field and its "好的" lie in the panel window: laid out by the panel's
// own code over a store in the same state (a focus just started from the tray), on this
// display, so the clicks follow whatever the surface draws.
struct ReceiptLayout {
    QPoint field;
    QPoint okay;
    // A point of the receipt away from every control, and how many Tabs reach "好的" once a
    // click there lent the panel the keyboard.
    QPoint text;
    int tabsToOkay = 0;
};

// Tabs from the window's first control (which takes the keyboard when the window does) until
// `target` has it, as Qt walks the focus chain.
int tabsTo(QWidget* window, QWidget* target)
{
    int count = -1;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (!w->isVisibleTo(window) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        ++count;
        if (w == target)
            return count;
    }
    return -1;
}

std::optional<ReceiptLayout> receiptLayout()
{
    ShellStoreFixture f;
    QuietNotchPanel quiet(*f.store);
    NotchPanelController& panel = quiet.controller;
    panel.show();
    f.store->focus().startFocusFromMenuBar();
    if (!pumpUntil([&] { return panel.surface() && panel.surface()->receiptField(); }))
        return std::nullopt;
    quiet.timers.advance(pastEveryMotionMs);
    QCoreApplication::processEvents();
    QWidget* field = panel.surface()->receiptField();
    QWidget* okay = panel.surface()->button(QStringLiteral("好的"));
    if (!field || !okay)
        return std::nullopt;
    // Just left of the field: the receipt's own padding.
    const QPoint beside = field->mapTo(panel.panel(), QPoint(-6, field->height() / 2));
    if (panel.panel()->childAt(beside) && panel.panel()->childAt(beside)->focusPolicy() != Qt::NoFocus)
        return std::nullopt;
    ReceiptLayout layout { field->mapTo(panel.panel(), field->rect().center()),
        okay->mapTo(panel.panel(), okay->rect().center()), beside, tabsTo(panel.panel(), okay) };
    panel.close();
    return layout;
}

class RealProgramTopPanel : public RealProgram {
protected:
    // The program's own "Pallamo Notch", once it is on screen.
    xcb_window_t waitForPanel() { return waitForWindow(QStringLiteral("Pallamo Notch")); }

    // A window of the test's own across the top of the screen, made active by the desktop.
    void showOther()
    {
        other.setWindowTitle(QStringLiteral("其他程序"));
        other.setGeometry(area.left() + 40, area.top() + 40, area.width() - 80, 400);
        other.show();
        ASSERT_TRUE(pumpUntil([&] { return x.isViewable(xcb_window_t(other.winId())); }));
        xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(other.winId()) });
        ASSERT_TRUE(pumpUntil([&] { return X11Probe::activeWindow() == quint32(other.winId()); }));
    }

    // Moves the pointer onto a point of the panel and clicks once the panel takes clicks there and
    // its opening motion has ended (the input region is final at once; the panel moves into it).
    void clickPanel(xcb_window_t panel, const QRect& frame, const QPoint& local)
    {
        moveTo(frame.topLeft() + local);
        EXPECT_TRUE(pumpUntil([&] { return x.inputRegion(panel).contains(local); }))
            << "the panel takes no click at " << local.x() << "," << local.y();
        pumpUntil([] { return false; }, pastEveryMotionMs);
        xdotool({ QStringLiteral("click"), QStringLiteral("1") });
    }

    // The intentions of the stored focus sessions, once the program has quit.
    QStringList storedIntentions()
    {
        program.terminate();
        if (!program.waitForFinished(60000))
            return { QStringLiteral("the program did not quit") };
        LocalSQLiteDatabase database(path(QStringLiteral("data/Pallamo/pallamo.sqlite")), SQLiteOpenMode::readOnly, nullptr);
        QStringList intentions;
        database.query(QStringLiteral("SELECT metadata_json FROM focus_sessions"), {}, [&](const SQLiteRow& row) {
            intentions << QJsonDocument::fromJson(row.bytes(0).value_or(QByteArray()))
                              .object()
                              .value(QStringLiteral("intention"))
                              .toString();
        });
        return intentions;
    }

    // The tray item's "开始专注", once the program has registered its item and menu.
    struct TrayStart {
        TrayHostStandIn::Item item;
        QString menu;
        int id = 0;
        void trigger() const { TrayHostStandIn::trigger(item, menu, id); }
    };
    std::optional<TrayStart> trayStart(TrayHostStandIn& host)
    {
        const std::optional<TrayHostStandIn::Item> item = host.waitForItem(60000);
        if (!item)
            return std::nullopt;
        const QString menu = TrayHostStandIn::menuPath(*item);
        std::vector<TrayHostStandIn::MenuEntry> entries;
        const auto isStart = [](const TrayHostStandIn::MenuEntry& e) { return e.label == "开始专注"; };
        if (menu.isEmpty() || !pumpUntil([&] {
                entries = TrayHostStandIn::readMenu(*item, menu);
                return std::any_of(entries.begin(), entries.end(), isStart);
            }))
            return std::nullopt;
        return TrayStart { *item, menu, std::find_if(entries.begin(), entries.end(), isStart)->id };
    }

    // The program in the tray mode with a focus started from the tray: its receipt shows the
    // panel while a window of the test's own holds the keyboard.
    struct ShownReceipt {
        xcb_window_t panel = XCB_WINDOW_NONE;
        QRect frame;
        quint32 before = 0; // the window that had the keyboard
    };
    void showReceiptFromTray(TrayHostStandIn& host, ShownReceipt& shown)
    {
        launchInTrayMode();
        const std::optional<TrayStart> start = trayStart(host);
        ASSERT_TRUE(start) << "the tray item and its 开始专注 never came\n" << programLog().toStdString();
        showOther();
        shown.before = X11Probe::activeWindow();
        start->trigger();
        shown.panel = waitForPanel();
        ASSERT_NE(shown.panel, XCB_WINDOW_NONE) << "the receipt did not show the panel\n" << programLog().toStdString();
        const std::optional<QRect> frame = x.frame(shown.panel);
        ASSERT_TRUE(frame);
        shown.frame = *frame;
        EXPECT_EQ(X11Probe::activeWindow(), shown.before) << "the receipt shows without taking the keyboard";
    }

    void launchInTrayMode()
    {
        writePreferences({ { QStringLiteral("pallamo.onboarding.completed"), stored("bool", true) },
            { QStringLiteral("pallamo.top-status.presentation"), stored("string", QStringLiteral("menuBar")) } });
        launch();
    }

    ClickCountingWindow other;
};

TEST_F(RealProgramTopPanel, StaysAboveTakesNoFocusLetsClicksThroughAndExpandsUnderThePointer)
{
    writePreferences({ { QStringLiteral("pallamo.onboarding.completed"), stored("bool", true) } });
    launch();
    const xcb_window_t panel = waitForPanel();
    ASSERT_NE(panel, XCB_WINDOW_NONE) << programLog().toStdString();
    EXPECT_TRUE(pumpUntil([&] { return x.isAboveOnEveryDesktop(panel); }))
        << x.atoms(panel, "_NET_WM_STATE").join(' ').toStdString();
    const std::optional<QRect> frame = x.frame(panel);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->x(), int(std::floor(area.x() + area.width() / 2.0 - 342)));
    EXPECT_EQ(frame->y(), area.top());
    EXPECT_EQ(frame->width(), 684);
    EXPECT_NE(X11Probe::activeWindow(), quint32(panel)) << "the panel never takes the keyboard on its own";

    showOther();
    saveScreen(QStringLiteral("program-compact.png"));

    // Beside the surface, inside the panel window.
    moveTo(QPoint(area.center().x() - 320, area.top() + 80));
    xdotool({ QStringLiteral("click"), QStringLiteral("1") });
    EXPECT_TRUE(pumpUntil([&] { return other.presses == 1; })) << "the click did not reach the window beneath";

    // At the top centre the surface opens to its expanded width and takes clicks there.
    moveTo(QPoint(area.center().x(), area.top() + 4));
    EXPECT_TRUE(pumpUntil([&] { return x.inputRegion(panel).width() == int(NotchLayoutMetrics::expandedWidth); }))
        << x.inputRegion(panel).width();
    EXPECT_EQ(X11Probe::activeWindow(), quint32(other.winId())) << "expanding moves no focus";
    saveScreen(QStringLiteral("program-expanded.png"));
}

TEST_F(RealProgramTopPanel, AFocusStartedFromTheTrayPinsTheReceiptWhoseTextReachesTheStore)
{
    TrayHostStandIn host;
    ASSERT_TRUE(host.isRunning());
    const std::optional<ReceiptLayout> receipt = receiptLayout();
    ASSERT_TRUE(receipt);

    ShownReceipt shown;
    ASSERT_NO_FATAL_FAILURE(showReceiptFromTray(host, shown));
    const xcb_window_t panel = shown.panel;
    const quint32 before = shown.before;
    const QRect* frame = &shown.frame;
    EXPECT_TRUE(x.isAboveOnEveryDesktop(panel));

    // Into the field (before the untouched receipt closes itself), then type.
    clickPanel(panel, *frame, receipt->field);
    ASSERT_TRUE(pumpUntil([&] { return x.inputFocus() == panel; })) << "the field did not take the keyboard";
    const QString text = QStringLiteral("review notes");
    xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text });
    saveScreen(QStringLiteral("program-receipt.png"));

    clickPanel(panel, *frame, receipt->okay);
    EXPECT_TRUE(pumpUntil([&] { return X11Probe::activeWindow() == before; }))
        << "the keyboard did not go back to the window that had it";
    // In the tray mode the panel only carried the receipt.
    EXPECT_TRUE(pumpUntil([&] { return !x.isViewable(panel); })) << "the panel stayed after the receipt";

    // The session carries the text in the program's own database.
    EXPECT_EQ(storedIntentions(), QStringList { text }) << programLog().toStdString();
    // And the next focus starts from it: the shared intention is in the preferences file.
    QFile preferences(path(QStringLiteral("config/Pallamo/preferences.json")));
    ASSERT_TRUE(preferences.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(preferences.readAll()).object().value(QStringLiteral("focus.currentIntention")),
        QJsonValue(stored("string", text)));
}

TEST_F(RealProgramTopPanel, AClickIntoThePanelLendsItTheKeyboardThatTabWalksReturnActsAndEscapeGivesBack)
{
    TrayHostStandIn host;
    ASSERT_TRUE(host.isRunning());
    const std::optional<ReceiptLayout> receipt = receiptLayout();
    ASSERT_TRUE(receipt);
    ASSERT_GT(receipt->tabsToOkay, 0) << "Tab never reaches 好的";

    ShownReceipt shown;
    ASSERT_NO_FATAL_FAILURE(showReceiptFromTray(host, shown));
    const xcb_window_t panel = shown.panel;
    const quint32 before = shown.before;
    const QRect* frame = &shown.frame;

    // A click on the receipt's text, on no control, lends the panel the keyboard.
    clickPanel(panel, *frame, receipt->text);
    ASSERT_TRUE(pumpUntil([&] { return x.inputFocus() == panel; })) << "the click did not lend the keyboard";
    // Tab walks the controls to "好的"; Return presses it, which closes the receipt and gives
    // the keyboard back to the window that had it.
    for (int i = 0; i < receipt->tabsToOkay; ++i)
        xdotool({ QStringLiteral("key"), QStringLiteral("Tab") });
    xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
    EXPECT_TRUE(pumpUntil([&] { return X11Probe::activeWindow() == before; }))
        << "the keyboard did not go back after 好的";
    EXPECT_TRUE(pumpUntil([&] { return !x.isViewable(panel); })) << "好的 by the keyboard left the receipt open";
    EXPECT_EQ(storedIntentions(), QStringList { QString() }) << programLog().toStdString();
}

TEST_F(RealProgramTopPanel, EscapeClosesTheReceiptItsClickOpenedAndGivesTheKeyboardBack)
{
    TrayHostStandIn host;
    ASSERT_TRUE(host.isRunning());
    const std::optional<ReceiptLayout> receipt = receiptLayout();
    ASSERT_TRUE(receipt);

    ShownReceipt shown;
    ASSERT_NO_FATAL_FAILURE(showReceiptFromTray(host, shown));
    const xcb_window_t panel = shown.panel;
    const quint32 before = shown.before;
    const QRect* frame = &shown.frame;

    clickPanel(panel, *frame, receipt->field);
    ASSERT_TRUE(pumpUntil([&] { return x.inputFocus() == panel; }));
    xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("draft") });
    xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    EXPECT_TRUE(pumpUntil([&] { return X11Probe::activeWindow() == before; })) << "Escape kept the keyboard";
    EXPECT_TRUE(pumpUntil([&] { return !x.isViewable(panel); })) << "Escape left the receipt open";
    // What the receipt asked was closed, not answered: the session keeps no intention.
    EXPECT_EQ(storedIntentions(), QStringList { QString() }) << programLog().toStdString();
}

// A desktop whose tray comes after the program is in use: a watcher that runs alone (from
// before the program's start, or started later) and a panel's host that registers with it
// later. The item comes up then, without a restart, and its menu works.
TEST_F(RealProgramTopPanel, ATrayHostThatStartsLaterGetsTheItemWithoutARestart)
{
    for (const bool watcherFirst : { true, false }) {
        SCOPED_TRACE(watcherFirst ? "the watcher runs before the program" : "the watcher starts later");
        std::optional<TrayHostStandIn> host;
        if (watcherFirst)
            host.emplace(TrayHostStandIn::Host::later);
        launchInTrayMode();
        ASSERT_NE(waitForWindow(QStringLiteral("Pallamo")), XCB_WINDOW_NONE) << programLog().toStdString();
        // The program has looked for a tray and found none.
        ASSERT_TRUE(pumpUntil([&] { return programLog().contains(QStringLiteral("no system tray host")); }))
            << programLog().toStdString();
        if (!watcherFirst)
            host.emplace(TrayHostStandIn::Host::later);
        ASSERT_TRUE(host->isRunning());
        ASSERT_TRUE(host->waitForHostQuestion()) << "the program never asked the watcher\n" << programLog().toStdString();
        host->registerHost();
        const std::optional<TrayStart> start = trayStart(*host);
        ASSERT_TRUE(start) << "no tray item after the host registered\n" << programLog().toStdString();
        start->trigger();
        EXPECT_NE(waitForPanel(), XCB_WINDOW_NONE) << "开始专注 from the late tray showed no receipt\n"
                                                   << programLog().toStdString();
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(60000));
        host.reset();
        QDir(path(QStringLiteral("config"))).removeRecursively();
        QDir(path(QStringLiteral("data"))).removeRecursively();
    }
}

// An XEmbed tray (trayer) that starts while the program runs in tray mode takes the program's
// icon in: a window of the program's process comes to lie inside the tray's window.
TEST_F(RealProgramTopPanel, AnXEmbedTrayThatStartsLaterTakesTheProgramsIconIn)
{
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        GTEST_SKIP() << "needs trayer";
    launchInTrayMode();
    ASSERT_NE(waitForWindow(QStringLiteral("Pallamo")), XCB_WINDOW_NONE) << programLog().toStdString();
    ASSERT_TRUE(pumpUntil([&] { return programLog().contains(QStringLiteral("no system tray host")); }))
        << programLog().toStdString();
    QProcess trayer;
    trayer.start(QStringLiteral("trayer"), { QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--height"), QStringLiteral("24") });
    ASSERT_TRUE(trayer.waitForStarted(30000));
    const quint32 trayerPid = quint32(trayer.processId());
    EXPECT_TRUE(pumpUntil([&] { return trayHoldsIcon(trayerPid); })) << "the tray never took the icon in\n"
                                                                        << programLog().toStdString();
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(60000));
    trayer.terminate();
    if (!trayer.waitForFinished(30000))
        trayer.kill();
    trayer.waitForFinished(30000);
}

// A panel's host that registers just as the program first hears "no host", with an XEmbed
// tray there too (the tray of a first start, the host 3 ms ahead of the item): the program
// puts one item on the bus, its own, and none in the XEmbed tray.
TEST_F(RealProgramTopPanel, AHostRegisteringAsTheProgramFirstAsksGetsOneItem)
{
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        GTEST_SKIP() << "needs trayer";
    QProcess trayer;
    trayer.start(QStringLiteral("trayer"), { QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--height"), QStringLiteral("24") });
    ASSERT_TRUE(trayer.waitForStarted(30000));
    ASSERT_TRUE(pumpUntil([] { return TrayHostWatch::xembedTrayPresent(); })) << "trayer never took the tray";
    TrayHostStandIn host(TrayHostStandIn::Host::atFirstAnswer);
    ASSERT_TRUE(host.isRunning());
    launchInTrayMode();
    const std::optional<TrayStart> start = trayStart(host);
    ASSERT_TRUE(start) << "no tray item with its menu; the items registered: "
                       << host.items().join(QStringLiteral(", ")).toStdString() << "\n" << programLog().toStdString();
    EXPECT_FALSE(trayHoldsIcon(quint32(trayer.processId()))) << "an XEmbed icon beside the host's";

    // Once the program has gone, an answer of the watcher comes after every registration the
    // program sent it.
    const qint64 pid = program.processId();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(60000));
    QProcess question;
    question.start(QStringLiteral("gdbus"), { QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                                QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("--object-path"),
                                                QStringLiteral("/StatusNotifierWatcher"), QStringLiteral("--method"),
                                                QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                                                QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("ProtocolVersion") });
    ASSERT_TRUE(pumpUntil([&] { return question.state() == QProcess::NotRunning; }));
    // Only the program speaks to this watcher; Qt's item would name itself by its connection.
    EXPECT_EQ(host.items().join(QStringLiteral(", ")), start->item.service)
        << "the items the program " << pid << " registered\n" << programLog().toStdString();
    trayer.terminate();
    if (!trayer.waitForFinished(30000))
        trayer.kill();
    trayer.waitForFinished(30000);
}

} // namespace
