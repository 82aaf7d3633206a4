// JPEG through libjpeg, PNG through libpng, icons (PNG or DIB entries).

#include "Exceptions.h"
#include "Graphics.h"

#include <QBuffer>

#include <csetjmp>
#include <cstdio>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "JpegCodec.h"

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace plat {

namespace {

// A header can claim any size; the pixels of a picture we accept stay within
// the limit Qt's own image reader keeps (BMP and icon colour parts go there).
constexpr qint64 kMaxPictureBytes = 256LL * 1024 * 1024;

bool plausibleSize(quint32 width, quint32 height)
{
    return width > 0 && height > 0 && width <= 65535 && height <= 65535
           && qint64(width) * qint64(height) * 4 <= kMaxPictureBytes;
}

// The message of a decoding its hook stopped; the C++ side raises EAbort for it.
constexpr char kStopped[] = "stopped";

// Asked every so many rows, so that asking costs nothing beside the rows.
bool stopAtRow(unsigned row)
{
    constexpr unsigned kRowsBetweenQuestions = 64;
    return row % kRowsBetweenQuestions == 0 && !DecodingGoesOn();
}

void raiseIfStopped(const char* message)
{
    if (std::strcmp(message, kStopped) == 0)
        throw EAbort(QStringLiteral("Operation aborted"));
}

// ---------------------------------------------------------------- JPEG

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

void jpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void jpegSilence(j_common_ptr, int) {}

// A picture cut short decodes as grey: report it as damaged instead.
void jpegWarning(j_common_ptr cinfo, int level)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        err->truncated = true;
}

// Kept free of C++ objects with destructors between setjmp and longjmp.
bool decodeJpegInto(const QByteArray& bytes, QImage* out, char* message)
{
    jpeg_decompress_struct cinfo;
    JpegError jerr;
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = jpegErrorExit;
    jerr.mgr.emit_message = jpegWarning;
    jerr.message[0] = 0;
    jerr.truncated = false;
    if (setjmp(jerr.jump)) {
        std::memcpy(message, jerr.message, sizeof jerr.message);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), (unsigned long)bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    // Before decompressing: a progressive picture buffers all of itself at the start.
    if (!plausibleSize(cinfo.image_width, cinfo.image_height)) {
        std::strcpy(message, "picture too large");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width == 0 || cinfo.output_height == 0 || cinfo.output_width > 65535
        || cinfo.output_height > 65535) {
        std::strcpy(message, "bad size");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    *out = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
    if (out->isNull()) {
        std::strcpy(message, "picture too large");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Allocated by libjpeg, so that an error's longjmp leaks nothing.
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * JDIMENSION(cinfo.output_components), 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        if (stopAtRow(unsigned(y))) {
            std::strcpy(message, kStopped);
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
        unsigned char* rp = row[0];
        jpeg_read_scanlines(&cinfo, row, 1);
        auto* dst = reinterpret_cast<QRgb*>(out->scanLine(y));
        for (unsigned x = 0; x < cinfo.output_width; ++x) {
            if (cmyk) {
                // Adobe writes inverted CMYK.
                const int c = rp[x * 4], m = rp[x * 4 + 1], yy = rp[x * 4 + 2], k = rp[x * 4 + 3];
                dst[x] = qRgb(c * k / 255, m * k / 255, yy * k / 255);
            } else {
                dst[x] = qRgb(rp[x * 3], rp[x * 3 + 1], rp[x * 3 + 2]);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (jerr.truncated) {
        std::strcpy(message, "Premature end of JPEG file");
        return false;
    }
    return true;
}

bool encodeJpegInto(const QImage& image, int quality, unsigned char** buffer, unsigned long* size, char* message)
{
    jpeg_compress_struct cinfo;
    JpegError jerr;
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = jpegErrorExit;
    jerr.mgr.emit_message = jpegSilence;
    if (setjmp(jerr.jump)) {
        std::memcpy(message, jerr.message, sizeof jerr.message);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, buffer, size);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    // The image's own 32-bit pixels go in as they lie in memory; the
    // library skips the fourth byte.
    cinfo.input_components = 4;
    cinfo.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// ---------------------------------------------------------------- PNG

// ---------------------------------------------------------------- large PNG

// A PNG of more pixels than the limit, read row by row and shrunk as it is
// read: each block of Factor x Factor pixels becomes the average of its
// colours. Kept free of C++ objects with destructors between setjmp and
// longjmp; the caller owns every buffer.
struct LargePng {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const png_byte* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    char message[200] = {};
};

void largePngRead(png_structp png, png_bytep out, size_t length)
{
    auto* r = static_cast<LargePng*>(png_get_io_ptr(png));
    if (length > r->size - r->at)
        png_error(png, "Read Error");
    std::memcpy(out, r->data + r->at, length);
    r->at += length;
}

void largePngError(png_structp png, png_const_charp message)
{
    auto* r = static_cast<LargePng*>(png_get_error_ptr(png));
    std::snprintf(r->message, sizeof r->message, "%s", message);
    png_longjmp(png, 1);
}

void largePngWarning(png_structp, png_const_charp) {}

// The header, with the transformations to 8-bit BGRA set; false (and the
// message) when it cannot be read.
bool largePngHeader(LargePng& r, png_uint_32* width, png_uint_32* height, int* interlace)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_set_read_fn(r.png, &r, largePngRead);
    png_read_info(r.png, r.info);
    int depth = 0, color = 0;
    png_get_IHDR(r.png, r.info, width, height, &depth, &color, interlace, nullptr, nullptr);
    png_set_expand(r.png);
    png_set_strip_16(r.png);
    png_set_gray_to_rgb(r.png);
    if (!(color & PNG_COLOR_MASK_ALPHA) && !png_get_valid(r.png, r.info, PNG_INFO_tRNS))
        png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(r.png);
    png_read_update_info(r.png, r.info);
    return png_get_rowbytes(r.png, r.info) == size_t(*width) * 4;
}

// Reads every row into Row and adds it to the sums of its block row; each
// full block row is written as averages into the output's scan line.
bool largePngRows(LargePng& r, png_uint_32 width, png_uint_32 height, unsigned factor, png_bytep row,
                  quint32* sums, unsigned char* out, qsizetype outStride, unsigned outWidth)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    for (png_uint_32 y = 0; y < height; ++y) {
        if (stopAtRow(y)) {
            std::snprintf(r.message, sizeof r.message, "%s", kStopped);
            return false;
        }
        png_read_row(r.png, row, nullptr);
        for (png_uint_32 x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                sums[(x / factor) * 4 + c] += row[x * 4 + c];
        if ((y + 1) % factor != 0 && y + 1 != height)
            continue;
        const unsigned rows = y % factor + 1;
        unsigned char* line = out + qsizetype(y / factor) * outStride;
        for (unsigned ox = 0; ox < outWidth; ++ox) {
            const unsigned columns = std::min<png_uint_32>(factor, width - ox * factor);
            for (int c = 0; c < 4; ++c) {
                line[ox * 4 + c] = (unsigned char)((sums[ox * 4 + c] + rows * columns / 2) / (rows * columns));
                sums[ox * 4 + c] = 0;
            }
        }
    }
    png_read_end(r.png, nullptr);
    return true;
}

// A picture beyond the limit is read at a whole fraction of its size that
// fits within it: no output needs more of it (16000 pixels a side is over
// 600 dpi across a sheet of A3), and it keeps its own size to be placed by.
// An interlaced picture needs all of its rows at once and is refused.
QImage decodeLargePng(const QByteArray& bytes, quint32 width, quint32 height)
{
    LargePng r;
    r.data = reinterpret_cast<const png_byte*>(bytes.constData());
    r.size = size_t(bytes.size());
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, largePngError, largePngWarning);
    if (!r.png)
        throw EOutOfMemory(QStringLiteral("Out of memory"));
    r.info = png_create_info_struct(r.png);
    struct Free {
        LargePng& r;
        ~Free() { png_destroy_read_struct(&r.png, r.info ? &r.info : nullptr, nullptr); }
    } free{r};
    if (!r.info)
        throw EOutOfMemory(QStringLiteral("Out of memory"));
    png_uint_32 w = 0, h = 0;
    int interlace = 0;
    if (!largePngHeader(r, &w, &h, &interlace))
        throw EInvalidGraphic(QStringLiteral("PNG image is not valid: %1").arg(QString::fromLatin1(r.message)));
    if (w != width || h != height || interlace != PNG_INTERLACE_NONE)
        throw EInvalidGraphic(QStringLiteral("PNG image is not valid: picture too large"));
    unsigned factor = 2;
    while (!plausibleSize((w + factor - 1) / factor, (h + factor - 1) / factor))
        ++factor;
    const unsigned outWidth = (w + factor - 1) / factor, outHeight = (h + factor - 1) / factor;
    QImage out(int(outWidth), int(outHeight), QImage::Format_ARGB32);
    if (out.isNull())
        throw EInvalidGraphic(QStringLiteral("PNG image is not valid: picture too large"));
    std::vector<png_byte> row(size_t(w) * 4);
    std::vector<quint32> sums(size_t(outWidth) * 4, 0);
    if (!largePngRows(r, w, h, factor, row.data(), sums.data(), out.bits(), out.bytesPerLine(), outWidth)) {
        raiseIfStopped(r.message);
        throw EInvalidGraphic(QStringLiteral("PNG image is not valid: %1").arg(QString::fromLatin1(r.message)));
    }
    return out;
}

QImage decodePng(const QByteArray& bytes, QSize* size = nullptr)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.constData(), size_t(bytes.size()))) {
        const QString msg = QString::fromLatin1(img.message);
        png_image_free(&img);
        throw EInvalidGraphic(QStringLiteral("PNG image is not valid: %1").arg(msg));
    }
    if (size)
        *size = QSize(int(img.width), int(img.height));
    if (!plausibleSize(img.width, img.height)) {
        const quint32 width = img.width, height = img.height;
        png_image_free(&img);
        if (!size || width > quint32(INT_MAX) || height > quint32(INT_MAX))
            throw EInvalidGraphic(QStringLiteral("PNG image is not valid: picture too large"));
        return decodeLargePng(bytes, width, height);
    }
    img.format = PNG_FORMAT_BGRA; // the memory order of QImage::Format_ARGB32 on little-endian machines
    QImage out(int(img.width), int(img.height), QImage::Format_ARGB32);
    if (out.isNull()) {
        png_image_free(&img);
        throw EInvalidGraphic(QStringLiteral("PNG image is not valid: picture too large"));
    }
    if (!png_image_finish_read(&img, nullptr, out.bits(), png_int_32(out.bytesPerLine()), nullptr)) {
        const QString msg = QString::fromLatin1(img.message);
        png_image_free(&img);
        throw EInvalidGraphic(QStringLiteral("PNG image is not valid: %1").arg(msg));
    }
    return out;
}

QByteArray encodePng(const QImage& image)
{
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(src.width());
    img.height = png_uint_32(src.height());
    img.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, src.constBits(), png_int_32(src.bytesPerLine()),
                                   nullptr))
        throw EInvalidGraphicOperation(QStringLiteral("Cannot write the PNG image"));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, src.constBits(), png_int_32(src.bytesPerLine()),
                                   nullptr))
        throw EInvalidGraphicOperation(QStringLiteral("Cannot write the PNG image"));
    out.resize(qsizetype(size));
    return out;
}

// ---------------------------------------------------------------- icon

quint16 le16(const QByteArray& b, qsizetype i) { return quint16(quint8(b[i]) | (quint8(b[i + 1]) << 8)); }
quint32 le32(const QByteArray& b, qsizetype i) { return quint32(le16(b, i)) | (quint32(le16(b, i + 2)) << 16); }

void put16(QByteArray& b, qsizetype i, quint32 v)
{
    b[i] = char(v & 0xFF);
    b[i + 1] = char((v >> 8) & 0xFF);
}
void put32(QByteArray& b, qsizetype i, quint32 v)
{
    put16(b, i, v & 0xFFFF);
    put16(b, i + 2, v >> 16);
}

// An icon entry's DIB: colour bitmap of height/2 rows followed by a 1-bit
// AND mask. Qt's BMP reader decodes the colour part once given a file header.
QImage decodeIconDib(const QByteArray& dib)
{
    if (dib.size() < 40)
        throw EInvalidGraphic(QStringLiteral("Icon image is not valid"));
    const quint32 headerSize = le32(dib, 0);
    const int width = int(le32(dib, 4));
    const int height2 = int(le32(dib, 8));
    const int bitCount = le16(dib, 14);
    quint32 colorsUsed = le32(dib, 32);
    if (headerSize < 40 || headerSize > quint32(dib.size()) || width <= 0 || width > 1024 || height2 <= 0
        || height2 > 2048)
        throw EInvalidGraphic(QStringLiteral("Icon image is not valid"));
    const int height = height2 / 2;
    if (bitCount <= 8 && (colorsUsed == 0 || colorsUsed > (1u << bitCount)))
        colorsUsed = 1u << bitCount;
    const quint32 paletteBytes = bitCount <= 8 ? colorsUsed * 4 : 0;
    QByteArray dibCopy = dib;
    put32(dibCopy, 8, quint32(height));
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    put32(file, 2, quint32(14 + dibCopy.size()));
    put32(file, 10, 14 + headerSize + paletteBytes);
    file += dibCopy;
    QImage color;
    if (!color.loadFromData(file, "BMP") || color.isNull())
        throw EInvalidGraphic(QStringLiteral("Icon image is not valid"));
    QImage out = color.convertToFormat(QImage::Format_ARGB32);
    if (bitCount == 32) {
        // 32-bit entries carry alpha; an all-zero alpha means the mask decides.
        bool anyAlpha = false;
        for (int y = 0; y < height && !anyAlpha; ++y)
            for (int x = 0; x < width; ++x)
                if (qAlpha(reinterpret_cast<const QRgb*>(out.constScanLine(y))[x]) != 0) {
                    anyAlpha = true;
                    break;
                }
        if (anyAlpha)
            return out;
        out = color.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
    }
    const qsizetype colorStride = ((qsizetype(width) * bitCount + 31) / 32) * 4;
    const qsizetype maskOffset = headerSize + paletteBytes + colorStride * height;
    const qsizetype maskStride = ((width + 31) / 32) * 4;
    if (maskOffset + maskStride * height <= dib.size()) {
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const quint8*>(dib.constData() + maskOffset + maskStride * (height - 1 - y));
            auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < width; ++x)
                if (row[x / 8] & (0x80 >> (x % 8)))
                    dst[x] = qRgba(0, 0, 0, 0);
        }
    }
    return out;
}

QImage decodeIcon(const QByteArray& bytes)
{
    if (bytes.size() < 6 || le16(bytes, 0) != 0 || (le16(bytes, 2) != 1 && le16(bytes, 2) != 2))
        throw EInvalidGraphic(QStringLiteral("Icon image is not valid"));
    const int count = le16(bytes, 4);
    if (count <= 0 || 6 + qsizetype(count) * 16 > bytes.size())
        throw EInvalidGraphic(QStringLiteral("Icon image is not valid"));
    // The largest entry, and at equal size the one with the most colours.
    int best = -1;
    int bestArea = -1, bestBits = -1;
    for (int i = 0; i < count; ++i) {
        const qsizetype e = 6 + qsizetype(i) * 16;
        int w = quint8(bytes[e]) ? quint8(bytes[e]) : 256;
        int h = quint8(bytes[e + 1]) ? quint8(bytes[e + 1]) : 256;
        int bits = le16(bytes, e + 6);
        if (w * h > bestArea || (w * h == bestArea && bits > bestBits)) {
            best = i;
            bestArea = w * h;
            bestBits = bits;
        }
    }
    const qsizetype e = 6 + qsizetype(best) * 16;
    const quint32 size = le32(bytes, e + 8);
    const quint32 offset = le32(bytes, e + 12);
    if (offset >= quint32(bytes.size()) || size > quint32(bytes.size()) - offset || size < 8)
        throw EInvalidGraphic(QStringLiteral("Icon image is not valid"));
    const QByteArray data = bytes.mid(offset, size);
    if (data.startsWith(QByteArray::fromHex("89504E470D0A1A0A")))
        return decodePng(data);
    return decodeIconDib(data);
}

} // namespace

void TJPEGImage::LoadFromBytes(const QByteArray& bytes)
{
    takeDecoding(SharedDecoding(GraphicClassName(), bytes, [](const QByteArray& b) {
        DecodedPicture decoded;
        char message[JMSG_LENGTH_MAX] = {};
        if (b.size() < 4 || !decodeJpegInto(b, &decoded.image, message)) {
            raiseIfStopped(message);
            throw EInvalidGraphic(QStringLiteral("JPEG error: %1").arg(QString::fromLatin1(message)));
        }
        return decoded;
    }));
    Changed();
}

QByteArray EncodeJpeg(const QImage& image, int quality)
{
    const QImage src = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok = !src.isNull() && encodeJpegInto(src, std::clamp(quality, 0, 100), &buffer, &size, message);
    QByteArray bytes = ok ? QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size)) : QByteArray();
    std::free(buffer);
    if (!ok)
        throw EInvalidGraphicOperation(QStringLiteral("JPEG error: %1").arg(QString::fromLatin1(message)));
    return bytes;
}

void TJPEGImage::CompressFrom(const QImage& image, int quality)
{
    LoadFromBytes(EncodeJpeg(image, quality));
}

void TPngImage::LoadFromBytes(const QByteArray& bytes)
{
    takeDecoding(SharedDecoding(GraphicClassName(), bytes, [](const QByteArray& b) {
        DecodedPicture decoded;
        decoded.image = decodePng(b, &decoded.size);
        return decoded;
    }));
    Changed();
}

void TPngImage::EncodeFrom(const QImage& image)
{
    if (image.isNull())
        throw EInvalidGraphicOperation(QStringLiteral("Cannot write an empty PNG image"));
    LoadFromBytes(encodePng(image));
}

void TIcon::LoadFromBytes(const QByteArray& bytes)
{
    takeDecoding(SharedDecoding(GraphicClassName(), bytes, [](const QByteArray& b) {
        DecodedPicture decoded;
        decoded.image = decodeIcon(b);
        return decoded;
    }));
    SetTransparent(true);
    Changed();
}

} // namespace plat
