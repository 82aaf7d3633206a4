// A hand-edited template with absurd widths and sizes (a frame, shadow or
// line a billion pixels wide, an object a billion pixels high) draws in the
// time the canvas takes, on an image, through a moved painter and into a
// recording, and what shows is what such a width covers. The suite runs
// under a short timeout of its own (tests/suite_timeouts.txt): a hang fails it.
// Extreme numbers on the program's whole road (preview, PDF, printer) are
// print/ExtremeValues.

#include "Canvas.h"
#include "Metafile.h"
#include "Streams.h"
#include "zdClass_report.h"
#include "zdClass_view.h"
#include "zdModelFixture.h"

#include <QImage>
#include <QPainter>

#include "../PixelTestUtil.h"
#include <gtest/gtest.h>

namespace {

constexpr int kSide = 200;
constexpr plat::TColor kRed = 0x0000FF;

// Every drawn object sits at (50, 50) and is 100 pixels square unless its
// case says otherwise. The red ones are so wide that they cover the whole
// canvas, or, drawn as a slanting line, every pixel of its rows.
enum Cover { Some, All, Rows };

struct AbsurdCase {
    const char* name;
    const char* element;
    Cover cover;
};

const AbsurdCase kCases[] = {
    {"SolidFrame", R"(TzdMemoView Frame.Typ="15" Frame.Width="1e9" Frame.Color="255")", All},
    {"DashFrame", R"(TzdMemoView Frame.Typ="15" Frame.Style="fsDash" Frame.Width="1e9" Frame.Color="255")", Some},
    {"DotFrame", R"(TzdMemoView Frame.Typ="15" Frame.Style="fsDot" Frame.Width="1e9")", Some},
    {"DashDotDotFrame", R"(TzdMemoView Frame.Typ="15" Frame.Style="fsDashDotDot" Frame.Width="1e9")", Some},
    {"DoubleFrame", R"(TzdMemoView Frame.Typ="15" Frame.Style="fsDouble" Frame.Width="1e9")", Some},
    {"AltDotFrame", R"(TzdMemoView Frame.Typ="15" Frame.Style="fsAltDot" Frame.Width="1e9")", Some},
    {"SquareFrame", R"(TzdMemoView Frame.Typ="15" Frame.Style="fsSquare" Frame.Width="1e9")", Some},
    {"MillionFrame", R"(TzdMemoView Frame.Typ="15" Frame.Style="fsDash" Frame.Width="1e6")", Some},
    {"NegativeFrame", R"(TzdMemoView Frame.Typ="15" Frame.Width="-1e9")", Some},
    {"Shadow", R"(TzdMemoView Frame.DropShadow="True" Frame.ShadowWidth="1e9" Frame.ShadowColor="255")", Some},
    {"Diagonal", R"(TzdShapeView Shape="skDiagonal1" Frame.Width="1e9" Frame.Color="255")", Rows},
    {"Rectangle", R"(TzdShapeView Shape="skRectangle" Frame.Width="1e9")", Some},
    {"RoundRectangle", R"(TzdShapeView Shape="skRoundRectangle" Curve="1000000000" Frame.Width="1e9")", Some},
    {"DiagonalLine", R"(TzdLineView Diagonal="True" Frame.Width="1e9" Frame.Color="255")", Rows},
    {"ArrowLine", R"(TzdLineView Diagonal="True" ArrowStart="True" ArrowEnd="True" ArrowLength="1000000000"
                      ArrowWidth="1000000000" Frame.Width="1e9")", Some},
    {"StraightLine", R"(TzdLineView Frame.Width="1e9" Frame.Style="fsDashDot")", Some},
    {"LineCross", R"(TzdCheckBoxView CheckStyle="csLineCross" Frame.Width="1e9" CheckColor="255")", Rows},
    {"Plus", R"(TzdCheckBoxView CheckStyle="csPlus" Frame.Width="1e9")", Some},
    {"VertCenter", R"(TzdGradientView Style="gsVertCenter" Top="-1e9" Height="2e9")", Some},
    {"HorizCenter", R"(TzdGradientView Style="gsHorizCenter" Left="-1e9" Width="2e9")", Some},
    {"CenterFill", R"(TzdMemoView FillType="ftGradient" Fill.GradientStyle="gsVertCenter" Height="1e9")", Some},
};

QByteArray absurdTemplate()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TzdReport>\n  <TzdReportPage Name=\"Page1\">\n";
    for (const AbsurdCase& c : kCases) {
        const QByteArray element(c.element);
        const qsizetype blank = element.indexOf(' ');
        QByteArray attributes = " Name=\"" + QByteArray(c.name) + "\"";
        for (const char* geometry : {"Left=\"50\"", "Top=\"50\"", "Width=\"100\"", "Height=\"100\""})
            if (!element.contains(QByteArray(geometry).left(QByteArray(geometry).indexOf('=') + 1)))
                attributes += ' ' + QByteArray(geometry);
        xml += "    <" + element.left(blank) + attributes + element.mid(blank) + "/>\n";
    }
    xml += "  </TzdReportPage>\n</TzdReport>\n";
    return xml;
}

struct AbsurdValues : ::testing::Test {
    TzdReport report;
    AbsurdValues()
    {
        zdtest::startReportLibrary();
        plat::TMemoryStream in(absurdTemplate());
        report.EngineOptions()->NewSilentMode = simSilent;
        report.LoadFromStream(in);
    }
    TzdView* view(const char* name)
    {
        auto* v = dynamic_cast<TzdView*>(report.FindObject(QString::fromLatin1(name)));
        EXPECT_NE(v, nullptr) << name;
        return v;
    }
};

QImage blank()
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

bool allRed(const QImage& image, int fromRow = 0, int toRow = kSide)
{
    for (int y = fromRow; y < toRow; y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (colorAt(image, x, y) != kRed)
                return false;
    return true;
}

} // namespace

// Line widths are read as they stand; a size that no page holds is held at
// the furthest a page reaches.
TEST_F(AbsurdValues, WidthsAreReadAsTheyStandAndSizesAsAPageHoldsThem)
{
    EXPECT_TRUE(report.ErrorList().isEmpty()) << report.ErrorList().join(u'\n').toStdString();
    EXPECT_EQ(double(view("SolidFrame")->Frame()->Width()), 1e9);
    EXPECT_EQ(double(view("Shadow")->Frame()->ShadowWidth), 1e9);
    EXPECT_EQ(view("VertCenter")->Top(), -zd::kMaxPageExtent);
    EXPECT_EQ(view("VertCenter")->Height(), zd::kMaxPageExtent);
}

TEST_F(AbsurdValues, EachObjectDrawsOnAnImageAndCoversWhatItsWidthCovers)
{
    for (const AbsurdCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TzdView* v = view(c.name);
        ASSERT_TRUE(v);
        QImage image = blank();
        {
            plat::TCanvas canvas(&image);
            v->Draw(&canvas, 1, 1, 0, 0);
        }
        if (c.cover == All)
            EXPECT_TRUE(allRed(image));
        if (c.cover == Rows)
            EXPECT_TRUE(allRed(image, 50, 150));
    }
}

// The designer draws into a buffer through a painter moved to the part
// shown, the preview at any zoom: the lines that show there are drawn.
TEST_F(AbsurdValues, EachObjectDrawsThroughAMovedPainterAtAZoom)
{
    for (const AbsurdCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TzdView* v = view(c.name);
        ASSERT_TRUE(v);
        QImage image = blank();
        {
            QPainter painter(&image);
            painter.translate(-300, -300);
            plat::TCanvas canvas;
            canvas.SetPainter(&painter);
            v->Draw(&canvas, 4, 4, 0, 0);
            canvas.ReleaseDevice();
        }
        if (c.cover != Some) // the object's rows fill the part shown
            EXPECT_TRUE(allRed(image));
    }
}

// The preview records a page for its search within the page's clip; what
// lies outside it is not recorded. A recording without any clip keeps to a
// generous square around the origin.
TEST_F(AbsurdValues, EachObjectDrawsIntoARecordingOfBoundedSize)
{
    for (const AbsurdCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TzdView* v = view(c.name);
        ASSERT_TRUE(v);
        plat::TMetafile metafile;
        {
            plat::TMetafileCanvas canvas(metafile);
            canvas.IntersectClipRect(plat::TRect(0, 0, kSide, kSide));
            v->Draw(&canvas, 1, 1, 0, 0);
        }
        EXPECT_LT(metafile.RecordCount(), 5000);
    }
    plat::TMetafile unclipped;
    {
        plat::TMetafileCanvas canvas(unclipped);
        view("DashFrame")->Draw(&canvas, 1, 1, 0, 0);
    }
    EXPECT_GT(unclipped.RecordCount(), 4 * kSide);
    EXPECT_LT(unclipped.RecordCount(), 300000);
}
