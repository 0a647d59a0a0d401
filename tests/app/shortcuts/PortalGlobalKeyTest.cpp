#include "FakeShortcutsPortal.h"
#include "app/entry/SessionBusFixture.h"
#include "app/preferences/PreferenceStore.h"
#include "app/shortcuts/GlobalShortcutCenter.h"
#include "app/shortcuts/StoredGlobalShortcutRegistry.h"
#include "app/store/StoreTestSupport.h"
#include "platform/linux/shortcuts/PortalGlobalKeyBackend.h"
#include "platform/linux/shortcuts/PortalShortcutTypes.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

template <typename Predicate> bool pumpUntil(Predicate done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

class PortalGlobalKeyTest : public StoreFixture {
public:
    void SetUp() override
    {
        StoreFixture::SetUp();
        if (!SessionBusEnvironment::available())
            GTEST_SKIP() << "no session bus";
        PortalShortcuts::registerTypes();
        thread.start();
        QDBusConnection connection = QDBusConnection::connectToBus(
            qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("fake-portal"));
        ASSERT_TRUE(connection.isConnected());
        portal = new FakeShortcutsPortal(connection);
        portal->moveToThread(&thread);
        ASSERT_TRUE(connection.registerObject(
            portalPath, portal, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(connection.interface()
                        ->registerService(QStringLiteral("org.freedesktop.portal.Desktop"))
                        .isValid());
    }

    void TearDown() override
    {
        if (portal) {
            QDBusConnection connection(QStringLiteral("fake-portal"));
            connection.unregisterObject(portalPath);
            connection.interface()->unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
            QMetaObject::invokeMethod(
                portal, [p = portal] { delete p; }, Qt::BlockingQueuedConnection);
        }
        thread.quit();
        thread.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    void use(const QString& id, bool release)
    {
        QMetaObject::invokeMethod(
            portal, [p = portal, id, release] { p->emitUse(id, release); }, Qt::QueuedConnection);
    }

    QThread thread;
    FakeShortcutsPortal* portal = nullptr;
};

TimeBlock recordingBlock(AppStore& store, const QDateTime& now)
{
    TimeBlock block;
    block.id = QUuid::createUuid();
    block.startAt = now.addSecs(-1800);
    block.state = TimeBlockState::recording;
    block.title = QStringLiteral("Work");
    auto flow = store.timeline().todayFlow();
    flow.blocks.push_back(block);
    store.timeline().setTodayFlow(flow);
    return block;
}

} // namespace

TEST_F(PortalGlobalKeyTest, TheNoteChordOpensTheNoteOnRelease)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(PortalGlobalKeyBackend::isOffered(bus));
    // No capture ticks while the bus is pumped: the block stays as placed.
    AppStore::Environment quiet = environment();
    quiet.startsCapture = false;
    auto store = std::make_unique<AppStore>(quiet);
    const TimeBlock block = recordingBlock(*store, clock);
    StoredGlobalShortcutRegistry registry(
        store->userDefaults(), std::make_unique<PortalGlobalKeyBackend>(bus));
    GlobalShortcutCenter center(*store, registry);
    center.start();
    const QString note = QLatin1String(GlobalShortcutRegistry::quickTimeBlockNote);
    ASSERT_TRUE(pumpUntil([&] { return portal->boundIds.size() == 2; }, 3000));
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(registry.status(note), GlobalShortcutRegistry::Status::active);

    use(note, true);
    ASSERT_TRUE(pumpUntil([&] { return store->globalCaptureRequest().has_value(); }, 3000));
    ASSERT_TRUE(store->globalCaptureRequest()->asTimeBlockNote());
    EXPECT_EQ(store->globalCaptureRequest()->asTimeBlockNote()->blockID, block.id);
}

TEST_F(PortalGlobalKeyTest, APressWithoutReleaseActsAfterASecondOnce)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    PortalGlobalKeyBackend backend(bus);
    std::vector<QString> released;
    QObject::connect(
        &backend, &GlobalKeyBackend::released, [&](const QString& name) { released.push_back(name); });
    backend.bind({ { QStringLiteral("todo"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_T),
        QStringLiteral("新建待办") } });
    ASSERT_TRUE(pumpUntil([&] { return portal->boundIds.size() == 1; }, 3000));
    pumpUntil([] { return false; }, 100);

    use(QStringLiteral("todo"), false);
    pumpUntil([&] { return !released.empty(); }, 600);
    EXPECT_TRUE(released.empty()) << "waits for the release";
    EXPECT_TRUE(pumpUntil([&] { return !released.empty(); }, 2000));
    // A full press afterwards acts once, on its release.
    use(QStringLiteral("todo"), true);
    EXPECT_TRUE(pumpUntil([&] { return released.size() == 2; }, 500));
    pumpUntil([&] { return released.size() > 2; }, 1300);
    EXPECT_EQ(released.size(), 2u);
}

TEST(WaylandShortcutsTest, WithoutThePortalEveryShortcutIsUnsupported)
{
    if (!SessionBusEnvironment::available())
        GTEST_SKIP() << "no session bus";
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    const QByteArray type = qgetenv("XDG_SESSION_TYPE");
    qputenv("WAYLAND_DISPLAY", "wayland-test");
    qputenv("XDG_SESSION_TYPE", "wayland");
    PreferenceStore defaults;
    std::unique_ptr<GlobalShortcutRegistry> registry = StoredGlobalShortcutRegistry::forThisDesktop(defaults);
    registry->start();
    for (const QString& name : GlobalShortcutRegistry::names()) {
        EXPECT_EQ(registry->status(name), GlobalShortcutRegistry::Status::unsupported);
        EXPECT_EQ(GlobalShortcutRegistry::statusText(registry->status(name)),
            QStringLiteral("此桌面不提供全局快捷键。"));
    }
    qputenv("WAYLAND_DISPLAY", display);
    qputenv("XDG_SESSION_TYPE", type);
    if (display.isNull())
        qunsetenv("WAYLAND_DISPLAY");
    if (type.isNull())
        qunsetenv("XDG_SESSION_TYPE");
}

TEST(PortalTriggerTest, ChordsInTheDesktopShortcutsForm)
{
    EXPECT_EQ(PortalShortcuts::trigger(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_T)),
        QStringLiteral("CTRL+ALT+SHIFT+t"));
    EXPECT_EQ(PortalShortcuts::trigger(QKeySequence(Qt::META | Qt::Key_F2)), QStringLiteral("LOGO+F2"));
}
