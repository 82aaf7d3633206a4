/*
 * Builds the text object editor: a Text tab holding a toolbar and a wide memo, a Highlight tab
 * hosting the highlight editor, and a Format tab for the format editor that is added only once
 * SetMemo receives an object. SetMemo loads the object and the text into every editor. setVisible
 * restores the saved window place and word wrap before the window shows, then moves focus to the
 * memo. done saves those settings back, copies the memo's text into EditedText and passes the same
 * result to both sub-editors. Expression prompts use EditExpression when it is set and the
 * designer's expression dialog for the object's report otherwise.
 */
#include "zdEditMemo.h"

#include "zdEditFormat.h"

#include "IniFiles.h"
#include "zdClass_memo.h"
#include "zdClass_report.h"
#include "zdDesignerImages.h"
#include "zdDlgUtils.h"
#include "zdEditExpr.h"
#include "zdEditHighlight.h"
#include "zdUnicodeCtrls.h"

#include <QKeyEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using zd::dlg::res;

// The format editor is created here but placed on the tabs only in SetMemo, so until an object is
// given the dialog shows just the Text and Highlight tabs.
TzdMemoEditorForm::TzdMemoEditorForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TzdMemoEditorForm"));
    setProperty("className", QStringLiteral("TzdMemoEditorForm"));
    setWindowTitle(res(3900, "Memo"));
    setMinimumSize(520, 352);
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_pages, 1);

    auto* textTS = new QWidget;
    textTS->setObjectName(QStringLiteral("TextTS"));
    auto* tl = new QVBoxLayout(textTS);
    auto* bar = new QToolBar(textTS);
    bar->setObjectName(QStringLiteral("ToolBar"));
    QAction* expr = bar->addAction(QStringLiteral("Σ"));
    expr->setObjectName(QStringLiteral("ExprB"));
    expr->setToolTip(res(3901, "Vložit výraz"));
    expr->setIcon(zd::designerIcon(zd::imgExpression));
    // The aggregate button starts hidden; SetMemo shows it only when EditAggregate is assigned at
    // that moment.
    m_aggregate = bar->addAction(QStringLiteral("∑"));
    m_aggregate->setObjectName(QStringLiteral("AggregateB"));
    m_aggregate->setToolTip(res(3902, "Vložit agregátní proměnnou"));
    m_aggregate->setIcon(zd::designerIcon(zd::imgAggregate));
    m_aggregate->setVisible(false);
    m_wordWrap = bar->addAction(QStringLiteral("↵"));
    m_wordWrap->setObjectName(QStringLiteral("WordWrapB"));
    m_wordWrap->setToolTip(res(3904, "Zalamování slov"));
    m_wordWrap->setIcon(zd::designerIcon(zd::imgWordWrap));
    m_wordWrap->setCheckable(true);
    tl->addWidget(bar);
    m_memo = new TUnicodeMemo(textTS);
    // Filtering the memo lets Ctrl+Enter, Escape and Ctrl+A reach eventFilter before the memo
    // handles them itself.
    m_memo->installEventFilter(this);
    tl->addWidget(m_memo, 1);
    m_pages->addTab(textTS, res(3905, "Text"));

    auto* highlightTS = new QWidget;
    highlightTS->setObjectName(QStringLiteral("HighlightTS"));
    m_pages->addTab(highlightTS, res(3907, "Highlight"));
    m_highlight = new TzdHighlightEditorForm(this);
    m_highlight->EmbedIn(highlightTS);
    // Routing the highlight editor's prompts through editExpression makes a host-supplied
    // EditExpression apply there too.
    m_highlight->EditExpression = [this](const QString& e) { return editExpression(e); };
    // The display formats of the memo take the second tab once it is known.
    // Its own buttons stay in its own window, away from this one's.
    m_format = std::make_unique<TzdFormatEditorForm>();

    layout->addWidget(zd::dlg::okCancelRow(this, QStringLiteral("OkB"), QStringLiteral("CancelB")));

    connect(expr, &QAction::triggered, this, [this] { zd::dlg::guard([this] { InsertExpression(); }); });
    connect(m_aggregate, &QAction::triggered, this, [this] {
        zd::dlg::guard([this] {
            if (!EditAggregate)
                return;
            // An empty optional, such as a cancelled prompt, inserts nothing.
            if (const auto text = EditAggregate())
                m_memo->insertPlainText(*text);
        });
    });
    // Both a click and SetWordWrap end up here with the button's new state.
    connect(m_wordWrap, &QAction::toggled, this, [this](bool on) { SetWordWrap(on); });
    // The display formats follow the expressions of the text as typed so far.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int Index) {
        // Comparing the page widget with the format body finds the Format tab whatever its index;
        // without an object that tab was never added, so the check is skipped.
        if (m_object && m_pages->widget(Index) == m_format->Body)
            m_format->SetText(m_memo->WideText());
    });
}

TzdMemoEditorForm::~TzdMemoEditorForm() = default;

void TzdMemoEditorForm::SetMemo(TzdCustomMemoView* Memo, const QString& Text)
{
    // Memo may be null; report() then yields null and the Format tab is not added.
    m_object = Memo;
    // Texts are wide whatever the font's character set: an 8-bit round trip
    // would lose the characters outside the code page.
    m_memo->SetWideText(Text);
    m_memo->moveCursor(QTextCursor::Start);
    m_memo->ensureCursorVisible();
    m_highlight->SetMemo(Memo);
    if (Memo) {
        m_format->SetMemo(Memo);
        // Index 1 is requested so that Format sits right after the Text tab.
        m_format->EmbedIn(m_pages, res(3906, "Format"), 1);
    }
    // Decided at each SetMemo, so EditAggregate must be assigned before this call for its button
    // to appear.
    m_aggregate->setVisible(bool(EditAggregate));
    // Until done runs, EditedText returns the text exactly as it was loaded.
    m_editedText = Text;
}

TzdReport* TzdMemoEditorForm::report() const
{
    return m_object ? m_object->GetReport() : nullptr;
}

QString TzdMemoEditorForm::editExpression(const QString& Expression)
{
    return EditExpression ? EditExpression(Expression) : zd::editExpressionDialog(this, Expression, report());
}

void TzdMemoEditorForm::InsertExpression()
{
    // An empty expression asks for a new one; an empty result returns before anything is inserted.
    const QString result = editExpression(QString());
    if (result.isEmpty())
        return;
    // Without an object, "[,]" is passed to wrapExpression as the delimiter string.
    const QString delimiters = m_object ? m_object->ExpressionDelimiters : QStringLiteral("[,]");
    m_memo->insertPlainText(zd::wrapExpression(result, delimiters));
}

void TzdMemoEditorForm::SetTextFont(const QFont& Font)
{
    m_memo->setFont(Font);
    // The text colour is forced to black, whatever the memo's palette held before.
    QPalette palette = m_memo->palette();
    palette.setColor(QPalette::Text, Qt::black);
    m_memo->setPalette(palette);
}

void TzdMemoEditorForm::SetWordWrap(bool Value)
{
    // When the states differ, setChecked fires toggled, which re-enters here with matching states
    // and reaches the memo. Example: SetWordWrap(true) with the button unchecked leads to
    // setChecked(true), then toggled(true), then SetWordWrap(true), which applies the wrap once.
    // Returning here keeps it from being applied twice.
    if (m_wordWrap->isChecked() != Value) {
        m_wordWrap->setChecked(Value);
        return;
    }
    m_memo->SetWordWrap(Value);
}

void TzdMemoEditorForm::setVisible(bool Visible)
{
    // The place and the word wrap come back before the window shows.
    if (Visible && !isVisible() && !m_placing) {
        // m_placing stops a nested setVisible call made during the restore from restoring a second
        // time.
        m_placing = true;
        zd::dlg::restoreDialogPlace(this, report(), [this](plat::TCustomIniFile& Settings, const QString& Section) {
            SetWordWrap(Settings.ReadBool(Section, QStringLiteral("WordWrap"), false));
        });
        m_placing = false;
    }
    // Computed before the base call, because isVisible turns true once the base call has run.
    const bool showing = Visible && !isVisible();
    QDialog::setVisible(Visible);
    // The keys go to the text, with the caret where SetMemo put it (not to
    // the tabs, which would take Ctrl+Right for the next page).
    if (showing) {
        // Each new showing starts on the Text tab.
        m_pages->setCurrentIndex(0);
        m_memo->setFocus(Qt::OtherFocusReason);
    }
}

void TzdMemoEditorForm::done(int Result)
{
    // The place is saved only when done closes a window that is actually shown.
    if (isVisible())
        zd::dlg::saveDialogPlace(this, report(), [this](plat::TCustomIniFile& Settings, const QString& Section) {
            Settings.WriteBool(Section, QStringLiteral("WordWrap"), m_wordWrap->isChecked());
        });
    // The text is captured on reject as well as on accept; the caller decides by the result
    // whether to use it.
    m_editedText = m_memo->WideText();
    // Both sub-editors get the same result before the dialog closes.
    m_highlight->Finish(Result);
    m_format->Finish(Result);
    QDialog::done(Result);
}

bool TzdMemoEditorForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only key presses on the memo are intercepted; every other event goes to the base filter.
    if (Watched == m_memo && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
        if (zd::dlg::isCtrlEnter(key)) {
            accept();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        // Ctrl+A selects the whole text and the key is consumed here.
        if (ctrl && key->key() == Qt::Key_A) {
            m_memo->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
