#include "app/shortcuts/StoredGlobalShortcutRegistry.h"

#include "app/preferences/PreferenceStore.h"

namespace {

GlobalShortcutRegistry::Status toStatus(GlobalKeyState state)
{
    switch (state) {
    case GlobalKeyState::active:
        return GlobalShortcutRegistry::Status::active;
    case GlobalKeyState::taken:
        return GlobalShortcutRegistry::Status::taken;
    case GlobalKeyState::unsupported:
        return GlobalShortcutRegistry::Status::unsupported;
    }
    return GlobalShortcutRegistry::Status::unsupported;
}

QString portalDescription(const QString& name)
{
    if (name == QLatin1String(GlobalShortcutRegistry::newTodo))
        return QStringLiteral("新建待办");
    return QStringLiteral("当前时间块备注");
}

} // namespace

StoredGlobalShortcutRegistry::StoredGlobalShortcutRegistry(
    PreferenceStore& defaults, std::unique_ptr<GlobalKeyBackend> backend, QObject* parent)
    : GlobalShortcutRegistry(parent)
    , m_defaults(defaults)
    , m_backend(backend ? std::move(backend) : std::make_unique<UnsupportedGlobalKeyBackend>())
{
    connect(m_backend.get(), &GlobalKeyBackend::released, this, [this](const QString& name) {
        if (m_started)
            Q_EMIT activated(name);
    });
    connect(m_backend.get(), &GlobalKeyBackend::stateChanged, this, &GlobalShortcutRegistry::shortcutChanged);
}

StoredGlobalShortcutRegistry::~StoredGlobalShortcutRegistry() = default;

std::unique_ptr<GlobalShortcutRegistry> StoredGlobalShortcutRegistry::forThisDesktop(
    PreferenceStore& defaults)
{
    return std::make_unique<StoredGlobalShortcutRegistry>(defaults, GlobalKeyBackends::forThisSession());
}

QKeySequence StoredGlobalShortcutRegistry::shortcut(const QString& name) const
{
    const std::optional<QString> stored = m_defaults.stringValue(name);
    if (!stored)
        return defaultShortcut(name);
    return QKeySequence::fromString(*stored, QKeySequence::PortableText);
}

QString StoredGlobalShortcutRegistry::description(const QString& name) const
{
    return shortcut(name).toString(QKeySequence::NativeText);
}

GlobalShortcutRegistry::Status StoredGlobalShortcutRegistry::status(const QString& name) const
{
    return toStatus(m_backend->state(name));
}

std::optional<QString> StoredGlobalShortcutRegistry::setShortcut(
    const QString& name, const QKeySequence& sequence)
{
    if (!names().contains(name))
        return QStringLiteral("未知的快捷键。");
    if (std::optional<QString> refusal = recordingRefusal(sequence))
        return refusal;
    m_defaults.setValue(name, PreferenceValue(sequence.toString(QKeySequence::PortableText)));
    rebind();
    Q_EMIT shortcutChanged(name);
    return std::nullopt;
}

void StoredGlobalShortcutRegistry::restoreDefaults()
{
    for (const QString& name : names())
        m_defaults.remove(name);
    rebind();
    for (const QString& name : names())
        Q_EMIT shortcutChanged(name);
}

void StoredGlobalShortcutRegistry::start()
{
    if (m_started)
        return;
    m_started = true;
    rebind();
}

void StoredGlobalShortcutRegistry::stop()
{
    if (!m_started)
        return;
    m_started = false;
    m_backend->bind({});
}

void StoredGlobalShortcutRegistry::rebind()
{
    if (!m_started)
        return;
    std::vector<GlobalKeyBackend::Binding> bindings;
    for (const QString& name : names())
        bindings.push_back({ name, shortcut(name), portalDescription(name) });
    m_backend->bind(bindings);
}
