#include "RecordStore.h"

#include "Exceptions.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace plat {

namespace {

// Slices are 32-bit offsets into the text.
constexpr qsizetype kMaxText = std::numeric_limits<quint32>::max();
// Below this the garbage is not worth a compaction.
constexpr qsizetype kCompactFrom = 1 << 20;
// Values of all records together (2 GB of slices): a table beyond it is
// refused rather than left to exhaust the memory.
constexpr size_t kMaxSlots = size_t(1) << 28;

} // namespace

void TRecordStore::swap(TRecordStore& other) noexcept
{
    std::swap(m_fields, other.m_fields);
    std::swap(m_slots, other.m_slots);
    std::swap(m_text, other.m_text);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_garbage, other.m_garbage);
    std::swap(m_lastStart, other.m_lastStart);
}

void TRecordStore::reserveText(qsizetype total)
{
    if (total <= m_capacity)
        return;
    if (total > kMaxText)
        throw EOutOfMemory(QStringLiteral("The table holds more text than it can keep"));
    const qsizetype grown = std::min(kMaxText, std::max(total, m_capacity + m_capacity / 2));
    auto* text = static_cast<char16_t*>(std::realloc(m_text, size_t(grown) * sizeof(char16_t)));
    if (!text)
        throw EOutOfMemory(QStringLiteral("Out of memory"));
    m_text = text;
    m_capacity = grown;
}

void TRecordStore::Reserve(qsizetype records, qsizetype characters)
{
    const size_t wanted = std::min(kMaxSlots, m_slots.size() + size_t(records) * size_t(m_fields));
    try {
        m_slots.reserve(wanted);
    } catch (const std::bad_alloc&) {
        // Only a head start: the records grow the store as they come.
    }
    if (characters > 0) {
        // Exactly what is asked: a reader asks for an upper bound, and the
        // pages it never writes cost nothing.
        const qsizetype total = std::min(kMaxText, m_size + characters);
        if (total > m_capacity) {
            auto* text = static_cast<char16_t*>(std::realloc(m_text, size_t(total) * sizeof(char16_t)));
            if (!text)
                throw EOutOfMemory(QStringLiteral("Out of memory"));
            m_text = text;
            m_capacity = total;
        }
    }
}

void TRecordStore::Squeeze()
{
    if (m_capacity > m_size && m_size > 0) {
        if (auto* text = static_cast<char16_t*>(std::realloc(m_text, size_t(m_size) * sizeof(char16_t)))) {
            m_text = text;
            m_capacity = m_size;
        }
    }
    m_slots.shrink_to_fit();
}

int TRecordStore::Append()
{
    if (m_fields <= 0)
        return -1;
    if (m_slots.size() + size_t(m_fields) > kMaxSlots)
        throw EOutOfMemory(QStringLiteral("The table holds more values than it can keep"));
    try {
        m_slots.resize(m_slots.size() + size_t(m_fields));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(QStringLiteral("Out of memory"));
    }
    m_lastStart = m_size;
    return Count() - 1;
}

void TRecordStore::Set(int record, int field, QStringView text)
{
    Slot& slot = m_slots[size_t(record) * size_t(m_fields) + size_t(field)];
    if (text.size() <= qsizetype(slot.length)) {
        if (!text.isEmpty())
            std::memmove(m_text + slot.offset, text.utf16(), size_t(text.size()) * sizeof(char16_t));
        m_garbage += qsizetype(slot.length) - text.size();
        slot.length = quint32(text.size());
        return;
    }
    // The text may be a slice of this store: copied before the block moves.
    const QString copy = text.toString();
    if (m_garbage > kCompactFrom && m_garbage * 2 > m_size)
        compact();
    Slot& target = m_slots[size_t(record) * size_t(m_fields) + size_t(field)];
    reserveText(m_size + copy.size());
    m_garbage += qsizetype(target.length);
    std::memcpy(m_text + m_size, copy.utf16(), size_t(copy.size()) * sizeof(char16_t));
    target.offset = quint32(m_size);
    target.length = quint32(copy.size());
    m_size += copy.size();
}

void TRecordStore::Remove(int record)
{
    const auto first = m_slots.begin() + qsizetype(record) * m_fields;
    for (auto it = first; it != first + m_fields; ++it)
        m_garbage += qsizetype(it->length);
    m_slots.erase(first, first + m_fields);
}

void TRecordStore::compact()
{
    qsizetype live = 0;
    for (const Slot& s : m_slots)
        live += qsizetype(s.length);
    auto* text = static_cast<char16_t*>(std::malloc(size_t(std::max<qsizetype>(live, 1)) * sizeof(char16_t)));
    if (!text)
        throw EOutOfMemory(QStringLiteral("Out of memory"));
    qsizetype at = 0;
    for (Slot& s : m_slots) {
        std::memcpy(text + at, m_text + s.offset, size_t(s.length) * sizeof(char16_t));
        s.offset = quint32(at);
        at += qsizetype(s.length);
    }
    std::free(m_text);
    m_text = text;
    m_size = live;
    m_capacity = std::max<qsizetype>(live, 1);
    m_garbage = 0;
    m_lastStart = m_size;
}

void TRecordStore::DropLast()
{
    m_slots.resize(m_slots.size() - size_t(m_fields));
    // Text of earlier records written after this one began is none: a
    // record's text is written while it is the last.
    m_size = m_lastStart;
    m_garbage = std::min(m_garbage, m_size);
}

} // namespace plat
