// The editor model: Tab and Shift+Tab with the smart-tab rules, block
// indent and unindent, and case conversion.

#include "PlainEdit_p.h"

#include "CodePage.h"

#include <algorithm>

using namespace pe;

namespace {

bool isBlankOrTab(QChar c) { return c == kBlank || c == kTab; }

bool onlyBlanks(const QString& text, int before)
{
    for (int i = 0; i < std::min<qsizetype>(before, text.size()); ++i) {
        if (!isBlankOrTab(text.at(i)))
            return false;
    }
    return true;
}

} // namespace

// Flips each character: one that upper-casing leaves unchanged is lowered, any other is
// upper-cased, so "aB" becomes "Ab".
QString TCustomPlainEdit::ToggleCaseText(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        c = plat::ansiUpperChar(c) == c ? plat::ansiLowerChar(c) : plat::ansiUpperChar(c);
    return result;
}

// ------------------------------------------------------------ Tab and Shift+Tab

void TCustomPlainEdit::DoTabKey()
{
    // Tab turns into a block indent only with eoTabIndent and a selection that either spans lines
    // outside column mode or starts at char 1 and reaches past the end of the caret line.
    const bool spansLines = m_selAnchor.Line != m_selHead.Line && m_activeSelMode != smColumn;
    const bool coversCaretLine = SelAvail() && SelFirst().Char == 1 && SelLast().Char > lineLength(m_caretPos.Line);
    if (m_options.contains(eoTabIndent) && (spansLines || coversCaretLine)) {
        DoBlockIndent();
        // DoBlockIndent moves the selection start right by the indent unit; for a whole-line
        // selection the lower end goes back to char 1, so the selection again covers the full line
        // with its new indentation.
        if (coversCaretLine) {
            if (m_selAnchor.Char <= m_selHead.Char)
                m_selAnchor.Char = 1;
            else
                m_selHead.Char = 1;
            InvalidateSelection();
        }
        return;
    }
    // The distance to the next word start of the nearest longer line above.
    int d = 0;
    int usedLine = 0;
    int usedChar = 0;
    // The caret's display column is mapped onto each line above, because tabs make the same char
    // index land at different columns on different lines.
    const int caretColumn = CaretDisplayColumn();
    // Searching upward, the first line that reaches the caret column wins: the rest of its current
    // word is skipped, then the blanks after it. Example: caret at char 1 under "if (x)  y" gives
    // c=1; skipping "if" stops at i=3, skipping the blank stops at i=4, so d=3 and usedChar=4.
    if (m_options.contains(eoSmartTabs) && m_caretPos.Line > 1 && m_caretPos.Line <= m_lines->Count()) {
        for (int line = m_caretPos.Line - 1; line >= 1; --line) {
            const int c = DisplayToBuffer(TDisplayPos{caretColumn, LineToRow(line)}).Char;
            const QString text = lineText(line);
            if (text.size() < c)
                continue;
            int i = c;
            while (i <= text.size() && !isBlankOrTab(text.at(i - 1)))
                ++i;
            while (i <= text.size() && isBlankOrTab(text.at(i - 1)))
                ++i;
            d = i - c;
            usedLine = line;
            usedChar = i;
            break;
        }
    }
    // Any selection is deleted first and recorded as urDelete inside the same Compound as the
    // insertion below.
    Compound compound(*m_undoList);
    if (SelAvail()) {
        m_undoList->RecordChange(urDelete, m_selAnchor, m_selHead, removedText(), m_activeSelMode);
        ReplaceSelectionActive(QString());
    }
    const TBufferCoord start = m_caretPos;
    // Without a smart-tab target, tabs-to-spaces goes to the next tab stop: with tab width 4 and
    // caret at char 6, d = 4 - 5 % 4 = 3, so the caret ends at char 9.
    if (d == 0)
        d = m_options.contains(eoTabsToSpaces) ? m_tabWidth - (start.Char - 1) % m_tabWidth : m_tabWidth;
    const QString line = lineText(start.Line);
    const int column = CaretDisplayColumn();
    // wordColumn is the display column of the found word start, or 0 when no line above qualified.
    const int wordColumn = usedLine > 0 ? BufferToDisplay(TBufferCoord{usedChar, usedLine}).Column : 0;
    QString t;
    int c;
    // There are three cases: blanks only; nothing inserted when trailing spaces are trimmed and
    // the caret is past the line end (the caret just moves into virtual space); otherwise tabs and
    // blanks.
    if (m_options.contains(eoTabsToSpaces)) {
        t = QString(d, kBlank);
        c = start.Char + d;
    } else if (m_options.contains(eoTrimTrailingSpaces) && start.Char > line.size()) {
        // Example without a target: tab width 4, display column 6 gives 4 - 5 % 4 = 3, so the
        // caret moves 3 chars right.
        const int distance =
            usedLine > 0 ? wordColumn - column : m_tabWidth - (column - 1) % m_tabWidth;
        c = start.Char + distance;
    } else {
        const bool blanksOnly = onlyBlanks(line, start.Char - 1);
        // When only blanks or tabs precede the caret, the gap up to the word column is filled with
        // tabs first, then blanks. Example: tab width 4, column 2, word column 11: n=9, stop=3, so
        // one tab (n=6), another tab (n=2), then 2 blanks.
        if (m_options.contains(eoSmartTabs) && usedLine > 0 && blanksOnly) {
            int n = wordColumn - column;
            const int stop = m_tabWidth - (column - 1) % m_tabWidth;
            if (n >= stop) {
                t += kTab;
                n -= stop;
                while (n >= m_tabWidth) {
                    t += kTab;
                    n -= m_tabWidth;
                }
            }
            t += QString(std::max(0, n), kBlank);
        } else {
            t = QString(kTab);
        }
        // With only blanks before the caret and trimming on, the caret advances by the
        // tab-expanded width of t rather than by its character count.
        c = (blanksOnly && m_options.contains(eoTrimTrailingSpaces)) ? start.Char + TabExpandedLength(t, m_tabWidth)
                                                                      : start.Char + int(t.size());
    }
    if (!t.isEmpty()) {
        // A tab goes in at the caret, also in line mode.
        ReplaceSelectionRaw(m_activeSelMode == smLine ? smNormal : m_activeSelMode, t, true);
        // A column-mode insertion gets no urInsert record here.
        if (m_activeSelMode != smColumn)
            m_undoList->RecordChange(urInsert, start, m_caretPos, QString(), smNormal);
    }
    // eoScrollPastEol is held on while `past` exists, so SetCaretColumn can put the caret beyond
    // the line end, as the virtual-space case above requires.
    HoldOption past(m_options, eoScrollPastEol, true);
    SetCaretColumn(c);
    EnsureCaretVisible();
}

void TCustomPlainEdit::DoShiftTabKey()
{
    // This is the same test as in DoTabKey, so Shift+Tab on such a selection unindents the block
    // instead.
    const bool spansLines = m_selAnchor.Line != m_selHead.Line && m_activeSelMode != smColumn;
    const bool coversCaretLine = SelAvail() && SelFirst().Char == 1 && SelLast().Char > lineLength(m_caretPos.Line);
    if (m_options.contains(eoTabIndent) && (spansLines || coversCaretLine)) {
        DoBlockUnindent();
        return;
    }
    const TBufferCoord caret = m_caretPos;
    int x = caret.Char;
    // Smart unindent uses the first line above that is at least x-1 chars long: it steps back over
    // blanks, then over non-blanks, landing on a word start there. Example: caret at char 9 under
    // "ab  cd  ef" goes to 8, 7, then to 5, the start of "cd". Only kBlank is tested here, so tabs
    // count as word characters.
    if (m_options.contains(eoSmartTabs) && x > 1 && caret.Line > 1) {
        for (int line = caret.Line - 1; line >= 1; --line) {
            const QString text = lineText(line);
            if (text.size() < x - 1)
                continue;
            while (x > 1 && text.at(x - 2) == kBlank)
                --x;
            while (x > 1 && text.at(x - 2) != kBlank)
                --x;
            break;
        }
    }
    // If smart unindent did not move, s is the previous tab stop: tab width 4 and caret at char 7
    // give s = 4 * (5 / 4) + 1 = 5. Past the line end the caret jumps to s; a tab just before the
    // caret removes one char; otherwise blanks are stepped over down to s. blankBefore treats
    // positions beyond the text as blank.
    if (x == caret.Char) {
        const QString text = CaretLineText();
        const int s = m_tabWidth * ((caret.Char - 2) / m_tabWidth) + 1;
        const auto blankBefore = [&text](int i) { return i - 1 > text.size() || text.at(i - 2) == kBlank; };
        if (caret.Char > text.size() + 1) {
            x = s;
        } else if (x > 1 && text.at(x - 2) == kTab && s < x) {
            x = x - 1;
        } else {
            while (x > s && x > 1 && blankBefore(x))
                --x;
        }
    }
    // Nothing to remove means no edit and no undo record.
    if (x == caret.Char)
        return;
    SetSelAnchor(TBufferCoord{x, caret.Line});
    SetSelHead(caret);
    // The blanks before the caret, whatever selection mode is chosen.
    SetActiveSelMode(smNormal);
    const QString deleted = removedText();
    ReplaceSelectionActive(QString());
    // The record is written after the deletion and carries the removed text, so undo can put it
    // back.
    m_undoList->RecordChange(urSilentDelete, TBufferCoord{x, caret.Line}, caret, deleted, smNormal);
    SetCaretColumn(x);
}

// ------------------------------------------------------------ block indent

void TCustomPlainEdit::DoBlockIndent()
{
    if (!SelAvail())
        return;
    const TBufferCoord first = SelFirst();
    const TBufferCoord last = SelLast();
    const TPlainSelectionMode oldMode = m_activeSelMode;
    const int endLine = last.Char == 1 ? last.Line - 1 : last.Line;
    // The indent unit is tab-width blanks or a single tab; all shifted positions below move by its
    // length, while ends at char 1 stay put.
    const QString unit = m_options.contains(eoTabsToSpaces) ? QString(m_tabWidth, kBlank) : QString(kTab);
    const int unitLength = int(unit.size());
    const int newCaretChar = last.Char == 1 ? 1 : m_caretPos.Char + unitLength;
    const TBufferCoord newFirst{first.Char + unitLength, first.Line};
    const TBufferCoord newLast{last.Char > 1 ? last.Char + unitLength : last.Char, last.Line};
    // Each covered line gets one unit; joined with CRLF, they form a column block inserted at p in
    // one step.
    QStringList lines;
    for (int line = first.Line; line <= endLine; ++line)
        lines.append(unit);
    const int caretLine = m_caretPos.Line;
    Compound compound(*m_undoList);
    // The Finally runs when the function leaves, the early return below included, and gives back
    // the shifted caret and selection in the old mode.
    Finally select([&] {
        SetCaretAndSel(TBufferCoord{newCaretChar, caretLine}, newFirst, newLast);
        SetActiveSelMode(oldMode);
    });
    if (lines.isEmpty())
        return;
    // A column selection is indented at its left edge; the other modes at char 1.
    const TBufferCoord p{oldMode == smColumn ? std::min(first.Char, last.Char) : 1, first.Line};
    // The selection markers carry the user's mode, which undo and redo give
    // the selection back in. The indentation itself is one column block:
    // a record per line would let a long block outgrow the undo limit and
    // leave it half undone.
    m_undoList->RecordChange(urIndent, first, last, QString(), oldMode);
    InsertColumnBlock(p, p, lines.join(kCRLF), false);
    // The urPaste record spans the inserted block from p to p.Char + unitLength on endLine in
    // column mode.
    m_undoList->RecordChange(urPaste, p, TBufferCoord{p.Char + unitLength, endLine}, QString(), smColumn);
    m_undoList->RecordChange(urIndent, newFirst, newLast, QString(), oldMode);
}

void TCustomPlainEdit::DoBlockUnindent()
{
    if (!SelAvail())
        return;
    TBufferCoord first = SelFirst();
    TBufferCoord last = SelLast();
    const TPlainSelectionMode oldMode = m_activeSelMode;
    const bool column = oldMode == smColumn;
    // A column selection is unindented at its left edge; the other modes at char 1.
    const int x = column ? std::min(first.Char, last.Char) : 1;
    const int endLine = last.Char == 1 ? last.Line - 1 : last.Line;
    QStringList pieces;
    bool any = false;
    int caretChar = m_caretPos.Char;
    for (int line = first.Line; line <= endLine; ++line) {
        const QString text = lineText(line);
        int n = 0;
        // Each line loses one tab at x, or up to tab-width blanks plus one tab if fewer blanks
        // came first. With tab width 4, "  \tfoo" loses 3 chars and "      foo" loses 4.
        if (x <= text.size()) {
            if (text.at(x - 1) == kTab) {
                n = 1;
            } else {
                while (n < m_tabWidth && x + n <= text.size() && text.at(x - 1 + n) == kBlank)
                    ++n;
                if (n < m_tabWidth && x + n <= text.size() && text.at(x - 1 + n) == kTab)
                    ++n;
            }
        }
        // pieces keeps the exact text removed from each line, in line order, and an empty string
        // where nothing goes.
        pieces.append(text.mid(x - 1, n));
        any = any || n > 0;
        // On the caret line the caret moves left by what was removed, unless it is at char 1, and
        // never below 1.
        if (line == m_caretPos.Line && caretChar != 1)
            caretChar = std::max(1, caretChar - n);
    }
    const TBufferCoord caret{caretChar, m_caretPos.Line};
    // The lambda captures first and last by reference, so the adjustments made at the end of the
    // function are what get applied.
    Finally select([&] {
        SetCaretAndSel(caret, first, last);
        SetActiveSelMode(oldMode);
    });
    if (!any)
        return;
    {
        Compound compound(*m_undoList);
        MoveCaret(TBufferCoord{m_caretPos.Char, first.Line});
        for (int i = 0; i < pieces.size(); ++i) {
            if (pieces[i].isEmpty())
                continue;
            QString text = lineText(first.Line + i);
            text.remove(x - 1, pieces[i].size());
            // SetStrings takes a 0-based index, hence the -1.
            m_lines->SetStrings(first.Line + i - 1, text);
        }
        // A single urUnindent record carries every line's removed piece, joined with CRLF.
        m_undoList->RecordChange(urUnindent, first, last, pieces.join(kCRLF), oldMode);
    }
    // Outside column mode the selection ends move left by what their lines lost; last moves only
    // when its own line was unindented, that is when it did not end at char 1.
    if (!column) {
        first.Char = std::max(1, first.Char - int(pieces.front().size()));
        if (endLine == last.Line)
            last.Char = std::max(1, last.Char - int(pieces.back().size()));
    }
}

// ------------------------------------------------------------ case

void TCustomPlainEdit::DoCaseChange(TPlainEditorCommand command)
{
    // The word commands act on the word at the caret; the Block variants act on the selection, or
    // on the character under the caret when there is none.
    const bool wordCommand =
        command == ecUpperCase || command == ecLowerCase || command == ecToggleCase || command == ecTitleCase;
    const bool hadSelection = SelAvail();
    const TBufferCoord oldFirst = SelFirst();
    const TBufferCoord oldLast = SelLast();
    const TBufferCoord oldCaret = m_caretPos;
    // The caret goes back to where it was and the selection collapses on exit; for a Block command
    // without a selection the caret stays where the conversion left it.
    Finally restore([&] {
        if (hadSelection || wordCommand)
            MoveCaretAndCollapse(oldCaret);
    });
    if (wordCommand) {
        SetSelWord();
        // If there is no word at the caret, at most two steps back to the previous word start are
        // tried.
        for (int tries = 0; tries < 2 && !SelAvail(); ++tries) {
            MoveCaret(PrevWordPos());
            SetSelWord();
        }
    } else if (!hadSelection) {
        // At or past the line end nothing is converted; the caret just goes to the start of the
        // next line, if there is one.
        if (m_caretPos.Char > lineLength(m_caretPos.Line)) {
            if (m_caretPos.Line < m_lines->Count())
                MoveCaret(TBufferCoord{1, m_caretPos.Line + 1});
            return;
        }
        // Otherwise the single character under the caret becomes the selection.
        MoveCaretHorizontally(1, true);
    }
    // A column block converts what deleting it removes (no padding).
    QString w = m_activeSelMode == smColumn ? removedText() : SelectedText();
    if (w.isEmpty())
        return;
    switch (command) {
    case ecUpperCase:
    case ecUpperCaseBlock:
        w = plat::AnsiUpperCase(w);
        break;
    case ecLowerCase:
    case ecLowerCaseBlock:
        w = plat::AnsiLowerCase(w);
        break;
    case ecToggleCase:
    case ecToggleCaseBlock:
        w = ToggleCaseText(w);
        break;
    case ecTitleCase:
        // Title case upper-cases the first character and lowers the rest: "hELLO" becomes "Hello".
        w = plat::AnsiUpperCase(w.left(1)) + plat::AnsiLowerCase(w.mid(1));
        break;
    default:
        return;
    }
    Compound compound(*m_undoList);
    // The old selection (or caret) and the caret position are recorded before the replacement, so
    // undo can restore them.
    if (hadSelection)
        m_undoList->RecordChange(urSelection, oldFirst, oldLast, QString(), m_activeSelMode);
    else
        m_undoList->RecordChange(urSelection, oldCaret, oldCaret, QString(), m_activeSelMode);
    m_undoList->RecordChange(urCaret, oldCaret, oldCaret, QString(), m_activeSelMode);
    ReplaceSelection(w);
}
