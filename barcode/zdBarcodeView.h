#pragma once
// Barcode objects on report pages: TzdBarCodeView draws a linear code with
// its own encoder, sized to the code; TzdBarcode2DView (zdBarcode2DView.h)
// a PDF417, Data Matrix or QR Code symbol. Their text comes from a data
// field, else an expression, else their own Text.
//
// Failures never leave Draw: an encoding error, or a data field that gives
// no text, shows its message in red instead of the code. An empty text
// draws no symbol: a code made up in its place would scan as real goods.

#include "zdBarcod.h"
#include "zdClass_view.h"
#include "zdDrawText.h"

#include <memory>

namespace zd {
struct BarcodeMessage;
}

class TzdBarCodeView : public TzdView {
    PLAT_CLASS(TzdBarCodeView, TzdView)
public:
    explicit TzdBarCodeView(plat::TComponent* AOwner);
    ~TzdBarCodeView() override;

    QString ClassDisplayName() const override;
    // The palette's flags are the symbology.
    void ApplyDesignFlags(quint16 Flags) override;
    void Draw(plat::TCanvas* Canvas, long double ScaleX, long double ScaleY, long double OffsetX,
              long double OffsetY) override;
    zd::ViewPainting Painting(plat::TCanvas& Canvas, long double ScaleX, long double ScaleY, long double OffsetX,
                              long double OffsetY) override;
    void GetData() override;
    TzdExtRect GetRealBounds() override;

    const QString& Text() const { return m_text; }
    // The text of a new object, and the code whose size an object that
    // cannot encode its own text keeps.
    static QString SampleText() { return QStringLiteral("12345678"); }
    // Right- and centre-aligned objects are measured again at once.
    void SetText(const QString& Value);
    TzdBarcode* Barcode() const { return m_barcode.get(); }
    // The width of a module in report pixels as last measured: Zoom, or less
    // when the code was made smaller to fit its band.
    long double ModuleWidth() const { return m_fitZoom; }
    // Whether the last measuring made the code smaller to fit its band.
    bool DrawnSmaller() const;
    // The message shown instead of the code after the last drawing.
    const QString& ErrorText() const { return m_errorText; }
    // The message the object shows instead of its code, laid out on the
    // canvas as Draw would draw it there (measuring the object first); no
    // text when it shows its code.
    zd::BarcodeMessage Message(plat::TCanvas& Canvas, long double ScaleX, long double ScaleY, long double OffsetX,
                               long double OffsetY);

    TzdBarcodeType BarType = bcCode39;
    bool CalcCheckSum = false;
    QString Expression;
    TzdHAlign HAlign = haLeft;
    int Rotation = 0;
    bool ShowText = true;
    bool TestLine = false;
    long double WideBarRatio = 2.0L;
    long double Zoom = 1.0L;

protected:
    void FontChanged() override;

private:
    struct Content;
    void measure(int& extraLeft, int& extraRight);
    Content layOut(plat::TCanvas* Canvas, long double ScaleX, long double ScaleY, long double OffsetX,
                   long double OffsetY);
    static bool paintContent(plat::TCanvas& Canvas, const Content& C, TzdBarcode& Barcode, QString& Error);
    static bool fitShrunkBars(plat::TCanvas& Canvas, const Content& C, plat::TRect& Bars);
    void fitSmaller(int Length, int ExtraLeft, int ExtraRight, long double Room, long double OldWidth);
    static int codeStart(const Content& C, int Start, int End, int Total);

    std::unique_ptr<TzdBarcode> m_barcode;
    QString m_text = SampleText();
    QString m_errorText;
    QString m_dataError;
    // The modules of the last code measured, and the zoom it is drawn at:
    // below Zoom when the code was made smaller to stay in its band.
    int m_modules = 0;
    long double m_fitZoom = 1;
    // A code made smaller: the white its box keeps before and after the
    // code (digits included) along the bars, in report pixels, and which
    // of its ends stays where it is measured from.
    long double m_insetBefore = 0, m_insetAfter = 0;
    int m_anchor = -1; // -1 the box's start, 1 its end, 0 its centre
};

namespace zd {
// The extra module units EAN and UPC print outside their bars.
void barcodeTextExtras(TzdBarcodeType Type, int& Left, int& Right);
// The quiet zone a symbology wants before and after its bars, in modules,
// as the code reads.
void barcodeQuietZones(TzdBarcodeType Type, int& Left, int& Right);
// Shown instead of a code whose modules would be narrower than a dot of
// the printer where it has to fit its label.
QString barcodeTooLongMessage();
// The least whole dots of the printer a module of a linear code drawn
// smaller keeps; below that it shows barcodeTooLongMessage().
constexpr int kLeastShrunkModuleDots = 2;
// The whole dots a module of that width (report pixels) takes at Dpi.
int shrunkModuleDots(long double ModuleWidth, int Dpi);
// The length a barcode object may take in its band (its column, for a band
// of labels) from where it stands, across the band or down it, anchored as
// Align says (Width its width before it was measured again): a code longer
// than that would run over the neighbouring label or off the page. 0 when
// nothing limits it: an object in no band or outside its band, or downwards
// in a band that grows to hold it.
long double barcodeRoom(const TzdView& View, bool Across, long double Width, TzdHAlign Align);
// The length of the label the object stands in (its band, or its column)
// across the band or down it; 0 where barcodeRoom limits nothing.
long double barcodeLabelLength(const TzdView& View, bool Across);
// A failure message as it stands in its box: its lines, each below the one
// before from the top left, in the font the canvas keeps after laying it out.
struct BarcodeMessage {
    QString Text;      // the whole message; empty when there is none
    QStringList Lines; // those that start inside the box
    int Left = 0, Top = 0; // the first line's top left, in the canvas's pixels
    int LineHeight = 0;
    int Ascent = 0; // of the font: from a line's top to its baseline
};
// A failure message in red Arial of ScaleY x 8 points, wrapped in the box:
// laid out (the canvas takes its font), or drawn.
BarcodeMessage layOutBarcodeError(plat::TCanvas& Canvas, const QString& Message, int X, int Y, int X1, int Y1,
                                  long double ScaleY);
void drawBarcodeError(plat::TCanvas& Canvas, const QString& Message, int X, int Y, int X1, int Y1,
                      long double ScaleY);
// The value of a data field or expression as barcode text; false (and the
// message) when the value gives none, such as Null: the text is then empty,
// never a sample or an earlier record's code.
bool barcodeTextOf(const plat::Variant& Value, QString& Text, QString& Message);

void startBarcodeViewUnit();
void endBarcodeViewUnit();
void startBarcodeViewRTTIUnit();
void endBarcodeViewRTTIUnit();
} // namespace zd
