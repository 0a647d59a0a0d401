#pragma once

#include "ShellStoreFixture.h"

#include "app/account/AccountSessionController.h"
#include "ui/shell/PallamoApp.h"

#include <memory>

// The program over a fixture's store, started as at launch: without account settings, without
// following the system's sleep.
struct ShellProgram {
    std::unique_ptr<AccountSessionController> account = AccountSessionController::unconfigured();
    std::unique_ptr<PallamoApp> app;

    explicit ShellProgram(ShellStoreFixture& f)
    {
        PallamoApp::Options options;
        options.observesSystemSleep = false;
        options.account = account.get();
        app = std::make_unique<PallamoApp>(*f.store, options);
        app->start();
    }
    ~ShellProgram() { app->quit(); }
    ShellProgram(const ShellProgram&) = delete;
    ShellProgram& operator=(const ShellProgram&) = delete;
};
