// A label template whose main block is empty and whose only call of its
// function Znak comes from a memo's expression, [Znak(<Line>)], on a data
// band of three rows: Znak's IIF decides by Znak's local w (v - 2). Picked
// in the report list, previewed with "Náhled" the pages show 2 2 1 without
// an error, in each of the four languages; printed with "Tisk" the job
// holds the same.

#include "ReportListSession.h"
#include "zdClass_memo.h"

using namespace e2etest;

namespace {

// Pairs a script language name with a script written in that language. The three suites below all
// use this type, each with a different script.
struct IifCase {
    const char* language;
    const char* script;
};

// Each script defines Znak with a local w = v - 2 and returns IIF(w > 0, 1, 2). For the rows 1, 2
// and 3, w is -1, 0 and 1, which gives 2, 2 and 1. The PascalScript and C++Script main blocks are
// empty; the BasicScript and JScript scripts have no main block at all.
const IifCase kIifCases[] = {
    {"PascalScript", "function Znak(v: Integer): Integer;\r\nvar w: Integer;\r\nbegin\r\n  w := v - 2;\r\n"
                     "  Result := IIF(w > 0, 1, 2);\r\nend;\r\n\r\nbegin\r\nend."},
    {"C++Script", "int Znak(int v)\r\n{\r\n  int w;\r\n  w = v - 2;\r\n  return IIF(w > 0, 1, 2);\r\n}\r\n\r\n{\r\n}"},
    {"BasicScript", "function Znak(v)\r\n  Dim w\r\n  w = v - 2\r\n  return IIF(w > 0, 1, 2)\r\nend function"},
    {"JScript", "function Znak(v) {\r\n  var w;\r\n  w = v - 2;\r\n  return IIF(w > 0, 1, 2);\r\n}"},
};

// Google Test finds this overload by argument-dependent lookup and prints only the language for a
// failing parameter, so the multi-line script stays out of the message.
void PrintTo(const IifCase& C, std::ostream* Os) { *Os << C.language; }

// Escapes the script for an XML attribute. toHtmlEscaped runs first so that the &#13; and &#10;
// references added next are not escaped again into &amp;#13;. CR and LF are written as references
// because an XML parser turns literal line breaks inside an attribute into spaces.
QString iifTemplate(const IifCase& c)
{
    const QString script = QString::fromLatin1(c.script)
                               .toHtmlEscaped()
                               .replace(QStringLiteral("\r"), QStringLiteral("&#13;"))
                               .replace(QStringLiteral("\n"), QStringLiteral("&#10;"));
    // The report binds no dataset: RowCount="3" alone makes the data band print three times. The
    // memo text is [Znak(<Line>)], with < and > written as references. The two-argument arg fills
    // %1 and %2 in one pass, so a % inside the script is not substituted again.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<TzdReport ScriptLanguage=\"%1\" ReportOptions.Name=\"Znak\" ScriptText.Text=\"%2\">\n"
               "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" "
               "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n"
               "<TzdMasterData Name=\"MasterData1\" Left=\"0\" Top=\"20\" Width=\"718.11\" Height=\"30\" "
               "RowCount=\"3\">\n"
               "<TzdMemoView Name=\"Memo2\" Left=\"0\" Top=\"0\" Width=\"300\" Height=\"30\" Font.Height=\"-20\" "
               "Text=\"[Znak(&#60;Line&#62;)]\"/>\n"
               "</TzdMasterData>\n</TzdReportPage>\n</TzdReport>\n")
        .arg(QString::fromLatin1(c.language), script);
}

class IifInAFunction : public ReportListSession, public ::testing::WithParamInterface<IifCase> {
protected:
    // Replaces the base list rather than extending it, naming only pdftotext, the one tool the
    // print test runs.
    QStringList readers() const override { return {QStringLiteral("pdftotext")}; }

    // The steps after the base SetUp are skipped if it skipped the test or failed fatally.
    // writeTemplate is checked the same way, because a fatal assertion inside a helper only
    // returns from that helper.
    void SetUp() override
    {
        ReportListSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        writeTemplate(QStringLiteral("Znak.zd3"), iifTemplate(GetParam()));
        if (HasFatalFailure())
            return;
        // The rows come from RowCount, not from this file. The template never reads the single
        // record K1.
        newFile("znak.xml");
        addRecord(QStringLiteral("K1"));
    }

    // The texts of the memos Memo2 on every prepared page.
    static QStringList shownTexts(TzdCustomPreviewPages* Pages)
    {
        // Walks every prepared page and keeps the trimmed text of each memo named Memo2, in page
        // order. A null Pages gives an empty list, because the loop condition tests it before the
        // first call.
        QStringList texts;
        for (int p = 0; Pages && p < Pages->GetPageCount(); ++p)
            for (TzdComponent* obj : Pages->GetPage(p)->AllObjects())
                if (auto* memo = dynamic_cast<TzdCustomMemoView*>(obj); memo && memo->Name() == u"Memo2")
                    texts << memo->Text().trimmed();
        return texts;
    }
};

TEST_P(IifInAFunction, PreviewedShowsTheBranchOfTheFunctionsLocal)
{
    QStringList shown;
    QStringList errors;
    // "Náhled" opens the preview as a modal dialog. The next handler runs inside it.
    onModal(pickAndPress(QStringLiteral("Znak.zd3"), "Tl_Nahled"));
    // Waits until the engine has stopped and at least one page exists, then reads the texts and
    // errors while the preview is still open. Returning Rejected closes it, and the captured lists
    // are checked afterwards.
    onModal([&](QDialog& d) -> int {
        EXPECT_TRUE(test::eventsUntil([&] {
            return !shownList->zdReport1->EngineRunning() && shownList->zdReport1->ActivePreviewPages() &&
                   shownList->zdReport1->ActivePreviewPages()->GetPageCount() > 0;
        }));
        shown = shownTexts(shownList->zdReport1->ActivePreviewPages());
        errors = shownList->zdReport1->ErrorList();
        (void)d;
        return int(QDialog::Rejected);
    });
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    // An empty error list means the function's local and IIF compiled and ran in this language.
    EXPECT_EQ(errors, QStringList());
    // The three rows in order give 2, 2 and 1, as traced for the script table above.
    EXPECT_EQ(shown, (QStringList{"2", "2", "1"}));
}

TEST_P(IifInAFunction, PrintedHoldsTheBranchOfTheFunctionsLocal)
{
    // An empty data file means no print job was captured after OK in the print dialog.
    const printtest::CapturedJob job = printFromTheList(QStringLiteral("Znak.zd3"), printDialogOk());
    ASSERT_FALSE(job.dataFile.isEmpty());
    // -layout keeps each line's words in visual order, and "-" sends the text to standard output.
    const zdtest::ToolResult text =
        zdtest::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), job.dataFile, QStringLiteral("-")});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    // The page holds the three memos and nothing else.
    const QStringList printed =
        QString::fromUtf8(text.out).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    EXPECT_EQ(printed, (QStringList{"2", "2", "1"})) << text.out.toStdString();
}

// Google Test allows only letters, digits and underscores in a parameter name, so the plus signs
// are removed: "C++Script" becomes "CScript".
std::string iifCaseName(const ::testing::TestParamInfo<IifCase>& info)
{
    return QString::fromLatin1(info.param.language).remove(u'+').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, IifInAFunction, ::testing::ValuesIn(kIifCases), iifCaseName);

} // namespace

namespace {

// A label template with a report variable Limit (1000) and a script global
// w (100), whose function Own(Limit) has a local w (Limit + 1) and gives
// IIF(Limit > 1, Limit, -1) * 100 + IIF(Limit > 1, w, -1): the function's
// own names, not the report's. Memo2 calls it for the rows 1 to 3 as
// Own(<Line> + 1); Memo3 beside it shows the report's Limit and the global.
const IifCase kOwnNameCases[] = {
    {"PascalScript", "var w: Integer;\r\nfunction Own(Limit: Integer): Integer;\r\nvar w: Integer;\r\nbegin\r\n"
                     "  w := Limit + 1;\r\n  Result := IIF(Limit > 1, Limit, -1) * 100 + IIF(Limit > 1, w, -1);\r\n"
                     "end;\r\n\r\nbegin\r\n  w := 100;\r\nend."},
    {"C++Script", "int w;\r\nint Own(int Limit)\r\n{\r\n  int w;\r\n  w = Limit + 1;\r\n"
                  "  return IIF(Limit > 1, Limit, -1) * 100 + IIF(Limit > 1, w, -1);\r\n}\r\n\r\n{\r\n  w = 100;\r\n}"},
    {"BasicScript", "Dim w\r\nfunction Own(Limit)\r\n  Dim w\r\n  w = Limit + 1\r\n"
                    "  return IIF(Limit > 1, Limit, -1) * 100 + IIF(Limit > 1, w, -1)\r\nend function\r\nw = 100"},
    {"JScript", "var w;\r\nfunction Own(Limit) {\r\n  var w;\r\n  w = Limit + 1;\r\n"
                "  return IIF(Limit > 1, Limit, -1) * 100 + IIF(Limit > 1, w, -1);\r\n}\r\nw = 100;"},
};

// Builds the same template as iifTemplate, with the same escaping order, plus a report variable
// Limit = 1000 and a second memo, Memo3, that shows [Limit] [w] beside Memo2.
QString ownNameTemplate(const IifCase& c)
{
    const QString script = QString::fromLatin1(c.script)
                               .toHtmlEscaped()
                               .replace(QStringLiteral("\r"), QStringLiteral("&#13;"))
                               .replace(QStringLiteral("\n"), QStringLiteral("&#10;"));
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<TzdReport ScriptLanguage=\"%1\" ReportOptions.Name=\"Own\" ScriptText.Text=\"%2\">\n"
               "<Variables>\n<item Name=\"Limit\" Value=\"1000\"/>\n</Variables>\n"
               "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" "
               "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n"
               "<TzdMasterData Name=\"MasterData1\" Left=\"0\" Top=\"20\" Width=\"718.11\" Height=\"30\" "
               "RowCount=\"3\">\n"
               "<TzdMemoView Name=\"Memo2\" Left=\"0\" Top=\"0\" Width=\"300\" Height=\"30\" Font.Height=\"-20\" "
               "Text=\"[Own(&#60;Line&#62; + 1)]\"/>\n"
               "<TzdMemoView Name=\"Memo3\" Left=\"350\" Top=\"0\" Width=\"300\" Height=\"30\" Font.Height=\"-20\" "
               "Text=\"[Limit] [w]\"/>\n"
               "</TzdMasterData>\n</TzdReportPage>\n</TzdReport>\n")
        .arg(QString::fromLatin1(c.language), script);
}

// Each script declares a global w (set to 100 in the main code) and a function Own whose parameter
// Limit and local w hide the report variable and the global.
class OwnNamesInAFunction : public ReportListSession, public ::testing::WithParamInterface<IifCase> {
protected:
    QStringList readers() const override { return {QStringLiteral("pdftotext")}; }

    void SetUp() override
    {
        ReportListSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        writeTemplate(QStringLiteral("Own.zd3"), ownNameTemplate(GetParam()));
        if (HasFatalFailure())
            return;
        newFile("own.xml");
        addRecord(QStringLiteral("K1"));
    }

    // Unlike the Znak fixture, this collects every memo as "Name=text", so the order records which
    // memo showed which value.
    static QStringList shownTexts(TzdCustomPreviewPages* Pages)
    {
        QStringList texts;
        for (int p = 0; Pages && p < Pages->GetPageCount(); ++p)
            for (TzdComponent* obj : Pages->GetPage(p)->AllObjects())
                if (auto* memo = dynamic_cast<TzdCustomMemoView*>(obj))
                    texts << memo->Name() + u'=' + memo->Text().trimmed();
        return texts;
    }
};

// Memo2 calls Own(<Line> + 1). For row 1, Limit = 2 and w = 3, so the result is 2 * 100 + 3 = 203;
// rows 2 and 3 give 304 and 405. Memo3 always shows the report's Limit, 1000, and the global w,
// 100.
const QStringList kOwnNamesShown{"Memo2=203", "Memo3=1000 100", "Memo2=304",
                                 "Memo3=1000 100", "Memo2=405", "Memo3=1000 100"};

TEST_P(OwnNamesInAFunction, PreviewedShowsTheFunctionsOwnNamesAndTheReportsBeside)
{
    QStringList shown;
    QStringList errors;
    onModal(pickAndPress(QStringLiteral("Own.zd3"), "Tl_Nahled"));
    onModal([&](QDialog&) -> int {
        EXPECT_TRUE(test::eventsUntil([&] {
            return !shownList->zdReport1->EngineRunning() && shownList->zdReport1->ActivePreviewPages() &&
                   shownList->zdReport1->ActivePreviewPages()->GetPageCount() > 0;
        }));
        shown = shownTexts(shownList->zdReport1->ActivePreviewPages());
        errors = shownList->zdReport1->ErrorList();
        return int(QDialog::Rejected);
    });
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(shown, kOwnNamesShown);
}

TEST_P(OwnNamesInAFunction, PrintedHoldsTheFunctionsOwnNames)
{
    const printtest::CapturedJob job = printFromTheList(QStringLiteral("Own.zd3"), printDialogOk());
    ASSERT_FALSE(job.dataFile.isEmpty());
    const zdtest::ToolResult text =
        zdtest::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), job.dataFile, QStringLiteral("-")});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    const QStringList printed =
        QString::fromUtf8(text.out).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // With -layout, the two memos of a row share a line. Splitting on whitespace breaks Memo3's
    // "1000 100" into two words, which gives three words per row.
    EXPECT_EQ(printed, (QStringList{"203", "1000", "100", "304", "1000", "100", "405", "1000", "100"}))
        << text.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, OwnNamesInAFunction, ::testing::ValuesIn(kOwnNameCases), iifCaseName);

} // namespace

namespace {

// A label template whose function Strana has a local Page (v + 6), named
// like the page number, and gives IIF(Page > 7, Page, 0) * 100 + Page; the
// memo beside it shows the page number itself. Previewed from the report
// list the function reads its own Page, the memo the report's.
const IifCase kLocalPageCases[] = {
    {"PascalScript", "function Strana(v: Integer): Integer;\r\nvar Page: Integer;\r\nbegin\r\n  Page := v + 6;\r\n"
                     "  Result := IIF(Page > 7, Page, 0) * 100 + Page;\r\nend;\r\n\r\nbegin\r\nend."},
    {"C++Script", "int Strana(int v)\r\n{\r\n  int Page;\r\n  Page = v + 6;\r\n"
                  "  return IIF(Page > 7, Page, 0) * 100 + Page;\r\n}\r\n\r\n{\r\n}"},
    {"BasicScript", "function Strana(v)\r\n  Dim Page\r\n  Page = v + 6\r\n"
                    "  return IIF(Page > 7, Page, 0) * 100 + Page\r\nend function"},
    {"JScript", "function Strana(v) {\r\n  var Page;\r\n  Page = v + 6;\r\n"
                "  return IIF(Page > 7, Page, 0) * 100 + Page;\r\n}"},
};

// Uses the base readers, since it checks the preview only and prints nothing.
class LocalNamedLikeThePage : public ReportListSession, public ::testing::WithParamInterface<IifCase> {
protected:
    void SetUp() override
    {
        ReportListSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The same escaping as the two template builders above: HTML escaping first, then the CR
        // and LF references.
        const QString script = QString::fromLatin1(GetParam().script)
                                   .toHtmlEscaped()
                                   .replace(QStringLiteral("\r"), QStringLiteral("&#13;"))
                                   .replace(QStringLiteral("\n"), QStringLiteral("&#10;"));
        // Memo2 calls Strana(<Line>), whose local Page shadows the report's page number. Memo3
        // shows [Page] itself.
        writeTemplate(QStringLiteral("Strana.zd3"),
                      QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                     "<TzdReport ScriptLanguage=\"%1\" ReportOptions.Name=\"Strana\" "
                                     "ScriptText.Text=\"%2\">\n"
                                     "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" "
                                     "PaperSize=\"9\" LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" "
                                     "BottomMargin=\"10\">\n"
                                     "<TzdMasterData Name=\"MasterData1\" Left=\"0\" Top=\"20\" Width=\"718.11\" "
                                     "Height=\"30\" RowCount=\"3\">\n"
                                     "<TzdMemoView Name=\"Memo2\" Left=\"0\" Top=\"0\" Width=\"300\" Height=\"30\" "
                                     "Text=\"[Strana(&#60;Line&#62;)]\"/>\n"
                                     "<TzdMemoView Name=\"Memo3\" Left=\"350\" Top=\"0\" Width=\"300\" Height=\"30\" "
                                     "Text=\"[Page]\"/>\n"
                                     "</TzdMasterData>\n</TzdReportPage>\n</TzdReport>\n")
                          .arg(QString::fromLatin1(GetParam().language), script));
        if (HasFatalFailure())
            return;
        newFile("strana.xml");
        addRecord(QStringLiteral("K1"));
    }
};

TEST_P(LocalNamedLikeThePage, PreviewedShowsTheFunctionsOwnPage)
{
    QStringList shown;
    QStringList errors;
    onModal(pickAndPress(QStringLiteral("Strana.zd3"), "Tl_Nahled"));
    onModal([&](QDialog&) -> int {
        EXPECT_TRUE(test::eventsUntil([&] {
            return !shownList->zdReport1->EngineRunning() && shownList->zdReport1->ActivePreviewPages() &&
                   shownList->zdReport1->ActivePreviewPages()->GetPageCount() > 0;
        }));
        // Collects every memo on every prepared page as "Name=text", in the same way as
        // OwnNamesInAFunction::shownTexts.
        TzdCustomPreviewPages* pages = shownList->zdReport1->ActivePreviewPages();
        for (int p = 0; pages && p < pages->GetPageCount(); ++p)
            for (TzdComponent* obj : pages->GetPage(p)->AllObjects())
                if (auto* memo = dynamic_cast<TzdCustomMemoView*>(obj))
                    shown << memo->Name() + u'=' + memo->Text().trimmed();
        errors = shownList->zdReport1->ErrorList();
        return int(QDialog::Rejected);
    });
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_EQ(errors, QStringList());
    // Row 1: Page = 7, and 7 > 7 is false, so the result is 0 * 100 + 7 = 7. Rows 2 and 3 give 8 *
    // 100 + 8 = 808 and 909. Memo3 shows 1 for every row because the report has one page.
    EXPECT_EQ(shown, (QStringList{"Memo2=7", "Memo3=1", "Memo2=808", "Memo3=1", "Memo2=909", "Memo3=1"}));
}

// Reuses iifCaseName, so the test names carry the same cleaned language names as the other two
// suites.
INSTANTIATE_TEST_SUITE_P(Languages, LocalNamedLikeThePage, ::testing::ValuesIn(kLocalPageCases), iifCaseName);

} // namespace
