// The designer's built-in string table, read back by an independent XML
// parser (xmllint, canonical form) and by the resources' own loader.

#include "CodePage.h"
#include "zdRes.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The table's keys in table order; "A1..A9" stands for the keys A1 to A9.
const char* const kKeyList[] = {
    "2000", "oiProp", "oiEvent", "2100..2106", "dtNoData", "dtNoData1", "dtData", "dtSysVar",
    "dtVar", "dtFunc", "2200", "2300..2479", "dsCm", "dsInch", "dsPix", "dsChars", "dsCode",
    "dsData", "dsPage", "dsRepFilter", "dsComprRepFilter", "dsSavePreviewChanges",
    "dsSaveChangesTo", "dsCantLoad", "dsStyleFile", "dsCantFindProc", "dsClearScript", "dsNoStyle",
    "dsStyleSample", "dsTextNotFound", "dsReplace", "2600..2601", "2603..2604", "2700..2727",
    "2800", "2900..2910", "vaNoVar", "vaVar", "vaDupName", "3000..3032", "3100..3103",
    "dbNotAssigned", "3200..3207", "3300..3310", "agAggregate", "vt1..vt6", "3400..3403",
    "olStretched", "3500..3511", "bcCalcChecksum", "bcShowText", "3600..3605", "alUserName",
    "alOriginal", "3700", "qpName", "qpDataType", "qpValue", "3800..3805", "3900..3907",
    "4000..4004", "piEmpty", "4100..4109", "4114..4117", "4126", "ch3D", "chAxis", "chsoNone",
    "chsoAscending", "chsoDescending", "chxtText", "chxtNumber", "chxtDate", "4200..4213",
    "4300..4330", "crStName", "crResize", "crSubtotal", "crNone", "crSum", "crMin", "crMax",
    "crAvg", "crCount", "crAsc", "crDesc", "crFillMx", "crBuildMx", "4400..4401", "4500..4504",
    "fkText", "fkNumber", "fkDateTime", "fkBoolean", "fkNumber1..fkNumber4",
    "fkDateTime1..fkDateTime7", "fkBoolean1..fkBoolean4", "4600..4609", "4700..4728", "rePrnOnPort",
    "riNotInherited", "riInherited", "4800", "4900..4901", "5000..5001", "5100..5108", "5200..5203",
    "5211", "5214..5216", "5300..5303", "5400..5403", "5500..5502", "5600..5636", "wzStd", "wzDMP",
    "wzStdEmpty", "wzDMPEmpty", "5700..5714", "ftAllFiles", "ftPictures", "ftDB", "ftRichFile",
    "ftTextFile", "prNotAssigned", "prInvProp", "prDupl", "prPict", "mvExpr", "mvStretch",
    "mvStretchToMax", "mvShift", "mvShiftOver", "mvVisible", "mvPrintable", "mvFont", "mvFormat",
    "mvClear", "mvAutoWidth", "mvWWrap", "mvSuppress", "mvHideZ", "mvHTML", "lvDiagonal",
    "pvAutoSize", "pvCenter", "pvAspect", "bvSplit", "bvKeepChild", "bvPrintChild", "bvStartPage",
    "bvPrintIfEmpty", "bvKeepDetail", "bvKeepFooter", "bvReprint", "bvOnFirst", "bvOnLast",
    "bvKeepGroup", "bvFooterAfterEach", "bvDrillDown", "bvResetPageNo", "srParent", "bvKeepHeader",
    "obCatDraw", "obCatOther", "obCatOtherControls", "obDiagLine", "obRect", "obRoundRect",
    "obEllipse", "obTrian", "obDiamond", "obLabel", "obEdit", "obMemoC", "obButton", "obChBoxC",
    "obRButton", "obLBox", "obCBox", "obDateEdit", "obImageC", "obPanel", "obGrBox", "obBBtn",
    "obSBtn", "obMEdit", "obChLB", "obDBLookup", "obBevel", "obShape", "obText", "obSysText",
    "obLine", "obPicture", "obBand", "obDataBand", "obSubRep", "obDlgPage", "obRepPage", "obReport",
    "obRich", "obOLE", "obChBox", "obChart", "obBarC", "obCross", "obDBCross", "obGrad",
    "obDMPText", "obDMPLine", "obDMPCmd", "obBDEDB", "obBDETb", "obBDEQ", "obBDEComps", "obIBXDB",
    "obIBXTb", "obIBXQ", "obIBXComps", "obADODB", "obADOTb", "obADOQ", "obADOComps", "obDBXDB",
    "obDBXTb", "obDBXQ", "obDBXComps", "obFIBDB", "obFIBTb", "obFIBQ", "obFIBComps", "ctString",
    "ctDate", "ctConv", "ctFormat", "ctMath", "ctOther", "IntToStr", "FloatToStr", "DateToStr",
    "TimeToStr", "DateTimeToStr", "VarToStr", "StrToInt", "StrToInt64", "StrToFloat", "StrToDate",
    "StrToTime", "StrToDateTime", "Format", "FormatFloat", "FormatDateTime", "FormatMaskText",
    "EncodeDate", "DecodeDate", "EncodeTime", "DecodeTime", "Date", "Time", "Now", "DayOfWeek",
    "IsLeapYear", "DaysInMonth", "Length", "Copy", "Pos", "Delete", "Insert", "Uppercase",
    "Lowercase", "Trim", "NameCase", "CompareText", "Chr", "Ord", "SetLength", "Round", "Trunc",
    "Int", "Frac", "Sqrt", "Abs", "Sin", "Cos", "ArcTan", "Tan", "Exp", "Ln", "Pi", "Inc", "Dec",
    "RaiseException", "ShowMessage", "Randomize", "Random", "ValidInt", "ValidFloat", "ValidDate",
    "IIF", "Get", "Set", "InputBox", "InputQuery", "MessageDlg",
    "CreateOleObjekt ", "VarArrayCreate", "VarType", "DayOf",
    "MonthOf", "YearOf", "ctAggregate", "Sum", "Avg", "Min", "Max", "Count", "wzDBConn",
    "wzDBTable", "wzDBQuery", "CreateOleObject", "5800..5802", "cpName", "cpConnStr",
    "startCreateNew", "startCreateBlank", "startOpenReport", "startOpenLast", "startEditAliases",
    "startHelp", "5900..5903", "6000..6003", "dsColorOth", "6100..6113", "bsSolid", "bsClear",
    "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross",
    "gsHorizontal", "gsVertical", "gsElliptic", "gsRectangle", "gsVertCenter", "gsHorizCenter",
    "foVertical", "foHorizontal", "foVerticalMirror", "foHorizontalMirror", "6200..6229",
    "mvHyperlink", "2602", "4729", "obDataBases", "obTables", "obQueries", "6004", "crGroup",
    "4331", "6300..6303",
};

// Expands kKeyList into the full ordered key list. An entry matching the range pattern yields one
// key per number from its first to its last, inclusive, each with the shared prefix: "vt1..vt6"
// gives vt1 to vt6, six keys, and "2100..2106" gives seven. Any other entry, such as
// "CreateOleObjekt " with its trailing blank, is kept exactly as written.
std::vector<QString> expectedKeys()
{
    // The prefix is any run of non-digits, and the backreference \1 requires the same prefix after
    // the dots, so "fkNumber1..fkNumber4" is a range while an entry with two different prefixes
    // would stay a single key.
    static const QRegularExpression range(QStringLiteral("^(\\D*)(\\d+)\\.\\.\\1(\\d+)$"));
    std::vector<QString> keys;
    for (const char* entry : kKeyList) {
        const QString text = QString::fromLatin1(entry);
        const QRegularExpressionMatch m = range.match(text);
        if (!m.hasMatch()) {
            keys.push_back(text);
            continue;
        }
        // Numbers are rebuilt with QString::number, so a range yields keys without leading zeros;
        // if the last number were below the first, the entry would yield no key at all.
        for (int n = m.captured(2).toInt(); n <= m.captured(3).toInt(); ++n)
            keys.push_back(m.captured(1) + QString::number(n));
    }
    return keys;
}

// Finds the built-in table named exactly "zdDesigner" by a linear scan and copies its bytes; when
// there is no such table it returns an empty array, which the fixture reports as a table not built
// in.
QByteArray designerTable()
{
    for (int i = 0; i < zd::kBuiltinStringTableCount; ++i) {
        const zd::BuiltinStringTable& table = zd::kBuiltinStringTables[i];
        if (qstrcmp(table.name, "zdDesigner") == 0)
            return QByteArray(reinterpret_cast<const char*>(table.data), static_cast<qsizetype>(table.size));
    }
    return {};
}

// Attribute values of canonical XML escape only these.
QString unescapeCanonical(QString value)
{
    // The value is taken by copy and changed in place; the three numeric references are the
    // whitespace characters that canonical form escapes inside attribute values.
    value.replace(QLatin1String("&#x9;"), QLatin1String("\t"));
    value.replace(QLatin1String("&#xA;"), QLatin1String("\n"));
    value.replace(QLatin1String("&#xD;"), QLatin1String("\r"));
    value.replace(QLatin1String("&quot;"), QLatin1String("\""));
    value.replace(QLatin1String("&lt;"), QLatin1String("<"));
    // "&amp;" is replaced last, so an escaped ampersand followed by text such as "lt;" yields the
    // literal "&lt;" instead of being decoded a second time into "<".
    value.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return value;
}

// Result of parseWithXmllint: ok turns true only after the whole canonical body matched, error
// holds xmllint's error output or the first text that did not match, and entries keep the
// document's order with both values already unescaped.
struct Parsed {
    bool ok = false;
    QString error;
    std::vector<std::pair<QString, QString>> entries; // key, text as stored
};

// The table as xmllint reads it: well-formed, one root Resources with
// CodePage 1250 holding only StrRes elements with a Name and a Text.
Parsed parseWithXmllint(const QByteArray& xml)
{
    Parsed result;
    // The temporary directory and the dump written into it are removed when dir goes out of scope
    // at the end of the function, after xmllint has finished.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zdDesigner.xml"));
    QFile out(file);
    // A short write counts as a failure just like a failed open, so xmllint never reads a
    // truncated table.
    if (!out.open(QIODevice::WriteOnly) || out.write(xml) != xml.size()) {
        result.error = QStringLiteral("cannot write the dump");
        return result;
    }
    out.close();
    QProcess lint;
    // With --c14n xmllint prints the canonical form: the XML declaration is dropped, attributes
    // come in sorted order (Name before Text), empty elements are written as a start and an end
    // tag, and attribute values use double quotes; this is what lets the two patterns below be
    // exact.
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--c14n"), file});
    // Waits without a time limit; a crash or a nonzero exit, which xmllint gives for XML that is
    // not well-formed, ends the parse with xmllint's error output.
    lint.waitForFinished(-1);
    if (lint.exitStatus() != QProcess::NormalExit || lint.exitCode() != 0) {
        result.error = QString::fromUtf8(lint.readAllStandardError());
        return result;
    }
    const QString canonical = QString::fromUtf8(lint.readAllStandardOutput());
    // The root must carry exactly the one attribute CodePage="1250"; the option lets the captured
    // body span lines, and the greedy capture runs to the last closing tag.
    static const QRegularExpression root(QStringLiteral("^<Resources CodePage=\"1250\">\\s*(.*)</Resources>\\s*$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch body = root.match(canonical);
    if (!body.hasMatch()) {
        result.error = QStringLiteral("unexpected root: ") + canonical.left(80);
        return result;
    }
    // \G anchors each match at the offset passed in, so every element must begin right where the
    // previous one and its trailing whitespace ended, and nothing between entries can be skipped.
    // A value cannot hold a double quote, since canonical form writes it as &quot;.
    static const QRegularExpression entry(QStringLiteral("\\G<StrRes Name=\"([^\"]*)\" Text=\"([^\"]*)\"></StrRes>\\s*"));
    const QString items = body.captured(1);
    qsizetype at = 0;
    // An empty body leaves the loop at once, giving ok with no entries, which the count tests then
    // catch.
    while (at < items.size()) {
        const QRegularExpressionMatch m = entry.match(items, at);
        if (!m.hasMatch()) {
            // Only the first 80 characters from the failing position are kept, enough to locate
            // the element.
            result.error = QStringLiteral("unexpected element: ") + items.mid(at, 80);
            return result;
        }
        result.entries.emplace_back(unescapeCanonical(m.captured(1)), unescapeCanonical(m.captured(2)));
        at = m.capturedEnd();
    }
    result.ok = true;
    return result;
}

// Parses the table once for the whole suite and shares the result across its tests through the two
// static pointers.
class DesignerStrings : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The table is always copied; the xmllint parse is made only when the executable is found
        // on the search path, and s_parsed stays null otherwise.
        s_xml = new QByteArray(designerTable());
        if (!QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
            s_parsed = new Parsed(parseWithXmllint(*s_xml));
    }
    static void TearDownTestSuite()
    {
        // Deleting a null s_parsed, as when xmllint was missing, does nothing; both pointers are
        // then set back to null.
        delete s_xml;
        delete s_parsed;
        s_xml = nullptr;
        s_parsed = nullptr;
    }
    void SetUp() override
    {
        // The empty-table check runs before the skip, so a missing table fails every test even
        // without xmllint; a failed parse then fails each test with xmllint's message.
        ASSERT_FALSE(s_xml->isEmpty()) << "the designer's table is not built in";
        if (!s_parsed)
            GTEST_SKIP() << "xmllint not installed";
        ASSERT_TRUE(s_parsed->ok) << qPrintable(s_parsed->error);
    }
    // Returns the text of the first entry with exactly this key, compared case-sensitively;
    // "<missing>" lets an absent key show up as a readable mismatch in EXPECT_EQ.
    static QString storedText(const QString& key)
    {
        for (const auto& [name, text] : s_parsed->entries)
            if (name == key)
                return text;
        return QStringLiteral("<missing>");
    }

    static QByteArray* s_xml;
    static Parsed* s_parsed;
};

// Null until SetUpTestSuite runs.
QByteArray* DesignerStrings::s_xml = nullptr;
Parsed* DesignerStrings::s_parsed = nullptr;

} // namespace

// Checked on the raw bytes, since canonical form drops the declaration; the root must follow the
// declaration with no whitespace between them.
TEST_F(DesignerStrings, StartsWithItsDeclarationAndRoot)
{
    EXPECT_TRUE(s_xml->startsWith("<?xml version=\"1.1\" encoding=\"utf-8\"?><Resources CodePage=\"1250\">"));
}

TEST_F(DesignerStrings, HoldsTheListedKeysInOrderEachOnce)
{
    const std::vector<QString> expected = expectedKeys();
    // This first assertion checks the expanded list itself: 913 keys once all ranges are spread
    // out.
    ASSERT_EQ(expected.size(), 913u);
    std::vector<QString> actual;
    for (const auto& entry : s_parsed->entries)
        actual.push_back(entry.first);
    EXPECT_EQ(actual.size(), 913u);
    // Compares only the common length and stops at the first difference, so one missing or extra
    // key reports a single failure instead of one for every later position.
    for (size_t i = 0; i < std::min(actual.size(), expected.size()); ++i)
        if (actual[i] != expected[i]) {
            ADD_FAILURE() << "entry " << i << " is \"" << qPrintable(actual[i]) << "\", expected \""
                          << qPrintable(expected[i]) << '"';
            break;
        }
    // The resources find keys ignoring case: no two may fold together.
    QSet<QString> folded;
    for (const QString& key : actual) {
        // Each key is folded with the platform's case folding and checked against all keys before
        // it.
        const QString fold = plat::foldCase(key);
        EXPECT_FALSE(folded.contains(fold)) << "\"" << qPrintable(key) << "\" occurs twice";
        folded.insert(fold);
    }
}

TEST_F(DesignerStrings, EveryKeyHasAText)
{
    // A lone "!" would come back empty from the resources, which drop one leading bang, so it
    // counts as having no text.
    for (const auto& [key, text] : s_parsed->entries) {
        EXPECT_FALSE(text.isEmpty()) << qPrintable(key);
        EXPECT_NE(text, QStringLiteral("!")) << qPrintable(key);
    }
}

TEST_F(DesignerStrings, WindowTextsAreTheQuotedOnes)
{
    // Texts are compared after canonical unescaping, so the ampersands and the "|" separators are
    // checked as the program reads them; the trailing blank of "dsSaveChangesTo" and the bang of
    // "2478" are part of the stored text.
    const std::pair<const char*, const char*> cases[] = {
        {"2000", "Objekt inspektor"},
        {"2100", "Strom dat"},
        {"2200", "Strom Reportu"},
        {"2306", "Jazyk:"},
        {"2344", "Edit Frame"},
        {"2378", "&Soubor"},
        {"2379", "Ú&prava"},
        {"2403", "O ZazaDuzudiu..."},
        {"2456", "0°"},
        {"2471", "Report (*.zd3)|*.zd3"},
        {"2472", "Soubory Pascal (*.pas)|*.pas|Soubory C++ (*.cpp)|*.cpp|Soubory JavaScript (*.js)|*.js|"
                 "Soubory Basic (*.vb)|*.vb|Všechny soubory|*.*"},
        {"2473", "Soubory Pascal (*.pas)|*.pas|Soubory C++ (*.cpp)|*.cpp|Soubory JavaScript (*.js)|*.js|"
                 "Soubory Basic (*.vb)|*.vb|Všechny soubory|*.*"},
        {"2475", "Jazyk"},
        {"2478", "!Add child band"},
        {"dsPage", "Strana"},
        {"dsSavePreviewChanges", "Uložit změny do stránky náhledu?"},
        {"dsSaveChangesTo", "Uložit změny do "},
        {"dsCantLoad", "Nelze načíst soubor"},
        {"dsClearScript", "Toto vymaže celý kód. Chcete pokračovat?"},
        {"dsTextNotFound", "Text '%s' nenalezen"},
        {"dsReplace", "Nahradit tuto událost '%s'?"},
        {"dsColorOth", "Other..."},
        {"2909", "Slovník (*.fd3)"},
        {"5001", "Vložte heslo:"},
    };
    // Literals are UTF-8 in the source and are converted with fromUtf8; the key is printed on
    // failure.
    for (const auto& [key, text] : cases)
        EXPECT_EQ(storedText(QString::fromLatin1(key)), QString::fromUtf8(text)) << key;
}

TEST_F(DesignerStrings, ResourcesFetchEveryTextAsStoredWithoutALeadingBang)
{
    // A fresh resources object is loaded from the same raw bytes xmllint read, so its count and
    // code page are checked against the XML's own entries and root attribute.
    TzdResources res;
    res.LoadFromString(*s_xml);
    EXPECT_EQ(res.Count(), 913);
    EXPECT_EQ(res.CodePage(), 1250);
    int banged = 0;
    for (const auto& [key, text] : s_parsed->entries) {
        // The loader's text for a key equals the stored text with one leading '!' removed; at
        // least one such text must exist so this rule is actually exercised.
        const bool bang = text.startsWith(u'!');
        banged += bang;
        EXPECT_EQ(res.GetText(key), bang ? text.mid(1) : text) << qPrintable(key);
    }
    EXPECT_GE(banged, 1);
    // The global resources hold the designer's table too: "2478" comes back without its bang, and
    // the key with a trailing blank is found as written.
    EXPECT_EQ(zdGetResources()->GetText(QStringLiteral("2478")), QStringLiteral("Add child band"));
    EXPECT_EQ(zdGetResources()->GetText(QStringLiteral("CreateOleObjekt ")), storedText(QStringLiteral("CreateOleObjekt ")));
}

TEST(DesignerStringsHomes, KeysOutsideTheDesignerTableKeepTheirTexts)
{
    // Uses only the global resources, which also answer keys stored outside the designer table;
    // this test needs neither the fixture nor xmllint.
    TzdResources* res = zdGetResources();
    EXPECT_EQ(res->GetText(QStringLiteral("obCatBarcode")), QStringLiteral("Čárové kódy"));
    EXPECT_EQ(res->GetText(QStringLiteral("obDataPage")), QStringLiteral("Stránka dat"));
    EXPECT_EQ(res->GetText(QStringLiteral("clDecryptError")), QStringLiteral("Chyba při dešifrování streamu"));
    EXPECT_EQ(res->GetText(QStringLiteral("propName")), QStringLiteral("Název objektu"));
    EXPECT_EQ(res->GetText(QStringLiteral("propVersion")), QStringLiteral("Version of the ZazaDuzudi"));
}
