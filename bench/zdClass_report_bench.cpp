// Loading a report template through the report document: a page of data
// bands holding ten text objects each, 10,000 and 20,000 objects. Loading
// grows with the object count, not its square; freeing the report is timed
// apart.

#include "Streams.h"
#include "zdClass.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_report.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Builds a report template in memory and returns its saved bytes. The template is one page that
// starts a new data band at every tenth object, so 10000 objects give 1000 bands; each band is
// placed 2 × i units down from its first object i, which puts consecutive bands 20 units apart,
// and holds ten memos spaced 70.5 units across. The static initializer starts the report unit once
// per process, before any report is made. BM_LoadReportTemplate times the load of those bytes into
// a fresh report and pauses while that report is freed. BM_FreeReport pauses during the load and
// times only the destruction, so each figure covers one side of the report's lifetime.
QByteArray makeReportTemplate(int objects)
{
    static const bool started = [] {
        zd::startReportUnit();
        return true;
    }();
    (void)started;
    TzdReport report;
    auto* page = new TzdReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    TzdMasterData* band = nullptr;
    for (int i = 0; i < objects; ++i) {
        if (i % 10 == 0) {
            band = new TzdMasterData(page);
            band->SetName(QStringLiteral("MasterData%1").arg(i / 10 + 1));
            band->SetBounds(0, i * 2, 718.1107L, 18.89765L);
        }
        auto* memo = new TzdMemoView(band);
        memo->SetName(QStringLiteral("Memo%1").arg(i + 1));
        memo->SetBounds(i % 10 * 70.5L, 0, 68.03154L, 18.89765L);
        memo->SetText(QString::fromUtf8("Kód: [zdDBDataset1.\"kod\"] – čárový kód %1").arg(i));
    }
    plat::TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.bytes();
}

void BM_LoadReportTemplate(benchmark::State& state)
{
    const QByteArray bytes = makeReportTemplate(int(state.range(0)));
    for (auto _ : state) {
        auto report = std::make_unique<TzdReport>();
        plat::TMemoryStream in(bytes);
        report->LoadFromStream(in);
        benchmark::DoNotOptimize(report->GetPageCount());
        state.PauseTiming();
        report.reset();
        state.ResumeTiming();
    }
    // Items are objects, so the rates at 10000 and 20000 can be compared directly to check that
    // loading grows linearly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadReportTemplate)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_FreeReport(benchmark::State& state)
{
    const QByteArray bytes = makeReportTemplate(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto report = std::make_unique<TzdReport>();
        plat::TMemoryStream in(bytes);
        report->LoadFromStream(in);
        state.ResumeTiming();
        report.reset();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FreeReport)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
