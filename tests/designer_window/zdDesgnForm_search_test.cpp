// Find, Replace (Ctrl+R) and Find Next of the designer window: the search
// dialog with its options, on a report page and in the code editor.

#include "WindowFixture.h"
#include "zdCodePage.h"
#include "zdPreviewPageSettings.h"
#include "zdSyntaxMemo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

struct Search : windowtest::Window {
    TzdMemoView* memo1 = nullptr;
    TzdMemoView* memo2 = nullptr;
    // What the dialog looked like when it opened.
    bool replaceShown = false;
    bool topEnabled = false;

    void openWithMemos()
    {
        TzdReportPage* page = templatePages();
        auto* title = new TzdReportTitle(page);
        title->SetParent(page);
        title->SetName(QStringLiteral("ReportTitle1"));
        title->SetBounds(0, 0, 300, 40);
        int y = 0;
        for (auto [memo, text] : {std::pair{&memo1, "Alpha one"}, std::pair{&memo2, "alpha two"}}) {
            *memo = new TzdMemoView(title);
            (*memo)->SetParent(title);
            (*memo)->SetName(memo == &memo1 ? QStringLiteral("Memo1") : QStringLiteral("Memo2"));
            (*memo)->SetBounds(0, y, 100, 18);
            (*memo)->SetText(QString::fromLatin1(text));
            y += 20;
        }
        report.SetScriptLanguage(QStringLiteral("PascalScript"));
        report.ScriptText()->SetText(QStringLiteral("var A: Integer;\r\nbegin\r\n  A := 1; // alpha\r\n  A := 2; // Alpha\r\nend."));
        open();
        model().SelectTab(2);
    }
    // The search dialog is filled in as a user would and confirmed.
    plat::ScopedModalRunner fillDialog(const QString& Text, bool MatchCase, const QString& ReplaceWith = {},
                                       bool FromTop = true)
    {
        return plat::ScopedModalRunner([=, this](QDialog& dialog) {
            auto* d = dynamic_cast<TzdSearchDialog*>(&dialog);
            if (!d)
                return int(QDialog::Rejected);
            d->show();
            replaceShown = d->ReplacePanel->isVisible();
            topEnabled = d->TopCB->isEnabled();
            d->TextE->setText(Text);
            d->ReplaceE->setText(ReplaceWith);
            d->CaseCB->setChecked(MatchCase);
            if (d->TopCB->isEnabled())
                d->TopCB->setChecked(FromTop);
            QTest::mouseClick(d->OkB, Qt::LeftButton);
            return d->result();
        });
    }
    void key(Qt::Key Key, Qt::KeyboardModifiers Mods = {}) { QTest::keyClick(form.get(), Key, Mods); }
};

} // namespace

TEST_F(Search, FindSelectsEachMatchingMemoAndFindNextGoesOnUntilNothingIsLeft)
{
    openWithMemos();
    EXPECT_FALSE(child<QAction>("FindNextCmd")->isEnabled());
    {
        auto runner = fillDialog(QStringLiteral("ALPHA"), false);
        key(Qt::Key_F, Qt::ControlModifier);
    }
    EXPECT_FALSE(replaceShown);
    EXPECT_FALSE(topEnabled);
    EXPECT_EQ(model().Selection, (std::vector<TzdComponent*>{memo1}));
    EXPECT_TRUE(child<QAction>("FindNextCmd")->isEnabled());
    key(Qt::Key_F3);
    EXPECT_EQ(model().Selection, (std::vector<TzdComponent*>{memo2}));
    key(Qt::Key_F3);
    ASSERT_EQ(messageBoxes().size(), 1);
    EXPECT_TRUE(messageBoxes()[0].text.contains(QStringLiteral("ALPHA")));
}

TEST_F(Search, CaseSensitiveFindSkipsTheOtherCase)
{
    openWithMemos();
    auto runner = fillDialog(QStringLiteral("alpha"), true);
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(model().Selection, (std::vector<TzdComponent*>{memo2}));
}

TEST_F(Search, ReplaceAsksForEachMatchAndAllReplacesTheRest)
{
    openWithMemos();
    ui.AnswerMessage(plat::mrNo);
    {
        auto runner = fillDialog(QStringLiteral("alpha"), false, QStringLiteral("Beta"));
        key(Qt::Key_R, Qt::ControlModifier);
    }
    EXPECT_TRUE(replaceShown);
    // No keeps the first memo and stops there.
    EXPECT_EQ(memo1->Text().trimmed(), QStringLiteral("Alpha one"));
    EXPECT_FALSE(model().Modified);
    ui.AnswerMessage(plat::mrAll);
    key(Qt::Key_F3);
    EXPECT_EQ(memo2->Text().trimmed(), QStringLiteral("Beta two"));
    EXPECT_TRUE(model().Modified);
}

TEST_F(Search, ReplaceAllOnTheCodePageReplacesEveryMatchInTheScript)
{
    openWithMemos();
    key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(model().CurrentPage, nullptr);
    ui.AnswerMessage(plat::mrAll);
    {
        auto runner = fillDialog(QStringLiteral("alpha"), false, QStringLiteral("gamma"));
        key(Qt::Key_R, Qt::ControlModifier);
    }
    EXPECT_TRUE(topEnabled);
    const QStringList lines = child<TzdCodePage>("CodePage")->CodeWindow()->Lines();
    EXPECT_EQ(lines.value(2), QStringLiteral("  A := 1; // gamma"));
    EXPECT_EQ(lines.value(3), QStringLiteral("  A := 2; // gamma"));
    EXPECT_TRUE(model().Modified);
    // One question was asked: All answers the rest.
    EXPECT_EQ(ui.CallsOf(QStringLiteral("MessageDlg")).size(), 1u);
}

TEST_F(Search, FindInTheCodeFromTheCaretSkipsWhatIsAboveIt)
{
    openWithMemos();
    key(Qt::Key_E, Qt::ControlModifier);
    auto& editor = child<TzdCodePage>("CodePage")->CodeWindow()->Model();
    editor.SetCaretPos(1, 4);
    {
        auto runner = fillDialog(QStringLiteral("alpha"), false, {}, false);
        key(Qt::Key_F, Qt::ControlModifier);
    }
    EXPECT_EQ(editor.CaretPos().line, 4);
    EXPECT_EQ(editor.SelText(), QStringLiteral("Alpha"));
    key(Qt::Key_F3);
    ASSERT_EQ(messageBoxes().size(), 1);
}

// Letters whose upper case is longer (ß gives SS, ŉ gives ʼN, ﬁ gives FI)
// before the match: Find, Find Next, Replace and Replace All without "match
// case" still land on the characters that match, each typed as a user does.
TEST_F(Search, CodeSearchIgnoringCaseLandsOnTheMatchAfterLettersThatGrowInUpperCase)
{
    openWithMemos();
    key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(model().CurrentPage, nullptr);
    auto* memo = child<TzdCodePage>("CodePage")->CodeWindow();
    auto& editor = memo->Model();
    const QString line3 = QStringLiteral("t := 'abc'; u := 'ABC';");
    for (const QString& grown : {QStringLiteral("ß"), QStringLiteral("ŉ"), QStringLiteral("ﬁ"),
                                 QStringLiteral("ßﬁŉ ß")}) {
        SCOPED_TRACE(grown.toStdString());
        const QStringList script = {QStringLiteral("var s, t, u: String;"),
                                    QStringLiteral("s := 'Stra%1e';").arg(grown), line3, QStringLiteral("end.")};
        editor.SetLines(script);
        {
            auto runner = fillDialog(QStringLiteral("abc"), false);
            key(Qt::Key_F, Qt::ControlModifier);
        }
        EXPECT_EQ(editor.SelText(), QStringLiteral("abc"));
        EXPECT_EQ(editor.CaretPos(), (zd::MemoPos{7, 3}));
        key(Qt::Key_F3);
        EXPECT_EQ(editor.SelText(), QStringLiteral("ABC"));
        EXPECT_EQ(editor.CaretPos(), (zd::MemoPos{19, 3}));

        // Replace answered Yes, then Find Next answered Yes again.
        editor.SetLines(script);
        ui.AnswerMessage(plat::mrYes);
        {
            auto runner = fillDialog(QStringLiteral("abc"), false, QStringLiteral("XYZ"));
            key(Qt::Key_R, Qt::ControlModifier);
        }
        EXPECT_EQ(editor.Lines().value(2), QStringLiteral("t := 'XYZ'; u := 'ABC';"));
        ui.AnswerMessage(plat::mrYes);
        key(Qt::Key_F3);
        EXPECT_EQ(editor.Lines().value(2), QStringLiteral("t := 'XYZ'; u := 'XYZ';"));

        // Replace All.
        editor.SetLines(script);
        ui.AnswerMessage(plat::mrAll);
        {
            auto runner = fillDialog(QStringLiteral("abc"), false, QStringLiteral("XYZ"));
            key(Qt::Key_R, Qt::ControlModifier);
        }
        EXPECT_EQ(editor.Lines(), (QStringList{script[0], script[1], QStringLiteral("t := 'XYZ'; u := 'XYZ';"),
                                               script[3]}));
    }
}

// The caret taken down from a long line to a shorter one stands past that
// line's end: a Find from the caret starts at that line's end, so the match
// at the start of the next line is found.
TEST_F(Search, FindInTheCodeFromACaretPastTheLineEndFindsTheNextLine)
{
    openWithMemos();
    key(Qt::Key_E, Qt::ControlModifier);
    auto* memo = child<TzdCodePage>("CodePage")->CodeWindow();
    auto& editor = memo->Model();
    editor.SetLines({QStringLiteral("begin"), QStringLiteral("  s := 'x';"), QString(), QStringLiteral("  abc := 1;"),
                     QStringLiteral("end.")});
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Down);
    QTest::keyClick(memo, Qt::Key_End);
    QTest::keyClick(memo, Qt::Key_Down);
    ASSERT_EQ(editor.CaretPos(), (zd::MemoPos{12, 3}));
    {
        auto runner = fillDialog(QStringLiteral("abc"), false, {}, false);
        key(Qt::Key_F, Qt::ControlModifier);
    }
    EXPECT_TRUE(messageBoxes().isEmpty());
    EXPECT_EQ(editor.SelText(), QStringLiteral("abc"));
    EXPECT_EQ(editor.CaretPos(), (zd::MemoPos{3, 4}));
}

// Blanks are characters like any other: a match made of blanks at a line's
// end, or of a whole blank line (as Enter leaves it indented), is replaced
// whole, so Replace All also ends after the last match.
TEST_F(Search, ReplacingBlanksAtALinesEndReplacesThemWhole)
{
    openWithMemos();
    key(Qt::Key_E, Qt::ControlModifier);
    auto& editor = child<TzdCodePage>("CodePage")->CodeWindow()->Model();
    const QStringList script = {QStringLiteral("begin"), QStringLiteral("    a := 1;    "), QStringLiteral("    "),
                                QStringLiteral("end.")};
    editor.SetLines(script);
    editor.SetCaretPos(1, 3);
    ui.AnswerMessage(plat::mrYes);
    {
        auto runner = fillDialog(QStringLiteral("    "), false, QStringLiteral("  "), false);
        key(Qt::Key_R, Qt::ControlModifier);
    }
    ASSERT_EQ(editor.Lines().value(2), QStringLiteral("  "));

    editor.SetLines(script);
    ui.AnswerMessage(plat::mrAll);
    {
        auto runner = fillDialog(QStringLiteral("    "), false, QStringLiteral("  "));
        key(Qt::Key_R, Qt::ControlModifier);
    }
    EXPECT_EQ(editor.Lines(), (QStringList{QStringLiteral("begin"), QStringLiteral("  a := 1;  "), QStringLiteral("  "),
                                           QStringLiteral("end.")}));
    // The found text is what a cut takes away.
    editor.SetLines(script);
    ui.AnswerMessage(plat::mrNo);
    {
        auto runner = fillDialog(QStringLiteral("1;  "), false, QString());
        key(Qt::Key_R, Qt::ControlModifier);
    }
    auto* memo = child<TzdCodePage>("CodePage")->CodeWindow();
    QTest::keyClick(memo, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(ui.ClipboardText(), QStringLiteral("1;  "));
    EXPECT_EQ(editor.Lines().value(1), QStringLiteral("    a :=   "));
}
