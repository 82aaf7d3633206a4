// Component and property editors of the report objects in the designer.

#include "zdEditors.h"

#include "Canvas.h"
#include "CodePage.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "Graphics.h"
#include "RtlObjects.h"
#include "StringList.h"
#include "SysUtils.h"
#include "TypeInfo.h"
#include "zdClass_band.h"
#include "zdClass_fill.h"
#include "zdClass_highlight.h"
#include "zdClass_memo.h"
#include "zdClass_options.h"
#include "zdClass_page.h"
#include "zdClass_picture.h"
#include "zdClass_report.h"
#include "zdClass_services.h"
#include "zdClass_shape.h"
#include "zdClass_style.h"
#include "zdCodeUtils.h"
#include "zdDMPClass.h"
#include "zdDataSets.h"
#include "zdDsgnDialogs.h"
#include "zdPrinter.h"
#include "zdRes.h"
#include "zdUtils.h"

#include <QScreen>
#include <QGuiApplication>

namespace {

using Tags = std::pair<int, const char*>;

// Tag given to every "-" item added by separator(); no tag table or Execute branch in this file
// uses -1, so choosing a separator changes nothing here.
constexpr int kSeparator = -1;
// Outline colour of the box that frameSample draws around each frame-style sample; the line inside
// is drawn in black.
constexpr plat::TColor kGrayPen = 0x808080;

// Band kinds by TzdBand's kind index.
constexpr int kPageHeader = 2;
// Compared with TzdBand::GetKindIndex() in TzdBandEditor::GetMenuItems to leave out items that
// don't apply to a band kind, so these values must follow the band's kind order.
constexpr int kPageFooter = 3;
constexpr int kFooter = 5;
constexpr int kGroupFooter = 13;
constexpr int kColumnHeader = 15;
constexpr int kColumnFooter = 16;

// Linear search of a short list; for example, inKinds(3, {kPageHeader, kPageFooter}) is true
// because kPageFooter is 3.
bool inKinds(int kind, std::initializer_list<int> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Menu captions come from the designer's resource texts by key, so every caption below is a key
// such as "mvFormat" and not literal text.
QString text(const char* key) { return zd::menuText(key); }

// Separator items are never ticked.
void separator(TzdComponentEditor& e) { e.AddMenuItem(QStringLiteral("-"), kSeparator, false); }

// Looks the name up among the object's published properties; a null property info means the object
// has no such property.
bool hasProperty(const TzdComponent* obj, const char* name)
{
    return plat::GetPropInfo(obj, QString::fromLatin1(name)) != nullptr;
}

// A toggle item ticked by a Boolean property of the edited object; an
// object without that property (a system memo has no AllowExpressions)
// shows it unticked.
void toggle(TzdComponentEditor& e, const char* key, int tag, const char* property)
{
    // The && stops before zd::boolProperty is called when the property is missing, so the value of
    // an absent property is never read.
    e.AddMenuItem(text(key), tag, hasProperty(e.Component(), property) && zd::boolProperty(e.Component(), property));
}

// Returns the property of the first entry whose tag matches, or nullptr when the table has no such
// tag. Callers then skip the tag; for example, tag 4 in the memo table gives "WordWrap" and tag 40
// gives nullptr.
const char* propertyOfTag(int tag, const Tags* tags, int count)
{
    for (int i = 0; i < count; ++i)
        if (tags[i].first == tag)
            return tags[i].second;
    return nullptr;
}

// A null object or one that isn't a TzdComponent gives nullptr, so every caller must handle a
// missing report.
TzdReport* reportOf(const plat::TObject* obj)
{
    auto* component = dynamic_cast<const TzdComponent*>(obj);
    return component ? component->GetReport() : nullptr;
}

// The memo's text as a data reference: [alias."field"].
void rewriteBoundMemo(TzdPropertyEditor& e)
{
    // Acts only on memo views that are data fields and have a dataset. With a dataset user name
    // Orders and field Total, the text becomes [Orders."Total"]. It runs after both the DataSet
    // and the DataField property change, so the text follows either edit.
    auto* memo = dynamic_cast<TzdCustomMemoView*>(e.GetComponent());
    if (!memo || !memo->IsDataField() || !memo->DataSet())
        return;
    memo->SetText(QStringLiteral("[") + memo->DataSet()->UserName() + QStringLiteral(".\"") + memo->DataField() +
                  QStringLiteral("\"]"));
}

// Finds or creates a handler named Name for an event of type EventType in
// the designer's script; the 1-based body line, or -1 when there is no place.
int handlerLine(TzdCustomDesigner* designer, const QString& name, const QString& eventType)
{
    // No designer or no script lines means there is nowhere to look for a handler or to insert
    // one.
    plat::TStrings* code = designer ? designer->ScriptLines() : nullptr;
    if (!code)
        return -1;
    // A designer without a report falls back to PascalScript as the script language.
    const QString language = designer->Report ? designer->Report->ScriptLanguage() : QStringLiteral("PascalScript");
    // A found handler's index plus 3 gives the line returned, the same offset
    // TzdEventProperty::Edit uses; otherwise the new handler's line comes from InsertEventHandler.
    const int found = FindEventHandler(*code, language, name);
    if (found >= 0)
        return found + 3;
    return InsertEventHandler(*code, language, eventType, name);
}

} // namespace

// ===========================================================================
// Component editors

void TzdCustomMemoEditor::GetMenuItems()
{
    // Memo items are added only when the component is a memo view, and the view editor's items
    // follow in every case. Tags 1, kHyperlink and 2 are commands, so they are never ticked. Tags
    // 3 to 8 mirror Boolean properties, and 40 and 41 reflect the stretch mode.
    auto* memo = dynamic_cast<TzdCustomMemoView*>(Component());
    if (memo) {
        AddMenuItem(text("mvFormat"), 1, false);
        AddMenuItem(text("mvHyperlink"), kHyperlink, false);
        AddMenuItem(text("mvClear"), 2, false);
        separator(*this);
        toggle(*this, "mvAutoWidth", 3, "AutoWidth");
        toggle(*this, "mvWWrap", 4, "WordWrap");
        toggle(*this, "mvSuppress", 5, "SuppressRepeated");
        toggle(*this, "mvHideZ", 6, "HideZeros");
        toggle(*this, "mvExpr", 7, "AllowExpressions");
        // Dot-matrix memos get no HTML-tags item.
        if (!dynamic_cast<TzdDMPMemoView*>(memo))
            toggle(*this, "mvHTML", 8, "AllowHTMLTags");
        separator(*this);
        // Each stretch item is ticked only for its own mode, so at most one of them shows ticked.
        AddMenuItem(text("mvStretch"), 40, memo->StretchMode() == smActualHeight);
        AddMenuItem(text("mvStretchToMax"), 41, memo->StretchMode() == smMaxHeight);
    }
    TzdViewEditor::GetMenuItems();
}

bool TzdCustomMemoEditor::Execute(int Tag, bool Checked)
{
    // The view editor runs first for every tag, and its result is kept even when the memo part
    // does nothing.
    const bool base = TzdViewEditor::Execute(Tag, Checked);
    // The hyperlink is the view part's whole: a cancelled dialog changed
    // nothing, however many memos are selected.
    if (Tag == kHyperlink)
        return base;
    // For Format (tag 1), the dialog edits a copy of the first memo's formats once. A cancel
    // returns before any memo is touched, and on OK the same copy is assigned to every memo in the
    // loop.
    TzdFormatCollection formats;
    if (Tag == 1) {
        auto* memo = dynamic_cast<TzdCustomMemoView*>(Component());
        if (!memo)
            return base;
        formats.Assign(memo->Formats());
        if (!zdDesignerDialogs().EditDisplayFormat(memo, formats))
            return base;
    }
    // Maps the toggle tags 3 to 8 to the Boolean properties set by the loop's last branch.
    static constexpr Tags kBools[] = {{3, "AutoWidth"}, {4, "WordWrap"}, {5, "SuppressRepeated"},
                                      {6, "HideZeros"}, {7, "AllowExpressions"}, {8, "AllowHTMLTags"}};
    bool visited = false;
    // The static_cast below relies on every object yielded being the TzdCustomMemoView class
    // passed in.
    for (TzdComponent* obj : zd::modifiableSelection(*this, TzdCustomMemoView::StaticClass())) {
        auto* memo = static_cast<TzdCustomMemoView*>(obj);
        visited = true;
        // Tag 2 empties the memo's lines. Unticking either stretch item sets smDontStretch, so
        // turning off one stretch mode turns stretching off entirely.
        if (Tag == 1)
            memo->Formats()->Assign(&formats);
        else if (Tag == 2)
            memo->Memo()->Clear();
        else if (Tag == 40)
            memo->SetStretchMode(Checked ? smActualHeight : smDontStretch);
        else if (Tag == 41)
            memo->SetStretchMode(Checked ? smMaxHeight : smDontStretch);
        else if (const char* prop = propertyOfTag(Tag, kBools, int(std::size(kBools))); prop && hasProperty(memo, prop))
            zd::setBoolProperty(memo, prop, Checked);
    }
    // visited is set for any selected memo, whatever the tag, so the result reports that the
    // selection had memos rather than that this tag was handled.
    return base || visited;
}

bool TzdMemoEditor::HasEditor() { return true; }

// A memo edited as text is unbound afterwards, because its DataField is cleared.
// TzdMemoProperty::Edit keeps the field.
bool TzdMemoEditor::Edit()
{
    auto* memo = dynamic_cast<TzdCustomMemoView*>(Component());
    if (!memo)
        return false;
    QString edited = memo->Text();
    if (!zdDesignerDialogs().EditMemoText(memo, edited))
        return false;
    memo->SetText(edited);
    memo->SetDataField(QString());
    return true;
}

bool TzdSysMemoEditor::HasEditor() { return true; }

// The lines are joined with CRLF after each one, the last line included; for example, "a" and "b"
// give "a\r\nb\r\n".
bool TzdSysMemoEditor::Edit()
{
    auto* memo = dynamic_cast<TzdCustomMemoView*>(Component());
    if (!memo)
        return false;
    QString lines;
    for (int i = 0; i < memo->Memo()->Count(); ++i)
        lines += memo->Memo()->Get(i) + QStringLiteral("\r\n");
    // Wide all the way: characters outside the code page survive.
    QString edited = lines;
    if (!zdDesignerDialogs().EditSysMemo(memo, edited))
        return false;
    memo->SetText(edited);
    return true;
}

void TzdLineEditor::GetMenuItems()
{
    // The Diagonal item (tag 0) is offered only for TzdLineView, not for other line views such as
    // the dot-matrix line, while the stretch item (tag 1) is offered to both.
    auto* line = dynamic_cast<TzdCustomLineView*>(Component());
    if (line) {
        if (auto* plain = dynamic_cast<TzdLineView*>(line))
            AddMenuItem(text("lvDiagonal"), 0, plain->Diagonal);
        AddMenuItem(text("mvStretch"), 1, line->StretchMode() == smMaxHeight);
    }
    TzdViewEditor::GetMenuItems();
}

bool TzdLineEditor::Execute(int Tag, bool Checked)
{
    // Tag 0 sets Diagonal only on lines that have that property, so mixed selections of line kinds
    // don't fail.
    const bool base = TzdViewEditor::Execute(Tag, Checked);
    bool visited = false;
    for (TzdComponent* obj : zd::modifiableSelection(*this, TzdCustomLineView::StaticClass())) {
        auto* line = static_cast<TzdCustomLineView*>(obj);
        visited = true;
        if (Tag == 0 && hasProperty(line, "Diagonal"))
            zd::setBoolProperty(line, "Diagonal", Checked);
        else if (Tag == 1)
            line->SetStretchMode(Checked ? smMaxHeight : smDontStretch);
    }
    return base || visited;
}

namespace {
// Tags 0 to 3 of the picture menu, matching the toggle items in TzdPictureEditor::GetMenuItems.
constexpr Tags kPictureTags[] = {{0, "AutoSize"}, {1, "Stretched"}, {2, "Center"}, {3, "KeepAspectRatio"}};
} // namespace

bool TzdPictureEditor::HasEditor() { return true; }

// The dialog works on a copy, so a cancel leaves the view's picture untouched. The copy is
// assigned back only on OK.
bool TzdPictureEditor::Edit()
{
    auto* view = dynamic_cast<TzdPictureView*>(Component());
    if (!view)
        return false;
    plat::TPicture copy;
    copy.Assign(view->Picture());
    if (!zdDesignerDialogs().EditPicture(copy))
        return false;
    view->Picture()->Assign(&copy);
    return true;
}

void TzdPictureEditor::GetMenuItems()
{
    // Picture toggles come before the view editor's items, followed by a separator.
    if (dynamic_cast<TzdPictureView*>(Component())) {
        toggle(*this, "pvAutoSize", 0, "AutoSize");
        toggle(*this, "mvStretch", 1, "Stretched");
        toggle(*this, "pvCenter", 2, "Center");
        toggle(*this, "pvAspect", 3, "KeepAspectRatio");
        separator(*this);
    }
    TzdViewEditor::GetMenuItems();
}

bool TzdPictureEditor::Execute(int Tag, bool Checked)
{
    // Tags not in kPictureTags change nothing in the loop, but any selected picture still sets
    // visited.
    const bool base = TzdViewEditor::Execute(Tag, Checked);
    bool visited = false;
    for (TzdComponent* obj : zd::modifiableSelection(*this, TzdPictureView::StaticClass())) {
        visited = true;
        if (const char* prop = propertyOfTag(Tag, kPictureTags, int(std::size(kPictureTags))))
            zd::setBoolProperty(obj, prop, Checked);
    }
    return base || visited;
}

bool TzdPageEditor::HasEditor() { return true; }

// Opens the page settings dialog only when no subreport object of the page's report component owns
// this page. Such a page returns false without a dialog.
bool TzdPageEditor::Edit()
{
    auto* page = dynamic_cast<TzdReportPage*>(Component());
    if (!page)
        return false;
    // The page of a subreport object takes its settings from its parent page.
    if (TzdComponent* report = page->GetReportComponent())
        for (TzdComponent* obj : report->AllObjects())
            if (auto* subreport = dynamic_cast<TzdSubreport*>(obj); subreport && subreport->Page() == page)
                return false;
    return zdDesignerDialogs().EditPage(page);
}

// --- bands

namespace {
// Plain band toggles use tags 10 to 14 so that they don't collide with the 0-based tags that
// derived band editors add to the same menu.
constexpr Tags kBandTags[] = {
    {10, "Stretched"}, {11, "AllowSplit"}, {12, "KeepChild"}, {13, "PrintChildIfInvisible"}, {14, "StartNewPage"}};
constexpr Tags kDataBandTags[] = {
    {0, "PrintIfDetailEmpty"}, {1, "FooterAfterEach"}, {2, "KeepTogether"}, {3, "KeepFooter"}, {4, "KeepHeader"}};
// The single-entry tables below are passed with a count of 1, which must match their size.
constexpr Tags kHeaderTags[] = {{0, "ReprintOnNewPage"}};
constexpr Tags kPageHeaderTags[] = {{0, "PrintOnFirstPage"}};
constexpr Tags kPageFooterTags[] = {{0, "PrintOnFirstPage"}, {1, "PrintOnLastPage"}};
constexpr Tags kGroupTags[] = {{0, "KeepTogether"}, {1, "ReprintOnNewPage"}, {2, "DrillDown"}, {3, "ResetPageNumbers"}};
constexpr Tags kColumnHeaderTags[] = {{10, "Stretched"}};
constexpr Tags kSubreportTags[] = {{0, "PrintOnParent"}};

// Sets the tag's property on the first selected object: false when it may
// not be modified, else true for any tag.
bool setFirst(TzdComponentEditor& e, int tag, bool checked, const Tags* tags, int count)
{
    TzdComponent* obj = e.Component();
    if (!obj || obj->Restrictions().contains(rfDontModify))
        return false;
    if (const char* prop = propertyOfTag(tag, tags, count))
        zd::setBoolProperty(obj, prop, checked);
    return true;
}
} // namespace

// Band menus are built only when at most one object is selected and it is a band.
bool TzdBandEditor::menuOffered() const
{
    return Selection().size() <= 1 && dynamic_cast<TzdBand*>(Component());
}

// Reads the Vertical property, which hideProperties hides from the inspector. Items that only make
// sense for horizontal bands are left out for vertical ones.
bool TzdBandEditor::vertical() const
{
    auto* band = dynamic_cast<TzdBand*>(Component());
    return band && zd::boolProperty(band, "Vertical");
}

bool TzdBandEditor::setOwnTag(int Tag, bool Checked, const Tags* TagList, int Count)
{
    return setFirst(*this, Tag, Checked, TagList, Count);
}

// Unlike the memo and picture editors, no view editor items are appended. As an example, a
// horizontal page footer (kind 3) gets Stretch, Keep child and Print child, but not Allow split or
// Start new page.
void TzdBandEditor::GetMenuItems()
{
    if (!menuOffered())
        return;
    const int kind = static_cast<TzdBand*>(Component())->GetKindIndex();
    const bool across = !vertical();
    if (across)
        toggle(*this, "mvStretch", 10, "Stretched");
    if (across && !inKinds(kind, {kPageHeader, kPageFooter, kColumnHeader, kColumnFooter}))
        toggle(*this, "bvSplit", 11, "AllowSplit");
    if (across && !inKinds(kind, {kPageHeader, kColumnHeader}))
        toggle(*this, "bvKeepChild", 12, "KeepChild");
    toggle(*this, "bvPrintChild", 13, "PrintChildIfInvisible");
    if (!inKinds(kind, {kPageHeader, kPageFooter, kFooter, kGroupFooter, kColumnHeader, kColumnFooter}))
        toggle(*this, "bvStartPage", 14, "StartNewPage");
}

// Handles only tags 10 to 14; any other tag still returns true unless the band may not be
// modified.
bool TzdBandEditor::Execute(int Tag, bool Checked)
{
    return setOwnTag(Tag, Checked, kBandTags, int(std::size(kBandTags)));
}

bool TzdDataBandEditor::HasEditor() { return true; }
bool TzdDataBandEditor::Edit() { return zdDesignerDialogs().EditDataBand(Component()); }

void TzdDataBandEditor::GetMenuItems()
{
    TzdBandEditor::GetMenuItems();
    if (!menuOffered())
        return;
    toggle(*this, "bvPrintIfEmpty", 0, "PrintIfDetailEmpty");
    toggle(*this, "bvFooterAfterEach", 1, "FooterAfterEach");
    if (!vertical()) {
        toggle(*this, "bvKeepDetail", 2, "KeepTogether");
        toggle(*this, "bvKeepFooter", 3, "KeepFooter");
        toggle(*this, "bvKeepHeader", 4, "KeepHeader");
    }
}

// A false result from the base means the band may not be modified, so the data band tags are not
// tried. Tags 0 to 4 find nothing in kBandTags, so only the data band table sets them.
bool TzdDataBandEditor::Execute(int Tag, bool Checked)
{
    const bool base = TzdBandEditor::Execute(Tag, Checked);
    if (!base)
        return base;
    return setOwnTag(Tag, Checked, kDataBandTags, int(std::size(kDataBandTags)));
}

void TzdHeaderEditor::GetMenuItems()
{
    TzdBandEditor::GetMenuItems();
    if (menuOffered())
        toggle(*this, "bvReprint", 0, "ReprintOnNewPage");
}

bool TzdHeaderEditor::Execute(int Tag, bool Checked)
{
    // The short-circuit skips the header's own tag when the base refused the band.
    return TzdBandEditor::Execute(Tag, Checked) && setOwnTag(Tag, Checked, kHeaderTags, 1);
}

void TzdPageHeaderEditor::GetMenuItems()
{
    TzdBandEditor::GetMenuItems();
    if (menuOffered())
        toggle(*this, "bvOnFirst", 0, "PrintOnFirstPage");
}

bool TzdPageHeaderEditor::Execute(int Tag, bool Checked)
{
    return TzdBandEditor::Execute(Tag, Checked) && setOwnTag(Tag, Checked, kPageHeaderTags, 1);
}

// Page footers offer only these two items and check only that the component is a band, not the
// selection size. Their Execute skips the band editor entirely.
void TzdPageFooterEditor::GetMenuItems()
{
    if (!dynamic_cast<TzdBand*>(Component()))
        return;
    toggle(*this, "bvOnFirst", 0, "PrintOnFirstPage");
    toggle(*this, "bvOnLast", 1, "PrintOnLastPage");
}

bool TzdPageFooterEditor::Execute(int Tag, bool Checked)
{
    return setFirst(*this, Tag, Checked, kPageFooterTags, int(std::size(kPageFooterTags)));
}

bool TzdGroupHeaderEditor::HasEditor() { return true; }
bool TzdGroupHeaderEditor::Edit() { return zdDesignerDialogs().EditGroupHeader(Component()); }

void TzdGroupHeaderEditor::GetMenuItems()
{
    TzdBandEditor::GetMenuItems();
    if (!menuOffered())
        return;
    toggle(*this, "bvKeepGroup", 0, "KeepTogether");
    toggle(*this, "bvReprint", 1, "ReprintOnNewPage");
    toggle(*this, "bvDrillDown", 2, "DrillDown");
    toggle(*this, "bvResetPageNo", 3, "ResetPageNumbers");
}

// The base is asked first, so a band that may not be modified returns false before any property is
// touched.
bool TzdGroupHeaderEditor::Execute(int Tag, bool Checked)
{
    if (!TzdBandEditor::Execute(Tag, Checked))
        return false;
    setOwnTag(Tag, Checked, kGroupTags, int(std::size(kGroupTags)));
    // Ticking Reset page numbers also turns Start new page on. Unticking it leaves Start new page
    // as it is.
    if (Tag == 3 && Checked)
        zd::setBoolProperty(Component(), "StartNewPage", true);
    return true;
}

// Column headers offer only the stretch toggle, with the plain band's tag 10.
void TzdColumnHeaderEditor::GetMenuItems()
{
    if (menuOffered())
        toggle(*this, "mvStretch", 10, "Stretched");
}

bool TzdColumnHeaderEditor::Execute(int Tag, bool Checked)
{
    return setOwnTag(Tag, Checked, kColumnHeaderTags, 1);
}

// Column footers and overlays have no menu items, and every Execute on them reports that nothing
// was done.
void TzdColumnFooterEditor::GetMenuItems() {}
bool TzdColumnFooterEditor::Execute(int, bool) { return false; }
void TzdOverlayEditor::GetMenuItems() {}
bool TzdOverlayEditor::Execute(int, bool) { return false; }

bool TzdDialogControlEditor::HasEditor() { return true; }

// Only controls with an OnClick property are handled. An empty handler name is filled in as the
// control's name plus "OnClick"; for example, Button1 gives Button1OnClick. The name is stored
// before the script is searched or changed.
bool TzdDialogControlEditor::Edit()
{
    TzdComponent* control = Component();
    TzdCustomDesigner* designer = Designer();
    if (!control || !plat::GetPropInfo(control, u"OnClick"))
        return false;
    QString name = plat::GetStrProp(control, u"OnClick");
    if (name.isEmpty()) {
        name = control->Name() + QStringLiteral("OnClick");
        plat::SetStrProp(control, u"OnClick", name);
    }
    const int line = handlerLine(designer, name, QStringLiteral("TzdNotifyEvent"));
    if (designer) {
        // Selecting no page switches the designer to its code view before the caret is placed.
        designer->SelectPage(nullptr);
        // Without a place for the handler the caret goes to the first line.
        designer->ShowCodeAt(line < 0 ? 1 : line, 3, true);
    }
    return true;
}

bool TzdSubreportEditor::HasEditor() { return true; }

// Switches the designer to the subreport's own page. It returns false in every case, because
// nothing is changed.
bool TzdSubreportEditor::Edit()
{
    auto* subreport = dynamic_cast<TzdSubreport*>(Component());
    if (subreport && subreport->Page())
        if (TzdCustomDesigner* designer = Designer())
            designer->SelectPage(subreport->Page());
    return false;
}

void TzdSubreportEditor::GetMenuItems()
{
    if (dynamic_cast<TzdSubreport*>(Component()))
        toggle(*this, "srParent", 0, "PrintOnParent");
}

bool TzdSubreportEditor::Execute(int Tag, bool Checked)
{
    return setFirst(*this, Tag, Checked, kSubreportTags, 1);
}

// ===========================================================================
// Property editors

TzdPropertyAttributes TzdMemoProperty::GetAttributes() { return {fpaDialog, fpaReadOnly}; }

// Edits the memo's text through the same dialog as TzdMemoEditor::Edit, but leaves the memo's
// DataField as it is.
bool TzdMemoProperty::Edit()
{
    auto* memo = dynamic_cast<TzdCustomMemoView*>(GetComponent());
    if (!memo)
        return false;
    QString edited = memo->Text();
    if (!zdDesignerDialogs().EditMemoText(memo, edited))
        return false;
    memo->SetText(edited);
    return true;
}

TzdPropertyAttributes TzdFrameProperty::GetAttributes() { return {fpaDialog, fpaMultiSelect, fpaReadOnly}; }

bool TzdFrameProperty::Edit()
{
    // The dialog starts from the current frame when there is one, and from a default TzdFrame
    // otherwise.
    TzdFrame frame;
    if (auto* current = dynamic_cast<TzdFrame*>(GetObjectValue()))
        frame.Assign(current);
    if (!zdDesignerDialogs().EditFrame(frame))
        return false;
    // Every edited object takes the frame, not only the first.
    SetObjectValue(&frame);
    return true;
}

TzdPropertyAttributes TzdFillProperty::GetAttributes() { return {fpaDialog, fpaMultiSelect, fpaReadOnly}; }

// Shape views open the fill dialog in shape mode. The dialog hands back a new fill in chosen; a
// cancel or no fill leaves the property unchanged, and chosen is destroyed when the function
// returns.
bool TzdFillProperty::Edit()
{
    const auto* current = dynamic_cast<TzdCustomFill*>(GetObjectValue());
    const bool shapeMode = dynamic_cast<TzdShapeView*>(GetComponent()) != nullptr;
    std::unique_ptr<TzdCustomFill> chosen;
    if (!zdDesignerDialogs().EditFill(current, shapeMode, chosen) || !chosen)
        return false;
    SetObjectValue(chosen.get());
    return true;
}

TzdPropertyAttributes TzdPictureProperty::GetAttributes() { return {fpaDialog, fpaReadOnly}; }

// Edits a copy and assigns it back only on OK, as TzdPictureEditor::Edit does.
bool TzdPictureProperty::Edit()
{
    auto* picture = dynamic_cast<plat::TPicture*>(GetObjectValue());
    if (!picture)
        return false;
    plat::TPicture copy;
    copy.Assign(picture);
    if (!zdDesignerDialogs().EditPicture(copy))
        return false;
    picture->Assign(&copy);
    return true;
}

// Shows "not assigned" when there is no picture or it holds no graphic. Otherwise it shows the
// graphic's class name followed by the picture text.
QString TzdPictureProperty::GetValue()
{
    auto* picture = dynamic_cast<plat::TPicture*>(GetObjectValue());
    if (!picture || !picture->Graphic())
        return text("prNotAssigned");
    return picture->Graphic()->ClassType()->ClassName() + u' ' + text("prPict");
}

TzdPropertyAttributes TzdBitmapProperty::GetAttributes() { return {fpaDialog, fpaReadOnly}; }

// The bitmap is wrapped in a temporary picture so that it can use the picture dialog, and the
// picture's bitmap is copied back on OK.
bool TzdBitmapProperty::Edit()
{
    auto* bitmap = dynamic_cast<plat::TBitmap*>(GetObjectValue());
    if (!bitmap)
        return false;
    plat::TPicture copy;
    copy.Bitmap().Assign(bitmap);
    if (!zdDesignerDialogs().EditPicture(copy))
        return false;
    bitmap->Assign(&copy.Bitmap());
    return true;
}

QString TzdBitmapProperty::GetValue() { return text("prPict"); }

TzdPropertyAttributes TzdStringsProperty::GetAttributes() { return {fpaDialog, fpaReadOnly}; }

// The dialog edits a copy of the list, so a cancel leaves the property's lines unchanged.
bool TzdStringsProperty::Edit()
{
    auto* lines = dynamic_cast<plat::TStrings*>(GetObjectValue());
    if (!lines)
        return false;
    plat::TStringList copy;
    copy.Assign(*lines);
    if (!zdDesignerDialogs().EditStrings(copy))
        return false;
    lines->Assign(copy);
    return true;
}

TzdPropertyAttributes TzdDataSetProperty::GetAttributes() { return {fpaValueList, fpaMultiSelect}; }

// A dataset that has no report to resolve against shows as not assigned, as an empty value does.
QString TzdDataSetProperty::GetValue()
{
    auto* dataset = dynamic_cast<TzdDataSet*>(GetObjectValue());
    if (!dataset || !reportOf(GetComponent()))
        return text("prNotAssigned");
    return dataset->UserName();
}

// Lists each dataset of the report by user name. Entries without a dataset are skipped, and so is
// the edited component itself when it is a dataset, so a dataset is never offered as its own
// value.
void TzdDataSetProperty::GetValues()
{
    TzdPropertyEditor::GetValues();
    TzdReport* report = reportOf(GetComponent());
    if (!report)
        return;
    auto* own = dynamic_cast<TzdDataSet*>(GetComponent());
    TzdReportDataSets* list = report->DataSets();
    for (int i = 0; i < list->Count(); ++i) {
        TzdDataSet* dataset = list->GetItem(i)->DataSet();
        if (dataset && dataset != own)
            AddValue(dataset->UserName());
    }
}

// An empty value clears the dataset. A name the report doesn't know, or a missing report, raises
// an invalid-property error before anything is set.
void TzdDataSetProperty::SetValue(const QString& Value)
{
    TzdDataSet* dataset = nullptr;
    if (!Value.isEmpty()) {
        TzdReport* report = reportOf(GetComponent());
        dataset = report ? report->FindReportDataSet(Value) : nullptr;
        if (!dataset)
            zdRaiseInvalidProperty();
    }
    SetObjectValue(dataset);
    // Keeps a bound memo's text in step with its new dataset.
    rewriteBoundMemo(*this);
}

TzdPropertyAttributes TzdDataFieldProperty::GetAttributes() { return {fpaValueList, fpaMultiSelect}; }

QString TzdDataFieldProperty::GetValue() { return GetStringValue(); }

// Offers the field names of the view's dataset; without a dataset only the base values remain.
void TzdDataFieldProperty::GetValues()
{
    TzdPropertyEditor::GetValues();
    auto* view = dynamic_cast<TzdView*>(GetComponent());
    if (view && view->DataSet())
        view->DataSet()->GetFieldList(Values());
}

// Keeps a bound memo's text in step with its new field.
void TzdDataFieldProperty::SetValue(const QString& Value)
{
    SetStringValue(Value);
    rewriteBoundMemo(*this);
}

TzdPropertyAttributes TzdEventProperty::GetAttributes() { return {fpaValueList, fpaMultiSelect}; }

// Offers the names of the script's handlers whose type matches this event's property type.
void TzdEventProperty::GetValues()
{
    TzdPropertyEditor::GetValues();
    TzdCustomDesigner* designer = Designer();
    plat::TStrings* code = designer ? designer->ScriptLines() : nullptr;
    if (!code || !designer->Report)
        return;
    plat::TStringList names;
    ListEventHandlers(*code, designer->Report->ScriptLanguage(), GetPropInfo()->PropType()->Name(), names);
    for (int i = 0; i < names.Count(); ++i)
        AddValue(names.Strings(i));
}

// Script editing can be barred by the designer's restrictions. An event that already has a handler
// name only jumps to that handler and returns false, because the value is unchanged.
bool TzdEventProperty::Edit()
{
    TzdCustomDesigner* designer = Designer();
    if (!designer || designer->Restrictions.contains(drDontEditReportScript))
        return false;
    plat::TStrings* code = designer->ScriptLines();
    const QString language = designer->Report ? designer->Report->ScriptLanguage() : QStringLiteral("PascalScript");
    const QString current = GetStringValue();
    if (!current.isEmpty()) {
        const int found = code ? FindEventHandler(*code, language, current) : -1;
        designer->SelectPage(nullptr);
        designer->ShowCodeAt(found + 3, 1, false);
        return false;
    }
    // A new handler is named after the component and the property; for example, Memo1 and
    // OnBeforePrint give Memo1OnBeforePrint. Objects that come from an ancestor report get an
    // "_inherited" suffix.
    auto* obj = dynamic_cast<plat::TComponent*>(GetComponent());
    QString name = (obj ? obj->Name() : QString()) + GetName();
    SetStringValue(name);
    if (auto* zdObj = GetZdComponent(); zdObj && zdObj->IsAncestor()) {
        name += QStringLiteral("_inherited");
        SetStringValue(name);
    }
    const int line = handlerLine(designer, name, GetPropInfo()->PropType()->Name());
    // With no place for the handler, the name just set is cleared again before the error is
    // raised, so the event doesn't point at a missing handler.
    if (line < 0) {
        SetStringValue(QString());
        throw plat::Exception(text("dsCantFindProc"));
    }
    designer->SelectPage(nullptr);
    designer->ShowCodeAt(line, 3, true);
    return true;
}

TzdPropertyAttributes TzdDisplayFormatProperty::GetAttributes() { return {fpaDialog, fpaMultiSelect, fpaReadOnly}; }

// The value is shown only for string-typed properties; any other kind shows empty.
QString TzdDisplayFormatProperty::GetValue()
{
    const plat::TTypeKind kind = GetPropInfo()->Kind();
    if (kind == plat::tkString || kind == plat::tkLString || kind == plat::tkWString)
        return GetStringValue();
    return QString();
}

// The dialog edits a copy of the first memo's formats. On OK the copy goes to each edited memo
// that isn't barred from modification; other objects are skipped.
bool TzdDisplayFormatProperty::Edit()
{
    auto* memo = dynamic_cast<TzdCustomMemoView*>(GetComponent());
    if (!memo)
        return false;
    TzdFormatCollection formats;
    formats.Assign(memo->Formats());
    if (!zdDesignerDialogs().EditDisplayFormat(memo, formats))
        return false;
    for (int i = 0; i < ObjectCount(); ++i)
        if (auto* each = dynamic_cast<TzdCustomMemoView*>(GetObject(i));
            each && !each->Restrictions().contains(rfDontModify))
            each->Formats()->Assign(&formats);
    return true;
}

TzdPropertyAttributes TzdPrinterProperty::GetAttributes() { return {fpaValueList}; }

// The default-printer entry comes first, before the installed printers' names.
void TzdPrinterProperty::GetValues()
{
    TzdPropertyEditor::GetValues();
    AddValue(text("prDefault"));
    for (const QString& printer : zdPrinters()->Printers())
        AddValue(printer);
}

TzdPropertyAttributes TzdStyleProperty::GetAttributes() { return {fpaValueList, fpaMultiSelect}; }

// Offers the report's style names; a missing report or style list leaves only the base values.
void TzdStyleProperty::GetValues()
{
    TzdPropertyEditor::GetValues();
    TzdReport* report = reportOf(GetComponent());
    if (report && report->Styles())
        report->Styles()->GetList(Values());
}

// --- units

namespace {
// Without a designer, values are shown in pixels.
TzdRulerUnits unitsOf(const TzdPropertyEditor& e)
{
    TzdCustomDesigner* designer = e.Designer();
    return designer ? designer->Units : ruPixels;
}
// Positions and sizes are stored at 96 pixels per inch, and paper sizes in millimetres.
constexpr long double kPixelsPerInch = 96.0L;
constexpr long double kMmPerInch = 25.4L;
} // namespace

// Whole numbers are printed as they are, so 3 gives "3". Other values get two decimals and the
// locale's decimal separator, so 2.5 gives "2.50" with the point replaced by that separator.
QString zd::designerLengthText(long double Value)
{
    if (Value == std::trunc(Value))
        return plat::FloatToStr(Value);
    QString text = QString::number(static_cast<double>(Value), 'f', 2);
    text.replace(u'.', plat::FormatSettings().DecimalSeparator);
    return text;
}

// Converts stored pixels to display units; 96 pixels shows as 2.54 cm or 1 inch. Characters divide
// by CharSize, and pixels pass through unchanged.
long double TzdLocSizeXProperty::toShown(long double v, TzdRulerUnits Units) const
{
    switch (Units) {
    case ruCM:
        return v / kPixelsPerInch * 2.54L;
    case ruInches:
        return v / kPixelsPerInch;
    case ruChars:
        return v / CharSize;
    default:
        return v;
    }
}

// The inverse of toShown; for example, 2.54 cm is stored as 96 pixels and 1.5 inches as 144.
long double TzdLocSizeXProperty::toStored(long double v, TzdRulerUnits Units) const
{
    switch (Units) {
    case ruCM:
        return v * kPixelsPerInch / 2.54L;
    case ruInches:
        return v * kPixelsPerInch;
    case ruChars:
        return v * CharSize;
    default:
        return v;
    }
}

// Paper values are stored in millimetres; 254 mm shows as 25.4 cm, 10 inches or, in the pixel
// default, 960 pixels.
long double TzdPaperXProperty::toShown(long double m, TzdRulerUnits Units) const
{
    switch (Units) {
    case ruCM:
        return m / 10;
    case ruInches:
        return m / kMmPerInch;
    case ruChars:
        return m * kPixelsPerInch / kMmPerInch / CharSize;
    default:
        return m * kPixelsPerInch / kMmPerInch;
    }
}

// The inverse of TzdPaperXProperty::toShown; for example, 10 inches is stored as 254 mm and 960
// pixels also as 254 mm.
long double TzdPaperXProperty::toStored(long double v, TzdRulerUnits Units) const
{
    switch (Units) {
    case ruCM:
        return v * 10;
    case ruInches:
        return v * kMmPerInch;
    case ruChars:
        return v * kMmPerInch / kPixelsPerInch * CharSize;
    default:
        return v * kMmPerInch / kPixelsPerInch;
    }
}

// Which conversion applies depends on the class of the editor registered for the property.
// Position properties get TzdLocSizeXProperty, and paper and margin properties get
// TzdPaperXProperty, whose own conversions are chosen in registerPropertyEditors.
QString TzdLocSizeXProperty::GetValue() { return zd::designerLengthText(toShown(GetFloatValue(), unitsOf(*this))); }

// The text is parsed in the designer's current units and stored after converting back.
void TzdLocSizeXProperty::SetValue(const QString& Value)
{
    SetFloatValue(toStored(zdParseFloat(Value), unitsOf(*this)));
}

// --- owner-drawn enumerations

namespace {
// QRect's bottom is inclusive, hence the +1; a rect from top 0 to bottom 15 is 16 high. bottomOf
// gives the exclusive bottom that the canvas rectangle calls take.
int heightOf(const QRect& r) { return r.bottom() + 1 - r.top(); }
int bottomOf(const QRect& r) { return r.bottom() + 1; }

// The platform pen style of a frame style; the alternate-dot and square
// styles have none of their own and draw dotted.
plat::TPenStyle penOfFrameStyle(int style)
{
    // The double style returns psClear, which frameSample reads as the sign to draw two separate
    // solid lines.
    switch (style) {
    case fsSolid:
        return plat::psSolid;
    case fsDash:
        return plat::psDash;
    case fsDot:
    case fsAltDot:
    case fsSquare:
        return plat::psDot;
    case fsDashDot:
        return plat::psDashDot;
    case fsDashDotDot:
        return plat::psDashDotDot;
    default:
        return plat::psClear; // the double style
    }
}

// Draws a white box with a gray outline, then two black rows 32 pixels long. With a box from top 2
// to bottom 18 the middle is 10: a double style draws rows 9 and 11 with a gap between them, and
// any other style draws rows 10 and 11 as one 2-pixel line. The pen is left solid for later
// drawing.
void frameSample(plat::TCanvas& c, int boxLeft, int boxTop, int boxRight, int boxBottom, int lineLeft, int style)
{
    c.Brush().SetColor(plat::clWhite);
    c.Pen().SetColor(kGrayPen);
    c.Pen().SetStyle(plat::psSolid);
    c.Rectangle(boxLeft, boxTop, boxRight, boxBottom);
    const int middle = (boxTop + boxBottom) / 2;
    const plat::TPenStyle pen = penOfFrameStyle(style);
    c.Pen().SetColor(plat::clBlack);
    c.Pen().SetStyle(pen == plat::psClear ? plat::psSolid : pen);
    const int rows[2] = {pen == plat::psClear ? middle - 1 : middle, pen == plat::psClear ? middle + 1 : middle + 1};
    for (int y : rows) {
        c.MoveTo(lineLeft, y);
        c.LineTo(lineLeft + 32, y);
    }
    c.Pen().SetStyle(plat::psSolid);
}

// Draws the polyline a-b-c three times, one pixel lower each time, to give a 3-pixel-thick check
// mark at the offsets from (x, y).
void tick(plat::TCanvas& c, int x, int y, int ax, int ay, int bx, int by, int cx, int cy)
{
    c.Pen().SetColor(plat::clBlack);
    for (int k = 0; k < 3; ++k) {
        c.MoveTo(x + ax, y + ay + k);
        c.LineTo(x + bx, y + by + k);
        c.LineTo(x + cx, y + cy + k);
    }
}
} // namespace

TzdPropertyAttributes TzdBrushProperty::GetAttributes() { return {fpaValueList, fpaMultiSelect, fpaOwnerDraw}; }

// The item's name is turned back into its enumeration value. A negative result is clamped to 0
// before the value is used as a brush style, and the square swatch is as wide as the item is high,
// less 4.
void TzdBrushProperty::DrawListItem(plat::TCanvas& Canvas, int Index, const QRect& Rect, TzdOwnerDrawState State)
{
    TzdPropertyEditor::DrawListItem(Canvas, Index, Rect, State);
    const int style = GetPropInfo()->PropType()->EnumValue(Values().Strings(Index));
    Canvas.Brush().SetColor(plat::clBlack);
    Canvas.Brush().SetStyle(static_cast<plat::TBrushStyle>(std::max(style, 0)));
    Canvas.Rectangle(Rect.left() + 2, Rect.top() + 2, Rect.left() + heightOf(Rect) - 2, bottomOf(Rect) - 2);
    // The brush is reset to solid so that later drawing on the canvas isn't hatched.
    Canvas.Brush().SetStyle(plat::bsSolid);
}

void TzdBrushProperty::DrawValue(plat::TCanvas& Canvas, const QRect& Rect)
{
    TzdPropertyEditor::DrawValue(Canvas, Rect);
    Canvas.Brush().SetColor(plat::clBlack);
    Canvas.Brush().SetStyle(static_cast<plat::TBrushStyle>(GetOrdinalValue()));
    Canvas.Rectangle(Rect.left(), Rect.top() + 1, Rect.left() + heightOf(Rect) - 5, bottomOf(Rect) - 4);
    Canvas.Brush().SetStyle(plat::bsSolid);
}

TzdPropertyAttributes TzdFrameStyleProperty::GetAttributes() { return {fpaValueList, fpaMultiSelect, fpaOwnerDraw}; }

// Widens the drop-down list to make room for the 34-pixel sample box that DrawListItem draws
// before the text.
int TzdFrameStyleProperty::GetExtraListWidth() { return 36; }

// The text starts at 40, just past the sample box drawn from 2 to 36.
void TzdFrameStyleProperty::DrawListItem(plat::TCanvas& Canvas, int Index, const QRect& Rect, TzdOwnerDrawState)
{
    Canvas.FillRect(plat::TRect{Rect.left(), Rect.top(), Rect.right() + 1, bottomOf(Rect)});
    Canvas.TextOut(Rect.left() + 40, Rect.top() + 1, Values().Strings(Index));
    const int style = GetPropInfo()->PropType()->EnumValue(Values().Strings(Index));
    frameSample(Canvas, Rect.left() + 2, Rect.top() + 2, Rect.left() + 36, bottomOf(Rect) - 2, Rect.left() + 3, style);
}

void TzdFrameStyleProperty::DrawValue(plat::TCanvas& Canvas, const QRect& Rect)
{
    // The text starts at 38, past the sample box that ends at 34.
    Canvas.TextOut(Rect.left() + 38, Rect.top(), GetValue());
    frameSample(Canvas, Rect.left(), Rect.top() + 1, Rect.left() + 34, bottomOf(Rect) - 4, Rect.left() + 1,
                static_cast<int>(GetOrdinalValue()));
}

TzdPropertyAttributes TzdBooleanProperty::GetAttributes() { return {fpaValueList, fpaMultiSelect, fpaOwnerDraw}; }

// Each item gets an empty box, and only the item named True (compared ignoring case) gets a tick.
void TzdBooleanProperty::DrawListItem(plat::TCanvas& Canvas, int Index, const QRect& Rect, TzdOwnerDrawState State)
{
    TzdPropertyEditor::DrawListItem(Canvas, Index, Rect, State);
    Canvas.Brush().SetColor(plat::clWindow);
    Canvas.Rectangle(Rect.left() + 2, Rect.top() + 2, Rect.left() + heightOf(Rect) - 2, bottomOf(Rect) - 2);
    if (plat::SameText(Values().Strings(Index), u"True")) {
        // On screens above 96 logical DPI the tick moves 2 pixels right and down to stay inside
        // the box.
        const bool hiDpi = qGuiApp && qGuiApp->primaryScreen() && qGuiApp->primaryScreen()->logicalDotsPerInch() > 96;
        const int shift = hiDpi ? 2 : 0;
        tick(Canvas, Rect.left() + shift, Rect.top() + shift, 5, 6, 7, 8, 12, 3);
    }
}

// Any nonzero ordinal counts as true and is drawn ticked.
void TzdBooleanProperty::DrawValue(plat::TCanvas& Canvas, const QRect& Rect)
{
    Canvas.Brush().SetColor(plat::clWindow);
    Canvas.Rectangle(Rect.left(), Rect.top() + 1, Rect.left() + heightOf(Rect) - 5, bottomOf(Rect) - 4);
    if (GetOrdinalValue() != 0)
        tick(Canvas, Rect.left(), Rect.top(), 2, 5, 4, 7, 9, 2);
}

// --- paper

TzdPropertyAttributes TzdPaperProperty::GetAttributes() { return {fpaValueList}; }

namespace {
// The paper number looked up when the stored number isn't in the current printer's paper list.
constexpr int kUserPaper = 256;
}

// Without a current printer the raw paper number is shown. When neither the stored number nor
// kUserPaper is found, the value shows empty.
QString TzdPaperProperty::GetValue()
{
    TzdCustomPrinter* printer = zdPrinters()->CurrentPrinter();
    if (!printer)
        return QString::number(GetOrdinalValue());
    int index = printer->IndexOfPaper(static_cast<int>(GetOrdinalValue()));
    if (index < 0)
        index = printer->IndexOfPaper(kUserPaper);
    return index >= 0 ? printer->PaperList().Strings(index) : QString();
}

void TzdPaperProperty::GetValues()
{
    TzdPropertyEditor::GetValues();
    if (TzdCustomPrinter* printer = zdPrinters()->CurrentPrinter())
        for (int i = 0; i < printer->PaperList().Count(); ++i)
            AddValue(printer->PaperList().Strings(i));
}

// Without a current printer an invalid-property error is raised and the value is left unchanged.
// Otherwise the paper name is converted to the printer's paper number.
void TzdPaperProperty::SetValue(const QString& Value)
{
    TzdCustomPrinter* printer = zdPrinters()->CurrentPrinter();
    if (!printer)
        zdRaiseInvalidProperty();
    SetOrdinalValue(printer->PaperNameToNumber(Value));
}

// ===========================================================================
// Start-up registrations

namespace {

// Memo, picture, subreport and system memo objects are registered outside any category, and lines
// and shapes under the Draw category. The plain line has variant 0, the diagonal lines variants 1
// to 4 with their own images, and the shapes variants 0 to 4.
void registerPalette()
{
    TzdObjectCollection* palette = zdGetObjectRegistry();
    const TzdPageKinds dataAndReport{fpkDataPage, fpkReportPage};
    const QString draw = QStringLiteral("Draw");
    // Memos and lines may go on data pages as well as report pages, and subreports on report and
    // dot-matrix pages.
    palette->RegisterObject(TzdMemoView::StaticClass(), nullptr, QString(), QString(), 0, 2, dataAndReport);
    palette->RegisterObject(TzdPictureView::StaticClass(), nullptr, QString(), QString(), 0, 3);
    palette->RegisterObject(TzdSubreport::StaticClass(), nullptr, QString(), QString(), 0, 4,
                            {fpkReportPage, fpkDotMatrixPage});
    palette->RegisterObject(TzdSysMemoView::StaticClass(), nullptr, QString(), QString(), 0, 32);
    palette->AddCategory(draw, nullptr, QStringLiteral("obCatDraw"), 6);
    palette->AddCategory(QStringLiteral("Other"), nullptr, QStringLiteral("obCatOther"), 66);
    palette->RegisterObject(TzdLineView::StaticClass(), nullptr, QString(), draw, 0, 5, dataAndReport);
    constexpr int kLineImages[] = {7, 63, 64, 65};
    for (quint16 i = 0; i < 4; ++i)
        palette->RegisterObject(TzdLineView::StaticClass(), nullptr, QStringLiteral("obDiagLine"), draw, i + 1,
                                kLineImages[i]);
    constexpr std::pair<const char*, int> kShapes[] = {
        {"obRect", 8}, {"obRoundRect", 9}, {"obEllipse", 10}, {"obTrian", 11}, {"obDiamond", 31}};
    for (quint16 i = 0; i < 5; ++i)
        palette->RegisterObject(TzdShapeView::StaticClass(), nullptr, QString::fromLatin1(kShapes[i].first), draw,
                                i, kShapes[i].second);
}

void registerComponentEditors()
{
    TzdComponentEditorCollection* editors = zdGetComponentEditorRegistry();
    // Memo and dot-matrix memo views share TzdMemoEditor, and the two line kinds share
    // TzdLineEditor.
    const std::pair<const plat::TClass*, TzdComponentEditorClass> table[] = {
        {TzdReportPage::StaticClass(), zdNewComponentEditor<TzdPageEditor>},
        {TzdView::StaticClass(), zdNewComponentEditor<TzdViewEditor>},
        {TzdMemoView::StaticClass(), zdNewComponentEditor<TzdMemoEditor>},
        {TzdSysMemoView::StaticClass(), zdNewComponentEditor<TzdSysMemoEditor>},
        {TzdDMPMemoView::StaticClass(), zdNewComponentEditor<TzdMemoEditor>},
        {TzdLineView::StaticClass(), zdNewComponentEditor<TzdLineEditor>},
        {TzdDMPLineView::StaticClass(), zdNewComponentEditor<TzdLineEditor>},
        {TzdPictureView::StaticClass(), zdNewComponentEditor<TzdPictureEditor>},
        {TzdBand::StaticClass(), zdNewComponentEditor<TzdBandEditor>},
        {TzdDataBand::StaticClass(), zdNewComponentEditor<TzdDataBandEditor>},
        {TzdHeader::StaticClass(), zdNewComponentEditor<TzdHeaderEditor>},
        {TzdPageHeader::StaticClass(), zdNewComponentEditor<TzdPageHeaderEditor>},
        {TzdPageFooter::StaticClass(), zdNewComponentEditor<TzdPageFooterEditor>},
        {TzdGroupHeader::StaticClass(), zdNewComponentEditor<TzdGroupHeaderEditor>},
        {TzdColumnHeader::StaticClass(), zdNewComponentEditor<TzdColumnHeaderEditor>},
        {TzdColumnFooter::StaticClass(), zdNewComponentEditor<TzdColumnFooterEditor>},
        {TzdOverlay::StaticClass(), zdNewComponentEditor<TzdOverlayEditor>},
        // The dialog controls register their class when their unit starts.
        {plat::GetClass(u"TzdDialogControl"), zdNewComponentEditor<TzdDialogControlEditor>},
        {TzdSubreport::StaticClass(), zdNewComponentEditor<TzdSubreportEditor>},
    };
    // Entries with a null class, which the by-name lookup of the dialog control class can give,
    // are skipped rather than registered.
    for (const auto& [cls, editor] : table)
        if (cls)
            editors->Register(cls, editor);
}

void registerPropertyEditors()
{
    TzdPropertyEditorCollection* r = zdGetPropertyEditorRegistry();
    // Left, Top, Width, Height and a few extra sizes are edited as pixels with unit conversion,
    // while page paper sizes and margins use the millimetre editors. Entries with no class and an
    // empty name apply to every property of that type.
    const plat::TTypeInfo* extended = plat::typeInfoOf<long double>();
    const plat::TTypeInfo* integer = plat::typeInfoOf<qint32>();
    const plat::TTypeInfo* string = plat::typeInfoOf<QString>();
    const plat::TClass* component = TzdComponent::StaticClass();
    const plat::TClass* page = TzdReportPage::StaticClass();
    const auto locX = zdNewPropertyEditor<TzdLocSizeXProperty>;
    const auto locY = zdNewPropertyEditor<TzdLocSizeYProperty>;
    const auto paperX = zdNewPropertyEditor<TzdPaperXProperty>;
    const auto paperY = zdNewPropertyEditor<TzdPaperYProperty>;
    // Wraps the registry call so that each table line can pass the property name as a plain C
    // string.
    const auto reg = [r](const plat::TTypeInfo* type, const plat::TClass* cls, const char* name,
                         TzdPropertyEditorClass editor) { r->Register(type, cls, QString::fromLatin1(name), editor); };
    reg(extended, component, "Left", locX);
    reg(extended, component, "Top", locY);
    reg(extended, component, "Width", locX);
    reg(extended, component, "Height", locY);
    reg(extended, page, "PaperWidth", paperX);
    reg(extended, page, "PaperHeight", paperY);
    reg(extended, page, "LeftMargin", paperX);
    reg(extended, page, "RightMargin", paperX);
    reg(extended, page, "TopMargin", paperY);
    reg(extended, page, "BottomMargin", paperY);
    reg(integer, page, "PaperSize", zdNewPropertyEditor<TzdPaperProperty>);
    // The event editor is registered by its own call rather than by type and name.
    r->RegisterEventEditor(zdNewPropertyEditor<TzdEventProperty>);
    reg(plat::typeInfoOf<bool>(), nullptr, "", zdNewPropertyEditor<TzdBooleanProperty>);
    reg(TzdFrame::StaticClass()->ClassInfo(), nullptr, "", zdNewPropertyEditor<TzdFrameProperty>);
    reg(TzdCustomFill::StaticClass()->ClassInfo(), nullptr, "", zdNewPropertyEditor<TzdFillProperty>);
    reg(plat::TPicture::StaticClass()->ClassInfo(), nullptr, "", zdNewPropertyEditor<TzdPictureProperty>);
    reg(plat::TBitmap::StaticClass()->ClassInfo(), nullptr, "", zdNewPropertyEditor<TzdBitmapProperty>);
    reg(TzdDataSet::StaticClass()->ClassInfo(), nullptr, "", zdNewPropertyEditor<TzdDataSetProperty>);
    reg(string, TzdView::StaticClass(), "DataField", zdNewPropertyEditor<TzdDataFieldProperty>);
    // The report's string lists and the platform's (the items and lines of dialog controls).
    reg(zd::TStringList::StaticClass()->ClassInfo(), nullptr, "", zdNewPropertyEditor<TzdStringsProperty>);
    reg(plat::obj::TStrings::StaticClass()->ClassInfo(), nullptr, "", zdNewPropertyEditor<TzdStringsProperty>);
    reg(zd::TWideStrings::StaticClass()->ClassInfo(), TzdCustomMemoView::StaticClass(), "Memo",
        zdNewPropertyEditor<TzdMemoProperty>);
    reg(plat::typeInfoOf<plat::TBrushStyle>(), nullptr, "", zdNewPropertyEditor<TzdBrushProperty>);
    reg(plat::typeInfoOf<TzdFrameStyle>(), nullptr, "", zdNewPropertyEditor<TzdFrameStyleProperty>);
    reg(string, TzdMemoView::StaticClass(), "DisplayFormat", zdNewPropertyEditor<TzdDisplayFormatProperty>);
    reg(string, TzdDMPMemoView::StaticClass(), "DisplayFormat", zdNewPropertyEditor<TzdDisplayFormatProperty>);
    reg(string, TzdMemoView::StaticClass(), "Style", zdNewPropertyEditor<TzdStyleProperty>);
    reg(extended, TzdDataBand::StaticClass(), "ColumnWidth", locX);
    reg(extended, TzdDataBand::StaticClass(), "ColumnGap", locX);
    // Printer names and the sheet paper of the print options get the value-list editors defined
    // above.
    reg(string, TzdPrintOptions::StaticClass(), "Printer", zdNewPropertyEditor<TzdPrinterProperty>);
    reg(integer, TzdPrintOptions::StaticClass(), "PrintOnSheet", zdNewPropertyEditor<TzdPaperProperty>);
    reg(extended, nullptr, "NextCrossGap", locX);
    reg(extended, nullptr, "AddWidth", locX);
    reg(extended, nullptr, "AddHeight", locY);
}

void hideProperties()
{
    // Each entry lists, separated by semicolons, the property names of that class that
    // zdHideProperties keeps out of the inspector.
    const std::pair<const plat::TClass*, const char*> table[] = {
        {TzdReport::StaticClass(), "DefaultLanguage;IniFile;Name;Preview;ScriptLanguage;ScriptText;Tag;Variables;"
                                   "DataSetName;DotMatrixReport;OldStyleProgress;ShowProgress;StoreInDFM;ParentReport"},
        {TzdEngineOptions::StaticClass(), "NewSilentMode;MaxMemSize;PrintIfEmpty;SilentMode;TempDir;UseFileCache"},
        {TzdPreviewOptions::StaticClass(),
         "AllowEdit;Buttons;DoubleBuffered;Maximized;MDIChild;Modal;ShowCaptions;Zoom;ZoomMode"},
        {TzdReportOptions::StaticClass(), "CreateDate;LastChange;Compressed;Password"},
        {TzdReportPage::StaticClass(), "Bin;BinOtherPages;ColumnWidth;ColumnPositions;DataSetName;HGuides;VGuides"},
        {TzdDMPPage::StaticClass(), "BackPicture;Color;Font;Frame"},
        {TzdReportComponent::StaticClass(), "GroupIndex"},
        {TzdView::StaticClass(), "DataSetName;BrushStyle;URL"},
        {TzdBand::StaticClass(), "Vertical"},
        {TzdDataBand::StaticClass(), "DataSetName"},
        {TzdGroupHeader::StaticClass(), "DrillName"},
        {plat::TFont::StaticClass(), "Height;Pitch"},
        {TzdHighlight::StaticClass(), "Active"},
        {TzdPictureView::StaticClass(), "ImageIndex"},
        {TzdSubreport::StaticClass(), "Page"},
        {TzdDataPage::StaticClass(), "Left;Tag;Top;Visible"},
        {TzdCustomMemoView::StaticClass(), "FirstParaBreak;LastParaBreak"},
    };
    for (const auto& [cls, names] : table)
        zdHideProperties(cls, QString::fromLatin1(names));
}

} // namespace

void zd::startDesignerEditorsUnit()
{
    // The static flag turns every call after the first into a no-op, so the registries are filled
    // once. Palette objects and editors are registered before properties are hidden, and the code
    // templates come last.
    static bool started = false;
    if (started)
        return;
    started = true;
    registerPalette();
    registerComponentEditors();
    registerPropertyEditors();
    hideProperties();
    RegisterCodeTemplates();
}
