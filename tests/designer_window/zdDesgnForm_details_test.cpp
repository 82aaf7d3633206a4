// The designer window's smaller promises, each through the window: a script
// language chosen on the code page is a change that Save (toolbar, menu,
// Ctrl+S) writes; the about box names the library's version and maker; and
// Select All on a page of many objects selects every one of them in the
// workspace, the report tree and the object inspector alike, and the
// workspace paints their handles in whatever piece it paints.

#include "WindowFixture.h"

#include "zdCodePage.h"
#include "zdReportTree.h"
#include "zdSyntaxMemo.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QTreeWidget>

#include <set>

namespace {

struct Details : windowtest::Window {
    QAction* action(const char* Name)
    {
        auto* a = form->findChild<QAction*>(QString::fromLatin1(Name));
        EXPECT_NE(a, nullptr) << Name;
        return a;
    }
    // The item of the window's menu bar that triggers Action.
    QAction* menuItem(QAction* Action)
    {
        for (QMenu* menu : form->findChildren<QMenu*>())
            if (menu->actions().contains(Action))
                return Action;
        return nullptr;
    }
    QTreeWidget* tree()
    {
        return child<QDockWidget>("zdReportTreeForm")->widget()->findChild<QTreeWidget*>(QStringLiteral("Tree"));
    }
};

// "Ano" to the question of a new language: the template is changed, Save
// is enabled in the toolbar and the File menu at once, and Ctrl+S in the
// code editor writes the new language to the file.
TEST_F(Details, ANewScriptLanguageIsSavedWithCtrlS)
{
    templatePages();
    report.FileName = path("language.zd3");
    open();
    QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
    auto* page = child<TzdCodePage>("CodePage");
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(action("SaveCmd")->isEnabled());
    QComboBox* lang = page->LangCB();
    ASSERT_EQ(lang->currentText(), QStringLiteral("PascalScript"));
    ASSERT_GT(lang->count(), 1);
    ui.AnswerMessage(plat::IDYES);
    lang->setFocus();
    // The neighbouring language, chosen with the arrow keys.
    QTest::keyClick(lang, lang->currentIndex() > 0 ? Qt::Key_Up : Qt::Key_Down);
    const QString chosen = lang->currentText();
    ASSERT_NE(chosen, QStringLiteral("PascalScript"));
    ASSERT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).size(), 1u);
    EXPECT_EQ(report.GetScriptLanguage(), chosen);
    EXPECT_TRUE(model().Modified);
    EXPECT_TRUE(action("SaveCmd")->isEnabled());
    EXPECT_TRUE(child<QToolButton>("SaveB")->isEnabled());
    EXPECT_NE(menuItem(action("SaveCmd")), nullptr);

    QTest::keyClick(page->CodeWindow(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QFile::exists(path("language.zd3")));
    EXPECT_FALSE(model().Modified);
    EXPECT_FALSE(action("SaveCmd")->isEnabled());
    TzdReport saved;
    ASSERT_TRUE(saved.LoadFromFile(path("language.zd3")));
    EXPECT_EQ(saved.GetScriptLanguage(), chosen);
    EXPECT_EQ(saved.ScriptText()->Text(), report.ScriptText()->Text());
}

// Help, About: the library's name, its version and its maker, each a line.
TEST_F(Details, TheAboutBoxNamesTheVersionAndTheMaker)
{
    open();
    QStringList lines;
    plat::ScopedModalRunner about([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("TzdAboutForm"));
        for (QLabel* l : d.findChildren<QLabel*>())
            lines << l->text();
        return int(QDialog::Accepted);
    });
    action("AboutCmd")->trigger();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("ZazaDuzudi"), QStringLiteral("Verze 5.6.18"),
                                  QStringLiteral("Rure Viroraz")}));
}

// Ctrl+A on a page of many memos and a band: the selection is every object
// of the page in child order, the report tree selects exactly their nodes,
// the inspector shows what they share, and a value typed there reaches
// every one of them.
TEST_F(Details, SelectAllOnAPageOfManyObjectsReachesTheTreeAndTheInspector)
{
    TzdReportPage* page = templatePages();
    auto* band = new TzdMasterData(&report);
    band->SetName(QStringLiteral("MasterData1"));
    band->SetParent(page);
    band->SetBounds(0, 400, 700, 40);
    auto* inBand = new TzdMemoView(&report);
    inBand->SetName(QStringLiteral("InBand"));
    inBand->SetParent(band);
    inBand->SetBounds(0, 0, 50, 20);
    constexpr int kMemos = 300;
    for (int i = 0; i < kMemos; ++i) {
        auto* memo = new TzdMemoView(&report);
        memo->SetName(QStringLiteral("Memo%1").arg(i + 1));
        memo->SetParent(page);
        // Below the band, which the page stacks at its top.
        memo->SetBounds(10 + (i % 20) * 30, 200 + (i / 20) * 20, 28, 18);
    }
    open();
    form->Workspace()->setFocus();
    QTest::keyClick(form->Workspace(), Qt::Key_A, Qt::ControlModifier);

    const std::vector<TzdComponent*> children = page->Children();
    ASSERT_EQ(children.size(), size_t(kMemos + 1));
    EXPECT_EQ(model().Selection, children);
    // The tree: the nodes of those objects, no others.
    std::set<TzdComponent*> inTree;
    auto* treeForm = dynamic_cast<TzdReportTreeForm*>(child<QDockWidget>("zdReportTreeForm")->widget());
    ASSERT_NE(treeForm, nullptr);
    for (QTreeWidgetItem* node : tree()->selectedItems())
        inTree.insert(treeForm->ObjectOf(node));
    EXPECT_EQ(inTree, std::set<TzdComponent*>(children.begin(), children.end()));
    EXPECT_EQ(tree()->selectedItems().size(), qsizetype(children.size()));
    // The inspector: what a memo and a band share, no object in its combo.
    TzdObjectInspector* insp = inspector();
    ASSERT_NE(insp, nullptr);
    EXPECT_GE(insp->FindRow(QStringLiteral("Left")), 0);
    EXPECT_LT(insp->FindRow(QStringLiteral("Text")), 0);
    EXPECT_LT(insp->FindRow(QStringLiteral("Name")), 0);
    EXPECT_EQ(insp->findChild<QComboBox*>(QStringLiteral("ObjectsCB"))->currentIndex(), -1);

    // 3 in the window's units (centimetres), given to every object.
    QLineEdit* edit = clickInspectorValue(QStringLiteral("Top"));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("3"));
    QTest::keyClick(edit, Qt::Key_Return);
    for (TzdComponent* c : children)
        EXPECT_NEAR(double(c->Top()), double(3 * zd1cm), 1e-3) << qPrintable(c->Name());
    EXPECT_NEAR(double(inBand->Top()), 0.0, 1e-4);
    EXPECT_TRUE(model().Modified);
    // Still all of them, in the tree too, after the change.
    EXPECT_EQ(model().Selection, children);
    EXPECT_EQ(tree()->selectedItems().size(), qsizetype(children.size()));
}

// Ctrl+A on a page of memos, the workspace then painted piece by piece as
// the window paints what a scroll or an uncovered part exposes: every piece
// shows the handles the whole workspace painted at once shows there, also
// those of objects just outside the piece whose handles reach into it.
TEST_F(Details, EveryPartOfTheWorkspacePaintedAloneShowsItsHandles)
{
    TzdReportPage* page = templatePages();
    for (int i = 0; i < 60; ++i) {
        auto* memo = new TzdMemoView(&report);
        memo->SetName(QStringLiteral("Memo%1").arg(i + 1));
        memo->SetParent(page);
        memo->SetBounds(10 + (i % 10) * 45, 20 + (i / 10) * 37, 40, 30);
    }
    open();
    form->Workspace()->setFocus();
    QTest::keyClick(form->Workspace(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(model().Selection.size(), size_t(60));

    TDesignerWorkspace* ws = form->Workspace();
    const QImage whole = ws->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Pieces whose edges cut objects and handles at odd places.
    const QSize piece(53, 41);
    int checked = 0;
    for (int y = 7; y < 300 && y < whole.height(); y += piece.height())
        for (int x = 3; x < 560 && x < whole.width(); x += piece.width()) {
            const QRect r = QRect(QPoint(x, y), piece) & whole.rect();
            QImage part(r.size(), QImage::Format_RGB32);
            part.fill(Qt::magenta);
            ws->render(&part, QPoint(), QRegion(r), QWidget::DrawChildren);
            ASSERT_EQ(part, whole.copy(r)) << "the piece at " << x << "," << y;
            ++checked;
        }
    EXPECT_GT(checked, 40);
}

} // namespace
