#pragma once
// The one application object of the benchmark program: every case that
// needs windows or the GUI's font cache asks for it here, so that the cases
// run in any order within one process.

#include <QApplication>

namespace bench {

inline QApplication& application()
{
    static int argc = 1;
    static char name[] = "sorvamet_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

} // namespace bench
