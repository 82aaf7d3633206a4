#include "DataPacket.h"

#include "CodePage.h"
#include "Exceptions.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace plat {

namespace {

// ------------------------------------------------------------ field types

struct PacketTypeName {
    TFieldType type;
    const char* fieldtype;
    const char* subtype; // "" when none
};

// How each field type is named in the packet, the first match wins when
// writing; reading looks the pair up (subtype first), then the type alone.
constexpr PacketTypeName kPacketTypes[] = {
    {ftAutoInc, "i4", "Autoinc"},
    {ftString, "string", ""},
    {ftInteger, "i4", ""},
    {ftSmallint, "i2", ""},
    {ftSmallint, "i1", ""},
    {ftWord, "ui2", ""},
    {ftWord, "ui1", ""},
    {ftLargeint, "i8", ""},
    {ftLargeint, "ui4", ""},
    {ftBoolean, "boolean", ""},
    {ftCurrency, "r8", "Money"},
    {ftFloat, "r8", ""},
    {ftBCD, "fixed", ""},
    {ftBCD, "fixedFMT", ""},
    {ftDate, "date", ""},
    {ftTime, "time", ""},
    {ftDateTime, "dateTime", ""},
    {ftTimeStamp, "SQLdateTime", ""},
    {ftWideString, "string.uni", ""},
    {ftMemo, "bin.hex", "Text"},
    {ftMemo, "bin.hex", "WideText"},
    {ftBytes, "bin.hex", ""},
    {ftDataSet, "nested", ""},
    {ftUnknown, "IntArray", ""},
    {ftUnknown, "UIntArray", ""},
};

std::pair<QString, QString> packetTypeOf(const TFieldDef& def)
{
    if (!def.PacketType.isEmpty())
        return {def.PacketType, def.PacketSubtype};
    for (const auto& t : kPacketTypes)
        if (t.type == def.DataType)
            return {QString::fromLatin1(t.fieldtype), QString::fromLatin1(t.subtype)};
    return {QStringLiteral("string"), {}};
}

TFieldType fieldTypeOf(const QString& fieldtype, const QString& subtype)
{
    for (const auto& t : kPacketTypes)
        if (fieldtype == QLatin1String(t.fieldtype) && *t.subtype && subtype.compare(QLatin1String(t.subtype), Qt::CaseInsensitive) == 0)
            return t.type;
    for (const auto& t : kPacketTypes)
        if (fieldtype == QLatin1String(t.fieldtype) && !*t.subtype)
            return t.type;
    return ftUnknown;
}

// ------------------------------------------------------------ writing

void appendReference(QString& out, char32_t code)
{
    // Three digits at least, as the packet's own escapes are written.
    out += QStringLiteral("&#%1;").arg(static_cast<uint>(code), 3, 10, QLatin1Char('0'));
}

void appendAttribute(QString& out, const char* name, const QString& value)
{
    out += QLatin1Char(' ');
    out += QLatin1String(name);
    out += QLatin1String("=\"");
    out += EscapePacketText(value);
    out += QLatin1Char('"');
}

// ------------------------------------------------------------ reading
//
// One pass over the bytes: the metadata becomes field definitions, and
// each row's values are decoded straight into the record store, a value
// at a time. The syntax accepted and the errors raised are those of a
// small tolerant XML reader of elements and attributes (text between
// elements is ignored); errors about the content of a well-formed file
// (the root, the fields, the ids) come only once the whole file has been
// read, in the order of the document's parts, so that a file with several
// faults is always refused for the same one.

constexpr int kIso88592 = 28592;

// What the user is told of each fault, in the order of TPacketFault.
constexpr const char* kFaultTexts[] = {
    "soubor je prázdný",
    "chybí kořenový prvek",
    "text za koncem kořenového prvku",
    "neukončený komentář, deklarace nebo sekce CDATA",
    "chybí jméno prvku nebo atributu",
    "chybí hodnota atributu v uvozovkách",
    "neukončená hodnota atributu",
    "znak '<' v hodnotě atributu",
    "chybný odkaz na znak",
    "neznámá entita",
    "prvky jsou vnořeny příliš hluboko",
    "chybí '=' za jménem atributu",
    "chybí koncová značka %1",
    "koncová značka neodpovídá prvku %1",
    "chybí '>' na konci značky",
    "prvek FIELD bez atributu attrname",
    "jméno pole %1 není platné",
    "pole %1 nemá atribut fieldtype",
    "pole %1 je definováno dvakrát",
    "kořenový prvek je %1, ne DATAPACKET",
    "chybí prvek METADATA s prvkem FIELDS",
    "soubor nedefinuje žádné pole",
    "hodnota \"%1\" pole %2 v záznamu %3 není %4",
    "hodnota \"%1\" pole %2 není číslo",
};
static_assert(std::size(kFaultTexts) == size_t(TPacketFault::Count));

[[noreturn]] void fail(TPacketFault fault, const QStringList& details = {})
{
    throw EDBClient(PacketFaultMessage(fault, details));
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u':' || c == u'.' || c == u'-';
}

// The name characters among the ASCII ones: letters, digits, _ : . -
constexpr std::array<bool, 128> kAsciiNameChars = [] {
    std::array<bool, 128> t{};
    for (int c = 0; c < 128; ++c)
        t[size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':'
                       || c == '.' || c == '-';
    return t;
}();

// The characters of the 256 bytes of a single-byte code page.
struct ByteTable {
    char16_t chars[256];
    bool nameChar[256];
};

ByteTable makeTable(int codePage)
{
    ByteTable t{};
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QString c = codePage == kCodePage1250 ? cp1250ToUnicode(QByteArrayView(&byte, 1))
                                                    : codePageToUnicode(codePage, QByteArrayView(&byte, 1));
        t.chars[b] = c.size() == 1 ? c[0].unicode() : u'?';
        t.nameChar[b] = isNameChar(QChar(t.chars[b]));
    }
    return t;
}

const ByteTable& cp1250Table()
{
    static const ByteTable table = makeTable(kCodePage1250);
    return table;
}

const ByteTable& latin2Table()
{
    static const ByteTable table = makeTable(kIso88592);
    return table;
}

// The packet's bytes as text: the bytes after a UTF-8 byte-order mark, and
// how they are characters (UTF-8, or one character a byte by a table).
struct PacketText {
    QByteArrayView bytes;
    const ByteTable* table = nullptr; // null: UTF-8

    // A slice of the text as the whole text decodes it: a byte-order mark
    // inside the text is a character (decoding a slice alone would drop one
    // at its start).
    QString decode(QByteArrayView b) const
    {
        if (!table) {
            qsizetype marks = 0;
            while (b.sliced(marks * 3).startsWith("\xEF\xBB\xBF"))
                ++marks;
            if (marks == 0)
                return QString::fromUtf8(b);
            return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(b.sliced(marks * 3));
        }
        QString s(b.size(), Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(s.data());
        for (qsizetype i = 0; i < b.size(); ++i)
            out[i] = table->chars[uchar(b[i])];
        return s;
    }
    // The number of characters before a byte, as error messages count them:
    // in the text decoded as a whole, which drops a byte-order mark at its
    // start.
    qsizetype characters(qsizetype at) const { return table ? at : QString::fromUtf8(bytes.first(at)).size(); }
};

PacketText packetText(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {bytes.sliced(3), nullptr};
    // The declaration is ASCII in every encoding a packet comes in.
    const qsizetype end = bytes.indexOf("?>");
    if (bytes.startsWith("<?xml") && end > 0) {
        const QByteArray decl = bytes.first(end).toByteArray().toLower();
        const qsizetype at = decl.indexOf("encoding=");
        if (at >= 0 && at + 10 < decl.size()) {
            const char quote = decl[at + 9];
            const qsizetype close = decl.indexOf(quote, at + 10);
            const QByteArray name = decl.mid(at + 10, close < 0 ? -1 : close - at - 10).trimmed();
            if (name == "utf-8" || name == "utf8")
                return {bytes, nullptr};
            if (name == "iso-8859-2" || name == "latin2")
                return {bytes, &latin2Table()};
        }
    }
    return {bytes, &cp1250Table()};
}

// The code point of a valid UTF-8 sequence at p (n bytes there at most) and
// its length; 0 for an invalid sequence.
int utf8Sequence(const uchar* p, qsizetype n, char32_t& code)
{
    const uchar b = p[0];
    int len = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        code = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        code = b & 0x07;
    } else {
        return 0;
    }
    if (n < len)
        return 0;
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if ((len == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) || (len == 4 && (code < 0x10000 || code > 0x10FFFF)))
        return 0;
    return len;
}

// The bytes that end the plain run of a value: its quote, '&' and '<'.
constexpr std::array<bool, 256> stopTable(char quote)
{
    std::array<bool, 256> t{};
    t[uchar(quote)] = t[uchar('&')] = t[uchar('<')] = true;
    return t;
}
constexpr std::array<bool, 256> kStopInDoubleQuotes = stopTable('"');
constexpr std::array<bool, 256> kStopInSingleQuotes = stopTable('\'');

// An element's name or an attribute's, as bytes of the text.
struct Span {
    qsizetype from = 0;
    qsizetype to = 0;
    bool ascii = true;
    qsizetype size() const { return to - from; }
};

// RowState bits of a change log.
constexpr int kRowDeleted = 2;
constexpr int kRowModified = 8;

class PacketReader {
public:
    PacketReader(const PacketText& text, TDataPacket& packet)
        : m_text(text), m_s(text.bytes.data()), m_n(text.bytes.size()), m_packet(packet)
    {
    }

    // Reads the document; raises the first fault of its syntax while
    // reading, and the first fault of its content at the end.
    void read()
    {
        // After the file's byte-order mark, the text may begin with one of
        // its own, which decoding drops, and one more, which is skipped.
        for (int mark = 0; mark < 2 && !m_text.table && at("\xEF\xBB\xBF"); ++mark)
            m_pos += 3;
        skipMisc();
        if (!at('<'))
            failAt(TPacketFault::NoRoot, m_pos);
        element(0, Role::Root);
        skipMisc();
        if (m_pos < m_n)
            failAt(TPacketFault::TextAfterRoot, m_pos);
        finish();
    }
    // The text of PARAMS' AUTOINCVALUE; empty when there is none.
    const QString& autoIncText() const { return m_autoIncText; }

private:
    enum class Role { Other, Root, Metadata, Fields, Field, Params, RowData, Row };
    static constexpr int kMaxDepth = 64;

    // ---------------------------------------------------------------- bytes

    // The fault at byte at, placed by its line and its column in characters.
    [[noreturn]] void failAt(TPacketFault fault, qsizetype at, const QStringList& details = {}) const
    {
        const QByteArrayView before = m_text.bytes.first(at);
        const qsizetype lineStart = before.lastIndexOf('\n') + 1;
        const qsizetype line = 1 + std::count(before.begin(), before.end(), '\n');
        const qsizetype column = m_text.characters(at) - m_text.characters(lineStart) + 1;
        throw EDBClient(PacketFaultMessage(fault, details, line, column));
    }
    bool at(char c) const { return m_pos < m_n && m_s[m_pos] == c; }
    template <size_t N>
    bool at(const char (&text)[N]) const
    {
        constexpr qsizetype len = qsizetype(N) - 1;
        if (m_n - m_pos < len)
            return false;
        for (qsizetype i = 0; i < len; ++i)
            if (m_s[m_pos + i] != text[i])
                return false;
        return true;
    }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    void skipSpace()
    {
        while (m_pos < m_n && isSpace(m_s[m_pos]))
            ++m_pos;
    }
    qsizetype find(char c, qsizetype from) const
    {
        const void* hit = from < m_n ? std::memchr(m_s + from, c, size_t(m_n - from)) : nullptr;
        return hit ? static_cast<const char*>(hit) - m_s : -1;
    }
    void skipPast(const char* end)
    {
        const qsizetype i = m_text.bytes.indexOf(QByteArrayView(end), m_pos);
        if (i < 0)
            failAt(TPacketFault::UnterminatedMarkup, m_pos);
        m_pos = i + qsizetype(std::strlen(end));
    }
    // Declarations, processing instructions, comments, DOCTYPE, blanks.
    void skipMisc()
    {
        for (;;) {
            skipSpace();
            if (at("<?"))
                skipPast("?>");
            else if (at("<!--"))
                skipPast("-->");
            else if (at("<!"))
                skipPast(">");
            else
                return;
        }
    }
    QString decode(qsizetype from, qsizetype to) const { return m_text.decode(QByteArrayView(m_s + from, to - from)); }
    QString decode(const Span& s) const { return decode(s.from, s.to); }

    // The length of the name character at m_pos in bytes; 0 when there is
    // none. A character outside the basic plane is none: its first half is
    // no letter.
    int nameCharAt(qsizetype i, bool& ascii) const
    {
        const uchar b = uchar(m_s[i]);
        if (b < 0x80)
            return kAsciiNameChars[b] ? 1 : 0;
        if (m_text.table)
            return m_text.table->nameChar[b] ? (ascii = false, 1) : 0;
        char32_t code = 0;
        const int len = utf8Sequence(reinterpret_cast<const uchar*>(m_s + i), m_n - i, code);
        if (len == 0 || code > 0xFFFF || !isNameChar(QChar(char16_t(code))))
            return 0;
        ascii = false;
        return len;
    }
    Span name()
    {
        Span s;
        s.from = m_pos;
        while (m_pos < m_n) {
            const uchar b = uchar(m_s[m_pos]);
            if (b < 0x80) {
                if (!kAsciiNameChars[b])
                    break;
                ++m_pos;
                continue;
            }
            const int len = nameCharAt(m_pos, s.ascii);
            if (len == 0)
                break;
            m_pos += len;
        }
        if (m_pos == s.from)
            failAt(TPacketFault::NameExpected, m_pos);
        s.to = m_pos;
        return s;
    }
    // A name equal to an ASCII word ignoring case, as texts compare.
    bool nameIs(const Span& s, const char* word) const
    {
        const qsizetype len = qsizetype(std::strlen(word));
        if (s.ascii)
            return s.size() == len && qstrnicmp(m_s + s.from, word, size_t(len)) == 0;
        return decode(s).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // ---------------------------------------------------------------- values

    // Where the characters of a value go: a text, or the value being
    // written at the end of the store.
    struct Out {
        QString* text = nullptr;
        TRecordStore* store = nullptr;
        qsizetype length = 0; // characters written to the store so far
    };

    void put(Out& out, qsizetype from, qsizetype to, bool ascii) const
    {
        if (from == to)
            return;
        if (out.text) {
            *out.text += decode(from, to);
            return;
        }
        const qsizetype len = to - from;
        const auto* in = reinterpret_cast<const uchar*>(m_s + from);
        if (m_text.table || ascii) {
            char16_t* w = out.store->TextEnd(out.length + len) + out.length;
            if (m_text.table) {
                const char16_t* chars = m_text.table->chars;
                for (qsizetype i = 0; i < len; ++i)
                    w[i] = chars[in[i]];
            } else {
                for (qsizetype i = 0; i < len; ++i)
                    w[i] = in[i];
            }
            out.length += len;
            return;
        }
        const QString text = decode(from, to);
        char16_t* w = out.store->TextEnd(out.length + text.size()) + out.length;
        std::memcpy(w, text.utf16(), size_t(text.size()) * sizeof(char16_t));
        out.length += text.size();
    }

    static void put(Out& out, char32_t code)
    {
        char16_t units[2];
        int n = 1;
        if (QChar::requiresSurrogates(code)) {
            units[0] = QChar::highSurrogate(code);
            units[1] = QChar::lowSurrogate(code);
            n = 2;
        } else {
            units[0] = char16_t(code);
        }
        if (out.text) {
            out.text->append(reinterpret_cast<const QChar*>(units), n);
            return;
        }
        char16_t* w = out.store->TextEnd(out.length + n) + out.length;
        std::memcpy(w, units, size_t(n) * sizeof(char16_t));
        out.length += n;
    }

    // A quoted value from its opening quote; its characters go to out, or
    // nowhere when out is null (the value is only checked).
    void attributeValue(Out* out)
    {
        if (!at('"') && !at('\''))
            failAt(TPacketFault::QuotedValueExpected, m_pos);
        const char quote = m_s[m_pos++];
        const bool* stop = quote == '"' ? kStopInDoubleQuotes.data() : kStopInSingleQuotes.data();
        for (;;) {
            qsizetype i = m_pos;
            uchar high = 0;
            while (i < m_n && !stop[uchar(m_s[i])]) {
                high |= uchar(m_s[i]);
                ++i;
            }
            if (out)
                put(*out, m_pos, i, high < 0x80);
            m_pos = i;
            if (m_pos >= m_n)
                failAt(TPacketFault::UnterminatedValue, m_pos);
            const char c = m_s[m_pos];
            if (c == quote)
                break;
            if (c == '<')
                failAt(TPacketFault::LessThanInValue, m_pos);
            const char32_t code = reference();
            if (out)
                put(*out, code);
        }
        ++m_pos;
    }
    QString valueText()
    {
        QString text;
        Out out{&text};
        attributeValue(&out);
        return text;
    }

    // The character of the reference at m_pos.
    char32_t reference()
    {
        const qsizetype start = m_pos;
        const qsizetype end = find(';', m_pos);
        if (end < 0 || referenceTooLong(start, end))
            failAt(TPacketFault::BadReference, start);
        const QByteArrayView ref(m_s + start + 1, end - start - 1);
        m_pos = end + 1;
        // Names and numbers are ASCII: compared and read as bytes.
        if (ref == "lt")
            return u'<';
        if (ref == "gt")
            return u'>';
        if (ref == "amp")
            return u'&';
        if (ref == "apos")
            return u'\'';
        if (ref == "quot")
            return u'"';
        if (!ref.startsWith('#'))
            failAt(TPacketFault::UnknownEntity, start);
        bool ok = false;
        const uint code = referenceNumber(ref, ok);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            failAt(TPacketFault::BadReference, start);
        return code;
    }
    // The number after '#' (decimal, or hexadecimal after 'x'), read as a
    // text reads an unsigned number.
    uint referenceNumber(QByteArrayView ref, bool& ok) const
    {
        const bool hex = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
        const QByteArrayView digits = ref.sliced(hex ? 2 : 1);
        quint64 n = 0;
        bool plain = !digits.isEmpty();
        for (qsizetype i = 0; plain && i < digits.size(); ++i) {
            const char c = digits[i];
            const int d = c >= '0' && c <= '9'             ? c - '0'
                          : hex && c >= 'a' && c <= 'f'   ? c - 'a' + 10
                          : hex && c >= 'A' && c <= 'F'   ? c - 'A' + 10
                                                          : -1;
            plain = d >= 0;
            n = n * (hex ? 16 : 10) + quint64(std::max(d, 0));
        }
        if (plain) {
            ok = n <= std::numeric_limits<uint>::max();
            return ok ? uint(n) : 0;
        }
        // Signs, blanks, prefixes: as the text would read them.
        const QString r = m_text.decode(ref);
        return hex ? QStringView(r).mid(2).toUInt(&ok, 16) : QStringView(r).mid(1).toUInt(&ok, 10);
    }
    // More than twelve characters from the '&' to the ';'. A character is
    // at most three bytes of UTF-8 per character of the text.
    bool referenceTooLong(qsizetype start, qsizetype end) const
    {
        const qsizetype bytes = end - start;
        if (bytes <= 12 || m_text.table)
            return bytes > 12;
        if (bytes > 3 * 13)
            return true;
        return decode(start + 1, end).size() + 1 > 12;
    }

    // ---------------------------------------------------------------- elements

    void element(int depth, Role role)
    {
        if (depth > kMaxDepth)
            failAt(TPacketFault::NestedTooDeeply, m_pos);
        ++m_pos; // '<'
        const Span tag = name();
        if (role == Role::Root)
            m_rootOk = tag.size() == 10 && std::memcmp(m_s + tag.from, "DATAPACKET", 10) == 0 && tag.ascii;
        if (role == Role::Root && !m_rootOk)
            m_rootName = decode(tag);
        if (role == Role::Row)
            beginRow();
        if (role == Role::RowData && !m_fieldsDone)
            role = deferRows(tag);
        if (role == Role::RowData)
            beginRows();
        std::vector<std::pair<QString, QString>> kept; // the attributes of FIELD and PARAMS
        for (;;) {
            skipSpace();
            if (at("/>")) {
                m_pos += 2;
                endElement(role, kept);
                return;
            }
            if (at('>')) {
                ++m_pos;
                break;
            }
            attribute(role, kept);
        }
        content(depth, role, tag);
        endElement(role, kept);
    }

    void attribute(Role role, std::vector<std::pair<QString, QString>>& kept)
    {
        const Span key = name();
        skipSpace();
        if (!at('='))
            failAt(TPacketFault::EqualsExpected, m_pos);
        ++m_pos;
        skipSpace();
        if (role == Role::Row && m_rows) {
            rowAttribute(key);
            return;
        }
        if (role == Role::Field || role == Role::Params)
            kept.emplace_back(decode(key), valueText());
        else
            attributeValue(nullptr);
    }

    void content(int depth, Role role, const Span& tag)
    {
        bool seenFields = false, seenParams = false;
        for (;;) {
            const qsizetype lt = find('<', m_pos);
            if (lt < 0)
                failAt(TPacketFault::MissingEndTag, m_pos, {decode(tag)});
            m_pos = lt;
            if (at("</")) {
                m_pos += 2;
                const qsizetype where = m_pos;
                const Span end = name();
                if (end.size() != tag.size() || std::memcmp(m_s + end.from, m_s + tag.from, size_t(tag.size())) != 0)
                    failAt(TPacketFault::EndTagMismatch, where, {decode(tag)});
                skipSpace();
                if (!at('>'))
                    failAt(TPacketFault::GreaterExpected, m_pos);
                ++m_pos;
                return;
            }
            if (at("<!--"))
                skipPast("-->");
            else if (at("<?"))
                skipPast("?>");
            else if (at("<![CDATA["))
                skipPast("]]>");
            else
                element(depth + 1, childRole(role, seenFields, seenParams));
        }
    }

    // What a child element is: the first METADATA and ROWDATA of the root,
    // the first FIELDS and PARAMS of that METADATA, the FIELDs of those
    // FIELDS and the ROWs of that ROWDATA; anything else is read and left.
    Role childRole(Role parent, bool& seenFields, bool& seenParams)
    {
        if (parent == Role::Other || parent == Role::Field || parent == Role::Params || parent == Role::Row)
            return Role::Other;
        const qsizetype save = m_pos;
        ++m_pos;
        const Span tag = name();
        m_pos = save;
        switch (parent) {
        case Role::Root:
            if (!m_rootOk)
                return Role::Other;
            if (!m_seenMetadata && nameIs(tag, "METADATA")) {
                m_seenMetadata = true;
                return Role::Metadata;
            }
            if (!m_seenRowData && nameIs(tag, "ROWDATA")) {
                m_seenRowData = true;
                return Role::RowData;
            }
            return Role::Other;
        case Role::Metadata:
            if (!seenFields && nameIs(tag, "FIELDS")) {
                seenFields = true;
                return Role::Fields;
            }
            if (!seenParams && nameIs(tag, "PARAMS")) {
                seenParams = true;
                return Role::Params;
            }
            return Role::Other;
        case Role::Fields: return nameIs(tag, "FIELD") ? Role::Field : Role::Other;
        case Role::RowData: return m_rows && nameIs(tag, "ROW") ? Role::Row : Role::Other;
        default: return Role::Other;
        }
    }

    void endElement(Role role, std::vector<std::pair<QString, QString>>& kept)
    {
        switch (role) {
        case Role::Field: addField(kept); break;
        case Role::Fields: m_fieldsElement = true; break;
        case Role::Metadata: m_fieldsDone = true; break;
        case Role::Params:
            for (const auto& [k, v] : kept)
                if (sameWord(k, "AUTOINCVALUE")) {
                    m_autoIncText = v;
                    break;
                }
            break;
        case Role::Row: endRow(); break;
        case Role::RowData: m_rows = false; break;
        default: break;
        }
    }

    // ---------------------------------------------------------------- fields

    void contentError(TPacketFault fault, const QStringList& details = {})
    {
        if (m_contentError.isNull())
            m_contentError = PacketFaultMessage(fault, details);
    }

    void addField(const std::vector<std::pair<QString, QString>>& attributes)
    {
        if (!m_contentError.isNull())
            return;
        const auto attribute = [&](const char* key) -> const QString* {
            for (const auto& [k, v] : attributes)
                if (sameWord(k, key))
                    return &v;
            return nullptr;
        };
        const QString* attrname = attribute("attrname");
        const QString* fieldtype = attribute("fieldtype");
        if (!attrname || attrname->isEmpty())
            return contentError(TPacketFault::FieldWithoutName);
        // The name is written as an attribute name of every row: one that could
        // not be read back there would make the next saved file unreadable.
        if (!std::all_of(attrname->begin(), attrname->end(), isNameChar) || !isCp1250Representable(*attrname))
            return contentError(TPacketFault::InvalidFieldName, {*attrname});
        if (!fieldtype)
            return contentError(TPacketFault::FieldWithoutType, {*attrname});
        TFieldDef def;
        def.Name = *attrname;
        def.PacketType = *fieldtype;
        if (const QString* s = attribute("SUBTYPE"))
            def.PacketSubtype = *s;
        def.DataType = PacketFieldType(def.PacketType, def.PacketSubtype);
        def.ReadOnly = isTrue(attribute("readonly"));
        def.Required = isTrue(attribute("required"));
        def.Hidden = isTrue(attribute("hidden"));
        def.LinkField = isTrue(attribute("linkfield"));
        if (const QString* w = attribute("WIDTH"))
            def.Size = std::max(0, w->trimmed().toInt());
        if (const QString* d = attribute("DECIMALS")) {
            bool ok = false;
            const int n = d->trimmed().toInt(&ok);
            if (ok)
                def.Decimals = n;
        }
        const int index = int(m_packet.defs.size());
        if (!m_indexOfName.emplace(foldCase(def.Name), index).second)
            return contentError(TPacketFault::FieldTwice, {def.Name});
        m_written.push_back(m_text.table == &latin2Table() ? unicodeToCodePage(kIso88592, def.Name)
                            : m_text.table                  ? unicodeToCp1250(def.Name)
                                                            : def.Name.toUtf8());
        m_packet.defs.push_back(std::move(def));
    }

    // A name equal to an ASCII word ignoring case, as texts compare.
    static bool sameWord(const QString& name, const char* word)
    {
        const qsizetype len = qsizetype(std::strlen(word));
        const char16_t* p = reinterpret_cast<const char16_t*>(name.utf16());
        bool ascii = true;
        for (qsizetype i = 0; i < name.size() && ascii; ++i)
            ascii = p[i] < 0x80;
        if (!ascii)
            return name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
        if (name.size() != len)
            return false;
        for (qsizetype i = 0; i < len; ++i) {
            const char16_t a = p[i] >= u'A' && p[i] <= u'Z' ? p[i] + 32 : p[i];
            const char b = word[i] >= 'A' && word[i] <= 'Z' ? char(word[i] + 32) : word[i];
            if (a != char16_t(uchar(b)))
                return false;
        }
        return true;
    }

    static bool isTrue(const QString* value)
    {
        return value && value->trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }

    // ---------------------------------------------------------------- rows

    // Rows come before the fields that name their values: read again once
    // the whole file has been read.
    Role deferRows(const Span& tag)
    {
        if (!m_seenMetadata)
            m_deferredRows = tag.from - 1;
        return Role::Other;
    }

    bool fieldsUsable() const { return m_contentError.isNull() && m_fieldsElement && !m_packet.defs.empty(); }

    void beginRows()
    {
        if (!fieldsUsable())
            return;
        m_rows = true;
        if (m_packet.rows.FieldCount() == 0) {
            m_packet.rows = TRecordStore(int(m_packet.defs.size()));
            m_byWritten.reserve(m_written.size());
            for (size_t i = 0; i < m_written.size(); ++i)
                m_byWritten.emplace(std::string_view(m_written[i].constData(), size_t(m_written[i].size())), int(i));
        }
        // Sized once: at most a row per "<row" to come, and a character per
        // byte of text.
        qsizetype rows = 0;
        for (qsizetype i = find('<', m_pos); i >= 0 && i + 3 < m_n; i = find('<', i + 1))
            rows += qstrnicmp(m_s + i + 1, "row", 3) == 0;
        m_packet.rows.Reserve(rows, m_n - m_pos);
    }

    void beginRow()
    {
        m_packet.rows.Append();
        m_rowState = 0;
        m_nextField = 0;
    }

    int fieldOf(const Span& key)
    {
        const int count = int(m_written.size());
        const qsizetype len = key.size();
        // The next field as written, as rows list their values in field order.
        if (m_nextField < count && m_written[size_t(m_nextField)].size() == len
            && std::memcmp(m_written[size_t(m_nextField)].constData(), m_s + key.from, size_t(len)) == 0)
            return m_nextField++;
        const auto it = m_byWritten.find(std::string_view(m_s + key.from, size_t(len)));
        if (it != m_byWritten.end()) {
            m_nextField = it->second + 1;
            return it->second;
        }
        // Another letter case, or another spelling of the same characters.
        const auto folded = m_indexOfName.find(foldCase(decode(key)));
        return folded == m_indexOfName.end() ? -1 : folded->second;
    }

    void rowAttribute(const Span& key)
    {
        if ((key.ascii && key.size() == 8) || !key.ascii) {
            if (nameIs(key, "RowState")) {
                m_rowState = valueText().trimmed().toInt();
                return;
            }
        }
        const int field = fieldOf(key);
        if (field < 0) {
            attributeValue(nullptr);
            return;
        }
        Out out{nullptr, &m_packet.rows};
        attributeValue(&out);
        m_packet.rows.TakeWritten(field, out.length);
    }

    void endRow()
    {
        TRecordStore& store = m_packet.rows;
        if (m_rowState & kRowDeleted) {
            store.DropLast();
            return;
        }
        if ((m_rowState & kRowModified) && store.Count() > 1) {
            // A change-log update holds the changed fields of the row before it.
            const int fields = store.FieldCount();
            const int last = store.Count() - 1;
            QStringList changed;
            for (int f = 0; f < fields; ++f)
                changed << store.Text(last, f);
            store.DropLast();
            for (int f = 0; f < fields; ++f)
                if (!changed[f].isEmpty())
                    store.Set(last - 1, f, changed[f]);
        }
    }

    // ---------------------------------------------------------------- the end

    void finish()
    {
        if (!m_rootOk)
            fail(TPacketFault::OtherRoot, {m_rootName});
        if (!m_fieldsElement && m_contentError.isNull())
            fail(TPacketFault::NoFieldsElement);
        if (!m_contentError.isNull())
            throw EDBClient(m_contentError);
        if (m_packet.defs.empty())
            fail(TPacketFault::NoFields);
        if (m_deferredRows >= 0) {
            m_pos = m_deferredRows;
            m_fieldsDone = true;
            element(1, Role::RowData);
        }
        if (m_packet.rows.FieldCount() == 0)
            m_packet.rows = TRecordStore(int(m_packet.defs.size()));
        m_packet.rows.Squeeze();
    }

    const PacketText& m_text;
    const char* m_s;
    qsizetype m_n;
    qsizetype m_pos = 0;
    TDataPacket& m_packet;

    bool m_rootOk = false;
    QString m_rootName;
    bool m_seenMetadata = false;
    bool m_seenRowData = false;
    bool m_fieldsElement = false; // the first METADATA has its FIELDS
    bool m_fieldsDone = false;    // and has ended: every field is known
    QString m_contentError;       // the message of the first fault of the fields
    std::unordered_map<QString, int> m_indexOfName; // case-folded field name -> index
    std::vector<QByteArray> m_written;  // field names as the file writes them
    std::unordered_map<std::string_view, int> m_byWritten;
    qsizetype m_deferredRows = -1;
    bool m_rows = false; // inside the ROWDATA whose rows are read
    int m_rowState = 0;
    int m_nextField = 0;
    QString m_autoIncText;
};

// Every value reaches expressions as its field's type: one that is not of
// that type would print as something else, so the file is refused instead.
// The numbered field's ids are numbers by now.
void checkValues(const TDataPacket& packet, int numbered)
{
    for (size_t f = 0; f < packet.defs.size(); ++f) {
        const TFieldDef& def = packet.defs[f];
        if (IsTextValued(def.DataType) || int(f) == numbered)
            continue;
        for (int r = 0; r < packet.rows.Count(); ++r) {
            const QStringView v = packet.rows.Value(r, int(f));
            if (!IsPacketValue(def.DataType, v))
                fail(TPacketFault::ValueNotOfType,
                     {v.toString(), def.Name, QString::number(r + 1), PacketValueKind(def.DataType)});
        }
    }
}

// An id as the program writes it, up to 18 digits with an optional '-':
// its value, and whether it is written as a number is (no leading zero).
bool plainId(QStringView v, qint64& value, bool& normal)
{
    const bool negative = !v.isEmpty() && v[0] == u'-';
    const qsizetype first = negative ? 1 : 0;
    const qsizetype digits = v.size() - first;
    if (digits < 1 || digits > 18)
        return false;
    qint64 n = 0;
    for (qsizetype i = first; i < v.size(); ++i) {
        const char16_t c = v[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        n = n * 10 + (c - u'0');
    }
    value = negative ? -n : n;
    normal = !(digits > 1 && v[first] == u'0') && !(negative && n == 0);
    return true;
}

// Numbering never reuses an id present in the file, whatever AUTOINCVALUE
// says; rows without an id get the next ones. The field numbered, or -1.
int numberRows(TDataPacket& packet, const QString& stored)
{
    bool ok = false;
    const qint64 value = stored.trimmed().toLongLong(&ok);
    qint64 next = ok ? std::max<qint64>(value, 1) : 1;
    int autoIncField = -1;
    for (size_t i = 0; i < packet.defs.size(); ++i)
        if (packet.defs[i].DataType == ftAutoInc && autoIncField < 0)
            autoIncField = int(i);
    packet.autoIncValue = next;
    if (autoIncField < 0)
        return -1;
    TRecordStore& rows = packet.rows;
    bool allNormal = true;
    for (int r = 0; r < rows.Count(); ++r) {
        const QStringView v = rows.Value(r, autoIncField);
        if (v.isEmpty()) {
            allNormal = false;
            continue;
        }
        qint64 id = 0;
        bool normal = false;
        bool isNumber = plainId(v, id, normal);
        allNormal = allNormal && isNumber && normal;
        if (!isNumber)
            id = v.trimmed().toLongLong(&isNumber);
        if (!isNumber)
            fail(TPacketFault::IdNotANumber, {v.toString(), packet.defs[size_t(autoIncField)].Name});
        next = std::max(next, id < std::numeric_limits<qint64>::max() ? id + 1 : id);
    }
    for (int r = 0; !allNormal && r < rows.Count(); ++r) {
        const QStringView v = rows.Value(r, autoIncField);
        if (v.isEmpty()) {
            rows.Set(r, autoIncField, QString::number(next < std::numeric_limits<qint64>::max() ? next++ : next));
            continue;
        }
        qint64 id = 0;
        bool normal = false;
        if (!plainId(v, id, normal) || !normal)
            rows.Set(r, autoIncField, QString::number(v.trimmed().toLongLong()));
    }
    packet.autoIncValue = next;
    return autoIncField;
}

} // namespace

QString EscapePacketText(QStringView text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'<': out += QLatin1String("&lt;"); continue;
        case u'>': out += QLatin1String("&gt;"); continue;
        case u'&': out += QLatin1String("&amp;"); continue;
        case u'\'': out += QLatin1String("&apos;"); continue;
        case u'"': out += QLatin1String("&quot;"); continue;
        case u'\r': out += QLatin1String("&#013;"); continue;
        case u'\n': out += QLatin1String("&#010;"); continue;
        case u'\t': out += QLatin1String("&#009;"); continue;
        case u'\\': out += QLatin1String("&#092;"); continue;
        default: break;
        }
        if (c.unicode() == 0) {
            out += u'?'; // XML has no reference for it: "&#0;" would make the file unreadable
        } else if (c.unicode() < 0x20) {
            appendReference(out, c.unicode());
        } else if (c.unicode() < 0x80) {
            out += c;
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            appendReference(out, QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else if (c.isSurrogate()) {
            // A lone half of a pair is no character at all: the replacement
            // character says so, where a '?' would read back as typed.
            appendReference(out, QChar::ReplacementCharacter);
        } else if (isCp1250Representable(QStringView(&c, 1))) {
            out += c;
        } else {
            appendReference(out, c.unicode());
        }
    }
    return out;
}

QByteArray WriteDataPacket(const std::vector<TFieldDef>& defs, int rowCount,
                           const std::function<QStringView(int, int)>& valueAt, qint64 autoIncValue)
{
    QString out;
    out.reserve(600 + rowCount * 80);
    out += QLatin1String("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    bool hasAutoInc = false;
    for (const TFieldDef& def : defs) {
        const auto [fieldtype, subtype] = packetTypeOf(def);
        hasAutoInc |= def.DataType == ftAutoInc;
        out += QLatin1String("<FIELD");
        appendAttribute(out, "attrname", def.Name);
        appendAttribute(out, "fieldtype", fieldtype);
        if (def.ReadOnly)
            out += QLatin1String(" readonly=\"true\"");
        if (def.Required)
            out += QLatin1String(" required=\"true\"");
        if (def.Hidden)
            out += QLatin1String(" hidden=\"true\"");
        if (def.LinkField)
            out += QLatin1String(" linkfield=\"true\"");
        if (!subtype.isEmpty())
            appendAttribute(out, "SUBTYPE", subtype);
        if (def.Decimals >= 0)
            appendAttribute(out, "DECIMALS", QString::number(def.Decimals));
        if (def.Size > 0)
            appendAttribute(out, "WIDTH", QString::number(def.Size));
        out += QLatin1String("/>");
    }
    out += QLatin1String("</FIELDS><PARAMS");
    if (hasAutoInc)
        appendAttribute(out, "AUTOINCVALUE", QString::number(autoIncValue));
    out += QLatin1String("/></METADATA><ROWDATA>");
    for (int r = 0; r < rowCount; ++r) {
        out += QLatin1String("<ROW");
        for (size_t f = 0; f < defs.size(); ++f) {
            const QStringView v = valueAt(r, int(f));
            if (v.isEmpty())
                continue;
            out += QLatin1Char(' ');
            out += EscapePacketText(defs[f].Name);
            out += QLatin1String("=\"");
            out += EscapePacketText(v);
            out += QLatin1Char('"');
        }
        out += QLatin1String("/>");
    }
    out += QLatin1String("</ROWDATA></DATAPACKET>");
    // Every character outside the code page is a reference by now.
    return unicodeToCp1250(out);
}

TFieldType PacketFieldType(const QString& fieldtype, const QString& subtype) { return fieldTypeOf(fieldtype, subtype); }

QString PacketFaultMessage(TPacketFault fault, const QStringList& details, qsizetype line, qsizetype column)
{
    QString reason = QString::fromUtf8(kFaultTexts[size_t(fault)]);
    // One pass, so that a detail holding "%2" stays as it is.
    if (!details.isEmpty()) {
        QString filled;
        for (qsizetype i = 0; i < reason.size(); ++i) {
            const qsizetype n = i + 1 < reason.size() && reason[i] == u'%' ? reason[i + 1].digitValue() : -1;
            if (n >= 1 && n <= details.size()) {
                filled += details[n - 1];
                ++i;
            } else {
                filled += reason[i];
            }
        }
        reason = filled;
    }
    QString message = QString::fromUtf8("Chybný datový soubor: ") + reason;
    if (line > 0)
        message += QString::fromUtf8(" (řádek %1, sloupec %2)").arg(line).arg(column);
    return message;
}

TDataPacket ReadDataPacket(QByteArrayView bytes)
{
    if (bytes.trimmed().isEmpty())
        fail(TPacketFault::Empty);
    TDataPacket packet;
    const PacketText text = packetText(bytes);
    PacketReader reader(text, packet);
    reader.read();
    checkValues(packet, numberRows(packet, reader.autoIncText()));
    return packet;
}

} // namespace plat
