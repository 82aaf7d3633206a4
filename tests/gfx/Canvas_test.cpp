/*
 * Tests of TCanvas drawing on a QImage: fills, outlines, lines, dash and hatch patterns, clipping,
 * pixel access, text placement and measuring, bitmaps, geometric pens and shape regions. Most
 * tests use a fixture that binds one canvas to a 64 by 64 white picture and read the result
 * through image(), which releases the device first. Tests that loop over cases reuse that canvas
 * and refill the picture white between cases, so pen and brush settings carry from one case to the
 * next unless a case sets them again.
 */
#include "Canvas.h"
#include "Exceptions.h"
#include "GfxTestUtil.h"

#include <gtest/gtest.h>

using namespace plat;
using gfxtest::countColor;
using gfxtest::inkBox;
using gfxtest::isColor;
using gfxtest::whiteImage;

namespace {

// Each test gets a fresh white 64 by 64 picture and a canvas given its address; drawing may
// continue after image(), as the dash and clip tests do.
struct CanvasFixture : ::testing::Test {
    QImage img = whiteImage(64, 64);
    TCanvas canvas{&img};
    const QImage& image()
    {
        // Releasing before every read is what lets a test inspect the picture in the middle of
        // drawing and then go on drawing with the same canvas.
        canvas.ReleaseDevice();
        return img;
    }
};

} // namespace

// Rect(2, 3, 6, 8) covers columns 2 to 5 and rows 3 to 7, so 4 by 5 = 20 red pixels.
TEST_F(CanvasFixture, FillRectExcludesRightAndBottomEdge)
{
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(Rect(2, 3, 6, 8));
    const QImage& i = image();
    EXPECT_EQ(countColor(i, clRed), 4 * 5);
    EXPECT_EQ(inkBox(i), QRect(QPoint(2, 3), QPoint(5, 7)));
}

// The first rectangle is inverted on both axes and the second has zero width; neither may paint a
// pixel.
TEST_F(CanvasFixture, EmptyOrInvertedFillRectPaintsNothing)
{
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(Rect(6, 8, 2, 3));
    canvas.FillRect(Rect(5, 5, 5, 9));
    EXPECT_TRUE(inkBox(image()).isNull());
}

// Rectangle(2, 3, 8, 9) outlines columns 2 and 7 and rows 3 and 8; the fill inside is columns 3 to
// 6 by rows 4 to 7, 4 by 4 = 16 red pixels.
TEST_F(CanvasFixture, RectangleOutlineOnFirstAndLastIncludedPixel)
{
    canvas.Pen().SetColor(clBlack);
    canvas.Brush().SetColor(clRed);
    canvas.Rectangle(2, 3, 8, 9);
    const QImage& i = image();
    EXPECT_EQ(inkBox(i), QRect(QPoint(2, 3), QPoint(7, 8)));
    for (int x = 2; x <= 7; ++x) {
        EXPECT_TRUE(isColor(i, x, 3, clBlack)) << x;
        EXPECT_TRUE(isColor(i, x, 8, clBlack)) << x;
    }
    for (int y = 3; y <= 8; ++y) {
        EXPECT_TRUE(isColor(i, 2, y, clBlack)) << y;
        EXPECT_TRUE(isColor(i, 7, y, clBlack)) << y;
    }
    EXPECT_EQ(countColor(i, clRed), 4 * 4);
}

// With a clear pen the fill reaches only column 6 and row 7, one pixel short of the outline case
// on the right and bottom.
TEST_F(CanvasFixture, RectangleWithoutPenFillsOnePixelLess)
{
    canvas.Pen().SetStyle(psClear);
    canvas.Brush().SetColor(clBlue);
    canvas.Rectangle(2, 3, 8, 9);
    EXPECT_EQ(inkBox(image()), QRect(QPoint(2, 3), QPoint(6, 7)));
}

// The end point is never drawn: (1,1) to (6,1) gives 5 pixels, (10,10) to (4,4) gives 6, and (0,0)
// to (10,5) gives 10, one per step along the longer axis.
TEST_F(CanvasFixture, LineToExcludesEndPixelAndMovesPen)
{
    struct Case {
        TPoint from, to;
        int pixels;
    };
    const Case cases[] = {{{1, 1}, {6, 1}, 5}, {{3, 2}, {3, 10}, 8}, {{10, 10}, {4, 4}, 6}, {{0, 0}, {10, 5}, 10}};
    for (const Case& c : cases) {
        img.fill(Qt::white);
        canvas.MoveTo(c.from.X, c.from.Y);
        canvas.LineTo(c.to.X, c.to.Y);
        const QImage& i = image();
        EXPECT_EQ(countColor(i, clBlack), c.pixels);
        EXPECT_TRUE(isColor(i, c.from.X, c.from.Y, clBlack));
        EXPECT_FALSE(isColor(i, c.to.X, c.to.Y, clBlack));
        EXPECT_EQ(canvas.PenPos(), c.to);
    }
}

TEST_F(CanvasFixture, PenStylesUseThePlatformDashLengths)
{
    struct Case {
        TPenStyle style;
        std::vector<int> pattern;
    };
    const Case cases[] = {{psDash, {18, 6}},
                          {psDot, {3, 3}},
                          {psDashDot, {9, 6, 3, 6}},
                          {psDashDotDot, {9, 3, 3, 3, 3, 3}}};
    for (const Case& c : cases) {
        img.fill(Qt::white);
        canvas.Pen().SetStyle(c.style);
        canvas.Brush().SetStyle(bsClear); // gaps stay transparent
        canvas.MoveTo(0, 5);
        canvas.LineTo(60, 5);
        const QImage& i = image();
        int x = 0;
        // k walks the pattern cyclically, even entries being dash and odd entries gap; for
        // psDashDot that is x 0 to 8 on, 9 to 14 off, 15 to 17 on, 18 to 23 off, then again.
        for (size_t k = 0; x < 60; k = (k + 1) % c.pattern.size()) {
            for (int n = 0; n < c.pattern[k] && x < 60; ++n, ++x)
                EXPECT_EQ(isColor(i, x, 5, clBlack), k % 2 == 0) << "style " << c.style << " x " << x;
        }
    }
}

// On a device of its own resolution (a printer) the patterns keep their
// length on paper: screen pixels at 96 dpi, scaled, each boundary rounded.
TEST(CanvasDashes, APrintersPatternIsScaledToItsResolution)
{
    struct Case {
        int dpi;
        TPenStyle style;
        std::vector<int> runs; // on, off, ... in device pixels
    };
    // At 300 dpi the psDash boundaries 18 and 24 become 56.25 and 75, rounded to 56 and 75, which
    // gives runs of 56 on and 19 off.
    const Case cases[] = {{96, psDash, {18, 6}},           {300, psDash, {56, 19}},
                          {600, psDash, {112, 38}},        {600, psDot, {19, 19}},
                          {300, psDashDot, {28, 19, 9, 19}}, {72, psDashDotDot, {7, 2, 2, 3, 2, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, style " + std::to_string(c.style));
        QImage img = whiteImage(700, 4);
        TCanvas canvas(&img);
        canvas.SetDeviceDPI(c.dpi, c.dpi);
        canvas.Pen().SetStyle(c.style);
        canvas.Brush().SetStyle(bsClear);
        canvas.MoveTo(0, 1);
        canvas.LineTo(700, 1);
        canvas.ReleaseDevice();
        std::vector<int> runs;
        // A new run is pushed whenever the pixel differs from what the parity of the run count
        // expects, so even-indexed runs are on and odd-indexed runs are off.
        for (int x = 0; x < 700; ++x) {
            const bool on = isColor(img, x, 1, clBlack);
            if (runs.empty() || (runs.size() % 2 == 1) != on)
                runs.push_back(0);
            ++runs.back();
        }
        // More runs than expected proves the pattern keeps repeating, and then only the leading
        // runs are compared.
        ASSERT_GT(runs.size(), c.runs.size());
        EXPECT_EQ(std::vector<int>(runs.begin(), runs.begin() + qsizetype(c.runs.size())), c.runs);
    }
}

// psDot is 3 on and 3 off, so x = 3 falls in the first gap; it takes the yellow background while
// opaque and stays white once the mode is TRANSPARENT.
TEST_F(CanvasFixture, DashGapsTakeTheBackgroundWhenOpaque)
{
    canvas.Pen().SetStyle(psDot);
    canvas.Brush().SetColor(clYellow); // solid brush: opaque background in its colour
    canvas.MoveTo(0, 5);
    canvas.LineTo(12, 5);
    const QImage& i = image();
    EXPECT_TRUE(isColor(i, 0, 5, clBlack));
    EXPECT_TRUE(isColor(i, 3, 5, clYellow));
    canvas.SetBkMode(TRANSPARENT);
    canvas.MoveTo(0, 7);
    canvas.LineTo(12, 7);
    EXPECT_TRUE(isColor(image(), 3, 7, clWhite));
}

// Only the inner columns are checked, away from the ends; rows 9 and 11 at x = 20 show that the
// stroke is three pixels high.
TEST_F(CanvasFixture, StyledPenWiderThanOnePixelDrawsSolid)
{
    canvas.Pen().SetStyle(psDash);
    canvas.Pen().SetWidth(3);
    canvas.Brush().SetStyle(bsClear);
    canvas.MoveTo(5, 10);
    canvas.LineTo(55, 10);
    const QImage& i = image();
    for (int x = 6; x < 54; ++x)
        EXPECT_TRUE(isColor(i, x, 10, clBlack)) << x;
    EXPECT_TRUE(isColor(i, 20, 9, clBlack));
    EXPECT_TRUE(isColor(i, 20, 11, clBlack));
}

// The patterns repeat every 8 pixels in picture coordinates rather than from the rectangle's
// corner at (3,5): bsHorizontal marks rows 8, 16 and so on, never row 5.
TEST_F(CanvasFixture, HatchBrushesAreEightPixelPatternsAlignedToTheOrigin)
{
    struct Case {
        TBrushStyle style;
        bool (*on)(int x, int y);
    };
    const Case cases[] = {
        {bsHorizontal, [](int, int y) { return y % 8 == 0; }},
        {bsVertical, [](int x, int) { return x % 8 == 0; }},
        {bsFDiagonal, [](int x, int y) { return (x - y + 64) % 8 == 0; }},
        {bsBDiagonal, [](int x, int y) { return (x + y) % 8 == 7; }},
        {bsCross, [](int x, int y) { return x % 8 == 0 || y % 8 == 0; }},
        {bsDiagCross, [](int x, int y) { return (x - y + 64) % 8 == 0 || (x + y) % 8 == 7; }},
    };
    for (const Case& c : cases) {
        img.fill(Qt::white);
        canvas.Brush().SetColor(clBlue);
        canvas.Brush().SetStyle(c.style);
        canvas.FillRect(Rect(3, 5, 40, 37));
        const QImage& i = image();
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool inside = x >= 3 && x < 40 && y >= 5 && y < 37;
                // ASSERT stops at the first wrong pixel instead of reporting thousands of them.
                ASSERT_EQ(isColor(i, x, y, clBlue), inside && c.on(x, y))
                    << "style " << c.style << " at " << x << "," << y;
            }
    }
}

TEST_F(CanvasFixture, ClipIntersectSaveAndRestore)
{
    canvas.Brush().SetColor(clRed);
    canvas.SaveClip();
    // The clip is the half-open rectangle, so the fill lands on columns 10 to 19 and rows 10 to
    // 14.
    canvas.IntersectClipRect(Rect(10, 10, 20, 15));
    EXPECT_EQ(canvas.ClipRect(), Rect(10, 10, 20, 15));
    canvas.FillRect(Rect(0, 0, 64, 64));
    EXPECT_EQ(inkBox(image()), QRect(QPoint(10, 10), QPoint(19, 14)));
    // Intersecting again leaves columns 15 to 19 and rows 10 to 14, the 5 by 5 blue pixels counted
    // below.
    canvas.IntersectClipRect(Rect(15, 0, 64, 64));
    canvas.Brush().SetColor(clBlue);
    canvas.FillRect(Rect(0, 0, 64, 64));
    EXPECT_EQ(countColor(image(), clBlue), 5 * 5);
    // RestoreClip returns to the state SaveClip stored, which had no clip, so the lime fill covers
    // all 64 by 64 pixels.
    canvas.RestoreClip();
    EXPECT_FALSE(canvas.HasClip());
    canvas.Brush().SetColor(clLime);
    canvas.FillRect(Rect(0, 0, 64, 64));
    EXPECT_EQ(countColor(image(), clLime), 64 * 64);
}

TEST_F(CanvasFixture, ExcludeClipRectLeavesAHole)
{
    canvas.Brush().SetColor(clRed);
    canvas.ExcludeClipRect(Rect(10, 10, 20, 20));
    canvas.FillRect(Rect(0, 0, 64, 64));
    // The excluded 10 by 10 hole keeps 100 pixels white.
    EXPECT_EQ(countColor(image(), clRed), 64 * 64 - 100);
    EXPECT_TRUE(isColor(image(), 10, 10, clWhite));
}

TEST_F(CanvasFixture, PixelsReadAndWrite)
{
    canvas.SetPixel(3, 4, clRed);
    EXPECT_EQ(canvas.Pixels(3, 4), clRed);
    EXPECT_EQ(canvas.Pixels(0, 0), clWhite);
    // Reading outside the picture, left of column 0 or at column 64 (its width), gives -1.
    EXPECT_EQ(canvas.Pixels(-1, 0), -1);
    EXPECT_EQ(canvas.Pixels(64, 0), -1);
}

TEST_F(CanvasFixture, SystemColoursResolveWhenDrawing)
{
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect(Rect(0, 0, 1, 1));
    // clBtnFace is a system colour; the pixel holds its RGB value as ColorToRGB resolves it.
    EXPECT_EQ(canvas.Pixels(0, 0), ColorToRGB(clBtnFace));
}

TEST(Canvas, DrawingWithoutADeviceRaises)
{
    TCanvas c;
    try {
        // A canvas with no picture behind it must throw EInvalidOperation with this exact message.
        c.FillRect(Rect(0, 0, 5, 5));
        FAIL() << "no exception";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Canvas does not allow drawing"));
    }
}

TEST_F(CanvasFixture, FloodFillStopsAtOtherColours)
{
    canvas.Pen().SetColor(clBlack);
    canvas.Brush().SetStyle(bsClear);
    canvas.Rectangle(10, 10, 20, 20);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clRed);
    // The outline sits on rows and columns 10 and 19, so the white area reached from (15,15) is 11
    // to 18 on both axes, 8 by 8 = 64 pixels.
    canvas.FloodFill(15, 15, clWhite, TCanvas::fsSurface);
    EXPECT_EQ(countColor(image(), clRed), 8 * 8);
}

// ---------------------------------------------------------------- text

TEST_F(CanvasFixture, TextOutDrawsInsideItsExtentAndMovesPen)
{
    canvas.Font().SetName(QStringLiteral("Arial"));
    canvas.Font().SetHeight(-20);
    canvas.Brush().SetStyle(bsClear);
    const TSize ext = canvas.TextExtent(QStringLiteral("Hello"));
    canvas.TextOut(5, 10, QStringLiteral("Hello"));
    const QRect ink = inkBox(image());
    ASSERT_FALSE(ink.isNull());
    // The ink must stay inside the cell TextExtent reports, start at the reference point and span
    // more than half of it, and the pen must advance by the cell's width.
    EXPECT_TRUE(QRect(5, 10, ext.cx, ext.cy).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width()
                                                            << "x" << ink.height();
    EXPECT_GT(ink.width(), ext.cx / 2);
    EXPECT_EQ(canvas.PenPos(), (TPoint{5 + ext.cx, 10}));
}

TEST_F(CanvasFixture, OpaqueTextFillsItsCellWithTheBrushColour)
{
    canvas.Font().SetHeight(-16);
    canvas.Brush().SetColor(clYellow);
    canvas.TextOut(4, 4, QStringLiteral("ab"));
    const TSize ext = canvas.TextExtent(QStringLiteral("ab"));
    // With the default opaque background the whole cell, (4,4) to the measured extent, takes the
    // brush colour, so the ink box equals the cell.
    EXPECT_EQ(inkBox(image()), QRect(4, 4, ext.cx, ext.cy));
}

TEST_F(CanvasFixture, TextWidthIsTheSumOfCharacterWidthsPlusSpacing)
{
    canvas.Font().SetName(QStringLiteral("Arial"));
    canvas.Font().SetHeight(-83);
    std::vector<int> w;
    const int total = canvas.GetCharWidths(QStringLiteral("Wiki"), w);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(total, w[0] + w[1] + w[2] + w[3]);
    EXPECT_EQ(canvas.TextWidth(QStringLiteral("Wiki")), total);
    canvas.SetTextCharacterExtra(2);
    // Character extra is added after each of the 4 characters, the last one included: 2 times 4
    // adds 8.
    EXPECT_EQ(canvas.TextWidth(QStringLiteral("Wiki")), total + 8);
    std::vector<int> cum;
    EXPECT_EQ(canvas.GetTextExtents(QStringLiteral("Wiki"), cum), total + 8);
    // GetTextExtents gives cumulative ends: the first entry already includes its own extra 2, and
    // the last equals the full width.
    EXPECT_EQ(cum[0], w[0] + 2);
    EXPECT_EQ(cum[3], total + 8);
}

TEST_F(CanvasFixture, EscapementRotatesAboutTheTopLeftOfTheCell)
{
    // The picture is replaced before any drawing, so the canvas, given img's address, draws on the
    // 120 by 120 one.
    img = whiteImage(120, 120);
    canvas.Font().SetName(QStringLiteral("Arial"));
    canvas.Font().SetHeight(-20);
    canvas.Brush().SetStyle(bsClear);
    const TSize ext = canvas.TextExtent(QStringLiteral("Rotate"));
    canvas.Font().SetOrientation(900);
    canvas.TextOut(40, 100, QStringLiteral("Rotate"));
    const QRect ink = inkBox(image());
    ASSERT_FALSE(ink.isNull());
    // Upward from the reference point, the cell's top on the left.
    EXPECT_TRUE(QRect(40, 100 - ext.cx, ext.cy, ext.cx).contains(ink))
        << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    EXPECT_GT(ink.height(), ext.cx / 2);
}

TEST_F(CanvasFixture, ExtTextOutPlacesCharactersAtTheGivenAdvances)
{
    img = whiteImage(120, 40);
    canvas.Font().SetHeight(-20);
    canvas.Brush().SetStyle(bsClear);
    const int dx[] = {50, 10};
    canvas.ExtTextOut(0, 0, 0, nullptr, QStringLiteral("II"), dx, 2);
    const QImage& i = image();
    auto columnHasInk = [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < i.height(); ++y)
                if (!isColor(i, x, y, clWhite))
                    return true;
        return false;
    };
    EXPECT_TRUE(columnHasInk(0, 10));
    // Columns 12 to 47 between the two glyphs must stay white.
    EXPECT_FALSE(columnHasInk(12, 48));
    EXPECT_TRUE(columnHasInk(50, 60));
}

TEST_F(CanvasFixture, ClippedExtTextOutStaysInsideItsRectangle)
{
    canvas.Font().SetHeight(-30);
    canvas.Brush().SetStyle(bsClear);
    const TRect r = Rect(0, 0, 12, 64);
    canvas.ExtTextOut(0, 0, ETO_CLIPPED, &r, QStringLiteral("MMMM"));
    const QRect ink = inkBox(image());
    ASSERT_FALSE(ink.isNull());
    // ETO_CLIPPED with r keeps the ink within columns 0 to 11.
    EXPECT_LE(ink.right(), 11);
    EXPECT_FALSE(canvas.HasClip()); // the text clip is for that call only
}

TEST(PrinterCanvas, FontsFollowThePrinterResolution)
{
    QImage page = whiteImage(100, 100);
    TPrinterCanvas pc;
    pc.SetImage(&page);
    pc.SetDeviceDPI(600, 600);
    EXPECT_TRUE(pc.IsPrinterCanvas());
    pc.Font().SetSize(10);
    // 10 points at 96 dpi is 13.33 pixels, kept as -13 while the font still belongs to the screen.
    EXPECT_EQ(pc.Font().Height(), -13); // screen font as set
    // Measuring text is what rescales the font to the printer, so the height must be read before
    // this call to see the screen value.
    pc.TextHeight(QStringLiteral("X"));
    EXPECT_EQ(pc.Font().PixelsPerInch(), 600);
    // 10 points at 600 dpi is 83.3 pixels, so -83, while the point size stays 10.
    EXPECT_EQ(pc.Font().Height(), -83);
    EXPECT_EQ(pc.Font().Size(), 10);
    TCanvas plain;
    EXPECT_FALSE(plain.IsPrinterCanvas());
}

// ---------------------------------------------------------------- pictures on canvas

TEST_F(CanvasFixture, StretchDrawScalesABitmap)
{
    TBitmap bmp(2, 2);
    bmp.Canvas().Brush().SetColor(clRed);
    bmp.Canvas().FillRect(Rect(0, 0, 1, 1));
    // Only the top-left source pixel is red; stretched tenfold into 20 by 20 it covers columns and
    // rows 10 to 19, 100 pixels.
    canvas.StretchDraw(Rect(10, 10, 30, 30), bmp);
    const QImage& i = image();
    EXPECT_EQ(countColor(i, clRed), 100);
    EXPECT_TRUE(isColor(i, 19, 19, clRed));
    EXPECT_FALSE(isColor(i, 20, 20, clRed));
}

TEST_F(CanvasFixture, TransparentBitmapKeepsTheBackground)
{
    canvas.Brush().SetColor(clBlue);
    canvas.FillRect(Rect(0, 0, 64, 64));
    TBitmap bmp(4, 4);
    bmp.Canvas().Brush().SetColor(clLime);
    bmp.Canvas().FillRect(Rect(0, 0, 4, 4));
    bmp.Canvas().SetPixel(1, 1, clRed);
    // Lime is the transparent colour, so only the red pixel at (1,1) reaches the canvas, at
    // (11,11); (10,10) keeps the blue beneath.
    bmp.SetTransparent(true);
    bmp.SetTransparentColor(clLime);
    canvas.Draw(10, 10, bmp);
    const QImage& i = image();
    EXPECT_TRUE(isColor(i, 11, 11, clRed));
    EXPECT_TRUE(isColor(i, 10, 10, clBlue));
    EXPECT_EQ(countColor(i, clRed), 1);
}

TEST_F(CanvasFixture, SaveAndRestoreDCBringsBackObjectsAndClip)
{
    canvas.Pen().SetColor(clRed);
    canvas.Font().SetHeight(-30);
    // The value SaveDC returns is what RestoreDC takes back; the pen colour, font height and
    // absent clip set before the call must all return.
    const int saved = canvas.SaveDC();
    canvas.Pen().SetColor(clBlue);
    canvas.Font().SetHeight(-10);
    canvas.IntersectClipRect(Rect(0, 0, 5, 5));
    canvas.RestoreDC(saved);
    EXPECT_EQ(canvas.Pen().Color(), clRed);
    EXPECT_EQ(canvas.Font().Height(), -30);
    EXPECT_FALSE(canvas.HasClip());
}

TEST_F(CanvasFixture, ShapesStayInsideTheirBoundsExcludingRightAndBottom)
{
    struct Case {
        const char* name;
        void (*draw)(TCanvas&);
    };
    // Each shape is given the bounds 10, 12 to 40, 30; the polygon lists its corners inclusively,
    // at 39 and 29.
    const Case cases[] = {
        {"Ellipse", [](TCanvas& c) { c.Ellipse(10, 12, 40, 30); }},
        {"RoundRect", [](TCanvas& c) { c.RoundRect(10, 12, 40, 30, 8, 8); }},
        {"Pie", [](TCanvas& c) { c.Pie(10, 12, 40, 30, 40, 21, 40, 21); }}, // same rays: the whole ellipse
        {"Rectangle", [](TCanvas& c) { c.Rectangle(10, 12, 40, 30); }},
        {"Polygon", [](TCanvas& c) { c.Polygon({{10, 12}, {39, 12}, {39, 29}, {10, 29}}); }},
    };
    for (const Case& c : cases) {
        img.fill(Qt::white);
        canvas.Pen().SetColor(clBlack);
        canvas.Brush().SetColor(clRed);
        c.draw(canvas);
        const QRect ink = inkBox(image());
        EXPECT_EQ(ink.left(), 10) << c.name;
        EXPECT_EQ(ink.top(), 12) << c.name;
        EXPECT_LE(ink.right(), 39) << c.name;
        EXPECT_LE(ink.bottom(), 29) << c.name;
        // Curved edges may end one pixel short, so the right edge may be 38 or 39, never 40.
        EXPECT_GE(ink.right(), 38) << c.name;
        EXPECT_GT(countColor(image(), clRed), 0) << c.name;
    }
}

TEST_F(CanvasFixture, PieGoesCounterClockwiseFromTheStartRay)
{
    canvas.Brush().SetColor(clRed);
    // The centre is (25,21); going counter-clockwise from the ray towards (40,21) to the ray
    // towards (25,12) leaves ink right of x = 23, above y = 22 and up to the top edge.
    canvas.Pie(10, 12, 40, 30, 40, 21, 25, 12); // from three o'clock to twelve: the upper right quarter
    const QRect ink = inkBox(image());
    EXPECT_GE(ink.left(), 23);
    EXPECT_LE(ink.bottom(), 22);
    EXPECT_EQ(ink.top(), 12);
}

TEST_F(CanvasFixture, GeometricPenWithUserDash)
{
    // A one-pixel user dash of 1 on and 1 off inks the even columns, 10 of the 20.
    canvas.Pen().SetGeometric(1, clBlack, pecFlat, {1, 1});
    canvas.Brush().SetStyle(bsClear);
    canvas.MoveTo(0, 5);
    canvas.LineTo(20, 5);
    const QImage& i = image();
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(isColor(i, x, 5, clBlack), x % 2 == 0) << x;
    EXPECT_EQ(countColor(i, clBlack), 10);
}

TEST_F(CanvasFixture, GeometricPenWithSquareCapsCoversItsWidth)
{
    canvas.Pen().SetGeometric(5, clBlack, pecSquare);
    canvas.MoveTo(10, 20);
    canvas.LineTo(40, 20);
    const QRect ink = inkBox(image());
    EXPECT_EQ(ink.height(), 5);
    EXPECT_EQ(ink.top(), 18);
    EXPECT_LE(ink.left(), 8);
}

TEST_F(CanvasFixture, WideAxisAlignedLinesLieWhereThePenSquareSweeps)
{
    // A pen w wide covers w columns (rows) from w div 2 before the line;
    // square caps reach as far past both ends, flat caps stop at the end.
    for (int w = 1; w <= 4; ++w) {
        for (TPenEndCap cap : {pecSquare, pecFlat}) {
            for (bool vertical : {false, true}) {
                img.fill(Qt::white);
                canvas.Pen().SetGeometric(w, clBlack, cap);
                const int lo = w / 2;
                QRect expected;
                if (vertical) {
                    canvas.MoveTo(20, 10);
                    canvas.LineTo(20, 40);
                    expected = cap == pecSquare ? QRect(20 - lo, 10 - lo, w, 30 + w) : QRect(20 - lo, 10, w, 30);
                } else {
                    canvas.MoveTo(40, 20); // drawn right to left
                    canvas.LineTo(10, 20);
                    // For w = 3 with square caps: lo = 1, so the box starts at x = 9 and is 33
                    // wide and 3 high; with flat caps it is x 10 to 39. Counting every pixel in
                    // the box proves it is filled solid.
                    expected = cap == pecSquare ? QRect(10 - lo, 20 - lo, 30 + w, w) : QRect(10, 20 - lo, 30, w);
                }
                const QImage& i = image();
                EXPECT_EQ(inkBox(i), expected) << "w " << w << " cap " << cap << " vertical " << vertical;
                EXPECT_EQ(countColor(i, clBlack), expected.width() * expected.height());
            }
        }
    }
}

TEST_F(CanvasFixture, WideUserDashRunsFromTheStart)
{
    // Squares of 3 on, 3 off with flat caps along a horizontal line.
    canvas.Pen().SetGeometric(3, clBlack, pecFlat, {3, 3});
    canvas.MoveTo(4, 20);
    canvas.LineTo(40, 20);
    const QImage& i = image();
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(isColor(i, x, 20, clBlack), x >= 4 && x < 40 && (x - 4) % 6 < 3) << x;
    EXPECT_EQ(countColor(i, clBlack), 6 * 3 * 3);
    // Round dots every 4 pixels for a zero-length dash.
    img.fill(Qt::white);
    // A zero-length dash with round caps and width 2 leaves 2-pixel dots in column 9 at rows 29 to
    // 30, 33 to 34, up to 45 to 46.
    canvas.Pen().SetGeometric(2, clBlack, pecRound, {0, 4});
    canvas.MoveTo(10, 30);
    canvas.LineTo(10, 50);
    const QImage& j = image();
    for (int y = 20; y < 60; ++y)
        EXPECT_EQ(isColor(j, 9, y, clBlack), y >= 29 && y < 47 && (y - 29) % 4 < 2) << y;
}

TEST_F(CanvasFixture, OpaqueExtTextOutFillsItsRectangle)
{
    canvas.SetBkColor(clAqua);
    const TRect r = Rect(5, 5, 30, 25);
    // Even with an empty string ETO_OPAQUE fills r with the background colour: 25 by 20 = 500 aqua
    // pixels.
    canvas.ExtTextOut(6, 6, ETO_OPAQUE, &r, QString());
    EXPECT_EQ(inkBox(image()), QRect(QPoint(5, 5), QPoint(29, 24)));
    EXPECT_EQ(countColor(image(), clAqua), 25 * 20);
}

TEST_F(CanvasFixture, TextAlignmentMovesTheReferencePoint)
{
    canvas.Font().SetHeight(-20);
    canvas.Brush().SetStyle(bsClear);
    const TSize ext = canvas.TextExtent(QStringLiteral("Ab"));
    const TTextMetric tm = canvas.GetTextMetrics();
    // With TA_RIGHT | TA_BASELINE, (60,40) is the right end of the baseline, so the cell's
    // top-left is (60 - cx, 40 - ascent).
    canvas.SetTextAlign(TA_RIGHT | TA_BASELINE);
    canvas.TextOut(60, 40, QStringLiteral("Ab"));
    const QRect ink = inkBox(image());
    ASSERT_FALSE(ink.isNull());
    // One pixel of antialiasing may touch the cell's neighbours.
    EXPECT_TRUE(QRect(60 - ext.cx, 40 - tm.tmAscent, ext.cx, ext.cy).adjusted(-1, -1, 1, 1).contains(ink))
        << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height() << " ext " << ext.cx << "x" << ext.cy
        << " ascent " << tm.tmAscent;
    EXPECT_LE(ink.bottom(), 40); // "Ab" has no descender
    EXPECT_GE(ink.right(), 57);
}

TEST_F(CanvasFixture, XorPenDrawnTwiceRestoresThePicture)
{
    canvas.Brush().SetColor(clTeal);
    canvas.FillRect(Rect(0, 0, 32, 64));
    const QImage before = image().copy();
    // pmNotXor applies the same pixel operation twice and ends at the first picture; a clear brush
    // limits the change to the dotted outline.
    canvas.Pen().SetMode(pmNotXor);
    canvas.Pen().SetStyle(psDot);
    canvas.Brush().SetStyle(bsClear);
    canvas.Rectangle(5, 5, 50, 40);
    EXPECT_NE(image(), before);
    canvas.Rectangle(5, 5, 50, 40);
    EXPECT_EQ(image(), before);
}

TEST(Bitmap, ImpossibleSizeRaisesOutOfResources)
{
    TBitmap bmp;
    // 2^30 by 2^30 pixels cannot be allocated; the bitmap must throw EOutOfResources and be left
    // empty.
    EXPECT_THROW(bmp.SetSize(1 << 30, 1 << 30), EOutOfResources);
    EXPECT_TRUE(bmp.Empty());
}

TEST_F(CanvasFixture, ClipToAShapeRegion)
{
    canvas.SaveClip();
    canvas.IntersectClipRegion(EllipseRegion(Rect(10, 10, 50, 30)));
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(Rect(0, 0, 64, 64));
    // Restoring the clip after the fill leaves the painted ellipse as it is.
    canvas.RestoreClip();
    const QImage& i = image();
    const QRect ink = inkBox(i);
    EXPECT_TRUE(QRect(QPoint(10, 10), QPoint(49, 29)).contains(ink));
    EXPECT_GE(ink.width(), 38);
    EXPECT_GE(ink.height(), 18);
    EXPECT_TRUE(isColor(i, 30, 20, clRed));
    EXPECT_FALSE(isColor(i, 10, 10, clRed)); // the corner is outside the ellipse
    EXPECT_FALSE(isColor(i, 49, 29, clRed));
    // The point (8,8) lies beyond the triangle's slanted edge, since 8 + 8 exceeds 10.
    EXPECT_FALSE(PolygonRegion({{0, 0}, {10, 0}, {0, 10}}).contains(QPoint(8, 8)));
    EXPECT_TRUE(RoundRectRegion(Rect(0, 0, 20, 20), 10, 10).contains(QPoint(10, 10)));
    EXPECT_FALSE(RoundRectRegion(Rect(0, 0, 20, 20), 10, 10).contains(QPoint(0, 0)));
}

TEST_F(CanvasFixture, HugeLinesDrawOnlyWhatIsVisible)
{
    // Endpoints of ±2,000,000,000 must still yield exactly the 64 visible pixels of row 10.
    canvas.MoveTo(-2000000000, 10);
    canvas.LineTo(2000000000, 10);
    EXPECT_EQ(countColor(image(), clBlack), 64);
    img.fill(Qt::white);
    canvas.MoveTo(-100000, -100000);
    // The diagonal crosses the picture from (0,0) to (63,63), 64 pixels.
    canvas.LineTo(100000, 100000);
    EXPECT_EQ(countColor(image(), clBlack), 64);
    EXPECT_TRUE(isColor(image(), 10, 10, clBlack));
    // Dashes keep their phase across the part that was skipped.
    img.fill(Qt::white);
    canvas.Pen().SetStyle(psDash);
    canvas.Brush().SetStyle(bsClear);
    // -24000 is 1000 full periods of the 24-pixel dash, so at x = 0 the pattern is at its start: x
    // mod 24 under 18 is ink.
    canvas.MoveTo(-24 * 1000, 5);
    canvas.LineTo(64, 5);
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(isColor(image(), x, 5, clBlack), x % 24 < 18) << x;
}
