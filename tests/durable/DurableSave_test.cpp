// Each kind of save, made as a user makes it: the data file ("Uložit
// soubor"), the program's settings ("Konfigurace"), a template saved in the
// designer opened from the report list, a prepared report and a PDF saved
// from the preview, the report library's settings written as its windows
// close; and, below the windows, a print to a file and a text file of the
// editor control. Each writes a temporary file, syncs it, renames it over
// the old one and syncs the folder.

#include "Dialogs_fixture.h"
#include "LabelTemplate_fixture.h"
#include "SyncLog.h"

#include "Konfig_f.h"
#include "PlainEditTextBuffer.h"
#include "PrintJob.h"
#include "Sestavy_f.h"
#include "zdClass_report.h"
#include "zdDesgnForm.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace dialogtest;
using synclog::SavedDurably;

namespace {

class DurableSave : public DialogTest {
protected:
    QString ses() const { return dir.filePath(QStringLiteral("Ses/")); }
    QString librarySettings() const { return dir.filePath(QStringLiteral("config/sorvamet/ZazaDuzudi.ini")); }

    // The report list over one template, with a record to print.
    std::unique_ptr<TSestavyZazaDuzudi> listWithTemplate()
    {
        newFile();
        addRecord(QStringLiteral("8594012345678"));
        writeLabelTemplate(ses() + QStringLiteral("stitky.zd3"), QStringLiteral("Stitky"));
        auto list = std::make_unique<TSestavyZazaDuzudi>(window->ClientDataSet1, window->AdresarProgramu);
        list->show();
        return list;
    }

    // The preview once the last page is prepared (its PDF button is enabled
    // only then).
    static void waitForPreparedPreview(QDialog& preview)
    {
        auto* pdf = preview.findChild<QToolButton*>(QStringLiteral("PdfB"));
        ASSERT_NE(pdf, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(pdf->isEnabled(), 60000);
    }
};

TEST_F(DurableSave, TheDataFile)
{
    newFile();
    addRecord(QStringLiteral("123"));
    const synclog::Log log;
    window->findChild<QAction*>(QStringLiteral("Akce_UlozitSoubor"))->trigger();
    EXPECT_TRUE(SavedDurably(log, path("data.xml")));
}

TEST_F(DurableSave, TheProgramsSettings)
{
    onModal([](QDialog& d) {
        auto& k = static_cast<TKonfig&>(d);
        k.Edit_MaxDelka->setText(QStringLiteral("13"));
        k.Tl_Ok->click();
        return k.result();
    });
    const synclog::Log log;
    window->findChild<QAction*>(QStringLiteral("Akce_Konfig"))->trigger();
    EXPECT_TRUE(SavedDurably(log, ini()));
}

// Settings holding a text that code page 1250 lacks, which go to the file
// as UTF-8, are saved the same way.
TEST_F(DurableSave, TheProgramsSettingsAsUtf8)
{
    onModal([](QDialog& d) {
        auto& k = static_cast<TKonfig&>(d);
        k.Ed_pole1->setText(QStringLiteral(u"Код товара"));
        k.Tl_Ok->click();
        return k.result();
    });
    const synclog::Log log;
    window->findChild<QAction*>(QStringLiteral("Akce_Konfig"))->trigger();
    EXPECT_TRUE(SavedDurably(log, ini()));
    EXPECT_TRUE(readAll(ini()).startsWith("\xEF\xBB\xBF"));
}

TEST_F(DurableSave, ATemplateSavedInTheDesignerAndItsSettings)
{
    auto list = listWithTemplate();
    ASSERT_TRUE(list->Tl_Editace->isEnabled());
    const synclog::Log log;
    bool saved = false;
    onModal([&](QDialog& d) {
        // "Uložit jako" over the template itself (Save waits for a change).
        auto* saveAs = d.findChild<QAction*>(QStringLiteral("SaveAsCmd"));
        EXPECT_NE(saveAs, nullptr);
        if (saveAs) {
            ui.AnswerFile({ses() + QStringLiteral("stitky.zd3")}, 1);
            saveAs->trigger();
            saved = true;
            EXPECT_TRUE(SavedDurably(log, ses() + QStringLiteral("stitky.zd3")));
        }
        d.close();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(list->Tl_Editace, Qt::LeftButton);
    EXPECT_TRUE(saved);
    // The designer's window keeps its place in the library's settings.
    EXPECT_TRUE(SavedDurably(log, librarySettings()));
}

TEST_F(DurableSave, APreparedReportAndAPdfSavedFromThePreview)
{
    auto list = listWithTemplate();
    const QString prepared = path("stitky.zp3");
    const QString pdf = path("stitky.pdf");
    const synclog::Log log;
    onModal([&](QDialog& preview) {
        waitForPreparedPreview(preview);
        ui.AnswerFile({prepared});
        preview.findChild<QAction*>(QStringLiteral("SaveMI"))->trigger();
        EXPECT_TRUE(SavedDurably(log, prepared));
        ui.AnswerFile({pdf});
        QTest::mouseClick(preview.findChild<QToolButton*>(QStringLiteral("PdfB")), Qt::LeftButton);
        EXPECT_TRUE(SavedDurably(log, pdf));
        return int(QDialog::Rejected);
    });
    // OK in the PDF export's dialog.
    onModal([](QDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("OkB"))->click();
        return d.result();
    });
    QTest::mouseClick(list->Tl_Nahled, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(prepared));
    EXPECT_TRUE(readAll(pdf).startsWith("%PDF"));
}

// A print to a file replaces the file only once the document is whole.
TEST(DurableSaveBelowTheWindows, APrintToAFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tisk.prn"));
    const synclog::Log log;
    {
        plat::PdfPrintJob job(QStringLiteral("Tiskarna"), QStringLiteral("Stitky"), file);
        plat::PageGeometry page;
        page.Width = 210;
        page.Height = 297;
        page.Dpi = 72;
        QPainter* painter = job.BeginPage({}, page);
        ASSERT_NE(painter, nullptr);
        painter->drawLine(0, 0, 100, 100);
        job.EndPage();
        QString error;
        ASSERT_TRUE(job.End(error)) << error.toStdString();
    }
    EXPECT_TRUE(SavedDurably(log, file));
}

TEST(DurableSaveBelowTheWindows, ATextFileOfTheEditorControl)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("skript.pas"));
    TPlainEditStringList lines;
    lines.Add(QStringLiteral("begin"));
    lines.Add(QStringLiteral("end."));
    const synclog::Log log;
    lines.SaveToFile(file);
    EXPECT_TRUE(SavedDurably(log, file));
}

} // namespace
