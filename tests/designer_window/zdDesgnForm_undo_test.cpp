// Undo and Save on the roads around a save, through the window as the
// standalone designer opens a template from its file: an undo or redo after
// Ctrl+S or "Uložit jako" leaves the template savable and the close
// question asked; an undo takes back a script typed on the code page, in
// the editor and in the saved file; a drop in the report tree is a change
// that Save writes at once; and an undo gives the template back exactly,
// byte for byte in the saved file (its change date aside), also after the
// designer laid the page out again for a new page or turned paper.

#include "WindowFixture.h"

#include "../TestUtil.h"
#include "zdCodePage.h"
#include "zdReportTree.h"
#include "zdSyntaxMemo.h"

#include <QAction>
#include <QDockWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace {

constexpr long double kMemoLeft = 10;

struct UndoSave : windowtest::Window {
    // The shipped label sheet (a master data band of three label columns
    // holding the barcode Kod and the memos Pole1 and Pole2), loaded from
    // its file and shown.
    void openTemplate(const char* File)
    {
        QFile::remove(path(File));
        ASSERT_TRUE(QFile::copy(QStringLiteral(SORVAMET_SOURCE_DIR "/resources/Ses/Code128.zd3"), path(File)));
        ASSERT_TRUE(report.LoadFromFile(path(File)));
        open();
        form->Workspace()->grab();
    }
    QAction* action(const char* Name)
    {
        auto* a = form->findChild<QAction*>(QString::fromLatin1(Name));
        EXPECT_NE(a, nullptr) << Name;
        return a;
    }
    bool saveEnabled() { return action("SaveCmd")->isEnabled() && child<QToolButton>("SaveB")->isEnabled(); }
    void key(Qt::Key Key) { QTest::keyClick(form->Workspace(), Key, Qt::ControlModifier); }
    void redo() { QTest::mouseClick(child<QToolButton>("RedoB"), Qt::LeftButton); }
    // Pole1 clicked on the workspace and moved one unit right (Ctrl+Right).
    void movePole1Right()
    {
        TzdComponent* memo = report.FindObject(QStringLiteral("Pole1"));
        ASSERT_NE(memo, nullptr);
        clickPage(memo->GetAbsLeft() + memo->Width() / 2, memo->GetAbsTop() + memo->Height() / 2);
        ASSERT_EQ(model().Selection, std::vector<TzdComponent*>{memo});
        key(Qt::Key_Right);
    }
    // Pole1's Left as the file holds it; -1 when it holds no Pole1.
    long double savedLeft(const QString& File)
    {
        TzdReport saved;
        EXPECT_TRUE(saved.LoadFromFile(File));
        TzdComponent* memo = saved.FindObject(QStringLiteral("Pole1"));
        return memo ? memo->Left() : -1;
    }
    long double shownLeft() { return report.FindObject(QStringLiteral("Pole1"))->Left(); }
    // Closing asks the save question, and Cancel keeps the window open.
    void expectCloseAsks(const QString& File)
    {
        const qsizetype before = messageBoxes().size();
        ui.AnswerMessage(plat::IDCANCEL);
        EXPECT_FALSE(form->close());
        const QList<plat::ServiceCall> boxes = messageBoxes();
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back().text, QString::fromUtf8("Uložit změny do %1?").arg(QFileInfo(File).fileName()));
    }
    // Closing asks nothing: the window closes.
    void expectCloseAsksNothing()
    {
        const qsizetype before = messageBoxes().size();
        EXPECT_TRUE(form->close());
        EXPECT_EQ(messageBoxes().size(), before);
    }
};

// The file without its dates: every save writes the change date anew, and
// every opening of a template that has no creation date gives it one.
QString undated(const QByteArray& Saved)
{
    return QString::fromUtf8(Saved).remove(
        QRegularExpression(QStringLiteral(" ReportOptions\\.(LastChange|CreateDate)=\"[^\"]*\"")));
}

// Pole1 moved (Left 11) and saved with Ctrl+S or "Uložit jako", then an undo
// (Left 10) or an undo and a redo (Left 11 again): Save is enabled, closing
// asks, and Ctrl+S writes what the window shows.
TEST_F(UndoSave, AnUndoOrRedoAfterASaveIsSavedAndAskedAbout)
{
    struct Case {
        const char* name;
        bool saveAs;
        bool redo;
    };
    const Case cases[] = {
        {"Ctrl+S, Ctrl+Z", false, false},
        {"Ctrl+S, Ctrl+Z, Redo", false, true},
        {"Uložit jako, Ctrl+Z", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        openTemplate("undo.zd3");
        QString file = path("undo.zd3");
        movePole1Right();
        ASSERT_EQ(shownLeft(), kMemoLeft + 1);
        if (c.saveAs) {
            file = path("jako.zd3");
            ui.AnswerFile({file});
            action("SaveAsCmd")->trigger();
        } else {
            key(Qt::Key_S);
        }
        ASSERT_EQ(savedLeft(file), kMemoLeft + 1);
        ASSERT_FALSE(saveEnabled());
        key(Qt::Key_Z);
        EXPECT_EQ(shownLeft(), kMemoLeft);
        if (c.redo) {
            redo();
            EXPECT_EQ(shownLeft(), kMemoLeft + 1);
        }
        const long double shown = shownLeft();
        EXPECT_TRUE(saveEnabled());
        expectCloseAsks(file);
        key(Qt::Key_S);
        EXPECT_EQ(savedLeft(file), shown);
        EXPECT_FALSE(saveEnabled());
        expectCloseAsksNothing();
    }
}

QStringList scriptLines(TzdReport& Report)
{
    QStringList lines;
    for (int i = 0; i < Report.ScriptText()->Count(); ++i)
        lines << Report.ScriptText()->Strings(i);
    return lines;
}

// Typed on the code page (Ctrl+E), left for the page, then Ctrl+Z there:
// the code page shows the template's script again; a redo brings the typed
// text back, another Ctrl+Z takes it away, and Ctrl+S saves the script
// without it.
TEST_F(UndoSave, AnUndoTakesBackTheTypedScriptInTheEditorAndTheFile)
{
    openTemplate("script.zd3");
    const QStringList original = scriptLines(report);
    const QString typed = QStringLiteral("ShowMessage('x');");
    QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
    auto* page = child<TzdCodePage>("CodePage");
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(model().CurrentTab(), 0);
    QTest::keyClicks(page->CodeWindow(), typed);
    form->PageTabs()->setCurrentIndex(2);
    ASSERT_EQ(model().CurrentTab(), 2);
    ASSERT_TRUE(report.ScriptText()->Text().contains(typed));

    key(Qt::Key_Z);
    EXPECT_FALSE(action("UndoCmd")->isEnabled());
    EXPECT_EQ(page->CodeWindow()->Lines(), original);
    redo();
    EXPECT_TRUE(page->CodeWindow()->Lines().join(u'\n').contains(typed));
    key(Qt::Key_Z);
    EXPECT_EQ(page->CodeWindow()->Lines(), original);
    key(Qt::Key_S);
    TzdReport saved;
    ASSERT_TRUE(saved.LoadFromFile(path("script.zd3")));
    EXPECT_EQ(scriptLines(saved), original);
}

// Pole1's node dropped on the page's node in the report tree (as the
// platform's drag loop tells the tree): Save is enabled at once and Ctrl+S
// writes the memo on the page.
TEST_F(UndoSave, ADropInTheReportTreeIsSavedAtOnce)
{
    openTemplate("tree.zd3");
    auto* treeForm = dynamic_cast<TzdReportTreeForm*>(child<QDockWidget>("zdReportTreeForm")->widget());
    ASSERT_NE(treeForm, nullptr);
    auto* tree = treeForm->findChild<QTreeWidget*>(QStringLiteral("Tree"));
    ASSERT_NE(tree, nullptr);
    auto node = [&](const char* Name) {
        const QList<QTreeWidgetItem*> found =
            tree->findItems(QString::fromLatin1(Name), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    };
    ASSERT_NE(node("Pole1"), nullptr);
    ASSERT_NE(node("Page1"), nullptr);
    tree->scrollToItem(node("Pole1"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node("Pole1")).center());
    ASSERT_FALSE(saveEnabled());
    ASSERT_TRUE(treeForm->DropOn(node("Page1")));
    EXPECT_TRUE(saveEnabled());
    QTest::keyClick(tree, Qt::Key_S, Qt::ControlModifier);
    TzdReport saved;
    ASSERT_TRUE(saved.LoadFromFile(path("tree.zd3")));
    TzdComponent* memo = saved.FindObject(QStringLiteral("Pole1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Parent()->Name(), QStringLiteral("Page1"));
    expectCloseAsksNothing();
}

// The template opened, changed, Ctrl+Z and Ctrl+S: the file is the one
// "Uložit jako" writes of the template opened and left alone, byte for byte
// but for the change date; so after a redo and another Ctrl+Z.
TEST_F(UndoSave, AnUndoGivesTheTemplateBackExactly)
{
    openTemplate("exact.zd3");
    ui.AnswerFile({path("alone.zd3")});
    action("SaveAsCmd")->trigger();
    const QString alone = undated(fileBytes(path("alone.zd3")));
    ASSERT_FALSE(alone.isEmpty());

    struct Case {
        const char* name;
        std::function<void(UndoSave&)> change;
    };
    const Case cases[] = {
        {"Nová stránka", [](UndoSave& t) { t.action("NewPageCmd")->trigger(); }},
        {"Vlastnosti stránky, na šířku",
         [](UndoSave& t) {
             plat::ScopedModalRunner landscape([](QDialog& d) {
                 if (auto* rb = d.findChild<QRadioButton*>(QStringLiteral("LandscapeRB")))
                     rb->click();
                 if (auto* ok = d.findChild<QPushButton*>(QStringLiteral("OkB")))
                     ok->click();
                 return d.result();
             });
             t.action("PageSettingsCmd")->trigger();
         }},
        {"Ctrl+Right", [](UndoSave& t) { t.movePole1Right(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        openTemplate("exact.zd3");
        c.change(*this);
        ASSERT_TRUE(model().Modified);
        key(Qt::Key_Z);
        key(Qt::Key_S);
        EXPECT_EQ(undated(fileBytes(path("exact.zd3"))), alone);
        redo();
        key(Qt::Key_Z);
        key(Qt::Key_S);
        EXPECT_EQ(undated(fileBytes(path("exact.zd3"))), alone);
    }
}

} // namespace
