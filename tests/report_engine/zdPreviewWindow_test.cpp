// The preview window over reports the engine prepares, driven through the
// window's own controls and mouse.

#include "EngineFixture.h"

#include "zdPreview.h"
#include "zdPreviewForm.h"
#include "zdPreviewLink.h"
#include "zdPreviewTabs.h"
#include "zdReportWindows.h"
#include "zdSearchForm.h"
#include "zdVariables.h"
#include "ScriptedServices.h"
#include "../EventWait.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace enginetest;

namespace {

// Runs the fixture's start-up and the preview unit's start-up at most once per process: the static
// local is initialised on the first call only, so every Shown constructor can call this without
// starting either twice.
void startWindows()
{
    static const bool once = [] {
        Fixture::started();
        zd::startPreviewUnit();
        return true;
    }();
    (void)once;
}

// A report fixture that shows itself in a modeless preview window.
struct Shown : Fixture {
    // A QPointer, so it turns null by itself when the window is deleted elsewhere (a script
    // freeing the control, a test deleting it); later tests wait on exactly that.
    QPointer<TzdPreviewForm> form;
    // Captured by the member initialiser, which runs before the constructor body changes the
    // interval, so the destructor can put back the application's real value.
    int savedInterval = QApplication::doubleClickInterval();

    Shown()
    {
        startWindows();
        // Clicks of a test follow each other closely; none is a double click.
        QApplication::setDoubleClickInterval(1);
    }
    // Deletes the window first; if it is already gone the QPointer yields null and the delete does
    // nothing.
    ~Shown()
    {
        delete form.data();
        QApplication::setDoubleClickInterval(savedInterval);
    }

    // Shows the report in a non-modal, non-maximised window so ShowReport returns and the resize
    // below takes effect, then picks the visible preview window from the top-level widgets; if
    // several are visible, the last one found is kept.
    void show()
    {
        report.PreviewOptions()->Modal = false;
        report.PreviewOptions()->Maximized = false;
        report.OldStyleProgress = true;
        report.ShowProgress = false;
        report.ShowReport();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<TzdPreviewForm*>(w); f && f->isVisible())
                form = f;
        ASSERT_NE(form.data(), nullptr);
        form->resize(900, 700);
        // With zoom 1 and a fixed window size, page pixels passed to at() land on predictable
        // viewport points.
        form->Preview()->SetZoom(1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.data()));
    }

    TzdPreviewWorkspace* area() const { return form->Preview()->Workspace(); }

    // A point of prepared page Page (0-based, page pixels) on the page area.
    QPoint at(int Page, long double X, long double Y) const
    {
        // Maps page pixels to viewport pixels: the page's rectangle minus the scroll offsets, plus
        // the point scaled by zoom; e.g. page left 10, top 10, no scrolling, zoom 1 and (50, 30)
        // give (60, 40), the fraction truncated by int().
        const plat::TRect r = area()->PageBounds(Page);
        const long double zoom = area()->Zoom();
        return {int(r.Left - area()->HorzPosition() + X * zoom), int(r.Top - area()->VertPosition() + Y * zoom)};
    }

    void click(int Page, long double X, long double Y, Qt::MouseButton Button = Qt::LeftButton)
    {
        // Scrolls to the top first so the point computed by at() lies inside the visible viewport;
        // the events the click queues are then run before the test looks at the result.
        area()->SetVertPosition(0);
        QTest::mouseClick(area()->viewport(), Button, {}, at(Page, X, Y));
        QCoreApplication::processEvents();
    }

    QString shown() { return zdtool::dumpPages(*dynamic_cast<TzdPreviewPages*>(form->Preview()->PreviewPages())); }
};

// Counts the name with a space on each side, so it matches the name as a whole word of the dump
// rather than as part of a longer name.
int count(const QString& Dump, const QString& Name)
{
    return int(Dump.count(u' ' + Name + u' '));
}

// Groups A (rows 1, 2) and B (rows 3, 4) whose headers drill down.
void drillReport(Fixture& f)
{
    // Two groups keyed on G: since the headers drill down, the data rows stay hidden until a
    // header is opened, which is why the first test sees two headers and no MasterData1.
    auto* rows = new zdtool::RowsDataSet(&f.host, QStringLiteral("Rows"));
    f.report.DataSets()->AddDataSet(rows);
    rows->Fields = {QStringLiteral("G"), QStringLiteral("N")};
    rows->Rows = {{"A", 1}, {"A", 2}, {"B", 3}, {"B", 4}};
    auto* header = f.band<TzdGroupHeader>(QStringLiteral("GroupHeader1"), 0, 20);
    header->Condition = QStringLiteral("Rows.\"G\"");
    header->DrillDown = true;
    f.memo(header, QStringLiteral("GroupText"), 0, 0, 100, 20, QStringLiteral("[Rows.\"G\"]"));
    // The data band sits below the header band, so opened rows print under their group's header.
    auto* data = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 40, 20);
    data->SetDataSet(rows);
    f.memo(data, QStringLiteral("RowText"), 0, 0, 100, 20, QStringLiteral("[Rows.\"N\"]"));
}

} // namespace

TEST(PreviewWindow, ClickingADrillDownHeaderOpensAndClosesItsGroup)
{
    Shown s;
    drillReport(s);
    s.show();
    // Both groups are closed after the first preparation: two headers, no data rows.
    ASSERT_EQ(count(s.shown(), QStringLiteral("GroupHeader1")), 2);
    EXPECT_EQ(count(s.shown(), QStringLiteral("MasterData1")), 0);
    // The second header (group B) stands below the first.
    s.click(0, 50, 30);
    EXPECT_EQ(s.report.ToggledDrillNames, QStringList{QStringLiteral("GroupHeader1.2")});
    QString dump = s.shown();
    ASSERT_EQ(count(dump, QStringLiteral("MasterData1")), 2) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("\"3\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\"4\"")));
    // The same click again closes group B: the toggled list empties and the rows go.
    s.click(0, 50, 30);
    EXPECT_TRUE(s.report.ToggledDrillNames.isEmpty());
    EXPECT_EQ(count(s.shown(), QStringLiteral("MasterData1")), 0);
    // A right-button click opens no group.
    s.click(0, 50, 10, Qt::RightButton);
    EXPECT_EQ(count(s.shown(), QStringLiteral("MasterData1")), 0);
}

TEST(PreviewWindow, TheContextMenuOpensOverThePagesAndExpandsAndCollapsesAll)
{
    Shown s;
    drillReport(s);
    s.show();
    ASSERT_TRUE(s.form->ExpandMI->isVisible());
    ASSERT_TRUE(s.form->CollapseMI->isVisible());
    // Opens the menu at a point over the pages, clicks the chosen item at its centre and waits for
    // the menu to close; a failed ASSERT inside returns from this lambda only.
    auto chooseFromMenu = [&](QAction* item) {
        s.area()->SetVertPosition(0);
        // Through the window, as the platform delivers a right-click.
        const QPoint p = s.area()->viewport()->mapTo(s.form.data(), s.at(0, 200, 200));
        QTest::mouseClick(s.form->windowHandle(), Qt::RightButton, {}, p);
        ASSERT_TRUE(test::eventsUntil([&] { return s.form->RightMenu->isVisible(); }));
        QTest::mouseClick(s.form->RightMenu, Qt::LeftButton, {}, s.form->RightMenu->actionGeometry(item).center());
        ASSERT_TRUE(test::eventsUntil([&] { return !s.form->RightMenu->isVisible(); }));
    };
    chooseFromMenu(s.form->ExpandMI);
    // Expanding all opens both groups, so all four rows print; collapsing all hides them again
    // while both headers stay.
    EXPECT_EQ(count(s.shown(), QStringLiteral("MasterData1")), 4);
    chooseFromMenu(s.form->CollapseMI);
    EXPECT_EQ(count(s.shown(), QStringLiteral("MasterData1")), 0);
    EXPECT_EQ(count(s.shown(), QStringLiteral("GroupHeader1")), 2);
}

TEST(PreviewWindow, ClosingADetailPageTabKeepsTheReportAndItsPages)
{
    Shown s;
    auto* main = s.band<TzdMasterData>(QStringLiteral("MasterData1"), 0, 20);
    main->SetRowCount(1);
    TzdMemoView* link = s.memo(main, QStringLiteral("Link"), 0, 0, 200, 20, QStringLiteral("Podrobnosti"));
    // The link opens Page2 in a new tab; Page2 is made invisible so it is not printed as part of
    // the main report itself.
    link->Hyperlink()->Kind = hkDetailPage;
    link->Hyperlink()->DetailPage = QStringLiteral("Page2");
    link->Hyperlink()->Value = QStringLiteral("detail");
    link->Hyperlink()->TabCaption = QStringLiteral("Detail");
    TzdReportPage* second = s.addPage(QStringLiteral("Page2"));
    second->SetVisible(false);
    auto* rows = s.band<TzdMasterData>(QStringLiteral("MasterData2"), 0, 200, second);
    rows->SetRowCount(5);
    s.memo(rows, QStringLiteral("Row"), 0, 0, 100, 20, QStringLiteral("Řádek [Line]"));
    s.show();
    TzdPreview* preview = s.form->Preview();
    TzdCustomPreviewPages* own = preview->PreviewPages();
    ASSERT_EQ(own, s.report.ActivePreviewPages());
    ASSERT_EQ(preview->PageCount(), 1);
    // Two rounds show that a closed detail tab can be opened again and closed again with the same
    // result.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        s.click(0, 20, 10);
        ASSERT_EQ(preview->Tabs()->Count(), 2);
        ASSERT_TRUE(preview->TabStrip()->isVisible());
        EXPECT_EQ(preview->TabStrip()->tabText(1), QStringLiteral("Detail"));
        EXPECT_EQ(preview->PageCount(), 5);
        // While the detail tab is shown the report's preview is still the window's own service.
        EXPECT_EQ(s.report.Preview(), preview->Service());
        // The close glyph of the selected tab.
        const QRect tab = preview->TabStrip()->tabRect(1);
        QTest::mouseClick(preview->TabStrip(), Qt::LeftButton, {}, QPoint(tab.left() + 12, 12));
        ASSERT_EQ(preview->Tabs()->Count(), 1);
        EXPECT_FALSE(preview->TabStrip()->isVisible());
        EXPECT_EQ(preview->PreviewPages(), own);
        EXPECT_EQ(s.report.ActivePreviewPages(), own);
        EXPECT_EQ(s.report.Preview(), preview->Service());
        EXPECT_EQ(preview->PageCount(), 1);
        // The shown pages still answer the mouse and draw.
        s.click(0, 300, 300);
        preview->Workspace()->viewport()->grab();
    }
    // A window closed with a detail tab open gives the report its pages back.
    s.click(0, 20, 10);
    ASSERT_EQ(preview->Tabs()->Count(), 2);
    // Deleting the window while the detail tab is open must leave the report with its own pages
    // and no preview, and a new preparation still yields the single main page.
    delete s.form.data();
    EXPECT_EQ(s.report.ActivePreviewPages(), own);
    EXPECT_EQ(s.report.Preview(), nullptr);
    ASSERT_TRUE(s.prepare());
    EXPECT_EQ(s.store()->GetPageCount(), 1);
}

TEST(PreviewWindow, ADetailReportTabClosesAndOpensAgain)
{
    // The detail report is built and saved inside its own scope, so its fixture is gone before the
    // main report opens the file.
    QTemporaryDir dir;
    const QString detailFile = dir.filePath(QStringLiteral("detail.zd3"));
    {
        Fixture detail;
        auto* rows = detail.band<TzdMasterData>(QStringLiteral("MasterData1"), 0, 200);
        rows->SetRowCount(3);
        detail.memo(rows, QStringLiteral("Row"), 0, 0, 100, 20, QStringLiteral("Podrobnost [Line]"));
        detail.report.SaveToFile(detailFile);
    }
    Shown s;
    auto* main = s.band<TzdMasterData>(QStringLiteral("MasterData1"), 0, 20);
    main->SetRowCount(1);
    TzdMemoView* link = s.memo(main, QStringLiteral("Link"), 0, 0, 200, 20, QStringLiteral("Sestava"));
    link->Hyperlink()->Kind = hkDetailReport;
    link->Hyperlink()->DetailReport = detailFile;
    link->Hyperlink()->Value = QStringLiteral("sestava");
    s.show();
    TzdPreview* preview = s.form->Preview();
    TzdCustomPreviewPages* own = preview->PreviewPages();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        s.click(0, 20, 10);
        ASSERT_EQ(preview->Tabs()->Count(), 2);
        EXPECT_EQ(preview->PageCount(), 3);
        // While the detail report's tab is shown the preview works on that other report; closing
        // the tab returns it to the main report and its own pages.
        EXPECT_NE(preview->Report(), &s.report);
        const QRect tab = preview->TabStrip()->tabRect(1);
        QTest::mouseClick(preview->TabStrip(), Qt::LeftButton, {}, QPoint(tab.left() + 12, 12));
        ASSERT_EQ(preview->Tabs()->Count(), 1);
        EXPECT_EQ(preview->Report(), &s.report);
        EXPECT_EQ(preview->PreviewPages(), own);
        EXPECT_EQ(s.report.Preview(), preview->Service());
        s.click(0, 300, 300);
    }
}

// A click handler of an object that shows the report again: the pages it
// was clicked on are emptied under the click, which touches nothing of
// them afterwards; the report comes back.
TEST(PreviewWindow, AClickHandlerThatShowsTheReportAgainFreesThePageUnderTheClick)
{
    // The main block increments n on every run of the script, so the first preparation prints "1";
    // the click handler then prepares the report again from inside the click.
    Shown s;
    auto* title = s.band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 0, 40);
    TzdMemoView* memo = s.memo(title, QStringLiteral("Again"), 0, 0, 200, 40, QStringLiteral("[n]"));
    memo->OnPreviewClick = QStringLiteral("AgainClick");
    s.report.ScriptText()->SetText(
        QStringLiteral("var n: Integer;\n"
                       "procedure AgainClick(Sender: TzdView; Button: TMouseButton; Shift: Integer; var Modified: Boolean);\n"
                       "begin\n  Report.ShowReport;\nend;\n"
                       "begin\n  n := n + 1;\nend."));
    s.show();
    ASSERT_TRUE(s.shown().contains(QStringLiteral("\"1\""))) << s.shown().toStdString();
    s.click(0, 50, 20);
    // The new preparation runs from the report's timer, so the test waits until both the timer and
    // the engine have stopped before checking for errors and pages.
    ASSERT_TRUE(test::eventsUntil([&] { return !s.report.PrepareTimerEnabled() && !s.report.EngineRunning(); }));
    EXPECT_TRUE(s.report.ErrorList().isEmpty()) << s.report.ErrorList().join(u'\n').toStdString();
    EXPECT_EQ(s.form->Preview()->PageCount(), 1);
    s.click(0, 300, 300);
}

// A script that frees the preview window's own control: the window closes,
// the report has no preview.
TEST(PreviewWindow, AScriptThatFreesTheWindowsControlClosesTheWindow)
{
    // The click handler frees the preview control itself; waiting for the QPointer to turn null
    // shows the window closed, and the report keeps no preview or window pointer.
    Shown s;
    auto* title = s.band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 0, 40);
    TzdMemoView* memo = s.memo(title, QStringLiteral("Gone"), 0, 0, 200, 40, QStringLiteral("pryc"));
    memo->OnPreviewClick = QStringLiteral("GoneClick");
    s.report.ScriptText()->SetText(
        QStringLiteral("procedure GoneClick(Sender: TzdView; Button: TMouseButton; Shift: Integer; var Modified: Boolean);\n"
                       "begin\n  Report.Preview.Free;\nend;\n"
                       "begin\nend."));
    s.show();
    s.click(0, 50, 20);
    ASSERT_TRUE(test::eventsUntil([&] { return !s.form; }));
    EXPECT_EQ(s.report.Preview(), nullptr);
    EXPECT_EQ(s.report.PreviewWindow, nullptr);
}

// Two detail tabs open, the second shown: one click on the close mark of
// the first closes it, and the second stays shown with its pages.
TEST(PreviewWindow, OneClickOnTheCloseMarkOfATabNotShownClosesIt)
{
    Shown s;
    auto* main = s.band<TzdMasterData>(QStringLiteral("MasterData1"), 0, 40);
    main->SetRowCount(1);
    // Link1 sits at y 0 and Link2 at y 20 in a 40-high band; Page2 gets 3 rows and Page3 6 rows,
    // so the two detail tabs can be told apart.
    for (int i = 1; i <= 2; ++i) {
        TzdMemoView* link = s.memo(main, QStringLiteral("Link%1").arg(i), 0, (i - 1) * 20, 200, 20,
                                   QStringLiteral("Podrobnosti %1").arg(i));
        link->Hyperlink()->Kind = hkDetailPage;
        link->Hyperlink()->DetailPage = QStringLiteral("Page%1").arg(i + 1);
        link->Hyperlink()->Value = QStringLiteral("detail%1").arg(i);
        link->Hyperlink()->TabCaption = QStringLiteral("Detail %1").arg(i);
        TzdReportPage* detail = s.addPage(QStringLiteral("Page%1").arg(i + 1));
        detail->SetVisible(false);
        auto* rows = s.band<TzdMasterData>(QStringLiteral("Rows%1").arg(i), 0, 200, detail);
        rows->SetRowCount(i * 3);
        s.memo(rows, QStringLiteral("Row%1").arg(i), 0, 0, 100, 20, QStringLiteral("Řádek [Line]"));
    }
    s.show();
    TzdPreview* preview = s.form->Preview();
    QTabBar* strip = preview->TabStrip();
    // Opens the first detail tab, goes back to the main tab, then opens the second, which becomes
    // tab 2 and the current one.
    s.click(0, 20, 10);
    ASSERT_EQ(preview->Tabs()->Count(), 2);
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(0).center());
    ASSERT_EQ(preview->Tabs()->Current(), 0);
    s.click(0, 20, 30);
    ASSERT_EQ(preview->Tabs()->Count(), 3);
    ASSERT_EQ(preview->Tabs()->Current(), 2);
    TzdCustomPreviewPages* second = preview->PreviewPages();

    const QRect first = strip->tabRect(1);
    // Closing tab 1 while tab 2 is shown removes it without switching: the shown tab moves down to
    // index 1 and keeps its pages (6 rows of Row2).
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(first.left() + 12, 12));
    ASSERT_EQ(preview->Tabs()->Count(), 2);
    EXPECT_EQ(strip->count(), 2);
    EXPECT_EQ(strip->tabText(1), QStringLiteral("Detail 2"));
    EXPECT_EQ(strip->currentIndex(), 1);
    EXPECT_EQ(preview->Tabs()->Current(), 1);
    EXPECT_EQ(preview->PreviewPages(), second);
    EXPECT_EQ(count(s.shown(), QStringLiteral("Row2")), 6);
    // The shown tab's close mark closes it at once too.
    const QRect shownTab = strip->tabRect(1);
    // Once that tab closes only the main tab is left, the strip hides and the report's own pages
    // are shown again.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(shownTab.left() + 12, 12));
    EXPECT_EQ(preview->Tabs()->Count(), 1);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(preview->PreviewPages(), s.report.ActivePreviewPages());
}

// The pointer over a drill-down header's link shows the link in the status
// bar; the click opens the group and the report is prepared again: the
// objects the texts spoke of are gone, and so are the texts.
TEST(PreviewWindow, TheStatusBarForgetsALinkWhenTheReportIsPreparedAgain)
{
    Shown s;
    drillReport(s);
    auto* text = dynamic_cast<TzdMemoView*>(s.report.FindObject(QStringLiteral("GroupText")));
    ASSERT_NE(text, nullptr);
    text->Hyperlink()->Kind = hkCustom;
    text->Hyperlink()->Value = QStringLiteral("skupina");
    // The text after the bar is the part the status bar's third panel is expected to show.
    text->SetHint(QStringLiteral("Skupina|Otevře skupinu"));
    text->SetShowHint(true);
    s.show();
    s.area()->SetVertPosition(0);
    const QPoint p = s.at(0, 50, 10);
    // A synthetic move event is sent straight to the viewport, so no real cursor position is
    // needed for the status bar to pick up the link and hint.
    QMouseEvent move(QEvent::MouseMove, p, s.area()->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(s.area()->viewport(), &move);
    ASSERT_EQ(s.form->PanelText(1), QStringLiteral("skupina"));
    ASSERT_EQ(s.form->PanelText(2), QStringLiteral("Otevře skupinu"));
    // y 10 falls on group A's header: it opens (two rows) and the report is prepared again, after
    // which both panels must be empty.
    s.click(0, 50, 10);
    ASSERT_EQ(count(s.shown(), QStringLiteral("MasterData1")), 2);
    EXPECT_EQ(s.form->PanelText(1), QString());
    EXPECT_EQ(s.form->PanelText(2), QString());
}

// The copy on screen is copy 0: a text that names the copy shows the global
// variable of that number, found by the window's own search.
TEST(PreviewWindow, TheCopyNameShownIsTheVariableOfTheCopysNumber)
{
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    // Sets two global variables for this test only and deletes them when it ends; being declared
    // before the Shown fixture, they outlive it.
    struct Globals {
        Globals()
        {
            zdGlobalVariables()->SetVariables(QStringLiteral("CopyName"), plat::Variant(QStringLiteral("Kopie ")));
            zdGlobalVariables()->SetVariables(QStringLiteral("CopyName0"), plat::Variant(QStringLiteral("Originál")));
        }
        ~Globals()
        {
            zdGlobalVariables()->DeleteVariable(QStringLiteral("CopyName"));
            zdGlobalVariables()->DeleteVariable(QStringLiteral("CopyName0"));
        }
    } globals;
    Shown s;
    auto* title = s.band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 0, 20);
    s.memo(title, QStringLiteral("Copy"), 0, 0, 200, 20, QStringLiteral("Výtisk: [CopyName#]"));
    s.show();
    // Opens the window's own search dialog by its toolbar button and waits until it shows.
    QTest::mouseClick(s.form->Button(QStringLiteral("FindB")), Qt::LeftButton);
    TzdSearchForm* find = s.form->Preview()->FindForm();
    ASSERT_TRUE(test::eventsUntil([&] { return find->isVisible(); }));
    auto search = [&](const QString& Text) {
        find->edtFind->setText(Text);
        // Starting from the beginning each time makes every search cover the whole report,
        // independent of the previous hit.
        find->chkBeg->setChecked(true);
        QTest::mouseClick(find->btnFind, Qt::LeftButton);
        return zd::previewSearch().Highlight;
    };
    // The text of copy 0 uses CopyName0, so the plain CopyName value never appears on the pages.
    EXPECT_TRUE(search(QString::fromUtf8("Výtisk: Originál")));
    EXPECT_FALSE(search(QStringLiteral("Kopie")));
}

// The outline tree is drawn in the window colour unless the preview's
// published OutlineColor says otherwise.
TEST(PreviewWindow, TheOutlineTreeTakesTheOutlineColour)
{
    Shown s;
    // A page outline text gives the outline tree at least one item to show.
    s.page->OutlineText = QStringLiteral("'Kapitola'");
    auto* title = s.band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 0, 20);
    s.memo(title, QStringLiteral("Text"), 0, 0, 200, 20, QStringLiteral("Text"));
    s.show();
    TzdPreview* preview = s.form->Preview();
    EXPECT_EQ(preview->OutlineColor(), plat::clWindow);
    ASSERT_NE(zd::previewScriptClass()->FindProperty(u"OutlineColor"), nullptr);
    preview->SetOutlineVisible(true);
    auto* tree = s.form->findChild<QTreeWidget*>(QStringLiteral("OutlineTree"));
    ASSERT_NE(tree, nullptr);
    // Waits until the tree is visible and tall enough that its bottom-right corner lies below the
    // single item, where only the background colour is painted.
    ASSERT_TRUE(test::eventsUntil([&] { return tree->isVisible() && tree->viewport()->height() > 20; }));
    auto colourBelowTheItems = [&] {
        const QImage shot = tree->viewport()->grab().toImage();
        return QColor(shot.pixel(shot.width() - 2, shot.height() - 2));
    };
    EXPECT_EQ(colourBelowTheItems(), plat::ToQColor(plat::clWindow));
    // TColor keeps red in the low byte, so 0x00FFFF has full red and green and no blue, which is
    // the QColor(255, 255, 0) expected below.
    preview->SetOutlineColor(0x00FFFF); // yellow
    EXPECT_EQ(preview->OutlineColor(), plat::TColor(0x00FFFF));
    EXPECT_EQ(colourBelowTheItems(), QColor(255, 255, 0));
}
