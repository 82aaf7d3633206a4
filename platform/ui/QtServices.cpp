/*
 * Implements the platform services with Qt widgets: message and choice boxes, file, folder,
 * colour, font, print and input dialogs, the clipboard, opening documents and the busy cursor.
 * Every dialog is made with DialogParent() as its parent and run through RunModalDialog, so it
 * opens above the window it came from and hands the focus back when closed. The three message
 * functions turn their own button sets into ButtonSpec lists and share runBox, which maps the
 * pressed button back to a result code. File and folder dialogs pass through chooseNamesOnly
 * first, so they can only pick names.
 */
#include "QtServices.h"

#include "Modal.h"

#include "Application.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QTranslator>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace plat {

namespace {

// Boxes without a Cancel button cannot be dismissed with Escape or by
// closing the window: the user has to answer.
class NoEscapeFilter : public QObject {
public:
    using QObject::QObject;
    // Installed only on boxes with several buttons and none that cancels, so only there Escape and
    // closing the window are swallowed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        if (event->type() == QEvent::Close) {
            // Ignoring the close event keeps the box open; returning true alone would still let
            // the close go ahead.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// One button of a box: the Qt standard button it stands for, its caption, the code returned when
// it is pressed, and whether Escape and closing the window press it.
struct ButtonSpec {
    QMessageBox::StandardButton standard;
    const char* caption;
    int result;
    bool cancels;
};

QMessageBox::Icon iconOf(unsigned flags)
{
    // Only the icon field of the flags (the bits under the mask) picks the icon; any value outside
    // the four known ones shows none.
    switch (flags & 0xF0) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Shared templates; MessageBox and MessageDlg copy them into their lists before changing result or
// cancels, so these stay unchanged.
const ButtonSpec kOk{QMessageBox::Ok, "OK", IDOK, false};
const ButtonSpec kCancel{QMessageBox::Cancel, "Storno", IDCANCEL, true};
// Yes and No answer to their letters, as the platform's own boxes do.
const ButtonSpec kYes{QMessageBox::Yes, "&Ano", IDYES, false};
const ButtonSpec kNo{QMessageBox::No, "&Ne", IDNO, false};
const ButtonSpec kAbort{QMessageBox::Abort, "Přerušit", IDABORT, true};
const ButtonSpec kRetry{QMessageBox::Retry, "Opakovat", IDRETRY, false};
const ButtonSpec kIgnore{QMessageBox::Ignore, "Ignorovat", IDIGNORE, false};
// kAll and kYesToAll share a standard button but are different specs; runBox makes custom buttons,
// so both can appear in one box.
const ButtonSpec kAll{QMessageBox::YesToAll, "Vše", mrAll, false};
const ButtonSpec kNoToAll{QMessageBox::NoToAll, "Ne všem", mrNoToAll, false};
const ButtonSpec kYesToAll{QMessageBox::YesToAll, "Ano všem", mrYesToAll, false};
// Help returns mrNone when pressed, as no modal result stands for it.
const ButtonSpec kHelp{QMessageBox::Help, "Nápověda", mrNone, false};

// Shows the box; returns the result of the button pressed, or closeResult.
int runBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
           const std::vector<ButtonSpec>& specs, size_t defaultIndex, int closeResult)
{
    // Made without standard buttons; every button comes from specs, so the index of a button in
    // buttons is the index of its spec.
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    std::vector<QAbstractButton*> buttons;
    QAbstractButton* escape = nullptr;
    for (const ButtonSpec& s : specs) {
        // Custom buttons so that two specs sharing a standard button stay apart.
        QMessageBox::ButtonRole role = s.cancels ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        if (s.standard == QMessageBox::Help)
            role = QMessageBox::HelpRole;
        QPushButton* b = box.addButton(QString::fromUtf8(s.caption), role);
        // The object name is the caption without its mnemonic ampersand, e.g. "&Ano" gives "Ano",
        // so a button can be found by its visible text.
        b->setObjectName(QString::fromUtf8(s.caption).remove(u'&'));
        buttons.push_back(b);
        if (s.cancels)
            escape = b;
    }
    // An out-of-range default index, as ChoiceBox may pass, leaves Qt to pick the default.
    if (defaultIndex < buttons.size())
        box.setDefaultButton(static_cast<QPushButton*>(buttons[defaultIndex]));
    // Declared here so it outlives RunModalDialog below, while it is installed on the box.
    NoEscapeFilter filter;
    if (escape) {
        box.setEscapeButton(escape);
    } else if (buttons.size() == 1) {
        // A lone button, e.g. a plain OK box, is pressed by Escape and by closing, so such a box
        // can always be dismissed.
        box.setEscapeButton(buttons[0]);
    } else {
        box.installEventFilter(&filter);
    }
    RunModalDialog(box);
    // clickedButton is null when the box closed without a button, and then the loop finds nothing
    // and closeResult is returned.
    QAbstractButton* clicked = box.clickedButton();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == clicked)
            return specs[i].result;
    return closeResult;
}

// True when the description ends with its patterns in parentheses, as
// "Data (*.xml)" does for "*.xml"; Qt then takes them from there (it splits
// them at blanks only).
bool endsWithPatterns(const QString& description, const QStringList& patterns)
{
    // Trimmed so that trailing blanks after the closing parenthesis still count as ending with it.
    const QString d = description.trimmed();
    const qsizetype open = d.lastIndexOf(QLatin1Char('('));
    if (!d.endsWith(QLatin1Char(')')) || open < 0)
        return false;
    // Takes the text between the last '(' and the final ')', e.g. "Data (*.xml *.txt)" gives
    // "*.xml *.txt", split at blanks into two patterns.
    QStringList inside = d.mid(open + 1, d.size() - open - 2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList wanted = patterns;
    // Both lists are sorted, so "(*.txt *.xml)" matches the patterns *.xml and *.txt in either
    // order.
    inside.sort();
    wanted.sort();
    return inside == wanted;
}

} // namespace

QtServices::QtServices() = default;
QtServices::~QtServices() = default;

int QtServices::MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    std::vector<ButtonSpec> specs;
    // The low four bits choose the button set; a value outside the known ones gives a lone OK.
    switch (flags & 0xF) {
    case MB_OKCANCEL: specs = {kOk, kCancel}; break;
    case MB_ABORTRETRYIGNORE: specs = {kAbort, kRetry, kIgnore}; break;
    case MB_YESNOCANCEL: specs = {kYes, kNo, kCancel}; break;
    case MB_YESNO: specs = {kYes, kNo}; break;
    case MB_RETRYCANCEL: specs = {kRetry, kCancel}; break;
    default: specs = {kOk}; break;
    }
    // In MessageBox only; kAbort itself still cancels where it is used elsewhere.
    for (auto& s : specs)
        if (s.result == IDABORT)
            s.cancels = false; // Abort is an answer here, Escape does nothing
    // The default index sits in bits 8 to 11 and is capped at the last button: for MB_YESNO with 2
    // there, min(2, 1) = 1 makes No the default.
    const size_t def = std::min<size_t>((flags >> 8) & 0xF, specs.size() - 1);
    // A one-button box returns its own button's result when closed; every other box returns
    // IDCANCEL, even a Yes/No box, whose filter keeps it from closing anyway.
    const int closeResult = specs.size() == 1 ? specs[0].result : IDCANCEL;
    // An empty caption falls back to the application's title.
    return runBox(DialogParent(), iconOf(flags), caption.isEmpty() ? Application().Title() : caption, text, specs,
                  def, closeResult);
}

int QtServices::ChoiceBox(const QString& text, const QString& caption, unsigned flags, const QStringList& buttons,
                          int defaultIndex, int cancelIndex)
{
    // The specs point into these captions while the box is shown.
    std::vector<QByteArray> captions;
    // The UTF-8 copies are all made before any spec points at them, so no later growth of captions
    // moves the bytes a spec holds.
    for (const QString& b : buttons)
        captions.push_back(b.toUtf8());
    std::vector<ButtonSpec> specs;
    for (int i = 0; i < int(captions.size()); ++i)
        specs.push_back({QMessageBox::NoButton, captions[size_t(i)].constData(), i, i == cancelIndex});
    if (specs.empty())
        specs.push_back(kOk);
    return runBox(DialogParent(), iconOf(flags), caption.isEmpty() ? Application().Title() : caption, text, specs,
                  size_t(std::max(0, defaultIndex)), cancelIndex);
}

TModalResult QtServices::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                    std::optional<TMsgDlgBtn> defaultButton, const QString& caption)
{
    // Indexed by the TMsgDlgBtn value, so the order of this table has to follow the enumeration
    // from mbYes to mbHelp.
    static const ButtonSpec* const byButton[] = {&kYes,   &kNo,  &kOk,    &kCancel,   &kAbort,    &kRetry,
                                                 &kIgnore, &kAll, &kNoToAll, &kYesToAll, &kHelp};
    std::vector<ButtonSpec> specs;
    size_t def = 0;
    bool defFound = false;
    // The default is the requested button when it is in the set, else OK, else Yes, else Retry;
    // when that one is not shown either, the first button becomes the default.
    TMsgDlgBtn wanted = defaultButton && buttons.contains(*defaultButton)
                            ? *defaultButton
                            : (buttons.contains(mbOK) ? mbOK : (buttons.contains(mbYes) ? mbYes : mbRetry));
    for (int b = mbYes; b <= mbHelp; ++b) {
        if (!buttons.contains(TMsgDlgBtn(b)))
            continue;
        ButtonSpec s = *byButton[b];
        // The spec's result is replaced by the modal result of the button, and only Cancel answers
        // Escape here, Abort included.
        s.result = ModalResultOf(TMsgDlgBtn(b));
        s.cancels = b == mbCancel;
        if (b == wanted) {
            def = specs.size();
            defFound = true;
        }
        specs.push_back(s);
    }
    // An empty set still shows OK, with the result kOk carries.
    if (specs.empty())
        specs.push_back(kOk);
    if (!defFound)
        def = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title = caption;
    // An empty caption gets a title fitting the dialog type; a custom dialog takes the
    // application's title instead.
    switch (type) {
    case mtWarning: icon = QMessageBox::Warning; if (title.isEmpty()) title = QStringLiteral("Upozornění"); break;
    case mtError: icon = QMessageBox::Critical; if (title.isEmpty()) title = QStringLiteral("Chyba"); break;
    case mtInformation: icon = QMessageBox::Information; if (title.isEmpty()) title = QStringLiteral("Informace"); break;
    case mtConfirmation: icon = QMessageBox::Question; if (title.isEmpty()) title = QStringLiteral("Potvrzení"); break;
    case mtCustom: if (title.isEmpty()) title = Application().Title(); break;
    }
    // Closing without a button, possible only when one cancels or there is a single button, gives
    // mrCancel.
    return runBox(DialogParent(), icon, title, text, specs, def, mrCancel);
}

QStringList QtServices::NameFilters(const QString& filter)
{
    QStringList out;
    // Each parsed filter becomes one Qt name filter; a description already ending in its own
    // patterns is kept as it is, so they do not appear twice.
    for (const FileFilter& f : ParseFileFilter(filter)) {
        if (endsWithPatterns(f.description, f.patterns))
            out << f.description.trimmed();
        else
            out << QStringLiteral("%1 (%2)").arg(f.description, f.patterns.join(QLatin1Char(' ')));
    }
    return out;
}

QTranslator* QtServices::InstallQtTranslation()
{
    // Owned by the application object; when loading fails the unique_ptr deletes it and null is
    // returned.
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Czech, QLocale::CzechRepublic), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    QCoreApplication::installTranslator(translator.get());
    // After release the translator lives as long as the application, and the caller gets it back
    // to remove it if needed.
    return translator.release();
}

namespace {

// Qt's own file dialog deletes the file or the whole folder (recursively)
// under the cursor, on the Delete key and from its context menu, on the
// window's thread. The program's dialogs only choose names: both ways are
// cut off here, where every file dialog is made. The platform's native
// dialog is not used, since its menus are out of reach.
void chooseNamesOnly(QFileDialog& dlg)
{
    // The options are set first so the dialog is Qt's widget dialog, whose children the lookups
    // below search.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    const QList<QKeySequence> deleteKeys = QKeySequence::keyBindings(QKeySequence::Delete);
    for (QShortcut* shortcut : dlg.findChildren<QShortcut*>()) {
        const QList<QKeySequence> keys = shortcut->keys();
        // A shortcut is cut off when any of its key sequences is one of the platform's Delete
        // bindings.
        if (std::any_of(keys.begin(), keys.end(), [&](const QKeySequence& k) { return deleteKeys.contains(k); })) {
            shortcut->setEnabled(false);
            // Disconnecting as well as disabling keeps the shortcut inert even if something
            // enables it again.
            shortcut->disconnect();
        }
    }
    for (QAction* action : dlg.findChildren<QAction*>(QStringLiteral("qt_delete_action"))) {
        // Every connection of the action's triggered signal is dropped, and hiding it takes it out
        // of the context menu.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        action->setVisible(false);
    }
}

} // namespace

FileDialogResult QtServices::FileDialog(const FileDialogRequest& r)
{
    QFileDialog dlg(DialogParent(), r.title, r.initialDir);
    chooseNamesOnly(dlg);
    dlg.setObjectName(r.kind == FileDialogRequest::Open ? QStringLiteral("OpenDialog") : QStringLiteral("SaveDialog"));
    const QStringList filters = NameFilters(r.filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // filterIndex counts from 1 and is clamped into range: with three filters, 0 selects the
        // first and 5 the third.
        dlg.selectNameFilter(filters.value(std::clamp(r.filterIndex, 1, int(filters.size())) - 1));
    }
    if (r.kind == FileDialogRequest::Save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // Without ofOverwritePrompt an existing file is chosen without asking.
        if (!r.options.contains(ofOverwritePrompt))
            dlg.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        // Multiple selection wins over ofFileMustExist; with neither, any name may be typed, even
        // one that does not exist.
        dlg.setFileMode(r.options.contains(ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                        : r.options.contains(ofFileMustExist) ? QFileDialog::ExistingFile
                                                              : QFileDialog::AnyFile);
    }
    if (!r.defaultExt.isEmpty())
        dlg.setDefaultSuffix(r.defaultExt.startsWith(QLatin1Char('.')) ? r.defaultExt.mid(1) : r.defaultExt);
    if (!r.fileName.isEmpty())
        dlg.selectFile(r.fileName);
    FileDialogResult result;
    // The requested filter index is returned unchanged on cancel, or when the chosen filter is not
    // in the list.
    result.filterIndex = r.filterIndex;
    if (RunModalDialog(dlg) != QDialog::Accepted)
        return result;
    result.accepted = true;
    for (const QString& f : dlg.selectedFiles())
        result.files << ApplyDefaultExt(f, r.defaultExt);
    const qsizetype idx = filters.indexOf(dlg.selectedNameFilter());
    // Turned back into the 1-based index the caller uses.
    if (idx >= 0)
        result.filterIndex = int(idx) + 1;
    return result;
}

std::optional<QString> QtServices::FolderDialog(const QString& title, const QString& initialDir)
{
    QFileDialog dlg(DialogParent(), title, initialDir);
    chooseNamesOnly(dlg);
    dlg.setObjectName(QStringLiteral("FolderDialog"));
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    // A cancelled dialog and an accepted one with nothing chosen both give no folder.
    if (RunModalDialog(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().constFirst();
}

std::optional<TColor> QtServices::ColorDialog(TColor initial, TColorDialogOptions)
{
    // clNone stands for no colour, so the dialog opens on black instead.
    QColorDialog dlg(ToQColor(initial == clNone ? clBlack : initial), DialogParent());
    dlg.setObjectName(QStringLiteral("ColorDialog"));
    if (RunModalDialog(dlg) != QDialog::Accepted)
        return std::nullopt;
    const QColor c = dlg.selectedColor();
    // An accepted dialog with an invalid colour still gives no result.
    if (!c.isValid())
        return std::nullopt;
    return RGB(c.red(), c.green(), c.blue());
}

namespace {

// The family the font dialog can show for Name: Name itself when the font
// database lists it, else the family the name resolves to (a template's
// "Arial" is a metric-compatible font here).
QString dialogFamily(const QString& name)
{
    // Compared without case, so a lowercase name returns the family spelled as the database lists
    // it.
    for (const QString& family : QFontDatabase::families())
        if (family.compare(name, Qt::CaseInsensitive) == 0)
            return family;
    // A name the database does not list resolves through font matching to the family actually
    // used.
    return QFontInfo(QFont(name)).family();
}

// The family's style with that weight and slant, so that the dialog opens
// on it instead of on whatever style it lists first; empty when none fits.
QString dialogStyle(const QString& family, bool bold, bool italic)
{
    QString found;
    for (const QString& style : QFontDatabase::styles(family)) {
        if (QFontDatabase::bold(family, style) != bold || QFontDatabase::italic(family, style) != italic)
            continue;
        // The plain member of the family rather than a condensed or light one.
        const int weight = QFontDatabase::weight(family, style);
        // A fitting style replaces the one found only when none was found yet or its weight is the
        // family's plain one, so an earlier normal or bold style is never replaced by a light or
        // heavy one.
        if (found.isEmpty() || (!bold && weight == QFont::Normal) || (bold && weight == QFont::Bold))
            found = style;
    }
    return found;
}

} // namespace

bool QtServices::FontDialog(TFont& font, TFontDialogOptions options)
{
    const QString family = dialogFamily(font.Name());
    QFont initial(family);
    // A size of zero or below would be invalid for QFont, so the dialog opens on at least 1 point.
    initial.setPointSize(std::max(1, font.Size()));
    initial.setBold(font.HasStyle(fsBold));
    initial.setItalic(font.HasStyle(fsItalic));
    if (const QString style = dialogStyle(family, font.HasStyle(fsBold), font.HasStyle(fsItalic)); !style.isEmpty())
        initial.setStyleName(style);
    initial.setUnderline(font.HasStyle(fsUnderline));
    initial.setStrikeOut(font.HasStyle(fsStrikeOut));
    QFontDialog::FontDialogOptions qopts;
    if (options.contains(fdFixedPitchOnly))
        qopts |= QFontDialog::MonospacedFonts;
    if (options.contains(fdScalableOnly) || options.contains(fdTrueTypeOnly))
        qopts |= QFontDialog::ScalableFonts;
    QFontDialog dlg(initial, DialogParent());
    dlg.setObjectName(QStringLiteral("FontDialog"));
    dlg.setOptions(qopts);
    if (RunModalDialog(dlg) != QDialog::Accepted)
        return false;
    const QFont chosen = dlg.selectedFont();
    // The family the name stood for, left as it was, keeps the name.
    if (chosen.family().compare(family, Qt::CaseInsensitive) != 0)
        font.SetName(chosen.family());
    // pointSize is -1 when the font was set in pixels; the old size is kept then.
    font.SetSize(chosen.pointSize() > 0 ? chosen.pointSize() : font.Size());
    TFontStyles style;
    style.set(fsBold, chosen.bold());
    style.set(fsItalic, chosen.italic());
    style.set(fsUnderline, chosen.underline());
    style.set(fsStrikeOut, chosen.strikeOut());
    font.SetStyle(style);
    return true;
}

bool QtServices::PrintDialog(PrintDialogRequest& r)
{
    QPrinter printer(QPrinter::HighResolution);
    // At least one copy; the page range is set only when the caller gave a maximum page, with from
    // and to clamped into minPage..maxPage.
    printer.setCopyCount(std::max(1, r.copies));
    printer.setCollateCopies(r.collate);
    if (r.maxPage > 0)
        printer.setFromTo(std::clamp(r.fromPage, r.minPage, r.maxPage), std::clamp(r.toPage, r.minPage, r.maxPage));
    QPrintDialog dlg(&printer, DialogParent());
    if (r.maxPage > 0)
        dlg.setMinMax(r.minPage, r.maxPage);
    QAbstractPrintDialog::PrintDialogOptions opts;
    if (r.options.contains(poPageNums))
        opts |= QAbstractPrintDialog::PrintPageRange;
    if (r.options.contains(poSelection))
        opts |= QAbstractPrintDialog::PrintSelection;
    if (r.options.contains(poPrintToFile) && !r.options.contains(poDisablePrintToFile))
        opts |= QAbstractPrintDialog::PrintToFile;
    // Collation is always offered, whatever the request's options.
    opts |= QAbstractPrintDialog::PrintCollateCopies;
    dlg.setOptions(opts);
    dlg.setPrintRange(r.printRange == prPageNums  ? QAbstractPrintDialog::PageRange
                      : r.printRange == prSelection ? QAbstractPrintDialog::Selection
                                                    : QAbstractPrintDialog::AllPages);
    // The request is written back only on acceptance; on cancel it keeps every value it came with.
    if (RunModalDialog(dlg) != QDialog::Accepted)
        return false;
    r.copies = printer.copyCount();
    r.collate = printer.collateCopies();
    r.fromPage = printer.fromPage();
    r.toPage = printer.toPage();
    // Printing to a file is recognised by the printer having an output file name.
    r.printToFile = !printer.outputFileName().isEmpty();
    switch (dlg.printRange()) {
    case QAbstractPrintDialog::PageRange: r.printRange = prPageNums; break;
    case QAbstractPrintDialog::Selection: r.printRange = prSelection; break;
    default: r.printRange = prAllPages; break;
    }
    return true;
}

bool QtServices::PrinterSetupDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    QPageSetupDialog dlg(&printer, DialogParent());
    // Only whether the dialog was accepted is returned; the printer it edited is local to this
    // call.
    return RunModalDialog(dlg) == QDialog::Accepted;
}

bool QtServices::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    QInputDialog dlg(DialogParent());
    dlg.setObjectName(QStringLiteral("InputQuery"));
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(value);
    dlg.setOkButtonText(QStringLiteral("OK"));
    // Czech cancel caption, matching the message boxes' "Storno".
    dlg.setCancelButtonText(QStringLiteral("Storno"));
    if (RunModalDialog(dlg) != QDialog::Accepted)
        return false;
    // Written back only on OK, so a cancelled query leaves value as it was.
    value = dlg.textValue();
    return true;
}

QString QtServices::MimeTypeOf(const QString& format)
{
    // A format with a slash is taken as a MIME type already; any other name gets the program's own
    // application prefix, e.g. "Report" becomes that prefix followed by "Report".
    return format.contains(QLatin1Char('/')) ? format : QStringLiteral("application/x-sorvamet-") + format;
}

QString QtServices::HeldClipboardText() { return QGuiApplication::clipboard()->text(); }

void QtServices::SetClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

bool QtServices::ClipboardHasFormat(const QString& format)
{
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    // A clipboard without MIME data has no format.
    return m && m->hasFormat(MimeTypeOf(format));
}

QByteArray QtServices::ClipboardData(const QString& format)
{
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    // An absent format or clipboard data gives an empty byte array.
    return m ? m->data(MimeTypeOf(format)) : QByteArray();
}

void QtServices::SetClipboardData(const QString& format, const QByteArray& data, const QString& text)
{
    // QClipboard takes ownership of the MIME data passed to setMimeData, so it is not deleted
    // here.
    auto* m = new QMimeData;
    m->setData(MimeTypeOf(format), data);
    // A null text adds no text flavour; an empty but non-null text does add one.
    if (!text.isNull())
        m->setText(text);
    QGuiApplication::clipboard()->setMimeData(m);
}

bool QtServices::ShellOpen(const QString& target, const QString& parameters)
{
    const QFileInfo fi(target);
    // A local document that is not there cannot be opened, whatever the
    // desktop's launcher would say after the fact.
    if (QDir::isAbsolutePath(target) && !fi.exists())
        return false;
    // Parameters are used only when the target is an executable file: it starts detached with the
    // parameters split as a command line.
    if (!parameters.isEmpty() && fi.isFile() && fi.isExecutable())
        return QProcess::startDetached(fi.absoluteFilePath(), QProcess::splitCommand(parameters));
    // Existing paths open as local files; anything else, such as a web address written without a
    // scheme, goes through Qt's user-input parsing.
    const QUrl url = fi.exists() ? QUrl::fromLocalFile(fi.absoluteFilePath()) : QUrl::fromUserInput(target);
    return url.isValid() && QDesktopServices::openUrl(url);
}

void QtServices::Beep() { QApplication::beep(); }

void QtServices::SetBusyCursor(bool busy)
{
    // Qt keeps override cursors on a stack, so each call with true needs a later call with false
    // to restore the cursor.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace plat
