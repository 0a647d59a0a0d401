#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

enum class GlobalKeyState {
    active, // the desktop delivers the chord to us
    taken, // another program holds it
    unsupported, // this desktop offers no global shortcuts
};

// What a desktop offers to register system-wide chords. bind() replaces every earlier
// binding (an empty sequence registers nothing for its name); the backend reports each
// name's state and each use, once, on release. Main thread only.
class GlobalKeyBackend : public QObject {
    Q_OBJECT
public:
    struct Binding {
        QString name;
        QKeySequence sequence;
        QString description; // what the desktop may show for it
    };
    using QObject::QObject;
    virtual void bind(const std::vector<Binding>& bindings) = 0;
    virtual GlobalKeyState state(const QString& name) const = 0;

Q_SIGNALS:
    void stateChanged(const QString& name);
    void released(const QString& name);
};

// A desktop without global shortcuts.
class UnsupportedGlobalKeyBackend : public GlobalKeyBackend {
    Q_OBJECT
public:
    using GlobalKeyBackend::GlobalKeyBackend;
    void bind(const std::vector<Binding>&) override { }
    GlobalKeyState state(const QString&) const override { return GlobalKeyState::unsupported; }
};

class QDBusConnection;

namespace GlobalKeyBackends {

// The backend the session offers: on Wayland the desktop portal's GlobalShortcuts where
// `sessionBus` has it (grabs through Xwayland would only see Xwayland's windows), on X11
// grabs on `x11Display` (empty: $DISPLAY); otherwise none, and every state is unsupported.
std::unique_ptr<GlobalKeyBackend> forSession(
    bool wayland, const QDBusConnection& sessionBus, const QByteArray& x11Display = {});
// The same for this process's session.
std::unique_ptr<GlobalKeyBackend> forThisSession();

} // namespace GlobalKeyBackends
