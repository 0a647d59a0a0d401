#include "platform/linux/desktop/ApplicationNamer.h"

#include "platform/linux/ProcessName.h"
#include "platform/linux/ProcessSandbox.h"

namespace {

// Process numbers come back after a process ends; a bounded cache forgets them in time.
constexpr qsizetype cacheLimit = 512;

} // namespace

ApplicationNamer::ApplicationNamer(DesktopEntryIndex index, QString procRoot)
    : m_index(std::move(index))
    , m_procRoot(std::move(procRoot))
{
}

ApplicationNamer::Name ApplicationNamer::name(const Window& window)
{
    m_index.refreshIfChanged();
    if (m_cachedBuild != m_index.buildCount() || m_cache.size() >= cacheLimit) {
        m_cache.clear();
        m_cachedBuild = m_index.buildCount();
    }
    const QString key = QString::number(window.processIdentifier.value_or(0)) + QLatin1Char('\n')
        + window.instance + QLatin1Char('\n') + window.className;
    if (const auto it = m_cache.constFind(key); it != m_cache.constEnd())
        return *it;

    Name result;
    DesktopLookupKeys keys;
    keys.instance = window.instance;
    keys.className = window.className;
    if (window.processIdentifier) {
        const qint64 pid = *window.processIdentifier;
        result.sandboxId = ProcessSandbox::flatpakAppId(pid, m_procRoot);
        if (!result.sandboxId)
            result.sandboxId = ProcessSandbox::snapAppId(pid, m_procRoot);
        keys.sandboxId = result.sandboxId.value_or(QString());
        keys.commandLine = ProcessSandbox::commandLine(pid, m_procRoot);
    }
    std::optional<DesktopEntry> entry = m_index.find(keys);
    // A snap's entry is named after the snap alone when its app shares the snap's name.
    if (!entry && result.sandboxId && result.sandboxId->contains(QLatin1Char('_'))) {
        DesktopLookupKeys snapKeys;
        const QString snap = result.sandboxId->section(QLatin1Char('_'), 0, 0);
        snapKeys.sandboxId = snap + QLatin1Char('_') + snap;
        entry = m_index.find(snapKeys);
    }
    if (entry) {
        result.displayName = entry->name;
        result.desktopId = entry->id;
    } else if (!window.className.isEmpty()) {
        result.displayName = window.className;
    } else if (window.processIdentifier) {
        result.displayName = ProcessName::of(*window.processIdentifier, m_procRoot);
    }
    m_cache.insert(key, result);
    return result;
}
