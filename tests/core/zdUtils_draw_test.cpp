/*
 * Tests the drawing helpers: the display scale from resolution and display mode, the grey
 * lightening of bitmaps, cutting image strips into masked tiles with grey copies, masked and
 * stretched transparent drawing, and zdPaintGraphic for bitmaps, alpha pictures and metafiles.
 * Each drawing test paints into a QImage through a TCanvas and calls ReleaseDevice before reading
 * pixels back with colorAt. Test bitmaps come from keyedBitmap: a key-coloured field with one
 * solid block. Checking one pixel inside the block and one outside it shows whether the key was
 * masked, stretched or drawn as it stands.
 */
#include "zdUtils.h"

#include "Canvas.h"
#include "Graphics.h"
#include "Metafile.h"
#include "../PixelTestUtil.h"

#include <QImage>

#include <memory>

#include <gtest/gtest.h>

using plat::TColor;

namespace {

// RGB32 has no alpha, so every pixel starts opaque in the given colour.
QImage filledImage(int w, int h, TColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(plat::ToQColor(color));
    return image;
}


// A bitmap of the key colour with a block of another colour.
std::unique_ptr<plat::TBitmap> keyedBitmap(int w, int h, TColor key, const QRect& block, TColor blockColor)
{
    // The block's edges are inclusive: QRect(1, 1, 2, 2) covers x and y from 1 to 2, four pixels.
    QImage image = filledImage(w, h, key);
    for (int y = block.top(); y <= block.bottom(); ++y)
        for (int x = block.left(); x <= block.right(); ++x)
            image.setPixel(x, y, plat::ToQColor(blockColor).rgb());
    auto bitmap = std::make_unique<plat::TBitmap>();
    bitmap->SetImage(image);
    return bitmap;
}

int countOf(const QImage& image, TColor color)
{
    // Counts exact matches through colorAt; the tests use it to show that a key colour never
    // reached the target.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += colorAt(image, x, y) == color;
    return n;
}

} // namespace

TEST(zdGetDisplayScale, ResolutionOverNinetySixAndDisplayModeAtNinetySix)
{
    // The mode's pairs are 1280 against 2560 and 720 against 1440, each a half, which is the scale
    // the cases at 96 expect.
    const zd::DisplayMode scaled{1280, 720, 2560, 1440};
    struct Case {
        int dpiX, dpiY;
        std::optional<zd::DisplayMode> mode;
        long double x, y;
    };
    // Away from 96 the scale is dpi / 96: 192 / 96 = 2.0 and 144 / 96 = 1.5.
    const Case cases[] = {
        {192, 144, scaled, 2.0L, 1.5L},         // printer-like: the mode does not count
        {96, 96, scaled, 0.5L, 0.5L},           // scaled desktop
        {96, 96, std::nullopt, 1.0L, 1.0L},     // display unknown
        {96, 300, scaled, 0.5L, 0.5L},          // either axis at 96 is enough
        {96, 96, zd::DisplayMode{}, 1.0L, 1.0L}, // a mode of no size is ignored
    };
    for (const Case& c : cases) {
        long double x = 0, y = 0;
        zd::displayScale(c.dpiX, c.dpiY, c.mode, x, y);
        EXPECT_NEAR(double(x), double(c.x), 1e-9) << c.dpiX << "x" << c.dpiY;
        EXPECT_NEAR(double(y), double(c.y), 1e-9) << c.dpiX << "x" << c.dpiY;
    }

    QImage image(4, 4, QImage::Format_RGB32);
    plat::TCanvas canvas(&image);
    // The expected values are dpi / 96: 600 / 96 = 6.25 and 300 / 96 = 3.125.
    canvas.SetDeviceDPI(600, 300);
    long double x = 0, y = 0;
    zdGetDisplayScale(canvas, false, x, y);
    EXPECT_NEAR(double(x), 6.25, 1e-9);
    EXPECT_NEAR(double(y), 3.125, 1e-9);
}

TEST(zdLightenBitmap, GreyOfTheAverageThirdPlusOneHundredFifty)
{
    struct Case {
        TColor in;
        int grey;
    };
    // grey = round(((r + g + b) div 3) / 3) + 150. For (10, 20, 30): 60 div 3 = 20, and 20 / 3 =
    // 6.67 -> 7, giving 157. (2, 2, 2) gives 2 / 3 -> 1, so 151. (0, 0, 4) gives 4 div 3 = 1, then
    // 1 / 3 -> 0, so 150. White reaches 85 + 150 = 235.
    const Case cases[] = {
        {plat::RGB(0, 0, 0), 150},      {plat::RGB(255, 255, 255), 235}, {plat::RGB(10, 20, 30), 157},
        {plat::RGB(100, 0, 0), 161},    {plat::RGB(2, 2, 2), 151},       {plat::RGB(0, 0, 4), 150},
        {plat::RGB(255, 0, 255), 207},
    };
    // One pixel per case in a single row, so one call covers every case.
    QImage image(int(std::size(cases)), 1, QImage::Format_RGB32);
    for (int i = 0; i < int(std::size(cases)); ++i)
        image.setPixel(i, 0, plat::ToQColor(cases[i].in).rgb());
    plat::TBitmap bitmap;
    bitmap.SetImage(image);
    zdLightenBitmap(bitmap);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const int g = cases[i].grey;
        EXPECT_EQ(colorAt(bitmap.Image(), i, 0), plat::RGB(g, g, g)) << "case " << i;
    }

    // An empty bitmap goes through without change.
    plat::TBitmap empty;
    zdLightenBitmap(empty); // nothing to do, no fault
    EXPECT_TRUE(empty.Empty());
}

TEST(zdSplitImageStrip, TilesRowByRowMaskedWithLightenedCopies)
{
    // 40 x 20 strip of 16 x 16 tiles: two whole columns, a whole row and a
    // partial one; the third column is too narrow to count.
    const TColor key = plat::clFuchsia;
    QImage image = filledImage(40, 20, key);
    const TColor marks[] = {plat::clRed, plat::clLime, plat::clBlue, plat::clYellow};
    const QPoint origins[] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}};
    // Each mark sits at (3, 2) inside its own tile, so after cutting, each tile's colour tells
    // which tile it came from.
    for (int i = 0; i < 4; ++i)
        image.setPixel(origins[i] + QPoint(3, 2), plat::ToQColor(marks[i]).rgb());
    plat::TBitmap strip;
    strip.SetImage(image);

    zd::ImageList list;
    zd::ImageList disabled;
    // Tiles are taken row by row, left to right: red, lime from (16, 0), blue from (0, 16), yellow
    // from (16, 16). The 8-pixel column at x 32..39 is dropped, but the 4-pixel partial row is
    // kept.
    zdSplitImageStrip(strip, 16, 16, &disabled, list);
    ASSERT_EQ(list.size(), 4);
    ASSERT_EQ(disabled.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QImage& tile = list[i];
        ASSERT_EQ(tile.size(), QSize(16, 16));
        EXPECT_EQ(plat::FromQColor(QColor(tile.pixel(3, 2))) & 0xFFFFFF, marks[i]) << "tile " << i;
        EXPECT_EQ(qAlpha(tile.pixel(3, 2)), 255);
        EXPECT_EQ(qAlpha(tile.pixel(0, 0)), 0) << "key colour is see-through";
        EXPECT_EQ(qAlpha(tile.pixel(5, 15)), 0) << "below a partial row too";
        // The disabled copy: the grey of the mark, the same mask.
        const QRgb mark = plat::ToQColor(marks[i]).rgb();
        // Same formula as zdLightenBitmap; for red: 255 div 3 = 85, 85 / 3 -> 28, so grey is 178.
        const int grey = int(std::nearbyint(((qRed(mark) + qGreen(mark) + qBlue(mark)) / 3) / 3.0)) + 150;
        EXPECT_EQ(disabled[i].pixel(3, 2), qRgba(grey, grey, grey, 255)) << "tile " << i;
        EXPECT_EQ(qAlpha(disabled[i].pixel(0, 0)), 0);
    }

    // Without a disabled list; images are appended to what the list holds.
    zdSplitImageStrip(strip, 16, 16, nullptr, list);
    EXPECT_EQ(list.size(), 8);
    // A tile width of 0 cuts nothing, and the list keeps its 8.
    zdSplitImageStrip(strip, 0, 16, nullptr, list);
    EXPECT_EQ(list.size(), 8);
}

TEST(zdSplitImageStrip, FixedTransparentColourMasksEveryTile)
{
    // The tile's bottom-left pixel is not the key here: the fixed colour is.
    const auto strip = keyedBitmap(32, 16, plat::clWhite, QRect(0, 8, 32, 8), plat::clNavy);
    // Navy fills rows 8..15, so in tile 1 the pixel (0, 15) must be see-through and the white (0,
    // 0) opaque.
    strip->SetTransparentColor(plat::clNavy);
    zd::ImageList list;
    zdSplitImageStrip(*strip, 16, 16, nullptr, list);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(qAlpha(list[1].pixel(0, 15)), 0);
    EXPECT_EQ(qAlpha(list[1].pixel(0, 0)), 255);
}

TEST(zdDrawMaskedBitmap, KeyColourKeepsTheBackground)
{
    QImage target = filledImage(10, 10, plat::clGreen);
    plat::TCanvas canvas(&target);
    const auto bitmap = keyedBitmap(4, 4, plat::clFuchsia, QRect(1, 1, 2, 2), plat::clRed);
    // Drawn at (3, 5), the 2 x 2 red block at (1, 1) lands on x 4..5, y 6..7: four red pixels. The
    // bitmap's key corner falls on (3, 5) and leaves it green.
    zdDrawMaskedBitmap(canvas, 3, 5, bitmap.get());
    // A null bitmap draws nothing.
    zdDrawMaskedBitmap(canvas, 0, 0, nullptr);
    canvas.ReleaseDevice();
    EXPECT_EQ(countOf(target, plat::clRed), 4);
    EXPECT_EQ(colorAt(target, 4, 6), plat::clRed);
    EXPECT_EQ(colorAt(target, 5, 7), plat::clRed);
    EXPECT_EQ(colorAt(target, 3, 5), plat::clGreen);
    EXPECT_EQ(countOf(target, plat::clFuchsia), 0);
}

TEST(zdDrawBitmapTransparent, StretchesIntoRectAndRestoresTheStretchMode)
{
    QImage target = filledImage(20, 20, plat::clGreen);
    plat::TCanvas canvas(&target);
    // Left half red, right half the see-through colour.
    const auto bitmap = keyedBitmap(8, 8, plat::clAqua, QRect(0, 0, 4, 8), plat::clRed);
    // The 8 x 8 bitmap is stretched into the 16 x 16 rect from (2, 2) to (18, 18), at twice its
    // size. Red fills x 2..9, and the aqua half at x 10..17 leaves the green showing.
    zdDrawBitmapTransparent(canvas, plat::Rect(2, 2, 18, 18), *bitmap, false, plat::clAqua);
    // The test expects COLORONCOLOR as the stretch mode after the call.
    EXPECT_EQ(canvas.StretchBltMode(), plat::COLORONCOLOR);
    canvas.ReleaseDevice();
    EXPECT_EQ(colorAt(target, 2, 2), plat::clRed);
    EXPECT_EQ(colorAt(target, 8, 17), plat::clRed);
    EXPECT_EQ(colorAt(target, 13, 9), plat::clGreen);
    EXPECT_EQ(colorAt(target, 17, 17), plat::clGreen);
    EXPECT_EQ(colorAt(target, 1, 1), plat::clGreen); // outside the rect
    EXPECT_EQ(colorAt(target, 18, 10), plat::clGreen);
    EXPECT_EQ(countOf(target, plat::clAqua), 0);
}

namespace {

struct PaintCase {
    const char* name;
    bool transparent;
    bool highQuality;
    bool printing;
    TColor seeThrough; // colour passed as the transparent colour
    TColor keyArea;    // what the key-coloured area shows afterwards
};

} // namespace

TEST(zdPaintGraphic, BitmapByTransparencyQualityAndPrinting)
{
    // In every case the red half shows. The aqua half shows as aqua when drawn opaque, even in
    // high quality with aqua passed, and shows the green background whenever transparent is set.
    const PaintCase cases[] = {
        {"plain", false, false, false, plat::clNone, plat::clAqua},
        {"transparent", true, false, false, plat::clAqua, plat::clGreen},
        {"high quality", false, true, false, plat::clAqua, plat::clAqua},
        {"high quality transparent", true, true, false, plat::clAqua, plat::clGreen},
        {"printing", false, false, true, plat::clNone, plat::clAqua},
        {"printing transparent", true, false, true, plat::clAqua, plat::clGreen},
    };
    for (const PaintCase& c : cases) {
        QImage target = filledImage(12, 12, plat::clGreen);
        plat::TCanvas canvas(&target);
        canvas.Brush().SetColor(plat::clBlue);
        // The 4 x 4 bitmap is stretched into the 8 x 8 rect (2, 2)-(10, 10): red on x 2..5, the
        // key half on x 6..9.
        const auto bitmap = keyedBitmap(4, 4, plat::clAqua, QRect(0, 0, 2, 4), plat::clRed);
        zdPaintGraphic(canvas, plat::Rect(2, 2, 10, 10), bitmap.get(), c.seeThrough, c.transparent, c.highQuality,
                       c.printing);
        // Whatever the brush held before (blue here), the call leaves it white.
        EXPECT_EQ(canvas.Brush().Color(), plat::clWhite) << c.name;
        canvas.ReleaseDevice();
        EXPECT_EQ(colorAt(target, 2, 2), plat::clRed) << c.name;
        EXPECT_EQ(colorAt(target, 4, 9), plat::clRed) << c.name;
        EXPECT_EQ(colorAt(target, 9, 9), c.keyArea) << c.name;
        EXPECT_EQ(colorAt(target, 7, 3), c.keyArea) << c.name;
        EXPECT_EQ(colorAt(target, 10, 10), plat::clGreen) << c.name; // right and bottom excluded
        EXPECT_EQ(colorAt(target, 1, 1), plat::clGreen) << c.name;
    }
}

// A drawing goes by what it is asked alone: it leaves the bitmap's own
// transparency as it was, and a bitmap marked transparent by its corner
// colour (red here) is drawn whole unless a colour is asked to be
// see-through, on the screen and for the printer.
TEST(zdPaintGraphic, ABitmapsOwnTransparencyNeitherChangesNorCounts)
{
    for (const bool printing : {false, true})
        for (const bool ownTransparency : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (printing ? "printing" : "on the screen")
                                              << (ownTransparency ? ", transparent by its corner" : ""));
            // Red left half (its corner), aqua right half.
            const auto bitmap = keyedBitmap(4, 4, plat::clAqua, QRect(0, 0, 2, 4), plat::clRed);
            // The bitmap's own flag is set both ways. The drawing must follow only the keyed
            // request, and the flag must be unchanged after each draw.
            bitmap->SetTransparent(ownTransparency);
            for (const bool keyed : {true, false}) {
                QImage target = filledImage(12, 12, plat::clGreen);
                plat::TCanvas canvas(&target);
                zdPaintGraphic(canvas, plat::Rect(2, 2, 10, 10), bitmap.get(), keyed ? plat::clAqua : plat::clNone,
                               keyed, false, printing);
                canvas.ReleaseDevice();
                EXPECT_EQ(bitmap->Transparent(), ownTransparency);
                EXPECT_EQ(colorAt(target, 3, 3), plat::clRed) << keyed;
                // (8, 8) is in the aqua half, so it shows green only when aqua is asked to be
                // see-through.
                EXPECT_EQ(colorAt(target, 8, 8), keyed ? plat::clGreen : plat::clAqua) << keyed;
            }
        }
}

TEST(zdPaintGraphic, PictureWithAlphaIsFlattenedOntoTheSeeThroughColour)
{
    // A PNG whose right half is fully transparent.
    QImage image(4, 4, QImage::Format_ARGB32);
    // Starts fully transparent; then only the left two columns become opaque red.
    image.fill(Qt::transparent);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            image.setPixel(x, y, qRgba(255, 0, 0, 255));
    plat::TPngImage png;
    png.EncodeFrom(image);

    struct Case {
        bool transparent;
        bool highQuality;
        TColor color;
        TColor clearArea;
    };
    // Through the buffer bitmap without a see-through colour the transparent
    // area comes out white, as it does on paper; with one, the background
    // shows through; drawn directly, the picture's own alpha does.
    const Case cases[] = {
        {false, true, plat::clNone, plat::clWhite},
        {true, false, plat::clYellow, plat::clGreen},
        {false, false, plat::clNone, plat::clGreen},
    };
    for (const Case& c : cases) {
        QImage target = filledImage(8, 8, plat::clGreen);
        plat::TCanvas canvas(&target);
        // The 4 x 4 picture is stretched into 8 x 8: red at x 0..3 and the clear half at x 4..7,
        // tested at (6, 6).
        zdPaintGraphic(canvas, plat::Rect(0, 0, 8, 8), &png, c.color, c.transparent, c.highQuality, false);
        canvas.ReleaseDevice();
        EXPECT_EQ(colorAt(target, 1, 1), plat::clRed) << c.transparent;
        EXPECT_EQ(colorAt(target, 6, 6), c.clearArea) << c.transparent << c.highQuality;
    }
}

TEST(zdPaintGraphic, MetafileIsReplayedIntoTheRect)
{
    plat::TMetafile metafile;
    {
        // The recording canvas lives only in this block; the metafile is sized and drawn after it
        // is gone.
        plat::TMetafileCanvas recorder(metafile);
        recorder.Brush().SetColor(plat::clRed);
        recorder.FillRect(plat::Rect(0, 0, 5, 10));
        recorder.Brush().SetColor(plat::clBlue);
        recorder.FillRect(plat::Rect(5, 0, 10, 10));
    }
    // The 10 x 10 size maps onto the 20 x 20 rect at scale 2: red on x 5..14, blue on x 15..24.
    metafile.SetWidth(10);
    metafile.SetHeight(10);
    for (bool printing : {false, true}) {
        QImage target = filledImage(30, 30, plat::clGreen);
        plat::TCanvas canvas(&target);
        zdPaintGraphic(canvas, plat::Rect(5, 5, 25, 25), &metafile, plat::clNone, false, false, printing);
        canvas.ReleaseDevice();
        EXPECT_EQ(colorAt(target, 6, 20), plat::clRed) << printing;
        EXPECT_EQ(colorAt(target, 20, 6), plat::clBlue) << printing;
        // (26, 26) is past the rect's right and bottom edges, so the background stays.
        EXPECT_EQ(colorAt(target, 26, 26), plat::clGreen) << printing;
    }
}

TEST(zdPaintGraphic, NothingForAMissingOrEmptyPicture)
{
    QImage target = filledImage(6, 6, plat::clGreen);
    plat::TCanvas canvas(&target);
    plat::TBitmap empty;
    // Null and empty pictures draw nothing, even with every flag on, so all 36 pixels stay green.
    zdPaintGraphic(canvas, plat::Rect(0, 0, 6, 6), nullptr, plat::clNone, false, true, true);
    zdPaintGraphic(canvas, plat::Rect(0, 0, 6, 6), &empty, plat::clNone, true, true, true);
    canvas.ReleaseDevice();
    EXPECT_EQ(countOf(target, plat::clGreen), 36);
}
