// Every kind of object with a black neighbour touching each of its sides,
// the neighbours placed before it in the band and after it, at the
// rotations of the objects that turn: in the PDF, rendered by poppler's two
// rasterisers, nothing of the object lies outside its box where the preview
// has none: no white over a neighbour the preview leaves black, no ink (a
// turned text's line) on paper the preview leaves white, with the PDF's
// transparency on and off.

#include "EngineFixture.h"
#include "../PreviewedPage.h"

#include "ScriptedServices.h"
#include "zdBarcode2DView.h"
#include "zdBarcodeView.h"
#include "zdClass_picture.h"
#include "zdClass_shape.h"
#include "zdExportPDF.h"
#include "zdToolRunner.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

using namespace enginetest;

namespace {

constexpr int kDpi = 300;
constexpr long double kPaperW = 210, kPaperH = 297; // millimetres, no margins
constexpr long double kCellW = 190, kCellH = 190;   // report pixels
constexpr int kColumns = 4;
constexpr long double kSide = 10; // a neighbour's thickness
constexpr long double kIn = 20;   // an object's box from its cell's top left

// What stands in a cell: the object, and its box once it measured itself.
struct Placed {
    QString name;
    QRectF box;  // as it measured itself, report pixels on the page
    QRectF cell; // likewise
};

QImage picturePixels()
{
    QImage image(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, 120 + y, 255 - x * 4));
    return image;
}

// One object kind: makes the object in the band at (x, y) turned by rotation.
struct Kind {
    const char* name;
    std::vector<int> rotations;
    std::function<TzdView*(TzdBand*, const QString&, long double, long double, int)> make;
};

template <class T>
T* add(TzdBand* band, const QString& name)
{
    auto* v = new T(band);
    v->SetParent(band);
    v->SetName(name);
    return v;
}

TzdBarCodeView* linearCode(TzdBand* band, const QString& name, long double x, long double y, int rotation)
{
    auto* c = add<TzdBarCodeView>(band, name);
    c->BarType = bcCode128;
    c->Zoom = 1.3L;
    c->Rotation = rotation;
    const bool turned = rotation == 90 || rotation == 270;
    c->SetBounds(x, y, turned ? 60 : 150, turned ? 150 : 60);
    c->SetText(QStringLiteral("SVM-0042"));
    return c;
}

TzdMemoView* memo(TzdBand* band, const QString& name, long double x, long double y, bool framed, int rotation)
{
    auto* m = add<TzdMemoView>(band, name);
    m->SetBounds(x, y, 90, 60);
    // Lines enough to fill the box, turned or not, so that a line placed
    // past the box shows.
    m->SetText(QStringLiteral("Ab 42 Ab 42 Ab 42 Ab 42 Ab 42 Ab 42 Ab 42 Ab 42 Ab 42 Ab 42 Ab 42 Ab 42 Ab 42"));
    m->SetRotation(rotation);
    if (framed) {
        m->Frame()->Typ = {ftLeft, ftRight, ftTop, ftBottom};
        m->SetColor(plat::clWhite);
    }
    return m;
}

const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> all = {
        {"Memo", {0, 90, 180, 270}, [](TzdBand* b, const QString& n, long double x, long double y, int r) -> TzdView* {
             return memo(b, n, x, y, false, r);
         }},
        {"FramedMemo", {0, 90, 180, 270}, [](TzdBand* b, const QString& n, long double x, long double y, int r) -> TzdView* {
             return memo(b, n, x, y, true, r);
         }},
        {"Picture", {0},
         [](TzdBand* b, const QString& n, long double x, long double y, int) -> TzdView* {
             auto* p = add<TzdPictureView>(b, n);
             p->SetBounds(x, y, 90, 60);
             auto png = std::make_unique<plat::TPngImage>();
             png->EncodeFrom(picturePixels());
             p->Picture()->SetGraphic(std::move(png));
             return p;
         }},
        {"Shape", {0},
         [](TzdBand* b, const QString& n, long double x, long double y, int) -> TzdView* {
             auto* s = add<TzdShapeView>(b, n);
             s->Shape = skEllipse;
             s->SetBounds(x, y, 90, 60);
             s->SetColor(plat::clYellow);
             return s;
         }},
        {"Line", {0},
         [](TzdBand* b, const QString& n, long double x, long double y, int) -> TzdView* {
             auto* l = add<TzdLineView>(b, n);
             l->SetBounds(x, y + 30, 90, 0);
             return l;
         }},
        {"LinearCode", {0, 90, 180, 270},
         [](TzdBand* b, const QString& n, long double x, long double y, int r) -> TzdView* {
             return linearCode(b, n, x, y, r);
         }},
        {"Symbol", {0, 90, 180, 270},
         [](TzdBand* b, const QString& n, long double x, long double y, int r) -> TzdView* {
             auto* s = add<TzdBarcode2DView>(b, n);
             s->SetBarType(bcCodeQR);
             static_cast<TzdQRProperties*>(s->BarProperties())->SetPixelSize(2);
             s->SetText(QStringLiteral("SVM-0042"));
             s->SetRotation(r);
             s->SetBounds(x, y, 60, 60);
             return s;
         }},
    };
    return all;
}

// Four black rectangles touching the object's box (as it measured itself).
void addNeighbours(TzdBand* band, const QString& name, TzdView* v)
{
    v->GetRealBounds();
    const long double x = v->Left(), y = v->Top(), w = v->Width(), h = v->Height();
    const QRectF sides[] = {{double(x - kSide), double(y), double(kSide), double(h)},
                            {double(x + w), double(y), double(kSide), double(h)},
                            {double(x), double(y - kSide), double(w), double(kSide)},
                            {double(x), double(y + h), double(w), double(kSide)}};
    int k = 0;
    for (const QRectF& r : sides) {
        auto* s = add<TzdShapeView>(band, name + QStringLiteral("_N%1").arg(++k));
        s->SetBounds(r.x(), r.y(), r.width(), r.height());
        s->SetColor(plat::clBlack);
    }
}

// A sheet of the kinds at their rotations, on two pages: the neighbours
// placed before each object in its band on the first, after it on the
// second. A linear code drawn smaller to fit stands in bands of its own,
// at the edge of its room.
struct Sheet {
    Fixture f;
    QList<QList<Placed>> pages;

    Sheet()
    {
        for (int order = 0; order < 2; ++order) {
            TzdReportPage* page = order == 0 ? f.page : f.addPage(QStringLiteral("Page2"));
            page->SetPaperFormat(256, kPaperW, kPaperH);
            const bool after = order == 1;
            QList<Placed> placed;
            auto* title = f.band<TzdReportTitle>(QStringLiteral("Cells%1").arg(order), 0, 5 * kCellH, page);
            title->SetWidth(kPaperW * zd01cm);
            int cell = 0;
            for (const Kind& kind : kinds())
                for (const int rotation : kind.rotations) {
                    const QString name = QStringLiteral("%1%2_%3").arg(QLatin1String(kind.name)).arg(rotation).arg(order);
                    const long double cx = (cell % kColumns) * kCellW, cy = (cell / kColumns) * kCellH;
                    ++cell;
                    place(title, name, after, cx, cy, [&](TzdBand* b, long double x, long double y) {
                        return kind.make(b, name, x, y, rotation);
                    }, placed, 0);
                }
            pages << placed;
            placed.clear();
            page = f.addPage(QStringLiteral("Smaller%1").arg(order));
            page->SetPaperFormat(256, kPaperW, kPaperH);
            placeSmaller(page, order, after, placed);
            pages << placed;
        }
        EXPECT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    }

    // Drawn smaller: upright to its column's edge, turned to its band's bottom.
    void placeSmaller(TzdReportPage* page, int order, bool after, QList<Placed>& placed)
    {
        long double top = 0;
        for (const int rotation : {0, 180}) {
            auto* band = f.band<TzdMasterData>(QStringLiteral("Upright%1_%2").arg(rotation).arg(order), top, kCellH, page);
            band->SetWidth(kPaperW * zd01cm);
            band->SetRowCount(1);
            band->Columns = kColumns;
            band->ColumnWidth = kCellW;
            const QString name = QStringLiteral("SmallerCode%1_%2").arg(rotation).arg(order);
            place(band, name, after, 0, 0, [&](TzdBand* b, long double, long double y) {
                return linearCode(b, name, kCellW - 120, y, rotation);
            }, placed, top, kCellH);
            top += kCellH;
        }
        auto* turned = f.band<TzdMasterData>(QStringLiteral("Turned%1").arg(order), top, kIn + 120, page);
        turned->SetWidth(kPaperW * zd01cm);
        turned->SetRowCount(1);
        int column = 0;
        for (const int rotation : {90, 270}) {
            const QString name = QStringLiteral("SmallerCode%1_%2").arg(rotation).arg(order);
            place(turned, name, after, column++ * kCellW, 0, [&](TzdBand* b, long double x, long double y) {
                return linearCode(b, name, x, y, rotation);
            }, placed, top, kIn + 120 + 2 * kSide);
        }
    }

    void place(TzdBand* band, const QString& name, bool after, long double cx, long double cy,
               const std::function<TzdView*(TzdBand*, long double, long double)>& make, QList<Placed>& placed,
               long double bandTop, long double cellHeight = kCellH)
    {
        TzdView* v = make(band, cx + kIn, cy + kIn);
        addNeighbours(band, name, v);
        if (!after) {
            // Drawn after its neighbours: last in its band.
            v->SetParent(nullptr);
            v->SetParent(band);
        }
        // The report puts the template back after preparing: the box is read now.
        placed << Placed{name,
                         QRectF(double(v->Left()), double(bandTop + v->Top()), double(v->Width()), double(v->Height())),
                         QRectF(double(cx), double(bandTop + cy), double(kCellW), double(cellHeight))};
    }
};

QImage gray(const QImage& image)
{
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// The pages of a PDF rendered in grey by program at dpi.
QList<QImage> rendered(const QString& program, const QString& pdf, int dpi, const QString& base)
{
    const zdtest::ToolResult r = zdtest::runTool(
        program, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"), pdf, base});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QList<QImage> pages;
    const QFileInfo info(base);
    for (const QString& name :
         QDir(info.path()).entryList({info.fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name))
        pages << gray(QImage(info.path() + u'/' + name));
    return pages;
}

enum class Tone { Dark, Light, Between };

Tone toneAt(const QImage& page, int x, int y)
{
    const int v = page.constScanLine(y)[x];
    return v < 96 ? Tone::Dark : v > 160 ? Tone::Light : Tone::Between;
}

// The pixels of the cell (in dots) outside the object's box where the PDF
// whitens the preview's ink (a neighbour), and those it inks where the
// preview has paper. Only pixels
// whose preview neighbourhood is all of one tone count, so that an edge a
// rasteriser puts a dot away does not.
QString changedOutside(const QImage& preview, const QImage& pdf, const QRectF& cell, const QRectF& box)
{
    const QRect area = cell.toAlignedRect().intersected(preview.rect()).intersected(pdf.rect());
    const QRectF inside = box.adjusted(-1.5, -1.5, 1.5, 1.5);
    int whitened = 0, inked = 0;
    QString first;
    for (int y = area.top() + 1; y < area.bottom(); ++y)
        for (int x = area.left() + 1; x < area.right(); ++x) {
            if (inside.contains(QPointF(x + 0.5, y + 0.5)))
                continue;
            const Tone shown = toneAt(preview, x, y);
            if (shown == Tone::Between)
                continue;
            bool even = true;
            for (int dy = -1; dy <= 1 && even; ++dy)
                for (int dx = -1; dx <= 1 && even; ++dx)
                    even = toneAt(preview, x + dx, y + dy) == shown;
            if (!even)
                continue;
            const Tone exported = toneAt(pdf, x, y);
            if (shown == Tone::Dark && exported == Tone::Light)
                ++whitened;
            else if (shown == Tone::Light && exported == Tone::Dark)
                ++inked;
            else
                continue;
            if (first.isEmpty())
                first = QStringLiteral(" first at %1,%2").arg(x).arg(y);
        }
    // A rasteriser's edge or a glyph's outline may differ by a dot here and there.
    constexpr int kStray = 12;
    if (whitened <= kStray && inked <= kStray)
        return {};
    return QStringLiteral("%1 dots whitened, %2 inked%3").arg(whitened).arg(inked).arg(first);
}

QRectF inDots(const QRectF& r, int dpi)
{
    const qreal k = dpi / 96.0;
    return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
}

// The light pixels of a black rectangle (in dots), two dots in from its
// edges, which a rasteriser may blend; "" when there are none.
std::string lightInside(const QImage& page, const QRectF& rect)
{
    const QRect light = outputs::boxOf(page, rect.toAlignedRect().adjusted(2, 2, -2, -2),
                                       [](QRgb p) { return qGray(p) >= 128; });
    return light.isNull() ? std::string() : "light at " + outputs::describe(light);
}

bool haveRasterisers()
{
    return zdtest::toolAvailable(QStringLiteral("pdftoppm")) && zdtest::toolAvailable(QStringLiteral("pdftocairo"));
}

class ObjectsInTheirBounds : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (!haveRasterisers()) {
            if (qgetenv("CI") == "true")
                FAIL() << "pdftoppm and pdftocairo are needed (poppler-utils)";
            GTEST_SKIP() << "pdftoppm and pdftocairo are needed (poppler-utils)";
        }
    }
    QTemporaryDir dir;
};

} // namespace

TEST_P(ObjectsInTheirBounds, NothingOfAnObjectLiesOverItsNeighboursInThePdf)
{
    Sheet sheet;
    TzdPreviewPages& store = *sheet.f.store();
    ASSERT_EQ(store.GetPageCount(), 4);
    const QSize a4(int(kPaperW / 25.4L * kDpi), int(kPaperH / 25.4L * kDpi));
    QList<QImage> shown;
    for (int page = 0; page < 4; ++page)
        shown << gray(outputs::previewed(store, page, a4, kDpi));

    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    TzdPDFExport pdf(nullptr);
    pdf.ShowDialog = false;
    pdf.Transparency = GetParam();
    pdf.FileName = dir.filePath(QStringLiteral("sheet.pdf"));
    ASSERT_TRUE(store.Export(&pdf));

    for (const char* program : {"pdftoppm", "pdftocairo"}) {
        SCOPED_TRACE(program);
        const QList<QImage> pages =
            rendered(QLatin1String(program), pdf.FileName, kDpi, dir.filePath(QLatin1String(program)));
        ASSERT_EQ(pages.size(), 4);
        for (int page = 0; page < 4; ++page)
            for (const Placed& p : sheet.pages[page]) {
                EXPECT_EQ(changedOutside(shown[page], pages[page], inDots(p.cell, kDpi), inDots(p.box, kDpi)).toStdString(), "")
                    << p.name.toStdString();
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Transparency, ObjectsInTheirBounds, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "On" : "Off");
                         });

// The case as a user met it: a band with a Code 128 "SVM-0042" at zoom 1.3
// with room to spare and four black rectangles touching its sides, placed
// before it; `zdreport --pdf` with the default options. The rectangles stay
// black on the preview and in the PDF rendered by both rasterisers at 300
// and 600 dpi.
TEST(ObjectsInTheirBoundsFromTheShell, ACodeAtItsOwnSizeLeavesTheRectanglesAroundItBlack)
{
    if (!haveRasterisers())
        GTEST_SKIP() << "pdftoppm and pdftocairo are needed (poppler-utils)";
    QTemporaryDir dir;
    QList<QRectF> sides;
    {
        Fixture f;
        auto* band = f.band<TzdReportTitle>(QStringLiteral("Title"), 0, 200);
        TzdBarCodeView* code = linearCode(band, QStringLiteral("Code"), 60, 60, 0);
        addNeighbours(band, QStringLiteral("Code"), code);
        code->SetParent(nullptr);
        code->SetParent(band);
        for (TzdComponent* c : band->Children())
            if (c != code)
                sides << QRectF(double(c->Left()), double(c->Top()), double(c->Width()), double(c->Height()));
        const QString file = dir.filePath(QStringLiteral("code.zd3"));
        f.report.SaveToFile(file);
        EXPECT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
        const QImage shown = gray(outputs::previewed(*f.store(), 0, QSize(int(100 * 600 / 25.4), int(100 * 600 / 25.4)), 600));
        for (const QRectF& side : sides)
            EXPECT_EQ(lightInside(shown, inDots(side, 600)), "") << "preview";
    }
    ASSERT_EQ(sides.size(), 4);
    const QString pdf = dir.filePath(QStringLiteral("code.pdf"));
    const zdtest::ToolResult r = zdtest::runTool(QStringLiteral(SORVAMET_BIN_DIR "/zdreport"),
                                                 {QStringLiteral("--pdf"), pdf, dir.filePath(QStringLiteral("code.zd3"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char* program : {"pdftoppm", "pdftocairo"})
        for (const int dpi : {300, 600}) {
            SCOPED_TRACE(std::string(program) + " at " + std::to_string(dpi));
            const QList<QImage> pages = rendered(QLatin1String(program), pdf, dpi,
                                                 dir.filePath(QStringLiteral("%1-%2").arg(QLatin1String(program)).arg(dpi)));
            ASSERT_EQ(pages.size(), 1);
            // Inside each rectangle, a dot from its edges: nothing light.
            for (const QRectF& side : sides)
                EXPECT_EQ(lightInside(pages[0], inDots(side, dpi)), "");
        }
}
