/*
 * Keeps an ini file in memory as a list of parsed lines and serves typed reads and writes over it.
 * IniLines holds each line's kind, raw text, name and value; reads scan that list with
 * case-insensitive matching, and writes replace, insert or remove lines while every untouched line
 * keeps its raw text. TCustomIniFile builds integer, Boolean, float and hex-byte access on
 * ReadString and WriteString. TTextIniFile trims names, calls beforeAccess before reads and most
 * changes and changed after each change, and loads and saves the text through the code-page
 * helpers. TMemIniFile loads once and saves only in UpdateFile; TIniFile reloads when the file's
 * inode, size or modification time differs from its stamp, saves after every change, and reloads
 * from disk when that save fails.
 */
#include "IniFiles.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "Files.h"
#include "Streams.h"
#include "StringList.h"
#include "SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <cmath>
#include <sys/stat.h>
#include <vector>

namespace plat {

// ------------------------------------------------------------ text model

namespace detail {

// The file as lines, so that writing keeps everything it does not change.
class IniLines {
public:
    // Other covers comments, blank lines and any line that is neither a header nor a key; such
    // lines are kept only for their raw text.
    enum class Kind { Other, Section, Key };
    struct Line {
        Kind kind = Kind::Other;
        QString raw;   // the line as it is written
        QString name;  // section or key name, trimmed
        QString value; // key value, trimmed
    };

    void setText(const QString& text);
    QString text() const;
    void setLines(const QStringList& lines);
    QStringList lineTexts() const;
    void clear() { m_lines.clear(); }

    // The pointer points into m_lines, so any later write, insert or erase may invalidate it;
    // callers copy the value at once.
    const QString* find(const QString& section, const QString& key) const;
    void write(const QString& section, const QString& key, const QString& value);
    QStringList keys(const QString& section) const;
    // "key=value" of each key, the first of a duplicated one.
    QStringList keyValues(const QString& section) const;
    QStringList sections() const;
    bool sectionExists(const QString& section) const;
    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);

private:
    std::vector<const Line*> keyLines(const QString& section) const;
    static Line parse(const QString& raw);
    static QString format(const Line& line);
    static Line keyLine(const QString& key, const QString& value);
    // Index one past the last line of the section whose header is at h.
    int sectionEnd(int h) const;

    // Kept in file order; every reading and writing method relies on that order to know which
    // section a key belongs to.
    std::vector<Line> m_lines;
};

// A trimmed line starting with '[' that has a ']' is a header named by the trimmed text between
// '[' and the first ']', and anything after ']' is ignored: "[ Main ] x" gives "Main" and "[]"
// gives an empty name. Otherwise the first '=' splits a key from its value, so "a=b=c" gives key
// "a", value "b=c", and "=x" gives an empty key name.
IniLines::Line IniLines::parse(const QString& raw)
{
    Line line;
    line.raw = raw;
    const QString t = raw.trimmed();
    if (t.startsWith(QLatin1Char('['))) {
        qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = t.mid(1, close - 1).trimmed();
            return line;
        }
    }
    // Tested after the header test but before the '=' test, so ";a=1" stays a comment, while
    // "[a=1" without ']' becomes the key "[a".
    if (t.startsWith(QLatin1Char(';')))
        return line;
    qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq >= 0) {
        line.kind = Kind::Key;
        line.name = t.left(eq).trimmed();
        line.value = t.mid(eq + 1).trimmed();
    }
    return line;
}

QString IniLines::format(const Line& line)
{
    // Lines we did not change go out exactly as they came in.
    return line.raw;
}

// The raw text has no blanks around '=', so a rewritten key loses the spacing it had in the file.
IniLines::Line IniLines::keyLine(const QString& key, const QString& value)
{
    Line line;
    line.kind = Kind::Key;
    line.name = key;
    line.value = value;
    line.raw = key + QLatin1Char('=') + value;
    return line;
}

void IniLines::setText(const QString& text)
{
    TStringList list;
    list.SetText(text);
    setLines(list.toStringList());
}

void IniLines::setLines(const QStringList& lines)
{
    m_lines.clear();
    m_lines.reserve(static_cast<size_t>(lines.size()));
    for (const QString& raw : lines)
        m_lines.push_back(parse(raw));
}

QStringList IniLines::lineTexts() const
{
    QStringList result;
    result.reserve(static_cast<qsizetype>(m_lines.size()));
    for (const Line& line : m_lines)
        result.append(format(line));
    return result;
}

// Each line, the last one included, is followed by CR LF: an empty model gives an empty text and
// one line "x" gives "x\r\n".
QString IniLines::text() const
{
    QString result;
    for (const Line& line : m_lines) {
        result += format(line);
        result += QLatin1String("\r\n");
    }
    return result;
}

// Stops at the next header of any name or at the end: with headers at 0 and 4, sectionEnd(0) is 4.
int IniLines::sectionEnd(int h) const
{
    int i = h + 1;
    while (i < static_cast<int>(m_lines.size()) && m_lines[static_cast<size_t>(i)].kind != Kind::Section)
        ++i;
    return i;
}

// inSection starts false, so a key above the first header belongs to no section and is never
// found, not even for an empty section name.
const QString* IniLines::find(const QString& section, const QString& key) const
{
    // Several headers of one name act as one section; the first key wins.
    bool inSection = false;
    for (const Line& line : m_lines) {
        if (line.kind == Kind::Section)
            inSection = SameText(line.name, section);
        else if (inSection && line.kind == Kind::Key && SameText(line.name, key))
            return &line.value;
    }
    return nullptr;
}

// A matching key under any header of this name is rewritten in place; only when there is none does
// the new key go into the block of the first such header, not a later duplicate.
void IniLines::write(const QString& section, const QString& key, const QString& value)
{
    int firstHeader = -1;
    bool inSection = false;
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i) {
        Line& line = m_lines[static_cast<size_t>(i)];
        if (line.kind == Kind::Section) {
            inSection = SameText(line.name, section);
            if (inSection && firstHeader < 0)
                firstHeader = i;
        } else if (inSection && line.kind == Kind::Key && SameText(line.name, key)) {
            // The file's spelling of the key is kept.
            line = keyLine(line.name, value);
            return;
        }
    }
    const Line newLine = keyLine(key, value);
    // With no such section, a blank line separates the new header from a last line that is not
    // blank, then the header and the key are appended.
    if (firstHeader < 0) {
        if (!m_lines.empty() && !m_lines.back().raw.trimmed().isEmpty())
            m_lines.push_back(Line{});
        Line header;
        header.kind = Kind::Section;
        header.name = section;
        header.raw = QLatin1Char('[') + section + QLatin1Char(']');
        m_lines.push_back(header);
        m_lines.push_back(newLine);
        return;
    }
    // After the section's last key, so that blank lines and comments that
    // lead into the next section stay in front of it.
    int insertAt = firstHeader + 1;
    int end = sectionEnd(firstHeader);
    for (int i = firstHeader + 1; i < end; ++i)
        if (m_lines[static_cast<size_t>(i)].kind == Kind::Key)
            insertAt = i + 1;
    m_lines.insert(m_lines.begin() + insertAt, newLine);
}

// Duplicates are found through a set of folded names, so that a long
// section or a file of many sections reads in linear time.
std::vector<const IniLines::Line*> IniLines::keyLines(const QString& section) const
{
    // The pointers point into m_lines and are used at once by keys and keyValues, before anything
    // can change the vector.
    std::vector<const Line*> result;
    QSet<QString> seen;
    bool inSection = false;
    for (const Line& line : m_lines) {
        if (line.kind == Kind::Section) {
            inSection = SameText(line.name, section);
        } else if (inSection && line.kind == Kind::Key) {
            // The size check does the lookup and the insertion in one step: the size grows only
            // for a name not seen before, so only the first copy of a duplicated key is taken.
            const qsizetype before = seen.size();
            seen.insert(foldCase(line.name));
            if (seen.size() != before)
                result.push_back(&line);
        }
    }
    return result;
}

QStringList IniLines::keys(const QString& section) const
{
    QStringList result;
    for (const Line* line : keyLines(section))
        result.append(line->name);
    return result;
}

QStringList IniLines::keyValues(const QString& section) const
{
    QStringList result;
    for (const Line* line : keyLines(section))
        result.append(line->name + QLatin1Char('=') + line->value);
    return result;
}

// Each name appears once, spelled as at its first header, in file order.
QStringList IniLines::sections() const
{
    QStringList result;
    QSet<QString> seen;
    for (const Line& line : m_lines) {
        if (line.kind != Kind::Section)
            continue;
        const qsizetype before = seen.size();
        seen.insert(foldCase(line.name));
        if (seen.size() != before)
            result.append(line.name);
    }
    return result;
}

// True for a header with no keys, unlike TCustomIniFile::SectionExists, which asks ReadSection and
// so needs at least one key.
bool IniLines::sectionExists(const QString& section) const
{
    return std::any_of(m_lines.begin(), m_lines.end(), [&](const Line& line) {
        return line.kind == Kind::Section && SameText(line.name, section);
    });
}

void IniLines::eraseSection(const QString& section)
{
    // Walking backwards keeps the indexes of the headers still to visit valid after a block is
    // erased. Each block runs from its header to the next header, so comments just above the next
    // section go with it.
    for (int i = static_cast<int>(m_lines.size()) - 1; i >= 0; --i) {
        const Line& line = m_lines[static_cast<size_t>(i)];
        if (line.kind == Kind::Section && SameText(line.name, section))
            m_lines.erase(m_lines.begin() + i, m_lines.begin() + sectionEnd(i));
    }
}

void IniLines::deleteKey(const QString& section, const QString& key)
{
    // Every copy of a duplicated key goes, or the next one would show through.
    bool inSection = false;
    // Copying the kept lines into a new vector removes all copies in one linear pass instead of
    // one erase per copy.
    std::vector<Line> kept;
    kept.reserve(m_lines.size());
    for (Line& line : m_lines) {
        if (line.kind == Kind::Section)
            inSection = SameText(line.name, section);
        else if (inSection && line.kind == Kind::Key && SameText(line.name, key))
            continue;
        kept.push_back(std::move(line));
    }
    m_lines = std::move(kept);
}

} // namespace detail

namespace {

// A value must stay on its line: line breaks become blanks.
QString oneLine(const QString& value)
{
    // Example: "a\r\nb\n" becomes "a b"; trimming matches the trimming parse applies when the
    // value is read back.
    QString result = value;
    result.replace(QLatin1String("\r\n"), QLatin1String(" "));
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result.trimmed();
}

// Upper-case digits, so WriteBinaryStream writes byte 0xA7 as "A7".
const QString kHexDigits = QStringLiteral("0123456789ABCDEF");

} // namespace

// ------------------------------------------------------------ TCustomIniFile

TCustomIniFile::TCustomIniFile(QString fileName)
    : m_fileName(std::move(fileName))
{
}

TCustomIniFile::~TCustomIniFile() = default;

// A section whose header has no keys counts as missing here.
bool TCustomIniFile::SectionExists(const QString& section)
{
    TStringList keys;
    ReadSection(section, keys);
    return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const QString& section, const QString& ident)
{
    TStringList keys;
    ReadSection(section, keys);
    return keys.IndexOf(ident) >= 0;
}

// An optional sign, then an optional '$' or "0x" prefix, then digits only: "-$10" gives -16,
// "$FFFFFFFF" gives -1, "2147483648" fails and "-2147483648" gives INT32_MIN. Inner blanks, an
// empty digit part or any digit not below the base fail, and value is then left untouched.
bool TCustomIniFile::parseInteger(const QString& text, int& value)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.at(0) == QLatin1Char('-');
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty())
        return false;
    qint64 magnitude = 0;
    for (QChar c : t) {
        int d = HexDigitValue(c);
        if (d < 0 || d >= base)
            return false;
        magnitude = magnitude * base + d;
        // Checked after each digit, so the magnitude never exceeds 32 bits and cannot overflow the
        // qint64, whatever the number of digits.
        if (magnitude > 0xFFFFFFFFLL)
            return false;
    }
    if (base == 16) {
        // Hex names the 32 bits: $FFFFFFFF is -1.
        qint32 bits = static_cast<qint32>(static_cast<quint32>(magnitude));
        value = negative ? -bits : bits;
        return true;
    }
    qint64 signedValue = negative ? -magnitude : magnitude;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

// Blanks are removed and ',' becomes '.', so "1 234,5" reads as 1234.5, while "1,234.5" becomes
// "1.234.5" and fails. A non-finite result fails too, leaving value untouched.
bool TCustomIniFile::parseFloat(const QString& text, double& value)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return false;
    bool ok = false;
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

QString TCustomIniFile::floatText(double value)
{
    // Fifteen significant digits, the platform's float-to-text precision,
    // with its exponent form ("1E20", "1.5E-7").
    QString s = QString::number(value, 'g', 15);
    // Example: 1e20 prints as "1e+20"; the '+' is dropped and the mantissa kept, giving "1E20".
    // 1.5e-7 prints as "1.5e-07"; the sign is kept and the leading zero dropped, giving "1.5E-7".
    qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e < 0)
        return s;
    QString mantissa = s.left(e);
    QString exponent = s.mid(e + 1);
    bool negative = exponent.startsWith(QLatin1Char('-'));
    if (exponent.startsWith(QLatin1Char('+')) || negative)
        exponent = exponent.mid(1);
    while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
        exponent = exponent.mid(1);
    return mantissa + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
}

// A missing key reads as an empty string, which fails to parse, so a missing key and an unparsable
// value both give defaultValue.
int TCustomIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue)
{
    int value = 0;
    return parseInteger(ReadString(section, ident, QString()), value) ? value : defaultValue;
}

void TCustomIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

// Through ReadInteger: "2" and "$1" give true, "0" gives false, and "yes" gives defaultValue.
bool TCustomIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue)
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCustomIniFile::ReadFloat(const QString& section, const QString& ident, double defaultValue)
{
    double value = 0;
    return parseFloat(ReadString(section, ident, QString()), value) ? value : defaultValue;
}

void TCustomIniFile::WriteFloat(const QString& section, const QString& ident, double value)
{
    WriteString(section, ident, floatText(value));
}

int TCustomIniFile::ReadBinaryStream(const QString& section, const QString& ident, TStream& value)
{
    const QString text = ReadString(section, ident, QString());
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    // Pairs are read until the first pair holding a non-hex character, and an odd last character
    // is ignored: "0A1Fz9" gives the two bytes 0x0A and 0x1F.
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        int hi = HexDigitValue(text.at(i));
        int lo = HexDigitValue(text.at(i + 1));
        if (hi < 0 || lo < 0)
            break;
        bytes.append(static_cast<char>(hi * 16 + lo));
    }
    // With no bytes the stream is not touched at all, and 0 is returned.
    if (!bytes.isEmpty()) {
        qint64 position = value.Position();
        value.WriteBuffer(bytes.constData(), bytes.size());
        // The position is set back so that the caller can read the bytes just written from where
        // they begin.
        value.SetPosition(position);
    }
    return static_cast<int>(bytes.size());
}

void TCustomIniFile::WriteBinaryStream(const QString& section, const QString& ident, TStream& value)
{
    const QByteArray bytes = value.readAll();
    QString text;
    text.reserve(bytes.size() * 2);
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        text += kHexDigits.at(b >> 4);
        text += kHexDigits.at(b & 0xF);
    }
    WriteString(section, ident, text);
}

// ------------------------------------------------------------ TTextIniFile

TTextIniFile::TTextIniFile(QString fileName)
    : TCustomIniFile(std::move(fileName))
    , m_lines(std::make_unique<detail::IniLines>())
{
}

TTextIniFile::~TTextIniFile() = default;

QString TTextIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue)
{
    beforeAccess();
    // The pointer is dereferenced and copied before anything can change the line list.
    const QString* value = m_lines->find(section.trimmed(), ident.trimmed());
    return value ? *value : defaultValue;
}

void TTextIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    beforeAccess();
    // The value is made one line before it is stored, so it cannot add lines or headers to the
    // file.
    m_lines->write(section.trimmed(), ident.trimmed(), oneLine(value));
    changed();
}

void TTextIniFile::ReadSection(const QString& section, TStrings& strings)
{
    beforeAccess();
    strings.setStringList(m_lines->keys(section.trimmed()));
}

void TTextIniFile::ReadSections(TStrings& strings)
{
    beforeAccess();
    strings.setStringList(m_lines->sections());
}

void TTextIniFile::ReadSectionValues(const QString& section, TStrings& strings)
{
    beforeAccess();
    strings.setStringList(m_lines->keyValues(section.trimmed()));
}

void TTextIniFile::EraseSection(const QString& section)
{
    beforeAccess();
    m_lines->eraseSection(section.trimmed());
    changed();
}

void TTextIniFile::DeleteKey(const QString& section, const QString& ident)
{
    beforeAccess();
    m_lines->deleteKey(section.trimmed(), ident.trimmed());
    changed();
}

bool TTextIniFile::SectionExists(const QString& section)
{
    beforeAccess();
    return m_lines->sectionExists(section.trimmed());
}

bool TTextIniFile::ValueExists(const QString& section, const QString& ident)
{
    beforeAccess();
    return m_lines->find(section.trimmed(), ident.trimmed()) != nullptr;
}

void TTextIniFile::GetStrings(TStrings& list)
{
    beforeAccess();
    list.setStringList(m_lines->lineTexts());
}

void TTextIniFile::SetStrings(const TStrings& list)
{
    // No beforeAccess here: the given lines replace the model wholesale, and for a TIniFile
    // changed then saves them over whatever is on disk.
    m_lines->setLines(list.toStringList());
    changed();
}

void TTextIniFile::Clear()
{
    // For a TIniFile, changed writes the now empty model, leaving an empty file on disk.
    m_lines->clear();
    changed();
}

void TTextIniFile::loadFromDisk()
{
    QFile file(nativePath(FileName()));
    // A file that cannot be opened, missing or unreadable, gives an empty model rather than an
    // exception.
    if (!file.open(QIODevice::ReadOnly)) {
        m_lines->clear();
        return;
    }
    m_lines->setText(decodeTextBytes(file.readAll()));
}

void TTextIniFile::saveToDisk()
{
    // Code page 1250 while every character fits, so that the file stays as
    // it always was for whoever else reads it; else UTF-8 with its mark,
    // which loadFromDisk reads back, so that no text turns into '?'.
    const QString text = m_lines->text();
    const TextFileEncoding encoding =
        isCp1250Representable(text) ? TextFileEncoding::Cp1250 : TextFileEncoding::Utf8Bom;
    // writeFileAtomic raises EFCreateError on failure, which TIniFile::changed turns into
    // EIniFileException.
    writeFileAtomic(FileName(), encodeTextBytes(text, encoding));
}

// ------------------------------------------------------------ TMemIniFile

TMemIniFile::TMemIniFile(const QString& fileName)
    : TTextIniFile(fileName)
{
    // With an empty name nothing is read and the model starts empty.
    if (!fileName.isEmpty())
        loadFromDisk();
}

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::UpdateFile()
{
    saveToDisk();
}

// ------------------------------------------------------------ TIniFile

TIniFile::TIniFile(const QString& fileName)
    : TTextIniFile(fileName)
{
    // The stamp is taken before the read: if the file changes in between, the next access sees a
    // different stamp and reads it again.
    m_stamp = stampOf(fileName);
    loadFromDisk();
}

TIniFile::~TIniFile() = default;

// A file that cannot be stat'ed gives the default stamp, so a file that stays missing compares
// equal and is not reloaded, while one that appears differs.
TIniFile::DiskStamp TIniFile::stampOf(const QString& fileName)
{
    DiskStamp stamp;
    struct stat st;
    const QByteArray path = QFile::encodeName(nativePath(fileName));
    if (::stat(path.constData(), &st) == 0) {
        stamp.inode = static_cast<quint64>(st.st_ino);
        stamp.size = static_cast<qint64>(st.st_size);
        // Seconds and nanoseconds joined into one count: tv_sec 2 and tv_nsec 5 give 2000000005.
        stamp.mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    return stamp;
}

void TIniFile::beforeAccess()
{
    // Comparing the stamp avoids reading the file on every access; a differing stamp also takes
    // the new stamp before reloading, as the constructor does.
    DiskStamp now = stampOf(FileName());
    if (now == m_stamp)
        return;
    m_stamp = now;
    loadFromDisk();
}

void TIniFile::changed()
{
    const QString path = nativePath(FileName());
    // A file that exists but cannot be read must not be replaced by what
    // little we know of it.
    bool unreadable = QFileInfo::exists(path) && !QFileInfo(path).isReadable();
    try {
        if (unreadable)
            throw EFCreateError(QString());
        saveToDisk();
    } catch (const Exception&) {
        // Memory follows the disk again: a failed write changes nothing.
        m_stamp = stampOf(FileName());
        // Reloading drops the in-memory change that could not be saved.
        loadFromDisk();
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(FileName()));
    }
    // Stamped after the file's own save, so the next beforeAccess does not reload what was just
    // written.
    m_stamp = stampOf(FileName());
}

void TIniFile::UpdateFile()
{
    // Every write is on disk already.
}

} // namespace plat
