// A template's script whose own names are spelled like the report's names,
// picked in the report list and previewed ("Náhled", exported to PDF from
// the preview) and printed ("Tisk"), in each of the four languages:
// - globals Limit and Page (the report has a variable Limit = 1000, and
//   Page is a system variable) hold what the script gave them, while <Limit>
//   and Get('Limit') in the script and [Limit] [Page] in a memo are the
//   report's;
// - memos named Cena (the report has a variable Cena = 12) and Page take the
//   text the script gives them, from the main block or from their own
//   OnBeforePrint, while [Cena] [Page] in another memo are the report's;
// - an IIF in the main block decides by the globals Limit and Ok (the
//   report has Limit = 1000 and Ok = 0) and gives the global Limit, while
//   [Limit] in a memo is the report's;
// - an IIF whose condition is another IIF, in the main block and in a memo,
//   gives its own branch.

#include "ReportListSession.h"
#include "zdClass_memo.h"

using namespace e2etest;

namespace {

struct NamesCase {
    const char* name;
    const char* language;
    const char* script;
    const char* handlers; // OnBeforePrint of the memos Cena and Page, or none
};

QString escaped(const char* Text)
{
    return QString::fromLatin1(Text)
        .toHtmlEscaped()
        .replace(QStringLiteral("\r"), QStringLiteral("&#13;"))
        .replace(QStringLiteral("\n"), QStringLiteral("&#10;"));
}

// A title band of one memo a line under each other, over these memos.
QString titleTemplate(const NamesCase& c, const QString& variables, const QString& memos)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<TzdReport ScriptLanguage=\"%1\" ReportOptions.Name=\"Jmena\" ScriptText.Text=\"%2\">\n"
               "<Variables>\n%3</Variables>\n"
               "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" "
               "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n"
               "<TzdReportTitle Name=\"ReportTitle1\" Left=\"0\" Top=\"20\" Width=\"718.11\" Height=\"120\">\n"
               "%4</TzdReportTitle>\n</TzdReportPage>\n</TzdReport>\n")
        .arg(QString::fromLatin1(c.language), escaped(c.script), variables, memos);
}

QString memoXml(const char* Name, int Top, const char* Text, const QString& Extra = {})
{
    return QStringLiteral("<TzdMemoView Name=\"%1\" Left=\"0\" Top=\"%2\" Width=\"300\" Height=\"30\" "
                          "Font.Height=\"-20\" Text=\"%3\"%4/>\n")
        .arg(QString::fromLatin1(Name))
        .arg(Top)
        .arg(QString::fromLatin1(Text).toHtmlEscaped(), Extra);
}

const NamesCase kGlobalCases[] = {
    {"PascalScript", "PascalScript",
     "var Limit, Page: Integer;\r\nvar s, r: String;\r\nbegin\r\n  Limit := 5;\r\n  Page := 7;\r\n"
     "  s := IntToStr(Limit) + ' ' + IntToStr(Page);\r\n  r := VarToStr(<Limit>) + ' ' + VarToStr(Get('Limit'));\r\n"
     "end.",
     nullptr},
    {"CppScript", "C++Script",
     "int Limit, Page;\r\nVariant s, r;\r\n{\r\n  Limit = 5;\r\n  Page = 7;\r\n"
     "  s = IntToStr(Limit) + \" \" + IntToStr(Page);\r\n"
     "  r = VarToStr(<Limit>) + \" \" + VarToStr(Get(\"Limit\"));\r\n}",
     nullptr},
    {"BasicScript", "BasicScript",
     "Dim Limit\r\nDim Page\r\nDim s\r\nDim r\r\nLimit = 5\r\nPage = 7\r\n"
     "s = IntToStr(Limit) + \" \" + IntToStr(Page)\r\nr = VarToStr(<Limit>) + \" \" + VarToStr(Get(\"Limit\"))\r\n",
     nullptr},
    {"JScript", "JScript",
     "var Limit, Page, s, r;\r\nLimit = 5;\r\nPage = 7;\r\ns = IntToStr(Limit) + \" \" + IntToStr(Page);\r\n"
     "r = VarToStr(<Limit>) + \" \" + VarToStr(Get(\"Limit\"));\r\n",
     nullptr},
};

const NamesCase kIifCases[] = {
    {"PascalScript", "PascalScript",
     "var Limit: Integer;\r\nvar Ok: Boolean;\r\nvar s: String;\r\nbegin\r\n  Limit := 5;\r\n  Ok := True;\r\n"
     "  s := IIF(Limit > 1, Limit, 0);\r\n  s := s + ' ' + VarToStr(IIF(Ok, 1, 2));\r\nend.",
     nullptr},
    {"CppScript", "C++Script",
     "int Limit;\r\nbool Ok;\r\nVariant s;\r\n{\r\n  Limit = 5;\r\n  Ok = true;\r\n"
     "  s = IIF(Limit > 1, Limit, 0);\r\n  s = VarToStr(s) + \" \" + VarToStr(IIF(Ok, 1, 2));\r\n}",
     nullptr},
    {"BasicScript", "BasicScript",
     "Dim Limit\r\nDim Ok\r\nDim s\r\nLimit = 5\r\nOk = True\r\n"
     "s = IIF(Limit > 1, Limit, 0)\r\ns = VarToStr(s) + \" \" + VarToStr(IIF(Ok, 1, 2))\r\n",
     nullptr},
    {"JScript", "JScript",
     "var Limit, Ok, s;\r\nLimit = 5;\r\nOk = true;\r\n"
     "s = IIF(Limit > 1, Limit, 0);\r\ns = VarToStr(s) + \" \" + VarToStr(IIF(Ok, 1, 2));\r\n",
     nullptr},
};

const NamesCase kConditionCases[] = {
    {"PascalScript", "PascalScript",
     "var s: String;\r\nbegin\r\n  s := VarToStr(IIF(IIF(1 > 0, 1, 0) = 1, 5, 7));\r\nend.", nullptr},
    {"CppScript", "C++Script", "Variant s;\r\n{\r\n  s = VarToStr(IIF(IIF(1 > 0, 1, 0) == 1, 5, 7));\r\n}", nullptr},
    {"BasicScript", "BasicScript", "Dim s\r\ns = VarToStr(IIF(IIF(1 > 0, 1, 0) = 1, 5, 7))\r\n", nullptr},
    {"JScript", "JScript", "var s;\r\ns = VarToStr(IIF(IIF(1 > 0, 1, 0) == 1, 5, 7));\r\n", nullptr},
};

const NamesCase kObjectCases[] = {
    {"PascalScriptMain", "PascalScript", "begin\r\n  Cena.Text := 'abc';\r\n  Page.Text := 'def';\r\nend.", nullptr},
    {"CppScriptMain", "C++Script", "{\r\n  Cena.Text = \"abc\";\r\n  Page.Text = \"def\";\r\n}", nullptr},
    {"BasicScriptMain", "BasicScript", "Cena.Text = \"abc\"\r\nPage.Text = \"def\"\r\n", nullptr},
    {"JScriptMain", "JScript", "Cena.Text = \"abc\";\r\nPage.Text = \"def\";\r\n", nullptr},
    {"PascalScriptHandlers", "PascalScript",
     "procedure CenaOnBeforePrint(Sender: TzdComponent);\r\nbegin\r\n  Cena.Text := 'abc';\r\nend;\r\n\r\n"
     "procedure PageOnBeforePrint(Sender: TzdComponent);\r\nbegin\r\n  Page.Text := 'def';\r\nend;\r\n\r\n"
     "begin\r\nend.",
     "yes"},
    {"CppScriptHandlers", "C++Script",
     "void CenaOnBeforePrint(TzdComponent Sender)\r\n{\r\n  Cena.Text = \"abc\";\r\n}\r\n\r\n"
     "void PageOnBeforePrint(TzdComponent Sender)\r\n{\r\n  Page.Text = \"def\";\r\n}\r\n\r\n{\r\n}",
     "yes"},
    {"BasicScriptHandlers", "BasicScript",
     "sub CenaOnBeforePrint(Sender)\r\n  Cena.Text = \"abc\"\r\nend sub\r\n\r\n"
     "sub PageOnBeforePrint(Sender)\r\n  Page.Text = \"def\"\r\nend sub\r\n",
     "yes"},
    {"JScriptHandlers", "JScript",
     "function CenaOnBeforePrint(Sender) {\r\n  Cena.Text = \"abc\";\r\n}\r\n\r\n"
     "function PageOnBeforePrint(Sender) {\r\n  Page.Text = \"def\";\r\n}\r\n",
     "yes"},
};

void PrintTo(const NamesCase& C, std::ostream* Os) { *Os << C.name; }

std::string namesCaseName(const ::testing::TestParamInfo<NamesCase>& Info) { return Info.param.name; }

class ScriptNamesSession : public ReportListSession {
protected:
    QStringList readers() const override { return {QStringLiteral("pdftotext")}; }

    void SetUp() override
    {
        ReportListSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        newFile("jmena.xml");
        addRecord(QStringLiteral("K1"));
    }

    // The words of a PDF's text in the order they were written (the layout
    // modes join single digits a blank apart, "5 7", into one word).
    static QStringList words(const QString& Pdf)
    {
        const zdtest::ToolResult text =
            zdtest::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), Pdf, QStringLiteral("-")});
        EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
        return QString::fromUtf8(text.out).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    }

    // The words of the memos the preview shows, in their order.
    static QStringList shownWords(TzdCustomPreviewPages* Pages)
    {
        QStringList shown;
        for (int p = 0; Pages && p < Pages->GetPageCount(); ++p)
            for (TzdComponent* obj : Pages->GetPage(p)->AllObjects())
                if (auto* memo = dynamic_cast<TzdCustomMemoView*>(obj))
                    shown << memo->Text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        return shown;
    }

    // "Náhled": the words the preview shows; once shown, its PDF button and
    // its "Tisk", whose PDF and printed job must hold the same words. A run
    // that ends in an error message shows none.
    QStringList previewedAndPrinted()
    {
        const QString pdf = dir.filePath(QStringLiteral("jmena.pdf"));
        QStringList shown;
        bool prepared = false;
        onModal(pickAndPress(QStringLiteral("Jmena.zd3"), "Tl_Nahled"));
        onModal([&](QDialog& d) -> int {
            TzdReport* report = shownList->zdReport1;
            EXPECT_TRUE(test::eventsUntil([&] {
                return !messages().isEmpty() || (!report->EngineRunning() && report->ActivePreviewPages() &&
                                                 report->ActivePreviewPages()->GetPageCount() > 0);
            }));
            prepared = messages().isEmpty();
            if (!prepared)
                return int(QDialog::Rejected);
            shown = shownWords(report->ActivePreviewPages());
            exportPdf(waitForPreparedPreview(d), pdf);
            onModal(clickOk());
            QTest::mouseClick(child<QToolButton>(d, "PrintB"), Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
        if (!prepared)
            return shown;
        const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
        EXPECT_EQ(jobs.size(), 1);
        if (!jobs.isEmpty()) {
            EXPECT_EQ(words(jobs[0].dataFile), shown);
        }
        EXPECT_EQ(words(pdf), shown);
        return shown;
    }
};

class GlobalsNamedLikeTheReports : public ScriptNamesSession, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(GlobalsNamedLikeTheReports, TheScriptReadsItsOwnAndTheMemosTheReports)
{
    writeTemplate(QStringLiteral("Jmena.zd3"),
                  titleTemplate(GetParam(), QStringLiteral("<item Name=\"Limit\" Value=\"1000\"/>\n"),
                                memoXml("Out", 0, "[s]") + memoXml("Rep", 40, "[r]") +
                                    memoXml("Vars", 80, "[Limit] [Page]")));
    // The script's Limit and Page; the report's Limit through <> and Get;
    // the report's Limit and page number in the memo.
    EXPECT_EQ(previewedAndPrinted(), (QStringList{"5", "7", "1000", "1000", "1000", "1"}));
}

INSTANTIATE_TEST_SUITE_P(Languages, GlobalsNamedLikeTheReports, ::testing::ValuesIn(kGlobalCases), namesCaseName);

class GlobalsInAnIif : public ScriptNamesSession, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(GlobalsInAnIif, DecideAndGiveTheScriptsOwnWhileTheMemoReadsTheReports)
{
    writeTemplate(QStringLiteral("Jmena.zd3"),
                  titleTemplate(GetParam(),
                                QStringLiteral("<item Name=\"Limit\" Value=\"1000\"/>\n<item Name=\"Ok\" Value=\"0\"/>\n"),
                                memoXml("Out", 0, "[s]") + memoXml("Vars", 40, "[Limit]")));
    EXPECT_EQ(previewedAndPrinted(), (QStringList{"5", "1", "1000"}));
}

INSTANTIATE_TEST_SUITE_P(Languages, GlobalsInAnIif, ::testing::ValuesIn(kIifCases), namesCaseName);

class IifInAnIifsCondition : public ScriptNamesSession, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(IifInAnIifsCondition, GivesTheOuterBranch)
{
    const bool cLike = QLatin1String(GetParam().language) == u"C++Script" ||
                       QLatin1String(GetParam().language) == u"JScript";
    writeTemplate(QStringLiteral("Jmena.zd3"),
                  titleTemplate(GetParam(), QString(),
                                memoXml("Out", 0, "[s]") +
                                    memoXml("Memo", 40,
                                            cLike ? "[IIF(IIF(1 > 2, 1, 0) == 1, 5, 7)]"
                                                  : "[IIF(IIF(1 > 2, 1, 0) = 1, 5, 7)]")));
    EXPECT_EQ(previewedAndPrinted(), (QStringList{"5", "7"}));
}

INSTANTIATE_TEST_SUITE_P(Languages, IifInAnIifsCondition, ::testing::ValuesIn(kConditionCases), namesCaseName);

class ObjectsNamedLikeTheReports : public ScriptNamesSession, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(ObjectsNamedLikeTheReports, TheScriptSetsTheObjectsAndTheMemoReadsTheReports)
{
    const bool handlers = GetParam().handlers != nullptr;
    const auto handler = [&](const char* Name) {
        return handlers ? QStringLiteral(" OnBeforePrint=\"%1OnBeforePrint\"").arg(QString::fromLatin1(Name))
                        : QString();
    };
    writeTemplate(QStringLiteral("Jmena.zd3"),
                  titleTemplate(GetParam(), QStringLiteral("<item Name=\"Cena\" Value=\"12\"/>\n"),
                                memoXml("Cena", 0, "-", handler("Cena")) + memoXml("Page", 40, "-", handler("Page")) +
                                    memoXml("Jina", 80, "[Cena] [Page]")));
    EXPECT_EQ(previewedAndPrinted(), (QStringList{"abc", "def", "12", "1"}));
}

INSTANTIATE_TEST_SUITE_P(Roads, ObjectsNamedLikeTheReports, ::testing::ValuesIn(kObjectCases), namesCaseName);

} // namespace

namespace {

// A template that inherits from Zaklad.zd3, whose script's functions (called
// from the parent's memo and from the inheriting report's main block) read
// the page number and the variable Nova = 77, which only the inheriting
// report has, and set the variable Znak.
const NamesCase kParentCases[] = {
    {"PascalScript", "PascalScript",
     "function F: String;\r\nbegin\r\n  Result := VarToStr(<Page>) + ' ' + VarToStr(Get('Nova')) + ' ' + "
     "VarToStr(<Nova>);\r\nend;\r\n\r\nprocedure Mark;\r\nbegin\r\n  Set('Znak', 9);\r\nend;\r\n\r\nbegin\r\nend.",
     "begin\r\n  Mark;\r\nend."},
    {"JScript", "JScript",
     "function F() {\r\n  return VarToStr(<Page>) + \" \" + VarToStr(Get(\"Nova\")) + \" \" + VarToStr(<Nova>);\r\n}\r\n"
     "\r\nfunction Mark() {\r\n  Set(\"Znak\", 9);\r\n}\r\n",
     "Mark();\r\n"},
};

class ParentTemplatesScript : public ScriptNamesSession, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(ParentTemplatesScript, ReadsAndSetsTheInheritingReportsNames)
{
    const NamesCase& c = GetParam();
    writeTemplate(QStringLiteral("Zaklad.zd3"),
                  titleTemplate(c,
                                QStringLiteral("<item Name=\"Znak\" Value=\"0\"/>\n"),
                                memoXml("Base", 0, "[F]") + memoXml("Marked", 40, "[Znak]")));
    // handlers holds the inheriting report's script.
    writeTemplate(QStringLiteral("Jmena.zd3"),
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                 "<TzdReport ParentReport=\"Zaklad.zd3\" ScriptLanguage=\"%1\" ScriptText.Text=\"%2\">\n"
                                 "<Variables>\n<item Name=\"Nova\" Value=\"77\"/>\n"
                                 "</Variables>\n</TzdReport>\n")
                      .arg(QString::fromLatin1(c.language), escaped(c.handlers)));
    EXPECT_EQ(previewedAndPrinted(), (QStringList{"1", "77", "77", "9"}));
}

INSTANTIATE_TEST_SUITE_P(Languages, ParentTemplatesScript, ::testing::ValuesIn(kParentCases), namesCaseName);

} // namespace
