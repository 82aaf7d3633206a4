/*
 * Builds the designer's script page: a toolbar with a language combo and command buttons, a syntax
 * memo for the script, and a bottom dock site holding a watch window. A zd::ScriptDebugger owned
 * by the page runs scripts over the designer model and the memo's model; the page answers its
 * callbacks by updating controls, disabling or restoring the top window and refreshing watches.
 * SaveToReport copies the memo's lines into the report's script text and LoadFromReport copies
 * them back; FollowLanguage keeps the combo, highlighting and file-dialog defaults in step with
 * the report's language. Function keys typed in the memo reach the debugger through an event
 * filter.
 */
#include "zdCodePage.h"

#include "CodePage.h"
#include "ErrorText.h"
#include "Files.h"
#include "Modal.h"
#include "Services.h"
#include "StringList.h"
#include "zdClass.h"
#include "zdClass_report.h"
#include "zdCodeCompletion.h"
#include "zdCodeUtils.h"
#include "zdDataTree.h"
#include "zdDesignerImages.h"
#include "zdDesignerModel.h"
#include "zdDock.h"
#include "zdEvaluate.h"
#include "zdRes.h"
#include "zdScriptDebugger.h"
#include "zdSyntaxMemo.h"
#include "zdWatches.h"
#include "zs_iinterpreter.h"

#include <QComboBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Script file dialogs per language: filter index and default extension.
struct LanguageFile {
    const char* language;
    int filterIndex;
    const char* extension;
};
// Matched without regard to case: a report language of "jscript" gets filter 3 and "js". A
// language not listed gets kOtherLanguageFilter and no default extension.
constexpr LanguageFile kLanguageFiles[] = {
    {"PascalScript", 1, "pas"}, {"C++Script", 2, "cpp"}, {"JScript", 3, "js"}, {"BasicScript", 4, "vb"},
};
constexpr int kOtherLanguageFilter = 5;
// The largest height of the watch window's dock site.
constexpr int kDockSiteMaxHeight = 350;

// Looks a resource text up by its string key, where zdGetResText takes a number.
QString resText(const char* Key) { return zdGetResources()->GetText(QString::fromLatin1(Key)); }

} // namespace

TzdCodePage::TzdCodePage(zd::DesignerModel& Model, QWidget* parent) : QWidget(parent), m_model(Model)
{
    setObjectName(QStringLiteral("CodePanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("CodeTB"));
    auto* bar = new QHBoxLayout(m_toolbar);
    bar->setContentsMargins(2, 2, 2, 2);
    m_langLabel = new QLabel(m_toolbar);
    m_langLabel->setObjectName(QStringLiteral("LangL"));
    bar->addWidget(m_langLabel);
    m_lang = new QComboBox(m_toolbar);
    m_lang->setObjectName(QStringLiteral("LangCB"));
    m_lang->addItems(zsGetLanguageNames());
    bar->addWidget(m_lang);
    layout->addWidget(m_toolbar);

    m_memo = new TzdSyntaxMemo(this);
    layout->addWidget(m_memo, 1);
    m_dockSite = new TzdDockSite(this, plat::alBottom);
    m_dockSite->setObjectName(QStringLiteral("CodeDockSite"));
    m_dockSite->SetMaxThickness(kDockSiteMaxHeight);
    layout->addWidget(m_dockSite);
    m_watchDock = new QDockWidget(m_dockSite);
    m_watchDock->setObjectName(QStringLiteral("zdWatchForm"));
    m_watchDock->setProperty("className", QStringLiteral("TzdWatchForm"));
    // Made without a parent and given Qt::Widget, so it shows inside the dock rather than as a
    // window of its own.
    m_watches = new TzdWatchForm;
    m_watches->setWindowFlags(Qt::Widget);
    m_watchDock->setWidget(m_watches);
    m_watchDock->resize(m_watches->size());
    m_dockSite->ManualDock(m_watchDock);

    // The debugger works on the memo's model, so the memo must exist before it.
    m_debugger = std::make_unique<zd::ScriptDebugger>(m_model, m_memo->Model());
    zd::ScriptDebugger& d = *m_debugger;
    addButton("OpenScriptB", 2300, [this] { OpenScript(); });
    addButton("SaveScriptB", 2301, [this] { SaveScript(); });
    addButton("RunScriptB", 2302, [this] { m_debugger->Run(); });
    addButton("RunToCursorB", 2477, [this] { m_debugger->RunToCursor(); });
    addButton("StepScriptB", 2303, [this] { m_debugger->Step(); });
    addButton("StopScriptB", 2304, [this] { m_debugger->Stop(); });
    addButton("EvaluateB", 2305, [this] { Evaluate(); });
    addButton("BreakPointB", 2476, [this] { m_debugger->ToggleBreakpoint(); });
    bar->addStretch();

    // A host may take over showing the code page; otherwise the model does it.
    d.OnShowCodePage = [this] {
        if (OnShowCodePage)
            OnShowCodePage();
        else
            m_model.ShowCodePage();
    };
    // When the page is itself the top window nothing is disabled; on enabling, the window comes to
    // the front and the memo gets focus back.
    d.OnEnableWindow = [this](bool Enabled) {
        if (QWidget* w = window(); w && w != this)
            w->setEnabled(Enabled);
        if (Enabled) {
            if (QWidget* w = window(); w && w != this)
                plat::BringToFront(w);
            m_memo->setFocus();
        }
    };
    d.OnStateChanged = [this] {
        UpdateControls();
        if (OnRunStateChanged)
            OnRunStateChanged();
        // Once the run is over the watches have nothing to show.
        if (!m_debugger->Running() && m_watches->ScriptPaused) {
            m_watches->ScriptPaused = false;
            m_watches->Refresh();
        }
    };
    // Each refresh points the watches at the report's current script and report, and tells them
    // whether a run is paused.
    d.OnRefreshWatches = [this] {
        m_watches->WatchScript = m_model.report()->Script();
        m_watches->WatchReport = m_model.report();
        m_watches->ScriptPaused = m_debugger->Paused();
        m_watches->Refresh();
    };

    m_memo->OnCodeCompletion = [this](const QString& Prefix, std::vector<zd::CompletionItem>& Items) {
        Items = zd::ScriptCompletionList(m_model.report(), Prefix);
    };
    // modified then updates the controls and tells the host through OnModified.
    m_memo->OnChange = [this] {
        // Code edits set Modified directly: no undo snapshot of the report.
        m_model.Modified = true;
        modified();
    };
    m_memo->OnChangePos = [this] {
        if (OnStatusText) {
            const zd::MemoPos p = m_memo->Model().CaretPos();
            OnStatusText(QString::number(p.line) + QStringLiteral("; ") + QString::number(p.column));
        }
    };
    // The page filters the memo's keys so commandKey sees them before the memo does.
    m_memo->installEventFilter(this);
    // activated fires only on a user's choice, never on setCurrentIndex, so FollowLanguage alone
    // does not start a language change.
    connect(m_lang, &QComboBox::activated, this, [this](int Index) { ChangeLanguage(m_lang->itemText(Index)); });
    // Runs after every button exists, so each gets its hint and text, and loads the script before
    // the controls are updated.
    Localize();
    LoadFromReport();
    UpdateControls();
}

void TzdCodePage::Localize()
{
    m_langLabel->setText(zdGetResText(2306));
    m_watchDock->setWindowTitle(zdGetResText(5900));
    // Only buttons with a hintKey are localized; the resource number given to addButton becomes
    // both tooltip and text.
    for (QToolButton* b : m_toolbar->findChildren<QToolButton*>()) {
        const QVariant key = b->property("hintKey");
        if (!key.isValid())
            continue;
        b->setToolTip(zdGetResText(key.toInt()));
        b->setText(b->toolTip());
    }
}

TzdCodePage::~TzdCodePage()
{
    // The debugger ends a paused run before the editor it uses goes.
    m_debugger.reset();
}

QToolButton* TzdCodePage::addButton(const char* Name, int Hint, const std::function<void()>& Action)
{
    auto* b = new QToolButton(m_toolbar);
    b->setObjectName(QString::fromLatin1(Name));
    b->setProperty("hintKey", Hint);
    // The icon is found by the button's object name, so a button name the designer images do not
    // know gets no matching icon.
    b->setIcon(zd::designerIcon(zd::designerImageOf(b->objectName())));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    // An exception from an action becomes an error message box instead of leaving the slot.
    connect(b, &QToolButton::clicked, this, [Action] {
        try {
            Action();
        } catch (const std::exception& e) {
            plat::Services().MessageBox(plat::ErrorText(e), resText("mbError"),
                                        plat::MB_OK | plat::MB_ICONERROR);
        }
    });
    // Relies on m_toolbar's layout being the QHBoxLayout made in the constructor.
    static_cast<QHBoxLayout*>(m_toolbar->layout())->addWidget(b);
    return b;
}

void TzdCodePage::modified()
{
    // The window's Save and Undo follow the report's modified state.
    UpdateControls();
    if (OnModified)
        OnModified();
}

void TzdCodePage::LoadFromReport()
{
    const zd::TStringList* text = m_model.report()->ScriptText();
    QStringList lines;
    for (int i = 0; i < text->Count(); ++i)
        lines.append(text->Strings(i));
    m_memo->SetLines(lines);
    // The combo, highlighting and file defaults follow the language of the report just loaded.
    FollowLanguage();
}

void TzdCodePage::SaveToReport()
{
    zd::TStringList* text = m_model.report()->ScriptText();
    // The report's script text is replaced wholesale by the memo's lines.
    text->Clear();
    for (const QString& line : m_memo->Lines())
        text->Add(line);
}

void TzdCodePage::FollowLanguage()
{
    const QString language = m_model.report()->GetScriptLanguage();
    m_memo->SetSyntaxLanguage(language);
    // Raised so ChangeLanguage ignores the selection set here. A language the combo lacks gives
    // index -1, leaving the combo with no selection.
    m_following = true;
    const int index = m_lang->findText(language, Qt::MatchFixedString);
    m_lang->setCurrentIndex(index);
    m_following = false;
    m_filterIndex = kOtherLanguageFilter;
    m_defaultExt.clear();
    // There is no break; with distinct names at most one entry matches.
    for (const LanguageFile& f : kLanguageFiles) {
        if (language.compare(QLatin1String(f.language), Qt::CaseInsensitive) == 0) {
            m_filterIndex = f.filterIndex;
            m_defaultExt = QString::fromLatin1(f.extension);
        }
    }
}

void TzdCodePage::ChangeLanguage(const QString& Name)
{
    if (m_following)
        return;
    // While a script run locks LangCB, the choice is undone by showing the report's language
    // again.
    if (m_model.LockedByScriptRun(QStringLiteral("LangCB"))) {
        FollowLanguage();
        return;
    }
    // A new language replaces the script with that language's default code, so the user must
    // confirm; any answer but Yes puts the combo back.
    const int answer = plat::Services().MessageBox(resText("dsClearScript"), resText("mbConfirm"),
                                                   plat::MB_YESNO | plat::MB_ICONQUESTION);
    if (answer != plat::IDYES) {
        FollowLanguage();
        return;
    }
    TzdReport* report = m_model.report();
    // The language is set first so FollowLanguage reads the new one; SaveToReport then writes the
    // default lines into the report.
    report->SetScriptLanguage(Name);
    plat::TStringList lines;
    DefaultCodeLines(lines, Name);
    QStringList list;
    for (int i = 0; i < lines.Count(); ++i)
        list.append(lines.Strings(i));
    m_memo->SetLines(list);
    FollowLanguage();
    SaveToReport();
    m_model.SetModifiedFlag(true);
    modified();
    m_memo->setFocus();
}

void TzdCodePage::OpenScript()
{
    plat::FileDialogRequest request;
    request.kind = plat::FileDialogRequest::Open;
    request.filter = zdGetResText(2472);
    request.filterIndex = m_filterIndex;
    request.defaultExt = m_defaultExt;
    const plat::FileDialogResult result = plat::Services().FileDialog(request);
    if (!result.accepted)
        return;
    plat::TStringList lines;
    // The file replaces the memo's and the report's script at once and marks the report modified,
    // with no confirmation.
    lines.LoadFromFile(result.FileName());
    QStringList list;
    for (int i = 0; i < lines.Count(); ++i)
        list.append(lines.Strings(i));
    m_memo->SetLines(list);
    SaveToReport();
    m_model.SetModifiedFlag(true);
    modified();
}

void TzdCodePage::SaveScript()
{
    plat::FileDialogRequest request;
    request.kind = plat::FileDialogRequest::Save;
    request.filter = zdGetResText(2473);
    request.filterIndex = m_filterIndex;
    request.defaultExt = m_defaultExt;
    const plat::FileDialogResult result = plat::Services().FileDialog(request);
    if (!result.accepted)
        return;
    plat::TStringList lines;
    for (const QString& line : m_memo->Lines())
        lines.Add(line);
    // Code page 1250 as script files have always been, unless the script
    // holds characters that code page has not: then UTF-8 with its mark,
    // which opening the file reads back, so that no character is lost.
    const QString text = lines.Text();
    const auto encoding =
        plat::isCp1250Representable(text) ? plat::TextFileEncoding::Cp1250 : plat::TextFileEncoding::Utf8Bom;
    plat::writeFileAtomic(result.FileName(), plat::encodeTextBytes(text, encoding));
}

QString TzdCodePage::WatchListText() const
{
    plat::TStringList list;
    // Only each watch's expression is saved, as comma text; SetWatchListText restores each with
    // true as its second value.
    for (const auto& watch : m_watches->Watches)
        list.Add(watch.first);
    return list.CommaText();
}

void TzdCodePage::SetWatchListText(const QString& CommaText)
{
    plat::TStringList list;
    list.SetCommaText(CommaText);
    // The whole list is replaced, not merged.
    m_watches->Watches.clear();
    for (int i = 0; i < list.Count(); ++i)
        m_watches->Watches.emplace_back(list.Strings(i), true);
    m_watches->Refresh();
}

void TzdCodePage::Evaluate()
{
    // The dialog opens with the word at the caret, if any, as its expression.
    TzdEvaluateForm form(this);
    // With no run paused the expression is evaluated in the report's
    // script as it stands: constants and functions still give values.
    form.Script = m_model.report()->Script();
    form.Report = m_model.report();
    const QString word = m_memo->Model().WordAtCaret();
    if (!word.isEmpty())
        form.ExpressionE()->setText(word);
    plat::ExecModal(form);
}

void TzdCodePage::InsertText(const QString& Text)
{
    // An insertion is an edit of its own: one Undo takes it back.
    m_memo->Model().UndoPending = true;
    // The selection is cleared first, so ReplaceSelection inserts the text at the caret.
    m_memo->Model().ClearSelection();
    m_memo->Model().ReplaceSelection(Text);
    m_memo->setFocus();
}

void TzdCodePage::AttachDataTree(TzdDataTreeForm* Tree)
{
    // Only a node of the tree's own trees that has a text to give.
    const auto dropText = [Tree](QObject* Source) {
        QString text;
        if (!Tree || TzdDataTreeForm::FromDragSource(Source) != Tree)
            return text;
        try {
            text = Tree->InsertionText(-1);
        } catch (const std::exception&) {
            // A dataset that fails gives nothing to drop.
        }
        return text;
    };
    m_memo->OnDragOver = [dropText](QObject* Source) { return !dropText(Source).isEmpty(); };
    m_memo->OnDragDrop = [this, dropText](QObject* Source) { InsertText(dropText(Source)); };
}

void TzdCodePage::UpdateControls()
{
    // The same lock ChangeLanguage checks, so the combo is disabled while a run holds it.
    const bool locked = m_model.LockedByScriptRun(QStringLiteral("LangCB"));
    m_lang->setEnabled(!locked);
}

bool TzdCodePage::commandKey(int Key, Qt::KeyboardModifiers Modifiers)
{
    // Only Ctrl is looked at, and only for F7 and F2: Shift+F9 still runs, plain F2 and unlisted
    // keys return false and go on to the memo.
    const bool ctrl = Modifiers & Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_F9:
        m_debugger->Run();
        return true;
    case Qt::Key_F7:
        if (ctrl)
            Evaluate();
        else
            m_debugger->Step();
        return true;
    case Qt::Key_F8:
        m_debugger->Step();
        return true;
    case Qt::Key_F4:
        m_debugger->RunToCursor();
        return true;
    case Qt::Key_F5:
        m_debugger->ToggleBreakpoint();
        return true;
    case Qt::Key_F2:
        if (!ctrl)
            return false;
        m_debugger->Stop();
        return true;
    default:
        return false;
    }
}

bool TzdCodePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_memo && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A failing command shows its error and still consumes the key, so the memo never receives
        // it.
        try {
            if (commandKey(key->key(), key->modifiers()))
                return true;
        } catch (const std::exception& e) {
            plat::Services().MessageBox(plat::ErrorText(e), resText("mbError"),
                                        plat::MB_OK | plat::MB_ICONERROR);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
