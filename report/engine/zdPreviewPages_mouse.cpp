// The mouse over a prepared page: which object is under the pointer, the
// report's enter, leave, click and release events, hints, cursors, status
// texts, hyperlinks and drill-down groups.

#include "zdPreviewPages.h"

#include "Exceptions.h"
#include "Services.h"
#include "SysUtils.h"
#include "zdClass_band.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdClass_view.h"
#include "zdPreviewLink.h"
#include "zdUtils.h"
#include "zdXML.h"

#include <QScopedValueRollback>

#include <cmath>

namespace {

// Rounds to nearest with ties to even under the default floating-point rounding mode, so 2.5 gives
// 2 and 3.5 gives 4; the long double is narrowed to double first.
int roundHalfEven(long double v)
{
    return int(std::nearbyint(double(v)));
}

// Tests the point against the component's absolute rectangle in screen pixels, left and top edges
// inside, right and bottom outside. Each edge is scaled and rounded on its own, so two objects
// sharing an edge never both hit. Example: AbsLeft 10, Width 20, Scale 1.5, OffsetX 4.4 gives ox
// 4, l 15 + 4 = 19 and r 45 + 4 = 49, so X from 19 to 48 hits.
bool pointInView(const TzdComponent* c, int X, int Y, long double Scale, long double OffsetX, long double OffsetY)
{
    const int ox = roundHalfEven(OffsetX), oy = roundHalfEven(OffsetY);
    const int l = roundHalfEven(c->GetAbsLeft() * Scale) + ox;
    const int t = roundHalfEven(c->GetAbsTop() * Scale) + oy;
    const int r = roundHalfEven((c->GetAbsLeft() + c->Width()) * Scale) + ox;
    const int b = roundHalfEven((c->GetAbsTop() + c->Height()) * Scale) + oy;
    return X >= l && X < r && Y >= t && Y < b;
}

// Only a group header with DrillDown set counts; any other component, or a null one, gives null.
TzdGroupHeader* drillHeader(TzdComponent* c)
{
    auto* header = dynamic_cast<TzdGroupHeader*>(c);
    return header && header->DrillDown ? header : nullptr;
}

// The short and long parts of a hint, separated by '|'.
QString shortHint(const QString& hint)
{
    // Only the first bar splits: "a|b|c" gives "a" here and "b|c" from longHint; with no bar both
    // parts are the whole hint.
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

QString longHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

} // namespace

// ---------------------------------------------------------------------------
// Default report-side operations of the link

zd::PreviewReportHooks& zd::previewReportHooks()
{
    // Built once on first use. Every link method below tests a hook before calling it, so an unset
    // hook means a fallback or nothing at all.
    static PreviewReportHooks hooks;
    return hooks;
}

zd::PreviewLink::~PreviewLink() = default;

void zd::PreviewLink::FireMouseEnter(TzdView* View, bool& Refresh)
{
    // Enter and leave fall back to the view's own handler when the hook is unset or the link has
    // no report, whereas mouse-up and click then fire nothing.
    if (previewReportHooks().FireMouseEnter && Report())
        previewReportHooks().FireMouseEnter(Report(), View, Refresh);
    else
        View->MouseEnter(View, Refresh);
}

void zd::PreviewLink::FireMouseLeave(TzdView* View, bool& Refresh)
{
    if (previewReportHooks().FireMouseLeave && Report())
        previewReportHooks().FireMouseLeave(Report(), View, Refresh);
    else
        View->MouseLeave(View, Refresh);
}

void zd::PreviewLink::FireMouseUp(TzdView* View, int X, int Y, plat::TMouseButton Button, plat::TShiftState Shift,
                                  bool& Modified)
{
    if (previewReportHooks().FireMouseUp && Report())
        previewReportHooks().FireMouseUp(Report(), View, X, Y, Button, Shift, Modified);
}

void zd::PreviewLink::FirePreviewClick(TzdView* View, plat::TMouseButton Button, plat::TShiftState Shift,
                                       bool& Modified, bool DblClick)
{
    if (previewReportHooks().FirePreviewClick && Report())
        previewReportHooks().FirePreviewClick(Report(), View, Button, Shift, Modified, DblClick);
}

// The result tells the caller whether the hook ran.
bool zd::PreviewLink::MouseOverObject(TzdView* View)
{
    // Pages whose report went (a control that forgot it) fire nothing of it.
    if (!previewReportHooks().MouseOverObject || !Report())
        return false;
    previewReportHooks().MouseOverObject(Report(), View);
    return true;
}

bool zd::PreviewLink::LoadDetailTemplate(TzdReport* NewReport, const QString& TemplateName, TzdHyperlink* Link)
{
    // Three loaders are tried in turn (the global hook, the showing report's handler, then the
    // file itself); the first that succeeds ends the search.
    if (previewReportHooks().LoadDetailTemplate && previewReportHooks().LoadDetailTemplate(NewReport, TemplateName, Link))
        return true;
    // The report showing the link may load its detail templates itself.
    if (TzdReport* owner = Report(); owner && owner->OnLoadDetailTemplate
                                     && owner->OnLoadDetailTemplate(NewReport, TemplateName, Link))
        return true;
    return NewReport->LoadFromFile(TemplateName, false);
}

bool zd::PreviewLink::PrepareReport(TzdReport* Report)
{
    // False when no Prepare hook is set, so the caller gives up on the detail report.
    return previewReportHooks().Prepare && previewReportHooks().Prepare(Report, true);
}

TzdCustomPreviewPages* zd::PreviewLink::PrepareDetailPage(TzdReport* Report, TzdReportPage* Page)
{
    const PreviewReportHooks& hooks = previewReportHooks();
    // All three hooks are checked before anything is created, so a missing one leaves no
    // half-attached pages behind.
    if (!hooks.CreatePreviewPages || !hooks.AttachPreviewPages || !hooks.PrepareSinglePage)
        return nullptr;
    TzdCustomPreviewPages* pages = hooks.CreatePreviewPages(Report);
    // The new pages are attached before preparing so that PrepareSinglePage fills them rather than
    // the report's earlier pages.
    hooks.AttachPreviewPages(Report, pages);
    // The page is built away from the preview, which shows it in a tab.
    Report->SetPreview(nullptr);
    hooks.PrepareSinglePage(Report, Page);
    return pages;
}

// ---------------------------------------------------------------------------
// The store's mouse handling

namespace {

// The state of one mouse call, shared by handleObject and the follow functions. The inputs are
// copied from HandleMouseAt; Cursor writes through to the caller's variable, and Refresh, Found,
// Modified and DrillHeader collect results that HandleMouseAt reads after its loop.
struct MouseVisit {
    TzdPreviewPages& pages;
    zd::PreviewLink& link;
    int PageNo;
    int X, Y;
    plat::TMouseButton Button;
    plat::TShiftState Shift;
    long double Scale, OffsetX, OffsetY;
    plat::TCursor& Cursor;
    quint8 Kind;
    bool Refresh = false;
    bool Found = false;
    bool Modified = false;
    TzdGroupHeader* DrillHeader = nullptr;
};

void followDetailReport(MouseVisit& v, TzdHyperlink* link)
{
    // A tab already named after the link's Value is reused, so clicking the same link twice opens
    // one tab.
    if (v.link.HasTabNamed(link->Value)) {
        v.link.SelectTabByName(link->Value);
        return;
    }
    // The unique_ptr frees the new report on every early return; only the successful path releases
    // it to the tab.
    auto report = std::make_unique<TzdReport>(nullptr);
    if (TzdReport* owner = v.link.Report())
        report->OnLoadTemplate = owner->OnLoadTemplate;
    if (!v.link.LoadDetailTemplate(report.get(), link->DetailReport, link))
        return;
    // The link's variables go in after the template is loaded and before preparing, so loading
    // cannot overwrite them.
    link->AssignVariables(report.get());
    if (!v.link.PrepareReport(report.get()))
        return;
    const zd::PreviewReportHooks& hooks = zd::previewReportHooks();
    TzdCustomPreviewPages* pages = hooks.ActivePreviewPages ? hooks.ActivePreviewPages(report.get()) : nullptr;
    if (!pages)
        return;
    v.link.AddTab(report.release(), pages, link->Value, {}, true, link->TabCaption);
    // The shown pages change with the new tab, so no later call fires a leave on the view hovered
    // here.
    v.pages.HoverObject = nullptr;
}

void followDetailPage(MouseVisit& v, TzdHyperlink* link)
{
    if (v.link.HasTabNamed(link->Value)) {
        v.link.SelectTabByName(link->Value);
        return;
    }
    // A detail page is taken from the report already shown, not from a new one.
    TzdReport* report = v.link.Report();
    if (!report)
        return;
    // An unknown page name returns quietly, but a name that finds an object other than a page
    // throws.
    TzdComponent* object = report->FindObject(link->DetailPage);
    if (!object)
        return;
    auto* page = dynamic_cast<TzdReportPage*>(object);
    if (!page)
        throw plat::EInvalidCast(QStringLiteral("Invalid class typecast"));
    link->AssignVariables(report);
    TzdCustomPreviewPages* pages = v.link.PrepareDetailPage(report, page);
    if (!pages)
        return;
    // The tab gets the shown report and the page name, so the report is shared with the first tab.
    v.link.AddTab(report, pages, link->Value, link->DetailPage, true, link->TabCaption);
    v.pages.HoverObject = nullptr;
}

void followHyperlink(MouseVisit& v, TzdView* view)
{
    TzdHyperlink* link = view->Hyperlink();
    switch (link->Kind) {
    case hkURL:
        // The URL must be non-empty and pass isOpenableURL; it is opened with surrounding spaces
        // trimmed.
        if (!link->Value.isEmpty() && zd::isOpenableURL(link->Value))
            plat::Services().ShellOpen(link->Value.trimmed());
        break;
    case hkAnchor:
        if (!link->Value.isEmpty()) {
            TzdXMLItem* anchor = v.pages.FindAnchor(link->Value);
            if (anchor)
                v.link.ScrollToPosition(plat::StrToInt(QString::fromUtf8(anchor->GetAttr("page"))) + 1,
                                        plat::StrToInt(QString::fromUtf8(anchor->GetAttr("top"))));
        }
        break;
    case hkPageNumber:
        if (!link->Value.isEmpty())
            v.link.SetPageNo(plat::StrToInt(link->Value));
        break;
    case hkDetailReport:
        followDetailReport(v, link);
        break;
    case hkDetailPage:
        followDetailPage(v, link);
        break;
    case hkCustom:
        break;
    }
}

// The object under the pointer; true ends the visit.
void handleObject(MouseVisit& v, TzdView* O)
{
    TzdPreviewPages& pages = v.pages;
    zd::PreviewLink& link = v.link;
    // Found stops HandleMouseAt from firing a second leave after the loop.
    v.Found = true;
    // Leave for the old view fires before enter for the new one; hovering the same view again
    // fires neither.
    if (pages.HoverObject && pages.HoverObject != O)
        link.FireMouseLeave(pages.HoverObject, v.Refresh);
    if (O != pages.HoverObject) {
        link.FireMouseEnter(O, v.Refresh);
        pages.HoverObject = O;
    }
    // A view inside a drill header marks the drill even when the loop never reached the header
    // itself.
    if (TzdGroupHeader* header = drillHeader(O->Parent()))
        v.DrillHeader = header;
    // The view's own cursor wins; a hyperlink only turns a default cursor into the hand.
    if (O->Cursor() != plat::crDefault)
        v.Cursor = O->Cursor();
    if (!O->Hyperlink()->Value.isEmpty()) {
        link.ShowProgressText(O->Hyperlink()->Value, false);
        if (O->Cursor() == plat::crDefault)
            v.Cursor = plat::crHandPoint;
    }
    // Hints need text, the view's ShowHint and the link's UseReportHints; the long part goes to
    // the status bar and the short part pops up at the pointer, placed 22 lower while several tabs
    // are shown.
    if (!O->Hint().isEmpty() && O->ShowHint() && link.UseReportHints()) {
        link.ShowProgressText(longHint(O->Hint()), true);
        link.SetHint(shortHint(O->Hint()));
        link.SetShowHint(true);
        link.ActivateHint(QPoint(v.X, v.Y + (link.SeveralTabs() ? 22 : 0)), shortHint(O->Hint()));
    }
    O->PreviewMouseEvent(v.X, v.Y, v.Button, v.Shift, v.Refresh);
    // Kind 3 fires the report's mouse-up; kinds 0 and 1 fire its click, kind 1 as a double click.
    if (v.Kind == 3)
        link.FireMouseUp(O, v.X, v.Y, v.Button, v.Shift, v.Refresh);
    if (v.Kind == 0 || v.Kind == 1) {
        const bool dbl = v.Kind == 1;
        link.FirePreviewClick(O, v.Button, v.Shift, v.Modified, dbl);
        // The handler may have emptied the pages (it showed the report
        // again): the object went with its page, nothing of it is touched.
        if (!pages.HoverObject)
            return;
        O->PreviewClick(O, dbl, v.Refresh, v.Refresh);
    }
    // Kinds 2 and 3, a drill header under the pointer, or a click handler that cleared the hover
    // end here in MouseOverObject, without following the hyperlink.
    if (v.Kind == 2 || v.Kind == 3 || v.DrillHeader || !pages.HoverObject) {
        link.MouseOverObject(O);
        return;
    }
    // O belongs to the cached page: keep its hyperlink before following
    // it, since following may rebuild pages.
    followHyperlink(v, O);
    // Modified comes from the report's click handler.
    if (v.Modified) {
        // The page the click changed, fetched again: following a link may
        // have rebuilt the cache.
        if (TzdReportPage* page = pages.GetPage(v.PageNo))
            pages.ReplacePage(v.PageNo, page);
        link.RepaintPreview();
        // Cleared so the repainted page starts with no view hovered.
        pages.HoverObject = nullptr;
    }
}

} // namespace

void TzdPreviewPages::HandleMouseAt(int PageNo, int X, int Y, plat::TMouseButton Button, plat::TShiftState Shift,
                                    long double Scale, long double OffsetX, long double OffsetY,
                                    plat::TCursor& Cursor, quint8 Kind)
{
    // A status text or an event handler may let input run: a mouse call
    // arriving meanwhile is dropped, so no call frees the page under another.
    if (m_inMouse || !Link)
        return;
    // Page numbers start at 0 here; calls for pages out of range or during a build do nothing.
    if (PageNo < 0 || PageNo >= GetPageCount() || (Engine && Engine->BuildRunning))
        return;
    const QScopedValueRollback busy(m_inMouse, true);
    TzdReportPage* page = GetPage(PageNo);
    if (!page)
        return;
    // With mirrored margins an odd PageNo (the second, fourth … page) is offset by its right
    // margin. The offsets move from the paper's corner to the margin's corner, in pixels at this
    // Scale.
    const long double margin = page->MirrorMargins && PageNo % 2 == 1 ? page->RightMargin : page->LeftMargin;
    OffsetX += margin * zd01cm * Scale;
    OffsetY += page->TopMargin * zd01cm * Scale;
    // Both status texts are cleared before the visit, so text from the previous object does not
    // stay.
    Link->ShowProgressText({}, false);
    Link->ShowProgressText({}, true);
    // The page is fetched again because clearing the status texts may have let input run.
    page = GetPage(PageNo);
    if (!page)
        return;

    MouseVisit v{*this, *Link, PageNo, X, Y, Button, Shift, Scale, OffsetX, OffsetY, Cursor, Kind};
    const std::vector<TzdComponent*> objects = page->AllObjects();
    // The walk goes from the last object to the first, so the latest object in AllObjects that
    // holds the point is the one handled.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        TzdComponent* O = *it;
        const bool inside = pointInView(O, X, Y, Scale, OffsetX, OffsetY);
        if (TzdGroupHeader* header = drillHeader(O); header && inside)
            v.DrillHeader = header;
        auto* view = dynamic_cast<TzdView*>(O);
        if (!view || !inside) {
            // Every view missed before the hit one turns the hint off.
            if (view && view->ShowHint() && Link->UseReportHints())
                Link->SetShowHint(false);
            continue;
        }
        handleObject(v, view);
        break;
    }
    if (!v.Found && HoverObject) {
        Link->FireMouseLeave(HoverObject, v.Refresh);
        HoverObject = nullptr;
    }
    // One repaint covers every event of this call.
    if (v.Refresh)
        Link->RepaintPages();
    // A drill header under the pointer always shows the hand; only a kind 0 left click toggles its
    // name, removing every copy if present, appending it otherwise, and then prepares the report
    // again.
    if (v.DrillHeader) {
        Cursor = plat::crHandPoint;
        if (Kind == 0 && Button == plat::mbLeft) {
            QStringList& names = Link->ToggledDrillNames();
            const QString name = v.DrillHeader->DrillName;
            if (names.contains(name))
                names.removeAll(name);
            else
                names.append(name);
            HoverObject = nullptr;
            Link->Reprepare();
        }
    }
}
