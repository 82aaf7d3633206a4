/*
 * Holds the designer component (TzdDesigner), whose latest instance is the global current designer
 * that supplies defaults and restrictions, and DesignerModel, which edits one report. The model
 * selects what is shown through tabs (tab 0 is the code page, tab n is page n - 1) and fills
 * PageObjects and Selection, the lists it hands to the workspace tools. Structural changes follow
 * one order: LockDesigner empties those lists and detaches the workspace, the pages are changed,
 * and SelectPage or RebuildPageTabs rebuilds the lists. Every SetModifiedFlag pushes an undo
 * snapshot, so the top of the undo buffer is always the present state. The file, clipboard,
 * alignment, insertion, formatting and find commands all go through IsEnabled and
 * LockedByScriptRun.
 */
#include "zdDesignerModel.h"

#include "ChangedFile.h"
#include "DateUtils.h"
#include "ErrorText.h"
#include "Exceptions.h"
#include "Services.h"
#include "StringList.h"
#include "SysUtils.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_picture.h"
#include "zdClass_report.h"
#include "zdDMPClass.h"
#include "zdDialogControl.h"
#include "zdDsgnIntf_prop.h"
#include "zdFormatting.h"
#include "zdPictureCache.h"
#include "zdRes.h"
#include "zdUndo.h"
#include "zdUtils.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <map>

// ---------------------------------------------------------------- designer component

namespace {
// The designer component whose settings and restrictions the model reads; each new TzdDesigner
// takes this over, and SetCurrent can set it directly. While it is null, Allowed permits
// everything.
TzdDesigner* g_current = nullptr;

QString modelResText(const char* Key) { return zdGetResources()->GetText(QString::fromLatin1(Key)); }
} // namespace

PLAT_DEFINE_CLASS(TzdDesigner, c)
{
    using D = TzdDesigner;
    c.property("CloseQuery", &D::CloseQuery).defaultValue(true);
    c.property("DefaultScriptLanguage", &D::DefaultScriptLanguage);
    c.property("DefaultLeftMargin", &D::DefaultLeftMargin);
    c.property("DefaultRightMargin", &D::DefaultRightMargin);
    c.property("DefaultTopMargin", &D::DefaultTopMargin);
    c.property("DefaultBottomMargin", &D::DefaultBottomMargin);
    c.property("DefaultPaperSize", &D::DefaultPaperSize).defaultValue(9);
    c.property("Gradient", &D::Gradient).defaultValue(false);
    c.property("OpenDir", &D::OpenDir);
    c.property("SaveDir", &D::SaveDir);
    c.property("TemplatesExt", &D::TemplatesExt);
    c.property("TemplateDir", &D::TemplateDir);
    c.property("Standalone", &D::Standalone).defaultValue(false);
    c.property("Restrictions", &D::Restrictions);
    c.property("RTLLanguage", &D::RTLLanguage).defaultValue(false);
    c.property("MemoParentFont", &D::MemoParentFont).defaultValue(false);
}

// Constructing a designer makes it current and drops the earlier one without keeping it; the
// default font starts as Arial at size 10.
TzdDesigner::TzdDesigner(plat::TComponent* AOwner) : plat::TComponent(AOwner), m_defaultFont(new plat::TFont)
{
    m_defaultFont->SetName(QStringLiteral("Arial"));
    m_defaultFont->SetSize(10);
    g_current = this;
}

TzdDesigner::~TzdDesigner()
{
    // Cleared only while this designer is still current, so a designer that took over later stays
    // current.
    if (g_current == this)
        g_current = nullptr;
}

TzdDesigner* TzdDesigner::Current() { return g_current; }
void TzdDesigner::SetCurrent(TzdDesigner* Value) { g_current = Value; }

// A restriction blocks only when a current designer lists it; with no designer there are no
// restrictions.
bool TzdDesigner::Allowed(TzdDesignerRestriction R) { return !g_current || !g_current->Restrictions.contains(R); }

void TzdDesigner::SetDefaultFont(plat::TFont* Value) { m_defaultFont->Assign(Value); }

namespace zd {

namespace {

bool isDataPage(TzdComponent* Obj) { return dynamic_cast<TzdDataPage*>(Obj) != nullptr; }
bool isDmpPage(TzdComponent* Obj) { return dynamic_cast<TzdDMPPage*>(Obj) != nullptr; }
bool isPage(TzdComponent* Obj) { return dynamic_cast<TzdPage*>(Obj) != nullptr; }

template <class T>
T* addChild(TzdComponent* Parent, TzdReport* Report, const QString& Name)
{
    // The report is passed to the new object's constructor and the object is hung under Parent; an
    // empty Name asks for a generated unique name.
    auto* obj = new T(Report);
    obj->SetParent(Parent);
    if (Name.isEmpty())
        obj->CreateUniqueName();
    else
        obj->SetName(Name);
    return obj;
}

// Puts Obj first among its parent's children, the others keeping their order.
void sendToBack(TzdComponent* Obj)
{
    TzdComponent* parent = Obj->Parent();
    // Iterates over a copy, since SetParent changes the child list. Detaching and reattaching each
    // other child moves it to the end in its old order: for children A, B, Obj, A goes to the end
    // (B, Obj, A), then B (Obj, A, B). A parent is required; the callers check for one.
    for (TzdComponent* c : std::vector<TzdComponent*>(parent->Children()))
        if (c != Obj) {
            c->SetParent(nullptr);
            c->SetParent(parent);
        }
}

long double roundToSteps(long double Value, long double Step)
{
    // A non-positive step leaves the value unchanged; with step 5, a value of 13 gives
    // nearbyint(2.6) = 3 steps, that is 15.
    return Step > 0 ? std::nearbyint(Value / Step) * Step : Value;
}

// The zoom list runs from 25 %; a smaller scale only makes rulers and the
// grid loop over ever more marks.
constexpr long double kMinScale = 0.25L;
// The upper bound is a scale of 20, that is 2000 %.
constexpr long double kMaxScale = 20;

} // namespace

DesignerModel::DesignerModel(plat::TComponent* AOwner, TzdReport* AReport, bool AIsPreviewDesigner)
    : TzdCustomDesigner(AOwner, AReport, AIsPreviewDesigner)
    , m_report(AReport)
    , m_workspace(std::make_unique<WorkspaceTools>(PageObjects, Selection))
    , m_pictureCache(std::make_unique<TzdPictureCache>())
    , m_undo(std::make_unique<TzdUndoBuffer>())
    , m_clipboard(std::make_unique<TzdClipboard>(this))
    , m_sample(std::make_unique<TSampleFormat>())
{
    // The undo buffer and the clipboard share the model's picture cache, so pictures in snapshots
    // and in copies are kept in one place.
    m_undo->PictureCache = m_pictureCache.get();
    m_clipboard->PictureCache = m_pictureCache.get();
    if (TzdDesigner* d = TzdDesigner::Current()) {
        // A leading dot is stripped: ".zd3" becomes "zd3"; an empty extension falls back to "zd3".
        TemplatesExt = d->TemplatesExt.startsWith(u'.') ? d->TemplatesExt.mid(1) : d->TemplatesExt;
        if (TemplatesExt.isEmpty())
            TemplatesExt = QStringLiteral("zd3");
        TemplateDir = d->TemplateDir;
    }
    // A preview designer sets the current designer aside and creates one of its own, which becomes
    // current in its constructor; that one forbids the preview restrictions plus whatever the
    // set-aside designer forbade.
    if (IsPreviewDesigner) {
        m_setAside = TzdDesigner::Current();
        m_ownComponent = new TzdDesigner(nullptr);
        m_ownComponent->Restrictions = TzdDesignerRestrictions::fromMask(
            kPreviewDesignerRestrictions | (m_setAside ? m_setAside->Restrictions.mask() : 0));
    }
    // For a preview designer this reads the model's own component, so Restrictions holds the
    // combined set.
    if (TzdDesigner* d = TzdDesigner::Current())
        Restrictions = d->Restrictions;
    // The workspace reports insertions, changes, selection changes and zoom through these
    // callbacks, so those changes also go through the model's undo and page layout.
    m_workspace->OnInsertRequest = [this](const InsertRequest& r) { onInsertRequest(r); };
    m_workspace->OnModify = [this] { SetModifiedFlag(true); };
    m_workspace->OnSelectionChange = [this] { SelectionChanged(); };
    m_workspace->OnZoom = [this](long double Value) { SetScale(Value); };
    // The workspace's own Delete key never deletes what a paused run uses.
    m_workspace->DeleteAllowed = [this] { return !ScriptRunning; };
    // No page is shown yet, so this sets the grid for the user's units only.
    SetUnits(UserUnits);
}

DesignerModel::~DesignerModel()
{
    // The model's own designer is deleted first, and its destructor clears the global; the
    // designer set aside is then made current again.
    if (m_ownComponent) {
        delete m_ownComponent;
        TzdDesigner::SetCurrent(m_setAside);
    }
}

void DesignerModel::showError(const QString& Text)
{
    // The message is also kept in Messages, where it stays readable after the box has closed.
    Messages << Text;
    plat::Services().MessageBox(Text, modelResText("mbError"), plat::MB_OK | plat::MB_ICONERROR);
}

// ---------------------------------------------------------------- the abstract designer

void DesignerModel::SetModifiedFlag(bool Value)
{
    // Each change, even one with Value false, bumps the object version and pushes a snapshot of
    // the present state; a new change clears the redo chain.
    ++m_objectsVersion;
    TzdCustomDesigner::SetModifiedFlag(Value);
    addUndo(snapshotTarget());
    clearRedo();
}

void DesignerModel::LockDesigner()
{
    // Empties both lists and detaches the workspace before pages are deleted, reordered or
    // replaced; the caller must follow with SelectPage or RebuildPageTabs, which unlocks the
    // workspace and fills the lists again.
    ++m_objectsVersion;
    PageObjects.clear();
    Selection.clear();
    m_workspace->PasteFollow = false;
    m_workspace->Lock();
    m_workspace->Page = nullptr;
}

void DesignerModel::RebuildPageTabs(int Index)
{
    const int count = m_report->GetPageCount();
    TzdComponent* page = nullptr;
    // -1 shows the code page; -2 shows the first page that is not a data page, or the code page
    // when every page is a data page; an index in range shows that page; any other index shows the
    // first page, or nothing when there are no pages.
    if (Index == -1) {
        page = nullptr;
    } else if (Index == -2) {
        for (int i = 0; i < count && !page; ++i)
            if (!isDataPage(m_report->GetPageByIndex(i)))
                page = m_report->GetPageByIndex(i);
    } else if (Index >= 0 && Index < count) {
        page = m_report->GetPageByIndex(Index);
    } else if (count > 0) {
        page = m_report->GetPageByIndex(0);
    }
    SelectPage(page);
}

QStringList DesignerModel::TabCaptions() const
{
    // Tab 0 is the code; tab i + 1 is page i, captioned with its embedding subreport's name, the
    // data caption, its own name, or the page caption plus its number (an unnamed third page gets
    // the number 3).
    QStringList tabs{QStringLiteral("Code")};
    for (int i = 0; i < m_report->GetPageCount(); ++i) {
        TzdComponent* p = m_report->GetPageByIndex(i);
        auto* rp = dynamic_cast<TzdReportPage*>(p);
        if (rp && rp->EmbeddingSubreport)
            tabs << rp->EmbeddingSubreport->Name();
        else if (isDataPage(p))
            tabs << modelResText("dsData");
        else if (!p->Name().isEmpty())
            tabs << p->Name();
        else
            tabs << modelResText("dsPage") + QString::number(i + 1);
    }
    return tabs;
}

int DesignerModel::PageIndex() const
{
    for (int i = 0; i < m_report->GetPageCount(); ++i)
        if (m_report->GetPageByIndex(i) == CurrentPage)
            return i;
    return -1;
}

bool DesignerModel::SelectTab(int Tab)
{
    // A paused run keeps the code page: the pages hold what the run uses.
    if (IsPreviewDesigner || ScriptRunning)
        return false;
    // The restrictions push the request forward: tab 0 moves to tab 1 when script editing is
    // barred, and tab 1 moves to tab 2 when internal datasets are barred. With 3 pages the valid
    // tabs are 0 to 3.
    if (Tab == 0 && !TzdDesigner::Allowed(drDontEditReportScript))
        Tab = 1;
    if (Tab == 1 && !TzdDesigner::Allowed(drDontEditInternalDatasets))
        Tab = 2;
    if (Tab > m_report->GetPageCount())
        return false;
    SelectPage(Tab == 0 ? nullptr : m_report->GetPageByIndex(Tab - 1));
    return true;
}

bool DesignerModel::ShowCodePage()
{
    // During a run SelectTab refuses every tab, so the code page is shown here directly.
    if (!ScriptRunning)
        return SelectTab(0);
    if (CurrentPage)
        SelectPage(nullptr);
    return true;
}

bool DesignerModel::MoveTab(int From, int Target)
{
    if (ScriptRunning)
        return false;
    // From and Target are tab numbers; tabs 0 and 1 never move, and only the tab shown can be
    // moved. With 3 pages, From 3 and Target 2 take page 2 out and insert it at index 1.
    if (From < 2 || Target < 2 || From == Target || From > m_report->GetPageCount() ||
        Target > m_report->GetPageCount() || From != m_currentTab)
        return false;
    TzdComponent* moved = m_report->GetPageByIndex(From - 1);
    std::vector<TzdComponent*> pages(m_report->Children());
    pages.erase(pages.begin() + (From - 1));
    pages.insert(pages.begin() + (Target - 1), moved);
    // The workspace lists are dropped before the pages are detached, and reattaching the children
    // in the new order rebuilds the report's child order.
    LockDesigner();
    for (TzdComponent* p : pages) {
        p->SetParent(nullptr);
        p->SetParent(m_report);
    }
    SelectPage(moved);
    SetModifiedFlag(true);
    return true;
}

void DesignerModel::applyUnitsToWorkspace()
{
    // The grid's kind sets the band captions' height, which stacks the bands.
    OwnLayout layout(*this);
    WorkspaceEngine& ws = *m_workspace;
    // A dialog page always uses the dialog grid with Grid4 as its step, whatever the units.
    if (dynamic_cast<TzdDialogPage*>(CurrentPage)) {
        ws.SetGridKind(gkDialog);
        ws.GridStepX = ws.GridStepY = Grid4;
        return;
    }
    switch (Units) {
    case ruCM:
        ws.SetGridKind(gkCentimetres);
        // Grid1 is kept in centimetres and multiplied by zd1cm into design units; the inch grid
        // uses Grid2 in the same way. The pixel grid uses Grid3 as it is, and the character grid
        // is one character cell.
        ws.GridStepX = ws.GridStepY = Grid1 * zd1cm;
        break;
    case ruInches:
        ws.SetGridKind(gkInches);
        ws.GridStepX = ws.GridStepY = Grid2 * zd1in;
        break;
    case ruPixels:
        ws.SetGridKind(gkPixels);
        ws.GridStepX = ws.GridStepY = Grid3;
        break;
    case ruChars:
        ws.SetGridKind(gkChars);
        ws.GridStepX = zd1CharX;
        ws.GridStepY = zd1CharY;
        break;
    }
}

void DesignerModel::SetUnits(TzdRulerUnits Value)
{
    Units = Value;
    applyUnitsToWorkspace();
}

void DesignerModel::SetGrid(int Index, long double Value)
{
    // Non-positive values are ignored; Index 1 to 4 selects Grid1 to Grid4, and any other index
    // changes no grid but still reapplies the current one.
    if (Value <= 0)
        return;
    long double* grids[] = {&Grid1, &Grid2, &Grid3, &Grid4};
    if (Index >= 1 && Index <= 4)
        *grids[Index - 1] = Value;
    applyUnitsToWorkspace();
}

void DesignerModel::SelectPage(TzdComponent* Page)
{
    // Pasted objects still following the mouse are put down on the old page before the page
    // changes.
    m_workspace->DropPasted();
    TzdCustomDesigner::SelectPage(Page);
    const int index = PageIndex();
    // The tab is the page's index plus 1, or 0 for the code page.
    m_currentTab = Page ? index + 1 : 0;
    m_workspace->Unlock();
    m_workspace->Page = Page;
    if (!Page) {
        PageObjects.clear();
        Selection.clear();
        return;
    }
    // The units follow the page kind: characters on a dot-matrix page, the user's units on a
    // report page, and pixels on any other page.
    if (isDmpPage(Page))
        Units = ruChars;
    else if (dynamic_cast<TzdReportPage*>(Page))
        Units = UserUnits;
    else
        Units = ruPixels;
    // An object that is not a page is reported to the report's errors but is still shown.
    if (!isPage(Page))
        m_report->AddErrors({QStringLiteral("Page object is not page")});
    auto* dialogPage = dynamic_cast<TzdDialogPage*>(Page);
    m_shownColor = dialogPage ? dialogPage->Color() : WorkspaceColor;
    applyUnitsToWorkspace();
    // Only report pages are zoomed; dialog and data pages are always shown at scale 1, while
    // m_scale is kept for the next report page.
    m_workspace->Scale = dynamic_cast<TzdReportPage*>(Page) ? m_scale : 1;
    RebuildObjects();
    layoutPage();
}

void DesignerModel::layoutPage()
{
    OwnLayout layout(*this);
    auto* rp = dynamic_cast<TzdReportPage*>(CurrentPage);
    if (!rp)
        return;
    // The paper width is turned from millimetres into pixels at 96 per inch and rounded: 210 mm
    // gives 793.7, that is 794, and at scale 1.5 the client width is 1191.
    const long double width = std::nearbyint(rp->PaperWidth() * 96 / 25.4L);
    m_workspace->ClientWidth = int(width * m_scale);
    m_workspace->ArrangeBands(true);
}

void DesignerModel::RebuildObjects()
{
    PageObjects.clear();
    Selection.clear();
    if (!CurrentPage)
        return;
    for (TzdComponent* c : CurrentPage->AllObjects())
        PageObjects.push_back(c);
    // The report and the page are added after the page's objects, so they are in the list but sit
    // after every band.
    PageObjects.push_back(m_report);
    PageObjects.push_back(CurrentPage);
    // Bands are moved to the front, each group keeping its order: Memo1, Band1, report, page
    // becomes Band1, Memo1, report, page.
    std::stable_partition(PageObjects.begin(), PageObjects.end(),
                          [](TzdComponent* c) { return dynamic_cast<TzdBand*>(c) != nullptr; });
    Selection.push_back(CurrentPage);
}

void DesignerModel::SetSelection(std::vector<TzdComponent*> Objects)
{
    // Pasted objects still on the mouse are put down where they are first.
    m_workspace->DropPasted();
    // An empty selection becomes the page, so Selection is never empty while a page is shown.
    if (Objects.empty() && CurrentPage)
        Objects.push_back(CurrentPage);
    Selection = std::move(Objects);
}

void DesignerModel::SelectionChanged() {}

void DesignerModel::SelectFromTree(std::vector<TzdComponent*> Objects)
{
    const std::vector<TzdComponent*> all = m_report->AllObjects();
    // Objects no longer in the report are dropped first; the report itself is always kept.
    std::erase_if(Objects, [&](TzdComponent* c) {
        return c != m_report && std::find(all.begin(), all.end(), c) == all.end();
    });
    TzdComponent* first = Objects.empty() ? nullptr : Objects.front();
    // The page to show is the first object itself when it is a page, or else the page it lies on;
    // the report gives no page.
    TzdComponent* page = first && first != m_report ? (isPage(first) ? first : first->GetPage()) : nullptr;
    // A paused run keeps the code page (as it keeps the tabs).
    if (page && page != CurrentPage && page->Parent() == m_report && !ScriptRunning)
        SelectPage(page);
    // What lies on another page than the one shown is not selected with it.
    std::erase_if(Objects, [&](TzdComponent* c) {
        return c != m_report && c != CurrentPage &&
               std::find(PageObjects.begin(), PageObjects.end(), c) == PageObjects.end();
    });
    SetSelection(std::move(Objects));
}

// ---------------------------------------------------------------- component editors

void DesignerModel::ShowCodeAt(int Line, int Column, bool Focus)
{
    if (OnShowCodeAt)
        OnShowCodeAt(Line, Column, Focus);
}

plat::TStrings* DesignerModel::ScriptLines()
{
    if (OnScriptLines)
        OnScriptLines();
    // The OnScriptLines callback runs before the script text is returned.
    return m_report->ScriptText();
}

bool DesignerModel::EditSelected()
{
    TzdComponent* first = Selection.empty() ? nullptr : Selection.front();
    // Only the first selected object is edited, and an object restricted against editing is
    // refused.
    if (!first || !CurrentPage || first->Restrictions().contains(rfDontEdit))
        return false;
    // The editor is owned here and deleted on return; a missing editor, an object without an
    // editor, or a cancelled edit records no change.
    std::unique_ptr<TzdComponentEditor> editor(
        zdGetComponentEditorRegistry()->GetComponentEditor(first, this, nullptr));
    if (!editor || !editor->HasEditor() || !editor->Edit())
        return false;
    SetModifiedFlag(true);
    if (first == CurrentPage)
        layoutPage();
    return true;
}

void DesignerModel::EditorMenu(TzdMenu& Menu, bool& HasEditor)
{
    Menu.Clear();
    HasEditor = false;
    TzdComponent* first = Selection.empty() ? nullptr : Selection.front();
    if (!first || !CurrentPage)
        return;
    // The editor adds its items to Menu; HasEditor also stays false for an object restricted
    // against editing.
    std::unique_ptr<TzdComponentEditor> editor(
        zdGetComponentEditorRegistry()->GetComponentEditor(first, this, &Menu));
    if (!editor)
        return;
    HasEditor = editor->HasEditor() && !first->Restrictions().contains(rfDontEdit);
    editor->GetMenuItems();
}

bool DesignerModel::ExecuteEditorCommand(int Tag, bool Checked)
{
    TzdComponent* first = Selection.empty() ? nullptr : Selection.front();
    if (!first || !CurrentPage)
        return false;
    // A scratch menu is given to the editor, and the command with this Tag is run on the first
    // selected object.
    TzdMenu menu;
    std::unique_ptr<TzdComponentEditor> editor(
        zdGetComponentEditorRegistry()->GetComponentEditor(first, this, &menu));
    if (!editor || !editor->Execute(Tag, Checked))
        return false;
    SetModifiedFlag(true);
    return true;
}

void DesignerModel::makeEmptyReport(bool DefaultsFromComponent)
{
    // The data page is created before the first page. A dot-matrix page is created only for a
    // dot-matrix report when DefaultsFromComponent is false, so the empty report made after a
    // failed load always has a plain report page.
    addChild<TzdDataPage>(m_report, m_report, QStringLiteral("Data"));
    TzdReportPage* page = m_report->DotMatrixReport && !DefaultsFromComponent
                              ? addChild<TzdDMPPage>(m_report, m_report, QStringLiteral("Page1"))
                              : addChild<TzdReportPage>(m_report, m_report, QStringLiteral("Page1"));
    page->ApplyPrinterDefaults();
}

void DesignerModel::ReloadFromReport()
{
    // A report without pages gets the data page and one report page; a preview designer gets no
    // data page added.
    if (m_report->GetPageCount() == 0)
        makeEmptyReport(false);
    if (!IsPreviewDesigner)
        m_report->EnsureDataPage();
    // After the bounds are remembered and the first page that is not a data page is shown, the
    // picture cache is filled from every picture in the report.
    rememberLoadedBounds();
    RebuildPageTabs(-2);
    AddRecentFile(m_report->FileName);
    m_pictureCache->Clear();
    for (TzdComponent* c : m_report->AllObjects())
        if (auto* p = dynamic_cast<TzdPictureView*>(c))
            m_pictureCache->AddPicture(p);
    clearUndo();
    // The undo buffer is cleared and SetModifiedFlag(false) pushes the loaded state as the first
    // snapshot, so Undo stays disabled until the first change.
    SetModifiedFlag(false);
}

QString DesignerModel::Title() const
{
    if (m_report->FileName.isEmpty())
        return QStringLiteral("Untitled.") + TemplatesExt;
    QString name = m_report->FileName;
    // Backslashes become slashes, so the folder is stripped from Windows paths on every platform:
    // "C:\a\b.zd3" gives "b.zd3".
    name.replace(u'\\', u'/');
    return QFileInfo(name).fileName();
}

TzdPageKind DesignerModel::ShownPageKind() const
{
    // The dot-matrix check comes first because a dot-matrix page is also a report page; no page at
    // all counts as a report page.
    if (isDmpPage(CurrentPage))
        return fpkDotMatrixPage;
    if (dynamic_cast<TzdDialogPage*>(CurrentPage))
        return fpkDialogPage;
    if (isDataPage(CurrentPage))
        return fpkDataPage;
    return fpkReportPage;
}

// ---------------------------------------------------------------- units and zoom

long double mmToUnits(long double Mm, TzdRulerUnits Units, bool Vertical)
{
    // Millimetres into the given units: 25.4 mm is 2.54 cm, 1 inch or 96 pixels. Characters are
    // converted through design units per millimetre, divided by the character cell and rounded to
    // a whole count.
    switch (Units) {
    case ruCM:
        return Mm / 10;
    case ruInches:
        return Mm / 25.4L;
    case ruPixels:
        return Mm * 96 / 25.4L;
    case ruChars:
        return std::nearbyint(Mm * zd01cm / (Vertical ? zd1CharY : zd1CharX));
    }
    return Mm;
}

long double unitsToMm(long double Value, TzdRulerUnits Units, bool Vertical)
{
    switch (Units) {
    case ruCM:
        return Value * 10;
    case ruInches:
        return Value * 25.4L;
    case ruPixels:
        return Value / 96 * 25.4L;
    case ruChars:
        return std::nearbyint(Value) * (Vertical ? zd1CharY : zd1CharX) / zd01cm;
    }
    return Value;
}

long double DesignerModel::MmToUnits(long double Mm, bool Vertical) const { return mmToUnits(Mm, Units, Vertical); }

long double DesignerModel::UnitsToMm(long double Value, bool Vertical) const { return unitsToMm(Value, Units, Vertical); }

void DesignerModel::DefaultObjectSize(long double& Width, long double& Height) const
{
    // The default size in design units: 2.5 x 0.5 cm, 1 x 0.2 inches, 80 x 16 pixels, or 10
    // characters by one line.
    switch (Units) {
    case ruCM:
        Width = 2.5L * zd1cm;
        Height = 0.5L * zd1cm;
        break;
    case ruInches:
        Width = zd1in;
        Height = 0.2L * zd1in;
        break;
    case ruPixels:
        Width = 80;
        Height = 16;
        break;
    case ruChars:
        Width = 10 * zd1CharX;
        Height = zd1CharY;
        break;
    }
}

long double DesignerModel::BandSize() const
{
    // A new band's height in design units: 0.6 cm, 0.3 inches, 20 pixels or one character line.
    switch (Units) {
    case ruCM:
        return zd01cm * 6;
    case ruInches:
        return zd01in * 3;
    case ruPixels:
        return 20;
    case ruChars:
        return zd1CharY;
    }
    return 20;
}

void DesignerModel::SetScale(long double Value)
{
    // Zero means 100 %; other values are clamped to 0.25 to 20, so 0.1 becomes 0.25 and 30 becomes
    // 20.
    if (Value == 0)
        Value = 1;
    m_scale = std::clamp(Value, kMinScale, kMaxScale);
    // The workspace scale changes only on a report page, but layoutPage runs for every page and
    // returns at once for the other kinds.
    if (dynamic_cast<TzdReportPage*>(CurrentPage))
        m_workspace->Scale = m_scale;
    layoutPage();
}

bool DesignerModel::ApplyZoomText(const QString& Text)
{
    QString s = Text;
    // Only the first percent sign is replaced, then every space is removed: "150 %" becomes "150",
    // which gives a scale of 1.5. An input such as "%" leaves nothing and is refused, as is a
    // value that fails to parse.
    const qsizetype pct = s.indexOf(u'%');
    if (pct >= 0)
        s[pct] = u' ';
    s.remove(u' ');
    if (s.isEmpty())
        return false;
    long double value;
    try {
        value = zdParseFloat(s);
    } catch (const std::exception&) {
        return false;
    }
    SetScale(value / 100);
    return true;
}

void DesignerModel::WheelZoom(int Direction)
{
    // Each wheel step changes the scale by 5 %, and the wheel never goes below 30 %, although
    // SetScale allows 25 %: 0.32 minus 0.05 gives 0.27, which becomes 0.3.
    long double s = m_scale + (Direction > 0 ? 0.05L : -0.05L);
    if (s < 0.3L)
        s = 0.3L;
    SetScale(s);
}

// ---------------------------------------------------------------- enable rules

bool DesignerModel::LockedByScriptRun(const QString& Name) const
{
    // Nothing is locked when no script is running.
    if (!ScriptRunning)
        return false;
    // Code editing, Evaluate, the watches, Run, Step and Stop stay; Cut and
    // Delete stay only on the code page, where they edit the code.
    static const QStringList kLocked = {
        QStringLiteral("OpenCmd"),         QStringLiteral("NewReportCmd"),   QStringLiteral("NewItemCmd"),
        QStringLiteral("UndoCmd"),         QStringLiteral("RedoCmd"),        QStringLiteral("DeletePageCmd"),
        QStringLiteral("PageSettingsCmd"), QStringLiteral("ReportDataCmd"),  QStringLiteral("VariablesCmd"),
        QStringLiteral("LangCB"),          QStringLiteral("LanguageMenu"),   QStringLiteral("OpenRecentCmd"),
        QStringLiteral("NewPageCmd"),      QStringLiteral("NewDialogCmd"),   QStringLiteral("ReportOptionsCmd"),
        QStringLiteral("ReportStylesCmd"),
        // The report holds what the run made of it until the run is over.
        QStringLiteral("SaveCmd"),         QStringLiteral("SaveAsCmd"),
    };
    if (kLocked.contains(Name))
        return true;
    // Delete, Cut and Paste are locked only while a page is shown; on the code page they edit the
    // code.
    return CurrentPage && (Name == u"DeleteCmd" || Name == u"CutCmd" || Name == u"PasteCmd");
}

bool DesignerModel::IsEnabled(const QString& Name) const
{
    if (LockedByScriptRun(Name))
        return false;
    TzdComponent* first = Selection.empty() ? nullptr : Selection.front();
    const bool pageShown = CurrentPage != nullptr;
    const bool notPageSelected = pageShown && first && first != CurrentPage;
    // More than one snapshot is needed, because the top one is the present state.
    if (Name == u"UndoCmd")
        return m_undo->UndoCount() > 1;
    if (Name == u"RedoCmd")
        return m_undo->RedoCount() > 0 && pageShown;
    // On the code page Cut and Copy are always enabled; on a page, something other than the page
    // must be selected.
    if (Name == u"CutCmd" || Name == u"CopyCmd")
        return !pageShown || notPageSelected;
    if (Name == u"PasteCmd")
        return !pageShown || m_clipboard->HasData();
    if (Name == u"DeleteCmd" || Name == u"BringToFrontCmd" || Name == u"SendToBackCmd" || Name == u"SetToGridCmd")
        return notPageSelected;
    if (Name == u"GroupCmd" || Name == u"UngroupCmd")
        return notPageSelected && first != m_report;
    if (Name == u"EditCmd")
        return pageShown && Selection.size() == 1;
    if (Name == u"FindNextCmd")
        return m_find.started;
    if (Name == u"AddChildBandCmd") {
        auto* band = dynamic_cast<TzdBand*>(first);
        return pageShown && band && !dynamic_cast<TzdColumnFooter*>(band) && !dynamic_cast<TzdOverlay*>(band);
    }
    if (Name == u"SelectAllCmd")
        return !pageShown || CurrentPage->ChildCount() > 0;
    if (Name == u"ResetToParentCmd" || Name == u"ResetToParentWithChildsCmd")
        return ResetToParentEnabled();
    if (Name == u"SelectAllOfTypeCmd" || Name == u"SelectAllOfTypeOnPageCmd")
        return Selection.size() == 1 && first && !isPage(first) && first != m_report;
    if (Name == u"SaveCmd")
        return Modified && TzdDesigner::Allowed(drDontSaveReport);
    // A page can be deleted only when at least three pages exist, it is not the data page, it is
    // not inherited from an ancestor, and the designer allows it.
    if (Name == u"DeletePageCmd") {
        return m_report->GetPageCount() >= 3 && pageShown && !isDataPage(CurrentPage) &&
               TzdDesigner::Allowed(drDontDeletePage) && !CurrentPage->IsAncestor();
    }
    if (Name == u"PageSettingsCmd")
        return dynamic_cast<TzdReportPage*>(CurrentPage) && TzdDesigner::Allowed(drDontChangePageOptions);
    if (Name == u"NewReportCmd" || Name == u"NewItemCmd")
        return TzdDesigner::Allowed(drDontCreateReport);
    if (Name == u"NewPageCmd" || Name == u"NewDialogCmd")
        return TzdDesigner::Allowed(drDontCreatePage);
    if (Name == u"SaveAsCmd")
        return TzdDesigner::Allowed(drDontSaveReport);
    if (Name == u"OpenCmd")
        return TzdDesigner::Allowed(drDontLoadReport);
    if (Name == u"ReportOptionsCmd" || Name == u"ReportStylesCmd")
        return TzdDesigner::Allowed(drDontChangeReportOptions);
    if (Name == u"ReportDataCmd")
        return TzdDesigner::Allowed(drDontEditReportData);
    if (Name == u"VariablesCmd")
        return TzdDesigner::Allowed(drDontEditVariables);
    if (Name == u"PreviewCmd")
        return TzdDesigner::Allowed(drDontPreviewReport);
    // Any name not listed here is enabled.
    return true;
}

// ---------------------------------------------------------------- file commands

QString DesignerModel::SaveQuestion() const
{
    if (IsPreviewDesigner)
        return modelResText("dsSavePreviewChanges");
    // The text ends in a blank of its own; the title follows after one.
    QString text = modelResText("dsSaveChangesTo");
    // The resource text's trailing blanks are dropped and exactly one space is put back: a text "X
    // " with no file name gives "X Untitled.zd3?".
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text + u' ' + Title() + u'?';
}

bool DesignerModel::ConfirmDiscard()
{
    // An unmodified report needs no question. No discards the changes, Yes goes on only when the
    // save succeeded, and Cancel stops.
    if (!Modified)
        return true;
    const int answer = plat::Services().MessageBox(SaveQuestion(), modelResText("mbConfirm"),
                                                   plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
    if (answer == plat::IDNO)
        return true;
    // A save that failed or was cancelled is no save: the report stays.
    if (answer == plat::IDYES)
        return Save(false);
    return false;
}

bool DesignerModel::NewReport()
{
    if (LockedByScriptRun(QStringLiteral("NewReportCmd")))
        return false;
    if (!TzdDesigner::Allowed(drDontCreateReport) || !ConfirmDiscard())
        return false;
    // A pending tool insertion is cancelled and the workspace let go before the report's tree is
    // cleared.
    m_workspace->SetInsertion(nullptr, 0, 0, 0);
    LockDesigner();
    m_report->Clear();
    // The pages went with the old tree.
    CurrentPage = nullptr;
    m_report->FileName.clear();
    addChild<TzdDataPage>(m_report, m_report, QStringLiteral("Data"));
    auto* page = addChild<TzdReportPage>(m_report, m_report, QStringLiteral("Page1"));
    // Script language, margins, paper size and orientation come from the current designer; without
    // one the page only gets the printer defaults.
    if (TzdDesigner* d = TzdDesigner::Current()) {
        m_report->SetScriptLanguage(d->DefaultScriptLanguage);
        page->ApplyPrinterDefaults();
        page->LeftMargin = d->DefaultLeftMargin;
        page->BottomMargin = d->DefaultBottomMargin;
        page->RightMargin = d->DefaultRightMargin;
        page->TopMargin = d->DefaultTopMargin;
        page->SetPaperSize(d->DefaultPaperSize);
        page->SetOrientation(d->DefaultOrientation);
    } else {
        m_report->SetScriptLanguage(QStringLiteral("PascalScript"));
        page->ApplyPrinterDefaults();
    }
    // Units are set before the caption height is read, because the grid kind decides that height.
    Units = UserUnits;
    applyUnitsToWorkspace();
    const long double c = m_workspace->BandCaptionHeight();
    const long double h = BandSize();
    // With caption height c and band height h, the title starts at c, the master data at 2c + 2h
    // and the footer at 3c + 4h, leaving one band's room and one caption between bands.
    auto* title = addChild<TzdReportTitle>(page, m_report, QStringLiteral("ReportTitle1"));
    title->SetTop(c);
    title->SetHeight(h);
    auto* master = addChild<TzdMasterData>(page, m_report, QStringLiteral("MasterData1"));
    master->SetTop(2 * c + 2 * h);
    master->SetHeight(h);
    auto* footer = addChild<TzdPageFooter>(page, m_report, QStringLiteral("PageFooter1"));
    footer->SetTop(3 * c + 4 * h);
    footer->SetHeight(h);
    auto* memo = addChild<TzdMemoView>(footer, m_report, QStringLiteral("Memo1"));
    // The memo is 20 mm wide and ends at the printable width: on a 210 mm paper with 10 mm margins
    // it starts at 170 mm, converted to design units per millimetre, and is 5 mm high.
    memo->SetBounds((page->PaperWidth() - page->LeftMargin - page->RightMargin - 20) * zd01cm, 0, 2 * zd1cm,
                    5 * zd01cm);
    memo->HAlign = haRight;
    memo->SetText(QStringLiteral("[Page#]"));
    RebuildPageTabs(-2);
    SetModifiedFlag(false);
    return true;
}

bool DesignerModel::NewPage()
{
    if (LockedByScriptRun(QStringLiteral("NewPageCmd")))
        return false;
    if (!TzdDesigner::Allowed(drDontCreatePage))
        return false;
    LockDesigner();
    // A dot-matrix report gets a dot-matrix page; an empty name asks for a generated unique name.
    TzdReportPage* page = m_report->DotMatrixReport ? addChild<TzdDMPPage>(m_report, m_report, {})
                                                    : addChild<TzdReportPage>(m_report, m_report, {});
    page->ApplyPrinterDefaults();
    // The new page is the last one, so its index shows it.
    RebuildPageTabs(m_report->GetPageCount() - 1);
    SetModifiedFlag(true);
    return true;
}

bool DesignerModel::NewDialog()
{
    if (LockedByScriptRun(QStringLiteral("NewDialogCmd")))
        return false;
    if (!TzdDesigner::Allowed(drDontCreatePage))
        return false;
    LockDesigner();
    auto* page = addChild<TzdDialogPage>(m_report, m_report, {});
    // A new dialog page gets a fixed position and size, and the current designer's default font
    // when there is one.
    page->SetBounds(265, 150, 300, 200);
    if (TzdDesigner* d = TzdDesigner::Current())
        page->SetFont(d->DefaultFont());
    RebuildPageTabs(m_report->GetPageCount() - 1);
    SetModifiedFlag(true);
    return true;
}

bool DesignerModel::DeletePage()
{
    // The IsEnabled check also refuses the data page, inherited pages and reports with fewer than
    // three pages.
    if (!IsEnabled(QStringLiteral("DeletePageCmd")))
        return false;
    TzdComponent* page = CurrentPage;
    LockDesigner();
    // The subreport object that embeds the page is deleted with it.
    if (auto* rp = dynamic_cast<TzdReportPage*>(page); rp && rp->EmbeddingSubreport)
        delete rp->EmbeddingSubreport;
    delete page;
    RebuildPageTabs(-2);
    SetModifiedFlag(true);
    return true;
}

void DesignerModel::AddRecentFile(const QString& FileName)
{
    if (FileName.isEmpty())
        return;
    // A name already in the list moves to the end, so the newest is last; only the 8 newest are
    // kept, and the oldest go from the front.
    RecentFiles.removeAll(FileName);
    RecentFiles.append(FileName);
    while (RecentFiles.size() > 8)
        RecentFiles.removeFirst();
}

bool DesignerModel::Open(const QString& FileName)
{
    if (LockedByScriptRun(QStringLiteral("OpenCmd")))
        return false;
    if (!TzdDesigner::Allowed(drDontLoadReport))
        return false;
    TzdEngineOptions* options = m_report->EngineOptions();
    const TzdSilentMode savedMode = options->NewSilentMode;
    // Loading reports its problems in message boxes; the Restore object puts the old mode back on
    // every return path.
    options->NewSilentMode = simMessageBoxes;
    struct Restore {
        TzdEngineOptions* options;
        TzdSilentMode mode;
        ~Restore() { options->NewSilentMode = mode; }
    } restore{options, savedMode};
    TzdDesigner* d = TzdDesigner::Current();
    QString name = FileName;
    // With no name given, a host load handler takes over entirely; without one the user picks a
    // file, and only then is discarding the current report confirmed.
    if (name.isEmpty()) {
        if (d && d->OnLoadReport) {
            LockDesigner();
            if (d->OnLoadReport(m_report))
                ReloadFromReport();
            else
                RebuildPageTabs(-2);
            return true;
        }
        plat::FileDialogRequest req;
        req.kind = plat::FileDialogRequest::Open;
        req.filter = modelResText("2471");
        req.initialDir = d ? d->OpenDir : QString();
        const plat::FileDialogResult result = plat::Services().FileDialog(req);
        if (!result.accepted)
            return false;
        name = result.FileName();
    }
    if (!ConfirmDiscard())
        return false;
    LockDesigner();
    // The host's recent-file handler is used only when a name was passed in, not for one picked in
    // the file dialog.
    if (!FileName.isEmpty() && d && d->OnLoadRecentReport) {
        if (d->OnLoadRecentReport(m_report, name))
            ReloadFromReport();
        else
            RebuildPageTabs(-2);
        return true;
    }
    bool loaded = false;
    // Loading replaces the pages, the current one too.
    CurrentPage = nullptr;
    try {
        loaded = m_report->LoadFromFile(name);
    } catch (const std::exception& e) {
        Messages << QString::fromUtf8(e.what());
    }
    // A failed load shows an error and leaves an empty report, so the designer always has pages;
    // false tells the caller the file was not loaded.
    if (!loaded) {
        showError(modelResText("dsCantLoad"));
        m_report->Clear();
        m_report->FileName.clear();
        makeEmptyReport(true);
    }
    ReloadFromReport();
    return loaded;
}

bool DesignerModel::Save(bool SaveAs)
{
    if (!TzdDesigner::Allowed(drDontSaveReport) || LockedByScriptRun(QStringLiteral("SaveCmd")))
        return false;
    plat::TStrings* script = m_report->ScriptText();
    // Trailing whitespace is removed from every script line before saving.
    for (int i = 0; i < script->Count(); ++i) {
        QString line = script->Strings(i);
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        script->SetStrings(i, line);
    }
    // A save that does not happen leaves the report as it was.
    const plat::TDateTime previousChange = m_report->ReportOptions()->LastChange;
    // The change time is stamped before saving; notSaved puts the old stamp back on each path
    // where nothing is written.
    m_report->ReportOptions()->LastChange = plat::Now();
    auto notSaved = [&] {
        m_report->ReportOptions()->LastChange = previousChange;
        return false;
    };
    TzdDesigner* d = TzdDesigner::Current();
    // A host save handler replaces the file dialog and the writing; the bounds from the last load
    // are restored around it.
    if (d && d->OnSaveReport) {
        // The host decides; false means nothing was saved.
        bool saved = false;
        withLoadedBounds([&] { saved = d->OnSaveReport(m_report, SaveAs); });
        if (!saved)
            return notSaved();
        AddRecentFile(m_report->FileName);
        recordSave(previousChange);
        return true;
    }
    // Over a template read only in part, a save loses the rest of it: the
    // user's choice, asked first, with "No" the default.
    if (!SaveAs && !m_report->FileName.isEmpty() && m_report->LastLoad() == zd::TemplateLoad::Partly &&
        plat::Services().MessageBox(QStringLiteral("Šablona %1 se při otevření nenačetla celá. Uložením se z ní "
                                                   "ztratí vše, co se nenačetlo. Přesto ji uložit?")
                                        .arg(Title()),
                                    modelResText("mbConfirm"),
                                    plat::MB_YESNO | plat::MB_ICONWARNING | plat::MB_DEFBUTTON2) != plat::IDYES)
        return notSaved();
    const QString previousName = m_report->FileName;
    const bool previousCompressed = m_report->ReportOptions()->Compressed;
    // The compressed filter is offered only when a compressor class is registered; choosing the
    // second filter saves compressed.
    if (SaveAs || m_report->FileName.isEmpty()) {
        plat::FileDialogRequest req;
        req.kind = plat::FileDialogRequest::Save;
        req.defaultExt = TemplatesExt;
        req.filter = modelResText("dsRepFilter");
        if (zdCompressorClass)
            req.filter += u'|' + modelResText("dsComprRepFilter");
        req.filterIndex = m_report->ReportOptions()->Compressed && zdCompressorClass ? 2 : 1;
        req.initialDir = d ? d->SaveDir : QString();
        req.options = {plat::ofOverwritePrompt};
        const plat::FileDialogResult result = plat::Services().FileDialog(req);
        if (!result.accepted)
            return notSaved();
        m_report->ReportOptions()->Compressed = result.filterIndex == 2;
        m_report->FileName = result.FileName();
    } else {
        // Overwriting a file that changed on disk since it was read asks first; choosing Save As
        // restores the stamp and starts again as Save As.
        switch (plat::AskOverwriteChanged(m_report->FileName, m_report->DiskStamp)) {
        case plat::TOverwriteChoice::Overwrite: break;
        case plat::TOverwriteChoice::SaveAs: notSaved(); return Save(true);
        case plat::TOverwriteChoice::Cancel: return notSaved();
        }
    }
    try {
        withLoadedBounds([&] { m_report->SaveToFile(m_report->FileName); });
    } catch (const std::exception& e) {
        // The report keeps its old name and stays modified.
        m_report->FileName = previousName;
        m_report->ReportOptions()->Compressed = previousCompressed;
        showError(plat::ErrorText(e));
        return notSaved();
    }
    AddRecentFile(m_report->FileName);
    recordSave(previousChange);
    return true;
}

bool DesignerModel::CloseQuery()
{
    // The run would go on in a window whose report is gone.
    if (ScriptRunning)
        return false;
    TzdDesigner* d = TzdDesigner::Current();
    // No question is asked when the host turned it off, when nothing changed, or when saving is
    // barred; the window may close.
    if ((d && !d->CloseQuery) || !Modified || !TzdDesigner::Allowed(drDontSaveReport))
        return true;
    const int answer = plat::Services().MessageBox(SaveQuestion(), modelResText("mbConfirm"),
                                                   plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
    if (answer == plat::IDCANCEL)
        return false;
    // In a preview designer Yes does not save here; it leaves the report marked as modified, and
    // No clears the mark.
    if (IsPreviewDesigner) {
        if (answer == plat::IDNO)
            Modified = false;
        return true;
    }
    if (answer == plat::IDYES && !Save(false))
        return false;
    // The report learns from this flag whether the designer changed it.
    Modified = answer != plat::IDNO;
    return true;
}

// ---------------------------------------------------------------- undo, clipboard, delete

void DesignerModel::Undo()
{
    if (LockedByScriptRun(QStringLiteral("UndoCmd")))
        return;
    // Two snapshots are needed: the present state and the one before it.
    if (!CurrentPage || m_undo->UndoCount() < 2)
        return;
    const int index = PageIndex();
    LockDesigner();
    // CodeToScript runs before the snapshot is taken, so the code editor's text goes into the redo
    // state.
    if (CodeToScript)
        CodeToScript();
    if (!IsPreviewDesigner) {
        // The present report goes to the redo buffer and the previous snapshot is loaded into the
        // report itself; the same page index is then shown again.
        addRedo(m_report);
        getUndo(m_report);
        RebuildPageTabs(index);
        undoneOrRedone();
        return;
    }
    // A preview designer snapshots only its page: a fresh page of the same class takes the
    // previous state, the old page goes to redo and is deleted, and the new page is appended and
    // shown.
    TzdComponent* old = CurrentPage;
    const QString name = old->Name();
    auto* page = static_cast<TzdComponent*>(old->ClassType()->CreateComponent(nullptr));
    addRedo(old);
    delete old;
    getUndo(page);
    // A snapshot does not carry the page's own name.
    page->SetName(name);
    page->SetParent(m_report);
    RebuildPageTabs(m_report->GetPageCount() - 1);
    undoneOrRedone();
}

void DesignerModel::Redo()
{
    if (LockedByScriptRun(QStringLiteral("RedoCmd")))
        return;
    if (!CurrentPage || m_undo->RedoCount() == 0)
        return;
    const int index = PageIndex();
    LockDesigner();
    if (CodeToScript)
        CodeToScript();
    if (!IsPreviewDesigner) {
        getRedo(m_report);
        addUndo(m_report);
        RebuildPageTabs(index);
        undoneOrRedone();
        return;
    }
    TzdComponent* old = CurrentPage;
    auto* page = static_cast<TzdComponent*>(old->ClassType()->CreateComponent(nullptr));
    getRedo(page);
    page->SetName(old->Name());
    addUndo(page);
    delete old;
    page->SetParent(m_report);
    RebuildPageTabs(m_report->GetPageCount() - 1);
    undoneOrRedone();
}

void DesignerModel::undoneOrRedone()
{
    if (ScriptToCode)
        ScriptToCode();
    // The report now differs from what was last saved (a save may have come
    // between the change and its undo): Save is enabled and closing asks.
    // No snapshot: the undo buffer already holds this state.
    TzdCustomDesigner::SetModifiedFlag(true);
}

void DesignerModel::Copy()
{
    if (CurrentPage)
        m_clipboard->Copy();
}

void DesignerModel::Cut()
{
    if (LockedByScriptRun(QStringLiteral("CutCmd")))
        return;
    if (!CurrentPage || !IsEnabled(QStringLiteral("CutCmd")))
        return;
    m_clipboard->Copy();
    Delete();
}

void DesignerModel::Paste()
{
    if (LockedByScriptRun(QStringLiteral("PasteCmd")))
        return;
    if (!CurrentPage)
        return;
    // The object version is bumped before pasting, since the paste changes the objects.
    ++m_objectsVersion;
    m_clipboard->Paste();
    // Every object the clipboard refused is reported in one message, one per line.
    if (!m_clipboard->Refusals.isEmpty())
        showError(m_clipboard->Refusals.join(u'\n'));
    TzdComponent* first = Selection.empty() ? nullptr : Selection.front();
    // If the selection is still the page, nothing was pasted and no change is recorded.
    if (!first || first == CurrentPage)
        return;
    if (TzdDesigner* d = TzdDesigner::Current(); d && d->OnInsertObject)
        d->OnInsertObject(first);
    // Objects that are not dialog components go where the user clicks next;
    // the change is recorded there.
    if (dynamic_cast<TzdDialogComponent*>(first)) {
        SetModifiedFlag(true);
        return;
    }
    m_workspace->StartPasteFollow();
}

void DesignerModel::Delete()
{
    if (LockedByScriptRun(QStringLiteral("DeleteCmd")))
        return;
    if (!IsEnabled(QStringLiteral("DeleteCmd")))
        return;
    try {
        // An error from the workspace is shown in a message box instead of propagating.
        m_workspace->DeleteSelected();
    } catch (const std::exception& e) {
        showError(plat::ErrorText(e));
    }
}

// ---------------------------------------------------------------- selection commands

void DesignerModel::SelectAll()
{
    if (!CurrentPage)
        return;
    TzdComponent* container = CurrentPage;
    // With one object selected the scope narrows: a selected band selects its children, and an
    // object in a band selects that band's children; otherwise the page's children are selected.
    // Only direct children are taken.
    if (Selection.size() == 1 && Selection.front() != CurrentPage) {
        TzdComponent* only = Selection.front();
        if (dynamic_cast<TzdBand*>(only))
            container = only;
        else if (only->Parent() && dynamic_cast<TzdBand*>(only->Parent()))
            container = only->Parent();
    }
    if (container->ChildCount() > 0)
        SetSelection(container->Children());
}

void DesignerModel::SelectSameType(bool OnPage)
{
    if (!CurrentPage || !IsEnabled(QStringLiteral("SelectAllOfTypeCmd")))
        return;
    // The enable check guarantees one selected object that is neither a page nor the report.
    TzdComponent* only = Selection.front();
    const plat::TClass* cls = only->ClassType();
    TzdComponent* container = OnPage ? CurrentPage : only->Parent();
    std::vector<TzdComponent*> sel;
    for (TzdComponent* c : container->AllObjects())
        if (c->ClassType() == cls)
            sel.push_back(c);
    SetSelection(std::move(sel));
}

void DesignerModel::BringToFront()
{
    if (!IsEnabled(QStringLiteral("BringToFrontCmd")))
        return;
    // Reattaching moves each object to the end of its parent's child list; objects that may not
    // move, or that have no parent, stay where they are.
    for (TzdComponent* c : std::vector<TzdComponent*>(Selection))
        if (dynamic_cast<TzdReportComponent*>(c) && c->Parent() && !c->Restrictions().contains(rfDontMove)) {
            TzdComponent* p = c->Parent();
            c->SetParent(nullptr);
            c->SetParent(p);
        }
    // RebuildObjects resets the selection, so it is saved and set again.
    const std::vector<TzdComponent*> sel = Selection;
    RebuildObjects();
    SetSelection(sel);
    SetModifiedFlag(true);
}

void DesignerModel::SendToBack()
{
    if (!IsEnabled(QStringLiteral("SendToBackCmd")))
        return;
    for (TzdComponent* c : std::vector<TzdComponent*>(Selection))
        if (dynamic_cast<TzdReportComponent*>(c) && c->Parent() && !c->Restrictions().contains(rfDontMove))
            sendToBack(c);
    const std::vector<TzdComponent*> sel = Selection;
    RebuildObjects();
    SetSelection(sel);
    SetModifiedFlag(true);
}

void DesignerModel::Group()
{
    if (IsEnabled(QStringLiteral("GroupCmd")))
        m_workspace->GroupSelection();
}

void DesignerModel::Ungroup()
{
    if (IsEnabled(QStringLiteral("UngroupCmd")))
        m_workspace->UngroupSelection();
}

void DesignerModel::DeleteGuides()
{
    auto* rp = dynamic_cast<TzdReportPage*>(CurrentPage);
    if (!rp)
        return;
    rp->RemoveAllGuides();
    SetModifiedFlag(true);
}

// ---------------------------------------------------------------- alignment palette

void DesignerModel::Align(AlignCommand Command)
{
    const std::vector<TzdComponent*> sel = Selection;
    const int count = m_workspace->SelectedCount();
    // The first selected object is the reference. Commands up to acBottoms in the enumeration, and
    // the two same-size commands, need at least two objects selected.
    if (count == 0)
        return;
    TzdComponent* ref = sel.front();
    auto movable = [](TzdComponent* c) { return !c->Restrictions().contains(rfDontMove); };
    auto sizable = [](TzdComponent* c) { return !c->Restrictions().contains(rfDontSize); };
    const bool pair = Command <= acBottoms || Command == acSameWidth || Command == acSameHeight;
    if (pair && count < 2)
        return;
    switch (Command) {
    case acLefts:
    case acRights:
    case acHorzCenters:
    case acVertCenters:
        for (TzdComponent* c : sel) {
            if (!movable(c))
                continue;
            if (Command == acLefts)
                c->SetLeft(ref->Left());
            else if (Command == acRights)
                c->SetLeft(ref->Left() + ref->Width() - c->Width());
            else if (Command == acHorzCenters)
                c->SetLeft(ref->Left() + ref->Width() / 2 - c->Width() / 2);
            else
                c->SetTop(ref->Top() + ref->Height() / 2 - c->Height() / 2);
        }
        break;
    case acTops:
    case acBottoms: {
        // Tops are compared in absolute coordinates. An object whose top is already absolute is
        // set directly; otherwise the difference is added to its own top. With the reference at
        // absolute 100 and an object in a band whose top 10 lies at absolute 60, the new top is
        // 100 - 60 + 10 = 50.
        const long double refTop = ref->GetAbsTop();
        const long double extra = Command == acBottoms ? ref->Height() : 0;
        for (TzdComponent* c : sel) {
            if (!movable(c))
                continue;
            const long double own = Command == acBottoms ? c->Height() : 0;
            if (!zdFloatDiff(c->Top(), c->GetAbsTop()))
                c->SetTop(refTop + extra - own);
            else
                c->SetTop(refTop - c->GetAbsTop() + c->Top() + extra - own);
        }
        break;
    }
    case acSpaceHorz:
    case acSpaceVert: {
        // Spacing needs at least three objects.
        if (count < 3)
            return;
        const bool horz = Command == acSpaceHorz;
        std::vector<std::pair<QString, TzdComponent*>> order;
        for (TzdComponent* c : sel)
            order.emplace_back(
                QStringLiteral("%1").arg(qint64(std::nearbyint(horz ? c->Left() : c->Top())), 4, 10, QChar(u'0')),
                c);
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        auto pos = [&](TzdComponent* c) { return horz ? c->Left() : c->Top(); };
        // The two end objects stay in place and the rest are spread evenly between them: lefts 0,
        // 10 and 100 give a step of 50, so the middle object moves to 50. Each position builds on
        // the one before it.
        const long double step = (pos(order.back().second) - pos(order.front().second)) / (order.size() - 1);
        for (size_t i = 1; i + 1 < order.size(); ++i) {
            TzdComponent* c = order[i].second;
            if (!movable(c))
                continue;
            const long double p = pos(order[i - 1].second) + step;
            horz ? c->SetLeft(p) : c->SetTop(p);
        }
        break;
    }
    case acCenterHorz:
    case acCenterVert:
        for (TzdComponent* c : sel) {
            if (!dynamic_cast<TzdView*>(c) || !movable(c))
                continue;
            auto* band = dynamic_cast<TzdBand*>(c->Parent());
            // An object is centred in its band, or without a band in the workspace's client area
            // converted back to unscaled units; only views are centred.
            if (Command == acCenterHorz)
                c->SetLeft(((band ? band->Width() : m_workspace->ClientWidth / m_scale) - c->Width()) / 2);
            else
                c->SetTop(((band ? band->Height() : m_workspace->ClientHeight / m_scale) - c->Height()) / 2);
        }
        break;
    case acSameWidth:
    case acSameHeight:
        for (TzdComponent* c : sel)
            if (sizable(c))
                Command == acSameWidth ? c->SetWidth(ref->Width()) : c->SetHeight(ref->Height());
        break;
    }
    SetModifiedFlag(true);
}

void DesignerModel::SetToGrid()
{
    if (!IsEnabled(QStringLiteral("SetToGridCmd")))
        return;
    const long double sx = m_workspace->GridStepX, sy = m_workspace->GridStepY;
    bool changed = false;
    for (TzdComponent* c : Selection) {
        if (c->Restrictions().contains(rfDontModify))
            continue;
        // Position and size are rounded to the grid; a size that rounds to zero becomes one step.
        // With step 5, a left of 12 becomes 10 and a width of 2 becomes 5.
        long double w = roundToSteps(c->Width(), sx), h = roundToSteps(c->Height(), sy);
        if (w == 0)
            w = sx;
        if (h == 0)
            h = sy;
        c->SetBounds(roundToSteps(c->Left(), sx), roundToSteps(c->Top(), sy), w, h);
        changed = true;
    }
    if (changed)
        SetModifiedFlag(true);
}

// ---------------------------------------------------------------- insertion

void DesignerModel::onInsertRequest(const InsertRequest& Request)
{
    InsertObject(Request.ObjectClass, Request.Flags, Request.Bounds);
}

TzdComponent* DesignerModel::InsertObject(const plat::TClass* Class, quint16 Flags, const ExtBounds& Bounds)
{
    // A negative top or a designer that forbids insertion cancels the tool; a missing class, no
    // page shown, or an empty rectangle just inserts nothing.
    if (!TzdDesigner::Allowed(drDontInsertObject) || Bounds.Top < 0) {
        m_workspace->SetInsertion(nullptr, 0, 0, 0);
        return nullptr;
    }
    if (!Class || !CurrentPage || (Bounds.Width == 0 && Bounds.Height == 0))
        return nullptr;
    const bool subreport = Class->InheritsFrom(QStringView(u"TzdSubreport"));
    // A subreport needs a new page of its own; where new pages are
    // forbidden it cannot be made.
    if (subreport && !TzdDesigner::Allowed(drDontCreatePage)) {
        m_workspace->SetInsertion(nullptr, 0, 0, 0);
        showError(QStringLiteral("Podřízený report nelze vložit: nové stránky nejsou dovoleny"));
        return nullptr;
    }
    // A non-empty reason for refusing this class on this page is shown, and the tool is cancelled.
    if (const QString why = placementRefusal(Class, CurrentPage); !why.isEmpty()) {
        m_workspace->SetInsertion(nullptr, 0, 0, 0);
        showError(why);
        return nullptr;
    }
    TzdComponent* obj = TzdComponent::DesignCreate(Class, m_report, Flags);
    obj->SetParent(CurrentPage);
    obj->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height);
    obj->CreateUniqueName();
    // Line tools stay armed, so more lines can be drawn one after another; every other tool
    // inserts once.
    if (!Class->InheritsFrom(QStringView(u"TzdCustomLineView")))
        m_workspace->SetInsertion(nullptr, 0, 0, 0);
    if (auto* memo = dynamic_cast<TzdCustomMemoView*>(obj)) {
        // A new memo takes the formatting last applied through Format; memos on a data page are
        // made non-WYSIWYG.
        m_sample->ApplyTo(memo);
        if (isDataPage(CurrentPage))
            memo->Wysiwyg = false;
    }
    bool contained = false;
    // The first container in PageObjects whose absolute rectangle fully encloses the new bounds is
    // offered the object; when it declines, or no container encloses it, the object joins
    // PageObjects itself.
    for (TzdComponent* c : PageObjects)
        if (c != obj && c->ObjectStyle().contains(osContainer)) {
            const long double l = c->GetAbsLeft(), t = c->GetAbsTop();
            if (Bounds.Left >= l && Bounds.Top >= t && Bounds.Left + Bounds.Width <= l + c->Width() &&
                Bounds.Top + Bounds.Height <= t + c->Height()) {
                contained = c->ContainerAdd(obj);
                break;
            }
        }
    if (!contained)
        PageObjects.push_back(obj);
    SetSelection({obj});
    if (TzdDesigner* d = TzdDesigner::Current(); d && d->OnInsertObject)
        d->OnInsertObject(obj);
    m_workspace->ArrangeBands(true);
    // A subreport gets a new last page, linked to it, that copies the shown page's paper, margins,
    // bins, columns and endless settings; the new page is then shown.
    if (subreport) {
        auto* shown = dynamic_cast<TzdReportPage*>(CurrentPage);
        NewPage();
        auto* page = dynamic_cast<TzdReportPage*>(m_report->GetPageByIndex(m_report->GetPageCount() - 1));
        static_cast<TzdSubreport*>(obj)->SetPage(page);
        if (shown && page) {
            page->SetOrientation(shown->Orientation());
            page->SetPaperFormat(shown->PaperSize(), shown->PaperWidth(), shown->PaperHeight());
            page->LeftMargin = shown->LeftMargin;
            page->RightMargin = shown->RightMargin;
            page->TopMargin = shown->TopMargin;
            page->BottomMargin = shown->BottomMargin;
            page->Bin = shown->Bin;
            page->BinOtherPages = shown->BinOtherPages;
            page->SetColumns(shown->Columns());
            page->ColumnWidth = shown->ColumnWidth;
            page->SetColumnPositions(shown->ColumnPositions());
            page->PrintOnPreviousPage = shown->PrintOnPreviousPage;
            page->MirrorMargins = shown->MirrorMargins;
            page->EndlessWidth = shown->EndlessWidth;
            page->EndlessHeight = shown->EndlessHeight;
            page->LargeDesignHeight = shown->LargeDesignHeight;
            page->Duplex = shown->Duplex;
        }
        SetModifiedFlag(true);
        RebuildPageTabs(m_report->GetPageCount() - 1);
        return obj;
    }
    SetModifiedFlag(true);
    // The text tool edits its memo in place instead.
    if (EditAfterInsert && m_workspace->ToolMode != tmText && !dynamic_cast<TzdDialogControl*>(obj) &&
        !dynamic_cast<TzdDialogComponent*>(obj))
        EditSelected();
    return obj;
}

bool DesignerModel::BandMenuItemEnabled(int Tag) const
{
    static const char16_t* kSingle[] = {u"TzdReportTitle",  u"TzdReportSummary", u"TzdPageHeader",
                                        u"TzdPageFooter",   nullptr,             nullptr,
                                        nullptr,            nullptr,             nullptr,
                                        nullptr,            nullptr,             nullptr,
                                        nullptr,            nullptr,             nullptr,
                                        u"TzdColumnHeader", u"TzdColumnFooter"};
    // The kind is Tag modulo 100, so vertical tags above 99 share their kind's rule. Kinds named
    // in kSingle may appear once per page: Tag 3 and Tag 103 are both disabled when a
    // TzdPageFooter is already on the page. Every other kind is enabled whenever a page is shown.
    const int kind = Tag % 100;
    if (!CurrentPage || kind < 0 || kind > 16 || !kSingle[kind])
        return CurrentPage != nullptr;
    for (TzdComponent* c : CurrentPage->Children())
        if (c->ClassName() == QStringView(kSingle[kind]))
            return false;
    return true;
}

TzdBand* DesignerModel::InsertBand(int Tag)
{
    int count = 0;
    const plat::TClass* const* table = bandKindTable(count);
    const int kind = Tag % 100;
    if (!CurrentPage || kind < 0 || kind >= count || !table[kind] || !BandMenuItemEnabled(Tag))
        return nullptr;
    auto* band = static_cast<TzdBand*>(table[kind]->CreateComponent(m_report));
    band->SetParent(CurrentPage);
    band->CreateUniqueName();
    const long double b = BandSize();
    // A vertical band sits one band size from the left and is one band size wide.
    if (Tag > 99) {
        band->SetVertical(true);
        band->SetLeft(b);
        band->SetWidth(b);
    } else {
        // Without free bands the new band is given a large top. With free bands it goes below the
        // lowest horizontal band, past one caption and 4 more, snapped to the grid: lowest 100,
        // caption 16 and step 5 give 120.
        long double top = 10000;
        if (m_workspace->FreeBands) {
            long double lowest = 0;
            for (TzdComponent* c : CurrentPage->Children())
                if (auto* o = dynamic_cast<TzdBand*>(c); o && o != band && !o->Vertical())
                    lowest = std::max(lowest, o->Top() + o->Height());
            const long double step = m_workspace->GridStepY > 0 ? m_workspace->GridStepY : 1;
            top = zdRound8(std::nearbyint((lowest + m_workspace->BandCaptionHeight() + 4) / step) * step);
        }
        band->SetTop(top);
        band->SetHeight(b);
    }
    // Put at the front of the list, so bands stay ahead of the other objects.
    PageObjects.insert(PageObjects.begin(), band);
    SetSelection({band});
    m_workspace->ArrangeBands(true);
    SetModifiedFlag(true);
    if (EditAfterInsert)
        EditSelected();
    return band;
}

// ---------------------------------------------------------------- formatting

namespace {

TzdFrame* frameOf(TzdComponent* Obj)
{
    if (auto* v = dynamic_cast<TzdView*>(Obj))
        return v->Frame();
    if (auto* p = dynamic_cast<TzdReportPage*>(Obj))
        return p->Frame();
    return nullptr;
}

bool setDmpStyle(TzdComponent* Obj, TzdDMPFontStyle Bit, bool Set)
{
    // Set decides whether the style bit is set or cleared; only dot-matrix memos, lines and pages
    // have these styles, and any other object returns false.
    auto apply = [&](auto* o) {
        TzdDMPFontStyles s = o->FontStyle();
        s.set(Bit, Set);
        o->SetFontStyle(s);
        return true;
    };
    if (auto* m = dynamic_cast<TzdDMPMemoView*>(Obj))
        return apply(m);
    if (auto* l = dynamic_cast<TzdDMPLineView*>(Obj))
        return apply(l);
    if (auto* p = dynamic_cast<TzdDMPPage*>(Obj))
        return apply(p);
    return false;
}

// One object changed by a tag; false when the tag does not apply to it.
bool formatObject(TzdComponent* Obj, int Tag, const FormatValues& V, WorkspaceEngine& Ws)
{
    auto* memo = dynamic_cast<TzdCustomMemoView*>(Obj);
    auto* view = dynamic_cast<TzdView*>(Obj);
    TzdFrame* frame = frameOf(Obj);
    plat::TFont* font = Obj->Font();
    // Tag 0 sets the font name; tag 1 parses the size after trimming, so "12 " applies 12 and text
    // that is not a number changes nothing and returns false.
    switch (Tag) {
    case 0:
        font->SetName(V.FontName);
        return true;
    case 1: {
        bool ok = false;
        const int size = V.FontSize.trimmed().toInt(&ok);
        if (ok)
            font->SetSize(size);
        return ok;
    }
    case 2:
    case 3:
    case 4: {
        plat::TFontStyles st = font->Style();
        // Tags 2 to 4 set bold, italic or underline to the pressed state of the button.
        st.set(Tag == 2 ? plat::fsBold : Tag == 3 ? plat::fsItalic : plat::fsUnderline, V.Down);
        font->SetStyle(st);
        return true;
    }
    case 5:
        font->SetColor(V.Color);
        return true;
    case 7:
    case 8:
    case 9:
    case 10:
        if (!memo)
            return false;
        // Tags 7 to 10 set left, centre, right or block alignment; tags 11 to 13 set top, centre
        // or bottom. Both apply to memos only.
        memo->HAlign = Tag == 7 ? haLeft : Tag == 8 ? haCenter : Tag == 9 ? haRight : haBlock;
        return true;
    case 11:
    case 12:
    case 13:
        if (!memo)
            return false;
        memo->VAlign = Tag == 11 ? vaTop : Tag == 12 ? vaCenter : vaBottom;
        return true;
    case 20:
    case 21:
    case 22:
    case 23: {
        if (!frame)
            return false;
        static constexpr TzdFrameType kSide[] = {ftTop, ftBottom, ftLeft, ftRight};
        // Tags 20 to 23 switch one frame side (top, bottom, left or right) to the pressed state;
        // tag 24 sets all four sides and tag 25 clears them.
        frame->Typ.set(kSide[Tag - 20], V.Down);
        return true;
    }
    case 24:
    case 25:
        if (!frame)
            return false;
        frame->Typ = Tag == 24 ? TzdFrameTypes{ftLeft, ftRight, ftTop, ftBottom} : TzdFrameTypes{};
        return true;
    case 26:
        if (view) {
            // A view is switched to a brush fill before the colour is set; pages and dialog
            // controls take the colour directly.
            view->SetFillType(ftBrush);
            view->SetColor(V.Color);
        } else if (auto* rp = dynamic_cast<TzdReportPage*>(Obj)) {
            rp->SetColor(V.Color);
        } else if (auto* dp = dynamic_cast<TzdDialogPage*>(Obj)) {
            dp->SetColor(V.Color);
        } else if (auto* control = dynamic_cast<TzdDialogControl*>(Obj)) {
            control->SetColor(V.Color);
        } else {
            return false;
        }
        return true;
    case 27:
        if (!frame)
            return false;
        frame->SetColor(V.Color);
        return true;
    case 28:
        if (!frame)
            return false;
        frame->SetStyle(V.FrameStyle);
        return true;
    case 29:
        if (!frame)
            return false;
        try {
            // A frame width that fails to parse leaves the frame unchanged and returns false.
            frame->SetWidth(zdParseFloat(V.FrameWidth));
        } catch (const std::exception&) {
            return false;
        }
        return true;
    case 30:
        if (!memo)
            return false;
        memo->SetRotation(V.Rotation);
        return true;
    case 31: {
        // Tag 31 snaps the object's position and size to the grid, with sizes that round to zero
        // becoming one step.
        const long double sx = Ws.GridStepX, sy = Ws.GridStepY;
        auto steps = [](long double v, long double step) { return step > 0 ? std::nearbyint(v / step) * step : v; };
        long double w = steps(Obj->Width(), sx), h = steps(Obj->Height(), sy);
        Obj->SetBounds(steps(Obj->Left(), sx), steps(Obj->Top(), sy), w == 0 ? sx : w, h == 0 ? sy : h);
        return true;
    }
    case 32:
        if (!V.Frame || !frame)
            return false;
        frame->Assign(V.Frame);
        return true;
    case 33:
        if (!memo)
            return false;
        memo->SetStyle(V.Style);
        return true;
    case 43:
        if (!V.Font)
            return false;
        Obj->SetFont(V.Font);
        return true;
    case 44:
        if (!V.Fill || !view)
            return false;
        view->SetFill(V.Fill);
        return true;
    default:
        // Tags 34 to 42 map to dot-matrix style bits 0 to 8; the bit is set when the button was
        // not ticked and cleared when it was.
        if (Tag >= 34 && Tag <= 42)
            return setDmpStyle(Obj, static_cast<TzdDMPFontStyle>(Tag - 34), !V.Ticked);
        return false;
    }
}

bool clearsStyle(int Tag)
{
    // After a font, colour, frame or fill change, the memo's named style is cleared.
    return (Tag >= 0 && Tag <= 5) || (Tag >= 20 && Tag <= 29) || Tag == 32 || Tag == 44;
}

} // namespace

bool DesignerModel::Format(int Tag, const FormatValues& Values)
{
    bool changed = false;
    for (TzdComponent* c : std::vector<TzdComponent*>(Selection)) {
        // Objects restricted against changes and the report itself are skipped; an object the tag
        // does not apply to is passed over.
        if (c->Restrictions().contains(rfDontModify) || c == m_report)
            continue;
        if (!formatObject(c, Tag, Values, *m_workspace))
            continue;
        changed = true;
        if (auto* memo = dynamic_cast<TzdCustomMemoView*>(c)) {
            if (clearsStyle(Tag))
                memo->SetStyle(QString());
            // The changed memo's formatting becomes the sample that InsertObject gives to the next
            // new memo.
            m_sample->TakeFrom(memo);
        }
    }
    // The workspace shows a dialog page in the page's own colour.
    if (changed && Tag == 26)
        if (auto* dp = dynamic_cast<TzdDialogPage*>(CurrentPage))
            m_shownColor = dp->Color();
    if (changed)
        SetModifiedFlag(true);
    return changed;
}

TzdBand* DesignerModel::AddChildBand()
{
    if (!IsEnabled(QStringLiteral("AddChildBandCmd")))
        return nullptr;
    auto* band = static_cast<TzdBand*>(Selection.front());
    TzdBand* oldChild = band->Child();
    // Kind 14 is inserted as a horizontal band; a refused insertion adds no child.
    TzdBand* child = InsertBand(14);
    if (!child)
        return nullptr;
    // The new band is spliced in after the selected band: band, new child, old child.
    band->SetChild(nullptr);
    child->SetChild(oldChild);
    band->SetChild(child);
    m_workspace->ArrangeBands(true);
    SetModifiedFlag(true);
    return child;
}

// ---------------------------------------------------------------- find and replace

void DesignerModel::StartFind(const QString& Text, bool CaseSensitive, bool Replace, const QString& ReplaceWith)
{
    // A new search resets the position and the answer to replace all.
    m_find = {};
    m_find.text = Text;
    m_find.caseSensitive = CaseSensitive;
    m_find.replace = Replace;
    m_find.replaceWith = ReplaceWith;
    m_find.started = true;
}

bool DesignerModel::Find(const QString& Text, bool CaseSensitive, bool Replace, const QString& ReplaceWith)
{
    StartFind(Text, CaseSensitive, Replace, ReplaceWith);
    return FindNext();
}

bool DesignerModel::FindNext()
{
    if (!m_find.started || !CurrentPage || m_find.text.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = m_find.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    bool found = false;
    // The search goes on from where the last match left off, through memos only, so FindNext moves
    // on to the next match.
    while (m_find.index < PageObjects.size()) {
        auto* memo = dynamic_cast<TzdCustomMemoView*>(PageObjects[m_find.index++]);
        if (!memo || !memo->Text().contains(m_find.text, cs))
            continue;
        found = true;
        SetSelection({memo});
        if (!m_find.replace)
            return true;
        const int answer = ConfirmReplace();
        if (answer == plat::mrYes || answer == plat::mrAll) {
            // Yes or All replaces every occurrence in this memo's text; only All goes on to
            // further memos in the same call, while No and Cancel stop at this memo and still
            // return true.
            memo->SetText(memo->Text().replace(m_find.text, m_find.replaceWith, cs));
            SetModifiedFlag(true);
        }
        if (answer != plat::mrAll)
            return true;
    }
    // The not-found message is shown only when this call matched nothing. The position is not
    // reset, so calling again at the end shows it again.
    if (!found)
        ShowTextNotFound();
    return found;
}

int DesignerModel::ConfirmReplace()
{
    // Once All is chosen, the remaining matches of this search are replaced without asking.
    if (m_find.all)
        return plat::mrAll;
    const int answer =
        plat::Services().MessageDlg(plat::Format(modelResText("dsReplace"), {m_find.text}), plat::mtConfirmation,
                                    {plat::mbYes, plat::mbNo, plat::mbCancel, plat::mbAll});
    if (answer == plat::mrAll)
        m_find.all = true;
    return answer;
}

void DesignerModel::ShowTextNotFound()
{
    const QString text = plat::Format(modelResText("dsTextNotFound"), {m_find.text});
    // The message is also kept in Messages, where it can be read without the box.
    Messages << text;
    plat::Services().MessageBox(text, modelResText("mbInfo"), plat::MB_OK | plat::MB_ICONINFORMATION);
}

} // namespace zd
