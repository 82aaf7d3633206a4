// The application's tests run with a QApplication (offscreen) and the
// program's title, as the program itself starts, and with a configuration
// folder of their own, so that no test touches the user's settings. The
// print command's test starts the print tests' private CUPS scheduler, which
// is stopped when the run ends.
#include "Application.h"
#include "CupsSandbox.h"
#include "../TestUtil.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const TestConfigFolder config;
    QApplication app(argc, argv);
    plat::Application().SetTitle(QStringLiteral("Sorvamet"));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    printtest::StopSandbox();
    return result;
}
