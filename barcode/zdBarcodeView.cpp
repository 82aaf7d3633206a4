#include "zdBarcodeView.h"

#include "Canvas.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "Variant.h"
#include "zdBarcode2DView.h"
#include "zdBarcodeEditor.h"
#include "zdClass_band.h"
#include "zdDataSets.h"
#include "zdDsgnIntf.h"
#include "zdPrinterLink.h"
#include "zdRes.h"
#include "zdUtils.h"

#include <cmath>

PLAT_DEFINE_CLASS(TzdBarCodeView, c)
{
    zd::ViewProperties<TzdBarCodeView> v{c};
    c.property("BarType", &TzdBarCodeView::BarType).defaultValue(bcCode39);
    v.BrushStyle();
    c.property("CalcCheckSum", &TzdBarCodeView::CalcCheckSum).defaultValue(false);
    v.FillType();
    v.Fill();
    v.Color();
    v.Cursor();
    v.DataField();
    v.DataSet();
    v.DataSetName();
    c.property("Expression", &TzdBarCodeView::Expression);
    v.Frame();
    c.property("HAlign", &TzdBarCodeView::HAlign).defaultValue(haLeft);
    c.property("Rotation", &TzdBarCodeView::Rotation);
    c.property("ShowText", &TzdBarCodeView::ShowText).defaultValue(true);
    v.TagStr();
    c.property("TestLine", &TzdBarCodeView::TestLine).defaultValue(false);
    c.property("Text", &TzdBarCodeView::Text, &TzdBarCodeView::SetText).defaultValue(TzdBarCodeView::SampleText());
    v.URL();
    c.property("WideBarRatio", &TzdBarCodeView::WideBarRatio);
    c.property("Zoom", &TzdBarCodeView::Zoom);
    c.property("Font", &TzdComponent::Font, &TzdComponent::SetFont);
}

namespace {

constexpr int kMaxTextPoints = 9;
constexpr long double kMinZoom = 0.0001L;
constexpr long double kGeometryTolerance = 0.0001L;
constexpr int kPaletteImage = 23;

// Zoom from a file may be anything; geometry takes only a sane factor.
long double usableZoom(long double zoom)
{
    return std::isfinite(zoom) && zoom >= kMinZoom && zoom <= 1e6L ? zoom : 1.0L;
}

bool upright(int rotation)
{
    return rotation != 90 && rotation != 270;
}

// The rooms of the digits printed beside the bars (Left before the code's
// start, Right after its end, as the code reads) on the object as it is
// turned: Before is the room left of the bars (upright) or above them
// (turned), After the room on their other side. Turned 90 or 180, the
// code's start is at the bottom or at the right.
void digitRooms(int rotation, int left, int right, int& before, int& after)
{
    const bool reversed = rotation == 90 || rotation == 180;
    before = reversed ? right : left;
    after = reversed ? left : right;
}

} // namespace

namespace zd {

void barcodeTextExtras(TzdBarcodeType Type, int& Left, int& Right)
{
    Left = Right = 0;
    switch (Type) {
    case bcCodeEAN13:
        Left = 8;
        break;
    case bcCodeUPC_A:
        Left = 8;
        Right = 9;
        break;
    case bcCodeUPC_E0:
    case bcCodeUPC_E1:
        Right = 9;
        break;
    default:
        break;
    }
}

void barcodeQuietZones(TzdBarcodeType Type, int& Left, int& Right)
{
    switch (Type) {
    case bcCodeEAN13:
        Left = 11;
        Right = 7;
        break;
    case bcCodeEAN8:
        Left = Right = 7;
        break;
    case bcCodeUPC_A:
        Left = Right = 9;
        break;
    case bcCodeUPC_E0:
    case bcCodeUPC_E1:
        Left = 9;
        Right = 7;
        break;
    case bcCodeUPC_Supp2:
    case bcCodeUPC_Supp5:
        Left = 7;
        Right = 5;
        break;
    default:
        Left = Right = 10;
        break;
    }
}

BarcodeMessage layOutBarcodeError(plat::TCanvas& Canvas, const QString& Message, int X, int Y, int X1, int Y1,
                                  long double ScaleY)
{
    // Eight points at the drawing's scale, in the canvas's own pixels (the
    // scale already holds a printer's resolution): the font keeps that
    // height on any canvas instead of sizing the scaled points again.
    plat::TFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetPixelsPerInch(96);
    font.SetSize(std::max(1, int(std::nearbyint(ScaleY * 8))));
    font.SetPixelsPerInch(Canvas.FontPixelsPerInch());
    font.SetColor(plat::clRed);
    Canvas.SetFont(font);
    BarcodeMessage out;
    out.Text = Message;
    out.Left = X + 2;
    out.Top = Y + 2;
    out.LineHeight = Canvas.TextHeight(QStringLiteral("Wg"));
    out.Ascent = Canvas.GetTextMetrics().tmAscent;
    const int width = X1 - X - 2;
    int y = out.Top;
    QString line;
    // Lines go while they start inside the box; the first always goes, as
    // a word wider than the box does: a box too low for a line (a turned
    // code that has no length) shows its message all the same.
    auto flush = [&] {
        if (!line.isEmpty() && (y < Y1 || out.Lines.isEmpty()))
            out.Lines << line;
        y += out.LineHeight;
        line.clear();
    };
    for (const QString& word : Message.split(u' ', Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && Canvas.TextWidth(candidate) > width)
            flush();
        line = line.isEmpty() ? word : line + u' ' + word;
    }
    flush();
    return out;
}

void drawBarcodeError(plat::TCanvas& Canvas, const QString& Message, int X, int Y, int X1, int Y1,
                      long double ScaleY)
{
    const BarcodeMessage message = layOutBarcodeError(Canvas, Message, X, Y, X1, Y1, ScaleY);
    Canvas.Brush().SetStyle(plat::bsClear);
    for (int i = 0; i < message.Lines.size(); ++i)
        Canvas.TextOut(message.Left, message.Top + i * message.LineHeight, message.Lines[i]);
}

bool barcodeTextOf(const plat::Variant& Value, QString& Text, QString& Message)
{
    try {
        Text = Value.toString();
        return true;
    } catch (const plat::Exception& e) {
        Text.clear();
        Message = e.message();
        return false;
    }
}

} // namespace zd

TzdBarCodeView::TzdBarCodeView(plat::TComponent* AOwner)
    : TzdView(AOwner)
    , m_barcode(std::make_unique<TzdBarcode>(nullptr))
{
    Font()->SetName(QStringLiteral("Arial"));
    Font()->SetSize(kMaxTextPoints);
    Font()->SetPixelsPerInch(96);
}

TzdBarCodeView::~TzdBarCodeView() = default;

bool TzdBarCodeView::DrawnSmaller() const
{
    return m_fitZoom < Zoom - kGeometryTolerance;
}

QString TzdBarCodeView::ClassDisplayName() const
{
    return zdGetResources()->GetText(QStringLiteral("obBarC"));
}

void TzdBarCodeView::ApplyDesignFlags(quint16 Flags)
{
    if (Flags <= bcGS1Code128)
        BarType = static_cast<TzdBarcodeType>(Flags);
}

void TzdBarCodeView::FontChanged()
{
    if (Font()->Size() > kMaxTextPoints)
        Font()->SetSize(kMaxTextPoints);
    TzdView::FontChanged();
}

void TzdBarCodeView::SetText(const QString& Value)
{
    m_text = Value;
    if (Align() == baRight || Align() == baCenter)
        GetRealBounds();
}

void TzdBarCodeView::GetData()
{
    TzdView::GetData();
    m_dataError.clear();
    if (IsDataField()) {
        zd::barcodeTextOf(DataSet()->GetValue(DataField()), m_text, m_dataError);
    } else if (!Expression.isEmpty()) {
        if (zd::ReportDocument* doc = reportDocument())
            zd::barcodeTextOf(doc->Calc(Expression), m_text, m_dataError);
    }
}

// Steps 1 to 5 of drawing: the encoder takes the settings and the object
// its size.
void TzdBarCodeView::measure(int& extraLeft, int& extraRight)
{
    m_barcode->SetAngle(Rotation);
    m_barcode->SetFont(Font());
    m_barcode->SetChecksum(CalcCheckSum);
    m_barcode->SetTyp(BarType);
    m_barcode->SetRatio(double(WideBarRatio));
    m_barcode->SetColor(Color() == plat::clNone ? plat::clWhite : Color());
    m_barcode->SetText(m_text);
    const long double oldWidth = Width();
    m_errorText = m_dataError;
    Zoom = usableZoom(Zoom);
    zd::barcodeTextExtras(BarType, extraLeft, extraRight);
    int modules = 0;
    try {
        modules = m_barcode->GetWidth();
    } catch (const plat::Exception& e) {
        m_barcode->SetText(SampleText());
        m_errorText = e.message();
        try {
            modules = m_barcode->GetWidth();
        } catch (const plat::Exception&) {
            // Not even the sample encodes (GS1-128 wants an application
            // identifier): there is no code's size to take, and the object
            // keeps its own for the message.
            m_modules = 0;
            m_fitZoom = Zoom;
            m_insetBefore = m_insetAfter = 0;
            m_anchor = -1;
            return;
        }
    }
    long double size = (modules + extraLeft + extraRight) * Zoom;
    m_modules = modules;
    m_fitZoom = Zoom;
    m_insetBefore = m_insetAfter = 0;
    m_anchor = -1;
    const long double room = zd::barcodeRoom(*this, upright(Rotation), oldWidth, HAlign);
    if (room > 0 && size > room + kGeometryTolerance) {
        fitSmaller(modules + extraLeft + extraRight, extraLeft, extraRight, room, oldWidth);
        size = room;
    }
    if (upright(Rotation))
        SetWidth(size);
    else
        SetHeight(size);
    if (HAlign == haRight)
        SetLeft(Left() + oldWidth - Width());
    else if (HAlign == haCenter)
        SetLeft(Left() + (oldWidth - Width()) / 2);
}

// A code too long for its label is drawn smaller, and keeps its quiet
// zones inside the label: a code that ran to the label's edge stood a
// module or two from its neighbour's, and readers took the two for one
// code or read neither. The box still takes the whole room (Room report
// pixels along the bars from where the code is anchored); the code
// (Length modules, digits included) stands in it with white enough on
// both sides. On the anchored side the label's own room beyond the box
// (where the code's edge stays, from the label's edge) counts as quiet
// zone too; a centred code keeps the larger zone on both sides.
void TzdBarCodeView::fitSmaller(int Length, int ExtraLeft, int ExtraRight, long double Room, long double OldWidth)
{
    int quietLeft = 0, quietRight = 0;
    zd::barcodeQuietZones(BarType, quietLeft, quietRight);
    // EAN and UPC print their outer digits inside their quiet zones.
    quietLeft = std::max(0, quietLeft - ExtraLeft);
    quietRight = std::max(0, quietRight - ExtraRight);
    int before = 0, after = 0;
    digitRooms(Rotation, quietLeft, quietRight, before, after);
    const bool turned = !upright(Rotation);
    if (turned || HAlign == haLeft || HAlign == haBlock) {
        const long double spare = std::max(0.0L, turned ? Top() : Left());
        m_fitZoom = std::min(Room / (Length + after), (Room + spare) / (Length + before + after));
        m_insetBefore = std::max(0.0L, before * m_fitZoom - spare);
        m_insetAfter = Room - m_insetBefore - Length * m_fitZoom;
        m_anchor = -1;
    } else if (HAlign == haRight) {
        const long double end = Left() + OldWidth;
        const long double spare = std::max(0.0L, zd::barcodeLabelLength(*this, true) - end);
        m_fitZoom = std::min(Room / (Length + before), (Room + spare) / (Length + before + after));
        m_insetAfter = std::max(0.0L, after * m_fitZoom - spare);
        m_insetBefore = Room - m_insetAfter - Length * m_fitZoom;
        m_anchor = 1;
    } else {
        const int quiet = std::max(before, after);
        m_fitZoom = Room / (Length + 2 * quiet);
        m_insetBefore = m_insetAfter = (Room - Length * m_fitZoom) / 2;
        m_anchor = 0;
    }
}

// What Draw paints between the background and the frame, from values only:
// the bars (or the failure's message) and the test line.
struct TzdBarCodeView::Content {
    QString error;
    int x = 0, y = 0, x1 = 0, y1 = 0; // PixX .. PixY1
    plat::TRect bars;
    bool showText = true;
    long double displayX = 1, displayY = 1;
    long double scaleX = 1, scaleY = 1;
    int rotation = 0;
    bool testLine = false;
    bool emptyText = false;
    int extraLeft = 0, extraRight = 0;
    // A code made smaller to fit its band: the width of a module in report
    // pixels, the modules of the bars, the anchor, and the printer's
    // resolution along the bars for drawing on anything but that printer.
    bool shrunk = false;
    long double fitZoom = 1;
    int modules = 0;
    int printerDpi = 300;
    long double insetBefore = 0, insetAfter = 0; // report pixels
    int anchor = -1;
};

// Where a code of Total pixels starts along the bars in a box from Start
// to End (pixels): its quiet zones kept whole on the side it is anchored.
int TzdBarCodeView::codeStart(const Content& C, int Start, int End, int Total)
{
    const long double along = upright(C.rotation) ? C.scaleX : C.scaleY;
    if (C.anchor < 0)
        return Start + int(std::ceil(C.insetBefore * along - kGeometryTolerance));
    if (C.anchor > 0)
        return End - int(std::ceil(C.insetAfter * along - kGeometryTolerance)) - Total;
    return Start + (End - Start - Total) / 2;
}

TzdBarCodeView::Content TzdBarCodeView::layOut(plat::TCanvas* Canvas, long double ScaleX, long double ScaleY,
                                               long double OffsetX, long double OffsetY)
{
    Content c;
    measure(c.extraLeft, c.extraRight);
    BeginDraw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    if (!Canvas)
        return c;
    zdGetDisplayScale(*Canvas, false, c.displayX, c.displayY);
    c.displayX = std::min(c.displayX, 1.0L);
    c.displayY = std::min(c.displayY, 1.0L);
    c.error = m_errorText;
    c.x = PixX;
    c.y = PixY;
    c.x1 = PixX1;
    c.y1 = PixY1;
    // The digits' rooms are modules of the code, as wide as its bars'.
    int before = 0, after = 0;
    digitRooms(Rotation, c.extraLeft, c.extraRight, before, after);
    const long double module = m_fitZoom * (upright(Rotation) ? ScaleX : ScaleY);
    const int bp = zd::roundPixel(before * module);
    const int ap = zd::roundPixel(after * module);
    c.bars = upright(Rotation) ? plat::TRect{PixX + bp, PixY, PixX1 - ap, PixY1}
                               : plat::TRect{PixX, PixY + bp, PixX1, PixY1 - ap};
    c.rotation = Rotation;
    c.scaleX = ScaleX;
    c.scaleY = ScaleY;
    c.insetBefore = m_insetBefore;
    c.insetAfter = m_insetAfter;
    c.anchor = m_anchor;
    if (DrawnSmaller()) {
        // The code in its place in the box, its quiet zones beside it.
        const int total = zd::roundPixel((m_modules + c.extraLeft + c.extraRight) * module);
        if (upright(Rotation)) {
            const int start = codeStart(c, PixX, PixX1, total);
            c.bars = plat::TRect{start + bp, PixY, start + total - ap, PixY1};
        } else {
            const int start = codeStart(c, PixY, PixY1, total);
            c.bars = plat::TRect{PixX, start + bp, PixX1, start + total - ap};
        }
    }
    c.showText = ShowText;
    c.testLine = TestLine;
    c.emptyText = m_text.isEmpty();
    c.shrunk = DrawnSmaller();
    c.fitZoom = m_fitZoom;
    c.modules = m_modules;
    if (c.shrunk) {
        const TzdPrinterDefaults printer = zdCurrentPrinterDefaults();
        c.printerDpi = upright(Rotation) ? printer.DpiX : printer.DpiY;
    }
    return c;
}

// A code made smaller to fit decodes while a module takes at least two
// dots of the printer: at one dot (or a dot and a bit, which prints as one)
// a wide bar is a narrow one's double only by chance, and readers fail.
// The printer counts its own dots; the preview and the PDF count those of
// the current printer, so all three agree whether the code is printed.
// On the printer each module takes whole dots, so that every bar keeps its
// width; so it does on any canvas where a module comes to a whole number
// of pixels (the PDF draws its image so). Elsewhere (the screen) the bars
// fill the object as they would any code. False, with the bars untouched,
// when the code cannot be printed.
bool TzdBarCodeView::fitShrunkBars(plat::TCanvas& Canvas, const Content& C, plat::TRect& Bars)
{
    const bool turned = !upright(C.rotation);
    const long double dots = C.fitZoom * (turned ? C.scaleY : C.scaleX);
    int k = int(std::floor(dots + kGeometryTolerance));
    if (!Canvas.IsPrinterCanvas()) {
        if (zd::shrunkModuleDots(C.fitZoom, C.printerDpi) < zd::kLeastShrunkModuleDots)
            return false;
        if (k < 1 || dots - k > kGeometryTolerance)
            return true;
    } else if (k < zd::kLeastShrunkModuleDots) {
        return false;
    }
    const int bars = C.modules * k;
    const int total = (C.modules + C.extraLeft + C.extraRight) * k;
    int before = 0, after = 0;
    digitRooms(C.rotation, C.extraLeft, C.extraRight, before, after);
    if (turned) {
        const int top = codeStart(C, C.y, C.y1, total) + before * k;
        Bars = plat::TRect{C.x, top, C.x1, top + bars};
        return true;
    }
    const int left = codeStart(C, C.x, C.x1, total) + before * k;
    Bars = plat::TRect{left, C.y, left + bars, C.y1};
    return true;
}

// Returns false when the failure's message took the place of the bars
// (Error then holds it).
bool TzdBarCodeView::paintContent(plat::TCanvas& Canvas, const Content& C, TzdBarcode& Barcode, QString& Error)
{
    Error = C.error;
    if (!Error.isEmpty()) {
        zd::drawBarcodeError(Canvas, Error, C.x, C.y, C.x1, C.y1, C.scaleY);
        return false;
    }
    // Symbologies that pad or frame an empty text (EAN with zeros, Code 39
    // with its start and stop) would print a code nobody gave.
    if (C.emptyText)
        return true;
    plat::TRect bars = C.bars;
    if (C.shrunk && !fitShrunkBars(Canvas, C, bars)) {
        Error = zd::barcodeTooLongMessage();
        zd::drawBarcodeError(Canvas, Error, C.x, C.y, C.x1, C.y1, C.scaleY);
        return false;
    }
    try {
        Barcode.DrawBarcode(Canvas, bars, C.showText, C.displayX, C.displayY);
    } catch (const plat::Exception& e) {
        Error = e.message();
        zd::drawBarcodeError(Canvas, Error, C.x, C.y, C.x1, C.y1, C.scaleY);
        return false;
    }
    if (C.testLine) {
        plat::TPen pen;
        pen.SetColor(Barcode.ColorBar());
        pen.SetWidth(std::max(1, zd::roundPixel(C.scaleY * 2)));
        Canvas.SetPen(pen);
        const int l = zd::roundPixel(C.extraLeft * C.scaleX);
        const int r = zd::roundPixel((C.extraRight + 2) * C.scaleX);
        switch (C.rotation) {
        case 90:
            Canvas.MoveTo(C.x + l + 1, C.y);
            Canvas.LineTo(C.x + l + 1, C.y1);
            break;
        case 180:
            Canvas.MoveTo(C.x + l + 1, C.y1);
            Canvas.LineTo(C.x1 - r, C.y1);
            break;
        case 270:
            Canvas.MoveTo(C.x1 - r, C.y);
            Canvas.LineTo(C.x1 - r, C.y1);
            break;
        default:
            Canvas.MoveTo(C.x + l + 1, C.y);
            Canvas.LineTo(C.x1 - r, C.y);
            break;
        }
    }
    return true;
}

void TzdBarCodeView::Draw(plat::TCanvas* Canvas, long double ScaleX, long double ScaleY, long double OffsetX,
                          long double OffsetY)
{
    const Content content = layOut(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    if (!Canvas)
        return;
    DrawBackground();
    if (paintContent(*Canvas, content, *m_barcode, m_errorText))
        DrawFrame();
}

zd::ViewPainting TzdBarCodeView::Painting(plat::TCanvas& Canvas, long double ScaleX, long double ScaleY,
                                          long double OffsetX, long double OffsetY)
{
    const Content content = layOut(&Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    DrawCanvas = nullptr; // asked, not drawn on: the object keeps no hold of it
    // The encoder with the settings the measuring gave it: the job encodes
    // again as it draws, away from this object.
    auto barcode = std::make_shared<TzdBarcode>(nullptr);
    barcode->Assign(m_barcode.get());
    barcode->SetFont(m_barcode->Font());
    return [content, barcode, background = BackgroundPainting(), frame = FramePainting()](plat::TCanvas& c) {
        if (background)
            background(c);
        QString error;
        if (paintContent(c, content, *barcode, error) && frame)
            frame(c);
    };
}

zd::BarcodeMessage TzdBarCodeView::Message(plat::TCanvas& Canvas, long double ScaleX, long double ScaleY,
                                           long double OffsetX, long double OffsetY)
{
    const Content c = layOut(&Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    DrawCanvas = nullptr; // laid out on, not drawn on
    QString error = c.error;
    if (error.isEmpty() && !c.emptyText && c.shrunk) {
        plat::TRect bars = c.bars;
        if (!fitShrunkBars(Canvas, c, bars))
            error = zd::barcodeTooLongMessage();
    }
    if (error.isEmpty())
        return {};
    return zd::layOutBarcodeError(Canvas, error, c.x, c.y, c.x1, c.y1, ScaleY);
}

TzdExtRect TzdBarCodeView::GetRealBounds()
{
    // Drawing without a canvas only measures: the encoder takes the text
    // and the object its size, and nothing is painted.
    Draw(nullptr, 1, 1, 0, 0);
    TzdExtRect r = TzdView::GetRealBounds();
    int a = 0;
    if (upright(Rotation)) {
        plat::TCanvas canvas; // measures only
        canvas.SetFont(*Font());
        // A code made smaller to fit its band draws its text smaller too.
        const long double textWidth = canvas.TextWidth(m_barcode->Text()) * (m_fitZoom / Zoom);
        if (textWidth > Width())
            a = int(std::nearbyint((textWidth - Width()) / 2)) + 2;
    }
    const int left = (BarType == bcCodeEAN13 || BarType == bcCodeUPC_A) ? 8 : a;
    const int right = (BarType == bcCodeUPC_A || BarType == bcCodeUPC_E0 || BarType == bcCodeUPC_E1) ? 8 : a;
    switch (Rotation) {
    case 90:
        r.Bottom += left;
        r.Top -= right;
        break;
    case 180:
        r.Left -= right;
        r.Right += left;
        break;
    case 270:
        r.Bottom += right;
        r.Top -= left;
        break;
    default:
        r.Left -= left;
        r.Right += right;
        break;
    }
    return r;
}

namespace zd {

int shrunkModuleDots(long double ModuleWidth, int Dpi)
{
    return int(std::floor(ModuleWidth * Dpi / 96 + kGeometryTolerance));
}

QString barcodeTooLongMessage()
{
    return QStringLiteral("Kód je příliš dlouhý a nevejde se.");
}

// A band of several columns reaches to the page's edge; one label is a
// column of it. A band that grows to hold its objects limits none downwards.
long double barcodeLabelLength(const TzdView& View, bool Across)
{
    auto* band = dynamic_cast<TzdBand*>(View.Parent());
    if (!band || dynamic_cast<TzdNullBand*>(band))
        return 0;
    if (!Across)
        return band->Stretched ? 0 : band->Height();
    long double width = band->Width();
    if (auto* data = dynamic_cast<TzdDataBand*>(band); data && data->Columns > 1 && data->ColumnWidth > 0)
        width = std::min(width, data->ColumnWidth);
    return width;
}

long double barcodeRoom(const TzdView& View, bool Across, long double Width, TzdHAlign Align)
{
    const long double width = barcodeLabelLength(View, Across);
    if (width <= 0)
        return 0;
    if (!Across)
        return width - View.Top();
    switch (Align) {
    case haRight:
        return std::min(View.Left() + Width, width);
    case haCenter: {
        const long double centre = View.Left() + Width / 2;
        return 2 * std::min(centre, width - centre);
    }
    default:
        return width - View.Left();
    }
}

} // namespace zd

// ---------------------------------------------------------------------------
// Palette

namespace {

// The palette's hints of the linear codes, by symbology (GS1-128 has none).
constexpr const char* kLinearHints[] = {
    "2_5_interleaved", "2_5_industrial", "2_5_matrix", "Code39",    "Code39 Extended", "Code128", "Code128A",
    "Code128B",        "Code128C",       "Code93",     "Code93Extended", "MSI",        "PostNet", "Codabar",
    "EAN8",            "EAN13",          "UPC_A",      "UPC_E0",    "UPC_E1",          "UPC_Supp2", "UPC_Supp5",
    "EAN128",          "EAN128A",        "EAN128B",    "EAN128C",
};
static_assert(std::size(kLinearHints) == 25);
constexpr const char* k2DHints[] = {"PDF417", "DataMatrix", "QRCode"};

const QString kCategory = QStringLiteral("Barcode");

} // namespace

namespace zd {

void startBarcodeViewUnit()
{
    plat::RegisterClass(TzdBarCodeView::StaticClass());
    plat::RegisterClass(TzdBarcode2DView::StaticClass());
    TzdObjectCollection* objects = zdGetObjectRegistry();
    objects->AddCategory(kCategory, nullptr, QStringLiteral("obCatBarcode"), kPaletteImage);
    for (quint16 i = 0; i < std::size(kLinearHints); ++i)
        objects->RegisterObject(TzdBarCodeView::StaticClass(), nullptr, QString::fromLatin1(kLinearHints[i]),
                                kCategory, i, kPaletteImage);
    for (quint16 i = 0; i < std::size(k2DHints); ++i)
        objects->RegisterObject(TzdBarcode2DView::StaticClass(), nullptr, QString::fromLatin1(k2DHints[i]),
                                kCategory, i, kPaletteImage);
    zdHideProperties(TzdBarcode2DView::StaticClass(), QStringLiteral("StretchMode"));
    registerBarcodeEditors();
}

void endBarcodeViewUnit()
{
    zdGetObjectRegistry()->Unregister(TzdBarCodeView::StaticClass());
    zdGetObjectRegistry()->Unregister(TzdBarcode2DView::StaticClass());
}

} // namespace zd
