/*
 * Tests the code series generator: its key filters and up-down edits, its checks of digit count
 * and of the 50-character code length, the codes it appends to the open file, the preview window,
 * and remembering and restoring settings in the user's settings file. Helpers queue one step for
 * the modal dialog and open it either directly (generator) or through the main window's action
 * (command). set() fills every control from one Settings row, and run() fills the dialog and
 * starts it. restart() replaces the main window with a new one over the same folder and opens a
 * fresh file, so between the two windows only the settings file carries state.
 */
#include "Generator_f.h"

#include "Dialogs_fixture.h"
#include "Prvky.h"
#include "UpDown.h"
#include "../EventWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace dialogtest;

namespace {

// One row of dialog input, in the order set() writes it. Prefix and suffix are UTF-8 bytes, and
// start, digits and count go into the edits as decimal text.
struct Settings {
    const char* prefix;
    int start;
    bool x10;
    bool fill;
    int digits;
    const char* suffix;
    int count;
};

class Generator : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        newFile();
    }
    static void set(TGenerator& g, const Settings& s)
    {
        g.Ed_Prefix->setText(QString::fromUtf8(s.prefix));
        g.Ed_VychoziHodnota->setText(QString::number(s.start));
        g.ChBox_x10->setChecked(s.x10);
        g.ChB_DoplnovatNuly->setChecked(s.fill);
        g.Ed_PocetZnaku->setText(QString::number(s.digits));
        g.Ed_Suffix->setText(QString::fromUtf8(s.suffix));
        g.Ed_PocetCyklu->setText(QString::number(s.count));
    }
    void generator(std::function<void(TGenerator&)> step)
    {
        onModal([step](QDialog& d) {
            step(static_cast<TGenerator&>(d));
            return int(QDialog::Rejected);
        });
        ShowGenerator(window.get());
    }
    // The dialog as the user opens it: "Data" > "Generování kódů".
    void command(std::function<void(TGenerator&)> step)
    {
        onModal([step](QDialog& d) {
            step(static_cast<TGenerator&>(d));
            return int(QDialog::Rejected);
        });
        window->Akce_Generator->trigger();
    }
    // The program ended and started again, with a new data file open.
    void restart()
    {
        window = std::make_unique<THlavni>(dir.path());
        window->show();
        // The counter gives start1.xml, start2.xml and so on, so each restart opens a file of its
        // own.
        newFile(("start" + std::to_string(++restarts) + ".xml").c_str());
    }
    int restarts = 0;
    void run(const Settings& s)
    {
        generator([&](TGenerator& g) {
            set(g, s);
            g.Tl_Spustit->click();
        });
    }
    // Both ends are included: numbers(1, 3) gives "1", "2", "3".
    static QStringList numbers(int from, int to)
    {
        QStringList list;
        for (int i = from; i <= to; ++i)
            list << QString::number(i);
        return list;
    }
};

const QString kDigitsMessage =
    u8("Nastavený počet znaků generované části kódu neumožňuje provést požadovaný počet cyklů!");
const QString kLengthMessage = u8("Počet znaků podle aktuálního nastavení překračuje limit 50 znaků!");

TEST_F(Generator, PrefixPaddedNumberAndSuffix)
{
    // Start 1, zero filling to 5 digits and three cycles: each number is padded to five digits
    // between the prefix A and the suffix -X.
    run({"A", 1, false, true, 5, "-X", 3});
    EXPECT_EQ(column("kod"), (QStringList{"A00001-X", "A00002-X", "A00003-X"}));
    EXPECT_EQ(column("pole1"), (QStringList{"", "", ""}));
    EXPECT_EQ(table().RecNo(), 3) << "the grid follows the new records";
    EXPECT_EQ(window->CisloZaznamu->text(), "3 z 3");
    EXPECT_TRUE(window->Akce_UlozitSoubor->isEnabled());
}

TEST_F(Generator, TheChecksOfASeries)
{
    struct Case {
        Settings settings;
        QString message; // empty: passes
    };
    const QString thirty(30, u'P');
    const QByteArray p30 = thirty.toUtf8();
    // Worked limits. One digit holds 1..9, and a tenth cycle needs 10. Times ten turns start 5
    // into 50, so 10 cycles reach 59 and fit two digits, while 51 cycles reach 100. Thirty prefix
    // letters, six digits and fifteen suffix letters make 51 characters, and five digits make 50.
    // Without filling, 30 + 18 + 2 digits for 99 is 50, and 100 needs three digits, which makes
    // 51.
    const Case cases[] = {
        {{"", 1, false, true, 1, "", 9}, {}},
        {{"", 1, false, true, 1, "", 10}, kDigitsMessage},
        {{"", 5, true, true, 2, "", 10}, {}},
        {{"", 5, true, true, 2, "", 51}, kDigitsMessage},
        {{"", 0, false, true, 4, "", 10000}, {}},
        {{p30.constData(), 1, false, true, 6, "SSSSSSSSSSSSSSS", 3}, kLengthMessage},
        // The digit count counts also without zero filling.
        {{p30.constData(), 1, false, false, 6, "SSSSSSSSSSSSSSS", 3}, kLengthMessage},
        {{p30.constData(), 1, false, false, 5, "SSSSSSSSSSSSSSS", 3}, {}},
        // Without zero filling a number may outgrow the count: no code is cut.
        {{p30.constData(), 1, false, false, 1, "SSSSSSSSSSSSSSSSSS", 99}, {}},
        {{p30.constData(), 1, false, false, 1, "SSSSSSSSSSSSSSSSSS", 100}, kLengthMessage},
    };
    for (const Case& c : cases) {
        zd::TNastaveniGeneratoru n;
        n.Prefix = QString::fromUtf8(c.settings.prefix);
        n.VychoziHodnota = c.settings.start;
        n.x10 = c.settings.x10;
        n.DoplnovatNuly = c.settings.fill;
        n.PocetZnaku = c.settings.digits;
        n.Suffix = QString::fromUtf8(c.settings.suffix);
        n.PocetCyklu = c.settings.count;
        EXPECT_EQ(zd::KontrolaNastaveni(n), c.message) << c.settings.start << " " << c.settings.count;
        if (c.message.isEmpty()) {
            // Every code of a series that passes the check must stay within the 50-character
            // limit.
            for (const QString& code : zd::RadaKodu(n)) {
                ASSERT_LE(code.size(), 50) << code.toStdString();
            }
        }
    }
}

TEST_F(Generator, NineCodesOfOneDigitPassTenFail)
{
    run({"", 1, false, true, 1, "", 9});
    EXPECT_EQ(column("kod"), numbers(1, 9));
    ok();
    // The second run needs 10, which has two digits. The check refuses the series before any
    // record is added, so the nine records from the first run stay.
    run({"", 1, false, true, 1, "", 10});
    EXPECT_EQ(messages(), QStringList{kDigitsMessage});
    EXPECT_EQ(table().RecordCount(), 9) << "nothing is generated when a check fails";
}

TEST_F(Generator, PrefixSuffixAndDigitsOverTheLimitFailAlsoWithoutZeroFilling)
{
    ok();
    // 30 + 6 + 15 = 51 characters, refused although the number itself would not be padded.
    run({QByteArray(30, 'P').constData(), 1, false, false, 6, "SSSSSSSSSSSSSSS", 3});
    EXPECT_EQ(messages(), QStringList{kLengthMessage});
    EXPECT_EQ(table().RecordCount(), 0);
}

TEST_F(Generator, EnterPressesNoButton)
{
    bool open = false;
    generator([&](TGenerator& g) {
        set(g, {"E", 1, false, true, 2, "", 3});
        // No button is default or auto-default, so Return in an edit has no button to fall through
        // to.
        for (QPushButton* b : g.findChildren<QPushButton*>())
            EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->objectName().toStdString();
        g.Ed_Prefix->setFocus();
        QTest::keyClick(g.Ed_Prefix, Qt::Key_Return);
        QTest::keyClick(g.Ed_PocetCyklu, Qt::Key_Enter, Qt::KeypadModifier);
        // Read inside the step, while the dialog is still shown after both Return keys.
        open = g.isVisible() && g.result() == QDialog::Rejected;
    });
    EXPECT_TRUE(open);
    // No settings file means neither "Zapamatovat" nor "Spustit" ran.
    EXPECT_FALSE(QFile::exists(ini())) << "nothing remembered";
    EXPECT_EQ(table().RecordCount(), 0) << "nothing generated";
}

TEST_F(Generator, TimesTenStartsAtTenTimesTheValue)
{
    // Start 5 times ten is 50, and ten cycles give 50..59, which fit two digits.
    run({"", 5, true, true, 2, "", 10});
    EXPECT_EQ(column("kod"), numbers(50, 59));
}

TEST_F(Generator, WithoutZeroFillingTheNumbersAreNotPadded)
{
    // The digit count of 3 is not applied without zero filling, so the codes are 1..12 rather than
    // 001..012.
    run({"", 1, false, false, 3, "", 12});
    EXPECT_EQ(column("kod"), numbers(1, 12));
}

TEST_F(Generator, TheDigitsControlsFollowZeroFilling)
{
    generator([&](TGenerator& g) {
        EXPECT_TRUE(g.ChB_DoplnovatNuly->isChecked());
        EXPECT_TRUE(g.Ed_PocetZnaku->isEnabled());
        g.ChB_DoplnovatNuly->click();
        EXPECT_FALSE(g.Ed_PocetZnaku->isEnabled());
        // Turning zero filling off disables the digit count's edit, up-down and label together.
        EXPECT_FALSE(g.UpDown_PocetZnaku->isEnabled());
        EXPECT_FALSE(g.La_PocetZnaku->isEnabled());
    });
}

TEST_F(Generator, TheNumberUsedIsTheNumberShown)
{
    generator([&](TGenerator& g) {
        set(g, {"", 7, false, false, 1, "", 2});
        g.Ed_VychoziHodnota->setText("40000"); // beyond 30000: the up-down keeps 7
        g.Tl_Spustit->click();
        // The edit is rewritten to the value its up-down kept. The series therefore runs 7, 8 and
        // not from 40000.
        EXPECT_EQ(g.Ed_VychoziHodnota->text(), "7");
    });
    EXPECT_EQ(column("kod"), (QStringList{"7", "8"}));
}

TEST_F(Generator, ANumberThatIsNotWholeLeavesTheUpDownValue)
{
    generator([&](TGenerator& g) {
        set(g, {"", 7, false, false, 1, "", 2});
        g.Ed_PocetCyklu->setText("2.5");
        g.Tl_Spustit->click();
        // "2.5" is not a whole number, so the up-down keeps 2 and the edit shows it again. No
        // message is raised, and the series stays 7, 8.
        EXPECT_EQ(g.Ed_PocetCyklu->text(), "2");
    });
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_EQ(column("kod"), (QStringList{"7", "8"}));
}

TEST_F(Generator, NumberEditsTakeOnlyDigits)
{
    generator([&](TGenerator& g) {
        g.Ed_PocetCyklu->clear();
        QTest::keyClicks(g.Ed_PocetCyklu, "1a2");
        EXPECT_EQ(g.Ed_PocetCyklu->text(), "12");
        // The edit and its up-down agree as digits are typed. Key Up steps the up-down by one and
        // the edit follows, 12 to 13, and the rejected letter beeps once.
        EXPECT_EQ(g.UpDown_PocetCyklu->Position(), 12);
        QTest::keyClick(g.Ed_PocetCyklu, Qt::Key_Up);
        EXPECT_EQ(g.Ed_PocetCyklu->text(), "13");
    });
    EXPECT_EQ(beeps(), 1);
}

TEST_F(Generator, PreviewShowsTheSeriesWithoutAddingIt)
{
    onModal([](QDialog& d) {
        set(static_cast<TGenerator&>(d), {u8("Č").toUtf8().constData(), 1, false, true, 3, "", 3});
        static_cast<TGenerator&>(d).Tl_Ukazka->click();
        return int(QDialog::Rejected);
    });
    // The second step is taken by the preview window, which Tl_Ukazka opens from inside the first
    // step while the generator is still shown.
    onModal([](QDialog& text) {
        EXPECT_EQ(text.windowTitle(), u8("Ukázka kódů"));
        auto* memo = text.findChild<QPlainTextEdit*>();
        EXPECT_NE(memo, nullptr);
        if (memo) {
            // Prefix Č, zero filling to three digits and three cycles, one code per line.
            EXPECT_EQ(memo->toPlainText(), u8("Č001\nČ002\nČ003"));
            EXPECT_TRUE(memo->isReadOnly());
        }
        return int(QDialog::Accepted);
    });
    ShowGenerator(window.get());
    // The preview adds nothing to the table.
    EXPECT_EQ(table().RecordCount(), 0);
}

TEST_F(Generator, RestoreWithoutASettingsFileGivesTheDefaults)
{
    generator([&](TGenerator& g) {
        set(g, {"P", 9, true, false, 2, "S", 44});
        // With no settings file yet, "Obnovit" falls back to these defaults: empty prefix and
        // suffix, start 1, no times ten, zero filling on with 5 digits, and 5 cycles.
        g.Tl_Obnovit->click();
        EXPECT_EQ(g.Ed_Prefix->text(), "");
        EXPECT_EQ(g.Ed_VychoziHodnota->text(), "1");
        EXPECT_FALSE(g.ChBox_x10->isChecked());
        EXPECT_TRUE(g.ChB_DoplnovatNuly->isChecked());
        EXPECT_TRUE(g.Ed_PocetZnaku->isEnabled());
        EXPECT_EQ(g.Ed_PocetZnaku->text(), "5");
        EXPECT_EQ(g.Ed_Suffix->text(), "");
        EXPECT_EQ(g.Ed_PocetCyklu->text(), "5");
    });
}

TEST_F(Generator, RememberWritesTheSectionAndRestoreReadsItBack)
{
    generator([&](TGenerator& g) {
        set(g, {u8("Ř-").toUtf8().constData(), 12, true, false, 4, "/x", 300});
        g.Tl_Zapamatovat->click();
    });
    // The whole file is the one Generator section, with CRLF line ends and the flags written as 1
    // and 0. The prefix's letter is stored as one byte.
    EXPECT_EQ(readAll(ini()), QByteArray("[Generator]\r\nPrefix=\xd8-\r\nVychoziHodnota=12\r\nVychoziHodnota_x10=1\r\n"
                                         "DoplnovatNuly=0\r\nPocetZnaku=4\r\nSuffix=/x\r\nPocetCyklu=300\r\n"));
    generator([&](TGenerator& g) {
        EXPECT_EQ(g.Ed_Prefix->text(), "") << "the dialog does not restore by itself";
        g.Tl_Obnovit->click();
        EXPECT_EQ(g.Ed_Prefix->text(), u8("Ř-"));
        EXPECT_EQ(g.UpDown_VychoziHodnota->Position(), 12);
        EXPECT_TRUE(g.ChBox_x10->isChecked());
        EXPECT_FALSE(g.ChB_DoplnovatNuly->isChecked());
        EXPECT_FALSE(g.Ed_PocetZnaku->isEnabled());
        EXPECT_EQ(g.UpDown_PocetZnaku->Position(), 4);
        EXPECT_EQ(g.Ed_Suffix->text(), "/x");
        EXPECT_EQ(g.UpDown_PocetCyklu->Position(), 300);
    });
}

// The settings file is code page 1250 also when its bytes happen to form
// valid UTF-8 ("ÝŠ" is DD 8A, "ÚŤ" DA 8D): what "Zapamatovat" wrote,
// "Obnovit" reads back as it was.
TEST_F(Generator, RememberedTextsComeBackAlsoWhenTheirBytesLookLikeUtf8)
{
    generator([&](TGenerator& g) {
        set(g, {"V\xC3\x9D\xC5\xA0-", 1, false, true, 3, "-\xC3\x9A\xC5\xA4", 2});
        g.Tl_Zapamatovat->click();
    });
    const QByteArray bytes = readAll(ini());
    ASSERT_TRUE(bytes.contains("Prefix=V\xDD\x8A-\r\n")) << bytes.toHex().toStdString();
    // The premise of the test: the whole file passes as UTF-8, yet it must still come back as the
    // text that was typed.
    ASSERT_TRUE(QByteArrayView(bytes).isValidUtf8());
    generator([&](TGenerator& g) {
        g.Tl_Obnovit->click();
        EXPECT_EQ(g.Ed_Prefix->text(), u8("VÝŠ-"));
        EXPECT_EQ(g.Ed_Suffix->text(), u8("-ÚŤ"));
        g.Tl_Spustit->click();
    });
    // Two cycles from 1, padded to three digits, between the restored prefix and suffix.
    EXPECT_EQ(column("kod"), (QStringList{u8("VÝŠ-001-ÚŤ"), u8("VÝŠ-002-ÚŤ")}));
}

// A prefix in letters that code page 1250 lacks, remembered, comes back
// after a restart as it was typed, and the series is made from it.
TEST_F(Generator, ARememberedPrefixOutsideCodePage1250ComesBackAfterARestart)
{
    command([&](TGenerator& g) {
        set(g, {"", 70, false, true, 3, "/Ř€", 4});
        g.Ed_Prefix->clear();
        // The Cyrillic prefix is typed character by character, while the suffix stays as set()
        // wrote it.
        typeText(g.Ed_Prefix, u8("Код-"));
        EXPECT_EQ(g.Ed_Prefix->text(), u8("Код-"));
        g.Tl_Zapamatovat->click();
    });
    // The new window and file share only the settings file with the window before.
    restart();
    command([&](TGenerator& g) {
        g.Tl_Obnovit->click();
        EXPECT_EQ(g.Ed_Prefix->text(), u8("Код-"));
        EXPECT_EQ(g.Ed_Suffix->text(), u8("/Ř€"));
        g.Tl_Spustit->click();
    });
    // Start 70 padded to three digits, four cycles: 070 to 073.
    EXPECT_EQ(column("kod"),
              (QStringList{u8("Код-070/Ř€"), u8("Код-071/Ř€"), u8("Код-072/Ř€"), u8("Код-073/Ř€")}));
}

// Every remembered prefix and suffix comes back after a restart as it was
// typed, whatever its letters, and the series is made from it.
TEST_F(Generator, EveryRememberedTextComesBackAfterARestartWhateverItsLetters)
{
    struct Case {
        const char* name;
        QString prefix, suffix;
        bool codePage1250;
    };
    const Case cases[] = {
        {"Czech", u8("Čára-"), u8("/Ř€"), true},
        {"Cyrillic", u8("Код-"), u8("/Ж"), false},
        {"CJK and a mark", u8("数量 ✓-"), u8("/号"), false},
        {"beyond the BMP", QStringLiteral(u"\U0001D11E-"), QStringLiteral(u"/\U0001D11E"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        command([&](TGenerator& g) {
            set(g, {"", 70, false, true, 3, "", 2});
            typeText(g.Ed_Prefix, c.prefix);
            typeText(g.Ed_Suffix, c.suffix);
            g.Tl_Zapamatovat->click();
        });
        // The file starts with the UTF-8 byte order mark exactly when a remembered text has
        // letters outside code page 1250.
        EXPECT_EQ(readAll(ini()).startsWith("\xEF\xBB\xBF"), !c.codePage1250);
        restart();
        command([&](TGenerator& g) {
            g.Tl_Obnovit->click();
            EXPECT_EQ(g.Ed_Prefix->text(), c.prefix);
            EXPECT_EQ(g.Ed_Suffix->text(), c.suffix);
            g.Tl_Spustit->click();
        });
        // Two cycles from 70 with three digits give 070 and 071 around each restored text.
        EXPECT_EQ(column("kod"), (QStringList{c.prefix + "070" + c.suffix, c.prefix + "071" + c.suffix}));
    }
}

// "1.2" typed as the start number (the full stop passes the key filter):
// the up-down keeps the value it had, the preview shows the series from
// it, and no error stops the dialog.
TEST_F(Generator, AStartNumberWithAFullStopPreviewsTheSeriesOfTheUpDownValue)
{
    command([&](TGenerator& g) {
        set(g, {"", 1, false, true, 3, "", 3});
        g.Ed_VychoziHodnota->clear();
        // The full stop is let through without a beep, so the edit holds text its up-down cannot
        // take.
        QTest::keyClicks(g.Ed_VychoziHodnota, "1.2");
        EXPECT_EQ(g.Ed_VychoziHodnota->text(), "1.2");
        // Queued while the generator is shown, so that the preview opened by Tl_Ukazka takes it.
        onModal([](QDialog& text) {
            auto* memo = text.findChild<QPlainTextEdit*>();
            EXPECT_EQ(memo ? memo->toPlainText() : QString(), "001\n002\n003");
            return int(QDialog::Accepted);
        });
        g.Tl_Ukazka->click();
        // The preview used the value the up-down already had, 1, and not the edit's text.
        EXPECT_EQ(g.UpDown_VychoziHodnota->Position(), 1);
    });
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_EQ(beeps(), 0);
}

// Every number edit of the generator holding a text its up-down cannot
// take, on every road that reads it: no error box, the up-down value stays
// as it was, the series and the remembered settings use it, and the edit
// shows it again.
TEST_F(Generator, ATextTheUpDownCannotTakeLeavesItsValueOnEveryRoad)
{
    enum class Road { Ukazka, Spustit, Zapamatovat, Leave };
    struct Edit {
        // Pointers to members let one table name an edit and its up-down for whichever dialog
        // instance the step gets.
        QLineEdit* TGenerator::*edit;
        plat::TUpDown* TGenerator::*upDown;
        std::vector<const char*> texts;
    };
    const Edit edits[] = {
        {&TGenerator::Ed_VychoziHodnota, &TGenerator::UpDown_VychoziHodnota, {"1.2", ".", "", "30001"}},
        // One character only: "0" is the number outside the range.
        {&TGenerator::Ed_PocetZnaku, &TGenerator::UpDown_PocetZnaku, {".", "", "0"}},
        {&TGenerator::Ed_PocetCyklu, &TGenerator::UpDown_PocetCyklu, {"1.2", ".", "", "30001"}},
    };
    const std::pair<Road, const char*> roads[] = {
        {Road::Ukazka, "Ukazka"}, {Road::Spustit, "Spustit"}, {Road::Zapamatovat, "Zapamatovat"}, {Road::Leave, "leave"}};
    // The series before the bad text: 07, 08, 09.
    const Settings good{"", 7, false, true, 2, "", 3};
    const QStringList series{"07", "08", "09"};
    for (const Edit& e : edits) {
        for (const char* bad : e.texts) {
            for (const auto& r : roads) {
                const Road road = r.first;
                const char* roadName = r.second;
                SCOPED_TRACE(std::string(bad) + " / " + roadName);
                // Removes the file left by the previous combination, so the "Zapamatovat" road
                // reads only what this run wrote.
                QFile::remove(ini());
                // Only codes appended after this count belong to this combination.
                const int before = table().RecordCount();
                QString preview;
                int valueAfter = -1;
                QString shownAfter;
                command([&](TGenerator& g) {
                    set(g, good);
                    QLineEdit* edit = g.*e.edit;
                    plat::TUpDown* upDown = g.*e.upDown;
                    const int value = upDown->Position();
                    // The window is activated and the edit focused before the bad text goes in, so
                    // that moving the focus to the prefix later is a real focus change.
                    if (road == Road::Leave) {
                        plat::ActivateWindow(&g);
                        edit->setFocus();
                        EXPECT_TRUE(test::eventsUntil([&] { return QApplication::focusWidget() == edit; }));
                    }
                    edit->setText(QString::fromLatin1(bad));
                    switch (road) {
                    case Road::Ukazka:
                        onModal([&](QDialog& text) {
                            auto* memo = text.findChild<QPlainTextEdit*>();
                            preview = memo ? memo->toPlainText() : QString();
                            return int(QDialog::Accepted);
                        });
                        g.Tl_Ukazka->click();
                        break;
                    case Road::Spustit:
                        g.Tl_Spustit->click();
                        break;
                    case Road::Zapamatovat:
                        g.Tl_Zapamatovat->click();
                        break;
                    case Road::Leave:
                        g.Ed_Prefix->setFocus();
                        EXPECT_TRUE(test::eventsUntil([&] { return QApplication::focusWidget() == g.Ed_Prefix; }));
                        break;
                    }
                    // On every road the up-down keeps the value the good settings gave it.
                    EXPECT_EQ(upDown->Position(), value);
                    valueAfter = upDown->Position();
                    shownAfter = edit->text();
                });
                EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
                // Afterwards the edit must display the up-down's value again rather than the bad
                // text.
                EXPECT_EQ(shownAfter, QString::number(valueAfter)) << "the edit shows the value used";
                switch (road) {
                case Road::Ukazka:
                    EXPECT_EQ(preview, series.join(u'\n'));
                    break;
                case Road::Spustit:
                    EXPECT_EQ(column("kod").mid(before), series);
                    break;
                case Road::Zapamatovat: {
                    const QByteArray bytes = readAll(ini());
                    // Each remembered number is the good value: start 7, 2 digits, 3 cycles.
                    for (const char* line : {"VychoziHodnota=7\r\n", "PocetZnaku=2\r\n", "PocetCyklu=3\r\n"})
                        EXPECT_TRUE(bytes.contains(line)) << line << bytes.toStdString();
                    break;
                }
                case Road::Leave:
                    break;
                }
                if (!messages().isEmpty())
                    return; // one fault is enough to read
            }
        }
    }
}

} // namespace

namespace {

// The 50-character limit of the codes counts a character beyond the basic
// plane as one, in the check and in the codes written, through "Generátor
// kódů" from the main window: 25 clefs, 5 digits and 20 clefs make codes of
// 50 characters, written whole; one clef more is refused with the message.
TEST_F(Generator, FiftyCharactersBeyondTheBasicPlaneAreFifty)
{
    // A single character beyond the basic plane, held in a QString as two UTF-16 units. A limit
    // counted in units would see it as two characters.
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
    struct Case {
        const char* name;
        int prefix, suffix, digits;
        bool fill;
        QStringList messages;
        QStringList codes;
    };
    const Case cases[] = {
        {"50 with zeros", 25, 20, 5, true, {},
         {clef.repeated(25) + "00001" + clef.repeated(20), clef.repeated(25) + "00002" + clef.repeated(20)}},
        {"51 with zeros", 26, 20, 5, true, {kLengthMessage}, {}},
        {"50 without zeros", 29, 20, 1, false, {}, {clef.repeated(29) + "1" + clef.repeated(20),
                                                  clef.repeated(29) + "2" + clef.repeated(20)}},
        {"51 without zeros", 30, 20, 1, false, {kLengthMessage}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty data.xml, and ui.Reset() clears the calls of earlier
        // cases, so messages() holds this case's boxes only.
        window->Akce_ZavritExecute();
        QFile::remove(path("data.xml"));
        newFile();
        ui.Reset();
        // One OK answer is queued for each expected box, and none for the cases that pass.
        ok(int(c.messages.size()));
        onModal([&](QDialog& d) {
            auto& g = static_cast<TGenerator&>(d);
            g.Ed_Prefix->setText(clef.repeated(c.prefix));
            g.Ed_VychoziHodnota->setText(QStringLiteral("1"));
            g.ChB_DoplnovatNuly->setChecked(c.fill);
            g.Ed_PocetZnaku->setText(QString::number(c.digits));
            g.Ed_Suffix->setText(clef.repeated(c.suffix));
            g.Ed_PocetCyklu->setText(QStringLiteral("2"));
            // A real mouse click on the button, as the user would start the series.
            QTest::mouseClick(g.Tl_Spustit, Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        window->Akce_Generator->trigger();
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(column("kod"), c.codes);
        if (!c.codes.isEmpty()) {
            window->Akce_UlozitSoubor->trigger();
            // The saved file writes each clef as that numeric character reference, so two codes
            // hold 2 × (prefix + suffix) of them, for example 2 × 45 = 90 in the first case.
            EXPECT_EQ(readAll(path("data.xml")).count("&#119070;"), 2 * (c.prefix + c.suffix));
        }
    }
}

} // namespace
