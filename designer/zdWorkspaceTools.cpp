/*
 * Extends the workspace engine with the designer's tools: page guides that are hovered, dragged,
 * dropped from a ruler and deleted by dragging them off the view; hand scrolling; zoom by click or
 * rubber band; the text rubber band; the format painter; a field drop-down on memos of data bands;
 * and pasted objects that follow the pointer until a click puts them down. Each mouse and key
 * handler first deals with its own tool or mode and otherwise passes the event on to the engine. A
 * press copies the object list into m_snapshot, which alignmentLines reads during the drag and
 * which the release clears. The SnapDelta override pulls the pending step onto guides and records
 * the alignment lines for the objects being moved, sized or placed.
 */
#include "zdWorkspaceTools.h"

#include "StringList.h"
#include "zdClass_band.h"
#include "zdDataDrop.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdUtils.h"
#include "zdXMLSerializer.h"

#include <algorithm>
#include <cmath>

namespace zd {

namespace {

// Page-unit distance within which a moving edge is pulled onto a guide; hovering a guide uses the
// smaller kGuideHover.
constexpr long double kGuideSnap = 6;
constexpr long double kGuideHover = 5;
// Two edges closer than this count as aligned, so only edges that are equal up to rounding draw a
// line.
constexpr long double kEdgeMatch = 0.001L;

// Guides are stored as text. An entry that fails to parse gives -1e10, which is never within hover
// or snap distance of a pointer.
long double guideValue(zd::TStringList* List, int Index)
{
    try {
        return zdParseFloat(List->Strings(Index));
    } catch (const std::exception&) {
        return -1e10L;
    }
}

// Truncates toward zero to a multiple of step: 13 with step 8 gives 8 and -13 gives -8. A step of
// zero or less leaves the value unchanged.
long double truncToStep(long double v, long double step) { return step > 0 ? std::trunc(v / step) * step : v; }

// The field drop-down's button: 16 x 16 pixels at the memo's top-right.
constexpr int kFieldButtonSize = 16;
constexpr long double kFieldHoverRightSlack = 4;

// Null for a null memo or for a memo whose parent is not a data band.
TzdDataSet* bandDataSet(TzdComponent* Memo)
{
    auto* band = Memo ? dynamic_cast<TzdDataBand*>(Memo->Parent()) : nullptr;
    return band ? band->DataSet() : nullptr;
}

} // namespace

// While a guide is hovered or dragged, the answer is the opposite of that guide's direction.
// Otherwise it is true unless the first selected object is a band that reports Vertical.
bool WorkspaceTools::CursorVerticalSplit() const
{
    if (Mode == wmGuide)
        return !m_guideVertical;
    auto* band = m_selection.empty() ? nullptr : dynamic_cast<TzdBand*>(m_selection.front());
    return !band || !band->Vertical();
}

// ---------------------------------------------------------------- field drop-down

TzdMemoView* WorkspaceTools::FieldListMemo() const
{
    if (!m_fieldListMemo || !DropFields)
        return nullptr;
    // The remembered memo is checked by pointer against the current object list before it is used,
    // so a memo that has since left the list yields null.
    const auto it = std::find(m_objects.begin(), m_objects.end(), m_fieldListMemo);
    return it == m_objects.end() ? nullptr : dynamic_cast<TzdMemoView*>(*it);
}

void WorkspaceTools::FieldListButton(int& X, int& Y) const
{
    X = Y = 0;
    if (TzdMemoView* memo = FieldListMemo()) {
        // Pixel corner of the button. For example, a memo at absolute left 100 with width 50 at
        // Scale 2 gives X = 300 - 16 = 284, and Y is 2 pixels below the memo's top.
        X = int(std::nearbyint((memo->GetAbsLeft() + memo->Width()) * Scale)) - kFieldButtonSize;
        Y = int(std::nearbyint(memo->GetAbsTop() * Scale)) + 2;
    }
}

bool WorkspaceTools::OnFieldListButton(int X, int Y) const
{
    TzdMemoView* memo = FieldListMemo();
    // No button while an insertion is pending. A scale of zero or less is refused before the
    // pointer is divided by it.
    if (!memo || InsertionState != 0 || Scale <= 0)
        return false;
    const long double x = X / Scale, y = Y / Scale;
    const long double right = memo->GetAbsLeft() + memo->Width(), top = memo->GetAbsTop();
    return x >= right - kFieldButtonSize && x <= right && y >= top && y <= top + kFieldButtonSize;
}

QStringList WorkspaceTools::FieldListItems() const { return fieldListOf(bandDataSet(FieldListMemo())); }

void WorkspaceTools::ChooseField(const QString& Field)
{
    TzdMemoView* memo = FieldListMemo();
    TzdDataSet* ds = bandDataSet(memo);
    // Nothing happens without a memo, a data-band dataset or a field name. Otherwise the memo is
    // bound to the band's dataset and that field, and the change is reported.
    if (!memo || !ds || Field.isEmpty())
        return;
    memo->SetDataSet(ds);
    memo->SetDataField(Field);
    PendingChange = true;
    NotifyModified();
}

void WorkspaceTools::DeleteSelected()
{
    // The hovered memo may be among the deleted objects, so it is forgotten first.
    m_fieldListMemo = nullptr;
    // Pasted objects deleted before they were put down take the move along.
    if (PasteFollow) {
        PasteFollow = false;
        Pressed = false;
        Mode = wmIdle;
    }
    WorkspaceEngine::DeleteSelected();
}

// The topmost memo under the pointer on a data band whose dataset has
// fields; a dataset that fails to list them offers none.
void WorkspaceTools::updateFieldListMemo(long double X, long double Y)
{
    TzdComponent* found = nullptr;
    if (DropFields)
        for (auto it = m_objects.rbegin(); it != m_objects.rend() && !found; ++it) {
            auto* memo = dynamic_cast<TzdMemoView*>(*it);
            if (!memo)
                continue;
            const long double l = memo->GetAbsLeft(), t = memo->GetAbsTop();
            if (X < l || X > l + memo->Width() - kFieldHoverRightSlack || Y < t || Y > t + memo->Height())
                continue;
            if (!fieldListOf(bandDataSet(memo)).isEmpty())
                found = memo;
        }
    m_fieldListMemo = found;
}

bool WorkspaceTools::GuideAt(long double X, long double Y, bool& Vertical, int& Index) const
{
    auto* page = dynamic_cast<TzdReportPage*>(Page);
    if (!page || !ShowGuides)
        return false;
    // Horizontal guides are scanned first and then vertical ones, and the last match wins. A
    // vertical guide near X therefore beats a horizontal guide near Y.
    bool found = false;
    for (int i = 0; i < page->HGuides()->Count(); ++i)
        if (std::fabs(Y - guideValue(page->HGuides(), i)) < kGuideHover) {
            Vertical = false;
            Index = i;
            found = true;
        }
    for (int i = 0; i < page->VGuides()->Count(); ++i)
        if (std::fabs(X - guideValue(page->VGuides(), i)) < kGuideHover) {
            Vertical = true;
            Index = i;
            found = true;
        }
    return found;
}

void WorkspaceTools::MouseMove(int X, int Y, plat::TShiftState Shift)
{
    if (Locked())
        return;
    // The pointer in page units.
    const long double px = X / Scale, py = Y / Scale;
    if (Pressed && Mode == wmGuide) {
        auto* page = dynamic_cast<TzdReportPage*>(Page);
        if (!page || m_guideIndex < 0)
            return;
        // The guide moves along its own axis by the distance from the last anchor. With grid
        // alignment, a step shorter than one grid cell is held back, because the anchor stays put
        // and the distance keeps growing. A longer step is truncated: with grid 8 and a step of
        // 19, the guide moves 16 and the remaining 3 carry over to the next move.
        long double step = m_guideVertical ? px - m_lastX : py - m_lastY;
        const long double grid = m_guideVertical ? GridStepX : GridStepY;
        if (GridAlign) {
            if (std::fabs(step) < grid)
                return;
            step = truncToStep(step, grid);
        }
        if (step == 0)
            return;
        zd::TStringList* list = m_guideVertical ? page->VGuides() : page->HGuides();
        // The guide's new value goes back into its list as rounded text.
        list->SetStrings(m_guideIndex, floatText(zdRound8(guideValue(list, m_guideIndex) + step)));
        (m_guideVertical ? m_lastX : m_lastY) += step;
        PendingChange = true;
        return;
    }
    // The hand tool scrolls while pressed, and a drag with the format painter does nothing until
    // the release.
    if (Pressed && ToolMode == tmHand) {
        handMove(X, Y);
        return;
    }
    if (Pressed && ToolMode == tmFormatPainter)
        return;
    WorkspaceEngine::MouseMove(X, Y, Shift);
    // Only when idle, unpressed and not inserting does hovering switch between wmGuide and wmIdle.
    // The field drop-down memo is tracked only with the select tool.
    if (!Pressed && InsertionState == 0 && (Mode == wmIdle || Mode == wmGuide)) {
        bool vertical = false;
        int index = -1;
        if (GuideAt(px, py, vertical, index)) {
            Mode = wmGuide;
            m_guideVertical = vertical;
            m_guideIndex = index;
        } else if (Mode == wmGuide) {
            Mode = wmIdle;
        }
        if (Mode == wmIdle && ToolMode == tmSelect)
            updateFieldListMemo(px, py);
    }
}

void WorkspaceTools::MouseDown(plat::TMouseButton Button, plat::TShiftState Shift, int X, int Y)
{
    // The click that puts pasted objects down only ends with its release.
    if (Locked() || PasteFollow)
        return;
    // Taken at every press so that alignmentLines compares against the objects as they stood when
    // the drag began.
    m_snapshot = m_objects;
    // A press on a hovered guide starts the guide drag, anchored at the pointer in page units.
    if (Mode == wmGuide) {
        Pressed = true;
        m_lastX = X / Scale;
        m_lastY = Y / Scale;
        return;
    }
    if (ToolMode == tmHand || ToolMode == tmFormatPainter) {
        m_toolPressed = true;
        Pressed = true;
        // The workspace moves under the pointer as it scrolls; the screen
        // position is the workspace position less the scroll position.
        m_handPointerX = X - ScrollX;
        m_handPointerY = Y - ScrollY;
        // Scroll position at the press, the base from which handMove measures.
        m_handScrollX = ScrollX;
        m_handScrollY = ScrollY;
        return;
    }
    // The zoom and text tools draw a rubber band in workspace pixels and act on release.
    if (ToolMode == tmZoom || ToolMode == tmText) {
        m_toolPressed = true;
        Pressed = true;
        Mode = wmRubberBand;
        RubberBand = {double(X), double(Y), double(X), double(Y)};
        return;
    }
    WorkspaceEngine::MouseDown(Button, Shift, X, Y);
}

// A left click adds 1 from scale 1 upward and 0.25 below it, so 0.5 becomes 0.75 and 1 becomes 2.
// A right click subtracts 1 from 2 upward and 0.25 above 0.4, so 1.5 becomes 1.25 and 0.65 becomes
// 0.4.
long double WorkspaceTools::ZoomClickScale(long double Scale, bool LeftButton)
{
    if (LeftButton)
        return Scale + (Scale >= 1 ? 1 : 0.25L);
    if (Scale >= 2)
        return Scale - 1;
    // "Above 0.4" with the tolerance of geometry: 0.4 itself stays.
    if (Scale > 0.4L + 1e-4L)
        return Scale - 0.25L;
    return Scale;
}

long double WorkspaceTools::RubberBandScale(const TzdExtRect& Band, long double Scale, int ClientWidth,
                                            int ClientHeight)
{
    // 16 pixels of the client are left out. The axis with the larger band-to-view ratio sets the
    // scale, so the band fits both ways. A view of 816 by 616 gives 800 by 600, and a band of 200
    // by 100 gives ratios 0.25 and 0.167, so the width rules and the result is 4 times Scale.
    // Degenerate sizes keep the scale.
    const long double w = ClientWidth - 16, h = ClientHeight - 16;
    const long double bw = std::fabs(Band.Right - Band.Left), bh = std::fabs(Band.Bottom - Band.Top);
    if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0)
        return Scale;
    return bw / w >= bh / h ? w / bw * Scale : h / bh * Scale;
}

long double WorkspaceTools::ZoomScrollPosition(long double Position, long double OldScale, long double NewScale,
                                               long double MarginMm, long double Offset)
{
    // The pixel position is taken back to page units at the old scale, shifted by the margin times
    // zd01cm, brought to the new scale, and then the offset is subtracted.
    return (Position / OldScale + MarginMm * zd01cm) * NewScale - Offset;
}

void WorkspaceTools::scrollTo(long double X, long double Y)
{
    // Positions are rounded and clamped at zero only; the upper limit is not applied here.
    ScrollX = std::max(0, int(std::nearbyint(X)));
    ScrollY = std::max(0, int(std::nearbyint(Y)));
    if (OnScroll)
        OnScroll(ScrollX, ScrollY);
}

// Content follows the pointer. An axis at its end takes the pointer as its
// new reference, so that moving back scrolls at once.
void WorkspaceTools::handMove(int X, int Y)
{
    // Pointer in screen terms. The new scroll is the scroll at the press less the pointer's
    // travel, clamped to the range. With a start scroll of 100 and the pointer 30 pixels further
    // right, the scroll becomes 70.
    const int px = X - ScrollX, py = Y - ScrollY;
    const int oldX = ScrollX, oldY = ScrollY;
    const int x = std::clamp(m_handScrollX - (px - m_handPointerX), 0, std::max(0, ScrollMaxX));
    const int y = std::clamp(m_handScrollY - (py - m_handPointerY), 0, std::max(0, ScrollMaxY));
    if (x == oldX) {
        m_handPointerX = px;
        m_handScrollX = oldX;
    }
    if (y == oldY) {
        m_handPointerY = py;
        m_handScrollY = oldY;
    }
    if (x == oldX && y == oldY)
        return;
    ScrollX = x;
    ScrollY = y;
    if (OnScroll)
        OnScroll(ScrollX, ScrollY);
}

void WorkspaceTools::zoomRelease(plat::TMouseButton Button)
{
    if (!OnZoom)
        return;
    // Normalised so that a band dragged up or to the left works like any other.
    TzdExtRect band = RubberBand;
    if (band.Left > band.Right)
        std::swap(band.Left, band.Right);
    if (band.Top > band.Bottom)
        std::swap(band.Top, band.Bottom);
    auto* page = dynamic_cast<TzdReportPage*>(Page);
    const long double left = page ? page->LeftMargin : 0, top = page ? page->TopMargin : 0;
    const long double oldScale = Scale;
    // A band of a few pixels either way is a click, not an area: zooming a
    // sliver to the view's size would only hit the largest zoom.
    if (band.Right - band.Left > 5 && band.Bottom - band.Top > 5) {
        // The scroll that follows uses Scale as it stands after OnZoom. It puts the band's
        // top-left corner at the view's corner.
        OnZoom(RubberBandScale(band, oldScale, ScrollClientWidth, ScrollClientHeight));
        scrollTo(ZoomScrollPosition(band.Left, oldScale, Scale, left, 0),
                 ZoomScrollPosition(band.Top, oldScale, Scale, top, 0));
        return;
    }
    const long double scale = ZoomClickScale(oldScale, Button == plat::mbLeft);
    if (scale == oldScale)
        return;
    OnZoom(scale);
    // For a click, the offset of half the view puts the clicked point in the middle of the view.
    scrollTo(ZoomScrollPosition(band.Left, oldScale, Scale, left, ScrollClientWidth / 2.0L),
             ZoomScrollPosition(band.Top, oldScale, Scale, top, ScrollClientHeight / 2.0L));
}

void WorkspaceTools::formatPainterClick(long double X, long double Y)
{
    if (m_selection.empty())
        return;
    // The source is the first selected object and must be a memo. Colour, font, frame, brush and
    // both alignments are copied to the topmost memo under the pointer that is neither the source
    // nor marked rfDontModify. At most one target changes per click.
    auto* source = dynamic_cast<TzdMemoView*>(m_selection.front());
    if (!source)
        return;
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        auto* target = dynamic_cast<TzdMemoView*>(*it);
        if (!target || target == source || target->Restrictions().contains(rfDontModify) || !Hits(target, X, Y))
            continue;
        target->SetColor(source->Color());
        target->SetFont(source->Font());
        target->Frame()->Assign(source->Frame());
        target->SetBrushStyle(source->BrushStyle());
        target->HAlign = source->HAlign;
        target->VAlign = source->VAlign;
        PendingChange = true;
        return;
    }
}

void WorkspaceTools::MouseUp(plat::TMouseButton Button, plat::TShiftState Shift, int X, int Y)
{
    if (Locked())
        return;
    const long double px = X / Scale, py = Y / Scale;
    // Alignment lines and the snapshot belong to a single drag and are cleared on every release.
    AlignmentLines.clear();
    m_snapshot.clear();
    // The release that puts pasted objects down goes to the engine as a left-button release,
    // whichever button was used.
    if (PasteFollow) {
        PasteFollow = false;
        WorkspaceEngine::MouseUp(plat::mbLeft, Shift, X, Y);
        return;
    }
    if (m_toolPressed) {
        // A tool press ends here. The zoom and format painter tools act on release, while the hand
        // and text tools only reset their state.
        m_toolPressed = false;
        Pressed = false;
        Mode = wmIdle;
        if (ToolMode == tmZoom) {
            zoomRelease(Button);
        } else if (ToolMode == tmFormatPainter) {
            formatPainterClick(px, py);
            NotifyModified();
        }
        return;
    }
    if (Mode == wmGuide && Pressed) {
        if (auto* page = dynamic_cast<TzdReportPage*>(Page); page && m_guideIndex >= 0) {
            zd::TStringList* list = m_guideVertical ? page->VGuides() : page->HGuides();
            const long double v = guideValue(list, m_guideIndex);
            // A guide released less than 3 units from the start of the view, or from the view's
            // far edge converted to page units, is removed. With ClientWidth 800 at Scale 2, a
            // vertical guide beyond 397 is removed.
            const long double limit = (m_guideVertical ? ClientWidth : ClientHeight) / Scale - 3;
            if (v < 3 || v > limit) {
                list->Delete(m_guideIndex);
                PendingChange = true;
            }
        }
        m_guideIndex = -1;
    }
    WorkspaceEngine::MouseUp(Button, Shift, X, Y);
}

void WorkspaceTools::StartPasteFollow()
{
    if (Locked() || SelectedCount() == 0)
        return;
    constexpr int kPressOffset = 20; // the pointer holds the objects this far inside
    const ExtBounds b = SelectionBounds();
    // Any pending insertion is cleared so that the following press is not taken as a placement.
    SetInsertion(nullptr, 0, 0, 0);
    m_snapshot = m_objects;
    startMove(int(std::lround(double(b.Left * Scale))) + kPressOffset,
              int(std::lround(double(b.Top * Scale))) + kPressOffset);
    PasteFollow = true;
    // Put down where they are, the pasted objects are still a change.
    PendingChange = true;
}

void WorkspaceTools::DropPasted()
{
    if (PasteFollow)
        MouseUp(plat::mbLeft, {}, int(std::lround(double(m_lastX * Scale))), int(std::lround(double(m_lastY * Scale))));
}

void WorkspaceTools::KeyDown(int Key, plat::TShiftState Shift)
{
    // A Delete key is dropped when the DeleteAllowed handler refuses it. During paste-follow that
    // check is skipped.
    if (Key == plat::VK_DELETE && !PasteFollow && DeleteAllowed && !DeleteAllowed())
        return;
    // Escape while pasting first clears the pending change, then puts the objects down, and then
    // goes to the engine as Delete, so the pasted selection is removed.
    if (PasteFollow && Key == plat::VK_ESCAPE) {
        PendingChange = false;
        DropPasted();
        Key = plat::VK_DELETE;
    }
    WorkspaceEngine::KeyDown(Key, Shift);
}

void WorkspaceTools::KeyUp(int Key, plat::TShiftState Shift)
{
    // Key releases during paste-follow are ignored.
    if (PasteFollow)
        return;
    WorkspaceEngine::KeyUp(Key, Shift);
}

void WorkspaceTools::DropGuide(bool FromLeftRuler, int X, int Y)
{
    auto* page = dynamic_cast<TzdReportPage*>(Page);
    if (!page || !ShowGuides)
        return;
    // The drop position becomes a guide in page units, truncated to the grid when grid alignment
    // is on. Any insertion state ends.
    long double v = FromLeftRuler ? X / Scale : Y / Scale;
    if (GridAlign)
        v = truncToStep(v, FromLeftRuler ? GridStepX : GridStepY);
    (FromLeftRuler ? page->VGuides() : page->HGuides())->Add(floatText(zdRound8(v)));
    InsertionState = 0;
    PendingChange = true;
    NotifyModified();
}

// The first guide within kGuideSnap of the edge's new position replaces the step, so the edge
// lands exactly on it. With edge 100, step 3 and a guide at 107, the distance is 4, so the step
// becomes 7.
void WorkspaceTools::snapToGuides(long double Edge, long double& Step, bool Vertical) const
{
    auto* page = dynamic_cast<TzdReportPage*>(Page);
    if (!page)
        return;
    zd::TStringList* list = Vertical ? page->VGuides() : page->HGuides();
    for (int i = 0; i < list->Count(); ++i) {
        const long double g = guideValue(list, i);
        if (std::fabs(Edge + Step - g) < kGuideSnap) {
            Step = g - Edge;
            return;
        }
    }
}

void WorkspaceTools::alignmentLines(TzdComponent* Moving, long double X, long double Y, long double Right,
                                    long double Bottom)
{
    // For every other report component in the snapshot, each moving vertical edge that matches one
    // of its vertical edges adds a line from that object's top down to Y. Each matching horizontal
    // edge adds a line from X across to that object's left.
    for (TzdComponent* o : m_snapshot) {
        if (o == Moving || o == Page || !dynamic_cast<TzdReportComponent*>(o))
            continue;
        const long double l = o->GetAbsLeft(), t = o->GetAbsTop();
        const long double r = l + o->Width(), b = t + o->Height();
        for (long double x : {X, Right})
            if (std::fabs(x - l) < kEdgeMatch || std::fabs(x - r) < kEdgeMatch)
                AlignmentLines.push_back({x, t, x, Y});
        for (long double y : {Y, Bottom})
            if (std::fabs(y - t) < kEdgeMatch || std::fabs(y - b) < kEdgeMatch)
                AlignmentLines.push_back({X, y, l, y});
    }
}

void WorkspaceTools::SnapDelta(long double& DX, long double& DY, bool&)
{
    if (!ShowGuides)
        return;
    AlignmentLines.clear();
    // A band-edge drag snaps only the band's bottom.
    if (Mode == wmBandEdge && Pressed && !m_selection.empty()) {
        TzdComponent* band = m_selection.front();
        snapToGuides(band->GetAbsTop() + band->Height(), DY, false);
        return;
    }
    // A placement snaps its left and top edges, and also its right and bottom while not pressed. A
    // later snap can override an earlier one, because each works on the step as already adjusted.
    if (Mode == wmPlace || Mode == wmPlaceLine) {
        const ExtBounds& b = Insertion.Bounds;
        snapToGuides(b.Left, DX, true);
        snapToGuides(b.Top, DY, false);
        if (!Pressed) {
            snapToGuides(b.Left + b.Width, DX, true);
            snapToGuides(b.Top + b.Height, DY, false);
        }
        alignmentLines(nullptr, b.Left + DX, b.Top + DY, b.Left + b.Width + DX, b.Top + b.Height + DY);
        return;
    }
    if (!Pressed)
        return;
    if (Mode == wmMove) {
        // Every selected object snaps all its edges against the same step, so the snap found last
        // among them decides.
        for (TzdComponent* c : m_selection) {
            const long double l = c->GetAbsLeft(), t = c->GetAbsTop();
            snapToGuides(l, DX, true);
            snapToGuides(t, DY, false);
            snapToGuides(c->Top(), DY, false);
            snapToGuides(l + c->Width(), DX, true);
            snapToGuides(t + c->Height(), DY, false);
            alignmentLines(c, l + DX, t + DY, l + c->Width() + DX, t + c->Height() + DY);
        }
    } else if (Mode == wmSize && !m_selection.empty()) {
        TzdComponent* c = m_selection.front();
        const long double l = c->GetAbsLeft(), t = c->GetAbsTop();
        const long double r = l + c->Width(), b = t + c->Height();
        const int h = Handle;
        // Handles 1, 4 and 6 move the left edge; 1, 3 and 7 the top; 2, 3 and 5 the right; 2, 4
        // and 8 the bottom. Only the edges a handle moves are snapped.
        if (h == 1 || h == 4 || h == 6)
            snapToGuides(l, DX, true);
        if (h == 1 || h == 3 || h == 7)
            snapToGuides(t, DY, false);
        if (h == 2 || h == 3 || h == 5)
            snapToGuides(r, DX, true);
        if (h == 2 || h == 4 || h == 8)
            snapToGuides(b, DY, false);
        alignmentLines(c, l, t, r + DX, b + DY);
    }
}

} // namespace zd
