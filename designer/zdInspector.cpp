/*
 * Shows the properties or events of the components selected in a designer as a two-column grid,
 * with one line edit laid over the value of the current row and optional dialog and drop-down
 * buttons beside it. SetSelectedObjects builds a property list for the selection, and rebuildRows
 * flattens it into rows: expanded sub-properties follow their parent, and top-level items are
 * split between the two tabs. selectRow commits any typed text for the old row, moves the editor
 * and loads the hint text. Commits go through commitText into the row's editor, then afterChange
 * refreshes the combo entry and fires OnModify. The grid and the edit hand their mouse and key
 * events back to the inspector. The flags m_disabled, m_keepEditor, m_committing and
 * m_fillingCombo stop nested or repeated work. The designer and the selected objects are held as
 * handles and checked for liveness on each use.
 */
#include "zdInspector.h"

#include "Canvas.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "Handles.h"
#include "zdClass.h"
#include "zdClass_services.h"
#include "zdEditors.h"
#include "zdRes.h"
#include "zdUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Default size of the inspector; the default height is also used to split the splitter between
// grid and hint panel at start-up.
constexpr int kDefaultWidth = 198;
constexpr int kDefaultHeight = 474;
// Side of the square dialog and drop-down buttons, and the width of the click zone for boolean
// values.
constexpr int kButtonSize = 15;
constexpr int kHintHeight = 65;
constexpr int kPropLHeight = 16;
// Used both for drawing indents and for hit-testing the expand box and tooltips.
constexpr int kLevelIndent = 12;     // per level of sub-properties
constexpr int kBoxSize = 9;          // the expand box
constexpr int kSplitterSlack = 30;   // the splitter keeps this far from the edges
// A drop-down with more values than this gets a scroll bar and is cut to this many rows.
constexpr int kMaxDropRows = 8;
// Fills the name cell of the current row and draws the grid lines between rows and columns.
constexpr QRgb kButtonFace = 0xF0F0F0;
constexpr QRgb kValueColor = 0x000080; // navy
constexpr QRgb kBoxBorder = 0x808080;

// Thrown by the constructor when the owner is not a designer.
const char* const kOwnerMessage = "The Owner of the object inspector should be TzdCustomDesigner";
// Names drawn in bold; the grid bolds them only at level 0, while NameColumnWidth bolds them at
// any level.
const char16_t* const kBoldNames[] = {u"Name", u"Width", u"Height", u"Left", u"Top"};

// Looks a text up in the designer resources by its string key.
QString res(const char* Key) { return zdGetResources()->GetText(QString::fromLatin1(Key)); }

// Falls back when the lookup yields just the id's digits, which is taken as a missing entry; for
// example, a missing id 2000 returns the fallback text given here.
QString resNumber(int Id, const char* Fallback)
{
    const QString text = zdGetResText(Id);
    return text == QString::number(Id) ? QString::fromUtf8(Fallback) : text;
}

// Uses the platform exception's own message when there is one, otherwise the standard what() text
// read as UTF-8.
QString errorText(const std::exception& E)
{
    if (auto* pe = dynamic_cast<const plat::Exception*>(&E))
        return pe->message();
    return QString::fromUtf8(E.what());
}

// Runs an event's work; what it raises is shown, never passed to the event loop.
template <class F>
void guarded(F&& Work)
{
    try {
        Work();
    } catch (const std::exception& e) {
        zdErrorMessage(errorText(e));
    }
}

// Shorthand for the static redo test on a key event.
bool isRedoKey(const QKeyEvent& E) { return TzdObjectInspector::IsRedoKey(E.key(), E.modifiers()); }

// The indent unit: none at 96 dots per inch, 2 pixels above.
int indentUnit(const QWidget* W) { return W->logicalDpiX() > 96 ? 2 : 0; }

} // namespace

// ---------------------------------------------------------------- the grid and the editing line

namespace zd {

// The painted surface of the grid: paint and mouse events go to the inspector, which holds all row
// state.
class InspectorGrid : public QWidget {
public:
    InspectorGrid(TzdObjectInspector* Inspector, QWidget* Parent) : QWidget(Parent), m_insp(Inspector)
    {
        setObjectName(QStringLiteral("PB"));
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Draws into an off-screen image and copies it in one step; because the widget is marked
        // opaque, paintGrid must cover every pixel, which it does by filling the background first.
        QImage buffer(size(), QImage::Format_RGB32);
        {
            QPainter p(&buffer);
            m_insp->paintGrid(p);
        }
        QPainter(this).drawImage(0, 0, buffer);
    }
    void mousePressEvent(QMouseEvent* E) override
    {
        // A plain press; the double-click handler passes true so gridPress can tell the two apart.
        guarded([&] { m_insp->gridPress(int(E->position().x()), int(E->position().y()), false); });
    }
    void mouseDoubleClickEvent(QMouseEvent* E) override
    {
        guarded([&] { m_insp->gridPress(int(E->position().x()), int(E->position().y()), true); });
    }
    void mouseMoveEvent(QMouseEvent* E) override
    {
        guarded([&] {
            // Passes whether the left button is held, which a divider drag needs in order to
            // continue.
            m_insp->gridMove(int(E->position().x()), int(E->position().y()), E->buttons() & Qt::LeftButton);
        });
    }
    // Ends any divider drag.
    void mouseReleaseEvent(QMouseEvent*) override { m_insp->gridRelease(); }
    void leaveEvent(QEvent*) override { QToolTip::hideText(); }

private:
    TzdObjectInspector* m_insp;
};

// The line edit laid over the value column of the current row; keys it does not use go to the
// inspector.
class InspectorEdit : public QLineEdit {
public:
    InspectorEdit(TzdObjectInspector* Inspector, QWidget* Parent) : QLineEdit(Parent), m_insp(Inspector)
    {
        setObjectName(QStringLiteral("Edit1"));
        setFrame(false);
    }
    // Started by gridPress when a row is clicked; a press on the edit within the double-click
    // interval counts as a double click on the value.
    QElapsedTimer RowClick;

protected:
    bool event(QEvent* E) override
    {
        // The designer's shortcuts come first: the box holds back only the
        // keys it keeps (the line edit would take Ctrl+Z, Ctrl+A, ... for
        // itself); a key no shortcut takes still comes to keyPressEvent.
        if (E->type() == QEvent::ShortcutOverride && !m_insp->keepsKey(*static_cast<QKeyEvent*>(E))) {
            // Ignoring the override and reporting it as handled lets the shortcut machinery
            // deliver the key to the designer's shortcut instead.
            E->ignore();
            return true;
        }
        return QLineEdit::event(E);
    }
    void keyPressEvent(QKeyEvent* E) override
    {
        bool taken = false;
        guarded([&] {
            // Redo is handled here because IsRedoKey accepts Ctrl+Y as well as the platform's redo
            // bindings, which the line edit may not treat as redo.
            if (isRedoKey(*E) && isRedoAvailable()) {
                redo();
                taken = true;
                return;
            }
            // Keys the box does not keep are offered to OnKeyPreview first, then to the grid's
            // navigation in editKey; only if both decline does the line edit handle the key
            // itself.
            taken = (!m_insp->keepsKey(*E) && m_insp->OnKeyPreview && m_insp->OnKeyPreview(E->key(), E->modifiers())) ||
                    m_insp->editKey(E->key(), E->modifiers());
        });
        if (!taken)
            QLineEdit::keyPressEvent(E);
    }
    void focusOutEvent(QFocusEvent* E) override
    {
        QLineEdit::focusOutEvent(E);
        // A popup of our own (the drop-down) keeps the edit going.
        if (E->reason() != Qt::PopupFocusReason)
            guarded([&] { m_insp->FocusLost(); });
    }
    void mousePressEvent(QMouseEvent* E) override
    {
        QLineEdit::mousePressEvent(E);
        // A second click soon after the row's click is a double click on the
        // value: the row's editor acts (a dialog opens, a list steps to its
        // next value, an event gets its handler).
        if (RowClick.isValid() && RowClick.elapsed() < QApplication::doubleClickInterval()) {
            // Invalidated so that a third quick click does not count as another double click.
            RowClick.invalidate();
            guarded([&] { m_insp->DialogButtonClick(); });
        }
    }
    // The window system sends the second press of a double click as a
    // double click only: on a row whose editor has a dialog or a list it
    // acts as above; on a plain value it selects a word, as in any edit.
    void mouseDoubleClickEvent(QMouseEvent* E) override
    {
        RowClick.invalidate();
        // Looks up the attributes of the current row to decide whether the double click opens the
        // editor or selects a word.
        const TzdPropertyAttributes attrs = m_insp->RowAttributes(m_insp->ItemIndex());
        if (attrs.contains(fpaDialog) || attrs.contains(fpaValueList)) {
            guarded([&] { m_insp->DialogButtonClick(); });
            return;
        }
        QLineEdit::mouseDoubleClickEvent(E);
    }

private:
    TzdObjectInspector* m_insp;
};

} // namespace zd

// ---------------------------------------------------------------- construction

TzdObjectInspector::TzdObjectInspector(plat::TComponent* Owner, QWidget* Parent) : QWidget(Parent)
{
    // Only a designer may own the inspector; any other owner makes construction throw before any
    // widget is made.
    auto* designer = dynamic_cast<TzdCustomDesigner*>(Owner);
    if (!designer)
        throw plat::Exception(QString::fromLatin1(kOwnerMessage));
    // Kept as a handle and not a pointer, so every later use can check that the designer is still
    // alive.
    m_designer = plat::ObjectToHandle(designer);
    setObjectName(QStringLiteral("ObjectInspector"));
    setWindowTitle(resNumber(2000, "Objekt inspektor"));
    resize(kDefaultWidth, kDefaultHeight);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    // Row height is the font height plus 3; for a font height of 13 that gives 16-pixel rows,
    // which all hit-testing divides by.
    m_rowHeight = QFontMetrics(f).height() + 3;

    m_objects = new QComboBox(this);
    m_objects->setObjectName(QStringLiteral("ObjectsCB"));
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabSet"));
    m_tabs->addTab(res("oiProp"));
    m_tabs->addTab(res("oiEvent"));
    m_tabs->setExpanding(false);
    m_back = new QWidget(this);
    m_back->setObjectName(QStringLiteral("BackPanel"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_objects);
    layout->addWidget(m_tabs);
    layout->addWidget(m_back, 1);

    m_splitter = new QSplitter(Qt::Vertical, m_back);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->setHandleWidth(3);
    m_box = new QScrollArea(m_splitter);
    m_box->setObjectName(QStringLiteral("Box"));
    m_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The inner panel is not resized by the scroll area; layoutGrid sizes it to the rows so the
    // area can scroll.
    m_box->setWidgetResizable(false);
    m_box->setBackgroundRole(QPalette::Base);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("TInspPanel"));
    m_box->setWidget(panel);
    // Grid and edit share one panel, so the edit can sit on top of the grid's value column.
    m_grid = new zd::InspectorGrid(this, panel);
    m_edit = new zd::InspectorEdit(this, panel);
    m_edit->hide();
    // Each button sits in its own fixed-size panel that is hidden at first; layoutEditors shows
    // and places the panels.
    auto makeButton = [&](const char* panelName, const char* buttonName, const QString& text, QToolButton*& btn) {
        auto* w = new QWidget(panel);
        w->setObjectName(QString::fromLatin1(panelName));
        w->setFixedSize(kButtonSize, kButtonSize);
        btn = new QToolButton(w);
        btn->setObjectName(QString::fromLatin1(buttonName));
        btn->setText(text);
        btn->setAutoRaise(true);
        btn->setFocusPolicy(Qt::NoFocus);
        btn->setGeometry(0, 0, kButtonSize, kButtonSize);
        w->hide();
        return w;
    };
    m_editPanel = makeButton("EditPanel", "EditBtn", QStringLiteral("…"), m_editBtn);
    m_comboPanel = makeButton("ComboPanel", "ComboBtn", QStringLiteral("▾"), m_comboBtn);
    m_hintPanel = new QWidget(m_splitter);
    m_hintPanel->setObjectName(QStringLiteral("HintPanel"));
    auto* hl = new QVBoxLayout(m_hintPanel);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(0);
    m_propL = new QLabel(m_hintPanel);
    m_propL->setObjectName(QStringLiteral("PropL"));
    m_propL->setFixedHeight(kPropLHeight);
    QFont bold = f;
    bold.setBold(true);
    m_propL->setFont(bold);
    m_propL->setAutoFillBackground(true);
    m_propL->setBackgroundRole(QPalette::ToolTipBase);
    m_descrL = new QLabel(m_hintPanel);
    m_descrL->setObjectName(QStringLiteral("DescrL"));
    m_descrL->setWordWrap(true);
    m_descrL->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_descrL->setAutoFillBackground(true);
    m_descrL->setBackgroundRole(QPalette::Base);
    hl->addWidget(m_propL);
    hl->addWidget(m_descrL, 1);
    m_splitter->addWidget(m_box);
    m_splitter->addWidget(m_hintPanel);
    m_splitter->setStretchFactor(0, 1);
    // At the default height the grid gets 474 − 65 = 409 pixels and the hint panel 65; only the
    // grid stretches when the window grows.
    m_splitter->setSizes({kDefaultHeight - kHintHeight, kHintHeight});
    auto* bl = new QVBoxLayout(m_back);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(m_splitter);

    // ObjectChosen itself ignores activations that happen while the combo is being filled.
    QObject::connect(m_objects, &QComboBox::activated, this, [this](int i) { ObjectChosen(i); });
    QObject::connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) { guarded([&] { SetActiveTab(i); }); });
    QObject::connect(m_editBtn, &QToolButton::clicked, this, [this] { guarded([&] { DialogButtonClick(); }); });
    // The combo button toggles the drop-down: it closes the list if open, otherwise it opens one.
    QObject::connect(m_comboBtn, &QToolButton::clicked, this, [this] {
        guarded([&] {
            if (m_popup && m_popup->isVisible())
                CloseDropDown();
            else
                ShowDropDown();
        });
    });
    // Sizes the grid once before any rows exist, so the divider starts at half the width.
    layoutGrid();
}

TzdObjectInspector::~TzdObjectInspector()
{
    // Frees a drop-down that is still open; CloseDropDown clears the pointer, so a list already
    // closed is not freed twice.
    delete m_popup;
}

// ---------------------------------------------------------------- rows

TzdPropertyItem* TzdObjectInspector::RowItem(int Row) const
{
    // Out-of-range rows, including −1, give null, so callers can pass m_current unchecked.
    return Row >= 0 && Row < RowCount() ? m_rows[size_t(Row)].Item : nullptr;
}

int TzdObjectInspector::RowLevel(int Row) const { return Row >= 0 && Row < RowCount() ? m_rows[size_t(Row)].Level : 0; }

QString TzdObjectInspector::RowName(int Row) const
{
    TzdPropertyItem* item = RowItem(Row);
    return item ? item->Editor->GetName() : QString();
}

TzdPropertyAttributes TzdObjectInspector::RowAttributes(int Row) const
{
    TzdPropertyItem* item = RowItem(Row);
    return item ? item->Editor->GetAttributes() : TzdPropertyAttributes{};
}

// An editor that throws while reading gives its message as the value, so painting and the edit
// show the error instead of passing it on.
QString TzdObjectInspector::RowValue(int Row) const
{
    TzdPropertyItem* item = RowItem(Row);
    if (!item)
        return {};
    try {
        return item->Editor->GetValue();
    } catch (const std::exception& e) {
        return errorText(e);
    }
}

// Linear search that returns the first row with that name; a sub-property of the same name further
// down is not found.
int TzdObjectInspector::FindRow(const QString& Name) const
{
    for (int i = 0; i < RowCount(); ++i)
        if (RowName(i) == Name)
            return i;
    return -1;
}

// Judged by the property type's name: a type name such as TzdClickEvent matches, while TzdEvents
// does not, because it must end exactly in Event.
bool TzdObjectInspector::isEventItem(TzdPropertyItem& Item) const
{
    const plat::TPropInfo* info = Item.Editor->GetPropInfo();
    if (!info || !info->PropType())
        return false;
    const QString type = info->PropType()->Name();
    return type.startsWith(QLatin1String("Tzd")) && type.endsWith(QLatin1String("Event"));
}

// Depth-first: each row keeps a pointer to its item and to its owning list, so rows stay valid
// only while m_list lives; SetSelectedObjects clears the rows before it drops the list.
void TzdObjectInspector::addRows(TzdPropertyList* List, int Level, bool Events)
{
    for (int i = 0; i < List->Count(); ++i) {
        TzdPropertyItem& item = List->GetItem(i);
        // Events are split off the top level into the events tab.
        if (Level == 0 && isEventItem(item) != Events)
            continue;
        m_rows.push_back({&item, List, Level});
        // Children are listed only under expanded items, and they inherit the parent's tab without
        // being filtered again.
        if (item.Expanded && item.SubProperty)
            addRows(item.SubProperty.get(), Level + 1, Events);
    }
}

void TzdObjectInspector::rebuildRows()
{
    // Tab 1 is the events tab; with no list the grid is simply empty.
    m_rows.clear();
    if (m_list)
        addRows(m_list.get(), 0, ActiveTab() == 1);
}

// Drops handles whose objects have been freed and objects that are no longer components.
std::vector<TzdComponent*> TzdObjectInspector::selection() const
{
    std::vector<TzdComponent*> out;
    for (quint32 h : m_selected)
        if (plat::IsLiveObjectHandle(h))
            if (auto* c = dynamic_cast<TzdComponent*>(plat::HandleToObject(h)))
                out.push_back(c);
    return out;
}

// ---------------------------------------------------------------- the selection

QString TzdObjectInspector::comboText(TzdComponent* Obj) const
{
    // Combo text is name, colon and class, for example "Button1: TzdButton".
    return Obj ? Obj->Name() + QStringLiteral(": ") + Obj->ClassName() : QString();
}

// A null object gives handle 0, and 0 never matches, so the result is −1.
int TzdObjectInspector::comboIndexOf(TzdComponent* Obj) const
{
    const quint32 h = Obj ? plat::ObjectToHandle(Obj) : 0;
    for (int i = 0; i < m_objects->count(); ++i)
        if (m_objects->itemData(i).toUInt() == h && h)
            return i;
    return -1;
}

// Rebuilds the combo only when the offered entries differ from the last ones, or when
// updateComboEntry has added or renamed entries since then; entries are shown sorted without
// regard to case, and equal texts keep their given order.
void TzdObjectInspector::UpdateObjectsList(const std::vector<TzdComponent*>& Objects)
{
    QList<QPair<QString, quint32>> entries;
    entries.reserve(qsizetype(Objects.size()));
    for (TzdComponent* obj : Objects)
        entries.append({comboText(obj), obj ? plat::ObjectToHandle(obj) : 0});
    if (entries == m_comboSource && !m_comboExtended)
        return;
    m_comboSource = entries;
    m_comboExtended = false;
    // Guarding the fill keeps ObjectChosen from treating clear and add as a user's choice.
    m_fillingCombo = true;
    m_objects->clear();
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    for (const auto& [text, handle] : entries)
        m_objects->addItem(text, handle);
    m_fillingCombo = false;
}

// With exactly one object selected, its combo entry is found, renamed or appended and then made
// current; otherwise the combo shows nothing.
void TzdObjectInspector::updateComboEntry()
{
    const std::vector<TzdComponent*> sel = selection();
    m_fillingCombo = true;
    if (sel.size() == 1) {
        int i = comboIndexOf(sel.front());
        const QString text = comboText(sel.front());
        if (i < 0) {
            m_objects->addItem(text, plat::ObjectToHandle(sel.front()));
            i = m_objects->count() - 1;
            // Marks the combo as differing from its source, so the next UpdateObjectsList rebuilds
            // it even if the source has not changed.
            m_comboExtended = true;
        } else if (m_objects->itemText(i) != text) {
            m_objects->setItemText(i, text);
            m_comboExtended = true;
        }
        m_objects->setCurrentIndex(i);
    } else {
        m_objects->setCurrentIndex(-1);
    }
    m_fillingCombo = false;
}

void TzdObjectInspector::SetSelectedObjects(const std::vector<TzdComponent*>& Selected)
{
    // Any drop-down belongs to a row that is about to go away.
    CloseDropDown();
    // Rows point into the list, so they are cleared before the list is dropped.
    m_rows.clear();
    m_list.reset();
    m_selected.clear();
    std::vector<plat::TObject*> objects;
    for (TzdComponent* c : Selected)
        if (c) {
            m_selected.push_back(plat::ObjectToHandle(c));
            objects.push_back(c);
        }
    auto* designer = plat::IsLiveObjectHandle(m_designer)
                         ? dynamic_cast<TzdCustomDesigner*>(plat::HandleToObject(m_designer))
                         : nullptr;
    // A failure to build the list leaves the grid empty and shows the message.
    try {
        m_list = zdCreatePropertyList(objects, designer);
    } catch (const std::exception& e) {
        m_list.reset();
        zdErrorMessage(errorText(e));
    }
    updateComboEntry();
    // Reset before the new rows exist, so the coming selectRow does not commit the old row's typed
    // text into a row of the new list.
    m_current = -1;
    rebuildRows();
    {
        // The editing line stays as it is until its row is chosen again:
        // hidden meanwhile, it would lose the keyboard of a user typing
        // there (a command typed in the inspector fills it anew).
        const QScopedValueRollback keepEditor(m_keepEditor, true);
        layoutGrid();
    }
    // Keeps the same property selected across selections; if it is missing, row 0 is chosen but
    // the remembered name is restored. For example, going from an object with Caption to one
    // without it and back selects Caption again.
    if (RowCount() > 0) {
        const int same = FindRow(m_lastName);
        if (same >= 0) {
            SetItemIndex(same);
        } else {
            const QString keep = m_lastName;
            SetItemIndex(0);
            m_lastName = keep;
        }
    } else {
        SetItemIndex(-1);
    }
}

// Rebuilds the rows for the objects that are still alive.
void TzdObjectInspector::UpdateProperties() { SetSelectedObjects(selection()); }

void TzdObjectInspector::ObjectChosen(int Index)
{
    if (m_fillingCombo)
        return;
    try {
        // Each combo item holds the object's handle; a dead handle or an index of −1 gives an
        // empty selection.
        const quint32 h = Index >= 0 ? m_objects->itemData(Index).toUInt() : 0;
        std::vector<TzdComponent*> sel;
        if (h && plat::IsLiveObjectHandle(h))
            if (auto* c = dynamic_cast<TzdComponent*>(plat::HandleToObject(h)))
                sel.push_back(c);
        // The designer's selection is changed first, then the inspector shows the same objects.
        if (plat::IsLiveObjectHandle(m_designer))
            if (auto* d = dynamic_cast<TzdCustomDesigner*>(plat::HandleToObject(m_designer)))
                d->Selection = sel;
        SetSelectedObjects(sel);
        if (m_edit->isVisible())
            m_edit->setFocus();
        if (OnSelectionChange)
            OnSelectionChange();
    } catch (const std::exception& e) {
        zdErrorMessage(errorText(e));
    }
}

// ---------------------------------------------------------------- the current row

QString TzdObjectInspector::Description() const { return m_descrL->text(); }

void TzdObjectInspector::SetItemIndex(int Row) { selectRow(Row); }

// Commits typed text for the row being left before switching; the index is clamped, so with 4 rows
// 10 becomes 3 and −5 becomes −1, and −1 means no current row.
void TzdObjectInspector::selectRow(int Index)
{
    m_propL->clear();
    m_descrL->clear();
    if (m_current >= 0 && m_current < RowCount() && m_edit->isModified())
        commitText(m_current, m_edit->text());
    Index = std::clamp(Index, -1, RowCount() - 1);
    m_current = Index;
    if (Index >= 0) {
        const QString name = RowName(Index);
        m_lastName = name;
        m_propL->setText(name);
        const Row& r = m_rows[size_t(Index)];
        plat::TObject* owner = r.List ? r.List->Component() : nullptr;
        // The hint text is looked up first under "prop", the name and the class, then under "prop"
        // and the name; for Width on TzdButton the keys are "propWidth.TzdButton" and then
        // "propWidth". A lookup that returns its own key counts as missing.
        const QString base = QStringLiteral("prop") + name;
        QString text;
        if (owner) {
            const QString key = base + u'.' + owner->ClassName();
            text = zdGetResources()->GetText(key);
            if (text == key)
                text.clear();
        }
        if (text.isEmpty())
            text = zdGetResources()->GetText(base);
        m_descrL->setText(text);
    }
    layoutEditors();
    m_grid->update();
}

void TzdObjectInspector::layoutEditors()
{
    // While refresh is suspended or the editor is being kept, the edit and buttons stay exactly
    // where they are.
    if (m_disabled || m_keepEditor)
        return;
    if (m_current < 0) {
        m_edit->hide();
        m_editPanel->hide();
        m_comboPanel->hide();
        return;
    }
    const TzdPropertyAttributes attrs = RowAttributes(m_current);
    const int top = m_current * m_rowHeight;
    int valueWidth = m_grid->width() - m_divider - 2;
    int right = m_grid->width();
    // Buttons are placed from the right edge leftward and narrow the edit; with a grid width of
    // 200, a divider at 100 and both buttons shown, the edit's width drops from 98 to 68.
    auto placeButton = [&](QWidget* panel, bool show) {
        panel->setVisible(show);
        if (!show)
            return;
        right -= kButtonSize;
        valueWidth -= kButtonSize;
        panel->setGeometry(right, top, kButtonSize, m_rowHeight - 1);
        panel->raise();
    };
    placeButton(m_editPanel, attrs.contains(fpaDialog));
    placeButton(m_comboPanel, attrs.contains(fpaValueList));
    m_edit->setReadOnly(attrs.contains(fpaReadOnly));
    // Loading the value also clears the modified flag, so simply arriving on a row never commits.
    m_edit->setText(RowValue(m_current));
    m_edit->setModified(false);
    m_edit->setGeometry(m_divider + 2, top + 1, std::max(valueWidth, 0), m_rowHeight - 2);
    m_edit->selectAll();
    m_edit->show();
    // Scrolls just enough to show the row's middle with half a row of margin on each side.
    m_box->ensureVisible(0, top + m_rowHeight / 2, 0, m_rowHeight / 2 + 1);
}

// ---------------------------------------------------------------- committing

bool TzdObjectInspector::commitText(int Row, const QString& Text)
{
    TzdPropertyItem* item = RowItem(Row);
    // One commit at a time: a failing commit's message box takes the focus,
    // and the focus loss must not commit (and fail) again.
    if (!item || m_committing)
        return true;
    m_committing = true;
    bool taken = true;
    try {
        item->Editor->SetValue(Text);
        // Cleared on both paths, so a later focus loss or row change does not try the same text
        // again.
        m_edit->setModified(false);
        afterChange(item);
    } catch (const std::exception& e) {
        m_edit->setModified(false);
        zdErrorMessage(errorText(e));
        taken = false;
    }
    // The box shows the value as the object now holds it, and what was
    // typed is no longer the box's to undo (Ctrl+Z is the designer's).
    if (Row == m_current) {
        m_edit->setText(RowValue(Row));
        m_edit->selectAll();
    }
    m_committing = false;
    // False only when the editor rejected the value by throwing.
    return taken;
}

// Refreshes the combo because a change of Name alters the entry's text.
void TzdObjectInspector::afterChange(TzdPropertyItem*)
{
    updateComboEntry();
    if (OnModify)
        OnModify();
    m_grid->update();
}

bool TzdObjectInspector::CommitEdit()
{
    // Nothing to commit (no row, or text not typed) counts as success.
    return m_current < 0 || !m_edit->isModified() || commitText(m_current, m_edit->text());
}

bool TzdObjectInspector::IsRedoKey(int Key, Qt::KeyboardModifiers Modifiers)
{
    // The keypad modifier is dropped before the key is compared with Ctrl+Y and with the
    // platform's redo bindings.
    const QKeySequence typed(QKeyCombination(Modifiers & ~Qt::KeypadModifier, Qt::Key(Key)));
    return typed == QKeySequence(Qt::CTRL | Qt::Key_Y) || QKeySequence::keyBindings(QKeySequence::Redo).contains(typed);
}

bool TzdObjectInspector::keepsKey(const QKeyEvent& Key) const
{
    // The clipboard keys, and what is typed can still be taken back.
    if (Key.matches(QKeySequence::Cut) || Key.matches(QKeySequence::Copy) || Key.matches(QKeySequence::Paste))
        return true;
    // Undo and redo stay in the box only while it has something to undo or redo; otherwise they go
    // to the designer.
    if (Key.matches(QKeySequence::Undo))
        return m_edit->isUndoAvailable();
    if (isRedoKey(Key))
        return m_edit->isRedoAvailable();
    // Typing and moving in the text; the keys of the grid (Escape, the
    // arrows, paging, Enter).
    return (Key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0;
}

// Reselecting the same row commits any typed text and reloads the value the object now holds.
void TzdObjectInspector::FocusLost()
{
    if (m_disabled || m_committing)
        return;
    selectRow(m_current);
}

void TzdObjectInspector::DialogButtonClick()
{
    TzdPropertyItem* item = RowItem(m_current);
    // The m_committing flag also keeps a focus loss caused by the dialog from committing while the
    // editor runs.
    if (!item || m_committing)
        return;
    m_committing = true;
    bool changed = false;
    try {
        changed = item->Editor->Edit();
    } catch (const std::exception& e) {
        zdErrorMessage(errorText(e));
    }
    m_committing = false;
    // A changed value is reloaded into the edit by reselecting the row, then the owner is told.
    if (changed) {
        selectRow(m_current);
        updateComboEntry();
        if (OnModify)
            OnModify();
    }
}

void TzdObjectInspector::ToggleExpanded(int Row)
{
    TzdPropertyItem* item = RowItem(Row);
    if (!item || !item->SubProperty)
        return;
    // Expansion state lives on the item, so it survives a rebuild of the rows but not a new
    // property list.
    item->Expanded = !item->Expanded;
    rebuildRows();
    layoutGrid();
    // The current index is kept by number and clamped if the rows got fewer.
    selectRow(std::min(m_current, RowCount() - 1));
}

// ---------------------------------------------------------------- the drop-down list

QListWidget* TzdObjectInspector::ShowDropDown()
{
    TzdPropertyItem* item = RowItem(m_current);
    if (!item)
        return nullptr;
    CloseDropDown();
    const TzdPropertyAttributes attrs = item->Editor->GetAttributes();
    QStringList values;
    try {
        // GetValues fills the editor's Values list, which is read next; an empty list gives no
        // drop-down.
        item->Editor->GetValues();
        for (int i = 0; i < item->Editor->Values().Count(); ++i)
            values << item->Editor->Values().Strings(i);
    } catch (const std::exception& e) {
        zdErrorMessage(errorText(e));
        return nullptr;
    }
    if (values.isEmpty())
        return nullptr;
    // A frameless popup owned by the inspector; it closes when the user clicks elsewhere.
    m_popup = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint);
    m_popup->setObjectName(QStringLiteral("PopupForm"));
    m_popupList = new QListWidget(m_popup);
    m_popupList->setObjectName(QStringLiteral("ListBox"));
    // Flat: a one-pixel line, so that the rows fill the height given below.
    m_popupList->setFrameShape(QFrame::Box);
    m_popupList->setFrameShadow(QFrame::Plain);
    m_popupList->setLineWidth(1);
    m_popupList->addItems(values);
    for (int i = 0; i < m_popupList->count(); ++i)
        m_popupList->item(i)->setSizeHint(QSize(0, m_rowHeight));
    QFontMetrics fm(m_popupList->font());
    int width = 0;
    for (const QString& v : values)
        width = std::max(width, fm.horizontalAdvance(v));
    // Width is the widest text plus 8, plus whatever extra an owner-drawn editor asks for.
    width += 8;
    if (attrs.contains(fpaOwnerDraw))
        width += item->Editor->GetExtraListWidth();
    int rows = int(values.size());
    // Past 8 values the list gets a scroll bar and its width is added; with 12 values and 16-pixel
    // rows the height is 8 × 16 + 2 = 130.
    if (rows > kMaxDropRows) {
        width += m_popupList->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        rows = kMaxDropRows;
        m_popupList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    } else {
        m_popupList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // The 2 extra pixels are the one-pixel frame at top and bottom.
    const int height = rows * m_rowHeight + 2;
    const int valueColumn = m_grid->width() - m_divider;
    QPoint pos = m_edit->mapToGlobal(QPoint(0, m_edit->height()));
    // A narrow list opens under the edit, 3 pixels to its left and as wide as the value column
    // plus one; a wider list is right-aligned to the grid's right edge.
    if (width < valueColumn) {
        pos.rx() -= 3;
        width = valueColumn + 1;
    } else {
        pos.setX(m_grid->mapToGlobal(QPoint(m_grid->width(), 0)).x() - width);
    }
    // Kept on the screen: never left of x = 0, and moved up when it would run past the bottom.
    if (const QScreen* screen = this->screen()) {
        const QRect avail = screen->geometry();
        pos.setX(std::max(pos.x(), 0));
        if (pos.y() + height > avail.bottom())
            pos.setY(avail.bottom() - height);
    }
    m_popup->setGeometry(pos.x(), pos.y(), width, height);
    m_popupList->setGeometry(0, 0, width, height);
    // The current value is chosen once the list has its size: chosen
    // before, it scrolls the list for the small size the list had then.
    const int at = int(values.indexOf(m_edit->text()));
    if (at >= 0)
        m_popupList->setCurrentRow(at);
    if (int(values.size()) <= kMaxDropRows)
        m_popupList->scrollToTop();
    else if (at >= 0)
        m_popupList->scrollToItem(m_popupList->item(at));
    QObject::connect(m_popupList, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem* it) { guarded([&] { DropDownChosen(m_popupList->row(it)); }); });
    // The popup takes the focus from the edit; with m_disabled set, FocusLost and layoutEditors do
    // nothing while it opens, so the pending edit survives.
    const bool wasDisabled = m_disabled;
    m_disabled = true;
    m_popup->show();
    m_disabled = wasDisabled;
    return m_popupList;
}

void TzdObjectInspector::CloseDropDown()
{
    if (!m_popup)
        return;
    m_popup->hide();
    // Freed later because this may run inside the list's own click signal, through DropDownChosen.
    m_popup->deleteLater();
    m_popup = nullptr;
    m_popupList = nullptr;
}

void TzdObjectInspector::DropDownChosen(int Index)
{
    if (!m_popupList || Index < 0 || Index >= m_popupList->count())
        return;
    // The text is read before closing, since closing clears the list pointer.
    const QString text = m_popupList->item(Index)->text();
    CloseDropDown();
    m_edit->setText(text);
    m_edit->setFocus();
    m_edit->selectAll();
    // A chosen value is committed at once, as if typed and confirmed.
    if (m_current >= 0)
        commitText(m_current, text);
}

// ---------------------------------------------------------------- tabs, suspension, colours, sizes

int TzdObjectInspector::ActiveTab() const { return m_tabs->currentIndex(); }

void TzdObjectInspector::SetActiveTab(int Index)
{
    auto* designer = plat::IsLiveObjectHandle(m_designer)
                         ? dynamic_cast<TzdCustomDesigner*>(plat::HandleToObject(m_designer))
                         : nullptr;
    // A prepared page has no script to run events.
    if (Index == 1 && designer && designer->IsPreviewDesigner)
        Index = 0;
    if (m_tabs->currentIndex() != Index) {
        // Signals are blocked so that setting the tab does not call this method again through
        // currentChanged.
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(Index);
    }
    // Typed text is committed while the old rows still exist; m_current is reset afterwards so
    // selectRow(−1) does not commit again.
    CommitEdit();
    m_current = -1;
    rebuildRows();
    layoutGrid();
    selectRow(-1);
}

void TzdObjectInspector::SuspendGridRefresh()
{
    // While suspended, paintGrid draws only the background and layoutEditors leaves the edit
    // alone.
    m_disabled = true;
    m_grid->update();
}

void TzdObjectInspector::ResumeGridRefresh()
{
    m_disabled = false;
    layoutEditors();
    m_grid->update();
}

void TzdObjectInspector::SetInspectorColor(int Color)
{
    // paintGrid reads the scroll area's Base colour, so the new colour shows in the grid on the
    // next paint.
    for (QWidget* w : {static_cast<QWidget*>(m_objects), static_cast<QWidget*>(m_box)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, plat::ToQColor(Color));
        p.setColor(QPalette::Window, plat::ToQColor(Color));
        w->setPalette(p);
    }
    m_grid->update();
}

int TzdObjectInspector::HintPanelHeight() const { return m_hintPanel->height(); }

void TzdObjectInspector::SetHintPanelHeight(int Value)
{
    // Keeps the splitter's total and gives the hint panel the new height; with a total of 474, a
    // value of 100 gives 374 and 100.
    const QList<int> sizes = m_splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    m_splitter->setSizes({std::max(total - Value, 0), Value});
    m_hintPanel->resize(m_hintPanel->width(), Value);
}

void TzdObjectInspector::SetDividerOffset(int Value)
{
    m_divider = Value;
    // Once set, the divider no longer follows half the width in layoutGrid.
    m_dividerSet = true;
    layoutEditors();
    m_grid->update();
}

int TzdObjectInspector::NameColumnWidth(const QString& Name) const
{
    // As the grid draws it: from d + 13, in bold for the few names it
    // stresses, then the splitter's line.
    QFont f = font();
    f.setBold(std::any_of(std::begin(kBoldNames), std::end(kBoldNames),
                          [&](const char16_t* n) { return Name == QStringView(n); }));
    // For example, at 96 dpi a name 40 pixels wide needs 0 + 13 + 40 + 2 = 55 pixels.
    return indentUnit(this) + 13 + QFontMetrics(f).horizontalAdvance(Name) + 2;
}

void TzdObjectInspector::layoutGrid()
{
    const int width = std::max(m_box->viewport()->width(), 1);
    // Until a divider is set, it sits at half the viewport; a 196-pixel viewport puts it at 98.
    if (!m_dividerSet)
        m_divider = width / 2;
    // The panel is as tall as all rows together, at least 1 pixel, so the scroll area scrolls over
    // the rows.
    const int height = std::max(RowCount() * m_rowHeight, 1);
    m_box->widget()->resize(width, height);
    m_grid->setGeometry(0, 0, width, height);
    // Each arrow click on the scroll bar moves exactly one row.
    m_box->verticalScrollBar()->setSingleStep(m_rowHeight);
    layoutEditors();
    m_grid->update();
}

void TzdObjectInspector::resizeEvent(QResizeEvent* E)
{
    QWidget::resizeEvent(E);
    layoutGrid();
}

// ---------------------------------------------------------------- painting

void TzdObjectInspector::paintGrid(QPainter& P)
{
    P.fillRect(QRect(QPoint(0, 0), m_grid->size()), m_box->palette().color(QPalette::Base));
    // While suspended, only the background is drawn and no editor is asked anything.
    if (m_disabled)
        return;
    const int d = indentUnit(this);
    QFont normal = font();
    QFont bold = normal;
    bold.setBold(true);
    auto drawRow = [&](int i) {
        TzdPropertyItem* item = RowItem(i);
        const int top = i * m_rowHeight;
        const int level = RowLevel(i);
        // An expand box is drawn only when the item has sub-properties and its editor also reports
        // fpaSubProperties.
        const bool sub = item->SubProperty != nullptr &&
                         item->Editor->GetAttributes().contains(fpaSubProperties);
        // Names line up across rows: at 96 dpi on level 1, a plain row starts at 13 + 12 = 25, and
        // a row with a box starts its box at 1 + 12 = 13 and its name at 13 + 12 = 25.
        int x = (sub ? d + 1 : d + 13) + level * (d + kLevelIndent);
        if (i == m_current)
            P.fillRect(QRect(0, top, m_divider, m_rowHeight - 1), QColor::fromRgb(kButtonFace));
        if (sub) {
            const QRect box(x, top + 3 + d, kBoxSize - 1, kBoxSize - 1);
            P.setPen(QColor::fromRgb(kBoxBorder));
            P.setBrush(Qt::white);
            P.drawRect(box);
            P.setPen(Qt::black);
            // A minus sign is always drawn; a collapsed item adds the vertical stroke to make a
            // plus.
            const int cx = box.left() + 2, cy = box.top() + 4;
            P.drawLine(cx, cy, cx + 4, cy);
            if (!item->Expanded)
                P.drawLine(cx + 2, cy - 2, cx + 2, cy + 2);
            x += 12 + d;
        }
        const QString name = item->Editor->GetName();
        const bool isBold = level == 0 && std::any_of(std::begin(kBoldNames), std::end(kBoldNames),
                                                       [&](const char16_t* n) { return name == QStringView(n); });
        P.setFont(isBold ? bold : normal);
        P.setPen(Qt::black);
        P.save();
        // Long names are clipped at the divider and do not run into the value column.
        P.setClipRect(QRect(0, top, m_divider, m_rowHeight - 1));
        P.drawText(QRect(x, top + 1, m_divider - x, m_rowHeight - 1), Qt::AlignLeft | Qt::AlignTop, name);
        P.restore();
        P.setPen(QColor::fromRgb(kButtonFace));
        P.drawLine(0, top + m_rowHeight - 1, m_grid->width(), top + m_rowHeight - 1);
        // The current row's value column is left to the edit widget, so neither the column line
        // nor the value is drawn there.
        if (i == m_current)
            return;
        P.drawLine(m_divider - 1, top, m_divider - 1, top + m_rowHeight - 1);
        // The row height is handed to the editor before it draws its value.
        item->Editor->ItemHeight = m_rowHeight;
        const QRect valueRect(m_divider + 2, top + 1, m_grid->width() - m_divider - 2, m_rowHeight - 2);
        try {
            if (item->Editor->GetAttributes().contains(fpaOwnerDraw)) {
                plat::TCanvas canvas;
                canvas.SetPainter(&P);
                canvas.Font().SetHeight(-normal.pixelSize());
                item->Editor->DrawValue(canvas, valueRect);
                canvas.ReleaseDevice();
            } else {
                P.setFont(normal);
                P.setPen(QColor::fromRgb(kValueColor));
                P.drawText(valueRect, Qt::AlignLeft | Qt::AlignTop, item->Editor->GetValue());
            }
        } catch (const std::exception& e) {
            P.setPen(Qt::red);
            P.drawText(valueRect, Qt::AlignLeft | Qt::AlignTop, errorText(e));
        }
    };
    // An object freed under the inspector raises on its next question:
    // the row then shows the message instead.
    auto safeRow = [&](int i) {
        try {
            drawRow(i);
        } catch (const std::exception& e) {
            P.setPen(Qt::red);
            P.drawText(QRect(0, i * m_rowHeight, m_grid->width(), m_rowHeight), Qt::AlignLeft, errorText(e));
        }
    };
    // The current row is drawn last, after all the others.
    for (int i = 0; i < RowCount(); ++i)
        if (i != m_current)
            safeRow(i);
    if (m_current >= 0)
        safeRow(m_current);
}

// ---------------------------------------------------------------- mouse and keys

void TzdObjectInspector::gridPress(int X, int Y, bool Double)
{
    try {
        if (Double) {
            // A double click toggles the current row, unless the first press already toggled it
            // through its box.
            if (!m_suppressDouble && RowItem(m_current) && RowItem(m_current)->SubProperty)
                ToggleExpanded(m_current);
            m_suppressDouble = false;
            return;
        }
        // A press from 3 pixels left of the divider up to 1 pixel right of it starts a drag; with
        // the divider at 100 that is x from 97 to 101.
        if (X > m_divider - 4 && X < m_divider + 2) {
            m_draggingSplitter = true;
            return;
        }
        const int row = Y / m_rowHeight;
        TzdPropertyItem* item = RowItem(row);
        // Boolean values toggle on a click in the first 15 pixels of the value column: the row is
        // selected, then the editor's Edit runs directly.
        if (item && X > m_divider && X < m_divider + kButtonSize &&
            dynamic_cast<TzdBooleanProperty*>(item->Editor.get())) {
            if (row != m_current)
                selectRow(row);
            bool changed = false;
            try {
                changed = item->Editor->Edit();
            } catch (const std::exception& e) {
                zdErrorMessage(errorText(e));
            }
            if (changed) {
                updateComboEntry();
                if (OnModify)
                    OnModify();
                layoutEditors();
            }
            m_grid->update();
            return;
        }
        // A press below the last row changes nothing.
        if (row >= RowCount())
            return;
        selectRow(row);
        if (m_edit->isVisible())
            m_edit->setFocus();
        // Starts the timer that lets a quick second click on the edit count as a double click.
        m_edit->RowClick.start();
        const int level = RowLevel(row) * kLevelIndent;
        // The expand box zone is 12 pixels per level wide; on level 1 a press at x from 13 to 24
        // toggles it.
        if (item && item->SubProperty && X > level && X < level + 13) {
            ToggleExpanded(row);
            m_suppressDouble = true;
        }
    } catch (const std::exception& e) {
        zdErrorMessage(errorText(e));
    }
}

void TzdObjectInspector::gridMove(int X, int Y, bool Pressed)
{
    if (m_draggingSplitter && Pressed) {
        // Drags closer than 30 pixels to either edge are ignored; with a 200-pixel grid the
        // divider stays between 31 and 169.
        if (X > kSplitterSlack && X < m_grid->width() - kSplitterSlack)
            SetDividerOffset(X);
        return;
    }
    m_grid->setCursor(X > m_divider - 4 && X < m_divider + 2 ? Qt::SplitHCursor : Qt::ArrowCursor);
    const int row = Y / m_rowHeight;
    // No tooltip in the leftmost 12 pixels, below the rows, or on the current row, whose edit
    // shows the value.
    if (X <= kLevelIndent || row >= RowCount() || row == m_current) {
        QToolTip::hideText();
        return;
    }
    QFontMetrics fm(font());
    QString text;
    // A tooltip shows the value or the name only when its text is wider than the space its column
    // gives it.
    if (X > m_divider - 4) {
        const QString value = RowValue(row);
        if (fm.horizontalAdvance(value) > m_grid->width() - m_divider)
            text = value;
    } else {
        const QString name = RowName(row);
        if (fm.horizontalAdvance(name) > m_divider - (RowLevel(row) * kLevelIndent + kLevelIndent))
            text = name;
    }
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(m_grid->mapToGlobal(QPoint(X, row * m_rowHeight - 2)), text, m_grid);
}

void TzdObjectInspector::gridRelease() { m_draggingSplitter = false; }

bool TzdObjectInspector::editKey(int Key, Qt::KeyboardModifiers Mods)
{
    // With no current row, the navigation keys are still taken so the line edit does not act on
    // them.
    if (m_current < 0)
        return Key == Qt::Key_Up || Key == Qt::Key_Down || Key == Qt::Key_PageUp || Key == Qt::Key_PageDown ||
               Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Escape;
    // A page is as many whole rows as the viewport shows, at least one; a 160-pixel viewport with
    // 16-pixel rows pages by 10.
    const int page = std::max(m_box->viewport()->height() / m_rowHeight, 1);
    switch (Key) {
    // Escape throws away what was typed and shows the stored value again.
    case Qt::Key_Escape:
        m_edit->setText(RowValue(m_current));
        m_edit->setModified(false);
        m_edit->selectAll();
        return true;
    case Qt::Key_Up:
        if (m_current > 0)
            selectRow(m_current - 1);
        return true;
    case Qt::Key_Down:
        if (m_current < RowCount() - 1)
            selectRow(m_current + 1);
        return true;
    case Qt::Key_PageUp:
        selectRow(std::max(m_current - page, 0));
        return true;
    case Qt::Key_PageDown:
        selectRow(std::min(m_current + page, RowCount() - 1));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // An event's value that was not typed over makes (or shows) its
        // handler, as a double click does; a typed name is taken as typed.
        if (RowAttributes(m_current).contains(fpaDialog) ||
            (!m_edit->isModified() && RowItem(m_current) && isEventItem(*RowItem(m_current))))
            DialogButtonClick();
        else
            CommitEdit();
        // After Enter the whole value is selected, ready to be typed over.
        m_edit->selectAll();
        return true;
    default:
        (void)Mods;
        return false;
    }
}
