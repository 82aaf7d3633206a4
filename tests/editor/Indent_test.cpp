// Tab, Shift+Tab, block indent and unindent, case conversion, words and
// brackets, and the grouping of undo steps.

#include "EditorFixture.h"

#include "ScriptedServices.h"
#include "Services.h"

#include <gtest/gtest.h>

using namespace edtest;

TEST(PlainEditIndent, SmartTabAlignsWithTheLineAbove)
{
    // TBufferCoord is {column, line}, both counted from 1. The caret is at the start of the empty
    // second line, and smart tab pads it to column 5, under the "x" that starts the first word
    // after column 1 on the line above.
    auto e = editorWith({"int x = 1", ""});
    e->MoveCaret({1, 2});
    cmd(*e, ecTab);
    EXPECT_EQ(dumpEditor(*e), "int x = 1\n    |");
    // The line above is empty, so there is no word to align with. From column 2 the tab fills
    // seven blanks to reach column 9.
    auto mid = editorWith({"", "abc"});
    mid->MoveCaret({2, 2});
    cmd(*mid, ecTab);
    EXPECT_EQ(dumpEditor(*mid), "\na       |bc") << "TabWidth - 1 blanks";
    // The inserted blanks undo as a single step.
    mid->Undo();
    EXPECT_EQ(editorLines(*mid), "\nabc");
}

TEST(PlainEditIndent, TabInsertsATabWithoutTabsToSpaces)
{
    auto e = editorWith({"ab"});
    // With both options off, Tab inserts one tab character at the caret, here between a and b.
    e->SetOptions(e->Options() - TPlainEditorOptions{eoTabsToSpaces, eoSmartTabs});
    e->MoveCaret({2, 1});
    cmd(*e, ecTab);
    EXPECT_EQ(dumpEditor(*e), "a\t|b");
}

TEST(PlainEditIndent, ShiftTabRemovesBlanksBeforeTheCaret)
{
    auto e = editorWith({"        abc"});
    // The caret stands right after the eight blanks, so Shift+Tab removes all of them and the
    // caret goes to column 1.
    e->MoveCaret({9, 1});
    cmd(*e, ecShiftTab);
    EXPECT_EQ(dumpEditor(*e), "|abc");
    e->Undo();
    EXPECT_EQ(editorLines(*e), "        abc");
    // With a line above, Shift+Tab stops at the start of a word there. From column 13 it goes back
    // to column 9, where "bar" begins, so eight of the twelve blanks are left.
    auto smart = editorWith({"    foo bar", "            x"});
    smart->MoveCaret({13, 2});
    cmd(*smart, ecShiftTab);
    EXPECT_EQ(dumpEditor(*smart), "    foo bar\n        |x") << "back to the word above";
}

TEST(PlainEditIndent, BlockIndentAndOneUndo)
{
    auto e = editorWith({"a", "b", "c", "d", "e"});
    e->SetCaretAndSel({1, 5}, {1, 2}, {1, 5});
    cmd(*e, ecBlockIndent);
    EXPECT_EQ(editorLines(*e), "a\n        b\n        c\n        d\ne") << "line 5 is not indented";
    e->Undo();
    EXPECT_EQ(editorLines(*e), "a\nb\nc\nd\ne");
    EXPECT_EQ(e->SelFirst(), (TBufferCoord{1, 2}));
    EXPECT_EQ(e->SelLast(), (TBufferCoord{1, 5})) << "the selection is back";
    e->Redo();
    EXPECT_EQ(editorLines(*e), "a\n        b\n        c\n        d\ne");
}

// A block indent is one undo step of a few records whatever the number of
// lines, in every selection mode; undo restores the text and the selection
// in the mode it had, and redo indents again.
TEST(PlainEditIndent, ALargeBlockIndentUndoesWholeInFewRecords)
{
    // anchor is where the selection starts, and the caret ends it at head. firstIndented is what
    // the first line reads after the indent.
    struct Case {
        const char* name;
        TPlainSelectionMode mode;
        bool tabsToSpaces;
        TBufferCoord anchor;
        QString firstIndented;
    };
    const Case cases[] = {
        {"blanks", smNormal, true, {1, 1}, "        0\tx"},
        {"a tab", smNormal, false, {1, 1}, "\t0\tx"},
        {"lines", smLine, true, {1, 1}, "        0\tx"},
        // At the block's left column, behind a tab on every line.
        {"column", smColumn, true, {3, 1}, "0\t        x"},
    };
    // Each line reads "digit, tab, x", with the digit running 0 to 9. The last line (index 99999)
    // therefore starts with 9 and is checked with the 0 replaced.
    constexpr int kLines = 100000;
    QStringList lines;
    for (int i = 0; i < kLines; ++i)
        lines << QStringLiteral("%1\tx").arg(i % 10);
    const QString text = lines.join(u'\n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = editorWith(lines);
        if (!c.tabsToSpaces)
            e->SetOptions(e->Options() - TPlainEditorOptions{eoTabsToSpaces});
        e->SetSelectionMode(c.mode);
        // Column 4 lies just past the x that ends every three-character line.
        const TBufferCoord head{4, kLines};
        e->SetCaretAndSel(head, c.anchor, head);
        cmd(*e, ecBlockIndent);
        // Column mode inserts at the anchor's column 3, behind the tab. The other modes insert at
        // the start of the line, and use a tab in place of blanks when eoTabsToSpaces is off.
        ASSERT_EQ(e->Lines()->Strings(0), c.firstIndented);
        ASSERT_EQ(e->Lines()->Strings(kLines - 1), QString(c.firstIndented).replace(u'0', u'9'));
        // However many lines are indented, the step stays at three undo records or fewer.
        EXPECT_LE(e->UndoList()->ItemCount(), 3);
        e->Undo();
        // EXPECT_TRUE is used here so that a failure does not print two texts of a hundred
        // thousand lines.
        EXPECT_TRUE(editorLines(*e) == text);
        // The editor starts with no history, so having nothing left to undo shows the indent came
        // back as one step.
        EXPECT_FALSE(e->UndoAvailable());
        EXPECT_EQ(e->ActiveSelMode(), c.mode);
        EXPECT_EQ(e->SelFirst(), c.anchor);
        EXPECT_EQ(e->SelLast(), head);
        e->Redo();
        EXPECT_EQ(e->Lines()->Strings(kLines - 1), QString(c.firstIndented).replace(u'0', u'9'));
        EXPECT_EQ(e->ActiveSelMode(), c.mode);
        e->Undo();
        EXPECT_TRUE(editorLines(*e) == text);
    }
}

// A command that records more than MaxUndo records (a column paste, one
// record per line) still undoes whole.
TEST(PlainEditIndent, ACommandLargerThanTheUndoLimitUndoesWhole)
{
    plat::ScriptedServices services;
    plat::ScopedServices scope(services);
    QStringList lines, block;
    for (int i = 0; i < 40; ++i) {
        lines << QStringLiteral("line");
        block << QStringLiteral("c%1").arg(i);
    }
    auto e = editorWith(lines);
    e->SetMaxUndo(10);
    // One character is typed first, so the history holds an older step that the paste can push
    // out.
    cmd(*e, ecChar, u'a');
    // In the editor's own format, the first byte gives the selection mode (here a column block)
    // and the lines follow, joined by CRLF. The plain-text form carries the same lines.
    services.SetClipboardData(kPlainEditClipboardFormat, QByteArray(1, char(smColumn)) + block.join("\r\n").toLatin1(),
                              block.join("\r\n"));
    // The block goes in at column 2 of every line: the first line becomes "ac0line" after the
    // typed a, and the fortieth becomes "lc39ine".
    e->MoveCaret({2, 1});
    e->PasteFromClipboard();
    ASSERT_EQ(e->Lines()->Strings(39), QStringLiteral("lc39ine"));
    e->Undo();
    // One undo removes the block from all forty lines, though the paste took more records than the
    // limit of ten.
    EXPECT_EQ(editorLines(*e), QStringLiteral("aline\n") + QStringList(lines.mid(1)).join(u'\n'));
    EXPECT_FALSE(e->UndoAvailable()) << "the typed a went to make room";
}

TEST(PlainEditIndent, BlockUnindentRemovesOneLevel)
{
    // The first line's three blanks and tab reach column 9, one level of eight columns, so all of
    // them go. The ten blanks of the second line lose eight and keep two.
    auto e = editorWith({"   \tx", "          y", "z"});
    e->SetCaretAndSel({2, 3}, {1, 1}, {2, 3});
    cmd(*e, ecBlockUnindent);
    EXPECT_EQ(editorLines(*e), "x\n  y\nz");
    e->Undo();
    EXPECT_EQ(editorLines(*e), "   \tx\n          y\nz");
    e->Redo();
    EXPECT_EQ(editorLines(*e), "x\n  y\nz");
}

TEST(PlainEditIndent, TabIndentsASelectedBlockWithTheOption)
{
    auto e = editorWith({"a", "b"});
    // eoTabIndent makes Tab on a selection indent the whole block by eight blanks, and Shift+Tab
    // unindent it.
    e->SetOptions(e->Options() + TPlainEditorOptions{eoTabIndent});
    e->SetCaretAndSel({2, 2}, {1, 1}, {2, 2});
    cmd(*e, ecTab);
    EXPECT_EQ(editorLines(*e), "        a\n        b");
    cmd(*e, ecShiftTab);
    EXPECT_EQ(editorLines(*e), "a\nb");
}

TEST(PlainEditCase, WordAndBlockCommands)
{
    struct Case {
        TPlainEditorCommand command;
        QString line;
        TBufferCoord caret;
        QString result;
    };
    // The word commands act on the word around the caret. ecUpperCaseBlock with no selection
    // changes only the character at the caret, here b.
    const Case cases[] = {
        {ecUpperCase, "abc def", {2, 1}, "ABC def"},
        {ecLowerCase, "ABC DEF", {6, 1}, "ABC def"},
        {ecToggleCase, "aBc", {1, 1}, "AbC"},
        {ecTitleCase, "hELLO", {3, 1}, "Hello"},
        // ž and ť (158 and 157 in code page 1250) are letters of the word.
        {ecUpperCase, QString::fromUtf8("žluť kůň"), {2, 1}, QString::fromUtf8("ŽLUŤ kůň")},
        {ecUpperCaseBlock, "abc", {2, 1}, "aBc"},
    };
    for (const Case& c : cases) {
        auto e = editorWith({c.line});
        e->MoveCaret(c.caret);
        cmd(*e, c.command);
        EXPECT_EQ(editorLines(*e), c.result) << CommandToCodeString(c.command).toStdString();
        // Only the word commands are required to leave the caret in place.
        if (c.command != ecUpperCaseBlock) {
            EXPECT_EQ(e->CaretPos(), c.caret) << "the caret stays";
        }
        EXPECT_FALSE(e->SelAvail());
        e->Undo();
        EXPECT_EQ(editorLines(*e), c.line);
        EXPECT_EQ(e->CaretPos(), c.caret) << "undo puts the caret back";
    }
    // ToggleCaseText swaps the case of accented letters as it does plain ones, and passes digits
    // through.
    EXPECT_EQ(TCustomPlainEdit::ToggleCaseText(QString::fromUtf8("aBčĎ1")), QString::fromUtf8("AbČď1"));
}

TEST(PlainEditCase, BlockCommandOnASelection)
{
    auto e = editorWith({"abc", "def"});
    e->SetCaretAndSel({2, 2}, {2, 1}, {2, 2});
    cmd(*e, ecUpperCaseBlock);
    EXPECT_EQ(editorLines(*e), "aBC\nDef");
    e->Undo();
    EXPECT_EQ(editorLines(*e), "abc\ndef");
    EXPECT_EQ(e->SelectedText(), "bc\r\nd") << "undo selects the old block again";
}

// ------------------------------------------------------------ words and brackets

TEST(PlainEditWords, MovesFromWordToWord)
{
    // The third line is "abšcd", given as UTF-8 bytes. From column 1 of the first line, the next
    // word begins at column 5, "def".
    auto e = editorWith({"abc def", "  ghi", QString::fromUtf8("ab\xC5\xA1" "cd")});
    EXPECT_EQ(e->NextWordPosEx({1, 1}), (TBufferCoord{5, 1}));
    EXPECT_EQ(e->NextWordPosEx({7, 1}), (TBufferCoord{3, 2})) << "from the last character to the next line's word";
    EXPECT_EQ(e->NextWordPosEx({5, 3}), (TBufferCoord{5, 3})) << "the last line's end stays";
    EXPECT_EQ(e->NextWordPosEx({4, 3}), (TBufferCoord{6, 3})) << "no word after: the line's end";
    EXPECT_EQ(e->PrevWordPosEx({5, 1}), (TBufferCoord{1, 1}));
    EXPECT_EQ(e->PrevWordPosEx({1, 2}), (TBufferCoord{8, 1}));
    EXPECT_EQ(e->PrevWordPosEx({5, 2}), (TBufferCoord{3, 2}));
    EXPECT_EQ(e->WordStartEx({6, 1}), (TBufferCoord{5, 1}));
    EXPECT_EQ(e->WordEndEx({5, 1}), (TBufferCoord{8, 1}));
    // Since š counts as a letter, "abšcd" is one word, and the next position is the end of the
    // line, column 6.
    EXPECT_EQ(e->NextWordPosEx({1, 3}), (TBufferCoord{6, 3})) << "š (154) is a letter of the word";
    EXPECT_EQ(e->NextWordPosEx({1, 9}), (TBufferCoord{1, 9})) << "a line that does not exist";
}

TEST(PlainEditWords, DoubleClickSelectsTheWord)
{
    auto e = editorWith({"abc.def", "xy"});
    // The dot ends the word, so the word at column 2 stops at column 4.
    EXPECT_EQ(e->WordEndEx({2, 1}), (TBufferCoord{4, 1}));
    e->SetWordBlock({2, 1});
    EXPECT_EQ(e->SelectedText(), "abc");
    e->MoveCaretAndCollapse({1, 2}); // as the press of a double click does
    e->SetWordBlock({6, 2});
    EXPECT_FALSE(e->SelAvail());
    EXPECT_EQ(e->CaretPos(), (TBufferCoord{3, 2})) << "beyond the end: after the last character";
    e->SetWordBlock({3, 2});
    EXPECT_EQ(e->SelectedText(), "xy") << "just after a word at the line's end";
    e->MoveCaret({6, 1});
    EXPECT_EQ(e->WordAtCaret(), "def");
}

TEST(PlainEditBrackets, FindsTheMatch)
{
    auto e = editorWith({"f(a(b)c)", "x[", "]", "(a)b)"});
    // A bracket maps to its partner in either direction. {0, 0} means no partner, whether for an
    // unmatched bracket or for a character that is not a bracket.
    EXPECT_EQ(e->GetMatchingBracketEx({2, 1}), (TBufferCoord{8, 1}));
    EXPECT_EQ(e->GetMatchingBracketEx({6, 1}), (TBufferCoord{4, 1}));
    EXPECT_EQ(e->GetMatchingBracketEx({2, 2}), (TBufferCoord{1, 3})) << "across lines";
    EXPECT_EQ(e->GetMatchingBracketEx({5, 4}), (TBufferCoord{0, 0})) << "no partner";
    EXPECT_EQ(e->GetMatchingBracketEx({1, 1}), (TBufferCoord{0, 0})) << "no bracket";
    e->MoveCaret({2, 1});
    e->CommandProcessor(ecMatchBracket, QChar());
    EXPECT_EQ(e->CaretPos(), (TBufferCoord{8, 1}));
    // On a character that is not a bracket, ecMatchBracket leaves the caret where it was.
    e->MoveCaret({1, 1});
    e->CommandProcessor(ecMatchBracket, QChar());
    EXPECT_EQ(e->CaretPos(), (TBufferCoord{1, 1}));
}

// ------------------------------------------------------------ undo and redo

TEST(PlainEditUndo, TypingUndoesAsOneRun)
{
    auto e = editorWith({""});
    // Three typed characters make one undo step, and redo brings all three back.
    type(*e, "abc");
    e->Undo();
    EXPECT_EQ(editorLines(*e), "");
    e->Redo();
    EXPECT_EQ(editorLines(*e), "abc");
    e->Undo();
    type(*e, "x");
    EXPECT_FALSE(e->RedoList()->CanUndo()) << "a new edit drops what could be redone";
}

TEST(PlainEditUndo, ACaretMoveEndsARun)
{
    auto e = editorWith({""});
    type(*e, "ab");
    // Moving left and back right ends the run, so undo takes away only "cd".
    e->CommandProcessor(ecLeft, QChar());
    e->CommandProcessor(ecRight, QChar());
    type(*e, "cd");
    e->Undo();
    EXPECT_EQ(editorLines(*e), "ab");
    // With eoGroupUndo off, the next undo removes just the b of the earlier run.
    e->SetOptions(e->Options() - TPlainEditorOptions{eoGroupUndo});
    e->Undo();
    EXPECT_EQ(editorLines(*e), "a") << "without grouping each character is a step";
}

TEST(PlainEditUndo, DeletedSelectionComesBackSelected)
{
    // The selection is made once with the caret at its end and once at its start. The deletion is
    // recorded as urDelete or urDeleteAfterCursor accordingly, and undo selects "bcd" in both
    // cases.
    for (bool backwards : {false, true}) {
        auto e = editorWith({"abcdef"});
        if (backwards)
            e->SetCaretAndSel({2, 1}, {5, 1}, {2, 1});
        else
            e->SetCaretAndSel({5, 1}, {2, 1}, {5, 1});
        e->CommandProcessor(ecDeleteChar, QChar());
        EXPECT_EQ(reasons(*e->UndoList()), backwards ? "urDeleteAfterCursor" : "urDelete");
        e->Undo();
        EXPECT_EQ(e->SelectedText(), "bcd");
    }
}

TEST(PlainEditUndo, BackspacesUndoTogether)
{
    auto e = editorWith({"abcdefg"});
    // From column 7, before g, five backspaces delete "bcdef". One undo restores them and puts the
    // caret back at column 7.
    e->MoveCaret({7, 1});
    for (int i = 0; i < 5; ++i)
        e->CommandProcessor(ecDeleteLastChar, QChar());
    EXPECT_EQ(editorLines(*e), "ag");
    e->Undo();
    EXPECT_EQ(editorLines(*e), "abcdefg");
    EXPECT_EQ(e->CaretPos(), (TBufferCoord{7, 1}));
}

TEST(PlainEditUndo, UndoOnAReadOnlyControlChangesNothing)
{
    auto e = editorWith({""});
    type(*e, "ab");
    // When the control is read-only, Undo leaves the typed text in place and EmCanUndo reports 0,
    // though the history holds the typing.
    e->SetReadOnlyProp(true);
    e->Undo();
    EXPECT_EQ(editorLines(*e), "ab");
    EXPECT_EQ(e->EmCanUndo(), 0);
}

TEST(PlainEditUndo, LimitsOfTheHistoryAreKept)
{
    auto e = editorWith({""});
    // A limit of 0 keeps no history: the text changes and is marked modified, but there is nothing
    // to undo.
    e->SetMaxUndo(0);
    type(*e, "abc");
    EXPECT_EQ(editorLines(*e), "abc");
    EXPECT_FALSE(e->UndoList()->CanUndo());
    e->Undo();
    EXPECT_EQ(editorLines(*e), "abc");
    EXPECT_TRUE(e->Modified());
}

// Undoing an unindent gives the selection back as the user had it: the same
// text in the same mode, so that copying or deleting it afterwards acts as it
// would have before the unindent (not on a padded column block).
TEST(PlainEditIndent, UndoOfAnUnindentGivesTheSelectionBackInItsMode)
{
    struct Case {
        const char* name;
        TPlainSelectionMode mode;
        TBufferCoord anchor, head;
    };
    const Case cases[] = {
        {"normal", smNormal, {1, 1}, {12, 2}},
        {"normal, backwards", smNormal, {12, 2}, {3, 1}},
        {"lines", smLine, {4, 1}, {2, 2}},
        {"column", smColumn, {1, 1}, {11, 2}},
    };
    // The first two lines start with eight blanks, one level, so the unindent leaves "abc" and
    // "defgh". The column case selects columns 1 to 10 of both lines.
    const QStringList lines = {"        abc", "        defgh", "ij"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference editor records the selected text, and the result of deleting that
        // selection without any unindent.
        auto reference = editorWith(lines);
        reference->SetSelectionMode(c.mode);
        reference->SetCaretAndSel(c.head, c.anchor, c.head);
        const QString selected = reference->SelectedText();
        cmd(*reference, ecDeleteChar);

        auto e = editorWith(lines);
        e->SetSelectionMode(c.mode);
        e->SetCaretAndSel(c.head, c.anchor, c.head);
        cmd(*e, ecBlockUnindent);
        ASSERT_EQ(e->Lines()->Strings(1), "defgh");
        e->Undo();
        EXPECT_EQ(editorLines(*e), lines.join(u'\n'));
        EXPECT_EQ(e->ActiveSelMode(), c.mode);
        EXPECT_EQ(e->SelectedText(), selected);
        // Deleting after the undo must leave the same text as in the reference.
        cmd(*e, ecDeleteChar);
        EXPECT_EQ(editorLines(*e), editorLines(*reference));
    }
}
