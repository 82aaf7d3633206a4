// Objects the filter cannot write as text or paths (pictures, barcodes,
// fills, rich text) are painted by themselves into a bitmap and placed as
// images, with an 8-bit soft mask when transparency is wanted. Barcodes
// are written losslessly (black and white as one bit a pixel of grey, other
// colours as a palette of 1 to 8 bits a pixel, deflated): a JPEG blurs the
// edges of bars and modules until readers fail, and costs more bytes than
// the few colours of a symbol. A barcode's human-readable line is painted
// in two tones, as a printer prints it at this resolution: antialiased, its
// grey levels took most of the bytes and most of the time of an export of
// labels, where the bars alone take about a hundred bytes. Everything else is
// a JPEG. Identical images on one page are written once.
//
// The exporting thread measures and lays out each object (that reads the
// report's objects); barcodes and pictures then hand over a painting job
// that holds copies of all it paints with, and the workers paint it,
// convert it, make its soft mask and encode it while the page goes on.
// Other objects paint themselves on the exporting thread and hand over the
// finished bitmap. The objects are still written in the order the images
// came, with the same numbers, so the file is the same byte for byte
// however many threads there are.

#include "zdExportPDF.h"
#include "zdExportPDF_p.h"

#include "Canvas.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "JpegCodec.h"
#include "zdClass_fill.h"
#include "zdClass_memo.h"
#include "zdClass_picture.h"
#include "zdBarcode2DView.h"
#include "zdBarcodeView.h"
#include "zdClass_view.h"
#include "zdUtils.h"
#include "zdZLib.h"

#include <QImage>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

// One rasterised image on its way to JPEG bytes. The exporting thread hands
// over either the painted pixels or a job that paints them, with plain
// values; the encoder (a worker, or the exporting thread itself) fills in
// the rest. Nothing here points into the report.
struct TzdPDFImageJob {
    QImage image;         // painted on the exporting thread; null: painted by the encoder
    zd::ViewPainting paint; // what the encoder paints onto its bitmap (may be null)
    // A picture drawn opaque at its own size: its decoded pixels, which are
    // the bitmap itself, shared rather than painted into one more (may be
    // null; a null image or another size is painted as above).
    std::function<QImage()> pixels;
    bool ownPixels = false; // image holds them, no bitmap of the encoder's
    // The format the encoder's bitmap was painted in, which its painter
    // keeps; Format_Invalid: the image is none of the encoder's bitmaps.
    QImage::Format paintedFormat = QImage::Format_Invalid;
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    bool transparentStart = false; // the bitmap starts transparent, else in fillColor
    QColor fillColor;
    QString name;          // the object's, for a painting failure's message
    bool alpha = false;    // soft mask wanted
    bool colorKey = false; // mask from the key colour
    QRgb key = 0;
    int quality = 0;
    bool lossless = false; // deflated pixels instead of a JPEG
    bool twoToneText = false; // text painted without antialiasing (a barcode's)
    int width = 0, height = 0;
    qint64 waitingBytes = 0; // the pixels held until the encoder is done with them
    // Results.
    QByteArray jpeg; // the JPEG bytes, or the deflated pixels of a lossless image
    QByteArray palette; // a lossless image's colours, 3 bytes each; empty: plain RGB
    int bits = 8;       // a lossless image's bits per pixel (per component for RGB)
    bool gray = false;  // a lossless image of grey levels (1 bit: black and white)
    QByteArray alphaBytes; // the soft mask's bytes, when alpha
    QByteArray maskDigest;
    QByteArray digest; // what the colour image is known again by on the page
    QString paintMessage; // why the painting stopped short (the image keeps what was painted)
    // A failure, raised again on the exporting thread.
    std::unique_ptr<plat::Exception> error;
    bool outOfMemory = false;
    QString failure;
    bool done = false; // under the workers' lock while there are workers
    std::atomic<bool> dropped{false};
};

// The worker threads of one export. Images wait in a queue; a worker is
// woken only when a few have gathered and then takes all it finds, since
// waking a thread for every small image costs about as much as encoding
// it. Whoever waits for an image encodes the ones queued before it itself.
class TzdPDFImageWorkers {
public:
    explicit TzdPDFImageWorkers(int count) : m_count(count) {}
    ~TzdPDFImageWorkers() { stop(); }
    TzdPDFImageWorkers(const TzdPDFImageWorkers&) = delete;
    TzdPDFImageWorkers& operator=(const TzdPDFImageWorkers&) = delete;

    void start(std::shared_ptr<TzdPDFImageJob> job);
    bool isDone(const TzdPDFImageJob& job)
    {
        std::lock_guard lock(m_mutex);
        return job.done;
    }
    // Returns once the job is done; the queue's jobs before it are encoded
    // on this thread when no worker has taken them.
    void waitFor(const TzdPDFImageJob& job);
    qint64 waitingBytes()
    {
        std::lock_guard lock(m_mutex);
        return m_waitingBytes;
    }
    // Drops the queued jobs and waits for the running ones.
    void stop();
    // An encoded image's pixels of that size, painted in that format, to
    // paint the next one into, or a null image. Reusing them spares the
    // allocator a large block that is allocated on one thread and freed on
    // another, which costs more than the encoding itself. An image keeps
    // the painter it was first painted with, and that painter blends as
    // its format was then: a bitmap painted in one format and reused in
    // another would blend the edges of a picture a few levels apart from a
    // fresh one, as the order the workers finish in decides.
    QImage takeSpare(int width, int height, QImage::Format format);

private:
    void wakeWorker(); // under the lock
    void work();
    void finish(TzdPDFImageJob& job); // under the lock

    int m_count = 1;
    std::vector<std::thread> m_threads; // started as they are needed
    int m_idle = 0;                     // threads waiting for work
    bool m_stopping = false;
    std::condition_variable m_work;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    std::deque<std::shared_ptr<TzdPDFImageJob>> m_queue;
    struct Spare {
        QImage image;
        QImage::Format paintedFormat;
    };
    std::vector<Spare> m_spare;
    qint64 m_spareBytes = 0;
    qint64 m_waitingBytes = 0;
};

namespace {

using State = TzdPDFExport::State;

// No object may ask for more pixels than this (a 10,000-pixel object at
// three times the resolution would need gigabytes).
constexpr qint64 kMaxImagePixels = 25'000'000; // an A3 page at three times the resolution fits
// Blank bitmap pixels around a barcode, so that no edge of the symbol falls
// on the image's edge, where a reader's scaling would eat into it.
constexpr int kBarcodeMargin = 8;
// zlib's level for lossless images. Below 6 zlib gives up on the long
// matches a symbol is made of (a row of bars repeating the row above, a
// digit repeating one further left): at 3 a Code 128 with its digits takes
// a fifth more bytes; at 4 and 5 it takes three times as many. Above 6 it
// saves under 1% for more time.
constexpr int kLosslessLevel = 6;
// The most colours a lossless image keeps as a palette.
constexpr int kMaxPaletteColors = 256;
// Pixels waiting for the encoder beyond this make the exporting thread wait
// for the page's images so far (a page of large pictures would otherwise
// hold them all). A photo's bitmap is its decoding and an encoder's buffers
// while it is worked on, so this is kept small: a photo goes to the
// encoder about one at a time, small images (barcodes) several at once.
// With seven workers and 128 MiB, labels each with a photo of its own held
// six times the memory of one label; with 32 MiB a thousand of them held
// 130 MB beside their bytes, with 8 MiB 85 MB.
constexpr qint64 kMaxWaitingBytes = 8LL * 1024 * 1024;
// What a lossless image's key starts with: it then differs from any JPEG
// stream and is never 16 bytes long, as the digests of masked images are.
const QByteArray kLosslessKey = QByteArrayLiteral("lossless image:");
// An opaque JPEG longer than this (a photo's) is known again by the MD5 of
// its bytes after this key, not by the bytes themselves: those would stay
// in memory, a page's photos over, after they went to the file.
constexpr qsizetype kMostKeptJpegKey = 64 * 1024;
const QByteArray kJpegDigestKey = QByteArrayLiteral("jpeg md5:");
// The file's bytes since the last hand-over beyond this go to the
// destination between two images, not only when the page closes.
constexpr qsizetype kMostFileBytesHeld = 1024 * 1024;
// Images queued before a worker is woken.
constexpr size_t kImagesPerWakeUp = 2;
// Encoded images kept to be painted over again.
constexpr qint64 kMaxSpareBytes = 32LL * 1024 * 1024;

using zd::I;

struct Raster {
    long double rw = 0, rh = 0, dx = 0, dy = 0;
    long double f = 1; // bitmap pixels per report pixel
    int margin = 0; // bitmap pixels around the object's bounds
    int width = 0, height = 0;
    bool alpha = false;   // soft mask wanted
    bool colorKey = false; // mask from the key colour
    plat::TColor key = plat::clWhite;
};

// Pixels of the image a module of a symbol drawn smaller to fit its label
// takes at the least. PDF viewers (poppler among them) smooth an image they
// enlarge less than four times: modules of two or four pixels shown at
// 300 dpi blurred into each other until readers failed; eight pixels blur
// an eighth of a module.
constexpr long double kShrunkModulePixels = 8;

// The largest scale at which an image of W x H report pixels stays well
// within what an image may hold.
long double mostScale(long double W, long double H)
{
    return std::sqrt(kMaxImagePixels / 4.0L / std::max(1.0L, W * H));
}

// Bitmap pixels per report pixel, across and down, for the part of a
// picture of Pw x Ph pixels shown FullW x FullH that lies from (X0, Y0) to
// (X1, Y1) (report pixels from its top left): its own resolution, reduced
// alike in both directions only as far as the whole bitmap pixels over the
// part need to stay within what an image holds.
std::pair<long double, long double> pictureBitmapScale(long double Pw, long double Ph, long double FullW,
                                                       long double FullH, long double X0, long double Y0,
                                                       long double X1, long double Y1)
{
    const long double ax = Pw / FullW, ay = Ph / FullH;
    long double k = std::min(1.0L, std::sqrt(kMaxImagePixels / ((X1 - X0) * ax * (Y1 - Y0) * ay)));
    const auto pixels = [](long double f, long double from, long double to) {
        return std::ceil(to * f) - std::floor(from * f);
    };
    while (k > 0 && pixels(ax * k, X0, X1) * pixels(ay * k, Y0, Y1) > kMaxImagePixels)
        k *= 0.9999L;
    return {ax * k, ay * k};
}

// The bitmap scale of a linear code: each module takes a whole number of
// pixels, two at the least, so that its bars keep their widths (a code
// drawn at another zoom than 1 would get bars a pixel wider or narrower
// here and there, which readers reject). A code made smaller to fit its
// band takes eight at the least, and draws them whole.
long double linearRasterScale(TzdView* View, long double W, long double H)
{
    constexpr long double kLeastModulePixels = 2;
    const auto* code = dynamic_cast<const TzdBarCodeView*>(View);
    const long double module = code ? code->ModuleWidth() : 1;
    if (!(module > 0) || !std::isfinite(module))
        return kLeastModulePixels;
    long double pixels = std::max(kLeastModulePixels, std::ceil(kLeastModulePixels * module - 0.0001L));
    if (code->DrawnSmaller())
        pixels = std::max(pixels, std::min(std::max(kShrunkModulePixels, std::ceil(module)),
                                           std::floor(mostScale(W, H) * module)));
    return pixels / module;
}

// The bitmap scale of a 2D symbol made smaller to fit its label, whose
// modules would take fewer than eight pixels at the object's own scale F:
// drawn at the label's size each module takes a whole number of pixels
// (the same rule as on the screen and the printer), but below one pixel of
// the report that is none, and the symbol was a picture of itself shrunk
// into the label. The bitmap (W x H report pixels) stays well within what
// an image may hold.
long double shrunkSymbolScale(const TzdBarcode2DView& Symbol, long double F, long double W, long double H)
{
    const long double module = Symbol.ShrunkModule();
    if (!(module > 0) || module * F >= kShrunkModulePixels)
        return F;
    return std::max(F, std::min(kShrunkModulePixels / module, mostScale(W, H)));
}

// How a 2D symbol made smaller is drawn where its modules take whole
// report pixels on the screen at scale 1: as the preview shows it, each of
// those pixels Times x Times of the image, eight pixels a module or more.
// Times 0 where the screen has less than a pixel a module (the preview
// shrinks the symbol into its bounds as one picture).
struct SymbolGrid {
    long double grid = 1;
    int times = 0;
    int fewer = 0; // pixels of the grid a module has less than its own
};

SymbolGrid magnifiedSymbolGrid(const TzdBarcode2DView& Symbol, long double F, long double W, long double H)
{
    const int pixels = Symbol.ShrunkModulePixels();
    if (pixels < 1)
        return {};
    const long double times = std::max(std::ceil(F - 0.0001L), std::ceil(kShrunkModulePixels / pixels));
    return {1, int(std::max(1.0L, std::min(times, std::floor(mostScale(W, H)))))};
}

// A 2D symbol made smaller whose modules are under a pixel of the report
// is drawn as a printer of 300 dpi prints it (600 or 1200 where a module is
// under a dot of the coarser): each module whole dots, in an image that
// stands on whole dots of that printer, from the page's top left, inside
// the object's bounds. Where the parts of a dot the bounds lose leave the
// symbol no room, its modules take a dot less. A viewer puts an image on
// whole pixels of its own and spreads the image's pixels over them:
// modules of 2.5 dots came out grey on one side or the other, and zbar
// missed QR Code; on whole dots each module keeps its dots, at that
// resolution and every multiple of it.
struct DotGrid {
    long double grid = 1; // printer dots a report pixel
    int times = 1;        // image pixels a dot
    int fewer = 0;        // dots a module has less than the grid gives it
    long double dot = 1;  // points a dot
    plat::TRect dots;     // the image on the page, in dots
    plat::TPoint symbol;  // the symbol's top left, in dots from the image's
};

std::optional<DotGrid> dotGrid(const TzdBarcode2DView& Symbol, const State& s, long double L, long double T,
                               long double left, long double top, long double w, long double h)
{
    constexpr long double kTolerance = 0.001L;
    constexpr long double kMostDots = 1e8;
    for (const int dpi : {300, 600, 1200}) {
        DotGrid g;
        g.grid = dpi / 96.0L;
        g.dot = 72.0L / dpi;
        const auto dotsX = [&](long double x) { return (x * 0.75L + s.marginShiftX) / g.dot; };
        const auto dotsY = [&](long double y) { return (y * 0.75L + s.marginShiftY) / g.dot; };
        const auto first = [&](long double dots) { return int(std::ceil(dots - kTolerance)); };
        const auto last = [&](long double dots) { return int(std::floor(dots + kTolerance)); };
        // An object far off any page is drawn as the others are.
        for (const long double edge : {dotsX(left), dotsY(top), dotsX(left + w), dotsY(top + h)})
            if (!(std::fabs(edge) < kMostDots))
                return std::nullopt;
        g.dots = plat::TRect(first(dotsX(left)), first(dotsY(top)), last(dotsX(left + w)), last(dotsY(top + h)));
        const int x = std::max(g.dots.Left, first(dotsX(L))), y = std::max(g.dots.Top, first(dotsY(T)));
        const int pixels = Symbol.ShrunkModulePixels(g.grid);
        for (g.fewer = 0; g.fewer <= 1 && pixels - g.fewer >= 1; ++g.fewer) {
            const plat::TSize size = Symbol.MagnifiedSize(g.grid, g.fewer);
            if (size.cx < 1 || size.cy < 1)
                return std::nullopt;
            if (x + size.cx > g.dots.Right || y + size.cy > g.dots.Bottom)
                continue;
            g.symbol = {x - g.dots.Left, y - g.dots.Top};
            const long double times = std::ceil(kShrunkModulePixels / (pixels - g.fewer));
            g.times = int(std::max(1.0L, std::min(times, std::floor(mostScale(g.dots.Width(), g.dots.Height())))));
            return g;
        }
    }
    return std::nullopt;
}

// The shift between the real bounds and the object's own box on one axis.
long double boundsShift(long double realSize, long double size, long double pos, long double realLow,
                        long double realHigh)
{
    if (realSize == size || pos == realLow)
        return 0;
    return realHigh != pos + size ? (realSize - size) / 2 : realSize - size;
}

plat::TGraphic* graphicOf(TzdPictureView* p)
{
    return p && p->Picture() ? p->Picture()->Graphic() : nullptr;
}

// Why an object is missing from the page: its bitmap would not fit in memory.
QString tooLargeMessage(const QString& name, int width, int height)
{
    return QStringLiteral("%1: objekt je příliš velký, aby se dal vykreslit jako obrázek (%2 × %3 bodů)")
        .arg(name)
        .arg(width)
        .arg(height);
}

bool isHatch(plat::TBrushStyle style)
{
    return style > plat::bsClear;
}

// The JPEG bytes of the bitmap's colours.
QByteArray jpegOf(const QImage& image, int quality)
{
    return plat::EncodeJpeg(image, std::min(quality, 100));
}

// A bitmap longer than a JPEG may be (a picture of 65501 x 1 pixels drawn
// at its own size) is made as long as one may be, in proportion: its
// placement on the page stays the same. A colour-keyed one keeps its
// pixels unblended, so that its key colour stays whole.
void fitJpeg(TzdPDFImageJob& j)
{
    const QSize size = plat::FitJpegSize(QSize(j.width, j.height));
    if (size == QSize(j.width, j.height))
        return;
    QImage fitted = j.image.scaled(size, Qt::IgnoreAspectRatio,
                                   j.colorKey ? Qt::FastTransformation : Qt::SmoothTransformation);
    if (fitted.isNull())
        throw std::bad_alloc();
    if (fitted.format() != QImage::Format_ARGB32)
        fitted.convertTo(QImage::Format_ARGB32);
    j.image = std::move(fitted);
    j.paintedFormat = QImage::Format_Invalid; // made by the scaling, in a format of its own
    j.width = size.width();
    j.height = size.height();
}

// The pixels of a lossless image, deflated: one bit of grey a pixel when
// they are black and white, which needs no palette; otherwise indices into
// the colours they use, as few bits each as the count of colours allows
// (rows start on a byte); grey levels when many colours are all grey
// (antialiased text); plain RGB beyond kMaxPaletteColors colours.
struct Lossless {
    QByteArray pixels;
    QByteArray palette; // 3 bytes a colour; empty: grey levels or RGB
    bool gray = false;
    int bits = 8;
};

// Finds or adds a colour in an open-addressing table of twice the palette's
// size; -1 when the palette is full.
class PaletteIndex {
public:
    PaletteIndex() { std::fill(std::begin(m_index), std::end(m_index), -1); }
    int find(QRgb c, QByteArray& palette)
    {
        unsigned h = (c * 2654435761u) >> 23; // 9 bits: 512 slots
        for (;; h = (h + 1) & (kSlots - 1)) {
            if (m_index[h] < 0) {
                if (m_count == kMaxPaletteColors)
                    return -1;
                m_colors[h] = c;
                m_index[h] = m_count;
                palette += char(qRed(c));
                palette += char(qGreen(c));
                palette += char(qBlue(c));
                return m_count++;
            }
            if (m_colors[h] == c)
                return m_index[h];
        }
    }

private:
    static constexpr int kSlots = 2 * kMaxPaletteColors;
    QRgb m_colors[kSlots] = {};
    int m_index[kSlots];
    int m_count = 0;
};

bool allGray(const QByteArray& palette)
{
    for (qsizetype i = 0; i + 2 < palette.size(); i += 3)
        if (palette[i] != palette[i + 1] || palette[i] != palette[i + 2])
            return false;
    return true;
}

// Whether the palette's colours are black and white only.
bool blackAndWhite(const QByteArray& palette)
{
    for (const char c : palette)
        if (uchar(c) != 0 && uchar(c) != 255)
            return false;
    return allGray(palette);
}

// Each pixel's index, or false when the image has more colours than a palette holds.
bool indicesOf(const QImage& image, std::vector<uchar>& indices, QByteArray& palette)
{
    const int width = image.width(), height = image.height();
    indices.resize(size_t(width) * size_t(height));
    PaletteIndex table;
    QRgb last = 0;
    int lastIndex = -1;
    uchar* at = indices.data();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Most rows of a symbol (its bars, its margins) repeat the one above.
        if (y > 0 && std::memcmp(row, image.constScanLine(y - 1), size_t(width) * sizeof(QRgb)) == 0) {
            std::memcpy(at, at - width, size_t(width));
            at += width;
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const QRgb c = row[x] | 0xFF000000u;
            // Runs of one colour are the rule in a symbol.
            if (c != last || lastIndex < 0) {
                lastIndex = table.find(c, palette);
                last = c;
                if (lastIndex < 0)
                    return false;
            }
            *at++ = uchar(lastIndex);
        }
    }
    return true;
}

Lossless losslessOf(const QImage& image)
{
    const int width = image.width(), height = image.height();
    Lossless out;
    std::vector<uchar> indices;
    const bool fits = indicesOf(image, indices, out.palette);
    const int colors = int(out.palette.size() / 3);
    if (!fits) {
        out.palette.clear();
        out.pixels.resize(qsizetype(width) * height * 3);
        char* p = out.pixels.data();
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                *p++ = char(qRed(row[x]));
                *p++ = char(qGreen(row[x]));
                *p++ = char(qBlue(row[x]));
            }
        }
    } else if (colors > 16 && allGray(out.palette)) {
        out.gray = true;
        // Each index's grey level, read through a plain table: the loop runs
        // over every pixel.
        uchar level[kMaxPaletteColors] = {};
        for (int c = 0; c < colors; ++c)
            level[c] = uchar(out.palette.constData()[c * 3]);
        out.pixels.resize(qsizetype(indices.size()));
        auto* p = reinterpret_cast<uchar*>(out.pixels.data());
        const uchar* in = indices.data();
        for (int y = 0; y < height; ++y, in += width, p += width) {
            if (y > 0 && std::memcmp(in, in - width, size_t(width)) == 0) {
                std::memcpy(p, p - width, size_t(width));
                continue;
            }
            for (int x = 0; x < width; ++x)
                p[x] = level[in[x]];
        }
        out.palette.clear();
    } else {
        out.bits = colors <= 2 ? 1 : colors <= 4 ? 2 : colors <= 16 ? 4 : 8;
        // What each index is written as: itself, or its grey bit (0 black,
        // 1 white) when the image is black and white.
        uchar code[kMaxPaletteColors];
        for (int c = 0; c < kMaxPaletteColors; ++c)
            code[c] = uchar(c);
        if (out.bits == 1 && blackAndWhite(out.palette)) {
            out.gray = true;
            for (int c = 0; c < colors; ++c)
                code[c] = uchar(out.palette.constData()[c * 3]) == 255 ? 1 : 0;
            out.palette.clear();
        }
        const int perByte = 8 / out.bits;
        const qsizetype rowBytes = (width + perByte - 1) / perByte;
        out.pixels = QByteArray(rowBytes * height, '\0');
        auto* bytes = reinterpret_cast<uchar*>(out.pixels.data());
        for (int y = 0; y < height; ++y) {
            const uchar* in = indices.data() + size_t(y) * size_t(width);
            auto* p = bytes + rowBytes * y;
            if (y > 0 && std::memcmp(in, in - width, size_t(width)) == 0) {
                std::memcpy(p, p - rowBytes, size_t(rowBytes));
                continue;
            }
            for (int x = 0; x < width; ++x)
                p[x / perByte] |= uchar(code[in[x]] << (8 - out.bits * (x % perByte + 1)));
        }
    }
    out.pixels = zdDeflateBytesAtLevel(out.pixels, kLosslessLevel);
    return out;
}

// Writes an object into the file buffer while the page content is being built.
struct FileBuffer {
    State& s;
    explicit FileBuffer(State& state) : s(state) { std::swap(s.out, s.content); }
    ~FileBuffer() { std::swap(s.out, s.content); }
};

int findImage(const State& s, const QByteArray& digest)
{
    // Only this page's entries: the earlier pages' are blanked.
    for (size_t k = s.pageImagesFrom; k < s.imageTable.size(); ++k)
        if (s.imageTable[k].number != 0 && s.imageTable[k].digest == digest)
            return int(k);
    return -1;
}

// The writers below write into out, which must be the file.
// A mask with a matte says its image's colours were blended with black; a
// matte names as many components as the image's colour space has, so only
// the masks of JPEGs (three, RGB) carry one. A lossless image's colours are
// left as they were: an indexed image's components are palette indices,
// which no matte can stand for.
int writeSoftMask(State& s, const QByteArray& alpha, const QByteArray& digest, int width, int height, bool matte)
{
    if (const int k = findImage(s, digest); k >= 0)
        return s.imageTable[size_t(k)].number;
    const int sm = s.allocate();
    s.imageTable.push_back({sm, digest});
    s.header(sm);
    s.line("<< /Type /XObject");
    s.line("/Subtype /Image");
    s.line("/Width " + QByteArray::number(width));
    s.line("/Height " + QByteArray::number(height));
    s.line(matte ? "/ColorSpace /DeviceGray/Matte[ 0 0 0] " : "/ColorSpace /DeviceGray");
    s.line("/BitsPerComponent 8");
    s.line("/Interpolate false");
    s.line(" /Length " + QByteArray::number(alpha.size()) + " >>");
    s.line("stream");
    s.put(s.encrypt(alpha, sm));
    s.put("\r\nendstream\r\n");
    s.line("endobj");
    return sm;
}

int writeColorImage(State& s, const TzdPDFImageJob& j, int mask)
{
    if (const int k = findImage(s, j.digest); k >= 0)
        return k;
    const int im = s.allocate();
    s.imageTable.push_back({im, j.digest});
    s.header(im);
    s.line("<<");
    s.line("/Type /XObject");
    s.line("/Subtype /Image");
    if (j.lossless && !j.palette.isEmpty())
        s.line("/ColorSpace [/Indexed /DeviceRGB " + QByteArray::number(j.palette.size() / 3 - 1) + ' ' +
               s.literal(j.palette, im) + ']');
    else
        s.line(j.lossless && j.gray ? "/ColorSpace /DeviceGray" : "/ColorSpace /DeviceRGB");
    s.line("/BitsPerComponent " + QByteArray::number(j.lossless ? j.bits : 8));
    s.line(j.lossless ? "/Filter /FlateDecode" : "/Filter /DCTDecode");
    s.line("/Width " + QByteArray::number(j.width));
    s.line("/Height " + QByteArray::number(j.height));
    if (mask)
        s.line("/SMask " + zd::ref(mask));
    s.line("/Length " + QByteArray::number(j.jpeg.size()));
    s.line(">>");
    s.put("stream\r\n");
    s.put(s.encrypt(j.jpeg, im));
    s.put("\r\nendstream\r\n");
    s.line("endobj");
    return int(s.imageTable.size()) - 1;
}

// The alpha bytes, rows top to bottom; the colours premultiplied with
// black when the mask is to carry a matte that says so.
QByteArray alphaOf(QImage& image, QRgb key, bool colorKey, bool premultiply)
{
    const int width = image.width(), height = image.height();
    QByteArray alpha(qsizetype(width) * height, Qt::Uninitialized);
    char* out = alpha.data();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb& p = row[x];
            int a = qAlpha(p);
            if (colorKey)
                a = (p | 0xFF000000u) == key ? 0 : 255;
            *out++ = char(a);
            if (premultiply)
                p = qRgb(qRed(p) * a / 255, qGreen(p) * a / 255, qBlue(p) * a / 255);
        }
    }
    return alpha;
}

// Whether every pixel of a 32-bit image has full alpha. Its rows have no
// padding, so the pixels are read as one array, two at a time, with the
// alpha bytes at the same bits in either byte order.
bool isOpaque(const QImage& image)
{
    constexpr quint64 kAlphas = 0xFF000000FF000000ull;
    const uchar* bits = image.constBits();
    const qsizetype bytes = image.sizeInBytes();
    const qsizetype pairs = bytes / 8;
    quint64 a = ~0ull, b = ~0ull, c = ~0ull, d = ~0ull, pair = 0;
    qsizetype i = 0;
    for (; i + 4 <= pairs; i += 4) {
        std::memcpy(&pair, bits + i * 8, 8);
        a &= pair;
        std::memcpy(&pair, bits + i * 8 + 8, 8);
        b &= pair;
        std::memcpy(&pair, bits + i * 8 + 16, 8);
        c &= pair;
        std::memcpy(&pair, bits + i * 8 + 24, 8);
        d &= pair;
    }
    for (; i < pairs; ++i) {
        std::memcpy(&pair, bits + i * 8, 8);
        a &= pair;
    }
    if (bytes % 8 != 0) {
        quint32 last = 0;
        std::memcpy(&last, bits + bytes - 4, 4);
        a &= quint64(last) | 0xFFFFFFFF00000000ull;
    }
    return ((a & b & c & d) & kAlphas) == kAlphas;
}

// The bitmap of a job that paints on the encoder's side: a spare one of
// that size or a new one, started as the exporting thread would have.
void startBitmap(TzdPDFImageJob& j, TzdPDFImageWorkers* workers)
{
    QImage image = workers ? workers->takeSpare(j.width, j.height, j.format) : QImage();
    // A spare image holds plain ARGB32 now; the fill below sets every pixel.
    if (image.isNull() || !image.reinterpretAsFormat(j.format))
        image = QImage(j.width, j.height, j.format);
    if (image.isNull())
        throw std::bad_alloc();
    j.paintedFormat = j.format;
    if (j.transparentStart)
        image.fill(Qt::transparent);
    else
        image.fill(j.fillColor);
    j.image = std::move(image);
}

// The canvas of an object's bitmap. A barcode's draws its text in two tones.
class BitmapCanvas : public plat::TCanvas {
public:
    BitmapCanvas(QImage* image, bool twoToneText) : plat::TCanvas(image)
    {
        if (twoToneText)
            painter().setRenderHint(QPainter::TextAntialiasing, false);
    }
};

// Paints the job onto its bitmap. A failure of the object's painting is
// swallowed as on the exporting thread: the image keeps what was painted,
// and the report learns why the rest is missing.
void paintBitmap(TzdPDFImageJob& j)
{
    if (!j.paint)
        return;
    try {
        BitmapCanvas canvas(&j.image, j.twoToneText);
        j.paint(canvas);
    } catch (const plat::Exception& e) {
        j.paintMessage = QStringLiteral("%1: %2").arg(j.name, e.message());
    } catch (const std::exception& e) {
        j.paintMessage = QStringLiteral("%1: %2").arg(j.name, QString::fromLocal8Bit(e.what()));
    }
}

// What follows the painting of an image, on whichever thread: its bytes
// and the keys it is known again by. Never throws; a failure is kept for
// the exporting thread.
void encode(TzdPDFImageJob& j, TzdPDFImageWorkers* workers) noexcept
{
    try {
        try {
            if (j.image.isNull() && j.pixels) {
                QImage pixels = j.pixels();
                if (pixels.format() == QImage::Format_RGB32 && pixels.size() == QSize(j.width, j.height)) {
                    j.image = std::move(pixels);
                    j.ownPixels = true;
                }
            }
            if (j.image.isNull()) {
                startBitmap(j, workers);
                paintBitmap(j);
            }
            // The copies the painting held go with it, on this thread.
            j.paint = nullptr;
            j.pixels = nullptr;
            // Opaque premultiplied pixels are plain ones already, and so are
            // a picture's own opaque ones, which are not copied.
            const bool opaqueAsRead = j.image.format() == QImage::Format_RGB32 && !j.alpha && !j.lossless;
            if (j.image.format() == QImage::Format_ARGB32_Premultiplied && isOpaque(j.image))
                j.image.reinterpretAsFormat(QImage::Format_ARGB32);
            else if (j.image.format() != QImage::Format_ARGB32 && !opaqueAsRead)
                j.image.convertTo(QImage::Format_ARGB32);
            if (!j.lossless)
                fitJpeg(j);
            if (j.alpha) {
                j.alphaBytes = alphaOf(j.image, j.key, j.colorKey, !j.lossless);
                // The same bytes are another mask at another size, or
                // with or without a matte.
                j.maskDigest = zd::md5(j.alphaBytes + QByteArray::number(j.width) + 'x' +
                                       QByteArray::number(j.height) + (j.lossless ? "" : "m"));
            }
            if (j.lossless) {
                Lossless l = losslessOf(j.image);
                j.jpeg = std::move(l.pixels);
                j.palette = std::move(l.palette);
                j.bits = l.bits;
                j.gray = l.gray;
            } else {
                j.jpeg = jpegOf(j.image, j.quality);
            }
            // An opaque image is known again by its bytes themselves
            // (shared, not copied; compared by size first), which costs less
            // than hashing every image, a large JPEG by their MD5 after its
            // key; no digest of 16 bytes equals a JPEG stream, nor a
            // lossless image's key, which is longer.
            // A lossless image's key holds its size and depth too: the
            // same bytes are another picture at another width.
            const QByteArray bytes =
                j.lossless ? kLosslessKey + QByteArray::number(j.width) + 'x' + QByteArray::number(j.height) + 'x' +
                                 QByteArray::number(j.bits) + (j.gray ? "g" : "c") + j.palette + j.jpeg
                           : j.jpeg;
            if (j.alpha)
                j.digest = zd::md5(j.alphaBytes + bytes);
            else if (!j.lossless && bytes.size() > kMostKeptJpegKey)
                j.digest = kJpegDigestKey + zd::md5(bytes);
            else
                j.digest = bytes;
        } catch (const plat::Exception& e) {
            j.error = e.clone();
        } catch (const std::bad_alloc&) {
            j.outOfMemory = true;
        } catch (const std::exception& e) {
            j.failure = QString::fromLocal8Bit(e.what());
        } catch (...) {
            j.failure = QStringLiteral("Unknown error while encoding an image");
        }
        j.paint = nullptr;
        j.pixels = nullptr;
    } catch (...) {
        j.outOfMemory = true; // not even the error could be kept
    }
}

// Raises on the exporting thread what the encoding of the image raised.
void raiseFailure(const TzdPDFImageJob& j)
{
    if (j.error)
        j.error->raise();
    if (j.outOfMemory)
        throw std::bad_alloc();
    if (!j.failure.isEmpty())
        throw std::runtime_error(j.failure.toStdString());
}

void numberAnnot(State& s, size_t k)
{
    TzdPDFAnnot& a = s.annots[k];
    a.Number = s.allocate();
    // Annotation objects are written at the end; their lines go with the page.
    s.pageAnnotRefs += zd::ref(a.Number) + "\r\n";
}

void writeImage(State& s, const TzdPDFImageJob& j, qsizetype contentOffset)
{
    int mask = 0;
    if (j.alpha)
        mask = writeSoftMask(s, j.alphaBytes, j.maskDigest, j.width, j.height, !j.lossless);
    const int index = writeColorImage(s, j, mask);
    if (std::find(s.pageImages.begin(), s.pageImages.end(), index) == s.pageImages.end())
        s.pageImages.push_back(index);
    s.imageUses.push_back({contentOffset, index});
}

int workerCount(const State& s)
{
    if (s.imageWorkers >= 0)
        return s.imageWorkers;
    return std::max(0, QThread::idealThreadCount() - 1);
}

// Hands the image to the encoder; its name goes into the content at
// contentOffset once it is written.
void queueImage(State& s, const std::shared_ptr<TzdPDFImageJob>& job, qsizetype contentOffset)
{
    // One image alone is not worth a thread; the second decides.
    if (++s.imagesEncoded == 2) {
        if (const int count = workerCount(s); count > 0)
            s.workers = std::make_unique<TzdPDFImageWorkers>(count);
    }
    s.pendingObjects.push_back({job, 0, contentOffset});
    // An image this thread would wait for at once (a photograph's pixels)
    // is encoded here, not handed over: its large buffers then come and go
    // in this thread's memory, where the next one takes them again, rather
    // than in a worker's, which keeps them after it is done (a thousand
    // labels with a photo each held one decoding more a worker).
    if (s.workers && job->waitingBytes <= kMaxWaitingBytes) {
        s.workers->start(job);
    } else {
        encode(*job, s.workers.get());
        job->image = QImage();
        job->done = true;
    }
    FileBuffer file(s);
    s.writePendingObjects(s.workers && s.workers->waitingBytes() > kMaxWaitingBytes);
}

} // namespace

void TzdPDFImageWorkers::start(std::shared_ptr<TzdPDFImageJob> job)
{
    std::lock_guard lock(m_mutex);
    m_waitingBytes += job->waitingBytes;
    m_queue.push_back(std::move(job));
    if (m_queue.size() >= kImagesPerWakeUp)
        wakeWorker();
}

void TzdPDFImageWorkers::wakeWorker()
{
    if (m_idle > 0) {
        m_work.notify_one();
        return;
    }
    if (int(m_threads.size()) >= m_count)
        return; // all busy: they come back for the queue
    try {
        m_threads.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // No thread to be had: the exporting thread encodes the images
        // itself when it waits for them.
    }
}

void TzdPDFImageWorkers::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        while (!m_queue.empty()) {
            // The worker owns the job it took: a dropped export leaves it
            // nothing dangling.
            const std::shared_ptr<TzdPDFImageJob> job = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            if (!job->dropped.load())
                encode(*job, this);
            lock.lock();
            finish(*job);
        }
        if (m_stopping)
            return;
        ++m_idle;
        m_work.wait(lock);
        --m_idle;
    }
}

void TzdPDFImageWorkers::finish(TzdPDFImageJob& job)
{
    // A picture's own pixels are no spare: the next picture brings its own.
    if (!job.image.isNull() && !job.ownPixels && job.paintedFormat != QImage::Format_Invalid
        && m_spareBytes + job.image.sizeInBytes() <= kMaxSpareBytes) {
        m_spareBytes += job.image.sizeInBytes();
        m_spare.push_back({std::move(job.image), job.paintedFormat});
    }
    job.image = QImage();
    job.done = true;
    m_waitingBytes -= job.waitingBytes;
    m_finished.notify_all();
}

void TzdPDFImageWorkers::waitFor(const TzdPDFImageJob& job)
{
    std::unique_lock lock(m_mutex);
    // A few images left over: a worker shares them with this thread.
    if (m_queue.size() > 1)
        wakeWorker();
    while (!job.done) {
        if (m_queue.empty()) {
            m_finished.wait(lock);
            continue;
        }
        const std::shared_ptr<TzdPDFImageJob> next = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        encode(*next, this);
        lock.lock();
        finish(*next);
    }
}

QImage TzdPDFImageWorkers::takeSpare(int width, int height, QImage::Format format)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_spare.begin(); it != m_spare.end(); ++it)
        if (it->image.width() == width && it->image.height() == height && it->paintedFormat == format) {
            QImage image = std::move(it->image);
            m_spare.erase(it);
            m_spareBytes -= image.sizeInBytes();
            return image;
        }
    return QImage();
}

void TzdPDFImageWorkers::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_work.notify_all();
    for (std::thread& t : m_threads)
        t.join();
    m_threads.clear();
}

TzdPDFExport::State::State() = default;

plat::TCanvas& TzdPDFExport::State::layoutCanvas()
{
    if (!layoutCanvasOf) {
        layoutImage = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        layoutCanvasOf = std::make_unique<plat::TCanvas>(&layoutImage);
    }
    return *layoutCanvasOf;
}

TzdPDFExport::State::~State()
{
    dropPendingObjects();
}

void TzdPDFExport::State::addAnnot(TzdPDFAnnot annot)
{
    annots.push_back(std::move(annot));
    if (pendingDone < pendingObjects.size())
        pendingObjects.push_back({nullptr, annots.size() - 1, 0});
    else
        numberAnnot(*this, annots.size() - 1);
}

void TzdPDFExport::State::writePendingObjects(bool wait)
{
    while (pendingDone < pendingObjects.size()) {
        PendingObject& p = pendingObjects[pendingDone];
        if (!p.image) {
            ++pendingDone;
            numberAnnot(*this, p.annot);
            continue;
        }
        if (workers && !workers->isDone(*p.image)) {
            if (!wait)
                return;
            workers->waitFor(*p.image);
        }
        // Passed before a failure is raised: a failed image is not written.
        ++pendingDone;
        const std::shared_ptr<TzdPDFImageJob> job = std::move(p.image);
        if (!job->paintMessage.isEmpty() && onMessage)
            onMessage(job->paintMessage);
        if (!failedImage && (job->error || job->outOfMemory || !job->failure.isEmpty()))
            failedImage = job;
        raiseFailure(*job);
        writeImage(*this, *job, p.contentOffset);
        if (out.size() > kMostFileBytesHeld)
            flushOut(file ? file->fileName() : QString());
    }
    pendingObjects.clear();
    pendingDone = 0;
}

void TzdPDFExport::State::raiseImageFailure() const
{
    if (failedImage)
        raiseFailure(*failedImage);
}

void TzdPDFExport::State::placeImageNames()
{
    if (imageUses.empty())
        return;
    QByteArray named;
    named.reserve(content.size() + qsizetype(imageUses.size()) * 16);
    qsizetype from = 0;
    for (const ImageUse& use : imageUses) {
        named.append(content.constData() + from, use.contentOffset - from);
        named += "/Im";
        named += QByteArray::number(use.index);
        named += " Do\r\n";
        from = use.contentOffset;
    }
    named.append(content.constData() + from, content.size() - from);
    content = std::move(named);
    imageUses.clear();
}

void TzdPDFExport::State::dropPendingObjects()
{
    for (PendingObject& p : pendingObjects)
        if (p.image)
            p.image->dropped = true;
    workers.reset();
    pendingObjects.clear();
    pendingDone = 0;
    imageUses.clear();
    imagesEncoded = 0;
    failedImage.reset();
}

void TzdPDFExport::rasterObject(TzdView* View)
{
    State& s = *d;
    auto* picture = dynamic_cast<TzdPictureView*>(View);
    plat::TGraphic* graphic = graphicOf(picture);
    // Measuring may size the object to what it draws (a barcode takes the
    // width of its symbol), so its box is read after.
    const TzdExtRect real = View->GetRealBounds();
    const long double L = View->GetAbsLeft(), T = View->GetAbsTop(), W = View->Width(), H = View->Height();
    Raster r;
    r.rw = real.Right - real.Left;
    r.rh = real.Bottom - real.Top;
    r.dx = boundsShift(r.rw, W, L, real.Left, real.Right);
    r.dy = boundsShift(r.rh, H, T, real.Top, real.Bottom);
    const bool drawable = !(picture && (!graphic || graphic->Empty())) && r.rw >= 1 && r.rh >= 1;
    if (drawable) {
        // The frame is drawn as lines afterwards, never into the bitmap.
        TzdFrame* frame = View->Frame();
        const TzdFrameTypes sides = frame->Typ;
        const bool shadow = frame->DropShadow;
        frame->Typ = {};
        frame->DropShadow = false;
        struct RestoreFrame {
            TzdFrame* f;
            TzdFrameTypes sides;
            bool shadow;
            ~RestoreFrame()
            {
                f->Typ = sides;
                f->DropShadow = shadow;
            }
        } restore{frame, sides, shadow};
        paintImage(View, r.rw, r.rh, r.dx, r.dy);
    }
    zdPDFDrawFrameLines(s, View);
}

int TzdPDFExport::rasterScale(TzdView* View) const
{
    if (PrintOptimized || dynamic_cast<TzdCustomMemoView*>(View))
        return isHatch(View->BrushStyle()) ? 1 : 3;
    return 1;
}

void TzdPDFExport::fillImage(TzdView* View, long double L, long double T, long double W, long double H)
{
    State& s = *d;
    TzdCustomFill* own = View->Fill();
    // A plain colour is a PDF fill; a hatch is painted as the preview paints it.
    if (!own || (dynamic_cast<TzdBrushFill*>(own) && !isHatch(View->BrushStyle())))
        return;
    if (auto* glass = dynamic_cast<TzdGlassFill*>(own); glass && glass->Color == plat::clNone)
        return; // paints nothing
    const int f = rasterScale(View);
    const int width = I(f * W), height = I(f * H);
    if (width < 1 || height < 1)
        return;
    if (qint64(width) * height > kMaxImagePixels) {
        addMessage(tooLargeMessage(View->Name(), width, height));
        return;
    }
    // The job paints a copy: the object may be gone when a worker paints.
    std::shared_ptr<TzdCustomFill> fill(zdCreateFill(zdGetFillType(own)));
    fill->Assign(own);
    auto job = std::make_shared<TzdPDFImageJob>();
    job->name = View->Name();
    job->width = width;
    job->height = height;
    job->fillColor = Qt::white;
    // A hatch on no colour leaves what lies under it showing, as an
    // object's own image does.
    if (isHatch(View->BrushStyle()) && View->Color() == plat::clNone && Transparency) {
        job->alpha = job->colorKey = true;
        job->key = qRgb(255, 255, 255);
        job->lossless = true;
    }
    job->waitingBytes = qint64(width) * height * 4;
    job->quality = Quality;
    job->paint = [fill, width, height, f](plat::TCanvas& c) { fill->Draw(&c, 0, 0, width, height, f, f); };
    if (!s.paintOnWorkers) {
        try {
            startBitmap(*job, s.workers.get());
        } catch (const std::bad_alloc&) {
            addMessage(QStringLiteral("%1: na vykreslení výplně jako obrázku není dost paměti").arg(View->Name()));
            return;
        }
        paintBitmap(*job);
    }
    s.line("q");
    s.line(zd::pdfNum(W * 0.75L) + " 0 0 " + zd::pdfNum(H * 0.75L) + ' ' + zd::pdfNum(s.X(L)) + ' ' +
           zd::pdfNum(s.Y(T + H)) + " cm");
    queueImage(s, job, s.out.size());
    s.line("Q");
}

void TzdPDFExport::paintImage(TzdView* View, long double rw, long double rh, long double dx, long double dy)
{
    State& s = *d;
    auto* picture = dynamic_cast<TzdPictureView*>(View);
    plat::TGraphic* graphic = graphicOf(picture);
    const bool linear = View->ClassName() == QLatin1String("TzdBarCodeView");
    const bool barcode = linear || View->ClassName() == QLatin1String("TzdBarcode2DView");
    const long double L = View->GetAbsLeft(), T = View->GetAbsTop();
    Raster r;
    r.rw = rw;
    r.rh = rh;
    r.f = rasterScale(View);
    // Whole pixels for the linear code's modules; a 2D symbol's modules are
    // whole pixels already, unless it was made smaller to fit its label.
    auto* symbol = dynamic_cast<TzdBarcode2DView*>(View);
    SymbolGrid magnified;
    std::optional<DotGrid> onDots;
    bool smaller = false;
    if (const auto* code = dynamic_cast<const TzdBarCodeView*>(View); code && linear) {
        smaller = code->DrawnSmaller();
        if (!PrintOptimized || smaller)
            r.f = linearRasterScale(View, rw, rh);
    } else if (symbol) {
        smaller = symbol->ShrunkModule() > 0;
        // As the preview shows it: modules of whole pixels, magnified.
        magnified = magnifiedSymbolGrid(*symbol, r.f, rw, rh);
        if (smaller && magnified.times == 0)
            onDots = dotGrid(*symbol, s, L, T, L - dx, T - dy, rw, rh);
        if (onDots)
            magnified = {onDots->grid, onDots->times, onDots->fewer};
        r.f = magnified.times > 0 ? magnified.grid * magnified.times : shrunkSymbolScale(*symbol, r.f, rw, rh);
    }
    // A 2D symbol drawn smaller stands inside its bounds, which its image
    // does not pass: its white would cover what a touching label has there.
    if (barcode && magnified.times == 0 && !(symbol && smaller))
        r.margin = kBarcodeMargin;
    const bool ownScale = picture && ((picture->Transparent() && Transparency) || picture->Center);
    // Where the picture shows on the page (report pixels).
    long double left = L - dx, top = T - dy, w = rw, h = rh;
    if (picture && !picture->Center) {
        const long double pw = graphic->Width(), ph = graphic->Height();
        if (picture->KeepAspectRatio && picture->Stretched) {
            const long double ax = pw != 0 ? rw / pw : 0, ay = ph != 0 ? rh / ph : 0;
            if (ax < ay)
                h = ph * ax;
            else
                w = pw * ay;
        } else if (!picture->Stretched) {
            if (rw > pw)
                w = pw;
            if (rh > ph)
                h = ph;
        }
    }
    // A picture of more pixels than a bitmap may hold (a vector picture of
    // any size, a huge bitmap) is drawn as the page shows it, only the part
    // on the page, at the most of its own pixels the bitmap holds: a larger
    // picture never comes out coarser than a smaller one written whole.
    std::optional<plat::TRect> scaledTo;
    if (picture && !ownScale) {
        const int pw = graphic->Width(), ph = graphic->Height();
        r.width = picture->Stretched || rw >= pw ? pw : I(r.f * rw);
        r.height = picture->Stretched || rh >= ph ? ph : I(r.f * rh);
        if (qint64(r.width) * r.height > kMaxImagePixels) {
            const long double pageLeft = -s.marginShiftX / 0.75L, pageTop = -s.marginShiftY / 0.75L;
            const long double pageRight = (s.pageWidthPt - s.marginShiftX) / 0.75L;
            const long double pageBottom = (s.pageHeightPt - s.marginShiftY) / 0.75L;
            const long double visLeft = std::max(left, pageLeft), visTop = std::max(top, pageTop);
            const long double visRight = std::min(left + w, pageRight), visBottom = std::min(top + h, pageBottom);
            if (!(visRight > visLeft && visBottom > visTop))
                return; // nothing of it is on the page
            // The picture's pixels per report pixel where it shows (a
            // picture not stretched shows at its own size, cut by its box).
            const long double fullW = picture->Stretched ? w : pw, fullH = picture->Stretched ? h : ph;
            const auto [fx, fy] = pictureBitmapScale(pw, ph, fullW, fullH, visLeft - left, visTop - top,
                                                     visRight - left, visBottom - top);
            // Whole bitmap pixels over the visible part; the picture drawn
            // at the size it shows, shifted so that the part lands at (0, 0).
            const long double x0 = std::floor((visLeft - left) * fx), y0 = std::floor((visTop - top) * fy);
            const long double x1 = std::ceil((visRight - left) * fx), y1 = std::ceil((visBottom - top) * fy);
            r.width = int(x1 - x0);
            r.height = int(y1 - y0);
            scaledTo = plat::TRect(int(-x0), int(-y0), I(fullW * fx - x0), I(fullH * fy - y0));
            left += x0 / fx;
            top += y0 / fy;
            w = r.width / fx;
            h = r.height / fy;
        }
    } else if (onDots) {
        r.width = onDots->dots.Width() * onDots->times;
        r.height = onDots->dots.Height() * onDots->times;
    } else {
        r.width = I(r.f * rw) + 2 * r.margin;
        r.height = I(r.f * rh) + 2 * r.margin;
    }
    r.alpha = View->Color() == plat::clNone && Transparency;
    if (picture) {
        r.key = picture->TransparentColor;
        r.alpha = picture->Transparent() && Transparency;
        r.colorKey = r.alpha && picture->TransparentColor != plat::clNone;
    } else {
        r.colorKey = r.alpha;
    }
    if (r.width < 1 || r.height < 1)
        return;
    if (qint64(r.width) * r.height > kMaxImagePixels) {
        addMessage(tooLargeMessage(View->Name(), r.width, r.height));
        return;
    }

    auto job = std::make_shared<TzdPDFImageJob>();
    job->name = View->Name();
    job->width = r.width;
    job->height = r.height;
    // An opaque start is painted premultiplied: the painter's fast routes
    // work on that format only (others go pixel by pixel through a
    // conversion), and for opaque pixels both formats hold the same bytes.
    // The encoder turns it back into plain ARGB, so what follows sees the
    // same image.
    job->transparentStart = r.alpha && !r.colorKey;
    job->format = job->transparentStart ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied;
    const plat::TColor start = plat::ColorToRGB(r.alpha ? r.key : plat::clWhite);
    job->fillColor = QColor(start & 0xFF, (start >> 8) & 0xFF, (start >> 16) & 0xFF);
    job->waitingBytes = qint64(r.width) * r.height * 4;
    job->alpha = r.alpha;
    job->colorKey = r.colorKey;
    const plat::TColor keyRgb = plat::ColorToRGB(r.key);
    job->key = qRgb(keyRgb & 0xFF, (keyRgb >> 8) & 0xFF, (keyRgb >> 16) & 0xFF);
    job->quality = Quality;
    job->lossless = barcode;
    job->twoToneText = barcode;
    long double ox = r.margin - I((L - dx) * r.f), oy = r.margin - I((T - dy) * r.f);
    if (onDots) {
        // The object's box at the symbol's first dot.
        ox = onDots->symbol.X * onDots->times - L * r.f;
        oy = onDots->symbol.Y * onDots->times - T * r.f;
    }
    // A picture drawn as it is: its graphic alone, unscaled, or over the
    // whole bitmap when its own alpha counts (the placement below keeps the
    // proportions). As it is, whatever transparency another output's
    // drawing gave it: this object's is what counts.
    std::function<void(plat::TCanvas&, const plat::TGraphic&)> drawGraphic;
    if (picture && !ownScale && scaledTo)
        drawGraphic = [to = *scaledTo](plat::TCanvas& c, const plat::TGraphic& g) { zdDrawGraphic(c, to, g); };
    else if (picture && !ownScale)
        drawGraphic = [](plat::TCanvas& c, const plat::TGraphic& g) {
            zdDrawGraphic(c, plat::TRect(0, 0, g.Width(), g.Height()), g);
        };
    else if (picture && r.alpha && !r.colorKey && !picture->Center)
        drawGraphic = [w = r.width, h = r.height](plat::TCanvas& c, const plat::TGraphic& g) {
            zdDrawGraphic(c, plat::TRect(0, 0, w, h), g);
        };
    // Painted later, a picture decodes its pixels then, and drawn through
    // the object (a colour key, the printer's quality) into a bitmap of its
    // size as well: what waits for the encoder is those, not only the image
    // painted, or a page of photos would wait decoded beside each other.
    if (picture)
        job->waitingBytes += qint64(graphic->Width()) * graphic->Height() * 4 * (drawGraphic ? 1 : 2);
    bool paintHere = !s.paintOnWorkers;
    if (!paintHere) {
        try {
            if (drawGraphic) {
                // A graphic that cannot be copied is drawn here.
                std::shared_ptr<const plat::TGraphic> copy;
                try {
                    copy = plat::CopyGraphic(*graphic);
                } catch (const plat::Exception&) {
                }
                if (copy)
                    job->paint = [copy, drawGraphic](plat::TCanvas& c) { drawGraphic(c, *copy); };
                // Drawn as it is, a bitmap shares its pixels as the raster
                // pictures do (painted when they are not opaque).
                if (copy && !scaledTo && !r.alpha
                    && (dynamic_cast<const plat::TRasterGraphic*>(copy.get())
                        || dynamic_cast<const plat::TBitmap*>(copy.get())))
                    job->pixels = [copy] { return copy->ToImage(); };
                paintHere = !copy;
            } else if (magnified.times > 0) {
                job->paint = symbol->MagnifiedPainting(s.layoutCanvas(), magnified.grid, magnified.times, ox, oy,
                                                       magnified.fewer);
                paintHere = !job->paint;
            } else {
                job->paint = View->Painting(s.layoutCanvas(), r.f, r.f, ox, oy);
                paintHere = !job->paint;
            }
        } catch (const plat::Exception& e) {
            // Nothing painted: the image keeps its start.
            addMessage(QStringLiteral("%1: %2").arg(View->Name(), e.message()));
        } catch (const std::exception& e) {
            addMessage(QStringLiteral("%1: %2").arg(View->Name(), QString::fromLocal8Bit(e.what())));
        }
    }
    if (paintHere) {
        // The object can only draw itself: here, into a bitmap of its own.
        try {
            startBitmap(*job, s.workers.get());
        } catch (const std::bad_alloc&) {
            addMessage(QStringLiteral("%1: na vykreslení objektu jako obrázku není dost paměti").arg(View->Name()));
            return;
        }
        try {
            BitmapCanvas canvas(&job->image, job->twoToneText);
            if (drawGraphic)
                drawGraphic(canvas, *graphic);
            else if (magnified.times > 0)
                symbol->MagnifiedPainting(canvas, magnified.grid, magnified.times, ox, oy, magnified.fewer)(canvas);
            else
                View->Draw(&canvas, r.f, r.f, ox, oy);
        } catch (const plat::Exception& e) {
            // What was painted stays; the report learns why the rest is missing.
            addMessage(QStringLiteral("%1: %2").arg(View->Name(), e.message()));
        } catch (const std::exception& e) {
            addMessage(QStringLiteral("%1: %2").arg(View->Name(), QString::fromLocal8Bit(e.what())));
        }
    }

    // A symbol's image is cut off at its object's box, as the preview
    // paints it: the margin would lie over whatever touches the object (the
    // next label, a line beside the code) and cover it with its white. The
    // margin still gives the viewers' smoothing white to blend the outer
    // bars with (cut off in the bitmap instead, their edge blends with
    // nothing and thins).
    const long double boxWidth = View->Width(), boxHeight = View->Height();
    if (r.margin > 0) {
        // Pixel for pixel: the symbol stays where the preview has it.
        w = r.width / r.f;
        h = r.height / r.f;
        left -= r.margin / r.f;
        top -= r.margin / r.f;
    }
    s.line("q");
    if (onDots) {
        // A hundredth of a point inside its dots on every side: viewers
        // ink each pixel an image's edge reaches, and poppler one past an
        // edge on a whole pixel, which spread the image over a dot more.
        // The page's height as the file has it, to the hundredth.
        constexpr long double kInside = 0.01L;
        const long double dot = onDots->dot, pageTop = std::round(s.pageHeightPt * 100) / 100;
        const plat::TRect& on = onDots->dots;
        s.line(zd::pdfNum(on.Width() * dot - 2 * kInside) + " 0 0 " + zd::pdfNum(on.Height() * dot - 2 * kInside) +
               ' ' + zd::pdfNum(on.Left * dot + kInside) + ' ' + zd::pdfNum(pageTop - on.Bottom * dot + kInside) +
               " cm");
    } else {
        if (r.margin > 0)
            s.line(zd::pdfNum(s.X(L)) + ' ' + zd::pdfNum(s.Y(T + boxHeight)) + ' ' + zd::pdfNum(boxWidth * 0.75L) +
                   ' ' + zd::pdfNum(boxHeight * 0.75L) + " re W n");
        s.line(zd::pdfNum(w * 0.75L) + " 0 0 " + zd::pdfNum(h * 0.75L) + ' ' + zd::pdfNum(s.X(left)) + ' ' +
               zd::pdfNum(s.Y(top + h)) + " cm");
    }
    // out is the content here; the image's name follows once it is written.
    queueImage(s, job, s.out.size());
    s.line("Q");
}
