/*
 * Implements the platform's colour conversions, the font, pen and brush objects, and the graphic
 * types that hold pictures. Font, pen and brush setters report a change only when a value really
 * differs, through the listener and OnChange. TBitmap and TRasterGraphic can hold just a picture's
 * bytes (given directly or by a source callback) and decode them for each drawing, or decode them
 * for good once pixels are asked for, painted on or resized. TPicture picks a graphic class from
 * the leading bytes, copies graphics either by Assign or through their saved bytes, and reads and
 * writes the "Data" property as a class-name byte string followed by the graphic's bytes.
 */
#include "Graphics.h"

#include "BitmapCodec.h"
#include "Canvas.h"
#include "CodePage.h"
#include "Exceptions.h"
#include "Files.h"
#include "Metafile.h"
#include "PropStream.h"
#include "Streams.h"
#include "SysUtils.h"

#include <QBuffer>
#include <QColor>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <array>
#include <cmath>

namespace plat {

// ---------------------------------------------------------------- colours

QColor ToQColor(TColor color)
{
    // clNone has no colour to resolve, so it becomes a fully transparent QColor rather than going
    // through ColorToRGB.
    if (color == clNone)
        return QColor(Qt::transparent);
    // TColor keeps red in the lowest byte, so 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
    const TColor c = ColorToRGB(color);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TColor FromQColor(const QColor& color)
{
    // Only full transparency maps back to clNone; any other alpha is dropped and the colour counts
    // as opaque.
    if (color.alpha() == 0)
        return clNone;
    return RGB(color.red(), color.green(), color.blue());
}

int CharsetToCodePage(TFontCharset charset)
{
    // Charsets not listed here fall to the same page as ANSI; the symbol charset has no code page
    // and returns 0.
    switch (charset) {
    case ANSI_CHARSET: case DEFAULT_CHARSET: return 1252;
    case SYMBOL_CHARSET: return 0;
    case EASTEUROPE_CHARSET: return 1250;
    case RUSSIAN_CHARSET: return 1251;
    case GREEK_CHARSET: return 1253;
    case TURKISH_CHARSET: return 1254;
    case 177: return 1255; // Hebrew
    case 178: return 1256; // Arabic
    case BALTIC_CHARSET: return 1257;
    case 163: return 1258; // Vietnamese
    case 222: return 874;  // Thai
    case 128: return 932;  // Shift-JIS
    case 134: return 936;  // GB2312
    case 129: return 949;  // Hangul
    case 136: return 950;  // Big5
    case OEM_CHARSET: return 437;
    default: return 1252;
    }
}

// ---------------------------------------------------------------- font, pen, brush

void TGraphicsObject::Changed()
{
    // The listener hears first, then the OnChange handlers; both run on every change.
    if (m_listener)
        m_listener(this);
    OnChange(this);
}

TFont::TFont() = default;
TFont::~TFont() = default;

void TFont::Assign(TPersistent* source)
{
    if (auto* f = dynamic_cast<TFont*>(source)) {
        AssignFont(*f);
        return;
    }
    TGraphicsObject::Assign(source);
}

void TFont::AssignFont(const TFont& s)
{
    // Self-assignment returns before anything is compared, so it never reports a change.
    if (&s == this)
        return;
    // The height travels through the point size when the resolutions differ,
    // so a screen font keeps its size on a printer.
    const int height = s.m_pixelsPerInch == m_pixelsPerInch ? s.m_height
                                                            : -MulDiv(s.Size(), m_pixelsPerInch, 72);
    // The compare uses the converted height, so assigning an equal font fires no change; the
    // pixels-per-inch value is never copied and stays this font's own.
    if (m_name == s.m_name && m_height == height && m_color == s.m_color && m_style == s.m_style
        && m_charset == s.m_charset && m_pitch == s.m_pitch && m_orientation == s.m_orientation)
        return;
    m_name = s.m_name;
    m_height = height;
    m_color = s.m_color;
    m_style = s.m_style;
    m_charset = s.m_charset;
    m_pitch = s.m_pitch;
    m_orientation = s.m_orientation;
    Changed();
}

// A negative height is an em height: -16 at 96 pixels per inch gives 16 * 72 / 96 = 12 points; a
// positive cell height yields a negative size.
int TFont::Size() const { return -MulDiv(m_height, 72, m_pixelsPerInch); }
// Sets the em height, so 12 points at 300 pixels per inch becomes -50.
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, m_pixelsPerInch, 72)); }

// Each generated setter returns early on an equal value, so listeners hear only real changes.
#define PLAT_SETTER(Class, Setter, Type, member)                                                   \
    void Class::Setter(Type value)                                                                 \
    {                                                                                              \
        if (member == value)                                                                       \
            return;                                                                                \
        member = value;                                                                            \
        Changed();                                                                                 \
    }

PLAT_SETTER(TFont, SetName, const QString&, m_name)
PLAT_SETTER(TFont, SetHeight, int, m_height)
PLAT_SETTER(TFont, SetColor, TColor, m_color)
PLAT_SETTER(TFont, SetStyle, TFontStyles, m_style)
PLAT_SETTER(TFont, SetCharset, TFontCharset, m_charset)
PLAT_SETTER(TFont, SetPitch, TFontPitch, m_pitch)
PLAT_SETTER(TFont, SetOrientation, int, m_orientation)
PLAT_SETTER(TPen, SetColor, TColor, m_color)
PLAT_SETTER(TPen, SetWidth, int, m_width)
PLAT_SETTER(TPen, SetStyle, TPenStyle, m_style)
PLAT_SETTER(TPen, SetMode, TPenMode, m_mode)
PLAT_SETTER(TBrush, SetColor, TColor, m_color)
PLAT_SETTER(TBrush, SetStyle, TBrushStyle, m_style)
#undef PLAT_SETTER

void TFont::SetPixelsPerInch(int ppi)
{
    // Zero or negative resolutions are ignored; the stored height is kept as it is and no change
    // is reported.
    if (ppi > 0)
        m_pixelsPerInch = ppi;
}

bool TFont::SameAs(const TFont& o) const
{
    // The resolution is not compared, so two fonts at different pixels per inch match only when
    // their stored heights match.
    return SameText(m_name, o.m_name) && m_height == o.m_height && m_color == o.m_color && m_style == o.m_style
           && m_charset == o.m_charset && m_pitch == o.m_pitch && m_orientation == o.m_orientation;
}

TPen::TPen() = default;
TPen::~TPen() = default;

void TPen::Assign(TPersistent* source)
{
    if (auto* p = dynamic_cast<TPen*>(source)) {
        AssignPen(*p);
        return;
    }
    TGraphicsObject::Assign(source);
}

void TPen::AssignPen(const TPen& s)
{
    if (&s == this)
        return;
    // Copies every field and always reports a change, even when nothing differs.
    m_color = s.m_color;
    m_width = s.m_width;
    m_style = s.m_style;
    m_mode = s.m_mode;
    m_geometric = s.m_geometric;
    m_endCap = s.m_endCap;
    m_userDash = s.m_userDash;
    Changed();
}

void TPen::SetGeometric(int width, TColor color, TPenEndCap cap, std::vector<int> userDash)
{
    m_geometric = true;
    m_width = width;
    m_color = color;
    m_endCap = cap;
    m_userDash = std::move(userDash);
    // A user dash pattern replaces the style, so the style is forced to solid.
    if (!m_userDash.empty())
        m_style = psSolid;
    Changed();
}

void TPen::SetCosmetic()
{
    // A cosmetic pen is left alone; turning a geometric pen cosmetic resets the end cap and drops
    // the dash, but keeps its width and colour.
    if (!m_geometric)
        return;
    m_geometric = false;
    m_endCap = pecRound;
    m_userDash.clear();
    Changed();
}

TBrush::TBrush() = default;
TBrush::~TBrush() = default;

void TBrush::Assign(TPersistent* source)
{
    if (auto* b = dynamic_cast<TBrush*>(source)) {
        AssignBrush(*b);
        return;
    }
    TGraphicsObject::Assign(source);
}

void TBrush::AssignBrush(const TBrush& s)
{
    // Only colour and style are compared and copied; no change is reported when both already
    // match.
    if (&s == this || (m_color == s.m_color && m_style == s.m_style))
        return;
    m_color = s.m_color;
    m_style = s.m_style;
    Changed();
}

// ---------------------------------------------------------------- TGraphic

TGraphic::~TGraphic() = default;

// Picks the message by graphic class name, with a generic form naming the class for any other
// class.
static QString cannotResize(const char* className)
{
    const std::string_view name(className);
    if (name == "TJPEGImage")
        return QStringLiteral("Cannot change the size of a JPEG image");
    if (name == "TIcon")
        return QStringLiteral("Cannot change the size of an icon");
    if (name == "TPngImage")
        return QStringLiteral("Cannot change the size of a PNG image");
    return QStringLiteral("Cannot change the size of a %1").arg(QString::fromLatin1(className));
}

// The base graphic cannot be resized; a class that can must override these.
void TGraphic::SetWidth(int) { throw EInvalidGraphicOperation(cannotResize(GraphicClassName())); }
void TGraphic::SetHeight(int) { throw EInvalidGraphicOperation(cannotResize(GraphicClassName())); }

void TGraphic::SetTransparent(bool transparent)
{
    if (m_transparent == transparent)
        return;
    m_transparent = transparent;
    Changed();
}

void TGraphic::Changed()
{
    if (m_onChange)
        m_onChange(this);
}

static QByteArray readWholeFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        // errno is saved straight after the failed open, before errorString or anything else can
        // overwrite it.
        const int osError = errno;
        RaiseFileError(false, fileName, osError, f.errorString());
    }
    return f.readAll();
}

void TGraphic::LoadFromFile(const QString& fileName) { LoadFromBytes(readWholeFile(fileName)); }
void TGraphic::SaveToFile(const QString& fileName) const { writeFileAtomic(fileName, SaveToBytes()); }

void TGraphic::LoadFromStream(TStream& stream)
{
    // Reads from the current position to the end; a position past the end gives zero bytes instead
    // of a negative size.
    const qint64 n = stream.Size() - stream.Position();
    QByteArray bytes(qsizetype(std::max<qint64>(0, n)), Qt::Uninitialized);
    if (n > 0)
        stream.ReadBuffer(bytes.data(), n);
    LoadFromBytes(bytes);
}

void TGraphic::SaveToStream(TStream& stream) const
{
    const QByteArray bytes = SaveToBytes();
    // An empty graphic writes nothing to the stream.
    if (!bytes.isEmpty())
        stream.WriteBuffer(bytes.constData(), bytes.size());
}

// ---------------------------------------------------------------- TBitmap

TBitmap::TBitmap() = default;
TBitmap::TBitmap(int width, int height) { ensureImage(width, height); }
TBitmap::~TBitmap() = default;

void TBitmap::Assign(TPersistent* source)
{
    // A graphic source copies its contents; nullptr clears the bitmap; anything else goes to the
    // base Assign.
    if (auto* g = dynamic_cast<TGraphic*>(source)) {
        if (g == this)
            return;
        // Any open canvas must give up the old image before it is replaced.
        releaseCanvas();
        if (auto* b = dynamic_cast<TBitmap*>(g)) {
            // Shared until either is drawn on (painting detaches the image);
            // one that holds only its bytes gives only them.
            m_image = b->m_bytesOnly ? QImage() : b->Image();
            m_bytesOnly = b->m_bytesOnly;
            m_size = b->m_size;
            m_budget = b->m_budget;
            m_shownBy = b->m_shownBy;
            m_emptySize = b->m_emptySize;
            m_pixelFormat = b->m_pixelFormat;
            m_transparentMode = b->m_transparentMode;
            m_transparentColor = b->m_transparentColor;
            m_original = b->m_original;
            m_source = b->m_source;
            m_decoding = b->m_decoding;
        } else {
            // A non-bitmap graphic is flattened to 32-bit pixels and keeps none of its original
            // bytes.
            m_image = g->ToImage().convertToFormat(QImage::Format_RGB32);
            m_emptySize = QSize(0, 0);
            forgetOriginal();
        }
        // SetTransparent may already report a change; Changed follows regardless so the copy is
        // always announced.
        SetTransparent(g->Transparent());
        Changed();
        return;
    }
    if (source == nullptr) {
        releaseCanvas();
        m_image = QImage();
        m_emptySize = QSize(0, 0);
        forgetOriginal();
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

// A bitmap beyond the reader's limit holds its pixels at a fraction of its
// size and keeps its own to be placed by, until it is drawn on.
int TBitmap::Width() const
{
    // A bitmap holding only bytes reports its recorded size, then a decoding's own size wins over
    // the size of the pixels it holds, and an empty image falls back to the side lengths given
    // without pixels.
    if (m_bytesOnly)
        return m_size.width();
    if (m_decoding && m_decoding->size.isValid())
        return m_decoding->size.width();
    return m_image.isNull() ? m_emptySize.width() : m_image.width();
}
int TBitmap::Height() const
{
    if (m_bytesOnly)
        return m_size.height();
    if (m_decoding && m_decoding->size.isValid())
        return m_decoding->size.height();
    return m_image.isNull() ? m_emptySize.height() : m_image.height();
}
bool TBitmap::Empty() const
{
    // Bytes that are not decoded yet still count as a picture, so drawing goes on to decode them.
    if (m_bytesOnly)
        return false;
    return m_image.isNull() || m_image.width() == 0 || m_image.height() == 0;
}
void TBitmap::SetWidth(int width) { SetSize(width, Height()); }
void TBitmap::SetHeight(int height) { SetSize(Width(), height); }

void TBitmap::SetSize(int width, int height)
{
    // Negative sides clamp to 0, and an unchanged size returns before any decoding or change.
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == Width() && height == Height())
        return;
    // Pixels are decoded first so ensureImage copies the old picture into the resized one.
    holdPixels();
    ensureImage(width, height);
    modified();
}

void TBitmap::ensureImage(int width, int height)
{
    releaseCanvas();
    // With either side 0 the image is dropped, yet Width and Height still report both sides from
    // m_emptySize.
    if (width <= 0 || height <= 0) {
        // No pixels yet, but the side already given stays for the other.
        m_image = QImage();
        m_emptySize = QSize(width, height);
        return;
    }
    // New area is white, as a fresh platform bitmap's canvas paints it.
    QImage img(width, height, m_pixelFormat == pf32bit ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Qt returns a null image when it cannot allocate one, which is reported as out of resources.
    if (img.isNull())
        throw EOutOfResources(QStringLiteral("Out of system resources"));
    img.fill(Qt::white);
    // Copies the top-left overlap row by row at 4 bytes a pixel: growing 100x50 to 120x40 copies
    // 40 rows of 400 bytes, and the 20 new columns stay white.
    if (!m_image.isNull()) {
        const int w = std::min(width, m_image.width());
        const int h = std::min(height, m_image.height());
        for (int y = 0; y < h; ++y)
            std::memcpy(img.scanLine(y), m_image.constScanLine(y), size_t(w) * 4);
    }
    m_image = img;
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format == m_pixelFormat)
        return;
    // The bytes are decoded before the format changes; modified then drops them so saving encodes
    // the new format.
    holdPixels();
    releaseCanvas();
    m_pixelFormat = format;
    if (!m_image.isNull()) {
        // The 1-bit case thresholds to black and white, then returns to 32 bits so the held image
        // stays 32-bit; only pf32bit keeps alpha.
        if (format == pf1bit)
            m_image = m_image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                          .convertToFormat(QImage::Format_RGB32);
        else if (format == pf32bit)
            m_image = m_image.convertToFormat(QImage::Format_ARGB32);
        else
            m_image = m_image.convertToFormat(QImage::Format_RGB32);
    }
    modified();
}

void TBitmap::SetMonochrome(bool mono) { SetPixelFormat(mono ? pf1bit : pfDevice); }

TColor TBitmap::TransparentColor() const
{
    // A fixed colour wins; otherwise the bottom-left pixel is taken, masked to its 24 colour bits.
    if (m_transparentMode == tmFixed && m_transparentColor != clDefault)
        return m_transparentColor;
    if (Empty())
        return clDefault;
    const QImage img = pixels();
    if (img.isNull())
        return clDefault;
    return FromQColor(QColor(img.pixel(0, img.height() - 1)).toRgb()) & 0xFFFFFF;
}

void TBitmap::SetTransparentColor(TColor color)
{
    m_transparentColor = color;
    // Setting clDefault returns the bitmap to automatic mode.
    m_transparentMode = color == clDefault ? tmAuto : tmFixed;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode mode)
{
    if (mode == m_transparentMode)
        return;
    m_transparentMode = mode;
    // Turning fixed freezes the colour automatic mode picks now, so later drawing does not move
    // it.
    if (mode == tmAuto)
        m_transparentColor = clDefault;
    else
        m_transparentColor = TransparentColor();
    Changed();
}

TCanvas& TBitmap::Canvas()
{
    // The canvas must paint on decoded pixels, so bytes-only bitmaps are decoded for good before
    // it is made.
    holdPixels();
    if (!m_canvas)
        m_canvas = std::make_unique<TCanvas>(&m_image);
    // Drawing may change the pixels: the loaded bytes no longer describe them.
    forgetOriginal();
    return *m_canvas;
}

const QImage& TBitmap::Image() const
{
    holdPixels();
    // The canvas releases the image first so any painting in progress ends before the image is
    // handed out.
    releaseCanvas();
    return m_image;
}

void TBitmap::SetImage(const QImage& image)
{
    releaseCanvas();
    m_bytesOnly = false;
    m_budget.reset();
    m_shownBy.reset();
    m_emptySize = QSize(0, 0);
    // Images already in one of the two 32-bit formats are taken as they are; others convert,
    // keeping alpha only when they have an alpha channel.
    m_image = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32
                  ? image
                  : image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    forgetOriginal();
    Changed();
}

void TBitmap::releaseCanvas() const
{
    if (m_canvas)
        m_canvas->ReleaseDevice();
}

void TBitmap::modified()
{
    // Every pixel change drops the loaded bytes so SaveToBytes encodes the current pixels instead.
    forgetOriginal();
    Changed();
}

void TBitmap::forgetOriginal()
{
    // Clears every link to loaded bytes: the original, the source callback, the decoding and the
    // bytes-only state with its budget and shown count.
    m_original.clear();
    m_source = nullptr;
    m_decoding.reset();
    m_bytesOnly = false;
    m_budget.reset();
    m_shownBy.reset();
}

namespace {

// The decoding of a graphic that holds only its bytes, for one drawing: the
// budget keeps it among its decodings while more than one object shows the
// picture; one shown once is its single one, and the single one before
// goes before this one is read.
DecodedPictureRef decodedForDrawing(const QByteArray& bytes, const DecodingBudgetRef& budget,
                                    const ShownCount& shownBy, const std::function<DecodedPictureRef()>& decode)
{
    // A missing shown count counts as shown more than once.
    const bool shownOnce = shownBy && shownBy->load() <= 1;
    // For a picture shown once, the budget's earlier single decoding is released before decoding
    // here, unless it is for these same bytes.
    if (budget && shownOnce)
        budget->ReleaseSingleUnless(bytes);
    DecodedPictureRef decoding = decode();
    // Without a budget the decoding lives only as long as the caller keeps it.
    if (budget && !shownOnce)
        budget->Keep(decoding);
    else if (budget)
        budget->KeepSingle(decoding);
    return decoding;
}

// Whether some pixel of the image is less than opaque.
bool clearSomewhere(const QImage& image)
{
    // Images without an alpha channel are opaque throughout; others are scanned as ARGB32 and stop
    // at the first pixel whose alpha is below 255.
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return true;
    }
    return false;
}

} // namespace

void TBitmap::holdPixels() const
{
    // Only bytes-only bitmaps need decoding; once cleared, later calls return here at once.
    if (!m_bytesOnly)
        return;
    // The flags are cleared before decoding, so a failed decode leaves an empty bitmap that is not
    // tried again.
    m_bytesOnly = false;
    m_budget.reset();
    m_shownBy.reset();
    try {
        DecodedPictureRef decoding = SharedDecoding(GraphicClassName(), originalBytes(), DecodeBitmapFile);
        m_image = decoding->image;
        // Held for good now: its bytes too, as those of a bitmap loaded.
        auto* self = const_cast<TBitmap*>(this);
        // Bytes given directly are kept; bytes from a source are taken from the decoding, so the
        // source is no longer needed.
        if (self->m_original.isEmpty())
            self->m_original = decoding->bytes;
        self->m_source = nullptr;
        self->m_decoding = std::move(decoding);
    } catch (const Exception&) {
        // Bytes that read before and not now: an empty bitmap.
        m_image = QImage();
    }
}

QImage TBitmap::pixels() const
{
    // A held bitmap answers from its own image; bytes-only ones decode for this call only and keep
    // nothing in the bitmap.
    if (!m_bytesOnly)
        return Image();
    try {
        const QByteArray bytes = originalBytes();
        // originalBytes may call the source again on every drawing; the decoding is shared through
        // SharedDecoding and held as the budget decides.
        return decodedForDrawing(bytes, m_budget, m_shownBy, [&bytes, this] {
                   return SharedDecoding(GraphicClassName(), bytes, DecodeBitmapFile);
               })->image;
    } catch (const Exception&) {
        // Bytes that read before and not now (a decoding stopped, bytes of
        // a saved report damaged): nothing is drawn.
        return {};
    }
}

void TBitmap::LoadUndecoded(const QByteArray& bytes, QSize size, TPixelFormat format, DecodingBudgetRef budget,
                            ShownCount shownBy)
{
    releaseCanvas();
    m_image = QImage();
    m_emptySize = QSize(0, 0);
    m_decoding.reset();
    m_original = bytes;
    m_source = nullptr;
    m_size = size;
    m_pixelFormat = format;
    // A bitmap counts as bytes-only only with bytes and a non-empty size; otherwise it stays
    // empty, though SaveToBytes still returns the bytes given.
    m_bytesOnly = !bytes.isEmpty() && !size.isEmpty();
    m_budget = std::move(budget);
    m_shownBy = std::move(shownBy);
    Changed();
}

void TBitmap::LoadFromSource(PictureBytesSource source, QSize size, TPixelFormat format, DecodingBudgetRef budget,
                             ShownCount shownBy)
{
    // Resets everything through LoadUndecoded, then marks bytes-only only when a source exists and
    // the size is non-empty.
    LoadUndecoded({}, size, format, std::move(budget), std::move(shownBy));
    m_source = std::move(source);
    m_bytesOnly = m_source && !size.isEmpty();
}

QByteArray TBitmap::originalBytes() const
{
    // Bytes held directly win; the source is asked only when none are held, and on every call.
    return m_original.isEmpty() && m_source ? m_source() : m_original;
}

void TBitmap::LoadFromBytes(const QByteArray& bytes)
{
    // Decoding comes first, so a format error raises before the bitmap changes.
    DecodedPictureRef decoding = SharedDecoding(GraphicClassName(), bytes, DecodeBitmapFile);
    releaseCanvas();
    m_bytesOnly = false;
    m_budget.reset();
    m_shownBy.reset();
    m_pixelFormat = TPixelFormat(decoding->pixelFormat);
    m_image = decoding->image;
    m_original = decoding->bytes;
    m_source = nullptr;
    m_decoding = std::move(decoding);
    Changed();
}

QByteArray TBitmap::SaveToBytes() const
{
    // Order: bytes as loaded, then bytes from a source, then nothing when empty, else the pixels
    // encoded in the bitmap's format.
    if (!m_original.isEmpty())
        return m_original;
    if (m_bytesOnly && m_source)
        return m_source();
    if (Empty())
        return {};
    QImage img = Image();
    switch (m_pixelFormat) {
    case pf1bit: img = img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither); break;
    case pf4bit:
    // Both 4-bit and 8-bit formats are written as 8-bit indexed images.
    case pf8bit: img = img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither); break;
    // Qt's writer gives 24 bits a pixel whatever the image: the alpha would go.
    case pf32bit: return EncodeBitmapWithAlpha(img);
    // Device and other formats are written at 24 bits a pixel.
    default: img = img.convertToFormat(QImage::Format_RGB888); break;
    }
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    // A failed encode raises rather than returning partial bytes.
    if (!img.save(&buf, "BMP"))
        throw EInvalidGraphicOperation(QStringLiteral("Cannot write the bitmap"));
    return out;
}

void TBitmap::Draw(TCanvas& canvas, int x1, int y1, int x2, int y2) const
{
    // A bitmap with no pixels and no bytes draws nothing, as does one whose bytes fail to decode.
    if (Empty())
        return;
    // Held for this drawing only when the bitmap holds just its bytes.
    const QImage image = pixels();
    if (image.isNull())
        return;
    if (Transparent()) {
        // Without a colour of its own, a bitmap whose alpha says where it is
        // clear is see-through by it: its corner pixel's colour would take
        // its opaque pixels of that colour as well.
        const TColor key = m_transparentMode == tmFixed && m_transparentColor != clDefault ? m_transparentColor
                           : clearSomewhere(image)                                          ? clNone
                               : FromQColor(QColor(image.pixel(0, image.height() - 1)).toRgb()) & 0xFFFFFF;
        // clNone as the key leaves the image's own alpha to mark clear pixels; any other key makes
        // pixels of that colour clear.
        canvas.DrawTransparent(TRect(x1, y1, x2, y2), image, key);
    } else {
        // The whole image is scaled into the target rectangle.
        canvas.DrawImage(TRect(x1, y1, x2, y2), image, TRect(0, 0, image.width(), image.height()));
    }
}

// ---------------------------------------------------------------- raster pictures

TRasterGraphic::~TRasterGraphic() = default;

void TRasterGraphic::Draw(TCanvas& canvas, int x1, int y1, int x2, int y2) const
{
    if (Empty())
        return;
    // Held for this drawing only when the graphic holds just its bytes.
    const QImage image = pixels();
    if (!image.isNull())
        canvas.DrawImage(TRect(x1, y1, x2, y2), image, TRect(0, 0, image.width(), image.height()));
}

// Holding a decoding clears the source and bytes-only state, as the pixels, size and bytes now
// come from it.
void TRasterGraphic::takeDecoding(DecodedPictureRef decoding)
{
    m_image = decoding->image;
    m_size = decoding->size;
    m_bytes = decoding->bytes;
    m_source = nullptr;
    m_decoding = std::move(decoding);
    m_bytesOnly = false;
    m_budget.reset();
    m_shownBy.reset();
}

DecodedPictureRef TRasterGraphic::sharedDecoding(const QByteArray& bytes) const
{
    // The callback decodes with the subclass's own decode, while SharedDecoding shares one
    // decoding per class name and bytes.
    return SharedDecoding(GraphicClassName(), bytes, [this](const QByteArray& b) { return decode(b); });
}

QImage TRasterGraphic::pixels() const
{
    // Held graphics answer from their image; bytes-only ones decode for this drawing only, as
    // TBitmap's pixels does.
    if (!m_bytesOnly)
        return m_image;
    try {
        const QByteArray bytes = heldBytes();
        return decodedForDrawing(bytes, m_budget, m_shownBy, [&] { return sharedDecoding(bytes); })->image;
    } catch (const Exception&) {
        // Bytes that read before and not now (a decoding stopped, bytes
        // of a saved report damaged): nothing is drawn.
        return {};
    }
}

void TRasterGraphic::LoadUndecoded(const QByteArray& bytes, QSize size, DecodingBudgetRef budget,
                                   ShownCount shownBy)
{
    m_image = QImage();
    m_decoding.reset();
    m_bytes = bytes;
    m_source = nullptr;
    m_size = size;
    // Unlike a bitmap, any non-empty bytes count as bytes-only, whatever the size.
    m_bytesOnly = !bytes.isEmpty();
    m_budget = std::move(budget);
    m_shownBy = std::move(shownBy);
    Changed();
}

void TRasterGraphic::LoadFromSource(PictureBytesSource source, QSize size, DecodingBudgetRef budget,
                                    ShownCount shownBy)
{
    TRasterGraphic::LoadUndecoded({}, size, std::move(budget), std::move(shownBy));
    m_source = std::move(source);
    // The source alone decides bytes-only, again without regard to the size.
    m_bytesOnly = bool(m_source);
}

QByteArray TRasterGraphic::heldBytes() const
{
    // Held bytes win; the source is asked on every call when none are held.
    return m_bytes.isEmpty() && m_source ? m_source() : m_bytes;
}

void TRasterGraphic::Assign(TPersistent* source)
{
    if (auto* g = dynamic_cast<TRasterGraphic*>(source)) {
        // Only the same graphic class is copied field by field, sharing pixels, bytes and
        // decoding; other classes, and self-assignment, go to the base Assign.
        if (g != this && std::string_view(g->GraphicClassName()) == GraphicClassName()) {
            m_image = g->m_image;
            m_bytes = g->m_bytes;
            m_source = g->m_source;
            m_size = g->m_size;
            m_decoding = g->m_decoding;
            m_bytesOnly = g->m_bytesOnly;
            m_budget = g->m_budget;
            m_shownBy = g->m_shownBy;
            SetTransparent(g->Transparent());
            Changed();
            return;
        }
    }
    TGraphic::Assign(source);
}

// ---------------------------------------------------------------- TPicture

GraphicKind DetectGraphicKind(const QByteArray& b)
{
    // The readers take little-endian values, so u16(2) is byte 2 plus byte 3 shifted up by 8.
    const auto u8 = [&](int i) { return quint8(b[i]); };
    const auto u16 = [&](int i) { return quint16(u8(i) | (u8(i + 1) << 8)); };
    const auto u32 = [&](int i) { return quint32(u16(i) | (quint32(u16(i + 2)) << 16)); };
    const int n = int(b.size());
    // Each kind checks a minimum length before reading, so no index runs past the data; the
    // signatures are tried in this order.
    if (n >= 14 && u8(0) == 0x42 && u8(1) == 0x4D)
        return GraphicKind::Bitmap;
    if (n >= 2 && u8(0) == 0xFF && u8(1) == 0xD8)
        return GraphicKind::Jpeg;
    if (n >= 8 && b.startsWith(QByteArray::fromHex("89504E470D0A1A0A")))
        return GraphicKind::Png;
    if (n >= 22 && u32(0) == 0x9AC6CDD7u)
        return GraphicKind::Metafile;
    if (n >= 100 && u32(40) == 0x464D4520u)
        return GraphicKind::EnhMetafile;
    if (b.startsWith(TMetafile::Signature()))
        return GraphicKind::Recording;
    // The icon test accepts any data of at least 6 bytes whose second word is 0 or 1, so it comes
    // last among the signatures.
    if (n >= 6 && u16(2) < 2)
        return GraphicKind::Icon;
    return GraphicKind::None;
}

std::unique_ptr<TGraphic> CreateGraphic(GraphicKind kind)
{
    switch (kind) {
    case GraphicKind::Bitmap: return std::make_unique<TBitmap>();
    case GraphicKind::Jpeg: return std::make_unique<TJPEGImage>();
    case GraphicKind::Png: return std::make_unique<TPngImage>();
    // All three metafile kinds load into one TMetafile.
    case GraphicKind::Metafile:
    case GraphicKind::EnhMetafile:
    case GraphicKind::Recording: return std::make_unique<TMetafile>();
    case GraphicKind::Icon: return std::make_unique<TIcon>();
    case GraphicKind::None: break;
    }
    // None gives nullptr, which callers report as an unknown format.
    return nullptr;
}

std::unique_ptr<TGraphic> CopyGraphic(const TGraphic& graphic)
{
    // Creates an instance of the graphic's own dynamic class and fills it by Assign.
    std::unique_ptr<TGraphic> copy(static_cast<TGraphic*>(graphic.ClassType()->CreateInstance()));
    copy->Assign(const_cast<TGraphic*>(&graphic));
    return copy;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Assign(TPersistent* source)
{
    // nullptr clears the picture; a picture assigned to itself changes nothing.
    if (source == nullptr) {
        SetGraphic(nullptr);
        return;
    }
    if (auto* p = dynamic_cast<TPicture*>(source)) {
        if (p != this)
            SetGraphicCopy(p->Graphic());
        return;
    }
    if (auto* g = dynamic_cast<TGraphic*>(source)) {
        SetGraphicCopy(g);
        return;
    }
    TPersistent::Assign(source);
}

namespace {

bool writesLengthFirst(const QByteArray& className)
{
    // Only these class names write a 4-byte length before their bytes.
    return className == "TBitmap" || className == "TJPEGImage";
}

void readPictureData(TPicture& picture, TStream& stream)
{
    // Layout: one byte for the class-name length, the name, then the graphic's bytes, with a
    // 4-byte little-endian length before them for some classes; the class name itself is skipped
    // and the kind comes from the bytes.
    QByteArray data(int(stream.Size() - stream.Position()), Qt::Uninitialized);
    stream.ReadBuffer(data.data(), data.size());
    // No data leaves the picture unchanged.
    if (data.isEmpty())
        return;
    const int nameLength = quint8(data[0]);
    if (nameLength + 1 > data.size())
        throw EInvalidGraphic(QStringLiteral("Unknown picture file format"));
    QByteArray bytes = data.mid(1 + nameLength);
    if (bytes.size() >= 4) {
        const quint32 length = quint8(bytes[0]) | (quint8(bytes[1]) << 8) | (quint8(bytes[2]) << 16)
            | (quint32(quint8(bytes[3])) << 24);
        // A length prefix reads as an icon header (its second word is 0);
        // it is taken off when the rest is a picture of its own.
        const GraphicKind whole = DetectGraphicKind(bytes);
        // The prefix is dropped only when it matches the remaining size, the whole does not read
        // as a picture other than an icon, and the rest is a picture: for 500 bytes after a
        // prefix, the prefix reads 500.
        if (length == quint32(bytes.size() - 4) && (whole == GraphicKind::None || whole == GraphicKind::Icon)
            && DetectGraphicKind(bytes.mid(4)) != GraphicKind::None)
            bytes.remove(0, 4);
    }
    // A name with no bytes after it clears the picture.
    if (bytes.isEmpty()) {
        picture.Clear();
        return;
    }
    picture.LoadFromBytes(bytes);
}

void writePictureData(const TPicture& picture, TStream& stream)
{
    const TGraphic* graphic = picture.Graphic();
    // The name is cut to 255 bytes so its length fits in the single length byte.
    const QByteArray name = QByteArray(graphic->GraphicClassName()).left(255);
    const QByteArray bytes = graphic->SaveToBytes();
    QByteArray data;
    data.append(char(name.size()));
    data.append(name);
    if (writesLengthFirst(name)) {
        const quint32 length = quint32(bytes.size());
        for (int i = 0; i < 4; ++i)
            data.append(char((length >> (8 * i)) & 0xFF));
    }
    data.append(bytes);
    stream.WriteBuffer(data.constData(), data.size());
}

} // namespace

void TPicture::DefineProperties(TFiler& filer)
{
    TPersistent::DefineProperties(filer);
    // The final argument tells the filer whether there is data to write; an empty picture writes
    // none.
    filer.DefineBinaryProperty(
        QStringLiteral("Data"), [this](TStream& stream) { readPictureData(*this, stream); },
        [this](TStream& stream) { writePictureData(*this, stream); }, !Empty());
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    m_graphic = std::move(graphic);
    // The graphic's changes now pass on to the picture's own handler; a change is reported even
    // when the graphic is cleared.
    if (m_graphic)
        m_graphic->SetOnChange([this](TGraphic*) { changed(); });
    changed();
}

void TPicture::SetGraphicCopy(const TGraphic* graphic)
{
    if (!graphic) {
        SetGraphic(nullptr);
        return;
    }
    std::unique_ptr<TGraphic> copy;
    // Bitmaps and raster graphics copy through Assign; other graphics save and reload their bytes.
    if (dynamic_cast<const TBitmap*>(graphic) || dynamic_cast<const TRasterGraphic*>(graphic)) {
        // Their Assign copies exactly and shares the pixels: nothing is decoded again.
        copy = CopyGraphic(*graphic);
    } else {
        // Through the bytes: the copy keeps the kind and the original file exactly.
        const QByteArray bytes = graphic->SaveToBytes();
        // The kind is detected again from the saved bytes, so bytes that read as no known kind
        // raise.
        copy = CreateGraphic(DetectGraphicKind(bytes));
        if (!copy)
            throw EInvalidGraphic(QStringLiteral("Unknown picture file format"));
        copy->LoadFromBytes(bytes);
        if (auto* mf = dynamic_cast<TMetafile*>(copy.get())) {
            // An empty recording saves no size of its own.
            mf->SetWidth(graphic->Width());
            mf->SetHeight(graphic->Height());
        }
        copy->SetTransparent(graphic->Transparent());
    }
    SetGraphic(std::move(copy));
}

TBitmap& TPicture::Bitmap()
{
    // A picture holding something else is replaced by a bitmap of its flattened pixels, so its
    // original kind and bytes are lost.
    if (auto* b = dynamic_cast<TBitmap*>(m_graphic.get()))
        return *b;
    auto bmp = std::make_unique<TBitmap>();
    if (m_graphic && !m_graphic->Empty())
        bmp->SetImage(m_graphic->ToImage().convertToFormat(QImage::Format_RGB32));
    // The reference stays valid after the move, since SetGraphic keeps the same object.
    TBitmap& ref = *bmp;
    SetGraphic(std::move(bmp));
    return ref;
}

void TPicture::LoadFromFile(const QString& fileName) { LoadFromBytes(readWholeFile(fileName)); }

void TPicture::LoadFromBytes(const QByteArray& bytes)
{
    // The kind comes only from the leading bytes; an unknown kind raises before anything changes.
    auto graphic = CreateGraphic(DetectGraphicKind(bytes));
    if (!graphic)
        throw EInvalidGraphic(QStringLiteral("Unknown picture file format"));
    graphic->LoadFromBytes(bytes); // raises before the picture changes
    SetGraphic(std::move(graphic));
}

void TPicture::SaveToFile(const QString& fileName) const
{
    // A picture with no graphic writes no file.
    if (m_graphic)
        m_graphic->SaveToFile(fileName);
}

void TPicture::changed()
{
    // Runs on every graphic change and on every SetGraphic.
    if (m_onChange)
        m_onChange(this);
}

} // namespace plat
