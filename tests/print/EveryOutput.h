#pragma once
// One A4 page of objects built in the test, and the ways it reaches the
// user, each taken through the preview window: the page area at zoom 1,
// its print button (the print dialog confirmed) to a test queue, its PDF
// button (the export dialog confirmed, the file named in the save dialog),
// and `zdreport render` of the pages saved from it. The pictures are read
// back by the helpers of RenderedOutputs.h.

#include "CapturedPdf.h"
#include "Modal.h"
#include "RenderedOutputs.h"
#include "ScriptedServices.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdExportPDF.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"
#include "zdPreviewPages.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace printtest {

struct EveryOutput {
    static constexpr int kPageW = 794, kPageH = 1123; // A4 at 96 dpi

    TzdReport report;
    TzdReportPage* page = new TzdReportPage(&report);
    TzdMasterData* band = new TzdMasterData(page);
    TzdPreviewPages pages{&report};
    TzdPDFExport pdf{nullptr}; // registered, as the report list's: the preview offers its button
    QTemporaryDir dir;
    int count = 0;

    EveryOutput()
    {
        zd::startReportUnit();
        page->SetName(QStringLiteral("Page1"));
        page->SetPaperFormat(256, 210, 297);
        page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 0, kPageW, 1000);
    }

    TzdMemoView* memo(int Left, int Top, int Width, int Height, const QString& Text)
    {
        auto* m = new TzdMemoView(band);
        m->SetName(QStringLiteral("Memo%1").arg(++count));
        m->SetBounds(Left, Top, Width, Height);
        m->SetText(Text);
        return m;
    }

    // The page written into the store, as the engine writes it.
    void Finish()
    {
        pages.Initialize();
        pages.RegisterSourcePage(page);
        pages.PageAddMode = pamAppend;
        pages.AddPage(page);
        pages.AddObject(band);
        pages.FinishPreparing();
    }

    // The preview window at zoom 1, shown.
    std::unique_ptr<TzdPreviewForm> Preview()
    {
        report.PreviewOptions()->Maximized = false;
        auto form = std::make_unique<TzdPreviewForm>();
        form->resize(1000, 1300);
        form->Init(&report, &pages);
        form->Preview()->SetZoom(1);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    // The page as the preview window shows it, on white: its page area
    // grabbed, cut to the page.
    static QImage Shown(TzdPreviewForm& Form)
    {
        TzdPreviewWorkspace* area = Form.Preview()->Workspace();
        area->SetVertPosition(0);
        area->SetHorzPosition(0);
        QCoreApplication::processEvents();
        const plat::TRect r = area->PageBounds(0);
        const QImage shot = area->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage page(kPageW, kPageH, QImage::Format_RGB32);
        page.fill(Qt::white);
        const QRect inside = QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top - 1).intersected(shot.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                page.setPixel(x - r.Left, y - r.Top, shot.pixel(x, y));
        // The sheet's outline is the window's, not the page's.
        for (int x = 0; x < kPageW; ++x)
            page.setPixel(x, 0, qRgb(255, 255, 255));
        for (int y = 0; y < kPageH; ++y)
            page.setPixel(0, y, qRgb(255, 255, 255));
        return page;
    }

    // Printed from the window's print button to Queue (the current
    // printer), rasterised at Dpi (the top left Width x Height pixels of the
    // page when they are given).
    QImage Printed(TzdPreviewForm& Form, const QString& Queue, int Dpi = 96, int Width = 0, int Height = 0)
    {
        plat::ScopedModalRunner accept([](QDialog&) { return int(QDialog::Accepted); });
        QTest::mouseClick(Form.Button(QStringLiteral("PrintB")), Qt::LeftButton);
        const QList<CapturedJob> jobs = WaitForJobs(Queue, 1);
        EXPECT_EQ(jobs.size(), 1) << Queue.toStdString();
        if (jobs.size() != 1)
            return {};
        return outputs::rasterised(jobs[0].dataFile, Dpi, 1, Width, Height);
    }

    // Exported from the window's PDF button, rasterised at Dpi (as Printed).
    QImage Exported(TzdPreviewForm& Form, plat::ScriptedServices& Ui, int Dpi = 96, int Width = 0, int Height = 0)
    {
        const QString file = dir.filePath(QStringLiteral("exported-%1.pdf").arg(++exports));
        plat::ScopedModalRunner accept([](QDialog&) { return 1; });
        Ui.AnswerFile({file});
        QTest::mouseClick(Form.Button(QStringLiteral("PdfB")), Qt::LeftButton);
        EXPECT_TRUE(QFile::exists(file));
        return outputs::rasterised(file, Dpi, 1, Width, Height);
    }

    // As `zdreport render` draws the pages saved to a file.
    QImage Rendered()
    {
        const QString zp3 = dir.filePath(QStringLiteral("page.zp3"));
        pages.SaveToFile(zp3);
        const QString out = dir.filePath(QStringLiteral("render"));
        EXPECT_EQ(outputs::run(QStringLiteral(SORVAMET_BIN_DIR "/zdreport"),
                               {QStringLiteral("render"), zp3, QStringLiteral("--png"), out, QStringLiteral("--dpi"),
                                QStringLiteral("96")}),
                  0);
        return QImage(out + QStringLiteral("/page-0001.png")).convertToFormat(QImage::Format_RGB32);
    }

    int exports = 0;
};

// Fails (skips off CI) when poppler's rasteriser is missing.
inline bool HavePoppler()
{
    if (QFile::exists(QStringLiteral("/usr/bin/pdftoppm")))
        return true;
    if (qgetenv("CI") == "true")
        ADD_FAILURE() << "pdftoppm is missing (poppler-utils)";
    return false;
}

} // namespace printtest
