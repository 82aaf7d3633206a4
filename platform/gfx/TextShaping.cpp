/*
 * Turns a paragraph into positioned glyphs with HarfBuzz. ICU bidi splits the text into visual
 * runs, each run is split by script, and each script run is split by face, using the font engine's
 * fallback when asked. Each face run is then shaped into one output vector in visual order.
 * Control units are shaped as blanks in a copy of the text, while the bidi, script and face
 * splitting read the original. HarfBuzz faces are built once per FontFace and kept for the process
 * under a mutex, the shaping buffer is one per thread, and CharacterEnds derives character stops
 * from the shaped clusters.
 */
#include "TextShaping.h"

#include "FontEngine.h"

#include <QFile>

#include <hb-ot.h>
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace plat {

namespace {

// Hebrew is the first block written right to left; below it every script
// is left to right and shaped one glyph per character.
constexpr char16_t kFirstShapedUnit = 0x0590;
constexpr char16_t kShapedBlank = 0x20;

// C0 controls and DEL; ShapeText hands these to HarfBuzz as kShapedBlank.
bool isControlUnit(QChar ch) { return ch.unicode() < 0x20 || ch.unicode() == 0x7F; }

// A face as HarfBuzz reads it, made once per face from its file.
struct HbFont {
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    // Font units per em. The font's scale is set to this value, so advances and offsets come out
    // in font units; with upem 2048, an advance of 1024 is half an em.
    int upem = 1000;
    ~HbFont()
    {
        hb_font_destroy(font);
        hb_face_destroy(face);
    }
};

// Cached by the FontFace's address, and entries are never removed. The returned reference stays
// valid because the map owns each HbFont through a unique_ptr. The lock is held while the file is
// read, so a first use of one face makes other faces wait.
const HbFont& hbFontOf(const FontFace& f)
{
    static std::mutex mutex;
    static std::map<const FontFace*, std::unique_ptr<HbFont>> fonts;
    std::lock_guard lock(mutex);
    auto it = fonts.find(&f);
    if (it != fonts.end())
        return *it->second;
    auto hb = std::make_unique<HbFont>();
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(QFile::encodeName(f.FilePath()).constData());
    if (!blob)
        blob = hb_blob_get_empty(); // shapes to missing glyphs, which say so
    hb->face = hb_face_create(blob, unsigned(f.FaceIndex()));
    // The face keeps its own reference to the blob, so this one is released here.
    hb_blob_destroy(blob);
    hb->font = hb_font_create(hb->face);
    hb->upem = int(hb_face_get_upem(hb->face));
    hb_font_set_scale(hb->font, hb->upem, hb->upem);
    return *fonts.emplace(&f, std::move(hb)).first->second;
}

// One buffer per thread, reused by every piece.
struct HbBuffer {
    hb_buffer_t* buffer = hb_buffer_create();
    ~HbBuffer() { hb_buffer_destroy(buffer); }
};

// Runs of one script inside a bidi run; Common and Inherited characters
// join the run they are in.
std::vector<std::pair<int, int>> scriptRuns(const QString& text, int start, int length)
{
    // Leading Common characters join the first real script because current starts as Common. For
    // "ab γδ", the space joins the Latin run and γ starts a new one, giving (0,3) and (3,2). Empty
    // input gives no runs.
    std::vector<std::pair<int, int>> runs;
    UScriptCode current = USCRIPT_COMMON;
    int runStart = start;
    int i = start;
    while (i < start + length) {
        char32_t cp = text[i].unicode();
        int units = 1;
        if (text[i].isHighSurrogate() && i + 1 < start + length && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        UErrorCode err = U_ZERO_ERROR;
        const UScriptCode sc = uscript_getScript(UChar32(cp), &err);
        if (sc != USCRIPT_COMMON && sc != USCRIPT_INHERITED) {
            if (current != USCRIPT_COMMON && sc != current) {
                runs.emplace_back(runStart, i - runStart);
                runStart = i;
            }
            current = sc;
        }
        i += units;
    }
    if (i > runStart)
        runs.emplace_back(runStart, i - runStart);
    return runs;
}

struct VisualRun {
    int start, length;
    bool rtl;
};

// The bidi runs of the paragraph in visual order.
std::vector<VisualRun> bidiRuns(const QString& text, bool rightToLeft)
{
    std::vector<VisualRun> runs;
    // An LTR paragraph with no unit at or above 0x0590 is one LTR run, so ICU is skipped.
    if (!rightToLeft && !NeedsShaping(text)) {
        runs.push_back({0, int(text.size()), false});
        return runs;
    }
    UErrorCode err = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(int32_t(text.size()), 0, &err);
    // The paragraph level is forced to 1 or 0 rather than detected from the text.
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), rightToLeft ? 1 : 0,
                  nullptr, &err);
    const int32_t count = U_SUCCESS(err) ? ubidi_countRuns(bidi, &err) : 0;
    for (int32_t r = 0; U_SUCCESS(err) && r < count; ++r) {
        int32_t start = 0, length = 0;
        const UBiDiDirection dir = ubidi_getVisualRun(bidi, r, &start, &length);
        runs.push_back({int(start), int(length), dir == UBIDI_RTL});
    }
    ubidi_close(bidi);
    // If ICU fails, the whole paragraph becomes one run in the paragraph's direction.
    if (!U_SUCCESS(err) || runs.empty())
        runs = {{0, int(text.size()), rightToLeft}};
    return runs;
}

// Shapes text's units [start, start + length) in one face, appending the
// glyphs in visual order; shaped is the text with controls as blanks (the
// rest of it is the context).
void shapePiece(const FontFace& face, const QString& shaped, int start, int length, bool rtl, int piece,
                std::vector<ShapedGlyph>& out)
{
    // Kerning and optional ligatures off: widths as the memo layout measures them.
    static const hb_feature_t features[] = {
        {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    };
    const HbFont& hb = hbFontOf(face);
    thread_local HbBuffer holder;
    hb_buffer_t* buf = holder.buffer;
    hb_buffer_clear_contents(buf);
    // The whole text is passed so HarfBuzz sees the surrounding context, but only [start, start +
    // length) is shaped; clusters are therefore indices into the whole text.
    hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(shaped.utf16()), int(shaped.size()), unsigned(start),
                        length);
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(hb.font, buf, features, std::size(features));
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    // Sorted, unique cluster starts. A cluster ends at the next larger start, or at the piece's
    // end. For clusters 0, 0, 2 in piece [0,4), the first two glyphs end at 2 and the last at 4.
    // This holds for RTL glyph order too.
    std::vector<int> starts;
    starts.reserve(n);
    for (unsigned k = 0; k < n; ++k)
        starts.push_back(int(info[k].cluster));
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    for (unsigned k = 0; k < n; ++k) {
        ShapedGlyph g;
        g.face = &face;
        g.glyph = info[k].codepoint;
        g.cluster = int(info[k].cluster);
        const auto next = std::upper_bound(starts.begin(), starts.end(), g.cluster);
        g.clusterEnd = next == starts.end() ? start + length : *next;
        g.piece = piece;
        g.advance = pos[k].x_advance;
        g.xOffset = pos[k].x_offset;
        g.yOffset = pos[k].y_offset;
        // A glyph is a mark when the face's GDEF table classes it so.
        g.mark = hb_ot_layout_get_glyph_class(hb.face, info[k].codepoint) == HB_OT_LAYOUT_GLYPH_CLASS_MARK;
        g.rightToLeft = rtl;
        out.push_back(g);
    }
    hb_buffer_clear_contents(buf);
}

} // namespace

bool NeedsShaping(const QString& text)
{
    // Surrogates lie above 0x0590, so any supplementary-plane character also counts as needing
    // shaping.
    return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() >= kFirstShapedUnit; });
}

std::vector<ShapedGlyph> ShapeText(const FontFace& base, bool bold, bool italic, const QString& text,
                                   bool rightToLeft, bool fallback)
{
    std::vector<ShapedGlyph> out;
    if (text.isEmpty())
        return out;
    QString shaped = text;
    for (QChar& ch : shaped)
        if (isControlUnit(ch))
            ch = QChar(kShapedBlank);
    int piece = 0;
    // Pieces are numbered consecutively across the paragraph in visual order.
    for (const VisualRun& run : bidiRuns(text, rightToLeft)) {
        auto scripts = scriptRuns(text, run.start, run.length);
        // Inside an RTL run, script and face runs are reversed so that pieces follow left to
        // right; HarfBuzz already returns each piece's glyphs in visual order.
        if (run.rtl)
            std::reverse(scripts.begin(), scripts.end());
        for (const auto& [start, length] : scripts) {
            // The face of each character, by the rule of the font fallback.
            std::vector<FaceRun> faces = fallback
                                             ? FontEngine::Instance().FaceRuns(base, text, start, length, bold, italic)
                                             : std::vector<FaceRun>{{start, length, &base}};
            if (run.rtl)
                std::reverse(faces.begin(), faces.end());
            for (const FaceRun& f : faces)
                shapePiece(*f.face, shaped, f.start, f.length, run.rtl, piece++, out);
        }
    }
    return out;
}

// Returns one entry per UTF-16 unit, with 1 on the last unit of each character as shaping clusters
// it, and 0 elsewhere.
std::vector<int> CharacterEnds(const FontFace& base, bool bold, bool italic, const QString& text, bool rightToLeft)
{
    // Below the combining marks every character is one unit of its own.
    constexpr char16_t kFirstCombiningUnit = 0x0300;
    const bool simple = std::none_of(text.begin(), text.end(), [](QChar ch) {
        return ch.unicode() >= kFirstCombiningUnit || ch.isSurrogate();
    });
    // In the simple case every unit ends a character, so all entries are 1.
    std::vector<int> ends(size_t(text.size()), simple ? 1 : 0);
    if (simple)
        return ends;
    for (const ShapedGlyph& g : ShapeText(base, bold, italic, text, rightToLeft)) {
        // Marks the cluster's last unit, clamped into the cluster and the text. Cluster 3 ending
        // at 5 sets ends[4], and units 3 stays 0.
        const int last = std::clamp(g.clusterEnd - 1, g.cluster, int(text.size()) - 1);
        if (last >= 0)
            ends[size_t(last)] = 1; // however many glyphs the cluster shows
    }
    return ends;
}

// True only when neither character is non-joining or transparent. Which side each character joins
// on is not checked.
bool MayJoin(char32_t before, char32_t after)
{
    const auto joins = [](char32_t ch) {
        const auto type = UJoiningType(u_getIntPropertyValue(UChar32(ch), UCHAR_JOINING_TYPE));
        return type != U_JT_NON_JOINING && type != U_JT_TRANSPARENT;
    };
    return joins(before) && joins(after);
}

} // namespace plat
