// A picture of more pixels than the image reader holds at once (16000 x
// 16000, beyond its 256 MB) is drawn on every output: in the preview
// window, on paper and in the PDF, a black square in the middle third of a
// white picture, at the picture's place.

#include "EveryOutput.h"

#include "Graphics.h"
#include "zdClass_picture.h"
#include "../LargePng.h"

using printtest::EveryOutput;

namespace {

double darkness(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return 1.0 - std::min({qRed(p), qGreen(p), qBlue(p)}) / 255.0;
}

class LargePictureOnEveryOutput : public SandboxTest {};

} // namespace

TEST_F(LargePictureOnEveryOutput, APictureBeyondTheReadersLimitIsDrawnAsASmallerOneIs)
{
    if (!printtest::HavePoppler())
        GTEST_SKIP() << "pdftoppm is missing";
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    printtest::UseQueue("ZdA4");
    constexpr int kLeft = 60, kTop = 60, kSide = 300;
    constexpr int kPixels = 16000;
    EveryOutput page;
    auto* picture = new TzdPictureView(page.band);
    picture->SetName(QStringLiteral("Picture1"));
    picture->SetBounds(kLeft, kTop, kSide, kSide);
    ASSERT_NO_THROW(picture->Picture()->LoadFromBytes(testpictures::squarePng(kPixels)));
    const plat::TGraphic* graphic = picture->Picture()->Graphic();
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->Width(), kPixels);
    EXPECT_EQ(graphic->Height(), kPixels);
    // The pages keep the picture in their cache, as the engine's do.
    page.report.AttachPreviewPages(&page.pages);
    page.Finish();
    auto form = page.Preview();
    const int w = kLeft + kSide + 20, h = kTop + kSide + 20;
    struct Rendering {
        std::string output;
        QImage image;
    };
    const std::vector<Rendering> renderings = {
        {"preview", EveryOutput::Shown(*form)},
        {"printer", page.Printed(*form, QStringLiteral("ZdA4"), 96, w, h)},
        {"PDF", page.Exported(*form, ui, 96, w, h)},
    };
    for (const Rendering& r : renderings) {
        SCOPED_TRACE(r.output);
        ASSERT_FALSE(r.image.isNull());
        // The square's middle and its corners, and the picture's white corners.
        for (const QPoint at : {QPoint(kSide / 2, kSide / 2), QPoint(kSide / 3 + 5, kSide / 3 + 5),
                                QPoint(kSide * 2 / 3 - 5, kSide * 2 / 3 - 5)})
            EXPECT_GT(darkness(r.image, kLeft + at.x(), kTop + at.y()), 0.8) << at.x() << "," << at.y();
        for (const QPoint at : {QPoint(kSide / 6, kSide / 6), QPoint(kSide * 5 / 6, kSide * 5 / 6)})
            EXPECT_LT(darkness(r.image, kLeft + at.x(), kTop + at.y()), 0.2) << at.x() << "," << at.y();
    }
}
