// The same texts on every output: a page of rotated texts and of texts with
// characters Arial lacks, drawn as the preview draws it, as the printer
// draws it (a printer canvas over a PDF page at 300 dpi), as `zdreport
// render` draws it, and exported to PDF; the three rasterised by poppler at
// 96 dpi. Each text's ink box is the same on all of them, and the
// characters Arial lacks look as in the font that has them.

#include "EngineFixture.h"
#include "../PreviewedPage.h"

#include "Canvas.h"
#include "FontEngine.h"
#include "ScriptedServices.h"
#include "zdExportPDF.h"

#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>

using namespace enginetest;

namespace {

constexpr int kPageW = 794, kPageH = 1123; // A4 at 96 dpi
constexpr int kTolerance = 3;               // pixels an ink edge may move between rasterisers

struct TextCase {
    std::string name;
    int rotation;
    QString text;
    int left, top, width, height;
    TzdHAlign hAlign = haLeft;
    TzdVAlign vAlign = vaTop;
    QString family = QStringLiteral("Arial");
};

const QString kMixed = QStringLiteral("Rot \u2603 \u4E2D\u6587 \u2713");

// Eight angles in a wide box (left and top aligned) and in a square one
// (centred), then texts whose characters come from other fonts, each with
// its twin set in a font that has them all.
std::vector<TextCase> textCases()
{
    std::vector<TextCase> cases;
    int cell = 0;
    auto place = [&](TextCase c) {
        c.left = 10 + (cell % 4) * 195;
        c.top = 10 + (cell / 4) * 175;
        ++cell;
        cases.push_back(c);
    };
    for (int angle = 0; angle < 360; angle += 45)
        place({"wide" + std::to_string(angle), angle, kMixed, 0, 0, 150, 60});
    for (int angle = 0; angle < 360; angle += 45)
        place({"square" + std::to_string(angle), angle, QStringLiteral("Sq \u2603 \u4E2D"), 0, 0, 120, 120, haCenter,
               vaCenter});
    place({"han", 0, QStringLiteral("\u4E2D\u6587\u5B57"), 0, 0, 150, 40});
    place({"hanTwin", 0, QStringLiteral("\u4E2D\u6587\u5B57"), 0, 0, 150, 40, haLeft, vaTop,
           QStringLiteral("Droid Sans Fallback")});
    place({"symbols", 0, QStringLiteral("\u2603\u2713\u2605"), 0, 0, 150, 40});
    place({"symbolsTwin", 0, QStringLiteral("\u2603\u2713\u2605"), 0, 0, 150, 40, haLeft, vaTop,
           QStringLiteral("DejaVu Sans")});
    // The arrow comes from a font with PostScript outlines.
    place({"han90", 90, QStringLiteral("\u4E2D\u6587\u5B57 \u2603 \u21D2"), 0, 0, 60, 150});
    return cases;
}

// The ink inside a text's box (grown by a few pixels), in page pixels.
QRect inkBox(const QImage& page, const TextCase& c)
{
    return outputs::inkBox(page, QRect(c.left - 4, c.top - 4, c.width + 8, c.height + 8));
}

using outputs::describe;
using outputs::rasterised;
using outputs::run;

class TextOnEveryOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"/usr/bin/pdftoppm"})
            if (!QFile::exists(QString::fromLatin1(tool))) {
                if (qgetenv("CI") == "true")
                    FAIL() << tool << " is missing (poppler-utils)";
                GTEST_SKIP() << tool << " is missing (poppler-utils)";
            }
        for (const char* family : {"Droid Sans Fallback", "DejaVu Sans"})
            ASSERT_EQ(plat::FontEngine::Instance().ResolveFamily(QString::fromLatin1(family)), QString::fromLatin1(family))
                << "install fonts-droid-fallback and fonts-dejavu-core";
        f.page->SetPaperFormat(256, 210, 297);
        auto* band = f.band<TzdReportTitle>(QStringLiteral("Title"), 0, 1100);
        int n = 0;
        for (const TextCase& c : cases) {
            TzdMemoView* m = f.memo(band, QStringLiteral("Text%1").arg(++n), c.left, c.top, c.width, c.height, c.text);
            m->Font()->SetName(c.family);
            m->Font()->SetSize(12);
            m->SetRotation(c.rotation);
            m->HAlign = c.hAlign;
            m->VAlign = c.vAlign;
        }
        ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
        ASSERT_EQ(f.store()->GetPageCount(), 1);
    }

    // As the preview draws the page at zoom 1.
    QImage screen() { return outputs::previewed(*f.store(), 0, QSize(kPageW, kPageH), 96); }

    // As the print loop draws the page on a printer of 300 dpi.
    QImage printed()
    {
        const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
        {
            QPdfWriter writer(pdf);
            writer.setResolution(300);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            plat::TPrinterCanvas canvas;
            canvas.SetDevice(&writer);
            f.store()->DrawPage(0, &canvas, 300 / 96.0L, 300 / 96.0L, 0, 0);
            canvas.ReleaseDevice();
        }
        return rasterised(pdf);
    }

    // As `zdreport render` draws the prepared report saved to a file.
    QImage rendered()
    {
        const QString zp3 = dir.filePath(QStringLiteral("texts.zp3"));
        f.store()->SaveToFile(zp3);
        const QString out = dir.filePath(QStringLiteral("render"));
        EXPECT_EQ(run(QStringLiteral(SORVAMET_BIN_DIR "/zdreport"),
                      {QStringLiteral("render"), zp3, QStringLiteral("--png"), out, QStringLiteral("--dpi"),
                       QStringLiteral("96")}),
                  0);
        return QImage(out + QStringLiteral("/page-0001.png")).convertToFormat(QImage::Format_RGB32);
    }

    QImage exported()
    {
        plat::ScriptedServices ui;
        plat::ScopedServices use(ui);
        TzdPDFExport pdf(nullptr);
        pdf.ShowDialog = false;
        pdf.FileName = dir.filePath(QStringLiteral("exported.pdf"));
        EXPECT_TRUE(f.store()->Export(&pdf));
        return rasterised(pdf.FileName);
    }

    Fixture f;
    QTemporaryDir dir;
    const std::vector<TextCase> cases = textCases();
};

} // namespace

TEST_F(TextOnEveryOutput, InkBoxesAgreeWithThePdf)
{
    const QImage pdf = exported();
    ASSERT_EQ(pdf.size(), QSize(kPageW, kPageH));
    const std::pair<const char*, QImage> outputs[] = {
        {"preview", screen()}, {"printer", printed()}, {"zdreport render", rendered()}};
    for (const auto& [output, image] : outputs) {
        ASSERT_EQ(image.size(), pdf.size()) << output;
        for (const TextCase& c : cases) {
            if (c.family != QLatin1String("Arial"))
                continue; // a twin, the other test's reference
            SCOPED_TRACE(std::string(output) + ", " + c.name);
            const QRect theirs = inkBox(pdf, c), ours = inkBox(image, c);
            if (theirs.isNull() || ours.isNull()) {
                ADD_FAILURE() << "nothing of the text " << (theirs.isNull() ? std::string("in the PDF")
                                                                            : std::string("on the ") + output);
                continue;
            }
            const bool close = std::abs(ours.left() - theirs.left()) <= kTolerance &&
                               std::abs(ours.top() - theirs.top()) <= kTolerance &&
                               std::abs(ours.right() - theirs.right()) <= kTolerance &&
                               std::abs(ours.bottom() - theirs.bottom()) <= kTolerance;
            EXPECT_TRUE(close) << output << ": " << describe(ours) << ", PDF: " << describe(theirs);
        }
    }
}

// A character Arial lacks is the one of the font that has it, not a box:
// the ink of a text set in Arial is the ink of its twin set in that font.
TEST_F(TextOnEveryOutput, MissingCharactersLookAsInTheFontThatHasThem)
{
    const QImage pdf = exported();
    const QImage preview = screen();
    for (const char* name : {"han", "symbols"}) {
        SCOPED_TRACE(name);
        const auto find = [&](const std::string& n) {
            return *std::find_if(cases.begin(), cases.end(), [&](const TextCase& c) { return c.name == n; });
        };
        const TextCase& arial = find(name);
        const TextCase& twin = find(std::string(name) + "Twin");
        const QRect a = inkBox(preview, arial), b = inkBox(preview, twin);
        ASSERT_FALSE(a.isNull());
        EXPECT_TRUE(preview.copy(a) == preview.copy(b)) << describe(a) << " against " << describe(b);
        const QRect pa = inkBox(pdf, arial), pb = inkBox(pdf, twin);
        EXPECT_NEAR(pa.width(), pb.width(), 1);
        EXPECT_NEAR(pa.height(), pb.height(), 1);
    }
}
