// The program's windows on a real (virtual) X server, with the report
// library started as the program starts it and a configuration folder of
// the tests' own.
#include "Application.h"
#include "KnihovnaSestav.h"
#include "../TestUtil.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    const TestConfigFolder config;
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fputs("app_xvfb_tests: run on an X server (tests/tools/desktop-run.sh) with QT_QPA_PLATFORM=xcb\n", stderr);
        return 1;
    }
    plat::Application().SetTitle(QStringLiteral("Sorvamet"));
    zd::ReportLibraryUnits reportLibrary;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
