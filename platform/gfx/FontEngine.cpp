/*
 * Maps font requests to FreeType faces chosen through fontconfig, and measures text set in those
 * faces. Instance() returns one engine for the process. The engine owns every FontFace it loads,
 * keyed by file, face index and wanted style, so the references and pointers it hands out stay
 * valid until the engine is destroyed. Match picks and caches a face for a request, Fallback finds
 * another face for a character the base face lacks, FaceRuns splits text into runs by face, and
 * TextAdvances combines these with each face's lazily filled advance caches to return pixel
 * advances.
 */
#include "FontEngine.h"

#include "Exceptions.h"
#include "TextShaping.h"

#include <QFile>
#include <QHash>
#include <QPainterPath>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include FT_FONT_FORMATS_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace plat {

namespace {

// Fonts that the Wine package carries (Tahoma among them) are not in the
// system's font configuration; the engine adds them for itself.
constexpr const char* kExtraFontDirs[] = {"/usr/share/wine/fonts"};

// Used by EmPixels when the height is exactly 0; negative and positive heights are converted from
// the height itself.
constexpr double kDefaultEmPixels = 12.0; // a font height of 0 asks for the default size

// Ties round towards positive infinity. For example, 2.5 gives 3 and -2.5 gives -2, so an advance
// that lands exactly halfway between two pixels always grows.
int roundHalfUp(double v) { return int(std::floor(v + 0.5)); }

// Advance cache entries: not looked up yet; at most this for a character the
// face lacks (kLacking - its advance).
constexpr int kUnknownAdvance = -1;
// The encoding keeps both the advance and the lacking flag in one int. An advance of 500 units for
// a missing character is stored as -502, and kLacking - (-502) gives back 500. A present character
// stores its advance, which is 0 or more, so it never collides with -1 or with any value at or
// below -2.
constexpr int kLacking = -2;

// C0 controls and DEL: drawn as nothing, by no face.
bool isControl(char32_t ch) { return ch < 0x20 || ch == 0x7F; }

// Characters that belong to the character before them: combining marks and
// invisible format characters (joiners, direction marks).
bool attachesToPrevious(char32_t ch)
{
    // FaceRuns uses this so that a mark or joiner stays in the face of the character it follows.
    // Without it, a fallback lookup could split the cluster across faces.
    switch (QChar::category(ch)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format: return true;
    default: return false;
    }
}

// Returns a fontconfig language tag that steers matching towards fonts covering that script. For
// any other charset it returns nullptr, and the pattern then gets no language constraint.
const char* langForCharset(TFontCharset cs)
{
    switch (cs) {
    case EASTEUROPE_CHARSET: return "cs";
    case RUSSIAN_CHARSET: return "ru";
    case GREEK_CHARSET: return "el";
    case TURKISH_CHARSET: return "tr";
    case BALTIC_CHARSET: return "lt";
    default: return nullptr;
    }
}

// Receives FreeType's outline decomposition callbacks and appends each segment to the
// QPainterPath. Returning 0 from a callback lets decomposition continue.
struct OutlineSink {
    QPainterPath* path;
    static int moveTo(const FT_Vector* to, void* user)
    {
        auto* s = static_cast<OutlineSink*>(user);
        // Closes the previous contour before a new one starts, so each contour is a separate
        // closed subpath.
        s->path->closeSubpath();
        // FreeType outlines have y growing upwards and Qt paths have y growing downwards, so every
        // y coordinate is negated.
        s->path->moveTo(to->x, -to->y);
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user)
    {
        static_cast<OutlineSink*>(user)->path->lineTo(to->x, -to->y);
        return 0;
    }
    static int conicTo(const FT_Vector* c, const FT_Vector* to, void* user)
    {
        static_cast<OutlineSink*>(user)->path->quadTo(c->x, -c->y, to->x, -to->y);
        return 0;
    }
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        static_cast<OutlineSink*>(user)->path->cubicTo(c1->x, -c1->y, c2->x, -c2->y, to->x, -to->y);
        return 0;
    }
};

} // namespace

// Per-face state. The metrics are filled once by FontEngine::Impl::load. The mutable caches are
// filled on demand by const methods, all under the same mutex.
struct FontFace::Impl {
    FT_Face face = nullptr;
    QString path;
    int index = 0;
    bool syntheticBold = false;
    bool syntheticItalic = false;
    // Font units per em. It is never 0, because load substitutes 1000, so the divisions by upem
    // are safe.
    int upem = 1000;
    int winAscent = 0;
    int winDescent = 0;
    int externalLeading = 0;
    int avgWidth = 0;
    int maxAdvance = 0;
    int ulPos = 0, ulThick = 0, soPos = 0, soThick = 0;
    bool symbol = false;
    FontFace::DesignMetrics design;
    // Character to glyph index. Misses are cached as 0 too, so a character the face lacks is
    // looked up in FreeType only once.
    mutable std::unordered_map<char32_t, unsigned> glyphs;
    // Glyph to unscaled advance in font units; a failed lookup is cached as 0.
    mutable std::unordered_map<unsigned, int> advances;
    // Glyph outlines in font units. GlyphPath returns references into this map. Elements of an
    // unordered_map do not move on rehash, and nothing here erases them, so those references stay
    // valid while the face exists.
    mutable std::unordered_map<unsigned, QPainterPath> paths;
    // Advance in font units of each BMP character (see kLacking).
    mutable std::vector<int> bmpAdvance;
    // Guards the three caches and bmpAdvance, because one face can be measured from several
    // threads.
    mutable std::mutex mutex;
};

FontFace::FontFace() : d(std::make_unique<Impl>()) {}
// The face handle must be released before FontEngine's destructor calls FT_Done_FreeType; that
// destructor clears the face map first.
FontFace::~FontFace()
{
    if (d->face)
        FT_Done_Face(d->face);
}

QString FontFace::FamilyName() const { return QString::fromUtf8(d->face->family_name); }
// A face may have no style name, so null is turned into an empty string.
QString FontFace::StyleName() const { return QString::fromUtf8(d->face->style_name ? d->face->style_name : ""); }
QString FontFace::FilePath() const { return d->path; }
int FontFace::FaceIndex() const { return d->index; }
bool FontFace::IsBold() const { return (d->face->style_flags & FT_STYLE_FLAG_BOLD) != 0; }
bool FontFace::IsItalic() const { return (d->face->style_flags & FT_STYLE_FLAG_ITALIC) != 0; }
bool FontFace::IsFixedPitch() const { return FT_IS_FIXED_WIDTH(d->face); }
bool FontFace::IsSymbol() const { return d->symbol; }
QString FontFace::Format() const
{
    const char* format = FT_Get_Font_Format(d->face);
    return format ? QString::fromLatin1(format) : QString();
}
bool FontFace::SyntheticBold() const { return d->syntheticBold; }
bool FontFace::SyntheticItalic() const { return d->syntheticItalic; }
int FontFace::UnitsPerEm() const { return d->upem; }
int FontFace::WinAscent() const { return d->winAscent; }
int FontFace::WinDescent() const { return d->winDescent; }
int FontFace::ExternalLeadingUnits() const { return d->externalLeading; }
int FontFace::AverageCharWidthUnits() const { return d->avgWidth; }
int FontFace::MaxAdvanceUnits() const { return d->maxAdvance; }
const FontFace::DesignMetrics& FontFace::Design() const { return d->design; }
int FontFace::UnderlinePositionUnits() const { return d->ulPos; }
int FontFace::UnderlineThicknessUnits() const { return d->ulThick; }
int FontFace::StrikeoutPositionUnits() const { return d->soPos; }
int FontFace::StrikeoutThicknessUnits() const { return d->soThick; }

// Returns 0 when neither the character nor its symbol-area alias has a glyph. Callers such as
// FaceRuns treat 0 as "lacking".
unsigned FontFace::GlyphIndex(char32_t ch) const
{
    std::lock_guard lock(d->mutex);
    auto it = d->glyphs.find(ch);
    if (it != d->glyphs.end())
        return it->second;
    unsigned g = FT_Get_Char_Index(d->face, ch);
    // Symbol fonts map their characters into the private area at 0xF000.
    if (g == 0 && d->symbol && ch < 0x100)
        g = FT_Get_Char_Index(d->face, 0xF000 + ch);
    d->glyphs.emplace(ch, g);
    return g;
}

// FT_LOAD_NO_SCALE makes FreeType return the advance in font units, independent of any size.
// CharAdvance and CharAdvances scale it to pixels.
int FontFace::AdvanceUnits(unsigned glyph) const
{
    std::lock_guard lock(d->mutex);
    auto it = d->advances.find(glyph);
    if (it != d->advances.end())
        return it->second;
    FT_Fixed adv = 0;
    if (FT_Get_Advance(d->face, glyph, FT_LOAD_NO_SCALE, &adv) != 0)
        adv = 0;
    d->advances.emplace(glyph, int(adv));
    return int(adv);
}

// A negative height gives the em size directly. A positive height is a cell height covering
// winAscent + winDescent, scaled to the em. For example, height 16 with upem 2048 and a cell of
// 2472 units gives 16 * 2048 / 2472 ≈ 13.26 pixels. std::max guards against a zero cell.
double FontFace::EmPixels(int fontHeight) const
{
    if (fontHeight < 0)
        return -fontHeight;
    if (fontHeight == 0)
        return kDefaultEmPixels;
    return double(fontHeight) * d->upem / std::max(1, d->winAscent + d->winDescent);
}

int FontFace::CharAdvance(char32_t ch, double emPixels) const
{
    // For example, 1139 units at 13.26 pixels per 2048-unit em is about 7.37 and rounds to 7.
    return roundHalfUp(AdvanceUnits(GlyphIndex(ch)) * emPixels / d->upem);
}

// Fills one entry per UTF-16 unit and returns their sum. For each BMP character it first checks
// bmpAdvance, so repeated measuring of common text avoids the per-glyph hash maps. missing, when
// given, reports whether any character had no glyph.
int FontFace::CharAdvances(const QString& text, double emPixels, std::vector<int>& out, bool* missing) const
{
    out.assign(size_t(text.size()), 0);
    const double k = emPixels / d->upem;
    qint64 total = 0; // huge fonts over long texts saturate rather than wrap
    bool lacking = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        int units = 0;
        // A valid surrogate pair gets its whole advance on the high unit, and the low unit keeps
        // 0. Supplementary characters bypass bmpAdvance because it only covers the BMP.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const unsigned glyph = GlyphIndex(QChar::surrogateToUcs4(c, text[i + 1]));
            lacking = lacking || glyph == 0;
            units = AdvanceUnits(glyph);
            out[size_t(i)] = roundHalfUp(units * k);
            total += out[size_t(i)];
            ++i;
            continue;
        }
        // The cache holds the advance of a character the face has, and
        // kLacking - advance for one it lacks.
        int cached = kUnknownAdvance;
        {
            std::lock_guard lock(d->mutex);
            // The 65536-entry table is allocated on first use, so faces that are never measured
            // this way cost nothing.
            if (d->bmpAdvance.empty())
                d->bmpAdvance.assign(0x10000, kUnknownAdvance);
            cached = d->bmpAdvance[c.unicode()];
        }
        // The lock is released while FreeType is queried. Two threads may compute the same entry,
        // but both store the same value.
        if (cached == kUnknownAdvance) {
            const unsigned glyph = GlyphIndex(c.unicode());
            units = AdvanceUnits(glyph);
            // A control character with no glyph is not counted as lacking, which keeps it from
            // triggering fallback in TextAdvances.
            cached = glyph != 0 || isControl(c.unicode()) ? units : kLacking - units;
            std::lock_guard lock(d->mutex);
            d->bmpAdvance[c.unicode()] = cached;
        }
        if (cached <= kLacking) {
            lacking = true;
            units = kLacking - cached;
        } else {
            units = cached;
        }
        out[size_t(i)] = roundHalfUp(units * k);
        total += out[size_t(i)];
    }
    if (missing)
        *missing = lacking;
    // The sum is kept in 64 bits and capped at INT_MAX rather than wrapping negative.
    return int(std::min<qint64>(total, std::numeric_limits<int>::max()));
}

// Rounds the Windows ascent scaled to the em. For example, 1854 units at 13.26 pixels per
// 2048-unit em gives about 12.0, so 12.
int FontFace::Ascent(double emPixels) const { return roundHalfUp(d->winAscent * emPixels / d->upem); }
int FontFace::Descent(double emPixels) const { return roundHalfUp(d->winDescent * emPixels / d->upem); }

// Re-reads the whole font file on each call; nothing is cached. Throws EFOpenError if the file
// cannot be opened.
QByteArray FontFace::FileBytes() const
{
    QFile f(d->path);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\".").arg(d->path));
    return f.readAll();
}

// Returns the unhinted outline in font units, with y pointing down. A glyph that fails to load, or
// that is not an outline such as a bitmap glyph, yields an empty path, and the empty path is
// cached like any other.
const QPainterPath& FontFace::GlyphPath(unsigned glyph) const
{
    std::lock_guard lock(d->mutex);
    auto it = d->paths.find(glyph);
    if (it != d->paths.end())
        return it->second;
    QPainterPath path;
    // Nonzero winding makes overlapping contours of one glyph fill as a union instead of
    // cancelling each other.
    path.setFillRule(Qt::WindingFill);
    if (FT_Load_Glyph(d->face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0
        && d->face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        OutlineSink sink{&path};
        FT_Outline_Funcs funcs{};
        funcs.move_to = &OutlineSink::moveTo;
        funcs.line_to = &OutlineSink::lineTo;
        funcs.conic_to = &OutlineSink::conicTo;
        funcs.cubic_to = &OutlineSink::cubicTo;
        FT_Outline_Decompose(&d->face->glyph->outline, &funcs, &sink);
        // Closes the last contour, which no later move_to closes.
        path.closeSubpath();
    }
    return d->paths.emplace(glyph, std::move(path)).first->second;
}

// ---------------------------------------------------------------- engine

struct FontEngine::Impl {
    FT_Library library = nullptr;
    FcConfig* config = nullptr;
    // Owns every loaded face. The key is the path with "|b" and "|i" appended for the wanted
    // style, plus the face index. The same file asked for bold and for regular therefore gives two
    // FontFace objects with different synthetic flags.
    std::map<std::pair<QString, int>, std::unique_ptr<FontFace>> faces;
    // Match results keyed by the request's folded family and flags. The pointers point into faces.
    QHash<QString, const FontFace*> byRequest;
    // (base face, character, style) -> fallback face or nullptr.
    std::map<std::tuple<const FontFace*, char32_t, bool, bool>, const FontFace*> fallbacks;
    // Guards faces, byRequest, fallbacks and fontconfig use. load must be called with this mutex
    // held, as Match and Fallback do.
    std::mutex mutex;

    // Returns the cached face for the path, index and style, or opens and measures it with
    // FreeType. Returns nullptr when FreeType cannot open the file.
    FontFace* load(const QString& path, int index, bool wantBold, bool wantItalic)
    {
        auto key = std::make_pair(path + (wantBold ? "|b" : "") + (wantItalic ? "|i" : ""), index);
        auto it = faces.find(key);
        if (it != faces.end())
            return it->second.get();
        FT_Face face = nullptr;
        if (FT_New_Face(library, QFile::encodeName(path).constData(), index, &face) != 0)
            return nullptr;
        std::unique_ptr<FontFace> f(new FontFace());
        auto& d = *f->d;
        d.face = face;
        d.path = path;
        d.index = index;
        d.upem = face->units_per_EM ? face->units_per_EM : 1000;
        // Bold or italic is marked synthetic only when it was asked for and the face's own style
        // flags lack it.
        d.syntheticBold = wantBold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
        d.syntheticItalic = wantItalic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
        // A version of 0xFFFF, or zero Windows ascent and descent, is treated as having no usable
        // OS/2 table. The metrics then come from FreeType's generic values.
        if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
            d.winAscent = os2->usWinAscent;
            d.winDescent = os2->usWinDescent;
            d.avgWidth = os2->xAvgCharWidth;
            // Negated so that a positive stored value lies above the baseline in y-down
            // coordinates, like ulPos below.
            d.soPos = -os2->yStrikeoutPosition;
            d.soThick = os2->yStrikeoutSize;
            // The platform's external leading: the line gap beyond the Windows cell.
            if (hhea)
                d.externalLeading = std::max(0, int(hhea->Ascender) - int(hhea->Descender) + int(hhea->Line_Gap)
                                                    - (d.winAscent + d.winDescent));
        } else {
            d.winAscent = face->ascender;
            d.winDescent = -face->descender;
            // Without OS/2 data, strikeout sits a third of the ascent above the baseline with a
            // thickness of one twentieth of the em.
            d.soPos = -d.winAscent / 3;
            d.soThick = d.upem / 20;
        }
        if (d.avgWidth <= 0)
            d.avgWidth = d.upem / 2;
        // advance_Width_Max is taken from hhea when that table is present, otherwise from
        // FreeType's face record.
        d.maxAdvance = hhea ? hhea->advance_Width_Max : face->max_advance_width;
        if (post) {
            d.ulPos = -post->underlinePosition;
            d.ulThick = post->underlineThickness;
        }
        // A missing or zero underline thickness becomes one twentieth of the em, but at least 1
        // unit. Strikeout thickness falls back to this value below.
        if (d.ulThick <= 0)
            d.ulThick = std::max(1, d.upem / 20);
        auto& g = d.design;
        g.xMin = int(face->bbox.xMin);
        g.yMin = int(face->bbox.yMin);
        g.xMax = int(face->bbox.xMax);
        g.yMax = int(face->bbox.yMax);
        if (os2 && os2->version != 0xFFFF) {
            g.typoAscender = os2->sTypoAscender;
            g.typoDescender = os2->sTypoDescender;
            g.typoLineGap = os2->sTypoLineGap;
            g.weightClass = os2->usWeightClass;
            // Cap height and x-height exist only in OS/2 version 2 and later. Older tables leave
            // them at their initial values, and capHeight then falls back to the typographic
            // ascender.
            if (os2->version >= 2) {
                g.capHeight = os2->sCapHeight;
                g.xHeight = os2->sxHeight;
            }
        } else {
            g.typoAscender = face->ascender;
            g.typoDescender = face->descender;
        }
        if (g.capHeight == 0)
            g.capHeight = g.typoAscender;
        if (post)
            g.italicAngle = post->italicAngle / 65536.0;
        if (const char* ps = FT_Get_Postscript_Name(face))
            g.postScriptName = QString::fromLatin1(ps);
        if (d.soThick <= 0)
            d.soThick = d.ulThick;
        // Unicode is preferred. Only when the face has no charmap or no Unicode charmap is the MS
        // symbol charmap tried. Success there sets symbol, which turns on GlyphIndex's 0xF000
        // remapping.
        if (face->charmap == nullptr || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
            if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0)
                d.symbol = true;
        }
        FontFace* raw = f.get();
        faces.emplace(key, std::move(f));
        return raw;
    }
};

// Throws EOutOfResources if FreeType cannot start. The extra directories are added to the engine's
// own fontconfig configuration, so every pattern matched through d->config can see their fonts.
FontEngine::FontEngine() : d(std::make_unique<Impl>())
{
    if (FT_Init_FreeType(&d->library) != 0)
        throw EOutOfResources(QStringLiteral("Cannot initialise the font library"));
    d->config = FcInitLoadConfigAndFonts();
    for (const char* dir : kExtraFontDirs)
        FcConfigAppFontAddDir(d->config, reinterpret_cast<const FcChar8*>(dir));
}

FontEngine::~FontEngine()
{
    // Faces are destroyed first, because each one calls FT_Done_Face and that must happen before
    // the library is released.
    d->faces.clear();
    if (d->config)
        FcConfigDestroy(d->config);
    if (d->library)
        FT_Done_FreeType(d->library);
}

FontEngine& FontEngine::Instance()
{
    // A function-local static, so the engine is built on first use and that construction is
    // thread-safe.
    static FontEngine engine;
    return engine;
}

// Copies the TFont's name, bold and italic styles, charset and pitch into a request. No other
// TFont property affects the match.
const FontFace& FontEngine::Match(const TFont& font)
{
    FontRequest r;
    r.family = font.Name();
    r.bold = font.HasStyle(fsBold);
    r.italic = font.HasStyle(fsItalic);
    r.charset = font.Charset();
    r.pitch = font.Pitch();
    return Match(r);
}

const FontFace& FontEngine::Match(const FontRequest& request)
{
    std::lock_guard lock(d->mutex);
    // The NUL separates the family from the flag characters so that no family name can run into
    // them. The charset and pitch are offset into printable characters, for example charset 0
    // becomes a space and pitch 0 becomes '0'.
    const QString key = request.family.toCaseFolded() + QChar(0) + QChar(request.bold ? 'b' : '-')
                        + QChar(request.italic ? 'i' : '-') + QChar(int(request.charset) + 32)
                        + QChar(int(request.pitch) + 48);
    if (auto it = d->byRequest.constFind(key); it != d->byRequest.constEnd())
        return **it;

    FcPattern* pat = FcPatternCreate();
    QByteArray fam = request.family.trimmed().toUtf8();
    // An empty or blank family adds no family constraint, so fontconfig falls back to its default
    // family.
    if (!fam.isEmpty())
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam.constData()));
    FcPatternAddInteger(pat, FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (request.pitch == fpFixed)
        FcPatternAddInteger(pat, FC_SPACING, FC_MONO);
    if (const char* lang = langForCharset(request.charset))
        FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    // Only outline fonts are asked for, because GlyphPath and the advance code read outlines in
    // font units.
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Configuration substitutions such as aliases run first, then fontconfig's defaults fill any
    // remaining fields before matching.
    FcConfigSubstitute(d->config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(d->config, pat, &result);
    FcPatternDestroy(pat);

    FontFace* face = nullptr;
    if (match) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            face = d->load(QString::fromUtf8(reinterpret_cast<const char*>(file)), index, request.bold,
                           request.italic);
        }
        FcPatternDestroy(match);
    }
    // No match, a match without a file, or a file FreeType cannot open all end here. Nothing is
    // cached in these cases, so a later call tries again.
    if (!face)
        throw EInvalidGraphicOperation(QStringLiteral("No fonts installed"));
    d->byRequest.insert(key, face);
    return *face;
}

// Returns a different face that both fontconfig and the face's cmap say has ch, or nullptr. The
// result depends on the base face's address, the character and the style, and is cached under
// those.
const FontFace* FontEngine::Fallback(const FontFace& base, char32_t ch, bool bold, bool italic)
{
    std::lock_guard lock(d->mutex);
    const auto key = std::make_tuple(&base, ch, bold, italic);
    if (auto it = d->fallbacks.find(key); it != d->fallbacks.end())
        return it->second;
    FcPattern* pat = FcPatternCreate();
    const QByteArray fam = base.FamilyName().toUtf8();
    // The base family is a soft preference, so candidates from the same family sort first.
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam.constData()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, FcChar32(ch));
    FcPatternAddCharSet(pat, FC_CHARSET, wanted);
    FcCharSetDestroy(wanted);
    FcConfigSubstitute(d->config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    // With trimming off, every font is returned, ordered by closeness to the pattern. The loop
    // then takes the first one that passes every check.
    FcFontSet* set = FcFontSort(d->config, pat, FcFalse, nullptr, &result);
    FcPatternDestroy(pat);
    const FontFace* found = nullptr;
    for (int i = 0; set && !found && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcCharSet* chars = nullptr;
        FcChar8* format = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !FcCharSetHasChar(chars, FcChar32(ch)))
            continue;
        // Only TrueType and CFF candidates are accepted; other formats are skipped.
        if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch
            || (qstrcmp(reinterpret_cast<const char*>(format), "TrueType") != 0
                && qstrcmp(reinterpret_cast<const char*>(format), "CFF") != 0))
            continue;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        const FontFace* face =
            d->load(QString::fromUtf8(reinterpret_cast<const char*>(file)), index, bold, italic);
        // The charset of a pattern may promise more than the face's cmap holds.
        if (face && face != &base && FT_Get_Char_Index(face->d->face, ch) != 0)
            found = face;
    }
    if (set)
        FcFontSetDestroy(set);
    d->fallbacks.emplace(key, found);
    return found;
}

// Splits the UTF-16 range [start, start + length) into maximal runs that share a face. Start is
// clamped to 0 and the end to the text size. Run starts and lengths are in UTF-16 units. For
// example, "aあb" with a base face lacking あ gives (0,1,base), (1,1,other), (2,1,base).
std::vector<FaceRun> FontEngine::FaceRuns(const FontFace& base, const QString& text, int start, int length, bool bold,
                                          bool italic)
{
    std::vector<FaceRun> runs;
    const FontFace* previous = nullptr;
    const int end = int(std::min<qsizetype>(text.size(), qsizetype(start) + length));
    for (int i = std::max(0, start); i < end;) {
        char32_t ch = text[i].unicode();
        int units = 1;
        // A pair is combined only if its low half lies inside the range. A lone surrogate is
        // looked up as itself.
        if (text[i].isHighSurrogate() && i + 1 < end && text[i + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        const FontFace* face = &base;
        // A mark or format character follows the face of the character before it. At the range
        // start there is no previous face, so it is judged like any other character.
        if (previous && attachesToPrevious(ch))
            face = previous;
        else if (!isControl(ch) && base.GlyphIndex(ch) == 0)
            if (const FontFace* other = Fallback(base, ch, bold, italic))
                face = other;
        if (!runs.empty() && runs.back().face == face)
            runs.back().length += units;
        else
            runs.push_back({i, units, face});
        previous = face;
        i += units;
    }
    return runs;
}

namespace {

// Advances of text that is shaped: each cluster's glyphs together on its
// first unit, the other units of the cluster none. A control character
// keeps the advance of the glyph its face maps it to, as unshaped text does.
int shapedAdvances(const FontFace& base, bool bold, bool italic, const QString& text, double emPixels,
                   std::vector<int>& out)
{
    // Sums are kept in pixels as doubles and rounded once per cluster. Several glyphs in one
    // cluster therefore lose at most half a pixel between them, not half a pixel each.
    out.assign(size_t(text.size()), 0);
    std::vector<double> sums(size_t(text.size()), 0.0);
    for (const ShapedGlyph& g : ShapeText(base, bold, italic, text, false))
        sums[size_t(g.cluster)] += double(g.advance) * emPixels / g.face->UnitsPerEm();
    qint64 total = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        int a = roundHalfUp(sums[size_t(i)]);
        if (isControl(text[i].unicode()))
            a = base.CharAdvance(text[i].unicode(), emPixels);
        out[size_t(i)] = a;
        total += a;
    }
    // The total is clamped at both ends: a negative sum becomes 0 and an oversized sum becomes
    // INT_MAX.
    return int(std::clamp<qint64>(total, 0, std::numeric_limits<int>::max()));
}

} // namespace

// Fills one pixel advance per UTF-16 unit and returns their total. Text that NeedsShaping accepts
// goes through the shaper. Other text is measured in the base face, and runs are re-measured in
// fallback faces only when some character was lacking.
int FontEngine::TextAdvances(const FontFace& base, bool bold, bool italic, const QString& text, double emPixels,
                             std::vector<int>& out)
{
    if (NeedsShaping(text))
        return shapedAdvances(base, bold, italic, text, emPixels, out);
    bool missing = false;
    int total = base.CharAdvances(text, emPixels, out, &missing);
    // In the common case, where the base face has every character, this returns without computing
    // runs or calling fontconfig.
    if (!missing)
        return total;
    std::vector<int> part;
    for (const FaceRun& run : FaceRuns(base, text, 0, int(text.size()), bold, italic)) {
        // Base-face runs keep the advances already in out. These include characters with no
        // fallback, which keep the base face's advance for its missing glyph.
        if (run.face == &base)
            continue;
        // The substring is measured separately, so part has exactly run.length entries. Copied at
        // run.start, it replaces only that run's slots.
        run.face->CharAdvances(text.mid(run.start, run.length), emPixels, part);
        std::copy(part.begin(), part.end(), out.begin() + run.start);
    }
    // The total is summed again because the replaced entries changed it.
    qint64 sum = 0;
    for (int a : out)
        sum += a;
    return int(std::min<qint64>(sum, std::numeric_limits<int>::max()));
}

// Returns the family fontconfig actually picks for the name, which may differ from the name asked
// for. Throws like Match when nothing matches.
QString FontEngine::ResolveFamily(const QString& family)
{
    FontRequest r;
    r.family = family;
    return Match(r).FamilyName();
}

QStringList FontEngine::Families()
{
    std::lock_guard lock(d->mutex);
    QStringList out;
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    // An empty pattern matches every font in the configuration, and the object set limits each
    // result to its family names.
    FcFontSet* set = FcFontList(d->config, pat, os);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* fam = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &fam) == FcResultMatch)
                out << QString::fromUtf8(reinterpret_cast<const char*>(fam));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    // Only exact duplicates are removed. Names that differ only in case both stay, and then sort
    // next to each other.
    out.removeDuplicates();
    out.sort(Qt::CaseInsensitive);
    return out;
}

std::vector<FontFamilyInfo> FontEngine::FamilyInfos()
{
    std::lock_guard lock(d->mutex);
    // The key is the case-folded family name. The first spelling met becomes the displayed name.
    std::map<QString, FontFamilyInfo> byFolded; // sorted ignoring case, one entry a family
    // Per folded family, whether any of its fonts is scalable.
    std::map<QString, bool> scalable;
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_SCALABLE, nullptr);
    FcFontSet* set = FcFontList(d->config, pat, os);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* fam = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &fam) != FcResultMatch)
                continue;
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(fam));
            const QString key = name.toCaseFolded();
            FontFamilyInfo& info = byFolded[key];
            if (info.name.isEmpty())
                info.name = name;
            FcChar8* format = nullptr;
            // A family is marked TrueType if any one of its fonts has the TrueType format.
            if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) == FcResultMatch
                && qstrcmp(reinterpret_cast<const char*>(format), "TrueType") == 0)
                info.fontType |= TRUETYPE_FONTTYPE;
            // A font that does not report FC_SCALABLE keeps FcTrue and counts as scalable.
            FcBool isScalable = FcTrue;
            FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &isScalable);
            scalable[key] = scalable[key] || isScalable;
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    std::vector<FontFamilyInfo> out;
    out.reserve(byFolded.size());
    for (auto& [key, info] : byFolded) {
        // Only families with no scalable font at all are marked as raster.
        if (!scalable[key])
            info.fontType |= RASTER_FONTTYPE;
        out.push_back(std::move(info));
    }
    return out;
}

} // namespace plat
