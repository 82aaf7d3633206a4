/*
 * Checks TIniFile and TMemIniFile against the platform's ini rules: sections and keys found
 * without regard to case, trimmed values, the first of duplicate keys winning, CRLF line ends, and
 * code page 1250 until some text does not fit, then UTF-8 with its mark. Each test works in a
 * QTemporaryDir, either writing a file or copying the windows.ini sample, then checks both the
 * values read and the raw bytes from fileBytes. Two tests read the output with python3's
 * configparser and skip when it is absent. The last test runs mutated sample files through
 * readEveryWay to show that damaged input still reads and takes a write.
 */
#include "IniFiles.h"
#include "CodePage.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "Streams.h"
#include "StringList.h"
#include "../MutationTestUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "../TestUtil.h"
#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

using namespace plat;

namespace {

// Fixed interpreter path; tests that need it skip when no file exists here rather than searching
// PATH.
const char* const kPython = "/usr/bin/python3";

// Replaces the whole file content; a failed open stops only this helper, because a gtest fatal
// assertion returns from the current function, not from the calling test.
void putFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The old target is removed first because QFile::copy does not overwrite. Owner read and write are
// then set because the copy keeps the source's permissions, and tests write to the copy.
QString copyOfData(const QTemporaryDir& dir, const char* name)
{
    const QString target = dir.filePath(name);
    QFile::remove(target);
    QFile::copy(QStringLiteral(SORVAMET_TEST_DATA "/") + name, target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// Different files on disk may share a timestamp tick; make a change visible.
void touchLater(const QString& name, const QByteArray& bytes)
{
    // The pause comes before the write so that the new modification time is later than the one
    // from the previous write.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    putFile(name, bytes);
}

// Returns the section's keys in file order as a QStringList, so a test can compare them with a
// literal list.
QStringList sectionKeys(TCustomIniFile& ini, const QString& section)
{
    TStringList keys;
    ini.ReadSection(section, keys);
    return keys.toStringList();
}

} // namespace

// Writes through TIniFile, then lets configparser read the file as cp1250. strict=False tolerates
// repeated sections and keys, interpolation=None keeps '%' literal, and optionxform=str keeps the
// case of keys.
TEST(IniFiles, OurOutputReadsBackInPythonConfigparser)
{
    if (!QFileInfo::exists(kPython))
        GTEST_SKIP() << "python3 not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("Sorvamet.ini");
    {
        // The enclosing block destroys the object before Python reads the file.
        TIniFile ini(name);
        ini.WriteInteger("Nastaveni", "MaxDelka", 8);
        ini.WriteBool("Nastaveni", "PouzeCisla", true);
        ini.WriteString("Nastaveni", "Popiska_kod", "Kód");
        ini.WriteString("Nastaveni", "Popiska_pole1", "  Pole 1  ");
        ini.WriteFloat("Generator", "Pomer", 2.5);
        ini.WriteBool("Generator", "DoplnovatNuly", false);
        ini.WriteString("Generator", "Prefix", "");
        // This matches the existing MaxDelka in Nastaveni regardless of case, so the expected JSON
        // has MaxDelka "9" and no second section.
        ini.WriteInteger("nastaveni", "MAXDELKA", 9); // same key, other case
    }
    const QByteArray script =
        "import configparser, json, sys\n"
        "c = configparser.ConfigParser(strict=False, interpolation=None)\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding='cp1250')\n"
        "print(json.dumps({s: dict(c[s]) for s in c.sections()}, ensure_ascii=True))\n";
    QProcess p;
    p.start(kPython, {"-c", QString::fromLatin1(script), name});
    ASSERT_TRUE(p.waitForFinished(-1));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonObject json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonObject expected = QJsonDocument::fromJson(
        QStringLiteral(R"({"Nastaveni": {"MaxDelka": "9", "PouzeCisla": "1", "Popiska_kod": "Kód",
                          "Popiska_pole1": "Pole 1"},
                          "Generator": {"Pomer": "2.5", "DoplnovatNuly": "0", "Prefix": ""}})")
            .toUtf8()).object();
    // Comparing whole objects also shows that no extra section or key was written.
    EXPECT_EQ(json, expected) << QJsonDocument(json).toJson().toStdString();
    // The raw bytes show the value stored as single-byte code page 1250 text, not UTF-8, and ended
    // by CRLF.
    EXPECT_TRUE(fileBytes(name).contains("K\xF3" "d\r\n"));
}

TEST(IniFiles, WindowsStyleFileReadsWithThePlatformRules)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini(copyOfData(dir, "windows.ini"));
    // Section and key are both matched without regard to case, and the stored 12 wins over the
    // default 8.
    EXPECT_EQ(ini.ReadInteger("nastaveni", "maxdelka", 8), 12);
    EXPECT_FALSE(ini.ReadBool("Nastaveni", "PouzeCisla", true));
    EXPECT_EQ(ini.ReadString("NASTAVENI", "Popiska_kod", ""), "Kód zboží"); // trimmed, first of two
    // A leading '$' marks hexadecimal: $1F gives 31.
    EXPECT_EQ(ini.ReadInteger("Nastaveni", "Hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("Nastaveni", "Zaporne", 0), -5);
    // Extra stands under a second [Nastaveni] header further down the file and is still found.
    EXPECT_EQ(ini.ReadString("Nastaveni", "Extra", ""), "ano"); // second header of the same section
    // The file has "Ratio = 2,5": spaces around '=' are dropped and a comma is taken as the
    // decimal separator, giving 2.5.
    EXPECT_EQ(ini.ReadFloat("Generator", "Ratio", 0), 2.5);
    // "12abc" is not a whole integer, so the default 7 comes back.
    EXPECT_EQ(ini.ReadInteger("Generator", "Broken", 7), 7);
    EXPECT_EQ(ini.ReadString("Generator", "Missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("Missing", "Prefix", "def"), "def");
    // Keys from both Nastaveni headers are merged in file order, each spelled as in the file.
    EXPECT_EQ(sectionKeys(ini, "nastaveni"),
              (QStringList{"MaxDelka", "PouzeCisla", "Popiska_kod", "Hex", "Zaporne", "Extra"}));
    TStringList sections;
    ini.ReadSections(sections);
    // Each section name is listed once, spelled as at its first header.
    EXPECT_EQ(sections.toStringList(), (QStringList{"Nastaveni", "GENERATOR"}));
    TStringList values;
    ini.ReadSectionValues("Generator", values);
    // Values come back as key=value with the spaces around '=' removed ("Ratio = 2,5" becomes
    // "Ratio=2,5"); lines without a key are left out.
    EXPECT_EQ(values.toStringList(), (QStringList{"Prefix=AB", "Ratio=2,5", "Broken=12abc"}));
    EXPECT_TRUE(ini.ValueExists("generator", "PREFIX"));
    EXPECT_FALSE(ini.ValueExists("generator", "Nothing"));
    EXPECT_TRUE(ini.SectionExists("Generator"));
    EXPECT_FALSE(ini.SectionExists("Nothing"));
}

TEST(IniFiles, WritingKeepsOrderCommentsAndUnknownLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = copyOfData(dir, "windows.ini");
    TIniFile ini(name);
    // The expected text shows the line rewritten where it stands, with the file's spelling
    // MaxDelka.
    ini.WriteInteger("NASTAVENI", "maxdelka", 20);   // in place, the file's spelling kept
    // The expected text puts Suffix right after Broken, the last keyed line, and before the '#'
    // line and the blank line.
    ini.WriteString("Generator", "Suffix", "ZZ");    // end of its section, before the blank line
    ini.WriteString("Nový", "Klíč", "Hodnota");      // new section at the end
    // Both Popiska_kod lines vanish, while the comment line between them stays.
    ini.DeleteKey("Nastaveni", "Popiska_kod");       // both copies go
    const QString expected = QStringLiteral(
        "; Nastavení programu\r\n"
        "[Nastaveni]\r\n"
        "MaxDelka=20\r\n"
        "  PouzeCisla=0\r\n"
        "; duplicate: the first one counts\r\n"
        "Hex=$1F\r\n"
        "Zaporne=-5\r\n"
        "\r\n"
        "[GENERATOR]\r\n"
        "Prefix=AB\r\n"
        "Ratio = 2,5\r\n"
        "Broken=12abc\r\n"
        "Suffix=ZZ\r\n"
        "# not a comment for us, just a line without a key\r\n"
        "\r\n"
        "[Nastaveni]\r\n"
        "Extra=ano\r\n"
        "\r\n"
        "[Nový]\r\n"
        "Klíč=Hodnota\r\n");
    // The whole file is compared, so the indented PouzeCisla line, comments, the keyless '#' line
    // and blank lines must all survive unchanged.
    EXPECT_EQ(cp1250ToUnicode(fileBytes(name)).toStdString(), expected.toStdString());
    EXPECT_EQ(ini.ReadString("Nastaveni", "Popiska_kod", "gone"), "gone");
}

TEST(IniFiles, EraseSectionRemovesEveryHeaderOfThatName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = copyOfData(dir, "windows.ini");
    TIniFile ini(name);
    // The lower-case name still matches, and both Nastaveni headers go with all their keys.
    ini.EraseSection("nastaveni");
    EXPECT_FALSE(ini.SectionExists("Nastaveni"));
    EXPECT_EQ(ini.ReadString("GENERATOR", "Prefix", ""), "AB");
    // A new object reads the file from disk, which shows the removal was saved, not only made in
    // memory.
    TIniFile reread(name);
    EXPECT_EQ(reread.ReadString("Nastaveni", "Extra", "none"), "none");
    EXPECT_EQ(reread.ReadString("Generator", "Prefix", ""), "AB");
}

TEST(IniFiles, IntegerBooleanAndFloatTextRules)
{
    struct IntCase { const char* text; int value; };
    const IntCase ints[] = {
        {"42", 42}, {" -7 ", -7}, {"+3", 3}, {"$FF", 255}, {"$ffffffff", -1}, {"0x10", 16},
        {"2147483647", 2147483647}, {"2147483648", -99}, {"", -99}, {"1.5", -99}, {"12abc", -99}, {"$", -99},
        {"true", -99},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini(dir.filePath("t.ini"));
    for (const IntCase& c : ints) {
        ini.WriteString("S", "K", c.text);
        EXPECT_EQ(ini.ReadInteger("S", "K", -99), c.value) << c.text;
    }
    struct BoolCase { const char* text; bool value; };
    // Any integer other than zero is true, so -1 and 2 are both true. "yes" is no integer and
    // gives the default, here false.
    const BoolCase bools[] = {{"1", true}, {"0", false}, {"-1", true}, {"2", true}, {"$0", false}, {"yes", false}};
    for (const BoolCase& c : bools) {
        ini.WriteString("S", "B", c.text);
        EXPECT_EQ(ini.ReadBool("S", "B", false), c.value) << c.text;
    }
    struct FloatCase { double value; const char* text; };
    // WriteFloat writes '.' as the decimal separator, an upper-case E for exponents, and no
    // trailing zeros; 1/3 shows the cut to 15 significant digits.
    const FloatCase floats[] = {{2.5, "2.5"}, {-0.125, "-0.125"}, {1e20, "1E20"}, {1.5e-7, "1.5E-7"},
                                {0.1, "0.1"}, {100, "100"}, {1.0 / 3, "0.333333333333333"}};
    for (const FloatCase& c : floats) {
        ini.WriteFloat("S", "F", c.value);
        EXPECT_EQ(ini.ReadString("S", "F", ""), c.text);
        // The tolerance is relative because 15 digits of text cannot hold every double exactly.
        // For 0.0 it would be zero, and no case uses 0.0.
        EXPECT_NEAR(ini.ReadFloat("S", "F", -1), c.value, std::abs(c.value) * 1e-14);
    }
    // A comma decimal separator is accepted on reading, as in windows.ini.
    ini.WriteString("S", "F", "3,25");
    EXPECT_EQ(ini.ReadFloat("S", "F", 0), 3.25);
    ini.WriteString("S", "F", "1.2.3");
    EXPECT_EQ(ini.ReadFloat("S", "F", -1), -1);
    // "nan" is refused like any other non-number, so the default -1 is returned.
    ini.WriteString("S", "F", "nan");
    EXPECT_EQ(ini.ReadFloat("S", "F", -1), -1);
}

TEST(IniFiles, ValuesWithLineBreaksStayOnOneLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("t.ini");
    TIniFile ini(name);
    // Written raw, the line break would start a new line and "[Injected]" would become a section
    // header.
    ini.WriteString("S", "K", "first\r\n[Injected]\nx=1");
    ini.WriteString("S", "After", "ok");
    TIniFile reread(name);
    EXPECT_FALSE(reread.SectionExists("Injected"));
    // Each line break, whether CRLF or a lone LF, becomes one space: "first\r\n[Injected]\nx=1"
    // reads back as "first [Injected] x=1".
    EXPECT_EQ(reread.ReadString("S", "K", ""), "first [Injected] x=1");
    EXPECT_EQ(reread.ReadString("S", "After", ""), "ok");
    // The writing object holds the same flattened text that a fresh read of the file gives.
    EXPECT_EQ(ini.ReadString("S", "K", ""), reread.ReadString("S", "K", ""));
}

TEST(IniFiles, AChangeOnDiskIsSeenAndTwoObjectsLoseNoUpdate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("shared.ini");
    // Both objects use one path. Each write must start from what is on disk, or b's save would
    // drop A and a's second save would drop B.
    TIniFile a(name);
    TIniFile b(name);
    a.WriteString("S", "A", "1");
    b.WriteString("S", "B", "2");
    a.WriteString("S", "C", "3");
    TIniFile c(name);
    EXPECT_EQ(sectionKeys(c, "S"), (QStringList{"A", "B", "C"}));
    // The file is replaced from outside after a pause, and a's next read must pick up the new
    // content rather than its own copy.
    touchLater(name, "[S]\r\nA=edited\r\n");
    EXPECT_EQ(a.ReadString("S", "A", ""), "edited");
}

TEST(IniFiles, AFailedWriteRaisesAndChangesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder does not exist, so saving the file must fail.
    const QString name = dir.filePath("missing-folder/x.ini");
    TIniFile ini(name);
    try {
        ini.WriteString("S", "K", "v");
        FAIL() << "no error";
    } catch (const EIniFileException& e) {
        // The message is "Unable to write to " followed by the full path.
        EXPECT_EQ(e.message(), "Unable to write to " + name);
    }
    // After the failure memory holds no trace of the value either.
    EXPECT_EQ(ini.ReadString("S", "K", "none"), "none");
}

TEST(IniFiles, AnUnreadableFileIsNeverOverwritten)
{
    // The test relies on a file the user cannot read, and root can read any file.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("secret.ini");
    putFile(name, "[S]\r\nK=keep\r\n");
    // Write-only permission: the content cannot be read, so writing the file anew would lose
    // K=keep.
    QFile::setPermissions(name, QFile::WriteOwner);
    TIniFile ini(name);
    EXPECT_EQ(ini.ReadString("S", "K", "default"), "default");
    // The write must fail instead of saving a file that holds only the new key.
    EXPECT_THROW(ini.WriteString("S", "Other", "x"), EIniFileException);
    // Read permission is restored so that fileBytes can check the content.
    QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(fileBytes(name), "[S]\r\nK=keep\r\n");
}

// An ini file is code page 1250, as it is written, also when its bytes
// happen to be valid UTF-8; one a text editor saved as UTF-8 with its mark
// reads as UTF-8.
TEST(IniFiles, CodePage1250UnlessTheFileStartsWithTheUtf8Mark)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString written = dir.filePath("w.ini");
    TIniFile(written).WriteString("Nastaveni", "Popiska_kod", QString::fromUtf8("VÝŠKA"));
    // The bytes written happen to be valid UTF-8, so a reader that guessed the encoding from
    // validity alone would decode the wrong text.
    ASSERT_TRUE(QByteArrayView(fileBytes(written)).isValidUtf8());
    EXPECT_EQ(TIniFile(written).ReadString("Nastaveni", "Popiska_kod", ""), QString::fromUtf8("VÝŠKA"));
    const QString bom = dir.filePath("b.ini");
    // With the UTF-8 mark in front, the rest is decoded as UTF-8.
    putFile(bom, "\xEF\xBB\xBF[S]\nK=\xC5\xBE\n");
    EXPECT_EQ(TIniFile(bom).ReadString("S", "K", ""), "ž");
    // A file saved as UTF-16 with its mark, in either order.
    const QString le = dir.filePath("le.ini");
    // The length is given explicitly because the bytes contain NULs, which would end a plain
    // char-pointer literal early.
    putFile(le, QByteArray("\xFF\xFE[\0S\0]\0\n\0K\0=\0~\x01", 16));
    EXPECT_EQ(TIniFile(le).ReadString("S", "K", ""), "ž");
    const QString be = dir.filePath("be.ini");
    putFile(be, QByteArray("\xFE\xFF\0[\0S\0]\0\n\0K\0=\x01~", 16));
    EXPECT_EQ(TIniFile(be).ReadString("S", "K", ""), "ž");
    const QString cp = dir.filePath("c.ini");
    putFile(cp, "[S]\nK=\x9E\xE1\n");
    EXPECT_EQ(TIniFile(cp).ReadString("S", "K", ""), "žá");
    // UTF-8 without the mark is read as code page 1250 like any other bytes.
    const QString plain = dir.filePath("u.ini");
    putFile(plain, QStringLiteral("[Nastaveni]\nPopiska_kod=Kód\n").toUtf8());
    // Without the mark, each byte of the UTF-8 text is read as one code page 1250 character, so
    // two-byte sequences turn into two characters, as the expected string shows.
    EXPECT_EQ(TIniFile(plain).ReadString("Nastaveni", "Popiska_kod", ""), QString::fromUtf8("KĂłd"));
}

// Every text written comes back as it was: the file stays code page 1250
// while every character of it fits, and becomes UTF-8 with its mark once
// one does not (and code page 1250 again once none is left), in values,
// keys and section names alike, through both ini classes.
TEST(IniFiles, EveryTextComesBackCodePage1250WhileItFitsElseUtf8WithTheMark)
{
    struct Case {
        const char* name;
        QString text;
        // Whether every character exists in code page 1250; this decides whether the file must
        // start with the UTF-8 mark.
        bool fits;
    };
    const Case cases[] = {
        {"Czech", QStringLiteral(u"Šířka účtu €"), true},
        {"Cyrillic", QStringLiteral(u"Код товара"), false},
        {"CJK and a mark", QStringLiteral(u"数量 ✓"), false},
        {"beyond the BMP", QStringLiteral(u"G \U0001D11E"), false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = dir.filePath(QStringLiteral("t.ini"));
        const QString mem = dir.filePath(QStringLiteral("m.ini"));
        // Both files are removed each round so that their encoding depends only on the current
        // case.
        QFile::remove(name);
        QFile::remove(mem);
        {
            TIniFile ini(name);
            ini.WriteString("Nastaveni", "Popiska_kod", c.text);
            // The same text serves as section and key name, so names are checked as well as
            // values.
            ini.WriteString(c.text, c.text, "x");
            TMemIniFile m(mem);
            m.WriteString("S", "K", c.text);
            // TMemIniFile touches the file only here.
            m.UpdateFile();
        }
        for (const QString& file : {name, mem}) {
            const QByteArray bytes = fileBytes(file);
            // The mark must be present exactly when some character does not fit code page 1250.
            EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), !c.fits) << bytes.toHex().toStdString();
            if (c.fits)
                EXPECT_TRUE(cp1250ToUnicode(bytes).contains(c.text));
            else
                EXPECT_TRUE(QByteArrayView(bytes).sliced(3).isValidUtf8());
        }
        TIniFile back(name);
        EXPECT_EQ(back.ReadString("Nastaveni", "Popiska_kod", ""), c.text);
        EXPECT_EQ(back.ReadString(c.text, c.text, ""), "x");
        // Listing the section by its own name gives exactly that one key back.
        EXPECT_EQ(sectionKeys(back, c.text), QStringList{c.text});
        EXPECT_EQ(TMemIniFile(mem).ReadString("S", "K", ""), c.text);
    }
    // Once the last such text is gone, the file is code page 1250 again.
    const QString name = dir.filePath(QStringLiteral("back.ini"));
    TIniFile ini(name);
    ini.WriteString("S", "K", QStringLiteral(u"Код"));
    ASSERT_TRUE(fileBytes(name).startsWith("\xEF\xBB\xBF"));
    ini.WriteString("S", "K", QStringLiteral(u"Kód"));
    // Once the Cyrillic value is replaced, the file is saved as code page 1250 again, without a
    // mark, byte for byte.
    EXPECT_EQ(fileBytes(name), QByteArray("[S]\r\nK=K\xF3" "d\r\n"));
}

// A file written as UTF-8 keeps the rules of the platform's ini files:
// values trimmed, sections and keys found without regard to case, lines
// and comments kept, Booleans and numbers as before; and a half of a
// surrogate pair without its partner is no character: it comes back as
// the replacement character, never as a '?' the user might have typed.
TEST(IniFiles, AUtf8FileKeepsThePlatformRules)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = copyOfData(dir, "windows.ini");
    TIniFile ini(name);
    // Cyrillic text forces the file into UTF-8; the spaces around it must still be trimmed on
    // reading.
    ini.WriteString("Nastaveni", "Popiska_pole1", QStringLiteral(u"  Код  "));
    ini.WriteString(QStringLiteral(u"Раздел"), QStringLiteral(u"Ключ"), QStringLiteral(u"значение"));
    ini.WriteBool("Nastaveni", "PouzeCisla", true);
    // A high surrogate with no low surrogate after it, followed by 'a'.
    ini.WriteString("S", "Lone", QString(QChar(0xD834)) + QStringLiteral("a"));
    ASSERT_TRUE(fileBytes(name).startsWith("\xEF\xBB\xBF"));
    TIniFile back(name);
    EXPECT_EQ(back.ReadString("NASTAVENI", "popiska_POLE1", ""), QStringLiteral(u"Код"));
    EXPECT_EQ(back.ReadString(QStringLiteral(u"РАЗДЕЛ"), QStringLiteral(u"ключ"), ""), QStringLiteral(u"значение"));
    EXPECT_TRUE(back.ReadBool("Nastaveni", "PouzeCisla", false));
    EXPECT_EQ(back.ReadInteger("Nastaveni", "Hex", 0), 31);
    EXPECT_EQ(back.ReadString("NASTAVENI", "Popiska_kod", ""), "Kód zboží"); // the first of two, as before
    // The lone surrogate comes back as U+FFFD followed by 'a'.
    EXPECT_EQ(back.ReadString("S", "Lone", ""), QStringLiteral(u"\uFFFDa"));
    TStringList lines;
    back.GetStrings(lines);
    // The first line is the sample's comment, decoded correctly after the file changed encoding.
    EXPECT_EQ(lines.Strings(0), QStringLiteral(u"; Nastavení programu")) << "the comment is kept";
}

// Two objects on one file, as two copies of the program have them: a key
// the other wrote in another encoding is kept.
TEST(IniFiles, TwoObjectsKeepEachOthersKeysAcrossTheChangeOfEncoding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("shared.ini");
    TIniFile a(name);
    TIniFile b(name);
    a.WriteString("S", "A", QStringLiteral(u"Kód"));
    // This Cyrillic value switches the file to UTF-8, so a's next write must read keys from a
    // UTF-8 file.
    b.WriteString("S", "B", QStringLiteral(u"Код"));
    a.WriteString("S", "C", QStringLiteral(u"数量"));
    // b deletes a key that only a wrote; a's later write must not bring it back.
    b.DeleteKey("S", "C");
    a.WriteString("S", "D", QStringLiteral(u"Kód"));
    TIniFile c(name);
    EXPECT_EQ(sectionKeys(c, "S"), (QStringList{"A", "B", "D"}));
    EXPECT_EQ(c.ReadString("S", "B", ""), QStringLiteral(u"Код"));
    EXPECT_EQ(c.ReadString("S", "A", ""), QStringLiteral(u"Kód"));
}

// Python's configparser reads a file we wrote as UTF-8, as UTF-8 with the
// mark ("utf-8-sig"); one we wrote in code page 1250 as code page 1250.
TEST(IniFiles, PythonReadsTheUtf8FileWithItsMark)
{
    if (!QFileInfo::exists(kPython))
        GTEST_SKIP() << "python3 not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("Sorvamet.ini");
    {
        TIniFile ini(name);
        ini.WriteString("Nastaveni", "Popiska_kod", QStringLiteral(u"Kód"));
        ini.WriteString("Nastaveni", "Popiska_pole1", QStringLiteral(u"Код товара"));
        ini.WriteString("Generator", "Prefix", QStringLiteral(u"数量 ✓ \U0001D11E"));
    }
    QProcess p;
    // utf-8-sig drops the mark before parsing. The result is written as UTF-8 bytes, so Python's
    // locale encoding plays no part.
    p.start(kPython, {"-c",
                      "import configparser, sys\n"
                      "c = configparser.ConfigParser(interpolation=None)\n"
                      "c.optionxform = str\n"
                      "c.read(sys.argv[1], encoding='utf-8-sig')\n"
                      "sys.stdout.buffer.write('|'.join([c['Nastaveni']['Popiska_kod'], "
                      "c['Nastaveni']['Popiska_pole1'], c['Generator']['Prefix']]).encode('utf-8'))\n",
                      name});
    ASSERT_TRUE(p.waitForFinished(-1));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The three values are joined by '|' and must match what was written, including a character
    // beyond the BMP.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral(u"Kód|Код товара|数量 ✓ \U0001D11E"));
}

TEST(IniFiles, MemIniFileWritesOnlyOnUpdateFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("m.ini");
    TMemIniFile ini(name);
    ini.WriteString("A", "x", "1");
    // No file exists before UpdateFile, so writes stay in memory until then.
    EXPECT_FALSE(QFileInfo::exists(name));
    ini.UpdateFile();
    EXPECT_EQ(fileBytes(name), "[A]\r\nx=1\r\n");
    TStringList lines;
    ini.GetStrings(lines);
    // GetStrings returns the lines without line ends.
    EXPECT_EQ(lines.toStringList(), (QStringList{"[A]", "x=1"}));
    lines.SetText("[B]\r\ny = 2");
    // SetStrings replaces the whole content; the key "y = 2" then reads as y with value 2, found
    // without regard to case.
    ini.SetStrings(lines);
    EXPECT_EQ(ini.ReadInteger("b", "Y", 0), 2);
    ini.Clear();
    EXPECT_FALSE(ini.SectionExists("B"));
}

TEST(IniFiles, BinaryStreamsAsHexPairs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini(dir.filePath("b.ini"));
    TMemoryStream source(QByteArray("\x00\x7F\xFF\x10", 4));
    // Writing starts at the stream's current position, so only the last three of the four bytes
    // are stored.
    source.SetPosition(1);
    ini.WriteBinaryStream("S", "Data", source);
    // Each byte becomes two upper-case hex digits.
    EXPECT_EQ(ini.ReadString("S", "Data", ""), "7FFF10");
    TMemoryStream target;
    // The result is the number of bytes decoded, and the target stream is rewound to 0 afterwards.
    EXPECT_EQ(ini.ReadBinaryStream("S", "Data", target), 3);
    EXPECT_EQ(target.bytes(), QByteArray("\x7F\xFF\x10"));
    EXPECT_EQ(target.Position(), 0);
    ini.WriteString("S", "Bad", "41zz42");
    TMemoryStream partial;
    // Decoding stops at the first pair that is not hex, so "41zz42" yields one byte.
    EXPECT_EQ(ini.ReadBinaryStream("S", "Bad", partial), 1);
}

TEST(IniFiles, DatesRoundTripThroughTheLocaleTexts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini(dir.filePath("d.ini"));
    // 29 February 2024 is a leap day, so the date parsing must accept it.
    const TDateTime date = EncodeDate(2024, 2, 29);
    const TDateTime moment = date + EncodeTime(13, 45, 10, 0);
    ini.WriteDate("S", "D", date);
    ini.WriteDateTime("S", "DT", moment);
    ini.WriteTime("S", "T", EncodeTime(13, 45, 10, 0));
    EXPECT_EQ(ini.ReadDate("S", "D", 0), date);
    // 1e-8 of a day is under a millisecond, which allows for rounding in the time text.
    EXPECT_NEAR(ini.ReadDateTime("S", "DT", 0), moment, 1e-8);
    EXPECT_NEAR(ini.ReadTime("S", "T", 0), EncodeTime(13, 45, 10, 0), 1e-8);
    ini.WriteString("S", "D", "not a date");
    // Text that is no date gives the default 7.
    EXPECT_EQ(ini.ReadDate("S", "D", 7), 7);
}

TEST(IniFiles, AnyLineEndReadsAndCrLfIsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // LF only without a final line end, CR only, mixed ends, and blank lines around everything.
    const QByteArray forms[] = {"[S]\nA=1\nB=2", "[S]\rA=1\rB=2\r", "[S]\r\nA=1\nB=2\r", "\n\n[S]\r\n\r\nA=1\r\n\r\nB=2\r\n\r\n"};
    for (const QByteArray& form : forms) {
        const QString name = dir.filePath("e.ini");
        putFile(name, form);
        TIniFile ini(name);
        EXPECT_EQ(sectionKeys(ini, "S"), (QStringList{"A", "B"})) << form.toStdString();
        EXPECT_EQ(ini.ReadInteger("S", "B", 0), 2);
        ini.WriteInteger("S", "A", 3);
        const QByteArray written = fileBytes(name);
        // Equal counts of '\n', '\r' and "\r\n" mean the rewritten file has no lone CR or LF
        // anywhere.
        EXPECT_EQ(written.count('\n'), written.count("\r\n")) << form.toStdString();
        EXPECT_EQ(written.count('\r'), written.count("\r\n")) << form.toStdString();
        EXPECT_TRUE(written.contains("A=3\r\n"));
    }
}

TEST(IniFiles, AFailedWriteOverAnExistingFileKeepsFileAndMemoryAlike)
{
    // No room for the temporary file's suffix: the save fails, even for root.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A 250-character name leaves no room for the temporary file's suffix within the usual
    // 255-byte name limit, so saving fails even for root.
    const QString name = dir.filePath(QString(250, 'i'));
    putFile(name, "[S]\r\nK=old\r\n");
    TIniFile ini(name);
    EXPECT_THROW(ini.WriteString("S", "K", "new"), EIniFileException);
    // The failed write leaves memory with the old value as well as the file.
    EXPECT_EQ(ini.ReadString("S", "K", ""), "old");
    EXPECT_THROW(ini.EraseSection("S"), EIniFileException);
    // A failed EraseSection leaves the section in memory too.
    EXPECT_TRUE(ini.SectionExists("S"));
    EXPECT_EQ(fileBytes(name), "[S]\r\nK=old\r\n");
}

// ---------------------------------------------------------------- damaged files

namespace {

// Every value read every way, then one write that must read back.
void readEveryWay(const QString& path, const QByteArray& bytes)
{
    // TMemIniFile is used so that each read comes from memory and only the final UpdateFile
    // writes.
    putFile(path, bytes);
    TMemIniFile ini(path);
    TStringList sections;
    ini.ReadSections(sections);
    for (const QString& section : sections.toStringList()) {
        TStringList values;
        ini.ReadSectionValues(section, values);
        for (const QString& key : sectionKeys(ini, section)) {
            (void)ini.ReadString(section, key, QString());
            (void)ini.ReadInteger(section, key, 0);
            (void)ini.ReadBool(section, key, false);
            (void)ini.ReadFloat(section, key, 0);
            (void)ini.ReadDate(section, key, 0);
            (void)ini.ReadDateTime(section, key, 0);
            (void)ini.ReadTime(section, key, 0);
            TMemoryStream blob;
            (void)ini.ReadBinaryStream(section, key, blob);
        }
    }
    // A plain write after all the reads must still save and read back from the same damaged file.
    ini.WriteString(QStringLiteral("Robust"), QStringLiteral("Klic"), QStringLiteral("hodnota"));
    ini.UpdateFile();
    TMemIniFile back(path);
    if (back.ReadString(QStringLiteral("Robust"), QStringLiteral("Klic"), QString()) != QStringLiteral("hodnota"))
        ADD_FAILURE() << "a written key did not read back from " << bytes.toHex().constData();
}

} // namespace

TEST(IniFiles, MutatedFilesReadWithoutHarmAndStillTakeWrites)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray windows = fileBytes(QStringLiteral(SORVAMET_TEST_DATA "/windows.ini"));
    ASSERT_FALSE(windows.isEmpty());
    // Besides typed values, this sample has a UTF-8 mark in the middle of the file, before [UTF],
    // where it is not at the start.
    const QByteArray typed = "[Typy]\r\nCislo=$7FFFFFFF\r\nDes=1,5e3\r\nDatum=24.12.2026\r\nCas=23:59:59\r\n"
                             "Blob=00FFa0\r\nAno=1\r\n\xEF\xBB\xBF[UTF]\r\nZ=\xC5\xBE\r\n";
    const QString path = dir.filePath(QStringLiteral("m.ini"));
    // Each mutated input of the two samples is handed to readEveryWay, which writes it to the same
    // path.
    const auto outcome = mutation::runMutations({windows, typed}, 700, 99, mutation::textTokens(),
                                                [&](const QByteArray& b) { readEveryWay(path, b); });
    EXPECT_GT(outcome.accepted, 1500);
}
