// One page of every kind of object a label holds, on every output: drawn by
// the preview (at zoom 2), printed to the sandbox's queue and exported to
// PDF, the job and the file rasterised by poppler at the same 192 dpi. At
// each object the three pictures agree on where the ink is and on the
// colours, and every barcode decodes from each of them.
#include "../Decoders.h"
#include "../PreviewedPage.h"
#include "../ReportTestUnits.h"
#include "CupsSandbox.h"

#include "FontEngine.h"
#include "ScriptedServices.h"
#include "zdBarcode2DView.h"
#include "zdBarcodeView.h"
#include "zdClass_band.h"
#include "zdClass_fill.h"
#include "zdClass_memo.h"
#include "zdClass_options.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdClass_shape.h"
#include "zdEngine.h"
#include "zdExportPDF.h"
#include "zdPreviewPages.h"
#include "zdPrinter.h"

#include <QFile>
#include <QTemporaryDir>

using namespace outputs;

namespace objects_every_output {
namespace {

constexpr int kDpi = 192;           // zoom 2 in the preview
constexpr double kK = kDpi / 96.0;  // page pixels to picture pixels
constexpr int kInkTolerance = 4;    // picture pixels an edge may move between rasterisers
constexpr int kTextTolerance = 6;   // the same for text, whose baselines differ a little more
constexpr int kColorTolerance = 40; // per channel, of the mean colour of a patch

enum class Kind { Linear, QR, DataMatrix, PDF417, GradientMemo, GlassShape, GradientShape, Rotated, Italic, Upright };

struct ObjectCase {
    const char* name;
    Kind kind;
    int left, top, width, height; // page pixels
    QString text;
    QByteArray format; // ZXing's name of a barcode's symbology
};

const ObjectCase kCases[] = {
    {"Code128", Kind::Linear, 20, 20, 240, 80, QStringLiteral("SORVAMET-71"), "Code128"},
    {"QRCode", Kind::QR, 320, 20, 150, 150, QStringLiteral("https://sorvamet.example/71"), "QRCode"},
    {"DataMatrix", Kind::DataMatrix, 520, 20, 120, 120, QStringLiteral("SVM-DM-71"), "DataMatrix"},
    {"PDF417", Kind::PDF417, 20, 200, 400, 120, QStringLiteral("SVM PDF417 71"), "PDF417"},
    {"GradientMemo", Kind::GradientMemo, 460, 200, 240, 60, QStringLiteral("Přechod"), {}},
    {"GlassTriangle", Kind::GlassShape, 20, 380, 200, 140, {}, {}},
    {"GradientEllipse", Kind::GradientShape, 260, 380, 240, 140, {}, {}},
    {"Rotated", Kind::Rotated, 540, 360, 40, 200, QStringLiteral("Otočený text"), {}},
    {"Italic", Kind::Italic, 20, 580, 420, 60, QStringLiteral("Kurzíva Tahoma"), {}},
    // The same text upright, which the italic must lean away from.
    {"Upright", Kind::Upright, 20, 640, 420, 60, QStringLiteral("Kurzíva Tahoma"), {}},
};

template <class T>
T* place(TzdBand* band, const ObjectCase& c)
{
    auto* v = new T(band);
    v->SetParent(band);
    v->SetName(QString::fromLatin1(c.name));
    v->SetBounds(c.left, c.top, c.width, c.height);
    return v;
}

TzdGradientFill* gradient(TzdView* v, plat::TColor from, plat::TColor to)
{
    v->SetFillType(ftGradient);
    auto* g = dynamic_cast<TzdGradientFill*>(v->Fill());
    g->StartColor = from;
    g->EndColor = to;
    g->GradientStyle = gsHorizontal;
    return g;
}

void addObject(TzdBand* band, const ObjectCase& c)
{
    switch (c.kind) {
    case Kind::Linear: {
        auto* v = place<TzdBarCodeView>(band, c);
        v->BarType = bcCode128;
        v->SetText(c.text);
        break;
    }
    case Kind::QR:
    case Kind::DataMatrix:
    case Kind::PDF417: {
        auto* v = place<TzdBarcode2DView>(band, c);
        v->SetBarType(c.kind == Kind::QR ? bcCodeQR : c.kind == Kind::DataMatrix ? bcCodeDataMatrix : bcCodePDF417);
        v->SetText(c.text);
        v->SetShowText(false);
        break;
    }
    case Kind::GradientMemo: {
        auto* m = place<TzdMemoView>(band, c);
        m->SetText(c.text);
        gradient(m, plat::clYellow, plat::clBlue);
        break;
    }
    case Kind::GlassShape: {
        auto* s = place<TzdShapeView>(band, c);
        s->Shape = skTriangle;
        s->SetFillType(ftGlass);
        dynamic_cast<TzdGlassFill*>(s->Fill())->Color = plat::clGreen;
        break;
    }
    case Kind::GradientShape: {
        auto* s = place<TzdShapeView>(band, c);
        s->Shape = skEllipse;
        gradient(s, plat::clRed, plat::clBlue);
        break;
    }
    case Kind::Rotated: {
        auto* m = place<TzdMemoView>(band, c);
        m->SetText(c.text);
        m->Font()->SetSize(14);
        m->SetRotation(90);
        break;
    }
    case Kind::Italic:
    case Kind::Upright: {
        auto* m = place<TzdMemoView>(band, c);
        m->SetText(c.text);
        m->Font()->SetName(QStringLiteral("Tahoma"));
        m->Font()->SetSize(24);
        if (c.kind == Kind::Italic)
            m->Font()->SetStyle({plat::fsItalic});
        break;
    }
    }
}

bool isBarcode(Kind k)
{
    return k == Kind::Linear || k == Kind::QR || k == Kind::DataMatrix || k == Kind::PDF417;
}

QRect pictureRect(const ObjectCase& c, int grow = 0)
{
    return QRect(int(c.left * kK) - grow, int(c.top * kK) - grow, int(c.width * kK) + 2 * grow,
                 int(c.height * kK) + 2 * grow);
}

// A patch inside an object's box: fractions of its width and height.
QRect patch(const ObjectCase& c, double x0, double y0, double x1, double y1)
{
    const QRect r = pictureRect(c);
    return QRect(r.left() + int(r.width() * x0), r.top() + int(r.height() * y0), int(r.width() * (x1 - x0)),
                 int(r.height() * (y1 - y0)));
}

// Patches whose colours must agree, per kind: the ends of a gradient, the
// two halves of a glass fill.
std::vector<QRect> colorPatches(const ObjectCase& c)
{
    switch (c.kind) {
    case Kind::GradientMemo: return {patch(c, 0.02, 0.1, 0.12, 0.25), patch(c, 0.88, 0.1, 0.98, 0.25)};
    case Kind::GradientShape: return {patch(c, 0.1, 0.45, 0.2, 0.55), patch(c, 0.8, 0.45, 0.9, 0.55)};
    case Kind::GlassShape: return {patch(c, 0.45, 0.3, 0.55, 0.4), patch(c, 0.45, 0.8, 0.55, 0.9)};
    default: return {};
    }
}

class ObjectsOnEveryOutput : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* tool : {"/usr/bin/pdftoppm", "/usr/bin/zbarimg", "/usr/bin/ZXingReader", "/usr/bin/dmtxread"})
            ASSERT_TRUE(QFile::exists(QString::fromLatin1(tool))) << tool << " is missing";
        // The italic's face has no italic of its own: the outputs slant it.
        plat::TFont tahoma;
        tahoma.SetName(QStringLiteral("Tahoma"));
        tahoma.SetStyle({plat::fsItalic});
        ASSERT_TRUE(plat::FontEngine::Instance().Match(tahoma).SyntheticItalic()) << "install fonts-wine";
        auto* page = new TzdReportPage(&report);
        page->SetParent(&report);
        page->SetName(QStringLiteral("Page1"));
        page->SetPaperFormat(9, 210, 297);
        page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;
        auto* band = new TzdReportTitle(page);
        band->SetParent(page);
        band->SetName(QStringLiteral("Title"));
        band->SetBounds(0, 0, 790, 760);
        for (const ObjectCase& c : kCases)
            addObject(band, c);
        report.PrintOptions()->ShowDialog = false;
        report.EngineOptions()->NewSilentMode = simSilent;
        ASSERT_TRUE(report.Prepare()) << report.ErrorList().join(u'\n').toStdString();
        pages = dynamic_cast<TzdPreviewPages*>(report.ActivePreviewPages());
        ASSERT_NE(pages, nullptr);
        ASSERT_EQ(pages->GetPageCount(), 1);
    }

    QImage exported()
    {
        TzdPDFExport pdf(nullptr);
        pdf.ShowDialog = false;
        pdf.FileName = dir.filePath(QStringLiteral("exported.pdf"));
        EXPECT_TRUE(pages->Export(&pdf));
        return rasterised(pdf.FileName, kDpi);
    }

    QImage printed()
    {
        printtest::UseQueue("ZdA4");
        EXPECT_TRUE(pages->Print());
        const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
        if (jobs.size() != 1 || !jobs[0].data.startsWith("%PDF")) {
            ADD_FAILURE() << "no job captured";
            return {};
        }
        return rasterised(jobs[0].dataFile, kDpi);
    }

    // Each barcode's area of a picture, saved for the readers.
    QStringList barcodeFiles(const QImage& picture, const char* output)
    {
        QStringList files;
        for (const ObjectCase& c : kCases)
            if (isBarcode(c.kind)) {
                const QString file = dir.filePath(QStringLiteral("%1-%2.png").arg(QLatin1String(output), QLatin1String(c.name)));
                picture.copy(pictureRect(c, 48)).save(file);
                files << file;
            }
        return files;
    }

    plat::ScriptedServices ui;
    plat::ScopedServices use{ui};
    // The units start before the report exists: it makes its engine then.
    struct Start {
        Start() { testunits::startReportUnits(); }
    } start;
    plat::TComponent host{nullptr};
    TzdReport report{&host};
    TzdPreviewPages* pages = nullptr;
    QTemporaryDir dir;
};

} // namespace

TEST_F(ObjectsOnEveryOutput, InkColoursAndCodesAgree)
{
    const QImage pdf = exported();
    ASSERT_FALSE(pdf.isNull());
    const QImage paper = printed();
    ASSERT_FALSE(paper.isNull());
    const QImage preview = previewed(*pages, 0, pdf.size(), kDpi);
    // A4 at 192 dpi, give or take the rounding of the paper's size.
    ASSERT_NEAR(paper.width(), pdf.width(), 2);
    ASSERT_NEAR(paper.height(), pdf.height(), 2);
    const std::pair<const char*, const QImage*> outputs[] = {{"preview", &preview}, {"printer", &paper}, {"PDF", &pdf}};

    for (const ObjectCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const QRect area = pictureRect(c, 12);
        const QRect reference = markedBox(preview, area);
        ASSERT_FALSE(reference.isNull()) << "the preview draws nothing";
        for (const auto& [output, picture] : outputs) {
            SCOPED_TRACE(output);
            const QRect box = markedBox(*picture, area);
            const bool text = c.kind == Kind::Italic || c.kind == Kind::Upright || c.kind == Kind::Rotated;
            EXPECT_TRUE(closeBoxes(box, reference, text ? kTextTolerance : kInkTolerance))
                << describe(box) << ", preview: " << describe(reference);
            for (const QRect& p : colorPatches(c)) {
                const QColor ours = meanColor(*picture, p), theirs = meanColor(preview, p);
                EXPECT_LE(colorDistance(ours, theirs), kColorTolerance)
                    << describe(ours) << ", preview: " << describe(theirs) << " at " << describe(p);
            }
            if (c.kind == Kind::Italic) {
                // Slanted as on the screen, not upright: the top of the
                // text stands further right than the upright twin's.
                const ObjectCase& twin = *std::find_if(std::begin(kCases), std::end(kCases),
                                                      [](const ObjectCase& o) { return o.kind == Kind::Upright; });
                const double slant = lean(*picture, area) - lean(*picture, pictureRect(twin, 12));
                const double reference = lean(preview, area) - lean(preview, pictureRect(twin, 12));
                EXPECT_GT(reference, 3.0);
                EXPECT_GT(slant, reference / 2);
                EXPECT_LT(slant, reference * 3 / 2);
            }
        }
    }

    // Every code from each picture: zbar reads the linear code and the QR
    // Code, ZXing the QR Code and the PDF417, dmtxread the Data Matrix.
    for (const auto& [output, picture] : outputs) {
        SCOPED_TRACE(output);
        const QStringList files = barcodeFiles(*picture, output);
        const std::vector<zdtest::ReadSymbols> read = zdtest::zxingRead(files);
        int k = 0;
        for (const ObjectCase& c : kCases) {
            if (!isBarcode(c.kind))
                continue;
            const auto reader = [&](const char* program, const QStringList& args) {
                QProcess p;
                p.start(QString::fromLatin1(program), args + QStringList{files[k]});
                p.waitForFinished(-1);
                return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
            };
            if (c.kind == Kind::DataMatrix) {
                EXPECT_EQ(reader("/usr/bin/dmtxread", {}), c.text) << "dmtxread, " << c.name;
            } else if (c.kind != Kind::Linear) {
                const zdtest::ReadSymbols& symbols = read[size_t(k)];
                EXPECT_TRUE(std::any_of(symbols.begin(), symbols.end(), [&](const zdtest::ReadSymbol& s) {
                    return s.text == c.text && s.format == c.format;
                })) << "ZXing, "
                    << c.name;
            }
            if (c.kind == Kind::Linear || c.kind == Kind::QR)
                EXPECT_EQ(reader("/usr/bin/zbarimg", {QStringLiteral("-q"), QStringLiteral("--raw")}), c.text)
                    << "zbar, " << c.name;
            ++k;
        }
    }
}

} // namespace objects_every_output
