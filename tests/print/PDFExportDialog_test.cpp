// The PDF export's settings dialog offscreen: the filter's settings into
// its controls and back, the outline and title rules, PDF/A against
// passwords, the page range edit, and the save dialog's Cancel.
#include "Exceptions.h"
#include "Modal.h"
#include "ScriptedServices.h"
#include "zdClass_options.h"
#include "zdClass_report.h"
#include "zdExportPDF.h"
#include "zdExportPDF_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Looks up a named child of any widget type anywhere under the dialog. A missing control is
// recorded as a failure carrying its name, and the test goes on, because gtest's ASSERT macros can
// only be used in functions that return void; the caller then receives nullptr.
template <typename W>
W* control(QDialog& form, const char* name)
{
    W* w = form.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

struct PdfDialogFixture : ::testing::Test {
    ScriptedServices ui;
    // Declared after ui, so the scripted services exist before they are installed and outlive the
    // scope that installs them.
    ScopedServices use{ui};
    TzdReport report;
    // Declared after report, so it is destroyed first and the pdf.Report pointer set in one test
    // never outlives the report it points to.
    TzdPDFExport pdf{nullptr};
};

// Each check box and the setting it carries.
struct BoxCase {
    const char* box;
    // A pointer to a bool member, so one loop can both set each setting and read it back for any
    // box in the table.
    bool TzdPDFExport::*setting;
};
// EmbeddedCB and OutlineCB are left out because their boxes follow their own rules, which later
// tests check.
const BoxCase kBoxes[] = {
    {"PDFACB", &TzdPDFExport::PdfA},
    {"PrintOptCB", &TzdPDFExport::PrintOptimized},
    {"BackgrCB", &TzdPDFExport::Background},
    {"TransparentCB", &TzdPDFExport::Transparency},
    {"OpenCB", &TzdPDFExport::OpenAfterExport},
    {"HideToolbarCB", &TzdPDFExport::HideToolbar},
    {"HideMenubarCB", &TzdPDFExport::HideMenubar},
    {"HideWindowUICB", &TzdPDFExport::HideWindowUI},
    {"FitWindowCB", &TzdPDFExport::FitWindow},
    {"CenterWindowCB", &TzdPDFExport::CenterWindow},
    {"PrintScalingCB", &TzdPDFExport::PrintScaling},
};

struct TextCase {
    const char* edit;
    QString TzdPDFExport::*setting;
};
// Each edit gets a distinct text ("text 0", "text 1", ...), so two edits swapped in the mapping
// would fail.
const TextCase kTexts[] = {
    {"TitleE", &TzdPDFExport::Title},       {"AuthorE", &TzdPDFExport::Author},
    {"SubjectE", &TzdPDFExport::Subject},   {"KeywordsE", &TzdPDFExport::Keywords},
    {"CreatorE", &TzdPDFExport::Creator},   {"ProducerE", &TzdPDFExport::Producer},
    {"OwnPassE", &TzdPDFExport::OwnerPassword}, {"UserPassE", &TzdPDFExport::UserPassword},
};

} // namespace

TEST(PdfExportDialog, HasItsFourTabsAndCaptions)
{
    TzdPDFExportDialog d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Export do PDF"));
    QTabWidget* tabs = control<QTabWidget>(d, "PageControl1");
    // ASSERT rather than EXPECT because widget(3) and tabText(3) are read below.
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->widget(0)->objectName(), QStringLiteral("ExportPage"));
    EXPECT_EQ(tabs->widget(3)->objectName(), QStringLiteral("ViewerPage"));
    EXPECT_EQ(control<QLineEdit>(d, "OwnPassE")->echoMode(), QLineEdit::Password);
    // Every text in Czech, as the rest of the program.
    const QStringList tabTexts{tabs->tabText(0), tabs->tabText(1), tabs->tabText(2), tabs->tabText(3)};
    EXPECT_EQ(tabTexts, (QStringList{QStringLiteral("Export"), QStringLiteral("Informace"), QStringLiteral("Zabezpečení"),
                                     QStringLiteral("Prohlížeč")}));
    const std::pair<const char*, QString> captions[] = {
        {"GroupPageRange", QStringLiteral("Rozsah stránek")},
        {"GroupQuality", QStringLiteral("Nastavení exportu")},
        {"DocInfoGB", QStringLiteral("Informace o dokumentu")},
        {"SecGB", QStringLiteral("Hesla")},
        {"PermGB", QStringLiteral("Oprávnění")},
        {"ViewerGB", QStringLiteral("Předvolby prohlížeče")},
    };
    for (const auto& [name, text] : captions)
        EXPECT_EQ(control<QGroupBox>(d, name)->title(), text) << name;
    const std::pair<const char*, QString> texts[] = {
        {"EmbeddedCB", QStringLiteral("Vestavěná písma")},
        {"TransparentCB", QStringLiteral("Průhlednost")},
        {"PrintCB", QStringLiteral("Tisk dokumentu")},
        {"HideToolbarCB", QStringLiteral("Skrýt panel nástrojů")},
        {"PrintScalingCB", QStringLiteral("Měřítko tisku")},
    };
    for (const auto& [name, text] : texts)
        EXPECT_EQ(control<QCheckBox>(d, name)->text(), text) << name;
    EXPECT_EQ(control<QLabel>(d, "Label2")->text(), QStringLiteral("Kvalita JPEG"));
    EXPECT_EQ(control<QLabel>(d, "TitleL")->text(), QStringLiteral("Název"));
    EXPECT_EQ(control<QLabel>(d, "OwnPassL")->text(), QStringLiteral("Heslo vlastníka"));
}

TEST_F(PdfDialogFixture, ControlsMapToTheSettingsBothWays)
{
    // Two passes, so every box is seen checked and unchecked in both directions; a control stuck
    // at one state fails in one of the passes.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        for (const BoxCase& c : kBoxes)
            pdf.*(c.setting) = on;
        int k = 0;
        for (const TextCase& c : kTexts)
            pdf.*(c.setting) = QStringLiteral("text %1").arg(k++);
        pdf.Quality = 77;
        // The true pass grants Print and Copy, the false pass Modify and Annot, so PrintCB and
        // ModCB are checked in opposite passes.
        pdf.SetProtectionFlags(on ? TzdPDFEncBits{ePrint, eCopy} : TzdPDFEncBits{eModify, eAnnot});
        // A fresh dialog each pass keeps one pass's control state from carrying into the next.
        TzdPDFExportDialog d;
        d.Fill(pdf);
        for (const BoxCase& c : kBoxes)
            EXPECT_EQ(control<QCheckBox>(d, c.box)->isChecked(), on) << c.box;
        k = 0;
        for (const TextCase& c : kTexts)
            EXPECT_EQ(control<QLineEdit>(d, c.edit)->text(), QStringLiteral("text %1").arg(k++)) << c.edit;
        EXPECT_EQ(control<QLineEdit>(d, "Quality")->text(), QStringLiteral("77"));
        EXPECT_EQ(control<QCheckBox>(d, "PrintCB")->isChecked(), on);
        EXPECT_EQ(control<QCheckBox>(d, "ModCB")->isChecked(), !on);

        // Every control flipped goes back into its setting.
        for (const BoxCase& c : kBoxes)
            control<QCheckBox>(d, c.box)->setChecked(!on);
        for (const TextCase& c : kTexts)
            control<QLineEdit>(d, c.edit)->setText(QString::fromLatin1(c.edit));
        control<QLineEdit>(d, "Quality")->setText(QStringLiteral("60"));
        // All four permission boxes are checked in both passes, so the value read back below is
        // the same in both.
        for (const char* box : {"PrintCB", "ModCB", "CopyCB", "AnnotCB"})
            control<QCheckBox>(d, box)->setChecked(true);
        d.Apply(pdf);
        for (const BoxCase& c : kBoxes)
            EXPECT_EQ(pdf.*(c.setting), !on) << c.box;
        for (const TextCase& c : kTexts)
            EXPECT_EQ(pdf.*(c.setting), QString::fromLatin1(c.edit));
        EXPECT_EQ(pdf.Quality, 60);
        EXPECT_EQ(pdf.PermissionValue(), -4); // all four, through the setter
    }
}

// Apply throws on a quality that is not a number, and the title typed before it is still the old
// one afterwards, so nothing is written to the filter when the conversion fails.
TEST_F(PdfDialogFixture, AQualityThatIsNoNumberIsAConversionErrorAndChangesNothing)
{
    pdf.Title = QStringLiteral("Před");
    TzdPDFExportDialog d;
    d.Fill(pdf);
    control<QLineEdit>(d, "TitleE")->setText(QStringLiteral("Po"));
    control<QLineEdit>(d, "Quality")->setText(QStringLiteral("vysoká"));
    EXPECT_THROW(d.Apply(pdf), plat::EConvertError);
    EXPECT_EQ(pdf.Title, QStringLiteral("Před"));
}

TEST_F(PdfDialogFixture, PdfADisablesThePasswords)
{
    TzdPDFExportDialog d;
    pdf.PdfA = true;
    d.Fill(pdf);
    EXPECT_FALSE(control<QLineEdit>(d, "UserPassE")->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(d, "OwnPassE")->isEnabled());
    // Unchecking the box re-enables the password without any Apply, so the box's own toggle drives
    // the enabled state.
    control<QCheckBox>(d, "PDFACB")->setChecked(false);
    EXPECT_TRUE(control<QLineEdit>(d, "UserPassE")->isEnabled());
}

TEST_F(PdfDialogFixture, TypingARangeChoosesItAndTakesOnlyDigitsCommasAndDashes)
{
    TzdPDFExportDialog d;
    d.Fill(pdf);
    // Shown so that setFocus can give the edit keyboard focus before the keys are typed.
    d.show();
    QLineEdit* range = control<QLineEdit>(d, "PageNumbersE");
    EXPECT_TRUE(control<QRadioButton>(d, "AllRB")->isChecked());
    range->setFocus();
    // "a" and "x" are refused as they are typed, leaving "1,3-5", and typing alone switches the
    // choice from AllRB to PageNumbersRB.
    QTest::keyClicks(range, QStringLiteral("1a,3-5x"));
    EXPECT_EQ(range->text(), QStringLiteral("1,3-5"));
    EXPECT_TRUE(control<QRadioButton>(d, "PageNumbersRB")->isChecked());
}

TEST_F(PdfDialogFixture, ChoosingTheCurrentPageClearsAnEarlierRange)
{
    pdf.PageNumbers = QStringLiteral("2-4");
    TzdPDFExportDialog d;
    d.Fill(pdf);
    EXPECT_TRUE(control<QRadioButton>(d, "PageNumbersRB")->isChecked());
    EXPECT_EQ(control<QLineEdit>(d, "PageNumbersE")->text(), QStringLiteral("2-4"));
    // The edit still holds "2-4", yet Apply empties PageNumbers and sets CurPage.
    control<QRadioButton>(d, "CurPageRB")->setChecked(true);
    d.Apply(pdf);
    EXPECT_TRUE(pdf.PageNumbers.isEmpty());
    EXPECT_TRUE(pdf.CurPage);
}

TEST_F(PdfDialogFixture, TitleAndOutlineComeFromTheReportThenTheSaveDialogAsks)
{
    report.ReportOptions()->Name = QStringLiteral("Štítky skladu");
    report.PreviewOptions()->OutlineVisible = true;
    report.FileName = QStringLiteral("C:\\Sestavy\\stitky.zd3");
    pdf.Report = &report;
    pdf.OverwritePrompt = true;
    // The runner stands in for the dialog's modal loop. Its return value becomes the modal result
    // that ShowSettingsDialog returns: 1 here, 2 in the next test.
    ScopedModalRunner runner([&](QDialog& d) {
        EXPECT_EQ(control<QLineEdit>(d, "TitleE")->text(), QStringLiteral("Štítky skladu"));
        EXPECT_TRUE(control<QCheckBox>(d, "OutlineCB")->isEnabled());
        return 1;
    });
    // Queues the path that the scripted save dialog answers with, and FileName takes it.
    ui.AnswerFile({QStringLiteral("/tmp/vystup.pdf")});
    EXPECT_EQ(pdf.ShowSettingsDialog(), 1);
    EXPECT_EQ(pdf.FileName, QStringLiteral("/tmp/vystup.pdf"));
    const std::vector<ServiceCall> saves = ui.CallsOf(QStringLiteral("SaveDialog"));
    // ASSERT so that indexing saves[0] below is guarded.
    ASSERT_EQ(saves.size(), 1u);
    // filter, filter index, initial dir, file name, default ext, options
    ASSERT_GE(saves[0].details.size(), 5);
    EXPECT_EQ(saves[0].details[0], QStringLiteral("Soubor Adobe PDF (*.pdf)|*.pdf"));
    // The proposed name comes from the report's file name, "C:\Sestavy\stitky.zd3": the folder is
    // dropped and the extension changed, giving "stitky.pdf".
    EXPECT_EQ(saves[0].details[3], QStringLiteral("stitky.pdf"));
    EXPECT_EQ(saves[0].details[4], QStringLiteral(".pdf"));
}

TEST_F(PdfDialogFixture, WithoutAReportTheOutlineIsOn)
{
    pdf.Outline = false;
    // No report is set, so the box is shown checked even though Outline was false, and Outline
    // stays true although the result is 2.
    ScopedModalRunner runner([&](QDialog& d) {
        EXPECT_TRUE(control<QCheckBox>(d, "OutlineCB")->isChecked());
        return 2;
    });
    EXPECT_EQ(pdf.ShowSettingsDialog(), 2);
    EXPECT_TRUE(pdf.Outline);
}

TEST_F(PdfDialogFixture, CancellingTheSaveDialogCancelsButTheOptionsStayChanged)
{
    pdf.FileName = QStringLiteral("/tmp/puvodni.pdf");
    ScopedModalRunner runner([&](QDialog& d) {
        control<QCheckBox>(d, "PrintOptCB")->setChecked(true);
        return 1;
    });
    // The scripted save dialog is cancelled, so the call returns 2. The options were already
    // applied from the settings dialog, while FileName keeps its earlier value.
    ui.Cancel(QStringLiteral("SaveDialog"));
    EXPECT_EQ(pdf.ShowSettingsDialog(), 2);
    EXPECT_TRUE(pdf.PrintOptimized);
    EXPECT_EQ(pdf.FileName, QStringLiteral("/tmp/puvodni.pdf"));
}

// Fonts always go into the file: the box shows it checked and cannot be
// changed, its hint says why, and a stored setting passes through as it was.
TEST_F(PdfDialogFixture, EmbeddedFontsIsShownAlwaysOnAndLeftAsStored)
{
    // Both stored values are checked: whatever EmbeddedFonts holds, the box is checked and
    // disabled.
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        pdf.EmbeddedFonts = stored;
        ScopedModalRunner runner([&](QDialog& d) {
            QCheckBox* box = control<QCheckBox>(d, "EmbeddedCB");
            EXPECT_TRUE(box->isChecked());
            EXPECT_FALSE(box->isEnabled());
            EXPECT_TRUE(box->toolTip().contains(QString::fromUtf8("vkládají vždy"))) << box->toolTip().toStdString();
            // A click on a disabled box changes nothing.
            QTest::mouseClick(box, Qt::LeftButton);
            EXPECT_TRUE(box->isChecked());
            return 1;
        });
        ui.AnswerFile({QStringLiteral("/tmp/pisma.pdf")});
        EXPECT_EQ(pdf.ShowSettingsDialog(), 1);
        // The forced check is not written back, so EmbeddedFonts keeps the value it had before the
        // dialog.
        EXPECT_EQ(pdf.EmbeddedFonts, stored);
    }
}
