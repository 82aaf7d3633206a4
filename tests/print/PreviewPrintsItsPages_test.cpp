// The preview window prints and exports the pages it shows, as they stand:
// a prepared report opened from a file, not the pages its report's template
// would give, and a page turned in the page settings stays turned. The job
// is captured by the private scheduler and read back with poppler, page by
// page against the file's own rendering.
#include "CapturedPdf.h"
#include "Modal.h"
#include "ScriptedServices.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdEngine.h"
#include "zdExportPDF.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"
#include "zdPreviewPageSettings.h"
#include "zdPreviewPages.h"
#include "zdPrinter.h"
#include "Canvas.h"
#include "zdReportWindows.h"
#include "zdUtils.h"
#include "../EventWait.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

void startUnits()
{
    static const bool once = [] {
        zd::startReportUnit();
        zd::startEngineUnit();
        zd::startPreviewUnit();
        return true;
    }();
    (void)once;
}

// A page of the given paper (portrait sizes) with one band and one memo.
TzdReportPage* addPage(TzdReport& report, int paper, long double width, long double height,
                       plat::TPrinterOrientation orientation = plat::poPortrait)
{
    auto* page = new TzdReportPage(&report);
    page->SetParent(&report);
    page->CreateUniqueName();
    page->SetPaperFormat(paper, width, height);
    page->SetOrientation(orientation);
    auto* band = new TzdMasterData(page);
    band->SetParent(page);
    band->CreateUniqueName();
    band->SetBounds(0, 20, 500, 40);
    auto* memo = new TzdMemoView(band);
    memo->SetParent(band);
    memo->CreateUniqueName();
    memo->SetBounds(10, 5, 400, 30);
    memo->Font()->SetSize(20);
    return page;
}

struct FilePage {
    int paper;
    long double width, height; // millimetres, portrait
    plat::TPrinterOrientation orientation;
    const char* size; // in points, as pdfinfo gives it
};

// A4, a turned A5 and A4 again, each saying "Soubor, strana N".
constexpr FilePage kFilePages[] = {{plat::DMPAPER_A4, 210, 297, plat::poPortrait, "595 x 842"},
                                   {plat::DMPAPER_A5, 148, 210, plat::poLandscape, "595 x 420"},
                                   {plat::DMPAPER_A4, 210, 297, plat::poPortrait, "595 x 842"}};

void writePreparedFile(const QString& file)
{
    TzdReport source;
    TzdPreviewPages pages(&source);
    pages.Initialize();
    for (size_t i = 0; i < std::size(kFilePages); ++i) {
        const FilePage& p = kFilePages[i];
        TzdReportPage* page = addPage(source, p.paper, p.width, p.height, p.orientation);
        pages.RegisterSourcePage(page);
        pages.PageAddMode = pamAppend;
        pages.AddPage(page);
        auto* band = dynamic_cast<TzdBand*>(page->Children().front());
        dynamic_cast<TzdMemoView*>(band->Children().front())->SetText(QStringLiteral("Soubor, strana %1").arg(i + 1));
        pages.AddObject(band);
    }
    pages.FinishPreparing();
    pages.SaveToFile(file);
}

// The shown report: its template gives one page that says "Šablona", or
// with labels, that many labels of 150 × 60 mm, one a page, saying
// "Štítek N".
struct ShownReport {
    // The units start before the report exists: it makes its engine then.
    struct Start {
        Start() { startUnits(); }
    } start;
    TzdReport report;
    QPointer<TzdPreviewForm> form;
    int pages = 1;

    explicit ShownReport(int labels = 0)
    {
        TzdReportPage* page =
            labels > 0 ? addPage(report, plat::DMPAPER_USER, 150, 60) : addPage(report, plat::DMPAPER_A4, 210, 297);
        auto* band = dynamic_cast<TzdDataBand*>(page->Children().front());
        band->SetRowCount(std::max(1, labels));
        band->StartNewPage = labels > 0;
        dynamic_cast<TzdMemoView*>(band->Children().front())
            ->SetText(labels > 0 ? QStringLiteral("Štítek [Line]") : QStringLiteral("Šablona"));
        pages = std::max(1, labels);
        report.EngineOptions()->NewSilentMode = simSilent;
        report.PreviewOptions()->Modal = false;
        report.PreviewOptions()->Maximized = false;
        report.PreviewOptions()->Buttons.include(pbExportQuick);
        report.OldStyleProgress = true;
        report.ShowProgress = false;
        report.PrintOptions()->ShowDialog = false;
    }
    ~ShownReport() { delete form.data(); }

    void show()
    {
        report.ShowReport();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<TzdPreviewForm*>(w); f && f->isVisible())
                form = f;
        ASSERT_NE(form.data(), nullptr) << report.ErrorList().join(u'\n').toStdString();
        ASSERT_EQ(form->Preview()->PageCount(), pages);
    }

    // "Vzhled stránky": the current page turned to landscape, OK.
    void turnCurrentPage()
    {
        plat::ScopedModalRunner turn([](QDialog& dialog) {
            auto* settings = dynamic_cast<TzdPageSettingsForm*>(&dialog);
            if (!settings)
                return int(QDialog::Rejected);
            settings->show();
            settings->LandscapeRB->click();
            settings->OKB->click();
            return settings->result();
        });
        click("PageSettingsB");
    }

    void click(const char* button)
    {
        QToolButton* b = form->Button(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << button;
        b->click();
    }
};

// An A4 report of that many pages, "Strana N" on each, prepared by the
// engine and saved as a prepared report.
void writePreparedReport(const QString& file, int count)
{
    startUnits();
    TzdReport source;
    source.EngineOptions()->NewSilentMode = simSilent;
    TzdReportPage* page = addPage(source, plat::DMPAPER_A4, 210, 297);
    page->LeftMargin = 10;
    page->TopMargin = 15;
    page->RightMargin = 20;
    page->BottomMargin = 25;
    auto* band = dynamic_cast<TzdDataBand*>(page->Children().front());
    band->SetRowCount(count);
    band->StartNewPage = true;
    dynamic_cast<TzdMemoView*>(band->Children().front())->SetText(QStringLiteral("Strana [Line]"));
    ASSERT_TRUE(source.Prepare()) << source.ErrorList().join(u'\n').toStdString();
    ASSERT_EQ(source.ActivePreviewPages()->GetPageCount(), count);
    source.ActivePreviewPages()->SaveToFile(file);
}

// The preview window on a prepared report file, opened as the zdpreview
// tool opens one: the file read into a report's store, no template.
struct OpenedFile {
    struct Start {
        Start() { startUnits(); }
    } start;
    TzdReport report;
    TzdPreviewPages pages{&report};
    TzdPreviewForm form;

    explicit OpenedFile(const QString& file)
    {
        pages.LoadFromFile(file, true);
        report.PreviewOptions()->Maximized = false;
        form.Init(&report, &pages);
        form.show();
    }
    TzdPreview* preview() { return form.Preview(); }
};

// "Vzhled stránky" through the window's button; the user's acts end the
// dialog. For keys the dialog is the active window, as the user's would be.
void pageSettingsEndedBy(TzdPreviewForm& form, const std::function<void(TzdPageSettingsForm&)>& user,
                         bool keys = false)
{
    bool shown = false;
    plat::ScopedModalRunner run([&](QDialog& dialog) {
        auto* settings = dynamic_cast<TzdPageSettingsForm*>(&dialog);
        if (!settings)
            return int(QDialog::Rejected);
        shown = true;
        settings->show();
        if (keys) {
            settings->activateWindow();
            EXPECT_TRUE(test::eventsUntil([&] { return QApplication::activeWindow() == settings; }));
        }
        user(*settings);
        EXPECT_FALSE(settings->isVisible()) << "the dialog did not end";
        return settings->result();
    });
    QToolButton* button = form.Button(QStringLiteral("PageSettingsB"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible() && button->isEnabled());
    button->click();
    ASSERT_TRUE(shown);
}

// The choices made, then OK.
void pageSettings(TzdPreviewForm& form, const std::function<void(TzdPageSettingsForm&)>& choose)
{
    pageSettingsEndedBy(form, [&](TzdPageSettingsForm& s) {
        choose(s);
        s.OKB->click();
    });
}

void everyPageLandscape(TzdPageSettingsForm& settings)
{
    settings.LandscapeRB->click();
    settings.ApplyToAllRB->click();
}

// "Tisk" in the window, and OK in the print dialog when the report shows one.
void printWithOk(TzdPreviewForm& form)
{
    plat::ScopedModalRunner ok([](QDialog& dialog) {
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("OkB"));
        if (!button)
            return int(QDialog::Rejected);
        button->click();
        return dialog.result();
    });
    QTest::mouseClick(form.Button(QStringLiteral("PrintB")), Qt::LeftButton);
}

// A page as the preview shows it: its paper, margins and pixel size, then
// every object with its place and text.
QString described(TzdCustomPreviewPages& pages, int index)
{
    TzdReportPage* page = pages.GetPage(index);
    if (!page)
        return QStringLiteral("no page");
    const QSize size = pages.GetPageSize(index);
    QString text = QStringLiteral("%1 %2x%3 mm, %4x%5 px, margins %6 %7 %8 %9")
                       .arg(page->Orientation() == plat::poLandscape ? u"landscape" : u"portrait")
                       .arg(double(page->PaperWidth()))
                       .arg(double(page->PaperHeight()))
                       .arg(size.width())
                       .arg(size.height())
                       .arg(double(page->LeftMargin))
                       .arg(double(page->TopMargin))
                       .arg(double(page->RightMargin))
                       .arg(double(page->BottomMargin));
    for (TzdComponent* c : page->AllObjects()) {
        text += QStringLiteral("\n%1 %2 (%3, %4, %5, %6)")
                    .arg(c->ClassName(), c->Name())
                    .arg(double(c->Left()))
                    .arg(double(c->Top()))
                    .arg(double(c->Width()))
                    .arg(double(c->Height()));
        if (auto* memo = dynamic_cast<TzdMemoView*>(c))
            text += u' ' + memo->Text();
    }
    return text;
}

// The report's first template page (a data page may come before it).
TzdReportPage* templatePage(TzdReport& report)
{
    for (int i = 0; i < report.GetPageCount(); ++i)
        if (auto* page = dynamic_cast<TzdReportPage*>(report.GetPageByIndex(i)))
            return page;
    return nullptr;
}

class PreviewPrint : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        startUnits();
        printtest::UseQueue("ZdA4");
    }
    plat::ScriptedServices ui;
    plat::ScopedServices use{ui};
    QTemporaryDir dir;
};

} // namespace

TEST_F(PreviewPrint, APreparedReportOpenedInThePreviewPrintsThePagesOfItsFile)
{
    const QString file = dir.filePath(QStringLiteral("tri.zp3"));
    writePreparedFile(file);
    ShownReport shown;
    shown.show();
    ui.AnswerFile({file});
    shown.click("OpenB");
    ASSERT_EQ(shown.form->Preview()->PageCount(), 3);
    shown.click("PrintB");

    // A change of paper starts another job of the same document: A4, A5, A4.
    const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 3);
    ASSERT_EQ(jobs.size(), 3);
    struct PrintedPage {
        QString file;
        int page; // 1-based within its job
    };
    std::vector<PrintedPage> printed;
    QStringList sizes, texts;
    for (const printtest::CapturedJob& job : jobs) {
        const QString file = printtest::saveJob(job, dir);
        const QString info = printtest::jobInfo(file);
        for (int p = 1; p <= printtest::jobPageCount(info); ++p)
            printed.push_back({file, p});
        sizes << printtest::jobPageSizes(info);
        texts << printtest::jobTexts(file);
    }
    QStringList expectedSizes, expectedTexts;
    for (size_t i = 0; i < std::size(kFilePages); ++i) {
        expectedSizes << QString::fromLatin1(kFilePages[i].size);
        expectedTexts << QStringLiteral("Soubor, strana %1").arg(i + 1);
    }
    EXPECT_EQ(sizes.join(u'|').toStdString(), expectedSizes.join(u'|').toStdString());
    EXPECT_EQ(texts.join(u'|').toStdString(), expectedTexts.join(u'|').toStdString());
    // The preview still shows the file's pages.
    EXPECT_EQ(shown.form->Preview()->PageCount(), 3);

    // Each printed page against the file's page drawn at 96 dpi.
    TzdReport other;
    TzdPreviewPages own(&other);
    ASSERT_TRUE(own.LoadFromFile(file, true));
    ASSERT_EQ(size_t(own.GetPageCount()), printed.size());
    for (int p = 0; p < own.GetPageCount(); ++p) {
        SCOPED_TRACE(p + 1);
        QImage drawn(own.GetPageSize(p), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            plat::TCanvas canvas(&drawn);
            ASSERT_TRUE(own.DrawPage(p, &canvas, 1, 1, 0, 0));
        }
        const QString png = dir.filePath(QStringLiteral("page%1").arg(p + 1));
        ASSERT_EQ(printtest::Run(QStringLiteral("pdftoppm -r 96 -png -f %1 -l %1 -singlefile '%2' '%3'")
                                     .arg(printed[size_t(p)].page)
                                     .arg(printed[size_t(p)].file, png)),
                  0);
        const QImage paper = QImage(png + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(paper.isNull());
        EXPECT_NEAR(paper.width(), drawn.width(), 2);
        EXPECT_NEAR(paper.height(), drawn.height(), 2);
        const auto [differing, inked] =
            printtest::compareCells(drawn, paper.copy(0, 0, drawn.width(), drawn.height()));
        EXPECT_GT(inked, 20);
        EXPECT_LT(differing, inked / 10) << differing << " of " << inked << " inked cells differ";
    }
}

TEST_F(PreviewPrint, APageTurnedInThePageSettingsPrintsAndExportsTurned)
{
    const QString pdf = dir.filePath(QStringLiteral("export.pdf"));
    TzdPDFExport filter(nullptr);
    filter.ShowDialog = false;
    filter.FileName = pdf;
    ShownReport shown;
    shown.show();
    shown.turnCurrentPage();
    shown.click("PrintB");
    const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    const QString printed = printtest::saveJob(jobs[0], dir);
    EXPECT_EQ(printtest::jobPageSizes(printtest::jobInfo(printed)).join(u'|').toStdString(), "842 x 595");
    EXPECT_EQ(printtest::jobTexts(printed).join(u'|').toStdString(), "Šablona");

    shown.click("PdfB");
    const QStringList exported = printtest::jobPageSizes(printtest::jobInfo(pdf));
    ASSERT_EQ(exported.size(), 1);
    const QStringList wh = exported[0].split(QStringLiteral(" x "));
    EXPECT_NEAR(wh.value(0).toDouble(), 842, 1) << exported[0].toStdString();
    EXPECT_NEAR(wh.value(1).toDouble(), 595, 1) << exported[0].toStdString();
    EXPECT_EQ(printtest::jobTexts(pdf).join(u'|').toStdString(), "Šablona");
}

TEST_F(PreviewPrint, TheLastPageStaysCurrentForPrintExportAndPageSettings)
{
    TzdPDFExport filter(nullptr);
    filter.ShowDialog = true;
    ShownReport shown(3);
    shown.show();
    TzdPreview* preview = shown.form->Preview();
    TzdPreviewWorkspace* area = preview->Workspace();
    // Labels are short: the view cannot bring the last one to its top.
    ASSERT_LT(area->VertRange() - area->VertPage(), area->PageBounds(2).Top - 10);
    shown.click("LastB");
    EXPECT_EQ(shown.form->PageE->text(), QStringLiteral("3"));
    EXPECT_EQ(preview->PageNo(), 3);

    // Print: the dialog's current page.
    shown.report.PrintOptions()->ShowDialog = true;
    {
        plat::ScopedModalRunner currentPage([](QDialog& dialog) {
            auto* current = dialog.findChild<QRadioButton*>(QStringLiteral("CurPageRB"));
            auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OkB"));
            if (!current || !ok)
                return int(QDialog::Rejected);
            current->setChecked(true);
            ok->click();
            return dialog.result();
        });
        shown.click("PrintB");
    }
    const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(printtest::jobTexts(printtest::saveJob(jobs[0], dir)).join(u'|').toStdString(), "Štítek 3");

    // Export: the PDF dialog's current page.
    const QString pdf = dir.filePath(QStringLiteral("current.pdf"));
    ui.AnswerFile({pdf});
    {
        plat::ScopedModalRunner currentPage([](QDialog& dialog) {
            auto* current = dialog.findChild<QRadioButton*>(QStringLiteral("CurPageRB"));
            if (!current)
                return int(QDialog::Rejected);
            current->setChecked(true);
            return int(QDialog::Accepted);
        });
        shown.click("PdfB");
    }
    EXPECT_EQ(printtest::jobTexts(pdf).join(u'|').toStdString(), "Štítek 3");

    // Page settings: the last page turns, the others stay.
    shown.turnCurrentPage();
    TzdCustomPreviewPages* pages = preview->PreviewPages();
    EXPECT_EQ(pages->GetPage(2)->Orientation(), plat::poLandscape);
    EXPECT_EQ(pages->GetPage(1)->Orientation(), plat::poPortrait);
    EXPECT_EQ(pages->GetPage(0)->Orientation(), plat::poPortrait);
    // The turned page, shorter and wider, is still the current one.
    EXPECT_EQ(preview->PageNo(), 3);
    EXPECT_EQ(shown.form->PageE->text(), QStringLiteral("3"));
}

TEST_F(PreviewPrint, TwoCollatedTwoSidedCopiesOfThreePagesEachEndOnAWholeSheet)
{
    ShownReport shown(3);
    shown.show();
    shown.report.PrintOptions()->ShowDialog = true;
    {
        plat::ScopedModalRunner twoSided([](QDialog& dialog) {
            auto* copies = dialog.findChild<QSpinBox*>(QStringLiteral("UpDown1"));
            auto* collate = dialog.findChild<QCheckBox*>(QStringLiteral("CollateCB"));
            auto* sides = dialog.findChild<QComboBox*>(QStringLiteral("DuplexCB"));
            auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OkB"));
            if (!copies || !collate || !sides || !ok)
                return int(QDialog::Rejected);
            copies->setValue(2);
            collate->setChecked(true);
            sides->setCurrentIndex(dmVertical);
            ok->click();
            return dialog.result();
        });
        shown.click("PrintB");
    }
    const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_TRUE(jobs[0].HasOption(QStringLiteral("Duplex=DuplexNoTumble"))) << jobs[0].options.toStdString();
    const QString printed = printtest::saveJob(jobs[0], dir);
    EXPECT_EQ(printtest::jobPageCount(printtest::jobInfo(printed)), 8);
    EXPECT_EQ(printtest::jobTexts(printed).join(u'|').toStdString(),
              "Štítek 1|Štítek 2|Štítek 3||Štítek 1|Štítek 2|Štítek 3|");
}

// A prepared report opened from its file has no template to prepare again:
// "all pages" turns the prepared pages themselves, none is lost, they print
// turned, and saving over the file writes what the window shows.
TEST_F(PreviewPrint, AllPagesOfAnOpenedPreparedReportTakeThePageSettings)
{
    constexpr int kPages = 11;
    const QString file = dir.filePath(QStringLiteral("jedenact.zp3"));
    writePreparedReport(file, kPages);
    OpenedFile opened(file);
    TzdPreview* preview = opened.preview();
    ASSERT_EQ(preview->PageCount(), kPages);
    TzdCustomPreviewPages& pages = opened.pages;
    std::vector<QSize> portrait;
    for (int i = 0; i < kPages; ++i)
        portrait.push_back(pages.GetPageSize(i));
    ASSERT_GT(portrait[0].height(), portrait[0].width());

    // Page 2 first gets a margin of its own (the page is then kept whole),
    // then page 5 turns every page.
    opened.form.Button(QStringLiteral("NextB"))->click();
    ASSERT_EQ(preview->PageNo(), 2);
    pageSettings(opened.form, [](TzdPageSettingsForm& s) { s.MarginLeftE->setText(QStringLiteral("3")); });
    EXPECT_EQ(pages.GetPage(1)->LeftMargin, 30);
    opened.form.PageE->setText(QStringLiteral("5"));
    QTest::keyClick(opened.form.PageE, Qt::Key_Return);
    ASSERT_EQ(preview->PageNo(), 5);
    pageSettings(opened.form, everyPageLandscape);

    ASSERT_EQ(preview->PageCount(), kPages);
    EXPECT_EQ(preview->PageNo(), 5);
    EXPECT_EQ(opened.form.PanelText(0), QStringLiteral("Strana 5 z 11"));
    EXPECT_EQ(opened.form.OfNL->text(), QStringLiteral("z 11"));
    EXPECT_TRUE(opened.form.Button(QStringLiteral("PrintB"))->isEnabled());
    QStringList shown;
    for (int i = 0; i < kPages; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(pages.GetPageSize(i), portrait[size_t(i)].transposed());
        TzdReportPage* page = pages.GetPage(i);
        EXPECT_EQ(page->Orientation(), plat::poLandscape);
        EXPECT_EQ(page->PaperWidth(), 297);
        EXPECT_EQ(page->PaperHeight(), 210);
        // Page 5's margins, as its dialog showed them, on every page.
        EXPECT_EQ(page->LeftMargin, 10);
        EXPECT_EQ(page->BottomMargin, 25);
        shown << described(pages, i);
    }
    // The page area lays the pages out turned.
    EXPECT_GT(preview->Workspace()->PageBounds(10).Width(), preview->Workspace()->PageBounds(10).Height());

    printWithOk(opened.form);
    const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    const QString printed = printtest::saveJob(jobs[0], dir);
    EXPECT_EQ(printtest::jobPageSizes(printtest::jobInfo(printed)), QStringList(kPages, QStringLiteral("842 x 595")));
    QStringList texts;
    for (int i = 1; i <= kPages; ++i)
        texts << QStringLiteral("Strana %1").arg(i);
    EXPECT_EQ(printtest::jobTexts(printed).join(u'|').toStdString(), texts.join(u'|').toStdString());

    // "Uložit" > "Připravená sestava..." over the opened file.
    QAction* save = opened.form.ExportPopup->actions().value(0);
    ASSERT_NE(save, nullptr);
    ASSERT_EQ(save->text(), QStringLiteral("Připravená sestava..."));
    ui.AnswerFile({file});
    save->trigger();
    TzdReport other;
    TzdPreviewPages back(&other);
    ASSERT_TRUE(back.LoadFromFile(file, true));
    ASSERT_EQ(back.GetPageCount(), kPages);
    for (int i = 0; i < kPages; ++i)
        EXPECT_EQ(described(back, i).toStdString(), shown[i].toStdString()) << "page " << i + 1;
}

// A template's preview still prepares its report again for "all pages",
// after the template's pages took the settings.
TEST_F(PreviewPrint, AllPagesOfATemplatesPreviewArePreparedAgain)
{
    ShownReport shown(3);
    int runs = 0;
    shown.report.OnBeginDoc = plat::TNotifyEvent([&](plat::TObject*) { ++runs; }, nullptr, nullptr);
    shown.show();
    ASSERT_EQ(runs, 1);
    pageSettings(*shown.form, everyPageLandscape);
    EXPECT_EQ(runs, 2);
    TzdPreview* preview = shown.form->Preview();
    ASSERT_EQ(preview->PageCount(), 3);
    ASSERT_NE(templatePage(shown.report), nullptr);
    EXPECT_EQ(templatePage(shown.report)->Orientation(), plat::poLandscape);
    for (int i = 0; i < 3; ++i) {
        TzdReportPage* page = preview->PreviewPages()->GetPage(i);
        EXPECT_EQ(page->Orientation(), plat::poLandscape) << i;
        EXPECT_TRUE(described(*preview->PreviewPages(), i).contains(QStringLiteral("Štítek %1").arg(i + 1))) << i;
    }
}

// A file opened in a template's preview keeps its own pages on "all pages":
// preparing the template again would put the template's pages in their place.
TEST_F(PreviewPrint, AllPagesOfAFileOpenedInATemplatesPreviewStayTheFilesPages)
{
    const QString file = dir.filePath(QStringLiteral("tri.zp3"));
    writePreparedFile(file);
    ShownReport shown;
    int runs = 0;
    shown.report.OnBeginDoc = plat::TNotifyEvent([&](plat::TObject*) { ++runs; }, nullptr, nullptr);
    shown.show();
    ui.AnswerFile({file});
    shown.click("OpenB");
    TzdPreview* preview = shown.form->Preview();
    ASSERT_EQ(preview->PageCount(), 3);
    pageSettings(*shown.form, everyPageLandscape);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(preview->PageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const QString page = described(*preview->PreviewPages(), i);
        EXPECT_TRUE(page.startsWith(QStringLiteral("landscape 297x210 mm"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Soubor, strana %1").arg(i + 1))) << page.toStdString();
    }
    // The template was not the file's and stays as it was.
    ASSERT_NE(templatePage(shown.report), nullptr);
    EXPECT_EQ(templatePage(shown.report)->Orientation(), plat::poPortrait);
}

// With no page to show, Ctrl+S writes nothing over a file, as the disabled
// Save button would not.
TEST_F(PreviewPrint, AWindowWithoutPagesSavesNothingOverAFile)
{
    const QString empty = dir.filePath(QStringLiteral("prazdna.zp3"));
    const QString full = dir.filePath(QStringLiteral("tri.zp3"));
    {
        startUnits();
        TzdReport report;
        TzdPreviewPages pages(&report);
        pages.SaveToFile(empty);
    }
    writePreparedFile(full);
    QFile before(full);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    OpenedFile opened(empty);
    ASSERT_EQ(opened.preview()->PageCount(), 0);
    EXPECT_FALSE(opened.form.Button(QStringLiteral("SaveB"))->isEnabled());
    ui.AnswerFile({full});
    QTest::keyClick(opened.preview()->Workspace(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ui.PendingAnswers(), 1);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    EXPECT_EQ(before.readAll(), bytes);
    before.close();
    // A file opened in that window brings its pages and with them the
    // commands that need pages.
    ui.Reset();
    ui.AnswerFile({full});
    QTest::mouseClick(opened.form.Button(QStringLiteral("OpenB")), Qt::LeftButton);
    ASSERT_EQ(opened.preview()->PageCount(), 3);
    for (const char* name : {"PrintB", "SaveB", "PdfB", "FindB", "PageSettingsB"})
        EXPECT_TRUE(opened.form.Button(QString::fromLatin1(name))->isEnabled()) << name;
}

// ---------------------------------------------------------------------------
// The page settings dialog, confirmed once, opened and confirmed without a
// change, and confirmed again with the same orientation clicked: every road
// gives the pages of the first confirmation, the dialog shows them as they
// are, and they print and save so.

namespace {

struct PaperChoice {
    const char* name;
    int number;                // 256: the sizes typed in, 10 x 15 cm
    long double width, height; // portrait, millimetres
};
constexpr PaperChoice kPaperChoices[] = {{"A4", plat::DMPAPER_A4, 210, 297},
                                         {"A5", plat::DMPAPER_A5, 148, 210},
                                         {"Letter", plat::DMPAPER_LETTER, 215.9L, 279.4L},
                                         {"10 x 15 cm", plat::DMPAPER_USER, 100, 150}};

// A page's paper as it is stored, and as it prints.
struct StoredPaper {
    int paper;
    plat::TPrinterOrientation orientation;
    long double width, height;

    QString text() const
    {
        return QStringLiteral("paper %1 %2 %3x%4 mm")
            .arg(paper)
            .arg(orientation == plat::poLandscape ? u"landscape" : u"portrait")
            .arg(double(width), 0, 'f', 1)
            .arg(double(height), 0, 'f', 1);
    }
    // As pdfinfo gives it: the sheet turned with the page.
    QString sheet() const
    {
        return QStringLiteral("%1 x %2").arg(qRound(double(width) * 72 / 25.4)).arg(qRound(double(height) * 72 / 25.4));
    }
    // What the print server is asked for: the sheet whatever its side.
    std::pair<int, int> portraitSheet() const
    {
        const int w = qRound(double(width)), h = qRound(double(height));
        return {std::min(w, h), std::max(w, h)};
    }
};

StoredPaper storedOf(TzdReportPage& page)
{
    return {page.PaperSize(), page.Orientation(), page.PaperWidth(), page.PaperHeight()};
}

StoredPaper chosen(const PaperChoice& paper, plat::TPrinterOrientation orientation)
{
    const bool landscape = orientation == plat::poLandscape;
    return {paper.number, orientation, landscape ? paper.height : paper.width, landscape ? paper.width : paper.height};
}

QString storedPages(TzdCustomPreviewPages& pages)
{
    QStringList text;
    for (int i = 0; i < pages.GetPageCount(); ++i) {
        TzdReportPage* page = pages.GetPage(i);
        text << (page ? storedOf(*page).text() + QStringLiteral(" margins %1 %2 %3 %4")
                                                     .arg(double(page->LeftMargin))
                                                     .arg(double(page->TopMargin))
                                                     .arg(double(page->RightMargin))
                                                     .arg(double(page->BottomMargin))
                      : QStringLiteral("no page"));
    }
    return text.join(u'\n');
}

void clickRadio(QRadioButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
}

// The user's choice in the dialog: the paper from the list, or its sizes
// typed in (which picks the user's own size), then the orientation and
// where it applies. Again, the paper already shown is picked anew and
// nothing is typed.
void choose(TzdPageSettingsForm& s, const PaperChoice& paper, plat::TPrinterOrientation orientation, bool all,
            bool again)
{
    if (paper.number != plat::DMPAPER_USER) {
        TzdCustomPrinter* printer = zdPrinters()->CurrentPrinter();
        ASSERT_NE(printer, nullptr);
        ASSERT_GE(printer->IndexOfPaper(paper.number), 0) << paper.name;
        s.SizeCB->setCurrentIndex(printer->IndexOfPaper(paper.number));
    } else if (!again) {
        for (const auto& [edit, text] : {std::pair{s.WidthE, "10"}, std::pair{s.HeightE, "15"}}) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        ASSERT_EQ(zdPrinters()->CurrentPrinter()->PaperNameToNumber(s.SizeCB->currentText()), plat::DMPAPER_USER);
    }
    clickRadio(orientation == plat::poLandscape ? s.LandscapeRB : s.PortraitRB);
    clickRadio(all ? s.ApplyToAllRB : s.ApplyToCurRB);
}

// What the dialog shows of the page: the paper list's text, the two sizes
// in centimetres and the orientation chosen.
struct ShownPaper {
    QString paper;
    long double width = 0, height = 0;
    bool landscape = false;
};

ShownPaper shownIn(TzdPageSettingsForm& s)
{
    return {s.SizeCB->currentText(), zdParseFloat(s.WidthE->text()), zdParseFloat(s.HeightE->text()),
            s.LandscapeRB->isChecked()};
}

void goToPage(TzdPreviewForm& form, int page)
{
    form.PageE->setText(QString::number(page));
    QTest::keyClick(form.PageE, Qt::Key_Return);
    ASSERT_EQ(form.Preview()->PageNo(), page);
}

void clearCapturedJobs()
{
    QDir capture(printtest::SandboxFolder() + QStringLiteral("/capture/ZdA4"));
    for (const QString& f : capture.entryList(QDir::Files))
        capture.remove(f);
}

// One road to the pages: the window, and the texts its pages print.
struct PageSettingsRoad {
    TzdPreviewForm* form;
    QStringList texts;
    TzdCustomPreviewPages& pages() const { return *form->Preview()->PreviewPages(); }
};

// The three confirmations on page 2, the print and a save read back.
void confirmThreeTimesPrintAndSave(const PageSettingsRoad& road, const PaperChoice& paper,
                                   plat::TPrinterOrientation orientation, bool all, const QTemporaryDir& dir,
                                   plat::ScriptedServices& ui)
{
    constexpr int kCurrent = 2;
    TzdPreviewForm& form = *road.form;
    const int count = road.pages().GetPageCount();
    ASSERT_EQ(count, road.texts.size());
    TzdReportPage* before = road.pages().GetPage(0);
    ASSERT_NE(before, nullptr);
    const StoredPaper untouched = storedOf(*before);
    const long double margins[] = {before->LeftMargin, before->TopMargin, before->RightMargin, before->BottomMargin};
    const StoredPaper wanted = chosen(paper, orientation);
    std::vector<StoredPaper> expected;
    QString expectedText;
    for (int i = 0; i < count; ++i) {
        expected.push_back(all || i == kCurrent - 1 ? wanted : untouched);
        expectedText += (i ? QStringLiteral("\n") : QString()) + expected.back().text()
                        + QStringLiteral(" margins %1 %2 %3 %4")
                              .arg(double(margins[0]))
                              .arg(double(margins[1]))
                              .arg(double(margins[2]))
                              .arg(double(margins[3]));
    }

    goToPage(form, kCurrent);
    pageSettings(form, [&](TzdPageSettingsForm& s) { choose(s, paper, orientation, all, false); });
    ASSERT_EQ(road.pages().GetPageCount(), count);
    EXPECT_EQ(storedPages(road.pages()).toStdString(), expectedText.toStdString()) << "confirmed once";

    ShownPaper shown;
    goToPage(form, kCurrent);
    pageSettings(form, [&](TzdPageSettingsForm& s) { shown = shownIn(s); });
    TzdCustomPrinter* printer = zdPrinters()->CurrentPrinter();
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(shown.paper.toStdString(), printer->PaperList().Strings(printer->IndexOfPaper(paper.number)).toStdString());
    EXPECT_NEAR(double(shown.width), double(wanted.width) / 10, 0.006);
    EXPECT_NEAR(double(shown.height), double(wanted.height) / 10, 0.006);
    EXPECT_EQ(shown.landscape, orientation == plat::poLandscape);
    EXPECT_EQ(storedPages(road.pages()).toStdString(), expectedText.toStdString())
        << "opened and confirmed without a change";

    goToPage(form, kCurrent);
    pageSettings(form, [&](TzdPageSettingsForm& s) { choose(s, paper, orientation, all, true); });
    ASSERT_EQ(road.pages().GetPageCount(), count);
    EXPECT_EQ(storedPages(road.pages()).toStdString(), expectedText.toStdString()) << "confirmed twice";

    // Printed: one job for each run of pages on the same sheet.
    clearCapturedJobs();
    int jobsWanted = 0;
    QStringList sheets;
    for (int i = 0; i < count; ++i) {
        if (i == 0 || expected[size_t(i)].portraitSheet() != expected[size_t(i - 1)].portraitSheet())
            ++jobsWanted;
        sheets << expected[size_t(i)].sheet();
    }
    printWithOk(form);
    QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), jobsWanted);
    ASSERT_EQ(jobs.size(), jobsWanted);
    std::sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    QStringList printedSheets, printedTexts;
    for (const printtest::CapturedJob& job : jobs) {
        const QString file = printtest::saveJob(job, dir);
        printedSheets << printtest::jobPageSizes(printtest::jobInfo(file));
        printedTexts << printtest::jobTexts(file);
    }
    EXPECT_EQ(printedSheets.join(u'|').toStdString(), sheets.join(u'|').toStdString());
    EXPECT_EQ(printedTexts.join(u'|').toStdString(), road.texts.join(u'|').toStdString());

    // Saved as a prepared report and read again.
    const QString saved = dir.filePath(QStringLiteral("ulozena.zp3"));
    QAction* save = nullptr;
    for (QAction* a : form.ExportPopup->actions())
        if (a->objectName() == u"SaveMI")
            save = a;
    ASSERT_NE(save, nullptr);
    ui.AnswerFile({saved});
    save->trigger();
    TzdReport other;
    TzdPreviewPages back(&other);
    ASSERT_TRUE(back.LoadFromFile(saved, true));
    EXPECT_EQ(storedPages(back).toStdString(), expectedText.toStdString()) << "read back";
}

struct PageSettingsCase {
    const PaperChoice* paper;
    plat::TPrinterOrientation orientation;
    bool all;
};

std::vector<PageSettingsCase> pageSettingsCases()
{
    std::vector<PageSettingsCase> cases;
    for (const bool all : {false, true})
        for (const PaperChoice& paper : kPaperChoices)
            for (const auto orientation : {plat::poPortrait, plat::poLandscape})
                cases.push_back({&paper, orientation, all});
    return cases;
}

std::string caseName(const PageSettingsCase& c)
{
    return std::string(c.paper->name) + (c.orientation == plat::poLandscape ? " landscape" : " portrait")
           + (c.all ? ", every page" : ", the current page");
}

class PageSettingsOfAFile : public PreviewPrint {};
class PageSettingsOfATemplate : public PreviewPrint {};

} // namespace

// A prepared report opened from its file, as the zdpreview tool opens one.
TEST_F(PageSettingsOfAFile, ConfirmedAgainOrUnchangedTheDialogKeepsWhatItSet)
{
    const QString file = dir.filePath(QStringLiteral("tri.zp3"));
    writePreparedReport(file, 3);
    for (const PageSettingsCase& c : pageSettingsCases()) {
        SCOPED_TRACE(caseName(c));
        OpenedFile opened(file);
        confirmThreeTimesPrintAndSave({&opened.form, {"Strana 1", "Strana 2", "Strana 3"}}, *c.paper, c.orientation,
                                      c.all, dir, ui);
    }
}

// A prepared report opened by "Otevřít" in a template's preview.
TEST_F(PageSettingsOfAFile, OpenedInATemplatesPreviewTheDialogKeepsWhatItSet)
{
    const QString file = dir.filePath(QStringLiteral("tri.zp3"));
    writePreparedReport(file, 3);
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "every page" : "the current page");
        ShownReport shown;
        shown.show();
        ui.AnswerFile({file});
        shown.click("OpenB");
        confirmThreeTimesPrintAndSave({shown.form.data(), {"Strana 1", "Strana 2", "Strana 3"}}, kPaperChoices[0],
                                      plat::poLandscape, all, dir, ui);
    }
}

// The preview of a template of A4 pages, one label a page.
TEST_F(PageSettingsOfATemplate, ConfirmedAgainOrUnchangedTheDialogKeepsWhatItSet)
{
    for (const PageSettingsCase& c : pageSettingsCases()) {
        SCOPED_TRACE(caseName(c));
        ShownReport shown(3);
        TzdReportPage* page = templatePage(shown.report);
        ASSERT_NE(page, nullptr);
        page->SetPaperFormat(plat::DMPAPER_A4, 210, 297);
        shown.show();
        confirmThreeTimesPrintAndSave({shown.form.data(), {"Štítek 1", "Štítek 2", "Štítek 3"}}, *c.paper,
                                      c.orientation, c.all, dir, ui);
    }
}

// ---------------------------------------------------------------------------
// The page settings dialog driven by keys only: the orientation by the arrow
// keys and Space, the paper list by its keys, sizes typed and left by Tab,
// Return for OK and Escape to cancel. Page 2 of three A4 pages takes what
// the keys chose, and nothing else changes.

namespace {

// The keys a user presses in the dialog, written as words: "down" on "Na
// výšku" and "up" on "Na šířku" (the arrow keys move the choice), "space"
// on "Na výšku", "paper:NAME" (the arrow keys in the paper list up to that
// paper), "home" in the paper list (its first entry, "Vlastní"),
// "width:TEXT" and "height:TEXT" (typed over the field, then Tab),
// "return" and "escape" (to the widget with the focus).
void pressKeys(TzdPageSettingsForm& s, const QString& keys)
{
    auto press = [](QWidget& focus, Qt::Key key) {
        focus.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&focus, key);
    };
    for (const QString& word : keys.split(u' ')) {
        const QString what = word.section(u':', 0, 0), value = word.section(u':', 1);
        if (what == u"down")
            press(*s.PortraitRB, Qt::Key_Down);
        else if (what == u"up")
            press(*s.LandscapeRB, Qt::Key_Up);
        else if (what == u"space")
            press(*s.PortraitRB, Qt::Key_Space);
        else if (what == u"home")
            press(*s.SizeCB, Qt::Key_Home);
        else if (what == u"return" || what == u"escape")
            QTest::keyClick(QApplication::focusWidget(), what == u"return" ? Qt::Key_Return : Qt::Key_Escape);
        else if (what == u"width" || what == u"height") {
            QLineEdit* edit = what == u"width" ? s.WidthE : s.HeightE;
            edit->setFocus(Qt::TabFocusReason);
            edit->selectAll();
            QTest::keyClicks(edit, value);
            QTest::keyClick(edit, Qt::Key_Tab);
        } else if (what == u"paper") {
            const int wanted = s.SizeCB->findText(value);
            ASSERT_GE(wanted, 0) << value.toStdString();
            s.SizeCB->setFocus(Qt::TabFocusReason);
            while (s.SizeCB->currentIndex() != wanted) {
                const int before = s.SizeCB->currentIndex();
                QTest::keyClick(s.SizeCB, before < wanted ? Qt::Key_Down : Qt::Key_Up);
                ASSERT_NE(s.SizeCB->currentIndex(), before);
            }
        } else {
            FAIL() << "no such key: " << word.toStdString();
        }
    }
}

class PageSettingsByKeys : public PreviewPrint {};

} // namespace

TEST_F(PageSettingsByKeys, TheKeysGiveThePageWhatTheyChose)
{
    const QString file = dir.filePath(QStringLiteral("tri.zp3"));
    writePreparedReport(file, 3);
    const QString a4 = QStringLiteral("paper 9 portrait 210.0x297.0 mm");
    const struct {
        const char* keys;
        QString page2; // the stored page 2, its margins as they were
    } cases[] = {
        {"down return", QStringLiteral("paper 9 landscape 297.0x210.0 mm")},
        {"space return", a4},
        {"down up return", a4},
        {"paper:A5 down up paper:A4 return", a4},
        {"width:10 height:15 return", QStringLiteral("paper 256 portrait 100.0x150.0 mm")},
        {"width:10 height:15 down return", QStringLiteral("paper 256 landscape 150.0x100.0 mm")},
        {"width:14.8 height:21 return", QStringLiteral("paper 256 portrait 148.0x210.0 mm")},
        // The user's own size picked from the list keeps the sizes shown:
        // only a change of orientation turns it.
        {"home return", QStringLiteral("paper 256 portrait 210.0x297.0 mm")},
        {"paper:A5 home return", QStringLiteral("paper 256 portrait 148.0x210.0 mm")},
        {"down paper:A5 escape", a4},
    };
    const QString margins = QStringLiteral(" margins 10 15 20 25");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        OpenedFile opened(file);
        goToPage(opened.form, 2);
        pageSettingsEndedBy(
            opened.form, [&](TzdPageSettingsForm& s) { pressKeys(s, QString::fromLatin1(c.keys)); }, true);
        const QString wanted = QStringList{a4 + margins, c.page2 + margins, a4 + margins}.join(u'\n');
        EXPECT_EQ(storedPages(opened.pages).toStdString(), wanted.toStdString());
        // Opened again and confirmed by Return, the dialog keeps it.
        pageSettingsEndedBy(
            opened.form, [](TzdPageSettingsForm& s) { pressKeys(s, QStringLiteral("return")); }, true);
        EXPECT_EQ(storedPages(opened.pages).toStdString(), wanted.toStdString()) << "confirmed again";
    }
}
