#include "PreviewTestUtil.h"

#include "ScriptedServices.h"
#include "zdClass_report.h"
#include "zdCtrls.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"
#include "zdRes.h"
#include "zdSearchForm.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using previewtest::SyntheticPages;

namespace {

struct Window {
    SyntheticPages data;
    TzdPreviewForm form;
    explicit Window(int pages, TzdPreviewButtons buttons = TzdPreviewOptions().Buttons) : data(pages)
    {
        data.writer.report.PreviewOptions()->Buttons = buttons;
        data.writer.report.PreviewOptions()->Maximized = false;
        form.resize(900, 700);
        form.Init(&data.writer.report, &data.pages);
        form.show();
        QTest::qWaitForWindowExposed(&form);
    }
    TzdPreview* preview() { return form.Preview(); }
    bool visible(const char* name) { return form.ActionOf(QString::fromLatin1(name))->isVisible(); }
};

int nonBackgroundPixels(const QImage& image, QRgb background)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                ++n;
    return n;
}

} // namespace

TEST(Preview, PageNumberIsClampedAndStatusShowsIt)
{
    Window w(3);
    TzdPreview* p = w.preview();
    EXPECT_EQ(p->PageCount(), 3);
    EXPECT_EQ(p->PageNo(), 1);
    EXPECT_EQ(w.form.PanelText(0), QStringLiteral("Strana 1 z 3"));
    p->SetPageNo(0);
    EXPECT_EQ(p->PageNo(), 1);
    p->SetPageNo(9);
    EXPECT_EQ(p->PageNo(), 3);
    QTest::keyClick(p->Workspace(), Qt::Key_Home);
    QTest::keyClick(p->Workspace(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(p->PageNo(), 2);
    EXPECT_EQ(w.form.PanelText(0), QStringLiteral("Strana 2 z 3"));
    EXPECT_EQ(w.form.PageE->text(), QStringLiteral("2"));
    EXPECT_EQ(w.form.OfNL->text(), QStringLiteral("z 3"));
    // The page is current with its top 10 pixels below the view's top.
    EXPECT_EQ(p->Workspace()->VertPosition(), p->Workspace()->PageBounds(1).Top - 10);
}

// The zoom box shows its percentage whole ("100%", not ".00%") in the font
// the desktop gives, when it opens and after each item chosen from its list.
TEST(Preview, TheZoomBoxShowsItsPercentagesWhole)
{
    Window w(1);
    TzdComboBox* zoom = w.form.ZoomCB;
    QLineEdit* edit = zoom->lineEdit();
    // A text wider than the edit is scrolled to show its end: the caret's
    // way from the end back to the start is then shorter than the text.
    auto shownWhole = [edit] {
        const QString text = edit->text();
        edit->setCursorPosition(int(text.size()));
        const int end = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        edit->setCursorPosition(0);
        const int start = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        return end - start == edit->fontMetrics().horizontalAdvance(text);
    };
    EXPECT_EQ(zoom->Text(), QStringLiteral("100%"));
    EXPECT_TRUE(shownWhole()) << "on opening";
    for (int i = 0; i < 6; ++i) {
        zoom->showPopup();
        QAbstractItemView* list = zoom->view();
        const QModelIndex index = list->model()->index(i, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        QCoreApplication::processEvents();
        EXPECT_TRUE(shownWhole()) << zoom->Text().toStdString();
    }
}

TEST(Preview, WithoutPagesThePageNumberIsZero)
{
    TzdPreview p;
    p.SetPageNo(5);
    EXPECT_EQ(p.PageNo(), 0);
}

TEST(Preview, ZoomCommands)
{
    Window w(3);
    TzdPreview* p = w.preview();
    p->SetZoom(0.1L);
    EXPECT_EQ(p->Zoom(), 0.25L);
    p->SetZoom(1e12L); // clamped: the layout stays inside 32-bit coordinates
    EXPECT_LT(p->Workspace()->VertRange(), 1 << 30);
    EXPECT_GT(p->Workspace()->VertRange(), 0);
    p->SetZoom(1);
    p->WheelScroll(-120, false, true);
    EXPECT_NEAR(double(p->Zoom()), 0.9, 1e-9);
    w.form.ZoomCB->SetText(QStringLiteral("125 %"));
    w.form.ZoomCBClick();
    EXPECT_NEAR(double(p->Zoom()), 1.25, 1e-9);
    QTest::qWait(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.form.ZoomCB->Text(), QStringLiteral("125%"));
    w.form.ZoomPlusBClick();
    EXPECT_NEAR(double(p->Zoom()), 1.5, 1e-9);
    p->SetZoomMode(zmWholePage);
    const plat::TRect r = p->Workspace()->PageBounds(0);
    EXPECT_LE(r.Bottom - r.Top, p->Workspace()->height() - 26 + 1);
    p->SetZoomMode(zmPageWidth);
    EXPECT_GT(p->Zoom(), 0.25L);
}

TEST(Preview, WheelScrollsByTwentyPixels)
{
    Window w(3);
    TzdPreview* p = w.preview();
    const int before = p->Workspace()->VertPosition();
    p->WheelScroll(-120, false, false);
    EXPECT_EQ(p->Workspace()->VertPosition(), before + 20);
}

TEST(Preview, PaintsThePagesInView)
{
    Window w(3);
    w.preview()->SetZoom(1);
    QCoreApplication::processEvents();
    const QImage shot = w.preview()->Workspace()->viewport()->grab().toImage();
    const plat::TRect r = w.preview()->Workspace()->PageBounds(0);
    // The page is white with text on it; the area around it is the back colour.
    const QRgb back = plat::ToQColor(w.preview()->BackColor()).rgb();
    EXPECT_EQ(shot.pixel(2, 2), back);
    const QImage page = shot.copy(r.Left + 2, r.Top + 2 - w.preview()->Workspace()->VertPosition(), 300, 200);
    EXPECT_GT(nonBackgroundPixels(page, qRgb(255, 255, 255)), 50);
}

TEST(PreviewWindow, ButtonsFollowThePreviewOptions)
{
    {
        Window w(2, TzdPreviewButtons{});
        for (const char* name : {"PrintB", "OpenB", "SaveB", "FindB", "ZoomPlusB", "Sep3", "ZoomMinusB", "Sep1",
                                 "OutlineB", "ThumbB", "PageSettingsB", "DesignerB", "Sep2", "FirstB", "Sep4",
                                 "LastB", "Sep5", "PdfB"})
            EXPECT_FALSE(w.visible(name)) << name;
        EXPECT_TRUE(w.visible("CancelB"));
    }
    {
        Window w(2, TzdPreviewButtons{pbNoClose});
        EXPECT_FALSE(w.visible("CancelB"));
    }
    {
        // The report list's set: save offers one item, no designer button.
        Window w(2, TzdPreviewButtons{pbPrint, pbLoad, pbSave, pbZoom, pbFind, pbOutline, pbPageSetup, pbTools,
                                      pbNavigator, pbExportQuick});
        for (const char* name : {"PrintB", "OpenB", "SaveB", "FindB", "ZoomPlusB", "OutlineB", "PageSettingsB",
                                 "FirstB", "LastB", "CancelB", "FullScreenBtn"})
            EXPECT_TRUE(w.visible(name)) << name;
        EXPECT_FALSE(w.visible("DesignerB"));
        ASSERT_EQ(w.form.ExportPopup->actions().size(), 1);
        EXPECT_EQ(w.form.ExportPopup->actions()[0]->text(), QStringLiteral("Připravená sestava..."));
    }
}

TEST(PreviewWindow, ButtonsShowTheirPicturesAndFitTheWindowAsCreated)
{
    // The report list's buttons in the window's width at creation.
    Window w(2, TzdPreviewButtons{pbPrint, pbLoad, pbSave, pbZoom, pbFind, pbOutline, pbPageSetup, pbTools,
                                  pbNavigator, pbExportQuick});
    w.form.resize(803, 584);
    QCoreApplication::processEvents();
    const zd::ImageList& images = zdGetResources()->GetPreviewButtonImages();
    const std::pair<const char*, int> buttons[] = {
        {"PrintB", 2},    {"OpenB", 0},    {"SaveB", 1},          {"PdfB", 24},   {"EmailB", 23},
        {"FindB", 4},     {"ZoomPlusB", 15}, {"ZoomMinusB", 16},  {"FullScreenBtn", 22}, {"OutlineB", 12},
        {"ThumbB", 5},    {"PageSettingsB", 7}, {"DesignerB", 21}, {"FirstB", 8}, {"PriorB", 9},
        {"NextB", 10},    {"LastB", 11}};
    auto picture = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); };
    QToolBar* bar = w.form.ToolBar;
    auto inside = [bar](const char* name) {
        const QWidget* c = bar->findChild<QWidget*>(QString::fromLatin1(name));
        return c && c->isVisible() && c->mapTo(bar, QPoint(c->width(), 0)).x() <= bar->width();
    };
    for (const auto& [name, image] : buttons) {
        QToolButton* b = w.form.Button(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(picture(b->icon()), images[image].convertToFormat(QImage::Format_ARGB32)) << name;
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly) << name;
        if (w.visible(name))
            EXPECT_TRUE(inside(name)) << name;
    }
    for (const char* name : {"PageE", "OfNL", "ZoomCB", "CancelB"})
        EXPECT_TRUE(inside(name)) << name;
    // Nothing went into the overflow.
    for (QToolButton* ext : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        EXPECT_FALSE(ext->isVisible());
    EXPECT_EQ(picture(w.form.CollapseMI->icon()), images[13].convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(picture(w.form.ExpandMI->icon()), images[14].convertToFormat(QImage::Format_ARGB32));
}

TEST(PreviewWindow, ContextMenuCopiesTheButtonsUpToTheSecondSeparator)
{
    Window w(2);
    QStringList texts;
    for (QAction* a : w.form.RightMenu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Collapse, expand and their separator come first (hidden without drill-down).
    EXPECT_EQ(texts.mid(0, 3), (QStringList{QStringLiteral("Sbalit vše"), QStringLiteral("Rozbalit vše"),
                                            QStringLiteral("-")}));
    EXPECT_EQ(texts.mid(3), (QStringList{QStringLiteral("Tisknout"), QStringLiteral("Otevřít"),
                                         QStringLiteral("Uložit"), QStringLiteral("-"), QStringLiteral("Zvětšit"),
                                         QStringLiteral("Zmenšit"), QStringLiteral("Celá obrazovka")}));
    EXPECT_FALSE(w.form.CollapseMI->isVisible());
    // The items follow their buttons' enabled state.
    w.form.Button(QStringLiteral("PrintB"))->setEnabled(false);
    w.form.UpdateControls();
    EXPECT_TRUE(w.form.RightMenu->actions()[3]->isEnabled());
}

TEST(PreviewWindow, CloseIsRefusedWhileBusyAndCancelsInstead)
{
    Window w(2);
    w.preview()->PrepareStarted();
    w.data.writer.report.Terminated = false;
    EXPECT_FALSE(w.form.close());
    EXPECT_TRUE(w.data.writer.report.Terminated);
    EXPECT_TRUE(w.form.isVisible());
}

TEST(PreviewWindow, SaveAndLoadThroughTheDialogs)
{
    QTemporaryDir dir;
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    Window w(3);
    const QString file = dir.filePath(QStringLiteral("out.zp3"));
    ui.AnswerFile({dir.filePath(QStringLiteral("out"))}, 1);
    w.preview()->SaveToFile();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_FALSE(w.preview()->MessagePanel()->isVisible());
    w.preview()->ClearPages();
    EXPECT_EQ(w.preview()->PageCount(), 0);
    ui.AnswerFile({file});
    w.form.OpenBClick();
    EXPECT_EQ(w.preview()->PageCount(), 3);
    EXPECT_EQ(w.preview()->PageNo(), 1);
    EXPECT_TRUE(ui.Unexpected().isEmpty()) << ui.Unexpected().join(u',').toStdString();
}

// --- search

namespace {
void typeSearch(Window& w, const QString& text, bool fromStart = false, bool all = false, bool matchCase = false)
{
    TzdSearchForm* f = w.preview()->FindForm();
    f->edtFind->setText(text);
    f->chkBeg->setChecked(fromStart);
    f->chkFindAll->setChecked(all);
    f->chkCase->setChecked(matchCase);
    f->btnFind->click();
}
} // namespace

// Opened by its toolbar button in a window of the preview's own size, the
// find panel shows every option whole in the desktop's font.
TEST(PreviewSearch, TheFindPanelsOptionsAreShownWhole)
{
    SyntheticPages data(2);
    data.writer.report.PreviewOptions()->Maximized = false;
    TzdPreviewForm form;
    form.Init(&data.writer.report, &data.pages);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.Button(QStringLiteral("FindB")), Qt::LeftButton);
    QCoreApplication::processEvents();
    TzdSearchForm* panel = form.Preview()->FindForm();
    ASSERT_TRUE(panel->isVisible());
    for (QWidget* w : std::initializer_list<QWidget*>{panel->chkBeg, panel->chkCase, panel->chkFindAll, panel->lblFind}) {
        EXPECT_LE(w->sizeHint().width(), w->width()) << w->objectName().toStdString();
        // Inside the panel, not under its edge.
        const QRect shown(w->mapTo(panel, QPoint(0, 0)), w->size());
        EXPECT_TRUE(panel->rect().contains(shown)) << w->objectName().toStdString();
    }
    EXPECT_EQ(panel->chkCase->text(), QString::fromUtf8("Rozlišovat malá/velká"));
}

TEST(PreviewSearch, FindThenF3WalksTheMatchesInOrder)
{
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    Window w(3);
    QTest::keyClick(w.preview()->Workspace(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(w.preview()->FindFmVisible());
    EXPECT_TRUE(w.form.Button(QStringLiteral("FindB"))->isChecked());
    // Rows 1..3 on each page: "Řádek 2 strany N" once per page.
    typeSearch(w, QStringLiteral("řádek 2"), true);
    const zd::PreviewSearch& s = zd::previewSearch();
    ASSERT_TRUE(s.Highlight);
    EXPECT_EQ(w.preview()->Workspace()->FindPage, 0);
    QTest::keyClick(w.preview()->Workspace(), Qt::Key_F3);
    EXPECT_EQ(w.preview()->Workspace()->FindPage, 1);
    QTest::keyClick(w.preview()->Workspace(), Qt::Key_F3);
    EXPECT_EQ(w.preview()->Workspace()->FindPage, 2);
    EXPECT_TRUE(ui.Calls().empty());
    QTest::keyClick(w.preview()->Workspace(), Qt::Key_F3);
    ASSERT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).size(), 1u);
    EXPECT_EQ(ui.CallsOf(QStringLiteral("MessageBox"))[0].text, QStringLiteral("Text nenalezen"));
    EXPECT_FALSE(w.preview()->Found());
    // Not found: F3 does nothing more.
    QTest::keyClick(w.preview()->Workspace(), Qt::Key_F3);
    EXPECT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).size(), 1u);
}

// The find panel closed with the window's Find button after a match: the
// page area takes the panel's room, and F3 goes on to the next match.
TEST(PreviewSearch, F3GoesOnAfterTheFindPanelCloses)
{
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    Window w(3);
    QTest::keyClick(w.preview()->Workspace(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(w.preview()->FindFmVisible());
    QCoreApplication::processEvents();
    typeSearch(w, QStringLiteral("řádek 2"), true);
    ASSERT_TRUE(zd::previewSearch().Highlight);
    EXPECT_EQ(w.preview()->Workspace()->FindPage, 0);
    const int narrow = w.preview()->Workspace()->width();
    QTest::mouseClick(w.form.Button(QStringLiteral("FindB")), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_FALSE(w.preview()->FindFmVisible());
    EXPECT_GT(w.preview()->Workspace()->width(), narrow);
    EXPECT_FALSE(zd::previewSearch().Highlight);
    QTest::keyClick(w.preview()->Workspace(), Qt::Key_F3);
    EXPECT_TRUE(zd::previewSearch().Highlight);
    EXPECT_EQ(w.preview()->Workspace()->FindPage, 1);
    EXPECT_TRUE(ui.Calls().empty());
}

TEST(PreviewSearch, CaseAndEmptyText)
{
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    Window w(1);
    w.preview()->SetFindFmVisible(true);
    typeSearch(w, QStringLiteral("ŘÁDEK"), true, false, true);
    EXPECT_FALSE(zd::previewSearch().Highlight);
    typeSearch(w, QStringLiteral("ŘÁDEK"), true);
    EXPECT_TRUE(zd::previewSearch().Highlight); // Unicode upper-casing
    ui.Reset();
    typeSearch(w, QString(), true);
    EXPECT_FALSE(zd::previewSearch().Highlight);
    EXPECT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).size(), 1u);
    EXPECT_FALSE(zd::SearchMatches(QStringLiteral("abc"), QString(), false));
}

TEST(PreviewSearch, FindAllListsEveryMatchByPage)
{
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    Window w(3);
    w.preview()->SetFindFmVisible(true);
    typeSearch(w, QStringLiteral("strany"), false, true);
    QTreeWidget* tree = w.preview()->FindForm()->trvFind;
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Stránka 2"));
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 3);
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral("Řádek 1 strany 2"));
    // Searching again with the same settings after find-all does nothing, F3 too.
    tree->topLevelItem(2)->child(1)->setSelected(true);
    tree->setCurrentItem(tree->topLevelItem(2)->child(1));
    EXPECT_EQ(w.preview()->PageNo(), 3);
    EXPECT_TRUE(zd::previewSearch().Highlight);
    w.preview()->FindForm()->btnFind->click();
    EXPECT_EQ(tree->topLevelItemCount(), 3);
    w.preview()->FindNext();
    EXPECT_TRUE(ui.Calls().empty());
}

TEST(PreviewSearch, HighlightIsInvertedOnThePage)
{
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    Window w(1);
    w.preview()->SetZoom(1);
    w.preview()->SetFindFmVisible(true);
    QTest::qWait(20);
    const QImage before = w.preview()->Workspace()->viewport()->grab().toImage();
    typeSearch(w, QStringLiteral("Řádek 1"), true);
    ASSERT_TRUE(zd::previewSearch().Highlight);
    QCoreApplication::processEvents();
    const QImage after = w.preview()->Workspace()->viewport()->grab().toImage();
    ASSERT_EQ(before.size(), after.size());
    const plat::TRect page = w.preview()->Workspace()->PageBounds(0);
    const plat::TRect& h = zd::previewSearch().HighlightRect;
    const int x = page.Left - w.preview()->Workspace()->HorzPosition() + (h.Left + h.Right) / 2;
    const int y = page.Top - w.preview()->Workspace()->VertPosition() + (h.Top + h.Bottom) / 2;
    EXPECT_NE(before.pixel(x, y), after.pixel(x, y));
}

TEST(PreviewSearch, TheThumbnailShowsTheMatchOnItsPageToo)
{
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    Window w(3);
    w.preview()->SetThumbnailVisible(true);
    w.preview()->SetFindFmVisible(true);
    QTest::qWait(20);
    TzdPreviewWorkspace* thumb = w.preview()->Thumbnail();
    const QImage before = thumb->viewport()->grab().toImage();
    typeSearch(w, QStringLiteral("Řádek 1 strany 2"), true);
    ASSERT_TRUE(zd::previewSearch().Highlight);
    EXPECT_EQ(thumb->FindPage, 1);
    QCoreApplication::processEvents();
    const QImage after = thumb->viewport()->grab().toImage();
    ASSERT_EQ(before.size(), after.size());
    // Inside the pages (their frames show which page is current) only the
    // second page changes: the inverted match.
    const auto interior = [&](int index) {
        const plat::TRect page = thumb->PageBounds(index);
        return QRect(page.Left - thumb->HorzPosition() + 2, page.Top - thumb->VertPosition() + 2,
                     page.Right - page.Left - 4, page.Bottom - page.Top - 4);
    };
    const auto changed = [](const QImage& a, const QImage& b, const QRect& r) {
        int n = 0;
        for (int y = std::max(0, r.top()); y <= std::min(a.height() - 1, r.bottom()); ++y)
            for (int x = std::max(0, r.left()); x <= std::min(a.width() - 1, r.right()); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    EXPECT_GT(changed(before, after, interior(1)), 0);
    EXPECT_EQ(changed(before, after, interior(0)), 0);
    EXPECT_EQ(changed(before, after, interior(2)), 0);
    w.preview()->ClearHighlight();
    QCoreApplication::processEvents();
    EXPECT_EQ(changed(before, thumb->viewport()->grab().toImage(), interior(1)), 0);
}

// ---------------------------------------------------------------- template and right to left

namespace {

class TemplateStubDesigner : public TzdCustomDesigner {
public:
    using TzdCustomDesigner::TzdCustomDesigner;
    void CodeLines() override {}
    QString EditExpression(const QString& Expr) override { return Expr; }
    void LockDesigner() override {}
    void RebuildPageTabs(int) override {}
    void ReloadFromReport() override {}
    void RefreshDataTree() override {}
    void RepaintPage() override {}
    void RefreshInspector() override {}
    void SuspendInspector() override {}
    void ResumeInspector() override {}
};

QStringList g_designedObjects;

} // namespace

TEST(PreviewWindow, ShowTemplateDesignsCopiesOfTheSourcePages)
{
    Window w(2);
    auto source = previewtest::blankPage();
    source->SetName(QStringLiteral("Vzor1"));
    previewtest::addMemo(source.get(), QStringLiteral("Nadpis"), 10, 10, 100, 20, QStringLiteral("Vzor"));
    w.data.pages.RegisterSourcePage(source.get());
    const int count = w.data.pages.SourcePageCount();
    ASSERT_GE(count, 1);
    TzdReportPage* kept = w.data.pages.SourcePage(count - 1);
    const TzdDesignerClass saved = zdDesignerClass;
    g_designedObjects.clear();
    // The designer sees the pages and may free them as it likes.
    zdDesignerClass = [](plat::TComponent* o, zd::ReportDocument* r, bool p) -> TzdCustomDesigner* {
        TzdReport* report = r->Report();
        for (int i = 0; i < report->GetPageCount(); ++i)
            g_designedObjects << report->GetPageByIndex(i)->Name();
        for (TzdComponent* c : report->AllObjects())
            g_designedObjects << c->Name();
        while (report->GetPageCount() > 0)
            delete report->GetPageByIndex(0);
        return new TemplateStubDesigner(o, r, p);
    };
    w.form.HiddenMenu->findChild<QAction*>(QStringLiteral("Showtemplate1"))->trigger();
    zdDesignerClass = saved;
    EXPECT_TRUE(g_designedObjects.contains(QStringLiteral("Vzor1")));
    EXPECT_TRUE(g_designedObjects.contains(QStringLiteral("Nadpis")));
    // The store's own source pages are untouched.
    ASSERT_EQ(w.data.pages.SourcePageCount(), count);
    EXPECT_EQ(w.data.pages.SourcePage(count - 1), kept);
    EXPECT_EQ(kept->ChildCount(), 1);
    EXPECT_EQ(kept->Parent(), nullptr);
}

TEST(PreviewWindow, RightToLeftPreviewMirrorsOnlyThePageArea)
{
    SyntheticPages data(2);
    data.writer.report.PreviewOptions()->Maximized = false;
    data.writer.report.PreviewOptions()->OutlineVisible = true;
    struct RightToLeft {
        RightToLeft() { TzdPreview::RTLPreview = true; }
        ~RightToLeft() { TzdPreview::RTLPreview = false; }
    } rightToLeft;
    TzdPreviewForm form;
    form.resize(900, 700);
    form.Init(&data.writer.report, &data.pages);
    form.show();
    QTest::qWaitForWindowExposed(&form);
    TzdPreviewWorkspace* area = form.Preview()->Workspace();
    EXPECT_TRUE(area->RightToLeft());
    const plat::TRect mirrored = area->PageBounds(0);
    // The same layout from the left, for comparison.
    area->SetRightToLeft(false);
    const plat::TRect plain = area->PageBounds(0);
    const int width = area->viewport()->width();
    EXPECT_EQ(mirrored.Left, width - (plain.Right - plain.Left) - plain.Left);
    EXPECT_EQ(mirrored.Top, plain.Top);
    // The outline stays at the window's start: the window reads left to right.
    QTreeWidget* outline = form.Preview()->OutlineTree();
    ASSERT_TRUE(outline->isVisible());
    EXPECT_LT(outline->mapTo(&form, QPoint(0, 0)).x(), area->mapTo(&form, QPoint(0, 0)).x());
}

TEST(PreviewWindow, AWindowReadingRightToLeftPutsTheOutlineOnTheRight)
{
    SyntheticPages data(2);
    data.writer.report.PreviewOptions()->Maximized = false;
    data.writer.report.PreviewOptions()->OutlineVisible = true;
    TzdPreviewForm form;
    form.setLayoutDirection(Qt::RightToLeft);
    form.resize(900, 700);
    form.Init(&data.writer.report, &data.pages);
    form.show();
    QTest::qWaitForWindowExposed(&form);
    TzdPreviewWorkspace* area = form.Preview()->Workspace();
    EXPECT_FALSE(area->RightToLeft()); // the pages themselves stay as the options say
    QTreeWidget* outline = form.Preview()->OutlineTree();
    ASSERT_TRUE(outline->isVisible());
    EXPECT_GT(outline->mapTo(&form, QPoint(0, 0)).x(), area->mapTo(&form, QPoint(0, 0)).x());
}

TEST(PreviewWindow, EveryWayToTheLastPageKeepsItCurrentWhereTheViewStops)
{
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    // Two half-size pages a row in a tall window: the third page's row
    // cannot come to the view's top.
    Window w(3);
    w.form.resize(900, 1100);
    TzdPreview* p = w.preview();
    p->SetZoom(0.5L);
    TzdPreviewWorkspace* area = p->Workspace();
    ASSERT_LT(area->VertRange() - area->VertPage(), area->PageBounds(2).Top - 10);
    const auto onLastPage = [&](const char* how) {
        EXPECT_EQ(p->PageNo(), 3) << how;
        EXPECT_EQ(w.form.PageE->text(), QStringLiteral("3")) << how;
    };
    const auto fromFirst = [&] {
        w.form.Button(QStringLiteral("FirstB"))->click();
        ASSERT_EQ(p->PageNo(), 1);
    };

    fromFirst();
    w.form.Button(QStringLiteral("LastB"))->click();
    onLastPage("LastB");
    // The window grows: the view moves, the current page stays.
    w.form.resize(900, 1200);
    QCoreApplication::processEvents();
    onLastPage("resized");
    w.form.resize(900, 1100);
    QCoreApplication::processEvents();

    fromFirst();
    w.form.Button(QStringLiteral("NextB"))->click();
    w.form.Button(QStringLiteral("NextB"))->click();
    onLastPage("NextB twice");
    w.form.Button(QStringLiteral("PriorB"))->click();
    EXPECT_EQ(p->PageNo(), 2);

    fromFirst();
    QTest::keyClick(area, Qt::Key_End);
    onLastPage("End");

    fromFirst();
    w.form.PageE->setText(QStringLiteral("3"));
    QTest::keyClick(w.form.PageE, Qt::Key_Return);
    onLastPage("page box");

    // A found text on the last page makes its page current.
    fromFirst();
    p->SetFindFmVisible(true);
    typeSearch(w, QStringLiteral("strany 3"), true);
    ASSERT_EQ(area->FindPage, 2);
    onLastPage("found");
}

namespace {

// The posted repaints done: what the window shows is final.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// What the window shows of a widget: its part of the window's picture.
QImage shown(QWidget& window, QWidget& widget)
{
    const QPoint at = widget.mapTo(&window, QPoint(0, 0));
    return window.screen()
        ->grabWindow(window.winId(), at.x(), at.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The rows where two pictures of one size differ, as "y1 y2 ...".
std::string differingRows(const QImage& a, const QImage& b)
{
    std::string rows;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                rows += std::to_string(y) + ' ';
                break;
            }
    return rows.empty() ? std::string("none") : rows;
}

} // namespace

// After each command that moves the view (the last page, an outline entry,
// a found text, the zoom), the page area shows what a fresh repaint of it
// draws: nothing of the picture before stays under a page's lower edge,
// where the rows of text cross it.
TEST(PreviewWindow, MovingTheViewLeavesNothingOfTheEarlierPicture)
{
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    SyntheticPages data(4, 4 * 60); // sixty rows: the last ones run past the sheet
    data.pages.CurPageIndex = 1;
    data.pages.Outline()->LevelRoot();
    data.pages.Outline()->AddItem(QStringLiteral("Kapitola"), 300);
    data.writer.report.PreviewOptions()->OutlineVisible = true;
    data.writer.report.PreviewOptions()->Maximized = false;
    TzdPreviewForm form;
    form.resize(1000, 800);
    form.Init(&data.writer.report, &data.pages);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TzdPreview* p = form.Preview();
    QWidget* area = p->Workspace()->viewport();
    const auto same = [&](const char* after) {
        settle();
        const QImage onScreen = shown(form, *area);
        const QImage fresh = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(onScreen.size(), fresh.size()) << after;
        EXPECT_TRUE(onScreen == fresh) << after << ": rows that differ: " << differingRows(onScreen, fresh);
    };
    // Each command starts from another view, at a zoom that shows the
    // pages' lower edges.
    const auto fromPage = [&](int page) {
        p->SetZoom(0.5L);
        p->SetPageNo(page);
        settle();
    };

    fromPage(1);
    form.Button(QStringLiteral("LastB"))->click();
    ASSERT_EQ(p->PageNo(), 4);
    same("Poslední stránka");

    fromPage(4);
    QTreeWidget* outline = p->OutlineTree();
    ASSERT_EQ(outline->topLevelItemCount(), 1);
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {},
                      outline->visualItemRect(outline->topLevelItem(0)).center());
    ASSERT_EQ(p->PageNo(), 2);
    same("the outline");

    fromPage(1);
    form.Button(QStringLiteral("FindB"))->click();
    ASSERT_TRUE(p->FindFmVisible());
    TzdSearchForm* find = p->FindForm();
    find->edtFind->setText(QStringLiteral("Řádek 40 strany 3"));
    find->chkBeg->setChecked(true);
    find->btnFind->click();
    ASSERT_EQ(p->PageNo(), 3);
    same("search");

    fromPage(2);
    form.Button(QStringLiteral("ZoomMinusB"))->click();
    same("zoom out");
    form.Button(QStringLiteral("ZoomPlusB"))->click();
    same("zoom in");
}

// A host's mouse handler may free the preview its event came from: nothing
// of it is touched afterwards.
TEST(Preview, AHostsMouseHandlerMayFreeThePreview)
{
    enum class Handler { Down, Click, DoubleClick };
    for (const Handler handler : {Handler::Down, Handler::Click, Handler::DoubleClick}) {
        SCOPED_TRACE(int(handler));
        auto* preview = new TzdPreview;
        preview->resize(400, 300);
        preview->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
        const QPointer<TzdPreview> alive(preview);
        const auto free = [preview] { delete preview; };
        QWidget* viewport = preview->Workspace()->viewport();
        switch (handler) {
        case Handler::Down:
            preview->OnMouseDown = [free](QMouseEvent*) { free(); };
            QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(50, 50));
            break;
        case Handler::Click:
            preview->OnClick = free;
            QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(50, 50));
            break;
        case Handler::DoubleClick:
            preview->OnDblClick = free;
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(50, 50));
            break;
        }
        EXPECT_TRUE(alive.isNull());
        delete alive.data();
    }
}

// Pages there before the window shows (a prepared report opened, as
// zdpreview opens one) are laid out for the window's real size: the first
// row stands centred where 100 % chosen again puts it, not at the left edge
// of the small control the window held before it showed. Pages of mixed
// sizes: A5, A4 and A3 across.
TEST(PreviewWindow, PagesThereBeforeTheWindowShowsAreLaidOutForItsSize)
{
    SyntheticPages data(3);
    const std::unique_ptr<TzdReportPage> a5 = previewtest::blankPage(148, 210);
    const std::unique_ptr<TzdReportPage> a3 = previewtest::blankPage(420, 297);
    data.pages.ReplacePage(0, a5.get());
    data.pages.ReplacePage(2, a3.get());
    TzdPreviewOptions* options = data.writer.report.PreviewOptions();
    options->Maximized = false;
    options->ZoomMode = zmDefault;
    options->Zoom = 1;
    TzdPreviewForm form;
    form.Init(&data.writer.report, &data.pages);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    TzdPreview* preview = form.Preview();
    TzdPreviewWorkspace* area = preview->Workspace();
    const auto bounds = [area] {
        QList<QRect> pages;
        for (int i = 0; i < 3; ++i) {
            const plat::TRect r = area->PageBounds(i);
            pages << QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
        }
        return pages;
    };
    const QList<QRect> first = bounds();
    // The first page is narrower than the page area: room on both sides.
    const int room = area->viewport()->width() - first[0].width();
    ASSERT_GT(room, 100);
    EXPECT_GT(first[0].left(), 10);
    // The page area shows the page where its layout has it.
    const QImage shown = area->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int y = first[0].top() + 40 - area->VertPosition();
    int white = -1;
    for (int x = 0; x < shown.width() && white < 0; ++x)
        if (shown.pixel(x, y) == qRgb(255, 255, 255))
            white = x;
    EXPECT_NEAR(white, first[0].left() - area->HorzPosition(), 2);

    // 100 % chosen again in the window's zoom box.
    TzdComboBox* zoom = form.findChild<TzdComboBox*>(QStringLiteral("ZoomCB"));
    ASSERT_NE(zoom, nullptr);
    zoom->SetText(QStringLiteral("100%"));
    ASSERT_TRUE(zoom->OnClick);
    zoom->OnClick();
    EXPECT_EQ(bounds(), first);
    // A window resized and back again lays the pages out as they were.
    const QSize size = form.size();
    form.resize(size + QSize(120, 0));
    QCoreApplication::processEvents();
    form.resize(size);
    QCoreApplication::processEvents();
    EXPECT_EQ(bounds(), first);
}

// The zooms worked out from the room (whole page, page width) are worked
// out from the window's real room too when the pages are there before it
// shows: the same zoom and layout as the mode chosen again in the window.
TEST(PreviewWindow, AZoomFromTheRoomIsWorkedOutForTheShownWindow)
{
    for (const TzdZoomMode mode : {zmWholePage, zmPageWidth}) {
        SCOPED_TRACE(int(mode));
        SyntheticPages data(3);
        const std::unique_ptr<TzdReportPage> a5 = previewtest::blankPage(148, 210);
        data.pages.ReplacePage(0, a5.get());
        TzdPreviewOptions* options = data.writer.report.PreviewOptions();
        options->Maximized = false;
        options->ZoomMode = mode;
        TzdPreviewForm form;
        form.Init(&data.writer.report, &data.pages);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
        TzdPreview* preview = form.Preview();
        const long double shown = preview->Zoom();
        const plat::TRect first = preview->Workspace()->PageBounds(0);
        // Chosen again in the window's zoom box (its last two items).
        TzdComboBox* zoom = form.findChild<TzdComboBox*>(QStringLiteral("ZoomCB"));
        ASSERT_NE(zoom, nullptr);
        const int item = zoom->count() - (mode == zmWholePage ? 1 : 2);
        zoom->setCurrentIndex(item);
        zoom->SetText(zoom->itemText(item));
        zoom->OnClick();
        EXPECT_EQ(preview->ZoomMode(), mode);
        EXPECT_NEAR(double(preview->Zoom()), double(shown), 1e-9);
        const plat::TRect again = preview->Workspace()->PageBounds(0);
        EXPECT_EQ(first.Left, again.Left);
        EXPECT_EQ(first.Top, again.Top);
        EXPECT_EQ(first.Right, again.Right);
        // A page of the width or height the window has room for, not of a
        // small control's room.
        EXPECT_GT(first.Right - first.Left, 200);
    }
}
