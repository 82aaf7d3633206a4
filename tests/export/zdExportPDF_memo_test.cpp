// Real report pages and memo objects through the PDF filter: page geometry,
// colour and frame, and memos as text (or not), read back with poppler.
#include "PdfCheck.h"

#include "zdExportPDF.h"

#include "Canvas.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "zdClass_fill.h"
#include "zdClass_highlight.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdBarcode2DView.h"
#include "zdBarcodeView.h"
#include "zdClass_view.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Text full of Czech accented letters, used both as memo content and as what pdftotext must read
// back, so a letter lost in the font encoding makes the comparison fail.
const QString kCzechPangram = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy");

// The margins are all different (10, 20, 15 and 5), so each side can be told apart in the output.
// The tests convert them as millimetres: times 72 / 25.4 for points, or times 3.77953 for pixels
// and then times 0.75.
std::unique_ptr<TzdReportPage> reportA4()
{
    auto page = std::make_unique<TzdReportPage>(nullptr);
    page->SetPaperFormat(256, 210, 297);
    page->SizeToPaper();
    page->LeftMargin = 10;
    page->RightMargin = 20;
    page->TopMargin = 15;
    page->BottomMargin = 5;
    return page;
}

// Bounds are in pixels. Every memo gets the same 12-point black DejaVu Sans font, so all the tests
// measure against one face.
std::unique_ptr<TzdMemoView> makeMemo(const QString& text, long double left, long double top, long double width,
                                  long double height)
{
    auto m = std::make_unique<TzdMemoView>(nullptr);
    m->SetBounds(left, top, width, height);
    m->Font()->SetName(QStringLiteral("DejaVu Sans"));
    m->Font()->SetSize(12);
    m->Font()->SetColor(plat::clBlack);
    m->SetText(text);
    return m;
}

struct PageExport {
    QByteArray bytes; // the file, streams not compressed
    QString text;     // pdftotext's reading
};

// One page: the report page (or a bare page of W x H pixels) and objects.
PageExport exportReportPage(TzdReportPage* page, const std::vector<TzdView*>& objects,
                    const std::function<void(TzdPDFExport&)>& setup = {}, int index = 0)
{
    // The temporary directory takes the file with it when it goes out of scope, so everything a
    // test needs is read into the returned PageExport first.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("memo.pdf"));
    TzdPDFExport pdf(nullptr);
    pdf.FileName = file;
    // Uncompressed streams let the tests search the raw content-stream operators in bytes.
    pdf.Compressed = false;
    pdf.PreparedPageCount = 1;
    // The caller's options, such as HTMLTags, are set before StartExport.
    if (setup)
        setup(pdf);
    EXPECT_TRUE(pdf.StartExport());
    // The same index goes to OpenPage and ClosePage. The tests pick it to land on an even or an
    // odd page when margins are mirrored.
    pdf.OpenPage(page, index);
    for (TzdView* o : objects)
        pdf.WriteObject(o);
    pdf.ClosePage(page, index);
    pdf.FinishExport();
    PageExport e;
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    e.bytes = f.readAll();
    // Without the poppler tools, text stays empty. Tests that read it check haveTools first.
    if (pdftest::haveTools()) {
        pdftest::checkPdf(file);
        e.text = pdftest::pdfToText(file);
    }
    return e;
}

} // namespace

TEST(PdfReportPage, SizeMarginsColourAndFrameComeFromThePage)
{
    auto page = reportA4();
    page->SetColor(plat::clRed);
    page->Frame()->Typ = {ftLeft, ftTop};
    page->Frame()->SetColor(plat::clBlue);
    page->Frame()->SetWidth(2);
    const PageExport e = exportReportPage(page.get(), {});
    // Page pixels times 0.75 give points (96 px against 72 pt per inch). For example, a width of
    // 800 px becomes a MediaBox width of 600 pt.
    const QByteArray w = zd::pdfNum(page->Width() * 0.75L), h = zd::pdfNum(page->Height() * 0.75L);
    EXPECT_TRUE(e.bytes.contains("/MediaBox [0 0 " + w + ' ' + h + " ]")) << e.bytes.toStdString();
    // The colour fills the printable area: margins in points.
    const QByteArray L = zd::pdfNum(10 * 72.0L / 25.4L), B = zd::pdfNum(5 * 72.0L / 25.4L);
    // The right edge of the printable area is the page width minus the 20 mm right margin. Both
    // are in points, and 20 mm comes to about 56.69 pt.
    const QByteArray Rt = zd::pdfNum(page->Width() * 0.75L - 20 * 72.0L / 25.4L);
    const QByteArray T = zd::pdfNum(page->Height() * 0.75L - 15 * 72.0L / 25.4L);
    // The stroke and fill colours are both set to red. Then the path goes from bottom-left, to
    // bottom-right, to top-right, to top-left around the printable area, and B fills and strokes
    // it.
    EXPECT_TRUE(e.bytes.contains("1 0 0 RG\r\n1 0 0 rg\r\n" + L + ' ' + B + " m\r\n" + Rt + ' ' + B + " l\r\n" + Rt +
                                 ' ' + T + " l\r\n" + L + ' ' + T + " l\r\nB\r\n"))
        << e.bytes.toStdString();
    // Two framed sides in blue, 2 px wide; the left one at the left margin.
    EXPECT_EQ(e.bytes.count("0.00 0.00 1.00 RG"), 2);
    // A 2 px frame becomes 1.5 pt (2 × 0.75). The width is set once for each of the two framed
    // sides.
    EXPECT_EQ(e.bytes.count(zd::pdfNum(1.5L) + " w"), 2);
    // Here the left margin goes through pixels (3.77953 px per mm), then to points, the way the
    // frame is placed.
    const QByteArray xl = zd::pdfNum(10 * 3.77953L * 0.75L);
    // PDF y grows upward, so the top margin lies at the page height minus 15 mm, taken from the
    // bottom.
    const QByteArray yt = zd::pdfNum((page->Height() - 15 * 3.77953L) * 0.75L);
    EXPECT_TRUE(e.bytes.contains(xl + ' ' + yt + " m")) << e.bytes.toStdString();
}

TEST(PdfReportPage, MirrorMarginsSwapOnOddPagesOnly)
{
    auto page = reportA4();
    page->MirrorMargins = true;
    page->Frame()->Typ = {ftLeft};
    // Each value is the x coordinate of the left frame line followed by a space. It uses the 10 mm
    // left margin or the 20 mm right margin.
    const QByteArray narrow = zd::pdfNum(10 * 3.77953L * 0.75L) + ' ';
    const QByteArray wide = zd::pdfNum(20 * 3.77953L * 0.75L) + ' ';
    const PageExport even = exportReportPage(page.get(), {}, {}, 0);
    EXPECT_TRUE(even.bytes.contains(narrow)) << even.bytes.toStdString();
    // Index 1 is odd, so the margins are exchanged and the left frame moves to the 20 mm margin.
    const PageExport odd = exportReportPage(page.get(), {}, {}, 1);
    EXPECT_TRUE(odd.bytes.contains(wide)) << odd.bytes.toStdString();
    // The narrow x alone might appear in other numbers. Paired with the top y, it can only be the
    // frame's starting point, which must be gone.
    EXPECT_FALSE(odd.bytes.contains(narrow + zd::pdfNum((page->Height() - 15 * 3.77953L) * 0.75L)));
}

// The page colour stands inside the margins the frame and the objects take
// on that page: exchanged on an odd index, as they are.
TEST(PdfReportPage, MirroredPageColourTakesTheExchangedMargins)
{
    auto page = reportA4();
    page->MirrorMargins = true;
    page->SetColor(plat::clRed);
    const QByteArray B = zd::pdfNum(5 * 72.0L / 25.4L);
    // This matches the red fill followed by the moveto at the given left margin and the bottom
    // margin, as in the path of the first test.
    const auto colourLeft = [&](long double left) { return "1 0 0 rg\r\n" + zd::pdfNum(left * 72.0L / 25.4L) + ' ' + B + " m"; };
    // This matches the first lineto, which lies at the page width minus the given right margin.
    const auto colourRight = [&](long double right) {
        return " m\r\n" + zd::pdfNum(page->Width() * 0.75L - right * 72.0L / 25.4L) + ' ' + B + " l";
    };
    for (const int index : {0, 1, 2, 3}) {
        SCOPED_TRACE(index);
        // Indices 1 and 3 are mirrored and take 20 mm on the left and 10 mm on the right. Indices
        // 0 and 2 keep 10 and 20.
        const bool mirrored = index % 2 == 1;
        const PageExport e = exportReportPage(page.get(), {}, {}, index);
        EXPECT_TRUE(e.bytes.contains(colourLeft(mirrored ? 20 : 10))) << e.bytes.toStdString();
        EXPECT_TRUE(e.bytes.contains(colourRight(mirrored ? 10 : 20))) << e.bytes.toStdString();
    }
    // Without mirrored margins every page keeps them.
    page->MirrorMargins = false;
    // Index 1 is odd, yet without mirroring it keeps the 10 mm left margin.
    const PageExport odd = exportReportPage(page.get(), {}, {}, 1);
    EXPECT_TRUE(odd.bytes.contains(colourLeft(10))) << odd.bytes.toStdString();
}

TEST(PdfReportPage, NoPageIsAClearError)
{
    QTemporaryDir dir;
    TzdPDFExport pdf(nullptr);
    pdf.FileName = dir.filePath(QStringLiteral("none.pdf"));
    ASSERT_TRUE(pdf.StartExport());
    // A null page must raise plat::Exception.
    EXPECT_THROW(pdf.OpenPage(nullptr, 0), plat::Exception);
}

// Each row is one memo. It gives its text, an optional change to the memo, the filter's HTMLTags
// switch, and whether the words must come out as text operators.
struct MemoCase {
    const char* name;
    QString text;
    std::function<void(TzdMemoView&)> setup;
    bool filterTags; // the filter's HTMLTags
    bool asText;     // exported as real text
    QString expected; // what pdftotext finds (when asText)
};

class PdfMemoRoute : public ::testing::TestWithParam<MemoCase> {};

TEST_P(PdfMemoRoute, PlainMemosAreTextOthersAreNot)
{
    const MemoCase& c = GetParam();
    auto page = reportA4();
    auto m = makeMemo(c.text, 20, 20, 500, 60);
    if (c.setup)
        c.setup(*m);
    const PageExport e = exportReportPage(page.get(), {m.get()}, [&](TzdPDFExport& pdf) { pdf.HTMLTags = c.filterTags; });
    // The Tf operator that selects a font is present exactly when the memo is written as real
    // text.
    EXPECT_EQ(e.bytes.contains(" Tf\r\n"), c.asText) << e.bytes.toStdString();
    if (!pdftest::haveTools())
        return;
    const QString words = e.text.simplified();
    if (c.asText) {
        EXPECT_TRUE(words.contains(c.expected)) << words.toStdString();
    } else {
        // When the memo is not written as text, pdftotext must find no words at all.
        EXPECT_TRUE(words.isEmpty()) << words.toStdString();
    }
}

// The route depends on the memo's AllowHTMLTags and the filter's HTMLTags, not on whether the text
// really holds tags. A memo that allows tags is not written as text while the filter is on, even
// for "a < b". With the filter off, the tags are dropped and only the words are read. A hatched
// brush also keeps the memo from being text, while a solid colour does not. The last lambda names
// each instance after the row's name.
INSTANTIATE_TEST_SUITE_P(
    Memos, PdfMemoRoute,
    ::testing::Values(
        MemoCase{"Czech", kCzechPangram, {}, true, true, kCzechPangram},
        MemoCase{"TagsNotAllowed", QStringLiteral("<b>tučně</b>"), {}, true, true, QStringLiteral("<b>tučně</b>")},
        MemoCase{"TagsAllowedAndExported", QStringLiteral("<b>tučně</b>"),
                 [](TzdMemoView& m) { m.AllowHTMLTags = true; }, true, false, {}},
        MemoCase{"TagsAllowedFilterOff", QStringLiteral("<b>tučně</b>"),
                 [](TzdMemoView& m) { m.AllowHTMLTags = true; }, false, true, QStringLiteral("tučně")},
        MemoCase{"AllowedWithoutTags", QStringLiteral("a < b je pravda"),
                 [](TzdMemoView& m) { m.AllowHTMLTags = true; }, true, false, {}},
        MemoCase{"Hatched", kCzechPangram, [](TzdMemoView& m) { m.SetBrushStyle(plat::bsCross); }, true, false, {}},
        MemoCase{"SolidBrush", kCzechPangram, [](TzdMemoView& m) { m.SetColor(plat::clYellow); }, true, true, kCzechPangram}),
    [](const ::testing::TestParamInfo<MemoCase>& i) { return std::string(i.param.name); });

TEST(PdfMemo, RotatedMemoWritesOneTransformAndStaysReadable)
{
    auto page = reportA4();
    // Two quarter turns in opposite directions and a half turn, each exported on its own.
    for (int angle : {90, -90, 180}) {
        auto m = makeMemo(QStringLiteral("Žlutý kůň"), 100, 100, 60, 200);
        m->SetRotation(angle);
        const PageExport e = exportReportPage(page.get(), {m.get()});
        // The rotation must appear as exactly one cm transform in the content stream.
        EXPECT_EQ(e.bytes.count(" cm\r\n"), 1) << angle;
        QString letters = e.text;
        // Whitespace is removed because rotated text may come back split into lines or words
        // differently.
        letters.remove(QRegularExpression(QStringLiteral("\\s")));
        if (pdftest::haveTools()) {
            EXPECT_EQ(letters, QStringLiteral("Žlutýkůň")) << angle;
        }
    }
}

// Ruled lines go with unrotated text, as the preview draws them: under a
// rotated text's transformation they once landed anywhere on the page.
TEST(PdfMemo, RuledLinesGoWithUnrotatedTextOnly)
{
    auto page = reportA4();
    for (int angle : {0, 45, 90, 180}) {
        auto m = makeMemo(QStringLiteral("Žlutý kůň"), 100, 100, 200, 80);
        m->Underlines = true;
        m->SetRotation(angle);
        const PageExport e = exportReportPage(page.get(), {m.get()});
        // A stroked line path ("l" then "S") marks the ruled lines. It may appear only for the
        // unrotated memo, not for 45, 90 or 180 degrees.
        EXPECT_EQ(e.bytes.contains(" l\r\nS\r\n"), angle == 0) << angle;
    }
}

// The clip to the box ends before the text of a memo that is not clipped:
// its fill and frame keep to the box, its text runs on.
TEST(PdfMemo, OnlyAClippedMemosTextIsCutAtTheBox)
{
    auto page = reportA4();
    for (const bool clipped : {true, false}) {
        SCOPED_TRACE(clipped);
        // The box is only 100 × 24 px and word wrap is off, so the text runs past the right edge.
        auto m = makeMemo(QStringLiteral("Dlouhý text přes okraj"), 20, 20, 100, 24);
        m->WordWrap = false;
        m->Clipped = clipped;
        m->SetColor(plat::clYellow);
        const PageExport e = exportReportPage(page.get(), {m.get()});
        // The markers are: the clip rectangle ("re W n"), the background fill ("re f") and the
        // start of the first text object.
        const qsizetype clip = e.bytes.indexOf(" re\r\nW\r\nn\r\n"), fill = e.bytes.indexOf(" re\r\nf\r\n");
        const qsizetype text = e.bytes.indexOf("BT\r\n");
        // The clip must come first, then the fill, then the text.
        ASSERT_TRUE(clip >= 0 && fill > clip && text > fill) << e.bytes.toStdString();
        // Only for an unclipped memo is the graphics state restored and saved again ("Q q")
        // between the fill and the text, which drops the clip before the words.
        EXPECT_EQ(e.bytes.mid(fill, text - fill).contains("Q\r\nq\r\n"), !clipped) << e.bytes.toStdString();
        // Saves and restores must balance, whichever route was taken.
        EXPECT_EQ(e.bytes.count("q\r\n"), e.bytes.count("Q\r\n"));
    }
}

// A paragraph's first line is indented where it starts at its reading
// edge (left or justified); centred and right-aligned lines stand where
// they stand without a gap.
TEST(PdfMemo, OnlyLeftAndJustifiedFirstLinesAreIndented)
{
    auto page = reportA4();
    // Returns the bytes from the first BT up to its Td, which are the operands that place the
    // first line. Exporting with two paragraph gaps and comparing shows whether the gap moved the
    // line.
    const auto firstPlace = [&](TzdHAlign align, bool rtl, long double gap) {
        auto m = makeMemo(QStringLiteral("Nadpis na střed"), 20, 20, 300, 30);
        m->HAlign = align;
        m->RTLReading = rtl;
        m->ParagraphGap = gap;
        const PageExport e = exportReportPage(page.get(), {m.get()});
        const qsizetype bt = e.bytes.indexOf("BT\r\n");
        return e.bytes.mid(bt, e.bytes.indexOf(" Td", bt) - bt);
    };
    for (const bool rtl : {false, true})
        for (const TzdHAlign align : {haLeft, haRight, haCenter, haBlock}) {
            SCOPED_TRACE(std::to_string(int(align)) + (rtl ? " right to left" : ""));
            // Left alignment is expected to indent in both reading directions. Justified text
            // indents only when read left to right.
            const bool indented = align == haLeft || (align == haBlock && !rtl);
            // The same place with a gap of 40 and of 0 means no indent was applied.
            EXPECT_EQ(firstPlace(align, rtl, 40) == firstPlace(align, rtl, 0), !indented);
        }
}

TEST(PdfMemo, JustifiedLinesStretchAllButTheParagraphsLast)
{
    auto page = reportA4();
    auto m = makeMemo(QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy a zase úpěl ďábelské ódy až do rána"), 20, 20,
                  200, 120);
    m->HAlign = haBlock;
    const PageExport e = exportReportPage(page.get(), {m.get()});
    // Each line is its own text object, so counting BT counts the lines.
    const int lines = e.bytes.count("BT\r\n");
    ASSERT_GE(lines, 2) << e.bytes.toStdString();
    // Every line but the last is stretched with a TJ array of spacing adjustments. The paragraph's
    // last line is a single hex string shown with Tj.
    EXPECT_EQ(e.bytes.count("] TJ"), lines - 1);
    EXPECT_EQ(e.bytes.count("> Tj"), 1);
    if (pdftest::haveTools()) {
        EXPECT_TRUE(e.text.simplified().contains(QStringLiteral("až do rána"))) << e.text.toStdString();
    }
}

TEST(PdfMemo, ActiveHighlightGivesFontAndColourWithoutChangingTheMemo)
{
    auto page = reportA4();
    auto m = makeMemo(kCzechPangram, 20, 20, 400, 40);
    TzdHighlight* h = m->Highlight();
    h->Font()->SetName(QStringLiteral("DejaVu Sans"));
    h->Font()->SetSize(20);
    h->Font()->SetColor(plat::clRed);
    h->SetColor(plat::clLime);
    for (bool active : {false, true}) {
        h->Active = active;
        const PageExport e = exportReportPage(page.get(), {m.get()});
        // The Tf size written is a little under the point size: 12 gives 11.90 and 20 gives 19.90.
        const QByteArray size = active ? "19.90 Tf" : "11.90 Tf";
        EXPECT_TRUE(e.bytes.contains(size)) << active << e.bytes.toStdString();
        // Red text and a lime fill appear only while the highlight is active.
        EXPECT_EQ(e.bytes.contains("1.00 0.00 0.00 rg"), active);
        EXPECT_EQ(e.bytes.contains("0.00 1.00 0.00 rg"), active);
        // After each export the memo still has its own 12-point font and no colour. makeMemo never
        // set one, so the highlight was applied without writing back into the memo.
        EXPECT_EQ(m->Font()->Size(), 12);
        EXPECT_EQ(m->Color(), plat::clNone);
    }
}

TEST(PdfMemo, HiddenFromExportIsLeftOut)
{
    auto page = reportA4();
    auto m = makeMemo(kCzechPangram, 20, 20, 400, 40);
    // The visibility holds preview and print but not export, so nothing of the memo may be
    // written.
    m->SetVisibility({vsPreview, vsPrint});
    const PageExport e = exportReportPage(page.get(), {m.get()});
    EXPECT_FALSE(e.bytes.contains(" Tf\r\n"));
}

// Barcodes are pictures: the filter adds only their frame as vector lines,
// never their human-readable text as text, and nothing when they are empty.
TEST(PdfBarcode, OnlyTheFrameIsDrawnAsVectors)
{
    auto page = reportA4();
    auto linear = std::make_unique<TzdBarCodeView>(nullptr);
    linear->SetBounds(20, 20, 200, 80);
    linear->SetText(QStringLiteral("12345678"));
    linear->Frame()->Typ = {ftLeft, ftRight, ftTop, ftBottom};
    linear->Frame()->SetColor(plat::clRed);
    auto matrix = std::make_unique<TzdBarcode2DView>(nullptr);
    matrix->SetBounds(20, 150, 100, 100);
    matrix->SetText(QStringLiteral("Žluťoučký kůň"));
    matrix->Frame()->Typ = {ftTop};
    matrix->Frame()->SetColor(plat::clBlue);
    auto empty = std::make_unique<TzdBarCodeView>(nullptr);
    // This barcode has zero width and no text. Its lime left frame must not be drawn.
    empty->SetBounds(300, 20, 0, 80);
    empty->Frame()->Typ = {ftLeft};
    empty->Frame()->SetColor(plat::clLime);
    const PageExport e = exportReportPage(page.get(), {linear.get(), matrix.get(), empty.get()});
    EXPECT_FALSE(e.bytes.contains(" Tf\r\n"));
    // The four red sides of the linear barcode are four strokes. The matrix barcode's blue top is
    // one stroke, and nothing is lime.
    EXPECT_EQ(e.bytes.count("1.00 0.00 0.00 RG"), 4) << e.bytes.toStdString();
    EXPECT_EQ(e.bytes.count("0.00 0.00 1.00 RG"), 1);
    EXPECT_FALSE(e.bytes.contains("0.00 1.00 0.00 RG"));
    // Neither barcode's text may be readable from the file.
    EXPECT_TRUE(e.text.simplified().isEmpty()) << e.text.toStdString();
}

TEST(PdfMemoRendering, PopplerAt96DpiMatchesOurDrawing)
{
    // The test needs pdftoppm as well as the checking tools.
    if (!pdftest::haveTools() || !QFile::exists(QStringLiteral("/usr/bin/pdftoppm")))
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    auto page = std::make_unique<TzdReportPage>(nullptr);
    // A small 120 × 90 page keeps the pixel comparison short.
    page->SetPaperFormat(256, 120, 90);
    page->SizeToPaper();
    // The page size in pixels is what poppler's 96 dpi rendering should reproduce.
    const int kW = int(page->Width()), kH = int(page->Height());
    auto a = makeMemo(kCzechPangram, 20, 20, 400, 40);
    a->SetColor(plat::clYellow);
    a->Font()->SetSize(14);
    auto b = makeMemo(QStringLiteral("Vpravo zarovnaný text\nna dvou řádcích"), 20, 90, 300, 60);
    b->HAlign = haRight;
    b->SetColor(plat::clAqua);
    b->Frame()->Typ = {ftLeft, ftRight, ftTop, ftBottom};
    b->Frame()->SetWidth(2);
    auto c = makeMemo(QStringLiteral("Uprostřed"), 20, 180, 400, 80);
    c->HAlign = haCenter;
    c->VAlign = vaCenter;
    c->Font()->SetSize(20);
    c->Font()->SetColor(plat::clBlue);
    const std::vector<TzdView*> objects{a.get(), b.get(), c.get()};

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("render.pdf"));
    {
        // The exporter lives only inside this block. Unlike the helper, this export keeps the
        // default compression.
        TzdPDFExport pdf(nullptr);
        pdf.FileName = file;
        pdf.PreparedPageCount = 1;
        ASSERT_TRUE(pdf.StartExport());
        pdf.OpenPage(page.get(), 0);
        for (TzdView* o : objects)
            pdf.WriteObject(o);
        pdf.ClosePage(page.get(), 0);
        pdf.FinishExport();
    }
    pdftest::checkPdf(file);
    const QString png = dir.filePath(QStringLiteral("page"));
    // At 96 dpi one PDF pixel is one page pixel. -singlefile writes page.png without a page-number
    // suffix.
    ASSERT_EQ(pdftest::runTool(QStringLiteral("/usr/bin/pdftoppm"),
                               {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                QStringLiteral("-singlefile"), file, png})
                  .exitCode,
              0);
    const QImage theirs = QImage(png + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    // Rounding the page size may change the rendering by one pixel either way.
    ASSERT_LE(std::abs(theirs.width() - kW), 1);
    ASSERT_LE(std::abs(theirs.height() - kH), 1);

    // The program's own drawing of the same memos goes onto a white image of poppler's size.
    QImage ours(theirs.size(), QImage::Format_RGB32);
    ours.fill(Qt::white);
    {
        plat::TCanvas canvas(&ours);
        for (TzdView* o : objects)
            o->Draw(&canvas, 1, 1, 0, 0);
    }
    // Glyph edges and baselines differ by a pixel or two between the two
    // rasterisers: a pixel counts only when nothing near it matches.
    auto close = [](QRgb p, QRgb q) {
        // The sum of the three channel differences may reach 150 out of 765.
        return std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) <= 150;
    };
    int differing = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            bool matched = false;
            // A pixel counts as matched if any pixel within 2 px of it in poppler's image is
            // close.
            for (int dy = -2; dy <= 2 && !matched; ++dy)
                for (int dx = -2; dx <= 2 && !matched; ++dx) {
                    const int tx = x + dx, ty = y + dy;
                    matched = tx >= 0 && ty >= 0 && tx < theirs.width() && ty < theirs.height() &&
                              close(ours.pixel(x, y), theirs.pixel(tx, ty));
                }
            if (!matched)
                ++differing;
        }
    // Less than 0.5% of pixels may differ. For example, a 450 × 340 image allows at most 764.
    EXPECT_LT(differing, ours.width() * ours.height() / 200) << differing;
    // The ink of each memo lies in the same place within a few pixels.
    for (TzdView* o : objects) {
        // Returns the bounding box of pixels that differ from the memo's background by more than
        // 200. The box is shrunk 4 px on every side, which keeps frame lines and edges out.
        auto ink = [&](const QImage& img) {
            QRect r;
            // A memo without colour is judged against white paper.
            const QRgb paper = o->Color() == plat::clNone ? 0xFFFFFF : plat::ColorToRGB(o->Color());
            // ColorToRGB's value is read with red in the low byte and blue at bit 16. Here it is
            // rebuilt as a QRgb.
            const QRgb bg = qRgb(paper & 0xFF, (paper >> 8) & 0xFF, (paper >> 16) & 0xFF);
            for (int y = int(o->Top()) + 4; y < int(o->Top() + o->Height()) - 4; ++y)
                for (int x = int(o->Left()) + 4; x < int(o->Left() + o->Width()) - 4; ++x) {
                    const QRgb p = img.pixel(x, y);
                    if (std::abs(qRed(p) - qRed(bg)) + std::abs(qGreen(p) - qGreen(bg)) +
                            std::abs(qBlue(p) - qBlue(bg)) > 200)
                        r |= QRect(x, y, 1, 1);
                }
            return r;
        };
        const QRect mine = ink(ours), poppler = ink(theirs);
        // The program's own drawing must have ink. Otherwise the edge comparisons would mean
        // nothing.
        ASSERT_FALSE(mine.isEmpty());
        // Each edge of the ink must match within 4 px.
        EXPECT_LE(std::abs(mine.left() - poppler.left()), 4) << o->Name().toStdString();
        EXPECT_LE(std::abs(mine.right() - poppler.right()), 4);
        EXPECT_LE(std::abs(mine.top() - poppler.top()), 4);
        EXPECT_LE(std::abs(mine.bottom() - poppler.bottom()), 4);
    }
}
