/*
 * Lays out the barcode editor's controls, fills them from a barcode view through
 * TzdBarcodeEditorValues and writes them back only when the dialog is accepted. SetBarcode sets
 * every control while m_filling is raised, so the signals it fires do not each redraw, and then
 * draws the sample once. drawSample renders a fixed sample text with the chosen type, rotation,
 * checksum and text options onto an off-screen image that ExamplePB shows. done stores the edited
 * values and leaves the dialog open when storing fails; EditBarcode runs the dialog modally for
 * one component.
 */
#include "zdBarcodeEditorForm.h"

#include "Canvas.h"
#include "Modal.h"
#include "Services.h"
#include "UpDown.h"
#include "zdBarcod.h"
#include "zdBarcodeEditor.h"
#include "zdBarcodeView.h"
#include "zdClass_report.h"
#include "zdClass_services.h"
#include "zdDialogsSecondHalf.h"
#include "zdDialogsSecondHalf_p.h"
#include "zdDlgUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace zd::dialogs::detail;

namespace {
// ExamplePB is fixed to this size, so the label keeps its size whatever image it is given.
constexpr int kSampleWidth = 253;
constexpr int kSampleHeight = 233;
// Upper bound of the zoom arrows, which run from 0 in steps of 1.
constexpr int kMaxZoomStep = 100;
const QString kSampleText = QStringLiteral("12345678");
} // namespace

TzdBarcodeEditorForm::TzdBarcodeEditorForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("zdBarcodeEditorForm"));
    setWindowTitle(res(3500));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);

    CodeLbl = named(new QLabel(res(3501), this), "CodeLbl");
    CodeE = named(new QLineEdit(this), "CodeE");
    CodeExprB = named(new QToolButton(this), "CodeExprB");
    CodeExprB->setText(QStringLiteral("..."));
    auto* code = new QHBoxLayout;
    code->addWidget(CodeE, 1);
    code->addWidget(CodeExprB);
    left->addWidget(CodeLbl);
    left->addLayout(code);

    TypeLbl = named(new QLabel(res(3502), this), "TypeLbl");
    TypeCB = named(new QComboBox(this), "TypeCB");
    left->addWidget(TypeLbl);
    left->addWidget(TypeCB);

    OptionsLbl = named(new QGroupBox(res(3504), this), "OptionsLbl");
    auto* options = new QGridLayout(OptionsLbl);
    CalcCheckSumCB = named(new QCheckBox(res(3506), OptionsLbl), "CalcCheckSumCB");
    ViewTextCB = named(new QCheckBox(res(3507), OptionsLbl), "ViewTextCB");
    ZoomLbl = named(new QLabel(res(3503), OptionsLbl), "ZoomLbl");
    ZoomE = named(new QLineEdit(OptionsLbl), "ZoomE");
    UpDown1 = named(new plat::TUpDown(ZoomE, 0, kMaxZoomStep, 1, OptionsLbl), "UpDown1");
    options->addWidget(CalcCheckSumCB, 0, 0, 1, 3);
    options->addWidget(ViewTextCB, 1, 0, 1, 3);
    options->addWidget(ZoomLbl, 2, 0);
    options->addWidget(ZoomE, 2, 1);
    options->addWidget(UpDown1, 2, 2);
    left->addWidget(OptionsLbl);

    RotationLbl = named(new QGroupBox(res(3505), this), "RotationLbl");
    auto* rotation = new QHBoxLayout(RotationLbl);
    Rotation0RB = named(new QRadioButton(res(3508), RotationLbl), "Rotation0RB");
    Rotation90RB = named(new QRadioButton(res(3509), RotationLbl), "Rotation90RB");
    Rotation180RB = named(new QRadioButton(res(3510), RotationLbl), "Rotation180RB");
    Rotation270RB = named(new QRadioButton(res(3511), RotationLbl), "Rotation270RB");
    for (QRadioButton* rb : {Rotation0RB, Rotation90RB, Rotation180RB, Rotation270RB})
        rotation->addWidget(rb);
    Rotation0RB->setChecked(true);
    left->addWidget(RotationLbl);
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    top->addLayout(right);
    ExamplePB = named(new QLabel(this), "ExamplePB");
    ExamplePB->setFixedSize(kSampleWidth, kSampleHeight);
    right->addWidget(ExamplePB);
    right->addWidget(zd::dlg::okCancelRow(this, QStringLiteral("OkB"), QStringLiteral("CancelB")));
    // okCancelRow is given these names and the buttons are found back by them, so the two pairs of
    // names must match or the members stay null.
    OkB = findChild<QPushButton*>(QStringLiteral("OkB"));
    CancelB = findChild<QPushButton*>(QStringLiteral("CancelB"));
    connect(CodeExprB, &QToolButton::clicked, this, [this] { exprClicked(); });
    // Only controls that feed drawSample redraw it; the code expression and zoom are not read
    // there.
    connect(TypeCB, &QComboBox::currentIndexChanged, this, [this] { drawSample(); });
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{CalcCheckSumCB, ViewTextCB, Rotation0RB,
                                                                      Rotation90RB, Rotation180RB, Rotation270RB})
        connect(b, &QAbstractButton::toggled, this, [this] { drawSample(); });
}

void TzdBarcodeEditorForm::SetBarcode(TzdBarCodeView* Barcode)
{
    m_barcode = Barcode;
    TzdBarcodeEditorValues values;
    values.Load(*Barcode);
    // Raised before TypeCB is cleared: clear, addItems and setCurrentIndex fire
    // currentIndexChanged and each setChecked fires toggled, and every one of them would otherwise
    // draw a sample from half-filled controls.
    m_filling = true;
    TypeCB->clear();
    TypeCB->addItems(values.Types);
    CodeE->setText(values.Expression);
    TypeCB->setCurrentIndex(values.TypeIndex);
    CalcCheckSumCB->setChecked(values.CalcCheckSum);
    ViewTextCB->setChecked(values.ShowText);
    // The arrows count from the whole zoom; the edit shows it as it is.
    UpDown1->SetPosition(int(Barcode->Zoom));
    ZoomE->setText(values.Zoom);
    // Any rotation other than 90, 180 or 270 shows as 0.
    switch (values.Rotation) {
    case 90: Rotation90RB->setChecked(true); break;
    case 180: Rotation180RB->setChecked(true); break;
    case 270: Rotation270RB->setChecked(true); break;
    default: Rotation0RB->setChecked(true); break;
    }
    m_filling = false;
    drawSample();
}

// Reads the checked radio button back as degrees, 0 for Rotation0RB or when none is checked.
int TzdBarcodeEditorForm::rotation() const
{
    if (Rotation90RB->isChecked())
        return 90;
    if (Rotation180RB->isChecked())
        return 180;
    if (Rotation270RB->isChecked())
        return 270;
    return 0;
}

void TzdBarcodeEditorForm::drawSample()
{
    if (m_filling)
        return;
    // A new white image each time, so nothing of the previous sample or its error message remains.
    m_sample = QImage(kSampleWidth, kSampleHeight, QImage::Format_RGB32);
    m_sample.fill(Qt::white);
    m_sampleError.clear();
    // With no type selected, index -1, the sample stays blank white.
    if (TypeCB->currentIndex() >= 0) {
        // With the width of 253 this is the box from (40, 20) to (213, 200), 40 pixels in from
        // each side.
        const plat::TRect box(40, 20, kSampleWidth - 40, 200);
        plat::TCanvas canvas(&m_sample);
        try {
            TzdBarcode encoder;
            // The combo's index is cast straight to TzdBarcodeType, so the names from values.Types
            // must come in the enum's order.
            encoder.SetTyp(static_cast<TzdBarcodeType>(TypeCB->currentIndex()));
            encoder.SetText(kSampleText);
            encoder.SetAngle(rotation());
            encoder.SetChecksum(CalcCheckSumCB->isChecked());
            encoder.DrawBarcode(canvas, box, ViewTextCB->isChecked(), 1, 1);
        } catch (const plat::Exception& e) {
            // The settings cannot encode the sample: its box tells why, as a
            // barcode object does in its own box. A message box would come
            // back with every repaint.
            m_sampleError = e.message();
            // Whitens the whole image again, wiping whatever DrawBarcode drew before it threw,
            // then writes the message in the same box.
            canvas.Brush().SetStyle(plat::bsSolid);
            canvas.Brush().SetColor(plat::clWhite);
            canvas.FillRect(plat::TRect(0, 0, kSampleWidth, kSampleHeight));
            zd::drawBarcodeError(canvas, m_sampleError, box.Left, box.Top, box.Right, box.Bottom, 1);
        }
    }
    ExamplePB->setPixmap(QPixmap::fromImage(m_sample));
}

void TzdBarcodeEditorForm::exprClicked()
{
    // Expressions are edited only through the report's designer; without a barcode, report or
    // designer the button does nothing.
    TzdReport* report = m_barcode ? m_barcode->GetReport() : nullptr;
    TzdCustomDesigner* designer = report ? report->Designer() : nullptr;
    if (!designer)
        return;
    guarded([&] {
        const QString s = designer->EditExpression(CodeE->text());
        // An empty result leaves the field as it was.
        if (!s.isEmpty())
            CodeE->setText(s);
    });
}

void TzdBarcodeEditorForm::done(int result)
{
    if (result == QDialog::Accepted && m_barcode) {
        // The values are loaded from the object first, so what the dialog does not edit is stored
        // back unchanged.
        TzdBarcodeEditorValues values;
        values.Load(*m_barcode);
        values.Expression = CodeE->text();
        values.TypeIndex = TypeCB->currentIndex();
        values.CalcCheckSum = CalcCheckSumCB->isChecked();
        values.ShowText = ViewTextCB->isChecked();
        values.Zoom = ZoomE->text();
        values.Rotation = rotation();
        // When guarded reports failure the zoom edit takes focus and QDialog::done is skipped, so
        // the dialog stays open with the user's input.
        if (!guarded([&] { values.Store(*m_barcode); })) {
            ZoomE->setFocus();
            return;
        }
    }
    QDialog::done(result);
}

void TzdBarcodeEditorForm::keyPressEvent(QKeyEvent* event)
{
    // F1 opens the help for this dialog's class and is not passed on.
    if (event->key() == Qt::Key_F1) {
        zdGetResources()->ShowHelpForClass(QStringLiteral("TzdBarcodeEditorForm"));
        return;
    }
    QDialog::keyPressEvent(event);
}

bool zd::dialogs::EditBarcode(TzdComponent* Barcode)
{
    // Only a TzdBarCodeView is edited; any other component returns false without a dialog.
    auto* view = dynamic_cast<TzdBarCodeView*>(Barcode);
    if (!view)
        return false;
    TzdBarcodeEditorForm form(plat::HasServices() ? plat::Services().DialogParent() : nullptr);
    form.SetBarcode(view);
    // True only on acceptance, which in done means the values were stored.
    return plat::ExecModal(form) == QDialog::Accepted;
}
