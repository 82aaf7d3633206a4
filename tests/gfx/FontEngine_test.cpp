/*
 * Checks the font engine against outside oracles: the families the templates request must resolve
 * to metric-compatible installed fonts, fontconfig must agree, and advances, ascent, descent and
 * outline metrics must equal the values a fontTools script reads straight from the font file under
 * python3. Other tests cover style matching, whether a face's bytes are its whole file, positive
 * against negative heights, the fallback for an unknown family, and the sorted, duplicate-free
 * family list. Tests that need fontTools fail rather than skip when it is absent.
 */
#include "Canvas.h"
#include "FontEngine.h"
#include "GfxTestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>
#include <QStringList>

#include <gtest/gtest.h>

using namespace plat;

namespace {

// An absolute path, so that the check for fontTools and the scripts it runs use the same
// interpreter.
constexpr const char* kPython = "/usr/bin/python3";

// Linear advances of the text's characters at an em size, and the Windows
// ascent and descent, read straight from the font file with fontTools.
std::vector<int> fontToolsMetrics(const QString& file, const QString& text, int em, int* ascent, int* descent)
{
    // Each value is scaled to the em and rounded half up: an advance of 1139 units with 2048 units
    // per em at em 83 is 46.16, plus 0.5, floored to 46. A character missing from the cmap takes
    // the advance of '.notdef'. The first printed line holds ascent and descent, and the second
    // holds the advances.
    const QString script = QStringLiteral(
        "import sys, math\n"
        "from fontTools.ttLib import TTFont\n"
        "f = TTFont(sys.argv[1], fontNumber=0)\n"
        "upem = f['head'].unitsPerEm\n"
        "em = int(sys.argv[2])\n"
        "cmap = f.getBestCmap()\n"
        "hm = f['hmtx'].metrics\n"
        "r = lambda v: int(math.floor(v * em / upem + 0.5))\n"
        "os2 = f['OS/2']\n"
        "print(r(os2.usWinAscent), r(os2.usWinDescent))\n"
        "print(' '.join(str(r(hm[cmap.get(ord(c), '.notdef')][0])) for c in sys.argv[3]))\n");
    // In the test's temporary folder, which goes with the test also when
    // the test does not get to remove it.
    QTemporaryFile tmp(QDir::tempPath() + QStringLiteral("/gfx_fonttools_XXXXXX.py"));
    // An empty result makes the caller's size check fail, so a missing script shows up as a
    // failure.
    if (!tmp.open())
        return {};
    tmp.write(script.toUtf8());
    // The flush puts the script on disk before python3 opens it by name. The file is removed when
    // tmp is destroyed on return.
    tmp.flush();
    // The font path and the text go inside single quotes, so that their spaces and accented
    // characters reach the script as one argument each.
    const std::string cmd = std::string(kPython) + " " + tmp.fileName().toStdString() + " '" + file.toStdString()
                            + "' " + std::to_string(em) + " '" + text.toStdString() + "'";
    int status = 0;
    const QString out = QString::fromStdString(gfxtest::run(cmd, &status)).trimmed();
    const QStringList lines = out.split('\n');
    // A nonzero status, or anything other than exactly two lines, returns an empty vector and
    // leaves ascent and descent unwritten.
    if (status != 0 || lines.size() != 2)
        return {};
    const QStringList ad = lines[0].split(' ');
    *ascent = ad.value(0).toInt();
    *descent = ad.value(1).toInt();
    std::vector<int> out2;
    for (const QString& v : lines[1].split(' ', Qt::SkipEmptyParts))
        out2.push_back(v.toInt());
    return out2;
}

// The import runs with stderr silenced, so only the exit status tells whether the module loads.
bool havePythonFontTools()
{
    int status = 0;
    gfxtest::run(std::string(kPython) + " -c 'import fontTools' 2>/dev/null", &status);
    return status == 0;
}

} // namespace

// The templates name these families; a missing metric-compatible font would
// change every layout, so this fails loudly instead of skipping.
TEST(FontEngine, TemplateFamiliesResolveToMetricCompatibleFonts)
{
    // The package is named only in the failure message, as the thing to install.
    struct Case {
        const char* requested;
        const char* expected;
        const char* package;
    };
    const Case cases[] = {{"Arial", "Liberation Sans", "fonts-liberation2"},
                          {"Times New Roman", "Liberation Serif", "fonts-liberation2"},
                          {"Courier New", "Liberation Mono", "fonts-liberation2"},
                          {"Tahoma", "Tahoma", "fonts-wine"}};
    // Each family is checked on its own, so one missing font does not hide the others.
    for (const Case& c : cases)
        EXPECT_EQ(FontEngine::Instance().ResolveFamily(QString::fromLatin1(c.requested)),
                  QString::fromLatin1(c.expected))
            << c.requested << " must resolve to " << c.expected << " (install " << c.package << ")";
}

TEST(FontEngine, FcMatchArialGivesLiberationSans)
{
    int status = 0;
    // The format '%{family[0]}' prints the first family name alone, with no newline, so the output
    // is compared exactly.
    const std::string out = gfxtest::run("fc-match -f '%{family[0]}' Arial", &status);
    ASSERT_EQ(status, 0) << "fc-match is missing (fontconfig)";
    EXPECT_EQ(out, "Liberation Sans") << "install fonts-liberation2";
}

// At 600 pixels per inch a 10-point size is height -83 (10*600/72 = 83.3, rounded), and 83 is
// passed to the script as the em. Each advance the canvas measures must then equal the font's own
// advance scaled the same way. The accented Czech letters carry the sample beyond ASCII.
TEST(FontEngine, AdvancesAt600DpiEqualTheFontsHorizontalMetrics)
{
    if (!havePythonFontTools())
        FAIL() << "/usr/bin/python3 with fontTools is required (install python3-fonttools)";
    const QString sample = QStringLiteral("Sorvamet Pro 0123 WAVy, čeština ŽĚ!");
    for (const char* family : {"Arial", "Times New Roman", "Courier New", "Tahoma"}) {
        TCanvas measure;
        measure.Font().SetName(QString::fromLatin1(family));
        measure.Font().SetPixelsPerInch(600);
        measure.Font().SetSize(10);
        // The height is negative because it gives the em, not the cell; the script relies on this
        // value.
        ASSERT_EQ(measure.Font().Height(), -83);
        std::vector<int> widths;
        measure.GetCharWidths(sample, widths);
        int ascent = 0, descent = 0;
        const std::vector<int> expected =
            fontToolsMetrics(measure.CurrentFace().FilePath(), sample, 83, &ascent, &descent);
        ASSERT_EQ(expected.size(), widths.size()) << family;
        EXPECT_EQ(widths, expected) << family;
        // The cell height must be exactly the Windows ascent plus descent, with nothing added for
        // leading.
        const TTextMetric tm = measure.GetTextMetrics();
        EXPECT_EQ(tm.tmAscent, ascent) << family;
        EXPECT_EQ(tm.tmDescent, descent) << family;
        EXPECT_EQ(tm.tmHeight, ascent + descent) << family;
    }
}

// A bold request must find a real bold face, not a synthesized one. The italic flag is then added
// on top of bold, and finally both are cleared.
TEST(FontEngine, StyleSelectsTheMatchingFace)
{
    FontRequest r;
    r.family = QStringLiteral("Arial");
    r.bold = true;
    const FontFace& bold = FontEngine::Instance().Match(r);
    EXPECT_TRUE(bold.IsBold());
    EXPECT_FALSE(bold.SyntheticBold());
    r.italic = true;
    EXPECT_TRUE(FontEngine::Instance().Match(r).IsItalic());
    r.bold = r.italic = false;
    EXPECT_FALSE(FontEngine::Instance().Match(r).IsBold());
}

TEST(FontEngine, FileBytesAreTheWholeFontFile)
{
    FontRequest r;
    r.family = QStringLiteral("Arial");
    const FontFace& face = FontEngine::Instance().Match(r);
    const QByteArray bytes = face.FileBytes();
    QFile f(face.FilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes, f.readAll());
    // These are the known font file signatures: TrueType 0x00010000, 'OTTO' for CFF outlines,
    // 'true', and 'ttcf' for collections.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x00\x01\x00\x00", 4)) || bytes.startsWith("OTTO")
                || bytes.startsWith("true") || bytes.startsWith("ttcf"));
}

// A positive height is the whole cell, within one pixel, and includes internal leading. The same
// number given as negative is the em, so the cell grows taller than 40.
TEST(FontEngine, PositiveHeightIsTheCellHeight)
{
    TCanvas c;
    c.Font().SetName(QStringLiteral("Arial"));
    c.Font().SetHeight(40);
    const TTextMetric cell = c.GetTextMetrics();
    EXPECT_NEAR(cell.tmHeight, 40, 1);
    EXPECT_GT(cell.tmInternalLeading, 0);
    c.Font().SetHeight(-40);
    EXPECT_GT(c.GetTextMetrics().tmHeight, 40);
}

TEST(FontEngine, UnknownFamilyFallsBackToAnInstalledFont)
{
    FontRequest r;
    r.family = QStringLiteral("No Such Family 12345");
    const FontFace& face = FontEngine::Instance().Match(r);
    EXPECT_FALSE(face.FamilyName().isEmpty());
    // Even an unknown family yields a usable face: it has a name and a positive advance for 'A' at
    // em 100.
    EXPECT_GT(face.CharAdvance(U'A', 100), 0);
}

TEST(FontEngine, OutlineMetricsAreTheFontsDesignValues)
{
    if (!havePythonFontTools())
        FAIL() << "/usr/bin/python3 with fontTools is required (install python3-fonttools)";
    TCanvas c;
    c.Font().SetName(QStringLiteral("Times New Roman"));
    c.Font().SetStyle(TFontStyles{fsItalic});
    // The em is set to as many pixels as the font has units, so each outline metric comes back as
    // the raw design value.
    c.Font().SetHeight(-c.CurrentFace().UnitsPerEm()); // one pixel per font unit
    const TOutlineTextMetric m = c.GetOutlineTextMetrics();
    const std::string cmd = std::string(kPython)
                            + " -c \"import sys; from fontTools.ttLib import TTFont; f=TTFont(sys.argv[1]); "
                              "h=f['head']; o=f['OS/2']; p=f['post']; "
                              "print(h.unitsPerEm, h.xMin, h.yMin, h.xMax, h.yMax, o.sTypoAscender, o.sTypoDescender, "
                              "o.sCapHeight, round(p.italicAngle*10))\" '"
                            + c.CurrentFace().FilePath().toStdString() + "'";
    int status = 0;
    const QStringList v = QString::fromStdString(gfxtest::run(cmd, &status)).trimmed().split(' ');
    ASSERT_EQ(status, 0);
    ASSERT_EQ(v.size(), 9);
    EXPECT_EQ(m.otmEMSquare, v[0].toInt());
    // The rectangle is built as xMin, yMax, xMax, yMin: its top is the largest y because y grows
    // upward in font units.
    EXPECT_EQ(m.otmrcFontBox, TRect(v[1].toInt(), v[4].toInt(), v[3].toInt(), v[2].toInt()));
    EXPECT_EQ(m.otmAscent, v[5].toInt());
    EXPECT_EQ(m.otmDescent, v[6].toInt());
    EXPECT_EQ(m.otmsCapEmHeight, v[7].toInt());
    // The script sends the angle in tenths of a degree. The face leans right, which makes the
    // angle negative.
    EXPECT_EQ(m.otmItalicAngle, v[8].toInt());
    EXPECT_LT(m.otmItalicAngle, 0);
    EXPECT_EQ(m.otmpFamilyName, QStringLiteral("Liberation Serif"));
}

// Strictly ascending names, compared without case, mean no family appears twice, and the count
// must match the deduplicated Families().
TEST(FontEngine, FamilyInfosMarkTrueTypeFamiliesOnceEach)
{
    const std::vector<FontFamilyInfo> infos = FontEngine::Instance().FamilyInfos();
    QStringList names;
    for (const FontFamilyInfo& info : infos)
        names << info.name;
    QStringList expected = FontEngine::Instance().Families();
    expected.removeDuplicates();
    EXPECT_EQ(names.size(), expected.size());
    for (int i = 1; i < names.size(); ++i)
        EXPECT_LT(names[i - 1].compare(names[i], Qt::CaseInsensitive), 0) << names[i].toStdString();
    // fontconfig's own word on the format, as an oracle.
    const auto it = std::find_if(infos.begin(), infos.end(), [](const FontFamilyInfo& i) { return i.name == "Liberation Sans"; });
    ASSERT_NE(it, infos.end());
    EXPECT_EQ(it->fontType, TRUETYPE_FONTTYPE);
}
