#pragma once

#include "app/shortcuts/GlobalShortcutRegistry.h"
#include "platform/linux/shortcuts/GlobalKeyBackend.h"

#include <QKeySequence>

#include <map>
#include <memory>
#include <vector>

class PreferenceStore;

// The registry over the standard preferences and one desktop backend.
class StoredGlobalShortcutRegistry : public GlobalShortcutRegistry {
    Q_OBJECT
public:
    StoredGlobalShortcutRegistry(
        PreferenceStore& defaults, std::unique_ptr<GlobalKeyBackend> backend, QObject* parent = nullptr);
    ~StoredGlobalShortcutRegistry() override;

    // The backend this desktop offers: X11 grabs, the portal, or none.
    static std::unique_ptr<GlobalShortcutRegistry> forThisDesktop(PreferenceStore& defaults);

    QKeySequence shortcut(const QString& name) const override;
    QString description(const QString& name) const override;
    Status status(const QString& name) const override;
    std::optional<QString> setShortcut(const QString& name, const QKeySequence& sequence) override;
    void restoreDefaults() override;
    void start() override;
    void stop() override;

    GlobalKeyBackend& backend() const { return *m_backend; }

private:
    void rebind();

    PreferenceStore& m_defaults;
    std::unique_ptr<GlobalKeyBackend> m_backend;
    bool m_started = false;
};
