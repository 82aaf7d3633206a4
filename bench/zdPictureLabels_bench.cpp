// Pictures on the labels of the shipped Code 128 template, run by
// `zdreport` as the program runs them, one process per run: the CPU and the
// peak resident memory of a run over 1 record against runs over more, and
// their ratios, on each road a prepared report takes (ROADS below).
//
// BM_PictureOnEveryLabel: one picture held in the template beside every
// code, a PNG beyond the image reader's limit (10000 x 10000 pixels) whose
// bytes are those of a scanned drawing (about 3 MB). A picture decoded
// once and stored once costs the same for 100 labels as for one.
//
// BM_OwnPictureOnEveryLabel: a photograph of its own on every label (2000 x
// 1500 pixels, JPEG of about 600 KB, named by FileLink from the record).
// The pictures' bytes are held once, shared by the picture cache, the pages
// and the outputs; their pixels only while they are drawn. Over 1,000
// records a road may hold the pictures' bytes (`pictures_MiB`) besides what
// one label needs (`bound_MiB` = those bytes + 1.5 x the peak of 1 record).

#include "ChildProcess.h"
#include "LabelReport.h"
#include "RecordFile.h"
#include "../tests/TestPictures.h"

#include "Graphics.h"
#include "zdClass_picture.h"
#include "zdDBSet.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace {

using benchchild::besideThisProgram;
using benchchild::median;
using benchchild::runChild;

// The shipped template with a picture object beside each code, set up by
// Setup, written to the benchmarks' folder as Name; empty when the shipped
// template is missing.
QString templateWithPicture(const QString& name, const std::function<void(TzdPictureView&)>& setup)
{
    const QString path = benchrecords::benchFolder() + QLatin1Char('/') + name;
    benchlabels::startUnits();
    plat::TComponent host(nullptr);
    auto* adapter = new TzdDBDataset(&host);
    adapter->SetName(QStringLiteral("zdDBDataset1"));
    TzdReport report(&host);
    if (!report.LoadFromFile(besideThisProgram(QStringLiteral("Ses/Code128.zd3"))))
        return {};
    auto* band = dynamic_cast<TzdBand*>(report.FindObject(QStringLiteral("MasterData1")));
    if (!band)
        return {};
    auto* picture = new TzdPictureView(band);
    picture->SetParent(band);
    setup(*picture);
    report.SaveToFile(path);
    return path;
}

// A file of the benchmarks' folder made once per machine by Make.
bool madeOnce(const QString& path, const std::function<QByteArray()>& make)
{
    if (QFileInfo::exists(path))
        return true;
    QFile f(path + QStringLiteral(".part"));
    if (!f.open(QIODevice::WriteOnly) || f.write(make()) < 0)
        return false;
    f.close();
    return QFile::rename(path + QStringLiteral(".part"), path);
}

// The roads of a prepared report that a run takes: the template prepared
// (and its pages walked, `--dump`), exported to PDF, saved as a prepared
// report, that saved report opened and exported to PDF, or printed to a
// file through the test queue (ZdA4 of the print tests' scheduler, which
// the run must have started: `cups-sandbox.sh run -- sorvamet_bench ...`).
enum Road { rPrepare, rPdf, rSaveZp3, rExportZp3, rPrint };
const char* const kRoadNames[] = {"prepare", "pdf", "zp3", "zp3_pdf", "print"};

// One run of zdreport on Road over the first Records records of Template;
// the files it wrote (a gigabyte over a thousand photos) go after it.
benchchild::ChildUsage runRoad(Road road, const QString& templ, int records)
{
    const QString zdreport = besideThisProgram(QStringLiteral("zdreport"));
    const QString data = benchrecords::recordFile(records);
    const QString folder = benchrecords::benchFolder();
    const QString zp3 = folder + QStringLiteral("/pictures-%1.zp3").arg(records);
    const QString pdf = folder + QStringLiteral("/pictures.pdf");
    const QString prn = folder + QStringLiteral("/pictures.prn");
    const QString prepare = QStringLiteral("prepare");
    struct Remove {
        QStringList files;
        ~Remove()
        {
            for (const QString& f : files)
                QFile::remove(f);
        }
    } remove{{zp3, pdf, prn}};
    switch (road) {
    case rPrepare:
        return runChild(zdreport, {prepare, templ, QStringLiteral("--data"), data, QStringLiteral("--dump"),
                                   QStringLiteral("/dev/null")});
    case rPdf:
        return runChild(zdreport, {QStringLiteral("--pdf"), pdf, QStringLiteral("--data"), data, templ});
    case rSaveZp3:
        return runChild(zdreport, {prepare, templ, QStringLiteral("--data"), data, QStringLiteral("--zp3"), zp3});
    case rExportZp3:
        // Saved first, not measured.
        if (runChild(zdreport, {prepare, templ, QStringLiteral("--data"), data, QStringLiteral("--zp3"), zp3})
                .cpuSeconds < 0)
            return {};
        return runChild(zdreport, {QStringLiteral("--pdf"), pdf, zp3});
    case rPrint:
        if (qgetenv("CUPS_SERVER").isEmpty())
            return {};
        return runChild(zdreport, {QStringLiteral("--print"), QStringLiteral("ZdA4"), QStringLiteral("--file"), prn,
                                   QStringLiteral("--data"), data, templ});
    }
    return {};
}

// Runs each count of records in turn (the first is 1) on the road of
// state.range(0), state's iterations over, and reports the median CPU and
// peak memory of each count, their ratios to the first, and the CPU of the
// last count against the one before. PictureBytes(n): the bytes of the
// pictures of n records, beside which the last count is bounded.
void measureRoad(benchmark::State& state, const QString& templ, const std::vector<int>& counts,
                 const std::function<qint64(int)>& pictureBytes = {})
{
    if (templ.isEmpty()) {
        state.SkipWithError("the shipped Code 128 template is missing beside the program");
        return;
    }
    const auto road = Road(state.range(0));
    state.SetLabel(kRoadNames[road]);
    if (road == rPrint && qgetenv("CUPS_SERVER").isEmpty()) {
        state.SkipWithError("printing needs the print tests' scheduler (cups-sandbox.sh run -- ...)");
        return;
    }
    std::map<int, std::vector<double>> cpu, peak;
    for (auto _ : state) {
        double seconds = 0;
        for (const int records : counts) {
            const benchchild::ChildUsage usage = runRoad(road, templ, records);
            if (usage.cpuSeconds <= 0) {
                state.SkipWithError("zdreport failed");
                return;
            }
            cpu[records].push_back(usage.cpuSeconds);
            peak[records].push_back(usage.peakRssMiB);
            seconds += usage.cpuSeconds;
        }
        state.SetIterationTime(seconds);
    }
    const double cpuOne = median(cpu[1]), peakOne = median(peak[1]);
    for (const int records : counts) {
        const std::string n = std::to_string(records);
        state.counters["cpu_" + n + "_s"] = median(cpu[records]);
        state.counters["peak_" + n + "_MiB"] = median(peak[records]);
        if (records != 1) {
            state.counters["cpu_ratio_" + n] = median(cpu[records]) / cpuOne;
            state.counters["peak_ratio_" + n] = median(peak[records]) / peakOne;
        }
    }
    const int last = counts.back();
    if (counts.size() > 2)
        state.counters["cpu_ratio_last_two"] = median(cpu[last]) / median(cpu[counts[counts.size() - 2]]);
    if (pictureBytes) {
        const double pictures = double(pictureBytes(last)) / (1024.0 * 1024.0);
        state.counters["pictures_MiB"] = pictures;
        state.counters["bound_MiB"] = pictures + 1.5 * peakOne;
        state.counters["peak_over_bound"] = median(peak[last]) / (pictures + 1.5 * peakOne);
    }
}

constexpr int kPictureSide = 10000;

// The shipped template with the picture beside each code.
QString pictureTemplate()
{
    const QString png = benchrecords::benchFolder() + QStringLiteral("/scanned-%1.png").arg(kPictureSide);
    if (!madeOnce(png, [] { return testpictures::scannedPng(kPictureSide); }))
        return {};
    return templateWithPicture(QStringLiteral("Code128-picture.zd3"), [&](TzdPictureView& picture) {
        picture.SetName(QStringLiteral("Obrazek"));
        picture.SetBounds(190, 84, 40, 40);
        picture.Picture()->LoadFromFile(png);
    });
}

void BM_PictureOnEveryLabel(benchmark::State& state)
{
    measureRoad(state, pictureTemplate(), {1, 100, 300});
}
BENCHMARK(BM_PictureOnEveryLabel)
    ->DenseRange(rPrepare, rExportZp3)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kSecond);

constexpr int kPhotoWidth = 2000, kPhotoHeight = 1500;

QString photoFolder()
{
    return benchrecords::benchFolder() + QStringLiteral("/label-photos");
}

// The shipped template with a picture on each label read from the file of
// the record ("<id>.jpg" in the photos' folder), and each record's own
// photo, made once per machine; empty when the shipped template is
// missing.
QString ownPictureTemplate(int records)
{
    const QString folder = photoFolder();
    QDir().mkpath(folder);
    for (int id = 1; id <= records; ++id)
        if (!madeOnce(folder + QStringLiteral("/%1.jpg").arg(id),
                      [id] { return testpictures::photoJpeg(kPhotoWidth, kPhotoHeight, id); }))
            return {};
    return templateWithPicture(QStringLiteral("Code128-own-picture.zd3"), [&](TzdPictureView& picture) {
        picture.SetName(QStringLiteral("Foto"));
        picture.SetBounds(190, 84, 40, 30);
        picture.FileLink = folder + QStringLiteral("/[zdDBDataset1.\"id\"].jpg");
    });
}

qint64 photoBytes(int records)
{
    qint64 bytes = 0;
    for (int id = 1; id <= records; ++id)
        bytes += QFileInfo(photoFolder() + QStringLiteral("/%1.jpg").arg(id)).size();
    return bytes;
}

void BM_OwnPictureOnEveryLabel(benchmark::State& state)
{
    constexpr int kMost = 1000;
    measureRoad(state, ownPictureTemplate(kMost), {1, 100, kMost}, photoBytes);
}
BENCHMARK(BM_OwnPictureOnEveryLabel)
    ->Arg(rPdf)
    ->Arg(rSaveZp3)
    ->Arg(rExportZp3)
    ->Arg(rPrint)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
