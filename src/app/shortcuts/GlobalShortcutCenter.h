#pragma once

#include "app/shortcuts/GlobalShortcutRegistry.h"

#include <QObject>
#include <QPointer>

#include <functional>

class AppStore;
class PreferenceStore;

// Turns each use of the two global shortcuts into a request to the central store (the
// quick-capture panel's todo composer, or a note on the current time block), and moves
// users off the former default combinations once.
class GlobalShortcutCenter : public QObject {
    Q_OBJECT
public:
    static constexpr const char* defaultsVersionKey = "pallamo.globalShortcutDefaultsVersion";
    static constexpr int currentDefaultsVersion = 1;

    GlobalShortcutCenter(AppStore& store, GlobalShortcutRegistry& registry, QObject* parent = nullptr);

    // Former defaults (Alt+Shift+T, Alt+Shift+N) become the current ones, once.
    static void migrateDefaults(PreferenceStore& defaults);

    void start();
    void stop();
    void restoreDefaults();

private:
    QPointer<AppStore> m_store;
    GlobalShortcutRegistry& m_registry;
    QMetaObject::Connection m_connection;
    bool m_running = false;
};
