// The number edits of the program's dialogs on a desktop with a window
// manager, typed into with real keys (xdotool) on a Czech keyboard: each
// dialog is opened by its command in the main window, and whatever way a
// character is typed, a plain key, a dead key or a Compose sequence, the
// edit takes only the digits and the full stop.

#include "Dialogs_fixture.h"
#include "FiltrZaznamu_f.h"
#include "Generator_f.h"
#include "Konfig_f.h"
#include "Modal.h"
#include "NovyEdit_f.h"
#include "Prvky.h"
#include "../EventWait.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>

using namespace dialogtest;

namespace digitedits {

// Keys pressed on the X server, in turn ("shift+14 21 26"); they reach the
// window that has the keyboard.
void pressKeys(const QString& keys)
{
    QProcess::execute(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                                             QStringLiteral("30")} +
                                                     keys.split(u' ', Qt::SkipEmptyParts));
}

// The keyboard layout of the X server, with its options replaced.
void keyboard(const char* layout, const char* options)
{
    QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QString::fromLatin1(layout),
                                                    QStringLiteral("-option"), QString(),
                                                    QStringLiteral("-option"), QString::fromLatin1(options)});
}

class DigitEdits : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        for (const char* tool : {"xdotool", "setxkbmap"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        newFile();
        addRecord("1");
        addRecord("2");
        // A Czech keyboard whose right Alt is the Compose key.
        keyboard("cz", "compose:ralt");
    }
    void TearDown() override
    {
        keyboard("us", "");
        DialogTest::TearDown();
    }
};

// One number edit: the command that opens its dialog, and what makes the
// edit show (the filter's range edits stand in for the condition once
// "id" is chosen).
struct NumberEdit {
    const char* name;
    QAction* THlavni::*command;
    std::function<void(QDialog&)> shown;
};

// One way of typing: the keys, and whether the character they type is
// refused (the beep) or taken. Each ends with Shift and the key of 5 on
// the Czech keyboard, which the edit always takes: once 5 is in, the keys
// before it have been handled.
struct Typing {
    const char* name;
    const char* keys;
    QString text; // what the edit then holds
    int beeps;
};

// Czech keys: Shift with the keys of the top row types the digits (14 is
// 5, 10 is 1); 14 alone types ř; 21 is the dead ´, Shift+21 the dead ˇ,
// Shift+49 the dead °; 108 is the right Alt, here Compose.
const Typing typings[] = {
    {"a digit", "shift+10 shift+14", QStringLiteral("15"), 0},
    {"the full stop", "60 shift+14", QStringLiteral(".5"), 0},
    {"a plain letter", "53 shift+14", QStringLiteral("5"), 1},
    {"ř, a plain key", "14 shift+14", QStringLiteral("5"), 1},
    {"´ e", "21 26 shift+14", QStringLiteral("5"), 1},
    {"ˇ n", "shift+21 57 shift+14", QStringLiteral("5"), 1},
    {"° u", "shift+49 30 shift+14", QStringLiteral("5"), 1},
    {"Compose o e", "108 32 26 shift+14", QStringLiteral("5"), 1},
    {"Compose ' e, a", "108 shift+51 26 38 shift+14", QStringLiteral("5"), 2},
};

// Every digits-only edit of the program, the Part's key filter each
// (Edit_MaxDelka, both range edits, the generator's three number edits,
// and the record dialog's code under the default digits-only setting),
// typed into in each way above on a Czech keyboard: a composed character
// is refused as a plain one is, with the beep; the digits and the full
// stop are taken. A paste of digits still arrives, without a beep.
TEST_F(DigitEdits, OnlyDigitsAndTheFullStopHoweverACharacterIsTyped)
{
    const auto editOf = [](QDialog& d, const char* name) {
        QLineEdit* edit = d.findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(edit, nullptr) << name;
        return edit;
    };
    const NumberEdit edits[] = {
        {"Edit_MaxDelka", &THlavni::Akce_Konfig, {}},
        {"Ed_RozsahOd", &THlavni::Akce_Filtr,
         [](QDialog& d) { static_cast<TFiltrZaznamu&>(d).VybranePole->SetItemIndex(0); }},
        {"Ed_RozsahDo", &THlavni::Akce_Filtr,
         [](QDialog& d) { static_cast<TFiltrZaznamu&>(d).VybranePole->SetItemIndex(0); }},
        {"Ed_VychoziHodnota", &THlavni::Akce_Generator, {}},
        {"Ed_PocetZnaku", &THlavni::Akce_Generator, {}},
        {"Ed_PocetCyklu", &THlavni::Akce_Generator, {}},
        {"Ed_kod", &THlavni::Akce_NovyZaznam, {}},
    };
    for (const NumberEdit& e : edits) {
        SCOPED_TRACE(e.name);
        bool ran = false;
        onModal([&](QDialog& d) {
            ran = true;
            if (e.shown)
                e.shown(d);
            QLineEdit* edit = editOf(d, e.name);
            if (!edit)
                return int(QDialog::Rejected);
            plat::ActivateWindow(&d);
            edit->setFocus();
            EXPECT_TRUE(test::eventsUntil([&] {
                return QApplication::activeWindow() == &d && QApplication::focusWidget() == edit;
            })) << "the dialog never had the keyboard in the edit";
            for (const Typing& t : typings) {
                SCOPED_TRACE(t.name);
                // The generator's number of digits holds one character.
                if (edit->maxLength() < t.text.size())
                    continue;
                edit->clear();
                const int before = beeps();
                pressKeys(QString::fromLatin1(t.keys));
                EXPECT_TRUE(test::eventsUntil([&] { return edit->text().endsWith(u'5'); }))
                    << edit->text().toStdString();
                EXPECT_EQ(edit->text().toStdString(), t.text.toStdString());
                EXPECT_EQ(beeps() - before, t.beeps);
            }
            // A paste is no typed key: it goes in as the clipboard has it
            // (Shift+Insert is the record dialog's own key).
            edit->clear();
            QGuiApplication::clipboard()->setText(QStringLiteral("7"));
            const int before = beeps();
            pressKeys(QStringLiteral("ctrl+v"));
            EXPECT_TRUE(test::eventsUntil([&] { return edit->text() == u"7"; })) << edit->text().toStdString();
            EXPECT_EQ(beeps(), before);
            edit->clear();
            return int(QDialog::Rejected);
        });
        (window.get()->*e.command)->trigger();
        EXPECT_TRUE(ran) << "the command opened no dialog";
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_EQ(column("kod"), (QStringList{"1", "2"})) << "nothing was stored";
}

} // namespace digitedits
