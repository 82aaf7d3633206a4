/*
 * Implements the dialog objects of a report: each owns one platform control, pushes its own
 * geometry, font, visibility and other settings onto it, and turns the control's click, key and
 * mouse events into calls of named script procedures. Those calls pass the object and the event's
 * values as a variant array, and for keys and close queries the script's changes to the array are
 * read back into the event. placeControl gives every control a platform parent: the enclosing
 * dialog control's windowed control, the page's form, or a hidden process-wide form. The page's
 * modal run puts the page's settings and handlers on its form, and guard objects take the handlers
 * off and restore the form style however the run ends.
 */
#include "zdDialogControl.h"

#include "Canvas.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "Handles.h"
#include "StdCtrls.h"
#include "Variant.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdDialogForm.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>

// Geometry, font, group and visibility go through TzdComponent's accessors. Enabled, Hint and
// ShowHint go through this class, which keeps them on the control only.
PLAT_DEFINE_CLASS(TzdDialogControl, c)
{
    using C = TzdDialogControl;
    c.property("Left", &TzdComponent::Left, &TzdComponent::SetLeft);
    c.property("Top", &TzdComponent::Top, &TzdComponent::SetTop);
    c.property("Width", &TzdComponent::Width, &TzdComponent::SetWidth);
    c.property("Height", &TzdComponent::Height, &TzdComponent::SetHeight);
    c.property("Font", &TzdComponent::Font, &TzdComponent::SetFont).stored(&TzdComponent::IsFontStored);
    c.property("GroupIndex", &TzdComponent::GroupIndex, &TzdComponent::SetGroupIndex).defaultValue(0);
    c.property("ParentFont", &TzdComponent::ParentFont, &TzdComponent::SetParentFont).defaultValue(true);
    c.property("Enabled", &C::Enabled, &C::SetEnabled).defaultValue(true);
    c.property("Hint", &C::Hint, &C::SetHint);
    c.property("ShowHint", &C::ShowHint, &C::SetShowHint).defaultValue(false);
    c.property("Visible", &TzdComponent::Visible, &TzdComponent::SetVisible).defaultValue(true);
}

namespace {

// CancelModal writes this into the form's modal result, and the form's ShowModal then hands it
// back.
constexpr int kModalCancel = 2; // the platform's mrCancel

// Made on demand by zdParentForm and freed by zdFreeParentForm; both check for null, so repeated
// frees do nothing.
plat::TForm* g_parentForm = nullptr;
zd::DialogFormFactory g_formFactory = nullptr;

// std::nearbyint follows the current rounding mode, which by default sends halves to the even
// neighbour: 2.5 gives 2, 3.5 gives 4, 10.4 gives 10.
int roundToInt(long double value)
{
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

plat::TForm* zdParentForm()
{
    if (!g_parentForm) {
        // It has no owner, so only zdFreeParentForm frees it.
        g_parentForm = new plat::TForm(nullptr);
        g_parentForm->Widget()->setObjectName(QStringLiteral("zdParentForm"));
    }
    return g_parentForm;
}

void zdFreeParentForm()
{
    if (!g_parentForm)
        return;
    // Detaching first keeps the controls alive when the form goes, because each dialog object
    // deletes its own control. The loop always takes index 0 and relies on SetParent(nullptr)
    // removing the control from the list; otherwise it would never end.
    while (g_parentForm->ControlCount() > 0)
        g_parentForm->Controls(0)->SetParent(nullptr);
    delete g_parentForm;
    // Cleared so that a later zdParentForm makes a fresh form.
    g_parentForm = nullptr;
}

namespace zd {
void SetDialogFormFactory(DialogFormFactory Factory)
{
    g_formFactory = Factory;
}
DialogFormFactory GetDialogFormFactory()
{
    return g_formFactory;
}
plat::TForm* newDialogPageForm()
{
    // A factory installed by the engine layer wins; without one a bare DialogPageForm is made.
    return g_formFactory ? g_formFactory() : new zd::DialogPageForm(nullptr);
}
void freeDialogPageForm(plat::TForm* Form)
{
    if (!Form)
        return;
    // The controls were the page's objects' and have gone with them.
    while (Form->ControlCount() > 0)
        Form->Controls(0)->SetParent(nullptr);
    delete Form;
}
} // namespace zd

// ---------------------------------------------------------------------------

TzdDialogControl::TzdDialogControl(plat::TComponent* AOwner) : TzdReportComponent(AOwner)
{
    // The object starts out inheriting its parent's font, as the property's default of true says.
    SetParentFont(true);
}

TzdDialogControl::~TzdDialogControl()
{
    // The objects inside go first, each with its control, the last first:
    // a box's control would free theirs as the controls placed on it.
    while (ChildCount() > 0)
        delete Children().back();
    // Off the page, so that the control is on the hidden form when it goes.
    TzdComponent::SetParent(nullptr);
    // The control goes only after the children and the detach, so nothing still refers to it.
    // Clearing the pointer makes the setters' m_control checks skip it.
    delete m_control;
    m_control = nullptr;
}

// Must run once, from a descendant's constructor. The control gets the object's font, then the
// event bridges, then its parent and bounds through placeControl.
void TzdDialogControl::InitControl(plat::TControl* Control)
{
    m_control = Control;
    // Button1, Edit1 ...: the class name less "Tzd" and "Control".
    QString stem = ClassName();
    // Only the first occurrence of each part is removed, so "TzdButtonControl" becomes
    // "ButtonControl" and then "Button".
    for (const QString& part : {QStringLiteral("Tzd"), QStringLiteral("Control")})
        if (const int at = stem.indexOf(part); at >= 0)
            stem.remove(at, part.size());
    NameStem = stem;
    Control->Font()->AssignFont(*Font());
    // Click and double-click pass only the object, through runHandler.
    Control->OnClick = plat::TNotifyEvent([this](plat::TObject*) { runHandler(OnClick); }, this, &OnClick);
    Control->OnDblClick = plat::TNotifyEvent([this](plat::TObject*) { runHandler(OnDblClick); }, this, &OnDblClick);
    // The script gets [object, button as an int, the shift mask's low 8 bits, X, Y]. Nothing is
    // read back, and without a report or a handler name nothing runs.
    Control->OnMouseDown = plat::TMouseEvent(
        [this](plat::TObject*, plat::TMouseButton Button, plat::TShiftState Shift, int X, int Y) {
            TzdReport* r = GetReport();
            if (!r || OnMouseDown.isEmpty())
                return;
            plat::Variant params = plat::VarArrayOf({plat::ObjectToVariant(this), plat::Variant(int(Button)),
                                                     plat::Variant(int(Shift.mask() & 0xFF)), plat::Variant(X),
                                                     plat::Variant(Y)});
            r->RunScriptEventWithParams(OnMouseDown, params, true);
        },
        this, &OnMouseDown);
    Control->OnMouseUp = plat::TMouseEvent(
        [this](plat::TObject*, plat::TMouseButton Button, plat::TShiftState Shift, int X, int Y) {
            TzdReport* r = GetReport();
            if (!r || OnMouseUp.isEmpty())
                return;
            plat::Variant params = plat::VarArrayOf({plat::ObjectToVariant(this), plat::Variant(int(Button)),
                                                     plat::Variant(int(Shift.mask() & 0xFF)), plat::Variant(X),
                                                     plat::Variant(Y)});
            r->RunScriptEventWithParams(OnMouseUp, params, true);
        },
        this, &OnMouseUp);
    Control->OnMouseMove = plat::TMouseMoveEvent(
        [this](plat::TObject*, plat::TShiftState Shift, int X, int Y) {
            TzdReport* r = GetReport();
            if (!r)
                return;
            // The hint is shown before the handler check, so it appears even without OnMouseMove.
            // Only the text after the first bar is shown: "Save|Writes the file" shows "Writes the
            // file", and a hint with no bar is shown whole.
            if (!Hint().isEmpty() && ShowHint()) {
                const QString hint = Hint();
                const int bar = hint.indexOf(QLatin1Char('|'));
                r->ShowProgressText(bar >= 0 ? hint.mid(bar + 1) : hint, true);
            }
            if (OnMouseMove.isEmpty())
                return;
            plat::Variant params = plat::VarArrayOf({plat::ObjectToVariant(this),
                                                     plat::Variant(int(Shift.mask() & 0xFF)), plat::Variant(X),
                                                     plat::Variant(Y)});
            r->RunScriptEventWithParams(OnMouseMove, params, true);
        },
        this, &OnMouseMove);
    // Focus and key events exist only on windowed controls, so other controls never raise them.
    if (auto* win = dynamic_cast<plat::TWinControl*>(Control)) {
        win->OnEnter = plat::TNotifyEvent([this](plat::TObject*) { runHandler(OnEnter); }, this, &OnEnter);
        win->OnExit = plat::TNotifyEvent([this](plat::TObject*) { runHandler(OnExit); }, this, &OnExit);
        // The key's element 1 is read back after the script runs, so a script that sets it to 0
        // replaces the key with 0. The value is cut to 16 bits by the cast.
        const auto keyHandler = [this](const QString& handler, quint16& Key, plat::TShiftState Shift) {
            TzdReport* r = GetReport();
            if (!r || handler.isEmpty())
                return;
            plat::Variant params = plat::VarArrayOf(
                {plat::ObjectToVariant(this), plat::Variant(int(Key)), plat::Variant(int(Shift.mask() & 0xFF))});
            r->RunScriptEventWithParams(handler, params, true);
            Key = static_cast<quint16>(plat::VarArrayGet(params, {1}).toInteger());
        };
        win->OnKeyDown = plat::TKeyEvent(
            [this, keyHandler](plat::TObject*, quint16& Key, plat::TShiftState Shift) { keyHandler(OnKeyDown, Key, Shift); },
            this, &OnKeyDown);
        win->OnKeyUp = plat::TKeyEvent(
            [this, keyHandler](plat::TObject*, quint16& Key, plat::TShiftState Shift) { keyHandler(OnKeyUp, Key, Shift); },
            this, &OnKeyUp);
        win->OnKeyPress = plat::TKeyPressEvent(
            [this](plat::TObject*, QChar& Key) {
                TzdReport* r = GetReport();
                if (!r || OnKeyPress.isEmpty())
                    return;
                plat::Variant params =
                    plat::VarArrayOf({plat::ObjectToVariant(this), plat::Variant(QString(Key))});
                r->RunScriptEventWithParams(OnKeyPress, params, true);
                const QString key = plat::VarArrayGet(params, {1}).toString();
                // An emptied key cancels it.
                Key = key.isEmpty() ? QChar() : key[0];
            },
            this, &OnKeyPress);
    }
    placeControl();
}

void TzdDialogControl::runHandler(const QString& Handler)
{
    if (TzdReport* r = GetReport())
        r->RunScriptEvent(this, Handler, true);
}

// The scale and offset arguments are unused. The widget is rendered 1:1 into an image of its
// rounded size, over the button-face colour, and drawn at the rounded absolute position; a size
// that rounds to 0 or less draws nothing.
void TzdDialogControl::Draw(plat::TCanvas* Canvas, long double, long double, long double, long double)
{
    if (!Canvas || !m_control)
        return;
    const int w = roundToInt(Width());
    const int h = roundToInt(Height());
    if (w <= 0 || h <= 0)
        return;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(plat::ToQColor(plat::clBtnFace));
    QWidget* widget = m_control->Widget();
    widget->ensurePolished();
    widget->render(&image, QPoint(), QRegion(0, 0, w, h), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    const int x = roundToInt(GetAbsLeft());
    const int y = roundToInt(GetAbsTop());
    Canvas->DrawImage(plat::TRect{x, y, x + w, y + h}, image, plat::TRect{0, 0, w, h});
}

// Without a control the getters return defaults (an empty caption, clBtnFace, enabled, an empty
// hint, no hint shown) and the setters drop the value.
QString TzdDialogControl::Caption() const { return m_control ? m_control->Caption() : QString(); }
void TzdDialogControl::SetCaption(const QString& Value)
{
    if (m_control)
        m_control->SetCaption(Value);
}
plat::TColor TzdDialogControl::Color() const { return m_control ? m_control->Color() : plat::clBtnFace; }
void TzdDialogControl::SetColor(plat::TColor Value)
{
    if (m_control)
        m_control->SetColor(Value);
}
bool TzdDialogControl::Enabled() const { return m_control ? m_control->Enabled() : true; }
void TzdDialogControl::SetEnabled(bool Value)
{
    if (m_control)
        m_control->SetEnabled(Value);
}
QString TzdDialogControl::Hint() const { return m_control ? m_control->Hint() : QString(); }
void TzdDialogControl::SetHint(const QString& Value)
{
    if (m_control)
        m_control->SetHint(Value);
}
bool TzdDialogControl::ShowHint() const { return m_control && m_control->ShowHint(); }
void TzdDialogControl::SetShowHint(bool Value)
{
    if (m_control)
        m_control->SetShowHint(Value);
}

// Also true when there is no control, so a missing control reads like a non-windowed one.
bool TzdDialogControl::TabStop() const
{
    auto* win = dynamic_cast<plat::TWinControl*>(m_control);
    return win ? win->TabStop() : true;
}

void TzdDialogControl::SetTabStop(bool Value)
{
    if (auto* win = dynamic_cast<plat::TWinControl*>(m_control))
        win->SetTabStop(Value);
}

// The control gets the value the base stored, read back and rounded, not Value itself: 12.5 gives
// 12 and 12.6 gives 13.
void TzdDialogControl::SetLeft(long double Value)
{
    TzdReportComponent::SetLeft(Value);
    if (m_control)
        m_control->SetLeft(roundToInt(Left()));
}

void TzdDialogControl::SetTop(long double Value)
{
    TzdReportComponent::SetTop(Value);
    if (m_control)
        m_control->SetTop(roundToInt(Top()));
}

void TzdDialogControl::SetWidth(long double Value)
{
    TzdReportComponent::SetWidth(Value);
    if (m_control)
        m_control->SetWidth(roundToInt(Width()));
}

void TzdDialogControl::SetHeight(long double Value)
{
    TzdReportComponent::SetHeight(Value);
    if (m_control)
        m_control->SetHeight(roundToInt(Height()));
}

void TzdDialogControl::SetVisible(bool Value)
{
    TzdReportComponent::SetVisible(Value);
    if (m_control)
        m_control->SetVisible(Value);
}

// The font is copied before the flag changes, so the control holds the current font either way.
void TzdDialogControl::SetParentFont(bool Value)
{
    TzdReportComponent::SetParentFont(Value);
    if (m_control) {
        m_control->Font()->AssignFont(*Font());
        m_control->SetParentFont(Value);
    }
}

// Setting the control's ParentFont to false keeps the object's own font from being replaced by the
// platform parent's.
void TzdDialogControl::FontChanged()
{
    TzdReportComponent::FontChanged();
    if (m_control) {
        m_control->Font()->AssignFont(*Font());
        m_control->SetParentFont(false);
    }
}

// Moving the object in the report tree moves its control to the matching platform parent.
void TzdDialogControl::SetParent(TzdComponent* Value)
{
    TzdReportComponent::SetParent(Value);
    placeControl();
}

void TzdDialogControl::placeControl()
{
    if (!m_control)
        return;
    // A dialog-control parent whose control is not windowed gives no target, so the child falls
    // back to the hidden form, as does an object with no page.
    TzdComponent* p = Parent();
    plat::TWinControl* target = nullptr;
    if (auto* dc = dynamic_cast<TzdDialogControl*>(p))
        target = dynamic_cast<plat::TWinControl*>(dc->Control());
    else if (auto* page = dynamic_cast<TzdDialogPage*>(p))
        target = page->Form();
    if (!target)
        target = zdParentForm();
    m_control->SetParent(target);
    // The bounds are set in one call and the visibility copied, so a reparented control matches
    // the object at once.
    m_control->SetBounds(roundToInt(Left()), roundToInt(Top()), roundToInt(Width()), roundToInt(Height()));
    m_control->SetVisible(Visible());
}

void TzdDialogControl::SetName(const QString& NewName)
{
    const QString old = Name();
    // The caption follows only while it still equals the old name and no loading is under way.
    // Renaming Button1 to OK turns a "Button1" caption into "OK", but a caption of "Save" stays.
    const bool follow = m_control && m_control->CaptionFollowsName() && m_control->Caption() == old && !IsLoading();
    TzdReportComponent::SetName(NewName);
    // Name() is read back rather than NewName, so whatever name the base stored is what the
    // caption gets.
    if (follow)
        m_control->SetCaption(Name());
}

// ---------------------------------------------------------------------------
// The dialog page's window

bool zd::DialogPageForm::widgetEvent(QEvent* event)
{
    // The page has the window's bounds before its OnResize handler reads them.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && OnBoundsChanged)
        OnBoundsChanged();
    return TForm::widgetEvent(event);
}

plat::TForm* TzdDialogPage::Form() { return m_form; }

void TzdDialogPage::StoreFormBounds()
{
    if (m_form)
        setBoundsDirect(m_form->Left(), m_form->Top(), m_form->Width(), m_form->Height());
}

// Acts only while the form's modal loop runs; otherwise it does nothing.
void TzdDialogPage::CancelModal()
{
    if (m_form && m_form->Modal())
        m_form->SetModalResult(kModalCancel);
}

int TzdDialogPage::ShowModal()
{
    plat::TForm* f = Form();
    // However the run ends, the form is left a stay-on-top one.
    struct StayOnTopAfter {
        plat::TForm* f;
        ~StayOnTopAfter() { f->SetFormStyle(plat::fsStayOnTop); }
    } stayOnTop{f};
    // A script may call it from the page's own handlers: the running modal
    // loop keeps its events.
    if (f->Modal())
        throw plat::EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    // Shown again while it is up, the window would not block the others.
    if (f->Visible())
        f->Hide();
    // The page's settings are pushed onto the form on every run, so changes a script makes between
    // runs take effect.
    f->SetCaption(m_caption);
    f->SetColor(m_color);
    f->SetBorderStyle(BorderStyle());
    f->SetFormStyle(plat::fsNormal);
    f->SetPosition(Position);
    f->Font()->AssignFont(*Font());
    // The bounds the setters gave the form are the size it returns to.
    f->SetWindowState(WindowState);

    // The page's script handlers answer the form's events while it runs.
    const plat::TCloseQueryEvent bareCloseQuery = f->OnCloseQuery;
    TzdReport* r = GetReport();
    // These bridges copy the handler name when the run starts, so renaming OnClick, OnResize and
    // the like during the run changes nothing until the next run. OnCloseQuery and OnKeyPress read
    // the member on each event.
    const auto notify = [this, r](const QString& handler) {
        return plat::TNotifyEvent(
            [this, r, handler](plat::TObject*) {
                if (r)
                    r->RunScriptEvent(this, handler, true);
            },
            this, nullptr);
    };
    f->OnActivate = plat::TNotifyEvent(
        [this, r, handler = OnActivate](plat::TObject*) {
            StoreFormBounds();
            if (r)
                r->RunScriptEvent(this, handler, true);
        },
        this, nullptr);
    f->OnClick = notify(OnClick);
    f->OnDeactivate = notify(OnDeactivate);
    f->OnHide = notify(OnHide);
    // The page has the bounds its window is shown with before its handler
    // reads them (Position has placed a hidden window, unmoved as yet).
    f->OnShow = plat::TNotifyEvent(
        [this, r, handler = OnShow](plat::TObject*) {
            StoreFormBounds();
            if (r)
                r->RunScriptEvent(this, handler, true);
        },
        this, nullptr);
    f->OnResize = notify(OnResize);
    // The mouse over the bare window: a control's hint shown in the status
    // is gone.
    f->OnMouseMove = plat::TMouseMoveEvent(
        [r](plat::TObject*, plat::TShiftState, int, int) {
            if (r)
                r->ShowProgressText(QString(), true);
        },
        this, nullptr);
    // CanClose goes in as element 1 and is read back, so a script that sets it false keeps the
    // window open.
    f->OnCloseQuery = plat::TCloseQueryEvent(
        [this, r](plat::TObject*, bool& CanClose) {
            if (!r || OnCloseQuery.isEmpty())
                return;
            plat::Variant params = plat::VarArrayOf({plat::ObjectToVariant(this), plat::Variant(CanClose)});
            r->RunScriptEventWithParams(OnCloseQuery, params, true);
            CanClose = plat::VarArrayGet(params, {1}).toBoolean();
        },
        this, nullptr);
    // With key preview on, the form's key handlers see keys before the focused control does.
    f->SetKeyPreview(true);
    const auto key = [this, r](const QString& handler) {
        return plat::TKeyEvent(
            [this, r, handler](plat::TObject*, quint16& Key, plat::TShiftState Shift) {
                if (!r || handler.isEmpty())
                    return;
                plat::Variant params = plat::VarArrayOf(
                    {plat::ObjectToVariant(this), plat::Variant(int(Key)), plat::Variant(int(Shift.mask() & 0xFF))});
                r->RunScriptEventWithParams(handler, params, true);
                Key = static_cast<quint16>(plat::VarArrayGet(params, {1}).toInteger());
            },
            this, nullptr);
    };
    f->OnKeyDown = key(OnKeyDown);
    f->OnKeyUp = key(OnKeyUp);
    f->OnKeyPress = plat::TKeyPressEvent(
        [this, r](plat::TObject*, QChar& Key) {
            if (!r || OnKeyPress.isEmpty())
                return;
            plat::Variant params = plat::VarArrayOf({plat::ObjectToVariant(this), plat::Variant(QString(Key))});
            r->RunScriptEventWithParams(OnKeyPress, params, true);
            const QString k = plat::VarArrayGet(params, {1}).toString();
            Key = k.isEmpty() ? QChar() : k[0];
        },
        this, nullptr);

    // Declared after the handlers are set, so its destructor runs on a normal return and on an
    // exception from the form's ShowModal. It runs before StayOnTopAfter's, in reverse order of
    // declaration, and neither runs for the earlier throw, which comes before the handlers are
    // set.
    struct Restore {
        plat::TForm* f;
        zd::DialogPageForm* watched;
        plat::TCloseQueryEvent closeQuery;
        ~Restore()
        {
            if (watched)
                watched->OnBoundsChanged = nullptr;
            f->OnActivate = nullptr;
            f->OnClick = nullptr;
            f->OnDeactivate = nullptr;
            f->OnHide = nullptr;
            f->OnShow = nullptr;
            f->OnResize = nullptr;
            f->OnMouseMove = nullptr;
            f->OnKeyDown = nullptr;
            f->OnKeyUp = nullptr;
            f->OnKeyPress = nullptr;
            f->OnCloseQuery = closeQuery;
        }
    } restore{f, dynamic_cast<zd::DialogPageForm*>(f), bareCloseQuery};
    // The page follows the window's moves and sizes while it runs, so that
    // its handlers read the bounds the user gave it.
    if (restore.watched)
        restore.watched->OnBoundsChanged = [this] { StoreFormBounds(); };
    // The result is kept on the page, and the bounds are stored again after the window has closed.
    ModalResult = f->ShowModal();
    StoreFormBounds();
    return ModalResult;
}
