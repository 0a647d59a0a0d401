#pragma once

#include <QApplication>

// The one application object of the widget benchmarks, offscreen unless told otherwise: a
// process may hold only one. Never destroyed, so nothing a bench leaves (windows, input
// devices) outlives it at exit.
inline QApplication& ensureBenchApplication()
{
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "ui_bench";
        static char* argv[] = { name, nullptr };
        return new QApplication(argc, argv);
    }();
    return *application;
}
