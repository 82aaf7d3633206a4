// Page options: fields in the designer's unit, every number checked before
// anything is written, the subreports' pages changed alike; the positions'
// box takes no more than its columns need.

#include "DialogTestUtil.h"
#include "Exceptions.h"
#include "StringList.h"
#include "TextBox.h"
#include "zdClass_band.h"
#include "zdDesignerDialogsQt.h"
#include "zdEditPageOptions.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace {

using dlgtest::child;
using dlgtest::driveDialog;

// Tests the page options editor. pageOptionsOf reads page fields into strings in a display unit,
// and applyPageOptions writes them back in millimetres. applyPageOptions throws plat::Exception,
// leaving the template unchanged, when any number fails to parse. spreadColumns derives column
// width and positions from the column count, and a subreport's page follows changes made to the
// page that holds it. The fixture sets a 210 by 297 mm user paper with 10 mm margins, so the
// printable width is 190 mm.
struct PageOptions : dlgtest::ReportFixture {
    PageOptions()
    {
        page->SetPaperFormat(plat::DMPAPER_USER, 210, 297);
        page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 10;
    }
};

TEST_F(PageOptions, FieldsShowTheUnitAndOkWritesMillimetres)
{
    // In centimetres, 210 mm shows as 21 and a 10 mm margin as 1.
    zd::PageOptionsFields f = zd::pageOptionsOf(page, ruCM, nullptr);
    EXPECT_EQ(f.Width, QStringLiteral("21"));
    EXPECT_EQ(f.MarginLeft, QStringLiteral("1"));
    // Both a comma and a point are accepted as decimal separator: 2,5 cm becomes 25 mm and 1.5 cm
    // becomes 15 mm.
    f.MarginLeft = QStringLiteral("2,5");
    f.MarginBottom = QStringLiteral("1.5");
    // A duplex field of 2 is written as dmHorizontal.
    f.Duplex = 2;
    f.MirrorMargins = true;
    zd::applyPageOptions(page, f, ruCM, nullptr);
    EXPECT_DOUBLE_EQ(double(page->LeftMargin), 25);
    EXPECT_DOUBLE_EQ(double(page->BottomMargin), 15);
    EXPECT_EQ(page->Duplex, dmHorizontal);
    EXPECT_TRUE(page->MirrorMargins);
    // The value written appears as the LeftMargin attribute of the serialised template.
    const QByteArray xml = snapshot();
    EXPECT_TRUE(xml.contains("LeftMargin=\"25\"")) << xml.toStdString();
}

TEST_F(PageOptions, ANumberThatDoesNotParseLeavesThePageUntouched)
{
    const QByteArray before = snapshot();
    using Field = QString zd::PageOptionsFields::*;
    // Each numeric field in turn gets 1x, while Landscape and a valid MarginLeft are also set. A
    // write that began before every number was checked would therefore change the snapshot.
    for (Field field : {&zd::PageOptionsFields::Width, &zd::PageOptionsFields::Height,
                        &zd::PageOptionsFields::MarginLeft, &zd::PageOptionsFields::MarginTop,
                        &zd::PageOptionsFields::MarginRight, &zd::PageOptionsFields::MarginBottom,
                        &zd::PageOptionsFields::Columns, &zd::PageOptionsFields::ColumnWidth}) {
        zd::PageOptionsFields f = zd::pageOptionsOf(page, ruCM, nullptr);
        f.Landscape = true; // would be written first
        f.MarginLeft = QStringLiteral("3");
        f.*field = QStringLiteral("1x");
        EXPECT_THROW(zd::applyPageOptions(page, f, ruCM, nullptr), plat::Exception);
        EXPECT_EQ(snapshot(), before);
    }
    zd::PageOptionsFields f = zd::pageOptionsOf(page, ruCM, nullptr);
    // A positions list containing a single unparsable entry must be rejected in the same way.
    f.ColumnPositions = QStringList{QStringLiteral("0"), QStringLiteral("a")};
    EXPECT_THROW(zd::applyPageOptions(page, f, ruCM, nullptr), plat::Exception);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PageOptions, ThreeColumnsSpreadOverThePrintableWidth)
{
    zd::PageOptionsFields f = zd::pageOptionsOf(page, ruCM, nullptr);
    f.Columns = QStringLiteral("3");
    // The printable width is 210 − 10 − 10 = 190 mm, which is 19 cm, and 19 / 3 = 6.333, shown as
    // 6.33. The positions are 0, 6.33 and 2 × 6.333 = 12.67, each rounded to two decimals.
    zd::spreadColumns(f, ruCM);
    EXPECT_EQ(f.ColumnWidth, QStringLiteral("6.33"));
    EXPECT_EQ(f.ColumnPositions, (QStringList{"0", "6.33", "12.67"}));
}

TEST_F(PageOptions, CharacterUnitsShowWholeMargins)
{
    page->LeftMargin = 13;
    const zd::PageOptionsFields f = zd::pageOptionsOf(page, ruChars, nullptr);
    EXPECT_EQ(f.MarginLeft, QStringLiteral("5")); // 13 mm = 5.12 characters of 9.6 pixels
    // The 10 mm top margin likewise shows without a decimal point.
    EXPECT_FALSE(f.MarginTop.contains(u'.'));
}

TEST_F(PageOptions, ASubreportsPageChangesAlike)
{
    // A second page owned by the report and linked to a subreport on Band1. Setting the first
    // page's top margin to 4 cm must also put 40 mm on this page.
    auto* second = new TzdReportPage(&report);
    second->SetParent(&report);
    second->SetName(QStringLiteral("Page2"));
    auto* band = add<TzdBand>(page, "Band1");
    auto* sub = add<TzdSubreport>(band, "Subreport1");
    sub->SetPage(second);
    zd::PageOptionsFields f = zd::pageOptionsOf(page, ruCM, nullptr);
    f.MarginTop = QStringLiteral("4");
    zd::applyPageOptions(page, f, ruCM, nullptr);
    EXPECT_DOUBLE_EQ(double(second->TopMargin), 40);
}

struct PageDialog : PageOptions {
    TzdQtDesignerDialogs dialogs;
};

TEST_F(PageDialog, OkWritesTheTypedMarginsIntoTheTemplate)
{
    auto run = driveDialog(
        [](QDialog& d) {
            auto* left = child<QLineEdit>(d, "MarginLeftE");
            left->selectAll();
            // 3,5 with a comma comes back as 35 mm.
            QTest::keyClicks(left, "3,5");
        },
        QStringLiteral("OkB"));
    ASSERT_TRUE(dialogs.EditPage(page));
    EXPECT_DOUBLE_EQ(double(page->LeftMargin), 35);
    EXPECT_TRUE(snapshot().contains("LeftMargin=\"35\""));
}

TEST_F(PageDialog, CancelLeavesTheTemplateByteIdentical)
{
    const QByteArray before = snapshot();
    auto run = driveDialog(
        [](QDialog& d) {
            child<QLineEdit>(d, "MarginLeftE")->setText(QStringLiteral("7"));
            child<QRadioButton>(d, "LandscapeRB")->setChecked(true);
            child<QLineEdit>(d, "ColumnsNumberE")->setText(QStringLiteral("3"));
            // The up arrow inside UpDown1 is clicked as a further change. None of these changes
            // may reach the template on Cancel.
            QTest::mouseClick(child<QWidget>(d, "UpDown1")->findChild<QToolButton*>(QStringLiteral("Up")),
                              Qt::LeftButton);
        },
        QStringLiteral("CancelB"));
    EXPECT_FALSE(dialogs.EditPage(page));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PageDialog, ABadNumberKeepsTheDialogOpenAndChangesNothing)
{
    const QByteArray before = snapshot();
    // The message box for the bad top margin is answered with OK in advance, so the dialog does
    // not wait for it.
    ui.AnswerMessage(plat::IDOK);
    bool stayedOpen = false;
    auto run = driveDialog(
        [&](QDialog& d) {
            child<QRadioButton>(d, "LandscapeRB")->setChecked(true);
            child<QLineEdit>(d, "MarginTopE")->setText(QStringLiteral("abc"));
            // OK with abc in the top margin must give exactly one message and keep the dialog
            // open. The snapshot stays unchanged even while the dialog is still open, and CancelB
            // then closes it.
            QTest::mouseClick(child<QAbstractButton>(d, "OkB"), Qt::LeftButton);
            stayedOpen = d.result() != QDialog::Accepted;
            EXPECT_EQ(snapshot(), before);
        },
        QStringLiteral("CancelB"));
    EXPECT_FALSE(dialogs.EditPage(page));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).size(), 1u);
    EXPECT_EQ(snapshot(), before);
}

// A paste of megabytes into "Pozice" takes what a position per column
// needs and no more: the box holds the start of the clipboard's text up to
// its limit, beside what stays of its own text, and a key typed into the
// full box adds nothing. A short paste is taken whole.
TEST_F(PageDialog, APasteOfMegabytesIntoThePositionsTakesWhatFits)
{
    // 9,900,000 sevens, far beyond the box's limit.
    const QString huge(9'900'000, u'7');
    struct Case {
        const char* name;
        QString before;     // the box's text, all of it selected when Select
        bool select;
        QString clipboard;
        bool full;          // the box ends full
    };
    const Case cases[] = {
        {"empty box, megabytes", {}, false, huge, true},
        {"two lines, caret at the end, megabytes", QStringLiteral("10\n20"), false, huge, true},
        {"all selected, megabytes", QStringLiteral("10\n20"), true, huge, true},
        {"a short paste", QStringLiteral("10\n"), false, QStringLiteral("20\n30"), false},
    };
    for (const Case& c : cases) {
        QString text;
        int limit = 0;
        auto run = driveDialog(
            [&](QDialog& d) {
                auto* box = child<plat::PlainTextBox>(d, "ColumnPositionsM");
                // The limit is read from the box itself, so the expectations follow whatever
                // MaxLength it has.
                limit = box->MaxLength();
                box->setPlainText(c.before);
                box->setFocus();
                box->moveCursor(QTextCursor::End);
                if (c.select)
                    box->selectAll();
                QApplication::clipboard()->setText(c.clipboard);
                // Ctrl+V pastes, then 9 is typed. When the box ends full, the 9 must add nothing;
                // after the short paste it is appended.
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
                QTest::keyClick(box, Qt::Key_9);
                text = box->toPlainText();
            },
            QStringLiteral("CancelB"));
        EXPECT_FALSE(dialogs.EditPage(page)) << c.name;
        // Room for a position of a few digits in each of the 1000 columns.
        EXPECT_GE(limit, 1000 * 8) << c.name;
        // A selection is replaced by the paste, so nothing of it stays. Otherwise the paste lands
        // after the box's own text, where the caret was moved.
        const QString kept = c.select ? QString() : c.before;
        if (c.full) {
            EXPECT_EQ(text.size(), limit) << c.name;
            // With 10\n20 kept (5 characters), the box holds those plus the first limit − 5
            // sevens.
            EXPECT_EQ(text, kept + c.clipboard.left(limit - kept.size())) << c.name;
        } else {
            // 10\n, then 20\n30, then 9, giving 10\n20\n309.
            EXPECT_EQ(text, kept + c.clipboard + u'9') << c.name;
        }
    }
    // Empties the clipboard so the megabytes do not remain for later tests.
    QApplication::clipboard()->clear();
}

} // namespace
