// The 2D symbol base: module image, measure, and drawing at four rotations.
#include "zdBarcode2DBase.h"

#include "Canvas.h"
#include "TypeInfo.h"

#include <algorithm>
#include <cmath>

PLAT_DEFINE_CLASS(TzdBarcode2DBase, c) {}

namespace {

// Point size given to the font in the constructor; drawTextLine turns points into pixels through
// the canvas's vertical resolution over 72.
constexpr int kDefaultFontSize = 9;
constexpr plat::TColor kDark = plat::clBlack;
constexpr plat::TColor kLight = plat::clWhite;

// std::nearbyint follows the current rounding mode, by default to nearest with ties to even, so
// 2.5 gives 2 and 3.5 gives 4.
int roundInt(long double v)
{
    return int(std::nearbyint(v));
}

// Only these exact values pass, so 360, -90 or 45 make Draw return without painting.
bool isRightAngle(int rotation)
{
    return rotation == 0 || rotation == 90 || rotation == 180 || rotation == 270;
}

// drawModules gets edges in falling order at 90, 180 and 270 degrees, so each corner is sorted
// here to keep Left <= Right and Top <= Bottom.
plat::TRect normalized(int x1, int y1, int x2, int y2)
{
    return plat::TRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

} // namespace

// Where the modules go: origin, scales, the symbol's drawn size W x H and
// the text band's height T.
struct TzdBarcode2DBase::Geometry {
    int X = 0;
    int Y = 0;
    // Caller's scale times Zoom in Draw; drawThroughBitmap leaves 1 and a zero origin, which draws
    // each module at its own pixel size from the bitmap's corner.
    long double sx = 1;
    long double sy = 1;
    int W = 0;
    int H = 0;
    // Stays 0 when no text is drawn, so at 180 and 270 degrees the modules start at the origin
    // with no band before them.
    int T = 0;
};

TzdBarcode2DBase::TzdBarcode2DBase() : m_font(std::make_unique<plat::TFont>())
{
    m_font->SetName(QStringLiteral("Arial"));
    m_font->SetSize(kDefaultFontSize);
}

TzdBarcode2DBase::~TzdBarcode2DBase() = default;

void TzdBarcode2DBase::SetShowText(bool Value) { m_showText = Value; }
void TzdBarcode2DBase::SetRotation(int Value) { m_rotation = Value; }

void TzdBarcode2DBase::SetText(const QString& Value)
{
    if (Value != m_text)
        m_text = Value;
}

void TzdBarcode2DBase::SetZoom(long double Value) { m_zoom = Value; }
void TzdBarcode2DBase::SetFontScaled(bool Value) { m_fontScaled = Value; }

// A null font is ignored and the current font is kept.
void TzdBarcode2DBase::SetFont(const plat::TFont* Value)
{
    if (Value)
        m_font->AssignFont(*Value);
}

void TzdBarcode2DBase::SetColor(plat::TColor Value) { m_color = Value; }
void TzdBarcode2DBase::SetColorBar(plat::TColor Value) { m_colorBar = Value; }
void TzdBarcode2DBase::SetErrorText(const QString& Value) { m_errorText = Value; }

// With 21 columns, PixelWidth 2 and QuietZone 4 this gives 21 * 2 + 2 * 4 = 50.
int TzdBarcode2DBase::GetWidth()
{
    refreshSize();
    return m_columns * m_pixelWidth + 2 * m_quietZone;
}

int TzdBarcode2DBase::GetHeight()
{
    refreshSize();
    return m_rows * m_pixelHeight + 2 * m_quietZone + (m_showText ? GetTextHeight() : 0);
}

// ErrorText() is read instead of the field, so Source's refreshSize runs first and the error
// copied belongs to an up-to-date encode; rows, columns and image stay as they were.
void TzdBarcode2DBase::Assign(TzdBarcode2DBase* Source)
{
    if (!Source || Source == this)
        return;
    m_showText = Source->m_showText;
    m_rotation = Source->m_rotation;
    m_text = Source->m_text;
    m_zoom = Source->m_zoom;
    m_pixelWidth = Source->m_pixelWidth;
    m_pixelHeight = Source->m_pixelHeight;
    m_fontScaled = Source->m_fontScaled;
    m_font->AssignFont(*Source->m_font);
    m_color = Source->m_color;
    m_colorBar = Source->m_colorBar;
    m_errorText = Source->ErrorText();
    m_quietZone = Source->m_quietZone;
}

// refreshImage brings the modules up to date before they are taken; the copy is a plain base
// object whose refreshImage does nothing, so it never encodes again.
std::unique_ptr<TzdBarcode2DBase> TzdBarcode2DBase::DrawingCopy() const
{
    refreshImage();
    auto copy = std::make_unique<TzdBarcode2DBase>();
    copy->takeDrawing(*this, true);
    return copy;
}

void TzdBarcode2DBase::takeDrawing(const TzdBarcode2DBase& Source, bool withImage)
{
    // The qualified call runs the base Assign even when a descendant overrides it; the const_cast
    // is only there because Assign takes a non-const pointer.
    TzdBarcode2DBase::Assign(const_cast<TzdBarcode2DBase*>(&Source));
    m_rows = Source.m_rows;
    m_columns = Source.m_columns;
    if (withImage)
        m_image = Source.m_image;
    else
        m_image.clear();
}

// A font Height of -16 gives 16 + 16 / 4 = 20.
int TzdBarcode2DBase::GetTextHeight()
{
    const int h = std::abs(m_font->Height());
    return h + h / 4;
}

bool TzdBarcode2DBase::IsDark(int row, int column) const
{
    refreshImage();
    return moduleDark(row, column);
}

bool TzdBarcode2DBase::moduleDark(int row, int column) const
{
    // Cells outside the symbol read as light.
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return false;
    // Column 10 of row 2 with 21 columns (3 bytes a row) is byte 2 * 3 + 1 = 7, bit mask 0x80 >> 2
    // = 0x20; the size check makes an image still shorter than rows x bytes read as light.
    const std::size_t at = std::size_t(row) * std::size_t(BytesPerRow()) + std::size_t(column / 8);
    return at < m_image.size() && (m_image[at] & (0x80 >> (column % 8))) != 0;
}

void TzdBarcode2DBase::setSize(int rows, int columns)
{
    // The image is left as it is; only resetImage sizes and clears it.
    m_rows = std::max(rows, 0);
    m_columns = std::max(columns, 0);
}

void TzdBarcode2DBase::resetImage(int rows, int columns)
{
    m_rows = std::max(rows, 0);
    m_columns = std::max(columns, 0);
    m_image.assign(std::size_t(m_rows) * std::size_t(BytesPerRow()), 0);
}

void TzdBarcode2DBase::setModule(int row, int column, bool dark)
{
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return;
    std::uint8_t& b = m_image[std::size_t(row) * std::size_t(BytesPerRow()) + std::size_t(column / 8)];
    const std::uint8_t bit = std::uint8_t(0x80 >> (column % 8));
    b = dark ? std::uint8_t(b | bit) : std::uint8_t(b & ~bit);
}

// Writes the human-readable line in its band and returns the band's height.
int TzdBarcode2DBase::drawTextLine(plat::TCanvas& canvas, const Geometry& g, long double scaleY)
{
    plat::TFont& font = canvas.Font();
    font.AssignFont(*m_font);
    // A printer canvas sizes text by its own DPI alone, so the caller's scale is applied only on
    // other canvases.
    const long double f = canvas.IsPrinterCanvas() ? 1.0L : scaleY;
    // 9 points at 96 DPI is 9 * 96 / 72 = 12 pixels, and FontScaled with zoom 2 makes it 24.
    long double p = std::nearbyint(static_cast<long double>(m_font->Size()) * canvas.DeviceDPIY() / 72.0L);
    if (m_fontScaled)
        p *= m_zoom;
    // The canvas resolution first, so that the height below is kept as given.
    font.SetPixelsPerInch(canvas.DeviceDPIY());
    // Orientation is in tenths of a degree, so 90 degrees is 900.
    font.SetOrientation(m_rotation * 10);
    // A negative height asks for that character height in pixels rather than cell height.
    font.SetHeight(-roundInt(f * p));

    canvas.Brush().SetColor(m_color);
    canvas.SetBkMode(plat::TRANSPARENT);
    canvas.SetBkColor(m_color);
    const int tw = canvas.TextWidth(m_text) / 2;
    const int h = std::abs(font.Height());
    const int T = h + h / 4;
    // Half the text width is taken from half the symbol width to centre the line; the clamp at 0
    // starts text wider than the symbol at the symbol's edge.
    const int c = std::max(0, g.W / 2 - tw);
    const int X = g.X, Y = g.Y, W = g.W, H = g.H;
    plat::TRect band;
    plat::TPoint at;
    // The band lies below the symbol at 0, right of it at 90, above it at 180 and left of it at
    // 270, and the start point moves to the matching corner so that the turned text runs across
    // the band.
    switch (m_rotation) {
    case 0:
        band = plat::TRect(X, Y + H, X + W, Y + H + T);
        at = {X + c, Y + H};
        break;
    case 90:
        band = plat::TRect(X + H, Y, X + H + T, Y + W);
        at = {X + H, Y + W - c};
        break;
    case 180:
        band = plat::TRect(X, Y, X + W, Y + T);
        at = {X + W - c, Y + T};
        break;
    default: // 270
        band = plat::TRect(X, Y, X + T, Y + W);
        at = {X + T, Y + c};
        break;
    }
    // The band is filled with the background colour m_color and the text is clipped to it.
    canvas.ExtTextOut(at.X, at.Y, plat::ETO_CLIPPED | plat::ETO_OPAQUE, &band, m_text);
    // The rotated font is gone after the line; the canvas keeps Font.
    font.AssignFont(*m_font);
    return T;
}

// Fills every module, merging runs of one colour along a row (the same
// pixels as module by module, since neighbours share their rounded edge).
// Each edge is rounded once: along the row from the column index, across
// it from the row index.
void TzdBarcode2DBase::drawModules(plat::TCanvas& canvas, const Geometry& g, int shiftX, int shiftY)
{
    const long double pw = m_pixelWidth, ph = m_pixelHeight;
    const long double X = g.X, Y = g.Y, W = g.W, H = g.H, T = g.T;
    std::vector<int> along(std::size_t(m_columns) + 1), across(std::size_t(m_rows) + 1);
    // Each edge is shared by two neighbours: at rotation 0 with X 10, PixelWidth 2 and sx 1.5 the
    // edges are 10, 13, 16, 19, so no gap or overlap appears between modules.
    for (int i = 0; i <= m_columns; ++i) {
        switch (m_rotation) {
        case 0: along[std::size_t(i)] = roundInt(X + pw * i * g.sx); break;
        case 90: along[std::size_t(i)] = roundInt(Y + W - pw * i * g.sy); break;
        case 180: along[std::size_t(i)] = roundInt(X + W - pw * i * g.sx); break;
        default: along[std::size_t(i)] = roundInt(Y + pw * i * g.sy); break; // 270
        }
    }
    for (int j = 0; j <= m_rows; ++j) {
        switch (m_rotation) {
        case 0: across[std::size_t(j)] = roundInt(Y + ph * j * g.sy); break;
        case 90: across[std::size_t(j)] = roundInt(X + ph * j * g.sx); break;
        // At 180 and 270 degrees rows count back from the far edge, past the text band T that lies
        // before the symbol.
        case 180: across[std::size_t(j)] = roundInt(Y + T + H - ph * j * g.sy); break;
        default: across[std::size_t(j)] = roundInt(X + T + H - ph * j * g.sx); break; // 270
        }
    }
    // Upright, the along edges are x values; turned, they are y values, so the rectangle is built
    // with the pairs swapped.
    const bool upright = m_rotation == 0 || m_rotation == 180;
    canvas.Brush().SetStyle(plat::bsSolid);
    for (int j = 0; j < m_rows; ++j) {
        for (int i = 0; i < m_columns;) {
            const bool dark = moduleDark(j, i);
            int k = i + 1;
            // A row 1 1 0 becomes one dark rectangle from along[0] to along[2], then one light one
            // from along[2] to along[3].
            while (k < m_columns && moduleDark(j, k) == dark)
                ++k;
            const int a1 = along[std::size_t(i)], a2 = along[std::size_t(k)];
            const int b1 = across[std::size_t(j)], b2 = across[std::size_t(j) + 1];
            canvas.Brush().SetColor(dark ? kDark : kLight);
            plat::TRect r = upright ? normalized(a1, b1, a2, b2) : normalized(b1, a1, b2, a2);
            // The shift moves the modules inside the quiet zone.
            r = plat::TRect(r.Left + shiftX, r.Top + shiftY, r.Right + shiftX, r.Bottom + shiftY);
            canvas.FillRect(r);
            i = k;
        }
    }
}

// Below scale 1 the modules are drawn at scale 1 and shrunk as one picture,
// so that no module vanishes in rounding.
void TzdBarcode2DBase::drawThroughBitmap(plat::TCanvas& canvas, int X, int Y, long double sx, long double sy, int qx,
                                         int qy, int T)
{
    const bool turned = m_rotation == 90 || m_rotation == 270;
    const int w1 = m_columns * m_pixelWidth, h1 = m_rows * m_pixelHeight;
    if (w1 <= 0 || h1 <= 0)
        return;
    // Turned symbols are as wide as they are high at scale 1, so the bitmap's sides are swapped.
    plat::TBitmap bitmap(turned ? h1 : w1, turned ? w1 : h1);
    Geometry g;
    g.W = w1;
    g.H = h1;
    drawModules(bitmap.Canvas(), g, 0, 0);
    // The band lies before the symbol at 270 (left) and 180 (top), so the picture starts T further
    // in.
    const int left = X + qx + (m_rotation == 270 ? T : 0);
    const int top = Y + qy + (m_rotation == 180 ? T : 0);
    const int w = roundInt(w1 * sx), h = roundInt(h1 * sy);
    canvas.StretchDraw(turned ? plat::Bounds(left, top, roundInt(h1 * sy), roundInt(w1 * sx)) : plat::Bounds(left, top, w, h),
                       bitmap);
}

void TzdBarcode2DBase::Draw(plat::TCanvas& Canvas, int X, long double ScaleX, long double ScaleY, int Y)
{
    // Any other angle has no band and modules of no size: nothing shows.
    if (!isRightAngle(m_rotation))
        return;
    refreshImage();
    Geometry g;
    g.X = X;
    g.Y = Y;
    // With ScaleX 1 and Zoom 0.5, sx is 0.5 and the symbol goes through drawThroughBitmap.
    g.sx = ScaleX * m_zoom;
    g.sy = ScaleY * m_zoom;
    g.W = roundInt(m_columns * m_pixelWidth * g.sx);
    g.H = roundInt(m_rows * m_pixelHeight * g.sy);
    const int qx = roundInt(m_quietZone * g.sx), qy = roundInt(m_quietZone * g.sy);
    if (m_showText) {
        // The band is placed against the modules inside the quiet zone, not against the outer
        // origin.
        Geometry shifted = g;
        shifted.X += qx;
        shifted.Y += qy;
        g.T = drawTextLine(Canvas, shifted, ScaleY);
    }
    // A scale below 1 on either axis sends the whole symbol through the bitmap path, after the
    // text has already been written.
    if (g.sx < 1 || g.sy < 1) {
        drawThroughBitmap(Canvas, X, Y, g.sx, g.sy, qx, qy, g.T);
        return;
    }
    drawModules(Canvas, g, qx, qy);
}
