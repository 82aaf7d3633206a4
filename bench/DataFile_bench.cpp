// Opening the program's data file: the record table reads it the program's
// way (from the file to its rows), beside a plain XML parse and walk of the
// same file by pugixml; the same file opened in the main window (the
// counter peakRSS_MiB is the process's peak: run one size alone to read its
// own); and a table of many fields, read and then printed by a report
// through the report list's components.

#include "BenchApplication.h"
#include "ClientDataSet.h"
#include "CodePage.h"
#include "DataPacket.h"
#include "Hlavni_f.h"
#include "LabelReport.h"
#include "RecordFile.h"
#include "Sestavy_f.h"
#include "zdDBSet.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#ifdef SORVAMET_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

#include <cstring>
#include <memory>

#include <sys/resource.h>

namespace {

double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

using benchrecords::recordFile;

void dataFileOpen(benchmark::State& state)
{
    const QString path = recordFile(int(state.range(0)));
    for (auto _ : state) {
        auto table = std::make_unique<plat::TClientDataSet>(nullptr);
        table->SetFileName(path);
        table->Open();
        benchmark::DoNotOptimize(table->RecordCount());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
    state.counters["records/s"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(dataFileOpen)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

#ifdef SORVAMET_HAVE_PUGIXML
// The reference: the file parsed in place and every attribute of every row
// visited.
void dataFilePugixml(benchmark::State& state)
{
    const QString path = recordFile(int(state.range(0)));
    const QByteArray name = QFile::encodeName(path);
    for (auto _ : state) {
        auto doc = std::make_unique<pugi::xml_document>();
        if (!doc->load_file(name.constData()))
            state.SkipWithError("pugixml could not parse the file");
        size_t characters = 0;
        for (pugi::xml_node row : doc->child("DATAPACKET").child("ROWDATA").children("ROW"))
            for (pugi::xml_attribute a : row.attributes())
                characters += std::strlen(a.name()) + std::strlen(a.value());
        benchmark::DoNotOptimize(characters);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(dataFilePugixml)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
#endif

// The main window's "Otevřít soubor" path: the table, the grid, the status.
void dataFileOpenInMainWindow(benchmark::State& state)
{
    bench::application();
    const QString path = recordFile(int(state.range(0)));
    QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toLocal8Bit());
    THlavni window(folder.path());
    window.show();
    for (auto _ : state) {
        window.OtevritSoubor(path);
        benchmark::DoNotOptimize(window.ClientDataSet1->RecordCount());
        state.PauseTiming();
        window.Akce_ZavritExecute();
        state.ResumeTiming();
    }
    state.counters["peakRSS_MiB"] = peakRssMiB();
}
BENCHMARK(dataFileOpenInMainWindow)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- many fields

// A data file of Count text fields "f0" ... over three records.
QByteArray manyFieldsPacket(int Count)
{
    QByteArray xml = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    for (int i = 0; i < Count; ++i)
        xml += "<FIELD attrname=\"f" + QByteArray::number(i) + "\" fieldtype=\"string\" WIDTH=\"20\"/>";
    xml += "</FIELDS><PARAMS/></METADATA><ROWDATA>";
    for (int r = 0; r < 3; ++r) {
        xml += "<ROW";
        for (int i = 0; i < Count; i += 97)
            xml += " f" + QByteArray::number(i) + "=\"r" + QByteArray::number(r) + "\"";
        xml += "/>";
    }
    return xml + "</ROWDATA></DATAPACKET>";
}

void manyFieldsOpen(benchmark::State& state)
{
    const QByteArray bytes = manyFieldsPacket(int(state.range(0)));
    for (auto _ : state) {
        plat::TClientDataSet table(nullptr);
        table.LoadFromBytes(bytes);
        benchmark::DoNotOptimize(table.FieldCount());
    }
}
BENCHMARK(manyFieldsOpen)->Arg(10000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same file opened in the main window: the table and a grid of as
// many columns.
void manyFieldsOpenInMainWindow(benchmark::State& state)
{
    bench::application();
    QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toLocal8Bit());
    const QString path = folder.filePath(QStringLiteral("pole.xml"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(manyFieldsPacket(int(state.range(0)))) < 0)
            std::abort();
    }
    THlavni window(folder.path());
    window.show();
    for (auto _ : state) {
        window.OtevritSoubor(path);
        benchmark::DoNotOptimize(window.ClientDataSet1->FieldCount());
        state.PauseTiming();
        window.Akce_ZavritExecute();
        state.ResumeTiming();
    }
}
BENCHMARK(manyFieldsOpenInMainWindow)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// A listing of the first, a middle and the last field, loaded and prepared
// by the report list's own components over the table.
void manyFieldsPrepare(benchmark::State& state)
{
    benchlabels::startUnits();
    const int count = int(state.range(0));
    plat::TClientDataSet table(nullptr);
    table.LoadFromBytes(manyFieldsPacket(count));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("pole.zd3"));
    {
        plat::TComponent host(nullptr);
        auto* adapter = new TzdDBDataset(&host);
        adapter->SetName(QStringLiteral("zdDBDataset1"));
        TzdReport r(&host);
        r.DataSets()->AddDataSet(adapter);
        auto* page = new TzdReportPage(&r);
        page->SetParent(&r);
        page->SetName(QStringLiteral("Page1"));
        auto* band = new TzdMasterData(page);
        band->SetParent(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 20, 700, 20);
        band->SetDataSet(adapter);
        const int fields[] = {0, (count / 2) / 97 * 97, count - 1};
        for (int i = 0; i < 3; ++i) {
            auto* memo = new TzdMemoView(band);
            memo->SetParent(band);
            memo->SetName(QStringLiteral("Memo%1").arg(i + 1));
            memo->SetBounds(i * 200, 0, 190, 18);
            memo->SetText(QStringLiteral("[zdDBDataset1.\"f%1\"]").arg(fields[i]));
        }
        r.SaveToFile(file);
    }
    TKomponentySestav parts(&table, folder.path() + u'/');
    TzdReport& report = *parts.zdReport1;
    if (!report.LoadFromFile(file, true))
        state.SkipWithError("the template does not load");
    report.EngineOptions()->NewSilentMode = simSilent;
    for (auto _ : state)
        if (!report.Prepare())
            state.SkipWithError(report.ErrorList().join(u'\n').toUtf8().constData());
}
BENCHMARK(manyFieldsPrepare)->Arg(10000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
