#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The system-wide keyboard shortcuts: each name has a combination stored per user (its
// default until the user records another; an empty one means removed), a state the
// desktop gives it, and an action that runs when the chord is released. Main thread only.
class GlobalShortcutRegistry : public QObject {
    Q_OBJECT
public:
    enum class Status {
        active, // the desktop delivers the chord to us
        taken, // another program holds it
        unsupported, // this desktop offers no global shortcuts
    };

    static constexpr const char* newTodo = "pallamo.shortcut.newTodo";
    static constexpr const char* quickTimeBlockNote = "pallamo.shortcut.quickTimeBlockNote";
    static QStringList names();

    static QKeySequence defaultShortcut(const QString& name);
    // What the settings page shows beside a shortcut; empty for active.
    static QString statusText(Status status);
    // Why a recorded chord is refused, or none when it may be stored: it needs Ctrl, Alt
    // or Super, and Ctrl with a letter alone is refused.
    static std::optional<QString> recordingRefusal(const QKeySequence& sequence);

    using QObject::QObject;
    ~GlobalShortcutRegistry() override;

    // The running application's registry once the signed-in runtime started it; null
    // before and after.
    static GlobalShortcutRegistry* shared();
    static void setShared(GlobalShortcutRegistry* registry);

    // The stored combination (empty when removed).
    virtual QKeySequence shortcut(const QString& name) const = 0;
    // The combination as the desktop writes it ("Ctrl+Alt+Shift+M"); empty when removed.
    virtual QString description(const QString& name) const = 0;
    virtual Status status(const QString& name) const = 0;
    // Stores a combination (empty removes it) and registers it again. Answers the refusal
    // text when the chord is refused (nothing stored), else none.
    virtual std::optional<QString> setShortcut(const QString& name, const QKeySequence& sequence) = 0;
    // Brings both names back to their defaults.
    virtual void restoreDefaults() = 0;
    // Registers the stored combinations with the desktop; a second call does nothing.
    virtual void start() = 0;
    // Gives every combination back to the desktop.
    virtual void stop() = 0;

Q_SIGNALS:
    void shortcutChanged(const QString& name);
    // The chord of `name` was used (on release).
    void activated(const QString& name);
};
