/*
 * Runs the preview window: a main window with a TzdPreview control in its centre, a toolbar of
 * buttons, a zoom list and a page box, a right-click menu copied from the toolbar, and a
 * three-panel status bar. Init ties the window to a report and its prepared pages, shows or hides
 * the buttons from the report's preview options and fills the export menu from the registered
 * export filters. Most toolbar and menu commands run through guard, which hands them to the
 * application's Guard. The control calls back through OnPageChanged and OnDblClick, and
 * UpdateControls and SidePanelsChanged read the control's state back into the buttons. m_actions
 * maps each toolbar object name to its QAction, so Init shows and hides toolbar items by name.
 */
#include "zdPreviewForm.h"

#include "Application.h"
#include "Exceptions.h"
#include "Handles.h"
#include "SysUtils.h"
#include "zdClass_band.h"
#include "zdClass_report.h"
#include "zdClass_services.h"
#include "zdCtrls.h"
#include "zdDock.h"
#include "zdDsgnIntf.h"
#include "zdPreview.h"
#include "zdPreviewLink.h"
#include "zdRes.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace {

// Fixed width of status panel 0, which holds the page text written by pageChanged.
constexpr int kStatusPanel0Width = 200;
// Items of the zoom list that set a zoom mode instead of a zoom.
constexpr int kZoomItemPageWidth = 6;
// Indexes count from 0: the six percentages in the constructor fill 0-5, so page width is item 6
// and whole page item 7; adding a percentage there moves both.
constexpr int kZoomItemWholePage = 7;

// An index outside the resource image list gives an empty QIcon rather than failing.
QIcon previewIcon(int image)
{
    const zd::ImageList& images = zdGetResources()->GetPreviewButtonImages();
    if (image < 0 || image >= images.size())
        return {};
    return QIcon(QPixmap::fromImage(images[image]));
}

// Resource text looked up by key name, unlike zdGetResText, which takes a number.
QString res(const char* key)
{
    return zdGetResources()->GetText(QString::fromLatin1(key));
}

} // namespace

namespace {

// A plain component that carries its window, so code that passes only TComponent pointers (the
// report's OnClosePreview) can still name the window; FromWindowRef turns it back into the window.
class PreviewFormRef : public plat::TComponent {
public:
    explicit PreviewFormRef(TzdPreviewForm* AForm) : plat::TComponent(nullptr), Form(AForm) {}
    TzdPreviewForm* const Form;
};

} // namespace

// Null, or any component other than a PreviewFormRef, gives nullptr, because dynamic_cast yields
// null in both cases.
TzdPreviewForm* TzdPreviewForm::FromWindowRef(plat::TComponent* Ref)
{
    auto* ref = dynamic_cast<PreviewFormRef*>(Ref);
    return ref ? ref->Form : nullptr;
}

// The order of the addButton and addSeparator calls below is the toolbar order, which
// buildRightMenu walks to build the right-click menu, so moving a call also moves or drops its
// menu item.
TzdPreviewForm::TzdPreviewForm(QWidget* parent)
    : QMainWindow(parent), m_windowRef(std::make_unique<PreviewFormRef>(this))
{
    setObjectName(QStringLiteral("zdPreviewForm"));
    setWindowTitle(zdGetResText(100));
    resize(803, 584);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, ToolBar);

    ExportPopup = new QMenu(this);
    ExportPopup->setObjectName(QStringLiteral("ExportPopup"));
    HiddenMenu = new QMenu(this);
    HiddenMenu->setObjectName(QStringLiteral("HiddenMenu"));
    // Show template is reached only through the DesignerB button's context menu, set up further
    // down.
    QAction* showTemplate = HiddenMenu->addAction(QStringLiteral("Show template"));
    showTemplate->setObjectName(QStringLiteral("Showtemplate1"));
    connect(showTemplate, &QAction::triggered, this, [this] { guard([this] { m_preview->ShowTemplate(); }); });

    // The control exists before any handler that uses it can run, and it is given its window so
    // that it can call back into it.
    m_preview = new TzdPreview(this);
    m_preview->SetPreviewWindow(this);
    setCentralWidget(m_preview);

    // Arguments: object name, index into the preview button images, caption text number (0 for
    // none), hint text number.
    QToolButton* b = addButton(QStringLiteral("PrintB"), 2, 101, 102);
    connect(b, &QToolButton::clicked, this, [this] { guard([this] { PrintBClick(); }); });
    b = addButton(QStringLiteral("OpenB"), 0, 103, 104);
    connect(b, &QToolButton::clicked, this, [this] { guard([this] { OpenBClick(); }); });
    b = addButton(QStringLiteral("SaveB"), 1, 105, 106);
    // SaveB has no click handler of its own; it only opens ExportPopup, which Init fills.
    b->setMenu(ExportPopup);
    b->setPopupMode(QToolButton::InstantPopup);
    b = addButton(QStringLiteral("PdfB"), 24, 0, 151);
    connect(b, &QToolButton::clicked, this, [this] { guard([this] { PdfBClick(); }); });
    b = addButton(QStringLiteral("EmailB"), 23, 0, 152);
    connect(b, &QToolButton::clicked, this,
            [this] { guard([this] { m_preview->ExportPages(EmailFilter); }); });
    b = addButton(QStringLiteral("FindB"), 4, 109, 110, true);
    // FindB is checkable, and the find panel follows its toggled state, whether the user or code
    // changes it.
    connect(b, &QToolButton::toggled, this, [this](bool on) { m_preview->SetFindFmVisible(on); });
    addSeparator(QStringLiteral("Sep1"));
    b = addButton(QStringLiteral("ZoomPlusB"), 15, 124, 125);
    connect(b, &QToolButton::clicked, this, [this] { guard([this] { ZoomPlusBClick(); }); });

    auto* zoomPanel = new TzdTBPanel(ToolBar);
    zoomPanel->setObjectName(QStringLiteral("Sep3"));
    zoomPanel->setToolTip(zdGetResText(119));
    auto* zoomLayout = new QHBoxLayout(zoomPanel);
    zoomLayout->setContentsMargins(0, 0, 0, 0);
    ZoomCB = new TzdComboBox(zoomPanel);
    ZoomCB->setObjectName(QStringLiteral("ZoomCB"));
    ZoomCB->SetListWidth(100);
    int zoomWidth = 49;
    // Items 0-5 of the zoom list.
    for (const char* item : {"25%", "50%", "75%", "100%", "150%", "200%"}) {
        ZoomCB->AddItem(QString::fromLatin1(item));
        // The box shows every percentage whole, in whatever font the desktop gives.
        zoomWidth = std::max(zoomWidth, ZoomCB->WidthForText(QString::fromLatin1(item)));
    }
    ZoomCB->setFixedWidth(zoomWidth);
    // Items 6 and 7, the zoom-mode items matched by kZoomItemPageWidth and kZoomItemWholePage.
    ZoomCB->AddItem(res("zmPageWidth"));
    ZoomCB->AddItem(res("zmWholePage"));
    ZoomCB->SetText(QStringLiteral("100%"));
    ZoomCB->OnClick = [this] { guard([this] { ZoomCBClick(); }); };
    // The filters on the combo and its line edit let eventFilter treat Enter as choosing a zoom.
    ZoomCB->installEventFilter(this);
    if (ZoomCB->lineEdit())
        ZoomCB->lineEdit()->installEventFilter(this);
    zoomLayout->addWidget(ZoomCB);
    // The zoom panel is stored as "Sep3", so Init hides it together with the zoom buttons.
    m_actions[QStringLiteral("Sep3")] = ToolBar->addWidget(zoomPanel);

    b = addButton(QStringLiteral("ZoomMinusB"), 16, 126, 127);
    connect(b, &QToolButton::clicked, this, [this] { guard([this] { ZoomMinusBClick(); }); });
    b = addButton(QStringLiteral("FullScreenBtn"), 22, 0, 150);
    connect(b, &QToolButton::clicked, this, [this] { FullScreen(!m_fullScreen); });
    addSeparator(QStringLiteral("Sep2"));
    b = addButton(QStringLiteral("OutlineB"), 12, 128, 129, true);
    connect(b, &QToolButton::clicked, this, [this](bool on) { m_preview->SetOutlineVisible(on); });
    b = addButton(QStringLiteral("ThumbB"), 5, 130, 131, true);
    connect(b, &QToolButton::clicked, this, [this](bool on) { m_preview->SetThumbnailVisible(on); });
    b = addButton(QStringLiteral("PageSettingsB"), 7, 120, 121);
    connect(b, &QToolButton::clicked, this, [this] { guard([this] { m_preview->PageSettings(); }); });
    b = addButton(QStringLiteral("DesignerB"), 21, 132, 133);
    connect(b, &QToolButton::clicked, this, [this] { guard([this] { m_preview->EditCurrentPage(); }); });
    // A right-click on DesignerB opens HiddenMenu at the button's top-left corner instead of the
    // window's menu.
    b->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(b, &QWidget::customContextMenuRequested, this,
            [this, b](const QPoint&) { HiddenMenu->popup(b->mapToGlobal(QPoint(0, 0))); });
    addSeparator(QStringLiteral("Sep5"));
    b = addButton(QStringLiteral("FirstB"), 8, 134, 135);
    connect(b, &QToolButton::clicked, this, [this] { m_preview->FirstPage(); });
    b = addButton(QStringLiteral("PriorB"), 9, 136, 137);
    connect(b, &QToolButton::clicked, this, [this] { m_preview->PriorPage(); });

    auto* pagePanel = new TzdTBPanel(ToolBar);
    pagePanel->setObjectName(QStringLiteral("Sep4"));
    auto* pageLayout = new QHBoxLayout(pagePanel);
    pageLayout->setContentsMargins(2, 0, 2, 0);
    PageE = new QLineEdit(QStringLiteral("1"), pagePanel);
    PageE->setObjectName(QStringLiteral("PageE"));
    PageE->setFrame(false);
    PageE->setFixedWidth(37);
    // Only whole numbers from 0 to 999999999 can be typed. The page changes only on Enter, through
    // eventFilter and PageEEntered.
    PageE->setValidator(new QIntValidator(0, 999999999, PageE));
    PageE->setToolTip(zdGetResText(142));
    PageE->installEventFilter(this);
    OfNL = new QLabel(pagePanel);
    OfNL->setObjectName(QStringLiteral("OfNL"));
    pageLayout->addWidget(PageE);
    pageLayout->addWidget(OfNL);
    m_actions[QStringLiteral("Sep4")] = ToolBar->addWidget(pagePanel);

    b = addButton(QStringLiteral("NextB"), 10, 138, 139);
    connect(b, &QToolButton::clicked, this, [this] { m_preview->NextPage(); });
    b = addButton(QStringLiteral("LastB"), 11, 140, 141);
    connect(b, &QToolButton::clicked, this, [this] { m_preview->LastPage(); });
    auto* spacer = new TzdTBPanel(ToolBar);
    spacer->setObjectName(QStringLiteral("zdTBPanel1"));
    spacer->setFixedWidth(35);
    // A fixed 35-pixel gap before the Cancel button.
    m_actions[QStringLiteral("zdTBPanel1")] = ToolBar->addWidget(spacer);
    auto* cancel = new QToolButton(ToolBar);
    cancel->setObjectName(QStringLiteral("CancelB"));
    // The caption can be replaced later through SetCloseCaption.
    cancel->setText(res("clClose"));
    cancel->setFixedWidth(68);
    cancel->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(cancel, &QToolButton::clicked, this, [this] { guard([this] { CancelBClick(); }); });
    m_actions[QStringLiteral("CancelB")] = ToolBar->addWidget(cancel);

    // The first three actions (Collapse, Expand, separator N1) are permanent; buildRightMenu keeps
    // them and rebuilds everything after them.
    RightMenu = new QMenu(this);
    RightMenu->setObjectName(QStringLiteral("RightMenu"));
    CollapseMI = RightMenu->addAction(previewIcon(13), zdGetResText(601));
    CollapseMI->setObjectName(QStringLiteral("CollapseMI"));
    connect(CollapseMI, &QAction::triggered, this, [this] { guard([this] { CollapseAll(true); }); });
    ExpandMI = RightMenu->addAction(previewIcon(14), zdGetResText(600));
    ExpandMI->setObjectName(QStringLiteral("ExpandMI"));
    connect(ExpandMI, &QAction::triggered, this, [this] { guard([this] { CollapseAll(false); }); });
    N1 = RightMenu->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    // The window's own menu: the page area passes the request up to it, as
    // every part of the window without a menu of its own does.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { RightMenu->popup(mapToGlobal(p)); });

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    m_status->setSizeGripEnabled(false);
    // Panel 0 shows the page status, panel 1 messages and panel 2 long hints; SetMessage chooses
    // between 1 and 2.
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(m_status);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        // Panel 0 keeps its width (the layout must count it, or the others
        // are drawn over it); panels 1 and 2 share the rest equally, however
        // long their texts.
        if (i == 0) {
            m_panels[i]->setFixedWidth(kStatusPanel0Width);
        } else {
            m_panels[i]->setMinimumWidth(0);
            m_panels[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        }
        m_status->addWidget(m_panels[i], i == 0 ? 0 : 1);
    }
    // On screens above 96 logical dots per inch the status bar is fixed at 24 pixels high.
    if (QGuiApplication::primaryScreen() && QGuiApplication::primaryScreen()->logicalDotsPerInch() > 96)
        m_status->setFixedHeight(24);
    setStatusBar(m_status);

    // Every page change of the control rewrites the status panel and the page box.
    m_preview->OnPageChanged = [this](TzdPreview*, int page) { pageChanged(page); };
    // A double-click in the preview only leaves full screen; outside full screen the window does
    // nothing with it.
    m_preview->OnDblClick = [this] {
        if (m_fullScreen)
            FullScreen(false);
    };
    // Focus starts in the main page area, so keys go to the pages before the toolbar.
    m_preview->Workspace()->setFocus();
    // Filtering its own events lets eventFilter see keys sent to the window; Escape on the window
    // itself is left to keyPressEvent.
    installEventFilter(this);
}

TzdPreviewForm::~TzdPreviewForm()
{
    // The control goes with the window; it must not call back into it,
    // and the report must not keep a reference to either.
    m_preview->ReleaseReportLink();
    m_preview->SetPreviewWindow(nullptr);
}

// A toggle button is made checkable. A caption of 0 leaves the text empty. The returned QAction is
// kept by name because a widget placed on a QToolBar is shown and hidden through its action.
QToolButton* TzdPreviewForm::addButton(const QString& name, int image, int caption, int hint, bool toggle)
{
    auto* b = new QToolButton(ToolBar);
    b->setObjectName(name);
    b->setIcon(previewIcon(image));
    if (caption)
        b->setText(zdGetResText(caption));
    b->setToolTip(zdGetResText(hint));
    b->setCheckable(toggle);
    b->setAutoRaise(true);
    m_actions[name] = ToolBar->addWidget(b);
    return b;
}

// Separators are named in m_actions too, so Init can hide them by name.
void TzdPreviewForm::addSeparator(const QString& name)
{
    QAction* a = ToolBar->addSeparator();
    a->setObjectName(name);
    m_actions[name] = a;
}

// An unknown name gives nullptr; setShown then does nothing and shown reports false.
QAction* TzdPreviewForm::ActionOf(const QString& name) const
{
    auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : it->second;
}

// Finds the toolbar child by object name; nullptr when no such button exists.
QToolButton* TzdPreviewForm::Button(const QString& name) const
{
    return ToolBar->findChild<QToolButton*>(name);
}

void TzdPreviewForm::setShown(const QString& name, bool value)
{
    if (QAction* a = ActionOf(name))
        a->setVisible(value);
}

bool TzdPreviewForm::shown(const QString& name) const
{
    QAction* a = ActionOf(name);
    return a && a->isVisible();
}

// i must be 0, 1 or 2, the three status panels.
QString TzdPreviewForm::PanelText(int i) const
{
    return m_panels[i]->text();
}

void TzdPreviewForm::guard(const std::function<void()>& body)
{
    plat::Application().Guard(body);
}

// --- set-up

void TzdPreviewForm::Init(TzdReport* Report, TzdCustomPreviewPages* Pages)
{
    // The handle lets closeEvent check that the report is still alive before calling it.
    m_report = Report;
    m_reportHandle = plat::ObjectToHandle(Report);
    m_preview->AttachReport(Report, Pages);
    TzdPreviewOptions defaults;
    // With no report, a default-built options object supplies every setting below.
    TzdPreviewOptions* options = Report ? Report->PreviewOptions() : &defaults;
    if (options->Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    // A zoom mode other than zmDefault takes the place of the fixed zoom value.
    if (options->ZoomMode != zmDefault)
        m_preview->SetZoomMode(options->ZoomMode);
    else
        m_preview->SetZoom(options->Zoom);
    const TzdPreviewButtons buttons = options->Buttons;
    // UpdateControls, called at the end, works out the same AllowEdit rule again, together with
    // the running state.
    Button(QStringLiteral("DesignerB"))->setEnabled(options->AllowEdit);
    // Only the page area lays out from the right; the window's own layout
    // follows the application's reading order.
    if (m_preview->Workspace()->RightToLeft() != TzdPreview::RTLPreview) {
        // The pages are laid out again only when the direction actually changes.
        m_preview->Workspace()->SetRightToLeft(TzdPreview::RTLPreview);
        m_preview->UpdatePages();
    }
    setShown(QStringLiteral("PrintB"), buttons.contains(pbPrint));
    setShown(QStringLiteral("OpenB"), buttons.contains(pbLoad));
    // The save button opens a menu that holds both saving and exporting, so either option shows
    // it.
    setShown(QStringLiteral("SaveB"), buttons.contains(pbSave) || buttons.contains(pbExport));
    setShown(QStringLiteral("FindB"), buttons.contains(pbFind));
    // PdfB and EmailB stay hidden unless the filter loop below finds their filters.
    setShown(QStringLiteral("PdfB"), false);
    setShown(QStringLiteral("EmailB"), false);
    for (const char* name : {"ZoomPlusB", "ZoomMinusB", "Sep3"})
        setShown(QString::fromLatin1(name), buttons.contains(pbZoom));
    // Full screen needs the zoom buttons and no pbNoFullScreen.
    setShown(QStringLiteral("FullScreenBtn"), buttons.contains(pbZoom) && !buttons.contains(pbNoFullScreen));
    if (!buttons.contains(pbZoom))
        setShown(QStringLiteral("Sep1"), false);
    setShown(QStringLiteral("OutlineB"), buttons.contains(pbOutline));
    // The thumbnail button depends on the same pbOutline option as the outline button.
    setShown(QStringLiteral("ThumbB"), buttons.contains(pbOutline));
    setShown(QStringLiteral("PageSettingsB"), buttons.contains(pbPageSetup));
    setShown(QStringLiteral("DesignerB"), buttons.contains(pbEdit));
    // Sep2 goes only when both buttons after it are hidden.
    if (!shown(QStringLiteral("PageSettingsB")) && !shown(QStringLiteral("DesignerB")))
        setShown(QStringLiteral("Sep2"), false);
    for (const char* name : {"FirstB", "PriorB", "NextB", "LastB", "Sep4"})
        setShown(QString::fromLatin1(name), buttons.contains(pbNavigator));
    if (!buttons.contains(pbNavigator))
        setShown(QStringLiteral("Sep5"), false);
    setShown(QStringLiteral("CancelB"), !buttons.contains(pbNoClose));
    ToolBar->setToolButtonStyle(options->ShowCaptions ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);

    // Cleared so that calling Init again does not add duplicate entries.
    ExportPopup->clear();
    if (buttons.contains(pbSave)) {
        QAction* save = ExportPopup->addAction(res("clFP3files") + QStringLiteral("..."));
        save->setObjectName(QStringLiteral("SaveMI"));
        connect(save, &QAction::triggered, this, [this] { guard([this] { m_preview->SaveToFile(); }); });
        if (buttons.contains(pbExport))
            ExportPopup->addSeparator();
    }
    TzdExportFilterCollection* filters = zdGetExportFilterRegistry();
    for (int i = 0; filters && i < filters->Count(); ++i) {
        TzdCustomExportFilter* filter = filters->GetItem(i).Filter;
        const QString cls = filter->ClassName();
        // Dot-matrix export is left out of the menu and the quick buttons.
        if (cls == u"TzdDotMatrixExport")
            continue;
        // Mail export is never a menu entry; it is reached only through EmailB.
        if (buttons.contains(pbExport) && cls != u"TzdMailExport") {
            QAction* item = ExportPopup->addAction(filter->GetMenuCaption() + QStringLiteral("..."));
            // The data holds the registry index and is copied into the right-click menu's submenu.
            item->setData(i);
            connect(item, &QAction::triggered, this,
                    [this, filter] { guard([this, filter] { m_preview->ExportPages(filter); }); });
        }
        // A PDF filter in the registry is kept for PdfB, but the button appears only with
        // pbExportQuick.
        if (cls == u"TzdPDFExport") {
            PdfFilter = filter;
            setShown(QStringLiteral("PdfB"), buttons.contains(pbExportQuick));
        }
        // pbNoEmail keeps the mail filter out of EmailB altogether.
        if (!buttons.contains(pbNoEmail) && cls == u"TzdMailExport") {
            EmailFilter = filter;
            setShown(QStringLiteral("EmailB"), buttons.contains(pbExportQuick));
        }
    }
    // Without a report name the constructor's title (text 100) stays.
    if (Report && !Report->ReportOptions()->Name.isEmpty())
        setWindowTitle(Report->ReportOptions()->Name);
    // Built after the visibility settings above, because hidden buttons are left out of the menu.
    buildRightMenu();
    if (layoutDirection() == Qt::RightToLeft)
        m_preview->setLayoutDirection(Qt::RightToLeft);
    UpdateControls();
    SidePanelsChanged();
}

void TzdPreviewForm::buildRightMenu()
{
    // One item per visible, non-toggle button with a hint, in toolbar order,
    // up to the second separator.
    while (RightMenu->actions().size() > 3)
        RightMenu->removeAction(RightMenu->actions().last());
    m_menuItems.clear();
    int separators = 0;
    for (QAction* a : ToolBar->actions()) {
        if (a->isSeparator()) {
            // Separators count even when hidden. With all buttons shown the menu gets Print, Open,
            // the Save submenu, PDF and Email, then a separator at Sep1, then zoom plus, zoom
            // minus and full screen, and stops at Sep2. Find and the zoom panel are left out.
            if (++separators == 2)
                break;
            RightMenu->addSeparator();
            continue;
        }
        // Separator and panel actions give no QToolButton, so the cast fails and they are skipped.
        auto* b = qobject_cast<QToolButton*>(ToolBar->widgetForAction(a));
        if (!b || b->isCheckable() || !a->isVisible() || b->toolTip().isEmpty() || b->objectName() == u"CancelB")
            continue;
        // A button with its own menu (SaveB) becomes a submenu of copies that trigger the original
        // items, so their handlers and data stay in one place.
        if (b->menu()) {
            QMenu* sub = RightMenu->addMenu(b->icon(), b->toolTip());
            for (QAction* item : b->menu()->actions()) {
                if (item->isSeparator()) {
                    sub->addSeparator();
                    continue;
                }
                QAction* copy = sub->addAction(item->text());
                copy->setData(item->data());
                connect(copy, &QAction::triggered, item, &QAction::trigger);
            }
            // m_menuItems lets UpdateControls enable or disable a button and its menu item
            // together.
            m_menuItems[b] = sub->menuAction();
            continue;
        }
        QAction* item = RightMenu->addAction(b->icon(), b->toolTip());
        item->setObjectName(b->objectName() + QStringLiteral("MI"));
        // The item clicks the button, so it runs the button's own guarded handler.
        connect(item, &QAction::triggered, b, &QToolButton::click);
        m_menuItems[b] = item;
    }
}

void TzdPreviewForm::UpdateControls()
{
    // Buttons are enabled from two facts only: whether a preparation is running and whether there
    // are pages.
    const bool running = m_preview->Running();
    const bool pages = m_preview->PageCount() > 0;
    auto enable = [&](const char* name, bool on) {
        QToolButton* b = Button(QString::fromLatin1(name));
        if (!b)
            return;
        b->setEnabled(on);
        // Turning off a checkable button also unchecks it; for FindB this emits toggled and hides
        // the find panel.
        if (b->isCheckable() && !on)
            b->setChecked(false);
        if (auto it = m_menuItems.find(b); it != m_menuItems.end())
            it->second->setEnabled(on);
    };
    for (const char* name : {"PrintB", "SaveB", "PdfB", "EmailB", "FindB", "PageSettingsB"})
        enable(name, !running && pages);
    enable("OpenB", !running);
    // With no report, the designer button depends only on whether a preparation is running.
    enable("DesignerB", !running && (!m_report || m_report->PreviewOptions()->AllowEdit));
    bool drill = false;
    // Collapse and expand items are shown only when some group header of the report has DrillDown
    // set.
    if (m_report)
        for (TzdComponent* c : m_report->AllObjects())
            if (auto* h = dynamic_cast<TzdGroupHeader*>(c); h && h->DrillDown)
                drill = true;
    for (QAction* a : {ExpandMI, CollapseMI, N1})
        a->setVisible(!running && drill);
}

// --- status bar

void TzdPreviewForm::pageChanged(int page)
{
    const int count = m_preview->PageCount();
    TzdCustomPreviewPages* pages = m_preview->PreviewPages();
    // During the first pass of a two-pass run only the page count so far is known, so the "of N"
    // label is left as it was.
    const bool firstPass = m_preview->Running() && pages && pages->Engine && !pages->Engine->FinalPass;
    if (firstPass) {
        m_panels[0]->setText(res("clFirstPass") + u' ' + QString::number(count));
    } else {
        m_panels[0]->setText(plat::Format(res("clPageOf"), {page, count}));
        OfNL->setText(plat::Format(res("clOf"), {count}));
    }
    PageE->setText(QString::number(page));
}

void TzdPreviewForm::SetMessage(const QString& Text, bool LongHint)
{
    // Long hints go to panel 2 and other messages to panel 1.
    QLabel* panel = m_panels[LongHint ? 2 : 1];
    // An empty long hint for an already empty panel is skipped, which avoids the forced repaint.
    if (LongHint && Text.isEmpty() && panel->text().isEmpty())
        return;
    panel->setText(Text);
    // Drawn now: pumping events here would let a queued click or close
    // free the page the caller is walking.
    panel->repaint();
}

void TzdPreviewForm::ShowZoom(long double zoom)
{
    ZoomCB->SetText(zd::ZoomText(zoom));
}

void TzdPreviewForm::SetCloseCaption(const QString& caption)
{
    if (QToolButton* b = Button(QStringLiteral("CancelB")))
        b->setText(caption);
}

// Used by key commands, which change the button and the panel together.
void TzdPreviewForm::ToggleFindButton()
{
    QToolButton* b = Button(QStringLiteral("FindB"));
    b->setChecked(!b->isChecked());
    m_preview->SetFindFmVisible(b->isChecked());
}

// Brings the toggle buttons in line with the panels the control actually shows.
void TzdPreviewForm::SidePanelsChanged()
{
    if (QToolButton* b = Button(QStringLiteral("OutlineB")))
        b->setChecked(m_preview->OutlineVisible());
    if (QToolButton* b = Button(QStringLiteral("ThumbB")))
        b->setChecked(m_preview->ThumbnailVisible());
    if (QToolButton* b = Button(QStringLiteral("FindB")))
        b->setChecked(m_preview->FindFmVisible());
}

// --- commands

void TzdPreviewForm::PrintBClick()
{
    m_preview->PrintPages();
    setEnabled(true);
}

void TzdPreviewForm::OpenBClick()
{
    m_preview->LoadFromFile();
    const QString name = m_report ? m_report->ReportOptions()->Name : QString();
    // With no report name the default title, text 100, comes back.
    setWindowTitle(name.isEmpty() ? zdGetResText(100) : name);
}

void TzdPreviewForm::PdfBClick()
{
    m_preview->ExportPages(PdfFilter);
}

void TzdPreviewForm::ZoomPlusBClick()
{
    // Adds one step to the current zoom and writes the zoom reached into the list; ZoomCBClick
    // then parses that text, sets it again and pins the current page so it comes back.
    m_preview->SetZoom(m_preview->Zoom() + zd::kButtonZoomStep);
    ZoomCB->SetText(zd::ZoomText(m_preview->Zoom()));
    ZoomCBClick();
}

void TzdPreviewForm::ZoomMinusBClick()
{
    m_preview->SetZoom(m_preview->Zoom() - zd::kButtonZoomStep);
    ZoomCB->SetText(zd::ZoomText(m_preview->Zoom()));
    ZoomCBClick();
}

void TzdPreviewForm::ZoomCBClick()
{
    // The page pinned here is kept while the zoom changes and is restored by the queued call
    // below.
    m_preview->PinPage(m_preview->PageNo());
    const int index = ZoomCB->currentIndex();
    const QString text = ZoomCB->Text();
    // A mode item counts only while its text is unchanged; text typed over "page width" is parsed
    // as a zoom instead.
    if (index == kZoomItemPageWidth && text == ZoomCB->itemText(index)) {
        m_preview->SetZoomMode(zmPageWidth);
    } else if (index == kZoomItemWholePage && text == ZoomCB->itemText(index)) {
        m_preview->SetZoomMode(zmWholePage);
    } else if (auto zoom = zd::ParseZoomText(text)) {
        m_preview->SetZoom(*zoom);
    }
    // The list shows the zoom reached, the pinned page comes back.
    QMetaObject::invokeMethod(
        this,
        [this] {
            ZoomCB->SetText(zd::ZoomText(m_preview->Zoom()));
            const int pinned = m_preview->PinnedPage();
            m_preview->PinPage(-1);
            if (pinned > 0)
                m_preview->SetPageNo(pinned);
        },
        Qt::QueuedConnection);
}

void TzdPreviewForm::PageEEntered()
{
    bool ok = false;
    // An empty or non-numeric box changes nothing, but focus still goes back to the page area.
    const int page = PageE->text().toInt(&ok);
    if (ok)
        m_preview->SetPageNo(page);
    m_preview->Workspace()->setFocus();
}

void TzdPreviewForm::CancelBClick()
{
    // While a preparation runs, Cancel only stops it; a second press closes the window.
    if (m_preview->Running()) {
        m_preview->CancelPrepare();
        return;
    }
    close();
}

bool TzdPreviewForm::CanClose()
{
    // While preparing, printing, exporting, saving or loading, the close is refused and a cancel
    // of the preparation is requested; the user has to close again.
    if (m_preview->Running() || m_preview->Busy()) {
        m_preview->CancelPrepare();
        return false;
    }
    return true;
}

void TzdPreviewForm::closeEvent(QCloseEvent* event)
{
    if (!CanClose()) {
        event->ignore();
        return;
    }
    // A window set to FreeOnClose deletes itself once the close goes through.
    if (FreeOnClose) {
        setAttribute(Qt::WA_DeleteOnClose);
        // The report lets go of the window as it closes, not once it is
        // freed: a preparation still waiting for its timer would otherwise
        // start in between, for a window that is gone.
        m_preview->ReleaseReportLink();
    }
    QMainWindow::closeEvent(event);
    // The report is told only if its handle still names a live object, since the report may have
    // been freed while the window was open.
    if (plat::IsLiveObjectHandle(m_reportHandle))
        if (auto* report = dynamic_cast<TzdReport*>(plat::HandleToObject(m_reportHandle)))
            guard([&] { report->OnClosePreview(WindowRef()); });
}

void TzdPreviewForm::FullScreen(bool on)
{
    // Asking for the state the window is already in does nothing, so the saved state is never
    // overwritten.
    if (on == m_fullScreen)
        return;
    m_fullScreen = on;
    // Shown modally the window sits in a dialog: the screen is the dialog's
    // to fill.
    QWidget* frame = window();
    if (on) {
        // Leaving full screen restores the window state saved here.
        m_savedState = frame->windowState();
        m_savedFrameless = frame->windowFlags() & Qt::FramelessWindowHint;
        m_status->hide();
        ToolBar->hide();
        frame->setWindowState(Qt::WindowFullScreen);
    } else {
        frame->setWindowState(m_savedState);
        m_status->show();
        ToolBar->show();
    }
}

void TzdPreviewForm::CollapseAll(bool collapse)
{
    // Without a report there are no group headers to change.
    if (!m_report)
        return;
    // The control is locked before the report is prepared again.
    m_preview->Lock();
    // Sets ExpandDrillDown on every drill-down group header at once.
    for (TzdComponent* c : m_report->AllObjects())
        if (auto* h = dynamic_cast<TzdGroupHeader*>(c); h && h->DrillDown)
            h->ExpandDrillDown = !collapse;
    // Toggles of single groups are cleared so they cannot override the new setting for all groups.
    m_preview->ToggledDrillNames().clear();
    m_preview->Reprepare();
    // After collapsing, the view goes back to the top of page 1.
    if (collapse)
        m_preview->ScrollToPosition(1, 0);
}

// --- keys

void TzdPreviewForm::keyPressEvent(QKeyEvent* event)
{
    // Escape, F11 and F1 belong to the window; other keys go to the control's key table, and only
    // keys it does not handle reach QMainWindow.
    switch (event->key()) {
    case Qt::Key_Escape:
        guard([this] { CancelBClick(); });
        return;
    case Qt::Key_F11:
        FullScreen(!m_fullScreen);
        return;
    case Qt::Key_F1:
        zdGetResources()->ShowHelpForClass(QStringLiteral("TzdPreviewForm"));
        return;
    default:
        break;
    }
    if (!m_preview->HandleKey(event->key(), event->modifiers()))
        QMainWindow::keyPressEvent(event);
}

bool TzdPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Returning true keeps Enter from the combo, so the zoom is applied exactly once.
        if (enter && (watched == ZoomCB || watched == ZoomCB->lineEdit())) {
            guard([this] { ZoomCBClick(); });
            return true;
        }
        if (enter && watched == PageE) {
            guard([this] { PageEEntered(); });
            return true;
        }
        // Escape in any watched child (zoom list, its editor, page box) acts as Cancel; on the
        // window itself it falls through to keyPressEvent, which does the same.
        if (key->key() == Qt::Key_Escape && watched != this) {
            guard([this] { CancelBClick(); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
