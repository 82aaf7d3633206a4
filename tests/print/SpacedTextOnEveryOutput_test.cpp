// Text with spacing between its characters on every output: the preview
// window, the printout on the test queue, `zdreport render` and the PDF
// export give the spacing once after each character, a letter with its
// marks or a ligature's letters being one. An accent written as a mark of
// its own stays on its letter, a character of two code units takes the
// spacing once, and a right-aligned Arabic ligature reaches its edge; each
// text's ink starts and ends where the PDF's does.

#include "EveryOutput.h"

#include "FontEngine.h"

using printtest::EveryOutput;

namespace {

constexpr int kSpacedTolerance = 3; // pixels an ink edge may move between rasterisers

struct SpacedCase {
    const char* name;
    QString text;
    TzdHAlign align = haLeft;
    bool rtlReading = false;
};

std::vector<SpacedCase> spacedCases()
{
    return {
        {"accent as a mark", QStringLiteral("e\u0301e\u0301e\u0301x")},
        {"two code units", QStringLiteral("\U0001D400\U0001D400x"), haCenter},
        {"lam-alef", QStringLiteral("\u0644\u0627 \u0644\u0627"), haRight, true},
        {"plain Latin", QStringLiteral("abc de"), haRight},
    };
}

QRect spacedBox(int i) { return QRect(40, 40 + i * 90, 500, 60); }

class SpacedTextOnEveryOutput : public SandboxTest {};

} // namespace

TEST_F(SpacedTextOnEveryOutput, EachGlyphTakesTheSpacingOnceAsInThePdf)
{
    if (!printtest::HavePoppler())
        GTEST_SKIP() << "pdftoppm is missing";
    ASSERT_EQ(plat::FontEngine::Instance().ResolveFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"))
        << "install fonts-dejavu-core";
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    printtest::UseQueue("ZdA4");
    EveryOutput page;
    const std::vector<SpacedCase> all = spacedCases();
    for (size_t i = 0; i < all.size(); ++i) {
        const QRect b = spacedBox(int(i));
        TzdMemoView* m = page.memo(b.left(), b.top(), b.width(), b.height(), all[i].text);
        m->Font()->SetName(QStringLiteral("DejaVu Sans"));
        m->Font()->SetSize(20);
        m->CharSpacing = 10;
        m->RTLReading = all[i].rtlReading;
        m->HAlign = all[i].align;
    }
    page.Finish();
    auto form = page.Preview();
    const QImage pdf = page.Exported(*form, ui);
    ASSERT_EQ(pdf.size(), QSize(EveryOutput::kPageW, EveryOutput::kPageH));
    const std::pair<const char*, QImage> renderings[] = {{"preview", EveryOutput::Shown(*form)},
                                                         {"printer", page.Printed(*form, QStringLiteral("ZdA4"))},
                                                         {"zdreport render", page.Rendered()}};
    for (const auto& [output, image] : renderings) {
        ASSERT_EQ(image.size(), pdf.size()) << output;
        for (size_t i = 0; i < all.size(); ++i) {
            SCOPED_TRACE(std::string(output) + ", " + all[i].name);
            const QRect area = spacedBox(int(i)).adjusted(-4, -4, 4, 4);
            const QRect theirs = outputs::inkBox(pdf, area), ours = outputs::inkBox(image, area);
            if (theirs.isNull() || ours.isNull()) {
                ADD_FAILURE() << "no ink" << (theirs.isNull() ? " in the PDF" : "");
                continue;
            }
            EXPECT_NEAR(ours.left(), theirs.left(), kSpacedTolerance) << outputs::describe(ours);
            EXPECT_NEAR(ours.right(), theirs.right(), kSpacedTolerance) << outputs::describe(ours);
        }
    }
}
