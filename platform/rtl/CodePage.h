#pragma once
// Code pages at 8-bit boundaries and the one rule for comparing names.
//
// Text lives in QString; bytes in code page 1250 appear only where data
// crosses into files, streams or keys. Code page 1250 goes through our own
// table (the five bytes the code page leaves undefined map to the code points
// of the same number, so every byte round-trips); other code pages through
// iconv. Characters a code page cannot hold become '?'.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace plat {

constexpr int kCodePage1250 = 1250;
constexpr int kCodePageUtf8 = 65001;

QString cp1250ToUnicode(QByteArrayView bytes);
QByteArray unicodeToCp1250(QStringView text);
// True if every character of text survives a round trip through code page 1250.
bool isCp1250Representable(QStringView text);
// The text of one of our 8-bit text files (import files, settings files,
// string lists): code page 1250, as the program writes them. A file that
// starts with the UTF-8 byte-order mark was saved as UTF-8 by a text editor
// and is read so, without the mark; one that starts with the UTF-16 mark
// (FF FE little-endian, FE FF big-endian) is read as UTF-16 in that order,
// without an odd last byte. Bytes that merely happen to form valid UTF-8
// are code page 1250 all the same: "VÝŠKA" holds the bytes DD 8A, a valid
// UTF-8 sequence of one Syriac letter.
QString decodeTextBytes(QByteArrayView bytes);
// As decodeTextBytes, and a file without a mark that is UTF-16 all the same,
// as converters write it (iconv -t UTF-16LE): its bytes show it by the NUL
// bytes that code page 1250 text never holds. See unmarkedUtf16Order.
QString decodeTextFileBytes(QByteArrayView bytes);
// The order of UTF-16 text without its mark, when the bytes show it: an even
// number of bytes, NUL bytes among them and every one of them in the high
// byte of a unit (the second of each pair little-endian, the first
// big-endian) or, with no NUL at all, every high byte a control byte of
// 8-bit text (text in a script of U+0100 to U+1FFF alone), no CR or LF byte
// there (8-bit line breaks put one there), and the units well-formed UTF-16.
// None for anything else, marks included.
enum class Utf16Order { None, LittleEndian, BigEndian };
Utf16Order unmarkedUtf16Order(QByteArrayView bytes);

// Characters as a user counts them, in every length limit: a character
// beyond the Basic Multilingual Plane (a surrogate pair, two UTF-16 units)
// is one, and so is each code point of its own, a combining mark too (code
// page 1250 has no combining marks: the data file keeps one as a character
// reference of its own). A lone half of a pair counts as one.
qsizetype CharacterCount(QStringView text);
// The first n characters of text, never half of a pair; the whole text when
// it has no more than n.
QString LeftCharacters(QStringView text, qsizetype n);
// The text up to its first NUL, the whole text when it holds none: where the
// platform's strings end (its clipboard's text, its edits, the text fields of
// its tables).
QString TextBeforeNul(QStringView text);

// The text editor keeps a file in the encoding it came in, to write it back
// the same way: UTF-8 with the mark, UTF-8 when the bytes are valid UTF-8
// holding non-ASCII characters, else code page 1250.
enum class TextFileEncoding { Cp1250, Utf8, Utf8Bom };
TextFileEncoding detectTextEncoding(QByteArrayView bytes);
// The bytes of text in an encoding (with the mark for Utf8Bom).
QByteArray encodeTextBytes(QStringView text, TextFileEncoding encoding);

// The UTF-8 bytes of text, for the files that keep text as UTF-8. Half of a
// surrogate pair without its partner is no character: it is written as
// U+FFFD, the replacement character, and never as a '?' that would read
// back as one the user typed.
QByteArray unicodeToUtf8(QStringView text);

// Windows code page numbers (1250..1258, 874, 932, 936, 949, 950, 1361, the
// OEM pages 437..869, Macintosh 10000/10007/10029, 20127 US-ASCII, 20866 and
// 21866 KOI8, 28591..28606 ISO 8859-x, 65001 UTF-8, 1200/1201 UTF-16).
// 0 (CP_ACP) means the program's ANSI code page, 1250. An unknown number
// raises EConvertError.
QString codePageToUnicode(int codePage, QByteArrayView bytes);
QByteArray unicodeToCodePage(int codePage, QStringView text);
// The iconv name of a code page, or an empty string for an unknown number.
QByteArray codePageName(int codePage);

// Upper and lower case by the case tables of code page 1250 letters (plus the
// simple case mappings of other letters); ß and µ stay unchanged.
QString AnsiUpperCase(QStringView text);
QString AnsiLowerCase(QStringView text);
QChar ansiUpperChar(QChar c);
QChar ansiLowerChar(QChar c);

// Case-insensitive comparison by simple case folding: the one rule for names.
bool SameText(QStringView a, QStringView b);
// <0, 0 or >0, ordered by the folded UTF-16 code units.
int CompareText(QStringView a, QStringView b);
int AnsiCompareText(QStringView a, QStringView b);
// Case-sensitive comparison with the same ordering.
int CompareStr(QStringView a, QStringView b);
int AnsiCompareStr(QStringView a, QStringView b);
bool AnsiSameText(QStringView a, QStringView b);
// A key that compares as CompareText does (for hashing names).
QString foldCase(QStringView text);

} // namespace plat
