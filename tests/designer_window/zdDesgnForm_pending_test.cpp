// The value still being typed in the object inspector, and the keys typed
// there, in the designer window opened on a template from its file: every
// command that reads or writes the template (Save from its button, menu
// and key, Save As, Preview, the script's Run, New report, Open, a recent
// file, closing) takes the typed value first, so that the file, the object
// and the inspector agree; Ctrl+Z in the inspector takes back the typing
// while there is some, and the designer's last change after that, the redo
// key being its counterpart; the designer's shortcuts reach it from the
// inspector, and the box keeps its own clipboard keys.

#include "../DialogPageTemplate.h"
#include "../TestUtil.h"
#include "../designer_code/CodeTestUtil.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QToolButton>
#include <QXmlStreamReader>

#include <functional>

namespace {

constexpr int kDialogTab = 3; // code, Data, Page1, DialogPage1
using dialogtemplate::kButtonLeft;
using dialogtemplate::kButtonTop;

// Attribute Attr of the object named Object in the template file, read by
// a parser of its own (not the report's); empty when it has none.
QString attributeInFile(const QString& File, const QString& Object, const QString& Attr)
{
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(no file)");
    QXmlStreamReader reader(&f);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement &&
            reader.attributes().value(QStringLiteral("Name")) == Object)
            return reader.attributes().value(Attr).toString();
    return QStringLiteral("(no %1)").arg(Object);
}

struct PendingValue : codetest::UnitsStarted, windowtest::Window {
    // A template with a title holding Memo1 on Page1 and the dialog page
    // DialogPage1 holding Button1 and Edit2, written to File.
    void writeTemplate(const QString& File)
    {
        TzdReport t;
        auto* data = new TzdDataPage(&t);
        data->SetName(QStringLiteral("Data"));
        data->SetParent(&t);
        auto* page = new TzdReportPage(&t);
        page->SetName(QStringLiteral("Page1"));
        page->SetParent(&t);
        codetest::makeSampleReport(t, page);
        TzdDialogPage* dialog = dialogtemplate::addDialogPage(t);
        auto* edit = new TzdEditControl(&t);
        edit->SetParent(dialog);
        edit->SetName(QStringLiteral("Edit2"));
        edit->SetBounds(10, 20, 120, 21);
        t.SaveToFile(File);
    }
    // That template in "dialog.zd3", loaded from it and shown (a window
    // shown before goes first).
    void openTemplate()
    {
        form.reset();
        report.Clear();
        ui.Reset();
        writeTemplate(path("dialog.zd3"));
        ASSERT_TRUE(report.LoadFromFile(path("dialog.zd3")));
        open();
    }
    // The road: the template shown, Button1 moved down, Text typed
    // into its Left.
    QLineEdit* moveAndType(const QString& Text)
    {
        openTemplate();
        moveButtonDown();
        return typeLeft(Text);
    }
    QAction* action(const char* Name)
    {
        auto* a = form->findChild<QAction*>(QString::fromLatin1(Name));
        EXPECT_NE(a, nullptr) << Name;
        return a;
    }
    bool saveEnabled() { return action("SaveCmd")->isEnabled() && child<QToolButton>("SaveB")->isEnabled(); }
    TzdComponent* button() { return report.FindObject(QStringLiteral("Button1")); }
    QLineEdit* edit() { return inspector()->findChild<QLineEdit*>(QStringLiteral("Edit1")); }
    // The dialog page's tab clicked, Button1 clicked on it and moved one
    // pixel down with Ctrl+Down: Save lights.
    void moveButtonDown()
    {
        QTabBar* tabs = form->PageTabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(kDialogTab).center());
        ASSERT_NE(dynamic_cast<TzdDialogPage*>(model().CurrentPage), nullptr);
        clickPage(kButtonLeft + 20, kButtonTop + 10);
        ASSERT_EQ(model().Selection, std::vector<TzdComponent*>{button()});
        QTest::keyClick(form->Workspace(), Qt::Key_Down, Qt::ControlModifier);
        ASSERT_EQ(button()->Top(), kButtonTop + 1);
        ASSERT_TRUE(saveEnabled());
    }
    // Button1's Left clicked in the inspector and Text typed, without Enter.
    QLineEdit* typeLeft(const QString& Text)
    {
        QLineEdit* box = clickInspectorValue(QStringLiteral("Left"));
        EXPECT_TRUE(box->hasFocus());
        QTest::keyClicks(box, Text);
        EXPECT_EQ(box->text(), Text);
        return box;
    }
    // A click on the menu bar's Menu and then on its item named Item (or,
    // with ByCaption, captioned so), as a user chooses it: the menu takes
    // the keyboard meanwhile.
    void chooseFromMenu(const char* Menu, const QString& Item, bool ByCaption = false)
    {
        QMenuBar* bar = form->menuBar();
        auto* menu = form->findChild<QMenu*>(QString::fromLatin1(Menu) + QStringLiteral("Menu"));
        ASSERT_NE(menu, nullptr) << Menu;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if ((ByCaption ? a->text() : a->objectName()) == Item)
                item = a;
        ASSERT_NE(item, nullptr) << qPrintable(Item);
        ASSERT_TRUE(item->isEnabled()) << qPrintable(Item);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }
    void chooseFromMenu(const char* Menu, const char* Item) { chooseFromMenu(Menu, QString::fromLatin1(Item)); }
    int questions() const { return int(messageBoxes().size()); }
};

// Each command, with 33 typed into Button1's Left after a move with
// Ctrl+Down: the command's file holds Left 33 (and the move), the window
// shows 33 in the object and the inspector, and closing asks nothing
// more. Preview and the script's Run read the template with 33; Ctrl+S
// saves it afterwards. The questions of New report, Open, a recent file
// and closing are answered "Ano".
TEST_F(PendingValue, EveryCommandThatReadsOrWritesTheTemplateTakesTheTypedValueFirst)
{
    struct Case {
        const char* name;
        std::function<void(PendingValue&, QLineEdit*)> command;
        const char* file;      // what the command writes
        bool asks = false;     // the save question, answered "Ano"
        bool runs = false;     // the report is run (its first window read)
        bool closes = false;   // the window closes
        bool replaces = false; // another template is shown afterwards
    };
    const Case cases[] = {
        {"Ctrl+S", [](PendingValue&, QLineEdit* box) { QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier); },
         "dialog.zd3"},
        {"the Save button",
         [](PendingValue& t, QLineEdit*) { QTest::mouseClick(t.child<QToolButton>("SaveB"), Qt::LeftButton); },
         "dialog.zd3"},
        {"Soubor, Uložit", [](PendingValue& t, QLineEdit*) { t.chooseFromMenu("File", "SaveCmd"); }, "dialog.zd3"},
        {"Soubor, Uložit jako",
         [](PendingValue& t, QLineEdit*) {
             t.ui.AnswerFile({t.path("jako.zd3")});
             t.chooseFromMenu("File", "SaveAsCmd");
         },
         "jako.zd3"},
        {"Ctrl+P", [](PendingValue&, QLineEdit* box) { QTest::keyClick(box, Qt::Key_P, Qt::ControlModifier); },
         "dialog.zd3", false, true},
        {"F9", [](PendingValue&, QLineEdit* box) { QTest::keyClick(box, Qt::Key_F9); }, "dialog.zd3", false, true},
        {"Soubor, Nová sestava, Ano", [](PendingValue& t, QLineEdit*) { t.chooseFromMenu("File", "NewReportCmd"); },
         "dialog.zd3", true, false, false, true},
        {"Ctrl+O, Ano",
         [](PendingValue& t, QLineEdit* box) {
             t.writeTemplate(t.path("jiny.zd3"));
             t.ui.AnswerFile({t.path("jiny.zd3")});
             QTest::keyClick(box, Qt::Key_O, Qt::ControlModifier);
         },
         "dialog.zd3", true, false, false, true},
        {"the recent file, Ano",
         [](PendingValue& t, QLineEdit*) { t.chooseFromMenu("File", t.path("dialog.zd3"), true); },
         "dialog.zd3", true, false, false, true},
        {"Alt+X, Ano", [](PendingValue&, QLineEdit* box) { QTest::keyClick(box, Qt::Key_X, Qt::AltModifier); },
         "dialog.zd3", true, false, true},
        {"closing the window, Ano", [](PendingValue& t, QLineEdit*) { t.form->close(); }, "dialog.zd3", true,
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit* box = moveAndType(QStringLiteral("33"));
        QString runRead;
        plat::ScopedModalRunner run([&](QDialog&) {
            // The run's first window: the report as the run reads it.
            if (runRead.isEmpty() && button())
                runRead = QString::number(double(button()->Left()));
            return int(QDialog::Rejected);
        });
        if (c.asks)
            ui.AnswerMessage(plat::IDYES);
        const int asked = questions();
        c.command(*this, box);
        EXPECT_EQ(questions(), asked + (c.asks ? 1 : 0));
        if (c.runs) {
            EXPECT_EQ(runRead, QStringLiteral("33"));
            QTest::keyClick(form->Workspace(), Qt::Key_S, Qt::ControlModifier);
        }
        const QString file = path(c.file);
        EXPECT_EQ(attributeInFile(file, QStringLiteral("Button1"), QStringLiteral("Left")), QStringLiteral("33"));
        EXPECT_EQ(attributeInFile(file, QStringLiteral("Button1"), QStringLiteral("Top")), QStringLiteral("101"));
        if (c.closes) {
            EXPECT_FALSE(form->isVisible());
            continue;
        }
        if (!c.replaces) {
            EXPECT_EQ(button()->Left(), 33);
        }
        // A run gives the template back as it was before it, its selection
        // aside.
        if (!c.replaces && !c.runs) {
            EXPECT_EQ(edit()->text(), QStringLiteral("33"));
        }
        EXPECT_FALSE(saveEnabled());
        const int before = questions();
        EXPECT_TRUE(form->close());
        EXPECT_EQ(questions(), before);
    }
    EXPECT_TRUE(unansweredDialogs.isEmpty()) << unansweredDialogs.join(u' ').toStdString();
}

// A value that the property refuses stops the command after its message
// (the user reads it first): nothing is saved, run or closed, and the
// inspector shows the object's value again. The command given again then
// goes on.
TEST_F(PendingValue, ARefusedValueStopsTheCommandAfterItsMessage)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {{"Ctrl+S", Qt::Key_S, Qt::ControlModifier},
                          {"F9", Qt::Key_F9, {}},
                          {"Alt+X", Qt::Key_X, Qt::AltModifier}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit* box = moveAndType(QStringLiteral("abc"));
        const QByteArray before = fileBytes(path("dialog.zd3"));
        int runs = 0;
        plat::ScopedModalRunner run([&](QDialog&) {
            ++runs;
            return int(QDialog::Rejected);
        });
        QTest::keyClick(box, c.key, c.modifiers);
        EXPECT_EQ(questions(), 1);
        EXPECT_EQ(fileBytes(path("dialog.zd3")), before);
        EXPECT_EQ(runs, 0);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(edit()->text(), QStringLiteral("10"));
        EXPECT_EQ(button()->Left(), kButtonLeft);
        EXPECT_TRUE(saveEnabled());
        if (c.key == Qt::Key_X)
            ui.AnswerMessage(plat::IDYES);
        QTest::keyClick(edit(), c.key, c.modifiers);
        if (c.key == Qt::Key_F9)
            EXPECT_EQ(runs, 1);
        else
            EXPECT_EQ(attributeInFile(path("dialog.zd3"), QStringLiteral("Button1"), QStringLiteral("Top")),
                      QStringLiteral("101"));
    }
}

// Text typed into a memo on the page (the text tool) and still being
// edited there is saved by the Save button (lit by a move before), and by
// "Ano" to the question of closing the window.
TEST_F(PendingValue, TextStillTypedIntoAMemoOnThePageIsSaved)
{
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing, Ano" : "the Save button");
        openTemplate();
        QTabBar* tabs = form->PageTabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        TzdComponent* memo = report.FindObject(QStringLiteral("Memo1"));
        ASSERT_NE(memo, nullptr);
        if (!closing) {
            clickPage(memo->GetAbsLeft() + 5, memo->GetAbsTop() + 5);
            QTest::keyClick(form->Workspace(), Qt::Key_Right, Qt::ControlModifier);
            ASSERT_TRUE(saveEnabled());
        }
        QTest::mouseClick(child<QToolButton>("TextToolB"), Qt::LeftButton);
        clickPage(memo->GetAbsLeft() + 5, memo->GetAbsTop() + 5);
        TInplaceMemo* inplace = form->Workspace()->Inplace();
        ASSERT_TRUE(inplace->isVisible());
        QTest::keyClicks(inplace, QStringLiteral("Cena"));
        if (closing) {
            ui.AnswerMessage(plat::IDYES);
            EXPECT_TRUE(form->close());
            EXPECT_EQ(questions(), 1);
        } else {
            QTest::mouseClick(child<QToolButton>("SaveB"), Qt::LeftButton);
            EXPECT_FALSE(saveEnabled());
            EXPECT_FALSE(inplace->isVisible());
        }
        TzdReport saved;
        ASSERT_TRUE(saved.LoadFromFile(path("dialog.zd3")));
        auto* savedMemo = dynamic_cast<TzdMemoView*>(saved.FindObject(QStringLiteral("Memo1")));
        ASSERT_NE(savedMemo, nullptr);
        EXPECT_EQ(savedMemo->Text(), QStringLiteral("Cena\r\n"));
    }
}

// Left entered with Enter (10 to 25), then Ctrl+Z in the inspector: the
// object is back at 10, nothing is left to undo, and the inspector, with
// the keyboard still in it, shows the page (an undo gives the template
// back with the page chosen) with the page's own value. The redo key
// there brings 25 back; Ctrl+S there saves it; Ctrl+Z and Ctrl+S there
// save 10; Button1 chosen again shows 10. The toolbar's buttons do the
// same.
TEST_F(PendingValue, AnEnteredValueUndoneAndRedoneInTheInspectorIsUndoneEverywhere)
{
    openTemplate();
    QTabBar* tabs = form->PageTabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(kDialogTab).center());
    clickPage(kButtonLeft + 20, kButtonTop + 10);
    QLineEdit* box = typeLeft(QStringLiteral("25"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(button()->Left(), 25);
    ASSERT_TRUE(action("UndoCmd")->isEnabled());
    const QString file = path("dialog.zd3");
    TzdObjectInspector* insp = inspector();
    const auto showsItsObject = [&] {
        return insp->ItemIndex() >= 0 && edit()->text() == insp->RowValue(insp->ItemIndex()) &&
               !edit()->isModified() && QApplication::focusWidget() == edit();
    };

    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(button()->Left(), kButtonLeft);
    EXPECT_FALSE(action("UndoCmd")->isEnabled());
    EXPECT_TRUE(saveEnabled());
    EXPECT_EQ(model().Selection, std::vector<TzdComponent*>{model().CurrentPage});
    EXPECT_EQ(insp->RowName(insp->ItemIndex()), QStringLiteral("Left"));
    EXPECT_TRUE(showsItsObject());

    QTest::keyClick(edit(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(button()->Left(), 25);
    EXPECT_TRUE(showsItsObject());
    QTest::keyClick(edit(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(attributeInFile(file, QStringLiteral("Button1"), QStringLiteral("Left")), QStringLiteral("25"));
    EXPECT_TRUE(showsItsObject());

    QTest::keyClick(edit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(button()->Left(), kButtonLeft);
    EXPECT_TRUE(showsItsObject());
    EXPECT_TRUE(saveEnabled());
    QTest::keyClick(edit(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(attributeInFile(file, QStringLiteral("Button1"), QStringLiteral("Left")), QStringLiteral("10"));
    clickPage(kButtonLeft + 20, kButtonTop + 10);
    EXPECT_EQ(edit()->text(), QStringLiteral("10"));

    // The toolbar's buttons, with the keyboard left in the inspector.
    box = typeLeft(QStringLiteral("25"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::mouseClick(child<QToolButton>("UndoB"), Qt::LeftButton);
    EXPECT_EQ(button()->Left(), kButtonLeft);
    EXPECT_TRUE(showsItsObject());
    QTest::mouseClick(child<QToolButton>("RedoB"), Qt::LeftButton);
    EXPECT_EQ(button()->Left(), 25);
    EXPECT_TRUE(showsItsObject());
}

// Typed but not entered, Ctrl+Z takes the typing back in the box and
// leaves the object alone; once nothing typed is left, Ctrl+Z undoes the
// designer's last change (the move) and the redo key does it again. The
// toolbar's Undo, pressed with a value typed, takes the value first and
// then undoes it: Redo brings it back.
TEST_F(PendingValue, CtrlZTakesBackTheTypingFirstAndThenTheLastChange)
{
    QLineEdit* box = moveAndType(QStringLiteral("33"));
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit()->text(), QStringLiteral("10"));
    EXPECT_FALSE(edit()->isModified());
    EXPECT_EQ(button()->Left(), kButtonLeft);
    EXPECT_EQ(button()->Top(), kButtonTop + 1);
    EXPECT_TRUE(saveEnabled());

    QTest::keyClick(edit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(button()->Top(), kButtonTop);
    EXPECT_EQ(button()->Left(), kButtonLeft);
    QTest::keyClick(edit(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(button()->Top(), kButtonTop + 1);
    EXPECT_EQ(button()->Left(), kButtonLeft);
    QTest::keyClick(edit(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(attributeInFile(path("dialog.zd3"), QStringLiteral("Button1"), QStringLiteral("Left")),
              QStringLiteral("10"));
    EXPECT_EQ(attributeInFile(path("dialog.zd3"), QStringLiteral("Button1"), QStringLiteral("Top")),
              QStringLiteral("101"));

    clickPage(kButtonLeft + 20, kButtonTop + 10);
    typeLeft(QStringLiteral("44"));
    QTest::mouseClick(child<QToolButton>("UndoB"), Qt::LeftButton);
    EXPECT_EQ(button()->Left(), kButtonLeft);
    EXPECT_EQ(edit()->text(), inspector()->RowValue(inspector()->ItemIndex()));
    QTest::mouseClick(child<QToolButton>("RedoB"), Qt::LeftButton);
    EXPECT_EQ(button()->Left(), 44);
}

// From the inspector the designer's keys act as from the page (Ctrl+A
// selects the page's objects, Ctrl+E shows the code page); the clipboard
// keys stay the box's: they copy, cut and paste its text, not objects.
TEST_F(PendingValue, TheDesignersKeysReachItFromTheInspectorAndTheBoxKeepsItsClipboardKeys)
{
    openTemplate();
    moveButtonDown();
    const std::vector<TzdComponent*> objects = report.FindObject(QStringLiteral("DialogPage1"))->Children();
    QLineEdit* box = typeLeft(QStringLiteral("47"));
    QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("47"));
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(box->text(), QStringLiteral("4747"));
    QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QString());
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("4747"));
    EXPECT_EQ(report.FindObject(QStringLiteral("DialogPage1"))->Children(), objects);
    EXPECT_TRUE(ui.CallsOf(QStringLiteral("SetClipboardText")).empty());
    EXPECT_EQ(button()->Left(), kButtonLeft);

    // Select All takes the typed value first.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(button()->Left(), 4747);
    EXPECT_EQ(model().Selection.size(), objects.size());
    QLineEdit* again = clickInspectorValue(QStringLiteral("Top"));
    QTest::keyClick(again, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(model().CurrentTab(), 0);
}

} // namespace
