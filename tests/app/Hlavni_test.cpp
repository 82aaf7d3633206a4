/*
 * Tests of the main window THlavni. Each test gets a fresh window whose program folder is a
 * temporary directory, with XDG_CONFIG_HOME pointed into that directory. Every message box, file
 * prompt, input query, clipboard and browser call goes through ScriptedServices `ui`. A test
 * queues its answers (AnswerFile, AnswerMessage, AnswerInput, Cancel) before triggering the
 * command that will ask, then reads the recorded calls back through CallsOf. Tests drive the
 * window by triggering its named actions and by appending records straight into ClientDataSet1,
 * then compare enabled actions, status labels, bytes on disk and message texts. TearDown destroys
 * the window and then expects ui.Unexpected() to be empty.
 */
#include "Hlavni_f.h"

#include "ClientDataSet.h"
#include "DBGridModel.h"
#include "Dialogs_fixture.h"
#include "Dialogy.h"
#include "Exceptions.h"
#include "Modal.h"
#include "CupsSandbox.h"
#include "Printers.h"
#include "ScriptedServices.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>
#include <optional>

using namespace plat;

namespace {

using dialogtest::readAll;
using dialogtest::u8;

// Writes a file, making its folder first.
void writeFile(const QString& path, const QByteArray& bytes)
{
    // The folder is made first, so paths such as config/sorvamet/Sorvamet.ini can be written into
    // a fresh temporary directory. A failed ASSERT in this void helper returns only from the
    // helper; the calling test goes on with the failure recorded.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The number of bytes written is compared with the size, so a short write fails here and not
    // later, when the file is read.
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every name begins with "Akce_", five characters that enabled() and withAlways() strip with
// mid(5). The order of this table is the order of their results, so the two can be compared as
// lists.
const char* const kAllActions[] = {
    "Akce_Novy", "Akce_Otevrit", "Akce_UlozitSoubor", "Akce_UlozitJako", "Akce_ImportDat",
    "Akce_VlozeniDatExcel", "Akce_Zavrit", "Akce_Sestavy", "Akce_Konec", "Akce_Kopirovat",
    "Akce_KopirovatZaznam", "Akce_HledatZaznam", "Akce_HledatZaznamDalsi", "Akce_PrejitNaZaznam", "Akce_Filtr",
    "Akce_ZrusitFiltr", "Akce_NovyZaznam", "Akce_EditZaznamu", "Akce_OdstranitZaznam", "Akce_Generator",
    "Akce_PrvniZaznam", "Akce_PredchazejiciZaznam", "Akce_NasledujiciZaznam", "Akce_PosledniZaznam",
    "Akce_Konfig", "Akce_Domu", "Akce_Napoveda", "Akce_FR", "Akce_OProgramu",
};

// The members are built in declaration order, so `ui` exists before `use` takes it. They are
// destroyed in reverse order, so the window goes first, while the scripted services and the
// temporary folder still exist.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory is checked before any path is taken from it. configHome is emplaced only
        // after this check, which is why it is held in an optional.
        ASSERT_TRUE(dir.isValid());
        // The variable is set before THlavni is constructed, so the window looks for the user's
        // settings under dir/config. The test of the user's settings file writes
        // config/sorvamet/Sorvamet.ini there.
        configHome.emplace("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        // The temporary folder serves as the program's folder. The window then reports
        // AdresarProgramu as this path with a trailing '/', and it reads the Sorvamet.ini placed
        // here.
        window = std::make_unique<THlavni>(dir.path());
        window->show();
    }
    void TearDown() override
    {
        // The window is reset before the check, so anything its destruction asks of `ui` is
        // counted in Unexpected().
        window.reset();
        EXPECT_TRUE(ui.Unexpected().isEmpty()) << ui.Unexpected().join(u'\n').toStdString();
    }
    QAction* action(const char* name) const
    {
        auto* a = window->findChild<QAction*>(QString::fromLatin1(name));
        // EXPECT rather than ASSERT, so the failure message names the missing action and the test
        // goes on.
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    void trigger(const char* name) { action(name)->trigger(); }
    // Queues the "OK" of information boxes the next command shows.
    void ok(int boxes = 1)
    {
        // Each IDOK answers exactly one box, so `boxes` must equal the number of information boxes
        // the next command shows.
        for (int i = 0; i < boxes; ++i)
            ui.AnswerMessage(IDOK);
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString label(const char* name) const
    {
        // The label is looked up by object name, for example "CisloZaznamu" (record number),
        // "ParametrFiltru" or "OtevrenySoubor".
        return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    // The actions enabled now, in table order.
    QStringList enabled() const
    {
        QStringList on;
        // Walking kAllActions rather than the window's children fixes the order. For example, a
        // disabled "Akce_Novy" is left out, and an enabled one adds "Novy".
        for (const char* name : kAllActions)
            if (window->findChild<QAction*>(QString::fromLatin1(name))->isEnabled())
                on << QString::fromLatin1(name).mid(5);
        return on;
    }
    // An empty data file whose name is so long that no temporary file can
    // be made beside it: it can be read but not written again.
    QString tooLongToRewrite() const
    {
        // The name is 250 'l' characters plus ".xml", 254 in all. Writing this file back is
        // expected to fail with the cause "název je příliš dlouhý".
        const QString file = dir.filePath(QString(250, u'l') + QStringLiteral(".xml"));
        // A table without a parent takes the record table's field definitions and is saved empty,
        // so the file opens as a valid data file with zero records.
        TClientDataSet t(nullptr);
        t.FieldDefs() = TClientDataSet::RecordTableDefs();
        t.CreateDataSet();
        t.SaveToFile(file);
        return file;
    }
    void newFile(const QString& file)
    {
        // The file name is queued before the trigger, because "Nový soubor" asks for it in a save
        // dialog.
        ui.AnswerFile({file});
        trigger("Akce_Novy");
    }
    void openFile(const QString& file)
    {
        ui.AnswerFile({file});
        trigger("Akce_Otevrit");
    }
    void addRecord(const QString& code, const QString& pole1 = {})
    {
        // Appending and posting straight on the dataset bypasses the record dialog; pole1 is set
        // to an empty string when not given.
        TClientDataSet& t = *window->ClientDataSet1;
        t.Append();
        t.FieldByName(QStringLiteral("kod")).SetAsString(code);
        t.FieldByName(QStringLiteral("pole1")).SetAsString(pole1);
        t.Post();
    }
    QStringList messages() const
    {
        // The texts come in call order, so back() is the latest box and the size before a command
        // gives the index of its first box.
        QStringList texts;
        for (const ServiceCall& c : ui.CallsOf(QStringLiteral("MessageBox")))
            texts << c.text;
        return texts;
    }

    ScriptedServices ui;
    ScopedServices use{ui};
    QTemporaryDir dir;
    std::optional<ScopedEnv> configHome;
    std::unique_ptr<THlavni> window;
};

// The actions enabled in every state these tests check: with no table, with an open table, and
// after closing.
const QStringList kAlways = {"Konec", "Konfig", "Domu", "Napoveda", "FR", "OProgramu"};

QStringList withAlways(QStringList names)
{
    // The result is built in kAllActions order and not in the order of `names`. For example,
    // {"Novy", "Otevrit"} gives Novy, Otevrit, Konec, Konfig, Domu, Napoveda, FR, OProgramu.
    QStringList all;
    for (const char* n : kAllActions) {
        const QString s = QString::fromLatin1(n).mid(5);
        if (names.contains(s) || kAlways.contains(s))
            all << s;
    }
    return all;
}

} // namespace

TEST_F(MainWindow, StartsWithNoTableAndTheDefaultSettings)
{
    EXPECT_EQ(window->objectName(), "Hlavni");
    EXPECT_EQ(window->windowTitle(), "Sorvamet Pro");
    // The global Hlavni points at the fixture's window.
    EXPECT_EQ(Hlavni, window.get());
    // With no table open, only creating and opening a file join the actions that are always on.
    EXPECT_EQ(enabled(), withAlways({"Novy", "Otevrit"}));
    EXPECT_EQ(label("CisloZaznamu"), "0");
    EXPECT_EQ(label("ParametrFiltru"), u8("Filtr : není zadán"));
    EXPECT_EQ(label("OtevrenySoubor"), u8("není otevřen"));
    EXPECT_EQ(window->MaxDelka, 8);
    EXPECT_TRUE(window->PouzeCisla);
    EXPECT_EQ(window->Popiska_kod, u8("Kód"));
    EXPECT_EQ(window->Popiska_pole4, "Pole 4");
    EXPECT_EQ(window->AdresarProgramu, dir.path() + u'/');
    // With no table open, NazevPole(1) yields an empty string.
    EXPECT_EQ(window->NazevPole(1), QString());
}

TEST_F(MainWindow, ReadsTheSettingsFileBesideTheProgram)
{
    // The lines end in CRLF. PouzeCisla=0 turns the default true into false, and keys left out of
    // the file, such as Popiska_pole1, keep their defaults.
    writeFile(path("Sorvamet.ini"),
              "[Nastaveni]\r\nMaxDelka=13\r\nPouzeCisla=0\r\nPopiska_kod=EAN\r\nPopiska_pole2=N\xE1zev\r\n");
    THlavni other(dir.path());
    EXPECT_EQ(other.MaxDelka, 13);
    EXPECT_FALSE(other.PouzeCisla);
    EXPECT_EQ(other.Popiska_kod, "EAN");
    EXPECT_EQ(other.Popiska_pole1, "Pole 1");
    EXPECT_EQ(other.Popiska_pole2, u8("Název"));
    // Hlavni is pointed back at the fixture's window before the local `other` is destroyed at the
    // end of the test.
    Hlavni = window.get();
}

TEST_F(MainWindow, TheUsersSettingsFileWinsOverTheOneBesideTheProgram)
{
    // The file beside the program sets Popiska_kod, but the user's file does not. The user's file
    // is still taken whole, so Popiska_kod keeps its default.
    writeFile(path("Sorvamet.ini"), "[Nastaveni]\r\nMaxDelka=13\r\nPopiska_kod=EAN\r\n");
    writeFile(path("config/sorvamet/Sorvamet.ini"), "[Nastaveni]\r\nMaxDelka=21\r\n");
    THlavni other(dir.path());
    EXPECT_EQ(other.MaxDelka, 21);
    EXPECT_EQ(other.Popiska_kod, u8("Kód")) << "nothing is taken from the file beside the program";
    Hlavni = window.get();
}

TEST_F(MainWindow, ActionsCarryTheirCaptionsShortcutsAndMenus)
{
    struct Case {
        const char* name;
        const char* caption;
        const char* shortcut;
        const char* hint;
    };
    const Case cases[] = {
        {"Akce_Novy", "Nový soubor", "Ctrl+N", "Vytvořit nový soubor"},
        {"Akce_UlozitJako", "Uložit jako...", "Ctrl+Shift+S", "Uložit soubor jako..."},
        {"Akce_Konec", "Konec", "Ctrl+Q", "Ukončení programu"},
        {"Akce_KopirovatZaznam", "Kopírovat text záznamu", "Ctrl+Shift+C", "Kopírovat text celého záznamu do schránky"},
        {"Akce_HledatZaznamDalsi", "Hledat další", "F3", "Hledat další"},
        {"Akce_NovyZaznam", "Nový záznam", "Ins", "Nový záznam"},
        {"Akce_EditZaznamu", "Editovat záznam", "Shift+Ins", "Editovat záznam"},
        {"Akce_OdstranitZaznam", "Odstranit záznam", "Shift+Del", "Odstranit záznam"},
        {"Akce_Napoveda", "Nápověda (on-line)", "F1", "Nápověda"},
        {"Akce_FR", "Dokumentace k tiskovému modulu  (on-line)", "", nullptr},
    };
    for (const Case& c : cases) {
        QAction* a = action(c.name);
        // Captions are compared as UTF-8 text. An empty shortcut string compares against an empty
        // QKeySequence, and a null hint means the "hint" property reads as an empty string.
        EXPECT_EQ(a->text(), u8(c.caption)) << c.name;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(c.shortcut))) << c.name;
        EXPECT_EQ(a->property("hint").toString(), c.hint ? u8(c.hint) : QString()) << c.name;
    }
    QStringList menus;
    for (QAction* m : window->menuBar()->actions())
        menus << m->text().remove(u'&');
    EXPECT_EQ(menus, (QStringList{"Soubor", u8("Úpravy"), "Data", u8("Nástroje"), u8("Nápověda")}));
    QStringList soubor;
    for (QAction* a : window->menuBar()->actions()[0]->menu()->actions())
        soubor << (a->isSeparator() ? QStringLiteral("-") : a->objectName().mid(5));
    EXPECT_EQ(soubor, (QStringList{"Novy", "Otevrit", "-", "UlozitSoubor", "UlozitJako", "ImportDat",
                                   "VlozeniDatExcel", "-", "Zavrit", "-", "Sestavy", "-", "Konec"}));
    QStringList toolbar;
    for (QAction* a : window->ToolBar1->actions())
        toolbar << (a->isSeparator() ? QStringLiteral("-") : a->objectName().mid(5));
    EXPECT_EQ(toolbar.join(u' '),
              "Konec - Novy Otevrit UlozitSoubor Zavrit - Sestavy - Kopirovat HledatZaznam - Filtr ZrusitFiltr - "
              "NovyZaznam EditZaznamu OdstranitZaznam - Generator - PrvniZaznam PredchazejiciZaznam "
              "NasledujiciZaznam PosledniZaznam - Konfig - Napoveda");
}

TEST_F(MainWindow, NewFileAddSaveCloseReopenGivesTheGoldenFile)
{
    // The name has no extension, and the test expects the file to be created as kody.xml.
    newFile(path("kody")); // no extension: ".xml" is added
    const QString file = path("kody.xml");
    ASSERT_TRUE(QFile::exists(file));
    // The new empty file must match the golden file byte for byte, not just parse the same.
    EXPECT_EQ(readAll(file), readAll(QStringLiteral(SORVAMET_TEST_DATA "/new_empty.xml")));
    EXPECT_EQ(label("OtevrenySoubor"), file);
    EXPECT_EQ(label("CisloZaznamu"), "0 z 0");
    EXPECT_EQ(ui.CallsOf(QStringLiteral("SaveDialog"))[0].caption, u8("Nový soubor"));
    EXPECT_EQ(ui.CallsOf(QStringLiteral("SaveDialog"))[0].details[0], u8("Databáze pro čárové kódy (*.xml)|*.xml"));

    // The second record holds XML special characters, a tab, a CRLF, a backslash and quotes. The
    // golden file two_records.xml pins down how each is written.
    addRecord(QStringLiteral("123"), QStringLiteral("Praha"));
    TClientDataSet& t = *window->ClientDataSet1;
    t.Append();
    t.FieldByName(QStringLiteral("kod")).SetAsString(u8("A<B&\"C\""));
    t.FieldByName(QStringLiteral("pole1")).SetAsString(u8("Žluťoučký kůň úpěl ďábelské ódy"));
    t.FieldByName(QStringLiteral("pole2")).SetAsString(QStringLiteral("tab\there"));
    t.FieldByName(QStringLiteral("pole3")).SetAsString(QStringLiteral("line1\r\nline2"));
    t.FieldByName(QStringLiteral("pole4")).SetAsString(QStringLiteral("back\\slash 'x' >"));
    t.Post();
    addRecord(QStringLiteral("third"));
    // IDYES answers the delete question; it removes the current record, "third", so two of three
    // records remain.
    ui.AnswerMessage(IDYES);
    trigger("Akce_OdstranitZaznam");
    EXPECT_EQ(label("CisloZaznamu"), "2 z 2");
    EXPECT_TRUE(action("Akce_UlozitSoubor")->isEnabled());
    trigger("Akce_UlozitSoubor");
    // A save clears the changed state, so "Uložit soubor" is disabled until the next change.
    EXPECT_FALSE(action("Akce_UlozitSoubor")->isEnabled());
    EXPECT_EQ(readAll(file), readAll(QStringLiteral(SORVAMET_TEST_DATA "/two_records.xml")));

    trigger("Akce_Zavrit");
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(label("OtevrenySoubor"), u8("není otevřen"));
    openFile(file);
    EXPECT_EQ(t.RecordCount(), 2);
    // RecordText takes a 0-based row and a column in which 0 is id, 1 is kod and 3 is pole2, so
    // (1, 1) is the second record's code.
    EXPECT_EQ(t.RecordText(1, 1), u8("A<B&\"C\""));
    EXPECT_EQ(t.RecordText(1, 3), QStringLiteral("tab\there"));
    addRecord(QStringLiteral("next"));
    // The ids 1, 2 and 3 were given before "third" was deleted. The next id is 4, not 3, so the
    // counter survived the save and the reopen.
    EXPECT_EQ(t.FieldByName(QStringLiteral("id")).AsInteger(), 4);
}

// The data file keeps every text of a record, whatever its letters: saved,
// the program started again and the file opened, each comes back.
TEST_F(MainWindow, TheDataFileKeepsEveryTextAcrossARestart)
{
    // The last text has a character outside the Basic Multilingual Plane, stored in QString as a
    // surrogate pair.
    const QStringList texts = {u8("Čára účtu"), u8("Код товара"), u8("数量 ✓"),
                               QStringLiteral(u"Klíč \U0001D11E")};
    const QString file = path("texty.xml");
    newFile(file);
    for (const QString& text : texts)
        addRecord(text, text + QStringLiteral(" 1"));
    trigger("Akce_UlozitSoubor");

    // A new THlavni replaces the fixture's window, so the file is read by a window that never held
    // these records.
    window = std::make_unique<THlavni>(dir.path());
    window->show();
    openFile(file);
    const TClientDataSet& t = *window->ClientDataSet1;
    ASSERT_EQ(t.RecordCount(), int(texts.size()));
    for (int r = 0; r < t.RecordCount(); ++r) {
        EXPECT_EQ(t.RecordText(r, 1), texts[r]);
        EXPECT_EQ(t.RecordText(r, 2), texts[r] + QStringLiteral(" 1"));
    }
}

TEST_F(MainWindow, NewFileRejectsOtherExtensionsAndAsksBeforeOverwriting)
{
    // "a.XML" is refused as well, so the ".xml" check is case-sensitive. Each refusal shows one
    // box, which ok() answers.
    for (const char* name : {"a.XML", "a.txt"}) {
        ok();
        newFile(path(name));
        EXPECT_FALSE(window->ClientDataSet1->Active()) << name;
        EXPECT_FALSE(QFile::exists(path(name))) << name;
    }
    EXPECT_EQ(messages(), QStringList(2, u8("Chybně zadané jméno souboru.")));

    QFile existing(path("b.xml"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    // IDNO at the overwrite warning leaves the existing file's bytes untouched.
    ui.AnswerMessage(IDNO);
    newFile(path("b.xml"));
    EXPECT_EQ(readAll(path("b.xml")), "keep");
    const ServiceCall ask = ui.CallsOf(QStringLiteral("MessageBox")).back();
    EXPECT_EQ(ask.caption, u8("Varování"));
    EXPECT_EQ(ask.buttons, (QStringList{"Yes", "No*"}));

    ui.AnswerMessage(IDYES);
    newFile(path("b.xml"));
    EXPECT_TRUE(window->ClientDataSet1->Active());
    EXPECT_TRUE(readAll(path("b.xml")).startsWith("<?xml"));

    // Cancelling the save dialog makes "Nový soubor" do nothing. It was preceded by closing b.xml,
    // so no table stays open.
    ui.Cancel(QStringLiteral("SaveDialog"));
    trigger("Akce_Zavrit");
    trigger("Akce_Novy"); // cancelled: nothing happens
    EXPECT_FALSE(window->ClientDataSet1->Active());
}

TEST_F(MainWindow, EnabledStateFollowsOpenChangeSaveDeleteAndClose)
{
    newFile(path("s.xml"));
    const QStringList openEmpty = withAlways({"UlozitJako", "ImportDat", "VlozeniDatExcel", "Zavrit", "Sestavy",
                                              "Kopirovat", "KopirovatZaznam", "HledatZaznam", "PrejitNaZaznam",
                                              "Filtr", "ZrusitFiltr", "NovyZaznam", "Generator"});
    EXPECT_EQ(enabled(), openEmpty);
    EXPECT_EQ(label("CisloZaznamu"), "0 z 0");

    for (const char* c : {"1", "2", "3", "4", "5"})
        addRecord(QString::fromLatin1(c));
    QStringList changed = openEmpty;
    // Appending leaves the fifth of five records current, so only the backward moves are on; the
    // forward ones turn on once the first record is current.
    changed << "UlozitSoubor" << "EditZaznamu" << "OdstranitZaznam" << "PrvniZaznam" << "PredchazejiciZaznam";
    EXPECT_EQ(enabled(), withAlways(changed)); // on the fifth of five
    EXPECT_EQ(label("CisloZaznamu"), "5 z 5");

    trigger("Akce_PrvniZaznam");
    QStringList onFirst = openEmpty;
    onFirst << "UlozitSoubor" << "EditZaznamu" << "OdstranitZaznam" << "NasledujiciZaznam" << "PosledniZaznam";
    EXPECT_EQ(enabled(), withAlways(onFirst));
    EXPECT_EQ(label("CisloZaznamu"), "1 z 5");

    trigger("Akce_UlozitSoubor");
    onFirst.removeAll(QStringLiteral("UlozitSoubor"));
    EXPECT_EQ(enabled(), withAlways(onFirst));

    ui.AnswerMessage(IDYES);
    // The delete question is answered with IDYES; the deletion marks the table as changed again.
    trigger("Akce_OdstranitZaznam"); // a delete is a change: saving is offered again
    onFirst << "UlozitSoubor";
    EXPECT_EQ(enabled(), withAlways(onFirst));
    EXPECT_EQ(label("CisloZaznamu"), "1 z 4");

    trigger("Akce_Zavrit");
    EXPECT_EQ(enabled(), withAlways({"Novy", "Otevrit"}));
    EXPECT_EQ(label("CisloZaznamu"), "0 z 0");
}

TEST_F(MainWindow, DeleteAsksAndOnlyYesDeletes)
{
    newFile(path("d.xml"));
    addRecord(QStringLiteral("1"));
    ui.AnswerMessage(IDNO);
    trigger("Akce_OdstranitZaznam");
    EXPECT_EQ(window->ClientDataSet1->RecordCount(), 1);
    const ServiceCall ask = ui.CallsOf(QStringLiteral("MessageBox")).back();
    EXPECT_EQ(ask.caption, u8("Mazání záznamu"));
    EXPECT_EQ(ask.text, u8("Opravdu chcete odstranit aktuální záznam?"));
    // The flags put the default on the second button, "No".
    EXPECT_EQ(ask.flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
}

TEST_F(MainWindow, SaveAsWritesACopyAndLaterSavesGoToTheOpenFile)
{
    newFile(path("first.xml"));
    addRecord(QStringLiteral("1"));
    // The copy's name is queued for the "Uložit jako" save dialog. details[3] shows that the
    // dialog proposes the open file's name.
    ui.AnswerFile({path("copy.xml")});
    trigger("Akce_UlozitJako");
    const ServiceCall dialog = ui.CallsOf(QStringLiteral("SaveDialog")).back();
    EXPECT_EQ(dialog.caption, u8("Uložit jako ..."));
    EXPECT_EQ(dialog.details[3], "first.xml");
    EXPECT_TRUE(readAll(path("copy.xml")).contains("kod=\"1\""));
    EXPECT_EQ(label("OtevrenySoubor"), path("first.xml"));
    // Saving a copy leaves the open file changed, so "Uložit soubor" stays enabled and later saves
    // go to first.xml.
    EXPECT_TRUE(action("Akce_UlozitSoubor")->isEnabled());

    addRecord(QStringLiteral("2"));
    trigger("Akce_UlozitSoubor");
    EXPECT_TRUE(readAll(path("first.xml")).contains("kod=\"2\""));
    EXPECT_FALSE(readAll(path("copy.xml")).contains("kod=\"2\""));

    // Over an existing file only after a second "Yes".
    ui.AnswerFile({path("copy.xml")});
    // The copy's name is answered again, then IDNO refuses the overwrite, so copy.xml keeps its
    // earlier contents without record "2".
    ui.AnswerMessage(IDNO);
    trigger("Akce_UlozitJako");
    EXPECT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).back().text,
              u8("Soubor \"") + path("copy.xml") + u8("\" již existuje.\r\nChcete jej přepsat?"));
    EXPECT_FALSE(readAll(path("copy.xml")).contains("kod=\"2\""));
}

TEST_F(MainWindow, SaveRefusesWhenTheFileIsGoneAndCloseRecreatesIt)
{
    newFile(path("gone.xml"));
    addRecord(QStringLiteral("1"));
    // Once the file is gone, "Uložit soubor" reports the failure and creates nothing; the
    // write-back on closing makes the file again.
    QFile::remove(path("gone.xml"));
    ok();
    trigger("Akce_UlozitSoubor");
    EXPECT_EQ(messages().back(), u8("Soubor \"") + path("gone.xml") + u8("\" se nepodařilo uložit!"));
    EXPECT_FALSE(QFile::exists(path("gone.xml")));
    trigger("Akce_Zavrit");
    EXPECT_TRUE(readAll(path("gone.xml")).contains("kod=\"1\""));
}

TEST_F(MainWindow, FailedWriteBackKeepsTheTableOpenAndReportsIt)
{
    const QString file = tooLongToRewrite();
    const QByteArray old = readAll(file);
    openFile(file);
    addRecord(QStringLiteral("1"));
    // ok() answers the error box of the failed write-back on closing. The table stays open and the
    // file keeps its old bytes.
    ok();
    trigger("Akce_Zavrit");
    EXPECT_TRUE(window->ClientDataSet1->Active());
    EXPECT_EQ(label("OtevrenySoubor"), file);
    EXPECT_EQ(readAll(file), old);
    EXPECT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).back().flags, MB_OK | MB_ICONSTOP);

    // Quitting then asks whether to leave without the data.
    ok();
    ui.AnswerMessage(IDNO);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->ClientDataSet1->Active());
    ok();
    ui.AnswerMessage(IDYES);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->ClientDataSet1->Active());
}

// A data file that cannot be written is reported in Czech with its cause,
// however the write came about; the question about quitting follows.
TEST_F(MainWindow, FailedWritesOfTheDataFileAreReportedInCzech)
{
    const QString longName = tooLongToRewrite();
    struct Case {
        const char* what;
        std::function<void()> act;
        QString expected;
    };
    const Case cases[] = {
        {"Uložit soubor on a full disk",
         [&] {
             // The limit object is local to the lambda, so only this save runs under it.
             const FileSizeLimit full(64);
             trigger("Akce_UlozitSoubor");
         },
         u8("Soubor \"%1\" nelze uložit: soubor je příliš velký.").arg(path("data.xml"))},
        {"Uložit jako into a folder that refuses",
         [&] {
             // The save dialog answers with a path under /sys, where the expected message reports
             // that access was denied.
             ui.AnswerFile({QStringLiteral("/sys/kopie.xml")});
             trigger("Akce_UlozitJako");
         },
         u8("Soubor \"/sys/kopie.xml\" nelze uložit: přístup byl odepřen.")},
    };
    newFile(path("data.xml"));
    for (const Case& c : cases) {
        // A record is added before each case, so each case has a change to write.
        addRecord(QStringLiteral("123456789012345678901234567890"));
        ok();
        c.act();
        EXPECT_EQ(messages().back(), c.expected) << c.what;
    }
    // The write-back on quitting: first the cause, then the question.
    trigger("Akce_Zavrit");
    openFile(longName);
    addRecord(QStringLiteral("1"));
    ok();
    ui.AnswerMessage(IDYES);
    // The count is taken before closing, so the two new boxes can be picked out by index: the
    // cause of the failure, then the question.
    const qsizetype before = messages().size();
    EXPECT_TRUE(window->close());
    ASSERT_EQ(messages().size(), before + 2);
    EXPECT_TRUE(messages()[before].startsWith(u8("Soubor \"%1").arg(longName))) << messages()[before].toStdString();
    EXPECT_TRUE(messages()[before].endsWith(u8("\" nelze uložit: název je příliš dlouhý."))) << messages()[before].toStdString();
    EXPECT_EQ(messages()[before + 1], u8("Data se nepodařilo uložit. Chcete program přesto ukončit?"));
}

TEST_F(MainWindow, QuittingWritesBackUnsavedData)
{
    newFile(path("q.xml"));
    addRecord(QStringLiteral("bye"));
    trigger("Akce_Konec");
    // Quitting with unsaved changes writes them to the file without asking.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(readAll(path("q.xml")).contains("kod=\"bye\""));
}

namespace {

// Another copy of the program on the same file: it opens the file, adds a
// record and closes it, which writes the file back.
void otherCopyAdds(const QString& file, const QString& code)
{
    // A second dataset with no parent, on the same file, stands for the other copy; its Close
    // writes the file with "jejich" added.
    TClientDataSet other(nullptr);
    other.SetFileName(file);
    other.Open();
    other.Append();
    other.FieldByName(QStringLiteral("kod")).SetAsString(code);
    other.Post();
    other.Close();
}

} // namespace

// Two copies on one file: the other copy's write-back comes between this
// copy's open and its write. Every road that would write over the file asks
// first, and each answer does what it says: overwrite, write this copy's
// records to another file and leave the other copy's file alone, or write
// nothing and keep the table open (the program too).
TEST_F(MainWindow, WritingOverAFileAnotherCopyChangedAsksFirst)
{
    // The three roads times the four choices give twelve cases, each on its own data<n>.xml and
    // kopie<n>.xml.
    enum Road { Close, Save, Quit };
    enum Choice { Overwrite, SaveAs, Cancel, SaveAsCancelled };
    const std::pair<Road, const char*> roads[] = {{Close, "Zavřít soubor"}, {Save, "Uložit soubor"}, {Quit, "Konec"}};
    const std::pair<Choice, const char*> choices[] = {
        {Overwrite, "Přepsat"}, {SaveAs, "Uložit jako..."}, {Cancel, "Zrušit"}, {SaveAsCancelled, "dialog zrušen"}};
    int n = 0;
    for (const auto& [road, roadName] : roads) {
        for (const auto& [choice, choiceName] : choices) {
            const QString what = u8("%1, %2").arg(u8(roadName), u8(choiceName));
            const QString file = path("data%1.xml").arg(++n);
            const QString copy = path("kopie%1.xml").arg(n);
            newFile(file);
            addRecord(QStringLiteral("nas"));
            otherCopyAdds(file, QStringLiteral("jejich"));
            // The calls made by newFile are dropped, so `asked` holds only the overwrite question
            // of this case.
            ui.Reset();
            // The answer is the index of the pressed button: Overwrite 0, SaveAs 1, Cancel 2.
            // SaveAsCancelled presses "Uložit jako..." (1), and its save dialog is then cancelled.
            ui.AnswerMessage(choice == SaveAsCancelled ? 1 : int(choice));
            if (choice == SaveAs)
                ui.AnswerFile({copy});
            if (choice == SaveAsCancelled)
                ui.Cancel(QStringLiteral("SaveDialog"));
            bool closed = false;
            switch (road) {
            case Close: trigger("Akce_Zavrit"); break;
            case Save: trigger("Akce_UlozitSoubor"); break;
            case Quit: closed = window->close(); break;
            }

            const std::vector<ServiceCall> asked = ui.CallsOf(QStringLiteral("ChoiceBox"));
            ASSERT_EQ(asked.size(), 1u) << what.toStdString();
            EXPECT_EQ(asked[0].caption, u8("Varování"));
            EXPECT_EQ(asked[0].flags, MB_ICONWARNING);
            EXPECT_EQ(asked[0].text, u8("Soubor „%1“ byl od načtení nebo posledního uložení změněn jiným programem."
                                        "\r\nPřepsáním se jeho změny ztratí. Chcete jej přesto přepsat?")
                                         .arg(file));
            EXPECT_EQ(asked[0].buttons, (QStringList{u8("Přepsat"), u8("Uložit jako..."), u8("Zrušit*")}));
            EXPECT_TRUE(ui.Unexpected().isEmpty()) << what.toStdString();

            const QByteArray onDisk = readAll(file);
            // Only Overwrite puts this copy's "nas" into the file. Every other choice leaves the
            // other copy's "jejich" there.
            EXPECT_EQ(onDisk.contains("kod=\"nas\""), choice == Overwrite) << what.toStdString();
            EXPECT_EQ(onDisk.contains("kod=\"jejich\""), choice != Overwrite) << what.toStdString();
            if (choice == SaveAs) {
                EXPECT_TRUE(readAll(copy).contains("kod=\"nas\"")) << what.toStdString();
                EXPECT_FALSE(readAll(copy).contains("kod=\"jejich\"")) << what.toStdString();
            }
            // Only a write over the file itself ends the table's life with
            // it; after "Uložit soubor" the table stays open either way.
            const bool written = choice == Overwrite || choice == SaveAs;
            TClientDataSet& t = *window->ClientDataSet1;
            // For example, Close with SaveAs writes, so the table closes. Save with Overwrite
            // writes, but "Uložit soubor" keeps the table open. Cancel writes nothing, so the
            // table is open on every road.
            EXPECT_EQ(t.Active(), road == Save || !written) << what.toStdString();
            if (t.Active()) {
                EXPECT_EQ(label("OtevrenySoubor"), file) << what.toStdString();
                EXPECT_EQ(t.RecordCount(), 1) << what.toStdString();
            }
            if (road == Save)
                EXPECT_EQ(action("Akce_UlozitSoubor")->isEnabled(), choice != Overwrite) << what.toStdString();
            if (road == Quit)
                EXPECT_EQ(closed, written) << what.toStdString();

            // The next case starts from a window with nothing open.
            t.CloseWithoutWriteBack();
            window = std::make_unique<THlavni>(dir.path());
            window->show();
        }
    }
}

// Only other bytes make a write ask: this copy's own saves, a file another
// program touched without changing it, and a file that was deleted (the
// write-back makes it again) are written without a question.
TEST_F(MainWindow, OwnWritesTouchesAndADeletedFileAskNothing)
{
    const QString file = path("vlastni.xml");
    newFile(file);
    addRecord(QStringLiteral("1"));
    trigger("Akce_UlozitSoubor");
    addRecord(QStringLiteral("2"));
    const QByteArray same = readAll(file);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(same);
    }
    trigger("Akce_UlozitSoubor");
    addRecord(QStringLiteral("3"));
    trigger("Akce_Zavrit");
    EXPECT_TRUE(readAll(file).contains("kod=\"3\""));

    openFile(file);
    addRecord(QStringLiteral("4"));
    // The file is deleted while the table holds record "4"; closing writes it again without a
    // question.
    QFile::remove(file);
    trigger("Akce_Zavrit");
    EXPECT_TRUE(readAll(file).contains("kod=\"4\""));
    EXPECT_TRUE(ui.CallsOf(QStringLiteral("ChoiceBox")).empty());

    // Once overwritten on request, the file is this copy's again.
    openFile(file);
    addRecord(QStringLiteral("5"));
    otherCopyAdds(file, QStringLiteral("jejich"));
    // Answer 0 overwrites. The later close of this table writes without asking again, so ChoiceBox
    // was called exactly once.
    ui.AnswerMessage(0);
    trigger("Akce_UlozitSoubor");
    addRecord(QStringLiteral("6"));
    trigger("Akce_Zavrit");
    EXPECT_EQ(ui.CallsOf(QStringLiteral("ChoiceBox")).size(), 1u);
    EXPECT_TRUE(readAll(file).contains("kod=\"6\""));
}

TEST_F(MainWindow, OpeningABadFileReportsItAndLeavesNothingOpen)
{
    QFile bad(path("bad.xml"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is not a data packet");
    bad.close();
    ok();
    openFile(path("bad.xml"));
    EXPECT_FALSE(window->ClientDataSet1->Active());
    EXPECT_EQ(label("OtevrenySoubor"), u8("není otevřen"));
    EXPECT_EQ(enabled(), withAlways({"Novy", "Otevrit"}));
    ASSERT_EQ(messages().size(), 1);
    // The message is the file path, a newline and the parser's cause in Czech.
    EXPECT_EQ(messages()[0],
              path("bad.xml") + u8("\nChybný datový soubor: chybí kořenový prvek (řádek 1, sloupec 1)"));
    const ServiceCall dialog = ui.CallsOf(QStringLiteral("OpenDialog")).back();
    EXPECT_EQ(dialog.caption, u8("Otevřít soubor"));
    EXPECT_EQ(dialog.details[0], u8("Databáze čárových kódů (*.xml)|*.xml"));
}

TEST_F(MainWindow, GridShowsTheFieldsUnderTheirTitlesAndFollowsTheTable)
{
    newFile(path("g.xml"));
    for (const char* c : {"1", "2", "3"})
        addRecord(QString::fromLatin1(c));
    QTableView* grid = window->DBGrid1;
    EXPECT_EQ(grid->objectName(), "DBGrid1");
    QStringList titles;
    QList<int> widths;
    for (int i = 0; i < grid->model()->columnCount(); ++i) {
        titles << grid->model()->headerData(i, Qt::Horizontal).toString();
        widths << grid->columnWidth(i);
    }
    EXPECT_EQ(titles, (QStringList{u8("č."), u8("Kód"), "Pole 1", "Pole 2", "Pole 3", "Pole 4"}));
    // The widths in pixels are those of id, kod and the four fields; id is the 40-pixel number
    // column.
    EXPECT_EQ(widths, (QList<int>{40, 150, 140, 120, 120, 120}));
    // The last appended record is current, so row 2 of three is selected.
    EXPECT_EQ(grid->currentIndex().row(), 2);

    trigger("Akce_PrvniZaznam");
    EXPECT_EQ(grid->currentIndex().row(), 0);
    // Choosing a row in the grid moves the table.
    grid->setCurrentIndex(grid->model()->index(1, 1));
    // The grid's 0-based row 1 is the dataset's 1-based RecNo 2, and the label follows it as "2 z
    // 3".
    EXPECT_EQ(window->ClientDataSet1->RecNo(), 2);
    EXPECT_EQ(label("CisloZaznamu"), "2 z 3");
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(window->ClientDataSet1->RecNo(), 3);
}

namespace {

// A data file of the program's form with records 1..count.
QByteArray dataFileOf(int count)
{
    // AUTOINCVALUE is count + 1, so records added later continue the ids. For example,
    // dataFileOf(3) has ids 1 to 3 with codes K1 to K3, and AUTOINCVALUE 4.
    QByteArray xml = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                     "<FIELD attrname=\"id\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"/>"
                     "<FIELD attrname=\"kod\" fieldtype=\"string\" required=\"true\" WIDTH=\"50\"/>"
                     "<FIELD attrname=\"pole1\" fieldtype=\"string\" WIDTH=\"50\"/><FIELD attrname=\"pole2\" "
                     "fieldtype=\"string\" WIDTH=\"50\"/><FIELD attrname=\"pole3\" fieldtype=\"string\" WIDTH=\"50\"/>"
                     "<FIELD attrname=\"pole4\" fieldtype=\"string\" WIDTH=\"50\"/></FIELDS><PARAMS AUTOINCVALUE=\""
                     + QByteArray::number(count + 1) + "\"/></METADATA><ROWDATA>";
    for (int i = 1; i <= count; ++i)
        xml += "<ROW id=\"" + QByteArray::number(i) + "\" kod=\"K" + QByteArray::number(i) + "\"/>";
    return xml + "</ROWDATA></DATAPACKET>";
}

// The number cell of a row as the grid paints it, at the column's width now.
QImage numberCell(QTableView& grid, int row)
{
    const QModelIndex index = grid.model()->index(row, 0);
    // The row is scrolled into view first, so its visual rectangle lies inside the viewport and
    // the grab has pixels to take.
    grid.scrollTo(index);
    return grid.viewport()->grab(grid.visualRect(index)).toImage();
}

// Whether the grid paints the row's number whole: the number is drawn
// right-aligned, so a cell that shows it whole is the right-hand part of
// the same cell painted in a column wide enough for anything.
bool numberShowsWhole(QTableView& grid, int row)
{
    // The column's width is kept and set back after the wide grab, so the check leaves the grid as
    // it found it.
    const int width = grid.columnWidth(0);
    const QImage cell = numberCell(grid, row);
    grid.setColumnWidth(0, 400);
    const QImage wide = numberCell(grid, row);
    grid.setColumnWidth(0, width);
    // For example, a 40-pixel cell must equal the rightmost 40 pixels of the same cell painted 400
    // pixels wide. A null image is counted as not whole.
    return !cell.isNull() && cell == wide.copy(wide.width() - cell.width(), 0, cell.width(), cell.height());
}

} // namespace

// Record numbers from 10,000 on show whole in the number column (they were
// cut to "10…" in its 40 pixels), whether the file holds them when it is
// opened or an import brings them; small tables keep the 40 pixels.
TEST_F(MainWindow, RecordNumbersOfLargeTablesShowWhole)
{
    QTableView& grid = *window->DBGrid1;
    writeFile(path("small.xml"), dataFileOf(3));
    openFile(path("small.xml"));
    // Three records keep the number column at 40 pixels.
    EXPECT_EQ(grid.columnWidth(0), 40);
    ASSERT_TRUE(numberShowsWhole(grid, 2));

    writeFile(path("big.xml"), dataFileOf(100000));
    trigger("Akce_Zavrit");
    openFile(path("big.xml"));
    // 100000 records are opened. Both the six-digit number and row 9999's five-digit "10000" must
    // show whole.
    ASSERT_EQ(grid.model()->rowCount(), 100000);
    EXPECT_EQ(grid.model()->index(99999, 0).data().toString(), "100000");
    EXPECT_TRUE(numberShowsWhole(grid, 99999));
    EXPECT_TRUE(numberShowsWhole(grid, 9999));

    // 9999 records hold four-digit numbers; the import below brings the table to 10000, so the
    // widening must also follow an import.
    writeFile(path("almost.xml"), dataFileOf(9999));
    trigger("Akce_Zavrit");
    openFile(path("almost.xml"));
    ASSERT_TRUE(numberShowsWhole(grid, 9998));
    writeFile(path("one.txt"), "K10000\r\n");
    ui.AnswerFile({path("one.txt")}, 2);
    trigger("Akce_ImportDat");
    ASSERT_EQ(grid.model()->rowCount(), 10000);
    EXPECT_EQ(grid.model()->index(9999, 0).data().toString(), "10000");
    trigger("Akce_PrvniZaznam"); // the cell compared is not the current one
    EXPECT_TRUE(numberShowsWhole(grid, 9999));
}

TEST_F(MainWindow, CopyCommandsPutPlainTextOnTheClipboard)
{
    newFile(path("c.xml"));
    trigger("Akce_Kopirovat");
    // With no record, the clipboard gets an empty string.
    EXPECT_EQ(ui.ClipboardText(), QString());
    addRecord(QStringLiteral("8590001"), u8("Šroub"));
    trigger("Akce_Kopirovat");
    EXPECT_EQ(ui.ClipboardText(), "8590001");
    window->ClientDataSet1->Edit();
    window->ClientDataSet1->FieldByName(QStringLiteral("pole2")).SetAsString(QStringLiteral("not copied"));
    window->ClientDataSet1->Post();
    trigger("Akce_KopirovatZaznam");
    // The record's text is built from labelled lines joined by CRLF.
    EXPECT_EQ(ui.ClipboardText(), u8("ID: 1\r\nKod: 8590001\r\nPole 1: Šroub"));
}

TEST_F(MainWindow, GoToRecordChecksTheAnswer)
{
    newFile(path("p.xml"));
    for (const char* c : {"1", "2", "3", "4", "5"})
        addRecord(QString::fromLatin1(c));
    struct Case {
        const char* answer;
        // The current record is expected to stay at 3 after each refused answer.
        int recNo;           // afterwards
        const char* message; // nullptr: none
    };
    const Case cases[] = {
        {"3", 3, nullptr},
        {"3a", 3, "Zadali jste neplatnou hodnotu"},
        {"", 3, "Nebyla zadaná žádná hodnota"},
        {"0", 3, "Zadali jste hodnotu mimo povolený rozsah"},
        {"6", 3, "Zadali jste hodnotu mimo povolený rozsah"},
        {"-1", 3, "Zadali jste neplatnou hodnotu"},
        {"3", 3, nullptr},
        {"99999999999", 3, "'99999999999' is not a valid integer value."},
        {"5", 5, nullptr},
    };
    // ok() is queued only for answers that must show a box. The count of boxes taken before each
    // case shows whether the answer added exactly one.
    for (const Case& c : cases) {
        const size_t before = ui.CallsOf(QStringLiteral("MessageBox")).size();
        if (c.message)
            ok();
        ui.AnswerInput(QString::fromLatin1(c.answer));
        trigger("Akce_PrejitNaZaznam");
        EXPECT_EQ(window->ClientDataSet1->RecNo(), c.recNo) << c.answer;
        const auto boxes = ui.CallsOf(QStringLiteral("MessageBox"));
        if (c.message) {
            ASSERT_EQ(boxes.size(), before + 1) << c.answer;
            EXPECT_EQ(boxes.back().text, u8(c.message)) << c.answer;
        } else {
            EXPECT_EQ(boxes.size(), before) << c.answer;
        }
    }
    // The prompt gives the allowed range, 1 to the record count of 5.
    const ServiceCall query = ui.CallsOf(QStringLiteral("InputQuery")).front();
    EXPECT_EQ(query.caption, u8("Přejít na záznam ..."));
    EXPECT_EQ(query.text, u8("Zadejte pořadí záznamu od 1 do 5  :"));
    // Cancelling the input query leaves the current record where it was.
    ui.Cancel(QStringLiteral("InputQuery"));
    trigger("Akce_PrejitNaZaznam");
    EXPECT_EQ(window->ClientDataSet1->RecNo(), 5);
}

TEST_F(MainWindow, SearchNextFindsAfterTheCurrentRecordWithoutWrapping)
{
    newFile(path("h.xml"));
    for (const char* c : {"ab", "x", "XAB", "abc", "y"})
        addRecord(QString::fromLatin1(c));
    // "Hledat další" stays disabled until a field and an expression are set and AktualizovatAkce
    // updates the actions.
    EXPECT_FALSE(action("Akce_HledatZaznamDalsi")->isEnabled());
    window->HledanePole = window->NazevPole(1);
    window->HledanyVyraz = QStringLiteral("aB");
    window->CeleVyrazy = false;
    window->AktualizovatAkce();
    ASSERT_TRUE(action("Akce_HledatZaznamDalsi")->isEnabled());
    trigger("Akce_PrvniZaznam");
    // From "ab", which matches, the search starts at the next record and finds "XAB" at 3. The
    // match ignores case and, with CeleVyrazy false, looks for "aB" anywhere in the text.
    trigger("Akce_HledatZaznamDalsi");
    EXPECT_EQ(window->ClientDataSet1->RecNo(), 3);
    EXPECT_EQ(label("CisloZaznamu"), "3 z 5"); // the controls were resumed
    trigger("Akce_HledatZaznamDalsi");
    EXPECT_EQ(window->ClientDataSet1->RecNo(), 4);
    ok();
    // Nothing after "abc" matches. The record moves on to the last one, 5, without wrapping, and
    // one box reports it.
    trigger("Akce_HledatZaznamDalsi");
    EXPECT_EQ(window->ClientDataSet1->RecNo(), 5);
    EXPECT_EQ(messages().back(), u8("Hledaný výraz: aB nebyl nalezen."));

    window->CeleVyrazy = true;
    window->ClientDataSet1->First();
    // With CeleVyrazy true, only "abc" equals "ABC" when case is ignored, so record 4 is found;
    // afterwards the busy cursor is off.
    EXPECT_TRUE(window->NajitZaznam(QStringLiteral("kod"), QStringLiteral("ABC"), true));
    EXPECT_EQ(window->ClientDataSet1->RecNo(), 4);
    EXPECT_FALSE(ui.BusyCursor());
}

TEST_F(MainWindow, FilterPredicateStaysOnAcrossFilesUntilCancelled)
{
    newFile(path("f1.xml"));
    for (const char* c : {"a1", "b2", "A3", "b4", "a5"})
        addRecord(QString::fromLatin1(c));
    window->FiltrPole = 1;
    window->FiltrVyraz = QStringLiteral("A");
    // Field 1 with "A" keeps a1, A3 and a5, ignoring case, so the label reads "1 z 3".
    window->ClientDataSet1->SetFiltered(true);
    EXPECT_EQ(label("CisloZaznamu"), "1 z 3");
    window->FiltrPole = 0;
    // Field 0 with "2 - 4" gives a range; Refresh applies the new predicate, leaving three
    // records.
    window->FiltrVyraz = QStringLiteral("2 - 4");
    window->ClientDataSet1->Refresh();
    EXPECT_EQ(window->ClientDataSet1->RecordCount(), 3);

    // Saving writes every record, whatever the filter.
    trigger("Akce_UlozitSoubor");
    EXPECT_EQ(readAll(path("f1.xml")).count("<ROW "), 5);

    trigger("Akce_Zavrit");
    openFile(path("f1.xml"));
    EXPECT_EQ(window->ClientDataSet1->RecordCount(), 3);
    // The label is set by hand to a filter text. Cancelling the filter must both show all five
    // records and reset the label.
    window->ParametrFiltru->setText(QStringLiteral("Filtr : 2 - 4"));
    trigger("Akce_ZrusitFiltr");
    EXPECT_EQ(window->ClientDataSet1->RecordCount(), 5);
    EXPECT_EQ(label("ParametrFiltru"), u8("Filtr : není zadán"));
}

TEST_F(MainWindow, RecordPostedUnderAFilterThatRejectsItIsNotShown)
{
    newFile(path("fh.xml"));
    addRecord(QStringLiteral("a1"));
    window->FiltrPole = 1;
    window->FiltrVyraz = QStringLiteral("a");
    window->ClientDataSet1->SetFiltered(true);
    // "zzz" does not match the filter "a". It is posted but not shown, and the current record
    // stays "a1".
    addRecord(QStringLiteral("zzz"));
    EXPECT_EQ(window->ClientDataSet1->FieldByName(QStringLiteral("kod")).AsString(), "a1");
    EXPECT_EQ(label("CisloZaznamu"), "1 z 1");
    trigger("Akce_ZrusitFiltr");
    // The word after "z" is the record count, 2 once the filter is cancelled.
    EXPECT_EQ(label("CisloZaznamu").section(u' ', 2), "2");
}

TEST_F(MainWindow, PrintOpensTheReportListOverSuspendedControlsOrSaysThereIsNoPrinter)
{
    newFile(path("n.xml"));
    addRecord(QStringLiteral("1"));
    // Where the system has no printer, the only outcome checked is the message.
    if (plat::ListPrinters().empty()) {
        ok();
        trigger("Akce_Sestavy");
        EXPECT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).back().text,
                  QString::fromUtf8("V systému není nainstalovaná žádná tiskárna."));
        return;
    }
    QString shown;
    bool suspended = false;
    // The runner takes the report dialog's place and records, while it is shown, whether the
    // table's controls are disabled.
    plat::ScopedModalRunner runner([&](QDialog& d) {
        shown = d.objectName();
        suspended = window->ClientDataSet1->ControlsDisabled();
        return int(QDialog::Rejected);
    });
    trigger("Akce_Sestavy");
    EXPECT_EQ(shown, QStringLiteral("SestavyZazaDuzudi"));
    EXPECT_TRUE(suspended);
    EXPECT_FALSE(window->ClientDataSet1->ControlsDisabled());
}

// "Tisk" asks the print service with a bounded wait: a stopped scheduler
// (the private one of the print tests, SIGSTOP) is reported as a service
// that does not answer, not as a missing printer, within seconds, and the
// window goes on painting meanwhile (a timer of its runs).
TEST_F(MainWindow, PrintSaysSoWhenThePrintServiceDoesNotAnswer)
{
    QString error;
    if (!printtest::StartSandbox(error)) {
        // A CI run expects cupsd installed and fails; elsewhere the test is skipped.
        if (qgetenv("CI") == "true")
            FAIL() << "This test needs cupsd (cups-daemon): " << error.toStdString();
        GTEST_SKIP() << "No private CUPS scheduler: " << error.toStdString();
    }
    newFile(path("n.xml"));
    ASSERT_TRUE(printtest::PauseScheduler(true));
    bool timerRan = false;
    // The 50 ms timer is armed before the command. timerRan is read right after the trigger
    // returns, so it shows whether events ran during the wait.
    QTimer::singleShot(50, window.get(), [&] { timerRan = true; });
    ok();
    trigger("Akce_Sestavy");
    const bool ranWhileWaiting = timerRan;
    // The scheduler is resumed before the expectations, so a failing check does not leave it
    // stopped.
    ASSERT_TRUE(printtest::PauseScheduler(false));
    EXPECT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).back().text,
              u8("Tisková služba neodpovídá. Zkuste to prosím znovu za chvíli."));
    EXPECT_TRUE(ranWhileWaiting);
}

TEST_F(MainWindow, HelpLinksOpenTheBrowser)
{
    newFile(path("n.xml"));
    EXPECT_TRUE(ui.CallsOf(QStringLiteral("SaveDialog")).size() == 1); // only the new file's
    for (const char* name : {"Akce_Domu", "Akce_Napoveda", "Akce_FR"}) {
        ui.AnswerShellOpen(true);
        trigger(name);
        EXPECT_TRUE(ui.CallsOf(QStringLiteral("ShellOpen")).back().text.startsWith(QStringLiteral("https://")));
    }
    EXPECT_EQ(ui.CallsOf(QStringLiteral("ShellOpen")).size(), 3u);
}

TEST_F(MainWindow, AHelpLinkThatCannotBeOpenedSaysSo)
{
    for (const char* name : {"Akce_Domu", "Akce_Napoveda", "Akce_FR"}) {
        // Opening the browser fails. ok() answers the box that reports it, and that box quotes the
        // address passed to ShellOpen.
        ui.AnswerShellOpen(false);
        ok();
        const size_t before = ui.CallsOf(QStringLiteral("MessageBox")).size();
        trigger(name);
        ASSERT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).size(), before + 1) << name;
        const QString address = ui.CallsOf(QStringLiteral("ShellOpen")).back().text;
        EXPECT_EQ(messages().back(), u8("Stránku ") + address +
                                         u8(" se nepodařilo otevřít.\r\nZkontrolujte, zda je v systému nastaven "
                                            "výchozí webový prohlížeč."))
            << name;
    }
}

TEST_F(MainWindow, AboutBoxShowsVersionBuildDateAndModule)
{
    QStringList texts;
    // SetModalRunner returns the runner it replaces; that runner is set back right after the
    // command.
    const plat::ModalRunner previous = plat::SetModalRunner([&](QDialog& d) {
        for (QLabel* l : d.findChildren<QLabel*>())
            texts << l->text();
        return 1;
    });
    trigger("Akce_OProgramu");
    plat::SetModalRunner(previous);
    // The About box shows the program version followed by its build date, and the module's own
    // version line.
    EXPECT_TRUE(texts.contains(VerzeProgramu() + QStringLiteral("     2021-07-10")));
    EXPECT_TRUE(texts.contains(QStringLiteral("ZD02  ZD02 2018-06-06")));
}

TEST_F(MainWindow, DoubleClickWithoutATableDoesNothing)
{
    // With no table open, the handler is called directly and must make no service call at all.
    window->DBGrid1DblClick();
    EXPECT_TRUE(ui.Calls().empty());
}

TEST_F(MainWindow, KeyboardShortcutsReachTheActionsFromTheGrid)
{
    newFile(path("k.xml"));
    addRecord(QStringLiteral("777"));
    // The window is made active first, so keys sent to the grid can reach the window's shortcuts.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->DBGrid1->setFocus();
    QTest::keyClick(window->DBGrid1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ui.ClipboardText(), "777");
    ui.AnswerMessage(IDNO);
    // Shift+Del asks the delete question; IDNO keeps the record.
    QTest::keyClick(window->DBGrid1, Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages().back(), u8("Opravdu chcete odstranit aktuální záznam?"));
    ui.AnswerInput(QStringLiteral("1"));
    QTest::keyClick(window->DBGrid1, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(ui.CallsOf(QStringLiteral("InputQuery")).size(), 1u);
}
