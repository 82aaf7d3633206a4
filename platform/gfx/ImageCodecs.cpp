// JPEG through libjpeg, PNG through libpng, icons (PNG or DIB entries).

#include "BitmapCodec.h"
#include "Exceptions.h"
#include "Graphics.h"

#include <QBuffer>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cmath>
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

constexpr quint32 kMaxPictureSide = 65535;

// Whether a picture of that size fits the limit, each of its pixels
// costing BytesPerPixel while it is read.
bool fitsLimit(quint64 width, quint64 height, quint64 bytesPerPixel = 4)
{
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide
           && width * height * bytesPerPixel <= quint64(kMaxPictureBytes);
}

bool plausibleSize(quint32 width, quint32 height)
{
    return fitsLimit(width, height);
}

// The least whole factor from First up by which a picture of that size,
// shrunk, fits the limit.
unsigned reductionFor(quint64 width, quint64 height, quint64 bytesPerPixel, unsigned first = 2)
{
    unsigned factor = std::max(first, 1u);
    while (!fitsLimit((width + factor - 1) / factor, (height + factor - 1) / factor, bytesPerPixel))
        ++factor;
    return factor;
}

// ---------------------------------------------------------------- reduced reading

// A picture beyond the limit is read at a whole fraction of its size that
// fits within it: no output needs more of it (16000 pixels a side is over
// 600 dpi across a sheet of A3), and it keeps its own size to be placed by.
// Its rows come one by one, each block of Factor x Factor pixels becoming
// the average of its colours. The sums are kept for one row of blocks at a
// time, or for all of them when the rows come in passes over the whole
// picture (an interlaced PNG). Kept apart from the readers' setjmp frames,
// which only call it.
class BlockAverage {
public:
    BlockAverage(quint32 width, quint32 height, unsigned factor, bool allRows)
        : m_width(width), m_height(height), m_factor(factor), m_allRows(allRows),
          m_outWidth((width + factor - 1) / factor), m_outHeight((height + factor - 1) / factor)
    {
    }

    // False when there is no memory for it.
    bool start(QImage::Format format)
    {
        m_out = QImage(int(m_outWidth), int(m_outHeight), format);
        if (m_out.isNull())
            return false;
        if (m_factor > 1) {
            // Zeroed by the allocator: the pages of a large block come zeroed.
            const size_t count = size_t(m_outWidth) * 4 * (m_allRows ? m_outHeight : 1);
            m_sums.reset(static_cast<quint32*>(std::calloc(count, sizeof(quint32))));
            if (!m_sums) {
                m_out = QImage();
                return false;
            }
        }
        return true;
    }

    // Count 8-bit BGRA pixels of row Y, at columns X0, X0 + Step, ...
    void add(quint32 y, const uchar* bgra, quint32 count, quint32 x0 = 0, quint32 step = 1)
    {
        if (m_factor == 1) {
            uchar* line = m_out.scanLine(int(y)) + size_t(x0) * 4;
            if (step == 1)
                std::memcpy(line, bgra, size_t(count) * 4);
            else
                for (quint32 i = 0; i < count; ++i)
                    std::memcpy(line + size_t(i) * step * 4, bgra + size_t(i) * 4, 4);
            return;
        }
        quint32* s = m_sums.get() + (m_allRows ? size_t(y / m_factor) * m_outWidth * 4 : 0) +
                     size_t(x0 / m_factor) * 4;
        quint32 edge = (x0 / m_factor + 1) * m_factor; // where the next block starts
        // The pixels of one block are summed apart and added to its sums at once.
        const uchar* p = bgra;
        const uchar* const end = bgra + size_t(count) * 4;
        quint32 x = x0;
        while (p != end) {
            quint32 b = 0, g = 0, r = 0, a = 0;
            for (; p != end && x < edge; p += 4, x += step) {
                b += p[0];
                g += p[1];
                r += p[2];
                a += p[3];
            }
            s[0] += b;
            s[1] += g;
            s[2] += r;
            s[3] += a;
            while (x >= edge) {
                edge += m_factor;
                s += 4;
            }
        }
    }

    // Row Y is complete: the row of blocks it ends is written.
    void rowDone(quint32 y)
    {
        if (m_factor > 1 && !m_allRows && ((y + 1) % m_factor == 0 || y + 1 == m_height))
            write(y / m_factor, m_sums.get());
    }

    // Every row is in: the blocks not yet written are.
    QImage finish()
    {
        if (m_factor > 1 && m_allRows)
            for (quint32 oy = 0; oy < m_outHeight; ++oy)
                write(oy, m_sums.get() + size_t(oy) * m_outWidth * 4);
        m_sums.reset();
        return std::move(m_out);
    }

private:
    void write(quint32 oy, quint32* sums)
    {
        const quint32 rows = std::min<quint32>(m_factor, m_height - oy * m_factor);
        uchar* line = m_out.scanLine(int(oy));
        for (quint32 ox = 0; ox < m_outWidth; ++ox) {
            const quint32 n = rows * std::min<quint32>(m_factor, m_width - ox * m_factor);
            for (int c = 0; c < 4; ++c) {
                quint32& sum = sums[size_t(ox) * 4 + c];
                line[size_t(ox) * 4 + c] = uchar((sum + n / 2) / n);
                sum = 0;
            }
        }
    }

    quint32 m_width, m_height;
    unsigned m_factor;
    bool m_allRows;
    quint32 m_outWidth, m_outHeight;
    struct Free {
        void operator()(quint32* p) const { std::free(p); }
    };
    std::unique_ptr<quint32[], Free> m_sums;
    QImage m_out;
};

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
    char truncation[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void jpegSilence(j_common_ptr, int) {}

// A picture cut short decodes as grey: report it as damaged instead. So is
// one whose data ends before the rows its frame claims.
void jpegWarning(j_common_ptr cinfo, int level)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    const int code = cinfo->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) && !err->truncated) {
        err->truncated = true;
        (*cinfo->err->format_message)(cinfo, err->truncation);
    }
}

// A progressive picture keeps all of its coefficients while it is read, at
// whatever scale (two bytes for each pixel of each component): beyond this
// the library refuses it rather than taking the machine's memory.
constexpr long kMaxJpegWorkBytes = 4 * long(kMaxPictureBytes);

// The steps of reading are kept free of C++ objects with destructors
// between setjmp and longjmp: the caller owns the library's structures and
// the rows' receiver.

// The header, and the scale the library decodes at: the whole picture, or
// a half, a quarter or an eighth of it for one beyond the limit.
bool jpegHeader(jpeg_decompress_struct& cinfo, JpegError& jerr, const QByteArray& bytes, char* message)
{
    if (setjmp(jerr.jump)) {
        std::memcpy(message, jerr.message, sizeof jerr.message);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxJpegWorkBytes;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), (unsigned long)bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_calc_output_dimensions(&cinfo);
    for (const unsigned denominator : {2u, 4u, 8u}) {
        if (plausibleSize(cinfo.output_width, cinfo.output_height))
            break;
        cinfo.scale_num = 1;
        cinfo.scale_denom = denominator;
        jpeg_calc_output_dimensions(&cinfo);
    }
    return true;
}

// Every row, as 8-bit BGRA, to Out.
bool jpegRows(jpeg_decompress_struct& cinfo, JpegError& jerr, BlockAverage& out, char* message)
{
    if (setjmp(jerr.jump)) {
        std::memcpy(message, jerr.message, sizeof jerr.message);
        return false;
    }
    const JDIMENSION width = cinfo.output_width, height = cinfo.output_height;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != width || cinfo.output_height != height || cinfo.output_components != 4) {
        std::strcpy(message, "bad size");
        return false;
    }
    // Allocated by libjpeg, so that an error's longjmp leaks nothing.
    const auto common = reinterpret_cast<j_common_ptr>(&cinfo);
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(common, JPOOL_IMAGE, width * 4, 1);
    const bool cmyk = cinfo.out_color_space == JCS_CMYK;
    JSAMPARRAY bgra = cmyk ? (*cinfo.mem->alloc_sarray)(common, JPOOL_IMAGE, width * 4, 1) : row;
    while (cinfo.output_scanline < height) {
        const quint32 y = cinfo.output_scanline;
        if (stopAtRow(y)) {
            std::strcpy(message, kStopped);
            return false;
        }
        jpeg_read_scanlines(&cinfo, row, 1);
        if (cmyk) {
            const unsigned char* in = row[0];
            unsigned char* p = bgra[0];
            for (JDIMENSION x = 0; x < width; ++x, in += 4, p += 4) {
                // Adobe writes inverted CMYK.
                const int k = in[3];
                p[0] = uchar(in[2] * k / 255);
                p[1] = uchar(in[1] * k / 255);
                p[2] = uchar(in[0] * k / 255);
                p[3] = 0xFF;
            }
        }
        out.add(y, bgra[0], width);
        out.rowDone(y);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

// A picture beyond the limit is decoded by the library at an eighth of its
// size at the least and averaged further while that is still too large;
// Size is the picture's own.
bool decodeJpegInto(const QByteArray& bytes, QImage* out, QSize* size, char* message)
{
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegError jerr;
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = jpegErrorExit;
    jerr.mgr.emit_message = jpegWarning;
    jerr.message[0] = 0;
    jerr.truncated = false;
    struct Destroy {
        jpeg_decompress_struct& cinfo;
        ~Destroy() { jpeg_destroy_decompress(&cinfo); }
    } destroy{cinfo};
    if (!jpegHeader(cinfo, jerr, bytes, message))
        return false;
    const quint32 width = cinfo.output_width, height = cinfo.output_height;
    const unsigned factor = plausibleSize(width, height) ? 1 : reductionFor(width, height, 4);
    BlockAverage rows(width, height, factor, false);
    if (!rows.start(QImage::Format_RGB32)) {
        std::strcpy(message, "picture too large");
        return false;
    }
    if (!jpegRows(cinfo, jerr, rows, message)) {
        if (jerr.mgr.msg_code == JERR_NO_BACKING_STORE)
            std::snprintf(message, JMSG_LENGTH_MAX,
                          "picture too large (a progressive picture needs over %ld MB to read)",
                          kMaxJpegWorkBytes / (1024 * 1024));
        return false;
    }
    if (jerr.truncated) {
        std::memcpy(message, jerr.truncation, sizeof jerr.truncation);
        return false;
    }
    *out = rows.finish();
    *size = QSize(int(cinfo.image_width), int(cinfo.image_height));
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

// A PNG read row by row into a BlockAverage (one of more pixels than the
// limit, or of 16-bit samples).
// The reading steps are kept free of C++ objects with destructors between
// setjmp and longjmp; the caller owns every buffer.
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

// Reads every row into Row and hands it to Out. An interlaced picture's
// seven passes are reduced pictures of their own, each a grid of its
// pixels, read as they are: together they hold each pixel once.
bool largePngRows(LargePng& r, png_uint_32 width, png_uint_32 height, bool interlaced, png_bytep row,
                  BlockAverage& out)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    unsigned read = 0; // rows of every pass, for the question whether to go on
    if (!interlaced) {
        for (png_uint_32 y = 0; y < height; ++y) {
            if (stopAtRow(read++)) {
                std::snprintf(r.message, sizeof r.message, "%s", kStopped);
                return false;
            }
            png_read_row(r.png, row, nullptr);
            out.add(y, row, width);
            out.rowDone(y);
        }
    } else {
        for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
            const png_uint_32 columns = PNG_PASS_COLS(width, pass), rows = PNG_PASS_ROWS(height, pass);
            if (columns == 0 || rows == 0)
                continue; // the library skips an empty pass
            for (png_uint_32 i = 0; i < rows; ++i) {
                if (stopAtRow(read++)) {
                    std::snprintf(r.message, sizeof r.message, "%s", kStopped);
                    return false;
                }
                png_read_row(r.png, row, nullptr);
                out.add(PNG_ROW_FROM_PASS_ROW(i, pass), row, columns, PNG_PASS_START_COL(pass),
                        1u << PNG_PASS_COL_SHIFT(pass));
            }
        }
    }
    png_read_end(r.png, nullptr);
    return true;
}

// A PNG read row by row, its samples of 16 bits taken by their high bytes;
// with Reduce, at a whole fraction of its size. An interlaced picture's sums
// are kept for all of its blocks at once (four 32-bit sums a pixel of the
// reduced picture), within half the limit: it is reduced further than one
// read a row of blocks at a time (a 16000 x 16000 picture to 2667 x 2667,
// over 300 dpi across a sheet of A4).
QImage decodePngRows(const QByteArray& bytes, quint32 width, quint32 height, bool reduce)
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
    const bool interlaced = interlace != PNG_INTERLACE_NONE;
    if (w != width || h != height)
        throw EInvalidGraphic(QStringLiteral("PNG image is not valid: picture too large"));
    constexpr quint64 kSumBytes = 2 * 4 * sizeof(quint32);
    BlockAverage out(w, h, reduce ? reductionFor(w, h, interlaced ? kSumBytes : 4) : 1, interlaced);
    if (!out.start(QImage::Format_ARGB32))
        throw EInvalidGraphic(QStringLiteral("PNG image is not valid: picture too large"));
    std::vector<png_byte> row(size_t(w) * 4);
    if (!largePngRows(r, w, h, interlaced, row.data(), out)) {
        raiseIfStopped(r.message);
        throw EInvalidGraphic(QStringLiteral("PNG image is not valid: %1").arg(QString::fromLatin1(r.message)));
    }
    return out.finish();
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
        return decodePngRows(bytes, width, height, true);
    }
    // The reader above would take 16-bit samples for linear light (without
    // a gamma of their own) and show mid-tones too light: they are read as
    // other readers read them, and as a picture beyond the limit is read.
    if (img.format & PNG_FORMAT_FLAG_LINEAR) {
        const quint32 width = img.width, height = img.height;
        png_image_free(&img);
        return decodePngRows(bytes, width, height, false);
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

// ---------------------------------------------------------------- bitmap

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

// Bitmap files and the bitmaps of icon entries are read here, not by Qt's
// reader, which shifts the channels of a 16-bit bitmap instead of scaling
// them (its white comes out 248, 252, 248), refuses a picture above its
// allocation limit (128 MB: a page scanned at 600 dpi), reads no alpha from
// the colour rows of an icon entry and takes rows cut short.

constexpr quint32 kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitFields = 3, kBiAlphaBitFields = 6;
constexpr quint32 kCoreHeader = 12, kInfoHeader = 40, kOs2Header = 64;

// One channel of a pixel by its mask, scaled to the full 0-255.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    quint32 max = 0; // the mask's value shifted down

    explicit Channel(quint32 m = 0) : mask(m)
    {
        if (m == 0)
            return;
        while (!(m & 1u)) {
            m >>= 1;
            ++shift;
        }
        max = m;
    }
    uchar of(quint32 pixel) const
    {
        return uchar((quint64((pixel & mask) >> shift) * 255 + max / 2) / max);
    }
};

struct Dib {
    quint32 headerSize = 0;
    quint32 width = 0, rows = 0; // rows of colour pixels
    bool topDown = false;
    int bits = 0;
    quint32 compression = kBiRgb;
    quint32 masks[4] = {}; // red, green, blue, alpha
    std::vector<QRgb> palette;
    qsizetype after = 0; // where the header, its masks and its palette end
};

// The header of a bitmap at At (its info header). An icon entry's header
// counts the rows of its colour bitmap and of its mask together.
Dib readDib(const QByteArray& b, qsizetype at, bool iconEntry, const QString& invalid)
{
    const auto need = [&](qsizetype n) {
        if (n < 0 || at + n > b.size())
            throw EInvalidGraphic(invalid);
    };
    need(4);
    Dib d;
    d.headerSize = le32(b, at);
    qint64 width = 0, height = 0;
    quint32 colorsUsed = 0;
    if (d.headerSize == kCoreHeader) {
        need(kCoreHeader);
        width = le16(b, at + 4);
        height = le16(b, at + 6);
        d.bits = le16(b, at + 10);
    } else if (d.headerSize >= kInfoHeader && d.headerSize <= 0x10000) {
        need(d.headerSize);
        width = qint32(le32(b, at + 4));
        height = qint32(le32(b, at + 8));
        d.bits = le16(b, at + 14);
        d.compression = le32(b, at + 16);
        colorsUsed = le32(b, at + 32);
    } else {
        throw EInvalidGraphic(invalid);
    }
    d.topDown = height < 0;
    const qint64 rows = (height < 0 ? -height : height) / (iconEntry ? 2 : 1);
    if (width <= 0 || rows <= 0 || width > INT_MAX || rows > INT_MAX)
        throw EInvalidGraphic(invalid);
    d.width = quint32(width);
    d.rows = quint32(rows);
    const bool indexed = d.bits == 1 || d.bits == 2 || d.bits == 4 || d.bits == 8;
    const bool bitFields = d.compression == kBiBitFields || d.compression == kBiAlphaBitFields;
    const bool valid = (d.compression == kBiRgb && (indexed || d.bits == 16 || d.bits == 24 || d.bits == 32))
                       || (d.compression == kBiRle8 && d.bits == 8) || (d.compression == kBiRle4 && d.bits == 4)
                       || (bitFields && (d.bits == 16 || d.bits == 32));
    if (!valid || (d.topDown && (d.compression == kBiRle8 || d.compression == kBiRle4)))
        throw EInvalidGraphic(invalid);

    d.after = at + d.headerSize;
    if (d.bits == 16) {
        d.masks[0] = 0x7C00;
        d.masks[1] = 0x03E0;
        d.masks[2] = 0x001F;
    } else if (d.bits == 32) {
        d.masks[0] = 0xFF0000;
        d.masks[1] = 0x00FF00;
        d.masks[2] = 0x0000FF;
    }
    // The version 2 header of OS/2 is 64 bytes long and holds no masks.
    const bool masksInHeader = d.headerSize > kInfoHeader && d.headerSize != kOs2Header;
    if (bitFields) {
        const int count = d.compression == kBiAlphaBitFields ? 4 : 3;
        if (masksInHeader && d.headerSize >= 52) {
            for (int i = 0; i < 3; ++i)
                d.masks[i] = le32(b, at + 40 + 4 * i);
            if (d.headerSize >= 56)
                d.masks[3] = le32(b, at + 52);
        } else {
            need(d.headerSize + 4 * count);
            for (int i = 0; i < count; ++i)
                d.masks[i] = le32(b, d.after + 4 * i);
            d.after += 4 * count;
        }
    } else if (masksInHeader && d.headerSize >= 56 && (d.bits == 16 || d.bits == 32)) {
        // Writers of the longer headers name the alpha byte there.
        d.masks[3] = le32(b, at + 52);
    }
    if (indexed) {
        const quint32 most = 1u << d.bits;
        const quint32 count = colorsUsed == 0 || colorsUsed > most ? most : colorsUsed;
        const int entry = d.headerSize == kCoreHeader ? 3 : 4;
        // Entries past the end of the file are black, as indexes past the palette.
        d.palette.assign(most, qRgb(0, 0, 0));
        for (quint32 i = 0; i < count && d.after + qsizetype(i) * entry + 3 <= b.size(); ++i) {
            const qsizetype e = d.after + qsizetype(i) * entry;
            d.palette[i] = qRgb(quint8(b[e + 2]), quint8(b[e + 1]), quint8(b[e]));
        }
        d.after += qsizetype(count) * entry;
    }
    return d;
}

qsizetype rowBytes(const Dib& d)
{
    return qsizetype((quint64(d.width) * quint64(d.bits) + 31) / 32 * 4);
}

// One row of stored pixels as 8-bit BGRA.
void unpackRow(const Dib& d, const uchar* src, uchar* bgra)
{
    const auto put = [&bgra](quint32 x, QRgb c) {
        uchar* p = bgra + size_t(x) * 4;
        p[0] = uchar(qBlue(c));
        p[1] = uchar(qGreen(c));
        p[2] = uchar(qRed(c));
        p[3] = uchar(qAlpha(c));
    };
    if (d.bits <= 8) {
        const int perByte = 8 / d.bits;
        const quint32 valueMask = (1u << d.bits) - 1;
        for (quint32 x = 0; x < d.width; ++x) {
            const int shift = 8 - d.bits * (1 + int(x % quint32(perByte)));
            put(x, d.palette[(src[x / quint32(perByte)] >> shift) & valueMask]);
        }
    } else if (d.bits == 24) {
        for (quint32 x = 0; x < d.width; ++x, src += 3)
            put(x, qRgb(src[2], src[1], src[0]));
    } else {
        const Channel r(d.masks[0]), g(d.masks[1]), b(d.masks[2]), a(d.masks[3]);
        const int step = d.bits / 8;
        for (quint32 x = 0; x < d.width; ++x, src += step) {
            const quint32 v = step == 2 ? quint32(src[0] | (src[1] << 8))
                                        : quint32(src[0] | (src[1] << 8) | (src[2] << 16) | (quint32(src[3]) << 24));
            put(x, qRgba(r.max ? r.of(v) : 0, g.max ? g.of(v) : 0, b.max ? b.of(v) : 0, a.max ? a.of(v) : 255));
        }
    }
}

// The rows of a run-length coded bitmap to Out, as its codes give them
// (from the bottom up, rows they skip with a move or leave at the end
// included). Pixels the codes skip keep index 0.
void runLengthRows(const QByteArray& b, qsizetype at, const Dib& d, BlockAverage& out, const QString& invalid)
{
    const bool four = d.compression == kBiRle4;
    Dib eight = d; // a row of indexes unpacks as an 8-bit one
    eight.bits = 8;
    std::vector<uchar> indexes(d.width, 0), bgra(size_t(d.width) * 4);
    quint32 row = 0; // from the bottom
    quint64 x = 0;
    const auto nextRow = [&] {
        if (stopAtRow(row))
            throw EAbort(QStringLiteral("Operation aborted"));
        unpackRow(eight, indexes.data(), bgra.data());
        out.add(d.rows - 1 - row, bgra.data(), d.width);
        std::fill(indexes.begin(), indexes.end(), uchar(0));
        ++row;
        x = 0;
    };
    const auto set = [&](uchar value) {
        if (x < d.width)
            indexes[size_t(x)] = value;
        ++x;
    };
    qsizetype p = at;
    while (p + 1 < b.size() && row < d.rows) {
        const quint8 n = quint8(b[p]), v = quint8(b[p + 1]);
        p += 2;
        if (n > 0) { // a run of N pixels
            for (int i = 0; i < n; ++i)
                set(four ? uchar(i % 2 ? v & 0x0F : v >> 4) : v);
        } else if (v == 0) { // end of the row
            nextRow();
        } else if (v == 1) { // end of the picture
            while (row < d.rows)
                nextRow();
            return;
        } else if (v == 2) { // a move right and up
            if (p + 1 >= b.size())
                break;
            const quint64 right = quint8(b[p]);
            const quint32 up = quint8(b[p + 1]);
            p += 2;
            const quint64 column = x + right;
            for (quint32 i = 0; i < up && row < d.rows; ++i)
                nextRow();
            x = column;
        } else { // V pixels as they are, their bytes padded to a word
            const qsizetype bytes = four ? (v + 1) / 2 : v;
            if (p + bytes > b.size())
                break;
            for (int i = 0; i < v; ++i) {
                const quint8 c = quint8(b[p + (four ? i / 2 : i)]);
                set(four ? uchar(i % 2 ? c & 0x0F : c >> 4) : c);
            }
            p += bytes + (bytes & 1);
        }
    }
    if (row < d.rows) // the codes ran out before their end
        throw EInvalidGraphic(invalid);
}

// Whether codes of that many bytes can fill every pixel the header claims,
// each two-byte code at most a run of 255. Codes may leave pixels unfilled
// (a row or the picture ended early, a move), and within the limit any
// such picture is read at its size; beyond it, a size its codes could
// never fill is a damaged header, and reading it reduced would cost the
// time and scratch rows of that size, not of the file.
bool codesCanFill(const Dib& d, quint64 codeBytes)
{
    constexpr quint64 kMostPixelsOfACode = 255;
    return quint64(d.width) * d.rows <= codeBytes / 2 * kMostPixelsOfACode;
}

// The pixels of a bitmap whose colour rows start at Pixels, read at a whole
// fraction of its size when it is beyond the limit and Reduce allows it.
QImage dibPixels(const QByteArray& b, const Dib& d, qsizetype pixels, bool reduce, const QString& invalid)
{
    const bool coded = d.compression == kBiRle8 || d.compression == kBiRle4;
    const qsizetype stride = rowBytes(d);
    // Every row must be there, the last one with its padding.
    if (pixels < 0 || pixels > b.size()
        || (!coded && quint64(stride) * d.rows > quint64(b.size() - pixels)))
        throw EInvalidGraphic(invalid);
    // Coded rows come in any order: the sums of all blocks are kept at
    // once, within half the limit.
    constexpr quint64 kSumBytes = 2 * 4 * sizeof(quint32);
    unsigned factor = 1;
    if (!fitsLimit(d.width, d.rows)) {
        if (!reduce || (coded && !codesCanFill(d, quint64(b.size() - pixels))))
            throw EInvalidGraphic(invalid);
        factor = reductionFor(d.width, d.rows, coded ? kSumBytes : 4);
    }
    BlockAverage out(d.width, d.rows, factor, coded);
    if (!out.start(d.masks[3] != 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32))
        throw EInvalidGraphic(invalid);
    if (coded) {
        runLengthRows(b, pixels, d, out, invalid);
        return out.finish();
    }
    std::vector<uchar> row(size_t(d.width) * 4);
    for (quint32 y = 0; y < d.rows; ++y) {
        if (stopAtRow(y))
            throw EAbort(QStringLiteral("Operation aborted"));
        const quint32 stored = d.topDown ? y : d.rows - 1 - y;
        unpackRow(d, reinterpret_cast<const uchar*>(b.constData() + pixels + stride * qsizetype(stored)), row.data());
        out.add(y, row.data(), d.width);
        out.rowDone(y);
    }
    return out.finish();
}

// Alpha that is nowhere above zero is none: many programs write the fourth
// bytes of a 32-bit bitmap as zero whatever its header says, and by it the
// whole picture would vanish.
QImage withAlphaSomewhere(QImage image)
{
    if (!image.hasAlphaChannel())
        return image;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0)
                return image;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// ---------------------------------------------------------------- icon

// An icon entry's bitmap: colour rows followed by a 1-bit AND mask, the
// height of its header counting both. A 32-bit entry is see-through by the
// alpha of its colour rows; one whose alpha is nowhere set, and every other
// depth, by its mask.
QImage decodeIconDib(const QByteArray& dib)
{
    const QString invalid = QStringLiteral("Icon image is not valid");
    Dib d = readDib(dib, 0, true, invalid);
    if (d.width > 1024 || d.rows > 1024 || d.compression == kBiRle8 || d.compression == kBiRle4)
        throw EInvalidGraphic(invalid);
    if (d.bits == 32 && d.masks[3] == 0)
        d.masks[3] = 0xFF000000u;
    QImage out = withAlphaSomewhere(dibPixels(dib, d, d.after, false, invalid));
    if (out.hasAlphaChannel())
        return out;
    out = out.convertToFormat(QImage::Format_ARGB32);
    const qsizetype maskOffset = d.after + rowBytes(d) * qsizetype(d.rows);
    const qsizetype maskStride = ((qsizetype(d.width) + 31) / 32) * 4;
    if (maskOffset + maskStride * qsizetype(d.rows) <= dib.size()) {
        for (quint32 y = 0; y < d.rows; ++y) {
            const quint32 stored = d.topDown ? y : d.rows - 1 - y;
            const auto* row = reinterpret_cast<const quint8*>(dib.constData() + maskOffset + maskStride * stored);
            auto* dst = reinterpret_cast<QRgb*>(out.scanLine(int(y)));
            for (quint32 x = 0; x < d.width; ++x)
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

DecodedPicture DecodeBitmapFile(const QByteArray& bytes)
{
    const QString invalid = QStringLiteral("Bitmap image is not valid");
    if (bytes.size() < 14 + qsizetype(kCoreHeader) || bytes[0] != 'B' || bytes[1] != 'M')
        throw EInvalidGraphic(invalid);
    const Dib d = readDib(bytes, 14, false, invalid);
    // The pixels start where the file header says, else after the palette.
    const quint32 offset = le32(bytes, 10);
    const qsizetype pixels = offset >= 14 + d.headerSize ? qsizetype(offset) : d.after;
    DecodedPicture decoded;
    const QImage image = withAlphaSomewhere(dibPixels(bytes, d, pixels, true, invalid));
    if (image.width() != qint64(d.width) || image.height() != qint64(d.rows))
        decoded.size = QSize(int(d.width), int(d.rows));
    const bool fiveFiveFive = d.masks[0] == 0x7C00 && d.masks[1] == 0x03E0 && d.masks[2] == 0x001F;
    switch (d.bits) {
    case 1: decoded.pixelFormat = pf1bit; break;
    case 2:
    case 4: decoded.pixelFormat = pf4bit; break;
    case 8: decoded.pixelFormat = pf8bit; break;
    case 16: decoded.pixelFormat = fiveFiveFive ? pf15bit : pf16bit; break;
    case 24: decoded.pixelFormat = pf24bit; break;
    case 32: decoded.pixelFormat = pf32bit; break;
    }
    decoded.image = d.bits == 32 ? image.convertToFormat(QImage::Format_ARGB32) : image;
    return decoded;
}

DecodedPicture TJPEGImage::decode(const QByteArray& b) const
{
    DecodedPicture decoded;
    char message[JMSG_LENGTH_MAX] = {};
    if (b.size() < 4 || !decodeJpegInto(b, &decoded.image, &decoded.size, message)) {
        raiseIfStopped(message);
        throw EInvalidGraphic(QStringLiteral("JPEG error: %1").arg(QString::fromLatin1(message)));
    }
    return decoded;
}

void TJPEGImage::LoadFromBytes(const QByteArray& bytes)
{
    takeDecoding(sharedDecoding(bytes));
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

QByteArray EncodeBitmapWithAlpha(const QImage& image)
{
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    const quint64 rowBytes = quint64(src.width()) * 4;
    const quint64 pixelBytes = rowBytes * quint64(src.height());
    constexpr int kFileHeader = 14;
    constexpr int kInfoHeader = 108; // BITMAPV4HEADER: its masks name the alpha
    if (src.isNull() || pixelBytes > quint64(0x7FFFFFFF) - kFileHeader - kInfoHeader)
        throw EInvalidGraphicOperation(QStringLiteral("Cannot write the bitmap"));
    QByteArray out(kFileHeader + kInfoHeader + qsizetype(pixelBytes), '\0');
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, quint32(out.size()));
    put32(out, 10, kFileHeader + kInfoHeader);
    put32(out, 14, kInfoHeader);
    put32(out, 18, quint32(src.width()));
    put32(out, 22, quint32(src.height())); // rows from the bottom up
    put16(out, 26, 1);
    put16(out, 28, 32);
    put32(out, 30, 3); // BI_BITFIELDS
    put32(out, 34, quint32(pixelBytes));
    put32(out, 38, 2835); // 72 dpi
    put32(out, 42, 2835);
    put32(out, 54, 0x00FF0000u);
    put32(out, 58, 0x0000FF00u);
    put32(out, 62, 0x000000FFu);
    put32(out, 66, 0xFF000000u);
    put32(out, 70, 0x73524742u); // 'sRGB'
    char* pixels = out.data() + kFileHeader + kInfoHeader;
    for (int y = 0; y < src.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(src.height() - 1 - y));
        char* row = pixels + qsizetype(rowBytes) * y;
        for (int x = 0; x < src.width(); ++x) {
            const QRgb c = line[x];
            row[x * 4] = char(qBlue(c));
            row[x * 4 + 1] = char(qGreen(c));
            row[x * 4 + 2] = char(qRed(c));
            row[x * 4 + 3] = char(qAlpha(c));
        }
    }
    return out;
}

QSize FitJpegSize(const QSize& size)
{
    if (size.width() <= kMaxJpegSide && size.height() <= kMaxJpegSide)
        return size;
    const double scale = std::min(double(kMaxJpegSide) / size.width(), double(kMaxJpegSide) / size.height());
    return QSize(std::clamp(int(std::lround(size.width() * scale)), 1, kMaxJpegSide),
                 std::clamp(int(std::lround(size.height() * scale)), 1, kMaxJpegSide));
}

void TJPEGImage::CompressFrom(const QImage& image, int quality)
{
    LoadFromBytes(EncodeJpeg(image, quality));
}

DecodedPicture TPngImage::decode(const QByteArray& b) const
{
    DecodedPicture decoded;
    decoded.image = decodePng(b, &decoded.size);
    return decoded;
}

void TPngImage::LoadFromBytes(const QByteArray& bytes)
{
    takeDecoding(sharedDecoding(bytes));
    Changed();
}

void TPngImage::EncodeFrom(const QImage& image)
{
    if (image.isNull())
        throw EInvalidGraphicOperation(QStringLiteral("Cannot write an empty PNG image"));
    LoadFromBytes(encodePng(image));
}

DecodedPicture TIcon::decode(const QByteArray& b) const
{
    DecodedPicture decoded;
    decoded.image = decodeIcon(b);
    return decoded;
}

void TIcon::LoadFromBytes(const QByteArray& bytes)
{
    takeDecoding(sharedDecoding(bytes));
    SetTransparent(true);
    Changed();
}

void TIcon::LoadUndecoded(const QByteArray& bytes, QSize size, DecodingBudgetRef budget, ShownCount shownBy)
{
    SetTransparent(true);
    TRasterGraphic::LoadUndecoded(bytes, size, std::move(budget), std::move(shownBy));
}

} // namespace plat
