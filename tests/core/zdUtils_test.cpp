/*
 * Exercises the zdUtils helpers in groups: stream checksums and hex conversion, float parsing and
 * formatting under a switched decimal separator, and splitting of strings, values and page ranges.
 * Further groups cover bracket extraction, rectangle overlap with tolerance, temporary files,
 * atomic file writes, and the three message boxes routed through scripted services. The float
 * tests change the process-wide format settings, so they restore them before ending, either
 * through the DecimalComma guard or by copying the saved settings back by hand. Otherwise the
 * tests share no state; each builds its own streams, lists and temporary folders.
 */
#include "zdUtils.h"

#include "Exceptions.h"
#include "Files.h"
#include "ScriptedServices.h"
#include "FormatSettings.h"
#include "Streams.h"
#include "StringList.h"
#include "SysUtils.h"

#include <QDir>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Copies a TStrings into a QStringList so a whole list can be compared with EXPECT_EQ in one step
// and printed on failure; an empty list gives an empty QStringList.
QStringList linesOf(const plat::TStrings& list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.Strings(i);
    return out;
}

// Sets the decimal separator for one test and puts it back.
class DecimalComma {
public:
    // Copies the complete current settings before changing the separator, so the destructor
    // restores every field, not only the separator, even when the test body leaves early.
    DecimalComma() : m_keep(plat::FormatSettings()) { plat::FormatSettings().DecimalSeparator = u','; }
    ~DecimalComma() { plat::FormatSettings() = m_keep; }

private:
    // The settings as they were at construction, written back whole by the destructor.
    plat::TFormatSettings m_keep;
};

} // namespace

TEST(zdStreamCRC32, StandardCheckValueAndPositionKept)
{
    plat::TMemoryStream stream(QByteArray("123456789"));
    // The stream starts at position 4, yet the expected value is the well-known CRC-32 check value
    // of all nine bytes "123456789", so the checksum reads from the start and the next line shows
    // the position is put back afterwards.
    stream.SetPosition(4);
    EXPECT_EQ(zdStreamCRC32(stream), 0xCBF43926u);
    EXPECT_EQ(stream.Position(), 4);
    // An empty stream yields 0.
    plat::TMemoryStream empty;
    EXPECT_EQ(zdStreamCRC32(empty), 0u);
}

TEST(zdHex, StreamToHexAndBack)
{
    plat::TMemoryStream stream(QByteArray("\x00\xab\x10\xff", 4));
    EXPECT_EQ(zdStreamToHex(stream), "00AB10FF");
    // Decoding takes whole hex pairs: the nine characters give four bytes, the trailing 'x' past
    // the last pair is ignored, and lowercase and uppercase digits both read.
    plat::TMemoryStream back;
    zdHexToStream(QStringLiteral("00ab10FFx"), back); // half the length: 4 bytes
    EXPECT_EQ(back.bytes(), QByteArray("\x00\xab\x10\xff", 4));
    // A pair containing a non-hex character raises EConvertError instead of being skipped.
    EXPECT_THROW(zdHexToStream(QStringLiteral("0G"), back), plat::EConvertError);
}

TEST(zdParseFloat, AcceptsCommaOrPointAndBlanks)
{
    DecimalComma comma;
    // With the comma as separator, the blank in "1 234,5" is dropped and a point is still
    // accepted, so both texts give 1234.5, while a stray letter raises EConvertError.
    EXPECT_DOUBLE_EQ(static_cast<double>(zdParseFloat(QStringLiteral("1 234,5"))), 1234.5);
    EXPECT_DOUBLE_EQ(static_cast<double>(zdParseFloat(QStringLiteral("1234.5"))), 1234.5);
    EXPECT_THROW(zdParseFloat(QStringLiteral("12a")), plat::EConvertError);
}

TEST(zdParseFloat, ShortDecimalsReadAsTheFullParseReadsThem)
{
    // Short decimals take a quicker road; it must land on the very same
    // long double, sign of zero included, under either separator.
    const char* const texts[] = {"0", "-0", "7", "-12", "37.5", "0.1", "0.0001", "-0.0003", "18.8976",
                                 "123456789012345", "999999999999999.9999", "-999999999999999.9999",
                                 "2.675", "1122.5196", "0.3333"};
    // Runs the whole table once with a point and once with a comma as the global separator, so the
    // quick road is checked under both settings.
    for (bool comma : {false, true}) {
        plat::TFormatSettings settings = plat::FormatSettings();
        settings.DecimalSeparator = comma ? u',' : u'.';
        // Saved apart from settings, which is a modified copy, so the global can be put back at
        // the end of each pass.
        const plat::TFormatSettings keep = plat::FormatSettings();
        plat::FormatSettings() = settings;
        for (const char* t : texts) {
            QString text = QString::fromLatin1(t);
            // The reference text gets the active separator in place of the point; the replace
            // works on a copy, so text still holds the point for the comma branch below.
            const long double full = plat::StrToFloat(QString(text).replace(u'.', settings.DecimalSeparator), settings);
            if (comma)
                text.replace(u'.', u',');
            const long double quick = zdParseFloat(text);
            // Comparing long doubles with EXPECT_EQ cannot tell 0 from -0, so the sign bit is
            // compared separately; this is what catches "-0" read as plain zero.
            EXPECT_EQ(quick, full) << t;
            EXPECT_EQ(std::signbit(quick), std::signbit(full)) << t;
        }
        // Puts the global settings back before the next pass and before later tests run.
        plat::FormatSettings() = keep;
    }
}

TEST(zdFloatTexts, DisplayAndFixed)
{
    DecimalComma comma;
    // zdFloatToDisplayStr shows a whole number with no decimals but a fractional one with two
    // places and the current comma. zdFloatToFixedStr takes its separator and digit count as
    // arguments, ignoring the global comma, and 2.4 with zero digits gives "2".
    EXPECT_EQ(zdFloatToDisplayStr(2), "2");
    EXPECT_EQ(zdFloatToDisplayStr(2.5), "2,50");
    EXPECT_EQ(zdFloatToFixedStr(3, u'.', 1234.5), "1234.500");
    EXPECT_EQ(zdFloatToFixedStr(0, u'.', 2.4), "2");
}

TEST(zdSplit, StringsValuesAndPageNumbers)
{
    // One list is reused by every case; each call must clear it first, or pieces from earlier
    // cases would show up in later comparisons.
    plat::TStringList list;
    struct SplitCase {
        QString text;
        QStringList pieces;
    };
    // zdSplitString keeps empty pieces between separators and before the first one but drops a
    // single trailing empty piece: "a," gives only "a", while ",a" gives "" and "a".
    for (const SplitCase& c : {SplitCase{"a,,b", {"a", "", "b"}}, SplitCase{"a,", {"a"}}, SplitCase{"", {}},
                               SplitCase{",a", {"", "a"}}}) {
        zdSplitString(c.text, list, u',');
        EXPECT_EQ(linesOf(list), c.pieces) << c.text.toStdString();
    }
    // zdSplitValues takes the list first; text without a separator, such as "a", yields nothing,
    // and ";" alone yields nothing either.
    for (const SplitCase& c : {SplitCase{"a;b", {"a", "b"}}, SplitCase{"a", {}}, SplitCase{";", {}},
                               SplitCase{"a;b;c", {"a", "b", "c"}}, SplitCase{"", {}}}) {
        zdSplitValues(list, c.text, u';');
        EXPECT_EQ(linesOf(list), c.pieces) << c.text.toStdString();
    }
    // Page numbers are clamped to the page count 5: "3-" runs to 5, a reversed range is empty, an
    // upper bound past the end stops at 5, a range starting below 1 starts at 1, and blanks are
    // trimmed. The full int range still gives 1 to 5 without overflow, and a lone negative number
    // is kept as written.
    for (const SplitCase& c : {SplitCase{"1,3,5-7", {"1", "3", "5", "6", "7"}}, SplitCase{"3-", {"3", "4", "5"}},
                               SplitCase{"5-3", {}}, SplitCase{" 2 , 4 ", {"2", "4"}},
                               SplitCase{"4-999999999", {"4", "5"}}, SplitCase{"-999999999-2", {"1", "2"}},
                               SplitCase{"-2147483648-2147483647", {"1", "2", "3", "4", "5"}},
                               SplitCase{"-2147483648", {"-2147483648"}}}) {
        zdParsePageNumbers(c.text, list, 5);
        EXPECT_EQ(linesOf(list), c.pieces) << c.text.toStdString();
    }
    // Many long ranges: once the list is long, each takes only the pages
    // the report has.
    zdParsePageNumbers(QStringLiteral("1-60000,").repeated(200), list, 5);
    // The first range yields all 60000 entries, then each of the other 199 is cut to the 5 report
    // pages: 60000 + 199 * 5 = 60995 entries, the last being "5".
    EXPECT_EQ(list.Count(), 60000 + 199 * 5);
    EXPECT_EQ(list.Strings(list.Count() - 1), QStringLiteral("5"));
    // A non-numeric item after a valid one raises EConvertError.
    EXPECT_THROW(zdParsePageNumbers(QStringLiteral("1,x"), list, 5), plat::EConvertError);
}

TEST(zdExtractBracketed, MatchingCloseOutsideQuotes)
{
    // Positions are 1-based: start 1 is the opening '[', and end returns as the position of the
    // matching ']', 7 in this seven-character text, with the nested pair skipped.
    int start = 1;
    int end = 0;
    EXPECT_EQ(zdExtractBracketed(QStringLiteral("[a[b]c]"), "[", "]", start, end), "a[b]c");
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 7);

    start = 3;
    // The W variant passes over ']' inside single or double quotes, so the close at position 15 is
    // the match.
    EXPECT_EQ(zdExtractBracketedW(QStringLiteral("x [a ']' \"]\" b] y"), "[", "]", start, end), "a ']' \"]\" b");
    EXPECT_EQ(end, 15);

    start = 2; // no Open there: nothing, EndPos stays at StartPos
    EXPECT_EQ(zdExtractBracketed(QStringLiteral("[a]"), "[", "]", start, end), "");
    EXPECT_EQ(end, 2);

    start = 1; // never closed: the rest, within the text
    EXPECT_EQ(zdExtractBracketed(QStringLiteral("[ab"), "[", "]", start, end), "ab");
    // Only a bound is checked here: end may not run past the text's length of 3.
    EXPECT_LE(end, 3);
}

TEST(TzdRectArea, OverlapWithTolerance)
{
    const TzdRectArea a = TzdRectArea::CreateBounds(0, 0, 10, 10);
    // A right edge of 10 overlaps a start of 9.9 by 0.1, but a start 0.00005 past it does not
    // count, and in Y an overlap of only 0.00005 is not counted either.
    EXPECT_TRUE(a.OverlapsX(TzdRectArea::CreateBounds(9.9, 0, 20, 1)));
    EXPECT_FALSE(a.OverlapsX(TzdRectArea::CreateBounds(10.00005L, 0, 20, 1)));
    EXPECT_FALSE(a.OverlapsY(TzdRectArea::CreateBounds(0, -5, 1, 0.00005L)));
    // CommonXRange returns a new object the caller owns, hence the unique_ptr; it holds the shared
    // X span 5 to 10 with Y left at zero, and it is nullptr when the X spans do not meet.
    std::unique_ptr<TzdRectArea> common(a.CommonXRange(TzdRectArea::CreateBounds(5, 3, 15, 4)));
    ASSERT_TRUE(common);
    EXPECT_EQ(common->X, 5);
    EXPECT_EQ(common->X1, 10);
    EXPECT_EQ(common->Y, 0);
    EXPECT_EQ(common->Y1, 0);
    EXPECT_EQ(a.CommonXRange(TzdRectArea::CreateBounds(11, 0, 12, 1)), nullptr);
}

TEST(zdTempFiles, UniqueFilesWithThePrefix)
{
    QTemporaryDir dir;
    // Two calls in the same folder must give different names, each already created on disk and
    // starting with "fr".
    const QString a = zdCreateTempFileIn(dir.path());
    const QString b = zdCreateTempFileIn(dir.path());
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith("fr"));
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_TRUE(a.startsWith(dir.path()));
    // Folder helpers return paths ending in a slash, so a file name can be appended directly.
    EXPECT_TRUE(zdGetTempDir().endsWith(u'/'));
    EXPECT_TRUE(zdGetModuleFolder().endsWith(u'/'));
    EXPECT_TRUE(zdGetModuleFileName().startsWith(zdGetModuleFolder()));
    const QString temp = zdGetTempFileName();
    EXPECT_TRUE(QFile::exists(temp));
    // This file was not created through dir, so the test removes it itself.
    QFile::remove(temp);
}

TEST(zdWriteFileAtomically, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("report.zd3");
    // The callback receives the target stream; a normal return commits its bytes to the file.
    zd::writeFileAtomically(name, [](plat::TStream& s) { s.writeBytes("good"); });
    EXPECT_EQ(plat::readFileBytes(name), "good");
    // A callback that writes and then throws must leave the earlier content in place and let its
    // exception through unchanged.
    EXPECT_THROW(zd::writeFileAtomically(name,
                                         [](plat::TStream& s) {
                                             s.writeBytes("half");
                                             throw plat::EWriteError(QStringLiteral("Stream write error"));
                                         }),
                 plat::EWriteError);
    EXPECT_EQ(plat::readFileBytes(name), "good");
    // Exactly one file remains, hidden ones counted, so no leftover from the failed attempt sits
    // beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // A missing parent folder is reported as EFCreateError.
    EXPECT_THROW(zd::writeFileAtomically(dir.filePath("no/such/folder/x"), [](plat::TStream&) {}),
                 plat::EFCreateError);
}

TEST(zdMessages, CaptionsAndIconsOfTheThreeBoxes)
{
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    // Answers are queued in call order: IDOK for the error box, IDNO for the confirmation, IDOK
    // for the info box; the confirmation returns its queued answer.
    ui.AnswerMessage(plat::IDOK);
    ui.AnswerMessage(plat::IDNO);
    ui.AnswerMessage(plat::IDOK);
    zdErrorMessage(QStringLiteral("broken"));
    EXPECT_EQ(zdConfirmMessage(QStringLiteral("sure?"), plat::MB_YESNO), plat::IDNO);
    zdInfoMessage(QStringLiteral("done"));
    // Each box is recorded with caption, text and flags; the helpers add their icon flag to the
    // given buttons and use fixed captions.
    const auto calls = ui.CallsOf("MessageBox");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].caption, QStringLiteral("Chyba"));
    EXPECT_EQ(calls[0].text, "broken");
    EXPECT_EQ(calls[0].flags, plat::MB_OK | plat::MB_ICONERROR);
    EXPECT_EQ(calls[1].caption, QStringLiteral("Potvrdit"));
    EXPECT_EQ(calls[1].flags, plat::MB_YESNO | plat::MB_ICONQUESTION);
    EXPECT_EQ(calls[2].caption, QStringLiteral("Informace"));
    EXPECT_EQ(calls[2].flags, plat::MB_OK | plat::MB_ICONINFORMATION);
    EXPECT_TRUE(ui.Unexpected().isEmpty());
}
