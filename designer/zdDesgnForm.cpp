/*
 * Builds and runs the report designer's main window over a zd::DesignerModel. The constructor
 * creates the actions, menus, toolbars, palette, client area, docks and status bar, then loads the
 * model and localizes every text. Every user command goes through runCommand: it commits pending
 * edits (inspector value, in-place edit, code text), runs the command, shows any std::exception in
 * a message box, then calls syncFromModel. syncFromModel is the single path by which the window
 * takes state from the model; its m_syncing flag blocks re-entry and keeps tab signals raised
 * during rebuilds from counting as user choices. Settings are read on first show and written on
 * close. zd::ShowDesignerWindow opens the window modeless, owning its model, or inside a modal
 * dialog.
 */
#include "zdDesgnForm.h"

#include "zdCodePage.h"
#include "zdDataTree.h"
#include "zdDesignerDialogsQt.h"
#include "zdDsgnDialogs.h"
#include "zdStdWizard.h"
#include "zdUndo.h"

#include "Exceptions.h"
#include "Files.h"
#include "IniFiles.h"
#include "KeyStore.h"
#include "Modal.h"
#include "ErrorText.h"
#include "Services.h"
#include "StringList.h"
#include "TextBox.h"
#include "zdClass.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdCtrls.h"
#include "zdDesgnCtrls.h"
#include "zdDesgnWorkspace.h"
#include "zdDesignerImages.h"
#include "zdDesignerModel.h"
#include "zdDock.h"
#include "zdDsgnIntf.h"
#include "zdDsgnIntf_prop.h"
#include "zdFormatting.h"
#include "zdInspector.h"
#include "zdPreviewForm.h"
#include "zdReportTree.h"
#include "zdReportWindows.h"
#include "zdRes.h"
#include "zdSyntaxMemo.h"
#include "zdWorkspaceTools.h"
#include "zs_iinterpreter.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Section names in the settings store. The form's own keys live under kFormSection; the
// inspector's splitter positions live under kInspectorSection.
const QString kFormSection = QStringLiteral("Form5.TzdDesignerForm");
const QString kInspectorSection = QStringLiteral("Form5.TzdObjectInspector");
constexpr int kDefaultHintHeight = 65; // the inspector's hint panel
// Where the user's language choice is kept (the key is not created).
const QString kLanguageKey = QStringLiteral("\\Software\\Rure Viroraz\\Resources");

// Shorthand for a text from the loaded language resources, looked up by key.
QString resText(const QString& Key) { return zdGetResources()->GetText(Key); }

// The tool windows other parts of the designer fill: name, class name
// (their settings section) and caption key.
struct ToolWindowDef {
    const char* name;
    const char* className;
    const char* captionKey;
};
// createDocks makes one QDockWidget per entry and keys it in m_toolWindows by this name. The
// toggle actions, the Toolbars menu and the settings code find the windows under these exact
// names.
constexpr ToolWindowDef kToolWindows[] = {
    {"zdObjectInspector", "TzdObjectInspector", "2394"},
    {"zdDataTreeForm", "TzdDataTreeForm", "2395"},
    {"zdReportTreeForm", "TzdReportTreeForm", "2396"},
};
// The fourth tool window, the watch list on the code page.
const QString kWatchWindowName = QStringLiteral("zdWatchForm");
// The names the tool windows went by before they took their standard ones:
// a layout kept under them is read as naming the windows of today.
constexpr std::pair<const char*, const char*> kFormerToolWindowNames[] = {
    {"ObjectInspector", "zdObjectInspector"},
    {"DataTreeForm", "zdDataTreeForm"},
    {"ReportTreeForm", "zdReportTreeForm"},
    {"WatchForm", "zdWatchForm"},
};

// The band menu: caption key and tag (position in the band table, 100 more
// for vertical bands).
struct BandItemDef {
    const char* captionKey;
    int tag;
};
// The tag is the value given to InsertBand and BandMenuItemEnabled. showBandsMenu reads it back
// from the action's object name "BandItem<tag>".
constexpr BandItemDef kBandItems[] = {
    {"2429", 0},  {"2430", 1},  {"2431", 2},  {"2432", 3},  {"2433", 4},  {"2434", 5},
    {"2435", 6},  {"2436", 7},  {"2437", 8},  {"2438", 9},  {"2439", 10}, {"2440", 11},
    {"2441", 12}, {"2442", 13}, {"2443", 14}, {"2444", 15}, {"2445", 16}, {"2446", 17},
};
// Vertical band tags are 100 plus the position in the band table, so 104 is position 4. The
// positions jump from 8 to 12.
constexpr BandItemDef kVerticalBandItems[] = {
    {"2448", 104}, {"2449", 105}, {"2450", 106}, {"2451", 107},
    {"2452", 108}, {"2453", 112}, {"2454", 113}, {"2455", 114},
};

// The zoom combo's fixed items; the last two are resource texts.
const char* const kZoomItems[] = {"25%", "50%", "75%", "100%", "150%", "200%"};

constexpr int kFontNameRows = 12; // rows of the open font list

// These are the font sizes offered. The size combo shows all of them at once, since its visible
// row count is set to this array's length.
const char* const kFontSizes[] = {"5",  "6",  "7",  "8",  "9",  "10", "11", "12", "14", "16",
                                  "18", "20", "22", "24", "26", "28", "36", "48", "72"};
const char* const kFrameWidths[] = {"0.1", "0.5", "1", "1.5", "2", "3", "4", "5", "6", "7", "8", "9", "10"};

// The unit texts of status panel 0.
const char* const kUnitKeys[] = {"dsCm", "dsInch", "dsPix", "dsChars"};

// Scale from a settings file: 0 is 1, above 20 is 20; a hand-edited value
// that is negative or no finite number is 1 as well.
long double settingsScale(double Value)
{
    // The NaN test comes first because NaN compares false with everything: it would pass both
    // checks below and be returned unchanged. Examples: 0.75 stays 0.75, 35 becomes 20, and -2 or
    // NaN become 1.
    if (!std::isfinite(Value) || Value <= 0)
        return 1;
    return Value > 20 ? 20 : Value;
}

// The default grid steps: a stored 0 (or less) reads as the default.
double gridSetting(plat::TCustomIniFile& Ini, const char* Key, double Default)
{
    // A missing key gives Default, and so does a stored NaN, infinity, 0 or negative value. For
    // example, Grid3=0 reads as 4.
    const double v = Ini.ReadFloat(kFormSection, QString::fromLatin1(Key), Default);
    return std::isfinite(v) && v > 0 ? v : Default;
}

// Dialog and data pages are not report pages.
bool isReportPage(TzdComponent* Page) { return dynamic_cast<TzdReportPage*>(Page) != nullptr; }

// Whether a palette item is meant for pages of that kind (no kinds given:
// report pages).
bool forPageKind(const TzdObjectItem& Item, TzdPageKind Kind)
{
    // An item that lists only the dot-matrix kind is offered on dot-matrix pages but not on report
    // pages. An item that lists no kind is offered on report pages only.
    return Item.Pages.empty() ? Kind == fpkReportPage : Item.Pages.contains(Kind);
}

} // namespace

// ---------------------------------------------------------------- actions

struct TzdDesignerForm::ActionDef {
    const char* name;
    const char* menu; // "File", "Edit", "Report", "View", "Help"; nullptr: none
    const char* captionKey;
    QKeySequence shortcut;
    void (TzdDesignerForm::*handler)();
};

TzdDesignerForm::TzdDesignerForm(zd::DesignerModel* Model, QWidget* Parent, bool OwnsModel)
    : QMainWindow(Parent), m_model(Model)
{
    // With OwnsModel the window frees the model along with itself, as in modeless use. Otherwise
    // the model stays with whoever created it.
    if (OwnsModel)
        m_ownedModel.reset(Model);
    setObjectName(QStringLiteral("zdDesignerForm"));
    // The window is not deleted on close by default; ShowDesignerWindow turns that on for modeless
    // windows.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1057, 610);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    // Language files are looked for beside the program unless LanguageFolder is changed later.
    LanguageFolder = plat::ProgramFolder();
    // The report's printer is chosen now, before anything is drawn: the
    // printer list is first made here, where asking the print service may
    // let the other windows paint, and not inside a paint (the inspector
    // draws the paper's name from it).
    m_model->report()->ApplyPrinterOption();

    // The order matters. The menus and toolbars use actions made by createActions.
    // attachRecentFonts needs the font combo that createToolbars makes. createDocks docks into the
    // sites that createClientArea makes.
    createActions();
    createMenus();
    createToolbars();
    attachRecentFonts();
    createPalette();
    createClientArea();
    createDocks();
    createStatusBar();
    createExtraTools();
    applyImages();

    zd::WorkspaceTools& ws = m_model->workspace();
    ws.ShowGuides = true;
    // The workspace reports every change back here. Moving bounds go straight to the status bar
    // without a full sync.
    m_workspace->OnAfterChange = [this] { syncFromModel(); };
    m_workspace->OnBounds = [this](long double l, long double t, long double w, long double h) {
        showBounds(l, t, w, h);
    };
    // The model reloads from the report before the first syncFromModel, so the tabs and workspace
    // are built from the loaded pages.
    m_model->ReloadFromReport();
    attachTools();
    // Localize fills every caption, title and hint; the create functions leave them empty.
    Localize();
    syncFromModel();
}

TzdDesignerForm::~TzdDesignerForm()
{
    // The workspace's engine belongs to the model; the widgets go first.
    delete m_workspace;
    m_workspace = nullptr;
    // The model may outlive the window (a modal designer frees it later).
    m_model->DataTreeRefresher = nullptr;
    // A modeless window owns its model: the report forgets it with it.
    if (m_ownedModel && m_ownedModel->report()->OpenDesigner == m_ownedModel.get())
        m_ownedModel->report()->OpenDesigner = nullptr;
}

void TzdDesignerForm::createActions()
{
    using F = TzdDesignerForm;
    // Every command is listed as data: object name, menu, caption key and shortcut. The handlers
    // map below binds code to actions by object name. A name missing from that map yields an
    // action with no handler connected.
    static const ActionDef defs[] = {
        {"NewItemCmd", "File", "2418", {}, nullptr},
        {"NewReportCmd", "File", "2419", {}, nullptr},
        {"NewPageCmd", "File", "2420", {}, nullptr},
        {"NewDialogCmd", "File", "2421", {}, nullptr},
        {"OpenCmd", "File", "2422", QKeySequence(QStringLiteral("Ctrl+O")), nullptr},
        {"SaveCmd", "File", "2423", QKeySequence(QStringLiteral("Ctrl+S")), nullptr},
        {"SaveAsCmd", "File", "2424", {}, nullptr},
        {"PageSettingsCmd", "File", "2426", {}, nullptr},
        {"PreviewCmd", "File", "2427", QKeySequence(QStringLiteral("Ctrl+P")), nullptr},
        {"ExitCmd", "File", "2428", QKeySequence(QStringLiteral("Alt+X")), nullptr},
        {"UndoCmd", "Edit", "2405", QKeySequence(QStringLiteral("Ctrl+Z")), nullptr},
        {"RedoCmd", "Edit", "2406", {}, nullptr},
        {"CutCmd", "Edit", "2407", QKeySequence(QStringLiteral("Ctrl+X")), nullptr},
        {"CopyCmd", "Edit", "2408", QKeySequence(QStringLiteral("Ctrl+C")), nullptr},
        {"PasteCmd", "Edit", "2409", QKeySequence(QStringLiteral("Ctrl+V")), nullptr},
        {"DeleteCmd", "Edit", "2412", {}, nullptr},
        {"DeletePageCmd", "Edit", "2413", {}, nullptr},
        {"SelectAllCmd", "Edit", "2414", QKeySequence(QStringLiteral("Ctrl+A")), nullptr},
        {"GroupCmd", "Edit", "2410", {}, nullptr},
        {"UngroupCmd", "Edit", "2411", {}, nullptr},
        {"EditCmd", "Edit", "2415", {}, nullptr},
        {"FindCmd", "Edit", "2380", QKeySequence(QStringLiteral("Ctrl+F")), nullptr},
        {"ReplaceCmd", "Edit", "2382", QKeySequence(QStringLiteral("Ctrl+R")), nullptr},
        {"FindNextCmd", "Edit", "2381", QKeySequence(QStringLiteral("F3")), nullptr},
        {"BringToFrontCmd", "Edit", "2416", {}, nullptr},
        {"SendToBackCmd", "Edit", "2417", {}, nullptr},
        {"ReportDataCmd", "Report", "2384", {}, nullptr},
        {"VariablesCmd", "Report", "2425", {}, nullptr},
        {"ReportStylesCmd", "Report", "2386", {}, nullptr},
        {"ReportOptionsCmd", "Report", "2385", {}, nullptr},
        {"OptionsCmd", "View", "2400", {}, nullptr},
        {"HelpContentsCmd", "Help", "2402", QKeySequence(QStringLiteral("F1")), nullptr},
        {"AboutCmd", "Help", "2403", {}, nullptr},
        {"StandardTBCmd", "Toolbars", "2389", {}, nullptr},
        {"TextTBCmd", "Toolbars", "2390", {}, nullptr},
        {"FrameTBCmd", "Toolbars", "2391", {}, nullptr},
        {"AlignTBCmd", "Toolbars", "2392", {}, nullptr},
        {"ExtraToolsTBCmd", "Toolbars", "2393", {}, nullptr},
        {"InspectorTBCmd", "Toolbars", "2394", QKeySequence(QStringLiteral("F11")), nullptr},
        {"DataTreeTBCmd", "Toolbars", "2395", {}, nullptr},
        {"ReportTreeTBCmd", "Toolbars", "2396", {}, nullptr},
        {"ShowRulersCmd", "View", "2397", {}, nullptr},
        {"ShowGuidesCmd", "View", "2398", {}, nullptr},
        {"DeleteGuidesCmd", "View", "2399", {}, nullptr},
    };
    (void)sizeof(F*);
    zd::DesignerModel* m = m_model;
    // Commands that act on the model capture the model pointer; commands that act on the window
    // capture this. When each action is connected below, its handler is wrapped in runCommand.
    const std::map<QString, std::function<void()>> handlers = {
        {QStringLiteral("NewReportCmd"), [m] { m->NewReport(); }},
        {QStringLiteral("NewPageCmd"), [m] { m->NewPage(); }},
        {QStringLiteral("NewDialogCmd"), [m] { m->NewDialog(); }},
        {QStringLiteral("OpenCmd"), [m] { m->Open(); }},
        {QStringLiteral("SaveCmd"), [m] { m->Save(false); }},
        {QStringLiteral("SaveAsCmd"), [m] { m->Save(true); }},
        {QStringLiteral("PreviewCmd"), [this] { previewCmd(); }},
        {QStringLiteral("NewItemCmd"), [this] { newItemCmd(); }},
        {QStringLiteral("PageSettingsCmd"), [this] { pageSettingsCmd(); }},
        {QStringLiteral("ReportDataCmd"), [this] { reportDataCmd(); }},
        {QStringLiteral("VariablesCmd"), [this] { variablesCmd(); }},
        {QStringLiteral("ReportStylesCmd"), [this] { reportStylesCmd(); }},
        {QStringLiteral("ReportOptionsCmd"), [this] { reportOptionsCmd(); }},
        {QStringLiteral("OptionsCmd"), [this] { optionsCmd(); }},
        {QStringLiteral("HelpContentsCmd"), [this] { helpCmd(); }},
        {QStringLiteral("AboutCmd"), [this] { aboutCmd(); }},
        {QStringLiteral("ExitCmd"), [this] { close(); }},
        {QStringLiteral("UndoCmd"), [m] { m->Undo(); }},
        {QStringLiteral("RedoCmd"), [m] { m->Redo(); }},
        {QStringLiteral("CutCmd"), [m] { m->Cut(); }},
        {QStringLiteral("CopyCmd"), [m] { m->Copy(); }},
        {QStringLiteral("PasteCmd"),
         [this, m] {
             // The pasted objects follow the mouse as the select tool moves them.
             if (m->CurrentPage)
                 SetTool(0);
             m->Paste();
         }},
        {QStringLiteral("EditCmd"), [m] { m->EditSelected(); }},
        {QStringLiteral("DeleteCmd"), [m] { m->Delete(); }},
        {QStringLiteral("DeletePageCmd"), [m] { m->DeletePage(); }},
        {QStringLiteral("SelectAllCmd"), [m] { m->SelectAll(); }},
        {QStringLiteral("GroupCmd"), [m] { m->Group(); }},
        {QStringLiteral("UngroupCmd"), [m] { m->Ungroup(); }},
        {QStringLiteral("FindCmd"), [this] { findCmd(false); }},
        {QStringLiteral("ReplaceCmd"), [this] { findCmd(true); }},
        {QStringLiteral("FindNextCmd"), [this] { findNextCmd(); }},
        {QStringLiteral("BringToFrontCmd"), [m] { m->BringToFront(); }},
        {QStringLiteral("SendToBackCmd"), [m] { m->SendToBack(); }},
        {QStringLiteral("StandardTBCmd"), [this] { m_toolbars["StandardTB"]->setVisible(!m_toolbars["StandardTB"]->isVisible()); }},
        {QStringLiteral("TextTBCmd"), [this] { m_toolbars["TextTB"]->setVisible(!m_toolbars["TextTB"]->isVisible()); }},
        {QStringLiteral("FrameTBCmd"), [this] { m_toolbars["FrameTB"]->setVisible(!m_toolbars["FrameTB"]->isVisible()); }},
        {QStringLiteral("AlignTBCmd"), [this] { m_toolbars["AlignTB"]->setVisible(!m_toolbars["AlignTB"]->isVisible()); }},
        {QStringLiteral("ExtraToolsTBCmd"), [this] { m_toolbars["ExtraToolsTB"]->setVisible(!m_toolbars["ExtraToolsTB"]->isVisible()); }},
        {QStringLiteral("InspectorTBCmd"), [this] { auto* d = m_toolWindows["zdObjectInspector"]; d->setVisible(!d->isVisible()); }},
        {QStringLiteral("DataTreeTBCmd"), [this] { auto* d = m_toolWindows["zdDataTreeForm"]; d->setVisible(!d->isVisible()); }},
        {QStringLiteral("ReportTreeTBCmd"), [this] { auto* d = m_toolWindows["zdReportTreeForm"]; d->setVisible(!d->isVisible()); }},
        {QStringLiteral("ShowRulersCmd"), [this] { SetShowRulers(!m_showRulers); }},
        {QStringLiteral("ShowGuidesCmd"), [this] { SetShowGuides(!ShowGuides()); }},
        {QStringLiteral("DeleteGuidesCmd"), [m] { m->DeleteGuides(); }},
    };
    for (const ActionDef& d : defs) {
        auto* a = new QAction(this);
        const QString name = QString::fromLatin1(d.name);
        a->setObjectName(name);
        a->setProperty("captionKey", QString::fromLatin1(d.captionKey));
        a->setProperty("menu", QString::fromLatin1(d.menu));
        // The shortcut fires while any widget of this window has focus. addAction below puts the
        // action on the window itself, so the shortcut also works for actions that sit on no menu.
        if (!d.shortcut.isEmpty()) {
            a->setShortcut(d.shortcut);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        const auto it = handlers.find(name);
        if (it != handlers.end()) {
            // The std::function is copied into the connection so it outlives the local handlers
            // map.
            std::function<void()> fn = it->second;
            connect(a, &QAction::triggered, this, [this, fn] { runCommand(fn); });
        }
        // Actions are kept by object name in m_actions. The menus, buttons, updateToolbars and
        // Localize all look them up there.
        addAction(a);
        m_actions[name] = a;
    }
    // Rulers and guides carry a tick mark; updateToolbars sets it from the state.
    for (const char* n : {"ShowRulersCmd", "ShowGuidesCmd"})
        m_actions[QString::fromLatin1(n)]->setCheckable(true);
    // The older clipboard keys too; an edit box that has the focus keeps
    // them for itself.
    const std::pair<const char*, const char*> clipboardKeys[] = {
        {"CutCmd", "Shift+Del"}, {"CopyCmd", "Ctrl+Ins"}, {"PasteCmd", "Shift+Ins"}};
    for (const auto& [name, extra] : clipboardKeys) {
        QAction* a = m_actions[QString::fromLatin1(name)];
        // The primary shortcut and the extra key both trigger the action; Copy, for example,
        // answers to Ctrl+C and Ctrl+Ins.
        a->setShortcuts({a->shortcut(), QKeySequence(QString::fromLatin1(extra))});
    }
}

void TzdDesignerForm::createMenus()
{
    struct MenuDef {
        const char* name;
        const char* key;
    };
    // The menus are created without titles; Localize sets each title from its captionKey. The bar
    // keeps this creation order, so Report sits between Edit and View even though its items are
    // added later.
    const MenuDef menus[] = {{"File", "2378"}, {"Edit", "2379"}, {"Report", "2383"}, {"View", "2387"},
                             {"Help", "2401"}};
    for (const MenuDef& md : menus) {
        QMenu* menu = menuBar()->addMenu(QString());
        menu->setObjectName(QString::fromLatin1(md.name) + QStringLiteral("Menu"));
        menu->setProperty("captionKey", QString::fromLatin1(md.key));
        m_menus[QString::fromLatin1(md.name)] = menu;
    }
    // The Toolbars submenu is a separate QMenu attached under View further down. It also gets an
    // m_menus entry so add() and Localize can reach it.
    QMenu* toolbars = new QMenu(this);
    toolbars->setObjectName(QStringLiteral("ToolbarsMenu"));
    toolbars->setProperty("captionKey", QStringLiteral("2388"));
    m_menus[QStringLiteral("Toolbars")] = toolbars;
    auto add = [&](const char* menu, const char* action) {
        m_menus[QString::fromLatin1(menu)]->addAction(m_actions[QString::fromLatin1(action)]);
    };
    for (const char* a : {"NewItemCmd", "NewReportCmd", "NewPageCmd", "NewDialogCmd"})
        add("File", a);
    m_menus["File"]->addSeparator();
    for (const char* a : {"OpenCmd", "SaveCmd", "SaveAsCmd"})
        add("File", a);
    m_menus["File"]->addSeparator();
    add("File", "PreviewCmd");
    add("File", "PageSettingsCmd");
    m_menus["File"]->addSeparator();
    add("File", "ExitCmd");
    for (const char* a : {"UndoCmd", "RedoCmd"})
        add("Edit", a);
    m_menus["Edit"]->addSeparator();
    for (const char* a : {"CutCmd", "CopyCmd", "PasteCmd", "DeleteCmd", "DeletePageCmd", "SelectAllCmd", "GroupCmd",
                          "UngroupCmd", "EditCmd"})
        add("Edit", a);
    m_menus["Edit"]->addSeparator();
    for (const char* a : {"FindCmd", "ReplaceCmd", "FindNextCmd"})
        add("Edit", a);
    m_menus["Edit"]->addSeparator();
    for (const char* a : {"BringToFrontCmd", "SendToBackCmd"})
        add("Edit", a);
    for (const char* a : {"StandardTBCmd", "TextTBCmd", "FrameTBCmd", "AlignTBCmd", "ExtraToolsTBCmd", "InspectorTBCmd",
                          "DataTreeTBCmd", "ReportTreeTBCmd"})
        add("Toolbars", a);
    // Each item is ticked while its bar or window is shown.
    connect(toolbars, &QMenu::aboutToShow, this, [this] {
        const std::pair<const char*, QWidget*> windows[] = {
            {"StandardTBCmd", m_toolbars["StandardTB"]},   {"TextTBCmd", m_toolbars["TextTB"]},
            {"FrameTBCmd", m_toolbars["FrameTB"]},         {"AlignTBCmd", m_toolbars["AlignTB"]},
            {"ExtraToolsTBCmd", m_toolbars["ExtraToolsTB"]}, {"InspectorTBCmd", m_toolWindows["zdObjectInspector"]},
            {"DataTreeTBCmd", m_toolWindows["zdDataTreeForm"]}, {"ReportTreeTBCmd", m_toolWindows["zdReportTreeForm"]}};
        for (const auto& [name, window] : windows) {
            QAction* a = m_actions[QString::fromLatin1(name)];
            // Checkable is set on every showing because these actions are created without it. A
            // window not yet made counts as hidden and shows no tick.
            a->setCheckable(true);
            a->setChecked(window && window->isVisible());
        }
    });
    m_menus["View"]->addMenu(toolbars);
    m_menus["View"]->addSeparator();
    for (const char* a : {"ShowRulersCmd", "ShowGuidesCmd", "DeleteGuidesCmd"})
        add("View", a);
    // The language menu: one radio item per language file beside the program.
    const QStringList languages = zdGetResources()->Languages();
    if (!languages.isEmpty()) {
        m_menus["View"]->addSeparator();
        m_languageMenu = m_menus["View"]->addMenu(QString());
        m_languageMenu->setObjectName(QStringLiteral("LanguageMenu"));
        m_languageMenu->setProperty("captionKey", QStringLiteral("2475"));
        auto* group = new QActionGroup(m_languageMenu);
        QString chosen;
        // The stored choice is read only to tick the matching item. A missing key or a store that
        // throws leaves nothing ticked.
        try {
            plat::KeyStore store;
            if (store.OpenKeyReadOnly(kLanguageKey))
                chosen = store.ReadString(QStringLiteral("Language"));
        } catch (const std::exception&) {
        }
        for (const QString& name : languages) {
            QAction* a = m_languageMenu->addAction(name);
            a->setCheckable(true);
            // The match ignores case: a stored "english" ticks "English".
            a->setChecked(!chosen.isEmpty() && name.compare(chosen, Qt::CaseInsensitive) == 0);
            group->addAction(a);
            connect(a, &QAction::triggered, this, [this, name] { ChooseLanguage(name); });
        }
    }
    // The Report menu's items are added only now. The menu itself already stands in the bar
    // between Edit and View.
    for (const char* a : {"ReportDataCmd", "VariablesCmd", "ReportStylesCmd", "ReportOptionsCmd"})
        add("Report", a);
    m_menus["View"]->addSeparator();
    add("View", "OptionsCmd");
    add("Help", "HelpContentsCmd");
    add("Help", "AboutCmd");

    // The page popup: Edit..., the commands of the selected object's
    // component editor (put in each time it opens), the clipboard commands
    // and the z-order.
    m_pagePopup = new QMenu(this);
    m_pagePopup->setObjectName(QStringLiteral("PagePopup"));
    m_pagePopup->addAction(m_actions["EditCmd"]);
    // Two separators bracket the slot for the component editor's commands. fillEditorItems inserts
    // the commands before m_editorItemsEnd and hides the first separator when there are none.
    m_editorSeparator = m_pagePopup->addSeparator();
    m_editorSeparator->setObjectName(QStringLiteral("EditorSeparator"));
    m_editorItemsEnd = m_pagePopup->addSeparator();
    for (const char* a : {"CutCmd", "CopyCmd", "PasteCmd", "DeleteCmd", "SelectAllCmd"})
        m_pagePopup->addAction(m_actions[QString::fromLatin1(a)]);
    m_pagePopup->addSeparator();
    for (const char* a : {"BringToFrontCmd", "SendToBackCmd"})
        m_pagePopup->addAction(m_actions[QString::fromLatin1(a)]);
    // The editor's commands are rebuilt on every showing, for whatever is selected at that moment.
    connect(m_pagePopup, &QMenu::aboutToShow, this, [this] { fillEditorItems(); });
}

void TzdDesignerForm::fillEditorItems()
{
    // The items from the last showing are removed. deleteLater keeps each one valid until control
    // returns to the event loop.
    for (QAction* a : m_editorItems) {
        m_pagePopup->removeAction(a);
        a->deleteLater();
    }
    m_editorItems.clear();
    TzdMenu menu;
    bool hasEditor = false;
    // If the editor menu throws, the error is shown. The popup still opens with whatever items the
    // menu holds at that point.
    try {
        m_model->EditorMenu(menu, hasEditor);
    } catch (const std::exception& e) {
        plat::Services().MessageBox(QString::fromUtf8(e.what()), resText(QStringLiteral("mbError")),
                                    plat::MB_OK | plat::MB_ICONERROR);
    }
    QAction* edit = m_actions["EditCmd"];
    // Edit... needs both an editor for the selection and the model's permission. When enabled it
    // becomes the popup's default action; otherwise the popup has none.
    edit->setEnabled(hasEditor && m_model->IsEnabled(QStringLiteral("EditCmd")));
    m_pagePopup->setDefaultAction(edit->isEnabled() ? edit : nullptr);
    for (int i = 0; i < menu.Count(); ++i) {
        const TzdMenuItem& item = menu.Item(i);
        auto* a = new QAction(m_pagePopup);
        // A caption of a single hyphen becomes a separator.
        if (item.Caption == u"-") {
            a->setSeparator(true);
        } else {
            a->setText(item.Caption);
            a->setObjectName(QStringLiteral("EditorItem") + QString::number(item.Tag));
            // Only a ticked option shows a mark: Qt would draw an empty box
            // before every other item, plain commands included.
            a->setCheckable(item.Checked);
            a->setChecked(item.Checked);
            const int tag = item.Tag;
            // The command receives the opposite of the item's tick, so choosing a ticked option
            // passes false and choosing an unticked one passes true.
            const bool state = !item.Checked;
            connect(a, &QAction::triggered, this, [this, tag, state] {
                runCommand([this, tag, state] { m_model->ExecuteEditorCommand(tag, state); });
            });
        }
        // Inserting before the end separator keeps the editor's items in menu order, ahead of the
        // clipboard commands.
        m_pagePopup->insertAction(m_editorItemsEnd, a);
        m_editorItems.push_back(a);
    }
    // The leading separator shows only when the editor gave at least one item.
    m_editorSeparator->setVisible(!m_editorItems.empty());
}

QToolButton* TzdDesignerForm::addButton(QToolBar* Bar, const QString& Name, const QString& HintKey,
                                        std::function<void()> Click, bool Checkable)
{
    auto* b = new QToolButton(Bar);
    b->setObjectName(Name);
    b->setCheckable(Checkable);
    b->setAutoRaise(true);
    // The click is wrapped in runCommand. A button created without Click is wired by its caller
    // instead.
    if (Click)
        connect(b, &QToolButton::clicked, this, [this, Click] { runCommand(Click); });
    Bar->addWidget(b);
    // The hint key is kept with the widget so Localize can set its tool tip and, for buttons
    // without an action, a short text.
    if (!HintKey.isEmpty())
        m_hints.emplace_back(b, HintKey);
    return b;
}

QToolButton* TzdDesignerForm::addActionButton(QToolBar* Bar, const QString& Name, const QString& ActionName,
                                              const QString& HintKey)
{
    auto* b = new QToolButton(Bar);
    b->setObjectName(Name);
    b->setAutoRaise(true);
    // The hint key is stored on the action. Localize makes it the action's tool tip, and the
    // button shows that tip because the action is its default action.
    m_actions[ActionName]->setProperty("hintKey", HintKey);
    b->setDefaultAction(m_actions[ActionName]);
    Bar->addWidget(b);
    return b;
}

void TzdDesignerForm::createToolbars()
{
    // Each toolbar is registered in m_toolbars by object name; the toggle actions, settings code
    // and Localize find it there. Its title comes later from captionKey.
    auto bar = [&](const char* name, const char* key, Qt::ToolBarArea area = Qt::TopToolBarArea) {
        auto* tb = new QToolBar(this);
        tb->setObjectName(QString::fromLatin1(name));
        tb->setProperty("captionKey", QString::fromLatin1(key));
        tb->setIconSize(QSize(16, 16));
        addToolBar(area, tb);
        m_toolbars[QString::fromLatin1(name)] = tb;
        return tb;
    };
    QToolBar* standard = bar("StandardTB", "2349");
    const std::pair<const char*, const char*> standardButtons[] = {
        {"NewB", "NewReportCmd"},       {"OpenB", "OpenCmd"},          {"SaveB", "SaveCmd"},
        {"PreviewB", "PreviewCmd"},     {"NewPageB", "NewPageCmd"},    {"NewDialogB", "NewDialogCmd"},
        {"DeletePageB", "DeletePageCmd"}, {"PageSettingsB", "PageSettingsCmd"}, {"CutB", "CutCmd"}, {"CopyB", "CopyCmd"},
        {"PasteB", "PasteCmd"},         {"UndoB", "UndoCmd"},          {"RedoB", "RedoCmd"},
        {"GroupB", "GroupCmd"},         {"UngroupB", "UngroupCmd"}};
    // These hint keys are read in step with standardButtons: one key per button, in the same
    // order.
    const char* const standardHints[] = {"2350", "2351", "2352", "2353", "2354", "2355", "2356", "2357",
                                         "2359", "2360", "2361", "2363", "2364", "2365", "2366"};
    int i = 0;
    for (const auto& [button, action] : standardButtons)
        addActionButton(standard, QString::fromLatin1(button), QString::fromLatin1(action),
                        QString::fromLatin1(standardHints[i++]));
    m_scaleCB = new QComboBox(standard);
    m_scaleCB->setObjectName(QStringLiteral("ScaleCB"));
    m_scaleCB->setEditable(true);
    // Typed zooms are not added as items; they are applied on Enter or on a pick.
    m_scaleCB->setInsertPolicy(QComboBox::NoInsert);
    standard->addWidget(m_scaleCB);
    m_hints.emplace_back(m_scaleCB, QStringLiteral("2370"));
    // A picked item is applied as its text, so the two resource items go through applyZoomText's
    // special cases.
    connect(m_scaleCB, &QComboBox::textActivated, this, [this](const QString& t) { applyZoomText(t); });
    // A typed zoom applies on Enter (the combo inserts nothing itself).
    connect(m_scaleCB->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { applyZoomText(m_scaleCB->currentText()); });

    QToolBar* text = bar("TextTB", "2320");
    addToolBarBreak(Qt::TopToolBarArea);
    // The break makes the text toolbar start a row of its own below the standard toolbar.
    insertToolBarBreak(text);
    createTextButtons(text);
    createFrameButtons(bar("FrameTB", "2337"));

    QToolBar* align = bar("AlignTB", "2307");
    // Show grid and align to grid are toggles. updateToolbars sets their tick from the state on
    // every sync.
    addButton(align, QStringLiteral("ShowGridB"), QStringLiteral("2367"), [this] { SetShowGrid(!m_showGrid); }, true);
    addButton(align, QStringLiteral("AlignToGridB"), QStringLiteral("2368"), [this] { SetGridAlign(!GridAlign()); },
              true);
    addButton(align, QStringLiteral("SetToGridB"), QStringLiteral("2369"), [this] { m_model->SetToGrid(); });
    const std::pair<const char*, zd::AlignCommand> alignButtons[] = {
        {"AlignLeftsB", zd::acLefts},         {"AlignHorzCentersB", zd::acHorzCenters},
        {"AlignRightsB", zd::acRights},       {"AlignTopsB", zd::acTops},
        {"AlignVertCentersB", zd::acVertCenters}, {"AlignBottomsB", zd::acBottoms},
        {"SpaceHorzB", zd::acSpaceHorz},      {"SpaceVertB", zd::acSpaceVert},
        {"CenterHorzB", zd::acCenterHorz},    {"CenterVertB", zd::acCenterVert},
        {"SameWidthB", zd::acSameWidth},      {"SameHeightB", zd::acSameHeight}};
    // Hint keys run upward from 2308 in the order of alignButtons, so AlignLeftsB gets 2308 and
    // SameHeightB gets 2319.
    int hint = 2308;
    for (const auto& [name, command] : alignButtons) {
        const zd::AlignCommand c = command;
        addButton(align, QString::fromLatin1(name), QString::number(hint++), [this, c] { m_model->Align(c); });
    }
    QToolBar* extra = bar("ExtraToolsTB", "2371");
    // The extra-tools toolbar starts hidden. ReadSettingsFrom hides it again while its "buttons"
    // property is 0.
    extra->hide();
    // Every toolbar made so far shows icons only. The palette is made later and shows text only.
    for (auto& [name, tb] : m_toolbars)
        tb->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

namespace {

// A format toolbar button. tag is the format code passed to formatTag; check makes the button a
// toggle whose down state is sent with the tag.
struct TagButton {
    const char* name;
    int tag;
    const char* hint;
    bool check;
};

constexpr TagButton kFontButtons[] = {
    {"BoldB", 2, "2324", true}, {"ItalicB", 3, "2325", true}, {"UnderlineB", 4, "2326", true}};
constexpr TagButton kTextAlignButtons[] = {
    {"TextAlignLeftB", 7, "2330", true},    {"TextAlignCenterB", 8, "2331", true},
    {"TextAlignRightB", 9, "2332", true},   {"TextAlignBlockB", 10, "2333", true},
    {"TextAlignTopB", 11, "2334", true},    {"TextAlignMiddleB", 12, "2335", true},
    {"TextAlignBottomB", 13, "2336", true}};
// The four side buttons are toggles; the all-sides and no-sides buttons are plain commands.
constexpr TagButton kFrameButtons[] = {{"FrameTopB", 20, "2338", true},  {"FrameBottomB", 21, "2339", true},
                                       {"FrameLeftB", 22, "2340", true}, {"FrameRightB", 23, "2341", true},
                                       {"FrameAllB", 24, "2342", false}, {"FrameNoB", 25, "2343", false}};

// The rotation menu: caption key and angle.
struct RotationItem {
    const char* captionKey;
    int angle;
};
// The angle, in degrees, is sent as FormatValues::Rotation with tag 30.
constexpr RotationItem kRotations[] = {{"2456", 0}, {"2457", 45}, {"2458", 90}, {"2459", 180}, {"2460", 270}};

// The colour buttons: name, tag, hint key and their index in the window's
// colour state (font, fill, frame).
struct ColorButtonDef {
    const char* name;
    int tag;
    const char* hint;
    const char* menu;
};
// m_colorButtons holds these in the same order: 0 font, 1 fill, 2 frame. The last field names the
// menu that gives each button its arrow.
constexpr ColorButtonDef kColorButtons[] = {{"FontColorB", 5, "2327", "FontColorPopupMenu"},
                                            {"FillColorB", 26, "2345", "FillColorPopupMenu"},
                                            {"FrameColorB", 27, "2346", "FrameColorPopupMenu"}};

// An editable combo box whose typed text is never added as an item.
QComboBox* editCombo(QToolBar* Bar, const char* Name)
{
    auto* cb = new QComboBox(Bar);
    cb->setObjectName(QString::fromLatin1(Name));
    cb->setEditable(true);
    cb->setInsertPolicy(QComboBox::NoInsert);
    Bar->addWidget(cb);
    return cb;
}

} // namespace

void TzdDesignerForm::attachRecentFonts()
{
    // The recent fonts live in the report's settings file; a file that
    // cannot be opened or written leaves them for this window only.
    try {
        std::unique_ptr<plat::TCustomIniFile> settings = m_model->report()->OpenSettingsFile();
        if (!settings)
            return;
        const QString file = settings->FileName();
        // The settings file's folder is created first. If that fails, the recent fonts stay in
        // this window only.
        if (!file.isEmpty() && !QDir().mkpath(QFileInfo(file).absolutePath()))
            return;
        // Ownership of the settings store passes to the font combo.
        m_fontNameCB->SetMRUSettings(std::move(settings));
    } catch (const std::exception&) {
    }
}

void TzdDesignerForm::createTextButtons(QToolBar* Bar)
{
    auto tagButton = [&](const TagButton& t) {
        const int tag = t.tag;
        QToolButton* btn = addButton(Bar, QString::fromLatin1(t.name), QString::fromLatin1(t.hint), nullptr, t.check);
        // The button's down state is passed on, so a toggle sends true when pressed in and false
        // when released.
        connect(btn, &QToolButton::clicked, this, [this, tag](bool down) { formatTag(tag, down); });
        btn->setProperty("tag", tag);
        return btn;
    };
    m_styleCB = new QComboBox(Bar);
    m_styleCB->setObjectName(QStringLiteral("StyleCB"));
    m_styleCB->setMinimumWidth(110);
    Bar->addWidget(m_styleCB);
    m_hints.emplace_back(m_styleCB, QStringLiteral("2321"));
    connect(m_styleCB, &QComboBox::activated, this, [this](int index) {
        // Index 0, or no item, stands for "no style" and sends an empty style name with tag 33.
        const QString style = index <= 0 ? QString() : m_styleCB->itemText(index);
        formatTag(33, false, [&](zd::FormatValues& v) { v.Style = style; });
    });
    // The installed fonts, the recently chosen ones on top.
    m_fontNameCB = new TzdFontComboBox(Bar);
    m_fontNameCB->setObjectName(QStringLiteral("FontNameCB"));
    m_fontNameCB->SetDropDownCount(kFontNameRows);
    m_fontNameCB->setMinimumWidth(150);
    Bar->addWidget(m_fontNameCB);
    m_hints.emplace_back(m_fontNameCB, QStringLiteral("2322"));
    // A pick in the font list, or Enter in its text field, applies tag 0. The size combo applies
    // tag 1 the same way.
    m_fontNameCB->OnClick = [this] { formatTag(0, false); };
    connect(m_fontNameCB->lineEdit(), &QLineEdit::returnPressed, this, [this] { formatTag(0, false); });
    m_fontSizeCB = editCombo(Bar, "FontSizeCB");
    for (const char* s : kFontSizes)
        m_fontSizeCB->addItem(QString::fromLatin1(s));
    // All sizes show at once in the open list, without scrolling.
    m_fontSizeCB->setMaxVisibleItems(int(std::size(kFontSizes)));
    m_hints.emplace_back(m_fontSizeCB, QStringLiteral("2323"));
    connect(m_fontSizeCB, &QComboBox::textActivated, this, [this] { formatTag(1, false); });
    connect(m_fontSizeCB->lineEdit(), &QLineEdit::returnPressed, this, [this] { formatTag(1, false); });
    for (const TagButton& t : kFontButtons)
        tagButton(t);
    // The font dialog button calls fontCmd directly. Its tag property, 43, is what makes Localize
    // give it the short hint text.
    addButton(Bar, QStringLiteral("FontB"), QStringLiteral("2461"), [this] { fontCmd(); })->setProperty("tag", 43);

    auto* fontColor = new TzdDropDownButton(Bar);
    // The font colour button takes slot 0. createFrameButtons fills slots 1 and 2 and then wires
    // all three, so it must run after this.
    m_colorButtons[0] = fontColor;
    Bar->addWidget(fontColor);
    addButton(Bar, QStringLiteral("HighlightB"), QStringLiteral("2328"), [this] { highlightCmd(); });
    QToolButton* rotate = addButton(Bar, QStringLiteral("RotateB"), QStringLiteral("2329"), nullptr);
    m_rotationPopup = new QMenu(this);
    m_rotationPopup->setObjectName(QStringLiteral("RotationPopup"));
    for (const RotationItem& r : kRotations) {
        QAction* a = m_rotationPopup->addAction(QString());
        a->setObjectName(QStringLiteral("Rotation") + QString::number(r.angle));
        a->setProperty("captionKey", QString::fromLatin1(r.captionKey));
        a->setData(r.angle);
        const int angle = r.angle;
        connect(a, &QAction::triggered, this,
                [this, angle] { formatTag(30, false, [angle](zd::FormatValues& v) { v.Rotation = angle; }); });
    }
    rotate->setMenu(m_rotationPopup);
    // A click opens the angle menu at once; the button has no command of its own.
    rotate->setPopupMode(QToolButton::InstantPopup);

    auto* hGroup = new QButtonGroup(this);
    auto* vGroup = new QButtonGroup(this);
    // Tags 7 to 10 (horizontal) and 11 to 13 (vertical) go into separate exclusive groups. One
    // horizontal and one vertical alignment can therefore be down together, but never two of the
    // same direction.
    for (const TagButton& t : kTextAlignButtons)
        (t.tag <= 10 ? hGroup : vGroup)->addButton(tagButton(t));
}

void TzdDesignerForm::createFrameButtons(QToolBar* Bar)
{
    for (const TagButton& t : kFrameButtons) {
        const int tag = t.tag;
        QToolButton* btn = addButton(Bar, QString::fromLatin1(t.name), QString::fromLatin1(t.hint), nullptr, t.check);
        connect(btn, &QToolButton::clicked, this, [this, tag](bool down) { formatTag(tag, down); });
        btn->setProperty("tag", tag);
    }
    addButton(Bar, QStringLiteral("FrameEditB"), QStringLiteral("2344"), [this] { frameEditCmd(); })
        ->setProperty("tag", 32);
    auto* fill = new TzdDropDownButton(Bar);
    m_colorButtons[1] = fill;
    Bar->addWidget(fill);
    addButton(Bar, QStringLiteral("FillEditB"), QStringLiteral("2479"), [this] { fillEditCmd(); })
        ->setProperty("tag", 44);
    auto* frameColor = new TzdDropDownButton(Bar);
    m_colorButtons[2] = frameColor;
    Bar->addWidget(frameColor);
    addButton(Bar, QStringLiteral("FrameStyleB"), QStringLiteral("2347"), [this] { frameStyleCmd(); })
        ->setProperty("tag", 28);
    m_frameWidthCB = editCombo(Bar, "FrameWidthCB");
    for (const char* s : kFrameWidths)
        m_frameWidthCB->addItem(QString::fromLatin1(s));
    m_hints.emplace_back(m_frameWidthCB, QStringLiteral("2348"));
    connect(m_frameWidthCB, &QComboBox::textActivated, this, [this] { formatTag(29, false); });

    // The colour buttons: a click applies the button's last colour, the
    // arrow opens the colour picker.
    for (int i = 0; i < 3; ++i) {
        const ColorButtonDef& d = kColorButtons[i];
        TzdDropDownButton* b = m_colorButtons[i];
        b->setObjectName(QString::fromLatin1(d.name));
        b->setAutoRaise(true);
        b->setProperty("tag", d.tag);
        m_hints.emplace_back(b, QString::fromLatin1(d.hint));
        const int tag = d.tag;
        connect(b, &QToolButton::clicked, this, [this, tag] {
            // LastColor(tag) is the colour last picked for this button. A plain click applies that
            // colour through FormatValues::Color.
            const plat::TColor c = LastColor(tag);
            formatTag(tag, false, [c](zd::FormatValues& v) { v.Color = c; });
        });
        b->OnDropDown = [this, tag] { OpenColorSelector(tag); };
        // The menu gives the button its arrow part; the arrow opens the
        // picker instead of it.
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(d.menu));
        b->setMenu(menu);
    }
}

void TzdDesignerForm::createPalette()
{
    auto* palette = new QToolBar(this);
    palette->setObjectName(QStringLiteral("ObjectsTB1"));
    palette->setOrientation(Qt::Vertical);
    palette->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::LeftToolBarArea, palette);
    m_toolbars[QStringLiteral("ObjectsTB1")] = palette;
    m_paletteGroup = new QButtonGroup(this);
    m_paletteGroup->setExclusive(true);
    // The five tools get group ids 0 to 4, the ToolMode values SetTool receives. Object buttons
    // get 100 plus their registry index, so they share the exclusive group without clashing.
    const std::pair<const char*, const char*> tools[] = {
        {"SelectToolB", "2372"}, {"HandToolB", "2373"}, {"ZoomToolB", "2374"}, {"TextToolB", "2375"},
        {"FormatToolB", "2376"}};
    int id = 0;
    for (const auto& [name, key] : tools) {
        const int tool = id;
        QToolButton* b = addButton(palette, QString::fromLatin1(name), QString::fromLatin1(key),
                                   [this, tool] { SetTool(tool); }, true);
        m_paletteGroup->addButton(b, id++);
    }
    // The select tool starts checked.
    m_paletteGroup->button(0)->setChecked(true);
    m_bandButton = addButton(palette, QStringLiteral("BandsB"), QStringLiteral("2377"), [this] { showBandsMenu(); });
    m_bandsPopup = new QMenu(this);
    m_bandsPopup->setObjectName(QStringLiteral("BandsPopup"));
    auto bandItem = [this](QMenu* menu, const BandItemDef& d) {
        QAction* a = menu->addAction(QString());
        a->setObjectName(QStringLiteral("BandItem") + QString::number(d.tag));
        a->setProperty("captionKey", QString::fromLatin1(d.captionKey));
        const int tag = d.tag;
        connect(a, &QAction::triggered, this, [this, tag] {
            runCommand([this, tag] {
                // The select tool comes back before the band is inserted, ending any armed object
                // insertion.
                SetTool(0);
                m_model->InsertBand(tag);
            });
        });
    };
    for (const BandItemDef& d : kBandItems)
        bandItem(m_bandsPopup, d);
    QMenu* vertical = m_bandsPopup->addMenu(QString());
    vertical->setObjectName(QStringLiteral("VerticalBandsMenu"));
    vertical->setProperty("captionKey", QStringLiteral("2447"));
    for (const BandItemDef& d : kVerticalBandItems)
        bandItem(vertical, d);

    m_objectsPopup = new QMenu(this);
    m_objectsPopup->setObjectName(QStringLiteral("ObjectsPopup"));
    // One button per object item without a category, then one per category
    // that some object item names.
    TzdObjectCollection* registry = zdGetObjectRegistry();
    for (int item = 0; item < registry->Count(); ++item) {
        const TzdObjectItem& o = registry->GetItem(item);
        // A category entry (one with no class) becomes a button only if some class item names the
        // same category. A category with no registered objects gets no button.
        if (!o.ClassRef && !o.CategoryName.isEmpty()) {
            bool used = false;
            for (int j = 0; j < registry->Count() && !used; ++j)
                used = registry->GetItem(j).ClassRef && registry->GetItem(j).CategoryName == o.CategoryName;
            if (!used)
                continue;
            const QString category = o.CategoryName;
            QToolButton* b = addButton(palette, QStringLiteral("Cat_") + category, QString(),
                                       [this, category] { showCategoryMenu(category); });
            // A category button is recorded with the category entry's index. updateToolbars
            // decides whether it shows on the page in view.
            m_objectButtons.emplace_back(b, item);
            continue;
        }
        // Class items that have a category appear only in that category's popup, not as buttons.
        if (!o.ClassRef || !o.CategoryName.isEmpty())
            continue;
        QString name = QStringLiteral("Obj_") + o.ClassRef->ClassName();
        // A second class with the same class name gets its registry index appended, which keeps
        // the object names unique for findChild.
        if (palette->findChild<QToolButton*>(name))
            name += u'_' + QString::number(item);
        const int index = item;
        QToolButton* b = addButton(palette, name, QString(), [this, index] { objectButtonClicked(index); }, true);
        m_paletteGroup->addButton(b, 100 + item);
        m_objectButtons.emplace_back(b, item);
    }
}

void TzdDesignerForm::createClientArea()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralPanel"));
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Two dock sites on the left of the page area and one on the right. createDocks fills them,
    // and the settings code restores their layouts.
    m_leftDockSite1 = new TzdDockSite(central, plat::alLeft);
    m_leftDockSite1->setObjectName(QStringLiteral("LeftDockSite1"));
    m_leftDockSite2 = new TzdDockSite(central, plat::alLeft);
    m_leftDockSite2->setObjectName(QStringLiteral("LeftDockSite2"));
    m_rightDockSite = new TzdDockSite(central, plat::alRight);
    m_rightDockSite->setObjectName(QStringLiteral("RightDockSite"));
    for (TzdDockSite* s : {m_leftDockSite1, m_leftDockSite2, m_rightDockSite})
        s->SetHostForm(this);

    auto* back = new QWidget(central);
    back->setObjectName(QStringLiteral("BackPanel"));
    auto* backLayout = new QVBoxLayout(back);
    backLayout->setContentsMargins(0, 0, 0, 0);
    backLayout->setSpacing(0);
    auto* tabPanel = new QWidget(back);
    tabPanel->setObjectName(QStringLiteral("TabPanel"));
    auto* tabLayout = new QHBoxLayout(tabPanel);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabBar(tabPanel);
    m_tabs->setObjectName(QStringLiteral("PageTabs"));
    m_tabs->setExpanding(false);
    // A tab dragged onto another moves its page there when it is let go
    // (eventFilter); the tab bar itself moves nothing.
    m_tabs->installEventFilter(this);
    m_tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    tabLayout->addWidget(m_tabs);
    tabLayout->addStretch(1);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) { tabChanged(i); });
    backLayout->addWidget(tabPanel);

    // m_pages stacks the design surface and the code panel. layoutWorkspace picks one, depending
    // on whether a page is shown.
    m_pages = new QStackedWidget(back);
    backLayout->addWidget(m_pages, 1);

    m_scrollBoxPanel = new QWidget(m_pages);
    m_scrollBoxPanel->setObjectName(QStringLiteral("ScrollBoxPanel"));
    auto* grid = new QGridLayout(m_scrollBoxPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_topRuler = new TzdRuler(m_scrollBoxPanel, false);
    m_topRuler->setObjectName(QStringLiteral("TopRuler"));
    m_topRuler->setFixedHeight(22);
    m_topRuler->SetUnits(ruCM);
    m_leftRuler = new TzdRuler(m_scrollBoxPanel, true);
    m_leftRuler->setObjectName(QStringLiteral("LeftRuler"));
    m_leftRuler->setFixedWidth(21);
    m_leftRuler->SetUnits(ruCM);
    for (TzdRuler* ruler : {m_topRuler, m_leftRuler})
        ruler->OnGuideDrop = [this](TzdRuler* r, QPoint global) {
            const QPoint p = m_workspace->mapFromGlobal(global);
            if (!m_workspace->rect().contains(p) || !isReportPage(m_model->CurrentPage))
                return;
            // Capturing by reference is fine here because runCommand runs the command before it
            // returns.
            runCommand([&] {
                m_model->workspace().DropGuide(r->Vertical(), p.x(), p.y());
                m_model->SetModifiedFlag(true);
            });
        };
    m_scrollBox = new TzdScrollBox(m_scrollBoxPanel);
    m_scrollContent = new QWidget;
    m_scrollContent->setObjectName(QStringLiteral("ScrollContent"));
    m_scrollContent->setAutoFillBackground(false);
    // The workspace draws the model's page. It lives inside the scrolled content, whose size
    // layoutWorkspace sets to fit the paper.
    m_workspace = new TDesignerWorkspace(*m_model, m_scrollContent);
    m_workspace->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_workspace, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_pagePopup->popup(m_workspace->mapToGlobal(p)); });
    m_scrollBox->setWidget(m_scrollContent);
    // Scrolling shifts the rulers' offsets to match.
    m_scrollBox->OnScroll = [this] { updateRulers(); };
    grid->addWidget(m_topRuler, 0, 1);
    grid->addWidget(m_leftRuler, 1, 0);
    grid->addWidget(m_scrollBox, 1, 1);
    m_pages->addWidget(m_scrollBoxPanel);

    m_codePanel = new QWidget(m_pages);
    m_codePanel->setObjectName(QStringLiteral("CodePanel"));
    auto* codeLayout = new QVBoxLayout(m_codePanel);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    auto* codeTB = new QToolBar(m_codePanel);
    codeTB->setObjectName(QStringLiteral("CodeTB"));
    m_langL = new QLabel(codeTB);
    m_langL->setObjectName(QStringLiteral("LangL"));
    codeTB->addWidget(m_langL);
    m_langCB = new QComboBox(codeTB);
    m_langCB->setObjectName(QStringLiteral("LangCB"));
    {
        zd::TStringList list;
        // The script languages on offer are those the script engine lists.
        zsGetLanguageList(list);
        for (int i = 0; i < list.Count(); ++i)
            m_langCB->addItem(list.Strings(i));
    }
    connect(m_langCB, &QComboBox::textActivated, this, [this](const QString& lang) {
        // Choosing the current language again does nothing. A different one is set on the report
        // at once; only the modified flag goes through runCommand.
        if (lang != m_model->report()->GetScriptLanguage()) {
            m_model->report()->SetScriptLanguage(lang);
            runCommand([this] { m_model->SetModifiedFlag(true); });
        }
    });
    codeTB->addWidget(m_langCB);
    codeLayout->addWidget(codeTB);
    m_plainCode = new plat::PlainTextBox(m_codePanel);
    m_plainCode->setObjectName(QStringLiteral("CodeEditor"));
    m_plainCode->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The plain text box is the code editor until setCodeEditor installs another. It is never
    // deleted, so it can come back.
    m_codeEditor = m_plainCode;
    codeLayout->addWidget(m_plainCode, 1);
    m_pages->addWidget(m_codePanel);

    row->addWidget(m_leftDockSite1);
    row->addWidget(m_leftDockSite2);
    row->addWidget(back, 1);
    row->addWidget(m_rightDockSite);
    setCentralWidget(central);
}

void TzdDesignerForm::createDocks()
{
    for (const ToolWindowDef& d : kToolWindows) {
        auto* dock = new QDockWidget(this);
        dock->setObjectName(QString::fromLatin1(d.name));
        dock->setProperty("className", QString::fromLatin1(d.className));
        dock->setProperty("captionKey", QString::fromLatin1(d.captionKey));
        // Each dock starts with a placeholder, which setToolWindow replaces when the real tool
        // window is made.
        auto* placeholder = new QWidget(dock);
        placeholder->setMinimumSize(140, 120);
        dock->setWidget(placeholder);
        dock->resize(159, 200);
        zd::SetDockOwner(dock, this);
        m_toolWindows[QString::fromLatin1(d.name)] = dock;
    }
    // The starting layout: inspector and report tree on the inner left site, data tree on the
    // right. Settings may move them later.
    m_leftDockSite2->ManualDock(m_toolWindows["zdObjectInspector"]);
    m_leftDockSite2->ManualDock(m_toolWindows["zdReportTreeForm"]);
    m_rightDockSite->ManualDock(m_toolWindows["zdDataTreeForm"]);
}

void TzdDesignerForm::createStatusBar()
{
    // Three panels: units (a double click cycles them through eventFilter), position and size, and
    // the single selected object's name and text.
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    m_statusUnits = new QLabel(bar);
    m_statusUnits->setObjectName(QStringLiteral("StatusUnits"));
    m_statusUnits->setFixedWidth(75);
    m_statusPos = new QLabel(bar);
    m_statusPos->setObjectName(QStringLiteral("StatusPosition"));
    m_statusPos->setFixedWidth(230);
    m_statusText = new QLabel(bar);
    m_statusText->setObjectName(QStringLiteral("StatusText"));
    m_statusUnits->installEventFilter(this);
    bar->addWidget(m_statusUnits);
    bar->addWidget(m_statusPos);
    bar->addWidget(m_statusText, 1);
}

// ---------------------------------------------------------------- hooks for the tool windows

void TzdDesignerForm::setToolWindow(const QString& Name, QWidget* W)
{
    // Unknown names and null widgets are ignored. The replaced widget is deleted later, but never
    // when it is the widget being installed.
    const auto it = m_toolWindows.find(Name);
    if (it == m_toolWindows.end() || !W)
        return;
    QWidget* old = it->second->widget();
    it->second->setWidget(W);
    if (old && old != W)
        old->deleteLater();
}

void TzdDesignerForm::setCodeEditor(QWidget* W)
{
    // Installing the current editor again does nothing. The previous editor is hidden, and deleted
    // unless it is the built-in plain text box.
    if (!W || W == m_codeEditor)
        return;
    auto* layout = static_cast<QVBoxLayout*>(m_codePanel->layout());
    if (m_codeEditor) {
        layout->removeWidget(m_codeEditor);
        m_codeEditor->hide();
        if (m_codeEditor != m_plainCode)
            m_codeEditor->deleteLater();
    }
    W->setParent(m_codePanel);
    layout->addWidget(W, 1);
    W->show();
    m_codeEditor = W;
}

// ---------------------------------------------------------------- commands

void TzdDesignerForm::runCommand(const std::function<void()>& Command)
{
    // No exception leaves a handler: it is shown as the default handler would.
    try {
        // A refused value stops the command: the user reads why first.
        if (commitPendingEdits())
            Command();
    } catch (const std::exception& e) {
        plat::Services().MessageBox(plat::ErrorText(e), resText(QStringLiteral("mbError")),
                                    plat::MB_OK | plat::MB_ICONERROR);
    }
    // The window syncs in every case: after the command, after a refused commit, and after an
    // exception.
    syncFromModel();
}

bool TzdDesignerForm::commitPendingEdits()
{
    // A paused run's report takes nothing: the run gives the template back
    // as it was when it ends.
    if (m_model->ScriptRunning)
        return true;
    // The inspector may refuse the value being typed. Returning false then stops the command
    // before it runs.
    if (m_inspector && !m_inspector->CommitEdit())
        return false;
    // An in-place edit on the workspace is ended with its text kept.
    if (m_workspace)
        m_workspace->EndEdit(true);
    // The code is typed on the code page, and taken when it is left.
    if (m_model->CurrentTab() == 0)
        commitCode();
    return true;
}

void TzdDesignerForm::commitCode()
{
    // With the code page as editor, the page saves into the report. The report is marked changed
    // only when the script text actually differs, so leaving the page without typing changes
    // nothing.
    if (m_codePage && m_codeEditor == m_codePage) {
        const QString before = m_model->report()->ScriptText()->Text();
        m_codePage->SaveToReport();
        if (m_model->report()->ScriptText()->Text() != before)
            m_model->SetModifiedFlag(true);
        return;
    }
    // With the plain box, only a document modified since the last load or commit is written.
    // Clearing the flag keeps the next commit from writing the same text again.
    if (m_codeEditor != m_plainCode || !m_plainCode->document()->isModified())
        return;
    m_model->report()->ScriptText()->SetText(m_plainCode->toPlainText());
    m_plainCode->document()->setModified(false);
    m_model->SetModifiedFlag(true);
}

void TzdDesignerForm::tabChanged(int Index)
{
    // Ignored while syncing, since a rebuild emits currentChanged without any user choice. Also
    // ignored for -1, which comes when the last tab is removed.
    if (m_syncing || Index < 0)
        return;
    runCommand([&] {
        // A paused run refuses the change (the tabs show the code page
        // again); its script stays as the run took it.
        if (m_model->ScriptRunning)
            return;
        // The scroll position of the tab left behind stays with it.
        m_tabs->setTabData(m_model->CurrentTab(), QPoint(m_scrollBox->horizontalScrollBar()->value(),
                                                         m_scrollBox->verticalScrollBar()->value()));
        m_model->SelectTab(Index);
    });
    // The scroll position is restored from the model's current tab after the command. A refused
    // change therefore scrolls back to the page still shown, and a tab never left has no stored
    // position, so the scroll bars stay put.
    const QVariant pos = m_tabs->tabData(m_model->CurrentTab());
    if (pos.canConvert<QPoint>()) {
        m_scrollBox->horizontalScrollBar()->setValue(pos.toPoint().x());
        m_scrollBox->verticalScrollBar()->setValue(pos.toPoint().y());
    }
}

void TzdDesignerForm::tabMoved(int From, int To)
{
    // Nothing happens for a drop on the same tab or during a rebuild.
    if (m_syncing || From == To)
        return;
    bool moved = false;
    // MoveTab reports whether the model moved the page. A refused or failed move leaves the tabs
    // as they are.
    runCommand([&] { moved = m_model->MoveTab(From, To); });
    if (!moved)
        return;
    // The tabs follow the report's new page order.
    m_syncing = true;
    // Every tab is removed under m_syncing, so the removals select nothing. syncFromModel then
    // adds them back in the new order, because rebuildTabs rebuilds whenever the shown texts
    // differ from the model's.
    while (m_tabs->count() > 0)
        m_tabs->removeTab(m_tabs->count() - 1);
    m_syncing = false;
    syncFromModel();
}

bool TzdDesignerForm::tabDragEvent(QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(Event);
        // A press records the tab under the left button (-1 for other buttons or when off every
        // tab) and where the press was. The event is passed on so the tab bar still selects the
        // tab.
        m_tabDragFrom = e->button() == Qt::LeftButton ? m_tabs->tabAt(e->position().toPoint()) : -1;
        m_tabDragStart = e->position().toPoint();
        m_tabDragging = false;
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(Event);
        // A drag starts once the mouse moves at least the platform's drag distance with the left
        // button held. From then on, moves are swallowed so the tab bar never slides the tab
        // itself.
        if (m_tabDragFrom >= 0 && (e->buttons() & Qt::LeftButton) && !m_tabDragging &&
            (e->position().toPoint() - m_tabDragStart).manhattanLength() >= QApplication::startDragDistance()) {
            m_tabDragging = true;
            m_tabs->setCursor(Qt::DragMoveCursor);
        }
        return m_tabDragging;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(Event);
        const bool dragged = m_tabDragging && e->button() == Qt::LeftButton;
        const int from = m_tabDragFrom;
        m_tabDragFrom = -1;
        m_tabDragging = false;
        m_tabs->unsetCursor();
        if (!dragged)
            return false;
        // The tab pressed is the page shown (the press showed it), unless
        // the designer refused to change tabs. The tabs are rebuilt once
        // the tab bar is done with the release.
        const int onto = m_tabs->tabAt(e->position().toPoint());
        // The move waits for the event loop and goes ahead only if the dragged tab is still the
        // model's current tab. onto is -1 for a release off every tab.
        QTimer::singleShot(0, this, [this, from, onto] {
            if (from == m_model->CurrentTab())
                tabMoved(from, onto);
        });
        return false;
    }
    default:
        return false;
    }
}

void TzdDesignerForm::cycleUnits()
{
    const int kind = m_model->workspace().GridKind();
    // Dialog and character grids have fixed units, and nothing cycles without a page.
    if (kind == zd::gkDialog || kind == zd::gkChars || !m_model->CurrentPage)
        return;
    runCommand([this] {
        // cm goes to inches and inches to pixels; anything else returns to cm. UserUnits keeps the
        // choice so it is written to the settings.
        const TzdRulerUnits next = m_model->Units == ruCM ? ruInches : m_model->Units == ruInches ? ruPixels : ruCM;
        m_model->UserUnits = next;
        m_model->SetUnits(next);
    });
}

void TzdDesignerForm::SetTool(int Tool)
{
    zd::WorkspaceTools& ws = m_model->workspace();
    // Any armed insertion is cancelled first, so choosing a tool drops a pending object.
    ws.SetInsertion(nullptr, 0, 0, 0);
    ws.ToolMode = Tool;
    if (QAbstractButton* b = m_paletteGroup->button(Tool))
        b->setChecked(true);
    m_workspace->updateCursor();
    m_workspace->update();
}

void TzdDesignerForm::ArmInsertion(const plat::TClass* Class, quint16 Flags)
{
    zd::WorkspaceTools& ws = m_model->workspace();
    // Nothing is armed without a class or a page.
    if (!Class || !m_model->CurrentPage)
        return;
    // A throw-away object gives the class's own default size.
    long double w = 0, h = 0;
    {
        // The probe has no owner and is freed at the end of the block. A probe that reports 0 by
        // 0, or none at all, gets the model's default size instead.
        std::unique_ptr<TzdComponent> probe(TzdComponent::DesignCreate(Class, nullptr, Flags));
        if (probe) {
            w = probe->Width();
            h = probe->Height();
        }
    }
    if (w == 0 && h == 0)
        m_model->DefaultObjectSize(w, h);
    // The tool mode goes back to select while the insertion stays armed with the class, flags and
    // size.
    ws.ToolMode = zd::tmSelect;
    ws.SetInsertion(Class, Flags, w, h);
    m_workspace->updateCursor();
}

void TzdDesignerForm::objectButtonClicked(int Item)
{
    TzdObjectCollection* registry = zdGetObjectRegistry();
    // An index outside the registry is ignored.
    if (Item < 0 || Item >= registry->Count())
        return;
    const TzdObjectItem& o = registry->GetItem(Item);
    ArmInsertion(o.ClassRef, o.Flags);
}

void TzdDesignerForm::showOnToolbar(QWidget* Control, bool Visible)
{
    // A toolbar shows its widgets by their actions: hiding the widget alone
    // lasts only until the toolbar lays itself out again.
    auto* bar = qobject_cast<QToolBar*>(Control->parentWidget());
    if (!bar) {
        Control->setVisible(Visible);
        return;
    }
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == Control) {
            a->setVisible(Visible);
            return;
        }
}

bool TzdDesignerForm::paletteOffers(int Item) const
{
    TzdObjectCollection* registry = zdGetObjectRegistry();
    // Returns false without a page, for an index outside the registry, and for a category entry,
    // which has no class.
    if (!m_model->CurrentPage || Item < 0 || Item >= registry->Count())
        return false;
    const TzdObjectItem& o = registry->GetItem(Item);
    if (!o.ClassRef)
        return false;
    if (!forPageKind(o, m_model->ShownPageKind()))
        return false;
    // Nothing is offered that the page would refuse when it is inserted.
    return zd::placementRefusal(o.ClassRef, m_model->CurrentPage).isEmpty();
}

std::vector<int> TzdDesignerForm::categoryItems(const QString& Category) const
{
    std::vector<int> items;
    if (!m_model->CurrentPage)
        return items;
    TzdObjectCollection* registry = zdGetObjectRegistry();
    const TzdPageKind kind = m_model->ShownPageKind();
    for (int item = 0; item < registry->Count(); ++item) {
        const TzdObjectItem& o = registry->GetItem(item);
        // Only class items of exactly this category qualify.
        if (!o.ClassRef || o.CategoryName != Category)
            continue;
        // A dot-matrix page offers only the cross-tabs and dialog
        // components of a category.
        if (kind == fpkDotMatrixPage && o.ClassRef->ClassName() != u"TzdCrossView" &&
            o.ClassRef->ClassName() != u"TzdDBCrossView" && !o.ClassRef->InheritsFrom(u"TzdDialogComponent"))
            continue;
        // An item is listed only when placementRefusal gives an empty reason for the current page.
        if (zd::placementRefusal(o.ClassRef, m_model->CurrentPage).isEmpty())
            items.push_back(item);
    }
    return items;
}

void TzdDesignerForm::showCategoryMenu(const QString& Category)
{
    if (!m_model->CurrentPage)
        return;
    // The one shared objects popup is refilled each time from what the current page offers.
    m_objectsPopup->clear();
    TzdObjectCollection* registry = zdGetObjectRegistry();
    for (int item : categoryItems(Category)) {
        const TzdObjectItem& o = registry->GetItem(item);
        const QString text = paletteHint(item);
        QAction* a = m_objectsPopup->addAction(zd::objectIcon(o), text);
        a->setObjectName(QStringLiteral("ObjItem") + QString::number(item));
        const int index = item;
        connect(a, &QAction::triggered, this, [this, index] { runCommand([this, index] { objectButtonClicked(index); }); });
    }
    QWidget* button = findChild<QWidget*>(QStringLiteral("Cat_") + Category);
    // The popup opens at the top-right corner of the category's button, or at the mouse if the
    // button is not found.
    m_objectsPopup->popup(button ? button->mapToGlobal(QPoint(button->width(), 0)) : QCursor::pos());
}

QString TzdDesignerForm::paletteHint(int Item)
{
    const TzdObjectItem& o = zdGetObjectRegistry()->GetItem(Item);
    // A resource hint key wins; a category entry shows its category name; a class shows its
    // display name. Display names are cached per class in m_classDisplayNames until Localize
    // clears the cache.
    if (!o.ButtonHint.isEmpty())
        return resText(o.ButtonHint);
    if (!o.ClassRef)
        return o.CategoryName;
    auto known = m_classDisplayNames.find(o.ClassRef);
    if (known != m_classDisplayNames.end())
        return known->second;
    // The display name is the object's own: a probe object tells it.
    QString name = QString(o.ClassRef->ClassName());
    try {
        // The probe is made without an owner and freed at the end of the block. A component that
        // is not a TzdComponent keeps its class name.
        std::unique_ptr<plat::TComponent> probe(o.ClassRef->CreateComponent(nullptr));
        if (auto* component = dynamic_cast<TzdComponent*>(probe.get()))
            name = component->ClassDisplayName();
    } catch (const std::exception&) {
        // A class that cannot be made shows its name.
    }
    // emplace returns the cached entry, whether just added or already there.
    return m_classDisplayNames.emplace(o.ClassRef, name).first->second;
}

void TzdDesignerForm::showBandsMenu()
{
    if (!m_model->CurrentPage)
        return;
    for (QAction* a : m_bandsPopup->actions()) {
        bool ok = false;
        // The tag is read from the object name after "BandItem", which is 8 characters, so
        // "BandItem104" gives 104. Actions whose names do not parse are left as they are.
        const int tag = a->objectName().mid(8).toInt(&ok);
        if (ok)
            a->setEnabled(m_model->BandMenuItemEnabled(tag));
    }
    m_bandsPopup->popup(m_bandButton->mapToGlobal(QPoint(m_bandButton->width(), 0)));
}

void TzdDesignerForm::applyZoomText(const QString& Text)
{
    QString t = Text;
    TzdReportPage* page = dynamic_cast<TzdReportPage*>(m_model->CurrentPage);
    // Page width treats the paper width as millimetres and converts it at 96 pixels per inch (25.4
    // mm). The zoom is the scroll box width minus 40 over that width, as a percent. For 210 mm
    // that is about 793.7 px, and an 834 px box gives (834-40)/793.7*100, about 100.
    if (page && Text == resText(QStringLiteral("zmPageWidth"))) {
        const long double pw = page->PaperWidth() * 96 / 25.4L;
        t = QString::number(double((m_scrollBox->width() - 40) / pw * 100));
    } else if (page && Text == resText(QStringLiteral("zmWholePage"))) {
        // Whole page takes the smaller of the height and width ratios, each with 20 px of margin.
        // A 210 by 297 mm page is 794 by 1123 px; in an 814 by 583 box that gives min(563/1123,
        // 794/794), about 50.
        const long double pw = std::nearbyint(page->PaperWidth() * 96 / 25.4L);
        const long double ph = std::nearbyint(page->PaperHeight() * 96 / 25.4L);
        const long double rh = (m_scrollBox->height() - 20) / ph, rw = (m_scrollBox->width() - 20) / pw;
        t = QString::number(double(std::min(rh, rw) * 100));
    }
    // Any other text, such as "150%", goes to the model as typed. Focus then moves from the combo
    // box to the scroll box.
    runCommand([&] { m_model->ApplyZoomText(t); });
    m_scrollBox->setFocus();
}

// ---------------------------------------------------------------- window state

long double TzdDesignerForm::Scale() const { return m_model->Scale(); }

void TzdDesignerForm::SetScale(long double Value)
{
    m_model->SetScale(Value);
    syncFromModel();
}

void TzdDesignerForm::SetShowGrid(bool Value)
{
    // The grid flag is kept in the window because layoutWorkspace works out the workspace's own
    // ShowGrid again on every sync.
    m_showGrid = Value;
    m_workspace->ShowGrid = Value;
    m_workspace->update();
    syncFromModel();
}

bool TzdDesignerForm::GridAlign() const { return m_model->workspace().GridAlign; }

void TzdDesignerForm::SetGridAlign(bool Value)
{
    m_model->workspace().GridAlign = Value;
    syncFromModel();
}

void TzdDesignerForm::SetShowRulers(bool Value)
{
    m_showRulers = Value;
    syncFromModel();
}

bool TzdDesignerForm::ShowGuides() const { return m_model->workspace().ShowGuides; }

void TzdDesignerForm::SetShowGuides(bool Value)
{
    m_model->workspace().ShowGuides = Value;
    m_workspace->update();
    syncFromModel();
}

// ---------------------------------------------------------------- taking state from the model

void TzdDesignerForm::rebuildTabs()
{
    const QStringList captions = m_model->TabCaptions();
    QStringList shown;
    for (int i = 0; i < m_tabs->count(); ++i)
        shown << m_tabs->tabText(i);
    QStringList wanted = captions;
    // Tab 0 is always the code tab. It shows the resource text, whatever caption the model gives
    // it.
    wanted[0] = resText(QStringLiteral("dsCode"));
    // Tabs are recreated only when some text differs. An unchanged set keeps its tabs, and with
    // them the scroll positions stored in the tab data.
    if (shown != wanted) {
        while (m_tabs->count() > 0)
            m_tabs->removeTab(m_tabs->count() - 1);
        for (const QString& c : wanted)
            m_tabs->addTab(c);
    }
    // This runs under m_syncing, so the selection here never reaches tabChanged.
    if (m_model->CurrentTab() < m_tabs->count())
        m_tabs->setCurrentIndex(m_model->CurrentTab());
}

void TzdDesignerForm::layoutWorkspace()
{
    TzdComponent* page = m_model->CurrentPage;
    // No page means the code tab is in view, so the code panel is shown.
    if (!page) {
        m_pages->setCurrentWidget(m_codePanel);
        return;
    }
    m_pages->setCurrentWidget(m_scrollBoxPanel);
    const bool report = isReportPage(page);
    // The paper of report and data pages in the workspace's colour, a
    // dialog in its own.
    m_workspace->PageColor = m_model->ShownWorkspaceColor();
    // The paper sits at a small margin; a dialog's form where it was designed.
    QPoint origin(0, 0);
    // Report pages sit at a 10 px margin. A dialog sits at its designed position, never below 0,
    // so a dialog at Left -5.4 is placed at x 0. Data pages sit at 0.
    if (report)
        origin = QPoint(10, 10);
    else if (dynamic_cast<TzdDialogPage*>(page))
        origin = QPoint(std::max(0, int(std::lround(double(page->Left())))),
                        std::max(0, int(std::lround(double(page->Top())))));
    // Data pages never show the grid, whatever the setting.
    m_workspace->ShowGrid = m_showGrid && dynamic_cast<TzdDataPage*>(page) == nullptr;
    m_workspace->GridLCD = GridLCD;
    m_workspace->DropFields = DropFields;
    m_model->workspace().FreeBands = FreeBands;
    m_model->workspace().BandsGap = BandsGap;
    m_workspace->LayoutPage(origin);
    const QSize paper = m_workspace->PaperSize();
    // The scrolled area is the paper plus the margin on both sides. 794 by 1123 paper at (10,10)
    // gives 814 by 1143.
    const QSize content(paper.width() + 2 * origin.x(), paper.height() + 2 * origin.y());
    if (m_scrollContent->size() != content)
        m_scrollContent->resize(content);
    // Rulers appear only on report pages, and only while they are switched on.
    m_topRuler->setVisible(m_showRulers && report);
    m_leftRuler->setVisible(m_showRulers && report);
    updateRulers();
}

void TzdDesignerForm::updateRulers()
{
    // The two rulers are always shown or hidden together, so the top ruler stands for both.
    if (!m_workspace || !m_topRuler->isVisible())
        return;
    const QPoint at = m_workspace->mapTo(m_scrollBoxPanel, QPoint(0, 0));
    // x is the workspace's left edge relative to the top ruler. Once it is scrolled past, the
    // offset stays 0 and the start moves instead: x = -120 gives offset 0 and start 120.
    const int x = at.x() - m_topRuler->x();
    const int y = at.y() - m_leftRuler->y();
    m_topRuler->SetOffset(std::max(x, 0));
    m_topRuler->SetStart(x < 0 ? -x : 0);
    m_leftRuler->SetOffset(std::max(y, 0));
    m_leftRuler->SetStart(y < 0 ? -y : 0);
    const TzdRulerUnits units = m_model->Units;
    for (TzdRuler* r : {m_topRuler, m_leftRuler}) {
        r->SetScale(m_model->Scale());
        r->SetUnits(units);
    }
}

void TzdDesignerForm::updateToolbars()
{
    m_updating = true;
    for (auto& [name, action] : m_actions) {
        // The toolbar and window toggles, Exit, the Show... commands, Find and Replace are not
        // enabled by the model; they keep whatever state they have.
        if (name.endsWith(u"TBCmd") || name == u"ExitCmd" || name.startsWith(u"Show") || name == u"FindCmd" ||
            name == u"ReplaceCmd")
            continue;
        action->setEnabled(m_model->IsEnabled(name));
    }
    m_actions["ShowRulersCmd"]->setChecked(m_showRulers);
    m_actions["ShowGuidesCmd"]->setChecked(ShowGuides());
    if (auto* b = findChild<QToolButton*>(QStringLiteral("ShowGridB")))
        b->setChecked(m_showGrid);
    if (auto* b = findChild<QToolButton*>(QStringLiteral("AlignToGridB")))
        b->setChecked(GridAlign());
    const bool pageShown = m_model->CurrentPage != nullptr;
    const TzdPageKind kind = m_model->ShownPageKind();
    // The palette follows the page kind.
    const bool toolsShown = pageShown && (kind == fpkReportPage || kind == fpkDotMatrixPage);
    // Ids 1 to 4 are the tools beyond select. They show only on report and dot-matrix pages, while
    // the select tool always shows.
    for (int id = 1; id <= 4; ++id)
        if (QAbstractButton* b = m_paletteGroup->button(id))
            showOnToolbar(b, toolsShown);
    showOnToolbar(m_bandButton, toolsShown);
    m_bandButton->setEnabled(!m_model->IsPreviewDesigner && TzdDesigner::Allowed(drDontInsertObject));
    TzdObjectCollection* registry = zdGetObjectRegistry();
    for (auto& [button, item] : m_objectButtons) {
        const TzdObjectItem* o = &registry->GetItem(item);
        bool onPage = false;
        if (!o->ClassRef) {
            // A category takes the page kinds of its first object item, and
            // shows only when it has something to offer here.
            const QString category = o->CategoryName;
            for (int j = 0; j < registry->Count(); ++j)
                if (registry->GetItem(j).ClassRef && registry->GetItem(j).CategoryName == category) {
                    o = &registry->GetItem(j);
                    break;
                }
            onPage = o->ClassRef && forPageKind(*o, kind) && !categoryItems(category).empty();
        } else {
            onPage = paletteOffers(item);
        }
        showOnToolbar(button, pageShown && onPage);
        button->setEnabled(TzdDesigner::Allowed(drDontInsertObject));
        const QString caption = paletteHint(item);
        button->setToolTip(caption);
        // The button shows the first 8 characters of its caption, with the full text as its tool
        // tip.
        button->setText(caption.left(8));
    }
    // Insertion over: the select tool comes back.
    const zd::WorkspaceTools& ws = m_model->workspace();
    // When an insertion has ended while an object button (id 100 or more) is still down, the
    // button of the current tool is checked again.
    if (!ws.InsertionState && m_paletteGroup->checkedId() >= 100)
        m_paletteGroup->button(ws.ToolMode)->setChecked(true);

    // The text toolbar shows the one selected object's font.
    TzdComponent* first = m_model->Selection.empty() ? nullptr : m_model->Selection.front();
    auto* memo = dynamic_cast<TzdCustomMemoView*>(first);
    // Font state shows only for exactly one selected memo that is not the page itself. Otherwise
    // the font fields and the bold, italic and underline buttons are cleared.
    const bool one = m_model->Selection.size() == 1 && first != m_model->CurrentPage;
    const QStringList checks{QStringLiteral("BoldB"), QStringLiteral("ItalicB"), QStringLiteral("UnderlineB")};
    if (one && memo) {
        plat::TFont* f = memo->Font();
        m_fontNameCB->setEditText(f->Name());
        m_fontSizeCB->setEditText(QString::number(f->Size()));
        findChild<QToolButton*>(QStringLiteral("BoldB"))->setChecked(f->Style().contains(plat::fsBold));
        findChild<QToolButton*>(QStringLiteral("ItalicB"))->setChecked(f->Style().contains(plat::fsItalic));
        findChild<QToolButton*>(QStringLiteral("UnderlineB"))->setChecked(f->Style().contains(plat::fsUnderline));
    } else {
        m_fontNameCB->setEditText(QString());
        m_fontSizeCB->setEditText(QString());
        for (const QString& n : checks)
            findChild<QToolButton*>(n)->setChecked(false);
    }
    updateFormatControls();
    m_scaleCB->setEnabled(kind == fpkReportPage && pageShown);
    // The zoom is shown as a rounded percent: scale 0.755 gives "76%".
    m_scaleCB->setEditText(QString::number(qRound64(double(m_model->Scale() * 100))) + u'%');
    m_updating = false;
}

void TzdDesignerForm::updateStatus()
{
    // Units outside 0..3 are clamped for the table lookup.
    const int units = std::clamp(int(m_model->Units), 0, 3);
    m_statusUnits->setText(resText(QString::fromLatin1(kUnitKeys[units])));
    TzdComponent* first = m_model->Selection.empty() ? nullptr : m_model->Selection.front();
    QString text;
    if (m_model->Selection.size() == 1 && first && first != m_model->CurrentPage) {
        text = first->Name();
        // A memo adds up to 128 characters of its text with runs of whitespace folded, so
        // "Total:\n  sum" shows as "Total: sum".
        if (auto* memo = dynamic_cast<TzdCustomMemoView*>(first))
            text += QStringLiteral(": ") + memo->Text().left(128).simplified();
    }
    m_statusText->setText(text);
    const zd::WorkspaceTools& ws = m_model->workspace();
    // Bounds are shown only when an object other than the page is selected.
    if (first && first != m_model->CurrentPage && ws.SelectedCount() > 0) {
        const zd::ExtBounds b = ws.SelectionBounds();
        showBounds(b.Left, b.Top, b.Width, b.Height);
    }
}

void TzdDesignerForm::showBounds(long double L, long double T, long double W, long double H)
{
    const int units = std::clamp(int(m_model->Units), 0, 3);
    QString s = zd::statusPositionText(double(L), double(T), units);
    // The size is added only when it is not 0 by 0; otherwise the panel shows a position alone.
    if (W != 0 || H != 0)
        s += QStringLiteral("   ") + zd::statusSizeText(double(W), double(H), units);
    m_statusPos->setText(s);
}

void TzdDesignerForm::syncFromModel()
{
    // Re-entry during a sync is ignored, and so is any sync once closing has begun.
    if (m_syncing || m_closing)
        return;
    m_syncing = true;
    try {
        rebuildTabs();
        layoutWorkspace();
        updateToolbars();
        updateStatus();
        // The plain editor takes the script only while the code tab is in view and nothing has
        // been typed since the last load. Typed text waits for commitCode rather than being
        // overwritten.
        if (m_model->CurrentPage == nullptr && m_codeEditor == m_plainCode && !m_plainCode->document()->isModified()) {
            const QString script = m_model->report()->ScriptText()->Text();
            if (m_plainCode->toPlainText() != script) {
                m_plainCode->setPlainText(script);
                // Clearing the flag keeps the loaded text from counting as typing.
                m_plainCode->document()->setModified(false);
            }
        }
        // A language the combo does not list leaves its current selection alone.
        const int lang = m_langCB->findText(m_model->report()->GetScriptLanguage());
        if (lang >= 0)
            m_langCB->setCurrentIndex(lang);
        setWindowTitle(m_model->Caption());
        m_workspace->update();
    } catch (const std::exception& e) {
        // A failure clears m_syncing before the message box, so the next sync can still run. The
        // listeners are not called in this case.
        m_syncing = false;
        plat::Services().MessageBox(QString::fromUtf8(e.what()), resText(QStringLiteral("mbError")),
                                    plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    m_syncing = false;
    // Listeners run after m_syncing is cleared, so a listener may start another sync.
    for (const auto& listener : RefreshListeners)
        listener();
}

// ---------------------------------------------------------------- texts and language

void TzdDesignerForm::Localize()
{
    // Cached display names are dropped so they are asked for again under the new texts.
    m_classDisplayNames.clear();
    for (auto& [name, action] : m_actions) {
        action->setText(resText(action->property("captionKey").toString()));
        // A command's button shows the action's tool tip: the button's hint
        // where it has one (a button refreshes it whenever the command is
        // enabled or disabled).
        const QString hintKey = action->property("hintKey").toString();
        action->setToolTip(hintKey.isEmpty() ? action->text().remove(u'&') : resText(hintKey));
    }
    for (auto& [name, menu] : m_menus)
        menu->setTitle(resText(menu->property("captionKey").toString()));
    if (m_languageMenu)
        m_languageMenu->setTitle(resText(QStringLiteral("2475")));
    for (auto& [name, tb] : m_toolbars) {
        const QString key = tb->property("captionKey").toString();
        if (!key.isEmpty())
            tb->setWindowTitle(resText(key));
    }
    for (auto& [widget, key] : m_hints) {
        const QString hint = resText(key);
        widget->setToolTip(hint);
        if (auto* b = qobject_cast<QToolButton*>(widget); b && !b->defaultAction()) {
            // Buttons without images show the start of their hint.
            QString shortText = hint;
            // Hints longer than 10 characters are cut to 9 plus an ellipsis: "Align lefts" (11
            // characters) becomes "Align lef…".
            if (shortText.size() > 10)
                shortText = shortText.left(9) + QChar(0x2026);
            // Only tagged buttons and the buttons on the palette, align and frame toolbars show
            // this short text.
            if (b->property("tag").isValid() || b->parent() == m_toolbars["ObjectsTB1"] ||
                b->parent() == m_toolbars["AlignTB"] || b->parent() == m_toolbars["FrameTB"])
                b->setText(shortText);
        }
    }
    for (QMenu* menu : {m_bandsPopup, m_bandsPopup->findChild<QMenu*>(QStringLiteral("VerticalBandsMenu")),
                        m_rotationPopup, findChild<QMenu*>(QStringLiteral("DMPPopup"))}) {
        if (!menu)
            continue;
        for (QAction* a : menu->actions()) {
            const QString key = a->property("captionKey").toString();
            if (!key.isEmpty())
                a->setText(resText(key));
        }
        const QString key = menu->property("captionKey").toString();
        if (!key.isEmpty())
            menu->menuAction()->setText(resText(key));
    }
    for (auto& [name, dock] : m_toolWindows)
        dock->setWindowTitle(resText(dock->property("captionKey").toString()));
    m_langL->setText(resText(QStringLiteral("2306")));
    if (m_codePage)
        m_codePage->Localize();
    // Signals are blocked so that refilling the items applies no zoom.
    m_scaleCB->blockSignals(true);
    m_scaleCB->clear();
    // The fixed percents come first, then the page-width and whole-page items, whose texts
    // applyZoomText compares against.
    for (const char* z : kZoomItems)
        m_scaleCB->addItem(QString::fromLatin1(z));
    m_scaleCB->addItem(resText(QStringLiteral("zmPageWidth")));
    m_scaleCB->addItem(resText(QStringLiteral("zmWholePage")));
    m_scaleCB->blockSignals(false);
    if (m_model) {
        const QStringList captions = m_model->TabCaptions();
        // Only the code tab is retitled here; the other tab texts come from the model on the next
        // sync.
        if (m_tabs->count() > 0)
            m_tabs->setTabText(0, resText(QStringLiteral("dsCode")));
        (void)captions;
        updateStatus();
    }
}

void TzdDesignerForm::ChooseLanguage(const QString& Name)
{
    QString folder = LanguageFolder;
    // The file is <folder>/<Name>.zdc; a folder "Lang" and the name "English" give
    // "Lang/English.zdc".
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    // A missing file loads nothing; the texts stay as they are.
    zdGetResources()->LoadFromFile(folder + Name + QStringLiteral(".zdc"));
    if (m_languageMenu)
        for (QAction* a : m_languageMenu->actions())
            a->setChecked(a->text().compare(Name, Qt::CaseInsensitive) == 0);
    Localize();
    try {
        plat::KeyStore store;
        // The key is opened without being created, so when it does not exist nothing is recorded.
        if (store.OpenKey(kLanguageKey, false))
            store.WriteString(QStringLiteral("Language"), Name);
    } catch (const std::exception&) {
        // Not recorded: the choice holds for this run.
    }
    // Tabs carry texts too ("Data", "Strana"); emptying them is no tab change.
    m_syncing = true;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(m_tabs->count() - 1);
    m_syncing = false;
    syncFromModel();
}

// ---------------------------------------------------------------- settings

QString TzdDesignerForm::DefaultSettingsText()
{
    // The lines of an ini text joined by ';'. defaultSettings splits on ';' to rebuild the lines,
    // so no value here may contain a ';'.
    return QStringLiteral(
        "[Form5.TzdObjectInspector];Width=159;SplitPos=75;Split1Pos=65;Dock5=LeftDockSite2;"
        "[Form5.TzdDesignerForm];EditAfterInsert=1;Maximized=1;"
        "[Form5.TzdDataTreeForm];Width=143;Dock5=RightDockSite;"
        "[Form5.TzdReportTreeForm];Width=159;Dock5=LeftDockSite2;"
        "[Form5.TzdWatchForm];Height=100;Dock5=CodeDockSite;"
        "[ToolBar5.StandardTB];Float=0;Visible=1;Left=0;Top=0;Width=576;Height=27;Dock5=DockTop;"
        "[ToolBar5.TextTB];Float=0;Visible=1;Left=0;Top=27;Width=651;Height=27;Dock5=DockTop;"
        "[ToolBar5.FrameTB];Float=0;Visible=1;Left=651;Top=27;Width=305;Height=27;Dock5=DockTop;"
        "[ToolBar5.AlignTB];Visible=1;"
        "[ToolBar5.ExtraToolsTB];Visible=0;"
        "[Dock5.LeftDockSite2];Width=160;"
        "[Dock5.RightDockSite];Width=160");
}

namespace {

std::unique_ptr<plat::TMemIniFile> defaultSettings()
{
    // An in-memory ini with no file name. It is only ever read.
    auto ini = std::make_unique<plat::TMemIniFile>(QString());
    zd::TStringList lines;
    for (const QString& line : TzdDesignerForm::DefaultSettingsText().split(u';'))
        lines.Add(line);
    ini->SetStrings(lines);
    return ini;
}

// The window's bounds as the store holds them, all four, on some screen.
bool storedPlaceOnScreen(plat::TCustomIniFile& Ini)
{
    int bounds[4] = {};
    const char* keys[4] = {"Left", "Top", "Width", "Height"};
    for (int i = 0; i < 4; ++i) {
        const QString key = QString::fromLatin1(keys[i]);
        // A missing key gives false, and so does a width or height of 0 or less.
        if (!Ini.ValueExists(kFormSection, key))
            return false;
        bounds[i] = Ini.ReadInteger(kFormSection, key, -1);
    }
    return bounds[2] > 0 && bounds[3] > 0 && zd::IsOnScreen(QRect(bounds[0], bounds[1], bounds[2], bounds[3]));
}

} // namespace

void TzdDesignerForm::ReadSettings(bool Reset)
{
    std::unique_ptr<plat::TCustomIniFile> store;
    try {
        // A store that cannot be opened is treated as no store at all.
        store = m_model->report()->OpenSettingsFile();
    } catch (const std::exception&) {
        store.reset();
    }
    std::unique_ptr<plat::TMemIniFile> defaults;
    plat::TCustomIniFile* ini = store.get();
    try {
        // Settings count as absent on a reset, with no store, or when Scale or WorkspaceColor
        // reads as 0; a missing key reads as that 0 default too.
        const bool none = Reset || !ini || ini->ReadFloat(kFormSection, QStringLiteral("Scale"), 0) == 0 ||
                          ini->ReadInteger(kFormSection, QStringLiteral("WorkspaceColor"), 0) == 0;
        if (none) {
            // The three editor windows' sections are then erased from the store as well.
            if (ini)
                for (const char* s : {"Form5.TzdMemoEditorForm", "Form5.TzdRichEditorForm", "Form5.TzdSQLEditorForm"})
                    if (ini->SectionExists(QString::fromLatin1(s)))
                        ini->EraseSection(QString::fromLatin1(s));
            defaults = defaultSettings();
            ini = defaults.get();
        }
        ReadSettingsFrom(*ini);
        // Without designer settings the window still takes a place of its
        // own that the store keeps and that shows on a screen.
        if (defaults && store && !Reset && storedPlaceOnScreen(*store))
            zdRestoreFormPosition(*store, this);
    } catch (const std::exception&) {
        // A store that cannot be read gives way to the defaults.
        defaults = defaultSettings();
        try {
            ReadSettingsFrom(*defaults);
        } catch (const std::exception&) {
        }
    }
    // fitInspectorToNames runs only when the defaults were used, so a saved divider is never
    // widened.
    if (defaults)
        fitInspectorToNames();
    // This flag keeps showEvent from reading the settings again on later showings.
    m_settingsRead = true;
}

void TzdDesignerForm::ReadSettingsFrom(plat::TCustomIniFile& Ini)
{
    const QString& s = kFormSection;
    zd::DesignerModel& m = *m_model;
    // The scale is clamped by settingsScale: 35 gives 20, and 0 or a negative value gives 1.
    m.SetScale(settingsScale(Ini.ReadFloat(s, QStringLiteral("Scale"), 1)));
    m_showGrid = Ini.ReadBool(s, QStringLiteral("ShowGrid"), true);
    m.workspace().GridAlign = Ini.ReadBool(s, QStringLiteral("GridAlign"), true);
    m_showRulers = Ini.ReadBool(s, QStringLiteral("ShowRulers"), true);
    m.workspace().ShowGuides = Ini.ReadBool(s, QStringLiteral("ShowGuides"), true);
    // Grid steps default to 0.1, 0.1, 4 and 4; a stored value of 0 or less also falls back to
    // these defaults.
    m.Grid1 = gridSetting(Ini, "Grid1", 0.1);
    m.Grid2 = gridSetting(Ini, "Grid2", 0.1);
    m.Grid3 = gridSetting(Ini, "Grid3", 4);
    m.Grid4 = gridSetting(Ini, "Grid4", 4);
    const int units = Ini.ReadInteger(s, QStringLiteral("Units"), 0);
    // Units outside 0..3 read as 0.
    m.UserUnits = TzdRulerUnits(units >= 0 && units <= 3 ? units : 0);
    ScriptFontName = Ini.ReadString(s, QStringLiteral("ScriptFontName"), QStringLiteral("Courier New"));
    ScriptFontSize = Ini.ReadInteger(s, QStringLiteral("ScriptFontSize"), 10);
    MemoFontName = Ini.ReadString(s, QStringLiteral("MemoFontName"), QStringLiteral("Arial"));
    MemoFontSize = Ini.ReadInteger(s, QStringLiteral("MemoFontSize"), 10);
    UseObjectFont = Ini.ReadBool(s, QStringLiteral("UseObjectFont"), true);
    // WorkspaceColor must not end up 0, since ReadSettings takes a stored 0 to mean no settings.
    WorkspaceColor = plat::TColor(Ini.ReadInteger(s, QStringLiteral("WorkspaceColor"), int(plat::clWindow)));
    ToolsColor = plat::TColor(Ini.ReadInteger(s, QStringLiteral("ToolsColor"), int(plat::clWindow)));
    GridLCD = Ini.ReadBool(s, QStringLiteral("GridLCD"), false);
    m.EditAfterInsert = Ini.ReadBool(s, QStringLiteral("EditAfterInsert"), false);
    {
        zd::TStringList recent;
        recent.SetCommaText(Ini.ReadString(s, QStringLiteral("RecentFiles"), QString()));
        m.RecentFiles.clear();
        // At most 8 recent files are taken.
        for (int i = 0; i < recent.Count() && i < 8; ++i)
            m.RecentFiles << recent.Strings(i);
        // The report the window shows was loaded before the settings were
        // read: it goes to the top of the list read, as it would have.
        m.AddRecentFile(m.report()->FileName);
    }
    FreeBands = Ini.ReadBool(s, QStringLiteral("FreeBands"), false);
    BandsGap = Ini.ReadInteger(s, QStringLiteral("BandsGap"), 4);
    ShowBandCaptions = Ini.ReadBool(s, QStringLiteral("ShowBandCaptions"), true);
    DropFields = Ini.ReadBool(s, QStringLiteral("DropFields"), true);
    ShowStartup = Ini.ReadBool(s, QStringLiteral("ShowStartup"), true);
    WatchList = Ini.ReadString(s, QStringLiteral("WatchList"), QString());
    if (m_codePage)
        m_codePage->SetWatchListText(WatchList);
    // On a report page the user's units apply at once, unless the page is in character units.
    if (isReportPage(m.CurrentPage) && m.Units != ruChars)
        m.SetUnits(m.UserUnits);

    // Places of the window, its toolbars, tool windows and dock sites.
    zdRestoreFormPosition(Ini, this);
    for (const char* tb : {"StandardTB", "TextTB", "FrameTB", "AlignTB", "ExtraToolsTB"})
        zdRestoreToolbarPosition(Ini, m_toolbars[QString::fromLatin1(tb)]);
    // The extra-tools toolbar shows only when some wizard gave it a button.
    if (m_toolbars[QStringLiteral("ExtraToolsTB")]->property("buttons").toInt() == 0)
        m_toolbars[QStringLiteral("ExtraToolsTB")]->hide();
    // On a prepared page only the inspector takes its place: the trees, the
    // watch window and the dock sites stay as the window opens them.
    zdRestoreFormPosition(Ini, m_toolWindows[QStringLiteral("zdObjectInspector")]);
    QDockWidget* watch = m_codePage ? m_codePage->WatchDock() : nullptr;
    if (!m.IsPreviewDesigner) {
        zdRestoreFormPosition(Ini, m_toolWindows[QStringLiteral("zdDataTreeForm")]);
        zdRestoreFormPosition(Ini, m_toolWindows[QStringLiteral("zdReportTreeForm")]);
        if (watch)
            zdRestoreFormPosition(Ini, watch);
        for (TzdDockSite* site : dockSites())
            restoreDockSite(Ini, site);
    }
    // The watch window shows whatever the settings say; left floating, it
    // comes back under the code editor.
    if (watch) {
        // The settings may have hidden the watch window; it is shown again regardless.
        watch->show();
        if (watch->isFloating())
            m_codePage->CodeDockSite()->ManualDock(watch);
    }
    if (m_inspector) {
        // The inspector's splitter between names and values, and the one
        // above its hint panel.
        const int width = Ini.ReadInteger(kInspectorSection, QStringLiteral("Width"), m_inspector->width());
        int split = Ini.ReadInteger(kInspectorSection, QStringLiteral("SplitPos"), width / 2);
        // A split that leaves less than 10 px of the width for values falls back to half the
        // width. Width 159 with split 155 gives 79.
        if (split > width - 10)
            split = width / 2;
        int split1 = Ini.ReadInteger(kInspectorSection, QStringLiteral("Split1Pos"), kDefaultHintHeight);
        // A hint panel lower than 10 px falls back to 65.
        if (split1 < 10)
            split1 = kDefaultHintHeight;
        m_inspector->SetDividerOffset(split);
        m_inspector->SetHintPanelHeight(split1);
    }
    // The values read are pushed into the model, editors and trees, and then the window syncs.
    ApplySettings();
    syncFromModel();
}

void TzdDesignerForm::ApplySettings()
{
    m_model->SetBandLayout(ShowBandCaptions, FreeBands, BandsGap);
    m_model->SetWorkspaceColor(WorkspaceColor);
    m_workspace->GridLCD = GridLCD;
    m_workspace->DropFields = DropFields;
    if (m_codePage) {
        QFont font(ScriptFontName);
        // The script font size is at least 1 point, so a stored 0 gives 1.
        font.setPointSize(std::max(1, ScriptFontSize));
        m_codePage->CodeWindow()->SetEditorFont(font);
    }
    // The dialogs, inspector and trees receive the values only once they have been installed.
    if (m_dialogs) {
        m_dialogs->UseObjectFont = UseObjectFont;
        m_dialogs->MemoFontName = MemoFontName;
        m_dialogs->MemoFontSize = MemoFontSize;
    }
    if (m_inspector)
        m_inspector->SetInspectorColor(int(ToolsColor));
    if (m_dataTree)
        m_dataTree->SetTreesColor(int(ToolsColor));
    if (m_reportTree)
        m_reportTree->SetTreeColor(int(ToolsColor));
    m_workspace->update();
}

void TzdDesignerForm::fitInspectorToNames()
{
    if (!m_inspector)
        return;
    // The default layout was drawn for narrower letters than the desktop
    // may give: its name column grows to hold the names a user reads first
    // (the page's picture, margins and events, the events of every object),
    // and the inspector's dock grows with it, so the values keep their room.
    int needed = 0;
    for (const char* name : {"BackPicture", "BottomMargin", "RightMargin", "OnBeforePrint", "OnAfterPrint",
                             "OnAfterData", "OnManualBuild"})
        needed = std::max(needed, m_inspector->NameColumnWidth(QString::fromLatin1(name)));
    // Only a wider need grows anything. A need of 92 with the divider at 75 moves the divider to
    // 92 and, when the inspector is docked in the inner left site, widens that site by 17.
    const int extra = needed - m_inspector->DividerOffset();
    if (extra <= 0)
        return;
    m_inspector->SetDividerOffset(needed);
    if (auto* dock = m_toolWindows[QStringLiteral("zdObjectInspector")];
        dock && dock->parentWidget() == m_leftDockSite2)
        m_leftDockSite2->SetThickness(m_leftDockSite2->Thickness() + extra);
}

void TzdDesignerForm::WriteSettings()
{
    // A preview designer writes nothing. Neither does a window whose WorkspaceColor is 0, since
    // the next ReadSettings would take such a store as empty.
    if (m_model->IsPreviewDesigner || WorkspaceColor == 0)
        return;
    std::unique_ptr<plat::TCustomIniFile> store;
    try {
        store = m_model->report()->OpenSettingsFile();
        if (!store)
            return;
        const QString file = store->FileName();
        // A folder that cannot be made means no settings, not a failure.
        if (!file.isEmpty() && !QDir().mkpath(QFileInfo(file).absolutePath()))
            return;
        WriteSettingsTo(*store);
        // UpdateFile writes the collected values out to the file.
        store->UpdateFile();
    } catch (const std::exception&) {
    }
}

void TzdDesignerForm::WriteSettingsTo(plat::TCustomIniFile& Ini)
{
    const QString& s = kFormSection;
    zd::DesignerModel& m = *m_model;
    Ini.WriteFloat(s, QStringLiteral("Scale"), double(m.Scale()));
    Ini.WriteBool(s, QStringLiteral("ShowGrid"), m_showGrid);
    Ini.WriteBool(s, QStringLiteral("GridAlign"), m.workspace().GridAlign);
    Ini.WriteBool(s, QStringLiteral("ShowRulers"), m_showRulers);
    Ini.WriteBool(s, QStringLiteral("ShowGuides"), m.workspace().ShowGuides);
    Ini.WriteFloat(s, QStringLiteral("Grid1"), double(m.Grid1));
    Ini.WriteFloat(s, QStringLiteral("Grid2"), double(m.Grid2));
    Ini.WriteFloat(s, QStringLiteral("Grid3"), double(m.Grid3));
    Ini.WriteFloat(s, QStringLiteral("Grid4"), double(m.Grid4));
    Ini.WriteInteger(s, QStringLiteral("Units"), int(m.UserUnits));
    Ini.WriteString(s, QStringLiteral("ScriptFontName"), ScriptFontName);
    Ini.WriteInteger(s, QStringLiteral("ScriptFontSize"), ScriptFontSize);
    Ini.WriteString(s, QStringLiteral("MemoFontName"), MemoFontName);
    Ini.WriteInteger(s, QStringLiteral("MemoFontSize"), MemoFontSize);
    Ini.WriteBool(s, QStringLiteral("UseObjectFont"), UseObjectFont);
    Ini.WriteInteger(s, QStringLiteral("WorkspaceColor"), int(WorkspaceColor));
    Ini.WriteInteger(s, QStringLiteral("ToolsColor"), int(ToolsColor));
    Ini.WriteBool(s, QStringLiteral("GridLCD"), GridLCD);
    Ini.WriteBool(s, QStringLiteral("EditAfterInsert"), m.EditAfterInsert);
    {
        zd::TStringList recent;
        for (const QString& f : m.RecentFiles)
            recent.Add(f);
        // The recent files are written as one comma text, which SetCommaText splits again on
        // reading.
        Ini.WriteString(s, QStringLiteral("RecentFiles"), recent.CommaText());
    }
    Ini.WriteBool(s, QStringLiteral("FreeBands"), FreeBands);
    Ini.WriteInteger(s, QStringLiteral("BandsGap"), BandsGap);
    Ini.WriteBool(s, QStringLiteral("ShowBandCaptions"), ShowBandCaptions);
    Ini.WriteBool(s, QStringLiteral("DropFields"), DropFields);
    Ini.WriteBool(s, QStringLiteral("ShowStartup"), ShowStartup);
    // The watch list is taken from the code page when there is one; otherwise the value last read
    // is written back.
    if (m_codePage)
        WatchList = m_codePage->WatchListText();
    Ini.WriteString(s, QStringLiteral("WatchList"), WatchList);
    zdSaveFormPosition(Ini, this);
    for (auto& [name, dock] : m_toolWindows)
        zdSaveFormPosition(Ini, dock);
    if (m_codePage)
        zdSaveFormPosition(Ini, m_codePage->WatchDock());
    if (m_inspector) {
        Ini.WriteInteger(kInspectorSection, QStringLiteral("SplitPos"), m_inspector->DividerOffset());
        Ini.WriteInteger(kInspectorSection, QStringLiteral("Split1Pos"), m_inspector->HintPanelHeight());
    }
    for (const char* tb : {"StandardTB", "TextTB", "FrameTB", "AlignTB", "ExtraToolsTB"})
        zdSaveToolbarPosition(Ini, m_toolbars[QString::fromLatin1(tb)]);
    // The sites' layouts name the tool windows: they are only kept while the
    // four go by their standard names, the names the next run looks for.
    if (toolWindowsHaveStandardNames())
        for (TzdDockSite* site : dockSites())
            zdSaveDockSite(Ini, site);
}

bool TzdDesignerForm::toolWindowsHaveStandardNames() const
{
    // Any dock whose object name differs from its key fails the check. Without a code page there
    // is no watch window, and the result is false.
    for (const auto& [name, dock] : m_toolWindows)
        if (dock->objectName() != name)
            return false;
    return m_codePage && m_codePage->WatchDock()->objectName() == kWatchWindowName;
}

void TzdDesignerForm::restoreDockSite(plat::TCustomIniFile& Ini, TzdDockSite* Site)
{
    const QString section = QStringLiteral("Dock5.") + Site->objectName();
    const QString layout = Ini.ReadString(section, QStringLiteral("Data2005"), QString());
    QString renamed = layout;
    // Each former name is replaced by its current one.
    for (const auto& [former, name] : kFormerToolWindowNames)
        renamed = zd::RenameInDockLayout(renamed, QString::fromLatin1(former), QString::fromLatin1(name));
    // A layout that names none of the former windows is restored straight from the store.
    if (renamed == layout) {
        zdRestoreDockSite(Ini, Site);
        return;
    }
    // A layout kept under the former names is read from a copy of its
    // section that names the tool windows as they are; the store is only read.
    plat::TMemIniFile copy{QString()};
    // Every key of the section is copied, so only Data2005 differs from what the store holds.
    plat::TStringList keys;
    Ini.ReadSection(section, keys);
    for (int i = 0; i < keys.Count(); ++i)
        copy.WriteString(section, keys.Strings(i), Ini.ReadString(section, keys.Strings(i), QString()));
    copy.WriteString(section, QStringLiteral("Data2005"), renamed);
    zdRestoreDockSite(copy, Site);
}

std::vector<TzdDockSite*> TzdDesignerForm::dockSites() const
{
    std::vector<TzdDockSite*> sites{m_leftDockSite1, m_leftDockSite2, m_rightDockSite};
    // The code page's dock site is included only when a code page exists.
    if (m_codePage)
        sites.push_back(m_codePage->CodeDockSite());
    return sites;
}

// ---------------------------------------------------------------- showing and closing

namespace {
// Marks the tool windows and toolbars whose showing the window follows.
const char* const kFloatingWatched = "floatingWatched";
} // namespace

bool TzdDesignerForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Events of the top-level window. Being blocked by a modal window, or disabled, takes floating
    // tool windows off the top; unblocking or enabling puts them back.
    if (Watched == m_watchedWindow) {
        switch (Event->type()) {
        case QEvent::WindowBlocked:
        case QEvent::WindowUnblocked:
            m_blocked = Event->type() == QEvent::WindowBlocked;
            setFloatingOnTop(designerEnabled());
            break;
        case QEvent::EnabledChange:
            setFloatingOnTop(designerEnabled());
            break;
        default:
            break;
        }
    } else if (Event->type() == QEvent::Show && Watched->property(kFloatingWatched).toBool()) {
        // Floated (again): the window comes with flags of its own.
        applyFloatingOnTop(static_cast<QWidget*>(Watched));
    }
    // Tab events are swallowed only while a tab drag is in progress.
    if (Watched == m_tabs && tabDragEvent(Event))
        return true;
    // A double click on the units panel switches the units.
    if (Watched == m_statusUnits && Event->type() == QEvent::MouseButtonDblClick) {
        cycleUnits();
        return true;
    }
    return QMainWindow::eventFilter(Watched, Event);
}

void TzdDesignerForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Every showing checks the top-level window again (it differs while the form sits in a dialog)
    // and watches any new docks and toolbars.
    watchFloatingWindows();
    // Only on the first showing: read the settings, take the template folder and run the host's
    // OnShow.
    if (!m_settingsRead) {
        ReadSettings(false);
        TzdDesigner* host = TzdDesigner::Current();
        if (host)
            m_model->TemplateDir = host->TemplateDir;
        if (host && host->OnShow)
            runCommand([&] { host->OnShow(nullptr); });
        // The "New..." dialog lists the program's templates when the host
        // names no folder.
        if (m_model->TemplateDir.isEmpty())
            m_model->TemplateDir = TzdReport::ApplicationFolder();
        // Once the window is up: the startup screen, when the user keeps it.
        QTimer::singleShot(0, this, [this] {
            TzdDesigner* d = TzdDesigner::Current();
            if (d && ShowStartup && d->OnShowStartupScreen)
                runCommand([d] { d->OnShowStartupScreen(nullptr); });
        });
    }
}

bool TzdDesignerForm::designerEnabled() const
{
    // False before any window is watched, while that window is disabled, and while a modal window
    // blocks it.
    return m_watchedWindow && m_watchedWindow->isEnabled() && !m_blocked;
}

bool TzdDesignerForm::previewOpen() const
{
    // The preview is found through the report's PreviewWindow handle and counts only while its
    // window is visible.
    TzdPreviewForm* preview = TzdPreviewForm::FromWindowRef(m_model->report()->PreviewWindow);
    return preview && preview->window()->isVisible();
}

void TzdDesignerForm::watchFloatingWindows()
{
    // The filter follows a change of top-level window, for example when the form is moved into a
    // dialog.
    if (m_watchedWindow != window()) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
        m_blocked = false;
    }
    const auto watch = [this](QWidget* W) {
        // The property marks each widget, so the filter is installed only once however often the
        // window is shown.
        if (!W->property(kFloatingWatched).toBool()) {
            W->setProperty(kFloatingWatched, true);
            W->installEventFilter(this);
        }
    };
    for (QDockWidget* dock : findChildren<QDockWidget*>())
        watch(dock);
    for (QToolBar* bar : findChildren<QToolBar*>())
        watch(bar);
    // The application-state connection is made once per window.
    if (!m_appStateConnected) {
        m_appStateConnected = true;
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState State) {
            if (State == Qt::ApplicationActive) {
                // Not while a dialog of the designer is open: the tool
                // windows would cover it and its keys.
                if (designerEnabled() && !previewOpen())
                    setFloatingOnTop(true);
            } else {
                setFloatingOnTop(false);
            }
        });
    }
    // The initial state: on top only while the designer is enabled and the application is active.
    setFloatingOnTop(designerEnabled() && QGuiApplication::applicationState() == Qt::ApplicationActive);
}

void TzdDesignerForm::setFloatingOnTop(bool OnTop)
{
    m_floatingOnTop = OnTop;
    // Only visible windows are touched. A hidden one gets the setting when its Show event reaches
    // eventFilter.
    for (QDockWidget* dock : findChildren<QDockWidget*>())
        if (dock->isVisible())
            applyFloatingOnTop(dock);
    for (QToolBar* bar : findChildren<QToolBar*>())
        if (bar->isVisible())
            applyFloatingOnTop(bar);
}

void TzdDesignerForm::applyFloatingOnTop(QWidget* W)
{
    // Only a floating window changes; a docked widget is not a window and is skipped.
    if (W->isWindow())
        plat::SetStaysOnTop(*W, m_floatingOnTop);
}

void TzdDesignerForm::closeEvent(QCloseEvent* event)
{
    // A paused run keeps the window, without a question.
    if (m_model->ScriptRunning) {
        event->ignore();
        return;
    }
    bool canClose = true;
    try {
        // The close is refused if the inspector rejects the pending value or the model's
        // CloseQuery returns false. An exception refuses it too, after its message is shown.
        canClose = commitPendingEdits() && m_model->CloseQuery();
    } catch (const std::exception& e) {
        plat::Services().MessageBox(plat::ErrorText(e), resText(QStringLiteral("mbError")),
                                    plat::MB_OK | plat::MB_ICONERROR);
        canClose = false;
    }
    if (!canClose) {
        event->ignore();
        syncFromModel();
        return;
    }
    // m_closing stops any further syncs while the window goes down.
    m_closing = true;
    WriteSettings();
    // The report learns whether the designer changed it.
    m_model->report()->Modified = m_model->Modified;
    event->accept();
}

// ---------------------------------------------------------------- the unit

namespace {

// The dialog that runs the window modally through the platform's runner;
// closing it asks the window first.
class DesignerDialog : public QDialog {
public:
    explicit DesignerDialog(TzdDesignerForm* Form) : m_form(Form)
    {
        setObjectName(QStringLiteral("zdDesignerDialog"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The form becomes a plain child widget filling the dialog.
        Form->setParent(this, Qt::Widget);
        layout->addWidget(Form);
        resize(Form->size());
        setWindowTitle(Form->windowTitle());
        // The dialog's title follows the form's title on every sync.
        Form->RefreshListeners.push_back([this] { setWindowTitle(m_form->windowTitle()); });
        Form->installEventFilter(this);
    }
    void reject() override
    {
        // Escape and the close button close the form first. The dialog goes only if the form
        // accepted the close.
        if (m_form->close())
            QDialog::reject();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // ExitCmd closes the window itself: the dialog goes with it.
        if (event->type() == QEvent::Hide && isVisible() && !m_form->isVisible())
            QDialog::reject();
        return false;
    }

private:
    TzdDesignerForm* m_form;
};

} // namespace

void zd::ShowDesignerWindow(TzdCustomDesigner* Designer, bool Modal)
{
    auto* model = dynamic_cast<zd::DesignerModel*>(Designer);
    // Only a DesignerModel can be shown; any other designer is ignored.
    if (!model)
        return;
    // The window opens where its settings keep it (maximised by default).
    if (!Modal) {
        // Modeless: the window owns the model and deletes itself on close.
        auto* form = new TzdDesignerForm(model, nullptr, true);
        form->setAttribute(Qt::WA_DeleteOnClose);
        plat::PlaceAboveOpener(*form);
        form->show();
        return;
    }
    auto* form = new TzdDesignerForm(model);
    // Modal: the model stays with the caller. ExecModal returns once the dialog closes, and the
    // dialog, with the form as its child, is destroyed when this function returns.
    DesignerDialog dialog(form);
    plat::ExecModal(dialog);
}

void zd::startDesignerFormUnit()
{
    // Registers the factory that makes a DesignerModel for a TzdReport, or nullptr for any other
    // document. Then the wizards start, and the preview unit, if it starts, gets the function it
    // uses to open the designer.
    zd::startDesignerUnit([](plat::TComponent* AOwner, zd::ReportDocument* AReport,
                             bool IsPreviewDesigner) -> TzdCustomDesigner* {
        auto* report = dynamic_cast<TzdReport*>(AReport);
        return report ? new zd::DesignerModel(AOwner, report, IsPreviewDesigner) : nullptr;
    });
    zd::startWizardsUnit();
    if (zd::PreviewReportWindows* windows = zd::startPreviewUnit())
        windows->DesignerShower = [](TzdCustomDesigner* Designer, bool Modal, bool) {
            zd::ShowDesignerWindow(Designer, Modal);
        };
}
