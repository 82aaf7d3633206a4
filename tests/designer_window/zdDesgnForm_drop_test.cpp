// Fields dragged from the data tree onto the design workspace: the memo
// each makes is as wide as its field shows (8 units a character, 10 when the
// dataset cannot tell, at most 50, on the grid), and it appears in the
// report tree. The offscreen platform runs no drag loop: the workspace is
// told of the drag as the platform's loop would tell it.

#include "WindowFixture.h"

#include "zdDataSets.h"
#include "zdDataTree.h"

#include <QDockWidget>
#include <QTreeWidget>

namespace {

// A dataset whose fields show 30 and 80 characters wide.
class WideDataSet : public TzdUserDataSet {
public:
    using TzdUserDataSet::TzdUserDataSet;
    int GetDisplayWidth(const QString& Field) override
    {
        return Field == u"Name" ? 30 : Field == u"Note" ? 80 : TzdUserDataSet::GetDisplayWidth(Field);
    }
};

struct FieldDrop : windowtest::Window {
    std::unique_ptr<WideDataSet> orders;
    FieldDrop()
    {
        orders = std::make_unique<WideDataSet>(nullptr);
        orders->SetUserName(QStringLiteral("Orders"));
        orders->Fields()->SetText(QStringLiteral("Name\nNote\nAmount"));
        report.DataSets()->AddDataSet(orders.get());
    }
    ~FieldDrop() override
    {
        form.reset();
        report.DataSets()->Clear();
    }
    QTreeWidget* treeOf(const char* Dock, int Tab = -1)
    {
        auto* form = dynamic_cast<TzdDataTreeForm*>(child<QDockWidget>(Dock)->widget());
        return form ? form->Tree(Tab < 0 ? TzdDataTreeForm::tabData : Tab) : nullptr;
    }
    // The data tree's node Name clicked, dragged over the workspace and let
    // go at At (workspace pixels).
    bool dragField(const QString& Name, QPoint At)
    {
        QTreeWidget* tree = treeOf("zdDataTreeForm");
        EXPECT_NE(tree, nullptr);
        if (!tree)
            return false;
        const QList<QTreeWidgetItem*> found = tree->findItems(Name, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_FALSE(found.isEmpty()) << qPrintable(Name);
        if (found.isEmpty())
            return false;
        tree->scrollToItem(found.front());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.front()).center());
        TDesignerWorkspace* ws = form->Workspace();
        if (!ws->DragOver(tree, At - QPoint(20, 20)) || !ws->DragOver(tree, At))
            return false;
        // Over the page, the outline of the memo follows the pointer.
        EXPECT_EQ(model().workspace().InsertionState, 2);
        return ws->DragDrop(tree, At);
    }
    bool inReportTree(const QString& Name)
    {
        QTreeWidget* tree = child<QDockWidget>("zdReportTreeForm")->widget()->findChild<QTreeWidget*>("Tree");
        return tree && !tree->findItems(Name, Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
    }
};

TEST_F(FieldDrop, ADroppedFieldIsAsWideAsItsFieldShowsAndJoinsTheReportTree)
{
    open();
    const long double grid = model().workspace().GridStepX;
    ASSERT_GT(grid, 0);
    struct Case {
        const char* field;
        const char* memo;
        int chars;
    };
    const Case cases[] = {{"Name", "OrdersName", 30}, {"Note", "OrdersNote", 50}, {"Amount", "OrdersAmount", 10}};
    int y = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_TRUE(dragField(QString::fromLatin1(c.field), QPoint(100, y)));
        auto* memo = dynamic_cast<TzdMemoView*>(report.FindObject(QString::fromLatin1(c.memo)));
        ASSERT_NE(memo, nullptr);
        EXPECT_NEAR(double(memo->Width()), double(std::nearbyint(c.chars * 8 / grid) * grid), 1e-6);
        EXPECT_EQ(memo->DataSet(), orders.get());
        EXPECT_EQ(memo->DataField(), QString::fromLatin1(c.field));
        EXPECT_TRUE(inReportTree(memo->Name()));
        EXPECT_EQ(model().workspace().InsertionState, 0);
        y += 100;
    }
    EXPECT_TRUE(model().Modified);
}

// Dropped over a page that is not a report page, nothing is taken.
TEST_F(FieldDrop, TheDataPageTakesNoDroppedField)
{
    open();
    form->PageTabs()->setCurrentIndex(1);
    ASSERT_EQ(model().ShownPageKind(), fpkDataPage);
    EXPECT_FALSE(dragField(QStringLiteral("Name"), QPoint(100, 100)));
    EXPECT_EQ(report.FindObject(QStringLiteral("OrdersName")), nullptr);
}

} // namespace
