// The tab order command of the page popup (dialog pages only) and the
// connections command of the View menu (standalone designer only), and the
// designer's expression editor reaching the dialogs that ask the designer;
// a dialog page laid out at its designed place.

#include "KeyStore.h"
#include "Modal.h"
#include "ScriptedServices.h"
#include "TypeInfo.h"
#include "zdBarcodeView.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdDCtrl.h"
#include "zdDesgnForm.h"
#include "zdDesgnWorkspace.h"
#include "zdDesignerModel.h"
#include "zdEditors.h"
#include "zdInspector.h"

#include <QAction>
#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QTest>

#include "../EventWait.h"
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Drives the designer window through its named actions and answers every modal dialog it opens
// with a scripted callback, so each test reads like a user's session. The scripted services are
// installed for the fixture's lifetime, and a temporary folder holds the settings file and key
// store hives, so nothing outside it is read or written. Each test calls open() to build a window
// over a new designer model of the report, then triggers actions and checks the model, the report
// or the widgets. Members are destroyed in reverse order, so the window goes before the report and
// the services it uses.
struct DialogCommands : ::testing::Test {
    plat::ScriptedServices ui;
    plat::ScopedServices useUi{ui};
    QTemporaryDir dir;
    TzdReport report;
    std::unique_ptr<TzdDesignerForm> form;

    DialogCommands()
    {
        // A function-local static runs the unit start-up once per process, however many tests
        // construct the fixture.
        static const bool started = [] {
            zd::startReportUnit();
            zd::startBarcodeViewRTTIUnit();
            zd::startBarcodeViewUnit();
            zd::startDialogControlsUnit();
            zd::startDesignerEditorsUnit();
            return true;
        }();
        (void)started;
        // Settings go into the temporary folder, so each test starts from defaults unless it
        // writes them itself.
        report.IniFile = dir.filePath(QStringLiteral("settings.ini"));
        plat::KeyStore::setHiveFolders(dir.filePath(QStringLiteral("user")), dir.filePath(QStringLiteral("machine")));
    }
    // The destructor body runs before the members are destroyed, so the hives are reset while the
    // folder still exists, and later tests do not see this one's paths.
    ~DialogCommands() override { plat::KeyStore::resetHiveFolders(); }
    void open()
    {
        // When a form already exists, the new window is built before the assignment destroys the
        // old one.
        form = std::make_unique<TzdDesignerForm>(new zd::DesignerModel(nullptr, &report, false), nullptr, true);
        // A fixed size keeps the positions the tests compute inside the window.
        form->resize(1000, 700);
        form->show();
    }
    zd::DesignerModel& model() { return form->Model(); }
    QAction* action(const char* name)
    {
        auto* a = form->findChild<QAction*>(QString::fromLatin1(name));
        // EXPECT records a failure but still returns null, so callers either ASSERT on it or can
        // rely on the name.
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // The names in child order, which is the order the tab order dialog rearranges.
    QStringList childNames(TzdComponent* parent) const
    {
        QStringList names;
        for (TzdComponent* c : parent->Children())
            names << c->Name();
        return names;
    }
};

TEST_F(DialogCommands, TabOrderIsOfferedOnDialogPagesAndCancelChangesNothing)
{
    open();
    QAction* tabOrder = action("TabOrderCmd");
    ASSERT_NE(tabOrder, nullptr);
    EXPECT_TRUE(form->findChild<QMenu*>(QStringLiteral("PagePopup"))->actions().contains(tabOrder));
    // On the first page, a report page, the command is in the popup but hidden.
    EXPECT_FALSE(tabOrder->isVisible()) << "a report page has no tab order";

    ASSERT_TRUE(model().NewDialog());
    form->syncFromModel();
    EXPECT_TRUE(tabOrder->isVisible());
    TzdComponent* dialog = model().CurrentPage;
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(model().InsertObject(TzdEditControl::StaticClass(), 0, {10, 10 + 30.0L * i, 100, 21}), nullptr);
    // The flag is cleared after the inserts, so Modified later reflects only what the tab order
    // dialog did.
    model().SetModifiedFlag(false);
    model().Selection = {dialog};
    const QStringList before = childNames(dialog);
    ASSERT_EQ(before.size(), 2);

    // Builds one runner callback per closing button: select the last row, press Up to move it
    // above the first, then press the given button; the dialog's result becomes exec's result.
    const auto moveLastUp = [](const char* button) {
        return [button](QDialog& d) {
            d.show();
            auto* list = d.findChild<QListWidget*>(QStringLiteral("ControlsLB"));
            list->setCurrentRow(list->count() - 1);
            d.findChild<QPushButton*>(QStringLiteral("UpB"))->click();
            d.findChild<QPushButton*>(QString::fromLatin1(button))->click();
            d.hide();
            return d.result();
        };
    };
    {
        // Each runner lives only in its block, so the Cancel runner is gone before the OK runner
        // is installed.
        plat::ScopedModalRunner cancel(moveLastUp("CancelB"));
        tabOrder->trigger();
    }
    EXPECT_EQ(childNames(dialog), before);
    EXPECT_FALSE(model().Modified);
    {
        plat::ScopedModalRunner ok(moveLastUp("OkB"));
        tabOrder->trigger();
    }
    // With two controls, moving the last one up swaps them.
    EXPECT_EQ(childNames(dialog), (QStringList{before[1], before[0]}));
    EXPECT_TRUE(model().Modified);
    // The object lists follow the new order.
    EXPECT_EQ(model().PageObjects.front()->Name(), before[1]);
}

TEST_F(DialogCommands, ConnectionsAreOfferedByTheStandaloneDesignerOnly)
{
    // The designer object exists before the window opens; with Standalone as constructed, the test
    // expects the command to be hidden.
    TzdDesigner designer(nullptr);
    open();
    QAction* connections = action("ConnectionsCmd");
    ASSERT_NE(connections, nullptr);
    EXPECT_TRUE(form->findChild<QMenu*>(QStringLiteral("ViewMenu"))->actions().contains(connections));
    EXPECT_FALSE(connections->isVisible());
    QStringList shown;
    plat::ScopedModalRunner cancel([&](QDialog& d) {
        shown << d.objectName();
        return int(QDialog::Rejected);
    });
    connections->trigger();
    // Triggering the hidden action opens no dialog at all.
    EXPECT_TRUE(shown.isEmpty());

    designer.Standalone = true;
    // Visibility is refreshed only by syncing the window with the model after the flag changes.
    form->syncFromModel();
    EXPECT_TRUE(connections->isVisible());
    connections->trigger();
    EXPECT_EQ(shown, QStringList{QStringLiteral("zdConnEditorForm")});
    EXPECT_FALSE(model().Modified);
}

// The startup screen: called once the window is up while the user keeps it,
// and its check box offered by the standalone designer only.
TEST_F(DialogCommands, TheStartupScreenComesWithTheStandaloneDesigner)
{
    // The callback follows the saved ShowStartup value in either designer; only the standalone
    // designer offers the check box for it.
    struct Case {
        bool standalone;
        bool keep;
        int calls;
    };
    for (const Case c : {Case{true, true, 1}, Case{true, false, 0}, Case{false, true, 1}}) {
        SCOPED_TRACE(testing::Message() << "standalone " << c.standalone << ", kept " << c.keep);
        {
            // Settings of a designer that was used before (else the defaults).
            std::unique_ptr<plat::TCustomIniFile> ini = report.OpenSettingsFile();
            const QString s = QStringLiteral("Form5.TzdDesignerForm");
            ini->WriteFloat(s, QStringLiteral("Scale"), 1);
            ini->WriteInteger(s, QStringLiteral("WorkspaceColor"), int(plat::clWindow));
            ini->WriteBool(s, QStringLiteral("ShowStartup"), c.keep);
            ini->UpdateFile();
        }
        TzdDesigner designer(nullptr);
        designer.Standalone = c.standalone;
        int calls = 0;
        designer.OnShowStartupScreen = [&](plat::TObject*) { ++calls; };
        open();
        // For the zero case the wait succeeds at once; the short wait below gives a late call the
        // chance to appear before the count is checked again.
        ASSERT_TRUE(test::eventsUntil([&] { return calls == c.calls; }));
        QTest::qWait(20);
        EXPECT_EQ(calls, c.calls);
        bool offered = false, checked = false;
        plat::ScopedModalRunner look([&](QDialog& d) {
            d.show();
            auto* box = d.findChild<QCheckBox*>(QStringLiteral("StartupCB"));
            EXPECT_NE(box, nullptr);
            offered = box && box->isVisible();
            checked = box && box->isChecked();
            d.hide();
            return int(QDialog::Rejected);
        });
        // The options dialog is only inspected: its check box is read, and the dialog is rejected.
        action("OptionsCmd")->trigger();
        EXPECT_EQ(offered, c.standalone);
        EXPECT_EQ(checked, c.keep);
        form->close();
        // The window is destroyed here, before the loop body ends and its designer goes out of
        // scope.
        form.reset();
    }
}

TEST_F(DialogCommands, DialogsAskingTheDesignerGetTheExpressionEditor)
{
    open();
    // Appends " + 1" to the text the editor was opened with, so "<Page#>" comes back as "<Page#> +
    // 1" only if the editor received the expression and its result was returned.
    plat::ScopedModalRunner run([](QDialog& d) {
        d.show();
        EXPECT_EQ(d.objectName(), QStringLiteral("TzdExprEditorForm"));
        auto* e = d.findChild<QLineEdit*>(QStringLiteral("ExprMemo"));
        e->setText(e->text() + QStringLiteral(" + 1"));
        d.accept();
        d.hide();
        return d.result();
    });
    EXPECT_EQ(model().EditExpression(QStringLiteral("<Page#>")), QStringLiteral("<Page#> + 1"));
}


// A double click on a dialog's button makes its OnClick handler in the
// report's language and shows it on the code page; a second one finds it.
TEST_F(DialogCommands, ADoubleClickOnAButtonMakesItsHandlerInTheReportsLanguage)
{
    // Each language with the script the report starts with and the one handler header the double
    // click must leave in it.
    struct Case {
        const char* language;
        const char* script;
        const char* header;
    };
    const Case cases[] = {
        {"PascalScript", "begin\n\nend.", "procedure Button1OnClick(Sender: TzdComponent);"},
        {"C++Script", "{\n\n}", "void Button1OnClick(TzdComponent Sender)"},
        {"BasicScript", "", "sub Button1OnClick(Sender)"},
        {"JScript", "", "function Button1OnClick(Sender)"},
    };
    for (const Case& c : cases) {
        // The previous window is destroyed before the report it shows is cleared and set up for
        // the next language.
        form.reset();
        report.Clear();
        report.SetScriptLanguage(QString::fromLatin1(c.language));
        report.ScriptText()->SetText(QString::fromLatin1(c.script));
        open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        action("NewDialogCmd")->trigger();
        auto* button = model().InsertObject(TzdButtonControl::StaticClass(), 0, {40, 40, 75, 25});
        ASSERT_NE(button, nullptr) << c.language;
        form->syncFromModel();
        TDesignerWorkspace* ws = form->Workspace();
        const long double s = model().Scale();
        // The point 30 right and 10 down inside the button, in workspace pixels; for example, an
        // absolute left of 40 at scale 1 gives x 70.
        const QPoint middle(int(std::lround(double((button->GetAbsLeft() + 30) * s))),
                            int(std::lround(double((button->GetAbsTop() + 10) * s))));
        // The second pass must find the existing handler, so the header still occurs once.
        for (int twice = 0; twice < 2; ++twice) {
            // The double click switches to the code page, tab 0, so the dialog's tab, the last
            // one, is chosen again first.
            form->PageTabs()->setCurrentIndex(form->PageTabs()->count() - 1);
            QTest::mouseClick(ws, Qt::LeftButton, {}, middle);
            ASSERT_EQ(model().Selection, std::vector<TzdComponent*>{button}) << c.language;
            QTest::mouseDClick(ws, Qt::LeftButton, {}, middle);
            EXPECT_EQ(plat::GetStrProp(button, u"OnClick"), QStringLiteral("Button1OnClick")) << c.language;
            // The script's lines are split on CR LF.
            const QStringList lines = report.ScriptText()->Text().split(QStringLiteral("\r\n"));
            EXPECT_EQ(lines.count(QString::fromUtf8(c.header)), 1) << c.language << "\n"
                                                                    << qPrintable(lines.join(u'\n'));
            EXPECT_EQ(form->PageTabs()->currentIndex(), 0) << c.language;
            EXPECT_TRUE(model().Modified) << c.language;
        }
    }
}

// A dialog page is laid out where it was designed: a new one at (265, 150)
// of the page area, a moved one where it was moved to; the page area grows
// to hold it.
TEST_F(DialogCommands, ADialogPageStandsAtItsDesignedPlace)
{
    open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    action("NewDialogCmd")->trigger();
    auto* dialog = dynamic_cast<TzdDialogPage*>(model().CurrentPage);
    ASSERT_NE(dialog, nullptr);
    TDesignerWorkspace* ws = form->Workspace();
    // A new dialog stands at (265, 150), so the page area must be at least 565 by 350 to hold a
    // 300 by 200 page there.
    EXPECT_EQ(ws->pos(), QPoint(265, 150));
    QWidget* area = ws->parentWidget();
    EXPECT_GE(area->width(), 265 + 300);
    EXPECT_GE(area->height(), 150 + 200);

    dialog->SetBounds(40, 30, 320, 240);
    form->syncFromModel();
    EXPECT_EQ(ws->pos(), QPoint(40, 30));
    // A report page keeps its paper at the page area's margin.
    form->PageTabs()->setCurrentIndex(form->PageTabs()->count() - 2);
    EXPECT_EQ(model().CurrentPage->ClassType()->ClassName(), QStringLiteral("TzdReportPage"));
    EXPECT_LT(ws->x(), 265);
}

} // namespace

namespace {

// The inside width the page reads beside its outer Width.
QString widths(TzdDialogPage& Page)
{
    // For example, "600 inside 584" for a window whose frame takes 16.
    return QStringLiteral("%1 inside %2").arg(double(Page.Width())).arg(double(Page.ClientWidth()));
}

} // namespace

// 600 typed into a new dialog page's Width in the inspector: the page's
// client width is its window's inside at that width; undone, both are as
// before; redone, as typed; the report saved and opened again gives both
// back.
TEST_F(DialogCommands, AWidthTypedInTheInspectorGoesWithItsClientWidthThroughUndoSaveAndReload)
{
    open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    action("NewDialogCmd")->trigger();
    auto* dialog = dynamic_cast<TzdDialogPage*>(model().CurrentPage);
    ASSERT_NE(dialog, nullptr);
    // The frame is measured from the dialog's own window, not assumed, so the expected client
    // widths hold at any frame size.
    const int frame = dialog->Form()->Width() - dialog->Form()->ClientWidth();
    const QString before = widths(*dialog);
    EXPECT_EQ(before.toStdString(), QStringLiteral("300 inside %1").arg(300 - frame).toStdString());
    auto* dock = form->findChild<QDockWidget*>(QStringLiteral("zdObjectInspector"));
    auto* insp = dock ? dynamic_cast<TzdObjectInspector*>(dock->widget()) : nullptr;
    ASSERT_NE(insp, nullptr);
    const int row = insp->FindRow(QStringLiteral("Width"));
    ASSERT_GE(row, 0);
    // Clicks the value column of the Width row: 20 past the divider, at the middle of the row.
    QTest::mouseClick(insp->findChild<QWidget*>(QStringLiteral("PB")), Qt::LeftButton, {},
                      QPoint(insp->DividerOffset() + 20, row * insp->RowHeight() + insp->RowHeight() / 2));
    auto* edit = insp->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("600"));
    QTest::keyClick(edit, Qt::Key_Return);
    const QString typed = QStringLiteral("600 inside %1").arg(600 - frame);
    EXPECT_EQ(widths(*dialog).toStdString(), typed.toStdString());

    action("UndoCmd")->trigger();
    // The page is looked up again after undo and after redo, so each check reads the page the
    // model now holds.
    dialog = dynamic_cast<TzdDialogPage*>(model().CurrentPage);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(widths(*dialog).toStdString(), before.toStdString());
    action("RedoCmd")->trigger();
    dialog = dynamic_cast<TzdDialogPage*>(model().CurrentPage);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(widths(*dialog).toStdString(), typed.toStdString());

    const QString file = dir.filePath(QStringLiteral("saved.zd3"));
    report.SaveToFile(file);
    TzdReport again;
    ASSERT_TRUE(again.LoadFromFile(file));
    // The page is found by name in the freshly loaded report, so both widths are read back from
    // the file and not from the open one.
    auto* reopened = dynamic_cast<TzdDialogPage*>(again.FindObject(dialog->Name()));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(widths(*reopened).toStdString(), typed.toStdString());
}
