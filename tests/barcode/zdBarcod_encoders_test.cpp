// The linear encoders as pure code: text in, module string and rewritten
// text out. Expected bars are written from the published standards (binary
// module patterns, Code 128 symbol values) independently of the encoder's
// own tables; check digits use the standards' published examples.
#include "zdBarcod_symbol.h"

#include "Exceptions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using zd::LinearSymbol;

namespace {

// The outcome of one encode: the module string, and the Text the symbol holds afterwards. Some
// encoders write back a padded or checked text, others leave Text as given, so tests compare both.
struct Encoded {
    QString modules;
    QString text;
};

// Only the type, text and check-digit flag are set; Modul, Ratio and CheckSumMethod keep the
// LinearSymbol defaults. Tests that need other widths change them on the returned symbol and call
// MakeModuleWidths themselves.
LinearSymbol symbol(TzdBarcodeType typ, const QString& text, bool checksum = false)
{
    LinearSymbol s;
    s.Typ = typ;
    s.Text = text;
    s.Checksum = checksum;
    return s;
}

Encoded encode(TzdBarcodeType typ, const QString& text, bool checksum = false)
{
    // Text is read after MakeModuleString, so the returned text is what the encoder left. For
    // example, EAN-13 "12345" comes back as "0000000012345".
    LinearSymbol s = symbol(typ, text, checksum);
    const QString modules = s.MakeModuleString();
    return {modules, s.Text};
}

// The message of the exception an encode raises, with its class name.
std::string encodeError(TzdBarcodeType typ, const QString& text, bool checksum = false)
{
    // Only plat::Exception is caught, so any other throw still fails the test. Success returns "no
    // error", so a caller can compare the outcomes of two encodes as plain strings. The class-name
    // prefix tells an EConvertError from a plain Exception.
    try {
        encode(typ, text, checksum);
    } catch (const plat::Exception& e) {
        return std::string(e.className()) + ": " + e.message().toStdString();
    }
    return "no error";
}

// A module string at the default widths as 1 (dark) and 0 (light) modules;
// short bars count as dark.
std::string binary(const QString& modules)
{
    // Each character expands to its width in ones or zeros, assuming default widths 1 to 4:
    // '0'..'3' are gaps, '5'..'8' bars and 'A'..'D' short bars. For example, "5061" becomes "1"
    // "0" "11" "00", which is "101100".
    std::string out;
    for (QChar c : modules) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'3')
            out.append(size_t(u - u'0' + 1), '0');
        else if (u >= u'5' && u <= u'8')
            out.append(size_t(u - u'5' + 1), '1');
        else if (u >= u'A' && u <= u'D')
            out.append(size_t(u - u'A' + 1), '1');
        else
            ADD_FAILURE() << "not a module character: " << char(u);
    }
    // The string is a flat bar pattern, so it can be compared directly with patterns joined from
    // the L, G and R tables below.
    return out;
}

// EAN/UPC digit patterns of the GS1 General Specifications (1 = dark).
const char* const kL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                            "0110001", "0101111", "0111011", "0110111", "0001011"};
const char* const kG[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                            "0111001", "0000101", "0010001", "0001001", "0010111"};
const char* const kR[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                            "1001110", "1010000", "1000100", "1001000", "1110100"};

// Joins the seven-module pattern of each digit from the given table. For example, digits(kL, "63")
// is kL[6] followed by kL[3], 14 modules. The string must hold only digits, because each character
// indexes the table directly.
std::string digits(const char* const table[10], const std::string& ds)
{
    std::string out;
    for (char d : ds)
        out += table[d - '0'];
    return out;
}

// Code 128 symbol character patterns of ISO/IEC 15417 (values 0..105).
const char* const k128[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232",
};

// Reads the symbol values of a Code 128 module string (default widths),
// checks the stop pattern and the modulo-103 check character, and returns
// the values from the start character to the last data character.
std::vector<int> values128(const QString& modules)
{
    // The module characters become width digits: bars count from '5' and gaps from '0', both
    // giving '1' for the narrowest width. This makes each symbol character a six-digit string
    // comparable with k128.
    std::string widths;
    for (QChar c : modules) {
        const char16_t u = c.unicode();
        widths += char('1' + (u >= u'5' ? u - u'5' : u - u'0'));
    }
    std::vector<int> values;
    // Every symbol character has six widths and the stop has seven, so a whole symbol's width
    // count leaves 1 when divided by 6.
    EXPECT_EQ(widths.size() % 6, 1u);
    EXPECT_EQ(widths.substr(widths.size() - 7), "2331112");
    // The loop reads the start, the data and the check character, and stops short of the stop. For
    // example, start, one data character, check and stop make 25 widths: blocks are read at 0, 6
    // and 12, then 18 + 7 is not below 25.
    for (size_t i = 0; i + 7 < widths.size(); i += 6) {
        const std::string p = widths.substr(i, 6);
        // An unknown pattern keeps v at -1 and is still pushed, so the check-character comparison
        // below usually fails as well.
        int v = -1;
        for (int k = 0; k < 106; ++k)
            if (p == k128[k])
                v = k;
        EXPECT_GE(v, 0) << "unknown pattern " << p;
        values.push_back(v);
    }
    // With fewer than two values there is no check character to separate from the data, so nothing
    // more is checked.
    if (values.size() < 2)
        return values;
    // The last value read is the check character. The sum is the start value plus each later value
    // times its position. For example, start B (104) then B('A') (33) gives 104 + 33 = 137, and
    // 137 % 103 = 34.
    const int check = values.back();
    values.pop_back();
    long sum = values[0];
    for (size_t i = 1; i < values.size(); ++i)
        sum += long(values[i]) * long(i);
    EXPECT_EQ(sum % 103, check) << "check character";
    // The check character is already removed, so tests list only the start character and the data.
    return values;
}

std::vector<int> values128(TzdBarcodeType typ, const QString& text, bool checksum = false)
{
    return values128(encode(typ, text, checksum).modules);
}

// For example, B('A') = 65 - 32 = 33. Set A gives the same values for the characters it shares
// with set B, which is why the set A tests also use B().
constexpr int B(char c) { return c - 32; } // a set B (or set A) character's value
constexpr int kStartA = 103, kStartB = 104, kStartC = 105, kFNC1 = 102, kShift = 98;
constexpr int kCodeA = 101, kCodeB = 100, kCodeC = 99;

} // namespace

// ---------------------------------------------------------------- module widths

TEST(LinearSymbolWidths, FollowModulAndRatioPerSymbology)
{
    // storedRatio is what Ratio holds after MakeModuleWidths. Some cases keep the ratio given,
    // while others show it replaced, as with 1.5 becoming 2.0 or a NaN becoming 2.0 for Code 39
    // and interleaved 2 of 5.
    struct Case {
        TzdBarcodeType typ;
        int modul;
        double ratio;
        zd::ModuleWidths widths;
        double storedRatio;
    } cases[] = {
        {bcCode39, 1, 2.0, {1, 2, 3, 4}, 2.0},
        {bcCode39, 2, 2.5, {2, 5, 7, 10}, 2.5},
        {bcCode39, 1, 2.5, {1, 2, 3, 4}, 2.5}, // 2.5 rounds to 2
        {bcCode39, 1, 1.5, {1, 2, 3, 4}, 2.0},
        {bcCode39, 1, 3.0, {1, 3, 4, 6}, 3.0},
        {bcCode_2_5_matrix, 1, 2.0, {1, 2, 3, 4}, 2.25},
        {bcCodeEAN13, 1, 4.0, {1, 2, 3, 4}, 3.0},
        {bcCodeMSI, 1, 3.0, {1, 3, 4, 6}, 3.0},
        // Whole-module symbologies ignore the ratio (and Code 128 keeps it).
        {bcCode128, 1, 7.0, {1, 2, 3, 4}, 7.0},
        {bcCode128, 2, 2.5, {2, 4, 6, 8}, 2.5},
        {bcCode93, 3, 3.0, {3, 6, 9, 12}, 3.0},
        {bcCodeEAN13, 2, 2.5, {2, 4, 6, 8}, 2.5},
        {bcCodeUPC_Supp5, 1, 3.0, {1, 2, 3, 4}, 3.0},
        // Wide modules no longer wrap at 8 bits.
        {bcCode39, 100, 3.0, {100, 300, 450, 600}, 3.0},
        {bcCode_2_5_interleaved, 1, std::nan(""), {1, 2, 3, 4}, 2.0},
    };
    // Widths() holds four widths, one for each module digit 0..3 (or 5..8, A..D). Each case checks
    // the whole set and the ratio kept after MakeModuleWidths.
    for (const Case& c : cases) {
        LinearSymbol s;
        s.Typ = c.typ;
        s.Modul = c.modul;
        s.Ratio = c.ratio;
        s.MakeModuleWidths();
        EXPECT_EQ(s.Widths(), c.widths) << TzdBarcodeTypeNames[c.typ] << " " << c.modul << " " << c.ratio;
        EXPECT_DOUBLE_EQ(s.Ratio, c.storedRatio) << TzdBarcodeTypeNames[c.typ];
    }
}

TEST(LinearSymbolWidths, ModulBelowOneRaisesInsteadOfZeroWidth)
{
    // With Modul 0 every width would be zero, so GetWidth must raise a plat::Exception instead of
    // returning a width.
    LinearSymbol s = symbol(bcCode39, "A");
    s.Modul = 0;
    EXPECT_THROW(s.GetWidth(), plat::Exception);
}

TEST(LinearSymbolWidths, WidthOfEanUpcSymbols)
{
    // EAN-13 and UPC-A both come to 95 modules. The width is counted in whole modules of the
    // default Modul, and the Modul of 3 below triples it to 285.
    EXPECT_EQ(symbol(bcCodeEAN13, "4006381333931").GetWidth(), 95);
    EXPECT_EQ(symbol(bcCodeEAN8, "55123457").GetWidth(), 67);
    EXPECT_EQ(symbol(bcCodeUPC_E0, "1234565").GetWidth(), 51);
    EXPECT_EQ(symbol(bcCodeUPC_A, "036000291452").GetWidth(), 95);
    EXPECT_EQ(symbol(bcCodeUPC_Supp5, "52495").GetWidth(), 47);
    EXPECT_EQ(symbol(bcCodeUPC_Supp2, "12").GetWidth(), 20);
    LinearSymbol wide = symbol(bcCodeEAN13, "4006381333931");
    wide.Modul = 3;
    EXPECT_EQ(wide.GetWidth(), 3 * 95);
}

// GetModuleInfo takes the width from the character's offset within its range: '7' is the third bar
// width, 7 at these widths. The range itself gives the kind.
TEST(LinearSymbolModules, AlphabetDecodesWidthAndKind)
{
    LinearSymbol s;
    s.Typ = bcCode39;
    s.Modul = 2;
    s.Ratio = 2.5;
    s.MakeModuleWidths(); // 2, 5, 7, 10
    struct Case {
        char c;
        int width;
        zd::ModuleKind kind;
    } cases[] = {
        {'0', 2, zd::ModuleKind::Gap},      {'3', 10, zd::ModuleKind::Gap},
        {'5', 2, zd::ModuleKind::Bar},      {'7', 7, zd::ModuleKind::Bar},
        {'A', 2, zd::ModuleKind::ShortBar}, {'D', 10, zd::ModuleKind::ShortBar},
    };
    for (const Case& c : cases) {
        int w = 0;
        zd::ModuleKind kind = zd::ModuleKind::Gap;
        s.GetModuleInfo(QLatin1Char(c.c), w, kind);
        EXPECT_EQ(w, c.width) << c.c;
        EXPECT_EQ(kind, c.kind) << c.c;
    }
    // These characters lie between or outside the three ranges ('4', '9', 'E') or are not module
    // characters at all. Each must raise, not yield a width.
    for (char bad : {'4', '9', 'E', 'a', ' '}) {
        int w = 0;
        zd::ModuleKind kind;
        try {
            s.GetModuleInfo(QLatin1Char(bad), w, kind);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const plat::Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("TzdBarcode: internal Error"));
        }
    }
}

// ---------------------------------------------------------------- input checks

TEST(LinearSymbolInput, NumericTypesTrimAndRejectNonDigits)
{
    // The numeric check runs on the trimmed text, and the trimmed text is written back to Text.
    const Encoded e = encode(bcCodeEAN13, QStringLiteral("  4006381333931 \t"));
    EXPECT_EQ(e.text, QStringLiteral("4006381333931"));
    // Trimming removes only the outer blanks. An inner letter or an inner blank still fails the
    // digits-only check.
    EXPECT_EQ(encodeError(bcCodeEAN13, QStringLiteral("40063A1333931")), "Exception: Barcode must be numeric");
    EXPECT_EQ(encodeError(bcCodeMSI, QStringLiteral("12 3")), "Exception: Barcode must be numeric");
    // Code 128 C and EAN-128 C only trim; their own rules decide.
    EXPECT_EQ(encodeError(bcCode128C, QStringLiteral("(01)0123")), "no error");
    EXPECT_EQ(encodeError(bcCodeEAN128C, QStringLiteral(" (01)0123 ")), "no error");
    // Non-numeric types keep their blanks.
    EXPECT_EQ(encode(bcCode39, QStringLiteral(" A ")).text, QStringLiteral(" A "));
}

TEST(LinearSymbolInput, WrongTypeIsReported)
{
    // A type value the encoder has no case for must raise the wrong-type message, not produce an
    // empty symbol.
    LinearSymbol s = symbol(TzdBarcodeType(26), "1");
    try {
        s.MakeModuleString();
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("TzdBarcode: wrong BarcodeType"));
    }
}

// ---------------------------------------------------------------- modulo 10

TEST(LinearSymbolCheckDigit, Modulo10MatchesPublishedGs1Examples)
{
    // For example, for the EAN-13 body "400638133393", weights 3 and 1 alternate from the right:
    // (3+3+3+8+6+0)·3 + (9+3+1+3+0+4) = 69 + 20 = 89. The next multiple of 10 leaves 1. An empty
    // body sums to 0 and gets '0'.
    struct Case {
        const char* body;
        char check;
    } cases[] = {
        {"400638133393", '1'},  // EAN-13
        {"978030640615", '7'},  // ISBN-13
        {"03600029145", '2'},   // UPC-A
        {"5512345", '7'},       // EAN-8
        {"7351353", '7'},       // EAN-8
        {"1234567890123", '1'}, // GTIN-14 body
        {"", '0'},
    };
    // A default-constructed symbol applies the modulo-10 digit, appending it to the body it was
    // given.
    LinearSymbol s;
    for (const Case& c : cases)
        EXPECT_EQ(s.ApplyCheckSum(QLatin1StringView(c.body)), QLatin1StringView(c.body) + QLatin1Char(c.check))
            << c.body;
    // With csmNone the text passes through unchanged, without any digit check.
    s.CheckSumMethod = csmNone;
    EXPECT_EQ(s.ApplyCheckSum(QStringLiteral("123")), QStringLiteral("123"));
}

TEST(LinearSymbolCheckDigit, NonDigitRaisesConvertError)
{
    // The digits are converted one at a time, so the error names the first character that is not a
    // digit.
    LinearSymbol s;
    try {
        s.ApplyCheckSum(QStringLiteral("12A4"));
        FAIL();
    } catch (const plat::EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'A' is not a valid integer value"));
    }
}

// ---------------------------------------------------------------- 2 of 5

TEST(TwoOfFive, InterleavedCheckDigitAndPadding)
{
    // With the check digit, "12345" takes 7: (5+3+1)·3 + (4+2) = 33. This makes an even count of
    // six. "1234" is already even and gets no digit. Without the check digit, odd "123" is padded
    // in front with a zero.
    EXPECT_EQ(encode(bcCode_2_5_interleaved, "12345", true).text, QStringLiteral("123457"));
    EXPECT_EQ(encode(bcCode_2_5_interleaved, "1234", true).text, QStringLiteral("1234"));
    EXPECT_EQ(encode(bcCode_2_5_interleaved, "123").text, QStringLiteral("0123"));
}

TEST(TwoOfFive, InterleavedModulesInterleaveBarsAndGaps)
{
    // "12": 1 = WNNNW in the bars, 2 = NWNNW in the gaps.
    EXPECT_EQ(encode(bcCode_2_5_interleaved, "12").modules, QStringLiteral("5050" "6051505061" "605"));
    // At ratio 3 the pattern is the standard's 1:3 rendering.
    LinearSymbol s = symbol(bcCode_2_5_interleaved, "12");
    // At ratio 3 the wide element is three narrow ones, so the second width (module '1' or '6')
    // becomes 3.
    s.Ratio = 3.0;
    s.MakeModuleWidths();
    EXPECT_EQ(s.Widths()[1], 3);
}

TEST(TwoOfFive, IndustrialAndMatrixFollowTheStandardPatterns)
{
    // Industrial: bars only carry the data, every gap narrow.
    EXPECT_EQ(encode(bcCode_2_5_industrial, "1").modules,
              QStringLiteral("55055050" "6050505060" "55050550"));
    // At default widths each wide bar reads "11" and each narrow bar "1", with a single-module gap
    // between all of them.
    EXPECT_EQ(binary(encode(bcCode_2_5_industrial, "1").modules),
              "11011010" "11010101011" "0" "11010110");
    // Matrix: bar, gap, bar, gap, bar per digit, then a narrow gap.
    EXPECT_EQ(encode(bcCode_2_5_matrix, "09").modules,
              QStringLiteral("705050" "50615" "0" "51515" "0" "70505"));
}

// ---------------------------------------------------------------- Code 39

TEST(Code39, StartStopAndCharactersAtStandardWidths)
{
    LinearSymbol s = symbol(bcCode39, "A");
    // Ratio 3 makes the wide element 3 modules, matching the width that render gives 'w' and 'W'.
    s.Ratio = 3.0;
    const QString m = s.MakeModuleString();
    // '*' = n W n n w n w n n, 'A' = w n n n n W n n w (bars and gaps alternate).
    std::string expected;
    // Positions alternate bar, gap, bar, starting with a bar at even indexes. 'W' and 'w' are both
    // wide; the case only marks where the pattern reads.
    auto render = [&expected](const char* nw) {
        for (int i = 0; nw[i]; ++i) {
            const int width = nw[i] == 'w' || nw[i] == 'W' ? 3 : 1;
            expected.append(size_t(width), i % 2 == 0 ? '1' : '0');
        }
    };
    render("nWnnwnwnn");
    // A narrow gap separates each character from the next.
    expected += '0';
    render("wnnnnWnnw");
    expected += '0';
    render("nWnnwnwnn");
    std::string actual;
    // The modules are decoded through GetModuleInfo, not binary(), because ratio 3 changes the
    // widths from the defaults binary() assumes.
    for (QChar c : m) {
        int w = 0;
        zd::ModuleKind kind;
        s.GetModuleInfo(c, w, kind);
        actual.append(size_t(w), kind == zd::ModuleKind::Gap ? '0' : '1');
    }
    EXPECT_EQ(actual, expected);
}

TEST(Code39, Modulo43CheckCharacter)
{
    struct Case {
        const char* text;
        const char* withCheck;
    } cases[] = {
        {"CODE39", "CODE39W"},      // 75 mod 43 = 32
        {"WIKIPEDIA", "WIKIPEDIA$"}, // 168 mod 43 = 39
        {"ABC", "ABCX"},
        {"", "0"},
    };
    // The check is verified by the symbol it produces: the text with the check flag must encode
    // exactly as the text with the expected character appended. An empty text gets '0'.
    for (const Case& c : cases)
        EXPECT_EQ(encode(bcCode39, QLatin1StringView(c.text), true).modules,
                  encode(bcCode39, QLatin1StringView(c.withCheck)).modules)
            << c.text;
}

TEST(Code39, CharactersOutsideTheTableRaiseNamingTheCharacter)
{
    // Code 39 names only the first character it cannot encode. '*' is refused in the data although
    // it draws the start and stop.
    EXPECT_EQ(encodeError(bcCode39, "abc"), "Exception: TzdBarcode:Code39 bad Data <a>");
    EXPECT_EQ(encodeError(bcCode39, "AB*C"), "Exception: TzdBarcode:Code39 bad Data <*>");
    EXPECT_EQ(encodeError(bcCode39Extended, QStringLiteral("Aé")), "Exception: TzdBarcode:Code39 bad Data <é>");
}

TEST(Code39, FullAsciiTranslatesAndKeepsText)
{
    // The extended type encodes "abc" as the pairs "+A+B+C" but keeps Text as typed. The printed
    // text therefore stays "abc".
    const Encoded e = encode(bcCode39Extended, "abc");
    EXPECT_EQ(e.text, QStringLiteral("abc"));
    EXPECT_EQ(e.modules, encode(bcCode39, "+A+B+C").modules);
    struct Case {
        QString text;
        const char* translated;
    } cases[] = {
        {QString(QChar(0)), "%U"},  {QString(QChar(1)), "$A"}, {QString(QChar(26)), "$Z"},
        {QString(QChar(27)), "%A"}, {QStringLiteral("!"), "/A"}, {QStringLiteral(","), "/L"},
        {QStringLiteral("-"), "/M"}, {QStringLiteral("/"), "/O"}, {QStringLiteral(":"), "/Z"},
        {QStringLiteral(";"), "%F"}, {QStringLiteral("?"), "%J"}, {QStringLiteral("@"), "%V"},
        {QStringLiteral("["), "%K"}, {QStringLiteral("_"), "%O"}, {QStringLiteral("`"), "%W"},
        {QStringLiteral("z"), "+Z"}, {QStringLiteral("{"), "%P"}, {QString(QChar(127)), "%T"},
        {QStringLiteral(" 9Z"), " 9Z"},
    };
    // Each character is compared by the symbol its translated pair draws in plain Code 39. The
    // last case shows that space, digits and capitals need no pair.
    for (const Case& c : cases)
        EXPECT_EQ(encode(bcCode39Extended, c.text).modules, encode(bcCode39, QLatin1StringView(c.translated)).modules)
            << c.translated;
}

// ---------------------------------------------------------------- Code 93

TEST(Code93, AlwaysCarriesTheCAndKCheckCharacters)
{
    // "TEST93": C = 464 mod 47 = 41 ('+'), K = 617 mod 47 = 6.
    const QString m = encode(bcCode93, "TEST93").modules;
    // The expected widths are turned into module characters by WidthsToModules, so the case is
    // written in widths like the standard's tables.
    const QString expected = zd::WidthsToModules(
        u"111141" u"211221" u"221211" u"211122" u"211221" u"141111" u"111411" // start T E S T 9 3
        u"113121" u"121311"                                               // + 6
        u"1111411");
    EXPECT_EQ(m, expected);
    // Setting the check flag changes nothing, because both check characters are always present.
    EXPECT_EQ(encode(bcCode93, "TEST93", true).modules, m);
}

TEST(Code93, BadDataNamesTheText)
{
    // Unlike Code 39, Code 93 names the whole text in its message, as the multi-character cases
    // show.
    EXPECT_EQ(encodeError(bcCode93, QStringLiteral("Ä")), "Exception: TzdBarcode:Code93 bad Data <Ä>");
    EXPECT_EQ(encodeError(bcCode93, QStringLiteral("ab")), "Exception: TzdBarcode:Code93 bad Data <ab>");
    EXPECT_EQ(encodeError(bcCode93Extended, QStringLiteral("aÄ")), "Exception: TzdBarcode:Code93 bad Data <aÄ>");
}

TEST(Code93, FullAsciiUsesTheShiftCharacters)
{
    // The extended type keeps Text as typed. Its bars are those of plain Code 93 given the
    // shift-and-letter pairs, written here with '}' and '{'.
    const Encoded e = encode(bcCode93Extended, "a$");
    EXPECT_EQ(e.text, QStringLiteral("a$"));
    EXPECT_EQ(e.modules, encode(bcCode93, "}A{D").modules);
}

// ---------------------------------------------------------------- MSI, PostNet, Codabar

TEST(MSI, CheckDigitCountsFromTheRight)
{
    // The check digit adds four bits of two module characters each, 8 characters in all. They
    // start where the plain symbol's three stop characters began, then the stop follows. A pair
    // "60" (wide bar, narrow gap) is a 1, and the bits are read high first.
    auto checkDigit = [](const char* text) {
        const QString m = encode(bcCodeMSI, QLatin1StringView(text), true).modules;
        const QString plain = encode(bcCodeMSI, QLatin1StringView(text)).modules;
        EXPECT_EQ(m.size(), plain.size() + 8);
        const QString bits = m.mid(plain.size() - 3, 8);
        int d = 0;
        for (int i = 0; i < 8; i += 2)
            d = d * 2 + (bits.mid(i, 2) == QStringLiteral("60") ? 1 : 0);
        return d;
    };
    // For example, for "1234" the digits 4 and 2, counted from the right, are doubled to 8 and 4.
    // Then 8 + 3 + 4 + 1 = 16, so the check is 4. For "7", 14 gives 1 + 4 = 5.
    EXPECT_EQ(checkDigit("1234"), 4);
    EXPECT_EQ(checkDigit("12345"), 5);
    EXPECT_EQ(checkDigit("80523"), 4);
    EXPECT_EQ(checkDigit("7"), 5);
    // A long text whose doubled digits exceed 32 bits.
    EXPECT_EQ(checkDigit("9999999999999999999999"), 2);
}

TEST(MSI, BitsAreWideAndNarrowBars)
{
    // Start 110, digit 5 = 0101 -> 100 110 100 110, stop 1001.
    EXPECT_EQ(binary(encode(bcCodeMSI, "5").modules), "110" "100110100110" "1001");
}

TEST(PostNet, FullAndShortBarsWithGaps)
{
    // Between a full frame bar at each end, each digit is five bars, full ('5') or short ('A'),
    // each followed by a gap of width two ('1'). The digit 1 ends with its two full bars, and 7
    // has full bars first and last.
    EXPECT_EQ(encode(bcCodePostNet, "1").modules, QStringLiteral("51" "A1A1A15151" "5"));
    EXPECT_EQ(encode(bcCodePostNet, "7").modules, QStringLiteral("51" "51A1A1A151" "5"));
}

TEST(Codabar, StartAStopBAndRejectsUnknownCharacters)
{
    // Each Codabar character is seven modules: start A, '1', '$' and stop B. They are joined by
    // narrow gaps ('0').
    EXPECT_EQ(encode(bcCodeCodabar, "1$").modules,
              QStringLiteral("5061515" "0" "5050615" "0" "5061505" "0" "5151506"));
    EXPECT_EQ(encodeError(bcCodeCodabar, "12x4"), "Exception: TzdBarcode:Codabar bad Data <x>");
}

// ---------------------------------------------------------------- EAN and UPC

TEST(Ean13, TextRules)
{
    // The check flag appends the computed digit to twelve digits. Without it, a shorter text is
    // padded in front to thirteen, and fourteen digits are refused.
    EXPECT_EQ(encode(bcCodeEAN13, "400638133393", true).text, QStringLiteral("4006381333931"));
    EXPECT_EQ(encode(bcCodeEAN13, "12345").text, QStringLiteral("0000000012345"));
    EXPECT_EQ(encodeError(bcCodeEAN13, "40063813339312"), "Exception: Invalid Text len (EAN13)");
}

// With the check digit computed, a shorter number is padded with zeros and
// gets its check digit; thirteen digits must bring the right one, and a
// longer code is not cut: either would scan as another article.
TEST(Ean13, CheckDigitOptionPrintsTheCodeOrItsMessage)
{
    struct Case {
        const char* text;
        const char* printed; // or the message
    } cases[] = {
        {"859400123456", "8594001234561"},
        {"8594001234561", "8594001234561"},
        {"000000012345", "0000000123457"},
        {"8594001234560", "Exception: Chybná kontrolní číslice (EAN13)"},
        {"4006381333938", "Exception: Chybná kontrolní číslice (EAN13)"},
        {"12345678901234", "Exception: Invalid Text len (EAN13)"},
        {"12345678901", "0123456789012"},
        {"12345678", "0000123456784"},
        {"12345", "0000000123457"},
        {"", "0000000000000"}, // no code: the object draws nothing
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString expected = QString::fromUtf8(c.printed);
        // An expected string that starts with "Exception" is an error message and is compared with
        // encodeError. Any other is the rewritten text.
        if (expected.startsWith(u"Exception"))
            EXPECT_EQ(QString::fromStdString(encodeError(bcCodeEAN13, text, true)), expected) << c.text;
        else
            EXPECT_EQ(encode(bcCodeEAN13, text, true).text, expected) << c.text;
    }
}

TEST(Ean13, BarsFollowTheParityOfTheFirstDigit)
{
    // 4 -> L G L L G G.
    const std::string expected = "101" + digits(kL, "0") + digits(kG, "0") + digits(kL, "63") +
                                 digits(kG, "81") + "01010" + digits(kR, "333931") + "101";
    // The first digit 4 is not drawn. It only picks the L/G mix of the left six digits, between
    // the guards 101, 01010 and 101.
    EXPECT_EQ(binary(encode(bcCodeEAN13, "4006381333931").modules), expected);
}

TEST(Ean8, TextRulesAndBars)
{
    // Ean8Digits holds the eight digits drawn, while Text stays as typed.
    LinearSymbol s = symbol(bcCodeEAN8, "5512345", true);
    const std::string bars = binary(s.MakeModuleString());
    EXPECT_EQ(s.Ean8Digits(), QStringLiteral("55123457"));
    EXPECT_EQ(s.Text, QStringLiteral("5512345")); // not rewritten
    EXPECT_EQ(bars, "101" + digits(kL, "5512") + "01010" + digits(kR, "3457") + "101");
    // A text with its check digit in place keeps its number.
    LinearSymbol full = symbol(bcCodeEAN8, "55123450", true);
    full.MakeModuleString();
    EXPECT_EQ(full.Ean8Digits(), QStringLiteral("55123457"));
    EXPECT_EQ(encodeError(bcCodeEAN8, "123456789"), "Exception: Invalid Text len (EAN8)");
    LinearSymbol padded = symbol(bcCodeEAN8, "123");
    padded.MakeModuleString();
    EXPECT_EQ(padded.Ean8Digits(), QStringLiteral("00000123"));
}

TEST(UpcA, TextRulesAndBars)
{
    EXPECT_EQ(encode(bcCodeUPC_A, "03600029145", true).text, QStringLiteral("036000291452"));
    // As with EAN-8, a wrong twelfth digit is replaced by the computed one under the check flag.
    EXPECT_EQ(encode(bcCodeUPC_A, "036000291459", true).text, QStringLiteral("036000291452"));
    EXPECT_EQ(encode(bcCodeUPC_A, "123").text, QStringLiteral("000000000123"));
    EXPECT_EQ(binary(encode(bcCodeUPC_A, "036000291452").modules),
              "101" + digits(kL, "036000") + "01010" + digits(kR, "291452") + "101");
}

// The sets column gives each of the six data digits its table, A for L and B for G. The parity
// pattern follows the check digit of the expanded number. E1 draws the inverse of E0's pattern for
// the same check digit.
TEST(UpcE, ParityComesFromTheExpandedNumber)
{
    struct Case {
        TzdBarcodeType typ;
        const char* text;
        const char* rewritten;
        const char* sets; // A = odd (L), B = even (G)
    } cases[] = {
        {bcCodeUPC_E0, "123456", "1234565", "BAABBA"},  // 01234500006 -> 5: EooEEo
        {bcCodeUPC_E0, "425261", "4252614", "BABBAA"},  // 04210000526 -> 4: EoEEoo
        {bcCodeUPC_E0, "654321", "6543217", "BABABA"},  // 06510000432 -> 7: EoEoEo
        {bcCodeUPC_E0, "000003", "0000030", "BBBAAA"},  // 00000000000 -> 0: EEEooo
        {bcCodeUPC_E1, "123456", "1234562", "AABBAB"},  // 11234500006 -> 2: EEooEo inverted
    };
    for (const Case& c : cases) {
        const Encoded e = encode(c.typ, QLatin1StringView(c.text), true);
        EXPECT_EQ(e.text, QLatin1StringView(c.rewritten)) << c.text;
        std::string data;
        for (int i = 0; i < 6; ++i)
            data += (c.sets[i] == 'A' ? kL : kG)[c.text[i] - '0'];
        // UPC-E has no middle guard: the start guard 101, six digits, then the end guard 010101.
        EXPECT_EQ(binary(e.modules), "101" + data + "010101") << c.text;
    }
    // Without Checksum the seventh digit is printed, the bars carry the parity.
    EXPECT_EQ(encode(bcCodeUPC_E0, "1234569").modules, encode(bcCodeUPC_E0, "1234565").modules);
    // Without the check flag, six digits gain a leading zero as the seventh digit in front.
    EXPECT_EQ(encode(bcCodeUPC_E0, "123456").text, QStringLiteral("0123456"));
}

TEST(Supplements, FiveDigitParityFromItsCheck)
{
    const Encoded e = encode(bcCodeUPC_Supp5, "52495");
    // P = 1: E o E o o.
    const std::string expected = "1011" + std::string(kG[5]) + "01" + kL[2] + "01" + kG[4] + "01" + kL[9] + "01" + kL[5];
    EXPECT_EQ(binary(e.modules), expected);
    // With the check flag, the parity digit is appended to the text. "7" without it is padded in
    // front to five digits.
    EXPECT_EQ(encode(bcCodeUPC_Supp5, "52495", true).text, QStringLiteral("524951"));
    EXPECT_EQ(encode(bcCodeUPC_Supp5, "7").text, QStringLiteral("00007"));
}

// The two-digit value modulo 4 picks the sets: 12 → 0 is LL, 13 → 1 is LG, 14 → 2 is GL, and both
// 07 and 99 → 3 are GG. The check flag adds nothing to a two-digit supplement.
TEST(Supplements, TwoDigitParityFromValueModulo4)
{
    struct Case {
        const char* text;
        const char* padded;
        const char* sets;
    } cases[] = {{"7", "07", "GG"}, {"12", "12", "LL"}, {"13", "13", "LG"}, {"14", "14", "GL"}, {"99", "99", "GG"}};
    for (const Case& c : cases) {
        const Encoded e = encode(bcCodeUPC_Supp2, QLatin1StringView(c.text));
        EXPECT_EQ(e.text, QLatin1StringView(c.padded));
        const std::string expected = std::string("1011") + (c.sets[0] == 'L' ? kL : kG)[c.padded[0] - '0'] + "01" +
                                     (c.sets[1] == 'L' ? kL : kG)[c.padded[1] - '0'];
        EXPECT_EQ(binary(e.modules), expected) << c.text;
    }
    EXPECT_EQ(encode(bcCodeUPC_Supp2, "7", true).text, QStringLiteral("07"));
}

// ---------------------------------------------------------------- Code 128

TEST(Code128Tokens, EscapesPairsAndCharacters)
{
    // Code128NextToken reads one token at pos and moves pos past it. A known escape comes back
    // uppercased with its full length. An unknown or unclosed escape gives a lone '&' of length 1.
    // In set C two digits form one token, though a last lone digit is one; other sets take digits
    // one at a time.
    struct Case {
        const char* text;
        zd::Code128Set set;
        const char* token;
        qsizetype next;
    } cases[] = {
        {"&a;x", zd::Code128Set::None, "&A;", 3}, {"&s;x", zd::Code128Set::B, "&S;", 3},
        {"&4;", zd::Code128Set::C, "&4;", 3},     {"&X;", zd::Code128Set::B, "&", 1},
        {"&1", zd::Code128Set::B, "&", 1},        {"1234", zd::Code128Set::C, "12", 2},
        {"1", zd::Code128Set::C, "1", 1},         {"12", zd::Code128Set::B, "1", 1},
    };
    for (const Case& c : cases) {
        qsizetype pos = 0;
        EXPECT_EQ(zd::Code128NextToken(QLatin1StringView(c.text), pos, c.set), QLatin1StringView(c.token)) << c.text;
        EXPECT_EQ(pos, c.next) << c.text;
    }
}

TEST(Code128Tokens, StripEscapes)
{
    // Code-set and shift escapes are always removed. The second argument also removes function
    // escapes such as "&1;".
    EXPECT_EQ(zd::Code128StripEscapes("&B;ab&S;c&1;&c;12", false), QStringLiteral("abc&1;12"));
    EXPECT_EQ(zd::Code128StripEscapes("&B;ab&S;c&1;&c;12", true), QStringLiteral("abc12"));
    // The human text drops every escape, FNC1 and "&4;" included, but keeps the parentheses of the
    // identifiers.
    EXPECT_EQ(zd::Code128HumanText("&C;1234&FNC1;56"), QStringLiteral("123456"));
    EXPECT_EQ(zd::Code128HumanText("(01)123&4;"), QStringLiteral("(01)123"));
}

TEST(Code128Auto, RunsChooseCodeSets)
{
    struct Case {
        QString text;
        QString runs;
    } cases[] = {
        {"ABC123456", "&B;ABC&C;123456"},
        {"1234", "&B;1234"},
        {"12345", "&C;1234&B;5"},
        {"123456", "&C;123456"},
        {QStringLiteral("ab") + QChar(1) + "cd", QStringLiteral("&B;ab&S;") + QChar(1) + "&B;cd"},
        {QString(QChar(1)) + "AB" + QChar(2), QString("&A;") + QChar(1) + "AB" + QChar(2)},
        {QString(QChar(1)) + "ab", QString("&A;") + QChar(1) + "&B;ab"},
        {"&1;0112345678901231", "&C;&1;0112345678901231"},
        {"&A;x&C;y", "&B;xy"},
        {"", ""},
    };
    // The table pins the run rules. A text of only four digits stays in B, while six switch to C.
    // An odd digit run leaves its last digit to B. A lone control among B letters is shifted, and
    // a leading control starts in A. Code-set escapes in the input are dropped, while "&1;" is
    // kept.
    for (const Case& c : cases)
        EXPECT_EQ(zd::Code128AutoEncode(c.text), c.runs) << c.text.toStdString();
}

TEST(Code128Encode, SymbolValues)
{
    using V = std::vector<int>;
    // Each expectation is the data between the start and the check character, which values128 has
    // already verified and stripped.
    EXPECT_EQ(values128(bcCode128, "ABC123456"), (V{kStartB, B('A'), B('B'), B('C'), kCodeC, 12, 34, 56}));
    EXPECT_EQ(values128(bcCode128, "12345"), (V{kStartC, 12, 34, kCodeB, B('5')}));
    EXPECT_EQ(values128(bcCode128, QStringLiteral("ab") + QChar(1) + "cd"),
              (V{kStartB, B('a'), B('b'), kShift, 65, B('c'), B('d')}));
    EXPECT_EQ(values128(bcCode128A, QStringLiteral("A") + QChar(0) + "_"), (V{kStartA, B('A'), 64, B('_')}));
    EXPECT_EQ(values128(bcCode128B, "a&A;B&b;c"), (V{kStartB, B('a'), kCodeA, B('B'), kCodeB, B('c')}));
    EXPECT_EQ(values128(bcCode128B, "&2;&3;&4;x&1;"), (V{kStartB, 97, 96, 100, B('x'), kFNC1}));
    EXPECT_EQ(values128(bcCode128A, "&4;&s;a"), (V{kStartA, 101, kShift, B('a')}));
    // An empty set C text draws only the start character, plus check and stop.
    EXPECT_EQ(values128(bcCode128C, ""), (V{kStartC}));
    // In set C the parentheses around "01" are read as FNC1 followed by the pair 01, whose value
    // is 1.
    EXPECT_EQ(values128(bcCode128C, "(01)12"), (V{kStartC, kFNC1, 1, 12}));
    EXPECT_EQ(values128(bcCode128C, "12&B;x&c;34"), (V{kStartC, 12, kCodeB, B('x'), kCodeC, 34}));
    // The Text is never rewritten.
    EXPECT_EQ(encode(bcCode128, "ab&S;c").text, QStringLiteral("ab&S;c"));
}

// A text without escapes goes from its runs straight to symbol values; the
// same text led by a code-set escape (which the automatic code sets drop)
// goes through the runs' text. Both give the same symbol, or the same
// error, for texts of every character class: digit runs of odd and even
// length, set A controls, set B letters, characters of no set.
TEST(Code128Encode, TextsWithoutEscapesEncodeAsThroughTheRunsText)
{
    // The alphabet mixes characters every set takes with controls 1 and 31, which only set A has,
    // and DEL and é. The invalid-barcode cases make those last two fail under some types, so error
    // cases are exercised as well.
    const QString alphabet = QStringLiteral("0123456789AZaz_-/ ()") + QChar(1) + QChar(31) + QChar(127) + QChar(0xE9);
    // A fixed seed and a linear congruential step make every run draw the same 3000 texts. Each
    // step yields 15 bits.
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    int compared = 0;
    for (int n = 0; n < 3000; ++n) {
        QString text;
        // Texts are 1 to 24 characters long.
        const int length = 1 + int(next() % 24);
        // Digits most of the time, so that runs for set C come and go.
        for (int i = 0; i < length; ++i)
            text += next() % 2 ? QChar(u'0' + next() % 10) : alphabet[next() % alphabet.size()];
        for (const TzdBarcodeType typ : {bcCode128, bcCodeEAN128}) {
            for (const bool checksum : {false, true}) {
                // The errors are compared first, so a text only one path refuses fails here before
                // the module strings are compared.
                const std::string direct = encodeError(typ, text, checksum);
                const std::string escaped = encodeError(typ, QStringLiteral("&B;") + text, checksum);
                // ASSERT stops the test at the first mismatch, so a failing text prints once
                // instead of thousands of times.
                ASSERT_EQ(direct, escaped) << text.toStdString();
                if (direct == "no error") {
                    ASSERT_EQ(encode(typ, text, checksum).modules,
                              encode(typ, QStringLiteral("&B;") + text, checksum).modules)
                        << text.toStdString();
                    ++compared;
                }
            }
        }
    }
    // Each text is encoded under two types, with and without the check digit, up to 12000
    // comparisons. More than 3000 successes guards against the generator producing mostly refused
    // texts.
    EXPECT_GT(compared, 3000);
}

TEST(Code128Encode, InvalidBarcode)
{
    const std::string invalid = "Exception: Invalid Barcode";
    // Lower case is not in set A, and an odd digit count cannot fill set C pairs. Empty auto text,
    // DEL and é find no set that takes them.
    EXPECT_EQ(encodeError(bcCode128A, "abc"), invalid);
    EXPECT_EQ(encodeError(bcCode128C, "12345"), invalid);
    EXPECT_EQ(encodeError(bcCode128C, "12A4"), invalid);
    EXPECT_EQ(encodeError(bcCode128, ""), invalid);
    EXPECT_EQ(encodeError(bcCode128, QString(QChar(127))), invalid);
    EXPECT_EQ(encodeError(bcCode128B, QStringLiteral("é")), invalid);
    EXPECT_EQ(encodeError(bcCode128B, "ab&S;"), invalid); // nothing to shift
    // In set C 96..98 and 100 are data or a switch: the function escapes
    // cannot be written there without changing what the symbol says.
    for (const char* t : {"12&S;A", "12&2;", "12&3;", "12&4;"})
        EXPECT_EQ(encodeError(bcCode128C, QLatin1StringView(t)), invalid) << t;
}

TEST(Ean128, LeadingFnc1AndCodeSets)
{
    using V = std::vector<int>;
    // A leading FNC1 follows the start, and "(01)" contributes only its digits, 01 as the value 1.
    EXPECT_EQ(values128(bcCodeEAN128C, "(01)12345678901231"),
              (V{kStartC, kFNC1, 1, 12, 34, 56, 78, 90, 12, 31}));
    EXPECT_EQ(values128(bcCodeEAN128, "ABC"), (V{kStartB, kFNC1, B('A'), B('B'), B('C')}));
    // An FNC1 written at the front is not doubled by the one EAN-128 adds.
    EXPECT_EQ(values128(bcCodeEAN128, "&1;ABC"), (V{kStartB, kFNC1, B('A'), B('B'), B('C')}));
    EXPECT_EQ(values128(bcCodeEAN128A, "AB"), (V{kStartA, kFNC1, B('A'), B('B')}));
    EXPECT_EQ(values128(bcCodeEAN128B, "&FNC1;ab"), (V{kStartB, kFNC1, B('a'), B('b')}));
    // Even an empty EAN-128 C text carries the start and the leading FNC1.
    EXPECT_EQ(values128(bcCodeEAN128C, ""), (V{kStartC, kFNC1}));
}

TEST(Ean128, CheckDigitJoinsTheDataBeforeCodeSetsAreChosen)
{
    using V = std::vector<int>;
    // 123456 + check 5: the digit run no longer ends in a lone set C digit.
    EXPECT_EQ(values128(bcCodeEAN128, "123456", true), (V{kStartC, kFNC1, 12, 34, 56, kCodeB, B('5')}));
    // For example, 1234567 takes the check 0: (7+5+3+1)·3 + (6+4+2) = 60. The eight digits then
    // fill set C pairs exactly, ending with 70.
    EXPECT_EQ(values128(bcCodeEAN128, "1234567", true), (V{kStartC, kFNC1, 12, 34, 56, 70}));
    // The digit is taken over all the data digits, identifier included.
    EXPECT_EQ(values128(bcCodeEAN128C, "(01)1234567890123", true),
              (V{kStartC, kFNC1, 1, 12, 34, 56, 78, 90, 12, 30}));
    // 12 takes 3, from 2·3 + 1 = 7. In set B the digit is drawn as a character like the data.
    EXPECT_EQ(values128(bcCodeEAN128B, "12", true), (V{kStartB, kFNC1, B('1'), B('2'), B('3')}));
    // The check digit is computed before any code set is chosen, so a letter in the data raises
    // the digit conversion's EConvertError.
    EXPECT_EQ(encodeError(bcCodeEAN128, "12A", true), "EConvertError: 'A' is not a valid integer value");
    LinearSymbol none = symbol(bcCodeEAN128B, "12", true);
    // With csmNone the check flag adds no digit at all.
    none.CheckSumMethod = csmNone;
    EXPECT_EQ(values128(none.MakeModuleString()), (V{kStartB, kFNC1, B('1'), B('2')}));
}

TEST(Gs1, ElementsBecomeFnc1SeparatedStrings)
{
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {"(01)04012345678901(10)ABC(21)123456", "&1;0104012345678901" "10ABC&1;" "21123456"},
        {"(3103)000123", "&1;3103000123"},
        {"(00)123456789012345678(400)PO1", "&1;00123456789012345678400PO1"},
        {"(10)AB(11)991231", "&1;10AB&1;11991231"},
        {"(20)12X", ""},
        {"(01)1234567890123(10)AB", ""}, // a fixed field may not swallow the next "("
        {"(10)", ""},
        {"(1)", ""},
        {"10ABC", ""},
        {"()", ""},
        {"(7040)A", ""},
        {"(402)1234567890123456", ""}, // 17 required
        {"(402)12345678901234567", "&1;40212345678901234567"},
    };
    // Each element becomes its identifier and data after a leading "&1;". An FNC1 also follows a
    // variable-length field that is not last, as after (10). A fixed-length field such as (01)
    // gets none. Any bad element makes the whole result empty.
    for (const Case& c : cases)
        EXPECT_EQ(zd::GS1ToCode128(QLatin1StringView(c.text)), QLatin1StringView(c.result)) << c.text;
    // The (99) field takes up to 90 characters, and 91 make the result empty.
    EXPECT_EQ(zd::GS1ToCode128(QStringLiteral("(99)") + QString(90, u'A')), QStringLiteral("&1;99") + QString(90, u'A'));
    EXPECT_EQ(zd::GS1ToCode128(QStringLiteral("(99)") + QString(91, u'A')), QString());
}

TEST(Gs1, EncodesAutomaticallyAndRaisesOnBadElements)
{
    using V = std::vector<int>;
    // The GS1 text is converted and then split into runs automatically: C for the digits, a switch
    // to B for the letters, then the FNC1 separator and a switch back to C for (21).
    EXPECT_EQ(values128(bcGS1Code128, "(01)04012345678901(10)ABC(21)123456"),
              (V{kStartC, kFNC1, 1, 4, 1, 23, 45, 67, 89, 1, 10, kCodeB, B('A'), B('B'), B('C'), kFNC1, kCodeC, 21,
                 12, 34, 56}));
    // Text keeps the element notation as typed. Only the drawn symbol uses the converted string.
    EXPECT_EQ(encode(bcGS1Code128, "(10)ab").text, QStringLiteral("(10)ab"));
    EXPECT_EQ(encodeError(bcGS1Code128, "(20)12X"), "Exception: Invalid Barcode");
    EXPECT_EQ(encodeError(bcGS1Code128, QStringLiteral("(99)") + QString(91, u'A')), "Exception: Invalid Barcode");
    // Every text that GS1ToCode128 turns into an empty string is reported as an invalid barcode.
    EXPECT_EQ(encodeError(bcGS1Code128, ""), "Exception: Invalid Barcode");
    EXPECT_EQ(encodeError(bcGS1Code128, "(01)1234567890123(10)AB"), "Exception: Invalid Barcode");
}

TEST(LinearSymbolRepeat, EveryEncoderIsStableWhenRunAgain)
{
    // Callers measure, then draw: the second encode must see what the first wrote.
    const std::pair<TzdBarcodeType, const char*> cases[] = {
        {bcCode_2_5_interleaved, "12345"}, {bcCodeEAN13, "400638133393"}, {bcCodeEAN8, "5512345"},
        {bcCodeUPC_A, "03600029145"},      {bcCodeUPC_E0, "123456"},      {bcCodeUPC_E1, "42526"},
        {bcCodeUPC_Supp5, "52495"},        {bcCodeUPC_Supp2, "7"},        {bcCodeEAN128, "123456"},
        {bcCodeMSI, "12345"},              {bcCode39Extended, "abc"},     {bcCode93Extended, "x"},
    };
    // Each symbol is encoded twice with the check flag on. The second run must accept the text the
    // first wrote back, such as an EAN-13 that now carries its own check digit, and produce the
    // same modules and text.
    for (const auto& [typ, text] : cases) {
        LinearSymbol s = symbol(typ, QLatin1StringView(text), true);
        const QString first = s.MakeModuleString();
        const QString firstText = s.Text;
        EXPECT_EQ(s.MakeModuleString(), first) << TzdBarcodeTypeNames[typ];
        EXPECT_EQ(s.Text, firstText) << TzdBarcodeTypeNames[typ];
    }
}
