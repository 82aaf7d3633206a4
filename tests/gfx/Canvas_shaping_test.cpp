// Text that reads right to left or needs shaping is ordered and shaped on
// the canvas as the PDF export orders and shapes it: Hebrew letters stand
// right to left, a paragraph that reads right to left puts its Latin run
// first, Arabic letters join into one word. Left-to-right text keeps one
// glyph per character at the advances given. The spacing between
// characters follows a letter with its marks once.
#include "Canvas.h"
#include "FontEngine.h"
#include "GfxTestUtil.h"
#include "../tools/RenderedOutputs.h"
#include "TextShaping.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

using namespace plat;

namespace {

constexpr int kHeight = -40; // em pixels

QImage drawn(const QString& family, const QString& text, unsigned options = 0, const std::vector<int>& dx = {})
{
    QImage image = gfxtest::whiteImage(400, 80);
    TCanvas canvas(&image);
    canvas.Font().SetName(family);
    canvas.Font().SetHeight(kHeight);
    canvas.SetBkMode(TRANSPARENT);
    canvas.ExtTextOut(10, 10, options, nullptr, text, dx.empty() ? nullptr : dx.data(), int(dx.size()));
    canvas.ReleaseDevice();
    return image;
}

int textWidth(const QString& family, const QString& text)
{
    QImage image = gfxtest::whiteImage(4, 4);
    TCanvas canvas(&image);
    canvas.Font().SetName(family);
    canvas.Font().SetHeight(kHeight);
    return canvas.TextWidth(text);
}

// Columns [from, to) of a picture.
QImage columns(const QImage& image, int from, int to) { return image.copy(from, 0, to - from, image.height()); }

// The widest span of one group of touching ink pixels.
int widestInkComponent(const QImage& image) { return outputs::widestInk(image, image.rect()); }

const QString kArial = QStringLiteral("Arial");
const QString kVav = QStringLiteral("\u05D5"), kShin = QStringLiteral("\u05E9");

} // namespace

// "וש": the vav, read first, stands at the right; the shin at the left.
TEST(CanvasShaping, HebrewStandsRightToLeft)
{
    const QImage both = drawn(kArial, kVav + kShin);
    const int shin = textWidth(kArial, kShin);
    const int total = textWidth(kArial, kVav + kShin);
    ASSERT_EQ(total, shin + textWidth(kArial, kVav));
    EXPECT_EQ(columns(both, 0, 10 + shin), columns(drawn(kArial, kShin), 0, 10 + shin));
    const QImage vav = drawn(kArial, kVav);
    EXPECT_EQ(columns(both, 10 + shin, 400), columns(vav, 10, 400 - shin));
}

// "ו abc" read right to left: the Latin run first, then the blank, the vav last.
TEST(CanvasShaping, ARightToLeftParagraphPutsItsLatinRunFirst)
{
    const QString text = kVav + QStringLiteral(" abc");
    const QImage rtl = drawn(kArial, text, ETO_RTLREADING);
    const int abc = textWidth(kArial, QStringLiteral("abc "));
    EXPECT_EQ(columns(rtl, 0, 10 + abc), columns(drawn(kArial, QStringLiteral("abc ")), 0, 10 + abc));
    EXPECT_EQ(columns(rtl, 10 + abc, 400), columns(drawn(kArial, kVav), 10, 400 - abc));
    // Read left to right, the same text keeps its order.
    const int vavBlank = textWidth(kArial, kVav + QStringLiteral(" "));
    EXPECT_EQ(columns(drawn(kArial, text), 10 + vavBlank, 400),
              columns(drawn(kArial, QStringLiteral("abc")), 10, 400 - vavBlank));
}

// "ببب" joins into one word: one stroke runs under all three letters, and
// the word is measured as joined letters, narrower than three alone.
TEST(CanvasShaping, ArabicLettersJoinIntoOneWord)
{
    const QString beh = QStringLiteral("\u0628");
    const QString word = beh + beh + beh;
    const QImage image = drawn(kArial, word);
    const QRect ink = gfxtest::inkBox(image);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(widestInkComponent(image), ink.width() - 2);
    EXPECT_LT(textWidth(kArial, word), 3 * textWidth(kArial, beh));
    // Apart, they are three words.
    const QImage apart = drawn(kArial, beh + QStringLiteral(" ") + beh + QStringLiteral(" ") + beh);
    EXPECT_LT(widestInkComponent(apart), gfxtest::inkBox(apart).width() / 2);
}

// Advances given for the characters still make the line: the shaped word
// is as wide as they add up to, wherever it stands.
TEST(CanvasShaping, GivenAdvancesSetTheLinesWidth)
{
    const QString text = QStringLiteral("ab \u05D0\u05D1\u05D2 cd");
    std::vector<int> widths;
    {
        QImage scratch = gfxtest::whiteImage(4, 4);
        TCanvas canvas(&scratch);
        canvas.Font().SetName(kArial);
        canvas.Font().SetHeight(kHeight);
        canvas.GetCharWidths(text, widths);
    }
    std::vector<int> wider = widths;
    wider[2] += 30; // the first blank, as justifying widens it
    wider[6] += 30;
    const QImage normal = drawn(kArial, text, 0, widths);
    const QImage justified = drawn(kArial, text, 0, wider);
    const QRect a = gfxtest::inkBox(normal), b = gfxtest::inkBox(justified);
    EXPECT_EQ(a.left(), b.left());
    EXPECT_EQ(b.right() - a.right(), 60);
    // The Hebrew word moves by the first blank's 30 pixels, unchanged.
    const int start = 10 + widths[0] + widths[1] + widths[2];
    const int word = widths[3] + widths[4] + widths[5];
    EXPECT_EQ(columns(justified, start + 30, start + 30 + word), columns(normal, start, start + word));
}

// The one shaping path: the glyphs the canvas draws are those the PDF
// writes (the same function), in visual order, with clusters that cover
// the text.
TEST(CanvasShaping, ShapedGlyphsCoverTheTextInVisualOrder)
{
    TFont font;
    font.SetName(kArial);
    const FontFace& face = FontEngine::Instance().Match(font);
    const QString text = QStringLiteral("ab \u05D0\u05D1");
    const std::vector<ShapedGlyph> glyphs = ShapeText(face, false, false, text, false);
    std::vector<int> covered(size_t(text.size()), 0);
    for (const ShapedGlyph& g : glyphs)
        for (int u = g.cluster; u < g.clusterEnd; ++u)
            covered[size_t(u)] = 1;
    EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), text.size());
    // Left to right: a, b, blank, then alef-bet reversed (bet before alef).
    ASSERT_EQ(glyphs.size(), 5u);
    EXPECT_EQ(glyphs[0].cluster, 0);
    EXPECT_EQ(glyphs[3].cluster, 4);
    EXPECT_EQ(glyphs[4].cluster, 3);
    EXPECT_TRUE(glyphs[3].rightToLeft);
    EXPECT_FALSE(NeedsShaping(QStringLiteral("Příliš žluťoučký kůň")));
    EXPECT_TRUE(NeedsShaping(kVav));
}

// The spacing between characters follows each character once, a letter
// with its marks being one: after its last mark, never between the letter
// and a mark of it. A letter with two marks took it three times.
TEST(CanvasShaping, SpacingFollowsALetterWithItsMarksOnce)
{
    constexpr int kExtra = 10;
    const struct {
        const char* name;
        QString text;
        std::vector<int> counts; // of each UTF-16 unit
    } cases[] = {
        {"x with dot below and circumflex", QStringLiteral("x\u0323\u0302y"), {0, 0, 1, 1}},
        {"shin with qamats and shin dot", QStringLiteral("\u05E9\u05B8\u05C1\u05DC"), {0, 0, 1, 1}},
        {"beh with shadda and fatha", QStringLiteral("\u0628\u0651\u064E \u0628"), {0, 0, 1, 1, 1}},
        {"plain", QStringLiteral("ab"), {1, 1}},
    };
    QImage scratch = gfxtest::whiteImage(4, 4);
    TCanvas canvas(&scratch);
    canvas.Font().SetName(QStringLiteral("DejaVu Sans"));
    canvas.Font().SetHeight(kHeight);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int characters = 0;
        for (const int n : c.counts)
            characters += n;
        std::vector<int> counts;
        EXPECT_EQ(canvas.GetSpacingCounts(c.text, counts), characters);
        EXPECT_EQ(counts, c.counts);
        canvas.SetTextCharacterExtra(0);
        const int plain = canvas.TextWidth(c.text);
        canvas.SetTextCharacterExtra(kExtra);
        EXPECT_EQ(canvas.TextWidth(c.text), plain + kExtra * characters);
        canvas.SetTextCharacterExtra(0);
    }
}
