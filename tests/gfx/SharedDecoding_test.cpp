// A picture is decoded once however many copies are made of it: copies by
// Assign, loads of the same bytes and reads from a stream share the pixels
// of the first, which go when the last copy goes. A long decoding asks its
// hook whether to go on and stops when told. A picture that holds only its
// bytes decodes them while it is drawn, and holds no pixels otherwise.

#include "Canvas.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "JpegCodec.h"
#include "Streams.h"
#include "../TestPictures.h"

#include <QDataStream>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace plat;

namespace {

QByteArray pictureFile(const char* name)
{
    QFile f(QStringLiteral(SORVAMET_TEST_DATA "/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The same bytes in a buffer of their own, as a second read of a file or
// of a picture cache gives them.
QByteArray freshCopy(const QByteArray& bytes)
{
    return QByteArray(bytes.constData(), bytes.size());
}

struct Kind {
    const char* name;
    QByteArray bytes;
};

std::vector<Kind> kinds()
{
    return {{"PNG", pictureFile("pic.png")},
            {"JPEG", pictureFile("pic.jpg")},
            {"bitmap", pictureFile("pic.bmp")},
            {"icon", pictureFile("pic.ico")},
            {"PNG beyond the reader's limit", testpictures::squarePng(testpictures::kBeyondTheReadersLimit)}};
}

} // namespace

TEST(SharedDecoding, EveryCopyOfAPictureSharesTheFirstOnesPixels)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        ASSERT_FALSE(kind.bytes.isEmpty());
        const quint64 decoded = PictureDecodingCount();
        const int live = LiveDecodingCount();
        {
            TPicture original;
            original.LoadFromBytes(kind.bytes);
            TPicture assigned;
            assigned.Assign(&original);
            TPicture reread;
            reread.LoadFromBytes(freshCopy(kind.bytes));
            std::unique_ptr<TGraphic> fromStream = CreateGraphic(DetectGraphicKind(kind.bytes));
            TMemoryStream stream(freshCopy(kind.bytes));
            fromStream->LoadFromStream(stream);
            const std::unique_ptr<TGraphic> copied = CopyGraphic(*original.Graphic());

            EXPECT_EQ(PictureDecodingCount() - decoded, 1u);
            EXPECT_EQ(LiveDecodingCount() - live, 1);
            const QImage pixels = original.Graphic()->ToImage();
            for (const TGraphic* copy : {assigned.Graphic(), reread.Graphic(), fromStream.get(), copied.get()}) {
                EXPECT_STREQ(copy->GraphicClassName(), original.Graphic()->GraphicClassName());
                EXPECT_EQ(copy->Width(), original.Width());
                EXPECT_EQ(copy->Height(), original.Height());
                EXPECT_EQ(copy->SaveToBytes(), kind.bytes);
                // One set of pixels, not equal ones.
                EXPECT_EQ(copy->ToImage().constBits(), pixels.constBits());
            }
        }
        // The last copy took the pixels with it; a new load decodes again.
        EXPECT_EQ(LiveDecodingCount(), live);
        TPicture again;
        again.LoadFromBytes(kind.bytes);
        EXPECT_EQ(PictureDecodingCount() - decoded, 2u);
    }
}

TEST(SharedDecoding, DrawingOnACopiedBitmapLeavesTheOthersAlone)
{
    const QByteArray bytes = pictureFile("pic.bmp");
    TBitmap original;
    original.LoadFromBytes(bytes);
    TBitmap sameBytes;
    sameBytes.LoadFromBytes(freshCopy(bytes));
    TBitmap assigned;
    assigned.Assign(&original);
    const QRgb before = original.Image().pixel(0, 0);
    ASSERT_NE(before & 0xFFFFFF, 0x123456u);
    for (TBitmap* drawn : {&sameBytes, &assigned}) {
        drawn->Canvas().Brush().SetColor(RGB(0x12, 0x34, 0x56));
        drawn->Canvas().FillRect(TRect(0, 0, drawn->Width(), drawn->Height()));
        EXPECT_EQ(drawn->Image().pixel(0, 0) & 0xFFFFFF, 0x123456u);
        EXPECT_NE(drawn->SaveToBytes(), bytes);
        EXPECT_EQ(drawn->Decoding(), nullptr);
    }
    EXPECT_EQ(original.Image().pixel(0, 0), before);
    EXPECT_EQ(original.SaveToBytes(), bytes);
    EXPECT_NE(original.Decoding(), nullptr);
}

// The raster pictures taken as bytes read before (a prepared page's): of
// their own size, not empty, holding no pixels; drawn, they show what the
// picture decoded shows and keep nothing unless a budget keeps it, where
// copies and later drawings find it. Bytes that no longer read draw
// nothing.
TEST(SharedDecoding, APictureHoldingOnlyItsBytesDecodesThemWhileDrawn)
{
    for (const Kind& kind : kinds()) {
        std::unique_ptr<TGraphic> whole = CreateGraphic(DetectGraphicKind(kind.bytes));
        // The small files of each kind: the large one decodes for seconds.
        if (!dynamic_cast<TRasterGraphic*>(whole.get()) || kind.bytes.size() > 256 * 1024 ||
            QByteArray(kind.name).contains("limit"))
            continue;
        SCOPED_TRACE(kind.name);
        whole->LoadFromBytes(kind.bytes);
        const QSize size(whole->Width(), whole->Height());
        QImage expected(size, QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            TCanvas canvas(&expected);
            whole->Draw(canvas, 0, 0, size.width(), size.height());
        }
        whole.reset();
        const int live = LiveDecodingCount();
        const quint64 decoded = PictureDecodingCount();
        const auto drawn = [&](const TGraphic& g) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            TCanvas canvas(&image);
            g.Draw(canvas, 0, 0, size.width(), size.height());
            canvas.ReleaseDevice();
            return image;
        };

        std::unique_ptr<TGraphic> graphic = CreateGraphic(DetectGraphicKind(kind.bytes));
        auto& bytesOnly = dynamic_cast<TRasterGraphic&>(*graphic);
        bytesOnly.LoadUndecoded(freshCopy(kind.bytes), size, nullptr);
        EXPECT_FALSE(bytesOnly.Empty());
        EXPECT_FALSE(bytesOnly.HoldsPixels());
        EXPECT_EQ(QSize(bytesOnly.Width(), bytesOnly.Height()), size);
        EXPECT_EQ(bytesOnly.SaveToBytes(), kind.bytes);
        EXPECT_EQ(PictureDecodingCount(), decoded);
        EXPECT_EQ(drawn(bytesOnly), expected);
        EXPECT_EQ(PictureDecodingCount() - decoded, 1u);
        EXPECT_EQ(LiveDecodingCount(), live);

        auto budget = std::make_shared<DecodingBudget>(1, 0);
        bytesOnly.LoadUndecoded(kind.bytes, size, budget);
        const std::unique_ptr<TGraphic> copy = CopyGraphic(bytesOnly);
        EXPECT_EQ(drawn(bytesOnly), expected);
        EXPECT_EQ(drawn(*copy), expected);
        EXPECT_EQ(copy->ToImage().size(), expected.size());
        EXPECT_EQ(PictureDecodingCount() - decoded, 2u);
        EXPECT_EQ(LiveDecodingCount() - live, 1);
        budget->Clear();
        EXPECT_EQ(LiveDecodingCount(), live);

        // Its bytes cut short since they were read.
        bytesOnly.LoadUndecoded(kind.bytes.left(kind.bytes.size() / 3), size, nullptr);
        QImage white(size, QImage::Format_RGB32);
        white.fill(Qt::white);
        EXPECT_EQ(drawn(bytesOnly), white);
        EXPECT_TRUE(bytesOnly.ToImage().isNull());
        EXPECT_EQ(LiveDecodingCount(), live);
    }
}

// Pictures shown once each (labels with a photo of their own), drawn in
// turn: the one kept from before is let go before the next is read, so
// only one is decoded at a time; one drawn again is not read again, and a
// picture that many show stays kept beside them.
TEST(SharedDecoding, PicturesShownOnceAreHeldDecodedOneAtATime)
{
    const QSize size(64, 48);
    std::vector<QByteArray> photos;
    for (int i = 1; i <= 4; ++i)
        photos.push_back(testpictures::numberedJpeg(size.width(), size.height(), i));
    const QByteArray logo = testpictures::squarePng(32);
    auto budget = std::make_shared<DecodingBudget>(8, 64LL * 1024 * 1024);
    const auto once = std::make_shared<std::atomic<int>>(1);
    const auto many = std::make_shared<std::atomic<int>>(5);
    const auto undecoded = [&](const QByteArray& bytes, QSize at, const ShownCount& shownBy) {
        std::unique_ptr<TGraphic> g = CreateGraphic(DetectGraphicKind(bytes));
        dynamic_cast<TRasterGraphic&>(*g).LoadUndecoded(bytes, at, budget, shownBy);
        return g;
    };
    const auto draw = [&](const TGraphic& g) {
        QImage image(size, QImage::Format_RGB32);
        TCanvas canvas(&image);
        g.Draw(canvas, 0, 0, size.width(), size.height());
        canvas.ReleaseDevice();
    };
    const int live = LiveDecodingCount();
    const std::unique_ptr<TGraphic> shared = undecoded(logo, QSize(32, 32), many);
    draw(*shared);
    ResetPeakLiveDecodingCount();
    for (const QByteArray& photo : photos) {
        const std::unique_ptr<TGraphic> label = undecoded(photo, size, once);
        draw(*label);
        const quint64 decoded = PictureDecodingCount();
        draw(*label);
        EXPECT_EQ(PictureDecodingCount(), decoded) << "drawn again, read again";
    }
    // The logo and one photo at most, also while a photo was read.
    EXPECT_EQ(PeakLiveDecodingCount() - live, 2);
    EXPECT_EQ(LiveDecodingCount() - live, 2);
    EXPECT_EQ(budget->Count(), 2);
    const quint64 decoded = PictureDecodingCount();
    draw(*shared);
    EXPECT_EQ(PictureDecodingCount(), decoded) << "the logo was let go";
    budget->Clear();
    EXPECT_EQ(LiveDecodingCount(), live);
}

// A bitmap may hold only its BMP bytes as the raster pictures do (a
// prepared page's photo): drawn, opaque or by its transparent colour, and
// copied it decodes them for the drawing only; asked for its image or its
// canvas it holds its pixels from then on; its bytes and pixel format are
// those given. Photos shown once are decoded one at a time.
TEST(SharedDecoding, ABitmapHoldingOnlyItsBytesDecodesThemWhileDrawn)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } bitmaps[] = {{"pic.bmp", pictureFile("pic.bmp")},
                   {"24-bit", testpictures::encodedImage(testpictures::numberedImage(80, 40, 5, false), "BMP")},
                   {"32-bit with alpha", testpictures::encodedImage(testpictures::numberedImage(80, 40, 6, true), "BMP")}};
    for (const auto& b : bitmaps) {
        SCOPED_TRACE(b.name);
        ASSERT_FALSE(b.bytes.isEmpty());
        TBitmap whole;
        whole.LoadFromBytes(b.bytes);
        const QSize size(whole.Width(), whole.Height());
        const TPixelFormat format = whole.PixelFormat();
        const auto drawn = [&](const TGraphic& g, bool transparent) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::green);
            TCanvas canvas(&image);
            const_cast<TGraphic&>(g).SetTransparent(transparent);
            g.Draw(canvas, 0, 0, size.width(), size.height());
            canvas.ReleaseDevice();
            return image;
        };
        const QImage opaque = drawn(whole, false), transparent = drawn(whole, true);
        const TColor key = whole.TransparentColor();
        whole.Assign(nullptr);
        const int live = LiveDecodingCount("TBitmap");
        const quint64 decoded = PictureDecodingCount("TBitmap");

        TBitmap bytesOnly;
        bytesOnly.LoadUndecoded(freshCopy(b.bytes), size, format, nullptr);
        EXPECT_FALSE(bytesOnly.Empty());
        EXPECT_FALSE(bytesOnly.HoldsPixels());
        EXPECT_EQ(QSize(bytesOnly.Width(), bytesOnly.Height()), size);
        EXPECT_EQ(bytesOnly.PixelFormat(), format);
        EXPECT_EQ(bytesOnly.SaveToBytes(), b.bytes);
        EXPECT_EQ(PictureDecodingCount("TBitmap"), decoded);
        EXPECT_EQ(drawn(bytesOnly, false), opaque);
        EXPECT_EQ(drawn(bytesOnly, true), transparent);
        EXPECT_EQ(bytesOnly.TransparentColor(), key);
        EXPECT_EQ(bytesOnly.ToImage().size(), size);
        const std::unique_ptr<TGraphic> copy = CopyGraphic(bytesOnly);
        EXPECT_EQ(drawn(*copy, false), opaque);
        EXPECT_FALSE(dynamic_cast<TBitmap&>(*copy).HoldsPixels());
        EXPECT_FALSE(bytesOnly.HoldsPixels());
        EXPECT_EQ(LiveDecodingCount("TBitmap"), live);

        // Its image asked for: it holds the pixels, its bytes still those given.
        EXPECT_EQ(bytesOnly.Image().size(), size);
        EXPECT_TRUE(bytesOnly.HoldsPixels());
        EXPECT_EQ(LiveDecodingCount("TBitmap") - live, 1);
        EXPECT_EQ(bytesOnly.SaveToBytes(), b.bytes);
        // Drawn on, the bytes describe it no more.
        TBitmap painted;
        painted.LoadUndecoded(b.bytes, size, format, nullptr);
        painted.Canvas().SetPixel(0, 0, clBlue);
        EXPECT_TRUE(painted.HoldsPixels());
        EXPECT_NE(painted.SaveToBytes(), b.bytes);
        EXPECT_EQ(QSize(painted.Width(), painted.Height()), size);

        // Its bytes cut short since they were read, inside the header (the
        // reader takes a bitmap cut short in its pixels): nothing drawn.
        TBitmap damaged;
        damaged.LoadUndecoded(b.bytes.left(12), size, format, nullptr);
        QImage green(size, QImage::Format_RGB32);
        green.fill(Qt::green);
        EXPECT_EQ(drawn(damaged, false), green);
    }

    // Photos shown once, each drawn twice: one decoded at a time, read once.
    auto budget = std::make_shared<DecodingBudget>(8, 64LL * 1024 * 1024);
    const auto once = std::make_shared<std::atomic<int>>(1);
    const int live = LiveDecodingCount("TBitmap");
    ResetPeakLiveDecodingCount();
    const quint64 decoded = PictureDecodingCount("TBitmap");
    for (int i = 1; i <= 4; ++i) {
        TBitmap label;
        label.LoadUndecoded(testpictures::encodedImage(testpictures::numberedImage(64, 48, i, false), "BMP"),
                            QSize(64, 48), pf24bit, budget, once);
        for (int twice = 0; twice < 2; ++twice) {
            QImage image(64, 48, QImage::Format_RGB32);
            TCanvas canvas(&image);
            label.Draw(canvas, 0, 0, 64, 48);
        }
    }
    EXPECT_EQ(PictureDecodingCount("TBitmap") - decoded, 4u);
    EXPECT_EQ(PeakLiveDecodingCount("TBitmap") - live, 1);
    budget->Clear();
    EXPECT_EQ(LiveDecodingCount("TBitmap"), live);
}

// Asked between rows, the hook stops the decoding of a picture beyond the
// reader's limit (a PNG read row by row) and of a tall JPEG: the load
// raises EAbort, the picture keeps what it held and nothing is kept. A hook
// that lets the decoding go on is asked along the way.
TEST(SharedDecoding, AHookStopsALongDecodingBetweenRows)
{
    QImage tall(16, 2000, QImage::Format_RGB32);
    tall.fill(Qt::black);
    const Kind longOnes[] = {{"PNG beyond the reader's limit",
                              testpictures::squarePng(testpictures::kBeyondTheReadersLimit)},
                             {"tall JPEG", EncodeJpeg(tall, 90)}};
    for (const Kind& kind : longOnes) {
        SCOPED_TRACE(kind.name);
        TPicture picture;
        picture.LoadFromBytes(pictureFile("pic.png"));
        const int live = LiveDecodingCount();
        int asked = 0;
        {
            ScopedDecodingHook hook([&] { return ++asked < 3; });
            EXPECT_THROW(picture.LoadFromBytes(kind.bytes), EAbort);
        }
        EXPECT_EQ(asked, 3);
        EXPECT_STREQ(picture.Graphic()->GraphicClassName(), "TPngImage");
        EXPECT_EQ(picture.Width(), 5);
        EXPECT_EQ(LiveDecodingCount(), live);

        int goOn = 0;
        {
            ScopedDecodingHook hook([&] { return ++goOn > 0; });
            picture.LoadFromBytes(kind.bytes);
        }
        EXPECT_GT(goOn, 3);
        EXPECT_EQ(picture.Graphic()->SaveToBytes(), kind.bytes);
        // The hook went with its scope.
        const int asks = goOn;
        picture.Clear();
        picture.LoadFromBytes(kind.bytes);
        EXPECT_EQ(goOn, asks);
    }
}

// A decoding the hook sets off (an event it lets through that draws a
// picture) is not asked again: the hook does not run inside itself.
TEST(SharedDecoding, ADecodingInsideTheHookIsNotAskedAgain)
{
    const QByteArray inner = testpictures::squarePng(testpictures::kBeyondTheReadersLimit);
    QImage tall(16, 2000, QImage::Format_RGB32);
    tall.fill(Qt::white);
    const QByteArray outer = EncodeJpeg(tall, 90);
    int depth = 0, deepest = 0, asked = 0;
    TPicture insideTheHook;
    ScopedDecodingHook hook([&] {
        ++asked;
        deepest = std::max(deepest, ++depth);
        if (asked == 1)
            insideTheHook.LoadFromBytes(inner);
        --depth;
        return true;
    });
    TPicture picture;
    picture.LoadFromBytes(outer);
    EXPECT_EQ(deepest, 1);
    EXPECT_GT(asked, 1);
    EXPECT_EQ(insideTheHook.Width(), testpictures::kBeyondTheReadersLimit);
}

// Threads (the PDF export's image workers) copy and free pictures too: the
// same bytes loaded and freed on several threads at once end with one set
// of pixels at a time and none left over.
TEST(SharedDecoding, ThreadsLoadingAndFreeingTheSamePictureLeaveNothingBehind)
{
    const QByteArray bytes = pictureFile("pic.png");
    const int live = LiveDecodingCount();
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                TPicture picture;
                picture.LoadFromBytes(freshCopy(bytes));
                TPicture copy;
                copy.Assign(&picture);
                if (copy.Graphic()->SaveToBytes() != bytes || copy.Width() != 5)
                    ++wrong;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(LiveDecodingCount(), live);
}

namespace {

// Small BMP files of the kinds other programs write, with the same 6 x 4
// pattern of red, green, blue and white: a palette of 8 bits, the same
// compressed by runs (RLE8), 16 bits by their masks, 24 bits written from
// the top row down (a negative height).
QRgb patternAt(int x, int y)
{
    static const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    return colours[(x + y) % 4];
}

constexpr int kPatternWidth = 6, kPatternHeight = 4;

QByteArray bmpFile(quint16 bits, quint32 compression, const QByteArray& pixels, const QByteArray& palette,
                   qint32 height, const QByteArray& masks = {})
{
    QByteArray info;
    QDataStream s(&info, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << quint32(40) << qint32(kPatternWidth) << height << quint16(1) << bits << compression
      << quint32(pixels.size()) << qint32(2835) << qint32(2835) << quint32(palette.size() / 4) << quint32(0);
    const quint32 offset = 14 + 40 + masks.size() + palette.size();
    QByteArray file("BM");
    QDataStream f(&file, QIODevice::WriteOnly | QIODevice::Append);
    f.setByteOrder(QDataStream::LittleEndian);
    f << quint32(offset + pixels.size()) << quint16(0) << quint16(0) << offset;
    return file + info + masks + palette + pixels;
}

QByteArray paddedRow(QByteArray row)
{
    while (row.size() % 4)
        row.append('\0');
    return row;
}

std::vector<Kind> bmpKinds()
{
    QByteArray palette;
    for (int i = 0; i < 4; ++i) {
        const QRgb c = patternAt(i, 0);
        palette.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
    }
    QByteArray indexed, runs, sixteen, topDown;
    for (int y = kPatternHeight - 1; y >= 0; --y) {
        QByteArray row, row16;
        for (int x = 0; x < kPatternWidth; ++x) {
            row.append(char((x + y) % 4));
            runs.append('\1').append(char((x + y) % 4));
            const QRgb c = patternAt(x, y);
            const quint16 v = quint16(((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3));
            row16.append(char(v & 0xFF)).append(char(v >> 8));
        }
        runs.append('\0').append('\0');
        indexed += paddedRow(row);
        sixteen += paddedRow(row16);
    }
    runs.append('\0').append('\1');
    for (int y = 0; y < kPatternHeight; ++y) {
        QByteArray row;
        for (int x = 0; x < kPatternWidth; ++x) {
            const QRgb c = patternAt(x, y);
            row.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        }
        topDown += paddedRow(row);
    }
    QByteArray masks;
    QDataStream m(&masks, QIODevice::WriteOnly);
    m.setByteOrder(QDataStream::LittleEndian);
    m << quint32(0xF800) << quint32(0x07E0) << quint32(0x001F);
    return {{"8-bit palette", bmpFile(8, 0, indexed, palette, kPatternHeight)},
            {"RLE8", bmpFile(8, 1, runs, palette, kPatternHeight)},
            {"16-bit", bmpFile(16, 3, sixteen, {}, kPatternHeight, masks)},
            {"24-bit top-down", bmpFile(24, 0, topDown, {}, -kPatternHeight)}};
}

} // namespace

// Bitmaps other programs write, read whole or held as their bytes only (a
// prepared page's photo), drawn and copied: every one shows the pattern
// written, with its colour key at the border taken from the same pixel.
TEST(SharedDecoding, BitmapsOfEveryKindShowTheirPixelsWhetherHeldWholeOrAsBytes)
{
    QImage written(kPatternWidth, kPatternHeight, QImage::Format_RGB32);
    for (int y = 0; y < kPatternHeight; ++y)
        for (int x = 0; x < kPatternWidth; ++x)
            written.setPixel(x, y, patternAt(x, y));
    const auto drawn = [](const TGraphic& g, bool transparent) {
        QImage image(kPatternWidth, kPatternHeight, QImage::Format_RGB32);
        image.fill(Qt::black);
        TCanvas canvas(&image);
        const_cast<TGraphic&>(g).SetTransparent(transparent);
        g.Draw(canvas, 0, 0, kPatternWidth, kPatternHeight);
        canvas.ReleaseDevice();
        return image;
    };
    for (const Kind& kind : bmpKinds()) {
        SCOPED_TRACE(kind.name);
        // 16 bits keep 5 or 6 bits of a channel, each read back scaled to
        // the full 0-255 (white stays white).
        QImage pattern = written;
        const auto scaled = [](int value, int bits) {
            const int most = (1 << bits) - 1;
            return ((value >> (8 - bits)) * 255 + most / 2) / most;
        };
        if (QByteArray(kind.name) == "16-bit")
            for (int y = 0; y < kPatternHeight; ++y)
                for (int x = 0; x < kPatternWidth; ++x) {
                    const QRgb c = written.pixel(x, y);
                    pattern.setPixel(x, y, qRgb(scaled(qRed(c), 5), scaled(qGreen(c), 6), scaled(qBlue(c), 5)));
                }
        const TColor white = TColor(qRed(pattern.pixel(3, 0)) | qGreen(pattern.pixel(3, 0)) << 8
                                    | qBlue(pattern.pixel(3, 0)) << 16);
        TBitmap whole;
        ASSERT_NO_THROW(whole.LoadFromBytes(kind.bytes));
        ASSERT_EQ(QSize(whole.Width(), whole.Height()), pattern.size());
        EXPECT_EQ(whole.Image().convertToFormat(QImage::Format_RGB32), pattern);
        EXPECT_EQ(drawn(whole, false), pattern);
        // The key is the bottom-left pixel's colour (white): those pixels
        // let the black below show.
        QImage keyed = pattern;
        for (int y = 0; y < kPatternHeight; ++y)
            for (int x = 0; x < kPatternWidth; ++x)
                if (patternAt(x, y) == qRgb(255, 255, 255))
                    keyed.setPixel(x, y, qRgb(0, 0, 0));
        EXPECT_EQ(whole.TransparentColor(), white);
        EXPECT_EQ(drawn(whole, true), keyed);

        TBitmap bytesOnly;
        bytesOnly.LoadUndecoded(freshCopy(kind.bytes), pattern.size(), whole.PixelFormat(), nullptr);
        EXPECT_EQ(bytesOnly.SaveToBytes(), kind.bytes);
        EXPECT_EQ(bytesOnly.TransparentColor(), white);
        EXPECT_EQ(drawn(bytesOnly, false), pattern);
        EXPECT_EQ(drawn(bytesOnly, true), keyed);
        EXPECT_EQ(bytesOnly.ToImage().convertToFormat(QImage::Format_RGB32), pattern);
        const std::unique_ptr<TGraphic> copy = CopyGraphic(bytesOnly);
        EXPECT_EQ(drawn(*copy, false), pattern);
        EXPECT_EQ(copy->SaveToBytes(), kind.bytes);
        EXPECT_FALSE(bytesOnly.HoldsPixels());
        EXPECT_EQ(bytesOnly.Image().convertToFormat(QImage::Format_RGB32), pattern);
    }
}
