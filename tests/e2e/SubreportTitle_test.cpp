// A subreport on the report title lists every record, as it does on a data
// band: a data file of five records opened in the main window, Ctrl+P, the
// template picked in the report list and printed; poppler reads the codes
// back from the captured job, in the order of the records.

#include "ReportListSession.h"

using namespace e2etest;

namespace {

// Each row names its test through subreportCaseName, puts its host class name into the template as
// the tag of the first page's band, and sets the subreport's PrintOnParent from onParent.
struct SubreportCase {
    const char* name;
    const char* host; // the band that holds the subreport
    bool onParent;
};

// Each host is tried with PrintOnParent False and True, so the title is held to what the data band
// prints under the same two settings.
const SubreportCase kSubreportCases[] = {
    {"TitleBelow", "TzdReportTitle", false},
    {"TitleOnParent", "TzdReportTitle", true},
    {"DataBandBelow", "TzdMasterData", false},
    {"DataBandOnParent", "TzdMasterData", true},
};

QString subreportTemplate(const SubreportCase& c)
{
    const QString host = QString::fromLatin1(c.host);
    // A data band of one row of its own.
    const QString binding = host == u"TzdMasterData" ? QStringLiteral(" RowCount=\"1\"") : QString();
    // The three arguments fill %1, %2 and %3 in one pass, and %1 is both the opening and the
    // closing tag. Page2's band has RowCount 0 and is bound to zdDBDataset1, so it prints the kod
    // field of each record.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<TzdReport ScriptLanguage=\"PascalScript\" ReportOptions.Name=\"Seznam zboží\">\n"
               "<Datasets>\n<item DataSet=\"zdDBDataset1\" DataSetName=\"zdDBDataset1\"/>\n</Datasets>\n"
               "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" "
               "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n"
               "<%1 Name=\"Hlava\" Left=\"0\" Top=\"20\" Width=\"718.11\" Height=\"120\"%2>\n"
               "<TzdMemoView Name=\"Nadpis\" Left=\"0\" Top=\"0\" Width=\"300\" Height=\"20\" Text=\"Seznam zboží\"/>\n"
               "<TzdSubreport Name=\"Subreport1\" Left=\"0\" Top=\"20\" Width=\"300\" Height=\"20\" Page=\"Page2\" "
               "PrintOnParent=\"%3\"/>\n"
               "</%1>\n</TzdReportPage>\n"
               "<TzdReportPage Name=\"Page2\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" "
               "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n"
               "<TzdMasterData Name=\"Polozky\" Left=\"0\" Top=\"20\" Width=\"718.11\" Height=\"18\" "
               "DataSetName=\"zdDBDataset1\" RowCount=\"0\">\n"
               "<TzdMemoView Name=\"Kod\" Left=\"0\" Top=\"0\" Width=\"300\" Height=\"18\" "
               "Text=\"[zdDBDataset1.&#34;kod&#34;]\"/>\n"
               "</TzdMasterData>\n</TzdReportPage>\n</TzdReport>\n")
        .arg(host, binding, c.onParent ? QStringLiteral("True") : QStringLiteral("False"));
}

class SubreportOnItsBand : public ReportListSession, public ::testing::WithParamInterface<SubreportCase> {
protected:
    // Only pdftotext is listed, the one tool this test runs on the job.
    QStringList readers() const override { return {QStringLiteral("pdftotext")}; }

    void SetUp() override
    {
        ReportListSession::SetUp();
        // Setup stops after a skip or fatal failure in the base class, so the template and data
        // file are written only into a ready session.
        if (IsSkipped() || HasFatalFailure())
            return;
        writeTemplate(QStringLiteral("Seznam.zd3"), subreportTemplate(GetParam()));
        if (HasFatalFailure())
            return;
        newFile("seznam.xml");
        // records() gives the five codes both here and in the expected text, so the order they are
        // added in is the order the printout must show.
        for (const QString& code : records())
            addRecord(code, QStringLiteral("Zboží"));
        ASSERT_EQ(table().RecordCount(), 5);
    }

    static QStringList records()
    {
        return {QStringLiteral("KOD-1"), QStringLiteral("KOD-2"), QStringLiteral("KOD-3"), QStringLiteral("KOD-4"),
                QStringLiteral("KOD-5")};
    }
};

TEST_P(SubreportOnItsBand, PrintsEveryRecord)
{
    // printDialogOk answers the print dialog with OK. The captured job's file is in dataFile.
    const printtest::CapturedJob job = printFromTheList(QStringLiteral("Seznam.zd3"), printDialogOk());
    const zdtest::ToolResult text =
        zdtest::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), job.dataFile, QStringLiteral("-")});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    QStringList printed;
    // Keeping only words that start with "KOD-" drops the heading. For example, "Seznam zboží
    // KOD-1 KOD-2" yields KOD-1 and KOD-2.
    for (const QString& word : QString::fromUtf8(text.out).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (word.startsWith(u"KOD-"))
            printed << word;
    // Joining both lists checks count and order at once. A missing, repeated or swapped record
    // changes the string.
    EXPECT_EQ(printed.join(u' ').toStdString(), records().join(u' ').toStdString()) << text.out.toStdString();
}

std::string subreportCaseName(const ::testing::TestParamInfo<SubreportCase>& info)
{
    return info.param.name;
}

// The suite's test names end in each case's name, for example PrintsEveryRecord/TitleBelow.
INSTANTIATE_TEST_SUITE_P(Hosts, SubreportOnItsBand, ::testing::ValuesIn(kSubreportCases), subreportCaseName);

} // namespace
