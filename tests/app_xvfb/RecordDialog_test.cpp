// The record dialog on a desktop with a window manager, driven with real
// keys (xdotool) as a user types them: opened from the main window by its
// shortcut, its fields edited, moved through and stored by keys alone.

#include "Dialogs_fixture.h"
#include "Modal.h"
#include "NovyEdit_f.h"
#include "Controls.h"
#include "../EventWait.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>

using namespace dialogtest;

namespace {

// Keys pressed on the X server ("shift+Insert"; "End BackSpace" presses them
// in turn); they reach the window that has the keyboard.
void press(const char* keys)
{
    QProcess::execute(QStringLiteral("xdotool"),
                      QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")} +
                          QString::fromLatin1(keys).split(u' ', Qt::SkipEmptyParts));
}

class RecordDialogKeys : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        newFile();
    }

    // The main window takes the keyboard, in its grid.
    void mainWindowActive()
    {
        plat::ActivateWindow(window.get());
        ASSERT_TRUE(test::eventsUntil([&] { return QApplication::activeWindow() == window.get(); }))
            << "the main window never became active";
        window->DBGrid1->setFocus();
    }

    // The keys open the record dialog from the main window; the step drives
    // it, with the dialog active and its code edit focused.
    void openWith(const char* keys, std::function<void(TNovyEdit&)> step)
    {
        mainWindowActive();
        bool ran = false;
        onModal([&](QDialog& d) {
            auto& dialog = static_cast<TNovyEdit&>(d);
            plat::ActivateWindow(&dialog);
            EXPECT_TRUE(test::eventsUntil([&] {
                return QApplication::activeWindow() == &dialog && QApplication::focusWidget() == dialog.Ed_kod;
            })) << "the dialog never had the keyboard in its code";
            step(dialog);
            ran = true;
            return int(QDialog::Rejected);
        });
        press(keys);
        ASSERT_TRUE(test::eventsUntil([&] { return ran; })) << keys << " opened no record dialog";
    }

    // Presses the keys and waits for what they should bring about.
    static bool keysUntil(const char* keys, const std::function<bool()>& done)
    {
        press(keys);
        return test::eventsUntil(done);
    }
};

// Default settings (8 characters, digits only) and a stored code with
// letters: Shift+Insert, End, BackSpace, Return ("OK") stores the code the
// user left; Shift+Right stores and moves on.
TEST_F(RecordDialogKeys, AStoredCodeOutsideTheRulesIsEditedAndStored)
{
    addRecord("AB12", "a");
    addRecord("222", "b");
    table().First();
    openWith("shift+Insert", [&](TNovyEdit& d) {
        EXPECT_EQ(d.windowTitle(), TNovyEdit::EditaceZaznamu());
        EXPECT_TRUE(keysUntil("End BackSpace", [&] { return d.Ed_kod->text() == u"AB1"; })) << d.Ed_kod->text().toStdString();
        EXPECT_TRUE(keysUntil("Return", [&] { return !d.Tl_OK->isEnabled(); })) << "OK stored nothing";
        EXPECT_EQ(current("kod"), "AB1");
        EXPECT_TRUE(keysUntil("BackSpace shift+Right", [&] { return d.Ed_kod->text() == u"222"; }));
    });
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_EQ(column("kod"), (QStringList{"AB", "222"}));
    EXPECT_EQ(column("pole1"), (QStringList{"a", "b"}));
}

// Insert, the code left empty, Shift+Right: the dialog stays "Nový záznam"
// and shows the record moved to; a field typed and Return add that content
// as another new record.
TEST_F(RecordDialogKeys, MovingInNewModeWithAnEmptyCodeStaysNew)
{
    addRecord("111", "a1");
    addRecord("222", "a2");
    addRecord("333", "a3");
    table().First();
    openWith("Insert", [&](TNovyEdit& d) {
        EXPECT_EQ(d.windowTitle(), TNovyEdit::NovyZaznam());
        EXPECT_TRUE(keysUntil("shift+Right", [&] { return d.Ed_kod->text() == u"222"; }));
        EXPECT_EQ(d.windowTitle(), TNovyEdit::NovyZaznam());
        EXPECT_EQ(table().RecordCount(), 3);
        EXPECT_TRUE(keysUntil("Down End x Return", [&] { return table().RecordCount() == 4; }));
        EXPECT_EQ(d.windowTitle(), TNovyEdit::EditaceZaznamu());
    });
    EXPECT_EQ(column("kod"), (QStringList{"111", "222", "333", "222"}));
    EXPECT_EQ(column("pole1"), (QStringList{"a1", "a2", "a3", "a2x"}));
}

// Insert, the code left empty, Shift+Right twice, Escape: the records moved
// past were only shown, so nothing is stored.
TEST_F(RecordDialogKeys, BrowsingInNewModeStoresNothing)
{
    addRecord("111", "a1");
    addRecord("222", "a2");
    addRecord("333", "a3");
    table().First();
    bool closed = false;
    openWith("Insert", [&](TNovyEdit& d) {
        EXPECT_TRUE(keysUntil("shift+Right", [&] { return d.Ed_kod->text() == u"222"; }));
        EXPECT_TRUE(keysUntil("shift+Right", [&] { return d.Ed_kod->text() == u"333"; }));
        EXPECT_EQ(d.windowTitle(), TNovyEdit::NovyZaznam());
        closed = keysUntil("Escape", [&] { return !d.isVisible(); });
    });
    EXPECT_TRUE(closed) << "Escape left the dialog open";
    EXPECT_EQ(column("kod"), (QStringList{"111", "222", "333"}));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
}

// A stored code with letters, deleted with the keys and brought back by
// Ctrl+Z, is stored whole; Ctrl+Shift+Z takes the deletion again. A letter
// refused on the way leaves what was typed before it to undo.
TEST_F(RecordDialogKeys, UndoBringsBackAStoredCodeOutsideTheRules)
{
    addRecord("AB12", "a");
    table().First();
    openWith("shift+Insert", [&](TNovyEdit& d) {
        // A refused letter leaves the step before it to undo.
        EXPECT_TRUE(keysUntil("End 3 x", [&] { return d.Ed_kod->text() == u"AB123" && beeps() == 1; }));
        EXPECT_TRUE(keysUntil("ctrl+z", [&] { return d.Ed_kod->text() == u"AB12"; })) << d.Ed_kod->text().toStdString();
        EXPECT_TRUE(keysUntil("ctrl+a BackSpace", [&] { return d.Ed_kod->text().isEmpty(); }));
        EXPECT_TRUE(keysUntil("ctrl+z", [&] { return d.Ed_kod->text() == u"AB12"; })) << d.Ed_kod->text().toStdString();
        EXPECT_TRUE(keysUntil("ctrl+shift+z", [&] { return d.Ed_kod->text().isEmpty(); })) << d.Ed_kod->text().toStdString();
        EXPECT_TRUE(keysUntil("ctrl+z Down End b Return", [&] { return current("pole1") == u"ab"; }))
            << "OK stored nothing";
    });
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(column("kod"), QStringList{"AB12"});
    EXPECT_EQ(column("pole1"), QStringList{"ab"});
}

// A Czech user types ˇd, ´o and ů into a field of the record dialog: each
// character arrives once, and Return stores them. So too once the program
// hears the keys its input method keeps, as it does for good once it has
// shown a report's dialog page or a script's form.
TEST_F(RecordDialogKeys, ComposedCzechCharactersArriveOnceInAField)
{
    addRecord("111", "a");
    table().First();
    for (const bool heard : {false, true}) {
        SCOPED_TRACE(heard ? "the kept keys heard" : "as the platform gives them");
        if (heard)
            plat::HearKeysTheInputMethodKeeps();
        // The layout is the program's by the time the dialog is up.
        QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("cz")});
        openWith("shift+Insert", [&](TNovyEdit& d) {
            EXPECT_TRUE(keysUntil("Down End", [&] { return QApplication::focusWidget() == d.Ed_pole1; }));
            // ˇ is Shift with the key right of the 0, ´ that key, ° Shift
            // with the key left of the 1; then d, o and u.
            press("shift+21 40 21 32 shift+49 30 38");
            const QString typed = QStringLiteral("a") + QString::fromUtf8("ďóůa");
            // The plain a typed last comes after whatever the others typed.
            EXPECT_TRUE(test::eventsUntil([&] { return d.Ed_pole1->text().size() > 1 && d.Ed_pole1->text().endsWith(u'a'); }));
            EXPECT_EQ(d.Ed_pole1->text().toStdString(), typed.toStdString());
            EXPECT_TRUE(keysUntil("Return", [&] { return !d.Tl_OK->isEnabled(); })) << "OK stored nothing";
        });
        QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us")});
        EXPECT_EQ(column("pole1"), QStringList{QStringLiteral("a") + QString::fromUtf8("ďóůa")});
        table().Edit();
        table().FieldByName(QStringLiteral("pole1")).SetAsString(QStringLiteral("a"));
        table().Post();
    }
}

// "Pole 1" of a new record, 30 clefs pasted with ctrl+v, End, x, Return:
// the field holds the 30 clefs and the x, and "OK" stores them.
TEST_F(RecordDialogKeys, ThirtyClefsPastedAndAnXTypedAreKept)
{
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
    const QString typed = clef.repeated(30) + QStringLiteral("x");
    openWith("Insert", [&](TNovyEdit& d) {
        EXPECT_TRUE(keysUntil("1 Down", [&] { return QApplication::focusWidget() == d.Ed_pole1; }));
        QGuiApplication::clipboard()->setText(clef.repeated(30));
        EXPECT_TRUE(keysUntil("ctrl+v End x", [&] { return d.Ed_pole1->text().endsWith(u'x'); }))
            << d.Ed_pole1->text().size() << " units";
        EXPECT_EQ(d.Ed_pole1->text(), typed);
        EXPECT_TRUE(keysUntil("Return", [&] { return table().RecordCount() == 1; })) << "OK stored nothing";
    });
    EXPECT_EQ(column("pole1"), QStringList{typed});
}

// "Filtr" on the code with "alfa"; Insert, 777 (hidden by the filter),
// shift+Right: the dialog edits the next record of the view ("2 z 4"), and
// field 1 changed with Return changes that record, adding no copy of it.
TEST_F(RecordDialogKeys, AMoveUnderAFilterEditsTheRecordShown)
{
    for (const char* code : {"alfa1", "beta1", "alfa2", "alfa3", "beta2", "alfa4"})
        addRecord(QString::fromLatin1(code), QStringLiteral("p"));
    onModal([](QDialog& d) {
        auto* condition = d.findChild<QLineEdit*>(QStringLiteral("PodminkaFiltru"));
        auto* button = d.findChild<QPushButton*>(QStringLiteral("Tl_Filtr"));
        EXPECT_TRUE(condition && button);
        if (condition && button) {
            condition->setText(QStringLiteral("alfa"));
            button->click();
        }
        return d.result();
    });
    window->Akce_Filtr->trigger();
    ASSERT_EQ(table().RecordCount(), 4);
    table().First();
    openWith("Insert", [&](TNovyEdit& d) {
        EXPECT_TRUE(keysUntil("7 7 7 shift+Right", [&] { return d.Ed_kod->text() == u"alfa2"; }))
            << d.Ed_kod->text().toStdString();
        EXPECT_EQ(d.Pocitadlo->text(), "2 z 4");
        EXPECT_EQ(d.windowTitle(), TNovyEdit::EditaceZaznamu());
        EXPECT_TRUE(keysUntil("Down End BackSpace q Return", [&] { return current("pole1") == u"q"; }))
            << "OK changed nothing";
        EXPECT_EQ(d.Pocitadlo->text(), "2 z 4");
    });
    EXPECT_EQ(column("kod"), (QStringList{"alfa1", "alfa2", "alfa3", "alfa4"}));
    EXPECT_EQ(column("pole1"), (QStringList{"p", "q", "p", "p"}));
    window->Akce_ZrusitFiltrExecute();
    EXPECT_EQ(column("kod"), (QStringList{"alfa1", "beta1", "alfa2", "alfa3", "beta2", "alfa4", "777"}));
}

} // namespace
