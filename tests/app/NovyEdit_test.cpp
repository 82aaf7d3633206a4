#include "NovyEdit_f.h"

#include "DataPacketTreeReader.h"
#include "Dialogs_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace dialogtest;

namespace {

class RecordDialog : public DialogTest {
protected:
    void threeRecords()
    {
        newFile();
        addRecord("111", "a1", "b1");
        addRecord("222", "a2", "b2");
        addRecord("333", "a3", "b3");
        table().First();
    }
    // Runs the dialog with the caption; the step drives it.
    void show(const QString& caption, std::function<void(TNovyEdit&)> step)
    {
        onModal([step](QDialog& d) {
            step(static_cast<TNovyEdit&>(d));
            return int(QDialog::Rejected);
        });
        ShowNovyEdit(window.get(), caption);
    }
    // The main window's key (Insert: "Nový záznam", Shift+Insert: "Editovat
    // záznam") pressed in its grid opens the dialog; the step drives it.
    void openByKey(Qt::KeyboardModifiers modifiers, std::function<void(TNovyEdit&)> step)
    {
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->DBGrid1->setFocus();
        bool shown = false;
        onModal([&](QDialog& d) {
            shown = true;
            step(static_cast<TNovyEdit&>(d));
            return int(QDialog::Rejected);
        });
        QTest::keyClick(window->DBGrid1, Qt::Key_Insert, modifiers);
        ASSERT_TRUE(shown) << "the key opened no record dialog";
    }
    // What a user types in place of the code: the old one selected and
    // typed over, or only deleted.
    static void retype(TNovyEdit& d, const char* code)
    {
        d.Ed_kod->setFocus();
        QTest::keyClick(d.Ed_kod, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(d.Ed_kod, Qt::Key_Backspace);
        QTest::keyClicks(d.Ed_kod, QString::fromLatin1(code));
    }
};

TEST_F(RecordDialog, OkAddsANewRecordThenChangesIt)
{
    newFile();
    show(TNovyEdit::NovyZaznam(), [&](TNovyEdit& d) {
        EXPECT_EQ(d.La_Info->text(), u8("(Max. 8 znaků, pouze čísla)"));
        EXPECT_FALSE(d.Tl_OK->isEnabled());
        EXPECT_FALSE(d.TB_PrvniZaznam->isEnabled());
        QTest::keyClicks(d.Ed_kod, "123");
        d.Ed_pole1->setText(u8("Žluťoučký"));
        EXPECT_TRUE(d.Tl_OK->isEnabled());
        d.Tl_OK->click();
        EXPECT_EQ(table().RecordCount(), 1);
        EXPECT_EQ(d.windowTitle(), TNovyEdit::EditaceZaznamu());
        EXPECT_EQ(d.Pole_ID->text(), "1");
        EXPECT_FALSE(d.Tl_OK->isEnabled());
        d.Ed_kod->setText("124");
        d.Tl_OK->click();
    });
    EXPECT_EQ(column("kod"), QStringList{"124"});
    EXPECT_EQ(column("pole1"), QStringList{u8("Žluťoučký")});
    EXPECT_TRUE(window->Akce_UlozitSoubor->isEnabled());
}

TEST_F(RecordDialog, EditModeLoadsTheCurrentRecord)
{
    threeRecords();
    table().Next();
    show(TNovyEdit::EditaceZaznamu(), [&](TNovyEdit& d) {
        EXPECT_EQ(d.Pole_ID->text(), "2");
        EXPECT_EQ(d.Ed_kod->text(), "222");
        EXPECT_EQ(d.Ed_pole2->text(), "b2");
        EXPECT_EQ(d.Pocitadlo->text(), "2 z 3");
        EXPECT_TRUE(d.TB_PrvniZaznam->isEnabled());
        EXPECT_TRUE(d.TB_PosledniZaznam->isEnabled());
        EXPECT_FALSE(d.Tl_OK->isEnabled());
    });
}

TEST_F(RecordDialog, ShiftRightStoresAndMovesAndStaysOnTheLast)
{
    threeRecords();
    table().Next();
    show(TNovyEdit::EditaceZaznamu(), [&](TNovyEdit& d) {
        d.Ed_pole3->setText("zmena");
        QTest::keyClick(d.Ed_kod, Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_EQ(d.Ed_kod->text(), "333");
        EXPECT_EQ(d.Pocitadlo->text(), "3 z 3");
        EXPECT_FALSE(d.TB_NasledujiciZaznam->isEnabled());
        d.Ed_pole3->setText("posledni");
        QTest::keyClick(d.Ed_kod, Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_EQ(d.Ed_kod->text(), "333") << "no record after the last";
        QTest::keyClick(d.Ed_pole1, Qt::Key_Home, Qt::ShiftModifier);
        EXPECT_EQ(d.Ed_kod->text(), "111");
        QTest::keyClick(d.Ed_pole1, Qt::Key_End, Qt::ShiftModifier);
        EXPECT_EQ(d.Ed_kod->text(), "333");
        QTest::keyClick(d.Ed_pole1, Qt::Key_Left, Qt::ShiftModifier);
        EXPECT_EQ(d.Ed_kod->text(), "222");
    });
    EXPECT_EQ(column("pole3"), (QStringList{"", "zmena", "posledni"}));
    EXPECT_EQ(table().RecordCount(), 3);
}

TEST_F(RecordDialog, DigitsOnlyFilterAndLengthLimit)
{
    newFile();
    show(TNovyEdit::NovyZaznam(), [&](TNovyEdit& d) {
        QTest::keyClicks(d.Ed_kod, "1A2.5");
        EXPECT_EQ(d.Ed_kod->text(), "12.5");
        QTest::keyClicks(d.Ed_kod, "67890");
        EXPECT_EQ(d.Ed_kod->text(), "12.56789") << "at most MaxDelka characters";
        QTest::keyClicks(d.Ed_pole1, "Abc");
        EXPECT_EQ(d.Ed_pole1->text(), "Abc") << "the free fields take anything";
    });
    EXPECT_EQ(beeps(), 1);
}

TEST_F(RecordDialog, PastedTextKeepsTheDigitsRuleAndTheLength)
{
    newFile();
    show(TNovyEdit::NovyZaznam(), [&](TNovyEdit& d) {
        QGuiApplication::clipboard()->setText(QStringLiteral("12AB34.5xyz67890"));
        d.Ed_kod->setFocus();
        QTest::keyClick(d.Ed_kod, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(d.Ed_kod->text(), "1234.567") << "letters dropped, then cut to MaxDelka";
        d.Tl_OK->click();
        // The context menu's "Paste", over a selection.
        d.Ed_kod->setSelection(2, 3);
        QGuiApplication::clipboard()->setText(QStringLiteral("x9y"));
        d.Ed_kod->paste();
        EXPECT_EQ(d.Ed_kod->text(), "129567");
        // A drop inserts at the cursor the same way.
        d.Ed_kod->setCursorPosition(0);
        d.Ed_kod->insert(u8("Ž8"));
        EXPECT_EQ(d.Ed_kod->text(), "8129567");
        d.Tl_OK->click();
    });
    EXPECT_EQ(column("kod"), QStringList{"8129567"});
    EXPECT_EQ(beeps(), 3) << "one beep for each refused paste";
}

// A stored code that breaks the typing rules (imported, or typed before the
// settings changed) is edited like any other: the rules keep what is typed,
// Backspace passes, and "OK" or a move stores what the user left. No field
// of such a record is out of reach.
TEST_F(RecordDialog, AnEditedCodeOutsideTheRulesIsStored)
{
    newFile();
    addRecord("AB12", "a");
    addRecord("123456789012", "b"); // longer than "Max. délka" 8
    table().First();
    openByKey(Qt::ShiftModifier, [&](TNovyEdit& d) {
        EXPECT_EQ(d.windowTitle(), TNovyEdit::EditaceZaznamu());
        EXPECT_EQ(d.La_Info->text(), u8("(Max. 8 znaků, pouze čísla)"));
        QTest::keyClick(d.Ed_kod, Qt::Key_End);
        QTest::keyClick(d.Ed_kod, Qt::Key_Backspace);
        EXPECT_EQ(d.Ed_kod->text(), "AB1");
        EXPECT_TRUE(d.Tl_OK->isEnabled());
        QTest::mouseClick(d.Tl_OK, Qt::LeftButton);
        EXPECT_FALSE(d.Tl_OK->isEnabled()) << "stored";
        EXPECT_EQ(current("kod"), "AB1");
        // The next one: a move stores it, and the field typed goes with it.
        QTest::keyClick(d.Ed_kod, Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_EQ(d.Ed_kod->text(), "123456789012");
        QTest::keyClick(d.Ed_kod, Qt::Key_End);
        QTest::keyClick(d.Ed_kod, Qt::Key_Backspace);
        QTest::keyClicks(d.Ed_kod, "X"); // the rules still keep what is typed
        QTest::keyClicks(d.Ed_pole1, "c");
        QTest::keyClick(d.Ed_kod, Qt::Key_Left, Qt::ShiftModifier);
        EXPECT_EQ(d.Ed_kod->text(), "AB1");
        EXPECT_EQ(d.windowTitle(), TNovyEdit::EditaceZaznamu());
    });
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_EQ(beeps(), 1) << "the letter typed";
    EXPECT_EQ(column("kod"), (QStringList{"AB1", "12345678901"}));
    EXPECT_EQ(column("pole1"), (QStringList{"a", "bc"}));
    EXPECT_EQ(table().RecordCount(), 2);
    EXPECT_TRUE(window->Akce_UlozitSoubor->isEnabled());
}

// Undo and redo bring back what the edit held, also a stored code outside
// the rules: the rules sort what the user enters, not what the edit gives back.
TEST_F(RecordDialog, UndoBringsBackAStoredCodeOutsideTheRules)
{
    newFile();
    addRecord("AB12", "a");
    table().First();
    openByKey(Qt::ShiftModifier, [&](TNovyEdit& d) {
        EXPECT_EQ(d.Ed_kod->text(), "AB12");
        QTest::keyClick(d.Ed_kod, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(d.Ed_kod, Qt::Key_Backspace);
        EXPECT_EQ(d.Ed_kod->text(), "");
        QTest::keyClick(d.Ed_kod, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(d.Ed_kod->text(), "AB12");
        QTest::keyClick(d.Ed_kod, Qt::Key_End);
        QTest::keyClick(d.Ed_kod, Qt::Key_Backspace);
        QTest::keyClick(d.Ed_kod, Qt::Key_Backspace);
        QTest::keyClick(d.Ed_kod, Qt::Key_Backspace);
        EXPECT_EQ(d.Ed_kod->text(), "A");
        QTest::keyClick(d.Ed_kod, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(d.Ed_kod->text(), "AB12");
        QTest::keyClick(d.Ed_kod, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(d.Ed_kod->text(), "A");
        // The context menu's "Undo".
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(5, 5), d.Ed_kod->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(d.Ed_kod, &menuEvent);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "the edit showed no context menu";
        ASSERT_FALSE(menu->actions().isEmpty());
        menu->actions().first()->trigger(); // "Undo" comes first

        menu->close();
        EXPECT_EQ(d.Ed_kod->text(), "AB12");
        d.Ed_pole1->setText("b");
        QTest::mouseClick(d.Tl_OK, Qt::LeftButton);
    });
    EXPECT_EQ(beeps(), 0);
    EXPECT_EQ(column("kod"), QStringList{"AB12"});
    EXPECT_EQ(column("pole1"), QStringList{"b"});
}

// A refused key, a paste that loses characters and a character beyond
// "Max. délka" change nothing but what they put in: Ctrl+Z still takes back
// what was typed and pasted before, one step at a time.
TEST_F(RecordDialog, UndoTakesBackTypingAndPastingPastRefusedCharacters)
{
    newFile();
    addRecord("111", "a");
    table().First();
    openByKey(Qt::ShiftModifier, [&](TNovyEdit& d) {
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.Ed_kod->setFocus();
        QTest::keyClick(d.Ed_kod, Qt::Key_End);
        QTest::keyClicks(d.Ed_kod, "2A");
        EXPECT_EQ(d.Ed_kod->text(), "1112");
        QTest::keyClick(d.Ed_kod, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(d.Ed_kod->text(), "111") << "the typed 2 taken back";
        QTest::keyClicks(d.Ed_kod, "456789");
        EXPECT_EQ(d.Ed_kod->text(), "11145678") << "cut at Max. délka 8";
        QTest::keyClick(d.Ed_kod, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(d.Ed_kod->text(), "111") << "the typed 45678 taken back";
        QGuiApplication::clipboard()->setText(QStringLiteral("x34y"));
        QTest::keyClick(d.Ed_kod, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(d.Ed_kod->text(), "11134");
        QTest::keyClick(d.Ed_kod, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(d.Ed_kod->text(), "111") << "the paste taken back";
        QTest::keyClick(d.Ed_kod, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(d.Ed_kod->text(), "11134");
        QTest::mouseClick(d.Tl_OK, Qt::LeftButton);
    });
    EXPECT_EQ(beeps(), 2) << "the letter typed and the paste";
    EXPECT_EQ(column("kod"), QStringList{"11134"});
}

TEST_F(RecordDialog, AStoredCodeOutsideTheRulesIsShownAndKeptWhole)
{
    newFile();
    addRecord("ABC-1234567890", "a");
    addRecord("222", "b");
    table().First();
    show(TNovyEdit::EditaceZaznamu(), [&](TNovyEdit& d) {
        EXPECT_EQ(d.Ed_kod->text(), "ABC-1234567890");
        d.Ed_pole1->setText("zmena");
        QTest::keyClick(d.Ed_kod, Qt::Key_Right, Qt::ShiftModifier); // stores the record shown
        EXPECT_EQ(d.Ed_kod->text(), "222");
        QTest::keyClick(d.Ed_kod, Qt::Key_Left, Qt::ShiftModifier);
        d.Ed_kod->setCursorPosition(14);
        QTest::keyClicks(d.Ed_kod, "5");
        EXPECT_EQ(d.Ed_kod->text(), "ABC-1234567890") << "no room for typing beyond MaxDelka";
        QTest::keyClick(d.Ed_kod, Qt::Key_Backspace);
        EXPECT_EQ(d.Ed_kod->text(), "ABC-123456789");
    });
    EXPECT_EQ(column("kod"), (QStringList{"ABC-1234567890", "222"}));
    EXPECT_EQ(column("pole1"), (QStringList{"zmena", "b"}));
}

TEST_F(RecordDialog, WithoutTheDigitsRuleEveryKeyIsTaken)
{
    window->PouzeCisla = false;
    window->MaxDelka = 20;
    newFile();
    show(TNovyEdit::NovyZaznam(), [&](TNovyEdit& d) {
        EXPECT_EQ(d.La_Info->text(), u8("(Max. 20 znaků)"));
        QTest::keyClicks(d.Ed_kod, "AB-c/1");
        EXPECT_EQ(d.Ed_kod->text(), "AB-c/1");
    });
    EXPECT_EQ(beeps(), 0);
}

TEST_F(RecordDialog, InsertStoresAndStartsANewRecordKeepingFields2To4)
{
    threeRecords();
    show(TNovyEdit::EditaceZaznamu(), [&](TNovyEdit& d) {
        QTest::keyClick(d.Ed_kod, Qt::Key_Insert);
        EXPECT_EQ(d.windowTitle(), TNovyEdit::NovyZaznam());
        EXPECT_EQ(d.Ed_kod->text(), "");
        EXPECT_EQ(d.Ed_pole1->text(), "");
        EXPECT_EQ(d.Pole_ID->text(), "");
        EXPECT_EQ(d.Ed_pole2->text(), "b1");
        EXPECT_FALSE(d.Tl_OK->isEnabled());
        QTest::keyClicks(d.Ed_kod, "444");
        d.Tl_OK->click();
        EXPECT_EQ(d.Pole_ID->text(), "4");
    });
    EXPECT_EQ(column("kod"), (QStringList{"111", "222", "333", "444"}));
    EXPECT_EQ(column("pole2"), (QStringList{"b1", "b2", "b3", "b1"}));
}

// "Nový záznam" with nothing typed: a move stores nothing and the dialog
// stays new while it shows the record moved to, so that "OK" adds that
// content as another new record.
TEST_F(RecordDialog, MovingInNewModeWithAnEmptyCodeStaysNew)
{
    threeRecords();
    openByKey(Qt::NoModifier, [&](TNovyEdit& d) {
        EXPECT_EQ(d.windowTitle(), TNovyEdit::NovyZaznam());
        QTest::keyClick(d.Ed_kod, Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_EQ(d.windowTitle(), TNovyEdit::NovyZaznam());
        EXPECT_EQ(d.Ed_kod->text(), "222");
        EXPECT_EQ(d.Pocitadlo->text(), "2 z 3");
        EXPECT_EQ(table().RecordCount(), 3);
        QTest::keyClicks(d.Ed_pole3, "kopie");
        QTest::mouseClick(d.Tl_OK, Qt::LeftButton);
        EXPECT_EQ(d.windowTitle(), TNovyEdit::EditaceZaznamu());
        EXPECT_EQ(d.Pole_ID->text(), "4");
    });
    EXPECT_EQ(column("kod"), (QStringList{"111", "222", "333", "222"}));
    EXPECT_EQ(column("pole1"), (QStringList{"a1", "a2", "a3", "a2"}));
    EXPECT_EQ(column("pole3"), (QStringList{"", "", "", "kopie"}));
}

// "Nový záznam" showing a record it moved to: the record is only shown, not
// typed, so a further move or Insert stores nothing; whatever the user edits
// after a move makes the content typed, and the next move or "OK" adds it
// once as a new record.
TEST_F(RecordDialog, ARecordOnlyShownInNewModeIsNotStoredByTheNextStep)
{
    struct Case {
        const char* name;
        // After Insert and Shift+Right (222 shown, still new mode).
        std::function<void(TNovyEdit&)> step;
        QStringList codes;
        QString caption;
        QString shown; // the code the dialog shows at the end
    };
    const QString novy = TNovyEdit::NovyZaznam();
    const QString editace = TNovyEdit::EditaceZaznamu();
    const Case cases[] = {
        {"a second move",
         [](TNovyEdit& d) { QTest::keyClick(d.Ed_pole1, Qt::Key_Right, Qt::ShiftModifier); },
         {"111", "222", "333"}, novy, "333"},
        {"every move in turn",
         [](TNovyEdit& d) {
             QTest::keyClick(d.Ed_pole1, Qt::Key_Left, Qt::ShiftModifier);
             QTest::mouseClick(d.TB_PosledniZaznam, Qt::LeftButton);
             QTest::keyClick(d.Ed_pole1, Qt::Key_Home, Qt::ShiftModifier);
             QTest::mouseClick(d.TB_NasledujiciZaznam, Qt::LeftButton);
         },
         {"111", "222", "333"}, novy, "222"},
        {"Insert", [](TNovyEdit& d) { QTest::keyClick(d.Ed_kod, Qt::Key_Insert); }, {"111", "222", "333"}, novy, ""},
        {"a field edited, then a move",
         [](TNovyEdit& d) {
             QTest::keyClicks(d.Ed_pole3, "kopie");
             QTest::keyClick(d.Ed_pole3, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(d.Ed_pole3, Qt::Key_Right, Qt::ShiftModifier);
         },
         {"111", "222", "333", "222"}, editace, "222"},
        {"the code edited, then Insert",
         [](TNovyEdit& d) {
             QTest::keyClicks(d.Ed_kod, "5");
             QTest::keyClick(d.Ed_kod, Qt::Key_Insert);
             QTest::keyClick(d.Ed_kod, Qt::Key_Insert);
         },
         {"111", "222", "333", "2225"}, novy, ""},
        {"moved again, a field edited, OK",
         [](TNovyEdit& d) {
             QTest::keyClick(d.Ed_pole1, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClicks(d.Ed_pole3, "kopie");
             QTest::mouseClick(d.Tl_OK, Qt::LeftButton);
         },
         {"111", "222", "333", "333"}, editace, "333"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (table().Active())
            window->Akce_ZavritExecute();
        QFile::remove(path("data.xml"));
        threeRecords();
        openByKey(Qt::NoModifier, [&](TNovyEdit& d) {
            // The dialog has the keyboard, so that Insert is its own.
            QApplication::setActiveWindow(&d);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            QTest::keyClick(d.Ed_kod, Qt::Key_Right, Qt::ShiftModifier);
            ASSERT_EQ(d.Ed_kod->text(), "222");
            ASSERT_EQ(d.windowTitle(), TNovyEdit::NovyZaznam());
            c.step(d);
            EXPECT_EQ(d.windowTitle(), c.caption);
            EXPECT_EQ(d.Ed_kod->text(), c.shown);
        });
        EXPECT_EQ(column("kod"), c.codes);
        EXPECT_TRUE(messages().isEmpty());
    }
}

// Every move, by its key and by its button, in new and in edit mode, with
// the code empty and typed: the move stores the record shown only when its
// code is not empty (new mode: a new record, and the dialog turns to edit
// mode), then goes where the main window's action goes, and shows that
// record. The mode changes only through storing.
TEST_F(RecordDialog, EveryMoveInEveryModeWithAndWithoutACode)
{
    struct Move {
        const char* name;
        Qt::Key key;
        QToolButton* TNovyEdit::*button;
    };
    const Move moves[] = {
        {"first", Qt::Key_Home, &TNovyEdit::TB_PrvniZaznam},
        {"previous", Qt::Key_Left, &TNovyEdit::TB_PredchazejiciZaznam},
        {"next", Qt::Key_Right, &TNovyEdit::TB_NasledujiciZaznam},
        {"last", Qt::Key_End, &TNovyEdit::TB_PosledniZaznam},
    };
    for (const Move& move : moves)
        for (const bool byButton : {false, true})
            for (const bool newMode : {false, true})
                for (const char* code : {"", "999"}) {
                    SCOPED_TRACE(QStringLiteral("%1 by %2, %3 mode, code \"%4\"")
                                     .arg(QString::fromLatin1(move.name),
                                          QString::fromLatin1(byButton ? "button" : "key"),
                                          QString::fromLatin1(newMode ? "new" : "edit"), QString::fromLatin1(code))
                                     .toStdString());
                    if (table().Active())
                        window->Akce_ZavritExecute();
                    QFile::remove(path("data.xml"));
                    threeRecords();
                    table().Next(); // the second of three: every move goes somewhere
                    const bool typed = *code != 0;
                    QStringList codes{"111", "222", "333"};
                    int at = 2; // where the move starts from, 1-based
                    if (typed && newMode) {
                        codes << code;
                        at = 4;
                    } else if (typed) {
                        codes[1] = code;
                    }
                    const int count = int(codes.size());
                    const int target = move.key == Qt::Key_Home ? 1
                                       : move.key == Qt::Key_Left ? at - 1
                                       : move.key == Qt::Key_Right ? std::min(at + 1, count)
                                                                   : count;
                    show(TNovyEdit::EditaceZaznamu(), [&](TNovyEdit& d) {
                        // New mode by Insert, which leaves the buttons as they were.
                        if (newMode)
                            QTest::keyClick(d.Ed_kod, Qt::Key_Insert);
                        retype(d, code);
                        if (byButton)
                            QTest::mouseClick(d.*move.button, Qt::LeftButton);
                        else
                            QTest::keyClick(d.Ed_pole1, move.key, Qt::ShiftModifier);
                        EXPECT_EQ(d.windowTitle(), newMode && !typed ? TNovyEdit::NovyZaznam()
                                                                     : TNovyEdit::EditaceZaznamu());
                        EXPECT_EQ(d.Pocitadlo->text(), QStringLiteral("%1 z %2").arg(target).arg(count));
                        EXPECT_EQ(d.Ed_kod->text(), codes[target - 1]);
                        EXPECT_EQ(d.Pole_ID->text(), QString::number(target));
                        EXPECT_FALSE(d.Tl_OK->isEnabled());
                    });
                    EXPECT_EQ(column("kod"), codes);
                    EXPECT_EQ(table().RecNo(), target);
                    EXPECT_TRUE(messages().isEmpty());
                }
}

TEST_F(RecordDialog, NewModeNavigationStoresTheTypedRecordFirst)
{
    threeRecords();
    show(TNovyEdit::NovyZaznam(), [&](TNovyEdit& d) {
        QTest::keyClicks(d.Ed_kod, "555");
        QTest::keyClick(d.Ed_kod, Qt::Key_Home, Qt::ShiftModifier);
        EXPECT_EQ(d.Ed_kod->text(), "111");
    });
    EXPECT_EQ(column("kod"), (QStringList{"111", "222", "333", "555"}));
}

TEST_F(RecordDialog, StornoStoresNothing)
{
    threeRecords();
    onModal([](QDialog& d) {
        auto& r = static_cast<TNovyEdit&>(d);
        r.Ed_kod->setText("999");
        r.Tl_Storno->click();
        return r.result();
    });
    ShowNovyEdit(window.get(), TNovyEdit::EditaceZaznamu());
    EXPECT_EQ(column("kod"), (QStringList{"111", "222", "333"}));
}

// Escape closes the dialog as "Storno" does: what was typed since the last
// store is dropped, in either mode, also a code edited outside the rules.
TEST_F(RecordDialog, EscapeStoresNothingTypedSinceTheLastStore)
{
    threeRecords();
    addRecord("AB12", "a4");
    table().First();
    bool closed = false;
    openByKey(Qt::ShiftModifier, [&](TNovyEdit& d) {
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QTest::keyClicks(d.Ed_pole1, "x");
        QTest::keyClick(d.Ed_kod, Qt::Key_End, Qt::ShiftModifier); // stores "a1x", shows AB12
        EXPECT_EQ(d.Ed_kod->text(), "AB12");
        d.Ed_kod->setFocus();
        QTest::keyClick(d.Ed_kod, Qt::Key_End);
        QTest::keyClick(d.Ed_kod, Qt::Key_Backspace);
        QTest::keyClick(d.Ed_kod, Qt::Key_Insert); // stores AB1, new mode
        QTest::keyClicks(d.Ed_kod, "55");
        QTest::keyClicks(d.Ed_pole1, "nove");
        QTest::keyClick(d.Ed_pole1, Qt::Key_Escape);
        closed = !d.isVisible();
    });
    EXPECT_TRUE(closed) << "Escape left the dialog open";
    EXPECT_EQ(column("kod"), (QStringList{"111", "222", "333", "AB1"}));
    EXPECT_EQ(column("pole1"), (QStringList{"a1x", "a2", "a3", "a4"}));
}

TEST_F(RecordDialog, ArrowKeysMoveTheFocus)
{
    newFile();
    show(TNovyEdit::NovyZaznam(), [&](TNovyEdit& d) {
        d.activateWindow();
        if (!QTest::qWaitForWindowActive(&d))
            GTEST_SKIP() << "no active window on this platform";
        d.Ed_kod->setFocus();
        QTest::keyClick(d.Ed_kod, Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), d.Ed_pole1);
        QTest::keyClick(d.Ed_pole1, Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), d.Ed_kod);
    });
}

// Tab walks the dialog's fields and then its buttons; what is typed after
// a Tab lands in the next field, never in a control that cannot be seen.
TEST_F(RecordDialog, TabWalksTheFieldsAndTheButtons)
{
    newFile();
    show(TNovyEdit::NovyZaznam(), [&](TNovyEdit& d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.Ed_kod->setFocus();
        QTest::keyClicks(d.Ed_kod, "123");
        const std::vector<QWidget*> order{d.Ed_pole1, d.Ed_pole2, d.Ed_pole3, d.Ed_pole4, d.Tl_OK, d.Tl_Storno, d.Ed_kod};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString() << " expected, "
                                                         << QApplication::focusWidget()->objectName().toStdString();
        }
        d.Ed_pole1->setFocus();
        QTest::keyClick(d.Ed_pole1, Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "dva");
        EXPECT_EQ(d.Ed_pole2->text(), "dva");
    });
}

} // namespace

namespace {

// U+1D11E MUSICAL SYMBOL G CLEF and U+1F600 GRINNING FACE: two UTF-16 units each.
const QString kClef = QString::fromUtf8("\xF0\x9D\x84\x9E");
const QString kFace = QString::fromUtf8("\xF0\x9F\x98\x80");

// A character typed as a keyboard or an input method sends it: one key
// event whose text is the whole character.
void typeCharacterInto(QWidget* W, const QString& Text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, Text);
    QApplication::sendEvent(W, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, Text);
    QApplication::sendEvent(W, &release);
}

} // namespace

// Both kinds of box of the record dialog (the code with its rules, a free
// field with its length) on "a", clef, "b": Left, Backspace, a face typed,
// selected and cut with Ctrl+X, Ctrl+V twice, Home, Right and Delete take
// each symbol whole. Where one character of the limit is left, a symbol
// goes in whole and nothing after it; a paste takes the whole characters
// that fit. The data file keeps what was typed.
TEST_F(RecordDialog, SymbolsBeyondTheBasicPlaneStayWholeUpToTheDataFile)
{
    window->PouzeCisla = false;
    window->MaxDelka = 5;
    newFile();
    const QString edited = QStringLiteral("ab") + kFace;
    const QString x48 = QString(48, u'x'); // a free field holds 50
    show(TNovyEdit::NovyZaznam(), [&](TNovyEdit& d) {
        for (QLineEdit* e : {d.Ed_kod, d.Ed_pole1}) {
            e->setFocus();
            e->setText(QStringLiteral("a") + kClef + QStringLiteral("b"));
            QTest::keyClick(e, Qt::Key_End);
            QTest::keyClick(e, Qt::Key_Left);
            QTest::keyClick(e, Qt::Key_Backspace);
            typeCharacterInto(e, kFace);
            // Shift and an arrow go to another record here: the face is
            // selected as a drag over it selects it, by one character.
            e->cursorBackward(true, 1);
            ASSERT_EQ(e->selectedText(), kFace);
            QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(e, Qt::Key_End);
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(e, Qt::Key_Home);
            QTest::keyClick(e, Qt::Key_Right);
            QTest::keyClick(e, Qt::Key_Delete);
            EXPECT_EQ(e->text(), edited) << qPrintable(e->objectName());
        }
        // The code's limit leaves one character: a clef typed is it, and a
        // clef pasted after it finds no room.
        QTest::keyClick(d.Ed_kod, Qt::Key_End);
        QTest::keyClicks(d.Ed_kod, QStringLiteral("c"));
        typeCharacterInto(d.Ed_kod, kClef);
        QGuiApplication::clipboard()->setText(kClef);
        QTest::keyClick(d.Ed_kod, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(d.Ed_kod->text(), edited + QStringLiteral("c") + kClef);
        // A free field's: a paste takes the whole characters that fit.
        d.Ed_pole2->setFocus();
        d.Ed_pole2->setText(x48);
        QTest::keyClick(d.Ed_pole2, Qt::Key_End);
        QGuiApplication::clipboard()->setText(kClef + QStringLiteral("y") + kClef);
        QTest::keyClick(d.Ed_pole2, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(d.Ed_pole2->text(), x48 + kClef + QStringLiteral("y"));
        typeCharacterInto(d.Ed_pole2, kClef);
        EXPECT_EQ(d.Ed_pole2->text(), x48 + kClef + QStringLiteral("y"));
        d.Tl_OK->click();
    });
    window->Akce_UlozitSoubor->trigger();
    ui.AnswerFile({path("data.xml")});
    window->Akce_Otevrit->trigger();
    EXPECT_EQ(column("kod"), QStringList{edited + QStringLiteral("c") + kClef});
    EXPECT_EQ(column("pole1"), QStringList{edited});
    EXPECT_EQ(column("pole2"), QStringList{x48 + kClef + QStringLiteral("y")});
    const QByteArray file = readAll(path("data.xml"));
    EXPECT_TRUE(file.contains("ab&#128512;")) << file.toStdString();
    EXPECT_FALSE(file.contains("&#65533;")) << "no half of a character";
}

// The record dialog by Insert in the main window's grid: "Pole 1", 30 clefs
// pasted, End, x: the field holds the 30 clefs and the x (31 characters of
// its 50), and so do the table and the data file after "OK".
TEST_F(RecordDialog, ThirtyClefsPastedIntoField1AndAnXTypedAreKept)
{
    newFile();
    const QString typed = kClef.repeated(30) + QStringLiteral("x");
    openByKey(Qt::NoModifier, [&](TNovyEdit& d) {
        QTest::keyClicks(d.Ed_kod, "1");
        d.Ed_pole1->setFocus();
        QGuiApplication::clipboard()->setText(kClef.repeated(30));
        QTest::keyClick(d.Ed_pole1, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(d.Ed_pole1, Qt::Key_End);
        QTest::keyClicks(d.Ed_pole1, "x");
        EXPECT_EQ(d.Ed_pole1->text(), typed);
        QTest::mouseClick(d.Tl_OK, Qt::LeftButton);
    });
    EXPECT_EQ(column("pole1"), QStringList{typed});
    window->Akce_UlozitSoubor->trigger();
    const QByteArray file = readAll(path("data.xml"));
    EXPECT_TRUE(file.contains("pole1=\"" + QByteArray("&#119070;").repeated(30) + "x\"")) << file.toStdString();
}

// The class: every limit of the record dialog (the code at "Max. délka" 8
// and 50 without the digits rule, the four free fields at 50) takes N
// characters beyond the basic plane and no more, typed one by one, pasted
// at once, dropped, and as the last after N - 1 letters; what is stored and
// saved is those N whole characters.
TEST_F(RecordDialog, EveryLimitTakesNCharactersBeyondTheBasicPlaneAndNoMore)
{
    struct Box {
        const char* name;
        QLineEdit* TNovyEdit::*edit;
        int maxDelka; // the code's limit for the code, 8 else
        const char* field;
        int n;
    };
    const Box boxes[] = {
        {"the code at 8", &TNovyEdit::Ed_kod, 8, "kod", 8},
        {"the code at 50", &TNovyEdit::Ed_kod, 50, "kod", 50},
        {"field 1", &TNovyEdit::Ed_pole1, 8, "pole1", 50},
        {"field 2", &TNovyEdit::Ed_pole2, 8, "pole2", 50},
        {"field 3", &TNovyEdit::Ed_pole3, 8, "pole3", 50},
        {"field 4", &TNovyEdit::Ed_pole4, 8, "pole4", 50},
    };
    enum Way { Typed, Pasted, Dropped, LastAfterLetters };
    const std::pair<Way, const char*> ways[] = {
        {Typed, "typed"}, {Pasted, "pasted"}, {Dropped, "dropped"}, {LastAfterLetters, "after N - 1 letters"}};
    window->PouzeCisla = false;
    for (const Box& box : boxes)
        for (const auto& [wayOf, wayName] : ways) {
            const Way way = wayOf;
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QString::fromLatin1(box.name), QString::fromLatin1(wayName))
                             .toStdString());
            if (table().Active())
                window->Akce_ZavritExecute();
            QFile::remove(path("data.xml"));
            window->MaxDelka = box.maxDelka;
            newFile();
            const QString expected =
                way == LastAfterLetters ? QString(box.n - 1, u'x') + kClef : kClef.repeated(box.n);
            show(TNovyEdit::NovyZaznam(), [&](TNovyEdit& d) {
                QLineEdit* e = d.*box.edit;
                if (e != d.Ed_kod)
                    QTest::keyClicks(d.Ed_kod, "1");
                e->setFocus();
                switch (way) {
                case Typed:
                    for (int i = 0; i <= box.n; ++i)
                        typeCharacterInto(e, kClef);
                    break;
                case Pasted:
                    QGuiApplication::clipboard()->setText(kClef.repeated(box.n + 1));
                    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
                    break;
                case Dropped: // a drop inserts its text at the cursor
                    e->insert(kClef.repeated(box.n + 1));
                    break;
                case LastAfterLetters:
                    QTest::keyClicks(e, QString(box.n - 1, u'x'));
                    typeCharacterInto(e, kClef);
                    break;
                }
                EXPECT_EQ(e->text(), expected);
                QTest::keyClicks(e, "x");
                typeCharacterInto(e, kFace);
                EXPECT_EQ(e->text(), expected) << "nothing after the last character";
                QTest::mouseClick(d.Tl_OK, Qt::LeftButton);
            });
            EXPECT_EQ(column(box.field), QStringList{expected});
            window->Akce_UlozitSoubor->trigger();
            const QByteArray file = readAll(path("data.xml"));
            EXPECT_EQ(file.count("&#119070;"), way == LastAfterLetters ? 1 : box.n);
            EXPECT_FALSE(file.contains("&#65533;")) << "no half of a character";
        }
    EXPECT_EQ(beeps(), 0) << "a full box refuses without the digits rule's beep";
}

// "Konfigurace" from the main window sets "Max. délka" 12 without the
// digits rule; the record dialog opened next by Insert takes 12 clefs as
// its code, typed or pasted, and not a 13th.
TEST_F(RecordDialog, TheCodeLengthFromKonfiguraceCountsCharactersBeyondTheBasicPlaneAsOne)
{
    newFile();
    onModal([](QDialog& d) {
        auto* length = d.findChild<QLineEdit*>(QStringLiteral("Edit_MaxDelka"));
        auto* digits = d.findChild<QCheckBox*>(QStringLiteral("ChB_PouzeCisla"));
        auto* ok = d.findChild<QPushButton*>(QStringLiteral("Tl_Ok"));
        EXPECT_TRUE(length && digits && ok);
        if (!length || !digits || !ok)
            return int(QDialog::Rejected);
        length->clear();
        QTest::keyClicks(length, "12");
        digits->click();
        QTest::mouseClick(ok, Qt::LeftButton);
        return d.result();
    });
    window->Akce_Konfig->trigger();
    ASSERT_EQ(window->MaxDelka, 12);
    ASSERT_FALSE(window->PouzeCisla);
    openByKey(Qt::NoModifier, [&](TNovyEdit& d) {
        EXPECT_EQ(d.La_Info->text(), u8("(Max. 12 znaků)"));
        for (int i = 0; i < 13; ++i)
            typeCharacterInto(d.Ed_kod, kClef);
        EXPECT_EQ(d.Ed_kod->text(), kClef.repeated(12));
        QTest::mouseClick(d.Tl_OK, Qt::LeftButton);
        // The dialog has the keyboard, so that Insert is its own.
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QTest::keyClick(d.Ed_kod, Qt::Key_Insert);
        QGuiApplication::clipboard()->setText(kClef.repeated(13));
        QTest::keyClick(d.Ed_kod, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(d.Ed_kod->text(), kClef.repeated(12));
        QTest::mouseClick(d.Tl_OK, Qt::LeftButton);
    });
    EXPECT_EQ(column("kod"), (QStringList{kClef.repeated(12), kClef.repeated(12)}));
}

namespace {

// Records of which the filter "alfa" on the code keeps ids 1, 3, 4 and 6.
class RecordDialogFiltered : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        newFile();
        for (const char* code : {"alfa1", "beta1", "alfa2", "alfa3", "beta2", "alfa4"})
            addRecord(QString::fromLatin1(code), QStringLiteral("p"));
    }
    // "Filtr" from the main window, on the code, with the text.
    void filterCode(const char* text)
    {
        onModal([text](QDialog& d) {
            auto* condition = d.findChild<QLineEdit*>(QStringLiteral("PodminkaFiltru"));
            auto* button = d.findChild<QPushButton*>(QStringLiteral("Tl_Filtr"));
            EXPECT_TRUE(condition && button);
            if (condition && button) {
                condition->setText(QString::fromLatin1(text));
                QTest::mouseClick(button, Qt::LeftButton);
            }
            return d.result();
        });
        window->Akce_Filtr->trigger();
        ASSERT_TRUE(table().Filtered());
    }
    // The main window's key pressed in its grid opens the dialog.
    void openByKey(Qt::KeyboardModifiers modifiers, std::function<void(TNovyEdit&)> step)
    {
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->DBGrid1->setFocus();
        bool shown = false;
        onModal([&](QDialog& d) {
            shown = true;
            step(static_cast<TNovyEdit&>(d));
            return int(QDialog::Rejected);
        });
        QTest::keyClick(window->DBGrid1, Qt::Key_Insert, modifiers);
        ASSERT_TRUE(shown) << "the key opened no record dialog";
    }
    // Every record, whatever the filter: the saved data file's rows.
    std::vector<QStringList> savedRows()
    {
        window->Akce_UlozitSoubor->trigger();
        return treereader::ReadTree(readAll(path("data.xml"))).rows;
    }
    static void retype(QLineEdit* e, const char* text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, QString::fromLatin1(text));
    }
    // The dialog shows the table's current record, as "OK" will change it.
    void expectShowsTheCurrentRecord(TNovyEdit& d)
    {
        EXPECT_EQ(d.windowTitle(), TNovyEdit::EditaceZaznamu());
        EXPECT_EQ(d.Pole_ID->text(), current("id"));
        EXPECT_EQ(d.Ed_kod->text(), current("kod"));
        EXPECT_EQ(d.Pocitadlo->text(), window->CisloZaznamu->text());
    }
};

QStringList codesOf(const std::vector<QStringList>& rows)
{
    QStringList codes;
    for (const QStringList& r : rows)
        codes << r.value(1);
    return codes;
}

QStringList field1Of(const std::vector<QStringList>& rows)
{
    QStringList values;
    for (const QStringList& r : rows)
        values << r.value(2);
    return values;
}

} // namespace

// "Filtr" on the code with "alfa"; the record dialog by Insert on the first
// record shown, the code 777 typed (which the filter hides), Shift+Right:
// the dialog edits the next record of the view ("2 z 4"), and field 1 set
// to "Q" with "OK" changes that record in place; no copy of it is added.
TEST_F(RecordDialogFiltered, AMoveAfterANewRecordTheFilterHidesEditsTheRecordShown)
{
    filterCode("alfa");
    table().First();
    openByKey(Qt::NoModifier, [&](TNovyEdit& d) {
        QTest::keyClicks(d.Ed_kod, "777");
        QTest::keyClick(d.Ed_kod, Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_EQ(d.Pocitadlo->text(), "2 z 4");
        EXPECT_EQ(d.Ed_kod->text(), "alfa2");
        EXPECT_EQ(d.windowTitle(), TNovyEdit::EditaceZaznamu());
        retype(d.Ed_pole1, "Q");
        QTest::mouseClick(d.Tl_OK, Qt::LeftButton);
        EXPECT_EQ(d.Pocitadlo->text(), "2 z 4");
    });
    EXPECT_EQ(column("kod"), (QStringList{"alfa1", "alfa2", "alfa3", "alfa4"}));
    EXPECT_EQ(column("pole1"), (QStringList{"p", "Q", "p", "p"}));
    const std::vector<QStringList> rows = savedRows();
    EXPECT_EQ(codesOf(rows), (QStringList{"alfa1", "beta1", "alfa2", "alfa3", "beta2", "alfa4", "777"}));
    EXPECT_EQ(field1Of(rows), (QStringList{"p", "p", "Q", "p", "p", "p", ""}));
}

// The same by Shift+Insert on a record shown whose code is changed so that
// it leaves the view: after Shift+Right the dialog edits the record it
// shows, and "OK" changes that one in place.
TEST_F(RecordDialogFiltered, AMoveAfterAnEditThatLeavesTheViewEditsTheRecordShown)
{
    filterCode("alfa");
    table().First();
    QString shown;
    openByKey(Qt::ShiftModifier, [&](TNovyEdit& d) {
        retype(d.Ed_kod, "555");
        QTest::keyClick(d.Ed_kod, Qt::Key_Right, Qt::ShiftModifier);
        expectShowsTheCurrentRecord(d);
        shown = d.Ed_kod->text();
        retype(d.Ed_pole1, "Q");
        QTest::mouseClick(d.Tl_OK, Qt::LeftButton);
    });
    ASSERT_TRUE(shown.startsWith(QStringLiteral("alfa"))) << shown.toStdString();
    EXPECT_EQ(column("kod"), (QStringList{"alfa2", "alfa3", "alfa4"}));
    const std::vector<QStringList> rows = savedRows();
    EXPECT_EQ(codesOf(rows), (QStringList{"555", "beta1", "alfa2", "alfa3", "beta2", "alfa4"}));
    for (const QStringList& r : rows)
        EXPECT_EQ(r.value(2), r.value(1) == shown ? QStringLiteral("Q") : QStringLiteral("p"))
            << r.value(1).toStdString();
}

// The class: every move (first, previous, next, last; by Shift and an arrow
// key and by its button), from a typed new record and from an edited one,
// without a filter, with a filter that hides the record stored and with one
// that keeps it: the record typed is stored once, the dialog then edits the
// record it shows, and "OK" changes that record in place.
TEST_F(RecordDialogFiltered, EveryMoveInEveryModeUnderEveryFilterEditsTheRecordShown)
{
    struct Move {
        const char* name;
        Qt::Key key;
        QToolButton* TNovyEdit::*button;
    };
    const Move moves[] = {
        {"first", Qt::Key_Home, &TNovyEdit::TB_PrvniZaznam},
        {"previous", Qt::Key_Left, &TNovyEdit::TB_PredchazejiciZaznam},
        {"next", Qt::Key_Right, &TNovyEdit::TB_NasledujiciZaznam},
        {"last", Qt::Key_End, &TNovyEdit::TB_PosledniZaznam},
    };
    enum Filter { None, Hides, Keeps };
    const std::pair<Filter, const char*> filters[] = {
        {None, "no filter"}, {Hides, "a filter that hides the record"}, {Keeps, "a filter that keeps it"}};
    window->PouzeCisla = false;
    window->MaxDelka = 20;
    for (const Move& move : moves)
        for (const bool byButton : {false, true})
            for (const bool newMode : {false, true})
                for (const auto& [filter, filterName] : filters) {
                    SCOPED_TRACE(QStringLiteral("%1 by %2, %3 mode, %4")
                                     .arg(QString::fromLatin1(move.name),
                                          QString::fromLatin1(byButton ? "button" : "key"),
                                          QString::fromLatin1(newMode ? "new" : "edit"),
                                          QString::fromLatin1(filterName))
                                     .toStdString());
                    window->Akce_ZrusitFiltrExecute();
                    window->Akce_ZavritExecute();
                    QFile::remove(path("data.xml"));
                    newFile();
                    for (const char* code : {"alfa1", "beta1", "alfa2", "alfa3", "beta2", "alfa4"})
                        addRecord(QString::fromLatin1(code), QStringLiteral("p"));
                    if (filter != None)
                        filterCode("alfa");
                    table().First();
                    table().Next(); // the second of the view: every move goes somewhere
                    const char* typed = filter == Keeps ? "alfa77" : "777";
                    const int before = table().RecordCount();
                    QString shownId;
                    // New mode by the main window's Insert, which leaves the
                    // buttons off; for the buttons, by the dialog's Insert on
                    // the record it edits (stored unchanged).
                    const bool mainInsert = newMode && !byButton;
                    openByKey(mainInsert ? Qt::NoModifier : Qt::ShiftModifier, [&](TNovyEdit& d) {
                        if (newMode && byButton) {
                            QApplication::setActiveWindow(&d);
                            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
                            QTest::keyClick(d.Ed_kod, Qt::Key_Insert);
                            ASSERT_EQ(d.windowTitle(), TNovyEdit::NovyZaznam());
                        }
                        retype(d.Ed_kod, typed);
                        if (byButton)
                            QTest::mouseClick(d.*move.button, Qt::LeftButton);
                        else
                            QTest::keyClick(d.Ed_pole1, move.key, Qt::ShiftModifier);
                        expectShowsTheCurrentRecord(d);
                        if (move.key == Qt::Key_Home)
                            EXPECT_EQ(table().RecNo(), 1);
                        if (move.key == Qt::Key_End)
                            EXPECT_EQ(table().RecNo(), table().RecordCount());
                        shownId = d.Pole_ID->text();
                        retype(d.Ed_pole1, "Q");
                        QTest::mouseClick(d.Tl_OK, Qt::LeftButton);
                        expectShowsTheCurrentRecord(d);
                    });
                    const int added = newMode && filter != Hides ? 1 : 0;
                    const int left = !newMode && filter == Hides ? 1 : 0;
                    EXPECT_EQ(table().RecordCount(), before + added - left) << "no copy in the view";
                    const std::vector<QStringList> rows = savedRows();
                    ASSERT_EQ(rows.size(), size_t(newMode ? 7 : 6));
                    EXPECT_EQ(codesOf(rows).count(QString::fromLatin1(typed)), 1) << "the typed record stored once";
                    int changed = 0;
                    for (const QStringList& r : rows)
                        if (r.value(2) == u"Q") {
                            ++changed;
                            EXPECT_EQ(r.value(0), shownId) << "the record shown changed";
                        }
                    EXPECT_EQ(changed, 1);
                    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
                }
}
