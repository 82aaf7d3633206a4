// The images of a PDF export are encoded on worker threads: the file is the
// same byte for byte with any number of them, and nothing a worker does
// depends on the report's objects once they are written.
#include "PdfCheck.h"
#include "PdfExportFixture.h"
#include "../TestUtil.h"
#include "../../bench/LabelReport.h"

#include "zdExportPDF.h"
#include "zdExportPDF_p.h"

#include "Canvas.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "Metafile.h"
#include "zdBarcode2DView.h"
#include "zdClass_memo.h"
#include "zdClass_picture.h"
#include "zdClass_shape.h"
#include "zdPreviewPages.h"
#include "zdQRCodeGenerator.h"

#include <QDir>
#include <QTimeZone>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace pdftest;

namespace pdf_threads_test {
namespace {

using benchlabels::startUnits;

void fixIdAndClock(TzdPDFExport& pdf)
{
    pdf.FileIDSource = [] { return QByteArray("0123456789abcdef0123456789abcdef"); };
    pdf.Clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone(3600)); };
}

TzdPDFPageInfo a4()
{
    TzdPDFPageInfo p;
    p.Width = 794;
    p.Height = 1123;
    return p;
}

// Left half transparent, right half of the colour.
QImage halfTransparent(QColor right)
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
        for (int x = image.width() / 2; x < image.width(); ++x)
            image.setPixelColor(x, y, right);
    return image;
}

std::unique_ptr<TzdPictureView> pictureOf(const QImage& image, int left, int top, int w, int h)
{
    auto png = std::make_unique<plat::TPngImage>();
    png->EncodeFrom(image);
    auto v = std::make_unique<TzdPictureView>(nullptr);
    v->Picture()->SetGraphic(std::move(png));
    v->SetBounds(left, top, w, h);
    return v;
}

// Pages where images repeat (shared on a page), carry soft masks (shared by
// their alpha) and links come before, between and after them, so that
// every kind of object number waits for an image still being encoded.
struct MixedPages {
    std::vector<std::unique_ptr<TzdView>> owned;
    std::vector<std::vector<TzdView*>> pages;
    int links = 0;

    explicit MixedPages(int pageCount, int perPage = 18)
    {
        for (int p = 0; p < pageCount; ++p) {
            std::vector<TzdView*> page;
            for (int i = 0; i < perPage; ++i) {
                const int x = 20 + (i % 3) * 250, y = 20 + (i / 3) * 170;
                auto code = code128(QStringLiteral("ZD-%1").arg((p * 5 + i) % 7), x, y);
                if (i % 3 == 0) {
                    code->SetURL(QStringLiteral("https://example.cz/%1").arg(i));
                    ++links;
                }
                page.push_back(code.get());
                owned.push_back(std::move(code));
                if (i % 4 == 1) {
                    auto shape = std::make_unique<TzdShapeView>(nullptr);
                    shape->SetBounds(x, y + 80, 200, 20);
                    shape->SetURL(QStringLiteral("@%1").arg(p % 2 + 1));
                    ++links;
                    page.push_back(shape.get());
                    owned.push_back(std::move(shape));
                }
                if (i % 6 == 2) {
                    auto picture = pictureOf(halfTransparent(i % 12 == 2 ? Qt::blue : Qt::green), x, y + 110, 160, 40);
                    picture->SetTransparent(true);
                    picture->TransparentColor = plat::clNone;
                    picture->KeepAspectRatio = false;
                    picture->SetColor(plat::clNone);
                    page.push_back(picture.get());
                    owned.push_back(std::move(picture));
                }
            }
            pages.push_back(std::move(page));
        }
    }
};

QByteArray exportMixed(const MixedPages& m, int workers, const QString& file)
{
    TzdPDFExport pdf(nullptr);
    fixIdAndClock(pdf);
    pdf.Transparency = true;
    pdf.PreparedPageCount = int(m.pages.size());
    pdf.state().imageWorkers = workers;
    pdf.FileName = file;
    EXPECT_TRUE(pdf.StartExport());
    for (size_t k = 0; k < m.pages.size(); ++k) {
        pdf.OpenPageInfo(a4(), int(k));
        for (TzdView* v : m.pages[k])
            pdf.WriteObject(v);
        pdf.ClosePage(nullptr, int(k));
    }
    pdf.FinishExport();
    EXPECT_TRUE(pdf.Messages().isEmpty()) << pdf.Messages().join(u'\n').toStdString();
    return fileBytes(file);
}

QByteArray exportLabels(int labels, int workers, const QString& file)
{
    plat::TComponent host(nullptr);
    TzdReport report(&host);
    benchlabels::buildLabelReport(host, report, labels, false);
    EXPECT_TRUE(report.Prepare()) << report.ErrorList().join(u'\n').toStdString();
    TzdPDFExport pdf(nullptr);
    fixIdAndClock(pdf);
    pdf.ShowDialog = false;
    pdf.state().imageWorkers = workers;
    pdf.FileName = file;
    EXPECT_TRUE(report.ActivePreviewPages()->Export(&pdf));
    return fileBytes(file);
}

// A picture of stripes and a circle, in each of the picture kinds.
QImage stripes(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x / 3 + y / 5) % 2)
                image.setPixelColor(x, y, QColor(20 + x % 200, 90, 200 - y % 150));
    return image;
}

std::unique_ptr<plat::TGraphic> graphicOf(const QString& kind)
{
    if (kind == u"bitmap") {
        auto b = std::make_unique<plat::TBitmap>();
        b->SetImage(stripes(37, 23).convertToFormat(QImage::Format_RGB32));
        return b;
    }
    if (kind == u"jpeg") {
        auto j = std::make_unique<plat::TJPEGImage>();
        j->CompressFrom(stripes(50, 30), 80);
        return j;
    }
    if (kind == u"metafile") {
        auto m = std::make_unique<plat::TMetafile>();
        m->SetWidth(60);
        m->SetHeight(40);
        plat::TMetafileCanvas c(*m);
        c.Brush().SetColor(plat::clYellow);
        c.Ellipse(2, 2, 58, 38);
        c.Font().SetName(QStringLiteral("Arial"));
        c.Font().SetHeight(-12);
        c.TextOut(8, 12, QStringLiteral("Čáp"));
        return m;
    }
    auto png = std::make_unique<plat::TPngImage>();
    png->EncodeFrom(kind == u"alpha" ? halfTransparent(Qt::red) : stripes(41, 27));
    return png;
}

std::unique_ptr<TzdPictureView> picture(const QString& kind, int left, int top, int w, int h)
{
    auto v = std::make_unique<TzdPictureView>(nullptr);
    v->Picture()->SetGraphic(graphicOf(kind));
    v->SetBounds(left, top, w, h);
    return v;
}

// Objects that paint on the workers, in the settings that change what
// they paint, and a few that paint themselves on the exporting thread.
std::vector<std::unique_ptr<TzdView>> paintedObjects()
{
    std::vector<std::unique_ptr<TzdView>> views;
    const struct {
        TzdBarcodeType type;
        const char* text;
        int rotation;
    } linear[] = {{bcCode128, "SVM-0042", 0},   {bcCodeEAN13, "8597648724587", 90},
                  {bcCode39, "ABC-12", 180},    {bcCodeUPC_A, "03600029145", 270},
                  {bcCode128C, "12AB", 0},      {bcCodeEAN8, "5512345", 0}};
    int y = 10;
    for (const auto& l : linear) {
        auto v = std::make_unique<TzdBarCodeView>(nullptr);
        v->BarType = l.type;
        v->Rotation = l.rotation;
        v->SetText(QString::fromLatin1(l.text));
        v->SetBounds(20 + (y / 10 % 3) * 5, y, 200, 60);
        v->TestLine = l.rotation == 90;
        if (l.type == bcCodeEAN8) {
            v->Font()->SetName(QStringLiteral("Times New Roman"));
            v->Font()->SetStyle(plat::TFontStyles{plat::fsBold});
            v->SetColor(plat::clYellow);
        }
        if (l.rotation == 180) {
            v->SetFillType(ftGradient);
            v->Frame()->Typ = {ftLeft, ftTop};
        }
        views.push_back(std::move(v));
        y += 110;
    }
    const struct {
        TzdBarcode2DType type;
        int rotation;
        bool text;
    } symbols[] = {{bcCodeQR, 0, false}, {bcCodeDataMatrix, 90, true}, {bcCodePDF417, 180, true}, {bcCodeQR, 270, true}};
    y = 10;
    for (const auto& k : symbols) {
        auto v = std::make_unique<TzdBarcode2DView>(nullptr);
        v->SetBarType(k.type);
        v->SetText(QStringLiteral("8594110935045"));
        v->SetRotation(k.rotation);
        v->SetShowText(k.text);
        v->SetFontScaled(!k.text);
        v->SetBounds(300, y, 10, 10);
        views.push_back(std::move(v));
        y += 160;
    }
    auto failed = std::make_unique<TzdBarcode2DView>(nullptr);
    failed->SetBarType(bcCodeQR);
    failed->SetErrorText(QStringLiteral("Kód se nevejde"));
    failed->SetBounds(300, 700, 90, 90);
    views.push_back(std::move(failed));

    auto plain = picture(QStringLiteral("png"), 460, 10, 120, 70);
    auto natural = picture(QStringLiteral("bitmap"), 460, 100, 120, 70);
    natural->Stretched = false;
    auto alpha = picture(QStringLiteral("alpha"), 460, 190, 120, 50);
    alpha->SetTransparent(true);
    alpha->TransparentColor = plat::clNone;
    alpha->SetColor(plat::clNone);
    auto centred = picture(QStringLiteral("jpeg"), 460, 260, 150, 90);
    centred->Center = true;
    centred->KeepAspectRatio = false;
    centred->Stretched = false;
    auto keyed = picture(QStringLiteral("bitmap"), 460, 370, 120, 70);
    keyed->SetTransparent(true);
    keyed->TransparentColor = plat::clWhite;
    auto drawn = picture(QStringLiteral("metafile"), 460, 460, 150, 100);
    for (auto* v : {&plain, &natural, &alpha, &centred, &keyed, &drawn})
        views.push_back(std::move(*v));

    auto tagged = std::make_unique<TzdMemoView>(nullptr);
    tagged->AllowHTMLTags = true;
    tagged->SetText(QStringLiteral("<b>Tučně</b> a <i>kurzívou</i>"));
    tagged->SetBounds(460, 600, 200, 40);
    views.push_back(std::move(tagged));
    return views;
}

QByteArray exportPainted(const std::vector<std::unique_ptr<TzdView>>& views, bool onWorkers, int workers,
                         bool printOptimized, const QString& file)
{
    TzdPDFExport pdf(nullptr);
    fixIdAndClock(pdf);
    pdf.Transparency = true;
    pdf.PrintOptimized = printOptimized;
    pdf.PreparedPageCount = 2;
    pdf.state().imageWorkers = workers;
    pdf.state().paintOnWorkers = onWorkers;
    pdf.FileName = file;
    EXPECT_TRUE(pdf.StartExport());
    for (int k = 0; k < 2; ++k) {
        pdf.OpenPageInfo(a4(), k);
        for (const auto& v : views)
            pdf.WriteObject(v.get());
        pdf.ClosePage(nullptr, k);
    }
    pdf.FinishExport();
    return fileBytes(file);
}

} // namespace

// Barcodes and pictures painted by the workers from the copies their jobs
// hold give the images of painting the objects themselves on the exporting
// thread: the same file, byte for byte.
TEST(PdfImageThreads, PaintingOnTheWorkersGivesTheImagesOfPaintingHere)
{
    startUnits();
    QTemporaryDir dir;
    const auto views = paintedObjects();
    for (bool optimized : {false, true}) {
        SCOPED_TRACE(optimized ? "print-optimised" : "plain");
        const QByteArray here = exportPainted(views, false, 0, optimized, dir.filePath(QStringLiteral("here.pdf")));
        ASSERT_GT(here.count("/Subtype /Image"), 20);
        for (int workers : {0, 3}) {
            SCOPED_TRACE(workers);
            const QByteArray away = exportPainted(views, true, workers, optimized, dir.filePath(QStringLiteral("away.pdf")));
            EXPECT_TRUE(away == here) << "sizes " << away.size() << " and " << here.size();
        }
    }
}

// Objects new to each export, as a page rebuilt for the PDF has them: a QR
// Code is only measured on the exporting thread, and its matrix is built
// where its image is painted, once for both pages; the file is the one
// painting every object here gives.
TEST(PdfImageThreads, SymbolsFirstBuiltWhereTheyArePaintedGiveTheImagesOfPaintingHere)
{
    startUnits();
    QTemporaryDir dir;
    const QByteArray here = exportPainted(paintedObjects(), false, 0, false, dir.filePath(QStringLiteral("here.pdf")));
    ASSERT_GT(here.count("/Subtype /Image"), 20);
    for (int workers : {0, 3}) {
        SCOPED_TRACE(workers);
        const auto views = paintedObjects();
        const long long before = zd::qrEncodeCount();
        const QByteArray away = exportPainted(views, true, workers, false, dir.filePath(QStringLiteral("away.pdf")));
        EXPECT_TRUE(away == here) << "sizes " << away.size() << " and " << here.size();
        EXPECT_EQ(zd::qrEncodeCount() - before, 2); // the two QR Codes that show a symbol
    }
}

TEST(PdfImageThreads, MixedPagesAreTheSameFileWithAnyNumberOfWorkers)
{
    startUnits();
    QTemporaryDir dir;
    const MixedPages pages(4);
    const QByteArray serial = exportMixed(pages, 0, dir.filePath(QStringLiteral("serial.pdf")));
    ASSERT_FALSE(serial.isEmpty());
    EXPECT_EQ(serial.count("/Subtype /Link"), pages.links);
    EXPECT_GT(serial.count("/ColorSpace /DeviceGray/Matte"), 0);
    for (int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        const QByteArray threaded = exportMixed(pages, workers, dir.filePath(QStringLiteral("threaded.pdf")));
        EXPECT_TRUE(threaded == serial) << "sizes " << threaded.size() << " and " << serial.size();
    }
    // Checked last: a thread sanitizer loses track of locks once a child
    // process has been started.
    if (haveTools())
        checkPdf(dir.filePath(QStringLiteral("serial.pdf")));
}

TEST(PdfImageThreads, PreparedLabelsAreTheSameFileWithAnyNumberOfWorkers)
{
    startUnits();
    QTemporaryDir dir;
    const QByteArray serial = exportLabels(300, 0, dir.filePath(QStringLiteral("serial.pdf")));
    ASSERT_GT(serial.count("/Type /Page\r\n"), 10);
    EXPECT_EQ(serial.count("/Filter /FlateDecode"), 300); // every label's code is another
    const QByteArray threaded = exportLabels(300, 2, dir.filePath(QStringLiteral("threaded.pdf")));
    EXPECT_TRUE(threaded == serial) << "sizes " << threaded.size() << " and " << serial.size();
    if (haveTools())
        checkPdf(dir.filePath(QStringLiteral("threaded.pdf")));
}

// libjpeg refuses images wider than 65,500 pixels: a picture drawn wider
// (centred, at its box's width of 70,000 pixels) is written as wide as a
// JPEG may be, among barcodes encoded before and after it, on the
// exporting thread as on the workers; the export ends and replaces the
// previous file (it once failed the whole export).
TEST(PdfImageThreads, AnImageWiderThanAJpegIsWrittenAsWideAsOneMayBe)
{
    startUnits();
    std::vector<std::unique_ptr<TzdView>> views;
    for (int i = 0; i < 5; ++i)
        views.push_back(code128(QStringLiteral("A-%1").arg(i), 20, 20 + i * 70));
    QImage dot(4, 1, QImage::Format_RGB32);
    dot.fill(Qt::red);
    auto wide = pictureOf(dot, 0, 500, 70000, 1);
    wide->Center = true;
    wide->Frame()->Typ = {};
    views.push_back(std::move(wide));
    for (int i = 0; i < 5; ++i)
        views.push_back(code128(QStringLiteral("B-%1").arg(i), 400, 20 + i * 70));

    QByteArray serial;
    for (int workers : {0, 2}) {
        SCOPED_TRACE(workers);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("replaced.pdf"));
        {
            QFile previous(file);
            ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
            previous.write("previous");
        }
        TzdPDFExport pdf(nullptr);
        fixIdAndClock(pdf);
        pdf.state().imageWorkers = workers;
        pdf.FileName = file;
        ASSERT_TRUE(pdf.StartExport());
        pdf.OpenPageInfo(a4(), 0);
        const QString failure = pdfRaised([&] {
            for (auto& v : views)
                pdf.WriteObject(v.get());
            pdf.ClosePage(nullptr, 0);
            pdf.FinishExport();
        });
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        const QByteArray bytes = fileBytes(file);
        EXPECT_TRUE(bytes.contains("/Filter /DCTDecode\r\n/Width 65500\r\n/Height 1\r\n"));
        EXPECT_EQ(bytes.count("/Filter /FlateDecode"), 10);
        if (workers == 0)
            serial = bytes;
        else
            EXPECT_TRUE(bytes == serial);
    }
}

// Workers get pixels only: the views may go as soon as they are written.
TEST(PdfImageThreads, ViewsMayGoAsSoonAsTheyAreWritten)
{
    startUnits();
    QTemporaryDir dir;
    const MixedPages reference(2);
    const QByteArray serial = exportMixed(reference, 0, dir.filePath(QStringLiteral("serial.pdf")));

    MixedPages pages(2);
    TzdPDFExport pdf(nullptr);
    fixIdAndClock(pdf);
    pdf.Transparency = true;
    pdf.PreparedPageCount = 2;
    pdf.state().imageWorkers = 3;
    pdf.FileName = dir.filePath(QStringLiteral("threaded.pdf"));
    ASSERT_TRUE(pdf.StartExport());
    size_t next = 0;
    for (int k = 0; k < 2; ++k) {
        pdf.OpenPageInfo(a4(), k);
        for (size_t i = 0; i < pages.pages[size_t(k)].size(); ++i, ++next) {
            pdf.WriteObject(pages.owned[next].get());
            pages.owned[next].reset();
        }
        pdf.ClosePage(nullptr, k);
    }
    pdf.FinishExport();
    EXPECT_TRUE(fileBytes(pdf.FileName) == serial);
}

// An export given up in the middle of a page (the filter destroyed, or a
// new export started) drops the queued images and leaves no file.
TEST(PdfImageThreads, AnExportGivenUpMidPageDropsItsImages)
{
    startUnits();
    QTemporaryDir dir;
    const MixedPages pages(1, 40);
    const QByteArray serial = exportMixed(pages, 0, dir.filePath(QStringLiteral("serial.pdf")));
    const QString file = dir.filePath(QStringLiteral("given-up.pdf"));
    {
        TzdPDFExport pdf(nullptr);
        pdf.Transparency = true;
        pdf.state().imageWorkers = 3;
        pdf.FileName = file;
        ASSERT_TRUE(pdf.StartExport());
        pdf.OpenPageInfo(a4(), 0);
        for (TzdView* v : pages.pages[0])
            pdf.WriteObject(v);
    }
    EXPECT_FALSE(QFile::exists(file));

    TzdPDFExport pdf(nullptr);
    fixIdAndClock(pdf);
    pdf.Transparency = true;
    pdf.PreparedPageCount = 1;
    pdf.state().imageWorkers = 3;
    pdf.FileName = file;
    ASSERT_TRUE(pdf.StartExport());
    pdf.OpenPageInfo(a4(), 0);
    for (TzdView* v : pages.pages[0])
        pdf.WriteObject(v);
    // Started again over the unfinished one: nothing of it is left over.
    ASSERT_TRUE(pdf.StartExport());
    pdf.OpenPageInfo(a4(), 0);
    for (TzdView* v : pages.pages[0])
        pdf.WriteObject(v);
    pdf.ClosePage(nullptr, 0);
    pdf.FinishExport();
    EXPECT_TRUE(fileBytes(file) == serial);
}

} // namespace pdf_threads_test

namespace pdf_threads_test {
namespace {

// A picture of four quarters (red, white, black, blue) kept as a PNG, on
// an object see-through by its white or, without a colour, by its alpha.
std::unique_ptr<TzdPictureView> quartersPicture(int left, int top, bool keyed, bool centred)
{
    QImage image(32, 32, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0, 0, 255)};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, colours[(y / 16) * 2 + x / 16]);
    auto png = std::make_unique<plat::TPngImage>();
    png->EncodeFrom(image);
    auto v = std::make_unique<TzdPictureView>(nullptr);
    v->Picture()->SetGraphic(std::move(png));
    v->SetBounds(left, top, 48, 48);
    v->SetTransparent(true);
    v->TransparentColor = keyed ? plat::clWhite : plat::clNone;
    v->Center = centred;
    return v;
}

} // namespace
} // namespace pdf_threads_test

// Pictures see-through by their white among pictures of the same size
// transparent without a colour, whose bitmaps start transparent: a worker
// paints each into the bitmap another one left, and the file is the one the
// exporting thread writes alone, every time.
TEST(PdfImageThreads, PicturesKeyedByAColourAreTheSameWhateverBitmapTheyArePaintedInto)
{
    using namespace pdf_threads_test;
    startUnits();
    QTemporaryDir dir;
    MixedPages m(0);
    for (int page = 0; page < 3; ++page) {
        m.pages.emplace_back();
        for (int i = 0; i < 40; ++i) {
            auto v = quartersPicture(20 + (i % 8) * 56, 20 + (i / 8) * 56, (i + page) % 2 == 1, i % 4 >= 2);
            m.pages.back().push_back(v.get());
            m.owned.push_back(std::move(v));
        }
    }
    const QByteArray alone = exportMixed(m, 0, dir.filePath(QStringLiteral("alone.pdf")));
    ASSERT_GT(alone.count("/SMask"), 0);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const QByteArray shared = exportMixed(m, 3, dir.filePath(QStringLiteral("shared.pdf")));
        EXPECT_TRUE(shared == alone) << "sizes " << shared.size() << " and " << alone.size();
    }
}
