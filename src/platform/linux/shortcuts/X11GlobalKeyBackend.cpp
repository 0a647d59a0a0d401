#include "platform/linux/shortcuts/X11GlobalKeyBackend.h"

#include "platform/linux/shortcuts/X11KeySymbols.h"

#include <QLoggingCategory>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
// The C header names a member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <set>

Q_LOGGING_CATEGORY(lcX11Shortcuts, "app.pallamo.Pallamo.GlobalShortcut.x11")

namespace {

constexpr xcb_keysym_t numLockKeysym = 0xff7f;

struct Grab {
    xcb_keycode_t keycode;
    uint16_t modifiers;
};

} // namespace

struct X11GlobalKeyBackend::Private {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_key_symbols_t* symbols = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
    std::vector<Binding> bindings;
    std::map<QString, GlobalKeyState> states;
    // Each binding's grabbed chords (without the Lock/NumLock variants).
    std::map<QString, std::vector<Grab>> grabs;
    uint16_t numLockMask = 0;
    // The chord being held: its binding and the key that must be released.
    std::optional<std::pair<QString, xcb_keycode_t>> held;

    bool connected() const { return connection && !xcb_connection_has_error(connection); }
};

X11GlobalKeyBackend::X11GlobalKeyBackend(const QByteArray& display, QObject* parent)
    : GlobalKeyBackend(parent)
    , d(std::make_unique<Private>())
{
    int screenNumber = 0;
    d->connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (!d->connected()) {
        qCInfo(lcX11Shortcuts, "no X11 display for global shortcuts");
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(d->connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return;
    d->root = screens.data->root;
    d->symbols = xcb_key_symbols_alloc(d->connection);

    // One press held down gives one press and one release, not a stream of both.
    xcb_xkb_use_extension_reply_t* xkb
        = xcb_xkb_use_extension_reply(d->connection, xcb_xkb_use_extension(d->connection, 1, 0), nullptr);
    if (xkb && xkb->supported) {
        std::free(xcb_xkb_per_client_flags_reply(d->connection,
            xcb_xkb_per_client_flags(d->connection, XCB_XKB_ID_USE_CORE_KBD,
                XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
            nullptr));
    }
    std::free(xkb);

    d->notifier
        = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(d->connection), QSocketNotifier::Read);
    connect(d->notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
}

X11GlobalKeyBackend::~X11GlobalKeyBackend()
{
    d->notifier.reset();
    if (d->symbols)
        xcb_key_symbols_free(d->symbols);
    if (d->connection)
        xcb_disconnect(d->connection);
}

bool X11GlobalKeyBackend::isConnected() const { return d->connected() && d->root != XCB_NONE; }

GlobalKeyState X11GlobalKeyBackend::state(const QString& name) const
{
    if (!isConnected())
        return GlobalKeyState::unsupported;
    const auto it = d->states.find(name);
    return it == d->states.end() ? GlobalKeyState::active : it->second;
}

void X11GlobalKeyBackend::bind(const std::vector<Binding>& bindings)
{
    d->bindings = bindings;
    if (!isConnected())
        return;
    grabAll();
}

void X11GlobalKeyBackend::grabAll()
{
    xcb_connection_t* c = d->connection;
    for (const auto& [name, grabs] : d->grabs) {
        for (const Grab& grab : grabs) {
            for (const uint16_t extra : { uint16_t(0), uint16_t(XCB_MOD_MASK_LOCK), d->numLockMask,
                     uint16_t(XCB_MOD_MASK_LOCK | d->numLockMask) })
                xcb_ungrab_key(c, grab.keycode, d->root, grab.modifiers | extra);
        }
    }
    d->grabs.clear();
    d->held.reset();

    d->numLockMask = 0;
    if (d->symbols) {
        xcb_keycode_t* numLock = xcb_key_symbols_get_keycode(d->symbols, numLockKeysym);
        xcb_get_modifier_mapping_reply_t* mapping
            = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
        if (numLock && mapping) {
            const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping);
            const int perModifier = mapping->keycodes_per_modifier;
            for (int modifier = 0; modifier < 8; ++modifier) {
                for (int i = 0; i < perModifier; ++i) {
                    for (const xcb_keycode_t* n = numLock; *n != XCB_NO_SYMBOL; ++n) {
                        if (codes[modifier * perModifier + i] == *n && *n != 0)
                            d->numLockMask = uint16_t(1 << modifier);
                    }
                }
            }
        }
        std::free(numLock);
        std::free(mapping);
    }

    std::map<QString, GlobalKeyState> previous = d->states;
    d->states.clear();
    for (const Binding& binding : d->bindings) {
        d->states[binding.name] = GlobalKeyState::active;
        if (binding.sequence.isEmpty())
            continue;
        const std::optional<X11KeySymbols::Chord> chord = X11KeySymbols::chord(binding.sequence);
        xcb_keycode_t* keycodes
            = (chord && d->symbols) ? xcb_key_symbols_get_keycode(d->symbols, chord->keysym) : nullptr;
        if (!keycodes) {
            // A key this keyboard cannot type is one nobody can press.
            d->states[binding.name] = GlobalKeyState::taken;
            continue;
        }
        std::vector<Grab> made;
        bool taken = false;
        std::set<xcb_keycode_t> distinct;
        for (const xcb_keycode_t* k = keycodes; *k != XCB_NO_SYMBOL; ++k)
            distinct.insert(*k);
        std::free(keycodes);
        for (const xcb_keycode_t keycode : distinct) {
            for (const uint16_t extra : { uint16_t(0), uint16_t(XCB_MOD_MASK_LOCK), d->numLockMask,
                     uint16_t(XCB_MOD_MASK_LOCK | d->numLockMask) }) {
                xcb_generic_error_t* error = xcb_request_check(c,
                    xcb_grab_key_checked(c, 1, d->root, chord->modifiers | extra, keycode,
                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
                if (error) {
                    taken = taken || error->error_code == XCB_ACCESS;
                    std::free(error);
                } else {
                    made.push_back({ keycode, uint16_t(chord->modifiers | extra) });
                }
            }
        }
        if (taken || made.empty()) {
            for (const Grab& grab : made)
                xcb_ungrab_key(c, grab.keycode, d->root, grab.modifiers);
            d->states[binding.name] = GlobalKeyState::taken;
            continue;
        }
        // Every keycode, for the release match and the ungrab.
        std::vector<Grab>& kept = d->grabs[binding.name];
        for (const xcb_keycode_t keycode : distinct)
            kept.push_back({ keycode, chord->modifiers });
    }
    xcb_flush(c);
    for (const auto& [name, state] : d->states) {
        const auto before = previous.find(name);
        if (before == previous.end() || before->second != state)
            Q_EMIT stateChanged(name);
    }
}

void X11GlobalKeyBackend::readEvents()
{
    if (!d->connected())
        return;
    const uint16_t ignored = XCB_MOD_MASK_LOCK | d->numLockMask;
    bool remap = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(d->connection)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
            const uint16_t modifiers = press->state & ~ignored & 0xff;
            for (const auto& [name, grabs] : d->grabs) {
                for (const Grab& grab : grabs) {
                    if (grab.keycode == press->detail && grab.modifiers == modifiers)
                        d->held = std::make_pair(name, press->detail);
                }
            }
        } else if (type == XCB_KEY_RELEASE) {
            const auto* release = reinterpret_cast<xcb_key_release_event_t*>(event);
            if (d->held && d->held->second == release->detail) {
                const QString name = d->held->first;
                d->held.reset();
                Q_EMIT released(name);
            }
        } else if (type == XCB_MAPPING_NOTIFY) {
            auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
            if (d->symbols)
                xcb_refresh_keyboard_mapping(d->symbols, mapping);
            remap = remap || mapping->request != XCB_MAPPING_POINTER;
        }
        std::free(event);
    }
    if (remap)
        grabAll();
    if (xcb_connection_has_error(d->connection)) {
        d->notifier.reset();
        for (const Binding& binding : d->bindings)
            Q_EMIT stateChanged(binding.name);
    }
}
