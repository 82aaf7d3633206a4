/*
 * Edits a report's variables on a working TzdVariables copy held by VarEditModel, a flat ordered
 * list in which a name starting with a space marks a category and the variables that follow it
 * belong to that category. The form shows this list as a tree under one root node: the categories
 * with their variables, or, while there are no categories, the variables directly. The selected
 * variable's value is shown in the expression box and written back to the model when the selection
 * leaves it, before a new variable is added, and on accept, which then commits the copy to the
 * report. m_filling mutes the tree's signals while the tree is rebuilt, and the splitter sizes and
 * the data tree's scroll state are kept between openings.
 */
#include "zdEditVariables.h"

#include "Modal.h"
#include "Services.h"
#include "StringList.h"
#include "TextBox.h"
#include "IniFiles.h"
#include "zdClass_report.h"
#include "zdDataTree.h"
#include "zdDesignerImages.h"
#include "zdDlgUtils.h"
#include "zdEditStrings.h"
#include "zdVariables.h"

#include <QAbstractItemDelegate>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Tree nodes of categories carry this flag.
constexpr int kCategoryRole = Qt::UserRole + 1;
} // namespace

namespace zd {

namespace {

// Copies the names in order into a QStringList.
QStringList listOf(const plat::TStrings& List)
{
    QStringList out;
    for (int i = 0; i < List.Count(); ++i)
        out << List.Strings(i);
    return out;
}
} // namespace

// The model owns its own copy, so the report changes only on Commit.
VarEditModel::VarEditModel() : m_vars(std::make_unique<TzdVariables>()) {}
VarEditModel::~VarEditModel() = default;

void VarEditModel::Load(TzdReport* Report)
{
    // Clearing first means a report without variables leaves an empty working list.
    m_vars->Clear();
    if (Report && Report->Variables())
        m_vars->Assign(Report->Variables());
}

void VarEditModel::Commit(TzdReport* Report)
{
    if (Report && Report->Variables())
        Report->Variables()->Assign(m_vars.get());
}

QStringList VarEditModel::Categories() const
{
    plat::TStringList list;
    m_vars->GetCategoryList(list);
    return listOf(list);
}

QStringList VarEditModel::VariablesOf(const QString& Category) const
{
    plat::TStringList list;
    m_vars->GetVariableList(Category, list);
    return listOf(list);
}

// True when there are categories or uncategorised variables; NewVariable does nothing on an empty
// list, so the first item has to be a category.
bool VarEditModel::RootHasChildren() const { return HasCategories() || !VariablesOf(QString()).isEmpty(); }

// Tries Base1, Base2 and so on, checking both the plain and the space-prefixed form so a new
// category and variable never share a name; with "New Variable1" already present, "New Variable2"
// is returned.
QString VarEditModel::UniqueName(const QString& Base) const
{
    for (int n = 1;; ++n) {
        const QString name = Base + QString::number(n);
        if (m_vars->IndexOf(name) < 0 && m_vars->IndexOf(u' ' + name) < 0)
            return name;
    }
}

// A category is an item whose name is a space plus the category name; it is appended at the end,
// so it starts with no variables. The name is returned without the space.
QString VarEditModel::NewCategory()
{
    const QString name = UniqueName(QStringLiteral("New Category"));
    TzdVariable* v = m_vars->Add();
    v->SetName(u' ' + name);
    return name;
}

// Walks back from the variable to the nearest category entry; an empty name ends the walk with no
// category, and for an unknown variable IndexOf gives -1 so the loop does not run.
QString VarEditModel::CategoryOf(const QString& Variable) const
{
    const int index = m_vars->IndexOf(Variable);
    for (int i = index - 1; i >= 0; --i) {
        const QString& name = m_vars->GetItem(i)->Name();
        if (name.isEmpty())
            return {};
        if (name.startsWith(u' '))
            return name.mid(1);
    }
    return {};
}

QString VarEditModel::NewVariable(const QString& Selected, bool SelectedIsCategory, QString* Category)
{
    // Returns an empty name, adding nothing, when the list is empty.
    if (!RootHasChildren())
        return {};
    const QString name = UniqueName(QStringLiteral("New Variable"));
    if (!HasCategories()) {
        // No category: the new variable joins the uncategorised ones.
        const int end = VariablesOf(QString()).size();
        TzdVariable* v = end >= m_vars->Count() ? m_vars->Add() : m_vars->Insert(end);
        v->SetName(name);
        v->SetValue(plat::Variant(QString()));
        if (Category)
            Category->clear();
        return name;
    }
    // The category is the selected one, else the selected variable's category, else the last
    // category.
    QString category;
    if (SelectedIsCategory && !Selected.isEmpty())
        category = Selected;
    else if (!Selected.isEmpty() && m_vars->IndexOf(Selected) >= 0)
        category = CategoryOf(Selected);
    if (category.isEmpty())
        category = Categories().constLast();
    m_vars->AddVariable(category, name, plat::Variant(QString()));
    if (Category)
        *Category = category;
    return name;
}

int VarEditModel::indexOf(const QString& Name, bool IsCategory) const
{
    // Category names are looked up with their leading space.
    return m_vars->IndexOf(IsCategory ? u' ' + Name : Name);
}

// Refuses an unknown old name, an empty new name, or a new name used by another item of the same
// kind; renaming to the same name succeeds without change.
bool VarEditModel::Rename(const QString& Old, const QString& New, bool IsCategory)
{
    const int index = indexOf(Old, IsCategory);
    if (index < 0 || New.isEmpty())
        return false;
    if (Old == New)
        return true;
    const int other = indexOf(New, IsCategory);
    if (other >= 0 && other != index)
        return false;
    m_vars->GetItem(index)->SetName(IsCategory ? u' ' + New : New);
    return true;
}

void VarEditModel::Delete(const QString& Name, bool IsCategory)
{
    if (IsCategory)
        m_vars->DeleteCategory(Name);
    else
        m_vars->DeleteVariable(Name);
}

bool VarEditModel::IsInherited(const QString& Name, bool IsCategory) const
{
    const int index = indexOf(Name, IsCategory);
    // False for an unknown name.
    return index >= 0 && m_vars->GetItem(index)->IsInherited;
}

QString VarEditModel::ValueText(const QString& Name) const
{
    const int index = m_vars->IndexOf(Name);
    if (index < 0)
        return {};
    const plat::Variant& value = m_vars->GetItem(index)->Value();
    // A null or empty value shows as empty text.
    return value.isNull() || value.isEmpty() ? QString() : value.toString();
}

// The text is stored as a string value; an unknown name is ignored.
void VarEditModel::SetValue(const QString& Name, const QString& Text)
{
    if (m_vars->IndexOf(Name) >= 0)
        m_vars->SetVariables(Name, plat::Variant(Text));
}

// Flips the space mark for the list editor: categories appear plain and variables get a leading
// space, so {" Cat", "x"} becomes {"Cat", " x"}.
QStringList VarEditModel::ListLines() const
{
    QStringList lines;
    for (int i = 0; i < m_vars->Count(); ++i) {
        const QString& name = m_vars->GetItem(i)->Name();
        lines << (name.startsWith(u' ') ? name.mid(1) : u' ' + name);
    }
    return lines;
}

// Reverses ListLines into a new list that then replaces the working one; blank lines are skipped.
void VarEditModel::ApplyList(const QStringList& Lines)
{
    TzdVariables result;
    for (const QString& line : Lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QString name = line.startsWith(u' ') ? line.mid(1) : u' ' + line;
        const int old = m_vars->IndexOf(name);
        // Values are looked up by name in the old list, so kept names keep their value and new
        // names get an empty string.
        const plat::Variant value = old >= 0 ? m_vars->GetItem(old)->Value() : plat::Variant(QString());
        // A repeated line reuses the entry made by its first occurrence instead of adding another.
        const int existing = result.IndexOf(name);
        TzdVariable* v = existing >= 0 ? result.GetItem(existing) : result.Add();
        v->SetName(name);
        v->SetValue(value);
    }
    m_vars->Assign(&result);
}

} // namespace zd

using zd::dlg::key;
using zd::dlg::res;

TzdVarEditorForm::TzdVarEditorForm(TzdReport* Report, QWidget* Parent) : QDialog(Parent), m_report(Report)
{
    setObjectName(QStringLiteral("TzdVarEditorForm"));
    setProperty("className", QStringLiteral("TzdVarEditorForm"));
    setWindowTitle(res(2900, "Upravit proměnné"));
    resize(532, 548);
    // For a report that IsAncestor, loading and list editing are switched off.
    m_ancestor = Report && Report->IsAncestor();
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    auto action = [bar](const char* name, const QString& hint, int image) {
        return zd::dlg::toolAction(bar, name, hint, image);
    };
    m_newCategoryB = action("NewCategoryB", res(2901, "Kategorie"), zd::imgNewCategory);
    m_newVarB = action("NewVarB", res(2902, "Proměnná"), zd::imgNewVariable);
    m_editB = action("EditB", res(2903, "Upravit"), zd::imgEdit);
    m_deleteB = action("DeleteB", res(2904, "Odstranit"), zd::imgDelete);
    m_editListB = action("EditListB", res(2905, "Seznam"), zd::imgEditList);
    m_loadB = action("LoadB", res(2906, "Načíst"), zd::imgOpen);
    m_saveB = action("SaveB", res(2907, "Uložit"), zd::imgSave);
    QAction* cancelB = action("CancelB", res(2, "Zrušit"), zd::imgCancel);
    QAction* okB = action("OkB", res(1, "OK"), zd::imgOk);
    // The window is never narrower than the tool bar: OK and Cancel at its
    // end must not go into the overflow menu.
    bar->setMinimumWidth(bar->sizeHint().width());
    layout->addWidget(bar);

    // The tree beside the data tree's panel, over the expression box.
    m_split1 = new QSplitter(Qt::Vertical, this);
    m_split1->setObjectName(QStringLiteral("Splitter1"));
    m_split2 = new QSplitter(Qt::Horizontal, m_split1);
    m_split2->setObjectName(QStringLiteral("Splitter2"));
    m_tree = new QTreeWidget(m_split2);
    m_tree->setObjectName(QStringLiteral("VarTree"));
    m_tree->setHeaderHidden(true);
    // Only the edit key starts renaming; F2 and Return are also caught in eventFilter and go
    // through m_editB, which is enabled only for nodes that may be renamed.
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_tree->installEventFilter(this);
    auto* panel = new QWidget(m_split2);
    panel->setObjectName(QStringLiteral("Panel"));
    m_split1->setStretchFactor(0, 1);
    m_split2->setStretchFactor(0, 1);
    auto* exprPanel = new QWidget(m_split1);
    exprPanel->setObjectName(QStringLiteral("ExprPanel"));
    auto* el = new QVBoxLayout(exprPanel);
    el->setContentsMargins(0, 0, 0, 0);
    el->addWidget(new QLabel(u' ' + res(2908, " Výraz:"), exprPanel));
    m_expr = new plat::PlainTextBox(exprPanel);
    m_expr->setObjectName(QStringLiteral("ExprMemo"));
    el->addWidget(m_expr);
    layout->addWidget(m_split1, 1);
    m_dataTree = zd::embedDataTree(panel, Report, m_expr);
    m_dataTree->SetHintHeight(64);

    connect(okB, &QAction::triggered, this, &QDialog::accept);
    connect(cancelB, &QAction::triggered, this, &QDialog::reject);
    connect(m_newCategoryB, &QAction::triggered, this, [this] { NewCategory(); });
    connect(m_newVarB, &QAction::triggered, this, [this] { NewVariable(); });
    // The root and nodes that updateButtons marked not editable are never opened for typing.
    connect(m_editB, &QAction::triggered, this, [this] {
        QTreeWidgetItem* node = m_tree->currentItem();
        if (node && node != m_root && m_editB->isEnabled())
            m_tree->editItem(node);
    });
    connect(m_deleteB, &QAction::triggered, this, [this] { DeleteNode(); });
    connect(m_editListB, &QAction::triggered, this, [this] { zd::dlg::guard([this] { EditList(); }); });
    const QString filter = res(2909, "Slovník (*.fd3)") + QStringLiteral("|*.fd3");
    connect(m_loadB, &QAction::triggered, this, [this, filter] {
        zd::dlg::guard([&] {
            plat::FileDialogRequest request;
            request.filter = filter;
            request.defaultExt = QStringLiteral("fd3");
            const auto result = plat::Services().FileDialog(request);
            if (!result.accepted)
                return;
            // The file's variables go into the working list and the tree is rebuilt from it.
            m_model.Vars().LoadFromFile(result.FileName());
            rebuild();
        });
    });
    connect(m_saveB, &QAction::triggered, this, [this, filter] {
        zd::dlg::guard([&] {
            // Selecting the root fires currentItemChanged, which stores a value still being typed
            // before the list is saved.
            SelectNode(QString());
            plat::FileDialogRequest request;
            request.kind = plat::FileDialogRequest::Save;
            request.filter = filter;
            request.defaultExt = QStringLiteral("fd3");
            request.options = {plat::ofOverwritePrompt};
            const auto result = plat::Services().FileDialog(request);
            if (result.accepted)
                m_model.Vars().SaveToFile(plat::ApplyDefaultExt(result.FileName(), request.defaultExt));
        });
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
        if (m_filling)
            return;
        // The previous node's typed value is stored before the box is refilled for the new node.
        commitValue(previous);
        // The root and categories show an empty box.
        m_expr->setPlainText(current && current != m_root && !isCategory(current)
                                 ? m_model.ValueText(current->text(0))
                                 : QString());
        // Clearing the modified flag means only real typing is later written back by commitValue.
        m_expr->document()->setModified(false);
        updateButtons();
    });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node) { labelEdited(node); });

    m_model.Load(Report);
    rebuild();
}

TzdVarEditorForm::~TzdVarEditorForm() = default;

bool TzdVarEditorForm::isCategory(QTreeWidgetItem* Node) const
{
    return Node && Node->data(0, kCategoryRole).toBool();
}

// Replaces the whole tree from the model, with a new root each time; the root is left current with
// an empty expression box.
void TzdVarEditorForm::rebuild()
{
    m_filling = true;
    m_tree->clear();
    m_root = new QTreeWidgetItem(m_tree);
    const auto addNode = [](QTreeWidgetItem* parent, const QString& name, bool category) {
        auto* node = new QTreeWidgetItem(parent, QStringList{name});
        node->setData(0, kCategoryRole, category);
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        return node;
    };
    const QStringList categories = m_model.Categories();
    for (const QString& category : categories) {
        QTreeWidgetItem* node = addNode(m_root, category, true);
        for (const QString& var : m_model.VariablesOf(category))
            addNode(node, var, false);
    }
    // Uncategorised variables are shown only while there are no categories.
    if (categories.isEmpty())
        for (const QString& var : m_model.VariablesOf(QString()))
            addNode(m_root, var, false);
    updateRootCaption();
    m_tree->expandAll();
    m_tree->setCurrentItem(m_root);
    m_expr->clear();
    m_expr->document()->setModified(false);
    m_filling = false;
    updateButtons();
}

void TzdVarEditorForm::updateRootCaption()
{
    // The root's caption tells whether there are any categories or variables.
    m_root->setText(0, m_root->childCount() ? key("vaVar") : key("vaNoVar"));
}

// The root and inherited nodes cannot be renamed or deleted; labelEdited and DeleteNode read these
// enabled states.
void TzdVarEditorForm::updateButtons()
{
    m_loadB->setEnabled(!m_ancestor);
    m_editListB->setEnabled(!m_ancestor);
    QTreeWidgetItem* node = m_tree->currentItem();
    const bool named = node && node != m_root;
    const bool editable = named && !m_model.IsInherited(node->text(0), isCategory(node));
    m_editB->setEnabled(editable);
    m_deleteB->setEnabled(editable);
}

void TzdVarEditorForm::commitValue(QTreeWidgetItem* Node)
{
    // Only a variable node whose box was modified is written.
    if (!Node || Node == m_root || isCategory(Node) || !m_expr->document()->isModified())
        return;
    m_model.SetValue(Node->text(0), m_expr->toPlainText());
    m_expr->document()->setModified(false);
}

// The first exact match anywhere in the tree wins; an empty or unknown name selects the root.
void TzdVarEditorForm::SelectNode(const QString& Name)
{
    QTreeWidgetItem* found = m_root;
    if (!Name.isEmpty()) {
        const auto matches = m_tree->findItems(Name, Qt::MatchExactly | Qt::MatchRecursive);
        if (!matches.isEmpty())
            found = matches.first();
    }
    m_tree->setCurrentItem(found);
}

void TzdVarEditorForm::NewCategory()
{
    const QString name = m_model.NewCategory();
    // The first category hides the uncategorised variables: rebuild.
    rebuild();
    SelectNode(name);
}

void TzdVarEditorForm::NewVariable()
{
    QTreeWidgetItem* node = m_tree->currentItem();
    const bool onNode = node && node != m_root;
    const QString name = m_model.NewVariable(onNode ? node->text(0) : QString(), isCategory(node));
    if (name.isEmpty())
        return;
    // rebuild clears the box under m_filling, so the value typed for the node still current is
    // stored first.
    commitValue(node);
    rebuild();
    SelectNode(name);
}

void TzdVarEditorForm::DeleteNode()
{
    QTreeWidgetItem* node = m_tree->currentItem();
    // Checking m_deleteB lets the Delete key remove nothing that the button would not.
    if (!node || node == m_root || !m_deleteB->isEnabled())
        return;
    m_model.Delete(node->text(0), isCategory(node));
    rebuild();
}

void TzdVarEditorForm::EditList()
{
    TzdStringsEditorForm form(this);
    form.SetLines(m_model.ListLines());
    if (plat::ExecModal(form) != QDialog::Accepted)
        return;
    // The edited lines replace the whole working list, keeping values by name.
    m_model.ApplyList(form.Lines());
    rebuild();
}

// Takes a name typed over a node; the node already shows the new name, so the old one comes from
// the model by position.
void TzdVarEditorForm::labelEdited(QTreeWidgetItem* Node)
{
    if (m_filling || !Node || Node == m_root)
        return;
    const bool category = isCategory(Node);
    // The old name is the one the model still has at this position.
    QString previous;
    if (category) {
        const QStringList cats = m_model.Categories();
        // A category's row under the root matches its index in Categories; a variable's row under
        // its parent matches its index in VariablesOf.
        const int i = m_root->indexOfChild(Node);
        previous = cats.value(i);
    } else {
        QTreeWidgetItem* parent = Node->parent();
        const QStringList vars = m_model.VariablesOf(parent == m_root ? QString() : parent->text(0));
        previous = vars.value(parent->indexOfChild(Node));
    }
    const QString typed = Node->text(0);
    if (typed == previous)
        return;
    // A node that may not be renamed is put back silently; a refused rename is put back and
    // reported.
    if (!m_editB->isEnabled() || !m_model.Rename(previous, typed, category)) {
        // m_filling keeps this setText from coming back here through itemChanged.
        m_filling = true;
        Node->setText(0, previous);
        m_filling = false;
        if (m_editB->isEnabled())
            zd::dlg::showError(key("vaDupName"));
    }
}

namespace {
// The data tree's tab and scroll position at the last close, for the next one.
TzdDataTreeForm::ScrollState& lastVariablesTreeState()
{
    // A function-local static, so every form shares it for the life of the program.
    static TzdDataTreeForm::ScrollState state;
    return state;
}
constexpr int kDefaultExprHeight = 76;
constexpr int kDefaultTreePanelWidth = 400;
} // namespace

void TzdVarEditorForm::setVisible(bool Visible)
{
    // The place comes back before the window shows; the splitters once it
    // has its size.
    const bool showing = Visible && !isVisible() && !m_placing;
    int exprHeight = kDefaultExprHeight;
    int panelWidth = kDefaultTreePanelWidth;
    if (showing) {
        m_placing = true;
        zd::dlg::restoreDialogPlace(this, m_report, [&](plat::TCustomIniFile& Settings, const QString& Section) {
            exprHeight = Settings.ReadInteger(Section, QStringLiteral("Split1Pos"), kDefaultExprHeight);
            panelWidth = Settings.ReadInteger(Section, QStringLiteral("Split2Pos"), kDefaultTreePanelWidth);
        });
        m_placing = false;
    }
    QDialog::setVisible(Visible);
    if (!showing)
        return;
    // A damaged value leaves the default.
    if (exprHeight <= 0 || exprHeight > 10000)
        exprHeight = kDefaultExprHeight;
    if (panelWidth <= 0 || panelWidth > 10000)
        panelWidth = kDefaultTreePanelWidth;
    // The second pane gets the saved size and the first the rest, keeping at least one pixel: a
    // 400-high splitter with exprHeight 76 becomes {324, 76}.
    const int height = std::max(m_split1->height(), exprHeight + 1);
    m_split1->setSizes({height - exprHeight, exprHeight});
    const int width = std::max(m_split2->width(), panelWidth + 1);
    m_split2->setSizes({width - panelWidth, panelWidth});
    m_tree->setFocus();
    m_dataTree->SetScrollState(lastVariablesTreeState());
}

void TzdVarEditorForm::done(int Result)
{
    if (isVisible()) {
        zd::dlg::saveDialogPlace(this, m_report, [this](plat::TCustomIniFile& Settings, const QString& Section) {
            // The second panes' sizes are saved, the same values setVisible reads back as
            // Split1Pos and Split2Pos.
            Settings.WriteInteger(Section, QStringLiteral("Split1Pos"), m_split1->sizes().value(1));
            Settings.WriteInteger(Section, QStringLiteral("Split2Pos"), m_split2->sizes().value(1));
        });
        lastVariablesTreeState() = m_dataTree->GetScrollState();
    }
    QDialog::done(Result);
}

void TzdVarEditorForm::keyPressEvent(QKeyEvent* Event)
{
    if (zd::dlg::isCtrlEnter(Event)) {
        accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TzdVarEditorForm::accept()
{
    // A name still being typed over a node is taken first, as leaving its
    // box would take it.
    if (QWidget* label = m_tree->indexWidget(m_tree->currentIndex()))
        emit m_tree->itemDelegate()->commitData(label);
    // Then the value box is stored, and only after both does the working list go to the report.
    commitValue(m_tree->currentItem());
    m_model.Commit(m_report);
    QDialog::accept();
}

bool TzdVarEditorForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == m_tree && Event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(Event);
        switch (k->key()) {
        // Insert adds a variable when there is something under the root, otherwise a category,
        // since NewVariable adds nothing to an empty list.
        case Qt::Key_Insert:
            if (m_model.RootHasChildren())
                NewVariable();
            else
                NewCategory();
            return true;
        case Qt::Key_Delete:
            DeleteNode();
            return true;
        case Qt::Key_F2:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The tree keeps Return for itself while a name is typed over a
            // node: Ctrl+Enter is taken here, not left to the dialog.
            if (zd::dlg::isCtrlEnter(k)) {
                accept();
                return true;
            }
            // F2 and Return rename through the edit action, which checks that the node may be
            // renamed.
            m_editB->trigger();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
