/*
 * Edits a report's styles on a working copy held by StyleEditModel; only Commit, called from
 * accept, writes that copy back to the report and applies it. The form lists style names in a flat
 * tree whose row number is the model's index, and every edit goes through the model by that index.
 * The check boxes and buttons beside the tree edit the selected style's fill, font and frame, and
 * a sample box paints a temporary memo formatted by that style. m_filling is set while rebuild and
 * refresh fill widgets, so the tree and check-box handlers ignore the signals this causes. Styles
 * are loaded from and saved to .zs3 files through the platform's file dialog.
 */
#include "zdEditStyle.h"

#include "Canvas.h"
#include "Files.h"
#include "Modal.h"
#include "Services.h"
#include "zdClass_memo.h"
#include "zdClass_report.h"
#include "zdClass_style.h"
#include "zdDesignerModel.h"
#include "zdDesignerImages.h"
#include "zdDlgUtils.h"
#include "zdEditFill.h"
#include "zdEditFrame.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zd {

namespace {
// Description and pattern are separated by "|", the form the file dialog request takes here and in
// the variables editor.
QString styleFilter() { return dlg::key("dsStyleFile") + QStringLiteral(" (*.zs3)|*.zs3"); }
} // namespace

// The chosen name with its extension changed to .zs3; SaveAs compares it with the chosen name to
// spot a rename.
QString styleFileName(const QString& Chosen)
{
    return plat::ChangeFileExt(Chosen, QStringLiteral(".zs3"));
}

// The model owns its own TzdStyles, so nothing reaches the report before Commit.
StyleEditModel::StyleEditModel() : m_styles(std::make_unique<TzdStyles>()) {}
StyleEditModel::~StyleEditModel() = default;

int StyleEditModel::Count() const { return m_styles->Count(); }

// An index out of range, including -1 for no selection, gives null, so each setter below then does
// nothing.
TzdStyleItem* StyleEditModel::Item(int Index) const
{
    return Index >= 0 && Index < Count() ? m_styles->Items(Index) : nullptr;
}

void StyleEditModel::Load(TzdReport* Report)
{
    // Clearing first means a report without styles leaves an empty working list.
    m_styles->Clear();
    if (Report && Report->Styles())
        m_styles->Assign(Report->Styles());
}

void StyleEditModel::Commit(TzdReport* Report)
{
    // A null report or one without styles is left unchanged.
    if (!Report || !Report->Styles())
        return;
    Report->Styles()->Assign(m_styles.get());
    Report->Styles()->Apply();
}

int StyleEditModel::Add()
{
    // The new style goes at the end with a name made unique; its index is returned so the form can
    // select it.
    TzdStyleItem* item = m_styles->Add();
    item->MakeUniqueName();
    return Count() - 1;
}

// Returns the row to select next: after a delete, the same position, or the new last row when the
// last was removed; for example deleting index 2 of 3 leaves 2 styles and returns 1. An invalid
// index deletes nothing and returns 0, or -1 when there are no styles.
int StyleEditModel::Delete(int Index)
{
    if (!Item(Index))
        return Count() ? 0 : -1;
    m_styles->Delete(Index);
    return Count() == 0 ? -1 : std::min(Index, Count() - 1);
}

void StyleEditModel::Rename(int Index, const QString& Name)
{
    if (TzdStyleItem* item = Item(Index))
        item->SetName(Name);
}

void StyleEditModel::SetApply(int Index, bool Fill, bool Font, bool Frame)
{
    if (TzdStyleItem* item = Item(Index)) {
        item->ApplyFill = Fill;
        item->ApplyFont = Font;
        item->ApplyFrame = Frame;
    }
}

void StyleEditModel::SetFill(int Index, TzdCustomFill* Fill)
{
    if (TzdStyleItem* item = Item(Index))
        item->SetFill(Fill);
}

void StyleEditModel::SetFrame(int Index, TzdFrame* Frame)
{
    if (TzdStyleItem* item = Item(Index))
        item->SetFrame(Frame);
}

// DefaultCharset comes from the form's check box: the charset picked in the font dialog is then
// replaced by DEFAULT_CHARSET.
void StyleEditModel::SetFont(int Index, plat::TFont* Font, bool DefaultCharset)
{
    if (TzdStyleItem* item = Item(Index)) {
        item->SetFont(Font);
        if (DefaultCharset)
            item->Font()->SetCharset(plat::DEFAULT_CHARSET);
    }
}

void StyleEditModel::SetDefaultCharset(int Index)
{
    if (TzdStyleItem* item = Item(Index))
        item->Font()->SetCharset(plat::DEFAULT_CHARSET);
}

// Loading keeps the given name as it is; only saving forces the extension.
void StyleEditModel::LoadFromFile(const QString& FileName) { m_styles->LoadFromFile(FileName); }

// Returns the name actually written, which differs from FileName when its extension was not .zs3.
QString StyleEditModel::SaveToFile(const QString& FileName)
{
    const QString name = styleFileName(FileName);
    m_styles->SaveToFile(name);
    return name;
}

// Loops until the user cancels or picks a name whose .zs3 form is either the name the dialog
// already asked about or no existing file. Example: choosing "a.txt" while "a.zs3" exists reopens
// the dialog with "a.zs3" filled in, so its overwrite prompt covers the file really written.
bool StyleEditModel::SaveAs(const QString& InitialDir)
{
    plat::FileDialogRequest request;
    request.kind = plat::FileDialogRequest::Save;
    request.filter = styleFilter();
    request.initialDir = InitialDir;
    request.defaultExt = QStringLiteral("zs3");
    request.options = {plat::ofOverwritePrompt, plat::ofHideReadOnly};
    for (;;) {
        const plat::FileDialogResult result = plat::Services().FileDialog(request);
        if (!result.accepted || result.FileName().isEmpty())
            return false;
        const QString chosen = result.FileName();
        const QString name = styleFileName(chosen);
        // The dialog asked about the name it was given; another existing
        // file would be overwritten unasked, so that name is offered again.
        if (name != chosen && QFileInfo::exists(name)) {
            request.fileName = name;
            request.initialDir = QFileInfo(name).absolutePath();
            continue;
        }
        SaveToFile(name);
        return true;
    }
}

// Returns whether a file was chosen; the load itself runs only after an accepted, non-empty
// choice.
bool StyleEditModel::LoadAsk(const QString& InitialDir)
{
    plat::FileDialogRequest request;
    request.kind = plat::FileDialogRequest::Open;
    request.filter = styleFilter();
    request.initialDir = InitialDir;
    const plat::FileDialogResult result = plat::Services().FileDialog(request);
    if (!result.accepted || result.FileName().isEmpty())
        return false;
    LoadFromFile(result.FileName());
    return true;
}

} // namespace zd

using zd::dlg::res;

TzdStyleEditorForm::TzdStyleEditorForm(TzdReport* Report, QWidget* Parent) : QDialog(Parent), m_report(Report)
{
    setObjectName(QStringLiteral("TzdStyleEditorForm"));
    setWindowTitle(res(5100, "Editor stylu"));
    resize(389, 251);
    // Without a current designer, OpenDir and SaveDir keep the values they already have.
    if (TzdDesigner* designer = TzdDesigner::Current()) {
        OpenDir = designer->OpenDir;
        SaveDir = designer->SaveDir;
    }
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    auto action = [bar](const char* name, const QString& hint, int image) {
        return zd::dlg::toolAction(bar, name, hint, image);
    };
    m_addB = action("AddB", res(5104, "Přidat"), zd::imgAdd);
    m_deleteB = action("DeleteB", res(5105, "Odstranit"), zd::imgDeleteItem);
    m_editB = action("EditB", res(5106, "Upravit"), zd::imgEdit);
    m_loadB = action("LoadB", res(5107, "Načíst"), zd::imgOpen);
    m_saveB = action("SaveB", res(5108, "Uložit"), zd::imgSave);
    QAction* cancelB = action("CancelB", res(2, "Zrušit"), zd::imgCancel);
    QAction* okB = action("OkB", res(1, "OK"), zd::imgOk);
    // The window is never narrower than the tool bar: OK and Cancel at its
    // end must not go into the overflow menu.
    bar->setMinimumWidth(bar->sizeHint().width());
    layout->addWidget(bar);

    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("StylesTV"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    // A name can be edited by the edit key or a click on the selected row; the typed text arrives
    // through itemChanged in labelEdited.
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    body->addWidget(m_tree, 1);
    auto* side = new QGridLayout;
    body->addLayout(side);
    // Builds one side row: a check box that switches a part of the style on, and the button that
    // edits that part, with its number kept in the "tag" property.
    auto pair = [this, side](int row, const char* checkName, const char* buttonName, const QString& caption,
                             int tag) -> std::pair<QCheckBox*, QPushButton*> {
        auto* c = new QCheckBox(this);
        c->setObjectName(QString::fromLatin1(checkName));
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(buttonName));
        b->setProperty("tag", tag);
        side->addWidget(c, row, 0);
        side->addWidget(b, row, 1);
        return {c, b};
    };
    std::tie(m_applyFill, m_colorB) = pair(0, "ApplyFillCB", "ColorB", res(5101, "Barva..."), 2);
    std::tie(m_applyFont, m_fontB) = pair(1, "ApplyFontCB", "FontB", res(5102, "Písmo..."), 3);
    std::tie(m_applyFrame, m_frameB) = pair(2, "ApplyFrameCB", "FrameB", res(5103, "Rámeček..."), 4);
    m_def = new QCheckBox(QStringLiteral("Default charset"), this);
    m_def->setObjectName(QStringLiteral("DefCB"));
    side->addWidget(m_def, 3, 0, 1, 2);
    m_sample = new zd::dlg::SampleBox(this);
    m_sample->setObjectName(QStringLiteral("PaintBox"));
    m_sample->setFixedSize(216, 78);
    // Draws a grey-edged box in the window colour and, when a style is selected, a memo formatted
    // by that style and showing the sample text, centred in the box.
    m_sample->Paint = [this](plat::TCanvas& canvas, int w, int h) {
        canvas.Brush().SetColor(plat::clWindow);
        canvas.Brush().SetStyle(plat::bsSolid);
        canvas.Pen().SetColor(plat::TColor(0x808080));
        canvas.Rectangle(0, 0, w, h);
        TzdStyleItem* item = m_model.Item(Selected());
        if (!item)
            return;
        TzdMemoView memo(nullptr);
        memo.AssignStyleItem(item);
        memo.SetText(zd::dlg::key("dsStyleSample"));
        memo.GapX = 20;
        memo.GapY = 10;
        // The memo keeps its computed size but is at most 4 pixels smaller than the box: a
        // 300-wide text in the 216-wide box gets width 212, placed at x = (216 - 212) / 2 = 2.
        const long double mw = std::min<long double>(w - 4, memo.CalcWidth());
        const long double mh = std::min<long double>(h - 4, memo.CalcHeight());
        memo.SetBounds((w - mw) / 2, (h - mh) / 2, mw, mh);
        memo.Draw(&canvas, 1, 1, 0, 0);
    };
    side->addWidget(m_sample, 4, 0, 1, 2);

    connect(okB, &QAction::triggered, this, &QDialog::accept);
    connect(cancelB, &QAction::triggered, this, &QDialog::reject);
    // The tree is rebuilt with the new style current, and its name is opened for typing straight
    // away.
    connect(m_addB, &QAction::triggered, this, [this] {
        const int index = m_model.Add();
        rebuild(index);
        m_tree->editItem(m_tree->topLevelItem(index));
    });
    // Delete's result picks the next current row; on an empty list rebuild selects nothing.
    connect(m_deleteB, &QAction::triggered, this, [this] { rebuild(m_model.Delete(Selected())); });
    connect(m_editB, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem* item = m_tree->currentItem())
            m_tree->editItem(item);
    });
    connect(m_loadB, &QAction::triggered, this, [this] {
        zd::dlg::guard([this] {
            // A file that cannot be read leaves the styles as they were.
            if (m_model.LoadAsk(OpenDir))
                rebuild(0);
        });
    });
    connect(m_saveB, &QAction::triggered, this, [this] { zd::dlg::guard([this] { m_model.SaveAs(SaveDir); }); });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { labelEdited(item); });
    // During rebuild this is skipped, and rebuild calls refresh itself once the tree is filled.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_filling)
            refresh();
    });
    // Each of the three boxes writes all three flags from the boxes' present state, then refresh
    // enables the matching edit buttons.
    for (QCheckBox* c : {m_applyFill, m_applyFont, m_applyFrame})
        connect(c, &QCheckBox::toggled, this, [this] {
            if (m_filling)
                return;
            m_model.SetApply(Selected(), m_applyFill->isChecked(), m_applyFont->isChecked(), m_applyFrame->isChecked());
            refresh();
        });
    // Only ticking changes the model; refresh then shows the box from the font's charset.
    connect(m_def, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling && on)
            m_model.SetDefaultCharset(Selected());
        refresh();
    });
    connect(m_colorB, &QPushButton::clicked, this, [this] {
        zd::dlg::guard([this] {
            TzdStyleItem* item = m_model.Item(Selected());
            if (!item)
                return;
            // The fill editor starts from the style's fill and the model takes its result only on
            // OK; refresh runs either way.
            TzdFillEditorForm form(this);
            form.SetFill(item->Fill());
            if (plat::ExecModal(form) == QDialog::Accepted)
                m_model.SetFill(Selected(), form.GetFill());
            refresh();
        });
    });
    connect(m_frameB, &QPushButton::clicked, this, [this] {
        zd::dlg::guard([this] {
            TzdStyleItem* item = m_model.Item(Selected());
            if (!item)
                return;
            TzdFrameEditorForm form(this);
            form.SetFrame(item->Frame());
            if (plat::ExecModal(form) == QDialog::Accepted)
                m_model.SetFrame(Selected(), form.GetFrame());
            refresh();
        });
    });
    connect(m_fontB, &QPushButton::clicked, this, [this] {
        zd::dlg::guard([this] {
            TzdStyleItem* item = m_model.Item(Selected());
            if (!item)
                return;
            // The font dialog works on a copy, so cancelling leaves the style's font untouched.
            plat::TFont font;
            font.Assign(item->Font());
            if (plat::Services().FontDialog(font, {plat::fdForceFontExist}))
                m_model.SetFont(Selected(), &font, m_def->isChecked());
            refresh();
        });
    });

    // The working copy is filled before the first rebuild, which selects the first style when
    // there is one.
    m_model.Load(Report);
    rebuild(0);
}

TzdStyleEditorForm::~TzdStyleEditorForm() = default;

// -1 when no row is current, which Item turns into null.
int TzdStyleEditorForm::Selected() const
{
    QTreeWidgetItem* item = m_tree->currentItem();
    return item ? m_tree->indexOfTopLevelItem(item) : -1;
}

void TzdStyleEditorForm::Select(int Index)
{
    m_tree->setCurrentItem(m_tree->topLevelItem(Index));
    refresh();
}

void TzdStyleEditorForm::accept()
{
    // The working styles go to the report before the dialog closes.
    zd::dlg::guard([this] { m_model.Commit(m_report); });
    QDialog::accept();
}

void TzdStyleEditorForm::rebuild(int Select)
{
    // m_filling keeps currentItemChanged and labelEdited quiet while rows are recreated; refresh
    // runs once at the end.
    m_filling = true;
    m_tree->clear();
    for (int i = 0; i < m_model.Count(); ++i) {
        auto* node = new QTreeWidgetItem(m_tree, QStringList{m_model.Item(i)->Name()});
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    }
    if (m_model.Count() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(std::clamp(Select, 0, m_model.Count() - 1)));
    m_filling = false;
    refresh();
}

// Takes a name typed over a row; inherited styles keep their name, and a rename that raises inside
// guard puts the old name back.
void TzdStyleEditorForm::labelEdited(QTreeWidgetItem* Node)
{
    if (m_filling)
        return;
    const int index = m_tree->indexOfTopLevelItem(Node);
    TzdStyleItem* item = m_model.Item(index);
    if (!item)
        return;
    const QString old = item->Name();
    const QString typed = Node->text(0);
    if (typed == old)
        return;
    bool renamed = false;
    if (!item->IsInherited)
        renamed = zd::dlg::guard([&] { m_model.Rename(index, typed); });
    if (!renamed) {
        // The label shows the name the style still has.
        const QSignalBlocker block(m_tree);
        Node->setText(0, old);
    }
}

// Shows the selected style in the side widgets; m_filling stops the toggled handlers from writing
// back the values being shown.
void TzdStyleEditorForm::refresh()
{
    m_filling = true;
    TzdStyleItem* item = m_model.Item(Selected());
    // Loading from a file is off for a report that IsAncestor.
    const bool inheritedReport = m_report && m_report->IsAncestor();
    m_loadB->setEnabled(!inheritedReport);
    for (QWidget* w : std::initializer_list<QWidget*>{m_applyFill, m_applyFont, m_applyFrame, m_def})
        w->setEnabled(item != nullptr);
    // Each edit button works only when its part of the style is switched on.
    m_colorB->setEnabled(item && item->ApplyFill);
    m_fontB->setEnabled(item && item->ApplyFont);
    m_frameB->setEnabled(item && item->ApplyFrame);
    m_deleteB->setEnabled(item && !item->IsInherited);
    m_editB->setEnabled(item && !item->IsInherited);
    if (item) {
        m_applyFill->setChecked(item->ApplyFill);
        m_applyFont->setChecked(item->ApplyFont);
        m_applyFrame->setChecked(item->ApplyFrame);
        m_def->setChecked(item->Font()->Charset() == plat::DEFAULT_CHARSET);
    }
    m_filling = false;
    m_sample->update();
}
