#pragma once
// How large one value a script makes may grow. A script that doubles a text
// in a loop, asks for an array of billions of elements or fills a list or
// a memory stream without end would otherwise take all the machine's
// memory. Past the limit the script stops with an error that names its
// line; the program goes on.

#include "Exceptions.h"

#include <span>

namespace plat {
class Variant;
struct TVarArrayBound;
}

namespace zs {

// The most one value may take: a text (two bytes a character), an array
// (its elements), the texts of a string list, a memory stream. Generous for
// real work: a text of 128 million characters.
constexpr qint64 kMaxValueBytes = qint64(256) << 20;

// The error a value past the limit raises: EOutOfMemory to scripts (which
// may catch it like any other), with a Czech message. The innermost block
// that meets it gives it the line of the statement that made the value.
class EValueTooLarge : public plat::EOutOfMemory {
public:
    explicit EValueTooLarge(const QString& sourcePos = {});
    ~EValueTooLarge() override;
    // The statement's position ("line:column"); empty until a block placed it.
    const QString& SourcePos() const noexcept { return m_sourcePos; }
    std::unique_ptr<plat::Exception> clone() const override;
    [[noreturn]] void raise() const override;

private:
    QString m_sourcePos;
};

// Raises EValueTooLarge when a value of bytes would pass the limit. Where a
// value's size is known before it is made (a text joined, an array or a
// text given its length, a stream written), this is asked first.
void checkValueBytes(qint64 bytes);
// The same for two texts about to be joined.
void checkJoin(qint64 leftChars, qint64 rightChars);
// The same for an array of these bounds, before it is made.
void checkArrayBounds(std::span<const plat::TVarArrayBound> bounds);
// Bounds a script gives, worked out in 64 bits: raises "Invalid array
// bounds" when they hold fewer than no elements or pass 32 bits.
void checkArrayRange(qint64 low, qint64 high);
// The same for a value already made: a text or an array.
void checkValue(const plat::Variant& value);

} // namespace zs
