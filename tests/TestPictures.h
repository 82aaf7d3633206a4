#pragma once
// Pictures of any size made at test time (libpng, libjpeg), row by row so
// that none is ever held whole: white, black over the middle third of both
// sides (a square, or the middle of a strip one pixel high), so that any
// reduced copy of them still shows where it is drawn. The ways such a file
// is damaged, and a picture as a template holds it.

#include "Graphics.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace testpictures {

// The middle third of a side of N pixels: all of a side of one or two.
struct Third {
    quint32 from, to; // to is past the last
    bool contains(quint32 i) const { return i >= from && i < to; }
};
inline Third middleThird(quint32 n)
{
    return {n / 3, n - n / 3};
}

namespace detail {

inline void pngWrite(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

inline void pngFlush(png_structp) {}

// The one-bit row Y of a picture Width x Height (a set bit is white).
using RowFill = void (*)(quint32 y, quint32 width, quint32 height, std::vector<png_byte>& row);

inline void squareRow(quint32 y, quint32 width, quint32 height, std::vector<png_byte>& row)
{
    std::fill(row.begin(), row.end(), png_byte(0xFF));
    if (!middleThird(height).contains(y))
        return;
    const Third across = middleThird(width);
    for (quint32 x = across.from; x < across.to; ++x)
        row[x / 8] &= png_byte(~(0x80u >> (x % 8)));
}

inline void stripesRow(quint32 y, quint32, quint32, std::vector<png_byte>& row)
{
    std::fill(row.begin(), row.end(), png_byte(y % 2 == 0 ? 0x55 : 0xFF));
}

// The square's rows with every fourth row speckled at random (the same
// speckles for the same size), the middle third kept black.
inline void scannedRow(quint32 y, quint32 width, quint32 height, std::vector<png_byte>& row)
{
    if (y % 4 == 0) {
        quint32 state = 2463534242u ^ (y * 2654435761u);
        for (png_byte& b : row) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            b = png_byte(state);
        }
    } else {
        std::fill(row.begin(), row.end(), png_byte(0xFF));
    }
    if (!middleThird(height).contains(y))
        return;
    const Third across = middleThird(width);
    for (quint32 x = across.from; x < across.to; ++x)
        row[x / 8] &= png_byte(~(0x80u >> (x % 8)));
}

// Free of C++ objects between setjmp and longjmp; a writer's error ends
// the test program, since no test can go on without its picture.
inline void writePng(png_structp png, png_infop info, QByteArray* out, quint32 width, quint32 height,
                     bool interlaced, RowFill fill, std::vector<png_byte>* row)
{
    if (setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "testpictures: libpng could not write a picture\n");
        std::abort();
    }
    png_set_write_fn(png, out, pngWrite, pngFlush);
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (quint32 y = 0; y < height; ++y) {
            fill(y, width, height, *row);
            png_write_row(png, row->data());
        }
    png_write_end(png, info);
}

inline QByteArray onebitPng(quint32 width, quint32 height, bool interlaced, RowFill fill)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row((size_t(width) + 7) / 8);
    writePng(png, info, &out, width, height, interlaced, fill, &row);
    png_destroy_write_struct(&png, &info);
    return out;
}

inline void jpegFail(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::abort();
}

} // namespace detail

// The smallest side of a square whose pixels the reader does not hold at once.
inline constexpr int kBeyondTheReadersLimit = 8200;

// A PNG of Width x Height one-bit grey pixels, Adam7-interlaced when asked.
inline QByteArray squarePng(quint32 width, quint32 height, bool interlaced = false)
{
    return detail::onebitPng(width, height, interlaced, detail::squareRow);
}

// A square PNG of Side x Side such pixels.
inline QByteArray squarePng(quint32 side) { return squarePng(side, side); }

// The square of a scanned drawing: every fourth row speckled, so that its
// bytes are those of a scan (about 3 MB at 10000 x 10000) rather than a few
// kilobytes.
inline QByteArray scannedPng(quint32 side)
{
    return detail::onebitPng(side, side, false, detail::scannedRow);
}

// The same of stripes: black where both the row and the column are even,
// white elsewhere.
inline QByteArray stripesPng(quint32 width, quint32 height, bool interlaced = false)
{
    return detail::onebitPng(width, height, interlaced, detail::stripesRow);
}

// A bitmap file of Width x Height such pixels, rows from the bottom up: of
// one bit a pixel (black and white in its palette), of 24 bits, or of 8 bits
// run-length coded (Bits 0).
inline QByteArray squareBmp(quint32 width, quint32 height, int bits)
{
    const bool coded = bits == 0;
    const int stored = coded ? 8 : bits;
    const quint32 paletteSize = stored <= 8 ? (1u << stored) * 4 : 0;
    const quint32 offset = 14 + 40 + paletteSize;
    const qsizetype rowBytes = qsizetype((quint64(width) * stored + 31) / 32 * 4);
    QByteArray b(offset, '\0');
    const auto put = [](QByteArray& to, qsizetype at, quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            to[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(b, 10, offset, 4);
    put(b, 14, 40, 4);
    put(b, 18, width, 4);
    put(b, 22, height, 4);
    put(b, 26, 1, 2);
    put(b, 28, quint32(stored), 2);
    put(b, 30, coded ? 1 : 0, 4);
    if (paletteSize > 0) {
        // Index 0 black, the last one white.
        const quint32 last = (1u << stored) - 1;
        put(b, 54 + qsizetype(last) * 4, 0x00FFFFFFu, 4);
    }
    b.reserve(offset + (coded ? qsizetype(height) * 8 : rowBytes * height) + 2);
    std::vector<png_byte> bits1((size_t(width) + 7) / 8);
    const auto white = [&bits1](quint32 x) { return (bits1[x / 8] & (0x80u >> (x % 8))) != 0; };
    QByteArray row;
    for (quint32 stored_y = 0; stored_y < height; ++stored_y) {
        detail::squareRow(height - 1 - stored_y, width, height, bits1);
        if (stored == 1) {
            row = QByteArray(reinterpret_cast<const char*>(bits1.data()), qsizetype(bits1.size()));
            row.resize(rowBytes, '\0');
        } else if (stored == 24) {
            row = QByteArray(rowBytes, '\0');
            for (quint32 x = 0; x < width; ++x)
                if (white(x))
                    std::memset(row.data() + qsizetype(x) * 3, 0xFF, 3);
        } else { // runs of one index, each row ended by its code
            row.clear();
            for (quint32 x = 0; x < width;) {
                const bool w = white(x);
                quint32 n = 1;
                while (n < 255 && x + n < width && white(x + n) == w)
                    ++n;
                row.append(char(n)).append(char(w ? 0xFF : 0));
                x += n;
            }
            row.append('\0').append('\0');
        }
        b += row;
    }
    if (coded)
        b.append('\0').append('\1');
    put(b, 2, quint32(b.size()), 4);
    return b;
}

namespace detail {

// A JPEG of Width x Height pixels of Components (1 grey, 3 RGB) at Quality,
// each row filled by Fill(y, row); Progressive writes it in two scans.
template <typename Fill>
QByteArray writeJpeg(int width, int height, int components, int quality, bool progressive, Fill fill)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    err.error_exit = jpegFail;
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Two scans, the least a progressive picture has: the library's usual
    // script takes many times as long to write a picture of this size.
    static const jpeg_scan_info kScans[] = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
    if (progressive) {
        cinfo.scan_info = kScans;
        cinfo.num_scans = 2;
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * size_t(components));
    while (cinfo.next_scanline < cinfo.image_height) {
        fill(cinfo.next_scanline, row);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

} // namespace detail

// A JPEG of Width x Height grey pixels, baseline or progressive.
inline QByteArray squareJpeg(int width, int height, bool progressive = false)
{
    const Third across = middleThird(quint32(width)), down = middleThird(quint32(height));
    return detail::writeJpeg(width, height, 1, 75, progressive, [&](JDIMENSION y, std::vector<JSAMPLE>& row) {
        const bool middle = down.contains(y);
        for (int x = 0; x < width; ++x)
            row[size_t(x)] = middle && across.contains(quint32(x)) ? 0 : 255;
    });
}

// A numbered picture shows its number (0 to 255) in ten columns across its
// whole height: the first and the last red, columns 1 to 8 black for the
// bits of the number that are set (the highest first), white for the others.
inline constexpr int kNumberedColumns = 10;
inline bool numberedBitSet(int number, int column)
{
    return column >= 1 && column <= 8 && ((number >> (8 - column)) & 1) != 0;
}

// A colour JPEG of Width x Height showing Number as above: pictures of two
// numbers differ in their bytes and in their pixels.
inline QByteArray numberedJpeg(int width, int height, int number)
{
    // Every row is the same: filled once.
    bool filled = false;
    return detail::writeJpeg(width, height, 3, 85, false, [&](JDIMENSION, std::vector<JSAMPLE>& row) {
        if (filled)
            return;
        filled = true;
        for (int x = 0; x < width; ++x) {
            const int column = x * kNumberedColumns / width;
            const bool red = column == 0 || column == kNumberedColumns - 1;
            const JSAMPLE v = numberedBitSet(number, column) ? 0 : 255;
            row[size_t(x) * 3] = red ? 255 : v;
            row[size_t(x) * 3 + 1] = red ? 0 : v;
            row[size_t(x) * 3 + 2] = red ? 0 : v;
        }
    });
}

// The same over noise, so that its bytes are those of a photograph rather
// than of flat colours (about 640 KB at 2000 x 1500; numberedJpeg's are
// 26 KB): each pixel's channels move by up to kPhotoNoise either way, by a
// sequence of its own for each number. Shrunk, it shows its number as the
// numbered picture does.
inline constexpr int kPhotoNoise = 16;
inline QByteArray photoJpeg(int width, int height, int number)
{
    quint32 state = 2463534242u ^ quint32(number) * 2654435761u;
    const auto noise = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return int(state % (2 * kPhotoNoise + 1)) - kPhotoNoise;
    };
    const auto clamp = [](int v) { return JSAMPLE(std::clamp(v, 0, 255)); };
    return detail::writeJpeg(width, height, 3, 85, false, [&](JDIMENSION, std::vector<JSAMPLE>& row) {
        for (int x = 0; x < width; ++x) {
            const int column = x * kNumberedColumns / width;
            const bool red = column == 0 || column == kNumberedColumns - 1;
            const int v = numberedBitSet(number, column) ? 24 : 232;
            row[size_t(x) * 3] = clamp((red ? 232 : v) + noise());
            row[size_t(x) * 3 + 1] = clamp((red ? 24 : v) + noise());
            row[size_t(x) * 3 + 2] = clamp((red ? 24 : v) + noise());
        }
    });
}

// A numbered picture in memory (to be written as PNG or BMP by Qt's
// writers); with Alpha its top and bottom quarters are transparent, the
// number's middle opaque.
inline QImage numberedImage(int width, int height, int number, bool alpha)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    std::vector<QRgb> row(size_t(width), 0);
    for (int x = 0; x < width; ++x) {
        const int column = x * kNumberedColumns / width;
        const bool red = column == 0 || column == kNumberedColumns - 1;
        const int v = numberedBitSet(number, column) ? 0 : 255;
        row[size_t(x)] = red ? qRgb(255, 0, 0) : qRgb(v, v, v);
    }
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const bool clear = alpha && (y < height / 4 || y >= height - height / 4);
        for (int x = 0; x < width; ++x)
            line[x] = clear ? (row[size_t(x)] & 0x00FFFFFFu) : row[size_t(x)];
    }
    return image;
}

// The image in a file format of Qt's writers ("PNG", "BMP"); empty when it
// cannot be written. An image with alpha as BMP is a bitmap of 32 bits a
// pixel that keeps it, as the program saves one (Qt's writer leaves it out).
inline QByteArray encodedImage(const QImage& image, const char* format)
{
    if (QByteArray(format) == "BMP" && image.hasAlphaChannel())
        return plat::EncodeBitmapWithAlpha(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return {};
    return bytes;
}

// A bitmap file of 32 bits a pixel as other programs write one: a plain
// header (its fourth bytes unused, whatever they hold) or a version 4 header
// whose masks name the alpha byte; rows from the bottom up, or from the top
// down (a negative height). Image's alpha goes into the fourth bytes.
inline QByteArray bitmap32(const QImage& Image, bool AlphaMask, bool TopDown = false)
{
    const QImage src = Image.convertToFormat(QImage::Format_ARGB32);
    const int w = src.width(), h = src.height();
    const int header = AlphaMask ? 108 : 40, offset = 14 + header;
    QByteArray b(offset + qsizetype(w) * h * 4, '\0');
    const auto put = [&b](qsizetype at, quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, quint32(b.size()), 4);
    put(10, quint32(offset), 4);
    put(14, quint32(header), 4);
    put(18, quint32(w), 4);
    put(22, TopDown ? quint32(-h) : quint32(h), 4);
    put(26, 1, 2);
    put(28, 32, 2);
    put(30, AlphaMask ? 3 : 0, 4);
    put(34, quint32(w * h * 4), 4);
    if (AlphaMask) {
        put(54, 0x00FF0000u, 4);
        put(58, 0x0000FF00u, 4);
        put(62, 0x000000FFu, 4);
        put(66, 0xFF000000u, 4);
        put(70, 0x73524742u, 4);
    }
    for (int row = 0; row < h; ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(TopDown ? row : h - 1 - row));
        char* out = b.data() + offset + qsizetype(row) * w * 4;
        for (int x = 0; x < w; ++x) {
            out[x * 4] = char(qBlue(line[x]));
            out[x * 4 + 1] = char(qGreen(line[x]));
            out[x * 4 + 2] = char(qRed(line[x]));
            out[x * 4 + 3] = char(qAlpha(line[x]));
        }
    }
    return b;
}

// ---------------------------------------------------------------- damage

inline quint32 bigEndian(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8 |
           quint32(quint8(b[at + 3]));
}

inline void putBigEndian(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * (3 - i)));
}

// Where the data of a PNG's first IDAT chunk starts, and its length.
inline qsizetype firstImageData(const QByteArray& png, quint32* length)
{
    const qsizetype at = png.indexOf("IDAT");
    *length = at >= 4 ? bigEndian(png, at - 4) : 0;
    return at + 4;
}

// Cut off halfway through its first image data.
inline QByteArray truncatedPng(const QByteArray& png)
{
    quint32 length = 0;
    const qsizetype data = firstImageData(png, &length);
    return png.left(data + qsizetype(length / 2));
}

// A byte of its first image data changed, the chunk's checksum left.
inline QByteArray badChecksumPng(QByteArray png)
{
    quint32 length = 0;
    const qsizetype data = firstImageData(png, &length);
    png[data + qsizetype(length / 2)] = char(png[data + qsizetype(length / 2)] ^ 0x5A);
    return png;
}

// Its header made to claim Width x Height, with a valid checksum: the
// data then holds fewer pixels than the header says.
inline QByteArray claimingPng(QByteArray png, quint32 width, quint32 height)
{
    putBigEndian(png, 16, width);
    putBigEndian(png, 20, height);
    const QByteArray ihdr = png.mid(12, 17);
    putBigEndian(png, 29, quint32(crc32(0, reinterpret_cast<const Bytef*>(ihdr.constData()), uInt(ihdr.size()))));
    return png;
}

// ---------------------------------------------------------------- templates

inline QByteArray littleEndian32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

// The value of a picture object's Picture.PropData, as the designer saves
// the picture in a template: the record "Data" of binary value, holding the
// graphic's class name and the file's bytes (a JPEG's after their length).
inline QByteArray picturePropData(const QByteArray& file)
{
    const bool jpeg = file.startsWith("\xFF\xD8");
    const QByteArray className = jpeg ? QByteArrayLiteral("TJPEGImage") : QByteArrayLiteral("TPngImage");
    QByteArray data = char(className.size()) + className;
    if (jpeg)
        data += littleEndian32(quint32(file.size()));
    data += file;
    return (QByteArrayLiteral("\x04" "Data" "\x0A") + littleEndian32(quint32(data.size())) + data).toHex().toUpper();
}

} // namespace testpictures
