/*
 * Shared helpers of the report library. They cover tolerant rectangle overlap, a CRC-32 of a whole
 * stream, hex and decimal text conversion, text splitting, page-range expansion, quote-aware
 * bracket extraction, message boxes, temporary files and program paths, and link checks. Each
 * function stands alone: none keeps state between calls except through the streams and lists
 * passed in. The message boxes take their captions from the resource store returned by
 * zdGetResources.
 */
#include "zdUtils.h"

#include "Application.h"
#include "Exceptions.h"
#include "Files.h"
#include "Services.h"
#include "FormatSettings.h"
#include "Streams.h"
#include "StringList.h"
#include "SysUtils.h"
#include "zdRes.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <zlib.h>

namespace {

// Edges closer than this do not count as overlapping, so rectangles that only touch stay apart: X1
// = 10 and other.X = 9.99995 gives no overlap in X.
constexpr long double kUtilsGeometryTolerance = 0.0001L;
// Page numbers one page-range text may list before its ranges are cut to
// the pages the report has.
constexpr int kMaxPageNumbers = 100000;

} // namespace

TzdExtRect zdExtRect(long double left, long double top, long double right, long double bottom)
{
    return TzdExtRect{left, top, right, bottom};
}

TzdExtPoint zdExtPoint(long double x, long double y)
{
    return TzdExtPoint{x, y};
}

TzdRectArea TzdRectArea::CreateBounds(long double x, long double y, long double x1, long double y1)
{
    TzdRectArea area;
    area.X = x;
    area.Y = y;
    area.X1 = x1;
    area.Y1 = y1;
    return area;
}

bool TzdRectArea::OverlapsX(const TzdRectArea& other) const
{
    return other.X < X1 - kUtilsGeometryTolerance && other.X1 > X + kUtilsGeometryTolerance;
}

bool TzdRectArea::OverlapsY(const TzdRectArea& other) const
{
    return other.Y < Y1 - kUtilsGeometryTolerance && other.Y1 > Y + kUtilsGeometryTolerance;
}

TzdRectArea* TzdRectArea::CommonXRange(const TzdRectArea& other) const
{
    if (!OverlapsX(other))
        return nullptr;
    // The caller owns the returned area; only X and X1 are set, and Y and Y1 keep their zero
    // defaults.
    auto* area = new TzdRectArea;
    area->X = std::max(X, other.X);
    area->X1 = std::min(X1, other.X1);
    return area;
}

quint32 zdStreamCRC32(plat::TStream& stream)
{
    // The checksum always covers the stream from byte 0, whatever the current position; that
    // position is put back afterwards.
    const qint64 keep = stream.Position();
    stream.SetPosition(0);
    uLong crc = crc32(0L, Z_NULL, 0);
    char buffer[65536];
    for (;;) {
        const qint64 got = stream.Read(buffer, sizeof buffer);
        if (got <= 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(got));
    }
    stream.SetPosition(keep);
    return static_cast<quint32>(crc);
}

QString zdStreamToHex(const plat::TMemoryStream& stream)
{
    return QString::fromLatin1(stream.bytes().toHex().toUpper());
}

void zdHexToStream(const QString& hex, plat::TStream& stream)
{
    // An odd trailing character is ignored: "0A1" gives the single byte 0x0A. The bytes are
    // written from position 0.
    const qsizetype count = hex.size() / 2;
    QByteArray bytes(count, '\0');
    for (qsizetype i = 0; i < count; ++i) {
        const int hi = plat::HexDigitValue(hex[2 * i]);
        const int lo = plat::HexDigitValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            throw plat::EConvertError(QStringLiteral("'%1' is not a valid integer value")
                                          .arg(QStringLiteral("$") + hex.mid(2 * i, 2)));
        bytes[i] = static_cast<char>(hi * 16 + lo);
    }
    stream.SetPosition(0);
    stream.WriteBuffer(bytes.constData(), bytes.size());
}

namespace {

// Short plain decimals ("-12", "37.5", "0,25"), the bulk of what files
// hold: digits over a power of ten in exact integers, divided once, which is
// the correctly rounded value a full parse gives. Anything else is left to it.
bool parseShortDecimal(const QString& text, long double& value)
{
    // With 15 whole and 4 fraction digits there are at most 19 digits, which still fit in quint64,
    // so the sum below is exact.
    constexpr int kMaxWholeDigits = 15;
    constexpr int kMaxFractionDigits = 4;
    static constexpr long double kPowers[] = {1.0L, 10.0L, 100.0L, 1000.0L, 10000.0L};
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = n > 0 && text[0] == u'-';
    if (negative)
        ++i;
    quint64 digits = 0;
    int whole = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++whole)
        digits = digits * 10 + (text[i].unicode() - u'0');
    // A text with no whole digit, such as ".5", "-" or "", goes to the full parse.
    if (whole == 0 || whole > kMaxWholeDigits)
        return false;
    int fraction = 0;
    if (i < n && (text[i] == u'.' || text[i] == u',')) {
        for (++i; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++fraction)
            digits = digits * 10 + (text[i].unicode() - u'0');
        // "5." (no fraction digit) or "1.23456" (five of them) also go to the full parse.
        if (fraction == 0 || fraction > kMaxFractionDigits)
            return false;
    }
    if (i != n)
        return false;
    // "37.5" gives digits 375 and fraction 1, so 375 / 10 = 37.5; "-0,25" gives 25 / 100, negated.
    const long double magnitude = static_cast<long double>(digits) / kPowers[fraction];
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

long double zdParseFloat(const QString& text)
{
    long double quick = 0;
    if (parseShortDecimal(text, quick))
        return quick;
    // Spaces are dropped and both '.' and ',' become the locale's separator, so "1 234,5" parses
    // as 1234.5 in any locale.
    const QChar separator = plat::FormatSettings().DecimalSeparator;
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (c == u' ')
            continue;
        s += (c == u',' || c == u'.') ? separator : c;
    }
    return plat::StrToFloat(s);
}

QString zdFloatToDisplayStr(long double value)
{
    // Whole values print without decimals (3 gives "3"); others get two decimals (3.14159 gives
    // "3.14").
    if (value == std::trunc(value))
        return plat::FloatToStr(value);
    return plat::Format(QStringLiteral("%2.2f"), {value});
}

QString zdFloatToFixedStr(int digits, QChar separator, long double value)
{
    plat::TFormatSettings settings = plat::FormatSettings();
    settings.DecimalSeparator = separator;
    return plat::FloatToStrF(value, plat::ffFixed, 18, digits, settings);
}

QString zdReplaceChar(const QString& text, QChar from, QChar to)
{
    QString result = text;
    result.replace(from, to);
    return result;
}

QString zdSlashToBackslash(const QString& path)
{
    return zdReplaceChar(path, u'/', u'\\');
}

void zdSplitString(const QString& text, plat::TStrings& list, QChar separator)
{
    list.Clear();
    qsizetype start = 0;
    // Consecutive separators give empty pieces, but a trailing one adds none: "a,,b" gives a, "",
    // b, while "a," gives only a. Empty text gives an empty list.
    while (start < text.size()) {
        qsizetype at = text.indexOf(separator, start);
        if (at < 0)
            at = text.size();
        list.Add(text.mid(start, at - start));
        start = at + 1;
    }
}

void zdSplitValues(plat::TStrings& list, const QString& text, QChar separator)
{
    list.Clear();
    if (text.isEmpty() || text == QString(separator))
        return;
    qsizetype start = 0; // 0-based piece start
    const qsizetype len = text.size();
    for (qsizetype i = 0; i < len; ++i) {
        if (text[i] == separator) {
            // A separator right after the last piece's start is skipped without moving start.
            if (i > start) {
                list.Add(text.mid(start, i - start));
                start = i + 1;
            }
        } else if (i == len - 1 && list.Count() > 0) {
            list.Add(text.mid(start));
        }
    }
}

void zdParsePageNumbers(const QString& text, plat::TStrings& list, int pageCount)
{
    list.Clear();
    QString s = text;
    s.remove(u' ');
    // An open range "3-" becomes "3-<pageCount>".
    if (s.endsWith(u'-'))
        s += QString::number(pageCount);
    const QStringList pieces = s.split(u',', Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        // The search starts at 1, so a leading '-' is a sign: "-5" is one number, not a range.
        const qsizetype dash = piece.indexOf(u'-', 1);
        if (dash < 0) {
            list.Add(QString::number(plat::StrToInt(piece)));
            continue;
        }
        int first = plat::StrToInt(piece.left(dash));
        int last = plat::StrToInt(piece.mid(dash + 1));
        // A typing slip such as 1-999999999, -999999999-3 or many ranges of
        // thousands must not fill memory: once the list would grow huge, a
        // range ends at the last page and starts at the first (numbers
        // outside the pages select nothing); one that names no page keeps
        // its first number.
        if (first <= last && qint64(last) - first + list.Count() > kMaxPageNumbers) {
            // With pageCount 10, "1-999999999" becomes 1..10, and "-999999999-3" becomes 1..3.
            last = std::max(first, std::min(last, pageCount));
            first = std::max(first, std::min(1, last));
        }
        // The counter is 64-bit, so a last number of INT_MAX cannot overflow it. A range with
        // first > last adds nothing.
        for (qint64 n = first; n <= last; ++n)
            list.Add(QString::number(n));
    }
}

QString zdExtractBracketedW(const QString& text, const QString& open, const QString& close,
                            int& startPos, int& endPos)
{
    endPos = startPos;
    int depth = 0;
    bool inDouble = false;
    bool inSingle = false;
    const int len = static_cast<int>(text.size());
    int i = startPos;
    // startPos must point at the opening marker. Otherwise depth is still 0 after the first
    // character, the loop stops at once, the result is empty and endPos stays startPos.
    while (i >= 1 && i <= len) {
        const QStringView at = QStringView(text).sliced(i - 1);
        // Markers inside single or double quotes do not change the depth.
        if (!inDouble && !inSingle) {
            if (at.startsWith(open)) {
                if (depth == 0)
                    startPos = i;
                ++depth;
            } else if (at.startsWith(close)) {
                --depth;
            }
        }
        const QChar c = text[i - 1];
        if (c == u'"' && !inSingle)
            inDouble = !inDouble;
        else if (c == u'\'' && !inDouble)
            inSingle = !inSingle;
        if (depth == 0)
            break;
        ++i;
    }
    const int from = startPos + static_cast<int>(open.size());
    // For "a[b[c]]d" with "[" and "]" and startPos 2, the loop stops at i = 7, giving "b[c]" and
    // endPos 7. An unclosed bracket returns the rest of the text, with endPos at its end.
    const QString result = text.mid(from - 1, std::max(0, i - from));
    if (i != startPos)
        endPos = std::min(len, i + static_cast<int>(close.size()) - 1);
    return result;
}

QString zdExtractBracketed(const QString& text, const QString& open, const QString& close,
                           int& startPos, int& endPos)
{
    return zdExtractBracketedW(text, open, close, startPos, endPos);
}

void zdErrorMessage(const QString& msg)
{
    plat::Application().MessageBox(msg, zdGetResources()->GetText(QStringLiteral("mbError")),
                                   plat::MB_OK | plat::MB_ICONERROR);
}

int zdConfirmMessage(const QString& msg, unsigned buttons)
{
    // The question icon is added to whatever buttons the caller passes; the pressed button's ID
    // comes back unchanged.
    return plat::Application().MessageBox(msg, zdGetResources()->GetText(QStringLiteral("mbConfirm")),
                                          buttons | plat::MB_ICONQUESTION);
}

void zdInfoMessage(const QString& msg)
{
    plat::Application().MessageBox(msg, zdGetResources()->GetText(QStringLiteral("mbInfo")),
                                   plat::MB_OK | plat::MB_ICONINFORMATION);
}

QString zdGetTempDir()
{
    return plat::TempFolder();
}

QString zdGetTempFileName()
{
    return plat::GetTempFileName(QStringLiteral("fr"));
}

QString zdCreateTempFileIn(const QString& folder)
{
    // An empty folder is passed on as an empty string instead of getting a trailing delimiter.
    return plat::GetTempFileName(QStringLiteral("fr"),
                                 folder.isEmpty() ? QString() : plat::IncludeTrailingPathDelimiter(folder));
}

QString zdGetModuleFileName()
{
    // This relies on the /proc file system; where the link is absent, canonicalFilePath returns an
    // empty string.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString zdGetModuleFolder()
{
    return plat::ProgramFolder();
}

namespace zd {

bool isWebOrMailAddress(const QString& value)
{
    const QString scheme = QUrl(value.trimmed()).scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

bool isOpenableURL(const QString& value)
{
    // StrictMode rejects malformed addresses that the lenient parse above still accepts.
    return isWebOrMailAddress(value) && QUrl(value.trimmed(), QUrl::StrictMode).isValid();
}

void writeFileAtomically(const QString& fileName, const std::function<void(plat::TStream&)>& write)
{
    plat::TSaveFileStream stream(fileName);
    write(stream); // on failure the stream discards what it took
    // Commit runs only after write returns; an exception thrown by write skips it and propagates.
    stream.Commit();
}

} // namespace zd
