// A prepared page in the preview at zoom 1 looks like the same page printed:
// the captured job rasterised by pdftoppm at 96 dpi against a grab of the
// page area.
#include "../tools/SyntheticWriter.h"
#include "CapturedPdf.h"
#include "Modal.h"
#include "ScriptedServices.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"
#include "zdPrinter.h"

#include <QDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

TEST_F(SandboxTest, PreviewAtZoomOneMatchesThePrintedPage)
{
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    plat::ScopedModalRunner accept([](QDialog&) { return int(QDialog::Accepted); });
    // Earlier tests leave another queue current.
    printtest::UseQueue("ZdA4");
    storetest::SyntheticWriter writer;
    TzdPreviewPages pages(&writer.report);
    writer.Write(pages, 1, 40);
    writer.report.PreviewOptions()->Maximized = false;
    TzdPreviewForm form;
    form.resize(1100, 1400);
    form.Init(&writer.report, &pages);
    form.Preview()->SetZoom(1);
    form.show();
    QTest::qWaitForWindowExposed(&form);
    TzdPreviewWorkspace* area = form.Preview()->Workspace();
    area->SetVertPosition(0);
    area->SetHorzPosition(0);
    QCoreApplication::processEvents();
    const plat::TRect r = area->PageBounds(0);
    const QImage shot = area->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int w = r.Right - r.Left, h = std::min(r.Bottom - r.Top, shot.height() - r.Top);
    ASSERT_GT(h, 300);
    // Inside the frame: one pixel in from the page's outline.
    const QImage screen = shot.copy(r.Left + 1, r.Top + 1, w - 2, h - 2);

    form.Preview()->PrintPages();
    const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("page"));
    ASSERT_EQ(printtest::Run(QStringLiteral("pdftoppm -r 96 -png -singlefile '%1' '%2'").arg(jobs[0].dataFile, png)), 0);
    const QImage printed = QImage(png + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(printed.isNull());
    EXPECT_NEAR(printed.width(), w, 2);
    const QImage paper = printed.copy(1, 1, w - 2, h - 2);

    ASSERT_EQ(screen.size(), paper.size());
    const auto [differing, inked] = printtest::compareCells(screen, paper);
    EXPECT_GT(inked, 50);
    EXPECT_LT(differing, inked / 10) << differing << " of " << inked << " inked cells differ";
}
