/*
 * Turns mouse and keyboard input on a report design surface into edits: selecting, moving,
 * resizing, scaling groups, placing new objects and deleting. It also keeps horizontal bands
 * stacked and each view parented to the band it lies in. The engine edits two vectors owned by the
 * caller, the object list and the selection, in place. MouseDown picks a Mode, mostly through
 * hover hit tests, and MouseMove feeds quantised steps to the handler for that Mode through
 * dragStep. MouseUp rounds the result, restacks the bands through ArrangeBands and reports back.
 * Edits only set PendingChange, and NotifyModified turns that into a single OnModify call; once
 * Lock is called, the press, move, release and key handlers ignore input.
 */
#include "zdWorkspaceEngine.h"

#include "Exceptions.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdClass_shape.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace zd {

namespace {

// Slack for position comparisons, so a rounding error cannot push an object just outside a band or
// its parent's range.
constexpr long double kTolerance = 1e-4L;
// Far distance used to seed min/max bounds and best scores, and to stretch a rectangle into a
// search strip.
constexpr long double kFar = 1e10L;
// Section gaps of the band stack by grid kind.
constexpr long double kSectionGap[] = {40, 37.7953L, 38.4L, 0, 17};

TzdBand* asBand(TzdComponent* Obj) { return dynamic_cast<TzdBand*>(Obj); }
// Only horizontal bands take part in the stacking done by ArrangeBands.
bool isHorizontalBand(TzdComponent* Obj)
{
    auto* b = asBand(Obj);
    return b && !b->Vertical();
}
bool isLine(TzdComponent* Obj) { return dynamic_cast<TzdCustomLineView*>(Obj) != nullptr; }
bool isDiagonal(TzdComponent* Obj)
{
    auto* l = dynamic_cast<TzdCustomLineView*>(Obj);
    return l && l->Diagonal;
}
// The page or report itself never counts as a selected object.
bool isPageOrReport(TzdComponent* Obj)
{
    return dynamic_cast<TzdPage*>(Obj) || dynamic_cast<TzdReport*>(Obj);
}

// Right and Bottom come from the signed width and height, so a negative extent gives Right < Left;
// normalised swaps such edges back.
TzdExtRect absRect(TzdComponent* Obj)
{
    const long double l = Obj->GetAbsLeft();
    const long double t = Obj->GetAbsTop();
    return {l, t, l + Obj->Width(), t + Obj->Height()};
}

TzdExtRect normalised(TzdExtRect r)
{
    if (r.Right < r.Left)
        std::swap(r.Left, r.Right);
    if (r.Bottom < r.Top)
        std::swap(r.Top, r.Bottom);
    return r;
}

// Truncates toward zero to a whole number of steps: v 13, step 5 gives 10, and v -13 gives -10. A
// step of zero or less returns v unchanged.
long double truncSteps(long double v, long double step)
{
    return step > 0 ? std::trunc(v / step) * step : v;
}

// Edges count as inclusive, so rectangles that only touch still overlap.
bool overlaps(const TzdExtRect& a, const TzdExtRect& b)
{
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// Objects restricted from moving or sizing stay put while the band layout
// re-parents them.
struct LiftedRestrictions {
    TzdComponent* obj;
    TzdRestrictions saved;
    // Clears the restrictions so the re-parenting and SetTop calls are not blocked. The destructor
    // puts the saved set back when the scope ends, including during exception unwinding.
    explicit LiftedRestrictions(TzdComponent* o) : obj(o), saved(o->Restrictions()) { o->SetRestrictions({}); }
    ~LiftedRestrictions() { obj->SetRestrictions(saved); }
};

// Writes the sort key into key and returns the section: 0 for top bands, 2 for bottom bands and 1
// for the rest. Fixed keys put header bands first and footer bands last. Any other band sorts by
// its absolute Top, so a band at Top 120 gets key 120 and lands between a column header (0.02) and
// a column footer (99999).
int bandSortRank(TzdBand* band, bool titleBeforeHeader, long double& key)
{
    const QString cls = band->ClassName();
    if (cls == u"TzdPageHeader")
        key = titleBeforeHeader ? 0.01L : 0;
    else if (cls == u"TzdReportTitle")
        key = titleBeforeHeader ? 0 : 0.01L;
    else if (cls == u"TzdColumnHeader")
        key = 0.02L;
    else if (cls == u"TzdColumnFooter")
        key = 99999;
    else if (cls == u"TzdReportSummary")
        key = 100000;
    else if (cls == u"TzdPageFooter")
        key = 100001;
    else
        key = std::fabs(band->Top());
    if (cls == u"TzdPageHeader" || cls == u"TzdReportTitle" || cls == u"TzdColumnHeader")
        return 0; // top
    if (cls == u"TzdPageFooter" || cls == u"TzdReportSummary" || cls == u"TzdColumnFooter")
        return 2; // bottom
    return 1;
}

} // namespace

// Only references are stored, so both vectors must outlive the engine.
WorkspaceEngine::WorkspaceEngine(std::vector<TzdComponent*>& Objects, std::vector<TzdComponent*>& Selection)
    : m_objects(Objects)
    , m_selection(Selection)
{
}

WorkspaceEngine::~WorkspaceEngine() = default;

// Re-applies the caption setting so the caption height follows the new grid kind.
void WorkspaceEngine::SetGridKind(int Value)
{
    m_gridKind = Value;
    SetShowBandCaptions(m_showBandCaptions);
}

// Band tops include the caption height, so a change re-stacks the bands whenever a page is set.
void WorkspaceEngine::SetShowBandCaptions(bool Value)
{
    m_showBandCaptions = Value;
    if (!Value)
        m_bandCaptionHeight = 0;
    else if (m_gridKind == gkCentimetres)
        m_bandCaptionHeight = 5 * 3.77953L;
    else if (m_gridKind == gkInches)
        m_bandCaptionHeight = 2 * 9.6L;
    else if (m_gridKind == gkChars)
        m_bandCaptionHeight = 17;
    else
        m_bandCaptionHeight = 16;
    if (Page)
        ArrangeBands(true);
}

// Also cancels any armed insertion and drops any gesture in progress.
void WorkspaceEngine::Lock()
{
    m_locked = true;
    SetInsertion(nullptr, 0, 0, 0);
    Mode = wmIdle;
    Pressed = false;
}

// ---------------------------------------------------------------- selection geometry

bool WorkspaceEngine::isEmptySelection() const { return SelectedCount() == 0; }

// A lone page or report is what setSelection leaves when nothing is chosen, so it counts as an
// empty selection.
int WorkspaceEngine::SelectedCount() const
{
    if (m_selection.size() == 1 && isPageOrReport(m_selection.front()))
        return 0;
    return static_cast<int>(m_selection.size());
}

bool WorkspaceEngine::isSelected(TzdComponent* Obj) const
{
    return std::find(m_selection.begin(), m_selection.end(), Obj) != m_selection.end();
}

// An empty list becomes the page alone when a page is set.
void WorkspaceEngine::setSelection(std::vector<TzdComponent*> Objects)
{
    if (Objects.empty() && Page)
        Objects.push_back(Page);
    m_selection = std::move(Objects);
}

// One object reports its own Left/Top, which are relative to its parent. Several objects report
// the union of their absolute rectangles. For example, (10,10)-(30,20) and (40,5)-(60,15) give
// Left 10, Top 5, Width 50, Height 15.
ExtBounds WorkspaceEngine::SelectionBounds() const
{
    if (m_selection.empty())
        return {};
    if (m_selection.size() == 1) {
        TzdComponent* c = m_selection.front();
        return {c->Left(), c->Top(), c->Width(), c->Height()};
    }
    TzdExtRect r{kFar, kFar, -kFar, -kFar};
    for (TzdComponent* c : m_selection) {
        const TzdExtRect a = absRect(c);
        r.Left = std::min(r.Left, a.Left);
        r.Top = std::min(r.Top, a.Top);
        r.Right = std::max(r.Right, a.Right);
        r.Bottom = std::max(r.Bottom, a.Bottom);
    }
    return {r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top};
}

// Picks the largest absolute Right and breaks ties by the larger Bottom; returns null for an empty
// selection. Its corner serves as the grip for group scaling.
TzdComponent* WorkspaceEngine::BottomRightObject() const
{
    TzdComponent* best = nullptr;
    TzdExtRect bestRect{};
    for (TzdComponent* c : m_selection) {
        const TzdExtRect r = absRect(c);
        if (!best || r.Right > bestRect.Right || (r.Right == bestRect.Right && r.Bottom > bestRect.Bottom)) {
            best = c;
            bestRect = r;
        }
    }
    return best;
}

// A diagonal line is hit when the point is within 5 of its bounding box and less than 5 from the
// line itself. For a line from (0,0) with width 10 and height 10, the point (5,0) lies |10*5 -
// 10*0| / sqrt(200) ≈ 3.5 away, so it hits.
bool WorkspaceEngine::Hits(TzdComponent* Obj, long double X, long double Y) const
{
    TzdExtRect r = normalised(absRect(Obj));
    if (isDiagonal(Obj) && Obj->Width() != 0 && Obj->Height() != 0) {
        if (X < r.Left - 5 || X > r.Right + 5 || Y < r.Top - 5 || Y > r.Bottom + 5)
            return false;
        const long double x0 = Obj->GetAbsLeft(), y0 = Obj->GetAbsTop();
        const long double dx = Obj->Width(), dy = Obj->Height();
        const long double dist = std::fabs(dy * (X - x0) - dx * (Y - y0)) / std::sqrt(dx * dx + dy * dy);
        return dist < 5;
    }
    // Zero-width or zero-height lines are widened by 2 on each side so they can be clicked.
    if (Obj->Width() == 0) {
        r.Left -= 2;
        r.Right += 2;
    }
    if (Obj->Height() == 0) {
        r.Top -= 2;
        r.Bottom += 2;
    }
    // A band's hit area extends over its caption, above it or to the left for vertical bands.
    if (auto* band = asBand(Obj)) {
        if (band->Vertical())
            r.Left -= m_bandCaptionHeight;
        else
            r.Top -= m_bandCaptionHeight;
    }
    return X >= r.Left && X <= r.Right && Y >= r.Top && Y <= r.Bottom;
}

// When a resize flips an extent through zero, the dragged grip becomes its mirror so the drag
// continues on the same corner. Rows are indexed by handle, and the columns cover width negative,
// height negative and both. For example, handle 2 (bottom-right) with a negative width becomes 4
// (bottom-left).
int WorkspaceEngine::RemapHandle(int Handle, bool WidthNegative, bool HeightNegative)
{
    // Per handle: width negative, height negative, both negative.
    static constexpr int kTable[9][3] = {{0, 0, 0}, {3, 4, 2}, {4, 3, 1}, {1, 2, 4}, {2, 1, 3},
                                         {6, 0, 0}, {5, 0, 0}, {0, 8, 0}, {0, 7, 0}};
    // Handles outside 1..8, such as the line-end handles 9 and 10, pass through unchanged, as does
    // any handle when neither extent is negative.
    if (Handle < 1 || Handle > 8 || (!WidthNegative && !HeightNegative))
        return Handle;
    const int column = WidthNegative && HeightNegative ? 2 : (WidthNegative ? 0 : 1);
    return kTable[Handle][column];
}

int WorkspaceEngine::HandleAt(TzdComponent* Obj, long double X, long double Y) const
{
    const long double l = Obj->GetAbsLeft(), t = Obj->GetAbsTop();
    const long double w = Obj->Width(), h = Obj->Height();
    // Row 0 is unused so indices equal handle numbers: 1 top-left, 2 bottom-right, 3 top-right, 4
    // bottom-left, 5 right middle, 6 left middle, 7 top middle, 8 bottom middle.
    const long double points[9][2] = {{0, 0},         {l, t},         {l + w, t + h},
                                      {l + w, t},     {l, t + h},     {l + w, t + h / 2},
                                      {l, t + h / 2}, {l + w / 2, t}, {l + w / 2, t + h}};
    int found = 0;
    for (int i = 1; i <= 8 && !found; ++i)
        if (points[i][0] - 2 <= X && X <= points[i][0] + 3 && points[i][1] - 2 <= Y && Y <= points[i][1] + 3)
            found = i;
    if (!found || !isLine(Obj))
        return found;
    if (isDiagonal(Obj))
        return found == 1 ? 9 : found == 2 ? 10 : 0;
    if (w == 0)
        return (found == 1 || found == 3) ? 7 : (found == 2 || found == 4) ? 8 : 0;
    if (h == 0)
        return (found == 1 || found == 4) ? 6 : (found == 2 || found == 3) ? 5 : 0;
    return 0;
}

// ---------------------------------------------------------------- notifications

void WorkspaceEngine::NotifySelectionChanged()
{
    // The count is taken before the loop, so only the originally selected objects are scanned.
    // Every object sharing a non-zero group index with one of them is appended once.
    const size_t count = m_selection.size();
    for (size_t i = 0; i < count; ++i) {
        const int group = m_selection[i]->GroupIndex();
        if (group == 0)
            continue;
        for (TzdComponent* c : m_objects)
            if (c->GroupIndex() == group && !isSelected(c))
                m_selection.push_back(c);
    }
    if (OnSelectionChange)
        OnSelectionChange();
}

// The flag is cleared before the callback, so each batch of pending changes fires OnModify at most
// once.
void WorkspaceEngine::NotifyModified()
{
    if (!PendingChange)
        return;
    PendingChange = false;
    if (OnModify)
        OnModify();
}

void WorkspaceEngine::boundsChanged(long double X, long double Y)
{
    if (!OnBoundsChange)
        return;
    // Either way, an empty selection reports the cursor point as a zero-sized box and any other
    // selection reports its bounds.
    if (Pressed || isEmptySelection())
        OnBoundsChange(isEmptySelection() ? ExtBounds{X, Y, 0, 0} : SelectionBounds());
    else
        OnBoundsChange(SelectionBounds());
}

void WorkspaceEngine::GroupSelection()
{
    if (isEmptySelection())
        return;
    // Clearing the selected objects first frees their old group numbers for reuse.
    for (TzdComponent* c : m_selection)
        c->SetGroupIndex(0);
    QSet<int> used;
    if (Page)
        for (TzdComponent* c : Page->AllObjects())
            used.insert(c->GroupIndex());
    // Takes the lowest positive number no object on the page uses: with indices {0,1,3} in use the
    // group gets 2. Without a page it always gets 1.
    int group = 1;
    while (used.contains(group))
        ++group;
    for (TzdComponent* c : m_selection)
        c->SetGroupIndex(group);
    PendingChange = true;
    NotifyModified();
}

void WorkspaceEngine::UngroupSelection()
{
    if (isEmptySelection())
        return;
    for (TzdComponent* c : m_selection)
        c->SetGroupIndex(0);
    PendingChange = true;
    NotifyModified();
}

void WorkspaceEngine::EditSelected()
{
    // Checks the raw size, so a selection holding only the page also opens the editor.
    if (m_selection.size() == 1 && OnEditObject)
        OnEditObject();
}

// A null class disarms insertion. Otherwise place mode is armed and the pending rectangle is
// parked at negative coordinates until MouseMove positions it. Lines start with zero size half a
// grid step out on a character grid or one step out on other grids. Other objects carry the
// default size and sit 1000 steps out.
void WorkspaceEngine::SetInsertion(const plat::TClass* ObjectClass, quint16 Flags, long double Width,
                                   long double Height)
{
    Insertion = {};
    if (!ObjectClass) {
        InsertionState = 0;
        Mode = wmIdle;
        return;
    }
    InsertionState = 1;
    Insertion.ObjectClass = ObjectClass;
    Insertion.Flags = Flags;
    DefaultWidth = Width;
    DefaultHeight = Height;
    const bool line = ObjectClass->InheritsFrom(QStringView(u"TzdCustomLineView"));
    Mode = line ? wmPlaceLine : wmPlace;
    const long double park = line ? (m_gridKind == gkChars ? 0.5L : 1) : 1000;
    Insertion.Bounds = {-park * GridStepX, -park * GridStepY, line ? 0 : Width, line ? 0 : Height};
}

// ---------------------------------------------------------------- deletion

void WorkspaceEngine::DeleteSelected()
{
    if (isEmptySelection())
        return;
    // Objects marked rfDontDelete, and the page or report, are skipped without an error.
    std::vector<TzdComponent*> doomed;
    for (TzdComponent* c : m_selection)
        if (!c->Restrictions().contains(rfDontDelete) && !isPageOrReport(c))
            doomed.push_back(c);
    // Refuse before changing anything: an inherited object cannot go, and
    // a half-done delete would leave the report changed but not marked.
    for (TzdComponent* c : doomed)
        if (c->IsAncestor())
            throw plat::Exception(QStringLiteral("Could not delete ") + c->Name() +
                                  QStringLiteral(", it was introduced in the ancestor report"));
    // An object whose ancestor is deleted too goes with it.
    std::vector<TzdComponent*> roots;
    // Only objects with no doomed ancestor are deleted directly.
    for (TzdComponent* c : doomed) {
        bool underDoomed = false;
        for (TzdComponent* p = c->Parent(); p && !underDoomed; p = p->Parent())
            underDoomed = std::find(doomed.begin(), doomed.end(), p) != doomed.end();
        if (!underDoomed)
            roots.push_back(c);
    }
    // Removing an object from both vectors leaves no pointer to it once it is deleted.
    auto forget = [&](TzdComponent* obj) {
        std::erase(m_objects, obj);
        std::erase(m_selection, obj);
    };
    for (TzdComponent* c : doomed)
        forget(c);
    for (TzdComponent* root : roots) {
        // The descendant list is copied first, and every descendant leaves both vectors before its
        // root is deleted.
        for (TzdComponent* d : std::vector<TzdComponent*>(root->AllObjects()))
            forget(d);
        delete root;
    }
    // Re-applies the remaining selection so an emptied one falls back to the page.
    setSelection(std::vector<TzdComponent*>(m_selection));
    // Restacks because a deleted band leaves a gap.
    ArrangeBands(true);
    PendingChange = true;
    NotifyModified();
    NotifySelectionChanged();
}

// ---------------------------------------------------------------- mouse

bool WorkspaceEngine::QuantiseStep(long double& DX, long double& DY, bool Alt) const
{
    // Alt flips the grid setting. With snapping on, steps under one grid cell on both axes are
    // refused. The caller then keeps its last position, so the remainder builds up: with step 8,
    // DX 13 and DY 3 become 8 and 0, and the 5 left over counts toward the next step.
    if (GridAlign != Alt) {
        if (std::fabs(DX) < GridStepX && std::fabs(DY) < GridStepY)
            return false;
        DX = truncSteps(DX, GridStepX);
        DY = truncSteps(DY, GridStepY);
    }
    return !(DX == 0 && DY == 0);
}

void WorkspaceEngine::SnapDelta(long double&, long double&, bool&) {}

// Works out which gesture the point offers. A grip on a single selected object gives sizing, and
// the bottom-right grip of several gives group scaling. Otherwise, being within 2 of a band's
// bottom edge (right edge for vertical bands) gives band-edge mode, and that band replaces the
// selection. Callers that are only hovering restore the previous selection.
void WorkspaceEngine::hover(long double X, long double Y, plat::TShiftState Shift)
{
    Mode = wmIdle;
    Handle = 0;
    const int count = SelectedCount();
    if (count == 1) {
        Handle = HandleAt(m_selection.front(), X, Y);
        if (Handle)
            Mode = wmSize;
    } else if (count >= 2) {
        TzdComponent* br = BottomRightObject();
        const TzdExtRect r = absRect(br);
        if (r.Right - 2 <= X && X <= r.Right + 3 && r.Bottom - 2 <= Y && Y <= r.Bottom + 3)
            Mode = wmGroupScale;
    }
    if (Mode != wmSize && Mode != wmGroupScale) {
        Mode = wmIdle;
        // The first band in list order whose edge is near wins.
        for (TzdComponent* c : m_objects) {
            auto* band = asBand(c);
            if (!band)
                continue;
            const TzdExtRect r = absRect(c);
            const bool onEdge = band->Vertical() ? std::fabs(X - r.Right) <= 2 && Y >= r.Top && Y <= r.Bottom
                                                 : std::fabs(Y - r.Bottom) <= 2 && X >= r.Left && X <= r.Right;
            if (onEdge) {
                Mode = wmBandEdge;
                m_selection.clear();
                m_selection.push_back(c);
                break;
            }
        }
    }
    // Alt overrides every mode found above: only a memo near the point, giving in-place editing,
    // is looked for.
    if (Shift.contains(plat::ssAlt)) {
        Mode = wmIdle;
        for (TzdComponent* c : m_objects) {
            if (!dynamic_cast<TzdCustomMemoView*>(c))
                continue;
            TzdExtRect r = normalised(absRect(c));
            // A zero-width memo gains 4 on both sides horizontally; any other memo gains 4 above
            // and below.
            if (c->Width() == 0) {
                r.Left -= 4;
                r.Right += 4;
            } else {
                r.Top -= 4;
                r.Bottom += 4;
            }
            if (X >= r.Left && X <= r.Right && Y >= r.Top && Y <= r.Bottom) {
                Mode = wmInplaceEdit;
                break;
            }
        }
    }
}

void WorkspaceEngine::MouseMove(int X, int Y, plat::TShiftState Shift)
{
    if (m_locked)
        return;
    // Screen pixels become page units: with Scale 2, X 50 is 25.
    const long double px = X / Scale, py = Y / Scale;
    // An armed insertion follows the cursor, snapped unless Alt flips the grid setting. Recording
    // the position in m_lastX/m_lastY makes a later press start from it.
    if (InsertionState && !Pressed) {
        long double x = px, y = py;
        if (GridAlign != Shift.contains(plat::ssAlt)) {
            x = truncSteps(x, GridStepX);
            y = truncSteps(y, GridStepY);
        }
        Insertion.Bounds.Left = x;
        Insertion.Bounds.Top = y;
        m_lastX = x;
        m_lastY = y;
        return;
    }
    if (!Pressed) {
        // A band edge is only a hover state until pressed: keep the
        // selection as it was.
        const std::vector<TzdComponent*> saved = m_selection;
        hover(px, py, Shift);
        if (Mode == wmBandEdge)
            m_selection = saved;
        return;
    }
    dragStep(px, py, Shift);
}

void WorkspaceEngine::dragStep(long double X, long double Y, plat::TShiftState Shift)
{
    if (Mode == wmRubberBand) {
        // The rubber band stays in screen pixels, matching the pixel start stored by MouseDown;
        // rubberBandRelease converts it back.
        RubberBand.Right = X * Scale;
        RubberBand.Bottom = Y * Scale;
        return;
    }
    long double dx = X - m_lastX, dy = Y - m_lastY;
    if (!QuantiseStep(dx, dy, Shift.contains(plat::ssAlt)))
        return;
    bool cancel = false;
    SnapDelta(dx, dy, cancel);
    if (cancel)
        return;
    // Only the quantised amount is added, so sub-step movement is not lost.
    m_lastX += dx;
    m_lastY += dy;
    switch (Mode) {
    case wmMove:
        // Holding Shift freezes a move drag without ending it.
        if (!Shift.contains(plat::ssShift))
            moveStep(dx, dy);
        break;
    case wmSize:
        sizeStep(dx, dy);
        break;
    case wmBandEdge:
        // The band is resized first, then grown back if that would cut off its children, then the
        // stack is re-laid out.
        if (auto* band = m_selection.empty() ? nullptr : asBand(m_selection.front())) {
            if (band->Vertical())
                band->SetWidth(band->Width() + dx);
            else
                band->SetHeight(band->Height() + dy);
            FitBandToObjects(band);
            ArrangeBands(true);
        }
        break;
    case wmGroupScale:
        groupScaleStep(dx, dy);
        break;
    case wmPlace:
    case wmPlaceLine:
        // The pending rectangle may grow negative here; insertionRelease normalises it.
        Insertion.Bounds.Width += dx;
        Insertion.Bounds.Height += dy;
        break;
    default:
        return;
    }
    // Dragging out a new object changes nothing in the report until the insert request, so it sets
    // no pending change.
    if (Mode != wmPlace && Mode != wmPlaceLine)
        PendingChange = true;
    boundsChanged(X, Y);
}

void WorkspaceEngine::moveStep(long double DX, long double DY)
{
    // On the first step of dragging a lone vertical band, every unselected view lying horizontally
    // within it joins the selection and travels with it. m_moved limits this to once per drag.
    if (!m_moved && m_selection.size() == 1) {
        auto* band = asBand(m_selection.front());
        if (band && band->Vertical()) {
            const long double l = band->GetAbsLeft(), r = l + band->Width();
            for (TzdComponent* c : m_objects)
                if (dynamic_cast<TzdView*>(c) && !isSelected(c) && c->GetAbsLeft() >= l - kTolerance &&
                    c->GetAbsLeft() + c->Width() <= r + kTolerance)
                    m_selection.push_back(c);
        }
    }
    m_moved = true;
    for (TzdComponent* c : m_selection) {
        auto* band = asBand(c);
        c->SetLeft(c->Left() + DX);
        // Every selected object moves sideways, but vertical bands and objects whose parent is
        // also selected skip the vertical part.
        if (band && band->Vertical())
            continue;
        if (c->Parent() && isSelected(c->Parent()))
            continue;
        const long double top = c->Top() + DY;
        // An inherited view may not leave its parent's vertical range. With a parent height of 40,
        // a top that would become 45 is not applied.
        if (c->IsAncestor() && dynamic_cast<TzdView*>(c) && c->Parent() &&
            (top < -kTolerance || top > c->Parent()->Height() + kTolerance))
            continue;
        c->SetTop(top);
    }
}

// Moves the edges that the current Handle names. With handle 1, DX 4 and DY -2, an object at l 10,
// t 10, w 20, h 20 becomes l 14, w 16, t 8, h 22.
void WorkspaceEngine::sizeStep(long double DX, long double DY)
{
    if (m_selection.empty())
        return;
    TzdComponent* c = m_selection.front();
    const ExtBounds before{c->Left(), c->Top(), c->Width(), c->Height()};
    long double l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
    switch (Handle) {
    case 1:
    case 9:
        l += DX, w -= DX, t += DY, h -= DY;
        break;
    case 2:
    case 10:
        w += DX, h += DY;
        break;
    case 3:
        t += DY, w += DX, h -= DY;
        break;
    case 4:
        l += DX, w -= DX, h += DY;
        break;
    case 5:
        w += DX;
        break;
    case 6:
        l += DX, w -= DX;
        break;
    case 7:
        t += DY, h -= DY;
        break;
    case 8:
        h += DY;
        break;
    default:
        return;
    }
    // Dragging past the opposite edge flips the rectangle: w -6 at l 20 becomes l 14, w 6, and the
    // handle is remapped. Diagonal lines keep signed extents, because Hits uses those signs for
    // the line's direction.
    if (!isDiagonal(c)) {
        const bool wNeg = w < 0, hNeg = h < 0;
        if (wNeg) {
            l -= std::fabs(w);
            w = std::fabs(w);
        }
        if (hNeg) {
            t -= std::fabs(h);
            h = std::fabs(h);
        }
        Handle = RemapHandle(Handle, wNeg, hNeg);
    }
    if (l < 0)
        l = 0;
    // An inherited view whose top would leave its parent's range is put back to its bounds from
    // before this step.
    if (c->IsAncestor() && dynamic_cast<TzdView*>(c) && c->Parent() &&
        (t < -kTolerance || t > c->Parent()->Height() + kTolerance)) {
        c->SetBounds(before.Left, before.Top, before.Width, before.Height);
        return;
    }
    auto* band = asBand(c);
    // Handles 1, 3 and 7 move a band's top edge, so its children shift the other way by DY to keep
    // their absolute place. A band top moving down 8 lifts each child's Top by 8.
    if (band && (Handle == 1 || Handle == 3 || Handle == 7) && DY != 0)
        for (TzdComponent* child : band->Children())
            child->SetTop(child->Top() - DY);
    c->SetBounds(l, t, w, h);
    if (band) {
        FitBandToObjects(band);
        ArrangeBands(true);
    }
}

void WorkspaceEngine::groupScaleStep(long double DX, long double DY)
{
    // Only the right and bottom edges of the live group rectangle move, and a step that would make
    // it zero or negative in size is dropped on that axis.
    if (m_group.Right + DX > m_group.Left)
        m_group.Right += DX;
    if (m_group.Bottom + DY > m_group.Top)
        m_group.Bottom += DY;
    const long double startW = m_groupStart.Right - m_groupStart.Left;
    const long double startH = m_groupStart.Bottom - m_groupStart.Top;
    // A group of lines along one axis has no extent there: that axis keeps
    // factor 1 instead of dividing by zero.
    const long double kx = startW != 0 ? (m_group.Right - m_group.Left) / startW : 1;
    const long double ky = startH != 0 ? (m_group.Bottom - m_group.Top) / startH : 1;
    // Each object's absolute start rectangle, matched by index to the selection order captured at
    // press, is scaled about the group's original top-left. If the group grows from 100 to 150
    // wide (kx 1.5), an object starting at offset 20 with width 10 moves to offset 30 with width
    // 15.
    for (size_t i = 0; i < m_selection.size() && i < m_startRects.size(); ++i) {
        TzdComponent* c = m_selection[i];
        const TzdExtRect& s = m_startRects[i];
        long double top = (s.Top - m_groupStart.Top) * ky + m_groupStart.Top;
        // Start rectangles are absolute, so a band parent's top is taken back off.
        if (c->Parent() && asBand(c->Parent()))
            top -= c->Parent()->Top();
        c->SetLeft((s.Left - m_groupStart.Left) * kx + m_groupStart.Left);
        c->SetTop(top);
        c->SetWidth((s.Right - s.Left) * kx);
        c->SetHeight((s.Bottom - s.Top) * ky);
    }
}

void WorkspaceEngine::MouseDown(plat::TMouseButton Button, plat::TShiftState Shift, int X, int Y)
{
    if (m_locked || Pressed)
        return;
    // This is the press that follows a double click, which DoubleClick has already handled.
    if (m_swallowPress) {
        m_swallowPress = false;
        return;
    }
    const long double px = X / Scale, py = Y / Scale;
    Pressed = true;
    m_moved = false;
    m_lastX = px;
    m_lastY = py;
    const std::vector<TzdComponent*> before = m_selection;
    if (InsertionState == 0)
        hover(px, py, Shift);
    // Ctrl with no grip or edge under the cursor always starts a rubber band, even over an object.
    if (Mode == wmIdle && Shift.contains(plat::ssCtrl)) {
        setSelection({});
        Mode = wmRubberBand;
        RubberBand = {double(X), double(Y), double(X), double(Y)};
    } else if (Mode == wmIdle) {
        TzdComponent* target = nullptr;
        // Searching from the end makes the last-listed hit win. ArrangeBands keeps bands at the
        // front of the list, so other objects are found before the band holding them.
        for (auto it = m_objects.rbegin(); it != m_objects.rend() && !target; ++it)
            if (dynamic_cast<TzdReportComponent*>(*it) && Hits(*it, px, py))
                target = *it;
        if (!target) {
            setSelection({});
            Mode = wmRubberBand;
            RubberBand = {double(X), double(Y), double(X), double(Y)};
        } else {
            std::vector<TzdComponent*> sel = m_selection;
            // A plain click on an already selected object keeps a multiple selection so the whole
            // selection can be dragged. Shift toggles the clicked object in or out.
            if (!Shift.contains(plat::ssShift)) {
                if (!isSelected(target))
                    sel = {target};
            } else if (isSelected(target)) {
                std::erase(sel, target);
            } else {
                sel.push_back(target);
            }
            // The page is never kept next to other objects. A click that leaves nothing, or only
            // the page, selects the page and starts no drag.
            if (Page && sel.size() > 1)
                std::erase(sel, Page);
            if (sel.empty() || (sel.size() == 1 && sel.front() == Page)) {
                setSelection({});
                Mode = wmIdle;
            } else {
                if (Page)
                    std::erase(sel, Page);
                m_selection = sel;
                Mode = wmMove;
            }
        }
    }
    // Alt while grabbing a lone band pulls all views out of every band onto the page, so the band
    // moves without them. The re-parenting at MouseUp files them into bands by position again.
    if (Mode == wmMove && m_selection.size() == 1 && asBand(m_selection.front()) && Shift.contains(plat::ssAlt))
        ArrangeBands(false);
    // Records the group rectangle and every object's absolute rectangle as the fixed reference
    // that groupScaleStep scales from.
    if (Mode == wmGroupScale) {
        const ExtBounds b = SelectionBounds();
        m_group = {b.Left, b.Top, b.Left + b.Width, b.Top + b.Height};
        m_groupStart = m_group;
        m_startRects.clear();
        for (TzdComponent* c : m_selection)
            m_startRects.push_back(absRect(c));
    }
    if (Mode == wmPlace || Mode == wmPlaceLine) {
        Insertion.Bounds.Left = m_lastX = GridAlign != Shift.contains(plat::ssAlt) ? truncSteps(px, GridStepX) : px;
        Insertion.Bounds.Top = m_lastY = GridAlign != Shift.contains(plat::ssAlt) ? truncSteps(py, GridStepY) : py;
        Insertion.Bounds.Width = 0;
        Insertion.Bounds.Height = 0;
    }
    if (m_selection != before)
        NotifySelectionChanged();
    // A right press still updates the selection but starts no drag.
    if (Button == plat::mbRight) {
        Mode = wmIdle;
        Pressed = false;
        return;
    }
    if (Mode == wmMove)
        startMove(X, Y);
}

void WorkspaceEngine::startMove(int X, int Y)
{
    Pressed = true;
    m_moved = false;
    Mode = wmMove;
    m_lastX = X / Scale;
    m_lastY = Y / Scale;
    m_alignStack.clear();
    // Each selected view's alignment is pushed in selection order and then cleared so aligned
    // views can move freely. MouseUp pops them back in the same order, counting views only.
    for (TzdComponent* c : m_selection)
        if (auto* v = dynamic_cast<TzdView*>(c)) {
            m_alignStack.push_back(v->Align());
            v->SetAlign(baNone);
        }
}

void WorkspaceEngine::insertionRelease()
{
    // Works on a copy so the armed Insertion stays as it is.
    InsertRequest req = Insertion;
    ExtBounds& b = req.Bounds;
    const bool line = req.ObjectClass->InheritsFrom(QStringView(u"TzdCustomLineView"));
    // A line without flags becomes horizontal or vertical, whichever extent is larger, made
    // positive. Width -30 and height 5 become a horizontal line with Left moved 30 back, width 30
    // and height 0.
    if (line && req.Flags == 0) {
        if (std::fabs(b.Width) >= std::fabs(b.Height)) {
            b.Height = 0;
            if (b.Width < 0) {
                b.Left += b.Width;
                b.Width = -b.Width;
            }
        } else {
            b.Width = 0;
            if (b.Height < 0) {
                b.Top += b.Height;
                b.Height = -b.Height;
            }
        }
    } else if (!line) {
        // A plain click or a drag under 4 units gives the object its default size.
        if ((b.Width >= 0 && b.Width < 4) || (b.Height > 0 && b.Height < 4)) {
            b.Width = DefaultWidth;
            b.Height = DefaultHeight;
        }
        if (b.Width < 0) {
            b.Left += b.Width;
            b.Width = -b.Width;
        }
        if (b.Height < 0) {
            b.Top += b.Height;
            b.Height = -b.Height;
        }
    }
    // Every coordinate is rounded with zdRound8, the same rounding MouseUp applies after moves.
    b.Left = zdRound8(b.Left);
    b.Top = zdRound8(b.Top);
    b.Width = zdRound8(b.Width);
    b.Height = zdRound8(b.Height);
    if (OnInsertRequest)
        OnInsertRequest(req);
}

void WorkspaceEngine::rubberBandRelease()
{
    // Converts the pixel rectangle to page units and normalises it, so the band can be dragged in
    // any direction.
    const TzdExtRect band = normalised({RubberBand.Left / Scale, RubberBand.Top / Scale, RubberBand.Right / Scale,
                                        RubberBand.Bottom / Scale});
    std::vector<TzdComponent*> sel;
    auto consider = [&](TzdComponent* c) {
        const TzdExtRect r = normalised(absRect(c));
        if (!overlaps(r, band))
            return;
        // A diagonal line counts only when the box corners fall on both sides of it, meaning the
        // line actually crosses the box.
        if (isDiagonal(c) && c->Width() != 0 && c->Height() != 0) {
            const long double x0 = c->GetAbsLeft(), y0 = c->GetAbsTop(), dx = c->Width(), dy = c->Height();
            auto side = [&](long double x, long double y) { return dy * (x - x0) - dx * (y - y0) > 0; };
            const bool s = side(band.Left, band.Top);
            if (side(band.Right, band.Top) == s && side(band.Left, band.Bottom) == s &&
                side(band.Right, band.Bottom) == s)
                return;
        }
        sel.push_back(c);
    };
    // Bands are never rubber-band selected, and a container contributes its visible inner objects
    // instead of itself.
    for (TzdComponent* c : m_objects) {
        if (!dynamic_cast<TzdReportComponent*>(c) || asBand(c))
            continue;
        if (c->ObjectStyle().contains(osContainer)) {
            for (TzdComponent* inner : c->GetContainerObjects())
                if (inner->Visible())
                    consider(inner);
            continue;
        }
        consider(c);
    }
    setSelection(std::move(sel));
}

void WorkspaceEngine::MouseUp(plat::TMouseButton Button, plat::TShiftState, int X, int Y)
{
    if (m_locked || Button != plat::mbLeft)
        return;
    const long double px = X / Scale, py = Y / Scale;
    Pressed = false;
    bool selectionChanged = false;
    if (InsertionState == 1) {
        insertionRelease();
    } else if (Mode == wmRubberBand) {
        rubberBandRelease();
        selectionChanged = true;
    } else if (Mode == wmMove || Mode == wmSize) {
        size_t k = 0;
        // Restores the alignments saved by startMove and rounds every selected object's bounds.
        for (TzdComponent* c : m_selection) {
            if (Mode == wmMove)
                if (auto* v = dynamic_cast<TzdView*>(c); v && k < m_alignStack.size())
                    v->SetAlign(static_cast<TzdAlign>(m_alignStack[k++]));
            c->SetBounds(zdRound8(c->Left()), zdRound8(c->Top()), zdRound8(c->Width()), zdRound8(c->Height()));
        }
        m_alignStack.clear();
    } else if (Mode == wmBandEdge && !m_selection.empty()) {
        m_selection.front()->SetHeight(zdRound8(m_selection.front()->Height()));
    }
    // Restacks after every release so moved views land in the band they now lie in.
    ArrangeBands(true);
    if (selectionChanged)
        NotifySelectionChanged();
    // Fires only if some step during the gesture set PendingChange.
    NotifyModified();
    Handle = 0;
    // An armed insertion keeps its place mode for the next object.
    if (InsertionState == 0)
        Mode = wmIdle;
    boundsChanged(px, py);
}

void WorkspaceEngine::DoubleClick()
{
    EditSelected();
    // The next press would otherwise start a new gesture on top of the edit.
    m_swallowPress = true;
}

void WorkspaceEngine::MouseLeave()
{
    // Parks the pending rectangle off-surface at the same spots SetInsertion uses.
    if (Mode == wmPlace) {
        Insertion.Bounds.Left = -1000 * GridStepX;
        Insertion.Bounds.Top = -1000 * GridStepY;
    } else if (Mode == wmPlaceLine) {
        const long double park = m_gridKind == gkChars ? 0.5L : 1;
        Insertion.Bounds.Left = -park * GridStepX;
        Insertion.Bounds.Top = -park * GridStepY;
    }
    if (InsertionState == 2)
        SetInsertion(nullptr, 0, 0, 0);
}

// ---------------------------------------------------------------- keyboard

void WorkspaceEngine::MoveSelection(long double DX, long double DY)
{
    // Objects whose parent is also selected are skipped, because the parent carries them.
    for (TzdComponent* c : m_selection) {
        if (c->Parent() && isSelected(c->Parent()))
            continue;
        c->SetLeft(c->Left() + DX);
        c->SetTop(c->Top() + DY);
    }
}

void WorkspaceEngine::selectNext()
{
    // KeyDown only calls this with a non-empty selection. A band goes to its first child, and a
    // view goes to its next sibling, wrapping back to the first.
    TzdComponent* cur = m_selection.front();
    TzdComponent* next = nullptr;
    if (asBand(cur) && cur->ChildCount() > 0) {
        next = cur->Children().front();
    } else if (dynamic_cast<TzdView*>(cur) && cur->Parent()) {
        const auto& sib = cur->Parent()->Children();
        auto it = std::find(sib.begin(), sib.end(), cur);
        next = (it == sib.end() || it + 1 == sib.end()) ? sib.front() : *(it + 1);
    }
    if (next) {
        setSelection({next});
        NotifySelectionChanged();
    }
}

void WorkspaceEngine::nearestObject(int Key, bool PlaceNextTo)
{
    TzdComponent* self = m_selection.front();
    const TzdExtRect me = absRect(self);
    // The strip is the object's own rectangle stretched far in the arrow's direction, like a beam.
    TzdExtRect strip = me;
    switch (Key) {
    case plat::VK_RIGHT:
        strip.Right = me.Left + kFar;
        break;
    case plat::VK_LEFT:
        strip.Left = me.Right - kFar;
        break;
    case plat::VK_DOWN:
        strip.Bottom = me.Top + kFar;
        break;
    default:
        strip.Top = me.Bottom - kFar;
        break;
    }
    long double best = kFar, bestStrip = kFar;
    TzdComponent* winner = nullptr;
    TzdComponent* stripWinner = nullptr;
    const std::vector<TzdComponent*> candidates = Page ? Page->AllObjects() : m_objects;
    for (TzdComponent* c : candidates) {
        if (c == self || asBand(c) || !dynamic_cast<TzdReportComponent*>(c))
            continue;
        const TzdExtRect r = absRect(c);
        long double score;
        // Objects in the beam score their distance along it: pressing right with own Left 10 and a
        // candidate at Left 50 gives 40.
        if (overlaps(r, strip)) {
            switch (Key) {
            case plat::VK_RIGHT:
                score = r.Left - me.Left;
                break;
            case plat::VK_LEFT:
                score = me.Right - r.Right;
                break;
            case plat::VK_DOWN:
                score = r.Top - me.Top;
                break;
            default:
                score = me.Bottom - r.Bottom;
                break;
            }
            if (score < 0)
                continue;
            if (score < bestStrip) {
                bestStrip = score;
                stripWinner = c;
            }
        } else {
            long double along, across;
            const bool horizontal = Key == plat::VK_RIGHT || Key == plat::VK_LEFT;
            if (horizontal) {
                along = Key == plat::VK_RIGHT ? r.Left - me.Left : me.Right - r.Right;
                across = r.Top > me.Bottom ? r.Top - me.Bottom : me.Top - r.Bottom;
            } else {
                along = Key == plat::VK_DOWN ? r.Top - me.Top : me.Bottom - r.Bottom;
                across = r.Left > me.Right ? r.Left - me.Right : me.Left - r.Right;
            }
            // Objects outside the beam must lie at least as far along the arrow as across it.
            if (along < 0 || along < across || (along == 0 && across == 0))
                continue;
            // Multiplying by the client size makes off-beam objects lose to any object in the
            // beam. Along 30 and across 10 on an 800 by 600 client scores about 44272.
            score = std::sqrt(along * along + across * across) * (ClientWidth + ClientHeight);
        }
        if (score < best) {
            best = score;
            winner = c;
        }
    }
    if (!PlaceNextTo) {
        if (winner) {
            setSelection({winner});
            NotifySelectionChanged();
        }
        return;
    }
    // With Alt, only the nearest object in the beam is used, and the selected object is moved
    // flush against it.
    if (!stripWinner)
        return;
    TzdComponent* o = stripWinner;
    // The target's position expressed in the moving object's parent coordinates: a parent at
    // absolute top 100 and a target at 160 give 60.
    const long double ol = o->GetAbsLeft() - (self->GetAbsLeft() - self->Left());
    const long double ot = o->GetAbsTop() - (self->GetAbsTop() - self->Top());
    // Framed dot-matrix memos leave one cell between their facing frames.
    const bool dmp = self->ClassName() == u"TzdDMPMemoView" && o->ClassName() == u"TzdDMPMemoView";
    auto framed = [&](TzdComponent* c, int side) {
        auto* v = dynamic_cast<TzdView*>(c);
        return v && v->Frame() && (int(v->Frame()->Typ.mask()) & side);
    };
    // Frame side bits tested against the frame type mask; facing framed sides add a fixed gap of
    // 9.6 horizontally or 17 vertically.
    constexpr int kLeft = 1, kRight = 2, kTop = 4, kBottom = 8;
    switch (Key) {
    case plat::VK_RIGHT:
        self->SetLeft(ol - self->Width() - (dmp && framed(self, kRight) && framed(o, kLeft) ? 9.6L : 0));
        break;
    case plat::VK_LEFT:
        self->SetLeft(ol + o->Width() + (dmp && framed(self, kLeft) && framed(o, kRight) ? 9.6L : 0));
        break;
    case plat::VK_DOWN:
        self->SetTop(ot - self->Height() - (dmp && framed(self, kBottom) && framed(o, kTop) ? 17 : 0));
        break;
    default:
        self->SetTop(ot + o->Height() + (dmp && framed(self, kTop) && framed(o, kBottom) ? 17 : 0));
        break;
    }
    PendingChange = true;
}

void WorkspaceEngine::KeyDown(int Key, plat::TShiftState Shift)
{
    if (m_locked || isEmptySelection())
        return;
    const bool ctrl = Shift.contains(plat::ssCtrl), shift = Shift.contains(plat::ssShift),
               alt = Shift.contains(plat::ssAlt);
    if (Key == plat::VK_TAB) {
        selectNext();
        return;
    }
    if (Key == plat::VK_RETURN) {
        EditSelected();
        return;
    }
    if (Key == plat::VK_DELETE) {
        DeleteSelected();
        return;
    }
    // Relies on the four arrow codes running consecutively from VK_LEFT to VK_DOWN.
    if (Key < plat::VK_LEFT || Key > plat::VK_DOWN)
        return;
    const long double sx = Key == plat::VK_LEFT ? -1 : Key == plat::VK_RIGHT ? 1 : 0;
    const long double sy = Key == plat::VK_UP ? -1 : Key == plat::VK_DOWN ? 1 : 0;
    // Ctrl nudges by 1 unit, or by a grid step with Shift or on a character grid.
    if (ctrl) {
        long double ux = 1, uy = 1;
        if (shift || m_gridKind == gkChars) {
            ux = GridStepX;
            uy = GridStepY;
        }
        MoveSelection(sx * ux, sy * uy);
        PendingChange = true;
    } else if (shift) {
        for (TzdComponent* c : m_selection) {
            const long double w = c->Width() + sx * GridStepX, h = c->Height() + sy * GridStepY;
            if (w < 0 || h < 0)
                continue;
            c->SetWidth(w);
            c->SetHeight(h);
        }
        PendingChange = true;
    } else if (m_selection.size() == 1) {
        nearestObject(Key, alt);
    }
    ArrangeBands(true);
    // Bounds are reported only after a change; plain arrow navigation sets none.
    if (PendingChange && OnBoundsChange)
        OnBoundsChange(SelectionBounds());
}

void WorkspaceEngine::KeyUp(int, plat::TShiftState)
{
    // Held-key repeats keep setting PendingChange, and releasing the key reports them as one
    // change.
    if (!m_locked)
        NotifyModified();
}

// ---------------------------------------------------------------- band layout

void WorkspaceEngine::FitBandToObjects(TzdBand* Band)
{
    // Children aligned to the bottom or client area are ignored. top starts at 0, so only children
    // sticking out above the band count.
    long double bottom = 0, top = 0;
    bool any = false;
    for (TzdComponent* c : Band->Children()) {
        auto* v = dynamic_cast<TzdView*>(c);
        if (v && (v->Align() == baBottom || v->Align() == baClient))
            continue;
        bottom = any ? std::max(bottom, c->Top() + c->Height()) : c->Top() + c->Height();
        top = std::min(top, c->Top());
        any = true;
    }
    if (!any)
        return;
    // The band grows to fit its children but never shrinks. Children with tops -5 and 10 and
    // bottoms 15 and 30 need height 35, and then all shift down by 5.
    if (bottom - top > Band->Height())
        Band->SetHeight(bottom - top);
    if (top < 0)
        for (TzdComponent* c : Band->Children())
            c->SetTop(c->Top() - top);
}

void WorkspaceEngine::ArrangeBands(bool Reparent)
{
    if (!Page)
        return;
    auto* reportPage = dynamic_cast<TzdReportPage*>(Page);
    // Without a report page the title goes before the page header.
    const bool titleFirst = reportPage ? reportPage->TitleBeforeHeader : true;
    struct Entry {
        TzdBand* band;
        QString key;
        int section;
    };
    std::vector<Entry> list;
    for (TzdComponent* c : Page->Children())
        if (isHorizontalBand(c)) {
            long double key = 0;
            const int section = bandSortRank(asBand(c), titleFirst, key);
            // Keys are at least 0, and padding to width 9 with 2 decimals makes string order
            // follow numeric order: key 5 gives "     5.00", which sorts before "   120.00"
            // because a space sorts before digits. The stable sort keeps page order for equal
            // keys.
            list.push_back({asBand(c), QString::asprintf("%9.2f", double(key)), section});
        }
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });

    auto indexOf = [&](TzdBand* b) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].band == b)
                return static_cast<long>(i);
        return -1L;
    };
    // A damaged template may chain child bands in a loop: a band whose
    // chain comes back to itself is laid out as if it had no child.
    auto onCycle = [&](TzdBand* b) {
        QSet<TzdBand*> seen;
        for (TzdBand* c = b->Child(); c; c = c->Child()) {
            if (c == b)
                return true;
            if (seen.contains(c))
                return false;
            seen.insert(c);
        }
        return false;
    };
    std::vector<TzdBand*> childOf(list.size());
    std::map<TzdBand*, TzdBand*> child;
    // Holds each band's chained child, or null for a band on a cycle.
    for (const Entry& e : list)
        child[e.band] = onCycle(e.band) ? nullptr : e.band->Child();
    // Caps the number of moves so chains that keep displacing each other cannot loop forever.
    const size_t cap = list.size() * list.size() + list.size() + 1;
    size_t steps = 0;
    // Places each band's child right after it. With [A,B,C] and C the child of A, C moves to give
    // [A,C,B]. When the child came from before the parent, i steps back because the parent shifted
    // left.
    for (long i = 0; i < static_cast<long>(list.size()) && steps < cap; ++i, ++steps) {
        TzdBand* c = child[list[i].band];
        const long j = c ? indexOf(c) : -1;
        if (j < 0 || j == i + 1 || j == i)
            continue;
        Entry moved = list[j];
        list.erase(list.begin() + j);
        if (j < i)
            --i;
        list.insert(list.begin() + i + 1, moved);
    }
    // Sections: a child band follows its parent's, along the whole chain.
    for (Entry& e : list) {
        QSet<TzdBand*> seen{e.band};
        for (TzdBand* c = child[e.band]; c && !seen.contains(c); c = child[c]) {
            seen.insert(c);
            const long k = indexOf(c);
            if (k >= 0)
                list[k].section = e.section;
        }
    }
    // The first band sits at the caption height. Each next band starts at the previous bottom plus
    // caption height plus BandsGap, rounded to the nearest grid step, plus the section gap when
    // leaving the top section or entering the bottom one. With step 8, a previous top 16, height
    // 50, caption 16 and BandsGap 0, the next band sits at 10 steps, which is 80.
    if (!FreeBands && !list.empty()) {
        const long double step = GridStepY > 0 ? GridStepY : 1;
        const long double gap = kSectionGap[std::clamp(m_gridKind, 0, 4)];
        list[0].band->SetTop(zdRound8(m_bandCaptionHeight));
        for (size_t i = 1; i < list.size(); ++i) {
            TzdBand* prev = list[i - 1].band;
            const long double g =
                std::nearbyint((prev->Top() + prev->Height() + m_bandCaptionHeight + BandsGap) / step);
            const bool sectionGap = (list[i - 1].section == 0 && list[i].section != 0) ||
                                    (list[i].section == 2 && list[i - 1].section != 2);
            list[i].band->SetTop(zdRound8(g * step + (sectionGap ? gap : 0)));
        }
    }
    // Objects go to the band they lie in. One that stays in its band is
    // not moved, so the band keeps its children's order.
    const bool columns = reportPage && reportPage->Columns() > 1;
    // The band's top counts as inside and its bottom as outside, both with slack. With several
    // columns, an object starting at or past the band's right edge does not belong to it.
    auto lies = [&](TzdComponent* c, TzdBand* band) {
        const long double top = band->GetAbsTop(), bottom = top + band->Height();
        const long double t = c->GetAbsTop();
        if (t < top - kTolerance || t >= bottom + kTolerance)
            return false;
        return !(columns && c->GetAbsLeft() >= band->GetAbsLeft() + band->Width() - kTolerance);
    };
    // The absolute top survives the change of parent.
    auto moveTo = [](TzdComponent* c, TzdComponent* parent) {
        LiftedRestrictions lifted(c);
        const long double absTop = c->GetAbsTop();
        c->SetParent(parent);
        c->SetTop(absTop - parent->GetAbsTop());
    };
    for (const Entry& e : list)
        for (TzdComponent* c : std::vector<TzdComponent*>(e.band->Children())) {
            if (c == e.band->FillObject())
                continue;
            // Without Reparent every child leaves its band; otherwise only non-views and views no
            // longer inside it leave. The fill object always stays.
            if (!Reparent || !dynamic_cast<TzdView*>(c) || !lies(c, e.band))
                moveTo(c, e.band->Parent() ? e.band->Parent() : Page);
        }
    // Each view now directly on the page goes to the first band, in stacking order, that it lies
    // in.
    if (Reparent)
        for (TzdComponent* c : std::vector<TzdComponent*>(Page->Children())) {
            if (!dynamic_cast<TzdView*>(c))
                continue;
            for (const Entry& e : list)
                if (lies(c, e.band)) {
                    moveTo(c, e.band);
                    break;
                }
        }
    // Bands move to the front of the object list with their relative order kept.
    std::stable_partition(m_objects.begin(), m_objects.end(), [](TzdComponent* c) { return asBand(c) != nullptr; });
}

} // namespace zd
