#pragma once

#include <QApplication>

// The one application object of a widget benchmark, offscreen unless told otherwise.
inline void ensureBenchApplication()
{
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "ui_bench";
        static char* argv[] = { name, nullptr };
        return new QApplication(argc, argv);
    }();
    (void)application;
}
