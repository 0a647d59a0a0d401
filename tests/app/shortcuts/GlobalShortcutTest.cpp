#include "app/shortcuts/GlobalShortcutCenter.h"
#include "app/shortcuts/StoredGlobalShortcutRegistry.h"

#include "app/preferences/PreferenceStore.h"
#include "app/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString newTodo = QLatin1String(GlobalShortcutRegistry::newTodo);
const QString note = QLatin1String(GlobalShortcutRegistry::quickTimeBlockNote);

class FakeBackend : public GlobalKeyBackend {
public:
    void bind(const std::vector<Binding>& bindings) override
    {
        ++binds;
        last = bindings;
    }
    GlobalKeyState state(const QString& name) const override
    {
        const auto it = states.find(name);
        return it == states.end() ? GlobalKeyState::active : it->second;
    }
    void press(const QString& name) { Q_EMIT released(name); }

    int binds = 0;
    std::vector<Binding> last;
    std::map<QString, GlobalKeyState> states;
};

QKeySequence keys(const char* text)
{
    return QKeySequence::fromString(QLatin1String(text), QKeySequence::PortableText);
}

} // namespace

TEST(GlobalShortcutRulesTest, RecordingNeedsAModifierAndMoreThanCtrlWithALetter)
{
    struct Case {
        const char* chord;
        bool refused;
    };
    const std::vector<Case> cases {
        { "Ctrl+Alt+Shift+T", false },
        { "Alt+Shift+N", false },
        { "Meta+Space", false },
        { "Ctrl+F5", false },
        { "Ctrl+Shift+T", false },
        { "Ctrl+T", true },
        { "Shift+T", true },
        { "T", true },
        { "F5", true },
        { "Ctrl+K, Ctrl+C", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlobalShortcutRegistry::recordingRefusal(keys(c.chord)).has_value(), c.refused) << c.chord;
    EXPECT_EQ(GlobalShortcutRegistry::recordingRefusal(keys("Ctrl+T")),
        QStringLiteral("请使用包含 Ctrl、Alt 或 Super 的组合，且不要只用 Ctrl 加字母。"));
    EXPECT_FALSE(GlobalShortcutRegistry::recordingRefusal(QKeySequence())) << "removing is allowed";
    EXPECT_EQ(GlobalShortcutRegistry::statusText(GlobalShortcutRegistry::Status::taken),
        QStringLiteral("已被其他程序占用。"));
    EXPECT_EQ(GlobalShortcutRegistry::statusText(GlobalShortcutRegistry::Status::unsupported),
        QStringLiteral("此桌面不提供全局快捷键。"));
}

TEST(GlobalShortcutRulesTest, FormerDefaultsMoveOnceAndChoicesStay)
{
    struct Case {
        std::optional<QString> storedTodo;
        std::optional<QString> storedNote;
        QString todoAfter;
        QString noteAfter;
    };
    const std::vector<Case> cases {
        { QStringLiteral("Alt+Shift+T"), QStringLiteral("Alt+Shift+N"), QStringLiteral("Ctrl+Alt+Shift+T"),
            QStringLiteral("Ctrl+Alt+Shift+M") },
        { QStringLiteral("Ctrl+Alt+T"), QStringLiteral("Alt+Shift+M"), QStringLiteral("Ctrl+Alt+T"),
            QStringLiteral("Alt+Shift+M") },
        { QString(), std::nullopt, QString(), QStringLiteral("Ctrl+Alt+Shift+M") }, // removed stays removed
    };
    for (const Case& c : cases) {
        PreferenceStore defaults;
        if (c.storedTodo)
            defaults.setValue(newTodo, PreferenceValue(*c.storedTodo));
        if (c.storedNote)
            defaults.setValue(note, PreferenceValue(*c.storedNote));
        GlobalShortcutCenter::migrateDefaults(defaults);
        StoredGlobalShortcutRegistry registry(defaults, std::make_unique<FakeBackend>());
        EXPECT_EQ(registry.shortcut(newTodo).toString(QKeySequence::PortableText), c.todoAfter);
        EXPECT_EQ(registry.shortcut(note).toString(QKeySequence::PortableText), c.noteAfter);
        EXPECT_EQ(defaults.integerValue(QLatin1String(GlobalShortcutCenter::defaultsVersionKey)), 1);
    }
    PreferenceStore migrated;
    migrated.setValue(
        QLatin1String(GlobalShortcutCenter::defaultsVersionKey), PreferenceValue(std::int64_t { 1 }));
    migrated.setValue(newTodo, PreferenceValue(QStringLiteral("Alt+Shift+T")));
    GlobalShortcutCenter::migrateDefaults(migrated);
    EXPECT_EQ(migrated.stringValue(newTodo), QStringLiteral("Alt+Shift+T")) << "the migration runs once";
}

TEST(GlobalShortcutRegistryTest, StoresRebindsAndReportsTheDesktopsState)
{
    PreferenceStore defaults;
    auto backend = std::make_unique<FakeBackend>();
    FakeBackend* fake = backend.get();
    StoredGlobalShortcutRegistry registry(defaults, std::move(backend));
    std::vector<QString> changed;
    QObject::connect(&registry, &GlobalShortcutRegistry::shortcutChanged,
        [&](const QString& name) { changed.push_back(name); });

    EXPECT_EQ(registry.description(note), QStringLiteral("Ctrl+Alt+Shift+M"));
    registry.start();
    registry.start();
    EXPECT_EQ(fake->binds, 1) << "a second start does nothing";
    ASSERT_EQ(fake->last.size(), 2u);
    EXPECT_EQ(fake->last[0].sequence, keys("Ctrl+Alt+Shift+T"));

    EXPECT_TRUE(registry.setShortcut(newTodo, keys("Ctrl+T")));
    EXPECT_EQ(registry.shortcut(newTodo), keys("Ctrl+Alt+Shift+T")) << "a refused chord is not stored";
    EXPECT_FALSE(registry.setShortcut(newTodo, keys("Alt+Meta+J")));
    EXPECT_EQ(defaults.stringValue(newTodo), QStringLiteral("Meta+Alt+J"));
    EXPECT_EQ(fake->binds, 2);
    EXPECT_FALSE(registry.setShortcut(note, QKeySequence()));
    EXPECT_TRUE(registry.shortcut(note).isEmpty());
    EXPECT_EQ(registry.description(note), QString());

    fake->states[newTodo] = GlobalKeyState::taken;
    EXPECT_EQ(registry.status(newTodo), GlobalShortcutRegistry::Status::taken);

    registry.restoreDefaults();
    EXPECT_EQ(registry.shortcut(newTodo), keys("Ctrl+Alt+Shift+T"));
    EXPECT_EQ(registry.shortcut(note), keys("Ctrl+Alt+Shift+M"));
    EXPECT_EQ(changed, (std::vector { newTodo, note, newTodo, note }));
}

class GlobalShortcutCenterTest : public StoreFixture { };

TEST_F(GlobalShortcutCenterTest, ChordsOpenTheQuickCapturePanelUntilStopped)
{
    auto store = makeStore();
    PreferenceStore& defaults = store->userDefaults();
    auto backend = std::make_unique<FakeBackend>();
    FakeBackend* fake = backend.get();
    StoredGlobalShortcutRegistry registry(defaults, std::move(backend));
    GlobalShortcutCenter center(*store, registry);
    center.start();

    fake->press(newTodo);
    ASSERT_TRUE(store->globalCaptureRequest());
    ASSERT_TRUE(store->globalCaptureRequest()->asTodo());
    EXPECT_EQ(store->globalCaptureRequest()->asTodo()->composer,
        (DayPlanComposerState { QString(), std::nullopt, DayPlanDestination::task, std::nullopt }));

    store->setGlobalCaptureRequest(std::nullopt);
    center.stop();
    EXPECT_TRUE(fake->last.empty()) << "stopping gives the chords back";
    fake->press(newTodo);
    EXPECT_FALSE(store->globalCaptureRequest());
}
