// A picture on the labels of the shipped Code 128 template, previewed from
// the report list ("Náhled") in the program's own preview window: however
// many labels print, the picture is decoded once and its bytes are held
// once, every label shows it, a prepared report saved and opened again from
// the preview holds it, and its pixels go when the list closes. A long decoding is stopped by the
// preview's Cancel like the rest of the preparation.

#include "ReportPictures_fixture.h"

#include "Canvas.h"
#include "Dialogs_fixture.h"
#include "Graphics.h"
#include "zdBarcodeView.h"
#include "zdClass_band.h"
#include "zdClass_options.h"
#include "zdClass_page.h"
#include "zdClass_picture.h"
#include "zdClass_report.h"
#include "zdClass_services.h"
#include "zdDBSet.h"
#include "zdEngine.h"
#include "zdPictureCache.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"
#include "zdPreviewPages.h"
#include "zdPreviewPageSettings.h"
#include "zdReportWindows.h"
#include "CupsSandbox.h"
#include "../EventWait.h"
#include "../ReportTestUnits.h"
#include "../TestPictures.h"
#include "../tools/RenderedOutputs.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>

#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <vector>

using namespace dialogtest;
using namespace reportpictures;

TEST_F(ReportListPictures, APictureIsDecodedOnceHoweverManyLabelsShowIt)
{
    const QByteArray picture = testpictures::squarePng(600);
    const QString file = dir.filePath(QStringLiteral("obrazek.png"));
    ASSERT_TRUE(writeAll(file, picture));
    newFile();
    const struct {
        const char* how;
        QString fileLink;
        bool picturesInFile;
    } pictures[] = {{"held in the template", {}, false},
                    {"held in the template, the pages' pictures in a file", {}, true},
                    {"read for each label", file, false}};
    for (const int records : {1, 20}) {
        addRecords(records);
        for (const auto& held : pictures) {
            SCOPED_TRACE(::testing::Message() << held.how << ", " << records << " labels");
            writeLabels(picture, held.fileLink, held.picturesInFile);
            const QString zp3 = dir.filePath(QStringLiteral("stitky%1.zp3").arg(records));
            const quint64 decoded = pngDecodings();
            quint64 decodedToSave = 0;
            const int live = plat::LiveDecodingCount();
            {
                auto d = list();
                onModal([&](QDialog& dialog) {
                    TzdPreviewForm* form = preparedPreview(dialog, *d->zdReport1);
                    if (!form)
                        return int(QDialog::Rejected);
                    const Shown labels = shown(*d->zdReport1, picture);
                    EXPECT_EQ(labels.objects, records);
                    EXPECT_EQ(labels.holding, records);
                    EXPECT_EQ(labels.drawn, records);
                    EXPECT_EQ(labels.buffers.size(), 1u);
                    // Saved from the preview, and opened there again (a
                    // document of its own, whose pictures may be read anew).
                    ui.AnswerFile({zp3});
                    QAction* save = menuItem(*form, "SaveMI");
                    if (save)
                        save->trigger();
                    decodedToSave = pngDecodings();
                    ui.AnswerFile({zp3});
                    QTest::mouseClick(form->Button(QStringLiteral("OpenB")), Qt::LeftButton);
                    const Shown opened = shown(*d->zdReport1, picture);
                    EXPECT_EQ(opened.holding, records);
                    EXPECT_EQ(opened.drawn, records);
                    // The file holds a copy for each label that read it:
                    // opened, they are one buffer again.
                    EXPECT_EQ(opened.buffers.size(), 1u);
                    return int(QDialog::Rejected);
                });
                QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
            }
            EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
            EXPECT_EQ(decodedToSave - decoded, 1u);
            const QList<QByteArray> cached = cachedPictures(zp3);
            EXPECT_FALSE(cached.isEmpty());
            EXPECT_EQ(cached.count(picture), cached.size());
            // The list and its preview are gone, and the pixels with them.
            EXPECT_EQ(plat::LiveDecodingCount(), live);
        }
    }
}

namespace {

// The picture objects of every prepared page of Report: where they lie on
// their page (report pixels) and the buffers their bytes are held in.
struct PictureLabels {
    std::vector<std::vector<QRectF>> boxes; // by page
    std::set<const void*> buffers;
    int objects = 0;
};

PictureLabels pictureLabels(TzdReport& Report)
{
    PictureLabels labels;
    TzdCustomPreviewPages* pages = Report.ActivePreviewPages();
    for (int i = 0; pages && i < pages->GetPageCount(); ++i) {
        TzdReportPage* page = pages->GetPage(i);
        labels.boxes.emplace_back();
        for (TzdComponent* c : page->AllObjects())
            if (auto* p = dynamic_cast<TzdPictureView*>(c)) {
                ++labels.objects;
                labels.boxes.back().push_back(QRectF(double(page->LeftMargin * zd01cm + p->GetAbsLeft()),
                                                     double(page->TopMargin * zd01cm + p->GetAbsTop()),
                                                     double(p->Width()), double(p->Height())));
                if (p->Picture()->Graphic())
                    labels.buffers.insert(p->Picture()->Graphic()->SaveToBytes().constData());
            }
    }
    return labels;
}

// How many of the boxes show the picture's black middle on Image (a page
// at 96 dpi).
int darkMiddles(const QImage& Image, const std::vector<QRectF>& Boxes)
{
    int dark = 0;
    for (const QRectF& box : Boxes) {
        const QPoint middle = box.center().toPoint();
        if (Image.rect().contains(middle) && qGray(Image.pixel(middle)) < 64)
            ++dark;
    }
    return dark;
}

} // namespace

// One picture held in the template on every label of two pages: however
// many labels show it, the prepared pages hold its bytes once, in the
// cache's one buffer, in the preview and in a prepared report saved and
// opened again; and every label shows it in the preview, in the PDF the
// preview exports and on the printout.
TEST_F(ReportListPictures, OnePictureOnEveryLabelIsHeldOnceAndShownOnEveryOutput)
{
    const bool printing = startPrinting();
    constexpr int kRecords = 42; // two pages of 21 labels
    const QByteArray picture = testpictures::scannedPng(900);
    newFile();
    addRecords(kRecords);
    writeLabels(picture);
    const QString pdf = dir.filePath(QStringLiteral("stitky.pdf"));
    const QString zp3 = dir.filePath(QStringLiteral("stitky.zp3"));
    PictureLabels shown, opened;
    std::vector<int> previewed;
    const void* cached = nullptr;
    {
        auto d = list();
        onModal([&](QDialog& dialog) {
            TzdPreviewForm* form = preparedPreview(dialog, *d->zdReport1);
            if (!form)
                return int(QDialog::Rejected);
            TzdCustomPreviewPages* pages = d->zdReport1->ActivePreviewPages();
            shown = pictureLabels(*d->zdReport1);
            if (auto* store = dynamic_cast<TzdPreviewPages*>(pages))
                cached = store->PictureCache()->ItemBytes(1).constData();
            for (int page = 0; page < pages->GetPageCount(); ++page) {
                const QSize size = pages->GetPageSize(page);
                QImage image(size, QImage::Format_RGB32);
                image.fill(Qt::white);
                plat::TCanvas canvas(&image);
                pages->DrawPage(page, &canvas, 1, 1, 0, 0);
                canvas.ReleaseDevice();
                previewed.push_back(darkMiddles(image, shown.boxes[size_t(page)]));
            }
            onModal([](QDialog&) { return int(QDialog::Accepted); });
            ui.AnswerFile({pdf});
            QTest::mouseClick(form->Button(QStringLiteral("PdfB")), Qt::LeftButton);
            if (printing) {
                onModal([](QDialog&) { return int(QDialog::Accepted); });
                QTest::mouseClick(form->Button(QStringLiteral("PrintB")), Qt::LeftButton);
            }
            saveAndOpen(*form, zp3);
            opened = pictureLabels(*d->zdReport1);
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    ASSERT_EQ(shown.boxes.size(), 2u);
    EXPECT_EQ(shown.objects, kRecords);
    EXPECT_EQ(shown.buffers, std::set<const void*>{cached});
    EXPECT_EQ(previewed, (std::vector<int>{21, 21}));
    EXPECT_EQ(opened.objects, kRecords);
    EXPECT_EQ(opened.buffers.size(), 1u);
    EXPECT_EQ(cachedPictures(zp3), QList<QByteArray>{picture});

    ASSERT_TRUE(QFileInfo::exists(pdf));
    for (int page = 0; page < 2; ++page)
        EXPECT_EQ(darkMiddles(outputs::rasterised(pdf, 96, page + 1), shown.boxes[size_t(page)]), 21)
            << "page " << page + 1 << " of the PDF";
    if (printing) {
        const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
        ASSERT_EQ(jobs.size(), 1);
        for (int page = 0; page < 2; ++page)
            EXPECT_EQ(darkMiddles(outputs::rasterised(jobs[0].dataFile, 96, page + 1), shown.boxes[size_t(page)]), 21)
                << "page " << page + 1 << " printed";
    }
}

// A page scanned at 600 dpi (5900 x 5800, 24 bits: 98 MB), read by
// FileLink on every label, fits the reader: every label shows it in the
// preview, the PDF the preview exports and the printout, and nothing is
// said.
TEST_F(ReportListPictures, AScannedPageByFileLinkShowsOnEveryOutput)
{
    const bool printing = startPrinting();
    constexpr int kRecords = 3;
    newFile();
    addRecords(kRecords);
    const QString scan = dir.filePath(QStringLiteral("sken.bmp"));
    ASSERT_TRUE(writeAll(scan, testpictures::squareBmp(5900, 5800, 24)));
    writeLabels({}, scan);
    const QString pdf = dir.filePath(QStringLiteral("sken.pdf"));
    PictureLabels shown;
    int previewed = -1;
    {
        auto d = list();
        onModal([&](QDialog& dialog) {
            TzdPreviewForm* form = preparedPreview(dialog, *d->zdReport1);
            if (!form)
                return int(QDialog::Rejected);
            shown = pictureLabels(*d->zdReport1);
            TzdCustomPreviewPages* pages = d->zdReport1->ActivePreviewPages();
            QImage image(pages->GetPageSize(0), QImage::Format_RGB32);
            image.fill(Qt::white);
            plat::TCanvas canvas(&image);
            pages->DrawPage(0, &canvas, 1, 1, 0, 0);
            canvas.ReleaseDevice();
            previewed = darkMiddles(image, shown.boxes.at(0));
            onModal([](QDialog&) { return int(QDialog::Accepted); });
            ui.AnswerFile({pdf});
            QTest::mouseClick(form->Button(QStringLiteral("PdfB")), Qt::LeftButton);
            if (printing) {
                onModal([](QDialog&) { return int(QDialog::Accepted); });
                QTest::mouseClick(form->Button(QStringLiteral("PrintB")), Qt::LeftButton);
            }
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    ASSERT_EQ(shown.boxes.size(), 1u);
    EXPECT_EQ(previewed, kRecords);
    EXPECT_EQ(darkMiddles(outputs::rasterised(pdf, 96, 1), shown.boxes[0]), kRecords) << "the PDF";
    if (printing) {
        const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
        ASSERT_EQ(jobs.size(), 1);
        EXPECT_EQ(darkMiddles(outputs::rasterised(jobs[0].dataFile, 96, 1), shown.boxes[0]), kRecords) << "printed";
    }
}

// The labels read a picture beyond the reader's limit from a file; the user
// presses Cancel in the preview while the first is decoded. The decoding
// stops there, the label shows no picture rather than half of one or
// another label's, nothing is said, and the preview shows what was made.
TEST_F(ReportListPictures, CancelInThePreviewStopsALongPictureDecoding)
{
    const QByteArray picture = testpictures::squarePng(testpictures::kBeyondTheReadersLimit);
    const QString file = dir.filePath(QStringLiteral("velky.png"));
    ASSERT_TRUE(writeAll(file, picture));
    writeLabels(picture, file);
    newFile();
    addRecords(3);
    const int live = plat::LiveDecodingCount();
    quint64 decoded = 0;
    bool cancelled = false;
    auto d = list();
    onModal([&](QDialog& dialog) {
        auto* form = dialog.findChild<TzdPreviewForm*>();
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        // Events run during the decoding only when it lets them: the first
        // that sees a decoding begun presses Cancel.
        QTimer user;
        user.setInterval(0);
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (!cancelled && pngDecodings() > decoded) {
                cancelled = true;
                QTest::mouseClick(form->Button(QStringLiteral("CancelB")), Qt::LeftButton);
            }
        });
        user.start();
        EXPECT_TRUE(test::eventsUntil([&] { return cancelled && !d->zdReport1->EngineRunning(); }));
        user.stop();
        EXPECT_TRUE(dialog.isVisible());
        const Shown labels = shown(*d->zdReport1, picture);
        EXPECT_EQ(labels.objects, 1);
        EXPECT_EQ(labels.holding, 0);
        EXPECT_EQ(labels.drawn, 0);
        // The decoding stopped: nothing it read is kept.
        EXPECT_EQ(plat::LiveDecodingCount(), live);
        QTest::mouseClick(form->Button(QStringLiteral("CancelB")), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        return int(QDialog::Rejected);
    });
    decoded = pngDecodings();
    QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(pngDecodings() - decoded, 1u);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
}

namespace {

// The number a numbered picture shows where it is drawn into Box of Image
// (at the top left of the box, in proportion, as Width x Height); -1 when
// its red edges are not where they belong.
int numberShown(const QImage& Image, const QRectF& Box, int Width, int Height)
{
    const double scale = std::min(Box.width() / Width, Box.height() / Height);
    const double column = Width * scale / testpictures::kNumberedColumns;
    const int y = int(Box.top() + Height * scale / 2);
    const auto at = [&](int c) { return Image.pixel(int(Box.left() + (c + 0.5) * column), y); };
    for (const int edge : {0, testpictures::kNumberedColumns - 1}) {
        const QRgb red = at(edge);
        if (qRed(red) < 160 || qGreen(red) > 96 || qBlue(red) > 96)
            return -1;
    }
    int number = 0;
    for (int c = 1; c <= 8; ++c) {
        const int grey = qGray(at(c));
        if (grey > 64 && grey < 192)
            return -1;
        number = number * 2 + (grey <= 64 ? 1 : 0);
    }
    return number;
}

} // namespace

// Every label reads a picture of its own (the record's photo, named by
// FileLink from its code). Previewed from the list and exported to PDF from
// the preview, the run holds the pixels of a few pictures at a time, not
// of every picture it met; the PDF holds each record's picture, in the
// order of the labels; the preview shows each page's own pictures paging
// forth and back, and so does the printout; and the pixels go when the
// list closes.
TEST_F(ReportListPictures, PicturesOfTheirOwnOnManyLabelsAreDecodedAFewAtATime)
{
    const bool printing = startPrinting();
    constexpr int kRecords = 63; // three pages of 21 labels
    constexpr int kWidth = 400, kHeight = 100;
    const QString folder = dir.filePath(QStringLiteral("fotky"));
    ASSERT_TRUE(QDir().mkpath(folder));
    newFile();
    QList<QByteArray> photos;
    qint64 photoBytes = 0;
    for (int i = 1; i <= kRecords; ++i) {
        const QString code = QStringLiteral("F%1").arg(100 + i);
        photos << testpictures::numberedJpeg(kWidth, kHeight, i);
        photoBytes += photos.back().size();
        ASSERT_TRUE(writeAll(folder + u'/' + code + QStringLiteral(".jpg"), photos.back()));
        addRecord(code);
    }
    const QString zp3 = dir.filePath(QStringLiteral("fotky.zp3"));
    // The labels of the pages (rebuilt as they are walked) whose photo's
    // bytes are the cache's own buffer of that photo, and the bytes the
    // cache holds.
    const auto heldOnce = [](TzdReport& Report) {
        std::pair<int, qint64> held{0, -1};
        auto* store = dynamic_cast<TzdPreviewPages*>(Report.ActivePreviewPages());
        if (!store)
            return held;
        for (int i = 0; i < store->GetPageCount(); ++i)
            for (TzdComponent* c : store->GetPage(i)->AllObjects())
                if (auto* p = dynamic_cast<TzdPictureView*>(c); p && p->Picture()->Graphic()
                    && p->Picture()->Graphic()->SaveToBytes().constData()
                           == store->PictureCache()->ItemBytes(p->ImageIndex).constData())
                    ++held.first;
        held.second = store->PictureCache()->Bytes();
        return held;
    };
    std::pair<int, qint64> prepared, opened;
    // Over the empty fields' lines, wide enough to read in the preview.
    writeLabels({}, folder + QStringLiteral("/[zdDBDataset1.\"kod\"].jpg"), false, QRect(10, 84, 218, 54));
    const QString pdf = dir.filePath(QStringLiteral("fotky.pdf"));
    // Held at once, preparing, exporting, paging and printing: those the
    // pages' budget keeps, those the PDF's image workers draw, the one the
    // template's picture object holds and the one being drawn.
    const int bound = TzdPictureCache::kKeptDecodings + QThread::idealThreadCount() + 2;
    ASSERT_LT(bound, kRecords / 2);
    const int live = plat::LiveDecodingCount();
    int peak = 0, keptAfterExport = 0;
    // Where each page's pictures lie on the page, in report pixels.
    std::vector<std::vector<QRectF>> boxes;
    {
        auto d = list();
        onModal([&](QDialog& dialog) {
            TzdPreviewForm* form = preparedPreview(dialog, *d->zdReport1);
            if (!form)
                return int(QDialog::Rejected);
            prepared = heldOnce(*d->zdReport1);
            onModal([](QDialog&) { return int(QDialog::Accepted); });
            ui.AnswerFile({pdf});
            QTest::mouseClick(form->Button(QStringLiteral("PdfB")), Qt::LeftButton);
            keptAfterExport = plat::LiveDecodingCount();
            // Paged forth and back at zoom 1, the whole page in sight.
            dialog.resize(1000, 1500);
            form->Preview()->SetZoom(1);
            TzdCustomPreviewPages* pages = d->zdReport1->ActivePreviewPages();
            EXPECT_EQ(pages->GetPageCount(), 3);
            TzdPreviewWorkspace* area = form->Preview()->Workspace();
            for (const int page : {0, 1, 2, 1, 0, 2}) {
                for (int clicks = 0; clicks < 3 && form->Preview()->PageNo() != page + 1; ++clicks)
                    QTest::mouseClick(form->Button(form->Preview()->PageNo() < page + 1 ? QStringLiteral("NextB")
                                                                                       : QStringLiteral("PriorB")),
                                      Qt::LeftButton);
                EXPECT_EQ(form->Preview()->PageNo(), page + 1) << "not paged";
                if (form->Preview()->PageNo() != page + 1)
                    continue;
                QCoreApplication::processEvents();
                const QImage shot = area->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
                const plat::TRect r = area->PageBounds(page);
                const QPointF origin(r.Left - area->HorzPosition(), r.Top - area->VertPosition());
                TzdReportPage* prepared = pages->GetPage(page);
                boxes.resize(3);
                boxes[size_t(page)].clear();
                for (TzdComponent* c : prepared->AllObjects())
                    if (auto* p = dynamic_cast<TzdPictureView*>(c))
                        boxes[size_t(page)].push_back(QRectF(double(prepared->LeftMargin * zd01cm + p->GetAbsLeft()),
                                                             double(prepared->TopMargin * zd01cm + p->GetAbsTop()),
                                                             double(p->Width()), double(p->Height())));
                std::vector<int> numbers;
                for (const QRectF& box : boxes[size_t(page)])
                    numbers.push_back(numberShown(shot, box.translated(origin), kWidth, kHeight));
                std::vector<int> expected(21);
                std::iota(expected.begin(), expected.end(), page * 21 + 1);
                EXPECT_EQ(numbers, expected) << "page " << page + 1 << " in the preview";
            }
            if (printing) {
                onModal([](QDialog&) { return int(QDialog::Accepted); });
                QTest::mouseClick(form->Button(QStringLiteral("PrintB")), Qt::LeftButton);
            }
            peak = plat::PeakLiveDecodingCount();
            // Saved as a prepared report and opened there again.
            saveAndOpen(*form, zp3);
            opened = heldOnce(*d->zdReport1);
            return int(QDialog::Rejected);
        });
        plat::ResetPeakLiveDecodingCount();
        QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    // Each photo's bytes once, shared by the cache and its label, before
    // the prepared report is saved and after it is opened again.
    EXPECT_EQ(prepared, std::make_pair(kRecords, photoBytes));
    EXPECT_EQ(opened, std::make_pair(kRecords, photoBytes));
    EXPECT_EQ(cachedPictures(zp3), photos);
    EXPECT_LE(peak - live, bound);
    EXPECT_LE(keptAfterExport - live, TzdPictureCache::kKeptDecodings + 1);
    EXPECT_EQ(plat::LiveDecodingCount(), live);

    if (printing) {
        const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
        ASSERT_EQ(jobs.size(), 1);
        ASSERT_EQ(boxes.size(), 3u);
        for (int page = 0; page < 3; ++page) {
            const QImage printed = outputs::rasterised(jobs[0].dataFile, 96, page + 1);
            ASSERT_FALSE(printed.isNull());
            std::vector<int> numbers;
            for (const QRectF& box : boxes[size_t(page)])
                numbers.push_back(numberShown(printed, box, kWidth, kHeight));
            std::vector<int> expected(21);
            std::iota(expected.begin(), expected.end(), page * 21 + 1);
            EXPECT_EQ(numbers, expected) << "page " << page + 1 << " printed";
        }
    }

    // Each record's picture in the PDF, in the labels' order.
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString images = dir.filePath(QStringLiteral("obrazky"));
    ASSERT_TRUE(QDir().mkpath(images));
    QProcess pdfimages;
    pdfimages.start(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, images + QStringLiteral("/i")});
    ASSERT_TRUE(pdfimages.waitForFinished(-1));
    ASSERT_EQ(pdfimages.exitCode(), 0) << pdfimages.readAllStandardError().toStdString();
    std::vector<int> numbers;
    for (const QString& name : QDir(images).entryList(QDir::Files, QDir::Name)) {
        const QImage image(images + u'/' + name);
        if (image.size() == QSize(kWidth, kHeight))
            numbers.push_back(numberShown(image.convertToFormat(QImage::Format_RGB32), QRectF(0, 0, kWidth, kHeight),
                                          kWidth, kHeight));
    }
    std::vector<int> expected(kRecords);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(numbers, expected);
}

// Photographs of their own, each of more pixels than the PDF hands to its
// workers at once, are held decoded one at a time on every road: the
// template's object keeps none of them after the run, the preview and the
// export let the one before go as the next is read, and so does the
// prepared report opened again; with the pages' pictures in memory and in
// a file.
TEST_F(ReportListPictures, PhotosOfTheirOwnAreDecodedOneAtATimeOnEveryRoad)
{
    const bool printing = startPrinting();
    constexpr int kRecords = 6;
    // Over 8 MiB of pixels each.
    constexpr int kWidth = 1600, kHeight = 1400;
    const QString folder = dir.filePath(QStringLiteral("fotky"));
    ASSERT_TRUE(QDir().mkpath(folder));
    newFile();
    for (int i = 1; i <= kRecords; ++i) {
        const QString code = QStringLiteral("F%1").arg(100 + i);
        ASSERT_TRUE(writeAll(folder + u'/' + code + QStringLiteral(".jpg"), testpictures::photoJpeg(kWidth, kHeight, i)));
        addRecord(code);
    }
    for (const bool inFile : {false, true}) {
        SCOPED_TRACE(inFile ? "pictures in a file" : "pictures in memory");
        writeLabels({}, folder + QStringLiteral("/[zdDBDataset1.\"kod\"].jpg"), inFile, QRect(10, 84, 218, 54));
        const QString pdf = dir.filePath(QStringLiteral("fotky.pdf"));
        const QString pdfOfOpened = dir.filePath(QStringLiteral("otevrene.pdf"));
        const QString zp3 = dir.filePath(QStringLiteral("fotky.zp3"));
        // The photos' decodings held at most at once on each road (the
        // windows' own pictures are bitmaps).
        const char* const jpeg = "TJPEGImage";
        const int live = plat::LiveDecodingCount(jpeg);
        std::map<std::string, int> most;
        const auto measure = [&](const std::string& road, const std::function<void()>& act) {
            plat::ResetPeakLiveDecodingCount();
            act();
            most[road] = plat::PeakLiveDecodingCount(jpeg) - live;
        };
        int afterRun = -1;
        {
            auto d = list();
            onModal([&](QDialog& dialog) {
                TzdPreviewForm* form = preparedPreview(dialog, *d->zdReport1);
                if (!form)
                    return int(QDialog::Rejected);
                afterRun = plat::LiveDecodingCount(jpeg) - live;
                measure("preview", [&] {
                    form->Preview()->SetZoom(1);
                    dialog.resize(1000, 1500);
                    QCoreApplication::processEvents();
                    form->Preview()->Workspace()->viewport()->grab();
                });
                measure("pdf", [&] {
                    onModal([](QDialog&) { return int(QDialog::Accepted); });
                    ui.AnswerFile({pdf});
                    QTest::mouseClick(form->Button(QStringLiteral("PdfB")), Qt::LeftButton);
                });
                if (printing)
                    measure("print", [&] {
                        onModal([](QDialog&) { return int(QDialog::Accepted); });
                        QTest::mouseClick(form->Button(QStringLiteral("PrintB")), Qt::LeftButton);
                    });
                saveAs(*form, zp3);
                measure("opened", [&] {
                    ui.AnswerFile({zp3});
                    QTest::mouseClick(form->Button(QStringLiteral("OpenB")), Qt::LeftButton);
                    form->Preview()->Workspace()->viewport()->grab();
                });
                measure("pdf of the opened", [&] {
                    onModal([](QDialog&) { return int(QDialog::Accepted); });
                    ui.AnswerFile({pdfOfOpened});
                    QTest::mouseClick(form->Button(QStringLiteral("PdfB")), Qt::LeftButton);
                });
                return int(QDialog::Rejected);
            });
            QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
        }
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
        EXPECT_LE(afterRun, 1);
        std::map<std::string, int> expected{{"preview", 1}, {"pdf", 1}, {"opened", 1}, {"pdf of the opened", 1}};
        if (printing)
            expected["print"] = 1;
        EXPECT_EQ(most, expected);
        EXPECT_EQ(plat::LiveDecodingCount(jpeg), live);
        // Every photo went to both files, each once.
        for (const QString& file : {pdf, pdfOfOpened}) {
            QProcess list;
            list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
            ASSERT_TRUE(list.waitForFinished(-1));
            ASSERT_EQ(list.exitCode(), 0) << list.readAllStandardError().toStdString();
            const QString listed = QString::fromUtf8(list.readAllStandardOutput());
            const QRegularExpression photo(QStringLiteral("\\bimage\\s+%1\\s+%2\\s+rgb\\b").arg(kWidth).arg(kHeight));
            int photos = 0;
            for (auto it = photo.globalMatch(listed); it.hasNext(); it.next())
                ++photos;
            EXPECT_EQ(photos, kRecords) << file.toStdString() << "\n" << listed.toStdString();
        }
    }
}

namespace {

// A photograph of each record, in one format: its picture object on the
// label opaque or transparent (with the PDF's transparency), by its alpha
// channel or a colour key.
struct PhotoCase {
    const char* name;
    const char* kind; // the reader's graphic class
    const char* format; // Qt's writer for the file; "JPEG": the noisy photo
    int width, height, records;
    bool alpha;
    bool transparent;
    plat::TColor key;
    bool alsoInFile; // also with the prepared pages' pictures in a file
};

QByteArray photoFile(const PhotoCase& Case, int Number)
{
    if (QByteArray(Case.format) == "JPEG")
        return testpictures::photoJpeg(Case.width, Case.height, Number);
    const QByteArray bytes =
        testpictures::encodedImage(testpictures::numberedImage(Case.width, Case.height, Number, Case.alpha), Case.format);
    EXPECT_FALSE(bytes.isEmpty());
    return bytes;
}

// Photographs of their own, opaque or transparent, each of more pixels than
// the PDF hands to its workers at once: the run, the preview, the PDF (with
// transparency where the object is transparent), the printout, the
// prepared report saved, opened again and exported hold them decoded a few
// at a time (one beside the one being drawn at most), not one for each
// label of a page; every photo reaches both PDFs; their pixels go when the
// list closes.
class PhotoRoads : public ReportListPictures {
protected:
    // Printed: the first cases of each reader that are printed too.
    void photosOnEveryRoad(std::initializer_list<PhotoCase> cases, int printed = 1000);
};

class ReportListBmpPhotos : public PhotoRoads {};
class ReportListTransparentPhotos : public PhotoRoads {};
class ReportListPhotoFormats : public PhotoRoads {};

} // namespace

// Each record its own 24-bit BMP of 2000 x 1500 (8.6 MB), with the pages'
// pictures in memory and in a file.
TEST_F(ReportListBmpPhotos, BmpPhotosOfTheirOwnAreDecodedOneAtATimeOnEveryRoad)
{
    photosOnEveryRoad({{"BMP 24-bit", "TBitmap", "BMP", 2000, 1500, 6, false, false, plat::clWhite, true}});
}

// A page of 21 labels, each with a PNG of its own of 3000 x 2000 with an
// alpha channel, on an object drawn transparent (the PDF with transparency).
// Not printed here, for its cost: the formats below print a transparent PNG.
TEST_F(ReportListTransparentPhotos, TransparentPngPhotosOfAPageAreDecodedOneAtATimeOnEveryRoad)
{
    photosOnEveryRoad({{"PNG with alpha, transparent", "TPngImage", "PNG", 3000, 2000, 21, true, true, plat::clWhite,
                        false}},
                      0);
}

// The other formats, opaque and transparent by their alpha channel or by a
// colour key (the first of each reader printed).
TEST_F(ReportListPhotoFormats, PhotosOfEveryFormatAreDecodedOneAtATimeOnEveryRoad)
{
    photosOnEveryRoad({{"PNG with alpha, transparent", "TPngImage", "PNG", 1600, 1400, 3, true, true, plat::clWhite,
                        false},
                       {"PNG", "TPngImage", "PNG", 1600, 1400, 3, false, false, plat::clWhite, false},
                       {"PNG with alpha, its own", "TPngImage", "PNG", 1600, 1400, 3, true, true, plat::clNone, false},
                       {"BMP 32-bit with alpha, its own", "TBitmap", "BMP", 1600, 1400, 3, true, true, plat::clNone,
                        false},
                       {"BMP 24-bit, colour key", "TBitmap", "BMP", 1600, 1400, 3, false, true, plat::clWhite, false},
                       {"JPEG, colour key", "TJPEGImage", "JPEG", 1600, 1400, 3, false, true, plat::clWhite, false}},
                      1);
}

void PhotoRoads::photosOnEveryRoad(std::initializer_list<PhotoCase> cases, int printed)
{
    const bool printing = startPrinting();
    std::map<std::string, int> printedOf; // by reader
    int number = 0;
    for (const PhotoCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool print = printing && printedOf[c.kind]++ < printed;
        // Files of their own: none is asked to be written over.
        ++number;
        const QString folder = dir.filePath(QStringLiteral("fotky%1").arg(number));
        ASSERT_TRUE(QDir().mkpath(folder));
        newFile(QStringLiteral("data%1.xml").arg(number).toLatin1().constData());
        for (int i = 1; i <= c.records; ++i) {
            const QString code = QStringLiteral("F%1").arg(100 + i);
            ASSERT_TRUE(writeAll(folder + u'/' + code + QStringLiteral(".obr"), photoFile(c, i)));
            addRecord(code);
        }
        for (const bool inFile : {false, true}) {
            if (inFile && !c.alsoInFile)
                continue;
            SCOPED_TRACE(inFile ? "pictures in a file" : "pictures in memory");
            writeLabels({}, folder + QStringLiteral("/[zdDBDataset1.\"kod\"].obr"), inFile, QRect(10, 84, 218, 54));
            ASSERT_NO_FATAL_FAILURE(setLabelsPictureTransparency(c.transparent, c.key));
            const QString name = QStringLiteral("%1-%2").arg(number).arg(int(inFile));
            const QString pdf = dir.filePath(QStringLiteral("fotky%1.pdf").arg(name));
            const QString pdfOfOpened = dir.filePath(QStringLiteral("otevrene%1.pdf").arg(name));
            const QString zp3 = dir.filePath(QStringLiteral("fotky%1.zp3").arg(name));
            const int live = plat::LiveDecodingCount(c.kind);
            std::map<std::string, int> most;
            const auto measure = [&](const std::string& road, const std::function<void()>& act) {
                plat::ResetPeakLiveDecodingCount();
                act();
                most[road] = plat::PeakLiveDecodingCount(c.kind) - live;
            };
            // The PDF dialog exports with transparency where the object is
            // transparent.
            const auto exportPdf = [&](TzdPreviewForm& form, const QString& file) {
                onModal([&](QDialog& options) {
                    auto* transparency = options.findChild<QCheckBox*>(QStringLiteral("TransparentCB"));
                    EXPECT_NE(transparency, nullptr);
                    if (transparency)
                        transparency->setChecked(c.transparent);
                    // A dialog's button pictures are bitmaps too, decoded
                    // while it opens: the photos are counted from here.
                    plat::ResetPeakLiveDecodingCount();
                    return int(QDialog::Accepted);
                });
                ui.AnswerFile({file});
                QTest::mouseClick(form.Button(QStringLiteral("PdfB")), Qt::LeftButton);
            };
            int afterRun = -1;
            {
                auto d = list();
                onModal([&](QDialog& dialog) {
                    TzdPreviewForm* form = preparedPreview(dialog, *d->zdReport1);
                    most["prepare"] = plat::PeakLiveDecodingCount(c.kind) - live;
                    if (!form)
                        return int(QDialog::Rejected);
                    afterRun = plat::LiveDecodingCount(c.kind) - live;
                    measure("preview", [&] {
                        form->Preview()->SetZoom(1);
                        dialog.resize(1000, 1500);
                        QCoreApplication::processEvents();
                        form->Preview()->Workspace()->viewport()->grab();
                    });
                    measure("pdf", [&] { exportPdf(*form, pdf); });
                    if (print)
                        measure("print", [&] {
                            onModal([](QDialog&) {
                                plat::ResetPeakLiveDecodingCount();
                                return int(QDialog::Accepted);
                            });
                            QTest::mouseClick(form->Button(QStringLiteral("PrintB")), Qt::LeftButton);
                        });
                    measure("save", [&] {
                        saveAs(*form, zp3);
                    });
                    measure("opened", [&] {
                        ui.AnswerFile({zp3});
                        QTest::mouseClick(form->Button(QStringLiteral("OpenB")), Qt::LeftButton);
                        form->Preview()->Workspace()->viewport()->grab();
                    });
                    measure("pdf of the opened", [&] { exportPdf(*form, pdfOfOpened); });
                    return int(QDialog::Rejected);
                });
                plat::ResetPeakLiveDecodingCount();
                QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
            }
            EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
            EXPECT_LE(afterRun, 1);
            // The one being read beside the one the preview showed last.
            EXPECT_LE(most["prepare"], 2);
            most.erase("prepare");
            EXPECT_EQ(most.size(), print ? 6u : 5u);
            for (const auto& [road, count] : most)
                EXPECT_LE(count, 1) << "photos held decoded at once: " << road;
            EXPECT_EQ(plat::LiveDecodingCount(c.kind), live);
            // Every photo went to both files, each once.
            const QSize image = c.transparent ? QSize(218, 54) : QSize(c.width, c.height);
            for (const QString& file : {pdf, pdfOfOpened}) {
                QProcess list;
                list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
                ASSERT_TRUE(list.waitForFinished(-1));
                ASSERT_EQ(list.exitCode(), 0) << list.readAllStandardError().toStdString();
                const QString listed = QString::fromUtf8(list.readAllStandardOutput());
                const QRegularExpression photo(
                    QStringLiteral("\\bimage\\s+%1\\s+%2\\s+rgb\\b").arg(image.width()).arg(image.height()));
                int photos = 0;
                for (auto it = photo.globalMatch(listed); it.hasNext(); it.next())
                    ++photos;
                EXPECT_EQ(photos, c.records) << file.toStdString() << "\n" << listed.toStdString();
            }
        }
    }
}

namespace {

// The first prepared page drawn as the preview draws it, handed to Visit
// with each picture object and its box on the page; false when no page was
// prepared.
bool eachPictureOnThePreviewedPage(TzdReport& Report,
                                   const std::function<void(const QImage&, TzdPictureView&, const QRectF&)>& Visit)
{
    TzdCustomPreviewPages* pages = Report.ActivePreviewPages();
    if (!pages || pages->GetPageCount() == 0)
        return false;
    TzdReportPage* page = pages->GetPage(0);
    QImage image(pages->GetPageSize(0), QImage::Format_RGB32);
    image.fill(Qt::white);
    plat::TCanvas canvas(&image);
    pages->DrawPage(0, &canvas, 1, 1, 0, 0);
    canvas.ReleaseDevice();
    for (TzdComponent* c : page->AllObjects())
        if (auto* p = dynamic_cast<TzdPictureView*>(c))
            Visit(image, *p,
                  QRectF(double(page->LeftMargin * zd01cm + p->GetAbsLeft()),
                         double(page->TopMargin * zd01cm + p->GetAbsTop()), double(p->Width()), double(p->Height())));
    return true;
}

// The colour in the middle of Box on Image: 'k' black, 'r' red, 'w' white,
// '?' anything else.
char middleColour(const QImage& Image, const QRectF& Box)
{
    const QPoint m = Box.center().toPoint();
    if (!Image.rect().contains(m))
        return '?';
    const QRgb c = Image.pixel(m);
    if (qRed(c) < 64 && qGreen(c) < 64 && qBlue(c) < 64)
        return 'k';
    if (qRed(c) > 160 && qGreen(c) < 96 && qBlue(c) < 96)
        return 'r';
    if (qGray(c) > 200)
        return 'w';
    return '?';
}

QByteArray redPng(int Side)
{
    QImage image(Side, Side, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Two labels' pictures show the same bytes (the template holds them in
// both); the script loads another picture into one of them on every second
// label and the first picture again on the others. The other picture keeps
// its own on every label, and each label shows what the script gave it: in
// the preview, in its PDF, and in the prepared report saved and opened
// again, which saved once more holds the same pictures.
TEST_F(ReportListPictures, AScriptChangingOneOfTwoSharedPicturesLeavesTheOtherItsOwn)
{
    constexpr int kRecords = 6;
    const QByteArray square = testpictures::squarePng(300);
    const QByteArray red = redPng(300);
    const QString redFile = dir.filePath(QStringLiteral("cerveny.png"));
    const QString squareFile = dir.filePath(QStringLiteral("ctverec.png"));
    ASSERT_TRUE(writeAll(redFile, red));
    ASSERT_TRUE(writeAll(squareFile, square));
    newFile();
    addRecords(kRecords);
    writeLabels(square);
    {
        plat::TComponent host(nullptr);
        auto* adapter = new TzdDBDataset(&host);
        adapter->SetName(QStringLiteral("zdDBDataset1"));
        TzdReport r(&host);
        ASSERT_TRUE(r.LoadFromFile(dir.filePath(QStringLiteral("Ses/stitky.zd3"))));
        auto* band = dynamic_cast<TzdBand*>(r.FindObject(QStringLiteral("MasterData1")));
        ASSERT_NE(band, nullptr);
        auto* other = new TzdPictureView(band);
        other->SetParent(band);
        other->SetName(QStringLiteral("Obrazek2"));
        other->SetBounds(10, 84, 40, 40);
        other->Picture()->LoadFromBytes(square);
        other->OnBeforePrint = QStringLiteral("Obrazek2OnBeforePrint");
        r.ScriptText()->SetText(QStringLiteral("var n: Integer;\n"
                                               "procedure Obrazek2OnBeforePrint(Sender: TzdComponent);\n"
                                               "begin\n"
                                               "  n := n + 1;\n"
                                               "  if n mod 2 = 0 then\n"
                                               "    Obrazek2.Picture.LoadFromFile('%1')\n"
                                               "  else\n"
                                               "    Obrazek2.Picture.LoadFromFile('%2');\n"
                                               "end;\n"
                                               "begin\n"
                                               "  n := 0;\n"
                                               "end.")
                                    .arg(redFile, squareFile));
        r.SaveToFile(dir.filePath(QStringLiteral("Ses/stitky.zd3")));
    }
    const QString pdf = dir.filePath(QStringLiteral("dva.pdf"));
    const QString zp3 = dir.filePath(QStringLiteral("dva.zp3"));
    const QString again = dir.filePath(QStringLiteral("dva2.zp3"));
    // Each label's pictures' middles, by the objects' names, as the page
    // drawn as the preview draws it shows them.
    const auto colours = [](TzdReport& Report, std::vector<QRectF>* Boxes) {
        std::map<QString, std::string> seen;
        eachPictureOnThePreviewedPage(Report, [&](const QImage& image, TzdPictureView& p, const QRectF& box) {
            if (Boxes)
                Boxes->push_back(box);
            seen[p.Name()] += middleColour(image, box);
        });
        return seen;
    };
    const std::map<QString, std::string> expected{{QStringLiteral("Obrazek"), "kkkkkk"},
                                                  {QStringLiteral("Obrazek2"), "krkrkr"}};
    std::map<QString, std::string> previewed, opened, openedTwice;
    std::vector<QRectF> boxes;
    {
        auto d = list();
        onModal([&](QDialog& dialog) {
            TzdPreviewForm* form = preparedPreview(dialog, *d->zdReport1);
            if (!form)
                return int(QDialog::Rejected);
            previewed = colours(*d->zdReport1, &boxes);
            onModal([](QDialog&) { return int(QDialog::Accepted); });
            ui.AnswerFile({pdf});
            QTest::mouseClick(form->Button(QStringLiteral("PdfB")), Qt::LeftButton);
            saveAndOpen(*form, zp3);
            opened = colours(*d->zdReport1, nullptr);
            saveAndOpen(*form, again);
            openedTwice = colours(*d->zdReport1, nullptr);
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_EQ(previewed, expected);
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(openedTwice, expected);
    EXPECT_EQ(cachedPictures(again), cachedPictures(zp3));
    EXPECT_EQ(readAll(again), readAll(zp3));
    const QList<QByteArray> saved = cachedPictures(zp3);
    const QSet<QByteArray> kinds(saved.begin(), saved.end());
    EXPECT_EQ(kinds, (QSet<QByteArray>{square, red}));

    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QImage page = outputs::rasterised(pdf, 96, 1);
    std::string inPdf;
    for (const QRectF& box : boxes)
        inPdf += middleColour(page, box);
    // The boxes go label by label, each label's two pictures in the
    // template's order.
    std::string expectedPdf;
    for (int i = 0; i < kRecords; ++i)
        expectedPdf += i % 2 == 0 ? "kk" : "kr";
    EXPECT_EQ(inPdf, expectedPdf);
}

// The page settings of the preview ("Vzhled stránky", OK) write the shown
// page anew: its labels go on showing the picture, from the cache's one
// buffer as before, and the prepared report saved then holds the picture
// once, in its picture cache, not once more on every label of that page.
TEST_F(ReportListPictures, APageWrittenAnewByThePageSettingsKeepsItsPicturesInTheCache)
{
    constexpr int kRecords = 6;
    const QByteArray picture = testpictures::squarePng(300);
    newFile();
    addRecords(kRecords);
    writeLabels(picture);
    const QString zp3 = dir.filePath(QStringLiteral("nastaveni.zp3"));
    Shown before, after, opened;
    std::set<const void*> cached;
    {
        auto d = list();
        onModal([&](QDialog& dialog) {
            TzdPreviewForm* form = preparedPreview(dialog, *d->zdReport1);
            if (!form)
                return int(QDialog::Rejected);
            before = shown(*d->zdReport1, picture);
            bool settingsShown = false;
            onModal([&](QDialog& settings) {
                auto* page = dynamic_cast<TzdPageSettingsForm*>(&settings);
                EXPECT_NE(page, nullptr);
                if (!page)
                    return int(QDialog::Rejected);
                settingsShown = true;
                QTest::mouseClick(page->OKB, Qt::LeftButton);
                return page->result();
            });
            QTest::mouseClick(form->Button(QStringLiteral("PageSettingsB")), Qt::LeftButton);
            EXPECT_TRUE(settingsShown);
            after = shown(*d->zdReport1, picture);
            if (auto* store = dynamic_cast<TzdPreviewPages*>(d->zdReport1->ActivePreviewPages()))
                for (int i = 1; i <= store->PictureCache()->Count(); ++i)
                    cached.insert(store->PictureCache()->ItemBytes(i).constData());
            saveAndOpen(*form, zp3);
            opened = shown(*d->zdReport1, picture);
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_EQ(before.drawn, kRecords);
    EXPECT_EQ(before.buffers.size(), 1u);
    EXPECT_EQ(after.holding, kRecords);
    EXPECT_EQ(after.drawn, kRecords);
    EXPECT_EQ(after.buffers, cached);
    EXPECT_EQ(opened.drawn, kRecords);
    EXPECT_EQ(opened.buffers.size(), 1u);
    // The picture's bytes, in hex, once in the file.
    const QByteArray file = readAll(zp3);
    const QByteArray middle = picture.mid(picture.size() / 2, 24).toHex();
    EXPECT_EQ(file.count(middle.toUpper()) + file.count(middle), 1);
}

// A prepared report with a shared picture opened in the preview, then
// another that breaks off inside its pictures: the preview says so and
// goes on showing the first, every label with its picture; with the
// pages' pictures in memory and in a file.
TEST_F(ReportListPictures, AReportThatFailsToOpenLeavesTheShownPicturesAsTheyWere)
{
    constexpr int kRecords = 6;
    const QByteArray picture = testpictures::squarePng(300);
    newFile();
    addRecords(kRecords);
    for (const bool inFile : {false, true}) {
        SCOPED_TRACE(inFile ? "pictures in a file" : "pictures in memory");
        writeLabels(picture, {}, inFile);
        const QString zp3 = dir.filePath(QStringLiteral("dobry.zp3"));
        const QString broken = dir.filePath(QStringLiteral("poskozeny.zp3"));
        Shown opened, after;
        {
            auto d = list();
            onModal([&](QDialog& dialog) {
                TzdPreviewForm* form = preparedPreview(dialog, *d->zdReport1);
                if (!form)
                    return int(QDialog::Rejected);
                saveAs(*form, zp3);
                const QByteArray whole = readAll(zp3);
                const qsizetype cut = whole.indexOf("<picturecache");
                EXPECT_GT(cut, 0);
                EXPECT_TRUE(writeAll(broken, whole.left(cut + (whole.size() - cut) / 2)));
                ui.AnswerFile({zp3});
                QTest::mouseClick(form->Button(QStringLiteral("OpenB")), Qt::LeftButton);
                opened = shown(*d->zdReport1, picture);
                ok();
                ui.AnswerFile({broken});
                QTest::mouseClick(form->Button(QStringLiteral("OpenB")), Qt::LeftButton);
                after = shown(*d->zdReport1, picture);
                return int(QDialog::Rejected);
            });
            QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
        }
        EXPECT_EQ(opened.drawn, kRecords);
        EXPECT_EQ(after.objects, kRecords);
        EXPECT_EQ(after.holding, kRecords);
        EXPECT_EQ(after.drawn, kRecords);
        EXPECT_EQ(after.buffers, opened.buffers);
        EXPECT_EQ(messages().size(), inFile ? 2 : 1);
    }
}

// One picture held in the template on every label (a logo) beside a photo
// of each label's own (FileLink by the record's code), two pages of them.
// Previewed, exported to PDF and printed, then saved as a prepared report,
// opened again and shown (also after the page settings write a page anew),
// exported and printed once more: every label
// shows the logo and its own photo on every output, and the logo is read
// a few times on each road, not again for every label its photo follows.
TEST_F(ReportListPictures, ALogoBesidePhotosOfTheirOwnIsNotReadAgainForEveryLabel)
{
    const bool printing = startPrinting();
    constexpr int kRecords = 42; // two pages of 21 labels
    constexpr int kWidth = 400, kHeight = 100;
    const QByteArray logo = testpictures::squarePng(300);
    const QString folder = dir.filePath(QStringLiteral("fotky"));
    ASSERT_TRUE(QDir().mkpath(folder));
    newFile();
    for (int i = 1; i <= kRecords; ++i) {
        const QString code = QStringLiteral("F%1").arg(100 + i);
        ASSERT_TRUE(
            writeAll(folder + u'/' + code + QStringLiteral(".jpg"), testpictures::numberedJpeg(kWidth, kHeight, i)));
        addRecord(code);
    }
    writeLabels({}, folder + QStringLiteral("/[zdDBDataset1.\"kod\"].jpg"), false, QRect(10, 84, 170, 54));
    {
        plat::TComponent host(nullptr);
        auto* adapter = new TzdDBDataset(&host);
        adapter->SetName(QStringLiteral("zdDBDataset1"));
        TzdReport r(&host);
        ASSERT_TRUE(r.LoadFromFile(dir.filePath(QStringLiteral("Ses/stitky.zd3"))));
        auto* band = dynamic_cast<TzdBand*>(r.FindObject(QStringLiteral("MasterData1")));
        ASSERT_NE(band, nullptr);
        auto* other = new TzdPictureView(band);
        other->SetParent(band);
        other->SetName(QStringLiteral("Logo"));
        other->SetBounds(190, 84, 40, 40);
        other->Picture()->LoadFromBytes(logo);
        r.SaveToFile(dir.filePath(QStringLiteral("Ses/stitky.zd3")));
    }
    const QString pdf = dir.filePath(QStringLiteral("logo.pdf"));
    const QString pdfOfOpened = dir.filePath(QStringLiteral("otevrene.pdf"));
    const QString zp3 = dir.filePath(QStringLiteral("logo.zp3"));
    // The logo's readings on each road, and the photos held decoded at
    // once there.
    std::map<std::string, quint64> read;
    std::map<std::string, int> photosAtOnce;
    const int photosLive = plat::LiveDecodingCount("TJPEGImage");
    const auto count = [&](const std::string& road, const std::function<void()>& act) {
        const quint64 before = pngDecodings();
        plat::ResetPeakLiveDecodingCount();
        act();
        read[road] = pngDecodings() - before;
        photosAtOnce[road] = plat::PeakLiveDecodingCount("TJPEGImage") - photosLive;
    };
    // Where each page's photos and logos lie (report pixels), and what the
    // preview showed there: the photos' numbers, the logos' middles.
    std::vector<std::vector<QRectF>> photoBoxes(2), logoBoxes(2);
    std::map<std::string, std::vector<int>> numbers;
    std::map<std::string, std::string> middles;
    const auto walk = [&](TzdPreviewForm& form, TzdReport& report, const std::string& road) {
        form.Preview()->SetZoom(1);
        TzdCustomPreviewPages* pages = report.ActivePreviewPages();
        EXPECT_EQ(pages->GetPageCount(), 2);
        TzdPreviewWorkspace* area = form.Preview()->Workspace();
        for (const int page : {0, 1}) {
            for (int clicks = 0; clicks < 3 && form.Preview()->PageNo() != page + 1; ++clicks)
                QTest::mouseClick(form.Button(form.Preview()->PageNo() < page + 1 ? QStringLiteral("NextB")
                                                                                  : QStringLiteral("PriorB")),
                                  Qt::LeftButton);
            EXPECT_EQ(form.Preview()->PageNo(), page + 1) << "not paged";
            QCoreApplication::processEvents();
            const QImage shot = area->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const plat::TRect r = area->PageBounds(page);
            const QPointF origin(r.Left - area->HorzPosition(), r.Top - area->VertPosition());
            TzdReportPage* prepared = pages->GetPage(page);
            photoBoxes[size_t(page)].clear();
            logoBoxes[size_t(page)].clear();
            for (TzdComponent* c : prepared->AllObjects())
                if (auto* p = dynamic_cast<TzdPictureView*>(c)) {
                    const QRectF box(double(prepared->LeftMargin * zd01cm + p->GetAbsLeft()),
                                     double(prepared->TopMargin * zd01cm + p->GetAbsTop()), double(p->Width()),
                                     double(p->Height()));
                    if (p->Name() == QLatin1String("Logo")) {
                        logoBoxes[size_t(page)].push_back(box);
                        middles[road] += middleColour(shot, box.translated(origin));
                    } else {
                        photoBoxes[size_t(page)].push_back(box);
                        numbers[road].push_back(numberShown(shot, box.translated(origin), kWidth, kHeight));
                    }
                }
        }
    };
    {
        auto d = list();
        onModal([&](QDialog& dialog) {
            TzdPreviewForm* form = preparedPreview(dialog, *d->zdReport1);
            if (!form)
                return int(QDialog::Rejected);
            dialog.resize(1000, 1500);
            count("preview", [&] { walk(*form, *d->zdReport1, "preview"); });
            count("pdf", [&] {
                onModal([](QDialog&) { return int(QDialog::Accepted); });
                ui.AnswerFile({pdf});
                QTest::mouseClick(form->Button(QStringLiteral("PdfB")), Qt::LeftButton);
            });
            if (printing)
                count("print", [&] {
                    onModal([](QDialog&) { return int(QDialog::Accepted); });
                    QTest::mouseClick(form->Button(QStringLiteral("PrintB")), Qt::LeftButton);
                });
            saveAs(*form, zp3);
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
    }
    // Opened in the preview of labels without the logo, whose template
    // holds no decoding of it.
    writeLabels({}, folder + QStringLiteral("/[zdDBDataset1.\"kod\"].jpg"), false, QRect(10, 84, 170, 54));
    {
        auto d = list();
        onModal([&](QDialog& dialog) {
            TzdPreviewForm* form = preparedPreview(dialog, *d->zdReport1);
            if (!form)
                return int(QDialog::Rejected);
            dialog.resize(1000, 1500);
            ui.AnswerFile({zp3});
            QTest::mouseClick(form->Button(QStringLiteral("OpenB")), Qt::LeftButton);
            count("opened", [&] { walk(*form, *d->zdReport1, "opened"); });
            // The page settings confirmed write the shown page anew.
            onModal([](QDialog& settings) {
                auto* page = dynamic_cast<TzdPageSettingsForm*>(&settings);
                EXPECT_NE(page, nullptr);
                if (!page)
                    return int(QDialog::Rejected);
                QTest::mouseClick(page->OKB, Qt::LeftButton);
                return page->result();
            });
            QTest::mouseClick(form->Button(QStringLiteral("PageSettingsB")), Qt::LeftButton);
            count("page settings", [&] { walk(*form, *d->zdReport1, "page settings"); });
            count("pdf of the opened", [&] {
                onModal([](QDialog&) { return int(QDialog::Accepted); });
                ui.AnswerFile({pdfOfOpened});
                QTest::mouseClick(form->Button(QStringLiteral("PdfB")), Qt::LeftButton);
            });
            if (printing)
                count("print of the opened", [&] {
                    onModal([](QDialog&) { return int(QDialog::Accepted); });
                    QTest::mouseClick(form->Button(QStringLiteral("PrintB")), Qt::LeftButton);
                });
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    std::vector<int> expectedNumbers(kRecords);
    std::iota(expectedNumbers.begin(), expectedNumbers.end(), 1);
    const std::string allBlack(kRecords, 'k');
    for (const std::string road : {"preview", "opened", "page settings"}) {
        EXPECT_EQ(numbers[road], expectedNumbers) << road;
        EXPECT_EQ(middles[road], allBlack) << road;
    }
    // Read again now and then (a budget let go of it), never for every label.
    for (const auto& [road, times] : read)
        EXPECT_LE(times, 2u) << road;
    // The photos one at a time where the preview draws them (the PDF's
    // workers take small ones several at once).
    EXPECT_EQ(photosAtOnce["preview"], 1);
    EXPECT_EQ(photosAtOnce["opened"], 1);
    EXPECT_EQ(photosAtOnce["page settings"], 1);

    std::vector<std::pair<std::string, QString>> files{{"pdf", pdf}, {"pdf of the opened", pdfOfOpened}};
    if (printing) {
        const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 2);
        ASSERT_EQ(jobs.size(), 2);
        files.emplace_back("print", jobs[0].dataFile);
        files.emplace_back("print of the opened", jobs[1].dataFile);
    }
    for (const auto& [road, file] : files) {
        std::vector<int> shownNumbers;
        std::string shownMiddles;
        for (int page = 0; page < 2; ++page) {
            const QImage image = outputs::rasterised(file, 96, page + 1);
            ASSERT_FALSE(image.isNull()) << road;
            for (const QRectF& box : photoBoxes[size_t(page)])
                shownNumbers.push_back(numberShown(image, box, kWidth, kHeight));
            for (const QRectF& box : logoBoxes[size_t(page)])
                shownMiddles += middleColour(image, box);
        }
        EXPECT_EQ(shownNumbers, expectedNumbers) << road;
        EXPECT_EQ(shownMiddles, allBlack) << road;
    }
}

namespace {

// A bitmap of 32 bits a pixel with alpha, 40 x 40: its top half opaque,
// black on the left and red on the right, its bottom half clear (black of
// no alpha, as painting programs leave it).
// With Clear false, the same of no alpha anywhere (the fourth bytes all
// zero, as many programs write them): all of it opaque.
QByteArray halfClearBitmap(bool Clear = true)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, y >= 20 || !Clear ? qRgba(x < 20 || y >= 20 ? 0 : 255, 0, 0, 0)
                                 : x < 20       ? qRgba(0, 0, 0, 255)
                                                : qRgba(255, 0, 0, 255));
    return testpictures::bitmap32(image, true);
}

} // namespace

// A bitmap with alpha on every label (or with none anywhere), held in the
// template or read by FileLink, its object opaque, transparent by its own
// alpha or by a colour key: the preview, the PDF with transparency (and
// without, where no colour is keyed), the printout and the prepared report
// opened again show its opaque parts, whatever their colour, and the paper
// where it is clear or keyed out.
TEST_F(ReportListPictures, ABitmapWithAlphaShowsItsOpaquePartsOnEveryRoad)
{
    const bool printing = startPrinting();
    constexpr int kRecords = 3;
    newFile();
    addRecords(kRecords);
    struct Case {
        const char* name;
        bool clear; // its bottom half clear, or no alpha anywhere
        bool transparent;
        plat::TColor key;
        const char* shown; // top left, top right, bottom
        bool keyed; // by a colour: the PDF without transparency draws the picture as it is
    };
    const Case cases[] = {{"opaque", true, false, plat::clWhite, "krw", false},
                          {"its own alpha", true, true, plat::clNone, "krw", false},
                          {"red keyed out", true, true, plat::clRed, "kww", true},
                          {"no alpha anywhere", false, false, plat::clWhite, "krk", false},
                          {"no alpha anywhere, red keyed out", false, true, plat::clRed, "kwk", true}};
    for (const bool linked : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (linked ? ", linked" : ", held"));
            const QByteArray bitmap = halfClearBitmap(c.clear);
            const QString file = dir.filePath(QStringLiteral("pulka.bmp"));
            ASSERT_TRUE(writeAll(file, bitmap));
            writeLabels(linked ? QByteArray() : bitmap, linked ? file : QString());
            ASSERT_NO_FATAL_FAILURE(setLabelsPictureTransparency(c.transparent, c.key));
            const auto parts = [](const QImage& Image, const QRectF& Box) {
                const double qw = Box.width() / 4, qh = Box.height() / 4;
                std::string s;
                s += middleColour(Image, QRectF(Box.left() + qw, Box.top() + qh, 0, 0));
                s += middleColour(Image, QRectF(Box.left() + 3 * qw, Box.top() + qh, 0, 0));
                s += middleColour(Image, QRectF(Box.left() + 2 * qw, Box.top() + 3 * qh, 0, 0));
                return s;
            };
            std::vector<QRectF> boxes;
            const auto previewed = [&](TzdReport& Report) {
                std::string seen;
                boxes.clear();
                eachPictureOnThePreviewedPage(Report, [&](const QImage& image, TzdPictureView&, const QRectF& box) {
                    boxes.push_back(box);
                    seen += parts(image, box) + ' ';
                });
                return seen;
            };
            const QString pdf = dir.filePath(QStringLiteral("a.pdf")), pdfClear = dir.filePath(QStringLiteral("b.pdf"));
            const QString zp3 = dir.filePath(QStringLiteral("a.zp3"));
            std::string shownFirst, shownOpened;
            {
                auto d = list();
                onModal([&](QDialog& dialog) {
                    TzdPreviewForm* form = preparedPreview(dialog, *d->zdReport1);
                    if (!form)
                        return int(QDialog::Rejected);
                    shownFirst = previewed(*d->zdReport1);
                    exportPdf(*form, pdf, false);
                    exportPdf(*form, pdfClear, true);
                    if (printing && !linked) {
                        onModal([](QDialog&) { return int(QDialog::Accepted); });
                        QTest::mouseClick(form->Button(QStringLiteral("PrintB")), Qt::LeftButton);
                    }
                    saveAndOpen(*form, zp3);
                    shownOpened = previewed(*d->zdReport1);
                    return int(QDialog::Rejected);
                });
                QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
            }
            EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
            std::string expected;
            for (int i = 0; i < kRecords; ++i)
                expected += std::string(c.shown) + ' ';
            EXPECT_EQ(shownFirst, expected);
            EXPECT_EQ(shownOpened, expected);
            for (const QString& out : {pdf, pdfClear}) {
                if (c.keyed && out == pdf)
                    continue;
                const QImage page = outputs::rasterised(out, 96, 1);
                std::string inPdf;
                for (const QRectF& box : boxes)
                    inPdf += parts(page, box) + ' ';
                EXPECT_EQ(inPdf, expected) << out.toStdString();
            }
            if (printing && !linked) {
                const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
                ASSERT_EQ(jobs.size(), 1);
                const QImage printed = outputs::rasterised(jobs[0].dataFile, 96, 1);
                std::string inPrint;
                for (const QRectF& box : boxes)
                    inPrint += parts(printed, box) + ' ';
                EXPECT_EQ(inPrint, expected) << "printed";
                QDir capture(printtest::SandboxFolder() + QStringLiteral("/capture/ZdA4"));
                for (const QString& f : capture.entryList(QDir::Files))
                    capture.remove(f);
            }
        }
}
