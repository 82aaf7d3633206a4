// The connections dialog over two stores in a temporary folder: the
// machine-wide store is read-only, so a change there is reported while the
// user's store is still saved, atomically and only on Close.

#include "Dialogs2TestUtil.h"
#include "IniFiles.h"
#include "KeyStore.h"
#include "zdClass_options.h"
#include "zdConnEditor.h"
#include "zdDialogsSecondHalf.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace dlg2;

namespace {

// Each test points KeyStore at two hive folders inside the temporary dir. The machine hive holds
// Sklad and Spolecna. The user hive holds Moje, Spolecna with another string, and an unrelated
// Jine key that saving must keep.
struct ConnDialog : Fixture {
    QString userFolder, machineFolder;
    ConnDialog()
    {
        userFolder = dir.filePath(QStringLiteral("user"));
        machineFolder = dir.filePath(QStringLiteral("machine"));
        QDir().mkpath(userFolder);
        QDir().mkpath(machineFolder);
        // Every KeyStore opened during the test uses these folders until the destructor resets
        // them.
        plat::KeyStore::setHiveFolders(userFolder, machineFolder);
        writeHive(machineFolder, "[Software\\Rure Viroraz\\Connections]\r\nSklad=Provider=A\r\nSpolecna=Provider=M\r\n");
        writeHive(userFolder, "[Software\\Rure Viroraz\\Connections]\r\nMoje=Provider=U\r\nSpolecna=Provider=X\r\n"
                              "[Software\\Rure Viroraz\\Jine]\r\nKlic=1\r\n");
    }
    ~ConnDialog() override { plat::KeyStore::resetHiveFolders(); }
    static void writeHive(const QString& folder, const char* text)
    {
        QFile f(folder + QStringLiteral("/registry.ini"));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    static QByteArray hive(const QString& folder)
    {
        QFile f(folder + QStringLiteral("/registry.ini"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Each row is returned as name/scope, with column 0 as the name and column 1 as System or
    // User, in display order.
    static QStringList listed(QDialog& d)
    {
        QStringList rows;
        auto* lv = child<QTreeWidget>(d, "ConnLV");
        for (int i = 0; i < lv->topLevelItemCount(); ++i)
            rows << lv->topLevelItem(i)->text(0) + u'/' + lv->topLevelItem(i)->text(1);
        return rows;
    }
};

// Machine entries come first in file order, then user entries. Spolecna appears twice because each
// store keeps its own. Rejecting makes EditConnections return false.
TEST_F(ConnDialog, ListsBothStoresMachineFirst)
{
    QStringList rows;
    Runner run([&](QDialog& d) {
        rows = listed(d);
        d.reject(); // the window's close box
    });
    EXPECT_FALSE(zd::dialogs::EditConnections(&report));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Sklad/System"), QStringLiteral("Spolecna/System"),
                                 QStringLiteral("Moje/User"), QStringLiteral("Spolecna/User")}));
}

// The first run adds Nova and then rejects, which leaves the user hive's bytes unchanged. The
// second run adds it again and presses OKB, which saves it.
TEST_F(ConnDialog, NewUserConnectionIsSavedOnCloseOnly)
{
    const QByteArray machineBefore = hive(machineFolder);
    const QByteArray userBefore = hive(userFolder);
    Runner run([](QDialog& d) {
        // One callback serves both dialogs. The item editor is recognised by its object name,
        // filled in and accepted, and control then returns to the main dialog after NewB.
        if (d.objectName() == u"zdConnectionItemEdit") {
            child<QLineEdit>(d, "NameE")->setText(QStringLiteral("Nova"));
            child<QLineEdit>(d, "ConnE")->setText(QStringLiteral("Provider=N"));
            child<QPushButton>(d, "OkB")->click();
            return;
        }
        child<QPushButton>(d, "NewB")->click();
        // The new row becomes the current item.
        EXPECT_EQ(child<QTreeWidget>(d, "ConnLV")->currentItem()->text(0), QStringLiteral("Nova"));
        d.reject();
    });
    EXPECT_FALSE(zd::dialogs::EditConnections(&report));
    EXPECT_EQ(hive(userFolder), userBefore);

    Runner close([](QDialog& d) {
        if (d.objectName() == u"zdConnectionItemEdit") {
            child<QLineEdit>(d, "NameE")->setText(QStringLiteral("Nova"));
            child<QLineEdit>(d, "ConnE")->setText(QStringLiteral("Provider=N"));
            child<QPushButton>(d, "OkB")->click();
            return;
        }
        child<QPushButton>(d, "NewB")->click();
        child<QPushButton>(d, "OKB")->click();
    });
    EXPECT_TRUE(zd::dialogs::EditConnections(&report));
    EXPECT_TRUE(messages().isEmpty());
    // After the save, the machine hive is byte-identical, while Nova and the existing Moje read
    // back from the user store.
    EXPECT_EQ(hive(machineFolder), machineBefore);
    plat::KeyStore user(plat::KeyScope::User);
    ASSERT_TRUE(user.OpenKeyReadOnly(zd::connections::key()));
    EXPECT_EQ(user.ReadString(QStringLiteral("Nova")), QStringLiteral("Provider=N"));
    EXPECT_EQ(user.ReadString(QStringLiteral("Moje")), QStringLiteral("Provider=U"));
    EXPECT_TRUE(hive(userFolder).contains("Klic=1")); // other keys stay
}

// The key store keeps every text, whatever its letters: a connection
// named and set in the dialog is listed again when the dialog opens anew,
// and read back from the user's store as it was typed.
TEST_F(ConnDialog, AConnectionKeepsItsNameAndStringWhateverTheirLetters)
{
    // codePage1250 marks whether the text fits that code page. The user hive must start with the
    // three-byte prefix exactly when it does not: "Účetní" gives no prefix, while "Код" gives one.
    struct Case {
        const char* name;
        QString text;
        bool codePage1250;
    };
    const Case cases[] = {
        {"Czech", QStringLiteral(u"Účetní"), true},
        {"Cyrillic", QStringLiteral(u"Код"), false},
        {"CJK and a mark", QStringLiteral(u"数量 ✓"), false},
        {"beyond the BMP", QStringLiteral(u"Klíč \U0001D11E"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString value = QStringLiteral("Provider=") + c.text;
        Runner add([&](QDialog& d) {
            if (d.objectName() == u"zdConnectionItemEdit") {
                child<QLineEdit>(d, "NameE")->setText(c.text);
                child<QLineEdit>(d, "ConnE")->setText(value);
                child<QPushButton>(d, "OkB")->click();
                return;
            }
            child<QPushButton>(d, "NewB")->click();
            child<QPushButton>(d, "OKB")->click();
        });
        // Each case adds one more connection, and the prefix check runs after each save.
        ASSERT_TRUE(zd::dialogs::EditConnections(&report));
        EXPECT_EQ(hive(userFolder).startsWith("\xEF\xBB\xBF"), !c.codePage1250);

        QStringList rows;
        Runner look([&](QDialog& d) {
            rows = listed(d);
            d.reject();
        });
        // Reopening the dialog lists the stores again, so the row proves that the name survived
        // the round trip.
        zd::dialogs::EditConnections(&report);
        EXPECT_TRUE(rows.contains(c.text + QStringLiteral("/User"))) << rows.join(u'|').toStdString();
        plat::KeyStore user(plat::KeyScope::User);
        ASSERT_TRUE(user.OpenKeyReadOnly(zd::connections::key()));
        EXPECT_EQ(user.ReadString(c.text), value);
        EXPECT_EQ(user.ReadString(QStringLiteral("Moje")), QStringLiteral("Provider=U")); // the others stay
    }
}

// load and save are called directly, without the dialog. Four rows load in listed order; the first
// (Sklad, System) is removed and the last (Spolecna, User) is changed. The result is exactly one
// error naming System, an untouched machine hive, and the user change still written.
TEST_F(ConnDialog, ChangedMachineConnectionsAreReportedAndUserOnesStillSaved)
{
    const QByteArray machineBefore = hive(machineFolder);
    std::vector<zd::connections::Row> before = zd::connections::load();
    std::vector<zd::connections::Row> after = before;
    after.erase(after.begin()); // Sklad, System
    after.back().ConnectionString = QStringLiteral("Provider=Y"); // Spolecna, User
    const QStringList errors = zd::connections::save(before, after);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(QStringLiteral("System")));
    EXPECT_EQ(hive(machineFolder), machineBefore);
    plat::KeyStore user(plat::KeyScope::User);
    ASSERT_TRUE(user.OpenKeyReadOnly(zd::connections::key()));
    EXPECT_EQ(user.ReadString(QStringLiteral("Spolecna")), QStringLiteral("Provider=Y"));
}

// mrYes answers the confirmation. Row 2 in listed order is Moje, so exactly one MessageDlg with
// that name appears, and then only Moje leaves the user key.
TEST_F(ConnDialog, DeletingAsksAndReplacesTheUserSection)
{
    ui.AnswerMessage(plat::mrYes);
    Runner run([](QDialog& d) {
        auto* lv = child<QTreeWidget>(d, "ConnLV");
        lv->setCurrentItem(lv->topLevelItem(2)); // Moje, User
        child<QPushButton>(d, "DeleteB")->click();
        child<QPushButton>(d, "OKB")->click();
    });
    EXPECT_TRUE(zd::dialogs::EditConnections(&report));
    ASSERT_EQ(ui.CallsOf(QStringLiteral("MessageDlg")).size(), 1u);
    EXPECT_EQ(ui.CallsOf(QStringLiteral("MessageDlg"))[0].text, QStringLiteral("Delete connection Moje?"));
    plat::KeyStore user(plat::KeyScope::User);
    ASSERT_TRUE(user.OpenKeyReadOnly(zd::connections::key()));
    EXPECT_FALSE(user.ValueExists(QStringLiteral("Moje")));
    EXPECT_TRUE(user.ValueExists(QStringLiteral("Spolecna")));
}

// validate takes -1 for a new row, or the index of the row being edited, which does not clash with
// its own name. An empty name is refused. "moje" is refused against Moje despite the case
// difference. "a=b" is refused. A name held only by a System row is accepted for a User row.
TEST_F(ConnDialog, ItemDialogRefusesEmptyAndDuplicateNames)
{
    const std::vector<zd::connections::Row> rows = zd::connections::load();
    zd::connections::Row r;
    r.System = false;
    EXPECT_FALSE(zd::connections::validate(rows, -1, r).isEmpty());
    r.Name = QStringLiteral("moje");
    EXPECT_FALSE(zd::connections::validate(rows, -1, r).isEmpty());
    EXPECT_TRUE(zd::connections::validate(rows, 2, r).isEmpty()); // the row itself
    r.Name = QStringLiteral("a=b");
    EXPECT_FALSE(zd::connections::validate(rows, -1, r).isEmpty());
    r.Name = QStringLiteral("Sklad"); // a System name, but a User row
    EXPECT_TRUE(zd::connections::validate(rows, -1, r).isEmpty());

    bool stayedOpen = false;
    Runner run([&](QDialog& d) {
        if (d.objectName() == u"zdConnectionItemEdit") {
            child<QLineEdit>(d, "NameE")->setText(QStringLiteral("Moje"));
            child<QPushButton>(d, "OkB")->click();
            // OK with a duplicate name keeps the item dialog open. After Cancel the list still has
            // four rows, and exactly one message was shown.
            stayedOpen = d.result() != QDialog::Accepted;
            child<QPushButton>(d, "CancelB")->click();
            return;
        }
        child<QPushButton>(d, "NewB")->click();
        EXPECT_EQ(child<QTreeWidget>(d, "ConnLV")->topLevelItemCount(), 4);
        d.reject();
    });
    zd::dialogs::EditConnections(&report);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(messages().size(), 1);
}

// The item dialog's "..." button hands the connection string to the
// report's edit handler and shows what it gives back.
TEST_F(ConnDialog, TheButtonBesideTheStringEditsItThroughTheReportsHandler)
{
    // The handler records what it receives and returns it with a suffix. ConnB passes ConnE's text
    // and writes the result back into ConnE.
    QStringList handed;
    report.EditConnectionHandler = [&](const QString& Connection) {
        handed << Connection;
        return Connection + QStringLiteral(";Upraveno=1");
    };
    QString shown;
    Runner run([&](QDialog& d) {
        if (d.objectName() == u"zdConnectionItemEdit") {
            child<QLineEdit>(d, "ConnE")->setText(QStringLiteral("Provider=N"));
            QTest::mouseClick(child<QToolButton>(d, "ConnB"), Qt::LeftButton);
            shown = child<QLineEdit>(d, "ConnE")->text();
            child<QPushButton>(d, "CancelB")->click();
            return;
        }
        child<QPushButton>(d, "NewB")->click();
        d.reject();
    });
    EXPECT_FALSE(zd::dialogs::EditConnections(&report));
    EXPECT_EQ(handed, QStringList{QStringLiteral("Provider=N")});
    EXPECT_EQ(shown, QStringLiteral("Provider=N;Upraveno=1"));

    // Without a handler the button changes nothing.
    report.EditConnectionHandler = nullptr;
    // With no handler set, clicking ConnB leaves ConnE exactly as typed.
    Runner plain([&](QDialog& d) {
        if (d.objectName() == u"zdConnectionItemEdit") {
            child<QLineEdit>(d, "ConnE")->setText(QStringLiteral("Provider=N"));
            QTest::mouseClick(child<QToolButton>(d, "ConnB"), Qt::LeftButton);
            shown = child<QLineEdit>(d, "ConnE")->text();
            child<QPushButton>(d, "CancelB")->click();
            return;
        }
        child<QPushButton>(d, "NewB")->click();
        d.reject();
    });
    EXPECT_FALSE(zd::dialogs::EditConnections(&report));
    EXPECT_EQ(shown, QStringLiteral("Provider=N"));
}

// Naming a connection hands each stored string of that name to the
// report's connect handler, the machine's stores first.
TEST_F(ConnDialog, AConnectionNameReachesTheReportsConnectHandler)
{
    // Spolecna is now in both the machine's Connections and ConnectionsFIB sections, and still in
    // the user's Connections section as Provider=X. The expected order M, X, MF shows that each
    // key is read machine first, then user, before the next key.
    writeHive(machineFolder, "[Software\\Rure Viroraz\\Connections]\r\nSpolecna=Provider=M\r\n"
                             "[Software\\Rure Viroraz\\ConnectionsFIB]\r\nSpolecna=Provider=MF\r\n");
    QStringList connected;
    report.SetConnectionHandler = [&](const QString& Connection) { connected << Connection; };
    report.ReportOptions()->SetConnectionName(QStringLiteral("Spolecna"));
    EXPECT_EQ(connected, (QStringList{QStringLiteral("Provider=M"), QStringLiteral("Provider=X"),
                                      QStringLiteral("Provider=MF")}));
    EXPECT_EQ(report.ReportOptions()->ConnectionName(), QStringLiteral("Spolecna"));
    connected.clear();
    // "Nikde" matches no stored name, and an empty name connects nothing, so the handler is never
    // called.
    report.ReportOptions()->SetConnectionName(QStringLiteral("Nikde"));
    report.ReportOptions()->SetConnectionName(QString());
    EXPECT_TRUE(connected.isEmpty());
}

} // namespace
