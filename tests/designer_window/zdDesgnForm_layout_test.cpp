// The tool windows' places in the settings: their names in the dock sites'
// layouts, a layout kept under the names they had before, and the designer
// opened on a prepared page, which leaves the two trees where they open.

#include "WindowFixture.h"
#include "../TestUtil.h"

#include "IniFiles.h"
#include "Modal.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdDesgnForm.h"
#include "zdDock.h"

#include <QDataStream>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using windowtest::Window;

const char* const kStandardNames[] = {"zdObjectInspector", "zdDataTreeForm", "zdReportTreeForm", "zdWatchForm"};
const char* const kFormerNames[] = {"ObjectInspector", "DataTreeForm", "ReportTreeForm", "WatchForm"};

// A name as a dock site's saved layout holds it.
QByteArray streamed(const char* Name)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream << QString::fromLatin1(Name);
    return out;
}

// The saved layout of a dock site in the settings file.
QByteArray siteLayout(TzdReport& Report, const char* Site)
{
    auto ini = Report.OpenSettingsFile();
    return QByteArray::fromHex(
        ini->ReadString(QStringLiteral("Dock5.") + QString::fromLatin1(Site), QStringLiteral("Data2005"), QString())
            .toLatin1());
}

// The designer writes the layouts of its dock sites naming its tool windows
// by their standard names.
TEST_F(Window, TheDockLayoutsNameTheToolWindowsByTheirStandardNames)
{
    open();
    for (const char* name : kStandardNames)
        EXPECT_NE(form->findChild<QDockWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_TRUE(form->close());
    form.reset();
    const struct {
        const char* site;
        std::vector<const char*> names;
    } cases[] = {{"LeftDockSite2", {"zdObjectInspector", "zdReportTreeForm"}},
                 {"RightDockSite", {"zdDataTreeForm"}},
                 {"CodeDockSite", {"zdWatchForm"}}};
    for (const auto& c : cases) {
        const QByteArray layout = siteLayout(report, c.site);
        for (const char* name : c.names)
            EXPECT_TRUE(layout.contains(streamed(name))) << c.site << " " << name;
    }
}

// A tool window that goes by another name than its standard one leaves the
// four dock sites out of the settings; the rest is written as ever.
TEST_F(Window, TheDockSitesAreKeptOnlyWhileTheToolWindowsHaveTheirStandardNames)
{
    for (const char* name : kStandardNames) {
        QFile::remove(path("ZazaDuzudi.ini"));
        open();
        auto* tool = form->findChild<QDockWidget*>(QString::fromLatin1(name));
        ASSERT_NE(tool, nullptr) << name;
        tool->setObjectName(QString::fromLatin1(name) + QStringLiteral("1"));
        form->WriteSettings();
        tool->setObjectName(QString::fromLatin1(name));
        form.reset();
        const QByteArray text = fileBytes(path("ZazaDuzudi.ini"));
        EXPECT_FALSE(text.contains("[Dock5.")) << name;
        EXPECT_TRUE(text.contains("[Form5.TzdWatchForm]")) << name;
        EXPECT_TRUE(text.contains("[ToolBar5.StandardTB]")) << name;
    }
}

// A settings file written while the tool windows went by other names (the
// object inspector and the report tree tabbed together in their site)
// brings the layout back, and is written again under the standard names.
TEST_F(Window, ALayoutKeptUnderTheFormerNamesComesBack)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(SORVAMET_SOURCE_DIR "/tests/designer_window/data/former_tool_window_names.ini"),
                            path("ZazaDuzudi.ini")));
    QFile::setPermissions(path("ZazaDuzudi.ini"), QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = siteLayout(report, "LeftDockSite2");
    ASSERT_TRUE(before.contains(streamed("ObjectInspector")));
    ASSERT_TRUE(before.contains(streamed("ReportTreeForm")));
    for (int round = 0; round < 2; ++round) {
        open();
        auto* site = form->findChild<TzdDockSite*>(QStringLiteral("LeftDockSite2"));
        auto* inspector = form->findChild<QDockWidget*>(QStringLiteral("zdObjectInspector"));
        auto* reportTree = form->findChild<QDockWidget*>(QStringLiteral("zdReportTreeForm"));
        ASSERT_TRUE(site && inspector && reportTree);
        EXPECT_EQ(inspector->parentWidget(), site) << round;
        EXPECT_EQ(site->tabifiedDockWidgets(inspector), QList<QDockWidget*>{reportTree}) << round;
        EXPECT_EQ(form->findChild<QDockWidget*>(QStringLiteral("zdDataTreeForm"))->parentWidget(),
                  form->findChild<TzdDockSite*>(QStringLiteral("RightDockSite")))
            << round;
        EXPECT_TRUE(form->close());
        form.reset();
        for (const char* site : {"LeftDockSite1", "LeftDockSite2", "RightDockSite", "CodeDockSite"}) {
            const QByteArray layout = siteLayout(report, site);
            for (const char* former : kFormerNames)
                EXPECT_FALSE(layout.contains(streamed(former))) << site << " " << former;
        }
        EXPECT_TRUE(siteLayout(report, "LeftDockSite2").contains(streamed("zdReportTreeForm")));
        EXPECT_TRUE(siteLayout(report, "CodeDockSite").contains(streamed("zdWatchForm")));
    }
}

// The designer opened on a prepared page reads the inspector's place but
// leaves the data tree and the report tree where they open (the data tree
// on the right, the report tree under the inspector's first place), shown;
// the designer of the whole report takes their places from the settings.
TEST_F(Window, APreparedPageLeavesTheTreesWhereTheyOpen)
{
    zd::startDesignerFormUnit();
    auto* page = new TzdReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->SetParent(&report);
    QFile ini(path("ZazaDuzudi.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Form5.TzdDesignerForm]\nWorkspaceColor=16777215\nScale=1\n"
              "[Form5.TzdObjectInspector]\nWidth=170\nDock5=LeftDockSite1\n"
              "[Form5.TzdDataTreeForm]\nWidth=150\nVisible=0\nDock5=LeftDockSite2\n"
              "[Form5.TzdReportTreeForm]\nWidth=150\nDock5=RightDockSite\n");
    ini.close();
    struct Places {
        QString inspector, dataTree, reportTree;
        bool dataTreeHidden = false;
    };
    const auto siteOf = [](QDockWidget* Tool) {
        return Tool && Tool->parentWidget() ? Tool->parentWidget()->objectName() : QStringLiteral("(none)");
    };
    const auto openAndSee = [&](const std::function<void()>& Open) {
        Places seen;
        bool ran = false;
        plat::ScopedModalRunner runner([&](QDialog& Dialog) {
            auto* shown = Dialog.findChild<TzdDesignerForm*>();
            if (!shown)
                return 0;
            Dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
            ran = true;
            seen.inspector = siteOf(shown->findChild<QDockWidget*>(QStringLiteral("zdObjectInspector")));
            auto* dataTree = shown->findChild<QDockWidget*>(QStringLiteral("zdDataTreeForm"));
            seen.dataTree = siteOf(dataTree);
            seen.dataTreeHidden = dataTree && dataTree->isHidden();
            seen.reportTree = siteOf(shown->findChild<QDockWidget*>(QStringLiteral("zdReportTreeForm")));
            Dialog.reject();
            return 0;
        });
        Open();
        EXPECT_TRUE(ran);
        return seen;
    };

    const Places prepared = openAndSee([&] { report.EditPreparedPage(); });
    EXPECT_EQ(prepared.inspector, QStringLiteral("LeftDockSite1"));
    EXPECT_EQ(prepared.dataTree, QStringLiteral("RightDockSite"));
    EXPECT_FALSE(prepared.dataTreeHidden);
    EXPECT_EQ(prepared.reportTree, QStringLiteral("LeftDockSite2"));
    // Closing it writes no settings: the designer of the report finds them.
    const Places designed = openAndSee([&] { report.Design(true, false); });
    EXPECT_EQ(designed.inspector, QStringLiteral("LeftDockSite1"));
    EXPECT_EQ(designed.dataTree, QStringLiteral("LeftDockSite2"));
    EXPECT_TRUE(designed.dataTreeHidden);
    EXPECT_EQ(designed.reportTree, QStringLiteral("RightDockSite"));
}

} // namespace
