// The code editor's model: line splitting, snapshot undo, tabs, bookmarks,
// the last line, search, and the colours the script grammars and SQL give.

#include "ScriptedServices.h"
#include "zdSyntaxMemoModel.h"

#include <QtCore/qnamespace.h>

#include <gtest/gtest.h>

using zd::SyntaxMemoModel;

namespace {

// The colour codes of a line as a string of digits, for easy comparison.
std::string colourString(SyntaxMemoModel& m, int lineIndex)
{
    // Colours are brought up to date through the last line before one line is read. LineColours
    // takes a zero-based index, while Line and the caret positions count from 1.
    m.UpdateSyntax(m.LineCount() - 1);
    std::string s;
    for (zd::SyntaxColour c : m.LineColours(lineIndex))
        s += char('0' + int(c));
    return s;
}

void typeText(SyntaxMemoModel& m, const QString& text) { m.TypeText(text); }

} // namespace

TEST(SyntaxMemoModel, EnterMovesTheWholeTailOfALongLine)
{
    SyntaxMemoModel m;
    QString line;
    for (int i = 0; i < 3000; ++i)
        line += QChar(u'a' + i % 26);
    m.SetLines({QStringLiteral("    x"), line});
    // Positions are given column first, then line. Column 11 has 10 characters to its left, so
    // Enter splits the long line after its tenth character and moves the other 2990 down.
    m.SetCaretPos(11, 2);
    ASSERT_TRUE(m.KeyDown(Qt::Key_Return, false, false));
    ASSERT_EQ(m.LineCount(), 3);
    EXPECT_EQ(m.Line(2), line.left(10));
    // The previous line is not indented, so the new line starts in column 1.
    EXPECT_EQ(m.Line(3), line.mid(10));
    EXPECT_EQ(m.Line(2) + m.Line(3), line);
    EXPECT_EQ(m.CaretPos(), (zd::MemoPos{1, 3}));
}

TEST(SyntaxMemoModel, EnterIndentsTheNewLineLikeTheOneAbove)
{
    SyntaxMemoModel m;
    m.SetLines({QStringLiteral("  begin end")});
    // Column 8 is the blank before "end". The blank goes down with the tail and the two blanks of
    // indentation go before it, giving "   end", with the caret after the indentation in column 3.
    m.SetCaretPos(8, 1);
    m.KeyDown(Qt::Key_Return, false, false);
    EXPECT_EQ(m.Lines(), (QStringList{QStringLiteral("  begin"), QStringLiteral("   end")}));
    EXPECT_EQ(m.CaretPos(), (zd::MemoPos{3, 2}));
}

TEST(SyntaxMemoModel, EnterMovesTheMarksBelowTheCaret)
{
    SyntaxMemoModel m;
    m.SetLines({QStringLiteral("a"), QStringLiteral("bc"), QStringLiteral("d")});
    m.AddBreakpoint(2, {});
    m.AddBreakpoint(3, {});
    m.SetCaretPos(2, 2);
    m.KeyDown(Qt::Key_Return, false, false);
    EXPECT_EQ(m.BreakpointLines(), (std::vector<int>{2, 4}));
    // From column 1 the caret's own line moves down as well.
    m.SetCaretPos(1, 2);
    m.KeyDown(Qt::Key_Return, false, false);
    EXPECT_EQ(m.BreakpointLines(), (std::vector<int>{3, 5}));
}

TEST(SyntaxMemoModel, UndoAfterTypingRestoresTheTextBeforeTheWholeRun)
{
    SyntaxMemoModel m;
    m.SetLines({QStringLiteral("abc")});
    m.KeyDown(Qt::Key_End, false, false);
    typeText(m, QStringLiteral("xyz"));
    EXPECT_EQ(m.Line(1), QStringLiteral("abcxyz"));
    // The second argument of KeyDown is Shift and the third Ctrl, so this is Ctrl+Z. The caret
    // returns to where the typing began, after "abc".
    m.KeyDown(Qt::Key_Z, false, true);
    EXPECT_EQ(m.Line(1), QStringLiteral("abc"));
    EXPECT_EQ(m.CaretPos(), (zd::MemoPos{4, 1}));
    // Nothing left to undo: nothing changes.
    m.Undo();
    EXPECT_EQ(m.Line(1), QStringLiteral("abc"));
}

TEST(SyntaxMemoModel, TheUndoListKeepsTheLast32Snapshots)
{
    SyntaxMemoModel m;
    for (int i = 0; i < 33; ++i) {
        // Setting UndoPending before every key gives each key its own snapshot: 33 snapshots, from
        // "" through 32 letters. Only the last 32 stay, so 32 undos reach the one holding "a".
        m.UndoPending = true;
        m.KeyPress(char32_t(u'a' + i % 26));
    }
    EXPECT_EQ(m.UndoCount(), 32);
    for (int i = 0; i < 32; ++i)
        m.Undo();
    // The oldest snapshot (the empty text) was dropped.
    EXPECT_EQ(m.Line(1), QStringLiteral("a"));
}

TEST(SyntaxMemoModel, TabGoesToTheNextStopOfEight)
{
    struct Case {
        int column;
        int blanks;
    };
    // Stops fall on columns 8, 16 and so on: from column 1 seven blanks reach 8, from 3 five
    // blanks reach 8, and from 8 eight blanks reach 16.
    for (const Case c : {Case{1, 7}, Case{8, 8}, Case{3, 5}}) {
        SyntaxMemoModel m;
        m.SetCaretPos(c.column, 1);
        m.KeyDown(Qt::Key_Tab, false, false);
        // A caret past the end of the empty line fills the gap before it with blanks.
        EXPECT_EQ(m.Line(1), QString(c.column - 1 + c.blanks, u' ')) << c.column;
        EXPECT_EQ(m.CaretPos().column, c.column + c.blanks) << c.column;
    }
}

TEST(SyntaxMemoModel, CtrlShiftDigitSetsOrClearsABookmarkButNeverReplacesAnother)
{
    SyntaxMemoModel m;
    m.SetLines({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    m.SetBookmark(1, 5);
    m.SetBookmark(0, 3);
    m.SetCaretPos(1, 2);
    // The caret's line already holds bookmark 5, so Ctrl+Shift+3 leaves both bookmarks where they
    // are.
    m.KeyDown(Qt::Key_3, true, true);
    EXPECT_EQ(m.BookmarkAt(1), 5);
    EXPECT_EQ(m.Bookmark(3), 0);
    m.SetCaretPos(1, 3);
    m.KeyDown(Qt::Key_3, true, true);
    EXPECT_EQ(m.Bookmark(3), 2);
    m.KeyDown(Qt::Key_3, true, true);
    EXPECT_EQ(m.Bookmark(3), -1);
    // Ctrl+5 without Shift jumps to bookmark 5, at column 1 of its line.
    m.KeyDown(Qt::Key_5, false, true);
    EXPECT_EQ(m.CaretPos(), (zd::MemoPos{1, 2}));
}

TEST(SyntaxMemoModel, CtrlYOnTheLastLineEmptiesIt)
{
    SyntaxMemoModel m;
    m.SetLines({QStringLiteral("one"), QStringLiteral("two")});
    m.SetCaretPos(3, 2);
    m.KeyDown(Qt::Key_Y, false, true);
    EXPECT_EQ(m.Lines(), (QStringList{QStringLiteral("one"), QString()}));
    EXPECT_EQ(m.CaretPos(), (zd::MemoPos{1, 2}));
    m.SetCaretPos(1, 1);
    // On a line that is not the last, Ctrl+Y removes the line, so only the emptied second line is
    // left.
    m.KeyDown(Qt::Key_Y, false, true);
    EXPECT_EQ(m.Lines(), (QStringList{QString()}));
}

TEST(SyntaxMemoModel, BackspaceInColumnOneJoinsTheLineToThePreviousOne)
{
    SyntaxMemoModel m;
    m.SetLines({QStringLiteral("ab  "), QStringLiteral("cd"), QStringLiteral("e")});
    m.AddBreakpoint(3, {});
    m.SetCaretPos(1, 2);
    // The blanks at the end of "ab  " are dropped before the join, so the caret lands in column 3,
    // right after "ab". The breakpoint below moves up one line.
    m.KeyDown(Qt::Key_Backspace, false, false);
    EXPECT_EQ(m.Lines(), (QStringList{QStringLiteral("abcd"), QStringLiteral("e")}));
    EXPECT_EQ(m.CaretPos(), (zd::MemoPos{3, 1}));
    EXPECT_EQ(m.BreakpointLines(), (std::vector<int>{2}));
}

TEST(SyntaxMemoModel, FindTextSearchesOnlyTextsOfTwoLinesOrMore)
{
    SyntaxMemoModel m;
    m.SetLines({QStringLiteral("Memo1.Text")});
    int pos = 0;
    EXPECT_FALSE(m.FindText(QStringLiteral("text"), false, pos));
    m.SetLines({QStringLiteral("begin"), QStringLiteral("  Memo1.Text := 'a';"), QStringLiteral("end.")});
    pos = 0;
    // The match is case-insensitive. "  Memo1." is 8 characters, so "Text" starts in column 9 and
    // becomes the selection.
    ASSERT_TRUE(m.FindText(QStringLiteral("text"), false, pos));
    EXPECT_EQ(m.CaretPos(), (zd::MemoPos{9, 2}));
    EXPECT_EQ(m.SelText(), QStringLiteral("Text"));
    // The only match was found already, so searching again from the pos it left gives nothing.
    EXPECT_FALSE(m.FindText(QStringLiteral("text"), true, pos));
}

TEST(SyntaxMemoModel, SelTextAndReplaceSelectionSpanLines)
{
    SyntaxMemoModel m;
    m.SetLines({QStringLiteral("abc"), QStringLiteral("def"), QStringLiteral("ghi")});
    m.SetSelection({2, 1}, {2, 3});
    EXPECT_EQ(m.SelText(), QStringLiteral("bc\r\ndef\r\ng"));
    // Replacement keeps "a" before the selection and "hi" after it, and the caret ends after the
    // inserted "Y".
    m.ReplaceSelection(QStringLiteral("X\r\nY"));
    EXPECT_EQ(m.Lines(), (QStringList{QStringLiteral("aX"), QStringLiteral("Yhi")}));
    EXPECT_EQ(m.CaretPos(), (zd::MemoPos{2, 2}));
}

TEST(SyntaxMemoModel, PascalScriptColoursKeywordsCommentsStringsAndNumbers)
{
    SyntaxMemoModel m;
    m.SetSyntaxLanguage(QStringLiteral("PascalScript"));
    m.SetLines({QStringLiteral("begin x := 'ab' + 12; // c"), QStringLiteral("{ x } END.")});
    // b-e-g-i-n keyword, blank, x text, blank, := text, blank, 'ab' string,
    // blank, + text, blank, 12 number, ; text, then the comment.
    EXPECT_EQ(colourString(m, 0), "44444313113555531366133333");
    // The brace comment and the blank after it give 3, like the comment on the first line. The
    // keyword matches in capitals, and the full stop gets 1.
    EXPECT_EQ(colourString(m, 1), "3333334441");
}

TEST(SyntaxMemoModel, SqlRulesApplyInAnyLetterCase)
{
    SyntaxMemoModel m;
    m.SetSyntaxLanguage(QStringLiteral("sQl"));
    EXPECT_TRUE(m.Keywords().contains(QStringLiteral("select")));
    m.SetLines({QStringLiteral("select \"a\" -- x")});
    // Here a double-quoted text is coloured as a string, and "--" starts a comment.
    EXPECT_EQ(colourString(m, 0), "444444355533333");
}

TEST(SyntaxMemoModel, ColoursFollowAnEditBelowTheColouredLines)
{
    SyntaxMemoModel m;
    m.SetSyntaxLanguage(QStringLiteral("PascalScript"));
    m.SetLines({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
    // These colours are worked out before the edit below. The next call has to see the typed
    // keyword even so.
    colourString(m, 0);
    m.SetCaretPos(1, 3);
    typeText(m, QStringLiteral("end "));
    EXPECT_EQ(colourString(m, 2), "44431");
}

TEST(SyntaxMemoModel, AnUnknownLanguageHasNoKeywords)
{
    SyntaxMemoModel m;
    m.SetSyntaxLanguage(QStringLiteral("PascalScript"));
    ASSERT_FALSE(m.Keywords().isEmpty());
    // Switching to a language without rules clears the keywords the previous one gave.
    m.SetSyntaxLanguage(QStringLiteral("Cobol"));
    EXPECT_TRUE(m.Keywords().isEmpty());
}

TEST(SyntaxMemoModel, CompletionPrefixIsTheDottedNameLeftOfTheCaret)
{
    struct Case {
        const char* line;
        const char* prefix;
    };
    for (const Case c : {Case{"  x := Memo1.", "Memo1."}, Case{"a(Memo1.Font.", "Memo1.Font."},
                         Case{"Items[Foo(')', 1)].Bar.", "Items[Foo(')', 1)].Bar."}, Case{"x := ", ""}}) {
        SyntaxMemoModel m;
        m.SetLines({QString::fromLatin1(c.line)});
        m.KeyDown(Qt::Key_End, false, false);
        EXPECT_EQ(m.CompletionPrefix(), QString::fromLatin1(c.prefix)) << c.line;
    }
}

TEST(SyntaxMemoModel, ACompletionOfAMethodAddsParenthesesWithTheCaretBetween)
{
    SyntaxMemoModel m;
    m.SetLines({QStringLiteral("Memo1.")});
    m.KeyDown(Qt::Key_End, false, false);
    // The part from the colon on is dropped. The caret goes to column 13, right after
    // "Memo1.Clear(", between the parentheses.
    m.InsertCompletion(QStringLiteral("Clear(): Integer"));
    EXPECT_EQ(m.Line(1), QStringLiteral("Memo1.Clear()"));
    EXPECT_EQ(m.CaretPos().column, 13);
}

TEST(SyntaxMemoModel, CopyAndPasteGoThroughTheClipboardService)
{
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    SyntaxMemoModel m;
    m.SetLines({QStringLiteral("hello world")});
    // Columns 1 up to 6 select "hello", which Ctrl+C puts into the scripted clipboard and Ctrl+V
    // inserts at the end.
    m.SetSelection({1, 1}, {6, 1});
    m.KeyDown(Qt::Key_C, false, true);
    m.SetCaretPos(12, 1);
    m.ClearSelection();
    m.KeyDown(Qt::Key_V, false, true);
    EXPECT_EQ(m.Line(1), QStringLiteral("hello worldhello"));
}

// CR LF, a lone CR and a lone LF each end a line, whichever way the text
// comes in: written as a text, as a list of lines, pasted, typed over a
// selection or inserted as a completion.
TEST(SyntaxMemoModel, EveryKindOfLineEndEndsALineWhereverTextComesIn)
{
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    const std::vector<std::pair<const char*, QString>> ends = {
        {"CR", QStringLiteral("\r")}, {"LF", QStringLiteral("\n")}, {"CR LF", QStringLiteral("\r\n")}};
    const QStringList two = {QStringLiteral("a := 1;"), QStringLiteral("b := 2;")};
    for (const auto& [what, end] : ends) {
        SCOPED_TRACE(what);
        const QString text = two.join(end);
        SyntaxMemoModel m;
        // A line end at the very end of the text adds no empty last line.
        m.SetText(text + end);
        EXPECT_EQ(m.Lines(), two) << "SetText";
        // An element of the list that holds line ends is split into lines of its own.
        m.SetLines({text, QStringLiteral("c")});
        EXPECT_EQ(m.Lines(), (QStringList{two[0], two[1], QStringLiteral("c")})) << "SetLines";
        m.SetLines({QStringLiteral("xy")});
        m.SetCaretPos(2, 1);
        m.ReplaceSelection(text);
        EXPECT_EQ(m.Lines(), (QStringList{QStringLiteral("xa := 1;"), QStringLiteral("b := 2;y")}))
            << "ReplaceSelection";
        EXPECT_EQ(m.CaretPos(), (zd::MemoPos{8, 2}));
        m.SetLines({QStringLiteral("xy")});
        ui.SetClipboardText(text + end);
        // The pasted text replaces the selected "x". Its trailing line end pushes "y" onto a line
        // of its own, where the caret stays in column 1.
        m.SetSelection({1, 1}, {2, 1});
        m.KeyDown(Qt::Key_V, false, true);
        EXPECT_EQ(m.Lines(), (QStringList{two[0], two[1], QStringLiteral("y")})) << "paste";
        EXPECT_EQ(m.CaretPos(), (zd::MemoPos{1, 3}));
    }
    SyntaxMemoModel m;
    // LF followed by CR counts as two line ends, which gives the empty line before "e".
    m.SetText(QStringLiteral("a\rb\nc\r\nd\n\re"));
    EXPECT_EQ(m.Lines(), (QStringList{"a", "b", "c", "d", "", "e"})) << "mixed";
    // The lines joined again give the same lines.
    SyntaxMemoModel again;
    again.SetText(m.Text());
    EXPECT_EQ(again.Lines(), m.Lines());
}

// A replacement of lines 2..4 (from column 1 of line 2 to column 1 of line
// 5) by one line: the marks of lines 3 and 4 go to line 2, those of line 5
// and below move up by the three lines taken less the one put in, and the
// selection's direction changes nothing.
TEST(SyntaxMemoModel, MarksFollowAReplacedBlockWhicheverWayItWasSelected)
{
    for (const bool upwards : {false, true}) {
        SCOPED_TRACE(upwards ? "upwards" : "downwards");
        SyntaxMemoModel m;
        m.SetLines({"1", "2", "3", "4", "5", "6"});
        m.AddBreakpoint(1, {});
        m.AddBreakpoint(3, QStringLiteral("X > 1"));
        m.AddBreakpoint(4, {});
        m.AddBreakpoint(6, {});
        m.SetBookmark(3, 0); // line 4
        m.SetBookmark(4, 1); // line 5
        if (upwards)
            m.SetSelection({1, 5}, {1, 2});
        else
            m.SetSelection({1, 2}, {1, 5});
        m.ReplaceSelection(QStringLiteral("x\ny"));
        ASSERT_EQ(m.Lines(), (QStringList{"1", "x", "y5", "6"}));
        EXPECT_EQ(m.BreakpointLines(), (std::vector<int>{1, 3, 4}));
        EXPECT_EQ(m.BreakpointCondition(3), QStringLiteral("X > 1")) << "one breakpoint of the block is kept";
        EXPECT_EQ(m.Bookmark(0), 2);
        EXPECT_EQ(m.Bookmark(1), 2);
    }
}
