// Text in PDF files: shaping, fonts, ToUnicode maps and embedded subsets,
// checked with poppler, HarfBuzz's hb-shape, ots-sanitize and fontTools.
#include "FontFixtures.h"
#include "PdfCheck.h"
#include "../TestUtil.h"

#include "zdExportPDF.h"
#include "zdExportPDF_p.h"
#include "zdPDFFont.h"

#include "FontEngine.h"
#include "Graphics.h"
#include "zdClass_shape.h"
#include "zdClass_view.h"
#include "zdDrawText.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One export case: the font family, the text, and whether it reads right to left. rtl turns on
// RTLReading and right alignment in exportTexts, and OurShapingAgreesWithHbShape skips those
// cases.
struct TextCase {
    const char* name;
    QString font;
    QString text;
    bool rtl;
};

std::vector<TextCase> textCases()
{
    // The same sentence is used twice, normalised to NFC and to NFD. The exporter then gets
    // precomposed letters in one case and base letters followed by combining marks in the other,
    // and pdftotext must give back each form code unit for code unit.
    const QString czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy");
    return {
        {"CzechNFC", QStringLiteral("DejaVu Sans"), czech.normalized(QString::NormalizationForm_C), false},
        {"CzechNFD", QStringLiteral("DejaVu Sans"), czech.normalized(QString::NormalizationForm_D), false},
        {"Office", QStringLiteral("DejaVu Sans"), QStringLiteral("office"), false},
        {"LatinDigits", QStringLiteral("Arial"), QStringLiteral("abc 123"), false},
        {"HebrewDigits", QStringLiteral("DejaVu Sans"), QStringLiteral("שלום 123"), true},
        {"ArabicDigits", QStringLiteral("DejaVu Sans"), QStringLiteral("مرحبا 2024"), true},
        {"Astral", QStringLiteral("DejaVu Sans"), QStringLiteral("A\U00010300\U00010301B"), false},
    };
}

// Size defaults to 12 and style to none. make() copies all three fields onto a new TFont.
struct FontSpec {
    QString name;
    plat::TFontStyles style{};
    int size = 12;
};

// Every font made here is 12 points; only the family and style vary.
FontSpec fontOf(const QString& name, plat::TFontStyles style = {})
{
    return {name, style, 12};
}

std::unique_ptr<plat::TFont> make(const FontSpec& spec)
{
    auto f = std::make_unique<plat::TFont>();
    f->SetName(spec.name);
    f->SetSize(spec.size);
    f->SetStyle(spec.style);
    return f;
}

// The written file's path together with its bytes. The bytes are read after FinishExport, so they
// are the finished file.
struct Exported {
    QString file;
    QByteArray bytes;
};

// One page with one text object per (font, text); returns the file.
Exported exportTexts(QTemporaryDir& dir, const QString& name, const std::vector<std::pair<FontSpec, QString>>& texts,
                     bool embed, bool rtl = false, bool compressed = false)
{
    Exported e;
    // The case name becomes the file name. Callers add a suffix, such as E or R, so that two
    // exports of one case do not overwrite each other.
    e.file = dir.filePath(name + QStringLiteral(".pdf"));
    TzdPDFExport pdf(nullptr);
    pdf.Compressed = compressed;
    pdf.EmbeddedFonts = embed;
    pdf.FileName = e.file;
    EXPECT_TRUE(pdf.StartExport());
    TzdPDFPageInfo page;
    page.Width = 794;
    page.Height = 1123;
    pdf.OpenPageInfo(page, 0);
    // The views and fonts are owned here until the export has finished. Each TzdPDFTextParams
    // holds only raw pointers to them.
    std::vector<std::unique_ptr<TzdShapeView>> boxes;
    // Each box is 40 high and the next starts 50 further down. The first is at 20, the second at
    // 70 and the third at 120.
    int y = 20;
    std::vector<std::unique_ptr<plat::TFont>> fonts;
    for (const auto& [spec, text] : texts) {
        fonts.push_back(make(spec));
        const plat::TFont& font = *fonts.back();
        auto box = std::make_unique<TzdShapeView>(nullptr);
        box->SetBounds(20, y, 700, 40);
        TzdPDFTextParams p;
        p.View = box.get();
        p.Font = &font;
        p.Lines = {text};
        p.WordWrap = false;
        p.RTLReading = rtl;
        // Right-to-left text is right-aligned, so it starts at the box's right edge as a reader of
        // it expects.
        p.HAlign = rtl ? haRight : haLeft;
        pdf.WriteTextObject(p);
        boxes.push_back(std::move(box));
        y += 50;
    }
    pdf.ClosePage(nullptr, 0);
    pdf.FinishExport();
    // The structural check runs only when qpdf and poppler are present. Without them the export
    // itself is still exercised.
    if (pdftest::haveTools())
        pdftest::checkPdf(e.file);
    e.bytes = fileBytes(e.file);
    return e;
}

// hb-shape's glyphs and advances for the text, kerning and optional ligatures off.
QString hbShape(const QString& fontFile, int faceIndex, const QString& text, bool rtl)
{
    // Kerning and both ligature features are off, and glyph names, clusters and positions are left
    // out. hb-shape then prints only numeric glyph ids, as [g|g|g], the form
    // OurShapingAgreesWithHbShape builds from ShapeLine's glyphs.
    QStringList args = {QStringLiteral("--features=-kern,-liga,-clig"), QStringLiteral("--no-glyph-names"),
                        QStringLiteral("--no-clusters"), QStringLiteral("--no-positions"),
                        QStringLiteral("--face-index=") + QString::number(faceIndex), fontFile, text};
    // The direction flag is put in front so that the font file and the text stay the last two
    // arguments.
    if (rtl)
        args.insert(0, QStringLiteral("--direction=rtl"));
    // The output is trimmed to drop hb-shape's trailing newline before the string comparison.
    return QString::fromUtf8(pdftest::runTool(QStringLiteral("/usr/bin/hb-shape"), args).out).trimmed();
}

} // namespace

TEST(PdfText, PdftotextGivesBackTheSourceText)
{
    if (!pdftest::haveTools())
        GTEST_SKIP() << "qpdf and poppler-utils are needed";
    QTemporaryDir dir;
    for (const TextCase& c : textCases()) {
        // Each case is exported twice. The name gets R for the raw fonts and E for the embedded
        // ones, because the ToUnicode path differs between them.
        for (bool embed : {false, true}) {
            const Exported e = exportTexts(dir, QString::fromLatin1(c.name) + (embed ? "E" : "R"),
                                           {{fontOf(c.font), c.text}}, embed, c.rtl);
            // poppler marks the direction of runs with embedding controls.
            const QString got = pdftest::pdfToText(e.file)
                                    .remove(QRegularExpression(QStringLiteral("[\u202A-\u202E\u2066-\u2069]")))
                                    .trimmed();
            // The comparison is exact, so the NFD case must come back with its combining marks
            // still separate.
            EXPECT_EQ(got, c.text) << c.name << (embed ? " embedded" : "");
        }
    }
}

TEST(PdfText, OurShapingAgreesWithHbShape)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/hb-shape")))
        GTEST_SKIP() << "hb-shape (libharfbuzz-bin) is needed";
    for (const TextCase& c : textCases()) {
        // Only single-direction runs are compared here. The one right-to-left run is checked
        // separately below.
        if (c.rtl)
            continue; // a bidi run split is ours alone; single-direction runs compare 1:1
        TzdPDFFont font(*make(fontOf(c.font)));
        const TzdPDFShapedLine line = font.ShapeLine(c.text, false);
        const plat::FontFace& face = font.Face();
        QStringList ours;
        // The glyph ids are joined with '|' in brackets to match hb-shape's output with glyph
        // names, clusters and positions turned off.
        for (quint16 g : line.Glyphs)
            ours << QString::number(g);
        // The face's file and face index are passed, so hb-shape reads the same face of a font
        // collection that TzdPDFFont picked.
        const QString theirs = hbShape(face.FilePath(), face.FaceIndex(), c.text, false);
        EXPECT_EQ(QStringLiteral("[") + ours.join(u'|') + QStringLiteral("]"), theirs) << c.name;
    }
    // A right-to-left run alone: the same glyphs in the same (visual) order.
    TzdPDFFont hebrew(*make(fontOf(QStringLiteral("DejaVu Sans"))));
    const QString shalom = QStringLiteral("שלום");
    QStringList ours;
    // ShapeLine with rtl set yields glyphs in visual order, which is also what hb-shape prints for
    // --direction=rtl.
    for (quint16 g : hebrew.ShapeLine(shalom, true).Glyphs)
        ours << QString::number(g);
    EXPECT_EQ(QStringLiteral("[") + ours.join(u'|') + QStringLiteral("]"),
              hbShape(hebrew.Face().FilePath(), hebrew.Face().FaceIndex(), shalom, true));
}

TEST(PdfText, OfficeKeepsItsLettersWithLigaturesOff)
{
    TzdPDFFont font(*make(fontOf(QStringLiteral("DejaVu Sans"))));
    const TzdPDFShapedLine line = font.ShapeLine(QStringLiteral("office"), false);
    // Six glyphs for six letters: no "ffi" or "fi" ligature was formed.
    EXPECT_EQ(line.Glyphs.size(), 6u);
    // The advances are the font's own, as the memo layout measures them.
    const plat::FontFace& face = font.Face();
    qint64 sum = 0;
    for (QChar ch : QStringLiteral("office"))
        sum += std::llround(face.AdvanceUnits(face.GlyphIndex(ch.unicode())) * 1000.0 / face.UnitsPerEm());
    EXPECT_EQ(line.Total, sum);
}

// The spacing between characters follows each character once: a letter
// with its marks, a character of two code units and a ligature are one
// character each, whatever number of glyphs they show.
TEST(PdfText, ALetterWithItsMarksIsOneCharacter)
{
    TzdPDFFont font(*make(fontOf(QStringLiteral("DejaVu Sans"))));
    const struct {
        const char* name;
        QString text;
        bool rtl;
        int characters;
    } cases[] = {
        {"x with dot below and circumflex", QStringLiteral("x\u0323\u0302 ab"), false, 4},
        {"pointed Hebrew", QStringLiteral("\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD"), true, 4},
        {"beh with shadda and fatha", QStringLiteral("\u0628\u0651\u064E \u0628"), true, 3},
        {"lam-alef", QStringLiteral("\u0644\u0627"), true, 1},
        {"two code units", QStringLiteral("\U00010300\U00010301"), false, 2},
        {"plain Latin", QStringLiteral("abc d"), false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TzdPDFShapedLine line = font.ShapeLine(c.text, c.rtl);
        // Characters holds one count per glyph, so it must be exactly as long as Glyphs.
        ASSERT_EQ(line.Characters.size(), line.Glyphs.size());
        int characters = line.LeadCharacters;
        for (const int n : line.Characters) {
            EXPECT_GE(n, 0);
            characters += n;
        }
        EXPECT_EQ(characters, c.characters);
    }
}

// A right-to-left letter's marks come before it in the line: a mark that
// starts the line is as wide as it is drawn, none. It counted the width of
// its offset, so a right-aligned line ending in such a letter stopped
// short of its edge.
TEST(PdfText, AMarkBeforeItsLetterAddsNoWidth)
{
    TzdPDFFont font(*make(fontOf(QStringLiteral("DejaVu Sans"))));
    const plat::FontFace& face = font.Face();
    // Beh's own advance in thousandths of an em, rounded as ShapeLine rounds it.
    const qint64 beh = std::llround(face.AdvanceUnits(face.GlyphIndex(0x0628)) * 1000.0 / face.UnitsPerEm());
    for (const QString& text : {QStringLiteral("\u0628\u064E"), QStringLiteral("\u0628\u0651\u064E")}) {
        const TzdPDFShapedLine line = font.ShapeLine(text, true);
        ASSERT_GE(line.Glyphs.size(), 2u);
        // Whether beh has one mark or two, the line's total stays beh's width alone. Each mark
        // here is a single code unit, so text.size() - 1 is the number of marks.
        EXPECT_EQ(line.Total, beh) << text.size() - 1 << " marks";
    }
}

TEST(PdfText, ToUnicodeMapsClustersSurrogatesAndSplitsBlocks)
{
    TzdPDFFont font(*make(fontOf(QStringLiteral("DejaVu Sans"))));
    const QString nfd = QStringLiteral("c\u030C");
    // Shaping registers the glyphs used, with their texts, in the font. Glyphs() and Texts() then
    // hold c with its caron, the space and U+10300.
    font.ShapeLine(nfd + QStringLiteral(" \U00010300"), false);
    const QByteArray cmap = zd::pdfToUnicodeCMap("X", font.Glyphs(), font.Texts());
    // The decomposed c may map either to its whole cluster (0063 030C) or to c alone.
    EXPECT_TRUE(cmap.contains("<0063030C>") || cmap.contains("<0063>")) << cmap.toStdString();
    // U+10300 is written as its UTF-16 surrogate pair, D800 DF00.
    EXPECT_TRUE(cmap.contains("<D800DF00>")) << cmap.toStdString();
    // The check fails only if some entry ends in <0000> and the first <0000> in the map is not the
    // codespace range <0000> <FFFF>.
    EXPECT_FALSE(cmap.contains("<0000>\r\n") && cmap.indexOf("<0000>") != cmap.indexOf("<0000> <FFFF>"));

    std::vector<quint16> glyphs;
    std::vector<QString> texts;
    // This builds 250 entries, glyph ids 3 to 252, mapped to A to Z in turn.
    for (int g = 0; g < 250; ++g) {
        glyphs.push_back(quint16(g + 3));
        texts.push_back(QString(QChar(0x41 + g % 26)));
    }
    const QByteArray big = zd::pdfToUnicodeCMap("Big", glyphs, texts);
    // The 250 entries are split into bfchar blocks of 100, 100 and 50.
    EXPECT_EQ(big.count("beginbfchar"), 3);
    EXPECT_TRUE(big.contains("100 beginbfchar"));
    EXPECT_TRUE(big.contains("50 beginbfchar"));
}

TEST(PdfText, FontNamesAreEscaped)
{
    // Spaces are escaped as #20, and bold with italic adds the ",BoldItalic" suffix.
    EXPECT_EQ(TzdPDFFont(*make(fontOf(QStringLiteral("Times New Roman"), {plat::fsBold, plat::fsItalic}))).PdfFontName(),
              "Times#20New#20Roman,BoldItalic");
    // Arial Black with bold gets no style suffix. SpecialFontsSimulateBoldInOneFont shows the bold
    // is drawn with text render mode 2 instead.
    EXPECT_EQ(TzdPDFFont(*make(fontOf(QStringLiteral("Arial Black"), {plat::fsBold}))).PdfFontName(), "Arial#20Black");
    // '#', '(' and ')' are escaped to their hex codes: #23, #28 and #29.
    EXPECT_EQ(zd::pdfNameEscape("A#B(c)"), "A#23B#28c#29");
    // The name is escaped byte by byte, so Č's two UTF-8 bytes become #C4#8C.
    EXPECT_EQ(zd::pdfNameEscape(QStringLiteral("Čj").toUtf8()), "#C4#8Cj");
}

TEST(PdfText, PlainAndUnderlinedArialAreTwoFontsOfOneName)
{
    if (!pdftest::haveTools())
        GTEST_SKIP() << "qpdf and poppler-utils are needed";
    QTemporaryDir dir;
    const FontSpec under = fontOf(QStringLiteral("Arial"), {plat::fsUnderline});
    const Exported e = exportTexts(dir, QStringLiteral("two"), {{fontOf(QStringLiteral("Arial")), QStringLiteral("a")},
                                                                {under, QStringLiteral("b")}},
                                   false);
    // Plain and underlined Arial are two separate Type0 fonts, not one font shared by both.
    EXPECT_EQ(e.bytes.count("/Subtype /Type0"), 2);
    // Each a subset of its own, under its own tag.
    QStringList names;
    for (const QRegularExpressionMatch& m :
         QRegularExpression(QStringLiteral("/BaseFont /([A-Z]{6})\\+Arial\r\n")).globalMatch(QString::fromLatin1(e.bytes)))
        names << m.captured(1);
    // Four BaseFont entries but only two distinct tags: each font's tag appears twice.
    EXPECT_EQ(names.size(), 4);
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 2);
    // The two fonts sit under different resource names, F0 and F1.
    EXPECT_TRUE(e.bytes.contains("/F0 ") && e.bytes.contains("/F1 "));
}

TEST(PdfText, EmbeddedSubsetsPassOtsAndFontTools)
{
    if (!pdftest::haveTools() || !fonts::haveOracle() || !fonts::haveOts())
        GTEST_SKIP() << "qpdf, fontTools and ots-sanitize are needed";
    QTemporaryDir dir;
    for (const TextCase& c : textCases()) {
        const FontSpec f = fontOf(c.font);
        // probe is used only for the path and face index of the face the exporter picks, which
        // fontTools needs to compare against the subset.
        TzdPDFFont probe(*make(f));
        // The export is compressed, so the FontFile2 stream has to be decoded through qpdf's
        // --filtered-stream-data.
        const Exported e = exportTexts(dir, QString::fromLatin1(c.name), {{f, c.text}}, true, c.rtl, true);
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("/FontFile2 (\\d+) 0 R"))
                                              .match(QString::fromLatin1(e.bytes));
        ASSERT_TRUE(m.hasMatch()) << c.name;
        const QString ttf = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".ttf"));
        // qpdf prints the decoded stream, which is written out as a standalone .ttf for
        // ots-sanitize and fontTools.
        const pdftest::Tool t = pdftest::runTool(QStringLiteral("/usr/bin/qpdf"),
                                                 {QStringLiteral("--show-object=") + m.captured(1),
                                                  QStringLiteral("--filtered-stream-data"), e.file});
        ASSERT_TRUE(fonts::writeFile(ttf, t.out));
        const fonts::ToolRun ots = fonts::run(QStringLiteral("/usr/bin/ots-sanitize"), {ttf});
        EXPECT_EQ(ots.exitCode, 0) << c.name << ots.text().toStdString();
        // The used glyphs: those of the /W array.
        QStringList gids;
        const qsizetype w = e.bytes.indexOf("/W [ ");
        // This takes the /W array's text from after "/W [ " to the end of its line.
        const QByteArray widths = e.bytes.mid(w + 5, e.bytes.indexOf("\r\n", w) - w - 5);
        for (const QRegularExpressionMatch& g :
             QRegularExpression(QStringLiteral("(\\d+) \\[")).globalMatch(QString::fromLatin1(widths)))
            gids << g.captured(1);
        // The oracle gets the source face and its index, the extracted subset, and the glyph ids
        // to compare between the two.
        const fonts::ToolRun check = fonts::oracle(
            QStringList{QStringLiteral("check"), probe.Face().FilePath(), QString::number(probe.Face().FaceIndex()), ttf} + gids);
        EXPECT_EQ(check.exitCode, 0) << c.name << check.text().toStdString();
    }
}

namespace {

// The content stream of one page holding one text object.
QByteArray textContent(const TzdPDFTextParams& base, const FontSpec& spec, long double w = 300, long double h = 100)
{
    // The temporary directory and the file in it are removed on return, so the stream is copied
    // out first.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.pdf"));
    TzdPDFExport pdf(nullptr);
    pdf.Compressed = false;
    pdf.FileName = file;
    EXPECT_TRUE(pdf.StartExport());
    TzdPDFPageInfo page;
    page.Width = 794;
    page.Height = 1123;
    pdf.OpenPageInfo(page, 0);
    auto box = std::make_unique<TzdShapeView>(nullptr);
    box->SetBounds(20, 20, w, h);
    box->SetColor(plat::clNone);
    const auto font = make(spec);
    // The caller's settings are copied, and only View and Font are set here.
    TzdPDFTextParams p = base;
    p.View = box.get();
    p.Font = font.get();
    pdf.WriteTextObject(p);
    pdf.ClosePage(nullptr, 0);
    pdf.FinishExport();
    if (pdftest::haveTools())
        pdftest::checkPdf(file);
    const QByteArray bytes = fileBytes(file);
    // Skipping 8 bytes steps over "stream" and its CRLF. The returned bytes run from there up to
    // the first "\nendstream".
    const qsizetype start = bytes.indexOf("stream\r\n") + 8;
    return bytes.mid(start, bytes.indexOf("\nendstream") - start);
}

} // namespace

TEST(PdfTextRoute, BlankLinesAreWritten)
{
    TzdPDFTextParams p;
    p.Lines = {QStringLiteral("a"), QStringLiteral("   "), QStringLiteral("b")};
    p.WordWrap = false;
    const QByteArray c = textContent(p, fontOf(QStringLiteral("DejaVu Sans"), {}));
    // One BT per line, so the blank line gets a text object of its own.
    EXPECT_EQ(c.count("BT\r\n"), 3) << c.toStdString();
    EXPECT_TRUE(c.contains("<000300030003> Tj")); // DejaVu Sans's blank is glyph 3
    // The whole text object is wrapped in one q ... Q pair of graphics-state saves.
    EXPECT_TRUE(c.startsWith("q\r\n"));
    EXPECT_TRUE(c.endsWith("Q\r\n"));
    EXPECT_TRUE(c.contains("/F0 11.90 Tf\r\n")); // 12 points
}

TEST(PdfTextRoute, RotatedTextHasOneTransformBeforeItsText)
{
    TzdPDFTextParams p;
    p.Lines = {QStringLiteral("svisle")};
    p.WordWrap = false;
    p.Rotation = 90;
    const QByteArray c = textContent(p, fontOf(QStringLiteral("DejaVu Sans"), {}), 40, 200);
    // A single cm carries the rotation for the whole object, and it comes before the first BT.
    EXPECT_EQ(c.count(" cm\r\n"), 1);
    EXPECT_LT(c.indexOf(" cm\r\n"), c.indexOf("BT\r\n"));
    // For 90 degrees the rotation matrix is cos 0, sin 1, -sin -1, cos 0.
    EXPECT_TRUE(c.contains("0.00 1.00 -1.00 0.00 ")) << c.toStdString();
}

TEST(PdfTextRoute, JustifiedLinesAdjustAfterBlanksButNotTheLastLine)
{
    TzdPDFTextParams p;
    p.Lines = {QStringLiteral("Žluťoučký kůň úpěl ďábelské ódy a pak běžel dál přes louky a pole až k lesu")};
    p.WordWrap = true;
    p.HAlign = haBlock;
    // A 200-wide box forces the long sentence onto several wrapped lines.
    const QByteArray c = textContent(p, fontOf(QStringLiteral("DejaVu Sans"), {}), 200, 200);
    const int tj = int(c.count("] TJ\r\n"));
    // Justified lines are written as TJ arrays with adjustments, and there should be at least two
    // of them.
    EXPECT_GE(tj, 2) << c.toStdString();
    EXPECT_EQ(c.count("> Tj\r\n"), 1); // the paragraph's last line
    // This matches a number between two hex strings: the adjustment put after a blank in a TJ
    // array.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(">-?\\d+<")).match(QString::fromLatin1(c)).hasMatch());
}

TEST(PdfTextRoute, SpecialFontsSimulateBoldInOneFont)
{
    TzdPDFTextParams p;
    p.Lines = {QStringLiteral("tučně")};
    p.WordWrap = false;
    const QByteArray c = textContent(p, fontOf(QStringLiteral("Arial Black"), {plat::fsBold}));
    // Render mode 2 (fill then stroke) is switched on before the text, and mode 0 restores plain
    // filling after it.
    EXPECT_TRUE(c.contains("2 Tr ")) << c.toStdString();
    EXPECT_TRUE(c.contains("0 Tr\r\n"));
}

TEST(PdfTextRoute, DecomposedMarksGetNoWidthOfTheirOwn)
{
    TzdPDFFont font(*make(fontOf(QStringLiteral("DejaVu Sans"))));
    // A base with a combining mark the font has no precomposed glyph for.
    const TzdPDFShapedLine line = font.ShapeLine(QStringLiteral("q\u0303"), false);
    // q and the tilde are two glyphs, because the face has no precomposed glyph for them.
    ASSERT_EQ(line.Glyphs.size(), 2u);
    // The width list holds -1 for the mark at index 1, so the mark adds no advance of its own.
    EXPECT_EQ(font.Widths()[1], -1);
    EXPECT_GT(font.Widths()[0], 0);
    // Each glyph is the face's own for its character and stands for it
    // alone: the q stays a q wherever else it is used.
    EXPECT_EQ(font.Texts()[0], QStringLiteral("q"));
    EXPECT_EQ(font.Texts()[1], QStringLiteral("\u0303"));
    EXPECT_TRUE(line.Spans[0].isEmpty());
}

TEST(PdfText, ARequiredLigatureMapsToItsWholeCluster)
{
    // Lam and alef join into one glyph even with optional ligatures off.
    TzdPDFFont font(*make(fontOf(QStringLiteral("DejaVu Sans"))));
    const QString lamAlef = QStringLiteral("لا");
    const TzdPDFShapedLine line = font.ShapeLine(lamAlef, true);
    // Two characters shape to one glyph because lam-alef is a required ligature.
    ASSERT_EQ(line.Glyphs.size(), 1u);
    EXPECT_EQ(font.Texts()[0], lamAlef);
    // The ToUnicode map gives the glyph both code points, so text extraction yields lam followed
    // by alef.
    EXPECT_TRUE(zd::pdfToUnicodeCMap("X", font.Glyphs(), font.Texts()).contains("> <06440627>"));
}
