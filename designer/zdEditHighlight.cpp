/*
 * Edits a working list of highlights, each a condition with its own frame, fill, font and
 * visibility flags, taken from a memo and written back only on acceptance. HighlightEditModel owns
 * that collection. Its Add, Delete and Move return the row to select next, or -1 for none. The
 * form shows the conditions in a list. After each model change it calls fillList(row), which
 * rebuilds the list and then calls refresh() to enable controls and mirror the selected
 * highlight's flags. m_filling marks programmatic updates so the selection and checkbox handlers
 * skip them. The frame, fill and font buttons edit the selected highlight in place through their
 * own dialogs.
 */
#include "zdEditHighlight.h"

#include "Canvas.h"
#include "Modal.h"
#include "Services.h"
#include "zdClass_highlight.h"
#include "zdClass_memo.h"
#include "zdDesignerImages.h"
#include "zdDlgUtils.h"
#include "zdEditExpr.h"
#include "zdEditFill.h"
#include "zdEditFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zd {

HighlightEditModel::HighlightEditModel() : m_items(std::make_unique<TzdHighlightCollection>()) {}
HighlightEditModel::~HighlightEditModel() = default;

int HighlightEditModel::Count() const { return m_items->Count(); }

TzdHighlight* HighlightEditModel::Item(int Index) const
{
    // Out-of-range indexes give null, so the list's -1 for "no row" can be passed without a check.
    return Index >= 0 && Index < Count() ? m_items->GetItem(Index) : nullptr;
}

void HighlightEditModel::Load(TzdCustomMemoView* Memo)
{
    m_items->Clear();
    if (!Memo)
        return;
    m_items->Assign(Memo->Highlights());
    // A single highlight with an empty condition is treated as no highlights at all.
    if (Count() == 1 && Item(0)->Condition.isEmpty())
        m_items->Clear();
}

void HighlightEditModel::WriteBack(TzdCustomMemoView* Memo)
{
    if (!Memo)
        return;
    // Mirrors Load. An empty list is stored as one default highlight, so after WriteBack the
    // memo's collection is never empty.
    if (Count() == 0)
        m_items->Add();
    Memo->Highlights()->Assign(m_items.get());
}

int HighlightEditModel::Add(const QString& Condition)
{
    // An empty condition adds nothing and gives -1, so AddCondition leaves the list as it was.
    if (Condition.isEmpty())
        return -1;
    auto* h = static_cast<TzdHighlight*>(m_items->Add());
    h->Condition = Condition;
    return Count() - 1;
}

bool HighlightEditModel::Edit(int Index, const QString& Condition)
{
    TzdHighlight* h = Item(Index);
    if (!h || Condition.isEmpty())
        return false;
    h->Condition = Condition;
    return true;
}

int HighlightEditModel::Delete(int Index)
{
    // With an invalid index nothing is deleted. The first row is suggested if any rows exist,
    // otherwise -1.
    if (!Item(Index))
        return Count() ? 0 : -1;
    m_items->Delete(Index);
    // The row that moved into the deleted slot is selected, or the new last row. Example: deleting
    // index 2 of 3 leaves a count of 2, and min(2, 1) gives 1.
    return Count() == 0 ? -1 : std::min(Index, Count() - 1);
}

int HighlightEditModel::Move(int Index, int Delta)
{
    TzdHighlight* h = Item(Index);
    const int target = Index + Delta;
    // A move past either end returns Index unchanged. Example: Index 0 with Delta -1 gives a
    // target of -1, so 0 is returned.
    if (!h || target < 0 || target >= Count())
        return Index;
    // SetIndex reorders the collection itself, so the condition at target shifts by one toward
    // Index.
    h->SetIndex(target);
    return target;
}

} // namespace zd

using zd::dlg::res;

TzdHighlightEditorForm::TzdHighlightEditorForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TzdHighlightEditorForm"));
    setWindowTitle(res(4600, "Highlight Editor"));
    resize(492, 288);
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    layout->addLayout(groups);

    m_conditionsGB = new QGroupBox(res(4601, "Conditions"), this);
    m_conditionsGB->setObjectName(QStringLiteral("ConditionsGB"));
    auto* cl = new QGridLayout(m_conditionsGB);
    m_list = new QListWidget(m_conditionsGB);
    m_list->setObjectName(QStringLiteral("HighlightsLB"));
    cl->addWidget(m_list, 0, 0, 1, 5);
    auto button = [this](QWidget* parent, const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto tool = [](QWidget* parent, const char* name, const QString& caption, int image) {
        auto* b = new QToolButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setIcon(zd::designerIcon(image));
        return b;
    };
    m_add = button(m_conditionsGB, "AddB", res(4602, "Add"));
    m_delete = button(m_conditionsGB, "DeleteB", res(4603, "Delete"));
    m_edit = button(m_conditionsGB, "EditB", res(4604, "Edit"));
    m_up = tool(m_conditionsGB, "UpB", QStringLiteral("▲"), zd::imgUp);
    m_down = tool(m_conditionsGB, "DownB", QStringLiteral("▼"), zd::imgDown);
    cl->addWidget(m_add, 1, 0);
    cl->addWidget(m_delete, 1, 1);
    cl->addWidget(m_edit, 1, 2);
    cl->addWidget(m_up, 1, 3);
    cl->addWidget(m_down, 1, 4);
    groups->addWidget(m_conditionsGB, 1);

    m_styleGB = new QGroupBox(res(4605, "Style"), this);
    m_styleGB->setObjectName(QStringLiteral("StyleGB"));
    auto* sl = new QGridLayout(m_styleGB);
    auto check = [](QWidget* parent, const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, parent);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    m_frameCB = check(m_styleGB, "FrameCB", res(4606, "Frame"));
    m_fillCB = check(m_styleGB, "FillCB", res(4607, "Fill"));
    m_fontCB = check(m_styleGB, "FontCB", res(4608, "Font"));
    m_visibleCB = check(m_styleGB, "VisibleCB", res(4609, "Visible"));
    m_frameB = tool(m_styleGB, "FrameB", QStringLiteral("…"), zd::imgFrameAll);
    m_fillB = tool(m_styleGB, "FillB", QStringLiteral("…"), zd::imgFillColor);
    m_fontB = tool(m_styleGB, "FontB", QStringLiteral("…"), zd::imgFont);
    sl->addWidget(m_frameCB, 0, 0);
    sl->addWidget(m_frameB, 0, 1);
    sl->addWidget(m_fillCB, 1, 0);
    sl->addWidget(m_fillB, 1, 1);
    sl->addWidget(m_fontCB, 2, 0);
    sl->addWidget(m_fontB, 2, 1);
    sl->addWidget(m_visibleCB, 3, 0);
    m_sample = new zd::dlg::SampleBox(m_styleGB);
    m_sample->setObjectName(QStringLiteral("PaintBox1"));
    m_sample->setFixedSize(149, 65);
    // Paints a throwaway memo with the text "Sample", centred and styled by the selected
    // highlight. With no selection only the background is filled.
    m_sample->Paint = [this](plat::TCanvas& canvas, int w, int h) {
        canvas.Brush().SetColor(plat::clBtnFace);
        canvas.Brush().SetStyle(plat::bsSolid);
        canvas.FillRect(plat::TRect{0, 0, w, h});
        TzdHighlight* h1 = m_model.Item(Selected());
        if (!h1)
            return;
        // The memo has no owner and is destroyed when the lambda returns. It exists only to draw
        // the sample.
        TzdMemoView memo(nullptr);
        memo.SetText(QStringLiteral("Sample"));
        memo.HAlign = haCenter;
        memo.VAlign = vaCenter;
        memo.AssignHighlight(h1);
        memo.SetBounds(2, 2, w - 4, h - 4);
        memo.Draw(&canvas, 1, 1, 0, 0);
    };
    sl->addWidget(m_sample, 4, 0, 1, 2);
    groups->addWidget(m_styleGB);
    layout->addWidget(zd::dlg::okCancelRow(this, QStringLiteral("OKB"), QStringLiteral("CancelB")));

    // Reacts only to user selection changes. fillList sets m_filling, so a list still being
    // rebuilt is not read.
    connect(m_list, &QListWidget::currentRowChanged, this, [this] {
        if (!m_filling)
            refresh();
    });
    connect(m_add, &QPushButton::clicked, this, [this] { zd::dlg::guard([this] { AddCondition(); }); });
    connect(m_edit, &QPushButton::clicked, this, [this] { zd::dlg::guard([this] { EditCondition(); }); });
    connect(m_delete, &QPushButton::clicked, this, [this] { zd::dlg::guard([this] { DeleteCondition(); }); });
    // Unlike add, edit and delete, the move buttons call the form directly without zd::dlg::guard.
    connect(m_up, &QToolButton::clicked, this, [this] { MoveCondition(-1); });
    connect(m_down, &QToolButton::clicked, this, [this] { MoveCondition(1); });
    for (QCheckBox* c : {m_frameCB, m_fillCB, m_fontCB, m_visibleCB})
        connect(c, &QCheckBox::toggled, this, [this] { flagsChanged(); });
    connect(m_frameB, &QToolButton::clicked, this, [this] {
        zd::dlg::guard([this] {
            TzdHighlight* h = m_model.Item(Selected());
            if (!h)
                return;
            TzdFrameEditorForm form(this);
            // The frame editor edits its own copy. The highlight changes only when that dialog is
            // accepted, but refresh runs either way.
            form.SetFrame(h->Frame());
            if (plat::ExecModal(form) == QDialog::Accepted)
                h->SetFrame(form.GetFrame());
            refresh();
        });
    });
    connect(m_fillB, &QToolButton::clicked, this, [this] {
        zd::dlg::guard([this] {
            TzdHighlight* h = m_model.Item(Selected());
            if (!h)
                return;
            TzdFillEditorForm form(this);
            form.SetFill(h->Fill());
            if (plat::ExecModal(form) == QDialog::Accepted)
                h->SetFill(form.GetFill());
            refresh();
        });
    });
    connect(m_fontB, &QToolButton::clicked, this, [this] {
        zd::dlg::guard([this] {
            TzdHighlight* h = m_model.Item(Selected());
            if (!h)
                return;
            // The font dialog works on a copy, so a cancelled dialog leaves the highlight's font
            // untouched.
            plat::TFont font;
            font.Assign(h->Font());
            if (plat::Services().FontDialog(font, {}))
                h->SetFont(&font);
            refresh();
        });
    });
    // The model is empty here. min(-1, -1) selects no row, so refresh disables every per-highlight
    // control.
    fillList(-1);
}

TzdHighlightEditorForm::~TzdHighlightEditorForm() = default;

void TzdHighlightEditorForm::SetMemo(TzdCustomMemoView* Memo)
{
    m_memo = Memo;
    m_model.Load(Memo);
    // Selects the first condition. When the memo has none, fillList turns 0 into -1.
    fillList(0);
}

// Moves the two group boxes into a new layout on Host and leaves the OK/Cancel row behind. Host
// should have no layout yet, because Qt installs a layout only on a widget without one.
void TzdHighlightEditorForm::EmbedIn(QWidget* Host)
{
    auto* layout = new QHBoxLayout(Host);
    layout->addWidget(m_conditionsGB, 1);
    layout->addWidget(m_styleGB);
}

void TzdHighlightEditorForm::Finish(int ModalResult)
{
    // Only an accepted result copies the working list back into the memo. Any other result
    // discards it.
    setResult(ModalResult);
    if (ModalResult == QDialog::Accepted)
        m_model.WriteBack(m_memo);
}

int TzdHighlightEditorForm::Selected() const { return m_list->currentRow(); }

void TzdHighlightEditorForm::Select(int Index)
{
    m_list->setCurrentRow(Index);
    refresh();
}

QString TzdHighlightEditorForm::askCondition(const QString& Text)
{
    // When EditExpression is set, it replaces the expression dialog. Otherwise the dialog receives
    // the memo's report, or null when no memo is set.
    if (EditExpression)
        return EditExpression(Text);
    return zd::editExpressionDialog(this, Text, m_memo ? m_memo->GetReport() : nullptr);
}

void TzdHighlightEditorForm::AddCondition()
{
    // New conditions start from the text "Value = 0" for the user to change.
    const int index = m_model.Add(askCondition(QStringLiteral("Value = 0")));
    if (index >= 0)
        fillList(index);
}

void TzdHighlightEditorForm::EditCondition()
{
    const int index = Selected();
    TzdHighlight* h = m_model.Item(index);
    // An empty answer leaves both the condition and the list as they were.
    if (h && m_model.Edit(index, askCondition(h->Condition)))
        fillList(index);
}

void TzdHighlightEditorForm::DeleteCondition() { fillList(m_model.Delete(Selected())); }

void TzdHighlightEditorForm::MoveCondition(int Delta) { fillList(m_model.Move(Selected(), Delta)); }

void TzdHighlightEditorForm::fillList(int Select)
{
    m_filling = true;
    m_list->clear();
    for (int i = 0; i < m_model.Count(); ++i)
        m_list->addItem(m_model.Item(i)->Condition);
    // Clamps the wanted row to the list. Example: Select 0 with an empty model gives min(0, -1) =
    // -1, meaning no selection.
    m_list->setCurrentRow(std::min(Select, m_model.Count() - 1));
    m_filling = false;
    refresh();
}

void TzdHighlightEditorForm::refresh()
{
    m_filling = true;
    const int index = Selected();
    TzdHighlight* h = m_model.Item(index);
    // With no selection all of these controls are off. With a selection, the lines below narrow up
    // and down by position.
    for (QWidget* w : std::initializer_list<QWidget*>{m_delete, m_edit, m_up, m_down, m_frameCB, m_fillCB, m_fontCB,
                                                      m_visibleCB})
        w->setEnabled(h != nullptr);
    if (h) {
        m_frameCB->setChecked(h->ApplyFrame);
        m_fillCB->setChecked(h->ApplyFill);
        m_fontCB->setChecked(h->ApplyFont);
        m_visibleCB->setChecked(h->Visible);
        m_up->setEnabled(index > 0);
        // Example: with 3 rows, row 0 enables only down and row 2 enables only up.
        m_down->setEnabled(index < m_model.Count() - 1);
    }
    // A style button needs a selection and its apply flag checked, since an unapplied style has no
    // effect.
    m_frameB->setEnabled(h && h->ApplyFrame);
    m_fillB->setEnabled(h && h->ApplyFill);
    m_fontB->setEnabled(h && h->ApplyFont);
    m_filling = false;
    m_sample->update();
}

void TzdHighlightEditorForm::flagsChanged()
{
    // Ignores the toggles that refresh causes while copying a highlight's flags into the boxes.
    if (m_filling)
        return;
    if (TzdHighlight* h = m_model.Item(Selected())) {
        // All four flags are stored on every toggle, because each checkbox calls this same method.
        h->ApplyFrame = m_frameCB->isChecked();
        h->ApplyFill = m_fillCB->isChecked();
        h->ApplyFont = m_fontCB->isChecked();
        h->Visible = m_visibleCB->isChecked();
    }
    refresh();
}
