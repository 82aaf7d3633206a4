// The designer model's toolbar update and status text, resetting inherited
// objects, the preview command, the template list, the designer's
// registration in the report core, and the hand and zoom tools' maths.

#include "ScriptedServices.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_options.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdClass_shape.h"
#include "zdDMPClass.h"
#include "zdDataSets.h"
#include "zdDesignerModel.h"
#include "zdEditors.h"
#include "zdFormatting.h"
#include "zdUndo.h"
#include "TypeInfo.h"
#include "zdVariables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void startToolbarTestUnits()
{
    // The lambda initialises a function-local static, so the report, dot-matrix and editor units
    // are started once per test process, however many fixtures are built.
    static const bool started = [] {
        zd::startReportUnit();
        zd::startDotMatrixUnit();
        zd::startDesignerEditorsUnit();
        return true;
    }();
    (void)started;
}

// Members are built in declaration order and destroyed in reverse: the scripted services are
// installed before the report and model exist, and the model, which holds a pointer to the report,
// is destroyed before the report.
struct Toolbar : ::testing::Test {
    plat::ScriptedServices ui;
    plat::ScopedServices useUi{ui};
    TzdReport report;
    std::unique_ptr<zd::DesignerModel> d;

    Toolbar()
    {
        startToolbarTestUnits();
        report.EngineOptions()->NewSilentMode = simSilent;
        d = std::make_unique<zd::DesignerModel>(nullptr, &report);
        // The model is reloaded from the report before any test reads CurrentPage or the tab list.
        d->ReloadFromReport();
    }
    template <class T>
    T* add(TzdComponent* parent, const char* name)
    {
        // The new object is owned by the report and hung under the given parent. The tests call
        // RebuildObjects after a batch of adds, before selecting anything.
        auto* obj = new T(&report);
        obj->SetParent(parent);
        obj->SetName(QString::fromLatin1(name));
        return obj;
    }
    // Callers check the result, through ASSERT or dynamic_cast, before using it.
    TzdComponent* obj(const char* name) { return report.FindObject(QString::fromLatin1(name)); }
    // Which of the rule groups' controls are enabled, as a string of 0 and 1.
    QString enabled()
    {
        // Unlike states(), this rebuilds the model's object lists first, so objects added since
        // the last rebuild count.
        d->RebuildObjects();
        return states();
    }
    QString states() const
    {
        QString s;
        // The order of these nine names fixes the character positions in the expected strings. For
        // example, "000001101" means only FrameColorB (6th), FillColorB (7th) and ScaleCB (9th)
        // are enabled.
        for (const char* name : {"FontNameCB", "FontB", "TextAlignLeftB", "StyleCB", "FrameTopB", "FrameColorB",
                                 "FillColorB", "FillEditB", "ScaleCB"})
            s += d->IsControlEnabled(QString::fromLatin1(name)) ? u'1' : u'0';
        return s;
    }
};

// ---------------------------------------------------------------- toolbar update

TEST_F(Toolbar, TheControlsFollowTheSelection)
{
    auto* page = d->CurrentPage;
    auto* band = add<TzdMasterData>(page, "MasterData1");
    auto* memo = add<TzdMemoView>(band, "Memo1");
    auto* line = add<TzdLineView>(band, "Line1");
    auto* shape = add<TzdShapeView>(band, "Shape1");
    // One rebuild covers all four new objects; the selections below then refer to objects the
    // model already knows.
    d->RebuildObjects();
    struct Case {
        const char* what;
        std::vector<TzdComponent*> selection;
        const char* states; // font, font button, align, style, sides, frame look, fill, fill edit, zoom
    };
    const Case cases[] = {
        {"a memo", {memo}, "111111111"},
        // Lines publish no font and no fill; bands no colour.
        {"a line", {line}, "000001101"},
        {"a shape", {shape}, "000001111"},
        {"a band", {band}, "110011011"},
        {"two lines", {line, shape}, "111111101"},
    };
    // Each case replaces the whole selection. states() does not rebuild, so only the selection
    // changes between cases.
    for (const Case& c : cases) {
        d->SetSelection(c.selection);
        EXPECT_EQ(states(), QString::fromLatin1(c.states)) << c.what;
    }
    // A control name outside the checked groups is reported as enabled.
    EXPECT_TRUE(d->IsControlEnabled(QStringLiteral("SomethingElse")));
}

TEST_F(Toolbar, ADotMatrixPageTurnsOffFontsFrameLookAndStyles)
{
    // The dot-matrix page is a second page of the same report, and it is selected before the band
    // and text are added to it.
    TzdDMPPage* page = add<TzdDMPPage>(&report, "Page2");
    d->SelectPage(page);
    auto* band = add<TzdMasterData>(page, "MasterData1");
    auto* text = add<TzdDMPMemoView>(band, "DMPMemo1");
    d->RebuildObjects();
    d->SetSelection({text});
    // No font combos or frame colours; the font button opens the style menu.
    EXPECT_EQ(states(), QStringLiteral("011010001"));
    d->SetSelection({});
    // With nothing selected, only the font button and the zoom combo stay on.
    EXPECT_EQ(states(), QStringLiteral("010000001")); // the page alone
}

TEST_F(Toolbar, TheCodePageAndDialogPagesHaveNoZoomOrTools)
{
    // Tab 0 is the code page; the designer-unit test below shows the tab order as code, data,
    // Page1.
    d->SelectTab(0);
    for (const char* name : {"ScaleCB", "HandTool", "ZoomTool", "TextTool", "FontNameCB"})
        EXPECT_FALSE(d->IsControlEnabled(QString::fromLatin1(name))) << name;
    // NewDialog makes the new dialog page current. The zoom tool stays off there too.
    d->NewDialog();
    EXPECT_FALSE(d->IsControlEnabled(QStringLiteral("ZoomTool")));
}

TEST_F(Toolbar, StatusPanelTwoDescribesTheOneSelectedObject)
{
    auto* dataset = new TzdUserDataSet(&report);
    dataset->SetUserName(QStringLiteral("Zaznamy"));
    auto* page = d->CurrentPage;
    auto* band = add<TzdMasterData>(page, "MasterData1");
    auto* text = add<TzdMemoView>(band, "Memo1");
    // The 200-character text shows how the status line is cut: the expected text keeps only the
    // first 128 characters after "Memo1: ".
    text->SetText(QString(200, u'x'));
    auto* bound = add<TzdMemoView>(band, "Memo2");
    bound->SetDataSet(dataset);
    bound->SetDataField(QStringLiteral("Kod"));
    auto* group = add<TzdGroupHeader>(page, "GroupHeader1");
    group->Condition = QStringLiteral("[Zaznamy.\"Kod\"]");
    auto* shape = add<TzdShapeView>(band, "Shape1");
    d->RebuildObjects();
    struct Case {
        std::vector<TzdComponent*> selection;
        QString text;
    };
    // A memo bound to a field shows the dataset's user name and the quoted field, and a group
    // header shows its condition. A shape shows only its name, and a selection of two objects
    // gives an empty string.
    const Case cases[] = {
        {{text}, QStringLiteral("Memo1: ") + QString(128, u'x')},
        {{bound}, QStringLiteral("Memo2: Zaznamy.\"Kod\"")},
        {{group}, QStringLiteral("GroupHeader1: [Zaznamy.\"Kod\"]")},
        {{shape}, QStringLiteral("Shape1")},
        {{text, shape}, QString()},
    };
    for (const Case& c : cases) {
        d->SetSelection(c.selection);
        EXPECT_EQ(d->StatusObjectText(), c.text);
    }
    // Once a dataset is set on the band, the band's status text gains the dataset's user name.
    band->SetDataSet(dataset);
    d->SetSelection({band});
    EXPECT_EQ(d->StatusObjectText(), QStringLiteral("MasterData1: Zaznamy"));
}

TEST_F(Toolbar, TheTabPopupHoldsThePageCommands)
{
    // The list is compared in order, so the commands must come in this sequence.
    EXPECT_EQ(zd::DesignerModel::TabPopupActions(),
              (QStringList{QStringLiteral("NewPageCmd"), QStringLiteral("NewDialogCmd"),
                           QStringLiteral("DeletePageCmd"), QStringLiteral("PageSettingsCmd")}));
}

TEST_F(Toolbar, FillColourOnADialogPagePaintsTheWorkspace)
{
    // With no dialog page current, the workspace is shown in its own colour.
    EXPECT_EQ(d->ShownWorkspaceColor(), d->WorkspaceColor);
    d->NewDialog();
    auto* page = dynamic_cast<TzdDialogPage*>(d->CurrentPage);
    ASSERT_TRUE(page);
    zd::FormatValues v;
    v.Color = 0x00FF00;
    // Format with this code and a colour returns true on a dialog page. The colour lands both on
    // the page and on the shown workspace.
    EXPECT_TRUE(d->Format(26, v));
    EXPECT_EQ(page->Color(), plat::TColor(0x00FF00));
    EXPECT_EQ(d->ShownWorkspaceColor(), plat::TColor(0x00FF00));
    // Going back to tab 2 (Page1) shows the plain workspace colour again.
    d->SelectTab(2);
    EXPECT_EQ(d->ShownWorkspaceColor(), d->WorkspaceColor);
}

// ---------------------------------------------------------------- reset to parent

struct InheritedToolbar : Toolbar {
    // The fixture loads copies from a temporary folder. The parent file is copied beside the
    // inherited one.
    QTemporaryDir dir;
    InheritedToolbar()
    {
        for (const char* name : {"parent.zd3", "inherited.zd3"})
            QFile::copy(QStringLiteral(SORVAMET_TEST_DATA "/sessions/") + QString::fromLatin1(name),
                        dir.filePath(QString::fromLatin1(name)));
        // The old model is dropped before the report is reloaded, because it points at the report.
        // A fresh model is then built over the loaded content.
        d.reset();
        EXPECT_TRUE(report.LoadFromFile(dir.filePath(QStringLiteral("inherited.zd3"))));
        d = std::make_unique<zd::DesignerModel>(nullptr, &report);
        d->ReloadFromReport();
    }
};

TEST_F(InheritedToolbar, ResetToParentBringsBackTheAncestorsValues)
{
    auto* footer = obj("PageFooter1");
    auto* memo = dynamic_cast<TzdMemoView*>(obj("Memo1"));
    ASSERT_TRUE(footer && memo);
    EXPECT_TRUE(d->ResetToParentVisible());
    footer->SetHeight(50);
    memo->SetLeft(5);
    memo->SetText(QStringLiteral("changed"));
    d->SetSelection({footer});
    ASSERT_TRUE(d->ResetToParentEnabled());
    const int undo = d->undoBuffer().UndoCount();

    // Without children, only the selected footer is reset and 1 is returned. Memo1 keeps its
    // pointer and its changed Left of 5. The reset marks the model modified and adds exactly one
    // undo step.
    EXPECT_EQ(d->ResetToParent(false), 1);
    EXPECT_NEAR(double(footer->Height()), 22.67718, 1e-5);
    EXPECT_EQ(obj("Memo1"), memo); // the children stay as they are
    EXPECT_EQ(double(memo->Left()), 5.0);
    EXPECT_TRUE(d->Modified);
    EXPECT_EQ(d->undoBuffer().UndoCount(), undo + 1);

    footer->SetHeight(50);
    // With children included, the count is still 1 (the one selected object). Memo1 is looked up
    // again rather than reused, and it has the ancestor's Left of 642.5201 and text [Page#].
    EXPECT_EQ(d->ResetToParent(true), 1);
    EXPECT_NEAR(double(footer->Height()), 22.67718, 1e-5);
    auto* again = dynamic_cast<TzdMemoView*>(obj("Memo1"));
    ASSERT_TRUE(again);
    EXPECT_NEAR(double(again->Left()), 642.5201, 1e-4);
    EXPECT_EQ(again->Text().trimmed(), QStringLiteral("[Page#]"));
}

TEST_F(InheritedToolbar, OwnObjectsAreNotReset)
{
    d->NewPage();
    // An object inserted on a newly added page is the report's own, so resetting it is disabled
    // and returns 0.
    auto* own = d->InsertObject(TzdMemoView::StaticClass(), 0, {10, 10, 80, 20});
    ASSERT_TRUE(own);
    EXPECT_FALSE(d->ResetToParentEnabled());
    EXPECT_EQ(d->ResetToParent(true), 0);
}

TEST_F(Toolbar, ResetToParentIsHiddenForAReportOfItsOwn)
{
    auto* memo = d->InsertObject(TzdMemoView::StaticClass(), 0, {10, 10, 80, 20});
    // FromAncestor is set by hand on a report with no parent file. The command stays hidden and
    // resetting returns 0 all the same.
    memo->FromAncestor = true;
    d->SetSelection({memo});
    EXPECT_FALSE(d->ResetToParentVisible());
    EXPECT_FALSE(d->ResetToParentEnabled());
    EXPECT_EQ(d->ResetToParent(false), 0);
}

// ---------------------------------------------------------------- preview

TEST_F(Toolbar, PreviewPutsTheTemplateBackAsItWas)
{
    d->NewPage();
    const int shown = d->PageIndex();
    auto* memo = dynamic_cast<TzdMemoView*>(d->InsertObject(TzdMemoView::StaticClass(), 0, {10, 10, 80, 20}));
    ASSERT_TRUE(memo);
    memo->SetText(QStringLiteral("před"));
    // The modified flag, preview options and variable set here are the state the preview must hand
    // back unchanged.
    d->SetModifiedFlag(true);
    report.PreviewOptions()->Modal = false;
    report.PreviewOptions()->MDIChild = true;
    report.Variables()->SetVariables(QStringLiteral("Cena"), plat::Variant(QStringLiteral("10")));
    const int undo = d->undoBuffer().UndoCount();
    bool ran = false;
    // The run callback receives the report. It checks the options forced for the run, then changes
    // the template and a variable and throws.
    d->OnRunReport = [&](TzdReport* r) {
        ran = true;
        // The run shows modally in its own window.
        EXPECT_TRUE(r->PreviewOptions()->Modal);
        EXPECT_FALSE(r->PreviewOptions()->MDIChild);
        EXPECT_FALSE(r->EngineOptions()->DestroyForms);
        // What a script may do to the template while it runs.
        dynamic_cast<TzdMemoView*>(r->FindObject(QStringLiteral("Memo1")))->SetText(QStringLiteral("po"));
        r->FindObject(QStringLiteral("Memo1"))->SetLeft(300);
        r->Variables()->SetVariables(QStringLiteral("Cena"), plat::Variant(QStringLiteral("99")));
        throw std::runtime_error("the run failed");
    };
    // Preview still returns true although the run threw.
    ASSERT_TRUE(d->Preview());
    EXPECT_TRUE(ran);
    auto* after = dynamic_cast<TzdMemoView*>(obj("Memo1"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->Text().trimmed(), QStringLiteral("před"));
    EXPECT_EQ(double(after->Left()), 10.0);
    EXPECT_EQ(d->PageIndex(), shown);
    // Putting the template back adds no undo step, and the page shown before the preview is
    // selected again.
    EXPECT_EQ(d->undoBuffer().UndoCount(), undo);
    EXPECT_FALSE(report.PreviewOptions()->Modal);
    EXPECT_TRUE(report.PreviewOptions()->MDIChild);
    EXPECT_TRUE(report.EngineOptions()->DestroyForms);
    EXPECT_EQ(report.Variables()->GetVariables(QStringLiteral("Cena")).toString(), QStringLiteral("10"));
    // The lists hold the reloaded objects, not the freed ones.
    EXPECT_NE(std::find(d->PageObjects.begin(), d->PageObjects.end(), after), d->PageObjects.end());
}

TEST_F(Toolbar, PreviewFromTheCodePageComesBackToIt)
{
    d->SelectTab(0);
    // An empty run is enough here. After the preview the code tab is current again, and no page is
    // current.
    d->OnRunReport = [](TzdReport*) {};
    ASSERT_TRUE(d->Preview());
    EXPECT_EQ(d->CurrentTab(), 0);
    EXPECT_EQ(d->CurrentPage, nullptr);
}

TEST_F(Toolbar, AScriptThatDoesNotCompileShowsTheCodePageAtTheError)
{
    // The error sits on the script's second line; the expected ErrorLine of 2 counts lines from 1.
    // Preview returns false without calling the run callback, switches to the code tab and leaves
    // messages.
    report.ScriptText()->SetText(QStringLiteral("begin\n  x := ;\nend."));
    bool ran = false;
    d->OnRunReport = [&](TzdReport*) { ran = true; };
    EXPECT_FALSE(d->Preview());
    EXPECT_FALSE(ran);
    EXPECT_EQ(d->CurrentTab(), 0);
    EXPECT_EQ(d->ErrorLine, 2);
    EXPECT_GE(d->ErrorColumn, 1);
    EXPECT_FALSE(d->Messages.isEmpty());
}

TEST_F(Toolbar, PreviewIsRefusedUnderItsRestriction)
{
    // While a TzdDesigner carrying this restriction exists, Preview returns false and the run
    // callback is never called.
    TzdDesigner host(nullptr);
    host.Restrictions = {drDontPreviewReport};
    bool ran = false;
    d->OnRunReport = [&](TzdReport*) { ran = true; };
    EXPECT_FALSE(d->Preview());
    EXPECT_FALSE(ran);
}

// ---------------------------------------------------------------- templates and registration

TEST_F(Toolbar, TheTemplateListScansTheFolderOrAsksTheHost)
{
    QTemporaryDir dir;
    // The files are created empty, with b.zd3 made before a.zd3. The expected list is still a then
    // b. c.txt, d.zd3.bak and the folder named folder.zd3 are all left out.
    for (const char* name : {"b.zd3", "a.zd3", "c.txt", "d.zd3.bak"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir().mkdir(dir.filePath(QStringLiteral("folder.zd3")));
    // The folder path is padded with spaces, yet the returned entries are plain paths inside it.
    d->TemplateDir = QStringLiteral("  ") + dir.path() + QStringLiteral(" ");
    EXPECT_EQ(d->TemplateList(),
              (QStringList{dir.filePath(QStringLiteral("a.zd3")), dir.filePath(QStringLiteral("b.zd3"))}));

    TzdDesigner host(nullptr);
    // When a host supplies OnGetTemplateList, its list is returned in place of the folder scan.
    host.OnGetTemplateList = [](QStringList& list) { list << QStringLiteral("/jinde/vzor.zd3"); };
    EXPECT_EQ(d->TemplateList(), QStringList{QStringLiteral("/jinde/vzor.zd3")});
}

TEST_F(Toolbar, TheDesignerUnitInstallsItsConstructor)
{
    // The global constructor pointer is saved here and restored at the end, so later tests see it
    // unchanged.
    const TzdDesignerClass saved = zdDesignerClass;
    zd::startDesignerUnit();
    ASSERT_NE(zdDesignerClass, nullptr);
    EXPECT_NE(plat::GetClass(QStringLiteral("TzdDesigner")), nullptr);
    TzdReport other;
    // The installed constructor builds a DesignerModel over the other report, with three tabs.
    std::unique_ptr<TzdCustomDesigner> made(zdDesignerClass(nullptr, &other, false));
    auto* model = dynamic_cast<zd::DesignerModel*>(made.get());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->TabCaptions().size(), 3); // code, data, Page1
    made.reset();

    static bool windowMade = false;
    // Passing a factory replaces the constructor. windowMade is a static so the captureless lambda
    // can set it.
    zd::startDesignerUnit([](plat::TComponent*, zd::ReportDocument*, bool) -> TzdCustomDesigner* {
        windowMade = true;
        return nullptr;
    });
    EXPECT_EQ(zdDesignerClass(nullptr, &other, false), nullptr);
    EXPECT_TRUE(windowMade);
    zdDesignerClass = saved;
}

// ---------------------------------------------------------------- hand and zoom tools

struct HandZoomTools : Toolbar {
    zd::WorkspaceTools& ws() { return d->workspace(); }
    std::vector<std::pair<int, int>> scrolls;
    HandZoomTools()
    {
        // A 416 × 316 client area leaves 400 × 300 to fill, as the RubberBandScale cases show. The
        // largest scroll positions are 500 and 800. OnScroll records each scroll position the
        // tools report.
        ws().ScrollClientWidth = 416;
        ws().ScrollClientHeight = 316;
        ws().ScrollMaxX = 500;
        ws().ScrollMaxY = 800;
        ws().OnScroll = [this](int x, int y) { scrolls.emplace_back(x, y); };
    }
};

TEST_F(HandZoomTools, TheHandMovesTheContentWithThePointer)
{
    ws().ToolMode = zd::tmHand;
    ws().ScrollX = 100;
    ws().ScrollY = 100;
    // Workspace pixels: the pointer is at screen (50, 50) + scroll.
    ws().MouseDown(plat::mbLeft, {}, 150, 150);
    // Moving the pointer 30 left and 20 up raises the scroll by 30 and 20, from 100 to 130 and
    // 120.
    ws().MouseMove(150 - 30, 150 - 20, {}); // the pointer goes 30 left, 20 up
    EXPECT_EQ(ws().ScrollX, 130);
    EXPECT_EQ(ws().ScrollY, 120);
    // The workspace moved with the scroll: the same screen point is now
    // (50 - 30 + 130, 50 - 20 + 120).
    ws().MouseMove(20 + 130 - 10, 30 + 120, {});
    EXPECT_EQ(ws().ScrollX, 140);
    EXPECT_EQ(ws().ScrollY, 120);
    // Against the start: the axis stops at 0 and the pointer becomes its
    // reference, so that going back scrolls at once.
    ws().MouseMove(10 + 140 + 500, 30 + 120, {});
    EXPECT_EQ(ws().ScrollX, 0);
    ws().MouseMove(510 + 0 + 100, 30 + 120, {});
    EXPECT_EQ(ws().ScrollX, 0);
    // From screen 610 the pointer moves back 25 to 585, and ScrollX becomes 25 at once instead of
    // first making up the overshoot.
    ws().MouseMove(610 - 25 + 0, 30 + 120, {});
    EXPECT_EQ(ws().ScrollX, 25);
    ws().MouseUp(plat::mbLeft, {}, 585 + 25, 150);
    ASSERT_FALSE(scrolls.empty());
    // The last reported scroll is (25, 120).
    EXPECT_EQ(scrolls.back(), std::make_pair(25, 120));
}

TEST(ZoomTool, RubberBandScale)
{
    struct Case {
        TzdExtRect band;
        double scale;
        int width, height;
        double expected;
    };
    const Case cases[] = {
        {{0, 0, 200, 100}, 1, 416, 316, 2},       // the width fills 400
        {{0, 0, 100, 200}, 1, 416, 316, 1.5},     // the height fills 300
        {{50, 50, 10, 10}, 2, 416, 316, 2 * 7.5}, // drawn backwards: 40 × 40
        {{0, 0, 200, 100}, 1, 10, 316, 1},        // no room: unchanged
    };
    for (const Case& c : cases)
        EXPECT_NEAR(double(zd::WorkspaceTools::RubberBandScale(c.band, c.scale, c.width, c.height)), c.expected,
                    1e-12);
}

TEST_F(HandZoomTools, ARubberBandZoomsOntoItsArea)
{
    auto* page = dynamic_cast<TzdReportPage*>(d->CurrentPage);
    ASSERT_TRUE(page);
    ws().ToolMode = zd::tmZoom;
    // Dragging from (100, 40) to (300, 140) marks a 200 × 100 band at scale 1, so the new scale is
    // 2.
    ws().MouseDown(plat::mbLeft, {}, 100, 40);
    ws().MouseMove(300, 140, {});
    ws().MouseUp(plat::mbLeft, {}, 300, 140);
    EXPECT_NEAR(double(d->Scale()), 2.0, 1e-12);
    EXPECT_NEAR(double(ws().Scale), 2.0, 1e-12);
    ASSERT_EQ(scrolls.size(), 1u);
    // The single scroll puts the band's top-left corner, offset by the page margin converted by
    // this factor, at the view origin at the new scale.
    EXPECT_EQ(scrolls[0].first, int(std::nearbyint((100 + page->LeftMargin * 3.77953L) * 2)));
    EXPECT_EQ(scrolls[0].second, int(std::nearbyint((40 + page->TopMargin * 3.77953L) * 2)));
}

TEST_F(HandZoomTools, AZoomClickStepsAndCentresOnThePoint)
{
    auto* page = dynamic_cast<TzdReportPage*>(d->CurrentPage);
    ASSERT_TRUE(page);
    d->SetScale(0.5);
    ws().ToolMode = zd::tmZoom;
    // The pointer moves only 2 pixels, so this is a click. At scale 0.5 a left click steps the
    // scale up to 0.75.
    ws().MouseDown(plat::mbLeft, {}, 600, 400);
    ws().MouseUp(plat::mbLeft, {}, 602, 402);
    EXPECT_NEAR(double(d->Scale()), 0.75, 1e-12);
    ASSERT_EQ(scrolls.size(), 1u);
    // The clicked point is turned back into unscaled units (600 / 0.5 = 1200), the margin is added
    // and the sum is scaled by 0.75. Subtracting 208 and 158, half the 416 × 316 client size,
    // centres the point in the view.
    EXPECT_EQ(scrolls[0].first, int(std::nearbyint((600 / 0.5 + page->LeftMargin * 3.77953L) * 0.75 - 208)));
    EXPECT_EQ(scrolls[0].second, int(std::nearbyint((400 / 0.5 + page->TopMargin * 3.77953L) * 0.75 - 158)));

    // A sliver is a click, not an area to fill the view with.
    ws().MouseDown(plat::mbRight, {}, 10, 10);
    // The band is 390 × 2 pixels, which counts as a click. A right click steps the scale down from
    // 0.75 to 0.5.
    ws().MouseMove(400, 12, {});
    ws().MouseUp(plat::mbRight, {}, 400, 12);
    EXPECT_NEAR(double(d->Scale()), 0.5, 1e-12);

    d->SetScale(0.4L);
    scrolls.clear();
    // At 0.4 a right click leaves the scale unchanged and reports no scroll.
    ws().MouseDown(plat::mbRight, {}, 10, 10);
    ws().MouseUp(plat::mbRight, {}, 10, 10);
    EXPECT_NEAR(double(d->Scale()), 0.4, 1e-12); // nothing below 0.4
    EXPECT_TRUE(scrolls.empty());
}

TEST_F(HandZoomTools, TheZoomToolKeepsToTheZoomLimits)
{
    ws().ToolMode = zd::tmZoom;
    // The client size leaves a usable area of about 10000. A 6 × 6 band would ask for more than
    // 1600, and the scale is held at 20.
    ws().ScrollClientWidth = 10016;
    ws().ScrollClientHeight = 10016;
    ws().MouseDown(plat::mbLeft, {}, 0, 0);
    ws().MouseMove(6, 6, {});
    ws().MouseUp(plat::mbLeft, {}, 6, 6);
    EXPECT_EQ(double(d->Scale()), 20.0);
}

} // namespace
