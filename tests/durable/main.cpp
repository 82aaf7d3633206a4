// The saves run as in the program: a QApplication (offscreen) with the
// program's title, the report library's units started, and a
// configuration folder of the run's own.
#include "Application.h"
#include "KnihovnaSestav.h"
#include "../TestUtil.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const TestConfigFolder config;
    QApplication app(argc, argv);
    plat::Application().SetTitle(QStringLiteral("Sorvamet"));
    const zd::ReportLibraryUnits units;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
