/*
 * Reads a saved data packet in two stages: PacketReader turns the decoded text into a tree of
 * Element values, and ReadTree then walks DATAPACKET, METADATA/FIELDS and ROWDATA in that tree.
 * ReadTree is the entry point. It picks the text encoding, parses, builds the field definitions
 * with a case-insensitive duplicate check, and merges change-log rows into the rows before them.
 * It then numbers rows whose autoinc id is empty and checks every non-text value against its
 * field's type. Every refusal throws EDBClient with text from PacketFaultMessage, and parse errors
 * also carry a line and column.
 */
#pragma once
// The data packet's reader as it was before it read in one pass: a small
// tolerant XML reader that builds the element tree of the whole file and
// then takes the packet out of it. Kept as the oracle that the one-pass
// reader must agree with on every input, damaged ones included: the same
// refusals with the same messages, the same fields and rows.

#include "CodePage.h"
#include "DataPacket.h"
#include "Exceptions.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <vector>

namespace treereader {

using namespace plat;

// Each row holds one string per definition, at the same index. autoIncValue is the next id to hand
// out.
struct TreePacket {
    std::vector<TFieldDef> defs;
    std::vector<QStringList> rows;
    qint64 autoIncValue = 1;
};

// Attributes stay in file order. Duplicate keys are kept, and lookups return the first of them.
struct Element {
    QString name;
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<Element> children;

    // A linear search that ignores case and returns the first match, or nullptr when none matches.
    const QString* attribute(QLatin1String key) const
    {
        for (const auto& [k, v] : attributes)
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return &v;
        return nullptr;
    }
    // Only the first child with the name counts, so, for example, a second ROWDATA element is
    // ignored.
    const Element* child(QLatin1String key) const
    {
        for (const auto& c : children)
            if (c.name.compare(key, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }
};

constexpr int kIso88592 = 28592;

// Used for faults found after parsing, which have no position in the text.
[[noreturn]] inline void fail(TPacketFault fault, const QStringList& details = {})
{
    throw EDBClient(PacketFaultMessage(fault, details));
}

// A small tolerant XML reader for the packet: elements and attributes only;
// text between elements is ignored.
class PacketReader {
public:
    explicit PacketReader(QString text) : m_s(std::move(text)) {}

    // Accepts letters and digits of any script plus _ : . -. It is public so that fieldDefOf
    // checks field names by the same rule the parser applies to attribute names.
    static bool isNameChar(QChar c)
    {
        return c.isLetterOrNumber() || c == u'_' || c == u':' || c == u'.' || c == u'-';
    }

    Element document()
    {
        // A leading U+FEFF is stepped over, not removed, so it still counts in the column of the
        // first line.
        if (m_s.startsWith(QChar(0xFEFF)))
            ++m_pos;
        skipMisc();
        if (!at(u'<'))
            fail(TPacketFault::NoRoot, m_pos);
        Element root = element(0);
        skipMisc();
        // Anything but blanks, comments and instructions after the root, such as a second element,
        // is refused.
        if (m_pos < m_s.size())
            fail(TPacketFault::TextAfterRoot, m_pos);
        return root;
    }

private:
    // The root is parsed at depth 0 and depth 65 is refused, so at most 65 levels nest.
    static constexpr int kMaxDepth = 64;

    // The fault at a character of the text, placed by line and column.
    [[noreturn]] void fail(TPacketFault fault, qsizetype at, const QStringList& details = {}) const
    {
        const qsizetype lineStart = at > 0 ? m_s.lastIndexOf(u'\n', at - 1) + 1 : 0;
        const qsizetype line = 1 + QStringView(m_s).first(at).count(u'\n');
        throw EDBClient(PacketFaultMessage(fault, details, line, at - lineStart + 1));
    }

    bool at(char16_t c) const { return m_pos < m_s.size() && m_s[m_pos] == QChar(c); }
    bool at(QLatin1String text) const { return QStringView(m_s).mid(m_pos).startsWith(text); }
    // Only XML's four blank characters count, not other Unicode spaces.
    static bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
    void skipSpace()
    {
        while (m_pos < m_s.size() && isSpace(m_s[m_pos]))
            ++m_pos;
    }
    void skipPast(QLatin1String end)
    {
        // The search starts at the opening itself. If the closing string is never found, the fault
        // points at the unclosed construct.
        const qsizetype i = m_s.indexOf(end, m_pos);
        if (i < 0)
            fail(TPacketFault::UnterminatedMarkup, m_pos);
        m_pos = i + end.size();
    }
    // Declarations, processing instructions, comments, DOCTYPE, blanks.
    void skipMisc()
    {
        for (;;) {
            skipSpace();
            if (at(QLatin1String("<?")))
                skipPast(QLatin1String("?>"));
            else if (at(QLatin1String("<!--")))
                skipPast(QLatin1String("-->"));
            else if (at(QLatin1String("<!")))
                skipPast(QLatin1String(">"));
            else
                return;
        }
    }
    // An empty name fails where it was expected, as in "< a" or "a=".
    QString name()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_s.size() && isNameChar(m_s[m_pos]))
            ++m_pos;
        if (m_pos == start)
            fail(TPacketFault::NameExpected, m_pos);
        return m_s.mid(start, m_pos - start);
    }
    // Either quote character opens a value, and the other one may then appear inside it.
    // References are decoded, and a raw '<' is refused. Text that ends before the closing quote
    // fails.
    QString attributeValue()
    {
        if (!at(u'"') && !at(u'\''))
            fail(TPacketFault::QuotedValueExpected, m_pos);
        const QChar quote = m_s[m_pos++];
        QString value;
        while (m_pos < m_s.size() && m_s[m_pos] != quote) {
            const QChar c = m_s[m_pos];
            if (c == u'&') {
                reference(value);
            } else if (c == u'<') {
                fail(TPacketFault::LessThanInValue, m_pos);
            } else {
                value += c;
                ++m_pos;
            }
        }
        if (m_pos >= m_s.size())
            fail(TPacketFault::UnterminatedValue, m_pos);
        ++m_pos;
        return value;
    }
    void reference(QString& out)
    {
        const qsizetype start = m_pos;
        const qsizetype end = m_s.indexOf(u';', m_pos);
        // The ';' must come within 12 characters of the '&', so a reference holds at most 11
        // characters, and a lone '&' with no ';' close after it fails at the '&'. For example,
        // "&#x10FFFF;" spans 9 characters.
        if (end < 0 || end - start > 12)
            fail(TPacketFault::BadReference, start);
        const QStringView ref = QStringView(m_s).mid(start + 1, end - start - 1);
        m_pos = end + 1;
        if (ref == u"lt")
            out += u'<';
        else if (ref == u"gt")
            out += u'>';
        else if (ref == u"amp")
            out += u'&';
        else if (ref == u"apos")
            out += u'\'';
        else if (ref == u"quot")
            out += u'"';
        else if (ref.startsWith(u'#')) {
            bool ok = false;
            // x or X selects hex, otherwise decimal. Digits that are empty or not numbers fail
            // toUInt, so "&#;" is refused.
            const uint code = (ref.size() > 1 && (ref[1] == u'x' || ref[1] == u'X')) ? ref.mid(2).toUInt(&ok, 16)
                                                                                       : ref.mid(1).toUInt(&ok, 10);
            // Refuses NUL, code points beyond U+10FFFF, and lone surrogate code points.
            if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                fail(TPacketFault::BadReference, start);
            // Not QString::fromUcs4: it takes a leading U+FEFF for a byte-order
            // mark and drops it.
            if (QChar::requiresSurrogates(code)) {
                // Code points above U+FFFF become a surrogate pair. For example, 0x1F600 becomes
                // D83D then DE00.
                out += QChar(QChar::highSurrogate(code));
                out += QChar(QChar::lowSurrogate(code));
            } else {
                out += QChar(char16_t(code));
            }
        } else {
            // Any other name, such as "nbsp", is an unknown entity.
            fail(TPacketFault::UnknownEntity, start);
        }
    }
    // Must be entered with m_pos at '<'. It reads the start tag's attributes, then the content,
    // and returns just past the element's end.
    Element element(int depth)
    {
        if (depth > kMaxDepth)
            fail(TPacketFault::NestedTooDeeply, m_pos);
        ++m_pos; // '<'
        Element e;
        e.name = name();
        for (;;) {
            skipSpace();
            if (at(QLatin1String("/>"))) {
                m_pos += 2;
                return e;
            }
            if (at(u'>')) {
                ++m_pos;
                break;
            }
            QString key = name();
            skipSpace();
            if (!at(u'='))
                fail(TPacketFault::EqualsExpected, m_pos);
            ++m_pos;
            skipSpace();
            e.attributes.emplace_back(std::move(key), attributeValue());
        }
        for (;;) {
            // Text between child elements is skipped by jumping to the next '<'. If no '<'
            // remains, the fault names the open element.
            const qsizetype lt = m_s.indexOf(u'<', m_pos);
            if (lt < 0)
                fail(TPacketFault::MissingEndTag, m_pos, {e.name});
            m_pos = lt;
            if (at(QLatin1String("</"))) {
                m_pos += 2;
                const qsizetype where = m_pos;
                // End-tag names must match exactly, letter case included, unlike the
                // case-insensitive lookups. A mismatch is reported at the name.
                if (name() != e.name)
                    fail(TPacketFault::EndTagMismatch, where, {e.name});
                skipSpace();
                if (!at(u'>'))
                    fail(TPacketFault::GreaterExpected, m_pos);
                ++m_pos;
                return e;
            }
            if (at(QLatin1String("<!--")))
                skipPast(QLatin1String("-->"));
            else if (at(QLatin1String("<?")))
                skipPast(QLatin1String("?>"));
            else if (at(QLatin1String("<![CDATA[")))
                skipPast(QLatin1String("]]>"));
            else
                e.children.push_back(element(depth + 1));
        }
    }

    QString m_s;
    qsizetype m_pos = 0;
};

inline QString decodePacket(const QByteArray& bytes)
{
    // A UTF-8 byte-order mark settles the encoding, and the mark itself is dropped.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // The declaration is ASCII in every encoding a packet comes in.
    const qsizetype end = bytes.indexOf("?>");
    if (bytes.startsWith("<?xml") && end > 0) {
        const QByteArray decl = bytes.left(end).toLower();
        const qsizetype at = decl.indexOf("encoding=");
        // The quote is the character right after "encoding=", so blanks around the '=' are not
        // expected. Without a closing quote, the rest of the declaration is taken as the name.
        if (at >= 0 && at + 10 < decl.size()) {
            const char quote = decl[at + 9];
            const qsizetype close = decl.indexOf(quote, at + 10);
            const QByteArray name = decl.mid(at + 10, close < 0 ? -1 : close - at - 10).trimmed();
            if (name == "utf-8" || name == "utf8")
                return QString::fromUtf8(bytes);
            if (name == "iso-8859-2" || name == "latin2")
                return codePageToUnicode(kIso88592, bytes);
        }
    }
    // With an unknown encoding name, or none at all, the bytes are read as cp1250.
    return cp1250ToUnicode(bytes);
}

inline bool isTrue(const QString* value)
{
    // Only "true" in any case, with surrounding blanks, counts. Values such as "1" or "yes", and a
    // missing attribute, are false.
    return value && value->trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

inline TFieldDef fieldDefOf(const Element& f)
{
    const QString* attrname = f.attribute(QLatin1String("attrname"));
    const QString* fieldtype = f.attribute(QLatin1String("fieldtype"));
    // Faults are checked in order: a missing or empty name, then bad name characters, then a
    // missing type.
    if (!attrname || attrname->isEmpty())
        fail(TPacketFault::FieldWithoutName);
    // The name is written as an attribute name of every row: one that could
    // not be read back there would make the next saved file unreadable.
    if (!std::all_of(attrname->begin(), attrname->end(), PacketReader::isNameChar))
        fail(TPacketFault::InvalidFieldName, {*attrname});
    if (!fieldtype)
        fail(TPacketFault::FieldWithoutType, {*attrname});
    TFieldDef def;
    def.Name = *attrname;
    def.PacketType = *fieldtype;
    if (const QString* s = f.attribute(QLatin1String("SUBTYPE")))
        def.PacketSubtype = *s;
    def.DataType = PacketFieldType(def.PacketType, def.PacketSubtype);
    def.ReadOnly = isTrue(f.attribute(QLatin1String("readonly")));
    def.Required = isTrue(f.attribute(QLatin1String("required")));
    def.Hidden = isTrue(f.attribute(QLatin1String("hidden")));
    def.LinkField = isTrue(f.attribute(QLatin1String("linkfield")));
    if (const QString* w = f.attribute(QLatin1String("WIDTH")))
        def.Size = std::max(0, w->trimmed().toInt());
    if (const QString* d = f.attribute(QLatin1String("DECIMALS"))) {
        bool ok = false;
        const int n = d->trimmed().toInt(&ok);
        // Decimals that do not parse leave the definition's default in place.
        if (ok)
            def.Decimals = n;
    }
    return def;
}

// Every value reaches expressions as its field's type: one that is not of
// that type would print as something else, so the file is refused instead.
inline void checkValues(const TreePacket& packet)
{
    // Text-valued fields are skipped, and every other value must read as its field's type. The row
    // number in the message is 1-based.
    for (size_t f = 0; f < packet.defs.size(); ++f) {
        const TFieldDef& def = packet.defs[f];
        if (IsTextValued(def.DataType))
            continue;
        for (size_t r = 0; r < packet.rows.size(); ++r) {
            const QString& v = packet.rows[r][qsizetype(f)];
            if (!IsPacketValue(def.DataType, v))
                fail(TPacketFault::ValueNotOfType,
                     {v, def.Name, QString::number(r + 1), PacketValueKind(def.DataType)});
        }
    }
}

// RowState bits of a change log.
constexpr int kRowDeleted = 2;
// A row may carry both bits, and the deleted bit is tested first.
constexpr int kRowModified = 8;


inline TreePacket ReadTree(const QByteArray& bytes)
{
    // A file of blanks only counts as empty, before any decoding.
    if (bytes.trimmed().isEmpty())
        fail(TPacketFault::Empty);
    const Element root = PacketReader(decodePacket(bytes)).document();
    // The root's name must match exactly, while the names below it are found in any letter case.
    if (root.name != QLatin1String("DATAPACKET"))
        fail(TPacketFault::OtherRoot, {root.name});
    const Element* metadata = root.child(QLatin1String("METADATA"));
    const Element* fields = metadata ? metadata->child(QLatin1String("FIELDS")) : nullptr;
    if (!fields)
        fail(TPacketFault::NoFieldsElement);

    TreePacket packet;
    QHash<QString, int> indexOfName; // case-folded field name -> index
    for (const Element& f : fields->children) {
        if (f.name.compare(QLatin1String("FIELD"), Qt::CaseInsensitive) != 0)
            continue;
        TFieldDef def = fieldDefOf(f);
        // Keys are folded, so "Kod" and "KOD" count as the same field and are refused.
        const QString key = foldCase(def.Name);
        if (indexOfName.contains(key))
            fail(TPacketFault::FieldTwice, {def.Name});
        indexOfName.insert(key, int(packet.defs.size()));
        packet.defs.push_back(std::move(def));
    }
    if (packet.defs.empty())
        fail(TPacketFault::NoFields);

    // Only the first autoinc field is numbered.
    int autoIncField = -1;
    for (size_t i = 0; i < packet.defs.size(); ++i)
        if (packet.defs[i].DataType == ftAutoInc && autoIncField < 0)
            autoIncField = int(i);

    qint64 stored = 0;
    bool hasStored = false;
    if (const Element* params = metadata->child(QLatin1String("PARAMS")))
        if (const QString* v = params->attribute(QLatin1String("AUTOINCVALUE")))
            stored = v->trimmed().toLongLong(&hasStored);

    const int fieldCount = int(packet.defs.size());
    if (const Element* rowdata = root.child(QLatin1String("ROWDATA"))) {
        packet.rows.reserve(rowdata->children.size());
        for (const Element& row : rowdata->children) {
            if (row.name.compare(QLatin1String("ROW"), Qt::CaseInsensitive) != 0)
                continue;
            int rowState = 0;
            QStringList values;
            // Every row starts with an empty value per field, so a field missing from a row reads
            // empty. Attributes that name no field are dropped. For a repeated attribute, the last
            // value wins.
            for (int i = 0; i < fieldCount; ++i)
                values << QString();
            for (const auto& [key, value] : row.attributes) {
                if (key.compare(QLatin1String("RowState"), Qt::CaseInsensitive) == 0) {
                    rowState = value.trimmed().toInt();
                    continue;
                }
                const auto it = indexOfName.constFind(foldCase(key));
                if (it != indexOfName.cend())
                    values[*it] = value;
            }
            if (rowState & kRowDeleted)
                continue;
            // A modified row with no row before it is kept as a row of its own. Only non-empty
            // values are merged, so such a change never blanks a field.
            if ((rowState & kRowModified) && !packet.rows.empty()) {
                // A change-log update holds the changed fields of the row before it.
                QStringList& original = packet.rows.back();
                for (int i = 0; i < fieldCount; ++i)
                    if (!values[i].isEmpty())
                        original[i] = values[i];
                continue;
            }
            packet.rows.push_back(std::move(values));
        }
    }

    // Numbering never reuses an id present in the file, whatever AUTOINCVALUE says.
    qint64 next = hasStored ? std::max<qint64>(stored, 1) : 1;
    if (autoIncField >= 0) {
        for (const QStringList& r : packet.rows) {
            const QString& v = r[autoIncField];
            if (v.isEmpty())
                continue;
            bool ok = false;
            const qint64 id = v.trimmed().toLongLong(&ok);
            if (!ok)
                fail(TPacketFault::IdNotANumber, {v, packet.defs[autoIncField].Name});
            // With ids 3 and 7 and AUTOINCVALUE 5, next becomes max(5, 4, 8), which is 8. At the
            // qint64 maximum the id is not incremented, so the sum cannot overflow.
            next = std::max(next, id < std::numeric_limits<qint64>::max() ? id + 1 : id);
        }
        // Empty ids get 8, 9, and so on in row order. Written ids are rewritten in plain form, so
        // " 007" becomes "7".
        for (QStringList& r : packet.rows)
            if (r[autoIncField].isEmpty())
                r[autoIncField] = QString::number(next < std::numeric_limits<qint64>::max() ? next++ : next);
            else
                r[autoIncField] = QString::number(r[autoIncField].trimmed().toLongLong());
    }
    packet.autoIncValue = next;
    // Runs after numbering, so the ids filled in here are checked as well.
    checkValues(packet);
    return packet;
}


} // namespace treereader
