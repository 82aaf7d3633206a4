/*
 * Keeps an ordered list of wide lines, each paired with an untyped object pointer that the list
 * only stores and never deletes. It converts the list to and from a CRLF-joined text, 8-bit
 * platform string lists in code page 1250, streams and files, and the "UTF8" and "Strings"
 * properties of report files. SetTextStr splits text with NextLine, and the other loaders rebuild
 * the list through Clear and Add. Free functions map a font charset to a code page or locale id,
 * and convert 8-bit text by that code page; symbol fonts use a fixed offset instead.
 */
#include "zdWideStrings.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "PropStream.h"
#include "Streams.h"
#include "StringList.h"
#include "zdUtils.h"

#include <QLocale>

namespace {

// Font character sets and the code pages the platform gives them.
constexpr int kDefaultCharset = 1;
constexpr int kMacCharset = 77;
constexpr int kOemCharset = 255;
// zdCharsetToCodePage returns these two numbers for the Mac and OEM charsets; effectiveCodePage
// turns them into the system pages below before any conversion.
constexpr int kCodePageMac = 2;
constexpr int kCodePageOem = 1;
// Both converters test for this value and use the 0xF000 offset instead of the platform's
// code-page conversion.
constexpr int kCodePageSymbol = 42;
constexpr int kSystemAnsiCodePage = 1250;
// The Czech system's OEM and Macintosh code pages.
constexpr int kSystemOemCodePage = 852;
constexpr int kSystemMacCodePage = 10029;
constexpr QChar kLineSeparator = QChar(0x2028);

struct CharsetCodePage {
    int charset;
    int codePage;
};
// zdCharsetToCodePage searches this table in order after its three special cases; a charset found
// in neither raises an error.
constexpr CharsetCodePage kCharsetCodePages[] = {
    {0, 1252},   {2, kCodePageSymbol}, {128, 932}, {129, 949},  {130, 1361}, {134, 936},
    {136, 950},  {161, 1253},          {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
    {186, 1257}, {204, 1251},          {222, 874},  {238, 1250},
};

struct CharsetLcid {
    int charset;
    int lcid;
};
// A charset missing from this table gets the thread locale's id instead of an error.
constexpr CharsetLcid kCharsetLcids[] = {
    {128, 1041}, {129, 1042}, {130, 2066}, {134, 2052},  {136, 3076}, {161, 1032}, {162, 1055},
    {163, 1066}, {177, 1037}, {178, 13313}, {186, 1061}, {204, 1049}, {222, 1054}, {238, 1029},
};

constexpr int kLcidCzech = 1029;
constexpr int kLcidEnglishUS = 1033;

int threadLocaleId()
{
    // There are only two results: Czech when the default locale's language is Czech, and US
    // English for every other language.
    return QLocale().language() == QLocale::Czech ? kLcidCzech : kLcidEnglishUS;
}

[[noreturn]] void raiseOutOfBounds()
{
    throw plat::Exception(QStringLiteral("Wide String Out of Bounds"));
}

// Code page numbers the platform reserves for "the system's OEM / Mac page".
int effectiveCodePage(int codePage)
{
    switch (codePage) {
    case kCodePageOem:
        return kSystemOemCodePage;
    case kCodePageMac:
        return kSystemMacCodePage;
    default:
        return codePage;
    }
}

} // namespace

int TzdWideStrings::Add(const QString& s)
{
    m_items.push_back(TWString{s, nullptr});
    return Count() - 1;
}

int TzdWideStrings::AddObject(const QString& s, void* object)
{
    const int index = Add(s);
    m_items.back().object = object;
    return index;
}

void TzdWideStrings::AddStrings(const TzdWideStrings& list)
{
    // Adding a list to itself goes through a copy, because push_back on m_items while iterating
    // the same vector could invalidate the loop's iterators.
    if (&list == this) {
        const TzdWideStrings copy(list);
        AddStrings(copy);
        return;
    }
    for (const TWString& item : list.m_items)
        AddObject(item.text, item.object);
}

QString TzdWideStrings::Get(int index) const
{
    // An out-of-range index gives an empty string rather than an error.
    if (index < 0 || index >= Count())
        return {};
    return m_items[static_cast<size_t>(index)].text;
}

void* TzdWideStrings::GetObject(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<size_t>(index)].object;
}

void TzdWideStrings::PutObject(int index, void* object)
{
    if (index >= 0 && index < Count())
        m_items[static_cast<size_t>(index)].object = object;
}

void TzdWideStrings::Put(int index, const QString& s)
{
    if (index >= 0 && index < Count())
        m_items[static_cast<size_t>(index)].text = s;
    else if (index == Count())
        Add(s);
    else
        raiseOutOfBounds();
}

void TzdWideStrings::Insert(int index, const QString& s)
{
    if (index < 0 || index > Count())
        raiseOutOfBounds();
    // index == Count is allowed here and appends at the end; the new line carries no object.
    m_items.insert(m_items.begin() + index, TWString{s, nullptr});
}

void TzdWideStrings::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw plat::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    m_items.erase(m_items.begin() + index);
}

int TzdWideStrings::IndexOf(const QString& s) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].text == s)
            return static_cast<int>(i);
    return -1;
}

void TzdWideStrings::Clear()
{
    m_items.clear();
}

QString TzdWideStrings::GetTextStr() const
{
    QString text;
    for (const TWString& item : m_items) {
        text += item.text;
        text += QStringLiteral("\r\n");
    }
    return text;
}

// Example: for "ab\r\ncd", From 0 sets End 2 and returns 4; From 4 sets End 6 and returns 6; From
// 6 returns -1. That makes two lines, and a trailing CRLF adds no empty line.
qsizetype TzdWideStrings::NextLine(QStringView text, qsizetype From, qsizetype& End)
{
    const qsizetype len = text.size();
    qsizetype i = From;
    // A NUL ends the whole text, not just the line, so nothing after it is read.
    if (i >= len || text[i] == QChar(0))
        return -1;
    while (i < len && text[i] != QChar(0) && text[i] != u'\r' && text[i] != u'\n' && text[i] != kLineSeparator)
        ++i;
    End = i;
    // At most one CR, then one LF, then one U+2028 are taken, in that order. "\n\r" therefore ends
    // one line and starts an empty one at the CR.
    if (i < len && text[i] == u'\r')
        ++i;
    if (i < len && text[i] == u'\n')
        ++i;
    if (i < len && text[i] == kLineSeparator)
        ++i;
    return i;
}

void TzdWideStrings::SetTextStr(const QString& text)
{
    Clear();
    qsizetype end = 0;
    // The loop stops when NextLine returns -1. Each line is the slice from start to end, without
    // its break characters.
    for (qsizetype start = 0, next; (next = NextLine(text, start, end)) >= 0; start = next)
        Add(text.mid(start, end - start));
}

void TzdWideStrings::Assign(const TzdWideStrings& source)
{
    if (&source == this)
        return;
    // Object pointers are copied as they are, so both lists then point at the same objects.
    m_items = source.m_items;
}

void TzdWideStrings::Assign(const plat::TStrings& source)
{
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        AddObject(source.Strings(i), source.Objects(i));
}

void TzdWideStrings::AssignTo(TzdWideStrings& dest) const
{
    dest.Assign(*this);
}

void TzdWideStrings::AssignTo(plat::TStrings& dest) const
{
    // 8-bit lists hold what code page 1250 can: other characters become '?'.
    dest.BeginUpdate();
    // EndUpdate runs on both the normal and the throwing path, so a failing conversion or
    // AddObject leaves no update pending on dest.
    try {
        dest.Clear();
        for (const TWString& item : m_items)
            dest.AddObject(plat::cp1250ToUnicode(plat::unicodeToCp1250(item.text)), item.object);
    } catch (...) {
        dest.EndUpdate();
        throw;
    }
    dest.EndUpdate();
}

bool TzdWideStrings::Equals(const TzdWideStrings& other) const
{
    // Only texts are compared; differing object pointers still count as equal, and ShouldWriteUTF8
    // relies on this.
    if (Count() != other.Count())
        return false;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].text != other.m_items[i].text)
            return false;
    return true;
}

void TzdWideStrings::LoadFromStream(plat::TStream& stream)
{
    const qint64 start = stream.Position();
    const qint64 count = stream.Size() - start;
    // A byte-order mark is looked for only when more than two bytes remain, so a stream holding
    // just FF FE is read as code page 1250.
    if (count > 2) {
        unsigned char bom[2] = {0, 0};
        stream.ReadBuffer(bom, 2);
        if (bom[0] == 0xFF && bom[1] == 0xFE) {
            QByteArray bytes = stream.readAll();
            // An odd last byte is no character: it is dropped.
            bytes.truncate(bytes.size() & ~qsizetype(1));
            SetTextStr(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2));
            return;
        }
        // Without the FF FE mark the two bytes read belong to the text, so the stream is rewound
        // before the 8-bit read.
        stream.SetPosition(start);
    }
    SetTextStr(plat::cp1250ToUnicode(stream.readAll()));
}

void TzdWideStrings::LoadFromFile(const QString& fileName)
{
    plat::TFileStream stream(fileName, plat::fmOpenRead | plat::fmShareDenyWrite);
    LoadFromStream(stream);
}

void TzdWideStrings::SaveToStream(plat::TStream& stream) const
{
    const QString text = GetTextStr();
    // Each UTF-16 unit is written low byte first, two bytes per unit; no byte-order mark is
    // written here.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        bytes[2 * i] = static_cast<char>(u & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(u >> 8);
    }
    stream.WriteBuffer(bytes.constData(), bytes.size());
}

void TzdWideStrings::SaveToFile(const QString& fileName) const
{
    // The stream handed to the callback is filled by SaveToStream; the file handling is left to
    // zd::writeFileAtomically.
    zd::writeFileAtomically(fileName, [this](plat::TStream& stream) { SaveToStream(stream); });
}

void TzdWideStrings::DefineProperties(plat::TFiler& filer, const TzdWideStrings* ancestor)
{
    filer.DefineProperty(
        QStringLiteral("UTF8"),
        [this](plat::TReader& reader) {
            QList<QByteArray> lines;
            reader.ReadListBegin();
            while (!reader.EndOfList()) {
                const plat::TValueType kind = reader.NextValue();
                const QString item = reader.ReadString();
                // 8-bit items carry the UTF-8 bytes; code page 1250 gives
                // every byte back unchanged.
                lines.append(kind == plat::vaString || kind == plat::vaLString ? plat::unicodeToCp1250(item)
                                                                               : item.toUtf8());
            }
            reader.ReadListEnd();
            ReadUTF8(lines);
        },
        [this](plat::TWriter& writer) {
            writer.WriteListBegin();
            // Each UTF-8 line is turned into a string through code page 1250, the inverse of the
            // reader's byte-for-byte mapping above.
            for (const QByteArray& line : WriteUTF8())
                writer.WriteString(plat::cp1250ToUnicode(line));
            writer.WriteListEnd();
        },
        ShouldWriteUTF8(ancestor));
    // Registered with no writer and false, so "Strings" is only ever read, never written.
    filer.DefineProperty(
        QStringLiteral("Strings"),
        [this](plat::TReader& reader) {
            // Reading "Strings" replaces the list rather than appending to it.
            Clear();
            reader.ReadListBegin();
            while (!reader.EndOfList())
                Add(reader.ReadString()); // 8-bit items come in code page 1250
            reader.ReadListEnd();
        },
        nullptr, false);
}

bool TzdWideStrings::ShouldWriteUTF8(const TzdWideStrings* ancestor) const
{
    // With an ancestor, an empty list is still written when the ancestor has lines, so that the
    // inherited lines are overridden.
    if (ancestor)
        return !Equals(*ancestor);
    return Count() > 0;
}

QList<QByteArray> TzdWideStrings::WriteUTF8() const
{
    QList<QByteArray> lines;
    lines.reserve(Count());
    for (const TWString& item : m_items)
        lines.append(plat::unicodeToUtf8(item.text));
    return lines;
}

void TzdWideStrings::ReadUTF8(const QList<QByteArray>& lines)
{
    Clear();
    for (const QByteArray& line : lines)
        Add(QString::fromUtf8(line));
}

// ---------------------------------------------------------------------------

int zdCharsetToCodePage(int charset)
{
    switch (charset) {
    case kDefaultCharset:
        return kSystemAnsiCodePage;
    case kMacCharset:
        return kCodePageMac;
    case kOemCharset:
        return kCodePageOem;
    default:
        break;
    }
    for (const CharsetCodePage& entry : kCharsetCodePages)
        if (entry.charset == charset)
            return entry.codePage;
    // Any charset not covered above ends here, so callers that pass an explicit code page avoid
    // this lookup and its error.
    throw plat::EOSError(QStringLiteral("System Error.  Code: 87.\r\nThe parameter is incorrect"));
}

QString zdAnsiToWide(const QByteArray& s, int charset, int codePage)
{
    // Example: charset 77 with codePage 0 gives 2, which effectiveCodePage turns into 10029. A
    // non-zero codePage skips the charset lookup entirely.
    const int cp = effectiveCodePage(codePage == 0 ? zdCharsetToCodePage(charset) : codePage);
    if (cp == kCodePageSymbol) {
        // Symbol fonts map their bytes into the private-use area.
        QString w;
        w.reserve(s.size());
        // Example: byte 0x41 becomes U+F041.
        for (char c : s)
            w += QChar(0xF000 + static_cast<unsigned char>(c));
        return w;
    }
    return plat::codePageToUnicode(cp, s);
}

QByteArray zdWideToAnsi(const QString& w, int charset, int codePage)
{
    const int cp = effectiveCodePage(codePage == 0 ? zdCharsetToCodePage(charset) : codePage);
    if (cp == kCodePageSymbol) {
        QByteArray s;
        s.reserve(w.size());
        for (QChar c : w) {
            const ushort u = c.unicode();
            // U+F041 goes back to byte 0x41, characters below U+0100 keep their value as a byte,
            // and everything else becomes '?'.
            s += static_cast<char>(u >= 0xF000 && u <= 0xF0FF ? u - 0xF000 : (u < 0x100 ? u : '?'));
        }
        return s;
    }
    return plat::unicodeToCodePage(cp, w);
}

int zdCharsetToLCID(int charset)
{
    for (const CharsetLcid& entry : kCharsetLcids)
        if (entry.charset == charset)
            return entry.lcid;
    // Without a table entry the result depends on the default locale at call time.
    return threadLocaleId();
}

void zdWideStringsLoadUTF16(TzdWideStrings& list, plat::TStream& stream)
{
    // Unlike LoadFromStream, nothing is checked for a mark: any leading FF FE bytes are decoded as
    // a character, and an odd last byte is dropped.
    QByteArray bytes = stream.readAll();
    bytes.truncate(bytes.size() & ~qsizetype(1));
    list.SetTextStr(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2));
}
