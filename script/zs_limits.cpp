/*
 * Size checks for script values: each check works out the bytes a text (two per character) or an
 * array (one Variant per element) would take, and throws EValueTooLarge once that passes
 * kMaxValueBytes. checkArrayRange instead rejects bounds outside the int range with a plain
 * exception. The checks here throw with no position, so their message names no line.
 */
#include "zs_limits.h"

#include "Variant.h"

#include <algorithm>
#include <limits>

namespace zs {

namespace {

constexpr qint64 kMegabyte = qint64(1) << 20;

QString messageFor(const QString& sourcePos)
{
    // With kMaxValueBytes at 256 << 20, this gives "256".
    const QString limit = QString::number(kMaxValueBytes / kMegabyte);
    // The line is the text before the first colon: "12:5" gives "12", and an empty position picks
    // the message without a line.
    const QString line = sourcePos.section(u':', 0, 0);
    if (line.isEmpty())
        return QString::fromUtf8("Skript vytváří hodnotu větší než %1 MB.").arg(limit);
    return QString::fromUtf8("Skript na řádku %1 vytváří hodnotu větší než %2 MB.").arg(line, limit);
}

[[noreturn]] void raiseTooLarge()
{
    throw EValueTooLarge();
}

} // namespace

EValueTooLarge::EValueTooLarge(const QString& sourcePos)
    : plat::EOutOfMemory(messageFor(sourcePos)), m_sourcePos(sourcePos)
{
}

EValueTooLarge::~EValueTooLarge() = default;

std::unique_ptr<plat::Exception> EValueTooLarge::clone() const
{
    return std::make_unique<EValueTooLarge>(*this);
}

void EValueTooLarge::raise() const
{
    // Because raise is virtual, code that holds only a base reference still throws an
    // EValueTooLarge.
    throw *this;
}

void checkValueBytes(qint64 bytes)
{
    if (bytes > kMaxValueBytes)
        raiseTooLarge();
}

void checkJoin(qint64 leftChars, qint64 rightChars)
{
    // Each side is a text already made, so neither passes the limit alone.
    if ((leftChars + rightChars) * qint64(sizeof(QChar)) > kMaxValueBytes)
        raiseTooLarge();
}

void checkArrayBounds(std::span<const plat::TVarArrayBound> bounds)
{
    qint64 elements = 1;
    for (const plat::TVarArrayBound& b : bounds) {
        // A dimension counts at most 2^32 elements: the product stays far
        // from overflowing while it is below the limit.
        elements *= std::max<qint64>(0, qint64(b.HighBound) - b.LowBound + 1);
        checkValueBytes(elements * qint64(sizeof(plat::Variant)));
    }
}

void checkArrayRange(qint64 low, qint64 high)
{
    constexpr qint64 kLowest = std::numeric_limits<int>::min();
    constexpr qint64 kHighest = std::numeric_limits<int>::max();
    // Bounds 3..5 pass with 3 elements and 5..4 pass with none, but 5..3 gives -1 and raises.
    if (high - low + 1 < 0 || low < kLowest || low > kHighest || high < kLowest || high > kHighest)
        throw plat::Exception(QStringLiteral("Invalid array bounds %1..%2").arg(low).arg(high));
}

void checkValue(const plat::Variant& value)
{
    // Values that are neither texts nor arrays are not checked.
    if (value.isString()) {
        checkValueBytes(value.rawString().size() * qint64(sizeof(QChar)));
    } else if (const plat::detail::VarArrayData* data = value.arrayData()) {
        checkValueBytes(qint64(data->items.size()) * qint64(sizeof(plat::Variant)));
    }
}

} // namespace zs
