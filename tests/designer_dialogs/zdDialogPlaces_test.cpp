// The data tree inside the expression and variables editors, and the
// editor windows' places kept in the report's settings file.

#include "DialogTestUtil.h"
#include "IniFiles.h"
#include "zdDataTree.h"
#include "zdEditExpr.h"
#include "zdEditMemo.h"
#include "zdEditVariables.h"
#include "zdUnicodeCtrls.h"
#include "zdVariables.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>

#include <functional>

namespace {

using dlgtest::child;
using dlgtest::driveDialog;

// Each test gets a memo on the page and three variables. " Totals", with its leading space and no
// value, is the entry the tests treat as a category; Sum and Count carry the values "1" and "2".
struct EditorDialogs : dlgtest::ReportFixture {
    TzdMemoView* memo = nullptr;
    EditorDialogs()
    {
        memo = add<TzdMemoView>(page, "Memo1");
        entry(QStringLiteral(" Totals"));
        entry(QStringLiteral("Sum"), QStringLiteral("1"));
        entry(QStringLiteral("Count"), QStringLiteral("2"));
    }
    void entry(const QString& name, const QString& value = {})
    {
        TzdVariable* v = report.Variables()->Add();
        v->SetName(name);
        v->SetValue(plat::Variant(value));
    }
    QString settings(const char* section, const char* key)
    {
        plat::TIniFile ini(report.IniFile);
        return ini.ReadString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<none>"));
    }
    // Double-clicks the node named Name on the variables tab of Tree.
    static void doubleClickVariable(TzdDataTreeForm* Tree, const QString& Name)
    {
        // A failed ASSERT here returns only from this helper, and the calling test goes on.
        ASSERT_NE(Tree, nullptr);
        Tree->SetActiveTab(TzdDataTreeForm::tabVariables);
        QTreeWidget* tree = Tree->Tree(TzdDataTreeForm::tabVariables);
        // The search takes nested nodes as well, and only text that matches exactly.
        const auto found = tree->findItems(Name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << Name.toStdString();
        // Scrolled first so that the item's rect is on screen; a click at an off-screen point
        // would miss the node.
        tree->scrollToItem(found.first());
        const QPoint at = tree->visualItemRect(found.first()).center();
        // The single click makes the node current before the double-click inserts its text.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    }
};

// ---------------------------------------------------------------- data tree

TEST_F(EditorDialogs, ExpressionEditorsDataTreeReplacesTheSelectionWithTheNodesText)
{
    auto run = driveDialog(
        [](QDialog& d) {
            auto& form = static_cast<TzdExprEditorForm&>(d);
            form.ExprMemo()->setText(QStringLiteral("1 + X + 2"));
            // Selects the "X" at index 4 of "1 + X + 2" (characters 1, space, +, space, X).
            // Double-clicking Count then replaces it, giving "1 + <Count> + 2".
            form.ExprMemo()->setSelection(4, 1);
            doubleClickVariable(form.DataTree(), QStringLiteral("Count"));
            // System variables come too.
            form.ExprMemo()->end(false);
            doubleClickVariable(form.DataTree(), QStringLiteral("Page#"));
        },
        QStringLiteral("OkB"));
    EXPECT_EQ(zd::editExpressionDialog(nullptr, QString(), &report), QStringLiteral("1 + <Count> + 2<Page#>"));
}

TEST_F(EditorDialogs, OnlyTheEditorsOwnTreeWithATextMayBeDropped)
{
    TzdExprEditorForm form(nullptr, &report);
    form.show();
    TzdDataTreeForm* tree = form.DataTree();
    tree->SetActiveTab(TzdDataTreeForm::tabVariables);
    QTreeWidget* variables = tree->Tree(TzdDataTreeForm::tabVariables);
    const auto select = [&](const char* name) {
        variables->setCurrentItem(variables->findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive).value(0));
    };
    select("Sum");
    // Only the tree's own viewport, while a node that has text is current, accepts the drag. The
    // memo, a null widget and another tree form are all refused.
    EXPECT_TRUE(zd::acceptsDataTreeDrag(*tree, variables->viewport()));
    EXPECT_FALSE(zd::acceptsDataTreeDrag(*tree, form.ExprMemo()));
    EXPECT_FALSE(zd::acceptsDataTreeDrag(*tree, nullptr));
    TzdDataTreeForm other;
    EXPECT_FALSE(zd::acceptsDataTreeDrag(*tree, &other));
    select("Totals"); // a category has no text of its own
    EXPECT_FALSE(zd::acceptsDataTreeDrag(*tree, variables->viewport()));
    // With a category current, insertion reports false and leaves the memo empty.
    EXPECT_FALSE(zd::insertDataTreeText(*tree, form.ExprMemo()));
    EXPECT_EQ(form.ExprMemo()->text(), QString());
}

TEST_F(EditorDialogs, VariablesEditorsDataTreeFillsTheSelectedVariablesValue)
{
    // Taken before any editing, so the Cancel run can prove the report was left exactly as it was.
    const QByteArray before = snapshot();
    const auto drive = [](QDialog& d) {
        auto& form = static_cast<TzdVarEditorForm&>(d);
        // Sum's value "1" fills the memo. Appending " + " and then the node's text gives "1 +
        // <Count>".
        form.SelectNode(QStringLiteral("Sum"));
        form.ExprMemo()->moveCursor(QTextCursor::End);
        form.ExprMemo()->insertPlainText(QStringLiteral(" + "));
        doubleClickVariable(form.DataTree(), QStringLiteral("Count"));
        EXPECT_EQ(form.ExprMemo()->toPlainText(), QStringLiteral("1 + <Count>"));
    };
    {
        // The same edit is closed with Cancel first, and the report must stay byte-for-byte
        // unchanged.
        auto run = driveDialog(drive, QStringLiteral("CancelB"));
        TzdVarEditorForm form(&report);
        EXPECT_EQ(plat::ExecModal(form), QDialog::Rejected);
        EXPECT_EQ(snapshot(), before);
    }
    // With OK, the edited text becomes Sum's value and the snapshot differs from the one taken
    // before.
    auto run = driveDialog(drive, QStringLiteral("OkB"));
    TzdVarEditorForm form(&report);
    EXPECT_EQ(plat::ExecModal(form), QDialog::Accepted);
    const int i = report.Variables()->IndexOf(QStringLiteral("Sum"));
    ASSERT_GE(i, 0);
    EXPECT_EQ(report.Variables()->GetItem(i)->Value().toString(), QStringLiteral("1 + <Count>"));
    EXPECT_NE(snapshot(), before);
}

// ---------------------------------------------------------------- window places

struct Opener {
    // The settings-file section in which this editor keeps its window place.
    const char* section;
    std::function<void(EditorDialogs&)> open;
};

void openMemoEditor(EditorDialogs& t)
{
    TzdMemoEditorForm form;
    form.SetMemo(t.memo, QStringLiteral("Čeština"));
    plat::ExecModal(form);
}

// Each entry opens one editor modally, named by the section it writes to.
const Opener kOpeners[] = {
    {"Form5.TzdExprEditorForm", [](EditorDialogs& t) { zd::editExpressionDialog(nullptr, QString(), &t.report); }},
    {"Form5.TzdVarEditorForm",
     [](EditorDialogs& t) {
         TzdVarEditorForm form(&t.report);
         plat::ExecModal(form);
     }},
    {"Form5.TzdMemoEditorForm", openMemoEditor},
};

TEST_F(EditorDialogs, EveryEditorComesBackAtTheSizeItWasLeftAt)
{
    for (const Opener& o : kOpeners) {
        QSize outer;
        {
            auto run = driveDialog(
                [&](QDialog& d) {
                    // The dialog is sized to 610×470 and its frame size recorded. Width and Height
                    // hold the frame size, while the reopened dialog must again measure 610×470
                    // inside the frame.
                    d.resize(610, 470);
                    outer = d.frameGeometry().size();
                },
                QStringLiteral("CancelB"));
            o.open(*this);
        }
        // The window's bounds are kept with its frame.
        EXPECT_EQ(settings(o.section, "Width"), QString::number(outer.width())) << o.section;
        EXPECT_EQ(settings(o.section, "Height"), QString::number(outer.height())) << o.section;
        // The place is written even though the dialog was closed with Cancel.
        EXPECT_EQ(settings(o.section, "Visible"), QStringLiteral("1")) << o.section;
        QSize shown;
        auto run = driveDialog([&](QDialog& d) { shown = d.size(); }, QStringLiteral("OkB"));
        o.open(*this);
        EXPECT_EQ(shown, QSize(610, 470)) << o.section;
    }
}

TEST_F(EditorDialogs, ASettingsFileThatCannotBeWrittenDoesNotStopTheEditors)
{
    // A folder where the file should be: every write fails.
    report.IniFile = settingsDir.path();
    for (const Opener& o : kOpeners) {
        bool shown = false;
        auto run = driveDialog([&](QDialog&) { shown = true; }, QStringLiteral("OkB"));
        o.open(*this);
        EXPECT_TRUE(shown) << o.section;
    }
    // The failed writes raised no call on the fixture's ui and left nothing unexpected there.
    EXPECT_TRUE(ui.Calls().empty());
    EXPECT_TRUE(ui.Unexpected().isEmpty());
}

TEST_F(EditorDialogs, MemoEditorKeepsItsWordWrapChoice)
{
    {
        // The word-wrap action is triggered once and the editor cancelled. Its choice is stored as
        // "1" all the same.
        auto run = driveDialog([](QDialog& d) { d.findChild<QAction*>(QStringLiteral("WordWrapB"))->trigger(); },
                               QStringLiteral("CancelB"));
        openMemoEditor(*this);
    }
    EXPECT_EQ(settings("Form5.TzdMemoEditorForm", "WordWrap"), QStringLiteral("1"));
    bool checked = false;
    bool wraps = false;
    auto run = driveDialog(
        [&](QDialog& d) {
            checked = d.findChild<QAction*>(QStringLiteral("WordWrapB"))->isChecked();
            // Both the action's checked state and the memo's real wrap mode are tested, so
            // restoring must apply the mode and not only tick the button.
            wraps = d.findChild<TUnicodeMemo*>()->lineWrapMode() != QPlainTextEdit::NoWrap;
        },
        QStringLiteral("OkB"));
    openMemoEditor(*this);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(wraps);
}

TEST_F(EditorDialogs, VariablesEditorKeepsItsSplittersAndPassesOverDamagedOnes)
{
    int exprHeight = 0, panelWidth = 0;
    {
        auto run = driveDialog(
            [&](QDialog& d) {
                // The dialog is enlarged first so the splitters have room. The second panes ask
                // for 150 and 300, and the sizes the splitters actually gave are recorded, since
                // they may adjust what was requested.
                d.resize(700, 500);
                auto* split1 = child<QSplitter>(d, "Splitter1");
                auto* split2 = child<QSplitter>(d, "Splitter2");
                split1->setSizes({split1->height() - 150, 150});
                split2->setSizes({split2->width() - 300, 300});
                exprHeight = split1->sizes().value(1);
                panelWidth = split2->sizes().value(1);
            },
            QStringLiteral("OkB"));
        TzdVarEditorForm form(&report);
        plat::ExecModal(form);
    }
    // Split1Pos holds the height of Splitter1's second pane, and Split2Pos the width of
    // Splitter2's second pane.
    EXPECT_EQ(settings("Form5.TzdVarEditorForm", "Split1Pos"), QString::number(exprHeight));
    EXPECT_EQ(settings("Form5.TzdVarEditorForm", "Split2Pos"), QString::number(panelWidth));
    // Opens the editor, reads both second-pane sizes and cancels.
    const auto shownSizes = [&] {
        std::pair<int, int> sizes;
        auto run = driveDialog(
            [&](QDialog& d) {
                sizes = {child<QSplitter>(d, "Splitter1")->sizes().value(1),
                         child<QSplitter>(d, "Splitter2")->sizes().value(1)};
            },
            QStringLiteral("CancelB"));
        TzdVarEditorForm form(&report);
        plat::ExecModal(form);
        return sizes;
    };
    EXPECT_EQ(shownSizes(), std::make_pair(exprHeight, panelWidth));
    const QString section = QStringLiteral("Form5.TzdVarEditorForm");
    {
        plat::TIniFile ini(report.IniFile);
        ini.DeleteKey(section, QStringLiteral("Split1Pos"));
        ini.DeleteKey(section, QStringLiteral("Split2Pos"));
    }
    const std::pair<int, int> defaults = shownSizes();
    // The defaults must differ from the saved sizes. This shows the earlier match came from the
    // stored keys and not from the layout the editor would use anyway.
    EXPECT_NE(defaults, std::make_pair(exprHeight, panelWidth));
    {
        plat::TIniFile ini(report.IniFile);
        // A negative number and a value that is not a number are both passed over, so the editor
        // falls back to its default sizes.
        ini.WriteString(section, QStringLiteral("Split1Pos"), QStringLiteral("-40"));
        ini.WriteString(section, QStringLiteral("Split2Pos"), QStringLiteral("nic"));
    }
    EXPECT_EQ(shownSizes(), defaults);
}

} // namespace
