#pragma once

#include <QCoreApplication>

// The one application object of the app benchmarks: every bench that needs an event loop
// shares it, since a process may hold only one.
inline QCoreApplication& benchCoreApplication()
{
    static int argc = 1;
    static char name[] = "app_bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}
