// The desktop tests start as the program starts (ProgramStart: the
// platform's real dialogs speaking Czech, the program's title and the report
// library's units), on the X server desktop-run.sh made. With a window
// manager on that desktop the tests of stacking and focus run; without one
// (NO_WINDOW_MANAGER=1) the test of the focus on a bare X server.
#include "CupsSandbox.h"
#include "Desktop.h"
#include "ProgramStart.h"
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
        std::fputs("desktop_tests: run on an X server (tests/tools/desktop-run.sh)\n", stderr);
        return 1;
    }
    for (const char* tool : {"xdotool", "xprop"}) {
        if (!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            continue;
        std::fprintf(stderr, "desktop_tests: %s is missing\n", tool);
        return qgetenv("CI") == "true" ? 1 : 77;
    }
    const ProgramStart start;
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(filter) == "*")
        // PreviewPlace wants a screen larger than the others' (its own CTest test).
        ::testing::GTEST_FLAG(filter) = desktop::HasWindowManager() ? "-*WithoutAWindowManager*:*PreviewPlace*"
                                                                    : "*WithoutAWindowManager*";
    const int status = RUN_ALL_TESTS();
    printtest::StopSandbox();
    return status;
}
