// The barcode objects of report pages: defaults, sizing, alignment,
// rotation, failures shown in red, and the property classes.

#include "Canvas.h"
#include "Variant.h"
#include "zdBarcode2DView.h"
#include "zdBarcodeView.h"
#include "zdClass.h"
#include "zdClass_band.h"
#include "../Decoders.h"
#include "zdDataSets.h"
#include "zdDsgnIntf.h"
#include "zs_script.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <limits>

namespace {

void startUnits()
{
    static const bool started = [] {
        zd::startReportUnit();
        zd::startBarcodeViewRTTIUnit();
        zd::startBarcodeViewUnit();
        return true;
    }();
    (void)started;
}

// A dataset whose every field is Null.
class NullDataSet : public TzdUserDataSet {
public:
    NullDataSet() : TzdUserDataSet(nullptr) {}
    plat::Variant GetValue(const QString&) override { return plat::Null(); }
};

int redPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80)
                ++n;
        }
    return n;
}

QImage drawn(TzdView& view, long double scale = 1)
{
    view.GetRealBounds();
    QImage image(int(view.Width() * scale) + 40, int(view.Height() * scale) + 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    plat::TCanvas canvas(&image);
    view.Draw(&canvas, scale, scale, 10 - view.Left() * scale, 10 - view.Top() * scale);
    return image;
}

// The object as a 600 dpi printer draws it (a new printer canvas, as each
// print job makes one), or as the screen draws it at the same scale.
QImage drawnAt600Dpi(TzdView& view, bool printer)
{
    constexpr int kDpi = 600;
    const long double scale = kDpi / 96.0L;
    view.GetRealBounds();
    QImage image(int(view.Width() * scale) + 40, int(view.Height() * scale) + 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    std::unique_ptr<plat::TCanvas> canvas;
    if (printer) {
        canvas = std::make_unique<plat::TPrinterCanvas>();
        canvas->SetImage(&image);
        canvas->SetDeviceDPI(kDpi, kDpi);
    } else {
        canvas = std::make_unique<plat::TCanvas>(&image);
    }
    view.DrawingForPrinter = printer;
    view.Draw(canvas.get(), scale, scale, 10 - view.Left() * scale, 10 - view.Top() * scale);
    view.DrawingForPrinter = false;
    return image;
}

// Rows that hold any pixel the predicate picks: the height of what is drawn.
template <class Pick>
int inkRows(const QImage& image, Pick pick)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (pick(image.pixel(x, y))) {
                ++rows;
                break;
            }
    return rows;
}

// A label of a shipped sheet: a band of 239.37 pixels (63.3 mm) with a
// Code 128 at 10 pixels from its left edge.
struct Label {
    TzdMasterData band{nullptr};
    TzdBarCodeView* code = nullptr;

    explicit Label(const QString& Text, long double Zoom = 1)
    {
        startUnits();
        band.SetBounds(0, 0, kWidth, 140);
        code = new TzdBarCodeView(&band);
        code->SetParent(&band);
        code->BarType = bcCode128;
        code->SetBounds(10, 8, 218, 70);
        code->Zoom = Zoom;
        code->SetText(Text);
    }
    static constexpr long double kWidth = 239.37L;
};

// A code of n characters that Code 128 writes in its set B throughout.
QString letters(int n)
{
    QString text = QStringLiteral("https://sorvamet.cz/zbozi/");
    while (text.size() < n)
        text += QChar(char16_t(u'a' + text.size() % 26));
    return text.left(n);
}

// Columns of the picture, outside [from, to), that hold any dark pixel.
int inkedColumnsOutside(const QImage& image, int from, int to)
{
    int n = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (x >= from && x < to)
            continue;
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                ++n;
                break;
            }
    }
    return n;
}

// The object as a printer of dpi prints it, its left edge at kQuiet pixels
// from the picture's, white on all sides (the readers want quiet zones).
constexpr int kQuiet = 120;
QImage printedAt(TzdView& view, int dpi)
{
    const long double scale = dpi / 96.0L;
    view.GetRealBounds();
    QImage image(int(view.Width() * scale) + 2 * kQuiet, int(view.Height() * scale) + 2 * kQuiet, QImage::Format_RGB32);
    image.fill(Qt::white);
    plat::TPrinterCanvas canvas;
    canvas.SetImage(&image);
    canvas.SetDeviceDPI(dpi, dpi);
    view.DrawingForPrinter = true;
    view.Draw(&canvas, scale, scale, kQuiet - view.Left() * scale, kQuiet - view.Top() * scale);
    view.DrawingForPrinter = false;
    return image;
}

// What zbar and ZXing read from a picture, sorted ("" when nothing).
QStringList readBoth(const QImage& image, const QTemporaryDir& dir, const QString& name)
{
    const QString file = dir.filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(image.save(file));
    QStringList read;
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), file});
    zbar.waitForFinished(-1);
    for (const QString& line : QString::fromUtf8(zbar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        read << QStringLiteral("zbar:") + line;
    // Without its downscaled pass, which stops on an assertion over some
    // large pictures of a single linear code.
    for (const zdtest::ReadSymbols& symbols : zdtest::zxingRead({file}, {QStringLiteral("-noscale")}))
        for (const zdtest::ReadSymbol& symbol : symbols)
            read << QStringLiteral("zxing:") + symbol.text;
    read.sort();
    return read;
}

// A code longer than its band has room for is drawn smaller, inside the
// band; on a printer each module takes whole dots and the code reads back.
// A code that fits keeps the width its zoom gives it.
TEST(BarCodeView, ACodeLongerThanItsBandIsDrawnSmallerInsideIt)
{
    QTemporaryDir dir;
    for (const int length : {8, 18, 20, 35, 50}) {
        for (const long double zoom : {1.0L, 0.85L}) {
            SCOPED_TRACE(std::to_string(length) + " characters at zoom " + std::to_string(double(zoom)));
            Label label(letters(length), zoom);
            TzdBarCodeView& code = *label.code;
            const TzdExtRect real = code.GetRealBounds();
            const long double natural = code.Barcode()->GetWidth() * zoom;
            EXPECT_EQ(double(code.Left()), 10.0);
            if (10 + natural <= Label::kWidth)
                EXPECT_NEAR(double(code.Width()), double(natural), 1e-9);
            else
                EXPECT_NEAR(double(code.Left() + code.Width()), double(Label::kWidth), 1e-6);
            EXPECT_LE(double(real.Right), double(Label::kWidth) + 1e-6);
            EXPECT_TRUE(code.ErrorText().isEmpty()) << code.ErrorText().toStdString();

            const QImage printed = printedAt(code, 600);
            EXPECT_TRUE(code.ErrorText().isEmpty()) << code.ErrorText().toStdString();
            EXPECT_EQ(inkedColumnsOutside(printed, kQuiet, kQuiet + int(std::ceil(code.Width() * 600 / 96))), 0);
            EXPECT_EQ(readBoth(printed, dir, QStringLiteral("code%1").arg(length)),
                      (QStringList{QStringLiteral("zbar:") + letters(length), QStringLiteral("zxing:") + letters(length)}));
        }
    }
}

// Below two dots of the printer per module readers cannot tell a wide bar
// from a narrow one: the label says the code does not fit instead, on a
// printer of 203 dpi (under a dot) as of 300 (a dot and a half).
TEST(BarCodeView, ACodeThatCannotPrintAtThePrintersResolutionSaysSo)
{
    QTemporaryDir dir;
    Label label(letters(50));
    TzdBarCodeView& code = *label.code;
    code.GetRealBounds();
    ASSERT_EQ(zd::shrunkModuleDots(code.ModuleWidth(), 300), 1);
    for (const int dpi : {203, 300}) {
        SCOPED_TRACE(dpi);
        const QImage image = printedAt(code, dpi);
        EXPECT_EQ(code.ErrorText(), QString::fromUtf8("Kód je příliš dlouhý a nevejde se."));
        EXPECT_GT(redPixels(image), 10);
        EXPECT_EQ(inkedColumnsOutside(image, kQuiet, kQuiet + int(std::ceil(code.Width() * dpi / 96))), 0);
        EXPECT_EQ(readBoth(image, dir, QStringLiteral("label%1").arg(dpi)), QStringList());
    }
    // The same code on a 600 dpi printer prints, two dots to each module.
    EXPECT_EQ(readBoth(printedAt(code, 600), dir, QStringLiteral("label600")),
              (QStringList{QStringLiteral("zbar:") + letters(50), QStringLiteral("zxing:") + letters(50)}));
    EXPECT_TRUE(code.ErrorText().isEmpty());
}

// The first and last dark dot along the bars of a printed code: along row
// At of an upright code, down column At of a turned one.
std::pair<int, int> inkAlong(const QImage& image, bool turned, int at)
{
    int first = -1, last = -1;
    const int n = turned ? image.height() : image.width();
    for (int i = 0; i < n; ++i)
        if (qGray(turned ? image.pixel(at, i) : image.pixel(i, at)) < 128) {
            if (first < 0)
                first = i;
            last = i;
        }
    return {first, last};
}

// A code drawn smaller to fit its label keeps its symbology's quiet zones
// inside the label: from the label's edges to its outer bars lie at least
// as many modules of white as the symbology wants before and after it
// (Code 128 ten, EAN and UPC their own, their digits inside them), however
// it is anchored and turned; a code beside it in the next label stands
// that far off, and the two read apart.
TEST(BarCodeView, ACodeDrawnSmallerKeepsItsQuietZonesInsideItsLabel)
{
    struct Case {
        const char* name;
        TzdBarcodeType type;
        QString text;
        long double zoom;
        TzdHAlign align;
        int rotation;
        QRectF box;
        int before, after; // modules of white the label keeps beside the bars, left/top and right/bottom
        const char* reads; // nullptr: not read here
    };
    const QString text = letters(20), shortText = letters(12);
    const QByteArray t20 = text.toLatin1(), t12 = shortText.toLatin1();
    const Case cases[] = {
        {"left at 10", bcCode128, text, 1, haLeft, 0, {10, 8, 218, 70}, 10, 10, t20.constData()},
        {"left at 0", bcCode128, text, 1, haLeft, 0, {0, 8, 218, 70}, 10, 10, t20.constData()},
        {"right at the edge", bcCode128, text, 1, haRight, 0, {100, 8, 139.37, 70}, 10, 10, t20.constData()},
        {"centred", bcCode128, text, 1, haCenter, 0, {40, 8, 160, 70}, 10, 10, t20.constData()},
        {"turned 180", bcCode128, text, 1, haLeft, 180, {0, 8, 218, 70}, 10, 10, t20.constData()},
        {"turned 90", bcCode128, shortText, 1, haLeft, 90, {10, 0, 70, 140}, 10, 10, t12.constData()},
        {"turned 270", bcCode128, shortText, 1, haLeft, 270, {10, 10, 70, 130}, 10, 10, t12.constData()},
        {"EAN-8", bcCodeEAN8, QStringLiteral("5512345"), 3.697L, haLeft, 0, {10, 8, 218, 70}, 7, 7, "55123457"},
        {"EAN-13", bcCodeEAN13, QStringLiteral("400638133393"), 3.5L, haLeft, 0, {0, 8, 218, 70}, 11, 7,
         "4006381333931"},
        {"UPC-A", bcCodeUPC_A, QStringLiteral("03600029145"), 3, haRight, 0, {0, 8, 239.37, 70}, 9, 9, nullptr},
        {"UPC-E", bcCodeUPC_E0, QStringLiteral("425261"), 5, haLeft, 0, {0, 8, 218, 70}, 9, 7, nullptr},
    };
    QTemporaryDir dir;
    constexpr int kDpi = 600;
    const long double scale = kDpi / 96.0L;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label label(c.text, c.zoom);
        TzdBarCodeView& code = *label.code;
        code.BarType = c.type;
        code.CalcCheckSum = c.type != bcCode128;
        code.HAlign = c.align;
        code.Rotation = c.rotation;
        code.SetBounds(c.box.x(), c.box.y(), c.box.width(), c.box.height());
        code.GetRealBounds();
        ASSERT_TRUE(code.DrawnSmaller());
        ASSERT_TRUE(code.ErrorText().isEmpty()) << code.ErrorText().toStdString();
        const bool turned = c.rotation == 90 || c.rotation == 270;
        const QImage printed = printedAt(code, kDpi);
        ASSERT_TRUE(code.ErrorText().isEmpty()) << code.ErrorText().toStdString();
        const int dots = zd::shrunkModuleDots(code.ModuleWidth(), kDpi);
        ASSERT_GE(dots, 2);
        // The label's edges in the picture, whose kQuiet-th dot is the box's start.
        const long double start = turned ? code.Top() : code.Left();
        const long double labelStart = kQuiet - start * scale;
        const long double labelEnd = kQuiet + ((turned ? 140 : Label::kWidth) - start) * scale;
        // Across the middle of the bars (of an upright code, above its text).
        const int at = kQuiet + int((turned ? code.Width() / 2 : 4) * scale);
        const auto [first, last] = inkAlong(printed, turned, at);
        ASSERT_GE(first, 0);
        EXPECT_GE(first - labelStart, c.before * dots - 1) << first << " from " << double(labelStart);
        EXPECT_GE(labelEnd - (last + 1), c.after * dots - 1) << last << " to " << double(labelEnd);
        if (c.reads)
            EXPECT_EQ(readBoth(printed, dir, QStringLiteral("quiet%1").arg(&c - cases)),
                      (QStringList{QStringLiteral("zbar:") + QLatin1String(c.reads),
                                   QStringLiteral("zxing:") + QLatin1String(c.reads)}));
    }
}

// A code that fits its label at its own size is drawn as it always was:
// from its box's anchored edge, with no room kept beside it, however
// little of the label is left beside it.
TEST(BarCodeView, ACodeThatFitsAtItsOwnSizeStartsAtItsBox)
{
    const QString text = letters(12);
    for (const TzdHAlign align : {haLeft, haRight}) {
        SCOPED_TRACE(int(align));
        Label label(text);
        TzdBarCodeView& code = *label.code;
        code.HAlign = align;
        code.SetBounds(0, 8, align == haLeft ? 218 : Label::kWidth, 70);
        code.GetRealBounds();
        ASSERT_FALSE(code.DrawnSmaller());
        EXPECT_NEAR(double(code.Width()), double(code.Barcode()->GetWidth()), 1e-9);
        const QImage printed = printedAt(code, 600);
        const auto [first, last] = inkAlong(printed, false, kQuiet + 25);
        EXPECT_EQ(first, kQuiet);
        EXPECT_EQ(last + 1, kQuiet + int(std::lround(code.Width() * 600 / 96.0)));
    }
}

// The room of a code is its band from the edge that stays: the right edge
// of a right-aligned code, the centre of a centred one, the top of a turned
// one. Outside a band nothing limits it.
TEST(BarCodeView, TheRoomOfACodeFollowsItsAnchor)
{
    const QString text = letters(50);
    {
        Label label(text);
        label.code->HAlign = haRight;
        label.code->SetBounds(100, 8, 120, 70);
        label.code->GetRealBounds();
        EXPECT_NEAR(double(label.code->Left()), 0, 1e-6);
        EXPECT_NEAR(double(label.code->Left() + label.code->Width()), 220, 1e-6);
    }
    {
        Label label(text);
        label.code->HAlign = haCenter;
        label.code->SetBounds(50, 8, 100, 70); // centre at 100
        label.code->GetRealBounds();
        EXPECT_NEAR(double(label.code->Left()), 0, 1e-6);
        EXPECT_NEAR(double(label.code->Width()), 200, 1e-6);
    }
    {
        Label label(text);
        label.code->Rotation = 90;
        label.code->SetBounds(10, 20, 70, 100);
        label.code->GetRealBounds();
        EXPECT_NEAR(double(label.code->Top() + label.code->Height()), 140, 1e-6);
        EXPECT_EQ(double(label.code->Width()), 70.0);
    }
    {
        // A band of three labels reaches to the page's right edge; the
        // code's room is its own label.
        Label label(text);
        label.band.SetWidth(3 * Label::kWidth);
        label.band.Columns = 3;
        label.band.ColumnWidth = Label::kWidth;
        label.code->GetRealBounds();
        EXPECT_NEAR(double(label.code->Left() + label.code->Width()), double(Label::kWidth), 1e-6);
    }
    TzdBarCodeView loose(nullptr);
    loose.BarType = bcCode128;
    loose.SetText(text);
    loose.GetRealBounds();
    EXPECT_EQ(double(loose.Width()), double(loose.Barcode()->GetWidth()));
}

TEST(BarCodeView, NewObjectDefaults)
{
    startUnits();
    TzdBarCodeView view(nullptr);
    EXPECT_EQ(view.BarType, bcCode39);
    EXPECT_EQ(view.Text(), QStringLiteral("12345678"));
    EXPECT_EQ(double(view.WideBarRatio), 2.0);
    EXPECT_EQ(double(view.Zoom), 1.0);
    EXPECT_TRUE(view.ShowText);
    EXPECT_FALSE(view.TestLine);
    view.Font()->SetSize(12);
    EXPECT_EQ(view.Font()->Size(), 9);
}

TEST(BarCodeView, ZoomThatIsNoSaneNumberDrawsAsOne)
{
    startUnits();
    TzdBarCodeView one(nullptr);
    one.GetRealBounds();
    for (long double zoom : {0.0L, std::numeric_limits<long double>::quiet_NaN(),
                             std::numeric_limits<long double>::infinity(), -3.0L}) {
        TzdBarCodeView view(nullptr);
        view.Zoom = zoom;
        view.GetRealBounds();
        EXPECT_EQ(double(view.Zoom), 1.0);
        EXPECT_EQ(double(view.Width()), double(one.Width()));
    }
}

TEST(BarCodeView, EanAndUpcLeaveRoomForTheirDigits)
{
    startUnits();
    TzdBarCodeView ean(nullptr), upc(nullptr);
    ean.BarType = bcCodeEAN13;
    ean.SetText(QStringLiteral("123456789012"));
    upc.BarType = bcCodeUPC_A;
    upc.SetText(QStringLiteral("12345678901"));
    ean.GetRealBounds();
    upc.GetRealBounds();
    EXPECT_EQ(double(ean.Width()), double(ean.Barcode()->GetWidth() + 8));
    EXPECT_EQ(double(upc.Width()), double(upc.Barcode()->GetWidth() + 17));
    const TzdExtRect r = upc.GetRealBounds();
    EXPECT_EQ(double(r.Left), double(upc.Left() - 8));
    EXPECT_EQ(double(r.Right), double(upc.Left() + upc.Width() + 8));
}

TEST(BarCodeView, RightAlignedKeepsItsRightEdge)
{
    startUnits();
    TzdBarCodeView view(nullptr);
    view.HAlign = haRight;
    view.SetLeft(300);
    view.GetRealBounds();
    const long double right = view.Left() + view.Width();
    view.SetText(QStringLiteral("123456789012345"));
    view.GetRealBounds();
    EXPECT_NEAR(double(view.Left() + view.Width()), double(right), 1e-9);
    EXPECT_LT(double(view.Left()), 300.0);
}

TEST(BarCodeView, RotatedObjectSetsItsHeight)
{
    startUnits();
    TzdBarCodeView view(nullptr);
    view.SetWidth(33);
    view.Rotation = 90;
    view.GetRealBounds();
    EXPECT_EQ(double(view.Width()), 33.0);
    EXPECT_EQ(double(view.Height()), double(view.Barcode()->GetWidth()));
}

TEST(BarCodeView, LettersInANumericCodeShowTheErrorInRed)
{
    startUnits();
    TzdBarCodeView view(nullptr);
    view.BarType = bcCodeEAN8;
    view.SetText(QStringLiteral("ABCDEFG"));
    view.SetHeight(60);
    const QImage image = drawn(view, 2);
    EXPECT_FALSE(view.ErrorText().isEmpty());
    EXPECT_GT(redPixels(image), 10);
}

// A printer of any resolution prints the digits and the red error text of
// barcode objects at the size the screen shows them, from the first object
// a new print job draws on.
TEST(BarCodeView, TextOnAPrinterHasItsScreenSize)
{
    startUnits();
    const auto dark = [](QRgb p) { return qGray(p) < 128; };
    const auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; };
    const auto sameSize = [](int printed, int shown) { return std::abs(printed - shown) <= shown / 20 + 2; };

    TzdBarCodeView ean(nullptr);
    ean.BarType = bcCodeEAN13;
    ean.SetText(QStringLiteral("4006381333931"));
    ean.SetHeight(60);
    const QImage shown = drawnAt600Dpi(ean, false), printed = drawnAt600Dpi(ean, true);
    // The digits stand outside the bars at the left: the columns left of
    // the bars hold the first digit alone.
    const QRect firstDigit(0, 0, 10 + int(8 * 600 / 96.0) - 2, shown.height());
    EXPECT_TRUE(sameSize(inkRows(printed.copy(firstDigit), dark), inkRows(shown.copy(firstDigit), dark)))
        << inkRows(printed.copy(firstDigit), dark) << " " << inkRows(shown.copy(firstDigit), dark);
    EXPECT_TRUE(sameSize(inkRows(printed, dark), inkRows(shown, dark)));

    TzdBarCodeView linear(nullptr);
    linear.BarType = bcCodeEAN8;
    linear.SetText(QStringLiteral("ABCDEFG"));
    linear.SetHeight(60);
    TzdBarcode2DView symbol(nullptr);
    symbol.SetBarType(bcCodeQR);
    symbol.SetErrorText(QStringLiteral("Invalid Barcode"));
    for (TzdView* view : std::initializer_list<TzdView*>{&linear, &symbol}) {
        const int onScreen = inkRows(drawnAt600Dpi(*view, false), red);
        const int onPaper = inkRows(drawnAt600Dpi(*view, true), red);
        EXPECT_GT(onScreen, 0) << view->ClassName().toStdString();
        EXPECT_TRUE(sameSize(onPaper, onScreen)) << view->ClassName().toStdString() << ": " << onPaper << " rows printed, "
                                                 << onScreen << " on screen";
    }
}

TEST(BarCodeView, NullFieldDrawsTheMessageInsteadOfAborting)
{
    startUnits();
    NullDataSet data;
    data.SetUserName(QStringLiteral("Records"));
    for (int kind = 0; kind < 2; ++kind) {
        std::unique_ptr<TzdView> view;
        if (kind == 0)
            view = std::make_unique<TzdBarCodeView>(nullptr);
        else
            view = std::make_unique<TzdBarcode2DView>(nullptr);
        view->SetDataSet(&data);
        view->SetDataField(QStringLiteral("kod"));
        view->SetHeight(60);
        view->SetWidth(100);
        EXPECT_NO_THROW(view->GetData());
        const QImage image = drawn(*view, 2);
        EXPECT_GT(redPixels(image), 10) << kind;
    }
}

// A code that cannot be encoded shows its message in red at every rotation.
// Where not even the sample encodes (GS1-128 without an application
// identifier) or no symbol comes out (a QR Code of 5,000 characters), the
// object keeps its box for the message instead of taking no length; a box
// of no width and no height still shows the message's first line.
TEST(BarCodeView, AFailureShowsItsMessageAtEveryRotation)
{
    startUnits();
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TzdView>()> make;
        bool keepsBox; // no size of a code to take
    };
    const Case cases[] = {
        {"GS1-128 LOT7",
         [] {
             auto v = std::make_unique<TzdBarCodeView>(nullptr);
             v->BarType = bcGS1Code128;
             v->SetText(QStringLiteral("LOT7"));
             return v;
         },
         true},
        {"EAN-8 letters",
         [] {
             auto v = std::make_unique<TzdBarCodeView>(nullptr);
             v->BarType = bcCodeEAN8;
             v->SetText(QStringLiteral("ABCDEFG"));
             return v;
         },
         false},
        {"QR 5000",
         [] {
             auto v = std::make_unique<TzdBarcode2DView>(nullptr);
             v->SetBarType(bcCodeQR);
             v->SetText(QString(5000, u'x'));
             return v;
         },
         true},
    };
    for (const Case& c : cases)
        for (const bool noBox : {false, true})
            for (const int rotation : {0, 90, 180, 270}) {
                const std::string name = std::string(c.name) + " at " + std::to_string(rotation) +
                                         (noBox ? " in no box" : "");
                std::unique_ptr<TzdView> view = c.make();
                if (auto* linear = dynamic_cast<TzdBarCodeView*>(view.get()))
                    linear->Rotation = rotation;
                else
                    static_cast<TzdBarcode2DView*>(view.get())->SetRotation(rotation);
                const bool turned = rotation == 90 || rotation == 270;
                const int w = noBox ? 0 : turned ? 50 : 100, h = noBox ? 0 : turned ? 100 : 50;
                view->SetBounds(0, 0, w, h);
                view->GetRealBounds();
                if (c.keepsBox) {
                    EXPECT_EQ(double(view->Width()), w) << name;
                    EXPECT_EQ(double(view->Height()), h) << name;
                }
                QImage image(300, 300, QImage::Format_RGB32);
                image.fill(Qt::white);
                plat::TCanvas canvas(&image);
                view->Draw(&canvas, 1, 1, 10, 10);
                EXPECT_GT(redPixels(image), 10) << name;
            }
}

// Every symbology, linear and 2D, given an empty text: the encoder's
// message in red where it refuses one, otherwise nothing at all; never a
// symbol a reader finds (EAN pads an empty text with zeros, Code 128 A/B/C
// frame nothing with start and stop, QR Code and Data Matrix encode it).
TEST(BarCodeView, AnEmptyTextDrawsNoSymbolInAnySymbology)
{
    startUnits();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList pictures;
    auto check = [&](TzdView& view, const QString& message, const QString& name) {
        view.SetHeight(60);
        const QImage image = drawn(view, 3);
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        if (message.isEmpty())
            EXPECT_EQ(dark, 0) << name.toStdString();
        else
            EXPECT_GT(redPixels(image), 10) << name.toStdString() << ": " << message.toStdString();
        pictures << dir.filePath(name + QStringLiteral(".png"));
        ASSERT_TRUE(image.save(pictures.last()));
    };
    for (int type = 0; type <= bcGS1Code128; ++type) {
        TzdBarCodeView view(nullptr);
        view.BarType = static_cast<TzdBarcodeType>(type);
        view.SetText(QString());
        view.GetRealBounds();
        check(view, view.ErrorText(), QStringLiteral("linear%1").arg(type));
    }
    EXPECT_EQ(TzdBarCodeView(nullptr).ErrorText(), QString());
    for (TzdBarcode2DType type : {bcCodePDF417, bcCodeDataMatrix, bcCodeQR}) {
        TzdBarcode2DView view(nullptr);
        view.SetBarType(type);
        view.SetText(QString());
        check(view, view.ErrorText(), QStringLiteral("symbol%1").arg(int(type)));
    }
    for (const char* reader : {"zbarimg", "ZXingReader"}) {
        QProcess p;
        p.start(QString::fromLatin1(reader), pictures);
        if (!p.waitForStarted(10000)) {
            if (qgetenv("CI") == "true")
                ADD_FAILURE() << reader << " is missing";
            continue;
        }
        p.waitForFinished(-1);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // zbar prints one line per symbol; zxing-cpp a "Format:" line.
        EXPECT_FALSE(out.contains(u':') && QByteArray(reader) == "zbarimg") << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("Format:"))) << out.toStdString();
    }
}

TEST(Barcode2DView, NewObjectIsAPdf417ThatStretches)
{
    startUnits();
    TzdBarcode2DView view(nullptr);
    EXPECT_EQ(view.BarType(), bcCodePDF417);
    EXPECT_EQ(view.StretchMode(), smActualHeight);
    EXPECT_TRUE(dynamic_cast<TzdPDF417Properties*>(view.BarProperties()));
    view.SetText(QStringLiteral("jiný text"));
    view.SetBarType(bcCodeQR);
    EXPECT_TRUE(dynamic_cast<TzdQRProperties*>(view.BarProperties()));
    EXPECT_EQ(view.Text(), TzdBarcode2DBase::DefaultText());
}

TEST(Barcode2DView, RotationSnapsToQuarterTurns)
{
    const struct {
        long double in;
        int out;
    } cases[] = {{0, 0}, {44, 0}, {45, 90}, {100, 90}, {135, 90}, {136, 180}, {224, 180}, {225, 270},
                 {315, 270}, {316, 0}, {350, 0}, {-10, 0}, {1e30L, 0},
                 {std::numeric_limits<long double>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(zd::snapRotation(c.in), c.out) << double(c.in);
    startUnits();
    TzdBarcode2DView view(nullptr);
    view.SetRotation(100);
    view.GetRealBounds();
    EXPECT_EQ(view.Rotation(), 90);
}

TEST(Barcode2DView, ZoomScalesTheSymbolButNotAnUnscaledTextBand)
{
    startUnits();
    TzdBarcode2DView view(nullptr);
    view.SetBarType(bcCodeQR);
    view.SetShowText(true);
    view.SetFontScaled(false);
    view.GetRealBounds();
    const long double h1 = view.Height();
    const long double band = view.Symbol()->GetTextHeight();
    view.SetZoom(2);
    view.GetRealBounds();
    EXPECT_NEAR(double(view.Height()), double(2 * (h1 - band) + band), 1e-9);
}

TEST(Barcode2DView, PixelSizeBelowTwoIsTwo)
{
    startUnits();
    TzdBarcode2DView view(nullptr);
    view.SetBarType(bcCodeDataMatrix);
    auto* dm = static_cast<TzdDataMatrixProperties*>(view.BarProperties());
    dm->SetPixelSize(1);
    EXPECT_EQ(dm->PixelSize(), 2);
    view.SetBarType(bcCodeQR);
    auto* qr = static_cast<TzdQRProperties*>(view.BarProperties());
    qr->SetPixelSize(1);
    EXPECT_EQ(qr->PixelSize(), 2);
}

TEST(Barcode2DView, CopiedPropertiesStayWithTheirOwnSymbol)
{
    startUnits();
    TzdBarcode2DView a(nullptr), b(nullptr);
    auto* pa = static_cast<TzdPDF417Properties*>(a.BarProperties());
    auto* pb = static_cast<TzdPDF417Properties*>(b.BarProperties());
    pa->SetColumns(5);
    pa->SetPixelWidth(3);
    pa->SetErrorCorrection(PDF417ErrorCorrection::Level4);
    b.SetBarProperties(pa);
    EXPECT_EQ(pb->Columns(), 5);
    EXPECT_EQ(pb->PixelWidth(), 3);
    EXPECT_EQ(pb->ErrorCorrection(), PDF417ErrorCorrection::Level4);
    pb->SetColumns(7);
    EXPECT_EQ(pa->Columns(), 5);

    TzdBarcode2DView q1(nullptr), q2(nullptr);
    q1.SetBarType(bcCodeQR);
    q2.SetBarType(bcCodeQR);
    static_cast<TzdQRProperties*>(q1.BarProperties())->SetPixelSize(6);
    static_cast<TzdQRProperties*>(q1.BarProperties())->SetErrorLevels(ecH);
    q2.SetBarProperties(q1.BarProperties());
    EXPECT_EQ(static_cast<TzdQRProperties*>(q2.BarProperties())->ErrorLevels(), ecH);
    EXPECT_NE(static_cast<TzdQRProperties*>(q2.BarProperties())->PixelSize(), 6);
}

TEST(BarcodeViews, PaletteHasTheBarcodeCategoryAndEntries)
{
    startUnits();
    TzdObjectCollection* objects = zdGetObjectRegistry();
    int linear = 0, twoD = 0;
    bool category = false;
    for (int i = 0; i < objects->Count(); ++i) {
        const TzdObjectItem& item = objects->GetItem(i);
        if (!item.ClassRef && item.CategoryName == QStringLiteral("Barcode"))
            category = true;
        if (item.ClassRef == TzdBarCodeView::StaticClass())
            ++linear;
        if (item.ClassRef == TzdBarcode2DView::StaticClass())
            ++twoD;
    }
    EXPECT_TRUE(category);
    EXPECT_EQ(linear, 25);
    EXPECT_EQ(twoD, 3);
    std::unique_ptr<TzdComponent> made(
        TzdComponent::DesignCreate(TzdBarCodeView::StaticClass(), nullptr, quint16(bcCodeEAN13)));
    EXPECT_EQ(static_cast<TzdBarCodeView*>(made.get())->BarType, bcCodeEAN13);
}

TEST(BarcodeViews, ScriptsSeeTheTypesButNotGs1)
{
    startUnits();
    TzsScript script;
    script.AddRTTI();
    EXPECT_EQ(script.Evaluate(QStringLiteral("bcCodeEAN128C")).toInt64(), 24);
    EXPECT_FALSE(script.EvaluateFailed);
    script.Evaluate(QStringLiteral("bcGS1Code128"));
    EXPECT_TRUE(script.EvaluateFailed);
    EXPECT_EQ(script.Evaluate(QStringLiteral("bcCodeQR")).toInt64(), 2);
    EXPECT_EQ(script.Evaluate(QStringLiteral("Size144x144")).toInt64(), 30);
}

} // namespace

// A QR Code object set up setting by setting, as a file or a copy of its
// properties sets it up, is encoded once, when it is first measured, and
// drawn without encoding again; a changed level encodes once more, a
// changed quiet zone does not (it only frames the matrix).
TEST(Barcode2DView, AQrCodeSetUpSettingBySettingIsEncodedOnce)
{
    startUnits();
    TzdBarcodeQR settings;
    settings.SetErrorLevels(ecM);
    settings.SetModuleQuietZone(2);
    settings.SetEncoding(qrAlphanumeric);
    TzdQRProperties copied;
    copied.SetSymbol(&settings);
    QImage page(400, 400, QImage::Format_RGB32);
    plat::TCanvas canvas(&page);

    const long long before = zd::qrEncodeCount();
    TzdBarcode2DView view(nullptr);
    view.SetBarType(bcCodeQR);
    view.SetBarProperties(&copied);
    view.SetText(QStringLiteral("SVM00000001"));
    view.SetQuietZone(16);
    view.SetErrorText(QString());
    const TzdExtRect bounds = view.GetRealBounds();
    view.Draw(&canvas, 1, 1, 0, 0);
    EXPECT_EQ(zd::qrEncodeCount() - before, 1);
    EXPECT_EQ(bounds.Right - bounds.Left, 2 * 16 + (21 + 2 * 2) * 4); // version 1, quiet zone of 2 modules

    auto* qr = dynamic_cast<TzdQRProperties*>(view.BarProperties());
    ASSERT_NE(qr, nullptr);
    qr->SetQuietZone(4);
    qr->SetErrorLevels(ecM); // the same level again
    view.Draw(&canvas, 1, 1, 0, 0);
    EXPECT_EQ(zd::qrEncodeCount() - before, 1);
    qr->SetErrorLevels(ecH);
    view.Draw(&canvas, 1, 1, 0, 0);
    view.Draw(&canvas, 1, 1, 0, 0);
    EXPECT_EQ(zd::qrEncodeCount() - before, 2);
    EXPECT_EQ(view.Symbol()->Rows(), 25 + 2 * 4); // level H needs version 2
}

namespace {

// A QR Code of a 28-character link at 4 pixels a module (100 pixels wide)
// 4 pixels into a label Width pixels wide and 100 high.
struct SmallLabel {
    TzdMasterData band{nullptr};
    TzdBarcode2DView* code = nullptr;
    static QString link() { return QStringLiteral("https://sorvamet.cz/p/000001"); }

    explicit SmallLabel(long double Width)
    {
        startUnits();
        band.SetBounds(0, 0, Width, 100);
        code = new TzdBarcode2DView(&band);
        code->SetParent(&band);
        code->SetBarType(bcCodeQR);
        static_cast<TzdQRProperties*>(code->BarProperties())->SetPixelSize(4);
        code->SetShowText(false);
        code->SetBounds(4, 4, 84, 84);
        code->SetText(link());
    }
};

// The object drawn at dpi on a printer's canvas or the screen's, with
// kQuiet white pixels on every side.
QImage symbolAt(TzdView& view, int dpi, bool printer)
{
    const long double scale = dpi / 96.0L;
    view.GetRealBounds();
    QImage image(int(view.Width() * scale) + 2 * kQuiet, int(view.Height() * scale) + 2 * kQuiet, QImage::Format_RGB32);
    image.fill(Qt::white);
    std::unique_ptr<plat::TCanvas> canvas;
    if (printer) {
        canvas = std::make_unique<plat::TPrinterCanvas>();
        canvas->SetImage(&image);
        canvas->SetDeviceDPI(dpi, dpi);
    } else {
        canvas = std::make_unique<plat::TCanvas>(&image);
    }
    view.DrawingForPrinter = printer;
    view.Draw(canvas.get(), scale, scale, kQuiet - view.Left() * scale, kQuiet - view.Top() * scale);
    view.DrawingForPrinter = false;
    return image;
}

} // namespace

// A 2D symbol larger than its label is drawn smaller inside it, each module
// whole pixels of the screen or dots of the printer, and reads; below one
// dot of the printer a module, it says that it does not fit.
TEST(Barcode2DView, ASymbolLargerThanItsLabelIsDrawnSmallerInsideIt)
{
    QTemporaryDir dir;
    struct Case {
        long double label;
        int dpi;
        bool printer;
        bool reads; // else the message
    } cases[] = {
        {200, 96, false, true}, // fits: 4 pixels a module
        {92, 96, false, true},  // 3 pixels a module on the screen
        {92, 600, true, true},
        {92, 203, true, true},
        {20, 300, true, true},  // 0.64 pixels a module: 2 dots at 300 dpi
        {20, 96, true, false},  // under a dot of this printer
        {10, 300, true, false}, // 0.24 pixels a module
        {10, 96, false, false}, // under a dot of the current printer too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(double(c.label)) + " pixels at " + std::to_string(c.dpi) + " dpi" +
                     (c.printer ? " on a printer" : ""));
        SmallLabel label(c.label);
        TzdBarcode2DView& code = *label.code;
        const TzdExtRect real = code.GetRealBounds();
        EXPECT_LE(double(real.Right), double(std::max(c.label, 104.0L)) + 1e-6);
        EXPECT_EQ(double(code.Left()), 4.0);
        const QImage image = symbolAt(code, c.dpi, c.printer);
        const long double scale = c.dpi / 96.0L;
        const QStringList read = readBoth(image, dir, QStringLiteral("label"));
        if (c.reads) {
            EXPECT_EQ(inkedColumnsOutside(image, kQuiet, kQuiet + int(std::ceil(code.Width() * scale))), 0);
            EXPECT_EQ(read, (QStringList{QStringLiteral("zbar:") + SmallLabel::link(),
                                         QStringLiteral("zxing:") + SmallLabel::link()}));
            EXPECT_EQ(redPixels(image), 0);
        } else {
            EXPECT_EQ(read, QStringList());
            EXPECT_GT(redPixels(image), 10);
        }
    }
}
