// Vertical bands: data bands that grow to the right. A horizontal band whose
// objects lie in a vertical band's strip hosts them: for every cell of the
// vertical data loop the host gets a copy of those objects, moved right, and
// the host is then written in segments, one per page the cells reached.

#include "zdEngine.h"

#include "Exceptions.h"
#include "zdAggregate.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdDataSets.h"

#include <algorithm>

namespace {

// Copies the objects of a host band once per cell of the vertical data loop and records where the
// host's children cross pages. spreadOverVerticalBands must run first: it moves the objects lying
// in a strip into the vertical band and tags each with SourceBand. copyCellObjects later copies
// only objects whose SourceBand matches VHostBand. verticalLayout resets the shared state and runs
// verticalDataLoop. For each cell band it is given, verticalBandOutput appends copies to the host
// at CurX and calls verticalPageBreak, which appends the host's child count to VPageBreaks.
// segmentedOutput then prints the host once per consecutive pair of those counts.
constexpr long double kTolerance = 1e-4L;

// True for page footers and group footers. verticalBandOutput uses it to decide which band becomes
// LastBand and whether the aggregates restart.
bool isFooterLike(TzdBand* Band)
{
    return dynamic_cast<TzdFooter*>(Band) || dynamic_cast<TzdGroupFooter*>(Band);
}

// Sets PreviousText to null on every memo among the band's direct children, so that a new loop
// starts with no text remembered from an earlier pass.
void forgetLastValues(TzdBand* Band)
{
    for (TzdComponent* c : Band->Children())
        if (auto* m = dynamic_cast<TzdCustomMemoView*>(c))
            m->PreviousText = plat::Null();
}

} // namespace

// An object moves only when its whole width lies inside the strip, give or take kTolerance.
// Example: strip left 100, width 50; an object at 120 with width 20 ends at 140, so it moves and
// its left becomes 20. One at 140 with width 20 ends at 160 and stays. The fill object always
// stays on the host.
void TzdEngine::spreadOverVerticalBands(const std::vector<TzdBand*>& Verticals, TzdBand* Band)
{
    for (TzdBand* v : Verticals) {
        const long double left = v->Left(), right = v->Left() + v->Width();
        // A snapshot, because SetParent removes each moved object from Band's child list during
        // the loop.
        const std::vector<TzdComponent*> objects = Band->Children();
        for (TzdComponent* o : objects) {
            if (o == Band->FillObject() || o->Left() < left - kTolerance
                || right + kTolerance < o->Left() + o->Width())
                continue;
            o->SetParent(v);
            // This tag is what copyCellObjects compares with VHostBand, so copies go back only to
            // the band the object came from.
            o->SourceBand = Band;
            // Left becomes relative to the strip; copyCellObjects adds CurX back for each cell.
            o->SetLeft(o->Left() - left);
        }
        // Objects moved by an earlier run of a report that was not reloaded
        // still name their band.
        for (TzdComponent* o : v->Children())
            if (o->SourceBand == Band)
                Band->HasVBands = true;
    }
}

// Must run after spreadOverVerticalBands and before segmentedOutput. OriginalObjectsCount marks
// where the host's own children end and the cell copies begin.
void TzdEngine::verticalLayout(TzdBand* Host)
{
    VHostBand = Host;
    Host->OriginalObjectsCount = Host->ChildCount();
    Host->AllowSplit = false;
    const int page = store()->CurPageIndex;
    VReprintBands.clear();
    // The leading 0 makes the first segment start at the host's first object.
    VPageBreaks = {0};
    CurVColumn = 0;
    try {
        verticalDataLoop(CurrentPage->VerticalBands);
    } catch (...) {
        // verticalPageBreak advances CurPageIndex while cells spill to the right, so the page is
        // restored whether the loop ends normally or throws.
        store()->CurPageIndex = page;
        throw;
    }
    // The closing break ends the last segment. Example: breaks {0, 11} plus a final count of 17
    // give two segments, objects 0–10 and 11–16.
    VPageBreaks.push_back(Host->ChildCount());
    store()->CurPageIndex = page;
}

// Runs once per vertical data band that has a dataset, and recurses into SubBands for every row.
// The header is shown on the first row and stays in VReprintBands, so verticalPageBreak repeats it
// on each new page until the loop ends.
void TzdEngine::verticalDataLoop(const std::vector<TzdBand*>& Bands)
{
    if (terminated())
        return;
    for (TzdBand* band : Bands) {
        auto* Q = dynamic_cast<TzdDataBand*>(band);
        // Bands that are not data bands, or that have no dataset, produce no cells here.
        if (!Q || !Q->DataSet())
            continue;
        TzdDataSet* ds = Q->DataSet();
        ds->First();
        Q->LineN = Q->LineThrough = 1;
        Q->MoveToColumn(1);
        CurLine = CurLineThrough = 1;
        forgetLastValues(Q);
        bool first = true;
        bool printed = false;
        while (!ds->Eof()) {
            if (first) {
                ShowBand(Q->HeaderBand);
                if (Q->HeaderBand)
                    addVReprint(Q->HeaderBand);
            }
            if (Q->GroupBand) {
                if (first)
                    groupHeaders(Q, 0, true);
                else
                    groupCheck(Q, 0, 0);
            }
            // Set before each row, because the recursive call for sub-bands overwrites CurLine and
            // CurLineThrough with their own counters.
            CurLine = Q->LineN;
            CurLineThrough = Q->LineThrough;
            ShowBand(Q);
            for (TzdComponent* c : NotifyList)
                c->NotifyDataRow(Q);
            ++Q->LineN;
            ++Q->LineThrough;
            first = false;
            printed = true;
            verticalDataLoop(Q->SubBands);
            if (Q->FooterAfterEach)
                ShowBand(Q->FooterBand);
            ds->Next();
            // A RowCount of 0 means no limit. With RowCount 3, LineN reaches 4 after the third row
            // and the loop stops even if rows remain.
            if ((Q->RowCount() != 0 && Q->LineN > Q->RowCount()) || terminated())
                break;
        }
        // Group footers and the closing footer appear only if at least one row was shown. An empty
        // dataset prints neither.
        if (Q->GroupBand && printed)
            groupFooters(Q, 0);
        if (printed) {
            // Once the loop is over, later page breaks no longer repeat this header.
            removeVReprint(Q->HeaderBand);
            if (!Q->FooterAfterEach)
                ShowBand(Q->FooterBand);
        }
    }
}

// With endless width there is one page only; verticalBandOutput widens PageWidth instead of
// breaking.
void TzdEngine::verticalPageBreak()
{
    if (CurrentPage->EndlessWidth)
        return;
    // A page is appended only when none follows the current one; otherwise the next existing page
    // is reused. The add mode is set to pamAppend just for this call and then put back.
    if (store()->CurPageIndex + 1 >= store()->GetPageCount()) {
        const TzdPageAddMode mode = store()->PageAddMode;
        store()->PageAddMode = pamAppend;
        store()->AddPage(CurrentPage);
        store()->PageAddMode = mode;
    } else {
        ++store()->CurPageIndex;
    }
    CurX = 0;
    // The host's child count at this point is where the next page's segment starts.
    VPageBreaks.push_back(VHostBand->ChildCount());
    // A header shown here may leave the list meanwhile.
    const std::vector<TzdBand*> reprint = VReprintBands;
    for (TzdBand* b : reprint)
        ShowBand(b);
}

// Only objects tagged with the current host are copied. Objects from other hosts are skipped.
void TzdEngine::copyCellObjects(TzdBand* Cell)
{
    const std::vector<TzdComponent*> objects = Cell->Children();
    for (TzdComponent* o : objects) {
        auto* rc = dynamic_cast<TzdReportComponent*>(o);
        if (!rc || o->SourceBand != VHostBand)
            continue;
        setActive(o->Name());
        // The print events and getData run on the original before the copy is made, so the copy
        // takes the values evaluated for this cell.
        rc->BeforePrint();
        fireBeforePrint(rc);
        getData(rc);
        runEvent(rc->OnAfterData, rc);
        // Parented, not owned: the copies share their original's name, and
        // the host frees them after printing.
        auto* copy = static_cast<TzdComponent*>(o->ClassType()->CreateComponent(nullptr));
        // The copy is created without an owner and is parented to the host. That places it after
        // the host's earlier children, in the order that VPageBreaks counts.
        copy->SetParent(VHostBand);
        copy->Assign(o);
        // Set explicitly, alongside Assign.
        copy->DictionaryAlias = o->DictionaryAlias;
        copy->LinkedObject = o->LinkedObject;
        // Moves the copy right to this cell's place. Example: an object at 20 in a cell printed at
        // CurX 300 lands at 320.
        copy->SetLeft(copy->Left() + CurX);
        rc->AfterPrint();
    }
}

// Places one cell on the current host. Data bands count columns, and their aggregates are added
// per host and column; footers restart the aggregates. The events fire even for an invisible cell,
// but an invisible cell takes no width.
void TzdEngine::verticalBandOutput(TzdBand* Band)
{
    // A vertical band with no horizontal host cannot print, so this throws a plat::Exception
    // naming the band.
    if (!VHostBand)
        throw plat::Exception(QString::fromUtf8("Svislý pruh %1 nemá vodorovný pruh, na kterém by se tiskl")
                                  .arg(Band->Name()));
    const bool data = isDataBand(Band);
    if (data)
        ++CurVColumn;
    LastBand = isFooterLike(Band) ? Band : VHostBand;
    setActive(Band->Name());
    Band->BeforePrint();
    fireBeforePrint(Band);
    if (Band->Visible()) {
        // Breaks when the cell would pass the page's width. Example: PageWidth 500, CurX 450,
        // width 60 gives 510, so the cell goes to a new page at CurX 0. StartNewPage breaks only
        // from the second line on, so the first cell stays on the page where the loop began.
        if (CurX + Band->Width() > PageWidth + kTolerance || (Band->StartNewPage && Band->LineThrough > 1)) {
            if (CurrentPage->EndlessWidth)
                PageWidth += Band->Width();
            else
                verticalPageBreak();
        }
        copyCellObjects(Band);
        CurX += Band->Width();
    }
    fireAfterPrint(Band);
    Band->AfterPrint();
    if (data)
        m_aggregates->AddValues(VHostBand, CurVColumn);
    else if (isFooterLike(Band))
        m_aggregates->RestartFor(Band);
}

// Prints the host as one segment per pair of consecutive VPageBreaks entries. Each segment keeps
// the fill object plus the slice of the other children. Cursor, column and page state are saved
// before and put back afterwards, whether printing ends normally or throws.
void TzdEngine::segmentedOutput(TzdBand* Host, long double HostX)
{
    const std::vector<TzdComponent*> all = Host->Children();
    TzdComponent* fill = Host->FillObject();
    std::vector<TzdComponent*> objects;
    for (TzdComponent* c : all)
        if (c != fill)
            objects.push_back(c);
    const int page = store()->CurPageIndex;
    const long double y = CurY, columnTop = ColumnTop, reserve = FooterReserve;
    const int column = CurColumn;
    const bool firstPage = FirstPage;
    // Reparents every original child to the host again, so the host ends up with all its children,
    // and puts the saved state back. PageAddMode ends as pamAppend whatever it was before.
    auto restore = [&]() {
        for (TzdComponent* c : std::vector<TzdComponent*>(Host->Children()))
            c->SetParent(nullptr);
        for (TzdComponent* c : all)
            c->SetParent(Host);
        store()->CurPageIndex = page;
        CurY = y;
        CurX = HostX;
        CurColumn = column;
        ColumnTop = columnTop;
        FooterReserve = reserve;
        FirstPage = firstPage;
        store()->PageAddMode = pamAppend;
        VerticalBreak = false;
        Segmenting = false;
    };
    // pamReuse lets NewPage land on pages that verticalPageBreak has already added.
    store()->PageAddMode = pamReuse;
    Segmenting = true;
    try {
        const size_t count = objects.size();
        // Example: VPageBreaks {0, 11, 17} gives k = 0 with objects 0–10, then NewPage, then k = 1
        // with objects 11–16, the last segment.
        for (size_t k = 0; k + 1 < VPageBreaks.size(); ++k) {
            for (TzdComponent* c : std::vector<TzdComponent*>(Host->Children()))
                c->SetParent(nullptr);
            if (fill)
                fill->SetParent(Host);
            // Break values are clamped to the range [0, count]. Because the fill object is left
            // out of `objects`, a break past the end simply takes the rest.
            const size_t from = std::min(size_t(std::max(VPageBreaks[k], 0)), count);
            const size_t to = std::min(size_t(std::max(VPageBreaks[k + 1], 0)), count);
            for (size_t i = from; i < to; ++i)
                objects[i]->SetParent(Host);
            store()->AddObject(Host);
            if (k + 2 < VPageBreaks.size()) {
                // VerticalBreak is raised only around this NewPage call.
                VerticalBreak = true;
                NewPage();
                VerticalBreak = false;
            } else if (k > 0) {
                // Nothing else completes a page to the right; the page the
                // band started on is completed by the ordinary flow.
                CompletePage();
            }
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}
