// Select all (Ctrl+A, the Edit menu's command) in the designer window on a
// page of 1,000 to 20,000 memos: the selection reaches the workspace, the
// object inspector and the report tree, and the window paints it. Target:
// 20,000 objects selected in under 1 s. The time to watch is the CPU time
// (the machine may be shared); each case selects once. The counters split
// the real time into the command (select_ms) and the paint (paint_ms).
#include "../tests/DesignerTestUnits.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdDesgnForm.h"
#include "zdDesignerModel.h"

#include "BenchApplication.h"

#include <QAction>

#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

namespace {

// A report page holding Count memos of its own (no bands), laid out in
// rows that overlap further down: only their number matters here.
TzdReportPage* pageOfMemos(TzdReport& Report, int Count)
{
    auto* data = new TzdDataPage(&Report);
    data->SetName(QStringLiteral("Data"));
    data->SetParent(&Report);
    auto* page = new TzdReportPage(&Report);
    page->SetName(QStringLiteral("Page1"));
    page->SetParent(&Report);
    constexpr int kColumns = 25;
    for (int i = 0; i < Count; ++i) {
        auto* memo = new TzdMemoView(page);
        memo->SetParent(page);
        memo->SetName(QStringLiteral("Memo%1").arg(i + 1));
        memo->SetBounds(10 + (i % kColumns) * 28, 10 + (i / kColumns % 100) * 10, 26, 9);
    }
    return page;
}

void designerSelectAll(benchmark::State& state)
{
    bench::application();
    testunits::startDesignerUnits();
    const int count = int(state.range(0));
    TzdReport report;
    TzdReportPage* page = pageOfMemos(report, count);
    TzdDesignerForm form(new zd::DesignerModel(nullptr, &report, false), nullptr, true);
    form.resize(1000, 700);
    form.show();
    QCoreApplication::processEvents();
    QAction* selectAll = form.findChild<QAction*>(QStringLiteral("SelectAllCmd"));
    if (!selectAll) {
        state.SkipWithError("no SelectAllCmd");
        return;
    }
    double selectMs = 0, paintMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        selectAll->trigger();
        const auto selected = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        const auto painted = std::chrono::steady_clock::now();
        selectMs += std::chrono::duration<double, std::milli>(selected - start).count();
        paintMs += std::chrono::duration<double, std::milli>(painted - selected).count();
        state.PauseTiming();
        const size_t chosen = form.Model().Selection.size();
        // Back to the page alone for the next round.
        form.Model().SetSelection({page});
        form.syncFromModel();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (chosen != size_t(count)) {
            state.SkipWithError("not every object was selected");
            return;
        }
    }
    state.counters["objects"] = count;
    // The command itself and the paint of its result, real time.
    state.counters["select_ms"] = benchmark::Counter(selectMs, benchmark::Counter::kAvgIterations);
    state.counters["paint_ms"] = benchmark::Counter(paintMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(designerSelectAll)->Arg(1000)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
