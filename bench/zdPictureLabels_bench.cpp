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
// BM_OwnPictureOnEveryLabel/<road>/<format>: a photograph of its own on
// every label (2000 x 1500 pixels, named by FileLink from the record), in
// each format of PHOTO_FORMATS below: a JPEG of about 600 KB, a PNG, a
// 24-bit BMP of 8.6 MB, a PNG and a 32-bit BMP with an alpha channel, on
// an object drawn opaque, or transparent (the PDF with its Transparency) by
// the alpha channel or by a colour key; and the BMP with the prepared
// pages' pictures kept in a file (`bmp_filecache`: the report's
// PreviewOptions.PictureCacheInFile, an option of the program's report that
// a template does not carry), whose pages keep no picture's bytes in
// memory. The pictures' bytes are held once,
// shared by the picture cache, the pages and the outputs; their pixels only
// while they are drawn. Over 1,000 records a road may hold the pictures'
// bytes (`pictures_MiB`) besides what one label needs (`bound_MiB` = those
// bytes + 1.5 x the peak of 1 record). SORVAMET_BENCH_RECORDS (such as
// "1,100") runs other counts of records than 1, 100 and 1,000.

#include "ChildProcess.h"
#include "LabelReport.h"
#include "RecordFile.h"
#include "../tests/TestPictures.h"

#include "Graphics.h"
#include "zdClass_picture.h"
#include "zdDBSet.h"

#include <benchmark/benchmark.h>

#include <QByteArrayList>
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
benchchild::ChildUsage runRoad(Road road, const QString& templ, int records, const QStringList& pdfOptions = {},
                              const QStringList& reportOptions = {})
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
        return runChild(zdreport, QStringList{prepare, templ, QStringLiteral("--data"), data, QStringLiteral("--dump"),
                                              QStringLiteral("/dev/null")} +
                                      reportOptions);
    case rPdf:
        return runChild(zdreport, QStringList{QStringLiteral("--pdf"), pdf} + pdfOptions + reportOptions +
                                      QStringList{QStringLiteral("--data"), data, templ});
    case rSaveZp3:
        return runChild(zdreport, QStringList{prepare, templ, QStringLiteral("--data"), data, QStringLiteral("--zp3"),
                                              zp3} +
                                      reportOptions);
    case rExportZp3:
        // Saved first, not measured.
        if (runChild(zdreport, QStringList{prepare, templ, QStringLiteral("--data"), data, QStringLiteral("--zp3"),
                                           zp3} +
                                   reportOptions)
                .cpuSeconds < 0)
            return {};
        return runChild(zdreport, QStringList{QStringLiteral("--pdf"), pdf} + pdfOptions + reportOptions +
                                      QStringList{zp3});
    case rPrint:
        if (qgetenv("CUPS_SERVER").isEmpty())
            return {};
        return runChild(zdreport, QStringList{QStringLiteral("--print"), QStringLiteral("ZdA4"), QStringLiteral("--file"),
                                              prn, QStringLiteral("--data"), data} +
                                      reportOptions + QStringList{templ});
    }
    return {};
}

// Runs each count of records in turn (the first is 1) on the road of
// state.range(0), state's iterations over, and reports the median CPU and
// peak memory of each count, their ratios to the first, and the CPU of the
// last count against the one before. PictureBytes(n): the bytes of the
// pictures of n records, beside which the last count is bounded.
void measureRoad(benchmark::State& state, const QString& templ, const std::vector<int>& counts,
                 const std::function<qint64(int)>& pictureBytes = {}, const QStringList& pdfOptions = {},
                 const std::string& label = {}, const QStringList& reportOptions = {})
{
    if (templ.isEmpty()) {
        state.SkipWithError("the shipped Code 128 template is missing beside the program");
        return;
    }
    const auto road = Road(state.range(0));
    state.SetLabel(label.empty() ? std::string(kRoadNames[road]) : kRoadNames[road] + std::string(" ") + label);
    if (road == rPrint && qgetenv("CUPS_SERVER").isEmpty()) {
        state.SkipWithError("printing needs the print tests' scheduler (cups-sandbox.sh run -- ...)");
        return;
    }
    std::map<int, std::vector<double>> cpu, peak;
    for (auto _ : state) {
        double seconds = 0;
        for (const int records : counts) {
            const benchchild::ChildUsage usage = runRoad(road, templ, records, pdfOptions, reportOptions);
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

// PHOTO_FORMATS: the photographs' file format and their object's drawing.
struct PhotoFormat {
    const char* name;
    const char* file;   // the photos' file kind: "jpeg" (a noisy photo), "png", "bmp"
    bool alpha;         // the file has an alpha channel (PNG, 32-bit BMP)
    bool transparent;   // the object's Transparent, the PDF's Transparency
    plat::TColor key;   // the object's TransparentColor
    bool fileCache = false; // the prepared pages' pictures in a file
};
const PhotoFormat kPhotoFormats[] = {
    {"jpeg", "jpeg", false, false, plat::clWhite},
    {"png", "png", false, false, plat::clWhite},
    {"bmp", "bmp", false, false, plat::clWhite},
    {"png_alpha", "png", true, true, plat::clNone},
    {"bmp_alpha", "bmp", true, true, plat::clNone},
    {"jpeg_key", "jpeg", false, true, plat::clWhite},
    {"png_alpha_key", "png", true, true, plat::clWhite},
    {"bmp_key", "bmp", false, true, plat::clWhite},
    {"bmp_filecache", "bmp", false, false, plat::clWhite, true},
};
constexpr int kPhotoFormatCount = int(std::size(kPhotoFormats));

// The photos' folder of a file kind (with an alpha channel or not).
QString photoFolder(const PhotoFormat& format)
{
    const QString kind = QString::fromLatin1(format.file) + (format.alpha ? QStringLiteral("-alpha") : QString());
    return benchrecords::benchFolder() + QStringLiteral("/label-photos") +
           (kind == QLatin1String("jpeg") ? QString() : QLatin1Char('-') + kind);
}

QString photoExtension(const PhotoFormat& format)
{
    return QByteArray(format.file) == "jpeg" ? QStringLiteral("jpg") : QString::fromLatin1(format.file);
}

QString photoFile(const PhotoFormat& format, int id)
{
    return photoFolder(format) + QStringLiteral("/%1.").arg(id) + photoExtension(format);
}

// The shipped template with a picture on each label read from the file of
// the record ("<id>.<ext>" in the photos' folder), and each record's own
// photo, made once per machine; empty when the shipped template is
// missing.
QString ownPictureTemplate(const PhotoFormat& format, int records)
{
    QDir().mkpath(photoFolder(format));
    for (int id = 1; id <= records; ++id)
        if (!madeOnce(photoFile(format, id), [&format, id] {
                if (QByteArray(format.file) == "jpeg")
                    return testpictures::photoJpeg(kPhotoWidth, kPhotoHeight, id);
                QImage photo = testpictures::numberedImage(kPhotoWidth, kPhotoHeight, id % 256, format.alpha);
                // Each record's own bytes beyond the 256 numbers shown.
                photo.setPixel(0, 0, qRgba(id & 0xFF, (id >> 8) & 0xFF, 7, 255));
                return testpictures::encodedImage(photo, QByteArray(format.file).toUpper().constData());
            }))
            return {};
    const QString link = photoFolder(format) + QStringLiteral("/[zdDBDataset1.\"id\"].") + photoExtension(format);
    return templateWithPicture(QStringLiteral("Code128-own-picture-%1.zd3").arg(QLatin1String(format.name)),
                               [&](TzdPictureView& picture) {
                                   picture.SetName(QStringLiteral("Foto"));
                                   picture.SetBounds(190, 84, 40, 30);
                                   picture.FileLink = link;
                                   picture.SetTransparent(format.transparent);
                                   picture.TransparentColor = format.key;
                               });
}

qint64 photoBytes(const PhotoFormat& format, int records)
{
    qint64 bytes = 0;
    for (int id = 1; id <= records; ++id)
        bytes += QFileInfo(photoFile(format, id)).size();
    return bytes;
}

// 1, 100 and 1,000, or the counts SORVAMET_BENCH_RECORDS lists.
std::vector<int> photoRecordCounts()
{
    std::vector<int> counts;
    for (const QByteArray& n : qgetenv("SORVAMET_BENCH_RECORDS").split(','))
        if (const int count = n.trimmed().toInt(); count > 0)
            counts.push_back(count);
    if (counts.empty() || counts.front() != 1)
        counts = {1, 100, 1000};
    return counts;
}

void BM_OwnPictureOnEveryLabel(benchmark::State& state)
{
    const PhotoFormat& format = kPhotoFormats[state.range(1)];
    const std::vector<int> counts = photoRecordCounts();
    const QStringList pdfOptions = format.transparent
                                       ? QStringList{QStringLiteral("--pdf-option"), QStringLiteral("Transparency=True")}
                                       : QStringList{};
    measureRoad(
        state, ownPictureTemplate(format, counts.back()), counts,
        [&format](int records) { return photoBytes(format, records); }, pdfOptions, format.name,
        format.fileCache ? QStringList{QStringLiteral("--picture-cache-in-file")} : QStringList{});
}
BENCHMARK(BM_OwnPictureOnEveryLabel)
    ->ArgsProduct({benchmark::CreateDenseRange(rPrepare, rPrint, 1), benchmark::CreateDenseRange(0, kPhotoFormatCount - 1, 1)})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
