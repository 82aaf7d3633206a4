// Menu commands of the designer window that follow the selection and the
// settings: the page popup's child band and same-type items, the page
// tabs' popup, the File menu's order and recent files; and the zoom tool's
// right click, which zooms out instead of opening the menu.

#include "WindowFixture.h"

#include "zdClass_band.h"
#include "zdClass_memo.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>

#include <functional>

namespace {

// Extends the window fixture with helpers that find the form's actions by object name, list a
// menu's visible items, right-click the workspace at page coordinates and add a band through the
// bands popup.
struct Menus : windowtest::Window {
    // findChild returns nullptr when no action has this name, so a test that triggers the result
    // depends on the name existing.
    QAction* action(const char* Name) { return form->findChild<QAction*>(QString::fromLatin1(Name)); }
    // The visible items of a menu as it opens, by object name; separators
    // are "-".
    static QStringList shownItems(QMenu* Menu)
    {
        QStringList names;
        // Hidden actions are skipped, so an item's index is its position among the entries the
        // user actually sees.
        for (QAction* a : Menu->actions())
            if (a->isVisible())
                names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return names;
    }
    // A click on the workspace at page units, with the right button.
    void rightClickPage(long double X, long double Y)
    {
        // Page units become pixels by multiplying by the model's scale and rounding: at scale 1.5,
        // page X 100 lands on pixel 150.
        const long double s = model().Scale();
        QTest::mouseClick(form->Workspace(), Qt::RightButton, {},
                          QPoint(int(std::lround(double(X * s))), int(std::lround(double(Y * s)))));
    }
    TzdBand* addBand(const char* Item, const char* Name)
    {
        // The band is then looked up by Name. The result is nullptr if nothing has that name or
        // the object is not a TzdBand, which is why callers assert on it.
        form->BandsPopup()->findChild<QAction*>(QString::fromLatin1(Item))->trigger();
        return dynamic_cast<TzdBand*>(report.FindObject(QString::fromLatin1(Name)));
    }
};

} // namespace

TEST_F(Menus, AddChildBandSplicesANewBandBetweenTheBandAndItsChild)
{
    templatePages();
    open();
    model().SelectTab(2);
    TzdBand* master = addBand("BandItem6", "MasterData1");
    ASSERT_NE(master, nullptr);
    model().SetSelection({master});
    form->syncFromModel();
    // This aims at the band's middle: left plus half its width, top plus half its height.
    rightClickPage(master->GetAbsLeft() + master->Width() / 2, master->GetAbsTop() + master->Height() / 2);
    // The right click must leave the band selected, so the popup acts on the master band.
    ASSERT_EQ(model().Selection, (std::vector<TzdComponent*>{master}));
    auto* popup = child<QMenu>("PagePopup");
    ASSERT_TRUE(popup->isVisible());
    const QStringList items = shownItems(popup);
    // Index 1 is the second visible entry; on failure, the joined list shows the whole menu.
    EXPECT_EQ(items.indexOf(QStringLiteral("AddChildBandCmd")), 1) << items.join(u' ').toStdString();
    action("AddChildBandCmd")->trigger();
    popup->hide();
    TzdBand* first = master->Child();
    ASSERT_NE(first, nullptr);
    // Selecting the master again makes the second add act on the master, whatever the first add
    // left selected.
    model().SetSelection({master});
    form->syncFromModel();
    action("AddChildBandCmd")->trigger();
    TzdBand* second = master->Child();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // The second child is spliced in directly below the master, so the chain runs master, second,
    // first.
    EXPECT_EQ(second->Child(), first);
    EXPECT_TRUE(model().Modified);
}

TEST_F(Menus, SelectSameTypeTakesTheParentsOrThePagesObjectsOfThatClass)
{
    TzdReportPage* page = templatePages();
    open();
    model().SelectTab(2);
    TzdBand* title = addBand("BandItem0", "ReportTitle1");
    TzdBand* master = addBand("BandItem6", "MasterData1");
    ASSERT_TRUE(title && master);
    // Each memo starts 60 units after the previous one and is 50 wide, so the memos sit at x 0,
    // 60, 120 and 180 without overlapping.
    int x = 0;
    const auto memo = [&](TzdBand* Band, const char* Name, TzdComponent* M) {
        M->SetParent(Band);
        M->SetName(QString::fromLatin1(Name));
        M->SetBounds(x, 0, 50, 10);
        x += 60;
        return M;
    };
    TzdComponent* a = memo(master, "MemoA", new TzdMemoView(&report));
    TzdComponent* b = memo(master, "MemoB", new TzdMemoView(&report));
    memo(master, "SysMemo", new TzdSysMemoView(&report));
    TzdComponent* c = memo(title, "MemoC", new TzdMemoView(&report));
    (void)page;
    // The memos were attached directly rather than through the form's commands, so the model's
    // object list is rebuilt before anything is selected.
    model().RebuildObjects();
    model().SetSelection({a});
    form->syncFromModel();
    // The point (5, 3) past MemoA's corner lies inside its 50 x 10 bounds.
    rightClickPage(a->GetAbsLeft() + 5, a->GetAbsTop() + 3);
    auto* popup = child<QMenu>("PagePopup");
    const QStringList items = shownItems(popup);
    EXPECT_EQ(items.indexOf(QStringLiteral("SelectAllOfTypeCmd")), items.indexOf(QStringLiteral("SelectAllCmd")) + 1);
    action("SelectAllOfTypeCmd")->trigger();
    popup->hide();
    // SysMemo is left out because it is another class. MemoC is left out because its parent is the
    // title band, not the master band.
    EXPECT_EQ(model().Selection, (std::vector<TzdComponent*>{a, b}));
    model().SetSelection({a});
    form->syncFromModel();
    action("SelectAllOfTypeOnPageCmd")->trigger();
    std::vector<TzdComponent*> onPage = model().Selection;
    // Both lists are sorted by pointer, so only membership is compared and the order of the
    // page-wide selection does not matter.
    std::sort(onPage.begin(), onPage.end());
    std::vector<TzdComponent*> expected{a, b, c};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(onPage, expected);
    // The report is not inherited: no reset items.
    EXPECT_FALSE(items.contains(QStringLiteral("ResetToParentCmd")));
}

TEST_F(Menus, ARightClickOnAPageTabOpensTheTabPopup)
{
    templatePages();
    open();
    model().SelectTab(2);
    auto* tabs = child<QTabBar>("PageTabs");
    // The menu event the platform sends for a right click.
    const QPoint at = tabs->tabRect(2).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, tabs->mapToGlobal(at));
    QApplication::sendEvent(tabs, &menuEvent);
    auto* popup = child<QMenu>("TabPopup");
    ASSERT_TRUE(popup->isVisible());
    // The exact list also proves that no separator is visible in this popup.
    EXPECT_EQ(shownItems(popup), (QStringList{QStringLiteral("NewPageCmd"), QStringLiteral("NewDialogCmd"),
                                              QStringLiteral("DeletePageCmd"), QStringLiteral("PageSettingsCmd")}));
    const int pages = report.GetPageCount();
    action("NewPageCmd")->trigger();
    popup->hide();
    EXPECT_EQ(report.GetPageCount(), pages + 1);
}

TEST_F(Menus, TheFileMenuListsTheRecentFilesNewestFirstAndOneOfThemOpens)
{
    templatePages();
    open();
    // A separate report containing the page "Jina" is saved as b.zd3. Finding "Jina" later proves
    // that this file was the one opened.
    TzdReport other;
    auto* page = new TzdReportPage(&other);
    page->SetName(QStringLiteral("Jina"));
    page->SetParent(&other);
    other.SaveToFile(path("b.zd3"));
    // The list's last entry is the newest, so the menu must show b.zd3 first.
    model().RecentFiles = {path("a.zd3"), path("b.zd3")};
    auto* file = child<QMenu>("FileMenu");
    // Emitting aboutToShow builds the menu's items without popping the menu up.
    QMetaObject::invokeMethod(file, "aboutToShow");
    const QStringList items = shownItems(file);
    // items.value returns an empty string past either end, so a missing entry fails the comparison
    // instead of reading out of range.
    const qsizetype preview = items.indexOf(QStringLiteral("PreviewCmd"));
    EXPECT_EQ(items.value(preview + 1), QStringLiteral("PageSettingsCmd"));
    EXPECT_EQ(items.value(preview + 2), QStringLiteral("-"));
    EXPECT_EQ(items.value(preview + 3), QStringLiteral("RecentFile0"));
    EXPECT_EQ(items.value(preview + 5), QStringLiteral("-"));
    EXPECT_EQ(items.value(preview + 6), QStringLiteral("ExitCmd"));
    auto* newest = file->findChild<QAction*>(QStringLiteral("RecentFile0"));
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->text(), path("b.zd3"));
    newest->trigger();
    EXPECT_NE(report.FindObject(QStringLiteral("Jina")), nullptr);
    // Opened again, the menu is rebuilt, not added to.
    QMetaObject::invokeMethod(file, "aboutToShow");
    // Equal separator counts show that the recent-file block was replaced, not appended a second
    // time.
    EXPECT_EQ(shownItems(file).count(QStringLiteral("-")), items.count(QStringLiteral("-")));
}

TEST_F(Menus, TheZoomToolsRightClickZoomsOutAndOpensNoMenu)
{
    templatePages();
    open();
    model().SelectTab(2);
    model().SetScale(2);
    // This click selects the zoom tool, which turns a right click into a zoom-out.
    QTest::mouseClick(child<QToolButton>("ZoomToolB"), Qt::LeftButton);
    // As the platform delivers a right click: the press, the menu event,
    // the release.
    TDesignerWorkspace* ws = form->Workspace();
    const QPoint at(40, 40);
    QTest::mousePress(ws, Qt::RightButton, {}, at);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, ws->mapToGlobal(at));
    QApplication::sendEvent(ws, &menuEvent);
    QTest::mouseRelease(ws, Qt::RightButton, {}, at);
    // The right click halves the scale from 2 to 1, and the press–menu–release sequence opens no
    // popup.
    EXPECT_NEAR(double(model().Scale()), 1.0, 1e-9);
    EXPECT_FALSE(child<QMenu>("PagePopup")->isVisible());
    QTest::mouseClick(form->Workspace(), Qt::LeftButton, {}, QPoint(20, 20));
    // A left click with the zoom tool doubles the scale back to 2.
    EXPECT_NEAR(double(model().Scale()), 2.0, 1e-9);
}

// View > Toolbars: each item is ticked while its bar or window is shown,
// and choosing it hides or shows it.
TEST_F(Menus, TheToolbarsItemsAreTickedWhileTheirWindowsAreShown)
{
    open();
    auto* toolbars = form->findChild<QMenu*>(QStringLiteral("ToolbarsMenu"));
    ASSERT_NE(toolbars, nullptr);
    const auto ticked = [&](const char* name) {
        // The menu is popped up before its ticks are read, matching what a user sees when opening
        // it.
        toolbars->popup(form->mapToGlobal(QPoint(10, 10)));
        const bool on = action(name)->isChecked();
        toolbars->hide();
        return on;
    };
    // Each item is toggled twice, so its bar is shown again before the next name is checked.
    for (const char* name : {"StandardTBCmd", "TextTBCmd", "InspectorTBCmd", "ReportTreeTBCmd"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ticked(name));
        action(name)->trigger();
        EXPECT_FALSE(ticked(name));
        action(name)->trigger();
        EXPECT_TRUE(ticked(name));
    }
}

// The report the designer opens with joins the recent files kept in the
// settings (as the newest), instead of the settings replacing it.
TEST_F(Menus, TheReportOpenedWithIsTheNewestOfTheStoredRecentFiles)
{
    {
        // The settings file lists a.zd3 and b.zd3 comma-separated under the form's group. The
        // inner scope closes the file before the form reads it.
        QFile ini(path("ZazaDuzudi.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Form5.TzdDesignerForm]\nScale=1\nWorkspaceColor=16777215\nRecentFiles=" +
                  path("a.zd3").toUtf8() + "," + path("b.zd3").toUtf8() + "\n");
    }
    templatePages();
    report.SaveToFile(path("c.zd3"));
    // Loading the saved file sets report.FileName, which is the path the designer opens with.
    ASSERT_TRUE(report.LoadFromFile(path("c.zd3")));
    ASSERT_EQ(report.FileName, path("c.zd3"));
    open();
    // c.zd3 is appended last, making it the newest, after the stored a and b.
    EXPECT_EQ(model().RecentFiles, (QStringList{path("a.zd3"), path("b.zd3"), path("c.zd3")}));
    auto* file = child<QMenu>("FileMenu");
    QMetaObject::invokeMethod(file, "aboutToShow");
    auto* newest = file->findChild<QAction*>(QStringLiteral("RecentFile0"));
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->text(), path("c.zd3"));
    // Written back on closing, it is there the next time.
    ASSERT_TRUE(form->close());
    form.reset();
    // With the file name cleared, c.zd3 can reach the second open only through the stored
    // settings.
    report.FileName.clear();
    open();
    // The list is unchanged: c.zd3 appears once and is not duplicated.
    EXPECT_EQ(model().RecentFiles, (QStringList{path("a.zd3"), path("b.zd3"), path("c.zd3")}));
}
