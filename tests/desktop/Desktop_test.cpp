// The program on a desktop with a window manager, driven with real clicks
// and keys: every dialog opened from the windows that stay on top (the
// report list, the preview, the designer) is seen above the window that
// opened it and has the focus, and that window has the focus again once
// the dialog closes. The user's road comes first in this file: it is the
// first to print in the program's run, as a user's first print is.

#include "ClientDataSet.h"
#include "CupsSandbox.h"
#include "Desktop.h"
#include "Hlavni_f.h"
#include "TestUtil.h"
#include "zdClass_report.h"
#include "zdCodePage.h"
#include "zdDesgnForm.h"
#include "zdDesignerModel.h"
#include "zdScriptDebugger.h"
#include "zdSyntaxMemo.h"
#include "zdSyntaxMemoModel.h"

#include <QAction>
#include <QAbstractItemView>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

using namespace desktop;

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// Three records whose codes every shipped template prints.
const char kDataFile[] =
    R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
    R"(<FIELD attrname="id" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/>)"
    R"(<FIELD attrname="kod" fieldtype="string" required="true" WIDTH="50"/>)"
    R"(<FIELD attrname="pole1" fieldtype="string" WIDTH="50"/><FIELD attrname="pole2" fieldtype="string" WIDTH="50"/>)"
    R"(<FIELD attrname="pole3" fieldtype="string" WIDTH="50"/><FIELD attrname="pole4" fieldtype="string" WIDTH="50"/>)"
    R"(</FIELDS><PARAMS AUTOINCVALUE="4"/></METADATA><ROWDATA><ROW id="1" kod="859401234567" pole1="Praha"/>)"
    R"(<ROW id="2" kod="859401234574" pole1="Brno"/><ROW id="3" kod="859401234581" pole1="Ostrava"/></ROWDATA>)"
    R"(</DATAPACKET>)";

QWidget* named(const char* name) { return TopLevel(QString::fromLatin1(name)); }
QWidget* list() { return named("SestavyZazaDuzudi"); }
QWidget* preview() { return named("zdPreviewDialog"); }
QWidget* designer() { return named("zdDesignerDialog"); }
QWidget* messageBox() { return TopLevelOf<QMessageBox>(); }
QWidget* fileDialog() { return TopLevelOf<QFileDialog>(); }

template <class T = QWidget>
T* inside(QWidget* window, const char* name)
{
    return window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

using Find = std::function<QWidget*()>;

// The steps of a user, appended to the user's list.
class Steps {
public:
    explicit Steps(User& user) : m_user(user) {}

    void press(const QString& keys)
    {
        m_user.Until(QStringLiteral("press ") + keys, [keys] {
            Key(keys);
            return true;
        });
    }
    void type(const QString& text)
    {
        m_user.Until(QStringLiteral("type ") + text, [text] {
            Type(text);
            return true;
        });
    }
    // A click in the middle of a control, once it is there and enabled.
    void click(const QString& what, Find control)
    {
        m_user.Until(QStringLiteral("click ") + what, [control] {
            QWidget* w = control();
            if (!w || !w->isVisible() || !w->isEnabled())
                return false;
            Click(w);
            return true;
        });
    }
    // A command of the designer without a button or shortcut, from its menu.
    void designerCommand(const char* action)
    {
        m_user.Do(QStringLiteral("command ") + QString::fromLatin1(action), [action] {
            if (auto* a = inside<QAction>(designer(), action))
                a->trigger();
        });
    }
    void onTop(const QString& what, Find window, Find opener, int timeoutMs = 15000)
    {
        m_user.Until(what + QStringLiteral(" above its opener, with the focus"),
                     [window, opener] { return IsOnTopAndActive(window(), opener()); }, timeoutMs);
    }
    void focusBack(const QString& what, Find opener, int timeoutMs = 15000)
    {
        m_user.Until(what + QStringLiteral(" with the focus back"), [opener] { return HasFocusBack(opener()); },
                     timeoutMs);
    }
    void until(const QString& what, std::function<bool()> done, int timeoutMs = 15000)
    {
        m_user.Until(what, std::move(done), timeoutMs);
    }
    void act(const QString& what, std::function<void()> action) { m_user.Do(what, std::move(action)); }
    void pause(int ms) { m_user.Pause(ms); }

private:
    User& m_user;
};

class Desktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        if (!printtest::StartSandbox(error)) {
            if (qgetenv("CI") == "true")
                FAIL() << "The desktop tests need cupsd (cups-daemon): " << error.toStdString();
            GTEST_SKIP() << "No private CUPS scheduler: " << error.toStdString();
        }
        const QDir capture(printtest::SandboxFolder() + QStringLiteral("/capture/ZdA4"));
        for (const QString& f : capture.entryList(QDir::Files))
            QFile::remove(capture.filePath(f));
        ASSERT_TRUE(dir.isValid());
        configHome.emplace("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        // The program's folder holds the templates the program ships.
        const QString shipped = QStringLiteral(SORVAMET_BIN_DIR "/Ses");
        for (const QString& f : QDir(shipped).entryList({QStringLiteral("*.zd3")}, QDir::Files))
            ASSERT_TRUE(writeAll(dir.filePath(QStringLiteral("Ses/") + f), fileBytes(shipped + u'/' + f)));
        ASSERT_TRUE(writeAll(dataFile(), kDataFile));
        window = std::make_unique<THlavni>(dir.path());
        window->show();
        window->activateWindow();
    }
    void TearDown() override
    {
        printtest::PauseScheduler(false);
        window.reset();
    }

    QString dataFile() const { return dir.filePath(QStringLiteral("stitky.xml")); }
    QString templateFile() const { return dir.filePath(QStringLiteral("Ses/Code128.zd3")); }
    QWidget* mainWindow() const { return window.get(); }

    // Ctrl+O in the main window, the file typed into the open dialog.
    void openDataFile()
    {
        const Find main = [this] { return mainWindow(); };
        s.focusBack(QStringLiteral("the main window"), main);
        s.press(QStringLiteral("ctrl+o"));
        s.onTop(QStringLiteral("the open dialog"), fileDialog, main);
        s.type(dataFile());
        s.press(QStringLiteral("Return"));
        s.until(QStringLiteral("the data file open"), [this] { return window->ClientDataSet1->Active(); });
        s.focusBack(QStringLiteral("the main window"), main);
    }
    void openList()
    {
        s.press(QStringLiteral("ctrl+p"));
        s.onTop(QStringLiteral("the report list"), list, [this] { return mainWindow(); });
    }
    void openPreview(Find opener, const QString& how)
    {
        if (how.startsWith(u"ctrl"))
            s.press(how);
        else
            s.click(how, [opener] { return inside(opener(), "Tl_Nahled"); });
        s.onTop(QStringLiteral("the preview"), preview, opener);
        // The user waits for the last page, when the buttons are enabled.
        s.until(QStringLiteral("the preview prepared"), [] {
            QWidget* pdf = inside(preview(), "PrintB");
            return pdf && pdf->isEnabled();
        }, 60000);
    }
    void openDesigner()
    {
        s.click(QStringLiteral("Editace"), [] { return inside(list(), "Tl_Editace"); });
        s.onTop(QStringLiteral("the designer"), designer, list);
    }

    QTemporaryDir dir;
    std::optional<ScopedEnv> configHome;
    std::unique_ptr<THlavni> window;
    User user;
    Steps s{user};
};

// A user's road: a data file opened, Ctrl+P, "Náhled", the preview's PDF
// export to a file, "Tisk" while the print service does not answer (the
// first print of the run: the printer list is made then) and again once it
// answers, the designer's Page Settings and Ctrl+S. Every dialog is seen
// above the window that opened it and has the focus, and every window has
// the focus back when its dialog closes (so Ctrl+S reaches the designer).
TEST_F(Desktop, AUsersRoadShowsEveryDialogOnTop)
{
    const QString pdf = dir.filePath(QStringLiteral("stitky.pdf"));
    const QByteArray templateBefore = fileBytes(templateFile());
    openDataFile();
    openList();
    openPreview(list, u8("Náhled"));

    s.click(QStringLiteral("PDF"), [] { return inside(preview(), "PdfB"); });
    s.onTop(QStringLiteral("the PDF export dialog"), [] { return named("zdPDFExportDialog"); }, preview);
    s.press(QStringLiteral("Return"));
    s.onTop(u8("Uložit jako"), fileDialog, preview);
    s.type(pdf);
    s.press(QStringLiteral("Return"));
    s.focusBack(QStringLiteral("the preview"), preview, 60000);
    s.until(QStringLiteral("the PDF written"), [pdf] { return fileBytes(pdf).trimmed().endsWith("%%EOF"); });
    s.press(QStringLiteral("Escape"));
    s.focusBack(QStringLiteral("the report list"), list);

    QString silentMessage;
    s.act(QStringLiteral("stop the print service"), [] { printtest::PauseScheduler(true); });
    s.click(QStringLiteral("Tisk"), [] { return inside(list(), "Tl_Tisk"); });
    s.onTop(QStringLiteral("the message that the print service does not answer"), messageBox, list, 30000);
    s.until(QStringLiteral("read the message"), [&silentMessage] {
        if (auto* box = qobject_cast<QMessageBox*>(messageBox()))
            silentMessage = box->text();
        return true;
    });
    s.press(QStringLiteral("Return"));
    s.focusBack(QStringLiteral("the report list"), list);
    s.act(QStringLiteral("resume the print service"), [] { printtest::PauseScheduler(false); });
    s.pause(500);
    s.click(QStringLiteral("Tisk"), [] { return inside(list(), "Tl_Tisk"); });
    s.onTop(QStringLiteral("the print dialog"), [] { return named("zdPrintDialog"); }, list, 30000);
    s.press(QStringLiteral("Return"));
    s.focusBack(QStringLiteral("the report list"), list, 30000);

    openDesigner();
    s.click(QStringLiteral("Page Settings"), [] { return inside(designer(), "PageSettingsB"); });
    s.onTop(QStringLiteral("Page Settings"), [] { return named("TzdPageEditorForm"); }, designer);
    s.press(QStringLiteral("Return"));
    s.focusBack(QStringLiteral("the designer"), designer);
    s.press(QStringLiteral("ctrl+s"));
    s.until(QStringLiteral("the template saved"),
            [this, templateBefore] { return fileBytes(templateFile()) != templateBefore; });
    s.press(QStringLiteral("alt+x"));
    s.focusBack(QStringLiteral("the report list"), list);
    s.press(QStringLiteral("Escape"));
    s.focusBack(QStringLiteral("the main window"), [this] { return mainWindow(); });

    const bool ran = user.Run();
    printtest::PauseScheduler(false);
    ASSERT_TRUE(ran) << user.Failure().toStdString();
    EXPECT_EQ(silentMessage, u8("Tisková služba neodpovídá. Zkuste to prosím znovu za chvíli."));
    const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_TRUE(jobs[0].data.startsWith("%PDF"));
    EXPECT_TRUE(fileBytes(pdf).startsWith("%PDF"));
}

// The file dialogs choose names only. Qt's own dialog deletes the file or
// the whole folder under the cursor, recursively and on the window's
// thread, on the Delete key and from its context menu: in the program's
// open dialog the key does nothing and the menu has no such item.
TEST_F(Desktop, TheOpenDialogDeletesNothing)
{
    const QString folder = dir.filePath(QStringLiteral("slozka"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/vnitrni")));
    ASSERT_TRUE(writeAll(folder + QStringLiteral("/vnitrni/soubor.txt"), "x"));
    const Find main = [this] { return mainWindow(); };
    // The dialog's view of files, and the row of the folder in it.
    const auto view = [] {
        QWidget* d = fileDialog();
        for (const char* name : {"listView", "treeView"})
            if (auto* v = inside<QAbstractItemView>(d, name); v && v->isVisible())
                return v;
        return static_cast<QAbstractItemView*>(nullptr);
    };
    const auto folderRow = [view]() -> QRect {
        QAbstractItemView* v = view();
        if (!v)
            return {};
        const QAbstractItemModel* m = v->model();
        for (int row = 0; row < m->rowCount(v->rootIndex()); ++row) {
            const QModelIndex index = m->index(row, 0, v->rootIndex());
            if (index.data().toString() == QStringLiteral("slozka"))
                return v->visualRect(index);
        }
        return {};
    };
    const auto menu = [] { return TopLevelOf<QMenu>(); };
    s.focusBack(QStringLiteral("the main window"), main);
    s.press(QStringLiteral("ctrl+o"));
    s.onTop(QStringLiteral("the open dialog"), fileDialog, main);
    // Into the test's folder, as a user types it.
    s.type(dir.path());
    s.press(QStringLiteral("Return"));
    s.until(QStringLiteral("the folder listed"), [folderRow] { return folderRow().isValid(); });
    s.act(QStringLiteral("a click on the folder"), [view, folderRow] { Click(view()->viewport(), folderRow().center()); });
    s.until(QStringLiteral("the folder chosen"), [view] { return !view()->selectionModel()->selectedRows().isEmpty(); });
    // The name's box keeps the keyboard: Shift+Tab goes back to the files.
    s.until(QStringLiteral("the keyboard in the list of files"), [view] {
        if (QApplication::focusWidget() == view())
            return true;
        Key(QStringLiteral("shift+Tab"));
        return false;
    });
    s.press(QStringLiteral("Delete"));
    s.act(QStringLiteral("a right click on the folder"),
          [view, folderRow] { RightClick(view()->viewport(), folderRow().center()); });
    s.until(QStringLiteral("the context menu of the folder"), [menu] { return menu() != nullptr; });
    s.until(QStringLiteral("no deleting item in the menu"), [menu] {
        for (QAction* a : menu()->actions())
            EXPECT_FALSE(a->isVisible() && a->objectName() == QStringLiteral("qt_delete_action"))
                << a->text().toStdString();
        return true;
    });
    s.press(QStringLiteral("Escape"));
    s.until(QStringLiteral("the menu closed, no question asked"), [menu] {
        EXPECT_EQ(messageBox(), nullptr);
        return !menu();
    });
    s.press(QStringLiteral("Escape"));
    s.focusBack(QStringLiteral("the main window"), main);
    ASSERT_TRUE(user.Run()) << user.Failure().toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/vnitrni/soubor.txt")));
}

// One kind of dialog opened from one window that stays on top.
struct DialogCase {
    const char* opener;
    const char* dialog;
    // The steps that open it: real clicks and keys (a menu command where
    // the command has no button or key).
    std::function<void(Steps&)> open;
    Find window;
    // The window it opens above, when that is not the opener itself (a
    // dialog opened from a dialog).
    Find above;
    // The keys that close it.
    const char* close;
    // What puts the opener back as it was, when the dialog changed it.
    std::function<void(Steps&)> after = nullptr;
};

// A click on a template of the report list: index from the first, or -1
// for the last.
void clickTemplate(Steps& s, int index)
{
    s.until(QStringLiteral("click template %1").arg(index), [index] {
        auto* tree = inside<QTreeWidget>(list(), "SeznamSestav");
        QTreeWidgetItem* group = tree ? tree->topLevelItem(0) : nullptr;
        if (!group || group->childCount() == 0)
            return false;
        QTreeWidgetItem* item = group->child(index < 0 ? group->childCount() - 1 : index);
        Click(tree->viewport(), tree->visualItemRect(item).center());
        return true;
    });
}

QWidget* printDialog() { return named("zdPrintDialog"); }
QWidget* pageSettings() { return named("zdPageSettingsForm"); }

std::vector<DialogCase> dialogCases()
{
    return {
        {"report list", "print dialog",
         [](Steps& s) { s.click(QStringLiteral("Tisk"), [] { return inside(list(), "Tl_Tisk"); }); }, printDialog,
         nullptr, "Escape"},
        {"report list", "file dialog (print to file)",
         [](Steps& s) {
             s.click(QStringLiteral("Tisk"), [] { return inside(list(), "Tl_Tisk"); });
             s.onTop(QStringLiteral("the print dialog"), printDialog, list);
             s.click(QStringLiteral("Tisknout do souboru"), [] { return inside(printDialog(), "FileCB"); });
             s.press(QStringLiteral("Return"));
         },
         fileDialog, nullptr, "Escape"},
        {"report list", "message box (a damaged template)",
         [](Steps& s) {
             clickTemplate(s, -1);
         },
         messageBox, nullptr, "Return", [](Steps& s) { clickTemplate(s, 0); }},
        {"preview", "print dialog",
         [](Steps& s) { s.click(QStringLiteral("Tisk"), [] { return inside(preview(), "PrintB"); }); }, printDialog,
         nullptr, "Escape"},
        {"preview", "PDF export dialog",
         [](Steps& s) { s.click(QStringLiteral("PDF"), [] { return inside(preview(), "PdfB"); }); },
         [] { return named("zdPDFExportDialog"); }, nullptr, "Escape"},
        {"preview", "file dialog (the PDF export's \"Uložit jako\")",
         [](Steps& s) {
             s.click(QStringLiteral("PDF"), [] { return inside(preview(), "PdfB"); });
             s.onTop(QStringLiteral("the PDF export dialog"), [] { return named("zdPDFExportDialog"); }, preview);
             s.press(QStringLiteral("Return"));
         },
         fileDialog, nullptr, "Escape"},
        {"preview", "page settings",
         [](Steps& s) { s.click(QStringLiteral("Page settings"), [] { return inside(preview(), "PageSettingsB"); }); },
         pageSettings, nullptr, "Escape"},
        {"preview", "message box (text not found)",
         [](Steps& s) {
             s.click(QStringLiteral("Find"), [] { return inside(preview(), "FindB"); });
             s.until(QStringLiteral("the find panel"), [] {
                 QWidget* edit = inside(preview(), "edtFind");
                 return edit && edit->isVisible() && edit->hasFocus();
             });
             s.type(QStringLiteral("nikde"));
             s.press(QStringLiteral("Return"));
         },
         messageBox, nullptr, "Return"},
        {"preview", "message box of page settings (a page without a width)",
         [](Steps& s) {
             s.click(QStringLiteral("Page settings"), [] { return inside(preview(), "PageSettingsB"); });
             s.onTop(QStringLiteral("page settings"), pageSettings, preview);
             s.click(QStringLiteral("the width"), [] { return inside(pageSettings(), "WidthE"); });
             s.press(QStringLiteral("ctrl+a BackSpace Return"));
         },
         messageBox, pageSettings, "Return"},
        {"designer", "Page Settings",
         [](Steps& s) { s.click(QStringLiteral("Page Settings"), [] { return inside(designer(), "PageSettingsB"); }); },
         [] { return named("TzdPageEditorForm"); }, nullptr, "Return"},
        {"designer", "Variables",
         [](Steps& s) { s.designerCommand("VariablesCmd"); },
         [] { return named("TzdVarEditorForm"); }, nullptr, "Escape"},
        {"designer", "Styles",
         [](Steps& s) { s.designerCommand("ReportStylesCmd"); },
         [] { return named("TzdStyleEditorForm"); }, nullptr, "Escape"},
        {"designer", "Report Options",
         [](Steps& s) { s.designerCommand("ReportOptionsCmd"); },
         [] { return named("TzdReportEditorForm"); }, nullptr, "Escape"},
        {"designer", "file dialog (\"Uložit jako…\")",
         [](Steps& s) { s.designerCommand("SaveAsCmd"); }, fileDialog, nullptr, "Escape"},
        {"designer", "message box (text not found)",
         [](Steps& s) {
             s.press(QStringLiteral("ctrl+f"));
             s.onTop(QStringLiteral("the find dialog"), [] { return named("zdSearchDialog"); }, designer);
             s.type(QStringLiteral("nikde"));
             s.press(QStringLiteral("Return"));
         },
         messageBox, nullptr, "Return"},
        {"designer", "print dialog (from the designer's preview)",
         [](Steps& s) {
             s.press(QStringLiteral("ctrl+p"));
             s.onTop(QStringLiteral("the designer's preview"), preview, designer);
             s.click(QStringLiteral("Tisk"), [] { return inside(preview(), "PrintB"); });
         },
         printDialog, preview, "Escape"},
        {"designer", "save question (Alt+X)",
         [](Steps& s) { s.press(QStringLiteral("alt+x")); }, messageBox, nullptr, "Escape"},
    };
}

Find openerWindow(const char* opener)
{
    static const std::map<std::string, Find> windows{
        {"report list", list}, {"preview", preview}, {"designer", designer}};
    return windows.at(opener);
}

class DialogsOnTop : public Desktop {
protected:
    void SetUp() override
    {
        Desktop::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Listed last: selecting it shows the errors of its loading.
        ASSERT_TRUE(writeAll(dir.filePath(QStringLiteral("Ses/zz_poskozena.zd3")), "<?xml version=\"1.0\"?><Poškozená"));
    }
};

// Every row: the dialog opens above the window it was opened from, with the
// focus, and once it is closed with real keys, that window has the focus
// again. The windows open in turn: the list, the preview from it, the
// designer from it.
TEST_F(DialogsOnTop, EachDialogOpensAboveItsOpenerAndGivesTheFocusBack)
{
    openDataFile();
    openList();
    std::string current = "report list";
    for (const DialogCase& c : dialogCases()) {
        if (c.opener != current) {
            if (current == "preview") {
                s.press(QStringLiteral("Escape"));
                s.focusBack(QStringLiteral("the report list"), list);
            }
            if (std::string(c.opener) == "preview")
                openPreview(list, u8("Náhled"));
            else if (std::string(c.opener) == "designer")
                openDesigner();
            current = c.opener;
        }
        const QString what = QString::fromUtf8(c.dialog) + QStringLiteral(" from the ") + QString::fromLatin1(c.opener);
        const Find opener = c.above ? c.above : openerWindow(c.opener);
        c.open(s);
        s.onTop(what, c.window, opener, 30000);
        s.press(QString::fromLatin1(c.close));
        s.focusBack(QStringLiteral("after ") + what + QStringLiteral(", its opener"), opener, 30000);
        if (c.above) {
            // The dialog it was opened from closes in turn.
            s.press(QStringLiteral("Escape"));
            s.focusBack(QStringLiteral("after ") + what + QStringLiteral(", the ") + QString::fromLatin1(c.opener),
                        openerWindow(c.opener));
        }
        if (c.after)
            c.after(s);
    }
    // The designer closes without saving, the list with Escape.
    s.press(QStringLiteral("alt+x"));
    s.onTop(QStringLiteral("the save question"), messageBox, designer);
    s.click(QStringLiteral("Ne"), [] { return inside(messageBox(), "Ne"); });
    s.focusBack(QStringLiteral("the report list"), list);
    s.press(QStringLiteral("Escape"));
    s.focusBack(QStringLiteral("the main window"), [this] { return mainWindow(); });
    ASSERT_TRUE(user.Run()) << user.Failure().toStdString();
}

// Without a window manager nobody but the program gives the focus back:
// after each of the designer's editors closes, the designer has the
// keyboard focus, and a shortcut (Ctrl+F, the find dialog) works at once.
TEST_F(Desktop, WithoutAWindowManagerTheDesignerHasItsKeysBackAfterEachEditor)
{
    openDataFile();
    openList();
    openDesigner();
    const struct {
        const char* name;
        std::function<void(Steps&)> open;
        const char* window;
    } editors[] = {
        {"Page Settings",
         [](Steps& s) { s.click(QStringLiteral("Page Settings"), [] { return inside(designer(), "PageSettingsB"); }); },
         "TzdPageEditorForm"},
        {"Variables", [](Steps& s) { s.designerCommand("VariablesCmd"); }, "TzdVarEditorForm"},
        {"Styles", [](Steps& s) { s.designerCommand("ReportStylesCmd"); }, "TzdStyleEditorForm"},
        {"Report Options", [](Steps& s) { s.designerCommand("ReportOptionsCmd"); }, "TzdReportEditorForm"},
    };
    for (const auto& editor : editors) {
        const char* window = editor.window;
        editor.open(s);
        s.onTop(QString::fromLatin1(editor.name), [window] { return named(window); }, designer);
        s.press(QStringLiteral("Escape"));
        s.focusBack(QStringLiteral("the designer after ") + QString::fromLatin1(editor.name), designer);
        s.press(QStringLiteral("ctrl+f"));
        s.onTop(QStringLiteral("the find dialog after ") + QString::fromLatin1(editor.name),
                [] { return named("zdSearchDialog"); }, designer, 5000);
        s.press(QStringLiteral("Escape"));
        s.focusBack(QStringLiteral("the designer"), designer);
    }
    s.press(QStringLiteral("alt+x"));
    s.focusBack(QStringLiteral("the report list"), list);
    s.press(QStringLiteral("Escape"));
    s.focusBack(QStringLiteral("the main window"), [this] { return mainWindow(); });
    ASSERT_TRUE(user.Run()) << user.Failure().toStdString();
}


// A script run of the designer paused at a breakpoint, on the program's
// road (Ctrl+P, "Editace", a breakpoint, F9). At the stop the designer
// stands above the run's preview with the keyboard; every window opened
// while the run waits there, or as it steps on, stands above the preview
// and has the keyboard: the evaluate window (an expression typed and
// evaluated), the watch window's dialog, the script's message, the
// script's own modal form and a dialog of the designer. F9 lets the run go
// on to its end: the preview, active before the stop, is in front again
// with the keyboard.
class PausedRun : public Desktop {
protected:
    // Lines of the template's script.
    static constexpr int kBreakLine = 5;    // X := X + 1;
    static constexpr int kMessageLine = 6;  // ShowMessage('Ahoj');
    static constexpr int kFormLine = 9;     // F.ShowModal;
    static constexpr int kLastLine = 10;    // F.Free;

    void SetUp() override
    {
        Desktop::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The designer's debugging session of zddesign runs the same template.
        ASSERT_TRUE(writeAll(dir.filePath(QStringLiteral("Ses/skript.zd3")),
                             fileBytes(QStringLiteral(SORVAMET_SOURCE_DIR "/tests/designer_code/data/paused_run.zd3"))));
    }

    static TzdCodePage* codePage()
    {
        QWidget* d = designer();
        return d ? dynamic_cast<TzdCodePage*>(d->findChild<QWidget*>(QStringLiteral("CodePage"))) : nullptr;
    }
    static zd::ScriptDebugger* debugger() { return codePage() ? &codePage()->Debugger() : nullptr; }
    // The run went on to its end, and its preview shows the pages (Escape
    // closes it only then).
    static bool runOver()
    {
        QWidget* d = designer();
        auto* f = d ? dynamic_cast<TzdDesignerForm*>(d->findChild<QWidget*>(QStringLiteral("zdDesignerForm"))) : nullptr;
        TzdReport* report = f ? f->Model().report() : nullptr;
        if (!report || !debugger()->Running() || debugger()->Paused() || report->EngineRunning())
            return false;
        TzdCustomPreviewPages* pages = report->ActivePreviewPages();
        return pages && pages->GetPageCount() > 0;
    }
    static bool pausedAt(int line)
    {
        zd::ScriptDebugger* d = debugger();
        return d && d->Paused() && d->PausedLine() == line;
    }
    // The designer with the keyboard in its code editor, above everything,
    // the run's preview included.
    static bool codeHasKeyboard()
    {
        TzdCodePage* page = codePage();
        return page && QApplication::focusWidget() == page->CodeWindow() && IsOnTopAndActive(designer(), preview());
    }
    static QWidget* evaluateWindow() { return named("zdEvaluateForm"); }
    static QWidget* scriptForm()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == u"Formular skriptu")
                return w;
        return nullptr;
    }

    // A pause at line, the designer in front with the keyboard in its code.
    void pauseAt(int line)
    {
        s.until(QStringLiteral("the pause at line %1, the designer above the preview with the keyboard").arg(line),
                [line] { return pausedAt(line) && codeHasKeyboard(); }, 30000);
    }
    // F8 until the run waits at line.
    void stepTo(int from, int line)
    {
        for (int at = from + 1; at <= line; ++at) {
            s.press(QStringLiteral("F8"));
            pauseAt(at);
        }
    }
};

TEST_F(PausedRun, EveryWindowOfAPausedRunStandsAboveItsPreviewWithTheKeyboard)
{
    QString result, watch, message;
    openDataFile();
    openList();
    s.until(QStringLiteral("click the template \"Skript\""), [] {
        auto* tree = inside<QTreeWidget>(list(), "SeznamSestav");
        QTreeWidgetItem* group = tree ? tree->topLevelItem(0) : nullptr;
        for (int i = 0; group && i < group->childCount(); ++i)
            if (group->child(i)->text(0) == u"Skript") {
                Click(tree->viewport(), tree->visualItemRect(group->child(i)).center());
                return true;
            }
        return false;
    });
    s.until(QStringLiteral("the template chosen"), [] {
        auto* tree = inside<QTreeWidget>(list(), "SeznamSestav");
        return tree && tree->currentItem() && tree->currentItem()->text(0) == u"Skript";
    });
    openDesigner();
    s.press(QStringLiteral("ctrl+e"));
    s.until(QStringLiteral("the code page with the keyboard"), [] { return codeHasKeyboard(); });
    s.press(QStringLiteral("ctrl+Home") + QStringLiteral(" Down").repeated(kBreakLine - 1) + QStringLiteral(" F5"));
    s.until(QStringLiteral("the breakpoint"), [] { return codePage()->CodeWindow()->Model().IsBreakpoint(kBreakLine); });
    s.press(QStringLiteral("F9"));
    pauseAt(kBreakLine);

    // Ctrl+F7: the expression typed goes into the evaluate window.
    s.press(QStringLiteral("ctrl+F7"));
    s.onTop(QStringLiteral("the evaluate window"), evaluateWindow, preview);
    s.until(QStringLiteral("the keyboard in the expression"),
            [] { return QApplication::focusWidget() == inside(evaluateWindow(), "ExpressionE"); });
    s.press(QStringLiteral("ctrl+a"));
    s.type(QStringLiteral("X * 2"));
    s.press(QStringLiteral("Return"));
    s.until(QStringLiteral("the result"), [&result] {
        auto* memo = inside<QPlainTextEdit>(evaluateWindow(), "ResultM");
        result = memo ? memo->toPlainText() : QString();
        return !result.isEmpty();
    });
    s.press(QStringLiteral("Escape"));
    pauseAt(kBreakLine);

    // The watch window's "Add Watch".
    s.click(QStringLiteral("Add Watch"), [] { return inside(designer(), "AddB"); });
    s.onTop(QStringLiteral("the watch's evaluate window"), evaluateWindow, preview);
    s.until(QStringLiteral("the keyboard in the watch's expression"),
            [] { return QApplication::focusWidget() == inside(evaluateWindow(), "ExpressionE"); });
    s.type(QStringLiteral("X"));
    s.press(QStringLiteral("Return"));
    s.until(QStringLiteral("the watch shown"), [&watch] {
        auto* watches = inside<QListWidget>(designer(), "WatchLB");
        watch = watches && watches->count() > 0 ? watches->item(0)->text() : QString();
        return !evaluateWindow() && !watch.isEmpty();
    });
    s.act(QStringLiteral("the code editor takes the keyboard"), [] { Click(codePage()->CodeWindow()); });
    pauseAt(kBreakLine);

    // A dialog of the designer and its message.
    s.press(QStringLiteral("ctrl+f"));
    s.onTop(QStringLiteral("the find dialog"), [] { return named("zdSearchDialog"); }, preview);
    s.type(QStringLiteral("nikde"));
    s.press(QStringLiteral("Return"));
    s.onTop(QStringLiteral("the designer's message"), messageBox, preview);
    s.press(QStringLiteral("Return"));
    pauseAt(kBreakLine);

    // The script's message, as the run steps over it.
    stepTo(kBreakLine, kMessageLine);
    s.press(QStringLiteral("F8"));
    s.onTop(QStringLiteral("the script's message"), messageBox, preview);
    s.until(QStringLiteral("read the message"), [&message] {
        if (auto* box = qobject_cast<QMessageBox*>(messageBox()))
            message = box->text();
        return true;
    });
    s.press(QStringLiteral("Return"));
    pauseAt(kMessageLine + 1);

    // The script's own modal form.
    stepTo(kMessageLine + 1, kFormLine);
    s.press(QStringLiteral("F8"));
    s.onTop(QStringLiteral("the script's form"), scriptForm, preview);
    s.press(QStringLiteral("alt+F4"));
    pauseAt(kLastLine);

    // The run goes on to its end in its preview, which has the keyboard
    // again, in front of the designer.
    s.press(QStringLiteral("F9"));
    s.until(QStringLiteral("the run over"), [] { return runOver(); });
    s.onTop(QStringLiteral("the preview after the run"), preview, designer);
    s.press(QStringLiteral("Escape"));
    s.focusBack(QStringLiteral("the designer"), designer);
    s.until(QStringLiteral("the run ended"), [] { return debugger() && !debugger()->Running(); });
    s.press(QStringLiteral("alt+x"));
    s.until(QStringLiteral("the designer closed"), [] {
        if (QWidget* no = inside(messageBox(), "Ne"))
            Click(no);
        return !designer();
    });
    s.focusBack(QStringLiteral("the report list"), list);
    s.press(QStringLiteral("Escape"));
    s.focusBack(QStringLiteral("the main window"), [this] { return mainWindow(); });
    ASSERT_TRUE(user.Run()) << user.Failure().toStdString();
    EXPECT_EQ(result, QStringLiteral("82"));
    EXPECT_EQ(watch, QStringLiteral("X: 41"));
    EXPECT_EQ(message, QStringLiteral("Ahoj"));
}

} // namespace
