/*
 * Tests the saving and restoring of window, toolbar and dock-site positions in ini-style settings,
 * and the docking behaviour of TzdDockSite, its splitter and TzdTBPanel. Each test opens a
 * temporary settings file through enginetest::TempSettings. It writes keys or saves them under
 * sections such as "Form5.T" plus a form's object name, "ToolBar5." plus a bar's name and "Dock5."
 * plus a site's name. It then calls a restore function and checks the widgets' geometry, state and
 * parentage. DockHost and BarHost build the main windows the tests share. Dock-site tests drive
 * ManualDock, Undock, DropTargetAt and the splitter directly or with simulated mouse input, mostly
 * after the window is shown and exposed.
 */
#include "zdDock.h"

#include "EngineTestUtil.h"
#include "WindowFrame.h"

#include <QAbstractButton>
#include <QDataStream>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window with two dock sites beside its workspace and three tool windows.
struct DockHost {
    // Lays out a row of left site, stretching workspace and right site, then makes three tool
    // windows that belong to the window but are docked nowhere; each test docks them as it needs.
    DockHost()
    {
        window.setObjectName("zdTestForm");
        window.resize(700, 500);
        // Zero margins put the sites flush with the central widget's edges, which the drop-target
        // test relies on when it measures their rectangles.
        auto* central = new QWidget(&window);
        auto* row = new QHBoxLayout(central);
        row->setContentsMargins(0, 0, 0, 0);
        left = new TzdDockSite(central, plat::alLeft);
        // Settings sections and Dock5 values name sites by these object names, for example
        // "Dock5.LeftDockSite2".
        left->setObjectName("LeftDockSite2");
        right = new TzdDockSite(central, plat::alRight);
        right->setObjectName("RightDockSite");
        row->addWidget(left);
        // Stretch 1 gives the free width to the workspace, so each site keeps exactly the
        // thickness it is set to.
        row->addWidget(new QLabel("workspace"), 1);
        row->addWidget(right);
        window.setCentralWidget(central);
        // The order fixes the indices the tests use: tools[0] is the inspector and tools[2] the
        // data tree found later by FindDockedControl("DataTree").
        for (const char* name : {"zdObjectInspector", "zdReportTreeForm", "zdDataTreeForm"}) {
            auto* tool = new QDockWidget(&window);
            tool->setObjectName(name);
            tool->setWidget(new QLabel(name));
            // This size is what a site takes when the tool window is docked into it empty or
            // dragged over it, as the host-form tests check with other widths.
            tool->resize(150, 200);
            // Registers the window as each tool window's owner; a site whose host form is this
            // window takes these and refuses a dock widget of another main window.
            zd::SetDockOwner(tool, &window);
            tools << tool;
        }
    }
    // Docking, mapping to global coordinates and grabbing pixels need real geometry, so tests that
    // use them call this before checking positions.
    void show()
    {
        window.show();
        QTest::qWaitForWindowExposed(&window);
    }
    QMainWindow window;
    TzdDockSite* left;
    TzdDockSite* right;
    QList<QDockWidget*> tools;
};

// A main window with the designer's three text toolbars in its top bar.
struct BarHost {
    // Puts three bars, each carrying one action named after it so it has width, into the top area
    // in that order; bars maps each name to its bar.
    BarHost()
    {
        window.resize(900, 400);
        window.setCentralWidget(new QLabel("c"));
        for (const char* name : {"StandardTB", "TextTB", "FrameTB"}) {
            auto* bar = new QToolBar(&window);
            bar->setObjectName(name);
            bar->addAction(QString::fromLatin1(name));
            window.addToolBar(Qt::TopToolBarArea, bar);
            bars[name] = bar;
        }
    }
    QMainWindow window;
    // Only the three names above are looked up; operator[] with any other name would insert a null
    // pointer.
    std::map<std::string, QToolBar*> bars;
};

// True when the frame rectangle overlaps the available area of any screen by at least one pixel;
// an empty frame rectangle never counts.
bool onSomeScreen(const QWidget& w)
{
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(w.frameGeometry()))
            return true;
    return false;
}

} // namespace

// ------------------------------------------------------------ forms

TEST(FormPosition, BoundsVisibilityAndDockSiteRoundTrip)
{
    // The save happens in a scope that ends before the file is opened again, so the checks below
    // read what was written out through a fresh Open.
    enginetest::TempSettings file;
    QWidget form;
    form.setObjectName("zdVarEditorForm");
    form.move(50, 60);
    form.resize(300, 200);
    // Shown, so the stored Visible is "1" and the frame geometry includes the frame.
    form.show();
    {
        auto ini = file.Open();
        zdSaveFormPosition(*ini, &form);
        ini->UpdateFile();
    }
    auto ini = file.Open();
    // The window's bounds are its outer rectangle, frame included.
    EXPECT_EQ(ini->ReadInteger("Form5.TzdVarEditorForm", "Width", 0), form.frameGeometry().width());
    // Booleans are stored as the strings "1" and "0".
    EXPECT_EQ(ini->ReadString("Form5.TzdVarEditorForm", "Visible", ""), "1");
    EXPECT_EQ(ini->ReadString("Form5.TzdVarEditorForm", "Maximized", ""), "0");
    // Even a form that is no tool window gets a Dock5 key.
    EXPECT_TRUE(ini->ValueExists("Form5.TzdVarEditorForm", "Dock5"));
    // Hiding, moving and shrinking the form means the restore below has to bring back each of
    // position, size and visibility.
    form.hide();
    form.move(10, 10);
    form.resize(100, 100);
    zdRestoreFormPosition(*ini, &form);
    EXPECT_EQ(form.pos(), QPoint(50, 60));
    EXPECT_EQ(form.size(), QSize(300, 200));
    EXPECT_TRUE(form.isVisible());

    // A second restore from the same settings: "1" maximizes the window and "0" hides it.
    ini->WriteString("Form5.TzdVarEditorForm", "Maximized", "1");
    ini->WriteString("Form5.TzdVarEditorForm", "Visible", "0");
    zdRestoreFormPosition(*ini, &form);
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(form.isVisible());
}

TEST(FormPosition, DamagedValuesLeaveTheWindowAsItIs)
{
    struct Case {
        const char* key;
        const char* value;
    };
    // One damaged key per case, each in a fresh file with no other keys: text that is no number, a
    // negative or zero size, sizes or positions too large, a float and a boolean word other than
    // "1".
    const Case cases[] = {{"Left", "abc"},      {"Width", "-5"},        {"Height", "0"},
                          {"Height", "99999999"}, {"Top", "2000000000"}, {"Maximized", "yes"},
                          {"Width", "1.5e3"}};
    for (const Case& c : cases) {
        enginetest::TempSettings file;
        auto ini = file.Open();
        ini->WriteString("Form5.TzdVarEditorForm", c.key, c.value);
        QWidget form;
        form.setObjectName("zdVarEditorForm");
        form.move(40, 30);
        form.resize(320, 240);
        // Taken before the restore, so the form's outer rectangle can be compared after it.
        const QRect before = plat::OuterGeometry(&form);
        zdRestoreFormPosition(*ini, &form);
        EXPECT_EQ(form.geometry().size(), QSize(320, 240)) << c.key << "=" << c.value;
        EXPECT_EQ(plat::OuterGeometry(&form), before) << c.key << "=" << c.value;
        // Checks the setup: the form, never shown, has its outer rectangle start at the point it
        // was moved to.
        EXPECT_EQ(before.topLeft(), QPoint(40, 30)) << c.key << "=" << c.value;
        // "yes" is not taken as true, so the window must not maximize.
        EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);
    }
}

TEST(FormPosition, AWindowStoredOffEveryScreenComesBackOntoOne)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        int left, top, width, height;
    };
    // Far up and left, past the right edge, below the bottom, and a rectangle far larger than any
    // screen.
    const Case cases[] = {{-5000, -5000, 300, 200},
                          {screen.right() + 100, 10, 300, 200},
                          {10, screen.bottom() + 500, 300, 200},
                          {-30000, 20000, 30000, 30000}};
    for (const Case& c : cases) {
        enginetest::TempSettings file;
        auto ini = file.Open();
        ini->WriteInteger("Form5.TzdVarEditorForm", "Left", c.left);
        ini->WriteInteger("Form5.TzdVarEditorForm", "Top", c.top);
        ini->WriteInteger("Form5.TzdVarEditorForm", "Width", c.width);
        ini->WriteInteger("Form5.TzdVarEditorForm", "Height", c.height);
        QWidget form;
        form.setObjectName("zdVarEditorForm");
        zdRestoreFormPosition(*ini, &form);
        // All of it but the frame, which the window only gets when shown.
        const QRect shown = screen.intersected(form.frameGeometry());
        // The visible part must cover the smaller of the stored size and the screen's size, less 8
        // pixels; for the last case on a 1920-by-1040 area it must be at least 1912 by 1032
        // pixels.
        EXPECT_GE(shown.width(), std::min(c.width, screen.width()) - 8) << c.left << "," << c.top;
        EXPECT_GE(shown.height(), std::min(c.height, screen.height()) - 8) << c.left << "," << c.top;
    }
    // A window partly on the screen stays where it was put.
    enginetest::TempSettings file;
    auto ini = file.Open();
    ini->WriteInteger("Form5.TzdVarEditorForm", "Left", screen.right() - 100);
    ini->WriteInteger("Form5.TzdVarEditorForm", "Top", 20);
    QWidget form;
    form.setObjectName("zdVarEditorForm");
    form.resize(300, 200);
    zdRestoreFormPosition(*ini, &form);
    EXPECT_EQ(form.x(), screen.right() - 100);
}

TEST(FormPosition, MDIChildKeepsItsBoundsAndTheDesignerItsVisibility)
{
    enginetest::TempSettings file;
    auto ini = file.Open();
    // Stored bounds and Maximized for a form inside an MDI area are ignored: neither the form nor
    // its sub window moves, resizes or maximizes.
    ini->WriteInteger("Form5.TzdChildForm", "Left", 70);
    ini->WriteInteger("Form5.TzdChildForm", "Width", 333);
    ini->WriteBool("Form5.TzdChildForm", "Maximized", true);
    ini->WriteBool("Form5.TzdDesignerForm", "Visible", false);
    QMdiArea area;
    auto* child = new QWidget;
    child->setObjectName("zdChildForm");
    child->resize(120, 80);
    // The restore below is called on the child itself, not on the QMdiSubWindow that wraps it.
    QMdiSubWindow* sub = area.addSubWindow(child);
    zdRestoreFormPosition(*ini, child);
    EXPECT_NE(child->x(), 70);
    EXPECT_NE(child->width(), 333);
    EXPECT_FALSE(child->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(sub->isMaximized());

    // The designer form ignores a stored Visible of false and stays shown.
    QWidget designer;
    designer.setObjectName("zdDesignerForm");
    designer.show();
    zdRestoreFormPosition(*ini, &designer);
    EXPECT_TRUE(designer.isVisible());
}

TEST(FormPosition, AToolWindowDocksByItsStoredSite)
{
    enginetest::TempSettings file;
    DockHost host;
    host.show();
    auto ini = file.Open();
    // The Dock5 value is a site's object name and Width becomes that site's thickness.
    ini->WriteString("Form5.TzdObjectInspector", "Dock5", "LeftDockSite2");
    ini->WriteInteger("Form5.TzdObjectInspector", "Width", 159);
    // tools[0] is named "zdObjectInspector", which matches the section "Form5.TzdObjectInspector".
    zdRestoreFormPosition(*ini, host.tools[0]);
    EXPECT_EQ(host.tools[0]->parentWidget(), host.left);
    EXPECT_FALSE(host.tools[0]->isFloating());
    // A site shows its splitter once it holds a tool window.
    EXPECT_TRUE(host.left->Splitter()->isVisible());
    EXPECT_EQ(host.left->Thickness(), 159);

    // Saving a docked tool window writes its site's name back.
    zdSaveFormPosition(*ini, host.tools[0]);
    EXPECT_EQ(ini->ReadString("Form5.TzdObjectInspector", "Dock5", ""), "LeftDockSite2");
    host.tools[0]->setFloating(true);
    zdSaveFormPosition(*ini, host.tools[0]);
    // The default "x" tells a key written empty, as for a floating tool window, from one that is
    // missing.
    EXPECT_EQ(ini->ReadString("Form5.TzdObjectInspector", "Dock5", "x"), "");

    // A name that is no site leaves it floating.
    ini->WriteString("Form5.TzdObjectInspector", "Dock5", "workspace");
    zdRestoreFormPosition(*ini, host.tools[0]);
    EXPECT_TRUE(host.tools[0]->isFloating());
}

// ------------------------------------------------------------ toolbars

TEST(ToolbarPosition, StoredRowsAndOrderComeBack)
{
    enginetest::TempSettings file;
    auto ini = file.Open();
    // The designer's default arrangement: one bar above two.
    const struct {
        const char* name;
        int left, top;
    } places[] = {{"FrameTB", 651, 27}, {"StandardTB", 0, 0}, {"TextTB", 0, 27}};
    BarHost host;
    for (const auto& p : places) {
        const QString section = QStringLiteral("ToolBar5.") + p.name;
        ini->WriteBool(section, "Float", false);
        ini->WriteInteger(section, "Left", p.left);
        ini->WriteInteger(section, "Top", p.top);
        // "DockTop" names the window's top toolbar area.
        ini->WriteString(section, "Dock5", "DockTop");
    }
    for (const auto& p : places)
        zdRestoreToolbarPosition(*ini, host.bars[p.name]);
    // Toolbar positions settle only after the window is shown and exposed.
    host.window.show();
    QTest::qWaitForWindowExposed(&host.window);
    QToolBar* standard = host.bars["StandardTB"];
    QToolBar* text = host.bars["TextTB"];
    QToolBar* frame = host.bars["FrameTB"];
    EXPECT_LT(standard->y(), text->y());
    EXPECT_EQ(text->y(), frame->y());
    EXPECT_LT(text->x(), frame->x());
    EXPECT_TRUE(text->isVisible());

    // Saved and read into a new window, the arrangement holds.
    for (const char* name : {"StandardTB", "TextTB", "FrameTB"})
        zdSaveToolbarPosition(*ini, host.bars[name]);
    EXPECT_EQ(ini->ReadString("ToolBar5.TextTB", "Dock5", ""), "DockTop");
    EXPECT_EQ(ini->ReadInteger("ToolBar5.StandardTB", "Top", -1), 0);
    EXPECT_GT(ini->ReadInteger("ToolBar5.TextTB", "Top", -1), 0);
    BarHost again;
    for (const char* name : {"TextTB", "FrameTB", "StandardTB"})
        zdRestoreToolbarPosition(*ini, again.bars[name]);
    again.window.show();
    QTest::qWaitForWindowExposed(&again.window);
    EXPECT_LT(again.bars["StandardTB"]->y(), again.bars["TextTB"]->y());
    EXPECT_EQ(again.bars["TextTB"]->y(), again.bars["FrameTB"]->y());
    EXPECT_LT(again.bars["TextTB"]->x(), again.bars["FrameTB"]->x());
}

TEST(ToolbarPosition, ControlBarFloatingAndVisibility)
{
    enginetest::TempSettings file;
    auto ini = file.Open();
    BarHost host;
    // The window is shown so visibility and floating geometry are real.
    host.window.show();
    QToolBar* bar = host.bars["FrameTB"];
    // "DockBottom" moves the bar to the bottom area and shows it.
    ini->WriteString("ToolBar5.FrameTB", "Dock5", "DockBottom");
    zdRestoreToolbarPosition(*ini, bar);
    EXPECT_EQ(host.window.toolBarArea(bar), Qt::BottomToolBarArea);
    EXPECT_TRUE(bar->isVisible());

    // A name of no control bar keeps it where it is.
    ini->WriteString("ToolBar5.FrameTB", "Dock5", "StandardTB");
    ini->WriteBool("ToolBar5.FrameTB", "Visible", false);
    zdRestoreToolbarPosition(*ini, bar);
    EXPECT_EQ(host.window.toolBarArea(bar), Qt::BottomToolBarArea);
    EXPECT_FALSE(bar->isVisible());

    // Float with stored bounds puts the bar at 120,90 with width 200, and saving writes Float back
    // as "1".
    ini->WriteBool("ToolBar5.FrameTB", "Float", true);
    ini->WriteBool("ToolBar5.FrameTB", "Visible", true);
    ini->WriteInteger("ToolBar5.FrameTB", "Left", 120);
    ini->WriteInteger("ToolBar5.FrameTB", "Top", 90);
    ini->WriteInteger("ToolBar5.FrameTB", "Width", 200);
    ini->WriteInteger("ToolBar5.FrameTB", "Height", 27);
    zdRestoreToolbarPosition(*ini, bar);
    EXPECT_TRUE(bar->isFloating());
    EXPECT_EQ(bar->pos(), QPoint(120, 90));
    EXPECT_EQ(bar->width(), 200);
    zdSaveToolbarPosition(*ini, bar);
    EXPECT_EQ(ini->ReadString("ToolBar5.FrameTB", "Float", ""), "1");
    EXPECT_EQ(ini->ReadInteger("ToolBar5.FrameTB", "Left", 0), 120);

    // Docked again by name.
    ini->WriteBool("ToolBar5.FrameTB", "Float", false);
    ini->WriteString("ToolBar5.FrameTB", "Dock5", "DockTop");
    zdRestoreToolbarPosition(*ini, bar);
    EXPECT_FALSE(bar->isFloating());
    EXPECT_EQ(host.window.toolBarArea(bar), Qt::TopToolBarArea);

    // A floating bar stored off the screens comes back.
    ini->WriteBool("ToolBar5.FrameTB", "Float", true);
    // Only Left changes; Top, Width and Height remain from the floating case, and the bar, now
    // docked, must float again somewhere on a screen.
    ini->WriteInteger("ToolBar5.FrameTB", "Left", -9000);
    zdRestoreToolbarPosition(*ini, bar);
    EXPECT_TRUE(onSomeScreen(*bar));
}

// ------------------------------------------------------------ dock sites

TEST(DockSite, LayoutRoundTripBringsToolWindowsBack)
{
    enginetest::TempSettings file;
    DockHost host;
    host.show();
    // Two tool windows in the left site, whose thickness (stored as Width) and Size are stored
    // under separate keys.
    host.left->ManualDock(host.tools[0]);
    host.left->ManualDock(host.tools[1]);
    host.left->SetThickness(170);
    host.left->SetSize(120);
    auto ini = file.Open();
    zdSaveDockSite(*ini, host.left);
    // The layout is stored as hex text under "Data2005", in upper case.
    const QString hex = ini->ReadString("Dock5.LeftDockSite2", "Data2005", "");
    EXPECT_FALSE(hex.isEmpty());
    EXPECT_EQ(hex, hex.toUpper());
    EXPECT_EQ(ini->ReadInteger("Dock5.LeftDockSite2", "Width", 0), 170);
    EXPECT_EQ(ini->ReadInteger("Dock5.LeftDockSite2", "Size", 0), 120);

    // The user floats one tool window and moves the other to the right.
    host.tools[0]->setFloating(true);
    host.right->ManualDock(host.tools[1]);
    host.left->SetThickness(90);
    zdRestoreDockSite(*ini, host.left);
    EXPECT_FALSE(host.tools[0]->isFloating());
    EXPECT_EQ(host.tools[0]->parentWidget(), host.left);
    EXPECT_EQ(host.tools[1]->parentWidget(), host.left);
    EXPECT_EQ(host.left->DockClientCount(), 2);
    EXPECT_EQ(host.right->DockClientCount(), 0);
    EXPECT_EQ(host.left->Thickness(), 170);
    EXPECT_EQ(host.left->Size(), 120);
}

// A layout saved while a tool window went by another name, renamed to the
// name it has now, arranges it again (here tabbed with its neighbour);
// a layout without that name, or no layout, stays as it is.
TEST(DockSite, ALayoutRenamedForAToolWindowsNewNameArrangesItAgain)
{
    enginetest::TempSettings file;
    auto ini = file.Open();
    {
        DockHost before;
        before.tools[0]->setObjectName("ObjectInspector");
        before.show();
        before.left->ManualDock(before.tools[0]);
        before.left->ManualDock(before.tools[1]);
        before.left->tabifyDockWidget(before.tools[0], before.tools[1]);
        zdSaveDockSite(*ini, before.left);
    }
    const QString saved = ini->ReadString("Dock5.LeftDockSite2", "Data2005", "");
    // RenameInDockLayout rewrites the name inside the hex text and keeps it upper case; run again,
    // it finds the old name gone and changes nothing.
    const QString renamed = zd::RenameInDockLayout(saved, "ObjectInspector", "zdObjectInspector");
    EXPECT_NE(renamed, saved);
    EXPECT_EQ(renamed, renamed.toUpper());
    EXPECT_EQ(zd::RenameInDockLayout(renamed, "ObjectInspector", "zdObjectInspector"), renamed);
    // "Inspector" is part of "ObjectInspector", yet the text is unchanged, so only whole stored
    // names are renamed.
    EXPECT_EQ(zd::RenameInDockLayout(saved, "Inspector", "zdInspector"), saved);
    // Empty, non-hex and too-short text come back unchanged.
    for (const QString& text : {QString(), QStringLiteral("XYZ"), QStringLiteral("0")})
        EXPECT_EQ(zd::RenameInDockLayout(text, "ObjectInspector", "zdObjectInspector"), text);

    // Unrenamed, the layout names no tool window called "ObjectInspector", so tools[0] stays on
    // the main window untabbed; renamed, it goes into the left site tabbed with tools[1].
    for (const bool rename : {false, true}) {
        DockHost after;
        after.show();
        ini->WriteString("Dock5.LeftDockSite2", "Data2005", rename ? renamed : saved);
        zdRestoreDockSite(*ini, after.left);
        EXPECT_EQ(after.tools[0]->parentWidget(), rename ? after.left : &after.window) << rename;
        EXPECT_EQ(after.left->tabifiedDockWidgets(after.tools[0]).contains(after.tools[1]), rename) << rename;
    }
}

TEST(DockSite, DamagedLayoutLeavesTheDockingAsItIs)
{
    // Layout texts the restore must refuse, one of them in lower case; each goes with a negative
    // Width.
    const char* damaged[] = {"ABC", "ZZ00", "000000FF0000", "000000ff00000000fd00000001ffffffff"};
    for (const char* value : damaged) {
        enginetest::TempSettings file;
        DockHost host;
        host.show();
        host.left->ManualDock(host.tools[0]);
        host.left->ManualDock(host.tools[1]);
        // Set up a mixed state, one tool window docked and one floating, which the refused restore
        // must leave as it is.
        host.tools[1]->setFloating(true);
        auto ini = file.Open();
        ini->WriteString("Dock5.LeftDockSite2", "Data2005", value);
        ini->WriteString("Dock5.LeftDockSite2", "Width", "-3");
        // Taken after docking, so the check covers whatever thickness ManualDock gave the site.
        const int thickness = host.left->Thickness();
        zdRestoreDockSite(*ini, host.left);
        EXPECT_FALSE(host.tools[0]->isFloating()) << value;
        EXPECT_TRUE(host.tools[1]->isFloating()) << value;
        EXPECT_EQ(host.left->Thickness(), thickness) << value;
        EXPECT_EQ(host.left->Size(), 100) << value; // the default
    }
}

// With no Data2005 key the right site keeps the tool window docked in it, takes its thickness from
// Width and its Size from the default of 100.
TEST(DockSite, WithoutLayoutTheSiteKeepsItsToolWindowsAndTakesItsSize)
{
    enginetest::TempSettings file;
    DockHost host;
    host.show();
    host.right->ManualDock(host.tools[2]);
    auto ini = file.Open();
    ini->WriteInteger("Dock5.RightDockSite", "Width", 160);
    zdRestoreDockSite(*ini, host.right);
    EXPECT_EQ(host.tools[2]->parentWidget(), host.right);
    EXPECT_EQ(host.right->Thickness(), 160);
    EXPECT_EQ(host.right->Size(), 100);
}

TEST(DockSite, AHostFormAcceptsOnlyItsOwnToolWindows)
{
    DockHost host;
    host.show();
    // With this host form the site refuses, in both the hover and the drop checks, a dock widget
    // of another main window and leaves it with its parent.
    host.left->SetHostForm(&host.window);
    QMainWindow other;
    auto* foreign = new QDockWidget(&other);
    foreign->setObjectName("zdWatchForm");
    other.addDockWidget(Qt::BottomDockWidgetArea, foreign);
    EXPECT_FALSE(host.left->DockOver(foreign));
    EXPECT_FALSE(host.left->DockDrop(foreign));
    EXPECT_EQ(foreign->parentWidget(), &other);

    // Hovering records the tool window's width of 240 as the dragged size, and the drop makes the
    // site at least that thick.
    host.tools[0]->resize(240, 200);
    EXPECT_TRUE(host.left->DockOver(host.tools[0]));
    EXPECT_EQ(host.left->DraggedPanelSize(), 240);
    EXPECT_TRUE(host.left->DockDrop(host.tools[0]));
    EXPECT_GE(host.left->Thickness(), 240);
    EXPECT_TRUE(host.left->Splitter()->isVisible());

    // Away to a site of another window: refused; floating: allowed, and the
    // empty site hides its splitter and shrinks away.
    TzdDockSite otherSite(&other);
    EXPECT_FALSE(host.left->Undock(host.tools[0], &otherSite));
    EXPECT_TRUE(host.left->Undock(host.tools[0], nullptr));
    EXPECT_TRUE(host.tools[0]->isFloating());
    EXPECT_FALSE(host.left->Splitter()->isVisible());
    EXPECT_EQ(host.left->Thickness(), 0);

    // Finds tools[2] from part of its object name although it is not docked in this site; a name
    // that matches none gives null.
    EXPECT_EQ(host.left->FindDockedControl("DataTree"), host.tools[2]);
    EXPECT_EQ(host.left->FindDockedControl("nothing"), nullptr);
}

// Where a tool window let go is taken: a site holding tool windows over its
// rectangle and a few pixels around it; an empty site (no room to aim at)
// beside its edge, before a fuller one that holds the point; no site
// farther away, none that is hidden, none that takes only another window's
// tool windows.
TEST(DockSite, AToolWindowLetGoGoesToASiteWithinReachAnEmptyOneFirst)
{
    DockHost host;
    auto* row = qobject_cast<QHBoxLayout*>(host.window.centralWidget()->layout());
    // A second, outer left site is inserted before host.left so that two sites lie next to each
    // other.
    auto* outer = new TzdDockSite(host.window.centralWidget(), plat::alLeft);
    outer->setObjectName("LeftDockSite1");
    row->insertWidget(0, outer);
    // Empty sites without room, as the designer keeps them.
    for (TzdDockSite* empty : {outer, host.right})
        empty->SetAutoSize(true);
    host.show();
    host.left->ManualDock(host.tools[0]);
    host.left->SetThickness(160);
    QDockWidget* dragged = host.tools[2];
    dragged->setFloating(true);
    // Forces the layout to run so the rectangles below are final.
    row->activate();
    const auto rectOf = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    const QRect left = rectOf(host.left), right = rectOf(host.right), outerRect = rectOf(outer);
    // Checks the setup: both empty sites are zero wide and the left site is 160 pixels.
    ASSERT_EQ(outerRect.width(), 0);
    ASSERT_EQ(right.width(), 0);
    ASSERT_EQ(left.width(), 160);
    const int middle = left.center().y();
    const struct {
        const char* where;
        QPoint point;
        TzdDockSite* site;
    } cases[] = {
        {"inside the site holding a tool window", left.center(), host.left},
        {"just beyond its far edge", QPoint(left.x() + left.width() + 9, middle), host.left},
        {"too far beyond it", QPoint(left.x() + left.width() + 11, middle), nullptr},
        {"beside the edge of the empty outer site, inside the fuller one", QPoint(outerRect.x() + 3, middle), outer},
        {"beside the edge of the empty right site", QPoint(right.x() - 10, middle), host.right},
        {"in the middle of the window", QPoint((left.right() + right.left()) / 2, middle), nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TzdDockSite::DropTargetAt(dragged, c.point), c.site) << c.where;
    // The site chosen remembers the size of what is dropped.
    dragged->resize(210, 200);
    ASSERT_EQ(TzdDockSite::DropTargetAt(dragged, QPoint(right.x() - 3, middle)), host.right);
    EXPECT_EQ(host.right->DraggedPanelSize(), 210);

    QMainWindow other;
    // With another window as host form, the site refuses this window's tool windows; the host form
    // is cleared before hiding, so the next case tests hiding alone.
    host.right->SetHostForm(&other);
    EXPECT_EQ(TzdDockSite::DropTargetAt(dragged, QPoint(right.x() - 3, middle)), nullptr) << "another window's site";
    host.right->SetHostForm(nullptr);
    host.right->hide();
    EXPECT_EQ(TzdDockSite::DropTargetAt(dragged, QPoint(right.x() - 3, middle)), nullptr) << "a hidden site";
}

// A tool window that goes from one site to another, docked or floating
// from the first, leaves no place in the first site's kept layout: read
// back, that layout would take it away from the site it went to.
TEST(DockSite, AToolWindowMovedToAnotherSiteLeavesNothingInTheLayoutOfTheFirst)
{
    DockHost host;
    host.show();
    // Encodes the name as a QDataStream writes a QString and looks for those bytes in a site's
    // saved state.
    const auto named = [](const QByteArray& Layout, const QDockWidget* Tool) {
        QByteArray name;
        QDataStream stream(&name, QIODevice::WriteOnly);
        stream << Tool->objectName();
        return Layout.contains(name);
    };
    // Each pass docks both tool windows into the left site again, then moves tools[0] to the right
    // site straight from docked or after floating it.
    for (const bool floating : {false, true}) {
        host.left->ManualDock(host.tools[0]);
        host.left->ManualDock(host.tools[1]);
        ASSERT_TRUE(named(host.left->saveState(), host.tools[0]));
        if (floating)
            host.tools[0]->setFloating(true);
        host.right->ManualDock(host.tools[0]);
        // The left site's state must drop tools[0] but keep tools[1], while the right site's state
        // names tools[0].
        EXPECT_FALSE(named(host.left->saveState(), host.tools[0])) << (floating ? "floating" : "docked");
        EXPECT_TRUE(named(host.left->saveState(), host.tools[1]));
        EXPECT_TRUE(named(host.right->saveState(), host.tools[0]));
        EXPECT_EQ(host.tools[0]->parentWidget(), host.right);
        EXPECT_FALSE(host.tools[0]->isFloating());
    }
}

// A tool window floated by its own title bar, or closed, leaves its site as
// undocking does: the empty site hides its splitter and shrinks away.
// Docked back the same way, or shown again, the site takes the size of the
// window.
TEST(DockSite, AToolWindowFloatedAndDockedBackByItsTitleBarResizesItsSite)
{
    DockHost host;
    host.show();
    host.right->ManualDock(host.tools[2]);
    host.right->SetThickness(150);
    ASSERT_TRUE(host.right->Splitter()->isVisible());
    // The dock widget's float button, found by Qt's internal child name and clicked, floats the
    // window as a user would.
    auto* floatButton = host.tools[2]->findChild<QAbstractButton*>("qt_dockwidget_floatbutton");
    ASSERT_NE(floatButton, nullptr);
    QTest::mouseClick(floatButton, Qt::LeftButton);
    ASSERT_TRUE(host.tools[2]->isFloating());
    // The site, now empty, has thickness 0 and hides its splitter.
    EXPECT_EQ(host.right->Thickness(), 0);
    EXPECT_FALSE(host.right->Splitter()->isVisible());

    // Docked back without a site given, the window returns to the right site, which takes the
    // window's width of 170.
    host.tools[2]->resize(170, 220);
    host.tools[2]->setFloating(false);
    EXPECT_EQ(host.tools[2]->parentWidget(), host.right);
    EXPECT_EQ(host.right->Thickness(), 170);
    EXPECT_TRUE(host.right->Splitter()->isVisible());

    // Closed and shown again, alike.
    host.right->SetThickness(140);
    host.tools[2]->hide();
    EXPECT_EQ(host.right->Thickness(), 0);
    EXPECT_FALSE(host.right->Splitter()->isVisible());
    host.tools[2]->show();
    EXPECT_EQ(host.right->Thickness(), 140);
    EXPECT_TRUE(host.right->Splitter()->isVisible());

    // A site that keeps another tool window keeps its size.
    host.right->ManualDock(host.tools[1]);
    host.tools[2]->setFloating(true);
    host.tools[1]->hide();
    host.tools[1]->show();
    EXPECT_EQ(host.right->Thickness(), 140);
    EXPECT_TRUE(host.right->Splitter()->isVisible());
}

// A site's largest thickness bounds it however it is sized: set, by a tool
// window docked into it empty, and by its splitter.
TEST(DockSite, NoWayOfSizingASiteGoesPastItsLargestThickness)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QLabel("editor"), 1);
    auto* site = new TzdDockSite(&window, plat::alBottom);
    column->addWidget(site);
    // 350 bounds every way of sizing the site below.
    site->SetMaxThickness(350);
    window.resize(500, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    site->SetThickness(500);
    EXPECT_EQ(site->Thickness(), 350);
    site->SetThickness(0);
    auto* tool = new QDockWidget(&window);
    tool->setWidget(new QLabel("watches"));
    // Docking into the empty site takes the window's size, clamped from its 420 height to 350.
    tool->resize(400, 420);
    site->ManualDock(tool);
    EXPECT_EQ(site->Thickness(), 350);
    site->SetThickness(300);
    TDockSplitter* splitter = site->Splitter();
    ASSERT_TRUE(splitter->isVisible());
    // Above the site, once laid out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return site->height() == 300 && splitter->y() + splitter->height() <= site->y(); }));
    // Drags the splitter 100 pixels up, which would make the site 400 thick; it stops at 350.
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(5, 3));
    QTest::mouseMove(splitter, QPoint(5, -97));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(5, -97));
    EXPECT_EQ(site->Thickness(), 350);
    // Lowering the bound shrinks a thicker site to it at once.
    site->SetMaxThickness(200);
    EXPECT_EQ(site->Thickness(), 200);
}

TEST(DockSite, TheSplitterGripCollapsesAndRestoresAndTheBarResizes)
{
    DockHost host;
    host.show();
    host.left->ManualDock(host.tools[0]);
    host.left->SetThickness(150);
    // Lets pending layout run so the splitter has its real geometry.
    QTest::qWait(1);
    TDockSplitter* splitter = host.left->Splitter();
    ASSERT_TRUE(splitter->isVisible());
    // The splitter is 6 pixels wide and sits right of the site, at most 10 pixels away.
    EXPECT_EQ(splitter->width(), 6);
    // Right of the site, the layout's spacing apart.
    EXPECT_GE(splitter->x(), host.left->x() + host.left->width());
    EXPECT_LE(splitter->x(), host.left->x() + host.left->width() + 10);
    const QPoint middle(3, splitter->height() / 2);
    // The grip is at the middle of the splitter's length; 20 pixels below it is not grip.
    EXPECT_TRUE(splitter->OnGrip(middle));
    EXPECT_FALSE(splitter->OnGrip(QPoint(3, splitter->height() / 2 + 20)));

    // One click on the grip collapses the site to 0 but keeps 150 as Size; a second click brings
    // 150 back.
    QTest::mouseClick(splitter, Qt::LeftButton, {}, middle);
    EXPECT_EQ(host.left->Thickness(), 0);
    EXPECT_EQ(host.left->Size(), 150);
    QTest::mouseClick(splitter, Qt::LeftButton, {}, middle);
    EXPECT_EQ(host.left->Thickness(), 150);

    // Dragging 30 pixels outward turns the thickness of 150 into 180.
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(3, 5));
    QTest::mouseMove(splitter, QPoint(33, 5));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(33, 5));
    EXPECT_EQ(host.left->Thickness(), 180);
}

TEST(DockSite, SplitterGripIsPaintedInTheMiddle)
{
    DockHost host;
    // Docked before showing, so the splitter is visible when the window appears.
    host.left->ManualDock(host.tools[0]);
    host.show();
    TDockSplitter* splitter = host.left->Splitter();
    const QImage image = splitter->grab().toImage();
    const int middle = splitter->height() / 2;
    // Pixels 14 above and below the middle have the colour of 12636368 and the pixel 15 below does
    // not, so that band ends there; inside it, points in white and in the colour of 8421504 are
    // painted.
    EXPECT_EQ(image.pixelColor(0, middle - 14), plat::ToQColor(12636368));
    EXPECT_EQ(image.pixelColor(0, middle + 14), plat::ToQColor(12636368));
    EXPECT_NE(image.pixelColor(0, middle + 15), plat::ToQColor(12636368));
    EXPECT_EQ(image.pixelColor(2, middle - 9), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(3, middle - 8), plat::ToQColor(8421504));
}

// ------------------------------------------------------------ TzdTBPanel

TEST(ToolbarPanel, AlignsAcrossItsToolbarAndKeepsItsSize)
{
    QMainWindow window;
    auto* bar = new QToolBar(&window);
    window.addToolBar(bar);
    // Made without a parent; addWidget puts it into the toolbar.
    auto* panel = new TzdTBPanel;
    EXPECT_EQ(panel->size(), QSize(8, 8));
    EXPECT_TRUE(panel->autoFillBackground());
    panel->resize(35, 22);
    bar->addWidget(panel);
    // In a horizontal toolbar the panel aligns left, in a vertical one top, and its size hint
    // stays the size it was given.
    EXPECT_EQ(panel->Align(), plat::alLeft);
    EXPECT_EQ(panel->sizeHint(), QSize(35, 22));
    bar->setOrientation(Qt::Vertical);
    EXPECT_EQ(panel->Align(), plat::alTop);
}
