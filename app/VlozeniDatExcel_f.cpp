/*
 * A modal dialog that turns pasted tab-separated text into grid rows and appends them to the main
 * form's record table. Tl_VlozitClick puts clipboard text in the memo. Tl_KonverzeClick drops
 * blank lines, empties the grid with VymazatTabulku, fills it with NaplnitTabulku, rewrites the
 * titles with UpravitZahlavi and switches to the table page. Tl_PrenosDatClick checks every row
 * with KontrolaRadku and then builds one record per grid row. The shared m_busy flag is raised
 * while the grid fills and the event loop is pumped, so the guarded buttons and the counter update
 * wait until filling ends.
 */
#include "VlozeniDatExcel_f.h"

#include "Application.h"
#include "ClientDataSet.h"
#include "CodePage.h"
#include "Dialogy.h"
#include "Hlavni_f.h"
#include "ImportDat.h"
#include "Modal.h"
#include "PlainEdit.h"
#include "Prvky.h"
#include "Services.h"
#include "StringList.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The starting size is also the minimum size (see the constructor), so the dialog can grow but
// never shrink below it.
constexpr int kWidth = 777;
constexpr int kHeight = 566;
// The most characters, as counted by plat::CharacterCount, that KontrolaRadku accepts in grid
// column 1.
constexpr int kFieldSize = 50;
// Only grid columns 1 to 5 reach a record; any further pasted columns stay in the grid only.
constexpr int kDataColumns = 5; // kod, pole1 .. pole4
// Lines converted between two pumps of the event loop.
constexpr int kLinesPerPump = 256;

QString u8(const char* s) { return QString::fromUtf8(s); }

// Every code unit up to 0x20 counts as blank, so tab, CR, LF and the other control characters are
// stripped as well as spaces.
bool isTrimmed(QChar c) { return c.unicode() <= 0x20; }

// Scans inward from both ends and returns the middle; an all-blank or empty string gives an empty
// result. For example, "\t a\tb \r" becomes "a\tb".
QString trimmed(const QString& s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && isTrimmed(s[begin]))
        ++begin;
    while (end > begin && isTrimmed(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

// Builds a named push button; a null hint leaves it without a tooltip.
QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* hint)
{
    auto* b = new QPushButton(u8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // No button is the default: Enter in the grid must not start a transfer.
    b->setAutoDefault(false);
    if (hint)
        b->setToolTip(u8(hint));
    return b;
}

// A flag that is up for a scope, so that the form's buttons wait while the
// conversion lets events run.
struct Busy {
    // The referenced flag is cleared in the destructor, so it also drops when an exception leaves
    // the scope.
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
};

} // namespace

namespace zd {

// ------------------------------------------------------------ grid

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(1, 1, parent)
{
    // Columns start 50 px wide and can be dragged and resized; rows are a fixed 21 px. Because
    // sections can be moved, Cells and SetCells map visual positions to logical columns.
    horizontalHeader()->setDefaultSectionSize(50);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setDefaultSectionSize(21);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab, Shift+Tab and Ctrl+Tab leave the grid for the form's other
    // controls and pages; the arrows move between the cells.
    setTabKeyNavigation(false);
}

// Turns EditNextItem and EditPreviousItem into NoHint so the base class commits the text without
// opening the neighbouring cell. Focus then moves to the next or previous widget instead.
void TStringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab in a cell being edited takes its text and leaves the grid too.
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    const bool previous = hint == QAbstractItemDelegate::EditPreviousItem;
    QTableWidget::closeEditor(editor, next || previous ? QAbstractItemDelegate::NoHint : hint);
    if (next || previous)
        focusNextPrevChild(next);
}

// The count includes the fixed title row, so the table gets count - 1 rows and always at least
// one. SetRowCount(5) gives 4 table rows and RowCount() returns 5; SetRowCount(0) still leaves 1
// table row.
void TStringGrid::SetRowCount(int count) { setRowCount(std::max(count, 2) - 1); }

void TStringGrid::SetColCount(int count) { setColumnCount(std::max(count, 2) - 1); }

// Uses grid coordinates with the fixed row and column at 0, and returns an empty string when a
// coordinate is out of range. Row 0 reads the horizontal header, column 0 reads the vertical
// header, and the corner is kept in m_corner because QTableWidget has no corner item.
QString TStringGrid::Cells(int column, int row) const
{
    if (column < 0 || row < 0 || column >= ColCount() || row >= RowCount())
        return {};
    if (column == 0 && row == 0)
        return m_corner;
    if (row == 0) {
        // logicalIndex maps the shown position to the model column, so a column dragged elsewhere
        // is still read from where it is shown.
        const QTableWidgetItem* item = horizontalHeaderItem(horizontalHeader()->logicalIndex(column - 1));
        return item ? item->text() : QString();
    }
    if (column == 0) {
        const QTableWidgetItem* item = verticalHeaderItem(row - 1);
        return item ? item->text() : QString();
    }
    const QTableWidgetItem* it = item(row - 1, horizontalHeader()->logicalIndex(column - 1));
    return it ? it->text() : QString();
}

// Out-of-range writes are ignored. Header writes replace the header item, and data cells are
// updated in place or created when empty.
void TStringGrid::SetCells(int column, int row, const QString& text)
{
    if (column < 0 || row < 0 || column >= ColCount() || row >= RowCount())
        return;
    if (column == 0 && row == 0) {
        m_corner = text;
    } else if (row == 0) {
        setHorizontalHeaderItem(horizontalHeader()->logicalIndex(column - 1), new QTableWidgetItem(text));
    } else if (column == 0) {
        setVerticalHeaderItem(row - 1, new QTableWidgetItem(text));
    } else {
        const int logical = horizontalHeader()->logicalIndex(column - 1);
        if (QTableWidgetItem* it = item(row - 1, logical))
            it->setText(text);
        else
            setItem(row - 1, logical, new QTableWidgetItem(text));
    }
}

// The current row is 1-based; no current cell (currentRow() of -1) reads as row 1.
int TStringGrid::Row() const { return currentRow() < 0 ? 1 : currentRow() + 1; }

// Only data rows 1 to RowCount() - 1 are accepted. The current column is kept, or column 0 is used
// when there is none.
void TStringGrid::SetRow(int row)
{
    if (row < 1 || row >= RowCount())
        return;
    setCurrentCell(row - 1, std::max(currentColumn(), 0));
}

// ------------------------------------------------------------ text

QStringList BunkyRadku(const QString& line)
{
    // Tabs are trimmed too, so empty first and last items disappear.
    plat::TStringList items;
    RozdelitZnakem(trimmed(line), u'\t', items);
    return items.toStringList();
}

QString UpravitTitulek(const QString& title)
{
    QString s = BezDiakritiky(trimmed(title));
    for (QChar& c : s) {
        // Only ASCII A to Z are lowered, so "Cena / ks." reaching this loop becomes "cena___ks_".
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
        else if (c == u' ' || c == u'/' || c == u'\\' || c == u',' || c == u'.')
            c = u'_';
    }
    return s;
}

} // namespace zd

// ------------------------------------------------------------ form

TVlozeniDatExcel::TVlozeniDatExcel(THlavni* hlavni) : QDialog(hlavni), m_hlavni(hlavni)
{
    setObjectName(QStringLiteral("VlozeniDatExcel"));
    setWindowTitle(u8("Vložení dat Excelu"));
    // The dialog font is Tahoma 8; the memo gets its own Courier font in createInputPage.
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setSizeGripEnabled(true);
    resize(kWidth, kHeight);
    setMinimumSize(kWidth, kHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    PageControl1->addTab(createInputPage(), u8("Vstupní pole"));
    PageControl1->addTab(createTablePage(), QStringLiteral("Tabulka"));
    // The handlers are connected after both pages exist, because they capture the button and grid
    // pointers those pages create.
    connectHandlers();

    // FormCreate
    Memo1->Clear();
    // This needs Grid1 and La_Pocitadlo to exist. It leaves one empty data row and the counter at
    // "0 z 0".
    VymazatTabulku();
    PageControl1->setCurrentIndex(0);
    zd::Vycentrovat(*this);
}

QWidget* TVlozeniDatExcel::createInputPage()
{
    auto* input = new QWidget;
    input->setObjectName(QStringLiteral("TabSheet1"));
    auto* inputLayout = new QVBoxLayout(input);
    auto* inputPanel = new QHBoxLayout;
    Tl_Vlozit = button(input, "Tl_Vlozit", "Vložit ze schránky", "Vložit ze schránky (Ctrl+V)");
    Tl_Konverze = button(input, "Tl_Konverze", "Spustit konverzi", "Převede text s oddělovači (tabulátor) do tabulky");
    ChBox_JeZahlavi = new QCheckBox(u8("První řádek obsahuje názvy sloupců"), input);
    ChBox_JeZahlavi->setObjectName(QStringLiteral("ChBox_JeZahlavi"));
    inputPanel->addWidget(Tl_Vlozit);
    inputPanel->addWidget(Tl_Konverze);
    inputPanel->addWidget(ChBox_JeZahlavi);
    inputPanel->addStretch();
    inputLayout->addLayout(inputPanel);
    // The memo shows line numbers in an 11 px gutter font beside its 13 px monospaced text.
    Memo1 = new TPlainMemo(input);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPixelSize(13);
    Memo1->setFont(courier);
    QFont gutter = courier;
    gutter.setPixelSize(11);
    Memo1->SetGutterFont(gutter);
    Memo1->SetShowLineNumbers(true);
    // The scroll width grows with the longest line: pasted rows are often
    // far longer than the editor's first 1024 columns, and every character
    // of them must be reachable, shown and typed after, not refused.
    Memo1->SetOptions({eoAutoIndent, eoAutoSizeMaxScrollWidth, eoDragDropEditing, eoEnhanceEndKey, eoGroupUndo,
                       eoScrollPastEol, eoShowScrollHint, eoShowSpecialChars, eoSmartTabDelete, eoSmartTabs,
                       eoTabsToSpaces});
    inputLayout->addWidget(Memo1, 1);
    return input;
}

QWidget* TVlozeniDatExcel::createTablePage()
{
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("TabSheet2"));
    auto* tableLayout = new QVBoxLayout(table);
    auto* tablePanel = new QHBoxLayout;
    Tl_Zacatek = button(table, "Tl_Zacatek", "|<", nullptr);
    Tl_Vzad = button(table, "Tl_Vzad", "<", nullptr);
    Tl_Vpred = button(table, "Tl_Vpred", ">", nullptr);
    Tl_Konec = button(table, "Tl_Konec", ">|", nullptr);
    // The counter starts at "0 z 0" until the first conversion calls AktualizovatPocitadlo.
    La_Pocitadlo = new QLabel(QStringLiteral("0 z 0"), table);
    La_Pocitadlo->setObjectName(QStringLiteral("La_Pocitadlo"));
    La_Pocitadlo->setMinimumWidth(80);
    La_Pocitadlo->setAlignment(Qt::AlignCenter);
    Tl_PrenosDat = button(table, "Tl_PrenosDat", "Přenos dat", "Přenos dat do tabulky hlavního formuláře");
    for (QWidget* w : {static_cast<QWidget*>(Tl_Zacatek), static_cast<QWidget*>(Tl_Vzad),
                       static_cast<QWidget*>(La_Pocitadlo), static_cast<QWidget*>(Tl_Vpred),
                       static_cast<QWidget*>(Tl_Konec)})
        tablePanel->addWidget(w);
    tablePanel->addStretch();
    tablePanel->addWidget(Tl_PrenosDat);
    // The four navigation buttons get a fixed 32 px width so their short captions keep them
    // narrow.
    for (QPushButton* b : {Tl_Zacatek, Tl_Vzad, Tl_Vpred, Tl_Konec})
        b->setFixedWidth(32);
    tableLayout->addLayout(tablePanel);
    Grid1 = new zd::TStringGrid(table);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    tableLayout->addWidget(Grid1, 1);
    return table;
}

void TVlozeniDatExcel::connectHandlers()
{
    // Wraps a member handler so that it is ignored while m_busy is up and otherwise runs inside
    // plat::Application().Guard. The navigation buttons below are not wrapped.
    auto guarded = [this](void (TVlozeniDatExcel::*handler)()) {
        return [this, handler] {
            if (!m_busy)
                plat::Application().Guard([&] { (this->*handler)(); });
        };
    };
    connect(Tl_Vlozit, &QPushButton::clicked, this, guarded(&TVlozeniDatExcel::Tl_VlozitClick));
    connect(Tl_Konverze, &QPushButton::clicked, this, guarded(&TVlozeniDatExcel::Tl_KonverzeClick));
    connect(Tl_PrenosDat, &QPushButton::clicked, this, guarded(&TVlozeniDatExcel::Tl_PrenosDatClick));
    connect(Tl_Zacatek, &QPushButton::clicked, this, [this] { Grid1->SetRow(1); });
    connect(Tl_Vzad, &QPushButton::clicked, this, [this] {
        // Steps back only while the current row is below row 1 is false, that is, while it is
        // above row 1.
        if (Grid1->Row() > 1)
            Grid1->SetRow(Grid1->Row() - 1);
    });
    connect(Tl_Vpred, &QPushButton::clicked, this, [this] {
        // Steps forward only while the current row is before the last data row, RowCount() - 1.
        if (Grid1->Row() < Grid1->RowCount() - 1)
            Grid1->SetRow(Grid1->Row() + 1);
    });
    // Jumps to the last data row; on a grid with one data row this is row 1.
    connect(Tl_Konec, &QPushButton::clicked, this, [this] { Grid1->SetRow(Grid1->RowCount() - 1); });
    // Grid1Click
    connect(Grid1, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_busy)
            AktualizovatPocitadlo();
    });
}

TVlozeniDatExcel::~TVlozeniDatExcel() = default;

void TVlozeniDatExcel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The text is what the form wants first: it opens in the memo, where
    // Ctrl+V pastes.
    if (!m_shown) {
        m_shown = true;
        Memo1->setFocus();
    }
}

void TVlozeniDatExcel::Tl_VlozitClick()
{
    const QString text = plat::Services().ClipboardText();
    // An empty clipboard leaves the memo text unchanged.
    if (!text.isEmpty())
        Memo1->SetText(text);
}

void TVlozeniDatExcel::Tl_KonverzeClick()
{
    // One change: blank lines deleted one by one would leave undo records
    // that no longer match the text (and cost a pass per line).
    Memo1->KeepLines([](const QString& line) { return !trimmed(line).isEmpty(); });
    TPlainMemoLines& lines = Memo1->Lines();
    // If only blank lines were present, the grid and the page stay as they were.
    if (lines.Count() == 0) {
        ZpravaInfo(u8("Není žádný textový obsah."));
        return;
    }
    QStringList text;
    text.reserve(lines.Count());
    for (int i = 0; i < lines.Count(); ++i)
        text << lines.Strings(i);
    // The order matters: clear, fill, then rewrite the titles. Generated titles are rewritten too,
    // so "Pole 1" becomes "pole_1". After that the page switches and row 1 becomes current before
    // the counter is set.
    VymazatTabulku();
    NaplnitTabulku(text, ChBox_JeZahlavi->isChecked());
    UpravitZahlavi();
    PageControl1->setCurrentIndex(1);
    Grid1->setFocus();
    Grid1->SetRow(1);
    AktualizovatPocitadlo();
}

void TVlozeniDatExcel::VymazatTabulku()
{
    // clear() drops items and headers, and the zero counts drop every row and column. The two Set
    // calls then leave one empty data row and one data column with no row number, which
    // Tl_PrenosDatClick reads as an empty table.
    Grid1->clear();
    Grid1->setRowCount(0);
    Grid1->setColumnCount(0);
    Grid1->SetRowCount(2);
    Grid1->SetColCount(2);
    Grid1->SetCells(0, 0, {});
    La_Pocitadlo->setText(QStringLiteral("0 z 0"));
}

void TVlozeniDatExcel::NaplnitTabulku(const QStringList& lines, bool header)
{
    plat::THourglass hourglass;
    Busy busy(m_busy);
    const int first = header ? 0 : 1;
    // Painting is off while cells are written; the Restore guard turns it back on at every exit,
    // exceptions included.
    Grid1->setUpdatesEnabled(false);
    struct Restore {
        QWidget* w;
        ~Restore() { w->setUpdatesEnabled(true); }
    } restore{Grid1};
    // The row count includes the title row: 10 lines with a header give RowCount 10 and 9 data
    // rows, while without a header they give 11 and 10.
    Grid1->SetRowCount(int(lines.size()) + first);
    if (!header && !lines.isEmpty()) {
        // Generated titles cover only as many columns as the first line has; columns widened by
        // later, longer lines get no title.
        const QStringList titles = zd::BunkyRadku(lines.first());
        if (titles.size() + 1 > Grid1->ColCount())
            Grid1->SetColCount(int(titles.size()) + 1);
        for (int n = 1; n <= titles.size(); ++n)
            Grid1->SetCells(n, 0, QStringLiteral("Pole %1").arg(n));
    }
    for (int k = 0; k < lines.size(); ++k) {
        const QStringList items = zd::BunkyRadku(lines[k]);
        // The grid widens whenever a line has more cells than there are data columns, so it ends
        // as wide as the widest line.
        if (items.size() > Grid1->ColCount() - 1)
            Grid1->SetColCount(int(items.size()) + 1);
        const int row = k + first;
        for (int i = 0; i < items.size(); ++i)
            Grid1->SetCells(i + 1, row, items[i]);
        // Each row is numbered in its header. For the title row this writes "0" into the corner,
        // which the last line of the method clears.
        Grid1->SetCells(0, row, QString::number(row));
        // After every 256 lines, events are run so the window stays responsive. Busy keeps the
        // guarded buttons from re-entering meanwhile.
        if ((k + 1) % kLinesPerPump == 0)
            plat::Application().ProcessMessages();
    }
    Grid1->SetCells(0, 0, {});
}

void TVlozeniDatExcel::UpravitZahlavi()
{
    for (int c = 1; c < Grid1->ColCount(); ++c)
        Grid1->SetCells(c, 0, zd::UpravitTitulek(Grid1->Cells(c, 0)));
}

void TVlozeniDatExcel::AktualizovatPocitadlo()
{
    const int row = Grid1->Row();
    const int count = Grid1->RowCount();
    La_Pocitadlo->setText(QStringLiteral("%1 z %2").arg(row).arg(count));
    // The buttons are enabled only with at least two data rows (count > 2): back and first when
    // above row 1, forward and last when before the last data row.
    Tl_Zacatek->setEnabled(row > 1 && count > 2);
    Tl_Vzad->setEnabled(row > 1 && count > 2);
    Tl_Vpred->setEnabled(row + 1 < count && count > 2);
    Tl_Konec->setEnabled(row + 1 < count && count > 2);
}

QString TVlozeniDatExcel::KontrolaRadku(int row) const
{
    // Only grid column 1 is checked; the other columns are transferred whatever their length.
    const QString code = Grid1->Cells(1, row);
    if (plat::CharacterCount(code) > kFieldSize)
        return u8("Výraz v poli 1 přesahuje povolený počet znaků.");
    return {};
}

void TVlozeniDatExcel::Tl_PrenosDatClick()
{
    // Only a grid left by VymazatTabulku has an empty row number, since NaplnitTabulku numbers
    // every row it writes.
    if (Grid1->Cells(0, Grid1->Row()).isEmpty()) {
        ZpravaInfo(u8("Tabulka je prázdná..."));
        return;
    }
    QStringList errors;
    {
        plat::THourglass hourglass;
        // Every row is checked before anything is shown, so all errors are listed together.
        for (int r = 1; r < Grid1->RowCount(); ++r) {
            QString error = KontrolaRadku(r);
            if (error.isEmpty())
                continue;
            // The trailing full stop is dropped, so a line reads like "Chyba v položce 3  Výraz v
            // poli 1 přesahuje povolený počet znaků".
            if (error.endsWith(u'.'))
                error.chop(1);
            errors << QStringLiteral("Chyba v položce %1  ").arg(r) + error;
        }
    }
    if (!errors.isEmpty()) {
        // If any row fails, the error list is shown and no record is appended.
        TextoveOknoParam(u8("Výpis chyb"), errors.join(QStringLiteral("\r\n")), 850, 650, false, 0, true, false);
        return;
    }

    plat::TClientDataSet& table = *m_hlavni->ClientDataSet1;
    const int kod = table.FieldIndex(QStringLiteral("kod"));
    std::vector<zd::TZaznam> records;
    records.reserve(size_t(Grid1->RowCount()));
    std::vector<int> rows;
    for (int r = 1; r < Grid1->RowCount(); ++r) {
        // Each record has one slot per table field. Grid column 1 goes to "kod" and columns 2 to 5
        // go to "pole1" to "pole4"; a field name the table lacks (index below 0) is skipped.
        zd::TZaznam record(table.FieldCount());
        for (int c = 0; c < kDataColumns; ++c) {
            const int field = c == 0 ? kod : table.FieldIndex(QStringLiteral("pole%1").arg(c));
            if (field >= 0)
                record[field] = Grid1->Cells(c + 1, r);
        }
        records.push_back(std::move(record));
        // rows holds the grid row number of each record, in the same order as records.
        rows.push_back(r);
    }
    {
        plat::THourglass hourglass;
        zd::TPridavaniZaznamu adding(m_hlavni);
        zd::PripojitZaznamy(table, records, rows);
        // The save action is enabled after the append.
        m_hlavni->Akce_UlozitSoubor->setEnabled(true);
    }
    ZpravaInfo(u8("Vložení položek do příkazu je ukončeno."));
}

// The form lives on the stack, so it is destroyed as soon as the modal run returns.
void ShowVlozeniDatExcel(THlavni* hlavni)
{
    TVlozeniDatExcel form(hlavni);
    plat::ExecModal(form);
}
