// The print dialog offscreen over the sandbox's printers: options into its
// controls and back, printer changes, cancelling, and one printed choice.
#include "CupsSandbox.h"
#include "Modal.h"
#include "ScriptedServices.h"
#include "SyntheticPages.h"
#include "zdPrintDialog.h"
#include "zdRes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTest>

using namespace plat;
using printtest::CapturedJob;
using printtest::SyntheticPages;

namespace {

// EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions returning
// void, and this helper is also called inside the modal runners' int-returning lambdas; on a miss
// the failure names the child and the result is null.
template <typename W>
W* child(QWidget& form, const char* name)
{
    W* w = form.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Each test starts with "ZdA4" as the current printer of the shared list, which later tests rely
// on, for example when Cancel is expected to restore "ZdA4".
class PrintDialogTest : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        // The sandbox fixture skips or fails when it cannot provide its printers; the list is then
        // left untouched.
        if (IsSkipped() || HasFailure())
            return;
        TzdPrinters* printers = zdPrinters();
        // The list is refilled only when "ZdA4" is missing, so the printer index below is never
        // looked up in a list without it.
        if (printers->IndexOf(QStringLiteral("ZdA4")) < 0)
            printers->FillPrinters();
        printers->SetPrinterIndex(printers->IndexOf(QStringLiteral("ZdA4")));
    }
    // The scripted services are declared before the scope that installs them, so C++ member order
    // constructs them first and destroys them last, after the scope has let go of them.
    ScriptedServices ui;
    ScopedServices use{ui};
};

// Gives the box's item texts in index order, so a whole paper list can be compared in one
// expectation.
QStringList items(QComboBox* cb)
{
    QStringList list;
    for (int i = 0; i < cb->count(); ++i)
        list << cb->itemText(i);
    return list;
}

} // namespace

// Every field of the settings, plus the dialog's own duplex mode, must reach its control when
// FormShow runs.
TEST_F(PrintDialogTest, OptionsBecomeControlsWhenShown)
{
    zd::PrintSettings o;
    o.Copies = 3;
    o.Collate = false;
    o.PageNumbers = QStringLiteral("2-4");
    o.PrintPages = ppEven;
    o.Reverse = true;
    o.PrintMode = pmScale;
    o.PrintOnSheet = DMPAPER_A5;
    // The second argument is the page shown in a preview; 0 means none.
    TzdPrintDialog d(o, 0);
    // Duplex is kept on the dialog, not in the settings; mode 2 shows as "po šířce".
    d.DuplexMode = 2;
    d.FormShow();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Tisk"));
    EXPECT_EQ(child<QComboBox>(d, "PrintersCB")->currentText(), QStringLiteral("ZdA4"));
    EXPECT_EQ(child<QSpinBox>(d, "UpDown1")->value(), 3);
    EXPECT_FALSE(child<QCheckBox>(d, "CollateCB")->isChecked());
    // A non-empty page list selects the page-numbers choice instead of "all".
    EXPECT_TRUE(child<QRadioButton>(d, "PageNumbersRB")->isChecked());
    EXPECT_EQ(child<QLineEdit>(d, "PageNumbersE")->text(), QStringLiteral("2-4"));
    EXPECT_EQ(child<QComboBox>(d, "PrintPagesCB")->currentText(), QStringLiteral("Sudé stránky"));
    EXPECT_EQ(child<QComboBox>(d, "OrderCB")->currentText(), QStringLiteral("Opačné (9-1)"));
    EXPECT_EQ(child<QComboBox>(d, "DuplexCB")->currentText(), QStringLiteral("po šířce"));
    EXPECT_EQ(child<QComboBox>(d, "PrintModeCB")->currentText(), QStringLiteral("Upravit měřítko"));
    QComboBox* paper = child<QComboBox>(d, "PagPageSizeCB");
    // The paper box is enabled here because the mode is pmScale; under the default mode it is
    // disabled, as the next test shows.
    EXPECT_TRUE(paper->isEnabled());
    EXPECT_EQ(paper->currentText(), QStringLiteral("A5"));
    // The printer's papers without its own size, under the default item.
    EXPECT_EQ(items(paper), (QStringList{QStringLiteral("Výchozí"), QStringLiteral("Postcard"), QStringLiteral("A5"),
                                         QStringLiteral("A4"), QStringLiteral("Letter"), QStringLiteral("A3")}));
}

TEST_F(PrintDialogTest, ControlsBecomeOptionsOnOk)
{
    zd::PrintSettings o;
    TzdPrintDialog d(o, 0);
    d.FormShow();
    // Default settings show the default paper item, and the box stays disabled until another mode
    // is chosen.
    EXPECT_EQ(child<QComboBox>(d, "PagPageSizeCB")->currentText(), QStringLiteral("Výchozí"));
    EXPECT_FALSE(child<QComboBox>(d, "PagPageSizeCB")->isEnabled());
    child<QSpinBox>(d, "UpDown1")->setValue(4);
    child<QCheckBox>(d, "CollateCB")->setChecked(false);
    child<QLineEdit>(d, "PageNumbersE")->setText(QStringLiteral("1,3"));
    child<QRadioButton>(d, "PageNumbersRB")->setChecked(true);
    // The page-parity box is indexed by the ppXxx values themselves, and the mode box by the pmXxx
    // values.
    child<QComboBox>(d, "PrintPagesCB")->setCurrentIndex(ppOdd);
    // Order index 1 is the reverse order, read back as Reverse set to true.
    child<QComboBox>(d, "OrderCB")->setCurrentIndex(1);
    child<QComboBox>(d, "DuplexCB")->setCurrentIndex(3);
    child<QComboBox>(d, "PrintModeCB")->setCurrentIndex(pmJoin);
    // The mode is set from code, so the click handler is called here directly to let the paper box
    // react to it.
    d.PrintModeCBClick();
    // Another mode than the default proposes A4.
    EXPECT_EQ(child<QComboBox>(d, "PagPageSizeCB")->currentText(), QStringLiteral("A4"));
    // FormHide returns the code it is given; 1 writes the controls back into the settings, while 2
    // cancels (see the printer-change test).
    EXPECT_EQ(d.FormHide(1), 1);
    EXPECT_EQ(o.Copies, 4);
    EXPECT_FALSE(o.Collate);
    EXPECT_EQ(o.PageNumbers, QStringLiteral("1,3"));
    EXPECT_EQ(o.PrintPages, ppOdd);
    EXPECT_TRUE(o.Reverse);
    // The duplex choice comes back on the dialog, not in the settings.
    EXPECT_EQ(d.DuplexMode, 3);
    EXPECT_EQ(o.PrintMode, pmJoin);
    EXPECT_EQ(o.PrintOnSheet, DMPAPER_A4);
}

TEST_F(PrintDialogTest, TheDefaultSheetComesBackAsTheDefaultItem)
{
    zd::PrintSettings o;
    o.PrintMode = pmScale;
    // DMPAPER_USER stands for "the default sheet" and travels as the default item and back.
    o.PrintOnSheet = DMPAPER_USER;
    TzdPrintDialog d(o, 0);
    d.FormShow();
    EXPECT_EQ(child<QComboBox>(d, "PagPageSizeCB")->currentText(), QStringLiteral("Výchozí"));
    ASSERT_EQ(d.FormHide(1), 1);
    EXPECT_EQ(o.PrintOnSheet, DMPAPER_USER);
}

TEST_F(PrintDialogTest, EnteringThePageNumbersChoosesThem)
{
    zd::PrintSettings o;
    TzdPrintDialog d(o, 0);
    d.FormShow();
    // The dialog is really shown so that giving the field focus produces focus events.
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_TRUE(child<QRadioButton>(d, "AllRB")->isChecked());
    QLineEdit* numbers = child<QLineEdit>(d, "PageNumbersE");
    // Focusing the page field, once its events are processed, selects the page-numbers radio
    // button without a click.
    numbers->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(child<QRadioButton>(d, "PageNumbersRB")->isChecked());
    // Typed keys, not setText, so the text goes through the field's own input handling.
    QTest::keyClicks(numbers, QStringLiteral("3-"));
    EXPECT_EQ(d.FormHide(1), 1);
    EXPECT_EQ(o.PageNumbers, QStringLiteral("3-"));
    d.hide();
}

TEST_F(PrintDialogTest, CurrentPageIsTheShownOneOrTheFirstWithoutAPreview)
{
    // With page 5 shown the current page is "5"; with 0, no preview, it is the first page, "1".
    for (int shown : {5, 0}) {
        zd::PrintSettings o;
        TzdPrintDialog d(o, shown);
        d.FormShow();
        child<QRadioButton>(d, "CurPageRB")->setChecked(true);
        // An emptied copies field counts as one copy.
        child<QSpinBox>(d, "UpDown1")->findChild<QLineEdit*>(QStringLiteral("CopiesE"))->clear();
        ASSERT_EQ(d.FormHide(1), 1);
        EXPECT_EQ(o.PageNumbers, shown ? QStringLiteral("5") : QStringLiteral("1"));
        EXPECT_EQ(o.Copies, 1);
        EXPECT_EQ(o.PrintOnSheet, DMPAPER_USER); // the default item
    }
}

TEST_F(PrintDialogTest, PrinterChangeKeepsAPaperTheNewPrinterHasAndResetsOneItLacks)
{
    zd::PrintSettings o;
    o.PrintMode = pmScale;
    for (const char* paperName : {"Letter", "A5"}) {
        // The paper number is taken from the current printer, ZdA4, before the dialog exists.
        o.PrintOnSheet = zdPrinters()->CurrentPrinter()->PaperNameToNumber(QString::fromLatin1(paperName));
        TzdPrintDialog d(o, 0);
        d.FormShow();
        QComboBox* printers = child<QComboBox>(d, "PrintersCB");
        QComboBox* paper = child<QComboBox>(d, "PagPageSizeCB");
        ASSERT_EQ(paper->currentText(), QString::fromLatin1(paperName));
        // Changing the printer box and calling its handler switches the shared list's current
        // printer, not just the box.
        printers->setCurrentIndex(printers->findText(QStringLiteral("ZdLetter")));
        d.PrintersCBClick();
        EXPECT_EQ(zdPrinters()->CurrentPrinter()->Name(), QStringLiteral("ZdLetter"));
        // ZdLetter offers only Letter, so its list holds just the default item and Letter.
        EXPECT_EQ(items(paper), (QStringList{QStringLiteral("Výchozí"), QStringLiteral("Letter")}));
        // Letter exists on ZdLetter and stays chosen; A5 does not, so the choice falls back to the
        // default item.
        EXPECT_EQ(paper->currentText(), QString::fromLatin1(paperName) == QLatin1String("Letter")
                                            ? QStringLiteral("Letter")
                                            : QStringLiteral("Výchozí"));
        // Cancel puts the printer of before the dialog back.
        EXPECT_EQ(d.FormHide(2), 2);
        EXPECT_EQ(zdPrinters()->CurrentPrinter()->Name(), QStringLiteral("ZdA4"));
    }
}

TEST_F(PrintDialogTest, DriverSidesBecomeTheDuplexChoice)
{
    struct {
        const char* printer;
        const char* sides;
        const char* expected;
    } cases[] = {{"ZdA4", "po délce", "po délce"}, {"ZdLetter", "jednostranně", "jednostranně"}};
    for (const auto& c : cases) {
        // The printer is set on the list before the dialog is built, so the dialog opens on it.
        zdPrinters()->SetPrinterIndex(zdPrinters()->IndexOf(QString::fromLatin1(c.printer)));
        zd::PrintSettings o;
        TzdPrintDialog d(o, 0);
        d.FormShow();
        // While the runner is in scope, the modal properties dialog is handled by this lambda,
        // which picks the sides by their text and accepts.
        ScopedModalRunner runner([&c](QDialog& props) {
            auto* sides = props.findChild<QComboBox*>(QStringLiteral("DuplexCB"));
            sides->setCurrentIndex(sides->findText(QString::fromUtf8(c.sides)));
            return int(QDialog::Accepted);
        });
        // Opens the printer properties; on accept the driver's sides become the dialog's duplex
        // choice.
        d.PropButtonClick();
        EXPECT_EQ(child<QComboBox>(d, "DuplexCB")->currentText(), QString::fromUtf8(c.expected)) << c.printer;
        zdPrinters()->CurrentPrinter()->AbortDocument(); // the driver's choice lasts one document
    }
}

TEST_F(PrintDialogTest, OneRunOfChoicesGivesTheExpectedJob)
{
    // A document of five synthetic pages, each holding its "Strana N" text.
    SyntheticPages store(5);
    store.TitleText = QStringLiteral("dialog");
    // With ShowDialog set, Print opens the print dialog, which the runner below fills in.
    store.Options.ShowDialog = true;
    ScopedModalRunner runner([](QDialog& d) {
        // Pages 2 to 5, even ones only, in reverse order: 2-5 gives 2,3,4,5, even gives 2,4,
        // reversed gives 4,2.
        child<QLineEdit>(d, "PageNumbersE")->setText(QStringLiteral("2-5"));
        child<QRadioButton>(d, "PageNumbersRB")->setChecked(true);
        child<QComboBox>(d, "PrintPagesCB")->setCurrentIndex(ppEven);
        child<QComboBox>(d, "OrderCB")->setCurrentIndex(1);
        // Two uncollated copies with duplex index 1, which the job carries as DuplexNoTumble.
        child<QSpinBox>(d, "UpDown1")->setValue(2);
        child<QCheckBox>(d, "CollateCB")->setChecked(false);
        child<QComboBox>(d, "DuplexCB")->setCurrentIndex(1);
        child<QPushButton>(d, "OkB")->click();
        // After the OK click the runner returns the dialog's own result, as a real modal run
        // would.
        return d.result();
    });
    ASSERT_TRUE(store.Print());
    const QList<CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].title, QStringLiteral("dialog"));
    EXPECT_EQ(jobs[0].copies, QStringLiteral("2"));
    EXPECT_TRUE(jobs[0].HasOption(QStringLiteral("Duplex=DuplexNoTumble"))) << jobs[0].options.toStdString();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("job.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jobs[0].data);
    }
    QByteArray text;
    printtest::Run(QStringLiteral("pdftotext '%1' -").arg(pdf), &text);
    // Only the two chosen pages reach the job, in the order worked out above.
    EXPECT_EQ(QString::fromUtf8(text).simplified(), QStringLiteral("Strana 4 Strana 2"));
    // The choices lasted one job; the duplex choice stays.
    EXPECT_TRUE(store.Options.PageNumbers.isEmpty());
    EXPECT_EQ(store.Options.Copies, 1);
    EXPECT_EQ(store.Options.Duplex, dmVertical);
}

TEST_F(PrintDialogTest, PrintToFileWritesThePrnAndACancelledNameCancelsThePrint)
{
    QTemporaryDir dir;
    SyntheticPages store(2);
    store.Options.ShowDialog = true;
    ScopedModalRunner runner([](QDialog& d) {
        child<QCheckBox>(d, "FileCB")->setChecked(true);
        child<QPushButton>(d, "OkB")->click();
        return d.result();
    });
    // The save dialog is answered with a ".txt" name, yet the file appears under the same base
    // name with ".prn".
    ui.AnswerFile({dir.filePath(QStringLiteral("vystup.txt"))});
    ASSERT_TRUE(store.Print());
    const std::vector<ServiceCall> saves = ui.CallsOf(QStringLiteral("SaveDialog"));
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].caption, QStringLiteral("Tisknout do souboru"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("vystup.prn"))));
    // The output file name is cleared after the print, so the next print goes to the printer
    // again.
    EXPECT_TRUE(zdPrinters()->CurrentPrinter()->FileName().isEmpty());

    // The second time the save dialog is cancelled; Print then returns false and draws no page.
    ui.Cancel(QStringLiteral("SaveDialog"));
    store.Drawn.clear();
    EXPECT_FALSE(store.Print());
    EXPECT_TRUE(store.Drawn.empty());
    EXPECT_TRUE(zdPrinters()->CurrentPrinter()->FileName().isEmpty());
}

TEST_F(PrintDialogTest, EachPrintModeShowsItsOwnPictureBesideItsName)
{
    zd::PrintSettings o;
    TzdPrintDialog d(o, 0);
    QComboBox* modes = child<QComboBox>(d, "PrintModeCB");
    // Four modes, each expected to carry its own 64 by 32 picture, no two alike.
    ASSERT_EQ(modes->count(), 4);
    QList<QImage> pictures;
    for (int i = 0; i < modes->count(); ++i) {
        const QImage picture = modes->itemData(i, Qt::DecorationRole).value<QImage>();
        EXPECT_EQ(picture.size(), QSize(64, 32)) << i;
        EXPECT_FALSE(pictures.contains(picture)) << i;
        pictures << picture;
    }
    QStyleOptionViewItem option;
    // An item 34 high holds the 32-pixel picture with one pixel above and one below: 1 + 32 + 1 =
    // 34.
    option.rect = QRect(0, 0, 257, 34);
    option.palette = modes->palette();
    const QModelIndex index = modes->model()->index(2, 0);
    EXPECT_EQ(modes->itemDelegate()->sizeHint(option, index).height(), 34);
    // The picture lands at (2, 1) of the item.
    QImage item(257, 34, QImage::Format_ARGB32);
    item.fill(Qt::white);
    {
        QPainter p(&item);
        modes->itemDelegate()->paint(&p, option, index);
    }
    // The painted item is compared with the picture drawn over the list's base colour, so
    // transparent parts of the picture must show that background.
    EXPECT_EQ(item.copy(2, 1, 64, 32).convertToFormat(QImage::Format_ARGB32),
              [&] {
                  QImage expected(64, 32, QImage::Format_ARGB32);
                  expected.fill(modes->palette().color(QPalette::Base));
                  QPainter p(&expected);
                  p.drawImage(0, 0, pictures[2]);
                  return expected;
              }());
}

// Closed, the print-mode box shows the chosen mode's picture too, as its
// list does.
TEST_F(PrintDialogTest, TheClosedPrintModeBoxShowsTheChosenModesPicture)
{
    zd::PrintSettings o;
    TzdPrintDialog d(o, 0);
    // Shown so that grabbing the box renders it as on screen.
    d.show();
    QComboBox* modes = child<QComboBox>(d, "PrintModeCB");
    // Whether the picture, on the list's background, stands anywhere in the box.
    auto showsPicture = [modes](int mode) {
        QImage expected(64, 32, QImage::Format_ARGB32);
        expected.fill(modes->palette().color(QPalette::Base));
        QPainter(&expected).drawImage(0, 0, modes->itemData(mode, Qt::DecorationRole).value<QImage>());
        const QImage box = modes->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Tries every position where a 64 by 32 area fits inside the grabbed box.
        for (int y = 0; y + 32 <= box.height(); ++y)
            for (int x = 0; x + 64 <= box.width(); ++x)
                if (box.copy(x, y, 64, 32) == expected)
                    return true;
        return false;
    };
    for (int mode = 0; mode < modes->count(); ++mode) {
        modes->setCurrentIndex(mode);
        EXPECT_TRUE(showsPicture(mode)) << mode;
        // The next mode's picture (the last wraps to 0) must be absent, so the box shows the
        // chosen picture and not a fixed one.
        EXPECT_FALSE(showsPicture((mode + 1) % modes->count())) << mode;
    }
}

// At the dialog's own size every text is shown whole in the desktop's
// font, each control inside its group.
TEST_F(PrintDialogTest, EveryTextFitsItsControl)
{
    zd::PrintSettings o;
    TzdPrintDialog d(o, 0);
    d.show();
    for (const char* name : {"FileCB", "CollateCB", "AllRB", "CurPageRB", "PageNumbersRB", "NameL", "WhereL",
                             "CopiesL", "PrintL", "OrderL", "DuplexL", "PagSizeL"}) {
        QWidget* w = child<QWidget>(d, name);
        ASSERT_NE(w, nullptr);
        // A hint no wider than the control means its text is not cut off.
        EXPECT_LE(w->sizeHint().width(), w->width()) << name;
        // The control's geometry must lie inside its parent group's rectangle.
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << name;
    }
    // A push button's hint has a minimum width of its own: its text counts.
    for (const char* name : {"OkB", "CancelB", "PropButton"}) {
        auto* b = child<QPushButton>(d, name);
        ASSERT_NE(b, nullptr);
        // The text's advance must leave more than 6 pixels of the button's width to spare.
        EXPECT_LT(b->fontMetrics().horizontalAdvance(b->text()), b->width() - 6) << name;
    }
    EXPECT_EQ(child<QCheckBox>(d, "FileCB")->text(), QStringLiteral("Tisknout do souboru"));
}

TEST_F(PrintDialogTest, CopiesShowTheCollatedOrTheUncollatedPicture)
{
    zd::PrintSettings o;
    TzdPrintDialog d(o, 0);
    // Two pictures of 92 by 53 are expected: collated first, then uncollated.
    const zd::ImageList pictures = zd::programImages(QStringLiteral("CopiesPictures"), 92, 53);
    ASSERT_EQ(pictures.size(), 2);
    QWidget* copies = child<QWidget>(d, "CopiesPB");
    auto shown = [copies] { return copies->grab().toImage().convertToFormat(QImage::Format_ARGB32); };
    auto expected = [copies](const QImage& picture) {
        QImage e(copies->size(), QImage::Format_ARGB32);
        e.fill(copies->palette().color(QPalette::Window));
        QPainter(&e).drawImage(0, 0, picture);
        return e;
    };
    QCheckBox* collate = child<QCheckBox>(d, "CollateCB");
    // Collate starts checked, so the collated picture shows first.
    ASSERT_TRUE(collate->isChecked());
    EXPECT_EQ(shown(), expected(pictures[0]));
    // A real mouse click near the box's left edge, at half its height, so the toggle goes through
    // the check box's own handling before the picture is checked.
    QTest::mouseClick(collate, Qt::LeftButton, {}, QPoint(4, collate->height() / 2));
    EXPECT_FALSE(collate->isChecked());
    EXPECT_EQ(shown(), expected(pictures[1]));
    // The print modes' pictures are the dialog's strip, in mode order.
    const zd::ImageList modes = zd::programImages(QStringLiteral("PrintModes"), 64, 32);
    QComboBox* modeCB = child<QComboBox>(d, "PrintModeCB");
    ASSERT_EQ(modes.size(), modeCB->count());
    for (int i = 0; i < modeCB->count(); ++i)
        EXPECT_EQ(modeCB->itemData(i, Qt::DecorationRole).value<QImage>(), modes[i]) << i;
}
