/*
 * Tests KeyStore, which keeps registry-style keys and values in INI hive files, and
 * TRegistryIniFile, which reads and writes the same data as sections and identifiers. The fixture
 * points both hives into a fresh temporary folder before each test and restores the default
 * folders afterwards, so every test starts from empty hives. The tests cover key path spelling and
 * case, the read-only machine hive, relative keys, recursive deletes and the mapping of sections
 * to subkeys. The last test feeds damaged hive files through readHive and checks that a written
 * value still reads back.
 */
#include "KeyStore.h"
#include "Exceptions.h"
#include "StringList.h"
#include "../MutationTestUtil.h"
#include "../TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Both hives in a fresh temporary folder, restored afterwards.
class KeyStoreTest : public ::testing::Test {
protected:
    // ASSERT_TRUE only returns from SetUp, and gtest then skips the test body, so no test runs
    // against the default hive location.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The subfolders are not created here: writeMachineHive makes its own, and user-hive tests
        // write through the store without creating one.
        KeyStore::setHiveFolders(m_dir.filePath("user"), m_dir.filePath("machine"));
    }
    // Restoring the default folders keeps the override from reaching tests that run after this
    // fixture.
    void TearDown() override { KeyStore::resetHiveFolders(); }

    // The machine hive refuses writes through KeyStore, so its content is written to the hive file
    // directly, and its folder is created first because the temporary folder starts empty.
    void writeMachineHive(const QByteArray& text)
    {
        QDir().mkpath(m_dir.filePath("machine"));
        QFile f(KeyStore::hiveFile(KeyScope::Machine));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // The temporary folder, with both hives inside it, is removed when the fixture is destroyed.
    QTemporaryDir m_dir;
};

// Turns a list into a QStringList so EXPECT_EQ can compare it and print both sides on failure.
QStringList names(TStrings& list)
{
    return list.toStringList();
}

} // namespace

// The fixture's override is undone first, or hiveFile would answer with the temporary folder.
TEST_F(KeyStoreTest, HiveFilesLiveInTheXdgFoldersByDefault)
{
    KeyStore::resetHiveFolders();
    {
        // The inner block limits this absolute XDG_CONFIG_HOME to the first check.
        ScopedEnv home("XDG_CONFIG_HOME", "/x/config");
        EXPECT_EQ(KeyStore::hiveFile(KeyScope::User), "/x/config/sorvamet/registry.ini");
    }
    // A relative XDG_CONFIG_HOME is not used, so the user hive falls back to .config under the
    // home folder, while the machine hive stays under /etc/xdg either way.
    ScopedEnv relative("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(KeyStore::hiveFile(KeyScope::User), QDir::homePath() + "/.config/sorvamet/registry.ini");
    EXPECT_EQ(KeyStore::hiveFile(KeyScope::Machine), "/etc/xdg/sorvamet/registry.ini");
}

TEST_F(KeyStoreTest, UserValuesPersistUnderBackslashKeys)
{
    {
        // This store is destroyed at the end of the block, so the second store can only see the
        // values through the hive file.
        KeyStore store;
        // On an empty hive the key does not exist yet, and OpenKey without create fails. With
        // create it succeeds.
        EXPECT_FALSE(store.OpenKey("\\Software\\Rure Viroraz\\Connections", false));
        ASSERT_TRUE(store.OpenKey("\\Software\\Rure Viroraz\\Connections", true));
        store.WriteString("Sklad", "Provider=x;Data Source=y");
        store.WriteInteger("Count", 3);
        store.WriteBool("On", true);
    }
    KeyStore store;
    // Lookups ignore case and a trailing backslash. CurrentPath keeps the spelling passed in,
    // without the leading and trailing backslashes.
    ASSERT_TRUE(store.OpenKeyReadOnly("\\software\\rure viroraz\\connections\\"));
    EXPECT_EQ(store.CurrentPath(), "software\\rure viroraz\\connections");
    EXPECT_EQ(store.ReadString("SKLAD"), "Provider=x;Data Source=y");
    EXPECT_EQ(store.ReadInteger("Count"), 3);
    EXPECT_TRUE(store.ReadBool("On"));
    // A missing value reads as an empty string rather than throwing.
    EXPECT_EQ(store.ReadString("Missing"), "");
    EXPECT_FALSE(store.ValueExists("Missing"));
    QFile f(KeyStore::hiveFile(KeyScope::User));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file keeps the spelling used when the key was first created, uses the path without its
    // leading backslash as the section header, and ends lines with CRLF.
    EXPECT_TRUE(f.readAll().startsWith("[Software\\Rure Viroraz\\Connections]\r\nSklad="));
}

TEST_F(KeyStoreTest, MachineHiveIsReadOnly)
{
    // The hive is written with bare LF line ends, and the store still reads it.
    writeMachineHive("[Software\\Rure Viroraz\\Connections]\nSklad=machine\n");
    KeyStore machine(KeyScope::Machine);
    EXPECT_TRUE(machine.ReadOnly());
    // A read-only store cannot create keys, even ones that do not exist.
    EXPECT_FALSE(machine.OpenKey("\\Software\\New", true));
    ASSERT_TRUE(machine.OpenKey("\\Software\\Rure Viroraz\\Connections", false));
    EXPECT_EQ(machine.ReadString("Sklad"), "machine");
    try {
        machine.WriteString("Sklad", "changed");
        FAIL() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.message(), "Failed to set data for 'Sklad'");
    }
    // On the machine hive, deletes throw ERegistryException rather than returning false.
    EXPECT_THROW(machine.DeleteValue("Sklad"), ERegistryException);
    EXPECT_THROW(machine.DeleteKey("\\Software"), ERegistryException);
    // A new store reads relative to the root key, where no Sklad value exists, so the result is
    // empty.
    EXPECT_EQ(KeyStore(KeyScope::Machine).ReadString("Sklad"), "");
}

TEST_F(KeyStoreTest, ReadOnlyOpenRefusesWrites)
{
    KeyStore store;
    ASSERT_TRUE(store.OpenKey("\\Software\\A", true));
    store.WriteString("v", "1");
    // Reopening read-only switches this same store to refusing writes, and the earlier value is
    // left as it was.
    ASSERT_TRUE(store.OpenKeyReadOnly("\\Software\\A"));
    EXPECT_THROW(store.WriteString("v", "2"), ERegistryException);
    EXPECT_EQ(store.ReadString("v"), "1");
}

TEST_F(KeyStoreTest, RelativeKeysSubkeysAndRecursiveDelete)
{
    KeyStore store;
    ASSERT_TRUE(store.OpenKey("\\Software\\Rure Viroraz", true));
    // A path without a leading backslash is resolved under the key that is currently open.
    ASSERT_TRUE(store.OpenKey("Designer", true)); // relative to the open key
    store.WriteString("Left", "10");
    ASSERT_TRUE(store.OpenKey("\\Software\\Rure Viroraz\\Preview\\Window", true));
    store.WriteString("Top", "5");
    ASSERT_TRUE(store.OpenKey("\\Software\\Rure Viroraz", false)); // exists through its subkeys
    TStringList keys;
    store.GetKeyNames(keys);
    // GetKeyNames lists only direct children, in the order they were created, and a parent that
    // holds only subkeys counts as a key.
    EXPECT_EQ(names(keys), (QStringList{"Designer", "Preview"}));
    EXPECT_TRUE(store.KeyExists("preview\\window"));
    EXPECT_FALSE(store.KeyExists("\\Software\\Rure"));  // a prefix of a name is not a key
    // DeleteKey removes the whole subtree and returns false once the key is gone.
    EXPECT_TRUE(store.DeleteKey("Preview"));
    EXPECT_FALSE(store.KeyExists("Preview\\Window"));
    EXPECT_FALSE(store.DeleteKey("Preview"));
    EXPECT_TRUE(store.KeyExists("Designer"));
    ASSERT_TRUE(store.OpenKey("Designer", false));
    TStringList values;
    store.GetValueNames(values);
    EXPECT_EQ(names(values), QStringList{"Left"});
    // Value names are matched without regard to case, and DeleteValue returns false when nothing
    // is left to delete.
    EXPECT_TRUE(store.DeleteValue("left"));
    EXPECT_FALSE(store.DeleteValue("left"));
}

TEST_F(KeyStoreTest, RegistryIniFileMapsSectionsToSubkeys)
{
    {
        // The root path is a registry key, each section is a subkey of it and each identifier is a
        // value in that subkey.
        TRegistryIniFile ini("\\Software\\Rure Viroraz");
        ini.WriteInteger("Preview", "Zoom", 100);
        ini.WriteBool("Preview", "Outline", true);
        ini.WriteString("Designer", "Language", "Czech");
        EXPECT_EQ(ini.FileName(), "\\Software\\Rure Viroraz");
    }
    TRegistryIniFile ini("\\Software\\Rure Viroraz");
    // Section and identifier names are matched without regard to case.
    EXPECT_EQ(ini.ReadInteger("preview", "zoom", 0), 100);
    EXPECT_TRUE(ini.ReadBool("Preview", "Outline", false));
    // The default is returned both for a missing value and for a missing section.
    EXPECT_EQ(ini.ReadString("Designer", "Missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("Nothing", "Missing", "def"), "def");
    TStringList sections;
    ini.ReadSections(sections);
    // Sections come back in the order they were created.
    EXPECT_EQ(names(sections), (QStringList{"Preview", "Designer"}));
    TStringList values;
    ini.ReadSectionValues("Preview", values);
    // A bool is stored as the text "1", which the KeyStore check at the end reads back.
    EXPECT_EQ(names(values), (QStringList{"Zoom=100", "Outline=1"}));
    EXPECT_TRUE(ini.ValueExists("Preview", "Zoom"));
    // DeleteKey removes a single value, while EraseSection removes a whole subkey and leaves its
    // siblings in place.
    ini.DeleteKey("Preview", "Zoom");
    EXPECT_FALSE(ini.ValueExists("Preview", "Zoom"));
    ini.EraseSection("Designer");
    EXPECT_FALSE(ini.SectionExists("Designer"));
    EXPECT_TRUE(ini.SectionExists("Preview"));
    // The key store sees the same values.
    KeyStore store;
    ASSERT_TRUE(store.OpenKey("\\Software\\Rure Viroraz\\Preview", false));
    EXPECT_EQ(store.ReadString("Outline"), "1");
}

// ---------------------------------------------------------------- damaged hive

namespace {

// Writes the given bytes as the user hive, then reads every key and value in every type and every
// INI section, then checks that a write still reads back. The read results are discarded, and only
// the final check reports a failure, with the hive bytes in hex.
void readHive(const QByteArray& bytes)
{
    // The user folder does not exist yet in a fresh temporary folder, so it is created before the
    // file is written.
    QDir().mkpath(QFileInfo(KeyStore::hiveFile(KeyScope::User)).path());
    {
        // The QFile is closed at the end of the block, before any store opens the hive.
        QFile f(KeyStore::hiveFile(KeyScope::User));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    KeyStore ks;
    const QString base = QStringLiteral("\\Software\\Rure Viroraz");
    if (ks.OpenKeyReadOnly(base)) {
        TStringList keys;
        ks.GetKeyNames(keys);
        for (const QString& key : keys.toStringList()) {
            // Each subkey gets its own store, opened by absolute path, so the walk does not move
            // the outer store.
            KeyStore sub;
            if (!sub.OpenKeyReadOnly(base + u'\\' + key))
                continue;
            TStringList values;
            sub.GetValueNames(values);
            for (const QString& name : values.toStringList()) {
                (void)sub.ReadString(name);
                (void)sub.ReadInteger(name, 0);
                (void)sub.ReadBool(name, false);
            }
        }
    }
    TRegistryIniFile settings(base);
    TStringList sections;
    settings.ReadSections(sections);
    for (const QString& section : sections.toStringList()) {
        TStringList values;
        settings.ReadSectionValues(section, values);
    }
    KeyStore writer;
    // A damaged hive may refuse to open the key, and the read-back is required only when it opens.
    if (writer.OpenKey(base + QStringLiteral("\\Robust"), true)) {
        writer.WriteInteger(QStringLiteral("Pocet"), 7);
        KeyStore reader;
        if (!reader.OpenKeyReadOnly(base + QStringLiteral("\\Robust")) || reader.ReadInteger(QStringLiteral("Pocet")) != 7)
            ADD_FAILURE() << "a written value did not read back from " << bytes.toHex().constData();
    }
}

} // namespace

TEST_F(KeyStoreTest, MutatedHiveReadsWithoutHarm)
{
    // The seed hive holds a non-ASCII value, a negative number, a nested key and a second section
    // that differs from the first only in case.
    const QByteArray hive = "[Software\\Rure Viroraz\\Connections]\r\nCount=2\r\nName0=Sklad\r\nName1=\xE8\xE1rov\xE9\r\n"
                            "[Software\\Rure Viroraz\\Sorvamet\\Okno]\r\nLeft=-20\r\nMax=1\r\n"
                            "[software\\rure viroraz\\connections]\r\nDup=1\r\n";
    // readHive is the callback that runMutations is given for each input.
    const auto outcome = mutation::runMutations({hive}, 1000, 4242, mutation::textTokens(), readHive);
    EXPECT_GT(outcome.accepted, 1000);
}
