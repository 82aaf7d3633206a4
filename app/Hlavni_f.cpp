/*
 * The main window: a grid over one table, ClientDataSet1, with menus, a toolbar and a status
 * panel, all driven by QActions built from the kActions table. The constructor builds the actions,
 * menus, toolbar, grid and status panel in that order and only then ties DataSource1 to the table;
 * each data change reaches DataSource1DataChange, which refreshes the record counter, the enabled
 * actions, the number column and the grid's current row. Grid and table follow each other's
 * current row, with m_syncing stopping the echo. File actions pass through closeTable and
 * askBeforeWritingOver, so unsaved changes are written back, saved as a copy or kept before
 * another file is opened or the window closes.
 */
#include "Hlavni_f.h"

#include "Application.h"
#include "ChangedFile.h"
#include "ClientDataSet.h"
#include "CodePage.h"
#include "DBGridModel.h"
#include "Dialogy.h"
#include "Exceptions.h"
#include "Files.h"
#include "FiltrZaznamu_f.h"
#include "Generator_f.h"
#include "Hledat_f.h"
#include "Sestavy_f.h"
#include "ImportDat.h"
#include "IniFiles.h"
#include "Konfig_f.h"
#include "NovyEdit_f.h"
#include "Obrazky.h"
#include "Services.h"
#include "TextBox.h"
#include "SysUtils.h"
#include "VlozeniDatExcel_f.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

// The single main window: set by its constructor, cleared by its destructor when it still points
// to it.
THlavni* Hlavni = nullptr;

namespace {

// Addresses of the help links (ours to choose).
constexpr const char* kHomePage = "https://www.sorvamet.cz/";
// The help actions open these pages through zd::OtevritStranku.
constexpr const char* kOnlineHelp = "https://www.sorvamet.cz/napoveda/";
constexpr const char* kReportManual = "https://www.sorvamet.cz/napoveda/tiskovy-modul/";

// Both texts appear only in the about box.
constexpr const char* kBuildDate = "2021-07-10";
constexpr const char* kReportModule = "ZD02  ZD02 2018-06-06";

// Client size at start and at least; the constructor adds the menu bar's height.
constexpr int kClientWidth = 734;
constexpr int kClientHeight = 521;
// Starting widths of the six columns; the first is also the least width of the number column.
constexpr int kColumnWidths[] = {40, 150, 140, 120, 120, 120};

// The first filter serves the new and save-as dialogs, the second the open dialog.
const char* const kDataFilter = "Databáze pro čárové kódy (*.xml)|*.xml";
const char* const kOpenFilter = "Databáze čárových kódů (*.xml)|*.xml";

QString u8(const char* s) { return QString::fromUtf8(s); }

// One row of kActions: the member to fill, the object name the menus and toolbar look it up by,
// the menu group, caption, tooltip, shortcut text, fallback style icon and handler.
struct ActionDef {
    QAction* THlavni::*member;
    const char* name;
    const char* category;
    const char* caption;
    const char* hint; // nullptr: none
    const char* shortcut;
    QStyle::StandardPixmap icon;
    void (THlavni::*execute)();
};

// The actions of the program: name, menu, caption, hint, shortcut, image, handler.
const ActionDef kActions[] = {
    {&THlavni::Akce_Novy, "Akce_Novy", "Soubor", "Nový soubor", "Vytvořit nový soubor", "Ctrl+N",
     QStyle::SP_FileIcon, &THlavni::Akce_NovyExecute},
    {&THlavni::Akce_Otevrit, "Akce_Otevrit", "Soubor", "Otevřít soubor", "Otevřít soubor", "Ctrl+O",
     QStyle::SP_DialogOpenButton, &THlavni::Akce_OtevritExecute},
    {&THlavni::Akce_UlozitSoubor, "Akce_UlozitSoubor", "Soubor", "Uložit soubor", "Uložit soubor", "Ctrl+S",
     QStyle::SP_DialogSaveButton, &THlavni::Akce_UlozitSouborExecute},
    {&THlavni::Akce_UlozitJako, "Akce_UlozitJako", "Soubor", "Uložit jako...", "Uložit soubor jako...",
     "Ctrl+Shift+S", QStyle::SP_DriveFDIcon, &THlavni::Akce_UlozitJakoExecute},
    {&THlavni::Akce_ImportDat, "Akce_ImportDat", "Soubor", "Import databáze", "Import databáze", "",
     QStyle::SP_ArrowDown, &THlavni::Akce_ImportDatExecute},
    {&THlavni::Akce_VlozeniDatExcel, "Akce_VlozeniDatExcel", "Soubor", "Vložení dat MS Excel",
     "Vložení dat MS Excel", "", QStyle::SP_FileDialogListView, &THlavni::Akce_VlozeniDatExcelExecute},
    {&THlavni::Akce_Zavrit, "Akce_Zavrit", "Soubor", "Zavřít soubor", "Zavřít soubor", "Ctrl+W",
     QStyle::SP_DialogCloseButton, &THlavni::Akce_ZavritExecute},
    {&THlavni::Akce_Sestavy, "Akce_Sestavy", "Soubor", "Tisk", "Tisk", "Ctrl+P", QStyle::SP_ComputerIcon,
     &THlavni::Akce_SestavyExecute},
    {&THlavni::Akce_Konec, "Akce_Konec", "Soubor", "Konec", "Ukončení programu", "Ctrl+Q",
     QStyle::SP_TitleBarCloseButton, &THlavni::Akce_KonecExecute},
    {&THlavni::Akce_Kopirovat, "Akce_Kopirovat", "Upravy", "Kopírovat kód", "Kopírovat kód", "Ctrl+C",
     QStyle::SP_FileDialogContentsView, &THlavni::Akce_KopirovatExecute},
    {&THlavni::Akce_KopirovatZaznam, "Akce_KopirovatZaznam", "Upravy", "Kopírovat text záznamu",
     "Kopírovat text celého záznamu do schránky", "Ctrl+Shift+C", QStyle::SP_FileDialogDetailedView,
     &THlavni::Akce_KopirovatZaznamExecute},
    {&THlavni::Akce_HledatZaznam, "Akce_HledatZaznam", "Upravy", "Hledat", "Hledat", "Ctrl+F",
     QStyle::SP_FileDialogInfoView, &THlavni::Akce_HledatZaznamExecute},
    {&THlavni::Akce_HledatZaznamDalsi, "Akce_HledatZaznamDalsi", "Upravy", "Hledat další", "Hledat další", "F3",
     QStyle::SP_FileDialogToParent, &THlavni::Akce_HledatZaznamDalsiExecute},
    {&THlavni::Akce_PrejitNaZaznam, "Akce_PrejitNaZaznam", "Upravy", "Přejít na záznam ...",
     "Přejít na záznam ...", "Ctrl+G", QStyle::SP_ArrowRight, &THlavni::Akce_PrejitNaZaznamExecute},
    {&THlavni::Akce_Filtr, "Akce_Filtr", "Data", "Filtr", "Filtr", "", QStyle::SP_FileDialogListView,
     &THlavni::Akce_FiltrExecute},
    {&THlavni::Akce_ZrusitFiltr, "Akce_ZrusitFiltr", "Data", "Zrušit filtr", "Zrušit filtr", "",
     QStyle::SP_DialogResetButton, &THlavni::Akce_ZrusitFiltrExecute},
    {&THlavni::Akce_NovyZaznam, "Akce_NovyZaznam", "Data", "Nový záznam", "Nový záznam", "Ins",
     QStyle::SP_FileDialogNewFolder, &THlavni::Akce_NovyZaznamExecute},
    {&THlavni::Akce_EditZaznamu, "Akce_EditZaznamu", "Data", "Editovat záznam", "Editovat záznam", "Shift+Ins",
     QStyle::SP_FileDialogStart, &THlavni::Akce_EditZaznamuExecute},
    {&THlavni::Akce_OdstranitZaznam, "Akce_OdstranitZaznam", "Data", "Odstranit záznam", "Odstranit záznam",
     "Shift+Del", QStyle::SP_TrashIcon, &THlavni::Akce_OdstranitZaznamExecute},
    {&THlavni::Akce_Generator, "Akce_Generator", "Data", "Generování kódů", "Generování kódů", "",
     QStyle::SP_BrowserReload, &THlavni::Akce_GeneratorExecute},
    {&THlavni::Akce_PrvniZaznam, "Akce_PrvniZaznam", "Data", "První záznam", "První záznam", "",
     QStyle::SP_MediaSkipBackward, &THlavni::Akce_PrvniZaznamExecute},
    {&THlavni::Akce_PredchazejiciZaznam, "Akce_PredchazejiciZaznam", "Data", "Předcházející záznam",
     "Předcházející záznam", "", QStyle::SP_MediaSeekBackward, &THlavni::Akce_PredchazejiciZaznamExecute},
    {&THlavni::Akce_NasledujiciZaznam, "Akce_NasledujiciZaznam", "Data", "Následující záznam",
     "Následující záznam", "", QStyle::SP_MediaSeekForward, &THlavni::Akce_NasledujiciZaznamExecute},
    {&THlavni::Akce_PosledniZaznam, "Akce_PosledniZaznam", "Data", "Poslední záznam", "Poslední záznam", "",
     QStyle::SP_MediaSkipForward, &THlavni::Akce_PosledniZaznamExecute},
    {&THlavni::Akce_Konfig, "Akce_Konfig", "Nastroje", "Konfigurace", "Konfigurace", "",
     QStyle::SP_FileDialogDetailedView, &THlavni::Akce_KonfigExecute},
    {&THlavni::Akce_Domu, "Akce_Domu", "Napoveda", "Sorvamet Pro - domovská stránka",
     "Sorvamet Pro - domovská stránka", "", QStyle::SP_DirHomeIcon, &THlavni::Akce_DomuExecute},
    {&THlavni::Akce_Napoveda, "Akce_Napoveda", "Napoveda", "Nápověda (on-line)", "Nápověda", "F1",
     QStyle::SP_DialogHelpButton, &THlavni::Akce_NapovedaExecute},
    {&THlavni::Akce_FR, "Akce_FR", "Napoveda", "Dokumentace k tiskovému modulu  (on-line)", nullptr, "",
     QStyle::SP_FileLinkIcon, &THlavni::Akce_FRExecute},
    {&THlavni::Akce_OProgramu, "Akce_OProgramu", "Napoveda", "O programu", "O programu", "",
     QStyle::SP_MessageBoxInformation, &THlavni::Akce_OProgramuExecute},
};

struct MenuDef {
    const char* name;
    const char* title;
    const char* items; // action names, '-' a separator, blank-separated
};

// Menus in menu-bar order; each item names an action by its object name.
const MenuDef kMenus[] = {
    {"HMenu_Soubor", "&Soubor",
     "Akce_Novy Akce_Otevrit - Akce_UlozitSoubor Akce_UlozitJako Akce_ImportDat Akce_VlozeniDatExcel - "
     "Akce_Zavrit - Akce_Sestavy - Akce_Konec"},
    {"HMenu_Upravy", "Ú&pravy",
     "Akce_Kopirovat Akce_KopirovatZaznam - Akce_HledatZaznam Akce_HledatZaznamDalsi Akce_PrejitNaZaznam"},
    {"HMenu_Data", "&Data",
     "Akce_Filtr Akce_ZrusitFiltr - Akce_NovyZaznam Akce_EditZaznamu Akce_OdstranitZaznam - Akce_Generator - "
     "Akce_PrvniZaznam Akce_PredchazejiciZaznam Akce_NasledujiciZaznam Akce_PosledniZaznam"},
    {"HMenu_Nastroje", "&Nástroje", "Akce_Konfig"},
    {"HMenu_Napoveda", "Nápo&věda", "Akce_Domu Akce_Napoveda Akce_FR - Akce_OProgramu"},
};

// Same format as a menu's items.
const char* const kToolBar =
    "Akce_Konec - Akce_Novy Akce_Otevrit Akce_UlozitSoubor Akce_Zavrit - Akce_Sestavy - Akce_Kopirovat "
    "Akce_HledatZaznam - Akce_Filtr Akce_ZrusitFiltr - Akce_NovyZaznam Akce_EditZaznamu Akce_OdstranitZaznam - "
    "Akce_Generator - Akce_PrvniZaznam Akce_PredchazejiciZaznam Akce_NasledujiciZaznam Akce_PosledniZaznam - "
    "Akce_Konfig - Akce_Napoveda";

// "A - B": the id range of a filter.
bool rozsahId(const QString& text, qint64& from, qint64& to)
{
    // Only space, dash, space separates the bounds: "10 - 20" gives 10 and 20, while "10-20" or a
    // bound that is not a whole number gives false. The order is not checked, so a from above to
    // leaves no id inside.
    const qsizetype dash = text.indexOf(QLatin1String(" - "));
    if (dash < 0)
        return false;
    bool okFrom = false, okTo = false;
    from = text.left(dash).trimmed().toLongLong(&okFrom);
    to = text.mid(dash + 3).trimmed().toLongLong(&okTo);
    return okFrom && okTo;
}

} // namespace

// ------------------------------------------------------------ creation

THlavni::THlavni(const QString& programFolder, QWidget* parent) : QMainWindow(parent)
{
    // Set first, so the global already points here while the window is being built.
    Hlavni = this;
    plat::EndLineTextsAtNul();
    setObjectName(QStringLiteral("Hlavni"));
    setWindowTitle(QStringLiteral("Sorvamet Pro"));

    // Created without a parent; the destructor deletes it by hand after the model and the data
    // source that refer to it.
    ClientDataSet1 = new plat::TClientDataSet(nullptr);
    ClientDataSet1->SetName(QStringLiteral("ClientDataSet1"));
    // Filtering asks ClientDataSet1FilterRecord of this window about each record.
    ClientDataSet1->OnFilterRecord =
        plat::TFilterRecordEvent::bind<&THlavni::ClientDataSet1FilterRecord>(this);

    // The actions must exist before the menu and toolbar look them up by name, and the grid before
    // the status panel, which adds itself to the grid's layout.
    createActions();
    createMenu();
    createToolBar();
    createGrid(); // the grid's link comes first, so it has its rows before the handlers run
    createStatusPanel();

    DataSource1 = new plat::TDataSource(nullptr);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->OnDataChange = plat::TDataChangeEvent::bind<&THlavni::DataSource1DataChange>(this);
    DataSource1->OnUpdateData = plat::TNotifyEvent::bind<&THlavni::DataSource1UpdateData>(this);
    // Tied to the table last, so the first data-change call finds the grid, model and status
    // labels in place.
    DataSource1->SetDataSet(ClientDataSet1);

    if (plat::HasServices())
        plat::Services().SetMainWindow(this);

    // FormCreate
    AdresarProgramu = plat::IncludeTrailingPathDelimiter(
        programFolder.isEmpty() ? plat::Application().ProgramFolder() : programFolder);
    // The table is still closed here, so the actions start as for no open file.
    readSettings();
    AktualizovatAkce();

    // Keeps the client area at least 734 by 521 below the menu bar; the window is then centred on
    // the primary screen.
    const int menuHeight = menuBar()->sizeHint().height();
    setMinimumSize(kClientWidth, kClientHeight + menuHeight);
    resize(kClientWidth, kClientHeight + menuHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

THlavni::~THlavni()
{
    // The table goes with the window; unsaved data is written back on the way.
    plat::Application().Guard([this] { ClientDataSet1->Close(); });
    // Close writes unsaved data back inside Guard; this line then shuts the table in any case,
    // also when that write-back raised.
    ClientDataSet1->CloseWithoutWriteBack();
    delete DataSource1;
    // The grid lets go of the model before the model, and then the table, are deleted.
    DBGrid1->setModel(nullptr);
    delete GridModel;
    delete ClientDataSet1;
    if (Hlavni == this)
        Hlavni = nullptr;
}

void THlavni::createActions()
{
    for (const ActionDef& def : kActions) {
        // A picture from zd::ObrazekAkce wins; the style's standard icon is only the fallback.
        QIcon icon = zd::ObrazekAkce(QString::fromLatin1(def.name));
        if (icon.isNull())
            icon = style()->standardIcon(def.icon);
        auto* action = new QAction(icon, u8(def.caption), this);
        action->setObjectName(QString::fromLatin1(def.name));
        action->setProperty("category", QString::fromLatin1(def.category));
        if (def.hint) {
            action->setToolTip(u8(def.hint));
            action->setProperty("hint", u8(def.hint));
        }
        // An empty shortcut text leaves the action without a shortcut.
        if (*def.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(def.shortcut)));
        // Each action is also added to the window below, so its shortcut works anywhere in the
        // window, also for actions in no menu or toolbar.
        action->setShortcutContext(Qt::WindowShortcut);
        const auto execute = def.execute;
        // Each trigger runs its handler inside plat::Application().Guard.
        connect(action, &QAction::triggered, this,
                [this, execute] { plat::Application().Guard([this, execute] { (this->*execute)(); }); });
        this->*def.member = action;
        addAction(action);
    }
}

void THlavni::createMenu()
{
    for (const MenuDef& def : kMenus) {
        QMenu* menu = menuBar()->addMenu(u8(def.title));
        menu->setObjectName(QString::fromLatin1(def.name));
        // Items are found among the window's direct children by object name, so the names here
        // must match those in kActions exactly.
        for (const QString& item : QString::fromLatin1(def.items).split(u' ', Qt::SkipEmptyParts)) {
            if (item == QLatin1String("-"))
                menu->addSeparator();
            else
                menu->addAction(findChild<QAction*>(item, Qt::FindDirectChildrenOnly));
        }
    }
}

void THlavni::createToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFixedHeight(30);
    ToolBar1->setIconSize(QSize(16, 16));
    // Filled from kToolBar the same way as the menus.
    for (const QString& item : QString::fromLatin1(kToolBar).split(u' ', Qt::SkipEmptyParts)) {
        if (item == QLatin1String("-"))
            ToolBar1->addSeparator();
        else
            ToolBar1->addAction(findChild<QAction*>(item, Qt::FindDirectChildrenOnly));
    }
}

void THlavni::createGrid()
{
    // The grid sits in a vertical layout without margins or spacing; createStatusPanel adds the
    // panel below it.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    DBGrid1 = new QTableView(central);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    GridModel = new plat::TDBGridModel(ClientDataSet1);
    // While the model follows the table, the grid moves its current row on
    // its own; that must not move the table. Connected before the view's
    // selection model, so the flag is up before that model reacts.
    auto hold = [this] { m_syncing = true; };
    auto release = [this] { m_syncing = false; };
    connect(GridModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, hold);
    connect(GridModel, &QAbstractItemModel::rowsRemoved, this, release);
    connect(GridModel, &QAbstractItemModel::rowsAboutToBeInserted, this, hold);
    connect(GridModel, &QAbstractItemModel::rowsInserted, this, release);
    connect(GridModel, &QAbstractItemModel::modelAboutToBeReset, this, hold);
    connect(GridModel, &QAbstractItemModel::modelReset, this, release);
    DBGrid1->setModel(GridModel);
    // Read-only, one whole row selected at a time; editing goes through the edit action.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setShowGrid(true);
    DBGrid1->setTabKeyNavigation(true);
    DBGrid1->setAlternatingRowColors(false);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    // The rows keep one height: the indicator column has no row edges to
    // drag or double-click, and a row's indicator takes its row also next
    // to the line between two rows (see eventFilter).
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A narrow indicator column of 14 pixels.
    DBGrid1->verticalHeader()->setFixedWidth(14);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    layout->addWidget(DBGrid1, 1);

    // Only a valid current index moves the table, and gridRowChanged ignores it while m_syncing is
    // up.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    gridRowChanged(current.row());
            });
    // A double click anywhere in the grid edits: on a row or below the rows,
    // on a title or a row's indicator, on the corner. A double click on a
    // title's edge keeps its meaning of fitting the column to its texts.
    DBGrid1->viewport()->installEventFilter(this);
    // The view's direct button child is the corner button; it gets the filter only when found.
    m_gridCorner = DBGrid1->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (m_gridCorner)
        m_gridCorner->installEventFilter(this);
    for (QHeaderView* header : {DBGrid1->horizontalHeader(), DBGrid1->verticalHeader()}) {
        // A double click on a section of either header edits, through DBGrid1DblClick.
        connect(header, &QHeaderView::sectionDoubleClicked, this, [this] { DBGrid1DblClick(); });
        // The header viewports are filtered for presses on row indicators and for double clicks
        // with other buttons.
        header->viewport()->installEventFilter(this);
    }
    setCentralWidget(central);
}

void THlavni::createStatusPanel()
{
    // Parented to the central widget and added at the end of its layout, below the grid.
    SpodniNastrojPanel = new QFrame(centralWidget());
    SpodniNastrojPanel->setObjectName(QStringLiteral("SpodniNastrojPanel"));
    SpodniNastrojPanel->setFixedHeight(23);
    auto* layout = new QHBoxLayout(SpodniNastrojPanel);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->setSpacing(6);

    // Sunken label with an optional tooltip; a minimum width is set only when width is positive.
    auto sunken = [this](const char* name, const QString& text, const char* hint, int width) {
        auto* label = new QLabel(text, SpodniNastrojPanel);
        label->setObjectName(QString::fromLatin1(name));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        if (hint)
            label->setToolTip(u8(hint));
        if (width > 0)
            label->setMinimumWidth(width);
        return label;
    };
    layout->addWidget(new QLabel(u8("Záznam :"), SpodniNastrojPanel));
    CisloZaznamu = sunken("CisloZaznamu", QStringLiteral("0"), "Pozice aktuálního záznamu", 90);
    layout->addWidget(CisloZaznamu);
    ParametrFiltru = sunken("ParametrFiltru", u8("Filtr : není zadán"), "Parametr filtru", 170);
    layout->addWidget(ParametrFiltru);
    layout->addWidget(new QLabel(u8("Soubor :"), SpodniNastrojPanel));
    OtevrenySoubor = sunken("OtevrenySoubor", NeniOtevren(), nullptr, 0);
    // The file name label takes the remaining width.
    layout->addWidget(OtevrenySoubor, 1);
    static_cast<QVBoxLayout*>(centralWidget()->layout())->addWidget(SpodniNastrojPanel);
}

void THlavni::readSettings()
{
    // A missing key takes the default given with it.
    plat::TIniFile ini(SouborNastaveni(*this));
    const QString section = QStringLiteral("Nastaveni");
    MaxDelka = ini.ReadInteger(section, QStringLiteral("MaxDelka"), 8);
    PouzeCisla = ini.ReadBool(section, QStringLiteral("PouzeCisla"), true);
    Popiska_kod = ini.ReadString(section, QStringLiteral("Popiska_kod"), u8("Kód"));
    Popiska_pole1 = ini.ReadString(section, QStringLiteral("Popiska_pole1"), QStringLiteral("Pole 1"));
    Popiska_pole2 = ini.ReadString(section, QStringLiteral("Popiska_pole2"), QStringLiteral("Pole 2"));
    Popiska_pole3 = ini.ReadString(section, QStringLiteral("Popiska_pole3"), QStringLiteral("Pole 3"));
    Popiska_pole4 = ini.ReadString(section, QStringLiteral("Popiska_pole4"), QStringLiteral("Pole 4"));
}

// Status text while no file is open; Akce_UlozitSouborExecute takes the label's text as the path,
// so this text then stands in the path's place.
QString THlavni::NeniOtevren() { return QString::fromUtf8("není otevřen"); }

// ------------------------------------------------------------ state of the actions

void THlavni::AktualizovatAkce()
{
    const bool open = ClientDataSet1->Active();
    Akce_Novy->setEnabled(!open);
    Akce_Otevrit->setEnabled(!open);
    // Saving is only ever switched off in this method; it is switched on by the code that changes
    // data.
    if (!open)
        Akce_UlozitSoubor->setEnabled(false);
    // Only the listed actions change here; exit, configuration and the help actions are left as
    // they are.
    for (QAction* a : {Akce_UlozitJako, Akce_ImportDat, Akce_VlozeniDatExcel, Akce_Zavrit, Akce_Sestavy,
                       Akce_Kopirovat, Akce_KopirovatZaznam, Akce_HledatZaznam, Akce_PrejitNaZaznam,
                       Akce_Generator, Akce_Filtr, Akce_ZrusitFiltr, Akce_NovyZaznam})
        a->setEnabled(open);
    // Find next needs a remembered search text.
    Akce_HledatZaznamDalsi->setEnabled(open && !HledanyVyraz.isEmpty());
    const int n = ClientDataSet1->RecordCount();
    const int p = ClientDataSet1->RecNo();
    Akce_EditZaznamu->setEnabled(open && n > 0);
    Akce_OdstranitZaznam->setEnabled(Akce_EditZaznamu->isEnabled());
    // RecNo counts from 1. Example: on record 1 of 3, first and previous are off and next and last
    // on; on record 3 of 3 it is the other way round.
    Akce_PrvniZaznam->setEnabled(open && p > 1);
    Akce_PredchazejiciZaznam->setEnabled(open && p > 1);
    Akce_PosledniZaznam->setEnabled(open && p >= 0 && p < n);
    Akce_NasledujiciZaznam->setEnabled(open && p >= 0 && p < n);
}

// ------------------------------------------------------------ table events

void THlavni::DataSource1DataChange(plat::TObject*, plat::TField*)
{
    // Shows position and count, e.g. "2 z 10".
    CisloZaznamu->setText(QStringLiteral("%1 z %2").arg(ClientDataSet1->RecNo()).arg(ClientDataSet1->RecordCount()));
    AktualizovatAkce();
    // The number column may need widening after an append; then the grid moves to the table's
    // current record.
    widenNumberColumn();
    syncGridToTable();
}

// Any data update through the data source leaves changes to save.
void THlavni::DataSource1UpdateData(plat::TObject*) { Akce_UlozitSoubor->setEnabled(true); }

void THlavni::ClientDataSet1FilterRecord(plat::TClientDataSet* DataSet, bool& Accept)
{
    // FiltrPole 0 filters on the id range in FiltrVyraz; any other index on a case-insensitive
    // part of that field's text.
    if (FiltrPole != 0) {
        // An index past the last field returns without touching Accept, so the record keeps the
        // value the table passed in.
        if (FiltrPole >= DataSet->FieldCount())
            return;
        Accept = plat::AnsiLowerCase(DataSet->Fields(FiltrPole).AsString()).contains(plat::AnsiLowerCase(FiltrVyraz));
        return;
    }
    qint64 from = 0, to = 0;
    bool ok = false;
    const qint64 id = DataSet->Fields(0).AsString().toLongLong(&ok);
    // An id that is not a whole number, or a FiltrVyraz without a valid range, rejects the record;
    // "10 - 20" keeps ids 10 to 20 inclusive.
    Accept = ok && rozsahId(FiltrVyraz, from, to) && from <= id && id <= to;
}

// Edits only while the action is enabled, so a double click with no file or no records does
// nothing.
void THlavni::DBGrid1DblClick()
{
    if (Akce_EditZaznamu->isEnabled())
        Akce_EditZaznamu->trigger();
}

bool THlavni::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && DBGrid1 && watched == DBGrid1->verticalHeader()->viewport()
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A header takes no press next to a section's edge, where its
        // sizing grips would be: the row indicators have none, and take
        // their row there as well.
        const int row = DBGrid1->verticalHeader()->logicalIndexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // The row is -1 when the press is below the last row.
        if (row >= 0)
            DBGrid1->selectRow(row);
        // The press goes on to the header as well.
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick && DBGrid1) {
        const bool left = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        // Left double clicks on the cells, the empty area below the rows or the corner edit and
        // are eaten; other buttons pass on.
        if (watched == DBGrid1->viewport() || (m_gridCorner && watched == m_gridCorner)) {
            if (left)
                DBGrid1DblClick();
            return left;
        }
        // The titles edit by a left double click only, as the rows do.
        if (!left
            && (watched == DBGrid1->horizontalHeader()->viewport() || watched == DBGrid1->verticalHeader()->viewport()))
            return true;
    }
    // A left double click on a header passes on, so sectionDoubleClicked and the fitting of a
    // column on its edge keep working.
    return QMainWindow::eventFilter(watched, event);
}

void THlavni::syncGridToTable()
{
    if (m_syncing)
        return;
    const int row = ClientDataSet1->RecNo() - 1;
    const QModelIndex current = DBGrid1->currentIndex();
    // Nothing moves when the record lies outside the model's rows or the grid is already on it.
    if (row < 0 || row >= GridModel->rowCount() || (current.isValid() && current.row() == row))
        return;
    // The flag stops the grid's currentRowChanged from moving the table back.
    m_syncing = true;
    // Keeps the current column, or column 0 when there is none, and scrolls the row into view.
    DBGrid1->setCurrentIndex(GridModel->index(row, std::max(current.column(), 0)));
    DBGrid1->scrollTo(DBGrid1->currentIndex());
    m_syncing = false;
}

void THlavni::gridRowChanged(int row)
{
    // Only while browsing an open table, so a record being edited or appended is not left; rows
    // count from 0, RecNo from 1.
    if (m_syncing || !ClientDataSet1->Active() || ClientDataSet1->State() != plat::dsBrowse)
        return;
    if (row + 1 == ClientDataSet1->RecNo() || row >= ClientDataSet1->RecordCount())
        return;
    m_syncing = true;
    // The flag keeps the grid from being moved back while the table moves.
    plat::Application().Guard([&] { ClientDataSet1->SetRecNo(row + 1); });
    m_syncing = false;
    // Called with the flag down, so the counter and actions follow and the grid lines up with
    // whatever record the table ended on, also when the move raised inside Guard.
    DataSource1DataChange(nullptr, nullptr);
}

// ------------------------------------------------------------ files

void THlavni::NastavitSirkyPoli()
{
    // Only as many columns as both the width table and the model have.
    for (int i = 0; i < int(std::size(kColumnWidths)) && i < GridModel->columnCount(); ++i)
        DBGrid1->setColumnWidth(i, kColumnWidths[i]);
    widenNumberColumn();
}

// Every record number of the table shows whole: the number column grows to
// the digits of the largest number the table has given (its next id less
// one, never less than the record count) in the grid's font, the cell's text
// margins and grid line included. It never shrinks here: a width the user
// chose stays.
void THlavni::widenNumberColumn()
{
    if (!ClientDataSet1->Active() || GridModel->columnCount() == 0)
        return;
    // Example: a next id of 1000 gives 999, three digits; an empty table with the first id still
    // to give gives at least 1, one digit.
    const qint64 largest = std::max<qint64>({ClientDataSet1->AutoIncValue() - 1, ClientDataSet1->RecordCount(), 1});
    const int digits = int(QString::number(largest).size());
    // Nothing to do when the digit count is as before and the column is still at least the
    // computed width.
    if (digits == m_numberDigits && DBGrid1->columnWidth(0) >= m_numberWidth)
        return;
    const QFontMetrics metrics(DBGrid1->font());
    int digitWidth = 0;
    // The widest digit is taken, so any number of that length fits.
    for (char c = '0'; c <= '9'; ++c)
        digitWidth = std::max(digitWidth, metrics.horizontalAdvance(QLatin1Char(c)));
    const int textMargin = DBGrid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, DBGrid1) + 1;
    const int gridLine = DBGrid1->showGrid() ? 1 : 0;
    m_numberDigits = digits;
    // Example: with digits 8 pixels wide, a text margin of 2 and the grid line, three digits need
    // 3 × 8 + 4 + 1 = 29, so the starting 40 pixels stay.
    m_numberWidth = std::max(kColumnWidths[0], digits * digitWidth + 2 * textMargin + gridLine);
    if (DBGrid1->columnWidth(0) < m_numberWidth)
        DBGrid1->setColumnWidth(0, m_numberWidth);
}

// The first title belongs to the number column; the others come from the settings.
void THlavni::applyColumnTitles()
{
    GridModel->SetColumnTitles(
        {QString::fromUtf8("č."), Popiska_kod, Popiska_pole1, Popiska_pole2, Popiska_pole3, Popiska_pole4});
}

// True when the table is closed or was not open; false when the user keeps it. Only a modified
// table asks first.
bool THlavni::closeTable()
{
    if (ClientDataSet1->Active() && ClientDataSet1->Modified()) {
        switch (askBeforeWritingOver()) {
        case WriteOver::Go: break;
        case WriteOver::SavedElsewhere:
            // Its records are in the copy; the other program's file stays.
            ClientDataSet1->CloseWithoutWriteBack();
            return true;
        case WriteOver::Stopped: return false;
        }
    }
    // A failed write-back raises and leaves the table open: nothing is lost.
    ClientDataSet1->Close();
    return true;
}

THlavni::WriteOver THlavni::askBeforeWritingOver()
{
    // Overwrite goes ahead, save-as writes a copy through saveCopy and stops when that copy is not
    // written, and cancelling stops.
    switch (plat::AskOverwriteChanged(ClientDataSet1->FileName(), ClientDataSet1->DiskStamp())) {
    case plat::TOverwriteChoice::Overwrite: return WriteOver::Go;
    case plat::TOverwriteChoice::SaveAs: return saveCopy() ? WriteOver::SavedElsewhere : WriteOver::Stopped;
    case plat::TOverwriteChoice::Cancel: break;
    }
    return WriteOver::Stopped;
}

void THlavni::OtevritSoubor(const QString& path)
{
    // When the user keeps the current file, nothing changes.
    if (!closeTable())
        return;
    ClientDataSet1->SetFileName(path);
    try {
        ClientDataSet1->Open();
    } catch (...) {
        // Nothing is open now, whatever was shown before.
        OtevrenySoubor->setText(NeniOtevren());
        AktualizovatAkce();
        throw;
    }
    // Widths and titles are applied after opening, once the model has its columns; saving starts
    // off since nothing has changed yet.
    NastavitSirkyPoli();
    applyColumnTitles();
    OtevrenySoubor->setText(path);
    AktualizovatAkce();
    Akce_UlozitSoubor->setEnabled(false);
}

// Asks for a name, confirms overwriting, closes the current table, creates an empty table with the
// record fields, saves it and reopens it through OtevritSoubor.
void THlavni::Akce_NovyExecute()
{
    plat::FileDialogRequest request;
    request.kind = plat::FileDialogRequest::Save;
    request.title = u8("Nový soubor");
    request.filter = u8(kDataFilter);
    const plat::FileDialogResult answer = plat::Services().FileDialog(request);
    if (!answer.accepted || answer.FileName().isEmpty())
        return;
    QString path = answer.FileName();
    // No extension gets ".xml"; any other extension is refused, and the comparison is
    // case-sensitive, so ".XML" is refused too.
    const QString ext = plat::ExtractFileExt(path);
    if (ext.isEmpty())
        path += QStringLiteral(".xml");
    else if (ext != QLatin1String(".xml")) {
        ZpravaInfo(u8("Chybně zadané jméno souboru."));
        return;
    }
    if (plat::FileExists(path) &&
        Dotaz(u8("Varování"), u8("Soubor s tímto jménem na určené cestě již existuje. Chcete ho opravdu přepsat?"),
              2) != plat::IDYES)
        return;

    // Close first, so that an open table is written back to its own file.
    if (!closeTable())
        return;
    ClientDataSet1->SetFileName(path);
    // The field definitions must be set before CreateDataSet builds the empty table.
    ClientDataSet1->FieldDefs() = plat::TClientDataSet::RecordTableDefs();
    ClientDataSet1->CreateDataSet();
    try {
        ClientDataSet1->SaveToFile(path);
    } catch (...) {
        // A failed first save closes the new table without writing it back, and the window shows
        // no file.
        ClientDataSet1->CloseWithoutWriteBack();
        OtevrenySoubor->setText(NeniOtevren());
        AktualizovatAkce();
        throw;
    }
    OtevritSoubor(path);
}

void THlavni::Akce_OtevritExecute()
{
    plat::FileDialogRequest request;
    request.kind = plat::FileDialogRequest::Open;
    request.title = u8("Otevřít soubor");
    request.filter = u8(kOpenFilter);
    request.options = plat::TOpenOptions{plat::ofPathMustExist, plat::ofFileMustExist};
    const plat::FileDialogResult answer = plat::Services().FileDialog(request);
    if (!answer.accepted || answer.FileName().isEmpty())
        return;
    OtevritSoubor(answer.FileName());
}

void THlavni::Akce_UlozitSouborExecute()
{
    // With no file open the label holds the "not open" text, no such file exists, and the failure
    // message is shown.
    const QString path = OtevrenySoubor->text();
    if (ClientDataSet1->Active() && plat::FileExists(path)) {
        // The changed-on-disk question comes first; a save-as writes the copy instead and returns
        // here.
        if (askBeforeWritingOver() != WriteOver::Go)
            return;
        ClientDataSet1->SaveToFile(path);
        Akce_UlozitSoubor->setEnabled(false);
    } else {
        ZpravaInfo(u8("Soubor \"") + path + u8("\" se nepodařilo uložit!"));
    }
}

void THlavni::Akce_UlozitJakoExecute() { saveCopy(); }

// True only when a copy was written; the proposed name is that of the current file.
bool THlavni::saveCopy()
{
    plat::FileDialogRequest request;
    request.kind = plat::FileDialogRequest::Save;
    request.title = u8("Uložit jako ...");
    request.filter = u8(kDataFilter);
    request.fileName = plat::ExtractFileName(ClientDataSet1->FileName());
    request.options = plat::TOpenOptions{plat::ofPathMustExist, plat::ofOverwritePrompt};
    const plat::FileDialogResult answer = plat::Services().FileDialog(request);
    if (!answer.accepted || answer.FileName().isEmpty())
        return false;
    const QString path = answer.FileName();
    if (plat::FileExists(path) &&
        Dotaz(u8("Uložit jako ..."), u8("Soubor \"") + path + u8("\" již existuje.\r\nChcete jej přepsat?"), 2) !=
            plat::IDYES)
        return false;
    ClientDataSet1->SaveToFile(path);
    return true;
}

void THlavni::Akce_ZavritExecute()
{
    // When the user keeps the file, the status and actions stay as they are.
    if (!closeTable())
        return;
    OtevrenySoubor->setText(NeniOtevren());
    AktualizovatAkce();
}

// Goes through closeEvent, like closing the window.
void THlavni::Akce_KonecExecute() { close(); }

void THlavni::closeEvent(QCloseEvent* event)
{
    bool closed = true;
    // A false result from Guard is taken as a write-back that raised.
    const bool written = plat::Application().Guard([&] { closed = closeTable(); });
    if (written && !closed) {
        // The user keeps the file to decide about it: the program stays.
        event->ignore();
        return;
    }
    // The write-back failed: the user decides whether to quit without saving.
    if (!written) {
        if (Dotaz(u8("Konec"), u8("Data se nepodařilo uložit. Chcete program přesto ukončit?"), 2) != plat::IDYES) {
            event->ignore();
            return;
        }
        // Drops the unsaved changes, so the table is closed without them.
        ClientDataSet1->CloseWithoutWriteBack();
    }
    event->accept();
}

// ------------------------------------------------------------ records

QString THlavni::NazevPole(int index) const
{
    // Empty for no open table or an index out of range.
    if (!ClientDataSet1->Active() || index < 0 || index >= ClientDataSet1->FieldCount())
        return {};
    return ClientDataSet1->Fields(index).FieldName();
}

void THlavni::Akce_KopirovatExecute()
{
    // An empty table puts an empty text on the clipboard.
    const QString code = ClientDataSet1->IsEmpty() ? QString() : ClientDataSet1->FieldByName(QStringLiteral("kod")).AsString();
    plat::Services().SetClipboardText(code);
}

void THlavni::Akce_KopirovatZaznamExecute()
{
    // Fields looked up by name: id, kod and pole1.
    auto value = [this](const char* name) {
        return ClientDataSet1->FieldByName(QString::fromLatin1(name)).AsString();
    };
    plat::Services().SetClipboardText(QStringLiteral("ID: ") + value("id") + QStringLiteral("\r\nKod: ") +
                                      value("kod") + QStringLiteral("\r\nPole 1: ") + value("pole1"));
}

// Searches from the record after the current one towards the end, lowercasing both sides;
// wholeValues asks for the whole value, otherwise a part is enough. The first match stays current
// and returns true; there is no wrap to the top.
bool THlavni::NajitZaznam(const QString& fieldName, const QString& text, bool wholeValues)
{
    plat::THourglass hourglass;
    plat::TControlsSuspended suspended(*ClientDataSet1);
    const QString needle = plat::AnsiLowerCase(text);
    plat::TField& field = ClientDataSet1->FieldByName(fieldName);
    ClientDataSet1->Next();
    while (!ClientDataSet1->Eof()) {
        const QString value = plat::AnsiLowerCase(field.AsString());
        if (wholeValues ? value == needle : value.contains(needle))
            return true;
        ClientDataSet1->Next();
    }
    return false;
}

// Repeats the last search with its field and mode; since it starts after the current record, each
// press finds the next match.
void THlavni::Akce_HledatZaznamDalsiExecute()
{
    if (!NajitZaznam(HledanePole, HledanyVyraz, CeleVyrazy))
        ZpravaInfo(u8("Hledaný výraz: ") + HledanyVyraz + u8(" nebyl nalezen."));
}

// Offers the current position; empty, non-digit and out-of-range answers get a message, and the
// table moves only when the number differs from the current one.
void THlavni::Akce_PrejitNaZaznamExecute()
{
    const int p = ClientDataSet1->RecNo();
    const int n = ClientDataSet1->RecordCount();
    QString answer = QString::number(p);
    if (!plat::Services().InputQuery(u8("Přejít na záznam ..."),
                                     u8("Zadejte pořadí záznamu od 1 do ") + QString::number(n) + QStringLiteral("  :"),
                                     answer))
        return;
    // Needed before JenCislice, which is true for empty text.
    if (answer.isEmpty()) {
        ZpravaInfo(u8("Nebyla zadaná žádná hodnota"));
        return;
    }
    if (!JenCislice(answer)) {
        ZpravaInfo(u8("Zadali jste neplatnou hodnotu"));
        return;
    }
    const int k = plat::StrToInt(answer); // a number too large raises the platform's conversion error
    if (k == p)
        return;
    if (k >= 1 && k <= n)
        ClientDataSet1->SetRecNo(k);
    else
        ZpravaInfo(u8("Zadali jste hodnotu mimo povolený rozsah"));
}

// Only switches filtering off; FiltrPole and FiltrVyraz stay as they were.
void THlavni::Akce_ZrusitFiltrExecute()
{
    plat::THourglass hourglass;
    ClientDataSet1->SetFiltered(false);
    ParametrFiltru->setText(u8("Filtr : není zadán"));
}

void THlavni::Akce_EditZaznamuExecute()
{
    // Needs a record to edit.
    if (ClientDataSet1->RecordCount() > 0)
        ShowNovyEdit(this, TNovyEdit::EditaceZaznamu());
}

void THlavni::Akce_OdstranitZaznamExecute()
{
    if (ClientDataSet1->RecordCount() == 0)
        return;
    if (Dotaz(u8("Mazání záznamu"), u8("Opravdu chcete odstranit aktuální záznam?"), 2) != plat::IDYES)
        return;
    // Asked with the second button as the default, so Enter keeps the record.
    ClientDataSet1->Delete();
    // A delete is a change to save like any other.
    Akce_UlozitSoubor->setEnabled(true);
}

// Which of these four actions can run is set by AktualizovatAkce.
void THlavni::Akce_PrvniZaznamExecute() { ClientDataSet1->First(); }
void THlavni::Akce_PredchazejiciZaznamExecute() { ClientDataSet1->Prior(); }
void THlavni::Akce_NasledujiciZaznamExecute() { ClientDataSet1->Next(); }
void THlavni::Akce_PosledniZaznamExecute() { ClientDataSet1->Last(); }

void THlavni::Akce_DomuExecute() { zd::OtevritStranku(QString::fromLatin1(kHomePage)); }
void THlavni::Akce_NapovedaExecute() { zd::OtevritStranku(QString::fromLatin1(kOnlineHelp)); }
void THlavni::Akce_FRExecute() { zd::OtevritStranku(QString::fromLatin1(kReportManual)); }

// The about box gets the version and the two build constants of this file.
void THlavni::Akce_OProgramuExecute()
{
    OknoOProgramu(VerzeProgramu(), QString::fromLatin1(kBuildDate), QString::fromLatin1(kReportModule));
}

// The common message for a function that is not available.
void THlavni::NeniKDispozici() { ZpravaInfo(u8("Tato funkce zatím není k dispozici.")); }

// ------------------------------------------------------------ dialogs

void THlavni::Akce_ImportDatExecute() { ShowImportDat(this); }
// Each opens its dialog on this window.
void THlavni::Akce_VlozeniDatExcelExecute() { ShowVlozeniDatExcel(this); }
void THlavni::Akce_HledatZaznamExecute() { ShowHledat(this); }
void THlavni::Akce_SestavyExecute() { ShowSestavy(this); }
void THlavni::Akce_FiltrExecute() { ShowFiltrZaznamu(this); }
void THlavni::Akce_NovyZaznamExecute() { ShowNovyEdit(this, TNovyEdit::NovyZaznam()); }
void THlavni::Akce_GeneratorExecute() { ShowGenerator(this); }
void THlavni::Akce_KonfigExecute() { ShowKonfig(this); }
