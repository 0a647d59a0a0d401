#include "platform/linux/wayland/WaylandConnection.h"
#include "platform/linux/wayland/WaylandIdleNotifications.h"
#include "platform/linux/wayland/WlrToplevelSource.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <wayland-server.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Generated with the platform library from the protocol descriptions.
extern "C" {
extern const struct wl_interface zwlr_foreign_toplevel_manager_v1_interface;
extern const struct wl_interface zwlr_foreign_toplevel_handle_v1_interface;
extern const struct wl_interface org_kde_kwin_idle_interface;
extern const struct wl_interface org_kde_kwin_idle_timeout_interface;
extern const struct wl_interface ext_idle_notifier_v1_interface;
extern const struct wl_interface ext_idle_notification_v1_interface;
}

namespace {

using namespace std::chrono_literals;

// A compositor of the test's own, on a thread of its own, that offers only what a case
// asks for and sends the events the case tells it to. Everything that touches its objects
// runs on its thread through `run`.
class FakeCompositor {
public:
    struct Offer {
        bool toplevelManager = true;
        bool kdeIdle = false;
        bool extIdle = false;
    };

    struct IdleTimeout {
        wl_resource* resource;
        uint32_t milliseconds;
    };

    FakeCompositor(const QString& socketPath, Offer offer)
    {
        m_display = wl_display_create();
        const QByteArray path = QFile::encodeName(socketPath);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0
            || ::listen(fd, 8) != 0 || wl_display_add_socket_fd(m_display, fd) != 0) {
            ADD_FAILURE() << "the fake compositor's socket could not be made";
            return;
        }
        if (offer.toplevelManager)
            wl_global_create(m_display, &zwlr_foreign_toplevel_manager_v1_interface, 3, this, &bindManager);
        if (offer.kdeIdle || offer.extIdle)
            wl_global_create(m_display, &wl_seat_interface, 1, this, &bindSeat);
        if (offer.kdeIdle)
            wl_global_create(m_display, &org_kde_kwin_idle_interface, 1, this, &bindIdle);
        if (offer.extIdle)
            wl_global_create(m_display, &ext_idle_notifier_v1_interface, 1, this, &bindExtIdle);
        m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        wl_event_loop_add_fd(wl_display_get_event_loop(m_display), m_wake, WL_EVENT_READABLE, &woken, this);
        m_thread = std::thread([this] {
            while (!m_stopping) {
                wl_event_loop_dispatch(wl_display_get_event_loop(m_display), 100);
                wl_display_flush_clients(m_display);
            }
        });
    }

    ~FakeCompositor()
    {
        if (m_thread.joinable()) {
            m_stopping = true;
            wake();
            m_thread.join();
        }
        // Closes every client's connection, as a compositor that goes away does.
        wl_display_destroy_clients(m_display);
        wl_display_destroy(m_display);
        if (m_wake >= 0)
            ::close(m_wake);
    }

    // Runs `work` on the compositor's thread and waits until it has run and been sent.
    void run(const std::function<void(FakeCompositor&)>& work)
    {
        std::unique_lock lock(m_mutex);
        m_work = work;
        wake();
        m_done.wait(lock, [this] { return !m_work; });
    }

    // A new window on every bound manager, described and committed.
    void openWindow(const char* title, const char* appId, std::vector<uint32_t> states)
    {
        for (wl_resource* manager : m_managers) {
            wl_resource* handle = wl_resource_create(wl_resource_get_client(manager),
                &zwlr_foreign_toplevel_handle_v1_interface, wl_resource_get_version(manager), 0);
            wl_resource_set_implementation(handle, &handleRequests, this, nullptr);
            wl_resource_post_event(manager, 0, handle);
            m_handles.push_back(handle);
            describe(handle, title, appId, states);
        }
    }

    void describe(wl_resource* handle, const char* title, const char* appId,
        const std::vector<uint32_t>& states, bool commit = true)
    {
        if (title)
            wl_resource_post_event(handle, 0, title);
        if (appId)
            wl_resource_post_event(handle, 1, appId);
        wl_array array;
        wl_array_init(&array);
        for (uint32_t state : states)
            *static_cast<uint32_t*>(wl_array_add(&array, sizeof(uint32_t))) = state;
        wl_resource_post_event(handle, 4, &array);
        wl_array_release(&array);
        if (commit)
            wl_resource_post_event(handle, 5);
    }

    std::vector<wl_resource*> m_managers;
    std::vector<wl_resource*> m_handles;
    std::vector<IdleTimeout> m_idleTimeouts;

private:
    struct HandleRequests {
        void (*setMaximized)(wl_client*, wl_resource*);
        void (*unsetMaximized)(wl_client*, wl_resource*);
        void (*setMinimized)(wl_client*, wl_resource*);
        void (*unsetMinimized)(wl_client*, wl_resource*);
        void (*activate)(wl_client*, wl_resource*, wl_resource*);
        void (*close)(wl_client*, wl_resource*);
        void (*setRectangle)(wl_client*, wl_resource*, wl_resource*, int32_t, int32_t, int32_t, int32_t);
        void (*destroy)(wl_client*, wl_resource*);
        void (*setFullscreen)(wl_client*, wl_resource*, wl_resource*);
        void (*unsetFullscreen)(wl_client*, wl_resource*);
    };
    static void ignore(wl_client*, wl_resource*) { }
    static void ignoreObject(wl_client*, wl_resource*, wl_resource*) { }
    static void ignoreRectangle(wl_client*, wl_resource*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {
    }
    static void destroyResource(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }
    static constexpr HandleRequests handleRequests { ignore, ignore, ignore, ignore, ignoreObject, ignore,
        ignoreRectangle, destroyResource, ignoreObject, ignore };

    struct ManagerRequests {
        void (*stop)(wl_client*, wl_resource*);
    };
    static constexpr ManagerRequests managerRequests { ignore };

    struct IdleRequests {
        void (*getIdleTimeout)(wl_client*, wl_resource*, uint32_t, wl_resource*, uint32_t);
    };
    struct TimeoutRequests {
        void (*release)(wl_client*, wl_resource*);
        void (*simulateUserActivity)(wl_client*, wl_resource*);
    };
    static constexpr TimeoutRequests timeoutRequests { destroyResource, ignore };
    struct SeatRequests {
        void (*getPointer)(wl_client*, wl_resource*, uint32_t);
        void (*getKeyboard)(wl_client*, wl_resource*, uint32_t);
        void (*getTouch)(wl_client*, wl_resource*, uint32_t);
    };
    static void noDevice(wl_client*, wl_resource*, uint32_t) { }
    static constexpr SeatRequests seatRequests { noDevice, noDevice, noDevice };

    static FakeCompositor* self(wl_resource* resource)
    {
        return static_cast<FakeCompositor*>(wl_resource_get_user_data(resource));
    }

    static void bindManager(wl_client* client, void* data, uint32_t version, uint32_t id)
    {
        auto* compositor = static_cast<FakeCompositor*>(data);
        wl_resource* manager
            = wl_resource_create(client, &zwlr_foreign_toplevel_manager_v1_interface, version, id);
        wl_resource_set_implementation(manager, &managerRequests, compositor,
            [](wl_resource* resource) { std::erase(self(resource)->m_managers, resource); });
        compositor->m_managers.push_back(manager);
    }

    static void bindSeat(wl_client* client, void* data, uint32_t version, uint32_t id)
    {
        wl_resource* seat = wl_resource_create(client, &wl_seat_interface, version, id);
        wl_resource_set_implementation(seat, &seatRequests, data, nullptr);
    }

    static void bindIdle(wl_client* client, void* data, uint32_t version, uint32_t id)
    {
        static constexpr IdleRequests idleRequests { [](wl_client* owner, wl_resource* idle,
                                                         uint32_t timeoutId, wl_resource*,
                                                         uint32_t milliseconds) {
            FakeCompositor* compositor = self(idle);
            wl_resource* timeout
                = wl_resource_create(owner, &org_kde_kwin_idle_timeout_interface, 1, timeoutId);
            wl_resource_set_implementation(timeout, &timeoutRequests, compositor, [](wl_resource* resource) {
                std::erase_if(self(resource)->m_idleTimeouts,
                    [resource](const IdleTimeout& entry) { return entry.resource == resource; });
            });
            compositor->m_idleTimeouts.push_back({ timeout, milliseconds });
        } };
        wl_resource* idle = wl_resource_create(client, &org_kde_kwin_idle_interface, version, id);
        wl_resource_set_implementation(idle, &idleRequests, data, nullptr);
    }

    // ext-idle-notify: the notifier's requests are destroy, then get_idle_notification.
    static void bindExtIdle(wl_client* client, void* data, uint32_t version, uint32_t id)
    {
        struct NotifierRequests {
            void (*destroy)(wl_client*, wl_resource*);
            void (*getIdleNotification)(wl_client*, wl_resource*, uint32_t, uint32_t, wl_resource*);
        };
        static constexpr NotifierRequests notifierRequests { destroyResource,
            [](wl_client* owner, wl_resource* notifier, uint32_t notificationId, uint32_t milliseconds,
                wl_resource*) {
                FakeCompositor* compositor = self(notifier);
                wl_resource* notification
                    = wl_resource_create(owner, &ext_idle_notification_v1_interface, 1, notificationId);
                wl_resource_set_implementation(
                    notification, &timeoutRequests, compositor, [](wl_resource* resource) {
                        std::erase_if(self(resource)->m_idleTimeouts,
                            [resource](const IdleTimeout& entry) { return entry.resource == resource; });
                    });
                compositor->m_idleTimeouts.push_back({ notification, milliseconds });
            } };
        wl_resource* notifier = wl_resource_create(client, &ext_idle_notifier_v1_interface, version, id);
        wl_resource_set_implementation(notifier, &notifierRequests, data, nullptr);
    }

    static int woken(int fd, uint32_t, void* data)
    {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = ::read(fd, &count, sizeof(count));
        auto* compositor = static_cast<FakeCompositor*>(data);
        std::lock_guard lock(compositor->m_mutex);
        if (compositor->m_work) {
            compositor->m_work(*compositor);
            wl_display_flush_clients(compositor->m_display);
            compositor->m_work = nullptr;
            compositor->m_done.notify_all();
        }
        return 0;
    }

    void wake()
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof(one));
    }

    wl_display* m_display = nullptr;
    int m_wake = -1;
    std::thread m_thread;
    std::atomic<bool> m_stopping = false;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::function<void(FakeCompositor&)> m_work;
};

constexpr uint32_t activated = 2;
constexpr uint32_t minimized = 1;

class WlrFakeCompositorTest : public ::testing::Test {
protected:
    QString socket() const { return folder.filePath(QStringLiteral("wayland-fake")); }

    // Refreshes until `condition` holds, as samples would.
    bool refreshUntil(WlrToplevelSource& source, const std::function<bool()>& condition)
    {
        for (int i = 0; i < 200; ++i) {
            source.refresh(now);
            if (condition())
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    std::optional<QString> frontTitle(const WlrToplevelSource& source)
    {
        const std::optional<WaylandFrontWindow> front = source.frontWindow();
        return front ? std::optional(front->title) : std::nullopt;
    }

    QTemporaryDir folder;
    WaylandClock::time_point now = WaylandClock::time_point {} + 1000h;
};

TEST_F(WlrFakeCompositorTest, ACompositorWithoutTheManagerHasAnUnreadableWindowAndNoIdle)
{
    FakeCompositor compositor(socket(), { false, false });
    WlrToplevelSource source(socket());
    source.refresh(now);
    EXPECT_FALSE(source.isConnected());
    EXPECT_EQ(source.problem(), CaptureSessionProblem::waylandWindowUnreadable);
    EXPECT_EQ(source.frontWindow(), std::nullopt);

    WaylandIdleNotifications idle(socket());
    EXPECT_EQ(idle.secondsSinceLastInput(now), std::nullopt);
    EXPECT_EQ(idle.protocol(), std::nullopt);
}

TEST_F(WlrFakeCompositorTest, FollowsTheCompositorsBatchesClosesAndFinish)
{
    FakeCompositor compositor(socket(), {});
    compositor.run([](FakeCompositor&) {});
    WlrToplevelSource source(socket());
    source.refresh(now);
    ASSERT_TRUE(source.isConnected());
    EXPECT_EQ(source.problem(), std::nullopt);
    EXPECT_EQ(source.frontWindow(), std::nullopt) << "no windows yet";

    compositor.run([](FakeCompositor& c) {
        c.openWindow("Mail", "org.example.Mail", {});
        c.openWindow("Notes", "org.example.Notes", { activated });
    });
    ASSERT_TRUE(refreshUntil(source, [&] { return frontTitle(source) == QStringLiteral("Notes"); }));
    EXPECT_EQ(source.frontWindow()->appId, QStringLiteral("org.example.Notes"));
    EXPECT_EQ(source.frontWindow()->processIdentifier, std::nullopt) << "the protocol has no process";

    // A title without its done is not yet the window's title.
    compositor.run([](FakeCompositor& c) {
        c.describe(c.m_handles[1], "Notes – draft", nullptr, { activated }, false);
    });
    source.refresh(now);
    EXPECT_EQ(frontTitle(source), QStringLiteral("Notes"));
    compositor.run([](FakeCompositor& c) { wl_resource_post_event(c.m_handles[1], 5); });
    ASSERT_TRUE(refreshUntil(source, [&] { return frontTitle(source) == QStringLiteral("Notes – draft"); }));

    // Minimized while claiming activation (as some compositors do): no front window.
    compositor.run([](FakeCompositor& c) {
        c.describe(c.m_handles[1], nullptr, nullptr, { activated, minimized });
    });
    ASSERT_TRUE(refreshUntil(source, [&] { return !source.frontWindow(); }));

    // The front window closes: it leaves, and no other becomes front by itself.
    compositor.run([](FakeCompositor& c) {
        c.describe(c.m_handles[1], nullptr, nullptr, { activated });
        c.describe(c.m_handles[0], nullptr, nullptr, {});
    });
    ASSERT_TRUE(refreshUntil(source, [&] { return frontTitle(source) == QStringLiteral("Notes – draft"); }));
    compositor.run([](FakeCompositor& c) { wl_resource_post_event(c.m_handles[1], 6); });
    ASSERT_TRUE(refreshUntil(source, [&] { return source.state().size() == 1; }));
    EXPECT_EQ(source.frontWindow(), std::nullopt);

    // The compositor ends the manager: no front window, said plainly, until the next try.
    compositor.run([](FakeCompositor& c) {
        for (wl_resource* manager : std::vector(c.m_managers)) {
            wl_resource_post_event(manager, 1);
            wl_resource_destroy(manager);
        }
    });
    ASSERT_TRUE(refreshUntil(source, [&] { return !source.isConnected(); }));
    EXPECT_EQ(source.problem(), CaptureSessionProblem::waylandCompositorUnreachable);
    EXPECT_EQ(source.state().size(), 0u);
    now += WlrToplevelSource::reconnectInterval - 1s;
    source.refresh(now);
    EXPECT_FALSE(source.isConnected()) << "tries again only after the interval";
    now += 1s;
    source.refresh(now);
    EXPECT_TRUE(source.isConnected());
    EXPECT_EQ(source.problem(), std::nullopt);
}

TEST_F(WlrFakeCompositorTest, ACompositorThatGoesAwayBreaksTheConnection)
{
    auto compositor = std::make_unique<FakeCompositor>(socket(), FakeCompositor::Offer {});
    compositor->run([](FakeCompositor&) {});
    std::unique_ptr<WaylandConnection> connection = WaylandConnection::connect(socket());
    ASSERT_TRUE(connection);
    bool told = false;
    QObject::connect(connection.get(), &WaylandConnection::broken, [&] { told = true; });
    WlrToplevelSource source(socket());
    source.refresh(now);
    compositor->run([](FakeCompositor& c) { c.openWindow("Notes", "org.example.Notes", { activated }); });
    ASSERT_TRUE(refreshUntil(source, [&] { return source.frontWindow().has_value(); }));

    compositor.reset();
    EXPECT_FALSE(connection->dispatchPending());
    EXPECT_TRUE(connection->isBroken());
    EXPECT_TRUE(told);
    EXPECT_FALSE(connection->roundTrip()) << "a broken connection never waits";
    source.refresh(now);
    EXPECT_EQ(source.problem(), CaptureSessionProblem::waylandCompositorUnreachable);
    EXPECT_EQ(source.frontWindow(), std::nullopt);
}

class WlrFakeIdleTest : public WlrFakeCompositorTest, public ::testing::WithParamInterface<bool> { };

// Both protocols send "idle" as event 0 and "resumed" as event 1.
TEST_P(WlrFakeIdleTest, IdleNotificationsAreStampedAsTheyArrive)
{
    const bool extOffered = GetParam();
    FakeCompositor compositor(socket(), { false, true, extOffered });
    WaylandClock::time_point clock = now;
    WaylandIdleNotifications idle(socket(), QString(), { 1s, 60s }, [&] { return clock; });
    ASSERT_EQ(idle.secondsSinceLastInput(clock), 0.0);
    EXPECT_EQ(idle.protocol(),
        extOffered ? WaylandIdleNotifications::Protocol::extIdleNotify
                   : WaylandIdleNotifications::Protocol::kdeIdle)
        << "ext-idle-notify is preferred where offered";
    std::vector<uint32_t> asked;
    compositor.run([&](FakeCompositor& c) {
        for (const FakeCompositor::IdleTimeout& timeout : c.m_idleTimeouts)
            asked.push_back(timeout.milliseconds);
    });
    EXPECT_EQ(asked, (std::vector<uint32_t> { 1000, 60000 }));

    auto send = [&](uint32_t milliseconds, uint32_t opcode) {
        compositor.run([&](FakeCompositor& c) {
            for (const FakeCompositor::IdleTimeout& timeout : c.m_idleTimeouts) {
                if (timeout.milliseconds == milliseconds)
                    wl_resource_post_event(timeout.resource, opcode);
            }
        });
    };
    // The 1 s threshold reports idle when the clock reads 3 s: no input since 2 s.
    clock += 3s;
    send(1000, 0);
    EXPECT_DOUBLE_EQ(*idle.secondsSinceLastInput(clock), 1.0);
    clock += 7s;
    EXPECT_DOUBLE_EQ(*idle.secondsSinceLastInput(clock), 8.0);
    // Input again: active, below the smallest threshold.
    send(1000, 1);
    clock += 200ms;
    EXPECT_DOUBLE_EQ(*idle.secondsSinceLastInput(clock), 0.0);
    EXPECT_DOUBLE_EQ(*idle.secondsSinceLastInput(clock + 5s), 1.0);
}

INSTANTIATE_TEST_SUITE_P(WlrIdleProtocols, WlrFakeIdleTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ExtIdleNotify" : "KdeIdle"; });

} // namespace
