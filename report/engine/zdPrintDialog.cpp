/*
 * Builds a fixed-size print dialog with hand-placed controls, fills them from a PrintSettings
 * object before it is shown and writes them back only when the user confirms. Execute runs
 * FormShow, the modal loop and FormHide in that order. Choosing a printer makes it active at once
 * and refills the paper list, which starts with a default item and leaves out the user-defined
 * size; paperPosition maps a paper number to its place in that list. FormHide turns a confirmed
 * print to file into a chosen .prn name or a cancel, brings back the earlier printer on cancel,
 * and calls writeOptions on success. The print mode decides whether the paper list can be used.
 */
#include "zdPrintDialog.h"

#include "Modal.h"
#include "Services.h"
#include "zdPrintPages.h"
#include "zdPrinter.h"
#include "zdRes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// The top of the copies spin box and of every clamp of the copy count.
constexpr int kMaxCopies = 1000;

QString resText(const char* key) { return zdGetResources()->GetText(QString::fromLatin1(key)); }

// With no width the widget keeps its size and only moves; otherwise it gets the whole rectangle.
template <typename W>
W* place(W* widget, const char* name, int left, int top, int width = -1, int height = -1)
{
    widget->setObjectName(QString::fromLatin1(name));
    if (width < 0)
        widget->move(left, top);
    else
        widget->setGeometry(left, top, width, height);
    return widget;
}

// A check box or radio button with nothing to its right grows to show its
// text whole in the desktop's font, leftwards where it would leave its
// group's frame.
void fitToText(QAbstractButton* button)
{
    // Example: FileCB at x 408, width 129, in a group 549 wide, wanting 150: left is min(408, 549
    // - 4 - 150 = 395) = 395, so it grows leftwards to x 395. A button at x 8 wanting 140 in a
    // group 261 wide keeps x 8.
    const int wanted = button->sizeHint().width();
    if (wanted <= button->width())
        return;
    constexpr int kFrame = 4;
    const int left = std::min(button->x(), button->parentWidget()->width() - kFrame - wanted);
    button->setGeometry(std::max(left, kFrame), button->y(), wanted, button->height());
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top)
{
    auto* l = place(new QLabel(text, parent), name, left, top);
    // A label is sized to its text, since it gets no width of its own.
    l->adjustSize();
    return l;
}

// Items come from resource keys in the given order, so an item's index is the value the options
// store (print pages, order, duplex).
QComboBox* list(QWidget* parent, const char* name, std::initializer_list<const char*> keys, int left, int top,
                int width, int height)
{
    auto* cb = place(new QComboBox(parent), name, left, top, width, height);
    for (const char* key : keys)
        cb->addItem(resText(key));
    cb->setCurrentIndex(0);
    return cb;
}

// The pictures the dialog holds: the copies collated or not, and one per
// print mode.
constexpr QSize kCopiesPicture(92, 53);
constexpr QSize kModePicture(64, 32);
constexpr int kModeItemHeight = 34;
constexpr int kCollatedImage = 0, kUncollatedImage = 1;

// The collated or uncollated copies, on the form's colour.
class CopiesPicture : public QWidget {
public:
    CopiesPicture(QWidget* parent, const QCheckBox* collate)
        : QWidget(parent),
          m_collate(collate),
          m_images(zd::programImages(QStringLiteral("CopiesPictures"), kCopiesPicture.width(),
                                     kCopiesPicture.height()))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        // The picture follows the check box at each paint; the constructor connects toggled to
        // update.
        const int image = m_collate->isChecked() ? kCollatedImage : kUncollatedImage;
        if (image < m_images.size())
            p.drawImage(0, 0, m_images[image]);
    }

private:
    const QCheckBox* m_collate;
    const zd::ImageList m_images;
};

// A print mode as its picture beside its name, in the list and in the box.
void drawPrintMode(QPainter& p, const QRect& rect, const QPalette& palette, bool selected, const QImage& picture,
                   const QString& text)
{
    p.fillRect(rect, palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    // The picture sits 2 right and 1 down; the text starts 74 in, past the 64 wide picture.
    p.drawImage(rect.left() + 2, rect.top() + 1, picture);
    p.setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    p.drawText(QRect(rect.left() + 74, rect.top(), rect.width() - 74, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
               text);
}

class PrintModeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Every item is 34 high, and as wide as its text plus the picture.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width() + kModePicture.width(), kModeItemHeight);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        drawPrintMode(*p, option.rect, option.palette, option.state & QStyle::State_Selected,
                      index.data(Qt::DecorationRole).value<QImage>(), index.data(Qt::DisplayRole).toString());
    }
};

// The closed box draws its chosen mode as the list does, picture and all
// (an owner-drawn box draws its edit part through the same item drawing).
class PrintModeBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The style draws only the frame and arrow, with text and icon cleared, and the mode is
        // then drawn over the edit field.
        option.currentText.clear();
        option.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const int index = currentIndex();
        if (index < 0)
            return;
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        // The item's own height, centred in the field.
        const QRect item(field.left(), field.top() + (field.height() - kModeItemHeight) / 2, field.width(),
                         kModeItemHeight);
        painter.setClipRect(field);
        // The closed box shows the highlight only while it has focus.
        drawPrintMode(painter, item, palette(), hasFocus(), itemData(index, Qt::DecorationRole).value<QImage>(),
                      itemText(index));
    }
};

} // namespace

TzdPrintDialog::TzdPrintDialog(zd::PrintSettings& Options, int ShownPageNo, QWidget* parent)
    : QDialog(parent), m_options(Options), m_shownPageNo(ShownPageNo)
{
    setObjectName(QStringLiteral("zdPrintDialog"));
    setWindowTitle(zdGetResText(200));
    // Every control below is placed in pixels on this size, with an 11 pixel font, so sizes and
    // positions depend on each other.
    setFixedSize(557, 333);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);

    auto* printerGroup = place(new QGroupBox(zdGetResText(201), this), "Label12", 4, 4, 549, 73);
    label(printerGroup, "NameL", zdGetResText(212), 8, 20);
    PrintersCB = place(new QComboBox(printerGroup), "PrintersCB", 60, 16, 329, 22);
    auto* prop = place(new QPushButton(zdGetResText(209), printerGroup), "PropButton", 444, 16, 95, 22);
    label(printerGroup, "WhereL", zdGetResText(208), 8, 48);
    WhereL1 = label(printerGroup, "WhereL1", QString(), 60, 48);
    FileCB = place(new QCheckBox(zdGetResText(210), printerGroup), "FileCB", 408, 48, 129, 17);

    auto* pagesGroup = place(new QGroupBox(zdGetResText(202), this), "Label1", 4, 80, 261, 117);
    AllRB = place(new QRadioButton(zdGetResText(3), pagesGroup), "AllRB", 8, 20, 125, 17);
    AllRB->setChecked(true);
    CurPageRB = place(new QRadioButton(zdGetResText(4), pagesGroup), "CurPageRB", 8, 40, 125, 17);
    PageNumbersRB = place(new QRadioButton(zdGetResText(5), pagesGroup), "PageNumbersRB", 8, 60, 77, 17);
    PageNumbersE = place(new QLineEdit(pagesGroup), "PageNumbersE", 84, 58, 165, 21);
    auto* descr = place(new QLabel(zdGetResText(9), pagesGroup), "DescrL", 8, 82, 249, 29);
    descr->setWordWrap(true);

    auto* copiesGroup = place(new QGroupBox(zdGetResText(205), this), "Label2", 272, 80, 281, 117);
    auto* copiesL = label(copiesGroup, "CopiesL", zdGetResText(203), 12, 20);
    // The spin box's inner edit gets its own name; writeOptions reads the copy count from that
    // edit's text.
    UpDown1 = place(new QSpinBox(copiesGroup), "UpDown1", 140, 16, 129, 21);
    UpDown1->setRange(1, kMaxCopies);
    UpDown1->setValue(1);
    if (auto* edit = UpDown1->findChild<QLineEdit*>())
        edit->setObjectName(QStringLiteral("CopiesE"));
    copiesL->setBuddy(UpDown1);
    CollateCB = place(new QCheckBox(zdGetResText(204), copiesGroup), "CollateCB", 140, 58, 133, 17);
    CollateCB->setChecked(true);
    // The collate box is handed over so the picture can read its state when it paints.
    CopiesPB = place(new CopiesPicture(copiesGroup, CollateCB), "CopiesPB", 12, 48, 92, 53);

    auto* otherGroup = place(new QGroupBox(zdGetResText(207), this), "OtherGB", 4, 200, 261, 97);
    label(otherGroup, "PrintL", zdGetResText(206), 8, 20);
    PrintPagesCB = list(otherGroup, "PrintPagesCB", {"ppAll", "ppOdd", "ppEven"}, 84, 16, 165, 21);
    label(otherGroup, "OrderL", zdGetResText(211), 8, 44);
    OrderCB = list(otherGroup, "OrderCB", {"poDirect", "poReverse"}, 84, 40, 165, 21);
    label(otherGroup, "DuplexL", zdGetResText(216), 8, 68);
    DuplexCB = list(otherGroup, "DuplexCB", {"dupDefault", "dupVert", "dupHorz", "dupSimpl"}, 84, 64, 165, 21);

    auto* scaleGroup = place(new QGroupBox(zdGetResText(213), this), "ScaleGB", 272, 200, 281, 97);
    PrintModeCB = place(new PrintModeBox(scaleGroup), "PrintModeCB", 12, 16, 257, 40);
    for (const char* key : {"pmDefault", "pmSplit", "pmJoin", "pmScale"})
        PrintModeCB->addItem(resText(key));
    PrintModeCB->setCurrentIndex(0);
    PrintModeCB->setItemDelegate(new PrintModeDelegate(PrintModeCB));
    PrintModeCB->setIconSize(kModePicture);
    const zd::ImageList modePictures =
        zd::programImages(QStringLiteral("PrintModes"), kModePicture.width(), kModePicture.height());
    // Pictures go to items by index, as far as both lists reach; a mode without a picture draws
    // none.
    for (int mode = 0; mode < PrintModeCB->count() && mode < modePictures.size(); ++mode)
        PrintModeCB->setItemData(mode, modePictures[mode], Qt::DecorationRole);
    label(scaleGroup, "PagSizeL", zdGetResText(214), 12, 68);
    PagPageSizeCB = place(new QComboBox(scaleGroup), "PagPageSizeCB", 140, 64, 129, 21);

    auto* ok = place(new QPushButton(zdGetResText(1), this), "OkB", 398, 304, 75, 25);
    ok->setDefault(true);
    auto* cancel = place(new QPushButton(zdGetResText(2), this), "CancelB", 478, 304, 75, 25);

    // Only these four have nothing to their right that growing could cover.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{FileCB, CollateCB, AllRB, CurPageRB})
        fitToText(b);

    // Tab order runs through the array from OK and Cancel onwards, each widget linked to the one
    // after it.
    QWidget* const order[] = {ok,      cancel,    PrintersCB,    prop,        FileCB,       AllRB,
                              CurPageRB, PageNumbersRB, PageNumbersE, UpDown1, CollateCB, PagPageSizeCB,
                              PrintModeCB, PrintPagesCB, DuplexCB, OrderCB};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    TzdPrinters* printers = zdPrinters();
    // Each printer beside the preview's printer picture.
    const QImage printerImage = zdGetResources()->GetPreviewButtonImages().value(2);
    for (const QString& name : printers->Printers())
        PrintersCB->addItem(QIcon(QPixmap::fromImage(printerImage)), name);
    // PrintersCBClick is called by hand since setting the index fires no activated signal; the
    // printer remembered afterwards is the one a cancel brings back.
    PrintersCB->setCurrentIndex(printers->ActivePrinterIndex());
    PrintersCBClick();
    SavedPrinterIndex = printers->ActivePrinterIndex();

    // Right to left, every widget is mirrored inside its parent: one at x 8, 125 wide in a group
    // 261 wide moves to x 128.
    if (layoutDirection() == Qt::RightToLeft)
        for (QWidget* w : findChildren<QWidget*>())
            if (QWidget* parent = w->parentWidget())
                w->move(parent->width() - w->x() - w->width(), w->y());

    // OK and Cancel close with 1 and 2, the two results Execute and FormHide tell apart.
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(prop, &QPushButton::clicked, this, [this] { PropButtonClick(); });
    connect(PrintersCB, &QComboBox::activated, this, [this] { PrintersCBClick(); });
    connect(PrintModeCB, &QComboBox::activated, this, [this] { PrintModeCBClick(); });
    connect(CollateCB, &QCheckBox::toggled, CopiesPB, qOverload<>(&QWidget::update));
    PageNumbersE->installEventFilter(this);
    // The edit gets focus only while the dialog is visible, and focusing it checks the radio
    // button through the event filter.
    connect(PageNumbersRB, &QRadioButton::clicked, this, [this] {
        if (isVisible())
            PageNumbersE->setFocus();
    });
}

TzdPrintDialog::~TzdPrintDialog() = default;

bool TzdPrintDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the page numbers chooses them.
    if (watched == PageNumbersE && event->type() == QEvent::FocusIn)
        PageNumbersRB->setChecked(true);
    return QDialog::eventFilter(watched, event);
}

void TzdPrintDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        zdGetResources()->ShowHelpForClass(QStringLiteral("TzdPrintDialog"));
        return;
    }
    QDialog::keyPressEvent(event);
}

int TzdPrintDialog::Execute()
{
    FormShow();
    const int shown = plat::ExecModal(*this);
    // Anything but OK, closing the window included, counts as cancel (2).
    return FormHide(shown == 1 || shown == QDialog::Accepted ? 1 : 2);
}

void TzdPrintDialog::FormShow()
{
    // Stored settings are clamped into each control's range: 0 copies shows 1, a print mode of 7
    // shows item 3.
    UpDown1->setValue(std::clamp(m_options.Copies, 1, kMaxCopies));
    CollateCB->setChecked(m_options.Collate);
    PageNumbersE->setText(m_options.PageNumbers);
    if (!m_options.PageNumbers.isEmpty())
        PageNumbersRB->setChecked(true);
    PrintPagesCB->setCurrentIndex(std::clamp(int(m_options.PrintPages), 0, 2));
    OrderCB->setCurrentIndex(m_options.Reverse ? 1 : 0);
    PrintModeCB->setCurrentIndex(std::clamp(int(m_options.PrintMode), 0, 3));
    DuplexCB->setCurrentIndex(std::clamp(DuplexMode, 0, 3));
    // The mode's rule runs before the paper is set, so a non-default mode gets an enabled list and
    // the stored paper then overrides its pick.
    PrintModeCBClick();
    if (m_options.PrintMode != pmDefault)
        PagPageSizeCB->setCurrentIndex(paperPosition(m_options.PrintOnSheet));
}

// Maps a paper number to its item in PagPageSizeCB, which holds the default item first and skips
// the user size.
int TzdPrintDialog::paperPosition(int paper) const
{
    const TzdCustomPrinter* printer = zdPrinters()->CurrentPrinter();
    // The default item stands for the printer's own size, which is what it
    // gives back on OK: it must show as itself, not as the first paper.
    if (!printer || paper == plat::DMPAPER_USER)
        return 0;
    const int i = printer->IndexOfPaper(paper);
    // Example with papers A4, user size, Letter: Letter has index 2, the user size 1 comes before
    // it, so it stays at 2 (default, A4, Letter); A4 at index 0 moves to 1.
    return printer->IndexOfPaper(plat::DMPAPER_USER) < i ? i : i + 1;
}

void TzdPrintDialog::fillPapers()
{
    // The list is rebuilt from nothing for the current printer, default item first.
    PagPageSizeCB->clear();
    PagPageSizeCB->addItem(resText("pgDefault"));
    if (const TzdCustomPrinter* printer = zdPrinters()->CurrentPrinter())
        for (int i = 0; i < printer->PaperList().Count(); ++i)
            if (printer->PaperNumber(i) != plat::DMPAPER_USER)
                PagPageSizeCB->addItem(printer->PaperList().Strings(i));
}

void TzdPrintDialog::PrintersCBClick()
{
    TzdPrinters* printers = zdPrinters();
    // The chosen paper is remembered by its number before the switch, since the item texts and
    // positions belong to the old printer.
    int paper = -1;
    if (PagPageSizeCB->currentIndex() > 0)
        if (const TzdCustomPrinter* old = printers->CurrentPrinter())
            paper = old->PaperNameToNumber(PagPageSizeCB->currentText());
    printers->SetActivePrinterIndex(PrintersCB->currentIndex());
    const TzdCustomPrinter* printer = printers->CurrentPrinter();
    WhereL1->setText(printer ? printer->Port() : QString());
    WhereL1->adjustSize();
    // Refilling the list must not change whether it is enabled, which the print mode decides.
    const bool enabled = PagPageSizeCB->isEnabled();
    fillPapers();
    PagPageSizeCB->setEnabled(enabled);
    // The new printer keeps the paper only if it has it; otherwise the default item is chosen.
    if (paper == -1 || !printer || printer->IndexOfPaper(paper) < 0)
        PagPageSizeCB->setCurrentIndex(0);
    else
        PagPageSizeCB->setCurrentIndex(paperPosition(paper));
}

void TzdPrintDialog::PrintModeCBClick()
{
    // The default mode (item 0) prints on the printer's own paper, so the list is reset and
    // locked.
    if (PrintModeCB->currentIndex() <= 0) {
        PagPageSizeCB->setCurrentIndex(0);
        PagPageSizeCB->setEnabled(false);
        return;
    }
    PagPageSizeCB->setEnabled(true);
    // With no size chosen, another mode takes the item at the printer's index for A4, or none
    // without a printer.
    if (PagPageSizeCB->currentIndex() == 0) {
        const TzdCustomPrinter* printer = zdPrinters()->CurrentPrinter();
        PagPageSizeCB->setCurrentIndex(printer ? printer->IndexOfPaper(plat::DMPAPER_A4) : -1);
    }
}

void TzdPrintDialog::PropButtonClick()
{
    TzdCustomPrinter* printer = zdPrinters()->CurrentPrinter();
    // Nothing changes unless the properties dialog reports success.
    if (!printer || !printer->ShowPropertiesDialog())
        return;
    const int d = printer->Duplex();
    // The printer's duplex value is mapped to a list item: 1 gives 3, 2 gives 1, 3 gives 2; a
    // result of 0 or less leaves the list and DuplexMode as they were.
    const int item = d == 1 ? 3 : d - 1;
    if (item > 0) {
        DuplexMode = item;
        DuplexCB->setCurrentIndex(item);
    }
}

int TzdPrintDialog::FormHide(int ModalResult)
{
    TzdPrinters* printers = zdPrinters();
    TzdCustomPrinter* printer = printers->CurrentPrinter();
    if (ModalResult == 1) {
        // The file name is cleared first, so printing to a printer never keeps an older file.
        if (printer)
            printer->SetFileName({});
        if (FileCB->isChecked()) {
            plat::FileDialogRequest request;
            request.kind = plat::FileDialogRequest::Save;
            request.title = zdGetResText(507);
            request.filter = zdGetResText(510);
            const plat::FileDialogResult chosen = plat::Services().FileDialog(request);
            if (chosen.accepted && !chosen.FileName().isEmpty()) {
                const QFileInfo info(chosen.FileName());
                // Any extension is swapped for .prn: "out.txt" gives "out.prn", "report" gives
                // "report.prn".
                const QString base = info.suffix().isEmpty()
                                         ? chosen.FileName()
                                         : chosen.FileName().left(chosen.FileName().size() - info.suffix().size() - 1);
                if (printer)
                    printer->SetFileName(base + QStringLiteral(".prn"));
            } else {
                // Declining the file dialog turns the whole dialog into a cancel, so no options
                // are written.
                ModalResult = 2;
            }
        }
    } else {
        // A cancel undoes the printer switch made when a printer was chosen in the list.
        printers->SetActivePrinterIndex(SavedPrinterIndex);
    }
    if (ModalResult != 1)
        return ModalResult;
    writeOptions();
    return 1;
}

void TzdPrintDialog::writeOptions()
{
    const QLineEdit* copies = UpDown1->findChild<QLineEdit*>();
    const QString copiesText = copies ? copies->text().trimmed() : QString();
    // Read from the edit's text, not from the spin box's value: an empty text gives 1, "5000"
    // gives 1000, and text that is not a number (0) gives 1.
    m_options.Copies = copiesText.isEmpty() ? 1 : std::clamp(copiesText.toInt(), 1, kMaxCopies);
    m_options.Collate = CollateCB->isChecked();
    // All pages is stored as an empty list of page numbers, which is also what FormShow takes as
    // all pages.
    if (AllRB->isChecked())
        m_options.PageNumbers.clear();
    else if (CurPageRB->isChecked())
        // Without a preview there is no page shown: the first one is meant.
        m_options.PageNumbers = QString::number(std::max(1, m_shownPageNo));
    else
        m_options.PageNumbers = PageNumbersE->text();
    // Combo box indices are stored as the enum values, and a missing choice (-1) becomes 0.
    m_options.PrintPages = TzdPrintPages(std::max(0, PrintPagesCB->currentIndex()));
    DuplexMode = std::max(0, DuplexCB->currentIndex());
    m_options.Reverse = OrderCB->currentIndex() == 1;
    m_options.PrintMode = TzdPrintMode(std::max(0, PrintModeCB->currentIndex()));
    const TzdCustomPrinter* printer = zdPrinters()->CurrentPrinter();
    // The default item passes an empty name to the printer, and with no printer the user size is
    // stored.
    m_options.PrintOnSheet = printer ? printer->PaperNameToNumber(PagPageSizeCB->currentIndex() > 0
                                                                      ? PagPageSizeCB->currentText()
                                                                      : QString())
                                     : plat::DMPAPER_USER;
}
