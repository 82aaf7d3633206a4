// Field values of the data packet: the texts the file holds for each field
// type, the values expressions see, the texts a program or a user gives,
// and the texts the grid and the reports display.

#include "DataPacket.h"

#include "DateUtils.h"
#include "Exceptions.h"
#include "SysUtils.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace plat {

namespace {

enum class Kind { Text, WideText, Integer, Int64, Boolean, Float, Currency, Bcd, Date, Time, DateTime };

// Any type not listed falls to Text, so its stored text is passed through without being parsed or
// checked.
Kind kindOf(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: return Kind::Integer;
    case ftLargeint: return Kind::Int64;
    case ftBoolean: return Kind::Boolean;
    case ftFloat: return Kind::Float;
    case ftCurrency: return Kind::Currency;
    case ftBCD: return Kind::Bcd;
    case ftDate: return Kind::Date;
    case ftTime: return Kind::Time;
    case ftDateTime:
    case ftTimeStamp: return Kind::DateTime;
    case ftWideString: return Kind::WideText;
    default: return Kind::Text;
    }
}

// ------------------------------------------------------------ reading texts

bool parseInteger(QStringView s, qint64& value)
{
    // The text is trimmed first, so " 42 " reads as 42. Empty text and numbers beyond the qint64
    // range give ok == false.
    bool ok = false;
    value = s.trimmed().toLongLong(&ok);
    return ok;
}

// Whether an integer fits its field's type.
bool fitsType(TFieldType type, qint64 n)
{
    // The range is checked against the exact type, not its Kind. "70000" is refused for ftSmallint
    // and "-1" for ftWord. ftLargeint and types not listed are bounded only by qint64.
    switch (type) {
    case ftSmallint: return n >= std::numeric_limits<qint16>::min() && n <= std::numeric_limits<qint16>::max();
    case ftWord: return n >= 0 && n <= std::numeric_limits<quint16>::max();
    case ftInteger:
    case ftAutoInc: return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
    default: return true;
    }
}

// A number with '.' or ',' as its decimal point, an optional sign and an
// exponent. Checked for every value of a data file as it opens, so it reads
// the characters itself rather than through a string copy.
bool parseNumber(QStringView s, double& value)
{
    s = s.trimmed();
    // std::from_chars takes no leading '+', so one is dropped here. "+-5" is refused because it
    // would otherwise pass as -5.
    if (s.startsWith(u'+')) {
        s = s.mid(1);
        if (s.startsWith(u'-'))
            return false;
    }
    // No terminator is needed because from_chars takes a range, so a 64-character text still fits
    // the stack buffer. Only longer texts use the heap string.
    char buffer[64] = {};
    std::string longer;
    char* text = buffer;
    if (s.size() > qsizetype(sizeof buffer)) {
        longer.resize(size_t(s.size()));
        text = longer.data();
    }
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // Any other character refuses the text before from_chars sees it, including an inner
        // space, "inf" and "nan". A ',' becomes '.', so "1,5" reads 1.5. "1.000,5" becomes
        // "1.000.5", which stops at the second point and is refused.
        const bool numberChar =
            (c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'-' || c == u'+' || c == u'e' || c == u'E';
        if (!numberChar)
            return false;
        text[i] = c == u',' ? '.' : char(c);
    }
    const std::from_chars_result r = std::from_chars(text, text + s.size(), value);
    // The whole text must be consumed and the result finite. "1e400" is out of range and refused,
    // as is an empty text.
    return !s.isEmpty() && r.ec == std::errc() && r.ptr == text + s.size() && std::isfinite(value);
}

bool parseBoolean(QStringView s, bool& value)
{
    s = s.trimmed();
    // Case is ignored for true/false, so "True" and "FALSE" are accepted. Other words such as
    // "yes" are refused.
    if (s.compare(u"true", Qt::CaseInsensitive) == 0 || s == u"1")
        value = true;
    else if (s.compare(u"false", Qt::CaseInsensitive) == 0 || s == u"0")
        value = false;
    else
        return false;
    return true;
}

// Reads exactly count digits and advances at past them. On failure at is left part-way, but every
// caller then gives up.
bool readDigits(QStringView s, qsizetype& at, int count, int& value)
{
    value = 0;
    for (int k = 0; k < count; ++k, ++at) {
        if (at >= s.size() || s[at].unicode() < u'0' || s[at].unicode() > u'9')
            return false;
        value = value * 10 + (s[at].unicode() - u'0');
    }
    return true;
}

// "yyyymmdd", or with '-' or '/' between the parts.
bool readDate(QStringView s, qsizetype& at, TDateTime& date)
{
    int year = 0, month = 0, day = 0;
    if (!readDigits(s, at, 4, year))
        return false;
    QChar separator;
    // The separator is optional, but the one found after the year must also follow the month. A
    // mixed "yyyy-mm/dd" is refused. Whether the day exists is left to TryEncodeDate.
    if (at < s.size() && (s[at] == u'-' || s[at] == u'/'))
        separator = s[at++];
    if (!readDigits(s, at, 2, month))
        return false;
    if (!separator.isNull()) {
        if (at >= s.size() || s[at] != separator)
            return false;
        ++at;
    }
    return readDigits(s, at, 2, day) && TryEncodeDate(year, month, day, date);
}

// "hh:nn:sszzz" as the packet writes it; the seconds may be left out, and
// a fraction of a second may follow a '.' or ','.
bool readTime(QStringView s, qsizetype& at, TDateTime& time)
{
    int hour = 0, minute = 0, second = 0, msec = 0;
    // Hours and minutes are required and the colon between them is mandatory.
    if (!readDigits(s, at, 2, hour) || at >= s.size() || s[at] != u':')
        return false;
    ++at;
    if (!readDigits(s, at, 2, minute))
        return false;
    if (at < s.size() && s[at] == u':') {
        ++at;
        if (!readDigits(s, at, 2, second))
            return false;
        if (at < s.size() && (s[at] == u'.' || s[at] == u',')) {
            ++at;
            const qsizetype start = at;
            // Fraction digits are weighted 100, 10, 1. The scale then reaches 0, so further digits
            // add nothing: ".5" gives 500 ms and ".123456" gives 123 ms.
            int scale = 100;
            while (at < s.size() && s[at].unicode() >= u'0' && s[at].unicode() <= u'9') {
                msec += (s[at].unicode() - u'0') * scale;
                scale /= 10;
                ++at;
            }
            if (at == start)
                return false;
        } else if (at < s.size() && !readDigits(s, at, 3, msec)) {
            return false;
        }
    }
    return TryEncodeTime(hour, minute, second, msec, time);
}

// For a date below zero the time is subtracted, so the value moves further from zero rather than
// back toward the day before.
TDateTime combine(TDateTime date, TDateTime time) { return date >= 0 ? date + time : date - time; }

bool parseDateTime(Kind kind, QStringView s, TDateTime& value)
{
    s = s.trimmed();
    qsizetype at = 0;
    TDateTime date = 0, time = 0;
    // A Time field takes only a time. A Date field that carries a time fails the final at == size
    // check, because only DateTime may continue after a 'T' or a blank. A date-time without a time
    // is midnight.
    if (kind == Kind::Time) {
        if (!readTime(s, at, time))
            return false;
        value = time;
    } else {
        if (!readDate(s, at, date))
            return false;
        if (kind == Kind::DateTime && at < s.size() && (s[at] == u'T' || s[at] == u' ')) {
            ++at;
            if (!readTime(s, at, time))
                return false;
        }
        value = combine(date, time);
    }
    return at == s.size();
}

constexpr double kMaxCurrency = 922337203685477.5807;

// Money that does not fit the currency type stays a float rather than
// being refused: it is a valid number of the packet.
Variant currencyOrFloat(double value)
{
    // Currency and BCD texts become currency only within kMaxCurrency. Larger magnitudes become a
    // plain double.
    return std::fabs(value) <= kMaxCurrency ? Variant::fromCurrency(value) : Variant(value);
}

// The value of a non-empty text; false when it is no value of the type.
bool parse(TFieldType type, QStringView s, Variant& out)
{
    const Kind kind = kindOf(type);
    switch (kind) {
    case Kind::Text: out = Variant(s.toString()); return true;
    case Kind::WideText: out = Variant::fromOleStr(s.toString()); return true;
    // Integer kinds give an int when the number fits one. ftLargeint always gives a long long,
    // even for small numbers.
    case Kind::Integer:
    case Kind::Int64: {
        qint64 n = 0;
        if (!parseInteger(s, n) || !fitsType(type, n))
            return false;
        const bool fits = n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
        out = kind == Kind::Integer && fits ? Variant(int(n)) : Variant(static_cast<long long>(n));
        return true;
    }
    case Kind::Boolean: {
        bool b = false;
        if (!parseBoolean(s, b))
            return false;
        out = Variant(b);
        return true;
    }
    case Kind::Float:
    case Kind::Currency:
    case Kind::Bcd: {
        double d = 0;
        if (!parseNumber(s, d))
            return false;
        out = kind == Kind::Float ? Variant(d) : currencyOrFloat(d);
        return true;
    }
    case Kind::Date:
    case Kind::Time:
    case Kind::DateTime: {
        TDateTime d = 0;
        if (!parseDateTime(kind, s, d))
            return false;
        out = Variant::fromDate(d);
        return true;
    }
    }
    return false;
}

// ------------------------------------------------------------ writing texts

QString dateText(TDateTime value)
{
    // The year is zero-padded to four digits so readDate's fixed four-digit read can take it back.
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    return QString::asprintf("%04d%02d%02d", year, month, day);
}

QString timeText(TDateTime value)
{
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(value, hour, minute, second, msec);
    // No point precedes the milliseconds: 9:05:03.045 is written "09:05:03045", which readTime
    // reads back through its three-digit branch.
    return QString::asprintf("%02d:%02d:%02d%03d", hour, minute, second, msec);
}

// The shortest digits that read back as the same number; whole millions
// stay written out, only very large and very small numbers take an
// exponent.
QString numberText(double value)
{
    const double magnitude = std::fabs(value);
    // QString::number ignores the locale, so the point is always '.'. 1234567 stays "1234567".
    // From 1e15 up and below 1e-4, 'g' may use an exponent.
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e15);
    return QString::number(value, plain ? 'f' : 'g', QLocale::FloatingPointShortest);
}

QString packetText(Kind kind, const Variant& v)
{
    // The Variant's own conversions produce the packet form. Text kinds fall to default and keep
    // the Variant's string.
    switch (kind) {
    case Kind::Integer:
    case Kind::Int64: return QString::number(v.toInt64());
    case Kind::Boolean: return v.toBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::Float:
    case Kind::Currency:
    case Kind::Bcd: return numberText(v.toDouble());
    case Kind::Date: return dateText(v.toDate());
    case Kind::Time: return timeText(v.toDate());
    case Kind::DateTime: return dateText(v.toDate()) + u'T' + timeText(v.toDate());
    default: return v.toString();
    }
}

// What the user may type instead of the packet's form: the locale's.
bool parseLocal(Kind kind, const QString& s, Variant& out)
{
    // Integers and Booleans have no locale form here and return false, so PacketTextOf refuses
    // them after the packet form fails. Numbers return early as a double, and date kinds share the
    // fromDate at the end.
    double d = 0;
    TDateTime t = 0;
    switch (kind) {
    case Kind::Float:
    case Kind::Currency:
    case Kind::Bcd:
        if (!TryStrToFloat(s, d) || !std::isfinite(d))
            return false;
        out = Variant(d);
        return true;
    case Kind::Date:
        if (!TryStrToDate(s, t))
            return false;
        break;
    case Kind::Time:
        if (!TryStrToTime(s, t))
            return false;
        break;
    case Kind::DateTime:
        if (!TryStrToDateTime(s, t))
            return false;
        break;
    default: return false;
    }
    out = Variant::fromDate(t);
    return true;
}

// Callers reach this only for non-empty, non-text kinds. Currency and BCD share the floating-point
// message through the default branch.
[[noreturn]] void notAValue(Kind kind, const QString& text)
{
    const char* what = "";
    switch (kind) {
    case Kind::Integer:
    case Kind::Int64: what = "'%1' is not a valid integer value"; break;
    case Kind::Boolean: what = "'%1' is not a valid Boolean value"; break;
    case Kind::Date: what = "'%1' is not a valid date"; break;
    case Kind::Time: what = "'%1' is not a valid time"; break;
    case Kind::DateTime: what = "'%1' is not a valid date and time"; break;
    default: what = "'%1' is not a valid floating point value"; break;
    }
    throw EConvertError(QString::fromLatin1(what).arg(text));
}

} // namespace

Variant PacketValue(TFieldType type, const QString& text)
{
    // An empty text is Null for every type, so an empty date or number is never refused.
    if (text.isEmpty())
        return Variant::null();
    Variant v;
    if (!parse(type, text, v))
        notAValue(kindOf(type), text);
    return v;
}

bool IsTextValued(TFieldType type)
{
    const Kind kind = kindOf(type);
    return kind == Kind::Text || kind == Kind::WideText;
}

// Accepts exactly what PacketValue accepts, but reports false instead of throwing.
bool IsPacketValue(TFieldType type, QStringView text)
{
    if (text.isEmpty() || IsTextValued(type))
        return true;
    Variant v;
    return parse(type, text, v);
}

QString PacketValueKind(TFieldType type)
{
    // The Czech words fill messages about a value of the wrong kind; text kinds get "text".
    switch (kindOf(type)) {
    case Kind::Integer:
    case Kind::Int64: return QStringLiteral("celé číslo");
    case Kind::Boolean: return QStringLiteral("true ani false");
    case Kind::Float:
    case Kind::Currency:
    case Kind::Bcd: return QStringLiteral("číslo");
    case Kind::Date: return QStringLiteral("datum");
    case Kind::Time: return QStringLiteral("čas");
    case Kind::DateTime: return QStringLiteral("datum a čas");
    default: return QStringLiteral("text");
    }
}

QString PacketTextOf(TFieldType type, const QString& input)
{
    const Kind kind = kindOf(type);
    // Empty input and text kinds are stored unchanged.
    if (input.isEmpty() || kind == Kind::Text || kind == Kind::WideText)
        return input;
    Variant v;
    // The packet form is tried first, so "1.5" and "1,5" both pass. Only then is the trimmed input
    // tried in the locale's form. The result is always rewritten in the packet form: " 07 "
    // becomes "7", "1" in a Boolean field becomes "TRUE", and a locale date becomes yyyymmdd.
    if (!parse(type, input, v) && !parseLocal(kind, input.trimmed(), v))
        notAValue(kind, input);
    return packetText(kind, v);
}

QString PacketDisplayText(TFieldType type, const QString& text)
{
    const Kind kind = kindOf(type);
    Variant v;
    // A stored text that does not parse is shown as it stands rather than raising an error, so a
    // bad value still appears in the grid.
    if (text.isEmpty() || kind == Kind::Text || kind == Kind::WideText || !parse(type, text, v))
        return text;
    switch (kind) {
    case Kind::Boolean: return v.toBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Float:
    case Kind::Bcd: return FloatToStr(v.toDouble());
    // Currency uses the locale's currency format with its configured decimals. Float and BCD use
    // FloatToStr without a currency symbol.
    case Kind::Currency: return CurrToStrF(v.toDouble(), ffCurrency, FormatSettings().CurrencyDecimals);
    case Kind::Date: return DateToStr(v.toDate());
    case Kind::Time: return TimeToStr(v.toDate());
    case Kind::DateTime: return DateTimeToStr(v.toDate());
    // Integers are re-formatted from their value, so a stored " 07 " displays as "7".
    default: return QString::number(v.toInt64());
    }
}

} // namespace plat
