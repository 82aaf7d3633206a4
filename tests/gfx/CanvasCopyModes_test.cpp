// The canvas's copy modes: each a boolean function of the picture drawn
// (S), the pixels already there (D) and the brush pattern (P), bit by bit.

#include "Canvas.h"
#include "GfxTestUtil.h"
#include "Metafile.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace plat;
using gfxtest::isColor;
using gfxtest::whiteImage;

namespace {

using Formula = std::function<quint32(quint32 p, quint32 s, quint32 d)>;

struct Mode {
    const char* name;
    TCopyMode mode;
    quint32 rop;
    Formula formula;
};

// The platform's copy modes with their codes and what each draws.
const Mode kModes[] = {
    {"SRCCOPY", cmSrcCopy, 0x00CC0020, [](quint32, quint32 s, quint32) { return s; }},
    {"SRCPAINT", cmSrcPaint, 0x00EE0086, [](quint32, quint32 s, quint32 d) { return s | d; }},
    {"SRCAND", cmSrcAnd, 0x008800C6, [](quint32, quint32 s, quint32 d) { return s & d; }},
    {"SRCINVERT", cmSrcInvert, 0x00660046, [](quint32, quint32 s, quint32 d) { return s ^ d; }},
    {"SRCERASE", cmSrcErase, 0x00440328, [](quint32, quint32 s, quint32 d) { return s & ~d; }},
    {"NOTSRCCOPY", cmNotSrcCopy, 0x00330008, [](quint32, quint32 s, quint32) { return ~s; }},
    {"NOTSRCERASE", cmNotSrcErase, 0x001100A6, [](quint32, quint32 s, quint32 d) { return ~(s | d); }},
    {"MERGECOPY", cmMergeCopy, 0x00C000CA, [](quint32 p, quint32 s, quint32) { return p & s; }},
    {"MERGEPAINT", cmMergePaint, 0x00BB0226, [](quint32, quint32 s, quint32 d) { return ~s | d; }},
    {"PATCOPY", cmPatCopy, 0x00F00021, [](quint32 p, quint32, quint32) { return p; }},
    {"PATPAINT", cmPatPaint, 0x00FB0A09, [](quint32 p, quint32 s, quint32 d) { return p | ~s | d; }},
    {"PATINVERT", cmPatInvert, 0x005A0049, [](quint32 p, quint32, quint32 d) { return p ^ d; }},
    {"DSTINVERT", cmDstInvert, 0x00550009, [](quint32, quint32, quint32 d) { return ~d; }},
    {"BLACKNESS", cmBlackness, 0x00000042, [](quint32, quint32, quint32) { return 0u; }},
    {"WHITENESS", cmWhiteness, 0x00FF0062, [](quint32, quint32, quint32) { return 0xFFFFFFu; }},
};

// Pixels whose channels take many bit patterns.
quint32 sourcePixel(int x, int y) { return (quint32(x * 37 + y * 11) * 2654435761u) & 0xFFFFFF; }
quint32 destPixel(int x, int y) { return (quint32(x * 13 + y * 71 + 5) * 40503u) & 0xFFFFFF; }

QImage patternImage(int w, int h, quint32 (*pixel)(int, int))
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, 0xFF000000u | pixel(x, y));
    return img;
}

quint32 at(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

} // namespace

TEST(CanvasCopyModes, EveryModeIsItsBooleanFormulaOfSourceDestinationAndBrush)
{
    const QImage source = patternImage(16, 16, sourcePixel);
    TBitmap picture(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.Canvas().SetPixel(x, y, RGB(qRed(source.pixel(x, y)), qGreen(source.pixel(x, y)),
                                                qBlue(source.pixel(x, y))));
    const TColor brush = RGB(0x5A, 0xC3, 0x0F);
    const quint32 p = gfxtest::rgbOf(brush) & 0xFFFFFF;
    for (const Mode& m : kModes) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(CopyModeRop(m.mode), m.rop);
        EXPECT_EQ(CopyModeOfRop(m.rop), m.mode);
        QImage img = patternImage(24, 24, destPixel);
        {
            TCanvas canvas(&img);
            canvas.Brush().SetColor(brush);
            canvas.SetCopyMode(m.mode);
            canvas.Draw(4, 5, picture);
        }
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const bool inside = x >= 4 && x < 20 && y >= 5 && y < 21;
                const quint32 d = destPixel(x, y);
                const quint32 expected = inside ? m.formula(p, at(source, x - 4, y - 5), d) & 0xFFFFFF : d;
                ASSERT_EQ(at(img, x, y), expected) << "at " << x << "," << y;
            }
    }
    EXPECT_FALSE(CopyModeOfRop(0x00123456));
}

// A hatch brush is a pattern of the brush colour over the background colour,
// lined up with the device as the brush's fills are; a clear brush gives no
// pattern, so that the modes that need one draw nothing.
TEST(CanvasCopyModes, PatternModesTakeTheHatchBrushAlignedToTheDevice)
{
    const TBitmap picture(10, 10);
    QImage img = whiteImage(32, 32);
    {
        TCanvas canvas(&img);
        canvas.Brush().SetColor(clBlue);
        canvas.Brush().SetStyle(bsCross);
        canvas.SetBkColor(clYellow);
        canvas.SetCopyMode(cmPatCopy);
        canvas.Draw(3, 6, picture);
        canvas.Brush().SetStyle(bsClear);
        canvas.SetCopyMode(cmPatInvert);
        canvas.Draw(0, 0, picture);
    }
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= 3 && x < 13 && y >= 6 && y < 16;
            const TColor expected = !inside ? clWhite : x % 8 == 0 || y % 8 == 0 ? clBlue : clYellow;
            ASSERT_TRUE(isColor(img, x, y, expected)) << "at " << x << "," << y;
        }
}

// Stretched, mirrored and clipped as a plain copy is, and through a painter
// that zooms (as the preview's does): the operation works on the device's
// pixels.
TEST(CanvasCopyModes, AnInvertedCopyStretchesMirrorsClipsAndFollowsTheZoom)
{
    TBitmap picture(2, 1);
    picture.Canvas().SetPixel(0, 0, clBlack);
    picture.Canvas().SetPixel(1, 0, clRed);
    QImage img = whiteImage(40, 40);
    {
        TCanvas canvas(&img);
        canvas.SetCopyMode(cmNotSrcCopy);
        canvas.IntersectClipRect(Rect(0, 0, 40, 15));
        // Right before left: the picture turns round, red comes first.
        canvas.StretchDraw(Rect(20, 10, 0, 20), picture);
    }
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x < 20 && y >= 10 && y < 15;
            const TColor expected = !inside ? clWhite : x < 10 ? clAqua : clWhite;
            ASSERT_TRUE(isColor(img, x, y, expected)) << "at " << x << "," << y;
        }

    img.fill(Qt::white);
    QPainter zoomed(&img);
    zoomed.translate(4, 2);
    zoomed.scale(2, 2);
    {
        TCanvas canvas;
        canvas.SetPainter(&zoomed);
        canvas.SetCopyMode(cmSrcInvert);
        canvas.Draw(1, 1, picture);
    }
    zoomed.end();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 6 && x < 10 && y >= 4 && y < 6;
            const TColor expected = !inside ? clWhite : x < 8 ? clWhite : clAqua;
            ASSERT_TRUE(isColor(img, x, y, expected)) << "at " << x << "," << y;
        }
}

// A recording keeps the mode, and its copy read back draws with it.
TEST(CanvasCopyModes, ARecordingKeepsTheNewModes)
{
    TBitmap picture(4, 4);
    picture.Canvas().Brush().SetColor(clRed);
    picture.Canvas().FillRect(Rect(0, 0, 4, 4));
    TMetafile recorded;
    recorded.SetWidth(8);
    recorded.SetHeight(8);
    {
        TMetafileCanvas mc(recorded);
        mc.SetCopyMode(cmNotSrcCopy);
        mc.Draw(2, 2, picture);
    }
    TMetafile copy;
    copy.LoadFromBytes(recorded.SaveToBytes());
    QImage img = whiteImage(8, 8);
    {
        TCanvas canvas(&img);
        copy.Play(canvas, 1, 1, 0, 0);
    }
    EXPECT_TRUE(isColor(img, 3, 3, clAqua));
    EXPECT_TRUE(isColor(img, 1, 1, clWhite));
}

// A page device's pixels cannot be read back: the modes work out their
// pixels over white paper there, so a picture still prints as it would on
// an empty page (checked by rendering the PDF with poppler).
TEST(CanvasCopyModes, OnAPageTheModesTakeThePaperAsWhite)
{
    if (!gfxtest::fileExists("/usr/bin/pdftoppm"))
        GTEST_SKIP() << "poppler-utils are needed";
    TBitmap picture(8, 8);
    picture.Canvas().Brush().SetColor(clRed);
    picture.Canvas().FillRect(Rect(0, 0, 8, 8));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(30);
        writer.setPageSize(QPageSize(QPageSize::A6));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        TPrinterCanvas canvas;
        canvas.SetDevice(&writer);
        canvas.SetCopyMode(cmNotSrcCopy);
        canvas.StretchDraw(Rect(10, 10, 30, 30), picture);
        canvas.SetCopyMode(cmSrcAnd);
        canvas.StretchDraw(Rect(40, 10, 60, 30), picture);
        canvas.ReleaseDevice();
    }
    int status = 0;
    const QString png = dir.filePath(QStringLiteral("page"));
    gfxtest::run("/usr/bin/pdftoppm -r 30 -png -singlefile '" + pdf.toStdString() + "' '" + png.toStdString() + "'",
                 &status);
    ASSERT_EQ(status, 0);
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    // The PDF's pictures come back within a step of their colours.
    const auto isColor = [&page](int x, int y, TColor c) {
        const QRgb want = gfxtest::rgbOf(c), got = page.pixel(x, y);
        return std::abs(qRed(got) - qRed(want)) <= 2 && std::abs(qGreen(got) - qGreen(want)) <= 2 &&
               std::abs(qBlue(got) - qBlue(want)) <= 2;
    };
    EXPECT_TRUE(isColor(20, 20, clAqua));
    EXPECT_TRUE(isColor(50, 20, clRed));
    EXPECT_TRUE(isColor(35, 20, clWhite));
}
