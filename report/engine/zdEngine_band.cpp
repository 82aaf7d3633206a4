// The output of one band: preparation (events, data, stretching and
// shifting), the fit rules, splitting across pages, keep blocks,
// multi-column data bands, subreports and outline entries.

#include "zdEngine.h"

#include "Exceptions.h"
#include "zdAggregate.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdPreviewPages.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// Slack for comparing long double positions, so that rounding does not count as an overlap or a
// gap: an object whose top lies within 1e-4 of another's bottom counts as below it.
constexpr long double kTolerance = 1e-4L;

struct Rect {
    long double l, t, r, b;
};

// Edges in the coordinates of the object's parent, from Left, Top, Width and Height.
Rect rectOf(TzdComponent* c)
{
    return {c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()};
}

// Only data bands and group headers carry outline text; any other band gives an empty text, which
// BandOutline and BandOutlineEnd take as no outline entry.
QString outlineTextOf(TzdBand* Band)
{
    if (auto* d = dynamic_cast<TzdDataBand*>(Band))
        return d->OutlineText;
    if (auto* g = dynamic_cast<TzdGroupHeader*>(Band))
        return g->OutlineText;
    return {};
}

// A dot-matrix memo draws its bottom line in the character row below its
// box: that row belongs to the band too.
long double bottomLineRow(TzdComponent* c)
{
    // Tested by class name; any other object adds nothing below its box.
    if (!c->InheritsFrom(u"TzdDMPMemoView"))
        return 0;
    auto* view = dynamic_cast<TzdView*>(c);
    // Only a frame with a bottom line adds the extra row.
    return view && view->Frame()->Typ.contains(ftBottom) ? zd1CharY : 0;
}

// The bottom of the band's objects: the lowest bottom, a dot-matrix memo's
// with the row of its bottom line below it, whichever object comes first
// in the band.
long double bottomOfObjects(TzdBand* Band)
{
    // Starts at 0, so a band with no objects but its fill object gets bottom 0; the fill object is
    // skipped because it does not count among the band's own objects.
    long double bottom = 0;
    for (TzdComponent* c : Band->Children())
        if (c != Band->FillObject())
            bottom = std::max(bottom, c->Top() + c->Height() + bottomLineRow(c));
    return bottom;
}

} // namespace

// True for any band of the data band class or one derived from it.
bool TzdEngine::isDataBand(TzdBand* Band) const
{
    return dynamic_cast<TzdDataBand*>(Band) != nullptr;
}

// No current page means nothing is shown; when the page has no band of that class, the null band
// is passed to ShowBand, which ignores it.
void TzdEngine::ShowBandOfClass(const plat::TClass* BandClass)
{
    if (CurrentPage)
        ShowBand(CurrentPage->FirstBandOfClass(BandClass));
}

void TzdEngine::ShowBand(TzdBand* Band)
{
    // The flag is taken and cleared before anything else, even for a null band, so it applies to
    // this call only.
    const bool rowChild = std::exchange(ColumnRowChild, false);
    if (!Band)
        return;
    requirePage("ShowBand");
    // KeepOpen does nothing while a block is already open, so the band and its children join an
    // outer block.
    if (Band->KeepChild)
        KeepOpen(Band);
    bandOutput(Band, rowChild);
    TzdBand* child = Band->Child();
    auto* data = dynamic_cast<TzdDataBand*>(Band);
    const bool columnRow = data && data->Columns > 1;
    // In a multi-column data band the child prints only when the row is in its first column.
    if (columnRow && data->CurrentColumn > 1)
        child = nullptr;
    if (child && (Band->Visible() || Band->PrintChildIfInvisible)) {
        PageStartClean = false;
        // Children of a row child, and of a multi-column row, are row children as well, so they
        // never run the fit rules on their own.
        ColumnRowChild = rowChild || columnRow;
        ShowBand(child);
    }
    if (Band->KeepChild)
        KeepClose(Band);
    // A data band's values enter the aggregates only after its child bands have printed.
    if (isDataBand(Band))
        m_aggregates->AddValues(Band, 0);
}

void TzdEngine::bandOutput(TzdBand* Band, bool RowChild)
{
    // Vertical bands have their own output and skip everything below.
    if (Band->Vertical()) {
        verticalBandOutput(Band);
        return;
    }
    // A host band gets its events and its cell layout here, before the StartNewPage test and
    // prepareBand; prepareBand then skips its events. CurX is kept in HostX because the layout
    // starts at x 0.
    if (Band->HasVBands && !dynamic_cast<TzdPageHeader*>(Band)) {
        const long double x = CurX;
        setActive(Band->Name());
        Band->BeforePrint();
        fireBeforePrint(Band);
        verticalLayout(Band);
        CurX = 0;
        CurLine = Band->LineN;
        CurLineThrough = Band->LineThrough;
        store()->PageAddMode = pamAppend;
        // The layout is copied into the Host fields so that placeBand can restore VPageBreaks and
        // VHostBand, whatever prints in between.
        HostPageBreaks = VPageBreaks;
        HostBand = VHostBand;
        HostX = x;
    }
    auto* data = dynamic_cast<TzdDataBand*>(Band);
    auto* group = dynamic_cast<TzdGroupHeader*>(Band);
    const bool multiColumn = data && data->Columns > 1;
    const bool nullBand = dynamic_cast<TzdNullBand*>(Band) != nullptr;
    // No page break while the header list prints or while subreport output goes to parent band
    // copies. A data band or group header breaks only when LineN is not 1: with StartNewPage, the
    // first record prints where it stands and each later one starts a page.
    if (!PrintingHeaders && Band->Visible() && Band->StartNewPage && !ParentBandCopies
        && ((!data && !group) || Band->LineN != 1)) {
        // StartNewPageBand is set only for the length of the NewPage call.
        StartNewPageBand = Band;
        if (group && group->ResetPageNumbers)
            store()->CloseLogicalPageGroup();
        NewPage();
        StartNewPageBand = nullptr;
    }
    prepareBand(Band);
    // The height after stretching is kept before a split changes Height; BandOutline and
    // runSubreportsAfter work back from CurY to the band's top with it.
    Band->StretchedHeight = Band->Height();
    try {
        bool split = false;
        // Only a visible single-column band that is no row child, overlay or null band, outside
        // subreport copies, and taller than the free space, runs the fit rules.
        if (Band->Visible() && !multiColumn && !RowChild && !dynamic_cast<TzdOverlay*>(Band) && !nullBand
            && FreeSpace() < Band->Height() && !ParentBandCopies)
            split = fitRules(Band);
        // A split band has already written its parts, so it is not placed again.
        if (!split && Band->Visible())
            placeBand(Band, multiColumn);
    } catch (...) {
        afterPrint(Band);
        throw;
    }
    afterPrint(Band);
    m_aggregates->RestartFor(Band);
    if (Band->Visible())
        runSubreportsAfter(Band);
}

void TzdEngine::placeBand(TzdBand* Band, bool MultiColumn)
{
    if (!dynamic_cast<TzdNullBand*>(Band)) {
        // A multi-column band keeps its own Left as an offset from CurX; a null band keeps its
        // position.
        Band->SetLeft(MultiColumn ? Band->Left() + CurX : CurX);
        Band->SetTop(CurY);
    }
    // While subreports print on a parent band, the band is not written to the page: a copy goes
    // under the null band, and runSubreportsOnParent later moves the copy's objects into that
    // parent band.
    if (ParentBandCopies) {
        auto* copy = new TzdBand(nullptr);
        copy->SetParent(ParentBandCopies);
        copy->AssignAll(Band);
        copy->SetBounds(Band->Left(), Band->Top(), Band->Width(), Band->Height());
        if (FinalPass)
            copy->MakeFillObject();
    } else {
        if (FinalPass)
            Band->MakeFillObject();
        // A host band gets back the layout bandOutput kept and is written segment by segment from
        // the x it started at.
        if (Band->HasVBands && !dynamic_cast<TzdPageHeader*>(Band)) {
            VPageBreaks = HostPageBreaks;
            VHostBand = HostBand;
            Band->SetLeft(0);
            segmentedOutput(Band, HostX);
        } else if (!PrintingHeaders || !store()->BandOnCurrentPage(Band)) {
            store()->AddObject(Band);
        }
    }
    // CurY moves down by the band's height in every case, copies included.
    CurY += Band->Height();
}

// Returns true when the band was split and so is already written; false tells bandOutput to place
// it, after any move to a new column.
bool TzdEngine::fitRules(TzdBand* Band)
{
    // A page header's child never breaks the page.
    if (dynamic_cast<TzdChild*>(Band) && PageHeaderPrinting)
        return false;
    const long double emptyPage = PageHeight - PageHeadersHeight() - PageFootersHeight();
    // A band that cannot fit on an empty page is split where it stands:
    // moving it on would leave a page without it and place it over the
    // footer of the next.
    const bool split = (Band->AllowSplit && !KeepActive)
                       || (Band->AllowSplit && KeepActive && CurY - KeepStartY + Band->Height() > emptyPage)
                       || (Band->Height() > pageRoom() && !Band->HasVBands);
    if (split) {
        // A band that is not splittable but has LineThrough above 1 starts a new column before it
        // is split.
        if (!Band->AllowSplit && Band->LineThrough > 1 && !Band->StartNewPage) {
            LastBand = Band;
            NewColumn();
        }
        // Splitting the band that opened the keep block ends the block, since the block can no
        // longer move as a whole.
        if (KeepActive && KeepBand == Band)
            KeepClose(Band);
        splitBand(Band);
        return true;
    }
    if (!movingHelps(Band))
        return false;
    // Inside a keep block the band is left as prepared; suppressRepeated would prepare it again.
    if (!KeepActive)
        suppressRepeated(Band);
    NewColumn();
    return false;
}

// Example: PageHeight 1000, headers 1100, footers 50 give an empty room of -150, so the room is
// 950.
long double TzdEngine::pageRoom()
{
    const long double empty = PageHeight - PageHeadersHeight() - PageFootersHeight();
    return empty > 0 ? empty : PageHeight - PageFootersHeight();
}

bool TzdEngine::movingHelps(TzdBand* Band)
{
    // The bands above one printed from the header list print again above it
    // on the next page, all but the report title. Above the title itself
    // stands nothing or the page header, which prints again: moving it only
    // leaves a page without it.
    if (!PrintingHeaders)
        return true;
    if (dynamic_cast<TzdReportTitle*>(Band))
        return false;
    // A band of the header list moves only when the report title is on the current page: otherwise
    // the next page repeats the same headers above it and gains no room.
    return store()->BandOnCurrentPage(CurrentPage->FirstBandOfClass(TzdReportTitle::StaticClass()));
}

// --- preparation

void TzdEngine::prepareBand(TzdBand* Band)
{
    // Set before events run, so LastBand names the band being prepared.
    LastBand = Band;
    // The tree is built once per band; a band with no objects keeps an empty list and builds it
    // again each time, at little cost.
    if (Band->ShiftChildren.empty())
        buildShiftTree(Band);
    // A host band had its events before its cells were laid out; its cells
    // have their data already.
    const bool host = Band == VHostBand;
    if (!host) {
        setActive(Band->Name());
        Band->BeforePrint();
        fireBeforePrint(Band);
    }
    bool hosting = false;
    bool grown = false;
    // A copy, so the loop goes over a fixed list while events and data retrieval run.
    const std::vector<TzdComponent*> children = Band->Children();
    int index = -1;
    for (TzdComponent* c : children) {
        ++index;
        auto* rc = dynamic_cast<TzdReportComponent*>(c);
        if (!rc || c == Band->FillObject())
            continue;
        // A subreport on the parent is noted before the host and visibility tests;
        // runSubreportsOnParent checks visibility itself.
        if (auto* sr = dynamic_cast<TzdSubreport*>(c); sr && sr->PrintOnParent)
            hosting = true;
        // A host band's cell objects, added after its own, already have their data.
        if (host && index >= Band->OriginalObjectsCount)
            continue;
        setActive(c->Name());
        // BeforePrint reaches every object even of an invisible band, but events, data and
        // stretching only those of a visible band.
        rc->BeforePrint();
        if (!Band->Visible())
            continue;
        fireBeforePrint(rc);
        if (!c->Visible())
            continue;
        getData(rc);
        runEvent(rc->OnAfterData, rc);
        auto* s = dynamic_cast<TzdStretcheable*>(c);
        // Stretching only grows: with Height 20 and CalcHeight 35 the object becomes 35 high and
        // keeps ShiftAmount 15 for the objects below it; a CalcHeight of 18 leaves it at 20 with
        // ShiftAmount 0.
        if (s && s->StretchMode() != smDontStretch) {
            const long double h = s->CalcHeight();
            if (h <= s->Height()) {
                s->ShiftAmount = 0;
            } else {
                s->ShiftAmount = h - s->Height();
                s->SetHeight(h);
                grown = true;
            }
        }
    }
    if (!Band->Visible())
        return;
    // From the band's root with amount 0, each grown object pushes the objects under it down by
    // its growth.
    if (grown)
        shiftObjects(Band, 0, Band);
    // Subreports print on the band after shifting, so they start from the shifted positions; their
    // copies then count in the bottom below.
    if (hosting)
        runSubreportsOnParent(Band);
    const long double bottom = bottomOfObjects(Band);
    // A stretched band takes the lowest bottom as its height, and this can shrink it too: objects
    // ending at 80 in a band 100 high leave it 80 high.
    if (Band->Stretched)
        Band->SetHeight(bottom);
    setActive(Band->Name());
    runEvent(Band->OnAfterCalcHeight, Band);
    // Max-height objects reach the bottom found above even when the band does not stretch, less
    // the row of a dot-matrix bottom line.
    for (TzdComponent* c : Band->Children())
        if (auto* s = dynamic_cast<TzdStretcheable*>(c); s && s->StretchMode() == smMaxHeight)
            s->SetHeight(bottom - s->Top() - bottomLineRow(s));
}

void TzdEngine::afterPrint(TzdBand* Band)
{
    const std::vector<TzdComponent*> children = Band->Children();
    // After-print events fire only for a visible band's objects, but AfterPrint below runs for
    // every object.
    if (Band->Visible())
        for (TzdComponent* c : children)
            if (auto* rc = dynamic_cast<TzdReportComponent*>(c); rc && c != Band->FillObject()) {
                setActive(c->Name());
                fireAfterPrint(rc);
            }
    // On a host band only the objects it had before its cells were added get AfterPrint.
    const size_t own = Band == VHostBand && Band->OriginalObjectsCount >= 0 ? size_t(Band->OriginalObjectsCount)
                                                                             : children.size();
    for (size_t i = 0; i < children.size() && i < own; ++i)
        if (auto* rc = dynamic_cast<TzdReportComponent*>(children[i]); rc && children[i] != Band->FillObject())
            rc->AfterPrint();
    setActive(Band->Name());
    fireAfterPrint(Band);
    Band->AfterPrint();
    if (FinalPass)
        Band->FreeFillObject();
    // Objects added since OriginalObjectsCount was recorded (subreport copies, cells) are deleted
    // from the end; the loop ends because deleting an object removes it from the band's children.
    // -1 means nothing was added.
    if (Band->OriginalObjectsCount != -1) {
        while (Band->ChildCount() > Band->OriginalObjectsCount)
            delete Band->Children().back();
        Band->OriginalObjectsCount = -1;
    }
}

// --- shifting

void TzdEngine::buildShiftTree(TzdBand* Band)
{
    std::vector<TzdReportComponent*> objects;
    for (TzdComponent* c : Band->Children())
        if (auto* rc = dynamic_cast<TzdReportComponent*>(c); rc && c != Band->FillObject())
            objects.push_back(rc);
    // Key example: top 12.346 gives 1234.6, rounded to 1235; tops that round to the same key keep
    // their child order through the stable sort.
    const auto keyOf = [](long double top) { return std::llround(double(top * 100)); };
    std::stable_sort(objects.begin(), objects.end(),
                     [&](TzdComponent* a, TzdComponent* b) { return keyOf(a->Top()) < keyOf(b->Top()); });
    // A probe just above the band's top edge finds the objects directly under it.
    std::vector<zd::ShiftRect> rects{{0, -2, Band->Width(), -1, keyOf(-2)}};
    // lists runs parallel to rects: entry 0 is the band's list and entry i belongs to
    // objects[i-1], hence the b - 1 below.
    std::vector<std::vector<TzdComponent*>*> lists{&Band->ShiftChildren};
    rects.reserve(objects.size() + 1);
    lists.reserve(objects.size() + 1);
    for (TzdReportComponent* o : objects) {
        const Rect r = rectOf(o);
        rects.push_back({r.l, r.t, r.r, r.b, keyOf(o->Top())});
        lists.push_back(&o->ShiftChildren);
    }
    const std::vector<std::vector<int>> links = zd::shiftTreeLinks(rects);
    for (size_t a = 0; a < links.size(); ++a) {
        std::vector<TzdComponent*>& list = *lists[a];
        list.clear();
        list.reserve(links[a].size());
        for (int b : links[a])
            list.push_back(objects[size_t(b) - 1]);
    }
}

// Walks the shift tree depth first. Amount is how far the parent moved or grew; each child passes
// on what it moved plus its own growth. Example: a memo at top 10 grew from 20 to 35, so its
// bottom is 45; a child of the third mode at top 35 moves to 45 and passes 10 plus its own
// ShiftAmount.
void TzdEngine::shiftObjects(TzdComponent* Object, long double Amount, TzdBand* Band)
{
    auto* holder = dynamic_cast<TzdReportComponent*>(Object);
    if (!holder)
        return;
    const long double objectBottom = Object->Top() + Object->Height();
    for (TzdComponent* c : holder->ShiftChildren) {
        auto* rc = static_cast<TzdReportComponent*>(c);
        auto* view = dynamic_cast<TzdView*>(c);
        // Objects that are not views always shift.
        const TzdShiftMode mode = view ? view->ShiftMode() : smAlways;
        long double pass = 0;
        if (mode == smAlways) {
            c->SetTop(c->Top() + Amount);
            pass = Amount + rc->ShiftAmount;
        } else if (mode == smDontShift) {
            pass = Amount + rc->ShiftAmount;
        } else if (Object == Band || c->Top() >= objectBottom - kTolerance) {
            pass = rc->ShiftAmount;
        } else {
            const long double old = c->Top();
            c->SetTop(objectBottom);
            pass = (objectBottom - old) + rc->ShiftAmount;
        }
        shiftObjects(c, pass, Band);
        // Cleared once passed down, so the object's growth is not passed on again.
        rc->ShiftAmount = 0;
    }
}

// --- splitting

namespace {

struct Pending {
    TzdComponent* object;
    TzdStretcheable* stretch;
    // The object's top when the part began.
    long double savedTop = 0;
    bool pushed = false; // in this part
    bool placed = false; // in this part: no longer pending
};

// Moves the pending objects below R (and overlapping it horizontally) down
// by D, each at most once a part.
void pushBelow(std::vector<Pending>& pending, TzdComponent* R, long double D)
{
    // The distance is applied once per part per object, so two objects above it do not push it
    // twice.
    const long double bottom = R->Top() + R->Height();
    const long double left = R->Left(), right = R->Left() + R->Width();
    for (Pending& p : pending) {
        TzdComponent* o = p.object;
        if (p.placed || p.pushed || o == R)
            continue;
        const long double overlap = std::min(o->Left() + o->Width(), right) - std::max(o->Left(), left);
        if (o->Top() >= bottom - kTolerance && overlap > kTolerance) {
            o->SetTop(o->Top() + D);
            p.pushed = true;
        }
    }
}

// Drops the objects placed in this part, keeping the order of the others.
void dropPlaced(std::vector<Pending>& pending)
{
    // The objects left keep their order, and each may be pushed again in the next part.
    pending.erase(std::remove_if(pending.begin(), pending.end(), [](const Pending& p) { return p.placed; }),
                  pending.end());
    for (Pending& p : pending)
        p.pushed = false;
}

} // namespace

void TzdEngine::splitBand(TzdBand* Band)
{
    // In the final pass the fill object is made first, so it is left out of the objects to lay
    // out.
    if (FinalPass)
        Band->MakeFillObject();
    TzdView* fill = Band->FillObject();
    std::vector<TzdComponent*> all;
    for (TzdComponent* c : Band->Children())
        if (c != fill)
            all.push_back(c);
    std::vector<Pending> pending;
    for (TzdComponent* c : all) {
        // Subreports go into no part; restore puts them back in the band at the end.
        if (dynamic_cast<TzdSubreport*>(c))
            continue;
        auto* s = dynamic_cast<TzdStretcheable*>(c);
        if (s) {
            s->InitPart();
            // SplitHeight holds the part of a stretchable still to print.
            s->SplitHeight = s->Height();
        }
        pending.push_back({c, s, c->Top()});
    }
    // Objects leave their band last first, which costs nothing per object.
    const auto empty = [Band] {
        const std::vector<TzdComponent*> children = Band->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (*it != Band->FillObject())
                (*it)->SetParent(nullptr);
    };
    empty();
    // Removes the parts' objects, then gives the band back all its objects in their first order.
    auto restore = [&]() {
        empty();
        for (TzdComponent* c : all)
            c->SetParent(Band);
    };
    const long double pageLimit = pageRoom();
    // F is the room on the current page; pending tops are relative to the top of the part being
    // built.
    long double F = FreeSpace();
    bool anyPlaced = false;
    bool anySplit = false;
    try {
        for (int part = 0; !pending.empty(); ++part) {
            // On cancel, no further part prints, and restore puts the band back as it was.
            processMessages();
            if (terminated())
                break;
            bool progress = false;
            for (Pending& p : pending) {
                TzdComponent* R = p.object;
                // A dot-matrix memo's bottom line takes the row below it on
                // this page too.
                const long double room = F - bottomLineRow(R);
                // Example: with F 100, an object at top 60 and 30 high fits, its bottom being 90.
                bool fits = room >= R->Top() + R->Height();
                long double U = 0;
                if (p.stretch) {
                    p.savedTop = R->Top();
                    // A stretchable that starts within the room is given the room's height and
                    // laid out into it; it fits when nothing is left for a next part.
                    if (R->Top() < room) {
                        R->SetHeight(room - R->Top());
                        U = p.stretch->FitNextPart();
                        fits = !p.stretch->HasNextPart(room);
                    }
                }
                if (fits) {
                    // A stretchable laid out into the room left keeps no more
                    // of it than its full height.
                    if (p.stretch)
                        R->SetHeight(R->Top() < room ? std::min(p.stretch->SplitHeight, room - R->Top())
                                                     : p.stretch->SplitHeight);
                    R->SetParent(Band);
                    p.placed = true;
                    progress = anyPlaced = true;
                    continue;
                }
                if (p.stretch) {
                    if (R->Top() < room) {
                        pushBelow(pending, R, U);
                        // When U equals the height given, none of the object stays in this part:
                        // it moves whole to the next, its height back to what remains. Otherwise
                        // its first part stays and SplitHeight keeps the rest: 300 left, 80 given
                        // and U 10 leave 230.
                        if (std::fabs(double(U - R->Height())) < double(kTolerance)) {
                            R->SetTop(F);
                            R->SetHeight(p.stretch->SplitHeight);
                        } else {
                            R->SetParent(Band);
                            p.stretch->SplitHeight = p.stretch->SplitHeight - R->Height() + U;
                            progress = anySplit = true;
                        }
                    }
                    // A stretchable that starts at or below the room waits for the next part
                    // unchanged.
                    continue;
                }
                if (R->Height() > pageLimit) {
                    // Taller than any page holds: printed cut at the page bottom.
                    R->SetParent(Band);
                    p.placed = true;
                    progress = anyPlaced = true;
                    continue;
                }
                // An object crossing the page bottom moves whole to the next part, and those under
                // it move by the same distance so their gaps stay: with F 100, top 90 moves by 10
                // to 100.
                if (R->Top() < F) {
                    const long double d = F - R->Top();
                    R->SetTop(F);
                    pushBelow(pending, R, d);
                }
            }
            dropPlaced(pending);
            // The first part may place nothing (the band starts on the next page); after that, a
            // part without progress would loop forever, so its first object is forced in with its
            // top clamped between 0 and F.
            if (!progress && part > 0 && !pending.empty()) {
                // A fresh page with no room for anything (headers fill it):
                // the first object is printed cut at the page bottom, so
                // every part makes progress.
                Pending p = pending.front();
                pending.erase(pending.begin());
                if (p.stretch)
                    p.object->SetHeight(p.stretch->SplitHeight);
                p.object->SetTop(std::max<long double>(0, std::min(p.object->Top(), std::max<long double>(F, 0))));
                p.object->SetParent(Band);
                anyPlaced = true;
            }
            // The part is as high as its placed objects.
            const long double height = bottomOfObjects(Band);
            Band->SetHeight(height);
            // Only the last part lays out bottom-aligned and max-height objects against the band's
            // final height.
            if (pending.empty())
                for (TzdComponent* c : Band->Children()) {
                    auto* v = dynamic_cast<TzdView*>(c);
                    if (v && v != Band->FillObject() && v->Align() == baBottom)
                        v->SetTop(height - v->Height());
                    if (auto* s = dynamic_cast<TzdStretcheable*>(c); s && s->StretchMode() == smMaxHeight)
                        s->SetHeight(height - s->Top() - bottomLineRow(s));
                }
            if (FinalPass)
                Band->MakeFillObject();
            Band->SetLeft(CurX);
            Band->SetTop(CurY);
            store()->AddObject(Band);
            CurY += height;
            LastBand = Band;
            // A new column only when objects remain, so after the last part the position stays
            // below the band.
            if (!pending.empty())
                NewColumn();
            empty();
            // What remains moves up by F for the next part: top 150 with F 100 becomes 50, and
            // anything above 0 becomes 0.
            for (Pending& p : pending) {
                TzdComponent* o = p.object;
                o->SetTop(o->Top() - F);
                // While no part has placed or split anything, a stretchable keeps the top it had
                // when the part began.
                if (p.stretch && !anySplit && !anyPlaced)
                    o->SetTop(p.savedTop);
                if (o->Top() < 0)
                    o->SetTop(0);
                if (p.stretch)
                    o->SetHeight(p.stretch->SplitHeight);
            }
            if (FinalPass)
                Band->MakeFillObject();
            // The room of the new column or page for the next part.
            F = FreeSpace();
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// --- keep blocks, re-printed headers, outline

void TzdEngine::KeepOpen(TzdBand* Band, int Position)
{
    // Keep blocks do not nest: an open block absorbs later bands. None opens while PageStartClean
    // is set.
    if (KeepActive || PageStartClean)
        return;
    KeepStartY = CurY;
    KeepActive = true;
    KeepBand = Band;
    // Position 0 means from the store's current position.
    KeepCutPosition = Position != 0 ? Position : store()->CurrentPosition();
    KeepOutlineItem = store()->Outline()->LastItem();
    KeepAnchorIndex = store()->LastAnchorIndex();
    m_aggregates->KeepOpen();
}

void TzdEngine::KeepClose(TzdBand* Band)
{
    // Only the band that opened the block closes it.
    if (Band != KeepBand)
        return;
    CloseKeepBlock();
}

void TzdEngine::CloseKeepBlock()
{
    // KeepFooterMode is not reset here.
    KeepStartY = 0;
    KeepActive = false;
    KeepBand = nullptr;
    m_aggregates->KeepClose();
    KeepHeaderMode = false;
}

void TzdEngine::AddReprintHeader(TzdBand* Band)
{
    // A header is never marked as added inside a keep block; a group header is marked when a block
    // is open. Both keep the current column's left.
    if (auto* h = dynamic_cast<TzdHeader*>(Band); h && h->ReprintOnNewPage)
        m_headerList.Add(Band, false, ColumnLeft);
    else if (auto* g = dynamic_cast<TzdGroupHeader*>(Band); g && g->ReprintOnNewPage)
        m_headerList.Add(Band, KeepActive, ColumnLeft);
}

void TzdEngine::RemoveReprintHeader(TzdBand* Band)
{
    // A null band is ignored.
    if (Band)
        m_headerList.Remove(Band);
}

void TzdEngine::BandOutline(TzdBand* Band)
{
    // An empty text means no outline entry.
    const QString text = outlineTextOf(Band);
    if (text.isEmpty())
        return;
    setActive(Band->Name());
    // The band is made active before the visibility test.
    if (!Band->Visible())
        return;
    // The entry points at the band's top, found back from CurY after printing: CurY 400 and height
    // 60 give 340.
    const long double h = Band->Stretched ? Band->StretchedHeight : Band->Height();
    store()->Outline()->AddItem(plat::VarToStr(report()->Calc(text)), int(std::nearbyint(double(CurY - h))));
}

void TzdEngine::BandOutlineEnd(TzdBand* Band)
{
    // Only bands with outline text opened a level, so only they close one.
    if (!outlineTextOf(Band).isEmpty())
        store()->Outline()->LevelUp();
}

void TzdEngine::suppressRepeated(TzdBand* Band)
{
    bool any = false;
    for (TzdComponent* c : Band->Children())
        if (auto* m = dynamic_cast<TzdCustomMemoView*>(c); m && m->SuppressRepeated) {
            // Clearing the previous text makes these memos show their value again in the new
            // column.
            m->PreviousText = plat::Variant(QString());
            any = true;
        }
    // Without such memos, or on a band with vertical bands, the band stays as prepared.
    if (!any || Band->HasVBands)
        return;
    // The first preparation is undone and the band prepared again with its own line counters,
    // SecondScriptCall set while the script runs the second time.
    afterPrint(Band);
    CurLine = Band->LineN;
    CurLineThrough = Band->LineThrough;
    SecondScriptCall = true;
    try {
        prepareBand(Band);
    } catch (...) {
        SecondScriptCall = false;
        throw;
    }
    SecondScriptCall = false;
    // The stretched height of the new preparation.
    Band->StretchedHeight = Band->Height();
}

// --- multi-column data bands

void TzdEngine::ColumnStep(TzdDataBand* Band, int RowStart, long double BlockTop, long double RowTop, int& KeptCut)
{
    if (Band->Columns <= 1 || !Band->Visible())
        return;
    // SavedColumnPos keeps the lowest bottom reached by any column of the row.
    if (CurY > Band->SavedColumnPos)
        Band->SavedColumnPos = CurY;
    if (Band->CurrentColumn < Band->Columns) {
        // Not the row's last column yet: the next column starts at the row's top.
        CurY = RowTop;
    } else {
        const long double bottom = Band->SavedColumnPos;
        const long double limit = PageHeight - PageFootersHeight();
        // The row reached the bottom above the footers: it moves on unless the page is endless or
        // output goes to parent band copies.
        if (limit - bottom <= kTolerance && !CurrentPage->EndlessHeight && !ParentBandCopies) {
            if (KeepActive) {
                // A block taller than a page without its headers is closed and the row stays;
                // otherwise the whole block moves to a new column.
                if (CurY - KeepStartY > limit - PageHeadersHeight())
                    KeepClose(KeepBand);
                if (KeepActive)
                    NewColumn();
            } else {
                int start = RowStart;
                long double rowTop = RowTop;
                // Example: BlockTop 500, RowTop 600, bottom 700, limit 950: 100 + 100 is below
                // 950, so the cut starts at KeptCut and 200 is added to CurY after the paste.
                if (KeptCut > 0 && (RowTop - BlockTop) + (bottom - RowTop) < limit) {
                    start = KeptCut;
                    rowTop = BlockTop;
                }
                store()->CutObjectsFrom(start);
                NewColumn();
                store()->PasteCutObjects(CurX, CurY);
                CurY += bottom - rowTop;
            }
        } else {
            // Room is left: the next row starts below the row's lowest column.
            CurY = bottom;
        }
        KeptCut = 0;
    }
    Band->MoveToColumn(Band->CurrentColumn + 1);
}

// --- subreports

void TzdEngine::printEmbeddedPage(TzdReportPage* Page)
{
    // A page already being printed as a subreport would print itself without end, so it raises an
    // error naming the subreport and the page.
    if (std::find(m_subreportStack.begin(), m_subreportStack.end(), Page) != m_subreportStack.end())
        throw plat::Exception(QString::fromUtf8("Podřízený report %1 obsahuje svou vlastní stránku %2")
                                  .arg(Page->EmbeddingSubreport ? Page->EmbeddingSubreport->Name() : QString(),
                                       Page->Name()));
    m_subreportStack.push_back(Page);
    // The page's bands print once per record wherever the subreport stands:
    // on a band of the header list (the report title, a page header) they
    // are not headers, which print once per page.
    const bool printingHeaders = PrintingHeaders, pageHeaderPrinting = PageHeaderPrinting;
    PrintingHeaders = false;
    PageHeaderPrinting = false;
    // Restores the stack and the header flags on either exit.
    auto restore = [&] {
        m_subreportStack.pop_back();
        PrintingHeaders = printingHeaders;
        PageHeaderPrinting = pageHeaderPrinting;
    };
    try {
        DataLoop(Page->HorizontalBands);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TzdEngine::runSubreportsOnParent(TzdBand* Band)
{
    // Only the first call creates the copies and prints; a call while copies are collected prints
    // no subreport, restoring its position only.
    bool outer = false;
    if (!ParentBandCopies) {
        // afterPrint deletes the objects added beyond this count.
        Band->OriginalObjectsCount = Band->ChildCount();
        ParentBandCopies = new TzdNullBand(nullptr);
        outer = true;
    }
    const long double x = CurX, y = CurY, left = ColumnLeft;
    const int page = store()->CurPageIndex;
    auto restoreState = [&]() {
        CurX = x;
        CurY = y;
        ColumnLeft = left;
    };
    try {
        if (outer) {
            const std::vector<TzdComponent*> children = Band->Children();
            for (TzdComponent* c : children) {
                auto* sr = dynamic_cast<TzdSubreport*>(c);
                if (!sr || !sr->Visible() || !sr->PrintOnParent || !sr->Page())
                    continue;
                // Each subreport prints from its own place within the band; ColumnLeft also holds
                // the band column's left.
                ColumnLeft = left + sr->Left();
                CurX = sr->Left();
                CurY = sr->Top();
                const bool footerMode = KeepFooterMode;
                printEmbeddedPage(sr->Page());
                // Output went into the copies, not onto pages, so the page index returns to where
                // the band prints.
                store()->CurPageIndex = page;
                KeepFooterMode = footerMode;
            }
        }
    } catch (...) {
        restoreState();
        if (outer) {
            delete ParentBandCopies;
            ParentBandCopies = nullptr;
        }
        throw;
    }
    restoreState();
    if (!outer)
        return;
    // The copies' objects move into the band at their positions within the null band, with their
    // own fonts and without stretching again.
    const std::vector<TzdComponent*> copies = ParentBandCopies->AllObjects();
    for (TzdComponent* c : copies) {
        auto* v = dynamic_cast<TzdView*>(c);
        if (!v || dynamic_cast<TzdSubreport*>(c))
            continue;
        const long double absLeft = v->GetAbsLeft(), absTop = v->GetAbsTop();
        v->SetParent(Band);
        v->SetLeft(absLeft);
        v->SetTop(absTop);
        v->SetParentFont(false);
        if (auto* s = dynamic_cast<TzdStretcheable*>(v))
            s->SetStretchMode(smDontStretch);
    }
    // Deleting the null band also frees the copied bands and subreports left in it.
    delete ParentBandCopies;
    ParentBandCopies = nullptr;
}

void TzdEngine::runSubreportsAfter(TzdBand* Band)
{
    // Subreports not printed on the parent run after the band, each from the band's top plus its
    // own top.
    std::vector<TzdSubreport*> subreports;
    for (TzdComponent* c : Band->Children())
        if (auto* sr = dynamic_cast<TzdSubreport*>(c); sr && sr->Visible() && !sr->PrintOnParent && sr->Page())
            subreports.push_back(sr);
    if (subreports.empty())
        return;
    int savedPage = store()->CurPageIndex;
    const int savedColumn = CurColumn;
    const long double savedX = CurX, savedLeft = ColumnLeft;
    long double savedY = CurY;
    int lowPage = savedPage, lowColumn = savedColumn;
    long double lowY = savedY;
    for (TzdSubreport* sr : subreports) {
        PastePage = -1;
        PasteY = -1.0;
        const long double keepOffset = CurY - KeepStartY;
        store()->CurPageIndex = savedPage;
        ColumnLeft = savedLeft + sr->Left();
        CurColumn = savedColumn;
        CurX = savedX + sr->Left();
        // Example: a band ending at CurY 500 with StretchedHeight 100 and a subreport at top 20
        // starts it at 420.
        CurY = savedY - Band->StretchedHeight + sr->Top();
        printEmbeddedPage(sr->Page());
        // When the subreport's printing moved a keep block, the later subreports start from where
        // the block went.
        if (PastePage != -1 && PasteY >= 0) {
            savedPage = PastePage;
            savedY = PasteY + keepOffset;
        }
        const int page = store()->CurPageIndex;
        // The output continues after the subreport that ended last: by page, then column, then y.
        if (page > lowPage || (page == lowPage && CurColumn > lowColumn)
            || (page == lowPage && CurColumn == lowColumn && CurY > lowY)) {
            lowPage = page;
            lowColumn = CurColumn;
            lowY = CurY;
        }
    }
    store()->CurPageIndex = lowPage;
    CurColumn = lowColumn;
    // CurX goes back to the band's left, plus the column offset beyond the first column.
    CurX = savedLeft;
    if (lowColumn > 1)
        CurX += columnX(lowColumn);
    CurY = lowY;
    ColumnLeft = savedLeft;
}
