/*
 * Tests for the preview's report tabs and for the preview window's status panels, links, page
 * editing, side panels and closing during export. TabsFixture attaches a three-page main report
 * and keeps a two-page detail store ready to be added as a second tab. The other tests build a
 * TzdPreviewForm and call Init before reading its panels and buttons. Message boxes and shell
 * opens go to a ScriptedServices while a ScopedServices is alive, so tests count the calls instead
 * of showing anything.
 */
#include "PreviewTestUtil.h"

#include "Application.h"
#include "Exceptions.h"
#include "ScriptedServices.h"
#include "zdClass_report.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"
#include "zdPreviewTabs.h"
#include "zdRes.h"
#include "zdClass_services.h"

#include <QPainter>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTest>

#include <gtest/gtest.h>

using previewtest::SyntheticPages;

namespace {
// main and detail are declared before preview, so they outlive it; the preview keeps pointers to
// their report and pages.
struct TabsFixture {
    SyntheticPages main{3};
    SyntheticPages detail{2};
    TzdPreview preview;
    TabsFixture()
    {
        preview.resize(800, 600);
        preview.AttachReport(&main.writer.report, &main.pages);
        preview.show();
    }
};
} // namespace

TEST(PreviewTabs, StripShowsWithASecondTabAndEachTabKeepsItsPlace)
{
    TabsFixture f;
    EXPECT_EQ(f.preview.Tabs()->Count(), 1);
    EXPECT_FALSE(f.preview.TabStrip()->isVisible());
    // Page 3 is chosen on the first tab before the detail tab is added, so switching back at the
    // end proves each tab keeps its own page number.
    f.preview.SetPageNo(3);
    f.preview.AddTab(&f.detail.writer.report, &f.detail.pages, QStringLiteral("detail"), {}, false,
                     QStringLiteral("Detail"));
    EXPECT_TRUE(f.preview.TabStrip()->isVisible());
    EXPECT_EQ(f.preview.TabStrip()->tabText(1), QStringLiteral("Detail"));
    EXPECT_EQ(f.preview.PreviewPages(), &f.detail.pages);
    EXPECT_EQ(f.preview.PageCount(), 2);
    // A newly added tab starts at page 1 of its own store, whatever page the previous tab showed.
    EXPECT_EQ(f.preview.PageNo(), 1);
    EXPECT_TRUE(f.preview.HasTabNamed(QStringLiteral("detail")));
    f.preview.Tabs()->SwitchTab(0);
    EXPECT_EQ(f.preview.PreviewPages(), &f.main.pages);
    EXPECT_EQ(f.preview.PageNo(), 3);
    f.preview.SelectTabByName(QStringLiteral("detail"));
    EXPECT_EQ(f.preview.PreviewPages(), &f.detail.pages);
}

TEST(PreviewTabs, CloseGlyphAndClosing)
{
    TabsFixture f;
    f.preview.AddTab(&f.detail.writer.report, &f.detail.pages, QStringLiteral("detail"), {}, false, {});
    TzdPreviewTabs* tabs = f.preview.Tabs();
    // The glyph is preview image 17 one pixel down, drawn by the strip on
    // every tab but the first.
    auto* strip = static_cast<TzdPreviewTabStrip*>(f.preview.TabStrip());
    EXPECT_EQ(strip->GlyphRect(1).size(), QSize(16, 16));
    EXPECT_TRUE(strip->GlyphRect(0).isEmpty());
    EXPECT_TRUE(strip->tabIcon(0).isNull());
    // x from the tab's left + 8 to + 18, y 6 to 18; never on the first tab.
    EXPECT_FALSE(tabs->OnCloseGlyph(0, 10, 10, 0));
    // The last argument is the tab's left edge. With a left edge of 100, the hit area is x 108 to
    // 118 and y 6 to 18, both ends inclusive, so 119 and 19 fall just outside.
    EXPECT_TRUE(tabs->OnCloseGlyph(1, 108, 6, 100));
    EXPECT_TRUE(tabs->OnCloseGlyph(1, 118, 18, 100));
    EXPECT_FALSE(tabs->OnCloseGlyph(1, 119, 10, 100));
    EXPECT_FALSE(tabs->OnCloseGlyph(1, 110, 19, 100));
    // The first tab cannot be closed, so this call leaves the count at 2.
    tabs->CloseTab(0); // the first tab stays
    EXPECT_EQ(tabs->Count(), 2);
    tabs->CloseTab(1);
    EXPECT_EQ(tabs->Count(), 1);
    // Back at one tab, the strip hides again and the preview falls back to the main store.
    EXPECT_FALSE(f.preview.TabStrip()->isVisible());
    EXPECT_EQ(f.preview.PreviewPages(), &f.main.pages);
}

// The drawn cross of a detail tab is where a click closes the tab, all of
// it: a click on its middle closes the tab, one right of it does not; the
// first tab draws none.
TEST(PreviewTabs, TheCloseGlyphClosesTheTabWhereItIsDrawn)
{
    TabsFixture f;
    f.preview.AddTab(&f.detail.writer.report, &f.detail.pages, QStringLiteral("detail"), {}, false,
                     QStringLiteral("Detail"));
    QTabBar* strip = f.preview.TabStrip();
    // The strip must be painted on screen before grab() can show the drawn cross.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.preview));
    // The cross: the dark pixels at the start of a tab, inside its frame
    // and before its text.
    auto crossOf = [strip](int index) {
        const QImage shot = strip->grab().toImage();
        // Intersecting with the image rectangle keeps pixelColor from reading outside the grabbed
        // picture.
        const QRect tab = strip->tabRect(index) & shot.rect();
        QRect cross;
        for (int y = tab.top() + 2; y <= tab.bottom() - 2; ++y)
            for (int x = tab.left() + 2; x < tab.left() + 24; ++x) {
                const QColor c = shot.pixelColor(x, y);
                // A pixel counts as dark when its red, green and blue add up to under 250. Black
                // (0) counts; mid-grey (128 × 3 = 384) does not. The cross is the bounding box of
                // all such pixels in the first 24 columns of the tab, 2 pixels inside its frame.
                if (c.red() + c.green() + c.blue() < 250)
                    cross |= QRect(x, y, 1, 1);
            }
        return cross;
    };
    EXPECT_TRUE(crossOf(0).isEmpty());
    const QRect cross = crossOf(1);
    ASSERT_FALSE(cross.isEmpty());
    const int left = strip->tabRect(1).left();
    // Each corner of the drawn cross must fall inside the hit area, so the clickable region covers
    // everything that is painted.
    for (const QPoint p : {cross.topLeft(), cross.topRight(), cross.bottomLeft(), cross.bottomRight()})
        EXPECT_TRUE(f.preview.Tabs()->OnCloseGlyph(1, p.x(), p.y(), left)) << p.x() - left << "," << p.y();
    // Right of the cross: the tab is chosen, not closed.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(cross.right() + 4, cross.center().y()));
    EXPECT_EQ(f.preview.Tabs()->Count(), 2);
    QTest::mouseClick(strip, Qt::LeftButton, {}, cross.center());
    EXPECT_EQ(f.preview.Tabs()->Count(), 1);
}

TEST(PreviewTabs, EachReportInTab)
{
    TabsFixture f;
    // With EachReportInTab set, AttachReport opens the report in a new tab named after the report
    // and returns false, leaving the main report attached.
    f.preview.EachReportInTab = true;
    f.detail.writer.report.ReportOptions()->Name = QStringLiteral("Druhá");
    EXPECT_FALSE(f.preview.AttachReport(&f.detail.writer.report, &f.detail.pages));
    EXPECT_EQ(f.preview.Tabs()->Count(), 2);
    EXPECT_EQ(f.preview.TabStrip()->tabText(1), QStringLiteral("Druhá"));
    // CloseTabsOf returns how many tabs showed the given store, here the single detail tab.
    EXPECT_EQ(f.preview.CloseTabsOf(&f.detail.pages), 1);
    EXPECT_TRUE(f.preview.Attached());
}

TEST(PreviewWindow, StatusTextsAreDrawnWithoutLettingEventsRun)
{
    SyntheticPages data(2);
    TzdPreviewForm form;
    form.Init(&data.writer.report, &data.pages);
    int pumped = 0;
    // The hook counts each event pump during SetMessage. The previous hook is put back before the
    // checks because the lambda holds a reference to the local pumped.
    auto previous = plat::Application().SetProcessMessagesHook([&] { ++pumped; });
    form.SetMessage(QStringLiteral("https://example.com"), false);
    form.SetMessage(QStringLiteral("nápověda"), true);
    plat::Application().SetProcessMessagesHook(previous);
    EXPECT_EQ(pumped, 0);
    EXPECT_EQ(form.PanelText(1), QStringLiteral("https://example.com"));
    EXPECT_EQ(form.PanelText(2), QStringLiteral("nápověda"));
}

TEST(PreviewWindow, PointerOverALinkShowsItsValueAndTheHand)
{
    storetest::SyntheticWriter writer;
    TzdPreviewPages pages(&writer.report);
    writer.Write(pages, 2, 4);
    auto page = previewtest::blankPage();
    // The memo's box runs from 50,50 for 200 by 40, and the mouse point 100,70 into page 0 is
    // expected to fall on it.
    TzdMemoView* link = previewtest::addMemo(page.get(), QStringLiteral("L"), 50, 50, 200, 40);
    link->Hyperlink()->Value = QStringLiteral("https://example.com/x");
    pages.ReplacePage(0, page.get());
    TzdPreviewForm form;
    writer.report.PreviewOptions()->Maximized = false;
    form.resize(900, 700);
    form.Init(&writer.report, &pages);
    form.show();
    QTest::qWaitForWindowExposed(&form);
    TzdPreviewWorkspace* area = form.Preview()->Workspace();
    area->SetVertPosition(0);
    const plat::TRect r = area->PageBounds(0);
    const QPoint p(r.Left - area->HorzPosition() + 100, r.Top - area->VertPosition() + 70);
    QTest::mouseMove(area->viewport(), p);
    QMouseEvent move(QEvent::MouseMove, p, area->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // A button-less move is also sent straight to the viewport so that the hover handler runs at
    // the pointer's position.
    QCoreApplication::sendEvent(area->viewport(), &move);
    EXPECT_EQ(form.PanelText(1), QStringLiteral("https://example.com/x"));
    EXPECT_EQ(area->viewport()->cursor().shape(), Qt::PointingHandCursor);
    // The value stands beside the page position, not over it; the two
    // panels after the first share the rest of the bar.
    const QWidget* position = form.findChild<QWidget*>(QStringLiteral("Panel0"));
    const QWidget* value = form.findChild<QWidget*>(QStringLiteral("Panel1"));
    const QWidget* hint = form.findChild<QWidget*>(QStringLiteral("Panel2"));
    // The position panel is fixed at 200 pixels and the other two share the rest; a 900-pixel form
    // gives about 350 each.
    EXPECT_EQ(position->width(), 200);
    EXPECT_GE(value->x(), position->geometry().right());
    EXPECT_GE(hint->x(), value->geometry().right());
    EXPECT_NEAR(value->width(), hint->width(), 1);
    EXPECT_NEAR(value->width(), (form.width() - 200) / 2, 10);
    EXPECT_EQ(form.PanelText(0), QStringLiteral("Strana 1 z 2"));
    // Clicking opens it through the services.
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    // The click is recorded by the scripted services as a single ShellOpen carrying the link's
    // value.
    QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, p);
    ASSERT_EQ(ui.CallsOf(QStringLiteral("ShellOpen")).size(), 1u);
    EXPECT_EQ(ui.CallsOf(QStringLiteral("ShellOpen"))[0].text, QStringLiteral("https://example.com/x"));
}

TEST(PreviewWindow, AFailedPageEditIsShownAndThePageKept)
{
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    SyntheticPages data(2);
    TzdPreviewForm form;
    form.Init(&data.writer.report, &data.pages);
    // The handler throws; the form catches the exception and shows its message with a final period
    // added, and the pages stay as they were.
    form.Preview()->EditPageHandler = [](TzdPreview*) { throw plat::Exception(QStringLiteral("Designer failed")); };
    form.Button(QStringLiteral("DesignerB"))->click();
    ASSERT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).size(), 1u);
    EXPECT_EQ(ui.CallsOf(QStringLiteral("MessageBox"))[0].text, QStringLiteral("Designer failed."));
    EXPECT_EQ(form.Preview()->PageCount(), 2);
}

TEST(Preview, OutlineAndThumbnailsExcludeEachOther)
{
    SyntheticPages data(3);
    // With CurPageIndex 1, the outline items are taken to belong to the second page, which PageNo
    // reports as 2 because it counts from 1. The second item becomes a child of the first.
    data.pages.CurPageIndex = 1;
    data.pages.Outline()->LevelRoot();
    data.pages.Outline()->AddItem(QStringLiteral("Kapitola"), 40);
    data.pages.Outline()->AddItem(QStringLiteral("Oddíl"), 60);
    TzdPreviewForm form;
    data.writer.report.PreviewOptions()->OutlineVisible = true;
    form.Init(&data.writer.report, &data.pages);
    TzdPreview* p = form.Preview();
    ASSERT_TRUE(p->OutlineVisible());
    ASSERT_EQ(p->OutlineTree()->topLevelItemCount(), 1);
    QTreeWidgetItem* chapter = p->OutlineTree()->topLevelItem(0);
    EXPECT_EQ(chapter->text(0), QStringLiteral("Kapitola"));
    ASSERT_EQ(chapter->childCount(), 1);
    EXPECT_EQ(chapter->child(0)->text(0), QStringLiteral("Oddíl"));
    emit p->OutlineTree()->itemClicked(chapter, 0);
    EXPECT_EQ(p->PageNo(), 2);
    EXPECT_TRUE(form.Button(QStringLiteral("OutlineB"))->isChecked());
    // Showing thumbnails hides the outline and unchecks its button, so only one side panel shows
    // at a time.
    form.Button(QStringLiteral("ThumbB"))->click();
    EXPECT_TRUE(p->ThumbnailVisible());
    EXPECT_FALSE(p->OutlineVisible());
    EXPECT_FALSE(form.Button(QStringLiteral("OutlineB"))->isChecked());
    EXPECT_EQ(p->Thumbnail()->PageList().Count(), 3);
}

namespace {
// A filter that tries to close the window while the export runs, as a
// click on the window's close box during the export's pumped events would.
struct ClosingFilter : TzdCustomExportFilter {
    QWidget* window = nullptr;
    // closed starts true, so it reads false only when close() actually refused.
    bool closed = true;
    int pages = 0;
    // ShowDialog is false so the export starts without asking anything.
    ClosingFilter() : TzdCustomExportFilter(nullptr) { ShowDialog = false; }
    bool StartExport() override
    {
        // Returning true lets the export run on after the refused close, so the test also covers
        // the export finishing normally.
        closed = window->close();
        return true;
    }
    void OpenPage(TzdReportPage*, int) override { ++pages; }
};
} // namespace

TEST(PreviewWindow, CloseIsRefusedWhileExporting)
{
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    SyntheticPages data(2);
    TzdPreviewForm form;
    form.Init(&data.writer.report, &data.pages);
    form.show();
    ClosingFilter filter;
    filter.window = &form;
    form.Preview()->ExportPages(&filter);
    EXPECT_FALSE(filter.closed);
    EXPECT_TRUE(form.isVisible());
    // Once ExportPages returns, the preview is no longer busy, and the following close succeeds.
    EXPECT_FALSE(form.Preview()->Busy());
    EXPECT_TRUE(form.close()); // afterwards it closes
}

