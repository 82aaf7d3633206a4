// The report tree: its nodes, selecting objects through it, moving objects
// by dropping nodes onto a band or a page, and the moves it refuses.

#include "PanelsTestUtil.h"
#include "zdDCtrl.h"
#include "zdReportTree.h"
#include "zdRes.h"

#include <QMenu>

namespace {

using paneltest::clickNode;

// Fixture: MasterData1 and MasterData2 on the fixture's page, Memo1 and Memo2 inside MasterData1,
// and a shown tree form over the designer.
struct ReportTree : paneltest::Fixture {
    TzdMasterData* band1 = nullptr;
    TzdMasterData* band2 = nullptr;
    TzdMemoView* memo1 = nullptr;
    TzdMemoView* memo2 = nullptr;
    std::unique_ptr<TzdReportTreeForm> form;
    // Counts the form's OnSelectionChange calls, so a test can tell a selection made in the tree
    // from one only shown back in it.
    int changes = 0;

    ReportTree()
    {
        band1 = add<TzdMasterData>(page(), "MasterData1", 20);
        band2 = add<TzdMasterData>(page(), "MasterData2", 100);
        memo1 = add<TzdMemoView>(band1, "Memo1", 2);
        memo2 = add<TzdMemoView>(band1, "Memo2", 4);
        // Memo1 gets a left of 33 so the drop test can check that the value stays 33 under its new
        // band.
        memo1->SetLeft(33);
        // The designer's objects are rebuilt before the form is made over them.
        d->RebuildObjects();
        form = std::make_unique<TzdReportTreeForm>(d.get());
        form->OnSelectionChange = [this] { ++changes; };
        // The form is sized and shown so that node clicks land on laid-out rows of a visible tree.
        form->resize(200, 600);
        form->show();
    }
    // The tree is looked up by its object name on each call instead of being stored.
    QTreeWidget* tree() const { return form->findChild<QTreeWidget*>(QStringLiteral("Tree")); }
    QTreeWidgetItem* node(TzdComponent* obj) const { return form->NodeOf(obj); }
    // Selects the nodes of the objects as a Ctrl-click series.
    void pick(std::initializer_list<TzdComponent*> objects)
    {
        // The first object is a plain click and each later one is a Ctrl-click. For example,
        // pick({memo2, memo1}) selects Memo2 alone and then adds Memo1.
        bool first = true;
        for (TzdComponent* obj : objects) {
            clickNode(tree(), node(obj), first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
    }
};

TEST_F(ReportTree, ShowsTheReportsObjectsUnderTheirParents)
{
    ASSERT_EQ(form->objectName(), QStringLiteral("ReportTreeForm"));
    ASSERT_EQ(tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree()->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("Report"));
    EXPECT_EQ(form->ObjectOf(root), &report);
    ASSERT_NE(node(memo2), nullptr);
    EXPECT_EQ(node(memo2)->parent(), node(band1));
    EXPECT_EQ(node(band1)->parent(), node(page()));
    EXPECT_TRUE(node(band1)->isExpanded());
    // These index checks are then matched against the pixels of the icons the nodes show.
    EXPECT_EQ(zd::reportTreeImageIndex(&report), 34);
    EXPECT_EQ(zd::reportTreeImageIndex(page()), 35);
    EXPECT_EQ(zd::reportTreeImageIndex(band1), 40);
    // The nodes show those object pictures; a memo its palette entry's.
    const zd::ImageList& images = zdGetResources()->GetObjectButtonImages();
    // Both sides are converted to ARGB32, so a difference only in pixel format does not fail the
    // comparison.
    auto shown = [](QTreeWidgetItem* n) { return n->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); };
    auto image = [&images](int i) { return images[i].convertToFormat(QImage::Format_ARGB32); };
    EXPECT_EQ(shown(root), image(34));
    EXPECT_EQ(shown(node(page())), image(35));
    EXPECT_EQ(shown(node(band1)), image(40));
    EXPECT_EQ(zd::reportTreeImageIndex(memo1), 2);
    EXPECT_EQ(shown(node(memo1)), image(2));
}

TEST_F(ReportTree, ClickingNodesSelectsTheirObjectsInTheDesigner)
{
    pick({memo2});
    EXPECT_EQ(d->Selection, (std::vector<TzdComponent*>{memo2}));
    EXPECT_EQ(changes, 1);
    pick({memo2, memo1});
    ASSERT_EQ(d->Selection.size(), 2u);
    // The two-click series is only required to add at least one notification, not an exact count.
    EXPECT_GE(changes, 2);
    // The count is kept so the check below can show that showing the designer's selection sends no
    // notification.
    const int before = changes;
    EXPECT_TRUE(std::count(d->Selection.begin(), d->Selection.end(), memo1));
    // The designer's selection shows back in the tree without an echo.
    d->SetSelection({band2});
    form->SelectDesignerSelection();
    EXPECT_EQ(tree()->selectedItems(), QList<QTreeWidgetItem*>{node(band2)});
    EXPECT_EQ(changes, before);
}

TEST_F(ReportTree, TheReportsNodeSelectsTheReportAndOpensNoMenu)
{
    QMenu menu;
    menu.addAction(QStringLiteral("x"));
    form->SetPopupMenu(&menu);
    pick({memo1});
    // With a normal object selected, the context menu request opens the set popup.
    form->ContextMenuAt(QPoint(10, 10));
    EXPECT_TRUE(menu.isVisible());
    // The menu is hidden so the later check sees only whether the second request opened it.
    menu.hide();
    clickNode(tree(), tree()->topLevelItem(0));
    EXPECT_EQ(d->Selection, (std::vector<TzdComponent*>{&report}));
    form->ContextMenuAt(QPoint(10, 10));
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(ReportTree, DroppingAnObjectOnABandMovesItThere)
{
    pick({memo1});
    ASSERT_TRUE(form->CanDropOn(node(band2)));
    EXPECT_TRUE(form->DropOn(node(band2)));
    EXPECT_EQ(memo1->Parent(), band2);
    // The left value is unchanged, so it is now read from the new band.
    EXPECT_EQ(memo1->Left(), 33); // relative to the new parent now
    EXPECT_TRUE(d->Modified);
    EXPECT_EQ(node(memo1)->parent(), node(band2));
    // A legal move shows no message box.
    EXPECT_EQ(boxes(), 0);
}

TEST_F(ReportTree, DroppingABandOnABandMovesItsObjectsNotTheBand)
{
    pick({band1});
    EXPECT_TRUE(form->DropOn(node(band2)));
    EXPECT_EQ(band1->Parent(), page());
    // MasterData1 stays on its page but is left empty.
    EXPECT_TRUE(band1->Children().empty());
    EXPECT_EQ(memo1->Parent(), band2);
    EXPECT_EQ(memo2->Parent(), band2);
}

TEST_F(ReportTree, DropsOnlyOntoBandsAndReportPages)
{
    EXPECT_FALSE(form->CanDropOn(node(memo2)));
    EXPECT_FALSE(form->CanDropOn(tree()->topLevelItem(0)));
    EXPECT_TRUE(form->CanDropOn(node(page())));
    pick({memo1});
    // The drop onto a memo fails, and the memo keeps its old parent.
    EXPECT_FALSE(form->DropOn(node(memo2)));
    EXPECT_EQ(memo1->Parent(), band1);
}

TEST_F(ReportTree, APageDraggedIntoABandStaysWhereItIsWithOneMessage)
{
    pick({page()});
    EXPECT_FALSE(form->DropOn(node(band2)));
    EXPECT_EQ(page()->Parent(), &report);
    EXPECT_EQ(boxes(), 1);
    // A refused move leaves the designer unmodified, and the page node stays under the report's
    // node.
    EXPECT_FALSE(d->Modified);
    EXPECT_EQ(node(page())->parent(), tree()->topLevelItem(0));
}

TEST_F(ReportTree, IllegalMovesAreRefusedAsPasteRefusesThem)
{
    auto* header = add<TzdPageHeader>(page(), "PageHeader1");
    auto* page2 = add<TzdReportPage>(&report, "Page2");
    auto* header2 = add<TzdPageHeader>(page2, "PageHeader2");
    auto* inherited = add<TzdMemoView>(band1, "Zdedeny");
    // The object is marked as coming from an ancestor, so the table below expects any move of it
    // to be refused.
    inherited->FromAncestor = true;
    auto* dmpPage = add<TzdDMPPage>(&report, "Page3");
    auto* dmpBand = add<TzdMasterData>(dmpPage, "MasterData3");
    auto* dmpMemo = add<TzdDMPMemoView>(dmpBand, "DMPMemo1");
    auto* dialog = add<TzdDialogPage>(&report, "DialogPage1");
    auto* label = add<TzdLabelControl>(dialog, "Label1");
    // The data page is found by its name "Data". The assert stops the table from using a null
    // object.
    TzdComponent* dataPage = report.FindObject(QStringLiteral("Data"));
    ASSERT_NE(dataPage, nullptr);
    struct Case {
        const char* what;
        TzdComponent* obj;
        TzdComponent* target;
        bool allowed;
    };
    // An allowed move gets an empty refusal text from treeMoveRefusal, and a refused move gets a
    // non-empty one.
    const Case cases[] = {
        {"memo into another band", memo1, band2, true},
        {"band onto another page", band2, page2, true},
        {"memo straight onto a page", memo1, page2, true},
        {"page into a band", page(), band2, false},
        {"the report onto a page", &report, page(), false},
        {"the data page onto a page", dataPage, page(), false},
        {"an inherited object", inherited, band2, false},
        {"a band into a band", band1, band2, false},
        {"a band into its own child", band1, memo1, false},
        {"a second page header", header, page2, false},
        {"a page header onto its own page", header2, page2, true},
        {"a memo onto a memo", memo1, memo2, false},
        {"a dot-matrix memo onto a report page", dmpMemo, band2, false},
        {"a report memo onto a dot-matrix band", memo1, dmpBand, false},
        {"a dialog control onto a report page", label, page(), false},
        {"a memo onto a dialog page", memo1, dialog, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zd::treeMoveRefusal(c.obj, c.target).isEmpty(), c.allowed) << c.what;
}

TEST_F(ReportTree, DeleteInTheTreeDeletesTheSelection)
{
    pick({memo2});
    // The Delete key is pressed on the tree widget itself, not sent through the form.
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_EQ(report.FindObject(QStringLiteral("Memo2")), nullptr);
    // The remaining nodes still keep their parents after the delete.
    EXPECT_EQ(form->NodeOf(memo1)->parent(), form->NodeOf(band1));
    EXPECT_EQ(band1->ChildCount(), 1);
}

} // namespace
