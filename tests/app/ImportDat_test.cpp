#include "ImportDat.h"

#include "Application.h"
#include "CodePage.h"
#include "Dialogs_fixture.h"
#include "Exceptions.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QProcess>

using namespace dialogtest;

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(SORVAMET_TEST_DATA "/import/") + QString::fromLatin1(name);
}

class Import : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        newFile();
    }
    // "Import databáze" with the file and the file type chosen.
    bool import(const QString& file, int type)
    {
        ui.AnswerFile({file}, type);
        bool added = false;
        plat::Application().Guard([&] { added = ShowImportDat(window.get()); });
        return added;
    }
};

TEST_F(Import, AsksForTheFileWithBothTypes)
{
    ui.Cancel(QStringLiteral("OpenDialog"));
    EXPECT_FALSE(ShowImportDat(window.get()));
    const auto calls = ui.CallsOf(QStringLiteral("OpenDialog"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, u8("Otevřít soubor"));
    EXPECT_EQ(calls[0].details.value(0),
              u8("Databáze csv (oddělovač \"čára\")(*.csv)|*.csv|"
                 "Textový soubor (jeden sloupec pro kód bez oddělovače) (*.txt)|*.txt"));
    EXPECT_EQ(table().RecordCount(), 0);
}

TEST_F(Import, BarSeparatedLinesFillTheFieldsInOrder)
{
    addRecord("000");
    window->Akce_UlozitSoubor->setEnabled(false);
    EXPECT_TRUE(import(fixture("lide.csv"), 1));
    EXPECT_EQ(column("kod"), (QStringList{"000", "123", "456", "789"}));
    EXPECT_EQ(column("pole1"), (QStringList{"", "Praha", u8("Žluťoučký kůň"), u8("Čáslav")}));
    EXPECT_EQ(column("pole2"), (QStringList{"", "", u8("úpěl"), ""}));
    EXPECT_EQ(column("pole3"), (QStringList{"", "X", u8("ďábelské"), ""}));
    EXPECT_EQ(column("pole4"), (QStringList{"", "", u8("ódy"), ""}));
    EXPECT_EQ(column("id"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(table().RecNo(), 4) << "the last record is current";
    EXPECT_EQ(window->CisloZaznamu->text(), "4 z 4");
    EXPECT_TRUE(window->Akce_UlozitSoubor->isEnabled());
}

TEST_F(Import, OneCodePerLine)
{
    EXPECT_TRUE(import(fixture("kody.txt"), 2));
    const QString longLine = u8("Příliš žluťoučký kůň úpěl ďábelské ódy - a ještě něco navíc!!");
    ASSERT_GT(longLine.size(), 50);
    EXPECT_EQ(column("kod"), (QStringList{"ABC001", "  ", longLine.left(50), "a|b", u8("poslední")}));
    EXPECT_EQ(table().State(), plat::dsBrowse) << "no unfinished record";
}

TEST_F(Import, TheChosenTypeDecidesNotTheExtension)
{
    EXPECT_TRUE(import(fixture("kody.txt"), 1));
    const QString longLine = u8("Příliš žluťoučký kůň úpěl ďábelské ódy - a ještě něco navíc!!");
    EXPECT_EQ(column("kod"), (QStringList{"ABC001", longLine.left(50), "a", u8("poslední")}));
    EXPECT_EQ(column("pole1"), (QStringList{"", "", "b", ""}));
}

// "Import databáze" from the main window: a line without a code stops the
// import there with the table's message and the line's number; the lines
// before it stay imported (a code too long is cut, letters with digits-only
// on are taken: neither is a bad line), the rest is not, nothing is left
// half-made, and the new records can be saved.
TEST_F(Import, ALineWithoutACodeStopsTheImportThere)
{
    addRecord("000");
    const qint64 next = table().AutoIncValue();
    window->Akce_UlozitSoubor->setEnabled(false);
    const QString longCode = QString(60, u'7');
    const QString file = path("chybny.csv");
    ASSERT_TRUE(writeAll(file, "1|a\r\n" + longCode.toLatin1() + "|b\r\nABC|c\r\n|d\r\n4|e\r\n\r\n5\r\n"));
    ok();
    ui.AnswerFile({file}, 1);
    window->Akce_ImportDat->trigger();

    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0], u8("Field 'kod' must have a value\r\n(řádek 4)"));
    EXPECT_EQ(column("kod"), (QStringList{"000", "1", longCode.left(50), "ABC"}));
    EXPECT_EQ(column("pole1"), (QStringList{"", "a", "b", "c"}));
    EXPECT_EQ(column("id"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(table().State(), plat::dsBrowse) << "no insert left pending";
    EXPECT_EQ(table().AutoIncValue(), next + 3) << "the bad line took no number";
    EXPECT_EQ(table().RecNo(), 4) << "the last record is current";
    EXPECT_EQ(window->CisloZaznamu->text(), "4 z 4");
    EXPECT_FALSE(ui.BusyCursor());
    ASSERT_TRUE(window->Akce_UlozitSoubor->isEnabled());
    window->Akce_UlozitSoubor->trigger();
    const QByteArray saved = readAll(path("data.xml"));
    EXPECT_TRUE(saved.contains("kod=\"ABC\" pole1=\"c\"/></ROWDATA>")) << saved.constData();
}

// With a filter that hides what is imported, the records a bad line left
// behind are still new data to save.
TEST_F(Import, TheRecordsBeforeABadLineCanBeSavedAlsoWhenTheFilterHidesThem)
{
    addRecord("000");
    window->FiltrPole = 1;
    window->FiltrVyraz = QStringLiteral("000");
    table().SetFiltered(true);
    window->Akce_UlozitSoubor->setEnabled(false);
    const QString file = path("skryte.csv");
    ASSERT_TRUE(writeAll(file, "1|a\r\n|b\r\n"));
    ok();
    ui.AnswerFile({file}, 1);
    window->Akce_ImportDat->trigger();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(column("kod"), QStringList{"000"}) << "the filter shows only the old record";
    EXPECT_TRUE(window->Akce_UlozitSoubor->isEnabled());
    window->Akce_UlozitSoubor->trigger();
    EXPECT_TRUE(readAll(path("data.xml")).contains("kod=\"1\" pole1=\"a\""));
}

// The fixture's bad line is its third: the two before it are imported.
TEST_F(Import, TheLinesBeforeABadLineOfTheFixtureStay)
{
    ok();
    import(fixture("chybny.csv"), 1);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0], u8("Field 'kod' must have a value\r\n(řádek 3)"));
    EXPECT_EQ(column("kod"), (QStringList{"1", "2"}));
}

TEST_F(Import, AMissingFileIsReportedAndChangesNothing)
{
    addRecord("000");
    ok();
    EXPECT_FALSE(import(path("chybi.csv"), 1));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0], u8("Soubor \"%1\" nelze otevřít: soubor nebo složka neexistuje.").arg(path("chybi.csv")));
    EXPECT_EQ(column("kod"), QStringList{"000"});
}

TEST_F(Import, BlankLinesOfAOneCodeFileAreKeptEmptyOnesSkipped)
{
    const QString file = path("mezery.txt");
    ASSERT_TRUE(writeAll(file, "a\r\n\r\n   \r\nb\r\n\r\n"));
    EXPECT_TRUE(import(file, 2));
    EXPECT_EQ(column("kod"), (QStringList{"a", "   ", "b"}));
}

TEST_F(Import, CzechTextLandsInTheDataFileUnchanged)
{
    EXPECT_TRUE(import(fixture("lide.csv"), 1));
    window->Akce_UlozitSoubor->trigger();
    const QByteArray data = readAll(path("data.xml"));
    const QByteArray source = readAll(fixture("lide.csv"));
    // The bytes of every field, in code page 1250, stand in the data file as
    // they stood in the import file.
    for (const QByteArray& line : source.split('\n')) {
        const QList<QByteArray> items = line.trimmed().split('|').mid(0, 5); // the fields an import fills
        for (const QByteArray& item : items) {
            if (!item.trimmed().isEmpty()) {
                EXPECT_TRUE(data.contains("\"" + item + "\"")) << item.toStdString();
            }
        }
    }

    // And an independent reader sees the same texts.
    if (!QFile::exists(QStringLiteral("/usr/bin/iconv")))
        GTEST_SKIP() << "iconv is not installed";
    QProcess iconv;
    iconv.start(QStringLiteral("/usr/bin/iconv"), {"-f", "CP1250", "-t", "UTF-8", path("data.xml")});
    ASSERT_TRUE(iconv.waitForFinished(-1));
    const QString text = QString::fromUtf8(iconv.readAllStandardOutput());
    EXPECT_TRUE(text.contains(u8("pole1=\"Žluťoučký kůň\" pole2=\"úpěl\" pole3=\"ďábelské\" pole4=\"ódy\"")));
    EXPECT_TRUE(text.contains(u8("kod=\"789\" pole1=\"Čáslav\"")));
}

// "Import databáze" of a code page 1250 file whose bytes happen to form
// valid UTF-8 ("ÝŠ" is DD 8A, one Syriac letter in UTF-8): the file is read
// as code page 1250 under either file type, not guessed to be UTF-8.
TEST_F(Import, CodePage1250ThatHappensToBeValidUtf8IsReadAsCodePage1250)
{
    const QByteArray bytes = "V001|V\xDD\x8A" "KA 180 cm\r\nV002|V\xDD\x8A" "KA 200 cm\r\n";
    ASSERT_TRUE(QByteArrayView(bytes).isValidUtf8()) << "the case needs bytes that are valid UTF-8";
    ASSERT_TRUE(writeAll(path("vyska.csv"), bytes));
    ASSERT_TRUE(writeAll(path("vyska.txt"), bytes));
    ui.AnswerFile({path("vyska.csv")}, 1);
    window->Akce_ImportDat->trigger();
    ui.AnswerFile({path("vyska.txt")}, 2);
    window->Akce_ImportDat->trigger();
    EXPECT_EQ(column("kod"), (QStringList{"V001", "V002", u8("V001|VÝŠKA 180 cm"), u8("V002|VÝŠKA 200 cm")}));
    EXPECT_EQ(column("pole1"), (QStringList{u8("VÝŠKA 180 cm"), u8("VÝŠKA 200 cm"), "", ""}));
    EXPECT_TRUE(messages().isEmpty());
}

// The class: every Czech letter in code page 1250, letters whose bytes form
// valid UTF-8 as a whole file, and the same texts as UTF-8 with its mark,
// each imported as "*.csv" and as "*.txt" through "Import databáze". Without
// the mark the file is code page 1250 whatever its bytes look like (read
// here by iconv), also when a text editor saved it as UTF-8; with the mark
// it is UTF-8.
TEST_F(Import, CodePage1250UnlessTheFileStartsWithTheUtf8Mark)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/iconv")))
        GTEST_SKIP() << "iconv is not installed";
    const auto fromCp1250 = [](const QByteArray& bytes) {
        QProcess iconv;
        iconv.start(QStringLiteral("/usr/bin/iconv"), {"-f", "CP1250", "-t", "UTF-8"});
        iconv.write(bytes);
        iconv.closeWriteChannel();
        iconv.waitForFinished(-1);
        return QString::fromUtf8(iconv.readAllStandardOutput());
    };
    const QString letters = u8("ÁČĎÉĚ|ÍŇÓŘŠ|ŤÚŮÝŽ|áčďéě|íňóřš\r\nťúůýž|Příliš žluťoučký kůň|úpěl ďábelské ódy\r\n");
    // Each pair and triple is a UTF-8 sequence: Č Š, Ř Ž, Ú Ť, é š ť.
    const QByteArray validUtf8 = "\xC8\x8A|\xD8\x8E|\xDA\x8D|\xE9\x9A\x9D\r\nV\xDD\x8A" "KA\r\n";
    ASSERT_TRUE(QByteArrayView(validUtf8).isValidUtf8());
    const QString withoutMark = u8("Žluťoučký|úpěl\r\nďábelské|ódy\r\n");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text; // what the records hold, lines and items
    };
    const Case cases[] = {
        {"every Czech letter", plat::unicodeToCp1250(letters), fromCp1250(plat::unicodeToCp1250(letters))},
        {"valid UTF-8 bytes", validUtf8, fromCp1250(validUtf8)},
        {"UTF-8 with the mark", "\xEF\xBB\xBF" + letters.toUtf8(), letters},
        // (Letters whose UTF-8 holds a byte code page 1250 leaves undefined,
        // as Ř does, are left out: iconv reads no such byte.)
        {"UTF-8 without the mark", withoutMark.toUtf8(), fromCp1250(withoutMark.toUtf8())},
    };
    EXPECT_EQ(cases[0].text, letters) << "iconv reads the letters back";
    EXPECT_EQ(cases[1].text, u8("ČŠ|ŘŽ|ÚŤ|éšť\r\nVÝŠKA\r\n"));
    EXPECT_EQ(cases[3].text, u8("Ĺ˝luĹĄouÄŤkĂ˝|ĂşpÄ›l\r\nÄŹĂˇbelskĂ©|Ăłdy\r\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->Akce_ZavritExecute();
        QFile::remove(path("data.xml"));
        newFile();
        const QString file = path("import.dat");
        ASSERT_TRUE(writeAll(file, c.bytes));
        ui.AnswerFile({file}, 1);
        window->Akce_ImportDat->trigger();
        ui.AnswerFile({file}, 2);
        window->Akce_ImportDat->trigger();
        const QStringList lines = c.text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QStringList codes, pole1;
        for (const QString& line : lines) {
            codes << line.section(u'|', 0, 0);
            pole1 << line.section(u'|', 1, 1);
        }
        EXPECT_EQ(column("kod"), codes + lines);
        EXPECT_EQ(column("pole1"), pole1 + QStringList(lines.size(), QString()));
        EXPECT_EQ(column("pole4"), QStringList{lines[0].section(u'|', 4, 4)} + QStringList(lines.size() * 2 - 1, QString()));
        EXPECT_TRUE(messages().isEmpty());
    }
}

// The bytes of a text in UTF-16 with its mark, in either order.
QByteArray utf16WithMark(const QString& text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

// "Import databáze" of one text saved by a text editor as UTF-16 with its
// mark (little- and big-endian), as UTF-8 with its mark and as code page
// 1250, each imported as "*.csv" and as "*.txt" and saved: the table holds
// the text as written, and the data file is the same whichever way the text
// came. Characters code page 1250 lacks (Ω, and one outside the basic plane)
// are kept as the UTF-8 mark's file keeps them.
TEST_F(Import, AFileWithTheUtf16MarkIsReadInItsOrder)
{
    const QString czech = u8("123|Praha\r\nŽ01|Příliš|žluťoučký\r\n\r\n");
    const QString wide = czech + u8("Ω€|") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("\n");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"UTF-16 LE", utf16WithMark(wide, false), wide},
        {"UTF-16 BE", utf16WithMark(wide, true), wide},
        {"UTF-8 with the mark", "\xEF\xBB\xBF" + wide.toUtf8(), wide},
        {"code page 1250", plat::unicodeToCp1250(czech), czech},
    };
    QMap<QString, QByteArray> savedOf;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->Akce_ZavritExecute();
        QFile::remove(path("data.xml"));
        newFile();
        const QString file = path("import.dat");
        ASSERT_TRUE(writeAll(file, c.bytes));
        ui.AnswerFile({file}, 1);
        window->Akce_ImportDat->trigger();
        ui.AnswerFile({file}, 2);
        window->Akce_ImportDat->trigger();
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
        QStringList lines = c.text.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
        QStringList codes, pole1, pole2;
        for (const QString& line : lines) {
            codes << line.section(u'|', 0, 0);
            pole1 << line.section(u'|', 1, 1);
            pole2 << line.section(u'|', 2, 2);
        }
        const QStringList none(lines.size(), QString());
        EXPECT_EQ(column("kod"), codes + lines);
        EXPECT_EQ(column("pole1"), pole1 + none);
        EXPECT_EQ(column("pole2"), pole2 + none);
        window->Akce_UlozitSoubor->trigger();
        const QByteArray saved = readAll(path("data.xml"));
        EXPECT_FALSE(saved.contains('\0'));
        EXPECT_TRUE(saved.contains("kod=\"123\" pole1=\"Praha\"")) << saved.constData();
        EXPECT_TRUE(saved.contains(plat::unicodeToCp1250(u8("kod=\"Ž01\" pole1=\"Příliš\" pole2=\"žluťoučký\""))))
            << saved.constData();
        savedOf[QString::fromLatin1(c.name)] = saved;
        if (c.text == wide) {
            window->Akce_ZavritExecute();
            window->OtevritSoubor(path("data.xml"));
            EXPECT_EQ(column("kod"), codes + lines) << "opened again";
            EXPECT_EQ(column("pole1"), pole1 + none) << "opened again";
        }
    }
    // The UTF-16 files saved as the UTF-8 one did.
    EXPECT_EQ(savedOf.value("UTF-16 LE"), savedOf.value("UTF-8 with the mark"));
    EXPECT_EQ(savedOf.value("UTF-16 BE"), savedOf.value("UTF-8 with the mark"));
}

// The bytes iconv writes for a text in an encoding ("UTF-16LE" writes no
// mark); empty when iconv fails.
QByteArray iconvFromUtf8(const QString& text, const char* encoding)
{
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", QString::fromLatin1(encoding)});
    if (!iconv.waitForStarted())
        return {};
    iconv.write(text.toUtf8());
    iconv.closeWriteChannel();
    iconv.waitForFinished(-1);
    return iconv.exitCode() == 0 ? iconv.readAllStandardOutput() : QByteArray();
}

// "Import databáze", "*.csv", of a "|" file that iconv wrote as UTF-16 LE,
// without a mark: the three lines are three records of their texts, and the
// data file saved holds them escaped, with no NUL and no '?'.
TEST_F(Import, AUtf16FileWithoutTheMarkIsReadAsUtf16)
{
    const QString text = u8("123|Praha\r\nŽ01|Příliš žluťoučký|kůň\r\nA&B|<x>|\"q\"\r\n");
    const QByteArray bytes = iconvFromUtf8(text, "UTF-16LE");
    ASSERT_FALSE(bytes.isEmpty()) << "iconv wrote nothing";
    ASSERT_FALSE(bytes.startsWith("\xFF\xFE"));
    const QString file = path("utf16.csv");
    ASSERT_TRUE(writeAll(file, bytes));
    ui.AnswerFile({file}, 1);
    window->Akce_ImportDat->trigger();
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_EQ(column("kod"), (QStringList{"123", u8("Ž01"), "A&B"}));
    EXPECT_EQ(column("pole1"), (QStringList{"Praha", u8("Příliš žluťoučký"), "<x>"}));
    EXPECT_EQ(column("pole2"), (QStringList{"", u8("kůň"), "\"q\""}));
    window->Akce_UlozitSoubor->trigger();
    const QByteArray saved = readAll(path("data.xml"));
    EXPECT_FALSE(saved.contains('\0'));
    EXPECT_FALSE(saved.mid(saved.indexOf("<ROWDATA")).contains('?')) << saved.constData();
    EXPECT_TRUE(saved.contains(plat::unicodeToCp1250(u8("kod=\"Ž01\" pole1=\"Příliš žluťoučký\" pole2=\"kůň\""))))
        << saved.constData();
    EXPECT_TRUE(saved.contains("kod=\"A&amp;B\" pole1=\"&lt;x&gt;\" pole2=\"&quot;q&quot;\"/></ROWDATA>"))
        << saved.constData();
}

// A word with no Latin letter, digit or blank has no NUL byte in UTF-16:
// "Import databáze" of "Код" alone, as iconv writes it in either order
// without the mark, is the record "Код", not its bytes.
TEST_F(Import, AUtf16WordWithoutALatinLetterIsReadAsUtf16)
{
    for (const char* order : {"UTF-16LE", "UTF-16BE"}) {
        SCOPED_TRACE(order);
        window->Akce_ZavritExecute();
        QFile::remove(path("data.xml"));
        newFile();
        const QByteArray bytes = iconvFromUtf8(u8("Код"), order);
        ASSERT_EQ(bytes.size(), 6) << "iconv wrote " << bytes.toHex().constData();
        ASSERT_FALSE(bytes.contains('\0'));
        const QString file = path("kod.csv");
        ASSERT_TRUE(writeAll(file, bytes));
        ui.AnswerFile({file}, 1);
        window->Akce_ImportDat->trigger();
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
        EXPECT_EQ(column("kod"), QStringList{u8("Код")});
    }
}

// The class: both text imports ("*.csv" and "*.txt") of one text in UTF-16
// LE and BE, with and without the mark, as iconv writes them: the table
// holds the text, and the data file saved is the same whichever way it came.
TEST_F(Import, Utf16InEitherOrderWithOrWithoutTheMarkIsReadByBothImports)
{
    const QString text = u8("123|Praha\r\nŽ01|Příliš žluťoučký|kůň\r\n\r\n") + QString::fromUtf8("\xF0\x9D\x84\x9E") +
                         u8("|Ω\n");
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    QStringList codes, pole1;
    for (const QString& line : lines) {
        codes << line.section(u'|', 0, 0);
        pole1 << line.section(u'|', 1, 1);
    }
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"LE without the mark", iconvFromUtf8(text, "UTF-16LE")},
        {"BE without the mark", iconvFromUtf8(text, "UTF-16BE")},
        {"LE with the mark", "\xFF\xFE" + iconvFromUtf8(text, "UTF-16LE")},
        {"BE with the mark", "\xFE\xFF" + iconvFromUtf8(text, "UTF-16BE")},
    };
    QByteArray first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), 2) << "iconv wrote nothing";
        window->Akce_ZavritExecute();
        QFile::remove(path("data.xml"));
        newFile();
        const QString file = path("import.dat");
        ASSERT_TRUE(writeAll(file, c.bytes));
        ui.AnswerFile({file}, 1);
        window->Akce_ImportDat->trigger();
        ui.AnswerFile({file}, 2);
        window->Akce_ImportDat->trigger();
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
        EXPECT_EQ(column("kod"), codes + lines);
        EXPECT_EQ(column("pole1"), pole1 + QStringList(lines.size(), QString()));
        window->Akce_UlozitSoubor->trigger();
        const QByteArray saved = readAll(path("data.xml"));
        EXPECT_FALSE(saved.contains('\0'));
        EXPECT_TRUE(saved.contains("kod=\"&#119070;\" pole1=\"&#937;\"")) << saved.constData();
        if (first.isEmpty())
            first = saved;
        EXPECT_EQ(saved, first);
    }
}

// A NUL is no character of a text: a file that holds one where the bytes
// show no UTF-16 (a NUL byte in code page 1250 text, NULs in both bytes of
// UTF-16 units) or a NUL character in UTF-16 or UTF-8 with its mark is
// refused by either import with a message, and nothing changes: no record,
// no number taken, nothing to save.
TEST_F(Import, AFileHoldingANulIsRefusedAndChangesNothing)
{
    addRecord("000");
    window->Akce_UlozitSoubor->setEnabled(false);
    const qint64 next = table().AutoIncValue();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"a NUL byte in code page 1250", QByteArray("123|Praha\r\n45\0006|Brno\r\n", 22)},
        {"a NUL byte at the end", QByteArray("123|Praha\r\n\0", 12)},
        {"NULs in both bytes of units", QByteArray("1\0002\0\0\0|\0", 8)},
        {"a NUL character in UTF-16 with the mark", QByteArray("\xFF\xFE" "1\0\0\0|\0a\0", 10)},
        {"a NUL character in UTF-8 with the mark", QByteArray("\xEF\xBB\xBF" "1\0|a", 7)},
    };
    for (const Case& c : cases) {
        for (const int type : {1, 2}) {
            SCOPED_TRACE(QStringLiteral("%1, type %2").arg(QString::fromLatin1(c.name)).arg(type).toStdString());
            ui.Reset();
            const QString file = path("nul.dat");
            ASSERT_TRUE(writeAll(file, c.bytes));
            ok();
            ui.AnswerFile({file}, type);
            window->Akce_ImportDat->trigger();
            ASSERT_EQ(messages().size(), 1);
            EXPECT_EQ(messages()[0],
                      u8("Soubor \"%1\" nelze importovat: obsahuje znak s kódem 0, není to textový soubor.").arg(file));
            EXPECT_EQ(column("kod"), QStringList{"000"});
            EXPECT_EQ(table().AutoIncValue(), next);
            EXPECT_EQ(table().State(), plat::dsBrowse);
            EXPECT_FALSE(window->Akce_UlozitSoubor->isEnabled());
        }
    }
}

// Limits of 50 characters count a character beyond the basic plane as one:
// a "|" file's fields and a one-code-per-line file's codes of 50 such
// characters are kept whole, and of 51 cut to 50, in the table and in the
// data file saved.
TEST_F(Import, FiftyCharactersBeyondTheBasicPlaneAreFifty)
{
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
    const QString c50 = clef.repeated(50), c51 = clef.repeated(51);
    const QString csv = c50 + u'|' + c51 + u'|' + c50 + u'|' + c51 + u'|' + c50 + QStringLiteral("\r\n") + c51 +
                        u'|' + c50 + QStringLiteral("\r\n");
    const QString txt = c50 + QStringLiteral("\r\n") + c51 + QStringLiteral("\r\n");
    ASSERT_TRUE(writeAll(path("dlouhe.csv"), "\xEF\xBB\xBF" + csv.toUtf8()));
    ASSERT_TRUE(writeAll(path("dlouhe.txt"), "\xEF\xBB\xBF" + txt.toUtf8()));
    ui.AnswerFile({path("dlouhe.csv")}, 1);
    window->Akce_ImportDat->trigger();
    ui.AnswerFile({path("dlouhe.txt")}, 2);
    window->Akce_ImportDat->trigger();
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    for (const char* field : {"kod", "pole1", "pole2", "pole3", "pole4"}) {
        SCOPED_TRACE(field);
        const QStringList values = column(field);
        ASSERT_EQ(values.size(), 4);
        for (int r = 0; r < 4; ++r) {
            if (!values[r].isEmpty()) {
                EXPECT_EQ(values[r], c50) << "record " << r + 1;
            }
        }
    }
    EXPECT_EQ(column("pole4"), (QStringList{c50, "", "", ""}));
    window->Akce_UlozitSoubor->trigger();
    window->Akce_ZavritExecute();
    const QByteArray saved = readAll(path("data.xml"));
    EXPECT_EQ(saved.count("&#119070;"), 50 * 9) << "nine fields of 50";
    window->OtevritSoubor(path("data.xml"));
    EXPECT_EQ(column("kod"), (QStringList{c50, c50, c50, c50}));
}

// Files at the edges of the form, each imported as "*.csv" and as "*.txt",
// saved and opened again: what the records hold comes back unchanged.
TEST_F(Import, EdgeFilesSaveAndOpenAgainUnchanged)
{
    struct Case {
        const char* name;
        const char* file;
        QByteArray bytes;
        QStringList csvCodes, csvPole1, txtCodes;
    };
    const Case cases[] = {
        {"empty file", "prazdny.csv", "", {}, {}, {}},
        {"only the UTF-8 mark", "znacka.csv", "\xEF\xBB\xBF", {}, {}, {}},
        {"CR line ends", "cr.csv", "1|a\r2|b\r", {"1", "2"}, {"a", "b"}, {"1|a", "2|b"}},
        {"no final line end", "konec.csv", "1|a\r\n2|b", {"1", "2"}, {"a", "b"}, {"1|a", "2|b"}},
        {"euro and the undefined bytes", "euro.csv", "\x80|\x81\x83\x88\x90\x98\r\n",
         {u8("€")}, {QString::fromUtf16(u"\u0081\u0083\u0088\u0090\u0098")},
         {QString::fromUtf16(u"€|\u0081\u0083\u0088\u0090\u0098")}},
        {"a name with diacritics", "Příliš žluťoučký.csv", "K|\x9Eluv\r\n", {"K"}, {u8("žluv")}, {u8("K|žluv")}},
        {"UTF-8 mark and LF", "bom.csv", "\xEF\xBB\xBF\xC5\xBD|\xE2\x82\xAC\n", {u8("Ž")}, {u8("€")}, {u8("Ž|€")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->Akce_ZavritExecute();
        QFile::remove(path("data.xml"));
        newFile();
        const QString file = dir.filePath(u8(c.file));
        ASSERT_TRUE(writeAll(file, c.bytes));
        import(file, 1);
        import(file, 2);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
        const QStringList codes = c.csvCodes + c.txtCodes;
        const QStringList pole1 = c.csvPole1 + QStringList(c.txtCodes.size(), QString());
        EXPECT_EQ(column("kod"), codes);
        EXPECT_EQ(column("pole1"), pole1);
        EXPECT_EQ(table().State(), plat::dsBrowse);
        window->Akce_ZavritExecute();
        window->OtevritSoubor(path("data.xml"));
        EXPECT_EQ(column("kod"), codes) << "opened again";
        EXPECT_EQ(column("pole1"), pole1) << "opened again";
    }
}

// "Import databáze" of a "|" file lets the window repaint after each record:
// the program's pump runs once a record, each time with the records up to it
// in the table; a one-code-per-line file does not pump.
TEST_F(Import, TheWindowRepaintsAfterEachRecordOfABarSeparatedFile)
{
    const QString file = path("pumpa.csv");
    ASSERT_TRUE(writeAll(file, "1|a\r\n2|b\r\n\r\n3|c\r\n"));
    QList<int> seen;
    auto previous = plat::Application().SetProcessMessagesHook([&] { seen << table().RecordCount(); });
    EXPECT_TRUE(import(file, 1));
    EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
    seen.clear();
    const QString codes = path("pumpa.txt");
    ASSERT_TRUE(writeAll(codes, "4\r\n5\r\n"));
    EXPECT_TRUE(import(codes, 2));
    EXPECT_TRUE(seen.isEmpty());
    plat::Application().SetProcessMessagesHook(std::move(previous));
    EXPECT_EQ(column("kod"), (QStringList{"1", "2", "3", "4", "5"}));
}

TEST_F(Import, ThirtyThousandLinesArriveInOrder)
{
    QByteArray bytes;
    for (int i = 1; i <= 30000; ++i)
        bytes += QByteArray::number(i) + "|\xe8\xed\x73lo " + QByteArray::number(i) + "\r\n";
    const QString file = path("velky.csv");
    ASSERT_TRUE(writeAll(file, bytes));
    EXPECT_TRUE(import(file, 1));
    ASSERT_EQ(table().RecordCount(), 30000);
    EXPECT_EQ(table().RecordText(29999, 1), "30000");
    EXPECT_EQ(table().RecordText(29999, 2), u8("číslo 30000"));
}

} // namespace

namespace {

// A record that cannot be stored (a read-only field of a file of another
// origin) stops the run there: the records before it stay, it leaves no
// pending insert and takes no number.
TEST(AppendRecords, AFailureHalfWayKeepsWhatCameBefore)
{
    plat::TClientDataSet t(nullptr);
    t.FieldDefs() = plat::TClientDataSet::RecordTableDefs();
    t.FieldDefs()[2].ReadOnly = true; // "pole1" of a file of other origin
    t.CreateDataSet();
    t.Append();
    t.FieldByName(QStringLiteral("kod")).SetAsString(QStringLiteral("old"));
    t.Post();
    const qint64 next = t.AutoIncValue();

    const std::vector<zd::TZaznam> records = {
        {"", "a", "", "", "", ""}, {"", "b", "x", "", "", ""}, {"", "c", "", "", "", ""}};
    try {
        zd::PripojitZaznamy(t, records, {7, 8, 9});
        ADD_FAILURE() << "no error";
    } catch (const plat::EDatabaseError& e) {
        EXPECT_TRUE(e.message().endsWith(QString::fromUtf8("\r\n(řádek 8)"))) << e.message().toStdString();
    }
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.FieldByName(QStringLiteral("kod")).AsString(), "a") << "the last record is current";
    EXPECT_EQ(t.State(), plat::dsBrowse);
    EXPECT_EQ(t.AutoIncValue(), next + 1);
}

} // namespace
