// Event-handler templates: new scripts, inserted handlers in the four
// languages compiled by the script engine's zsil tool, and the handler
// search and list around comments and strings.

#include "StringList.h"
#include "zdCodeUtils.h"
#include "zdRes.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Copies a TStrings into a QStringList so that whole scripts compare with one EXPECT_EQ and print
// readably on failure.
QStringList linesOf(const plat::TStrings& list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.Strings(i);
    return out;
}

// Clears the list first, so it holds exactly the given lines in order.
void setLines(plat::TStrings& list, const QStringList& lines)
{
    list.Clear();
    for (const QString& line : lines)
        list.Add(line);
}

struct CodeUtils : ::testing::Test {
    // The code templates are registered before each test makes any lookup.
    CodeUtils() { RegisterCodeTemplates(); }
};

TEST_F(CodeUtils, NewPascalScriptTakesAHandlerBeforeItsMainBlock)
{
    plat::TStringList code;
    DefaultCodeLines(code, QStringLiteral("PascalScript"));
    // A new Pascal script is only its main block; InsertEventHandler puts the handler, followed by
    // a blank line, above begin and returns 3, the index of the handler's end; (the JScript test
    // below likewise gets 4, its closing brace).
    EXPECT_EQ(linesOf(code), (QStringList{"begin", "", "end."}));
    EXPECT_EQ(InsertEventHandler(code, QStringLiteral("PascalScript"), QStringLiteral("TzdNotifyEvent"),
                                 QStringLiteral("Memo1OnBeforePrint")),
              3);
    EXPECT_EQ(linesOf(code), (QStringList{"procedure Memo1OnBeforePrint(Sender: TzdComponent);", "begin", "",
                                          "end;", "", "begin", "", "end."}));
}

TEST_F(CodeUtils, DefaultLinesPerLanguage)
{
    plat::TStringList code;
    DefaultCodeLines(code, QStringLiteral("C++Script"));
    // DefaultCodeLines replaces what the list held: after the C++ braces, BasicScript and JScript
    // leave it empty.
    EXPECT_EQ(linesOf(code), (QStringList{"{", "", "}"}));
    DefaultCodeLines(code, QStringLiteral("BasicScript"));
    EXPECT_EQ(code.Count(), 0);
    DefaultCodeLines(code, QStringLiteral("JScript"));
    EXPECT_EQ(code.Count(), 0);
}

TEST_F(CodeUtils, TemplateValuesAndParameterLists)
{
    // Keys match regardless of case (END here and end further down give the same value); an
    // unknown key, a key the language lacks and an unknown language all give an empty string.
    EXPECT_EQ(TemplateValue(QStringLiteral("BasicScript"), QStringLiteral("openquote")), QStringLiteral("/\\"));
    EXPECT_EQ(TemplateValue(QStringLiteral("BasicScript"), QStringLiteral("begin")), QString());
    EXPECT_EQ(TemplateValue(QStringLiteral("PascalScript"), QStringLiteral("END")), QStringLiteral("end;"));
    EXPECT_EQ(TemplateValue(QStringLiteral("PascalScript"), QStringLiteral("nothing")), QString());
    EXPECT_EQ(TemplateValue(QStringLiteral("Cobol"), QStringLiteral("proc")), QString());
    // Parameter lists differ per language, and an unknown event type gives an empty string.
    EXPECT_EQ(EventParameterList(QStringLiteral("TzdMouseLeaveViewEvent"), QStringLiteral("C++Script")),
              QStringLiteral("(TzdView Sender, bool &Modified)"));
    EXPECT_EQ(EventParameterList(QStringLiteral("TzdRunDialogsEvent"), QStringLiteral("JScript")),
              QStringLiteral("(&Result)"));
    EXPECT_EQ(EventParameterList(QStringLiteral("TzdNoSuchEvent"), QStringLiteral("JScript")), QString());
}

// A language's templates as a language file may give them: letters whose
// upper case is longer before a key leave its value whole.
TEST_F(CodeUtils, TemplateValuesAfterLettersThatGrowInUpperCase)
{
    // The language's template text is swapped for one whose note holds ß, ﬁ and ŉ, each of which
    // becomes two letters in upper case, so a place found in an upper-cased copy would lie three
    // characters past the key here; both values must still come out whole.
    const QString language = QStringLiteral("PascalScript");
    const QString before = zdGetResources()->GetText(language);
    zdGetResources()->SetWideText(language, QStringLiteral("note=\"Straße ﬁ ŉ\" proc=\"procedure\" END=\"end;\""));
    EXPECT_EQ(TemplateValue(language, QStringLiteral("proc")), QStringLiteral("procedure"));
    EXPECT_EQ(TemplateValue(language, QStringLiteral("end")), QStringLiteral("end;"));
    // Only EXPECT checks come before this line, so the original templates are always put back for
    // the tests that follow.
    zdGetResources()->SetWideText(language, before);
}

// Every language's new script with a handler of every event type, compiled
// by zsil; each handler is then found exactly once.
TEST_F(CodeUtils, GeneratedHandlersCompileInEveryLanguage)
{
    // Every event type gets one handler, Handler1 to Handler10 in this order, so only Handler1 is
    // a TzdNotifyEvent handler.
    const QString events[] = {"TzdNotifyEvent",       "TzdCloseQueryEvent",     "TzdKeyEvent",
                              "TzdKeyPressEvent",     "TzdMouseEvent",          "TzdMouseMoveEvent",
                              "TzdPreviewClickEvent", "TzdMouseEnterViewEvent", "TzdMouseLeaveViewEvent",
                              "TzdRunDialogsEvent"};
    QTemporaryDir dir;
    for (const QString language : {"PascalScript", "C++Script", "BasicScript", "JScript"}) {
        SCOPED_TRACE(language.toStdString());
        plat::TStringList code;
        DefaultCodeLines(code, language);
        if (code.Count() == 0) // a script needs at least one line to hold a handler before
            code.Add(QString());
        int n = 0;
        for (const QString& event : events)
            ASSERT_GT(InsertEventHandler(code, language, event, QStringLiteral("Handler%1").arg(++n)), 0);
        const QString file = dir.filePath(QStringLiteral("script.txt"));
        code.SaveToFile(file);
        QProcess zsil;
        // zsil is given the language and the saved script; its exit code says whether the script
        // compiled, and its output and the script are printed when not. waitForFinished(-1) waits
        // with no time limit.
        zsil.start(QStringLiteral(SORVAMET_BIN_DIR "/zsil"), {language, file});
        ASSERT_TRUE(zsil.waitForFinished(-1));
        EXPECT_EQ(zsil.exitCode(), 0) << zsil.readAllStandardOutput().toStdString()
                                      << linesOf(code).join(u'\n').toStdString();
        for (int i = 1; i <= n; ++i) {
            // The search uses a lower-case name, so it must ignore case.
            const int found = FindEventHandler(code, language, QStringLiteral("handler%1").arg(i));
            ASSERT_GE(found, 0);
            int occurrences = 0;
            for (int l = 0; l < code.Count(); ++l)
                occurrences += code.Strings(l).contains(QStringLiteral("Handler%1(").arg(i)) ? 1 : 0;
            EXPECT_EQ(occurrences, 1);
        }
        plat::TStringList fits;
        // Only handlers whose parameter list fits TzdNotifyEvent are listed, which leaves Handler1
        // alone.
        ListEventHandlers(code, language, QStringLiteral("TzdNotifyEvent"), fits);
        EXPECT_EQ(linesOf(fits), (QStringList{"Handler1"}));
    }
}

TEST_F(CodeUtils, HandlersInCommentsAndStringsAreNotFound)
{
    plat::TStringList code;
    setLines(code, {
                       "{",
                       "procedure Commented(Sender: TzdComponent);",
                       "}",
                       "procedure Real(Sender: TzdComponent);",
                       "begin",
                       "  ShowMessage('procedure Fake(Sender: TzdComponent);');",
                       "end;",
                       "",
                       "begin",
                       "end.",
                   });
    const QString pascal = QStringLiteral("PascalScript");
    // Commented sits inside a { } comment and Fake inside a string literal, so neither is found;
    // REAL finds Real at index 3, case ignored.
    EXPECT_EQ(FindEventHandler(code, pascal, QStringLiteral("Commented")), -1);
    EXPECT_EQ(FindEventHandler(code, pascal, QStringLiteral("Fake")), -1);
    EXPECT_EQ(FindEventHandler(code, pascal, QStringLiteral("REAL")), 3);
    plat::TStringList fits;
    ListEventHandlers(code, pascal, QStringLiteral("TzdNotifyEvent"), fits);
    EXPECT_EQ(linesOf(fits), (QStringList{"Real"}));
}

// A stray closing brace used to take the depth below zero, so that the
// next comment's contents counted as code.
TEST_F(CodeUtils, StrayCommentCloserDoesNotExposeLaterComments)
{
    plat::TStringList code;
    setLines(code, {
                       "x := 1; } stray",
                       "{",
                       "procedure Hidden(Sender: TzdComponent);",
                       "}",
                       "procedure Shown(Sender: TzdComponent);",
                       "begin",
                       "end;",
                       "begin",
                       "end.",
                   });
    const QString pascal = QStringLiteral("PascalScript");
    // The first line's closer has no opener, yet Hidden, inside the comment that follows, stays
    // hidden while Shown is found at index 4.
    EXPECT_EQ(FindEventHandler(code, pascal, QStringLiteral("Hidden")), -1);
    EXPECT_EQ(FindEventHandler(code, pascal, QStringLiteral("Shown")), 4);
    plat::TStringList fits;
    ListEventHandlers(code, pascal, QStringLiteral("TzdNotifyEvent"), fits);
    EXPECT_EQ(linesOf(fits), (QStringList{"Shown"}));
}

TEST_F(CodeUtils, ParameterListMustMatchButNotItsCase)
{
    plat::TStringList code;
    setLines(code, {
                       "procedure Lower(sender: tzdcomponent);",
                       "procedure Blank(Sender:  TzdComponent);",
                       "begin",
                       "end.",
                   });
    plat::TStringList fits;
    ListEventHandlers(code, QStringLiteral("PascalScript"), QStringLiteral("TzdNotifyEvent"), fits);
    // Lower matches despite its lower case; Blank does not, as the two spaces after its colon make
    // its parameter list differ.
    EXPECT_EQ(linesOf(fits), (QStringList{"Lower"}));
}

TEST_F(CodeUtils, NoMainBlockGivesNoPlace)
{
    plat::TStringList code;
    setLines(code, {"procedure A(Sender: TzdComponent);", "begin", "end;"});
    // Without a main block there is no place for a handler: both calls give -1 and the script
    // keeps its three lines.
    EXPECT_EQ(FindMainBlock(code, QStringLiteral("PascalScript")), -1);
    EXPECT_EQ(InsertEventHandler(code, QStringLiteral("PascalScript"), QStringLiteral("TzdNotifyEvent"),
                                 QStringLiteral("B")),
              -1);
    EXPECT_EQ(code.Count(), 3);
}

TEST_F(CodeUtils, JScriptHandlerGoesBeforeTheLastLine)
{
    plat::TStringList code;
    setLines(code, {"var a = 1;", "a = 2;"});
    EXPECT_EQ(InsertEventHandler(code, QStringLiteral("JScript"), QStringLiteral("TzdNotifyEvent"),
                                 QStringLiteral("Memo1OnClick")),
              4);
    // The handler goes above the last line, followed by a blank line, and the return value 4 is
    // the index of its closing brace.
    EXPECT_EQ(linesOf(code), (QStringList{"var a = 1;", "function Memo1OnClick(Sender)", "{", "", "}", "", "a = 2;"}));
}

} // namespace
