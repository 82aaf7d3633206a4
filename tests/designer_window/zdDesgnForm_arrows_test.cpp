// The edits with arrows of the designer's dialogs, as the designer window
// opens them: typed keys and arrows (clicked, or the arrow keys in the
// field) work on the one number the field shows, within the field's
// range, and OK stores it in the saved template. The barcode editor's
// sample shows the encoder's message where the sample cannot be encoded.

#include "WindowFixture.h"

#include "zdBarcod.h"
#include "zdBarcodeEditorForm.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <functional>

namespace {

struct ArrowEdits : windowtest::Window {
    TzdBand* band = nullptr;
    TzdBarCodeView* barcode = nullptr;

    // A master data band put on the page through the bands menu.
    void openWithBand()
    {
        open();
        form->BandsPopup()->findChild<QAction*>(QStringLiteral("BandItem6"))->trigger();
        band = dynamic_cast<TzdBand*>(report.FindObject(QStringLiteral("MasterData1")));
        ASSERT_NE(band, nullptr);
        model().EditAfterInsert = false;
    }
    QPoint pagePoint(long double x, long double y)
    {
        const long double s = model().Scale();
        return QPoint(int(std::lround(double(x * s))), int(std::lround(double(y * s))));
    }
    void doubleClickPage(long double x, long double y)
    {
        clickPage(x, y);
        QTest::mouseDClick(form->Workspace(), Qt::LeftButton, {}, pagePoint(x, y));
    }
    // The template as saved.
    QByteArray saved()
    {
        const QString file = path("arrows.zd3");
        report.SaveToFile(file);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

// The dialog shown and active, so that keys reach it as the user's do.
void showActive(QDialog& d)
{
    d.show();
    d.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
}

template <class W> W* find(QDialog& d, const QString& Name)
{
    auto* w = d.findChild<W*>(Name);
    EXPECT_NE(w, nullptr) << qPrintable(Name);
    return w;
}

// Replaces the field's text by typed keys: a click into it, Home and
// Shift+End, the characters.
void typeInto(QDialog& d, QLineEdit* Field, const QString& Text)
{
    QTest::mouseClick(Field, Qt::LeftButton, {}, QPoint(5, Field->height() / 2));
    EXPECT_EQ(d.focusWidget(), Field) << qPrintable(Field->objectName());
    QTest::keyClick(d.windowHandle(), Qt::Key_Home);
    QTest::keyClick(d.windowHandle(), Qt::Key_End, Qt::ShiftModifier);
    for (const QChar c : Text)
        QTest::keyClick(d.windowHandle(), c.toLatin1());
}

// A click on the upper or the lower arrow of an up-down control.
void clickArrow(QWidget* Arrows, bool Up)
{
    auto* arrow = Arrows->findChild<QToolButton*>(Up ? QStringLiteral("Up") : QStringLiteral("Down"));
    ASSERT_NE(arrow, nullptr) << qPrintable(Arrows->objectName());
    QTest::mouseClick(arrow, Qt::LeftButton);
}

// The data band's record count: 10 typed over 5, then the up arrow, gives
// 11 in the field and in the saved template.
TEST_F(ArrowEdits, TheDataBandsUpArrowStepsFromTheTypedCount)
{
    openWithBand();
    dynamic_cast<TzdDataBand*>(band)->SetRowCount(5);
    QString shown;
    plat::ScopedModalRunner runner([&](QDialog& d) {
        if (d.objectName() != u"zdDataBandEditorForm")
            return int(QDialog::Rejected);
        showActive(d);
        auto* records = find<QLineEdit>(d, QStringLiteral("RecordsE"));
        typeInto(d, records, QStringLiteral("10"));
        clickArrow(find<QWidget>(d, QStringLiteral("RecordsUD")), true);
        shown = records->text();
        QTest::mouseClick(find<QPushButton>(d, QStringLiteral("OkB")), Qt::LeftButton);
        return d.result();
    });
    doubleClickPage(400, band->Top() + 5);
    EXPECT_EQ(shown, QStringLiteral("11"));
    EXPECT_TRUE(saved().contains("RowCount=\"11\""));
}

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

// The barcode object's own drawing of a failure: its box where the editor
// draws its sample, on white, at scale 1.
QImage objectsFailureDrawing(TzdBarcodeType Type, bool CheckSum, QSize Size)
{
    TzdBarCodeView view(nullptr);
    view.BarType = Type;
    view.CalcCheckSum = CheckSum;
    view.SetBounds(40, 20, Size.width() - 80, 180);
    QImage image(Size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        plat::TCanvas canvas(&image);
        view.Draw(&canvas, 1, 1, 0, 0);
    }
    return image;
}

// EAN128C with its check digit cannot encode the sample: the sample shows
// the encoder's message as the object shows its own failure, red on white.
TEST_F(ArrowEdits, TheBarcodeSampleShowsTheEncodersMessage)
{
    openWithBand();
    auto* barcode = dynamic_cast<TzdBarCodeView*>(
        model().InsertObject(TzdBarCodeView::StaticClass(), 0, {200, band->Top() + 2, 120, 30}));
    ASSERT_NE(barcode, nullptr);
    form->syncFromModel();
    QImage sample;
    plat::ScopedModalRunner runner([&](QDialog& d) {
        if (d.objectName() != u"zdBarcodeEditorForm")
            return int(QDialog::Rejected);
        showActive(d);
        auto* types = find<QComboBox>(d, QStringLiteral("TypeCB"));
        types->setFocus();
        QTest::keyClick(d.windowHandle(), Qt::Key_End);
        EXPECT_EQ(types->currentText(), QStringLiteral("EAN128C"));
        auto* checksum = find<QCheckBox>(d, QStringLiteral("CalcCheckSumCB"));
        QTest::mouseClick(checksum, Qt::LeftButton, {}, QPoint(6, checksum->height() / 2));
        EXPECT_TRUE(checksum->isChecked());
        sample = find<QLabel>(d, QStringLiteral("ExamplePB"))->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Settings that encode again show bars, without the message.
        QTest::mouseClick(checksum, Qt::LeftButton, {}, QPoint(6, checksum->height() / 2));
        EXPECT_FALSE(checksum->isChecked());
        const QImage bars =
            find<QLabel>(d, QStringLiteral("ExamplePB"))->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_FALSE(hasRed(bars));
        EXPECT_NE(bars, sample);
        bool dark = false;
        for (int x = 40; x < bars.width() - 40 && !dark; ++x)
            dark = bars.pixelColor(x, 100).lightness() < 60;
        EXPECT_TRUE(dark) << "bars in the sample";
        QTest::mouseClick(find<QPushButton>(d, QStringLiteral("CancelB")), Qt::LeftButton);
        return d.result();
    });
    doubleClickPage(barcode->GetAbsLeft() + 5, barcode->GetAbsTop() + 5);
    ASSERT_FALSE(sample.isNull());
    const QImage expected = objectsFailureDrawing(bcCodeEAN128C, true, sample.size());
    EXPECT_TRUE(hasRed(expected)) << "the object draws its message";
    EXPECT_EQ(sample, expected);
}

// An edit with arrows of a designer dialog: how the window opens the
// dialog, how its field comes into view, its range, and the value OK
// stores.
struct ArrowField {
    const char* dialog;
    const char* field;
    const char* arrows;
    int min, max;
    std::function<void(ArrowEdits&)> open;
    std::function<void(QDialog&)> reveal;
    std::function<int(ArrowEdits&)> stored;
};

// What the user does: a text typed first (none when empty), an arrow, a
// text typed after; the field then shows expect. OK stores it (the limits
// are left with Cancel: the objects have range rules of their own).
struct ArrowCase {
    const char* label;
    QString typedFirst;
    bool up;
    bool key; // the arrow key in the field, not the mouse
    QString typedAfter;
    QString expect;
    bool ok;
    // The arrow key of the numeric keypad (Num Lock off).
    bool keypad = false;
};

std::vector<ArrowCase> arrowCases(int Min, int Max)
{
    const auto n = [](int v) { return QString::number(v); };
    return {
        {"typed, up arrow clicked", "10", true, false, {}, "11", true},
        {"typed, down arrow clicked", "10", false, false, {}, "9", true},
        {"typed, Up key", "10", true, true, {}, "11", true},
        {"typed, Down key", "10", false, true, {}, "9", true},
        {"typed, Up key on the keypad", "10", true, true, {}, "11", true, true},
        {"typed, Down key on the keypad", "10", false, true, {}, "9", true, true},
        {"arrow, then typed", {}, true, false, "7", "7", true},
        {"maximum, up arrow clicked", n(Max), true, false, {}, n(Max), false},
        {"beyond the maximum, Up key", n(Max + 1), true, true, {}, n(Max), false},
        {"beyond the maximum, down arrow clicked", n(Max + 1), false, false, {}, n(Max - 1), false},
        {"minimum, down arrow clicked", n(Min), false, false, {}, n(Min), false},
        {"below the minimum, Down key", n(Min - 1), false, true, {}, n(Min), false},
    };
}

TzdBarCodeView* barcodeOnBand(ArrowEdits& t)
{
    if (!t.barcode) {
        t.barcode = dynamic_cast<TzdBarCodeView*>(
            t.model().InsertObject(TzdBarCodeView::StaticClass(), 0, {200, t.band->Top() + 2, 120, 30}));
        EXPECT_NE(t.barcode, nullptr);
        t.form->syncFromModel();
    }
    return t.barcode;
}

TEST_F(ArrowEdits, EveryEditWithArrowsStepsWhatItShowsWithinItsRange)
{
    openWithBand();
    auto* page = dynamic_cast<TzdReportPage*>(band->Parent());
    ASSERT_NE(page, nullptr);
    const ArrowField fields[] = {
        {"zdDataBandEditorForm", "RecordsE", "RecordsUD", 0, 32767,
         [](ArrowEdits& t) { t.doubleClickPage(400, t.band->Top() + 5); }, nullptr,
         [](ArrowEdits& t) { return dynamic_cast<TzdDataBand*>(t.band)->RowCount(); }},
        {"zdBarcodeEditorForm", "ZoomE", "UpDown1", 0, 100,
         [](ArrowEdits& t) {
             TzdBarCodeView* b = barcodeOnBand(t);
             t.doubleClickPage(b->GetAbsLeft() + 5, b->GetAbsTop() + 5);
         },
         nullptr, [](ArrowEdits& t) { return int(barcodeOnBand(t)->Zoom); }},
        {"TzdPageEditorForm", "ColumnsNumberE", "UpDown1", 0, 1000,
         [](ArrowEdits& t) {
             t.clickPage(400, 900);
             QTest::mouseDClick(t.form->Workspace(), Qt::LeftButton, {}, QPoint(400, 900));
         },
         [](QDialog& d) {
             // The columns are on the page of other settings.
             auto* tabs = d.findChild<QTabWidget*>();
             ASSERT_NE(tabs, nullptr);
             QTabBar* bar = tabs->tabBar();
             const int columns = tabs->indexOf(d.findChild<QWidget*>(QStringLiteral("TabSheet3")));
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(columns).center());
             ASSERT_EQ(tabs->currentIndex(), columns);
         },
         [page](ArrowEdits&) { return page->Columns(); }},
    };
    for (const ArrowField& f : fields)
        for (const ArrowCase& c : arrowCases(f.min, f.max)) {
            const std::string label = std::string(f.dialog) + ": " + c.label;
            QString shown;
            bool opened = false;
            plat::ScopedModalRunner runner([&](QDialog& d) {
                if (d.objectName() != QLatin1String(f.dialog))
                    return int(QDialog::Rejected);
                opened = true;
                showActive(d);
                if (f.reveal)
                    f.reveal(d);
                auto* field = find<QLineEdit>(d, QString::fromLatin1(f.field));
                auto* arrows = find<QWidget>(d, QString::fromLatin1(f.arrows));
                if (!field || !arrows)
                    return int(QDialog::Rejected);
                if (!c.typedFirst.isEmpty())
                    typeInto(d, field, c.typedFirst);
                else
                    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, field->height() / 2));
                if (c.key)
                    QTest::keyClick(d.windowHandle(), c.up ? Qt::Key_Up : Qt::Key_Down,
                                    c.keypad ? Qt::KeypadModifier : Qt::NoModifier);
                else
                    clickArrow(arrows, c.up);
                if (!c.typedAfter.isEmpty())
                    typeInto(d, field, c.typedAfter);
                shown = field->text();
                QTest::mouseClick(find<QPushButton>(d, QString::fromLatin1(c.ok ? "OkB" : "CancelB")), Qt::LeftButton);
                EXPECT_FALSE(d.isVisible()) << label;
                return d.result();
            });
            const int before = f.stored(*this);
            f.open(*this);
            ASSERT_TRUE(opened) << label;
            EXPECT_EQ(shown, c.expect) << label;
            // Cancel leaves the object as it was, whatever the arrows showed.
            EXPECT_EQ(f.stored(*this), c.ok ? c.expect.toInt() : before) << label;
        }
    EXPECT_TRUE(messageBoxes().isEmpty());
}

} // namespace
