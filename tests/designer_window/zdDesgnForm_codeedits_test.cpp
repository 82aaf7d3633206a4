// Edits typed on the designer's code page: marks keep to their lines when
// a block is deleted, cut, pasted over or typed over, and pasted text whose
// lines end in CR, LF or CR LF becomes lines of its own, which a save and a
// load give back as they were.

#include "WindowFixture.h"
#include "zdCodePage.h"
#include "zdSyntaxMemo.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QToolButton>
#include <QKeyEvent>

#include <functional>

namespace {

struct CodeEdits : windowtest::Window {
    void openWithScript(const QStringList& Lines)
    {
        templatePages();
        report.FileName = path("edits.zd3");
        report.SetScriptLanguage(QStringLiteral("PascalScript"));
        report.ScriptText()->SetText(Lines.join(QStringLiteral("\r\n")));
        open();
        QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
        ASSERT_EQ(model().CurrentTab(), 0);
        memo()->setFocus();
    }
    // The next case of a table starts on new lines without marks.
    void restart(const QStringList& Lines)
    {
        editor().SetLines(Lines);
        for (int line : editor().BreakpointLines())
            editor().DeleteBreakpoint(line);
        for (int n = 0; n < zd::SyntaxMemoModel::kBookmarkCount; ++n)
            editor().ClearBookmark(n);
    }
    TzdSyntaxMemo* memo() { return child<TzdCodePage>("CodePage")->CodeWindow(); }
    zd::SyntaxMemoModel& editor() { return memo()->Model(); }
    void key(Qt::Key Key, Qt::KeyboardModifiers Mods = {}, int Times = 1)
    {
        for (int i = 0; i < Times; ++i)
            QTest::keyClick(memo(), Key, Mods);
    }
    // A character typed as a keyboard or an input method sends it: one key
    // event whose text is the whole character (QTest knows no key for it).
    void type(const QString& Text)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, Text);
        QApplication::sendEvent(memo(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, Text);
        QApplication::sendEvent(memo(), &release);
    }
    // The caret to (1, Line) with the keys.
    void toLine(int Line)
    {
        key(Qt::Key_Home, Qt::ControlModifier);
        key(Qt::Key_Down, {}, Line - 1);
    }
    // Lines First .. Last − 1 selected from column 1 with Shift+Down.
    void selectLines(int First, int Last)
    {
        toLine(First);
        key(Qt::Key_Down, Qt::ShiftModifier, Last - First);
    }
    // A breakpoint with F5 and bookmark N with Ctrl+Shift+N, on lines of
    // their own.
    void markLines(int Breakpoint, int Bookmark, int N)
    {
        toLine(Breakpoint);
        key(Qt::Key_F5);
        toLine(Bookmark);
        key(Qt::Key(Qt::Key_0 + N), Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(editor().BreakpointLines(), std::vector<int>{Breakpoint});
        ASSERT_EQ(editor().Bookmark(N), Bookmark - 1);
    }
    // The lines after a save with Ctrl+S and a load of the file.
    QStringList savedAndLoaded()
    {
        key(Qt::Key_S, Qt::ControlModifier);
        TzdReport saved;
        EXPECT_TRUE(saved.LoadFromFile(path("edits.zd3")));
        QStringList lines;
        for (int i = 0; i < saved.ScriptText()->Count(); ++i)
            lines << saved.ScriptText()->Strings(i);
        return lines;
    }
};

QStringList numberedLines(int Count)
{
    QStringList lines;
    for (int i = 1; i <= Count; ++i)
        lines << QStringLiteral("line%1").arg(i);
    return lines;
}

} // namespace

// Lines 5 to 7 deleted: marks inside the block go to its first line, those
// below it move up by three, those above it stay.
TEST_F(CodeEdits, MarksInADeletedBlockStayOnItsFirstLineAndThoseBelowMoveUp)
{
    openWithScript(numberedLines(10));
    markLines(6, 7, 1);
    toLine(9);
    key(Qt::Key_F5);
    toLine(3);
    key(Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
    selectLines(5, 8);
    key(Qt::Key_Delete);
    ASSERT_EQ(editor().Lines().value(4), QStringLiteral("line8"));
    EXPECT_EQ(editor().BreakpointLines(), (std::vector<int>{5, 6}));
    EXPECT_EQ(editor().Bookmark(1), 4);
    EXPECT_EQ(editor().Bookmark(2), 2);
    // The breakpoint below still stands on the text it was set on.
    EXPECT_EQ(editor().Lines().value(5), QStringLiteral("line9"));
}

// The same block taken by each edit that replaces a selection: its marks go
// to the block's first line, the mark below follows its text.
TEST_F(CodeEdits, EveryEditOfASelectionKeepsTheMarksOnTheirText)
{
    struct Case {
        const char* what;
        std::function<void(CodeEdits&)> edit;
        int insertedLines; // lines the edit puts in place of the block
    };
    const std::vector<Case> cases = {
        {"Delete", [](CodeEdits& t) { t.key(Qt::Key_Delete); }, 0},
        {"Backspace", [](CodeEdits& t) { t.key(Qt::Key_Backspace); }, 0},
        {"Ctrl+X", [](CodeEdits& t) { t.key(Qt::Key_X, Qt::ControlModifier); }, 0},
        {"Shift+Delete", [](CodeEdits& t) { t.key(Qt::Key_Delete, Qt::ShiftModifier); }, 0},
        {"typed over", [](CodeEdits& t) { QTest::keyClicks(t.memo(), QStringLiteral("x")); }, 0},
        {"Ctrl+V of two lines",
         [](CodeEdits& t) {
             t.ui.SetClipboardText(QStringLiteral("a\r\nb\r\n"));
             t.key(Qt::Key_V, Qt::ControlModifier);
         },
         2},
    };
    openWithScript(numberedLines(10));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart(numberedLines(10));
        markLines(6, 7, 1);
        toLine(9);
        key(Qt::Key_F5);
        selectLines(5, 8);
        c.edit(*this);
        const int first = 5 + c.insertedLines;
        EXPECT_EQ(editor().LineCount(), 7 + c.insertedLines);
        EXPECT_EQ(editor().BreakpointLines(), (std::vector<int>{first, first + 1}));
        EXPECT_EQ(editor().Bookmark(1), first - 1);
        EXPECT_EQ(editor().Lines().value(first), QStringLiteral("line9"));
    }
}

// A paste above the marks moves them down by the lines it adds.
TEST_F(CodeEdits, PastedLinesPushTheMarksBelowThemDown)
{
    openWithScript(numberedLines(5));
    markLines(2, 4, 3);
    toLine(1);
    ui.SetClipboardText(QStringLiteral("x\ry\r"));
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(editor().Lines().value(3), QStringLiteral("line2"));
    EXPECT_EQ(editor().BreakpointLines(), std::vector<int>{4});
    EXPECT_EQ(editor().Bookmark(3), 5);
}

// Ctrl+V at (1, 1) of text whose lines end in LF, CR, CR LF or a mix: each
// line its own line of the editor, and the file gives back the same lines.
TEST_F(CodeEdits, PastedLineEndsOfEveryKindMakeLinesThatASaveAndLoadKeep)
{
    const std::vector<std::pair<const char*, QString>> cases = {
        {"CR", QStringLiteral("a := 1;\rb := 2;\r")},
        {"LF", QStringLiteral("a := 1;\nb := 2;\n")},
        {"CR LF", QStringLiteral("a := 1;\r\nb := 2;\r\n")},
        {"mixed", QStringLiteral("a := 1;\n\rb := 2;\r")},
    };
    openWithScript({});
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        restart({QStringLiteral("begin"), QStringLiteral("end.")});
        key(Qt::Key_Home, Qt::ControlModifier);
        ui.SetClipboardText(text);
        key(Qt::Key_V, Qt::ControlModifier);
        QStringList expected = {QStringLiteral("a := 1;"), QStringLiteral("b := 2;"), QStringLiteral("begin"),
                                QStringLiteral("end.")};
        // LF CR is two line ends: an empty line between.
        if (QString::fromLatin1(what) == u"mixed")
            expected.insert(1, QString());
        EXPECT_EQ(editor().Lines(), expected);
        EXPECT_EQ(editor().CaretPos(), (zd::MemoPos{1, int(expected.size()) - 1}));
        EXPECT_EQ(savedAndLoaded(), expected);
    }
}

// A line end taken out without a selection, by Backspace in column 1 or by
// Delete after the line's end: the marks of the line joined on go with its
// text to the line above, those below move up by one, and two breakpoints
// that meet on one line are one.
TEST_F(CodeEdits, JoiningTwoLinesTakesTheMarksOfTheJoinedLineUp)
{
    const std::vector<std::pair<const char*, std::function<void(CodeEdits&)>>> cases = {
        {"Backspace in column 1",
         [](CodeEdits& t) {
             t.toLine(6);
             t.key(Qt::Key_Backspace);
         }},
        {"Delete after the line's end",
         [](CodeEdits& t) {
             t.toLine(5);
             t.key(Qt::Key_End);
             t.key(Qt::Key_Delete);
         }},
    };
    openWithScript(numberedLines(10));
    for (const auto& [what, join] : cases) {
        SCOPED_TRACE(what);
        restart(numberedLines(10));
        markLines(6, 6, 1);
        for (int line : {5, 9}) {
            toLine(line);
            key(Qt::Key_F5);
        }
        join(*this);
        ASSERT_EQ(editor().Lines().value(4), QStringLiteral("line5line6"));
        EXPECT_EQ(editor().BreakpointLines(), (std::vector<int>{5, 8}));
        EXPECT_EQ(editor().Bookmark(1), 4);
        EXPECT_EQ(editor().Lines().value(7), QStringLiteral("line9"));
        // F5 on the joined line takes its one breakpoint away.
        key(Qt::Key_Up, {}, editor().CaretPos().line - 5);
        key(Qt::Key_F5);
        EXPECT_EQ(editor().BreakpointLines(), std::vector<int>{8});
    }
}

// Lines pasted or typed over after the start of a marked line: the line's
// text stays where it is and so do its marks, as with Enter there; the
// lines below move down by the lines added.
TEST_F(CodeEdits, LinesPastedInsideAMarkedLineLeaveItsMarksOnIt)
{
    const std::vector<std::pair<const char*, std::function<void(CodeEdits&)>>> cases = {
        {"Ctrl+V at the line's end",
         [](CodeEdits& t) {
             t.toLine(3);
             t.key(Qt::Key_End);
             t.ui.SetClipboardText(QStringLiteral("\rx\ny"));
             t.key(Qt::Key_V, Qt::ControlModifier);
         }},
        {"Shift+Insert over a selection inside the line",
         [](CodeEdits& t) {
             t.toLine(3);
             t.key(Qt::Key_Right, {}, 4);
             t.key(Qt::Key_Right, Qt::ShiftModifier);
             t.ui.SetClipboardText(QStringLiteral("3\r\nx\r\ny"));
             t.key(Qt::Key_Insert, Qt::ShiftModifier);
         }},
    };
    openWithScript(numberedLines(5));
    for (const auto& [what, paste] : cases) {
        SCOPED_TRACE(what);
        restart(numberedLines(5));
        markLines(3, 4, 1);
        toLine(3);
        key(Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(editor().Bookmark(2), 2);
        paste(*this);
        ASSERT_EQ(editor().Lines(), (QStringList{QStringLiteral("line1"), QStringLiteral("line2"),
                                                 QStringLiteral("line3"), QStringLiteral("x"), QStringLiteral("y"),
                                                 QStringLiteral("line4"), QStringLiteral("line5")}));
        EXPECT_EQ(editor().BreakpointLines(), std::vector<int>{3});
        EXPECT_EQ(editor().Bookmark(2), 2);
        EXPECT_EQ(editor().Bookmark(1), 5);
    }
}

namespace {
// U+1D11E MUSICAL SYMBOL G CLEF and U+1F600 GRINNING FACE: two UTF-16 units each.
const QString kClef = QString::fromUtf8("\xF0\x9D\x84\x9E");
const QString kFace = QString::fromUtf8("\xF0\x9F\x98\x80");
} // namespace

// Backspace before "b" takes the whole symbol, Right steps over it whole, and
// what is saved is what was typed: no half of it, no "?".
TEST_F(CodeEdits, ASymbolBeyondTheBasicPlaneIsOneCharacterToBackspaceAndRight)
{
    openWithScript({QStringLiteral("s := 'a") + kClef + QStringLiteral("b';"),
                    QStringLiteral("t := 'c") + kClef + QStringLiteral("d';")});
    key(Qt::Key_End);
    key(Qt::Key_Left, {}, 3);
    key(Qt::Key_Backspace);
    key(Qt::Key_Down);
    key(Qt::Key_Home);
    key(Qt::Key_Right, {}, 7); // before the symbol
    key(Qt::Key_Right);
    QTest::keyClicks(memo(), QStringLiteral("x"));
    const QStringList expected = {QStringLiteral("s := 'ab';"), QStringLiteral("t := 'c") + kClef + QStringLiteral("xd';")};
    EXPECT_EQ(editor().Lines(), expected);
    EXPECT_EQ(savedAndLoaded(), expected);
    QFile file(path("edits.zd3"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains(kClef.toUtf8())) << "the symbol is saved as UTF-8";
    EXPECT_FALSE(bytes.contains("c?")) << "no half of it is saved as a question mark";
}

// Every key that moves, selects or deletes takes the symbol whole, and the
// clipboard gets it whole; the caret's column counts it as one.
TEST_F(CodeEdits, EveryKeyTakesASymbolBeyondTheBasicPlaneWhole)
{
    const QString a = QStringLiteral("a") + kClef + QStringLiteral("b"); // a, the clef, b
    const QString bold = QString::fromUtf8("\xF0\x9D\x90\x80\xF0\x9D\x90\x81"); // two letters: bold A and B
    struct Case {
        const char* what;
        QStringList lines;
        std::function<void(CodeEdits&)> keys;
        QStringList expected;
        zd::MemoPos caret;
        QString clipboard; // what Ctrl+C or a cut left there, when the case copies
    };
    const std::vector<Case> cases = {
        {"Left from the end stops before b, then before the symbol", {a},
         [](CodeEdits& t) {
             t.key(Qt::Key_End);
             t.key(Qt::Key_Left, {}, 2);
             QTest::keyClicks(t.memo(), QStringLiteral("x"));
         },
         {QStringLiteral("ax") + kClef + QStringLiteral("b")}, {3, 1}, {}},
        {"Right steps over the symbol", {a},
         [](CodeEdits& t) {
             t.key(Qt::Key_Right, {}, 2);
             QTest::keyClicks(t.memo(), QStringLiteral("x"));
         },
         {QStringLiteral("a") + kClef + QStringLiteral("xb")}, {4, 1}, {}},
        {"Backspace after the symbol", {a},
         [](CodeEdits& t) {
             t.key(Qt::Key_End);
             t.key(Qt::Key_Left);
             t.key(Qt::Key_Backspace);
         },
         {QStringLiteral("ab")}, {2, 1}, {}},
        {"Delete before the symbol", {a},
         [](CodeEdits& t) {
             t.key(Qt::Key_Right);
             t.key(Qt::Key_Delete);
         },
         {QStringLiteral("ab")}, {2, 1}, {}},
        {"Shift+Right selects it, Ctrl+C copies it, Delete takes it", {a},
         [](CodeEdits& t) {
             t.key(Qt::Key_Right);
             t.key(Qt::Key_Right, Qt::ShiftModifier);
             t.key(Qt::Key_C, Qt::ControlModifier);
             t.key(Qt::Key_Delete);
         },
         {QStringLiteral("ab")}, {2, 1}, kClef},
        {"Shift+Left selects it, Ctrl+X cuts it", {a},
         [](CodeEdits& t) {
             t.key(Qt::Key_End);
             t.key(Qt::Key_Left);
             t.key(Qt::Key_Left, Qt::ShiftModifier);
             t.key(Qt::Key_X, Qt::ControlModifier);
         },
         {QStringLiteral("ab")}, {2, 1}, kClef},
        {"Shift+Delete cuts a selection of it and b", {a},
         [](CodeEdits& t) {
             t.key(Qt::Key_Right);
             t.key(Qt::Key_End, Qt::ShiftModifier);
             t.key(Qt::Key_Delete, Qt::ShiftModifier);
         },
         {QStringLiteral("a")}, {2, 1}, kClef + QStringLiteral("b")},
        {"Ctrl+V pastes it as one column", {QStringLiteral("ab")},
         [](CodeEdits& t) {
             t.ui.SetClipboardText(kFace);
             t.key(Qt::Key_Right);
             t.key(Qt::Key_V, Qt::ControlModifier);
             t.key(Qt::Key_Right);
             QTest::keyClicks(t.memo(), QStringLiteral("x"));
         },
         {QStringLiteral("a") + kFace + QStringLiteral("bx")}, {5, 1}, kFace},
        {"typed as one key, then Backspace", {QStringLiteral("ab")},
         [](CodeEdits& t) {
             t.key(Qt::Key_Right);
             t.type(kFace);
             t.type(kFace);
             t.key(Qt::Key_Backspace);
         },
         {QStringLiteral("a") + kFace + QStringLiteral("b")}, {3, 1}, {}},
        {"Up keeps the column", {a, QStringLiteral("xyz")},
         [](CodeEdits& t) {
             t.key(Qt::Key_Down);
             t.key(Qt::Key_Right, {}, 2);
             t.key(Qt::Key_Up);
             QTest::keyClicks(t.memo(), QStringLiteral("x"));
         },
         {QStringLiteral("a") + kClef + QStringLiteral("xb"), QStringLiteral("xyz")}, {4, 1}, {}},
        {"Enter after it", {a},
         [](CodeEdits& t) {
             t.key(Qt::Key_Right, {}, 2);
             t.key(Qt::Key_Return);
         },
         {QStringLiteral("a") + kClef, QStringLiteral("b")}, {1, 2}, {}},
        {"Tab after it counts it as one column", {kClef},
         [](CodeEdits& t) {
             t.key(Qt::Key_End);
             t.key(Qt::Key_Tab);
             QTest::keyClicks(t.memo(), QStringLiteral("x"));
         },
         {kClef + QString(6, u' ') + QStringLiteral("x")}, {9, 1}, {}},
        {"Ctrl+Right goes over a word of letters beyond the plane", {bold + QStringLiteral(" x")},
         [](CodeEdits& t) {
             t.key(Qt::Key_Right, Qt::ControlModifier);
             QTest::keyClicks(t.memo(), QStringLiteral("y"));
         },
         {bold + QStringLiteral(" yx")}, {5, 1}, {}},
        {"Ctrl+Backspace deletes that word", {bold + QStringLiteral(" x")},
         [](CodeEdits& t) {
             t.key(Qt::Key_Right, {}, 2);
             t.key(Qt::Key_Backspace, Qt::ControlModifier);
         },
         {QStringLiteral(" x")}, {1, 1}, {}},
        {"Backspace at column 1 joins after it", {a, QStringLiteral("c")},
         [](CodeEdits& t) {
             t.key(Qt::Key_Down);
             t.key(Qt::Key_Backspace);
             QTest::keyClicks(t.memo(), QStringLiteral("x"));
         },
         {a + QStringLiteral("xc")}, {5, 1}, {}},
    };
    openWithScript({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart(c.lines);
        ui.SetClipboardText(QString());
        c.keys(*this);
        EXPECT_EQ(editor().Lines(), c.expected);
        EXPECT_EQ(editor().CaretPos(), c.caret);
        if (!c.clipboard.isEmpty())
            EXPECT_EQ(ui.ClipboardText(), c.clipboard);
        EXPECT_EQ(savedAndLoaded(), c.expected);
    }
}

// The symbol is drawn in one cell: what follows it lies in the cells it
// lies in when a blank stands there instead; and a click in a cell after it
// puts the caret in that cell's column.
TEST_F(CodeEdits, ASymbolBeyondTheBasicPlaneTakesOneCellOnTheScreen)
{
    openWithScript({});
    for (const char* family : {"Courier New", "Arial"}) {
        SCOPED_TRACE(family);
        QFont font{QString::fromLatin1(family)};
        font.setPointSize(10);
        memo()->SetEditorFont(font);
        restart({QStringLiteral("a") + kClef + QStringLiteral("bcdef"), QStringLiteral("a bcdef")});
        memo()->clearFocus(); // no caret in the picture
        const QImage shot = memo()->viewport()->grab().toImage();
        const int w = memo()->CellWidth();
        const int h = memo()->CellHeight();
        // The cells of "cdef" on both lines.
        const QPoint first = memo()->CellOrigin(4, 1);
        const QPoint second = memo()->CellOrigin(4, 2);
        EXPECT_EQ(shot.copy(first.x(), first.y(), 4 * w, h), shot.copy(second.x(), second.y(), 4 * w, h));
        QTest::mouseClick(memo()->viewport(), Qt::LeftButton, {}, first + QPoint(1, 2));
        QTest::keyClicks(memo(), QStringLiteral("x"));
        EXPECT_EQ(editor().Lines().value(0), QStringLiteral("a") + kClef + QStringLiteral("bxcdef"));
    }
}

// The script saved to a file and opened again keeps the symbol: a script
// that code page 1250 cannot hold goes to the file as UTF-8.
TEST_F(CodeEdits, AScriptFileKeepsASymbolBeyondTheBasicPlane)
{
    const QStringList script = {QStringLiteral("begin"), QStringLiteral("  s := '") + kClef + QStringLiteral("';"),
                                QStringLiteral("end.")};
    openWithScript(script);
    ui.AnswerFile({path("script.pas")});
    QTest::mouseClick(child<QToolButton>("SaveScriptB"), Qt::LeftButton);
    restart({QStringLiteral("x")});
    ui.AnswerFile({path("script.pas")});
    QTest::mouseClick(child<QToolButton>("OpenScriptB"), Qt::LeftButton);
    EXPECT_EQ(editor().Lines(), script);
}
