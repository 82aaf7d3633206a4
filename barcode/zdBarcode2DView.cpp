#include "zdBarcode2DView.h"

#include "Canvas.h"
#include "Exceptions.h"
#include "Variant.h"
#include "zdBarcodeView.h"
#include "zdClass_services.h"
#include "zdDataSets.h"
#include "zdPrinterLink.h"
#include "zdRes.h"

#include <QImage>

#include <cmath>

PLAT_DEFINE_ENUM(TzdBarcode2DType, "bcCodePDF417", "bcCodeDataMatrix", "bcCodeQR")

PLAT_DEFINE_CLASS(TzdBarcode2DProperties, c) {}

PLAT_DEFINE_CLASS(TzdPDF417Properties, c)
{
    using P = TzdPDF417Properties;
    c.property("AspectRatio", &P::AspectRatio, &P::SetAspectRatio);
    c.property("Columns", &P::Columns, &P::SetColumns);
    c.property("Rows", &P::Rows, &P::SetRows);
    c.property("ErrorCorrection", &P::ErrorCorrection, &P::SetErrorCorrection);
    c.property("CodePage", &P::CodePage, &P::SetCodePage);
    c.property("CompactionMode", &P::CompactionMode, &P::SetCompactionMode);
    c.property("PixelWidth", &P::PixelWidth, &P::SetPixelWidth);
    c.property("PixelHeight", &P::PixelHeight, &P::SetPixelHeight);
}

PLAT_DEFINE_CLASS(TzdDataMatrixProperties, c)
{
    using P = TzdDataMatrixProperties;
    c.property("CodePage", &P::CodePage, &P::SetCodePage);
    c.property("PixelSize", &P::PixelSize, &P::SetPixelSize);
    c.property("SymbolSize", &P::SymbolSize, &P::SetSymbolSize);
    c.property("Encoding", &P::Encoding, &P::SetEncoding);
}

PLAT_DEFINE_CLASS(TzdQRProperties, c)
{
    using P = TzdQRProperties;
    c.property("Encoding", &P::Encoding, &P::SetEncoding);
    c.property("QuietZone", &P::QuietZone, &P::SetQuietZone);
    c.property("ErrorLevels", &P::ErrorLevels, &P::SetErrorLevels);
    c.property("PixelSize", &P::PixelSize, &P::SetPixelSize);
    c.property("CodePage", &P::CodePage, &P::SetCodePage);
}

PLAT_DEFINE_CLASS(TzdBarcode2DView, c)
{
    using V = TzdBarcode2DView;
    zd::ViewProperties<V> v{c};
    c.property("Expression", &V::Expression);
    c.property("BarType", &V::BarType, &V::SetBarType).defaultValue(bcCodePDF417);
    c.property("BarProperties", &V::BarProperties, &V::SetBarProperties);
    // A new object grows to its symbol's height: that is the value a file
    // leaves out.
    c.property("StretchMode", &V::StretchMode, &V::SetStretchMode).defaultValue(smActualHeight);
    v.BrushStyle();
    v.Color();
    v.Cursor();
    v.DataField();
    v.DataSet();
    v.DataSetName();
    v.Frame();
    c.property("HAlign", &V::HAlign).defaultValue(haLeft);
    c.property("Rotation", &V::Rotation, &V::SetRotation);
    c.property("ShowText", &V::ShowText, &V::SetShowText);
    v.TagStr();
    c.property("Text", &V::Text, &V::SetText).defaultValue(TzdBarcode2DBase::DefaultText());
    v.URL();
    c.property("Zoom", &V::Zoom, &V::SetZoom);
    c.property("Font", &TzdComponent::Font, &TzdComponent::SetFont);
    c.property("FontScaled", &V::FontScaled, &V::SetFontScaled);
    c.property("ErrorText", &V::ErrorText, &V::SetErrorText);
    c.property("QuietZone", &V::QuietZone, &V::SetQuietZone);
}

void TzdPDF417Properties::Assign(plat::TPersistent* Source)
{
    auto* src = dynamic_cast<TzdPDF417Properties*>(Source);
    if (!src)
        return;
    SetAspectRatio(src->AspectRatio());
    SetColumns(src->Columns());
    SetRows(src->Rows());
    SetErrorCorrection(src->ErrorCorrection());
    SetCodePage(src->CodePage());
    SetCompactionMode(src->CompactionMode());
    SetPixelWidth(src->PixelWidth());
    SetPixelHeight(src->PixelHeight());
}

void TzdDataMatrixProperties::Assign(plat::TPersistent* Source)
{
    auto* src = dynamic_cast<TzdDataMatrixProperties*>(Source);
    if (!src)
        return;
    SetCodePage(src->CodePage());
    SetPixelSize(src->PixelSize());
    SetSymbolSize(src->SymbolSize());
    SetEncoding(src->Encoding());
}

void TzdQRProperties::Assign(plat::TPersistent* Source)
{
    auto* src = dynamic_cast<TzdQRProperties*>(Source);
    if (!src)
        return;
    SetEncoding(src->Encoding());
    SetQuietZone(src->QuietZone());
    SetErrorLevels(src->ErrorLevels());
    SetCodePage(src->CodePage());
}

namespace zd {

int snapRotation(long double Rotation)
{
    // Negative and absurd values count as very large, which snap to 0.
    if (!std::isfinite(Rotation) || Rotation < 0 || Rotation > 360)
        return 0;
    const auto r = static_cast<unsigned>(std::nearbyint(Rotation));
    if (r < 45)
        return 0;
    if (r <= 135)
        return 90;
    if (r <= 224)
        return 180;
    if (r <= 315)
        return 270;
    return 0;
}

} // namespace zd

namespace {

struct SymbolKind {
    std::unique_ptr<TzdBarcode2DBase> symbol;
    std::unique_ptr<TzdBarcode2DProperties> properties;
};

SymbolKind makeSymbol(TzdBarcode2DType type)
{
    SymbolKind kind;
    switch (type) {
    case bcCodeDataMatrix:
        kind.symbol = std::make_unique<TzdBarcodeDataMatrix>();
        kind.properties = std::make_unique<TzdDataMatrixProperties>();
        break;
    case bcCodeQR:
        kind.symbol = std::make_unique<TzdBarcodeQR>();
        kind.properties = std::make_unique<TzdQRProperties>();
        break;
    default:
        kind.symbol = std::make_unique<TzdBarcodePDF417>();
        kind.properties = std::make_unique<TzdPDF417Properties>();
        break;
    }
    kind.properties->SetSymbol(kind.symbol.get());
    return kind;
}

bool upright(int rotation)
{
    return rotation != 90 && rotation != 270;
}

constexpr long double kGeometryTolerance = 0.0001L;

// The largest zoom at which Size (at zoom Zoom, Fixed of it not zoomed)
// takes no more than Room; Zoom itself when it fits or nothing limits it.
long double zoomToFit(long double Zoom, long double Size, long double Fixed, long double Room)
{
    if (Room <= 0 || Size <= Room + kGeometryTolerance || Size - Fixed <= 0)
        return Zoom;
    return Zoom * (Room - Fixed) / (Size - Fixed);
}

} // namespace

TzdBarcode2DView::TzdBarcode2DView(plat::TComponent* AOwner) : TzdStretcheable(AOwner)
{
    SymbolKind kind = makeSymbol(bcCodePDF417);
    m_symbol = std::move(kind.symbol);
    m_properties = std::move(kind.properties);
    m_symbol->SetFont(Font());
    setSizeDirect(0, 0);
    SetStretchMode(smActualHeight);
}

TzdBarcode2DView::~TzdBarcode2DView()
{
    m_properties.reset();
    m_symbol.reset();
}

QString TzdBarcode2DView::ClassDisplayName() const
{
    return zdGetResources()->GetText(QStringLiteral("obBarC"));
}

void TzdBarcode2DView::ApplyDesignFlags(quint16 Flags)
{
    if (Flags <= bcCodeQR)
        SetBarType(static_cast<TzdBarcode2DType>(Flags));
}

void TzdBarcode2DView::SetBarType(TzdBarcode2DType Value)
{
    if (Value == m_barType || Value < bcCodePDF417 || Value > bcCodeQR)
        return;
    m_properties.reset();
    m_symbol.reset();
    SymbolKind kind = makeSymbol(Value);
    m_symbol = std::move(kind.symbol);
    m_properties = std::move(kind.properties);
    m_barType = Value;
    if (zd::ReportDocument* doc = reportDocument())
        if (TzdCustomDesigner* designer = doc->Designer())
            designer->RefreshInspector();
}

void TzdBarcode2DView::SetBarProperties(TzdBarcode2DProperties* Value)
{
    m_properties->Assign(Value);
}

void TzdBarcode2DView::GetData()
{
    TzdStretcheable::GetData();
    m_dataError.clear();
    QString text;
    if (IsDataField()) {
        zd::barcodeTextOf(DataSet()->GetValue(DataField()), text, m_dataError);
        m_symbol->SetText(text);
    } else if (!Expression.isEmpty()) {
        if (zd::ReportDocument* doc = reportDocument()) {
            zd::barcodeTextOf(doc->Calc(Expression), text, m_dataError);
            m_symbol->SetText(text);
        }
    }
}

QString TzdBarcode2DView::layOut(plat::TCanvas* Canvas, long double ScaleX, long double ScaleY, long double OffsetX,
                                 long double OffsetY)
{
    const int rotation = zd::snapRotation(m_symbol->Rotation());
    m_symbol->SetRotation(rotation);
    if (const long double z = m_symbol->Zoom(); !std::isfinite(z) || z <= 0 || z > 1e6L)
        m_symbol->SetZoom(1);
    m_symbol->SetFont(Font());
    m_symbol->SetColor(Color() == plat::clNone ? plat::clWhite : Color());
    long double w = m_symbol->GetWidth();
    long double h = m_symbol->GetHeight();
    const QString error = m_dataError.isEmpty() ? m_symbol->ErrorText() : m_dataError;
    if (!error.isEmpty()) {
        // No symbol, so no size of one: the message stands in the object's
        // own box, which a failed symbol (no modules, perhaps the text band
        // alone) would make a line or nothing high or wide.
        m_fitZoom = m_symbol->Zoom();
        BeginDraw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
        return error;
    }
    long double u = 0, v = 0;
    if (!m_symbol->FontScaled() && m_symbol->ShowText()) {
        if (upright(rotation))
            v = m_symbol->GetTextHeight();
        else
            u = m_symbol->GetTextHeight();
    }
    if (!upright(rotation))
        std::swap(w, h);
    const long double zoom = m_symbol->Zoom();
    const long double shadow = Frame()->DropShadow ? std::nearbyint(Frame()->ShadowWidth) : 0;
    // A symbol larger than its label is drawn smaller inside it: it would
    // run over the neighbouring label or off the page.
    const long double roomW = zd::barcodeRoom(*this, true, Width(), haLeft) - shadow;
    const long double roomH = zd::barcodeRoom(*this, false, Height(), haLeft) - shadow;
    m_fitZoom = std::min(zoomToFit(zoom, zoom * (w - u) + u, u, roomW), zoomToFit(zoom, zoom * (h - v) + v, v, roomH));
    SetHeight(std::max<long double>(0, m_fitZoom * (h - v) + v) + shadow);
    SetWidth(std::max<long double>(0, m_fitZoom * (w - u) + u) + shadow);
    BeginDraw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    return {};
}

bool TzdBarcode2DView::shrunk() const
{
    return m_fitZoom < m_symbol->Zoom() - kGeometryTolerance;
}

long double TzdBarcode2DView::moduleSize() const
{
    return std::min(m_symbol->PixelWidth(), m_symbol->PixelHeight()) * m_fitZoom;
}

long double TzdBarcode2DView::ShrunkModule() const
{
    return shrunk() && printable() ? moduleSize() : 0;
}

int TzdBarcode2DView::ShrunkModulePixels(long double Grid) const
{
    return int(std::floor(ShrunkModule() * Grid + kGeometryTolerance));
}

// A symbol made smaller to fit decodes while a module is at least one dot
// of the printer it goes to.
bool TzdBarcode2DView::printable() const
{
    const TzdPrinterDefaults printer = zdCurrentPrinterDefaults();
    return moduleSize() * std::min(printer.DpiX, printer.DpiY) / 96 >= 1 - kGeometryTolerance;
}

// The symbol made smaller draws at these scales: each module takes a
// whole number of the device's pixels, so that all keep one size; where a
// module is smaller than a pixel (a screen at a small zoom) the symbol is
// shrunk as one picture. No symbol when it is drawn as it is, or (fits
// false) when it cannot be printed: on a printer below a dot a module,
// elsewhere below a dot of the current printer.
TzdBarcode2DView::Fitted TzdBarcode2DView::fittedSymbol(bool Printer, long double ScaleX, long double ScaleY,
                                                        long double Grid, int Fewer) const
{
    if (!shrunk())
        return {};
    const bool turned = !upright(m_symbol->Rotation());
    const long double along = turned ? ScaleY : ScaleX, across = turned ? ScaleX : ScaleY;
    int kw = int(std::floor(m_symbol->PixelWidth() * m_fitZoom * along + kGeometryTolerance));
    int kh = int(std::floor(m_symbol->PixelHeight() * m_fitZoom * across + kGeometryTolerance));
    int quiet = int(std::nearbyint(m_symbol->QuietZone() * m_fitZoom * ScaleX));
    if (Printer ? (kw < 1 || kh < 1) : !printable())
        return {nullptr, 1, 1, false};
    if (Grid > 0 && ShrunkModulePixels(Grid) > 0) {
        // The modules and the quiet zone of the device of that scale, each
        // of its pixels as many of the drawing's.
        const long double times = std::nearbyint(along / Grid);
        const auto pixels = [&](int Size) {
            return std::max(1, int(std::floor(Size * m_fitZoom * Grid + kGeometryTolerance)) - Fewer);
        };
        kw = int(pixels(m_symbol->PixelWidth()) * times);
        kh = int(pixels(m_symbol->PixelHeight()) * times);
        quiet = int(std::nearbyint(m_symbol->QuietZone() * m_fitZoom * Grid) * times);
    }
    Fitted out{m_symbol->DrawingCopy(), ScaleX, ScaleY};
    TzdBarcode2DBase* copy = out.symbol.get();
    if (kw < 1 || kh < 1) {
        copy->SetZoom(m_fitZoom);
        return out;
    }
    // Drawn at scale 1 in device pixels; the text keeps the size it has at
    // the fitted zoom.
    copy->SetPixelWidth(kw);
    copy->SetPixelHeight(kh);
    copy->SetQuietZone(quiet);
    copy->SetZoom(1);
    const long double text = (Printer ? 1 : ScaleY) * (m_symbol->FontScaled() ? m_fitZoom : 1);
    copy->Font()->SetSize(std::max(1, int(std::nearbyint(m_symbol->Font()->Size() * text))));
    out.scaleX = out.scaleY = 1;
    return out;
}

// What the object shows on the canvas it was laid out for: the message, or
// the symbol (drawn smaller when fitted holds one). QR Code and Data Matrix
// encode an empty text as a symbol that still scans: an empty code prints
// none.
TzdBarcode2DView::Shown TzdBarcode2DView::shown(QString Error, bool Printer, long double ScaleX, long double ScaleY,
                                                long double Grid, int Fewer) const
{
    Shown out;
    out.message = std::move(Error);
    if (out.message.isEmpty() && !m_symbol->Text().isEmpty())
        out.fitted = fittedSymbol(Printer, ScaleX, ScaleY, Grid, Fewer);
    if (!out.fitted.fits)
        out.message = zd::barcodeTooLongMessage();
    return out;
}

void TzdBarcode2DView::Draw(plat::TCanvas* Canvas, long double ScaleX, long double ScaleY, long double OffsetX,
                            long double OffsetY)
{
    QString error = layOut(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    if (!Canvas)
        return;
    const Shown s = shown(std::move(error), Canvas->IsPrinterCanvas(), ScaleX, ScaleY);
    if (!s.message.isEmpty()) {
        zd::drawBarcodeError(*Canvas, s.message, PixX, PixY, PixX1, PixY1, ScaleY);
        return;
    }
    DrawBackground();
    if (s.fitted.symbol)
        s.fitted.symbol->Draw(*Canvas, PixX, s.fitted.scaleX, s.fitted.scaleY, PixY);
    else if (!m_symbol->Text().isEmpty())
        m_symbol->Draw(*Canvas, PixX, ScaleX, ScaleY, PixY);
    DrawFrame();
}

zd::ViewPainting TzdBarcode2DView::Painting(plat::TCanvas& Canvas, long double ScaleX, long double ScaleY,
                                            long double OffsetX, long double OffsetY)
{
    return painting(Canvas, ScaleX, ScaleY, OffsetX, OffsetY, 0, 0);
}

zd::ViewPainting TzdBarcode2DView::MagnifiedPainting(plat::TCanvas& Canvas, long double Grid, int Times,
                                                     long double OffsetX, long double OffsetY, int Fewer)
{
    const long double scale = Grid * std::max(1, Times);
    return painting(Canvas, scale, scale, OffsetX, OffsetY, Grid, Fewer);
}

plat::TSize TzdBarcode2DView::MagnifiedSize(long double Grid, int Fewer) const
{
    if (m_symbol->Text().isEmpty() || ShrunkModulePixels(Grid) < 1)
        return {0, 0};
    const Fitted f = fittedSymbol(false, Grid, Grid, Grid, Fewer);
    if (!f.symbol)
        return {0, 0};
    const int w = f.symbol->GetWidth(), h = f.symbol->GetHeight();
    return upright(m_symbol->Rotation()) ? plat::TSize{w, h} : plat::TSize{h, w};
}

zd::ViewPainting TzdBarcode2DView::painting(plat::TCanvas& Canvas, long double ScaleX, long double ScaleY,
                                            long double OffsetX, long double OffsetY, long double Grid, int Fewer)
{
    QString error = layOut(&Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    DrawCanvas = nullptr; // asked, not drawn on: the object keeps no hold of it
    const plat::TRect box(PixX, PixY, PixX1, PixY1);
    Shown s = shown(std::move(error), Canvas.IsPrinterCanvas(), ScaleX, ScaleY, Grid, Fewer);
    if (!s.message.isEmpty())
        return [error = s.message, box, ScaleY](plat::TCanvas& c) {
            zd::drawBarcodeError(c, error, box.Left, box.Top, box.Right, box.Bottom, ScaleY);
        };
    Fitted fitted = std::move(s.fitted);
    if (!fitted.symbol && !m_symbol->Text().isEmpty())
        fitted = {m_symbol->DrawingCopy(), ScaleX, ScaleY};
    return [background = BackgroundPainting(), fitted, box, frame = FramePainting()](plat::TCanvas& c) {
        background(c);
        if (fitted.symbol)
            fitted.symbol->Draw(c, box.Left, fitted.scaleX, fitted.scaleY, box.Top);
        if (frame)
            frame(c);
    };
}

zd::BarcodeMessage TzdBarcode2DView::Message(plat::TCanvas& Canvas, long double ScaleX, long double ScaleY,
                                             long double OffsetX, long double OffsetY)
{
    QString error = layOut(&Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    DrawCanvas = nullptr; // laid out on, not drawn on
    const Shown s = shown(std::move(error), Canvas.IsPrinterCanvas(), ScaleX, ScaleY);
    if (s.message.isEmpty())
        return {};
    return zd::layOutBarcodeError(Canvas, s.message, PixX, PixY, PixX1, PixY1, ScaleY);
}

TzdExtRect TzdBarcode2DView::GetRealBounds()
{
    // Drawing sizes the object; what it would paint on the scratch bitmap
    // is thrown away, so only the sizing is done.
    QImage scratch(1, 1, QImage::Format_RGB32);
    plat::TCanvas canvas(&scratch);
    layOut(&canvas, 1, 1, 0, 0);
    DrawCanvas = nullptr; // the scratch canvas goes now
    return TzdStretcheable::GetRealBounds();
}

long double TzdBarcode2DView::CalcHeight()
{
    const long double height = Height();
    const TzdExtRect bounds = GetRealBounds();
    SetHeight(height);
    return bounds.Bottom - bounds.Top;
}

long double TzdBarcode2DView::FitNextPart()
{
    return Height();
}
