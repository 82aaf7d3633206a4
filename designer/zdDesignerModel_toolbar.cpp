// The designer model's toolbar update (which formatting controls the
// selection allows, the status bar's object text), the reset of inherited
// objects, the preview command, the template list of the "New..." dialog
// and the registration of the designer in the report core.

#include "zdDesignerModel.h"

#include "Streams.h"
#include "TypeInfo.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_options.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdClass_shape.h"
#include "zdDMPClass.h"
#include "zdDataSets.h"
#include "zdDialogControl.h"
#include "zdUndo.h"
#include "zdVariables.h"
#include "zdXMLSerializer.h"
#include "zs_script.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace zd {

namespace {

// True only for a non-null object for which plat::IsPublishedProp reports the given property, so
// callers can pass the first selected object even when nothing is selected.
bool published(const TzdComponent* Obj, const char16_t* Name)
{
    return Obj && plat::IsPublishedProp(Obj, QStringView(Name));
}

bool isDmpPage(const TzdComponent* Obj) { return dynamic_cast<const TzdDMPPage*>(Obj) != nullptr; }

// The DMP page counts too, so the font button stays enabled for a selected DMP page, even though
// the font rule excludes it.
bool isDmpObject(const TzdComponent* Obj)
{
    return dynamic_cast<const TzdDMPMemoView*>(Obj) || dynamic_cast<const TzdDMPLineView*>(Obj) ||
           dynamic_cast<const TzdDMPCommand*>(Obj) || isDmpPage(Obj);
}

bool isTextObject(const TzdComponent* Obj) { return dynamic_cast<const TzdCustomMemoView*>(Obj) != nullptr; }

// The controls that share one rule of the toolbar update.
enum class ControlRule { Font, FontButton, TextAlign, TextStyle, FrameSides, FrameLook, FillColor, FillEdit, Tools };

// Pairs a toolbar control's object name with the rule that decides whether it is enabled.
struct ControlEntry {
    const char16_t* name;
    ControlRule rule;
};

// Searched linearly by name in IsControlEnabled, so order has no effect. A new control needs an
// entry here with an existing rule, or a new ControlRule value and its switch case.
constexpr std::array kControls{
    ControlEntry{u"FontNameCB", ControlRule::Font},        ControlEntry{u"FontSizeCB", ControlRule::Font},
    ControlEntry{u"BoldB", ControlRule::Font},             ControlEntry{u"ItalicB", ControlRule::Font},
    ControlEntry{u"UnderlineB", ControlRule::Font},        ControlEntry{u"FontColorB", ControlRule::Font},
    ControlEntry{u"FontB", ControlRule::FontButton},       ControlEntry{u"TextAlignLeftB", ControlRule::TextAlign},
    ControlEntry{u"TextAlignCenterB", ControlRule::TextAlign}, ControlEntry{u"TextAlignRightB", ControlRule::TextAlign},
    ControlEntry{u"TextAlignBlockB", ControlRule::TextAlign},  ControlEntry{u"TextAlignTopB", ControlRule::TextAlign},
    ControlEntry{u"TextAlignMiddleB", ControlRule::TextAlign}, ControlEntry{u"TextAlignBottomB", ControlRule::TextAlign},
    ControlEntry{u"StyleCB", ControlRule::TextStyle},      ControlEntry{u"HighlightB", ControlRule::TextStyle},
    ControlEntry{u"RotateB", ControlRule::TextStyle},      ControlEntry{u"FrameTopB", ControlRule::FrameSides},
    ControlEntry{u"FrameBottomB", ControlRule::FrameSides}, ControlEntry{u"FrameLeftB", ControlRule::FrameSides},
    ControlEntry{u"FrameRightB", ControlRule::FrameSides}, ControlEntry{u"FrameAllB", ControlRule::FrameSides},
    ControlEntry{u"FrameNoB", ControlRule::FrameSides},    ControlEntry{u"FrameEditB", ControlRule::FrameSides},
    ControlEntry{u"FrameColorB", ControlRule::FrameLook},  ControlEntry{u"FrameStyleB", ControlRule::FrameLook},
    ControlEntry{u"FrameWidthCB", ControlRule::FrameLook}, ControlEntry{u"FillColorB", ControlRule::FillColor},
    ControlEntry{u"FillEditB", ControlRule::FillEdit},     ControlEntry{u"ScaleCB", ControlRule::Tools},
    ControlEntry{u"HandTool", ControlRule::Tools},         ControlEntry{u"ZoomTool", ControlRule::Tools},
    ControlEntry{u"TextTool", ControlRule::Tools},
};

// The script's error position "LINE:COLUMN" as numbers (1 when missing).
void splitPosition(const QString& Position, int& Line, int& Column)
{
    const QStringList parts = Position.split(u':');
    bool ok = false;
    Line = parts.value(0).trimmed().toInt(&ok);
    if (!ok || Line < 1)
        Line = 1;
    // Each toInt call overwrites ok, so the column check never sees the line's result.
    Column = parts.value(1).trimmed().toInt(&ok);
    if (!ok || Column < 1)
        Column = 1;
}

// The shown settings of a preview run, put back however the run ends.
class PreviewRunState {
public:
    // Captures the preview control, the Modal, MDIChild and DestroyForms settings, and the
    // report's variables before Preview changes them for the run.
    explicit PreviewRunState(TzdReport* Report)
        : m_report(Report)
        , m_preview(Report->Preview())
        , m_modal(Report->PreviewOptions()->Modal)
        , m_mdiChild(Report->PreviewOptions()->MDIChild)
        , m_destroyForms(Report->EngineOptions()->DestroyForms)
        , m_variables(std::make_unique<TzdVariables>())
    {
        // The variables are held in an object this state owns, apart from the report's own, and
        // are written back through Assign on destruction.
        m_variables->Assign(Report->Variables());
    }
    // Runs when Preview's inner block ends, whether the run returned normally or its exception was
    // swallowed.
    ~PreviewRunState()
    {
        m_report->SetPreview(m_preview);
        m_report->PreviewOptions()->Modal = m_modal;
        m_report->PreviewOptions()->MDIChild = m_mdiChild;
        m_report->EngineOptions()->DestroyForms = m_destroyForms;
        m_report->Variables()->Assign(m_variables.get());
    }
    // Copying is deleted because each copy would write the same settings back again.
    PreviewRunState(const PreviewRunState&) = delete;
    PreviewRunState& operator=(const PreviewRunState&) = delete;

private:
    TzdReport* m_report;
    TzdCustomPreview* m_preview;
    bool m_modal, m_mdiChild, m_destroyForms;
    std::unique_ptr<TzdVariables> m_variables;
};

} // namespace

// ---------------------------------------------------------------- toolbar update

bool DesignerModel::IsControlEnabled(const QString& ControlName) const
{
    const auto entry = std::find_if(kControls.begin(), kControls.end(),
                                    [&](const ControlEntry& e) { return ControlName == QStringView(e.name); });
    // A name not in the table is always enabled, so this method never greys out unlisted controls.
    if (entry == kControls.end())
        return true;
    // Only the first selected object drives the per-object checks. With several selected, most
    // rules enable the control anyway through several.
    TzdComponent* it = Selection.empty() ? nullptr : Selection.front();
    const bool shown = CurrentPage != nullptr && it != nullptr;
    const bool several = Selection.size() > 1;
    // isDmpPage(nullptr) is false, so notDmp also holds while no page is shown.
    const bool notDmp = !isDmpPage(CurrentPage);
    const bool font = published(it, u"Font") && !isDmpPage(it) && shown;
    const bool frame = published(it, u"Frame") && !isDmpPage(it) && shown;
    const bool text = isTextObject(it) && shown;
    switch (entry->rule) {
    case ControlRule::Font:
        // Example: one memo on a DMP page gives font true but notDmp false, so the font name box
        // is disabled, while FontB below stays enabled.
        return (font || several) && notDmp;
    case ControlRule::FontButton:
        return font || isDmpObject(it) || several;
    case ControlRule::TextAlign:
        return text || several;
    case ControlRule::TextStyle:
        return (text || several) && notDmp;
    case ControlRule::FrameSides:
        // Line and shape views never enable the side buttons on their own, even when they publish
        // Frame. A multiple selection enables them regardless of type.
        return (frame && !dynamic_cast<TzdCustomLineView*>(it) && !dynamic_cast<TzdShapeView*>(it)) || several;
    case ControlRule::FrameLook:
        return (frame || several) && notDmp;
    case ControlRule::FillColor:
        return published(it, u"Color") && !isDmpPage(it) && shown && notDmp;
    case ControlRule::FillEdit:
        // Depends only on the first object publishing Fill, with no page or DMP check.
        return published(it, u"Fill");
    case ControlRule::Tools:
        // The tools follow the page type alone, not the selection.
        return dynamic_cast<TzdReportPage*>(CurrentPage) != nullptr;
    }
    return true;
}

QString DesignerModel::StatusObjectText() const
{
    // Empty text when nothing is selected, when several objects are selected, or when the first
    // entry is null.
    if (Selection.size() != 1 || !Selection.front())
        return {};
    TzdComponent* it = Selection.front();
    const QString name = it->Name();
    // The checks run in order, so a view bound to a data field is reported before the memo check.
    // Example: Memo1 on field City of dataset Customers gives Memo1: Customers."City".
    if (auto* view = dynamic_cast<TzdView*>(it); view && view->IsDataField())
        return name + QStringLiteral(": ") + view->DataSet()->UserName() + QStringLiteral(".\"") +
               view->DataField() + u'"';
    if (auto* memo = dynamic_cast<TzdCustomMemoView*>(it))
        return name + QStringLiteral(": ") + memo->Text().left(128);
    // A data band without a dataset falls through to the group check and then to its bare name.
    if (auto* band = dynamic_cast<TzdDataBand*>(it); band && band->DataSet())
        return name + QStringLiteral(": ") + band->DataSet()->UserName();
    if (auto* group = dynamic_cast<TzdGroupHeader*>(it))
        return name + QStringLiteral(": ") + group->Condition;
    return name;
}

QStringList DesignerModel::TabPopupActions()
{
    return {QStringLiteral("NewPageCmd"), QStringLiteral("NewDialogCmd"), QStringLiteral("DeletePageCmd"),
            QStringLiteral("PageSettingsCmd")};
}

plat::TColor DesignerModel::ShownWorkspaceColor() const { return m_shownColor; }

// WorkspaceColor always changes. While a dialog page is current, the shown colour keeps its old
// value.
void DesignerModel::SetWorkspaceColor(plat::TColor Value)
{
    WorkspaceColor = Value;
    if (!dynamic_cast<TzdDialogPage*>(CurrentPage))
        m_shownColor = Value;
}

void DesignerModel::SetBandLayout(bool ShowCaptions, bool FreeBands, int BandsGap)
{
    // Records each named object's bounds before restacking. When this layout goes out of scope,
    // every object whose bounds were still the designer's takes the new bounds as its layout, so a
    // later save still treats it as untouched.
    OwnLayout layout(*this);
    WorkspaceEngine& ws = *m_workspace;
    ws.FreeBands = FreeBands;
    ws.BandsGap = BandsGap;
    // The strip's height goes with the captions; the bands are stacked anew.
    ws.SetShowBandCaptions(ShowCaptions);
}

// ---------------------------------------------------------------- reset to the ancestor

bool DesignerModel::ResetToParentVisible() const
{
    // Reset is offered when the report has a parent template or is itself an ancestor.
    return m_report->ParentTemplate() != nullptr || m_report->IsAncestor();
}

bool DesignerModel::ResetToParentEnabled() const
{
    // Only the first selected object decides enabling, whereas ResetToParent walks the whole
    // selection.
    return ResetToParentVisible() && !Selection.empty() && Selection.front() && Selection.front()->IsAncestor();
}

namespace {

// The ancestor's values written over the object (and its inherited
// children), as the inheritance merge copies them; the name stays.
bool resetFromAncestor(TzdReport* Report, TzdComponent* Obj, bool WithChildren)
{
    // Matched by name. An object without a same-named ancestor object is left as it is and is not
    // counted.
    TzdComponent* ancestor = Report->FindAncestorObject(Obj->Name());
    if (!ancestor)
        return false;
    TzdXMLSerializer serializer(nullptr);
    // Default values are written too, so a property the ancestor leaves at its default also
    // overwrites a changed value on the object.
    serializer.SerializeDefaultValues = true;
    const QString name = Obj->Name();
    // Round trip: the ancestor's properties are turned into text, which is then loaded into Obj.
    // The name saved above is put back if the load changed it.
    serializer.TextToProperties(serializer.PropertiesToText(ancestor, {}, nullptr), Obj);
    if (Obj->Name() != name)
        Obj->SetName(name);
    if (WithChildren)
        for (TzdComponent* child : std::vector<TzdComponent*>(Obj->Children()))
            if (child->IsAncestor())
                resetFromAncestor(Report, child, true);
    return true;
}

} // namespace

// Returns how many selected objects were reset, not counting children reset along with them.
// Returns 0 when reset is not offered.
int DesignerModel::ResetToParent(bool WithChildren)
{
    if (!ResetToParentVisible())
        return 0;
    int count = 0;
    for (TzdComponent* obj : std::vector<TzdComponent*>(Selection))
        if (obj && obj->IsAncestor() && resetFromAncestor(m_report, obj, WithChildren))
            ++count;
    // The inspector refresh and the modified flag only follow when at least one object changed.
    if (count > 0) {
        RefreshInspector();
        SetModifiedFlag(true);
    }
    return count;
}

// ---------------------------------------------------------------- preview

bool DesignerModel::Preview()
{
    if (!IsEnabled(QStringLiteral("PreviewCmd")))
        return false;
    if (!m_report->CompileScript()) {
        splitPosition(m_report->Script()->ErrorPosition, ErrorLine, ErrorColumn);
        Messages << m_report->Script()->ErrorMessage;
        // A null page is the code view, as codeShown below relies on. The caret is placed at the
        // error position.
        SelectPage(nullptr);
        ShowCodeAt(ErrorLine, ErrorColumn, true);
        return false;
    }
    // Remembered before the run so the same view can be shown again after the template is
    // restored.
    const bool codeShown = CurrentPage == nullptr;
    const int pageIndex = PageIndex();
    {
        // Declared first in the block, so it is destroyed last, after the template, layout and
        // script items are put back.
        PreviewRunState restore(m_report);
        // The template comes back as the snapshot holds it, and with it the
        // layout it was shown in.
        const BoundsMap layout = m_laidOutBounds;
        // Called on m_undo directly rather than through addUndo, so nothing is pushed onto
        // m_undoLayouts. The layout is kept in the local copy instead and restored below.
        m_undo->AddUndo(m_report);
        // For the run, the report's preview control is cleared, the preview is modal and not an
        // MDI child, and forms are not destroyed. All of this is undone when restore is destroyed.
        m_report->SetPreview(nullptr);
        m_report->PreviewOptions()->Modal = true;
        m_report->PreviewOptions()->MDIChild = false;
        m_report->EngineOptions()->DestroyForms = false;
        try {
            if (OnRunReport)
                OnRunReport(m_report);
            else
                m_report->ShowReport(true);
        } catch (...) {
            // The run's own errors were shown by the run; the template is
            // put back below either way.
        }
        // Whatever the run did to the template is undone.
        LockDesigner();
        m_undo->RestoreLast(m_report);
        m_laidOutBounds = layout;
        // Clears script items registered under the report's address as their key.
        m_report->Script()->ClearItems(reinterpret_cast<quintptr>(m_report));
    }
    if (codeShown) {
        RebuildPageTabs(-2);
        SelectPage(nullptr);
    } else {
        RebuildPageTabs(pageIndex);
    }
    return true;
}

// ---------------------------------------------------------------- templates

QStringList DesignerModel::TemplateList() const
{
    return TemplateList(TemplateDir, TemplatesExt);
}

// When the current designer has an OnGetTemplateList handler, the handler alone fills the list and
// no folder is read.
QStringList DesignerModel::TemplateList(const QString& Folder, const QString& Extension)
{
    QStringList list;
    if (TzdDesigner* d = TzdDesigner::Current(); d && d->OnGetTemplateList) {
        d->OnGetTemplateList(list);
        return list;
    }
    QString folder = Folder.trimmed();
    // A blank or "." folder means the application folder.
    if (folder.isEmpty() || folder == u".")
        folder = TzdReport::ApplicationFolder();
    // The extension is accepted with or without its dot: ".tpl" and "tpl" both give the filter
    // "*.tpl".
    const QString ext = Extension.startsWith(u'.') ? Extension.mid(1) : Extension;
    const QDir dir(folder);
    // Hidden and system files are included and sorted by name. Each one is returned as an absolute
    // path.
    const QStringList files =
        dir.entryList({QStringLiteral("*.") + ext}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& f : files)
        list << QFileInfo(dir.filePath(f)).absoluteFilePath();
    return list;
}

// ---------------------------------------------------------------- registration

void startDesignerUnit(TzdDesignerClass WindowClass)
{
    // The static initializer runs only once per process, so the class is registered on the first
    // call only. Later calls just replace the factory.
    static const bool registered = [] {
        plat::RegisterClass(TzdDesigner::StaticClass());
        return true;
    }();
    (void)registered;
    // A given window class becomes the factory. Without one, the default factory builds a
    // DesignerModel.
    if (WindowClass) {
        zdDesignerClass = WindowClass;
        return;
    }
    zdDesignerClass = [](plat::TComponent* AOwner, zd::ReportDocument* AReport,
                         bool IsPreviewDesigner) -> TzdCustomDesigner* {
        auto* report = AReport ? AReport->Report() : nullptr;
        // No designer is made when the document is null or has no report.
        if (!report)
            return nullptr;
        auto* designer = new DesignerModel(AOwner, report, IsPreviewDesigner);
        // The new model is loaded from its report before the caller receives it.
        designer->ReloadFromReport();
        return designer;
    };
}

} // namespace zd
