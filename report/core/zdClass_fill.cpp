/*
 * Registers the serialisable properties of the fill and frame types, paints fills and frame sides
 * onto a canvas, and writes attribute-difference text against a reference object. Fills come in
 * three kinds: a brush with optional hatch, a stepped gradient, and a two-tone glass fill.
 * zdCreateFill, setFillKind and setFill swap a fill pointer to the wanted kind by deleting the old
 * object and creating a new one, then copy values with Assign. A frame owns four line objects; its
 * colour, style and width setters push the value onto every line, and each line keeps a back
 * pointer to the frame to decide whether its own value needs storing or diffing. The gradient and
 * thick-line helpers limit their work to the part of the canvas that can show.
 */
#include "zdClass_fill.h"

#include "Canvas.h"
#include "SysUtils.h"
#include "zdClass.h"
#include "zdXMLSerializer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <climits>

PLAT_DEFINE_ENUM(TzdFillType, "ftBrush", "ftGradient", "ftGlass")
PLAT_DEFINE_ENUM(TzdGradientStyle, "gsHorizontal", "gsVertical", "gsElliptic", "gsRectangle", "gsVertCenter",
                 "gsHorizCenter")
PLAT_DEFINE_ENUM(TzdGlassFillOrientation, "foVertical", "foHorizontal", "foVerticalMirror", "foHorizontalMirror")
PLAT_DEFINE_ENUM(TzdFrameStyle, "fsSolid", "fsDash", "fsDot", "fsDashDot", "fsDashDotDot", "fsDouble", "fsAltDot",
                 "fsSquare")
PLAT_DEFINE_ENUM(TzdFrameType, "ftLeft", "ftRight", "ftTop", "ftBottom")
PLAT_DEFINE_SET(TzdFrameTypes, TzdFrameType)

PLAT_DEFINE_CLASS(TzdCustomFill, c) { (void)c; }

PLAT_DEFINE_CLASS(TzdBrushFill, c)
{
    // With clNone as the default, Draw lays no background unless a colour is set.
    c.property<plat::ti::TColor>("BackColor", &TzdBrushFill::BackColor).defaultValue(plat::clNone);
    c.property<plat::ti::TColor>("ForeColor", &TzdBrushFill::ForeColor).defaultValue(plat::clBlack);
    // Draw lays a hatch only for styles from bsHorizontal to bsDiagCross, so the default bsSolid
    // paints only the background.
    c.property("Style", &TzdBrushFill::Style).defaultValue(plat::bsSolid);
}

PLAT_DEFINE_CLASS(TzdGradientFill, c)
{
    c.property<plat::ti::TColor>("StartColor", &TzdGradientFill::StartColor).defaultValue(plat::clWhite);
    c.property<plat::ti::TColor>("EndColor", &TzdGradientFill::EndColor).defaultValue(plat::clBlack);
    c.property("GradientStyle", &TzdGradientFill::GradientStyle);
}

PLAT_DEFINE_CLASS(TzdGlassFill, c)
{
    // The Blend property has no declared default; LightColor reads it as the fraction by which
    // each channel moves towards 255.
    c.property<plat::ti::TColor>("Color", &TzdGlassFill::Color).defaultValue(TzdGlassFill::kDefaultColor);
    c.property("Blend", &TzdGlassFill::Blend);
    c.property("Hatch", &TzdGlassFill::Hatch).defaultValue(false);
    c.property("Orientation", &TzdGlassFill::Orientation).defaultValue(foHorizontal);
}

PLAT_DEFINE_CLASS(TzdFrameLine, c)
{
    // Each line property is stored only where it differs from the owning frame (or the line has no
    // frame), so a file holds only per-side overrides.
    c.property<plat::ti::TColor>("Color", &TzdFrameLine::Color).stored(&TzdFrameLine::IsColorStored);
    c.property("Style", &TzdFrameLine::Style).stored(&TzdFrameLine::IsStyleStored);
    c.property("Width", &TzdFrameLine::Width).stored(&TzdFrameLine::IsWidthStored);
}

PLAT_DEFINE_CLASS(TzdFrame, c)
{
    // These three setters overwrite all four lines, so a line keeps its own value only if that
    // value is set after the frame's.
    c.property<plat::ti::TColor>("Color", &TzdFrame::Color, &TzdFrame::SetColor).defaultValue(plat::clBlack);
    c.property("DropShadow", &TzdFrame::DropShadow).defaultValue(false);
    c.property<plat::ti::TColor>("ShadowColor", &TzdFrame::ShadowColor).defaultValue(plat::clBlack);
    // Stored only when it is not 4, which is the value treated as the default.
    c.property("ShadowWidth", &TzdFrame::ShadowWidth).stored([](const TzdFrame& f) { return f.ShadowWidth != 4; });
    c.property("Style", &TzdFrame::Style, &TzdFrame::SetStyle).defaultValue(fsSolid);
    c.property("Typ", &TzdFrame::Typ).defaultValue(TzdFrameTypes{});
    c.property("Width", &TzdFrame::Width, &TzdFrame::SetWidth).stored([](const TzdFrame& f) {
        return f.Width() != 1;
    });
    c.property("LeftLine", &TzdFrame::LeftLine, &TzdFrame::SetLeftLine);
    c.property("TopLine", &TzdFrame::TopLine, &TzdFrame::SetTopLine);
    c.property("RightLine", &TzdFrame::RightLine, &TzdFrame::SetRightLine);
    c.property("BottomLine", &TzdFrame::BottomLine, &TzdFrame::SetBottomLine);
}

namespace {

// The loops run i from 0 to the step count inclusive, so 255 steps give 256 stripes or shapes.
constexpr int kGradientSteps = 255;    // horizontal, vertical and rectangle patterns
constexpr int kEllipseSteps = 155;     // elliptic pattern
// HatchColor subtracts this value one channel at a time.
constexpr plat::TColor kHatchDarken = 0x060606;

// The helpers walk shifts 0, 8 and 16 and rebuild the colour with plat::RGB in the same order.
int channel(plat::TColor color, int shift)
{
    return (color >> shift) & 0xFF;
}

// Truncates rather than rounds: 127.9 gives 127, -3 gives 0 and 300 gives 255.
int clampChannel(long double value)
{
    if (!(value >= 0)) // also NaN
        return 0;
    return value > 255 ? 255 : static_cast<int>(value);
}

// Writes the raw colour value as decimal, special values such as clNone included.
QString colorText(plat::TColor color)
{
    return QString::number(color);
}

// The canvas's pen and brush as they were, put back when the painting ends.
class PenBrushScope {
public:
    // Copies are taken now, and the destructor assigns them back, so every exit from a painting
    // function restores the caller's pen and brush.
    explicit PenBrushScope(plat::TCanvas& canvas) : m_canvas(canvas)
    {
        m_pen.AssignPen(canvas.Pen());
        m_brush.AssignBrush(canvas.Brush());
    }
    ~PenBrushScope()
    {
        m_canvas.Pen().AssignPen(m_pen);
        m_canvas.Brush().AssignBrush(m_brush);
    }
    PenBrushScope(const PenBrushScope&) = delete;
    PenBrushScope& operator=(const PenBrushScope&) = delete;

private:
    plat::TCanvas& m_canvas;
    plat::TPen m_pen;
    plat::TBrush m_brush;
};

// Leaves the brush solid and coloured; callers rely on PenBrushScope to put it back.
void fillSolid(plat::TCanvas& canvas, const plat::TRect& rect, plat::TColor color)
{
    canvas.Brush().SetStyle(plat::bsSolid);
    canvas.Brush().SetColor(color);
    canvas.FillRect(rect);
}

// A hatch pattern laid over the rectangle with the gaps left as they are.
void layHatch(plat::TCanvas& canvas, const plat::TRect& rect, plat::TBrushStyle style, plat::TColor color)
{
    canvas.Brush().SetColor(color);
    canvas.Brush().SetStyle(style);
    // A transparent background keeps the fill beneath visible through the hatch gaps.
    canvas.SetBkMode(plat::TRANSPARENT);
    canvas.FillRect(rect);
}

int truncated(long double value)
{
    // Clamps to plus or minus 2^28 before the cast so far-off coordinates stay in int range, then
    // truncates towards zero.
    return static_cast<int>(std::clamp<long double>(value, -(1 << 28), 1 << 28));
}

// The first ellipse box lies a quarter of the size outside each edge, and each of the 156 steps
// moves every side in by (3/4 of the size)/155. The last ellipse is therefore shrunk to about the
// centre. Example: W = 310 gives cx = 1.5, so the first ellipse's left edge is at X - 76. Each
// ellipse paints over the previous one, so the start colour stays at the outside and the end
// colour at the centre.
void paintElliptic(plat::TCanvas& canvas, int X, int Y, int X1, int Y1, plat::TColor start, plat::TColor end)
{
    const long double W = X1 - X, H = Y1 - Y;
    // The clip keeps the oversized outer ellipses inside the rectangle. It is saved first and
    // restored after the loop, so the caller's clip is unchanged.
    canvas.SaveClip();
    canvas.IntersectClipRect(plat::TRect(X, Y, X1, Y1));
    canvas.Pen().SetStyle(plat::psClear);
    long double left = X - W / 4, top = Y - H / 4, right = X + W + W / 4, bottom = Y + H + H / 4;
    const long double cx = (W / 4 + W / 2) / kEllipseSteps, cy = (H / 4 + H / 2) / kEllipseSteps;
    canvas.Brush().SetStyle(plat::bsSolid);
    for (int i = 0; i <= kEllipseSteps; ++i) {
        left += cx;
        right -= cx;
        top += cy;
        bottom -= cy;
        canvas.Brush().SetColor(zd::gradientStep(start, end, i, kEllipseSteps));
        canvas.Ellipse(truncated(left), truncated(top), truncated(right), truncated(bottom));
    }
    canvas.RestoreClip();
}

// Each side moves in by half the size divided by 255 per step, and each rectangle paints over the
// last. Example: W = 510 gives sx = 1, so step i's rectangle is inset by i + 1 pixels
// horizontally.
void paintRectangles(plat::TCanvas& canvas, int X, int Y, int X1, int Y1, plat::TColor start, plat::TColor end)
{
    const long double W = X1 - X, H = Y1 - Y;
    canvas.Pen().SetStyle(plat::psClear);
    long double left = X, top = Y, right = X1, bottom = Y1;
    const long double sx = W / 2 / kGradientSteps, sy = H / 2 / kGradientSteps;
    canvas.Brush().SetStyle(plat::bsSolid);
    for (int i = 0; i <= kGradientSteps; ++i) {
        left += sx;
        right -= sx;
        top += sy;
        bottom -= sy;
        canvas.Brush().SetColor(zd::gradientStep(start, end, i, kGradientSteps));
        canvas.Rectangle(truncated(left), truncated(top), truncated(right), truncated(bottom));
    }
    // This is reset explicitly here, although paintGradient's PenBrushScope also restores the pen.
    canvas.Pen().SetStyle(plat::psSolid);
}

} // namespace

// ---------------------------------------------------------------------------
// Shared helpers

namespace zd {

// Non-finite input gives 0. Other values are clamped to plus or minus 2^28 and rounded in the
// current rounding mode, which by default sends a tie such as 2.5 to the even 2.
int roundPixel(long double Value)
{
    if (!std::isfinite(Value))
        return 0;
    return static_cast<int>(std::nearbyint(std::clamp<long double>(Value, -(1 << 28), 1 << 28)));
}

// Each channel moves from Start towards End by i/n of the gap through plat::MulDiv. Example: a
// channel going from 100 to 200 with i = 51 and n = 255 gets an offset of 20, giving 120.
plat::TColor gradientStep(plat::TColor Start, plat::TColor End, int i, int n)
{
    int rgb[3];
    for (int k = 0; k < 3; ++k) {
        const int s = channel(Start, 8 * k);
        // A pattern with no steps (a rectangle under 2 pixels) keeps the start colour.
        const int offset = n == 0 ? 0 : plat::MulDiv(i, channel(End, 8 * k) - s, n);
        rgb[k] = (s + offset) & 0xFF;
    }
    return plat::RGB(rgb[0], rgb[1], rgb[2]);
}

// Step 127 of 255 is the colour of the middle stripe in the 256-stripe patterns.
plat::TColor gradientMidColor(plat::TColor Start, plat::TColor End)
{
    return gradientStep(Start, End, 127, kGradientSteps);
}

namespace {

// Where drawing can show when the canvas cannot say (a recording without a
// clip): a page of any real size lies well within it.
constexpr int kUnknownReach = 1 << 15;

// The part of the canvas drawing can reach.
plat::TRect drawableRect(const plat::TCanvas& Canvas)
{
    // A canvas with no device and no clip cannot report a visible area, so a square of plus or
    // minus 2^15 stands in.
    if (!Canvas.Device() && !Canvas.HasClip())
        return plat::TRect(-kUnknownReach, -kUnknownReach, kUnknownReach, kUnknownReach);
    return Canvas.VisibleRect();
}

// The steps 0..n of a pattern painted from both edges of [From, From + Size)
// towards its middle whose stripe at From + i or at From + Size - i - 1
// lies in [Min, Max), in rising order: an object far larger than the canvas
// costs no more than the canvas.
template <typename Paint>
void forEachShownStep(int n, int From, int Size, int Min, int Max, Paint paint)
{
    // Range a holds the steps whose top or left stripe (From + i) shows, and range b those whose
    // mirrored stripe (From + Size - i - 1) shows. Both are clipped to 0..n and computed in 64
    // bits so that From + Size cannot overflow. Example: n = 50, From = 0, Size = 100, Min = 10,
    // Max = 20 gives a = 10..19 and an empty b (80..50).
    struct Range {
        qint64 lo, hi;
    } a{std::max<qint64>(0, qint64(Min) - From), std::min<qint64>(n, qint64(Max) - 1 - From)},
        b{std::max<qint64>(0, qint64(From) + Size - Max), std::min<qint64>(n, qint64(From) + Size - 1 - Min)};
    // After the swap, a starts first, so the two loops give rising order.
    if (a.lo > b.lo)
        std::swap(a, b);
    for (qint64 i = a.lo; i <= a.hi; ++i)
        paint(int(i));
    // The second loop starts past a.hi, so a step in both ranges is painted once.
    for (qint64 i = std::max(b.lo, a.hi + 1); i <= b.hi; ++i)
        paint(int(i));
}

} // namespace

// A reversed rectangle makes W or H negative, and the shapes follow the sign as the code computes
// them.
void paintGradient(plat::TCanvas& Canvas, int X, int Y, int X1, int Y1, plat::TColor Start, plat::TColor End,
                   TzdGradientStyle Style)
{
    // Restores the pen and brush after every style, including the pen that the elliptic and
    // rectangle patterns clear.
    PenBrushScope keep(Canvas);
    const int W = X1 - X, H = Y1 - Y;
    switch (Style) {
    case gsHorizontal:
        // Stripe i covers MulDiv(i, W, 256) to MulDiv(i + 1, W, 256). With W = 512 each stripe is
        // 2 pixels wide; when W is under 256, some stripes are empty.
        for (int i = 0; i <= kGradientSteps; ++i)
            fillSolid(Canvas,
                      plat::TRect(X + plat::MulDiv(i, W, 256), Y, X + plat::MulDiv(i + 1, W, 256), Y1),
                      gradientStep(Start, End, i, kGradientSteps));
        break;
    case gsVertical:
        for (int i = 0; i <= kGradientSteps; ++i)
            fillSolid(Canvas,
                      plat::TRect(X, Y + plat::MulDiv(i, H, 256), X1, Y + plat::MulDiv(i + 1, H, 256)),
                      gradientStep(Start, End, i, kGradientSteps));
        break;
    case gsElliptic:
        paintElliptic(Canvas, X, Y, X1, Y1, Start, End);
        break;
    case gsRectangle:
        paintRectangles(Canvas, X, Y, X1, Y1, Start, End);
        break;
    case gsVertCenter: {
        const plat::TRect v = drawableRect(Canvas);
        // One step per pixel row from each edge to the middle, with the same colour for the top
        // row and its mirror. With H = 9, n = 4 and step 4 paints the middle row from both sides.
        const int n = H / 2;
        forEachShownStep(n, Y, H, v.Top, v.Bottom, [&](int i) {
            const plat::TColor color = gradientStep(Start, End, i, n);
            fillSolid(Canvas, plat::TRect(X, Y + i, X1, Y + i + 1), color);
            fillSolid(Canvas, plat::TRect(X, Y + H - i - 1, X1, Y + H - i), color);
        });
        break;
    }
    case gsHorizCenter: {
        const plat::TRect v = drawableRect(Canvas);
        // This is the column-wise twin of gsVertCenter, running n = W/2 steps from the left and
        // right edges.
        const int n = W / 2;
        forEachShownStep(n, X, W, v.Left, v.Right, [&](int i) {
            const plat::TColor color = gradientStep(Start, End, i, n);
            fillSolid(Canvas, plat::TRect(X + i, Y, X + i + 1, Y1), color);
            fillSolid(Canvas, plat::TRect(X + W - i - 1, Y, X + W - i, Y1), color);
        });
        break;
    }
    }
}

namespace {

// The offsets (across the line) at which a line from (a0, b0) to (a1, b1),
// a along its major direction, can touch [amin, amax) x [bmin, bmax): a
// thick line wider than the canvas draws only the pixel lines that show,
// so a width read from a damaged file costs no more than the canvas.
std::pair<qint64, qint64> visibleOffsets(qint64 a0, qint64 b0, qint64 a1, qint64 b1, qint64 amin, qint64 amax,
                                         qint64 bmin, qint64 bmax)
{
    // The line's extent along its major axis is clipped to the visible span; when nothing is left,
    // the empty pair {1, 0} makes the caller draw no offset.
    const qint64 lo = std::max(std::min(a0, a1), amin);
    const qint64 hi = std::min(std::max(a0, a1), amax - 1);
    if (lo > hi)
        return {1, 0};
    // Interpolates the line's minor coordinate at a major coordinate, and holds it constant for a
    // degenerate line.
    const auto along = [&](qint64 a) {
        return a1 == a0 ? static_cast<long double>(b0)
                        : b0 + static_cast<long double>(b1 - b0) * (a - a0) / (a1 - a0);
    };
    const long double blo = std::min(along(lo), along(hi));
    const long double bhi = std::max(along(lo), along(hi));
    // A pixel either side for the rounding of the rasterised line.
    return {bmin - qint64(std::ceil(bhi)) - 1, bmax - qint64(std::floor(blo)) + 1};
}

} // namespace

void drawThickLine(plat::TCanvas& Canvas, int X, int Y, int X1, int Y1, int Width)
{
    // A negative width draws nothing, and a width of 0 is drawn as 1.
    if (Width < 0)
        return;
    const bool horizontal = std::abs(qint64(Y1) - Y) < std::abs(qint64(X1) - X);
    // The pixel lines are stacked across the minor axis: as many as make the
    // line Width thick across its own direction, as a pen's stroke is (a
    // diagonal of Width lines would be thinner by its slope).
    const long double dx = std::abs(qint64(X1) - X), dy = std::abs(qint64(Y1) - Y);
    const long double major = horizontal ? dx : dy;
    // Example: dx = 3 and dy = 4 give major = 4 and across = 5/4, so a width of 4 becomes
    // llround(5) = 5 pixel lines. A point-like line (major 0) uses factor 1.
    const long double across = major > 0 ? std::hypot(dx, dy) / major : 1;
    const qint64 w = std::clamp<qint64>(std::llround((Width == 0 ? 1 : Width) * across), 1, INT_MAX);
    const plat::TRect v = drawableRect(Canvas);
    const auto [from, to] = horizontal ? visibleOffsets(X, Y, X1, Y1, v.Left, v.Right, v.Top, v.Bottom)
                                       : visibleOffsets(Y, X, Y1, X1, v.Top, v.Bottom, v.Left, v.Right);
    // The offsets run from -(w/2) to w - 1 - w/2, intersected with the visible offsets. w = 5
    // gives -2..2, and w = 4 gives -2..1.
    const qint64 first = std::max<qint64>(-(w / 2), from);
    const qint64 last = std::min<qint64>(w - 1 - w / 2, to);
    for (qint64 o = first; o <= last; ++o) {
        if (horizontal) {
            Canvas.MoveTo(X, int(Y + o));
            Canvas.LineTo(X1, int(Y1 + o));
        } else {
            Canvas.MoveTo(int(X + o), Y);
            Canvas.LineTo(int(X1 + o), Y1);
        }
    }
    // The pen ends where the last of all the lines would have left it.
    const qint64 end = w - 1 - w / 2;
    if (first > last || last != end)
        Canvas.MoveTo(horizontal ? X1 : int(X1 + end), horizontal ? int(Y1 + end) : Y1);
}

plat::TPenStyle penStyleOf(TzdFrameStyle Style)
{
    switch (Style) {
    case fsSolid: return plat::psSolid;
    case fsDash: return plat::psDash;
    case fsDot: return plat::psDot;
    case fsDashDot: return plat::psDashDot;
    case fsDashDotDot: return plat::psDashDotDot;
    // Double sides draw two solid strokes in TzdFrame::drawSide, so a plain pen for them is solid.
    case fsDouble: return plat::psSolid;
    // Dotted and square sides draw with patterns of their own; where a plain
    // pen stands in for them (shape outlines), they are dotted.
    case fsAltDot: return plat::psDot;
    case fsSquare: return plat::psDot;
    }
    return plat::psSolid;
}

} // namespace zd

// ---------------------------------------------------------------------------
// Fills

TzdCustomFill* zdCreateFill(TzdFillType Kind)
{
    // An out-of-range kind falls through to a brush fill. The caller owns the returned object.
    switch (Kind) {
    case ftGradient: return new TzdGradientFill;
    case ftGlass: return new TzdGlassFill;
    case ftBrush: break;
    }
    return new TzdBrushFill;
}

TzdFillType zdGetFillType(const TzdCustomFill* Fill)
{
    // A null pointer, or any fill that is neither a gradient nor a glass fill, counts as a brush.
    if (dynamic_cast<const TzdGradientFill*>(Fill))
        return ftGradient;
    if (dynamic_cast<const TzdGlassFill*>(Fill))
        return ftGlass;
    return ftBrush;
}

namespace zd {

// Returns false and keeps the object (and its values) when it already has the wanted kind.
// Otherwise the old fill, possibly null, is deleted and replaced by a fresh default-valued one,
// and it returns true.
bool setFillKind(TzdCustomFill*& Fill, TzdFillType Kind)
{
    if (Fill && Kind == zdGetFillType(Fill))
        return false;
    delete Fill;
    Fill = zdCreateFill(Kind);
    return true;
}

void setFill(TzdCustomFill*& Fill, TzdCustomFill* Value)
{
    if (!Value)
        return;
    // The kind is matched first, because Assign copies only between objects of the same class and
    // silently ignores a mismatch.
    setFillKind(Fill, zdGetFillType(Value));
    Fill->Assign(Value);
}

plat::TColor brushBackColor(const TzdCustomFill* Fill)
{
    // Fills of other kinds have no back colour, so the result is clNone. The setter below ignores
    // them.
    if (auto* brush = dynamic_cast<const TzdBrushFill*>(Fill))
        return brush->BackColor;
    return plat::clNone;
}

void setBrushBackColor(TzdCustomFill* Fill, plat::TColor Value)
{
    if (auto* brush = dynamic_cast<TzdBrushFill*>(Fill))
        brush->BackColor = Value;
}

} // namespace zd

plat::TColor zdGradientMidColor(const TzdGradientFill* Fill)
{
    // A null fill gives clNone.
    return Fill ? zd::gradientMidColor(Fill->StartColor, Fill->EndColor) : plat::clNone;
}

void TzdBrushFill::Assign(plat::TPersistent* Source)
{
    if (auto* s = dynamic_cast<TzdBrushFill*>(Source)) {
        BackColor = s->BackColor;
        ForeColor = s->ForeColor;
        Style = s->Style;
    }
}

// The two trailing scale parameters are not used by brush fills.
void TzdBrushFill::Draw(plat::TCanvas* Canvas, int X, int Y, int X1, int Y1, long double, long double)
{
    if (!Canvas)
        return;
    PenBrushScope keep(*Canvas);
    if (BackColor != plat::clNone)
        fillSolid(*Canvas, plat::TRect(X, Y, X1, Y1), BackColor);
    // The hatch rectangle reaches one pixel further right and down than the background fill. The
    // fore colour goes through ColorToRGB, while the back colour is passed as is.
    if (Style >= plat::bsHorizontal && Style <= plat::bsDiagCross)
        layHatch(*Canvas, plat::TRect(X, Y, X1 + 1, Y1 + 1), Style, plat::ColorToRGB(ForeColor));
}

QString TzdBrushFill::DiffAttributes(TzdCustomFill* Reference, const QString& Prefix)
{
    // A missing reference, or one of another kind, makes every attribute appear in the output.
    auto* ref = dynamic_cast<TzdBrushFill*>(Reference);
    QString out;
    const QString p = Prefix + u'.';
    if (!ref || BackColor != ref->BackColor)
        zd::appendDiffItem(out, p + QStringLiteral("BackColor"), colorText(BackColor));
    if (!ref || ForeColor != ref->ForeColor)
        zd::appendDiffItem(out, p + QStringLiteral("ForeColor"), colorText(ForeColor));
    if (!ref || Style != ref->Style)
        zd::appendDiffItem(out, p + QStringLiteral("Style"), QString::number(Style));
    return out;
}

void TzdGradientFill::Assign(plat::TPersistent* Source)
{
    if (auto* s = dynamic_cast<TzdGradientFill*>(Source)) {
        StartColor = s->StartColor;
        EndColor = s->EndColor;
        GradientStyle = s->GradientStyle;
    }
}

void TzdGradientFill::Draw(plat::TCanvas* Canvas, int X, int Y, int X1, int Y1, long double, long double)
{
    if (Canvas)
        zd::paintGradient(*Canvas, X, Y, X1, Y1, StartColor, EndColor, GradientStyle);
}

QString TzdGradientFill::DiffAttributes(TzdCustomFill* Reference, const QString& Prefix)
{
    auto* ref = dynamic_cast<TzdGradientFill*>(Reference);
    QString out;
    const QString p = Prefix + u'.';
    // Styles are written as their enumerator numbers.
    if (!ref || StartColor != ref->StartColor)
        zd::appendDiffItem(out, p + QStringLiteral("StartColor"), colorText(StartColor));
    if (!ref || EndColor != ref->EndColor)
        zd::appendDiffItem(out, p + QStringLiteral("EndColor"), colorText(EndColor));
    if (!ref || GradientStyle != ref->GradientStyle)
        zd::appendDiffItem(out, p + QStringLiteral("GradientStyle"), QString::number(GradientStyle));
    return out;
}

void TzdGlassFill::Assign(plat::TPersistent* Source)
{
    if (auto* s = dynamic_cast<TzdGlassFill*>(Source)) {
        Color = s->Color;
        Blend = s->Blend;
        Hatch = s->Hatch;
        Orientation = s->Orientation;
    }
}

plat::TColor TzdGlassFill::LightColor() const
{
    // Each channel moves towards 255 by Blend times the gap. Example: a channel of 100 with Blend
    // 0.5 lifts by 77.5, rounded to 78, giving 178. Blend above 1 saturates at 255, a negative
    // Blend darkens down to 0, and a non-finite lift leaves the channel unchanged.
    const plat::TColor base = plat::ColorToRGB(Color);
    int rgb[3];
    for (int k = 0; k < 3; ++k) {
        const int v = channel(base, 8 * k);
        const long double lift = (255 - v) * Blend;
        rgb[k] = clampChannel(v + (std::isfinite(lift) ? std::nearbyint(lift) : 0));
    }
    return plat::RGB(rgb[0], rgb[1], rgb[2]);
}

plat::TColor TzdGlassFill::HatchColor() const
{
    // Each channel darkens on its own: a channel below 6 stops at 0 instead
    // of borrowing from the next one.
    const plat::TColor light = LightColor();
    int rgb[3];
    for (int k = 0; k < 3; ++k)
        rgb[k] = std::max(0, channel(light, 8 * k) - channel(kHatchDarken, 8 * k));
    return plat::RGB(rgb[0], rgb[1], rgb[2]);
}

void TzdGlassFill::Draw(plat::TCanvas* Canvas, int X, int Y, int X1, int Y1, long double, long double)
{
    // A clNone colour draws nothing at all, hatch included.
    if (!Canvas || Color == plat::clNone)
        return;
    PenBrushScope keep(*Canvas);
    // The whole rectangle gets the base colour first; one half is then repainted with the lighter
    // colour.
    fillSolid(*Canvas, plat::TRect(X, Y, X1, Y1), Color);
    plat::TRect half(X, Y, X1, Y1);
    switch (Orientation) {
    // Vertical lightens the left part, horizontal the top, and the mirror variants the right or
    // bottom. With an odd size such as 11, the lit part gets 6 pixels in the first two cases and 6
    // in the mirror cases as well, since X + 11/2 leaves 6 to the right.
    case foVertical: half.Right = X1 - (X1 - X) / 2; break;
    case foHorizontal: half.Bottom = Y1 - (Y1 - Y) / 2; break;
    case foVerticalMirror: half.Left = X + (X1 - X) / 2; break;
    case foHorizontalMirror: half.Top = Y + (Y1 - Y) / 2; break;
    }
    fillSolid(*Canvas, half, LightColor());
    if (Hatch)
        layHatch(*Canvas, plat::TRect(X, Y, X1 + 1, Y1 + 1), plat::bsBDiagonal, HatchColor());
}

QString TzdGlassFill::DiffAttributes(TzdCustomFill* Reference, const QString& Prefix)
{
    auto* ref = dynamic_cast<TzdGlassFill*>(Reference);
    QString out;
    const QString p = Prefix + u'.';
    if (!ref || Color != ref->Color)
        zd::appendDiffItem(out, p + QStringLiteral("Color"), colorText(Color));
    // Blend is compared exactly here, whereas frame widths use a tolerance.
    if (!ref || Blend != ref->Blend)
        zd::appendDiffItem(out, p + QStringLiteral("Blend"), zd::floatText(Blend));
    if (!ref || Hatch != ref->Hatch)
        zd::appendDiffItem(out, p + QStringLiteral("Hatch"), zd::diffBool(Hatch));
    if (!ref || Orientation != ref->Orientation)
        zd::appendDiffItem(out, p + QStringLiteral("Orientation"), QString::number(Orientation));
    return out;
}

// ---------------------------------------------------------------------------
// Frame lines

void TzdFrameLine::Assign(plat::TPersistent* Source)
{
    if (auto* s = dynamic_cast<TzdFrameLine*>(Source)) {
        Color = s->Color;
        Style = s->Style;
        Width = s->Width;
    }
}

bool TzdFrameLine::IsColorStored() const
{
    // A line with no frame always stores its colour. Otherwise it stores it only when it departs
    // from the frame's colour, matching the line's diff rule.
    return !m_frame || Color != m_frame->Color();
}

bool TzdFrameLine::IsStyleStored() const
{
    return !m_frame || Style != m_frame->Style();
}

bool TzdFrameLine::IsWidthStored() const
{
    return !m_frame || Width != m_frame->Width();
}

QString TzdFrameLine::DiffAttributes(TzdFrameLine* Reference, const QString& Prefix, bool FrameWidthChanged,
                                     bool FrameStyleChanged, bool FrameColorChanged)
{
    QString out;
    // A missing reference or frame yields no items.
    if (!Reference || !m_frame)
        return out;
    const QString p = Prefix + u'.';
    // Where the frame's own value changed, its item already set every line:
    // a line is written only where it departs from its frame.
    const bool colorDiffers = FrameColorChanged ? Color != m_frame->Color() : Color != Reference->Color;
    if (colorDiffers)
        zd::appendDiffItem(out, p + QStringLiteral("Color"), colorText(Color));
    const bool styleDiffers = FrameStyleChanged ? Style != m_frame->Style() : Style != Reference->Style;
    if (styleDiffers)
        zd::appendDiffItem(out, p + QStringLiteral("Style"), QString::number(Style));
    const long double against = FrameWidthChanged ? m_frame->Width() : Reference->Width;
    // Widths closer than 0.0001 count as equal, so rounding noise from files does not produce
    // items.
    if (std::fabs(Width - against) > 0.0001L)
        zd::appendDiffItem(out, p + QStringLiteral("Width"), zd::floatText(Width));
    return out;
}

// ---------------------------------------------------------------------------
// Frames

TzdFrame::TzdFrame()
    : m_left(new TzdFrameLine(this))
    , m_top(new TzdFrameLine(this))
    , m_right(new TzdFrameLine(this))
    , m_bottom(new TzdFrameLine(this))
{
}

TzdFrame::~TzdFrame()
{
    delete m_left;
    delete m_top;
    delete m_right;
    delete m_bottom;
}

void TzdFrame::Assign(plat::TPersistent* Source)
{
    auto* s = dynamic_cast<TzdFrame*>(Source);
    if (!s)
        return;
    // The fields are copied directly rather than through the setters, so the lines then receive
    // the source's own per-side values instead of being overwritten with the frame's.
    m_color = s->m_color;
    DropShadow = s->DropShadow;
    ShadowColor = s->ShadowColor;
    ShadowWidth = s->ShadowWidth;
    m_style = s->m_style;
    Typ = s->Typ;
    m_width = s->m_width;
    m_left->Assign(s->m_left);
    m_top->Assign(s->m_top);
    m_right->Assign(s->m_right);
    m_bottom->Assign(s->m_bottom);
}

void TzdFrame::SetColor(plat::TColor Value)
{
    m_color = Value;
    // Any per-side colour override is lost. The style and width setters below behave the same way.
    for (TzdFrameLine* line : {m_left, m_top, m_right, m_bottom})
        line->Color = Value;
}

void TzdFrame::SetStyle(TzdFrameStyle Value)
{
    m_style = Value;
    for (TzdFrameLine* line : {m_left, m_top, m_right, m_bottom})
        line->Style = Value;
}

void TzdFrame::SetWidth(long double Value)
{
    m_width = Value;
    for (TzdFrameLine* line : {m_left, m_top, m_right, m_bottom})
        line->Width = Value;
}

TzdFrameLine* TzdFrame::Line(TzdFrameType Side) const
{
    switch (Side) {
    case ftLeft: return m_left;
    case ftRight: return m_right;
    case ftTop: return m_top;
    case ftBottom: return m_bottom;
    }
    // An out-of-range side falls back to the left line.
    return m_left;
}

QString TzdFrame::DiffAttributes(TzdFrame* Reference)
{
    QString out;
    // Without a reference there is nothing to compare, so the text is empty.
    if (!Reference)
        return out;
    if (m_color != Reference->m_color)
        zd::appendDiffItem(out, QStringLiteral("Frame.Color"), colorText(m_color));
    if (DropShadow != Reference->DropShadow)
        zd::appendDiffItem(out, QStringLiteral("Frame.DropShadow"), zd::diffBool(DropShadow));
    if (ShadowColor != Reference->ShadowColor)
        zd::appendDiffItem(out, QStringLiteral("Frame.ShadowColor"), colorText(ShadowColor));
    if (std::fabs(ShadowWidth - Reference->ShadowWidth) > 0.0001L)
        zd::appendDiffItem(out, QStringLiteral("Frame.ShadowWidth"), zd::floatText(ShadowWidth));
    if (m_style != Reference->m_style)
        zd::appendDiffItem(out, QStringLiteral("Frame.Style"), QString::number(m_style));
    if (Typ != Reference->Typ)
        zd::appendDiffItem(out, QStringLiteral("Frame.Typ"), QString::number(Typ.mask()));
    const bool widthChanged = std::fabs(m_width - Reference->m_width) > 0.0001L;
    if (widthChanged)
        zd::appendDiffItem(out, QStringLiteral("Frame.Width"), zd::floatText(m_width));
    // These flags tell each line to compare against the frame's new value rather than the
    // reference line, so the frame item plus only the departing sides are written.
    const bool styleChanged = m_style != Reference->m_style;
    const bool colorChanged = m_color != Reference->m_color;
    out += m_left->DiffAttributes(Reference->m_left, QStringLiteral("Frame.LeftLine"), widthChanged, styleChanged,
                                  colorChanged);
    out += m_top->DiffAttributes(Reference->m_top, QStringLiteral("Frame.TopLine"), widthChanged, styleChanged,
                                 colorChanged);
    out += m_right->DiffAttributes(Reference->m_right, QStringLiteral("Frame.RightLine"), widthChanged, styleChanged,
                                   colorChanged);
    out += m_bottom->DiffAttributes(Reference->m_bottom, QStringLiteral("Frame.BottomLine"), widthChanged,
                                    styleChanged, colorChanged);
    return out;
}

namespace {

struct Segment {
    int x0, y0, x1, y1;
    bool vertical() const { return x0 == x1; }
};

// One stroke of a solid or double side: a square-capped pen w wide.
void solidStroke(plat::TCanvas& canvas, plat::TColor color, int w, const Segment& s)
{
    // The square cap extends the stroke by half the width beyond each end point.
    canvas.Pen().SetGeometric(w, color, plat::pecSquare);
    canvas.MoveTo(s.x0, s.y0);
    canvas.LineTo(s.x1, s.y1);
}

// The two strokes of a double side, w apart on each side of the segment;
// the outer one reaches over framed neighbours, the inner one stops short
// of them.
void doubleStrokes(plat::TCanvas& canvas, plat::TColor color, int w, TzdFrameType side, const Segment& s,
                   bool startFramed, bool endFramed)
{
    // Example: a left side with w = 2, a framed start and an unframed end. The outer stroke sits
    // at x0 - 2 and runs from y0 - 2 to y1, and the inner stroke sits at x0 + 2 and runs from y0 +
    // 2 to y1.
    const int g1 = startFramed ? w : 0;
    const int g2 = endFramed ? w : 0;
    const int outward = (side == ftLeft || side == ftTop) ? -w : w;
    for (int sign : {1, -1}) { // outer, then inner
        const int shift = sign * outward;
        const int grow1 = sign * g1, grow2 = sign * g2;
        Segment stroke = s;
        if (s.vertical()) {
            stroke.x0 = stroke.x1 = s.x0 + shift;
            stroke.y0 = s.y0 - grow1;
            stroke.y1 = s.y1 + grow2;
        } else {
            stroke.y0 = stroke.y1 = s.y0 + shift;
            stroke.x0 = s.x0 - grow1;
            stroke.x1 = s.x1 + grow2;
        }
        solidStroke(canvas, color, w, stroke);
    }
}

} // namespace

void TzdFrame::drawSide(plat::TCanvas* Canvas, TzdFrameType Side, int X, int Y, int X1, int Y1, long double ScaleX)
{
    const TzdFrameLine* line = Line(Side);
    // The width scales by ScaleX for every side, vertical ones included.
    const int w = zd::roundPixel(line->Width * ScaleX);
    const bool solidPen = line->Style == fsSolid || line->Style == fsDouble;
    plat::TPen& pen = Canvas->Pen();
    pen.SetCosmetic();
    pen.SetColor(line->Color);
    pen.SetStyle(solidPen ? plat::psSolid : zd::penStyleOf(line->Style));
    pen.SetWidth(solidPen ? w : 1);
    const int penWidth = pen.Width();
    // These depend on the frame's style, not the line's. A 2-pixel pen lifts the left side's start
    // by one pixel, and a 1-pixel pen lengthens the bottom side by one.
    const int a = (penWidth == 2 && m_style != fsSolid) ? 1 : 0;
    const int b = (penWidth == 1 && m_style != fsSolid) ? 1 : 0;

    Segment s{};
    // Vertical sides meet the top and bottom sides; the horizontal sides' neighbours are set to
    // left and right below.
    TzdFrameType startNeighbour = ftTop, endNeighbour = ftBottom;
    switch (Side) {
    case ftLeft: s = {X, Y - a, X, Y1}; break;
    case ftRight: s = {X1, Y, X1, Y1}; break;
    case ftTop:
        s = {X, Y, X1, Y};
        startNeighbour = ftLeft;
        endNeighbour = ftRight;
        break;
    case ftBottom:
        s = {X, Y1, X1 + b, Y1};
        startNeighbour = ftLeft;
        endNeighbour = ftRight;
        break;
    }
    const bool startFramed = Typ.contains(startNeighbour);
    const bool endFramed = Typ.contains(endNeighbour);

    switch (line->Style) {
    case fsSolid:
    case fsDouble: {
        // An end with no framed neighbour is pulled in by half the width, so
        // the square cap ends flush with the object's edge.
        const int half = w / 2;
        int& from = s.vertical() ? s.y0 : s.x0;
        int& to = s.vertical() ? s.y1 : s.x1;
        if (!startFramed)
            from += half;
        if (!endFramed)
            to -= half;
        if (line->Style == fsSolid)
            solidStroke(*Canvas, line->Color, w, s);
        else
            doubleStrokes(*Canvas, line->Color, w, Side, s, startFramed, endFramed);
        break;
    }
    case fsAltDot:
    case fsSquare: {
        // The geometric pen is at least 1 wide. Width 1 uses a {1, 1} pattern, square uses equal
        // dash and gap of the pen width, and alt-dot uses round caps with a {0, 2*pw} pattern.
        const int pw = std::max(1, w);
        if (pw <= 1)
            pen.SetGeometric(pw, line->Color, plat::pecFlat, {1, 1});
        else if (line->Style == fsSquare)
            pen.SetGeometric(pw, line->Color, plat::pecFlat, {pw, pw});
        else
            pen.SetGeometric(pw, line->Color, plat::pecRound, {0, 2 * pw});
        Canvas->MoveTo(s.x0, s.y0);
        Canvas->LineTo(s.x1, s.y1);
        break;
    }
    case fsDash:
    case fsDot:
    case fsDashDot:
    case fsDashDotDot:
        // drawThickLine stacks 1-pixel lines drawn with the styled cosmetic pen set above, so the
        // dash pattern keeps its pixel size at any width.
        zd::drawThickLine(*Canvas, s.x0, s.y0, s.x1, s.y1, w);
        break;
    }
}

void TzdFrame::Draw(plat::TCanvas* Canvas, int X, int Y, int X1, int Y1, long double ScaleX, long double ScaleY)
{
    if (!Canvas)
        return;
    plat::TPen& pen = Canvas->Pen();
    // The shadow is drawn before, and independently of, the early return below, so a frame with no
    // sides can still cast one.
    if (DropShadow) {
        pen.SetCosmetic();
        pen.SetStyle(plat::psSolid);
        pen.SetWidth(1);
        pen.SetColor(ShadowColor);
        const int s = zd::roundPixel(ShadowWidth * ScaleX);
        // Example: ShadowWidth 4 at scale 1 gives s = 4. A line at X1 + 2 from Y + 4 to Y1 with 4
        // stacked pixel lines at offsets -2..1 covers columns X1 to X1 + 3.
        zd::drawThickLine(*Canvas, X1 + s / 2, Y + s, X1 + s / 2, Y1, s);
        const int t = zd::roundPixel(ShadowWidth * ScaleY);
        zd::drawThickLine(*Canvas, X + t, Y1 + t / 2, X1 + t, Y1 + t / 2, t);
    }
    // No sides, no colour or zero width leave only the shadow, if any.
    if (Typ.mask() == 0 || m_color == plat::clNone || m_width == 0)
        return;
    Canvas->Brush().SetStyle(m_style == fsSolid ? plat::bsSolid : plat::bsClear);
    // Left and right are drawn before top and bottom, so the horizontal sides paint over the
    // corners.
    for (TzdFrameType side : {ftLeft, ftRight, ftTop, ftBottom})
        if (Typ.contains(side))
            drawSide(Canvas, side, X, Y, X1, Y1, ScaleX);
    // Returns the pen to cosmetic after drawSide's geometric pens. Colour and style are left as
    // the last side set them, since this method does not restore the pen.
    pen.SetCosmetic();
}
