// The engine's run: passes, dialog pages, page instances, the band tree,
// page completion, page and column breaks and the free-space rules.

#include "zdEngine.h"

#include "Application.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "SysUtils.h"
#include "zdAggregate.h"
#include "zdClass_band.h"
#include "zdClass_options.h"
#include "zdClass_page.h"
#include "zdClass_picture.h"
#include "zdClass_report.h"
#include "zdDataSets.h"
#include "zdPreviewLink.h"
#include "zdPreviewPages.h"
#include "zdRes.h"

#include <algorithm>
#include <unordered_set>
#include <cmath>

namespace {

// Two vertical positions closer than this count as the same; NewPage uses it to tell whether
// anything is left on the page above CurY once a keep block has been cut away.
constexpr long double kTolerance = 1e-4L;

// Returns nullptr when the store is some other kind of preview pages. Every caller then skips the
// step that needs it: column state, endless page size, page-aware anchor moves and band bottoms.
TzdPreviewPages* concreteStore(TzdCustomPreviewPages* Pages)
{
    return dynamic_cast<TzdPreviewPages*>(Pages);
}

// Installed as zdCreateEngine by startEngineUnit. The caller receives the new engine.
TzdCustomEngine* createEngine(zd::ReportDocument* Report)
{
    return new TzdEngine(Report);
}

// Installed as zdCreatePreviewPages by startEngineUnit, next to createEngine.
TzdCustomPreviewPages* createPreviewPages(zd::ReportDocument* Report)
{
    return new TzdPreviewPages(Report);
}

// The band tree's order key: the position to two decimals.
long long orderKey(long double Position)
{
    // Position times 100, rounded to the nearest integer. For example, 12.344 gives 1234 and
    // 12.346 gives 1235. Bands whose positions give the same key collide in buildBandTree, which
    // keeps only the first of them.
    return std::llround(double(Position * 100));
}

// False for a band that is not a data band, so it can be called on any band. buildBandTree uses it
// to decide whether a master or a detail is linked into the tree.
bool hasDataSet(TzdBand* Band)
{
    auto* d = dynamic_cast<TzdDataBand*>(Band);
    return d && d->DataSet();
}

} // namespace

// ---------------------------------------------------------------------------
// Header list

void TzdHeaderList::Add(TzdBand* Band, bool InKeep, long double Left)
{
    // The list owns its items. Band may be nullptr, as pageStart adds whatever FirstBandOfClass
    // returns; newPageOutput and NewColumn skip such items. Left is the item's X offset within its
    // column.
    auto item = std::make_unique<TzdHeaderListItem>();
    item->Band = Band;
    item->InKeep = InKeep;
    item->Left = Left;
    m_items.push_back(std::move(item));
}

// Removes only the first item that holds the band and returns at once, so the erased iterator is
// never advanced. Nothing happens when the band is absent or nullptr is not in the list.
void TzdHeaderList::Remove(TzdBand* Band)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if ((*it)->Band == Band) {
            m_items.erase(it);
            return;
        }
}

// ---------------------------------------------------------------------------
// Engine

TzdEngine::TzdEngine(zd::ReportDocument* AReport)
    : TzdCustomEngine(AReport), m_aggregates(std::make_unique<TzdAggregateList>(AReport->Report(), this))
{
}

// Defaulted, so destroying the engine frees its aggregate list through the unique_ptr.
TzdEngine::~TzdEngine() = default;

TzdReport* TzdEngine::report() const
{
    // Every helper below reaches the report's state (events, data sets, options, errors) through
    // this.
    return Report->Report();
}

void TzdEngine::runEvent(const QString& Handler, TzdComponent* Sender)
{
    // A handler name that is empty or only blanks runs nothing, so an unset event costs no script
    // call.
    const QString name = Handler.trimmed();
    if (!name.isEmpty())
        report()->RunScriptEvent(Sender, name);
}

void TzdEngine::fireBeforePrint(TzdReportComponent* Sender)
{
    report()->FireBeforePrint(Sender);
}

void TzdEngine::fireAfterPrint(TzdReportComponent* Sender)
{
    report()->FireAfterPrint(Sender);
}

void TzdEngine::getData(TzdReportComponent* Object)
{
    try {
        Object->GetData();
    } catch (const plat::EAbort&) {
        if (!terminated())
            throw;
    }
}

void TzdEngine::setActive(const QString& Name)
{
    // Names the object whose expressions are evaluated next; pageOutline sets it to the page
    // before calculating the outline text.
    report()->EvaluatedObjectName = Name;
}

bool TzdEngine::terminated() const
{
    return report()->Terminated;
}

void TzdEngine::processMessages()
{
    // Pumps the application's event loop only when the engine options are not in thread-safe mode.
    if (!report()->EngineOptions()->ThreadSafeMode)
        plat::Application().ProcessMessages();
}

// --- run

bool TzdEngine::Run(bool RunDialogs, bool, TzdPage* Page)
{
    // Guards against re-entry. prepareRun sets BuildRunning, and only finish clears it.
    if (BuildRunning)
        throw plat::Exception(QStringLiteral("The report is being prepared already"));
    TzdReport* r = report();
    // A Page that is not a report page, including nullptr, gives nullptr here, and then every
    // report page is run.
    auto* onlyPage = dynamic_cast<TzdReportPage*>(Page);
    store()->Engine = this;
    CurrentPage = nullptr;
    bool result = false;
    // These flags record which start steps took place, so finish undoes only those; a failed
    // prepareRun leaves both false.
    bool datasetsStarted = false;
    bool reportStarted = false;
    // finish is called on both the normal and the failing path. It runs OnStopReport, then
    // FinalizeAll, then FinishPreparing and the release of read pixels. Each step catches its own
    // failure, the first exception is kept, and it is rethrown only after BuildRunning has been
    // cleared, so a failed run does not block the next one.
    auto finish = [&]() {
        // Everything below runs whatever happened; the first failure wins.
        std::exception_ptr failure;
        if (reportStarted)
            try {
                runEvent(r->OnStopReport, r);
            } catch (...) {
                failure = std::current_exception();
            }
        if (datasetsStarted)
            try {
                r->DataSets()->FinalizeAll();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        try {
            store()->FinishPreparing();
            // The pages hold the pictures read from the data; the objects
            // that read them keep only their bytes from now on.
            for (TzdComponent* c : r->AllObjects())
                if (auto* picture = dynamic_cast<TzdPictureView*>(c))
                    picture->ReleaseReadPixels();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        BuildRunning = false;
        // The pages go when the report reloads its saved copy: page
        // operations of later scripts must not reach them.
        CurrentPage = nullptr;
        if (failure)
            std::rethrow_exception(failure);
    };
    try {
        // prepareRun is false when the report's error list is not empty, for example after band
        // tree or data set errors. Then no data set is initialized, no event runs and the result
        // stays false.
        if (prepareRun()) {
            r->DataSets()->InitializeAll();
            datasetsStarted = true;
            // Set before OnStartReport runs, so OnStopReport still runs when the start handler
            // throws.
            reportStarted = true;
            runEvent(r->OnStartReport, r);
            // With RunDialogs false the dialogs are skipped. A cancelled dialog leaves the result
            // false and builds no pages.
            if (!RunDialogs || runDialogs()) {
                result = true;
                std::vector<TzdReportPage*> pages;
                if (onlyPage)
                    pages.push_back(onlyPage);
                else
                    for (int i = 0; i < r->GetPageCount(); ++i)
                        if (auto* p = dynamic_cast<TzdReportPage*>(r->GetPageByIndex(i)))
                            pages.push_back(p);
                // Every page to be run is registered with the store and has its aggregates
                // collected once, before any pass, so both passes work with the same set of
                // aggregates.
                for (TzdReportPage* p : pages) {
                    CurrentPage = p;
                    store()->RegisterSourcePage(p);
                    m_aggregates->Collect(p);
                }
                // passes
                FinalPass = !DoublePass();
                TotalPages = 0;
                // Marks where this run's pages begin, so DiscardPassPages drops only the first
                // pass's pages and keeps any the store held before.
                store()->RememberPassStart();
                int keptColumn = 0;
                long double keptX = 0;
                TzdPreviewPages* pp = concreteStore(store());
                // When the store already holds pages and two passes run, the column state of its
                // current page is read before the first pass changes it. It is written back after
                // that pass's pages are discarded.
                if (pp && store()->GetPageCount() > 0 && DoublePass())
                    pp->ReadColumnState(keptColumn, keptX);
                mainPass(onlyPage);
                if (DoublePass()) {
                    // The first pass's page count, taken before its pages are discarded, so the
                    // final pass knows the total. It includes any pages the store held before the
                    // run.
                    TotalPages = store()->GetPageCount();
                    store()->CurPageIndex = store()->GetPageCount() - 1;
                    store()->DiscardPassPages();
                    // The index is checked again because discarding can leave fewer pages than
                    // CurPageIndex assumes.
                    if (pp && store()->CurPageIndex >= 0 && store()->CurPageIndex < store()->GetPageCount())
                        pp->WriteColumnState(keptColumn, keptX, true);
                    // Aggregates start over so the final pass does not add to the totals of the
                    // first.
                    m_aggregates->RestartAll();
                    FinalPass = true;
                    mainPass(onlyPage);
                }
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return result;
}

bool TzdEngine::prepareRun()
{
    FooterReserve = 0;
    store()->Initialize();
    store()->PageAddMode = pamAppend;
    // The Clock hook, when set, supplies the run's time instead of Now. StartDate keeps only the
    // whole-day part of the time.
    const plat::TDateTime now = Clock ? Clock() : plat::Now();
    StartDate = std::floor(now);
    StartTime = now;
    // Set here rather than in Run, so a preparation that fails after this point is still cleared
    // by finish.
    BuildRunning = true;
    KeepActive = false;
    CurVColumn = 0;
    ParentBandCopies = nullptr;
    m_aggregates->Clear();
    // Left over from an earlier run, these would make this run differ.
    TitlePrinted = false;
    KeepBand = nullptr;
    KeepHeaderMode = false;
    KeepFooterMode = false;
    KeepStartY = 0;
    KeepTakenHeader = nullptr;
    LastBand = nullptr;
    PageBreakBand = nullptr;
    StartNewPageBand = nullptr;
    SummaryPrinting = false;
    PrintingHeaders = false;
    PageHeaderPrinting = false;
    m_headersShowing.clear();
    FinishingPage = false;
    VerticalBreak = false;
    Segmenting = false;
    HostBand = nullptr;
    SecondScriptCall = false;
    m_drillPath.clear();
    m_groupValues.clear();
    VHostBand = nullptr;
    VReprintBands.clear();
    VPageBreaks.clear();
    m_subreportStack.clear();
    // The band trees and data set checks add their errors to the report's list. The result reports
    // whether that list is empty, which also takes in any errors it held before.
    buildBandTrees();
    checkDataSets();
    return report()->ErrorList().isEmpty();
}

// Builds the horizontal and then the vertical tree of each report page. prepareRun ignores the
// return value and checks the error list itself.
bool TzdEngine::buildBandTrees()
{
    TzdReport* r = report();
    for (int i = 0; i < r->GetPageCount(); ++i)
        if (auto* p = dynamic_cast<TzdReportPage*>(r->GetPageByIndex(i))) {
            buildBandTree(p, false);
            buildBandTree(p, true);
        }
    return r->ErrorList().isEmpty();
}

void TzdEngine::buildBandTree(TzdReportPage* Page, bool Vertical)
{
    // Aligning first makes the Top and Left values used for ordering final.
    Page->AlignChildren();
    // The page's list of master bands is refilled from scratch, so repeated runs do not add to it.
    std::vector<TzdBand*>& masters = Vertical ? Page->VerticalBands : Page->HorizontalBands;
    masters.clear();
    QStringList errors;
    std::vector<std::pair<long long, TzdBand*>> ordered;
    std::unordered_set<long long> taken;
    std::vector<TzdBand*> verticals;
    // Vertical bands are gathered from all children first, so every horizontal band can be spread
    // over them whatever their order on the page.
    for (TzdComponent* c : Page->Children())
        if (auto* v = dynamic_cast<TzdBand*>(c); v && v->Vertical())
            verticals.push_back(v);
    for (TzdComponent* c : Page->Children()) {
        auto* band = dynamic_cast<TzdBand*>(c);
        if (!band || band->Vertical() != Vertical)
            continue;
        // Links and shift trees are reset on every band of this orientation, including bands that
        // later take no place in the tree, so links from an earlier run do not survive.
        band->ShiftChildren.clear();
        buildShiftTree(band);
        band->SubBands.clear();
        band->HeaderBand = band->FooterBand = band->GroupBand = nullptr;
        band->HasVBands = false;
        // A data band with no data set but a RowCount above zero takes its RowSource as its data
        // set. hasDataSet is then true for it and it can join the tree.
        if (auto* d = dynamic_cast<TzdDataBand*>(band); d && !d->DataSet() && d->RowCount() > 0) {
            d->SetDataSet(d->RowSource());
            d->RowSource()->Initialize();
        }
        // When spreading gives a horizontal band vertical bands, its shift tree is built again so
        // that it takes them in.
        if (!Vertical && !dynamic_cast<TzdOverlay*>(band)) {
            spreadOverVerticalBands(verticals, band);
            if (band->HasVBands) {
                band->ShiftChildren.clear();
                buildShiftTree(band);
            }
        }
        const int kind = band->GetKindIndex();
        // Bands whose kind index lies outside 4 to 13 take no place in the tree and get no error.
        if (kind < 4 || kind > 13)
            continue;
        // Horizontal bands are ordered by Top and vertical bands by Left. A band whose key is
        // already taken is dropped without an error. For example, bands at Top 2.001 and 2.004
        // both give key 200, and only the first one found stays.
        const long long key = orderKey(Vertical ? band->Left() : band->Top());
        if (taken.insert(key).second)
            ordered.emplace_back(key, band);
    }
    // The keys are unique, so the order of work is simply by position.
    std::stable_sort(ordered.begin(), ordered.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<TzdBand*> work;
    for (auto& e : ordered)
        work.push_back(e.second);
    auto text = [](const char* key) { return zdGetResources()->GetText(QString::fromLatin1(key)); };
    auto isGroupHeader = [](TzdBand* b) { return dynamic_cast<TzdGroupHeader*>(b) != nullptr; };
    auto isGroupFooter = [](TzdBand* b) { return dynamic_cast<TzdGroupFooter*>(b) != nullptr; };
    auto isData = [](TzdBand* b) { return dynamic_cast<TzdDataBand*>(b) != nullptr; };

    // Groups: a run of group headers belongs to the next data band.
    for (size_t i = 0; i < work.size();) {
        if (!isGroupHeader(work[i])) {
            ++i;
            continue;
        }
        TzdBand* h = work[i];
        h->SubBands.push_back(h);
        size_t j = i + 1;
        while (j < work.size() && isGroupHeader(work[j]))
            h->SubBands.push_back(work[j++]);
        while (j < work.size() && !isData(work[j]))
            ++j;
        if (j < work.size())
            work[j]->GroupBand = h;
        else
            errors << text("enUnconnGroup") + u' ' + h->Name();
        i = j;
    }
    // Each group footer is paired with the nearest group header before it, and both are erased.
    // Scanning resumes at the header's old index. For example, [GH1, GH2, M, GF2, GF1] first pairs
    // GF2 with GH2, giving [GH1, M, GF1], then pairs GF1 with GH1, giving [M], so the innermost
    // pairs come first.
    for (size_t i = 0; i < work.size();) {
        if (!isGroupFooter(work[i])) {
            ++i;
            continue;
        }
        TzdBand* f = work[i];
        bool matched = false;
        for (size_t k = i; k-- > 0;)
            if (isGroupHeader(work[k])) {
                work[k]->FooterBand = f;
                work.erase(work.begin() + long(i));
                work.erase(work.begin() + long(k));
                i = k;
                matched = true;
                break;
            }
        if (!matched)
            ++i;
    }
    // Group headers still left are already linked through GroupBand and leave quietly; only
    // unpaired group footers are reported.
    for (size_t i = 0; i < work.size();) {
        if (isGroupHeader(work[i])) {
            work.erase(work.begin() + long(i));
        } else if (isGroupFooter(work[i])) {
            errors << text("enUnconnGFooter") + u' ' + work[i]->Name();
            work.erase(work.begin() + long(i));
        } else {
            ++i;
        }
    }
    // Headers and footers directly around their data band.
    for (size_t i = 0; i < work.size(); ++i) {
        if (!isData(work[i]))
            continue;
        TzdBand* d = work[i];
        if (i + 1 < work.size() && dynamic_cast<TzdFooter*>(work[i + 1])) {
            d->FooterBand = work[i + 1];
            work.erase(work.begin() + long(i) + 1);
        }
        if (i > 0 && dynamic_cast<TzdHeader*>(work[i - 1])) {
            d->HeaderBand = work[i - 1];
            work.erase(work.begin() + long(i) - 1);
            --i;
        }
    }
    // Any header or footer not next to a data band is reported and dropped.
    for (size_t i = 0; i < work.size();) {
        if (dynamic_cast<TzdHeader*>(work[i]) || dynamic_cast<TzdFooter*>(work[i])) {
            errors << text("enUnconnHeader") + u' ' + work[i]->Name();
            work.erase(work.begin() + long(i));
        } else {
            ++i;
        }
    }
    // Masters and their details, level by level.
    std::function<void(TzdBand*, size_t)> collect = [&](TzdBand* owner, size_t from) {
        const int ownerKind = owner->GetKindIndex();
        size_t i = from;
        while (i < work.size()) {
            TzdBand* b = work[i];
            const int kind = b->GetKindIndex();
            if (kind <= ownerKind)
                break;
            if (kind != ownerKind + 1) {
                ++i;
                continue;
            }
            if (hasDataSet(b))
                owner->SubBands.push_back(b);
            work.erase(work.begin() + long(i));
            if (!dynamic_cast<TzdDataBand6*>(b))
                collect(b, i);
        }
    };
    // Each master data band starts a tree. A master without a data set is left out of masters, but
    // its details are still taken out of work and linked to it.
    for (size_t i = 0; i < work.size();) {
        if (!dynamic_cast<TzdMasterData*>(work[i])) {
            ++i;
            continue;
        }
        TzdBand* m = work[i];
        if (hasDataSet(m))
            masters.push_back(m);
        work.erase(work.begin() + long(i));
        collect(m, i);
    }
    // Whatever is left could not be placed and is reported with its name.
    for (TzdBand* b : work)
        errors << text("enBandPos") + u' ' + b->Name();
    // Adding errors makes prepareRun's check fail, so the run stops before any data set is opened.
    if (!errors.isEmpty())
        report()->AddErrors(errors);
}

// Reports a data set used both by the report and by a page, or by a page or the report and one of
// the page's masters. A clash between the report and a page stops checking the remaining pages. A
// band clash stops checking that page's other bands.
bool TzdEngine::checkDataSets()
{
    TzdReport* r = report();
    QStringList errors;
    for (int i = 0; i < r->GetPageCount(); ++i) {
        auto* p = dynamic_cast<TzdReportPage*>(r->GetPageByIndex(i));
        if (!p)
            continue;
        if (r->DataSet() && r->DataSet() == p->DataSet()) {
            errors << QStringLiteral("Cannot use the same dataset for Report.DataSet and Page.DataSet");
            break;
        }
        for (TzdBand* b : p->HorizontalBands) {
            // The static cast holds because HorizontalBands holds only master data bands with a
            // data set.
            TzdDataSet* ds = static_cast<TzdDataBand*>(b)->DataSet();
            if (r->DataSet() && ds == r->DataSet()) {
                errors << QStringLiteral("Cannot use the same dataset for Report.DataSet and Band.DataSet");
                break;
            }
            if (p->DataSet() && ds == p->DataSet()) {
                errors << QStringLiteral("Cannot use the same dataset for Page.DataSet and Band.DataSet");
                break;
            }
        }
    }
    if (!errors.isEmpty())
        r->AddErrors(errors);
    return errors.isEmpty();
}

bool TzdEngine::runDialogs()
{
    TzdReport* r = report();
    // A set OnRunDialogs handler replaces the dialog pages altogether. It is called with a
    // one-element array holding true, and whatever the handler leaves in that element decides
    // whether the run goes on.
    if (const QString handler = r->OnRunDialogs.trimmed(); !handler.isEmpty()) {
        plat::Variant params = plat::VarArrayOf({plat::Variant(true)});
        r->RunScriptEventWithParams(handler, params);
        return plat::VarArrayGet(params, {0}).toBoolean();
    }
    for (int i = 0; i < r->GetPageCount(); ++i) {
        auto* d = dynamic_cast<TzdDialogPage*>(r->GetPageByIndex(i));
        if (!d || !d->Visible() || d->ChildCount() == 0)
            continue;
        // The RunDialogHandler hook, when set, shows the page instead of ShowModal. Pages that are
        // invisible or have no children are skipped.
        const int result = RunDialogHandler ? RunDialogHandler(d) : d->ShowModal();
        // A run stopped while its dialog was shown ends as after Cancel.
        if (result == 2 || terminated())
            return false;
    }
    return true;
}

void TzdEngine::mainPass(TzdReportPage* OnlyPage)
{
    // PassFirstPage lets pageStart record where this pass's first page lies.
    PassFirstPage = true;
    TzdDataSet* ds = report()->DataSet();
    if (!ds) {
        printAllPages(OnlyPage);
        return;
    }
    // With a report data set, every report page is printed once per record; an empty data set
    // prints nothing. Without one, the pages are printed once.
    ds->First();
    while (!ds->Eof() && !terminated()) {
        printAllPages(OnlyPage);
        ds->Next();
    }
}

void TzdEngine::printAllPages(TzdReportPage* OnlyPage)
{
    // OnlyPage is printed even when it is invisible; printPage sends a subreport page to
    // printEmbeddedPage.
    if (OnlyPage) {
        CurrentPage = OnlyPage;
        printPage(OnlyPage);
        PassFirstPage = false;
        return;
    }
    TzdReport* r = report();
    for (int i = 0; i < r->GetPageCount() && !terminated(); ++i) {
        auto* p = dynamic_cast<TzdReportPage*>(r->GetPageByIndex(i));
        if (!p)
            continue;
        CurrentPage = p;
        if (!p->BelongsToSubreport() && p->Visible())
            printPage(p);
        // Cleared after the first report page whether it printed or not, so RunFirstPageIndex is
        // recorded only when that page starts one.
        PassFirstPage = false;
    }
}

void TzdEngine::printPage(TzdReportPage* Page)
{
    if (Page->BelongsToSubreport()) {
        printEmbeddedPage(Page);
        return;
    }
    // PageStartClean lets newPageOutput mark the title as printed.
    PageStartClean = true;
    runEvent(Page->OnBeforePrint, Page);
    // A page with a data set prints one instance per record. Otherwise it prints PageCount()
    // instances, and with zero it prints none, though its events still run.
    if (TzdDataSet* ds = Page->DataSet()) {
        ds->First();
        while (!ds->Eof() && !terminated()) {
            printPageInstance(Page);
            ds->Next();
        }
    } else {
        for (int i = 0; i < Page->PageCount() && !terminated(); ++i)
            printPageInstance(Page);
    }
    runEvent(Page->OnAfterPrint, Page);
}

bool TzdEngine::bandHasData(TzdBand* Band)
{
    auto* d = static_cast<TzdDataBand*>(Band);
    // A data band has data when it prints even with empty details, when it has no details, or when
    // some detail has a record that itself has data. The search moves the details' data sets,
    // leaving each at the record found or at Eof. Every band reached must be a data band with a
    // data set, as the tree guarantees.
    if (d->PrintIfDetailEmpty || Band->SubBands.empty())
        return true;
    for (TzdBand* detail : Band->SubBands) {
        TzdDataSet* ds = static_cast<TzdDataBand*>(detail)->DataSet();
        ds->First();
        while (!ds->Eof()) {
            if (bandHasData(detail))
                return true;
            ds->Next();
        }
    }
    return false;
}

bool TzdEngine::pageHasData(TzdReportPage* Page)
{
    // A page without masters has no data. Each master's OnMasterDetail runs before its data set is
    // examined, even after data has been found. The data set is left at its first record with
    // data, or at Eof.
    bool found = false;
    for (TzdBand* b : Page->HorizontalBands) {
        auto* d = static_cast<TzdDataBand*>(b);
        runEvent(d->OnMasterDetail, d);
        TzdDataSet* ds = d->DataSet();
        ds->First();
        while (!ds->Eof() && !found) {
            if (bandHasData(b))
                found = true;
            else
                ds->Next();
        }
    }
    return found;
}

void TzdEngine::printPageInstance(TzdReportPage* Page)
{
    // An empty page is printed only when both the page and the engine options allow it.
    const bool printEmpty = Page->PrintIfEmpty && report()->EngineOptions()->PrintIfEmpty;
    if (!pageHasData(Page) && !printEmpty)
        return;
    pageStart(Page);
    showPageObjects(Page);
    // Only one build runs: the report's native callback, else the page's script handler, else the
    // data loop over the masters.
    if (report()->OnManualBuild)
        report()->OnManualBuild(Page);
    else if (!Page->OnManualBuild.trimmed().isEmpty())
        runEvent(Page->OnManualBuild, Page);
    else
        DataLoop(Page->HorizontalBands);
    // FinishingPage marks the completion of the last page of this instance, which decides the
    // summary and the last-page footer rules.
    FinishingPage = true;
    if (Page->EndlessHeight || Page->EndlessWidth) {
        // An endless page is exactly as high as what was printed plus its footers. For example,
        // footers of 50 and CurY 700 give 750.
        if (Page->EndlessHeight)
            PageHeight = PageFootersHeight() + CurY;
        updateEndlessSize();
    }
    CompletePage();
    FinishingPage = false;
}

void TzdEngine::updateEndlessSize()
{
    TzdReportPage* p = CurrentPage;
    // Margins and paper sizes are multiplied by zd01cm, while PageWidth and GetPageHeight are
    // already in engine units. For example, an endless height of 750 with top and bottom margins
    // of 10 each gives 750 + 20 * zd01cm.
    const long double h = p->EndlessHeight ? GetPageHeight() + (p->TopMargin + p->BottomMargin) * zd01cm
                                           : p->PaperHeight() * zd01cm;
    const long double w = p->EndlessWidth ? p->LeftMargin * zd01cm + PageWidth + p->RightMargin * zd01cm
                                          : p->PaperWidth() * zd01cm;
    if (TzdPreviewPages* pp = concreteStore(store()))
        pp->SetEndlessPageSize(p, h, w);
}

void TzdEngine::showPageObjects(TzdReportPage* Page)
{
    // Views placed directly on the page, outside any band, are gathered here.
    std::vector<TzdComponent*> loose;
    for (TzdComponent* c : Page->Children())
        if (!dynamic_cast<TzdBand*>(c) && dynamic_cast<TzdView*>(c))
            loose.push_back(c);
    if (loose.empty())
        return;
    // The band stands on the page while it is shown, so that its objects
    // still find their report (expressions, data, script events).
    TzdNullBand band(nullptr);
    // The temporary band covers the whole printable area, so the loose objects keep their page
    // positions.
    band.SetBounds(0, 0, PageWidth, GetPageHeight());
    band.SetParent(Page);
    for (TzdComponent* c : loose)
        c->SetParent(&band);
    // The objects go back to the page and the band leaves it on both paths, before the band on the
    // stack is destroyed.
    const auto giveBack = [&] {
        for (TzdComponent* c : loose)
            c->SetParent(Page);
        band.SetParent(nullptr);
    };
    const long double y = CurY;
    try {
        band.AlignChildren();
        ShowBand(&band);
    } catch (...) {
        giveBack();
        throw;
    }
    // CurY is restored, so the loose objects take no room from the bands printed after them.
    CurY = y;
    giveBack();
}

void TzdEngine::pageStart(TzdReportPage* Page)
{
    TzdBand* title = Page->FirstBandOfClass(TzdReportTitle::StaticClass());
    TzdBand* header = Page->FirstBandOfClass(TzdPageHeader::StaticClass());
    m_headerList.Clear();
    // The title and the page header can each be nullptr; newPageOutput skips such items.
    if (Page->TitleBeforeHeader) {
        m_headerList.Add(title, false, 0);
        m_headerList.Add(header, false, 0);
    } else {
        m_headerList.Add(header, false, 0);
        m_headerList.Add(title, false, 0);
    }
    // The printable area is the paper minus its margins, converted by zd01cm.
    PageHeight = (Page->PaperHeight() - Page->TopMargin - Page->BottomMargin) * zd01cm;
    PageWidth = (Page->PaperWidth() - Page->LeftMargin - Page->RightMargin) * zd01cm;
    CurX = 0;
    CurY = 0;
    CurColumn = 1;
    ColumnLeft = 0;
    VHostBand = nullptr;
    FirstPage = true;
    FinishingPage = false;
    store()->Outline()->LevelRoot();
    if (Page->ResetPageNumbers)
        store()->CloseLogicalPageGroup();
    // A page printed on the previous page goes on at the content bottom of the column at the
    // stored X on the last page. The stored column state is kept only when the page has several
    // columns and no title is to be shown there.
    if (store()->GetPageCount() > 0 && Page->PrintOnPreviousPage) {
        store()->CurPageIndex = store()->GetPageCount() - 1;
        int column = 0;
        long double x = 0;
        if (TzdPreviewPages* pp = concreteStore(store()))
            pp->ReadColumnState(column, x);
        const bool fresh = Page->Columns() < 2 || (title && Page->ShowTitleOnPreviousPage);
        if (fresh) {
            column = 0;
            x = 0;
        }
        CurX = x;
        CurY = store()->ContentBottom(CurX);
        if (column != 0)
            CurColumn = column;
        else
            ColumnTop = CurY;
        // The title leaves the list so later pages of this instance do not repeat it.
        m_headerList.Remove(title);
        if (fresh) {
            // While the title is shown, CurColumn equals the page's column count, with at least 1;
            // afterwards the columns start below it.
            CurColumn = std::max(1, Page->Columns());
            ShowBandOfClass(TzdReportTitle::StaticClass());
            CurColumn = 1;
            ColumnTop = CurY;
        }
    } else {
        // A new page prints the overlay and the header list, the title included.
        newPageOutput();
        ColumnTop = CurY;
    }
    if (PassFirstPage)
        store()->RunFirstPageIndex = store()->CurPageIndex;
    // The column header is shown now and then added to the list, so that later pages and columns
    // repeat it; the title, already printed, is taken out.
    ShowBandOfClass(TzdColumnHeader::StaticClass());
    m_headerList.Add(Page->FirstBandOfClass(TzdColumnHeader::StaticClass()), false, 0);
    m_headerList.Remove(title);
    pageOutline();
}

void TzdEngine::pageOutline()
{
    // An empty OutlineText adds no item. Otherwise the text is calculated with the page as the
    // active object and added at the root level.
    if (CurrentPage->OutlineText.isEmpty())
        return;
    store()->Outline()->LevelRoot();
    setActive(CurrentPage->Name());
    store()->Outline()->AddItem(plat::VarToStr(report()->Calc(CurrentPage->OutlineText)), 0);
}

void TzdEngine::newPageOutput()
{
    // Each page starts with no footer reserve; CompletePage sets it again for a last page.
    FooterReserve = 0;
    store()->AddPage(CurrentPage);
    // Counts opened pages, so the header loop can tell whether showing a header opened a page
    // through a nested call.
    ++m_pagesOpened;
    CurY = 0;
    // Pages to the right of vertical bands start again for every band
    // written there: their overlay prints once.
    if (auto* overlay = static_cast<TzdOverlay*>(CurrentPage->FirstBandOfClass(TzdOverlay::StaticClass()));
        overlay && !overlay->PrintOnTop && !(Segmenting && store()->BandOnCurrentPage(overlay)))
        ShowBand(overlay);
    CurY = 0;
    ColumnTop = 0;
    // Each header sets CurX to its item's Left, so the caller's X is restored at the end.
    const long double savedX = CurX;
    // A page opened while a band of the list is shown keeps the flags of that
    // band when it is done.
    const bool printingHeaders = PrintingHeaders, pageHeaderPrinting = PageHeaderPrinting;
    int i = 0;
    for (; i < m_headerList.Count(); ++i) {
        TzdHeaderListItem* item = m_headerList.Items(i);
        TzdBand* band = item->Band;
        CurX = item->Left;
        // Empty items and the band that asked for this new page are passed over.
        if (!band || band == StartNewPageBand)
            continue;
        // This band broke the page it was shown on: it goes on here, below
        // the bands before it, and the bands after it follow it.
        if (std::find(m_headersShowing.begin(), m_headersShowing.end(), item) != m_headersShowing.end())
            break;
        auto* pageHeader = dynamic_cast<TzdPageHeader*>(band);
        // A page header barred from the first page is replaced by its child, or skipped when it
        // has none or may not print its child while invisible.
        if (FirstPage && pageHeader && !pageHeader->PrintOnFirstPage) {
            if (!pageHeader->PrintChildIfInvisible)
                continue;
            band = pageHeader->Child();
            if (!band)
                continue;
        }
        const bool isHeader = dynamic_cast<TzdHeader*>(band) != nullptr;
        // While a keep block is in progress, data headers (in header mode) and keep-marked items
        // are skipped, unless footer mode is on.
        if (!KeepFooterMode && ((isHeader && KeepHeaderMode) || (item->InKeep && KeepActive)))
            continue;
        if (VerticalBreak && (isHeader || dynamic_cast<TzdGroupHeader*>(band)))
            continue;
        if (isHeader && band == PageBreakBand)
            continue;
        // The band's own line counters are in force while it prints, and the caller's are restored
        // afterwards.
        const int line = CurLine, through = CurLineThrough;
        CurLine = band->LineN;
        CurLineThrough = band->LineThrough;
        PrintingHeaders = true;
        PageHeaderPrinting = pageHeader != nullptr;
        const bool isTitle = dynamic_cast<TzdReportTitle*>(band) != nullptr;
        // The title item is cleared before the title is shown, so it prints once even when showing
        // it breaks the page.
        if (isTitle)
            item->Band = nullptr;
        const int pages = m_pagesOpened;
        const bool overflow = band->Overflow;
        // Overflow is on while the band is shown and is restored on both paths.
        band->Overflow = true;
        m_headersShowing.push_back(item);
        try {
            ShowBand(band);
        } catch (...) {
            m_headersShowing.pop_back();
            PrintingHeaders = printingHeaders;
            PageHeaderPrinting = pageHeaderPrinting;
            band->Overflow = overflow;
            throw;
        }
        m_headersShowing.pop_back();
        band->Overflow = overflow;
        const bool brokePage = m_pagesOpened != pages;
        // Columns start below the page header and its child bands, on every
        // page as on the first, which sets it below them as well.
        if (pageHeader)
            ColumnTop = CurY;
        if (isTitle && PageStartClean && band->Visible())
            TitlePrinted = true;
        PrintingHeaders = printingHeaders;
        PageHeaderPrinting = pageHeaderPrinting;
        CurLine = line;
        CurLineThrough = through;
        // The new page printed the list up to where it stopped.
        if (brokePage)
            i = std::max(i, m_headersPrinted - 1);
    }
    // Records how far this call got, which an outer call reads after a page break.
    m_headersPrinted = i;
    CurX = savedX;
}

void TzdEngine::outputFooterLike(TzdBand* Band, bool PageFooterRules)
{
    // The band is prepared and given no stretching: its StretchedHeight is its Height.
    prepareBand(Band);
    Band->StretchedHeight = Band->Height();
    try {
        bool suppressed = false;
        // A page footer is suppressed on the first page when it may not print there, and on the
        // last page when it may not print there, except while the summary is printing.
        if (PageFooterRules)
            if (auto* f = dynamic_cast<TzdPageFooter*>(Band))
                suppressed = (FirstPage && !f->PrintOnFirstPage)
                             || (FinishingPage && !f->PrintOnLastPage && !SummaryPrinting);
        if (Band->Visible() && !suppressed) {
            if (FinalPass)
                Band->MakeFillObject();
            // With page rules, the band is placed at X 0 and not added again when it is already on
            // the current page; otherwise it is placed at the current column's offset. CurY moves
            // on in both cases.
            if (!PageFooterRules || !store()->BandOnCurrentPage(Band)) {
                Band->SetLeft(PageFooterRules ? 0 : CurX - ColumnLeft);
                Band->SetTop(CurY);
                store()->AddObject(Band);
            }
            CurY += Band->Height();
        }
        // afterPrint runs on both paths. Aggregates restart for the band whenever it was not
        // suppressed, even when it is invisible.
        afterPrint(Band);
        if (!suppressed)
            m_aggregates->RestartFor(Band);
    } catch (...) {
        afterPrint(Band);
        throw;
    }
}

void TzdEngine::CompletePage()
{
    TzdReportPage* p = CurrentPage;
    // Pages turned for vertical bands are completed once per host band:
    // their column footer would print at every one.
    if (!SummaryPrinting && !Segmenting)
        if (TzdBand* cf = p->FirstBandOfClass(TzdColumnFooter::StaticClass()))
            outputFooterLike(cf, false);
    // A page that is not the last one sends printing back to the first column.
    if (!FinishingPage) {
        CurX = ColumnLeft;
        CurColumn = 1;
    }
    // A multi-column page keeps its column state, which PrintOnPreviousPage and the second pass
    // read.
    if (p->Columns() > 1)
        if (TzdPreviewPages* pp = concreteStore(store()))
            pp->WriteColumnState(CurColumn, CurX, false);
    if (FinishingPage && !SummaryPrinting) {
        // SummaryPrinting stops a page break inside the summary from showing the summary again
        // through the nested CompletePage, and keeps the last-page footer rules apart. It is reset
        // when showing fails.
        SummaryPrinting = true;
        const long double before = CurY;
        try {
            ShowBandOfClass(TzdReportSummary::StaticClass());
        } catch (...) {
            SummaryPrinting = false;
            throw;
        }
        // On an endless page the summary's height is added to the page.
        if (p->FirstBandOfClass(TzdReportSummary::StaticClass()) && p->EndlessHeight) {
            PageHeight += CurY - before;
            updateEndlessSize();
        }
        SummaryPrinting = false;
    }
    if (auto* pf = static_cast<TzdPageFooter*>(p->FirstBandOfClass(TzdPageFooter::StaticClass()))) {
        // The page footer sits at the bottom. For example, a page height of 1000 and a footer of
        // 40 put it at 960. On a last page that prints it, FooterReserve takes its height, which
        // FreeSpace then uses.
        CurY = GetPageHeight() - pf->Height();
        FooterReserve = (FinishingPage && pf->PrintOnLastPage && !SummaryPrinting) ? pf->Height() : 0;
        outputFooterLike(pf, true);
    }
    if (auto* overlay = static_cast<TzdOverlay*>(p->FirstBandOfClass(TzdOverlay::StaticClass()));
        overlay && overlay->PrintOnTop) {
        // An overlay on top prints last, at Y 0, over the content.
        CurY = 0;
        outputFooterLike(overlay, true);
    }
    FirstPage = false;
}

void TzdEngine::requirePage(const char* Operation) const
{
    // NewPage, NewColumn and FreeSpace all need a started page.
    if (!CurrentPage)
        throw plat::EInvalidOperation(
            QStringLiteral("Cannot call %1 before the engine has started a page").arg(QLatin1String(Operation)));
}

void TzdEngine::NewPage()
{
    requirePage("NewPage");
    // A keep block is given up when it, plus its band, would not fit even on an empty page; for a
    // group header the band measured is the last band printed. For example, with a page height of
    // 1000, footers of 50 and headers of 100 the room is 850, and CurY 900, KeepStartY 300 and h
    // 300 give 900 > 850. The block then stays, and a group header is registered again for
    // reprinting.
    if (KeepBand) {
        long double h = KeepBand->Height();
        if (dynamic_cast<TzdGroupHeader*>(KeepBand) && LastBand)
            h = LastBand->Height();
        if (CurY - KeepStartY + h > PageHeight - PageFootersHeight() - PageHeadersHeight()) {
            KeepActive = false;
            m_aggregates->KeepClose();
            if (dynamic_cast<TzdGroupHeader*>(KeepBand)) {
                RemoveReprintHeader(KeepBand);
                AddReprintHeader(KeepBand);
            }
        }
    }
    KeepTakenHeader = nullptr;
    // An active keep block is cut from the page to be pasted on the next one, and in footer mode
    // the last band's values are taken back from the aggregates. When something is left above CurY
    // after the cut, the last band's kept header leaves the reprint list and returns after the
    // paste.
    if (KeepActive) {
        if (KeepFooterMode)
            m_aggregates->TakeBackLast(KeepBand);
        store()->CutObjectsFrom(KeepCutPosition);
        auto* d = dynamic_cast<TzdDataBand*>(LastBand);
        if (std::fabs(double(store()->ContentBottom(0) - CurY)) >= double(kTolerance) && d && d->KeepHeader
            && d->HeaderBand) {
            KeepTakenHeader = d->HeaderBand;
            RemoveReprintHeader(KeepTakenHeader);
        }
    }
    // While the new page starts, newPageOutput skips the header of the band that broke the page.
    PageBreakBand = LastBand;
    CompletePage();
    // An endless page is resized to its content before the next page opens: width from PageWidth,
    // height from footers plus CurY, both converted back by zd01cm and given the margins. The page
    // is then set to paper format 256 and put back in the store.
    if (CurrentPage->EndlessHeight) {
        const int last = store()->GetPageCount() - 1;
        if (TzdReportPage* page = store()->GetPage(last)) {
            page->SetPaperWidth(PageWidth / zd01cm + CurrentPage->LeftMargin + CurrentPage->RightMargin);
            page->SetPaperHeight((PageFootersHeight() + CurY) / zd01cm + CurrentPage->TopMargin
                                 + CurrentPage->BottomMargin);
            page->SetPaperFormat(256, page->PaperWidth(), page->PaperHeight());
            store()->ReplacePage(last, page);
        }
    }
    newPageOutput();
    PageBreakBand = nullptr;
    if (KeepActive) {
        m_aggregates->KeepClose();
        // The block goes back where its band prints on the new page: the
        // current column of the page, or the place of the subreport that
        // printed it.
        pasteKeepBlock(CurX, false);
        if (KeepFooterMode)
            m_aggregates->AddValues(KeepBand, 0);
        if (KeepTakenHeader) {
            AddReprintHeader(KeepTakenHeader);
            KeepTakenHeader = nullptr;
        }
    }
    // The keep state is cleared whether or not a block was moved.
    KeepActive = false;
    KeepHeaderMode = false;
    KeepStartY = 0;
    // The page's outline item is added again unless the break is a vertical one.
    if (!VerticalBreak)
        pageOutline();
}

void TzdEngine::pasteKeepBlock(long double X, bool SamePage)
{
    PasteY = CurY;
    // The store position before pasting, from which the concrete store measures the bottom of the
    // pasted bands.
    const int blockStart = store()->CurrentPosition();
    store()->PasteCutObjects(X, CurY);
    PastePage = store()->CurPageIndex;
    // A block moved to the next column stays on its page: its outline items
    // and anchors keep their page numbers.
    const int pageDelta = SamePage ? 0 : 1;
    TzdXMLItem* from = KeepOutlineItem;
    auto* outline = dynamic_cast<TzdOutline*>(store()->Outline());
    if (from) {
        if (outline)
            outline->ShiftItemsAfter(from, int(std::nearbyint(double(CurY))), pageDelta);
        else
            store()->Outline()->ShiftFollowingItems(from, int(std::nearbyint(double(CurY))));
    }
    if (TzdPreviewPages* pp = concreteStore(store()))
        pp->MoveAnchorsDown(KeepAnchorIndex, std::nearbyint(double(CurY)), pageDelta);
    else
        store()->MoveAnchorsDown(KeepAnchorIndex, std::nearbyint(double(CurY)));
    // Printing goes on under the block itself: at X 0 the page's content
    // bottom would also take in a subreport printed beside this one.
    if (TzdPreviewPages* pp = concreteStore(store()))
        CurY = std::max(CurY, pp->BandsBottomFrom(blockStart));
    else
        CurY = store()->ContentBottom(X);
}

long double TzdEngine::columnX(int Column)
{
    // Column is counted from 1. Its position text is read as a number and multiplied by zd01cm.
    // For example, positions "0" and "9.5" give column 2 at 9.5 * zd01cm. A column outside the
    // list throws.
    zd::TStringList* positions = CurrentPage->ColumnPositions();
    if (Column < 1 || Column > positions->Count())
        throw plat::Exception(QStringLiteral("Page %1 has %2 column positions for column %3")
                                  .arg(CurrentPage->Name())
                                  .arg(positions->Count())
                                  .arg(Column));
    return zd::readFloat(positions->Strings(Column - 1).toUtf8()) * zd01cm;
}

void TzdEngine::NewColumn()
{
    requirePage("NewColumn");
    // Past the last column, a new page takes the place of a new column.
    if (CurColumn >= CurrentPage->Columns()) {
        NewPage();
        return;
    }
    // The keep block is cut, and CurY goes back to the content bottom of the current column.
    if (KeepActive) {
        if (KeepFooterMode)
            m_aggregates->TakeBackLast(KeepBand);
        store()->CutObjectsFrom(KeepCutPosition);
        CurY = store()->ContentBottom(CurX);
    }
    PageBreakBand = LastBand;
    if (TzdBand* cf = CurrentPage->FirstBandOfClass(TzdColumnFooter::StaticClass()))
        outputFooterLike(cf, false);
    // The X is read before CurColumn changes, so a missing column position throws with the column
    // unchanged.
    const long double x = columnX(CurColumn + 1);
    ++CurColumn;
    CurY = ColumnTop;
    // At the new column's top, every header chain on the list is printed again, except page
    // headers, the breaking band, keep-marked items and, in keep header mode, all of them.
    for (int i = 0; i < m_headerList.Count(); ++i) {
        TzdHeaderListItem* item = m_headerList.Items(i);
        CurX = item->Left + x;
        TzdBand* band = item->Band;
        if (!band || dynamic_cast<TzdPageHeader*>(band) || band == PageBreakBand || item->InKeep || KeepHeaderMode)
            continue;
        printHeaderChain(band);
    }
    CurX = ColumnLeft + x;
    PageBreakBand = nullptr;
    if (KeepActive) {
        m_aggregates->KeepClose();
        // The block stays on the same page, so outline items and anchors keep their page numbers.
        pasteKeepBlock(CurX, true);
        if (KeepFooterMode)
            m_aggregates->AddValues(KeepBand, 0);
    }
    KeepActive = false;
    KeepHeaderMode = false;
}

void TzdEngine::printHeaderChain(TzdBand* Band)
{
    // Prints the band and its chain of children at the current X, with Overflow on while each one
    // prints. An invisible band ends the chain unless it may print its child while invisible.
    for (TzdBand* b = Band; b;) {
        b->Overflow = true;
        prepareBand(b);
        b->StretchedHeight = b->Height();
        try {
            if (b->Visible()) {
                b->SetLeft(CurX);
                b->SetTop(CurY);
                if (FinalPass)
                    b->MakeFillObject();
                store()->AddObject(b);
                CurY += b->Height();
            }
        } catch (...) {
            afterPrint(b);
            b->Overflow = false;
            throw;
        }
        afterPrint(b);
        b->Overflow = false;
        if (!b->Visible() && !b->PrintChildIfInvisible)
            break;
        b = b->Child();
    }
}

long double TzdEngine::FreeSpace()
{
    requirePage("FreeSpace");
    // An endless page reports room for 1000000 units.
    if (CurrentPage->EndlessHeight)
        return 1000000;
    // On a last page the reserve replaces the footers' height. For example, a page height of 1000,
    // footers of 60 and CurY 700 leave 240.
    if (FooterReserve != 0)
        return PageHeight - FooterReserve - CurY;
    return PageHeight - PageFootersHeight() - CurY;
}

long double TzdEngine::GetPageHeight()
{
    // An endless page grows with what is printed on it.
    if (CurrentPage && CurrentPage->EndlessHeight)
        return PageFootersHeight() + CurY;
    return PageHeight;
}

long double TzdEngine::PageHeadersHeight()
{
    long double h = 0;
    // Counts the column header and the page header together with their chains of children.
    // CurrentPage must be set.
    for (const plat::TClass* cls : {TzdColumnHeader::StaticClass(), TzdPageHeader::StaticClass()})
        for (TzdBand* b = CurrentPage->FirstBandOfClass(cls); b; b = b->Child())
            h += b->Height();
    return h;
}

long double TzdEngine::PageFootersHeight()
{
    long double h = 0;
    // Counts only the first column footer and page footer themselves, without their children.
    for (const plat::TClass* cls : {TzdColumnFooter::StaticClass(), TzdPageFooter::StaticClass()})
        if (TzdBand* b = CurrentPage->FirstBandOfClass(cls))
            h += b->Height();
    return h;
}

plat::Variant TzdEngine::EvaluateAggregate(const QString& Name, const QString& Expression, TzdBand* Band, int Flags)
{
    return m_aggregates->Evaluate(Name, Expression, Band, Flags);
}

// Registers the class with no members of its own.
PLAT_DEFINE_CLASS(TzdEngine, c) {}

void zd::startEngineUnit()
{
    // Scripts see the engine, outline and preview classes under the names of their custom base
    // classes.
    zd::registerScriptClass(TzdEngine::StaticClass(), QStringLiteral("TzdCustomEngine"));
    zd::registerScriptClass(TzdOutline::StaticClass(), QStringLiteral("TzdCustomOutline"));
    zd::registerScriptClass(zd::previewScriptClass(), QStringLiteral("TzdCustomPreview"));
    // The report creates its engine and its prepared pages through these.
    zdCreateEngine = createEngine;
    zdCreatePreviewPages = createPreviewPages;
    // What the prepared pages' mouse handling and the preview ask of a
    // report: its preparation, its stores and its events.
    zd::PreviewReportHooks& hooks = zd::previewReportHooks();
    // Each hook forwards to the report method of the same name. The preview pages it creates
    // belong to the caller.
    hooks.Prepare = [](TzdReport* Report, bool ClearLastReport) { return Report->Prepare(ClearLastReport); };
    hooks.PrepareSinglePage = [](TzdReport* Report, TzdReportPage* Page) { return Report->PrepareSinglePage(Page); };
    hooks.AttachPreviewPages = [](TzdReport* Report, TzdCustomPreviewPages* Pages) {
        Report->AttachPreviewPages(Pages);
    };
    hooks.ActivePreviewPages = [](TzdReport* Report) { return Report->ActivePreviewPages(); };
    hooks.CreatePreviewPages = [](TzdReport* Report) -> TzdCustomPreviewPages* {
        return new TzdPreviewPages(Report);
    };
    hooks.FireMouseEnter = [](TzdReport* Report, TzdView* View, bool& Refresh) {
        Report->FireMouseEnter(View, Refresh);
    };
    hooks.FireMouseLeave = [](TzdReport* Report, TzdView* View, bool& Refresh) {
        Report->FireMouseLeave(View, Refresh);
    };
    hooks.FireMouseUp = [](TzdReport* Report, TzdView* View, int X, int Y, plat::TMouseButton Button,
                           plat::TShiftState Shift, bool& Modified) {
        Report->FireMouseUp(View, X, Y, Button, Shift, Modified);
    };
    hooks.FirePreviewClick = [](TzdReport* Report, TzdView* View, plat::TMouseButton Button,
                                plat::TShiftState Shift, bool& Modified, bool DblClick) {
        Report->FirePreviewClick(View, Button, Shift, Modified, DblClick);
    };
    hooks.MouseOverObject = [](TzdReport* Report, TzdView* View) {
        // The mouse-over hook does nothing when the report has no handler set.
        if (Report->OnMouseOverObject)
            Report->OnMouseOverObject(View);
    };
}
