// The shell driver: zdreport prepare over a saved template and a data packet.

#include "EngineFixture.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace enginetest;

namespace {

// A data packet of the record table with Count records.
QByteArray packet(int Count)
{
    QByteArray rows;
    for (int i = 1; i <= Count; ++i)
        rows += "<ROW id=\"" + QByteArray::number(i) + "\" kod=\"K" + QByteArray::number(i * 7) + "\"/>";
    // Each row's kod is "K" followed by seven times its id, so record 3 carries K21 and record 25
    // carries K175; the tests look for these texts in the dump. With Count 0 the ROWDATA element
    // stays empty.
    return "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
           "<FIELD attrname=\"id\" fieldtype=\"i4\"/><FIELD attrname=\"kod\" fieldtype=\"string\" WIDTH=\"50\"/>"
           "</FIELDS><PARAMS/></METADATA><ROWDATA>"
           + rows + "</ROWDATA></DATAPACKET>";
}

// Both streams are kept as raw bytes; a test that needs text decodes them itself, as the script
// message test does with the local 8-bit encoding.
struct ToolRun {
    int exitCode;
    QByteArray out, err;
};

// "prepare" is always put before the given arguments, so callers pass only the template and
// options; the wait has no timeout (-1) and the exit code is read only after it.
ToolRun zdreport(const QStringList& Args)
{
    QProcess p;
    p.start(QStringLiteral(SORVAMET_BIN_DIR "/zdreport"), QStringList{QStringLiteral("prepare")} + Args);
    p.waitForFinished(-1);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace

TEST(ZdreportPrepare, PreparesTheRecordTableTwiceIntoTheSameFile)
{
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("labels.zd3"));
    const QString data = dir.filePath(QStringLiteral("data.xml"));
    {
        // The Fixture lives only inside this block; the tool sees nothing of it but the saved
        // template file.
        Fixture f;
        f.memo(f.band<TzdPageHeader>(QStringLiteral("PageHeader1"), 0, 20), QStringLiteral("Head"), 0, 0, 200, 20,
               QStringLiteral("Strana [Page#]"));
        auto* band = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 40, 30);
        band->SetDataSetName(QStringLiteral("zdDBDataset1"));
        f.memo(band, QStringLiteral("Code"), 0, 0, 200, 30, QStringLiteral("[zdDBDataset1.\"kod\"]"));
        // This call is the difference from the next test's template, whose plain run without it
        // fails.
        f.namesRecordTable();
        f.report.SaveToFile(templ);
    }
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(packet(25));
    file.close();
    // Both runs get the same template, data and clock value, so the byte comparison of a.zp3 and
    // b.zp3 at the end has identical input.
    const QStringList common{templ, QStringLiteral("--data"), data, QStringLiteral("--clock"),
                             QStringLiteral("2024-05-06T07:08:09")};
    // Only the first run dumps to standard output ("-"); the dump ends with the page count line
    // that is checked below.
    const ToolRun first = zdreport(common + QStringList{QStringLiteral("--zp3"), dir.filePath(QStringLiteral("a.zp3")),
                                                     QStringLiteral("--dump"), QStringLiteral("-")});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // 12 rows of 30 fit under the 20-pixel header (20 + 12 × 30 = 380 > 377.95: 11).
    EXPECT_TRUE(first.out.endsWith("pages: 3\n")) << first.out.toStdString();
    // K175 is record 25 (25 × 7), the last one, so every record reached the output.
    EXPECT_TRUE(first.out.contains("\"K175\"")) << first.out.toStdString();
    const ToolRun second = zdreport(common + QStringList{QStringLiteral("--zp3"), dir.filePath(QStringLiteral("b.zp3"))});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    QFile a(dir.filePath(QStringLiteral("a.zp3"))), b(dir.filePath(QStringLiteral("b.zp3")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    // Two empty files would also compare equal, so the file must hold something before the
    // comparison means anything.
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes, b.readAll());
}

// The tool binds as the report list does and nothing more: a template that
// does not name the record table among its datasets fails as it fails in
// the program, unless the engine's own binding is asked for.
TEST(ZdreportPrepare, ATemplateWithoutItsDatasetFailsAsInTheProgram)
{
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("unnamed.zd3"));
    const QString data = dir.filePath(QStringLiteral("data.xml"));
    {
        Fixture f;
        // The band names zdDBDataset1, but the template never names the record table, unlike the
        // first test.
        auto* band = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 40, 30);
        band->SetDataSetName(QStringLiteral("zdDBDataset1"));
        f.memo(band, QStringLiteral("Code"), 0, 0, 200, 30, QStringLiteral("[zdDBDataset1.\"kod\"]"));
        f.report.SaveToFile(templ);
    }
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(packet(3));
    file.close();
    const ToolRun plain = zdreport({templ, QStringLiteral("--data"), data, QStringLiteral("--dump"), QStringLiteral("-")});
    // Exit code 1 and a message that names the unbound dataset are what the plain run must give.
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_TRUE(plain.err.contains("zdDBDataset1")) << plain.err.toStdString();
    const ToolRun bound = zdreport({templ, QStringLiteral("--data"), data, QStringLiteral("--bind-by-name"),
                                    QStringLiteral("--dump"), QStringLiteral("-")});
    ASSERT_EQ(bound.exitCode, 0) << bound.err.toStdString();
    // K21 is record 3 (3 × 7), the last of the three records, so binding by name fed the whole
    // packet to the band.
    EXPECT_TRUE(bound.out.contains("\"K21\"")) << bound.out.toStdString();
}

// A template the program refuses as it loads is not prepared as an empty
// report: "prepare" fails as "--pdf" does, with the reason, and writes
// nothing.
TEST(ZdreportPrepare, ARefusedTemplateFailsWithTheReason)
{
    QTemporaryDir dir;
    // Each case pairs the template bytes with the reason the tool must print on standard error:
    // one text is one byte over the template text limit, the other is cut off before its closing
    // tags.
    const struct {
        const char* name;
        QByteArray xml;
        QString reason;
    } templates[] = {
        {"long.zd3",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TzdReport><TzdReportPage Name=\"Page1\">"
         "<TzdMemoView Name=\"Memo1\" Text=\"" + QByteArray(zd::kMaxTemplateTextBytes + 1, 'a') +
             "\"/></TzdReportPage></TzdReport>",
         QString::fromUtf8("Šablona obsahuje příliš mnoho textu (21 MB); načíst lze nejvýše 20 MB.")},
        {"cut.zd3", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TzdReport><TzdReportPage Name=\"Page1\">",
         QString::fromUtf8("Neplatný formát souboru")},
    };
    for (const auto& t : templates) {
        const QString templ = dir.filePath(QString::fromLatin1(t.name));
        QFile file(templ);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(t.xml);
        file.close();
        // One output path serves every case and both commands; since each run must leave it
        // absent, a file written by any run would also fail the checks of every later run.
        const QString out = dir.filePath(QStringLiteral("out"));
        // The same template goes through "prepare --zp3" and through "--pdf", whose arguments put
        // the output before the template.
        for (const QStringList& args : {QStringList{QStringLiteral("prepare"), templ, QStringLiteral("--zp3"), out},
                                        QStringList{QStringLiteral("--pdf"), out, templ}}) {
            QProcess p;
            p.start(QStringLiteral(SORVAMET_BIN_DIR "/zdreport"), args);
            ASSERT_TRUE(p.waitForFinished(-1));
            const QString said = QString::fromUtf8(p.readAllStandardError());
            EXPECT_EQ(p.exitCode(), 1) << t.name << ' ' << args[0].toStdString();
            EXPECT_TRUE(said.contains(t.reason)) << t.name << ' ' << said.toStdString();
            // "pages:" is the line a finished preparation prints, as the other tests' endsWith
            // checks show; its absence means nothing was prepared.
            EXPECT_FALSE(p.readAllStandardOutput().contains("pages:")) << t.name << ' ' << args[0].toStdString();
            EXPECT_FALSE(QFile::exists(out)) << t.name << ' ' << args[0].toStdString();
        }
    }
}

TEST(ZdreportPrepare, MissingTemplateFailsWithAMessage)
{
    // Only the template path is given; the check asks just for the tool's "zdreport: " prefix, not
    // for a particular text.
    const ToolRun r = zdreport({QStringLiteral("/nonexistent/x.zd3")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("zdreport: ")) << r.err.toStdString();
}

// The record table's fields reach the report's own expressions: a sum over
// a numeric field of the packet and a field inside a larger expression.
TEST(ZdreportPrepare, SumsAFieldOfTheRecordTableThroughTheReportsExpressions)
{
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("sum.zd3"));
    const QString data = dir.filePath(QStringLiteral("data.xml"));
    {
        Fixture f;
        auto* band = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 40, 10);
        band->SetDataSetName(QStringLiteral("zdDBDataset1"));
        // Angle brackets inside the square brackets hold the field reference; for record 5 the
        // memo reads "10 K35" (5 × 2, then 5 × 7).
        f.memo(band, QStringLiteral("Code"), 0, 0, 200, 10,
               QStringLiteral("[<zdDBDataset1.\"id\"> * 2] [zdDBDataset1.\"kod\"]"));
        // Over the five records: SUM of ids 1 to 5 is 15, COUNT is 5, and MAX of kod is K7,
        // because the strings compare by character and '7' beats the '3' of K35.
        f.memo(f.band<TzdReportSummary>(QStringLiteral("ReportSummary1"), 100, 20), QStringLiteral("Total"), 0, 0,
               200, 20,
               QStringLiteral("[SUM(<zdDBDataset1.\"id\">)] [COUNT(MasterData1)] [MAX(<zdDBDataset1.\"kod\">)]"));
        f.namesRecordTable();
        f.report.SaveToFile(templ);
    }
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(packet(5));
    file.close();
    const ToolRun r = zdreport({templ, QStringLiteral("--data"), data, QStringLiteral("--dump"), QStringLiteral("-")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("\"10 K35\"")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\"15 5 K7\"")) << r.out.toStdString();
}

// A script that shows a message needs the user interface services: the
// tool answers it headless and passes the text on to standard error.
TEST(ZdreportPrepare, AScriptMessageGoesToStandardError)
{
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("message.zd3"));
    {
        Fixture f;
        f.memo(f.band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 0, 20), QStringLiteral("Title"), 0, 0, 200, 20,
               QStringLiteral("Nadpis"));
        // The message holds non-ASCII letters, so the check below also shows how the text is
        // encoded on its way to standard error.
        f.report.ScriptText()->SetText(QStringLiteral("begin\n  ShowMessage('Žluťoučký kůň');\nend."));
        f.report.SaveToFile(templ);
    }
    const ToolRun r = zdreport({templ, QStringLiteral("--dump"), QStringLiteral("-")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Standard error is decoded with the local 8-bit encoding before the search, and the message
    // must carry the "zdreport: " prefix.
    EXPECT_TRUE(QString::fromLocal8Bit(r.err).contains(QStringLiteral("zdreport: Žluťoučký kůň"))) << r.err.toStdString();
    // Only the title band prints, so the report must still finish on one page after the message.
    EXPECT_TRUE(r.out.endsWith("pages: 1\n")) << r.out.toStdString();
}

// A band's handler that divides by zero fails the preparation with the
// error and its line and column inside the handler.
TEST(ZdreportPrepare, AnErrorInAHandlerNamesItsLineAndColumn)
{
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("handler.zd3"));
    const QString data = dir.filePath(QStringLiteral("data.xml"));
    {
        Fixture f;
        auto* band = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 40, 30);
        band->SetDataSetName(QStringLiteral("zdDBDataset1"));
        // The band calls the script function RowBefore before each row is printed.
        band->OnBeforePrint = QStringLiteral("RowBefore");
        f.memo(band, QStringLiteral("Code"), 0, 0, 200, 30, QStringLiteral("[zdDBDataset1.\"kod\"]"));
        f.namesRecordTable();
        f.report.SetScriptLanguage(QStringLiteral("JScript"));
        f.report.ScriptText()->SetText(QStringLiteral("var rows = 0;\n"
                                                      "function RowBefore(Sender)\n"
                                                      "{\n"
                                                      "  rows++;\n"
                                                      "  if (rows == 2) rows = rows div (rows - 2);\n"
                                                      "}"));
        f.report.SaveToFile(templ);
    }
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(packet(3));
    file.close();
    const ToolRun r = zdreport({templ, QStringLiteral("--data"), data, QStringLiteral("--dump"), QStringLiteral("-")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Division by zero 5:18")) << r.err.toStdString();
}

// One program per language over the report adapter's lists (data/probe),
// run in a template prepared as the report list prepares it: every language
// reaches the same constants, enumerations, classes and members, and the
// summary shows the same text.
TEST(ZdreportPrepare, TheReportAdaptersListsAreReachableInEveryLanguage)
{
    struct Language {
        const char* name;
        const char* extension;
    };
    // Each language's program is read from probe.<extension> in the test data folder, and all of
    // them must give the single text in probe.expected.
    const Language languages[] = {
        {"PascalScript", "pas"}, {"C++Script", "cpp"}, {"BasicScript", "bas"}, {"JScript", "js"}};
    const QString folder = QStringLiteral(SORVAMET_TEST_DATA "/probe/");
    QFile expectedFile(folder + QStringLiteral("probe.expected"));
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly));
    // The expected file is trimmed, so a trailing newline in it does not matter; the line taken
    // from the dump carries none, because the output is split on newlines.
    const QByteArray expected = expectedFile.readAll().trimmed();
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data.xml"));
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(packet(3));
    file.close();
    for (const Language& l : languages) {
        // Failures inside the loop carry the language's name.
        SCOPED_TRACE(l.name);
        QFile program(folder + QStringLiteral("probe.") + QLatin1String(l.extension));
        ASSERT_TRUE(program.open(QIODevice::ReadOnly));
        // Each language gets its own template file, named by its extension.
        const QString templ = dir.filePath(QStringLiteral("probe.%1.zd3").arg(QLatin1String(l.extension)));
        {
            Fixture f;
            f.memo(f.band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 0, 20), QStringLiteral("Title1"), 0, 0, 200,
                   20, QStringLiteral("Title"));
            auto* band = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 40, 20);
            band->SetDataSetName(QStringLiteral("zdDBDataset1"));
            band->OnBeforePrint = QStringLiteral("RowBefore");
            f.memo(band, QStringLiteral("Code"), 0, 0, 200, 20, QStringLiteral("[zdDBDataset1.\"kod\"]"));
            auto* summary = f.band<TzdReportSummary>(QStringLiteral("ReportSummary1"), 100, 20);
            summary->OnBeforePrint = QStringLiteral("SummaryBefore");
            // The memo starts as "-"; the text compared below is whatever it shows in the dump
            // after SummaryBefore has run.
            f.memo(summary, QStringLiteral("Summary1"), 0, 0, 360, 20, QStringLiteral("-"));
            f.namesRecordTable();
            f.report.SetScriptLanguage(QLatin1String(l.name));
            f.report.ScriptText()->SetText(QString::fromUtf8(program.readAll()));
            f.report.SaveToFile(templ);
        }
        const ToolRun r = zdreport({templ, QStringLiteral("--data"), data, QStringLiteral("--dump"), QStringLiteral("-")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QByteArray summary;
        // The last dump line holding " Summary1 " wins, cut from its first quote on; if no line
        // matches, summary stays empty and the comparison fails.
        for (const QByteArray& line : r.out.split('\n'))
            if (line.contains(" Summary1 "))
                summary = line.mid(line.indexOf('"'));
        EXPECT_EQ(summary.toStdString(), expected.toStdString());
    }
}
