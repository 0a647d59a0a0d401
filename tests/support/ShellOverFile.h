#pragma once

#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ShellPages.h"

#include <functional>
#include <memory>

// The real store and shell over a database file, for the tests and benchmarks that drive them
// as a user would: the clock and calendar given, preferences in memory, no online service or
// browser relay; capture runs only when a sampler is given.
namespace ShellOverFile {

inline AppStore::Environment environment(const QString& path, const QString& learningFolder,
    std::function<QDateTime()> clock, std::function<Calendar()> calendar,
    ActivityCaptureService::SampleFunction sample = {})
{
    AppStore::Environment e;
    e.openRepository = [path, clock, calendar] {
        return std::make_shared<SQLiteZedeRiviRepository>(
            path, SQLiteZedeRiviRepository::Environment { clock, calendar, nullptr, true });
    };
    e.preferences = PreferenceSuites::inMemory();
    e.clock = clock;
    e.calendar = calendar;
    e.onlineSuggestionClient = [] { return std::shared_ptr<OnlineTimeBlockDescriptionClient>(); };
    e.browserSocketPath.reset();
    e.projectLearningDirectory = learningFolder;
    e.startsCapture = static_cast<bool>(sample);
    if (sample)
        e.sample = std::move(sample);
    return e;
}

// The main window with the shell over `store`, 1280 by 800, on the time flow; the first
// shell's guide is behind this user, so its dim layer does not cover the day.
inline std::unique_ptr<MainWindow> window(AppStore& store)
{
    store.userDefaults().setValue(QStringLiteral("gettingStarted.firstShellGuide.v1.completed"), true);
    auto window = std::make_unique<MainWindow>();
    window->setShell(new AppShellView(store, ShellPages::standard(), nullptr, window.get()));
    window->resize(1280, 800);
    window->show();
    store.setSelectedSection(ShellSection::zedeRivi);
    return window;
}

} // namespace ShellOverFile
