/*
 * Shows watch expressions in a floating tool window, one list row per entry of Watches, in the
 * same order, with a check mark for each enabled flag. The tool buttons, a double-click, the check
 * marks and Ctrl+C first change Watches and then call Refresh. Refresh evaluates a copy of the
 * vector and rebuilds every row from it. List row numbers serve as indexes into Watches, so the
 * list and the vector must stay in step. Expressions are entered through the evaluate dialog in
 * watch mode.
 */
#include "zdWatches.h"

#include "Modal.h"
#include "Services.h"
#include "zdDesignerImages.h"
#include "zdEvaluate.h"
#include "zdRes.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint, int image)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setText(hint);
    b->setIcon(zd::designerIcon(image));
    b->setAutoRaise(true);
    return b;
}

} // namespace

// Qt::Tool makes a small window tied to its parent, and the stay-on-top hint keeps it above other
// windows.
TzdWatchForm::TzdWatchForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("zdWatchForm"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    resize(411, 166);
    setWindowTitle(zdGetResText(5900));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    m_add = toolButton(bar, "AddB", zdGetResText(5901), zd::imgAddWatch);
    m_delete = toolButton(bar, "DeleteB", zdGetResText(5902), zd::imgDeleteWatch);
    m_edit = toolButton(bar, "EditB", zdGetResText(5903), zd::imgEdit);
    m_copy = toolButton(bar, "CopyB", QStringLiteral("Copy Watch"), zd::imgCopy);
    for (QToolButton* b : {m_add, m_delete, m_edit, m_copy})
        barLayout->addWidget(b);
    barLayout->addStretch();
    layout->addWidget(bar);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("WatchLB"));
    m_list->setFrameShape(QFrame::StyledPanel);
    // eventFilter sees the list's key events first, which lets it claim Ctrl+C.
    m_list->installEventFilter(this);
    // Docked, the window may be made as low as a row of the list.
    m_list->setMinimumHeight(m_list->fontMetrics().height() + 2 * m_list->frameWidth());
    layout->addWidget(m_list);
    connect(m_add, &QToolButton::clicked, this, [this] { AddWatch(); });
    connect(m_delete, &QToolButton::clicked, this, [this] { DeleteWatch(); });
    connect(m_edit, &QToolButton::clicked, this, [this] { EditWatch(); });
    connect(m_copy, &QToolButton::clicked, this, [this] { CopyWatch(); });
    // EditWatch acts on the current row, which the clicks of the double-click have already moved
    // to the clicked item.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { EditWatch(); });
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { itemChanged(item); });
    if (layoutDirection() == Qt::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);
}

TzdWatchForm::~TzdWatchForm() = default;

void TzdWatchForm::Refresh()
{
    m_refresh.Run([this] {
        // A slow watch lets the window take commands while it is worked
        // out: they change Watches, not this pass's copy, and ask for the
        // pass after it.
        const std::vector<std::pair<QString, bool>> shown = Watches;
        QStringList texts;
        for (const auto& [expression, enabled] : shown) {
            // The script is passed only while the run is paused; otherwise FormatWatchValue gets
            // null. A disabled watch is not evaluated and reads "disabled".
            const QString value = enabled ? zd::FormatWatchValue(ScriptPaused ? WatchScript : nullptr, expression,
                                                                 WatchReport)
                                          : QStringLiteral("disabled");
            texts << expression + QStringLiteral(": ") + value;
        }
        // A pass that another command asked to repeat leaves the list to the next pass, which
        // works from the current Watches.
        if (!m_refresh.AskedAgain())
            showRows(shown, texts);
    });
}

void TzdWatchForm::showRows(const std::vector<std::pair<QString, bool>>& Shown, const QStringList& Texts)
{
    // The current row is restored by number: after row 1 of 3 is deleted, row 1 shows the watch
    // that followed it, and a row that no longer exists is not restored.
    const int current = m_list->currentRow();
    // m_rebuilding makes itemChanged ignore the signals that adding rows and setting their check
    // states send; with updates off the list repaints once.
    m_rebuilding = true;
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    for (size_t i = 0; i < Shown.size(); ++i) {
        auto* item = new QListWidgetItem(Texts[qsizetype(i)], m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Shown[i].second ? Qt::Checked : Qt::Unchecked);
    }
    if (current >= 0 && current < m_list->count())
        m_list->setCurrentRow(current);
    m_list->setUpdatesEnabled(true);
    m_rebuilding = false;
}

bool TzdWatchForm::editExpression(QString& Expression)
{
    // Expression is overwritten only on acceptance, so callers pass the current text to fill the
    // field and keep their value on cancel.
    TzdEvaluateForm dialog(parentWidget());
    dialog.IsWatchMode = true;
    dialog.ExpressionE()->setText(Expression);
    if (plat::ExecModal(dialog) != QDialog::Accepted)
        return false;
    Expression = dialog.ExpressionE()->text();
    return true;
}

void TzdWatchForm::AddWatch()
{
    QString expression;
    if (!editExpression(expression))
        return;
    Watches.emplace_back(expression, true);
    Refresh();
}

void TzdWatchForm::EditWatch()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= int(Watches.size()))
        return;
    QString expression = Watches[size_t(row)].first;
    if (!editExpression(expression))
        return;
    Watches[size_t(row)].first = expression;
    Refresh();
}

void TzdWatchForm::DeleteWatch()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= int(Watches.size()))
        return;
    Watches.erase(Watches.begin() + row);
    Refresh();
}

void TzdWatchForm::CopyWatch()
{
    QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    // Row texts read "expression: value"; the value starts two characters after the first colon,
    // so "a: 42" copies "42". Nothing is copied when there is no colon or no value.
    const QString text = item->text();
    const qsizetype colon = text.indexOf(u':');
    const QString value = colon < 0 ? QString() : text.mid(colon + 2);
    if (!value.isEmpty())
        plat::Services().SetClipboardText(value);
}

void TzdWatchForm::itemChanged(QListWidgetItem* Item)
{
    if (m_rebuilding)
        return;
    const int row = m_list->row(Item);
    if (row < 0 || row >= int(Watches.size()))
        return;
    // itemChanged fires for any change to an item; only a check state that differs from the stored
    // flag goes on.
    const bool enabled = Item->checkState() == Qt::Checked;
    if (Watches[size_t(row)].second == enabled)
        return;
    Watches[size_t(row)].second = enabled;
    // Made current so that showRows, which restores the current row by number, keeps the toggled
    // watch selected.
    m_list->setCurrentRow(row);
    // Rebuilding the list frees the item this signal came with: later.
    QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
}

void TzdWatchForm::closeEvent(QCloseEvent* event)
{
    // The designer hides the window; it is never closed by the user.
    event->ignore();
    hide();
}

bool TzdWatchForm::eventFilter(QObject* watched, QEvent* event)
{
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (watched == m_list && key) {
        auto* press = static_cast<QKeyEvent*>(event);
        // Accepting the ShortcutOverride keeps any shortcut from taking the keys, so the key press
        // then arrives and is handled here as CopyWatch; returning true keeps both events from the
        // list.
        if (press->key() == Qt::Key_C && (press->modifiers() & Qt::ControlModifier)) {
            // Ctrl+C in the list is the list's own: the window this one is
            // docked in (or floats from) must not take it for its Copy.
            if (event->type() == QEvent::ShortcutOverride)
                event->accept();
            else
                CopyWatch();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
