/*
 * Tests how TClientDataSet reads and writes DATAPACKET XML files. It checks exact bytes against
 * golden files in the test data directory, well-formedness by external tools, round trips of
 * escaped text, id numbering through AUTOINCVALUE, change logs, write-back rules and the handling
 * of damaged input. Mutation tests feed the fixtures through mutation::runMutations, either
 * resaving what reads (readAndResave) or checking that ReadDataPacket agrees with
 * treereader::ReadTree (readBothAlike). The field-type tests build one-field packets with
 * onePacketField and check value types, display texts under CzechFormats and the Czech error
 * messages. The DataFile fixture gives each test its own temporary directory, so no test writes
 * over the shared fixture files.
 */
#include "ClientDataSet.h"
#include "DataPacket.h"
#include "Exceptions.h"
#include "CodePage.h"
#include "DateUtils.h"
#include "Files.h"
#include "FormatSettings.h"
#include "DataPacketTreeReader.h"
#include "TypedData_fixture.h"
#include "../MutationTestUtil.h"
#include "../TestUtil.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat;

namespace {


// Resolves a fixture name under the directory given by the SORVAMET_TEST_DATA macro; the name is
// taken as Latin-1, so only ASCII file names come out as written.
QString dataFile(const char* name) { return QStringLiteral(SORVAMET_TEST_DATA "/") + QString::fromLatin1(name); }

// Looks the tool up on PATH; an empty result means it is not installed, and the tests that use it
// skip instead of failing.
bool haveTool(const char* name) { return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(); }

// Runs a shell pipeline; returns its exit code and collects stdout.
int sh(const QString& command, QByteArray* out = nullptr)
{
    // Waits with no timeout (-1), so a hung pipeline hangs the test. Only stdout is collected. The
    // result is -1 when the shell crashed, so a crash is never taken for an exit code of 0.
    QProcess p;
    // Running through "/bin/sh -c" lets the caller pass a whole pipeline; under plain sh the
    // pipeline's exit code is that of its last command.
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    p.waitForFinished(-1);
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// One record's texts in the order that fill writes them to fields 1 to 5; field 0 is never set
// here and is left for the table to number.
struct Row {
    const char* kod;
    const char* pole1;
    const char* pole2;
    const char* pole3;
    const char* pole4;
};

// The two records of the golden file "two_records.xml".
const Row kGoldenRows[] = {
    {"123", "Praha", "", "", ""},
    {"A<B&\"C\"", "Žluťoučký kůň úpěl ďábelské ódy", "tab\there", "line1\r\nline2", "back\\slash 'x' >"},
};

// Appends one record, sets the five texts decoded as UTF-8 and posts it. Each call adds exactly
// one record, which the id numbering tests count on.
void fill(TClientDataSet& table, const Row& row)
{
    table.Append();
    const char* values[] = {row.kod, row.pole1, row.pole2, row.pole3, row.pole4};
    for (int i = 0; i < 5; ++i)
        table.Fields(i + 1).SetAsString(QString::fromUtf8(values[i]));
    table.Post();
}

// Fixture whose temporary directory is removed after each test; SetUp asserts it exists so that
// path() never points at nothing.
class DataFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void createTable(TClientDataSet& table)
    {
        // The field definitions must be in place before CreateDataSet, which builds the empty
        // table from them.
        table.FieldDefs() = TClientDataSet::RecordTableDefs();
        table.CreateDataSet();
    }
    QTemporaryDir dir;
};

} // namespace

// An empty table of the record layout must match new_empty.xml exactly, header and PARAMS
// included.
TEST_F(DataFile, NewTableIsWrittenByteForByteInTheFixedLayout)
{
    TClientDataSet table(nullptr);
    createTable(table);
    table.SaveToFile(path("new.xml"));
    EXPECT_EQ(fileBytes(path("new.xml")), fileBytes(dataFile("new_empty.xml")));
}

// Three posts number the ids 1 to 3 and leave 4 as the next id. Deleting the third record drops
// its row but not the counter, so the file keeps AUTOINCVALUE 4 while holding only the two golden
// rows.
TEST_F(DataFile, RecordsWithEscapesAreWrittenByteForByte)
{
    TClientDataSet table(nullptr);
    createTable(table);
    for (const Row& r : kGoldenRows)
        fill(table, r);
    fill(table, {"third", "", "", "", ""});
    table.Delete(); // the last one: AUTOINCVALUE stays 4
    table.SaveToFile(path("two.xml"));
    EXPECT_EQ(fileBytes(path("two.xml")), fileBytes(dataFile("two_records.xml")));
}

// The record with a control character and characters outside code page 1250 is first saved to
// out.xml only to exercise the writer; it is deleted before the file that the external parsers
// check is written.
TEST_F(DataFile, WrittenFileIsWellFormedForAnIndependentParser)
{
    if (!haveTool("iconv") || !haveTool("xmllint"))
        GTEST_SKIP() << "iconv or xmllint not installed";
    TClientDataSet table(nullptr);
    createTable(table);
    for (const Row& r : kGoldenRows)
        fill(table, r);
    fill(table, {"ctrl\x01" "char", "€ and ∑ and 😀", "", "", ""});
    table.SaveToFile(path("out.xml"));
    // Control characters other than tab, CR and LF are no XML characters at
    // all; leave that record out of the check of well-formedness.
    table.Delete();
    table.SaveToFile(path("wellformed.xml"));
    // The file is in code page 1250, so iconv turns it into UTF-8 and xmllint reads it from stdin
    // ("-"). The result is the exit code of xmllint, the last command of the pipeline, and 0 means
    // well-formed.
    EXPECT_EQ(sh(QStringLiteral("iconv -f CP1250 -t UTF-8 '%1' | xmllint --noout -").arg(path("wellformed.xml"))), 0);

    // Python's parser reads the values back exactly.
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "python3 not installed";
    QByteArray json;
    // The script decodes the file as cp1250, parses it with ElementTree and prints the attributes
    // of every ROW as a JSON array of objects, one per record in file order.
    ASSERT_EQ(sh(QStringLiteral("/usr/bin/python3 -c \"import sys,json,xml.etree.ElementTree as E;"
                                "r=E.fromstring(open(sys.argv[1],'rb').read().decode('cp1250'));"
                                "print(json.dumps([x.attrib for x in r.iter('ROW')]))\" '%1'")
                     .arg(path("wellformed.xml")),
                 &json),
              0);
    const QJsonArray rows = QJsonDocument::fromJson(json).array();
    // Exactly the two golden records are left, since the control-character record was deleted
    // before this save.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].toObject().value(QStringLiteral("kod")).toString(), QString::fromUtf8(kGoldenRows[1].kod));
    EXPECT_EQ(rows[1].toObject().value(QStringLiteral("pole1")).toString(), QString::fromUtf8(kGoldenRows[1].pole1));
    // An XML parser turns a literal CR or LF inside an attribute value into a space, so getting
    // "\r\n" back shows that the writer emitted them as character references.
    EXPECT_EQ(rows[1].toObject().value(QStringLiteral("pole3")).toString(), QStringLiteral("line1\r\nline2"));
    EXPECT_EQ(rows[1].toObject().value(QStringLiteral("pole4")).toString(), QString::fromUtf8(kGoldenRows[1].pole4));
}

TEST_F(DataFile, EscapesAndCharactersOutsideTheCodePageRoundTrip)
{
    // The texts cover markup characters, CR/LF/tab, backslashes, Czech letters inside code page
    // 1250, characters outside it (∑, emoji, CJK), raw control characters and a literal "&#092;"
    // that must be escaped as text rather than read as a reference.
    const QStringList texts = {
        QStringLiteral("<>&'\""), QStringLiteral("a\rb\nc\td"), QStringLiteral("C:\\cesta\\soubor"),
        QString::fromUtf8("ěščřžýáíéúů ĚŠČŘŽÝÁÍÉÚŮ"), QString::fromUtf8("€ ∑ 😀 日本"), QStringLiteral("\x01\x1f"),
        QStringLiteral("&#092; &amp; literally"),
    };
    TClientDataSet table(nullptr);
    createTable(table);
    for (const QString& t : texts) {
        table.Append();
        table.FieldByName(QStringLiteral("kod")).SetAsString(QStringLiteral("k"));
        table.FieldByName(QStringLiteral("pole1")).SetAsString(t);
        table.Post();
    }
    table.SaveToFile(path("rt.xml"));
    TClientDataSet back(nullptr);
    back.SetFileName(path("rt.xml"));
    back.Open();
    ASSERT_EQ(back.RecordCount(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(back.RecordText(i, 2), texts[i]) << i;
}

TEST_F(DataFile, IdGapAndAutoIncValueContinueNumbering)
{
    TClientDataSet table(nullptr);
    // The shared fixture file is opened in place, so the test ends with CloseWithoutWriteBack to
    // leave it untouched.
    table.SetFileName(dataFile("utf8_gap.xml"));
    table.Open();
    ASSERT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(table.RecordText(0, 1), QString::fromUtf8("Čeština"));
    EXPECT_EQ(table.RecordText(0, 5), QString::fromUtf8("€€"));
    // The second record's id is 5, leaving gaps in the numbering.
    EXPECT_EQ(table.RecordText(1, 0), "5");
    EXPECT_EQ(table.AutoIncValue(), 7); // the stored value wins over the highest id
    table.Append();
    table.FieldByName(QStringLiteral("kod")).SetAsString(QStringLiteral("next"));
    table.Post();
    // With AUTOINCVALUE 7 stored and the highest id 5, the next post takes 7 rather than 6.
    EXPECT_EQ(table.FieldByName(QStringLiteral("id")).AsInteger(), 7);
    table.CloseWithoutWriteBack();
}

TEST_F(DataFile, AutoIncValueBelowTheHighestIdNeverReusesAnId)
{
    // A copy with a lowered AUTOINCVALUE is written into the temporary directory, because the
    // fixture file itself must not change.
    QFile f(path("low.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray bytes = fileBytes(dataFile("two_records.xml"));
    bytes.replace("AUTOINCVALUE=\"4\"", "AUTOINCVALUE=\"1\"");
    f.write(bytes);
    f.close();
    TClientDataSet table(nullptr);
    table.SetFileName(path("low.xml"));
    table.Open();
    // The next id is the larger of the stored value and one past the highest id: stored 1, highest
    // id 2, so 3. A stored value below the ids can therefore never hand out an id that is already
    // used.
    EXPECT_EQ(table.AutoIncValue(), 3);
}

TEST_F(DataFile, DeletedNumbersAreNotReusedAfterReopening)
{
    TClientDataSet table(nullptr);
    createTable(table);
    // Giving the table a file name makes Close write the table back to that file.
    table.SetFileName(path("del.xml"));
    for (const char* c : {"1", "2", "3"})
        fill(table, {c, "", "", "", ""});
    // Deletes the record with id 3; the counter stays at 4.
    table.Delete();
    table.Close(); // writes back
    table.Open();
    table.Append();
    table.FieldByName(QStringLiteral("kod")).SetAsString(QStringLiteral("4"));
    table.Post();
    // After reopening, the highest id is 2, yet the next id is 4: the saved AUTOINCVALUE keeps the
    // deleted number 3 from being reused.
    EXPECT_EQ(table.FieldByName(QStringLiteral("id")).AsInteger(), 4);
    table.CloseWithoutWriteBack();
}

TEST_F(DataFile, ChangeLogRowsAreAppliedOnReading)
{
    TClientDataSet table(nullptr);
    table.SetFileName(dataFile("change_log.xml"));
    // The expected texts depend on the contents of change_log.xml: its RowState rows are merged
    // into the records when the file is read, so the table sees only the resulting three records.
    table.Open();
    ASSERT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(table.RecordText(0, 1), "one");
    EXPECT_EQ(table.RecordText(1, 1), "three");
    EXPECT_EQ(table.RecordText(1, 2), "new");
    EXPECT_EQ(table.RecordText(2, 1), "four");
    table.CloseWithoutWriteBack();
}

TEST_F(DataFile, WriteBackHappensOnlyForChangesOrAMissingFile)
{
    const QString file = path("wb.xml");
    TClientDataSet table(nullptr);
    createTable(table);
    table.SetFileName(file);
    // Writes the file first, so the following Close finds nothing changed and the file present.
    table.SaveToFile(file);
    table.Close();
    table.Open();
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The modification time is moved far into the past while no write is pending; the file is
        // closed at the end of this scope, before the table is closed.
        ASSERT_TRUE(f.setFileTime(QDateTime::fromSecsSinceEpoch(1000), QFileDevice::FileModificationTime));
    }
    table.Close(); // unchanged: not rewritten
    // An unchanged table that finds its file still there must not rewrite it, which would set a
    // new modification time.
    EXPECT_EQ(QFileInfo(file).lastModified().toSecsSinceEpoch(), 1000);
    table.Open();
    // The file is removed while the table is open and unchanged; Close must still write it,
    // because the file is missing.
    QFile::remove(file);
    table.Close(); // the file is gone: recreated
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(DataFile, FailedWriteLeavesTheOldFileAndTheTableOpen)
{
    // A name so long that no temporary file beside it can be created.
    const QString file = dir.filePath(QString(250, u'd') + QStringLiteral(".xml"));
    // These are the bytes the failed write must leave in place.
    const QByteArray old = fileBytes(dataFile("two_records.xml"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    TClientDataSet table(nullptr);
    table.SetFileName(file);
    table.Open();
    fill(table, {"new", "", "", "", ""});
    // The table holds two loaded records plus one new one, so Close must write. Per the comment
    // above, that write fails on the temporary file, so the target file is never opened for
    // writing.
    EXPECT_THROW(table.Close(), EFCreateError);
    // A failed write-back leaves the table open with its three records, so nothing the user
    // entered is lost.
    EXPECT_TRUE(table.Active());
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(fileBytes(file), old);
    // Closes without another write attempt so the test can end.
    table.CloseWithoutWriteBack();
}

TEST_F(DataFile, FilesThatAreNoDataPacketRaiseAndLeaveTheTableClosed)
{
    // Each damaged file is written over the same bad.xml and opened by a fresh table. Any subclass
    // of EDatabaseError satisfies the check, and the table must not stay active after the refusal.
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"not xml", QByteArray("kod|pole1\n123|x\n")},
        {"other root", QByteArray("<?xml version=\"1.0\"?><TABLE/>")},
        {"unterminated", fileBytes(dataFile("two_records.xml")).left(300)},
        {"bad reference", QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"a&#xZZ;\" "
                                     "fieldtype=\"string\"/></FIELDS></METADATA></DATAPACKET>")},
        {"field name outside the code page",
         QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET><METADATA><FIELDS><FIELD "
                    "attrname=\"\xCE\xA9mega\" fieldtype=\"string\"/></FIELDS></METADATA><ROWDATA><ROW "
                    "\xCE\xA9mega=\"x\"/></ROWDATA></DATAPACKET>")},
        {"no fields", QByteArray("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS/></METADATA></DATAPACKET>")},
        {"id not a number", QByteArray(fileBytes(dataFile("two_records.xml")).replace("id=\"2\"", "id=\"x\""))},
    };
    for (const auto& [name, bytes] : cases) {
        QFile f(path("bad.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        TClientDataSet table(nullptr);
        table.SetFileName(path("bad.xml"));
        EXPECT_THROW(table.Open(), EDatabaseError) << name;
        EXPECT_FALSE(table.Active()) << name;
    }
    // A missing file is a different failure: it raises EFOpenError instead of a database error.
    TClientDataSet table(nullptr);
    table.SetFileName(path("missing.xml"));
    EXPECT_THROW(table.Open(), EFOpenError);
}

TEST_F(DataFile, FilterDoesNotLimitWhatIsWritten)
{
    TClientDataSet table(nullptr);
    createTable(table);
    for (const Row& r : kGoldenRows)
        fill(table, r);
    // The filter rejects every record, so the table shows none.
    table.OnFilterRecord = TFilterRecordEvent([](TClientDataSet*, bool& accept) { accept = false; }, nullptr, nullptr);
    table.SetFiltered(true);
    EXPECT_EQ(table.RecordCount(), 0);
    // SaveToBytes still writes both records; ReadDataPacket parses the bytes without a table.
    TDataPacket packet = ReadDataPacket(table.SaveToBytes());
    EXPECT_EQ(packet.rows.Count(), 2);
}

TEST(DataPacketRead, DeclaredEncodingDecidesHowTextsAreRead)
{
    // The same packet body is used for every case; only the declaration and the encoding of the
    // one value change.
    const QByteArray body = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"kod\" fieldtype=\"string\" "
                            "WIDTH=\"50\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW kod=\"";
    const QByteArray tail = "\"/></ROWDATA></DATAPACKET>";
    const QString word = QString::fromUtf8("Šťáva");
    struct Case {
        const char* declaration;
        QByteArray encoded;
    };
    // No encoding declared means code page 1250, even with blanks after the declaration. A UTF-8
    // declaration works in either quote style and letter case, an ISO-8859-2 value is given as raw
    // bytes, and a byte-order mark with no encoding means UTF-8.
    const Case cases[] = {
        {"<?xml version=\"1.0\" standalone=\"yes\"?>  ", unicodeToCp1250(word)},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", word.toUtf8()},
        {"<?xml version='1.0' encoding='utf-8'?>", word.toUtf8()},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>", QByteArray("\xA9\xBB\xE1va")},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>", word.toUtf8()},
    };
    for (const Case& c : cases) {
        const TDataPacket packet = ReadDataPacket(QByteArray(c.declaration) + body + c.encoded + tail);
        ASSERT_EQ(packet.rows.Count(), 1) << c.declaration;
        // Every case must decode to the same word, read from row 0, field 0.
        EXPECT_EQ(packet.rows.Text(0, 0), word) << c.declaration;
    }
}

// ---------------------------------------------------------------- damaged files

namespace {

// Reads a packet into a table; what was accepted must save and read back
// to the same bytes, so a damaged file never turns into a corrupt one.
void readAndResave(const QByteArray& bytes)
{
    // A refusal by ReadDataPacket leaves as an exception to the caller, before any table is
    // involved.
    const TDataPacket packet = ReadDataPacket(bytes);
    // Each row must hold exactly one text per field definition, or index-based reads later would
    // go out of range.
    if (packet.rows.FieldCount() != int(packet.defs.size()))
        ADD_FAILURE() << "rows of " << packet.rows.FieldCount() << " texts for " << packet.defs.size()
                      << " fields from " << bytes.toHex().constData();
    // Loaded over a table of two records: a refusal leaves either those or
    // a closed table, never part of the damaged file.
    static const QByteArray kHeld = fileBytes(dataFile("two_records.xml"));
    // The baseline is the held file after one load and save, not its raw bytes, because a save
    // need not reproduce the source bytes exactly. It is computed once for all mutations.
    static const QByteArray kHeldSaved = [] {
        TClientDataSet held(nullptr);
        held.LoadFromBytes(kHeld);
        return held.SaveToBytes();
    }();
    TClientDataSet table(nullptr);
    // The table first holds the two good records, so a refused load can be checked for leftovers
    // of the damaged bytes.
    table.LoadFromBytes(kHeld);
    try {
        table.LoadFromBytes(bytes);
    } catch (const Exception&) {
        // After a refusal the table may be closed, or open with exactly the held records; any
        // other content means the damaged file half-replaced them.
        if (table.Active() && table.SaveToBytes() != kHeldSaved)
            ADD_FAILURE() << "a refused file left part of itself in the table: " << bytes.toHex().constData();
        // Rethrows so the caller still sees the input as refused.
        throw;
    }
    // Accepted input must save into bytes that a fresh table reads back.
    const QByteArray saved = table.SaveToBytes();
    TClientDataSet again(nullptr);
    try {
        again.LoadFromBytes(saved);
    } catch (const Exception& e) {
        ADD_FAILURE() << "saved table does not read back (" << e.message().toStdString() << "): "
                      << saved.toHex().constData() << " from " << bytes.toHex().constData();
        // A failure to read back is reported here and not rethrown, so the caller does not see it
        // as a refusal.
        return;
    }
    // Saving again must give the same bytes and the same record count; a save that shifts on each
    // read would slowly corrupt a file.
    if (again.SaveToBytes() != saved || again.RecordCount() != table.RecordCount())
        ADD_FAILURE() << "saved table changes on reading back: " << saved.toHex().constData() << " then "
                      << again.SaveToBytes().toHex().constData() << " from " << bytes.toHex().constData();
}

} // namespace

TEST(DataPacketRead, MutatedFilesReadOrRaiseAndWhatReadsSavesBack)
{
    std::vector<QByteArray> fixtures;
    for (const char* f : {"two_records.xml", "change_log.xml", "utf8_gap.xml", "new_empty.xml"}) {
        fixtures.push_back(fileBytes(dataFile(f)));
        // An empty fixture would leave the mutations with nothing real to start from.
        ASSERT_FALSE(fixtures.back().isEmpty()) << f;
    }
    const auto outcome = mutation::runMutations(fixtures, 700, 1789, mutation::textTokens(), readAndResave);
    // The lower limits on accepted and refused inputs make sure the mutations exercise both the
    // resave check and the refusal check.
    EXPECT_GT(outcome.accepted, 200);
    EXPECT_GT(outcome.refused, 300);
}

namespace {

// Odd files of other writers: every corner where reading straight into the
// rows could part from reading a tree of the whole file first.
std::vector<QByteArray> oddPackets()
{
    // The fields declare an autoincrement id, a string and an r8, with AUTOINCVALUE 7. The rows
    // fragment holds an entity reference and a row without an id written with an end tag instead
    // of self-closing. oneField and rowsEnd frame a single string field "a", so a case supplies
    // only its ROW elements.
    const QByteArray fields = "<METADATA><FIELDS><FIELD attrname=\"id\" fieldtype=\"i4\" SUBTYPE=\"Autoinc\"/>"
                              "<FIELD attrname=\"kod\" fieldtype=\"string\" WIDTH=\"50\"/>"
                              "<FIELD attrname=\"cena\" fieldtype=\"r8\"/></FIELDS><PARAMS AUTOINCVALUE=\"7\"/></METADATA>";
    const QByteArray rows = "<ROWDATA><ROW id=\"2\" kod=\"a&lt;b\" cena=\"1.5\"/><ROW kod=\"x\"></ROW></ROWDATA>";
    const QByteArray oneField = "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"a\" fieldtype=\"string\"/></FIELDS>"
                                "</METADATA><ROWDATA>";
    const QByteArray rowsEnd = "</ROWDATA></DATAPACKET>";
    // Each packet goes to both readers, which must accept it alike or refuse it with the same
    // message.
    return {
        // Rows before the fields that name them, and a second METADATA.
        "<DATAPACKET Version=\"2.0\">" + rows + fields + "<METADATA><FIELDS/></METADATA></DATAPACKET>",
        // Names in other letter cases and in other orders, a repeated value,
        // unknown attributes, a RowState in any case, nested and foreign
        // elements, comments, instructions and CDATA between them.
        "<?xml version=\"1.0\"?><!DOCTYPE x><DATAPACKET><!-- c --><metadata><fields><field ATTRNAME=\"Id\" "
        "FieldType=\"i4\" subtype=\"autoinc\"/><FIELD attrname=\"Kod\" fieldtype=\"string\"><x/></FIELD>"
        "</fields><PARAMS/><PARAMS AUTOINCVALUE=\"99\"/></metadata><rowdata><?pi x?><row KOD='b' kod=\"c\" x=\"y\"/>"
        "<ROW rowstate=\"8\" kod=\"d\"/><ROW ROWSTATE=' 2 ' kod=\"e\"/><![CDATA[<ROW kod=\"f\"/>]]><ROW><ROW "
        "kod=\"g\"/></ROW><OTHER kod=\"h\"/></rowdata><ROWDATA><ROW kod=\"i\"/></ROWDATA></DATAPACKET>",
        // UTF-8 with a byte-order mark: letters in names and values, a
        // second mark, a Kelvin sign and a long s that fold to ASCII.
        "\xEF\xBB\xBF\xEF\xBB\xBF<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"k\xC3\xB3" "d\" fieldtype=\"string\"/>"
        "<FIELD attrname=\"po\xC5\xBE" "e\" fieldtype=\"string\"/></FIELDS></METADATA><ROWDATA><ROW K\xC3\x93" "D=\"\xC5\xA0\" "
        "PO\xC5\xBD" "E=\"&#x1F600;\xF0\x9F\x98\x80\"/><ROW \xE2\x84\xAA\xC3\xB3" "d=\"kelvin\"/><ROW "
        "Row\xC5\xBFtate=\"2\" k\xC3\xB3" "d=\"gone\"/></ROWDATA></DATAPACKET>",
        // Three marks before the root; marks at the start of a value and of
        // a reference are characters.
        "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF" + oneField + "<ROW a=\"\xEF\xBB\xBF\xEF\xBB\xBFx\"/>" + rowsEnd,
        "\xEF\xBB\xBF" + oneField + "<ROW a=\"&\xEF\xBB\xBFlt;\"/>" + rowsEnd,
        "\xEF\xBB\xBF" + oneField + "<ROW a=\"&#\xEF\xBB\xBF" "65;\"/>" + rowsEnd,
        // Declared UTF-8, a bad sequence in a value and one in a name.
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><DATAPACKET><METADATA><FIELDS><FIELD attrname=\"a\" "
        "fieldtype=\"string\"/></FIELDS></METADATA><ROWDATA><ROW a=\"x\xE2\x82\"/><ROW a=\"\xFF\xC0\xAF\"/></ROWDATA>"
        "</DATAPACKET>",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><DATAPACKET><METADATA><FIELDS><FIELD attrname=\"a\" "
        "fieldtype=\"string\"/></FIELDS></METADATA><ROWDATA><ROW a\xE2\x82=\"x\"/></ROWDATA></DATAPACKET>",
        // Latin 2 and code page 1250 letters in names.
        "<?xml version='1.0' encoding='ISO-8859-2'?><DATAPACKET><METADATA><FIELDS><FIELD attrname=\"\xA9\xB9\" "
        "fieldtype=\"string\"/></FIELDS></METADATA><ROWDATA><ROW \xA9\xB9=\"\xBB\xE1\"/><ROW \xA9\xA9=\"x\"/>"
        "</ROWDATA></DATAPACKET>",
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"\x8A\x9A\" fieldtype=\"string\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW \x8A\x8A=\"\x9E\"/><ROW \x8A\x9A=\"&#x17D;&#382;\"/></ROWDATA></DATAPACKET>",
        // References at the edge of their length, and a ';' far away.
        oneField + "<ROW a=\"&#000000065;&#x00000041;&#x10FFFF;\"/>" + rowsEnd,
        oneField + "<ROW a=\"&#0000000065;\"/>" + rowsEnd,
        oneField + "<ROW a=\"&amp\" b=\"1;\"/>" + rowsEnd,
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + oneField
            + "<ROW a=\"&\xC5\xA1\xC5\xA1\xC5\xA1\xC5\xA1\xC5\xA1\xC5\xA1\xC5\xA1;\"/>" + rowsEnd,
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + oneField + "<ROW a=\"&#\xC5\xA1\xC5\xA1\xC5\xA1\xC5\xA1\xC5\xA1"
            "\xC5\xA1\xC5\xA1\xC5\xA1\xC5\xA1\xC5\xA1\xC5\xA1\xC5\xA1;\"/>" + rowsEnd,
        // A change log whose first row is an update, ids to number.
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"id\" fieldtype=\"i4\" SUBTYPE=\"Autoinc\"/><FIELD "
        "attrname=\"t\" fieldtype=\"string\"/></FIELDS><PARAMS AUTOINCVALUE=\" 3 \"/></METADATA><ROWDATA>"
        "<ROW RowState=\"8\" t=\"u\"/><ROW id=\" 007\" t=\"v\"/><ROW t=\"w\"/><ROW RowState=\"8\" t=\"\" id=\"9\"/>"
        "<ROW RowState=\"10\" t=\"x\"/></ROWDATA></DATAPACKET>",
    };
}

// Reads with both readers; what one accepts the other must read alike,
// and what one refuses the other must refuse with the same message.
void readBothAlike(const QByteArray& bytes)
{
    // An empty message means the reader accepted the input.
    QString treeError, error;
    treereader::TreePacket tree;
    TDataPacket packet;
    try {
        // Both readers always run, even when the first refuses, so that their messages can be
        // compared.
        tree = treereader::ReadTree(bytes);
    } catch (const Exception& e) {
        treeError = e.message();
    }
    try {
        packet = ReadDataPacket(bytes);
    } catch (const Exception& e) {
        error = e.message();
    }
    // fail returns void, so "return fail(...)" reports only the first difference found.
    const auto fail = [&](const std::string& what) {
        ADD_FAILURE() << what << " for " << bytes.toHex().constData();
    };
    // The messages must match character for character; two acceptances also compare equal here.
    if (error != treeError)
        return fail("refused as \"" + error.toStdString() + "\", not as \"" + treeError.toStdString() + "\"");
    // Refused alike: rethrown as EDBClient so the caller counts a refusal.
    if (!error.isEmpty())
        throw EDBClient(error);
    if (packet.autoIncValue != tree.autoIncValue)
        return fail("next id " + std::to_string(packet.autoIncValue) + ", not " + std::to_string(tree.autoIncValue));
    if (packet.defs.size() != tree.defs.size())
        return fail("other fields");
    // Field definitions are compared in order, attribute by attribute; a reordering counts as a
    // difference.
    for (size_t f = 0; f < tree.defs.size(); ++f) {
        const TFieldDef& a = packet.defs[f];
        const TFieldDef& b = tree.defs[f];
        if (a.Name != b.Name || a.DataType != b.DataType || a.PacketType != b.PacketType
            || a.PacketSubtype != b.PacketSubtype || a.Size != b.Size || a.Decimals != b.Decimals
            || a.Required != b.Required || a.ReadOnly != b.ReadOnly || a.Hidden != b.Hidden || a.LinkField != b.LinkField)
            return fail("field " + b.Name.toStdString() + " read otherwise");
    }
    if (packet.rows.Count() != int(tree.rows.size()))
        return fail(std::to_string(packet.rows.Count()) + " rows, not " + std::to_string(tree.rows.size()));
    // Values are compared through Value; Text is used only to print the mismatch.
    for (int r = 0; r < packet.rows.Count(); ++r)
        for (int f = 0; f < int(tree.defs.size()); ++f)
            if (packet.rows.Value(r, f) != tree.rows[size_t(r)][f])
                return fail("row " + std::to_string(r) + " field " + std::to_string(f) + " reads \""
                            + packet.rows.Text(r, f).toStdString() + "\", not \"" + tree.rows[size_t(r)][f].toStdString()
                            + "\"");
}

} // namespace

// The one-pass reader agrees with the tree reader it replaced on the
// program's files, odd files of other writers, and every truncation and
// mutation of them.
TEST(DataPacketRead, OnePassReadsEveryInputAsTheTreeReaderDid)
{
    std::vector<QByteArray> fixtures = oddPackets();
    // Each odd packet is checked on its own first; an exception here only means both readers
    // refused it alike, and disagreements are already reported as failures inside.
    for (const QByteArray& odd : fixtures) {
        try {
            readBothAlike(odd);
        } catch (const Exception&) {
            // Refused alike.
        }
    }
    // The odd packets stay among the seeds, so their mutations are compared as well as the
    // program's own files.
    for (const char* f : {"two_records.xml", "change_log.xml", "utf8_gap.xml", "new_empty.xml"})
        fixtures.push_back(fileBytes(dataFile(f)));
    const auto outcome = mutation::runMutations(fixtures, 400, 2713, mutation::textTokens(), readBothAlike);
    EXPECT_GT(outcome.accepted, 200);
    EXPECT_GT(outcome.refused, 300);
}

// Damaged inputs that once did harm, each the smallest that showed it.
TEST(DataPacketRead, DamagedInputsThatOnceDidHarm)
{
    // head and tail wrap a single kod value; oddField and oddTail place a second field name after
    // kod, so a case supplies only the name.
    const QByteArray head = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"kod\" "
                            "fieldtype=\"string\" WIDTH=\"50\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW kod=\"";
    const QByteArray tail = "\"/></ROWDATA></DATAPACKET>";
    const QByteArray oddField = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"kod\" fieldtype=\"string\" "
                                "WIDTH=\"50\"/><FIELD attrname=\"";
    const QByteArray oddTail = "\" fieldtype=\"string\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW kod=\"x\"/>"
                               "</ROWDATA></DATAPACKET>";
    struct Case {
        const char* name;
        QByteArray bytes;
        QString saved; // what the value reads as after a save; null: the file is refused
    };
    // Each of these read fine and was saved as a file that no longer opened
    // or read back different.
    const Case cases[] = {
        // Written as "&#000;", which no reader takes.
        {"raw NUL in a value", head + QByteArray("a\0b", 3) + tail, QStringLiteral("a?b")},
        // A reference to U+FEFF was dropped on reading; kept, it survives a save.
        {"reference to U+FEFF", head + "&#65279;x&#xFEFF;" + tail, QString(QChar(0xFEFF)) + u'x' + QChar(0xFEFF)},
        // Field names are written as attribute names of the rows.
        {"field name with a dollar", oddField + "$id" + oddTail, QString()},
        {"field name with a blank", oddField + "pole 3" + oddTail, QString()},
        {"field name with a byte order mark",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + oddField + "pole3\xEF\xBB\xBF" + oddTail, QString()},
    };
    // A null expected text means the load must raise EDatabaseError. Otherwise the loaded table is
    // saved and read into a fresh table, which must give one record whose kod reads as expected.
    // The raw NUL comes back as "?".
    for (const Case& c : cases) {
        TClientDataSet table(nullptr);
        if (c.saved.isNull()) {
            EXPECT_THROW(table.LoadFromBytes(c.bytes), EDatabaseError) << c.name;
            continue;
        }
        table.LoadFromBytes(c.bytes);
        TClientDataSet back(nullptr);
        ASSERT_NO_THROW(back.LoadFromBytes(table.SaveToBytes())) << c.name;
        ASSERT_EQ(back.RecordCount(), 1) << c.name;
        EXPECT_EQ(back.FieldByName(QStringLiteral("kod")).AsString(), c.saved) << c.name;
    }
}

// ---------------------------------------------------------------- field types

namespace {

// A packet of one field with the given attributes and one row per value
// (an empty value: a row without the attribute).
QByteArray onePacketField(const QByteArray& attributes, const QList<QByteArray>& values)
{
    // No encoding is declared, so the packet is read as code page 1250. Values go in unescaped, so
    // callers must not pass '"', '<' or '&'. For example, ("fieldtype=\"i4\"", {"42", ""}) gives
    // <ROW v="42"/> and then <ROW/>.
    QByteArray xml = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                     "<FIELD attrname=\"v\" " + attributes + "/></FIELDS><PARAMS/></METADATA><ROWDATA>";
    for (const QByteArray& v : values)
        xml += v.isEmpty() ? QByteArray("<ROW/>") : "<ROW v=\"" + v + "\"/>";
    return xml + "</ROWDATA></DATAPACKET>";
}

using dialogtest::CzechFormats;

// A date and a time of day are added into one TDateTime; the time-only cases build their expected
// value on the zero date that EncodeDate gives in that scheme.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

} // namespace

// Each field type of the packet gives values of its own type, in the
// packet's form and the lenient forms of other writers; an absent value
// is Null. The display text is the locale's.
TEST(DataPacketValues, EveryFieldTypeGivesValuesOfItsOwnType)
{
    // The expected texts assume the formats this sets up: a decimal comma, day.month.year dates
    // and "Kč" after money values.
    CzechFormats czech;
    struct Case {
        const char* attributes;
        const char* text;
        TVarType type;
        // Date cases leave value empty and are compared numerically against when instead.
        const char* value; // VarToStr of the value (dates: see when)
        const char* display;
        TDateTime when = 0;
    };
    // ui4 4000000000 does not fit in 32 bits and so becomes varInt64, while ui2 65535 still fits
    // varInteger. SUBTYPE Money adds the currency to the display text; fixed with DECIMALS gives a
    // currency value shown without it. A dateTime given only as a date reads as midnight.
    const Case cases[] = {
        {"fieldtype=\"i4\"", "42", varInteger, "42", "42"},
        {"fieldtype=\"i2\"", "-7", varInteger, "-7", "-7"},
        {"fieldtype=\"ui1\"", "200", varInteger, "200", "200"},
        {"fieldtype=\"i8\"", "-9000000000", varInt64, "-9000000000", "-9000000000"},
        {"fieldtype=\"ui4\"", "4000000000", varInt64, "4000000000", "4000000000"},
        {"fieldtype=\"boolean\"", "TRUE", varBoolean, "True", "True"},
        {"fieldtype=\"boolean\"", "false", varBoolean, "False", "False"},
        {"fieldtype=\"r8\"", "10.25", varDouble, "10,25", "10,25"},
        {"fieldtype=\"r8\"", "1,5", varDouble, "1,5", "1,5"},
        {"fieldtype=\"r8\"", "-2.5E-3", varDouble, "-0,0025", "-0,0025"},
        {"fieldtype=\"r8\"", " +.5 ", varDouble, "0,5", "0,5"},
        {"fieldtype=\"i2\"", "-32768", varInteger, "-32768", "-32768"},
        {"fieldtype=\"ui2\"", "65535", varInteger, "65535", "65535"},
        {"fieldtype=\"r8\" SUBTYPE=\"Money\"", "10.25", varCurrency, "10,25", "10,25 Kč"},
        {"fieldtype=\"fixed\" DECIMALS=\"2\"", "1234.50", varCurrency, "1234,5", "1234,5"},
        {"fieldtype=\"date\"", "20240131", varDate, "", "31.1.2024", at(2024, 1, 31)},
        {"fieldtype=\"date\"", "2024-02-29", varDate, "", "29.2.2024", at(2024, 2, 29)},
        {"fieldtype=\"time\"", "10:30:15250", varDate, "", "10:30:15", at(1899, 12, 30, 10, 30, 15, 250)},
        {"fieldtype=\"time\"", "08:05", varDate, "", "8:05:00", at(1899, 12, 30, 8, 5)},
        {"fieldtype=\"dateTime\"", "20240131T10:30:00000", varDate, "", "31.1.2024 10:30:00",
         at(2024, 1, 31, 10, 30)},
        {"fieldtype=\"dateTime\"", "2024-01-31 10:30:00.5", varDate, "", "31.1.2024 10:30:00",
         at(2024, 1, 31, 10, 30, 0, 500)},
        {"fieldtype=\"dateTime\"", "20240131", varDate, "", "31.1.2024", at(2024, 1, 31)},
        {"fieldtype=\"SQLdateTime\"", "20240131T23:59:59999", varDate, "", "31.1.2024 23:59:59",
         at(2024, 1, 31, 23, 59, 59, 999)},
        {"fieldtype=\"string\" WIDTH=\"20\"", "10.25", varString, "10.25", "10.25"},
        {"fieldtype=\"string.uni\" WIDTH=\"20\"", "x", varOleStr, "x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attributes) + " " + c.text);
        TClientDataSet table(nullptr);
        // The first row holds the text and the second lacks the attribute; the table is left on
        // the first row.
        table.LoadFromBytes(onePacketField(c.attributes, {c.text, ""}));
        ASSERT_EQ(table.RecordCount(), 2);
        const Variant v = table.Fields(0).Value();
        EXPECT_EQ(v.type(), c.type);
        if (c.type == varDate)
            EXPECT_DOUBLE_EQ(v.toDate(), c.when);
        else
            EXPECT_EQ(VarToStr(v), QString::fromUtf8(c.value));
        EXPECT_EQ(table.Fields(0).DisplayText(), QString::fromUtf8(c.display));
        // The display text read by record and field index must match the one read through the
        // current record.
        EXPECT_EQ(table.RecordDisplayText(0, 0), QString::fromUtf8(c.display));
        // Saved and read again, the value is the same.
        TClientDataSet again(nullptr);
        again.LoadFromBytes(table.SaveToBytes());
        // VarSameValue compares type and value, so a save that turned an integer into a string or
        // a date into text would fail here.
        EXPECT_TRUE(VarSameValue(again.Fields(0).Value(), v));
        // The row without the attribute must read as Null with an empty display text.
        table.Next();
        EXPECT_TRUE(table.Fields(0).Value().isNull());
        EXPECT_EQ(table.Fields(0).DisplayText(), QString());
    }
}

// Every fault of a damaged file is told in Czech, naming what is wrong and,
// for faults of the text, the line and the column (in characters, Czech
// letters of a UTF-8 file counting one each) where it lies.
TEST(DataPacketRead, EveryFaultIsToldInCzechWithItsPlace)
{
    // Cut right after "<FIELDS>" (8 characters), so the error lies at the end of the text.
    const QByteArray program = fileBytes(dataFile("new_empty.xml"));
    const QByteArray field = "<DATAPACKET><METADATA><FIELDS><FIELD ";
    const QByteArray fieldEnd = "/></FIELDS></METADATA></DATAPACKET>";
    QByteArray deep;
    // Seventy nested start tags of 3 characters each. The expected column 196 is where the 66th
    // tag begins (65 × 3 + 1), so that tag is the one refused.
    for (int i = 0; i < 70; ++i)
        deep += "<a>";
    const QString row3 = QString::fromUtf8("<DATAPACKET>\n<ROWDATA>\n<ROW kod=\"Žluťoučký\" pole1=\"a<b\"/>");
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message; // after "Chybný datový soubor: "
    };
    const Case cases[] = {
        // A program's file cut after the start tag of its fields.
        {"truncated", program.left(program.indexOf("<FIELDS>") + 8),
         "chybí koncová značka FIELDS (řádek 1, sloupec 85)"},
        {"empty", "  \r\n", "soubor je prázdný"},
        {"not xml", "kod|pole1\n123|x\n", "chybí kořenový prvek (řádek 1, sloupec 1)"},
        {"text after the root", "<DATAPACKET/>x", "text za koncem kořenového prvku (řádek 1, sloupec 14)"},
        {"declaration not ended", "<?xml version=\"1.0\"", "neukončený komentář, deklarace nebo sekce CDATA (řádek 1, sloupec 1)"},
        {"no name", "<DATAPACKET>< /></DATAPACKET>", "chybí jméno prvku nebo atributu (řádek 1, sloupec 14)"},
        {"value without quotes", "<DATAPACKET\n  Version=2.0/>", "chybí hodnota atributu v uvozovkách (řádek 2, sloupec 11)"},
        {"value not ended", "<A x=\"abc", "neukončená hodnota atributu (řádek 1, sloupec 10)"},
        {"'<' in a UTF-8 value", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + row3.toUtf8(),
         "znak '<' v hodnotě atributu (řádek 4, sloupec 30)"},
        {"'<' in a code page 1250 value", "<?xml version=\"1.0\"?>\r\n" + unicodeToCp1250(row3),
         "znak '<' v hodnotě atributu (řádek 4, sloupec 30)"},
        {"bad reference", field + "attrname=\"a&#xZZ;\"" + fieldEnd, "chybný odkaz na znak (řádek 1, sloupec 49)"},
        {"unknown entity", field + "attrname=\"&nbsp;\"" + fieldEnd, "neznámá entita (řádek 1, sloupec 48)"},
        {"nested too deeply", deep, "prvky jsou vnořeny příliš hluboko (řádek 1, sloupec 196)"},
        {"no '='", "<A x></A>", "chybí '=' za jménem atributu (řádek 1, sloupec 5)"},
        {"end tag of another element", "<A><B></A>", "koncová značka neodpovídá prvku B (řádek 1, sloupec 9)"},
        {"end tag not closed", "<A></A x>", "chybí '>' na konci značky (řádek 1, sloupec 8)"},
        {"field without a name", field + "fieldtype=\"string\"" + fieldEnd, "prvek FIELD bez atributu attrname"},
        // The name is put in once: a "%2" in it stays as it is.
        {"field name not a name", field + "attrname=\"a%2b\" fieldtype=\"string\"" + fieldEnd,
         "jméno pole a%2b není platné"},
        {"field without a type", field + "attrname=\"kod\"" + fieldEnd, "pole kod nemá atribut fieldtype"},
        {"field twice",
         field + "attrname=\"kod\" fieldtype=\"string\"/><FIELD attrname=\"KOD\" fieldtype=\"string\"" + fieldEnd,
         "pole KOD je definováno dvakrát"},
        {"other root", "<?xml version=\"1.0\"?><TABLE/>", "kořenový prvek je TABLE, ne DATAPACKET"},
        {"no fields element", "<DATAPACKET><METADATA/></DATAPACKET>", "chybí prvek METADATA s prvkem FIELDS"},
        {"no fields", "<DATAPACKET><METADATA><FIELDS/></METADATA></DATAPACKET>", "soubor nedefinuje žádné pole"},
        {"id not a number", QByteArray(fileBytes(dataFile("two_records.xml"))).replace("id=\"2\"", "id=\"x\""),
         "hodnota \"x\" pole id není číslo"},
        {"value not of its type", onePacketField("fieldtype=\"date\"", {"20240131", "x"}),
         "hodnota \"x\" pole v v záznamu 2 není datum"},
    };
    // Each case is written over the same data.xml and opened by name, as the program opens a data
    // file.
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As the program opens a data file: its name, then what is wrong.
        const QString path = dir.filePath(QStringLiteral("data.xml"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        TClientDataSet table(nullptr);
        table.SetFileName(path);
        try {
            table.Open();
            ADD_FAILURE() << "read";
        } catch (const EDBClient& e) {
            // Only EDBClient is caught; any other exception type leaves the loop and fails the
            // test.
            EXPECT_EQ(e.message(), path + u'\n' + QString::fromUtf8("Chybný datový soubor: ") + QString::fromUtf8(c.message));
        }
        EXPECT_FALSE(table.Active());
    }
}

// A value that is not of its field's type would print as something else:
// the file is refused, naming the field, the row and the value.
TEST(DataPacketValues, AValueNotOfItsFieldsTypeRefusesTheFile)
{
    // Each bad value sits in row 2, after a row without the attribute, so the message must name
    // record 2 and the field v. Overflow for the type (i2 40000, i4 3000000000), impossible dates
    // and partly numeric texts are all refused.
    const struct {
        const char* attributes;
        const char* text;
    } cases[] = {
        {"fieldtype=\"i4\"", "1.5"},       {"fieldtype=\"i8\"", "12x"},
        {"fieldtype=\"r8\"", "abc"},       {"fieldtype=\"r8\"", "inf"},
        {"fieldtype=\"r8\"", "1.5.2"},     {"fieldtype=\"r8\" SUBTYPE=\"Money\"", "10 $"},
        {"fieldtype=\"fixed\"", "1e"},     {"fieldtype=\"boolean\"", "yes"},
        {"fieldtype=\"date\"", "20240230"}, {"fieldtype=\"date\"", "2024-0131"},
        {"fieldtype=\"date\"", "20240131T10:00:00000"}, {"fieldtype=\"time\"", "25:00:00000"},
        {"fieldtype=\"time\"", "10:30:00x"}, {"fieldtype=\"dateTime\"", "20240131T10:61:00000"},
        {"fieldtype=\"dateTime\"", "31.1.2024"},
        {"fieldtype=\"i2\"", "40000"},    {"fieldtype=\"ui2\"", "-5"},
        {"fieldtype=\"i4\"", "3000000000"}, {"fieldtype=\"r8\"", "+-1"},
        {"fieldtype=\"r8\"", "1e5x"},      {"fieldtype=\"r8\"", "0x10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.attributes) + " " + c.text);
        TClientDataSet table(nullptr);
        try {
            table.LoadFromBytes(onePacketField(c.attributes, {"", QByteArray(c.text)}));
            ADD_FAILURE() << "read";
        } catch (const EDBClient& e) {
            // Only the common part of the message is matched; it ends with the name of the type,
            // which differs from case to case.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8("hodnota \"%1\" pole v v záznamu 2 není ")
                                                 .arg(QString::fromUtf8(c.text))))
                << e.message().toStdString();
        }
        EXPECT_FALSE(table.Active());
    }
}

// A typed field set by a program or the user takes the packet's form or
// the locale's and stores the packet's; anything else raises and changes
// nothing.
TEST(DataPacketValues, TypedFieldsStoreWhatTheyAreGivenInThePacketsForm)
{
    // Each case loads a packet with one empty row and edits that row.
    CzechFormats czech;
    const struct {
        const char* attributes;
        const char* input;
        const char* stored; // nullptr: refused
    } cases[] = {
        {"fieldtype=\"i4\"", " 007", "7"},
        {"fieldtype=\"i4\"", "7,5", nullptr},
        {"fieldtype=\"r8\"", "3,5", "3.5"},
        {"fieldtype=\"r8\"", "1.25E2", "125"},
        {"fieldtype=\"r8\"", "1000000", "1000000"},
        {"fieldtype=\"r8\"", "1e20", "1e+20"},
        {"fieldtype=\"i2\"", "70000", nullptr},
        {"fieldtype=\"r8\"", "tři", nullptr},
        {"fieldtype=\"boolean\"", "true", "TRUE"},
        {"fieldtype=\"boolean\"", "ano", nullptr},
        {"fieldtype=\"date\"", "31.1.2024", "20240131"},
        {"fieldtype=\"date\"", "2024-01-31", "20240131"},
        {"fieldtype=\"time\"", "8:05:09", "08:05:09000"},
        {"fieldtype=\"dateTime\"", "31.1.2024 10:30:00", "20240131T10:30:00000"},
        {"fieldtype=\"dateTime\"", "zítra", nullptr},
        {"fieldtype=\"string\" WIDTH=\"20\"", "31.1.2024", "31.1.2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.attributes) + " " + c.input);
        TClientDataSet table(nullptr);
        table.LoadFromBytes(onePacketField(c.attributes, {""}));
        table.Edit();
        // A refused text raises EConvertError. The Post that follows must leave the field empty,
        // so a failed assignment changes nothing.
        if (!c.stored) {
            EXPECT_THROW(table.Fields(0).SetAsString(QString::fromUtf8(c.input)), EConvertError);
            table.Post();
            EXPECT_EQ(table.Fields(0).AsString(), QString());
            continue;
        }
        // An accepted text is stored in the packet's form: "31.1.2024" becomes "20240131", "true"
        // becomes "TRUE", " 007" becomes "7".
        table.Fields(0).SetAsString(QString::fromUtf8(c.input));
        table.Post();
        EXPECT_EQ(table.Fields(0).AsString(), QString::fromUtf8(c.stored));
        TClientDataSet again(nullptr);
        again.LoadFromBytes(table.SaveToBytes());
        // Saving and reading again keeps the stored form unchanged.
        EXPECT_EQ(again.Fields(0).AsString(), QString::fromUtf8(c.stored));
    }
}
