// The page settings of the program's preview of a template, opened from the
// report list: "Na šířku" for the current page or for every page, then the
// dialog opened again, "Na šířku" clicked again and OK. The pages stay
// turned A4 pages, the dialog shows them so, and they print on turned A4
// sheets of the private print server.

#include "Sestavy_f.h"

#include "CapturedPdf.h"
#include "Dialogs_fixture.h"
#include "LabelTemplate_fixture.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdClass_services.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"
#include "zdPreviewPageSettings.h"
#include "zdPrinter.h"
#include "zdReportWindows.h"
#include "zdUtils.h"
#include "../EventWait.h"
#include "../ReportTestUnits.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace dialogtest;

namespace {

class ReportListPageSettings : public DialogTest {
protected:
    // The report units are started and the private print sandbox checked first. Without a sandbox
    // the test fails when CI is "true" and is skipped otherwise, and both return before started is
    // set.
    void SetUp() override
    {
        testunits::startReportUnits();
        QString error;
        if (!printtest::StartSandbox(error)) {
            if (qgetenv("CI") == "true")
                FAIL() << "Printing needs cupsd (cups-daemon): " << error.toStdString();
            GTEST_SKIP() << "No private CUPS scheduler: " << error.toStdString();
        }
        // Every print in these tests goes to the ZdA4 queue, whose captured jobs are read back
        // from the sandbox's capture folder.
        printtest::UseQueue("ZdA4");
        // The previous report windows are kept so that TearDown can put them back.
        previousWindows = zdSetReportWindows(&program);
        started = true;
        DialogTest::SetUp();
    }
    void TearDown() override
    {
        // A SetUp that skipped or failed leaves started false, so nothing is torn down or restored
        // that was never set up.
        if (!started)
            return;
        // Teardown runs in the reverse order of SetUp: DialogTest first, then the report windows.
        DialogTest::TearDown();
        zdSetReportWindows(previousWindows);
    }

    std::unique_ptr<TSestavyZazaDuzudi> list()
    {
        // Each call builds a new report list over the main window's data set and program folder,
        // and it is destroyed when the caller's pointer goes out of scope.
        return std::make_unique<TSestavyZazaDuzudi>(window->ClientDataSet1, window->AdresarProgramu);
    }

    static void clickRadio(QRadioButton* button)
    {
        // The click lands at x 4, vertically centred, on the left end of the button rather than
        // its centre.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    }

    // "Vzhled stránky" in the preview; choose acts in the dialog, then OK.
    void pageSettings(TzdPreviewForm& form, const std::function<void(TzdPageSettingsForm&)>& choose)
    {
        // shown proves the handler ran, so a click that opened no dialog fails the expectation
        // below.
        bool shown = false;
        onModal([&](QDialog& dialog) {
            // Any other modal dialog is reported by its object name and rejected.
            auto* settings = dynamic_cast<TzdPageSettingsForm*>(&dialog);
            EXPECT_NE(settings, nullptr) << dialog.objectName().toStdString();
            if (!settings)
                return int(QDialog::Rejected);
            shown = true;
            choose(*settings);
            // OK is clicked inside the handler and the dialog's own result is returned, so the
            // preview gets the same outcome as from a user's OK.
            QTest::mouseClick(settings->OKB, Qt::LeftButton);
            return settings->result();
        });
        QTest::mouseClick(form.Button(QStringLiteral("PageSettingsB")), Qt::LeftButton);
        EXPECT_TRUE(shown);
    }

    zd::PreviewReportWindows program;
    TzdReportWindows* previousWindows = nullptr;
    bool started = false;
};

// Each page is written as "paper <size> <orientation> <width>x<height>" and the pages are joined
// with "|"; a turned A4 page gives "paper 9 landscape 297x210".
QString pagesOf(TzdCustomPreviewPages& pages)
{
    QStringList text;
    for (int i = 0; i < pages.GetPageCount(); ++i) {
        TzdReportPage* p = pages.GetPage(i);
        text << QStringLiteral("paper %1 %2 %3x%4")
                    .arg(p->PaperSize())
                    .arg(p->Orientation() == plat::poLandscape ? u"landscape" : u"portrait")
                    .arg(double(p->PaperWidth()))
                    .arg(double(p->PaperHeight()));
    }
    return text.join(u'|');
}

} // namespace

TEST_F(ReportListPageSettings, TurnedPagesStayTurnedWhenLandscapeIsChosenAgain)
{
    newFile();
    for (const char* code : {"A1", "A2", "A3"})
        addRecord(QString::fromLatin1(code));
    writeLabelTemplate(dir.filePath(QStringLiteral("Ses/stitky.zd3")), u8("Štítky"), false, {}, [](TzdReport& r) {
        auto* page = dynamic_cast<TzdReportPage*>(r.FindObject(QStringLiteral("Page1")));
        // The label template's page is set to upright A4, 210 x 297 mm.
        page->SetPaperFormat(plat::DMPAPER_A4, 210, 297);
        // StartNewPage puts each of the three records on its own page, so there are three pages to
        // turn.
        dynamic_cast<TzdBand*>(r.FindObject(QStringLiteral("MasterData1")))->StartNewPage = true;
    });
    const QString portrait = QStringLiteral("paper 9 portrait 210x297");
    const QString landscape = QStringLiteral("paper 9 landscape 297x210");
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "every page" : "the current page");
        // Jobs captured in an earlier round are removed, so WaitForJobs sees only this round's
        // job.
        QDir capture(printtest::SandboxFolder() + QStringLiteral("/capture/ZdA4"));
        for (const QString& f : capture.entryList(QDir::Files))
            capture.remove(f);
        // For the current page only the first page turns, because the preview opens on it; for
        // every page all three turn.
        const QString wanted =
            all ? QStringList(3, landscape).join(u'|') : QStringList{landscape, portrait, portrait}.join(u'|');
        auto d = list();
        onModal([&](QDialog& dialog) {
            auto* form = dialog.findChild<TzdPreviewForm*>();
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(QDialog::Rejected);
            // The checks wait until the engine has finished and PrintB is enabled, so all three
            // pages exist before they are read.
            EXPECT_TRUE(test::eventsUntil(
                [&] { return form->Button(QStringLiteral("PrintB"))->isEnabled() && !d->zdReport1->EngineRunning(); }));
            TzdCustomPreviewPages* pages = d->zdReport1->ActivePreviewPages();
            EXPECT_EQ(pagesOf(*pages), QStringList(3, portrait).join(u'|'));
            pageSettings(*form, [&](TzdPageSettingsForm& s) {
                clickRadio(s.LandscapeRB);
                clickRadio(all ? s.ApplyToAllRB : s.ApplyToCurRB);
            });
            pages = d->zdReport1->ActivePreviewPages();
            EXPECT_EQ(pagesOf(*pages), wanted) << "confirmed once";
            // The second dialog opens on another page and must still show turned A4, 29.7 by 21 in
            // its edits.
            form->Preview()->SetPageNo(1);
            pageSettings(*form, [&](TzdPageSettingsForm& s) {
                EXPECT_EQ(s.SizeCB->currentText(), QStringLiteral("A4"));
                EXPECT_NEAR(double(zdParseFloat(s.WidthE->text())), 29.7, 1e-9);
                EXPECT_NEAR(double(zdParseFloat(s.HeightE->text())), 21, 1e-9);
                EXPECT_TRUE(s.LandscapeRB->isChecked());
                // Choosing Landscape again on a page already turned must leave width and height as
                // they are, which is checked after the clicks.
                clickRadio(s.LandscapeRB);
                clickRadio(all ? s.ApplyToAllRB : s.ApplyToCurRB);
                EXPECT_NEAR(double(zdParseFloat(s.WidthE->text())), 29.7, 1e-9);
                EXPECT_NEAR(double(zdParseFloat(s.HeightE->text())), 21, 1e-9);
            });
            pages = d->zdReport1->ActivePreviewPages();
            EXPECT_EQ(pagesOf(*pages), wanted) << "confirmed twice";
            // The print dialog's handler is registered before PrintB is clicked; it presses OkB
            // and returns that dialog's result.
            onModal([](QDialog& print) {
                auto* ok = print.findChild<QPushButton*>(QStringLiteral("OkB"));
                EXPECT_NE(ok, nullptr);
                if (ok)
                    QTest::mouseClick(ok, Qt::LeftButton);
                return print.result();
            });
            QTest::mouseClick(form->Button(QStringLiteral("PrintB")), Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
        // A turned A4 sheet and an upright one are the same paper: one job.
        const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
        // 842 x 595 points is a turned A4 sheet and 595 x 842 an upright one.
        ASSERT_EQ(jobs.size(), 1);
        QTemporaryDir saved;
        const QString printed = printtest::saveJob(jobs[0], saved);
        const QStringList sheets = printtest::jobPageSizes(printtest::jobInfo(printed));
        EXPECT_EQ(sheets.join(u'|').toStdString(),
                  (all ? QStringList(3, QStringLiteral("842 x 595"))
                       : QStringList{QStringLiteral("842 x 595"), QStringLiteral("595 x 842"),
                                     QStringLiteral("595 x 842")})
                      .join(u'|')
                      .toStdString());
        // The job's texts, in order, show one record per sheet in record order.
        EXPECT_EQ(printtest::jobTexts(printed).join(u'|').toStdString(), "A1|A2|A3");
    }
}
