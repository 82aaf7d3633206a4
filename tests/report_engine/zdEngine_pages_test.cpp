// Runs, passes, page breaks with headers and footers, empty data and the
// band tree.

#include "EngineFixture.h"

#include "Metafile.h"
#include "zdRes.h"

#include <cmath>

using namespace enginetest;

namespace {

// Heights in pixels: kHeader and kFooter are the page header and footer heights that listing gives
// its bands, and kRow is the master band's height.
constexpr long double kHeader = 20, kFooter = 20, kRow = 25;

// Page header with the page number, page footer with the logical page of the
// total, a master band of Count rows from a dataset.
void listing(Fixture& f, int Count, const QString& FooterText = QStringLiteral("[Page]/[TotalPages]"))
{
    // The header memo spans the whole band, so each page's first row can only start at kHeader.
    f.memo(f.band<TzdPageHeader>(QStringLiteral("PageHeader1"), 0, kHeader), QStringLiteral("Head"), 0, 0, 200,
           kHeader, QStringLiteral("Strana [Page#]"));
    // FooterText defaults to page number over total; the total-page tests pass other tag forms
    // here to compare single and double passes.
    f.memo(f.band<TzdPageFooter>(QStringLiteral("PageFooter1"), 300, kFooter), QStringLiteral("Foot"), 0, 0, 200,
           kFooter, FooterText);
    // The master band takes its rows from a dataset of Count rows, so Count 0 leaves it with
    // nothing to print.
    auto* data = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 100, kRow);
    data->SetDataSet(f.rows(QStringLiteral("Rows"), Count));
    f.memo(data, QStringLiteral("Row"), 0, 0, 200, kRow, QStringLiteral("[Rows.\"N\"]"));
}

// Rows printed on each page, from the dump.
std::vector<int> rowsPerPage(const QString& Dump)
{
    // One counter per page: a "page " line opens a new one and each line naming MasterData1 adds
    // to the last, so the dump must open with a page line before any band line; three pages of 13,
    // 13 and 4 rows give {13, 13, 4}.
    std::vector<int> out;
    for (const QString& l : linesWith(Dump, QString())) {
        if (l.startsWith(u"page "))
            out.push_back(0);
        else if (l.contains(u" MasterData1 "))
            ++out.back();
    }
    return out;
}

} // namespace

TEST(EnginePages, BreaksWhereTheRowsNoLongerFitBetweenHeaderAndFooter)
{
    Fixture f;
    listing(f, 30);
    const QString dump = f.dump();
    // Rows that fit between header and footer, rounded down: 13 rows take 325 pixels and a
    // fourteenth would need 350, so 30 rows break as 13, 13 and 4.
    const int perPage = int(std::floor(double((kPageHeight - kHeader - kFooter) / kRow)));
    ASSERT_EQ(perPage, 13);
    EXPECT_EQ(rowsPerPage(dump), (std::vector<int>{13, 13, 4}));
    // The footer still prints once on the last page, which the four rows leave mostly empty.
    EXPECT_EQ(objectLines(dump, 3, QStringLiteral("Foot")).size(), 1);
    // A single pass does not know the total yet.
    EXPECT_TRUE(dump.contains(QStringLiteral("\"3/0\"")));
    expectGolden(QStringLiteral("page_breaks"), dump);
}

TEST(EnginePages, DoublePassKnowsTheTotalOnEveryPageAndBreaksAlike)
{
    Fixture single;
    listing(single, 30);
    const QString once = single.dump();
    Fixture twice;
    // Only this fixture uses [Page#] and a double pass; its breaks are compared with the
    // single-pass layout to show the first pass's numbering leaves the layout alone.
    listing(twice, 30, QStringLiteral("[Page#]/[TotalPages]"));
    twice.report.EngineOptions()->DoublePass = true;
    const QString dump = twice.dump();
    EXPECT_EQ(rowsPerPage(dump), rowsPerPage(once));
    EXPECT_EQ(twice.engine()->TotalPages, 3);
    // The footer's last word on each of the three pages is its quoted text, expected as "1/3",
    // "2/3" and "3/3".
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(objectLines(dump, p, QStringLiteral("Foot")).value(0).section(u' ', -1),
                  QStringLiteral("\"%1/3\"").arg(p));
    expectGolden(QStringLiteral("double_pass"), dump);
}

// A single pass knows no total while it prepares: [TotalPages#] stays a tag
// in the prepared text and the page count goes in when the page is drawn.
TEST(EnginePages, SinglePassFillsTheTotalWhenThePageIsDrawn)
{
    Fixture f;
    // [TotalPages#] instead of [TotalPages], so the prepared text keeps the tag and the drawing
    // fills it in.
    listing(f, 30, QStringLiteral("[Page#]/[TotalPages#]"));
    const QString dump = f.dump();
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(objectLines(dump, p, QStringLiteral("Foot")).value(0).section(u' ', -1),
                  QStringLiteral("\"%1/[TotalPages#]\"").arg(p));
    // Each page is drawn at scale 1 with no offset into a metafile; its text items are read only
    // after the canvas's block has closed.
    for (int p = 0; p < 3; ++p) {
        plat::TMetafile drawn;
        {
            plat::TMetafileCanvas canvas(drawn);
            f.store()->DrawPage(p, &canvas, 1, 1, 0, 0);
        }
        QStringList texts;
        for (const plat::TMetafileTextItem& t : drawn.TextItems())
            texts << t.text;
        EXPECT_TRUE(texts.contains(QStringLiteral("%1/3").arg(p + 1))) << texts.join(u'|').toStdString();
    }
}

TEST(EnginePages, EmptyDataPrintsAPageOnlyWithPrintIfEmpty)
{
    // With zero rows the page prints only when PrintIfEmpty is set; the golden file is checked
    // only then, since the other case leaves no page to dump.
    for (const bool printIfEmpty : {true, false}) {
        Fixture f;
        listing(f, 0);
        f.page->PrintIfEmpty = printIfEmpty;
        ASSERT_TRUE(f.prepare());
        EXPECT_EQ(f.store()->GetPageCount(), printIfEmpty ? 1 : 0) << printIfEmpty;
        if (printIfEmpty)
            expectGolden(QStringLiteral("empty_data"), zdtool::dumpPages(*f.store()));
    }
}

TEST(EnginePages, PreparingTwiceGivesTheSameFile)
{
    // Two runs on one fixture with a double pass must write byte-identical prepared files, so
    // nothing from the first run may leak into the second.
    Fixture f;
    listing(f, 30);
    f.report.EngineOptions()->DoublePass = true;
    ASSERT_TRUE(f.prepare());
    const QByteArray first = f.zp3();
    ASSERT_TRUE(f.prepare());
    EXPECT_EQ(f.zp3(), first);
}

// A text of a data field prints the field's value; its prepared copies, and
// the pages of a saved prepared report, keep the value only and are bound to
// no dataset, while the template keeps its binding.
TEST(EnginePages, PreparedTextsOfADataFieldKeepTheValueAndNoBinding)
{
    Fixture f;
    auto* data = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 0, kRow);
    zdtool::RowsDataSet* rows = f.rows(QStringLiteral("Rows"), 3);
    data->SetDataSet(rows);
    // The memo's text is empty, so anything it prints comes from its dataset and field binding.
    TzdMemoView* field = f.memo(data, QStringLiteral("Field"), 0, 0, 200, kRow, QString());
    field->SetDataSet(rows);
    field->SetDataField(QStringLiteral("Amount"));
    ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();

    // The report reads itself back after the run: its objects are new.
    auto* kept = dynamic_cast<TzdMemoView*>(f.report.FindObject(QStringLiteral("Field")));
    ASSERT_NE(kept, nullptr);
    // The reloaded template object still points at the same dataset and field.
    EXPECT_EQ(kept->DataSet(), rows);
    EXPECT_EQ(kept->DataField(), QStringLiteral("Amount"));
    TzdPreviewPages* store = f.store();
    // The single source page that the store keeps for the prepared pages holds a copy of the memo
    // with every binding cleared.
    ASSERT_EQ(store->SourcePageCount(), 1);
    auto* copy = dynamic_cast<TzdMemoView*>(store->SourcePage(0)->FindObject(QStringLiteral("Field")));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->DataSet(), nullptr);
    EXPECT_EQ(copy->DataSetName(), QString());
    EXPECT_EQ(copy->DataField(), QString());

    ASSERT_EQ(store->GetPageCount(), 1);
    QStringList texts;
    // Every memo on the prepared page must be a plain text; the three rows print 10, 20 and 30 in
    // order.
    for (TzdComponent* c : store->GetPage(0)->AllObjects())
        if (auto* m = dynamic_cast<TzdMemoView*>(c)) {
            EXPECT_FALSE(m->IsDataField()) << m->Name().toStdString();
            EXPECT_TRUE(m->DataSetName().isEmpty()) << m->Name().toStdString();
            texts << m->Text().trimmed();
        }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")}));
    const QByteArray zp3 = f.zp3();
    // Only the first memo element in the saved file is checked, from its tag up to the first '>'
    // that closes its attributes.
    const qsizetype at = zp3.indexOf("<TzdMemoView ");
    ASSERT_GE(at, 0) << zp3.toStdString();
    const QByteArray source = zp3.mid(at, zp3.indexOf('>', at) - at);
    EXPECT_FALSE(source.contains("DataField=")) << source.toStdString();
    EXPECT_FALSE(source.contains("DataSetName=")) << source.toStdString();
}

TEST(EnginePages, TitleAndSummaryPrintOnceAroundTheRows)
{
    Fixture f;
    // Fourteen rows are more than the thirteen a page holds, so the summary lands on page 2 while
    // the title stays on page 1.
    listing(f, 14);
    f.memo(f.band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 30, 30), QStringLiteral("Title"), 0, 0, 200, 30,
           QStringLiteral("Nadpis"));
    f.memo(f.band<TzdReportSummary>(QStringLiteral("ReportSummary1"), 200, 30), QStringLiteral("Sum"), 0, 0, 200, 30,
           QStringLiteral("Konec"));
    const QString dump = f.dump();
    EXPECT_EQ(objectLines(dump, 1, QStringLiteral("ReportTitle1")).size(), 1);
    EXPECT_EQ(objectLines(dump, 2, QStringLiteral("ReportSummary1")).size(), 1);
    expectGolden(QStringLiteral("title_summary"), dump);
}

TEST(EnginePages, BandTreeErrorsStopTheRunWithTheirTexts)
{
    // Each case builds an invalid band layout; key names the resource text of the expected error
    // and band is the name that follows it after one space.
    struct Case {
        const char* name;
        std::function<void(Fixture&)> build;
        const char* key;
        const char* band;
    };
    const std::vector<Case> cases{
        {"header away from its data band",
         [](Fixture& f) {
             f.band<TzdHeader>(QStringLiteral("Header1"), 10, 10);
             f.band<TzdMasterData>(QStringLiteral("MasterData1"), 30, 10)->SetRowCount(2);
             f.band<TzdFooter>(QStringLiteral("Footer1"), 50, 10);
             f.band<TzdFooter>(QStringLiteral("Footer2"), 70, 10);
         },
         "enUnconnHeader", "Footer2"},
        {"detail two levels below its master", [](Fixture& f) {
             f.band<TzdMasterData>(QStringLiteral("MasterData1"), 10, 10)->SetRowCount(2);
             f.band<TzdSubdetailData>(QStringLiteral("SubdetailData1"), 30, 10)->SetRowCount(2);
         },
         "enBandPos", "SubdetailData1"},
        {"group footer without header", [](Fixture& f) {
             f.band<TzdMasterData>(QStringLiteral("MasterData1"), 10, 10)->SetRowCount(2);
             f.band<TzdGroupFooter>(QStringLiteral("GroupFooter1"), 30, 10);
         },
         "enUnconnGFooter", "GroupFooter1"},
        {"group header without data band", [](Fixture& f) {
             f.band<TzdGroupHeader>(QStringLiteral("GroupHeader1"), 30, 10);
         },
         "enUnconnGroup", "GroupHeader1"},
    };
    for (const Case& c : cases) {
        Fixture f;
        c.build(f);
        QStringList errors;
        EXPECT_FALSE(f.prepare(&errors)) << c.name;
        // The error text is the resource message, a space and the band's name.
        const QString expected =
            zdGetResources()->GetText(QString::fromLatin1(c.key)) + u' ' + QString::fromLatin1(c.band);
        EXPECT_TRUE(errors.contains(expected)) << c.name << ": " << errors.join(u'|').toStdString();
        // A refused band tree must stop the run before any page is stored.
        EXPECT_EQ(f.store()->GetPageCount(), 0) << c.name;
    }
}

TEST(EnginePages, SameDataSetOnReportAndPageIsRefused)
{
    Fixture f;
    listing(f, 3);
    auto* ds = f.rows(QStringLiteral("Other"), 2);
    // One dataset object set on both the report and its page must be refused with this exact
    // message.
    f.report.SetDataSet(ds);
    f.page->SetDataSet(ds);
    QStringList errors;
    EXPECT_FALSE(f.prepare(&errors));
    EXPECT_TRUE(errors.contains(QStringLiteral("Cannot use the same dataset for Report.DataSet and Page.DataSet")));
}

TEST(EnginePages, TwoBandsAtOneTopLeaveTheSecondOutWithoutError)
{
    Fixture f;
    f.band<TzdMasterData>(QStringLiteral("MasterData1"), 10, 10)->SetRowCount(2);
    // Tops 0.001 apart count as one top here: the second band prints no row, and the run still
    // succeeds.
    f.band<TzdMasterData>(QStringLiteral("MasterData2"), 10.001L, 10)->SetRowCount(2);
    const QString dump = f.dump();
    EXPECT_EQ(objectLines(dump, 1, QStringLiteral("MasterData1")).size(), 2);
    EXPECT_TRUE(objectLines(dump, 1, QStringLiteral("MasterData2")).isEmpty());
}

TEST(EnginePages, AHeaderPrintedAgainOnANewPageSaysSoInItsOverflow)
{
    Fixture f;
    listing(f, 30);
    // A header reprinted on each new page, whose memo shows its own Overflow flag.
    auto* header = f.band<TzdHeader>(QStringLiteral("Header1"), 60, kRow);
    header->ReprintOnNewPage = true;
    f.memo(header, QStringLiteral("Again"), 0, 0, 200, kRow, QStringLiteral("[Header1.Overflow]"));
    const QString dump = f.dump();
    QStringList again;
    // The quoted text of the memo on each page: False on the first print and True on each reprint
    // after a break.
    for (int page = 1; page <= 3; ++page)
        again << objectLines(dump, page, QStringLiteral("Again")).join(u'|').section(u'"', 1, 1);
    EXPECT_EQ(again, (QStringList{"False", "True", "True"}));
    // The report reloads itself after the run: the band is looked up.
    auto* reloaded = dynamic_cast<TzdBand*>(f.report.FindObject(QStringLiteral("Header1")));
    ASSERT_NE(reloaded, nullptr);
    // The template reloaded after the run has Overflow cleared, whatever the last reprint set.
    EXPECT_FALSE(reloaded->Overflow);
}

// The page operations that scripts call need a page being built: before the
// first page (the main block, OnStartReport) and after the run, when the
// pages the engine knew are gone with the report's reloaded copy, they
// raise instead of reaching a page that is not there.
TEST(EnginePages, PageOperationsWithoutAPageRaise)
{
    Fixture f;
    f.memo(f.band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 0, 60), QStringLiteral("Title"), 0, 0, 300, 60,
           QStringLiteral("-"));
    // OnStartReport names the script procedure Started, which calls FreeSpace and then writes the
    // collected messages into the title memo.
    f.report.OnStartReport = QStringLiteral("Started");
    // Each failing call adds its exception message and a '|' to s, so the title text shows which
    // calls raised and in what order.
    f.report.ScriptText()->SetText(QStringLiteral(
        "var s: String;\n"
        "procedure Call(n: Integer);\n"
        "begin\n"
        "  try\n"
        "    case n of\n"
        "      1: Engine.NewPage;\n"
        "      2: Engine.NewColumn;\n"
        "      3: Engine.ShowBand(ReportTitle1);\n"
        "      4: Engine.FreeSpace;\n"
        "    end;\n"
        "  except\n"
        "    s := s + ExceptionMessage + '|';\n"
        "  end;\n"
        "end;\n"
        "procedure Started(Sender: TObject);\n"
        "begin\n"
        "  Call(4); Title.Text := s;\n"
        "end;\n"
        "begin\n"
        "  s := ''; Call(1); Call(2); Call(3);\n"
        "end."));
    ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    // The title memo holds the three main-block messages before the OnStartReport one, so the main
    // block runs before OnStartReport.
    EXPECT_EQ(linesWith(zdtool::dumpPages(*f.store()), QStringLiteral("1 b1/m1")),
              QStringList{QStringLiteral("1 b1/m1 TzdMemoView Title 0.00 0.00 300.00 60.00 \""
                                         "Cannot call NewPage before the engine has started a page|"
                                         "Cannot call NewColumn before the engine has started a page|"
                                         "Cannot call ShowBand before the engine has started a page|"
                                         "Cannot call FreeSpace before the engine has started a page|\"")});
    // After the run the engine's page is gone, so FreeSpace called directly raises
    // EInvalidOperation as well.
    EXPECT_THROW(f.engine()->FreeSpace(), plat::EInvalidOperation) << "after the run";
}
