// Under Xvfb (QT_QPA_PLATFORM=xcb) with openbox and xdotool: the real panel window over a
// real store. It is kept above on every desktop at the top centre, takes no focus, lets a
// click beside the surface through to the window beneath, expands under the pointer, and
// takes the keyboard only for the receipt's field, giving it back after "好的". With
// PALLAMO_SCREENSHOT_DIR set the screen is saved compact and expanded.
#include "../shell/ShellStoreFixture.h"

#include "app/notch/NativeNotchView.h"
#include "ui/notch/NotchPanelController.h"
#include "ui/notch/NotchSurfaceWidget.h"

#include "support/X11DisplayTurn.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace {

template <typename Predicate> bool pumpUntil(Predicate done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

QString xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QStringList atomsOf(quint32 window, const char* property)
{
    xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
        free(r);
        return a;
    };
    QStringList names;
    xcb_get_property_reply_t* reply
        = xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom(property), XCB_ATOM_ATOM, 0, 64), nullptr);
    if (reply) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
            xcb_get_atom_name_reply_t* n = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
            if (n)
                names << QString::fromLatin1(xcb_get_atom_name_name(n), xcb_get_atom_name_name_length(n));
            free(n);
        }
    }
    free(reply);
    return names;
}

bool onAllDesktops(quint32 window)
{
    xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const char* name = "_NET_WM_DESKTOP";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
    xcb_get_property_reply_t* reply = atom
        ? xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr)
        : nullptr;
    const bool all = reply && xcb_get_property_value_length(reply) == 4
        && *static_cast<const uint32_t*>(xcb_get_property_value(reply)) == 0xFFFFFFFF;
    free(reply);
    free(atom);
    return all;
}

// A plain window under the panel that counts the clicks it receives.
class Beneath : public QWidget {
public:
    int presses = 0;
    QPoint last;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        ++presses;
        last = e->globalPosition().toPoint();
    }
};

void save(const QString& name)
{
    const QString folder = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QApplication::processEvents();
    QThread::msleep(150);
    QApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name);
}

} // namespace

TEST(NotchPanelX11Test, ThePanelStaysAboveLetsClicksThroughAndLendsTheKeyboard)
{
    const X11DisplayTurn turn;
    if (QGuiApplication::platformName() != QStringLiteral("xcb")
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        GTEST_SKIP() << "needs an X display (QT_QPA_PLATFORM=xcb), openbox and xdotool";
    QProcess wm;
    wm.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
    ASSERT_TRUE(wm.waitForStarted(5000));
    QThread::msleep(500);

    ShellStoreFixture f;
    f.clockStepMs = 0;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();

    // Another program's window covers the top of the screen and holds the keyboard.
    Beneath other;
    other.setWindowTitle(QStringLiteral("其他程序"));
    other.setGeometry(area.left() + 40, area.top() + 60, area.width() - 80, 400);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(pumpUntil([&] { return other.isActiveWindow(); }, 5000));
    const QString otherWindow = xdotool({ QStringLiteral("getactivewindow") });

    NotchPanelController controller(*f.store, NotchPanelController::Environment {});
    controller.show();
    QWidget* panel = controller.panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(pumpUntil([&] { return panel->isVisible() && !atomsOf(quint32(panel->winId()), "_NET_WM_STATE").isEmpty(); }, 5000));
    pumpUntil([] { return false; }, 300);
    const QStringList states = atomsOf(quint32(panel->winId()), "_NET_WM_STATE");
    EXPECT_TRUE(states.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << states.join(' ').toStdString();
    // On every desktop: openbox keeps that as the desktop "all" rather than the STICKY state.
    EXPECT_TRUE(states.contains(QStringLiteral("_NET_WM_STATE_STICKY")) || onAllDesktops(quint32(panel->winId())))
        << states.join(' ').toStdString();
    EXPECT_EQ(panel->frameGeometry().x(), int(std::floor(area.x() + area.width() / 2.0 - 342)));
    EXPECT_EQ(panel->frameGeometry().y(), area.top());
    EXPECT_EQ(xdotool({ QStringLiteral("getactivewindow") }), otherWindow) << "showing the panel moves no focus";
    save(QStringLiteral("notch-compact.png"));

    // Beside the surface, inside the panel window: the click reaches the window beneath.
    const QPoint beside(area.center().x() - 320, area.top() + 80);
    xdotool({ QStringLiteral("mousemove"), QString::number(beside.x()), QString::number(beside.y()) });
    pumpUntil([] { return false; }, 200);
    xdotool({ QStringLiteral("click"), QStringLiteral("1") });
    EXPECT_TRUE(pumpUntil([&] { return other.presses == 1; }, 3000));

    // The pointer at the top centre expands the surface.
    xdotool({ QStringLiteral("mousemove"), QString::number(area.center().x()), QString::number(area.top() + 4) });
    ASSERT_TRUE(pumpUntil([&] { return controller.isExpandedSurfaceInteractive(); }, 5000));
    EXPECT_EQ(controller.view()->presentation(), NotchPresentationMode::hoverExpanded);
    save(QStringLiteral("notch-expanded.png"));

    // "开始专注" greets the session with its receipt.
    QAbstractButton* start = controller.surface()->button(QStringLiteral("专注 · ") + controller.view()->selectedFocusDurationText());
    ASSERT_TRUE(start);
    const QPoint startAt = start->mapToGlobal(start->rect().center());
    xdotool({ QStringLiteral("mousemove"), QString::number(startAt.x()), QString::number(startAt.y()) });
    pumpUntil([] { return false; }, 150);
    xdotool({ QStringLiteral("click"), QStringLiteral("1") });
    ASSERT_TRUE(pumpUntil([&] { return controller.surface()->receiptField() != nullptr; }, 5000));
    pumpUntil([&] { return controller.isExpandedSurfaceInteractive(); }, 3000);
    save(QStringLiteral("notch-receipt.png"));

    QPlainTextEdit* field = controller.surface()->receiptField();
    const QPoint fieldAt = field->mapToGlobal(field->rect().center());
    xdotool({ QStringLiteral("mousemove"), QString::number(fieldAt.x()), QString::number(fieldAt.y()) });
    pumpUntil([] { return false; }, 150);
    xdotool({ QStringLiteral("click"), QStringLiteral("1") });
    pumpUntil([&] { return field->hasFocus(); }, 3000);
    xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("notes") });
    EXPECT_TRUE(pumpUntil([&] { return field->toPlainText() == QStringLiteral("notes"); }, 5000)) << field->toPlainText().toStdString();

    QAbstractButton* okay = controller.surface()->button(QStringLiteral("好的"));
    ASSERT_TRUE(okay);
    const QPoint okayAt = okay->mapToGlobal(okay->rect().center());
    xdotool({ QStringLiteral("mousemove"), QString::number(okayAt.x()), QString::number(okayAt.y()) });
    pumpUntil([] { return false; }, 150);
    xdotool({ QStringLiteral("click"), QStringLiteral("1") });
    EXPECT_TRUE(pumpUntil([&] { return xdotool({ QStringLiteral("getactivewindow") }) == otherWindow; }, 5000));
    ASSERT_TRUE(f.store->focus().activeSession);
    EXPECT_EQ(f.store->focus().activeSession->intention, QStringLiteral("notes"));

    controller.close();
    wm.terminate();
    wm.waitForFinished(3000);
}
