/*
 * Keeps named database connection strings as values under one key, once in the machine scope
 * (shown as System) and once in the user scope (shown as User). load reads both scopes and
 * validate checks one entry against the others. save rewrites a scope only when its rows of type
 * "ADO Database" differ from the rows that were loaded. TzdConnEditorForm shows the rows in a tree
 * whose columns hold every field, so rows() can rebuild them from the tree alone, and
 * TzdConnectionItemEdit edits one row and refuses OK on an invalid name. EditConnections runs the
 * list dialog and, only on OK, compares the loaded rows with the tree's rows and saves the
 * difference.
 */
#include "zdConnEditor.h"

#include "KeyStore.h"
#include "Modal.h"
#include "Services.h"
#include "StringList.h"
#include "CodePage.h"
#include "zdClass_report.h"
#include "zdDialogsSecondHalf.h"
#include "zdDialogsSecondHalf_p.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace zd::dialogs::detail;

namespace {
// The Type column's text; rows() recovers System by comparing that column with kSystem, so this
// text is what keeps each tree row's scope.
const QString kSystem = QStringLiteral("System");
const QString kUser = QStringLiteral("User");
// A hidden column that carries the connection string.
constexpr int kStringColumn = 3;

// Adds one row per value under the key, with its name, its string and whether the scope is the
// machine's; a key that cannot be opened adds nothing.
void loadStore(plat::KeyScope Scope, std::vector<zd::connections::Row>& Rows)
{
    plat::KeyStore store(Scope);
    if (!store.OpenKeyReadOnly(zd::connections::key()))
        return;
    plat::TStringList names;
    store.GetValueNames(names);
    for (int i = 0; i < names.Count(); ++i) {
        zd::connections::Row r;
        r.Name = names.Strings(i);
        r.System = Scope == plat::KeyScope::Machine;
        r.ConnectionString = store.ReadString(r.Name);
        Rows.push_back(r);
    }
}

// The rows that save writes for one scope; rows of the other scope or of another type are left out
// of both the comparison and the store.
std::vector<zd::connections::Row> storeRows(const std::vector<zd::connections::Row>& Rows, bool System)
{
    std::vector<zd::connections::Row> out;
    for (const auto& r : Rows)
        if (r.System == System && r.Kind == u"ADO Database")
            out.push_back(r);
    return out;
}
} // namespace

QString zd::connections::key() { return QStringLiteral("\\Software\\Rure Viroraz\\Connections"); }

// Machine rows come first, so the list and the tree show System connections before User ones.
std::vector<zd::connections::Row> zd::connections::load()
{
    std::vector<Row> rows;
    loadStore(plat::KeyScope::Machine, rows);
    loadStore(plat::KeyScope::User, rows);
    return rows;
}

// Names from both scopes; a name may appear twice, once per scope, since validate checks for
// duplicates within a single scope only.
QStringList zd::connections::names()
{
    QStringList list;
    for (const Row& r : load())
        list << r.Name;
    return list;
}

// Returns an error text, or an empty string when R may be stored at Index among Rows. The trimmed
// name must not be empty, must not hold "=" or a line break, and must not start with "[". No other
// row of the same scope, except the one at Index, may have the same trimmed name in any letter
// case. Example: an existing User "Sales" makes a new User " sales " (Index -1) fail, while a new
// System "Sales" passes.
QString zd::connections::validate(const std::vector<Row>& Rows, int Index, const Row& R)
{
    const QString name = R.Name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Enter the connection name.");
    if (name.contains(u'=') || name.contains(u'\n') || name.contains(u'\r') || name.startsWith(u'['))
        return QStringLiteral("The connection name \"%1\" cannot be stored.").arg(name);
    for (int i = 0; i < int(Rows.size()); ++i)
        if (i != Index && Rows[size_t(i)].System == R.System && plat::SameText(Rows[size_t(i)].Name.trimmed(), name))
            return QStringLiteral("The connection \"%1\" already exists.").arg(name);
    return {};
}

QStringList zd::connections::save(const std::vector<Row>& Before, const std::vector<Row>& After)
{
    QStringList errors;
    // System is handled first, then User, each on its own. A scope whose rows are unchanged is not
    // written, and an exception while writing one scope becomes a message without stopping the
    // other.
    for (bool system : {true, false}) {
        const std::vector<Row> rows = storeRows(After, system);
        if (rows == storeRows(Before, system))
            continue;
        std::vector<std::pair<QString, QString>> values;
        for (const Row& r : rows)
            values.emplace_back(r.Name.trimmed(), r.ConnectionString);
        try {
            plat::KeyStore store(system ? plat::KeyScope::Machine : plat::KeyScope::User);
            // The scope's values are replaced by the trimmed names and their strings.
            store.ReplaceValues(key(), values);
        } catch (const plat::Exception& e) {
            errors << QStringLiteral("The %1 connections could not be saved: %2")
                          .arg(system ? kSystem : kUser, e.message());
        }
    }
    // An empty list means that every changed scope was written.
    return errors;
}

// ---------------------------------------------------------------- item dialog

TzdConnectionItemEdit::TzdConnectionItemEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("zdConnectionItemEdit"));
    setWindowTitle(QStringLiteral("Edit connection"));
    auto* layout = new QVBoxLayout(this);
    NameL = named(new QLabel(QStringLiteral("Connection name "), this), "NameL");
    NameE = named(new QLineEdit(this), "NameE");
    ConnL = named(new QLabel(QStringLiteral("Connection string"), this), "ConnL");
    ConnE = named(new QLineEdit(this), "ConnE");
    ConnB = named(new QToolButton(this), "ConnB");
    ConnB->setText(QStringLiteral("..."));
    layout->addWidget(NameL);
    layout->addWidget(NameE);
    layout->addWidget(ConnL);
    auto* conn = new QHBoxLayout;
    conn->addWidget(ConnE, 1);
    conn->addWidget(ConnB);
    layout->addLayout(conn);
    TypeGB = named(new QGroupBox(QStringLiteral("Connection type"), this), "TypeGB");
    auto* type = new QVBoxLayout(TypeGB);
    SystemRB = named(new QRadioButton(QStringLiteral("System connection"), TypeGB), "SystemRB");
    UserRB = named(new QRadioButton(QStringLiteral("User connection"), TypeGB), "UserRB");
    // A new row defaults to a User connection.
    UserRB->setChecked(true);
    type->addWidget(SystemRB);
    type->addWidget(UserRB);
    layout->addWidget(TypeGB);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkB = named(new QPushButton(QStringLiteral("OK"), this), "OkB");
    OkB->setDefault(true);
    CancelB = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelB");
    buttons->addWidget(OkB);
    buttons->addWidget(CancelB);
    layout->addLayout(buttons);
    connect(OkB, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);
    // The "..." button passes the current string to the EditConnection handler, when one is set,
    // and shows what it returns.
    connect(ConnB, &QToolButton::clicked, this, [this] {
        if (EditConnection)
            guarded([this] { ConnE->setText(EditConnection(ConnE->text())); });
    });
}

void TzdConnectionItemEdit::SetRow(const zd::connections::Row& R)
{
    NameE->setText(R.Name);
    ConnE->setText(R.ConnectionString);
    (R.System ? SystemRB : UserRB)->setChecked(true);
}

zd::connections::Row TzdConnectionItemEdit::row() const
{
    zd::connections::Row r;
    r.Name = NameE->text().trimmed();
    r.System = SystemRB->isChecked();
    r.ConnectionString = ConnE->text();
    return r;
}

// OK checks the row against Rows, skipping Index. An invalid name shows the error, moves the focus
// to the name and keeps the dialog open; Cancel closes without any check.
void TzdConnectionItemEdit::done(int result)
{
    if (result == QDialog::Accepted) {
        const QString error = zd::connections::validate(Rows, Index, row());
        if (!error.isEmpty()) {
            zdErrorMessage(error);
            NameE->setFocus();
            return;
        }
    }
    QDialog::done(result);
}

// ---------------------------------------------------------------- list dialog

TzdConnEditorForm::TzdConnEditorForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("zdConnEditorForm"));
    setWindowTitle(res(5800));
    resize(620, 300);
    auto* layout = new QHBoxLayout(this);
    ConnLV = named(new QTreeWidget(this), "ConnLV");
    ConnLV->setRootIsDecorated(false);
    ConnLV->setColumnCount(4);
    ConnLV->setHeaderLabels({res("cpName"), QStringLiteral("Type"), QStringLiteral("Database"), QString()});
    ConnLV->setColumnWidth(0, 300);
    ConnLV->setColumnWidth(2, 150);
    ConnLV->setColumnHidden(kStringColumn, true);
    layout->addWidget(ConnLV, 1);
    auto* buttons = new QVBoxLayout;
    NewB = named(new QPushButton(res(5801), this), "NewB");
    DeleteB = named(new QPushButton(res(5802), this), "DeleteB");
    EditB = named(new QPushButton(res(132), this), "EditB");
    TestB = named(new QPushButton(QStringLiteral("Test"), this), "TestB");
    OKB = named(new QPushButton(res("clClose"), this), "OKB");
    for (QPushButton* b : {NewB, DeleteB, EditB, TestB})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(OKB);
    layout->addLayout(buttons);
    connect(NewB, &QPushButton::clicked, this, [this] { NewConnection(); });
    connect(EditB, &QPushButton::clicked, this, [this] { EditConnection(); });
    connect(DeleteB, &QPushButton::clicked, this, [this] { DeleteConnection(); });
    // OK clears the selection before accepting.
    connect(OKB, &QPushButton::clicked, this, [this] {
        ConnLV->clearSelection();
        accept();
    });
}

// m_loaded keeps the rows as they were read, and EditConnections passes them to save as the state
// before editing.
void TzdConnEditorForm::Load()
{
    m_loaded = zd::connections::load();
    ConnLV->clear();
    for (int i = 0; i < int(m_loaded.size()); ++i)
        setRow(i, m_loaded[size_t(i)]);
}

void TzdConnEditorForm::setRow(int index, const zd::connections::Row& R)
{
    // An index equal to the item count appends a new item; a smaller index rewrites that item in
    // place.
    QTreeWidgetItem* item = index < ConnLV->topLevelItemCount() ? ConnLV->topLevelItem(index) : new QTreeWidgetItem(ConnLV);
    item->setText(0, R.Name);
    item->setText(1, R.System ? kSystem : kUser);
    item->setText(2, R.Kind);
    item->setText(kStringColumn, R.ConnectionString);
}

// Rebuilds the rows from the tree in display order, taking each scope from the Type column's text.
std::vector<zd::connections::Row> TzdConnEditorForm::rows() const
{
    std::vector<zd::connections::Row> list;
    for (int i = 0; i < ConnLV->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ConnLV->topLevelItem(i);
        zd::connections::Row r;
        r.Name = item->text(0);
        r.System = item->text(1) == kSystem;
        r.Kind = item->text(2);
        r.ConnectionString = item->text(kStringColumn);
        list.push_back(r);
    }
    return list;
}

// Runs the item dialog on R, giving it the tree's current rows for the duplicate check and Index
// -1 for a new row. R changes only on OK, and the result tells whether it did.
bool TzdConnEditorForm::runItemDialog(zd::connections::Row& R, int Index)
{
    TzdConnectionItemEdit item(this);
    item.Rows = rows();
    item.Index = Index;
    if (Report)
        item.EditConnection = Report->EditConnectionHandler;
    item.SetRow(R);
    if (plat::ExecModal(item) != QDialog::Accepted)
        return false;
    R = item.row();
    return true;
}

void TzdConnEditorForm::NewConnection()
{
    zd::connections::Row r;
    if (!runItemDialog(r, -1))
        return;
    // A new row goes to the end of the tree and becomes the current item.
    const int index = ConnLV->topLevelItemCount();
    setRow(index, r);
    ConnLV->setCurrentItem(ConnLV->topLevelItem(index));
}

void TzdConnEditorForm::EditConnection()
{
    QTreeWidgetItem* item = ConnLV->currentItem();
    // Only rows of type "ADO Database" can be edited; with no current item, or one of another
    // type, nothing happens.
    if (!item || item->text(2) != u"ADO Database")
        return;
    const int index = ConnLV->indexOfTopLevelItem(item);
    zd::connections::Row r = rows()[size_t(index)];
    if (!runItemDialog(r, index))
        return;
    setRow(index, r);
    ConnLV->setCurrentItem(ConnLV->topLevelItem(index));
}

void TzdConnEditorForm::DeleteConnection()
{
    QTreeWidgetItem* item = ConnLV->currentItem();
    if (!item)
        return;
    if (plat::MessageDlg(QStringLiteral("Delete connection ") + item->text(0) + u'?', plat::mtConfirmation,
                         {plat::mbYes, plat::mbNo}) != plat::mrYes)
        return;
    // Deleting the item removes the row from the tree only; the store changes only when the dialog
    // closes with OK and save runs.
    delete item;
}

void TzdConnEditorForm::keyPressEvent(QKeyEvent* event)
{
    // F1 opens this form's help; every other key, Escape included, gets the dialog's own handling.
    if (event->key() == Qt::Key_F1) {
        zdGetResources()->ShowHelpForClass(QStringLiteral("TzdConnEditorForm"));
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returns true only when the dialog was closed with OK and every changed scope was saved; any
// failures are shown together, one per line.
bool zd::dialogs::EditConnections(TzdReport* Report)
{
    TzdConnEditorForm form;
    form.Report = Report;
    form.Load();
    if (plat::ExecModal(form) != QDialog::Accepted)
        return false;
    const QStringList errors = zd::connections::save(form.loaded(), form.rows());
    if (!errors.isEmpty())
        zdErrorMessage(errors.join(u'\n'));
    return errors.isEmpty();
}
