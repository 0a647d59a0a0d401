#include "platform/linux/shortcuts/X11GlobalKeyBackend.h"
#include "platform/linux/shortcuts/X11KeySymbols.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

bool haveDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY")
        && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

void xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(process.waitForFinished(5000));
}

template <typename Predicate> bool waitFor(Predicate done, int ms = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

QKeySequence keys(const char* text)
{
    return QKeySequence::fromString(QLatin1String(text), QKeySequence::PortableText);
}

} // namespace

TEST(X11KeySymbolsTest, ChordsInX11Terms)
{
    const auto chord = X11KeySymbols::chord(keys("Ctrl+Alt+Shift+T"));
    ASSERT_TRUE(chord);
    EXPECT_EQ(chord->keysym, uint32_t('t'));
    EXPECT_EQ(chord->modifiers, uint16_t(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT));
    EXPECT_EQ(X11KeySymbols::chord(keys("Meta+F2"))->modifiers, uint16_t(XCB_MOD_MASK_4));
    EXPECT_EQ(X11KeySymbols::chord(keys("Meta+F2"))->keysym, 0xffbfu);
    EXPECT_FALSE(X11KeySymbols::chord(QKeySequence()));
}

TEST(X11GlobalKeyTest, AChordOverAnotherWindowFiresOnceOnRelease)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display and xdotool";
    X11GlobalKeyBackend backend;
    ASSERT_TRUE(backend.isConnected());
    std::vector<QString> released;
    QObject::connect(
        &backend, &GlobalKeyBackend::released, [&](const QString& name) { released.push_back(name); });
    backend.bind({ { QStringLiteral("todo"), keys("Ctrl+Alt+Shift+T"), {} },
        { QStringLiteral("gone"), QKeySequence(), {} } });
    EXPECT_EQ(backend.state(QStringLiteral("todo")), GlobalKeyState::active);
    EXPECT_EQ(backend.state(QStringLiteral("gone")), GlobalKeyState::active);

    xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+t") });
    EXPECT_TRUE(waitFor([&] { return !released.empty(); }));
    // Held down with auto-repeat, still one use.
    xdotool({ QStringLiteral("keydown"), QStringLiteral("ctrl+alt+shift+t") });
    QThread::msleep(700);
    xdotool({ QStringLiteral("keyup"), QStringLiteral("t") });
    xdotool({ QStringLiteral("keyup"), QStringLiteral("ctrl+alt+shift") });
    waitFor([&] { return released.size() >= 3; }, 800);
    EXPECT_EQ(released, (std::vector { QStringLiteral("todo"), QStringLiteral("todo") }));

    // With Caps Lock on, the chord still reaches us.
    xdotool({ QStringLiteral("key"), QStringLiteral("Caps_Lock") });
    xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+t") });
    EXPECT_TRUE(waitFor([&] { return released.size() == 3; }));
    xdotool({ QStringLiteral("key"), QStringLiteral("Caps_Lock") });

    backend.bind({});
    xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+t") });
    waitFor([&] { return released.size() > 3; }, 500);
    EXPECT_EQ(released.size(), 3u) << "an empty binding gives the chord back";
}

TEST(X11GlobalKeyTest, AChordAnotherProgramHoldsReadsTaken)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display";
    // The other program: a connection of its own that grabs Ctrl+Alt+Shift+M first.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 'm');
    ASSERT_TRUE(codes);
    const uint16_t modifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT;
    xcb_generic_error_t* error = xcb_request_check(other,
        xcb_grab_key_checked(other, 1, root, modifiers, codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);

    X11GlobalKeyBackend backend;
    std::vector<QString> changes;
    QObject::connect(
        &backend, &GlobalKeyBackend::stateChanged, [&](const QString& name) { changes.push_back(name); });
    backend.bind({ { QStringLiteral("note"), keys("Ctrl+Alt+Shift+M"), {} },
        { QStringLiteral("todo"), keys("Ctrl+Alt+Shift+T"), {} } });
    EXPECT_EQ(backend.state(QStringLiteral("note")), GlobalKeyState::taken);
    EXPECT_EQ(backend.state(QStringLiteral("todo")), GlobalKeyState::active);

    // Once the other program lets go, binding again takes it.
    xcb_ungrab_key(other, codes[0], root, modifiers);
    xcb_flush(other);
    std::free(codes);
    xcb_key_symbols_free(symbols);
    xcb_disconnect(other);
    QThread::msleep(50);
    backend.bind({ { QStringLiteral("note"), keys("Ctrl+Alt+Shift+M"), {} } });
    EXPECT_EQ(backend.state(QStringLiteral("note")), GlobalKeyState::active);
}

TEST(X11GlobalKeyTest, NoDisplayReadsUnsupported)
{
    X11GlobalKeyBackend backend(QByteArray(":987"));
    EXPECT_FALSE(backend.isConnected());
    backend.bind({ { QStringLiteral("todo"), keys("Ctrl+Alt+Shift+T"), {} } });
    EXPECT_EQ(backend.state(QStringLiteral("todo")), GlobalKeyState::unsupported);
}
