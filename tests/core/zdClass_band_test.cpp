// Bands and pages: the kind table, dot-matrix snapping, child chains,
// columns, and the paper of report pages.

#include "Exceptions.h"
#include "SysUtils.h"
#include "zdClass_band.h"
#include "zdClass_fill.h"
#include "zdClass_memo.h"
#include "zdClass_shape.h"
#include "zdClass_page.h"
#include "zdDataSets.h"
#include "zdModelFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace zdtest {
// A page of the dot-matrix kind, as the export layer defines it.
class TzdDMPPage : public TzdReportPage {
    PLAT_CLASS(TzdDMPPage, TzdReportPage)
public:
    // Adds nothing to TzdReportPage beyond its own class, and SnapToCharacterCellsOnDotMatrixPages
    // expects bands on it to snap while bands on a plain TzdReportPage keep their values.
    explicit TzdDMPPage(plat::TComponent* AOwner) : TzdReportPage(AOwner) {}
};
} // namespace zdtest

PLAT_DEFINE_CLASS(zdtest::TzdDMPPage, c) {}

namespace {

TEST(ReportPage, NewPageIsA4Portrait)
{
    // A page made without an owner starts on paper size 9 in portrait, 210 by 297 mm, and each
    // pixel side is the millimetres times 3.77953, rounded.
    TzdReportPage page(nullptr);
    EXPECT_EQ(page.PaperSize(), 9);
    EXPECT_EQ(page.Orientation(), plat::poPortrait);
    EXPECT_DOUBLE_EQ(double(page.PaperWidth()), 210.0);
    EXPECT_DOUBLE_EQ(double(page.PaperHeight()), 297.0);
    EXPECT_EQ(double(page.Width()), 794.0);   // Round(210 x 3.77953)
    EXPECT_EQ(double(page.Height()), 1123.0); // Round(297 x 3.77953)
    EXPECT_EQ(page.Bin, 7);
    EXPECT_EQ(page.PageCount(), 1);
    EXPECT_EQ(page.Color(), plat::clNone);
}

TEST(ReportPage, OwnWidthMakesCustomSize)
{
    TzdReportPage page(nullptr);
    // A width of its own switches the paper size to 256, and 100 mm x 3.77953 = 377.95 rounds to
    // 378 pixels.
    page.SetPaperWidth(100);
    EXPECT_EQ(page.PaperSize(), 256);
    EXPECT_EQ(double(page.Width()), 378.0);
    // 256 keeps the paper and the pixels as they are.
    page.SetPaperSize(256);
    EXPECT_DOUBLE_EQ(double(page.PaperWidth()), 100.0);
    EXPECT_EQ(double(page.Width()), 378.0);
    // A table paper in landscape comes turned.
    page.SetOrientation(plat::poLandscape);
    page.SetPaperSize(11); // A5
    EXPECT_DOUBLE_EQ(double(page.PaperWidth()), 210.0);
    EXPECT_DOUBLE_EQ(double(page.PaperHeight()), 148.0);
}

TEST(ReportPage, LandscapeTurnsTheMarginsAndBack)
{
    TzdReportPage page(nullptr);
    page.LeftMargin = 10;
    page.RightMargin = 20;
    page.TopMargin = 30;
    page.BottomMargin = 40;
    // Landscape rotates the margins: the old top becomes the left, the old bottom the right, the
    // old right the top and the old left the bottom; 297 mm wide gives 1123 pixels.
    page.SetOrientation(plat::poLandscape);
    EXPECT_EQ(double(page.LeftMargin), 30.0);
    EXPECT_EQ(double(page.RightMargin), 40.0);
    EXPECT_EQ(double(page.TopMargin), 20.0);
    EXPECT_EQ(double(page.BottomMargin), 10.0);
    EXPECT_DOUBLE_EQ(double(page.PaperWidth()), 297.0);
    EXPECT_EQ(double(page.Width()), 1123.0);
    // Turning back gives every margin its first value and the width 210 mm again.
    page.SetOrientation(plat::poPortrait);
    EXPECT_EQ(double(page.LeftMargin), 10.0);
    EXPECT_EQ(double(page.RightMargin), 20.0);
    EXPECT_EQ(double(page.TopMargin), 30.0);
    EXPECT_EQ(double(page.BottomMargin), 40.0);
    EXPECT_DOUBLE_EQ(double(page.PaperWidth()), 210.0);
}

TEST(ReportPage, ThreeColumnsSpreadThePrintableWidth)
{
    TzdReportPage page(nullptr);
    page.LeftMargin = 10;
    page.RightMargin = 10;
    // The printable width is 210 - 10 - 10 = 190 mm, so each of 3 columns is 190 / 3 = 63.33 mm
    // and the position texts are 0, 63.33 and 126.67.
    page.SetColumns(3);
    EXPECT_NEAR(double(page.ColumnWidth), 63.3333333, 1e-6);
    ASSERT_EQ(page.ColumnPositions()->Count(), 3);
    EXPECT_EQ(page.ColumnPositions()->Strings(0), QStringLiteral("0"));
    EXPECT_NEAR(plat::StrToFloat(page.ColumnPositions()->Strings(1)), 63.3333333, 1e-6);
    EXPECT_NEAR(plat::StrToFloat(page.ColumnPositions()->Strings(2)), 126.6666667, 1e-6);
    // A page count below one is raised to 1.
    page.SetPageCount(0);
    EXPECT_EQ(page.PageCount(), 1);
}

// A column is at least a millimetre wide and a page has at most 1000 of
// them: a count from a file (2147483647) would otherwise build a position
// text per column while the template loads.
TEST(ReportPage, TheColumnCountIsBoundedToWhatThePageHolds)
{
    // 190 printable millimetres allow at most 190 columns, so 191 and the largest int both fall to
    // 190; 5000 mm without margins reaches the cap of 1000; 105 mm margins leave no width, yet 5
    // still gives 1; zero and negative counts stay as given.
    const struct {
        long double paperWidth, margins;
        int columns, expected;
    } cases[] = {
        {210, 10, 2147483647, 190}, {210, 10, 190, 190}, {210, 10, 191, 190}, {210, 10, 3, 3},
        {5000, 0, 2147483647, 1000}, {210, 105, 5, 1}, {210, 10, 0, 0}, {210, 10, -7, -7},
    };
    for (const auto& c : cases) {
        TzdReportPage page(nullptr);
        page.SetPaperWidth(c.paperWidth);
        page.LeftMargin = page.RightMargin = c.margins;
        page.SetColumns(c.columns);
        EXPECT_EQ(page.Columns(), c.expected) << c.columns;
        // A negative count builds no position texts, hence the max with 0.
        EXPECT_EQ(page.ColumnPositions()->Count(), std::max(0, c.expected)) << c.columns;
    }
}

TEST(ReportPage, AlignChildrenSizesBandsToColumnsAndGivesTheSheetBack)
{
    TzdReportPage page(nullptr);
    page.LeftMargin = page.RightMargin = 10;
    // With 190 printable millimetres over 2 columns, AlignChildren stretches the title over the
    // whole printable width but the data band only over one 95 mm column, in pixels at 3.77953 per
    // millimetre.
    page.SetColumns(2);
    auto* title = new TzdReportTitle(nullptr);
    auto* data = new TzdMasterData(nullptr);
    title->SetParent(&page);
    data->SetParent(&page);
    data->SetLeft(0);
    page.AlignChildren();
    EXPECT_NEAR(double(title->Width()), 190 * 3.77953, 1e-6);
    EXPECT_NEAR(double(data->Width()), 95 * 3.77953, 1e-6);
    // Sizing the children leaves the page at the A4 sheet's 794 pixels.
    EXPECT_EQ(double(page.Width()), 794.0);
}

// The kind table: index and name of every kind, in order.
TEST(Bands, KindIndexAndNameOfEveryKind)
{
    // Each class name is paired with its expected kind index and name; TzdNullBand and TzdDataBand
    // both report index 0, outside the ordered run 0 to 17.
    const struct {
        const char* cls;
        int index;
        const char* kind;
    } cases[] = {
        {"TzdReportTitle", 0, "ReportTitle"},   {"TzdReportSummary", 1, "ReportSummary"},
        {"TzdPageHeader", 2, "PageHeader"},     {"TzdPageFooter", 3, "PageFooter"},
        {"TzdHeader", 4, "Header"},             {"TzdFooter", 5, "Footer"},
        {"TzdMasterData", 6, "MasterData"},     {"TzdDetailData", 7, "DetailData"},
        {"TzdSubdetailData", 8, "SubdetailData"}, {"TzdDataBand4", 9, "DataBand4"},
        {"TzdDataBand5", 10, "DataBand5"},      {"TzdDataBand6", 11, "DataBand6"},
        {"TzdGroupHeader", 12, "GroupHeader"},  {"TzdGroupFooter", 13, "GroupFooter"},
        {"TzdChild", 14, "Child"},              {"TzdColumnHeader", 15, "ColumnHeader"},
        {"TzdColumnFooter", 16, "ColumnFooter"}, {"TzdOverlay", 17, "Overlay"},
        {"TzdNullBand", 0, "Null"},             {"TzdDataBand", 0, "Data"},
    };
    // Started first so the class names resolve through plat::GetClass.
    zdtest::startReportLibrary();
    for (const auto& c : cases) {
        const plat::TClass* cls = plat::GetClass(QString::fromLatin1(c.cls));
        if (!cls) // TzdDataBand itself is not created from files
            cls = TzdDataBand::StaticClass();
        // Each band is made through its class without an owner, and unique_ptr frees it after its
        // case.
        std::unique_ptr<TzdBand> band(dynamic_cast<TzdBand*>(cls->CreateComponent(nullptr)));
        ASSERT_TRUE(band) << c.cls;
        EXPECT_EQ(band->GetKindIndex(), c.index) << c.cls;
        EXPECT_EQ(band->GetKindName(), QString::fromLatin1(c.kind)) << c.cls;
    }
}

TEST(Bands, SnapToCharacterCellsOnDotMatrixPages)
{
    // Bands on the dot-matrix page have top, height and left moved (20 to 17, 30 to 34, 20 to
    // 19.2), while the same calls on the plain page keep the values as given.
    zdtest::TzdDMPPage dmp(nullptr);
    TzdReportPage plain(nullptr);
    auto* snapped = new TzdMasterData(nullptr);
    auto* free = new TzdMasterData(nullptr);
    snapped->SetParent(&dmp);
    free->SetParent(&plain);
    for (TzdBand* b : {snapped, free}) {
        b->SetTop(20);
        b->SetHeight(30);
        b->SetLeft(20);
    }
    EXPECT_EQ(double(snapped->Top()), 17.0);
    EXPECT_EQ(double(snapped->Height()), 34.0);
    EXPECT_NEAR(double(snapped->Left()), 19.2, 1e-9);
    EXPECT_EQ(double(free->Top()), 20.0);
    EXPECT_EQ(double(free->Height()), 30.0);
    EXPECT_EQ(double(free->Left()), 20.0);
}

TEST(Bands, ChildChainsRefuseCircles)
{
    TzdChild a(nullptr), b(nullptr), c(nullptr);
    // A band cannot be its own child, and the refused call leaves Child unset.
    EXPECT_THROW(a.SetChild(&a), plat::Exception);
    EXPECT_EQ(a.Child(), nullptr);
    a.SetChild(&b);
    b.SetChild(&c);
    try {
        // Linking c to a would close the chain a, b, c back to a, so it is refused with this
        // message and c keeps no child.
        c.SetChild(&a);
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Circular child reference is not allowed"));
    }
    EXPECT_EQ(c.Child(), nullptr);
    EXPECT_EQ(a.Child(), &b);
    // nullptr is accepted and breaks the link.
    a.SetChild(nullptr);
    EXPECT_EQ(a.Child(), nullptr);
}

TEST(Bands, FreedChildIsForgotten)
{
    TzdChild a(nullptr);
    auto* b = new TzdChild(nullptr);
    a.SetChild(b);
    // Deleting the child clears the parent's pointer, so Child does not hand back a freed band.
    delete b;
    EXPECT_EQ(a.Child(), nullptr);
}

TEST(Bands, ColumnPastTheLastActsAsTheFirst)
{
    TzdMasterData band(nullptr);
    band.Columns = 2;
    band.ColumnWidth = 100;
    band.ColumnGap = 10;
    // Column 2 starts at (2 - 1) x (100 + 10) = 110.
    band.MoveToColumn(2);
    EXPECT_EQ(double(band.Left()), 110.0);
    band.SavedColumnPos = 5;
    // Column 3 of 2 acts as column 1: Left goes to 0 and SavedColumnPos is reset from 5 to 0.
    band.MoveToColumn(3);
    EXPECT_EQ(band.CurrentColumn, 1);
    EXPECT_EQ(double(band.Left()), 0.0);
    EXPECT_EQ(double(band.SavedColumnPos), 0.0);
}

TEST(Bands, RowCountDrivesTheOwnRowSource)
{
    TzdMasterData band(nullptr);
    // SetRowCount(5) makes the band's own row source give five records; the cap of 100 ends the
    // loop even if Eof never turns true.
    band.SetRowCount(5);
    TzdUserDataSet* rows = band.RowSource();
    int n = 0;
    rows->Initialize();
    for (rows->First(); !rows->Eof() && n < 100; rows->Next())
        ++n;
    EXPECT_EQ(n, 5);
}

TEST(Bands, DrillNameIsEscapedInPreparedPages)
{
    TzdGroupHeader band(nullptr);
    TzdGroupHeader reference(nullptr);
    band.DrillDown = true;
    // Quote, angle brackets and ampersand come out as numeric character references, and DrillName
    // is written only while DrillDown is on.
    band.DrillName = QStringLiteral("a\"<b>&");
    const QString diff = band.DiffAttributes(&reference);
    EXPECT_TRUE(diff.contains(QStringLiteral("DrillName=\"a&#34;&#60;b&#62;&#38;\""))) << diff.toStdString();
    band.DrillDown = false;
    EXPECT_FALSE(band.DiffAttributes(&reference).contains(QStringLiteral("DrillName")));
}

TEST(Bands, NoFillObjectForAnEmptyFill)
{
    TzdMasterData band(nullptr);
    // With the default fill and no frame there is nothing to draw, so no fill object is made.
    band.MakeFillObject();
    EXPECT_EQ(band.FillObject(), nullptr);
}

TEST(Bands, FillObjectIsAHiddenTextObjectUnderTheOthers)
{
    zdtest::startReportLibrary();
    TzdMasterData band(nullptr);
    band.SetWidth(300);
    band.SetHeight(40);
    auto* shape = new TzdShapeView(nullptr);
    shape->SetParent(&band);
    band.Frame()->Typ = TzdFrameTypes{ftBottom};
    // A bottom frame alone is enough to make the fill object.
    band.MakeFillObject();
    // The fill object is a memo put before the shape among the children, hidden through baHidden
    // alignment, carrying the band's frame and covering the band's 300 by 40.
    auto* fill = dynamic_cast<TzdMemoView*>(band.FillObject());
    ASSERT_TRUE(fill);
    ASSERT_EQ(band.Children().size(), 2u);
    EXPECT_EQ(band.Children().front(), fill);
    EXPECT_EQ(fill->Align(), baHidden);
    EXPECT_TRUE(fill->Frame()->Typ.contains(ftBottom));
    EXPECT_EQ(double(fill->Left()), 0.0);
    EXPECT_EQ(double(fill->Top()), 0.0);
    EXPECT_EQ(double(fill->Width()), 300.0);
    EXPECT_EQ(double(fill->Height()), 40.0);

    // Made again: the same object takes the band's new fill and gaps.
    band.SetFillType(ftGradient);
    auto* gradient = dynamic_cast<TzdGradientFill*>(band.Fill());
    ASSERT_TRUE(gradient);
    gradient->StartColor = plat::clRed;
    band.FillGap()->Left = 5;
    band.FillGap()->Top = 3;
    band.FillGap()->Right = 7;
    band.FillGap()->Bottom = 2;
    // A second MakeFillObject reuses the same memo: it copies the gradient and sits inside the
    // gaps, 300 - 5 - 7 = 288 wide and 40 - 3 - 2 = 35 high.
    band.MakeFillObject();
    EXPECT_EQ(band.FillObject(), fill);
    EXPECT_EQ(band.Children().size(), 2u);
    auto* copied = dynamic_cast<TzdGradientFill*>(fill->Fill());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->StartColor, plat::clRed);
    EXPECT_EQ(double(fill->Left()), 5.0);
    EXPECT_EQ(double(fill->Top()), 3.0);
    EXPECT_EQ(double(fill->Width()), 288.0);
    EXPECT_EQ(double(fill->Height()), 35.0);

    // FreeFillObject takes the memo out of the children, leaving only the shape.
    band.FreeFillObject();
    EXPECT_EQ(band.FillObject(), nullptr);
    ASSERT_EQ(band.Children().size(), 1u);
    EXPECT_EQ(band.Children().front(), shape);
}

TEST(Bands, NullBandHasNoFillObject)
{
    zdtest::startReportLibrary();
    TzdNullBand band(nullptr);
    band.Frame()->Typ = TzdFrameTypes{ftTop};
    // Even with a frame, a TzdNullBand makes no fill object.
    band.MakeFillObject();
    EXPECT_EQ(band.FillObject(), nullptr);
}

TEST(Subreport, PagePointsBackToItsSubreport)
{
    TzdReportPage page(nullptr);
    {
        TzdSubreport sub(nullptr);
        // SetPage links the page back to the subreport, which starts silver with a Tahoma font.
        sub.SetPage(&page);
        EXPECT_TRUE(page.BelongsToSubreport());
        EXPECT_EQ(page.EmbeddingSubreport, &sub);
        EXPECT_EQ(sub.Color(), plat::clSilver);
        EXPECT_EQ(sub.Font()->Name(), QStringLiteral("Tahoma"));
    }
    // Destroying the subreport at the end of its block unlinks the page.
    EXPECT_FALSE(page.BelongsToSubreport());
}

} // namespace
