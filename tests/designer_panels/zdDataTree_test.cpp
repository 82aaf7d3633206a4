// The data tree: its tabs and nodes, the insertion texts of its nodes, a
// dataset that fails while listing its fields, and inserting memos by
// dropping its nodes onto the design workspace.

#include "PanelsTestUtil.h"
#include "Exceptions.h"
#include "StringList.h"
#include "zdDataDrop.h"
#include "zdDataTree.h"
#include "zdRes.h"
#include "zdVariables.h"

#include <QCheckBox>
#include <QHash>
#include <QLabel>

namespace {

using paneltest::clickNode;

// A dataset whose connection is gone: every question about its fields fails.
class BrokenDataSet : public TzdUserDataSet {
public:
    using TzdUserDataSet::TzdUserDataSet;
    // Both overrides throw plat::Exception, so every field list and display width asked for fails.
    void GetFieldList(plat::TStrings&) override { throw plat::Exception(QStringLiteral("Spojení přerušeno")); }
    int GetDisplayWidth(const QString&) override { throw plat::Exception(QStringLiteral("Spojení přerušeno")); }
};

// Fields of every kind: numeric, string, Boolean, date and time, and one
// the tree does not know.
class TypedDataSet : public TzdUserDataSet {
public:
    using TzdUserDataSet::TzdUserDataSet;
    TzdFieldType GetFieldType(const QString& Field) override
    {
        // Field "d" gets the raw type value 3, and any name not listed gets 9. Both are cast
        // straight to TzdFieldType.
        static const QHash<QString, int> kinds{{QStringLiteral("n"), fftNumeric}, {QStringLiteral("s"), fftString},
                                               {QStringLiteral("b"), fftBoolean}, {QStringLiteral("d"), 3}};
        return TzdFieldType(kinds.value(Field, 9));
    }
};

struct DataTree : paneltest::Fixture {
    std::unique_ptr<TzdDataTreeForm> form;

    // Builds a fresh form on the fixture's report. hosted sets both Hosted and whether the check
    // boxes show. The previous form is destroyed only on assignment, after the new one is built.
    // Grid alignment is switched off, so the drop positions checked below are not snapped.
    void open(bool hosted = true)
    {
        form = std::make_unique<TzdDataTreeForm>();
        form->SetReport(&report);
        form->Hosted = hosted;
        form->ShowCheckBoxes(hosted);
        form->resize(300, 500);
        form->show();
        form->UpdateItems();
        d->workspace().GridAlign = false;
    }
    QTreeWidget* tree(int tab = TzdDataTreeForm::tabData) const { return form->Tree(tab); }
    // Datasets sit as children of the first top-level item of the data tab.
    QTreeWidgetItem* datasetNode(int i) const { return tree()->topLevelItem(0)->child(i); }
    QCheckBox* check(const char* name) const { return form->findChild<QCheckBox*>(QString::fromLatin1(name)); }
    // Drags the selected nodes to (x, y) of the workspace and drops them there.
    void dropAt(int x, int y)
    {
        // A fatal failure here returns only from this helper. If the workspace refuses the drag,
        // the drop is skipped and the test goes on.
        ASSERT_TRUE(zd::dataDragOver(*d, *form, x, y));
        zd::dataDrop(*d, *form, x, y);
    }
    std::vector<TzdMemoView*> memosOn(TzdComponent* parent) const
    {
        // Collects the memos among parent's direct children, in the order Children() gives them.
        std::vector<TzdMemoView*> out;
        for (TzdComponent* c : parent->Children())
            if (auto* m = dynamic_cast<TzdMemoView*>(c))
                out.push_back(m);
        return out;
    }
};

TEST_F(DataTree, AReportWithoutDatasetsShowsTheNoDataMessage)
{
    open();
    EXPECT_EQ(form->objectName(), QStringLiteral("DataTreeForm"));
    auto* noData = form->findChild<QWidget*>(QStringLiteral("NoDataPn"));
    ASSERT_NE(noData, nullptr);
    EXPECT_TRUE(noData->isVisible());
    // The no-data label's text holds an empty line between two parts.
    EXPECT_TRUE(form->findChild<QLabel*>(QStringLiteral("NoDataL"))->text().contains(QStringLiteral("\n\n")));
    EXPECT_TRUE(form->IsDataTab());
    // With nothing selected, there is no insertion text.
    EXPECT_EQ(form->InsertionText(-1), QString());
    EXPECT_EQ(form->SelectedCount(), 0);
}

TEST_F(DataTree, FieldsGiveTheirInsertionTexts)
{
    dataset("zdDBDataset1", {QStringLiteral("kod"), QStringLiteral("nazev")});
    dataset("Prazdny", {});
    open();
    ASSERT_EQ(tree()->topLevelItemCount(), 1);
    ASSERT_EQ(tree()->topLevelItem(0)->childCount(), 2);
    QTreeWidgetItem* ds = datasetNode(0);
    EXPECT_EQ(ds->text(0), QStringLiteral("zdDBDataset1"));
    ASSERT_EQ(ds->childCount(), 2);
    clickNode(tree(), ds->child(0));
    // A field node inserts <alias."field">. Clicking it selects no dataset.
    EXPECT_EQ(form->InsertionText(-1), QStringLiteral("<zdDBDataset1.\"kod\">"));
    EXPECT_EQ(form->SelectedDatasetAlias(), QString());
    // A dataset node gives no insertion text, but it does give its alias.
    clickNode(tree(), ds);
    EXPECT_EQ(form->InsertionText(-1), QString());
    EXPECT_EQ(form->SelectedDatasetAlias(), QStringLiteral("zdDBDataset1"));
    // A dataset without fields has no children: it reads like a field.
    clickNode(tree(), datasetNode(1));
    // The dataset's own name stands in for the field name.
    EXPECT_EQ(form->InsertionText(-1), QStringLiteral("<Prazdny.\"Prazdny\">"));
}

TEST_F(DataTree, NodesShowTheDesignerPictureOfTheirKind)
{
    auto* ds = new TypedDataSet(&report);
    ds->SetUserName(QStringLiteral("Typy"));
    for (const char* f : {"n", "s", "b", "d", "x"})
        ds->Fields()->Add(QString::fromLatin1(f));
    report.DataSets()->AddDataSet(ds);
    open();
    const zd::ImageList& images = zdGetResources()->GetDesignerButtonImages();
    auto shown = [](QTreeWidgetItem* node) {
        return node->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    auto image = [&images](int i) { return images[i].convertToFormat(QImage::Format_ARGB32); };
    // Each node's icon is compared with the designer image at the given index: 53 for the root, 72
    // for the dataset, then one per field in the order n, s, b, d, x.
    EXPECT_EQ(shown(tree()->topLevelItem(0)), image(53));
    QTreeWidgetItem* node = datasetNode(0);
    EXPECT_EQ(shown(node), image(72));
    ASSERT_EQ(node->childCount(), 5);
    const int fields[] = {104, 102, 107, 106, 54};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(shown(node->child(i)), image(fields[i])) << i;
    form->SetActiveTab(TzdDataTreeForm::tabVariables);
    QTreeWidget* variables = tree(TzdDataTreeForm::tabVariables);
    ASSERT_GT(variables->topLevelItemCount(), 0);
    // The first top-level node of the variables tab shows image 66.
    EXPECT_EQ(shown(variables->topLevelItem(0)), image(66));
}

TEST_F(DataTree, ADatasetThatFailsListsNoFieldsAndRaisesNothing)
{
    auto* broken = new BrokenDataSet(&report);
    broken->SetUserName(QStringLiteral("Vadny"));
    report.DataSets()->AddDataSet(broken);
    dataset("Dobry", {QStringLiteral("a")});
    // The exception is caught while listing fields, giving an empty list rather than a throw.
    EXPECT_TRUE(zd::fieldListOf(broken).isEmpty());
    ASSERT_NO_THROW(open());
    // The broken dataset still has its node, but no children. The good dataset beside it lists its
    // one field.
    ASSERT_EQ(tree()->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(datasetNode(0)->childCount(), 0);
    EXPECT_EQ(datasetNode(1)->childCount(), 1);
    // Its memos get the usual width: 10 characters of 8 units.
    EXPECT_EQ(zd::dropMemoWidth(&report, QStringLiteral("<Vadny.\"x\">"), 8), 80);
    // boxes() reports none.
    EXPECT_EQ(boxes(), 0);
}

TEST_F(DataTree, CollapsedDatasetsStayCollapsedByNameForTheNextWindow)
{
    dataset("Zbozi", {QStringLiteral("a")});
    dataset("Zbozi2", {QStringLiteral("a")});
    dataset("Sklad", {QStringLiteral("a")});
    open();
    // Zbozi is collapsed while Zbozi2 stays open.
    datasetNode(0)->setExpanded(false);
    // The state is a list of names, each followed by a comma.
    EXPECT_EQ(form->CollapsedState(), QStringLiteral("Zbozi,"));
    form.reset(); // a hosted tree leaves its state to the next one
    EXPECT_EQ(TzdDataTreeForm::CollapsedDatasets(), QStringLiteral("Zbozi,"));
    open();
    // Only Zbozi is collapsed again, not Zbozi2, so names are matched whole and not by prefix.
    EXPECT_FALSE(datasetNode(0)->isExpanded());
    EXPECT_TRUE(datasetNode(1)->isExpanded());
    EXPECT_TRUE(datasetNode(2)->isExpanded());
    // Cleared so that the collapsed state does not carry into other tests.
    TzdDataTreeForm::CollapsedDatasets().clear();
}

TEST_F(DataTree, SortingRebuildsTheDataTabAtOnce)
{
    dataset("Zbozi", {QStringLiteral("b"), QStringLiteral("a")});
    dataset("Adresy", {QStringLiteral("x")});
    open();
    EXPECT_EQ(datasetNode(0)->text(0), QStringLiteral("Zbozi"));
    EXPECT_EQ(datasetNode(0)->child(0)->text(0), QStringLiteral("b"));
    // One click sorts datasets and fields at once. Adresy comes before Zbozi, and Zbozi, now in
    // row 1, lists a before b.
    check("SortCB")->click();
    EXPECT_EQ(datasetNode(0)->text(0), QStringLiteral("Adresy"));
    EXPECT_EQ(datasetNode(1)->child(0)->text(0), QStringLiteral("a"));
    // The second click brings back the order the datasets were added in.
    check("SortCB")->click();
    EXPECT_EQ(datasetNode(0)->text(0), QStringLiteral("Zbozi"));
}

TEST_F(DataTree, VariablesAndSystemVariablesGiveBracketedNames)
{
    report.Variables()->Add()->SetName(QStringLiteral(" Firma")); // the category's heading
    report.Variables()->AddVariable(QStringLiteral("Firma"), QStringLiteral("Nazev"), plat::Variant(QStringLiteral("'x'")));
    open();
    form->SetActiveTab(TzdDataTreeForm::tabVariables);
    QTreeWidget* t = tree(TzdDataTreeForm::tabVariables);
    QTreeWidgetItem* root = t->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    // The heading is shown without its leading space.
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Firma"));
    QTreeWidgetItem* system = root->child(1);
    // The system variables node holds nine entries, and its fourth is "Page#".
    ASSERT_EQ(system->childCount(), 9);
    EXPECT_EQ(system->child(3)->text(0), QStringLiteral("Page#"));
    clickNode(t, system->child(3));
    EXPECT_EQ(form->InsertionText(-1), QStringLiteral("<Page#>"));
    EXPECT_EQ(form->SelectedCount(), 1);
    // A system variable belongs to no dataset.
    EXPECT_EQ(form->SelectedDataset(-1), nullptr);
    clickNode(t, root->child(0));
    // A category node gives no insertion text.
    EXPECT_EQ(form->InsertionText(-1), QString());
}

TEST_F(DataTree, FunctionNodesGiveACallWithItsCommas)
{
    open();
    struct Case {
        const char* node;
        const char* text;
    };
    const Case cases[] = {
        {"IntToStr(i: Integer): String", "IntToStr()"},
        {"Copy(s: String; from, count: Integer): String", "Copy(,,)"},
        {"F(): Integer", "F()"},
        {"Date: TDateTime", "Date"},
    };
    form->SetActiveTab(TzdDataTreeForm::tabFunctions);
    QTreeWidget* t = tree(TzdDataTreeForm::tabFunctions);
    // The tab is only checked to have content. The insertion texts are taken from the static
    // function with the node texts of the cases.
    ASSERT_GT(t->topLevelItemCount(), 0);
    // The real functions tab lists the script's functions by category.
    QTreeWidgetItem* root = t->topLevelItem(0);
    ASSERT_GT(root->childCount(), 0);
    // The name up to "(" is followed by one comma fewer than there are parameters. Copy's three
    // parameters give "Copy(,,)", IntToStr's one gives "IntToStr()", an empty list stays "F()",
    // and a name without parentheses gives just "Date".
    for (const Case& c : cases)
        EXPECT_EQ(TzdDataTreeForm::FunctionInsertionText(QString::fromUtf8(c.node)), QString::fromUtf8(c.text))
            << c.node;
}

TEST_F(DataTree, DroppingAFieldInsertsABoundMemo)
{
    TzdUserDataSet* ds = dataset("Zbozi", {QStringLiteral("kod"), QStringLiteral("nazev")});
    open();
    clickNode(tree(), datasetNode(0)->child(1));
    // The nazev field is dropped at (208, 108).
    dropAt(208, 108);
    ASSERT_EQ(d->Selection.size(), 1u);
    auto* memo = dynamic_cast<TzdMemoView*>(d->Selection.front());
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Parent(), page());
    EXPECT_EQ(memo->DataSet(), ds);
    EXPECT_EQ(memo->DataField(), QStringLiteral("nazev"));
    // The name is the dataset alias followed by the field name.
    EXPECT_EQ(memo->Name(), QStringLiteral("Zbozinazev"));
    // The width matches dropMemoWidth for the field's insertion text at the workspace's horizontal
    // grid step.
    EXPECT_EQ(memo->Width(), zd::dropMemoWidth(&report, QStringLiteral("<Zbozi.\"nazev\">"), d->workspace().GridStepX));
    EXPECT_EQ(memo->Left(), 200); // the outline sits 8 pixels up and left of the pointer
    // The drop marks the designer modified, leaves insertion mode (state 0) and lists the memo
    // among the page objects.
    EXPECT_TRUE(d->Modified);
    EXPECT_EQ(d->workspace().InsertionState, 0);
    EXPECT_NE(std::find(d->PageObjects.begin(), d->PageObjects.end(), memo), d->PageObjects.end());
}

TEST_F(DataTree, DroppingADatasetWithTwoFieldsMakesOneBandOfMemosWithCaptionsAbove)
{
    TzdUserDataSet* ds = dataset("Zbozi", {QStringLiteral("kod"), QStringLiteral("nazev")});
    open();
    check("InsCaptionCB")->setChecked(true);
    d->workspace().FreeBands = true; // the band stays where it was dropped
    QTreeWidgetItem* dsNode = datasetNode(0);
    clickNode(tree(), dsNode->child(0));
    // Ctrl-clicks add to the selection: two fields and their dataset, three nodes in all.
    clickNode(tree(), dsNode->child(1), Qt::ControlModifier);
    clickNode(tree(), dsNode, Qt::ControlModifier);
    ASSERT_EQ(form->SelectedCount(), 3);
    dropAt(108, 108);
    std::vector<TzdDataBand*> bands;
    for (TzdComponent* c : page()->Children())
        if (auto* b = dynamic_cast<TzdDataBand*>(c))
            bands.push_back(b);
    ASSERT_EQ(bands.size(), 1u);
    // One master data band is bound to the dataset, and the two field memos are placed inside it
    // from left to right.
    EXPECT_TRUE(dynamic_cast<TzdMasterData*>(bands[0]));
    EXPECT_EQ(bands[0]->DataSet(), ds);
    const auto fields = memosOn(bands[0]);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0]->Align(), baLeft);
    EXPECT_LT(fields[0]->Left(), fields[1]->Left());
    const auto captions = memosOn(page());
    ASSERT_EQ(captions.size(), 2u);
    for (TzdMemoView* c : captions)
        EXPECT_LT(c->Top() + c->Height(), bands[0]->Top() + 0.001);
    EXPECT_EQ(captions[0]->Text().trimmed(), QStringLiteral("kod"));
    // Four memos are selected after the drop.
    EXPECT_EQ(d->Selection.size(), 4u);
}

TEST_F(DataTree, DroppingASystemVariableMakesAnExpressionMemo)
{
    open();
    form->SetActiveTab(TzdDataTreeForm::tabVariables);
    QTreeWidget* t = tree(TzdDataTreeForm::tabVariables);
    // No user variables were added, so the first child of the root is the system variables node,
    // and its fourth entry is Page#.
    clickNode(t, t->topLevelItem(0)->child(0)->child(3));
    dropAt(108, 108);
    ASSERT_EQ(d->Selection.size(), 1u);
    auto* memo = dynamic_cast<TzdMemoView*>(d->Selection.front());
    ASSERT_NE(memo, nullptr);
    // The tree's "<Page#>" becomes "[Page#]" in the memo's text.
    EXPECT_EQ(memo->Text().trimmed(), QStringLiteral("[Page#]"));
    // The name comes from the base "Memo", which dropMemoName gives for "<Page#>" in the naming
    // test below.
    EXPECT_EQ(memo->Name(), QStringLiteral("Memo1"));
}

TEST_F(DataTree, BothCheckBoxesOffCreatesNothing)
{
    dataset("Zbozi", {QStringLiteral("kod")});
    open();
    // Fields are unticked and captions are not ticked here, so the drop adds no child to the page.
    // The drag-over result is not checked.
    check("InsFieldCB")->setChecked(false);
    clickNode(tree(), datasetNode(0)->child(0));
    const size_t before = page()->Children().size();
    zd::dataDragOver(*d, *form, 100, 100);
    zd::dataDrop(*d, *form, 100, 100);
    EXPECT_EQ(page()->Children().size(), before);
}

TEST_F(DataTree, MemoNamesComeFromTheInsertionText)
{
    struct Case {
        const char* text;
        const char* name;
    };
    // The dataset field text gives the alias and field name joined. The system variable and a text
    // starting with a digit both fall back to "Memo". A function call keeps its name without
    // parentheses.
    const Case cases[] = {
        {"<zdDBDataset1.\"kod\">", "zdDBDataset1kod"},
        {"<Page#>", "Memo"},
        {"IntToStr()", "IntToStr"},
        {"<1x>", "Memo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zd::dropMemoName(QString::fromUtf8(c.text)), QString::fromUtf8(c.name)) << c.text;
}

} // namespace

namespace {

TEST_F(DataTree, ADotMatrixPageGetsDotMatrixMemos)
{
    TzdUserDataSet* ds = dataset("Zbozi", {QStringLiteral("kod")});
    auto* dmp = add<TzdDMPPage>(&report, "Page2");
    // GetPageCount() - 1 is the index of the page just added, so it becomes the current page
    // before the tree opens.
    d->RebuildPageTabs(report.GetPageCount() - 1);
    ASSERT_EQ(d->CurrentPage, dmp);
    open();
    clickNode(tree(), datasetNode(0)->child(0));
    dropAt(108, 108);
    ASSERT_EQ(d->Selection.size(), 1u);
    // On a dot matrix page, the drop makes a TzdDMPMemoView bound to the dataset and placed on
    // that page.
    auto* memo = dynamic_cast<TzdDMPMemoView*>(d->Selection.front());
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->DataSet(), ds);
    EXPECT_EQ(memo->Parent(), dmp);
}

} // namespace
