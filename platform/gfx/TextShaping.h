#pragma once
// The one way text is ordered and shaped, for the screen, the printer and
// the PDF export alike: bidi levels from ICU (the paragraph's direction
// given), runs of one script, the faces of FontEngine::FaceRuns, and each
// such piece shaped with HarfBuzz on the very face the font engine
// resolved, with kerning and optional ligatures off so that widths agree
// with the memo layout's measuring.
//
// Text of left-to-right scripts that need no shaping (everything below
// Hebrew) is one glyph per character, the character's own; callers may
// take that short way for it (NeedsShaping).

#include <QString>

#include <vector>

namespace plat {

class FontFace;

// One glyph of a shaped line; a line's glyphs come in visual order, left
// to right.
struct ShapedGlyph {
    const FontFace* face = nullptr;
    unsigned glyph = 0;
    // The first UTF-16 unit of the characters the glyph belongs to (its
    // cluster); glyphs of one cluster are neighbours.
    int cluster = 0;
    // The unit after the cluster's last, in logical order.
    int clusterEnd = 0;
    // The piece the glyph was shaped in: one face, one script, one direction.
    int piece = 0;
    // Font units of the glyph's face; y offsets grow upward.
    int advance = 0;
    int xOffset = 0;
    int yOffset = 0;
    bool mark = false; // the face's glyph classes call it a mark
    bool rightToLeft = false;
};

// Whether the text holds a character that is written right to left or may
// need shaping (Hebrew and everything above it).
bool NeedsShaping(const QString& text);

// Orders and shapes text set in base (requested bold / italic); rightToLeft
// is the paragraph's direction. Control characters are shaped as blanks.
// Without fallback every character is shaped in base, found or not.
std::vector<ShapedGlyph> ShapeText(const FontFace& base, bool bold, bool italic, const QString& text,
                                   bool rightToLeft, bool fallback = true);

// Where each character of text ends, for the spacing between characters:
// 1 at the last UTF-16 unit of each character, 0 at its other units. A
// character is one cluster of the shaper (as ShapeText shapes the text): a
// letter with its marks, a surrogate pair, the letters of a ligature. The
// spacing follows each character once, never between a letter and its
// marks; the memo layout, the canvas and the PDF export all count by it.
// Text below the combining marks, without surrogates, is one per unit.
std::vector<int> CharacterEnds(const FontFace& base, bool bold, bool italic, const QString& text, bool rightToLeft);

// Whether two characters that follow each other in the text may be joined
// by a cursive script (both of a joining type other than non-joining).
bool MayJoin(char32_t before, char32_t after);

} // namespace plat
