/*
 * Shows the report's components as a tree, keeps the tree's selection and the designer's selection
 * in step, and moves objects by dragging nodes onto bands or report pages. UpdateItems rebuilds
 * every node from the report and records a two-way map between each node and its object's handle.
 * A node is resolved back to its object only while that handle is live. While the form changes the
 * tree itself, m_updating is set so those changes are not fed back to the designer.
 * treeMoveRefusal holds the rules a move must pass; DropOn applies them to each dragged object,
 * gathers the refusals, then refreshes the designer's lists and rebuilds the tree.
 */
#include "zdReportTree.h"

#include "Controls.h"
#include "Graphics.h"
#include "Handles.h"
#include "TypeInfo.h"
#include "zdClass_band.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdDesignerModel.h"
#include "zdDsgnIntf.h"
#include "zdReportComponent.h"
#include "zdRes.h"
#include "zdUndo.h"
#include "zdUtils.h"

#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each node carries its object's pointer and its picture index in these two data roles of column
// 0.
constexpr int kObjectRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

// A node shows its object's picture from the object images.
void setImage(QTreeWidgetItem* Node, int Image)
{
    // The index is stored even when it lies outside the image list; such a node, like one with -1,
    // simply shows no icon.
    Node->setData(0, kImageRole, Image);
    const zd::ImageList& images = zdGetResources()->GetObjectButtonImages();
    if (Image >= 0 && Image < images.size())
        Node->setIcon(0, QIcon(QPixmap::fromImage(images.at(Image))));
}

// Palette images of the fixed nodes.
constexpr int kReportImage = 34;
constexpr int kReportPageImage = 35;
constexpr int kDialogPageImage = 36;
constexpr int kDataPageImage = 37;
constexpr int kBandImage = 40;

constexpr int kDefaultWidth = 179;
constexpr int kDefaultHeight = 323;
constexpr int kIndent = 19;

// Bands a page holds at most once.
constexpr const char16_t* kSingleBands[] = {u"TzdReportTitle",  u"TzdReportSummary", u"TzdPageHeader",
                                             u"TzdPageFooter",   u"TzdColumnHeader",  u"TzdColumnFooter"};

bool isDialogComponent(TzdComponent* Obj) { return dynamic_cast<TzdDialogComponent*>(Obj) != nullptr; }

bool isMovable(TzdComponent* Obj)
{
    // A dialog component is never movable, even when it is also a report component.
    return dynamic_cast<TzdReportComponent*>(Obj) != nullptr && !isDialogComponent(Obj);
}

bool isWithin(TzdComponent* Obj, TzdComponent* Ancestor)
{
    // The walk starts at Obj itself, so an object counts as within itself. This is how dropping an
    // object onto itself or onto one of its own descendants is caught.
    for (TzdComponent* p = Obj; p; p = p->Parent())
        if (p == Ancestor)
            return true;
    return false;
}

// For example, an object named Memo1 gives "Memo1: " followed by the reason.
QString refusal(TzdComponent* Obj, const QString& Why) { return Obj->Name() + QStringLiteral(": ") + Why; }

} // namespace

// ---------------------------------------------------------------- the rules

QString zd::treeMoveRefusal(TzdComponent* Obj, TzdComponent* Target)
{
    // The rules are tried in order and the first one that fails supplies the message. An empty
    // string means the move is allowed.
    if (!Obj || !Target)
        return QStringLiteral("nelze přesunout");
    if (dynamic_cast<TzdReport*>(Obj) || dynamic_cast<TzdPage*>(Obj))
        return refusal(Obj, QStringLiteral("stránku ani report nelze přesunout"));
    if (!isMovable(Obj))
        return refusal(Obj, QStringLiteral("tento objekt nelze přesunout"));
    if (Obj->IsAncestor())
        return refusal(Obj, QStringLiteral("zděděný objekt nelze přesunout"));
    auto* targetBand = dynamic_cast<TzdBand*>(Target);
    auto* targetPage = dynamic_cast<TzdReportPage*>(Target);
    if (!targetBand && !targetPage)
        return refusal(Obj, QStringLiteral("objekty lze přesunout jen do pruhu nebo na stránku reportu"));
    if (isWithin(Target, Obj))
        return refusal(Obj, QStringLiteral("objekt nelze přesunout sám do sebe"));
    // For a band target, the page is the band's own page, so the page checks below apply to it
    // too.
    TzdComponent* page = targetPage ? Target : Target->GetPage();
    if (!dynamic_cast<TzdReportPage*>(page))
        return refusal(Obj, QStringLiteral("nelze přesunout mimo stránku reportu"));
    // A band may go only directly onto a page. A band kind listed in kSingleBands is refused when
    // the page already holds another band of the same class; the object itself is skipped, so it
    // is never counted against itself.
    if (dynamic_cast<TzdBand*>(Obj)) {
        if (targetBand)
            return refusal(Obj, QStringLiteral("pruh nelze vložit do pruhu"));
        for (const char16_t* single : kSingleBands)
            if (Obj->ClassName() == QStringView(single))
                for (TzdComponent* c : page->Children())
                    if (c != Obj && c->ClassName() == Obj->ClassName())
                        return refusal(Obj, QStringLiteral("stránka už tento pruh má"));
    }
    // The general placement rules for the object's class on that page come last, and their message
    // gets the same name prefix.
    if (const QString why = zd::placementRefusal(Obj->ClassType(), page); !why.isEmpty())
        return refusal(Obj, why);
    return {};
}

// The fixed kinds are tested first, with the data and dialog page kinds before TzdPage, so each of
// them gets its own picture rather than the report page one.
int zd::reportTreeImageIndex(TzdComponent* Obj)
{
    if (dynamic_cast<TzdReport*>(Obj))
        return kReportImage;
    if (dynamic_cast<TzdDataPage*>(Obj))
        return kDataPageImage;
    if (dynamic_cast<TzdDialogPage*>(Obj))
        return kDialogPageImage;
    if (dynamic_cast<TzdPage*>(Obj))
        return kReportPageImage;
    if (dynamic_cast<TzdBand*>(Obj))
        return kBandImage;
    // Any other object takes the picture of the registry entry whose class matches its own
    // exactly, or -1 when its class is not registered.
    const TzdObjectCollection* registry = zdGetObjectRegistry();
    for (int i = 0; i < registry->Count(); ++i)
        if (registry->GetItem(i).ClassRef == Obj->ClassType())
            return registry->GetItem(i).ImageIndex;
    return -1;
}

// ---------------------------------------------------------------- the tree control

namespace zd {

class ReportTreeView : public QTreeWidget {
public:
    explicit ReportTreeView(TzdReportTreeForm* Form) : QTreeWidget(Form), m_form(Form) {}
    // The model index of a node (its row found in constant time once known).
    QModelIndex IndexOf(const QTreeWidgetItem* Node) const { return indexFromItem(Node); }

protected:
    void dragEnterEvent(QDragEnterEvent* E) override
    {
        // Only drags that start in this same tree are accepted; drags from other widgets are
        // ignored.
        if (E->source() == this)
            E->acceptProposedAction();
        else
            E->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* E) override
    {
        // The node under the cursor must be a band or a report page. Empty space gives no node and
        // so no object, which refuses the drop.
        QTreeWidgetItem* node = itemAt(E->position().toPoint());
        if (E->source() == this && m_form->CanDropOn(node))
            E->acceptProposedAction();
        else
            E->ignore();
    }
    void dropEvent(QDropEvent* E) override
    {
        // The tree is rebuilt from the report afterwards; Qt moves no item.
        QTreeWidgetItem* node = itemAt(E->position().toPoint());
        // The event is still accepted so that the drag ends here, while the ignore action keeps
        // the view from moving any items itself.
        E->setDropAction(Qt::IgnoreAction);
        E->accept();
        if (E->source() == this)
            m_form->DropOn(node);
    }
    void keyPressEvent(QKeyEvent* E) override
    {
        // The Delete key deletes through the designer and never reaches the tree's own key
        // handling.
        if (E->key() == Qt::Key_Delete) {
            m_form->DeleteSelection();
            return;
        }
        QTreeWidget::keyPressEvent(E);
    }
    // The menu opens at the screen position of the event, whether it came from the mouse or the
    // keyboard.
    void contextMenuEvent(QContextMenuEvent* E) override { m_form->ContextMenuAt(E->globalPos()); }

private:
    TzdReportTreeForm* m_form;
};

} // namespace zd

// ---------------------------------------------------------------- the window

TzdReportTreeForm::TzdReportTreeForm(zd::DesignerModel* Designer, QWidget* Parent)
    : QWidget(Parent), m_designer(Designer), m_tree(new zd::ReportTreeView(this))
{
    setObjectName(QStringLiteral("ReportTreeForm"));
    const QString caption = zdGetResText(2200);
    // When the resource text comes back as its own number, the built-in caption is used instead.
    setWindowTitle(caption == QLatin1String("2200") ? QStringLiteral("Strom Reportu") : caption);
    resize(kDefaultWidth, kDefaultHeight);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    m_tree->setObjectName(QStringLiteral("Tree"));
    m_tree->setHeaderHidden(true);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setRootIsDecorated(false);
    m_tree->setIndentation(kIndent);
    // Every node is one line with its picture: the tree need not measure
    // each row (a selection of thousands of rows measured every one).
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setDragEnabled(true);
    m_tree->setAcceptDrops(true);
    m_tree->setDropIndicatorShown(true);
    m_tree->setDragDropMode(QAbstractItemView::InternalMove);
    m_tree->setDefaultDropAction(Qt::MoveAction);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    QObject::connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { treeSelectionChanged(); });
    if (TzdDesigner* d = TzdDesigner::Current(); d && d->RTLLanguage)
        setLayoutDirection(Qt::RightToLeft);
    // The tree is filled and the designer's selection is shown as soon as the window is built.
    UpdateItems();
}

TzdReportTreeForm::~TzdReportTreeForm() = default;

void TzdReportTreeForm::addNode(TzdComponent* Obj, QTreeWidgetItem* Parent)
{
    // A node with no parent node becomes a top-level node of the tree.
    auto* node = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(m_tree);
    // The report node is always titled Report rather than by its object name.
    node->setText(0, dynamic_cast<TzdReport*>(Obj) ? QStringLiteral("Report") : Obj->Name());
    node->setData(0, kObjectRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(Obj)));
    setImage(node, zd::reportTreeImageIndex(Obj));
    // Only bands and report pages take drops.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (dynamic_cast<TzdBand*>(Obj) || dynamic_cast<TzdReportPage*>(Obj))
        flags |= Qt::ItemIsDropEnabled;
    node->setFlags(flags);
    remember(Obj, node);
    // Under a data page only dialog components get nodes; any other child is left out together
    // with its whole subtree.
    const bool dataPage = dynamic_cast<TzdDataPage*>(Obj) != nullptr;
    for (TzdComponent* child : Obj->Children())
        if (!dataPage || isDialogComponent(child))
            addNode(child, node);
}

void TzdReportTreeForm::UpdateItems()
{
    // clear() and the rebuild change the selection, and m_updating keeps those changes from
    // reaching the designer.
    m_updating = true;
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    m_nodeOf.clear();
    m_objectOf.clear();
    if (TzdReport* report = m_designer ? m_designer->report() : nullptr) {
        auto* root = new QTreeWidgetItem(m_tree);
        root->setText(0, QStringLiteral("Report"));
        root->setData(0, kObjectRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(report)));
        setImage(root, kReportImage);
        // The root takes no drops and cannot be dragged.
        root->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        remember(report, root);
        // Data pages stay out of the tree when the designer does not allow
        // drDontEditInternalDatasets.
        const bool hideDataPages = !TzdDesigner::Allowed(drDontEditInternalDatasets);
        for (TzdComponent* child : report->Children())
            if (!hideDataPages || !dynamic_cast<TzdDataPage*>(child))
                addNode(child, root);
    }
    m_tree->expandAll();
    m_tree->setUpdatesEnabled(true);
    m_updating = false;
    // clear() dropped the old selection, so the designer's selection is put back onto the new
    // nodes.
    SelectDesignerSelection();
}

void TzdReportTreeForm::SetTreeColor(int Color)
{
    QPalette p = m_tree->palette();
    p.setColor(QPalette::Base, plat::ToQColor(Color));
    m_tree->setPalette(p);
    // The tree is rebuilt after the background colour changes.
    UpdateItems();
}

void TzdReportTreeForm::remember(TzdComponent* Obj, QTreeWidgetItem* Node)
{
    // Both maps are keyed by handle, so a node is found from its object, and a live object from
    // its node, without walking the tree.
    const quint32 handle = plat::ObjectToHandle(Obj);
    m_nodeOf.insert(handle, Node);
    m_objectOf.insert(Node, handle);
}

QTreeWidgetItem* TzdReportTreeForm::NodeOf(TzdComponent* Obj) const
{
    // A null object, or one without a node, gives nullptr.
    return Obj ? m_nodeOf.value(plat::ObjectToHandle(Obj), nullptr) : nullptr;
}

TzdComponent* TzdReportTreeForm::ObjectOf(const QTreeWidgetItem* Node) const
{
    const auto it = m_objectOf.constFind(Node);
    if (it == m_objectOf.cend())
        return nullptr;
    const quint32 handle = it.value();
    // A node whose object was destroyed resolves to nullptr rather than to a dangling pointer.
    return plat::IsLiveObjectHandle(handle) ? dynamic_cast<TzdComponent*>(plat::HandleToObject(handle)) : nullptr;
}

void TzdReportTreeForm::SelectDesignerSelection()
{
    // An empty designer selection leaves the tree's selection as it is.
    if (!m_designer || m_designer->Selection.empty())
        return;
    m_updating = true;
    // The nodes by parent and row, so that neighbours make one range: the
    // tree takes the whole selection at once, not node by node (each of
    // which would weigh every range taken before).
    std::vector<std::pair<QTreeWidgetItem*, int>> rows;
    QTreeWidgetItem* last = nullptr;
    for (TzdComponent* obj : m_designer->Selection)
        if (QTreeWidgetItem* node = NodeOf(obj)) {
            QTreeWidgetItem* parent = node->parent() ? node->parent() : m_tree->invisibleRootItem();
            rows.emplace_back(parent, m_tree->IndexOf(node).row());
            last = node;
        }
    // Sorting by parent and then by row places siblings next to each other in row order.
    std::sort(rows.begin(), rows.end());
    QItemSelection ranges;
    for (size_t i = 0; i < rows.size();) {
        size_t j = i + 1;
        // A run of rows under the same parent grows while each row is at most one past the
        // previous one; the <= also absorbs a repeated row. For example, rows 2, 3, 4 and 7 under
        // one band give the ranges 2–4 and 7–7.
        while (j < rows.size() && rows[j].first == rows[i].first && rows[j].second <= rows[j - 1].second + 1)
            ++j;
        QTreeWidgetItem* parent = rows[i].first;
        ranges.append(QItemSelectionRange(m_tree->IndexOf(parent->child(rows[i].second)),
                                          m_tree->IndexOf(parent->child(rows[j - 1].second))));
        i = j;
    }
    // ClearAndSelect replaces the whole selection in a single call.
    m_tree->selectionModel()->select(ranges, QItemSelectionModel::ClearAndSelect);
    if (last) {
        // NoUpdate moves the current node without changing the selection. The last selected object
        // found becomes current and is scrolled to the top.
        m_tree->setCurrentItem(last, 0, QItemSelectionModel::NoUpdate);
        m_tree->scrollToItem(last, QAbstractItemView::PositionAtTop);
    }
    m_updating = false;
}

std::vector<TzdComponent*> TzdReportTreeForm::selectedObjects() const
{
    std::vector<TzdComponent*> out;
    // Nodes whose objects have died are skipped.
    for (QTreeWidgetItem* node : m_tree->selectedItems())
        if (TzdComponent* obj = ObjectOf(node))
            out.push_back(obj);
    return out;
}

void TzdReportTreeForm::treeSelectionChanged()
{
    if (m_updating || !m_designer)
        return;
    try {
        // With no live current node and nothing selected, the designer's selection is cleared.
        if (!ObjectOf(m_tree->currentItem()) && m_tree->selectedItems().isEmpty()) {
            m_designer->SetSelection({});
            return;
        }
        std::vector<TzdComponent*> objects = selectedObjects();
        // When no selected node resolves to a live object, the current node's object is used as
        // the selection.
        if (objects.empty())
            if (TzdComponent* focused = ObjectOf(m_tree->currentItem()))
                objects.push_back(focused);
        m_designer->SelectFromTree(std::move(objects));
        if (OnSelectionChange)
            OnSelectionChange();
    } catch (const std::exception& e) {
        // Any failure, whether in the designer or in the callback, is shown as an error message
        // instead of leaving the slot.
        zdErrorMessage(QString::fromUtf8(e.what()));
    }
}

bool TzdReportTreeForm::CanDropOn(const QTreeWidgetItem* Node) const
{
    TzdComponent* target = ObjectOf(Node);
    // A null node, or a node whose object has died, gives a null target and so refuses the drop.
    return dynamic_cast<TzdBand*>(target) || dynamic_cast<TzdReportPage*>(target);
}

bool TzdReportTreeForm::DropOn(QTreeWidgetItem* Node)
{
    // Refusals holds only the messages from this drop and is cleared even when the drop is turned
    // down at once.
    Refusals.clear();
    if (!m_designer || !CanDropOn(Node))
        return false;
    TzdComponent* target = ObjectOf(Node);
    bool moved = false;
    auto move = [&](TzdComponent* obj) {
        // Dropping an object onto itself, or onto the parent it already has, is skipped silently
        // and does not count as a refusal.
        if (obj == target || obj->Parent() == target)
            return;
        if (const QString why = zd::treeMoveRefusal(obj, target); !why.isEmpty()) {
            Refusals << why;
            return;
        }
        obj->SetParent(target);
        moved = true;
    };
    try {
        const std::vector<TzdComponent*> dragged = selectedObjects();
        for (TzdComponent* obj : dragged) {
            // A dragged band that is not the target gives away its movable children, while the
            // band itself stays where it is. The child list is copied first, so the loop does not
            // run over a list that reparenting changes.
            if (dynamic_cast<TzdBand*>(obj) && obj != target) {
                // A band hands over its objects, not itself.
                const std::vector<TzdComponent*> children = obj->Children();
                for (TzdComponent* child : children)
                    if (isMovable(child))
                        move(child);
            } else if (isMovable(obj) || dynamic_cast<TzdPage*>(obj) || dynamic_cast<TzdReport*>(obj)) {
                move(obj);
            }
        }
        if (moved) {
            // Objects that left the shown page leave its lists too.
            std::vector<TzdComponent*> keep = m_designer->Selection;
            // After RebuildObjects, only the selected objects still listed among the shown page's
            // objects stay selected.
            m_designer->RebuildObjects();
            const auto& shown = m_designer->PageObjects;
            std::erase_if(keep, [&](TzdComponent* c) { return std::find(shown.begin(), shown.end(), c) == shown.end(); });
            m_designer->SetSelection(std::move(keep));
        }
        // Recorded before the designer takes the selection over, which is
        // when its window enables Save.
        if (moved)
            m_designer->SetModifiedFlag(true);
        // The tree is rebuilt even when nothing moved, which also puts back the nodes as they
        // were.
        UpdateItems();
        if (OnSelectionChange)
            OnSelectionChange();
        // All refusals from the drop are shown together in one message, one per line.
        if (!Refusals.isEmpty())
            zdErrorMessage(Refusals.join(u'\n'));
    } catch (const std::exception& e) {
        zdErrorMessage(QString::fromUtf8(e.what()));
    }
    // True when at least one object got a new parent.
    return moved;
}

void TzdReportTreeForm::DeleteSelection()
{
    if (!m_designer)
        return;
    try {
        // The designer deletes its current selection, and the tree is then rebuilt from the
        // report.
        m_designer->Delete();
        UpdateItems();
        if (OnSelectionChange)
            OnSelectionChange();
    } catch (const std::exception& e) {
        zdErrorMessage(QString::fromUtf8(e.what()));
    }
}

void TzdReportTreeForm::ContextMenuAt(const QPoint& Global)
{
    if (!m_popup || !m_designer)
        return;
    // No menu opens while the report itself is among the selected objects.
    for (TzdComponent* obj : selectedObjects())
        if (obj == m_designer->report())
            return;
    m_popup->popup(Global);
}
