// Band output: stretching and shifting, splitting, keep blocks, multi-column
// bands, subreports and outline entries.

#include "EngineFixture.h"

#include "Exceptions.h"

#include <cmath>

using namespace enginetest;

namespace {

// Joins n numbered lines with CRLF, so lines(2) gives "Řádek 1\r\nŘádek 2"; the split test later
// splits on "\r\n" to get the expected line list back.
QString lines(int n)
{
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << QStringLiteral("Řádek %1").arg(i);
    return l.join(QStringLiteral("\r\n"));
}

// Top and height of the first dump line of an object on a page.
std::pair<double, double> topHeight(const QString& Dump, int Page, const QString& Name, int Index = 0)
{
    // Index selects among repeated prints of the same object on the page, such as several rows of
    // one data band.
    const QStringList l = objectLines(Dump, Page, Name);
    // A missing print returns {-1, -1}, so the test's comparison fails instead of reading past the
    // list.
    if (Index >= l.size())
        return {-1, -1};
    // Fields 5 and 7 of the space-separated dump line are the top and height; field 4, read by
    // other tests, is the left edge.
    return {l[Index].section(u' ', 5, 5).toDouble(), l[Index].section(u' ', 7, 7).toDouble()};
}

} // namespace

TEST(EngineBand, StretchedMemoPushesAlwaysShiftersAndOverlappedOnes)
{
    Fixture f;
    auto* data = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 10, 60);
    data->SetRowCount(1);
    data->Stretched = true;
    auto* grow = f.memo(data, QStringLiteral("Grow"), 0, 0, 150, 20, lines(5));
    grow->SetStretchMode(smActualHeight);
    f.memo(data, QStringLiteral("Below"), 0, 30, 150, 20, QStringLiteral("pod"));
    auto* fixed = f.memo(data, QStringLiteral("Fixed"), 0, 55, 150, 5, QStringLiteral("stojí"));
    fixed->SetShiftMode(smDontShift);
    auto* side = f.memo(data, QStringLiteral("Side"), 200, 25, 100, 20, QStringLiteral("vedle"));
    side->SetShiftMode(smWhenOverlapped);
    const QString dump = f.dump();
    const auto [growTop, growHeight] = topHeight(dump, 1, QStringLiteral("Grow"));
    EXPECT_GT(growHeight, 20);
    // Below sits under Grow, so it moves down by exactly Grow's growth. If Grow measured 75, Below
    // would land at 30 + 55 = 85.
    EXPECT_DOUBLE_EQ(topHeight(dump, 1, QStringLiteral("Below")).first, 30 + growHeight - 20);
    // smDontShift keeps Fixed at its design top, even though Grow's growth reaches past it.
    EXPECT_DOUBLE_EQ(topHeight(dump, 1, QStringLiteral("Fixed")).first, 55);
    EXPECT_DOUBLE_EQ(topHeight(dump, 1, QStringLiteral("Side")).first, 25); // nothing grew above it
    // The stretched band ends at its lowest object.
    EXPECT_NEAR(topHeight(dump, 1, QStringLiteral("MasterData1")).second, 30 + growHeight - 20 + 20, 0.01);
    // Compares the whole dump with the stored "stretch_shift" output. This catches layout changes
    // that the single positions above do not check.
    expectGolden(QStringLiteral("stretch_shift"), dump);
}

TEST(EngineBand, StretchedBandWithoutGrowthBecomesShorter)
{
    Fixture f;
    auto* data = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 10, 60);
    data->SetRowCount(1);
    data->Stretched = true;
    f.memo(data, QStringLiteral("M"), 0, 0, 150, 20, QStringLiteral("x"));
    // The design height of 60 shrinks to the bottom of the lowest object, 0 + 20, because nothing
    // grows.
    EXPECT_DOUBLE_EQ(topHeight(f.dump(), 1, QStringLiteral("MasterData1")).second, 20);
}

TEST(EngineBand, SplitMemoRunsOverThreePagesWithTheHeaders)
{
    Fixture f;
    f.band<TzdPageHeader>(QStringLiteral("PageHeader1"), 0, 20);
    auto* data = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 40, 30);
    data->SetRowCount(1);
    data->AllowSplit = true;
    data->Stretched = true;
    auto* memo = f.memo(data, QStringLiteral("Long"), 0, 0, 300, 30, lines(60));
    memo->SetStretchMode(smActualHeight);
    const QString dump = f.dump();
    // Sixty lines need three pages, each also holding the page header; the dump is printed on
    // failure.
    ASSERT_EQ(f.store()->GetPageCount(), 3) << dump.toStdString();
    QStringList seen;
    for (int p = 1; p <= 3; ++p) {
        const QStringList l = objectLines(dump, p, QStringLiteral("Long"));
        // The memo is cut into exactly one fragment per page.
        ASSERT_EQ(l.size(), 1) << p;
        EXPECT_EQ(objectLines(dump, p, QStringLiteral("PageHeader1")).size(), 1);
        // Takes the quoted text after the first quote, drops the closing quote, and splits it at
        // the dump's escaped line breaks. Appending page by page lets the check below catch lost
        // or repeated lines.
        seen << l[0].section(u'"', 1).chopped(1).split(QStringLiteral("\\n"));
    }
    // Every line printed once, in order.
    EXPECT_EQ(seen.join(u'|'), lines(60).split(QStringLiteral("\r\n")).join(u'|'));
    expectGolden(QStringLiteral("split_memo"), dump);
}

TEST(EngineBand, SplitEndsWhenHeadersLeaveNoRoom)
{
    Fixture f;
    // Page and column headers taller than the page together: no room is left
    // for any part of the memo on any page.
    auto* header = f.band<TzdPageHeader>(QStringLiteral("PageHeader1"), 0, kPageHeight - 10);
    // The memo fills the header band, so the header keeps its full height on every page.
    f.memo(header, QStringLiteral("Head"), 0, 0, 100, kPageHeight - 10, QStringLiteral("záhlaví"));
    auto* columnHeader = f.band<TzdColumnHeader>(QStringLiteral("ColumnHeader1"), 0, 20);
    f.memo(columnHeader, QStringLiteral("Columns"), 0, 0, 100, 20, QStringLiteral("sloupce"));
    auto* data = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 400, 30);
    data->SetRowCount(1);
    data->AllowSplit = true;
    data->Stretched = true;
    f.memo(data, QStringLiteral("Long"), 0, 0, 300, 30, lines(10))->SetStretchMode(smActualHeight);
    f.memo(data, QStringLiteral("Plain"), 0, 40, 300, 30, QStringLiteral("x"));
    ASSERT_TRUE(f.prepare());
    const QString dump = zdtool::dumpPages(*f.store());
    // The cap shows that splitting stops rather than adding pages forever when no part of the memo
    // can ever fit.
    EXPECT_LE(f.store()->GetPageCount(), 4) << dump.toStdString();
    // The unsplit memo is printed exactly once, even though the split leaves no room.
    EXPECT_EQ(dump.count(QStringLiteral(" Plain ")), 1);
    EXPECT_GE(dump.count(QStringLiteral(" Long ")), 1);
}

TEST(EngineBand, KeptChildMovesWithItsBandToTheNextPage)
{
    Fixture f;
    f.band<TzdPageHeader>(QStringLiteral("PageHeader1"), 0, 20);
    auto* data = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 30, 100);
    data->SetRowCount(3);
    data->KeepChild = true;
    data->OutlineText = QStringLiteral("'Řádek ' + 'x'");
    auto* child = f.band<TzdChild>(QStringLiteral("Child1"), 200, 50);
    data->SetChild(child);
    f.memo(data, QStringLiteral("Row"), 0, 0, 100, 20, QStringLiteral("[Line]"));
    // Row 3 fits (20 + 200 + 100 = 320) but its child does not: both move.
    const QString dump = f.dump();
    // Rows 1 and 2, each with its child, fill page 1. Row 3 is held back with its child instead of
    // being printed alone.
    EXPECT_EQ(objectLines(dump, 1, QStringLiteral("MasterData1")).size(), 2);
    EXPECT_EQ(objectLines(dump, 2, QStringLiteral("MasterData1")).size(), 1);
    // On page 2, row 3 starts right under the 20-high page header. Its child follows at 20 + 100 =
    // 120.
    EXPECT_DOUBLE_EQ(topHeight(dump, 2, QStringLiteral("MasterData1")).first, 20);
    EXPECT_DOUBLE_EQ(topHeight(dump, 2, QStringLiteral("Child1")).first, 120);
    expectGolden(QStringLiteral("keep_child"), dump);
}

TEST(EngineBand, KeepBlockTooTallForAnEmptyPageIsGivenUp)
{
    Fixture f;
    auto* data = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 30, 200);
    data->SetRowCount(2);
    data->KeepChild = true;
    data->SetChild(f.band<TzdChild>(QStringLiteral("Child1"), 300, 250));
    ASSERT_TRUE(f.prepare());
    const QString dump = zdtool::dumpPages(*f.store());
    // Row plus child is 200 + 250, which no empty page holds. The keep is dropped, and page 1
    // carries only the first row.
    EXPECT_EQ(objectLines(dump, 1, QStringLiteral("MasterData1")).size(), 1);
    // Each row and each child still prints exactly once, so giving up the keep neither repeats nor
    // skips a band.
    EXPECT_EQ(dump.count(QStringLiteral(" MasterData1 ")), 2);
    EXPECT_EQ(dump.count(QStringLiteral(" Child1 ")), 2);
}

TEST(EngineBand, MultiColumnBandFillsColumnsAcrossThenDown)
{
    Fixture f;
    auto* data = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 30, 100);
    data->SetRowCount(7);
    // With 3 columns, the 7 records form rows of 3, 3 and 1.
    data->Columns = 3;
    data->ColumnWidth = 100;
    data->ColumnGap = 10;
    data->SetWidth(100);
    auto* child = f.band<TzdChild>(QStringLiteral("Child1"), 300, 10);
    data->SetChild(child);
    f.memo(data, QStringLiteral("Cell"), 0, 0, 100, 20, QStringLiteral("[Line]"));
    const QString dump = f.dump();
    // 3 rows of 100 fit on the page (300 < 377.95): 3 + 3 + 1, columns across.
    const QStringList bands = objectLines(dump, 1, QStringLiteral("MasterData1"));
    ASSERT_EQ(bands.size(), 7) << dump.toStdString();
    // Column lefts are multiples of ColumnWidth + ColumnGap: 100 + 10 = 110 for the second and 220
    // for the third.
    EXPECT_EQ(bands[1].section(u' ', 4, 4), QStringLiteral("110.00"));
    EXPECT_EQ(bands[2].section(u' ', 4, 4), QStringLiteral("220.00"));
    // The next row starts below the tallest column, the child band included.
    EXPECT_EQ(bands[3].section(u' ', 5, 5), QStringLiteral("110.00"));
    // The child band comes only with a row's first column.
    EXPECT_EQ(dump.count(QStringLiteral(" Child1 ")), 3);
    expectGolden(QStringLiteral("columns"), dump);
}

TEST(EngineBand, PageColumnsTakeThePositionsAndCheckThem)
{
    Fixture f;
    f.page->SetColumns(2);
    auto* data = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 30, 100);
    data->SetRowCount(5);
    const QString dump = f.dump();
    ASSERT_EQ(f.store()->GetPageCount(), 1);
    // The fourth band is the first in the second page column. Its left is 50 * zd01cm, formatted
    // with two decimals like the dump. value(3) yields an empty string if the band is missing, so
    // the test fails without crashing.
    EXPECT_EQ(objectLines(dump, 1, QStringLiteral("MasterData1")).value(3).section(u' ', 4, 4),
              QString::number(double(50 * zd01cm), 'f', 2));
    // A column position missing from the list is a clear error, not a wild
    // read. Preparing reloaded the template: its page is a new object now.
    auto* page = dynamic_cast<TzdReportPage*>(f.report.GetPageByIndex(f.report.GetPageCount() - 1));
    ASSERT_NE(page, nullptr);
    // Removing position 1 leaves fewer positions than the page's two columns.
    page->ColumnPositions()->Delete(1);
    QStringList errors;
    // Preparing must fail and report the missing positions through the error list.
    EXPECT_FALSE(f.prepare(&errors));
    EXPECT_TRUE(errors.join(u'|').contains(QStringLiteral("column positions"))) << errors.join(u'|').toStdString();
}

TEST(EngineBand, SubreportsPrintOnTheirParentAndBelowIt)
{
    // The same layout runs once with the subreport printed on the parent band and once below it.
    for (const bool onParent : {true, false}) {
        Fixture f;
        auto* data = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 30, 40);
        data->SetRowCount(2);
        f.memo(data, QStringLiteral("Row"), 0, 0, 100, 20, QStringLiteral("[Line]"));
        auto* inner = f.addPage(QStringLiteral("Page2"));
        f.subreport(data, inner, 150, 10)->PrintOnParent = onParent;
        auto* innerData = f.band<TzdMasterData>(QStringLiteral("MasterData2"), 0, 15, inner);
        innerData->SetRowCount(3);
        f.memo(innerData, QStringLiteral("Inner"), 0, 0, 80, 15, QStringLiteral("i[Line]"));
        const QString dump = f.dump();
        // 2 parent rows times 3 inner rows give 6 texts starting with "i" in either mode.
        EXPECT_EQ(dump.count(QStringLiteral("\"i")), 6) << onParent;
        expectGolden(onParent ? QStringLiteral("subreport_on_parent") : QStringLiteral("subreport_below"), dump);
    }
}

// A subreport runs its page's whole data loop whatever band holds it: the
// report title (printed with the page's headers) as a master data band.
TEST(EngineBand, SubreportPrintsEveryRecordOnTheTitleAsOnADataBand)
{
    struct Case {
        const char* host;
        bool onParent;
    };
    // Each host band is combined with both placements, giving four runs under one trace label
    // each.
    for (const Case c : {Case{"title", false}, Case{"title", true}, Case{"data", false}, Case{"data", true}}) {
        SCOPED_TRACE(std::string(c.host) + (c.onParent ? " on parent" : " below"));
        Fixture f;
        TzdBand* host = nullptr;
        if (QByteArray(c.host) == "title") {
            host = f.band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 0, 40);
        } else {
            auto* data = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 30, 40);
            data->SetRowCount(1);
            host = data;
        }
        f.memo(host, QStringLiteral("Heading"), 0, 0, 100, 20, QStringLiteral("Seznam"));
        auto* inner = f.addPage(QStringLiteral("Page2"));
        f.subreport(host, inner, 0, 20)->PrintOnParent = c.onParent;
        auto* innerData = f.band<TzdMasterData>(QStringLiteral("MasterData2"), 0, 15, inner);
        // A 5-record data set drives the inner band in place of a fixed row count, so every record
        // must appear.
        innerData->SetDataSet(f.rows(QStringLiteral("Rows"), 5));
        f.memo(innerData, QStringLiteral("Record"), 0, 0, 80, 15, QStringLiteral("z[Rows.\"N\"]"));
        const QString dump = f.dump();
        // The records' texts as the pages hold them, in order (printed on
        // the parent they are copies without a name).
        QStringList records;
        // Keeps only dump lines whose last quoted text starts with "z". Field 0 is the page
        // number, parsed with toInt so the label is a plain number.
        for (const QString& l : dump.split(u'\n'))
            if (l.endsWith(u'"') && l.section(u'"', -2, -2).startsWith(u'z'))
                records << QString::number(l.section(u' ', 0, 0).toInt()) + u':' + l.section(u'"', -2, -2);
        // All five records are on page 1 and in data set order, whichever band hosts the
        // subreport.
        EXPECT_EQ(records.join(u' '), QStringLiteral("1:z1 1:z2 1:z3 1:z4 1:z5")) << dump.toStdString();
    }
}

TEST(EngineBand, SubreportContainingItsOwnPageIsAnError)
{
    Fixture f;
    auto* inner = f.addPage(QStringLiteral("Page2"));
    auto* innerData = f.band<TzdMasterData>(QStringLiteral("MasterData2"), 0, 15, inner);
    innerData->SetRowCount(2);
    auto* data = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 30, 40);
    data->SetRowCount(1);
    // Subreport1 puts Page2 into MasterData1, the band on the report's main page.
    auto* sub = new TzdSubreport(data);
    sub->SetParent(data);
    sub->SetName(QStringLiteral("Subreport1"));
    sub->SetPage(inner);
    // Subreport2 sits on a band of Page2 and points back at Page2. Preparing Page2 would thus
    // start Page2 again.
    auto* loop = new TzdSubreport(innerData);
    loop->SetParent(innerData);
    loop->SetName(QStringLiteral("Subreport2"));
    loop->SetPage(inner);
    QStringList errors;
    // Preparing detects the loop and fails, and the error list carries the Czech message checked
    // below.
    EXPECT_FALSE(f.prepare(&errors));
    EXPECT_TRUE(errors.join(u'|').contains(QString::fromUtf8("obsahuje svou vlastní stránku"))) << errors.join(u'|').toStdString();
}

TEST(EngineBand, DataBandStartNewPageBreaksBeforeEveryRowButTheFirst)
{
    Fixture f;
    auto* data = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 30, 40);
    data->SetRowCount(3);
    // With StartNewPage, each row after the first opens a page. The first row starts on page 1
    // without leaving a blank page before it.
    data->StartNewPage = true;
    f.dump();
    // Three rows give three pages: one break each before rows 2 and 3.
    EXPECT_EQ(f.store()->GetPageCount(), 3);
}
