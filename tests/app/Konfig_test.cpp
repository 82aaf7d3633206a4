/*
 * These are tests of the "Konfigurace" dialog, built on the DialogTest fixture. Each test first
 * hands onModal a step that receives the shown TKonfig, drives its widgets and returns a dialog
 * result. It then opens the dialog through ShowKonfig or the main window's Akce_Konfig and checks
 * the return value, the window's live fields, the settings file's bytes, and what a fresh THlavni
 * built on the same folder reads back. The cases cover Ok's enabling, clamping of the length edit,
 * the message for a number that is not whole, key order and encoding in the written file, and
 * round trips of captions in any script.
 */
#include "Konfig_f.h"

#include "DBGridModel.h"
#include "Dialogs_fixture.h"
#include "Prvky.h"
#include "../EventWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using namespace dialogtest;

namespace {

// The fixture adds only the grid's column titles, used to check that confirmed captions retitle
// the open data file's columns.
class Konfig : public DialogTest {
protected:
    QStringList gridTitles() const { return window->GridModel->ColumnTitles(); }
};

// The defaults come from the main window's live values. Ok stays disabled until a widget changes,
// and toggling the checkbox is enough to enable it.
TEST_F(Konfig, ShowsTheLiveValuesWithOkDisabledUntilSomethingChanges)
{
    onModal([&](QDialog& d) {
        auto& k = static_cast<TKonfig&>(d);
        EXPECT_EQ(k.windowTitle(), "Konfigurace");
        EXPECT_EQ(k.Edit_MaxDelka->text(), "8");
        EXPECT_EQ(k.MaxDelka->Position(), 8);
        EXPECT_TRUE(k.ChB_PouzeCisla->isChecked());
        EXPECT_EQ(k.Ed_kod->text(), u8("Kód"));
        EXPECT_EQ(k.Ed_pole4->text(), "Pole 4");
        EXPECT_FALSE(k.Tl_Ok->isEnabled());
        k.ChB_PouzeCisla->click();
        EXPECT_TRUE(k.Tl_Ok->isEnabled());
        // Returning Rejected makes ShowKonfig report false, which the check below expects.
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(ShowKonfig(window.get()));
}

TEST_F(Konfig, EnablingRulesOfOk)
{
    onModal([&](QDialog& d) {
        auto& k = static_cast<TKonfig&>(d);
        k.Ed_pole2->setText("X");
        EXPECT_TRUE(k.Tl_Ok->isEnabled());
        // Clearing the length disables Ok even though another field has changed. Typing a digit
        // enables it again.
        k.Edit_MaxDelka->clear();
        EXPECT_FALSE(k.Tl_Ok->isEnabled()) << "an empty length disables Ok";
        QTest::keyClicks(k.Edit_MaxDelka, "7");
        EXPECT_TRUE(k.Tl_Ok->isEnabled());
        k.FormShow();
        // After FormShow runs again, one click up on the up-down leaves the edit at 8 and counts
        // as a change for Ok.
        k.MaxDelka->Click(true);
        EXPECT_TRUE(k.Tl_Ok->isEnabled()) << "a change through the up-down enables Ok";
        EXPECT_EQ(k.Edit_MaxDelka->text(), "8");
        return int(QDialog::Rejected);
    });
    ShowKonfig(window.get());
}

TEST_F(Konfig, LeavingTheLengthClampsWhatItShows)
{
    struct Case {
        const char* typed;
        const char* shown;
        int position;
    };
    // Each case lists what is typed, what the edit shows after leaving it, and the up-down
    // position. "75" is above 50 and shows 50. An empty edit and "0" both become the least length,
    // 1. "12" is in range and is kept.
    const Case cases[] = {{"75", "50", 50}, {"", "1", 1}, {"0", "1", 1}, {"12", "12", 12}};
    for (const Case& c : cases) {
        onModal([&](QDialog& d) {
            auto& k = static_cast<TKonfig&>(d);
            k.Edit_MaxDelka->clear();
            QTest::keyClicks(k.Edit_MaxDelka, QString::fromLatin1(c.typed));
            // The exit check passes for all four texts. Compare
            // TheLengthEditWithATextItsUpDownCannotTake, where "1." and "." fail it.
            EXPECT_TRUE(k.Edit_MaxDelkaExit());
            EXPECT_EQ(k.Edit_MaxDelka->text(), QString::fromLatin1(c.shown)) << c.typed;
            EXPECT_EQ(k.MaxDelka->Position(), c.position) << c.typed;
            return int(QDialog::Rejected);
        });
        ShowKonfig(window.get());
    }
}

TEST_F(Konfig, LeavingTheEditRunsTheCheck)
{
    bool active = true;
    onModal([&](QDialog& d) {
        auto& k = static_cast<TKonfig&>(d);
        // Focus moves raise no leave event unless the dialog is the active window. Where
        // activation fails, the step only rejects.
        k.activateWindow();
        active = QTest::qWaitForWindowActive(&k);
        if (active) {
            k.Edit_MaxDelka->setFocus();
            k.Edit_MaxDelka->setText("75");
            k.Ed_kod->setFocus();
            EXPECT_EQ(k.Edit_MaxDelka->text(), "50");
        }
        return int(QDialog::Rejected);
    });
    ShowKonfig(window.get());
    // The skip comes after ShowKonfig returns, so the dialog has already been closed by the step.
    if (!active)
        GTEST_SKIP() << "no active window on this platform";
}

TEST_F(Konfig, TheLengthEditTakesOnlyDigitsAndTheFullStop)
{
    onModal([&](QDialog& d) {
        auto& k = static_cast<TKonfig&>(d);
        k.Edit_MaxDelka->clear();
        // Of "a1-." only the digit and the full stop are kept. The two refused keys each beep,
        // which gives the count of 2 checked below.
        QTest::keyClicks(k.Edit_MaxDelka, "a1-.");
        EXPECT_EQ(k.Edit_MaxDelka->text(), "1.");
        return int(QDialog::Rejected);
    });
    ShowKonfig(window.get());
    EXPECT_EQ(beeps(), 2);
}

TEST_F(Konfig, ANumberThatIsNotWholeKeepsTheDialogOpenAndTheLastPosition)
{
    // The answer is queued before the dialog opens, so the conversion message box closes at once
    // and is recorded.
    ui.AnswerMessage(plat::IDOK);
    onModal([&](QDialog& d) {
        auto& k = static_cast<TKonfig&>(d);
        k.Edit_MaxDelka->setText("1.");
        k.Tl_Ok->click();
        EXPECT_TRUE(k.isVisible()) << "the dialog stays open";
        // A text that is no whole number leaves the up-down at its last valid position, 8. The
        // window's MaxDelka also stays 8.
        EXPECT_EQ(k.MaxDelka->Position(), 8);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(ShowKonfig(window.get()));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0], "'1.' is not a valid integer value.");
    EXPECT_EQ(window->MaxDelka, 8);
}

TEST_F(Konfig, OkStoresWhatTheEditShows)
{
    // The up-down follows a typed number; a value out of range is clamped
    // when Ok is pressed, not kept at the last in-range value.
    onModal([&](QDialog& d) {
        auto& k = static_cast<TKonfig&>(d);
        // "99" lies above the range, so Ok stores 50, the clamped value the edit then shows.
        k.Edit_MaxDelka->setText("99");
        k.Tl_Ok->click();
        // Returning the dialog's own result lets ShowKonfig report whether Ok really accepted.
        return k.result();
    });
    ASSERT_TRUE(ShowKonfig(window.get()));
    EXPECT_EQ(window->MaxDelka, 50);
}

TEST_F(Konfig, ConfirmingWritesTheSectionAndRetitlesTheGrid)
{
    // A data file must be open so the grid has columns whose titles can be checked.
    newFile();
    onModal([&](QDialog& d) {
        auto& k = static_cast<TKonfig&>(d);
        k.Edit_MaxDelka->setText("13");
        k.ChB_PouzeCisla->click();
        k.Ed_kod->setText(u8("Číslo účtu"));
        k.Ed_pole3->setText(u8("Město"));
        k.Tl_Ok->click();
        return k.result();
    });
    ASSERT_TRUE(ShowKonfig(window.get()));
    EXPECT_EQ(window->MaxDelka, 13);
    EXPECT_FALSE(window->PouzeCisla);
    EXPECT_EQ(window->Popiska_kod, u8("Číslo účtu"));
    // The first title, "č.", is fixed. The code caption and the four field captions follow it.
    EXPECT_EQ(gridTitles(), (QStringList{u8("č."), u8("Číslo účtu"), "Pole 1", "Pole 2", u8("Město"), "Pole 4"}));

    // The file: the seven keys in order, in code page 1250.
    const QByteArray bytes = readAll(ini());
    // PouzeCisla is written as 0 because the checkbox was clicked off. The keys are separated by
    // CRLF, and the captions are written as code page 1250 bytes.
    const QByteArray expected = "[Nastaveni]\r\nMaxDelka=13\r\nPouzeCisla=0\r\nPopiska_kod=\xc8\xedslo \xfa\xe8tu\r\n"
                                "Popiska_pole1=Pole 1\r\nPopiska_pole2=Pole 2\r\nPopiska_pole3=M\xecsto\r\n"
                                "Popiska_pole4=Pole 4\r\n";
    EXPECT_EQ(bytes, expected);

    // The program reads it back at its next start.
    window.reset();
    THlavni next(dir.path());
    EXPECT_EQ(next.MaxDelka, 13);
    EXPECT_FALSE(next.PouzeCisla);
    EXPECT_EQ(next.Popiska_kod, u8("Číslo účtu"));
    EXPECT_EQ(next.Popiska_pole3, u8("Město"));
    EXPECT_EQ(next.Popiska_pole4, "Pole 4");
}

TEST_F(Konfig, TheFirstWriteMovesTheSettingsBesideTheProgramIntoTheUsersFolder)
{
    // The old file has a foreign section and only two keys of Nastaveni. Both must survive in the
    // user's copy.
    const QByteArray old = "[Generator]\r\nPrefix=X-\r\n[Nastaveni]\r\nMaxDelka=12\r\nPopiska_pole1=Cena\r\n";
    ASSERT_TRUE(writeAll(iniBeside(), old));
    window = std::make_unique<THlavni>(dir.path());
    // The file beside the program is read while the user's folder has no settings file.
    EXPECT_EQ(window->MaxDelka, 12) << "read from beside the program while the user has none";
    onModal([&](QDialog& d) {
        auto& k = static_cast<TKonfig&>(d);
        k.Edit_MaxDelka->setText("14");
        k.Tl_Ok->click();
        return k.result();
    });
    ASSERT_TRUE(ShowKonfig(window.get()));
    EXPECT_EQ(readAll(iniBeside()), old) << "the program's folder is not written";
    // Keys already present keep their places, MaxDelka then Popiska_pole1. The other five are
    // appended after them, and the Generator section is kept unchanged in front.
    EXPECT_EQ(readAll(ini()), QByteArray("[Generator]\r\nPrefix=X-\r\n[Nastaveni]\r\nMaxDelka=14\r\n"
                                         "Popiska_pole1=Cena\r\nPouzeCisla=1\r\nPopiska_kod=K\xf3" "d\r\n"
                                         "Popiska_pole2=Pole 2\r\nPopiska_pole3=Pole 3\r\nPopiska_pole4=Pole 4\r\n"));
    window.reset();
    THlavni next(dir.path());
    EXPECT_EQ(next.MaxDelka, 14);
    EXPECT_EQ(next.Popiska_pole1, "Cena");
}

TEST_F(Konfig, PythonsConfigparserReadsTheFile)
{
    // The test runs only where python3 exists at this fixed path.
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "python3 is not installed";
    onModal([&](QDialog& d) {
        auto& k = static_cast<TKonfig&>(d);
        k.Edit_MaxDelka->setText("20");
        k.Ed_pole1->setText(u8("Šířka"));
        k.Tl_Ok->click();
        return k.result();
    });
    ASSERT_TRUE(ShowKonfig(window.get()));
    QProcess python;
    // configparser reads the file as cp1250 with interpolation off and prints five values joined
    // by "|" as UTF-8. A read error would show in the exit code and stderr.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import configparser,sys\n"
                                 "c=configparser.ConfigParser(interpolation=None)\n"
                                 "c.read(sys.argv[1],encoding='cp1250')\n"
                                 "s=c['Nastaveni']\n"
                                 "sys.stdout.buffer.write('|'.join([s['MaxDelka'],s['PouzeCisla'],s['Popiska_kod'],"
                                 "s['Popiska_pole1'],s['Popiska_pole4']]).encode('utf-8'))"),
                  ini()});
    // -1 waits for the process with no timeout.
    ASSERT_TRUE(python.waitForFinished(-1));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()), u8("20|1|Kód|Šířka|Pole 4"));
}

TEST_F(Konfig, CancellingLeavesFileAndValuesUntouched)
{
    ASSERT_TRUE(writeAll(ini(), "[Nastaveni]\r\nMaxDelka=12\r\n"));
    window = std::make_unique<THlavni>(dir.path());
    onModal([&](QDialog& d) {
        auto& k = static_cast<TKonfig&>(d);
        k.Edit_MaxDelka->setText("30");
        k.Ed_kod->setText("Jinak");
        // Storno rejects the dialog, so neither the window's fields nor the file may change.
        k.Tl_Storno->click();
        return k.result();
    });
    EXPECT_FALSE(ShowKonfig(window.get()));
    EXPECT_EQ(window->MaxDelka, 12);
    EXPECT_EQ(window->Popiska_kod, u8("Kód"));
    EXPECT_EQ(readAll(ini()), QByteArray("[Nastaveni]\r\nMaxDelka=12\r\n"));
}

// Captions whose code page 1250 bytes happen to form valid UTF-8 ("ÝŠ" is
// DD 8A) come back from the settings file at the next start as they were
// confirmed; a settings file a text editor saved as UTF-8 with its mark is
// read as UTF-8.
TEST_F(Konfig, CaptionsComeBackFromTheSettingsFileAsCodePage1250)
{
    onModal([&](QDialog& d) {
        auto& k = static_cast<TKonfig&>(d);
        k.Ed_kod->setText(u8("VÝŠKA"));
        k.Ed_pole1->setText(u8("ČŠ"));
        k.Ed_pole2->setText(u8("ÚŤ"));
        k.Ed_pole3->setText(u8("éšť"));
        k.Tl_Ok->click();
        return k.result();
    });
    // Triggering the menu action goes through the same path a user takes, rather than calling
    // ShowKonfig directly.
    window->Akce_Konfig->trigger();
    const QByteArray bytes = readAll(ini());
    // The file must hold code page 1250 bytes even though the whole file also decodes as UTF-8.
    // Reading it back must therefore not pick UTF-8 merely because the bytes are valid.
    ASSERT_TRUE(bytes.contains("Popiska_kod=V\xDD\x8A" "KA\r\n")) << bytes.toHex().toStdString();
    ASSERT_TRUE(QByteArrayView(bytes).isValidUtf8());

    // The next start.
    window = std::make_unique<THlavni>(dir.path());
    window->show();
    EXPECT_EQ(window->Popiska_kod, u8("VÝŠKA"));
    newFile();
    EXPECT_EQ(gridTitles(), (QStringList{u8("č."), u8("VÝŠKA"), u8("ČŠ"), u8("ÚŤ"), u8("éšť"), "Pole 4"}));

    // With the UTF-8 byte order mark in front, the same kind of file is read as UTF-8.
    ASSERT_TRUE(writeAll(ini(), "\xEF\xBB\xBF[Nastaveni]\r\nPopiska_kod=" + u8("Výška").toUtf8() + "\r\n"));
    window = std::make_unique<THlavni>(dir.path());
    EXPECT_EQ(window->Popiska_kod, u8("Výška"));
}

// Captions in letters that code page 1250 lacks, typed in "Konfigurace"
// and confirmed, come back as they were typed when the program starts again.
TEST_F(Konfig, CaptionsOutsideCodePage1250ComeBackAfterARestart)
{
    onModal([&](QDialog& d) {
        auto& k = static_cast<TKonfig&>(d);
        k.Ed_pole1->clear();
        // typeText enters the Cyrillic and CJK captions through the edit, so the text a user types
        // is what gets stored.
        typeText(k.Ed_pole1, u8("Код товара"));
        k.Ed_pole2->clear();
        typeText(k.Ed_pole2, u8("数量 ✓"));
        EXPECT_EQ(k.Ed_pole1->text(), u8("Код товара"));
        k.Tl_Ok->click();
        return k.result();
    });
    window->Akce_Konfig->trigger();

    // The next start.
    window = std::make_unique<THlavni>(dir.path());
    window->show();
    EXPECT_EQ(window->Popiska_pole1, u8("Код товара"));
    EXPECT_EQ(window->Popiska_pole2, u8("数量 ✓"));
    newFile();
    EXPECT_EQ(gridTitles(), (QStringList{u8("č."), u8("Kód"), u8("Код товара"), u8("数量 ✓"), "Pole 3", "Pole 4"}));
    // On reopening, the dialog loads the restored captions into its edits.
    onModal([&](QDialog& d) {
        auto& k = static_cast<TKonfig&>(d);
        EXPECT_EQ(k.Ed_pole1->text(), u8("Код товара"));
        EXPECT_EQ(k.Ed_pole2->text(), u8("数量 ✓"));
        return int(QDialog::Rejected);
    });
    window->Akce_Konfig->trigger();
}

// Every caption comes back after a restart as it was confirmed, whatever
// its letters: Czech ones (code page 1250, as the file always was), ones
// that code page lacks, and a character beyond the basic plane.
TEST_F(Konfig, EveryCaptionComesBackAfterARestartWhateverItsLetters)
{
    struct Case {
        const char* name;
        QString text;
        bool codePage1250;
    };
    const Case cases[] = {
        {"Czech", u8("Šířka účtu"), true},
        {"Cyrillic", u8("Код"), false},
        {"CJK and a mark", u8("数量 ✓"), false},
        {"beyond the BMP", QStringLiteral(u"Klíč \U0001D11E"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList captions;
        // Each caption gets an index suffix, 0 to 4, so a swapped field would be noticed.
        for (int i = 0; i < 5; ++i)
            captions << c.text + QString::number(i);
        onModal([&](QDialog& d) {
            auto& k = static_cast<TKonfig&>(d);
            QLineEdit* edits[] = {k.Ed_kod, k.Ed_pole1, k.Ed_pole2, k.Ed_pole3, k.Ed_pole4};
            for (int i = 0; i < 5; ++i) {
                edits[i]->clear();
                typeText(edits[i], captions[i]);
            }
            k.Tl_Ok->click();
            return k.result();
        });
        window->Akce_Konfig->trigger();
        // The mark appears exactly when some caption is outside code page 1250. A Czech-only file
        // is written without it, as before.
        EXPECT_EQ(readAll(ini()).startsWith("\xEF\xBB\xBF"), !c.codePage1250);

        window = std::make_unique<THlavni>(dir.path());
        window->show();
        EXPECT_EQ((QStringList{window->Popiska_kod, window->Popiska_pole1, window->Popiska_pole2,
                               window->Popiska_pole3, window->Popiska_pole4}),
                  captions);
        // Each case opens its own data file, named from the case's index, for example data2.xml
        // for the third case.
        newFile(("data" + std::to_string(&c - cases) + ".xml").c_str());
        EXPECT_EQ(gridTitles(), QStringList{u8("č.")} + captions);
        // Closing the data file lets the next case start from a clean grid.
        window->Akce_Zavrit->trigger();
    }
}

// Each text its up-down cannot take in the length edit, as its own check
// has it: leaving the edit clamps a number and makes nothing the least
// length, while a text that is no whole number keeps the dialog open with
// the conversion message and the last valid length; Ok runs the same
// check, and an empty length leaves Ok disabled.
TEST_F(Konfig, TheLengthEditWithATextItsUpDownCannotTake)
{
    struct Case {
        const char* typed;
        const char* message; // empty: the check passes
        int leftAt;          // the length after leaving the edit
        int okAt;            // the length after a click on Ok
        bool confirmed;      // Ok closed the dialog
    };
    // Trace for "": leaving the edit gives the least length, 1. Ok gives 8, because an empty
    // length keeps Ok disabled and the click does nothing. Trace for "99": both ways give 50, and
    // only Ok confirms.
    const Case cases[] = {
        {"1.", "'1.' is not a valid integer value.", 8, 8, false},
        {".", "'.' is not a valid integer value.", 8, 8, false},
        {"", "", 1, 8, false},
        {"99", "", 50, 50, true},
    };
    for (const Case& c : cases) {
        for (const bool ok : {false, true}) {
            SCOPED_TRACE(std::string(c.typed) + (ok ? " / Ok" : " / leaving"));
            // The message count taken beforehand limits the comparison to this run's messages.
            const qsizetype before = messages().size();
            // A box is answered only for texts expected to raise the conversion message. Any other
            // box would stay unanswered.
            if (*c.message)
                ui.AnswerMessage(plat::IDOK);
            int position = -1;
            onModal([&](QDialog& d) {
                auto& k = static_cast<TKonfig&>(d);
                // The changed caption enables Ok apart from the length, so Ok's state depends only
                // on the typed length.
                k.Ed_kod->setText(u8("změna"));
                k.Edit_MaxDelka->setText(QString::fromLatin1(c.typed));
                if (ok) {
                    k.Tl_Ok->click();
                } else {
                    // The dialog must be active and the focus must really arrive in the edit and
                    // then leave it. Only then does the exit check run.
                    plat::ActivateWindow(&k);
                    k.Edit_MaxDelka->setFocus();
                    EXPECT_TRUE(test::eventsUntil([&] { return QApplication::focusWidget() == k.Edit_MaxDelka; }));
                    k.Ed_kod->setFocus();
                    EXPECT_TRUE(test::eventsUntil([&] { return QApplication::focusWidget() != k.Edit_MaxDelka; }));
                }
                // The position is read before any reset, so the check sees the state right after
                // leaving or Ok.
                position = k.MaxDelka->Position();
                if (k.result() == QDialog::Accepted)
                    return int(QDialog::Accepted);
                // Closed with Storno, with a length the closing leaves alone.
                k.Edit_MaxDelka->setText(QStringLiteral("8"));
                return int(QDialog::Rejected);
            });
            const bool confirmed = ShowKonfig(window.get());
            EXPECT_EQ(messages().mid(before), *c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{});
            EXPECT_EQ(position, ok ? c.okAt : c.leftAt);
            EXPECT_EQ(confirmed, ok && c.confirmed);
            // MaxDelka changes only when Ok closed the dialog, and then takes the Ok value.
            EXPECT_EQ(window->MaxDelka, confirmed ? c.okAt : 8);
            // Restoring 8 gives each case and each way the same starting length.
            window->MaxDelka = 8;
        }
    }
}

} // namespace
