/*
 * Turns script source into tokens. The text is kept with a trailing NUL and addressed by 1-based
 * positions held in CurrentPos and TokenStart. SetText loads the text and, when TrackLines is set,
 * records where each line starts. SkipSpaces moves past blanks, continuation characters and line
 * or block comments. The Get* readers then each take one word, number, string, punctuation
 * character or end of line at CurrentPos and advance past it. Keywords are kept in sorted lists
 * for case-sensitive and case-insensitive lookup, and PositionToXY and PositionOfPoint convert
 * between positions and line:column through the recorded line starts.
 */
#include "zs_iparser.h"

#include "CodePage.h"
#include "SysUtils.h"

#include <algorithm>

namespace {

constexpr char16_t kCR = 13;
constexpr char16_t kLF = 10;

// The code page 1250 byte of a character (0 when the code page lacks it),
// so that identifier characters keep their meaning as a set of 256 bytes.
int identByte(char16_t u)
{
    // ASCII characters are their own byte, so only characters from 128 up need the table lookup
    // below.
    if (u < 128)
        return u;
    // The characters of the bytes 128..255, made when a script first has one.
    static const QString high = [] {
        // The 128 high bytes are decoded in order, so the lookup below reads index i of the
        // decoded string as byte 128 + i. The static is built once, on the first non-ASCII
        // character.
        char bytes[128];
        for (int i = 0; i < 128; ++i)
            bytes[i] = char(128 + i);
        return plat::cp1250ToUnicode(QByteArrayView(bytes, 128));
    }();
    const qsizetype i = high.indexOf(QChar(u));
    // A character found at index 5 gives byte 133. A character the table lacks gives 0, which
    // SetIdentChars drops and isIdentChar rejects.
    return i < 0 ? 0 : int(128 + i);
}

// Only the low 8 bits of code count, so 0x141 and 0x41 give the same character. When decoding
// yields nothing, the byte value itself becomes the character code.
QChar charFromByte(int code)
{
    const char byte = char(code & 0xFF);
    const QString s = plat::cp1250ToUnicode(QByteArrayView(&byte, 1));
    return s.isEmpty() ? QChar(char16_t(code & 0xFF)) : s.at(0);
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// True for the printable ASCII characters that are neither letters, digits nor blank.
bool isPunctuation(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96) || (u >= 123 && u <= 126);
}

// Splits "open,close" as a comma text: items separated by commas or blanks,
// double quotes protecting an item.
void splitPair(const QString& pair, QString& open, QString& close)
{
    // Items after the second are read but dropped; a pair with one item leaves close empty.
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = pair.size();
    auto skipBlanks = [&] {
        while (i < n && pair.at(i).unicode() <= ' ')
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (pair.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (pair.at(i) == u'"') {
                    // Inside a quoted item a doubled quote stands for one quote, so "a""b" gives
                    // a"b.
                    if (i + 1 < n && pair.at(i + 1) == u'"') {
                        item.append(u'"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.append(pair.at(i++));
            }
        } else {
            // An unquoted item ends at a comma or at any blank or control character.
            while (i < n && pair.at(i) != u',' && pair.at(i).unicode() > ' ')
                item.append(pair.at(i++));
        }
        items.append(item);
        skipBlanks();
        // A comma at the very end adds an empty item, so "{," gives open "{" and an empty close.
        if (i < n && pair.at(i) == u',') {
            ++i;
            skipBlanks();
            if (i >= n)
                items.append(QString());
        }
    }
    // QStringList::value gives an empty string for a missing index, so "(*,*)" gives "(*" and
    // "*)", and an empty pair gives two empty halves.
    open = items.value(0);
    close = items.value(1);
}

} // namespace

// Starts from an empty text, one NUL and a single line start at 0, so position lookups work before
// SetText is first called.
TzsParser::TzsParser()
{
    Clear();
    LineStarts.push_back(0);
    SourceText = QString(QChar(u'\0'));
}

// Restores the default syntax and removes all keywords. CaseSensitive, TrackLines and CommentLine2
// are not touched here.
void TzsParser::Clear()
{
    m_keywords.clear();
    m_keywordsExact.clear();
    m_keywordsFolded.clear();
    SpecStrChar = false;
    CommentLine1 = QStringLiteral("//");
    // Block comments go through their setters, so the open and close halves are split as well as
    // stored.
    SetCommentBlock1(QStringLiteral("{,}"));
    SetCommentBlock2(QStringLiteral("(*,*)"));
    HexSequence = QStringLiteral("$");
    SetIdentChars(QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz"));
    SkipChar.clear();
    SkipEOL = true;
    StringQuotes = QStringLiteral("'");
    AutoSkip = true;
}

void TzsParser::SetCommentBlock1(const QString& pair)
{
    m_commentBlock1 = pair;
    splitPair(pair, m_block1Open, m_block1Close);
}

void TzsParser::SetCommentBlock2(const QString& pair)
{
    m_commentBlock2 = pair;
    splitPair(pair, m_block2Open, m_block2Close);
}

// The set is rebuilt on each call, not added to. Characters outside code page 1250 map to byte 0
// and are left out.
void TzsParser::SetIdentChars(const QString& chars)
{
    IdentifierChars.reset();
    for (QChar c : chars) {
        const int b = identByte(c.unicode());
        if (b)
            IdentifierChars.set(size_t(b));
    }
}

namespace {

// Both comparators take a QStringView, so lookups of a view need no QString copy.
bool lessExact(const QString& a, QStringView b) { return QStringView(a).compare(b) < 0; }
bool lessFolded(const QString& a, QStringView b) { return QStringView(a).compare(b, Qt::CaseInsensitive) < 0; }

} // namespace

// Three sorted lists are kept. m_keywordsExact serves case-sensitive lookup, m_keywords keeps
// QString order, and m_keywordsFolded holds one spelling per case-insensitive word, the first one
// added. Adding "Begin" after "begin" enters the first two lists but not the folded one.
void TzsParser::AddKeyword(const QString& word)
{
    const auto exact = std::lower_bound(m_keywordsExact.begin(), m_keywordsExact.end(), QStringView(word), lessExact);
    // A word already present with the same case is ignored entirely, so no list gets a duplicate.
    if (exact != m_keywordsExact.end() && *exact == word)
        return;
    m_keywordsExact.insert(exact, word);
    const auto at = std::lower_bound(m_keywords.begin(), m_keywords.end(), word);
    m_keywords.insert(at, word);
    const auto folded = std::lower_bound(m_keywordsFolded.begin(), m_keywordsFolded.end(), QStringView(word), lessFolded);
    // lower_bound lands on an equal-ignoring-case entry if there is one; only a new folded word is
    // inserted.
    if (folded == m_keywordsFolded.end() || QStringView(*folded).compare(word, Qt::CaseInsensitive) != 0)
        m_keywordsFolded.insert(folded, word);
}

bool TzsParser::isKeyWord(QStringView word) const
{
    // The empty word is never a keyword, so the empty result of a failed GetWord is never rejected
    // as one.
    if (word.isEmpty())
        return false;
    if (CaseSensitive) {
        const auto it = std::lower_bound(m_keywordsExact.begin(), m_keywordsExact.end(), word, lessExact);
        return it != m_keywordsExact.end() && QStringView(*it) == word;
    }
    const auto it = std::lower_bound(m_keywordsFolded.begin(), m_keywordsFolded.end(), word, lessFolded);
    return it != m_keywordsFolded.end() && QStringView(*it).compare(word, Qt::CaseInsensitive) == 0;
}

bool TzsParser::IsKeyWord(const QString& word) const { return isKeyWord(QStringView(word)); }

bool TzsParser::isIdentChar(QChar c) const
{
    // The same byte mapping as SetIdentChars is used, and byte 0 is never an identifier character,
    // so the trailing NUL always ends a word.
    const int b = identByte(c.unicode());
    return b != 0 && IdentifierChars.test(size_t(b));
}

// TextLength leaves out the appended NUL, so positions 1..TextLength are text and TextLength + 1
// holds the terminator.
void TzsParser::SetText(const QString& text)
{
    SourceText = text;
    SourceText.append(QChar(u'\0'));
    TextLength = int(text.size());
    CurrentPos = 1;
    TokenStart = 1;
    UnterminatedComment = 0;
    // Line starts are 0-based offsets of the character after each LF; "a\nbc" gives {0, 2}. With
    // TrackLines off, the table of an earlier text is kept.
    if (TrackLines) {
        LineStarts.clear();
        LineStarts.push_back(0);
        for (int i = 0; i < TextLength; ++i) {
            if (text.at(i) == QChar(kLF))
                LineStarts.push_back(i + 1);
        }
    }
}

void TzsParser::SetPosition(int position)
{
    CurrentPos = position;
    TokenStart = position;
}

// Compares what with the text at a 1-based position. It is false for an empty what, or when what
// would reach past the stored string with its terminator.
bool TzsParser::atText(int position, const QString& what) const
{
    if (what.isEmpty() || position < 1 || position - 1 + what.size() > SourceText.size())
        return false;
    return QStringView(SourceText).mid(position - 1, what.size()) == what;
}

// An opener made of identifier characters (BasicScript's rem) is a word: it
// matches ignoring case and only when no identifier character follows, so
// that names such as remaining stay code. Other openers match exactly.
bool TzsParser::matchLineComment(int position, const QString& opener) const
{
    if (opener.isEmpty())
        return false;
    if (!isIdentChar(opener.at(0)))
        return atText(position, opener);
    // The length is checked before mid, because a case-insensitive compare of a shorter slice must
    // not succeed.
    if (position - 1 + opener.size() > SourceText.size())
        return false;
    if (QStringView(SourceText).mid(position - 1, opener.size()).compare(opener, Qt::CaseInsensitive) != 0)
        return false;
    // At the end of the text the next character is the NUL terminator, which is never an
    // identifier character.
    return !isIdentChar(ch(position + int(opener.size())));
}

// Skips one comment at CurrentPos; false when there is none.
bool TzsParser::skipOneComment()
{
    // Nothing is taken as a comment that starts at the last character or beyond.
    if (CurrentPos >= TextLength)
        return false;
    if (matchLineComment(CurrentPos, CommentLine1) || matchLineComment(CurrentPos, CommentLine2)) {
        // A comment that begins a line is skipped up to its LF, its CR included, so the whole line
        // goes away.
        const bool startsLine = CurrentPos == 1 || ch(CurrentPos - 1) == QChar(kLF);
        while (CurrentPos <= TextLength) {
            const QChar c = ch(CurrentPos);
            if (c == QChar(kLF))
                break;
            // Keep the line's end visible where line ends matter.
            if (!SkipEOL && !startsLine && c == QChar(kCR))
                break;
            ++CurrentPos;
        }
        return true;
    }
    const QString* close = nullptr;
    int openLength = 0;
    // Block 1 is tried before block 2, so when both openers match at a position the first pair
    // wins.
    if (!m_commentBlock1.isEmpty() && atText(CurrentPos, m_block1Open)) {
        close = &m_block1Close;
        openLength = int(m_block1Open.size());
    } else if (!m_commentBlock2.isEmpty() && atText(CurrentPos, m_block2Open)) {
        close = &m_block2Close;
        openLength = int(m_block2Open.size());
    }
    if (!close)
        return false;
    const int start = CurrentPos;
    const int from = CurrentPos - 1 + openLength;
    // The search starts after the opener, so "{x}y" from position 1 finds the closer at offset 2
    // and moves CurrentPos to 4, the y. An empty closer never matches.
    const qsizetype found = close->isEmpty() ? -1 : QStringView(SourceText).left(TextLength).indexOf(*close, from);
    // An unterminated comment records its start in UnterminatedComment and swallows the rest of
    // the text.
    if (found < 0) {
        UnterminatedComment = start;
        CurrentPos = TextLength + 1;
    } else {
        CurrentPos = int(found + close->size()) + 1;
    }
    return true;
}

void TzsParser::SkipSpaces()
{
    // Each continuation character asks for one following end of line; the
    // requests are kept as a count instead of nested calls.
    int pendingEol = 0;
    for (;;) {
        while (CurrentPos <= TextLength) {
            const QChar c = ch(CurrentPos);
            // Blanks and control characters, LF included, are skipped. A CR stops the scan only
            // when SkipEOL is off, so that GetEOL can see it.
            if (c.unicode() > ' ' || (!SkipEOL && c == QChar(kCR)))
                break;
            ++CurrentPos;
        }
        // Only the first character of SkipChar counts as the continuation character.
        if (!SkipChar.isEmpty() && CurrentPos <= TextLength && ch(CurrentPos) == SkipChar.at(0)) {
            ++CurrentPos;
            ++pendingEol;
            continue;
        }
        if (skipOneComment())
            continue;
        // A pending continuation consumes one whole run of CR and LF characters, so "\r\n\r\n"
        // counts as a single line end.
        if (pendingEol > 0 && (ch(CurrentPos) == QChar(kCR) || ch(CurrentPos) == QChar(kLF))) {
            while (ch(CurrentPos) == QChar(kCR) || ch(CurrentPos) == QChar(kLF))
                ++CurrentPos;
            --pendingEol;
            continue;
        }
        break;
    }
    // TokenStart marks where the next token begins, after everything skipped.
    TokenStart = CurrentPos;
}

// Finds a line end only where SkipSpaces stopped on one, which is at a CR with SkipEOL off. It
// then consumes the whole run of CR and LF, so blank lines fold into one end of line.
bool TzsParser::GetEOL()
{
    SkipSpaces();
    const QChar c = ch(CurrentPos);
    if (CurrentPos > TextLength || (c != QChar(kCR) && c != QChar(kLF)))
        return false;
    while (CurrentPos <= TextLength && (ch(CurrentPos) == QChar(kCR) || ch(CurrentPos) == QChar(kLF)))
        ++CurrentPos;
    return true;
}

// A word starts with an identifier character that is not a digit and runs over identifier
// characters. It returns the length, and 0 leaves CurrentPos after the skipped blanks.
int TzsParser::scanWord()
{
    if (AutoSkip)
        SkipSpaces();
    const int start = CurrentPos;
    if (CurrentPos > TextLength || isDigit(ch(CurrentPos)) || !isIdentChar(ch(CurrentPos)))
        return 0;
    while (CurrentPos <= TextLength && isIdentChar(ch(CurrentPos)))
        ++CurrentPos;
    return CurrentPos - start;
}

QString TzsParser::GetWord()
{
    const int length = scanWord();
    // CurrentPos is 1-based and now just past the word, so "abc" read from position 1 ends at 4
    // and gives mid(4 - 3 - 1, 3), that is mid(0, 3).
    return length ? SourceText.mid(CurrentPos - length - 1, length) : QString();
}

// Takes a single punctuation character without skipping blanks first, and returns its length.
int TzsParser::scanChar()
{
    if (CurrentPos > TextLength || !isPunctuation(ch(CurrentPos)))
        return 0;
    ++CurrentPos;
    return 1;
}

QString TzsParser::GetIdent()
{
    // The word is consumed even when it is a keyword, and a keyword comes back empty, just like no
    // word at all.
    QString word = GetWord();
    if (IsKeyWord(word))
        return {};
    return word;
}

QString TzsParser::GetChar()
{
    // Blanks are not skipped here. The punctuation character is returned and CurrentPos moves past
    // it.
    if (CurrentPos > TextLength || !isPunctuation(ch(CurrentPos)))
        return {};
    return QString(ch(CurrentPos++));
}

bool TzsParser::readInteger()
{
    const int start = CurrentPos;
    // Hex needs the prefix followed by at least one hex digit inside the text. Otherwise the
    // prefix is not consumed and decimal digits are tried, so "$g" gives false.
    if (!HexSequence.isEmpty() && atText(CurrentPos, HexSequence)
        && CurrentPos + HexSequence.size() <= TextLength && plat::HexDigitValue(ch(CurrentPos + int(HexSequence.size()))) >= 0) {
        CurrentPos += int(HexSequence.size());
        while (CurrentPos <= TextLength && plat::HexDigitValue(ch(CurrentPos)) >= 0)
            ++CurrentPos;
        return true;
    }
    while (CurrentPos <= TextLength && isDigit(ch(CurrentPos)))
        ++CurrentPos;
    return CurrentPos > start;
}

QString TzsParser::GetNumber()
{
    if (AutoSkip)
        SkipSpaces();
    const int start = CurrentPos;
    // On failure CurrentPos returns to just after the skipped blanks.
    if (!readInteger()) {
        CurrentPos = start;
        return {};
    }
    bool tryExponent = true;
    // A dot counts as a fraction only with a digit after it. "1.x" and "1.e5" give "1", and the
    // exponent is then not tried.
    if (ch(CurrentPos) == u'.' && CurrentPos < TextLength) {
        if (isDigit(ch(CurrentPos + 1))) {
            CurrentPos += 1;
            while (CurrentPos <= TextLength && isDigit(ch(CurrentPos)))
                ++CurrentPos;
        } else {
            tryExponent = false; // 1..5 stays a number, two dots and a number
        }
    }
    // An exponent needs at least one digit. "2e+" gives "2", with CurrentPos back on the e.
    if (tryExponent && CurrentPos <= TextLength && (ch(CurrentPos) == u'E' || ch(CurrentPos) == u'e')) {
        const int e = CurrentPos;
        ++CurrentPos;
        if (ch(CurrentPos) == u'+' || ch(CurrentPos) == u'-')
            ++CurrentPos;
        if (CurrentPos <= TextLength && isDigit(ch(CurrentPos))) {
            while (CurrentPos <= TextLength && isDigit(ch(CurrentPos)))
                ++CurrentPos;
        } else {
            CurrentPos = e;
        }
    }
    QString text = SourceText.mid(start - 1, CurrentPos - start);
    // The configured hex prefix is replaced by "$" in the result, so prefix "0x" turns "0x1F" into
    // "$1F".
    if (!HexSequence.isEmpty() && HexSequence != QLatin1String("$"))
        text.replace(HexSequence, QStringLiteral("$"));
    return text;
}

// Reads adjoining quoted parts and #code characters, such as 'ab'#13'cd', joins them, and returns
// them wrapped in single quotes whatever the quote character is. Only the first character of
// StringQuotes is used, and nothing read gives an empty result.
QString TzsParser::GetString()
{
    if (AutoSkip)
        SkipSpaces();
    const QChar quote = StringQuotes.isEmpty() ? QChar(u'\0') : StringQuotes.at(0);
    QString collected;
    bool any = false;
    for (;;) {
        const int partStart = CurrentPos;
        if (CurrentPos <= TextLength && !quote.isNull() && ch(CurrentPos) == quote) {
            ++CurrentPos;
            QString part;
            bool closed = false;
            while (CurrentPos <= TextLength) {
                const QChar c = ch(CurrentPos);
                if (c != u'\t' && c.unicode() < 32)
                    break; // a string never spans a line
                ++CurrentPos;
                if (c == quote) {
                    // With SpecStrChar off, a doubled quote stands for one quote. With it on, a
                    // quote always closes the part and backslash escapes take over.
                    if (!SpecStrChar && ch(CurrentPos) == quote && CurrentPos <= TextLength) {
                        part.append(quote);
                        ++CurrentPos;
                        continue;
                    }
                    closed = true;
                    break;
                }
                if (SpecStrChar && c == u'\\') {
                    const QChar e = ch(CurrentPos);
                    if (CurrentPos > TextLength || (e != u'\t' && e.unicode() < 32))
                        break;
                    ++CurrentPos;
                    const char16_t lower = e.toLower().unicode();
                    if (lower == 'n') {
                        part.append(QChar(kLF));
                    } else if (lower == 'r') {
                        part.append(QChar(kCR));
                    } else if (lower == 'x') {
                        int code = 0;
                        bool digits = false;
                        while (CurrentPos <= TextLength && plat::HexDigitValue(ch(CurrentPos)) >= 0) {
                            // The mask keeps only the last two hex digits: \x141 goes 0x1, 0x14,
                            // 0x141 and ends as 0x41.
                            code = ((code << 4) | plat::HexDigitValue(ch(CurrentPos))) & 0xFF;
                            digits = true;
                            ++CurrentPos;
                        }
                        // A \x with no hex digits after it adds nothing.
                        if (digits)
                            part.append(charFromByte(code));
                    } else {
                        part.append(e);
                    }
                    continue;
                }
                part.append(c);
            }
            // An unclosed part rewinds to its own opening quote and ends the string; parts already
            // read are kept.
            if (!closed) {
                CurrentPos = partStart;
                break;
            }
            collected.append(part);
            any = true;
            continue;
        }
        // The number after # goes through readInteger, so #65 and #$41 give the same character. A
        // # without digits rewinds and ends the string.
        if (CurrentPos <= TextLength && ch(CurrentPos) == u'#') {
            ++CurrentPos;
            const int numberStart = CurrentPos;
            if (!readInteger()) {
                CurrentPos = partStart;
                break;
            }
            QString digits = SourceText.mid(numberStart - 1, CurrentPos - numberStart);
            qint64 code = 0;
            // The value is capped at 0x110000, so a long run of digits cannot overflow qint64.
            if (!HexSequence.isEmpty() && digits.startsWith(HexSequence)) {
                for (QChar c : QStringView(digits).mid(HexSequence.size()))
                    code = std::min<qint64>(code * 16 + plat::HexDigitValue(c), 0x10FFFF + 1);
            } else {
                for (QChar c : digits)
                    code = std::min<qint64>(code * 10 + (c.unicode() - '0'), 0x10FFFF + 1);
            }
            // Below 256 the code page 1250 character of the byte is used, and up to 0xFFFF outside
            // the surrogate range the UTF-16 unit itself. Anything else becomes '?'.
            if (code < 256)
                collected.append(charFromByte(int(code)));
            else if (code <= 0xFFFF && !(code >= 0xD800 && code <= 0xDFFF))
                collected.append(QChar(char16_t(code)));
            else
                collected.append(u'?');
            any = true;
            continue;
        }
        break;
    }
    if (!any)
        return {};
    return u'\'' + collected + u'\'';
}

// Collects text from CurrentPos up to the bracket that closes one already open: depth starts at 1,
// and nested < or [ raise it. Brackets inside single or double quotes are ignored. The closing
// bracket is not included and CurrentPos stays on it; with no closer the rest of the text is
// returned.
QString TzsParser::GetZDString()
{
    const int start = CurrentPos;
    int depth = 1;
    bool inSingle = false;
    bool inDouble = false;
    while (CurrentPos <= TextLength) {
        const QChar c = ch(CurrentPos);
        if (c == u'\'' && !inDouble) {
            inSingle = !inSingle;
        } else if (c == u'"' && !inSingle) {
            inDouble = !inDouble;
        } else if (!inSingle && !inDouble) {
            if (c == u'<' || c == u'[') {
                ++depth;
            } else if (c == u'>' || c == u']') {
                if (--depth == 0)
                    break;
            }
        }
        ++CurrentPos;
    }
    return SourceText.mid(start - 1, CurrentPos - start);
}

QString TzsParser::PositionToXY(int position) const
{
    const auto it = std::lower_bound(LineStarts.begin(), LineStarts.end(), position);
    const int line = int(it - LineStarts.begin());
    const int previous = line > 0 ? LineStarts[size_t(line - 1)] : 0;
    return QString::number(std::max(line, 1)) + u':' + QString::number(position - previous);
}

QString TzsParser::GetXYPosition() const { return PositionToXY(CurrentPos); }

int TzsParser::PositionOfPoint(int column, int line) const
{
    if (line < 1 || line > int(LineStarts.size()))
        return -1;
    return column + LineStarts[size_t(line - 1)];
}
