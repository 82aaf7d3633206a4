// The barcode editor dialog through its controls: it opens on the object's
// values with a readable sample, stores every field on OK, and a bad zoom
// keeps the dialog open with the object untouched.

#include "../Decoders.h"
#include "Canvas.h"
#include "Dialogs2TestUtil.h"
#include "zdBarcodeEditorForm.h"
#include "zdDialogsSecondHalf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>


using namespace dlg2;

namespace {

// Each test starts from one Code128 barcode on MasterData1 whose expression names the Orders
// "Name" field, so the object holds text that no numeric symbology could encode.
struct BarcodeDialog : Fixture {
    TzdBarCodeView* barcode = nullptr;
    BarcodeDialog()
    {
        addOrders();
        auto* band = add<TzdMasterData>(page, "MasterData1");
        barcode = add<TzdBarCodeView>(band, "Barcode1");
        barcode->BarType = bcCode128;
        barcode->Expression = QStringLiteral("<Orders.\"Name\">");
    }
};

// The window title, the selected type and the code field come from the object. The count of 25
// matters because a later test uses each combo index as both a TBCdata index and a TzdBarcodeType
// value, so the list must follow that table's order.
TEST_F(BarcodeDialog, OpensOnTheObjectWithADecodableSample)
{
    TzdBarcodeEditorForm form;
    form.SetBarcode(barcode);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Editor čárového kódu"));
    EXPECT_EQ(form.TypeCB->currentText(), QStringLiteral("Code128"));
    EXPECT_EQ(form.TypeCB->count(), 25);
    EXPECT_EQ(form.CodeE->text(), QStringLiteral("<Orders.\"Name\">"));
    EXPECT_TRUE(form.Rotation0RB->isChecked());
    // Decoding needs zbarimg on the search path. Without it the test ends as skipped here, after
    // the control checks above have already run.
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        GTEST_SKIP() << "zbarimg is not installed";
    const QString png = dir.filePath(QStringLiteral("sample.png"));
    // The sample is stretched to three times its width and height before it is saved as a PNG for
    // the reader.
    ASSERT_TRUE(form.SampleImage().scaled(form.SampleImage().size() * 3).save(png));
    QProcess p;
    // With --quiet and --raw, zbarimg prints only the decoded data, so its trimmed output can be
    // compared as a whole. The expected 12345678 shows that the sample encodes that fixed text,
    // not the object's expression.
    p.start(zbar, {QStringLiteral("--quiet"), QStringLiteral("--raw"), png});
    // A timeout of -1 waits for as long as the reader runs.
    ASSERT_TRUE(p.waitForFinished(-1));
    EXPECT_EQ(QString::fromLatin1(p.readAllStandardOutput()).trimmed(), QStringLiteral("12345678"));
}

TEST_F(BarcodeDialog, OkStoresEveryFieldInTheTemplate)
{
    // The callback receives the dialog that EditBarcode opens, sets every control, and then
    // presses OK.
    Runner run([](QDialog& d) {
        child<QLineEdit>(d, "CodeE")->setText(QStringLiteral("123"));
        child<QComboBox>(d, "TypeCB")->setCurrentText(QStringLiteral("EAN13"));
        child<QCheckBox>(d, "CalcCheckSumCB")->setChecked(true);
        child<QCheckBox>(d, "ViewTextCB")->setChecked(false);
        // The zoom is typed with surrounding spaces and a decimal comma. The stored 2.5 below
        // requires the dialog to trim the text and to read the comma as the decimal point.
        child<QLineEdit>(d, "ZoomE")->setText(QStringLiteral(" 2,5 "));
        child<QRadioButton>(d, "Rotation90RB")->click();
        child<QPushButton>(d, "OkB")->click();
    });
    ASSERT_TRUE(zd::dialogs::EditBarcode(barcode));
    EXPECT_EQ(barcode->Expression, QStringLiteral("123"));
    EXPECT_EQ(barcode->BarType, bcCodeEAN13);
    EXPECT_TRUE(barcode->CalcCheckSum);
    EXPECT_FALSE(barcode->ShowText);
    EXPECT_EQ(double(barcode->Zoom), 2.5);
    EXPECT_EQ(barcode->Rotation, 90);
    // The saved template's XML is checked as well, so the new values must reach the stored
    // attributes and not only the object's fields.
    const QByteArray xml = saved();
    EXPECT_TRUE(xml.contains("Rotation=\"90\"")) << xml.constData();
    EXPECT_TRUE(xml.contains("Zoom=\"2.5\"")) << xml.constData();
    EXPECT_TRUE(xml.contains("Expression=\"123\"")) << xml.constData();
}

// The zoom shows once, in ZoomE; the arrows beside it step that number by
// whole numbers (from the whole part of a decimal zoom), and OK stores it.
TEST_F(BarcodeDialog, TheZoomShowsOnceAndItsArrowsStepIt)
{
    // Starting from 2.5 shows how the arrows step from the whole part: Up gives 3, Down gives 2, a
    // second Down gives 1, and OK stores 1.0.
    barcode->Zoom = 2.5L;
    QStringList numbers;
    QString afterUp, afterDown;
    Runner run([&](QDialog& d) {
        // The dialog is shown so that isVisibleTo reflects what the user would actually see.
        d.show();
        // Every visible line edit whose text contains a 2 is collected. Only ZoomE may hold the
        // zoom, so 2.5 must appear exactly once.
        for (QLineEdit* e : d.findChildren<QLineEdit*>())
            if (e->isVisibleTo(&d) && e->text().contains(u'2'))
                numbers << e->objectName();
        // No spin box may exist. The arrows are the separate UpDown1 widget, found through its Up
        // and Down tool buttons.
        EXPECT_TRUE(d.findChildren<QAbstractSpinBox*>().isEmpty());
        auto* arrows = child<QWidget>(d, "UpDown1");
        QTest::mouseClick(arrows->findChild<QToolButton*>(QStringLiteral("Up")), Qt::LeftButton);
        afterUp = child<QLineEdit>(d, "ZoomE")->text();
        QTest::mouseClick(arrows->findChild<QToolButton*>(QStringLiteral("Down")), Qt::LeftButton);
        QTest::mouseClick(arrows->findChild<QToolButton*>(QStringLiteral("Down")), Qt::LeftButton);
        afterDown = child<QLineEdit>(d, "ZoomE")->text();
        child<QPushButton>(d, "OkB")->click();
    });
    ASSERT_TRUE(zd::dialogs::EditBarcode(barcode));
    EXPECT_EQ(numbers, QStringList{QStringLiteral("ZoomE")});
    EXPECT_EQ(afterUp, QStringLiteral("3"));
    EXPECT_EQ(afterDown, QStringLiteral("1"));
    EXPECT_EQ(double(barcode->Zoom), 1.0);
}

// "dva" is not a number. The type and rotation are changed first, so the unchanged bytes prove
// that a refused OK writes none of the fields.
TEST_F(BarcodeDialog, BadZoomKeepsTheDialogOpenAndTheObjectUnchanged)
{
    const QByteArray before = saved();
    bool stayedOpen = false;
    Runner run([&](QDialog& d) {
        child<QComboBox>(d, "TypeCB")->setCurrentText(QStringLiteral("EAN13"));
        child<QRadioButton>(d, "Rotation180RB")->click();
        child<QLineEdit>(d, "ZoomE")->setText(QStringLiteral("dva"));
        child<QPushButton>(d, "OkB")->click();
        // A result that is still not Accepted right after OK shows the dialog stayed open. Cancel
        // then closes it so that EditBarcode can return.
        stayedOpen = d.result() != QDialog::Accepted;
        child<QPushButton>(d, "CancelB")->click();
    });
    EXPECT_FALSE(zd::dialogs::EditBarcode(barcode));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(saved(), before);
}

TEST_F(BarcodeDialog, CancelLeavesTheTemplateByteIdentical)
{
    const QByteArray before = saved();
    Runner run([](QDialog& d) {
        child<QLineEdit>(d, "CodeE")->setText(QStringLiteral("zmena"));
        child<QRadioButton>(d, "Rotation270RB")->click();
        child<QPushButton>(d, "CancelB")->click();
    });
    EXPECT_FALSE(zd::dialogs::EditBarcode(barcode));
    EXPECT_EQ(saved(), before);
}

// A pixel counts as red when red is above 160 and green and blue are both below 100. For example,
// (200, 50, 50) counts and (200, 120, 50) does not.
bool hasRed(const QImage& Image)
{
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QColor c = Image.pixelColor(x, y);
            if (c.red() > 160 && c.green() < 100 && c.blue() < 100)
                return true;
        }
    return false;
}

// The columns of the picture that hold a dark pixel: bars.
int darkColumns(const QImage& Image)
{
    // Each column counts at most once: the inner loop breaks at its first pixel with gray below
    // 80. For example, a bar three pixels wide adds 3.
    int columns = 0;
    for (int x = 0; x < Image.width(); ++x)
        for (int y = 0; y < Image.height(); ++y)
            if (qGray(Image.pixel(x, y)) < 80) {
                ++columns;
                break;
            }
    return columns;
}

// The barcode object's own drawing of the sample's failure: its box where
// the editor draws its sample, on white, at scale 1.
QImage objectsFailureDrawing(TzdBarcodeType Type, bool CheckSum, QSize Size)
{
    // Only the type and the check-digit flag are set on the view. For a sample 400 pixels wide,
    // the box runs from x 40 to 360 and is 180 pixels high.
    TzdBarCodeView view(nullptr);
    view.BarType = Type;
    view.CalcCheckSum = CheckSum;
    view.SetBounds(40, 20, Size.width() - 80, 180);
    QImage image(Size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The canvas is scoped to its own block, so it is destroyed before the image is returned.
        plat::TCanvas canvas(&image);
        view.Draw(&canvas, 1, 1, 0, 0);
    }
    return image;
}

// Every symbology with and without its check digit: a sample the settings
// cannot encode shows the encoder's message as the object shows its own
// failure; every other sample shows bars, read back where the readers read
// the symbology at the sample's size.
TEST_F(BarcodeDialog, EverySampleIsACodeOrTheEncodersMessage)
{
    // The form is used without being run as a dialog. Each change of combo or checkbox below is
    // read back from ExamplePB at once.
    TzdBarcodeEditorForm form;
    form.SetBarcode(barcode);
    // Without its check digit an EAN or UPC code of "12345678" is not a
    // valid code, and no reader reads it.
    const QStringList readable = {
        QStringLiteral("2_5_interleaved"), QStringLiteral("2_5_interleaved+"), QStringLiteral("Code128"),
        QStringLiteral("Code128+"),        QStringLiteral("Code128C"),         QStringLiteral("Code128C+"),
        QStringLiteral("Code93"),          QStringLiteral("Code93+"),          QStringLiteral("EAN8+"),
        QStringLiteral("EAN13+"),          QStringLiteral("UPC_A+"),           QStringLiteral("UPC_E0"),
        QStringLiteral("UPC_E0+"),         QStringLiteral("UPC_E1"),           QStringLiteral("UPC_E1+"),
        QStringLiteral("EAN128"),          QStringLiteral("EAN128+"),          QStringLiteral("EAN128C"),
    };
    // The files and labels lists grow together, so files[i] holds the sample for labels[i].
    QStringList files, labels;
    QStringList failed;
    // Twenty-five types, each with and without a check digit, give 50 samples.
    for (int type = 0; type < form.TypeCB->count(); ++type)
        for (const bool check : {false, true}) {
            form.TypeCB->setCurrentIndex(type);
            form.CalcCheckSumCB->setChecked(check);
            // The label is the TBCdata name, with "+" added when the check digit is on, for
            // example "EAN13+".
            const QString label = QString::fromLatin1(TBCdata[std::size_t(type)].Name) + (check ? QStringLiteral("+") : QString());
            const QImage sample = form.ExamplePB->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
            // The pixmap that the dialog shows must equal SampleImage pixel for pixel.
            EXPECT_EQ(sample, form.SampleImage().convertToFormat(QImage::Format_RGB32)) << qPrintable(label);
            // A non-empty SampleError selects the failure path: the sample must contain red and
            // must match the object's own failure drawing exactly.
            if (!form.SampleError().isEmpty()) {
                failed << label;
                EXPECT_TRUE(hasRed(sample)) << qPrintable(label);
                EXPECT_EQ(sample, objectsFailureDrawing(TzdBarcodeType(type), check, sample.size()))
                    << qPrintable(label + QStringLiteral(": ") + form.SampleError());
                continue;
            }
            EXPECT_FALSE(hasRed(sample)) << qPrintable(label);
            // More than 20 dark columns are required as evidence of bars.
            EXPECT_GT(darkColumns(sample), 20) << qPrintable(label);
            // Labels outside the readable list are still checked for bars but are not passed to
            // the readers.
            if (!readable.contains(label))
                continue;
            // The number is taken before the file is appended, so the names run sample0.png,
            // sample1.png and so on.
            files << dir.filePath(QStringLiteral("sample%1.png").arg(files.size()));
            labels << label;
            ASSERT_TRUE(sample.save(files.back()));
        }
    // EAN128C with its check digit must be among the failures.
    EXPECT_TRUE(failed.contains(QStringLiteral("EAN128C+"))) << qPrintable(failed.join(u' '));
    // The equal count means every readable label produced bars and none of them failed.
    EXPECT_EQ(labels.size(), readable.size());
    if (QStandardPaths::findExecutable(QStringLiteral("ZXingReader")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "ZXingReader or zbarimg is not installed";
    // Both readers read every file, and result i belongs to files[i].
    const std::vector<zdtest::ReadSymbols> zxing = zdtest::zxingRead(files);
    const std::vector<zdtest::ReadSymbols> zbar = zdtest::zbarRead(files);
    for (int i = 0; i < files.size(); ++i) {
        QStringList read;
        for (const auto* symbols : {&zxing[std::size_t(i)], &zbar[std::size_t(i)]})
            for (const zdtest::ReadSymbol& s : *symbols)
                read << s.text;
        // Either reader is enough. The texts from both are joined, and only the substring 2345 is
        // required.
        EXPECT_TRUE(read.join(u'|').contains(QStringLiteral("2345")))
            << qPrintable(labels[i] + QStringLiteral(": ") + read.join(u'|'));
    }
}
} // namespace
