// Report settings and designer options: every field checked before
// anything is written; OK and Cancel on the template.

#include "DialogTestUtil.h"
#include "Exceptions.h"
#include "zdClass_options.h"
#include "zdEditOptions.h"
#include "zdEditReportSettings.h"

#include "Graphics.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

using dlgtest::child;
using dlgtest::driveDialog;

using ReportSettings = dlgtest::ReportFixture;

// Tests the report settings and designer options editors. Settings are read into string fields,
// and applyReportSettings or applyDesignerOptions converts every field before writing anything,
// throwing plat::Exception and changing nothing when one fails. TzdReportEditorForm and
// TzdOptionsEditor run modally through plat::ExecModal, while driveDialog fills fields and presses
// a button. Snapshots of the serialised template taken before and after show what was written.
// ReportPicture also steps through the nested picture dialog, loading files written into the
// settings directory.
TEST_F(ReportSettings, CopiesThatAreNoWholeNumberChangeNothing)
{
    const QByteArray before = snapshot();
    // Name and DoublePass are valid changes, so a write begun before the copies check would show
    // in the snapshot. x, 2.5 and an empty string are all rejected as copy counts.
    zd::ReportSettingsFields f = zd::reportSettingsOf(&report, {});
    f.Name = QStringLiteral("Faktura");
    f.DoublePass = true;
    for (const char* copies : {"x", "2.5", ""}) {
        f.Copies = QString::fromLatin1(copies);
        EXPECT_THROW(zd::applyReportSettings(&report, f, nullptr), plat::Exception) << copies;
        EXPECT_EQ(snapshot(), before);
    }
}

TEST(ReportSettingsPrinters, AnInstalledPrinterIsListedWithItsPlaceWhenItHasOne)
{
    // A non-empty place is appended after na, while an empty place leaves just the printer's name.
    EXPECT_EQ(zd::printerItemText(QStringLiteral("ZdLetter"), QStringLiteral("Sklad 2")),
              QStringLiteral("ZdLetter na Sklad 2"));
    EXPECT_EQ(zd::printerItemText(QStringLiteral("ZdA4"), QString()), QStringLiteral("ZdA4"));
}

TEST_F(ReportSettings, FieldsAreWrittenIntoTheTemplate)
{
    zd::ReportSettingsFields f = zd::reportSettingsOf(&report, {});
    f.Copies = QStringLiteral("3");
    f.Name = QStringLiteral("Faktura");
    f.Author = QStringLiteral("Jiří Novák");
    // The description is a list of lines. The Czech author name must survive into the template,
    // decoded here as UTF-8.
    f.Description = QStringList{QStringLiteral("řádek 1"), QStringLiteral("řádek 2")};
    f.VersionMajor = QStringLiteral("2");
    zd::applyReportSettings(&report, f, nullptr);
    EXPECT_EQ(report.PrintOptions()->Copies, 3);
    EXPECT_EQ(report.ReportOptions()->Author, QStringLiteral("Jiří Novák"));
    const QString xml = QString::fromUtf8(snapshot());
    EXPECT_TRUE(xml.contains(QStringLiteral("Jiří Novák"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("Faktura")));
}

TEST_F(ReportSettings, TheWindowWritesOnOkOnly)
{
    const QByteArray before = snapshot();
    auto type = [](QDialog& d) {
        child<QLineEdit>(d, "NameE")->setText(QStringLiteral("Dodací list"));
        child<QLineEdit>(d, "CopiesE")->setText(QStringLiteral("2"));
    };
    {
        auto run = driveDialog(type, QStringLiteral("CancelB"));
        // The form is built after driveDialog is set up. The dialog then gets the name and copies
        // typed into it before the button is pressed.
        TzdReportEditorForm form(&report, nullptr);
        EXPECT_EQ(plat::ExecModal(form), QDialog::Rejected);
        EXPECT_EQ(snapshot(), before);
    }
    auto run = driveDialog(type, QStringLiteral("OkB"));
    TzdReportEditorForm form(&report, nullptr);
    EXPECT_EQ(plat::ExecModal(form), QDialog::Accepted);
    EXPECT_EQ(report.ReportOptions()->Name, QStringLiteral("Dodací list"));
    EXPECT_EQ(report.PrintOptions()->Copies, 2);
}

TEST_F(ReportSettings, BadCopiesKeepTheWindowOpen)
{
    const QByteArray before = snapshot();
    // The message about dva as a copy count is answered in advance. The window then stays open
    // until CancelB, and nothing is written.
    ui.AnswerMessage(plat::IDOK);
    bool stayed = false;
    auto run = driveDialog(
        [&](QDialog& d) {
            child<QLineEdit>(d, "NameE")->setText(QStringLiteral("X"));
            child<QLineEdit>(d, "CopiesE")->setText(QStringLiteral("dva"));
            QTest::mouseClick(child<QAbstractButton>(d, "OkB"), Qt::LeftButton);
            stayed = d.result() != QDialog::Accepted;
        },
        QStringLiteral("CancelB"));
    TzdReportEditorForm form(&report, nullptr);
    EXPECT_EQ(plat::ExecModal(form), QDialog::Rejected);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(snapshot(), before);
}

// ---------------------------------------------------------------- the report's picture

struct ReportPicture : ReportSettings {
    // Writes bytes to a file in settingsDir and returns its path. A failed open is recorded as a
    // test failure, yet the path is still returned.
    QString file(const char* name, const QByteArray& bytes)
    {
        const QString path = settingsDir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Encodes a solid w by h image as PNG bytes in memory.
    static QByteArray png(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    // The report settings window: the picture button loads FileName in the
    // picture dialog, which closes with PictureButton; then Button closes
    // the settings. Returns the settings' result.
    int run(const QString& FileName, const char* PictureButton, const char* Button)
    {
        ui.AnswerFile({FileName});
        // One runner serves both modal dialogs, told apart by object name. The settings window
        // opens the picture dialog through PictureB. In the picture dialog, LoadB takes the file
        // queued with AnswerFile, and PictureButton closes it. Back in the settings window, the
        // size shown in PictureImg is recorded before Button ends it.
        plat::ScopedModalRunner runner([&](QDialog& d) {
            d.show();
            if (d.objectName() == u"zdPictureEditorForm") {
                child<QToolButton>(d, "LoadB")->click();
                child<QToolButton>(d, PictureButton)->click();
            } else {
                QTest::mouseClick(child<QAbstractButton>(d, "PictureB"), Qt::LeftButton);
                pictureShown = child<QLabel>(d, "PictureImg")->pixmap().size();
                QTest::mouseClick(child<QAbstractButton>(d, Button), Qt::LeftButton);
            }
            d.hide();
            return d.result();
        });
        TzdReportEditorForm form(&report, nullptr);
        return plat::ExecModal(form);
    }
    QSize pictureShown;
};

TEST_F(ReportPicture, TheChosenPictureReachesTheTemplateOnOkOnly)
{
    const QString chosen = file("logo.png", png(3, 2));
    const QByteArray before = snapshot();
    // Picture accepted but settings cancelled: the 3 by 2 picture was shown, yet the template is
    // unchanged. Picture dialog cancelled but settings accepted: the picture stays empty. Only OK
    // in both dialogs writes the 3 by 2 picture.
    EXPECT_EQ(run(chosen, "OkB", "CancelB"), QDialog::Rejected);
    EXPECT_EQ(pictureShown, QSize(3, 2));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(run(chosen, "CancelB", "OkB"), QDialog::Accepted);
    EXPECT_TRUE(report.ReportOptions()->Picture()->Empty());
    EXPECT_EQ(run(chosen, "OkB", "OkB"), QDialog::Accepted);
    EXPECT_EQ(report.ReportOptions()->Picture()->Width(), 3);
    EXPECT_EQ(report.ReportOptions()->Picture()->Height(), 2);
    EXPECT_NE(snapshot(), before);
}

TEST_F(ReportPicture, ADamagedPictureIsReportedAndLeavesThePictureAsItWas)
{
    // A valid 5 by 4 picture is loaded first. Garbage bytes and the first half of a valid PNG must
    // each bring exactly one message, either MessageBox or MessageDlg, and keep the 5 by 4 picture
    // both in the window and in the template.
    report.ReportOptions()->Picture()->LoadFromBytes(png(5, 4));
    const QByteArray before = snapshot();
    const QByteArray good = png(6, 6);
    for (const QByteArray& bytes : {QByteArray("garbage, no picture"), good.left(good.size() / 2)}) {
        // Clears the recorded calls so that each damaged file's messages are counted on their own.
        ui.Reset();
        EXPECT_EQ(run(file("damaged.png", bytes), "OkB", "OkB"), QDialog::Accepted);
        EXPECT_EQ(ui.CallsOf("MessageBox").size() + ui.CallsOf("MessageDlg").size(), 1u);
        EXPECT_EQ(pictureShown, QSize(5, 4));
        EXPECT_EQ(report.ReportOptions()->Picture()->Width(), 5);
        EXPECT_EQ(snapshot(), before);
    }
}

// ---------------------------------------------------------------- designer options

TEST(DesignerOptions, CharacterUnitsKeepUnitsAndGrids)
{
    zd::DesignerOptions o;
    // With Units 3, choosing unit button 0 leaves Units at 3. The typed Grid1 of 0.5 is not taken,
    // and Grid1 ends at 0.1.
    o.GridKind = 4;
    o.Units = 3;
    zd::DesignerOptionsFields f = zd::optionsFieldsOf(o);
    f.UnitButton = 0;
    f.Grid1 = QStringLiteral("0.5");
    zd::applyDesignerOptions(o, f);
    EXPECT_EQ(o.Units, 3);
    EXPECT_DOUBLE_EQ(double(o.Grid1), 0.1);
}

TEST(DesignerOptions, ADialogGridOfZeroKeepsTheOldOne)
{
    zd::DesignerOptions o;
    zd::DesignerOptionsFields f = zd::optionsFieldsOf(o);
    // A Grid4 of 0 is ignored and the previous 4 stays, while unit button 1 is still applied.
    f.Grid4 = QStringLiteral("0");
    f.UnitButton = 1;
    zd::applyDesignerOptions(o, f);
    EXPECT_DOUBLE_EQ(double(o.Grid4), 4);
    EXPECT_EQ(o.Units, 1);
}

TEST(DesignerOptions, ABadNumberChangesNoSetting)
{
    using Field = QString zd::DesignerOptionsFields::*;
    for (Field field : {&zd::DesignerOptionsFields::Grid1, &zd::DesignerOptionsFields::Grid4,
                        &zd::DesignerOptionsFields::BandsGap, &zd::DesignerOptionsFields::CodeFontSize,
                        &zd::DesignerOptionsFields::MemoFontSize}) {
        zd::DesignerOptions o;
        zd::DesignerOptionsFields f = zd::optionsFieldsOf(o);
        // ShowGrid false and Grid4 8 are valid changes. Once any listed field is bad, neither may
        // be applied: ShowGrid stays true and Grid4 stays 4.
        f.ShowGrid = false;
        f.Grid4 = QStringLiteral("8");
        f.*field = QStringLiteral("x");
        EXPECT_THROW(zd::applyDesignerOptions(o, f), plat::Exception);
        EXPECT_TRUE(o.ShowGrid);
        EXPECT_DOUBLE_EQ(double(o.Grid4), 4);
    }
}

TEST(DesignerOptions, TheWindowWritesOnOkAndRestoreDefaultsWins)
{
    // Without a fixture, units are started here and ScriptedServices is put in use for the
    // dialogs' calls.
    dlgtest::startUnits();
    plat::ScriptedServices ui;
    plat::ScopedServices useUi{ui};
    zd::DesignerOptions o;
    {
        auto run = driveDialog([](QDialog& d) { child<QLineEdit>(d, "GapE")->setText(QStringLiteral("12")); },
                               QStringLiteral("CancelB"));
        TzdOptionsEditor form(o);
        EXPECT_EQ(plat::ExecModal(form), QDialog::Rejected);
        // BandsGap starts at 4. Cancel keeps it there, and OK in the next block writes 12.
        EXPECT_EQ(o.BandsGap, 4);
    }
    {
        auto run = driveDialog([](QDialog& d) { child<QLineEdit>(d, "GapE")->setText(QStringLiteral("12")); },
                               QStringLiteral("OkB"));
        TzdOptionsEditor form(o);
        EXPECT_EQ(plat::ExecModal(form), QDialog::Accepted);
        EXPECT_EQ(o.BandsGap, 12);
    }
    auto run = driveDialog([](QDialog& d) { child<QLineEdit>(d, "GapE")->setText(QStringLiteral("20")); },
                           QStringLiteral("RestoreDefaultsB"));
    TzdOptionsEditor form(o);
    // RestoreDefaults resets o to a fresh DesignerOptions. RestoreDefaultsB accepts the window,
    // and the restored 4 wins over the 20 typed in GapE.
    form.RestoreDefaults = [&o] { o = zd::DesignerOptions(); };
    EXPECT_EQ(plat::ExecModal(form), QDialog::Accepted);
    EXPECT_TRUE(form.DefaultsRestored());
    EXPECT_EQ(o.BandsGap, 4);
}

} // namespace
