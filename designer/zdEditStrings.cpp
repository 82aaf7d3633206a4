/*
 * Converts between multi-line text and string lists, and provides a small dialog that edits a list
 * of lines in an unwrapped plain-text box under an OK/Cancel tool bar. Lines go in joined by line
 * feeds and come back out through linesOfText, so a final line end never adds an empty item.
 * Ctrl+Enter in the box accepts the dialog and Escape rejects it.
 */
#include "zdEditStrings.h"

#include "StringList.h"
#include "TextBox.h"
#include "zdDesignerImages.h"
#include "zdDlgUtils.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace zd {

// Accepts CRLF, lone CR and LF line ends alike; for example "a\r\nb\n" gives {"a", "b"}, and an
// empty text gives no lines rather than one empty line.
QStringList linesOfText(const QString& Text)
{
    QString text = Text;
    // CRLF has to become LF before lone CRs are replaced, or each CRLF would turn into two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    if (text.isEmpty())
        return {};
    // Only one final line end is dropped, so "a\n\n" keeps a trailing empty line: {"a", ""}.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

void applyStringsText(plat::TStrings& List, const QString& Text)
{
    // The list is cleared even for an empty text, leaving it with no items.
    const QStringList lines = linesOfText(Text);
    List.BeginUpdate();
    List.Clear();
    for (const QString& line : lines)
        List.Add(line);
    List.EndUpdate();
}

} // namespace zd

using zd::dlg::res;

TzdStringsEditorForm::TzdStringsEditorForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TzdStringsEditorForm"));
    setWindowTitle(res(4800, "Položky"));
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    QAction* cancel = bar->addAction(res(2, "Zrušit"));
    cancel->setObjectName(QStringLiteral("CancelB"));
    cancel->setToolTip(res(2, "Zrušit"));
    cancel->setIcon(zd::designerIcon(zd::imgCancel));
    QAction* ok = bar->addAction(res(1, "OK"));
    ok->setObjectName(QStringLiteral("OkB"));
    ok->setToolTip(res(1, "OK"));
    ok->setIcon(zd::designerIcon(zd::imgOk));
    connect(cancel, &QAction::triggered, this, &QDialog::reject);
    connect(ok, &QAction::triggered, this, &QDialog::accept);
    layout->addWidget(bar);
    m_memo = new plat::PlainTextBox(this);
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Key presses in the memo reach eventFilter first, so Ctrl+Enter accepts instead of inserting
    // a line break.
    m_memo->installEventFilter(this);
    layout->addWidget(m_memo);
}

void TzdStringsEditorForm::SetLines(const QStringList& Lines) { m_memo->setPlainText(Lines.join(u'\n')); }

QStringList TzdStringsEditorForm::Lines() const { return zd::linesOfText(m_memo->toPlainText()); }

bool TzdStringsEditorForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == m_memo && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (zd::dlg::isCtrlEnter(key)) {
            accept();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
