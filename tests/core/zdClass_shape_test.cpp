// Shapes, lines, pictures, check boxes and gradients: how they draw, what
// they store, and how they take their data.

#include "Canvas.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "Streams.h"
#include "TypeInfo.h"
#include "zdChBox.h"
#include "zdClass_fill.h"
#include "zdClass_highlight.h"
#include "zdClass_picture.h"
#include "zdClass_shape.h"
#include "zdDataSets.h"
#include "zdDsgnIntf.h"
#include "zdGradient.h"
#include "zdModelFixture.h"
#include "zdXMLSerializer.h"
#include "zs_script.h"

#include "../MutationTestUtil.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

using zdtest::TzdTestReport;

namespace {

// Renders one object on a white RGB32 image at offset 0 and the given scale, then inspects pixels.
struct Drawing {
    QImage image;
    explicit Drawing(int w = 200, int h = 160) : image(w, h, QImage::Format_RGB32) { image.fill(Qt::white); }
    void draw(TzdReportComponent* obj, long double scale = 1)
    {
        plat::TCanvas canvas(&image);
        obj->Draw(&canvas, scale, scale, 0, 0);
    }
    // Only the low 24 bits are compared, so the alpha byte of either value plays no part.
    bool is(int x, int y, QRgb rgb) const { return (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF); }
    bool white(int x, int y) const { return is(x, y, qRgb(255, 255, 255)); }
    // The box of the pixels that are not white.
    QRect ink() const
    {
        // The left and top edges start past the image and the right and bottom edges start at -1,
        // so the first inked pixel sets all four. If no pixel is inked, r stays -1 and a null
        // QRect is returned.
        int l = image.width(), t = image.height(), r = -1, b = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!white(x, y)) {
                    l = std::min(l, x);
                    t = std::min(t, y);
                    r = std::max(r, x);
                    b = std::max(b, y);
                }
        // QRect from two points is inclusive: one inked pixel at (3, 4) gives a 1 x 1 box.
        return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
    }
};

// Fills an image of the given size with one colour and encodes it in memory in the named format.
QByteArray imageOf(int w, int h, QColor colour, const char* format)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray pngOf(int w, int h, QColor colour)
{
    return imageOf(w, h, colour, "PNG");
}

QByteArray bmpOf(int w, int h, QColor colour)
{
    return imageOf(w, h, colour, "BMP");
}

// Starts the report library for each test and gives it a report that owns the objects made with
// it.
struct ObjectsFixture : ::testing::Test {
    ObjectsFixture() { zdtest::startReportLibrary(); }
    TzdTestReport report;
};

} // namespace

// ---------------------------------------------------------------------------
// Lines

TEST_F(ObjectsFixture, AStraightLineBecomesAFrameSideForGood)
{
    auto* line = new TzdLineView(&report);
    // A width of 5 is far below the height of 100, so the line is made vertical.
    line->SetBounds(20, 10, 5, 100);
    Drawing d;
    d.draw(line);
    EXPECT_EQ(line->Width(), 0);
    EXPECT_EQ(line->Frame()->Typ, TzdFrameTypes{ftLeft});
    // A one-pixel column at x 20 from y 10 to 110, that is top plus height, inclusive.
    EXPECT_EQ(d.ink(), QRect(QPoint(20, 10), QPoint(20, 110)));

    auto* flat = new TzdLineView(&report);
    // Here the height of 3 is the short side, so the line becomes horizontal.
    flat->SetBounds(10, 140, 100, 3);
    flat->Frame()->SetWidth(3);
    Drawing e;
    e.draw(flat);
    EXPECT_EQ(flat->Height(), 0);
    EXPECT_EQ(flat->Frame()->Typ, TzdFrameTypes{ftTop});
    // The 3-pixel pen is centred on y 140 and covers rows 139 to 141.
    EXPECT_EQ(e.ink(), QRect(QPoint(10, 139), QPoint(110, 141)));
}

TEST_F(ObjectsFixture, PaletteFlagsChooseTheLineKind)
{
    // Flags 0 to 4: straight, diagonal, diagonal with an end arrow, with a start arrow, and with
    // both.
    struct Case {
        quint16 flags;
        bool diagonal, start, end;
    };
    for (const Case& c : {Case{0, false, false, false}, Case{1, true, false, false}, Case{2, true, false, true},
                          Case{3, true, true, false}, Case{4, true, true, true}}) {
        // DesignCreate sets DesignMode and the default arrow size of 20 by 5 for every flag.
        auto* line = static_cast<TzdLineView*>(TzdComponent::DesignCreate(TzdLineView::StaticClass(), &report, c.flags));
        EXPECT_EQ(line->Diagonal, c.diagonal) << c.flags;
        EXPECT_EQ(line->ArrowStart, c.start) << c.flags;
        EXPECT_EQ(line->ArrowEnd, c.end) << c.flags;
        EXPECT_TRUE(line->DesignMode);
        EXPECT_EQ(line->ArrowLength, 20);
        EXPECT_EQ(line->ArrowWidth, 5);
    }
    // For shapes, the same flag 4 picks the diamond.
    auto* shape = static_cast<TzdShapeView*>(TzdComponent::DesignCreate(TzdShapeView::StaticClass(), &report, 4));
    EXPECT_EQ(shape->Shape, skDiamond);
}

TEST_F(ObjectsFixture, ArrowHeadsSitOnTheLineAtTheirLength)
{
    auto* line = new TzdLineView(&report);
    // BeginDraw with scale 1 and offset 0 is called first, so ArrowHead works in plain pixels.
    line->BeginDraw(nullptr, 1, 1, 0, 0);
    // Horizontal: the base 20 back from the tip, the wings 5 to each side.
    auto head = line->ArrowHead(100, 50, 0, 50);
    EXPECT_EQ(head[0], QPoint(100, 50));
    EXPECT_EQ(head[1], QPoint(80, 45));
    EXPECT_EQ(head[2], QPoint(80, 55));
    // Nearly vertical lines take the vertical rule, pointing either way.
    head = line->ArrowHead(50, 10, 53, 100);
    EXPECT_EQ(head[1], QPoint(45, 30));
    EXPECT_EQ(head[2], QPoint(55, 30));
    // Pointing up, the base lies 20 below the tip, at y 80.
    head = line->ArrowHead(50, 100, 50, 10);
    EXPECT_EQ(head[1], QPoint(45, 80));
    // A slanted line: the base lies on the line, 20 from the tip towards the other end.
    head = line->ArrowHead(0, 0, 60, 80);
    const QPointF base((head[1].x() + head[2].x()) / 2.0, (head[1].y() + head[2].y()) / 2.0);
    EXPECT_NEAR(std::hypot(base.x(), base.y()), 20, 1);
    EXPECT_GT(base.x(), 0);
    EXPECT_NEAR(std::hypot(head[1].x() - head[2].x(), head[1].y() - head[2].y()), 10, 1.5);
}

TEST_F(ObjectsFixture, ZeroLengthArrowsStayAtTheirTip)
{
    // The base point is where the line meets a circle of radius 0 around
    // the tip: rounding must not take its square root below zero.
    auto* line = new TzdLineView(&report);
    line->ArrowLength = 0;
    line->BeginDraw(nullptr, 1, 1, 0, 0);
    // The other end sweeps a 600 x 600 grid in steps of 7 and 11 to cover many slopes. Ends within
    // 8 of the tip's x are skipped because they take the vertical rule.
    for (int ex = -300; ex <= 300; ex += 7) {
        for (int ey = -300; ey <= 300; ey += 11) {
            const int tx = 37, ty = 53;
            if (std::abs(tx - ex) <= 8)
                continue;
            const auto head = line->ArrowHead(tx, ty, ex, ey);
            for (const QPoint& p : head)
                ASSERT_LE(std::hypot(p.x() - tx, p.y() - ty), 5.8) << ex << "," << ey;
        }
    }
}

TEST_F(ObjectsFixture, SolidArrowsAreFilledInTheFrameColour)
{
    auto* line = new TzdLineView(&report);
    // The line runs from x 10 to 160 on y 50, so the tip is at 160, the base at x 140 and the
    // wings at y 45 and 55.
    line->SetBounds(10, 50, 150, 0);
    line->ArrowEnd = true;
    line->ArrowSolid = true;
    line->Frame()->SetColor(plat::clBlue);
    Drawing d;
    d.draw(line);
    EXPECT_TRUE(d.is(155, 50, qRgb(0, 0, 255)));
    // At x 145 the head spans about y 46.25 to 53.75, so y 52 is filled and y 57 below is not.
    EXPECT_TRUE(d.is(145, 52, qRgb(0, 0, 255)));
    EXPECT_TRUE(d.white(145, 57));
}

// ---------------------------------------------------------------------------
// Shapes

TEST_F(ObjectsFixture, RoundedCornersFollowCurveOrAQuarterOfTheShorterSide)
{
    // Draws a 100 x 60 rounded rectangle at (10, 10) and returns how far in from the left the top
    // row first has ink.
    auto cornerStart = [&](int curve) {
        auto* shape = new TzdShapeView(&report);
        shape->Shape = skRoundRectangle;
        shape->Curve = curve;
        shape->SetBounds(10, 10, 100, 60);
        Drawing d;
        d.draw(shape);
        int x = 10;
        while (x < 110 && d.white(x, 10))
            ++x;
        delete shape;
        return x - 10;
    };
    // The top row meets the corner's arc (radius half the corner size) this far in.
    const auto arcStart = [](double corner) {
        const double r = corner / 2;
        return r - std::sqrt(r * r - (r - 0.5) * (r - 0.5));
    };
    EXPECT_NEAR(cornerStart(2), arcStart(20), 1.2); // 20 x 20 corners
    // Curve 0 falls back to a quarter of the shorter side: 60 / 4 = 15.
    EXPECT_NEAR(cornerStart(0), arcStart(15), 1.2); // 15 x 15 corners
    EXPECT_NEAR(cornerStart(3), arcStart(30), 1.2);
}

TEST_F(ObjectsFixture, DoubleOutlinesAreInsetByTwiceTheWidthAndLeaveTheGeometry)
{
    auto* shape = new TzdShapeView(&report);
    shape->SetBounds(10, 20, 100, 60);
    shape->Frame()->SetStyle(fsDouble);
    Drawing d;
    d.draw(shape);
    // With width 1, the outer line is at y 20, the gap at 21 and the inner line at 22, which is
    // inset by 2. Likewise the inner sides are at x 12 and 108.
    EXPECT_TRUE(d.is(60, 20, qRgb(0, 0, 0)));
    EXPECT_TRUE(d.white(60, 21));
    EXPECT_TRUE(d.is(60, 22, qRgb(0, 0, 0)));
    EXPECT_TRUE(d.is(12, 50, qRgb(0, 0, 0)));
    EXPECT_TRUE(d.is(108, 50, qRgb(0, 0, 0)));
    // Nothing is drawn outside the object, and its bounds and style are left as set.
    EXPECT_EQ(d.ink(), QRect(QPoint(10, 20), QPoint(110, 80)));
    EXPECT_EQ(shape->Left(), 10);
    EXPECT_EQ(shape->Width(), 100);
    EXPECT_EQ(shape->Frame()->Style(), fsDouble);
}

TEST_F(ObjectsFixture, EveryFrameStyleHasADrawablePenStyle)
{
    // The loop covers every style from fsSolid to fsSquare. Each must map into the pen range
    // psSolid to psDashDotDot and leave visible ink.
    for (int style = fsSolid; style <= fsSquare; ++style) {
        const plat::TPenStyle pen = zd::penStyleOf(static_cast<TzdFrameStyle>(style));
        EXPECT_GE(pen, plat::psSolid) << style;
        EXPECT_LE(pen, plat::psDashDotDot) << style;
        // A diagonal line and an ellipse outline show in every style.
        auto* line = new TzdLineView(&report);
        line->Diagonal = true;
        line->SetBounds(10, 10, 100, 80);
        line->Frame()->SetStyle(static_cast<TzdFrameStyle>(style));
        auto* ellipse = new TzdShapeView(&report);
        ellipse->Shape = skEllipse;
        ellipse->SetBounds(120, 10, 60, 60);
        ellipse->Frame()->SetStyle(static_cast<TzdFrameStyle>(style));
        Drawing d;
        d.draw(line);
        EXPECT_FALSE(d.ink().isNull()) << "line, style " << style;
        Drawing e;
        e.draw(ellipse);
        EXPECT_FALSE(e.ink().isNull()) << "ellipse, style " << style;
    }
}

TEST_F(ObjectsFixture, GradientFilledShapesPaintInsideTheirOutline)
{
    auto* shape = new TzdShapeView(&report);
    shape->Shape = skEllipse;
    shape->SetBounds(10, 10, 100, 100);
    shape->SetFillType(ftGradient);
    auto* fill = static_cast<TzdGradientFill*>(shape->Fill());
    // Start and end are the same colour, so the inside is red wherever the blend stands.
    fill->StartColor = plat::clRed;
    fill->EndColor = plat::clRed;
    Drawing d;
    d.draw(shape);
    EXPECT_TRUE(d.is(60, 60, qRgb(255, 0, 0)));
    EXPECT_TRUE(d.white(14, 14)); // outside the ellipse, inside the box
    // (60, 10) is the top of the ellipse, where the black outline is drawn over the fill.
    EXPECT_TRUE(d.is(60, 10, qRgb(0, 0, 0)));
}

// ---------------------------------------------------------------------------
// Fills stored in files

TEST_F(ObjectsFixture, AGlassFillSetToWhiteReadsBackWhite)
{
    auto* shape = new TzdShapeView(&report);
    shape->SetName(QStringLiteral("Shape1"));
    shape->SetFillType(ftGlass);
    auto* glass = static_cast<TzdGlassFill*>(shape->Fill());
    // A new glass fill starts gray. Only a colour that differs from that is written.
    EXPECT_EQ(glass->Color, plat::clGray);
    glass->Color = plat::clWhite;
    const QByteArray saved = zdtest::saveToBytes(shape, false);
    // White is written as its decimal value, 16777215.
    EXPECT_TRUE(saved.contains("Fill.Color=\"16777215\"")) << saved.constData();
    auto* loaded = new TzdShapeView(&report);
    zdtest::loadFromBytes(loaded, saved);
    ASSERT_EQ(loaded->FillType(), ftGlass);
    EXPECT_EQ(static_cast<TzdGlassFill*>(loaded->Fill())->Color, plat::clWhite);
    // The colour it starts with is the one not written.
    glass->Color = plat::clGray;
    EXPECT_FALSE(zdtest::saveToBytes(shape, false).contains("Fill.Color"));
}

TEST_F(ObjectsFixture, AFrameWritesOnlyLinesThatDepartFromIt)
{
    auto* shape = new TzdShapeView(&report);
    // The frame width applies to every side. Only the top line's 3 differs from it, so only that
    // line is written.
    shape->Frame()->SetWidth(2);
    shape->Frame()->TopLine()->Width = 3;
    const QByteArray saved = zdtest::saveToBytes(shape, false);
    EXPECT_TRUE(saved.contains(" Frame.Width=\"2\" Frame.TopLine.Width=\"3\"")) << saved.constData();
    EXPECT_FALSE(saved.contains("LeftLine"));
    auto* loaded = new TzdShapeView(&report);
    zdtest::loadFromBytes(loaded, saved);
    // The left line was not written and takes the frame's width of 2 on load.
    EXPECT_EQ(loaded->Frame()->LeftLine()->Width, 2);
    EXPECT_EQ(loaded->Frame()->TopLine()->Width, 3);
}

TEST(Fills, MiddleColourAndEmptyBrush)
{
    TzdGradientFill gradient;
    EXPECT_EQ(zdGradientMidColor(&gradient), plat::RGB(128, 128, 128));
    TzdGlassFill glass;
    glass.Color = plat::clBlue;
    // Blue (0, 0, 255) gives a light colour of (128, 128, 255): each byte moves about halfway
    // towards 255.
    EXPECT_EQ(glass.LightColor(), plat::RGB(128, 128, 255));
    EXPECT_EQ(zdGetFillType(&glass), ftGlass);
    std::unique_ptr<TzdCustomFill> made(zdCreateFill(ftGradient));
    EXPECT_EQ(zdGetFillType(made.get()), ftGradient);
    // A brush fill without colour in its solid style paints nothing.
    TzdBrushFill brush;
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        plat::TCanvas canvas(&image);
        // The brush is drawn at scale 1 over the whole 20 x 20 image.
        brush.Draw(&canvas, 0, 0, 20, 20, 1, 1);
    }
    EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    // Gradients blend the raw colour bytes; glass resolves system colours.
    EXPECT_EQ(zd::gradientStep(plat::clBtnFace, plat::clBlack, 0, 255), plat::RGB(15, 0, 0));
    glass.Color = plat::clBtnFace;
    // With Blend 0, the light colour is the resolved colour itself.
    glass.Blend = 0;
    EXPECT_EQ(glass.LightColor(), plat::ColorToRGB(plat::clBtnFace));
    glass.Color = plat::clBlue;
    // Assign copies from the same kind only.
    TzdBrushFill other;
    other.BackColor = plat::clRed;
    // A brush fill is a different kind, so glass ignores it and keeps blue.
    glass.Assign(&other);
    EXPECT_EQ(glass.Color, plat::clBlue);
}

TEST(Frames, AnEmptyFrameDrawsOnlyItsShadow)
{
    TzdFrame frame;
    // Only the shadow is turned on. The frame has no sides set, so no black may appear.
    frame.DropShadow = true;
    frame.ShadowColor = plat::clRed;
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        plat::TCanvas canvas(&image);
        frame.Draw(&canvas, 10, 10, 50, 40, 1, 1);
    }
    // The shadow: 4 wide, right of and below the rectangle, offset by 4.
    int red = 0, other = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const QRgb p = image.pixel(x, y) & 0xFFFFFF;
            red += p == 0xFF0000;
            other += p != 0xFF0000 && p != 0xFFFFFF;
        }
    EXPECT_EQ(other, 0);
    // The red count is 4 * 26 + 4 * 40 = 264 pixels, and any colour other than red and white
    // fails.
    EXPECT_EQ(red, 4 * (40 - 14) + 4 * 40);
    EXPECT_EQ(image.pixel(50, 14) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(image.pixel(14, 40) & 0xFFFFFF, 0xFF0000u);
    // The top of the right strip, the left end of the bottom strip and the corner they share are
    // checked one by one.
    EXPECT_EQ(image.pixel(53, 43) & 0xFFFFFF, 0xFF0000u);
}

// ---------------------------------------------------------------------------
// Highlights

TEST(Highlights, ANewHighlightWritesFontAndFillTypeOnly)
{
    TzdHighlightCollection highlights;
    auto* h = static_cast<TzdHighlight*>(highlights.Add());
    TzdXMLSerializer serializer(nullptr);
    // Everything still at its default is left out. Only the font name, the font colour and the
    // fill type are written.
    const QByteArray text = serializer.PropertiesToText(h, QByteArray(), nullptr);
    EXPECT_TRUE(text.contains("Font.Name=\"Arial\"")) << text.constData();
    EXPECT_TRUE(text.contains("Font.Color=\"255\""));
    EXPECT_TRUE(text.contains("FillType=\"ftBrush\""));
    // " Color" has a leading space so that it does not match Font.Color.
    for (const char* absent : {"Active", " Color", "ApplyFont", "ApplyFill", "ApplyFrame", "Visible", "Condition"})
        EXPECT_FALSE(text.contains(absent)) << absent << " in " << text.constData();
}

TEST(Highlights, CopyingTakesTheFillKindAndKeepsActive)
{
    TzdHighlightCollection highlights;
    auto* source = static_cast<TzdHighlight*>(highlights.Add());
    auto* target = static_cast<TzdHighlight*>(highlights.Add());
    source->SetFillType(ftGradient);
    static_cast<TzdGradientFill*>(source->Fill())->StartColor = plat::clRed;
    source->Condition = QStringLiteral("Value > 0");
    source->Active = true;
    source->ApplyFrame = true;
    // Assign copies the fill kind with its colours, the condition and ApplyFrame. Active stays
    // false.
    target->Assign(source);
    ASSERT_EQ(target->FillType(), ftGradient);
    EXPECT_EQ(static_cast<TzdGradientFill*>(target->Fill())->StartColor, plat::clRed);
    EXPECT_EQ(target->Condition, QStringLiteral("Value > 0"));
    EXPECT_TRUE(target->ApplyFrame);
    EXPECT_FALSE(target->Active);
    target->SetFillType(ftGlass);
    // With a glass fill, SetColor leaves Color reading clNone.
    target->SetColor(plat::clRed);
    EXPECT_EQ(target->Color(), plat::clNone);
    TzdFormatCollection formats;
    auto* f = static_cast<TzdFormat*>(formats.Add());
    f->Kind = fkNumeric;
    f->FormatStr = QStringLiteral("%2.2f");
    auto* g = static_cast<TzdFormat*>(formats.Add());
    // A format's Assign copies both its kind and its format string.
    g->Assign(f);
    EXPECT_EQ(g->Kind, fkNumeric);
    EXPECT_EQ(g->FormatStr, QStringLiteral("%2.2f"));
}

// ---------------------------------------------------------------------------
// Pictures

TEST_F(ObjectsFixture, PicturesKeepTheirAspectAndMoveToTheCentre)
{
    auto* picture = new TzdPictureView(&report);
    picture->SetBounds(0, 0, 100, 100);
    // A 200 x 100 picture stretched into 100 x 100 keeps its aspect: it is scaled by 0.5 to 100 x
    // 50 at the top left.
    picture->Picture()->LoadFromBytes(pngOf(200, 100, Qt::red));
    Drawing d;
    d.draw(picture);
    EXPECT_EQ(d.ink(), QRect(0, 0, 100, 50));
    // Centring moves it down by (100 - 50) / 2 = 25.
    picture->Center = true;
    Drawing e;
    e.draw(picture);
    EXPECT_EQ(e.ink(), QRect(0, 25, 100, 50));
    // Natural size, centred and clipped to the object.
    picture->Stretched = false;
    picture->SetBounds(0, 0, 100, 60);
    Drawing f;
    f.draw(picture);
    EXPECT_EQ(f.ink(), QRect(0, 0, 100, 60));
    picture->SetBounds(0, 0, 300, 160);
    Drawing g(400, 200);
    g.draw(picture);
    // In a 300 x 160 object it sits at ((300 - 200) / 2, (160 - 100) / 2) = (50, 30).
    EXPECT_EQ(g.ink(), QRect(50, 30, 200, 100));
}

TEST_F(ObjectsFixture, TransparentPicturesLetTheirColourThrough)
{
    auto* picture = new TzdPictureView(&report);
    picture->SetBounds(0, 0, 40, 40);
    picture->SetColor(plat::clYellow);
    picture->Picture()->LoadFromBytes(pngOf(40, 40, Qt::white));
    // The picture is all white. With Transparent on, the yellow object colour shows at its centre;
    // with it off, white is drawn.
    picture->SetTransparent(true);
    Drawing d;
    d.draw(picture);
    EXPECT_TRUE(d.is(20, 20, qRgb(255, 255, 0)));
    picture->SetTransparent(false);
    Drawing e;
    e.draw(picture);
    EXPECT_TRUE(e.white(20, 20));
}

TEST_F(ObjectsFixture, BlobsAreRecognisedByTheirBytes)
{
    auto* picture = new TzdPictureView(&report);
    const QByteArray bmp = bmpOf(3, 2, Qt::blue);
    // Builds the 8-byte header: four fixed bytes, then the length with the low byte first.
    auto header = [](quint32 length) {
        QByteArray h("\x01\x00\x00\x01", 4);
        for (int i = 0; i < 4; ++i)
            h.append(char((length >> (8 * i)) & 0xFF));
        return h;
    };
    plat::TMemoryStream good(header(quint32(bmp.size())) + bmp);
    // When the header's length matches the bytes that follow, the picture is read after the header
    // and the call returns 0.
    EXPECT_EQ(picture->LoadGraphicFromStream(good, true), 0);
    EXPECT_EQ(picture->Picture()->Width(), 3);
    EXPECT_EQ(QString::fromLatin1(picture->Picture()->Graphic()->GraphicClassName()), QStringLiteral("TBitmap"));
    // The same bytes with a wrong length are read from the first byte: nothing.
    plat::TMemoryStream wrong(header(quint32(bmp.size() + 1)) + bmp);
    EXPECT_EQ(picture->LoadGraphicFromStream(wrong, true), TzdPictureView::kInvalidArgument);
    EXPECT_TRUE(picture->Picture()->Empty());
    plat::TMemoryStream empty;
    // An empty stream is refused with the same code.
    EXPECT_EQ(picture->LoadGraphicFromStream(empty, true), TzdPictureView::kInvalidArgument);
    // From the current position.
    plat::TMemoryStream later(QByteArray("xyz") + pngOf(5, 4, Qt::green));
    // Passing false reads from the current position, so the "xyz" before the PNG is skipped.
    later.SetPosition(3);
    EXPECT_EQ(picture->LoadGraphicFromStream(later, false), 0);
    EXPECT_EQ(picture->Picture()->Height(), 4);
}

TEST_F(ObjectsFixture, AFileLinkLoadsOrEmptiesThePicture)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("logo7.png"));
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngOf(8, 6, Qt::green));
    file.close();
    auto* picture = new TzdPictureView(&report);
    // The bracketed expression is evaluated, so [3+4] names logo7.png, while FileLink itself is
    // left as written.
    picture->FileLink = dir.path() + QStringLiteral("/logo[3+4].png");
    picture->GetData();
    EXPECT_EQ(picture->Picture()->Width(), 8);
    EXPECT_EQ(picture->FileLink, dir.path() + QStringLiteral("/logo[3+4].png"));
    picture->FileLink = dir.filePath(QStringLiteral("missing.png"));
    // A link to a missing file empties the picture.
    picture->GetData();
    EXPECT_TRUE(picture->Picture()->Empty());
}

// A link to anything but a regular file of a picture's size gives no
// picture and returns at once: a FIFO without a writer would block the
// report and /dev/zero never ends.
TEST_F(ObjectsFixture, AFileLinkReadsOnlyARegularFile)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngOf(8, 6, Qt::green));
    file.close();
    // A file far larger than any picture, without taking the disk space.
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    QFile sparse(huge);
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    sparse.write(pngOf(8, 6, Qt::green));
    // resize extends the file to 300 MiB without writing data, so the disk space is not used.
    ASSERT_TRUE(sparse.resize(qint64(300) * 1024 * 1024));
    sparse.close();
    auto* picture = new TzdPictureView(&report);
    for (const QString& link :
         {fifo, QStringLiteral("/dev/zero"), QStringLiteral("/dev/urandom"), dir.path(), huge}) {
        // The good file is loaded first in each round, so the empty picture afterwards shows that
        // the bad link cleared it.
        picture->FileLink = png;
        picture->GetData();
        ASSERT_FALSE(picture->Picture()->Empty());
        picture->FileLink = link;
        picture->GetData();
        EXPECT_TRUE(picture->Picture()->Empty()) << link.toStdString();
    }
}

TEST_F(ObjectsFixture, AutoSizeTakesThePicturesSize)
{
    auto* picture = new TzdPictureView(&report);
    picture->SetAutoSize(true);
    // With AutoSize set before loading, the object takes the picture's 30 x 20 and PictureChanged
    // is set.
    picture->Picture()->LoadFromBytes(pngOf(30, 20, Qt::red));
    EXPECT_EQ(picture->Width(), 30);
    EXPECT_EQ(picture->Height(), 20);
    EXPECT_TRUE(picture->PictureChanged);
}

TEST_F(ObjectsFixture, PicturesTravelInTheTemplate)
{
    // The test is run once for a PNG and once for a BMP. Each must reload to the same encoded
    // bytes.
    for (const QByteArray& bytes : {pngOf(7, 5, Qt::red), bmpOf(4, 3, Qt::blue)}) {
        auto* picture = new TzdPictureView(&report);
        picture->Picture()->LoadFromBytes(bytes);
        const QByteArray saved = zdtest::saveToBytes(picture, false);
        EXPECT_TRUE(saved.contains("Picture.PropData=")) << saved.left(200).constData();
        auto* loaded = new TzdPictureView(&report);
        zdtest::loadFromBytes(loaded, saved);
        ASSERT_FALSE(loaded->Picture()->Empty());
        EXPECT_EQ(loaded->Picture()->Graphic()->SaveToBytes(), picture->Picture()->Graphic()->SaveToBytes());
        // Kept by index instead: the picture is left out.
        picture->PictureStored = false;
        picture->ImageIndexStored = true;
        picture->ImageIndex = 3;
        const QByteArray byIndex = zdtest::saveToBytes(picture, false);
        EXPECT_FALSE(byIndex.contains("Picture.PropData"));
        EXPECT_TRUE(byIndex.contains("ImageIndex=\"3\""));
    }
}

TEST_F(ObjectsFixture, ThePictureDifferenceAlwaysHoldsItsIndex)
{
    auto* reference = new TzdPictureView(&report);
    auto* picture = new TzdPictureView(&report);
    // ImageIndex is written even at 0 and even when nothing else differs.
    EXPECT_EQ(picture->DiffAttributes(reference), QStringLiteral(" ImageIndex=\"0\""));
    picture->SetTransparent(true);
    picture->TransparentColor = plat::clRed;
    // The transparency attributes follow only once they differ from the reference. 255 is red's
    // value.
    EXPECT_EQ(picture->DiffAttributes(reference),
              QStringLiteral(" ImageIndex=\"0\" Transparent=\"1\" TransparentColor=\"255\""));
}

// ---------------------------------------------------------------------------
// Check boxes and gradients

TEST_F(ObjectsFixture, CheckBoxesTakeTheirStateFromFieldExpressionOrThemselves)
{
    auto* box = new TzdCheckBoxView(&report);
    // A new box is 18.89765 wide and high.
    EXPECT_NEAR(double(box->Width()), 18.89765, 1e-9);
    EXPECT_NEAR(double(box->Height()), 18.89765, 1e-9);
    box->Checked = false;
    box->GetData();
    // With neither a field nor an expression, GetData leaves Checked as it was.
    EXPECT_FALSE(box->Checked); // neither field nor expression

    box->Expression = QStringLiteral("2 > 1");
    box->GetData();
    EXPECT_TRUE(box->Checked);

    auto* ds = new TzdUserDataSet(&report);
    ds->SetUserName(QStringLiteral("Data"));
    plat::Variant value = plat::Variant::null();
    // The handler captures value by reference, so each change below is what the next GetData
    // reads.
    ds->OnGetValue = TzdGetValueEvent([&](const QString&, plat::Variant& v) { v = value; }, nullptr, nullptr);
    box->SetDataSet(ds);
    box->SetDataField(QStringLiteral("flag"));
    box->GetData();
    // The field takes precedence over the expression "2 > 1": a Null field gives unchecked.
    EXPECT_FALSE(box->Checked); // Null
    value = plat::Variant(1);
    box->GetData();
    EXPECT_TRUE(box->Checked);
    value = plat::Variant(0);
    box->GetData();
    EXPECT_FALSE(box->Checked);
}

TEST_F(ObjectsFixture, AnUncheckedEmptyBoxShowsOnlyBackgroundAndFrame)
{
    auto* box = new TzdCheckBoxView(&report);
    box->SetBounds(10, 10, 40, 40);
    box->Checked = false;
    box->SetColor(plat::clYellow);
    // All four sides are framed.
    box->Frame()->Typ = TzdFrameTypes{ftLeft, ftRight, ftTop, ftBottom};
    Drawing d;
    d.draw(box);
    // Every pixel inside the frame is yellow, so the default uncheck style draws no mark.
    for (int y = 11; y < 50; ++y)
        for (int x = 11; x < 50; ++x)
            ASSERT_TRUE(d.is(x, y, qRgb(255, 255, 0))) << x << "," << y;
    EXPECT_TRUE(d.is(10, 30, qRgb(0, 0, 0)));
}

TEST_F(ObjectsFixture, CrossAndTickAreDrawnInTheCheckColour)
{
    // The platform's symbol font is not installed (its stand-ins lack the
    // cross): the cross and the tick are drawn in a cell as high as the box.
    const QRgb red = qRgb(255, 0, 0);
    auto* box = new TzdCheckBoxView(&report);
    box->SetBounds(10, 10, 40, 40);
    box->CheckColor = plat::clRed;
    Drawing cross;
    cross.draw(box);
    // Red at the centre and near each inner corner, white at the middle of each edge: the cross
    // lies on the diagonals.
    for (QPoint p : {QPoint(30, 30), QPoint(21, 21), QPoint(39, 21), QPoint(21, 39), QPoint(39, 39)})
        EXPECT_TRUE(cross.is(p.x(), p.y(), red)) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(30, 13), QPoint(13, 30), QPoint(47, 30), QPoint(30, 47)})
        EXPECT_TRUE(cross.white(p.x(), p.y())) << p.x() << "," << p.y();
    int left = 0, right = 0;
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 50; ++x)
            if (cross.is(x, y, red))
                ++(x < 30 ? left : right);
    // The red pixels left and right of x 30 must differ by at most 15.
    EXPECT_NEAR(left, right, 15); // as wide on both sides
    EXPECT_TRUE(QRect(10, 10, 40, 40).contains(cross.ink()));

    box->CheckStyle = csCheck;
    Drawing tick;
    tick.draw(box);
    // The short stroke of the tick is lower left at (22, 37), and the long stroke passes (35, 30).
    EXPECT_TRUE(tick.is(35, 30, red));
    EXPECT_TRUE(tick.is(22, 37, red));
    EXPECT_TRUE(tick.white(14, 14));
    EXPECT_TRUE(tick.white(40, 42));

    // Lines: the crossed lines and the plus and minus.
    box->CheckStyle = csLineCross;
    Drawing lines;
    lines.draw(box);
    // The crossed lines run from corner to corner, so the box's own corner (10, 10) is red.
    EXPECT_TRUE(lines.is(10, 10, red));
    EXPECT_TRUE(lines.is(30, 30, red));
    box->CheckStyle = csPlus;
    Drawing plus;
    plus.draw(box);
    EXPECT_TRUE(plus.is(13, 30, red));
    EXPECT_TRUE(plus.is(30, 13, red));
    // The plus arms end 3 pixels in from the edge: x 13 is red and x 12 is white.
    EXPECT_TRUE(plus.white(12, 30));
    box->Checked = false;
    box->UncheckStyle = usMinus;
    Drawing minus;
    minus.draw(box);
    // The minus has only the horizontal arm: (30, 13) stays white.
    EXPECT_TRUE(minus.is(13, 30, red));
    EXPECT_TRUE(minus.white(30, 13));
}

TEST_F(ObjectsFixture, GradientObjectsPaintTheirPatternNotTheirColour)
{
    auto* gradient = new TzdGradientView(&report);
    gradient->SetBounds(0, 0, 256, 4);
    gradient->BeginColor = plat::clBlack;
    gradient->EndColor = plat::clWhite;
    gradient->SetColor(plat::clRed); // the brush colour, never painted
    // Color reads back as the blend of the two colours, not the red that was set. Black to white
    // gives 127, and white to black gives 128.
    EXPECT_EQ(gradient->Color(), plat::RGB(127, 127, 127));
    gradient->BeginColor = plat::clWhite;
    gradient->EndColor = plat::clBlack;
    EXPECT_EQ(gradient->Color(), plat::RGB(128, 128, 128));
    gradient->BeginColor = plat::clBlack;
    gradient->EndColor = plat::clWhite;
    Drawing d(300, 10);
    d.draw(gradient);
    for (int x = 0; x < 256; ++x)
        ASSERT_TRUE(d.is(x, 2, qRgb(x, x, x))) << x;
    // The middle colour is written to files; a new one writes its two colours only when changed.
    const QByteArray saved = zdtest::saveToBytes(gradient, false);
    // 8355711 is RGB(127, 127, 127) as one integer: 127 * 65536 + 127 * 256 + 127.
    EXPECT_TRUE(saved.contains("Color=\"8355711\"")) << saved.constData();
}

TEST_F(ObjectsFixture, CheckBoxAndGradientUnitsRegisterTheirClassesAndScriptNames)
{
    bool box = false, gradient = false;
    TzdObjectCollection* objects = zdGetObjectRegistry();
    for (int i = 0; i < objects->Count(); ++i) {
        const TzdObjectItem& item = objects->GetItem(i);
        if (item.ClassRef == TzdCheckBoxView::StaticClass())
            box = item.ImageIndex == 24;
        if (item.ClassRef == TzdGradientView::StaticClass())
            gradient = item.ImageIndex == 50;
    }
    EXPECT_TRUE(box);
    EXPECT_TRUE(gradient);
    EXPECT_EQ(plat::GetClass(u"TzdCheckBoxView"), TzdCheckBoxView::StaticClass());
    // The Color editor entry found for a check box must have a null editor class.
    const int hidden = zdGetPropertyEditorRegistry()->GetEditorIndex(
        plat::typeInfoOf<plat::ti::TColor>(), new TzdCheckBoxView(&report), QStringLiteral("Color"));
    ASSERT_GE(hidden, 0);
    EXPECT_EQ(zdGetPropertyEditorRegistry()->GetItem(hidden).EditorClass, nullptr);

    TzsScript script;
    script.AddRTTI();
    // An empty program is compiled so that the script can evaluate names from the added type
    // information.
    script.Lines.SetText(QStringLiteral("begin end."));
    ASSERT_TRUE(script.Compile());
    EXPECT_EQ(script.Evaluate(QStringLiteral("csLineCross")).toInteger(), 2);
    EXPECT_EQ(script.Evaluate(QStringLiteral("usMinus")).toInteger(), 3);
    EXPECT_EQ(script.Evaluate(QStringLiteral("gsHorizCenter")).toInteger(), 5);
    EXPECT_NE(script.FindClass(QStringLiteral("TzdCheckBoxView")), nullptr);
    EXPECT_NE(script.FindClass(QStringLiteral("TzdGradientView")), nullptr);
}

// ---------------------------------------------------------------------------
// Damaged templates

TEST_F(ObjectsFixture, DamagedObjectsLoadAndDrawOrAreRefused)
{
    // A template with one object of each kind, pictures included.
    {
        // These objects are made in the report before it is saved, so the template holds each kind
        // once.
        auto* shape = new TzdShapeView(&report);
        shape->SetName(QStringLiteral("Shape1"));
        shape->SetBounds(2, 3, 40, 30);
        shape->SetFillType(ftGlass);
        auto* line = new TzdLineView(&report);
        line->SetName(QStringLiteral("Line1"));
        line->SetBounds(5, 5, 60, 0);
        line->ArrowEnd = true;
        auto* png = new TzdPictureView(&report);
        png->SetName(QStringLiteral("Png1"));
        png->SetBounds(0, 0, 30, 20);
        png->Picture()->LoadFromBytes(pngOf(3, 2, Qt::red));
        auto* bmp = new TzdPictureView(&report);
        bmp->SetName(QStringLiteral("Bmp1"));
        bmp->SetBounds(0, 0, 30, 20);
        bmp->Picture()->LoadFromBytes(bmpOf(2, 2, Qt::blue));
        auto* box = new TzdCheckBoxView(&report);
        box->SetName(QStringLiteral("Check1"));
        auto* gradient = new TzdGradientView(&report);
        gradient->SetName(QStringLiteral("Gradient1"));
        gradient->SetBounds(0, 0, 50, 10);
        gradient->Style = gsElliptic;
    }
    // The test classes are registered before the report is saved and reloaded.
    zdtest::registerTestClasses();
    const QByteArray fixture = zdtest::saveToBytes(&report);
    // Each mutated template is loaded into a fresh report, and each printable object is drawn on a
    // 64 x 64 image. More than 100 of the variants must be accepted.
    const auto outcome = mutation::runMutations({fixture}, 250, 1944, mutation::textTokens(), [](const QByteArray& b) {
        TzdTestReport loaded;
        zdtest::loadFromBytes(&loaded, b);
        QImage image(64, 64, QImage::Format_RGB32);
        plat::TCanvas canvas(&image);
        for (TzdComponent* obj : loaded.AllObjects())
            if (auto* printable = dynamic_cast<TzdReportComponent*>(obj))
                printable->Draw(&canvas, 1, 1, 0, 0);
    });
    EXPECT_GT(outcome.accepted, 100);
}
