#include "platform/linux/X11WindowSystem.h"

#include "core/planning/PlanningText.h"
#include "platform/linux/CompoundText.h"
#include "platform/linux/desktop/ApplicationNamer.h"
#include "platform/linux/session/SessionBusReadings.h"
#include "platform/linux/wayland/WaylandBackendChoice.h"

#include <QByteArray>
#include <QHash>
#include <QLoggingCategory>

#include <xcb/res.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcX11Capture, "com.rostelm.keltari.capture.x11")

namespace {

// Frees an error a reply handed back; unread errors would pile up in the connection.
void discard(xcb_generic_error_t* error)
{
    std::free(error);
}

std::optional<QString> nonEmpty(QString text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Host names compare by their first label, so "box" and "box.example.org" are one machine.
bool isLocalHost(const QString& host)
{
    if (PlanningText::isBlank(host))
        return true;
    char buffer[256] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0)
        return true;
    const auto firstLabel = [](const QString& name) { return name.trimmed().section(QLatin1Char('.'), 0, 0); };
    const QString label = firstLabel(host);
    return label.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || label.compare(firstLabel(QString::fromLocal8Bit(buffer)), Qt::CaseInsensitive) == 0;
}

} // namespace

struct X11WindowSystem::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_ewmh_connection_t ewmh {};
    bool hasEwmh = false;
    int screen = 0;
    xcb_window_t root = XCB_WINDOW_NONE;
    bool hasScreenSaver = false;
    bool hasClientIds = false; // X-Resource 1.2: the server's record of each client's process
    uint32_t resourceIdMask = 0;
    xcb_atom_t compoundText = XCB_ATOM_NONE;

    ~Connection()
    {
        if (hasEwmh)
            xcb_ewmh_connection_wipe(&ewmh);
        if (xcb)
            xcb_disconnect(xcb);
    }

    bool isBroken() const { return xcb_connection_has_error(xcb) != 0; }

    // Errors of requests without replies arrive as events; nothing else is selected.
    void drainEvents() const
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(xcb))
            std::free(event);
    }

    std::optional<xcb_window_t> activeWindow()
    {
        xcb_window_t window = XCB_WINDOW_NONE;
        xcb_generic_error_t* error = nullptr;
        const bool ok = xcb_ewmh_get_active_window_reply(
                            &ewmh, xcb_ewmh_get_active_window(&ewmh, screen), &window, &error)
            != 0;
        discard(error);
        if (!ok || window == XCB_WINDOW_NONE)
            return std::nullopt;
        return window;
    }

    bool windowsProperty(xcb_get_property_cookie_t cookie, std::vector<xcb_window_t>& out)
    {
        xcb_ewmh_get_windows_reply_t reply {};
        xcb_generic_error_t* error = nullptr;
        const bool ok = xcb_ewmh_get_windows_reply(&ewmh, cookie, &reply, &error) != 0;
        discard(error);
        if (!ok)
            return false;
        out.assign(reply.windows, reply.windows + reply.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&reply);
        return true;
    }

    // The host process of each window's client as the server read it from the client's
    // socket, in one request; windows of clients over the network are left out.
    QHash<uint32_t, qint64> clientProcesses(const std::vector<xcb_window_t>& windows)
    {
        QHash<uint32_t, qint64> byClient;
        if (!hasClientIds || windows.empty())
            return byClient;
        std::vector<xcb_res_client_id_spec_t> specs;
        QHash<uint32_t, bool> asked;
        for (xcb_window_t window : windows) {
            const uint32_t client = window & ~resourceIdMask;
            if (asked.contains(client))
                continue;
            asked.insert(client, true);
            specs.push_back({ window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID });
        }
        xcb_generic_error_t* error = nullptr;
        xcb_res_query_client_ids_reply_t* reply = xcb_res_query_client_ids_reply(
            xcb, xcb_res_query_client_ids(xcb, static_cast<uint32_t>(specs.size()), specs.data()), &error);
        discard(error);
        if (!reply)
            return byClient;
        for (xcb_res_client_id_value_iterator_t it = xcb_res_query_client_ids_ids_iterator(reply); it.rem;
             xcb_res_client_id_value_next(&it)) {
            if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)
                || xcb_res_client_id_value_value_length(it.data) < 1)
                continue;
            const uint32_t pid = xcb_res_client_id_value_value(it.data)[0];
            if (pid > 0 && pid <= static_cast<uint32_t>(std::numeric_limits<qint32>::max()))
                byClient.insert(it.data->spec.client & ~resourceIdMask, pid);
        }
        std::free(reply);
        return byClient;
    }

    std::optional<qint64> clientProcess(const QHash<uint32_t, qint64>& byClient, xcb_window_t window) const
    {
        const auto it = byClient.constFind(window & ~resourceIdMask);
        if (it == byClient.constEnd())
            return std::nullopt;
        return *it;
    }
};

const QString X11WindowSystem::lockScreenName = QStringLiteral("loginwindow");
const QString X11WindowSystem::lockScreenTitle = QStringLiteral("屏幕已锁定");
const QString X11WindowSystem::ownApplicationName = QStringLiteral("Pallamo");

qint64 X11WindowSystem::Environment::currentProcess()
{
    return ::getpid();
}

X11WindowSystem::Environment X11WindowSystem::Environment::current()
{
    Environment environment;
    environment.display = qEnvironmentVariable("DISPLAY");
    environment.isWayland = WaylandBackendChoice::isWaylandSession();
    return environment;
}

X11WindowSystem::X11WindowSystem(Environment environment, Services services)
    : m_environment(std::move(environment))
    , m_services(std::move(services))
{
    if (!m_services.namer)
        m_services.namer = std::make_shared<ApplicationNamer>();
}

SessionBusReadings& X11WindowSystem::session()
{
    // Connects to the buses at first need, so a desktop that never needs them never does.
    if (!m_services.session)
        m_services.session = std::make_shared<SessionBusReadings>();
    return *m_services.session;
}

X11WindowSystem::~X11WindowSystem() = default;

X11WindowSystem::Connection* X11WindowSystem::connection()
{
    if (m_environment.display.isEmpty())
        return nullptr;
    if (m_connection && !m_connection->isBroken())
        return m_connection.get();
    m_connection.reset();

    auto opened = std::make_unique<Connection>();
    const QByteArray display = m_environment.display.toLocal8Bit();
    opened->xcb = xcb_connect(display.constData(), &opened->screen);
    if (opened->isBroken()) {
        // Asked again at every tick: say it once per outage.
        if (!m_connectFailed)
            qCWarning(lcX11Capture, "connect failed display=%s", display.constData());
        m_connectFailed = true;
        return nullptr;
    }
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(opened->xcb, &opened->ewmh);
    opened->hasEwmh = xcb_ewmh_init_atoms_replies(&opened->ewmh, cookies, nullptr) != 0;
    if (!opened->hasEwmh || opened->screen < 0 || opened->screen >= opened->ewmh.nb_screens) {
        if (!m_connectFailed)
            qCWarning(lcX11Capture, "connect failed display=%s reason=atoms", display.constData());
        m_connectFailed = true;
        return nullptr;
    }
    if (m_connectFailed)
        qCInfo(lcX11Capture, "connected display=%s", display.constData());
    m_connectFailed = false;
    opened->root = opened->ewmh.screens[opened->screen]->root;
    const xcb_query_extension_reply_t* screenSaver = xcb_get_extension_data(opened->xcb, &xcb_screensaver_id);
    opened->hasScreenSaver = screenSaver && screenSaver->present;
    opened->resourceIdMask = xcb_get_setup(opened->xcb)->resource_id_mask;
    const xcb_query_extension_reply_t* resource = xcb_get_extension_data(opened->xcb, &xcb_res_id);
    if (resource && resource->present) {
        xcb_res_query_version_reply_t* version
            = xcb_res_query_version_reply(opened->xcb, xcb_res_query_version(opened->xcb, 1, 2), nullptr);
        opened->hasClientIds = version
            && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
        std::free(version);
    }
    xcb_intern_atom_reply_t* compound
        = xcb_intern_atom_reply(opened->xcb, xcb_intern_atom(opened->xcb, 0, 13, "COMPOUND_TEXT"), nullptr);
    if (compound)
        opened->compoundText = compound->atom;
    std::free(compound);
    m_connection = std::move(opened);
    return m_connection.get();
}

std::optional<CaptureSessionProblem> X11WindowSystem::sessionProblem()
{
    if (m_environment.display.isEmpty()) {
        return m_environment.isWayland ? CaptureSessionProblem::waylandWindowUnreadable
                                       : CaptureSessionProblem::noDisplay;
    }
    Connection* x = connection();
    if (!x) {
        return m_environment.isWayland ? CaptureSessionProblem::waylandWindowUnreadable
                                       : CaptureSessionProblem::displayUnreachable;
    }
    x->drainEvents();
    // Under Wayland the X server only knows its own clients; without an active X window
    // the front application is out of sight, not absent.
    if (m_environment.isWayland && !x->activeWindow())
        return CaptureSessionProblem::waylandWindowUnreadable;
    return std::nullopt;
}

std::optional<double> X11WindowSystem::secondsSinceLastInput()
{
    Connection* x = connection();
    if (!x)
        return std::nullopt;
    if (x->hasScreenSaver) {
        xcb_generic_error_t* error = nullptr;
        xcb_screensaver_query_info_reply_t* reply
            = xcb_screensaver_query_info_reply(x->xcb, xcb_screensaver_query_info(x->xcb, x->root), &error);
        discard(error);
        if (reply) {
            const double seconds = reply->ms_since_user_input / 1000.0;
            std::free(reply);
            m_idleUnreadableLogged = false;
            return seconds;
        }
    }
    // The desktop's own idle service knows too; without any answer the time is unknown,
    // never "just now".
    if (const std::optional<double> seconds = session().secondsSinceLastInput())
        return seconds;
    if (!m_idleUnreadableLogged)
        qCWarning(lcX11Capture, "idle time unavailable screensaver_extension=%s", x->hasScreenSaver ? "failed" : "missing");
    m_idleUnreadableLogged = true;
    return std::nullopt;
}

std::optional<FrontApplication> X11WindowSystem::frontApplication()
{
    Connection* x = connection();
    if (!x)
        return std::nullopt;
    m_locked = session().isSessionLocked().value_or(false);
    if (m_locked) {
        FrontApplication lockScreen;
        lockScreen.localizedName = lockScreenName;
        return lockScreen;
    }
    const std::optional<xcb_window_t> active = x->activeWindow();
    if (!active)
        return std::nullopt;

    const xcb_get_property_cookie_t pidCookie = xcb_ewmh_get_wm_pid(&x->ewmh, *active);
    const xcb_get_property_cookie_t classCookie = xcb_icccm_get_wm_class(x->xcb, *active);
    const xcb_get_property_cookie_t machineCookie = xcb_icccm_get_wm_client_machine(x->xcb, *active);

    FrontApplication application;
    application.focusedWindow = *active;

    // The server's record wins: a sandboxed client writes its number inside the sandbox.
    uint32_t pid = 0;
    xcb_generic_error_t* error = nullptr;
    if (xcb_ewmh_get_wm_pid_reply(&x->ewmh, pidCookie, &pid, &error) && pid > 0
        && pid <= static_cast<uint32_t>(std::numeric_limits<qint32>::max()))
        application.processIdentifier = static_cast<qint32>(pid);
    discard(error);
    if (const std::optional<qint64> host = x->clientProcess(x->clientProcesses({ *active }), *active))
        application.processIdentifier = static_cast<qint32>(*host);

    // A window shown from another machine names a process of that machine (or the local
    // relay that carries it): here the number would name an unrelated local process.
    xcb_icccm_get_text_property_reply_t machine {};
    error = nullptr;
    if (xcb_icccm_get_wm_client_machine_reply(x->xcb, machineCookie, &machine, &error)) {
        const QString host = QString::fromLocal8Bit(machine.name, static_cast<qsizetype>(machine.name_len));
        if (!isLocalHost(host))
            application.processIdentifier.reset();
        xcb_icccm_get_text_property_reply_wipe(&machine);
    }
    discard(error);

    QString className;
    QString instanceName;
    xcb_icccm_get_wm_class_reply_t wmClass {};
    error = nullptr;
    if (xcb_icccm_get_wm_class_reply(x->xcb, classCookie, &wmClass, &error)) {
        className = QString::fromLocal8Bit(wmClass.class_name ? wmClass.class_name : "");
        instanceName = QString::fromLocal8Bit(wmClass.instance_name ? wmClass.instance_name : "");
        application.bundleIdentifier = nonEmpty(className.isEmpty() ? instanceName : className);
        xcb_icccm_get_wm_class_reply_wipe(&wmClass);
    }
    discard(error);

    if (application.processIdentifier && *application.processIdentifier == m_environment.ownProcess) {
        application.localizedName = ownApplicationName;
        return application;
    }
    ApplicationNamer::Window window;
    if (application.processIdentifier)
        window.processIdentifier = *application.processIdentifier;
    window.instance = instanceName;
    window.className = className;
    application.localizedName = m_services.namer->name(window).displayName;
    return application;
}

std::optional<std::vector<WindowListEntry>> X11WindowSystem::windowList(std::optional<qint32> owner)
{
    Connection* x = connection();
    if (!x)
        return std::nullopt;

    // The stacking list runs bottom to top; the plain list, when it is all there is, has
    // no order to speak of.
    std::vector<xcb_window_t> windows;
    if (x->windowsProperty(xcb_ewmh_get_client_list_stacking(&x->ewmh, x->screen), windows))
        std::reverse(windows.begin(), windows.end());
    else if (!x->windowsProperty(xcb_ewmh_get_client_list(&x->ewmh, x->screen), windows))
        return std::nullopt;

    std::vector<xcb_get_property_cookie_t> pidCookies;
    pidCookies.reserve(windows.size());
    for (xcb_window_t window : windows)
        pidCookies.push_back(xcb_ewmh_get_wm_pid(&x->ewmh, window));
    const QHash<uint32_t, qint64> hostProcesses = x->clientProcesses(windows);

    struct Pending {
        xcb_window_t window;
        std::optional<qint64> pid;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_get_property_cookie_t type;
        xcb_get_property_cookie_t state;
    };
    std::vector<Pending> pending;
    for (size_t i = 0; i < windows.size(); ++i) {
        uint32_t pid = 0;
        xcb_generic_error_t* error = nullptr;
        std::optional<qint64> ownerPID;
        if (xcb_ewmh_get_wm_pid_reply(&x->ewmh, pidCookies[i], &pid, &error))
            ownerPID = pid;
        discard(error);
        if (const std::optional<qint64> host = x->clientProcess(hostProcesses, windows[i]))
            ownerPID = host;
        if (owner && ownerPID != *owner)
            continue;
        const xcb_window_t window = windows[i];
        pending.push_back(Pending { window, ownerPID, xcb_get_window_attributes(x->xcb, window),
            xcb_get_geometry(x->xcb, window), xcb_ewmh_get_wm_window_type(&x->ewmh, window),
            xcb_ewmh_get_wm_state(&x->ewmh, window) });
    }

    std::vector<WindowListEntry> entries;
    entries.reserve(pending.size());
    for (const Pending& p : pending) {
        xcb_generic_error_t* error = nullptr;
        xcb_get_window_attributes_reply_t* attributes
            = xcb_get_window_attributes_reply(x->xcb, p.attributes, &error);
        discard(error);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);

        error = nullptr;
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(x->xcb, p.geometry, &error);
        discard(error);

        bool desktopElement = false;
        bool ordinary = true; // no type at all counts as an ordinary window
        xcb_ewmh_get_atoms_reply_t types {};
        error = nullptr;
        if (xcb_ewmh_get_wm_window_type_reply(&x->ewmh, p.type, &types, &error)) {
            if (types.atoms_len > 0) {
                const xcb_atom_t type = types.atoms[0];
                desktopElement = type == x->ewmh._NET_WM_WINDOW_TYPE_DESKTOP
                    || type == x->ewmh._NET_WM_WINDOW_TYPE_DOCK;
                ordinary = type == x->ewmh._NET_WM_WINDOW_TYPE_NORMAL;
            }
            xcb_ewmh_get_atoms_reply_wipe(&types);
        }
        discard(error);

        bool hidden = false;
        xcb_ewmh_get_atoms_reply_t states {};
        error = nullptr;
        if (xcb_ewmh_get_wm_state_reply(&x->ewmh, p.state, &states, &error)) {
            for (uint32_t i = 0; i < states.atoms_len; ++i)
                hidden = hidden || states.atoms[i] == x->ewmh._NET_WM_STATE_HIDDEN;
            xcb_ewmh_get_atoms_reply_wipe(&states);
        }
        discard(error);

        if (!viewable || hidden || desktopElement) {
            std::free(geometry);
            continue;
        }
        WindowListEntry entry;
        entry.windowID = p.window;
        entry.ownerPID = p.pid;
        entry.layer = ordinary ? 0 : 1;
        if (geometry) {
            entry.width = geometry->width;
            entry.height = geometry->height;
        }
        std::free(geometry);
        entries.push_back(entry);
    }
    return entries;
}

std::optional<QString> X11WindowSystem::windowName(quint32 windowID)
{
    Connection* x = connection();
    if (!x)
        return std::nullopt;
    const xcb_get_property_cookie_t netName = xcb_ewmh_get_wm_name(&x->ewmh, windowID);
    const xcb_get_property_cookie_t legacyName = xcb_icccm_get_wm_name(x->xcb, windowID);

    std::optional<QString> name;
    xcb_ewmh_get_utf8_strings_reply_t utf8 {};
    xcb_generic_error_t* error = nullptr;
    if (xcb_ewmh_get_wm_name_reply(&x->ewmh, netName, &utf8, &error)) {
        // A blank modern name leaves the word to the legacy one.
        const QString text = QString::fromUtf8(utf8.strings, static_cast<qsizetype>(utf8.strings_len));
        if (!PlanningText::isBlank(text))
            name = text;
        xcb_ewmh_get_utf8_strings_reply_wipe(&utf8);
    }
    discard(error);

    xcb_icccm_get_text_property_reply_t text {};
    error = nullptr;
    if (xcb_icccm_get_wm_name_reply(x->xcb, legacyName, &text, &error)) {
        if (!name) {
            const auto length = static_cast<qsizetype>(text.name_len);
            const QByteArray bytes(text.name, length);
            if (text.encoding == x->ewmh.UTF8_STRING)
                name = nonEmpty(QString::fromUtf8(bytes));
            else if (text.encoding == x->compoundText && x->compoundText != XCB_ATOM_NONE)
                name = nonEmpty(CompoundText::decode(bytes));
            else
                name = nonEmpty(QString::fromLatin1(bytes));
        }
        xcb_icccm_get_text_property_reply_wipe(&text);
    }
    discard(error);
    return name;
}

std::optional<QString> X11WindowSystem::accessibilityWindowTitle(
    const FrontApplication& application, std::optional<quint32> mainWindow)
{
    // The lock screen has no window of its own here; it is titled as what it shows.
    if (m_locked && application.localizedName == lockScreenName && !application.focusedWindow)
        return lockScreenTitle;
    for (const std::optional<quint32>& window : { application.focusedWindow, mainWindow }) {
        if (!window)
            continue;
        if (std::optional<QString> name = PlanningText::trimmedOrNil(windowName(*window)))
            return name;
    }
    return std::nullopt;
}

std::optional<qint64> X11WindowSystem::hostProcess(quint32 window)
{
    Connection* x = connection();
    if (!x)
        return std::nullopt;
    x->drainEvents();
    return x->clientProcess(x->clientProcesses({ window }), window);
}

// X11 lets every client read other clients' windows; there is nothing to grant.
bool X11WindowSystem::isScreenCapturePermitted()
{
    return true;
}

bool X11WindowSystem::isAccessibilityTrusted()
{
    return true;
}
