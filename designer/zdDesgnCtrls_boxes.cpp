/*
 * Implements the editor dialogs' small controls. Each one paints through paintWithCanvas, which
 * wraps a QPainter in a platform canvas and calls the control's PaintTo, so the same PaintTo can
 * also draw on any other canvas. The frame sample turns a click into a side through SideAt and
 * reports the wanted state through OnFrameLineClicked; it never changes Frame itself. The
 * line-style list keeps a clamped row and reports it on every mouse release. The colour box paints
 * a hidden QComboBox's picture as its background and, on release, creates a TzdColorSelector,
 * unless a picker closed a moment before.
 */
#include "zdDesgnCtrls_boxes.h"

#include "Canvas.h"
#include "zdDesgnCtrls.h"
#include "zdRes.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

// Rows of the style list are 16 pixels apart, so the six styles fill 96 pixels. Row 5 is drawn as
// a double line; every other row uses the pen style with the same number.
constexpr int kStyleRow = 16;
constexpr int kStyleCount = 6;
constexpr int kDoubleStyle = 5;
// A click that closed the colour picker does not open it again.
constexpr int kReopenGuardMs = 50;
// The inner combo box sits this far above the control: only its picture
// is used.
constexpr int kComboHidden = 100;

// Paints a control through the platform canvas.
template <class Control> void paintWithCanvas(Control* Self)
{
    // The canvas holds the painter only for this call, and ReleaseDevice runs while the painter
    // still exists, before it goes out of scope.
    QPainter painter(Self);
    plat::TCanvas canvas;
    canvas.SetPainter(&painter);
    Self->PaintTo(canvas);
    canvas.ReleaseDevice();
}

// A one-pixel shadow outline filled with the window colour. Callers change the pen or brush
// afterwards, so whatever state this sets carries into their own drawing.
void frameRect(plat::TCanvas& Canvas, int W, int H)
{
    Canvas.Pen().SetColor(plat::clBtnShadow);
    Canvas.Pen().SetStyle(plat::psSolid);
    Canvas.Pen().SetWidth(1);
    Canvas.Brush().SetStyle(plat::bsSolid);
    Canvas.Brush().SetColor(plat::clWindow);
    Canvas.Rectangle(0, 0, W, H);
}

void line(plat::TCanvas& Canvas, int X, int Y, int X1, int Y1)
{
    Canvas.MoveTo(X, Y);
    Canvas.LineTo(X1, Y1);
}

} // namespace

// ---------------------------------------------------------------- frame sample

TzdFrameSampleControl::TzdFrameSampleControl(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("FrameSample"));
}

void TzdFrameSampleControl::PaintTo(plat::TCanvas& Canvas)
{
    // The ticks mark the rectangle (10,10)-(W-11,H-11), the same one Frame->Draw receives below.
    const int W = width(), H = height();
    frameRect(Canvas, W, H);
    Canvas.Pen().SetColor(plat::TColor(0x808080));
    // Corner ticks pointing outwards from the framed rectangle.
    line(Canvas, 10, 10, 10, 5);
    line(Canvas, 10, 10, 5, 10);
    line(Canvas, 10, H - 11, 10, H - 6);
    line(Canvas, 10, H - 11, 5, H - 11);
    line(Canvas, W - 11, 10, W - 11, 5);
    line(Canvas, W - 11, 10, W - 6, 10);
    line(Canvas, W - 11, H - 11, W - 11, H - 6);
    line(Canvas, W - 11, H - 11, W - 6, H - 11);
    Canvas.Font().SetName(font().family());
    // A font sized in pixels reports a point size of -1; 8 is used in that case.
    Canvas.Font().SetSize(font().pointSize() > 0 ? font().pointSize() : 8);
    Canvas.Font().SetColor(plat::clBlack);
    Canvas.Brush().SetStyle(plat::bsClear);
    const QString text = QStringLiteral("Sample");
    Canvas.TextOut((W - Canvas.TextWidth(text)) / 2, (H - Canvas.TextHeight(text)) / 2, text);
    // The frame is drawn last, so its lines lie over the ticks and the sample text.
    if (Frame)
        Frame->Draw(&Canvas, 10, 10, W - 11, H - 11, 1, 1);
}

bool TzdFrameSampleControl::SideAt(int X, int Y, TzdFrameType& Side) const
{
    const int W = width(), H = height();
    // Each side's zone is a band with exclusive bounds 5 and 18 along that edge, minus 12 pixels
    // at both ends, so corners belong to no side. In a 100x60 control, (50,10) gives ftTop,
    // (50,47) gives ftBottom (42 < 47 < 55), and (8,8) gives nothing. Top is tested first, so it
    // wins where zones overlap in a very low control.
    const bool acrossX = X > 12 && X < W - 12;
    const bool acrossY = Y > 12 && Y < H - 12;
    if (acrossX && Y > 5 && Y < 18)
        Side = ftTop;
    else if (acrossX && Y > H - 18 && Y < H - 5)
        Side = ftBottom;
    else if (acrossY && X > 5 && X < 18)
        Side = ftLeft;
    else if (acrossY && X > W - 18 && X < W - 5)
        Side = ftRight;
    else
        return false;
    return true;
}

void TzdFrameSampleControl::paintEvent(QPaintEvent*) { paintWithCanvas(this); }

void TzdFrameSampleControl::mousePressEvent(QMouseEvent* event)
{
    TzdFrameType side;
    const QPoint p = event->position().toPoint();
    if (!SideAt(p.x(), p.y(), side))
        return;
    // The side is reported as to be set when there is no frame or the frame lacks that side. The
    // owner applies the change, and update() repaints with whatever it did.
    const bool state = !(Frame && Frame->Typ.contains(side));
    if (OnFrameLineClicked)
        OnFrameLineClicked(side, state);
    update();
}

// ---------------------------------------------------------------- line styles

TzdLineStyleControl::TzdLineStyleControl(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("LineStyle"));
}

void TzdLineStyleControl::SetStyle(int Value)
{
    // Out-of-range rows are clamped to 0..5; for example, -1 gives 0 and 9 gives 5.
    m_style = std::clamp(Value, 0, kStyleCount - 1);
    update();
}

void TzdLineStyleControl::PaintTo(plat::TCanvas& Canvas)
{
    const int W = width(), H = height();
    frameRect(Canvas, W, H);
    Canvas.Brush().SetColor(plat::clHighlight);
    // The highlight bar for row r spans y from r*16+5 to r*16+21. For row 2 that is 37..53, around
    // the line drawn at y 44.
    Canvas.Rectangle(5, m_style * kStyleRow + 5, W - 5, m_style * kStyleRow + 21);
    Canvas.Pen().SetColor(plat::clBlack);
    Canvas.Brush().SetStyle(plat::bsClear);
    for (int i = 0; i < kStyleCount; ++i) {
        const int y = i * kStyleRow + 12;
        if (i == kDoubleStyle) {
            Canvas.Pen().SetStyle(plat::psSolid);
            line(Canvas, 7, y - 1, W - 8, y - 1);
            line(Canvas, 7, y + 1, W - 8, y + 1);
        } else {
            // Rows 0 to 4 use the pen style whose enum value equals the row number.
            Canvas.Pen().SetStyle(static_cast<plat::TPenStyle>(i));
            line(Canvas, 7, y, W - 8, y);
        }
    }
    // The pen style is set back to solid so later drawing on the shared canvas is not dashed.
    Canvas.Pen().SetStyle(plat::psSolid);
}

void TzdLineStyleControl::paintEvent(QPaintEvent*) { paintWithCanvas(this); }

void TzdLineStyleControl::mouseReleaseEvent(QMouseEvent* event)
{
    // SetStyle clamps whatever row RowAt returns. OnStyleChanged fires on every release, even when
    // the row has not changed.
    SetStyle(TzdLineSelector::RowAt(event->position().toPoint().y()));
    if (OnStyleChanged)
        OnStyleChanged(this);
}

// ---------------------------------------------------------------- colour box

TzdColorComboBox::TzdColorComboBox(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("ColorComboBox"));
    m_combo = new QComboBox(this);
    m_combo->move(0, -kComboHidden - m_combo->sizeHint().height());
    // The control takes the combo box's own height, so the grabbed picture fills it exactly.
    setFixedHeight(m_combo->sizeHint().height());
}

QSize TzdColorComboBox::sizeHint() const { return {153, m_combo->sizeHint().height()}; }

void TzdColorComboBox::SetColor(plat::TColor Value)
{
    m_color = Value;
    update();
}

void TzdColorComboBox::SetShowColorName(bool Value)
{
    m_showColorName = Value;
    update();
}

QString TzdColorComboBox::ColorName(plat::TColor Color)
{
    QString name = plat::ColorToString(Color);
    // Only texts of at least three characters are trimmed: "clRed" gives "Red" and "$0080FF00"
    // gives "$80FF00". Any other text from ColorToString is returned unchanged.
    if (name.size() >= 3 && name.startsWith(QStringLiteral("cl")))
        name.remove(0, 2);
    else if (name.size() > 3 && name.startsWith(QStringLiteral("$00")))
        name.remove(1, 2);
    return name;
}

void TzdColorComboBox::PaintTo(plat::TCanvas& Canvas)
{
    const int H = height();
    Canvas.Pen().SetColor(plat::clBtnShadow);
    Canvas.Pen().SetStyle(plat::psSolid);
    // A disabled box draws only the swatch outline, with a clear brush and no fill.
    Canvas.Brush().SetStyle(isEnabled() ? plat::bsSolid : plat::bsClear);
    Canvas.Brush().SetColor(m_color);
    // The swatch is 20 pixels wide, starting at x 4, which leaves room for the name at x 28.
    Canvas.Rectangle(4, 4, 24, H - 5);
    if (m_showColorName) {
        Canvas.Brush().SetStyle(plat::bsClear);
        Canvas.Font().SetName(font().family());
        Canvas.Font().SetSize(font().pointSize() > 0 ? font().pointSize() : 8);
        Canvas.Font().SetColor(isEnabled() ? plat::clWindowText : plat::clGrayText);
        Canvas.TextOut(28, 3, ColorName(m_color));
    }
}

void TzdColorComboBox::paintEvent(QPaintEvent*)
{
    // The inner combo box's picture first, then the swatch and name.
    QPainter painter(this);
    // The hidden combo box is rendered off screen on every paint and used as the background
    // picture.
    painter.drawPixmap(0, 0, m_combo->grab());
    plat::TCanvas canvas;
    canvas.SetPainter(&painter);
    PaintTo(canvas);
    canvas.ReleaseDevice();
}

void TzdColorComboBox::resizeEvent(QResizeEvent* event)
{
    // The combo box keeps the control's width, so its grabbed picture covers the whole control.
    m_combo->resize(width(), m_combo->height());
    QWidget::resizeEvent(event);
}

void TzdColorComboBox::changeEvent(QEvent* event)
{
    // The enabled state is passed on so the grabbed picture shows the disabled look.
    if (event->type() == QEvent::EnabledChange)
        m_combo->setEnabled(isEnabled());
    QWidget::changeEvent(event);
}

void TzdColorComboBox::mousePressEvent(QMouseEvent*)
{
    // This is decided on the press: a press that closed the picker within the last 50 ms sets the
    // flag, and the following release then opens nothing.
    m_popupJustClosed = TzdPopupForm::ClosedWithin(kReopenGuardMs);
}

void TzdColorComboBox::mouseReleaseEvent(QMouseEvent*)
{
    if (m_popupJustClosed)
        return;
    auto* selector = new TzdColorSelector(this);
    selector->Color = m_color;
    selector->OtherCaption = zdGetResources()->GetText(QStringLiteral("dsColorOth"));
    // The box may go (its dialog closed) while the picker is still open.
    const QPointer<TzdColorComboBox> self(this);
    // The callback holds only a guarded pointer. If the box has gone, a colour picked afterwards
    // is dropped without use.
    selector->OnColorChanged = [self](TzdColorSelector* Sender) {
        if (!self)
            return;
        self->SetColor(Sender->Color);
        if (self->OnColorChanged)
            self->OnColorChanged(self);
    };
}
