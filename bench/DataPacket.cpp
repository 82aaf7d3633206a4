// The record table's file at the generator's largest series (30000 codes):
// writing, reading, and appending the records through the table.
#include "ClientDataSet.h"
#include "DataPacket.h"

#include <benchmark/benchmark.h>

using namespace plat;

namespace {

// Each benchmark builds its table with fill, which sets the record table's field definitions,
// creates the data set and then appends count records through Append, field writes and Post. The
// append benchmark times that whole build. The write, read and filter benchmarks build the table
// once before their loop and time only their own step, and the read benchmark parses bytes this
// same table saved.
constexpr int kRecords = 30000;

void fill(TClientDataSet& table, int count)
{
    table.FieldDefs() = TClientDataSet::RecordTableDefs();
    table.CreateDataSet();
    for (int i = 0; i < count; ++i) {
        table.Append();
        // Field 1 is "8590" followed by the index padded to eight digits, so i = 42 gives
        // "859000000042"; field 2 holds a Czech letter and the characters <, & and >, which the
        // saved packet must carry escaped.
        table.Fields(1).SetAsString(QStringLiteral("8590%1").arg(i, 8, 10, QLatin1Char('0')));
        table.Fields(2).SetAsString(QString::fromUtf8("Šroub M%1 <&>").arg(i));
        table.Post();
    }
}

void BM_AppendRecords(benchmark::State& state)
{
    for (auto _ : state) {
        TClientDataSet table(nullptr);
        fill(table, int(state.range(0)));
        benchmark::DoNotOptimize(table.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendRecords)->Arg(kRecords)->Unit(benchmark::kMillisecond);

void BM_WritePacket(benchmark::State& state)
{
    TClientDataSet table(nullptr);
    fill(table, int(state.range(0)));
    for (auto _ : state) {
        const QByteArray bytes = table.SaveToBytes();
        // The size of each packet is known only after it is saved, so the byte count is added up
        // one iteration at a time.
        state.SetBytesProcessed(state.bytes_processed() + bytes.size());
    }
}
BENCHMARK(BM_WritePacket)->Arg(kRecords)->Unit(benchmark::kMillisecond);

void BM_ReadPacket(benchmark::State& state)
{
    TClientDataSet table(nullptr);
    fill(table, int(state.range(0)));
    const QByteArray bytes = table.SaveToBytes();
    for (auto _ : state) {
        TDataPacket packet = ReadDataPacket(bytes);
        benchmark::DoNotOptimize(packet.rows.Count());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadPacket)->Arg(kRecords)->Unit(benchmark::kMillisecond);

void BM_FilterView(benchmark::State& state)
{
    TClientDataSet table(nullptr);
    fill(table, int(state.range(0)));
    table.OnFilterRecord = TFilterRecordEvent(
        [](TClientDataSet* ds, bool& accept) { accept = ds->Fields(1).AsString().endsWith(u'7'); }, nullptr, nullptr);
    for (auto _ : state) {
        // Each timed pass switches the filter on, accepting only codes that end in 7, and then
        // back off, so both switches are counted in the figure.
        table.SetFiltered(true);
        table.SetFiltered(false);
    }
}
BENCHMARK(BM_FilterView)->Arg(kRecords)->Unit(benchmark::kMillisecond);

} // namespace
