#pragma once
// One small picture in every format the platform reads: bitmaps of every
// depth, header and compression, icons, PNGs of every colour type and
// depth, JPEGs. Each shows four quarters, named by letters (top left, top
// right, bottom left, bottom right): 'r' red, 'w' white, 'k' black, 'b'
// blue, 'g' grey, 'c' clear (alpha 0). The bottom left is black in every
// one, the colour a bitmap would key out by its corner; the top right
// white, the colour a picture object keys out by default.

#include "TestPictures.h"

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace pictureformats {

inline QRgb quarterColour(char c)
{
    switch (c) {
    case 'r': return qRgba(255, 0, 0, 255);
    case 'w': return qRgba(255, 255, 255, 255);
    case 'k': return qRgba(0, 0, 0, 255);
    case 'b': return qRgba(0, 0, 255, 255);
    case 'g': return qRgba(128, 128, 128, 255);
    default: return qRgba(0, 0, 0, 0); // 'c'
    }
}

// Side x Side pixels in the four quarters of Quarters.
inline QImage quarters(int Side, const char* Quarters)
{
    QImage image(Side, Side, QImage::Format_ARGB32);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            image.setPixel(x, y, quarterColour(Quarters[(y < Side / 2 ? 0 : 2) + (x < Side / 2 ? 0 : 1)]));
    return image;
}

namespace detail {

inline void put(QByteArray& b, qsizetype at, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
inline void append(QByteArray& b, quint32 v, int bytes)
{
    const qsizetype at = b.size();
    b.resize(at + bytes);
    put(b, at, v, bytes);
}

// The image's colours in order of first meeting, and each pixel's index.
struct Indexed {
    std::vector<QRgb> palette;
    std::vector<int> pixels; // rows top to bottom
};
inline Indexed indexed(const QImage& Image)
{
    Indexed out;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QRgb p = Image.pixel(x, y);
            int i = 0;
            while (i < int(out.palette.size()) && out.palette[size_t(i)] != p)
                ++i;
            if (i == int(out.palette.size()))
                out.palette.push_back(p);
            out.pixels.push_back(i);
        }
    return out;
}

// One bitmap row of Bits per pixel (16 as 5-5-5, or 5-6-5 with Bits565),
// padded to four bytes.
inline QByteArray packedRow(const Indexed& Ix, const QImage& Image, int y, int Bits, bool Bits565)
{
    const int w = Image.width();
    QByteArray row;
    if (Bits <= 8) {
        row.fill('\0', ((w * Bits + 31) / 32) * 4);
        for (int x = 0; x < w; ++x) {
            const int i = Ix.pixels[size_t(y * w + x)];
            const int bit = x * Bits;
            row[bit / 8] = char(quint8(row[bit / 8]) | (i << (8 - Bits - bit % 8)));
        }
        return row;
    }
    for (int x = 0; x < w; ++x) {
        const QRgb p = Image.pixel(x, y);
        if (Bits == 24) {
            row += char(qBlue(p));
            row += char(qGreen(p));
            row += char(qRed(p));
        } else if (Bits565) {
            append(row, quint32((qRed(p) >> 3) << 11 | (qGreen(p) >> 2) << 5 | qBlue(p) >> 3), 2);
        } else {
            append(row, quint32((qRed(p) >> 3) << 10 | (qGreen(p) >> 3) << 5 | qBlue(p) >> 3), 2);
        }
    }
    while (row.size() % 4 != 0)
        row += '\0';
    return row;
}

// Runs of one index each along a row, then the end of the row (RLE8 with
// Bits 8, RLE4 with Bits 4: a run's byte holds the index in both nibbles).
inline QByteArray rleRow(const Indexed& Ix, int Width, int y, int Bits)
{
    QByteArray row;
    for (int x = 0; x < Width;) {
        const int i = Ix.pixels[size_t(y * Width + x)];
        int n = 1;
        while (x + n < Width && n < 255 && Ix.pixels[size_t(y * Width + x + n)] == i)
            ++n;
        row += char(n);
        row += char(Bits == 8 ? i : (i << 4 | i));
        x += n;
    }
    row += '\0';
    row += '\0';
    return row;
}

} // namespace detail

enum class BmpHeader { Core = 12, Info = 40, V4 = 108, V5 = 124 };
enum class BmpPixels { Plain, Bits565, Rle };

// A bitmap file of Image at Bits per pixel (1, 4, 8 with a palette; 16, 24),
// with the given header, as run lengths (4 and 8 bits) or 5-6-5 masks (16
// bits) when asked; rows bottom up, or top down.
inline QByteArray bitmapFile(const QImage& Image, int Bits, BmpHeader Header = BmpHeader::Info,
                             BmpPixels Pixels = BmpPixels::Plain, bool TopDown = false)
{
    const detail::Indexed ix = detail::indexed(Image);
    const int w = Image.width(), h = Image.height();
    const bool core = Header == BmpHeader::Core;
    const int headerSize = int(Header);
    const int colours = Bits <= 8 ? 1 << Bits : 0;
    const bool masks = Pixels == BmpPixels::Bits565;
    const int maskBytes = masks && Header == BmpHeader::Info ? 12 : 0;
    QByteArray pixels;
    for (int row = 0; row < h; ++row) {
        const int y = TopDown ? row : h - 1 - row;
        pixels += Pixels == BmpPixels::Rle ? detail::rleRow(ix, w, y, Bits)
                                           : detail::packedRow(ix, Image, y, Bits, masks);
    }
    if (Pixels == BmpPixels::Rle) {
        pixels += '\0';
        pixels += '\1';
    }
    const int paletteBytes = colours * (core ? 3 : 4);
    const int offset = 14 + headerSize + maskBytes + paletteBytes;
    QByteArray b(offset, '\0');
    b[0] = 'B';
    b[1] = 'M';
    detail::put(b, 2, quint32(offset + pixels.size()), 4);
    detail::put(b, 10, quint32(offset), 4);
    detail::put(b, 14, quint32(headerSize), 4);
    if (core) {
        detail::put(b, 18, quint32(w), 2);
        detail::put(b, 20, quint32(h), 2);
        detail::put(b, 22, 1, 2);
        detail::put(b, 24, quint32(Bits), 2);
    } else {
        detail::put(b, 18, quint32(w), 4);
        detail::put(b, 22, TopDown ? quint32(-h) : quint32(h), 4);
        detail::put(b, 26, 1, 2);
        detail::put(b, 28, quint32(Bits), 2);
        const quint32 compression = Pixels == BmpPixels::Rle ? (Bits == 8 ? 1 : 2) : masks ? 3 : 0;
        detail::put(b, 30, compression, 4);
        detail::put(b, 34, quint32(pixels.size()), 4);
        detail::put(b, 46, quint32(colours), 4);
        if (masks) {
            // After the header, or its first fields.
            const qsizetype at = Header == BmpHeader::Info ? 14 + 40 : 54;
            detail::put(b, at, 0xF800, 4);
            detail::put(b, at + 4, 0x07E0, 4);
            detail::put(b, at + 8, 0x001F, 4);
        }
        if (Header != BmpHeader::Info)
            detail::put(b, 70, 0x73524742u, 4); // sRGB
    }
    for (int i = 0; i < int(ix.palette.size()) && i < colours; ++i) {
        const QRgb p = ix.palette[size_t(i)];
        const qsizetype at = 14 + headerSize + maskBytes + qsizetype(i) * (core ? 3 : 4);
        b[at] = char(qBlue(p));
        b[at + 1] = char(qGreen(p));
        b[at + 2] = char(qRed(p));
    }
    return b + pixels;
}

// An icon of one 32-bit image with its alpha and the mask that goes with it
// (set where the image is clear).
inline QByteArray iconFile(const QImage& Image)
{
    const QImage src = Image.convertToFormat(QImage::Format_ARGB32);
    const int w = src.width(), h = src.height();
    QByteArray xorRows, andRows;
    const int andBytes = ((w + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray mask(andBytes, '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb p = src.pixel(x, y);
            xorRows += char(qBlue(p));
            xorRows += char(qGreen(p));
            xorRows += char(qRed(p));
            xorRows += char(qAlpha(p));
            if (qAlpha(p) == 0)
                mask[x / 8] = char(quint8(mask[x / 8]) | (0x80 >> (x % 8)));
        }
        andRows += mask;
    }
    QByteArray dib(40, '\0');
    detail::put(dib, 0, 40, 4);
    detail::put(dib, 4, quint32(w), 4);
    detail::put(dib, 8, quint32(2 * h), 4);
    detail::put(dib, 12, 1, 2);
    detail::put(dib, 14, 32, 2);
    detail::put(dib, 20, quint32(xorRows.size() + andRows.size()), 4);
    dib += xorRows + andRows;
    QByteArray b(22, '\0');
    detail::put(b, 2, 1, 2);
    detail::put(b, 4, 1, 2);
    b[6] = char(w);
    b[7] = char(h);
    detail::put(b, 10, 1, 2);
    detail::put(b, 12, 32, 2);
    detail::put(b, 14, quint32(dib.size()), 4);
    detail::put(b, 18, 22, 4);
    return b + dib;
}

enum class PngColour { Grey = PNG_COLOR_TYPE_GRAY, GreyAlpha = PNG_COLOR_TYPE_GRAY_ALPHA, Rgb = PNG_COLOR_TYPE_RGB,
                       Rgba = PNG_COLOR_TYPE_RGB_ALPHA, Palette = PNG_COLOR_TYPE_PALETTE };

namespace detail {

inline void pngRows(png_structp png, png_infop info, QByteArray* out, const std::vector<std::vector<png_byte>>* rows,
                    int width, int height, int colourType, int depth, bool interlaced,
                    const std::vector<png_color>* palette, const std::vector<png_byte>* alphas)
{
    if (setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "pictureformats: libpng could not write a picture\n");
        std::abort();
    }
    png_set_write_fn(png, out, testpictures::detail::pngWrite, testpictures::detail::pngFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette->empty())
        png_set_PLTE(png, info, palette->data(), int(palette->size()));
    if (!alphas->empty())
        png_set_tRNS(png, info, alphas->data(), int(alphas->size()), nullptr);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (const std::vector<png_byte>& row : *rows)
            png_write_row(png, row.data());
    png_write_end(png, info);
}

} // namespace detail

// A PNG of Image in the colour type at Depth bits a sample (a palette's
// clear colours go to its transparency chunk), Adam7-interlaced when asked.
inline QByteArray pngFile(const QImage& Image, PngColour Colour, int Depth, bool Interlaced = false)
{
    const int w = Image.width(), h = Image.height();
    const detail::Indexed ix = detail::indexed(Image);
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    if (Colour == PngColour::Palette) {
        for (QRgb p : ix.palette) {
            palette.push_back(png_color{png_byte(qRed(p)), png_byte(qGreen(p)), png_byte(qBlue(p))});
            alphas.push_back(png_byte(qAlpha(p)));
        }
        while (!alphas.empty() && alphas.back() == 255)
            alphas.pop_back();
    }
    const auto sample = [&](std::vector<png_byte>& row, int& bit, int v) {
        // v is 0..255 (an index for a palette); wider samples repeat the byte.
        if (Depth == 16) {
            row.push_back(png_byte(v));
            row.push_back(png_byte(v));
        } else if (Depth == 8) {
            row.push_back(png_byte(v));
        } else {
            const int s = Colour == PngColour::Palette ? v : v >> (8 - Depth);
            if (bit % 8 == 0)
                row.push_back(0);
            row.back() = png_byte(row.back() | (s << (8 - Depth - bit % 8)));
            bit += Depth;
        }
    };
    std::vector<std::vector<png_byte>> rows;
    for (int y = 0; y < h; ++y) {
        std::vector<png_byte> row;
        int bit = 0;
        for (int x = 0; x < w; ++x) {
            const QRgb p = Image.pixel(x, y);
            switch (Colour) {
            case PngColour::Grey: sample(row, bit, qGray(p)); break;
            case PngColour::GreyAlpha:
                sample(row, bit, qGray(p));
                sample(row, bit, qAlpha(p));
                break;
            case PngColour::Rgb:
            case PngColour::Rgba:
                sample(row, bit, qRed(p));
                sample(row, bit, qGreen(p));
                sample(row, bit, qBlue(p));
                if (Colour == PngColour::Rgba)
                    sample(row, bit, qAlpha(p));
                break;
            case PngColour::Palette: sample(row, bit, ix.pixels[size_t(y * w + x)]); break;
            }
        }
        rows.push_back(std::move(row));
    }
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    detail::pngRows(png, info, &out, &rows, w, h, int(Colour), Depth, Interlaced, &palette, &alphas);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG of Image (grey with one component), baseline or progressive (grey
// only: two scans, the least a progressive picture has).
inline QByteArray jpegFile(const QImage& Image, int Components, bool Progressive = false)
{
    return testpictures::detail::writeJpeg(
        Image.width(), Image.height(), Components, 90, Progressive, [&](JDIMENSION y, std::vector<JSAMPLE>& row) {
            for (int x = 0; x < Image.width(); ++x) {
                const QRgb p = Image.pixel(x, int(y));
                if (Components == 1) {
                    row[size_t(x)] = JSAMPLE(qGray(p));
                } else {
                    row[size_t(x) * 3] = JSAMPLE(qRed(p));
                    row[size_t(x) * 3 + 1] = JSAMPLE(qGreen(p));
                    row[size_t(x) * 3 + 2] = JSAMPLE(qBlue(p));
                }
            }
        });
}

// A picture file and the quarters it shows.
struct Format {
    const char* name;
    const char* quarters;
    QByteArray file;
};

// Quarters of 16 pixels: a colour JPEG's blocks of chroma lie inside them.
inline constexpr int kSide = 32;

// The bitmaps: every depth, header and compression.
inline std::vector<Format> bitmapFormats()
{
    const QImage colours = quarters(kSide, "rwkb"), mono = quarters(kSide, "kwkw");
    QImage noAlpha = colours;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            noAlpha.setPixel(x, y, colours.pixel(x, y) & 0x00FFFFFFu);
    return {
        {"1-bit", "kwkw", bitmapFile(mono, 1)},
        {"4-bit", "rwkb", bitmapFile(colours, 4)},
        {"8-bit", "rwkb", bitmapFile(colours, 8)},
        {"RLE4", "rwkb", bitmapFile(colours, 4, BmpHeader::Info, BmpPixels::Rle)},
        {"RLE8", "rwkb", bitmapFile(colours, 8, BmpHeader::Info, BmpPixels::Rle)},
        {"16-bit 5-5-5", "rwkb", bitmapFile(colours, 16)},
        {"16-bit 5-6-5", "rwkb", bitmapFile(colours, 16, BmpHeader::Info, BmpPixels::Bits565)},
        {"24-bit", "rwkb", bitmapFile(colours, 24)},
        {"24-bit top down", "rwkb", bitmapFile(colours, 24, BmpHeader::Info, BmpPixels::Plain, true)},
        {"24-bit core header", "rwkb", bitmapFile(colours, 24, BmpHeader::Core)},
        {"8-bit core header", "rwkb", bitmapFile(colours, 8, BmpHeader::Core)},
        {"24-bit version 5 header", "rwkb", bitmapFile(colours, 24, BmpHeader::V5)},
        {"32-bit without alpha", "rwkb", testpictures::bitmap32(noAlpha, false)},
        {"32-bit with alpha", "rwkc", testpictures::bitmap32(quarters(kSide, "rwkc"), true)},
    };
}

// The PNGs: every colour type, depths of one to sixteen bits, interlaced.
inline std::vector<Format> pngFormats()
{
    const QImage colours = quarters(kSide, "rwkb"), clear = quarters(kSide, "rwkc");
    const QImage grey = quarters(kSide, "gwkg"), greyClear = quarters(kSide, "gwkc"), mono = quarters(kSide, "kwkw");
    return {
        {"grey 1-bit", "kwkw", pngFile(mono, PngColour::Grey, 1)},
        {"grey 8-bit", "gwkg", pngFile(grey, PngColour::Grey, 8)},
        // No grey between: sixteen bits a sample are read as linear light.
        {"grey 16-bit", "kwkw", pngFile(mono, PngColour::Grey, 16)},
        {"grey with alpha", "gwkc", pngFile(greyClear, PngColour::GreyAlpha, 8)},
        {"RGB", "rwkb", pngFile(colours, PngColour::Rgb, 8)},
        {"RGB 16-bit", "rwkb", pngFile(colours, PngColour::Rgb, 16)},
        {"RGBA", "rwkc", pngFile(clear, PngColour::Rgba, 8)},
        {"RGBA 16-bit", "rwkc", pngFile(clear, PngColour::Rgba, 16)},
        {"RGBA interlaced", "rwkc", pngFile(clear, PngColour::Rgba, 8, true)},
        {"palette 8-bit", "rwkb", pngFile(colours, PngColour::Palette, 8)},
        {"palette 4-bit with a clear colour", "rwkc", pngFile(clear, PngColour::Palette, 4)},
        {"palette 2-bit interlaced", "rwkb", pngFile(colours, PngColour::Palette, 2, true)},
    };
}

// The JPEGs and an icon.
inline std::vector<Format> otherFormats()
{
    const QImage colours = quarters(kSide, "rwkb");
    return {
        {"JPEG", "rwkb", jpegFile(colours, 3)},
        {"JPEG grey", "gwkg", jpegFile(quarters(kSide, "gwkg"), 1)},
        {"JPEG grey progressive", "gwkg", jpegFile(quarters(kSide, "gwkg"), 1, true)},
        {"icon 32-bit", "rwkb", iconFile(colours)},
        {"icon 32-bit with alpha", "rwkc", iconFile(quarters(kSide, "rwkc"))},
    };
}

} // namespace pictureformats
