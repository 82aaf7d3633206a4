// Format, FormatFloat, FloatToStr(F), IntToHex and the text-to-number
// conversions, under the English and Czech presets.

#include "Exceptions.h"
#include "FormatSettings.h"
#include "RtlTestUtil.h"
#include "DateUtils.h"
#include "SysUtils.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

using namespace plat;


namespace {


// Turns a UTF-8 expectation into the Czech form: only '_' becomes U+00A0, the preset's thousand
// separator, so "1_234,50 Kč" compares as 1, no-break space, 234,50, an ordinary space, then Kč.
// Literal spaces, such as the one before the currency, stay ordinary spaces.
QString cs(const char* utf8)
{
    // Czech expectations are written with '_' for the no-break space.
    return QString::fromUtf8(utf8).replace(u'_', QChar(0x00A0));
}


// Keeps the process-wide settings as a test found them.
class WithSettings : public ::testing::Test {
protected:
    // Copies the process-wide settings before the test body runs. FormatSettings() is assignable,
    // so a test may replace them freely.
    void SetUp() override { m_saved = FormatSettings(); }
    // Writes the saved copy back, so a test that switched the process to the Czech preset does not
    // change how later tests format through the default overloads.
    void TearDown() override { FormatSettings() = m_saved; }

private:
    // The settings found at SetUp. They live only for one test.
    TFormatSettings m_saved;
};

} // namespace

// ---------------------------------------------------------------- FloatToStr

TEST(FloatToStr, GeneralFormWithFifteenDigits)
{
    // Each value is checked under both presets. The two expected texts differ only where a decimal
    // separator appears.
    struct Case { long double value; const char* en; const char* cs; };
    // The cases pin the general form: at most 15 significant digits, trailing zeros dropped, and
    // the exponent form once the integer part needs more than 15 digits or the value falls below
    // 0.0001. For example, 999999999999999.5 rounds up to sixteen digits and therefore prints as
    // 1E15.
    const std::vector<Case> cases = {
        {0, "0", "0"},
        {1, "1", "1"},
        {-1.5, "-1.5", "-1,5"},
        {0.1, "0.1", "0,1"},
        {0.1 + 0.2, "0.3", "0,3"},                       // noise beyond 15 digits is rounded away
        {1.0L / 3, "0.333333333333333", "0,333333333333333"},
        {2.0L / 3, "0.666666666666667", "0,666666666666667"},
        {100, "100", "100"},
        {123456789012345.0L, "123456789012345", "123456789012345"},
        {1e15L, "1E15", "1E15"},                          // more integer digits than the precision
        {1234567890123456.0L, "1.23456789012346E15", "1,23456789012346E15"},
        {0.0001L, "0.0001", "0,0001"},
        {0.00001L, "1E-5", "1E-5"},                       // below 0.0001 the exponent form
        {-1.5e-5L, "-1.5E-5", "-1,5E-5"},
        {1e100L, "1E100", "1E100"},
        {-0.0L, "0", "0"},
        {999999999999999.5L, "1E15", "1E15"},             // rounding carries into a new digit
    };
    // None of these expectations contains '_', so the Czech text is built with fromUtf8 and not
    // with cs().
    for (const Case& c : cases) {
        EXPECT_EQ(FloatToStr(c.value, kEn), QString::fromUtf8(c.en)) << c.en;
        EXPECT_EQ(FloatToStr(c.value, kCs), QString::fromUtf8(c.cs)) << c.cs;
    }
}

// NaN and the infinities print as fixed words, whatever the settings.
TEST(FloatToStr, NonFiniteValues)
{
    EXPECT_EQ(FloatToStr(std::numeric_limits<long double>::quiet_NaN(), kEn), u"NAN");
    EXPECT_EQ(FloatToStr(std::numeric_limits<long double>::infinity(), kEn), u"INF");
    EXPECT_EQ(FloatToStr(-std::numeric_limits<long double>::infinity(), kEn), u"-INF");
    // A picture does not apply to NaN: the same word comes out as from FloatToStr.
    EXPECT_EQ(FormatFloat(u"0.00"_qs, std::numeric_limits<long double>::quiet_NaN(), kEn), u"NAN");
}

// FloatToStrF takes a precision (significant digits) and a digits argument. Its meaning depends on
// the format: decimal places for fixed, number and currency, and the minimum exponent width for
// exponent and general.
TEST(FloatToStrF, EachFormat)
{
    // Worked case: 1234.5 as ffExponent with precision 4 and digits 2 keeps four significant
    // digits (1.235) and pads the exponent to two digits, giving 1.235E+03. With digits 0 the
    // exponent is unpadded, as in 1.23E-4.
    struct Case { long double value; TFloatFormat format; int precision; int digits; const char* en; const char* cs; };
    const std::vector<Case> cases = {
        {1234.5678L, ffFixed, 15, 2, "1234.57", "1234,57"},
        {1234.5678L, ffFixed, 6, 4, "1234.5700", "1234,5700"},   // precision rounds before the places are padded
        {-0.001L, ffFixed, 15, 2, "0.00", "0,00"},               // no sign on a value that shows as zero
        {1e20L, ffFixed, 15, 2, "1E20", "1E20"},                 // too large for fixed
        {1234567.891L, ffNumber, 15, 2, "1,234,567.89", "1_234_567,89"},
        {-1234567.891L, ffNumber, 15, 0, "-1,234,568", "-1_234_568"},
        {1234.5L, ffExponent, 4, 2, "1.235E+03", "1,235E+03"},
        {0.000123L, ffExponent, 3, 0, "1.23E-4", "1,23E-4"},
        {0, ffExponent, 3, 2, "0.00E+00", "0,00E+00"},
        {1e20L, ffGeneral, 15, 4, "1E0020", "1E0020"},
        {1234.5L, ffCurrency, 15, 2, "$1,234.50", "1_234,50 Kč"},
        {-1234.5L, ffCurrency, 15, 2, "($1,234.50)", "-1_234,50 Kč"},
        {0.5L, ffCurrency, 15, 0, "$1", "1 Kč"},
    };
    // The English text is compared as is. The Czech text goes through cs(), because number and
    // currency layouts use the no-break thousand separator.
    for (const Case& c : cases) {
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, kEn), QString::fromUtf8(c.en)) << c.en;
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, kCs), cs(c.cs)) << c.cs;
    }
}

// Walks every NegCurrFormat value 0..15 and every CurrencyFormat value 0..3 under the English
// symbol, with two decimals.
TEST(FloatToStrF, AllNegativeCurrencyLayouts)
{
    // Index i is the text for NegCurrFormat i. For example, layout 0 wraps the amount in
    // parentheses, giving ($1.00), and layout 3 puts the sign last, giving $1.00-.
    const char* expected[16] = {"($1.00)", "-$1.00", "$-1.00", "$1.00-", "(1.00$)", "-1.00$", "1.00-$", "1.00$-",
                                "-1.00 $", "-$ 1.00", "1.00 $-", "$ 1.00-", "$ -1.00", "1.00- $", "($ 1.00)", "(1.00 $)"};
    // A copy of the preset, so changing the layout fields cannot touch kEn itself.
    TFormatSettings fs = kEn;
    for (int layout = 0; layout < 16; ++layout) {
        // The loop variable is narrowed to quint8, the field's type. Values 0..15 fit.
        fs.NegCurrFormat = static_cast<quint8>(layout);
        EXPECT_EQ(FloatToStrF(-1, ffCurrency, 15, 2, fs), QString::fromLatin1(expected[layout])) << layout;
    }
    // The positive layouts are checked with NegCurrFormat still at 15 from the loop above. A
    // positive amount must not depend on it.
    const char* positive[4] = {"$1.00", "1.00$", "$ 1.00", "1.00 $"};
    for (int layout = 0; layout < 4; ++layout) {
        fs.CurrencyFormat = static_cast<quint8>(layout);
        EXPECT_EQ(FloatToStrF(1, ffCurrency, 15, 2, fs), QString::fromLatin1(positive[layout])) << layout;
    }
}

// CurrToStr keeps up to four decimals and never switches to the exponent form. Trailing zeros are
// dropped.
TEST(CurrToStr, FourDecimalsWithoutExponent)
{
    // This amount has 19 significant digits, more than FloatToStr's 15, and all of them are
    // printed.
    EXPECT_EQ(CurrToStr(123456789012345.6789L, kEn), u"123456789012345.6789");
    EXPECT_EQ(CurrToStr(-0.5L, kEn), u"-0.5");
    EXPECT_EQ(CurrToStr(1.25L, kCs), u"1,25");
    EXPECT_EQ(CurrToStr(0, kEn), u"0");
}

// ---------------------------------------------------------------- FormatFloat

TEST(FormatFloat, PictureTable)
{
    // A picture may hold up to three ';'-separated sections: positive, negative and zero. Quoted
    // text and a character in single quotes are copied literally.
    struct Case { const char* picture; long double value; const char* en; const char* cs; };
    const std::vector<Case> cases = {
        {"0.00", 1234.567L, "1234.57", "1234,57"},
        {"#,##0.00", 1234567.891L, "1,234,567.89", "1_234_567,89"},
        {"#,##0.00", -1234.5L, "-1,234.50", "-1_234,50"},
        {"#,##0", 0, "0", "0"},
        {"#,##0", 999, "999", "999"},
        {"#,##0", 1000, "1,000", "1_000"},
        {"0.00", 0.125L, "0.13", "0,13"},                  // halves round away from zero
        {"0", 2.5L, "3", "3"},
        {"0", -2.5L, "-3", "-3"},
        {"#.##", 0, "", ""},
        {"#.##", 0.5L, ".5", ",5"},
        {"0.##", 5, "5", "5"},                              // no separator without decimals
        {"0.##", 5.1L, "5.1", "5,1"},
        {"0.0#", 5, "5.0", "5,0"},
        {"00000", 42, "00042", "00042"},
        {"#", 123456, "123456", "123456"},                  // extra digits go to the first placeholder
        {"0-00", 12345, "123-45", "123-45"},
        {"0.00;(0.00)", -5, "(5.00)", "(5,00)"},
        {"0.00;(0.00)", 5, "5.00", "5,00"},
        {"0.00;(0.00);\"zero\"", 0, "zero", "zero"},
        {"0.00;(0.00);\"zero\"", 0.001L, "zero", "zero"},  // rounds to zero: the zero section
        {"0.00;;\"zero\"", -5, "-5.00", "-5,00"},          // empty section: the first one, with a sign
        {"0.00", -0.001L, "0.00", "0,00"},
        {"0.00E+00", 1234.5L, "1.23E+03", "1,23E+03"},
        {"0.00E-00", 1234.5L, "1.23E03", "1,23E03"},
        {"0.00e+0", 0.000123L, "1.23e-4", "1,23e-4"},
        {"##0.0E+0", 12345, "123.5E+2", "123,5E+2"},
        {"0.0E+00", 0, "0.0E+00", "0,0E+00"},
        {"\"Total: \"0.00", 5, "Total: 5.00", "Total: 5,00"},
        {"'#'0", 5, "#5", "#5"},
        {"0 Kč", 5, "5 Kč", "5 Kč"},
        {"\"$\"0.00", -5, "-$5.00", "-$5,00"},
        {"0.00", 1e20L, "1E20", "1E20"},                    // too large for a fixed picture
        {"", 1.5L, "1.5", "1,5"},
        {"0.000", 1e-10L, "0.000", "0,000"},
        {"#,##0.00 \"m\"", 1234.5L, "1,234.50 m", "1_234,50 m"},
    };
    // Each picture is checked under both presets. Only the separators change, and the Czech text
    // goes through cs() for the no-break thousands.
    for (const Case& c : cases) {
        const QString picture = QString::fromUtf8(c.picture);
        EXPECT_EQ(FormatFloat(picture, c.value, kEn), QString::fromUtf8(c.en)) << c.picture;
        EXPECT_EQ(FormatFloat(picture, c.value, kCs), cs(c.cs)) << c.picture;
    }
}

// With the fixture in place, the overloads without a settings argument are shown to follow
// whatever FormatSettings() holds at the time of the call.
TEST_F(WithSettings, FormatFloatReadsProcessSettings)
{
    // Replaces the process settings. TearDown restores them afterwards.
    FormatSettings() = kCs;
    EXPECT_EQ(FormatFloat(u"#,##0.00"_qs, 1234.5L), cs("1_234,50"));
    EXPECT_EQ(FloatToStr(2.5L), u"2,5");
    FormatSettings() = kEn;
    EXPECT_EQ(FormatFloat(u"#,##0.00"_qs, 1234.5L), u"1,234.50");
}

// ---------------------------------------------------------------- Format

TEST(Format, SpecifierTable)
{
    // Arguments are a vector of FormatArg built from plain values (int, qint64, double, text,
    // bool, characters). The cases show which kinds each specifier accepts.
    struct Case { const char* format; std::vector<FormatArg> args; const char* en; const char* cs; };
    const std::vector<Case> cases = {
        {"%d", {42}, "42", "42"},
        {"%5d|", {42}, "   42|", "   42|"},
        {"%-5d|", {42}, "42   |", "42   |"},
        {"%.5d", {-12}, "-00012", "-00012"},
        {"%d", {qint64(-9223372036854775807LL - 1)}, "-9223372036854775808", "-9223372036854775808"},
        {"%u", {-1}, "4294967295", "4294967295"},
        {"%x", {255}, "FF", "FF"},
        {"%.4x", {255}, "00FF", "00FF"},
        {"%x", {-1}, "FFFFFFFF", "FFFFFFFF"},
        {"%x", {qint64(-1)}, "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF"},
        {"%s", {"abc"}, "abc", "abc"},
        {"%.2s", {"abc"}, "ab", "ab"},
        {"%5s|%-5s|", {"ab", "cd"}, "   ab|cd   |", "   ab|cd   |"},
        {"%f", {1.5}, "1.50", "1,50"},
        {"%.3f", {2.0}, "2.000", "2,000"},
        {"%.0f", {2.5}, "3", "3"},
        {"%9.2f", {12.345}, "    12.35", "    12,35"},
        {"%e", {1234.5}, "1.23450000000000E+003", "1,23450000000000E+003"},
        {"%.3e", {1234.5}, "1.23E+003", "1,23E+003"},
        {"%g", {1234.5}, "1234.5", "1234,5"},
        {"%g", {1e20}, "1E020", "1E020"},
        {"%n", {1234567.891}, "1,234,567.89", "1_234_567,89"},
        {"%m", {1234.5}, "$1,234.50", "1_234,50 Kč"},
        {"%m", {-5.0}, "($5.00)", "-5,00 Kč"},
        {"%1:s %0:s", {"a", "b"}, "b a", "b a"},
        {"%1:s %s", {"a", "b", "c"}, "b c", "b c"},        // an index moves the argument pointer
        {"%*d|", {5, 42}, "   42|", "   42|"},
        {"%-*.*f|", {8, 2, 3.14159}, "3.14    |", "3,14    |"},
        {"100%% %d%%", {5}, "100% 5%", "100% 5%"},
        {"%d z %d", {3, 10}, "3 z 10", "3 z 10"},
        {"%D %S %X", {10, "x", 10}, "10 x A", "10 x A"},     // type letters in either case
        {"no specifiers", {}, "no specifiers", "no specifiers"},
        {"%s%s", {'a', u'\u010D'}, "a\u010D", "a\u010D"},      // characters are text
    };
    // Every format runs under both presets. Only %f, %e, %g, %n and %m output differs between
    // them.
    for (const Case& c : cases) {
        const QString format = QString::fromUtf8(c.format);
        EXPECT_EQ(Format(format, c.args, kEn), QString::fromUtf8(c.en)) << c.format;
        EXPECT_EQ(Format(format, c.args, kCs), cs(c.cs)) << c.format;
    }
}

// The initializer-list overload without settings reads the process settings. The first case holds
// no separator, so it passes under either preset.
TEST(Format, InitializerListUsesProcessSettings)
{
    EXPECT_EQ(Format(u"%s=%d"_qs, {u"n"_qs, 7}), u"n=7");
    int x = 0;
    // %p prints the pointer in hex with two digits per byte, so the expected length is 2 *
    // sizeof(void*). That is 16 characters on a 64-bit build.
    EXPECT_EQ(Format(u"%p"_qs, {static_cast<const void*>(&x)}).size(), qsizetype(sizeof(void*) * 2));
}

// Two error texts cover all failures. A type mismatch, a bad or incomplete specifier, or an
// oversized width says invalid or incompatible. Running out of arguments, including an explicit
// index past the end, says no argument.
TEST(Format, ErrorsCarryThePlatformMessages)
{
    struct Case { const char* format; std::vector<FormatArg> args; const char* message; };
    const std::vector<Case> cases = {
        {"%d", {"abc"}, "Format '%d' invalid or incompatible with argument"},
        {"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
        {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
        {"%s", {1}, "Format '%s' invalid or incompatible with argument"},
        {"%d", {true}, "Format '%d' invalid or incompatible with argument"},
        {"%s", {false}, "Format '%s' invalid or incompatible with argument"},
        {"%q", {1}, "Format '%q' invalid or incompatible with argument"},
        {"abc %", {1}, "Format 'abc %' invalid or incompatible with argument"},
        {"%5", {1}, "Format '%5' invalid or incompatible with argument"},
        {"%*d", {"x", 1}, "Format '%*d' invalid or incompatible with argument"},
        {"%99999999d", {1}, "Format '%99999999d' invalid or incompatible with argument"},
        {"%d %d", {1}, "No argument for format '%d %d'"},
        {"%d", {}, "No argument for format '%d'"},
        {"%2:d", {1, 2}, "No argument for format '%2:d'"},
    };
    // errorOf runs the call and yields its error text, which is compared with the expected
    // message, quoted format included.
    for (const Case& c : cases) {
        const QString format = QString::fromUtf8(c.format);
        EXPECT_EQ(errorOf([&] { Format(format, c.args, kEn); }), QString::fromUtf8(c.message)) << c.format;
    }
}

// A %n inside an argument is plain text and is copied unchanged; only the format itself is parsed.
TEST(Format, PrintfDirectivesAreNotInterpreted)
{
    // A user's format must never reach printf: %n and %ls are ours or errors.
    EXPECT_EQ(Format(u"%s"_qs, {u"%n%s%x"_qs}, kEn), u"%n%s%x");
    // The 'l' of %ls is not taken as a length modifier: the specifier as a whole is rejected with
    // the usual message.
    EXPECT_EQ(errorOf([] { Format(u"%ls"_qs, {u"a"_qs}, kEn); }),
              u"Format '%ls' invalid or incompatible with argument");
}

// ---------------------------------------------------------------- rounding

namespace {

// One line of data/rounding.expected: kind|format|value|text.
QString formatted(const QString& kind, const QString& format, double value)
{
    // P runs the format as a FormatFloat picture. F runs it as a Format string with the value as
    // its one argument. Any other kind is read as FloatToStrF.
    if (kind == u"P")
        return FormatFloat(format, value, kEn);
    if (kind == u"F")
        return Format(format, {value}, kEn);
    // For the FloatToStrF kind, the format column holds three words. For example, "fixed 15 2"
    // yields ffFixed, precision 15 and 2 digits. parts[1] and parts[2] must exist.
    const QStringList parts = format.split(u' ');
    // Any first word other than the three named ones falls through to ffGeneral.
    const TFloatFormat floatFormat = parts[0] == u"fixed"      ? ffFixed
                                     : parts[0] == u"number"   ? ffNumber
                                     : parts[0] == u"exponent" ? ffExponent
                                                               : ffGeneral;
    // The precision and digits words are parsed with toInt. A non-numeric word would quietly
    // become 0.
    return FloatToStrF(value, floatFormat, parts[1].toInt(), parts[2].toInt(), kEn);
}

} // namespace

// A value's decimal form rounds as a person reads it, halves away from
// zero (2.675 to two places is 2.68, not the 2.67 of its binary value), in
// pictures, Format and FloatToStrF alike: the table is Free Pascal's output
// over extended values (data/rounding.pas), the values here are doubles.
TEST(FloatRounding, HalvesOfTheDecimalFormRoundAwayFromZeroAsFreePascalPrintsThem)
{
    // SORVAMET_TEST_DATA is concatenated with the file name as adjacent string literals, so it
    // must expand to a string literal path.
    QFile file(QStringLiteral(SORVAMET_TEST_DATA "/rounding.expected"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    int cases = 0;
    // Text mode turns CRLF into '\n'. The empty piece after the final newline is skipped by the
    // isEmpty check.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QStringList f = QString::fromUtf8(line).split(u'|');
        ASSERT_EQ(f.size(), 4) << line.toStdString();
        // strtod gives the nearest double to the decimal in the file. That is why 2.675 reaches
        // the formatter slightly below its decimal value and must still round up.
        const double value = std::strtod(f[2].toLatin1().constData(), nullptr);
        EXPECT_EQ(formatted(f[0], f[1], value), f[3]) << line.toStdString();
        ++cases;
    }
    // Counting the lines makes a truncated or empty data file fail, instead of passing with fewer
    // checks.
    EXPECT_EQ(cases, 288);
}

// Values that are no double keep their own 18 digits: an extended third
// is not read as a shorter double's text.
TEST(FloatRounding, ExtendedValuesKeepTheirEighteenDigits)
{
    // Seventeen places of the long double 2/3 are all sixes ending in 7. The nearest double to 2/3
    // would round to ...66663 at seventeen places, so this catches a conversion that narrows to
    // double.
    EXPECT_EQ(FloatToStrF(2.0L / 3, ffFixed, 18, 17, kEn), u"0.66666666666666667");
    EXPECT_EQ(FormatFloat(u"0.00"_qs, 2.675L, kEn), u"2.68");
    EXPECT_EQ(FormatFloat(u"0.00"_qs, 2.67499999999999L, kEn), u"2.67");
}

// ---------------------------------------------------------------- integers

TEST(IntToStr, DecimalAndHex)
{
    // The minimum is written as -9223372036854775807LL - 1 because 9223372036854775808 does not
    // fit in a signed 64-bit literal.
    EXPECT_EQ(IntToStr(-9223372036854775807LL - 1), u"-9223372036854775808");
    EXPECT_EQ(IntToStr(0), u"0");
    EXPECT_EQ(IntToHex(255, 4), u"00FF");
    // The width is only a minimum: a negative int shows all 32 bits as unsigned hex, and a qint64
    // shows all 64.
    EXPECT_EQ(IntToHex(-1, 2), u"FFFFFFFF");
    EXPECT_EQ(IntToHex(qint64(-1), 2), u"FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(qint64(0xABC), 0), u"ABC");
    EXPECT_EQ(IntToHex(0xFFFFFFFFu, 0), u"FFFFFFFF");
    // A short is promoted to int, so short(-1) prints eight F's and not four.
    EXPECT_EQ(IntToHex(short(-1), 0), u"FFFFFFFF");
    EXPECT_EQ(IntToHex(~0ULL, 0), u"FFFFFFFFFFFFFFFF");
}

// Good texts accept leading spaces, a sign, and the hex prefixes $, 0x and x. Bad texts must fail
// without touching the target and must give the default through StrToIntDef.
TEST(StrToInt, GoodAndBadText)
{
    struct Good { const char* text; qint64 value; };
    const std::vector<Good> good = {
        {"123", 123}, {"  123", 123}, {"-123", -123}, {"+5", 5}, {"0", 0}, {"007", 7},
        {"$FF", 255}, {"$ff", 255}, {"0x1A", 26}, {"0X1a", 26}, {"x10", 16}, {"-$10", -16},
        {"$FFFFFFFF", -1}, {"$7FFFFFFF", 2147483647}, {"2147483647", 2147483647}, {"-2147483648", -2147483648LL},
    };
    for (const Good& g : good) {
        EXPECT_EQ(StrToInt(QString::fromLatin1(g.text)), g.value) << g.text;
        // "$FFFFFFFF" is the one text read differently by width: StrToInt gives -1, the bits as a
        // 32-bit int, while StrToInt64 gives 4294967295.
        EXPECT_EQ(StrToInt64(QString::fromLatin1(g.text)), g.text == std::string("$FFFFFFFF") ? 0xFFFFFFFFLL : g.value)
            << g.text;
    }
    // Leading spaces are accepted but a leading tab, trailing space or inner space is not. Values
    // one past either end of the int range are rejected.
    const std::vector<const char*> bad = {"", " ", "abc", "12 ", "1.5", "2147483648", "-2147483649", "$100000000",
                                          "$", "0x", "-", "1e3", "12a", "--1", "\t12", "1 2", "$G"};
    for (const char* b : bad) {
        // 77 is a sentinel: after a failed conversion it must still hold 77.
        int v = 77;
        EXPECT_FALSE(TryStrToInt(QString::fromLatin1(b), v)) << b;
        EXPECT_EQ(v, 77) << "a failed conversion leaves the target alone: " << b;
        EXPECT_EQ(StrToIntDef(QString::fromLatin1(b), -9), -9) << b;
    }
    EXPECT_EQ(errorOf([] { StrToInt(u"abc"_qs); }), u"'abc' is not a valid integer value");
    EXPECT_EQ(errorOf([] { StrToInt(u""_qs); }), u"'' is not a valid integer value");
}

// Covers both ends of the 64-bit range, where StrToInt would overflow.
TEST(StrToInt64, FullRange)
{
    EXPECT_EQ(StrToInt64(u"9223372036854775807"_qs), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToInt64(u"-9223372036854775808"_qs), std::numeric_limits<qint64>::min());
    // Sixteen hex digits wrap to the signed value, here -1. Seventeen digits are refused on the
    // line below.
    EXPECT_EQ(StrToInt64(u"$FFFFFFFFFFFFFFFF"_qs), -1);
    EXPECT_EQ(StrToInt64(u"4294967296"_qs), 4294967296LL);
    // One past the largest qint64 is refused, so the Def form returns its default.
    EXPECT_EQ(StrToInt64Def(u"9223372036854775808"_qs, 5), 5);
    EXPECT_EQ(StrToInt64Def(u"$10000000000000000"_qs, 5), 5);
    EXPECT_EQ(errorOf([] { StrToInt64(u"x"_qs); }), u"'x' is not a valid integer value");
}

// ---------------------------------------------------------------- floats

TEST(StrToFloat, GoodAndBadText)
{
    // Each value is given in both notations. The decimal separator must match the preset, while
    // the exponent letter and sign are the same in both.
    struct Good { const char* en; const char* cs; long double value; };
    const std::vector<Good> good = {
        {"1.5", "1,5", 1.5L}, {" 1.5 ", " 1,5 ", 1.5L}, {"-1.5e3", "-1,5e3", -1500.0L}, {"1E-2", "1E-2", 0.01L},
        {".5", ",5", 0.5L}, {"5.", "5,", 5.0L}, {"+7", "+7", 7.0L}, {"1e-400", "1e-400", 1e-400L},
        {"1e-5000", "1e-5000", 0.0L}, {"0.000", "0,000", 0.0L}, {"123456789012345678", "123456789012345678", 123456789012345678.0L},
    };
    for (const Good& g : good) {
        EXPECT_EQ(StrToFloat(QString::fromLatin1(g.en), kEn), g.value) << g.en;
        EXPECT_EQ(StrToFloat(QString::fromLatin1(g.cs), kCs), g.value) << g.cs;
    }
    // Each bad text is paired with the settings it fails under. "1.5" is fine for kEn but refused
    // by kCs, whose separator is ','.
    struct Bad { const char* text; const TFormatSettings* fs; };
    const std::vector<Bad> bad = {
        {"", &kEn}, {"  ", &kEn}, {"abc", &kEn}, {"1,5", &kEn}, {"1.5", &kCs}, {"1.5.3", &kEn}, {"1e", &kEn},
        {"e5", &kEn}, {"1 000", &kEn}, {"1e5000", &kEn}, {".", &kEn}, {"-", &kEn}, {"0x10", &kEn}, {"INF", &kEn},
        {"1e+", &kEn}, {"1.5x", &kEn}, {"1e400", &kEn}, {"-1e400", &kCs},
    };
    for (const Bad& b : bad) {
        // 3 is a sentinel that a refused text must leave in place.
        long double v = 3;
        EXPECT_FALSE(TryStrToFloat(QString::fromLatin1(b.text), v, *b.fs)) << b.text;
        EXPECT_EQ(v, 3) << b.text;
    }
    EXPECT_EQ(errorOf([] { StrToFloat(u"x"_qs, kEn); }), u"'x' is not a valid floating point value");
}

// The double overload refuses a value beyond the double range instead of storing an infinity.
TEST(StrToFloat, DoubleOverloadRejectsWhatDoesNotFit)
{
    double d = 0;
    EXPECT_TRUE(TryStrToFloat(u"1.5"_qs, d, kEn));
    EXPECT_EQ(d, 1.5);
    // The long double form also refuses 1e400 (it is in the bad list above), so both overloads
    // share the double's upper bound.
    EXPECT_FALSE(TryStrToFloat(u"1e400"_qs, d, kEn));
}

// Every conversion of text to a number or a date refuses a text whose value
// its type cannot hold, with the conversion error of any text that is no
// such value; a number too small for a float is zero, as on the platform.
TEST(TextConversions, AValueTheTypeCannotHoldIsRefused)
{
    // Each row names the conversion, its input and a lambda that runs it. The expected message is
    // built by inserting the text.
    const struct {
        const char* conversion;
        const char* text;
        std::function<void(const QString&)> convert;
        const char* message; // %1 is the text
    } cases[] = {
        {"StrToInt", "2147483648", [](const QString& t) { StrToInt(t); }, "'%1' is not a valid integer value"},
        {"StrToInt", "-2147483649", [](const QString& t) { StrToInt(t); }, "'%1' is not a valid integer value"},
        {"StrToInt64", "9223372036854775808", [](const QString& t) { StrToInt64(t); },
         "'%1' is not a valid integer value"},
        {"StrToInt64", "-99999999999999999999", [](const QString& t) { StrToInt64(t); },
         "'%1' is not a valid integer value"},
        {"StrToFloat", "1e400", [](const QString& t) { StrToFloat(t, kEn); }, "'%1' is not a valid floating point value"},
        {"StrToFloat", "-1e400", [](const QString& t) { StrToFloat(t, kEn); },
         "'%1' is not a valid floating point value"},
        {"StrToFloat", "1.7976931348623159e308", [](const QString& t) { StrToFloat(t, kEn); },
         "'%1' is not a valid floating point value"},
        {"StrToFloat", "1e5000", [](const QString& t) { StrToFloat(t, kEn); },
         "'%1' is not a valid floating point value"},
        {"StrToDate", "1.1.10000", [](const QString& t) { StrToDate(t, kCs); }, "'%1' is not a valid date"},
        {"StrToDate", "99999999999.1.2024", [](const QString& t) { StrToDate(t, kCs); }, "'%1' is not a valid date"},
        {"StrToTime", "99999999999:00", [](const QString& t) { StrToTime(t, kCs); }, "'%1' is not a valid time"},
        {"StrToTime", "24:00", [](const QString& t) { StrToTime(t, kCs); }, "'%1' is not a valid time"},
        {"StrToDateTime", "31.12.99999 10:00", [](const QString& t) { StrToDateTime(t, kCs); },
         "'%1' is not a valid date and time"},
        {"StrToDateTime", "1.1.2024 4294967296:00", [](const QString& t) { StrToDateTime(t, kCs); },
         "'%1' is not a valid date and time"},
    };
    // Each conversion is run through errorOf, and its message is compared with the template after
    // %1 is replaced by the input text.
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(errorOf([&] { c.convert(text); }), QString::fromLatin1(c.message).arg(text))
            << c.conversion << "('" << c.text << "')";
    }
    // The Try forms say false and leave the target alone.
    long double e = 3;
    double d = 3;
    EXPECT_FALSE(TryStrToFloat(u"1e400"_qs, e, kEn));
    EXPECT_FALSE(TryStrToFloat(u"-1e400"_qs, d, kEn));
    EXPECT_EQ(e, 3);
    EXPECT_EQ(d, 3);
    // The largest Double, and what rounds to it, still are numbers; what is
    // too small for a float is zero.
    EXPECT_EQ(static_cast<double>(StrToFloat(u"1.7976931348623157e308"_qs, kEn)), std::numeric_limits<double>::max());
    // 1.79769313486231580e308 lies below the midpoint between the largest double and the next
    // power of two, so it rounds down to the maximum. The refused 1.7976931348623159e308 lies
    // above that midpoint.
    EXPECT_TRUE(TryStrToFloat(u"1.79769313486231580e308"_qs, d, kEn));
    EXPECT_EQ(d, std::numeric_limits<double>::max());
    // 1e-400 is below the smallest double. After narrowing to double the test expects exactly
    // zero.
    EXPECT_EQ(static_cast<double>(StrToFloat(u"1e-400"_qs, kEn)), 0.0);
    EXPECT_EQ(StrToFloat(u"-1e-5000"_qs, kEn), 0.0L);
    // 4.9e-324 is the smallest subnormal double and must come back unchanged, not be flushed to
    // zero.
    EXPECT_EQ(StrToFloat(u"4.9e-324"_qs, kEn), 4.9e-324L);
}

// The text from FloatToStr must read back under the same settings as nearly the same value.
TEST(StrToFloat, RoundTripsFloatToStr)
{
    for (const long double v : {0.1L, -123.456L, 1e-10L, 6.02214076e23L, 1.0L / 7}) {
        for (const TFormatSettings* fs : {&kEn, &kCs}) {
            const long double back = StrToFloat(FloatToStr(v, *fs), *fs);
            // A relative tolerance of 1e-14 allows for FloatToStr's 15 digits. For example, 1/7
            // prints as 0.142857142857143, a relative error of about 1e-15.
            EXPECT_NEAR(static_cast<double>(back / v), 1.0, 1e-14) << static_cast<double>(v);
        }
    }
}

// ---------------------------------------------------------------- settings

TEST(FormatSettingsPresets, CzechAndEnglishValues)
{
    // This check backs the '_' convention of cs(): the Czech thousand separator is U+00A0.
    EXPECT_EQ(kCs.DecimalSeparator, u',');
    EXPECT_EQ(kCs.ThousandSeparator, QChar(0x00A0));
    EXPECT_EQ(kCs.DateSeparator, u'.');
    EXPECT_EQ(kCs.ShortDateFormat, u"d.M.yyyy");
    EXPECT_EQ(kCs.LongTimeFormat, u"H:mm:ss");
    EXPECT_EQ(kCs.LongDayNames[0], QString::fromUtf8("neděle"));
    EXPECT_EQ(kCs.LongMonthNames[11], u"prosinec");
    EXPECT_EQ(kCs.CurrencyString, QString::fromUtf8("Kč"));
    EXPECT_EQ(kEn.DecimalSeparator, u'.');
    EXPECT_EQ(kEn.ShortDateFormat, u"M/d/yyyy");
    EXPECT_EQ(kEn.ShortDayNames[6], u"Sat");
    EXPECT_EQ(kEn.LongMonthNames[0], u"January");
}

TEST(FormatSettingsPresets, LocalesMapToPresets)
{
    // A Czech QLocale must give the same date format and thousand separator as the built-in Czech
    // preset.
    const TFormatSettings fromCs = TFormatSettings::fromLocale(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    EXPECT_EQ(fromCs.ShortDateFormat, kCs.ShortDateFormat);
    EXPECT_EQ(fromCs.ThousandSeparator, kCs.ThousandSeparator);
    // A locale without a preset is filled in from QLocale: German gives ',' for decimals, '.'
    // between date parts and the German month names.
    const TFormatSettings fromDe = TFormatSettings::fromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(fromDe.DecimalSeparator, u',');
    EXPECT_EQ(fromDe.DateSeparator, u'.');
    EXPECT_EQ(fromDe.LongMonthNames[2], QString::fromUtf8("März"));
    // Time formats taken from a locale write minutes as "nn", while the Czech preset's
    // LongTimeFormat uses "mm".
    EXPECT_EQ(fromDe.ShortTimeFormat, u"hh:nn");
    EXPECT_EQ(fromDe.LongTimeFormat, u"hh:nn:ss");
    EXPECT_EQ(fromDe.ShortDateFormat, u"dd.MM.yyyy");
    EXPECT_EQ(fromDe.CurrencyString, QString::fromUtf8("€"));
}
