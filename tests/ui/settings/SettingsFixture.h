#pragma once

#include "app/agent/CodexCompletionController.h"
#include "app/shortcuts/StoredGlobalShortcutRegistry.h"
#include "app/store/StoreTestSupport.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

// An agent event source that never delivers: the page only switches reminders.
class SilentCodexSource : public CodexEventSource {
public:
    bool start(Handler) override { return true; }
    void stop() override { }
};

// The settings page over a real store (temporary database file, in-memory preferences, fake
// sampler) inside a window of its own, so sheets have a window to cover.
class SettingsPageFixture : public StoreFixture {
public:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ReducedMotion::setOverride(true);
        // The agent's hooks file lives in the temporary home.
        qputenv("CODEX_HOME", home.filePath(QStringLiteral("codex")).toUtf8());
    }
    void TearDown() override
    {
        page = nullptr;
        window.reset();
        reminders.reset();
        registry.reset();
        store.reset();
        ReducedMotion::setOverride(std::nullopt);
    }

    void open(AppStore::Environment e)
    {
        e.openURL = [this](const QUrl& url) {
            openedURLs.push_back(url);
            return opensURLs;
        };
        store = std::make_unique<AppStore>(std::move(e));
        window = std::make_unique<QWidget>();
        window->resize(1100, 760);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        SettingsView::CategoryBinding binding { [this] { return remembered; },
            [this](SettingsCategory c) { remembered = c; } };
        SettingsView::Services services;
        services.checkForUpdates = [this] { return updateOutcome; };
        services.openURL = [this](const QUrl& url) {
            openedURLs.push_back(url);
            return true;
        };
        registry = std::make_unique<StoredGlobalShortcutRegistry>(
            preferences->standard(), std::make_unique<UnsupportedGlobalKeyBackend>());
        services.shortcuts = [this] { return registry.get(); };
        CodexCompletionController::Dependencies deps;
        deps.defaults = &preferences->standard();
        deps.source = std::make_unique<SilentCodexSource>();
        reminders = std::make_unique<CodexCompletionController>(std::move(deps));
        services.reminders = reminders.get();
        services.startDetached = [this](const QString& program, const QStringList& arguments) {
            started.push_back(QStringList { program } + arguments);
            return true;
        };
        services.dataFolders = [this] { return QStringList { home.filePath(QStringLiteral("share")) }; };
        services.chooseArchiveLocation = [this](const QString& suggested) -> std::optional<QString> {
            suggestedNames.push_back(suggested);
            return archiveLocation;
        };
        services.reveal = [this](const QString& file) { revealed.push_back(file); };
        page = new SettingsView(*store, binding, services, window.get());
        layout->addWidget(page);
        window->show();
        settle();
    }
    void open() { open(environment()); }

    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    }

    template <typename T> T* named(const QString& name) const
    {
        T* found = page->control<T>(name);
        EXPECT_TRUE(found) << qPrintable(name);
        return found;
    }

    SettingsActionRow* captureRow() const
    {
        for (auto* row : page->findChildren<SettingsActionRow*>()) {
            if (row->button()->text().contains(QStringLiteral("采集")))
                return row;
        }
        return nullptr;
    }

    std::unique_ptr<AppStore> store;
    std::unique_ptr<QWidget> window;
    SettingsView* page = nullptr;
    SettingsCategory remembered = SettingsCategory::recordingPrivacy;
    std::vector<QUrl> openedURLs;
    bool opensURLs = true;
    // What the update check answers.
    AppUpdateManualCheckResult updateOutcome = AppUpdateManualCheckResult::notConfigured;
    std::unique_ptr<GlobalShortcutRegistry> registry;
    std::unique_ptr<CodexCompletionController> reminders;
    std::vector<QStringList> started;
    std::vector<QString> suggestedNames;
    std::vector<QString> revealed;
    std::optional<QString> archiveLocation;
};
