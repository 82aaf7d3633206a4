// The designer on a virtual desktop (an X server with a window manager),
// with the report library started as the program starts it and a
// configuration folder of the tests' own. Exits 77 (skipped) without
// xdotool, which sends the keys and clicks, unless CI=true.
#include "Application.h"
#include "KnihovnaSestav.h"
#include "../TestUtil.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    const TestConfigFolder config;
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fputs("designer_desktop_tests: run on an X server (tests/tools/desktop-run.sh)\n", stderr);
        return 1;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::fputs("designer_desktop_tests: no xdotool\n", stderr);
        return qgetenv("CI") == "true" ? 1 : 77;
    }
    plat::Application().SetTitle(QStringLiteral("Sorvamet"));
    zd::ReportLibraryUnits reportLibrary;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
