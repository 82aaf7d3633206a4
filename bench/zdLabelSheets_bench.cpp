// Label sheets of 10,000 records exported to PDF by zdreport, as the
// program exports them, against the same template prepared over the same
// records by `zdreport prepare --dump /dev/null` in the same run: the CPU
// of each whole process (all its threads), the ratio of the two, and the
// size of the PDF. The records are the data file benchmark's (a code of 13
// digits, Czech texts in the fields the sheets print); the sheets are the
// shipped Code 128 template with its band made 130 pixels high, so that
// eight rows fit an A4 sheet (3 × 8, 417 pages; `/0`), the shipped Code 128
// template itself (3 × 7, `/1`) and the shipped QR template (`/2`).

#include "ChildProcess.h"
#include "RecordFile.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <vector>

namespace {

using benchchild::besideThisProgram;
using benchchild::median;
using benchchild::childCpuSeconds;

constexpr int kRecords = 10000;

// The template of a case, written beside the records when it is derived
// from a shipped one; empty when the shipped template is missing.
QString sheetTemplate(int sheet)
{
    const QString code128 = besideThisProgram(QStringLiteral("Ses/Code128.zd3"));
    if (sheet == 1)
        return code128;
    if (sheet == 2)
        return besideThisProgram(QStringLiteral("Ses/QR.zd3"));
    QFile shipped(code128);
    if (!shipped.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = shipped.readAll();
    const QByteArray band = "Width=\"239.37\" Height=\"140\"";
    if (!text.contains(band))
        return {};
    text.replace(band, "Width=\"239.37\" Height=\"130\"");
    const QString path = benchrecords::benchFolder() + QStringLiteral("/Code128-3x8.zd3");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return {};
    return path;
}

void BM_LabelSheetPdfAgainstPrepare(benchmark::State& state)
{
    const QString zdreport = besideThisProgram(QStringLiteral("zdreport"));
    const QString templ = sheetTemplate(int(state.range(0)));
    if (templ.isEmpty() || !QFileInfo::exists(templ)) {
        state.SkipWithError("the shipped templates are missing beside the program");
        return;
    }
    const QString data = benchrecords::recordFile(kRecords);
    const QString pdf = benchrecords::benchFolder() + QStringLiteral("/labels-%1.pdf").arg(state.range(0));
    std::vector<double> pdfCpu, prepareCpu, ratio;
    for (auto _ : state) {
        const double exported = childCpuSeconds(zdreport, {QStringLiteral("--pdf"), pdf, QStringLiteral("--data"), data, templ});
        const double prepared = childCpuSeconds(
            zdreport, {QStringLiteral("prepare"), templ, QStringLiteral("--data"), data, QStringLiteral("--dump"),
                       QStringLiteral("/dev/null")});
        if (exported < 0 || prepared <= 0) {
            state.SkipWithError("zdreport failed");
            return;
        }
        state.SetIterationTime(exported);
        pdfCpu.push_back(exported);
        prepareCpu.push_back(prepared);
        ratio.push_back(exported / prepared);
    }
    state.counters["pdf_cpu_s"] = median(pdfCpu);
    state.counters["prepare_cpu_s"] = median(prepareCpu);
    state.counters["ratio"] = median(ratio);
    state.counters["MB"] = double(QFileInfo(pdf).size()) / 1e6;
}
BENCHMARK(BM_LabelSheetPdfAgainstPrepare)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kSecond);

} // namespace
