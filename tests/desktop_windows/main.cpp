// The program's windows on a desktop with a window manager (openbox): the
// report library started as the program starts it, a configuration folder
// of the tests' own. The X tools that measure the windows must be there:
// without them the program skips (77), under CI it fails.
#include "Application.h"
#include "KnihovnaSestav.h"
#include "../TestUtil.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    const bool ci = qgetenv("CI") == "true";
    for (const char* tool : {"xwininfo", "xprop", "xdotool", "fc-list", "fc-scan", "setxkbmap"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "desktop_windows_tests: no %s\n", tool);
            return ci ? 1 : 77;
        }
    const TestConfigFolder config;
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fputs("desktop_windows_tests: run on a desktop (tests/tools/desktop-run.sh)\n", stderr);
        return 1;
    }
    plat::Application().SetTitle(QStringLiteral("Sorvamet"));
    zd::ReportLibraryUnits reportLibrary;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
