/*
 * Keeps the text of a syntax-coloured editor as a list of lines that hold no line breaks, with a
 * caret and a selection anchor counted in 1-based character columns, where a surrogate pair is one
 * column. Each edit copies the lines, changes the copy and stores it through writeLines, then
 * calls changed(), which sets Modified, cuts the colour map back to the edited line and raises
 * OnChange. Keys, clipboard, undo snapshots, bookmarks, breakpoints and executable-line flags all
 * work on this line list. Colours are built lazily by UpdateSyntax with the parser that
 * SetSyntaxLanguage configures. The view learns of changes only through the OnRepaint, OnChangePos
 * and OnChange callbacks.
 */
#include "zdSyntaxMemoModel.h"

#include "Services.h"
#include "zs_iinterpreter.h"
#include "zs_iparser.h"

#include <QXmlStreamReader>
#include <Qt>

#include <algorithm>

namespace zd {

namespace {

// The keywords of the SQL syntax, in the order the list has always had.
constexpr const char* kSqlKeywords =
    "active,after,all,alter,and,any,as,asc,ascending,at,auto,base_name,before,begin,between,by,cache,call,"
    "cast,check,column,commit,committed,computed,conditional,constraint,containing,count,create,current,"
    "cursor,database,debug,declare,default,delete,desc,descending,distinct,do,domain,drop,else,end,"
    "entry_point,escape,exception,execute,exists,exit,external,extract,filter,for,foreign,from,full,"
    "function,generator,grant,group,having,if,in,inactive,index,inner,insert,into,is,isolation,join,key,"
    "left,level,like,merge,names,no,not,null,of,on,only,or,order,outer,parameter,password,plan,position,"
    "primary,privileges,procedure,protected,read,retain,returns,revoke,right,rollback,schema,select,set,"
    "shadow,shared,snapshot,some,suspend,table,then,to,transaction,trigger,uncommitted,union,unique,update,"
    "user,using,values,view,wait,when,where,while,with,work";

// The Tab key inserts kTabWidth - (column % kTabWidth) blanks: from column 1 that is 7 blanks,
// leaving the caret on column 8, and from column 8 it is 8 blanks, leaving it on column 16.
constexpr int kTabWidth = 8;
constexpr int kIndentStep = 2;
// Text(), SelText and the colour map join lines with this, so every offset into Text() counts 2
// units per line end whatever line ends the text was read with.
const QString kCRLF = QStringLiteral("\r\n");

// Orders by line, then by column; the cleared anchor {0, 0} sorts before every real position.
bool lessPos(MemoPos a, MemoPos b)
{
    // Compares the lines first, and the columns only when the lines are equal.
    return a.line != b.line ? a.line < b.line : a.column < b.column;
}

// Strips every trailing character whose code is at most that of a blank, so tabs and control
// characters go too, not only blanks.
QString rtrim(const QString& s)
{
    int n = int(s.size());
    while (n > 0 && s.at(n - 1).unicode() <= ' ')
        --n;
    return s.left(n);
}

// The pieces of a text between its line ends: CR LF, a lone CR and a lone LF
// each end a line, so that no line of the editor ever holds a break.
QStringList splitAtLineEnds(const QString& Text)
{
    QStringList pieces;
    qsizetype start = 0;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        pieces.append(Text.mid(start, i - start));
        // CR followed by LF is one line end, so it gives no empty piece between the two.
        if (c == u'\r' && i + 1 < n && Text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    pieces.append(Text.mid(start));
    return pieces;
}

// UTF-16 units of the character starting at Index.
qsizetype unitsAt(QStringView Text, qsizetype Index)
{
    // A high surrogate at the last unit, or one not followed by a low surrogate, counts as one
    // unit on its own.
    return Index + 1 < Text.size() && Text.at(Index).isHighSurrogate() && Text.at(Index + 1).isLowSurrogate() ? 2 : 1;
}

// A count of zero or less gives an empty string, so padding a line that already reaches the wanted
// column adds nothing.
QString blanks(int Count) { return QString(std::max(Count, 0), u' '); }

} // namespace

// Counts characters rather than units: "a😀" is 3 UTF-16 units but 2 columns.
int memoColumnCount(QStringView Text)
{
    int count = 0;
    for (qsizetype i = 0; i < Text.size(); i += unitsAt(Text, i))
        ++count;
    return count;
}

// Maps a 1-based column to a 0-based unit offset, counting each column past the end as one unit,
// as if the line were padded with blanks. In "a😀", column 2 gives 1, column 3 gives 3, and column
// 5 gives 3 + (5 - 3) = 5. Columns below 1 give 0.
qsizetype memoUnitOf(QStringView Text, int Column)
{
    qsizetype i = 0;
    int column = 1;
    while (column < Column && i < Text.size()) {
        i += unitsAt(Text, i);
        ++column;
    }
    return i + std::max(Column - column, 0);
}

// Works as the inverse of memoUnitOf: a unit inside a surrogate pair gives the pair's column, and
// each unit past the end adds one column. In "a😀", unit 2 gives column 2 and unit 5 gives 3 + 2 =
// 5.
int memoColumnOf(QStringView Text, qsizetype Unit)
{
    qsizetype i = 0;
    int column = 1;
    while (i < Text.size()) {
        const qsizetype next = i + unitsAt(Text, i);
        if (Unit < next)
            return column;
        i = next;
        ++column;
    }
    return column + int(std::max<qsizetype>(Unit - i, 0));
}

// Starts with one empty line, one executable flag and every bookmark slot at -1, meaning empty.
// SetSyntaxLanguage sets the same two parser switches again after Clear().
SyntaxMemoModel::SyntaxMemoModel() : m_parser(std::make_unique<TzsParser>())
{
    m_bookmarks.fill(-1);
    m_lines.append(QString());
    m_exec.assign(1, 0);
    m_parser->AutoSkip = false;
    m_parser->TrackLines = false;
}

SyntaxMemoModel::~SyntaxMemoModel() = default;

// ---------------------------------------------------------------- text

void SyntaxMemoModel::SetLines(const QStringList& Lines)
{
    // A string of the list that holds line ends is as many lines.
    m_lines.clear();
    for (const QString& line : Lines)
        m_lines.append(splitAtLineEnds(line));
    resetAfterWrite();
}

// Joins with CR LF whatever line ends the text was read with.
QString SyntaxMemoModel::Text() const { return m_lines.join(kCRLF); }

void SyntaxMemoModel::SetText(const QString& Text)
{
    // "a\r\n" gives one line "a", while "" and "\n" each give one empty line.
    QStringList lines = splitAtLineEnds(Text);
    // A final line end ends the last line; it opens no new one.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    SetLines(lines);
}

QString SyntaxMemoModel::Line(int Line) const
{
    // A line number out of range gives an empty string; charAt, firstNonBlank and trimmedLength
    // depend on this to treat such lines as empty.
    return Line >= 1 && Line <= LineCount() ? m_lines.at(Line - 1) : QString();
}

int SyntaxMemoModel::ColumnOfUnit(int Line, int UnitColumn) const
{
    // Turns a 1-based unit position into a character column; values below 1 count as 1.
    return memoColumnOf(this->Line(Line), qsizetype(std::max(UnitColumn, 1)) - 1);
}

// Gives 0 for columns before 1 or past the line's end. isWordChar(0) is false, so the word scans
// stop there.
char32_t SyntaxMemoModel::charAt(int Line, int Column) const
{
    const QString s = this->Line(Line);
    const qsizetype i = memoUnitOf(s, Column);
    if (Column < 1 || i >= s.size())
        return 0;
    if (unitsAt(s, i) == 2)
        return QChar::surrogateToUcs4(s.at(i), s.at(i + 1));
    return s.at(i).unicode();
}

// Used only when the whole text is replaced from outside. It moves the caret to {1, 1}, clears the
// anchor, scrolls to the top and sizes the executable flags to one per line.
void SyntaxMemoModel::resetAfterWrite()
{
    if (m_lines.isEmpty())
        m_lines.append(QString());
    measureLines();
    m_exec.assign(size_t(m_lines.size()), 0);
    m_map.clear();
    m_undo.clear();
    m_caret = {1, 1};
    m_anchor = {0, 0};
    TopLine = 0;
    LeftColumn = 0;
    caretMoved();
    repaint();
}

// Internal edits keep caret, undo and colours; the executable marks belong
// to the text that was compiled and do not survive a change of it.
void SyntaxMemoModel::writeLines(const QStringList& Lines)
{
    // Leaves the colour map and the undo stack alone; callers snapshot first through saveUndo and
    // then call changed() so that stale colours are cut.
    m_lines = Lines;
    if (m_lines.isEmpty())
        m_lines.append(QString());
    measureLines();
    m_exec.assign(size_t(m_lines.size()), 0);
}

// m_longest is counted in characters, not units.
void SyntaxMemoModel::measureLines()
{
    m_longest = 0;
    for (const QString& line : m_lines)
        m_longest = std::max(m_longest, memoColumnCount(line));
}

// InvalidateSyntax runs before OnChange, so the handler already sees a colour map cut back to the
// edit.
void SyntaxMemoModel::changed(int Top)
{
    Modified = true;
    InvalidateSyntax(Top);
    if (OnChange)
        OnChange();
}

void SyntaxMemoModel::caretMoved()
{
    if (OnChangePos)
        OnChangePos();
}

void SyntaxMemoModel::repaint()
{
    if (OnRepaint)
        OnRepaint();
}

// Counts the characters before the trailing blanks; End and SelectAll put the caret just past
// them.
int SyntaxMemoModel::trimmedLength(int Line) const { return memoColumnCount(rtrim(this->Line(Line))); }

// Gives the 1-based position of the first character that is not a blank, or 0 for an empty or
// all-blank line; tabs count as non-blank. Only blanks come before that character, so its unit
// position and its column are the same.
int SyntaxMemoModel::firstNonBlank(int Line) const
{
    const QString s = this->Line(Line);
    for (int i = 0; i < s.size(); ++i)
        if (s.at(i) != u' ')
            return i + 1;
    return 0;
}

// ---------------------------------------------------------------- caret and view

void SyntaxMemoModel::SetView(int Columns, int Lines)
{
    // Negative sizes become 0, and a size of 0 turns off the scrolling that SetCaretPos does.
    VisibleColumns = std::max(0, Columns);
    VisibleLines = std::max(0, Lines);
}

void SyntaxMemoModel::ScrollTo(int Column, int Line)
{
    // TopLine and LeftColumn count the lines and columns hidden above and to the left, so both are
    // 0-based.
    LeftColumn = std::clamp(Column, 0, MaxColumn());
    TopLine = std::clamp(Line, 0, LineCount());
    caretMoved();
    repaint();
}

void SyntaxMemoModel::SetCaretPos(int Column, int Line)
{
    // Any caret move removes the message line.
    if (!m_message.isEmpty()) {
        m_message.clear();
        repaint();
    }
    Column = std::max(1, std::min(Column, MaxColumn()));
    Line = std::max(1, std::min(Line, LineCount()));
    m_caret = {Column, Line};
    if (VisibleColumns > 0 && VisibleLines > 0) {
        if (TopLine >= LineCount())
            TopLine = LineCount() - 1;
        // With 80 visible columns and LeftColumn 0, column 85 sets LeftColumn to 5, which shows
        // columns 6 to 85.
        if (Column > LeftColumn + VisibleColumns) {
            LeftColumn += Column - LeftColumn - VisibleColumns;
        } else if (Column > LeftColumn) {
            if (Line > TopLine + VisibleLines)
                TopLine += Line - TopLine - VisibleLines;
            else if (Line <= TopLine)
                TopLine = Line - 1;
        } else {
            LeftColumn = Column - 1;
        }
    }
    // Only the caret callback is raised; callers that change the selection or the view call
    // repaint themselves.
    caretMoved();
}

void SyntaxMemoModel::moveCaret(int Column, int Line) { SetCaretPos(Column, Line); }

int SyntaxMemoModel::CaretOffset() const
{
    int offset = 0;
    for (int i = 1; i < m_caret.line; ++i)
        offset += int(m_lines.at(i - 1).size()) + 2;
    // A caret past its line's end stands at that end in the text: the
    // columns beyond it are no characters.
    const QString line = Line(m_caret.line);
    return offset + int(std::min(memoUnitOf(line, m_caret.column), line.size())) + 1;
}

// Without a selection, both ends are the caret.
MemoPos SyntaxMemoModel::SelStart() const
{
    if (!HasSelection())
        return m_caret;
    return lessPos(m_anchor, m_caret) ? m_anchor : m_caret;
}

MemoPos SyntaxMemoModel::SelEnd() const
{
    if (!HasSelection())
        return m_caret;
    return lessPos(m_anchor, m_caret) ? m_caret : m_anchor;
}

// Only the caret is clamped; the anchor is stored as given.
void SyntaxMemoModel::SetSelection(MemoPos Anchor, MemoPos Caret)
{
    m_anchor = Anchor;
    SetCaretPos(Caret.column, Caret.line);
    repaint();
}

// Extending keeps an anchor that is already set, so repeated shift-clicks grow or shrink one
// selection; otherwise the old caret becomes the anchor.
void SyntaxMemoModel::ClickAt(MemoPos Cell, bool Extend)
{
    const MemoPos before = m_caret;
    SetCaretPos(Cell.column, Cell.line);
    if (Extend) {
        if (!HasSelection())
            m_anchor = before;
    } else {
        m_anchor = {0, 0};
    }
    repaint();
}

// Columns past a line's end yield no characters, because mid and left stop at the string's end.
QString SyntaxMemoModel::SelText() const
{
    if (!HasSelection())
        return {};
    MemoPos from = SelStart();
    MemoPos to = SelEnd();
    // A start past the text of a line that is not the last moves to the start of the next line, so
    // the line break after that line is not copied.
    if (from.column > trimmedLength(from.line) + 1 && from.line < LineCount())
        from = {1, from.line + 1};
    if (lessPos(to, from) || from == to)
        return {};
    const QString first = Line(from.line);
    const QString last = Line(to.line);
    if (from.line == to.line)
        return first.mid(memoUnitOf(first, from.column), memoUnitOf(first, to.column) - memoUnitOf(first, from.column));
    QString s = first.mid(memoUnitOf(first, from.column));
    for (int l = from.line + 1; l < to.line; ++l)
        s += kCRLF + Line(l);
    s += kCRLF + last.left(memoUnitOf(last, to.column));
    return s;
}

// Removes [From, To) without a snapshot or notification; the start line is
// padded to the start column, the end column cut to the end line's end.
// Blanks at a line's end are characters like any other: a range that takes
// them (a match found, a selection over them) takes them away, as SelText
// gives them.
void SyntaxMemoModel::removeRange(MemoPos From, MemoPos To)
{
    QStringList lines = m_lines;
    QString& first = lines[From.line - 1];
    first += blanks(From.column - 1 - memoColumnCount(first));
    const QString last = lines.at(To.line - 1);
    int endColumn = std::min(To.column, memoColumnCount(last) + 1);
    if (To.line == From.line)
        endColumn = std::max(endColumn, From.column);
    const QString tail = last.mid(memoUnitOf(last, endColumn));
    first = first.left(memoUnitOf(first, From.column)) + tail;
    for (int l = To.line; l > From.line; --l)
        lines.removeAt(From.line);
    writeLines(lines);
}

void SyntaxMemoModel::ReplaceSelection(const QString& S)
{
    // Snapshots only when UndoPending is set. removeRange pads the first line to the start column,
    // so an empty S leaves the caret exactly on that column.
    saveUndo();
    const MemoPos from = SelStart();
    const MemoPos to = SelEnd();
    removeRange(from, to);
    // The lines of the removed range close up on its first line.
    collapseMarks(from.line, to.line);
    const QStringList pieces = splitAtLineEnds(S);
    QStringList lines = m_lines;
    const QString line = lines.at(from.line - 1);
    const qsizetype split = memoUnitOf(line, from.column);
    const QString head = line.left(split);
    const QString tail = line.mid(split);
    // With "abcd", the caret at {3, 1} and S = "x\ny", the lines become "abx" and "ycd" and the
    // caret lands at {2, 2}.
    lines[from.line - 1] = head + pieces.first();
    for (int i = 1; i < pieces.size(); ++i)
        lines.insert(from.line - 1 + i, pieces.at(i));
    const int lastLine = from.line + int(pieces.size()) - 1;
    const int caretColumn = memoColumnCount(lines.at(lastLine - 1)) + 1;
    lines[lastLine - 1] += tail;
    writeLines(lines);
    m_anchor = {0, 0};
    SetCaretPos(caretColumn, lastLine);
    // The edit starts on the range's first line, where the caret stood once
    // the range was gone. As with a line broken by Enter, the lines inserted
    // push that line down when they come before its first character, else
    // only the lines below it: a line whose start stays keeps its marks.
    ShiftMarks(from.column == 1 ? from.line : from.line + 1, lastLine - from.line);
    changed(from.line);
    repaint();
}

void SyntaxMemoModel::SelectAll()
{
    // The caret ends just past the last line's text, so that line's trailing blanks are not
    // selected.
    m_anchor = {1, 1};
    SetCaretPos(trimmedLength(LineCount()) + 1, LineCount());
    repaint();
}

// Counts ASCII letters, digits, '_', codes 192 to 255 and any Unicode letter as word characters; 0
// is not one.
bool SyntaxMemoModel::isWordChar(char32_t C) const
{
    return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' ||
           (C >= 192 && C <= 255) || QChar::isLetter(C);
}

// Starts no further right than just past the line's text, skips non-word characters and then word
// characters, and never leaves the line.
void SyntaxMemoModel::wordLeft()
{
    int line = m_caret.line;
    int column = std::min(m_caret.column, trimmedLength(line) + 1);
    while (column > 1 && !isWordChar(charAt(line, column - 1)))
        --column;
    while (column > 1 && isWordChar(charAt(line, column - 1)))
        --column;
    moveCaret(column, line);
}

// From past a line's text it goes to the start of the next line. It then skips a word and the gap
// after it: in "ab  cd" it goes from column 1 to column 5. Running off the end leaves the caret
// just past the text.
void SyntaxMemoModel::wordRight()
{
    int line = m_caret.line;
    int column = m_caret.column;
    if (column > trimmedLength(line) && line < LineCount()) {
        ++line;
        column = 1;
    }
    const int end = LineLength(line);
    while (column <= end && isWordChar(charAt(line, column)))
        ++column;
    while (column <= end && !isWordChar(charAt(line, column)))
        ++column;
    if (column > end)
        column = trimmedLength(line) + 1;
    moveCaret(column, line);
}

// Grows left and right over word characters around the caret. Where there is none, the anchor and
// the caret meet on one position; Ctrl+Backspace and Ctrl+Delete use this before deleting.
void SyntaxMemoModel::SelectWordAtCaret()
{
    const int line = m_caret.line;
    int column = m_caret.column;
    while (column > 1 && isWordChar(charAt(line, column - 1)))
        --column;
    int end = column;
    while (isWordChar(charAt(line, end)))
        ++end;
    m_anchor = {column, m_caret.line};
    SetCaretPos(end, m_caret.line);
    repaint();
}

// Unlike SelectWordAtCaret, it first clamps the caret to the line's end. In "select name" with the
// caret on column 10, it gives "name".
QString SyntaxMemoModel::WordAtCaret() const
{
    const int line = m_caret.line;
    const QString s = Line(line);
    int column = std::min(m_caret.column, memoColumnCount(s) + 1);
    while (column > 1 && isWordChar(charAt(line, column - 1)))
        --column;
    int end = column;
    while (isWordChar(charAt(line, end)))
        ++end;
    const qsizetype from = memoUnitOf(s, column);
    return s.mid(from, memoUnitOf(s, end) - from);
}

// ---------------------------------------------------------------- clipboard and undo

void SyntaxMemoModel::CopyToClipboard()
{
    // An empty selection leaves the clipboard unchanged.
    const QString s = SelText();
    if (!s.isEmpty())
        plat::Services().SetClipboardText(s);
}

void SyntaxMemoModel::CutToClipboard()
{
    // Returns early so that an empty cut neither snapshots nor edits.
    if (!HasSelection())
        return;
    CopyToClipboard();
    ReplaceSelection(QString());
}

// Clipboard text with line breaks becomes several lines through ReplaceSelection.
void SyntaxMemoModel::PasteFromClipboard() { ReplaceSelection(plat::Services().ClipboardText()); }

// Takes one snapshot per raised UndoPending flag. KeyDown raises the flag after each key, and
// KeyPress clears it, so a run of typed characters shares one snapshot. Past kUndoLimit the oldest
// snapshot is dropped.
void SyntaxMemoModel::saveUndo()
{
    if (!UndoPending)
        return;
    m_undo.push_back({m_caret, m_lines});
    if (int(m_undo.size()) > kUndoLimit)
        m_undo.erase(m_undo.begin());
    UndoPending = false;
}

// Restores only the lines and the caret; bookmarks and breakpoints stay where the later edits left
// them. changed(1) makes the whole text be coloured again.
void SyntaxMemoModel::Undo()
{
    UndoPending = true;
    if (m_undo.empty())
        return;
    Snapshot s = std::move(m_undo.back());
    m_undo.pop_back();
    writeLines(s.lines);
    m_anchor = {0, 0};
    SetCaretPos(s.caret.column, s.caret.line);
    changed(1);
    repaint();
}

// Position is a 1-based offset into Text(). On success it moves past the match, so calling again
// finds the next one.
bool SyntaxMemoModel::FindText(const QString& Text, bool MatchCase, int& Position)
{
    // A text of one line has never been searched; kept so.
    if (LineCount() < 2)
        return false;
    if (Position < 1)
        Position = 1;
    const QString all = this->Text();
    const QString& what = Text;
    // Letter case is ignored character by character (case folding), which
    // never changes a length: an upper-cased text may be longer (ß gives SS),
    // and its offsets would then miss the characters found.
    const qsizetype hit = all.indexOf(what, Position - 1, MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    if (hit < 0 || what.isEmpty())
        return false;
    // The offset back to line and column.
    int line = 1;
    qsizetype lineStart = 0;
    for (;;) {
        const qsizetype len = m_lines.at(line - 1).size();
        if (hit <= lineStart + len || line == LineCount())
            break;
        lineStart += len + 2;
        ++line;
    }
    const QString found = m_lines.at(line - 1);
    const int column = memoColumnOf(found, hit - lineStart);
    m_anchor = {column, line};
    // Placing the caret at the match's end first scrolls that end into view. The caret is then set
    // back directly, without SetCaretPos, so the view stays as it is.
    SetCaretPos(column + memoColumnCount(what), line);
    // The caret sits at the hit's start, the selection's end after it.
    const MemoPos end = m_caret;
    m_caret = {column, line};
    m_anchor = end;
    Position = int(hit) + int(what.size()) + 1;
    caretMoved();
    repaint();
    return true;
}

// ---------------------------------------------------------------- keys

void SyntaxMemoModel::splitLine()
{
    // Moves the text right of the caret to a new line, then indents that line like the split line.
    const int line = m_caret.line;
    const int column = m_caret.column;
    QStringList lines = m_lines;
    const QString s = lines.at(line - 1);
    // The whole tail moves to the new line, however long the line is.
    const QString head = s.left(memoUnitOf(s, column));
    const QString tail = s.mid(memoUnitOf(s, column));
    lines[line - 1] = head;
    lines.insert(line, tail);
    writeLines(lines);
    // Splitting at column 1 pushes the whole line down, marks included; otherwise only the lines
    // below move.
    ShiftMarks(column == 1 ? line : line + 1, 1);
    m_anchor = {0, 0};
    SetCaretPos(1, line + 1);
    // The new line gets the split line's indentation, or the caret column when that line is blank.
    // For "  if x" the new line gets 2 blanks and the caret goes to column 3.
    int indent = firstNonBlank(line);
    if (indent == 0)
        indent = column;
    changed(line);
    if (indent > 1)
        ReplaceSelection(QString(indent - 1, u' '));
    repaint();
}

void SyntaxMemoModel::backspace(bool Ctrl)
{
    if (Ctrl && !HasSelection())
        SelectWordAtCaret();
    if (HasSelection()) {
        ReplaceSelection(QString());
        return;
    }
    const int line = m_caret.line;
    const int column = m_caret.column;
    if (column > 1) {
        const int first = firstNonBlank(line);
        if (first == 0 || column == first) {
            // Unindent to the indentation of the nearest less indented line
            // above.
            int target = column - 1;
            for (int l = line - 1; l >= 1; --l) {
                const int f = firstNonBlank(l);
                if (f > 0 && f < column) {
                    target = f;
                    break;
                }
            }
            m_anchor = {target, line};
        } else {
            m_anchor = {column - 1, line};
        }
        ReplaceSelection(QString());
        return;
    }
    if (line == 1)
        return;
    // At column 1 it joins the line to the previous one, dropping that line's trailing blanks, and
    // puts the caret at the join.
    saveUndo();
    QStringList lines = m_lines;
    const QString prev = rtrim(lines.at(line - 2));
    lines[line - 2] = prev + lines.at(line - 1);
    lines.removeAt(line - 1);
    writeLines(lines);
    // The joined line's marks go with its text to the line above.
    collapseMarks(line - 1, line);
    m_anchor = {0, 0};
    SetCaretPos(memoColumnCount(prev) + 1, line - 1);
    changed(line - 1);
    repaint();
}

void SyntaxMemoModel::deleteKey(bool Ctrl)
{
    if (Ctrl && !HasSelection())
        SelectWordAtCaret();
    if (HasSelection()) {
        ReplaceSelection(QString());
        return;
    }
    const int line = m_caret.line;
    const int column = m_caret.column;
    QStringList lines = m_lines;
    QString s = lines.at(line - 1);
    if (column <= memoColumnCount(s)) {
        saveUndo();
        const qsizetype at = memoUnitOf(s, column);
        s.remove(at, unitsAt(s, at));
        lines[line - 1] = s;
    } else {
        if (line >= LineCount())
            return;
        saveUndo();
        s += blanks(column - 1 - memoColumnCount(s));
        lines[line - 1] = s + rtrim(lines.at(line));
        lines.removeAt(line);
        collapseMarks(line, line + 1);
    }
    writeLines(lines);
    changed(line);
    repaint();
}

void SyntaxMemoModel::deleteCaretLine()
{
    saveUndo();
    const int line = m_caret.line;
    QStringList lines = m_lines;
    if (line == LineCount()) {
        lines[line - 1].clear();
        writeLines(lines);
        m_anchor = {0, 0};
        SetCaretPos(1, line);
    } else {
        lines.removeAt(line - 1);
        writeLines(lines);
        // The deleted line's breakpoint and bookmarks go before the lines below shift up;
        // otherwise the next line's marks would join them on the same line. Bookmarks hold 0-based
        // indexes, hence line - 1.
        DeleteBreakpoint(line);
        for (int n = 0; n < kBookmarkCount; ++n)
            if (m_bookmarks[size_t(n)] == line - 1)
                m_bookmarks[size_t(n)] = -1;
        ShiftMarks(line + 1, -1);
        m_anchor = {0, 0};
        SetCaretPos(m_caret.column, line);
    }
    changed(line);
    repaint();
}

void SyntaxMemoModel::shiftBlock(bool Indent)
{
    if (!HasSelection())
        return;
    saveUndo();
    const MemoPos from = SelStart();
    const MemoPos to = SelEnd();
    // A selection that ends at column 1 of a later line leaves that line out.
    const int last = to.column == 1 && to.line > from.line ? to.line - 1 : to.line;
    QStringList lines = m_lines;
    if (Indent) {
        for (int l = from.line; l <= last; ++l)
            lines[l - 1].prepend(QString(kIndentStep, u' '));
    } else {
        int smallest = 0; // the least indentation of a line that is not blank
        for (int l = from.line; l <= last; ++l)
            if (const int f = firstNonBlank(l); f > 0)
                smallest = smallest == 0 ? f : std::min(smallest, f);
        // Takes away no more than the smallest indentation among the non-blank lines, which keeps
        // their relative indentation. With first non-blanks at 2 and 5, only 1 blank goes from
        // each line. Blank lines are left untouched.
        const int n = smallest == 0 ? 0 : std::min(kIndentStep, smallest - 1);
        for (int l = from.line; l <= last; ++l)
            if (firstNonBlank(l) > 0)
                lines[l - 1].remove(0, n);
    }
    writeLines(lines);
    changed(from.line);
    repaint();
}

void SyntaxMemoModel::pageUp()
{
    const int v = VisibleLines;
    int& t = TopLine;
    int line = m_caret.line;
    if (v < t) {
        t = t - v + 1;
        line -= v - 1;
    } else if (t < 1) {
        line = 1;
    } else {
        line -= t;
        t = 0;
    }
    SetCaretPos(m_caret.column, line);
    repaint();
}

void SyntaxMemoModel::pageDown()
{
    const int v = VisibleLines;
    int line = m_caret.line;
    if (TopLine + v < LineCount()) {
        TopLine += v - 1;
        line += v - 1;
    } else {
        TopLine = LineCount();
        line = LineCount();
    }
    SetCaretPos(m_caret.column, line);
    repaint();
}

// Returns true for a handled key. It returns false for Enter with a modifier, for keys it does not
// know, and for other keys without Ctrl, so the caller can handle those.
bool SyntaxMemoModel::KeyDown(int Key, bool Shift, bool Ctrl, bool Alt)
{
    const MemoPos before = m_caret;
    bool navigation = false;
    switch (Key) {
    case Qt::Key_Left:
        if (Ctrl)
            wordLeft();
        else
            moveCaret(m_caret.column - 1, m_caret.line);
        navigation = true;
        break;
    case Qt::Key_Right:
        if (Ctrl)
            wordRight();
        else
            moveCaret(m_caret.column + 1, m_caret.line);
        navigation = true;
        break;
    case Qt::Key_Up:
        moveCaret(m_caret.column, m_caret.line - 1);
        navigation = true;
        break;
    case Qt::Key_Down:
        moveCaret(m_caret.column, m_caret.line + 1);
        navigation = true;
        break;
    case Qt::Key_Home:
        if (Ctrl)
            moveCaret(1, 1);
        else
            moveCaret(1, m_caret.line);
        navigation = true;
        break;
    case Qt::Key_End:
        if (Ctrl)
            moveCaret(trimmedLength(LineCount()) + 1, LineCount());
        else
            moveCaret(trimmedLength(m_caret.line) + 1, m_caret.line);
        navigation = true;
        break;
    case Qt::Key_PageUp:
        pageUp();
        navigation = true;
        break;
    case Qt::Key_PageDown:
        pageDown();
        navigation = true;
        break;
    case Qt::Key_Backspace:
        backspace(Ctrl);
        UndoPending = true;
        return true;
    case Qt::Key_Delete:
        if (Shift)
            CutToClipboard();
        else
            deleteKey(Ctrl);
        // Raising the flag after each edit key makes the next edit take its own snapshot.
        UndoPending = true;
        return true;
    case Qt::Key_Tab:
        // Inserts blanks up to the next multiple of kTabWidth columns; with a selection, the
        // blanks replace it.
        ReplaceSelection(QString(kTabWidth - (m_caret.column % kTabWidth), u' '));
        UndoPending = true;
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Shift || Ctrl || Alt)
            return false;
        splitLine();
        UndoPending = true;
        return true;
    case Qt::Key_Insert:
        if (Ctrl)
            CopyToClipboard();
        else if (Shift)
            PasteFromClipboard();
        // Plain Insert does nothing, but it still counts as handled.
        UndoPending = true;
        return true;
    default:
        break;
    }
    // After a move, Shift keeps or starts the selection from the caret as it was before the key;
    // any other move drops the selection.
    if (navigation) {
        UndoPending = true;
        if (Shift) {
            if (!HasSelection())
                m_anchor = before;
        } else {
            m_anchor = {0, 0};
        }
        repaint();
        return true;
    }
    if (!Ctrl)
        return false;
    if (Key >= Qt::Key_0 && Key <= Qt::Key_9) {
        const int n = Key - Qt::Key_0;
        if (!Shift) {
            GotoBookmark(n);
        } else {
            // Ctrl+Shift+digit sets bookmark n on a line that has none, clears it when the line
            // holds that same number, and does nothing when the line holds another number.
            const int held = BookmarkAt(m_caret.line - 1);
            if (held < 0)
                SetBookmark(m_caret.line - 1, n);
            else if (held == n)
                ClearBookmark(n);
        }
        return true;
    }
    switch (Key) {
    case Qt::Key_A:
        SelectAll();
        return true;
    case Qt::Key_C:
        CopyToClipboard();
        return true;
    case Qt::Key_V:
        PasteFromClipboard();
        return true;
    case Qt::Key_X:
        CutToClipboard();
        return true;
    case Qt::Key_Z:
        Undo();
        return true;
    case Qt::Key_I:
        shiftBlock(true);
        return true;
    case Qt::Key_U:
        shiftBlock(false);
        return true;
    case Qt::Key_Y:
        deleteCaretLine();
        return true;
    case Qt::Key_Space:
        if (OnCompletionKey)
            OnCompletionKey();
        return true;
    default:
        return false;
    }
}

void SyntaxMemoModel::KeyPress(char32_t Ch, bool Ctrl, bool RightAlt)
{
    const bool ctrlOnly = Ctrl && !RightAlt;
    if (Ch > ' ') {
        // Ctrl with code 127 is dropped, as are control characters below a blank and a blank typed
        // with Ctrl.
        if (Ch == 127 && ctrlOnly)
            return;
        // Half a character is none: inserted alone it would stand between
        // the halves of its neighbour or be saved as nothing readable.
        if (QChar::isSurrogate(Ch) || Ch > QChar::LastValidCodePoint)
            return;
    } else if (Ch == ' ') {
        if (ctrlOnly)
            return;
    } else {
        return;
    }
    const char32_t one[] = {Ch};
    ReplaceSelection(QString::fromUcs4(one, 1));
    // A run of typing shares one snapshot.
    UndoPending = false;
}

// Joins surrogate pairs into one character before KeyPress, so a pair is not rejected as two
// halves; a lone surrogate is passed on and KeyPress drops it.
void SyntaxMemoModel::TypeText(QStringView Text, bool Ctrl, bool RightAlt)
{
    for (qsizetype i = 0; i < Text.size();) {
        const qsizetype n = unitsAt(Text, i);
        KeyPress(n == 2 ? QChar::surrogateToUcs4(Text.at(i), Text.at(i + 1)) : char32_t(Text.at(i).unicode()), Ctrl,
                 RightAlt);
        i += n;
    }
}

QString SyntaxMemoModel::CompletionPrefix() const
{
    const QString line = Line(m_caret.line);
    const QString s = line.left(memoUnitOf(line, m_caret.column)).trimmed();
    int i = int(s.size());
    int depth = 0;
    QChar quote;
    while (i > 0) {
        const QChar c = s.at(i - 1);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            --i;
            continue;
        }
        // Quotes are tracked only inside brackets, so a ')' inside quotes does not close a
        // bracket.
        if (depth > 0 && (c == u'\'' || c == u'"')) {
            quote = c;
            --i;
            continue;
        }
        if (c == u')' || c == u']') {
            ++depth;
        } else if (c == u'(' || c == u'[') {
            if (depth == 0)
                break;
            --depth;
        } else if (depth == 0 && !(isWordChar(c.unicode()) || c == u'.')) {
            break;
        }
        --i;
    }
    return s.mid(i);
}

void SyntaxMemoModel::InsertCompletion(const QString& ItemText)
{
    int n = 0;
    if (!ItemText.isEmpty()) {
        n = 1;
        while (n < ItemText.size() && isWordChar(ItemText.at(n).unicode()))
            ++n;
    }
    const QString name = ItemText.left(n);
    const bool call = ItemText.mid(n).startsWith(u'(');
    ReplaceSelection(call ? name + QStringLiteral("()") : name);
    if (call)
        SetCaretPos(m_caret.column - 1, m_caret.line);
}

// ---------------------------------------------------------------- marks

int SyntaxMemoModel::BookmarkAt(int LineIndex) const
{
    for (int n = 0; n < kBookmarkCount; ++n)
        if (m_bookmarks[size_t(n)] == LineIndex)
            return n;
    return -1;
}

void SyntaxMemoModel::SetBookmark(int LineIndex, int N)
{
    if (N < 0 || N >= kBookmarkCount)
        return;
    m_bookmarks[size_t(N)] = LineIndex;
    repaint();
}

void SyntaxMemoModel::ClearBookmark(int N)
{
    if (N < 0 || N >= kBookmarkCount)
        return;
    m_bookmarks[size_t(N)] = -1;
    repaint();
}

void SyntaxMemoModel::GotoBookmark(int N)
{
    const int index = Bookmark(N);
    if (index >= 0)
        SetCaretPos(1, index + 1);
    repaint();
}

void SyntaxMemoModel::AddBreakpoint(int Line, const QString& Condition)
{
    DeleteBreakpoint(Line);
    m_breakpoints.emplace_back(Condition, Line);
    repaint();
}

void SyntaxMemoModel::ToggleBreakpoint(int Line, const QString& Condition)
{
    if (IsBreakpoint(Line))
        DeleteBreakpoint(Line);
    else
        AddBreakpoint(Line, Condition);
}

void SyntaxMemoModel::DeleteBreakpoint(int Line)
{
    std::erase_if(m_breakpoints, [Line](const auto& b) { return b.second == Line; });
    repaint();
}

bool SyntaxMemoModel::IsBreakpoint(int Line) const
{
    return std::any_of(m_breakpoints.begin(), m_breakpoints.end(), [Line](const auto& b) { return b.second == Line; });
}

QString SyntaxMemoModel::BreakpointCondition(int Line) const
{
    for (const auto& b : m_breakpoints)
        if (b.second == Line)
            return b.first;
    return {};
}

void SyntaxMemoModel::DeleteF4Breakpoints()
{
    std::erase_if(m_breakpoints, [](const auto& b) { return b.first == u"F4"; });
    repaint();
}

std::vector<int> SyntaxMemoModel::BreakpointLines() const
{
    std::vector<int> lines;
    for (const auto& b : m_breakpoints)
        lines.push_back(b.second);
    std::sort(lines.begin(), lines.end());
    return lines;
}

bool SyntaxMemoModel::ExecutableLine(int Line) const
{
    return Line >= 1 && Line <= int(m_exec.size()) && m_exec[size_t(Line - 1)];
}

void SyntaxMemoModel::SetExecutableLine(int Line, bool Value)
{
    if (Line >= 1 && Line <= int(m_exec.size()))
        m_exec[size_t(Line - 1)] = Value ? 1 : 0;
}

void SyntaxMemoModel::ClearExecutableLines()
{
    std::fill(m_exec.begin(), m_exec.end(), 0);
    repaint();
}

void SyntaxMemoModel::ShiftMarks(int From, int Delta)
{
    if (Delta == 0)
        return;
    for (int& b : m_bookmarks)
        if (b >= 0 && b + 1 >= From)
            b = std::max(0, b + Delta);
    for (auto& b : m_breakpoints)
        if (b.second >= From)
            b.second = std::max(1, b.second + Delta);
}

void SyntaxMemoModel::collapseMarks(int First, int Last)
{
    const int removed = Last - First;
    if (removed <= 0)
        return;
    const auto follow = [First, Last, removed](int line) {
        return line > Last ? line - removed : line > First ? First : line;
    };
    for (int& b : m_bookmarks)
        if (b >= 0)
            b = follow(b + 1) - 1;
    // Breakpoints that meet on First are one: the one First had keeps its
    // condition, else the first one of the removed lines.
    std::vector<std::pair<QString, int>> kept;
    const auto keep = [&kept](const std::pair<QString, int>& b) {
        if (std::none_of(kept.begin(), kept.end(), [&b](const auto& k) { return k.second == b.second; }))
            kept.push_back(b);
    };
    // Breakpoints outside the merged lines go in first, so one already on First wins over those
    // pulled onto it.
    for (const auto& b : m_breakpoints)
        if (b.second <= First || b.second > Last)
            keep({b.first, follow(b.second)});
    for (const auto& b : m_breakpoints)
        if (b.second > First && b.second <= Last)
            keep({b.first, First});
    m_breakpoints = std::move(kept);
}

void SyntaxMemoModel::SetActiveLine(int Line)
{
    m_activeLine = Line;
    repaint();
}

void SyntaxMemoModel::SetMessageText(const QString& Text)
{
    m_message = Text;
    repaint();
}

// ---------------------------------------------------------------- syntax

void SyntaxMemoModel::SetSyntaxLanguage(const QString& Name)
{
    // SQL is built in. Any other known name loads the language's XML, in which the direct children
    // of the first "parser" element set the parser rules from their "text" attribute, matched
    // without regard to case, and each element inside "keywords" adds its own name as a keyword.
    // An unknown name leaves the parser cleared.
    m_language = Name;
    TzsParser& p = *m_parser;
    p.Clear();
    p.AutoSkip = false;
    p.TrackLines = false;
    // Clear() brings back the parser's own rules; the colouring starts from
    // an empty keyword list whatever the language.
    if (Name.compare(QLatin1String("SQL"), Qt::CaseInsensitive) == 0) {
        for (const QString& w : QString::fromLatin1(kSqlKeywords).split(u','))
            p.AddKeyword(w);
        p.CommentLine1 = QStringLiteral("--");
        p.CommentLine2.clear();
        p.SetCommentBlock1(QStringLiteral("/*,*/"));
        p.SetCommentBlock2(QString());
        p.StringQuotes = QStringLiteral("\"");
        p.HexSequence = QStringLiteral("0x");
    } else if (zsGetLanguageNames().contains(Name, Qt::CaseInsensitive)) {
        QXmlStreamReader xml(zsGetLanguage(Name));
        int depth = 0;
        int parserDepth = -1;
        bool inKeywords = false;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                const QString name = xml.name().toString();
                if (parserDepth < 0 && name == u"parser") {
                    parserDepth = depth;
                } else if (parserDepth > 0 && depth == parserDepth + 1) {
                    const QString lower = name.toLower();
                    const QString text = xml.attributes().value(QLatin1String("text")).toString();
                    inKeywords = lower == u"keywords";
                    if (lower == u"identchars")
                        p.SetIdentChars(text);
                    else if (lower == u"commentline1")
                        p.CommentLine1 = text;
                    else if (lower == u"commentline2")
                        p.CommentLine2 = text;
                    else if (lower == u"commentblock1")
                        p.SetCommentBlock1(text);
                    else if (lower == u"commentblock2")
                        p.SetCommentBlock2(text);
                    else if (lower == u"stringquotes")
                        p.StringQuotes = text;
                    else if (lower == u"hexsequence")
                        p.HexSequence = text;
                } else if (inKeywords && depth == parserDepth + 2) {
                    p.AddKeyword(name);
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (depth == parserDepth + 1)
                    inKeywords = false;
                if (depth == parserDepth)
                    parserDepth = -2; // only the first parser element counts
                --depth;
            }
        }
    }
    // Emptying the map makes the next UpdateSyntax colour the text from its start under the new
    // rules.
    m_map.clear();
    repaint();
}

QStringList SyntaxMemoModel::Keywords() const { return m_parser->Keywords(); }

void SyntaxMemoModel::InvalidateSyntax(int Line)
{
    const int keep = std::max(Line - 2, 0);
    while (m_map.size() > keep)
        m_map.removeLast();
    repaint();
}

void SyntaxMemoModel::UpdateSyntax(int LastLine)
{
    LastLine = std::min(LastLine, LineCount() - 1);
    if (m_map.size() > LastLine)
        return;
    const int coloured = int(m_map.size());
    for (int i = coloured; i <= LastLine; ++i)
        m_map.append(m_lines.at(i));
    QString map = m_map.join(kCRLF);
    const QString text = m_lines.mid(0, LastLine + 1).join(kCRLF);
    // Resume at the start of the last run of plain text coloured so far.
    int start = 1;
    // Starts at the first unit, counted from 1, of the last run of scText codes; with none,
    // colouring starts from the text's start.
    const qsizetype last = map.lastIndexOf(QChar(char16_t(scText)));
    if (last >= 0) {
        qsizetype first = last;
        while (first > 0 && map.at(first - 1) == QChar(char16_t(scText)))
            --first;
        start = first == 0 ? 2 : int(first) + 1;
    }
    colourText(map, text, start);
    const QStringList lines = map.split(kCRLF);
    for (int i = 0; i < m_map.size() && i < lines.size(); ++i)
        m_map[i] = lines.at(i);
}

void SyntaxMemoModel::colourText(QString& Map, const QString& Text, int Start)
{
    TzsParser& p = *m_parser;
    p.SetText(Text);
    p.SetPosition(Start);
    const auto paint = [&Map](int from, int to, SyntaxColour code) {
        for (int i = from; i < to && i <= Map.size(); ++i)
            if (Map.at(i - 1).unicode() >= 32)
                Map[i - 1] = QChar(char16_t(code));
    };
    // Whatever SkipSpaces passes over is coded as comment. Next come a word, coded as keyword or
    // plain text, then a number, then a string; anything else is one plain-text unit.
    while (p.CurrentPos <= p.TextLength) {
        const int before = p.CurrentPos;
        p.SkipSpaces();
        paint(before, p.CurrentPos, scComment);
        if (p.CurrentPos > p.TextLength)
            break;
        const int tokenStart = p.CurrentPos;
        if (const int length = p.scanWord(); length > 0) {
            const bool keyword = p.isKeyWord(p.view(tokenStart, length));
            paint(tokenStart, p.CurrentPos, keyword ? scKeyword : scText);
            continue;
        }
        p.SetPosition(tokenStart);
        if (!p.GetNumber().isEmpty()) {
            paint(tokenStart, p.CurrentPos, scNumber);
            continue;
        }
        p.SetPosition(tokenStart);
        if (!p.GetString().isEmpty()) {
            paint(tokenStart, p.CurrentPos, scString);
            continue;
        }
        p.SetPosition(tokenStart + 1);
        paint(tokenStart, tokenStart + 1, scText);
    }
}

std::vector<SyntaxColour> SyntaxMemoModel::LineColours(int LineIndex)
{
    // The map holds a code per UTF-16 unit; a character takes its first one.
    std::vector<SyntaxColour> colours;
    const QString line = Line(LineIndex + 1);
    colours.reserve(size_t(line.size()));
    const QString map = LineIndex < m_map.size() ? m_map.at(LineIndex) : QString();
    for (qsizetype i = 0; i < line.size(); i += unitsAt(line, i)) {
        const char16_t c = i < map.size() ? map.at(i).unicode() : char16_t(scText);
        const bool coded = c == scComment || c == scKeyword || c == scString || c == scNumber;
        colours.push_back(coded ? SyntaxColour(c) : scText);
    }
    return colours;
}

} // namespace zd
