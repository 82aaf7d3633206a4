/*
 * Holds two dialogs: one edits a report page's paper, orientation and margins, and one asks for
 * the text to find. The page dialog fills its fields from Page each time it is shown and keeps the
 * current printer's view parameters in step while the user picks a paper or turns the sheet. On
 * accept it writes the values back to Page; on cancel it restores the printer's saved paper.
 * Fields show inches or centimetres, but each one remembers the exact millimetres it was filled
 * from. The m_updating flag keeps the change handlers from running while code sets the fields. The
 * find dialog keeps the last accepted text for the whole process.
 */
#include "zdPreviewPageSettings.h"

#include "Exceptions.h"
#include "IniFiles.h"
#include "Services.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdPrinter.h"
#include "zdRes.h"
#include "zdUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <cmath>

#include <map>

namespace {

// The orientation pictures the dialog holds, 48 x 48 each.
constexpr int kOrientationPicture = 48;
// Indexes into the image list from programImages; if the list is shorter, the label stays empty
// but keeps its fixed size.
constexpr int kPortraitImage = 0, kLandscapeImage = 1;

// Used when the page's paper is not in the printer's list; fill then selects this entry instead.
constexpr int kUserPaper = 256; // DMPAPER_USER
// Units == 1 means inches, anything else centimetres: 210 mm shows as 21 in centimetres or as
// about 8.27 in inches.
constexpr long double kMMPerInch = 25.4L;
constexpr long double kMMPerCm = 10;

// Gives a widget its object name and returns the same pointer, so creation, naming and assignment
// fit on one line.
template <class T>
T* named(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

// For each edit, the text showValue last put there and the millimetres it stood for. If 210 mm
// showed as 8.27 inches, parsing the text back would give 210.058 mm; the cache keeps 210 while
// the text is untouched.
struct TzdPageSettingsForm::Shown {
    std::map<QLineEdit*, std::pair<QString, long double>> values; // text shown, exact millimetres
};

// Only builds and wires the widgets; the values come from fill when the dialog is shown.
TzdPageSettingsForm::TzdPageSettingsForm(QWidget* parent) : QDialog(parent), m_shown(std::make_unique<Shown>())
{
    setObjectName(QStringLiteral("zdPageSettingsForm"));
    setWindowTitle(zdGetResText(400));
    auto* layout = new QVBoxLayout(this);

    SizeL = named(new QGroupBox(zdGetResText(403), this), "SizeL");
    auto* size = new QGridLayout(SizeL);
    SizeCB = named(new QComboBox(SizeL), "SizeCB");
    WidthL = named(new QLabel(zdGetResText(401), SizeL), "WidthL");
    HeightL = named(new QLabel(zdGetResText(402), SizeL), "HeightL");
    WidthE = named(new QLineEdit(SizeL), "WidthE");
    HeightE = named(new QLineEdit(SizeL), "HeightE");
    UnitL1 = named(new QLabel(SizeL), "UnitL1");
    UnitL2 = named(new QLabel(SizeL), "UnitL2");
    size->addWidget(SizeCB, 0, 0, 1, 3);
    size->addWidget(WidthL, 1, 0);
    size->addWidget(WidthE, 1, 1);
    size->addWidget(UnitL1, 1, 2);
    size->addWidget(HeightL, 2, 0);
    size->addWidget(HeightE, 2, 1);
    size->addWidget(UnitL2, 2, 2);
    layout->addWidget(SizeL);

    OrientationL = named(new QGroupBox(zdGetResText(404), this), "OrientationL");
    auto* orientation = new QHBoxLayout(OrientationL);
    PortraitRB = named(new QRadioButton(zdGetResText(410), OrientationL), "PortraitRB");
    LandscapeRB = named(new QRadioButton(zdGetResText(411), OrientationL), "LandscapeRB");
    // One radio button is on from the start; fill then checks the one that matches the page.
    PortraitRB->setChecked(true);
    PortraitImg = named(new QLabel(OrientationL), "PortraitImg");
    LandscapeImg = named(new QLabel(OrientationL), "LandscapeImg");
    const zd::ImageList pictures =
        zd::programImages(QStringLiteral("Orientation"), kOrientationPicture, kOrientationPicture);
    for (QLabel* img : {PortraitImg, LandscapeImg}) {
        const int index = img == PortraitImg ? kPortraitImage : kLandscapeImage;
        if (index < pictures.size())
            img->setPixmap(QPixmap::fromImage(pictures[index]));
        img->setFixedSize(kOrientationPicture, kOrientationPicture);
    }
    auto* radios = new QVBoxLayout;
    radios->addWidget(PortraitRB);
    radios->addWidget(LandscapeRB);
    orientation->addLayout(radios, 1);
    // Only one picture shows at a time, in the same place.
    auto* picture = new QGridLayout;
    picture->addWidget(PortraitImg, 0, 0);
    picture->addWidget(LandscapeImg, 0, 0);
    orientation->addLayout(picture);
    layout->addWidget(OrientationL);

    MarginsL = named(new QGroupBox(zdGetResText(409), this), "MarginsL");
    auto* margins = new QGridLayout(MarginsL);
    LeftL = named(new QLabel(zdGetResText(405), MarginsL), "LeftL");
    TopL = named(new QLabel(zdGetResText(406), MarginsL), "TopL");
    RightL = named(new QLabel(zdGetResText(407), MarginsL), "RightL");
    BottomL = named(new QLabel(zdGetResText(408), MarginsL), "BottomL");
    MarginLeftE = named(new QLineEdit(MarginsL), "MarginLeftE");
    MarginTopE = named(new QLineEdit(MarginsL), "MarginTopE");
    MarginRightE = named(new QLineEdit(MarginsL), "MarginRightE");
    MarginBottomE = named(new QLineEdit(MarginsL), "MarginBottomE");
    UnitL3 = named(new QLabel(MarginsL), "UnitL3");
    UnitL4 = named(new QLabel(MarginsL), "UnitL4");
    UnitL5 = named(new QLabel(MarginsL), "UnitL5");
    UnitL6 = named(new QLabel(MarginsL), "UnitL6");
    QLabel* labels[] = {LeftL, TopL, RightL, BottomL};
    QLineEdit* edits[] = {MarginLeftE, MarginTopE, MarginRightE, MarginBottomE};
    QLabel* units[] = {UnitL3, UnitL4, UnitL5, UnitL6};
    // Two margins per row: i / 2 is the row and (i % 2) * 3 the first column. Left and top sit on
    // row 0, right and bottom on row 1, each as label, edit, unit.
    for (int i = 0; i < 4; ++i) {
        margins->addWidget(labels[i], i / 2, (i % 2) * 3);
        margins->addWidget(edits[i], i / 2, (i % 2) * 3 + 1);
        margins->addWidget(units[i], i / 2, (i % 2) * 3 + 2);
    }
    layout->addWidget(MarginsL);

    OtherL = named(new QGroupBox(zdGetResText(412), this), "OtherL");
    auto* other = new QVBoxLayout(OtherL);
    ApplyToCurRB = named(new QRadioButton(zdGetResText(413), OtherL), "ApplyToCurRB");
    ApplyToAllRB = named(new QRadioButton(zdGetResText(414), OtherL), "ApplyToAllRB");
    // done aligns the page's children only while this button is checked.
    ApplyToCurRB->setChecked(true);
    other->addWidget(ApplyToCurRB);
    other->addWidget(ApplyToAllRB);
    layout->addWidget(OtherL);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKB = named(new QPushButton(zdGetResText(1), this), "OKB");
    OKB->setDefault(true);
    CancelB = named(new QPushButton(zdGetResText(2), this), "CancelB");
    buttons->addWidget(OKB);
    buttons->addWidget(CancelB);
    layout->addLayout(buttons);
    connect(OKB, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);
    // Only a change of orientation turns a sheet of the user's own size: a
    // click on the orientation already chosen does nothing.
    for (QRadioButton* rb : {PortraitRB, LandscapeRB})
        connect(rb, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                orientationClicked();
        });
    // A paper picked from the list goes through paperChanged without the turned flag, so its sizes
    // are not swapped.
    connect(SizeCB, &QComboBox::currentIndexChanged, this, [this] { paperChanged(); });
    // textEdited fires only for the user's typing, not for setText, so showValue does not trigger
    // sizeTyped.
    connect(WidthE, &QLineEdit::textEdited, this, [this] { sizeTyped(); });
    connect(HeightE, &QLineEdit::textEdited, this, [this] { sizeTyped(); });
}

TzdPageSettingsForm::~TzdPageSettingsForm() = default;

bool TzdPageSettingsForm::ApplyToAll() const
{
    return ApplyToAllRB->isChecked();
}

QString TzdPageSettingsForm::unitText(long double mm) const
{
    return zdFloatToDisplayStr(Units == 1 ? mm / kMMPerInch : mm / kMMPerCm);
}

void TzdPageSettingsForm::showValue(QLineEdit* edit, long double mm)
{
    const QString text = unitText(mm);
    edit->setText(text);
    m_shown->values[edit] = {text, mm};
}

// Uses the cached millimetres while the text is unchanged, else parses the text in the current
// unit ("2.5" in centimetres gives 25 mm). Returns false when parsing throws or the result is not
// finite.
bool TzdPageSettingsForm::valueOf(QLineEdit* edit, long double& mm) const
{
    auto it = m_shown->values.find(edit);
    if (it != m_shown->values.end() && it->second.first == edit->text()) {
        mm = it->second.second;
        return true;
    }
    try {
        const long double v = zdParseFloat(edit->text());
        mm = Units == 1 ? v * kMMPerInch : v * kMMPerCm;
        return std::isfinite(double(mm));
    } catch (const plat::Exception&) {
        return false;
    }
}

// Fills on every show, so a reused dialog reflects the current page and printer.
void TzdPageSettingsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fill();
}

// Does nothing without Page. The rollback guard makes paperChanged and sizeTyped return early
// while clear, setCurrentIndex and setChecked fire their signals. A negative Units means no unit
// was chosen yet: it is read from the report's settings file, or 0 (centimetres) when there is
// none.
void TzdPageSettingsForm::fill()
{
    if (!Page)
        return;
    const QScopedValueRollback guard(m_updating, true);
    if (Units < 0) {
        Units = 0;
        if (Report)
            if (auto settings = Report->OpenSettingsFile())
                Units = settings->ReadInteger(QStringLiteral("Form5.TzdDesignerForm"), QStringLiteral("Units"), 0);
    }
    const QString unit = zdGetResources()->GetText(Units == 1 ? QStringLiteral("uInch") : QStringLiteral("uCm"));
    for (QLabel* l : {UnitL1, UnitL2, UnitL3, UnitL4, UnitL5, UnitL6})
        l->setText(unit);
    // Clearing and refilling fire currentIndexChanged; under the guard they change nothing.
    SizeCB->clear();
    TzdCustomPrinter* printer = zdPrinters()->CurrentPrinter();
    // The printer's paper, sizes and orientation are saved here so done can restore them when the
    // dialog is cancelled.
    if (printer) {
        m_printerSaved = true;
        m_savedPaper = printer->Paper();
        m_savedWidth = printer->PaperWidth();
        m_savedHeight = printer->PaperHeight();
        m_savedOrientation = printer->Orientation();
        for (int i = 0; i < printer->PaperList().Count(); ++i)
            SizeCB->addItem(printer->PaperList().Strings(i));
        // If neither the page's paper nor the user-size entry is listed, the index stays -1 and
        // nothing is selected.
        int index = printer->IndexOfPaper(Page->PaperSize());
        if (index < 0)
            index = printer->IndexOfPaper(kUserPaper);
        SizeCB->setCurrentIndex(index);
    }
    showValue(WidthE, Page->PaperWidth());
    showValue(HeightE, Page->PaperHeight());
    showValue(MarginLeftE, Page->LeftMargin);
    showValue(MarginTopE, Page->TopMargin);
    showValue(MarginRightE, Page->RightMargin);
    showValue(MarginBottomE, Page->BottomMargin);
    (Page->Orientation() == plat::poLandscape ? LandscapeRB : PortraitRB)->setChecked(true);
    // Called directly so the pictures match the orientation; its paperChanged call returns early
    // because the guard is still set.
    orientationClicked();
}

void TzdPageSettingsForm::orientationClicked()
{
    PortraitImg->setVisible(PortraitRB->isChecked());
    LandscapeImg->setVisible(LandscapeRB->isChecked());
    paperChanged(true);
}

// Does nothing without a printer, while updating, or when either size field does not parse. The
// sizes the printer reports replace the fields, so a listed paper shows its own sizes. A user-size
// sheet of 100 x 150 that is turned is passed as 150 x 100.
void TzdPageSettingsForm::paperChanged(bool turned)
{
    TzdCustomPrinter* printer = zdPrinters()->CurrentPrinter();
    if (!printer || m_updating)
        return;
    const QScopedValueRollback guard(m_updating, true);
    const int number = printer->PaperNameToNumber(SizeCB->currentText());
    long double w = 0, h = 0;
    if (!valueOf(WidthE, w) || !valueOf(HeightE, h))
        return;
    const auto orientation = LandscapeRB->isChecked() ? plat::poLandscape : plat::poPortrait;
    // A size of the user's own is passed turned when the orientation
    // changed, else as it stands; the printer keeps it. Picked from the
    // list, it keeps the sizes shown.
    if (number == kUserPaper && turned)
        printer->SetViewParameters(number, h, w, orientation);
    else
        printer->SetViewParameters(number, w, h, orientation);
    showValue(WidthE, printer->PaperWidth());
    showValue(HeightE, printer->PaperHeight());
}

// Typing a size moves the list to its first entry; the guard stops that index change from running
// paperChanged, which would overwrite the typed text.
void TzdPageSettingsForm::sizeTyped()
{
    if (m_updating)
        return;
    const QScopedValueRollback guard(m_updating, true);
    SizeCB->setCurrentIndex(0);
}

// On accept, width and height must be above zero and every margin zero or more; the && chain stops
// at the first bad value. A failure shows an error and returns without calling QDialog::done, so
// the dialog stays open with nothing changed.
void TzdPageSettingsForm::done(int result)
{
    if (result == QDialog::Accepted && Page) {
        long double w = 0, h = 0, m[4] = {0, 0, 0, 0};
        QLineEdit* margins[] = {MarginLeftE, MarginTopE, MarginRightE, MarginBottomE};
        bool ok = valueOf(WidthE, w) && valueOf(HeightE, h) && w > 0 && h > 0;
        for (int i = 0; i < 4 && ok; ++i)
            ok = valueOf(margins[i], m[i]) && m[i] >= 0;
        if (!ok) {
            // Nothing changes until the sizes are usable.
            plat::Services().MessageBox(zdGetResources()->GetText(QStringLiteral("clInvalidPageSize")),
                                        zdGetResources()->GetText(QStringLiteral("mbError")),
                                        plat::MB_OK | plat::MB_ICONERROR);
            return;
        }
        TzdCustomPrinter* printer = zdPrinters()->CurrentPrinter();
        // Orientation is set before the sizes, and the paper number last, as the comment below
        // explains.
        Page->SetOrientation(LandscapeRB->isChecked() ? plat::poLandscape : plat::poPortrait);
        Page->SetPaperWidth(w);
        Page->SetPaperHeight(h);
        // The paper the list shows is the page's, last: a listed paper brings
        // its own sizes, turned with the page; the user's own size keeps the
        // sizes set above. Opened again, the dialog shows the same paper.
        if (printer)
            Page->SetPaperSize(printer->PaperNameToNumber(SizeCB->currentText()));
        Page->LeftMargin = m[0];
        Page->TopMargin = m[1];
        Page->RightMargin = m[2];
        Page->BottomMargin = m[3];
        if (ApplyToCurRB->isChecked())
            Page->AlignChildren();
    } else if (m_printerSaved) {
        if (TzdCustomPrinter* printer = zdPrinters()->CurrentPrinter())
            printer->SetViewParameters(m_savedPaper, m_savedWidth, m_savedHeight, m_savedOrientation);
    }
    QDialog::done(result);
}

// F1 opens the help for this dialog instead of passing the key on.
void TzdPageSettingsForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        zdGetResources()->ShowHelpForClass(QStringLiteral("TzdPageSettingsForm"));
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// The find dialog

QString& TzdSearchDialog::LastText()
{
    // A function-local static shared by every find dialog, living until the process ends.
    static QString text;
    return text;
}

TzdSearchDialog::TzdSearchDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("zdSearchDialog"));
    setWindowTitle(zdGetResText(300));
    auto* layout = new QVBoxLayout(this);
    // The fixed-size constraint makes the dialog shrink or grow as ReplacePanel is hidden or
    // shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Panel2 = named(new QWidget(this), "Panel2");
    auto* p2 = new QHBoxLayout(Panel2);
    TextL = named(new QLabel(zdGetResText(301), Panel2), "TextL");
    TextE = named(new QLineEdit(Panel2), "TextE");
    p2->addWidget(TextL);
    p2->addWidget(TextE, 1);
    ReplacePanel = named(new QWidget(this), "ReplacePanel");
    auto* rp = new QHBoxLayout(ReplacePanel);
    ReplaceL = named(new QLabel(zdGetResText(303), ReplacePanel), "ReplaceL");
    ReplaceE = named(new QLineEdit(ReplacePanel), "ReplaceE");
    rp->addWidget(ReplaceL);
    rp->addWidget(ReplaceE, 1);
    // Hidden from the start; nothing in this code shows it.
    ReplacePanel->hide();
    Panel3 = named(new QWidget(this), "Panel3");
    auto* p3 = new QHBoxLayout(Panel3);
    SearchL = named(new QGroupBox(zdGetResText(302), Panel3), "SearchL");
    auto* options = new QVBoxLayout(SearchL);
    TopCB = named(new QCheckBox(zdGetResText(304), SearchL), "TopCB");
    CaseCB = named(new QCheckBox(zdGetResText(305), SearchL), "CaseCB");
    options->addWidget(TopCB);
    options->addWidget(CaseCB);
    auto* buttons = new QVBoxLayout;
    OkB = named(new QPushButton(zdGetResText(1), Panel3), "OkB");
    OkB->setDefault(true);
    CancelB = named(new QPushButton(zdGetResText(2), Panel3), "CancelB");
    buttons->addWidget(OkB);
    buttons->addWidget(CancelB);
    buttons->addStretch(1);
    p3->addWidget(SearchL, 1);
    p3->addLayout(buttons);
    layout->addWidget(Panel2);
    layout->addWidget(ReplacePanel);
    layout->addWidget(Panel3);
    connect(OkB, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);
}

void TzdSearchDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The last accepted text is selected, so typing replaces it and Enter searches for it again.
    TextE->setText(LastText());
    TextE->setFocus();
    TextE->selectAll();
}

void TzdSearchDialog::done(int result)
{
    // Only an accepted search updates the remembered text; cancelling keeps the previous one.
    if (result == QDialog::Accepted)
        LastText() = TextE->text();
    QDialog::done(result);
}

void TzdSearchDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        zdGetResources()->ShowHelpForClass(QStringLiteral("TzdSearchDialog"));
        return;
    }
    QDialog::keyPressEvent(event);
}
