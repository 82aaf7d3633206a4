// Picture objects over a green shape, opaque, transparent by the white
// colour or transparent without a colour, each also centred: the report
// list's preview ("Náhled"), its PDF button without and with transparency,
// its print button, the prepared report saved and opened again there and
// all of these again; and the same report exported by `zdreport --pdf` and
// printed by the list's "Tisk" alone. Every output shows what the object
// asks for, whatever was drawn before, and each output is the same pixel
// for pixel on every road. One picture of every format the platform reads.

#include "ReportPictures_fixture.h"

#include "zdClass_shape.h"
#include "zdPreview.h"
#include "../PictureFormats.h"
#include "../tools/RenderedOutputs.h"

#include <QProcess>

#include <map>
#include <string>
#include <vector>

using namespace dialogtest;
using namespace reportpictures;

namespace {

// How the picture object treats its picture.
enum class Mode { Opaque, Keyed, NoColour };

const char* modeName(Mode M)
{
    return M == Mode::Opaque ? "opaque" : M == Mode::Keyed ? "white see-through" : "transparent without a colour";
}

enum class Output { Preview, Pdf, PdfWithTransparency, Printout };

// What a quarter of the picture ('r', 'w', 'k', 'b', 'g', 'c' as the
// picture formats name them) shows on an output: 'G' the green under it.
// The white of a keyed object is see-through wherever a colour can be (the
// PDF without transparency has no mask). The clear pixels of a picture with
// alpha show what lies under them where it is drawn as it is (the preview,
// the PDF's mask of an object transparent without a colour) or laid on the
// white that is keyed out; they are white where it is laid on a bitmap
// first (the printer's, the PDF's without a mask).
char expectedQuarter(char Quarter, Mode M, Output O)
{
    if (Quarter == 'w')
        return M == Mode::Keyed && O != Output::Pdf ? 'G' : 'w';
    if (Quarter != 'c')
        return Quarter;
    switch (M) {
    case Mode::Opaque: return O == Output::Preview ? 'G' : 'w';
    case Mode::Keyed: return O != Output::Pdf ? 'G' : 'w';
    case Mode::NoColour: return O == Output::Preview || O == Output::PdfWithTransparency ? 'G' : 'w';
    }
    return '?';
}

char colourLetter(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r > 200 && g > 200 && b > 200)
        return 'w';
    if (r < 64 && g < 64 && b < 64)
        return 'k';
    if (r > 160 && g < 96 && b < 96)
        return 'r';
    if (g > 160 && r < 96 && b < 96)
        return 'G';
    if (b > 160 && r < 96 && g < 96)
        return 'b';
    if (std::abs(r - 128) < 40 && std::abs(g - 128) < 40 && std::abs(b - 128) < 40)
        return 'g';
    return '?';
}

// The four quarters' middles of Box on Image.
std::string quartersShown(const QImage& Image, const QRectF& Box)
{
    std::string s;
    for (const QPointF at : {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)}) {
        const QPoint p(int(Box.left() + at.x() * Box.width()), int(Box.top() + at.y() * Box.height()));
        s += Image.rect().contains(p) ? colourLetter(Image.pixel(p)) : '?';
    }
    return s;
}

// How two pictures of one size differ: the pixels that do and by how much
// at most; empty when none does.
std::string differences(const QImage& A, const QImage& B)
{
    int pixels = 0, most = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x) {
            const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            if (d > 0) {
                ++pixels;
                most = std::max(most, d);
            }
        }
    return pixels == 0 ? std::string()
                       : std::to_string(pixels) + " pixels differ, by up to " + std::to_string(most);
}

// One picture object of the template.
struct Placed {
    std::string format;
    const char* quarters;
    Mode mode;
    bool center;
    QString name;
    QRectF box; // on the page at 96 dpi, once prepared
};

// A road to an output, and what it drew (a page at 96 dpi).
struct Road {
    std::string name;
    Output output;
    QImage page;
};

constexpr int kBox = 48, kStep = 56;

class PictureTransparency : public ReportListPictures {
protected:
    // A template of one page whose title holds, for each format, a row of
    // picture objects in each mode (also centred when asked), each over a
    // green shape of its size.
    std::vector<Placed> writeTemplate(const std::vector<pictureformats::Format>& Formats,
                                      std::initializer_list<Mode> Modes = {Mode::Opaque, Mode::Keyed, Mode::NoColour},
                                      bool AlsoCentred = true)
    {
        std::vector<Placed> placed;
        plat::TComponent host(nullptr);
        TzdReport r(&host);
        r.ReportOptions()->Name = QStringLiteral("Pruhlednost");
        auto* page = new TzdReportPage(&r);
        page->SetParent(&r);
        page->SetName(QStringLiteral("Page1"));
        page->SetPaperFormat(9, 210, 297);
        auto* title = new TzdReportTitle(page);
        title->SetParent(page);
        title->SetName(QStringLiteral("ReportTitle1"));
        title->SetBounds(0, 0, 700, kStep * int(Formats.size()) + 10);
        int row = 0;
        for (const pictureformats::Format& f : Formats) {
            int column = 0;
            for (const Mode mode : Modes)
                for (const bool center : {false, true}) {
                    if (center && !AlsoCentred)
                        continue;
                    const QString name = QStringLiteral("Obr%1_%2").arg(row).arg(column);
                    auto* under = new TzdShapeView(title);
                    under->SetParent(title);
                    under->SetName(QStringLiteral("Pod%1_%2").arg(row).arg(column));
                    under->SetBounds(column * kStep, row * kStep, kBox, kBox);
                    under->SetColor(plat::clLime);
                    auto* picture = new TzdPictureView(title);
                    picture->SetParent(title);
                    picture->SetName(name);
                    picture->SetBounds(column * kStep, row * kStep, kBox, kBox);
                    picture->Picture()->LoadFromBytes(f.file);
                    picture->SetTransparent(mode != Mode::Opaque);
                    picture->TransparentColor = mode == Mode::NoColour ? plat::clNone : plat::clWhite;
                    picture->Center = center;
                    placed.push_back({f.name, f.quarters, mode, center, name, {}});
                    ++column;
                }
            ++row;
        }
        QDir().mkpath(dir.filePath(QStringLiteral("Ses")));
        r.SaveToFile(templateFile());
        return placed;
    }

    QString templateFile() const { return dir.filePath(QStringLiteral("Ses/pruhlednost.zd3")); }

    // zdreport --pdf of the template, alone: nothing drawn before it.
    QImage pdfAlone(const QString& Pdf, bool Transparency)
    {
        QProcess tool;
        tool.start(QStringLiteral(SORVAMET_BIN_DIR "/zdreport"),
                   {QStringLiteral("--pdf"), Pdf, QStringLiteral("--pdf-option"),
                    QStringLiteral("Transparency=%1").arg(Transparency ? 1 : 0), templateFile()});
        EXPECT_TRUE(tool.waitForFinished(-1));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return outputs::rasterised(Pdf, 96, 1);
    }

    void print(TzdPreviewForm& Form)
    {
        onModal([](QDialog&) { return int(QDialog::Accepted); });
        QTest::mouseClick(Form.Button(QStringLiteral("PrintB")), Qt::LeftButton);
    }

    // The page as the preview window shows it at zoom 1 (96 dpi).
    static QImage shownPage(QDialog& Dialog, TzdPreviewForm& Form)
    {
        Dialog.resize(1000, 1500);
        Form.Preview()->SetZoom(1);
        QCoreApplication::processEvents();
        TzdPreviewWorkspace* area = Form.Preview()->Workspace();
        const QImage shot = area->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const plat::TRect r = area->PageBounds(0);
        return shot.copy(QRect(r.Left - area->HorzPosition(), r.Top - area->VertPosition(), r.Right - r.Left,
                               r.Bottom - r.Top));
    }

    // Every output on every road: alone (the PDFs by zdreport, the printout
    // by the list's "Tisk"), then in the list's preview one after the other,
    // and again from the prepared report saved and opened there (when
    // Opened); the picture objects' boxes from the prepared page.
    std::vector<Road> everyRoad(std::vector<Placed>& Objects, bool Opened = true)
    {
        std::vector<Road> roads;
        const bool printing = startPrinting();
        if (!printing)
            ADD_FAILURE() << "no printer to print to";
        newFile();
        addRecords(1);
        roads.push_back({"the PDF alone", Output::Pdf, pdfAlone(dir.filePath(QStringLiteral("sam.pdf")), false)});
        roads.push_back({"the PDF with transparency alone", Output::PdfWithTransparency,
                         pdfAlone(dir.filePath(QStringLiteral("sam-pruhledny.pdf")), true)});
        int jobs = 0;
        std::vector<std::string> printed;
        if (printing) {
            auto d = list();
            onModal([](QDialog&) { return int(QDialog::Accepted); });
            QTest::mouseClick(d->Tl_Tisk, Qt::LeftButton);
            ++jobs;
            printed.push_back("the printout alone");
        }
        const QString pdf = dir.filePath(QStringLiteral("nahled.pdf"));
        const QString pdfClear = dir.filePath(QStringLiteral("nahled-pruhledny.pdf"));
        const QString opened = dir.filePath(QStringLiteral("otevreny.pdf"));
        const QString openedClear = dir.filePath(QStringLiteral("otevreny-pruhledny.pdf"));
        const QString zp3 = dir.filePath(QStringLiteral("pruhlednost.zp3"));
        {
            auto d = list();
            onModal([&](QDialog& dialog) {
                TzdPreviewForm* form = preparedPreview(dialog, *d->zdReport1);
                if (!form)
                    return int(QDialog::Rejected);
                TzdCustomPreviewPages* pages = d->zdReport1->ActivePreviewPages();
                TzdReportPage* page = pages->GetPage(0);
                for (Placed& p : Objects)
                    if (auto* v = dynamic_cast<TzdPictureView*>(page->FindObject(p.name)))
                        p.box = QRectF(double(page->LeftMargin * zd01cm + v->GetAbsLeft()),
                                       double(page->TopMargin * zd01cm + v->GetAbsTop()), double(v->Width()),
                                       double(v->Height()));
                roads.push_back({"the preview", Output::Preview, shownPage(dialog, *form)});
                exportPdf(*form, pdf, false);
                exportPdf(*form, pdfClear, true);
                if (printing) {
                    print(*form);
                    ++jobs;
                    printed.push_back("the printout after the preview and the PDFs");
                }
                if (Opened) {
                    saveAndOpen(*form, zp3);
                    roads.push_back({"the opened report's preview", Output::Preview, shownPage(dialog, *form)});
                    exportPdf(*form, openedClear, true);
                    exportPdf(*form, opened, false);
                    if (printing) {
                        print(*form);
                        ++jobs;
                        printed.push_back("the opened report's printout");
                    }
                }
                roads.push_back({"the preview after every other output", Output::Preview, shownPage(dialog, *form)});
                return int(QDialog::Rejected);
            });
            QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
        }
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
        roads.push_back({"the PDF after the preview", Output::Pdf, outputs::rasterised(pdf, 96, 1)});
        roads.push_back({"the PDF with transparency after the preview and the other PDF",
                         Output::PdfWithTransparency, outputs::rasterised(pdfClear, 96, 1)});
        if (Opened) {
            roads.push_back({"the opened report's PDF with transparency", Output::PdfWithTransparency,
                             outputs::rasterised(openedClear, 96, 1)});
            roads.push_back({"the opened report's PDF after its PDF with transparency", Output::Pdf,
                             outputs::rasterised(opened, 96, 1)});
        }
        const QList<printtest::CapturedJob> captured = printtest::WaitForJobs(QStringLiteral("ZdA4"), jobs);
        EXPECT_EQ(captured.size(), jobs);
        for (int i = 0; i < captured.size(); ++i)
            roads.push_back({printed[size_t(i)], Output::Printout, outputs::rasterised(captured[i].dataFile, 96, 1)});
        return roads;
    }

    // Each object shows on each road what its mode asks for, and each
    // output is the same pixel for pixel at the object on all its roads.
    static void expectEveryRoad(const std::vector<Placed>& Objects, const std::vector<Road>& Roads)
    {
        std::map<Output, const Road*> first;
        for (const Road& road : Roads) {
            ASSERT_FALSE(road.page.isNull()) << road.name;
            const Road* same = first.emplace(road.output, &road).first->second;
            for (const Placed& p : Objects) {
                SCOPED_TRACE(p.format + ", " + modeName(p.mode) + (p.center ? ", centred" : "") + ", " + road.name);
                ASSERT_FALSE(p.box.isEmpty()) << "not on the prepared page";
                std::string expected;
                for (int q = 0; q < 4; ++q)
                    expected += expectedQuarter(p.quarters[q], p.mode, road.output);
                EXPECT_EQ(quartersShown(road.page, p.box), expected);
                const QRect box = p.box.toAlignedRect();
                EXPECT_EQ(differences(road.page.copy(box), same->page.copy(box)), "")
                    << "against " << same->name;
            }
        }
    }
};

// A suite each, for their cost.
class ReportListPictureTransparency : public PictureTransparency {};
class ReportListBitmapsWithoutAlpha : public PictureTransparency {};
class ReportListPngWithAlpha : public PictureTransparency {};

} // namespace

// A 24-bit bitmap whose bottom left quarter is black, on an object see-through
// by white and on one transparent without a colour: the preview shown, its
// PDF without and with transparency and its printout show that quarter black,
// as the PDFs and the printout alone do; no drawing leaves the bitmap keyed
// by its corner's colour for the next.
TEST_F(ReportListPictureTransparency, ABitmapKeepsNoTransparencyAnEarlierDrawingLeftOnIt)
{
    std::vector<Placed> placed = writeTemplate(
        {{"24-bit", "rwkb", pictureformats::bitmapFile(pictureformats::quarters(pictureformats::kSide, "rwkb"), 24)}},
        {Mode::Keyed, Mode::NoColour}, false);
    expectEveryRoad(placed, everyRoad(placed, false));
}

// Bitmaps without alpha of each depth, compressed or not, on objects
// transparent without a colour (also centred): the preview draws them whole,
// as the PDF and the printout do, not keyed by their corner's colour.
TEST_F(ReportListBitmapsWithoutAlpha, OnATransparentObjectWithoutAColourAreDrawnWhole)
{
    std::vector<pictureformats::Format> bitmaps;
    for (const pictureformats::Format& f : pictureformats::bitmapFormats())
        if (std::string(f.quarters).find('c') == std::string::npos)
            bitmaps.push_back(f);
    std::vector<Placed> placed = writeTemplate(bitmaps, {Mode::NoColour});
    expectEveryRoad(placed, everyRoad(placed, false));
}

// A PNG with a clear quarter on an object transparent without a colour, and
// on an opaque one: the preview shows the green under the clear quarter for
// both, as the PDF with transparency does for the transparent one.
TEST_F(ReportListPngWithAlpha, OnATransparentObjectWithoutAColourShowsWhatLiesUnderIt)
{
    std::vector<Placed> placed = writeTemplate(
        {{"RGBA", "rwkc",
          pictureformats::pngFile(pictureformats::quarters(pictureformats::kSide, "rwkc"), pictureformats::PngColour::Rgba,
                                  8)}},
        {Mode::Opaque, Mode::NoColour});
    expectEveryRoad(placed, everyRoad(placed, false));
}

namespace {

class ReportListBitmapTransparency : public PictureTransparency {};
class ReportListPngTransparency : public PictureTransparency {};
class ReportListJpegAndIconTransparency : public PictureTransparency {};

} // namespace

TEST_F(ReportListBitmapTransparency, EveryBitmapShowsTheSameOnEveryRoad)
{
    std::vector<Placed> placed = writeTemplate(pictureformats::bitmapFormats());
    expectEveryRoad(placed, everyRoad(placed));
}

TEST_F(ReportListPngTransparency, EveryPngShowsTheSameOnEveryRoad)
{
    std::vector<Placed> placed = writeTemplate(pictureformats::pngFormats());
    expectEveryRoad(placed, everyRoad(placed));
}

TEST_F(ReportListJpegAndIconTransparency, EveryJpegAndIconShowsTheSameOnEveryRoad)
{
    std::vector<Placed> placed = writeTemplate(pictureformats::otherFormats());
    expectEveryRoad(placed, everyRoad(placed));
}
