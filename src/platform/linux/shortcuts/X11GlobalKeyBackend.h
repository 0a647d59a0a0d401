#pragma once

#include "platform/linux/shortcuts/GlobalKeyBackend.h"

#include <QByteArray>
#include <QSocketNotifier>

#include <map>
#include <memory>

struct xcb_connection_t;

// Global chords on an X11 display over a connection of our own: each chord's keycodes are
// grabbed on the root window with and without Lock and NumLock; a grab refused with
// BadAccess reads taken. Auto-repeat is made detectable so one press gives one release;
// the grabs are made again when the keyboard mapping changes.
class X11GlobalKeyBackend : public GlobalKeyBackend {
    Q_OBJECT
public:
    // `display` empty: $DISPLAY. A display that cannot be opened leaves every state
    // unsupported.
    explicit X11GlobalKeyBackend(const QByteArray& display = {}, QObject* parent = nullptr);
    ~X11GlobalKeyBackend() override;

    bool isConnected() const;
    void bind(const std::vector<Binding>& bindings) override;
    GlobalKeyState state(const QString& name) const override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    void readEvents();
    void grabAll();
};
