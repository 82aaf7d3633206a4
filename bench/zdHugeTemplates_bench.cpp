// Templates far beyond a sheet of labels: a memo of 10 MB of text (split
// over pages as it grows, or drawn in its box as the preview shows its
// page), and 100,000 text objects loaded from a template file and prepared
// (all in one band split over pages, or ten to a band). Cost should grow
// with the text, the objects and the pages, not their square. The counters
// give the pages and the process's peak resident memory: run one case per
// process (--benchmark_filter) to read its own peak.

#include "LabelReport.h"
#include "PeakMemory.h"

#include "Canvas.h"
#include "Streams.h"
#include "zdPreviewPages.h"

#include <benchmark/benchmark.h>

#include <QImage>


namespace {

// Lines of Czech text, each a paragraph that wraps in the memo's width.
QString longText(qsizetype bytes)
{
    const QString line =
        QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy, řádek číslo %1 a ještě trochu textu navíc.\r\n");
    QString text;
    // The last line goes past the size: room for it, so that the text
    // (not counted as the report's cost) is not copied as it grows.
    text.reserve(bytes + line.size() + 8);
    for (int i = 0; text.size() < bytes; ++i)
        text += line.arg(i, 7, 10, QChar(u'0'));
    return text;
}

// A report title holding one memo of the text, growing with it when
// stretched.
void buildMemoReport(TzdReport& report, const QString& text, bool stretched)
{
    auto* page = new TzdReportPage(&report);
    page->SetParent(&report);
    page->SetName(QStringLiteral("Page1"));
    page->SetPaperFormat(9, 210, 297);
    auto* title = new TzdReportTitle(page);
    title->SetParent(page);
    title->SetName(QStringLiteral("Title"));
    title->SetBounds(0, 20, 718, 40);
    title->Stretched = stretched;
    title->AllowSplit = stretched;
    auto* memo = new TzdMemoView(title);
    memo->SetParent(title);
    memo->SetName(QStringLiteral("Memo1"));
    memo->SetBounds(0, 0, 700, 40);
    memo->AllowExpressions = false;
    memo->SetStretchMode(stretched ? smActualHeight : smDontStretch);
    memo->SetText(text);
}

void BM_HugeMemo(benchmark::State& state)
{
    benchlabels::startUnits();
    const bool stretched = state.range(1) == 0;
    const QString text = longText(state.range(0) * 1024 * 1024);
    int pages = 0;
    for (auto _ : state) {
        TzdReport report;
        report.EngineOptions()->NewSilentMode = simSilent;
        buildMemoReport(report, text, stretched);
        if (!report.Prepare())
            state.SkipWithError(report.ErrorList().join(u'\n').toUtf8().constData());
        pages = report.ActivePreviewPages()->GetPageCount();
        if (!stretched) {
            // The preview's first page, at the screen's resolution.
            QImage image(794, 1123, QImage::Format_RGB32);
            image.fill(Qt::white);
            plat::TCanvas canvas(&image);
            report.ActivePreviewPages()->DrawPage(0, &canvas, 1, 1, 0, 0);
        }
    }
    state.counters["pages"] = pages;
    state.counters["peakRSS_MiB"] = benchmemory::peakRssMiB();
}
// Arguments: the text in millions of characters (about as many megabytes
// of a template file), and 0 split over pages / 1 its page drawn.
BENCHMARK(BM_HugeMemo)->Args({10, 0})->Args({10, 1})->Args({100, 0})->Args({100, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

// The template file of count text objects, ten a row: in one band, or in a
// band per row.
QByteArray manyObjects(int count, bool bandPerRow)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TzdReport ScriptLanguage=\"PascalScript\">\n"
                     "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\">\n";
    const int rows = (count + 9) / 10;
    if (!bandPerRow)
        xml += "<TzdReportTitle Name=\"Title\" Top=\"20\" Width=\"718\" Height=\"" + QByteArray::number(rows * 19) +
               "\" AllowSplit=\"True\">\n";
    for (int i = 0; i < count; ++i) {
        const int row = i / 10, column = i % 10;
        if (bandPerRow && column == 0) {
            if (row > 0)
                xml += "</TzdChild>\n";
            xml += "<TzdChild Name=\"Child" + QByteArray::number(row + 1) + "\" Top=\"" +
                   QByteArray::number(20 + row * 19) + "\" Width=\"718\" Height=\"19\">\n";
        }
        xml += "<TzdMemoView Name=\"Memo" + QByteArray::number(i + 1) + "\" Left=\"" + QByteArray::number(column * 70) +
               "\" Top=\"" + QByteArray::number(bandPerRow ? 0 : row * 19) + "\" Width=\"60\" Height=\"18\" Text=\"Text " +
               QByteArray::number(i) + "\"/>\n";
    }
    xml += bandPerRow ? "</TzdChild>\n" : "</TzdReportTitle>\n";
    xml += "</TzdReportPage>\n</TzdReport>\n";
    return xml;
}

void BM_ManyObjects(benchmark::State& state)
{
    benchlabels::startUnits();
    const int count = int(state.range(0));
    const QByteArray bytes = manyObjects(count, state.range(1) != 0);
    int pages = 0;
    for (auto _ : state) {
        TzdReport report;
        report.EngineOptions()->NewSilentMode = simSilent;
        plat::TMemoryStream in(bytes);
        report.LoadFromStream(in);
        if (!report.Prepare())
            state.SkipWithError(report.ErrorList().join(u'\n').toUtf8().constData());
        pages = report.ActivePreviewPages()->GetPageCount();
    }
    state.counters["objects/s"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pages"] = pages;
    state.counters["peakRSS_MiB"] = benchmemory::peakRssMiB();
}
// Arguments: the objects, and 0 all in one band / 1 ten to a band.
BENCHMARK(BM_ManyObjects)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

// The template file of a memo of the text (its XML as a file holds it),
// loaded as the program opens a template and, when it loads, prepared and
// its first page drawn. A template of more text than the program takes is
// refused as it loads: the case then gives what the refusal costs.
void BM_HugeMemoTemplate(benchmark::State& state)
{
    benchlabels::startUnits();
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TzdReport>\n<TzdReportPage Name=\"Page1\" "
                     "PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\">\n<TzdReportTitle Name=\"Title\" "
                     "Top=\"20\" Width=\"718\" Height=\"40\" Stretched=\"True\" AllowSplit=\"True\">\n"
                     "<TzdMemoView Name=\"Memo1\" Width=\"700\" Height=\"40\" StretchMode=\"smActualHeight\" Text=\"";
    {
        const qsizetype bytes = state.range(0) * 1024 * 1024;
        xml.reserve(xml.size() + bytes + 512);
        const QByteArray line = "Příliš žluťoučký kůň úpěl ďábelské ódy, řádek číslo %1 a ještě trochu textu navíc.&#13;&#10;";
        for (int i = 0; xml.size() < bytes; ++i)
            xml += QString::fromUtf8(line).arg(i, 7, 10, QChar(u'0')).toUtf8();
    }
    xml += "\"/>\n</TzdReportTitle>\n</TzdReportPage>\n</TzdReport>\n";
    int pages = 0;
    bool refused = false;
    for (auto _ : state) {
        TzdReport report;
        report.EngineOptions()->NewSilentMode = simSilent;
        {
            plat::TMemoryStream in(xml);
            report.LoadFromStream(in);
        }
        refused = !report.ErrorList().isEmpty();
        if (refused)
            continue;
        if (!report.Prepare())
            state.SkipWithError(report.ErrorList().join(u'\n').toUtf8().constData());
        pages = report.ActivePreviewPages()->GetPageCount();
        QImage image(794, 1123, QImage::Format_RGB32);
        image.fill(Qt::white);
        plat::TCanvas canvas(&image);
        report.ActivePreviewPages()->DrawPage(0, &canvas, 1, 1, 0, 0);
    }
    state.counters["refused"] = refused;
    state.counters["pages"] = pages;
    state.counters["peakRSS_MiB"] = benchmemory::peakRssMiB();
}
// Argument: the memo's text in megabytes of the file.
BENCHMARK(BM_HugeMemoTemplate)->Arg(19)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
