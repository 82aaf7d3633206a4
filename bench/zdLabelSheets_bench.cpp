// Label sheets of 10,000 records exported to PDF by zdreport, as the
// program exports them, against the same template prepared over the same
// records by `zdreport prepare --dump /dev/null` in the same run: the CPU
// of each whole process (all its threads), the ratio of the two, and the
// size of the PDF. The records are the data file benchmark's (a code of 13
// digits, Czech texts in the fields the sheets print); the sheets are the
// shipped Code 128 template with its band made 130 pixels high, so that
// eight rows fit an A4 sheet (3 × 8, 417 pages; `/0`), the shipped Code 128
// template itself (3 × 7, `/1`) and the shipped QR template (`/2`); and the
// wall time of the QR sheets against the Code 128 sheets.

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
using benchchild::runChild;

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

// The shipped QR template's sheets against the shipped Code 128 template's,
// both over the same 10,000 records and exported by `zdreport --pdf`, run
// in turn so that each pair meets the same machine: the wall time of each
// whole process (the exporting thread lays the pages out, the image
// workers paint and compress the symbols), their CPU, the QR sheets' peak
// memory, and the medians of the pairs' ratios.
void BM_QrSheetPdfAgainstCode128(benchmark::State& state)
{
    const QString zdreport = besideThisProgram(QStringLiteral("zdreport"));
    const QString qr = sheetTemplate(2), code128 = sheetTemplate(1);
    if (!QFileInfo::exists(qr) || !QFileInfo::exists(code128)) {
        state.SkipWithError("the shipped templates are missing beside the program");
        return;
    }
    const QString data = benchrecords::recordFile(kRecords);
    const QString pdf = benchrecords::benchFolder() + QStringLiteral("/labels-pair.pdf");
    std::vector<double> qrWall, codeWall, qrCpu, codeCpu, wallRatio, cpuRatio, qrPeak;
    for (auto _ : state) {
        const auto qrRun = runChild(zdreport, {QStringLiteral("--pdf"), pdf, QStringLiteral("--data"), data, qr});
        const auto codeRun = runChild(zdreport, {QStringLiteral("--pdf"), pdf, QStringLiteral("--data"), data, code128});
        if (qrRun.cpuSeconds < 0 || codeRun.cpuSeconds <= 0) {
            state.SkipWithError("zdreport failed");
            return;
        }
        state.SetIterationTime(qrRun.wallSeconds);
        qrWall.push_back(qrRun.wallSeconds);
        codeWall.push_back(codeRun.wallSeconds);
        qrCpu.push_back(qrRun.cpuSeconds);
        codeCpu.push_back(codeRun.cpuSeconds);
        wallRatio.push_back(qrRun.wallSeconds / codeRun.wallSeconds);
        cpuRatio.push_back(qrRun.cpuSeconds / codeRun.cpuSeconds);
        qrPeak.push_back(qrRun.peakRssMiB);
    }
    state.counters["qr_wall_s"] = median(qrWall);
    state.counters["code128_wall_s"] = median(codeWall);
    state.counters["wall_ratio"] = median(wallRatio);
    state.counters["qr_cpu_s"] = median(qrCpu);
    state.counters["code128_cpu_s"] = median(codeCpu);
    state.counters["cpu_ratio"] = median(cpuRatio);
    state.counters["qr_peak_MiB"] = median(qrPeak);
}
BENCHMARK(BM_QrSheetPdfAgainstCode128)->UseManualTime()->Iterations(5)->Unit(benchmark::kSecond);

} // namespace
