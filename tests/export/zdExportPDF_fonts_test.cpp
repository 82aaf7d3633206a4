// Fonts in PDF files as other readers see them: every font embedded as a
// tagged subset, faces with PostScript outlines as CID-keyed CFF, missing
// characters from a font that has them, tabs as blanks. Checked with
// pdffonts, pdftotext, pdftoppm, qpdf, hb-shape and fontTools.
#include "FontFixtures.h"
#include "../MutationTestUtil.h"
#include "PdfCheck.h"
#include "../TestUtil.h"

#include "zdCFFFont.h"
#include "zdExportPDF.h"
#include "zdPDFFont.h"

#include "Canvas.h"
#include "FontEngine.h"
#include "Graphics.h"
#include "zdClass_memo.h"
#include "zdClass_shape.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pdf_fonts_test {
namespace {

bool onCI()
{
    return qgetenv("CI") == "true";
}

struct Line {
    QString font;
    QString text;
    plat::TFontStyles style{};
    bool rtl = false;
};

struct Sample {
    QString file;
    QByteArray bytes;
    QStringList messages;
};

// One page with one text object per line, streams not compressed.
Sample exportLines(QTemporaryDir& dir, const QString& name, const std::vector<Line>& lines, bool rtl = false,
                   bool pdfA = false)
{
    Sample e;
    e.file = dir.filePath(name + QStringLiteral(".pdf"));
    TzdPDFExport pdf(nullptr);
    pdf.Compressed = false;
    pdf.PdfA = pdfA;
    pdf.FileName = e.file;
    EXPECT_TRUE(pdf.StartExport());
    TzdPDFPageInfo page;
    page.Width = 794;
    page.Height = 1123;
    pdf.OpenPageInfo(page, 0);
    int y = 20;
    for (const Line& l : lines) {
        plat::TFont font;
        font.SetName(l.font);
        font.SetSize(14);
        font.SetStyle(l.style);
        TzdShapeView box(nullptr);
        box.SetBounds(20, y, 700, 40);
        TzdPDFTextParams p;
        p.View = &box;
        p.Font = &font;
        p.Lines = {l.text};
        p.WordWrap = false;
        p.RTLReading = rtl || l.rtl;
        p.HAlign = p.RTLReading ? haRight : haLeft;
        pdf.WriteTextObject(p);
        y += 50;
    }
    pdf.ClosePage(nullptr, 0);
    pdf.FinishExport();
    e.messages = pdf.Messages();
    e.bytes = fileBytes(e.file);
    return e;
}

struct FontRow {
    QString name, type;
    bool embedded = false, subset = false, unicode = false;
};

std::vector<FontRow> pdffonts(const QString& file)
{
    const pdftest::Tool t = pdftest::runTool(QStringLiteral("/usr/bin/pdffonts"), {file});
    EXPECT_TRUE(t.err.isEmpty()) << t.err.toStdString();
    // Columns as wide as the dashes under their headings (names hold blanks).
    const QStringList lines = QString::fromUtf8(t.out).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return {};
    std::vector<std::pair<int, int>> columns;
    for (auto it = QRegularExpression(QStringLiteral("-+")).globalMatch(lines[1]); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        columns.emplace_back(int(m.capturedStart()), int(m.capturedLength()));
    }
    std::vector<FontRow> rows;
    for (const QString& l : lines.mid(2)) {
        auto cell = [&](size_t k) { return l.mid(columns[k].first, columns[k].second).trimmed(); };
        if (columns.size() < 6)
            break;
        rows.push_back({cell(0), cell(1), cell(3) == u"yes", cell(4) == u"yes", cell(5) == u"yes"});
    }
    return rows;
}

// Poppler's reading of the file prints nothing on standard error: no
// syntax error, no warning about a font.
void expectPopplerQuiet(const QString& file)
{
    QTemporaryDir out;
    for (const auto& [tool, args] : std::vector<std::pair<QString, QStringList>>{
             {QStringLiteral("/usr/bin/pdftoppm"),
              {QStringLiteral("-r"), QStringLiteral("72"), file, out.filePath(QStringLiteral("p"))}},
             {QStringLiteral("/usr/bin/pdftotext"), {file, out.filePath(QStringLiteral("t.txt"))}},
             {QStringLiteral("/usr/bin/pdffonts"), {file}},
             {QStringLiteral("/usr/bin/pdfinfo"), {file}}}) {
        const pdftest::Tool t = pdftest::runTool(tool, args);
        EXPECT_EQ(t.exitCode, 0) << tool.toStdString();
        EXPECT_TRUE(t.err.isEmpty()) << tool.toStdString() << ": " << t.err.toStdString() << file.toStdString();
    }
}

QString textOf(const QString& file)
{
    // poppler marks the direction of runs with embedding controls.
    return pdftest::pdfToText(file)
        .remove(QRegularExpression(QStringLiteral("[\u202A-\u202E\u2066-\u2069]")))
        .trimmed();
}

// The glyph ids of the /W array after the first occurrence of Marker.
QStringList widthGlyphs(const QByteArray& bytes, const QByteArray& marker)
{
    const qsizetype at = bytes.indexOf(marker);
    const qsizetype w = bytes.indexOf("/W [ ", at);
    const QByteArray widths = bytes.mid(w + 5, bytes.indexOf("\r\n", w) - w - 5);
    QStringList gids;
    for (const QRegularExpressionMatch& g :
         QRegularExpression(QStringLiteral("(\\d+) \\[")).globalMatch(QString::fromLatin1(widths)))
        gids << g.captured(1);
    return gids;
}

QByteArray streamOf(const QString& file, const QString& object)
{
    return pdftest::runTool(QStringLiteral("/usr/bin/qpdf"), {QStringLiteral("--show-object=") + object,
                                                              QStringLiteral("--filtered-stream-data"), file})
        .out;
}

} // namespace

TEST(PdfFonts, EveryFontIsEmbeddedAsATaggedSubsetWhateverTheSetting)
{
    if (!pdftest::haveTools())
        GTEST_SKIP() << "qpdf and poppler-utils are needed";
    QTemporaryDir dir;
    // Arial is another family here: its glyph indices mean something only
    // with the font they come from. DejaVu Sans is itself, and still goes
    // with the file, for readers that have another version of it.
    const Sample e = exportLines(dir, QStringLiteral("default"),
                                 {{QStringLiteral("Arial"), QStringLiteral("Arial")},
                                  {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu")},
                                  {QStringLiteral("Arial"), QStringLiteral("tučně"), {plat::fsBold}}});
    pdftest::checkPdf(e.file);
    const std::vector<FontRow> rows = pdffonts(e.file);
    ASSERT_EQ(rows.size(), 3u);
    static const QRegularExpression tagged(QStringLiteral("^[A-Z]{6}\\+"));
    QStringList tags;
    for (const FontRow& r : rows) {
        EXPECT_TRUE(r.embedded && r.subset && r.unicode) << r.name.toStdString();
        EXPECT_TRUE(tagged.match(r.name).hasMatch()) << r.name.toStdString();
        tags << r.name.left(6);
    }
    EXPECT_EQ(rows[0].name.mid(7), QStringLiteral("Arial"));
    EXPECT_EQ(rows[2].name.mid(7), QStringLiteral("Arial,Bold"));
    tags.removeDuplicates();
    EXPECT_EQ(tags.size(), 3); // each subset its own tag
    EXPECT_EQ(textOf(e.file).simplified(), QStringLiteral("Arial DejaVu tučně"));

    // The same glyphs give the same tag: files compare across exports.
    const Sample again = exportLines(dir, QStringLiteral("again"), {{QStringLiteral("Arial"), QStringLiteral("Arial")}});
    EXPECT_EQ(pdffonts(again.file).at(0).name, rows[0].name);
}

TEST(PdfFonts, ArabicInArialIsShapedAndEmbedded)
{
    if (!pdftest::haveTools() || !QFile::exists(QStringLiteral("/usr/bin/hb-shape")))
        GTEST_SKIP() << "qpdf, poppler-utils and hb-shape are needed";
    QTemporaryDir dir;
    const QString arabic = QStringLiteral("مرحبا بالعالم");
    const Sample e = exportLines(dir, QStringLiteral("arabic"), {{QStringLiteral("Arial"), arabic}}, true);
    pdftest::checkPdf(e.file);
    expectPopplerQuiet(e.file);
    EXPECT_EQ(textOf(e.file), arabic);
    for (const FontRow& r : pdffonts(e.file))
        EXPECT_TRUE(r.embedded && r.subset) << r.name.toStdString();

    // The letters take their joined forms: the glyphs are those HarfBuzz
    // gives for the face that has them.
    plat::TFont arial;
    arial.SetName(QStringLiteral("Arial"));
    const plat::FontFace& base = plat::FontEngine::Instance().Match(arial);
    const plat::FontFace* face = plat::FontEngine::Instance().Fallback(base, U'\u0645', false, false);
    ASSERT_NE(face, nullptr);
    // The blank between the words is Arial's own: each word is one run.
    for (const QString& word : arabic.split(u' ')) {
        const QString theirs = QString::fromUtf8(
            pdftest::runTool(QStringLiteral("/usr/bin/hb-shape"),
                             {QStringLiteral("--direction=rtl"), QStringLiteral("--features=-kern,-liga,-clig"),
                              QStringLiteral("--no-glyph-names"), QStringLiteral("--no-clusters"),
                              QStringLiteral("--no-positions"),
                              QStringLiteral("--face-index=") + QString::number(face->FaceIndex()), face->FilePath(),
                              word})
                .out);
        QString hex;
        for (const QString& g : theirs.trimmed().mid(1).chopped(1).split(u'|'))
            hex += QStringLiteral("%1").arg(g.toUInt(), 4, 16, QChar(u'0')).toUpper();
        EXPECT_TRUE(e.bytes.contains("<" + hex.toLatin1() + ">")) << hex.toStdString();
    }
}

TEST(PdfFonts, MissingCharactersComeFromAnInstalledFontThatHasThem)
{
    if (!pdftest::haveTools())
        GTEST_SKIP() << "qpdf and poppler-utils are needed";
    QTemporaryDir dir;
    // Liberation Sans (Arial) has neither the stars nor the arrows' block;
    // DejaVu Sans has both.
    const QString text = QStringLiteral("Cena ★★★ ⇒ 5 Kč");
    const Sample e = exportLines(dir, QStringLiteral("fallback"), {{QStringLiteral("Arial"), text}});
    pdftest::checkPdf(e.file);
    expectPopplerQuiet(e.file);
    EXPECT_EQ(textOf(e.file), text);
    // Arial, then the fonts fontconfig offers for the rest (DejaVu Sans
    // for the stars; the arrow may come from a font closer to Arial).
    const std::vector<FontRow> rows = pdffonts(e.file);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].name.mid(7), QStringLiteral("Arial"));
    for (const FontRow& r : rows)
        EXPECT_TRUE(r.embedded && r.subset && r.unicode) << r.name.toStdString();
    // No missing glyph is drawn, and the font changes inside the line.
    const qsizetype bt = e.bytes.indexOf("BT\r\n");
    const QByteArray line = e.bytes.mid(bt, e.bytes.indexOf("ET\r\n", bt) - bt);
    EXPECT_FALSE(QRegularExpression(QStringLiteral("<(?:[0-9A-F]{4})*0000")).match(QString::fromLatin1(line)).hasMatch())
        << line.toStdString();
    EXPECT_GE(line.count(" Tf\r\n"), 2) << line.toStdString();

    // A character that no installed font has stands for itself no more
    // than any other would: it reads as the replacement character.
    const Sample none = exportLines(dir, QStringLiteral("none"), {{QStringLiteral("Arial"), QStringLiteral("a\U0010FFFDb\U0010FFFCc")}});
    EXPECT_EQ(textOf(none.file), QStringLiteral("a\uFFFDb\uFFFDc"));
    // So does one under a mark no font has either, as one character.
    const Sample marked =
        exportLines(dir, QStringLiteral("marked"), {{QStringLiteral("Arial"), QStringLiteral("a\U0010FFFD\u20DDb")}});
    pdftest::checkPdf(marked.file);
    EXPECT_EQ(textOf(marked.file), QStringLiteral("a\uFFFDb"));
}

// A glyph that stands for different texts in different places: a blank
// under a mark of another font, a letter composed with its mark or left
// beside one, a required ligature. Each line reads back as written (a
// composed letter as its composed form), and no line makes another read
// wrongly, whichever of them comes first.
TEST(PdfFonts, EachLineReadsBackAsWrittenWhereverItsGlyphsAreShared)
{
    if (!pdftest::haveTools())
        GTEST_SKIP() << "qpdf and poppler-utils are needed";
    plat::TFont arial;
    arial.SetName(QStringLiteral("Arial"));
    const plat::FontFace& base = plat::FontEngine::Instance().Match(arial);
    auto someFaceHas = [&](char32_t ch) { return plat::FontEngine::Instance().Fallback(base, ch, false, false); };
    const QString czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy");
    const std::vector<Line> all = {
        {QStringLiteral("Arial"), QStringLiteral("Kruh \u20DD kolem mezery")},
        {QStringLiteral("Arial"), QStringLiteral("Kave\u0301 a cafe\u0301")},
        {QStringLiteral("DejaVu Sans"), QStringLiteral("q\u0303 je quark")},
        {QStringLiteral("DejaVu Sans"), QStringLiteral("office fi")},
        {QStringLiteral("Arial"), QStringLiteral("لا إله"), {}, true},
        {QStringLiteral("Arial"), QStringLiteral("क्षत्रिय और हिन्दी")},
        {QStringLiteral("Arial"), czech},
        {QStringLiteral("DejaVu Sans"), czech + QStringLiteral(" office")},
    };
    std::vector<Line> lines;
    for (const Line& l : all) {
        bool found = true;
        for (const char32_t ch : l.text.toUcs4())
            found = found && (ch == U' ' || someFaceHas(ch));
        if (found)
            lines.push_back(l);
    }
    // In the order given and backwards: the lines that share glyphs come
    // before the plain ones and after them.
    for (const bool pdfA : {false, true})
        for (const bool backwards : {false, true}) {
            std::vector<Line> order = lines;
            if (backwards)
                std::reverse(order.begin(), order.end());
            QTemporaryDir dir;
            const Sample e = exportLines(dir, QStringLiteral("shared"), order, false, pdfA);
            const std::string how = std::string(pdfA ? "PDF/A" : "PDF") + (backwards ? ", backwards" : "");
            pdftest::checkPdf(e.file);
            expectPopplerQuiet(e.file);
            // PDF/A leaves out the characters no font has, and says which.
            QList<uint> leftOut;
            for (const QString& m : e.messages)
                for (const QRegularExpressionMatch& u :
                     QRegularExpression(QStringLiteral("U\\+([0-9A-F]{4,6})")).globalMatch(m))
                    leftOut << u.captured(1).toUInt(nullptr, 16);
            EXPECT_EQ(leftOut.isEmpty(), !pdfA) << e.messages.join(u'\n').toStdString();
            // Word by word: poppler may break a line where a character left
            // out keeps its room, and orders the lines by place.
            QStringList read = textOf(e.file).normalized(QString::NormalizationForm_C).split(
                QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            QStringList wanted;
            for (const Line& l : order) {
                QList<uint> kept = l.text.normalized(QString::NormalizationForm_C).toUcs4();
                kept.removeIf([&](uint ch) { return leftOut.contains(ch); });
                QString text = QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
                // poppler sets the characters of one glyph left to right in
                // its box, and so reads the lam-alef of a right-to-left word
                // backwards, whether from a ToUnicode map or a span (the
                // map holds it in reading order: PdfText tests).
                if (l.rtl)
                    text.replace(QStringLiteral("لا"), QStringLiteral("ال"));
                wanted << text.split(u' ', Qt::SkipEmptyParts);
            }
            read.sort();
            wanted.sort();
            EXPECT_EQ(read.join(u' ').toStdString(), wanted.join(u' ').toStdString()) << how;
        }

    // Lines whose every glyph stands for its own text alone are written as
    // they always were: no span gives them their text.
    QTemporaryDir dir;
    const QString stars = QStringLiteral("Cena ★★★ ⇒ 5 Kč");
    const Sample plain =
        exportLines(dir, QStringLiteral("plain"), {{QStringLiteral("Arial"), czech}, {QStringLiteral("Arial"), stars}});
    EXPECT_FALSE(plain.bytes.contains(" BDC")) << plain.bytes.toStdString();
    EXPECT_EQ(textOf(plain.file).split(u'\n', Qt::SkipEmptyParts), QStringList({czech, stars}));
}

TEST(PdfFonts, ATabIsABlankAsWideAsThePreviewLeavesIt)
{
    if (!pdftest::haveTools())
        GTEST_SKIP() << "qpdf and poppler-utils are needed";
    QTemporaryDir dir;
    constexpr int kW = 400, kH = 60;
    TzdMemoView memo(nullptr);
    memo.SetBounds(10, 10, 380, 40);
    memo.Font()->SetName(QStringLiteral("Arial"));
    memo.Font()->SetSize(20);
    memo.WordWrap = false;
    memo.SetText(QStringLiteral("Kód\t12\t\tX"));

    const QString file = dir.filePath(QStringLiteral("tab.pdf"));
    TzdPDFExport pdf(nullptr);
    pdf.FileName = file;
    ASSERT_TRUE(pdf.StartExport());
    TzdPDFPageInfo page;
    page.Width = kW;
    page.Height = kH;
    pdf.OpenPageInfo(page, 0);
    pdf.WriteObject(&memo);
    pdf.ClosePage(nullptr, 0);
    pdf.FinishExport();
    pdftest::checkPdf(file);
    expectPopplerQuiet(file);
    EXPECT_EQ(textOf(file).simplified(), QStringLiteral("Kód 12 X"));

    QImage ours(kW, kH, QImage::Format_RGB32);
    ours.fill(Qt::white);
    {
        plat::TCanvas canvas(&ours);
        memo.Draw(&canvas, 1, 1, 0, 0);
    }
    const QString png = dir.filePath(QStringLiteral("tab"));
    ASSERT_EQ(pdftest::runTool(QStringLiteral("/usr/bin/pdftoppm"),
                               {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                QStringLiteral("-singlefile"), file, png})
                  .exitCode,
              0);
    const QImage theirs = QImage(png + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(theirs.size(), ours.size());
    // The columns that hold ink: the same runs of letters with the same
    // gaps between them (a missing-glyph box would fill a gap).
    auto inkRuns = [](const QImage& img) {
        std::vector<std::pair<int, int>> runs;
        int start = -1;
        for (int x = 0; x <= img.width(); ++x) {
            bool ink = false;
            for (int y = 0; x < img.width() && y < img.height() && !ink; ++y)
                ink = qGray(img.pixel(x, y)) < 128;
            if (ink && start < 0)
                start = x;
            if (!ink && start >= 0) {
                runs.emplace_back(start, x);
                start = -1;
            }
        }
        return runs;
    };
    const auto a = inkRuns(ours), b = inkRuns(theirs);
    // Letters touch or part by a pixel here and there; words and gaps do not.
    auto words = [](const std::vector<std::pair<int, int>>& runs) {
        std::vector<std::pair<int, int>> merged;
        for (const auto& r : runs)
            if (!merged.empty() && r.first - merged.back().second < 8)
                merged.back().second = r.second;
            else
                merged.push_back(r);
        return merged;
    };
    const auto wa = words(a), wb = words(b);
    ASSERT_EQ(wa.size(), 3u);
    ASSERT_EQ(wb.size(), wa.size());
    for (size_t k = 0; k < wa.size(); ++k) {
        EXPECT_NEAR(wa[k].first, wb[k].first, 2) << k;
        EXPECT_NEAR(wa[k].second, wb[k].second, 2) << k;
    }
}

namespace {

struct PostScriptCase {
    const char* font;
    QString text;
    bool cff; // resolves to a face with PostScript outlines
};

std::vector<PostScriptCase> postScriptCases()
{
    const QString czech = QStringLiteral("Příliš žluťoučký kůň 0123");
    // Symbol is the TrueType symbol font the Wine fonts bring; its Greek
    // comes from a font that has it.
    return {{"Helvetica", czech, true},
            {"Times", czech, true},
            {"Courier", czech, true},
            {"Palatino", czech, true},
            {"Symbol", QStringLiteral("αβγ ∑ ∞"), false},
            {"Comic Sans MS", czech, true}};
}

} // namespace

TEST(PdfFonts, PostScriptOutlinesAreEmbeddedAsCidKeyedCff)
{
    if (!pdftest::haveTools() || !fonts::haveOracle())
        GTEST_SKIP() << "qpdf, poppler-utils and fontTools are needed";
    for (const PostScriptCase& c : postScriptCases()) {
        SCOPED_TRACE(c.font);
        plat::TFont font;
        font.SetName(QString::fromLatin1(c.font));
        const plat::FontFace& face = plat::FontEngine::Instance().Match(font);
        const bool cffFace = face.Format() == QLatin1String("CFF");
        // fonts-urw-base35 and fonts-comic-neue give these names their
        // PostScript outlines; the test command installs them.
        if (c.cff && !cffFace && onCI())
            ADD_FAILURE() << c.font << " resolves to " << face.FilePath().toStdString() << ", not a CFF font";
        QTemporaryDir dir;
        const Sample e = exportLines(dir, QStringLiteral("ps"), {{QString::fromLatin1(c.font), c.text}});
        pdftest::checkPdf(e.file);
        expectPopplerQuiet(e.file);
        EXPECT_EQ(textOf(e.file), c.text);
        const std::vector<FontRow> rows = pdffonts(e.file);
        ASSERT_FALSE(rows.empty());
        for (const FontRow& r : rows)
            EXPECT_TRUE(r.embedded && r.subset && r.unicode) << r.name.toStdString();
        if (!cffFace)
            continue;
        EXPECT_EQ(rows[0].type, QStringLiteral("CID Type 0C"));
        EXPECT_TRUE(rows[0].embedded && rows[0].subset && rows[0].unicode);
        EXPECT_FALSE(e.bytes.contains("/CIDToGIDMap")) << "a CIDFontType0 maps CIDs through its own charset";

        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("/FontFile3 (\\d+) 0 R")).match(QString::fromLatin1(e.bytes));
        ASSERT_TRUE(m.hasMatch());
        const QString cff = dir.filePath(QStringLiteral("font.cff"));
        ASSERT_TRUE(fonts::writeFile(cff, streamOf(e.file, m.captured(1))));
        const fonts::ToolRun check =
            fonts::oracle(QStringList{QStringLiteral("check-cff"), face.FilePath(), QString::number(face.FaceIndex()), cff} +
                          widthGlyphs(e.bytes, "/Subtype /CIDFontType0\r\n"));
        EXPECT_EQ(check.exitCode, 0) << check.text().toStdString();
        // Far smaller than the whole font.
        EXPECT_LT(QFileInfo(cff).size(), QFileInfo(face.FilePath()).size() / 2);
    }
}

TEST(PdfFonts, DamagedCffFontsRaiseOnlyFormatErrors)
{
    plat::TFont font;
    font.SetName(QStringLiteral("Helvetica"));
    const plat::FontFace& face = plat::FontEngine::Instance().Match(font);
    if (face.Format() != QLatin1String("CFF")) {
        if (onCI())
            FAIL() << "Helvetica resolves to " << face.FilePath().toStdString() << ", not a CFF font";
        GTEST_SKIP() << "no CFF font for Helvetica (fonts-urw-base35)";
    }
    const QByteArray cff = zd::sfntTable(face.FileBytes(), face.FaceIndex(), "CFF ");
    ASSERT_FALSE(cff.isEmpty());
    const std::vector<quint16> kept = {0, 1, 36, 37, 38, 500, 65535};
    ASSERT_FALSE(zd::cffCidSubset(cff, kept, "T+Name").isEmpty());
    const auto outcome = mutation::runMutations({cff}, 600, 20261211, mutation::binaryTokens(),
                                                [&](const QByteArray& input) { zd::cffCidSubset(input, kept, "T"); });
    EXPECT_GT(outcome.refused, 0);
    // Short pieces of a sound font never read beyond their end.
    for (qsizetype n : {0, 1, 3, 4, 20, 100, 1000})
        EXPECT_THROW(zd::cffCidSubset(cff.left(n), kept, "T"), plat::Exception) << n;
}

} // namespace pdf_fonts_test
