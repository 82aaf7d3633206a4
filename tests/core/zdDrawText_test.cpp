// Text layout: wrapping, hyphenation, measuring, splitting and drawing.
// Courier New (a fixed pitch: 50 units per character at 10 points and 600
// dpi, so 8 screen pixels) makes the wrapping cases easy to read: a layout
// 40 pixels wide holds five characters.
#include "zdDrawText.h"

#include "Canvas.h"
#include "Exceptions.h"
#include "FontEngine.h"
#include "Metafile.h"
#include "zdHTMLTags.h"
#include "zdWideStrings.h"
#include "../TestUtil.h"

#include <QRecursiveMutex>

#include <thread>

#include <gtest/gtest.h>

namespace {

// Divided by 6.25, the layout units per screen pixel at 600 and 96 dpi, this gives the 8 pixels
// per character used throughout.
constexpr int kMonoChar = 50; // Liberation Mono's advance at 83 pixels per em

// Splits only on '\n', keeping empty pieces, so each piece becomes one paragraph: "a\n\nb" gives
// three, the middle one empty, and an empty text gives one empty paragraph.
TzdWideStrings sourceOf(const QString& text)
{
    TzdWideStrings s;
    for (const QString& line : text.split(QLatin1Char('\n')))
        s.Add(line);
    return s;
}

// Black matters: the split tests expect the rest to open with the font's colour as #000000.
void setFont(plat::TFont& f, const QString& name, int size = 10)
{
    f.SetName(name);
    f.SetSize(size);
    f.SetColor(plat::clBlack);
}

// Defaults: 40 pixels wide for five characters, 1000 high so no case runs out of height, two extra
// pixels per line, and word wrap switched on in otherwise default options.
struct LayoutSetup {
    QString font = QStringLiteral("Courier New");
    int size = 10;
    int width = 40;
    int height = 1000;
    long double gap = 0, charSpacing = 0, lineSpacing = 2;
    TzdDrawTextOptions options = [] {
        TzdDrawTextOptions o;
        o.WordWrap = true;
        return o;
    }();
    bool firstParaBreak = false;
};

// Lays text out on a layout rectangle at (0, 0); the text rectangle is the
// same at scale 1.
void layOut(TzdDrawText& layout, const QString& text, const LayoutSetup& s = {})
{
    plat::TFont font;
    setFont(font, s.font, s.size);
    layout.SetFont(font);
    layout.SetOptions(s.options);
    layout.SetSpacings(s.gap, s.charSpacing, s.lineSpacing);
    const plat::TRect rect(0, 0, s.width, s.height);
    // Both rectangles are the same and all three scale factors are 1, so layout units and screen
    // pixels differ only by the fixed 6.25.
    layout.SetDimensions(rect, rect, 1, 1, 1);
    // firstParaBreak true tells the layout that the text continues a paragraph, so its first line
    // gets no indent.
    layout.SetText(sourceOf(text), s.firstParaBreak);
}

// Lines as the layout holds them after wrapping, hyphens included.
QStringList linesOf(const TzdDrawText& layout)
{
    QStringList out;
    for (int i = 0; i < layout.LineCount(); ++i)
        out << layout.Line(i);
    return out;
}

std::vector<int> flagsOf(const TzdDrawText& layout)
{
    std::vector<int> out;
    for (int i = 0; i < layout.LineCount(); ++i)
        out.push_back(layout.LineFlags(i));
    return out;
}

// Keeps only the text-output records, in the order they were drawn.
std::vector<plat::TMetafileRecord> textRecords(const plat::TMetafile& mf)
{
    std::vector<plat::TMetafileRecord> out;
    for (const auto& r : mf.Records())
        if (r.op == plat::MetaOp::Text)
            out.push_back(r);
    return out;
}

int sum(const std::vector<int>& v)
{
    int s = 0;
    for (int x : v)
        s += x;
    return s;
}

// Draws the laid-out text onto a recording canvas at scale 1 into rect.
std::vector<plat::TMetafileRecord> drawn(TzdDrawText& layout, const plat::TRect& rect, TzdHAlign h = haLeft,
                                         TzdVAlign v = vaTop)
{
    plat::TMetafile mf;
    {
        // The canvas lives only inside this block, so it is destroyed before the metafile's
        // records are read.
        plat::TMetafileCanvas canvas(mf);
        // The drawing rectangle becomes both layout and text rectangle; it may differ from the one
        // layOut used, which the justification and alignment tests rely on.
        layout.SetDimensions(rect, rect, 1, 1, 1);
        layout.DrawText(canvas, h, v);
    }
    return textRecords(mf);
}

} // namespace

// ---------------------------------------------------------------- wrapping

TEST(zdDrawText, WrapsParagraphs)
{
    struct Case {
        const char* text;
        int width;
        bool wordBreak;
        QStringList lines;
    };
    // At 8 pixels a character, "МОЛОКО" breaks after its fourth letter since "МОЛО-" is exactly
    // five; at 48 pixels "a МОЛО-" would need seven characters of six, so the break moves to the
    // first syllable; "ab МО-" is six of five, so that word moves to a line of its own first.
    const Case cases[] = {
        {"abcd", 40, false, {"abcd"}},                    // narrower than the line
        {"abcde", 40, false, {"abcde"}},                  // exactly as wide
        {"abc de", 40, false, {"abc", "de"}},             // the blank goes from both lines
        {"ab  cd", 40, false, {"ab ", "cd"}},             // the last blank breaks
        {"abcdefgh", 40, false, {"abcde", "fgh"}},        // cut before the overflowing character
        {"abc", 5, false, {"a", "b", "c"}},               // a character wider than the line stands alone
        {"ab cdefghijk", 40, false, {"ab", "cdefg", "hijk"}},
        {"a <nowrap>bc de</nowrap>", 40, false, {"a", "bc de"}}, // no break inside <nowrap>
        // Hyphenation by syllables where a word allows it.
        {"МОЛОКО", 40, true, {"МОЛО-", "КО"}},
        {"a МОЛОКО", 48, true, {"a МО-", "ЛОКО"}},
        {"ab МОЛОКО", 40, true, {"ab", "МОЛО-", "КО"}},
        {"abcdefgh", 40, true, {"abcde", "fgh"}}, // no syllables: cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TzdDrawText layout;
        LayoutSetup s;
        s.width = c.width;
        s.options.WordBreak = c.wordBreak;
        // HTMLTags is on in every case so <nowrap> is read as a tag.
        s.options.HTMLTags = true;
        layOut(layout, QString::fromUtf8(c.text), s);
        EXPECT_EQ(linesOf(layout), c.lines);
        // One tag record is kept per line, whatever the text.
        EXPECT_EQ(layout.HTMLTags().Count(), layout.LineCount());
    }
}

TEST(zdDrawText, ParagraphFlagsAndEmptyLines)
{
    TzdDrawText layout;
    layOut(layout, QStringLiteral("abc de\n\nxy"));
    // The empty paragraph is held as one blank so it keeps a line of its own.
    EXPECT_EQ(linesOf(layout), (QStringList{"abc", "de", " ", "xy"}));
    // In these values 1 goes with a paragraph's first line and 2 with its last; a one-line
    // paragraph, like the empty one and "xy", has both.
    EXPECT_EQ(flagsOf(layout), (std::vector<int>{1, 2, 3, 3}));
    EXPECT_EQ(layout.GetWrappedText(), QStringLiteral("abc\r\nde\r\n \r\nxy"));
    // The plain text joins a paragraph's lines back with their blank and ends every paragraph, the
    // last included, with CRLF; the empty paragraph is empty again.
    EXPECT_EQ(layout.GetPlainText(), QStringLiteral("abc de\r\n\r\nxy\r\n"));

    layout.ApplyParaBreaks(true, true);
    // With both arguments true the first line loses its first-line mark and the last line its
    // last-line mark, as for a text continuing a paragraph at both ends.
    EXPECT_EQ(flagsOf(layout), (std::vector<int>{0, 2, 3, 1}));
}

TEST(zdDrawText, WithoutWordWrapEachParagraphIsOneLine)
{
    TzdDrawText layout;
    LayoutSetup s;
    s.options.WordWrap = false;
    // "abc def ghi" is 88 pixels in a 40-pixel rectangle, yet stays whole.
    layOut(layout, QStringLiteral("abc def ghi\nx"), s);
    EXPECT_EQ(linesOf(layout), (QStringList{"abc def ghi", "x"}));
}

TEST(zdDrawText, FirstLineIndentUnlessTheTextContinuesAParagraph)
{
    LayoutSetup s;
    s.gap = 16; // the first line keeps 24 pixels: three characters
    TzdDrawText layout;
    layOut(layout, QStringLiteral("abcdefgh\nabcdefgh"), s);
    // The second paragraph's first line is indented too, so each paragraph starts with "abc".
    EXPECT_EQ(linesOf(layout), (QStringList{"abc", "defgh", "abc", "defgh"}));
    s.firstParaBreak = true;
    layOut(layout, QStringLiteral("abcdefgh\nabcdefgh"), s);
    // Only the first paragraph's first line takes the full 40 pixels.
    EXPECT_EQ(linesOf(layout), (QStringList{"abcde", "fgh", "abc", "defgh"}));
}

TEST(zdDrawText, SidewaysRotationsWrapAtTheHeight)
{
    LayoutSetup s;
    s.height = 24; // three characters
    s.width = 1000;
    // At these four rotations the lines run along the 24-pixel height, three characters each; at
    // 45 degrees below they run along the 1000-pixel width, so six characters fit on one line.
    for (int rotation : {90, 135, 270, 300}) {
        s.options.Rotation = rotation;
        TzdDrawText layout;
        layOut(layout, QStringLiteral("abcdef"), s);
        EXPECT_EQ(linesOf(layout), (QStringList{"abc", "def"})) << rotation;
    }
    s.options.Rotation = 45;
    TzdDrawText layout;
    layOut(layout, QStringLiteral("abcdef"), s);
    EXPECT_EQ(layout.LineCount(), 1);
}

TEST(zdDrawText, SyllableBreaks)
{
    struct Case {
        const char* word;
        std::vector<int> breaks;
    };
    const Case cases[] = {
        {"МОЛОКО", {2, 4}}, {"КАССА", {3}}, {"ПИСЬМО", {2, 4}}, {"ЧАЙКА", {3}},
        {"ДОМ", {}},        {"HELLO", {}},  {"ŘEKA", {}},        {"", {}},
    };
    // zdSyllableBreaks returns the positions after which a hyphen may go: {2, 4} splits "МОЛОКО"
    // as МО-ЛО-КО. The other words here, a three-letter one, a Latin one, one starting with Ř and
    // the empty string, give none.
    for (const Case& c : cases)
        EXPECT_EQ(zdSyllableBreaks(QString::fromUtf8(c.word)), c.breaks) << c.word;
}

TEST(zdDrawText, RotationIsKeptInOneTurn)
{
    TzdDrawText layout;
    // Rotation is kept modulo 360 in 0..359: 400 gives 40, -90 gives 270, -450 gives 270 as well,
    // and 719 gives 359.
    const std::pair<int, int> cases[] = {{0, 0}, {400, 40}, {360, 0}, {-90, 270}, {-450, 270}, {719, 359}};
    for (auto [given, kept] : cases) {
        TzdDrawTextOptions o;
        o.Rotation = given;
        layout.SetOptions(o);
        EXPECT_EQ(layout.Options().Rotation, kept) << given;
    }
}

// ---------------------------------------------------------------- measuring

TEST(zdDrawText, MeasuresWidthAndHeightInScreenPixels)
{
    LayoutSetup s;
    s.width = 1000;
    TzdDrawText layout;
    // An empty layout measures zero in both directions.
    EXPECT_EQ(layout.TextWidth(), 0);
    EXPECT_EQ(layout.TextHeight(), 0);
    layOut(layout, QStringLiteral("abcde\nab"), s);
    // The widest line, "abcde", is 250 layout units, that is 40 pixels.
    EXPECT_DOUBLE_EQ(double(layout.TextWidth()), 5 * kMonoChar / 6.25);

    const plat::FontFace& face = plat::FontEngine::Instance().Match(plat::FontRequest{QStringLiteral("Courier New")});
    // The leading is how far the font's ascent plus descent at 83 pixels per em exceed the em, in
    // screen pixels; 83 is 10 points at 600 dpi.
    const long double leading = (face.Ascent(83) + face.Descent(83) - 83) / 6.25L;
    // One line is 83 / 6.25 = 13.28 pixels plus the 2 pixels of line spacing, 15.28 in all.
    const long double line = 83 / 6.25L + 2;
    EXPECT_DOUBLE_EQ(double(layout.GetLineHeight()), double(line));
    // Two lines and the leading once.
    EXPECT_NEAR(double(layout.TextHeight()), double(2 * line + leading), 1e-9);

    // Spacing counts once per character, the indent on paragraphs' first lines.
    s.charSpacing = 1;
    s.gap = 4;
    layOut(layout, QStringLiteral("abcde\nab"), s);
    // One pixel of character spacing counts as 6 whole layout units per character and the 4-pixel
    // indent as 25: (250 + 30 + 25) / 6.25 = 48.8 pixels.
    EXPECT_DOUBLE_EQ(double(layout.TextWidth()), (5 * kMonoChar + 5 * 6 + 25) / 6.25);

    s.charSpacing = 0;
    s.gap = 0;
    s.lineSpacing = -3;
    layOut(layout, QStringLiteral("abcde\nab"), s);
    // With spacing of −3 the height counts it only once, between the two lines: 2 × (13.28 − 3) +
    // leading + 3, which is 2 × 13.28 − 3 + leading.
    EXPECT_NEAR(double(layout.TextHeight()), double(2 * (83 / 6.25L - 3) + leading + 3), 1e-9);
}

// The spacing between characters follows each glyph shown, in the width
// the text is measured by (autosize) and in wrapping: an accent written as
// a mark of its own takes it with its letter, a character of two code
// units once, an Arabic lam-alef ligature once for its one glyph. It was
// counted per code unit: such a line measured too wide and wrapped early.
TEST(zdDrawText, SpacingFollowsEachGlyphShownWhenMeasuringAndWrapping)
{
    const struct {
        const char* name;
        QString word;
        int glyphs;
    } cases[] = {
        {"accent as a mark", QStringLiteral("e\u0301e\u0301e\u0301e\u0301"), 4},
        {"two code units", QStringLiteral("\U0001D400\U0001D400\U0001D400"), 3},
        {"lam-alef", QStringLiteral("\u0644\u0627\u0644\u0627"), 2},
        {"plain Latin", QStringLiteral("abcd"), 4},
    };
    constexpr int kSpacing = 8; // 50 layout units
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutSetup s;
        s.font = QStringLiteral("DejaVu Sans");
        s.width = 10000;
        TzdDrawText layout;
        layOut(layout, c.word, s);
        // The width without spacing, the base each case adds its glyph count to: "abcd" gains 4 ×
        // 8 = 32 pixels, the lam-alef pair only 2 × 8.
        const long double bare = layout.TextWidth();
        s.charSpacing = kSpacing;
        layOut(layout, c.word, s);
        EXPECT_DOUBLE_EQ(double(layout.TextWidth()), double(bare + c.glyphs * kSpacing));

        // Two words: they stay on one line exactly as long as the line
        // holds their glyphs, the blank and the spacing after each.
        const QString text = c.word + QLatin1Char(' ') + c.word;
        s.width = 10000;
        s.charSpacing = 0;
        layOut(layout, text, s);
        // The blank between the words is a glyph as well, so plain Latin needs the bare width plus
        // 9 × 8 = 72 pixels.
        const long double needed = layout.TextWidth() + (2 * c.glyphs + 1) * kSpacing;
        s.charSpacing = kSpacing;
        layOut(layout, text, s);
        EXPECT_DOUBLE_EQ(double(layout.TextWidth()), double(needed));
        // One pixel more than needed, rounded up, must keep the two words together.
        s.width = int(std::ceil(double(needed))) + 1;
        layOut(layout, text, s);
        EXPECT_EQ(layout.LineCount(), 1) << "width " << s.width;
        // A full spacing less than needed, rounded down, leaves no room for the last glyph's
        // spacing, so the second word must wrap.
        s.width = int(std::floor(double(needed))) - kSpacing;
        layOut(layout, text, s);
        EXPECT_EQ(layout.LineCount(), 2) << "width " << s.width;
    }
}

TEST(zdDrawText, UnusedHeightBelowTheLastWholeLine)
{
    LayoutSetup s;
    s.height = 40;
    TzdDrawText layout;
    layOut(layout, QStringLiteral("a"), s);
    const long double q = 83 / 6.25L + 2;
    // A 40-pixel rectangle counts here as 41 pixels of height; two whole lines of 15.28 fit,
    // leaving 41 − 30.56 = 10.44, even though the text has only one line.
    EXPECT_NEAR(double(layout.GetUnusedHeight()), double(41 - 2 * q), 1e-9);
    s.height = 10; // no line fits
    layOut(layout, QStringLiteral("a"), s);
    // A rectangle lower than one line gives zero, not a negative height.
    EXPECT_EQ(layout.GetUnusedHeight(), 0);
}

// ---------------------------------------------------------------- splitting

TEST(zdDrawText, SplitsWhereTheHeightEnds)
{
    struct Case {
        const char* text;
        bool wordBreak;
        const char* kept;
        const char* rest;
        bool paraBreak;
    };
    // The rest ends with CRLF as a finished paragraph; paraBreak comes back true when the cut
    // falls inside a paragraph and false when it falls between two, as in the second case, whose
    // kept text then ends with CRLF too.
    const Case cases[] = {
        {"abc defgh ij", false, "abc", "defgh ij\r\n", true},
        {"abc\ndefgh", false, "abc\r\n", "defgh\r\n", false},
        // A word cut without a blank: the rest begins after the cut, once.
        {"abcdefghij", false, "abcde", "fghij\r\n", true},
        {"abcde<i>fghij", false, "abcde", "<i>fghij\r\n", true},
        {"МОЛОКО", true, "МОЛО-", "КО\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LayoutSetup s;
        s.height = 20; // one line
        s.options.WordBreak = c.wordBreak;
        TzdDrawText layout;
        layOut(layout, QString::fromUtf8(c.text), s);
        // Starts as the opposite of the expected value, so the check proves GetOutBoundsText
        // writes it.
        bool paraBreak = !c.paraBreak;
        EXPECT_EQ(layout.GetOutBoundsText(paraBreak), QString::fromUtf8(c.rest));
        EXPECT_EQ(paraBreak, c.paraBreak);
        // After the split the layout keeps only the line that fits, and its tag list shrinks with
        // it.
        EXPECT_EQ(layout.GetPlainText(), QString::fromUtf8(c.kept));
        EXPECT_EQ(layout.LineCount(), 1);
        EXPECT_EQ(layout.HTMLTags().Count(), 1);
    }
}

TEST(zdDrawText, SplitBetweenParagraphsKeepsEmptyOnes)
{
    LayoutSetup s;
    // 35 pixels hold two lines of 15.28 but not three, so "abc" and the empty paragraph stay.
    s.height = 35; // two lines
    s.options.HTMLTags = true;
    TzdDrawText layout;
    layOut(layout, QStringLiteral("abc\n\n<b>def"), s);
    bool paraBreak = true;
    EXPECT_EQ(layout.GetOutBoundsText(paraBreak), QStringLiteral("<font color=\"#000000\"><b><b>def\r\n"));
    // The cut falls between paragraphs.
    EXPECT_FALSE(paraBreak);
    EXPECT_EQ(layout.GetPlainText(), QStringLiteral("abc\r\n\r\n"));
}

TEST(zdDrawText, SplitRestKeepsItsFormat)
{
    LayoutSetup s;
    s.height = 20;
    s.options.HTMLTags = true;
    TzdDrawText layout;
    layOut(layout, QStringLiteral("<font color=\"#FF0000\"><b>abc defgh</b></font>"), s);
    bool paraBreak = false;
    // The rest reopens the font and bold tags that are open at the cut and keeps the closing tags
    // of its own text; the kept part ends without them.
    EXPECT_EQ(layout.GetOutBoundsText(paraBreak), QStringLiteral("<font color=\"#FF0000\"><b>defgh</b></font>\r\n"));
    EXPECT_TRUE(paraBreak);
    EXPECT_EQ(layout.GetPlainText(), QStringLiteral("<font color=\"#FF0000\"><b>abc"));

    // Sub- and superscript and the other styles, in front; system colours as
    // their RGB value.
    plat::TFont font;
    setFont(font, s.font);
    font.SetColor(plat::clWindowText);
    layout.SetFont(font);
    // Only the font and the text change here; the options, spacings and 20-pixel height stay from
    // the layOut call above.
    layout.SetText(sourceOf(QStringLiteral("<i><u><sup>abc defgh")));
    EXPECT_EQ(layout.GetOutBoundsText(paraBreak),
              QStringLiteral("<font color=\"#000000\"><sup><u><i>defgh\r\n"));
}

TEST(zdDrawText, EverythingFitsWhenLinesTakeNoHeight)
{
    LayoutSetup s;
    s.height = 20;
    s.lineSpacing = -83 / 6.25L; // lines on top of each other
    // Spacing of −13.28 makes each line take no height and −20 a negative one; all four lines
    // ("abc", "defgh", "ij", "klm") must still count as fitting, and the unused height must stay
    // finite and above zero.
    for (long double spacing : {-83 / 6.25L, -20.0L}) {
        s.lineSpacing = spacing;
        TzdDrawText layout;
        layOut(layout, QStringLiteral("abc defgh ij\nklm"), s);
        bool paraBreak = true;
        EXPECT_EQ(layout.GetOutBoundsText(paraBreak), QString());
        EXPECT_FALSE(paraBreak);
        EXPECT_EQ(layout.LineCount(), 4);
        const long double unused = layout.GetUnusedHeight();
        EXPECT_TRUE(std::isfinite(double(unused)));
        EXPECT_GT(unused, 0);
    }
}

TEST(zdDrawText, NothingFitsAboveOneLine)
{
    LayoutSetup s;
    // Five pixels hold no line, so the whole text is the rest, as one finished paragraph, and the
    // layout is left with no lines.
    s.height = 5;
    TzdDrawText layout;
    layOut(layout, QStringLiteral("abc defgh"), s);
    bool paraBreak = true;
    EXPECT_EQ(layout.GetOutBoundsText(paraBreak), QStringLiteral("abc defgh\r\n"));
    EXPECT_FALSE(paraBreak);
    EXPECT_EQ(layout.GetPlainText(), QString());
    EXPECT_EQ(layout.LineCount(), 0);
}

// Lines beyond a fixed buffer of 32,768 widths used to overrun it.
TEST(zdDrawText, LinesLongerThanAnyFixedBuffer)
{
    QString text;
    // "word " 8,000 times is 40,000 characters, 39,999 once the last blank is chopped.
    while (text.size() < 40000)
        text += QStringLiteral("word ");
    text.chop(1);
    ASSERT_GT(text.size(), 32768);
    LayoutSetup s;
    s.width = 300;
    TzdDrawText layout;
    layOut(layout, text, s);
    // At 300 pixels every line break falls on a blank and takes it, so turning each CRLF back into
    // a blank restores the source.
    EXPECT_EQ(layout.GetWrappedText().replace(QStringLiteral("\r\n"), QStringLiteral(" ")), text);

    s.options.WordWrap = false;
    layOut(layout, text, s);
    ASSERT_EQ(layout.LineCount(), 1);
    // Without wrapping, the one line is 39,999 × 8 pixels wide.
    EXPECT_DOUBLE_EQ(double(layout.TextWidth()), text.size() * kMonoChar / 6.25);
    const auto records = drawn(layout, plat::TRect(0, 0, 300, 100));
    ASSERT_EQ(records.size(), 1u);
    // One advance per character, and at 96 dpi each is 50 × 96 / 600 = 8 device pixels.
    EXPECT_EQ(records[0].dx.size(), size_t(text.size()));
    EXPECT_EQ(sum(records[0].dx), text.size() * kMonoChar * 96 / 600);
}

// ---------------------------------------------------------------- drawing

TEST(zdDrawText, JustifiedLineGivesTheFreeRoomToItsBlanks)
{
    TzdDrawText layout;
    LayoutSetup s;
    s.options.WordWrap = false;
    layOut(layout, QStringLiteral("a b c d"), s);
    layout.ApplyParaBreaks(false, true); // the paragraph goes on: justify
    // Seven characters make 56 pixels; the drawing rectangle gives 8 more.
    const int natural = 7 * 8;
    const auto records = drawn(layout, plat::TRect(0, 0, natural + 8, 20), haBlock);
    ASSERT_EQ(records.size(), 1u);
    // The 8 free pixels go to the three blanks as 3, 3 and 2, the earlier blanks first, giving
    // advances of 11, 11 and 10.
    EXPECT_EQ(records[0].dx, (std::vector<int>{8, 11, 8, 11, 8, 10, 8}));
}

TEST(zdDrawText, LastLineOfAJustifiedParagraphIsLeftAligned)
{
    TzdDrawText layout;
    LayoutSetup s;
    s.options.WordWrap = false;
    layOut(layout, QStringLiteral("a b c d"), s);
    const auto records = drawn(layout, plat::TRect(0, 0, 100, 20), haBlock);
    ASSERT_EQ(records.size(), 1u);
    // Without ApplyParaBreaks the single line is its paragraph's last, so it starts at the left
    // edge and keeps its natural 56 pixels despite the 100-pixel rectangle.
    EXPECT_EQ(records[0].pts[0], 0);
    EXPECT_EQ(sum(records[0].dx), 56);
}

TEST(zdDrawText, HorizontalAlignment)
{
    TzdDrawText layout;
    LayoutSetup s;
    s.options.WordWrap = false;
    layOut(layout, QStringLiteral("abc"), s); // 24 pixels
    const plat::TRect rect(10, 0, 110, 20);
    EXPECT_EQ(drawn(layout, rect, haLeft)[0].pts[0], 10);
    // Right: 110 − 24 = 86; centre: 10 + (100 − 24) / 2 = 48.
    EXPECT_EQ(drawn(layout, rect, haRight)[0].pts[0], 110 - 24);
    EXPECT_EQ(drawn(layout, rect, haCenter)[0].pts[0], 10 + 38);
    EXPECT_EQ(drawn(layout, rect, haBlock)[0].pts[0], 10); // no blank: left
}

TEST(zdDrawText, IndentOnFirstLinesOnly)
{
    TzdDrawText layout;
    LayoutSetup s;
    s.gap = 8;
    s.width = 48;
    layOut(layout, QStringLiteral("abcdefghij"), s);
    // With the 8-pixel indent the first line has 40 pixels, five characters; the second has 48,
    // but only five characters remain.
    ASSERT_EQ(linesOf(layout), (QStringList{"abcde", "fghij"}));
    const auto records = drawn(layout, plat::TRect(0, 0, 48, 100));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].pts[0], 8);
    EXPECT_EQ(records[1].pts[0], 0);
    // Right-aligned, the first line ends at the right edge without the indent: 60 − 40 = 20.
    EXPECT_EQ(drawn(layout, plat::TRect(0, 0, 60, 100), haRight)[0].pts[0], 60 - 40); // no indent
}

TEST(zdDrawText, VerticalAlignmentMovesTheBlock)
{
    TzdDrawText layout;
    LayoutSetup s;
    s.options.WordWrap = false;
    layOut(layout, QStringLiteral("a\nb"), s);
    // Two lines at scale 1: the layout's height, round((2 * 6.25 * 2 + 83 * 2) / 6.25).
    const int height = int(std::nearbyint((2 * 6.25 * 2 + 83 * 2) / 6.25));
    const plat::TRect rect(0, 10, 50, 110);
    EXPECT_EQ(drawn(layout, rect, haLeft, vaTop)[0].pts[1], 10);
    // Here height is round(30.56) = 31, so bottom gives 110 − 31 = 79, and centre gives 10 +
    // round(34.5) = 44, since nearbyint rounds the half to even.
    EXPECT_EQ(drawn(layout, rect, haLeft, vaBottom)[0].pts[1], 110 - height);
    EXPECT_EQ(drawn(layout, rect, haLeft, vaCenter)[0].pts[1], 10 + int(std::nearbyint((100 - height) / 2.0)));
}

TEST(zdDrawText, RotatedTextStartsAtItsCorner)
{
    TzdDrawText layout;
    LayoutSetup s;
    s.options.WordWrap = false;
    const plat::TRect rect(10, 20, 110, 220);
    struct Case {
        int rotation;
        int x, y;     // first line
        int dx, dy;   // sign of the step to the next line
    };
    // 0 degrees starts at the top-left corner with lines stepping down, 90 at the bottom-left
    // stepping right, 180 at the bottom-right stepping up, and 270 at the top-right stepping left.
    const Case cases[] = {{0, 10, 20, 0, 1}, {90, 10, 220, 1, 0}, {180, 110, 220, 0, -1}, {270, 110, 20, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        s.options.Rotation = c.rotation;
        layOut(layout, QStringLiteral("ab\ncd"), s);
        const auto records = drawn(layout, rect);
        ASSERT_EQ(records.size(), 2u);
        // Font orientation is in tenths of a degree.
        EXPECT_EQ(records[0].fontOrientation, c.rotation * 10);
        EXPECT_EQ(records[0].pts[0], c.x);
        EXPECT_EQ(records[0].pts[1], c.y);
        const int stepX = records[1].pts[0] - records[0].pts[0], stepY = records[1].pts[1] - records[0].pts[1];
        // Only the sign of each step is compared.
        EXPECT_EQ((stepX > 0) - (stepX < 0), c.dx);
        EXPECT_EQ((stepY > 0) - (stepY < 0), c.dy);
    }
}

// Slanted text starts inside its box, and the room along its lines ends
// there too, in wide, tall and square boxes alike: in a wide box at 45 or
// 225 degrees the line once started below or above it, out of sight.
TEST(zdDrawText, RotatedLinesStartAndEndInsideTheirBox)
{
    LayoutSetup s;
    s.options.WordWrap = false;
    const plat::TRect boxes[] = {{10, 20, 210, 60}, {10, 20, 50, 220}, {10, 20, 130, 140}};
    for (int rotation = 0; rotation < 360; rotation += 15) {
        s.options.Rotation = rotation;
        TzdDrawText layout;
        layOut(layout, QStringLiteral("ab"), s);
        for (const plat::TRect& box : boxes)
            for (TzdVAlign v : {vaTop, vaCenter, vaBottom}) {
                SCOPED_TRACE(testing::Message() << rotation << " degrees in " << box.Width() << 'x' << box.Height()
                                                << ", alignment " << int(v));
                const auto records = drawn(layout, box, haLeft, v);
                ASSERT_EQ(records.size(), 1u);
                const TzdTextOrigin o = layout.TextOrigin(v);
                const int x = records[0].pts[0], y = records[0].pts[1];
                // The end of the line's room is reached from its start along the angle; y is
                // subtracted because screen y grows downwards.
                const long double endX = x + o.Width * o.Cos, endY = y - o.Width * o.Sin;
                EXPECT_GE(x, box.Left);
                EXPECT_LE(x, box.Right);
                EXPECT_GE(y, box.Top);
                EXPECT_LE(y, box.Bottom);
                // One pixel of slack allows for the start being rounded to whole pixels.
                EXPECT_GE(endX, box.Left - 1);
                EXPECT_LE(endX, box.Right + 1);
                EXPECT_GE(endY, box.Top - 1);
                EXPECT_LE(endY, box.Bottom + 1);
            }
    }
}

// The start the layout tells other outputs (the PDF export) is where its own
// drawing starts, at every angle and vertical alignment.
TEST(zdDrawText, TextOriginIsWhereTheDrawingStarts)
{
    LayoutSetup s;
    s.options.WordWrap = false;
    const plat::TRect box(10, 20, 230, 80);
    for (int rotation : {0, 30, 45, 90, 135, 180, 225, 270, 315, 345}) {
        s.options.Rotation = rotation;
        TzdDrawText layout;
        layOut(layout, QStringLiteral("ab\ncd"), s);
        for (TzdVAlign v : {vaTop, vaCenter, vaBottom}) {
            SCOPED_TRACE(testing::Message() << rotation << " degrees, alignment " << int(v));
            const auto records = drawn(layout, box, haLeft, v);
            ASSERT_EQ(records.size(), 2u);
            const TzdTextOrigin o = layout.TextOrigin(v);
            EXPECT_EQ(o.X, records[0].pts[0]);
            EXPECT_EQ(o.Y, records[0].pts[1]);
            // Cos and Sin are the rotation's own, taken in radians, so other outputs can follow
            // the same line.
            EXPECT_NEAR(double(o.Cos), std::cos(rotation * M_PI / 180), 1e-9);
            EXPECT_NEAR(double(o.Sin), std::sin(rotation * M_PI / 180), 1e-9);
        }
    }
}

// A negative rotation matched no row of the start-point table.
TEST(zdDrawText, NegativeRotationDrawsAsItsTurn)
{
    for (auto [negative, positive] : {std::pair{-90, 270}, std::pair{-30, 330}, std::pair{-200, 160}}) {
        SCOPED_TRACE(negative);
        LayoutSetup s;
        s.options.WordWrap = false;
        TzdDrawText layout;
        s.options.Rotation = negative;
        layOut(layout, QStringLiteral("ab\ncd"), s);
        const auto a = drawn(layout, plat::TRect(10, 20, 110, 220));
        s.options.Rotation = positive;
        layOut(layout, QStringLiteral("ab\ncd"), s);
        const auto b = drawn(layout, plat::TRect(10, 20, 110, 220));
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            // -90, -30 and -200 must draw exactly as 270, 330 and 160, with the orientation of the
            // positive angle.
            EXPECT_EQ(a[i].pts, b[i].pts);
            EXPECT_EQ(a[i].fontOrientation, positive * 10);
        }
    }
}

TEST(zdDrawText, TagRunsAreDrawnOneCallEach)
{
    TzdDrawText layout;
    LayoutSetup s;
    s.width = 200;
    s.options.HTMLTags = true;
    s.options.Clipped = true;
    layOut(layout, QStringLiteral("H<sub>2</sub>O <font color=Red>x</font>"), s);
    const auto records = drawn(layout, plat::TRect(0, 0, 200, 40));
    // The text splits into runs at each tag change: "H", the subscript "2", "O " and the red "x".
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].text, QStringLiteral("H"));
    EXPECT_EQ(records[1].text, QStringLiteral("2"));
    EXPECT_EQ(records[2].text, QStringLiteral("O "));
    EXPECT_EQ(records[3].text, QStringLiteral("x"));
    // 10 points at 96 dpi is 13.33 pixels, given as the negative character height −13.
    EXPECT_EQ(records[0].fontHeight, -13);
    EXPECT_EQ(records[1].fontHeight, -int(std::nearbyint(7 * 96 / 72.0))); // round(10 / 1.5) points
    EXPECT_EQ(records[1].pts[1] - records[0].pts[1], 7);                    // dropped by its size
    // The subscript starts where the advances of "H" end.
    EXPECT_EQ(records[1].pts[0], records[0].pts[0] + sum(records[0].dx));
    EXPECT_EQ(records[3].fontColor, plat::clRed);
    for (const auto& r : records) {
        // Clipped sets the clipping flag, and each record carries six points: the start followed
        // by the clipping rectangle.
        EXPECT_EQ(r.options & plat::ETO_CLIPPED, plat::ETO_CLIPPED);
        ASSERT_EQ(r.pts.size(), 6u);
        EXPECT_EQ(plat::TRect(r.pts[2], r.pts[3], r.pts[4], r.pts[5]), plat::TRect(0, 0, 200, 40));
    }

    // layOut does not reset the monochrome setting, so it holds for the new text and red is drawn
    // black.
    layout.SetMonochromeText(true);
    layOut(layout, QStringLiteral("<font color=Red>x</font>"), s);
    EXPECT_EQ(drawn(layout, plat::TRect(0, 0, 200, 40))[0].fontColor, plat::clBlack);
}

TEST(zdDrawText, WithoutWysiwygTheCanvasChoosesTheWidths)
{
    TzdDrawText layout;
    LayoutSetup s;
    s.options.Wysiwyg = false;
    layOut(layout, QStringLiteral("abc"), s);
    const auto records = drawn(layout, plat::TRect(0, 0, 100, 20));
    ASSERT_EQ(records.size(), 1u);
    // No advance array: the canvas spaces the characters itself.
    EXPECT_TRUE(records[0].dx.empty());
}

TEST(zdDrawText, DrawingGivesTheCanvasItsStateBack)
{
    TzdDrawText layout;
    LayoutSetup s;
    s.options.Rotation = 90;
    layOut(layout, QStringLiteral("abc"), s);
    plat::TMetafile mf;
    plat::TMetafileCanvas canvas(mf);
    canvas.Font().SetName(QStringLiteral("Tahoma"));
    canvas.Font().SetHeight(-20);
    canvas.SetBkMode(plat::OPAQUE);
    // Rotation 90 changes the font's orientation while drawing; afterwards the canvas's own font
    // name, height, zero orientation and opaque background must all be back.
    layout.DrawText(canvas, haLeft, vaTop);
    EXPECT_EQ(canvas.Font().Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(canvas.Font().Height(), -20);
    EXPECT_EQ(canvas.Font().Orientation(), 0);
    EXPECT_EQ(canvas.BkMode(), plat::OPAQUE);
}

TEST(zdDrawText, SpreadIncrements)
{
    struct Case {
        std::vector<int> values;
        int count, step;
        std::vector<int> expected;
    };
    // zdSpreadIncrements adds step to count of the places from first to last, spread over the
    // range rather than packed at its start: one among four goes to the second place, three among
    // five to the first, third and fourth. A count of zero changes nothing, and five on a single
    // place add only one.
    const Case cases[] = {
        {{10, 10}, 1, 1, {11, 10}}, // three lines, one pixel: the first advance
        {{0, 0, 0, 0}, 1, 1, {0, 1, 0, 0}},
        {{0, 0, 0, 0}, 2, -1, {-1, 0, -1, 0}},
        {{0, 0, 0, 0, 0}, 3, 1, {1, 0, 1, 1, 0}},
        {{0, 0, 0}, 0, 1, {0, 0, 0}},
        {{0}, 5, 1, {1}}, // more than places: no place outside the values
    };
    // Each case is copied because the function changes its values in place.
    for (Case c : cases) {
        zdSpreadIncrements(c.values, 0, int(c.values.size()) - 1, c.count, c.step);
        EXPECT_EQ(c.values, c.expected);
    }
}

// ---------------------------------------------------------------- failures and the lock

TEST(zdDrawText, BadColourLeavesTheLayoutUsable)
{
    LayoutSetup s;
    s.options.HTMLTags = true;
    TzdDrawText layout;
    // The colour "#xyz" cannot be converted, so laying out the text throws; the bold from the
    // first paragraph must not outlive the failure.
    EXPECT_THROW(layOut(layout, QStringLiteral("<b>abc\n<font color=\"#xyz\">d"), s), plat::EConvertError);
    // The measuring font is plain again: a plain text draws plain.
    layout.SetText(sourceOf(QStringLiteral("abc")));
    const auto records = drawn(layout, plat::TRect(0, 0, 100, 20));
    ASSERT_EQ(records.size(), 1u);
    // A plain text after the failure draws with the default, empty style set.
    EXPECT_EQ(records[0].fontStyle, plat::TFontStyles());
}

TEST(zdDrawText, LockerReleasesTheLockWhenTheLayoutRaises)
{
    // The Locker holds the draw-text lock for its scope.
    TzdDrawText& shared = zdSharedDrawText();
    try {
        TzdDrawText::Locker lock(shared);
        LayoutSetup s;
        s.options.HTMLTags = true;
        // The exception leaves the scope, so the Locker's destructor runs during unwinding.
        layOut(shared, QStringLiteral("<font color=\"#q\">x"), s);
    } catch (const plat::EConvertError&) {
    }
    bool free = false;
    // The lock can be taken again by the thread that holds it, so only another thread's tryLock
    // shows whether it was released.
    std::thread other([&free] {
        free = zdDrawTextLock().tryLock();
        // Unlocked again so later tests find it free.
        if (free)
            zdDrawTextLock().unlock();
    });
    other.join();
    EXPECT_TRUE(free);
}

TEST(zdDrawText, LockIsReentrant)
{
    TzdDrawText a, b;
    TzdDrawText::Locker outer(a);
    // Two Lockers on one thread: this finishes only because the lock can be taken again by its
    // holder.
    TzdDrawText::Locker inner(b); // the export's layout inside a memo's
    SUCCEED();
}
