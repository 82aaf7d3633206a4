// A picture beyond the image reader's limit (10000 x 10000 pixels) on every
// label of the shipped Code 128 template, prepared by `zdreport prepare` as
// the program prepares it, over 1 and over 100 records in the same run: the
// CPU and the peak resident memory of each process, and their ratios. A
// picture decoded once costs the same for 100 labels as for one; decoded
// for every copy, its cost grew with the labels.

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
#include <vector>

namespace {

using benchchild::besideThisProgram;
using benchchild::median;
using benchchild::runChild;

constexpr int kPictureSide = 10000;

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

// The shipped template with the picture beside each code.
QString pictureTemplate()
{
    return templateWithPicture(QStringLiteral("Code128-picture.zd3"), [](TzdPictureView& picture) {
        picture.SetName(QStringLiteral("Obrazek"));
        picture.SetBounds(190, 84, 40, 40);
        picture.Picture()->LoadFromBytes(testpictures::squarePng(kPictureSide));
    });
}

// Runs zdreport over 1 record and over state.range(0) records in turn and
// reports the CPU and peak memory of each process, and their ratios.
void measureOneAgainstMany(benchmark::State& state, const std::function<benchchild::ChildUsage(int)>& run)
{
    const int many = int(state.range(0));
    std::vector<double> cpuOne, cpuMany, peakOne, peakMany;
    for (auto _ : state) {
        const benchchild::ChildUsage one = run(1);
        const benchchild::ChildUsage all = run(many);
        if (one.cpuSeconds <= 0 || all.cpuSeconds <= 0) {
            state.SkipWithError("zdreport failed");
            return;
        }
        state.SetIterationTime(all.cpuSeconds);
        cpuOne.push_back(one.cpuSeconds);
        cpuMany.push_back(all.cpuSeconds);
        peakOne.push_back(one.peakRssMiB);
        peakMany.push_back(all.peakRssMiB);
    }
    state.counters["cpu_1_s"] = median(cpuOne);
    state.counters["cpu_n_s"] = median(cpuMany);
    state.counters["peak_1_MiB"] = median(peakOne);
    state.counters["peak_n_MiB"] = median(peakMany);
    state.counters["cpu_ratio"] = median(cpuMany) / median(cpuOne);
    state.counters["peak_ratio"] = median(peakMany) / median(peakOne);
}

void BM_PictureOnEveryLabel(benchmark::State& state)
{
    const QString zdreport = besideThisProgram(QStringLiteral("zdreport"));
    const QString templ = pictureTemplate();
    if (templ.isEmpty()) {
        state.SkipWithError("the shipped Code 128 template is missing beside the program");
        return;
    }
    measureOneAgainstMany(state, [&](int records) {
        return runChild(zdreport, {QStringLiteral("prepare"), templ, QStringLiteral("--data"),
                                   benchrecords::recordFile(records), QStringLiteral("--dump"),
                                   QStringLiteral("/dev/null")});
    });
}
BENCHMARK(BM_PictureOnEveryLabel)->Arg(100)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

constexpr int kPhotoWidth = 2000, kPhotoHeight = 1500;

// The shipped template with a picture on each label read from the file of
// the record ("<id>.jpg" in the pictures' folder), and each record's own
// picture, made once per machine; empty when the shipped template is
// missing.
QString ownPictureTemplate(int records)
{
    const QString folder = benchrecords::benchFolder() + QStringLiteral("/label-photos");
    QDir().mkpath(folder);
    for (int id = 1; id <= records; ++id) {
        const QString name = folder + QStringLiteral("/%1.jpg").arg(id);
        if (QFileInfo::exists(name))
            continue;
        QFile f(name + QStringLiteral(".part"));
        if (!f.open(QIODevice::WriteOnly) || f.write(testpictures::numberedJpeg(kPhotoWidth, kPhotoHeight, id)) < 0)
            return {};
        f.close();
        QFile::rename(name + QStringLiteral(".part"), name);
    }
    return templateWithPicture(QStringLiteral("Code128-own-picture.zd3"), [&](TzdPictureView& picture) {
        picture.SetName(QStringLiteral("Foto"));
        picture.SetBounds(190, 84, 40, 30);
        picture.FileLink = folder + QStringLiteral("/[zdDBDataset1.\"id\"].jpg");
    });
}

void BM_OwnPictureOnEveryLabel(benchmark::State& state)
{
    const QString zdreport = besideThisProgram(QStringLiteral("zdreport"));
    const QString templ = ownPictureTemplate(int(state.range(0)));
    if (templ.isEmpty()) {
        state.SkipWithError("the shipped Code 128 template is missing beside the program");
        return;
    }
    measureOneAgainstMany(state, [&](int records) {
        return runChild(zdreport, {QStringLiteral("--pdf"),
                                   benchrecords::benchFolder() + QStringLiteral("/own-pictures.pdf"),
                                   QStringLiteral("--data"), benchrecords::recordFile(records), templ});
    });
}
BENCHMARK(BM_OwnPictureOnEveryLabel)->Arg(100)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

} // namespace
