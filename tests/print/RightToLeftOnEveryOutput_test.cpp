// Text that reads right to left, and Arabic that joins, on every output:
// the preview window, the printout on the test queue, `zdreport render`
// and the PDF export draw the letters in the same order, the Arabic word
// joined. Each text's ink box and where its ink lies in the box match the
// PDF's (whose order poppler's text extraction confirms elsewhere); the
// Arabic word is one run of touching ink.

#include "EveryOutput.h"

#include "FontEngine.h"

using printtest::EveryOutput;

namespace {

constexpr int kTolerance = 3;      // pixels an ink edge may move between rasterisers
constexpr double kOrderDistance = 0.3; // outputs.inkDistance of the same letters in the same order

struct RtlCase {
    const char* name;
    QString text;
    bool rtlReading = false;
    bool joined = false; // one word of a cursive script
    TzdHAlign align = haLeft;
};

const QString kVav = QStringLiteral("\u05D5"), kShin = QStringLiteral("\u05E9");
const QString kBeh = QStringLiteral("\u0628");

std::vector<RtlCase> cases()
{
    return {
        {"hebrew", kVav + kShin},
        {"rtlReading", kVav + QStringLiteral(" abc"), true},
        {"arabic", kBeh + kBeh + kBeh, false, true},
        {"mixed", QStringLiteral("abc \u05E9\u05DC\u05D5\u05DD 123")},
        {"arabicRight", kBeh + kBeh + kBeh, true, true, haRight},
    };
}

QRect boxOf(int i) { return QRect(40, 40 + i * 90, 500, 60); }

class RightToLeftOnEveryOutput : public SandboxTest {};

} // namespace

TEST_F(RightToLeftOnEveryOutput, LettersStandInTheOrderOfThePdf)
{
    if (!printtest::HavePoppler())
        GTEST_SKIP() << "pdftoppm is missing";
    ASSERT_EQ(plat::FontEngine::Instance().ResolveFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"))
        << "install fonts-dejavu-core";
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    printtest::UseQueue("ZdA4");
    EveryOutput page;
    const std::vector<RtlCase> all = cases();
    for (size_t i = 0; i < all.size(); ++i) {
        const QRect b = boxOf(int(i));
        TzdMemoView* m = page.memo(b.left(), b.top(), b.width(), b.height(), all[i].text);
        m->Font()->SetName(QStringLiteral("Arial"));
        m->Font()->SetSize(28);
        m->RTLReading = all[i].rtlReading;
        m->HAlign = all[i].align;
    }
    page.Finish();
    auto form = page.Preview();
    const QImage pdf = page.Exported(*form, ui);
    ASSERT_EQ(pdf.size(), QSize(EveryOutput::kPageW, EveryOutput::kPageH));
    const std::pair<const char*, QImage> renderings[] = {{"preview", EveryOutput::Shown(*form)},
                                                         {"printer", page.Printed(*form, QStringLiteral("ZdA4"))},
                                                         {"zdreport render", page.Rendered()},
                                                         {"PDF", pdf}};
    for (const auto& [output, image] : renderings) {
        ASSERT_EQ(image.size(), pdf.size()) << output;
        for (size_t i = 0; i < all.size(); ++i) {
            const RtlCase& c = all[i];
            SCOPED_TRACE(std::string(output) + ", " + c.name);
            const QRect area = boxOf(int(i)).adjusted(-4, -4, 4, 4);
            const QRect theirs = outputs::inkBox(pdf, area), ours = outputs::inkBox(image, area);
            if (theirs.isNull() || ours.isNull()) {
                ADD_FAILURE() << "no ink" << (theirs.isNull() ? " in the PDF" : "");
                continue;
            }
            EXPECT_NEAR(ours.left(), theirs.left(), kTolerance) << outputs::describe(ours);
            EXPECT_NEAR(ours.right(), theirs.right(), kTolerance) << outputs::describe(ours);
            EXPECT_NEAR(ours.top(), theirs.top(), kTolerance) << outputs::describe(ours);
            EXPECT_NEAR(ours.bottom(), theirs.bottom(), kTolerance) << outputs::describe(ours);
            // Measured on these texts: 0.21 at most in the same order, 0.44
            // and more with the Hebrew letters left to right or the Arabic
            // ones apart.
            EXPECT_LT(outputs::inkDistance(image, ours, pdf, theirs), kOrderDistance)
                << "the letters stand in another order";
            if (c.joined)
                EXPECT_GE(outputs::widestInk(image, area), ours.width() - 2) << "the letters stand apart";
        }
    }
}
