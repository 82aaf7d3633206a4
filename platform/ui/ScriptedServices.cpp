#include "ScriptedServices.h"

namespace plat {

namespace {

// One button of a MessageBox: the caption written into the recorded call and the ID it returns.
struct BoxButton {
    const char* name;
    int result;
};

// The buttons of a MessageBox by its button flags, in screen order.
std::vector<BoxButton> boxButtons(unsigned flags)
{
    // Only the low nibble selects the buttons. Any value without a case, MB_OK included, gets the
    // single OK button, so the list is never empty.
    switch (flags & 0xF) {
    case MB_OKCANCEL: return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{"Abort", IDABORT}, {"Retry", IDRETRY}, {"Ignore", IDIGNORE}};
    case MB_YESNOCANCEL: return {{"Yes", IDYES}, {"No", IDNO}, {"Cancel", IDCANCEL}};
    case MB_YESNO: return {{"Yes", IDYES}, {"No", IDNO}};
    case MB_RETRYCANCEL: return {{"Retry", IDRETRY}, {"Cancel", IDCANCEL}};
    default: return {{"OK", IDOK}};
    }
}

const char* dlgButtonName(TMsgDlgBtn b)
{
    // Indexed by the enumerator's value, so the names must stay in the order TMsgDlgBtn declares
    // them.
    static const char* const names[] = {"Yes", "No", "OK", "Cancel", "Abort", "Retry",
                                        "Ignore", "All", "NoToAll", "YesToAll", "Help"};
    return names[b];
}

// Renders an option set's bit mask in hexadecimal for the recorded details; a mask of 5 gives
// "0x5".
QString optionsMask(quint32 mask) { return QStringLiteral("0x%1").arg(mask, 0, 16); }

} // namespace

ScriptedServices::ScriptedServices() = default;
ScriptedServices::~ScriptedServices() = default;

void ScriptedServices::AnswerMessage(int result)
{
    Answer a;
    a.code = result;
    m_answers[QStringLiteral("Message")].push_back(a);
}

void ScriptedServices::AnswerFile(const QStringList& files, int filterIndex)
{
    Answer a;
    a.strings = files;
    a.code = filterIndex;
    m_answers[QStringLiteral("File")].push_back(a);
}

void ScriptedServices::AnswerFolder(const QString& folder)
{
    Answer a;
    a.strings = {folder};
    m_answers[QStringLiteral("FolderDialog")].push_back(a);
}

void ScriptedServices::AnswerColor(TColor color)
{
    Answer a;
    a.color = color;
    m_answers[QStringLiteral("ColorDialog")].push_back(a);
}

void ScriptedServices::AnswerFont(std::function<void(TFont&)> change)
{
    Answer a;
    a.font = std::move(change);
    m_answers[QStringLiteral("FontDialog")].push_back(a);
}

void ScriptedServices::AnswerPrint(std::function<void(PrintDialogRequest&)> change)
{
    Answer a;
    a.print = std::move(change);
    m_answers[QStringLiteral("PrintDialog")].push_back(a);
}

void ScriptedServices::AnswerPrinterSetup(bool accepted)
{
    Answer a;
    a.cancel = !accepted;
    m_answers[QStringLiteral("PrinterSetupDialog")].push_back(a);
}

void ScriptedServices::AnswerInput(const QString& value)
{
    Answer a;
    a.strings = {value};
    m_answers[QStringLiteral("InputQuery")].push_back(a);
}

void ScriptedServices::AnswerShellOpen(bool success)
{
    Answer a;
    a.code = success ? 1 : 0;
    m_answers[QStringLiteral("ShellOpen")].push_back(a);
}

// Dialog kinds are mapped onto the queue their answers share. Open and save dialogs both read
// "File", and the three message boxes read "Message", so cancelling a "MessageDlg" also cancels
// the next MessageBox or ChoiceBox if that comes first. Other kinds are their own key.
// Cancel("ShellOpen") makes ShellOpen return false, because the answer's code stays 0.
void ScriptedServices::Cancel(const QString& kind)
{
    Answer a;
    a.cancel = true;
    QString key = kind;
    if (kind == QLatin1String("OpenDialog") || kind == QLatin1String("SaveDialog"))
        key = QStringLiteral("File");
    else if (kind == QLatin1String("MessageBox") || kind == QLatin1String("MessageDlg") ||
             kind == QLatin1String("ChoiceBox"))
        key = QStringLiteral("Message");
    m_answers[key].push_back(a);
}

std::vector<ServiceCall> ScriptedServices::CallsOf(const QString& kind) const
{
    std::vector<ServiceCall> out;
    for (const auto& c : m_calls)
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

// Counts the queued answers still unused across all kinds; a test can expect 0 once every scripted
// answer has been consumed.
int ScriptedServices::PendingAnswers() const
{
    int n = 0;
    for (const auto& q : m_answers)
        n += int(q.size());
    return n;
}

void ScriptedServices::Reset()
{
    m_answers.clear();
    m_calls.clear();
    m_unexpected.clear();
}

// Pops the oldest answer queued under this key. It returns false, leaving the answer untouched,
// when the kind has never been queued or its queue has run dry.
bool ScriptedServices::take(const QString& kind, Answer& answer)
{
    auto it = m_answers.find(kind);
    if (it == m_answers.end() || it->empty())
        return false;
    answer = it->front();
    it->pop_front();
    return true;
}

ServiceCall& ScriptedServices::record(ServiceCall call)
{
    // The returned reference points into m_calls and is valid only until the next call is
    // recorded.
    m_calls.push_back(std::move(call));
    return m_calls.back();
}

int ScriptedServices::MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    ServiceCall call{QStringLiteral("MessageBox"), caption, text, flags, {}, {}, 0, {}};
    const auto buttons = boxButtons(flags);
    // The default button's index comes from flags bits 8 to 11, clamped to the last button. For
    // MB_YESNO | MB_DEFBUTTON2 (0x104), the index is 1 and the buttons are recorded as "Yes",
    // "No*". MB_OK | MB_DEFBUTTON3 clamps to 0.
    const size_t def = std::min<size_t>((flags >> 8) & 0xF, buttons.size() - 1);
    for (size_t i = 0; i < buttons.size(); ++i)
        call.buttons << QString::fromLatin1(buttons[i].name) + (i == def ? QStringLiteral("*") : QString());
    Answer a;
    if (!take(QStringLiteral("Message"), a)) {
        m_unexpected << QStringLiteral("MessageBox without answer: %1").arg(text);
        call.result = buttons[def].result;
    } else if (a.cancel) {
        // Closing the box: Cancel where there is one, else the only OK.
        bool hasCancel = false;
        for (const auto& b : buttons)
            hasCancel |= b.result == IDCANCEL;
        // Without a Cancel button, closing a single-button box gives IDOK. For several buttons,
        // such as Yes/No, it gives the default button's ID and is listed as unexpected.
        call.result = hasCancel ? IDCANCEL : (buttons.size() == 1 ? IDOK : buttons[def].result);
        if (!hasCancel && buttons.size() > 1)
            m_unexpected << QStringLiteral("MessageBox cannot be closed: %1").arg(text);
    } else {
        bool valid = false;
        for (const auto& b : buttons)
            valid |= b.result == a.code;
        if (!valid)
            m_unexpected << QStringLiteral("MessageBox has no button for answer %1: %2").arg(a.code).arg(text);
        // An answer that matches no button is still returned as given, after being listed.
        call.result = a.code;
    }
    return record(std::move(call)).result;
}

TModalResult ScriptedServices::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                          std::optional<TMsgDlgBtn> defaultButton, const QString& caption)
{
    ServiceCall call{QStringLiteral("MessageDlg"), caption, text, unsigned(type), {}, {}, 0, {}};
    // The default is the requested button if the set contains it, else OK, else Yes, else the
    // lowest contained button. With an empty set it stays mbOK, and the unanswered result is then
    // mrOk.
    TMsgDlgBtn def = mbOK;
    if (defaultButton && buttons.contains(*defaultButton))
        def = *defaultButton;
    else if (buttons.contains(mbOK))
        def = mbOK;
    else if (buttons.contains(mbYes))
        def = mbYes;
    else
        for (int b = mbYes; b <= mbHelp; ++b)
            if (buttons.contains(TMsgDlgBtn(b))) {
                def = TMsgDlgBtn(b);
                break;
            }
    for (int b = mbYes; b <= mbHelp; ++b)
        if (buttons.contains(TMsgDlgBtn(b)))
            call.buttons << QString::fromLatin1(dlgButtonName(TMsgDlgBtn(b)))
                                + (b == def ? QStringLiteral("*") : QString());
    Answer a;
    if (!take(QStringLiteral("Message"), a)) {
        m_unexpected << QStringLiteral("MessageDlg without answer: %1").arg(text);
        call.result = buttons.empty() ? mrOk : ModalResultOf(def);
    } else if (a.cancel) {
        // Cancelling gives mrCancel whether or not the dialog has a Cancel button, and nothing is
        // listed as unexpected.
        call.result = mrCancel;
    } else {
        bool valid = false;
        // The check stops at mbYesToAll, so the Help button never matches an answer.
        for (int b = mbYes; b <= mbYesToAll; ++b)
            valid |= buttons.contains(TMsgDlgBtn(b)) && ModalResultOf(TMsgDlgBtn(b)) == a.code;
        if (!valid)
            m_unexpected << QStringLiteral("MessageDlg has no button for answer %1: %2").arg(a.code).arg(text);
        call.result = a.code;
    }
    return record(std::move(call)).result;
}

int ScriptedServices::ChoiceBox(const QString& text, const QString& caption, unsigned flags,
                                const QStringList& buttons, int defaultIndex, int cancelIndex)
{
    ServiceCall call{QStringLiteral("ChoiceBox"), caption, text, flags, {}, {}, 0, {}};
    for (int i = 0; i < buttons.size(); ++i)
        call.buttons << QString(buttons[i]).remove(u'&') + (i == defaultIndex ? QStringLiteral("*") : QString());
    Answer a;
    if (!take(QStringLiteral("Message"), a)) {
        m_unexpected << QStringLiteral("ChoiceBox without answer: %1").arg(text);
        // Without an answer, the box returns defaultIndex. An answer outside 0..size-1 is listed
        // as unexpected but returned unchanged.
        call.result = defaultIndex;
    } else if (a.cancel) {
        call.result = cancelIndex;
    } else {
        if (a.code < 0 || a.code >= buttons.size())
            m_unexpected << QStringLiteral("ChoiceBox has no button %1: %2").arg(a.code).arg(text);
        call.result = a.code;
    }
    return record(std::move(call)).result;
}

FileDialogResult ScriptedServices::FileDialog(const FileDialogRequest& r)
{
    ServiceCall call;
    call.kind = r.kind == FileDialogRequest::Open ? QStringLiteral("OpenDialog") : QStringLiteral("SaveDialog");
    call.caption = r.title;
    // The details follow the order documented on ServiceCall: filter, filter index, initial dir,
    // file name, default extension, options mask.
    call.details = {r.filter, QString::number(r.filterIndex), r.initialDir, r.fileName, r.defaultExt,
                    optionsMask(r.options.mask())};
    FileDialogResult result;
    // The request's index is kept unless the answer gives a positive one, as AnswerFile's default
    // of 0 does.
    result.filterIndex = r.filterIndex;
    Answer a;
    if (!take(QStringLiteral("File"), a)) {
        m_unexpected << call.kind + QStringLiteral(" without answer");
    } else if (!a.cancel && !a.strings.isEmpty()) {
        result.accepted = true;
        for (const QString& f : a.strings)
            result.files << ApplyDefaultExt(f, r.defaultExt);
        if (!r.options.contains(ofAllowMultiSelect) && result.files.size() > 1) {
            m_unexpected << call.kind + QStringLiteral(" answered with several files without ofAllowMultiSelect");
            // Without ofAllowMultiSelect, only the first answered file is kept.
            result.files = result.files.mid(0, 1);
        }
        if (a.code > 0)
            result.filterIndex = a.code;
    }
    call.result = result.accepted ? 1 : 0;
    // Several files are recorded as one answer string, separated by newlines.
    call.answer = result.files.join(QLatin1Char('\n'));
    record(std::move(call));
    return result;
}

std::optional<QString> ScriptedServices::FolderDialog(const QString& title, const QString& initialDir)
{
    ServiceCall call{QStringLiteral("FolderDialog"), title, {}, 0, {}, {initialDir}, 0, {}};
    Answer a;
    std::optional<QString> result;
    if (!take(call.kind, a))
        m_unexpected << QStringLiteral("FolderDialog without answer");
    else if (!a.cancel)
        result = a.strings.value(0);
    call.result = result ? 1 : 0;
    call.answer = result.value_or(QString());
    record(std::move(call));
    return result;
}

std::optional<TColor> ScriptedServices::ColorDialog(TColor initial, TColorDialogOptions options)
{
    // The initial colour goes into the text field and the options mask into the details.
    ServiceCall call{QStringLiteral("ColorDialog"), {}, ColorToString(initial), 0, {}, {optionsMask(options.mask())}, 0, {}};
    Answer a;
    std::optional<TColor> result;
    if (!take(call.kind, a))
        m_unexpected << QStringLiteral("ColorDialog without answer");
    else if (!a.cancel)
        result = a.color;
    call.result = result ? 1 : 0;
    call.answer = result ? ColorToString(*result) : QString();
    record(std::move(call));
    return result;
}

// The font is read and named through its published properties: so a
// program without windows (zsrun) links the scripted services without the
// drawing code, not even the font's type information.
bool ScriptedServices::FontDialog(TFont& font, TFontDialogOptions options)
{
    const TObject* described = &font;
    // Reads the name through the pointer each time it is called, so the answer recorded after the
    // scripted change shows the font's new name.
    const auto name = [described] { return GetStrProp(described, u"Name"); };
    ServiceCall call{QStringLiteral("FontDialog"), {}, name(), 0, {},
                     {QString::number(GetOrdProp(described, u"Size")), optionsMask(options.mask())}, 0, {}};
    Answer a;
    bool accepted = false;
    if (!take(call.kind, a)) {
        m_unexpected << QStringLiteral("FontDialog without answer");
    } else if (!a.cancel) {
        accepted = true;
        // An accepted answer without a change function accepts the font as it is.
        if (a.font)
            a.font(font);
    }
    call.result = accepted;
    call.answer = accepted ? name() : QString();
    record(std::move(call));
    return accepted;
}

bool ScriptedServices::PrintDialog(PrintDialogRequest& request)
{
    // The request's pages, copies and options are recorded before the scripted change is applied.
    ServiceCall call{QStringLiteral("PrintDialog"), {}, {}, 0, {},
                     {QString::number(request.fromPage), QString::number(request.toPage),
                      QString::number(request.copies), optionsMask(request.options.mask())},
                     0, {}};
    Answer a;
    bool accepted = false;
    if (!take(call.kind, a)) {
        m_unexpected << QStringLiteral("PrintDialog without answer");
    } else if (!a.cancel) {
        accepted = true;
        if (a.print)
            a.print(request);
    }
    call.result = accepted;
    record(std::move(call));
    return accepted;
}

bool ScriptedServices::PrinterSetupDialog()
{
    ServiceCall call{QStringLiteral("PrinterSetupDialog"), {}, {}, 0, {}, {}, 0, {}};
    Answer a;
    bool accepted = false;
    // Without an answer, the dialog counts as cancelled; otherwise the answer's cancel flag
    // decides.
    if (!take(call.kind, a))
        m_unexpected << QStringLiteral("PrinterSetupDialog without answer");
    else
        accepted = !a.cancel;
    call.result = accepted;
    record(std::move(call));
    return accepted;
}

bool ScriptedServices::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    // The value passed in is recorded in the details, and it is overwritten only when the answer
    // accepts.
    ServiceCall call{QStringLiteral("InputQuery"), caption, prompt, 0, {}, {value}, 0, {}};
    Answer a;
    bool accepted = false;
    if (!take(call.kind, a)) {
        m_unexpected << QStringLiteral("InputQuery without answer: %1").arg(prompt);
    } else if (!a.cancel) {
        accepted = true;
        value = a.strings.value(0);
    }
    call.result = accepted;
    call.answer = accepted ? value : QString();
    record(std::move(call));
    return accepted;
}

QString ScriptedServices::HeldClipboardText()
{
    // Returns the held text whole, NULs included, and records it as both the text and the answer.
    // UiServices::ClipboardText cuts the text at its first NUL.
    record({QStringLiteral("ClipboardText"), {}, m_clipText, 0, {}, {}, 0, m_clipText});
    return m_clipText;
}

void ScriptedServices::SetClipboardText(const QString& text)
{
    m_clipText = text;
    // Setting plain text drops every private format, as a fresh clipboard content would.
    m_clipData.clear();
    record({QStringLiteral("SetClipboardText"), {}, text, 0, {}, {}, 0, {}});
}

// This query is not recorded as a call.
bool ScriptedServices::ClipboardHasFormat(const QString& format) { return m_clipData.contains(format); }

QByteArray ScriptedServices::ClipboardData(const QString& format)
{
    record({QStringLiteral("ClipboardData"), format, {}, 0, {}, {}, 0, {}});
    return m_clipData.value(format);
}

void ScriptedServices::SetClipboardData(const QString& format, const QByteArray& data, const QString& text)
{
    // Only one private format is held at a time. The text is replaced even when empty, and the
    // bytes are recorded as hex, so bytes 01 AB become "01ab".
    m_clipData.clear();
    m_clipData.insert(format, data);
    m_clipText = text;
    record({QStringLiteral("SetClipboardData"), format, text, 0, {}, {QString::fromLatin1(data.toHex())}, 0, {}});
}

bool ScriptedServices::ShellOpen(const QString& target, const QString& parameters)
{
    // The result starts at 1, so an unscripted ShellOpen succeeds and is not listed as unexpected.
    ServiceCall call{QStringLiteral("ShellOpen"), {}, target, 0, {}, {parameters}, 1, {}};
    Answer a;
    if (take(call.kind, a))
        call.result = a.code;
    return record(std::move(call)).result != 0;
}

void ScriptedServices::Beep() { record({QStringLiteral("Beep"), {}, {}, 0, {}, {}, 0, {}}); }

void ScriptedServices::SetBusyCursor(bool busy)
{
    m_busy = busy;
    record({QStringLiteral("BusyCursor"), {}, {}, 0, {}, {}, busy ? 1 : 0, {}});
}

} // namespace plat
