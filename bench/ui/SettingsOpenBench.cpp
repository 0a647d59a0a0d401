#include "BenchApplication.h"
#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/settings/SettingsNavigation.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellPages.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The settings command from the shown workbench to the painted settings page, and back.
// Goal: the page painted within 50 ms of Ctrl+,.

namespace {

QApplication& application()
{
    return ensureBenchApplication();
}

void SettingsOpenToPaintedPage(benchmark::State& state)
{
    application();
    ReducedMotion::setOverride(false);
    QTemporaryDir folder;
    AppStore::Environment e;
    const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
    e.openRepository = [path] { return std::make_shared<SQLiteZedeRiviRepository>(path); };
    e.preferences = PreferenceSuites::inMemory();
    e.startsCapture = false;
    e.session = [] { return SettingsPermissions::Session::x11; };
    e.notificationServiceAvailable = [] { return true; };
    e.browserExtensionConnected = [] { return false; };
    AppStore store(e);
    AppShellView shell(store, ShellPages::standard());
    shell.setWindowTitle(QStringLiteral("Pallamo"));
    shell.resize(1280, 800);
    shell.show();
    QApplication::processEvents();
    QImage image(shell.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        SettingsNavigation::open(store, {});
        shell.settingsView()->render(&image);
        benchmark::DoNotOptimize(image.bits());
        state.PauseTiming();
        store.setIsSettingsPresented(false);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(SettingsOpenToPaintedPage)->Unit(benchmark::kMillisecond);
