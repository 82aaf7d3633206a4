/*
 * Tests for the page-settings dialog and the search dialog. Each page-settings test builds a
 * Dialog, which is a 210 by 297 page with margins of 10 and 12.5, handed to a shown form with a
 * display unit (0 for centimetres, 1 for inches). The test then edits a field or clicks a control,
 * closes the form with done(), and checks the page, the current printer or the calls recorded by
 * the scripted services.
 */
#include "PreviewTestUtil.h"

#include "FormatSettings.h"
#include "Modal.h"
#include "ScriptedServices.h"
#include "zdPreviewPageSettings.h"
#include "zdPrinter.h"
#include "zdRes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The page is declared before the form, so it is destroyed after it, and the raw pointer in
// form.Page stays valid for the form's whole life.
struct Dialog {
    std::unique_ptr<TzdReportPage> page = previewtest::blankPage(210, 297);
    TzdPageSettingsForm form;
    explicit Dialog(int units)
    {
        page->SetPaperSize(9); // A4
        page->LeftMargin = 10;
        page->TopMargin = 12.5L;
        form.Page = page.get();
        form.Units = units;
        // The form is shown so that visibility checks mean something: a refused OK is recognised
        // by the form still being visible.
        form.show();
    }
};

} // namespace

TEST(PageSettings, ShowsTheDisplayUnit)
{
    Dialog cm(0);
    EXPECT_EQ(cm.form.WidthE->text(), QStringLiteral("21"));
    EXPECT_EQ(cm.form.UnitL1->text(), QStringLiteral("cm"));
    Dialog in(1);
    const QChar sep = plat::FormatSettings().DecimalSeparator;
    // 210 mm divided by 25.4 is 8.2677 in, shown with two decimals as 8.27; the separator comes
    // from the platform settings so the expectation holds in any locale.
    EXPECT_EQ(in.form.WidthE->text(), QStringLiteral("8") + sep + QStringLiteral("27"));
    EXPECT_EQ(in.form.UnitL3->text(), QStringLiteral("in"));
}

TEST(PageSettings, TheChosenOrientationShowsItsPicture)
{
    Dialog d(0);
    const zd::ImageList pictures = zd::programImages(QStringLiteral("Orientation"), 48, 48);
    ASSERT_EQ(pictures.size(), 2);
    auto shown = [](QLabel* l) { return l->pixmap().toImage().convertToFormat(QImage::Format_ARGB32); };
    EXPECT_EQ(shown(d.form.PortraitImg), pictures[0].convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(shown(d.form.LandscapeImg), pictures[1].convertToFormat(QImage::Format_ARGB32));
    EXPECT_TRUE(d.form.PortraitImg->isVisible());
    EXPECT_FALSE(d.form.LandscapeImg->isVisible());
    // A real mouse click on the radio button drives the form's own toggle handling, so the swap of
    // pictures is tested through the signal path rather than through setChecked.
    QTest::mouseClick(d.form.LandscapeRB, Qt::LeftButton, {}, QPoint(4, d.form.LandscapeRB->height() / 2));
    EXPECT_FALSE(d.form.PortraitImg->isVisible());
    EXPECT_TRUE(d.form.LandscapeImg->isVisible());
    // Both pictures take the same place.
    d.form.OrientationL->layout()->activate();
    EXPECT_EQ(d.form.LandscapeImg->geometry().topLeft(), d.form.PortraitImg->geometry().topLeft());
}

TEST(PageSettings, OkWithoutEditsKeepsTheExactSizes)
{
    // Both units must give back the stored millimetres unchanged. Re-reading the shown 8.27 in
    // would give 210.058 mm, so an untouched field must not be converted back from its text.
    for (int units : {0, 1}) {
        Dialog d(units);
        d.form.done(QDialog::Accepted);
        EXPECT_EQ(d.page->PaperWidth(), 210) << units;
        EXPECT_EQ(d.page->PaperHeight(), 297) << units;
        EXPECT_EQ(d.page->LeftMargin, 10) << units;
        EXPECT_EQ(d.page->TopMargin, 12.5L) << units;
    }
}

TEST(PageSettings, TypedValuesAreConverted)
{
    Dialog d(0);
    d.form.MarginLeftE->setText(QStringLiteral("2,5"));
    d.form.done(QDialog::Accepted);
    // 2.5 cm times 10 is 25 mm; EXPECT_NEAR allows for the long double going through
    // floating-point conversion.
    EXPECT_NEAR(double(d.page->LeftMargin), 25, 1e-9);
}

TEST(PageSettings, NonPositiveSizesAreRefused)
{
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    // Each row names a line edit by object name and a text that must be refused: zero, a negative
    // size, a non-number and a negative margin.
    const char* bad[][2] = {{"WidthE", "0"}, {"HeightE", "-3"}, {"WidthE", "abc"}, {"MarginTopE", "-1"}};
    for (auto& b : bad) {
        Dialog d(0);
        d.form.findChild<QLineEdit*>(QString::fromLatin1(b[0]))->setText(QString::fromLatin1(b[1]));
        d.form.done(QDialog::Accepted);
        EXPECT_TRUE(d.form.isVisible()) << b[0] << b[1];
        EXPECT_EQ(d.page->PaperWidth(), 210);
        EXPECT_EQ(d.page->TopMargin, 12.5L);
    }
    // Each refused OK shows one message box, recorded by the scripted services instead of shown,
    // so four rows give four calls.
    EXPECT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).size(), 4u);
}

TEST(PageSettings, CancelChangesNeitherPageNorPrinter)
{
    TzdCustomPrinter* printer = zdPrinters()->CurrentPrinter();
    ASSERT_NE(printer, nullptr);
    const int paper = printer->Paper();
    // The printer's paper, size and orientation are captured before the dialog opens so Cancel can
    // be checked against them.
    const long double w = printer->PaperWidth(), h = printer->PaperHeight();
    const auto o = printer->Orientation();
    Dialog d(0);
    d.form.LandscapeRB->click();
    // The index is capped at count - 1 so the change still happens when the list has fewer than
    // three sizes.
    d.form.SizeCB->setCurrentIndex(std::min(2, d.form.SizeCB->count() - 1));
    d.form.done(QDialog::Rejected);
    EXPECT_EQ(printer->Paper(), paper);
    EXPECT_EQ(printer->PaperWidth(), w);
    EXPECT_EQ(printer->PaperHeight(), h);
    EXPECT_EQ(printer->Orientation(), o);
    EXPECT_EQ(d.page->Orientation(), plat::poPortrait);
    EXPECT_EQ(d.page->PaperWidth(), 210);
}

TEST(SearchDialog, KeepsTheLastTextOnlyAfterOk)
{
    // LastText is shared by every TzdSearchDialog, so it is cleared first so that nothing from
    // earlier tests carries over.
    TzdSearchDialog::LastText().clear();
    {
        TzdSearchDialog d;
        d.show();
        d.TextE->setText(QStringLiteral("kód"));
        d.done(QDialog::Rejected);
    }
    {
        TzdSearchDialog d;
        d.show();
        EXPECT_TRUE(d.TextE->text().isEmpty());
        EXPECT_FALSE(d.ReplacePanel->isVisible());
        d.TextE->setText(QStringLiteral("kód"));
        d.done(QDialog::Accepted);
    }
    TzdSearchDialog d;
    d.show();
    EXPECT_EQ(d.TextE->text(), QStringLiteral("kód"));
}
