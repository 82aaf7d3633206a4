// The text object editor, the expression and strings editors and the wide
// memo control: texts come back exactly as typed or stored.

#include "DialogTestUtil.h"
#include "StringList.h"
#include "zdDesignerDialogsQt.h"
#include "zdDsgnDialogs.h"
#include "zdEditExpr.h"
#include "zdEditMemo.h"
#include "zdEditStrings.h"
#include "zdEditors.h"
#include "zdUnicodeCtrls.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QPlainTextEdit>

namespace {

using dlgtest::child;
using dlgtest::driveDialog;

// Drives the memo editors through their dialogs and checks that text reaches the report template
// unchanged, or not at all on Cancel. The ReportFixture gives each test a report, a page and
// snapshot(), the template serialised to bytes, so comparing snapshots taken before and after
// shows whether anything was written. driveDialog takes the steps to perform inside the next modal
// dialog and the name of the button that closes it. Its result is held in run while the editor
// opens, and inner blocks end one run before the next is set up. Expression wrapping is checked on
// its own, without a dialog.
TEST(ExpressionWrap, DelimitersAndAngleBrackets)
{
    // Each case holds an expression, the object's delimiters as an opening and a closing part
    // split by a comma, and the expected result. As the rows show, one pair of angle brackets
    // around the whole expression is dropped, so <Date> becomes [Date]. <a> + <b> keeps its
    // brackets because they are not one pair around everything. <> empties to [].
    struct Case {
        const char* expr;
        const char* delimiters;
        const char* wrapped;
    } cases[] = {
        {"<Date>", "[,]", "[Date]"},
        {"<a> + <b>", "[,]", "[<a> + <b>]"},
        {"Date", "<%,%>", "<%Date%>"},
        {"Date", "{{,}}", "{{Date}}"},
        {"Date", "", "[Date]"},  // no delimiters: wrapped in the default ones
        {"Date", "[", "[Date]"}, // no closing part either
        {"<>", "[,]", "[]"},
    };
    // The expression and delimiters are printed on failure so the failing row can be told apart,
    // since all rows run in one test.
    for (const Case& c : cases)
        EXPECT_EQ(zd::wrapExpression(QString::fromUtf8(c.expr), QString::fromUtf8(c.delimiters)),
                  QString::fromUtf8(c.wrapped))
            << c.expr << " " << c.delimiters;
}

TEST(UnicodeMemo, WideTextRoundTripsAndSurvivesWordWrapChanges)
{
    TUnicodeMemo memo;
    // Accented Czech, the euro sign, a math symbol, CJK and an emoji outside the Basic
    // Multilingual Plane (a surrogate pair in QString), plus a CRLF break. Narrowing through an
    // 8-bit code page, or changing line endings, would break the equality.
    const QString text = QStringLiteral("Příliš žluťoučký kůň\r\n€ ∑ 日本 😀 Ω");
    memo.SetWideText(text);
    EXPECT_EQ(memo.WideText(), text);
    // Toggling word wrap re-lays the text. The text must still compare equal afterwards, so
    // wrapping may neither insert nor drop breaks.
    memo.SetWordWrap(true);
    memo.SetWordWrap(false);
    EXPECT_EQ(memo.WideText(), text);
}

TEST(UnicodeMemo, WritingTheSameTextDoesNothing)
{
    TUnicodeMemo memo;
    memo.SetWideText(QStringLiteral("abc"));
    // The caret sits after abc, at position 3. A second SetWideText with equal text must not
    // rewrite the contents, which would move the caret.
    memo.moveCursor(QTextCursor::End);
    const int position = memo.textCursor().position();
    memo.SetWideText(QStringLiteral("abc"));
    EXPECT_EQ(memo.textCursor().position(), position);
}

// Fixture for the memo's component editor, with a TzdMemoView named Memo1 on the page. dialogs is
// declared before useDialogs, so it is built first and destroyed last, outliving the scoped object
// that takes it.
struct MemoEditor : dlgtest::ReportFixture {
    TzdQtDesignerDialogs dialogs;
    TzdScopedDesignerDialogs useDialogs{dialogs};
    TzdMemoView* memo;
    MemoEditor() { memo = add<TzdMemoView>(page, "Memo1"); }
    // Double-click on the memo: its component editor.
    bool edit()
    {
        // Both further arguments are null. Edit returns true when the dialog is confirmed and
        // false on Cancel, which the tests below check.
        TzdMemoEditor editor(memo, nullptr, nullptr);
        return editor.Edit();
    }
};

// Characters outside code page 1250, in a memo whose font has an 8-bit
// character set: the editor must not pass them through the code page.
const QString kWideText = QStringLiteral("Žluťoučký kůň úpěl ďábelské ódy\r\n€ ∑ 日本語 Ω 😀");

TEST_F(MemoEditor, UnchangedTextSurvivesOkWhateverTheFontCharset)
{
    // An 8-bit East European charset on the font, while the text holds characters that code page
    // cannot represent. Any conversion through it would lose them.
    memo->Font()->SetCharset(plat::EASTEUROPE_CHARSET);
    memo->SetText(kWideText);
    const QString stored = memo->Text();
    // startsWith rather than equality, because the stored text may end with an added line break.
    ASSERT_TRUE(stored.startsWith(kWideText));
    const QByteArray before = snapshot();
    // No steps inside the dialog, only OK. The text must come back exactly, and the template
    // snapshot must not change.
    auto run = driveDialog({}, QStringLiteral("OkB"));
    ASSERT_TRUE(edit());
    EXPECT_EQ(memo->Text(), stored);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(MemoEditor, TypedTextIsStoredAndCancelLeavesTheTemplateAlone)
{
    memo->SetText(QStringLiteral("old"));
    const QByteArray before = snapshot();
    {
        auto run = driveDialog(
            [](QDialog& d) {
                auto* text = d.findChild<TUnicodeMemo*>();
                text->selectAll();
                QTest::keyClicks(text, "nove");
            },
            QStringLiteral("CancelB"));
        // Typing followed by Cancel: edit() is false and the snapshot is still the one taken
        // before.
        EXPECT_FALSE(edit());
        EXPECT_EQ(snapshot(), before);
    }
    auto run = driveDialog(
        [](QDialog& d) {
            auto* text = d.findChild<TUnicodeMemo*>();
            text->selectAll();
            // Replaces the selected old with text that includes characters beyond Latin-1 and an
            // emoji.
            text->insertPlainText(QStringLiteral("Čeština ∑ 😀"));
        },
        QStringLiteral("OkB"));
    ASSERT_TRUE(edit());
    // The memo keeps lines: its text ends with a line break.
    EXPECT_EQ(memo->Text(), QStringLiteral("Čeština ∑ 😀\r\n"));
    EXPECT_TRUE(QString::fromUtf8(snapshot()).contains(QStringLiteral("Čeština ∑ 😀")));
}

// A line of 10,000 characters: End shows the caret after its last
// character and what is typed there is stored.
TEST_F(MemoEditor, TypingAfterTheEndOfAVeryLongLineIsKeptAndShown)
{
    // 9999 a's plus a final Z make a line of exactly 10,000 characters, with the Z marking its
    // end.
    const QString line = QString(9999, u'a') + u'Z';
    memo->SetText(QStringLiteral("x\r\n") + line);
    bool caretShown = false;
    auto run = driveDialog(
        [&](QDialog& d) {
            auto* text = d.findChild<TUnicodeMemo*>();
            text->setFocus();
            // Ctrl+Home followed by Down puts the caret on the long second line. End must move it
            // past the Z and scroll it into view, which is checked by cursorRect lying inside the
            // viewport.
            QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
            QTest::keyClick(text, Qt::Key_Down);
            QTest::keyClick(text, Qt::Key_End);
            caretShown = text->viewport()->rect().contains(text->cursorRect());
            QTest::keyClicks(text, "bc");
        },
        QStringLiteral("OkB"));
    ASSERT_TRUE(edit());
    EXPECT_TRUE(caretShown);
    const QStringList lines = memo->Text().split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 2);
    // 10,000 characters plus the two typed ones give 10002. The failure message prints the last
    // five characters, so a misplaced bc shows where it went.
    EXPECT_EQ(lines.at(1).size(), 10002);
    EXPECT_TRUE(lines.at(1) == line + QStringLiteral("bc")) << lines.at(1).right(5).toStdString();
}

TEST_F(MemoEditor, InsertedExpressionIsWrappedInTheObjectsDelimiters)
{
    memo->ExpressionDelimiters = QStringLiteral("<%,%>");
    // The expression editor is replaced by a lambda returning <Date>, and ExprB inserts that
    // result at the caret. With delimiters <%,%> the angle brackets are dropped, giving <%Date%>,
    // followed by the memo's trailing line break.
    dialogs.EditExpression = [](const QString&) { return QStringLiteral("<Date>"); };
    auto run = driveDialog(
        [](QDialog& d) {
            auto* text = d.findChild<TUnicodeMemo*>();
            text->moveCursor(QTextCursor::End);
            d.findChild<QAction*>(QStringLiteral("ExprB"))->trigger();
        },
        QStringLiteral("OkB"));
    ASSERT_TRUE(edit());
    EXPECT_EQ(memo->Text(), QStringLiteral("<%Date%>\r\n"));
}

TEST_F(MemoEditor, CtrlEnterConfirmsAndEscapeCancels)
{
    memo->SetText(QStringLiteral("a"));
    // The form is used directly, without driveDialog, and keys are sent to its visible memo. The
    // caret starts before a, so the typed b gives ba, followed by the stored line break.
    TzdMemoEditorForm form;
    form.SetMemo(memo, memo->Text());
    form.show();
    QTest::keyClicks(form.Memo(), "b");
    QTest::keyClick(form.Memo(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.EditedText(), QStringLiteral("ba\r\n"));
    TzdMemoEditorForm other;
    other.SetMemo(memo, memo->Text());
    other.show();
    // Escape alone rejects a fresh form, with no button pressed.
    QTest::keyClick(other.Memo(), Qt::Key_Escape);
    EXPECT_EQ(other.result(), QDialog::Rejected);
}

TEST_F(MemoEditor, ExpressionEditorReturnsTheTypedExpressionOrNothing)
{
    {
        auto run = driveDialog(
            [](QDialog& d) {
                // The expression editor's line edit starts with Value = 0. Here it is replaced by
                // Sum(x), which OK returns; Cancel below returns an empty string.
                auto* e = child<QLineEdit>(d, "ExprMemo");
                e->selectAll();
                QTest::keyClicks(e, "Sum(x)");
            },
            QStringLiteral("OkB"));
        EXPECT_EQ(zd::editExpressionDialog(nullptr, QStringLiteral("Value = 0")), QStringLiteral("Sum(x)"));
    }
    auto run = driveDialog({}, QStringLiteral("CancelB"));
    EXPECT_EQ(zd::editExpressionDialog(nullptr, QStringLiteral("Value = 0")), QString());
}

TEST_F(MemoEditor, StringsEditorReplacesTheListOnOkOnly)
{
    plat::TStringList lines;
    lines.Add(QStringLiteral("one"));
    lines.Add(QStringLiteral("dvě"));
    {
        // Cancel after replacing the whole text: EditStrings returns false and the list keeps its
        // two lines.
        auto run = driveDialog([](QDialog& d) { child<QPlainTextEdit>(d, "Memo")->setPlainText("x"); },
                               QStringLiteral("CancelB"));
        EXPECT_FALSE(dialogs.EditStrings(lines));
        EXPECT_EQ(lines.Count(), 2);
    }
    auto run = driveDialog(
        [](QDialog& d) {
            auto* memo = child<QPlainTextEdit>(d, "Memo");
            memo->moveCursor(QTextCursor::End);
            // Return at the end starts a third line. The list is rebuilt from the text's lines, so
            // dvě stays at index 1 and the new line, emoji included, becomes index 2.
            QTest::keyClick(memo, Qt::Key_Return);
            memo->insertPlainText(QStringLiteral("tři 😀"));
        },
        QStringLiteral("OkB"));
    ASSERT_TRUE(dialogs.EditStrings(lines));
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines.Strings(1), QStringLiteral("dvě"));
    EXPECT_EQ(lines.Strings(2), QStringLiteral("tři 😀"));
}

} // namespace

namespace {

// Hands the system-memo text back unchanged, as a user pressing OK would.
class KeepSysMemoText : public TzdQtDesignerDialogs {
public:
    // Records the text handed to the system memo editor and reports it as confirmed without
    // changing it.
    bool EditSysMemo(TzdComponent*, QString& text) override
    {
        Seen = text;
        return true;
    }
    QString Seen;
};

TEST_F(MemoEditor, TheSystemMemoEditorKeepsCharactersOutsideTheCodePage)
{
    auto* sys = add<TzdSysMemoView>(page, "SysMemo1");
    sys->SetText(kWideText);
    const QByteArray before = snapshot();
    KeepSysMemoText keep;
    TzdScopedDesignerDialogs useKeep{keep};
    // With keep in use, Edit hands the system memo's text to EditSysMemo. Seen must begin with the
    // wide text, and confirming it unchanged must leave the snapshot as it was.
    TzdSysMemoEditor editor(sys, nullptr, nullptr);
    ASSERT_TRUE(editor.Edit());
    EXPECT_TRUE(keep.Seen.startsWith(kWideText));
    EXPECT_EQ(snapshot(), before);
}

} // namespace

// The display formats of the memo are the editor's second tab: a format
// chosen there is the memo's after OK, and Cancel leaves the memo alone.
TEST_F(MemoEditor, TheFormatTabChangesTheMemosFormatOnOkOnly)
{
    memo->SetText(QStringLiteral("[Cena]"));
    const QByteArray before = snapshot();
    // Requires at least three tabs, with CategoryLB on the second one (index 1). It then picks the
    // second category and the first format listed for it. The same steps serve both the Cancel run
    // and the OK run.
    auto choose = [](QDialog& d) {
        auto* tabs = d.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        ASSERT_GE(tabs->count(), 3);
        EXPECT_NE(tabs->widget(1)->findChild<QListWidget*>(QStringLiteral("CategoryLB")), nullptr);
        auto* category = d.findChild<QListWidget*>(QStringLiteral("CategoryLB"));
        auto* format = d.findChild<QListWidget*>(QStringLiteral("FormatLB"));
        ASSERT_NE(category, nullptr);
        ASSERT_NE(format, nullptr);
        category->setCurrentRow(1);
        ASSERT_GT(format->count(), 0);
        format->setCurrentRow(0);
    };
    {
        auto run = driveDialog(choose, QStringLiteral("CancelB"));
        EXPECT_FALSE(edit());
        EXPECT_EQ(snapshot(), before);
    }
    auto run = driveDialog(choose, QStringLiteral("OkB"));
    ASSERT_TRUE(edit());
    // Only a format was chosen, so any difference in the snapshot comes from that choice.
    EXPECT_NE(snapshot(), before);
}
