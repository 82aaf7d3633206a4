// Report objects as content-stream operators: hyperlinks, lines, shapes,
// check boxes and the frames of objects.

#include "zdExportPDF.h"
#include "zdExportPDF_p.h"

#include "Canvas.h"

#include "Exceptions.h"
#include "SysUtils.h"
#include "zdChBox.h"
#include "zdClass.h"
#include "zdClass_fill.h"
#include "zdClass_memo.h"
#include "zdClass_shape.h"
#include "zdClass_view.h"
#include "zdUtils.h"
#include "zdXML.h"

#include <cmath>
#include <functional>
#include <optional>

using zd::pdfNum;

namespace zd {

// Solid, double and any unknown style all get the empty (solid) dash array. Each pixel length of
// the screen pattern becomes px * 72 / plat::kPatternDPI.
QByteArray pdfDashPattern(int style)
{
    // The screen's pattern in points, whatever the line's width: a dashed
    // line is as long in the PDF as in the preview and on paper.
    switch (style) {
    case fsDash:
    case fsDot:
    case fsDashDot:
    case fsDashDotDot: break;
    default: return "[] 0 d";
    }
    QByteArray out = "[";
    for (int px : plat::PenDashPattern(zd::penStyleOf(TzdFrameStyle(style))))
        out += pdfNum(px * 72.0L / plat::kPatternDPI) + ' ';
    return out + "] 0 d";
}

} // namespace zd

namespace {

using State = TzdPDFExport::State;

// Geometry of one object, computed once.
struct Box {
    // The object's raw view coordinates and size.
    long double L, T, W, H;
    // left/top/right/bottom are the corners mapped through s.X and s.Y. width/height are the size
    // scaled by 0.75 with no offset, as a size needs.
    long double left, top, right, bottom, width, height;
};

Box boxOf(const State& s, TzdView* v)
{
    Box b;
    b.L = v->GetAbsLeft();
    b.T = v->GetAbsTop();
    b.W = v->Width();
    b.H = v->Height();
    b.left = s.X(b.L);
    b.top = s.Y(b.T);
    b.right = s.X(b.L + b.W);
    b.bottom = s.Y(b.T + b.H);
    b.width = b.W * 0.75L;
    b.height = b.H * 0.75L;
    return b;
}

QByteArray pt(const State& s, long double x, long double y)
{
    return pdfNum(s.X(x)) + ' ' + pdfNum(s.Y(y));
}

// A URI as a PDF string: its UTF-8 bytes with everything a URI may not hold
// as it is percent-encoded (an existing "%xx" stays), in a literal string
// with its brackets and backslashes escaped. Bytes gets the string's bytes
// before the escaping, for encrypted files.
QByteArray uriString(const QString& uri, QByteArray& bytes)
{
    // Letters, digits and these characters pass unchanged. Keeping '%' is what stops an existing
    // "%20" from becoming "%2520".
    static const QByteArray kept = "-._~:/?#[]@!$&'()*+,;=%";
    bytes.clear();
    for (const char ch : uri.toUtf8()) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || kept.contains(ch))
            bytes += ch;
        else
            bytes += '%' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
    }
    return '(' + zd::pdfEscapeLiteral(bytes) + ')';
}

void addAnnot(State& s, const Box& b, TzdPDFAnnot annot)
{
    // The rectangle is written as left, bottom, right, top from the box's mapped corners.
    annot.Rect = pdfNum(b.left) + ' ' + pdfNum(b.bottom) + ' ' + pdfNum(b.right) + ' ' + pdfNum(b.top);
    s.addAnnot(std::move(annot));
}

void uriLink(State& s, const Box& b, const QString& uri)
{
    // No link to a program, a share or a file of the reader's.
    if (!zd::isWebOrMailAddress(uri))
        return;
    TzdPDFAnnot a;
    a.Hyperlink = uriString(uri, a.HyperlinkBytes);
    addAnnot(s, b, std::move(a));
}

void pageLink(State& s, const Box& b, int pageIndex, long double topPixels)
{
    TzdPDFAnnot a;
    a.TargetPageIndex = pageIndex;
    a.TargetTop = topPixels; // placed on the target page when the file is finished
    addAnnot(s, b, std::move(a));
}

} // namespace

namespace {

// The page of a page-number link, or nullopt with the reason in Problem when
// its text names no page.
std::optional<int> linkedPage(const QString& number, QString& Problem)
{
    // A number that parses is returned as typed, even zero or negative. Callers subtract 1 to get
    // a 0-based index.
    int page = 0;
    if (plat::TryStrToInt(number, page))
        return page;
    Problem = QString::fromUtf8("odkaz na stránku \"%1\" neudává číslo stránky; odkaz byl vynechán").arg(number);
    return std::nullopt;
}

} // namespace

namespace {

// A link to where a script put the anchor of that name: its page (0-based)
// at its top; no link when the pages have no such anchor.
void anchorLink(State& s, const Box& b, TzdCustomPreviewPages* pages, const QString& name)
{
    TzdXMLItem* anchor = pages ? pages->FindAnchor(name) : nullptr;
    if (!anchor)
        return;
    // Both attributes must parse as integers. If either fails, no link is added and no problem is
    // reported.
    bool pageOk = false, topOk = false;
    const int page = anchor->GetAttr("page").toInt(&pageOk);
    const int top = anchor->GetAttr("top").toInt(&topOk);
    if (pageOk && topOk)
        pageLink(s, b, page, top);
}

} // namespace

// Adds at most one link annotation for the object and returns a message only when a page-number
// link cannot be parsed. A Hyperlink with a non-empty Value always decides, even when its kind
// adds no link; only otherwise is the older URL field read.
QString zdPDFHyperlink(State& s, TzdView* v, TzdCustomPreviewPages* pages, int pageCount)
{
    const Box b = boxOf(s, v);
    TzdHyperlink* h = v->Hyperlink();
    QString problem;
    if (h && !h->Value.isEmpty()) {
        switch (h->Kind) {
        case hkURL: uriLink(s, b, h->Value); break;
        case hkAnchor: anchorLink(s, b, pages, h->Value); break;
        case hkPageNumber:
            if (std::optional<int> page = linkedPage(h->Value, problem))
                pageLink(s, b, (pageCount >= 0 ? std::min(*page, pageCount) : *page) - 1, 0);
            break;
        // A detail report or page opens in a tab of the preview, a custom
        // link is the report's own: neither has a place in the file.
        case hkDetailReport:
        case hkDetailPage:
        case hkCustom: break;
        }
        return problem;
    }
    const QString& url = v->URL();
    if (url.isEmpty())
        return problem;
    // "#name" is an anchor, "@5" is page index 4 (without the page-count clamp), and anything else
    // is tried as a web or mail address.
    if (url.startsWith(u'#')) {
        anchorLink(s, b, pages, url.mid(1));
    } else if (url.startsWith(u'@')) {
        if (std::optional<int> page = linkedPage(url.mid(1), problem))
            pageLink(s, b, *page - 1, 0);
    } else {
        uriLink(s, b, url);
    }
    return problem;
}

namespace {

QByteArray segment(const State& s, long double x1, long double y1, long double x2, long double y2)
{
    // One stroked segment: move, line, stroke.
    return pt(s, x1, y1) + " m\r\n" + pt(s, x2, y2) + " l\r\nS\r\n";
}

void lineGroup(State& s, TzdFrameLine* side, long double x1, long double y1, long double x2, long double y2)
{
    // Colour, dash and width are set again for every segment, because each side of a frame can
    // have its own.
    s.put(s.colorText(side->Color) + " RG\r\n");
    s.line(zd::pdfDashPattern(side->Style));
    s.put(pdfNum(side->Width * 0.75L) + " w\r\n");
    s.put(segment(s, x1, y1, x2, y2));
}

long double g(long double w)
{
    // Widths of 1 or less count as 0 in the corner arithmetic, so hairlines move nothing: g(1) =
    // 0, g(3) = 3.
    return w > 1 ? w : 0;
}

} // namespace

// The frame of a text or rasterised object.
void zdPDFDrawFrameLines(State& s, TzdView* v)
{
    TzdFrame* f = v->Frame();
    // Nothing is drawn when no side is enabled or the frame has no colour.
    if (f->Typ.empty() || f->Color() == plat::clNone)
        return;
    const long double L = v->GetAbsLeft(), T = v->GetAbsTop(), W = v->Width(), H = v->Height();
    const long double lw = f->LeftLine()->Width, rw = f->RightLine()->Width, tw = f->TopLine()->Width,
                      bw = f->BottomLine()->Width;
    // Half widths, used to push lines outward so their corners overlap.
    const long double hl = g(lw) / 2, hr = g(rw) / 2, ht = g(tw) / 2, hb = g(bw) / 2;
    const bool shadow = f->DropShadow;
    const long double sw = shadow ? f->ShadowWidth : 0;
    // A drop shadow pulls the right and bottom edges in by its width, leaving room for the shadow.
    const long double Rr = L + W - sw, Bb = T + H - sw;
    // Outer and inner offsets of a double right/bottom line. Without a shadow and with rw = 3: xo
    // = L+W+1.5 and xi = L+W-3.5.
    const long double xo = shadow ? L + W - hr - sw : L + W + hr;
    const long double yo = shadow ? T + H - hb - sw : T + H + hb;
    const long double xi = shadow ? L + W - 1.5L * g(rw) - sw - 2 : L + W - hr - 2;
    const long double yi = shadow ? T + H - 1.5L * g(bw) - sw - 2 : T + H - hb - 2;
    const long double xe = shadow ? L + W - sw : L + W + g(rw);
    const long double xj = shadow ? L + W - g(rw) - sw - 2 : L + W - 2;
    const bool hasL = f->Typ.contains(ftLeft), hasR = f->Typ.contains(ftRight), hasT = f->Typ.contains(ftTop),
               hasB = f->Typ.contains(ftBottom);
    // Where the inner vertical lines start and end depends on whether the neighbouring top or
    // bottom side exists, so inner lines meet at the corners instead of crossing.
    const long double vFrom = hasT ? T + ht + 2 : T - ht;
    const long double vTo = hasB ? yi : yo;
    // The same for inner horizontal lines, using the left and right sides.
    const long double hFrom = hasL ? L + 2 : L - g(lw);
    const long double hTo = hasR ? xj : xe;
    for (TzdFrameType side : {ftLeft, ftRight, ftTop, ftBottom}) {
        if (!f->Typ.contains(side))
            continue;
        TzdFrameLine* l = f->Line(side);
        if (l->Style != fsDouble) {
            switch (side) {
            case ftLeft: lineGroup(s, l, L, T, L, Bb); break;
            case ftRight: lineGroup(s, l, Rr, T, Rr, Bb); break;
            // Single top and bottom lines are extended by the side half widths to close the
            // corners.
            case ftTop: lineGroup(s, l, L - hl, T, Rr + hr, T); break;
            case ftBottom: lineGroup(s, l, L - hl, Bb, Rr + hr, Bb); break;
            }
            continue;
        }
        switch (side) {
        // A double side is two strokes of the same line: the outer one half a width outside the
        // edge, the inner one 2 px further in.
        case ftLeft:
            lineGroup(s, l, L - hl, T - ht, L - hl, yo);
            lineGroup(s, l, L + hl + 2, vFrom, L + hl + 2, vTo);
            break;
        case ftRight:
            lineGroup(s, l, xo, T - ht, xo, yo);
            lineGroup(s, l, xi, vFrom, xi, vTo);
            break;
        case ftTop:
            lineGroup(s, l, L - g(lw), T - ht, xe, T - ht);
            lineGroup(s, l, hFrom, T + ht + 2, hTo, T + ht + 2);
            break;
        case ftBottom:
            lineGroup(s, l, L - g(lw), yo, xe, yo);
            lineGroup(s, l, hFrom, yi, hTo, yi);
            break;
        }
    }
}

namespace {

void arrowHead(State& s, TzdCustomLineView* v, long double Px, long double Py, long double Qx, long double Qy)
{
    TzdFrame* f = v->Frame();
    // Arrow length and half-width in the same 0.75 scale as line widths. P is the tip and Q the
    // far end of the line, both already in page coordinates.
    const long double a = v->ArrowLength * 0.75L, b = v->ArrowWidth * 0.75L;
    long double Bx, By, w1x, w1y, w2x, w2y;
    if (std::fabs(Px - Qx) > 1e-9L) {
        const long double k = (Py - Qy) / (Px - Qx);
        // dx = a / sqrt(1 + k²) puts the base point B a units from P along the line towards Q. For
        // P(0,0), Q(100,0) and a = 6, B is (6,0).
        const long double dx = a / std::sqrt(1 + k * k);
        Bx = (Qx > Px) ? Px + dx : Px - dx;
        By = Py + k * (Bx - Px);
        if (std::fabs(Py - Qy) > 1e-9L) {
            const long double th = std::atan(k);
            // The two wing points lie b units either side of B, perpendicular to the line.
            w1x = Bx + b * std::sin(th);
            w1y = By - b * std::cos(th);
            w2x = Bx - b * std::sin(th);
            w2y = By + b * std::cos(th);
        } else {
            // A horizontal line has wings straight above and below the base.
            w1x = w2x = Bx;
            w1y = By - b;
            w2y = By + b;
        }
    } else {
        Bx = Px;
        // On a vertical line the base goes a units up, unless that leaves the segment, in which
        // case it goes down. This keeps the head pointing inward.
        By = Py - a;
        const long double lo = std::min(Py, Qy), hi = std::max(Py, Qy);
        if (By < lo || By > hi)
            By = Py + a;
        w1x = Bx - b;
        w2x = Bx + b;
        w1y = w2y = By;
    }
    s.line(zd::pdfDashPattern(f->Style()));
    s.line(pdfNum(w1x) + ' ' + pdfNum(w1y) + " m\r\n" + pdfNum(Px) + ' ' + pdfNum(Py) + " l\r\n" + pdfNum(w2x) +
           ' ' + pdfNum(w2y) + " l");
    if (v->ArrowSolid)
        s.line("1 j\r\n" + s.colorText(f->Color()) + " rg\r\nb");
    else
        s.line("S");
}

// A line that is not diagonal is drawn straight, as the preview draws it:
// vertical when it is no wider than high, else horizontal. The prepared
// object itself is left as it is.
Box straightened(const State& s, TzdCustomLineView* v, Box b)
{
    // The Box is taken by value, so only this copy is changed. For example W = 100 and H = 2
    // becomes horizontal with H = 0, and W = H becomes vertical.
    if (v->Diagonal)
        return b;
    if (b.W <= b.H)
        b.W = 0;
    else
        b.H = 0;
    b.right = s.X(b.L + b.W);
    b.bottom = s.Y(b.T + b.H);
    b.width = b.W * 0.75L;
    b.height = b.H * 0.75L;
    return b;
}

void drawLine(State& s, TzdCustomLineView* v, const Box& box)
{
    const Box b = straightened(s, v, box);
    TzdFrame* f = v->Frame();
    const QByteArray c = s.colorText(f->Color());
    const QByteArray w = pdfNum(f->Width() * 0.75L);
    // The dash is set once, since every stroke below shares it.
    s.line(zd::pdfDashPattern(f->Style()));
    auto one = [&](long double x1, long double y1, long double x2, long double y2) {
        s.put(c + " RG\r\n" + w + " w\r\n" + pdfNum(x1) + ' ' + pdfNum(y1) + " m\r\n" + pdfNum(x2) + ' ' +
               pdfNum(y2) + " l\r\nS\r\n");
    };
    if (f->Style() == fsDouble) {
        // A double horizontal line is drawn as two strokes 1 unit above and below its y, and a
        // vertical one 1 unit either side of its x.
        if (b.H == 0) {
            one(b.left, s.Y(b.T + 1), b.right, s.Y(b.T + 1));
            one(b.left, s.Y(b.T - 1), b.right, s.Y(b.T - 1));
        } else if (b.W == 0) {
            one(s.X(b.L + 1), b.top, s.X(b.L + 1), b.bottom);
            one(s.X(b.L - 1), b.top, s.X(b.L - 1), b.bottom);
        }
    } else {
        one(b.left, b.top, b.right, b.bottom);
    }
    // ArrowStart puts a head at the left/top end and ArrowEnd at the right/bottom end.
    if (v->ArrowStart)
        arrowHead(s, v, b.left, b.top, b.right, b.bottom);
    if (v->ArrowEnd)
        arrowHead(s, v, b.right, b.bottom, b.left, b.top);
}

QByteArray closeOp(TzdView* v)
{
    // Stroke only when the object has no fill colour; otherwise fill and stroke.
    return v->Color() == plat::clNone ? "S" : "B";
}

// The path of a closed shape, as its operators.
QByteArray roundRectPath(const State& s, TzdShapeView* v, const Box& b)
{
    // Curve 0 gives a radius of 7.48, and any other value scales by 3.74: Curve 3 gives 11.22. q,
    // half the radius, places the Bézier control points.
    const long double r = v->Curve == 0 ? 7.48L : v->Curve * 3.74L;
    const long double q = r / 2;
    const long double L = b.L, T = b.T, R = b.L + b.W, B = b.T + b.H;
    // The path starts just after the bottom-left corner and visits the corners in order
    // bottom-right, top-right, top-left, bottom-left. Each corner is a line to the corner's start
    // followed by one curve.
    return pt(s, L + r, B) + " m\r\n" + pt(s, R - r, B) + " l\r\n" + pt(s, R - q, B) + ' ' + pt(s, R, B - q) + ' ' +
           pt(s, R, B - r) + " c\r\n" + pt(s, R, T + r) + " l\r\n" + pt(s, R, T + q) + ' ' + pt(s, R - q, T) + ' ' +
           pt(s, R - r, T) + " c\r\n" + pt(s, L + r, T) + " l\r\n" + pt(s, L + q, T) + ' ' + pt(s, L, T + q) + ' ' +
           pt(s, L, T + r) + " c\r\n" + pt(s, L, B - r) + " l\r\n" + pt(s, L, B - q) + ' ' + pt(s, L + q, B) + ' ' +
           pt(s, L + r, B) + " c\r\n";
}

QByteArray closedShapePath(const State& s, TzdShapeView* v, const Box& b)
{
    const long double L = b.L, T = b.T, W = b.W, H = b.H;
    switch (v->Shape) {
    // The re operator takes one corner and a size, so it gets the mapped bottom-left and the
    // 0.75-scaled width and height.
    case skRectangle: return pdfNum(b.left) + ' ' + pdfNum(b.bottom) + " \r\n" + pdfNum(b.width) + ' ' + pdfNum(b.height) + " re\r\n";
    case skRoundRectangle: return roundRectPath(s, v, b);
    case skDiamond:
        return pt(s, L + W / 2, T) + " m " + pt(s, L + W, T + H / 2) + " l " + pt(s, L + W / 2, T + H) + " l " +
               pt(s, L, T + H / 2) + " l " + pt(s, L + W / 2, T) + " l\r\n";
    case skTriangle:
        return pt(s, L + W / 2, T) + " m " + pt(s, L + W, T + H) + " l " + pt(s, L, T + H) + " l " + pt(s, L + W / 2, T) +
               " l\r\n";
    case skEllipse: {
        const long double h = W / 2, vv = H / 2;
        // k1 and k0 are 1 ± 0.5522847498, the usual offset of the control points when an ellipse
        // is drawn as four cubic Bézier arcs. The path starts at the right middle; with W = 100, h
        // = 50 and the first control point is at x = L + 100.
        constexpr long double k1 = 1.5522847498L, k0 = 0.4477152502L;
        return pt(s, L + 2 * h, T + vv) + " m\r\n" + pt(s, L + 2 * h, T + vv * k1) + ' ' + pt(s, L + h * k1, T + 2 * vv) +
               ' ' + pt(s, L + h, T + 2 * vv) + " c\r\n" + pt(s, L + h * k0, T + 2 * vv) + ' ' + pt(s, L, T + vv * k1) +
               ' ' + pt(s, L, T + vv) + " c\r\n" + pt(s, L, T + vv * k0) + ' ' + pt(s, L + h * k0, T) + ' ' +
               pt(s, L + h, T) + " c\r\n" + pt(s, L + h * k1, T) + ' ' + pt(s, L + 2 * h, T + vv * k0) + ' ' +
               pt(s, L + 2 * h, T + vv) + " c\r\n";
    }
    // Any other shape gives an empty path. The diagonals never get here because drawShape returns
    // before asking.
    default: return {};
    }
}

// PaintFill paints a gradient or glass fill; the shape's path clips it and
// is then only stroked.
void drawShape(State& s, TzdShapeView* v, const Box& b, const std::function<void()>& PaintFill)
{
    TzdFrame* fr = v->Frame();
    const QByteArray c = s.colorText(fr->Color());
    const QByteArray w = pdfNum(fr->Width() * 0.75L);
    const long double L = b.L, T = b.T, W = b.W, H = b.H;
    s.line(zd::pdfDashPattern(fr->Style()));
    switch (v->Shape) {
    // Diagonals are single strokes with no path to fill, so they return before the fill logic.
    case skDiagonal1:
        s.put(c + " RG\r\n" + w + " w\r\n");
        s.put(segment(s, L, T + H, L + W, T));
        return;
    case skDiagonal2:
        s.put(c + " RG\r\n" + w + " w\r\n");
        s.put(segment(s, L, T, L + W, T + H));
        return;
    default: break;
    }
    const QByteArray path = closedShapePath(s, v, b);
    if (!dynamic_cast<TzdBrushFill*>(v->Fill())) {
        // The state is saved, the path becomes the clip ("W n" clips without painting), the fill
        // is painted inside it, and then the state is restored. Restoring before the stroke means
        // the outline and everything after it are no longer clipped.
        s.line("q");
        s.put(path);
        s.line("W n");
        PaintFill();
        s.line("Q");
        s.line(c + " RG\r\n" + w + " w");
        s.put(path);
        s.line("S");
        return;
    }
    s.line(c + " RG\r\n" + w + " w\r\n" + s.colorText(v->Color()) + " rg");
    s.put(path);
    s.line(closeOp(v));
}

void drawCheckBox(State& s, TzdCheckBoxView* v, const Box& b)
{
    TzdFrame* fr = v->Frame();
    const long double L = b.L, T = b.T, W = b.W, H = b.H;
    // The mark sits in a centred square of side d, half the smaller side. For W = 20 and H = 16: d
    // = 8, mx = 6, my = 4.
    const long double d = std::min(W, H) / 2;
    const long double fw = fr->Width() * 0.75L;
    const QByteArray cc = s.colorText(v->CheckColor);
    const QByteArray f = s.colorText(v->Color());
    s.line("[] 0 d");
    // The mark is stroked in CheckColor and filled in the box's own colour. Dashes are reset so a
    // dashed frame style from an earlier object does not carry over.
    s.line(cc + " RG\r\n" + pdfNum(2 * fw) + " w " + f + " rg");
    enum { None, Cross, Check, LineCross, Plus, Minus } kind = None;
    if (v->Checked) {
        switch (v->CheckStyle) {
        case csCross: kind = Cross; break;
        case csCheck: kind = Check; break;
        case csLineCross: kind = LineCross; break;
        case csPlus: kind = Plus; break;
        }
    } else {
        switch (v->UncheckStyle) {
        case usEmpty: kind = None; break;
        case usCross: kind = Cross; break;
        case usLineCross: kind = LineCross; break;
        case usMinus: kind = Minus; break;
        }
    }
    const long double mx = (W - d) / 2, my = (H - d) / 2;
    switch (kind) {
    case None: break;
    case Cross:
        // A cross is drawn three times as wide as the frame line, with projecting square caps ("2
        // J").
        s.line(pdfNum(6 * fw) + " w 2 J " + pt(s, L + mx, T + my) + " m " + pt(s, L + W - mx, T + H - my) + " l " +
               pt(s, L + W - mx, T + my) + " m " + pt(s, L + mx, T + H - my) + " l ");
        break;
    case Check:
        // The tick's width grows with the box height: fw * H / 10.
        s.line(pdfNum(fw * H / 10) + " w 2 J " + pt(s, L + mx, T + H / 2) + " m " +
               pt(s, L + mx + d / 3, T + H - my) + " l " + pt(s, L + mx + d, T + my - d / 4) + " l ");
        break;
    case LineCross:
        s.line(pt(s, L, T) + " m " + pt(s, L + W, T + H) + " l " + pt(s, L + W, T) + " m " + pt(s, L, T + H) +
               " l ");
        break;
    case Plus:
        s.line(pt(s, L + 4, T + H / 2) + " m " + pt(s, L + W - 4, T + H / 2) + " l " + pt(s, L + W / 2, T + 4) +
               " m " + pt(s, L + W / 2, T + H - 4) + " l ");
        break;
    case Minus: s.line(pt(s, L + 4, T + H / 2) + " m " + pt(s, L + W - 4, T + H / 2) + " l "); break;
    }
    // This operator paints the mark path built above; with kind None no path is open.
    s.put(closeOp(v) + "\r\n");
    for (TzdFrameType side : {ftTop, ftRight, ftBottom, ftLeft}) {
        if (!fr->Typ.contains(side))
            continue;
        TzdFrameLine* l = fr->Line(side);
        auto seg = [&](long double e) {
            switch (side) {
            case ftTop: lineGroup(s, l, L - e, T - e, L + W + e, T - e); break;
            case ftRight: lineGroup(s, l, L + W + e, T - e, L + W + e, T + H + e); break;
            case ftBottom: lineGroup(s, l, L - e, T + H + e, L + W + e, T + H + e); break;
            case ftLeft: lineGroup(s, l, L - e, T - e, L - e, T + H + e); break;
            }
        };
        // Every enabled side gets a stroke on the edge itself. A double style adds one more, Width
        // + 2 further outward.
        seg(0);
        if (l->Style == fsDouble)
            seg(l->Width + 2);
    }
    s.put(closeOp(v) + "\r\n");
}

} // namespace

void TzdPDFExport::exportObject(TzdView* View)
{
    State& s = *d;
    const Box b = boxOf(s, View);
    // The link is added first for every kind of object. A problem is collected as a message with
    // the object's name and does not stop the export.
    if (const QString problem = zdPDFHyperlink(s, View, preparedPages(), preparedPageCount()); !problem.isEmpty())
        addMessage(View->Name() + QStringLiteral(": ") + problem);
    auto* memo = dynamic_cast<TzdCustomMemoView*>(View);
    if (memo && IsPlainText(memo)) {
        // Lives through the writeText call that receives it.
        plat::TFont highlightFont;
        writeText(TextParamsOf(memo, highlightFont));
    } else if (auto* line = dynamic_cast<TzdCustomLineView*>(View))
        drawLine(s, line, b);
    else if (auto* shape = dynamic_cast<TzdShapeView*>(View))
        drawShape(s, shape, b, [&] { fillImage(View, b.L, b.T, b.W, b.H); });
    else if (auto* box = dynamic_cast<TzdCheckBoxView*>(View))
        drawCheckBox(s, box, b);
    else if ((View->Name() != QLatin1String("_pagebackground") || Background) && !writeBarcodeMessage(View) &&
             b.W > 0 && b.H > 0)
        rasterObject(View);
}

TzdCustomPreviewPages* TzdPDFExport::preparedPages() const
{
    return Report ? Report->ActivePreviewPages() : nullptr;
}

int TzdPDFExport::preparedPageCount() const
{
    // A negative PreparedPageCount means no count was given, so the active preview pages are
    // asked. If there are none, the negative value is returned and hyperlinks are not clamped.
    if (PreparedPageCount < 0 && Report && Report->ActivePreviewPages())
        return Report->ActivePreviewPages()->GetPageCount();
    return PreparedPageCount;
}
