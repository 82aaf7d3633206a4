/*
 * Rebuilds a CFF font program as a CID-keyed font whose CID equals the glyph index, and pulls one
 * table out of an sfnt file or collection. The reading helpers parse the header, INDEX structures,
 * DICTs, Private dictionaries and FDSelect into absolute offsets and raw entry bytes. cffCidSubset
 * then writes a new header, name, top DICT, strings, global subroutines, charset, FDSelect,
 * CharStrings, FDArray and Private dictionaries in that order. Every offset the new top DICT and
 * font dictionaries hold is a five-byte integer, so their sizes are known before the offsets are,
 * and the layout is computed in one pass. Any malformed input ends in plat::Exception through bad.
 */
#include "zdCFFFont.h"

#include "Exceptions.h"

#include <QString>

#include <cstring>
#include <set>

namespace {

// Every parse failure goes through here, so callers never receive a partly built result.
[[noreturn]] void bad(const char* what)
{
    throw plat::Exception(QStringLiteral("CFF font format error: %1").arg(QLatin1String(what)));
}

// Dictionary operators (two-byte ones as 1200 + the second byte).
constexpr int kCharset = 15;
constexpr int kEncoding = 16;
constexpr int kCharStrings = 17;
constexpr int kPrivate = 18;
constexpr int kSubrs = 19;
constexpr int kCharstringType = 1206;
constexpr int kSyntheticBase = 1220;
constexpr int kROS = 1230;
constexpr int kCIDCount = 1234;
constexpr int kUIDBase = 1235;
constexpr int kFDArray = 1236;
constexpr int kFDSelect = 1237;
constexpr int kEscape = 12;
constexpr int kStandardStrings = 391; // SIDs below this are the predefined strings
constexpr char kEndChar = 14;
constexpr int kMaxOperands = 48;

// Reads a big-endian unsigned integer of 1 to 4 bytes. Any read that would cross the buffer's end
// raises instead, which is what lets the parsers below follow raw offsets taken from the font.
quint32 readUnsigned(const QByteArray& b, qsizetype at, int size)
{
    if (at < 0 || size < 1 || size > 4 || at + size > b.size())
        bad("data beyond the end");
    quint32 v = 0;
    for (int k = 0; k < size; ++k)
        v = (v << 8) | quint8(b[at + k]);
    return v;
}

// Writes the low size bytes of v big-endian; higher bytes are dropped, so the caller must pick a
// size wide enough for v.
void putUnsigned(QByteArray& out, quint32 v, int size)
{
    for (int k = size - 1; k >= 0; --k)
        out += char((v >> (8 * k)) & 0xFF);
}

// An INDEX: where each item starts (count + 1 entries, absolute) and where
// the whole structure ends.
struct Index {
    qsizetype start = 0, end = 0;
    // Absolute positions in the buffer, already converted from the INDEX's 1-based offsets; empty
    // when the INDEX has no items.
    std::vector<qsizetype> offsets;
    int count() const { return offsets.empty() ? 0 : int(offsets.size()) - 1; }
    // No bounds check on i; callers keep it below count().
    QByteArray item(const QByteArray& b, int i) const
    {
        return b.mid(offsets[size_t(i)], offsets[size_t(i) + 1] - offsets[size_t(i)]);
    }
    QByteArray whole(const QByteArray& b) const { return b.mid(start, end - start); }
};

// An empty INDEX is only its two-byte count. Otherwise each offset is checked to be at least 1,
// inside the buffer and not below the previous one, so item() can slice without further checks.
Index readIndex(const QByteArray& b, qsizetype at)
{
    Index idx;
    idx.start = at;
    const int count = int(readUnsigned(b, at, 2));
    if (count == 0) {
        idx.end = at + 2;
        return idx;
    }
    const int offSize = int(readUnsigned(b, at + 2, 1));
    if (offSize < 1 || offSize > 4)
        bad("INDEX offset size");
    // Offsets count from the byte before the data. With count 2 and offSize 1 the data starts at
    // at + 6, base is at + 5, and offset 1 maps to at + 6.
    const qsizetype base = at + 3 + qsizetype(count + 1) * offSize - 1;
    idx.offsets.reserve(size_t(count) + 1);
    for (int i = 0; i <= count; ++i) {
        const quint32 o = readUnsigned(b, at + 3 + qsizetype(i) * offSize, offSize);
        const qsizetype abs = base + qsizetype(o);
        if (o < 1 || abs > b.size() || (!idx.offsets.empty() && abs < idx.offsets.back()))
            bad("INDEX offsets");
        idx.offsets.push_back(abs);
    }
    // The last offset points just past the final item, which is where the INDEX ends.
    idx.end = idx.offsets.back();
    return idx;
}

QByteArray writeIndex(const std::vector<QByteArray>& items)
{
    QByteArray out;
    putUnsigned(out, quint32(items.size()), 2);
    if (items.empty())
        return out;
    // The last offset is 1 plus all item sizes, and offSize is chosen to hold it: items of 100 and
    // 200 bytes give 301, which needs 2 bytes.
    qint64 total = 1;
    for (const QByteArray& i : items)
        total += i.size();
    const int offSize = total <= 0xFF ? 1 : total <= 0xFFFF ? 2 : total <= 0xFFFFFF ? 3 : 4;
    out += char(offSize);
    quint32 o = 1;
    putUnsigned(out, o, offSize);
    for (const QByteArray& i : items) {
        o += quint32(i.size());
        putUnsigned(out, o, offSize);
    }
    for (const QByteArray& i : items)
        out += i;
    return out;
}

// One DICT entry: its operator, its integer operands (reals count as 0:
// no operand this rewrite reads is real) and its bytes as they were.
struct Entry {
    int op = 0;
    std::vector<qint64> operands;
    // raw spans from the entry's first operand to its operator, so copying it reproduces the whole
    // entry unchanged.
    QByteArray raw;
};

// A real is packed in nibbles and ends at the first 0xF nibble in either half of a byte; only its
// length matters here.
void skipReal(const QByteArray& b, qsizetype& p, qsizetype end)
{
    for (;;) {
        if (p >= end)
            bad("unterminated real number");
        const quint8 v = quint8(b[p++]);
        if ((v >> 4) == 0xF || (v & 0xF) == 0xF)
            return;
    }
}

// Operands gather in e until an operator byte (0 to 21) closes the entry. An empty range gives no
// entries.
std::vector<Entry> readDict(const QByteArray& b, qsizetype start, qsizetype end)
{
    if (start < 0 || end > b.size() || start > end)
        bad("DICT beyond the end");
    std::vector<Entry> entries;
    Entry e;
    qsizetype p = start, entryStart = start;
    while (p < end) {
        const int b0 = quint8(b[p++]);
        if (b0 <= 21) {
            e.op = b0;
            if (b0 == kEscape) {
                if (p >= end)
                    bad("DICT operator");
                e.op = 1200 + quint8(b[p++]);
            }
            // entryStart marks where the current entry's first operand began.
            e.raw = b.mid(entryStart, p - entryStart);
            entries.push_back(std::move(e));
            e = Entry();
            entryStart = p;
            continue;
        }
        // Operand encodings: 28 is a signed 16-bit value and 29 a signed 32-bit one. 32 to 246
        // give b0 - 139 in one byte, so 139 is 0. 247 to 254 use a second byte for ±108 to ±1131:
        // 247 followed by 0 gives 108, 251 followed by 0 gives -108.
        qint64 v = 0;
        if (b0 == 28) {
            v = qint16(readUnsigned(b, p, 2));
            p += 2;
        } else if (b0 == 29) {
            v = qint32(readUnsigned(b, p, 4));
            p += 4;
        } else if (b0 == 30) {
            skipReal(b, p, end);
        } else if (b0 >= 32 && b0 <= 246) {
            v = b0 - 139;
        } else if (b0 >= 247 && b0 <= 250) {
            v = (b0 - 247) * 256 + qint64(readUnsigned(b, p++, 1)) + 108;
        } else if (b0 >= 251 && b0 <= 254) {
            v = -(b0 - 251) * 256 - qint64(readUnsigned(b, p++, 1)) - 108;
        } else {
            bad("DICT operand");
        }
        // p can only pass end after a multi-byte operand. The count cap bounds memory on input
        // that never reaches an operator.
        if (p > end || e.operands.size() >= size_t(kMaxOperands))
            bad("DICT operands");
        e.operands.push_back(v);
    }
    // Operands with no closing operator mean the DICT was cut short.
    if (!e.operands.empty())
        bad("DICT ends with operands");
    return entries;
}

// Returns the first entry with op, or null; later duplicates are ignored.
const Entry* find(const std::vector<Entry>& dict, int op)
{
    for (const Entry& e : dict)
        if (e.op == op)
            return &e;
    return nullptr;
}

qint64 operand(const Entry& e, size_t k)
{
    if (k >= e.operands.size())
        bad("missing operand");
    return e.operands[k];
}

QByteArray opBytes(int op)
{
    QByteArray out;
    if (op >= 1200) {
        out += char(kEscape);
        out += char(op - 1200);
    } else {
        out += char(op);
    }
    return out;
}

// Integers in the five-byte form, so that a dictionary keeps its size
// whatever offsets it holds.
QByteArray int5(qint64 v)
{
    QByteArray out(1, char(29));
    putUnsigned(out, quint32(qint32(v)), 4);
    return out;
}

// A font's private dictionary without its Subrs entry, and its local
// subroutines as they were (empty when it has none).
struct Private {
    // Every entry's raw bytes except Subrs, in their original order.
    QByteArray body;
    QByteArray subrs;

    QByteArray dict(bool withSubrs) const
    {
        QByteArray d = body;
        if (withSubrs)
            d += int5(body.size() + 6) + opBytes(kSubrs); // the subroutines follow the dictionary
        return d;
    }
    QByteArray bytes() const
    {
        const bool withSubrs = !subrs.isEmpty();
        return dict(withSubrs) + subrs;
    }
    // The size the font dictionary's Private entry declares; the subroutines that follow are not
    // counted.
    qsizetype dictSize() const { return dict(!subrs.isEmpty()).size(); }
};

// Operand 0 of the Private entry is the size and operand 1 the offset, and the Subrs offset is
// relative to that offset. The local subroutine INDEX is copied whole, so its charstrings and
// numbering stay as they were.
Private readPrivate(const QByteArray& b, const Entry& privateEntry)
{
    const qint64 size = operand(privateEntry, 0), offset = operand(privateEntry, 1);
    if (size < 0 || offset < 0 || offset + size > b.size())
        bad("Private DICT beyond the end");
    Private p;
    for (const Entry& e : readDict(b, qsizetype(offset), qsizetype(offset + size))) {
        if (e.op != kSubrs) {
            p.body += e.raw;
            continue;
        }
        const qint64 at = offset + operand(e, 0);
        if (operand(e, 0) <= 0 || at >= b.size())
            bad("Subrs offset");
        p.subrs = readIndex(b, qsizetype(at)).whole(b);
    }
    return p;
}

// Each glyph's font dictionary from FDSelect.
std::vector<int> readFDSelect(const QByteArray& b, qsizetype at, int glyphs, int fdCount)
{
    // Format 0 has one byte per glyph. In format 3 each range ends at the next range's first
    // glyph, and the final sentinel must not exceed the glyph count. Glyphs no range covers stay
    // at dictionary 0, and every index is checked against fdCount at the end.
    std::vector<int> fds(size_t(glyphs), 0);
    const int format = int(readUnsigned(b, at, 1));
    if (format == 0) {
        for (int g = 0; g < glyphs; ++g)
            fds[size_t(g)] = int(readUnsigned(b, at + 1 + g, 1));
    } else if (format == 3) {
        const int ranges = int(readUnsigned(b, at + 1, 2));
        if (ranges < 1)
            bad("FDSelect ranges");
        for (int r = 0; r < ranges; ++r) {
            const qsizetype rec = at + 3 + qsizetype(r) * 3;
            const int first = int(readUnsigned(b, rec, 2));
            const int fd = int(readUnsigned(b, rec + 2, 1));
            const int next = int(readUnsigned(b, rec + 3, 2)); // the next range's first, or the sentinel
            if (first > next || next > glyphs || (r == 0 && first != 0))
                bad("FDSelect ranges");
            for (int g = first; g < next; ++g)
                fds[size_t(g)] = fd;
        }
    } else {
        bad("FDSelect format");
    }
    for (int fd : fds)
        if (fd >= fdCount)
            bad("FDSelect names a missing font dictionary");
    return fds;
}

// Always writes format 3 and starts a new range wherever the dictionary changes: {0, 0, 1} gives
// ranges (0, 0) and (2, 1), count 2 and sentinel 3, 11 bytes in all.
QByteArray fdSelectBytes(const std::vector<int>& fds)
{
    QByteArray ranges;
    int count = 0;
    for (size_t g = 0; g < fds.size(); ++g)
        if (g == 0 || fds[g] != fds[g - 1]) {
            putUnsigned(ranges, quint32(g), 2);
            putUnsigned(ranges, quint32(fds[g]), 1);
            ++count;
        }
    QByteArray out(1, char(3));
    putUnsigned(out, quint32(count), 2);
    out += ranges;
    putUnsigned(out, quint32(fds.size()), 2);
    return out;
}

// CID i is glyph i.
QByteArray identityCharset(int glyphs)
{
    // Glyph 0 is implicit. Format 2 with one range starting at 1 and nLeft glyphs - 2 covers
    // glyphs 1 to glyphs - 1: 10 glyphs give first 1, nLeft 8, so CIDs 1 to 9. With fewer than 2
    // glyphs only glyph 0 exists, so an empty format 0 charset is written.
    if (glyphs < 2)
        return QByteArray(1, char(0));
    QByteArray out(1, char(2));
    putUnsigned(out, 1, 2);
    putUnsigned(out, quint32(glyphs - 2), 2);
    return out;
}

} // namespace

namespace zd {

// In a collection ('ttcf') the face count is at byte 8 and each face's directory offset follows
// from byte 12; a plain file has its directory at 0. Records are 16 bytes from directory + 12,
// with the tag first and the offset and length at +8 and +12. Only the tag's four characters are
// compared.
QByteArray sfntTable(const QByteArray& File, int FaceIndex, const char (&Tag)[5])
{
    qsizetype face = 0;
    if (File.startsWith("ttcf")) {
        const int faces = int(readUnsigned(File, 8, 4));
        // A face index outside the collection gives an empty result rather than an exception.
        if (FaceIndex < 0 || FaceIndex >= faces)
            return {};
        face = qsizetype(readUnsigned(File, 12 + qsizetype(FaceIndex) * 4, 4));
    }
    const int tables = int(readUnsigned(File, face + 4, 2));
    for (int t = 0; t < tables; ++t) {
        const qsizetype rec = face + 12 + qsizetype(t) * 16;
        if (rec + 16 > File.size())
            bad("table directory beyond the end");
        if (std::memcmp(File.constData() + rec, Tag, 4) != 0)
            continue;
        const quint32 offset = readUnsigned(File, rec + 8, 4), length = readUnsigned(File, rec + 12, 4);
        if (qint64(offset) + length > File.size())
            bad("table beyond the end");
        return File.mid(offset, length);
    }
    return {};
}

QByteArray cffCidSubset(const QByteArray& Cff, const std::vector<quint16>& KeptGlyphs, const QByteArray& FontName)
{
    const QByteArray& b = Cff;
    // Only major version 1 is accepted. The header size is read from byte 2, so any extra header
    // bytes are skipped.
    if (readUnsigned(b, 0, 1) != 1)
        bad("version");
    const qsizetype headerSize = readUnsigned(b, 2, 1);
    // The four INDEXes follow the header back to back, each starting where the previous one ends.
    const Index names = readIndex(b, headerSize);
    const Index tops = readIndex(b, names.end);
    const Index strings = readIndex(b, tops.end);
    const Index globalSubrs = readIndex(b, strings.end);
    if (tops.count() < 1)
        bad("no font");
    // Only the first font of the set is used.
    const std::vector<Entry> top = readDict(b, tops.offsets[0], tops.offsets[1]);
    // A missing CharstringType means the default, so only an explicit value other than 2 is
    // rejected.
    if (const Entry* type = find(top, kCharstringType); type && operand(*type, 0) != 2)
        bad("charstring type");
    const Entry* charStringsEntry = find(top, kCharStrings);
    if (!charStringsEntry)
        bad("no CharStrings");
    const Index charStrings = readIndex(b, qsizetype(operand(*charStringsEntry, 0)));
    const int glyphs = charStrings.count();
    if (glyphs < 1)
        bad("no glyphs");

    // The font dictionaries: a CID-keyed font's own, or one made of a
    // name-keyed font's matrix and private dictionary.
    const bool cidKeyed = find(top, kROS) != nullptr;
    std::vector<QByteArray> fdBodies;
    std::vector<Private> privates;
    // Every glyph defaults to dictionary 0, which is what a name-keyed font needs since it gets
    // exactly one.
    std::vector<int> fdOfGlyph(size_t(glyphs), 0);
    if (cidKeyed) {
        const Entry* fdArray = find(top, kFDArray);
        const Entry* fdSelect = find(top, kFDSelect);
        if (!fdArray || !fdSelect)
            bad("CID font without FDArray or FDSelect");
        const Index fds = readIndex(b, qsizetype(operand(*fdArray, 0)));
        // In each font dictionary the Private entry is split out, because it is rewritten with new
        // offsets; every other entry is kept as raw bytes.
        for (int i = 0; i < fds.count(); ++i) {
            QByteArray body;
            Private priv;
            for (const Entry& e : readDict(b, fds.offsets[size_t(i)], fds.offsets[size_t(i) + 1])) {
                if (e.op == kPrivate)
                    priv = readPrivate(b, e);
                else
                    body += e.raw;
            }
            fdBodies.push_back(body);
            privates.push_back(priv);
        }
        if (fdBodies.empty())
            bad("empty FDArray");
        fdOfGlyph = readFDSelect(b, qsizetype(operand(*fdSelect, 0)), glyphs, int(fdBodies.size()));
    } else {
        // The font's matrix stays in the top dictionary, where readers take
        // the units per em from; the font dictionary has none of its own
        // (poppler renders glyphs under an identity one many times slower).
        fdBodies.push_back(QByteArray());
        const Entry* priv = find(top, kPrivate);
        if (!priv)
            bad("no Private DICT");
        privates.push_back(readPrivate(b, *priv));
    }

    // The original strings stay in place so SIDs in copied top DICT entries keep their meaning.
    // The two new strings take the next SIDs, 391 plus the old count, for the ROS entry.
    std::vector<QByteArray> stringItems;
    for (int i = 0; i < strings.count(); ++i)
        stringItems.push_back(strings.item(b, i));
    const int adobe = kStandardStrings + int(stringItems.size());
    stringItems.push_back("Adobe");
    stringItems.push_back("Identity");

    // Unkept glyphs keep their slot with an endchar-only charstring, so glyph indices, and with
    // them CIDs, do not shift.
    std::vector<bool> keep(size_t(glyphs), false);
    keep[0] = true;
    for (quint16 g : KeptGlyphs)
        if (g < glyphs)
            keep[g] = true;
    std::vector<QByteArray> charStringItems;
    charStringItems.reserve(size_t(glyphs));
    for (int g = 0; g < glyphs; ++g)
        charStringItems.push_back(keep[size_t(g)] ? charStrings.item(b, g) : QByteArray(1, kEndChar));

    // Everything after the top dictionary, with offsets from its start.
    const QByteArray charset = identityCharset(glyphs);
    const QByteArray fdSelect = fdSelectBytes(fdOfGlyph);
    const QByteArray charStringIndex = writeIndex(charStringItems);
    // Each font dictionary gets its Private size and absolute offset. privatesAt advances by each
    // Private's full bytes, subroutines included, because the Privates are written back to back in
    // this same order.
    auto fdArrayIndex = [&](qsizetype privatesAt) {
        std::vector<QByteArray> dicts;
        for (size_t i = 0; i < fdBodies.size(); ++i) {
            dicts.push_back(fdBodies[i] + int5(privates[i].dictSize()) + int5(privatesAt) + opBytes(kPrivate));
            privatesAt += privates[i].bytes().size();
        }
        return writeIndex(dicts);
    };
    auto topDict = [&](qsizetype at) {
        // ROS names the added 'Adobe' and 'Identity' strings with supplement 0, and is written
        // first in the top DICT.
        QByteArray d = int5(adobe) + int5(adobe + 1) + int5(0) + opBytes(kROS);
        // These entries are dropped from the original; the ones the CID layout needs are written
        // again here with new values.
        static const std::set<int> replaced = {kROS,       kCharset,  kEncoding, kCharStrings, kPrivate,
                                               kFDArray,   kFDSelect, kCIDCount, kSyntheticBase, kUIDBase};
        for (const Entry& e : top)
            if (!replaced.count(e.op))
                d += e.raw;
        d += int5(glyphs) + opBytes(kCIDCount);
        // The data after the global subroutine INDEX is laid out in this order, and the output
        // below appends it in the same order.
        const qsizetype charsetAt = at, fdSelectAt = charsetAt + charset.size(),
                        charStringsAt = fdSelectAt + fdSelect.size(),
                        fdArrayAt = charStringsAt + charStringIndex.size();
        d += int5(charsetAt) + opBytes(kCharset);
        d += int5(fdSelectAt) + opBytes(kFDSelect);
        d += int5(charStringsAt) + opBytes(kCharStrings);
        d += int5(fdArrayAt) + opBytes(kFDArray);
        return d;
    };

    QByteArray out;
    // Header: major version 1, minor 0, header size 4, absolute offset size 4.
    out += char(1);
    out += char(0);
    out += char(4);
    out += char(4);
    out += writeIndex({FontName});
    const QByteArray stringIndex = writeIndex(stringItems);
    // The global subroutines are copied byte for byte, since kept charstrings may call them.
    const QByteArray globalSubrIndex = globalSubrs.whole(b);
    // The top dictionary's size does not depend on the offsets it holds.
    const qsizetype topIndexSize = writeIndex({topDict(0)}).size();
    // The name INDEX is already in out, so dataAt is the position right after the global
    // subroutine INDEX, where the charset goes.
    const qsizetype dataAt = out.size() + topIndexSize + stringIndex.size() + globalSubrIndex.size();
    out += writeIndex({topDict(dataAt)});
    out += stringIndex;
    out += globalSubrIndex;
    out += charset;
    out += fdSelect;
    out += charStringIndex;
    const qsizetype fdArrayAt = out.size();
    // The FDArray INDEX's size does not depend on the offsets either, so a dry run at 0 tells
    // where the Private dictionaries start.
    const qsizetype privatesAt = fdArrayAt + fdArrayIndex(0).size();
    out += fdArrayIndex(privatesAt);
    // Privates go in FDArray order, matching the offsets fdArrayIndex assigned.
    for (const Private& p : privates)
        out += p.bytes();
    return out;
}

} // namespace zd
