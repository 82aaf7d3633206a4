/*
 * Registers built-in types, constants, helper objects, exception variables and system functions
 * with a TzsScript, and implements those functions as handlers. Handlers read arguments and write
 * var parameters through TzsMethodHelper. Each function is a row in kFunctions pairing a category,
 * a prototype text and a handler. The constructor registers every prototype with one call event
 * per category, and that event finds the handler by the upper-cased name taken from the prototype.
 * The per-category name tables are built once, on first use, and zsRegisterSysFunctions puts the
 * module's factory at the front of the module list if it is absent.
 */
#include "zs_sysfuncs.h"

#include "CodePage.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "MaskUtils.h"
#include "Services.h"
#include "SysUtils.h"
#include "zs_automation.h"
#include "zs_limits.h"
#include "zs_script.h"

#include <QHash>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <random>
#include <vector>

using plat::Variant;

namespace {

using Handler = Variant (*)(TzsMethodHelper* c);

// ---------------------------------------------------------------- arguments

Variant arg(TzsMethodHelper* c, int i)
{
    // Parameters count from 0 in prototype order, and var parameters are written back with
    // SetParam at the same index.
    return c->GetParam(i);
}

// Declared String: the platform's conversion (Null is no text).
QString text(TzsMethodHelper* c, int i)
{
    return c->GetParam(i).toString();
}

int integer(TzsMethodHelper* c, int i)
{
    return c->GetParam(i).toInteger();
}

double number(TzsMethodHelper* c, int i)
{
    return c->GetParam(i).toDouble();
}

// The math functions first multiply by the float 1.0, so that integers and
// texts become floats by the variant rules.
double asFloat(TzsMethodHelper* c, int i)
{
    return plat::VarMul(c->GetParam(i), Variant(1.0)).toDouble();
}

Variant word(int value)
{
    // Decoded parts and type codes are returned as Word variants.
    return Variant::fromInteger(value, plat::varWord);
}

// ---------------------------------------------------------------- ctConv

Variant fnIntToStr(TzsMethodHelper* c)
{
    // The conversion goes through a 64-bit integer, so Int64 arguments are not cut to 32 bits.
    return Variant(plat::IntToStr(arg(c, 0).toInt64()));
}

Variant fnFloatToStr(TzsMethodHelper* c)
{
    return Variant(plat::FloatToStr(number(c, 0)));
}

Variant fnDateToStr(TzsMethodHelper* c)
{
    return Variant(plat::DateToStr(number(c, 0)));
}

Variant fnTimeToStr(TzsMethodHelper* c)
{
    return Variant(plat::TimeToStr(number(c, 0)));
}

Variant fnDateTimeToStr(TzsMethodHelper* c)
{
    return Variant(plat::DateTimeToStr(number(c, 0)));
}

Variant fnBoolToStr(TzsMethodHelper* c)
{
    // True gives the text -1 and False gives the text 0.
    return Variant(QString::fromLatin1(arg(c, 0).toBoolean() ? "-1" : "0"));
}

Variant fnVarToStr(TzsMethodHelper* c)
{
    return Variant(plat::VarToStr(arg(c, 0)));
}

Variant fnStrToInt(TzsMethodHelper* c)
{
    return Variant(plat::StrToInt(text(c, 0)));
}

Variant fnStrToInt64(TzsMethodHelper* c)
{
    // The result keeps the Int64 variant type.
    return Variant::fromInteger(plat::StrToInt64(text(c, 0)), plat::varInt64);
}

Variant fnStrToFloat(TzsMethodHelper* c)
{
    return Variant(double(plat::StrToFloat(text(c, 0))));
}

Variant fnStrToDate(TzsMethodHelper* c)
{
    // Parsed dates and times come back as date variants, not plain floats.
    return Variant::fromDate(plat::StrToDate(text(c, 0)));
}

Variant fnStrToTime(TzsMethodHelper* c)
{
    return Variant::fromDate(plat::StrToTime(text(c, 0)));
}

Variant fnStrToDateTime(TzsMethodHelper* c)
{
    return Variant::fromDate(plat::StrToDateTime(text(c, 0)));
}

// The platform's rule: "True" and "False" in any case, or a number (not 0
// is True).
Variant fnStrToBool(TzsMethodHelper* c)
{
    const QString s = text(c, 0);
    if (plat::SameText(s, u"True"))
        return Variant(true);
    if (plat::SameText(s, u"False"))
        return Variant(false);
    long double value = 0;
    // A number decides by zero, so '2.5' gives True and '0' gives False. A text that is neither
    // word nor number raises a conversion error.
    if (plat::TryStrToFloat(s, value))
        return Variant(value != 0);
    throw plat::EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(s));
}

// ---------------------------------------------------------------- ctFormat

// One Format argument by the value's kind. Texts are passed whole, however
// long they are.
plat::FormatArg formatArg(const Variant& v)
{
    switch (v.type()) {
    case plat::varSmallint:
    case plat::varInteger:
    case plat::varShortInt:
    case plat::varByte:
    case plat::varWord: return plat::FormatArg(int(v.rawInteger()));
    // Unsigned 32-bit values keep their value instead of turning negative.
    case plat::varLongWord:
    case plat::varInt64: return plat::FormatArg(qint64(v.rawInteger()));
    case plat::varSingle:
    case plat::varDouble:
    case plat::varDate: return plat::FormatArg(static_cast<long double>(v.rawDouble()));
    case plat::varCurrency: return plat::FormatArg(static_cast<long double>(v.toDouble()));
    case plat::varString:
    case plat::varOleStr: return plat::FormatArg(v.rawString());
    case plat::varBoolean: return plat::FormatArg(v.rawInteger() != 0);
    // Any other type, such as Null or an array, formats as the integer 0.
    default: return plat::FormatArg(0);
    }
}

Variant fnFormat(TzsMethodHelper* c)
{
    const QString format = text(c, 0);
    const Variant values = arg(c, 1);
    std::vector<plat::FormatArg> args;
    // An array passes its first dimension from low to high bound as the argument list, so bounds
    // 0..2 give three arguments.
    if (values.isArray()) {
        const int low = plat::VarArrayLowBound(values, 1);
        const int high = plat::VarArrayHighBound(values, 1);
        // The max keeps the reservation at zero when the high bound lies below the low bound.
        args.reserve(size_t(std::max(0, high - low + 1)));
        for (int i = low; i <= high; ++i)
            args.push_back(formatArg(plat::VarArrayGet(values, {i})));
    } else {
        // A single value counts as one argument.
        args.push_back(formatArg(values));
    }
    return Variant(plat::Format(format, std::span<const plat::FormatArg>(args)));
}

Variant fnFormatFloat(TzsMethodHelper* c)
{
    // The value is widened to a float by the same multiplication the math functions use.
    return Variant(plat::FormatFloat(text(c, 0), static_cast<long double>(asFloat(c, 1))));
}

Variant fnFormatDateTime(TzsMethodHelper* c)
{
    return Variant(plat::FormatDateTime(text(c, 0), number(c, 1)));
}

Variant fnFormatMaskText(TzsMethodHelper* c)
{
    return Variant(plat::FormatMaskText(text(c, 0), text(c, 1)));
}

// ---------------------------------------------------------------- ctDate

Variant fnEncodeDate(TzsMethodHelper* c)
{
    return Variant::fromDate(plat::EncodeDate(integer(c, 0), integer(c, 1), integer(c, 2)));
}

Variant fnDecodeDate(TzsMethodHelper* c)
{
    int year = 0, month = 0, day = 0;
    // Year, month and day go to var parameters 1 to 3, and the call itself returns Null.
    plat::DecodeDate(number(c, 0), year, month, day);
    c->SetParam(1, word(year));
    c->SetParam(2, word(month));
    c->SetParam(3, word(day));
    return plat::Null();
}

Variant fnEncodeTime(TzsMethodHelper* c)
{
    return Variant::fromDate(plat::EncodeTime(integer(c, 0), integer(c, 1), integer(c, 2), integer(c, 3)));
}

Variant fnDecodeTime(TzsMethodHelper* c)
{
    int hour = 0, min = 0, sec = 0, msec = 0;
    plat::DecodeTime(number(c, 0), hour, min, sec, msec);
    // Hour, minute, second and millisecond go to var parameters 1 to 4.
    c->SetParam(1, word(hour));
    c->SetParam(2, word(min));
    c->SetParam(3, word(sec));
    c->SetParam(4, word(msec));
    return plat::Null();
}

Variant fnDate(TzsMethodHelper*)
{
    return Variant::fromDate(plat::Date());
}

Variant fnTime(TzsMethodHelper*)
{
    return Variant::fromDate(plat::Time());
}

Variant fnNow(TzsMethodHelper*)
{
    return Variant::fromDate(plat::Now());
}

Variant fnDayOfWeek(TzsMethodHelper* c)
{
    return word(plat::DayOfWeek(number(c, 0)));
}

Variant fnIsLeapYear(TzsMethodHelper* c)
{
    return Variant(plat::IsLeapYear(integer(c, 0)));
}

// A month outside 1..12 raises the platform's date error.
Variant fnDaysInMonth(TzsMethodHelper* c)
{
    return Variant(plat::DaysInMonth(integer(c, 0), integer(c, 1)));
}

// ---------------------------------------------------------------- ctString

Variant fnLength(TzsMethodHelper* c)
{
    // An array's length is the element count of its first dimension. Anything else is measured as
    // its text, so 123 gives 3.
    const Variant v = arg(c, 0);
    if (v.isArray())
        return Variant(plat::VarArrayHighBound(v, 1) - plat::VarArrayLowBound(v, 1) + 1);
    return Variant(int(plat::VarToStr(v).size()));
}

Variant fnCopy(TzsMethodHelper* c)
{
    const QString s = text(c, 0);
    // Copy is 1-based, and a start below 1 counts as 1; the count is cut at the end of the text.
    // 'abcdef', 3, 10 gives 'cdef'. A count of 0 or less, or a start past the end, gives an empty
    // text.
    const qint64 from = std::max<qint64>(1, integer(c, 1));
    const qint64 count = integer(c, 2);
    if (count <= 0 || from > s.size())
        return Variant(QString());
    return Variant(s.mid(from - 1, std::min<qint64>(count, s.size() - from + 1)));
}

Variant fnPos(TzsMethodHelper* c)
{
    const QString sub = text(c, 0);
    // An empty substring gives 0 rather than a match at 1. Otherwise indexOf's -1 for no match
    // becomes 0.
    if (sub.isEmpty())
        return Variant(0);
    return Variant(int(text(c, 1).indexOf(sub) + 1));
}

Variant fnDelete(TzsMethodHelper* c)
{
    QString s = text(c, 0);
    const qint64 from = integer(c, 1);
    const qint64 count = integer(c, 2);
    // An out-of-range start or a count of 0 or less leaves the text unchanged, but it is still
    // written back to the var parameter.
    if (from >= 1 && from <= s.size() && count > 0)
        s.remove(from - 1, std::min<qint64>(count, s.size() - from + 1));
    c->SetParam(0, Variant(s));
    return plat::Null();
}

Variant fnInsert(TzsMethodHelper* c)
{
    const QString source = text(c, 0);
    QString target = text(c, 1);
    // The position is clamped to 1..length+1, so 0 prepends and any large position appends.
    const qint64 pos = std::clamp<qint64>(integer(c, 2), 1, target.size() + 1);
    target.insert(pos - 1, source);
    c->SetParam(1, Variant(target));
    return plat::Null();
}

Variant fnUppercase(TzsMethodHelper* c)
{
    return Variant(plat::AnsiUpperCase(text(c, 0)));
}

Variant fnLowercase(TzsMethodHelper* c)
{
    return Variant(plat::AnsiLowerCase(text(c, 0)));
}

// Blanks and control characters (everything up to the space) at both ends.
Variant fnTrim(TzsMethodHelper* c)
{
    const QString s = text(c, 0);
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && s.at(first).unicode() <= u' ')
        ++first;
    while (last > first && s.at(last - 1).unicode() <= u' ')
        --last;
    return Variant(s.mid(first, last - first));
}

Variant fnNameCase(TzsMethodHelper* c)
{
    const QString s = text(c, 0);
    QString result = plat::AnsiLowerCase(s);
    // Each character that starts the text or follows a space is upper-cased, and all others are
    // lowered: 'jOHN smith' gives 'John Smith'. Only spaces count as word breaks.
    for (qsizetype i = 0; i < result.size() && i < s.size(); ++i)
        if (i == 0 || s.at(i - 1) == u' ')
            result[i] = plat::ansiUpperChar(result.at(i));
    return Variant(result);
}

Variant fnCompareText(TzsMethodHelper* c)
{
    const int r = plat::AnsiCompareText(text(c, 0), text(c, 1));
    // The platform's comparison is reduced to its sign, so scripts see only -1, 0 or 1.
    return Variant(r < 0 ? -1 : (r > 0 ? 1 : 0));
}

// Character codes are those of the 8-bit code page (1250), as the texts
// that scripts write to files and printers.
Variant fnChr(TzsMethodHelper* c)
{
    // Only the low 8 bits of the code are used, so 256 + n gives the same character as n.
    const char byte = char(integer(c, 0) & 0xFF);
    return Variant(plat::cp1250ToUnicode(QByteArrayView(&byte, 1)));
}

Variant fnOrd(TzsMethodHelper* c)
{
    const QString s = text(c, 0);
    if (s.isEmpty())
        throw plat::EConvertError(QStringLiteral("Ord of an empty text"));
    // Only the first character is converted, and its byte is returned as a Byte variant.
    const QByteArray bytes = plat::unicodeToCp1250(QStringView(s).left(1));
    return Variant::fromInteger(quint8(bytes.at(0)), plat::varByte);
}

// The new high bound comes from a script's length: it is worked out in 64
// bits and a length below nothing leaves the array empty.
Variant resizedArray(const Variant& array, qint64 newHigh)
{
    const int dims = plat::VarArrayDimCount(array);
    const int low = plat::VarArrayLowBound(array, 1);
    // With low bound 0 and a length of -5, the requested high bound -6 is raised to -1, giving an
    // empty first dimension.
    newHigh = std::max<qint64>(newHigh, qint64(low) - 1);
    // The range is checked in 64 bits before it is narrowed to int.
    zs::checkArrayRange(low, newHigh);
    const int highBound = int(newHigh);
    std::vector<plat::TVarArrayBound> bounds(static_cast<size_t>(dims));
    for (int d = 1; d <= dims; ++d)
        bounds[size_t(d - 1)] = {plat::VarArrayLowBound(array, d), plat::VarArrayHighBound(array, d)};
    // Only the first dimension changes; the others keep their bounds.
    const int oldHigh = bounds[0].HighBound;
    bounds[0].HighBound = highBound;
    zs::checkArrayBounds(bounds);
    // A one-dimensional array is resized in place on the result variant with VarArrayRedim.
    if (dims == 1) {
        Variant result = array;
        plat::VarArrayRedim(result, highBound);
        return result;
    }
    // The first dimension varies fastest in storage, so resizing it moves
    // every element: copy into a new array of the new shape.
    Variant result = plat::VarArrayCreate(bounds, array.arrayData()->elementType);
    // Elements are copied for first indices up to the smaller of the old and new high bounds, and
    // added slots keep what VarArrayCreate gave them.
    const int keep = std::min(oldHigh, highBound);
    const plat::TVarArrayBound second = bounds[1];
    // A two-dimensional array gets a dummy third range 0..0, so the inner loop runs once and idx
    // uses only the first two indices.
    const plat::TVarArrayBound third = dims > 2 ? bounds[2] : plat::TVarArrayBound{0, 0};
    for (int i = low; i <= keep; ++i)
        for (int j = second.LowBound; j <= second.HighBound; ++j)
            for (int k = third.LowBound; k <= third.HighBound; ++k) {
                const int idx3[3] = {i, j, k};
                const std::span<const int> idx(idx3, size_t(dims));
                plat::VarArrayPut(result, plat::VarArrayGet(array, idx), idx);
            }
    return result;
}

// A text is cut or padded with #0 characters; an array gets the high bound
// L - 1 in its first dimension, keeping the elements that remain.
Variant fnSetLength(TzsMethodHelper* c)
{
    const Variant v = arg(c, 0);
    const int length = integer(c, 1);
    if (v.isString()) {
        QString s = v.rawString();
        // A negative length gives an empty text, and the byte size is checked before the text
        // grows.
        const qsizetype n = std::max(0, length);
        zs::checkValueBytes(n * qint64(sizeof(QChar)));
        if (n < s.size())
            s.truncate(n);
        else
            s.append(QString(n - s.size(), QChar(u'\0')));
        // An OleStr stays an OleStr; every other string type becomes the ordinary string variant.
        c->SetParam(0, v.type() == plat::varOleStr ? Variant::fromOleStr(s) : Variant(s));
        return plat::Null();
    }
    if (!v.isArray())
        throw plat::EVariantInvalidArgError(QStringLiteral("Invalid argument"));
    // For arrays L is a count, so the new high bound is L - 1: SetLength(a, 3) on a 0-based array
    // gives bounds 0..2.
    c->SetParam(0, resizedArray(v, qint64(length) - 1));
    return plat::Null();
}

// ---------------------------------------------------------------- ctMath

[[noreturn]] void raiseIntOverflow()
{
    throw plat::EIntOverflow(QStringLiteral("Integer overflow"));
}

// A 32-bit integer from an already integral float, or an overflow error.
Variant checkedInteger(double integral)
{
    // NaN raises the invalid-operation error. A value outside the int range raises integer
    // overflow, so Round(3e9) fails instead of wrapping.
    if (std::isnan(integral))
        throw plat::EInvalidOp(QStringLiteral("Invalid floating point operation"));
    if (integral < double(INT_MIN) || integral > double(INT_MAX))
        raiseIntOverflow();
    return Variant(int(integral));
}

// Floating-point faults surface as the platform's math errors instead of
// NaN or infinity travelling on through the script.
Variant checkedFloat(double argument, double result)
{
    // An error is raised only when the fault appears in the result: Sqrt(-1) raises invalid
    // operation and Exp(1000) raises overflow. A NaN or infinite argument passes straight through.
    if (std::isnan(result) && !std::isnan(argument))
        throw plat::EInvalidOp(QStringLiteral("Invalid floating point operation"));
    if (std::isinf(result) && !std::isinf(argument))
        throw plat::EOverflow(QStringLiteral("Floating point overflow"));
    return Variant(result);
}

Variant fnRound(TzsMethodHelper* c)
{
    // nearbyint follows the current rounding mode; in the default mode ties go to even, so 2.5
    // gives 2 and 3.5 gives 4.
    return checkedInteger(std::nearbyint(asFloat(c, 0)));
}

Variant fnTrunc(TzsMethodHelper* c)
{
    return checkedInteger(std::trunc(asFloat(c, 0)));
}

Variant fnInt(TzsMethodHelper* c)
{
    // This returns the truncated value as a float, with no integer range check.
    return Variant(std::trunc(asFloat(c, 0)));
}

Variant fnFrac(TzsMethodHelper* c)
{
    const double x = asFloat(c, 0);
    // The sign follows the argument, so Frac(-2.5) is -0.5.
    return Variant(x - std::trunc(x));
}

Variant fnSqrt(TzsMethodHelper* c)
{
    const double x = asFloat(c, 0);
    return checkedFloat(x, std::sqrt(x));
}

Variant fnAbs(TzsMethodHelper* c)
{
    return Variant(std::fabs(asFloat(c, 0)));
}

Variant fnSin(TzsMethodHelper* c)
{
    const double x = asFloat(c, 0);
    return checkedFloat(x, std::sin(x));
}

Variant fnCos(TzsMethodHelper* c)
{
    const double x = asFloat(c, 0);
    return checkedFloat(x, std::cos(x));
}

Variant fnArcTan(TzsMethodHelper* c)
{
    return Variant(std::atan(asFloat(c, 0)));
}

Variant fnTan(TzsMethodHelper* c)
{
    const double x = asFloat(c, 0);
    // Tangent is sine over cosine, and an infinite quotient is reported as overflow.
    return checkedFloat(x, std::sin(x) / std::cos(x));
}

Variant fnExp(TzsMethodHelper* c)
{
    const double x = asFloat(c, 0);
    return checkedFloat(x, std::exp(x));
}

Variant fnLn(TzsMethodHelper* c)
{
    const double x = asFloat(c, 0);
    // Ln(0) raises division by zero; a negative argument yields NaN, which checkedFloat turns into
    // invalid operation.
    if (x == 0)
        throw plat::EZeroDivide(QStringLiteral("Floating point division by zero"));
    return checkedFloat(x, std::log(x));
}

Variant fnPi(TzsMethodHelper*)
{
    return Variant(3.1415926535897932385);
}

// ---------------------------------------------------------------- ctOther

Variant fnInc(TzsMethodHelper* c)
{
    // Adds the second argument by the variant rules and writes the sum to the var parameter; the
    // default of 1 comes from the prototype.
    c->SetParam(0, plat::VarAdd(arg(c, 0), arg(c, 1)));
    return plat::Null();
}

Variant fnDec(TzsMethodHelper* c)
{
    c->SetParam(0, plat::VarSub(arg(c, 0), arg(c, 1)));
    return plat::Null();
}

Variant fnRaiseException(TzsMethodHelper* c)
{
    // Raises the base platform exception with the text, which a script try..except can catch.
    throw plat::Exception(plat::VarToStr(arg(c, 0)));
}

Variant fnShowMessage(TzsMethodHelper* c)
{
    plat::ShowMessage(plat::VarToStr(arg(c, 0)));
    return plat::Null();
}

// One generator for the process; without Randomize the sequence repeats
// from run to run, as the platform's.
std::mt19937_64& generator()
{
    static std::mt19937_64 g(0);
    return g;
}

Variant fnRandomize(TzsMethodHelper*)
{
    // Reseeds from the system clock's tick count.
    generator().seed(quint64(std::chrono::system_clock::now().time_since_epoch().count()));
    return plat::Null();
}

Variant fnRandom(TzsMethodHelper*)
{
    // 53 random bits: at least 0 and always below 1.
    return Variant(double(generator()() >> 11) * 0x1.0p-53);
}

Variant fnValidInt(TzsMethodHelper* c)
{
    try {
        int value = 0;
        // A conversion error while reading the argument as text counts as not valid instead of
        // propagating.
        return Variant(plat::TryStrToInt(text(c, 0), value));
    } catch (const plat::Exception&) {
        return Variant(false);
    }
}

Variant fnValidFloat(TzsMethodHelper* c)
{
    try {
        long double value = 0;
        return Variant(plat::TryStrToFloat(text(c, 0), value));
    } catch (const plat::Exception&) {
        return Variant(false);
    }
}

Variant fnValidDate(TzsMethodHelper* c)
{
    try {
        const Variant v = arg(c, 0);
        // A date variant is first turned into text with DateToStr, so it is checked in the same
        // format it would be parsed from.
        const QString s = v.type() == plat::varDate ? plat::DateToStr(v.rawDouble()) : v.toString();
        plat::TDateTime date = 0;
        return Variant(plat::TryStrToDate(s, date));
    } catch (const plat::Exception&) {
        return Variant(false);
    }
}

// Up to and including the last '\', '/' or drive colon; the text itself is
// left as written.
Variant fnExtractFilePath(TzsMethodHelper* c)
{
    const QString s = text(c, 0);
    qsizetype i = s.size();
    while (i > 0 && s.at(i - 1) != u'\\' && s.at(i - 1) != u'/' && s.at(i - 1) != u':')
        --i;
    return Variant(s.left(i));
}

Variant fnCreateOleObject(TzsMethodHelper* c)
{
    return zsCreateOleObject(text(c, 0));
}

Variant fnVarArrayCreate(TzsMethodHelper* c)
{
    const Variant bounds = arg(c, 0);
    const int type = integer(c, 1);
    std::vector<int> values;
    if (bounds.isArray()) {
        const int low = plat::VarArrayLowBound(bounds, 1);
        const int high = plat::VarArrayHighBound(bounds, 1);
        for (int i = low; i <= high; ++i)
            values.push_back(plat::VarArrayGet(bounds, {i}).toInteger());
    }
    if (values.empty() || values.size() % 2 != 0)
        throw plat::EVariantArrayCreateError(QStringLiteral("Error creating variant or safe array"));
    std::vector<plat::TVarArrayBound> dims;
    for (size_t i = 0; i < values.size(); i += 2)
        dims.push_back({values[i], values[i + 1]});
    zs::checkArrayBounds(dims);
    return plat::VarArrayCreate(dims, plat::TVarType(type));
}

Variant fnVarType(TzsMethodHelper* c)
{
    return word(arg(c, 0).type());
}

// ---------------------------------------------------------------- tables

struct Function {
    // The category selects the call event and name table. The prototype is registered as written
    // and also yields the lookup name.
    const char* category;
    const char* prototype;
    Handler handler;
};

// The functions with their prototypes exactly as registered.
constexpr Function kFunctions[] = {
    {zs::kCategoryConv, "function IntToStr(i: Integer): String", fnIntToStr},
    {zs::kCategoryConv, "function FloatToStr(e: Extended): String", fnFloatToStr},
    {zs::kCategoryConv, "function DateToStr(e: Extended): String", fnDateToStr},
    {zs::kCategoryConv, "function TimeToStr(e: Extended): String", fnTimeToStr},
    {zs::kCategoryConv, "function DateTimeToStr(e: Extended): String", fnDateTimeToStr},
    {zs::kCategoryConv, "function BoolToStr(B: Boolean): string;", fnBoolToStr},
    {zs::kCategoryConv, "function VarToStr(v: Variant): String", fnVarToStr},
    {zs::kCategoryConv, "function StrToInt(s: String): Integer", fnStrToInt},
    {zs::kCategoryConv, "function StrToInt64(s: String): Int64", fnStrToInt64},
    {zs::kCategoryConv, "function StrToFloat(s: String): Extended", fnStrToFloat},
    {zs::kCategoryConv, "function StrToDate(s: String): Extended", fnStrToDate},
    {zs::kCategoryConv, "function StrToTime(s: String): Extended", fnStrToTime},
    {zs::kCategoryConv, "function StrToDateTime(s: String): Extended", fnStrToDateTime},
    {zs::kCategoryConv, "function StrToBool(const S: string): Boolean;", fnStrToBool},

    {zs::kCategoryFormat, "function Format(Fmt: String; Args: array): String", fnFormat},
    {zs::kCategoryFormat, "function FormatFloat(Fmt: String; Value: Extended): String", fnFormatFloat},
    {zs::kCategoryFormat, "function FormatDateTime(Fmt: String; DateTime: TDateTime): String", fnFormatDateTime},
    {zs::kCategoryFormat, "function FormatMaskText(EditMask: string; Value: string): string", fnFormatMaskText},

    {zs::kCategoryDate, "function EncodeDate(Year, Month, Day: Word): TDateTime", fnEncodeDate},
    {zs::kCategoryDate, "procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)", fnDecodeDate},
    {zs::kCategoryDate, "function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", fnEncodeTime},
    {zs::kCategoryDate, "procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)", fnDecodeTime},
    {zs::kCategoryDate, "function Date: TDateTime", fnDate},
    {zs::kCategoryDate, "function Time: TDateTime", fnTime},
    {zs::kCategoryDate, "function Now: TDateTime", fnNow},
    {zs::kCategoryDate, "function DayOfWeek(aDate: TDateTime): Integer", fnDayOfWeek},
    {zs::kCategoryDate, "function IsLeapYear(Year: Word): Boolean", fnIsLeapYear},
    {zs::kCategoryDate, "function DaysInMonth(nYear, nMonth: Integer): Integer", fnDaysInMonth},

    {zs::kCategoryString, "function Length(s: Variant): Integer", fnLength},
    {zs::kCategoryString, "function Copy(s: String; from, count: Integer): String", fnCopy},
    {zs::kCategoryString, "function Pos(substr, s: String): Integer", fnPos},
    {zs::kCategoryString, "procedure Delete(var s: String; from, count: Integer)", fnDelete},
    {zs::kCategoryString, "procedure DeleteStr(var s: String; from, count: Integer)", fnDelete},
    {zs::kCategoryString, "procedure Insert(s: String; var s2: String; pos: Integer)", fnInsert},
    {zs::kCategoryString, "function Uppercase(s: String): String", fnUppercase},
    {zs::kCategoryString, "function Lowercase(s: String): String", fnLowercase},
    {zs::kCategoryString, "function Trim(s: String): String", fnTrim},
    {zs::kCategoryString, "function NameCase(s: String): String", fnNameCase},
    {zs::kCategoryString, "function CompareText(s, s1: String): Integer", fnCompareText},
    {zs::kCategoryString, "function Chr(i: Integer): Char", fnChr},
    {zs::kCategoryString, "function Ord(ch: Char): Integer", fnOrd},
    {zs::kCategoryString, "procedure SetLength(var S: Variant; L: Integer)", fnSetLength},

    {zs::kCategoryMath, "function Round(e: Extended): Integer", fnRound},
    {zs::kCategoryMath, "function Trunc(e: Extended): Integer", fnTrunc},
    {zs::kCategoryMath, "function Int(e: Extended): Integer", fnInt},
    {zs::kCategoryMath, "function Frac(X: Extended): Extended", fnFrac},
    {zs::kCategoryMath, "function Sqrt(e: Extended): Extended", fnSqrt},
    {zs::kCategoryMath, "function Abs(e: Extended): Extended", fnAbs},
    {zs::kCategoryMath, "function Sin(e: Extended): Extended", fnSin},
    {zs::kCategoryMath, "function Cos(e: Extended): Extended", fnCos},
    {zs::kCategoryMath, "function ArcTan(X: Extended): Extended", fnArcTan},
    {zs::kCategoryMath, "function Tan(X: Extended): Extended", fnTan},
    {zs::kCategoryMath, "function Exp(X: Extended): Extended", fnExp},
    {zs::kCategoryMath, "function Ln(X: Extended): Extended", fnLn},
    {zs::kCategoryMath, "function Pi: Extended", fnPi},

    {zs::kCategoryOther, "procedure Inc(var i: Integer; incr: Integer = 1)", fnInc},
    {zs::kCategoryOther, "procedure Dec(var i: Integer; decr: Integer = 1)", fnDec},
    {zs::kCategoryOther, "procedure RaiseException(Param: String)", fnRaiseException},
    {zs::kCategoryOther, "procedure ShowMessage(Msg: Variant)", fnShowMessage},
    {zs::kCategoryOther, "procedure Randomize", fnRandomize},
    {zs::kCategoryOther, "function Random: Extended", fnRandom},
    {zs::kCategoryOther, "function ValidInt(cInt: String): Boolean", fnValidInt},
    {zs::kCategoryOther, "function ValidFloat(cFlt: String): Boolean", fnValidFloat},
    {zs::kCategoryOther, "function ValidDate(cDate: String): Boolean", fnValidDate},
    {zs::kCategoryOther, "function ExtractFilePath(const FileName: string): string;", fnExtractFilePath},
    {zs::kCategoryOther, "function CreateOleObject(ClassName: String): Variant", fnCreateOleObject},
    {zs::kCategoryOther, "function VarArrayCreate(Bounds: Array; Typ: Integer): Variant", fnVarArrayCreate},
    {zs::kCategoryOther, "function VarType(V: Variant): Integer", fnVarType},
};

// Categories are compared by pointer, so each row of kFunctions must use these same constants to
// be registered.
constexpr const char* kCategories[] = {zs::kCategoryConv,   zs::kCategoryFormat, zs::kCategoryDate,
                                       zs::kCategoryString, zs::kCategoryMath,   zs::kCategoryOther};

struct Type {
    const char* name;
    // The storage kind the script uses for a variable declared with this type name.
    TzsVarType kind;
};

constexpr Type kTypes[] = {
    {"Byte", fvtInt},        {"Word", fvtInt},      {"Integer", fvtInt},      {"Longint", fvtInt},
    {"Cardinal", fvtInt},    {"TColor", fvtInt},    {"TAlphaColor", fvtInt},  {"Int64", fvtInt64},
    {"Boolean", fvtBool},    {"Real", fvtFloat},    {"Single", fvtFloat},     {"Double", fvtFloat},
    {"Extended", fvtFloat},  {"Currency", fvtFloat}, {"TDate", fvtFloat},     {"TTime", fvtFloat},
    {"TDateTime", fvtFloat}, {"Char", fvtChar},     {"String", fvtString},    {"Variant", fvtVariant},
    {"Pointer", fvtVariant}, {"Array", fvtArray},   {"Constructor", fvtConstructor},
};

struct Constant {
    const char* name;
    int value;
};

// Registered as Integer constants so that scripts can compare VarType results and pass types to
// VarArrayCreate.
constexpr Constant kVarTypeCodes[] = {
    {"varEmpty", plat::varEmpty},       {"varNull", plat::varNull},         {"varSmallint", plat::varSmallint},
    {"varInteger", plat::varInteger},   {"varSingle", plat::varSingle},     {"varDouble", plat::varDouble},
    {"varCurrency", plat::varCurrency}, {"varDate", plat::varDate},         {"varOleStr", plat::varOleStr},
    {"varDispatch", plat::varDispatch}, {"varError", plat::varError},       {"varBoolean", plat::varBoolean},
    {"varVariant", plat::varVariant},   {"varUnknown", plat::varUnknown},   {"varShortInt", plat::varShortInt},
    {"varByte", plat::varByte},         {"varWord", plat::varWord},         {"varLongWord", plat::varLongWord},
    {"varInt64", plat::varInt64},       {"varStrArg", plat::varStrArg},     {"varString", plat::varString},
    {"varAny", plat::varAny},           {"varTypeMask", plat::varTypeMask}, {"varArray", plat::varArray},
    {"varByRef", plat::varByRef},
};

// The upper-cased name of a prototype: the word after the kind.
QString prototypeName(const char* prototype)
{
    const QString p = QString::fromLatin1(prototype);
    // For 'function IntToStr(i: Integer): String' the name starts after the first space and stops
    // at '(', giving INTTOSTR. For 'procedure Randomize' it runs to the end.
    const qsizetype start = p.indexOf(u' ') + 1;
    qsizetype end = start;
    while (end < p.size() && (p.at(end).isLetterOrNumber() || p.at(end) == u'_'))
        ++end;
    return p.mid(start, end - start).toUpper();
}

// Per category: upper-cased name to handler.
const QHash<QString, Handler>& handlersOf(const char* category)
{
    // Built on the first call. Delete and DeleteStr map to the same handler under their own names.
    static const auto tables = [] {
        std::vector<QHash<QString, Handler>> t(std::size(kCategories));
        for (const Function& f : kFunctions)
            for (size_t i = 0; i < std::size(kCategories); ++i)
                if (f.category == kCategories[i])
                    t[i].insert(prototypeName(f.prototype), f.handler);
        return t;
    }();
    for (size_t i = 0; i < std::size(kCategories); ++i)
        if (category == kCategories[i])
            return tables[i];
    // An unknown category gets an empty table, so its event returns Null for every name.
    static const QHash<QString, Handler> none;
    return none;
}

// The call event of one category: tells its functions apart by name.
TzsCallMethodEvent categoryEvent(const char* category)
{
    const QHash<QString, Handler>* handlers = &handlersOf(category);
    // The name is looked up as given against upper-cased keys; an unknown name returns Null.
    return [handlers](plat::TObject*, const plat::TClass*, const QString& name, TzsMethodHelper* caller) {
        const Handler h = handlers->value(name);
        return h ? h(caller) : plat::Null();
    };
}

TzsRTTIModule* createSysFunctions(TzsScript* script)
{
    return new TzsSysFunctions(script);
}

} // namespace

TzsSysFunctions::TzsSysFunctions(TzsScript* script) : TzsRTTIModule(script)
{
    for (const Type& t : kTypes)
        script->AddType(QString::fromLatin1(t.name), t.kind);

    script->AddConst(QStringLiteral("True"), QStringLiteral("Boolean"), Variant(true));
    script->AddConst(QStringLiteral("False"), QStringLiteral("Boolean"), Variant(false));
    // nil is the integer 0 as a ShortInt, which keeps it distinct from Null.
    script->AddConst(QStringLiteral("nil"), QStringLiteral("Variant"), Variant::fromInteger(0, plat::varShortInt));
    script->AddConst(QStringLiteral("Null"), QStringLiteral("Variant"), plat::Null());
    for (const Constant& k : kVarTypeCodes)
        script->AddConst(QString::fromLatin1(k.name), QStringLiteral("Integer"), Variant(k.value));

    script->Add(QStringLiteral("__StringHelper"), new TzsStringHelper(QStringLiteral("__StringHelper")));
    script->Add(QStringLiteral("__ArrayHelper"),
                new TzsArrayHelper(QStringLiteral("__ArrayHelper"), fvtVariant, QStringLiteral("Variant"), 3, 1));
    // These two variables receive the class name and message of an exception caught by
    // try..except.
    script->AddVariable(QStringLiteral("ExceptionClassName"), QStringLiteral("String"), Variant(QString()));
    script->AddVariable(QStringLiteral("ExceptionMessage"), QStringLiteral("String"), Variant(QString()));

    // One event is made per category and shared by all of that category's functions.
    for (const char* category : kCategories) {
        const TzsCallMethodEvent event = categoryEvent(category);
        const QString categoryName = QString::fromLatin1(category);
        for (const Function& f : kFunctions)
            if (f.category == category)
                script->AddMethod(QString::fromLatin1(f.prototype), event, categoryName);
    }
}

TzsRTTIModuleClass zsSysFunctionsClass()
{
    return &createSysFunctions;
}

void zsRegisterSysFunctions()
{
    auto& modules = zsRTTIModules();
    // Registering a second time has no effect; the first registration puts this module before all
    // others.
    if (std::find(modules.begin(), modules.end(), zsSysFunctionsClass()) == modules.end())
        modules.insert(modules.begin(), zsSysFunctionsClass());
}
