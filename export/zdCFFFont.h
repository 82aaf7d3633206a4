#pragma once
// Fonts with PostScript outlines (OpenType CFF) for PDF files: the "CFF "
// table of the face, rewritten as a CID-keyed font whose CID i is glyph i,
// so that text addressed by glyph index reaches the right outline. Glyphs
// that are not kept get an empty charstring; the glyph count, the
// subroutines and every other value stay as they were.

#include <QByteArray>

#include <vector>

namespace zd {

// The bytes of table Tag of face FaceIndex of an sfnt file or collection;
// empty when the face has no such table. A malformed directory raises
// plat::Exception.
QByteArray sfntTable(const QByteArray& File, int FaceIndex, const char (&Tag)[5]);

// The CID-keyed subset of a CFF font (FontFile3 /CIDFontType0C). Glyph 0
// is always kept; indices beyond the font are ignored. FontName becomes
// the font's name. A malformed font raises plat::Exception.
QByteArray cffCidSubset(const QByteArray& Cff, const std::vector<quint16>& KeptGlyphs, const QByteArray& FontName);

} // namespace zd
