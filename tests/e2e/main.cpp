// The end-to-end tests start as the program does: a QApplication (offscreen
// unless a display is given), the program's title and the report library's
// units, with a configuration folder of their own.
#include "Application.h"
#include "CupsSandbox.h"
#include "KnihovnaSestav.h"
#include "../TestUtil.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const TestConfigFolder config;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sorvamet Pro"));
    plat::Application().SetTitle(QStringLiteral("Sorvamet"));
    zd::ReportLibraryUnits reportLibrary;
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    printtest::StopSandbox();
    return status;
}
