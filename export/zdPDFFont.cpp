#include "zdPDFFont.h"
#include "zdExportPDF_p.h"

#include "Exceptions.h"
#include "FontEngine.h"
#include "Graphics.h"
#include "zdTrueTypeCollection.h"
#include "zdTrueTypeFont.h"
#include "zdCFFFont.h"
#include "TextShaping.h"

#include <QCryptographicHash>
#include <QStringList>

#include <cmath>
#include <limits>
#include <map>

namespace {

// Fonts whose bold and italic are simulated: one PDF font per name.
const QStringList& specialFonts()
{
    static const QStringList names = {
        QStringLiteral("MS ????"), QStringLiteral("MS P????"),      QStringLiteral("MS ??"),
        QStringLiteral("MS P??"),  QStringLiteral("MS UI Gothic"), QStringLiteral("Arial Black"),
        QStringLiteral("Arial Unicode MS"),
    };
    return names;
}

constexpr int kMaxCMapBlock = 100; // entries per bfchar block
constexpr int kAsciiBlank = 32;
constexpr int kSubsetTagLength = 6;
// A glyph of Arial Unicode MS that readers draw over its neighbours; only
// that font's glyph of this index is dropped.
constexpr quint16 kArialUnicodeStrayGlyph = 667;

QByteArray hex4(unsigned v)
{
    return QByteArray::number(v, 16).toUpper().rightJustified(4, '0');
}

// C0 controls and DEL: the preview draws nothing for them.
bool isControl(char32_t ch)
{
    return ch < kAsciiBlank || ch == 0x7F;
}

bool isControl(QChar ch)
{
    return isControl(char32_t(ch.unicode()));
}

// Outlines a PDF file can carry: TrueType, or CFF inside an OpenType file.
bool embeddable(const plat::FontFace& face)
{
    const QString format = face.Format();
    return format == QLatin1String("TrueType") || format == QLatin1String("CFF");
}

int scaled(long double units, int upem)
{
    return int(std::nearbyint(units * 1000.0L / upem));
}

// scaled() for whole font units, in integers: the same half-to-even result
// (a quotient of integers is a tie only when it is one exactly), without a
// long double rounding for every glyph of every line.
int scaledUnits(qint32 units, int upem)
{
    const qint64 n = qint64(units) * 1000;
    const qint64 d = upem;
    qint64 q = n / d;
    qint64 r = n % d; // sign of n
    if (r < 0) {
        --q;
        r += d;
    }
    // n/d = q + r/d with 0 <= r < d
    if (2 * r > d || (2 * r == d && (q & 1)))
        ++q;
    return int(q);
}

} // namespace

namespace zd {

QByteArray pdfNameEscape(const QByteArray& Name)
{
    static const QByteArray delimiters = "()<>[]{}/%#";
    QByteArray out;
    for (char ch : Name) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x21 || b > 0x7E || delimiters.contains(ch))
            out += '#' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
        else
            out += ch;
    }
    return out;
}

QByteArray pdfToUnicodeCMap(const QByteArray& CMapName, const std::vector<quint16>& Glyphs,
                            const std::vector<QString>& Texts)
{
    QByteArray out;
    auto line = [&](const QByteArray& l) { out += l + "\r\n"; };
    for (const char* l : {"/CIDInit /ProcSet findresource begin", "12 dict begin", "begincmap", "/CIDSystemInfo",
                          "<< /Registry (Adobe)", "/Ordering (UCS)", "/Supplement 0", ">> def"})
        line(l);
    line("/CMapName /" + CMapName + " def");
    line("/CMapType 2 def");
    line("1 begincodespacerange");
    line("<0000> <FFFF>");
    line("endcodespacerange");
    // Glyphs that share their cluster with an earlier one stand for no text.
    std::vector<size_t> mapped;
    for (size_t k = 0; k < Glyphs.size(); ++k)
        if (!Texts[k].isEmpty())
            mapped.push_back(k);
    for (size_t start = 0; start < mapped.size(); start += kMaxCMapBlock) {
        const size_t end = std::min(mapped.size(), start + kMaxCMapBlock);
        line(QByteArray::number(qsizetype(end - start)) + " beginbfchar");
        for (size_t i = start; i < end; ++i) {
            const size_t k = mapped[i];
            QByteArray dst;
            for (QChar ch : Texts[k])
                dst += hex4(ch.unicode());
            line("<" + hex4(Glyphs[k]) + "> <" + dst + ">");
        }
        line("endbfchar");
    }
    for (const char* l : {"endcmap", "CMapName currentdict /CMap defineresource pop", "end", "end"})
        line(l);
    return out;
}

} // namespace zd

TzdPDFFont::TzdPDFFont(const plat::TFont& Font)
    : m_name(Font.Name())
    , m_bold(Font.Style().contains(plat::fsBold))
    , m_italic(Font.Style().contains(plat::fsItalic))
    , m_underline(Font.Style().contains(plat::fsUnderline))
    , m_strikeOut(Font.Style().contains(plat::fsStrikeOut))
    , m_special(IsSpecialFont(Font.Name()))
    , m_face(&plat::FontEngine::Instance().Match(Font))
{
    m_usable = embeddable(*m_face);
    if (!m_usable) {
        // A face no PDF can carry (a Type 1 file, a bitmap font): the text
        // takes the nearest face that can be embedded.
        if (const plat::FontFace* other = plat::FontEngine::Instance().Fallback(*m_face, U'A', m_bold, m_italic)) {
            m_face = other;
            m_usable = true;
        }
    }
    m_cff = m_face->Format() == QLatin1String("CFF");
}

TzdPDFFont::TzdPDFFont(const plat::FontFace& Face, bool Bold, bool Italic)
    : m_name(Face.FamilyName())
    , m_bold(Bold)
    , m_italic(Italic)
    , m_fallback(true)
    , m_cff(Face.Format() == QLatin1String("CFF"))
    , m_usable(embeddable(Face))
    , m_face(&Face)
{
}

TzdPDFFont::~TzdPDFFont() = default;

bool TzdPDFFont::IsSpecialFont(const QString& Name)
{
    return specialFonts().contains(Name, Qt::CaseInsensitive);
}

bool TzdPDFFont::Matches(const plat::TFont& Font) const
{
    if (m_fallback || Font.Name() != m_name)
        return false;
    if (m_special)
        return true;
    const auto st = Font.Style();
    return st.contains(plat::fsBold) == m_bold && st.contains(plat::fsItalic) == m_italic &&
           st.contains(plat::fsUnderline) == m_underline && st.contains(plat::fsStrikeOut) == m_strikeOut;
}

bool TzdPDFFont::IsFallbackFor(const plat::FontFace& Face, bool Bold, bool Italic) const
{
    return m_fallback && m_face == &Face && m_bold == Bold && m_italic == Italic;
}

QByteArray TzdPDFFont::PdfFontName() const
{
    QByteArray name = m_name.toUtf8();
    if (!m_special && (m_bold || m_italic)) {
        name += ',';
        if (m_bold)
            name += "Bold";
        if (m_italic)
            name += "Italic";
    }
    return zd::pdfNameEscape(name);
}

QByteArray TzdPDFFont::SubsetTag() const
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(PdfFontName());
    hash.addData(m_face->FilePath().toUtf8());
    for (quint16 g : m_glyphs) {
        const char bytes[2] = {char(g >> 8), char(g & 0xFF)};
        hash.addData(QByteArrayView(bytes, 2));
    }
    const QByteArray digest = hash.result();
    QByteArray tag;
    for (int k = 0; k < kSubsetTagLength; ++k)
        tag += char('A' + quint8(digest[k]) % 26);
    return tag;
}

TzdPDFShapedLine TzdPDFFont::ShapeLine(const QString& Text, bool RightToLeft, const FallbackSource& Fallback,
                                       bool LeaveOutMissing)
{
    TzdPDFShapedLine result;
    if (Text.isEmpty())
        return result;
    // The one shaping path of every output; each character in the face the
    // font engine gives it (the rule the screen and the printer draw by),
    // as a PDF font.
    const std::vector<plat::ShapedGlyph> glyphs =
        plat::ShapeText(*m_face, m_bold, m_italic, Text, RightToLeft, bool(Fallback));
    std::vector<int> advances;
    advances.reserve(glyphs.size());
    std::vector<bool> rightToLeft; // of each glyph kept
    // The text of each cluster: from its first code unit to the next
    // cluster's (the clusters of left-out glyphs count too).
    std::vector<int> starts;
    starts.reserve(glyphs.size());
    for (const plat::ShapedGlyph& g : glyphs)
        starts.push_back(g.cluster);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    // The advance of a glyph left out, until the kept glyphs' are collected.
    constexpr int kLeftOut = std::numeric_limits<int>::min();
    int leftOutCluster = -1;
    // The characters left out of each cluster, which the glyphs kept of it
    // (the blank under a missing mark) do not stand for.
    std::map<int, QList<uint>> leftOutOf;
    TzdPDFFont* font = this;
    bool fontKnown = true;
    size_t first = 0; // the piece's first glyph
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const plat::ShapedGlyph& g = glyphs[i];
        // The glyphs of one cluster are neighbours: the last of them ends
        // a character.
        const int ends = i + 1 == glyphs.size() || glyphs[i + 1].cluster != g.cluster ? 1 : 0;
        if (i == 0 || g.piece != glyphs[i - 1].piece) {
            first = i;
            font = this;
            // The piece's PDF font is made when a glyph of it is written.
            fontKnown = g.face == m_face;
        }
        const size_t k = i - first;
        const int upem = g.face->UnitsPerEm();
        int adv = scaledUnits(g.advance, upem);
        const int off = scaledUnits(g.xOffset, upem);
        if ((off > 0 && k > 0) || g.mark) {
            // A mark sits on its base: the base takes the larger extent. A
            // mark that starts its piece (right to left, a letter's marks
            // come before it) is as wide as the font draws it, none: the
            // width its offset gives it would only be counted, not drawn.
            if (k > 0 && advances[i - 1] != -1 && advances[i - 1] != kLeftOut)
                advances[i - 1] = std::max(advances[i - 1], off + adv);
            adv = -1;
        }
        int extra = 0;
        const bool control = g.cluster < Text.size() && isControl(Text[g.cluster]);
        // The preview leaves a control character the advance of the glyph
        // the face maps it to (mostly the missing glyph) and draws nothing:
        // here it is a blank made as wide.
        if (control && adv != -1)
            extra = scaledUnits(g.face->AdvanceUnits(g.face->GlyphIndex(Text[g.cluster].unicode())), upem) - adv;
        // The glyphs of a left-out character's cluster (a mark on it) go with it.
        if (LeaveOutMissing && !control && (g.glyph == 0 || (leftOutCluster >= 0 && g.cluster == leftOutCluster))) {
            leftOutCluster = g.cluster;
            // Its room stays where the preview draws the missing glyph.
            const int room = adv == -1 ? 0 : adv;
            result.Total += room;
            if (result.Glyphs.empty()) {
                result.Lead += room;
                result.LeadCharacters += ends;
            } else {
                result.Extra.back() += room;
                result.Characters.back() += ends;
            }
            const auto next = std::upper_bound(starts.begin(), starts.end(), g.cluster);
            const int end = next == starts.end() ? int(Text.size()) : *next;
            // Named are the characters of the cluster its face lacks: a
            // mark left out with its missing base, or the blank a missing
            // mark sits on, is not. A cluster without one is named whole.
            const QString cluster = Text.mid(g.cluster, end - g.cluster);
            QList<uint> named;
            for (const uint ch : cluster.toUcs4())
                if (g.face->GlyphIndex(ch) == 0)
                    named << ch;
            leftOutOf[g.cluster] << named;
            if (named.isEmpty())
                named = cluster.toUcs4();
            for (const uint ch : named)
                if (!result.Missing.toUcs4().contains(ch))
                    result.Missing += QString::fromUcs4(reinterpret_cast<const char32_t*>(&ch), 1);
            advances.push_back(kLeftOut);
            continue;
        }
        leftOutCluster = -1;
        if (!fontKnown) {
            if (Fallback)
                if (TzdPDFFont* other = Fallback(*g.face, m_bold, m_italic))
                    font = other;
            fontKnown = true;
        }
        result.Glyphs.push_back(quint16(g.glyph));
        result.Clusters.push_back(g.cluster);
        result.Fonts.push_back(font);
        result.Extra.push_back(extra);
        result.Characters.push_back(ends);
        advances.push_back(adv);
        rightToLeft.push_back(g.rightToLeft);
    }
    advances.erase(std::remove(advances.begin(), advances.end(), kLeftOut), advances.end());

    for (QChar ch : Text)
        if (ch.unicode() == kAsciiBlank)
            ++result.Blanks;
    std::vector<size_t> dropped;
    for (size_t k = 0; k < result.Glyphs.size(); ++k) {
        if (advances[k] != -1)
            result.Total += advances[k];
        result.Total += result.Extra[k];
        if (result.Glyphs[k] == kArialUnicodeStrayGlyph &&
            result.Fonts[k]->m_face->FamilyName().compare(QLatin1String("Arial Unicode MS"), Qt::CaseInsensitive) == 0)
            dropped.push_back(k);
    }
    for (auto k = dropped.rbegin(); k != dropped.rend(); ++k) {
        const auto at = qsizetype(*k);
        // What came after the dropped glyph stays after the one before it.
        if (at > 0) {
            result.Extra[size_t(at) - 1] += result.Extra[size_t(at)];
            result.Characters[size_t(at) - 1] += result.Characters[size_t(at)];
        } else {
            result.Lead += result.Extra[0];
            result.LeadCharacters += result.Characters[0];
        }
        result.Glyphs.erase(result.Glyphs.begin() + at);
        result.Clusters.erase(result.Clusters.begin() + at);
        result.Fonts.erase(result.Fonts.begin() + at);
        result.Extra.erase(result.Extra.begin() + at);
        result.Characters.erase(result.Characters.begin() + at);
        advances.erase(advances.begin() + at);
        rightToLeft.erase(rightToLeft.begin() + at);
    }

    // What each cluster stands for. A glyph's text in the ToUnicode map is
    // one for the whole file, so a glyph takes the text of a cluster only
    // when it alone is that cluster, or when the cluster is one glyph per
    // character, each the face's own for it (a mark beside its base). A
    // cluster its glyphs' texts do not spell (a blank under a mark the
    // faces lack, a glyph met before with another text) carries its text
    // in a span of its own.
    result.Spans.assign(result.Glyphs.size(), QString());
    for (size_t a = 0; a < result.Glyphs.size();) {
        const int c = result.Clusters[a];
        size_t b = a + 1;
        while (b < result.Glyphs.size() && result.Clusters[b] == c)
            ++b;
        const auto next = std::upper_bound(starts.begin(), starts.end(), c);
        const int end = next == starts.end() ? int(Text.size()) : *next;
        QString clusterText = Text.mid(c, end - c);
        if (const auto out = leftOutOf.find(c); out != leftOutOf.end()) {
            QList<uint> kept = clusterText.toUcs4();
            kept.removeIf([&](uint ch) { return out->second.contains(ch); });
            clusterText = QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
        }
        // A control shaped as a blank stands for a blank; a cluster no
        // font has says so instead of repeating some other character.
        if (clusterText.size() == 1 && isControl(clusterText[0]))
            clusterText = QString(QChar(kAsciiBlank));
        else if (std::all_of(result.Glyphs.begin() + qsizetype(a), result.Glyphs.begin() + qsizetype(b),
                             [](quint16 g) { return g == 0; }))
            clusterText = QString(QChar(QChar::ReplacementCharacter));
        // The cluster's glyphs in reading order.
        std::vector<size_t> order;
        for (size_t k = a; k < b; ++k)
            order.push_back(k);
        if (rightToLeft[a])
            std::reverse(order.begin(), order.end());
        const QList<uint> chars = clusterText.toUcs4();
        bool ownGlyphs = b - a > 1 && qsizetype(b - a) == chars.size();
        for (size_t i = 0; ownGlyphs && i < order.size(); ++i) {
            const quint16 g = result.Glyphs[order[i]];
            ownGlyphs = g != 0 && result.Fonts[order[i]]->m_face->GlyphIndex(chars[qsizetype(i)]) == g;
        }
        QString spelt;
        for (size_t i = 0; i < order.size(); ++i) {
            const size_t k = order[i];
            QString own;
            if (b - a == 1)
                own = clusterText;
            else if (ownGlyphs)
                own = QString::fromUcs4(reinterpret_cast<const char32_t*>(&chars[qsizetype(i)]), 1);
            TzdPDFFont* font = result.Fonts[k];
            font->use(result.Glyphs[k], advances[k], own);
            spelt += font->textOf(result.Glyphs[k]);
        }
        if (spelt != clusterText)
            result.Spans[a] = clusterText;
        a = b;
    }
    return result;
}

void TzdPDFFont::use(quint16 Glyph, int Advance, const QString& Text)
{
    if (m_glyphSlot.empty())
        m_glyphSlot.assign(size_t(kGlyphIds), -1);
    int& slot = m_glyphSlot[Glyph];
    if (slot < 0) {
        slot = int(m_glyphs.size());
        m_glyphs.push_back(Glyph);
        m_widths.push_back(Advance);
        m_texts.push_back(Text);
    } else if (!Text.isEmpty() && m_texts[size_t(slot)].isEmpty()) {
        m_texts[size_t(slot)] = Text;
    }
}

QString TzdPDFFont::textOf(quint16 Glyph) const
{
    if (m_glyphSlot.empty() || m_glyphSlot[Glyph] < 0)
        return {};
    return m_texts[size_t(m_glyphSlot[Glyph])];
}

QByteArray TzdPDFFont::fontProgram()
{
    const QByteArray file = m_face->FileBytes();
    if (m_cff) {
        const QByteArray cff = zd::sfntTable(file, m_face->FaceIndex(), "CFF ");
        if (cff.isEmpty())
            throw plat::Exception(
                QString::fromUtf8("Písmo \"%1\" (%2) nelze vložit: nemá obrysy CFF")
                    .arg(m_name, m_face->FilePath()));
        QByteArray psName = m_face->Design().postScriptName.toLatin1();
        if (psName.isEmpty())
            psName = PdfFontName();
        return zd::cffCidSubset(cff, m_glyphs, SubsetTag() + '+' + psName);
    }
    TrueTypeCollection collection;
    collection.Load(file);
    // The very face the font engine resolved, written as a standalone font.
    TrueTypeFont* face = collection.Face(m_face->FaceIndex());
    if (!face)
        return file;
    const QByteArray program = collection.Reduce(face, QList<quint16>(m_glyphs.begin(), m_glyphs.end()));
    for (size_t k = 0; k < m_glyphs.size(); ++k)
        if (m_widths[k] != -1)
            m_widths[k] = face->GlyphWidth(m_glyphs[k]).value_or(0);
    return program;
}

void TzdPDFFont::WriteFontObjects(TzdPDFExport::State& s)
{
    // The text is addressed by glyph index: the program always goes with it.
    const QByteArray name = SubsetTag() + '+' + PdfFontName();
    const int upem = m_face->UnitsPerEm();
    auto units = [upem](long double v) { return QByteArray::number(scaled(v, upem)); };
    const int ff = s.allocate();
    s.header(ff);
    const QByteArray program = fontProgram();
    if (m_cff) {
        s.put("<</Subtype /CIDFontType0C");
        s.streamObject(program, false, s.compressed);
    } else {
        s.streamObject(program, true, s.compressed);
    }
    const plat::FontFace::DesignMetrics& dm = m_face->Design();
    const int ascent = m_face->WinAscent(), descent = m_face->WinDescent();
    const int fd = s.allocate();
    s.header(fd);
    s.line("<<");
    s.line("/Type /FontDescriptor");
    s.line("/FontName /" + name);
    s.line("/Flags 32");
    s.line("/FontBBox [" + units(dm.xMin) + ' ' + units(dm.yMin) + ' ' + units(dm.xMax) + ' ' + units(dm.yMax) +
           " ]");
    s.line("/ItalicAngle " + QByteArray::number(qint64(std::nearbyint(dm.italicAngle))));
    s.line("/Ascent " + units(ascent));
    s.line("/Descent " + units(-descent));
    s.line("/Leading " + units(ascent + descent - upem));
    s.line("/CapHeight " + units(ascent + descent));
    const long double stem = dm.weightClass / 65.0L;
    s.line("/StemV " + QByteArray::number(qint64(std::nearbyint(stem * stem)) + 50));
    s.line("/AvgWidth " + units(m_face->AverageCharWidthUnits()));
    s.line("/MxWidth " + units(m_face->MaxAdvanceUnits()));
    s.line("/MissingWidth " + units(m_face->AverageCharWidthUnits()));
    s.line((m_cff ? "/FontFile3 " : "/FontFile2 ") + zd::ref(ff));
    s.line(">>");
    s.line("endobj");

    const int cm = s.allocate();
    s.header(cm);
    QByteArray cmapName = PdfFontName();
    cmapName.replace(',', '+');
    s.streamObject(zd::pdfToUnicodeCMap(cmapName, m_glyphs, m_texts), true, s.compressed);

    const int si = s.allocate();
    s.header(si);
    s.line("<<");
    s.line("/Registry " + s.literal("Adobe", si) + " /Ordering " + s.literal("Identity", si) + " /Supplement 0");
    s.line(">>");
    s.line("endobj");

    const int cf = s.allocate();
    s.header(cf);
    s.line("<<");
    s.line("/Type /Font");
    // A CID-keyed CFF maps CID i to glyph i itself.
    s.line(m_cff ? "/Subtype /CIDFontType0" : "/Subtype /CIDFontType2");
    s.line("/BaseFont /" + name);
    if (!m_cff)
        s.line("/CIDToGIDMap /Identity");
    s.line("/CIDSystemInfo " + zd::ref(si));
    s.line("/FontDescriptor " + zd::ref(fd));
    s.put("/W [ ");
    for (size_t k = 0; k < m_glyphs.size(); ++k)
        s.put(QByteArray::number(m_glyphs[k]) + " [" + QByteArray::number(m_widths[k] == -1 ? 0 : m_widths[k]) +
              "] ");
    s.line("]");
    s.line(">>");
    s.line("endobj");

    s.place(ObjectNumber);
    s.header(ObjectNumber);
    s.line("<<");
    s.line("/Type /Font");
    s.line("/Subtype /Type0");
    s.line("/BaseFont /" + name + (m_cff ? "-Identity-H" : ""));
    s.line("/Encoding /Identity-H");
    s.line("/DescendantFonts [" + zd::ref(cf) + "]");
    s.line("/ToUnicode " + zd::ref(cm));
    s.line(">>");
    s.line("endobj");
}
