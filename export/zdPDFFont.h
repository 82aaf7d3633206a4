#pragma once
// One font of a PDF export: a Type0 font addressed by glyph index, with a
// ToUnicode map, a width array and the font program reduced to the used
// glyphs: a TrueType face under a CIDFontType2 descendant, a face with
// PostScript outlines as a CID-keyed CFF under a CIDFontType0. Glyph
// indices mean nothing without the very font they belong to, so the
// program is always embedded, whatever the export's settings.
//
// Lines are ordered and shaped as the screen and the printer draw them
// (plat::ShapeText): HarfBuzz on the very face the font engine resolved for
// the report font, bidi levels from ICU first, kerning and optional
// ligatures off so that widths agree with the memo layout. Characters the
// face lacks are shaped with an installed face that has them, which
// becomes a PDF font of its own.

#include "zdExportPDF.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace plat {
class FontFace;
class TFont;
} // namespace plat

class TzdPDFFont;

// One shaped line in visual order.
struct TzdPDFShapedLine {
    std::vector<quint16> Glyphs;
    // For each glyph, the index of its cluster's first code unit in the text.
    std::vector<int> Clusters;
    // For each glyph, the font it belongs to: the line's own or a fallback.
    std::vector<TzdPDFFont*> Fonts;
    // For each glyph, the advance after it beyond its width, 1/1000 em: a
    // tab is a blank as wide as the preview leaves it.
    std::vector<int> Extra;
    qint64 Total = 0; // sum of advances, 1/1000 em
    int Blanks = 0;
    // Characters no font has, when they were left out: their room stays,
    // as the advance before the first glyph (Lead, 1/1000 em) or in the
    // Extra of the glyph before them.
    QString Missing;
    int Lead = 0;
    // For each glyph, how many characters end with it, each of which the
    // spacing between characters follows: 1 for the last glyph of a
    // character (one cluster of the shaper: a letter with its marks, a
    // ligature), 0 for the glyphs before it, and one more for each
    // character left out right after it (LeadCharacters: left out before
    // the first glyph).
    std::vector<int> Characters;
    int LeadCharacters = 0;
    // For the first glyph of a cluster whose glyphs do not spell its text
    // through the fonts' ToUnicode maps, that text (else empty): the
    // cluster is written as a span that carries it.
    std::vector<QString> Spans;
};

class TzdPDFFont {
public:
    explicit TzdPDFFont(const plat::TFont& Font);
    // The font of a face that stands in for characters another one lacks.
    TzdPDFFont(const plat::FontFace& Face, bool Bold, bool Italic);
    ~TzdPDFFont();
    TzdPDFFont(const TzdPDFFont&) = delete;
    TzdPDFFont& operator=(const TzdPDFFont&) = delete;

    bool Matches(const plat::TFont& Font) const;
    // A fallback font of Face in that style.
    bool IsFallbackFor(const plat::FontFace& Face, bool Bold, bool Italic) const;
    // The PDF font of a fallback face.
    using FallbackSource = std::function<TzdPDFFont*(const plat::FontFace& Face, bool Bold, bool Italic)>;
    // Without a fallback source, characters the face lacks stay missing.
    // With LeaveOutMissing, a character no font has is not written at all
    // (no missing glyph is drawn), and it is named in Missing.
    TzdPDFShapedLine ShapeLine(const QString& Text, bool RightToLeft, const FallbackSource& Fallback = {},
                               bool LeaveOutMissing = false);
    QByteArray PdfFontName() const;
    // Six capital letters that tell this subset from other subsets of the
    // same font (the same for the same glyphs).
    QByteArray SubsetTag() const;
    void WriteFontObjects(TzdPDFExport::State& s);
    static bool IsSpecialFont(const QString& Name);

    QByteArray ResourceName;
    int ObjectNumber = 0;
    bool Numbered = false;

    // Used glyphs in order of first use, with widths (-1: a mark placed on
    // its base) and the text each stands for.
    const std::vector<quint16>& Glyphs() const { return m_glyphs; }
    const std::vector<int>& Widths() const { return m_widths; }
    const std::vector<QString>& Texts() const { return m_texts; }
    const plat::FontFace& Face() const { return *m_face; }

private:
    // The used glyph g with its advance and the text it stands for.
    void use(quint16 Glyph, int Advance, const QString& Text);
    // The text the used glyph stands for in the ToUnicode map (empty: none).
    QString textOf(quint16 Glyph) const;
    // The font program reduced to the used glyphs; a TrueType one also
    // gives the kept glyphs' widths.
    QByteArray fontProgram();

    QString m_name;
    bool m_bold = false, m_italic = false, m_underline = false, m_strikeOut = false;
    bool m_special = false;
    bool m_fallback = false;
    bool m_cff = false;    // PostScript outlines
    bool m_usable = false; // a TrueType or CFF face, which a PDF can carry
    const plat::FontFace* m_face = nullptr;
    std::vector<quint16> m_glyphs;
    std::vector<int> m_widths;
    std::vector<QString> m_texts;
    // Glyph id -> its place in m_glyphs (-1: not used yet); made on first use.
    static constexpr int kGlyphIds = 65536;
    std::vector<int> m_glyphSlot;
};

namespace zd {
// A font name as a PDF name: delimiters, '#', blanks and bytes outside
// 0x21..0x7E escaped as #xx.
QByteArray pdfNameEscape(const QByteArray& Name);
// The lines of a ToUnicode map, at most 100 entries per block.
QByteArray pdfToUnicodeCMap(const QByteArray& CMapName, const std::vector<quint16>& Glyphs,
                            const std::vector<QString>& Texts);
} // namespace zd
