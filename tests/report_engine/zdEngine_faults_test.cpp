// Faults of the engine that once lost or misplaced output.

#include "EngineFixture.h"

#include "Canvas.h"
#include "zdBarcodeView.h"
#include "zdClass_highlight.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

using namespace enginetest;

TEST(EngineFaults, KeepBlockMovedToTheNextColumnKeepsItsOutlinePage)
{
    Fixture f;
    f.page->SetColumns(2);
    auto* master = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 30, 50);
    master->SetRowCount(2);
    master->KeepTogether = true;
    master->OutlineText = QStringLiteral("'Skupina'");
    auto* detail = f.band<TzdDetailData>(QStringLiteral("DetailData1"), 100, 40);
    detail->SetRowCount(5);
    const QString dump = f.dump();
    ASSERT_EQ(f.store()->GetPageCount(), 1) << dump.toStdString();
    const QStringList outline = linesWith(dump, QStringLiteral("outline"));
    ASSERT_EQ(outline.size(), 2);
    // Listed under page 1, not as pointing at a page that does not exist.
    EXPECT_FALSE(outline[1].contains(QStringLiteral(" page "))) << outline[1].toStdString();
    // The moved block starts at the top of the second column.
    EXPECT_EQ(outline[1].section(u' ', -1), QStringLiteral("0"));
    expectGolden(QStringLiteral("keep_next_column"), dump);
}

TEST(EngineFaults, SecondPreparationStartsFromFreshFlags)
{
    Fixture f;
    f.band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 0, 30);
    f.band<TzdMasterData>(QStringLiteral("MasterData1"), 50, 25)->SetRowCount(3);
    ASSERT_TRUE(f.prepare());
    EXPECT_TRUE(f.engine()->TitlePrinted);
    // Preparing reloads the template: the title is a new object now.
    auto* title = dynamic_cast<TzdReportTitle*>(f.report.FindObject(QStringLiteral("ReportTitle1")));
    ASSERT_NE(title, nullptr);
    title->SetVisible(false);
    ASSERT_TRUE(f.prepare());
    EXPECT_FALSE(f.engine()->TitlePrinted);
    const QByteArray second = f.zp3();

    Fixture fresh;
    fresh.band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 0, 30)->SetVisible(false);
    fresh.band<TzdMasterData>(QStringLiteral("MasterData1"), 50, 25)->SetRowCount(3);
    ASSERT_TRUE(fresh.prepare());
    EXPECT_EQ(fresh.zp3(), second);
}

TEST(EngineFaults, RunRefusesToStartWhileRunning)
{
    Fixture f;
    f.band<TzdMasterData>(QStringLiteral("MasterData1"), 50, 25)->SetRowCount(2);
    bool refused = false;
    bool preparedInside = true;
    static const char tag = 0;
    f.report.OnManualBuild = TzdManualBuildEvent(
        [&](TzdComponent*) {
            try {
                f.engine()->Run(false, false, nullptr);
            } catch (const plat::Exception&) {
                refused = true;
            }
            preparedInside = f.report.Prepare();
        },
        &tag, &tag);
    ASSERT_TRUE(f.prepare());
    EXPECT_TRUE(refused);
    EXPECT_FALSE(preparedInside);
    EXPECT_EQ(f.store()->GetPageCount(), 1);
}

TEST(EngineFaults, ObjectsOutsideBandsPrintWithTheirValues)
{
    Fixture f;
    f.band<TzdMasterData>(QStringLiteral("MasterData1"), 0, 25)->SetRowCount(1);
    auto* loose = new TzdMemoView(f.page);
    loose->SetParent(f.page);
    loose->SetName(QStringLiteral("Loose"));
    loose->SetBounds(10, 200, 100, 20);
    loose->SetText(QStringLiteral("[2+3]"));
    auto* code = new TzdBarCodeView(f.page);
    code->SetParent(f.page);
    code->SetName(QStringLiteral("Code"));
    code->BarType = bcCode128;
    code->SetBounds(10, 240, 200, 70);
    code->Expression = QStringLiteral("'ZD-' + IntToStr(40 + 2)");
    ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    const QString dump = zdtool::dumpPages(*f.store());
    const QStringList memo = objectLines(dump, 1, QStringLiteral("Loose"));
    ASSERT_EQ(memo.size(), 1) << dump.toStdString();
    EXPECT_TRUE(memo[0].endsWith(QStringLiteral("\"5\""))) << memo[0].toStdString();
    // The objects are back on the template's page, not on a band of their own.
    for (const QString& name : {QStringLiteral("Loose"), QStringLiteral("Code")}) {
        TzdComponent* object = f.report.FindObject(name);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(dynamic_cast<TzdReportPage*>(object->Parent())) << name.toStdString();
    }

    const QSize size = f.store()->GetPageSize(0);
    QImage image(size * 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        plat::TCanvas canvas(&image);
        ASSERT_TRUE(f.store()->DrawPage(0, &canvas, 3, 3, 0, 0));
    }
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("page.png"));
    ASSERT_TRUE(image.save(png));
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png});
    ASSERT_TRUE(zbar.waitForFinished(-1));
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), QStringLiteral("ZD-42"));
}

TEST(EngineFaults, MultiColumnRowsWithAChildBreakToTheNextPageTogether)
{
    Fixture f;
    f.band<TzdPageFooter>(QStringLiteral("PageFooter1"), 350, 30);
    auto* data = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 30, 100);
    data->SetRowCount(6);
    data->Columns = 2;
    data->ColumnWidth = 150;
    data->ColumnGap = 10;
    data->SetWidth(150);
    f.memo(data, QStringLiteral("Cell"), 0, 0, 100, 20, QStringLiteral("[Line]"));
    auto* child = f.band<TzdChild>(QStringLiteral("Child1"), 200, 30);
    data->SetChild(child);
    const QString dump = f.dump();
    ASSERT_EQ(f.store()->GetPageCount(), 2) << dump.toStdString();
    const long double footerTop = kPageHeight - 30;
    for (const QString& line : dump.split(u'\n')) {
        const QStringList w = line.split(u' ');
        if (w.size() < 8 || w[1].contains(u'/') || w[3] == u"PageFooter1")
            continue;
        EXPECT_LE(w[5].toDouble() + w[7].toDouble(), double(footerTop) + 0.01) << line.toStdString();
    }
    // Rows 1 to 4 on the first page, each pair with one child below; the
    // third pair starts the next page at its top, its child below it.
    EXPECT_EQ(objectLines(dump, 1, QStringLiteral("MasterData1")).size(), 4);
    const QStringList second = objectLines(dump, 2, QStringLiteral("MasterData1"));
    ASSERT_EQ(second.size(), 2) << dump.toStdString();
    EXPECT_EQ(second[0].section(u' ', 5, 5), QStringLiteral("0.00"));
    EXPECT_EQ(second[1].section(u' ', 5, 5), QStringLiteral("0.00"));
    const QStringList children = objectLines(dump, 2, QStringLiteral("Child1"));
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0].section(u' ', 5, 5), QStringLiteral("100.00"));
    EXPECT_EQ(objectLines(dump, 1, QStringLiteral("Child1")).size(), 2);
}
TEST(EngineFaults, SplitMemoWhoseTextAllFitsLeavesNoEmptyPart)
{
    // Headers that leave room for the memo's ten lines but not for the gap
    // below the last one.
    for (const long double header : {222.0L, 223.5L, 225.25L}) {
        SCOPED_TRACE(double(header));
        Fixture f;
        f.band<TzdPageHeader>(QStringLiteral("PageHeader1"), 0, header);
        auto* data = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 400, 30);
        data->SetRowCount(1);
        data->AllowSplit = true;
        data->Stretched = true;
        QStringList lines;
        for (int i = 1; i <= 10; ++i)
            lines << QStringLiteral("Řádek %1").arg(i);
        f.memo(data, QStringLiteral("Long"), 0, 0, 300, 30, lines.join(QStringLiteral("\r\n")))
            ->SetStretchMode(smActualHeight);
        const QString dump = f.dump();
        const QStringList parts = objectLines(dump, 1, QStringLiteral("Long"));
        ASSERT_EQ(parts.size(), 1) << dump.toStdString();
        EXPECT_EQ(f.store()->GetPageCount(), 1) << dump.toStdString();
        EXPECT_EQ(parts[0].section(u'"', 1).chopped(1), lines.join(QStringLiteral("\\n")));
        // The memo ends within the page.
        const QStringList band = objectLines(dump, 1, QStringLiteral("MasterData1"));
        ASSERT_EQ(band.size(), 1);
        EXPECT_LE(band[0].section(u' ', 5, 5).toDouble() + parts[0].section(u' ', 7, 7).toDouble(),
                  double(kPageHeight) + 0.01);
    }
}

// Prices of half a cent printed through the memos' display formats come
// out as a person rounds them, not a cent low from their binary values.
TEST(EngineFaults, DisplayFormatsRoundHalfCentsUp)
{
    const plat::TFormatSettings saved = plat::FormatSettings();
    plat::FormatSettings() = plat::TFormatSettings::english();
    Fixture f;
    auto* ds = new zdtool::RowsDataSet(&f.host, QStringLiteral("Ceny"));
    f.report.DataSets()->AddDataSet(ds);
    ds->Fields = {QStringLiteral("Cena")};
    for (double price : {2.675, 1.005, 1234.565})
        ds->Rows.push_back({QVariant(price)});
    auto* data = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 0, 20);
    data->SetDataSet(ds);
    const char* formats[] = {"%2.2n", "%2.2f", "#,##0.00"};
    for (int i = 0; i < 3; ++i) {
        TzdMemoView* m = f.memo(data, QStringLiteral("Cena%1").arg(i), i * 100, 0, 100, 20,
                                QStringLiteral("[Ceny.\"Cena\"]"));
        m->DisplayFormat()->Kind = fkNumeric;
        m->DisplayFormat()->FormatStr = QString::fromLatin1(formats[i]);
    }
    const QString dump = f.dump();
    plat::FormatSettings() = saved;
    const char* expected[] = {"2.68 1.01 1,234.57", "2.68 1.01 1234.57", "2.68 1.01 1,234.57"};
    for (int i = 0; i < 3; ++i) {
        QStringList printed;
        for (const QString& l : objectLines(dump, 1, QStringLiteral("Cena%1").arg(i)))
            printed << l.section(u'"', 1, 1);
        EXPECT_EQ(printed.join(u' ').toStdString(), expected[i]) << formats[i];
    }
}

namespace {

// Two subreports side by side below a page header of 20 pixels: a plain
// one, printed first, with rows of 40 pixels that run onto the second page
// (eight on the first: 20 + 8 × 40 = 340), and one whose rows come in
// blocks that must stay together; its last block does not fit on the
// first page and moves. By default the plain one stands at X 0 and the
// kept one at X 180.
struct BesideFixture : Fixture {
    long double keptX = 180;
    TzdReportPage* kept = nullptr;

    explicit BesideFixture(int Columns = 1, long double PlainX = 0, long double KeptX = 180)
        : keptX(KeptX)
    {
        if (Columns > 1)
            page->SetColumns(Columns);
        band<TzdPageHeader>(QStringLiteral("PageHeader1"), 0, 20);
        auto* host = band<TzdMasterData>(QStringLiteral("MasterData1"), 30, 20);
        host->SetRowCount(1);
        auto* plain = addPage(QStringLiteral("PagePlain"));
        subreport(host, plain, PlainX, 0, QStringLiteral("SubPlain"))->PrintOnParent = false;
        auto* plainRows = band<TzdMasterData>(QStringLiteral("PlainRows"), 0, 40, plain);
        plainRows->SetRowCount(Columns > 1 ? 20 : 12);
        memo(plainRows, QStringLiteral("PlainText"), 0, 0, 80, 40, QStringLiteral("L[Line]"));
        kept = addPage(QStringLiteral("PageKept"));
        subreport(host, kept, KeptX, 0, QStringLiteral("SubKept"))->PrintOnParent = false;
    }

    // A row of 50 pixels kept with its child of 50.
    void keptRows(int Count)
    {
        auto* rows = band<TzdMasterData>(QStringLiteral("KeptRows"), 0, 50, kept);
        rows->SetRowCount(Count);
        rows->KeepChild = true;
        memo(rows, QStringLiteral("KeptText"), 0, 0, 80, 50, QStringLiteral("R[Line]"));
        rows->SetChild(band<TzdChild>(QStringLiteral("KeptChild"), 100, 50, kept));
    }
};

// Left and top of every object named Name on page Page: "left,top ...".
std::string placesOf(const QString& Dump, int Page, const QString& Name)
{
    QStringList out;
    for (const QString& l : objectLines(Dump, Page, Name))
        out << l.section(u' ', 4, 4) + u',' + l.section(u' ', 5, 5);
    return out.join(u' ').toStdString();
}

} // namespace

// A kept row of a subreport printed beside another moves to the next page
// in its own subreport's place: at the subreport's X, below the page
// header, and what follows it continues right under it, whatever the other
// subreport already printed on that page (also when the kept one stands at
// the page's left edge).
TEST(EngineFaults, KeptRowOfASubreportBesideAnotherMovesInItsOwnPlace)
{
    for (const auto& [plainX, keptX] : {std::pair{0, 180}, std::pair{180, 0}}) {
        SCOPED_TRACE("kept rows at X " + std::to_string(keptX));
        BesideFixture f(1, plainX, keptX);
        f.keptRows(4);
        const QString dump = f.dump();
        ASSERT_EQ(f.store()->GetPageCount(), 2) << dump.toStdString();
        const std::string p = std::to_string(plainX) + ".00,", k = std::to_string(keptX) + ".00,";
        EXPECT_EQ(placesOf(dump, 2, QStringLiteral("PlainRows")),
                  p + "20.00 " + p + "60.00 " + p + "100.00 " + p + "140.00");
        // Row 4 starts at 320 and fits; its child (370 to 420) does not.
        EXPECT_EQ(placesOf(dump, 1, QStringLiteral("KeptRows")), k + "20.00 " + k + "120.00 " + k + "220.00");
        EXPECT_EQ(placesOf(dump, 2, QStringLiteral("KeptRows")), k + "20.00") << dump.toStdString();
        EXPECT_EQ(placesOf(dump, 2, QStringLiteral("KeptChild")), k + "70.00") << dump.toStdString();
    }
}

// The same on a page of two columns: the block moves to the second column
// first, and from the last column to the next page, into the subreport's
// place in the first column.
TEST(EngineFaults, KeptRowOfASubreportOnATwoColumnPageMovesInItsOwnPlace)
{
    for (const auto& [plainX, keptX] : {std::pair{0, 180}, std::pair{180, 0}}) {
        SCOPED_TRACE("kept rows at X " + std::to_string(keptX));
        BesideFixture f(2, plainX, keptX);
        f.keptRows(7);
        const QString dump = f.dump();
        ASSERT_EQ(f.store()->GetPageCount(), 2) << dump.toStdString();
        EXPECT_EQ(objectLines(dump, 2, QStringLiteral("PlainRows")).size(), 4u);
        const std::string k = std::to_string(keptX) + ".00,";
        const std::string k2 = QString::number(double(keptX + 50 * zd01cm), 'f', 2).toStdString() + ",";
        EXPECT_EQ(placesOf(dump, 1, QStringLiteral("KeptRows")),
                  k + "20.00 " + k + "120.00 " + k + "220.00 " + k2 + "20.00 " + k2 + "120.00 " + k2 + "220.00")
            << dump.toStdString();
        EXPECT_EQ(placesOf(dump, 1, QStringLiteral("KeptChild")),
                  k + "70.00 " + k + "170.00 " + k + "270.00 " + k2 + "70.00 " + k2 + "170.00 " + k2 + "270.00");
        EXPECT_EQ(placesOf(dump, 2, QStringLiteral("KeptRows")), k + "20.00") << dump.toStdString();
        EXPECT_EQ(placesOf(dump, 2, QStringLiteral("KeptChild")), k + "70.00") << dump.toStdString();
    }
}

// A group kept together in a subreport beside another moves the same way.
TEST(EngineFaults, KeptGroupOfASubreportBesideAnotherMovesInItsOwnPlace)
{
    BesideFixture f;
    auto* ds = new zdtool::RowsDataSet(&f.host, QStringLiteral("Groups"));
    f.report.DataSets()->AddDataSet(ds);
    ds->Fields = {QStringLiteral("G"), QStringLiteral("N")};
    for (int i = 1; i <= 9; ++i)
        ds->Rows.push_back({QVariant(QString(QChar(u'A' + (i - 1) / 3))), QVariant(i)});
    auto* header = f.band<TzdGroupHeader>(QStringLiteral("KeptGroup"), 0, 20, f.kept);
    header->Condition = QStringLiteral("Groups.\"G\"");
    header->KeepTogether = true;
    f.memo(header, QStringLiteral("GroupText"), 0, 0, 80, 20, QStringLiteral("[Groups.\"G\"]"));
    auto* rows = f.band<TzdMasterData>(QStringLiteral("KeptRows"), 40, 40, f.kept);
    rows->SetDataSet(ds);
    f.memo(rows, QStringLiteral("KeptText"), 0, 0, 80, 40, QStringLiteral("[Groups.\"N\"]"));
    const QString dump = f.dump();
    ASSERT_EQ(f.store()->GetPageCount(), 2) << dump.toStdString();
    // Groups of a header and three rows (140 pixels) from 20: the third one
    // (300 to 440) does not fit.
    EXPECT_EQ(placesOf(dump, 1, QStringLiteral("KeptGroup")), "180.00,20.00 180.00,160.00");
    EXPECT_EQ(placesOf(dump, 2, QStringLiteral("KeptGroup")), "180.00,20.00") << dump.toStdString();
    EXPECT_EQ(placesOf(dump, 2, QStringLiteral("KeptRows")),
              "180.00,40.00 180.00,80.00 180.00,120.00")
        << dump.toStdString();
}

// Alone on a page of two columns, a kept row leaving the last column
// starts the next page at the left edge, below the page header.
TEST(EngineFaults, KeptRowLeavingTheLastColumnStartsTheNextPage)
{
    Fixture f;
    f.page->SetColumns(2);
    f.band<TzdPageHeader>(QStringLiteral("PageHeader1"), 0, 20);
    auto* rows = f.band<TzdMasterData>(QStringLiteral("Rows"), 30, 50);
    rows->SetRowCount(7);
    rows->KeepChild = true;
    rows->SetChild(f.band<TzdChild>(QStringLiteral("RowChild"), 100, 50));
    const QString dump = f.dump();
    ASSERT_EQ(f.store()->GetPageCount(), 2) << dump.toStdString();
    EXPECT_EQ(objectLines(dump, 1, QStringLiteral("Rows")).size(), 6u);
    EXPECT_EQ(placesOf(dump, 2, QStringLiteral("Rows")), "0.00,20.00");
    EXPECT_EQ(placesOf(dump, 2, QStringLiteral("RowChild")), "0.00,70.00");
}

// A kept row moving from the second to the third column of a page leaves
// the column footer right under what stays in the second column, not at
// the bottom of the first.
TEST(EngineFaults, ColumnFooterUnderAColumnAKeptRowLeft)
{
    Fixture f;
    f.page->SetColumns(3);
    f.band<TzdColumnFooter>(QStringLiteral("ColumnFooter1"), 350, 20);
    auto* tall = f.band<TzdMasterData>(QStringLiteral("Tall"), 30, 110);
    tall->SetRowCount(3);
    auto* rows = f.band<TzdMasterData>(QStringLiteral("Rows"), 150, 50);
    rows->SetRowCount(5);
    rows->KeepChild = true;
    rows->SetChild(f.band<TzdChild>(QStringLiteral("RowChild"), 250, 50));
    const QString dump = f.dump();
    ASSERT_EQ(f.store()->GetPageCount(), 1) << dump.toStdString();
    // The first column ends at 330 (three rows of 110); the second holds
    // three rows with their children (0 to 300): the fourth row's child
    // would end at 400, below the footer's 357.95, and both move on.
    const std::string x2 = QString::number(double(100 * zd01cm / 3), 'f', 2).toStdString();
    const std::string x3 = QString::number(double(200 * zd01cm / 3), 'f', 2).toStdString();
    EXPECT_EQ(placesOf(dump, 1, QStringLiteral("Rows")),
              x2 + ",0.00 " + x2 + ",100.00 " + x2 + ",200.00 " + x3 + ",0.00 " + x3 + ",100.00")
        << dump.toStdString();
    EXPECT_EQ(placesOf(dump, 1, QStringLiteral("ColumnFooter1")),
              "0.00,330.00 " + x2 + ",300.00 " + x3 + ",200.00")
        << dump.toStdString();
}

// A header re-printed on every page and kept with its first row travels
// with the row when the row moves: the new page shows it once, in the
// subreport's place, and the rows continue under it.
TEST(EngineFaults, KeptHeaderOfASubreportBesideAnotherPrintsOnceOnTheNextPage)
{
    BesideFixture f;
    // The left rows end at 340 on the first page (20 + 8 × 40).
    auto* first = f.band<TzdMasterData>(QStringLiteral("KeptFirst"), 0, 40, f.kept);
    first->SetRowCount(7);
    auto* header = f.band<TzdHeader>(QStringLiteral("KeptHeader"), 50, 40, f.kept);
    header->ReprintOnNewPage = true;
    auto* rows = f.band<TzdMasterData>(QStringLiteral("KeptRows"), 100, 50, f.kept);
    rows->SetRowCount(2);
    rows->KeepHeader = true;
    const QString dump = f.dump();
    ASSERT_EQ(f.store()->GetPageCount(), 2) << dump.toStdString();
    // The header (300 to 340) is printed; its first row (340 to 390) does not fit.
    EXPECT_EQ(placesOf(dump, 1, QStringLiteral("KeptHeader")), "") << dump.toStdString();
    EXPECT_EQ(placesOf(dump, 2, QStringLiteral("KeptHeader")), "180.00,20.00") << dump.toStdString();
    EXPECT_EQ(placesOf(dump, 2, QStringLiteral("KeptRows")), "180.00,60.00 180.00,110.00");
}
