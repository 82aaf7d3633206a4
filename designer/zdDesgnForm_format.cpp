// The designer window's formatting toolbars: the formatting command of the
// tagged controls with the dialogs some tags ask first (font, frame, fill,
// highlight), the colour buttons with their pickers and colour bars, the
// frame-style picker, the rotation and dot-matrix menus, the style combo,
// the extra-tools toolbar of wizards, the button images, and the part of
// the toolbar update that shows the selected object's format.

#include "zdDesgnForm.h"

#include "Modal.h"
#include "Services.h"
#include "zdClass_highlight.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdClass_style.h"
#include "zdClass_view.h"
#include "zdDMPClass.h"
#include "zdDesgnCtrls.h"
#include "zdDesignerDialogsQt.h"
#include "zdDesignerImages.h"
#include "zdDesignerModel.h"
#include "zdDsgnDialogs.h"
#include "zdDsgnIntf.h"
#include "zdEditHighlight.h"
#include "zdFormatting.h"
#include "zdRes.h"
#include "zdWizardModel.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

QString formatResText(const QString& Key) { return zdGetResources()->GetText(Key); }

// Maps a colour button's tag to its slot in m_colorButtons, m_lastColors and kColorImages: 5
// (font) gives 0, 26 (fill) gives 1, 27 (frame) gives 2, and any other tag gives -1, which callers
// treat as "not a colour button".
int colorIndex(int Tag) { return Tag == 5 ? 0 : Tag == 26 ? 1 : Tag == 27 ? 2 : -1; }

// The bar images in the same font, fill, frame order, indexed by colorIndex.
constexpr zd::DesignerImage kColorImages[] = {zd::imgFontColor, zd::imgFillColor, zd::imgFrameColor};

// The dot-matrix font menu: caption key of each style bit (tags 34 to 42).
constexpr const char* kDmpItems[] = {"2462", "2463", "2464", "2465", "2466", "2467", "2468", "2469", "2470"};

// The object the format controls read from: the first selected entry, or nullptr when nothing is
// selected or when that entry is the current page itself, so a selected page counts as no object.
TzdComponent* firstSelected(zd::DesignerModel& Model)
{
    if (Model.Selection.empty() || Model.Selection.front() == Model.CurrentPage)
        return nullptr;
    return Model.Selection.front();
}

// The dot-matrix style of a dot-matrix text, line or page; false for others.
bool dmpStyleOf(TzdComponent* Obj, TzdDMPFontStyles& Style)
{
    if (auto* m = dynamic_cast<TzdDMPMemoView*>(Obj))
        Style = m->FontStyle();
    else if (auto* l = dynamic_cast<TzdDMPLineView*>(Obj))
        Style = l->FontStyle();
    else if (auto* p = dynamic_cast<TzdDMPPage*>(Obj))
        Style = p->FontStyle();
    else
        return false;
    return true;
}

// The controls whose enabled state the toolbar update takes from the model.
constexpr const char16_t* kRuledControls[] = {
    u"FontNameCB",     u"FontSizeCB",       u"BoldB",           u"ItalicB",         u"UnderlineB",
    u"FontColorB",     u"FontB",            u"TextAlignLeftB",  u"TextAlignCenterB", u"TextAlignRightB",
    u"TextAlignBlockB", u"TextAlignTopB",   u"TextAlignMiddleB", u"TextAlignBottomB", u"StyleCB",
    u"HighlightB",     u"RotateB",          u"FrameTopB",       u"FrameBottomB",    u"FrameLeftB",
    u"FrameRightB",    u"FrameAllB",        u"FrameNoB",        u"FrameEditB",      u"FrameColorB",
    u"FrameStyleB",    u"FrameWidthCB",     u"FillColorB",      u"FillEditB"};

} // namespace

// ---------------------------------------------------------------- the formatting command

void TzdDesignerForm::formatTag(int Tag, bool Down, const std::function<void(zd::FormatValues&)>& Values)
{
    // While m_updating is set the call is ignored, so controls that are changed from code do not
    // send formatting back to the model.
    if (m_updating)
        return;
    // The values come from the controls at the moment of the command: the font name, font size and
    // frame width combos' texts and the frame style last picked. Values may then fill in the font,
    // frame, fill, colour or ticked field before the model formats by Tag.
    runCommand([&] {
        zd::FormatValues v;
        v.Down = Down;
        v.FontName = m_fontNameCB->currentText();
        v.FontSize = m_fontSizeCB->currentText();
        v.FrameWidth = m_frameWidthCB->currentText();
        v.FrameStyle = static_cast<TzdFrameStyle>(m_frameStyle);
        if (Values)
            Values(v);
        m_model->Format(Tag, v);
    });
}

void TzdDesignerForm::fontCmd()
{
    if (m_model->report()->DotMatrixReport) {
        // A dot-matrix report has no font dialog: its style menu drops down.
        TzdDMPFontStyles style;
        // The style comes from the selected object or, when there is none, from the current page.
        // When that object is no dot-matrix text, line or page, has is false and every item shows
        // unchecked.
        const bool has = dmpStyleOf(firstSelected(*m_model) ? firstSelected(*m_model) : m_model->CurrentPage, style);
        QMenu* menu = findChild<QMenu*>(QStringLiteral("DMPPopup"));
        for (QAction* a : menu->actions())
            a->setChecked(has && style.contains(static_cast<TzdDMPFontStyle>(a->data().toInt() - 34)));
        QWidget* button = findChild<QWidget*>(QStringLiteral("FontB"));
        // The menu opens at the button's bottom-left corner, in global coordinates.
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        return;
    }
    TzdComponent* first = firstSelected(*m_model);
    // Without a selected object that has a font there is nothing to edit, so the dialog does not
    // open.
    if (!first || !first->Font())
        return;
    plat::TFont font;
    font.Assign(first->Font());
    // The dialog works on a copy; when it is cancelled the object keeps its font and nothing is
    // formatted.
    if (!plat::Services().FontDialog(font, {plat::fdForceFontExist}))
        return;
    // Tag 43 applies the chosen font, handed over as a pointer to the local copy.
    formatTag(43, false, [&](zd::FormatValues& v) { v.Font = &font; });
}

void TzdDesignerForm::frameEditCmd()
{
    auto* view = dynamic_cast<TzdView*>(firstSelected(*m_model));
    // The frame to edit is the selected view's own frame or, when no view is selected, the current
    // report page's frame.
    TzdFrame* source = view ? view->Frame() : nullptr;
    if (!source)
        if (auto* page = dynamic_cast<TzdReportPage*>(m_model->CurrentPage))
            source = page->Frame();
    if (!source)
        return;
    TzdFrame frame;
    // The dialog edits a copy, and tag 32 applies it only when the dialog returns true.
    frame.Assign(source);
    bool ok = false;
    runCommand([&] { ok = zdDesignerDialogs().EditFrame(frame); });
    if (ok)
        formatTag(32, false, [&](zd::FormatValues& v) { v.Frame = &frame; });
}

void TzdDesignerForm::fillEditCmd()
{
    auto* view = dynamic_cast<TzdView*>(firstSelected(*m_model));
    if (!view)
        return;
    std::unique_ptr<TzdCustomFill> fill;
    bool ok = false;
    // The fill dialog is told whether the view is a shape view, judged by its class name.
    const bool shape = view->ClassType()->ClassName() == u"TzdShapeView";
    runCommand([&] { ok = zdDesignerDialogs().EditFill(view->Fill(), shape, fill); });
    // Tag 44 is sent only when the dialog was accepted and produced a fill object.
    if (ok && fill)
        formatTag(44, false, [&](zd::FormatValues& v) { v.Fill = fill.get(); });
}

void TzdDesignerForm::highlightCmd()
{
    auto* memo = dynamic_cast<TzdCustomMemoView*>(firstSelected(*m_model));
    if (!memo)
        return;
    runCommand([&] {
        TzdHighlightEditorForm editor(this);
        // Conditions are written in the designer's expression editor, over the report's data.
        editor.EditExpression = m_dialogs->EditExpression;
        editor.SetMemo(memo);
        const int result = plat::ExecModal(editor);
        // Finish gets the result before it is checked, so it also runs when the dialog was
        // cancelled.
        editor.Finish(result);
        if (result != QDialog::Accepted)
            return;
        // The other selected memos take a copy of the edited highlights.
        for (TzdComponent* c : m_model->Selection)
            if (auto* other = dynamic_cast<TzdMemoView*>(c); other && other != memo &&
                                                              !other->Restrictions().contains(rfDontModify))
                other->Highlights()->Assign(memo->Highlights());
        // The report is marked modified only after an accepted edit.
        m_model->SetModifiedFlag(true);
    });
}

void TzdDesignerForm::frameStyleCmd()
{
    QWidget* button = findChild<QWidget*>(QStringLiteral("FrameStyleB"));
    // A click that has just closed a picker (within 50) does not open a new one.
    if (TzdPopupForm::ClosedWithin(50))
        return;
    auto* picker = new TzdLineSelector(button);
    // The picker starts at the style last picked. Each change stores the new style and sends tag
    // 28, and formatTag then reads it from m_frameStyle.
    picker->Style = m_frameStyle;
    picker->OnStyleChanged = [this](TzdLineSelector* p) {
        m_frameStyle = p->Style;
        formatTag(28, false);
    };
}

// ---------------------------------------------------------------- colours

plat::TColor TzdDesignerForm::LastColor(int Tag) const
{
    const int i = colorIndex(Tag);
    // An unknown tag gives colour 0.
    return i < 0 ? 0 : m_lastColors[i];
}

QWidget* TzdDesignerForm::OpenColorSelector(int Tag)
{
    const int i = colorIndex(Tag);
    // The click that closed a picker does not open the next one.
    if (i < 0 || TzdPopupForm::ClosedWithin(50) || !m_colorButtons[i]->isEnabled())
        return nullptr;
    // The picker starts at the object's colour: the font colour for tag 5, the frame colour for 27
    // and, for 26, the view's colour only when it has a brush fill. In any other case it starts at
    // 0.
    plat::TColor start = 0;
    TzdComponent* first = firstSelected(*m_model);
    auto* view = dynamic_cast<TzdView*>(first);
    if (Tag == 5 && first && first->Font())
        start = first->Font()->Color();
    else if (Tag == 27 && view && view->Frame())
        start = view->Frame()->Color();
    else if (Tag == 26 && view && view->FillType() == ftBrush)
        start = view->Color();
    auto* picker = new TzdColorSelector(m_colorButtons[i]);
    picker->Color = start;
    picker->OtherCaption = formatResText(QStringLiteral("dsColorOth"));
    // A picked colour goes to colorChosen under the tag of the button that opened the picker.
    picker->OnColorChanged = [this, Tag](TzdColorSelector* p) { colorChosen(Tag, p->Color); };
    return picker;
}

void TzdDesignerForm::colorChosen(int Tag, plat::TColor Color)
{
    const int i = colorIndex(Tag);
    if (i < 0)
        return;
    // The colour is kept before it is applied, so the button's bar shows it and a later click on
    // the button applies it again.
    m_lastColors[i] = Color;
    updateColorBars();
    formatTag(Tag, false, [Color](zd::FormatValues& v) { v.Color = Color; });
}

void TzdDesignerForm::updateColorBars()
{
    // A colour button may not exist yet, so empty slots are skipped.
    for (int i = 0; i < 3; ++i)
        if (m_colorButtons[i])
            m_colorButtons[i]->setIcon(zd::colorBarIcon(kColorImages[i], m_lastColors[i]));
}

// ---------------------------------------------------------------- styles, images, extra tools

void TzdDesignerForm::refillStyles()
{
    // The "no style" text always comes first, followed by the report's style names. This makes
    // index 0 mean no style for the selection code below.
    QStringList wanted{formatResText(QStringLiteral("dsNoStyle"))};
    if (TzdStyles* styles = m_model->report()->Styles())
        for (int i = 0; i < styles->Count(); ++i)
            wanted << styles->Items(i)->Name();
    QStringList shown;
    for (int i = 0; i < m_styleCB->count(); ++i)
        shown << m_styleCB->itemText(i);
    // When the list is unchanged the combo is left alone, so its current item stays as it was.
    if (shown == wanted)
        return;
    // Signals are blocked while the combo is refilled, so the rebuild does not report a style
    // change. The previous blocking state is restored afterwards.
    const bool blocked = m_styleCB->blockSignals(true);
    m_styleCB->clear();
    m_styleCB->addItems(wanted);
    m_styleCB->blockSignals(blocked);
}

void TzdDesignerForm::applyImages()
{
    // Each tool button whose object name maps to a designer image gets that image; names with no
    // image are skipped.
    for (QToolButton* b : findChildren<QToolButton*>()) {
        const zd::DesignerImage image = zd::designerImageOf(b->objectName());
        if (image == zd::imgNone)
            continue;
        if (b->defaultAction())
            // The action shows the image in its menu too.
            b->defaultAction()->setIcon(zd::designerIcon(image));
        else
            b->setIcon(zd::designerIcon(image));
    }
    // Object and category buttons show the picture of their registry entry.
    for (auto& [button, item] : m_objectButtons)
        button->setIcon(zd::objectIcon(zdGetObjectRegistry()->GetItem(item)));
    // This runs after the loop, so the colour buttons end up with their colour bars rather than
    // the plain image the loop may have set.
    updateColorBars();
}

void TzdDesignerForm::createExtraTools()
{
    QToolBar* extra = m_toolbars[QStringLiteral("ExtraToolsTB")];
    TzdWizardCollection* wizards = zdGetWizardRegistry();
    int buttons = 0;
    for (int i = 0; i < wizards->Count(); ++i) {
        const TzdWizardItem& item = wizards->GetItem(i);
        // Only toolbar wizards that have a class get a button.
        if (!item.IsToolbarWizard || !item.ClassRef)
            continue;
        QString caption;
        try {
            // A temporary wizard is made only to ask for its caption, and the unique_ptr frees it
            // at the end of the block.
            std::unique_ptr<plat::TComponent> probe(item.ClassRef->CreateComponent(m_model));
            if (auto* wizard = dynamic_cast<TzdCustomWizard*>(probe.get()))
                caption = wizard->GetWizardCaption();
        } catch (const std::exception&) {
            // A wizard that cannot tell its caption still gets its button.
        }
        const plat::TClass* cls = item.ClassRef;
        auto* b = new QToolButton(extra);
        b->setObjectName(QStringLiteral("Wizard_") + QString(cls->ClassName()));
        b->setAutoRaise(true);
        b->setFixedSize(22, 22);
        b->setIcon(zd::wizardToolIcon(item));
        b->setToolTip(caption);
        // A click runs that wizard class on the model through runCommand.
        connect(b, &QToolButton::clicked, this, [this, cls] { runCommand([&] { zd::runWizardClass(*m_model, cls); }); });
        extra->addWidget(b);
        ++buttons;
    }
    // The toolbar keeps its button count. With no buttons, both the toolbar and its View command
    // are hidden.
    extra->setProperty("buttons", buttons);
    if (QAction* a = m_actions[QStringLiteral("ExtraToolsTBCmd")])
        a->setVisible(buttons > 0);
    if (buttons == 0)
        extra->hide();

    // The dot-matrix font menu of the font button.
    auto* dmp = new QMenu(this);
    dmp->setObjectName(QStringLiteral("DMPPopup"));
    // Tags 34 to 42 give one item for each entry of kDmpItems, nine in all. The text stays empty
    // here, and the caption key is kept in the item's captionKey property.
    int tag = 34;
    for (const char* key : kDmpItems) {
        QAction* a = dmp->addAction(QString());
        a->setObjectName(QStringLiteral("DMPItem") + QString::number(tag));
        a->setProperty("captionKey", QString::fromLatin1(key));
        a->setData(tag);
        a->setCheckable(true);
        // The lambda takes a copy of the tag, because tag itself keeps counting up for the next
        // item.
        const int t = tag++;
        connect(a, &QAction::triggered, this, [this, t](bool checked) {
            // Qt passes the item's new checked state, so Ticked gets the state it showed before
            // the click.
            formatTag(t, false, [checked](zd::FormatValues& v) { v.Ticked = !checked; });
        });
    }
}

// ---------------------------------------------------------------- toolbar update (format part)

void TzdDesignerForm::updateFormatControls()
{
    // Every ruled control that exists takes its enabled state from the model, and a disabled
    // checkable button is also unchecked.
    for (const char16_t* n : kRuledControls) {
        const QString name = QString::fromUtf16(n);
        QWidget* w = findChild<QWidget*>(name);
        if (!w)
            continue;
        const bool enabled = m_model->IsControlEnabled(name);
        w->setEnabled(enabled);
        if (auto* b = qobject_cast<QToolButton*>(w); b && !enabled && b->isCheckable())
            b->setChecked(false);
    }
    refillStyles();
    // The format is shown only for a single selection that is not the page; otherwise first is
    // null and the buttons below are released.
    TzdComponent* first = m_model->Selection.size() == 1 ? firstSelected(*m_model) : nullptr;
    auto* memo = dynamic_cast<TzdCustomMemoView*>(first);
    auto check = [this](const char* name, bool down) {
        if (auto* b = findChild<QToolButton*>(QString::fromLatin1(name)))
            b->setChecked(down);
    };
    // Exclusive groups release no button by themselves.
    auto releaseGroup = [this](std::initializer_list<const char*> names) {
        // The group's exclusivity is switched off, every named button is unchecked, and
        // exclusivity is switched back on, so for a moment no button in the group is down.
        for (const char* n : names)
            if (auto* b = findChild<QToolButton*>(QString::fromLatin1(n)); b && b->group())
                b->group()->setExclusive(false);
        for (const char* n : names)
            if (auto* b = findChild<QToolButton*>(QString::fromLatin1(n))) {
                b->setChecked(false);
                if (b->group())
                    b->group()->setExclusive(true);
            }
    };
    releaseGroup({"TextAlignLeftB", "TextAlignCenterB", "TextAlignRightB", "TextAlignBlockB"});
    releaseGroup({"TextAlignTopB", "TextAlignMiddleB", "TextAlignBottomB"});
    if (memo) {
        // Any horizontal alignment other than left, center or right shows as block, and any
        // vertical alignment other than top or center shows as bottom.
        check(memo->HAlign == haLeft ? "TextAlignLeftB" : memo->HAlign == haCenter ? "TextAlignCenterB"
              : memo->HAlign == haRight ? "TextAlignRightB" : "TextAlignBlockB", true);
        check(memo->VAlign == vaTop ? "TextAlignTopB" : memo->VAlign == vaCenter ? "TextAlignMiddleB"
                                                                                 : "TextAlignBottomB", true);
        // An empty style selects index 0 ("no style"), and so does a name the combo does not hold,
        // since findText then gives -1.
        const int style = memo->Style().isEmpty() ? 0 : m_styleCB->findText(memo->Style());
        m_styleCB->setCurrentIndex(style < 0 ? 0 : style);
    }
    TzdFrame* frame = nullptr;
    if (auto* view = dynamic_cast<TzdView*>(first))
        frame = view->Frame();
    // Each side button follows its flag in the frame's Typ set, and with no frame all four are
    // released.
    check("FrameTopB", frame && frame->Typ.contains(ftTop));
    check("FrameBottomB", frame && frame->Typ.contains(ftBottom));
    check("FrameLeftB", frame && frame->Typ.contains(ftLeft));
    check("FrameRightB", frame && frame->Typ.contains(ftRight));
    // The width shows as a number, for example 1.5 as "1.5"; with no frame the text is cleared.
    if (frame)
        m_frameWidthCB->setEditText(QString::number(double(frame->Width())));
    else
        m_frameWidthCB->setEditText(QString());
}
