#include "Canvas.h"
#include "Exceptions.h"
#include "GfxTestUtil.h"
#include "Graphics.h"
#include "JpegCodec.h"
#include "Metafile.h"
#include "../MutationTestUtil.h"
#include "../TestPictures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <random>
#include <vector>

#include <jpeglib.h>

using namespace plat;

namespace {

QString data(const char* name) { return QStringLiteral(SORVAMET_TEST_DATA "/") + QString::fromLatin1(name); }

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool near(QRgb a, QRgb b, int tol)
{
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol
           && std::abs(qBlue(a) - qBlue(b)) <= tol;
}

} // namespace

TEST(Picture, LoadsByContentAndSavesTheOriginalBytes)
{
    struct Case {
        const char* file;
        const char* cls;
        int w, h;
    };
    const Case cases[] = {{"pic.png", "TPngImage", 5, 3}, {"pic.jpg", "TJPEGImage", 16, 8},
                          {"gray.jpg", "TJPEGImage", 8, 8}, {"pic.bmp", "TBitmap", 4, 3},
                          {"pic8.bmp", "TBitmap", 4, 3},    {"pic.ico", "TIcon", 4, 4},
                          {"png.ico", "TIcon", 16, 16}};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        TPicture pic;
        // A name that says nothing: recognition is by content.
        const QString copy = dir.filePath(QStringLiteral("noext"));
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(data(c.file), copy));
        pic.LoadFromFile(copy);
        ASSERT_NE(pic.Graphic(), nullptr) << c.file;
        EXPECT_STREQ(pic.Graphic()->GraphicClassName(), c.cls) << c.file;
        EXPECT_EQ(pic.Width(), c.w) << c.file;
        EXPECT_EQ(pic.Height(), c.h) << c.file;
        const QString out = dir.filePath(QStringLiteral("out"));
        pic.SaveToFile(out);
        EXPECT_EQ(readFile(out), readFile(data(c.file))) << c.file;
    }
}

TEST(Picture, DecodedPixelsAreRight)
{
    TPicture png;
    png.LoadFromFile(data("pic.png"));
    const QImage p = png.Graphic()->ToImage();
    EXPECT_EQ(p.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(p.pixel(4, 0), qRgba(0, 255, 0, 255));
    EXPECT_EQ(p.pixel(0, 2), qRgba(0, 0, 255, 255));
    EXPECT_EQ(qAlpha(p.pixel(4, 2)), 0);

    TPicture jpg;
    jpg.LoadFromFile(data("pic.jpg"));
    const QImage j = jpg.Graphic()->ToImage();
    EXPECT_TRUE(near(j.pixel(2, 4), qRgb(255, 0, 0), 12));
    EXPECT_TRUE(near(j.pixel(13, 4), qRgb(0, 0, 255), 12));

    TPicture bmp;
    bmp.LoadFromFile(data("pic.bmp"));
    const QImage b = bmp.Graphic()->ToImage();
    EXPECT_EQ(b.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(b.pixel(3, 2) & 0xFFFFFF, 0x0080FFu);

    TPicture ico;
    ico.LoadFromFile(data("pic.ico"));
    const QImage i = ico.Graphic()->ToImage();
    EXPECT_EQ(qAlpha(i.pixel(0, 0)), 0);
    EXPECT_EQ(i.pixel(1, 0), qRgba(0, 255, 0, 255));
    EXPECT_EQ(i.pixel(3, 3), qRgba(0, 0, 255, 255));
    EXPECT_TRUE(ico.Graphic()->Transparent());
}

TEST(Picture, DamagedFileRaisesInvalidGraphicAndKeepsThePicture)
{
    TPicture pic;
    pic.LoadFromFile(data("pic.png"));
    for (const char* f : {"damaged.png", "damaged.jpg", "truncated.jpg", "damaged.bmp", "unknown.bin"}) {
        EXPECT_THROW(pic.LoadFromFile(data(f)), EInvalidGraphic) << f;
        ASSERT_NE(pic.Graphic(), nullptr);
        EXPECT_STREQ(pic.Graphic()->GraphicClassName(), "TPngImage") << f;
    }
    EXPECT_THROW(pic.LoadFromBytes(QByteArray()), EInvalidGraphic);
}

TEST(Picture, MissingFileRaisesFileOpenError)
{
    TPicture pic;
    EXPECT_THROW(pic.LoadFromFile(data("no-such-file.png")), EFOpenError);
}

TEST(Picture, RecognitionRules)
{
    struct Case {
        QByteArray bytes;
        GraphicKind kind;
    };
    const QByteArray pad(120, '\0');
    QByteArray emf = pad;
    emf.replace(40, 4, QByteArray(" EMF"));
    const Case cases[] = {
        {QByteArray("BM") + QByteArray(12, '\0'), GraphicKind::Bitmap},
        {QByteArray("BM") + QByteArray(11, '\0'), GraphicKind::Icon}, // too short for a bitmap; 2nd word 0
        {QByteArray::fromHex("FFD8"), GraphicKind::Jpeg},
        {QByteArray::fromHex("89504E470D0A1A0A"), GraphicKind::Png},
        {QByteArray::fromHex("D7CDC69A") + QByteArray(18, '\0'), GraphicKind::Metafile},
        {emf, GraphicKind::EnhMetafile},
        {QByteArray::fromHex("000001000100"), GraphicKind::Icon},
        {QByteArray::fromHex("000002000100"), GraphicKind::None},
        {QByteArray("xy"), GraphicKind::None},
        {QByteArray(), GraphicKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectGraphicKind(c.bytes), c.kind) << c.bytes.toHex().toStdString();
}

namespace {

// What an independent reader (PIL) prints of the picture file: Show, a
// Python expression over the opened image im.
std::string pilSays(const QString& file, const std::string& show)
{
    int status = 0;
    return gfxtest::run("/usr/bin/python3 -c \"from PIL import Image; im=Image.open('" + file.toStdString()
                            + "'); print(" + show + ")\" 2>&1",
                        &status);
}

} // namespace

TEST(Bitmap, SavedBitmapReadsBackInAnIndependentDecoder)
{
    TBitmap bmp(6, 4);
    bmp.SetPixelFormat(pf24bit);
    bmp.Canvas().Brush().SetColor(clRed);
    bmp.Canvas().FillRect(Rect(0, 0, 3, 4));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("b.bmp"));
    bmp.SaveToFile(file);
    const std::string out = pilSays(file, "im.size, im.mode, im.getpixel((0,0)), im.getpixel((5,3))");
    if (out.find("No module named 'PIL'") != std::string::npos)
        GTEST_SKIP() << "python3-pil is not installed";
    EXPECT_EQ(out, "(6, 4) RGB (255, 0, 0) (255, 255, 255)\n");
    TBitmap back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.PixelFormat(), pf24bit);
    EXPECT_EQ(back.Canvas().Pixels(2, 3), clRed);
    EXPECT_EQ(back.Canvas().Pixels(3, 3), clWhite);
}

// A bitmap of 32 bits a pixel keeps its alpha when saved: an independent
// reader sees it, and the bitmap reads back as it was.
TEST(Bitmap, A32BitBitmapKeepsItsAlphaWhenSaved)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 255, 0, 128));
    image.setPixel(2, 0, qRgba(0, 0, 255, 0));
    image.setPixel(0, 1, qRgba(10, 20, 30, 1));
    image.setPixel(1, 1, qRgba(200, 100, 50, 254));
    image.setPixel(2, 1, qRgba(255, 255, 255, 255));
    TBitmap bmp;
    bmp.SetPixelFormat(pf32bit);
    bmp.SetImage(image);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.bmp"));
    bmp.SaveToFile(file);
    const std::string out = pilSays(file, "im.size, im.mode, [im.getpixel((x,y)) for y in range(2) for x in range(3)]");
    if (out.find("No module named 'PIL'") != std::string::npos)
        GTEST_SKIP() << "python3-pil is not installed";
    EXPECT_EQ(out, "(3, 2) RGBA [(255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0), (10, 20, 30, 1), "
                   "(200, 100, 50, 254), (255, 255, 255, 255)]\n");
    TBitmap back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.PixelFormat(), pf32bit);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(back.Image().pixel(x, y), image.pixel(x, y)) << x << "," << y;
    // Saved again as read: the same bytes.
    EXPECT_EQ(back.SaveToBytes(), bmp.SaveToBytes());
}

// Bitmaps of 32 bits a pixel as other programs write them, drawn over
// green: the fourth bytes of a plain header are not alpha; alpha that is
// nowhere above zero is none either (the picture would vanish whole);
// alpha of a version 4 header counts. Odd sizes, and rows from the top
// down. The file's bytes are kept as loaded.
TEST(Bitmap, A32BitBitmapDrawsByItsAlphaOnlyWhereSomeIsSet)
{
    const auto image = [](int w, int h, const std::function<QRgb(int, int)>& pixel) {
        QImage i(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                i.setPixel(x, y, pixel(x, y));
        return i;
    };
    // Left red, right blue, the alpha given.
    const auto halves = [&](int w, int h, const std::function<int(int, int)>& alpha) {
        return image(w, h, [&](int x, int y) { return x < w / 2 ? qRgba(255, 0, 0, alpha(x, y)) : qRgba(0, 0, 255, alpha(x, y)); });
    };
    const auto none = [](int, int) { return 0; };
    const auto mixed = [](int x, int) { return x == 0 ? 0 : 255; }; // the first column clear
    struct Case {
        const char* name;
        QByteArray bytes;
        int w, h;
        bool firstColumnClear;
    };
    const Case cases[] = {
        {"plain header, no alpha", testpictures::bitmap32(halves(4, 3, none), false), 4, 3, false},
        {"plain header, fourth bytes set", testpictures::bitmap32(halves(4, 3, mixed), false), 4, 3, false},
        {"alpha mask, none set", testpictures::bitmap32(halves(4, 3, none), true), 4, 3, false},
        {"alpha mask, none set, top down", testpictures::bitmap32(halves(4, 3, none), true, true), 4, 3, false},
        {"alpha mask, none set, 1 x 1", testpictures::bitmap32(halves(1, 1, none), true), 1, 1, false},
        {"alpha mask, none set, 3 x 5", testpictures::bitmap32(halves(3, 5, none), true), 3, 5, false},
        {"alpha mask, first column clear", testpictures::bitmap32(halves(4, 3, mixed), true), 4, 3, true},
        {"alpha mask, first column clear, top down", testpictures::bitmap32(halves(3, 5, mixed), true, true), 3, 5,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool bytesOnly : {false, true}) {
            TBitmap bmp;
            if (bytesOnly)
                bmp.LoadUndecoded(c.bytes, QSize(c.w, c.h), pf32bit, nullptr);
            else
                bmp.LoadFromBytes(c.bytes);
            QImage drawn(c.w, c.h, QImage::Format_RGB32);
            drawn.fill(Qt::green);
            {
                TCanvas canvas(&drawn);
                bmp.Draw(canvas, 0, 0, c.w, c.h);
                canvas.ReleaseDevice();
            }
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    const QRgb expected = c.firstColumnClear && x == 0 ? qRgb(0, 255, 0)
                                          : x < c.w / 2                ? qRgb(255, 0, 0)
                                                                       : qRgb(0, 0, 255);
                    EXPECT_EQ(drawn.pixel(x, y), expected) << x << "," << y << (bytesOnly ? " bytes only" : "");
                }
            EXPECT_EQ(bmp.PixelFormat(), pf32bit);
            EXPECT_EQ(bmp.SaveToBytes(), c.bytes);
        }
    }
}

// A bitmap whose pixels end before the rows its header claims is damaged,
// as a JPEG cut short is: loading it raises and leaves the picture as it
// was, and one held as bytes draws nothing (not memory the file never
// held). The padding of its last row counts too: the reader needs it.
TEST(Bitmap, ABitmapCutShortInItsPixelsIsDamaged)
{
    QImage opaque(3, 5, QImage::Format_RGB32);
    opaque.fill(Qt::red);
    QImage clear(3, 5, QImage::Format_ARGB32);
    clear.fill(qRgba(255, 0, 0, 128));
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"32-bit, alpha mask", testpictures::bitmap32(clear, true)},
        {"32-bit, alpha mask, top down", testpictures::bitmap32(clear, true, true)},
        {"32-bit, plain header", testpictures::bitmap32(opaque, false)},
        {"24-bit, rows padded", testpictures::encodedImage(opaque, "BMP")},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const qsizetype pixels = quint8(f.bytes[10]) | (quint8(f.bytes[11]) << 8);
        ASSERT_LT(pixels, f.bytes.size());
        for (const qsizetype cut : {qsizetype(1), qsizetype(4), (f.bytes.size() - pixels) / 2, f.bytes.size() - pixels}) {
            SCOPED_TRACE(cut);
            const QByteArray shorter = f.bytes.left(f.bytes.size() - cut);
            TPicture picture;
            picture.LoadFromBytes(f.bytes);
            EXPECT_THROW(picture.LoadFromBytes(shorter), EInvalidGraphic);
            EXPECT_EQ(picture.Graphic()->SaveToBytes(), f.bytes);
            TBitmap held;
            held.LoadUndecoded(shorter, QSize(3, 5), pf32bit, nullptr);
            QImage drawn(3, 5, QImage::Format_RGB32);
            drawn.fill(Qt::green);
            {
                TCanvas canvas(&drawn);
                held.Draw(canvas, 0, 0, 3, 5);
                canvas.ReleaseDevice();
            }
            QImage green(3, 5, QImage::Format_RGB32);
            green.fill(Qt::green);
            EXPECT_EQ(drawn, green);
        }
    }
}

// A transparent bitmap without a colour of its own is see-through by its
// alpha when it has some, not by its corner pixel's colour, which would
// take its opaque pixels of that colour too; a colour of its own is
// see-through as well; a bitmap without alpha keeps its corner colour.
TEST(Bitmap, ATransparentBitmapWithAlphaIsSeeThroughByIt)
{
    // Top row: opaque black, opaque red; bottom row: clear black, opaque white.
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 255));
    image.setPixel(1, 0, qRgba(255, 0, 0, 255));
    image.setPixel(0, 1, qRgba(0, 0, 0, 0));
    image.setPixel(1, 1, qRgba(255, 255, 255, 255));
    const QRgb green = qRgb(0, 255, 0), black = qRgb(0, 0, 0), red = qRgb(255, 0, 0), white = qRgb(255, 255, 255);
    struct Case {
        const char* name;
        bool alpha;
        TColor own; // clDefault: its corner's
        QRgb shown[4];
    };
    const Case cases[] = {
        {"alpha, its corner's colour", true, clDefault, {black, red, green, white}},
        {"alpha, red its own", true, clRed, {black, green, green, white}},
        {"no alpha, its corner's colour", false, clDefault, {green, red, green, white}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.alpha ? testpictures::bitmap32(image, true)
                                         : testpictures::encodedImage(image.convertToFormat(QImage::Format_RGB32), "BMP");
        TBitmap bmp;
        bmp.LoadFromBytes(bytes);
        bmp.SetTransparent(true);
        bmp.SetTransparentColor(c.own);
        QImage drawn(2, 2, QImage::Format_RGB32);
        drawn.fill(Qt::green);
        {
            TCanvas canvas(&drawn);
            bmp.Draw(canvas, 0, 0, 2, 2);
            canvas.ReleaseDevice();
        }
        EXPECT_EQ(drawn.pixel(0, 0), c.shown[0]);
        EXPECT_EQ(drawn.pixel(1, 0), c.shown[1]);
        EXPECT_EQ(drawn.pixel(0, 1), c.shown[2]);
        EXPECT_EQ(drawn.pixel(1, 1), c.shown[3]);
    }
}

// An icon whose colour rows end before the rows its header claims is
// damaged as a bitmap cut short is, not shown with memory it never held.
TEST(Picture, AnIconCutShortInItsColourRowsIsDamaged)
{
    const auto put = [](QByteArray& b, int at, quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    // A 4 x 4 icon of 32 bits a pixel, opaque red, its mask clear.
    QByteArray dib(40 + 64 + 16, '\0');
    put(dib, 0, 40, 4);
    put(dib, 4, 4, 4);
    put(dib, 8, 8, 4);
    put(dib, 12, 1, 2);
    put(dib, 14, 32, 2);
    for (int i = 0; i < 16; ++i)
        put(dib, 40 + i * 4, 0xFFFF0000u, 4);
    const auto icon = [&](const QByteArray& entry) {
        QByteArray b(22, '\0');
        put(b, 2, 1, 2);
        put(b, 4, 1, 2);
        b[6] = 4;
        b[7] = 4;
        put(b, 10, 1, 2);
        put(b, 12, 32, 2);
        put(b, 14, quint32(entry.size()), 4);
        put(b, 18, 22, 4);
        return b + entry;
    };
    TPicture picture;
    picture.LoadFromBytes(icon(dib));
    EXPECT_EQ(picture.Graphic()->ToImage().pixel(0, 0), qRgba(255, 0, 0, 255));
    for (const int colourBytes : {0, 4, 32, 60}) {
        SCOPED_TRACE(colourBytes);
        TPicture damaged;
        EXPECT_THROW(damaged.LoadFromBytes(icon(dib.left(40 + colourBytes))), EInvalidGraphic);
    }
}

namespace {

// An icon file of one entry holding Dib (Width x Height, Bits a pixel).
QByteArray iconOf(const QByteArray& dib, int width, int height, int bits)
{
    QByteArray b(22, '\0');
    const auto put = [&b](int at, quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put(2, 1, 2);
    put(4, 1, 2);
    b[6] = char(width);
    b[7] = char(height);
    put(10, 1, 2);
    put(12, quint32(bits), 2);
    put(14, quint32(dib.size()), 4);
    put(18, 22, 4);
    return b + dib;
}

// A 32-bit icon entry of Size x Size: a red disc whose pixels outside are
// stored black. Alpha: the disc opaque, outside clear (else all zero);
// Mask: the AND mask set outside (else all clear).
QByteArray discIconDib(int size, bool alpha, bool mask)
{
    const int maskStride = (size + 31) / 32 * 4;
    QByteArray dib(40 + size * size * 4 + maskStride * size, '\0');
    const auto put = [&dib](int at, quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            dib[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put(0, 40, 4);
    put(4, quint32(size), 4);
    put(8, quint32(size * 2), 4);
    put(12, 1, 2);
    put(14, 32, 2);
    const double r = size / 2.0;
    for (int row = 0; row < size; ++row) // from the bottom
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - r, dy = (size - 1 - row) + 0.5 - r;
            const bool inside = dx * dx + dy * dy <= (r - 1) * (r - 1);
            put(40 + (row * size + x) * 4, inside ? (alpha ? 0xFFFF0000u : 0x00FF0000u) : 0u, 4);
            if (mask && !inside)
                dib[40 + size * size * 4 + row * maskStride + x / 8] |= char(0x80 >> (x % 8));
        }
    return dib;
}

bool insideDisc(int x, int y, int size)
{
    const double r = size / 2.0, dx = x + 0.5 - r, dy = y + 0.5 - r;
    return dx * dx + dy * dy <= (r - 1) * (r - 1);
}

} // namespace

// A 32-bit icon entry is see-through by its alpha, as icon editors write
// it (with its mask beside it), and by its mask where its alpha is nowhere
// set: a red disc over green shows the green around it, never the black
// its clear pixels are stored in; drawn whole, held as bytes, or copied.
TEST(Picture, A32BitIconIsSeeThroughByItsAlphaElseByItsMask)
{
    constexpr int kSize = 16;
    const struct {
        const char* name;
        bool alpha, mask;
    } cases[] = {{"alpha and mask", true, true}, {"alpha alone", true, false}, {"mask alone", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = iconOf(discIconDib(kSize, c.alpha, c.mask), kSize, kSize, 32);
        TPicture picture;
        ASSERT_NO_THROW(picture.LoadFromBytes(bytes));
        ASSERT_STREQ(picture.Graphic()->GraphicClassName(), "TIcon");
        TIcon held;
        held.LoadUndecoded(bytes, QSize(kSize, kSize), nullptr);
        for (const TGraphic* g : {static_cast<const TGraphic*>(picture.Graphic()), static_cast<const TGraphic*>(&held)}) {
            QImage drawn(kSize, kSize, QImage::Format_RGB32);
            drawn.fill(Qt::green);
            {
                TCanvas canvas(&drawn);
                g->Draw(canvas, 0, 0, kSize, kSize);
                canvas.ReleaseDevice();
            }
            int wrong = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    wrong += drawn.pixel(x, y) != (insideDisc(x, y, kSize) ? qRgb(255, 0, 0) : qRgb(0, 255, 0));
            EXPECT_EQ(wrong, 0);
        }
    }
}

// An icon that ImageMagick writes from a picture with alpha (32-bit entries
// with their masks) reads as an independent reader reads it.
TEST(Picture, AnIconImageMagickWritesReadsAsItReadsIt)
{
    QTemporaryDir dir;
    QImage source(24, 24, QImage::Format_ARGB32);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            source.setPixel(x, y, insideDisc(x, y, 24) ? qRgba(200, 30, 40, x < 12 ? 255 : 128) : qRgba(0, 0, 0, 0));
    const QString png = dir.filePath(QStringLiteral("disc.png")), ico = dir.filePath(QStringLiteral("disc.ico")),
                  back = dir.filePath(QStringLiteral("back.png"));
    ASSERT_TRUE(source.save(png));
    int status = -1;
    gfxtest::run("convert '" + png.toStdString() + "' ICO:'" + ico.toStdString() + "' && convert '" + ico.toStdString()
                     + "' PNG32:'" + back.toStdString() + "'",
                 &status);
    ASSERT_EQ(status, 0) << "ImageMagick's convert is needed";
    const QByteArray bytes = readFile(ico);
    // The entry is a bitmap of 32 bits a pixel, not a PNG.
    ASSERT_GE(bytes.size(), 22 + 40);
    ASSERT_EQ(quint8(bytes[22 + 14]), 32);
    TPicture picture;
    ASSERT_NO_THROW(picture.LoadFromBytes(bytes));
    const QImage read = picture.Graphic()->ToImage().convertToFormat(QImage::Format_ARGB32);
    const QImage oracle = QImage(back).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(read.size(), oracle.size());
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x) {
            const QRgb a = read.pixel(x, y), b = oracle.pixel(x, y);
            EXPECT_LE(std::abs(qAlpha(a) - qAlpha(b)), 1) << x << "," << y;
            if (qAlpha(b) > 0)
                EXPECT_TRUE(near(a, b, 1)) << x << "," << y;
        }
}

// Bitmaps of every depth and header as another program writes them read as
// that program reads them back, each channel of 15 and 16 bits scaled to
// the full 0-255 (white is white), alpha where the bitmap has some.
TEST(Bitmap, EveryKindAnotherProgramWritesReadsAsItReadsIt)
{
    QTemporaryDir dir;
    constexpr int kWidth = 37, kHeight = 9; // rows padded at every depth
    QImage source(kWidth, kHeight, QImage::Format_ARGB32);
    const QRgb named[] = {qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0, 0, 0)};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const QRgb c = x < 5 ? named[x] : qRgb((x * 37) % 256, (y * 53) % 256, (x * y * 11) % 256);
            source.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), y == 0 && x >= 5 ? (x * 17) % 256 : 255));
        }
    const QString png = dir.filePath(QStringLiteral("source.png"));
    const QString opaque = dir.filePath(QStringLiteral("opaque.png"));
    ASSERT_TRUE(source.save(png));
    ASSERT_TRUE(source.convertToFormat(QImage::Format_RGB32).save(opaque));
    const struct {
        const char* name;
        const char* options; // convert's, ending with the output's format
        bool alpha;
        TPixelFormat format;
        bool oneBitAlpha = false; // its reader gives 128 for a set bit: compared as set or clear
    } kinds[] = {
        {"1 bit", "-monochrome BMP3", false, pf1bit},
        {"4 bits", "-colors 16 -type Palette -compress None BMP3", false, pf4bit},
        {"8 bits", "-type Palette -compress None BMP3", false, pf8bit},
        {"8 bits run-length coded", "-type Palette -compress RLE BMP3", false, pf8bit},
        {"8 bits, OS/2 header", "-type Palette BMP2", false, pf8bit},
        {"24 bits", "-type TrueColor BMP3", false, pf24bit},
        {"16 bits 5-6-5", "-define bmp:subtype=RGB565 BMP", false, pf16bit},
        {"16 bits 5-5-5", "-define bmp:subtype=RGB555 BMP", false, pf15bit},
        {"16 bits 1-5-5-5 with alpha", "-define bmp:subtype=ARGB1555 BMP", true, pf15bit, true},
        {"32 bits with alpha, version 5 header", "-type TrueColorAlpha BMP", true, pf32bit},
        {"32 bits, version 4 header", "-type TrueColorAlpha -define bmp:format=bmp4 BMP", true, pf32bit},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        const QString bmp = dir.filePath(QStringLiteral("kind.bmp")), back = dir.filePath(QStringLiteral("back.png"));
        QFile::remove(bmp);
        QFile::remove(back);
        const std::string options = k.options;
        const std::size_t space = options.rfind(' ');
        int status = -1;
        gfxtest::run("convert '" + (k.alpha ? png : opaque).toStdString() + "' " + options.substr(0, space) + " "
                         + options.substr(space + 1) + ":'" + bmp.toStdString() + "' && convert '" + bmp.toStdString()
                         + "' PNG32:'" + back.toStdString() + "'",
                     &status);
        ASSERT_EQ(status, 0) << "ImageMagick's convert is needed";
        TBitmap bitmap;
        ASSERT_NO_THROW(bitmap.LoadFromFile(bmp));
        EXPECT_EQ(bitmap.PixelFormat(), k.format);
        const QImage read = bitmap.Image().convertToFormat(QImage::Format_ARGB32);
        const QImage oracle = QImage(back).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(read.size(), oracle.size());
        int wrong = 0;
        for (int y = 0; y < read.height(); ++y)
            for (int x = 0; x < read.width(); ++x) {
                const QRgb a = read.pixel(x, y), b = oracle.pixel(x, y);
                const bool sameAlpha = k.oneBitAlpha ? (qAlpha(a) == 0) == (qAlpha(b) == 0)
                                                     : std::abs(qAlpha(a) - qAlpha(b)) <= 1;
                const bool same = sameAlpha && (qAlpha(b) == 0 || near(a, b, 1));
                if (!same && wrong++ < 3)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << a << " against " << b;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// 5-6-5 and 5-5-5 bitmaps: white is white and red is red, so that a white
// colour key takes the white pixels when the bitmap is drawn see-through;
// the alpha of 4-4-4-4 and 1-5-5-5 bitmaps scales likewise.
TEST(Bitmap, SixteenBitWhiteIsWhiteAndTakesAWhiteKey)
{
    const auto sixteen = [](quint32 white, quint32 red, bool bitFields, std::array<quint32, 4> mask = {}) {
        // 2 x 1: white, red; masks of 5-6-5 given when bitFields, or Mask
        // in a version 4 header.
        const bool v4 = mask[0] != 0;
        const int header = v4 ? 108 : 40, masks = bitFields && !v4 ? 12 : 0, offset = 14 + header + masks;
        QByteArray b(offset + 4, '\0');
        const auto put = [&b](int at, quint32 v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                b[at + i] = char((v >> (8 * i)) & 0xFF);
        };
        b[0] = 'B';
        b[1] = 'M';
        put(2, quint32(b.size()), 4);
        put(10, quint32(offset), 4);
        put(14, quint32(header), 4);
        put(18, 2, 4);
        put(22, 1, 4);
        put(26, 1, 2);
        put(28, 16, 2);
        put(30, bitFields ? 3 : 0, 4);
        if (v4) {
            for (int i = 0; i < 4; ++i)
                put(54 + 4 * i, mask[i], 4);
        } else if (bitFields) {
            put(54, 0xF800, 4);
            put(58, 0x07E0, 4);
            put(62, 0x001F, 4);
        }
        put(offset, white, 2);
        put(offset + 2, red, 2);
        return b;
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {{"5-6-5", sixteen(0xFFFF, 0xF800, true)}, {"5-5-5", sixteen(0x7FFF, 0x7C00, false)}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        for (const bool bytesOnly : {false, true}) {
            TBitmap bmp;
            if (bytesOnly)
                bmp.LoadUndecoded(f.bytes, QSize(2, 1), pf16bit, nullptr);
            else
                bmp.LoadFromBytes(f.bytes);
            EXPECT_EQ(bmp.ToImage().pixel(0, 0), qRgb(255, 255, 255));
            EXPECT_EQ(bmp.ToImage().pixel(1, 0), qRgb(255, 0, 0));
            bmp.SetTransparentColor(clWhite);
            bmp.SetTransparent(true);
            QImage drawn(2, 1, QImage::Format_RGB32);
            drawn.fill(Qt::green);
            {
                TCanvas canvas(&drawn);
                bmp.Draw(canvas, 0, 0, 2, 1);
                canvas.ReleaseDevice();
            }
            EXPECT_EQ(drawn.pixel(0, 0), qRgb(0, 255, 0));
            EXPECT_EQ(drawn.pixel(1, 0), qRgb(255, 0, 0));
        }
    }
    // Red with half its alpha (4-4-4-4: 8 of 15), and a clear red (1-5-5-5).
    TBitmap argb4444, argb1555;
    argb4444.LoadFromBytes(sixteen(0xFFFF, 0x8F00, true, {0x0F00, 0x00F0, 0x000F, 0xF000}));
    argb1555.LoadFromBytes(sixteen(0xFFFF, 0x7C00, true, {0x7C00, 0x03E0, 0x001F, 0x8000}));
    EXPECT_EQ(argb4444.ToImage().pixel(0, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(argb4444.ToImage().pixel(1, 0), qRgba(255, 0, 0, 136));
    EXPECT_EQ(argb1555.ToImage().pixel(0, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(qAlpha(argb1555.ToImage().pixel(1, 0)), 0);
}

TEST(Bitmap, ResizingKeepsPixelsAndWhitensNewArea)
{
    TBitmap bmp(2, 2);
    bmp.Canvas().SetPixel(1, 1, clBlue);
    bmp.SetSize(4, 3);
    EXPECT_EQ(bmp.Canvas().Pixels(1, 1), clBlue);
    EXPECT_EQ(bmp.Canvas().Pixels(3, 2), clWhite);
    bmp.SetWidth(1);
    EXPECT_EQ(bmp.Width(), 1);
    EXPECT_EQ(bmp.Height(), 3);
}

TEST(Bitmap, ASideGivenWhileTheOtherIsZeroIsKept)
{
    TBitmap bmp;
    bmp.SetWidth(10);
    EXPECT_EQ(bmp.Width(), 10);
    EXPECT_EQ(bmp.Height(), 0);
    EXPECT_TRUE(bmp.Empty());
    bmp.SetHeight(5);
    ASSERT_EQ(bmp.Width(), 10);
    ASSERT_EQ(bmp.Height(), 5);
    EXPECT_FALSE(bmp.Empty());
    bmp.Canvas().Brush().SetColor(clRed);
    bmp.Canvas().FillRect(Rect(0, 0, 10, 5));
    EXPECT_EQ(bmp.Image().pixel(9, 4), QColor(Qt::red).rgb());
    // Back to no pixels and out again: the new area is white.
    bmp.SetHeight(0);
    EXPECT_EQ(bmp.Width(), 10);
    EXPECT_TRUE(bmp.Empty());
    bmp.SetHeight(2);
    EXPECT_EQ(bmp.Image().size(), QSize(10, 2));
    EXPECT_EQ(bmp.Canvas().Pixels(9, 1), clWhite);
    // A copy takes the size too, and nothing is left of it after nil.
    TBitmap empty;
    empty.SetHeight(7);
    TBitmap copy;
    copy.Assign(&empty);
    EXPECT_EQ(copy.Height(), 7);
    copy.Assign(nullptr);
    EXPECT_EQ(copy.Width(), 0);
    EXPECT_EQ(copy.Height(), 0);
}

TEST(Bitmap, AutoTransparentColourIsTheBottomLeftPixel)
{
    TBitmap bmp(3, 3);
    bmp.Canvas().SetPixel(0, 2, clLime);
    EXPECT_EQ(bmp.TransparentColor(), clLime);
    bmp.SetTransparentColor(clRed);
    EXPECT_EQ(bmp.TransparentMode(), tmFixed);
    EXPECT_EQ(bmp.TransparentColor(), clRed);
}

TEST(Png, EncodedImageDecodesInAnIndependentDecoder)
{
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(qRgba(0, 0, 255, 255));
    img.setPixel(1, 1, qRgba(255, 0, 0, 128));
    TPngImage png;
    png.EncodeFrom(img);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.png"));
    png.SaveToFile(file);
    int status = 0;
    const std::string out = gfxtest::run("/usr/bin/python3 -c \"from PIL import Image; im=Image.open('"
                                             + file.toStdString() + "'); print(im.mode, im.getpixel((1,1)))\" 2>&1",
                                         &status);
    if (out.find("No module named 'PIL'") != std::string::npos)
        GTEST_SKIP() << "python3-pil is not installed";
    EXPECT_EQ(out, "RGBA (255, 0, 0, 128)\n");
}

// PNGs of 16-bit samples (grey, grey with alpha, colour, colour with alpha,
// interlaced) read as an independent reader reads them: mid-tones are not
// taken for linear light and shown lighter.
TEST(Png, SixteenBitSamplesReadAsAnotherProgramReadsThem)
{
    QTemporaryDir dir;
    QImage source(64, 3, QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgba(x * 4, 255 - x * 4, (x * 37 + y * 80) % 256, y == 2 ? x * 4 : 255));
    const QString png = dir.filePath(QStringLiteral("source.png"));
    ASSERT_TRUE(source.save(png));
    const struct {
        const char* name;
        const char* options;
    } kinds[] = {
        {"grey", "-colorspace Gray -alpha off -define png:bit-depth=16 -define png:color-type=0 PNG"},
        {"grey with alpha", "-colorspace Gray -define png:bit-depth=16 -define png:color-type=4 PNG"},
        {"colour", "-alpha off PNG48"},
        {"colour with alpha", "PNG64"},
        {"colour with alpha, interlaced", "-interlace PNG PNG64"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        const QString file = dir.filePath(QStringLiteral("kind.png")), back = dir.filePath(QStringLiteral("back.png"));
        QFile::remove(file);
        QFile::remove(back);
        const std::string options = k.options;
        const std::size_t space = options.rfind(' ');
        int status = -1;
        gfxtest::run("convert '" + png.toStdString() + "' " + options.substr(0, space == std::string::npos ? 0 : space)
                         + " " + options.substr(space == std::string::npos ? 0 : space + 1) + ":'" + file.toStdString()
                         + "' && convert '" + file.toStdString() + "' -depth 8 PNG32:'" + back.toStdString() + "'",
                     &status);
        ASSERT_EQ(status, 0) << "ImageMagick's convert is needed";
        ASSERT_EQ(quint8(readFile(file)[24]), 16) << "the file's samples are 16 bits";
        TPicture picture;
        ASSERT_NO_THROW(picture.LoadFromFile(file));
        const QImage read = picture.Graphic()->ToImage().convertToFormat(QImage::Format_ARGB32);
        const QImage oracle = QImage(back).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(read.size(), oracle.size());
        int wrong = 0;
        for (int y = 0; y < read.height(); ++y)
            for (int x = 0; x < read.width(); ++x) {
                const QRgb a = read.pixel(x, y), b = oracle.pixel(x, y);
                if ((std::abs(qAlpha(a) - qAlpha(b)) > 1 || (qAlpha(b) > 0 && !near(a, b, 1))) && wrong++ < 3)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << a << " against " << b;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Jpeg, CompressedImageKeepsItsColours)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(qRgb(0, 200, 0));
    TJPEGImage jpg;
    jpg.CompressFrom(img, 95);
    EXPECT_EQ(DetectGraphicKind(jpg.SaveToBytes()), GraphicKind::Jpeg);
    EXPECT_TRUE(near(jpg.ToImage().pixel(8, 8), qRgb(0, 200, 0), 6));
}

// libjpeg fed with plain RGB rows, as the encoder once did it: the bytes of
// the encoder's output must not depend on how the pixels are handed over.
QByteArray jpegFromRgbRows(const QImage& image, int quality)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(image.width()) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(int(cinfo.next_scanline)));
        for (int x = 0; x < image.width(); ++x) {
            row[size_t(x) * 3] = (unsigned char)qRed(src[x]);
            row[size_t(x) * 3 + 1] = (unsigned char)qGreen(src[x]);
            row[size_t(x) * 3 + 2] = (unsigned char)qBlue(src[x]);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

TEST(Jpeg, EncodedBytesAreThoseOfTheRgbRows)
{
    std::mt19937 random(7);
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        for (const QSize size : {QSize(1, 1), QSize(17, 9), QSize(203, 61)}) {
            QImage img(size, format);
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    img.setPixel(x, y, random() | (format == QImage::Format_RGB32 ? 0xFF000000u : 0u));
            for (const int quality : {30, 90, 100}) {
                SCOPED_TRACE(testing::Message() << format << ' ' << size.width() << 'x' << size.height() << " q" << quality);
                EXPECT_EQ(EncodeJpeg(img, quality), jpegFromRgbRows(img, quality));
            }
        }
    }
}

TEST(Picture, AssignCopiesKindAndBytes)
{
    TPicture a, b;
    a.LoadFromFile(data("pic.jpg"));
    b.Assign(&a);
    ASSERT_NE(b.Graphic(), nullptr);
    EXPECT_NE(b.Graphic(), a.Graphic());
    EXPECT_STREQ(b.Graphic()->GraphicClassName(), "TJPEGImage");
    EXPECT_EQ(b.Graphic()->SaveToBytes(), readFile(data("pic.jpg")));
    int changes = 0;
    b.SetOnChange([&](TPicture*) { ++changes; });
    b.Clear();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(b.Empty());
}

TEST(Picture, RasterPicturesCannotBeResized)
{
    TPicture pic;
    pic.LoadFromFile(data("pic.jpg"));
    try {
        pic.Graphic()->SetWidth(3);
        FAIL() << "no exception";
    } catch (const EInvalidGraphicOperation& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot change the size of a JPEG image"));
    }
    EXPECT_EQ(pic.Width(), 16);
}

// ---------------------------------------------------------------- damaged pictures

namespace {

// Loads into a picture that holds a PNG: a refusal must leave the PNG there.
void loadAndShow(const QByteArray& bytes)
{
    static const QByteArray kHeld = readFile(data("pic.png"));
    TPicture pic;
    pic.LoadFromBytes(kHeld);
    try {
        pic.LoadFromBytes(bytes);
    } catch (const EInvalidGraphic&) {
        if (!pic.Graphic() || qstrcmp(pic.Graphic()->GraphicClassName(), "TPngImage") != 0)
            ADD_FAILURE() << "a refused picture replaced the one held: " << bytes.toHex().constData();
        throw;
    }
    if (pic.Width() < 0 || pic.Height() < 0)
        ADD_FAILURE() << "negative size from " << bytes.toHex().constData();
    QImage target = gfxtest::whiteImage(24, 24);
    {
        TCanvas canvas(&target);
        pic.Graphic()->Draw(canvas, 0, 0, 24, 24);
    }
    if (qint64(pic.Width()) * pic.Height() <= 256 * 256)
        (void)pic.Graphic()->ToImage();
    (void)pic.Graphic()->SaveToBytes();
}

} // namespace

TEST(Picture, MutatedFilesLoadOrAreRefusedKeepingThePicture)
{
    std::vector<QByteArray> fixtures;
    for (const char* f : {"pic.bmp", "pic8.bmp", "pic.png", "pic.jpg", "gray.jpg", "pic.ico", "png.ico"}) {
        fixtures.push_back(readFile(data(f)));
        ASSERT_FALSE(fixtures.back().isEmpty()) << f;
    }
    const auto outcome = mutation::runMutations(fixtures, 1000, 31337, mutation::binaryTokens(), loadAndShow);
    EXPECT_GT(outcome.accepted, 300);
    EXPECT_GT(outcome.refused, 300);
}

namespace {

void putBig(QByteArray& b, qsizetype at, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char(v >> (8 * (bytes - 1 - i)));
}

// A PNG whose header claims width x height, with a valid checksum.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    return testpictures::claimingPng(readFile(data("pic.png")), width, height);
}

// pic.jpg with its frame header claiming width x height; a progressive
// frame when asked.
QByteArray jpegClaiming(quint16 width, quint16 height, bool progressive)
{
    QByteArray b = readFile(data("pic.jpg"));
    const qsizetype sof = b.indexOf(QByteArray::fromHex("FFC0"));
    if (progressive)
        b[sof + 1] = char(0xC2);
    putBig(b, sof + 5, height, 2);
    putBig(b, sof + 7, width, 2);
    return b;
}

} // namespace

// Damaged pictures that once did harm, each the smallest that showed it.
TEST(Picture, DamagedPicturesThatOnceDidHarm)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"PNG header claiming 65535 x 65535", pngClaiming(65535, 65535)},
        {"PNG header claiming 60000 x 1200", pngClaiming(60000, 1200)},
        {"JPEG frame claiming 65535 x 65535", jpegClaiming(65535, 65535, false)},
        {"progressive JPEG frame claiming 65535 x 65535", jpegClaiming(65535, 65535, true)},
        // Read reduced, the data runs out.
        {"JPEG frame claiming 30000 x 30000", jpegClaiming(30000, 30000, false)},
        // Its coefficients alone would take gigabytes.
        {"progressive JPEG frame claiming 30000 x 30000", jpegClaiming(30000, 30000, true)},
        {"interlaced PNG header claiming 60000 x 60000",
         testpictures::claimingPng(testpictures::squarePng(16000, 1000, true), 60000, 60000)},
    };
    for (const Case& c : cases) {
        TPicture pic;
        EXPECT_THROW(pic.LoadFromBytes(c.bytes), EInvalidGraphic) << c.name;
        EXPECT_EQ(pic.Graphic(), nullptr) << c.name;
    }
}

namespace {

// A picture's own size, the size it was read at, and whether its middle is
// dark and its corners light, as the square pictures of the tests are.
struct ReadPicture {
    QSize own, read;
    bool square = false;
};

ReadPicture readBack(const QByteArray& bytes)
{
    TPicture pic;
    pic.LoadFromBytes(bytes);
    const QImage image = pic.Graphic()->ToImage();
    const auto gray = [&](double fx, double fy) {
        return qGray(image.pixel(int(fx * (image.width() - 1)), int(fy * (image.height() - 1))));
    };
    // A strip one pixel high is dark over the middle third of its length.
    const bool square = gray(0.5, 0.5) < 30 && gray(0.1, 0.1) > 225 && gray(0.9, 0.9) > 225;
    return {QSize(pic.Width(), pic.Height()), image.size(), square};
}

} // namespace

// A picture of more pixels than the reader holds keeps its own size and is
// read at a whole fraction of it: a JPEG at the scale libjpeg decodes it at
// (a half), an interlaced PNG from its seven passes to within half the
// limit, a PNG too long for the reader at a sixteenth. One that fits is
// read whole (a strip as long as the reader takes).
TEST(Picture, PicturesBeyondTheReadersLimitAreReadReducedKeepingTheirSize)
{
    using namespace testpictures;
    const struct {
        const char* name;
        QByteArray bytes;
        QSize own, read;
    } cases[] = {
        {"JPEG 12000 x 9000", squareJpeg(12000, 9000), QSize(12000, 9000), QSize(6000, 4500)},
        {"interlaced PNG 16000 x 16000", squarePng(16000, 16000, true), QSize(16000, 16000), QSize(2667, 2667)},
        {"PNG 1,000,000 x 1", squarePng(1000000, 1), QSize(1000000, 1), QSize(62500, 1)},
        // Passes without a row or a column are left out.
        {"interlaced PNG 1,000,000 x 1", squarePng(1000000, 1, true), QSize(1000000, 1), QSize(62500, 1)},
        {"PNG 65535 x 1", squarePng(65535, 1), QSize(65535, 1), QSize(65535, 1)},
        // A page scanned at 600 dpi fits: read whole.
        {"24-bit BMP 5900 x 5800", squareBmp(5900, 5800, 24), QSize(5900, 5800), QSize(5900, 5800)},
        {"1-bit BMP 17000 x 17000", squareBmp(17000, 17000, 1), QSize(17000, 17000), QSize(5667, 5667)},
        // Its rows come in any order: all of its blocks are summed at once.
        {"RLE8 BMP 20000 x 20000", squareBmp(20000, 20000, 0), QSize(20000, 20000), QSize(2858, 2858)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadPicture r;
        ASSERT_NO_THROW(r = readBack(c.bytes));
        EXPECT_EQ(r.own, c.own);
        EXPECT_EQ(r.read, c.read);
        EXPECT_TRUE(r.square);
    }
}

// Each pixel of a reduced picture is the average of its block of the
// picture's own pixels: the stripes of a picture just over the limit
// (black where the row and the column are even) give each block the grey of
// its share of white, in the blocks of a plain picture as in those of an
// interlaced one, whose passes each hold a grid of its pixels.
TEST(Picture, AReducedPixelIsTheAverageOfItsBlock)
{
    constexpr quint32 kWidth = 65535, kHeight = 1025; // 268.7 million bytes of pixels
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "plain");
        TPicture pic;
        ASSERT_NO_THROW(pic.LoadFromBytes(testpictures::stripesPng(kWidth, kHeight, interlaced)));
        const QImage image = pic.Graphic()->ToImage();
        const quint32 factor = interlaced ? 3 : 2;
        ASSERT_EQ(image.size(), QSize(int((kWidth + factor - 1) / factor), int((kHeight + factor - 1) / factor)));
        // The first blocks, and those of the last row and column (cut short).
        std::vector<QPoint> blocks;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                blocks.push_back(QPoint(x, y));
        for (int i = 0; i < 7; ++i) {
            blocks.push_back(QPoint(image.width() - 1, i));
            blocks.push_back(QPoint(i, image.height() - 1));
        }
        blocks.push_back(QPoint(image.width() - 1, image.height() - 1));
        for (const QPoint& b : blocks) {
            int white = 0, all = 0;
            for (quint32 y = b.y() * factor; y < std::min(kHeight, (b.y() + 1) * factor); ++y)
                for (quint32 x = b.x() * factor; x < std::min(kWidth, (b.x() + 1) * factor); ++x) {
                    ++all;
                    white += (y % 2 == 1 || x % 2 == 1) ? 1 : 0;
                }
            const int expected = (255 * white + all / 2) / all;
            EXPECT_EQ(qGray(image.pixel(b)), expected) << b.x() << "," << b.y();
            EXPECT_EQ(qAlpha(image.pixel(b)), 255) << b.x() << "," << b.y();
        }
    }
}
