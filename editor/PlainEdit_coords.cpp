// The editor model: coordinates, the caret, the selection, the update lock
// with status reporting, and invalidation.

#include "PlainEdit_p.h"

#include "Exceptions.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace pe;

namespace {
// Stands for no limit on the caret column and for the bottom of the text when invalidating.
constexpr int kMaxInt = std::numeric_limits<int>::max();
}

// ------------------------------------------------------------ coordinates

TDisplayPos TCustomPlainEdit::BufferToDisplay(TBufferCoord p) const
{
    // Char is a 1-based character index. CharIndexToColumn turns it into a tab-expanded column on
    // lines that exist; elsewhere Char is used as the column. With word wrap the column and line
    // are then mapped to a wrapped row.
    TDisplayPos result{p.Char, p.Line};
    if (p.Line >= 1 && p.Line <= m_lines->Count())
        result.Column = CharIndexToColumn(p.Char, m_tabWidth, m_lines->Line(p.Line - 1));
    if (m_wordWrap && p.Line >= 1)
        result = m_wordWrap->BufferToDisplay(TBufferCoord{result.Column, result.Row});
    return result;
}

TBufferCoord TCustomPlainEdit::DisplayToBuffer(TDisplayPos d) const
{
    TBufferCoord result{d.Column, d.Row};
    if (m_wordWrap && d.Row >= 1)
        result = m_wordWrap->DisplayToBuffer(d);
    if (result.Line < 1 || result.Line > m_lines->Count())
        return result;
    const QString& text = m_lines->Line(result.Line - 1);
    const qint64 column = result.Char;
    const int n = int(text.size());
    qint64 cells = 0;
    // Returns the first character whose cells reach the column. A tab fills to the next stop and
    // the low half of a surrogate pair takes no cell. Tab width 4, text "\tab": columns 1 to 4
    // give char 1, column 5 gives char 2, column 6 gives char 3.
    for (int i = 1; i <= n; ++i) {
        const QChar c = text.at(i - 1);
        qint64 width = 1;
        if (c == kTab)
            width = m_tabWidth - cells % m_tabWidth;
        else if (c.isLowSurrogate() && i > 1 && text.at(i - 2).isHighSurrogate())
            width = 0;
        if (cells + width >= column)
            return TBufferCoord{i, result.Line};
        cells += width;
    }
    // Past the end of the line, each column is one character: "ab" at column 5 gives char 2 + (5 -
    // 2) = 5.
    result.Char = ClampToInt(n + (column - cells));
    return result;
}

int TCustomPlainEdit::RowCount() const
{
    if (!m_wordWrap)
        return m_lines->Count();
    // An empty text has no rows, whatever the wrapper reports.
    return m_lines->Count() == 0 ? 0 : m_wordWrap->RowCount();
}

int TCustomPlainEdit::wrapRowLength(int row) const
{
    // With no wrapper, or outside the existing rows, the length is 0.
    if (!m_wordWrap || row < 1 || row > RowCount())
        return 0;
    return m_wordWrap->RowLength(row);
}

int TCustomPlainEdit::LineToRow(int line) const
{
    if (!m_wordWrap)
        return line;
    // With wrap, a line maps to the row of its first character, and RowToLine maps a row back to
    // its line.
    return BufferToDisplay(TBufferCoord{1, line}).Row;
}

int TCustomPlainEdit::RowToLine(int row) const
{
    if (!m_wordWrap)
        return row;
    return DisplayToBuffer(TDisplayPos{1, row}).Line;
}

TDisplayPos TCustomPlainEdit::PixelToDisplay(int x, int y) const
{
    // Text starts 2 pixels after the gutter. The 64-bit maths avoids overflow, and the result is
    // clamped to at least 1.
    const qint64 column = std::div(qint64(x) - m_gutterExtent - 2, qint64(m_cellWidth)).quot + m_leftColumn;
    const qint64 row = std::div(qint64(y), qint64(m_rowHeight)).quot + m_topRow;
    return TDisplayPos{ClampToInt(std::max<qint64>(1, column)), ClampToInt(std::max<qint64>(1, row))};
}

TDisplayPos TCustomPlainEdit::PixelToDisplayRounded(int x, int y) const
{
    const qint64 bottom = qint64(m_visibleRows) * m_rowHeight;
    // A y at or below the bottom of the visible rows is pulled onto the last visible row.
    if (y >= bottom)
        y = ClampToInt(std::max<qint64>(0, bottom - 1));
    // Rounding to the nearest cell boundary puts a click on the right half of a character after
    // it: an offset of 13 with a cell width of 8 gives 1.625, which rounds to 2.
    const float f = float(qint64(x) - m_gutterExtent - 2) / float(m_cellWidth);
    const qint64 column = qint64(std::nearbyint(f)) + m_leftColumn;
    const qint64 row = std::div(qint64(y), qint64(m_rowHeight)).quot + m_topRow;
    return TDisplayPos{ClampToInt(std::max<qint64>(1, column)), ClampToInt(std::max<qint64>(1, row))};
}

plat::TPoint TCustomPlainEdit::DisplayToPixel(TDisplayPos d) const
{
    return plat::TPoint{ClampToInt((qint64(d.Column) - 1) * m_cellWidth + m_textLeft),
                        ClampToInt((qint64(d.Row) - m_topRow) * m_rowHeight)};
}

void TCustomPlainEdit::MoveCaretToPixel(int x, int y)
{
    TDisplayPos d = PixelToDisplayRounded(x, y);
    // The row is clamped to rows that exist, with at least row 1 on an empty text.
    d.Row = std::clamp(d.Row, 1, std::max(1, RowCount()));
    SetCaretDisplayPos(d);
}

// ------------------------------------------------------------ caret

void TCustomPlainEdit::MoveCaret(TBufferCoord pos) { PlaceCaret(pos, true); }

void TCustomPlainEdit::SetCaretColumn(int c) { MoveCaret(TBufferCoord{c, m_caretPos.Line}); }

void TCustomPlainEdit::SetCaretLine(int l) { MoveCaret(TBufferCoord{m_caretPos.Char, l}); }

void TCustomPlainEdit::PlaceCaret(TBufferCoord p, bool ensureVisible)
{
    // An explicit placement always drops the end-of-row state that SetCaretDisplayPos may set.
    m_caretAtRowEnd = false;
    if (HandleAllocated())
        DoOnPaintTransient(ttBefore);
    // With word wrap the width sets no limit; otherwise the limit is MaxScrollWidth + 1.
    qint64 limit = m_wordWrap ? kMaxInt : qint64(m_maxScrollWidth) + 1;
    const bool pastEol = m_options.contains(eoScrollPastEol);
    if (p.Line > m_lines->Count())
        p.Line = m_lines->Count();
    if (p.Line < 1) {
        p.Line = 1;
        if (!pastEol)
            limit = 1;
    } else if (!pastEol) {
        // Without eoScrollPastEol the caret stops just after the line's last character: for "abc"
        // the limit is 4.
        limit = qint64(lineLength(p.Line)) + 1;
    }
    // Within its line the caret may always go, also on a line longer than
    // MaxScrollWidth; a replayed record goes wherever it was made.
    if (pastEol && !m_wordWrap && p.Line <= m_lines->Count())
        limit = std::max<qint64>(limit, qint64(lineLength(p.Line)) + 1);
    if (m_replaying)
        limit = kMaxInt;
    // With both eoScrollPastEol and eoAutoSizeMaxScrollWidth there is no upper limit.
    if (p.Char > limit && !(pastEol && m_options.contains(eoAutoSizeMaxScrollWidth)))
        p.Char = int(limit);
    if (p.Char < 1)
        p.Char = 1;
    // Never between the halves of a surrogate pair.
    if (IsTrailChar(lineText(p.Line), p.Char))
        ++p.Char;
    // An unchanged position only refreshes the remembered column.
    if (p == m_caretPos) {
        RememberCaretColumn();
    } else {
        UpdateLock lock(*this);
        if (p.Char != m_caretPos.Char) {
            m_caretPos.Char = p.Char;
            m_pendingStatus.include(scCaretX);
        }
        if (p.Line != m_caretPos.Line) {
            // Both the new and the old caret line are repainted so that the active line highlight
            // moves.
            if (m_activeLineColor != plat::clNone) {
                InvalidateLine(p.Line);
                InvalidateLine(m_caretPos.Line);
            }
            m_caretPos.Line = p.Line;
            m_pendingStatus.include(scCaretY);
        }
        RememberCaretColumn();
        if (ensureVisible)
            EnsureCaretVisible();
        // These flags make EndUpdate place the caret and update the scroll bars.
        m_state.include(esCaretDirty);
        m_state.include(esScrollBarsDirty);
    }
    if (HandleAllocated())
        DoOnPaintTransient(ttAfter);
}

void TCustomPlainEdit::MoveCaretAndCollapse(TBufferCoord pos)
{
    // The old selection is repainted before it collapses onto the clamped caret position.
    UpdateLock lock(*this);
    m_pendingStatus.include(scSelection);
    PlaceCaret(pos, true);
    if (SelAvail())
        InvalidateSelection();
    m_selAnchor = m_caretPos;
    m_selHead = m_caretPos;
}

TDisplayPos TCustomPlainEdit::CaretDisplayPos() const
{
    TDisplayPos d = BufferToDisplay(m_caretPos);
    // At the end of a wrapped row the caret has the same buffer position as the next row's start.
    // With the flag set, it is shown after the previous row's last cell: column 1 of row 5 shows
    // at row 4, column RowLength(4) + 1. Anywhere else the flag is stale and is cleared.
    if (m_wordWrap && m_caretAtRowEnd) {
        if (d.Column == 1 && d.Row > 1)
            d = TDisplayPos{wrapRowLength(d.Row - 1) + 1, d.Row - 1};
        else
            m_caretAtRowEnd = false;
    }
    return d;
}

void TCustomPlainEdit::RememberCaretColumn()
{
    m_trailByteStep = false;
    m_lastCaretColumn = CaretDisplayColumn();
}

void TCustomPlainEdit::SetCaretDisplayPos(TDisplayPos d)
{
    {
        UpdateLock lock(*this);
        MoveCaret(DisplayToBuffer(d));
        // The flag is set when the requested column lies past the row's end and the buffer
        // position maps to another row, so the caret stays drawn at the end of the row that was
        // clicked.
        m_caretAtRowEnd = m_wordWrap && d.Row >= 1 && d.Row <= RowCount() && d.Column > wrapRowLength(d.Row)
                          && BufferToDisplay(m_caretPos).Row != d.Row;
    }
    // Called after the lock ends, so the remembered column takes the end-of-row flag into account.
    RememberCaretColumn();
}

// ------------------------------------------------------------ selection

TBufferCoord TCustomPlainEdit::limitSelEnd(TBufferCoord p) const
{
    // The line is clamped to existing lines. The char has no upper bound unless eoScrollPastEol is
    // on without wrap or replay, where it stops at max(MaxScrollWidth, line length) + 1. Normal
    // mode also stops at the line end + 1.
    p.Line = std::clamp(p.Line, 1, std::max(1, m_lines->Count()));
    if (!m_options.contains(eoScrollPastEol) || m_wordWrap || m_replaying)
        p.Char = std::max(1, p.Char);
    else
        p.Char = std::clamp(p.Char, 1, std::max(m_maxScrollWidth, lineLength(p.Line)) + 1);
    if (m_activeSelMode == smNormal) {
        const int limit = p.Line <= m_lines->Count() ? lineLength(p.Line) + 1 : 1;
        p.Char = std::min(p.Char, limit);
    }
    if (IsTrailChar(lineText(p.Line), p.Char))
        ++p.Char;
    return p;
}

void TCustomPlainEdit::SetSelAnchor(TBufferCoord p)
{
    SetActiveSelMode(m_selectionMode);
    p = limitSelEnd(p);
    const bool existed = SelAvail();
    const TBufferCoord oldAnchor = m_selAnchor;
    const TBufferCoord oldHead = m_selHead;
    m_selAnchor = p;
    m_selHead = p;
    // The repaint spans the old selection and the new point together.
    if (existed)
        InvalidateLines(std::min({oldAnchor.Line, oldHead.Line, p.Line}),
                        std::max({oldAnchor.Line, oldHead.Line, p.Line}));
    // Status is reported only when a selection existed or an end actually moved.
    if (existed || oldAnchor != p || oldHead != p)
        StatusChanged({scSelection});
}

void TCustomPlainEdit::SetSelHead(TBufferCoord p)
{
    SetActiveSelMode(m_selectionMode);
    if (m_options.contains(eoNoSelection))
        return;
    p = limitSelEnd(p);
    // An anchor left beyond a line's end by a collapsed selection is where
    // the line ends once a normal selection grows from it.
    if (m_activeSelMode == smNormal)
        m_selAnchor.Char = std::min(m_selAnchor.Char, lineLength(m_selAnchor.Line) + 1);
    if (p == m_selHead)
        return;
    if (IsTrailChar(lineText(p.Line), p.Char))
        --p.Char;
    if (p == m_selHead)
        return;
    const TBufferCoord oldHead = m_selHead;
    // In column mode a new head column changes the width on every line, so the whole block is
    // repainted. Otherwise only the lines between the old and new head change. A column block
    // whose head shares the anchor's column has no width and needs no repaint.
    if (m_activeSelMode == smColumn && p.Char != oldHead.Char) {
        InvalidateLines(std::min({m_selAnchor.Line, oldHead.Line, p.Line}),
                        std::max({m_selAnchor.Line, oldHead.Line, p.Line}));
        m_selHead = p;
    } else {
        m_selHead = p;
        if (m_activeSelMode != smColumn || m_selAnchor.Char != p.Char)
            InvalidateLines(std::min(oldHead.Line, p.Line), std::max(oldHead.Line, p.Line));
    }
    StatusChanged({scSelection});
}

TBufferCoord TCustomPlainEdit::SelFirst() const { return std::min(m_selAnchor, m_selHead); }

TBufferCoord TCustomPlainEdit::SelLast() const { return std::max(m_selAnchor, m_selHead); }

bool TCustomPlainEdit::SelAvail() const
{
    // A column block with equal chars has no width even across several lines.
    return m_selAnchor.Char != m_selHead.Char || (m_selAnchor.Line != m_selHead.Line && m_activeSelMode != smColumn);
}

bool TCustomPlainEdit::PointInSelection(TBufferCoord p) const
{
    const TBufferCoord first = SelFirst();
    const TBufferCoord last = SelLast();
    // Ends are exclusive. Column mode with chars 3 and 7 covers chars 3 to 6 on each line; normal
    // mode runs from the first point up to just before the last.
    if (p.Line < first.Line || p.Line > last.Line || first == last)
        return false;
    switch (m_activeSelMode) {
    case smLine:
        return true;
    case smColumn: {
        const int low = std::min(first.Char, last.Char);
        const int high = std::max(first.Char, last.Char);
        return low != high && p.Char >= low && p.Char < high;
    }
    case smNormal:
        break;
    }
    if (p.Line == first.Line && p.Char < first.Char)
        return false;
    if (p.Line < last.Line)
        return true;
    return p.Char < last.Char;
}

void TCustomPlainEdit::SetActiveSelMode(TPlainSelectionMode m)
{
    if (m_activeSelMode == m)
        return;
    // The repaint runs both before and after the change, because the shape of the selection
    // changes with the mode.
    if (SelAvail())
        InvalidateSelection();
    m_activeSelMode = m;
    if (m == smNormal) {
        // A normal selection ends within its lines, as its setters keep it.
        m_selAnchor.Char = std::min(m_selAnchor.Char, lineLength(m_selAnchor.Line) + 1);
        m_selHead.Char = std::min(m_selHead.Char, lineLength(m_selHead.Line) + 1);
    }
    if (SelAvail())
        InvalidateSelection();
    StatusChanged({scSelection});
}

void TCustomPlainEdit::SetCaretAndSel(TBufferCoord caret, TBufferCoord anchor, TBufferCoord head)
{
    const TPlainSelectionMode mode = m_activeSelMode;
    {
        // SetSelAnchor and SetSelHead switch to m_selectionMode. The restore is declared before
        // the lock, so it runs after the lock has ended, and it also runs if one of the calls
        // throws.
        Finally restore([this, mode] { SetActiveSelMode(mode); });
        UpdateLock lock(*this);
        MoveCaret(caret);
        SetSelAnchor(anchor);
        SetSelHead(head);
    }
}

void TCustomPlainEdit::SelectAll()
{
    const int count = m_lines->Count();
    // An empty text selects from (1,1) to (1,1).
    const TBufferCoord last = count == 0 ? TBufferCoord{1, 1} : TBufferCoord{lineLength(count) + 1, count};
    SetCaretAndSel(last, TBufferCoord{1, 1}, last);
    // All the text, whatever mode the last block had: a column from the
    // first to the last line's end would leave the longer lines' ends out.
    if (m_activeSelMode == smColumn)
        SetActiveSelMode(smNormal);
    StatusChanged({scSelection});
}

// ------------------------------------------------------------ update lock and status

void TCustomPlainEdit::EndUpdate()
{
    // Calls must balance; an extra EndUpdate throws.
    if (m_paintLockDepth <= 0)
        throw plat::EAssertionFailed(QStringLiteral("EndUpdate without BeginUpdate"));
    // Only the outermost EndUpdate, with a window present, applies the pending work.
    if (--m_paintLockDepth > 0 || !HandleAllocated())
        return;
    if (m_state.contains(esScrollBarsDirty))
        UpdateScrollBars();
    if (m_wordWrap && (m_pendingStatus.contains(scCaretX) || m_pendingStatus.contains(scCaretY))) {
        // With wrap, a caret past the visible width + 1 is brought back. An end-of-row caret just
        // drops the flag; after a vertical move the caret is pulled to the last visible column of
        // its row.
        if (m_columnsInView > 0 && CaretDisplayColumn() > m_columnsInView + 1) {
            if (m_caretAtRowEnd) {
                m_caretAtRowEnd = false;
            } else if (m_pendingStatus.contains(scCaretY)) {
                m_caretPos.Char = DisplayToBuffer(TDisplayPos{m_columnsInView + 1, CaretDisplayRow()}).Char;
                m_pendingStatus.include(scCaretX);
                RememberCaretColumn();
            }
            m_state.include(esCaretDirty);
        }
    }
    if (m_state.contains(esCaretDirty))
        PositionCaret();
    if (!m_pendingStatus.empty())
        DoOnStatusChange(m_pendingStatus);
}

void TCustomPlainEdit::StatusChanged(TPlainStatusChanges changes)
{
    // Changes accumulate. They are delivered now only if no update is open; otherwise EndUpdate
    // delivers them.
    m_pendingStatus = m_pendingStatus + changes;
    if (m_paintLockDepth == 0)
        DoOnStatusChange(m_pendingStatus);
}

void TCustomPlainEdit::DoOnStatusChange(TPlainStatusChanges Changes)
{
    if (OnStatusChange) {
        OnStatusChange(this, Changes);
        // Pending changes are cleared only when a handler takes them, so without one they keep
        // accumulating.
        m_pendingStatus = TPlainStatusChanges();
    }
}

// ------------------------------------------------------------ invalidation

void TCustomPlainEdit::InvalidateRect(const plat::TRect& rect, bool erase)
{
    (void)erase;
    if (!HandleAllocated() || !m_view->IsVisible() || rect.IsEmpty())
        return;
    // While lines are changing, the rectangles merge into one bounding rectangle for later:
    // (0,10,100,20) and (0,40,100,50) give (0,10,100,50).
    if (m_state.contains(esLinesChanging)) {
        plat::TRect& p = m_pendingInvalidRect;
        if (p.IsEmpty())
            p = rect;
        else
            p = plat::TRect(std::min(p.Left, rect.Left), std::min(p.Top, rect.Top), std::max(p.Right, rect.Right),
                            std::max(p.Bottom, rect.Bottom));
        return;
    }
    m_view->InvalidateRect(rect);
}

void TCustomPlainEdit::Invalidate()
{
    if (HandleAllocated() && m_view->IsVisible())
        m_view->Invalidate();
}

plat::TRect TCustomPlainEdit::textRect() const
{
    // The text area lies right of the gutter; with no view it has no width or height.
    return plat::TRect(m_gutterExtent, 0, m_view ? m_view->ClientWidth() : 0, m_view ? m_view->ClientHeight() : 0);
}

void TCustomPlainEdit::InvalidateLines(int first, int last)
{
    if (!HandleAllocated() || !m_view->IsVisible())
        return;
    // -1 and -1 together mean the whole text area.
    if (first == -1 && last == -1) {
        InvalidateRect(textRect(), false);
        return;
    }
    first = std::max(first, 1);
    last = std::max(last, 1);
    if (last < first)
        std::swap(first, last);
    const int count = m_lines->Count();
    // A range that reaches the last line runs to the bottom, so rows freed below the text are
    // repainted too.
    if (last >= count)
        last = kMaxInt;
    if (m_wordWrap) {
        first = LineToRow(first);
        // Under wrap a line's last row is the row before the next line starts.
        if (last < count)
            last = LineToRow(last + 1) - 1;
    }
    const int top = m_topRow;
    const int bottom = ClampToInt(qint64(m_topRow) + m_visibleRows);
    first = std::max(first, top);
    last = std::min(last, bottom);
    if (last < first)
        return;
    const plat::TRect text = textRect();
    InvalidateRect(plat::TRect(text.Left, ClampToInt((qint64(first) - top) * m_rowHeight), text.Right,
                               ClampToInt((qint64(last) - top + 1) * m_rowHeight)),
                   false);
}

void TCustomPlainEdit::InvalidateGutterLines(int first, int last)
{
    if (!HandleAllocated() || !m_view->IsVisible())
        return;
    if (first == -1 && last == -1) {
        InvalidateRect(plat::TRect(0, 0, m_gutterExtent, m_view->ClientHeight()), false);
        return;
    }
    if (last < first)
        std::swap(first, last);
    if (m_wordWrap) {
        first = LineToRow(std::max(first, 1));
        // A last line past the text runs to the bottom; otherwise it ends before the next line's
        // first row.
        last = last > m_lines->Count() ? kMaxInt : LineToRow(last + 1) - 1;
    }
    first = std::max(first, m_topRow);
    last = std::min(last, ClampToInt(qint64(m_topRow) + m_visibleRows));
    if (last < first)
        return;
    InvalidateRect(plat::TRect(0, ClampToInt((qint64(first) - m_topRow) * m_rowHeight), m_gutterExtent,
                               ClampToInt((qint64(last) - m_topRow + 1) * m_rowHeight)),
                   false);
}

void TCustomPlainEdit::InvalidateLine(int line)
{
    if (!HandleAllocated() || !m_view->IsVisible() || line < 1 || line > m_lines->Count())
        return;
    // A wrapped line may span several rows, so it goes through InvalidateLines.
    if (m_wordWrap) {
        InvalidateLines(line, line);
        return;
    }
    // The row at topRow + visibleRows is included, since it may be partly shown.
    if (line >= m_topRow && line <= qint64(m_topRow) + m_visibleRows) {
        const plat::TRect text = textRect();
        const int y = ClampToInt((qint64(line) - m_topRow) * m_rowHeight);
        InvalidateRect(plat::TRect(text.Left, y, text.Right, y + m_rowHeight), false);
    }
}

void TCustomPlainEdit::InvalidateSelection() { InvalidateLines(SelFirst().Line, SelLast().Line); }
