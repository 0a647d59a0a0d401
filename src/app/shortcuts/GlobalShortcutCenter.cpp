#include "app/shortcuts/GlobalShortcutCenter.h"

#include "app/preferences/PreferenceStore.h"
#include "app/store/AppStore.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShortcutCenter, "app.pallamo.Pallamo.GlobalShortcut")

namespace {

// The combinations of the first generation of defaults.
struct FormerDefault {
    const char* name;
    const char* former;
};
constexpr FormerDefault formerDefaults[] = {
    { GlobalShortcutRegistry::newTodo, "Alt+Shift+T" },
    { GlobalShortcutRegistry::quickTimeBlockNote, "Alt+Shift+N" },
};

} // namespace

GlobalShortcutCenter::GlobalShortcutCenter(AppStore& store, GlobalShortcutRegistry& registry, QObject* parent)
    : QObject(parent)
    , m_store(&store)
    , m_registry(registry)
{
}

void GlobalShortcutCenter::migrateDefaults(PreferenceStore& defaults)
{
    if (defaults.integerValue(QLatin1String(defaultsVersionKey)).value_or(0) >= currentDefaultsVersion)
        return;
    for (const FormerDefault& entry : formerDefaults) {
        const QString name = QLatin1String(entry.name);
        const std::optional<QString> stored = defaults.stringValue(name);
        if (stored && !stored->isEmpty()
            && QKeySequence::fromString(*stored, QKeySequence::PortableText)
                == QKeySequence::fromString(QLatin1String(entry.former), QKeySequence::PortableText))
            defaults.setValue(name,
                PreferenceValue(
                    GlobalShortcutRegistry::defaultShortcut(name).toString(QKeySequence::PortableText)));
    }
    defaults.setValue(
        QLatin1String(defaultsVersionKey), PreferenceValue(std::int64_t { currentDefaultsVersion }));
}

void GlobalShortcutCenter::start()
{
    if (m_running)
        return;
    m_running = true;
    qCInfo(lcShortcutCenter, "global shortcuts started");
    m_connection
        = connect(&m_registry, &GlobalShortcutRegistry::activated, this, [this](const QString& name) {
              if (name == QLatin1String(GlobalShortcutRegistry::newTodo)) {
                  qCInfo(lcShortcutCenter, "new Todo shortcut invoked");
                  if (m_store)
                      m_store->requestGlobalDayPlanComposer(DayPlanDestination::task, std::nullopt);
              } else if (name == QLatin1String(GlobalShortcutRegistry::quickTimeBlockNote)) {
                  qCInfo(lcShortcutCenter, "quick note shortcut invoked");
                  if (m_store)
                      m_store->requestCurrentTimeBlockNote(m_store->now());
              }
          });
    m_registry.start();
}

void GlobalShortcutCenter::stop()
{
    if (!m_running)
        return;
    m_running = false;
    disconnect(m_connection);
    m_registry.stop();
}

void GlobalShortcutCenter::restoreDefaults() { m_registry.restoreDefaults(); }
