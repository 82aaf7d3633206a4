// The code page on screen (offscreen): the script in colours, a breakpoint
// set with F5 drawn in the gutter, gutter clicks, completion after a
// memo's name, and the language choice.

#include "CodeTestUtil.h"
#include "zdCodeCompletion.h"
#include "zdScriptDebugger.h"
#include "zdSyntaxMemo.h"

#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh report holding the sample script, a designer model reloaded from it and a
// 600×400 code page. memo() and editor() reach the page's syntax memo and the editing model behind
// it.
struct CodePage : ::testing::Test, codetest::CodeFixture {
    TzdSyntaxMemo* memo() { return page->CodeWindow(); }
    zd::SyntaxMemoModel& editor() { return memo()->Model(); }
    // grab renders the viewport again on each call, so shots taken before and after a key press,
    // such as F5, show the two states.
    QImage shot() { return memo()->viewport()->grab().toImage(); }
    // The colours of the pixels in a rectangle of the viewport.
    QSet<QRgb> coloursIn(const QImage& image, QRect r)
    {
        // Both bounds are inclusive (QRect::right() is left() + width() - 1), so QRect(4, y, 6, 6)
        // gives 36 pixels. The 0xFFFFFF mask drops alpha, so colours compare with qRgb(...) values
        // that are masked the same way.
        QSet<QRgb> set;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                set.insert(image.pixel(x, y) & 0xFFFFFF);
        return set;
    }
    // Only tests that paint, click or send keys call this. Tests that read the model alone, such
    // as the language, compile and completion-list tests, leave the page hidden.
    void showPage()
    {
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        memo()->setFocus();
    }
};

} // namespace

TEST_F(CodePage, TheEditorHoldsTheReportsScriptInItsLanguage)
{
    // Joining with '|' makes a failure print the whole script as one string. The combo, filter
    // index 1 and "pas" all follow from the report's language, PascalScript.
    EXPECT_EQ(memo()->Lines().join(u'|'), codetest::sampleScript().join(u'|'));
    EXPECT_EQ(editor().SyntaxLanguage(), QStringLiteral("PascalScript"));
    EXPECT_EQ(page->LangCB()->currentText(), QStringLiteral("PascalScript"));
    EXPECT_EQ(page->ScriptFilterIndex(), 1);
    EXPECT_EQ(page->ScriptDefaultExt(), QStringLiteral("pas"));
    EXPECT_EQ(memo()->objectName(), QStringLiteral("CodeWindow"));
}

TEST_F(CodePage, AStringIsDrawnInNavyAndAKeywordInTheTextColour)
{
    showPage();
    memo()->SetLines({QStringLiteral("begin"), QStringLiteral("'ab'")});
    const QImage image = shot();
    const int g = memo()->GutterWidth();
    const int w = memo()->CellWidth(), h = memo()->CellHeight();
    // Navy text, smoothed or not, leaves pixels far bluer than they are red
    // or green; black text leaves grey ones.
    const auto bluish = [](QRgb c) { return qBlue(c) > qRed(c) + 40 && qBlue(c) > qGreen(c) + 40; };
    const auto anyBluish = [&](QRect r) {
        for (QRgb c : coloursIn(image, r))
            if (bluish(c))
                return true;
        return false;
    };
    // Four cells cover the four characters of 'ab', quotes included.
    EXPECT_TRUE(anyBluish(QRect(g, h, 4 * w, h)));
    EXPECT_FALSE(anyBluish(QRect(g, 0, 5 * w, h)));
    // More than one colour in "begin"'s five cells shows that the keyword was drawn at all, so the
    // missing blue above is not just an empty background.
    EXPECT_GT(coloursIn(image, QRect(g, 0, 5 * w, h)).size(), 1);
}

TEST_F(CodePage, F5TogglesABreakpointThatIsDrawnInTheGutter)
{
    showPage();
    editor().SetCaretPos(1, codetest::kHandlerFirstLine);
    const QRect disc(4, (codetest::kHandlerFirstLine - 1) * memo()->CellHeight() + 6, 6, 6);
    const QRgb red = qRgb(255, 0, 0) & 0xFFFFFF;
    EXPECT_FALSE(coloursIn(shot(), disc).contains(red));
    QTest::keyClick(memo(), Qt::Key_F5);
    EXPECT_TRUE(editor().IsBreakpoint(codetest::kHandlerFirstLine));
    // Equality with {red}, not just containment, requires every one of the 36 pixels to be red.
    EXPECT_EQ(coloursIn(shot(), disc), QSet<QRgb>{red});
    QTest::keyClick(memo(), Qt::Key_F5);
    EXPECT_FALSE(editor().HasBreakpoints());
    EXPECT_FALSE(coloursIn(shot(), disc).contains(red));
}

TEST_F(CodePage, AClickAndReleaseInTheGutterTogglesABreakpoint)
{
    showPage();
    const int y = (3 - 1) * memo()->CellHeight() + 2;
    QTest::mouseClick(memo()->viewport(), Qt::LeftButton, {}, QPoint(10, y));
    // Breakpoint lines are 1-based, matching the line clicked.
    EXPECT_EQ(editor().BreakpointLines(), std::vector<int>{3});
    QTest::mouseClick(memo()->viewport(), Qt::LeftButton, {}, QPoint(10, y));
    EXPECT_FALSE(editor().HasBreakpoints());
}

TEST_F(CodePage, EnterInTheWindowSplitsALongLineWithoutLoss)
{
    showPage();
    // The line has 3003 characters. Caret column 1000 splits it into 999 and 2004 characters.
    // Concatenating the two lines must give the original back, with nothing lost or doubled.
    const QString line = QString(3000, u'x') + QStringLiteral("end");
    memo()->SetLines({line});
    editor().SetCaretPos(1000, 1);
    QTest::keyClick(memo(), Qt::Key_Return);
    EXPECT_EQ(editor().Line(1) + editor().Line(2), line);
}

TEST_F(CodePage, CompletionAfterAMemosNameListsItsMembers)
{
    showPage();
    memo()->SetLines({QStringLiteral("  Memo1.")});
    // End puts the caret after the dot. Ctrl+Space then lists completions for the prefix "Memo1.",
    // with members shown as "Name: Type".
    QTest::keyClick(memo(), Qt::Key_End);
    QTest::keyClick(memo(), Qt::Key_Space, Qt::ControlModifier);
    QListWidget* list = memo()->CompletionList();
    ASSERT_NE(list, nullptr);
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Text: String"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith(u"Font:"); }));
    // Choosing an item inserts its name.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(u"Text:"))
            list->setCurrentRow(i);
    // The loop leaves the last row starting with "Text:" current. Return inserts only the name,
    // not the ": String" type text.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(editor().Line(1), QStringLiteral("  Memo1.Text"));
}

TEST_F(CodePage, CompletionFollowsAMemberToItsClassAndAnUnknownNameListsNothing)
{
    // This calls ScriptCompletionList directly on the report, with no widget, so the page is never
    // shown.
    const auto texts = [this](const char* prefix) {
        QStringList t;
        for (const zd::CompletionItem& item : zd::ScriptCompletionList(&report, QString::fromLatin1(prefix)))
            t << item.text;
        return t;
    };
    // The prefix "Memo1.Font." must be resolved through the Font member to its class for "Size:"
    // to appear.
    const QStringList font = texts("Memo1.Font.");
    EXPECT_TRUE(std::any_of(font.begin(), font.end(), [](const QString& t) { return t.startsWith(u"Size:"); }))
        << font.join(u'|').toStdString();
    EXPECT_TRUE(texts("Nobody.").isEmpty());
    EXPECT_TRUE(texts("Report.").size() > 0);
    // An empty prefix lists the report's objects as "Name : Class", with spaces around the colon,
    // unlike the member format.
    EXPECT_TRUE(texts("").contains(QStringLiteral("Memo1 : TzdMemoView")));
}

TEST_F(CodePage, ChoosingAnotherLanguageAndAnsweringNoKeepsTheScript)
{
    // AnswerMessage sets the reply to the confirmation that ChangeLanguage asks. With IDNO, the
    // script, the combo and the report's language all stay PascalScript.
    ui.AnswerMessage(plat::IDNO);
    page->ChangeLanguage(QStringLiteral("C++Script"));
    EXPECT_EQ(memo()->Lines().join(u'|'), codetest::sampleScript().join(u'|'));
    EXPECT_EQ(page->LangCB()->currentText(), QStringLiteral("PascalScript"));
    EXPECT_EQ(report.GetScriptLanguage(), QStringLiteral("PascalScript"));
    ui.AnswerMessage(plat::IDYES);
    page->ChangeLanguage(QStringLiteral("C++Script"));
    // With IDYES, the script is replaced by C++Script's empty block, the default extension becomes
    // "cpp" and the model is marked modified.
    EXPECT_EQ(memo()->Lines(), (QStringList{QStringLiteral("{"), QString(), QStringLiteral("}")}));
    EXPECT_EQ(report.GetScriptLanguage(), QStringLiteral("C++Script"));
    EXPECT_EQ(page->ScriptDefaultExt(), QStringLiteral("cpp"));
    EXPECT_TRUE(model->Modified);
}

TEST_F(CodePage, AScriptThatDoesNotCompileStopsTheRunWithTheEditorAtTheError)
{
    memo()->SetLines({QStringLiteral("begin"), QStringLiteral("  X := ;"), QStringLiteral("end.")});
    page->Debugger().Run();
    EXPECT_FALSE(page->Debugger().Running());
    EXPECT_FALSE(editor().MessageText().isEmpty());
    EXPECT_EQ(editor().CaretPos().line, 2);
}

// The engine counts a symbol beyond the Basic Multilingual Plane as two
// units: the caret still stands on the character the error is at, where it
// stands when a letter takes the symbol's place.
TEST_F(CodePage, AnErrorAfterASymbolBeyondTheBasicPlaneHasTheCaretOnItsCharacter)
{
    zd::MemoPos at[2];
    // Pass 0 uses the letter x and pass 1 uses a four-byte UTF-8 symbol, which a QString holds as
    // two units. Everything else on the line is the same.
    const QString symbols[] = {QStringLiteral("x"), QString::fromUtf8("\xF0\x9D\x84\x9E")};
    for (int i = 0; i < 2; ++i) {
        memo()->SetLines({QStringLiteral("begin"), QStringLiteral("  X := '") + symbols[i] + QStringLiteral("' + ;"),
                          QStringLiteral("end.")});
        page->Debugger().Run();
        ASSERT_FALSE(editor().MessageText().isEmpty());
        at[i] = editor().CaretPos();
    }
    EXPECT_EQ(at[1], at[0]);
    // In "  X := 'x' + ;" the closing quote is at column 10. The error lies beyond it, so a column
    // above 10 also rules out a caret left at the line's start.
    EXPECT_GT(at[0].column, 10);
}

TEST_F(CodePage, AKeyWithCtrlTypesNothingAndCtrlDigitsMoveTheCaretToBookmarks)
{
    showPage();
    memo()->SetLines({QStringLiteral("ab"), QStringLiteral("cd")});
    // Ctrl+Shift+1 sets bookmark 1 with the caret on the first line, and Bookmark(1) reads 0 for
    // it.
    QTest::keyClick(memo(), Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor().Bookmark(1), 0);
    QTest::keyClick(memo(), Qt::Key_Down);
    QTest::sendKeyEvent(QTest::Click, memo(), Qt::Key_Semicolon, QStringLiteral(";"), Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Click, memo(), Qt::Key_Percent, QStringLiteral("%"),
                        Qt::ControlModifier | Qt::ShiftModifier);
    QTest::sendKeyEvent(QTest::Click, memo(), Qt::Key_At, QStringLiteral("@"), Qt::GroupSwitchModifier);
    QTest::keyClick(memo(), Qt::Key_1, Qt::ControlModifier);
    QTest::keyClicks(memo(), QStringLiteral("x"));
    EXPECT_EQ(memo()->Lines(), (QStringList{QStringLiteral("xab"), QStringLiteral("@cd")}));
}

// A line of 10,000 characters, ten times the editor's first width: End
// shows its end with the caret after it, the scroll bar reaches it, and
// what is typed there is kept.
TEST_F(CodePage, TypingAfterTheEndOfAVeryLongLineIsKeptAndShown)
{
    showPage();
    const QString line = QString(9999, u'a') + u'Z';
    memo()->SetLines({QStringLiteral("begin"), line, QStringLiteral("end.")});
    editor().SetCaretPos(1, 2);
    QTest::keyClick(memo(), Qt::Key_End);
    // The line has 10,000 characters, so End puts the caret after the last one, at column 10001.
    EXPECT_EQ(editor().CaretPos(), (zd::MemoPos{10001, 2}));
    // Column c is in view when LeftColumn < c <= LeftColumn + VisibleColumns.
    EXPECT_LT(editor().LeftColumn, 10000);
    EXPECT_GE(editor().LeftColumn + editor().VisibleColumns, 10001);
    EXPECT_GE(memo()->HorzRange(), 10001);
    const int g = memo()->GutterWidth(), w = memo()->CellWidth(), h = memo()->CellHeight();
    // The last ten cells before the caret (the text is drawn as one run,
    // a pixel or so narrower than the cells).
    const QRect end(g + (10000 - 10 - editor().LeftColumn) * w, (2 - 1 - editor().TopLine) * h, 10 * w, h);
    EXPECT_GT(coloursIn(shot(), end).size(), 1) << "the line's end is drawn";
    QTest::keyClicks(memo(), "bc");
    EXPECT_EQ(editor().Line(2).size(), 10002);
    // == compares the whole string, but only the last five characters are printed, which keeps a
    // failure's output short.
    EXPECT_TRUE(editor().Line(2) == line + QStringLiteral("bc")) << editor().Line(2).right(5).toStdString();
    EXPECT_EQ(editor().CaretPos(), (zd::MemoPos{10003, 2}));
}

// Czech words are words to the word moves, the double click and
// Ctrl+Backspace, also with š, ť and ž.
TEST_F(CodePage, CzechLettersStayInsideTheirWords)
{
    showPage();
    // "žluťoučký" has 9 characters. Ctrl+Right from column 1 skips the word and the space, which
    // puts the caret at column 11, where "kůň" begins.
    const QString line = QString::fromUtf8("žluťoučký kůň");
    memo()->SetLines({line});
    editor().SetCaretPos(1, 1);
    QTest::keyClick(memo(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(editor().CaretPos(), (zd::MemoPos{11, 1}));
    QTest::keyClick(memo(), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(editor().CaretPos(), (zd::MemoPos{1, 1}));
    const int g = memo()->GutterWidth(), w = memo()->CellWidth(), h = memo()->CellHeight();
    // The double click is in the middle of the second cell, inside the first word, so the whole
    // word must be selected.
    QTest::mouseDClick(memo()->viewport(), Qt::LeftButton, {}, QPoint(g + w + w / 2, h / 2));
    EXPECT_EQ(editor().SelText(), QString::fromUtf8("žluťoučký"));
    editor().ClickAt(zd::MemoPos{5, 1}, false);
    // From column 5, inside the word, Ctrl+Backspace must remove all of "žluťoučký" up to the
    // space, so ť and ý act as letters here, not as word breaks.
    QTest::keyClick(memo(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(editor().Line(1), QString::fromUtf8(" kůň"));
}
