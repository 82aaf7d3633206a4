// TzdBarcode as a component: published properties, Assign, and the layout
// and pixels of DrawBarcode at the four rotations.
#include "zdBarcod.h"

#include "Canvas.h"
#include "Exceptions.h"
#include "Metafile.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <memory>
#include <string>

namespace {

// The barcode drawn onto a white image of the given size.
struct Drawn {
    QImage image;
    int height = 0;
    int left = 0;
    int top = 0;
};

// Draws onto a white image the exact size the caller passes, then reads Height, LeftOffset and
// TopOffset afterwards, since DrawBarcode sets these while drawing and a fresh barcode reports a
// Height of 0.
Drawn drawOnImage(TzdBarcode& b, int imageWidth, int imageHeight, const plat::TRect& rect, bool showText)
{
    Drawn d;
    d.image = QImage(imageWidth, imageHeight, QImage::Format_RGB32);
    d.image.fill(Qt::white);
    {
        plat::TCanvas canvas(&d.image);
        b.DrawBarcode(canvas, rect, showText, 1, 1);
        // Detaches the canvas from the image inside the block, before the image is copied into the
        // result and before the canvas is destroyed.
        canvas.ReleaseDevice();
    }
    d.height = b.Height();
    d.left = b.LeftOffset();
    d.top = b.TopOffset();
    return d;
}

// A pixel counts as a bar when its gray value is below 128, so white reads as a gap and the dark
// bar colours used in these tests read as bars.
bool dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// Reads the half-open span [x0, x1) on one row, one character per pixel, so a span of w pixels
// compares directly with a w-module bit string.
std::string row(const QImage& image, int y, int x0, int x1)
{
    std::string s;
    for (int x = x0; x < x1; ++x)
        s += dark(image, x, y) ? '1' : '0';
    return s;
}

// Same as row, but walks down one column over [y0, y1), for the rotations where the bars lie
// horizontally.
std::string column(const QImage& image, int x, int y0, int y1)
{
    std::string s;
    for (int y = y0; y < y1; ++y)
        s += dark(image, x, y) ? '1' : '0';
    return s;
}

// The modules of a symbol at one unit per width step (1 = bar).
std::string moduleBits(TzdBarcode& b)
{
    // Each character of the module string expands to its width in '0's for a gap and '1's for any
    // other kind. For example, a gap of width 2 gives "00", so the string's length is the symbol's
    // width in modules.
    const QString modules = b.MakeModuleString();
    std::string s;
    for (QChar c : modules) {
        int w = 0;
        zd::ModuleKind kind;
        b.GetModuleInfo(c, w, kind);
        s.append(size_t(w), kind == zd::ModuleKind::Gap ? '0' : '1');
    }
    return s;
}

std::string reversed(std::string s) { return {s.rbegin(), s.rend()}; }

// Returns an owning raw pointer with no parent; each test wraps it in a unique_ptr at once.
TzdBarcode* make(TzdBarcodeType typ, const QString& text)
{
    auto* b = new TzdBarcode(nullptr);
    b->SetTyp(typ);
    b->SetText(text);
    return b;
}

} // namespace

// Only properties whose owner class is TzdBarcode itself are collected, so inherited ones are left
// out and the order checked is the declaration order.
TEST(TzdBarcode, PublishesItsPropertiesInOrder)
{
    std::vector<QString> names;
    for (const plat::TPropInfo* p : plat::GetPropList(TzdBarcode::StaticClass()))
        if (p->OwnerClass() == TzdBarcode::StaticClass())
            names.push_back(p->Name());
    const std::vector<QString> expected{"Text",  "Modul",  "Ratio", "Typ",      "Checksum", "CheckSumMethod",
                                        "Angle", "Width",  "Height", "Color",   "ColorBar", "Font"};
    EXPECT_EQ(names, expected);

    const plat::TPropInfo* typ = plat::GetPropInfo(TzdBarcode::StaticClass(), u"Typ");
    ASSERT_NE(typ, nullptr);
    EXPECT_EQ(typ->PropType()->Name(), QStringLiteral("TzdBarcodeType"));
    // ASSERT rather than EXPECT, so the loop below never asks EnumName for an index past the
    // enum's count.
    ASSERT_EQ(typ->PropType()->EnumCount(), kBarcodeTypeCount);
    for (int i = 0; i < kBarcodeTypeCount; ++i)
        EXPECT_EQ(typ->PropType()->EnumName(i), QLatin1StringView(TzdBarcodeTypeNames[i]));
    EXPECT_EQ(plat::GetPropInfo(TzdBarcode::StaticClass(), u"Color")->PropType()->Name(), QStringLiteral("TColor"));
    // Width is derived from the text and type, so it is published read-only.
    EXPECT_FALSE(plat::GetPropInfo(TzdBarcode::StaticClass(), u"Width")->IsWritable());
}

TEST(TzdBarcode, DefaultsAndReflection)
{
    TzdBarcode fresh(nullptr);
    EXPECT_EQ(fresh.Text(), QString());
    EXPECT_EQ(fresh.Modul(), 1);
    EXPECT_EQ(fresh.Ratio(), 2.0);
    EXPECT_EQ(fresh.Typ(), bcCodeEAN13);
    EXPECT_FALSE(fresh.Checksum());
    EXPECT_EQ(fresh.CheckSumMethod(), csmModulo10);
    EXPECT_EQ(fresh.Angle(), 0.0);
    EXPECT_EQ(fresh.Height(), 0);
    EXPECT_EQ(fresh.Color(), 0xFFFFFF);
    EXPECT_EQ(fresh.ColorBar(), 0);
    EXPECT_EQ(fresh.Font()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(fresh.Font()->Size(), 9);
    EXPECT_EQ(fresh.Font()->PixelsPerInch(), 96);
    // Height -12 follows from size 9 at 96 pixels per inch: 9 × 96 / 72 = 12, negative as a
    // character height.
    EXPECT_EQ(fresh.Font()->Height(), -12);

    plat::SetStrProp(&fresh, u"Text", QStringLiteral(" 4006381333931 "));
    plat::SetEnumProp(&fresh, u"Typ", u"bcCodeEAN13");
    // Reading Width measures the symbol: an EAN-13 is 95 modules wide, and the measurement also
    // trims the spaces around the text.
    EXPECT_EQ(plat::GetOrdProp(&fresh, u"Width"), 95);
    EXPECT_EQ(fresh.Text(), QStringLiteral("4006381333931")); // the measure trimmed it
    // Here the type is set before the text, the opposite order from above; EAN-8 still measures 67
    // modules.
    plat::SetEnumProp(&fresh, u"Typ", u"bcCodeEAN8");
    plat::SetStrProp(&fresh, u"Text", QStringLiteral("55123457"));
    EXPECT_EQ(plat::GetOrdProp(&fresh, u"Width"), 67);
}

TEST(TzdBarcode, AssignCopiesAllButTheFont)
{
    TzdBarcode a(nullptr), b(nullptr);
    a.SetText(QStringLiteral("ABC"));
    a.SetModul(3);
    a.SetRatio(2.5);
    a.SetTyp(bcCode39);
    a.SetChecksum(true);
    a.SetCheckSumMethod(csmNone);
    a.SetAngle(90);
    a.SetHeight(17);
    a.SetColor(plat::clYellow);
    a.SetColorBar(plat::clNavy);
    a.Font()->SetName(QStringLiteral("Courier New"));
    b.Assign(&a);
    EXPECT_EQ(b.Text(), QStringLiteral("ABC"));
    EXPECT_EQ(b.Modul(), 3);
    EXPECT_EQ(b.Ratio(), 2.5);
    EXPECT_EQ(b.Typ(), bcCode39);
    EXPECT_TRUE(b.Checksum());
    EXPECT_EQ(b.CheckSumMethod(), csmNone);
    EXPECT_EQ(b.Angle(), 90.0);
    EXPECT_EQ(b.Height(), 17);
    EXPECT_EQ(b.Color(), plat::clYellow);
    EXPECT_EQ(b.ColorBar(), plat::clNavy);
    // Assign leaves the target's font alone, so b keeps Arial although a's font was changed.
    EXPECT_EQ(b.Font()->Name(), QStringLiteral("Arial"));

    plat::TFont other;
    // A source that is not a barcode leaves every property unchanged.
    b.Assign(&other); // ignored
    EXPECT_EQ(b.Text(), QStringLiteral("ABC"));
}

TEST(TzdBarcodeDraw, BarHeightAndTextOffsetsPerRotation)
{
    // A rectangle twice as wide as the symbol and 100 high: k = 2, PH = 50.
    // Turned 180 or 270, the text comes before the bars and the bars end at
    // the picture's edge, as upright they start at it.
    struct Case {
        TzdBarcodeType typ;
        const char* text;
        double angle;
        int height;
        int left;
        int top;
    } cases[] = {
        {bcCode39, "CODE39", 0, 34, 0, 0},       {bcCodeEAN13, "4006381333931", 0, 43, 0, 0},
        {bcCode39, "CODE39", 180, 34, 0, 16},    {bcCodeEAN13, "4006381333931", 180, 43, 0, 7},
        {bcCode39, "CODE39", 270, 34, 16, 0},    {bcCodeEAN13, "4006381333931", 270, 43, 7, 0},
        {bcCode39, "CODE39", 90, 34, 0, 0},
    };
    for (const Case& c : cases) {
        // Note that the unique_ptr takes ownership of the raw pointer from make.
        std::unique_ptr<TzdBarcode> b(make(c.typ, QLatin1StringView(c.text)));
        b->SetAngle(c.angle);
        const int w = b->GetWidth();
        const bool horizontal = c.angle == 0 || c.angle == 180;
        // At 90 and 270 the rectangle is turned, so the bars' length still runs across the
        // 100-pixel side and the symbol across 2w.
        const plat::TRect rect = horizontal ? plat::Bounds(0, 0, 2 * w, 100) : plat::Bounds(0, 0, 100, 2 * w);
        // The image is exactly the rectangle, which starts at the origin.
        const Drawn d = drawOnImage(*b, rect.Right, rect.Bottom, rect, true);
        EXPECT_EQ(d.height, c.height) << c.text << " " << c.angle;
        EXPECT_EQ(d.left, c.left) << c.text << " " << c.angle;
        EXPECT_EQ(d.top, c.top) << c.text << " " << c.angle;
        // The offset plus the bar height lands on PH = 50: Code 39 gives 16 + 34 and EAN-13 gives
        // 7 + 43, so the bars end at the picture's edge.
        if (c.angle == 180 || c.angle == 270)
            EXPECT_EQ((c.angle == 180 ? d.top : d.left) + d.height, 50) << c.text << " " << c.angle;
    }
}

TEST(TzdBarcodeDraw, BarsFollowTheModulesAtEveryRotation)
{
    // Code 128 is drawn with one pixel per module, so each module maps to exactly one pixel column
    // or row.
    std::unique_ptr<TzdBarcode> b(make(bcCode128, QStringLiteral("Sorvamet 2026")));
    const std::string bits = moduleBits(*b);
    const int w = int(bits.size());
    constexpr int kLength = 40;
    for (int angle : {0, 90, 180, 270}) {
        b->SetAngle(angle);
        const bool horizontal = angle % 180 == 0;
        // The rectangle starts at (5, 7) rather than the origin, so a drawing misplaced at the
        // canvas origin would show up in the checks.
        const plat::TRect rect = horizontal ? plat::Bounds(5, 7, w, kLength) : plat::Bounds(5, 7, kLength, w);
        // A square image of 60 + w holds either orientation. With no text, the whole 40-pixel
        // length is bar, hence the height check below.
        const Drawn d = drawOnImage(*b, 60 + w, 60 + w, rect, false);
        EXPECT_EQ(d.height, kLength);
        // The bars are sampled halfway along their length.
        const int mid = kLength / 2;
        switch (angle) {
        case 0: EXPECT_EQ(row(d.image, 7 + mid, 5, 5 + w), bits); break;
        case 180: EXPECT_EQ(row(d.image, 7 + mid, 5, 5 + w), reversed(bits)); break;
        // The first module lies at the bottom at 90 degrees, at the top at 270.
        case 90: EXPECT_EQ(column(d.image, 5 + mid, 7, 7 + w), reversed(bits)); break;
        case 270: EXPECT_EQ(column(d.image, 5 + mid, 7, 7 + w), bits); break;
        }
        // Nothing outside the rectangle.
        EXPECT_FALSE(dark(d.image, 4, 7 + mid));
        EXPECT_FALSE(dark(d.image, 5 + mid, 6));
    }
}

TEST(TzdBarcodeDraw, OtherAnglesDrawTurnedBarsInsideTheFrame)
{
    // Callers use right angles; any other angle still draws the bars turned.
    std::unique_ptr<TzdBarcode> b(make(bcCode39, QStringLiteral("A")));
    // 45 degrees takes neither the horizontal nor the vertical path.
    b->SetAngle(45);
    const int w = b->GetWidth();
    // The frame sits at (w, w) inside a 3w square, so the point (w/2, w/2) lies well outside it.
    const Drawn d = drawOnImage(*b, 3 * w, 3 * w, plat::Bounds(w, w, w, w), false);
    int darkPixels = 0;
    for (int y = 0; y < d.image.height(); ++y)
        for (int x = 0; x < d.image.width(); ++x)
            darkPixels += dark(d.image, x, y) ? 1 : 0;
    // More dark pixels than one row of the symbol's width shows that bars were drawn, not only a
    // thin line.
    EXPECT_GT(darkPixels, w);
    EXPECT_FALSE(dark(d.image, w / 2, w / 2));
}

TEST(TzdBarcodeDraw, StretchedModulesKeepTheirShare)
{
    std::unique_ptr<TzdBarcode> b(make(bcCode93, QStringLiteral("TEST93")));
    const std::string bits = moduleBits(*b);
    const int w = int(bits.size());
    // The rectangle is three times the symbol's width, so each module must become exactly three
    // pixels: bits "10" give "111000".
    const Drawn d = drawOnImage(*b, 3 * w, 30, plat::Bounds(0, 0, 3 * w, 30), false);
    std::string expected;
    for (char c : bits)
        expected.append(3, c);
    // Row 15 is mid-height of the 30-pixel picture.
    EXPECT_EQ(row(d.image, 15, 0, 3 * w), expected);
}

TEST(TzdBarcodeDraw, ShortBarsTouchTheBottom)
{
    std::unique_ptr<TzdBarcode> b(make(bcCodePostNet, QStringLiteral("1")));
    // With no text the bars fill the whole 30 rows, so the height equals the rectangle's.
    const int w = b->GetWidth(); // "51" + A1A1A15151 + "5"
    const Drawn d = drawOnImage(*b, w, 30, plat::Bounds(0, 0, w, 30), false);
    EXPECT_EQ(d.height, 30);
    const int frameBar = 0;
    const int firstShortBar = 3; // after the frame bar (w0 = 1) and its gap (w1 = 2)
    EXPECT_EQ(column(d.image, frameBar, 0, 30), std::string(30, '1'));
    // Short bars take the bottom 12 of the 30 rows, 18 light rows above them, and so stand on the
    // same baseline as the full bars.
    EXPECT_EQ(column(d.image, firstShortBar, 0, 30), std::string(18, '0') + std::string(12, '1'));
}

TEST(TzdBarcodeDraw, GuardBarsStandLongerThanTheDigits)
{
    std::unique_ptr<TzdBarcode> b(make(bcCodeEAN13, QStringLiteral("4006381333931")));
    const int w = b->GetWidth();
    // The frame starts at x = 10 inside an image 20 wider, and text is on, so the text band cuts
    // into the bars.
    const Drawn d = drawOnImage(*b, w + 20, 60, plat::Bounds(10, 0, w, 60), true);
    // Band 14: the bars are 60 - 7 = 53 high; the text band covers the data
    // bars from 60 - 16 down (the digits start below row 46), the guards run
    // through it.
    EXPECT_EQ(d.height, 53);
    const int guard = 10;             // first bar of the start guard
    const int firstData = 10 + 3 + 3; // digit 2 ('0', set A "0001101"): its first bar
    // Rows 45 and 52 are dark on the guard, which lies inside the band; row 54 is light, below the
    // 53-pixel bars.
    EXPECT_TRUE(dark(d.image, guard, 45));
    EXPECT_TRUE(dark(d.image, guard, 52));
    EXPECT_FALSE(dark(d.image, guard, 54));
    // The data bar is dark at row 43 and light at 45, so it stops where the text band begins at
    // row 44 (60 − 16).
    EXPECT_TRUE(dark(d.image, firstData, 43));
    EXPECT_FALSE(dark(d.image, firstData, 45));
}

TEST(TzdBarcodeDraw, TextPiecesAtTheirPlacesAndTurnedWithTheBars)
{
    // Drawn onto a recording canvas, the text records show where each piece went.
    std::unique_ptr<TzdBarcode> b(make(bcCode39, QStringLiteral("AB")));
    const int w = b->GetWidth();
    for (int angle : {0, 90, 180, 270}) {
        b->SetAngle(angle);
        // The metafile records each drawing operation, and text records keep the string, font and
        // points.
        plat::TMetafile mf;
        const bool horizontal = angle % 180 == 0;
        const int pw = horizontal ? w : 50;
        const int ph = horizontal ? 50 : w;
        {
            plat::TMetafileCanvas canvas(mf);
            // The recording canvas is destroyed at the end of this block, finishing the recording
            // before the items are read.
            b->DrawBarcode(canvas, plat::Bounds(0, 0, pw, ph), true, 1, 1);
        }
        const std::vector<plat::TMetafileTextItem> items = mf.TextItems();
        // Code 39 puts its text in one piece, so exactly one text record is expected.
        ASSERT_EQ(items.size(), 1u) << angle;
        const plat::TMetafileRecord& r = mf.Records()[size_t(items[0].record)];
        EXPECT_EQ(r.text, QStringLiteral("AB"));
        // Font orientation is in tenths of a degree, so 90 becomes 900.
        EXPECT_EQ(r.fontOrientation, angle * 10);
        EXPECT_EQ(r.fontName, QStringLiteral("Arial"));
        EXPECT_EQ(r.fontHeight, -12);
        ASSERT_GE(r.pts.size(), 2u);
        // The measuring canvas uses the same default font as the barcode, so TextWidth gives the
        // width the barcode centred with.
        plat::TCanvas measure;
        plat::TFont f;
        f.SetName(QStringLiteral("Arial"));
        f.SetHeight(-12);
        measure.SetFont(f);
        // x is the left of the centred text along the symbol: (w − text width) / 2.
        const int x = (w - measure.TextWidth(QStringLiteral("AB"))) / 2;
        const int band = 14;
        switch (angle) {
        // Each rotation turns the point: upright it is (x, ph − 14), and at 180 it becomes (pw −
        // x, 14), measured from the opposite corner.
        case 0: EXPECT_EQ((std::pair{r.pts[0], r.pts[1]}), (std::pair{x, ph - band})); break;
        case 90: EXPECT_EQ((std::pair{r.pts[0], r.pts[1]}), (std::pair{pw - band, ph - x})); break;
        case 180: EXPECT_EQ((std::pair{r.pts[0], r.pts[1]}), (std::pair{pw - x, band})); break;
        case 270: EXPECT_EQ((std::pair{r.pts[0], r.pts[1]}), (std::pair{band, x})); break;
        }
    }
}

TEST(TzdBarcodeDraw, HumanReadablePiecesPerType)
{
    // Each character counts as 6 units wide, so the expected numbers can be worked by hand.
    auto width6 = [](const QString& t) { return int(t.size()) * 6; };
    using P = std::vector<std::tuple<QString, int, int, int>>;
    auto flat = [](const std::vector<zd::TextPiece>& v) {
        P out;
        for (const zd::TextPiece& p : v)
            out.emplace_back(p.text, p.x, p.from, p.to);
        return out;
    };
    // EAN-13 puts the first digit outside the symbol on the left (−8 to −2), then two groups of
    // six inside the guards.
    EXPECT_EQ(flat(zd::humanReadablePieces(bcCodeEAN13, "4006381333931", {}, 95, 1, width6)),
              (P{{"4", -8, -8, -2}, {"006381", 3, 3, 44}, {"333931", 49, 49, 91}}));
    // For EAN-8 the pieces come from the fourth argument, which includes the check digit 7, and
    // not from the second.
    EXPECT_EQ(flat(zd::humanReadablePieces(bcCodeEAN8, "5512345", "55123457", 67, 1, width6)),
              (P{{"5512", 3, 3, 30}, {"3457", 35, 35, 63}}));
    EXPECT_EQ(flat(zd::humanReadablePieces(bcCodeUPC_A, "036000291452", {}, 95, 1, width6)),
              (P{{"0", -8, -8, -2}, {"36000", 10, 10, 44}, {"29145", 49, 49, 83}, {"2", 96, 96, 103}}));
    EXPECT_EQ(flat(zd::humanReadablePieces(bcCodeUPC_E1, "1234562", {}, 51, 1, width6)),
              (P{{"123456", 3, 3, 44}, {"2", 52, 52, 59}}));
    // The "&C;" and "&FNC1;" sequences are dropped from the shown text, and the remaining six
    // characters (36 units) are centred: (100 − 36) / 2 = 32. The piece spans the whole symbol,
    // from 0 to 99.
    EXPECT_EQ(flat(zd::humanReadablePieces(bcCodeEAN128, "&C;1234&FNC1;56", {}, 100, 1, width6)),
              (P{{"123456", 32, 0, 99}}));
    EXPECT_EQ(flat(zd::humanReadablePieces(bcGS1Code128, "(01)12", {}, 100, 1, width6)),
              (P{{"(01)12", 32, 0, 99}}));
    // "AB" is 12 units in 11 modules: (11 − 12) / 2 truncates to 0.
    EXPECT_EQ(flat(zd::humanReadablePieces(bcCode39, "AB", {}, 11, 1, width6)), (P{{"AB", -0, 0, 10}}));
    // Wider modules carry the digits along.
    EXPECT_EQ(flat(zd::humanReadablePieces(bcCodeEAN13, "4006381333931", {}, 190, 2, width6)),
              (P{{"4", -16, -16, -4}, {"006381", 6, 6, 88}, {"333931", 98, 98, 182}}));
}

TEST(TzdBarcodeDraw, FailureDrawsNothingAndRaises)
{
    // The text contains a letter, which an EAN-13 rejects.
    std::unique_ptr<TzdBarcode> b(make(bcCodeEAN13, QStringLiteral("12A")));
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    plat::TCanvas canvas(&image);
    try {
        b->DrawBarcode(canvas, plat::Bounds(0, 0, 50, 50), true, 1, 1);
        // Reached only if DrawBarcode returns normally.
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Barcode must be numeric"));
    }
    canvas.ReleaseDevice();
    // The centre pixel stays white, so nothing was drawn before the error was raised.
    EXPECT_EQ(image.pixel(25, 25), QColor(Qt::white).rgb());
    // An empty rectangle is no error and draws nothing.
    b->SetText(QStringLiteral("4006381333931"));
    // A zero-width rectangle and a zero-height one must each return without raising.
    EXPECT_NO_THROW(b->DrawBarcode(canvas, plat::Bounds(0, 0, 0, 0), true, 1, 1));
    EXPECT_NO_THROW(b->DrawBarcode(canvas, plat::Bounds(10, 10, 95, 0), true, 1, 1));
}

// DrawBarcode plays each operation onto the canvas as it records it; the
// pixels must be those of the finished recording stretched onto the frame
// (the recording made at one picture unit per pixel, then drawn).
TEST(TzdBarcodeDraw, PlayingAsDrawnGivesThePixelsOfTheStretchedPicture)
{
    struct Symbol {
        TzdBarcodeType typ;
        const char* text;
    };
    const Symbol symbols[] = {{bcCode128, "SVM00000001"},
                              {bcCodeEAN13, "4006381333931"},
                              {bcCode39, "AB-12"},
                              {bcCodeUPC_E0, "0123456"},
                              {bcCode_2_5_interleaved, "123456"}};
    const double angles[] = {0, 90, 180, 270, 30, 135};
    const plat::TRect frames[] = {plat::Bounds(3, 5, 400, 120), plat::Bounds(0, 0, 97, 40),
                                  plat::Bounds(10, 7, 50, 160)};
    const QImage::Format formats[] = {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32};
    int compared = 0;
    for (const Symbol& sym : symbols)
        for (double angle : angles)
            for (const plat::TRect& frame : frames)
                for (bool showText : {true, false})
                    for (QImage::Format format : formats) {
                        std::unique_ptr<TzdBarcode> b(make(sym.typ, QLatin1StringView(sym.text)));
                        b->SetAngle(angle);
                        b->SetColor(0x00FFEE);
                        b->SetColorBar(0x203040);
                        // GetWidth is read after the angle and colours are set, and gives the
                        // symbol's width in modules.
                        const int w = b->GetWidth();
                        const double fw = double(frame.Right) - frame.Left;
                        const double fh = double(frame.Bottom) - frame.Top;
                        int pw = w, ph = w;
                        // At 0 and 180 the width in modules maps onto the frame's width, so the
                        // picture's height is scaled to match. For example, a 100-module symbol in
                        // the 400 × 120 frame gives ph = 120 / 4 = 30. The other angles, including
                        // 30 and 135, scale the width instead.
                        if (std::fmod(angle, 180.0) == 0.0)
                            ph = int(std::nearbyint(fh / (fw / w)));
                        else
                            pw = int(std::nearbyint(fw / (fh / w)));
                        plat::TMetafile picture;
                        {
                            plat::TMetafileCanvas recording(picture);
                            b->DrawBarcode(recording, plat::Bounds(0, 0, pw, ph), showText, 1, 1);
                        }
                        // The picture's extent is set to the drawing rectangle, so StretchDraw
                        // maps pw × ph onto the frame.
                        picture.SetWidth(pw);
                        picture.SetHeight(ph);
                        // A 5-pixel margin beyond the frame lets anything drawn outside it change
                        // the comparison.
                        const int iw = frame.Right + 5, ih = frame.Bottom + 5;
                        QImage stretched(iw, ih, format);
                        stretched.fill(Qt::white);
                        {
                            plat::TCanvas canvas(&stretched);
                            canvas.StretchDraw(frame, picture);
                            canvas.ReleaseDevice();
                        }
                        QImage played(iw, ih, format);
                        played.fill(Qt::white);
                        {
                            plat::TCanvas canvas(&played);
                            b->DrawBarcode(canvas, frame, showText, 1, 1);
                            canvas.ReleaseDevice();
                        }
                        // A non-empty recording means the two images are not merely two blank
                        // pages that match.
                        ASSERT_GT(picture.RecordCount(), 0);
                        EXPECT_TRUE(played == stretched)
                            << sym.text << " angle " << angle << " frame " << frame.Right << 'x' << frame.Bottom
                            << " text " << showText << " format " << int(format);
                        ++compared;
                    }
    // 5 symbols × 6 angles × 3 frames × 2 text settings × 2 formats = 360, so every combination
    // was compared.
    EXPECT_EQ(compared, 5 * 6 * 3 * 2 * 2);
}
