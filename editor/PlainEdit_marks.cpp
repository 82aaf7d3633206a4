// The editor model: line marks and bookmarks, the memo's edit-control
// messages, and the key map streamed as differences from the defaults.

#include "PlainEdit_p.h"

#include "Handles.h"
#include "PropStream.h"
#include "Streams.h"

#include <algorithm>

using namespace pe;

namespace {
// Bookmark slots are numbered 0 to 9. Bookmarks returns nullptr for any index outside that range,
// and SetBookMark and ClearBookMark do nothing for one.
constexpr int kBookmarkCount = 10;
// GetMarksForLine stops collecting at this many marks, so a line carrying more marks reports only
// the first 16 in list order.
constexpr int kMarkSlotsPerLine = 16;
} // namespace

// ------------------------------------------------------------ marks

TPlainEditMark::TPlainEditMark(TCustomPlainEdit* AOwner) : m_ownerHandle(AOwner ? plat::ObjectToHandle(AOwner) : 0) {}

TPlainEditMark::~TPlainEditMark() = default;

// The stored handle is resolved back to the editor only while the handle is still live and the
// editor's mark list still holds this mark. On either failure the handle is zeroed, so later calls
// return nullptr without looking anything up. A mark that an OnPlaceBookmark handler cancelled is
// never added to the list, so it reports no owner.
TCustomPlainEdit* TPlainEditMark::GetOwnerEdit() const
{
    if (m_ownerHandle == 0 || !plat::IsLiveObjectHandle(m_ownerHandle)) {
        m_ownerHandle = 0;
        return nullptr;
    }
    auto* owner = dynamic_cast<TCustomPlainEdit*>(plat::HandleToObject(m_ownerHandle));
    if (!owner || !owner->MarkList()->Contains(this)) {
        m_ownerHandle = 0;
        return nullptr;
    }
    return owner;
}

// Hidden marks draw nothing, so a change of image or of the internal-image flag repaints the
// gutter line only while the mark is visible and still owned.
void TPlainEditMark::repaintLine() const
{
    if (!m_visible)
        return;
    if (TCustomPlainEdit* owner = GetOwnerEdit())
        owner->InvalidateGutterLines(m_line, m_line);
}

// Both the old line and the new line are repainted, so the image leaves one and appears on the
// other. The old line is skipped when it is 0 or less.
void TPlainEditMark::SetMarkLine(int Value)
{
    if (m_visible) {
        if (TCustomPlainEdit* owner = GetOwnerEdit()) {
            if (m_line > 0)
                owner->InvalidateGutterLines(m_line, m_line);
            owner->InvalidateGutterLines(Value, Value);
        }
    }
    m_line = Value;
}

void TPlainEditMark::SetImageIndex(int Value)
{
    m_imageIndex = Value;
    repaintLine();
}

void TPlainEditMark::SetUseInternalImage(bool Value)
{
    m_internalImage = Value;
    repaintLine();
}

// The gutter line is repainted on both showing and hiding, so the image is either drawn or erased.
void TPlainEditMark::SetVisible(bool Value)
{
    if (m_visible == Value)
        return;
    m_visible = Value;
    if (TCustomPlainEdit* owner = GetOwnerEdit())
        owner->InvalidateGutterLines(m_line, m_line);
}

// OnChange is cleared before Clear, so deleting the remaining marks during destruction fires no
// change callback.
TPlainEditMarkList::~TPlainEditMarkList()
{
    OnChange = nullptr;
    Clear();
}

bool TPlainEditMarkList::Contains(const TPlainEditMark* Mark) const
{
    return std::find(m_items.begin(), m_items.end(), Mark) != m_items.end();
}

// The pointer is taken without a duplicate check. The list deletes a mark only through Delete or
// Clear. Remove merely unlinks it and leaves deletion to the caller, as ClearBookMark does.
void TPlainEditMarkList::Add(TPlainEditMark* Mark)
{
    m_items.push_back(Mark);
    if (OnChange)
        OnChange();
}

void TPlainEditMarkList::Remove(TPlainEditMark* Mark)
{
    const auto it = std::find(m_items.begin(), m_items.end(), Mark);
    if (it == m_items.end())
        return;
    m_items.erase(it);
    if (OnChange)
        OnChange();
}

// Index must lie in 0..Count()-1. The mark is unlinked before it is deleted, so an OnChange
// handler never finds a deleted pointer in the list.
void TPlainEditMarkList::Delete(int Index)
{
    TPlainEditMark* mark = m_items[size_t(Index)];
    m_items.erase(m_items.begin() + Index);
    delete mark;
    if (OnChange)
        OnChange();
}

// Deleting from the back means each erase removes the last element without shifting the others.
// OnChange fires once per mark.
void TPlainEditMarkList::Clear()
{
    while (!m_items.empty())
        Delete(Count() - 1);
}

// Marks are returned in the order they were added to the list.
std::vector<TPlainEditMark*> TPlainEditMarkList::GetMarksForLine(int Line) const
{
    std::vector<TPlainEditMark*> marks;
    for (TPlainEditMark* mark : m_items) {
        if (mark->MarkLine() == Line) {
            marks.push_back(mark);
            if (int(marks.size()) == kMarkSlotsPerLine)
                break;
        }
    }
    return marks;
}

// ------------------------------------------------------------ bookmarks

TPlainEditMark* TCustomPlainEdit::Bookmarks(int Index) const
{
    // An out-of-range index yields nullptr, which GotoBookMark and GetBookMark both treat as an
    // empty slot.
    return Index >= 0 && Index < kBookmarkCount ? m_bookmarks[size_t(Index)] : nullptr;
}

void TCustomPlainEdit::DoOnPlaceBookmark(TPlainEditMark*& Mark) { OnPlaceBookmark(this, Mark); }

void TCustomPlainEdit::DoOnClearBookmark(TPlainEditMark*& Mark) { OnClearBookmark(this, Mark); }

void TCustomPlainEdit::SetBookMark(int BookMark, int X, int Y)
{
    if (BookMark < 0 || BookMark >= kBookmarkCount || Y < 1 || Y > std::max(1, m_lines->Count()))
        return;
    auto* mark = new TPlainEditMark(this);
    mark->SetMarkLine(Y);
    mark->SetMarkChar(X);
    // The image index equals the bookmark number. The internal image is used only when no bookmark
    // image list is set.
    mark->SetImageIndex(BookMark);
    mark->SetBookmarkNumber(BookMark);
    mark->SetVisible(true);
    mark->SetUseInternalImage(m_bookMarkOptions->BookmarkImages() == nullptr);
    // The handler receives the mark by reference and may swap in another mark, or null it to
    // cancel.
    TPlainEditMark* placed = mark;
    try {
        DoOnPlaceBookmark(placed);
    } catch (...) {
        // If the handler throws while still holding the original mark, that mark is deleted here
        // before rethrowing. If it swapped in another mark, the original is left to the handler.
        if (placed == mark)
            delete mark;
        throw;
    }
    if (!placed) {
        // The handler cancelled: the mark is its own now.
        return;
    }
    // An occupied slot is cleared first, which fires OnClearBookmark and deletes the old mark, so
    // each slot holds one mark.
    if (m_bookmarks[size_t(BookMark)])
        ClearBookMark(BookMark);
    m_bookmarks[size_t(BookMark)] = placed;
    m_markList->Add(placed);
}

void TCustomPlainEdit::ClearBookMark(int BookMark)
{
    if (BookMark < 0 || BookMark >= kBookmarkCount || !m_bookmarks[size_t(BookMark)])
        return;
    TPlainEditMark* mark = m_bookmarks[size_t(BookMark)];
    // The handler gets a copy of the pointer. The slot is read again after the handler runs, so
    // whatever the slot holds at that point is what gets removed. That mark is deleted only if it
    // is still in the mark list; otherwise it is just unlinked from the slot.
    DoOnClearBookmark(mark);
    TPlainEditMark* stored = m_bookmarks[size_t(BookMark)];
    m_bookmarks[size_t(BookMark)] = nullptr;
    if (m_markList->Contains(stored)) {
        m_markList->Remove(stored);
        delete stored;
    }
}

void TCustomPlainEdit::GotoBookMark(int BookMark)
{
    TPlainEditMark* mark = Bookmarks(BookMark);
    // A bookmark whose line now lies past the last line, for instance after lines were deleted, is
    // ignored.
    if (!mark || mark->MarkLine() > m_lines->Count())
        return;
    PlaceCaret(TBufferCoord{mark->MarkChar(), mark->MarkLine()}, false);
    EnsureCaretVisibleEx(true);
    // The old selection is repainted before it collapses onto the caret, so its highlight is
    // erased.
    if (SelAvail())
        InvalidateSelection();
    m_selAnchor = m_selHead = m_caretPos;
}

bool TCustomPlainEdit::GetBookMark(int BookMark, int& X, int& Y) const
{
    const TPlainEditMark* mark = Bookmarks(BookMark);
    // When the slot is empty or out of range, false is returned and X and Y keep their incoming
    // values.
    if (!mark)
        return false;
    X = mark->MarkChar();
    Y = mark->MarkLine();
    return true;
}

// ------------------------------------------------------------ memo messages

int TCustomPlainEdit::EmGetSel(int* start, int* end) const
{
    const int s = SelStartIndex();
    const int e = SelEndIndex();
    if (start)
        *start = s;
    if (end)
        *end = e;
    // The end index goes in the high word and the start index in the low word, each cut to 16
    // bits. For example, start 5 and end 300 give 300*65536+5 = 19660805. The pointer outputs
    // carry the full, uncut values.
    return int(quint32(e) * 65536u + (quint32(s) & 65535u));
}

void TCustomPlainEdit::EmSetSel(int start, int end)
{
    SetSelStartIndex(start);
    SetSelEndIndex(end);
}

QString TCustomPlainEdit::EmGetLine(int line, int bufferSize) const
{
    // The line index here is 0-based, unlike lineText. At most bufferSize characters are returned,
    // and the result is empty for an out-of-range line or a size of 0 or less.
    if (line < 0 || line >= m_lines->Count() || bufferSize <= 0)
        return {};
    return m_lines->Line(line).left(bufferSize);
}

void TCustomPlainEdit::EmReplaceSel(bool canUndo, const QString& text)
{
    // In read-only mode nothing is replaced and no transient paint is issued.
    if (ReadOnly())
        return;
    DoOnPaintTransient(ttBefore);
    // The after-paint runs through Finally, so it still brackets the edit if the replacement
    // throws.
    Finally after([this] { DoOnPaintTransient(ttAfter); });
    {
        // The compound groups the delete record and the paste record into one undo step.
        Compound compound(*m_undoList);
        // The records carry the mode in which the selection is deleted and
        // the text inserted.
        if (SelAvail() && canUndo)
            m_undoList->RecordChange(urDelete, m_selAnchor, m_selHead, removedText(), m_activeSelMode);
        // The start is taken before the replacement moves the selection; the paste record spans
        // from this start to the new selection end.
        const TBufferCoord start = orderForReplacement(m_activeSelMode);
        // Without undo, both lists are locked for the replacement, and Finally unlocks them even
        // if ReplaceSelectionActive throws.
        if (!canUndo)
            LockUndoLists();
        Finally unlock([this, canUndo] {
            if (!canUndo)
                UnlockUndoLists();
        });
        ReplaceSelectionActive(text);
        // Empty text inserts nothing worth recording, and a column-mode insertion records no paste
        // here.
        if (canUndo && !text.isEmpty() && m_activeSelMode != smColumn)
            m_undoList->RecordChange(urPaste, start, SelLast(), QString(), smNormal);
    }
    EnsureCaretVisible();
    StatusChanged({scSelection});
}

// A read-only editor reports 0 even when it has undo history.
int TCustomPlainEdit::EmCanUndo() const { return !ReadOnly() && m_undoList->CanUndo() ? 1 : 0; }

int TCustomPlainEdit::EmUndo()
{
    // The returned value is the can-undo state read before Undo is called, and Undo is called
    // either way.
    const int result = EmCanUndo();
    Undo();
    return result;
}

int TCustomPlainEdit::EmCharFromPos(int x, int y) const
{
    TBufferCoord pos = DisplayToBuffer(PixelToDisplay(x, y));
    if (pos.Line <= m_lines->Count())
        pos.Char = std::min(pos.Char, lineLength(pos.Line) + 1);
    else
        pos.Char = 1;
    // The low word is the character index of the position, the one that
    // EM_GETSEL and EM_SETSEL speak in, not the place within its line.
    return int(quint32(pos.Line - 1) * 65536u + (quint32(PosToCharIndex(pos)) & 0xFFFFu));
}

// ------------------------------------------------------------ key-map streaming

std::unique_ptr<TPlainEditKeyStrokes> TCustomPlainEdit::baseKeystrokes(plat::TFiler& Filer) const
{
    // Differences are measured against the ancestor editor's key map when the filer has one, and
    // against the default map otherwise.
    auto base = std::make_unique<TPlainEditKeyStrokes>();
    if (auto* ancestor = dynamic_cast<TCustomPlainEdit*>(Filer.Ancestor()))
        base->Assign(ancestor->Keystrokes());
    else
        base->ResetDefaults();
    return base;
}

namespace {

// Key maps are compared by their serialised bytes, so the order of bindings and every streamed
// field count.
QByteArray streamedForm(TPlainEditKeyStrokes& strokes)
{
    plat::TMemoryStream stream;
    plat::TWriter writer(stream);
    writer.WriteCollection(&strokes);
    return stream.bytes();
}

// Whether a key map has a binding with the same pair of short-cuts and command.
bool hasBinding(const TPlainEditKeyStrokes& strokes, const TPlainEditKeyStroke& binding)
{
    // This is a linear scan, so building a difference costs the product of the two map sizes.
    for (int i = 0; i < strokes.Count(); ++i) {
        const TPlainEditKeyStroke* s = strokes.Items(i);
        if (s->ShortCut() == binding.ShortCut() && s->ShortCut2() == binding.ShortCut2()
            && s->Command() == binding.Command())
            return true;
    }
    return false;
}

} // namespace

bool TCustomPlainEdit::keystrokesDiffer(plat::TFiler& Filer) const
{
    const std::unique_ptr<TPlainEditKeyStrokes> base = baseKeystrokes(Filer);
    // A freshly built base map is compared against the live map each time properties are defined.
    return streamedForm(*base) != streamedForm(*m_keystrokes);
}

// With removed set, the base bindings missing from the current map are written; otherwise, the
// current bindings missing from the base are written. For example, a base of {A,B} and a current
// map of {B,C} stream A as removed and C as added.
void TCustomPlainEdit::writeKeystrokes(plat::TWriter& Writer, bool removed)
{
    const std::unique_ptr<TPlainEditKeyStrokes> base = baseKeystrokes(Writer);
    TPlainEditKeyStrokes result;
    if (removed) {
        for (int i = 0; i < base->Count(); ++i) {
            if (!hasBinding(*m_keystrokes, *base->Items(i)))
                result.Add()->Assign(base->Items(i));
        }
    } else {
        for (int i = 0; i < m_keystrokes->Count(); ++i) {
            if (!hasBinding(*base, *m_keystrokes->Items(i)))
                result.Add()->Assign(m_keystrokes->Items(i));
        }
    }
    Writer.WriteCollection(&result);
}

void TCustomPlainEdit::readKeystrokes(plat::TReader& Reader, bool removed)
{
    // A value that is not a collection is skipped, so the reader stays in step with the stream.
    if (Reader.NextValue() != plat::vaCollection) {
        Reader.SkipValue();
        return;
    }
    // Changes are applied on top of whatever the map holds now, which the constructor sets to the
    // defaults.
    TPlainEditKeyStrokes stored;
    Reader.ReadCollection(&stored);
    for (int i = 0; i < stored.Count(); ++i) {
        const TPlainEditKeyStroke* binding = stored.Items(i);
        if (removed) {
            // A removal needs both the short-cut pair and the command to match; a pair now bound
            // to a different command is kept.
            const int found = m_keystrokes->LookupShortCutPair(binding->ShortCut(), binding->ShortCut2());
            if (found >= 0 && m_keystrokes->Items(found)->Command() == binding->Command())
                m_keystrokes->Delete(found);
        } else {
            m_keystrokes->Add()->Assign(const_cast<TPlainEditKeyStroke*>(binding));
        }
    }
}

void TCustomPlainEdit::DefineProperties(plat::TFiler& Filer)
{
    plat::TComponent::DefineProperties(Filer);
    // Both difference properties are written only when the streamed maps differ. The published
    // Keystrokes property is marked not stored, so these two carry the key map.
    const bool differ = keystrokesDiffer(Filer);
    Filer.DefineProperty(
        QStringLiteral("RemovedKeystrokes"), [this](plat::TReader& r) { readKeystrokes(r, true); },
        [this](plat::TWriter& w) { writeKeystrokes(w, true); }, differ);
    Filer.DefineProperty(
        QStringLiteral("AddedKeystrokes"), [this](plat::TReader& r) { readKeystrokes(r, false); },
        [this](plat::TWriter& w) { writeKeystrokes(w, false); }, differ);
}
