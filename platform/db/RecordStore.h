#pragma once
// The texts of the record table's records. One block of UTF-16 text holds
// every value of the table, each value a slice of it, and the slices of a
// record lie side by side in one array: a table of a million records is a
// few large blocks rather than millions of small strings, and a data file
// is read straight into it.
//
// A value that is changed to a longer one moves to the end of the block;
// the space it leaves is taken back when it makes up half of the block.

#include <QString>
#include <QStringView>

#include <cstdlib>
#include <vector>

namespace plat {

class TRecordStore {
public:
    explicit TRecordStore(int fieldCount = 0) : m_fields(fieldCount) {}
    ~TRecordStore() { std::free(m_text); }
    TRecordStore(TRecordStore&& other) noexcept { swap(other); }
    TRecordStore& operator=(TRecordStore&& other) noexcept
    {
        TRecordStore moved(std::move(other));
        swap(moved);
        return *this;
    }
    TRecordStore(const TRecordStore&) = delete;
    TRecordStore& operator=(const TRecordStore&) = delete;

    int FieldCount() const { return m_fields; }
    int Count() const { return m_fields ? int(m_slots.size() / size_t(m_fields)) : 0; }
    QStringView Value(int record, int field) const
    {
        const Slot& s = m_slots[size_t(record) * size_t(m_fields) + size_t(field)];
        return s.length ? QStringView(m_text + s.offset, qsizetype(s.length)) : QStringView();
    }
    QString Text(int record, int field) const { return Value(record, field).toString(); }

    // A record of empty values at the end; its index.
    int Append();
    // Copies text into the value of a field.
    void Set(int record, int field, QStringView text);
    // Removes a record; the records after it move up.
    void Remove(int record);
    // Room for this many more records and characters, so that reading a
    // file sizes the store once.
    void Reserve(qsizetype records, qsizetype characters);
    // Gives back what reading reserved beyond what it used.
    void Squeeze();

    // --- reading: the value of the last record's field is written in place
    // Room for at least Count characters at the end of the text; returns
    // where to write them.
    char16_t* TextEnd(qsizetype count)
    {
        if (m_size + count > m_capacity)
            reserveText(m_size + count);
        return m_text + m_size;
    }
    // The Count characters written at TextEnd become the value of the field
    // of the last record.
    void TakeWritten(int field, qsizetype count)
    {
        Slot& slot = m_slots[m_slots.size() - size_t(m_fields) + size_t(field)];
        m_garbage += qsizetype(slot.length);
        slot.offset = quint32(m_size);
        slot.length = quint32(count);
        m_size += count;
    }
    // Drops the last record and the text written for it (a row a change log
    // deleted).
    void DropLast();

private:
    struct Slot {
        quint32 offset = 0;
        quint32 length = 0;
    };
    void swap(TRecordStore& other) noexcept;
    void reserveText(qsizetype total);
    void compact();

    int m_fields = 0;
    std::vector<Slot> m_slots;
    char16_t* m_text = nullptr;
    qsizetype m_size = 0;     // characters in use, garbage included
    qsizetype m_capacity = 0; // characters allocated
    qsizetype m_garbage = 0;  // characters no slot refers to
    qsizetype m_lastStart = 0; // where the last record's text began
};

} // namespace plat
