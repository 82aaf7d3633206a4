/*
 * Runs the expression editor: a one-line expression field under an embedded data tree, confirmed
 * with OK or Ctrl+Enter. The window reopens at its saved place, with the tree's tab and scroll
 * position from its last close. wrapExpression puts an expression between a memo's delimiters.
 */
#include "zdEditExpr.h"

#include "Modal.h"
#include "zdDataTree.h"
#include "zdDlgUtils.h"
#include "zdRes.h"

#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zd {

QString wrapExpression(const QString& Expression, const QString& Delimiters)
{
    QString expr = Expression;
    // One pair of angle brackets around the whole text is dropped, but only when the text holds a
    // single '<'. Example: "<a+b>" with "[,]" gives "[a+b]", while "<a<b>" keeps its brackets and
    // gives "[<a<b>]".
    if (expr.size() >= 2 && expr.startsWith(u'<') && expr.endsWith(u'>') && expr.count(u'<') == 1)
        expr = expr.mid(1, expr.size() - 2);
    const int comma = Delimiters.indexOf(u',');
    QString open = comma < 0 ? QString() : Delimiters.left(comma);
    QString close = comma < 0 ? QString() : Delimiters.mid(comma + 1);
    // Delimiters without a comma, or with an empty side, fall back to square brackets; "{,}" gives
    // "{expr}".
    if (open.isEmpty() || close.isEmpty()) {
        open = QStringLiteral("[");
        close = QStringLiteral("]");
    }
    return open + expr + close;
}

QString editExpressionDialog(QWidget* Parent, const QString& Expression, TzdReport* Report)
{
    TzdExprEditorForm form(Parent, Report);
    form.ExprMemo()->setText(Expression);
    // A cancelled dialog returns an empty string, the same result as an accepted empty expression.
    if (plat::ExecModal(form) != QDialog::Accepted)
        return {};
    return form.ExprMemo()->text();
}

} // namespace zd

namespace {
// The tree's tab and scroll position at the last close, for the next one.
TzdDataTreeForm::ScrollState& lastTreeState()
{
    // A single state for the whole program, shared by every expression editor form.
    static TzdDataTreeForm::ScrollState state;
    return state;
}
} // namespace

using zd::dlg::res;

TzdExprEditorForm::TzdExprEditorForm(QWidget* Parent, TzdReport* Report) : QDialog(Parent), m_report(Report)
{
    setObjectName(QStringLiteral("TzdExprEditorForm"));
    setProperty("className", QStringLiteral("TzdExprEditorForm"));
    setWindowTitle(res(4400, "Editor výrazů"));
    resize(640, 546);
    auto* layout = new QVBoxLayout(this);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel"));
    layout->addWidget(m_panel, 1);
    auto* label = new QLabel(res(4401, "Výraz:"), this);
    label->setObjectName(QStringLiteral("ExprL"));
    layout->addWidget(label);
    // One line: a return confirms instead of breaking the expression.
    m_expr = new QLineEdit(this);
    m_expr->setObjectName(QStringLiteral("ExprMemo"));
    m_expr->setFont(QFont(QStringLiteral("Courier New"), 10));
    layout->addWidget(m_expr);
    layout->addWidget(zd::dlg::okCancelRow(this, QStringLiteral("OkB"), QStringLiteral("CancelB")));
    // The line edit is created first because the data tree is built with it as an argument.
    m_dataTree = zd::embedDataTree(m_panel, Report, m_expr);
    m_dataTree->SetHintHeight(60);
}

void TzdExprEditorForm::setVisible(bool Visible)
{
    // The place comes back before the window shows.
    const bool showing = Visible && !isVisible() && !m_placing;
    if (showing) {
        m_placing = true;
        zd::dlg::restoreDialogPlace(this, m_report);
        m_placing = false;
    }
    QDialog::setVisible(Visible);
    if (showing) {
        // The tree's scroll state and the focus are set only after the window has been shown.
        m_dataTree->SetScrollState(lastTreeState());
        m_expr->setFocus();
    }
}

void TzdExprEditorForm::done(int Result)
{
    // Place and tree state are saved only from a visible dialog, so a done on a hidden one leaves
    // the stored values as they were.
    if (isVisible()) {
        zd::dlg::saveDialogPlace(this, m_report);
        lastTreeState() = m_dataTree->GetScrollState();
    }
    QDialog::done(Result);
}

void TzdExprEditorForm::keyPressEvent(QKeyEvent* Event)
{
    // F1 opens the class's help topic; a plain Enter falls through to the base class and reaches
    // the default OK button.
    if (Event->key() == Qt::Key_F1) {
        zdGetResources()->ShowHelpForClass(QStringLiteral("TzdExprEditorForm"));
        return;
    }
    // Ctrl+Enter confirms, as in the designer's other text editors.
    if (zd::dlg::isCtrlEnter(Event)) {
        accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}
