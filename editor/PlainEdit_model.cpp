// The editor model: creation, published properties, the reaction to its line
// store, the modified state and the word-wrap switch.

#include "PlainEdit_p.h"

#include "PlainEditHighlighter.h"
#include "PlainTextDrawer.h"

#include "Exceptions.h"

#include <algorithm>
#include <limits>

using namespace pe;
using plat::TColor;

PLAT_DEFINE_ENUM(TPlainSelectionMode, "smNormal", "smLine", "smColumn")
PLAT_DEFINE_ENUM(TPlainEditorOption, "eoAltSetsColumnMode", "eoAutoIndent", "eoAutoSizeMaxScrollWidth",
                 "eoDisableScrollArrows", "eoDragDropEditing", "eoDropFiles", "eoEnhanceHomeKey", "eoEnhanceEndKey",
                 "eoGroupUndo", "eoHalfPageScroll", "eoHideShowScrollbars", "eoKeepCaretX", "eoNoCaret",
                 "eoNoSelection", "eoRightMouseMovesCursor", "eoScrollByOneLess", "eoScrollHintFollows",
                 "eoScrollPastEof", "eoScrollPastEol", "eoShowScrollHint", "eoShowSpecialChars", "eoSmartTabDelete",
                 "eoSmartTabs", "eoSpecialLineDefaultFg", "eoTabIndent", "eoTabsToSpaces", "eoTrimTrailingSpaces")
PLAT_DEFINE_SET(TPlainEditorOptions, TPlainEditorOption)
PLAT_DEFINE_ENUM(TPlainEditCaretType, "ctVerticalLine", "ctHorizontalLine", "ctHalfBlock", "ctBlock")
PLAT_DEFINE_ENUM(TScrollHintFormat, "shfTopLineOnly", "shfTopToBottom")
PLAT_DEFINE_ENUM(TScrollStyle, "ssNone", "ssHorizontal", "ssVertical", "ssBoth")
namespace plat {
}

// The base class registers no properties; only TPlainEdit publishes them.
PLAT_DEFINE_CLASS(TCustomPlainEdit, c) { (void)c; }

PLAT_DEFINE_CLASS(TPlainEdit, c)
{
    using E = TPlainEdit;
    c.property<plat::ti::TColor>("ActiveLineColor", &E::ActiveLineColor, &E::SetActiveLineColor)
        .defaultValue(plat::clNone);
    c.property("BookMarkOptions", &E::BookMarkOptions, &E::SetBookMarkOptions);
    c.property("BorderStyle", &E::BorderStyle, &E::SetBorderStyle).defaultValue(bsSingle);
    c.property<plat::ti::TColor>("Color", &E::Color, &E::SetColor).defaultValue(plat::clWindow);
    c.property<plat::ti::TCursor>("Cursor", &E::Cursor, &E::SetCursor).defaultValue(plat::crIBeam);
    c.property("ExtraLineSpacing", &E::ExtraLineSpacing, &E::SetExtraLineSpacing).defaultValue(0);
    c.property("Font", &E::Font, &E::SetFont);
    c.property("Gutter", &E::Gutter, &E::SetGutter);
    c.property("HideSelection", &E::HideSelection, &E::SetHideSelection).defaultValue(false);
    c.property("InsertCaret", &E::InsertCaret, &E::SetInsertCaret).defaultValue(ctVerticalLine);
    c.property("InsertMode", &E::InsertMode, &E::SetInsertMode).defaultValue(true);
    // The key map itself is not stored; DefineProperties streams it as the RemovedKeystrokes and
    // AddedKeystrokes differences.
    c.property("Keystrokes", &E::Keystrokes, &E::SetKeystrokes).stored(false);
    c.property("MaxScrollWidth", &E::MaxScrollWidth, &E::SetMaxScrollWidth).defaultValue(1024);
    c.property("MaxUndo", &E::MaxUndo, &E::SetMaxUndo).defaultValue(1024);
    c.property("Options", &E::Options, &E::SetOptions).defaultValue(kPlainDefaultOptions);
    c.property("OverwriteCaret", &E::OverwriteCaret, &E::SetOverwriteCaret).defaultValue(ctBlock);
    c.property("ReadOnly", &E::ReadOnly, &E::SetReadOnlyProp).defaultValue(false);
    c.property("RightEdge", &E::RightEdge, &E::SetRightEdge).defaultValue(80);
    c.property<plat::ti::TColor>("RightEdgeColor", &E::RightEdgeColor, &E::SetRightEdgeColor)
        .defaultValue(plat::clSilver);
    c.property("ScrollBars", &E::ScrollBars, &E::SetScrollBars).defaultValue(ssBoth);
    c.property<plat::ti::TColor>("ScrollHintColor", &E::ScrollHintColor, &E::SetScrollHintColor)
        .defaultValue(plat::clInfoBk);
    c.property("ScrollHintFormat", &E::ScrollHintFormat, &E::SetScrollHintFormat).defaultValue(shfTopLineOnly);
    c.property("SearchEngine", &E::SearchEngine, &E::SetSearchEngine);
    c.property("SelectedColor", &E::SelectedColor, &E::SetSelectedColor);
    c.property("SelectionMode", &E::SelectionMode, &E::SetSelectionMode).defaultValue(smNormal);
    c.property("TabWidth", &E::TabWidth, &E::SetTabWidth).defaultValue(8);
    c.property("WantReturns", &E::WantReturns, &E::SetWantReturns).defaultValue(true);
    c.property("WantTabs", &E::WantTabs, &E::SetWantTabs).defaultValue(false);
    c.property("WordWrap", &E::WordWrap, &E::SetWordWrap).defaultValue(false);
    c.property("WordWrapGlyph", &E::WordWrapGlyph, &E::SetWordWrapGlyph);
}

IPlainEditView::~IPlainEditView() = default;

namespace pe {

QStringList splitPieces(const QString& text)
{
    // CR, LF and the pair CRLF each count as one break. At least one piece is always returned, and
    // a trailing break yields an empty last piece. For example, "a\r\nb\n" gives "a", "b" and "".
    // The reservation counts a CRLF pair twice, so it can only overestimate.
    QStringList pieces;
    const qsizetype n = text.size();
    // Room for every piece at once: a pasted text may have a million lines.
    pieces.reserve(text.count(QLatin1Char('\r')) + text.count(QLatin1Char('\n')) + 1);
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            pieces.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        ++i;
    }
    pieces.append(text.mid(start));
    return pieces;
}

// The sum is formed in 64 bits before ClampToInt narrows it, so adding to the int cannot overflow.
int addClamped(int a, qint64 b) { return ClampToInt(qint64(a) + b); }

} // namespace pe

// ------------------------------------------------------------ creation

TCustomPlainEdit::TCustomPlainEdit(plat::TComponent* AOwner) : plat::TComponent(AOwner)
{
    // The line store reports every kind of change back through these callbacks, and they are wired
    // before anything else can edit the lines.
    m_lines = std::make_unique<TPlainEditStringList>();
    m_lines->OnChanging = [this](TPlainEditStringList*) { linesChanging(); };
    m_lines->OnChange = [this](TPlainEditStringList*) { LinesChanged(); };
    m_lines->OnCleared = [this](TPlainEditStringList*) { linesCleared(); };
    m_lines->OnDeleted = [this](TPlainEditStringList*, int index, int count) { linesDeleted(index, count); };
    m_lines->OnInserted = [this](TPlainEditStringList*, int index, int count) { linesInserted(index, count); };
    m_lines->OnReplaced = [this](TPlainEditStringList*, int index, int count) { linesPutted(index, count); };
    // The store gets the tab width so that its expanded lengths match the editor's.
    m_lines->SetTabWidth(m_tabWidth);

    m_dummyFont = std::make_unique<plat::TFont>();
    m_dummyFont->SetName(QStringLiteral("Courier New"));
    m_dummyFont->SetSize(10);
    m_dummyFont->SetCharset(plat::DEFAULT_CHARSET);

    // Both histories report through undoRedoAdded, which tells them apart by the sender.
    m_undoList = std::make_unique<TPlainEditUndoList>();
    m_undoList->OnChangeRecorded = [this](TPlainEditUndoList* sender) { undoRedoAdded(sender); };
    m_redoList = std::make_unique<TPlainEditUndoList>();
    m_redoList->OnChangeRecorded = [this](TPlainEditUndoList* sender) { undoRedoAdded(sender); };

    m_selectedColor = std::make_unique<TPlainSelectedColor>();
    m_selectedColor->OnChange = plat::TNotifyEvent([this](plat::TObject*) { InvalidateSelection(); }, this, nullptr);
    m_bookMarkOptions = std::make_unique<TPlainBookMarkOpt>(this);
    m_bookMarkOptions->OnChange = plat::TNotifyEvent([this](plat::TObject*) { InvalidateGutter(); }, this, nullptr);
    m_gutter = std::make_unique<TPlainGutter>();
    m_gutter->OnChange = plat::TNotifyEvent([this](plat::TObject*) { GutterChanged(); }, this, nullptr);
    // The text starts 2 pixels right of the gutter; SetWordWrap derives it the same way.
    m_gutterExtent = m_gutter->Width();
    m_textLeft = m_gutterExtent + 2;
    m_wordWrapGlyph = std::make_unique<TPlainGlyph>(QStringLiteral("PlainEditWrapped"), plat::clLime);
    m_wordWrapGlyph->OnChange = plat::TNotifyEvent(
        [this](plat::TObject*) {
            // Glyph changes made while loading repaint nothing.
            if (!ComponentState().contains(plat::csLoading))
                InvalidateGutter();
        },
        this, nullptr);

    m_font = std::make_unique<plat::TFont>();
    // The drawer and m_font both start from the dummy font. The listener is attached after
    // AssignFont, so that copy fires no FontChanged; the explicit FontChanged at the end runs once
    // everything it may use exists.
    m_textDrawer = std::make_unique<TheTextDrawer>(plat::TFontStyles{}, m_dummyFont.get());
    m_font->AssignFont(*m_dummyFont);
    m_font->SetOwnerListener([this](plat::TGraphicsObject*) { FontChanged(); });

    m_kbdHandler = std::make_unique<TPlainEditKbdHandler>();
    m_keystrokes = std::make_unique<TPlainEditKeyStrokes>(this);
    // The map starts at the defaults; readKeystrokes applies streamed differences on top of this
    // base.
    ResetKeystrokes();
    m_markList = std::make_unique<TPlainEditMarkList>(this);
    m_markList->OnChange = [this] { markListChanged(); };
    FontChanged();
}

TCustomPlainEdit::~TCustomPlainEdit()
{
    Destroying();
    if (m_highlighter) {
        // This empty handler carries the same this and &m_highlighter that SetHighlighter gives
        // its hook.
        m_highlighter->UnhookAttrChange(plat::TNotifyEvent([](plat::TObject*) {}, this, &m_highlighter));
        m_highlighter->RemoveFreeNotification(this);
        m_highlighter = nullptr;
    }
    if (m_searchEngine)
        m_searchEngine->RemoveFreeNotification(this);
    if (TPlainImageList* images = m_bookMarkOptions->BookmarkImages())
        images->RemoveFreeNotification(this);
    // OnChange is cleared before the marks are deleted, so no gutter repaint is requested. The
    // slots are then nulled because their marks were deleted along with the list.
    m_markList->OnChange = nullptr;
    m_markList->Clear();
    m_bookmarks.fill(nullptr);
    m_view = nullptr;
}

void TCustomPlainEdit::SetView(IPlainEditView* view)
{
    // Attaching a view brings drop-file acceptance, sizes and scroll bars up to date. Passing null
    // only forgets the view.
    if (m_view == view)
        return;
    m_view = view;
    if (m_view) {
        if (m_options.contains(eoDropFiles))
            m_view->SetAcceptFiles(true);
        SizeOrFontChanged(true);
        UpdateScrollBars();
    }
}

void TCustomPlainEdit::Notification(plat::TComponent* AComponent, plat::TOperation Operation)
{
    plat::TComponent::Notification(AComponent, Operation);
    // Only removals matter: each freed component the editor points to is dropped.
    if (Operation != plat::opRemove)
        return;
    if (AComponent == m_searchEngine)
        m_searchEngine = nullptr;
    if (AComponent == m_highlighter) {
        m_highlighter = nullptr;
        // Cell size and layout are recomputed for the lost highlighter unless the editor itself is
        // being destroyed.
        if (!ComponentState().contains(plat::csDestroying)) {
            RecalcCellSize();
            SizeOrFontChanged(true);
            Invalidate();
        }
    }
    // Checking AComponent first keeps a null component from matching an absent image list.
    if (AComponent && AComponent == m_bookMarkOptions->BookmarkImages()) {
        m_bookMarkOptions->ImageListFreed();
        InvalidateGutter();
    }
}

QString TCustomPlainEdit::lineText(int line) const
{
    // The line is 1-based, and the result is empty outside 1..Count.
    if (line < 1 || line > m_lines->Count())
        return {};
    return m_lines->Line(line - 1);
}

TPlainCharSet TCustomPlainEdit::WrapIdentifierChars() const
{
    if (m_highlighter)
        return m_highlighter->IdentifierCharacters();
    return TPlainCharSet({{33, 255}}, TPlainCharSet::OutsideLettersDigits);
}

// ------------------------------------------------------------ line store

void TCustomPlainEdit::linesChanging() { m_state.include(esLinesChanging); }

void TCustomPlainEdit::LinesChanged()
{
    m_state.exclude(esLinesChanging);
    // The selection collapses onto the caret after every change of the
    // lines, window or not, so that the records of an edit end where the
    // edit ended.
    {
        // The mode is kept across SetSelAnchor, so collapsing the selection does not change the
        // active selection mode.
        const TPlainSelectionMode mode = m_activeSelMode;
        SetSelAnchor(m_caretPos);
        m_activeSelMode = mode;
    }
    if (HandleAllocated()) {
        UpdateScrollBars();
        // The pending rectangle is painted once if it is non-empty, and it is emptied at the end
        // with or without a window, so an old area never carries into the next change.
        if (!m_pendingInvalidRect.IsEmpty())
            InvalidateRect(m_pendingInvalidRect, false);
        m_pendingInvalidRect = plat::TRect();
        if (m_gutter->ShowLineNumbers() && m_gutter->AutoSize())
            m_gutter->UpdateAutoDigits(m_lines->Count());
        if (!m_options.contains(eoScrollPastEof))
            SetTopRow(m_topRow);
    }
    m_pendingInvalidRect = plat::TRect();
}

// Clearing the lines drops both histories, repaints everything, puts the caret at 1,1 and scrolls
// back to the origin; every status flag is marked pending.
void TCustomPlainEdit::linesCleared()
{
    if (m_wordWrap)
        m_wordWrap->Rewrap();
    m_undoList->Clear();
    m_redoList->Clear();
    m_pendingInvalidRect = plat::TRect();
    Invalidate();
    MoveCaretAndCollapse(TBufferCoord{1, 1});
    SetTopRow(1);
    SetLeftColumn(1);
    m_pendingStatus.include(scAll);
}

void TCustomPlainEdit::linesDeleted(int index, int count)
{
    if (m_wordWrap)
        m_wordWrap->NotifyLinesDeleted(index, count);
    InvalidateLines(index + 1, std::numeric_limits<int>::max());
    InvalidateGutterLines(index + 1, std::numeric_limits<int>::max());
}

void TCustomPlainEdit::linesInserted(int index, int count)
{
    if (m_wordWrap)
        m_wordWrap->NotifyLinesInserted(index, count);
    InvalidateLines(index + 1, std::numeric_limits<int>::max());
    InvalidateGutterLines(index + 1, std::numeric_limits<int>::max());
    growScrollWidth(index, count);
}

void TCustomPlainEdit::linesPutted(int index, int count)
{
    // The repaint starts at the first replaced line, 1-based. A non-zero result from
    // NotifyLinesReplaced widens it to the end of the text, and with word wrap the gutter is
    // repainted over the same span.
    int last = index + 1;
    if (m_wordWrap) {
        if (m_wordWrap->NotifyLinesReplaced(index, count) != 0)
            last = std::numeric_limits<int>::max();
        InvalidateGutterLines(index + 1, last);
    }
    InvalidateLines(index + 1, last);
    growScrollWidth(index, count);
}

// Every line of the change counts, not only its first: a pasted text may
// hold its longest line anywhere.
void TCustomPlainEdit::growScrollWidth(int index, int count)
{
    if (!m_options.contains(eoAutoSizeMaxScrollWidth))
        return;
    int longest = 0;
    // A count of 0 still measures line index. The width only grows here; it never shrinks.
    for (int i = index; i < index + std::max(1, count); ++i)
        longest = std::max(longest, m_lines->ExpandedLength(i));
    if (longest > m_maxScrollWidth)
        SetMaxScrollWidth(longest);
}

void TCustomPlainEdit::markListChanged() { InvalidateGutter(); }

// ------------------------------------------------------------ modified, undo notifications

void TCustomPlainEdit::SetModified(bool Value)
{
    if (Value == m_modified)
        return;
    m_modified = Value;
    // When the modified flag is cleared under eoGroupUndo, a group break is added so that the next
    // edit does not merge with the edits before it. The clean point is set only when Value is
    // false.
    if (!Value && m_options.contains(eoGroupUndo) && m_undoList->CanUndo())
        m_undoList->AddGroupBreak();
    m_undoList->SetCleanPoint(!Value);
    StatusChanged({scModified});
}

void TCustomPlainEdit::undoRedoAdded(TPlainEditUndoList* sender)
{
    // Modified is derived from the clean point, so undoing back to it clears the flag.
    SetModified(!m_undoList->CleanPoint());
    // A new undo record that neither comes from a redo nor is a group break discards the redo
    // history.
    if (sender == m_undoList.get() && !m_undoList->InsideRedo() && m_undoList->LastReason() != urGroupBreak)
        m_redoList->Clear();
    // Records made while a compound is open fire no OnChange.
    if (sender->CompoundDepth() == 0)
        DoChange();
}

void TCustomPlainEdit::DoChange() { OnChange(this); }

void TCustomPlainEdit::LockUndoLists()
{
    // The two histories are always locked and unlocked together.
    m_undoList->Lock();
    m_redoList->Lock();
}

void TCustomPlainEdit::UnlockUndoLists()
{
    m_undoList->Unlock();
    m_redoList->Unlock();
}

void TCustomPlainEdit::ClearAll()
{
    m_lines->Clear();
    m_markList->Clear();
    // The slots are nulled after the list has deleted their marks, and Modified is reset last.
    m_bookmarks.fill(nullptr);
    m_undoList->Clear();
    m_redoList->Clear();
    SetModified(false);
}

// ------------------------------------------------------------ property writers

void TCustomPlainEdit::SetActiveLineColor(TColor Value)
{
    if (m_activeLineColor == Value)
        return;
    m_activeLineColor = Value;
    // Only the caret's line is repainted.
    InvalidateLine(m_caretPos.Line);
}

void TCustomPlainEdit::SetBookMarkOptions(TPlainBookMarkOpt* Value)
{
    // Composite properties copy into the editor's own object with Assign, so the editor keeps
    // ownership; a null value is ignored.
    if (Value)
        m_bookMarkOptions->Assign(Value);
}

void TCustomPlainEdit::SetBorderStyle(TBorderStyle Value)
{
    if (m_borderStyle == Value)
        return;
    m_borderStyle = Value;
    // A change of border style is applied by recreating the view's window.
    if (m_view)
        m_view->RecreateWindow();
}

void TCustomPlainEdit::SetColor(TColor Value)
{
    if (m_color == Value)
        return;
    m_color = Value;
    Invalidate();
}

void TCustomPlainEdit::SetExtraLineSpacing(int Value)
{
    // There is no equality check, so every call re-measures through FontChanged.
    m_extraLineSpacing = Value;
    FontChanged();
}

void TCustomPlainEdit::SetGutter(TPlainGutter* Value)
{
    if (Value)
        m_gutter->Assign(Value);
}

void TCustomPlainEdit::SetHideSelection(bool Value)
{
    if (m_hideSelection == Value)
        return;
    m_hideSelection = Value;
    InvalidateSelection();
}

void TCustomPlainEdit::SetInsertCaret(TPlainEditCaretType Value)
{
    if (m_insertCaret == Value)
        return;
    m_insertCaret = Value;
    CreateCaretShape();
}

void TCustomPlainEdit::SetOverwriteCaret(TPlainEditCaretType Value)
{
    if (m_overwriteCaret == Value)
        return;
    m_overwriteCaret = Value;
    CreateCaretShape();
}

void TCustomPlainEdit::SetInsertMode(bool Value)
{
    if (m_insertMode == Value)
        return;
    m_insertMode = Value;
    // At design time the caret shape is not rebuilt, but the status change is still reported.
    if (!ComponentState().contains(plat::csDesigning))
        CreateCaretShape();
    StatusChanged({scInsertMode});
}

void TCustomPlainEdit::SetKeystrokes(TPlainEditKeyStrokes* Value)
{
    // A null value empties the key map rather than resetting it to the defaults.
    if (!Value)
        m_keystrokes->Clear();
    else
        m_keystrokes->Assign(Value);
}

void TCustomPlainEdit::ResetKeystrokes() { m_keystrokes->ResetDefaults(); }

void TCustomPlainEdit::SetLines(const plat::TStrings* Value)
{
    // Null and self-assignment are ignored.
    if (!Value || Value == m_lines.get())
        return;
    m_lines->Assign(*Value);
}

void TCustomPlainEdit::SetMaxScrollWidth(int Value)
{
    // The width is kept between 1 and INT_MAX-1, so 0 becomes 1. Scroll bars are refreshed only
    // under eoScrollPastEol.
    Value = std::clamp(Value, 1, std::numeric_limits<int>::max() - 1);
    if (m_maxScrollWidth == Value)
        return;
    m_maxScrollWidth = Value;
    if (m_options.contains(eoScrollPastEol))
        UpdateScrollBars();
}

void TCustomPlainEdit::SetMaxUndo(int Value)
{
    // Negative limits are ignored, while 0 is passed on. Both histories share the same limit.
    if (Value < 0)
        return;
    m_undoList->SetMaxActions(Value);
    m_redoList->SetMaxActions(Value);
}

void TCustomPlainEdit::SetOptions(TPlainEditorOptions Value)
{
    if (m_options == Value)
        return;
    const TPlainEditorOptions old = m_options;
    // The column and row are re-applied under the old options, before m_options changes; the caret
    // is then placed again under the new ones.
    if (!old.contains(eoScrollPastEol))
        SetLeftColumn(m_leftColumn);
    if (!old.contains(eoScrollPastEof))
        SetTopRow(m_topRow);
    m_options = Value;
    MoveCaret(m_caretPos);
    // With eoScrollPastEol on, the anchor is reset to the earlier end of the selection and the
    // head to the later end.
    if (Value.contains(eoScrollPastEol)) {
        const TBufferCoord first = SelFirst();
        const TBufferCoord last = SelLast();
        SetSelAnchor(first);
        SetSelHead(last);
    }
    if (old.contains(eoDropFiles) != Value.contains(eoDropFiles) && !ComponentState().contains(plat::csDesigning)
        && HandleAllocated())
        m_view->SetAcceptFiles(Value.contains(eoDropFiles));
    const bool special = Value.contains(eoShowSpecialChars);
    if (special != m_showSpecialChars) {
        m_showSpecialChars = special;
        Invalidate();
    }
    const TPlainEditorOptions scrollOptions{eoDisableScrollArrows, eoHideShowScrollbars, eoScrollPastEof,
                                            eoScrollPastEol};
    // The * operator intersects the sets, so the scroll bars are rebuilt only when one of these
    // four options flips.
    if (!((old * scrollOptions) == (Value * scrollOptions)))
        UpdateScrollBars();
}

void TCustomPlainEdit::SetReadOnly(bool Value)
{
    if (m_readOnly == Value)
        return;
    m_readOnly = Value;
    StatusChanged({scReadOnly});
}

void TCustomPlainEdit::SetRightEdge(int Value)
{
    if (m_rightEdge == Value)
        return;
    m_rightEdge = Value;
    Invalidate();
}

void TCustomPlainEdit::SetRightEdgeColor(TColor Value)
{
    if (m_rightEdgeColor == Value)
        return;
    m_rightEdgeColor = Value;
    if (HandleAllocated()) {
        // The edge position is computed in 64 bits and clamped, and a 2-pixel strip is repainted.
        // For example, edge 80, cell width 8 and text left 34 give x=674, which repaints 673 to
        // 675.
        const int x = ClampToInt(qint64(m_rightEdge) * m_cellWidth + m_textLeft);
        InvalidateRect(plat::TRect(x - 1, 0, x + 1, m_view->ClientHeight()), false);
    }
}

void TCustomPlainEdit::SetScrollBars(TScrollStyle Value)
{
    if (m_scrollBars == Value)
        return;
    m_scrollBars = Value;
    UpdateScrollBars();
    Invalidate();
}

void TCustomPlainEdit::SetSearchEngine(TPlainEditSearchCustom* Value)
{
    if (m_searchEngine == Value)
        return;
    // The free-notification pairing lets Notification null the pointer when the engine is
    // destroyed.
    if (m_searchEngine)
        m_searchEngine->RemoveFreeNotification(this);
    m_searchEngine = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TCustomPlainEdit::SetSelectedColor(TPlainSelectedColor* Value)
{
    if (Value)
        m_selectedColor->Assign(Value);
}

void TCustomPlainEdit::SetSelectionMode(TPlainSelectionMode Value)
{
    m_selectionMode = Value;
    // The value becomes both the default mode and the active mode.
    SetActiveSelMode(Value);
}

void TCustomPlainEdit::SetTabWidth(int Value)
{
    // The width is kept between 1 and 256; for example, 0 becomes 1 and 300 becomes 256. With word
    // wrap on, the lines are rewrapped and the gutter is repainted.
    Value = std::clamp(Value, 1, 256);
    if (m_tabWidth == Value)
        return;
    m_tabWidth = Value;
    m_lines->SetTabWidth(Value);
    Invalidate();
    if (m_wordWrap) {
        m_wordWrap->Rewrap();
        InvalidateGutter();
    }
}

void TCustomPlainEdit::SetWordWrapGlyph(TPlainGlyph* Value)
{
    if (Value)
        m_wordWrapGlyph->Assign(Value);
}

void TCustomPlainEdit::SetHighlighter(TPlainCustomHighlighter* Value)
{
    if (m_highlighter == Value)
        return;
    const plat::TNotifyEvent hook(
        [this](plat::TObject* sender) {
            RecalcCellSize();
            // With a highlighter and some lines, every line is rescanned from a reset range state
            // and its end state is stored. Finally closes the update even if scanning throws.
            // Otherwise the editor is simply repainted.
            if (auto* h = dynamic_cast<TPlainCustomHighlighter*>(sender); h && m_highlighter && m_lines->Count() > 0) {
                m_lines->BeginUpdate();
                pe::Finally end([this] { m_lines->EndUpdate(); });
                m_highlighter->ResetRangeState();
                for (int i = 0; i < m_lines->Count(); ++i) {
                    m_highlighter->StartLine(m_lines->Line(i), i);
                    m_highlighter->SkipToLineEnd();
                    m_lines->SetRangeOf(i, m_highlighter->RangeState());
                }
            } else {
                Invalidate();
            }
            SizeOrFontChanged(true);
        },
        this, &m_highlighter);
    // The old highlighter is unhooked before the new one is hooked. The hook then runs once
    // directly, with a null sender when Value is null, unless the editor is being destroyed.
    if (m_highlighter) {
        m_highlighter->UnhookAttrChange(hook);
        m_highlighter->RemoveFreeNotification(this);
    }
    if (Value) {
        Value->HookAttrChange(hook);
        Value->FreeNotification(this);
    }
    m_highlighter = Value;
    if (!ComponentState().contains(plat::csDestroying))
        hook(Value);
}

void TCustomPlainEdit::SetWordWrap(bool Value)
{
    if (WordWrap() == Value)
        return;
    Invalidate();
    // Caret visibility is measured before switching, because wrapping changes the display rows.
    const TDisplayPos caret = CaretDisplayPos();
    const bool caretInView = caret.Column >= m_leftColumn && caret.Column <= m_leftColumn + m_columnsInView
                             && caret.Row >= m_topRow && caret.Row <= m_topRow + m_visibleRows;
    // The top row is converted to a buffer line and back, so the same text stays at the top after
    // the switch.
    const int topLine = RowToLine(m_topRow);
    if (Value) {
        m_wordWrap = std::make_unique<TPlainWordWrapPlugin>(this);
        // Wrapped text needs no horizontal scroll, so the left column is reset to 1 when wrapping
        // turns on.
        m_leftColumn = 1;
        m_textLeft = m_gutterExtent + 2;
    } else {
        m_wordWrap.reset();
    }
    SetTopRow(LineToRow(topLine));
    UpdateScrollBars();
    if (m_options.contains(eoScrollPastEol)) {
        MoveCaret(m_caretPos);
        const TBufferCoord first = SelFirst();
        const TBufferCoord last = SelLast();
        SetSelAnchor(first);
        SetSelHead(last);
    }
    if (caretInView)
        EnsureCaretVisible();
}

TPlainReplaceAction TCustomPlainEdit::DoOnReplaceText(const QString& ASearch, const QString& AReplace, int Line,
                                                      int Column)
{
    // If no handler sets the action, the result is raCancel.
    TPlainReplaceAction action = raCancel;
    OnReplaceText(this, ASearch, AReplace, Line, Column, action);
    return action;
}

bool TCustomPlainEdit::DoOnSpecialLineColors(int Line, TColor& Foreground, TColor& Background)
{
    // If no handler sets the flag, the line is not special.
    bool special = false;
    OnSpecialLineColors(this, Line, special, Foreground, Background);
    return special;
}
