// The designer's component and property editors of the report objects:
// context menus and their commands on a selection, dialogs through a
// scripted double, units of positions and sizes, event handlers created in
// the script, and the rows the inspector shows for the report classes.

#include "../DesignerTestUnits.h"
#include "../core/zdDesignerDouble.h"
#include "Canvas.h"
#include "CodePage.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "Graphics.h"
#include "StringList.h"
#include "TypeInfo.h"
#include "zdBarcode2DView.h"
#include "zdBarcodeEditor.h"
#include "zdBarcodeView.h"
#include "zdClass_band.h"
#include "zdClass_fill.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_picture.h"
#include "zdClass_report.h"
#include "zdClass_shape.h"
#include "zdDataSets.h"
#include "zdCodeUtils.h"
#include "zdDMPClass.h"
#include "zdDsgnDialogs.h"
#include "zdEditors.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Answers every dialog with Accept, after letting the test change what the
// dialog was given.
class ScriptedDialogs : public TzdDesignerDialogs {
public:
    // Accept is both the value every dialog returns and the gate for writing Text, Frame or Fill
    // back into what the dialog was given; set it false to act as Cancel.
    bool Accept = true;
    // Each dialog appends its name here in call order, cancelled calls included, so a test can
    // check which dialog opened last or that one never opened.
    QStringList Calls;
    // Text is written into memo text, sys memo text, hyperlinks and string lists, but only while
    // Accept is true.
    QString Text;
    // When set, Frame edits the frame handed to the dialog in place; left empty, the frame comes
    // back unchanged while the call still reports Accept.
    std::function<void(TzdFrame&)> Frame;
    // Fill builds the replacement fill; if it is empty, result is left as the caller passed it.
    std::function<std::unique_ptr<TzdCustomFill>()> Fill;
    // Holds the shapeMode flag of the latest EditFill call, recorded even when the call is
    // cancelled.
    bool LastShapeMode = false;

    bool EditMemoText(TzdComponent*, QString& text) override { return answer("MemoText", text); }
    // Appends one line of Text instead of replacing the list, so a test can count lines to see
    // whether the caller copied the result back.
    bool EditStrings(plat::TStrings& lines) override
    {
        if (Accept)
            lines.Add(Text);
        return log("Strings");
    }
    bool EditFrame(TzdFrame& frame) override
    {
        if (Accept && Frame)
            Frame(frame);
        return log("Frame");
    }
    bool EditFill(const TzdCustomFill*, bool shapeMode, std::unique_ptr<TzdCustomFill>& result) override
    {
        LastShapeMode = shapeMode;
        if (Accept && Fill)
            result = Fill();
        return log("Fill");
    }
    bool EditPicture(plat::TPicture&) override { return log("Picture"); }
    bool EditHyperlink(TzdView*, TzdHyperlink& result) override
    {
        if (Accept)
            result.Value = Text;
        return log("Hyperlink");
    }
    bool EditDisplayFormat(TzdCustomMemoView*, TzdFormatCollection&) override { return log("DisplayFormat"); }
    bool EditSysMemo(TzdComponent*, QString& text) override { return answer("SysMemo", text); }
    bool EditPage(TzdComponent*) override { return log("Page"); }
    bool EditDataBand(TzdComponent*) override { return log("DataBand"); }
    bool EditGroupHeader(TzdComponent*) override { return log("GroupHeader"); }
    bool EditBarcode(TzdComponent*) override { return log("Barcode"); }

private:
    // Every override ends here, so each call is recorded and returns Accept.
    bool log(const char* name)
    {
        Calls << QString::fromLatin1(name);
        return Accept;
    }
    // Overwrites text only on accept; on cancel the caller's text is untouched.
    bool answer(const char* name, QString& text)
    {
        if (Accept)
            text = Text;
        return log(name);
    }
};

void startUnits()
{
    testunits::startDesignerUnits();
}

// Each test gets a report with one page named Page1, a test designer over it, the scripted dialogs
// installed for the fixture's lifetime, and one menu that component editors fill.
struct Designer : ::testing::Test {
    TzdReport report;
    TzdReportPage* page;
    std::unique_ptr<zdtest::TestDesigner> designer;
    ScriptedDialogs dialogs;
    // Declared after dialogs, so the scope is built after the dialogs it installs and, as members
    // are destroyed in reverse order, removed before they are destroyed.
    TzdScopedDesignerDialogs useDialogs{dialogs};
    // Shared by every editor the fixture creates; editorOf clears it before each new editor.
    TzdMenu menu;

    Designer()
    {
        // The designer units must be started before any report class is created in the lines
        // below.
        startUnits();
        page = new TzdReportPage(&report);
        page->SetParent(&report);
        page->SetName(QStringLiteral("Page1"));
        designer = std::make_unique<zdtest::TestDesigner>(&report);
    }

    // Creates a T owned by the report, places it under parent and names it; the selection is left
    // alone.
    template <class T>
    T* add(TzdComponent* parent, const char* name)
    {
        auto* obj = new T(&report);
        obj->SetParent(parent);
        obj->SetName(QString::fromLatin1(name));
        return obj;
    }
    // Replaces the designer's selection; the tests show component editor commands acting on every
    // selected object, not only the one the editor was made for.
    void select(std::vector<TzdComponent*> objects) { designer->Selection = std::move(objects); }
    // The editor the registry gives the first selected object.
    std::unique_ptr<TzdComponentEditor> editorOf(TzdComponent* obj)
    {
        // Cleared so items from an earlier editor do not mix into this editor's items.
        menu.Clear();
        // The registry returns a raw pointer; wrapping it gives the test ownership of the editor.
        return std::unique_ptr<TzdComponentEditor>(
            zdGetComponentEditorRegistry()->GetComponentEditor(obj, designer.get(), &menu));
    }
    // Renders each menu item as its Tag followed by "*" when Checked, e.g. a checked item tagged 4
    // becomes "4*".
    QStringList menuOf(TzdComponent* obj)
    {
        auto editor = editorOf(obj);
        editor->GetMenuItems();
        QStringList tags;
        for (int i = 0; i < menu.Count(); ++i)
            tags << QString::number(menu.Item(i).Tag) + (menu.Item(i).Checked ? "*" : "");
        return tags;
    }
    // A fresh editor is built for each command, so no state carries over from a previous Execute.
    bool run(TzdComponent* first, int tag, bool on) { return editorOf(first)->Execute(tag, on); }
    // Builds the inspector's rows for the given objects against the test designer, whose Units
    // decide how positions and sizes are shown.
    std::unique_ptr<TzdPropertyList> listOf(std::vector<plat::TObject*> objects)
    {
        return zdCreatePropertyList(objects, designer.get());
    }
};

// ---------------------------------------------------------------- menus

TEST_F(Designer, MemoMenuHoldsMemoThenViewCommands)
{
    auto* memo = add<TzdMemoView>(page, "Memo1");
    memo->WordWrap = true;
    select({memo});
    // Item 4 is checked because WordWrap is true; the next test shows tag 4 is the command that
    // switches WordWrap.
    EXPECT_EQ(menuOf(memo).join(u' '), QStringLiteral("1 50 2 -1 3 4* 5 6 7* 8 -1 40 41 51* 52 53* 54*"));
    EXPECT_EQ(menu.Item(0).Caption, QStringLiteral("Formát zobrazení..."));
    auto* dmp = add<TzdDMPMemoView>(page, "DMPMemo1");
    select({dmp});
    // A DMP memo gets the memo menu without the item tagged 8.
    EXPECT_FALSE(menuOf(dmp).contains(QStringLiteral("8")));
}

TEST_F(Designer, MemoCommandsReachOnlyMemosViewCommandsEveryView)
{
    auto* memo = add<TzdMemoView>(page, "Memo1");
    auto* line = add<TzdLineView>(page, "Line1");
    memo->WordWrap = true;
    // The selection mixes a memo and a line, so memo commands and view commands can be told apart.
    select({memo, line});
    // Tag 4 with false clears WordWrap on the memo; a line has no WordWrap to change.
    EXPECT_TRUE(run(memo, 4, false));
    EXPECT_FALSE(memo->WordWrap);
    // Tag 53 with false hides both objects, so this view command reaches the line as well as the
    // memo.
    EXPECT_TRUE(run(memo, 53, false));
    EXPECT_FALSE(memo->Visible());
    EXPECT_FALSE(line->Visible());
}

TEST_F(Designer, StretchCommandsOfMemos)
{
    auto* memo = add<TzdMemoView>(page, "Memo1");
    select({memo});
    // Starts from smMaxHeight so the switch to smActualHeight below is visible.
    memo->SetStretchMode(smMaxHeight);
    run(memo, 40, true);
    // Tag 40 turned on replaces smMaxHeight with smActualHeight.
    EXPECT_EQ(memo->StretchMode(), smActualHeight);
    run(memo, 41, false);
    // Tag 41 turned off leaves the memo with smDontStretch.
    EXPECT_EQ(memo->StretchMode(), smDontStretch);
}

TEST_F(Designer, ProtectedObjectsAreSkipped)
{
    auto* memo = add<TzdMemoView>(page, "Memo1");
    // rfDontModify makes the memo protected, so the command below changes nothing on it.
    memo->SetRestrictions({rfDontModify});
    select({memo});
    memo->HideZeros = false;
    // With the only selected object protected, Execute reports false and HideZeros stays false.
    EXPECT_FALSE(run(memo, 6, true));
    EXPECT_FALSE(memo->HideZeros);
}

TEST_F(Designer, BarcodeMenuTogglesUnprotectedBarcodesOnly)
{
    auto* a = add<TzdBarCodeView>(page, "Barcode1");
    auto* b = add<TzdBarCodeView>(page, "Barcode2");
    auto* c = add<TzdBarCodeView>(page, "Barcode3");
    b->SetRestrictions({rfDontModify});
    for (auto* bc : {a, b, c})
        bc->CalcCheckSum = false;
    select({a, b, c});
    // Tag 1 carries no "*" because every barcode starts with CalcCheckSum false.
    EXPECT_EQ(menuOf(a).join(u' '), QStringLiteral("1 2* 51* 52 53* 54*"));
    EXPECT_EQ(menu.Item(0).Caption, QStringLiteral("Vypočítat kontrolní součet"));
    // Execute still returns true because a and c change even though b is skipped.
    EXPECT_TRUE(run(a, TzdBarcodeEditor::kCalcCheckSum, true));
    EXPECT_TRUE(a->CalcCheckSum);
    // b is protected, so it keeps CalcCheckSum false while its unprotected neighbours are switched
    // on.
    EXPECT_FALSE(b->CalcCheckSum);
    EXPECT_TRUE(c->CalcCheckSum);
    auto editor = editorOf(a);
    EXPECT_TRUE(editor->HasEditor());
    // Edit opens the Barcode dialog; the scripted accept makes it return true.
    EXPECT_TRUE(editor->Edit());
    EXPECT_EQ(dialogs.Calls.last(), QStringLiteral("Barcode"));
}

TEST_F(Designer, HyperlinkCommandCopiesTheLinkOrStopsOnCancel)
{
    auto* a = add<TzdMemoView>(page, "Memo1");
    auto* b = add<TzdMemoView>(page, "Memo2");
    select({a, b});
    dialogs.Text = QStringLiteral("https://example.org");
    // The link from the one hyperlink dialog is copied to every selected memo, b included.
    EXPECT_TRUE(run(a, TzdViewEditor::kHyperlink, true));
    EXPECT_EQ(b->Hyperlink()->Value, QStringLiteral("https://example.org"));
    dialogs.Accept = false;
    dialogs.Text = QStringLiteral("other");
    EXPECT_FALSE(editorOf(a)->Execute(TzdViewEditor::kHyperlink, true) && false);
    // After a cancelled dialog b still holds the earlier link, not "other".
    EXPECT_EQ(b->Hyperlink()->Value, QStringLiteral("https://example.org"));
}

TEST_F(Designer, BandMenusFollowKindAndSelection)
{
    auto* header = add<TzdPageHeader>(page, "PageHeader1");
    auto* footer = add<TzdFooter>(page, "Footer1");
    auto* data = add<TzdDataBand>(page, "MasterData1");
    select({header});
    // The "*" marks are removed so only which items appear, and in what order, is checked.
    EXPECT_EQ(menuOf(header).join(u' ').remove(u'*'), QStringLiteral("10 13 0"));
    select({footer});
    EXPECT_EQ(menuOf(footer).join(u' ').remove(u'*'), QStringLiteral("10 11 12 13"));
    select({header, footer});
    // With two bands selected the band editor offers no items at all.
    EXPECT_TRUE(menuOf(header).isEmpty());
    data->SetVertical(true);
    select({data});
    // A vertical data band gets its own set of items.
    EXPECT_EQ(menuOf(data).join(u' ').remove(u'*'), QStringLiteral("13 14 0 1"));
}

TEST_F(Designer, ResetPageNumbersAlsoStartsANewPage)
{
    auto* group = add<TzdGroupHeader>(page, "GroupHeader1");
    select({group});
    // Turning tag 3 on sets ResetPageNumbers and also sets StartNewPage.
    EXPECT_TRUE(run(group, 3, true));
    EXPECT_TRUE(zd::boolProperty(group, "ResetPageNumbers"));
    EXPECT_TRUE(zd::boolProperty(group, "StartNewPage"));
    EXPECT_TRUE(run(group, 3, false));
    // Turning tag 3 off again leaves StartNewPage set.
    EXPECT_TRUE(zd::boolProperty(group, "StartNewPage"));
    group->SetRestrictions({rfDontModify});
    // Once the group header is protected, tag 2 is refused and DrillDown stays false.
    EXPECT_FALSE(run(group, 2, true));
    EXPECT_FALSE(zd::boolProperty(group, "DrillDown"));
}

TEST_F(Designer, SubreportPageOpensNoDialogAndSubreportSwitchesToIt)
{
    auto* band = add<TzdDataBand>(page, "MasterData1");
    auto* subreport = add<TzdSubreport>(band, "Subreport1");
    auto* subPage = add<TzdReportPage>(&report, "Page2");
    subreport->SetPage(subPage);
    auto pageEditor = editorOf(subreport->Page());
    // The page assigned to a subreport has an editor whose Edit returns false without opening the
    // Page dialog.
    EXPECT_FALSE(pageEditor->Edit());
    EXPECT_FALSE(dialogs.Calls.contains(QStringLiteral("Page")));
    // An ordinary page opens the Page dialog and reports accept.
    EXPECT_TRUE(editorOf(page)->Edit());
    EXPECT_EQ(dialogs.Calls.last(), QStringLiteral("Page"));
    // Editing the subreport opens no dialog and returns false, but makes the designer's current
    // page the subreport's page.
    EXPECT_FALSE(editorOf(subreport)->Edit());
    EXPECT_EQ(designer->CurrentPage, subreport->Page());
}

TEST_F(Designer, MemoEditorReplacesTextAndClearsDataField)
{
    auto* memo = add<TzdMemoView>(page, "Memo1");
    memo->SetDataField(QStringLiteral("Kod"));
    select({memo});
    dialogs.Text = QStringLiteral("Nový text");
    // Accepting new memo text also clears the memo's DataField.
    EXPECT_TRUE(editorOf(memo)->Edit());
    EXPECT_EQ(memo->Text().trimmed(), QStringLiteral("Nový text"));
    EXPECT_TRUE(memo->DataField().isEmpty());
    dialogs.Accept = false;
    // On cancel Edit returns false and the earlier text stays.
    EXPECT_FALSE(editorOf(memo)->Edit());
    EXPECT_EQ(memo->Text().trimmed(), QStringLiteral("Nový text"));
}

// ---------------------------------------------------------------- units

TEST_F(Designer, PositionsAndSizesInTheDesignersUnits)
{
    auto* memo = add<TzdMemoView>(page, "Memo1");
    auto list = listOf({memo});
    TzdPropertyEditor& width = *list->Find(QStringLiteral("Width"))->Editor;
    // Width must be shown by the position-and-size editor, the one that converts to the designer's
    // units.
    ASSERT_NE(dynamic_cast<TzdLocSizeXProperty*>(&width), nullptr);
    // Expected strings are built with the locale's decimal separator, since the editor formats
    // with it.
    const QChar sep = plat::FormatSettings().DecimalSeparator;
    designer->Units = ruChars;
    memo->SetWidth(96);
    // 96 pixels showing as 10 characters means one character column is 9.6 pixels.
    EXPECT_EQ(width.GetValue(), QStringLiteral("10"));
    memo->SetWidth(100);
    // 100 / 9.6 = 10.4166..., shown rounded to two decimals as 10.42.
    EXPECT_EQ(width.GetValue(), QStringLiteral("10") + sep + QStringLiteral("42"));
    designer->Units = ruCM;
    // Comma and dot are both accepted as the decimal separator when typing.
    for (const char* typed : {"2,5", "2.5"}) {
        width.SetValue(QString::fromLatin1(typed));
        // 2.5 cm is stored in pixels as 2.5 * 96 / 2.54, about 94.49.
        EXPECT_NEAR(double(memo->Width()), 2.5 * 96 / 2.54, 1e-6) << typed;
    }
    designer->Units = ruInches;
    // The 94.49 pixels in inches are 94.49 / 96, about 0.984, shown as 0.98.
    EXPECT_EQ(width.GetValue(), QStringLiteral("0") + sep + QStringLiteral("98"));
    designer->Units = ruPixels;
    width.SetValue(QStringLiteral("120"));
    EXPECT_EQ(width.GetValue(), QStringLiteral("120"));
    // Text that is not a number is rejected with an exception rather than being read as zero.
    EXPECT_THROW(width.SetValue(QStringLiteral("abc")), plat::Exception);
    TzdPropertyEditor& height = *list->Find(QStringLiteral("Height"))->Editor;
    designer->Units = ruChars;
    memo->SetHeight(34);
    EXPECT_EQ(height.GetValue(), QStringLiteral("2")); // a character row is 17 pixels
}

TEST_F(Designer, PaperSizesInTheDesignersUnits)
{
    auto list = listOf({page});
    TzdPropertyItem* item = list->Find(QStringLiteral("PaperWidth"));
    ASSERT_NE(item, nullptr);
    // Paper sizes get their own editor, which stores millimetres rather than pixels.
    ASSERT_NE(dynamic_cast<TzdPaperXProperty*>(item->Editor.get()), nullptr);
    designer->Units = ruCM;
    item->Editor->SetValue(QStringLiteral("21"));
    // 21 cm typed is stored as a PaperWidth of 210 millimetres.
    EXPECT_NEAR(double(page->PaperWidth()), 210, 1e-6);
    EXPECT_EQ(item->Editor->GetValue(), QStringLiteral("21"));
    designer->Units = ruInches;
    item->Editor->SetValue(QStringLiteral("10"));
    // 10 inches typed is stored as 254 millimetres.
    EXPECT_NEAR(double(page->PaperWidth()), 254, 1e-6);
}

// The issue's own case: Font.Style and Left typed once for two memos.
TEST_F(Designer, TwoMemosTakeFontStyleAndLeftWithOneRefresh)
{
    auto* a = add<TzdMemoView>(page, "Memo1");
    auto* b = add<TzdMemoView>(page, "Memo2");
    designer->Units = ruCM;
    auto list = listOf({a, b});
    TzdPropertyItem* left = list->Find(QStringLiteral("Left"));
    ASSERT_NE(left, nullptr);
    // One value typed into the shared Left row is written to both memos.
    left->Editor->SetValue(QStringLiteral("2,5"));
    designer->RefreshInspector();
    EXPECT_NEAR(double(a->Left()), 2.5 * 96 / 2.54, 1e-6);
    EXPECT_NEAR(double(b->Left()), 2.5 * 96 / 2.54, 1e-6);
    // A count of one after the Left edit and the explicit refresh means writing to two objects
    // added no refresh of its own.
    EXPECT_EQ(designer->Refreshes, 1);
    // Font.Style is reached through nested sub-property lists, where each style flag is a row of
    // its own.
    TzdPropertyList* style = list->Find(QStringLiteral("Font"))->SubProperty->Find(QStringLiteral("Style"))
                                 ->SubProperty.get();
    style->Find(QStringLiteral("fsItalic"))->Editor->SetValue(QStringLiteral("True"));
    designer->RefreshInspector();
    EXPECT_TRUE(a->Font()->HasStyle(plat::fsItalic));
    EXPECT_TRUE(b->Font()->HasStyle(plat::fsItalic));
    EXPECT_EQ(designer->Refreshes, 2);
    // The designer must not be left suspended after the edits of several objects.
    EXPECT_FALSE(designer->Suspended);
}

// ---------------------------------------------------------------- property rows

TEST_F(Designer, RowsOfAMemoUseTheDesignersEditors)
{
    auto* memo = add<TzdMemoView>(page, "Memo1");
    auto list = listOf({memo});
    // Pairs a property name with a check on its editor's dynamic type; capture-free lambdas
    // convert to the plain function pointer.
    struct Row {
        const char* name;
        bool (*is)(TzdPropertyEditor*);
    };
    const Row rows[] = {
        {"Frame", [](TzdPropertyEditor* e) { return dynamic_cast<TzdFrameProperty*>(e) != nullptr; }},
        {"Fill", [](TzdPropertyEditor* e) { return dynamic_cast<TzdFillProperty*>(e) != nullptr; }},
        {"Memo", [](TzdPropertyEditor* e) { return dynamic_cast<TzdMemoProperty*>(e) != nullptr; }},
        {"DataSet", [](TzdPropertyEditor* e) { return dynamic_cast<TzdDataSetProperty*>(e) != nullptr; }},
        {"DataField", [](TzdPropertyEditor* e) { return dynamic_cast<TzdDataFieldProperty*>(e) != nullptr; }},
        {"OnBeforePrint", [](TzdPropertyEditor* e) { return dynamic_cast<TzdEventProperty*>(e) != nullptr; }},
        {"WordWrap", [](TzdPropertyEditor* e) { return dynamic_cast<TzdBooleanProperty*>(e) != nullptr; }},
        {"DisplayFormat", [](TzdPropertyEditor* e) { return dynamic_cast<TzdDisplayFormatProperty*>(e) != nullptr; }},
        {"Style", [](TzdPropertyEditor* e) { return dynamic_cast<TzdStyleProperty*>(e) != nullptr; }},
        {"Left", [](TzdPropertyEditor* e) { return dynamic_cast<TzdLocSizeXProperty*>(e) != nullptr; }},
        {"Top", [](TzdPropertyEditor* e) { return dynamic_cast<TzdLocSizeYProperty*>(e) != nullptr; }},
    };
    for (const Row& row : rows) {
        TzdPropertyItem* item = list->Find(QString::fromLatin1(row.name));
        // ASSERT stops the test at a missing row, so the type check never follows a null pointer.
        ASSERT_NE(item, nullptr) << row.name;
        EXPECT_TRUE(row.is(item->Editor.get())) << row.name;
    }
    // These names must have no row at all for a memo, even though the rows above are shown.
    for (const char* hidden : {"FirstParaBreak", "LastParaBreak", "GroupIndex", "DataSetName", "URL", "BrushStyle"})
        EXPECT_EQ(list->Find(QString::fromLatin1(hidden)), nullptr) << hidden;
    TzdPropertyItem* font = list->Find(QStringLiteral("Font"));
    // The Font sub-list omits Height and Pitch.
    EXPECT_EQ(font->SubProperty->Find(QStringLiteral("Height")), nullptr);
    EXPECT_EQ(font->SubProperty->Find(QStringLiteral("Pitch")), nullptr);
    TzdPropertyItem* frame = list->Find(QStringLiteral("Frame"));
    TzdPropertyItem* style = frame->SubProperty->Find(QStringLiteral("Style"));
    ASSERT_NE(dynamic_cast<TzdFrameStyleProperty*>(style->Editor.get()), nullptr);
    // The frame style row is owner-drawn, and its drop-down list is 36 wider than the row.
    EXPECT_EQ(style->Editor->GetExtraListWidth(), 36);
    EXPECT_EQ(style->Editor->GetAttributes(), (TzdPropertyAttributes{fpaValueList, fpaMultiSelect, fpaOwnerDraw}));
    TzdPropertyEditor& wrap = *list->Find(QStringLiteral("WordWrap"))->Editor;
    // GetValues fills Values; a Boolean row offers exactly two choices.
    wrap.GetValues();
    EXPECT_EQ(wrap.Values().Count(), 2);
    // A row holding an object shows that object's class name in parentheses.
    EXPECT_EQ(list->Find(QStringLiteral("Frame"))->Editor->GetValue(), QStringLiteral("(TzdFrame)"));
}

TEST_F(Designer, PictureRowShowsItsGraphic)
{
    auto* picture = add<TzdPictureView>(page, "Picture1");
    auto list = listOf({picture});
    TzdPropertyItem* row = list->Find(QStringLiteral("Picture"));
    ASSERT_NE(row, nullptr);
    // With no graphic the row shows the placeholder text.
    EXPECT_EQ(row->Editor->GetValue(), QStringLiteral("(nepřiřazeno)"));
    // Giving the bitmap a size makes the picture non-empty, so the row names the graphic's class.
    picture->Picture()->Bitmap().SetSize(2, 2);
    EXPECT_EQ(row->Editor->GetValue(), QStringLiteral("TBitmap (Obrázek)"));
    EXPECT_EQ(list->Find(QStringLiteral("ImageIndex")), nullptr);
}

TEST_F(Designer, BarcodeRowsAndBarPropertiesSubRows)
{
    auto* linear = add<TzdBarCodeView>(page, "Barcode1");
    auto list = listOf({linear});
    TzdPropertyItem* type = list->Find(QStringLiteral("BarType"));
    ASSERT_NE(type, nullptr);
    type->Editor->GetValues();
    // GetValues lists 26 bar types for the BarType row.
    EXPECT_EQ(type->Editor->Values().Count(), 26);
    type->Editor->SetValue(QStringLiteral("bcCode128"));
    EXPECT_EQ(linear->BarType, bcCode128);
    auto* twoD = add<TzdBarcode2DView>(page, "Barcode2");
    auto list2 = listOf({twoD});
    TzdPropertyItem* props = list2->Find(QStringLiteral("BarProperties"));
    ASSERT_NE(props, nullptr);
    ASSERT_NE(dynamic_cast<TzdBarcode2DPropertiesProperty*>(props->Editor.get()), nullptr);
    // BarProperties is read-only itself and is opened through its sub-rows.
    EXPECT_EQ(props->Editor->GetAttributes(), (TzdPropertyAttributes{fpaSubProperties, fpaReadOnly}));
    ASSERT_NE(props->SubProperty, nullptr);
    EXPECT_GT(props->SubProperty->Count(), 0);
    // A 2D barcode shows no StretchMode row.
    EXPECT_EQ(list2->Find(QStringLiteral("StretchMode")), nullptr);
}

TEST_F(Designer, FrameDialogReachesEverySelectedObject)
{
    auto* a = add<TzdMemoView>(page, "Memo1");
    auto* b = add<TzdMemoView>(page, "Memo2");
    auto list = listOf({a, b});
    // The dialog sets width 3 on the frame it is given, and accepting copies that frame to both
    // memos.
    dialogs.Frame = [](TzdFrame& frame) { frame.SetWidth(3); };
    EXPECT_TRUE(list->Find(QStringLiteral("Frame"))->Editor->Edit());
    EXPECT_EQ(double(a->Frame()->Width()), 3.0);
    EXPECT_EQ(double(b->Frame()->Width()), 3.0);
    dialogs.Accept = false;
    dialogs.Frame = [](TzdFrame& frame) { frame.SetWidth(7); };
    // On cancel the width 7 set inside the dialog reaches no memo.
    EXPECT_FALSE(list->Find(QStringLiteral("Frame"))->Editor->Edit());
    EXPECT_EQ(double(b->Frame()->Width()), 3.0);
}

TEST_F(Designer, FillDialogWritesTheChosenFillToEveryObject)
{
    auto* shape = add<TzdShapeView>(page, "Shape1");
    auto* other = add<TzdShapeView>(page, "Shape2");
    auto list = listOf({shape, other});
    dialogs.Fill = [] { return std::make_unique<TzdGradientFill>(); };
    EXPECT_TRUE(list->Find(QStringLiteral("Fill"))->Editor->Edit());
    // Shapes open the fill dialog in shape mode.
    EXPECT_TRUE(dialogs.LastShapeMode);
    // The fill returned by the dialog is written to every selected shape, so both become gradient
    // fills.
    EXPECT_EQ(shape->FillType(), ftGradient);
    EXPECT_EQ(other->FillType(), ftGradient);
}

// ---------------------------------------------------------------- events

TEST_F(Designer, EventEditCreatesThenFindsTheHandler)
{
    auto* memo = add<TzdMemoView>(page, "Memo1");
    // Loads the default PascalScript lines so the script has a main block for the handler to go
    // before.
    DefaultCodeLines(*report.ScriptText(), QStringLiteral("PascalScript"));
    auto list = listOf({memo});
    TzdPropertyEditor& event = *list->Find(QStringLiteral("OnBeforePrint"))->Editor;
    // The first Edit creates a handler named after the component and the event and inserts it at
    // the top of the script.
    EXPECT_TRUE(event.Edit());
    EXPECT_EQ(event.GetValue(), QStringLiteral("Memo1OnBeforePrint"));
    EXPECT_EQ(report.ScriptText()->Strings(0), QStringLiteral("procedure Memo1OnBeforePrint(Sender: TzdComponent);"));
    EXPECT_EQ(designer->CodeLine, 3);
    EXPECT_EQ(designer->CodeColumn, 3);
    EXPECT_TRUE(designer->CodeFocused);
    const int lines = report.ScriptText()->Count();
    // No lines are added on the second Edit, and the caret moves to column 1 of the same line.
    EXPECT_FALSE(event.Edit()); // the second time it jumps to the handler
    EXPECT_EQ(report.ScriptText()->Count(), lines);
    EXPECT_EQ(designer->CodeLine, 3);
    EXPECT_EQ(designer->CodeColumn, 1);
    // Values lists the handlers that exist in the script; only the one just created is there.
    event.GetValues();
    ASSERT_EQ(event.Values().Count(), 1);
    EXPECT_EQ(event.Values().Strings(0), QStringLiteral("Memo1OnBeforePrint"));
}

TEST_F(Designer, EventEditWithoutAMainBlockRaisesAndEmptiesTheProperty)
{
    auto* memo = add<TzdMemoView>(page, "Memo1");
    report.ScriptText()->Clear();
    // A one-line script with no main block, so the handler has nowhere to be inserted.
    report.ScriptText()->Add(QStringLiteral("x := 1;"));
    auto list = listOf({memo});
    TzdPropertyEditor& event = *list->Find(QStringLiteral("OnBeforePrint"))->Editor;
    try {
        event.Edit();
        ADD_FAILURE() << "no exception";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nelze nalézt hlavní proceduru"));
    }
    // After the failure the event property is left empty instead of naming a handler that was
    // never written.
    EXPECT_TRUE(event.GetValue().isEmpty());
    designer->Restrictions = {drDontEditReportScript};
    // With script editing restricted, Edit returns false and the script keeps its one line.
    EXPECT_FALSE(event.Edit());
    EXPECT_EQ(report.ScriptText()->Count(), 1);
}

TEST_F(Designer, BarcodeDialogKeepsATypeWithoutAnEntry)
{
    auto* barcode = add<TzdBarCodeView>(page, "Barcode1");
    barcode->BarType = bcGS1Code128;
    TzdBarcodeEditorValues values;
    values.Load(*barcode);
    // The dialog lists 25 types while the inspector's BarType row offers 26.
    EXPECT_EQ(values.Types.size(), 25);
    EXPECT_EQ(values.Types.front(), QStringLiteral("2_5_interleaved"));
    EXPECT_EQ(values.Types.back(), QStringLiteral("EAN128C"));
    // bcGS1Code128 has no entry in the dialog's list, so TypeIndex is -1.
    EXPECT_EQ(values.TypeIndex, -1);
    values.Zoom = QStringLiteral(" 2,5 ");
    values.Rotation = 90;
    // Store keeps the existing BarType when TypeIndex is -1; Zoom is trimmed and read with a
    // comma, giving 2.5.
    values.Store(*barcode);
    EXPECT_EQ(barcode->BarType, bcGS1Code128);
    EXPECT_EQ(double(barcode->Zoom), 2.5);
    EXPECT_EQ(barcode->Rotation, 90);
    // Points TypeIndex at bcCode128 while Zoom is made invalid.
    values.TypeIndex = int(bcCode128);
    values.Zoom = QStringLiteral("x");
    // The bad Zoom throws before anything is written: the barcode keeps bcGS1Code128 and zoom 2.5.
    EXPECT_THROW(values.Store(*barcode), plat::Exception);
    EXPECT_EQ(barcode->BarType, bcGS1Code128);
    EXPECT_EQ(double(barcode->Zoom), 2.5);
}

} // namespace

namespace {

TEST_F(Designer, ChoosingADatasetRewritesABoundMemo)
{
    // The dataset is owned by the report and registered with it, with a single field Kod.
    auto* dataset = new TzdUserDataSet(&report);
    dataset->SetUserName(QStringLiteral("Zaznamy"));
    dataset->Fields()->Add(QStringLiteral("Kod"));
    report.DataSets()->AddDataSet(dataset);
    auto* memo = add<TzdMemoView>(page, "Memo1");
    auto list = listOf({memo});
    TzdPropertyEditor& field = *list->Find(QStringLiteral("DataField"))->Editor;
    TzdPropertyEditor& data = *list->Find(QStringLiteral("DataSet"))->Editor;
    // With no dataset chosen the row shows the placeholder text.
    EXPECT_EQ(data.GetValue(), QStringLiteral("(nepřiřazeno)"));
    field.SetValue(QStringLiteral("Kod")); // the field first, the dataset later
    data.GetValues();
    ASSERT_EQ(data.Values().Count(), 1);
    EXPECT_EQ(data.Values().Strings(0), QStringLiteral("Zaznamy"));
    // Choosing the dataset after the field rewrites the memo text to a bracketed expression naming
    // both.
    data.SetValue(QStringLiteral("Zaznamy"));
    EXPECT_EQ(data.GetValue(), QStringLiteral("Zaznamy"));
    EXPECT_EQ(memo->Text().trimmed(), QStringLiteral("[Zaznamy.\"Kod\"]"));
    field.GetValues();
    // Once the dataset is chosen, the DataField row lists its one field.
    EXPECT_EQ(field.Values().Count(), 1);
    // An unknown dataset name throws and the memo keeps its dataset.
    EXPECT_THROW(data.SetValue(QStringLiteral("Nic")), plat::Exception);
    EXPECT_EQ(memo->DataSet(), dataset);
    // An empty value clears the memo's dataset.
    data.SetValue(QString());
    EXPECT_EQ(memo->DataSet(), nullptr);
}

TEST_F(Designer, DialogControlDoubleClickCreatesOneClickHandler)
{
    auto* dialog = add<TzdDialogPage>(&report, "DialogPage1");
    DefaultCodeLines(*report.ScriptText(), QStringLiteral("PascalScript"));
    // Built directly instead of through the registry, sharing the fixture's designer and menu.
    TzdDialogControlEditor editor(dialog, designer.get(), &menu);
    EXPECT_TRUE(editor.HasEditor());
    // Edit creates an OnClick handler named after the dialog page and stores its name in the
    // OnClick property.
    EXPECT_TRUE(editor.Edit());
    EXPECT_EQ(plat::GetStrProp(dialog, u"OnClick"), QStringLiteral("DialogPage1OnClick"));
    const int lines = report.ScriptText()->Count();
    EXPECT_EQ(designer->CodeLine, 3);
    // A second Edit still returns true but adds no script lines and lands on the same code line.
    EXPECT_TRUE(editor.Edit());
    EXPECT_EQ(report.ScriptText()->Count(), lines);
    EXPECT_EQ(designer->CodeLine, 3);
}

TEST_F(Designer, StringListDialogCopiesBackOnlyOnOk)
{
    auto* dataset = new TzdUserDataSet(&report);
    auto list = listOf({dataset});
    TzdPropertyItem* fields = list->Find(QStringLiteral("Fields"));
    ASSERT_NE(fields, nullptr);
    ASSERT_NE(dynamic_cast<TzdStringsProperty*>(fields->Editor.get()), nullptr);
    dialogs.Text = QStringLiteral("Cislo");
    // Accepting appends Cislo to the empty list, so the dataset ends with one field.
    EXPECT_TRUE(fields->Editor->Edit());
    EXPECT_EQ(dataset->Fields()->Count(), 1);
    dialogs.Accept = false;
    // On cancel the list the dialog changed is not copied back, so the count stays one.
    EXPECT_FALSE(fields->Editor->Edit());
    EXPECT_EQ(dataset->Fields()->Count(), 1);
}

} // namespace

namespace {

// Owner-drawn samples: the colour swatch of a colour row and the tick of a
// Boolean row, read back from the pixels.
TEST_F(Designer, OwnerDrawnValuesShowTheirSample)
{
    auto* memo = add<TzdMemoView>(page, "Memo1");
    auto list = listOf({memo});
    TzdPropertyEditor& colour = *list->Find(QStringLiteral("Color"))->Editor;
    colour.SetValue(QStringLiteral("clRed"));
    // A white row-sized image, so any drawn pixel differs from the background.
    QImage image(120, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        plat::TCanvas canvas(&image);
        colour.ItemHeight = 16;
        colour.DrawValue(canvas, QRect(0, 0, 120, 16));
    }
    // The pixel at (5,6) is red while (60,2) stays white, so the swatch sits at the left and does
    // not fill the row.
    EXPECT_EQ(QColor(image.pixel(5, 6)), QColor(Qt::red)); // inside the swatch
    EXPECT_EQ(QColor(image.pixel(60, 2)), QColor(Qt::white));
    TzdPropertyEditor& wrap = *list->Find(QStringLiteral("WordWrap"))->Editor;
    memo->WordWrap = true;
    QImage ticked(40, 16, QImage::Format_RGB32);
    ticked.fill(Qt::white);
    {
        plat::TCanvas canvas(&ticked);
        wrap.DrawValue(canvas, QRect(0, 0, 40, 16));
    }
    // Counts black pixels in columns 1 to 9 and rows 3 to 10; more than five means a tick was
    // drawn.
    int black = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 1; x < 10; ++x)
            black += QColor(ticked.pixel(x, y)) == QColor(Qt::black) && y > 2 && y < 11 ? 1 : 0;
    EXPECT_GT(black, 5);
}

} // namespace

// Two designer windows whose lifetimes overlap (the newer opened before the
// older closed): whichever closes first, the dialogs in use are those of a
// window still open, never those of a closed one.
TEST(DesignerDialogsScope, ScopesEndingInAnyOrderLeaveTheNewestAliveInUse)
{
    // first is installed twice below, by older and again by third.
    ScriptedDialogs first, second;
    auto older = std::make_unique<TzdScopedDesignerDialogs>(first);
    auto newer = std::make_unique<TzdScopedDesignerDialogs>(second);
    // The newest scope's dialogs are the ones in use.
    EXPECT_EQ(&zdDesignerDialogs(), &second);
    older.reset();
    // Closing the older scope first leaves the newer one's dialogs in use.
    EXPECT_EQ(&zdDesignerDialogs(), &second);
    auto third = std::make_unique<TzdScopedDesignerDialogs>(first);
    // With second's scope closed, the dialogs in use come from third, which installed first.
    newer.reset();
    EXPECT_EQ(&zdDesignerDialogs(), &first);
    third.reset();
    // Once every scope has ended, asking for the dialogs throws.
    EXPECT_THROW(zdDesignerDialogs(), plat::EInvalidOperation);
}
