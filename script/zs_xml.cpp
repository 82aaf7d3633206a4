/*
 * Reads and writes a small XML-like tree format in which each TzsXMLItem has a Name, a Text
 * holding the raw attribute string, Data and child items. For parsing, a Scanner reads from one of
 * two character sources: StreamSource decodes code page 1250 bytes from a stream in blocks, and
 * TextSource reads a QString. The Scanner finds tags, skips comments, splits each tag into name
 * and text, and builds the tree with an explicit stack of open items. For writing, writeTree walks
 * the tree without recursion and hands each line to a sink, which either appends to a string or
 * goes to TzsXMLWriter's buffer, flushed as code page 1250. Attributes are found inside Text by
 * Prop and SetProp, and values are escaped as decimal references.
 */
#include "zs_xml.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "Files.h"
#include "Streams.h"
#include "TypeInfo.h"

#include <algorithm>
#include <array>

namespace {

// Bytes read from a stream per block; TzsXMLWriter also flushes once its buffer grows past this
// many characters.
constexpr int kBlockSize = 4096;
const char* const kInvalidFormat = "Invalid file format";

[[noreturn]] void raiseInvalidFormat()
{
    throw plat::Exception(QString::fromLatin1(kInvalidFormat));
}

// Built on the first call by decoding each single byte alone. A byte that decodes to nothing maps
// to its own value, so each of the 256 entries is set.
const std::array<char16_t, 256>& cp1250Table()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const char byte = char(i);
            const QString s = plat::cp1250ToUnicode(QByteArrayView(&byte, 1));
            t[i] = s.isEmpty() ? char16_t(i) : char16_t(s.at(0).unicode());
        }
        return t;
    }();
    return table;
}

// A character code of a decimal reference: codes of one byte are code page
// 1250 bytes (the 8-bit world the references come from), larger ones name
// the Unicode character itself.
QChar charFromCode(qint64 code)
{
    if (code >= 0 && code < 256)
        return QChar(cp1250Table()[size_t(code)]);
    // A code above 0xFFFF or inside the surrogate range cannot be one UTF-16 unit, so '?' takes
    // its place; for example, 70000 gives '?'.
    if (code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF))
        return QChar(u'?');
    return QChar(char16_t(code));
}

// Any code unit at or below space counts as blank, so tabs, line breaks and control characters
// also end a tag name.
bool isBlank(QChar c) { return c.unicode() <= ' '; }

// Character sources for the one tag scanner: a stream read in blocks, or a
// string already in memory.
class StreamSource {
public:
    // Reading starts at the stream's current position, and m_size is the whole stream's size, so
    // the bytes available are m_size - m_start.
    explicit StreamSource(plat::TStream& stream)
        : m_stream(stream), m_start(stream.Position()), m_size(stream.Size())
    {
    }
    // -1 at the end of the data.
    int next()
    {
        if (m_index >= m_fill) {
            // Bytes not yet loaded. For example, with size 10000, start 0, one earlier block of
            // 4096 and a current fill of 4096, 1808 bytes are left.
            const qint64 left = m_size - m_start - m_consumedBefore - m_fill;
            if (left <= 0)
                return -1;
            // Keeps a running count of the bytes in earlier blocks, which finish needs to work out
            // the exact position reached.
            m_consumedBefore += m_fill;
            const qint64 want = std::min<qint64>(kBlockSize, left);
            m_fill = int(m_stream.Read(m_buffer.data(), want));
            m_index = 0;
            if (m_fill <= 0) {
                m_fill = 0;
                return -1;
            }
        }
        // Each byte is decoded through the table, so the stream is always read as code page 1250.
        return cp1250Table()[uchar(m_buffer[size_t(m_index++)])];
    }
    // Block reads run ahead of the scanner, so this seeks the stream back to just after the last
    // character actually consumed.
    void finish() { m_stream.Seek(m_start + m_consumedBefore + m_index, plat::soBeginning); }

private:
    plat::TStream& m_stream;
    qint64 m_start;
    qint64 m_size;
    qint64 m_consumedBefore = 0;
    std::array<char, kBlockSize> m_buffer{};
    int m_fill = 0;
    int m_index = 0;
};

// Holds only a reference, so the QString must outlive the source and the scanner built on it.
class TextSource {
public:
    explicit TextSource(const QString& text) : m_text(text) {}
    int next() { return m_pos < m_text.size() ? m_text.at(m_pos++).unicode() : -1; }
    void finish() {}

    // The text in one piece, rather than character by character: a grammar
    // is read as every script compiles.
    // Moves past the next '<'; false at the end.
    bool skipPastTagStart()
    {
        const qsizetype at = m_text.indexOf(u'<', m_pos);
        m_pos = at < 0 ? m_text.size() : at + 1;
        return at >= 0;
    }
    // What follows up to the '>' that ends the tag, or only "!--" when a
    // comment starts; false when a '<' or the end comes first.
    bool takeTag(QString& tag)
    {
        // The comment check comes first, so "<!--" is reported as a comment even though no '>' has
        // been reached.
        const QStringView rest = QStringView(m_text).mid(m_pos);
        if (rest.startsWith(u"!--")) {
            tag = QStringLiteral("!--");
            m_pos += 3;
            return true;
        }
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest[i] == u'>') {
                tag = rest.left(i).toString();
                m_pos += i + 1;
                return true;
            }
            // A '<' inside a tag makes the Scanner raise the invalid format error.
            if (rest[i] == u'<')
                return false;
        }
        return false;
    }

private:
    const QString& m_text;
    qsizetype m_pos = 0;
};

struct Tag {
    QString name;
    QString text;
    bool end = false; // the data ended before a tag began
};

// Written in C++20: the requires checks below use a source's own bulk methods when it has them
// (TextSource) and fall back to reading character by character (StreamSource).
template <class Source>
class Scanner {
public:
    explicit Scanner(Source& source) : m_source(source) {}

    // Comments are skipped and scanning goes on. An end result comes only when no further '<'
    // exists, while a '<' whose tag is never closed throws.
    Tag readTag()
    {
        for (;;) {
            if (!skipPastTagStart())
                return Tag{{}, {}, true};
            QString tag;
            if (!takeTag(tag))
                raiseInvalidFormat();
            if (tag == QLatin1String("!--")) {
                skipComment();
                continue;
            }
            return splitTag(tag);
        }
    }

    // The first tag after any comments must have a name starting with "?xml" (case-sensitive); a
    // name that is empty because the data ended also throws.
    void readHeader()
    {
        const Tag header = readTag();
        if (!header.name.startsWith(QLatin1String("?xml")))
            raiseInvalidFormat();
    }

    // Iterative, so that deeply nested input cannot exhaust the stack.
    void readRoot(TzsXMLItem* root)
    {
        Tag tag = readTag();
        // With no tag, or with a closing tag first, the root keeps the state it was given and
        // nothing more is read.
        if (tag.end || tag.name.startsWith(u'/'))
            return;
        // Items whose closing tag is still awaited; the top one is the parent of the next opening
        // tag.
        std::vector<TzsXMLItem*> open;
        // A self-closing root is filled but never pushed, so the loop does not run and any
        // following input is left unread.
        if (fill(root, tag))
            open.push_back(root);
        while (!open.empty()) {
            tag = readTag();
            if (tag.end)
                return; // a cut-off document simply ends here
            TzsXMLItem* current = open.back();
            if (tag.name.startsWith(u'/')) {
                // The closing name must match the open item's name, ignoring case. For example, in
                // "<a><b></a>" the tag "/a" is compared with "b" and throws.
                if (QStringView(tag.name).mid(1).compare(current->Name, Qt::CaseInsensitive) != 0)
                    raiseInvalidFormat();
                open.pop_back();
                continue;
            }
            // Even a self-closing child is added here; fill only decides whether it also becomes
            // the new parent.
            TzsXMLItem* child = current->Add();
            if (fill(child, tag))
                open.push_back(child);
        }
    }

private:
    bool skipPastTagStart()
    {
        if constexpr (requires { m_source.skipPastTagStart(); }) {
            return m_source.skipPastTagStart();
        } else {
            int c;
            do {
                c = m_source.next();
                if (c < 0)
                    return false;
            } while (c != '<');
            return true;
        }
    }

    bool takeTag(QString& tag)
    {
        if constexpr (requires { m_source.takeTag(tag); }) {
            return m_source.takeTag(tag);
        } else {
            for (;;) {
                const int c = m_source.next();
                if (c < 0 || c == '<')
                    return false;
                if (c == '>')
                    return true;
                tag.append(QChar(char16_t(c)));
                // Same rule as TextSource: once the first three characters are exactly "!--", the
                // tag ends there as a comment opener.
                if (tag.size() == 3 && tag == QLatin1String("!--"))
                    return true;
            }
        }
    }

    // Tracks the dashes seen just before a '>' so that "-->" ends the comment; the data running
    // out also ends it, without error.
    void skipComment()
    {
        int dashes = 0;
        for (;;) {
            const int c = m_source.next();
            if (c < 0)
                return;
            if (c == '-') {
                dashes = dashes == 2 ? 0 : dashes + 1;
            } else if (c == '>' && dashes == 2) {
                return;
            } else {
                dashes = 0;
            }
        }
    }

    // Trailing blanks are trimmed, and the name runs up to the first blank. Only that one blank is
    // dropped, so "item  a=\"1\"" gives name "item" and text " a=\"1\"".
    static Tag splitTag(QString tag)
    {
        while (!tag.isEmpty() && isBlank(tag.back()))
            tag.chop(1);
        Tag result;
        qsizetype blank = 0;
        while (blank < tag.size() && !isBlank(tag.at(blank)))
            ++blank;
        result.name = tag.left(blank);
        if (blank < tag.size())
            result.text = tag.mid(blank + 1);
        return result;
    }

    // Sets the item from its tag; true when children follow.
    static bool fill(TzsXMLItem* item, Tag& tag)
    {
        bool empty = false;
        if (tag.name.endsWith(u'/')) {
            tag.name.chop(1);
            empty = true;
        }
        if (tag.text.endsWith(u'/')) {
            tag.text.chop(1);
            empty = true;
        }
        item->Name = tag.name;
        item->Text = tag.text;
        return !empty;
    }

    Source& m_source;
};

// Indents two spaces per level and adds a space before Text unless Text already starts with one.
// Text is written raw. An item with no children is always written self-closing, so "<a></a>" is
// written back as "<a/>".
void appendItem(QString& out, const TzsXMLItem* item, int level, bool autoIndent, bool closing)
{
    if (autoIndent)
        out.append(QString(level * 2, u' '));
    if (closing) {
        out.append(QLatin1String("</")).append(item->Name).append(u'>');
    } else {
        out.append(u'<').append(item->Name);
        if (!item->Text.isEmpty()) {
            if (!item->Text.startsWith(u' '))
                out.append(u' ');
            out.append(item->Text);
        }
        out.append(item->Count() > 0 ? QLatin1String(">") : QLatin1String("/>"));
    }
    // Line breaks are CRLF and appear only with autoIndent; otherwise the whole tree is written on
    // one line.
    if (autoIndent)
        out.append(QLatin1String("\r\n"));
}

// Walks the tree without recursion; sink is called with each finished line.
template <class Sink>
void writeTree(const TzsXMLItem* root, bool autoIndent, Sink sink)
{
    // An item whose children are being written, and the index of the next child to write.
    struct Frame {
        const TzsXMLItem* item;
        int next;
    };
    std::vector<Frame> stack;
    QString line;
    auto put = [&](const TzsXMLItem* item, int level, bool closing) {
        line.clear();
        appendItem(line, item, level, autoIndent, closing);
        sink(line);
    };
    put(root, 0, false);
    if (root->Count() > 0)
        stack.push_back({root, 0});
    while (!stack.empty()) {
        // A reference into the vector; it is not used after push_back, which may reallocate.
        Frame& top = stack.back();
        // Children of the top frame sit one level deeper than the item it holds. For example, the
        // root is at 0, its children are at stack size 1, and the root's closing tag is at 1 - 1 =
        // 0.
        const int level = int(stack.size());
        if (top.next < top.item->Count()) {
            const TzsXMLItem* child = top.item->Items(top.next++);
            put(child, level, false);
            if (child->Count() > 0)
                stack.push_back({child, 0});
        } else {
            put(top.item, level - 1, true);
            stack.pop_back();
        }
    }
}

QString headerLine(bool autoIndent)
{
    QString h = QStringLiteral("<?xml version=\"1.0\"?>");
    if (autoIndent)
        h.append(QLatin1String("\r\n"));
    return h;
}

} // namespace

// ---------------------------------------------------------------- escaping

namespace zs {

// Each listed character becomes a decimal reference: '<' becomes "&#60;" and a line break becomes
// "&#10;". Everything else is copied as is.
QString xmlEscape(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\n':
        case '\r':
        case '"':
        case '<':
        case '>':
        case '&': // escaped too, so that "&#NN;" and "&quot;" in a value survive
            out.append(QLatin1String("&#")).append(QString::number(c.unicode())).append(u';');
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

// Only "&#N;" and "&quot;" are decoded, and any other '&' is kept. A reference needs at least
// three characters after the '&', so "&#5;" qualifies. N goes through charFromCode, so "&#60;"
// gives '<' and a value below 256 is read as a code page 1250 byte.
QString xmlUnescape(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'&' && i + 3 < n && text.at(i + 1) == u'#') {
            const qsizetype semi = text.indexOf(u';', i + 2);
            if (semi < 0) {
                // No terminator: keep the rest as it stands.
                out.append(QStringView(text).mid(i));
                break;
            }
            bool ok = false;
            // A non-numeric or empty number, as in "&#x;", throws EConvertError instead of being
            // kept as text.
            const qint64 code = QStringView(text).mid(i + 2, semi - i - 2).toLongLong(&ok);
            if (!ok)
                throw plat::EConvertError(QStringLiteral("'%1' is not a valid integer value")
                                              .arg(text.mid(i + 2, semi - i - 2)));
            out.append(charFromCode(code));
            i = semi + 1;
        } else if (c == u'&' && QStringView(text).mid(i, 6) == QLatin1String("&quot;")) {
            out.append(u'"');
            i += 6;
        } else {
            out.append(c);
            ++i;
        }
    }
    return out;
}

// The root is emptied first. If parsing throws, the root holds the items built up to that point.
void xmlParseText(const QString& text, TzsXMLItem* root)
{
    root->Clear();
    root->Name.clear();
    root->Text.clear();
    TextSource source(text);
    Scanner<TextSource> scanner(source);
    scanner.readHeader();
    scanner.readRoot(root);
}

QString xmlWriteText(const TzsXMLItem* root, bool autoIndent)
{
    QString out = headerLine(autoIndent);
    writeTree(root, autoIndent, [&](const QString& line) { out.append(line); });
    return out;
}

} // namespace zs

// ---------------------------------------------------------------- item

PLAT_DEFINE_CLASS(TzsXMLItem, c) {}
PLAT_DEFINE_CLASS(TzsXMLDocument, c) {}

// Clear deletes all descendants, and detaching then removes this item from its parent's list so
// that the parent holds no dangling pointer.
TzsXMLItem::~TzsXMLItem()
{
    Clear();
    detachFromParent();
}

void TzsXMLItem::detachFromParent()
{
    if (!m_parent)
        return;
    auto& siblings = m_parent->m_items;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end())
        siblings.erase(it);
    m_parent = nullptr;
}

// Throws EListError for any index outside 0..Count()-1.
TzsXMLItem* TzsXMLItem::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw plat::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_items[size_t(index)];
}

void TzsXMLItem::Clear()
{
    // Children are detached first so that their destructors do not search
    // this list; an explicit stack keeps deep trees off the call stack.
    std::vector<TzsXMLItem*> pending;
    pending.swap(m_items);
    m_hasList = false;
    while (!pending.empty()) {
        // The item's children are moved onto the pending list, and its own list and parent are
        // reset. Its destructor then finds nothing to clear and no parent to search.
        TzsXMLItem* item = pending.back();
        pending.pop_back();
        for (TzsXMLItem* child : item->m_items)
            pending.push_back(child);
        item->m_items.clear();
        item->m_parent = nullptr;
        delete item;
    }
}

// The new child is owned through m_items and is deleted by Clear or by this item's destructor.
TzsXMLItem* TzsXMLItem::Add()
{
    auto* item = new TzsXMLItem;
    item->m_parent = this;
    m_items.push_back(item);
    m_hasList = true;
    return item;
}

// The walk up from this item rejects the item itself and any of its ancestors, since adding either
// would make a cycle.
void TzsXMLItem::AddItem(TzsXMLItem* item)
{
    if (!item)
        throw plat::EInvalidOperation(QStringLiteral("Item to add is missing"));
    for (const TzsXMLItem* p = this; p; p = p->m_parent) {
        if (p == item)
            throw plat::EInvalidOperation(QStringLiteral("An item cannot be added to itself or to its own descendant"));
    }
    m_items.push_back(item);
    m_hasList = true;
    // The item is appended before leaving its old parent. If that parent is this item, find
    // reaches the earlier position first, so the item simply moves to the end.
    if (item->m_parent) {
        auto& siblings = item->m_parent->m_items;
        const auto it = std::find(siblings.begin(), siblings.end(), item);
        if (it != siblings.end())
            siblings.erase(it);
    }
    item->m_parent = this;
}

void TzsXMLItem::InsertItem(int index, TzsXMLItem* item)
{
    AddItem(item);
    // The index is checked after appending, so it may be as large as the previous count, which
    // places the item at the end.
    if (index < 0 || index >= Count())
        throw plat::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    m_items.pop_back();
    m_items.insert(m_items.begin() + index, item);
}

// Returns the index of the first child whose name matches, or -1 when none does.
int TzsXMLItem::Find(const QString& name) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (plat::SameText(m_items[i]->Name, name))
            return int(i);
    }
    return -1;
}

// When no child matches, a new one with that name is appended, so the result is never null.
TzsXMLItem* TzsXMLItem::FindItem(const QString& name)
{
    const int i = Find(name);
    if (i >= 0)
        return m_items[size_t(i)];
    TzsXMLItem* item = Add();
    item->Name = name;
    return item;
}

TzsXMLItem* TzsXMLItem::Root()
{
    TzsXMLItem* p = this;
    while (p->m_parent)
        p = p->m_parent;
    return p;
}

// Finds ` NAME="` in a blank followed by Text, ignoring case. Returns the
// index in Text where the name starts, -1 when absent; valueStart/valueEnd
// bound the value (valueEnd on the closing quote, or Text's end).
int TzsXMLItem::findAttribute(const QString& name, int* valueStart, int* valueEnd) const
{
    if (name.isEmpty())
        return -1;
    // The name at the start of the text or after a blank.
    const QString needle = name + QLatin1String("=\"");
    qsizetype at = -1;
    for (qsizetype from = 0; (at = Text.indexOf(needle, from, Qt::CaseInsensitive)) > 0 && Text[at - 1] != u' ';)
        from = at + 1;
    if (at < 0)
        return -1;
    const qsizetype start = at + needle.size(); // index in Text of the value
    qsizetype end = Text.indexOf(u'"', start);
    if (end < 0)
        end = Text.size();
    *valueStart = int(start);
    *valueEnd = int(end);
    return int(at);
}

// Returns an empty string when the attribute is absent; otherwise the unescaped value.
QString TzsXMLItem::Prop(const QString& name) const
{
    int start = 0;
    int end = 0;
    if (findAttribute(name, &start, &end) < 0)
        return {};
    return zs::xmlUnescape(Text.mid(start, end - start));
}

// An existing pair is replaced from its name through its closing quote, or to the end when no
// quote is found. For example, `a="1"` with value "x<" becomes `a="x&#60;"`. A new pair is
// appended after one separating space.
void TzsXMLItem::SetProp(const QString& name, const QString& value)
{
    const QString pair = name + QLatin1String("=\"") + zs::xmlEscape(value) + u'"';
    int start = 0;
    int end = 0;
    const int at = findAttribute(name, &start, &end);
    if (at >= 0) {
        const int stop = std::min<int>(end + 1, int(Text.size()));
        Text.replace(at, stop - at, pair);
        return;
    }
    if (!Text.isEmpty() && !Text.endsWith(u' '))
        Text.append(u' ');
    Text.append(pair);
}

void TzsXMLItem::Assign(const TzsXMLItem* item)
{
    // Clearing runs before the checks, so with nullptr the children are gone while Name, Text and
    // Data stay.
    Clear();
    if (!item)
        return;
    if (item == this)
        return;
    Name = item->Name;
    Text = item->Text;
    Data = item->Data;
    // Copy the subtree level by level without recursion.
    std::vector<std::pair<const TzsXMLItem*, TzsXMLItem*>> pending{{item, this}};
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        for (const TzsXMLItem* child : from->m_items) {
            // Children are added in source order under each copy, so sibling order is preserved.
            TzsXMLItem* copy = to->Add();
            copy->Name = child->Name;
            copy->Text = child->Text;
            copy->Data = child->Data;
            pending.emplace_back(child, copy);
        }
    }
}

// Ownership passes to the caller; the cleared parent pointer keeps the destructor from searching
// this list.
std::unique_ptr<TzsXMLItem> TzsXMLItem::takeItem(int index)
{
    TzsXMLItem* item = Items(index);
    m_items.erase(m_items.begin() + index);
    item->m_parent = nullptr;
    return std::unique_ptr<TzsXMLItem>(item);
}

// ---------------------------------------------------------------- reader

struct TzsXMLReader::Impl {
    // source is declared before scanner, so it is built first and exists before the scanner takes
    // its reference.
    explicit Impl(plat::TStream& stream) : source(stream), scanner(source) {}
    StreamSource source;
    Scanner<StreamSource> scanner;
};

TzsXMLReader::TzsXMLReader(plat::TStream& stream) : d(std::make_unique<Impl>(stream)) {}

TzsXMLReader::~TzsXMLReader()
{
    try {
        d->source.finish();
    } catch (...) {
        // A stream that cannot seek keeps its position; nothing to undo.
    }
}

void TzsXMLReader::ReadHeader() { d->scanner.readHeader(); }

void TzsXMLReader::ReadRootItem(TzsXMLItem* item) { d->scanner.readRoot(item); }

// ---------------------------------------------------------------- writer

TzsXMLWriter::TzsXMLWriter(plat::TStream& stream) : m_stream(stream) {}

TzsXMLWriter::~TzsXMLWriter() = default;

void TzsXMLWriter::WriteHeader()
{
    m_buffer.append(headerLine(AutoIndent));
}

// Text below the threshold stays buffered, and the default destructor does not write it, so Flush
// must follow the last write.
void TzsXMLWriter::writeLine(const QString& line)
{
    m_buffer.append(line);
    if (m_buffer.size() > kBlockSize)
        Flush();
}

void TzsXMLWriter::WriteRootItem(const TzsXMLItem* item)
{
    writeTree(item, AutoIndent, [&](const QString& line) { writeLine(line); });
}

void TzsXMLWriter::Flush()
{
    if (m_buffer.isEmpty())
        return;
    // The buffer is cleared before writing, so a write that throws does not send the same text
    // twice.
    const QByteArray bytes = plat::unicodeToCp1250(m_buffer);
    m_buffer.clear();
    m_stream.WriteBuffer(bytes.constData(), bytes.size());
}

// ---------------------------------------------------------------- document

TzsXMLDocument::TzsXMLDocument() : m_root(std::make_unique<TzsXMLItem>()) {}

TzsXMLDocument::~TzsXMLDocument() = default;

// The reader's destructor runs on exit, including when an error is thrown, and leaves the stream
// just after the last character read.
void TzsXMLDocument::LoadFromStream(plat::TStream& stream)
{
    m_root->Clear();
    m_root->Name.clear();
    m_root->Text.clear();
    TzsXMLReader reader(stream);
    reader.ReadHeader();
    reader.ReadRootItem(m_root.get());
}

void TzsXMLDocument::SaveToStream(plat::TStream& stream) const
{
    // The order is header, then tree, then Flush, which writes whatever text remains below the
    // flush threshold.
    TzsXMLWriter writer(stream);
    writer.AutoIndent = AutoIndent;
    writer.WriteHeader();
    writer.WriteRootItem(m_root.get());
    writer.Flush();
}

void TzsXMLDocument::LoadFromFile(const QString& fileName)
{
    plat::TFileStream stream(fileName, plat::fmOpenRead | plat::fmShareDenyWrite);
    LoadFromStream(stream);
}

void TzsXMLDocument::SaveToFile(const QString& fileName) const
{
    // Written whole to a temporary file and renamed over the old one, so a
    // failed save keeps the last good file.
    plat::writeFileAtomic(fileName, SaveToBytes());
}

void TzsXMLDocument::LoadFromBytes(const QByteArray& bytes)
{
    plat::TMemoryStream stream(bytes);
    LoadFromStream(stream);
}

QByteArray TzsXMLDocument::SaveToBytes() const
{
    // Produces the same text as SaveToText, encoded as code page 1250, which is the encoding
    // LoadFromBytes reads.
    return plat::unicodeToCp1250(zs::xmlWriteText(m_root.get(), AutoIndent));
}

void TzsXMLDocument::LoadFromText(const QString& text)
{
    zs::xmlParseText(text, m_root.get());
}

QString TzsXMLDocument::SaveToText() const
{
    return zs::xmlWriteText(m_root.get(), AutoIndent);
}
