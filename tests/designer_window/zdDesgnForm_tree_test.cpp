// The report tree of the designer window after the commands that replace or
// add objects: Undo and Preview reload the template (every object is freed
// and made again), inserting and pasting add objects. The tree is clicked
// and Delete pressed on it as a user would; it must never hand the designer
// an object that no longer lives.

#include "WindowFixture.h"

#include "zdInspector.h"
#include "zdReportTree.h"

#include <QAction>
#include <QDockWidget>
#include <QLineEdit>
#include <QTabBar>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

namespace {

struct ReportTree : windowtest::Window {
    QTreeWidget* tree()
    {
        return child<QDockWidget>("zdReportTreeForm")->widget()->findChild<QTreeWidget*>(QStringLiteral("Tree"));
    }
    QTreeWidgetItem* node(const QString& name)
    {
        const QList<QTreeWidgetItem*> found = tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    // A click on the node, then Delete in the tree.
    void clickAndDelete(const QString& name)
    {
        QTreeWidgetItem* n = node(name);
        ASSERT_NE(n, nullptr) << qPrintable(name);
        tree()->scrollToItem(n);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(n).center());
        QTest::keyClick(tree(), Qt::Key_Delete);
    }
    // Text typed over the inspector's Name, then Enter.
    void typeName(const QString& Text)
    {
        QLineEdit* edit = clickInspectorValue(QStringLiteral("Name"));
        edit->selectAll();
        QTest::keyClicks(edit, Text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void trigger(const char* name)
    {
        QAction* a = form->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }
    // A template as it comes from a file: a master data band holding Memo1.
    void openTemplate()
    {
        TzdReportPage* page = templatePages();
        auto* band = new TzdMasterData(&report);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetParent(page);
        band->SetBounds(0, 40, 700, 40);
        auto* memo = new TzdMemoView(&report);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetParent(band);
        memo->SetBounds(10, 5, 100, 20);
        open();
    }
    // A memo placed on the page with the palette.
    void insertMemo(long double x, long double y)
    {
        QTest::mouseClick(child<QToolButton>("Obj_TzdMemoView"), Qt::LeftButton);
        clickPage(x, y);
    }
};

// Undo reloads the template: the band the tree shows is a new object, and
// deleting it from the tree deletes it from the report.
TEST_F(ReportTree, AfterUndoTheTreeHoldsTheReloadedObjects)
{
    openTemplate();
    insertMemo(300, 400);
    ASSERT_NE(report.FindObject(QStringLiteral("Memo2")), nullptr);
    trigger("UndoCmd");
    EXPECT_EQ(report.FindObject(QStringLiteral("Memo2")), nullptr);
    EXPECT_EQ(node(QStringLiteral("Memo2")), nullptr);
    clickAndDelete(QStringLiteral("MasterData1"));
    EXPECT_EQ(report.FindObject(QStringLiteral("MasterData1")), nullptr);
    EXPECT_EQ(node(QStringLiteral("MasterData1")), nullptr);
    EXPECT_TRUE(messageBoxes().isEmpty());
}

// Preview runs the report and reloads the template as it was.
TEST_F(ReportTree, AfterPreviewTheTreeHoldsTheReloadedObjects)
{
    openTemplate();
    int runs = 0;
    model().OnRunReport = [&](TzdReport*) { ++runs; };
    trigger("PreviewCmd");
    EXPECT_EQ(runs, 1);
    clickAndDelete(QStringLiteral("Memo1"));
    EXPECT_EQ(report.FindObject(QStringLiteral("Memo1")), nullptr);
    EXPECT_NE(report.FindObject(QStringLiteral("MasterData1")), nullptr);
    EXPECT_TRUE(messageBoxes().isEmpty());
}

// Objects inserted from the palette and pasted appear in the tree and can
// be deleted from it.
TEST_F(ReportTree, InsertedAndPastedObjectsAppearInTheTree)
{
    open();
    form->BandsPopup()->findChild<QAction*>(QStringLiteral("BandItem6"))->trigger();
    auto* band = dynamic_cast<TzdBand*>(report.FindObject(QStringLiteral("MasterData1")));
    ASSERT_NE(band, nullptr);
    insertMemo(40, band->Top() + 2);
    auto* memo = dynamic_cast<TzdMemoView*>(report.FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(memo, nullptr);
    ASSERT_NE(node(QStringLiteral("MasterData1")), nullptr);
    ASSERT_NE(node(QStringLiteral("Memo1")), nullptr);

    trigger("CopyCmd");
    trigger("PasteCmd");
    TzdComponent* pasted = model().Selection.front();
    ASSERT_NE(pasted, memo);
    ASSERT_NE(node(pasted->Name()), nullptr) << qPrintable(pasted->Name());
    const QString name = pasted->Name();
    clickAndDelete(name);
    EXPECT_EQ(report.FindObject(name), nullptr);
    EXPECT_NE(report.FindObject(QStringLiteral("Memo1")), nullptr);
}

} // namespace

// A name typed in the inspector shows at once in the report tree (and a
// page's in its tab), not only after the next insertion or deletion.
TEST_F(ReportTree, ANameChangedInTheInspectorShowsInTheTreeAndTheTabs)
{
    openTemplate();
    TzdComponent* memo = report.FindObject(QStringLiteral("Memo1"));
    clickPage(memo->GetAbsLeft() + 5, memo->GetAbsTop() + 5);
    ASSERT_EQ(model().Selection.size(), 1u);
    ASSERT_EQ(model().Selection.front()->Name(), QStringLiteral("Memo1"));
    typeName(QStringLiteral("Kod"));
    EXPECT_NE(node(QStringLiteral("Kod")), nullptr);
    EXPECT_EQ(node(QStringLiteral("Memo1")), nullptr);

    // The page itself, chosen in the tree.
    QTreeWidgetItem* page = node(QStringLiteral("Page1"));
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(page).center());
    typeName(QStringLiteral("Stitek"));
    EXPECT_NE(node(QStringLiteral("Stitek")), nullptr);
    EXPECT_EQ(form->PageTabs()->tabText(2), QStringLiteral("Stitek"));
    EXPECT_EQ(model().CurrentTab(), 2);
}
