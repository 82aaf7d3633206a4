// Rasterised objects: pictures become JPEG images and barcodes lossless
// ones, with soft masks, shared within a page, and still decode after
// poppler renders them.
#include "PdfCheck.h"
#include "PdfExportFixture.h"
#include "../TestUtil.h"
#include "../tools/RenderedOutputs.h"

#include "zdExportPDF.h"

#include "Canvas.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "Metafile.h"
#include "zdBarcode2DView.h"
#include "zdBarcodeView.h"
#include "zdClass.h"
#include "zdClass_band.h"
#include "zdClass_fill.h"
#include "zdClass_picture.h"
#include "zdClass_shape.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>

using namespace pdftest;

namespace pdf_image_test {
namespace {

void startUnits()
{
    static const bool started = [] {
        zd::startReportUnit();
        zd::startBarcodeViewRTTIUnit();
        zd::startBarcodeViewUnit();
        return true;
    }();
    (void)started;
}

TzdPDFPageInfo page(int w = 794, int h = 1123)
{
    TzdPDFPageInfo p;
    p.Width = w;
    p.Height = h;
    return p;
}

// Exports pages of objects; returns the file.
QString exportPages(TzdPDFExport& pdf, QTemporaryDir& dir, const QString& name,
                    const std::vector<std::vector<TzdView*>>& pages, TzdPDFPageInfo info = page())
{
    const QString file = dir.filePath(name + QStringLiteral(".pdf"));
    pdf.FileName = file;
    EXPECT_TRUE(pdf.StartExport());
    for (size_t k = 0; k < pages.size(); ++k) {
        pdf.OpenPageInfo(info, int(k));
        for (TzdView* v : pages[k])
            pdf.WriteObject(v);
        pdf.ClosePage(nullptr, int(k));
    }
    pdf.FinishExport();
    if (haveTools())
        checkPdf(file);
    return file;
}

// pdfimages -list rows of one kind ("image" or "smask").
int imageRows(const QString& file, const QByteArray& kind)
{
    const Tool t = runTool(QStringLiteral("/usr/bin/pdfimages"), {QStringLiteral("-list"), file});
    int n = 0;
    for (const QByteArray& line : t.out.split('\n'))
        if (line.simplified().split(' ').value(2) == kind)
            ++n;
    return n;
}

// Object numbers of the image objects pdfimages lists, in listing order.
QList<QByteArray> imageObjects(const QString& file)
{
    const Tool t = runTool(QStringLiteral("/usr/bin/pdfimages"), {QStringLiteral("-list"), file});
    QList<QByteArray> objects;
    for (const QByteArray& line : t.out.split('\n').mid(2))
        if (!line.trimmed().isEmpty())
            objects.append(line.simplified().split(' ').value(10));
    return objects;
}

QImage render(const QString& file, int dpi)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    runTool(QStringLiteral("/usr/bin/pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                                  QStringLiteral("-singlefile"), file, base});
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

QString decoded(const QString& program, const QStringList& args)
{
    return QString::fromUtf8(runTool(program, args).out);
}

std::unique_ptr<plat::TPngImage> pngOf(const QImage& image)
{
    auto png = std::make_unique<plat::TPngImage>();
    png->EncodeFrom(image);
    return png;
}

// Left half transparent, right half of the colour.
QImage halfTransparent(QColor right, int w = 40, int h = 20)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            image.setPixelColor(x, y, right);
    return image;
}

std::unique_ptr<TzdPictureView> pictureOf(const QImage& image, int left, int top, int w, int h)
{
    auto v = std::make_unique<TzdPictureView>(nullptr);
    v->Picture()->SetGraphic(pngOf(image));
    v->SetBounds(left, top, w, h);
    return v;
}

// A view that paints a black square and then fails.
class FailingView : public TzdView {
public:
    FailingView() : TzdView(nullptr) {}
    void Draw(plat::TCanvas* Canvas, long double ScaleX, long double ScaleY, long double OffsetX,
              long double OffsetY) override
    {
        BeginDraw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
        Canvas->Brush().SetColor(plat::clBlack);
        Canvas->FillRect(plat::TRect(PixX, PixY, PixX + PixWidth / 2, PixY1));
        throw plat::Exception(QStringLiteral("the data went away"));
    }
};

} // namespace

// A canvas over a bitmap whose text is drawn in two tones, as the export
// paints a barcode's human-readable line.
class TwoToneCanvas : public plat::TCanvas {
public:
    explicit TwoToneCanvas(QImage* image) : plat::TCanvas(image)
    {
        painter().setRenderHint(QPainter::TextAntialiasing, false);
    }
};

// Barcodes are lossless: the image a reader gets is the bitmap the symbol
// painted, pixel for pixel, its digits in two tones; a black and white one
// as 1 bit a pixel of grey (no palette), other colours as a palette of as
// few bits as they need. Every bar and module is the pixel the preview's
// painting has: the two paintings differ only where the preview blends
// the digits' edges. Pictures stay JPEGs of the set quality.
TEST(PdfImages, BarcodesAreTheirBitmapPixelForPixelAndPicturesJpegs)
{
    if (!haveTools())
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    startUnits();
    QTemporaryDir dir;
    TzdBarcode2DView qr(nullptr);
    qr.SetBarType(bcCodeQR);
    qr.SetText(QStringLiteral("8594110935045"));
    qr.SetShowText(false);
    qr.SetBounds(40, 40, 10, 10);
    auto code = code128(QStringLiteral("ZD-5"), 40, 300);
    // Red digits under black bars: three colours, a palette of 2 bits a pixel.
    auto red = code128(QStringLiteral("ZD-77"), 40, 400);
    red->Font()->SetColor(plat::clRed);
    QImage photo(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            photo.setPixel(x, y, qRgb(x * 4, y * 6, (x + y) * 2));
    auto picture = pictureOf(photo, 40, 500, 60, 40);
    TzdPDFExport pdf(nullptr);
    pdf.Quality = 95;
    const QString file = exportPages(pdf, dir, QStringLiteral("lossless"), {{&qr, code.get(), red.get(), picture.get()}});
    const QByteArray bytes = fileBytes(file);
    EXPECT_EQ(bytes.count("/Filter /FlateDecode"), 3);
    EXPECT_EQ(bytes.count("/Filter /DCTDecode"), 1);
    EXPECT_EQ(bytes.count("/Indexed"), 1); // the red digits' palette only
    const Tool list = runTool(QStringLiteral("/usr/bin/pdfimages"), {QStringLiteral("-list"), file});
    const QList<QByteArray> rows = list.out.split('\n').mid(2);
    ASSERT_GE(rows.size(), 4);
    // page num type width height color comp bpc enc
    EXPECT_EQ(rows[0].simplified().split(' ').mid(5, 4).join(' '), QByteArray("gray 1 1 image")); // the QR Code
    EXPECT_EQ(rows[1].simplified().split(' ').mid(5, 4).join(' '), QByteArray("gray 1 1 image"));
    EXPECT_EQ(rows[2].simplified().split(' ').mid(5, 4).join(' '), QByteArray("index 1 2 image"));
    EXPECT_EQ(rows[3].simplified().split(' ').value(8), QByteArray("jpeg"));

    const QString root = dir.filePath(QStringLiteral("img"));
    ASSERT_EQ(runTool(QStringLiteral("/usr/bin/pdfimages"), {QStringLiteral("-png"), file, root}).exitCode, 0);
    // The symbol as it paints itself into a bitmap: at scale 1 (a 2D
    // symbol) or 2 (a linear code) with 8 blank pixels around it.
    constexpr int kMargin = 8;
    const auto own = [](TzdView& v, int f, bool twoTone) {
        const TzdExtRect r = v.GetRealBounds();
        QImage image(int(std::nearbyint(f * (r.Right - r.Left))) + 2 * kMargin,
                     int(std::nearbyint(f * (r.Bottom - r.Top))) + 2 * kMargin, QImage::Format_RGB32);
        image.fill(Qt::white);
        std::unique_ptr<plat::TCanvas> canvas =
            twoTone ? std::make_unique<TwoToneCanvas>(&image) : std::make_unique<plat::TCanvas>(&image);
        v.Draw(canvas.get(), f, f, kMargin - std::nearbyint(f * r.Left), kMargin - std::nearbyint(f * r.Top));
        canvas.reset();
        return image;
    };
    for (const auto& [index, view, f] : {std::tuple<int, TzdView*, int>{0, &qr, 1}, {1, code.get(), 2}, {2, red.get(), 2}}) {
        SCOPED_TRACE(index);
        const QImage expected = own(*view, f, true);
        const QImage got =
            QImage(root + QStringLiteral("-%1.png").arg(index, 3, 10, QChar(u'0'))).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected);
        // Against the preview's painting: the same pixel wherever the
        // preview has one of the symbol's own colours.
        const QImage preview = own(*view, f, false);
        ASSERT_EQ(preview.size(), expected.size());
        const QList<QRgb> solid{qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 0, 0)};
        int blended = 0, differing = 0;
        for (int y = 0; y < preview.height(); ++y)
            for (int x = 0; x < preview.width(); ++x) {
                const QRgb p = preview.pixel(x, y) | 0xFF000000u;
                EXPECT_TRUE(solid.contains(got.pixel(x, y) | 0xFF000000u)) << x << ',' << y;
                if (!solid.contains(p))
                    ++blended;
                else if (p != (got.pixel(x, y) | 0xFF000000u))
                    ++differing;
            }
        EXPECT_EQ(differing, 0);
        if (index > 0)
            EXPECT_GT(blended, 0); // the preview's digits are antialiased
    }
}

// A linear code's bars get twice the resolution, a 2D symbol's modules the
// resolution every object gets (three times when print-optimised), and both
// a margin of one JPEG block around them.
TEST(PdfImages, BarcodesGetTheResolutionOfTheirKindAndABlockOfMargin)
{
    if (!haveTools())
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    startUnits();
    auto code = code128(QStringLiteral("SVM-0042"), 40, 40);
    TzdBarcode2DView qr(nullptr);
    qr.SetBarType(bcCodeQR);
    qr.SetText(QStringLiteral("8594110935045"));
    qr.SetBounds(40, 200, 10, 10);
    const TzdExtRect linear = code->GetRealBounds(), square = qr.GetRealBounds();
    const auto size = [](const TzdExtRect& r, int f) {
        constexpr int kMargin = 8;
        return QByteArray::number(int(std::nearbyint(f * (r.Right - r.Left))) + 2 * kMargin) + ' ' +
               QByteArray::number(int(std::nearbyint(f * (r.Bottom - r.Top))) + 2 * kMargin);
    };
    for (bool optimized : {false, true}) {
        SCOPED_TRACE(optimized ? "print-optimised" : "plain");
        QTemporaryDir dir;
        TzdPDFExport pdf(nullptr);
        pdf.PrintOptimized = optimized;
        const QString file = exportPages(pdf, dir, QStringLiteral("sizes"), {{code.get(), &qr}});
        const Tool t = runTool(QStringLiteral("/usr/bin/pdfimages"), {QStringLiteral("-list"), file});
        QList<QByteArray> sizes;
        for (const QByteArray& line : t.out.split('\n').mid(2))
            if (!line.trimmed().isEmpty())
                sizes.append(line.simplified().split(' ').mid(3, 2).join(' '));
        EXPECT_EQ(sizes, (QList<QByteArray>{size(linear, optimized ? 3 : 2), size(square, optimized ? 3 : 1)}));
    }
}

// The first image of a PDF as pdfimages writes it, in grey.
QImage firstImage(const QString& file, QTemporaryDir& dir)
{
    const QString root = dir.filePath(QStringLiteral("image"));
    runTool(QStringLiteral("/usr/bin/pdfimages"), {QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"),
                                                   QStringLiteral("-l"), QStringLiteral("1"), file, root});
    return QImage(root + QStringLiteral("-000.png")).convertToFormat(QImage::Format_Grayscale8);
}

// The lengths of the runs of dark and light pixels along a row (or a
// column) of a grey image, from the first dark pixel to the last.
std::vector<int> runsAlong(const QImage& image, int at, bool row)
{
    const int n = row ? image.width() : image.height();
    auto dark = [&](int i) { return qGray(row ? image.pixel(i, at) : image.pixel(at, i)) < 128; };
    int first = 0, last = n - 1;
    while (first < n && !dark(first))
        ++first;
    while (last >= 0 && !dark(last))
        --last;
    std::vector<int> runs;
    for (int i = first; i <= last;) {
        int j = i;
        while (j <= last && dark(j) == dark(i))
            ++j;
        runs.push_back(j - i);
        i = j;
    }
    return runs;
}

// A 2D symbol made smaller to fit its label whose modules are under a
// report pixel is drawn as a printer of 300 dpi prints it (600 where a
// module is under a dot of 300): its image stands on whole dots of that
// printer, inside the object's bounds, each module whole dots and eight
// pixels of the image at the least, from the object's first whole dot.
// Where the parts of a dot the bounds lose leave the symbol no room, its
// modules take a dot less.
struct DotCase {
    const char* name;
    long double left, room; // the object's left and the room to the band's edge (report pixels)
    int dpi, moduleDots;    // the printer's grid and a module's dots on it
};

const DotCase kDotCases[] = {
    {"0.8 pixels a module, 2.5 dots", 40, 20, 300, 2},
    {"0.96 pixels a module, 3 dots, bounds on parts of a dot", 40.1L, 24, 300, 2},
    {"0.24 pixels a module, under a dot of 300", 40, 6, 600, 1},
};

TEST(PdfImages, ASymbolDrawnSmallerUnderAPixelAModuleStandsOnWholeDotsInsideItsBounds)
{
    if (!haveTools())
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    startUnits();
    for (const DotCase& c : kDotCases) {
        SCOPED_TRACE(c.name);
        TzdMasterData band(nullptr);
        band.SetBounds(0, 0, double(c.left + c.room), 100);
        auto* qr = new TzdBarcode2DView(&band);
        qr->SetParent(&band);
        qr->SetBarType(bcCodeQR);
        static_cast<TzdQRProperties*>(qr->BarProperties())->SetPixelSize(4);
        qr->SetShowText(false);
        qr->SetBounds(double(c.left), 4, 10, 10);
        qr->SetText(QStringLiteral("https://sorvamet.cz/p/000001"));
        qr->GetRealBounds();
        ASSERT_EQ(qr->Symbol()->Columns(), 25);
        ASSERT_GT(qr->ShrunkModule(), 0);
        ASSERT_LT(qr->ShrunkModule(), 1);
        const long double dot = 72.0L / c.dpi; // points
        for (bool optimized : {false, true}) {
            SCOPED_TRACE(optimized ? "print-optimised" : "plain");
            QTemporaryDir dir;
            TzdPDFExport pdf(nullptr);
            pdf.PrintOptimized = optimized;
            pdf.Compressed = false;
            const QString file = exportPages(pdf, dir, QStringLiteral("smaller"), {{qr}});
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("([-0-9.]+) 0 0 ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) cm\\s+/Im[0-9]+ Do"))
                    .match(QString::fromLatin1(fileBytes(file)));
            ASSERT_TRUE(m.hasMatch());
            // The place in points, a hundredth inside its dots on each side.
            const long double w = m.captured(1).toDouble() + 0.02L, h = m.captured(2).toDouble() + 0.02L;
            const long double x = m.captured(3).toDouble() - 0.01L;
            const long double top = std::round(1123 * 0.75L * 100) / 100 - (m.captured(4).toDouble() - 0.01L + h);
            const auto wholeDots = [&](long double pt) {
                const long double dots = pt / dot;
                EXPECT_NEAR(double(dots), std::nearbyint(double(dots)), 1e-6) << double(pt);
                return int(std::nearbyint(dots));
            };
            const int dotsW = wholeDots(w), dotsH = wholeDots(h), dotsX = wholeDots(x), dotsTop = wholeDots(top);
            // Inside the object's bounds, and losing less than a dot a side.
            const long double left = c.left * 0.75L / dot, right = (c.left + c.room) * 0.75L / dot;
            EXPECT_GE(dotsX, left - 1e-6);
            EXPECT_LT(dotsX, left + 1);
            EXPECT_LE(dotsX + dotsW, right + 1e-6);
            EXPECT_GT(dotsX + dotsW, right - 1);
            EXPECT_GE(dotsTop, 4 * 0.75L / dot - 1e-6);
            EXPECT_LE(dotsTop + dotsH, (4 + c.room) * 0.75L / dot + 1e-6);
            const QImage image = firstImage(file, dir);
            ASSERT_FALSE(image.isNull());
            ASSERT_EQ(image.width() % dotsW, 0);
            const int times = image.width() / dotsW;
            EXPECT_EQ(image.height(), dotsH * times);
            EXPECT_GE(times * c.moduleDots, 8);
            // The symbol from the object's first whole dot, its modules whole dots.
            const QRect ink = outputs::boxOf(image, image.rect(), [](QRgb p) { return qGray(p) < 128; });
            EXPECT_EQ(ink.size(), QSize(25, 25) * c.moduleDots * times);
            EXPECT_EQ(ink.left(), (int(std::ceil(left - 1e-6)) - dotsX) * times);
            for (const int run : runsAlong(image, ink.top() + times / 2, true))
                EXPECT_EQ(run % (c.moduleDots * times), 0) << run;
        }
    }
}

// A linear code made smaller to fit its band (0.93 report pixels a module,
// upright and turned) keeps bars of whole, equal modules in its image:
// every bar and gap is a whole number of eight-pixel modules, and the bars
// stand where the preview has them, cut off at the code's own bounds so
// that the image's margin covers nothing beside it.
TEST(PdfImages, ALinearCodeDrawnSmallerKeepsWholeEqualModules)
{
    if (!haveTools())
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    startUnits();
    for (const int rotation : {0, 90, 180, 270}) {
        SCOPED_TRACE(rotation);
        const bool turned = rotation == 90 || rotation == 270;
        TzdMasterData band(nullptr);
        band.SetBounds(0, 0, 100, 100);
        auto* code = new TzdBarCodeView(&band);
        code->SetParent(&band);
        code->BarType = bcCode128;
        code->ShowText = false;
        code->Rotation = rotation;
        code->SetText(QStringLiteral("SVM-0042")); // 101 modules
        code->SetBounds(turned ? 10 : 6, turned ? 6 : 10, turned ? 40 : 10, turned ? 10 : 40);
        code->GetRealBounds();
        ASSERT_TRUE(code->DrawnSmaller());
        QTemporaryDir dir;
        TzdPDFExport pdf(nullptr);
        const QString file = exportPages(pdf, dir, QStringLiteral("linear"), {{code}});
        const QImage image = firstImage(file, dir);
        ASSERT_FALSE(image.isNull());
        const std::vector<int> runs = runsAlong(image, turned ? image.width() / 2 : image.height() / 2, !turned);
        int modules = 0;
        for (const int run : runs) {
            EXPECT_EQ(run % 8, 0) << run;
            modules += run / 8;
        }
        EXPECT_EQ(modules, code->Barcode()->GetWidth());
        // Cut off at the code's bounds: 94 pixels from 6 to the band's edge
        // along the bars, 40 across them.
        const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
        runTool(QStringLiteral("/usr/bin/qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), file, plain});
        EXPECT_TRUE(fileBytes(plain).contains(turned ? " 30.00 70.50 re W n" : " 70.50 30.00 re W n"));
    }
}

// A 2D symbol made smaller whose modules take whole report pixels on the
// screen at scale 1 (1.5 there, so one) has that size in the PDF, where
// the preview has it: its image magnifies the preview's pixels eight times.
TEST(PdfImages, ASymbolDrawnSmallerHasThePreviewsSizeAndPlace)
{
    if (!haveTools())
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    startUnits();
    TzdMasterData band(nullptr);
    band.SetBounds(0, 0, 80, 100);
    auto* qr = new TzdBarcode2DView(&band);
    qr->SetParent(&band);
    qr->SetBarType(bcCodeQR);
    static_cast<TzdQRProperties*>(qr->BarProperties())->SetPixelSize(4);
    qr->SetShowText(false);
    qr->SetBounds(42.5L, 4, 10, 10); // 37.5 pixels of room for 25 modules
    qr->SetText(QStringLiteral("https://sorvamet.cz/p/000001"));
    qr->GetRealBounds();
    ASSERT_EQ(qr->ShrunkModulePixels(), 1);
    QImage preview(100, 100, QImage::Format_RGB32);
    preview.fill(Qt::white);
    {
        plat::TCanvas canvas(&preview);
        qr->Draw(&canvas, 1, 1, 0, 0);
    }
    const QRect shown = outputs::boxOf(preview, preview.rect(), [](QRgb p) { return qGray(p) < 128; });
    ASSERT_EQ(shown.width(), 25);
    EXPECT_NEAR(shown.left(), 42.5, 0.5);
    for (bool optimized : {false, true}) {
        SCOPED_TRACE(optimized ? "print-optimised" : "plain");
        QTemporaryDir dir;
        TzdPDFExport pdf(nullptr);
        pdf.PrintOptimized = optimized;
        const QString file = exportPages(pdf, dir, QStringLiteral("magnified"), {{qr}});
        const QImage image = firstImage(file, dir);
        ASSERT_FALSE(image.isNull());
        const QRect ink = outputs::boxOf(image, image.rect(), [](QRgb p) { return qGray(p) < 128; });
        // The image is the bounds (37.5 report pixels); the symbol is as
        // wide as the preview's, eight pixels a module, and stands where the
        // preview has it, from the object's top left.
        const double perReportPixel = image.width() / 37.5;
        EXPECT_EQ(perReportPixel, 8);
        EXPECT_EQ(ink.width() / perReportPixel, shown.width());
        EXPECT_EQ(ink.topLeft(), QPoint(0, 0));
    }
}

TEST(PdfImages, IdenticalBarcodesShareAnImageWithinAPageOnly)
{
    if (!haveTools())
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    startUnits();
    QTemporaryDir dir;
    auto a = code128(QStringLiteral("ZD-1234"), 40, 40), b = code128(QStringLiteral("ZD-1234"), 40, 200),
         c = code128(QStringLiteral("ZD-1234"), 40, 40), other = code128(QStringLiteral("ZD-9999"), 40, 400);
    TzdPDFExport pdf(nullptr);
    const QString file = exportPages(pdf, dir, QStringLiteral("shared"), {{a.get(), b.get(), other.get()}, {c.get()}});
    EXPECT_EQ(imageRows(file, "image"), 4); // four uses
    const QList<QByteArray> objects = imageObjects(file);
    ASSERT_EQ(objects.size(), 4);
    EXPECT_EQ(objects[0], objects[1]); // the same code twice on page 1
    EXPECT_NE(objects[0], objects[2]); // another code
    EXPECT_NE(objects[0], objects[3]); // the same code on page 2
    EXPECT_EQ(fileBytes(file).count("/Subtype /Image"), 3);
}

TEST(PdfImages, BarcodesDecodeAfterRenderingAt300Dpi)
{
    if (!haveTools() || !QFile::exists(QStringLiteral("/usr/bin/zbarimg")))
        GTEST_SKIP() << "poppler-utils, qpdf and zbar-tools are needed";
    startUnits();
    for (bool optimized : {false, true}) {
        SCOPED_TRACE(optimized ? "print-optimised" : "plain");
        QTemporaryDir dir;
        auto code = code128(QStringLiteral("SORVAMET-42"), 40, 40);
        TzdPDFExport pdf(nullptr);
        pdf.PrintOptimized = optimized;
        const QString file = exportPages(pdf, dir, QStringLiteral("code"), {{code.get()}}, page(500, 200));
        const QString png = dir.filePath(QStringLiteral("code.png"));
        ASSERT_TRUE(render(file, 300).save(png));
        EXPECT_TRUE(decoded(QStringLiteral("/usr/bin/zbarimg"), {QStringLiteral("-q"), png})
                        .contains(QStringLiteral("CODE-128:SORVAMET-42")));
        if (QFile::exists(QStringLiteral("/usr/bin/ZXingReader"))) {
            EXPECT_TRUE(decoded(QStringLiteral("/usr/bin/ZXingReader"), {png}).contains(QStringLiteral("SORVAMET-42")));
        }
    }
}

// A linear code at another zoom than 1, or made smaller to fit its band,
// keeps bars of even widths in the file: each module takes whole pixels of
// its image, and the code reads back.
TEST(PdfImages, ALinearCodeAtAnyZoomReadsBack)
{
    if (!haveTools() || !QFile::exists(QStringLiteral("/usr/bin/zbarimg")))
        GTEST_SKIP() << "poppler-utils, qpdf and zbar-tools are needed";
    startUnits();
    struct Case {
        long double zoom;
        const char* text;
        int dpi; // of the rendering: a module of at least two pixels
    } cases[] = {
        {0.85L, "SKLAD-A/REGAL-07/P12", 300},
        {0.6L, "SVM-0042", 300},
        {1.3L, "SVM-0042", 300},
        // 585 modules in a band of 239 pixels: 0.39 pixels each.
        {1, "https://sorvamet.cz/zbozi/detail?kod=8594001234561", 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" at zoom ") + std::to_string(double(c.zoom)));
        QTemporaryDir dir;
        TzdMasterData band(nullptr);
        band.SetBounds(0, 40, 239.37L, 140);
        auto* code = new TzdBarCodeView(&band);
        code->SetParent(&band);
        code->BarType = bcCode128;
        code->Zoom = c.zoom;
        code->SetText(QString::fromLatin1(c.text));
        code->SetBounds(10, 8, 218, 70);
        code->GetRealBounds();
        ASSERT_LE(double(code->Left() + code->Width()), 239.37 + 1e-6);
        TzdPDFExport pdf(nullptr);
        const QString file = exportPages(pdf, dir, QStringLiteral("zoom"), {{code}}, page(400, 240));
        const QString png = dir.filePath(QStringLiteral("zoom.png"));
        ASSERT_TRUE(render(file, c.dpi).save(png));
        EXPECT_EQ(decoded(QStringLiteral("/usr/bin/zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png})
                      .trimmed()
                      .toStdString(),
                  c.text);
    }
}

TEST(PdfImages, ABarcodeNarrowerThanItsBoxIsDrawnWholeWhereThePreviewHasIt)
{
    if (!haveTools() || !QFile::exists(QStringLiteral("/usr/bin/zbarimg")))
        GTEST_SKIP() << "poppler-utils, qpdf and zbar-tools are needed";
    startUnits();
    // As the shipped templates place them: boxes far wider than the symbols
    // the objects size themselves to when they are drawn.
    TzdBarCodeView ean(nullptr);
    ean.BarType = bcCodeEAN13;
    ean.SetText(QStringLiteral("8597648724587"));
    ean.SetBounds(40, 40, 218, 70);
    TzdBarCodeView code(nullptr);
    code.BarType = bcCode128;
    code.SetText(QStringLiteral("SVM-0042"));
    code.SetBounds(40, 160, 218, 70);
    TzdBarcode2DView qr(nullptr);
    qr.SetBarType(bcCodeQR);
    qr.SetText(QStringLiteral("8594110935045"));
    qr.SetBounds(40, 280, 84, 84);
    for (bool optimized : {false, true}) {
        SCOPED_TRACE(optimized ? "print-optimised" : "plain");
        QTemporaryDir dir;
        TzdPDFExport pdf(nullptr);
        pdf.PrintOptimized = optimized;
        const QString file = exportPages(pdf, dir, QStringLiteral("narrow"), {{&ean, &code, &qr}}, page(400, 420));
        const QImage rendered = render(file, 300);
        // Each symbol alone, with room around it, as a scanner sees it.
        const double k = 300.0 / 96;
        const std::pair<QRect, QString> symbols[] = {
            {QRect(0, int(20 * k), int(400 * k), int(110 * k)), QStringLiteral("EAN-13:8597648724587")},
            {QRect(0, int(140 * k), int(400 * k), int(110 * k)), QStringLiteral("CODE-128:SVM-0042")},
            {QRect(0, int(260 * k), int(400 * k), int(150 * k)), QStringLiteral("QR-Code:8594110935045")},
        };
        for (const auto& [area, expected] : symbols) {
            const QString png = dir.filePath(QStringLiteral("symbol.png"));
            ASSERT_TRUE(rendered.copy(area).save(png));
            EXPECT_TRUE(decoded(QStringLiteral("/usr/bin/zbarimg"), {QStringLiteral("-q"), png}).contains(expected))
                << expected.toStdString();
        }
        // The image lies over the symbol as the preview draws it: the left
        // edge of the EAN-13's first bar falls on the same pixel.
        QImage ours(400, 120, QImage::Format_RGB32);
        ours.fill(Qt::white);
        {
            plat::TCanvas canvas(&ours);
            ean.Draw(&canvas, 1, 1, 0, 0);
        }
        auto firstInk = [](const QImage& img, int y) {
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    return x;
            return -1;
        };
        const QImage at96 = render(file, 96);
        EXPECT_NEAR(firstInk(at96, 60), firstInk(ours, 60), 1);
    }
}

TEST(PdfImages, AlphaOfAPngLetsTheBackgroundShowThrough)
{
    if (!haveTools())
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    QTemporaryDir dir;
    TzdShapeView background(nullptr);
    background.SetBounds(0, 0, 400, 200);
    background.SetColor(plat::clRed);
    background.Frame()->Typ = {};
    // Two pictures with one mask and different colours share the mask.
    auto blue = pictureOf(halfTransparent(Qt::blue), 20, 20, 160, 80);
    auto green = pictureOf(halfTransparent(QColor(0, 255, 0)), 220, 20, 160, 80);
    for (auto* p : {blue.get(), green.get()}) {
        p->SetTransparent(true);
        p->TransparentColor = plat::clNone;
        p->KeepAspectRatio = false;
        p->SetColor(plat::clNone);
    }
    TzdPDFExport pdf(nullptr);
    pdf.Transparency = true;
    const QString file = exportPages(pdf, dir, QStringLiteral("alpha"), {{&background, blue.get(), green.get()}},
                                     page(400, 200));
    const QByteArray bytes = fileBytes(file);
    EXPECT_EQ(bytes.count("/Subtype /Image"), 3); // two colour images, one mask
    EXPECT_EQ(bytes.count("/ColorSpace /DeviceGray/Matte[ 0 0 0] "), 1);
    EXPECT_EQ(imageRows(file, "smask"), 2);

    const QImage shown = render(file, 96);
    ASSERT_EQ(shown.size(), QSize(400, 200));
    EXPECT_EQ(shown.pixelColor(50, 60), QColor(Qt::red)); // see-through half
    const QColor right = shown.pixelColor(150, 60), other = shown.pixelColor(350, 60);
    EXPECT_LT(right.red(), 30);
    EXPECT_GT(right.blue(), 220);
    EXPECT_GT(other.green(), 220);
    EXPECT_LT(other.red(), 30);
}

// A mask is shared by its bytes and its size: the same bytes at another
// size are another mask. Each picture fills its box pixel for pixel.
TEST(PdfImages, TheSameMaskBytesAtAnotherSizeAreAnotherMask)
{
    if (!haveTools())
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    QTemporaryDir dir;
    TzdShapeView background(nullptr);
    background.SetBounds(0, 0, 400, 200);
    background.SetColor(plat::clRed);
    background.Frame()->Typ = {};
    // 160 x 80, the left half see-through; 320 x 40 of two such rows a row:
    // the same alpha bytes.
    auto narrow = pictureOf(halfTransparent(Qt::blue, 160, 80), 20, 20, 160, 80);
    QImage stripes(320, 40, QImage::Format_ARGB32);
    stripes.fill(Qt::transparent);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 320; ++x)
            if ((x / 80) % 2 == 1)
                stripes.setPixelColor(x, y, QColor(0, 255, 0));
    auto wide = pictureOf(stripes, 20, 120, 320, 40);
    for (auto* p : {narrow.get(), wide.get()}) {
        p->SetTransparent(true);
        p->TransparentColor = plat::clNone;
        p->KeepAspectRatio = false;
        p->SetColor(plat::clNone);
    }
    TzdPDFExport pdf(nullptr);
    pdf.Transparency = true;
    const QString file = exportPages(pdf, dir, QStringLiteral("masks"), {{&background, narrow.get(), wide.get()}},
                                     page(400, 200));
    const QImage shown = render(file, 96);
    ASSERT_EQ(shown.size(), QSize(400, 200));
    EXPECT_EQ(shown.pixelColor(60, 60), QColor(Qt::red));
    EXPECT_GT(shown.pixelColor(140, 60).blue(), 220);
    for (const int x : {60, 220}) // the wide picture's see-through stripes
        EXPECT_EQ(shown.pixelColor(x, 140), QColor(Qt::red)) << x;
    for (const int x : {140, 300})
        EXPECT_GT(shown.pixelColor(x, 140).green(), 220) << x;
}

TEST(PdfImages, AStretchedPictureKeepsItsProportionsAtTheTopLeft)
{
    QTemporaryDir dir;
    QImage wide(100, 50, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    auto picture = pictureOf(wide, 40, 40, 200, 200);
    picture->Frame()->Typ = {};
    TzdPDFExport pdf(nullptr);
    pdf.Compressed = false;
    const QString file = exportPages(pdf, dir, QStringLiteral("aspect"), {{picture.get()}}, page(400, 400));
    // 200 x 100 pixels shown, anchored at (40, 40): top at 300 - 30 - 75.
    EXPECT_TRUE(fileBytes(file).contains("q\r\n150.00 0 0 75.00 30.00 195.00 cm\r\n/Im0 Do\r\nQ\r\n"));
}

TEST(PdfImages, AnOversizedObjectFailsWithAMessageAndTheExportGoesOn)
{
    startUnits();
    QTemporaryDir dir;
    auto huge = pictureOf(halfTransparent(Qt::blue), 0, 0, 10000, 10000);
    huge->SetName(QStringLiteral("Obrovsky"));
    huge->SetTransparent(true);
    huge->Frame()->Typ = {};
    auto code = code128(QStringLiteral("ZD-1"), 20, 20);
    TzdPDFExport pdf(nullptr);
    pdf.Transparency = true;
    pdf.PrintOptimized = true;
    const QString file = exportPages(pdf, dir, QStringLiteral("huge"), {{huge.get(), code.get()}});
    ASSERT_EQ(pdf.Messages().size(), 1) << pdf.Messages().join(u'\n').toStdString();
    EXPECT_TRUE(pdf.Messages()[0].startsWith(QStringLiteral("Obrovsky: "))) << pdf.Messages()[0].toStdString();
    EXPECT_EQ(fileBytes(file).count("/Filter /FlateDecode"), 1); // the barcode (content streams write no blank)
}

// A picture of far more pixels than a bitmap may hold (here a drawing of
// 16000 x 16000 pixels: red, its right half blue, a green square in its
// top-left corner) is drawn as the page shows it, with as many of its own
// pixels as an image holds (never fewer than a smaller picture written
// whole, printer-optimised or not): scaled into its box, or at its own size
// cut by the page.
TEST(PdfImages, AHugePictureIsDrawnAtTheMostPixelsAnImageHolds)
{
    if (!haveTools())
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    startUnits();
    constexpr int kSide = 16000;
    const auto drawing = [] {
        auto m = std::make_unique<plat::TMetafile>();
        m->SetWidth(kSide);
        m->SetHeight(kSide);
        plat::TMetafileCanvas c(*m);
        c.Brush().SetColor(plat::clRed);
        c.FillRect(plat::TRect(0, 0, kSide, kSide));
        c.Brush().SetColor(plat::clBlue);
        c.FillRect(plat::TRect(kSide / 2, 0, kSide, kSide));
        c.Brush().SetColor(plat::clLime);
        c.FillRect(plat::TRect(0, 0, 400, 400));
        return m;
    };
    struct Probe {
        int x, y;
        QColor color;
    };
    const struct {
        const char* name;
        bool stretched;
        bool printOptimized;
        int left, top, size;  // the object's box
        QSize image;          // the image the file holds
        std::vector<Probe> probes; // page pixels at 96 dpi
    } cases[] = {
        {"stretched into its box", true, false, 100, 100, 200, {5000, 5000},
         {{150, 200, Qt::red}, {250, 200, Qt::blue}}},
        {"print-optimised", true, true, 100, 100, 200, {5000, 5000},
         {{150, 200, Qt::red}, {250, 200, Qt::blue}}},
        {"its own size, cut by the page", false, false, 0, 0, kSide, {794, 1123},
         {{100, 100, QColor(Qt::green)}, {600, 600, Qt::red}, {700, 1000, Qt::red}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        auto view = std::make_unique<TzdPictureView>(nullptr);
        view->SetName(QStringLiteral("Plakat"));
        view->Picture()->SetGraphic(drawing());
        view->SetBounds(c.left, c.top, c.size, c.size);
        view->Stretched = c.stretched;
        view->Frame()->Typ = {};
        TzdPDFExport pdf(nullptr);
        pdf.PrintOptimized = c.printOptimized;
        pdf.Quality = 95;
        const QString file = exportPages(pdf, dir, QStringLiteral("huge"), {{view.get()}});
        EXPECT_TRUE(pdf.Messages().isEmpty()) << pdf.Messages().join(u'\n').toStdString();

        const Tool list = runTool(QStringLiteral("/usr/bin/pdfimages"), {QStringLiteral("-list"), file});
        const QList<QByteArray> rows = list.out.split('\n').mid(2);
        ASSERT_GE(rows.size(), 1) << list.out.toStdString();
        const QList<QByteArray> row = rows[0].simplified().split(' ');
        EXPECT_EQ(row.value(2), QByteArray("image"));
        EXPECT_EQ(QSize(row.value(3).toInt(), row.value(4).toInt()), c.image) << rows[0].toStdString();

        const QImage shown = render(file, 96);
        ASSERT_EQ(shown.size(), QSize(794, 1123));
        for (const Probe& p : c.probes) {
            const QColor got = shown.pixelColor(p.x, p.y);
            EXPECT_LT(std::abs(got.red() - p.color.red()) + std::abs(got.green() - p.color.green()) +
                          std::abs(got.blue() - p.color.blue()),
                      60)
                << p.x << "," << p.y << ": " << got.name().toStdString();
        }
    }
}

TEST(PdfImages, AFailureWhilePaintingKeepsWhatWasPaintedAndIsReported)
{
    if (!haveTools())
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    QTemporaryDir dir;
    FailingView view;
    view.SetName(QStringLiteral("Vadny"));
    view.SetBounds(0, 0, 200, 100);
    view.Frame()->Typ = {};
    TzdPDFExport pdf(nullptr);
    const QString file = exportPages(pdf, dir, QStringLiteral("failing"), {{&view}}, page(200, 100));
    ASSERT_EQ(pdf.Messages().size(), 1);
    EXPECT_EQ(pdf.Messages()[0], QStringLiteral("Vadny: the data went away"));
    const QImage shown = render(file, 96);
    EXPECT_LT(shown.pixelColor(40, 50).value(), 40);   // the painted half
    EXPECT_GT(shown.pixelColor(160, 50).value(), 220); // the rest stays white
}

TEST(PdfImages, EncryptedImagesStillRender)
{
    if (!haveTools())
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    startUnits();
    QTemporaryDir dir;
    auto code = code128(QStringLiteral("TAJNE-7"), 40, 40);
    auto picture = pictureOf(halfTransparent(Qt::blue), 40, 120, 160, 80);
    picture->SetTransparent(true);
    picture->TransparentColor = plat::clNone;
    TzdPDFExport pdf(nullptr);
    pdf.Transparency = true;
    pdf.UserPassword = QStringLiteral("u");
    const QString file = dir.filePath(QStringLiteral("enc.pdf"));
    pdf.FileName = file;
    ASSERT_TRUE(pdf.StartExport());
    pdf.OpenPageInfo(page(500, 250), 0);
    pdf.WriteObject(code.get());
    pdf.WriteObject(picture.get());
    pdf.ClosePage(nullptr, 0);
    pdf.FinishExport();
    const Tool check = runTool(QStringLiteral("/usr/bin/qpdf"), {QStringLiteral("--password=u"), QStringLiteral("--check"), file});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    const QString png = dir.filePath(QStringLiteral("enc.png"));
    runTool(QStringLiteral("/usr/bin/pdftoppm"), {QStringLiteral("-upw"), QStringLiteral("u"), QStringLiteral("-r"),
                                                  QStringLiteral("300"), QStringLiteral("-png"),
                                                  QStringLiteral("-singlefile"), file, dir.filePath(QStringLiteral("enc"))});
    EXPECT_TRUE(decoded(QStringLiteral("/usr/bin/zbarimg"), {QStringLiteral("-q"), png})
                    .contains(QStringLiteral("CODE-128:TAJNE-7")));
}

// A barcode that cannot encode its text shows the message in red where the
// preview has it, also past a box of no width: GS1-128 "LOT7" (no
// application identifier), which refuses the sample too, and a QR Code of
// 5,000 characters, each keeping the box of no width it was given. The
// image that a code's box cuts off holds no message: it is text, there to
// be found.
TEST(PdfImages, AFailedCodeShowsItsMessagePastABoxOfNoWidth)
{
    if (!haveTools())
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    startUnits();
    TzdBarCodeView gs1(nullptr);
    gs1.BarType = bcGS1Code128;
    gs1.SetBounds(40, 40, 0, 45);
    gs1.SetText(QStringLiteral("LOT7"));
    TzdBarcode2DView qr(nullptr);
    qr.SetBarType(bcCodeQR);
    qr.SetText(QString(5000, u'x'));
    qr.SetBounds(40, 200, 0, 84);
    gs1.GetRealBounds();
    qr.GetRealBounds();
    ASSERT_EQ(double(gs1.Width()), 0.0);
    ASSERT_EQ(double(qr.Width()), 0.0);
    QTemporaryDir dir;
    TzdPDFExport pdf(nullptr);
    const QString file = exportPages(pdf, dir, QStringLiteral("failed"), {{&gs1, &qr}}, page(400, 400));
    checkPdf(file);
    const QString text = pdfToText(file).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Invalid Barcode"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("The text"))) << text.toStdString();
    // In red, right of where each box stands.
    const QImage shown = render(file, 192);
    const auto red = [&](int top) {
        int n = 0;
        for (int y = top * 2; y < (top + 40) * 2; ++y)
            for (int x = 80; x < 300; ++x) {
                const QRgb p = shown.pixel(x, y);
                n += qRed(p) > 160 && qGreen(p) < 110 && qBlue(p) < 110;
            }
        return n;
    };
    EXPECT_GT(red(40), 30);
    EXPECT_GT(red(200), 30);
}

} // namespace pdf_image_test

namespace pdf_image_test {

// A linear code that cannot encode its text paints its background behind
// the message as the preview does: EAN-13 "12AB" on aqua with a black
// diagonal cross hatch. The hatch's dark lines show below the message, and
// nothing of the background lies past the box.
TEST(PdfImages, AFailedCodeKeepsTheHatchOfItsBackground)
{
    if (!haveTools())
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    startUnits();
    TzdBarCodeView ean(nullptr);
    ean.BarType = bcCodeEAN13;
    ean.SetBounds(40, 40, 150, 120);
    ean.SetText(QStringLiteral("12AB"));
    ean.SetColor(plat::clAqua);
    ean.SetBrushStyle(plat::bsDiagCross);
    ean.GetRealBounds();
    ASSERT_FALSE(ean.ErrorText().isEmpty());
    const QRect box(int(ean.Left()) * 2, int(ean.Top()) * 2, int(ean.Width()) * 2, int(ean.Height()) * 2);
    QTemporaryDir dir;
    TzdPDFExport pdf(nullptr);
    const QString file = exportPages(pdf, dir, QStringLiteral("hatched"), {{&ean}}, page(400, 400));
    checkPdf(file);
    EXPECT_TRUE(pdfToText(file).simplified().contains(QStringLiteral("Barcode must be numeric")));
    const QImage shown = render(file, 192);
    int dark = 0, aqua = 0, outside = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            const bool inked = qGray(p) < 230;
            if (!box.adjusted(-2, -2, 2, 2).contains(x, y)) {
                outside += inked;
                continue;
            }
            // Below the message's lines.
            if (y < box.top() + box.height() / 2 || !box.adjusted(2, 2, -2, -2).contains(x, y))
                continue;
            dark += qGray(p) < 80;
            aqua += qRed(p) < 80 && qGreen(p) > 200 && qBlue(p) > 200;
        }
    EXPECT_GT(dark, 200) << "no hatch";
    EXPECT_GT(aqua, 1000);
    EXPECT_EQ(outside, 0);
}

// The same code's hatch on no colour, over a red rectangle, with the PDF's
// transparency on: the red shows between the hatch's lines, as on the
// preview, rather than white.
TEST(PdfImages, AFailedCodesHatchOnNoColourLeavesWhatLiesUnderIt)
{
    if (!haveTools())
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    startUnits();
    TzdShapeView under(nullptr);
    under.SetBounds(0, 0, 400, 400);
    under.SetColor(plat::clRed);
    under.Frame()->Typ = {};
    TzdBarCodeView ean(nullptr);
    ean.BarType = bcCodeEAN13;
    ean.SetBounds(40, 40, 150, 120);
    ean.SetText(QStringLiteral("12AB"));
    ean.SetColor(plat::clNone);
    ean.SetBrushStyle(plat::bsDiagCross);
    ean.GetRealBounds();
    const QRect below(int(ean.Left()) * 2 + 4, int(ean.Top() + ean.Height() / 2) * 2, int(ean.Width()) * 2 - 8,
                      int(ean.Height()) - 4);
    QTemporaryDir dir;
    TzdPDFExport pdf(nullptr);
    pdf.Transparency = true;
    const QString file = exportPages(pdf, dir, QStringLiteral("clear"), {{&under, &ean}}, page(400, 400));
    const QImage shown = render(file, 192);
    int red = 0, white = 0, dark = 0;
    for (int y = below.top(); y <= below.bottom(); ++y)
        for (int x = below.left(); x <= below.right(); ++x) {
            const QRgb p = shown.pixel(x, y);
            red += qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
            white += qGray(p) > 230;
            dark += qGray(p) < 80 && qRed(p) < 80;
        }
    EXPECT_GT(red, below.width() * below.height() / 2);
    EXPECT_EQ(white, 0);
    EXPECT_GT(dark, 200) << "no hatch";
}

} // namespace pdf_image_test
