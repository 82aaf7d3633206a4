// Button image strips of the resources store.

#include "zdRes.h"

#include "Exceptions.h"
#include "Graphics.h"
#include "Streams.h"
#include "zdZLib.h"
#include "../PixelTestUtil.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Every tile stripOf makes has this background, and the marks sit only on row 2, so each tile's
// bottom-left pixel keeps this colour.
const plat::TColor kKey = plat::clFuchsia;

// A strip of count tiles of size x size on the key colour; tile i has a
// mark of colour marks[i % 3] at (1 + i, 2).
std::unique_ptr<plat::TBitmap> stripOf(int count, int size)
{
    // Mark colours cycle, so tile 3 repeats tile 0's colour but not its place. Tile i's mark lands
    // at x = i * size + 1 + i; for example, tile 1 of a 16-pixel strip lands at x = 18, which is
    // (2, 2) inside the tile.
    static const plat::TColor marks[] = {plat::clRed, plat::clLime, plat::clBlue};
    // One row of tiles, so a 3-tile strip of 16 is 48 x 16. The format has no alpha, so
    // see-through parts can come only from the key colour.
    QImage image(count * size, size, QImage::Format_RGB32);
    image.fill(plat::ToQColor(kKey));
    for (int i = 0; i < count; ++i)
        image.setPixel(i * size + 1 + i, 2, plat::ToQColor(marks[i % 3]).rgb());
    auto bitmap = std::make_unique<plat::TBitmap>();
    bitmap->SetImage(image);
    return bitmap;
}

} // namespace

TEST(TzdResourcesImages, SetAddsOrReplacesAndDesignerGetsDisabledCopies)
{
    TzdResources res;
    // With false the call appends to the list, and with true it replaces it: 3, then 3 + 2 = 5,
    // then just 2. The disabled list follows the designer list at each step.
    res.SetDesignerButtonImages(*stripOf(3, 16), false);
    EXPECT_EQ(res.GetDesignerButtonImages().size(), 3);
    EXPECT_EQ(res.GetDisabledButtonImages().size(), 3);
    res.SetDesignerButtonImages(*stripOf(2, 16), false);
    EXPECT_EQ(res.GetDesignerButtonImages().size(), 5);
    EXPECT_EQ(res.GetDisabledButtonImages().size(), 5);
    res.SetDesignerButtonImages(*stripOf(2, 16), true);
    EXPECT_EQ(res.GetDesignerButtonImages().size(), 2);
    EXPECT_EQ(res.GetDisabledButtonImages().size(), 2);

    // A 64 x 32 strip set for the wizard gives two 32 x 32 images.
    res.SetWizardButtonImages(*stripOf(2, 32), false);
    ASSERT_EQ(res.GetWizardButtonImages().size(), 2);
    EXPECT_EQ(res.GetWizardButtonImages()[1].size(), QSize(32, 32));
    res.SetPreviewButtonImages(*stripOf(4, 16), true);
    EXPECT_EQ(res.GetPreviewButtonImages().size(), 4);
    res.SetObjectButtonImages(*stripOf(1, 16), false);
    EXPECT_EQ(res.GetObjectButtonImages().size(), 1);
}

TEST(TzdResourcesImages, GlyphHoldsTheImageAndItsDisabledCopyOnTheGlyphColour)
{
    TzdResources res;
    res.SetDesignerButtonImages(*stripOf(2, 16), false);
    const plat::TColor background = plat::RGB(0, 128, 128);

    // Index 1 is the second tile, with its lime mark at (2, 2). The glyph holds the tile on the
    // left half and its disabled copy on the right half, so it is 32 x 16.
    const QImage glyph = res.ButtonGlyphImage(1);
    ASSERT_EQ(glyph.size(), QSize(32, 16));
    EXPECT_EQ(colorAt(glyph, 2, 2), plat::clLime);
    EXPECT_EQ(colorAt(glyph, 16 + 2, 2), plat::RGB(178, 178, 178)); // 255 div 3 = 85, 85 / 3 -> 28
    EXPECT_EQ(colorAt(glyph, 0, 0), background);
    EXPECT_EQ(colorAt(glyph, 31, 15), background);

    // Index 7 is past the two stored images, so at the points checked the glyph holds only the
    // background, even where a mark would be.
    const QImage none = res.ButtonGlyphImage(7);
    for (const QPoint p : {QPoint(0, 0), QPoint(2, 2), QPoint(18, 2)})
        EXPECT_EQ(colorAt(none, p.x(), p.y()), background);
}

namespace {

// A picture shows something: some pixel is not see-through.
bool drawn(const QImage& image)
{
    // Stops at the first pixel with any opacity; an image with no pixels, or with only fully
    // see-through ones, counts as not drawn.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

struct ProgramStrip {
    const char* name;
    QSize size;
    int count;
    // The indexes the report library's windows ask for by number; each must
    // hold a picture of its own.
    std::vector<int> used;
    // The designer also draws its toolbars and cursors from its strip, at
    // indexes of its own choice; elsewhere an unused index stays empty.
    bool moreInUse = false;
};

// Each used list is ascending, so the pair test below meets (81, 88) in that order.
const ProgramStrip kProgramStrips[] = {
    {"DesgnButtons", {16, 16}, 108,
     {1,  2,  6,  7,  23, 25, 32, 33, 34, 35, 36, 37, 38, 39, 52, 53, 54, 55, 56, 59, 62, 63, 65, 66, 67, 68, 69, 70,
      72, 73, 74, 78, 79, 80, 81, 82, 85, 88, 89, 97, 98, 99, 100, 101, 102, 104, 106, 107},
     true},
    {"ObjectButtons", {16, 16}, 68,
     {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23,
      24, 31, 32, 33, 34, 35, 36, 37, 40, 43, 44, 45, 46, 47, 48, 50, 63, 64, 65, 66}},
    {"PreviewButtons", {16, 16}, 25, {0, 1, 2, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24}},
    {"WizardButtons", {32, 32}, 6, {0, 1, 5}},
    {"PrintModes", {64, 32}, 4, {0, 1, 2, 3}},
    {"CopiesPictures", {92, 53}, 2, {0, 1}},
    {"Orientation", {48, 48}, 2, {0, 1}},
    {"ReportList", {16, 16}, 2, {0, 1}},
};

} // namespace

TEST(TzdResourcesImages, ProgramStripsHoldAPictureAtEveryIndexTheWindowsUse)
{
    for (const ProgramStrip& strip : kProgramStrips) {
        SCOPED_TRACE(strip.name);
        const zd::ImageList images =
            zd::programImages(QString::fromLatin1(strip.name), strip.size.width(), strip.size.height());
        // A wrong count ends the test at once, since the per-index checks below assume the table's
        // count.
        ASSERT_EQ(images.size(), strip.count);
        for (int i = 0; i < images.size(); ++i) {
            const QImage& image = images[i];
            ASSERT_EQ(image.size(), strip.size) << i;
            // The bottom-left pixel gives the see-through colour.
            EXPECT_EQ(qAlpha(image.pixel(0, image.height() - 1)), 0) << i;
            const bool used = std::find(strip.used.begin(), strip.used.end(), i) != strip.used.end();
            // Used indexes must be drawn. Unused ones must be blank only when moreInUse is false;
            // otherwise they are not checked.
            if (used || !strip.moreInUse) {
                EXPECT_EQ(drawn(image), used) << "index " << i;
            }
        }
    }
}

TEST(TzdResourcesImages, DifferentCommandsHaveDifferentPictures)
{
    // The designer's two Delete buttons share their picture on purpose.
    const std::pair<int, int> shared[] = {{81, 88}};
    for (const ProgramStrip& strip : kProgramStrips) {
        SCOPED_TRACE(strip.name);
        const zd::ImageList images =
            zd::programImages(QString::fromLatin1(strip.name), strip.size.width(), strip.size.height());
        for (size_t a = 0; a < strip.used.size(); ++a)
            for (size_t b = a + 1; b < strip.used.size(); ++b) {
                // Each pair of used indexes is checked once, with a < b; only (81, 88) of the
                // designer strip is let through.
                const int i = strip.used[a], j = strip.used[b];
                if (std::find(std::begin(shared), std::end(shared), std::pair(i, j)) != std::end(shared) &&
                    QLatin1String(strip.name) == QLatin1String("DesgnButtons"))
                    continue;
                // value() gives an empty image for an index past the list, so a short list fails
                // here instead of reading out of range.
                EXPECT_NE(images.value(i), images.value(j)) << i << " and " << j;
            }
    }
}

TEST(TzdResourcesImages, TheStoreCutsTheProgramsStripsOnFirstUse)
{
    TzdResources res;
    // A fresh store gives the same counts as the table for each list it is asked for.
    EXPECT_EQ(res.GetDesignerButtonImages().size(), 108);
    EXPECT_EQ(res.GetDisabledButtonImages().size(), 108);
    EXPECT_EQ(res.GetObjectButtonImages().size(), 68);
    EXPECT_EQ(res.GetPreviewButtonImages().size(), 25);
    ASSERT_EQ(res.GetWizardButtonImages().size(), 6);
    EXPECT_EQ(res.GetWizardButtonImages()[5].size(), QSize(32, 32));
    // The preview's strip is cut row by row: its sixth picture opens the
    // second row of five.
    const zd::ImageList rows = zd::programImages(QStringLiteral("PreviewButtons"), 16, 16);
    EXPECT_EQ(res.GetPreviewButtonImages()[5], rows[5]);
    // The disabled copy is the grey of the same picture, with the same mask.
    const QImage& ok = res.GetDesignerButtonImages()[56];
    const QImage& disabledOk = res.GetDisabledButtonImages()[56];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(qAlpha(ok.pixel(x, y)), qAlpha(disabledOk.pixel(x, y)));
            if (qAlpha(disabledOk.pixel(x, y))) {
                EXPECT_EQ(qRed(disabledOk.pixel(x, y)), qBlue(disabledOk.pixel(x, y)));
            }
        }
    // An unknown name gives an empty list rather than an exception.
    EXPECT_TRUE(zd::programImages(QStringLiteral("NoSuchStrip"), 16, 16).isEmpty());
}

TEST(TzdResourcesImages, DamagedStripResourceIsReported)
{
    plat::TBitmap strip;
    // Bytes that are not a gzip member fail in decompression.
    EXPECT_THROW(zd::loadImageStrip("BM not a gzip member", strip), EZDecompressionError);
    plat::TMemoryStream text(QByteArray("not a bitmap"));
    plat::TMemoryStream member;
    // A valid gzip member whose content is not a bitmap gets past decompression and fails as a
    // graphic instead.
    zdGZipCompress(text, member, zlBest);
    EXPECT_THROW(zd::loadImageStrip(member.bytes(), strip), plat::EInvalidGraphic);
    // After both failures the target bitmap is still empty.
    EXPECT_TRUE(strip.Empty());
}
