// Characters a font lacks: which installed face draws them, and that the
// screen's canvas measures and draws them in that face (no missing-glyph
// boxes), by the one rule the PDF export also shapes them by.
#include "Canvas.h"
#include "FontEngine.h"
#include "GfxTestUtil.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

const FontFace& arial(bool bold = false)
{
    FontRequest r;
    r.family = QStringLiteral("Arial");
    r.bold = bold;
    return FontEngine::Instance().Match(r);
}

// The installed face that has a character, or a failure naming the package.
const FontFace* faceWith(char32_t ch)
{
    const FontFace* face = FontEngine::Instance().Fallback(arial(), ch, false, false);
    EXPECT_NE(face, nullptr) << "no installed font has U+" << std::hex << unsigned(ch)
                             << " (install fonts-dejavu-core and fonts-droid-fallback)";
    return face;
}

// The text drawn at a height in a family, cropped to its ink.
QImage inkOf(const QString& family, const QString& text, int height)
{
    QImage img = gfxtest::whiteImage(400, 120);
    TCanvas canvas(&img);
    canvas.Font().SetName(family);
    canvas.Font().SetHeight(height);
    canvas.Brush().SetStyle(bsClear);
    canvas.TextOut(10, 20, text);
    return img.copy(gfxtest::inkBox(img));
}

} // namespace

TEST(FontFallback, EachCharacterTakesAFaceThatHasIt)
{
    const FontFace& base = arial();
    const FontFace* snowman = faceWith(U'\u2603');
    const FontFace* han = faceWith(U'\u4E2D');
    ASSERT_TRUE(snowman && han);
    struct Case {
        const char* name;
        QString text;
        std::vector<std::pair<int, const FontFace*>> runs; // length and face of each run
    };
    const Case cases[] = {
        {"covered", QStringLiteral("Kč"), {{2, &base}}},
        {"between covered ones", QStringLiteral("a\u2603b"), {{1, &base}, {1, snowman}, {1, &base}}},
        {"two scripts", QStringLiteral("\u4E2D\u6587 \u2603"), {{2, han}, {1, &base}, {1, snowman}}},
        // A mark stays on its base character, whoever has the mark.
        {"mark after a fallback", QStringLiteral("\u2603\u0301x"), {{2, snowman}, {1, &base}}},
        {"mark after a covered one", QStringLiteral("e\u0301"), {{2, &base}}},
        // Controls leave no mark; a character nobody has shows the font's box.
        {"control", QStringLiteral("\t\u2603"), {{1, &base}, {1, snowman}}},
        {"nobody has it", QStringLiteral("a\U0010FFFD"), {{3, &base}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<FaceRun> runs =
            FontEngine::Instance().FaceRuns(base, c.text, 0, int(c.text.size()), false, false);
        ASSERT_EQ(runs.size(), c.runs.size());
        int start = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].start, start) << i;
            EXPECT_EQ(runs[i].length, c.runs[i].first) << i;
            EXPECT_EQ(runs[i].face, c.runs[i].second) << i << ' ' << runs[i].face->FamilyName().toStdString();
            start += runs[i].length;
        }
    }
    // A bold text falls back to a bold face.
    const std::vector<FaceRun> bold =
        FontEngine::Instance().FaceRuns(arial(true), QStringLiteral("\u2603"), 0, 1, true, false);
    ASSERT_EQ(bold.size(), 1u);
    EXPECT_TRUE(bold[0].face->IsBold() || bold[0].face->SyntheticBold());
}

// Drawn in Arial, the characters look as in the family that has them: the
// same ink, pixel for pixel, and the same advances.
TEST(FontFallback, CanvasDrawsAndMeasuresInTheFaceThatHasTheCharacter)
{
    struct Case {
        QString text;
        QString family; // a family that has every character of the text
    };
    const Case cases[] = {{QStringLiteral("\u4E2D\u6587"), QStringLiteral("Droid Sans Fallback")},
                          {QStringLiteral("\u2603\u2713"), QStringLiteral("DejaVu Sans")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family.toStdString());
        ASSERT_EQ(FontEngine::Instance().ResolveFamily(c.family), c.family) << "the font is not installed";
        for (int height : {-16, -33}) {
            const QImage ours = inkOf(QStringLiteral("Arial"), c.text, height);
            const QImage theirs = inkOf(c.family, c.text, height);
            ASSERT_FALSE(ours.isNull());
            EXPECT_TRUE(ours == theirs) << height << ": ink " << ours.width() << 'x' << ours.height() << " against "
                                        << theirs.width() << 'x' << theirs.height();
            TCanvas a, b;
            a.Font().SetName(QStringLiteral("Arial"));
            b.Font().SetName(c.family);
            a.Font().SetHeight(height);
            b.Font().SetHeight(height);
            std::vector<int> wa, wb;
            EXPECT_EQ(a.GetCharWidths(c.text, wa), b.GetCharWidths(c.text, wb));
            EXPECT_EQ(wa, wb);
        }
    }
}
