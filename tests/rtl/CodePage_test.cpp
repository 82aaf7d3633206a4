#include "CodePage.h"
#include "Exceptions.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <set>

using namespace plat;

namespace {

// Runs iconv over the bytes; false when iconv refuses them.
bool runIconv(const QStringList& args, const QByteArray& input, QByteArray& output)
{
    QProcess p;
    p.start(QStringLiteral("iconv"), args);
    if (!p.waitForStarted())
        return false;
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    output = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool haveIconv()
{
    return !QStandardPaths::findExecutable(QStringLiteral("iconv")).isEmpty();
}

} // namespace

TEST(CodePage, AllBytesMatchIconvAndOnlyTheFiveUndefinedAreRefused)
{
    if (!haveIconv())
        GTEST_SKIP() << "iconv not installed";
    std::set<int> refused;
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, static_cast<char>(b));
        QByteArray utf16;
        const QString ours = cp1250ToUnicode(byte);
        ASSERT_EQ(ours.size(), 1);
        if (!runIconv({"-f", "CP1250", "-t", "UTF-16LE"}, byte, utf16)) {
            refused.insert(b);
            // Undefined bytes keep their number as code point.
            EXPECT_EQ(ours.at(0).unicode(), b);
            continue;
        }
        ASSERT_EQ(utf16.size(), 2) << "byte " << b;
        const char16_t expected = static_cast<unsigned char>(utf16[0]) | (static_cast<unsigned char>(utf16[1]) << 8);
        EXPECT_EQ(ours.at(0).unicode(), expected) << "byte " << b;
    }
    EXPECT_EQ(refused, (std::set<int>{0x81, 0x83, 0x88, 0x90, 0x98}));
}

TEST(CodePage, EveryByteRoundTrips)
{
    QByteArray all(256, '\0');
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<char>(b);
    EXPECT_EQ(unicodeToCp1250(cp1250ToUnicode(all)), all);
}

TEST(CodePage, CzechTextEncodesLikeIconv)
{
    const QString text = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy – „€“");
    const QByteArray ours = unicodeToCp1250(text);
    if (!haveIconv())
        GTEST_SKIP() << "iconv not installed";
    QByteArray theirs;
    ASSERT_TRUE(runIconv({"-f", "UTF-8", "-t", "CP1250"}, text.toUtf8(), theirs));
    EXPECT_EQ(ours, theirs);
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // Cyrillic, CJK, and one astral character (a surrogate pair: one '?').
    EXPECT_EQ(unicodeToCp1250(u"aЖb中c😀d"), QByteArray("a?b?c?d"));
    EXPECT_FALSE(isCp1250Representable(u"Ж"));
    EXPECT_TRUE(isCp1250Representable(u"Žluť €"));
}

// UTF-8 for files: whole characters as they are, and a half of a surrogate
// pair without its partner as U+FFFD, never as a '?' that reads back as typed.
TEST(CodePage, Utf8KeepsPairsAndWritesALoneHalfAsTheReplacementCharacter)
{
    const QByteArray clef("\xF0\x9D\x84\x9E");
    const QByteArray replacement("\xEF\xBF\xBD");
    struct Case { const char* what; QString text; QByteArray bytes; };
    const QChar high(0xD834), low(0xDD1E);
    const Case cases[] = {
        {"a pair", QStringLiteral("a") + high + low + QStringLiteral("b"), "a" + clef + "b"},
        {"a lone high half", QStringLiteral("a") + high + QStringLiteral("b"), "a" + replacement + "b"},
        {"a lone low half", QStringLiteral("a") + low, "a" + replacement},
        {"the halves the wrong way round", QString(low) + high, replacement + replacement},
        {"a high half at the end", QStringLiteral("ab") + high, "ab" + replacement},
        {"plain text", QStringLiteral("Žluť"), QStringLiteral("Žluť").toUtf8()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unicodeToUtf8(c.text), c.bytes) << c.what;
        EXPECT_EQ(unicodeToCodePage(kCodePageUtf8, c.text), c.bytes) << c.what;
        EXPECT_EQ(encodeTextBytes(c.text, TextFileEncoding::Utf8), c.bytes) << c.what;
        // An outside reader takes the bytes as valid UTF-8.
        if (haveIconv()) {
            QByteArray theirs;
            EXPECT_TRUE(runIconv({"-f", "UTF-8", "-t", "UTF-16LE"}, c.bytes, theirs)) << c.what;
        }
    }
}

TEST(CodePage, OtherCodePagesGoThroughIconv)
{
    struct Case { int codePage; QByteArray bytes; QString text; };
    const Case cases[] = {
        {1251, QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2"), QStringLiteral("Привет")},
        {852, QByteArray("\xE7\x9F"), QStringLiteral("šč")},
        {1252, QByteArray("\x80\xE9"), QStringLiteral("€é")},
        {65001, QByteArray("\xC5\xBE"), QStringLiteral("ž")},
        {932, QByteArray("\x93\xFA\x96\x7B"), QStringLiteral("日本")},
        {0, QByteArray("\x9A"), QStringLiteral("š")},      // the ANSI code page is 1250
        {1, QByteArray("\xE7"), QStringLiteral("š")},      // the OEM code page is 852
    };
    for (const Case& c : cases) {
        EXPECT_EQ(codePageToUnicode(c.codePage, c.bytes), c.text) << c.codePage;
        EXPECT_EQ(unicodeToCodePage(c.codePage, c.text), c.bytes) << c.codePage;
    }
}

TEST(CodePage, IconvFailuresBecomeQuestionMarksWithoutLosingTheRest)
{
    EXPECT_EQ(unicodeToCodePage(1251, u"aŽb"), QByteArray("a?b"));
    // One character outside the BMP is one '?', as in code page 1250.
    EXPECT_EQ(unicodeToCodePage(1251, u"a😀b"), QByteArray("a?b"));
    // 0x98 is undefined in code page 1251.
    EXPECT_EQ(codePageToUnicode(1251, QByteArray("x\x98y")), QStringLiteral("x?y"));
    // A truncated double-byte character at the end.
    EXPECT_EQ(codePageToUnicode(932, QByteArray("a\x93")), QStringLiteral("a?"));
}

TEST(CodePage, UnknownCodePageRaisesConvertError)
{
    EXPECT_THROW(codePageToUnicode(4242, "x"), EConvertError);
    EXPECT_THROW(unicodeToCodePage(4242, u"x"), EConvertError);
    EXPECT_TRUE(codePageName(4242).isEmpty());
}

TEST(CodePage, CaseTablesOfCodePage1250Letters)
{
    const QString lower = QStringLiteral("abcáäčďéěíĺľňóôöőŕřšśťúůüűýžźżąęłńşţă");
    const QString upper = QStringLiteral("ABCÁÄČĎÉĚÍĹĽŇÓÔÖŐŔŘŠŚŤÚŮÜŰÝŽŹŻĄĘŁŃŞŢĂ");
    EXPECT_EQ(AnsiUpperCase(lower), upper);
    EXPECT_EQ(AnsiLowerCase(upper), lower);
    // No single upper-case letter in the code page: unchanged.
    EXPECT_EQ(AnsiUpperCase(u"ßµ"), QStringLiteral("ßµ"));
    EXPECT_EQ(AnsiLowerCase(u"ßµ"), QStringLiteral("ßµ"));
    // Digits, signs and undefined bytes' code points pass through.
    EXPECT_EQ(AnsiUpperCase(u"1+2 \u0081€"), QStringLiteral("1+2 \u0081€"));
}

TEST(CodePage, EveryCp1250LetterPairMapsBothWays)
{
    // Walk the code page: every letter whose upper case lies in the code page
    // maps there and back.
    for (int b = 0; b < 256; ++b) {
        const QChar c = cp1250ToUnicode(QByteArray(1, static_cast<char>(b))).at(0);
        const QChar up = ansiUpperChar(c);
        if (up != c) {
            ASSERT_TRUE(isCp1250Representable(QString(up))) << b;
            EXPECT_EQ(ansiLowerChar(up), c) << b;
        }
    }
}

TEST(CodePage, NamesCompareBySimpleCaseFolding)
{
    struct Case { const char16_t* a; const char16_t* b; int sign; };
    const Case cases[] = {
        {u"Kód", u"KÓD", 0},
        {u"žluť", u"ŽLUŤ", 0},
        {u"abc", u"abd", -1},
        {u"ab", u"abc", -1},
        {u"", u"", 0},
        {u"_x", u"ax", -1},   // folds to lower case: '_' sorts before letters
        {u"Z", u"a", 1},
        {u"straße", u"STRASSE", 1}, // simple folding: ß stays one letter
    };
    for (const Case& c : cases) {
        const int r = CompareText(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << QString::fromUtf16(c.a).toStdString();
        EXPECT_EQ(SameText(c.a, c.b), c.sign == 0);
        const int back = CompareText(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
    EXPECT_NE(CompareStr(u"a", u"A"), 0);
    EXPECT_EQ(foldCase(u"ŽluŤ"), QStringLiteral("žluť"));
}

TEST(CodePage, EveryNamedCodePageOpensInIconv)
{
    const int pages[] = {437, 737, 775, 850, 852, 855, 857, 862, 864, 866, 869, 874, 932, 936, 949, 950,
                         1200, 1201, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 1361, 10000,
                         10007, 10029, 20127, 20866, 21866, 28591, 28592, 28593, 28594, 28595, 28596,
                         28597, 28598, 28599, 28600, 28601, 28603, 28604, 28605, 28606, 65001};
    for (int page : pages) {
        ASSERT_FALSE(codePageName(page).isEmpty()) << page;
        EXPECT_EQ(codePageToUnicode(page, unicodeToCodePage(page, u"Az09")), QStringLiteral("Az09")) << page;
    }
}

TEST(CodePage, TextFilesAreCodePage1250UnlessTheyStartWithTheUtf8Mark)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB\xBF" "BOM1\r\n", "BOM1\r\n"},
        {"\xEF\xBB\xBF\xC5\xBElu\xC5\xA5", QString::fromUtf8("žluť")},
        {"\x9Elu\x9D", QString::fromUtf8("žluť")},
        {"plain", "plain"},
        // Code page 1250 whose bytes happen to be valid UTF-8 (DD 8A is one
        // Syriac letter there) stays code page 1250 ...
        {"V\xDD\x8AKA \xC8\x8A\xE9\x9A\x9D", QString::fromUtf8("VÝŠKA ČŠéšť")},
        // ... and so does UTF-8 without the mark: the mark is the one sign.
        {"\xC5\xBElu\xC5\xA5", QString::fromUtf8("ĹľluĹĄ")},
        {"\xC5\xBE\xC5", QString::fromUtf8("ĹľĹ")},
        // A mark further in is no mark.
        {"a\xEF\xBB\xBF", QString::fromUtf8("aď»ż")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeTextBytes(c.bytes), c.text) << c.bytes.toHex().toStdString();
}

// A text file that starts with the UTF-16 mark, as a text editor saves
// "Unicode": read in the order the mark gives, without the mark; the odd
// last byte of a file cut inside its last unit is dropped.
TEST(CodePage, TextFilesThatStartWithTheUtf16MarkAreUtf16InTheirOrder)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {QByteArray("\xFF\xFE", 2), ""},
        {QByteArray("\xFE\xFF", 2), ""},
        {QByteArray("\xFF\xFE" "1\0" "2\0|\0" "}\x01\r\0\n\0", 14), QString::fromUtf8("12|Ž\r\n")},
        {QByteArray("\xFE\xFF" "\0" "1\0" "2\0|\x01}\0\r\0\n", 14), QString::fromUtf8("12|Ž\r\n")},
        // Ω and a character outside the basic plane (a surrogate pair).
        {QByteArray("\xFF\xFE\xA9\x03=\xD8\0\xDE", 8), QString::fromUtf8("Ω😀")},
        {QByteArray("\xFE\xFF\x03\xA9\xD8=\xDE\0", 8), QString::fromUtf8("Ω😀")},
        {QByteArray("\xFF\xFE" "a\0" "b", 5), QStringLiteral("a")},
        // A mark further in is no mark.
        {QByteArray("a\xFF\xFE", 3), QString::fromUtf8("a˙ţ")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeTextBytes(c.bytes), c.text) << c.bytes.toHex().toStdString();
}

TEST(CodePage, AHighByteAnywhereMakesATextFileNotPlainAscii)
{
    // The editor's detection: plain ASCII reads as cp1250; a valid UTF-8
    // sequence anywhere, in a whole block of the scan or in the tail after
    // it, makes the file UTF-8.
    for (qsizetype size : {1, 7, 63, 64, 65, 200}) {
        for (qsizetype at = 0; at + 2 <= size + 1; ++at) {
            QByteArray bytes(size + 1, 'a');
            EXPECT_EQ(detectTextEncoding(bytes), TextFileEncoding::Cp1250);
            bytes[at] = '\xC3';
            bytes[at + 1] = '\xA1';
            EXPECT_EQ(detectTextEncoding(bytes), TextFileEncoding::Utf8) << size << " " << at;
            bytes[at + 1] = 'a';
            EXPECT_EQ(detectTextEncoding(bytes), TextFileEncoding::Cp1250) << size << " " << at;
        }
    }
    EXPECT_EQ(detectTextEncoding("\xEF\xBB\xBF" "abc"), TextFileEncoding::Utf8Bom);
}

namespace {

// U+1D11E MUSICAL SYMBOL G CLEF: one character, two UTF-16 units.
const QString kClef = QString::fromUtf8("\xF0\x9D\x84\x9E");

} // namespace

// A character beyond the basic plane is one, a combining mark one of its
// own, a lone half of a pair one; cutting never leaves half of a pair.
TEST(CodePage, CharactersAreCountedAndCutAsAUserCountsThem)
{
    const QString e = QString::fromUtf8("e\xCC\x81"); // e and a combining acute accent
    const QChar high = kClef[0], low = kClef[1];
    struct Case {
        const char* name;
        QString text;
        qsizetype count;
        qsizetype n;
        QString left;
    };
    const Case cases[] = {
        {"empty", {}, 0, 3, {}},
        {"plain letters", QStringLiteral("abc"), 3, 2, QStringLiteral("ab")},
        {"Czech letters", QString::fromUtf8("Žluť"), 4, 3, QString::fromUtf8("Žlu")},
        {"fifty clefs", kClef.repeated(50), 50, 50, kClef.repeated(50)},
        {"fifty-one clefs", kClef.repeated(51), 51, 50, kClef.repeated(50)},
        {"a clef after 49 letters", QString(49, u'x') + kClef, 50, 50, QString(49, u'x') + kClef},
        {"cut just before a clef", QStringLiteral("a") + kClef, 2, 1, QStringLiteral("a")},
        {"a combining mark is a character", e, 2, 1, QStringLiteral("e")},
        {"a lone high half", QString(high) + QStringLiteral("a"), 2, 1, QString(high)},
        {"a lone low half", QString(low) + kClef, 2, 1, QString(low)},
        {"none taken", kClef, 1, 0, {}},
        {"a negative count", kClef, 1, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CharacterCount(c.text), c.count);
        EXPECT_EQ(LeftCharacters(c.text, c.n), c.left);
    }
}

// UTF-16 written without its mark (as iconv -t UTF-16LE writes it) is read
// in the order its bytes show; code page 1250 text, bytes that hold a NUL
// anywhere else, a file of an odd length and units that are no UTF-16 are
// not taken for it.
TEST(CodePage, Utf16WithoutItsMarkIsReadWhenItsBytesShowIt)
{
    if (!haveIconv())
        GTEST_SKIP() << "iconv is not installed";
    const QString text = QString::fromUtf8("123|Praha\r\nŽ01|Příliš žluťoučký|kůň\r\nA&B|<x>|\"q\"\r\n") + kClef;
    QByteArray le, be;
    ASSERT_TRUE(runIconv({"-f", "UTF-8", "-t", "UTF-16LE"}, text.toUtf8(), le));
    ASSERT_TRUE(runIconv({"-f", "UTF-8", "-t", "UTF-16BE"}, text.toUtf8(), be));
    QByteArray oneLine;
    ASSERT_TRUE(runIconv({"-f", "UTF-8", "-t", "UTF-16LE"}, QByteArray("kod"), oneLine));
    // Words with no Latin letter, digit or blank hold no NUL.
    const QString cyrillic = QString::fromUtf8("Код"), hebrewLines = QString::fromUtf8("שָׁלוֹם\r\nעוֹלָם");
    QByteArray cyrillicLe, cyrillicBe, hebrewLe;
    ASSERT_TRUE(runIconv({"-f", "UTF-8", "-t", "UTF-16LE"}, cyrillic.toUtf8(), cyrillicLe));
    ASSERT_TRUE(runIconv({"-f", "UTF-8", "-t", "UTF-16BE"}, cyrillic.toUtf8(), cyrillicBe));
    ASSERT_TRUE(runIconv({"-f", "UTF-8", "-t", "UTF-16LE"}, hebrewLines.toUtf8(), hebrewLe));
    struct Case {
        const char* name;
        QByteArray bytes;
        Utf16Order order;
        QString read; // by decodeTextFileBytes
    };
    const QByteArray cp1250 = unicodeToCp1250(QString::fromUtf8("Příliš|žluťoučký\r\nkůň\r\n"));
    const Case cases[] = {
        {"little-endian", le, Utf16Order::LittleEndian, text},
        {"big-endian", be, Utf16Order::BigEndian, text},
        {"one line without a line end", oneLine, Utf16Order::LittleEndian, QStringLiteral("kod")},
        {"Cyrillic alone, little-endian", cyrillicLe, Utf16Order::LittleEndian, cyrillic},
        {"Cyrillic alone, big-endian", cyrillicBe, Utf16Order::BigEndian, cyrillic},
        {"Hebrew lines with CR LF", hebrewLe, Utf16Order::LittleEndian, hebrewLines},
        {"code page 1250", cp1250, Utf16Order::None, cp1250ToUnicode(cp1250)},
        // An old DOS file's end-of-file byte is no UTF-16.
        {"a line ending in Ctrl+Z", QByteArray("abc\x1A"), Utf16Order::None, cp1250ToUnicode("abc\x1A")},
        {"control bytes at both offsets", QByteArray("\x01\x02\x03\x04"), Utf16Order::None,
         cp1250ToUnicode("\x01\x02\x03\x04")},
        {"every other byte a line end", QByteArray("a\nb\n"), Utf16Order::None, cp1250ToUnicode("a\nb\n")},
        {"with the little-endian mark", "\xFF\xFE" + le, Utf16Order::None, text},
        {"with the big-endian mark", "\xFE\xFF" + be, Utf16Order::None, text},
        {"an odd last byte", le + "x", Utf16Order::None, cp1250ToUnicode(le + "x")},
        {"NULs in both bytes of the units", QByteArray("a\0\0b", 4), Utf16Order::None,
         QString::fromUtf16(u"a\0\0b", 4)},
        {"a NUL in a line of code page 1250", QByteArray("ab\r\ncd\0e\r\n", 10), Utf16Order::None,
         QString::fromUtf16(u"ab\r\ncd\0e\r\n", 10)},
        {"a NUL after the last line end", QByteArray("123|Praha\r\n\0", 12), Utf16Order::None,
         QString::fromUtf16(u"123|Praha\r\n\0", 12)},
        {"a NUL between lines ending in LF", QByteArray("ab\ncd\n\0e\n", 10), Utf16Order::None,
         QString::fromUtf16(u"ab\ncd\n\0e\n", 10)},
        {"a unit that is half of a pair", QByteArray("a\0\x3D\xD8", 4), Utf16Order::None,
         cp1250ToUnicode(QByteArray("a\0\x3D\xD8", 4))},
        {"empty", {}, Utf16Order::None, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unmarkedUtf16Order(c.bytes), c.order);
        EXPECT_EQ(decodeTextFileBytes(c.bytes), c.read);
    }
}
