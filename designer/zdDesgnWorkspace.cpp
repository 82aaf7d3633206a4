/*
 * Shows the current report page in a designer and sends the user's mouse, key, wheel and drag
 * input to the model's workspace engine (Engine()). TMarginsPanel is a sibling widget at the full
 * paper size placed behind the workspace; it paints the paper and its printable frame and passes
 * its own mouse events on to the workspace's handlers. TDesignerWorkspace paints in layers (grid,
 * background picture, guides, bands and objects, handles, rubber band) and keeps almost no state
 * of its own: mode, pressed state, scale and selection are read from the engine and the model.
 * Most engine calls run inside guarded, which turns a std::exception into an error box, resets the
 * engine's Pressed and Mode, and then repaints, updates the cursor and calls OnAfterChange.
 * TInplaceMemo is a plain-text editor laid over a memo: BeginEdit fills it and EndEdit writes its
 * text and any growth back to the memo.
 */
#include "zdDesgnWorkspace.h"

#include "Canvas.h"
#include "Controls.h"
#include "Services.h"
#include "zdClass.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdClass_shape.h"
#include "zdDesgnCtrls.h"
#include "zdDesignerImages.h"
#include "zdReportComponent.h"
#include "zdDesignerModel.h"
#include "zdRes.h"
#include "zdUtils.h"
#include "zdWorkspaceTools.h"

#include <QIcon>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>

#include <cmath>

namespace {

// Pen and brush colours for guide lines, column lines, band frames, data-band captions and
// vertical data-band captions; they are used by paintGuides, paintBand and paintObjects.
constexpr plat::TColor kGuideColor = 0xFFCC00;
constexpr plat::TColor kColumnLineColor = 0xC0C0C0;
constexpr plat::TColor kBandFrameColor = 0x808080;
constexpr plat::TColor kDataBandCaptionColor = 0x30A7E0;
constexpr plat::TColor kVerticalDataBandCaptionColor = 0xEEBB00;
constexpr plat::TColor kEventFlagColor = 0x0000FF;
// Pixels per millimetre at 96 pixels per inch (25.4 mm per inch). A 210 mm paper width gives 210 *
// 96 / 25.4 ≈ 793.7, which rounds to 794 pixels at scale 1.
constexpr long double kPixelsPerMm = 96 / 25.4L;

// Looks up a text in the resources by key; it supplies the error-box caption and the band kind
// names shown in captions.
QString workspaceResText(const QString& Key) { return zdGetResources()->GetText(Key); }

// Rounds with std::nearbyint, which uses the current rounding mode; in the default mode halves go
// to the even neighbour, so px(2.5) is 2 and px(3.5) is 4.
int px(long double v) { return int(std::nearbyint(v)); }

// An object that comes from the ancestor report carries its sign at its
// top-left corner.
void paintAncestorSign(plat::TCanvas& Canvas, const TzdComponent& C, long double Scale)
{
    // The sign is drawn at its natural size at every scale; only its position is scaled.
    const zd::ImageList& images = zdGetResources()->GetDesignerButtonImages();
    // If the image list has no entry at the ancestor index, nothing is drawn.
    if (zd::imgAncestor >= images.size())
        return;
    const QImage& sign = images[zd::imgAncestor];
    // The offset of 2 to the right and 1 down is in design units and is scaled with the corner, so
    // the sign moves with the zoom.
    Canvas.DrawImage(plat::Bounds(px((C.GetAbsLeft() + 2) * Scale), px((C.GetAbsTop() + 1) * Scale), sign.width(),
                                  sign.height()),
                     sign, plat::TRect(0, 0, sign.width(), sign.height()));
}

// Guides kept as texts in the page; a text that is no number is skipped.
std::vector<long double> guideValues(zd::TStringList* List)
{
    // A null list gives an empty vector, so callers can loop over the result without checking.
    std::vector<long double> values;
    if (!List)
        return values;
    for (int i = 0; i < List->Count(); ++i) {
        try {
            // A text that throws while parsing is dropped by the empty catch below; a value that
            // parses to infinity or NaN is dropped by the isfinite test.
            const long double v = zdParseFloat(List->Strings(i));
            if (std::isfinite(double(v)))
                values.push_back(v);
        } catch (const std::exception&) {
        }
    }
    return values;
}

// Any other button, including Qt::NoButton, maps to the left button; the engine therefore sees a
// left button for every button it does not know.
plat::TMouseButton buttonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::RightButton:
        return plat::mbRight;
    case Qt::MiddleButton:
        return plat::mbMiddle;
    default:
        return plat::mbLeft;
    }
}

// The state is built from the keyboard modifiers and from all buttons held at the moment of the
// event, not only the one that changed.
plat::TShiftState shiftOf(const QMouseEvent* e)
{
    return plat::ShiftStateFromQt(e->modifiers(), e->buttons());
}

// The search starts at the parent, not at w itself, and returns the nearest QScrollArea ancestor;
// it returns null when w is null or no ancestor is a scroll area.
QScrollArea* scrollAreaOf(QWidget* w)
{
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p))
            return area;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- TMarginsPanel

TMarginsPanel::TMarginsPanel(TDesignerWorkspace* Workspace, QWidget* Parent) : QWidget(Parent), m_workspace(Workspace)
{
    setObjectName(QStringLiteral("MarginsPanel"));
    // PaintTo covers every pixel of the panel, so Qt does not need to erase the background before
    // painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMarginsPanel::PaintTo(plat::TCanvas& Canvas)
{
    const int w = width(), h = height();
    // The panel is painted as a sheet in PageColor with an outline, and a darker edge along its
    // right and bottom sides.
    Canvas.Pen().SetColor(0x505050);
    Canvas.Pen().SetStyle(plat::psSolid);
    Canvas.Brush().SetColor(m_workspace->PageColor);
    Canvas.Brush().SetStyle(plat::bsSolid);
    Canvas.Rectangle(0, 0, w, h);
    Canvas.MoveTo(w - 1, 0);
    Canvas.LineTo(w - 1, h - 1);
    Canvas.LineTo(-1, h - 1);
    // The two corner pixels where the dark edge starts are set to a lighter grey.
    Canvas.SetPixel(w - 1, 0, 0x808080);
    Canvas.SetPixel(0, h - 1, 0x808080);
    // The printable frame is dotted and drawn only for report pages; LayoutPage leaves Printable
    // empty for any other page.
    if (!Printable.isEmpty()) {
        Canvas.Pen().SetColor(kColumnLineColor);
        Canvas.Pen().SetStyle(plat::psDot);
        Canvas.Brush().SetStyle(plat::bsClear);
        // QRect::right() is left() + width() - 1, so the frame runs one pixel outside the
        // printable area on every side.
        Canvas.Rectangle(Printable.left() - 1, Printable.top() - 1, Printable.right() + 2, Printable.bottom() + 2);
    }
}

void TMarginsPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    plat::TCanvas canvas;
    canvas.SetPainter(&painter);
    // An exception while painting is swallowed so that the paint event always ends and the canvas
    // always lets go of the painter.
    try {
        PaintTo(canvas);
    } catch (const std::exception&) {
    }
    canvas.ReleaseDevice();
}

QMouseEvent TMarginsPanel::translated(QMouseEvent* event) const
{
    // The point is moved by minus the workspace's position in the shared parent; global position,
    // buttons and modifiers are copied unchanged.
    const QPointF p = event->position() - QPointF(m_workspace->pos());
    return QMouseEvent(event->type(), p, event->globalPosition(), event->button(), event->buttons(),
                       event->modifiers());
}

void TMarginsPanel::mousePressEvent(QMouseEvent* event)
{
    // Presses, moves and releases over the margins reach the same engine handlers as those over
    // the workspace, so a drag can start or go on outside the printable area.
    QMouseEvent e = translated(event);
    m_workspace->mouseDown(&e);
}

void TMarginsPanel::mouseMoveEvent(QMouseEvent* event)
{
    QMouseEvent e = translated(event);
    m_workspace->mouseMove(&e);
}

void TMarginsPanel::mouseReleaseEvent(QMouseEvent* event)
{
    QMouseEvent e = translated(event);
    m_workspace->mouseUp(&e);
}

// ---------------------------------------------------------------- TInplaceMemo

TInplaceMemo::TInplaceMemo(TDesignerWorkspace* Workspace) : plat::PlainTextBox(Workspace), m_workspace(Workspace)
{
    setObjectName(QStringLiteral("InplaceMemo"));
    // The editor has no frame, no wrapping and no scroll bars, so it looks like the memo
    // underneath and grows instead of scrolling.
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hidden until BeginEdit; Editing() uses its visibility as the edit state.
    hide();
    // Every change of the text can make the editor larger.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { grow(); });
}

void TInplaceMemo::grow()
{
    // A hidden editor is not resized; BeginEdit sets the text before showing the editor, so
    // loading the text does not make it grow.
    if (!isVisible())
        return;
    const QFontMetrics fm(font());
    const int lineHeight = fm.height();
    const int lines = document()->blockCount();
    // Example: 3 lines with a line height of 15 need 3 * 18 + 4 = 58 pixels. With a current height
    // of 40, 58 > 55 and the height becomes 58; with a height of 44, 58 > 59 is false and it
    // stays.
    const int needed = lines * (lineHeight + 3) + 4;
    int w = width(), h = height();
    if (needed > h + lineHeight)
        h = needed;
    int widest = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        widest = std::max(widest, fm.horizontalAdvance(b.text()));
    // The width follows the widest line plus 6 pixels, and only when that is more than the current
    // width.
    if (widest + 6 > w)
        w = widest + 6;
    // The editor grows, never shrinks.
    if (w != width() || h != height())
        resize(w, h);
}

void TInplaceMemo::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the edit and discards the text and size changes; every other key goes to the
    // text box.
    if (event->key() == Qt::Key_Escape) {
        m_workspace->EndEdit(false);
        return;
    }
    plat::PlainTextBox::keyPressEvent(event);
}

void TInplaceMemo::focusOutEvent(QFocusEvent* event)
{
    // The base handler runs first, so the editor's own focus handling is done before the edit is
    // closed.
    plat::PlainTextBox::focusOutEvent(event);
    // A popup of the editor itself (its context menu) keeps the edit open.
    if (event->reason() != Qt::PopupFocusReason && isVisible())
        m_workspace->EndEdit(true);
}

// ---------------------------------------------------------------- TDesignerWorkspace

TDesignerWorkspace::TDesignerWorkspace(zd::DesignerModel& Model, QWidget* Parent)
    : QWidget(Parent), m_model(Model)
{
    setObjectName(QStringLiteral("Workspace"));
    // The panel is a child of Parent, so it is a sibling of the workspace; lower() puts it below
    // the workspace in the stacking order, where its larger rectangle frames the workspace.
    m_margins = new TMarginsPanel(this, Parent);
    m_margins->lower();
    // The editor is a child of the workspace and is placed in workspace coordinates by BeginEdit.
    m_inplace = new TInplaceMemo(this);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Mouse tracking on both widgets sends moves with no button held to the engine, which uses
    // them for hover state such as the field-list button and the cursor.
    setMouseTracking(true);
    m_margins->setMouseTracking(true);
    // StrongFocus lets the workspace take the keyboard focus by click or tab, so keyPressEvent
    // gets the keys.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
}

TDesignerWorkspace::~TDesignerWorkspace() = default;

// The engine belongs to the model; scale, tool and mode, pressed state and rubber band are all
// read from it on each call.
zd::WorkspaceTools& TDesignerWorkspace::Engine() const { return m_model.workspace(); }

// Only std::exception is caught; after one, Pressed and Mode are reset so that the engine does not
// stay in the middle of a drag. afterEvent runs whether f returned or threw.
template <class F> void TDesignerWorkspace::guarded(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        // Without these resets, later moves would go on acting on a drag that already failed.
        Engine().Pressed = false;
        Engine().Mode = zd::wmIdle;
        plat::Services().MessageBox(QString::fromUtf8(e.what()), workspaceResText(QStringLiteral("mbError")),
                                    plat::MB_OK | plat::MB_ICONERROR);
    }
    afterEvent();
}

void TDesignerWorkspace::afterEvent()
{
    // Repaint, cursor and the change callback run after every guarded call, so the state the
    // engine just changed is shown at once.
    update();
    updateCursor();
    if (OnAfterChange)
        OnAfterChange();
}

// Returns the paper size in widget pixels at the current scale, or an empty size when there is no
// page.
QSize TDesignerWorkspace::PaperSize() const
{
    TzdComponent* page = m_model.CurrentPage;
    const long double scale = Engine().Scale;
    if (auto* rp = dynamic_cast<TzdReportPage*>(page)) {
        // Millimetres are rounded to whole pixels before scaling. A 297 mm height gives
        // nearbyint(1122.52) = 1123; at scale 1.5 that is 1684.5, which px rounds to 1684.
        const long double w = std::nearbyint(rp->PaperWidth() * kPixelsPerMm);
        long double h = std::nearbyint(rp->PaperHeight() * kPixelsPerMm);
        // A report page with LargeDesignHeight is eight times as tall while it is designed.
        if (rp->LargeDesignHeight)
            h *= 8;
        return QSize(px(w * scale), px(h * scale));
    }
    if (page)
        return QSize(px(page->Width() * scale), px(page->Height() * scale));
    return QSize();
}

// Must run after the page or the scale changes; it places the margins panel at Origin and the
// workspace inside it, and tells the engine the new client size.
void TDesignerWorkspace::LayoutPage(QPoint Origin)
{
    TzdComponent* page = m_model.CurrentPage;
    const long double scale = Engine().Scale;
    const QSize paper = PaperSize();
    int l = 0, t = 0, r = 0, b = 0;
    if (auto* rp = dynamic_cast<TzdReportPage*>(page)) {
        // Margins are converted from millimetres to whole pixels and scaled afterwards; any other
        // page has zero margins.
        l = px(rp->LeftMargin * kPixelsPerMm);
        t = px(rp->TopMargin * kPixelsPerMm);
        r = px(rp->RightMargin * kPixelsPerMm);
        b = px(rp->BottomMargin * kPixelsPerMm);
    }
    // The panel is given at least 1 x 1 pixel, even when the paper size is empty.
    m_margins->setGeometry(Origin.x(), Origin.y(), std::max(paper.width(), 1), std::max(paper.height(), 1));
    const int wl = px(l * scale), wt = px(t * scale);
    // Example: A4 width 794 with 10 mm margins (px(37.8) = 38 each) at scale 1 gives 794 - (38 +
    // 38 - 1) = 719, the space between the margins plus one pixel; the width never drops below 1.
    const int ww = std::max(1, paper.width() - px((l + r - 1) * scale));
    const int wh = std::max(1, paper.height() - px((t + b - 1) * scale));
    m_margins->Printable = page && dynamic_cast<TzdReportPage*>(page) ? QRect(wl, wt, ww, wh) : QRect();
    setGeometry(Origin.x() + wl, Origin.y() + wt, ww, wh);
    // The engine hit-tests and arranges objects against this client size, so it has to match the
    // workspace geometry set above.
    Engine().ClientWidth = ww;
    Engine().ClientHeight = wh;
    m_margins->update();
    update();
}

// ---------------------------------------------------------------- painting

void TDesignerWorkspace::paintEvent(QPaintEvent* event)
{
    // Double-buffered: the clip rectangle is drawn off screen and copied.
    const QRect clip = event->rect();
    // The buffer covers only the clip rectangle, and every pixel of it is filled, which is why the
    // widget is marked as opaque.
    QImage buffer(clip.size(), QImage::Format_RGB32);
    {
        QPainter bp(&buffer);
        // The translation lets PaintTo draw in widget coordinates while the drawing lands at the
        // buffer's origin.
        bp.translate(-clip.left(), -clip.top());
        plat::TCanvas canvas;
        canvas.SetPainter(&bp);
        PaintTo(canvas, clip);
        canvas.ReleaseDevice();
    }
    QPainter painter(this);
    painter.drawImage(clip.topLeft(), buffer);
}

void TDesignerWorkspace::PaintTo(plat::TCanvas& Canvas, const QRect& Clip)
{
    try {
        // The clip is filled with PageColor before anything else, so areas with no objects show
        // the page colour and the grid.
        Canvas.Brush().SetStyle(plat::bsSolid);
        Canvas.Brush().SetColor(PageColor);
        Canvas.FillRect(plat::TRect::fromQRect(Clip));
        if (ShowGrid)
            paintGrid(Canvas, Clip);
        // A locked engine or a missing page paints only the background and the grid.
        if (Engine().Locked() || !m_model.CurrentPage)
            return;
        if (auto* rp = dynamic_cast<TzdReportPage*>(m_model.CurrentPage)) {
            const long double s = Engine().Scale;
            // The offset of minus the scaled margins lines the picture up with the paper's corner
            // instead of the workspace's corner, which is inset by the margins.
            rp->PaintBackPicture(&Canvas, s, s, -rp->LeftMargin * kPixelsPerMm * s,
                                 -rp->TopMargin * kPixelsPerMm * s);
        }
        // Order sets stacking: guides under objects, objects under handles, and the rubber band
        // above everything.
        paintGuides(Canvas);
        paintObjects(Canvas);
        // The rubber band shows only while the button is held in rubber-band mode.
        if (Engine().Pressed && Engine().Mode == zd::wmRubberBand)
            paintRubberBand(Canvas);
    } catch (const std::exception& e) {
        // When painting throws, the exception's message is written at the top-left corner, where
        // the rest of the page would be.
        Canvas.Brush().SetStyle(plat::bsSolid);
        Canvas.Brush().SetColor(plat::clWhite);
        Canvas.Font().SetName(QStringLiteral("Tahoma"));
        Canvas.Font().SetHeight(-11);
        Canvas.Font().SetColor(0x0000FF);
        Canvas.TextOut(4, 4, QString::fromUtf8(e.what()));
    }
}

void TDesignerWorkspace::paintGrid(plat::TCanvas& Canvas, const QRect& Clip)
{
    const zd::WorkspaceTools& ws = Engine();
    const long double scale = ws.Scale;
    // Two ruler kinds draw full lines at fixed metric or inch steps; the other kinds draw dots at
    // the engine's grid steps.
    const int kind = ws.GridKind();
    if (kind == zd::gkCentimetres || kind == zd::gkInches) {
        const long double step = (kind == zd::gkCentimetres ? zd01cm : zd01in) * scale;
        if (step <= 0)
            return;
        const plat::TColor base = GridLCD ? 0xE2E2E2 : 0xE8E8E8;
        // One loop serves both axes, so it runs until the step passes the larger of the widget's
        // width and height.
        const int limit = std::max(width(), height());
        Canvas.Pen().SetStyle(plat::psSolid);
        for (int k = 0; k * step <= limit; ++k) {
            // In centimetre mode only every fifth step is drawn. Example: k = 0, 5, 10, 15 are
            // drawn; k = 0 and 10 use the base colour, while 5 and 15 use base + 0x101010.
            if (kind == zd::gkCentimetres && k % 5 != 0)
                continue;
            Canvas.Pen().SetColor(k % 10 == 0 ? base : base + 0x101010);
            const int p = px(k * step);
            // Lines are drawn only when they cross the clip, and only across the clip's span.
            if (p >= Clip.left() && p <= Clip.right() + 1) {
                Canvas.MoveTo(p, Clip.top());
                Canvas.LineTo(p, Clip.bottom() + 1);
            }
            if (p >= Clip.top() && p <= Clip.bottom() + 1) {
                Canvas.MoveTo(Clip.left(), p);
                Canvas.LineTo(Clip.right() + 1, p);
            }
        }
        return;
    }
    const long double sx = ws.GridStepX * scale, sy = ws.GridStepY * scale;
    // Dots are drawn only when both steps are more than 2 pixels, so a small zoom does not fill
    // the page with dots.
    if (!(sx > 2 && sy > 2))
        return;
    const plat::TColor dot = kind == zd::gkDialog ? plat::clBlack : 0x808080;
    // Example: with sx = 8 and a clip starting at x = 20, firstX = 2, so dots start at x = 16;
    // indices are never below 0, so no dots are drawn above or left of the origin.
    const int firstX = int(std::floor(Clip.left() / sx)), firstY = int(std::floor(Clip.top() / sy));
    for (int j = std::max(0, firstY); j * sy <= Clip.bottom(); ++j)
        for (int i = std::max(0, firstX); i * sx <= Clip.right(); ++i)
            Canvas.SetPixel(px(i * sx), px(j * sy), dot);
}

void TDesignerWorkspace::paintGuides(plat::TCanvas& Canvas)
{
    auto* rp = dynamic_cast<TzdReportPage*>(m_model.CurrentPage);
    if (!rp)
        return;
    const long double s = Engine().Scale;
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetStyle(plat::psSolid);
    // Column lines need more than one column and a position list.
    if (rp->Columns() > 1 && rp->ColumnPositions()) {
        Canvas.Pen().SetColor(kColumnLineColor);
        for (long double v : guideValues(rp->ColumnPositions())) {
            // Column positions are scaled by zd01cm; a line that rounds to x = 0 would lie on the
            // left edge and is skipped.
            const int x = px(v * zd01cm * s);
            if (x == 0)
                continue;
            Canvas.MoveTo(x, 0);
            Canvas.LineTo(x, height());
        }
    }
    // The column lines above are drawn even when guides are hidden.
    if (!Engine().ShowGuides)
        return;
    Canvas.Pen().SetColor(kGuideColor);
    // Horizontal guides hold y positions and vertical guides hold x positions, both in unscaled
    // units.
    for (long double y : guideValues(rp->HGuides())) {
        Canvas.MoveTo(0, px(y * s));
        Canvas.LineTo(width(), px(y * s));
    }
    for (long double x : guideValues(rp->VGuides())) {
        Canvas.MoveTo(px(x * s), 0);
        Canvas.LineTo(px(x * s), height());
    }
}

void TDesignerWorkspace::paintBand(plat::TCanvas& Canvas, TzdBand* Band)
{
    const long double s = Engine().Scale;
    // The caption strip lies above a horizontal band, or to the left of a vertical one, and the
    // frame is enlarged to enclose it; with a caption height of zero or less only the frame is
    // drawn.
    const long double cap = Engine().BandCaptionHeight();
    const bool data = dynamic_cast<TzdDataBand*>(Band) != nullptr;
    Canvas.Pen().SetColor(kBandFrameColor);
    Canvas.Pen().SetStyle(plat::psSolid);
    Canvas.Brush().SetStyle(plat::bsClear);
    const QString kind = workspaceResText(Band->GetKindName());
    if (!Band->Vertical()) {
        const int l = px(Band->Left() * s), t = px((Band->Top() - cap) * s);
        const int r = px((Band->Left() + Band->Width()) * s), b = px((Band->Top() + Band->Height()) * s);
        Canvas.Rectangle(l, t, r, b);
        if (cap <= 0)
            return;
        Canvas.Brush().SetStyle(plat::bsSolid);
        Canvas.Brush().SetColor(data ? kDataBandCaptionColor : plat::clBtnFace);
        // Data bands get their own caption colour; all other bands use the button face colour.
        Canvas.FillRect(plat::Rect(l + 1, t + 1, r - 1, px(Band->Top() * s)));
        Canvas.Brush().SetStyle(plat::bsClear);
        Canvas.Font().SetName(QStringLiteral("Tahoma"));
        // The caption font scales with the zoom but never drops below size 1.
        Canvas.Font().SetSize(std::max(1, px(8 * s)));
        Canvas.Font().SetColor(plat::clBlack);
        Canvas.Font().SetStyle({plat::fsBold});
        // The kind name is bold and the band's name follows in regular weight, placed where the
        // bold text ends.
        Canvas.TextOut(l + 6, t + 2, kind);
        const int x = l + 6 + Canvas.TextWidth(kind);
        Canvas.Font().SetStyle({});
        Canvas.TextOut(x, t + 2, QStringLiteral(": ") + Band->Name());
        QString right;
        if (auto* db = dynamic_cast<TzdDataBand*>(Band)) {
            // A data band shows its dataset's alias when it has a dataset that is not its
            // RowSource; otherwise it shows a row count other than zero. A group header shows its
            // condition.
            if (db->DataSet() && db->DataSet() != db->RowSource())
                right = m_model.report()->AliasOfDataset(db->DataSet());
            else if (db->RowCount() != 0)
                right = QString::number(db->RowCount());
        } else if (auto* group = dynamic_cast<TzdGroupHeader*>(Band)) {
            right = group->Condition;
        }
        if (!right.isEmpty())
            Canvas.TextOut(r - 3 - Canvas.TextWidth(right), t + 2, right);
        return;
    }
    const int l = px((Band->Left() - cap) * s), t = px(Band->Top() * s);
    const int r = px((Band->Left() + Band->Width()) * s), b = px((Band->Top() + Band->Height()) * s);
    Canvas.Rectangle(l, t, r, b);
    if (cap <= 0)
        return;
    Canvas.Brush().SetStyle(plat::bsSolid);
    Canvas.Brush().SetColor(data ? kVerticalDataBandCaptionColor : plat::clBtnFace);
    Canvas.FillRect(plat::Rect(l + 1, t + 1, px(Band->Left() * s), b - 1));
    Canvas.Brush().SetStyle(plat::bsClear);
    Canvas.Font().SetName(QStringLiteral("Tahoma"));
    Canvas.Font().SetSize(std::max(1, px(8 * s)));
    Canvas.Font().SetColor(plat::clBlack);
    // The vertical caption is turned; its start point lies one text width below the band's top, so
    // the turned text ends near the top.
    Canvas.Font().SetOrientation(900);
    const QString text = kind + QStringLiteral(": ") + Band->Name();
    Canvas.TextOut(l + 2, t + 4 + Canvas.TextWidth(text), text);
    // The orientation is reset so that later text on the same canvas is drawn upright.
    Canvas.Font().SetOrientation(0);
}

void TDesignerWorkspace::paintObjects(plat::TCanvas& Canvas)
{
    // Bands take the page's width and barcodes measure themselves here.
    zd::DesignerModel::OwnLayout layout(m_model);
    const long double s = Engine().Scale;
    if (auto* rp = dynamic_cast<TzdReportPage*>(m_model.CurrentPage))
        rp->AlignChildren();
    const bool dataPage = dynamic_cast<TzdDataPage*>(m_model.CurrentPage) != nullptr;
    // Objects are drawn in PageObjects order, so later ones are drawn over earlier ones.
    for (TzdComponent* c : m_model.PageObjects) {
        if (c == m_model.CurrentPage || c == m_model.report())
            continue;
        // Drawn in the designer: data-bound memos show their expressions.
        c->DesignMode = true;
        // Bands draw their frame and caption first, then their content, and never get corner
        // marks.
        if (auto* band = dynamic_cast<TzdBand*>(c)) {
            paintBand(Canvas, band);
            band->Draw(&Canvas, s, s, 0, 0);
            if (band->IsAncestor())
                paintAncestorSign(Canvas, *band, s);
            continue;
        }
        if (auto* rc = dynamic_cast<TzdReportComponent*>(c))
            rc->Draw(&Canvas, s, s, 0, 0);
        if (c->IsAncestor())
            paintAncestorSign(Canvas, *c, s);
        auto* view = dynamic_cast<TzdView*>(c);
        // Corner marks are left out when turned off, on data pages, for line views and for
        // anything that is not a view.
        if (!ShowCorners || dataPage || !view || dynamic_cast<TzdLineView*>(c))
            continue;
        // A view whose frame mask is 0xF gets no corner marks.
        if (view->Frame() && view->Frame()->Typ.mask() == 0xF)
            continue;
        const int l = px(c->GetAbsLeft() * s), t = px(c->GetAbsTop() * s);
        const int r = px((c->GetAbsLeft() + c->Width()) * s), b = px((c->GetAbsTop() + c->Height()) * s);
        // Each corner gets two short strokes of 3 and 4 scaled pixels, which show the bounds of
        // objects that draw no frame.
        const int v3 = px(3 * s), v4 = px(4 * s);
        Canvas.Pen().SetColor(plat::clBlack);
        Canvas.Pen().SetStyle(plat::psSolid);
        Canvas.Pen().SetWidth(1);
        auto stroke = [&](int x1, int y1, int x2, int y2) {
            Canvas.MoveTo(x1, y1);
            Canvas.LineTo(x2, y2);
        };
        stroke(l, t, l, t + v3);
        stroke(l, t, l + v4, t);
        stroke(r, t, r, t + v4);
        stroke(r, t, r - v3, t);
        stroke(l, b, l, b - v3);
        stroke(l, b, l + v4, b);
        stroke(r, b, r, b - v4);
        stroke(r, b, r - v3, b);
    }
    // Alignment lines of the step just taken.
    Canvas.Pen().SetColor(kGuideColor);
    // Alignment lines are in unscaled units, like the objects, and are scaled here.
    for (const zd::GuideLine& g : Engine().AlignmentLines) {
        Canvas.MoveTo(px(g.X1 * s), px(g.Y1 * s));
        Canvas.LineTo(px(g.X2 * s), px(g.Y2 * s));
    }
    // Handles are hidden while the button is held, so they do not trail behind a drag.
    if (!Engine().Pressed)
        paintHandles(Canvas);
    // Drawn last, so the button sits on top of the memo it belongs to.
    paintFieldButton(Canvas);
}

// The drop-down button of the data-bound memo under the pointer: a button
// face with a black triangle pointing down.
void TDesignerWorkspace::paintFieldButton(plat::TCanvas& Canvas)
{
    // Drawn only when DropFields is set and the engine names a memo; the engine supplies the
    // button's top-left corner in pixels.
    if (!DropFields || !Engine().FieldListMemo())
        return;
    int x = 0, y = 0;
    Engine().FieldListButton(x, y);
    Canvas.Pen().SetStyle(plat::psSolid);
    Canvas.Pen().SetMode(plat::pmCopy);
    Canvas.Pen().SetColor(plat::clBtnShadow);
    Canvas.Brush().SetStyle(plat::bsSolid);
    Canvas.Brush().SetColor(plat::clBtnFace);
    Canvas.Rectangle(x, y, x + 16, y + 16);
    Canvas.Pen().SetColor(plat::clBlack);
    Canvas.Brush().SetColor(plat::clBlack);
    // The triangle spans x + 4 to x + 10 and points down to y + 9, near the middle of the 16-pixel
    // face.
    Canvas.Polygon({{x + 4, y + 6}, {x + 7, y + 9}, {x + 10, y + 6}});
}

void TDesignerWorkspace::paintHandles(plat::TCanvas& Canvas)
{
    const zd::WorkspaceTools& ws = Engine();
    if (ws.SelectedCount() == 0)
        return;
    const long double s = ws.Scale;
    // Handle size depends on the zoom: 3 pixels below scale 0.7, 5 pixels up to 1.7, 7 pixels
    // above that.
    const int n = s < 0.7L ? 3 : (s <= 1.7L ? 5 : 7);
    Canvas.Pen().SetStyle(plat::psSolid);
    Canvas.Pen().SetWidth(1);
    // Handles are drawn with a white XOR pen, so they stand out from any colour under them.
    Canvas.Pen().SetMode(plat::pmXor);
    Canvas.Pen().SetColor(plat::clWhite);
    TzdComponent* bottomRight = ws.BottomRightObject();
    // With more than one object selected, each one gets only corner handles; the bottom-right
    // object of the group gets a differently coloured bottom-right handle.
    const bool several = m_model.Selection.size() > 1;
    // Handles out of the painted area would draw nothing: left out, a
    // selection of thousands of objects paints at once. (A recording
    // canvas knows no area: everything is drawn there.)
    const plat::TRect area = Canvas.VisibleRect();
    const bool bounded = area.Right > area.Left && area.Bottom > area.Top;
    // The visible area is widened by n on every side, so a handle that sticks out past an object's
    // edge still counts.
    const QRect shown(area.Left - n, area.Top - n, area.Right - area.Left + 2 * n, area.Bottom - area.Top + 2 * n);
    auto handle = [&](long double x, long double y, bool special) {
        if (special)
            Canvas.Pen().SetColor(0x808000);
        const int cx = px(x * s), cy = px(y * s);
        for (int i = 0; i < n; ++i) {
            // A handle is n horizontal lines of length n around the point. Example: with n = 5 the
            // lines run from cx - 2 to cx + 3 on rows cy - 2 to cy + 2.
            Canvas.MoveTo(cx - n / 2, cy - n / 2 + i);
            Canvas.LineTo(cx - n / 2 + n, cy - n / 2 + i);
        }
        if (special)
            Canvas.Pen().SetColor(plat::clWhite);
    };
    for (TzdComponent* c : m_model.Selection) {
        if (c == m_model.CurrentPage || c == m_model.report())
            continue;
        const long double l = c->GetAbsLeft(), t = c->GetAbsTop();
        const long double r = l + c->Width(), b = t + c->Height();
        if (bounded && !shown.intersects(QRect(QPoint(px(l * s), px(t * s)), QPoint(px(r * s), px(b * s))).normalized()))
            continue;
        // A line view gets handles only at its two ends, (l, t) and (r, b).
        const bool line = dynamic_cast<TzdLineView*>(c) != nullptr;
        handle(l, t, false);
        handle(r, b, several && c == bottomRight);
        if (!line) {
            handle(r, t, false);
            handle(l, b, false);
        }
        // A single selected object that is not a line also gets the four midpoint handles, eight
        // in all.
        if (!several && !line) {
            handle((l + r) / 2, t, false);
            handle((l + r) / 2, b, false);
            handle(l, (t + b) / 2, false);
            handle(r, (t + b) / 2, false);
        }
    }
    // The pen goes back to copy mode so later drawing is not XORed.
    Canvas.Pen().SetMode(plat::pmCopy);
}

void TDesignerWorkspace::paintRubberBand(plat::TCanvas& Canvas)
{
    // The rubber band is used as given, without scaling; min and max order its corners, so a drag
    // in any direction gives the same frame.
    const TzdExtRect& r = Engine().RubberBand;
    Canvas.Pen().SetColor(plat::clBlack);
    Canvas.Pen().SetStyle(plat::psDot);
    Canvas.Brush().SetStyle(plat::bsClear);
    // The + 1 on the far sides makes the frame include the pixel under the pointer.
    Canvas.Rectangle(px(std::min(r.Left, r.Right)), px(std::min(r.Top, r.Bottom)), px(std::max(r.Left, r.Right)) + 1,
                     px(std::max(r.Top, r.Bottom)) + 1);
    Canvas.Pen().SetStyle(plat::psSolid);
}

// ---------------------------------------------------------------- mouse and keys

// The cursor of the tool or of the handle under the pointer; the tools,
// the handles and the line pencil have the designer's own cursors.
QCursor TDesignerWorkspace::CurrentCursor() const
{
    const zd::WorkspaceTools& ws = Engine();
    using zd::designerCursor;
    // Priority: an object waiting to be inserted first, then the tool mode, then sizing handles,
    // then band edges and guides, then in-place editing, and finally the arrow.
    if (ws.InsertionState) {
        const plat::TClass* cls = ws.Insertion.ObjectClass;
        // Classes derived from the custom line view get the pencil; every other insertion gets a
        // cross.
        if (cls && cls->InheritsFrom(TzdCustomLineView::StaticClass()))
            return designerCursor(zd::crPencil);
        return QCursor(Qt::CrossCursor);
    }
    switch (ws.ToolMode) {
    case zd::tmHand:
        return designerCursor(ws.Pressed ? zd::crHandGrab : zd::crHand);
    case zd::tmZoom:
        return designerCursor(zd::crZoom);
    case zd::tmText:
        return designerCursor(zd::crText);
    case zd::tmFormatPainter:
        return designerCursor(zd::crFormatPainter);
    default:
        break;
    }
    if (ws.Mode == zd::wmSize || ws.Mode == zd::wmGroupScale) {
        // Group scaling always takes the cursor of handle 2. Handles 1–2, 3–4, 5–6 and 7–8 take
        // the four sizing cursors, 9–10 a cross, and any other value falls through.
        switch (ws.Mode == zd::wmGroupScale ? 2 : ws.Handle) {
        case 1:
        case 2:
            return designerCursor(zd::crSizeNWSE);
        case 3:
        case 4:
            return designerCursor(zd::crSizeNESW);
        case 5:
        case 6:
            return designerCursor(zd::crSizeWE);
        case 7:
        case 8:
            return designerCursor(zd::crSizeNS);
        case 9:
        case 10:
            return QCursor(Qt::CrossCursor);
        default:
            break;
        }
    }
    if (ws.Mode == zd::wmBandEdge || ws.Mode == zd::wmGuide)
        return designerCursor(ws.CursorVerticalSplit() ? zd::crSplitV : zd::crSplitH);
    if (ws.Mode == zd::wmInplaceEdit)
        return designerCursor(zd::crText);
    return QCursor(Qt::ArrowCursor);
}

void TDesignerWorkspace::updateCursor()
{
    const QCursor c = CurrentCursor();
    // Both widgets get the same cursor, so it does not change when the pointer crosses into the
    // margins.
    setCursor(c);
    m_margins->setCursor(c);
}

void TDesignerWorkspace::ShowFieldList()
{
    zd::WorkspaceTools& ws = Engine();
    TzdMemoView* memo = ws.FieldListMemo();
    // Nothing opens when there is no memo or no fields to offer.
    if (!memo)
        return;
    const QStringList fields = ws.FieldListItems();
    if (fields.isEmpty())
        return;
    // An open list is closed first, so only one is open at a time.
    if (m_fieldPopup)
        m_fieldPopup->close();
    constexpr int kListWidth = 140, kListHeight = 162, kBelowTop = 18;
    const long double s = ws.Scale;
    const int right = px((memo->GetAbsLeft() + memo->Width()) * s);
    // The list is right-aligned with the memo's right edge and 18 pixels below its top, clamped so
    // it never starts left of x = 0.
    const int left = std::max(0, right - kListWidth);
    const int top = px(memo->GetAbsTop() * s) + kBelowTop;
    auto* popup = new TzdPopupForm(this);
    popup->setObjectName(QStringLiteral("FieldListPopup"));
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* list = new QListWidget(popup);
    list->setObjectName(QStringLiteral("FieldListBox"));
    list->setFrameShape(QFrame::NoFrame);
    list->setIconSize(QSize(16, 16));
    const QIcon fieldIcon = zd::designerIcon(zd::imgField);
    for (const QString& f : fields) {
        auto* item = new QListWidgetItem(fieldIcon, f, list);
        item->setSizeHint(QSize(kListWidth - 4, 16));
    }
    // The memo's current DataField is preselected only on an exact match.
    const QList<QListWidgetItem*> current = list->findItems(memo->DataField(), Qt::MatchExactly);
    if (!current.isEmpty())
        list->setCurrentItem(current.front());
    layout->addWidget(list);
    // The field name is copied before the popup closes, and the choice goes through guarded, so
    // the workspace repaints after it.
    auto choose = [this, popup](QListWidgetItem* item) {
        if (!item)
            return;
        const QString field = item->text();
        popup->close();
        guarded([&] { Engine().ChooseField(field); });
    };
    // Both a click and activation (Enter or double click) choose; the popup is the connections'
    // context, so they end with it.
    connect(list, &QListWidget::itemClicked, popup, choose);
    connect(list, &QListWidget::itemActivated, popup, choose);
    // Placed in global coordinates because the popup is a separate window.
    popup->setGeometry(QRect(mapToGlobal(QPoint(left, top)), QSize(kListWidth, kListHeight)));
    m_fieldPopup = popup;
    popup->show();
    list->setFocus();
}

void TDesignerWorkspace::mouseDown(QMouseEvent* event)
{
    // An open in-place edit is closed and kept before the press is handled.
    if (Editing())
        EndEdit(true);
    setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    {
        zd::WorkspaceTools& ws = Engine();
        ws.DropFields = DropFields;
        if (event->button() == Qt::LeftButton && ws.ToolMode == zd::tmSelect && !ws.Pressed &&
            ws.OnFieldListButton(p.x(), p.y())) {
            ws.Mode = zd::wmIdle;
            try {
                ShowFieldList();
            } catch (const std::exception& e) {
                // An error here is reported without guarded, so no repaint and no change callback
                // follow.
                plat::Services().MessageBox(QString::fromUtf8(e.what()), workspaceResText(QStringLiteral("mbError")),
                                            plat::MB_OK | plat::MB_ICONERROR);
            }
            return;
        }
    }
    m_pressPos = p;
    // The global position is the reference for hand-tool scrolling in mouseMove.
    m_handPos = event->globalPosition().toPoint();
    zd::WorkspaceTools& ws = Engine();
    // A left press with the text tool sends the matching release to textToolRelease instead of the
    // normal release handling.
    m_textPressed = ws.ToolMode == zd::tmText && event->button() == Qt::LeftButton;
    guarded([&] { ws.MouseDown(buttonOf(event->button()), shiftOf(event), p.x(), p.y()); });
}

void TDesignerWorkspace::mouseMove(QMouseEvent* event)
{
    zd::WorkspaceTools& ws = Engine();
    const QPoint p = event->position().toPoint();
    // While the hand tool is dragged the engine gets no moves; the enclosing scroll area is
    // scrolled instead.
    if (ws.ToolMode == zd::tmHand && ws.Pressed) {
        if (QScrollArea* area = scrollAreaOf(this)) {
            const QPoint g = event->globalPosition().toPoint();
            // Global positions are used because scrolling moves the workspace, which would shift
            // local coordinates. Example: moving the pointer 10 pixels right lowers the horizontal
            // scroll value by 10, so the page follows the pointer.
            const QPoint d = g - m_handPos;
            area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() - d.x());
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() - d.y());
            m_handPos = g;
        }
        return;
    }
    ws.DropFields = DropFields;
    guarded([&] { ws.MouseMove(p.x(), p.y(), shiftOf(event)); });
    // With nothing selected and no button held, the pointer position is reported in unscaled
    // units, with a size of 0 x 0.
    if (OnBounds && !ws.Pressed && ws.SelectedCount() == 0)
        OnBounds(p.x() / ws.Scale, p.y() / ws.Scale, 0, 0);
}

void TDesignerWorkspace::mouseUp(QMouseEvent* event)
{
    zd::WorkspaceTools& ws = Engine();
    const QPoint p = event->position().toPoint();
    // Read before MouseUp, since the release can change the mode.
    const bool inplaceClick = ws.Mode == zd::wmInplaceEdit;
    // The text tool's release is handled on its own and opens no context menu.
    if (m_textPressed) {
        m_textPressed = false;
        textToolRelease(event);
        return;
    }
    guarded([&] {
        ws.MouseUp(buttonOf(event->button()), shiftOf(event), p.x(), p.y());
        // A release in in-place edit mode with exactly one memo selected opens the editor on it.
        if (inplaceClick && ws.SelectedCount() == 1)
            if (auto* memo = dynamic_cast<TzdMemoView*>(m_model.Selection.front()))
                BeginEdit(memo);
    });
    // The zoom tool's right click zooms out; it opens no menu.
    if (event->button() == Qt::RightButton && contextMenuPolicy() == Qt::CustomContextMenu &&
        ws.ToolMode != zd::tmZoom)
        emit customContextMenuRequested(p);
}

bool TDesignerWorkspace::event(QEvent* event)
{
    // A right click opens the menu on its release (above), after the
    // workspace has handled it; a menu opened at the press would take the
    // release away from the workspace. The menu key still opens it.
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse) {
        // Accepting the mouse-reason event stops Qt from opening the menu at the press; only the
        // keyboard reason reaches QWidget::event.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// The text tool: a dragged rectangle inserts a memo, a click edits the memo
// under it, both in place.
void TDesignerWorkspace::textToolRelease(QMouseEvent* event)
{
    zd::WorkspaceTools& ws = Engine();
    // Copied before MouseUp, which may change the engine's rubber band.
    const TzdExtRect band = ws.RubberBand;
    const QPoint p = event->position().toPoint();
    guarded([&] {
        ws.MouseUp(buttonOf(event->button()), shiftOf(event), p.x(), p.y());
        const long double s = ws.Scale;
        long double l = std::min(band.Left, band.Right), t = std::min(band.Top, band.Bottom);
        long double w = std::fabs(band.Right - band.Left), h = std::fabs(band.Bottom - band.Top);
        TzdMemoView* memo = nullptr;
        // A drag of at least 5 x 5 pixels inserts a memo; its pixel rectangle is divided by the
        // scale and rounded with zdRound8. Example: a 100 x 40 drag at scale 2 gives a 50 x 20
        // memo before rounding.
        if (w >= 5 && h >= 5) {
            const plat::TClass* cls = TzdMemoView::StaticClass();
            if (TzdComponent* c = m_model.InsertObject(cls, 0, {zdRound8(l / s), zdRound8(t / s),
                                                                 zdRound8(w / s), zdRound8(h / s)}))
                memo = dynamic_cast<TzdMemoView*>(c);
            // Bands are rearranged after the insertion, since the new memo may change them.
            ws.ArrangeBands(true);
        } else {
            // For a click, every memo hit at the point is checked with no break, so the last hit
            // in PageObjects wins.
            for (TzdComponent* c : m_model.PageObjects)
                if (auto* m = dynamic_cast<TzdMemoView*>(c); m && ws.Hits(m, p.x() / s, p.y() / s))
                    memo = m;
        }
        if (memo) {
            // The memo becomes the only selection and the engine is told, so the handles and the
            // views match before editing begins.
            m_model.SetSelection({memo});
            ws.NotifySelectionChanged();
            BeginEdit(memo);
        }
    });
}

void TDesignerWorkspace::mousePressEvent(QMouseEvent* event) { mouseDown(event); }
void TDesignerWorkspace::mouseMoveEvent(QMouseEvent* event) { mouseMove(event); }
void TDesignerWorkspace::mouseReleaseEvent(QMouseEvent* event) { mouseUp(event); }

void TDesignerWorkspace::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Double clicks count only with the select tool.
    if (Engine().ToolMode != zd::tmSelect)
        return;
    const QPoint p = event->position().toPoint();
    // The double click stands for the second press of the pair, which the
    // workspace swallows.
    guarded([&] {
        // DoubleClick comes before the replayed press, so the engine sees the press as the second
        // click of the pair.
        Engine().DoubleClick();
        Engine().MouseDown(buttonOf(event->button()), shiftOf(event), p.x(), p.y());
    });
}

void TDesignerWorkspace::keyPressEvent(QKeyEvent* event)
{
    // Keys with no virtual-key code go to QWidget's handling and never reach the engine.
    const int key = plat::VirtualKeyOf(*event);
    if (!key) {
        QWidget::keyPressEvent(event);
        return;
    }
    guarded([&] { Engine().KeyDown(key, plat::ShiftStateFromQt(event->modifiers())); });
}

void TDesignerWorkspace::keyReleaseEvent(QKeyEvent* event)
{
    const int key = plat::VirtualKeyOf(*event);
    // Releases with no virtual-key code are dropped.
    if (key)
        guarded([&] { Engine().KeyUp(key, plat::ShiftStateFromQt(event->modifiers())); });
}

void TDesignerWorkspace::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl+wheel zooms one step in or out, whatever the size of the delta.
        guarded([&] { m_model.WheelZoom(event->angleDelta().y() > 0 ? 1 : -1); });
        // The page is laid out again at the panel's current origin, because the zoom changes the
        // paper and workspace sizes; this happens even when the zoom step threw.
        LayoutPage(m_margins->pos());
        event->accept();
        return;
    }
    if (QScrollArea* area = scrollAreaOf(this)) {
        QScrollBar* bar = area->verticalScrollBar();
        // Without Ctrl, each wheel event scrolls 16 pixels, whatever the size of the delta.
        bar->setValue(bar->value() + (event->angleDelta().y() > 0 ? -16 : 16));
        event->accept();
    }
}

void TDesignerWorkspace::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    try {
        // An error from the engine on leaving is swallowed; the workspace is repainted either way,
        // so any hover drawing is redrawn.
        Engine().MouseLeave();
    } catch (const std::exception&) {
    }
    update();
}

// Entering is answered exactly like moving, so the first answer matches later ones.
void TDesignerWorkspace::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TDesignerWorkspace::dragMoveEvent(QDragMoveEvent* event)
{
    if (DragOver(event->source(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDesignerWorkspace::dragLeaveEvent(QDragLeaveEvent*) { DragLeave(); }

void TDesignerWorkspace::dropEvent(QDropEvent* event)
{
    if (DragDrop(event->source(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

bool TDesignerWorkspace::DragOver(QObject* Source, QPoint At)
{
    bool taken = false;
    // A drag is offered only on report pages that have a handler, and the handler decides; if it
    // throws, guarded reports the error and the drag is refused.
    if (OnDragOutside && dynamic_cast<TzdReportPage*>(m_model.CurrentPage))
        guarded([&] { taken = OnDragOutside(Source, At); });
    return taken;
}

bool TDesignerWorkspace::DragDrop(QObject* Source, QPoint At)
{
    bool taken = false;
    // A drop follows the same rule as DragOver: report pages only, decided by the handler, refused
    // on an error.
    if (OnDropOutside && dynamic_cast<TzdReportPage*>(m_model.CurrentPage))
        guarded([&] { taken = OnDropOutside(Source, At); });
    return taken;
}

void TDesignerWorkspace::DragLeave()
{
    // A drag leaving is passed to the engine like the pointer leaving, through guarded.
    guarded([&] { Engine().MouseLeave(); });
}

// ---------------------------------------------------------------- in-place editing

bool TDesignerWorkspace::Editing() const { return m_inplace->isVisible(); }

void TDesignerWorkspace::BeginEdit(TzdMemoView* View)
{
    // A null view does nothing.
    if (!View)
        return;
    const long double s = Engine().Scale;
    QString text = View->Text();
    // Only one trailing line break is removed, CRLF or LF; EndEdit adds it back when writing.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    else if (text.endsWith(u'\n'))
        text.chop(1);
    m_inplace->View = View;
    m_inplace->setPlainText(text);
    // The modified flag is cleared after the text is loaded, so only the user's edits count as
    // changes.
    m_inplace->document()->setModified(false);
    QFont f(View->Font()->Name());
    // The font's pixel size is the memo font's height, taken as absolute, times the scale, and at
    // least 1.
    f.setPixelSize(std::max(1, px(std::abs(View->Font()->Height()) * s)));
    m_inplace->setFont(f);
    QPalette pal = m_inplace->palette();
    const plat::TColor color = View->Color();
    // A memo with colour clNone is edited on white.
    pal.setColor(QPalette::Base, color == plat::clNone ? QColor(Qt::white) : plat::ToQColor(color));
    m_inplace->setPalette(pal);
    // Placed over the memo's scaled bounds plus one pixel each way.
    m_inplace->setGeometry(px(View->GetAbsLeft() * s), px(View->GetAbsTop() * s), px(View->Width() * s) + 1,
                           px(View->Height() * s) + 1);
    // EndEdit compares against this size to find out whether the editor grew.
    m_inplace->StartSize = m_inplace->size();
    m_inplace->show();
    m_inplace->setFocus();
    // The whole text is selected, so typing at once replaces it.
    m_inplace->selectAll();
}

void TDesignerWorkspace::EndEdit(bool Keep)
{
    // Does nothing when no edit is open, so calling it twice is harmless.
    if (!Editing())
        return;
    TzdMemoView* view = m_inplace->View;
    // The view is cleared and the editor hidden before anything is written back; the focus-out
    // from hiding then sees a hidden editor and does not call EndEdit again.
    m_inplace->View = nullptr;
    // Hidden first: the focus change that follows must not end it again.
    m_inplace->hide();
    bool changed = false;
    if (Keep && view) {
        const long double s = Engine().Scale;
        // The text is written only when the user changed it. Example: "A\nB\n" is shown as "A\nB";
        // adding an empty last line gives "A\nB\n", which goes back as "A\nB\n\n".
        if (m_inplace->document()->isModified()) {
            // The editor shows the text without the break that ends its last
            // line: it goes back with it, so an empty last line stays.
            QString text = m_inplace->toPlainText();
            // Empty text is written as empty, with no line break added.
            if (!text.isEmpty())
                text += u'\n';
            view->SetText(text);
            changed = true;
        }
        if (m_inplace->width() != m_inplace->StartSize.width()) {
            // A grown editor resizes the memo to its pixel size plus 5, divided by the scale.
            // Example: a width of 121 at scale 2 gives (121 + 5) / 2 = 63 units.
            view->SetWidth((m_inplace->width() + 5) / s);
            changed = true;
        }
        if (m_inplace->height() != m_inplace->StartSize.height()) {
            view->SetHeight((m_inplace->height() + 5) / s);
            changed = true;
        }
    }
    if (changed) {
        // The change is marked pending and reported once, even when text, width and height all
        // changed.
        Engine().PendingChange = true;
        guarded([&] { Engine().NotifyModified(); });
    }
    update();
    // Focus goes back to the workspace, so keys reach the engine again.
    setFocus();
}
