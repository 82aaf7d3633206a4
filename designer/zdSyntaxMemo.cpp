/*
 * A Qt editor widget that shows and edits code held in a zd::SyntaxMemoModel, drawing it on a
 * fixed grid of cells measured from the bold editor font. The model keeps the text, caret,
 * selection, scroll position and syntax colours, while the widget turns key, mouse, wheel, drop
 * and input method events into model calls. The model's callbacks bring changes back: OnRepaint
 * repaints, and OnChangePos runs updateBars to resync the scroll bars before passing the notice
 * on. Scroll bar moves go back through ScrollTo only when they differ from the model, which stops
 * the two from echoing each other. A completion popup, built on first use, lists the items
 * OnCodeCompletion returns and inserts the chosen one through the model.
 */
#include "zdSyntaxMemo.h"

#include "Controls.h"

#include <QApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

const QColor kNavy(0, 0, 128);
const QColor kGreen(0, 128, 0);
const QColor kMaroon(128, 0, 0);
const QColor kFuchsia(255, 0, 255);
constexpr int kCaretWidth = 2;
constexpr int kPopupWidth = 300;
constexpr int kPopupHeight = 100;
// The kind words of the completion list, by kind.
const char* const kKindWords[] = {"var", "property", "procedure", "function"};

// Rows of the completion list: the kind word, the leading name in bold and
// the rest of the text.
class CompletionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Fills the row's background, draws the kind word at the left, then draws the text from a
    // fixed x: its leading identifier in bold and the rest in the normal font. "constructor"
    // replaces the kind word when the text contains "Constructor", and the text is cut at ":
    // Constructor". For example, "Create: Constructor" shows "constructor" and a bold "Create".
    // "Add(A: Integer)" with kind 2 shows "procedure", a bold "Add" and "(A: Integer)". Kinds 0
    // and 1 are blue and the others fuchsia, and all are white when selected.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        QString text = index.data().toString();
        const int kind = index.data(Qt::UserRole).toInt();
        const bool constructor = text.contains(QLatin1String("Constructor"));
        const QString word = constructor ? QStringLiteral("constructor")
                                         : QString::fromLatin1(kKindWords[std::clamp(kind, 0, 3)]);
        QFont font = option.font;
        p->setFont(font);
        p->setPen(selected ? QColor(Qt::white) : (kind <= 1 && !constructor ? QColor(Qt::blue) : kFuchsia));
        p->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter, word);
        // The offset is the width of the longest kind word, so every name starts at the same x
        // whichever word precedes it.
        const int x = QFontMetrics(font).horizontalAdvance(QStringLiteral("constructor")) + 6;
        if (const qsizetype cut = text.indexOf(QLatin1String(": Constructor")); cut >= 0)
            text.truncate(cut);
        int n = 0;
        while (n < text.size() && (text.at(n).isLetterOrNumber() || text.at(n) == u'_'))
            ++n;
        QFont bold = font;
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(selected ? QColor(Qt::white) : QColor(Qt::black));
        const QRect r = option.rect.adjusted(x, 0, 0, 0);
        p->drawText(r, Qt::AlignVCenter, text.left(n));
        const int w = QFontMetrics(bold).horizontalAdvance(text.left(n));
        p->setFont(font);
        p->drawText(r.adjusted(w, 0, 0, 0), Qt::AlignVCenter, text.mid(n));
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Rows are sized only by the font, one text line plus two pixels.
        s.setHeight(QFontMetrics(option.font).height() + 2);
        return s;
    }
};

// The key as the model takes it. Digits and letters come by their key
// code, so that Ctrl+1 and Ctrl+Shift+1 are the key 1 on every layout, not
// "+" (Czech) or "!" (with Shift).
int modelKey(const QKeyEvent* Event)
{
    // The virtual key is compared with ASCII digits and uppercase letters, whose codes equal Qt's
    // Key_0..Key_9 and Key_A..Key_Z.
    const int vk = plat::VirtualKeyOf(*Event);
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk; // the codes of Qt::Key_0 ... and Qt::Key_A ...
    // Shift+Tab arrives from Qt as Backtab. It is passed on as Tab, so the model sees Tab with the
    // shift flag.
    return Event->key() == Qt::Key_Backtab ? int(Qt::Key_Tab) : Event->key();
}

// The keys the editor handles itself even where its window has a shortcut
// for them (the designer's Ctrl+C, Ctrl+Z, Ctrl+A ...): the editor's copy,
// undo and select all are meant while it has the focus.
bool ownsKey(const QKeyEvent* Event)
{
    // Ignoring the keypad modifier makes Ctrl+Insert, Ctrl+Delete and the like from the keypad
    // count the same as from the main keys.
    const Qt::KeyboardModifiers mods = Event->modifiers() & ~Qt::KeypadModifier;
    const int key = modelKey(Event);
    if (mods == Qt::ShiftModifier)
        return key == Qt::Key_Insert || key == Qt::Key_Delete;
    // Ctrl must be held and Alt must not be, so Ctrl+Alt combinations stay with the window's
    // shortcuts.
    if (!(mods & Qt::ControlModifier) || (mods & Qt::AltModifier))
        return false;
    // Ctrl plus any digit is claimed whether or not Shift is also held.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return true;
    switch (key) {
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Z:
    case Qt::Key_Y:
    case Qt::Key_I:
    case Qt::Key_U:
    case Qt::Key_Space:
    case Qt::Key_Insert:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

} // namespace

// The model's callbacks are wired before SetEditorFont, because measure hands the model its view
// size and may make it report a position change.
TzdSyntaxMemo::TzdSyntaxMemo(QWidget* parent) : TzdScrollWin(parent), m_model(std::make_unique<zd::SyntaxMemoModel>())
{
    setObjectName(QStringLiteral("CodeWindow"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    plat::HearKeysTheInputMethodKeeps();
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    // OnChangePos first syncs the scroll bars and the caret, then calls the widget's own
    // OnChangePos if one is set.
    m_model->OnRepaint = [this] { viewport()->update(); };
    m_model->OnChangePos = [this] {
        updateBars();
        if (OnChangePos)
            OnChangePos();
    };
    m_model->OnChange = [this] {
        if (OnChange)
            OnChange();
    };
    m_model->OnCompletionKey = [this] { ShowCompletion(); };
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(10);
    SetEditorFont(font);
    SetHorzRange(m_model->MaxColumn());
}

// The popup was created with no parent, so Qt would not delete it with the editor. The list inside
// it is its child and goes with it.
TzdSyntaxMemo::~TzdSyntaxMemo()
{
    // The popup is a window of its own; it goes with the editor.
    delete m_popup;
}

void TzdSyntaxMemo::SetShowGutter(bool On)
{
    // A gutter width of 0 turns off gutter painting and mark drawing, and no press can then count
    // as a gutter press.
    m_gutter = On ? kGutterWidth : 0;
    measure();
    viewport()->update();
}

void TzdSyntaxMemo::SetEditorFont(const QFont& Font)
{
    m_font = Font;
    measure();
    viewport()->update();
}

// Cells are measured with the bold variant so that bold keywords fit their cells. The width is at
// least 1, which keeps the divisions here and in cellAt from dividing by zero. For example, a 620
// px viewport with a 20 px gutter and 8 px cells gives the model 75 visible columns.
void TzdSyntaxMemo::measure()
{
    QFont bold = m_font;
    bold.setBold(true);
    const QFontMetrics fm(bold);
    m_cellHeight = fm.height() + 1;
    m_cellWidth = std::max(1, fm.horizontalAdvance(u'W'));
    // The family check ignores case. It lets paintLine draw runs of plain characters in a single
    // call.
    m_courier = m_font.family().toUpper().contains(QLatin1String("COURIER NEW"));
    const QSize client = viewport()->size();
    m_model->SetView((client.width() - m_gutter) / m_cellWidth, client.height() / m_cellHeight);
    updateBars();
}

void TzdSyntaxMemo::updateBars()
{
    const zd::SyntaxMemoModel& m = *m_model;
    SetVertRange(m.LineCount());
    SetHorzRange(m.MaxColumn());
    SetVertPage(m.VisibleLines);
    SetHorzPage(m.VisibleColumns);
    SetLargeChange(std::max(1, m.VisibleLines));
    // Setting the positions can fire HorzPositionChanged or VertPositionChanged. Those do nothing
    // here, because they match the model already.
    SetVertPosition(m.TopLine);
    SetHorzPosition(m.LeftColumn);
    updateCaret();
}

void TzdSyntaxMemo::updateCaret()
{
    // The caret is drawn with the text; the input method follows it.
    viewport()->update();
    // The input method is told of the new caret rectangle only while the editor has focus.
    if (m_hasFocus)
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

void TzdSyntaxMemo::HorzPositionChanged()
{
    if (m_model->LeftColumn != HorzPosition())
        m_model->ScrollTo(HorzPosition(), m_model->TopLine);
}

void TzdSyntaxMemo::VertPositionChanged()
{
    if (m_model->TopLine != VertPosition())
        m_model->ScrollTo(m_model->LeftColumn, VertPosition());
}

void TzdSyntaxMemo::resizeEvent(QResizeEvent* event)
{
    TzdScrollWin::resizeEvent(event);
    measure();
}

QPoint TzdSyntaxMemo::CellOrigin(int Column, int Line) const
{
    return {m_cellWidth * (Column - m_model->LeftColumn - 1) + m_gutter, (Line - m_model->TopLine - 1) * m_cellHeight};
}

void TzdSyntaxMemo::UpdateView() { viewport()->update(); }

zd::MemoPos TzdSyntaxMemo::cellAt(QPoint p) const
{
    // This is the inverse of CellOrigin, and integer division picks the cell a pixel falls in. x =
    // 36 gives (36−20)/8 + 1 = column 3. Points in the gutter truncate towards zero and land on
    // the first visible column.
    return {(p.x() - m_gutter) / m_cellWidth + m_model->LeftColumn + 1, p.y() / m_cellHeight + m_model->TopLine + 1};
}

// ---------------------------------------------------------------- painting

void TzdSyntaxMemo::PaintContent(QPainter& painter)
{
    const QPalette pal = palette();
    painter.fillRect(viewport()->rect(), pal.color(QPalette::Base));
    zd::SyntaxMemoModel& m = *m_model;
    if (m_gutter > 0) {
        painter.fillRect(QRect(0, 0, m_gutter - 1, viewport()->height()), pal.color(QPalette::Button));
        painter.setPen(pal.color(QPalette::Light));
        painter.drawLine(m_gutter - 4, 0, m_gutter - 4, viewport()->height());
    }
    // One line past the visible count is included, so a partly shown bottom line is painted too.
    const int last = std::min(m.LineCount(), m.TopLine + m.VisibleLines + 1);
    // Syntax is brought up to date through the last painted line before any line's colours are
    // read.
    m.UpdateSyntax(last - 1);
    // The clip keeps text runs that start left of the view or run past it from painting over the
    // gutter. Clipping is turned off again before the marks are drawn in the gutter.
    painter.setClipRect(QRect(m_gutter, 0, viewport()->width() - m_gutter, viewport()->height()));
    for (int i = m.TopLine; i < last; ++i)
        paintLine(painter, i, (i - m.TopLine) * m_cellHeight);
    painter.setClipping(false);
    if (m_gutter > 0)
        for (int i = m.TopLine; i < last; ++i)
            paintMarks(painter, i, (i - m.TopLine) * m_cellHeight);
    // The caret is not drawn when its column has been scrolled off the left edge.
    if (m_hasFocus && m.CaretPos().column > m.LeftColumn) {
        const QPoint o = CellOrigin(m.CaretPos().column, m.CaretPos().line);
        painter.fillRect(QRect(o.x(), o.y(), kCaretWidth, m_cellHeight), pal.color(QPalette::Text));
    }
    if (!m.MessageText().isEmpty()) {
        QFont f(QStringLiteral("Tahoma"));
        f.setPointSize(8);
        f.setBold(true);
        const QFontMetrics fm(f);
        const int h = viewport()->height();
        painter.fillRect(QRect(0, h - fm.height() - 6, viewport()->width(), fm.height() + 6), kMaroon);
        painter.setFont(f);
        painter.setPen(Qt::white);
        painter.drawText(6, h - fm.height() - 5 + fm.ascent(), m.MessageText());
    }
}

void TzdSyntaxMemo::paintLine(QPainter& p, int lineIndex, int y)
{
    zd::SyntaxMemoModel& m = *m_model;
    const QPalette pal = palette();
    // Line takes a 1-based number, while LineColours and lineIndex are 0-based.
    const QString line = m.Line(lineIndex + 1);
    const std::vector<zd::SyntaxColour> colours = m.LineColours(lineIndex);
    // Where each column's character starts in the text: a character beyond
    // the Basic Multilingual Plane is two UTF-16 units in one cell.
    std::vector<qsizetype> starts;
    starts.reserve(colours.size() + 1);
    for (qsizetype i = 0; i < line.size();) {
        starts.push_back(i);
        i += i + 1 < line.size() && line.at(i).isHighSurrogate() && line.at(i + 1).isLowSurrogate() ? 2 : 1;
    }
    // A final entry at the text's end lets text(From, To) take To = length + 1. For example, "a😀b"
    // is four UTF-16 units, giving starts [0, 1, 3, 4] and length 3, and text(2, 3) returns the
    // two-unit emoji.
    starts.push_back(line.size());
    const int length = int(starts.size()) - 1;
    // The characters of the columns From .. To − 1.
    const auto text = [&](int From, int To) {
        return line.mid(starts[size_t(From - 1)], starts[size_t(To - 1)] - starts[size_t(From - 1)]);
    };
    const bool active = m.ActiveLine() == lineIndex + 1;
    const zd::MemoPos selFrom = m.SelStart();
    const zd::MemoPos selTo = m.SelEnd();
    // A column is selected when it lies in the half-open range from SelStart up to SelEnd,
    // comparing line first and column second.
    const auto selected = [&](int column) {
        if (!m.HasSelection())
            return false;
        const int l = lineIndex + 1;
        const bool afterStart = l > selFrom.line || (l == selFrom.line && column >= selFrom.column);
        const bool beforeEnd = l < selTo.line || (l == selTo.line && column < selTo.column);
        return afterStart && beforeEnd;
    };
    const auto fontFor = [&](zd::SyntaxColour c, QColor& colour) {
        QFont f = m_font;
        colour = pal.color(QPalette::Text);
        switch (c) {
        case zd::scComment:
            f.setItalic(true);
            colour = kNavy;
            break;
        case zd::scKeyword:
            f.setBold(true);
            break;
        case zd::scString:
            colour = kNavy;
            break;
        case zd::scNumber:
            colour = kGreen;
            break;
        default:
            break;
        }
        return f;
    };
    const int firstColumn = m.LeftColumn + 1;
    // The extra column lets a partly visible cell at the right edge be painted.
    const int lastColumn = m.LeftColumn + m.VisibleColumns + 1;
    int column = firstColumn;
    // Each pass paints one run of consecutive columns that share both a syntax colour and a
    // highlight state. Highlight is taken to be true on the whole active line.
    while (column <= std::min(length, lastColumn)) {
        const zd::SyntaxColour code = colours[size_t(column - 1)];
        const bool sel = selected(column) || active;
        int end = column + 1;
        while (end <= std::min(length, lastColumn) && colours[size_t(end - 1)] == code &&
               (selected(end) || active) == sel)
            ++end;
        QColor colour;
        QFont f = fontFor(code, colour);
        const int x = m_gutter + (column - firstColumn) * m_cellWidth;
        const QRect cells(x, y, (end - column) * m_cellWidth, m_cellHeight);
        p.fillRect(cells, sel ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
        p.setFont(f);
        p.setPen(sel ? pal.color(QPalette::HighlightedText) : colour);
        const int baseline = y + QFontMetrics(f).ascent();
        // Any font keeps the grid: a character per cell unless the font is
        // the monospaced one the cells were measured for. That font has no
        // character beyond the Basic Multilingual Plane: another font draws
        // it, with an advance of its own, so it goes into its cell alone.
        int c = column;
        while (c < end) {
            int next = c + 1;
            // Only a single-unit character can start a grouped call. A surrogate pair is always
            // drawn alone at its own cell's x.
            if (m_courier && starts[size_t(c)] - starts[size_t(c - 1)] == 1)
                while (next < end && starts[size_t(next)] - starts[size_t(next - 1)] == 1)
                    ++next;
            p.drawText(x + (c - column) * m_cellWidth, baseline, text(c, next));
            c = next;
        }
        column = end;
    }
    if (active || selected(1) || (m.HasSelection() && selected(length + 1))) {
        // When the line ends left of the view, the fill starts at the first visible column and
        // covers the whole width.
        const int from = std::max(length + 1, firstColumn);
        const int x = m_gutter + (from - firstColumn) * m_cellWidth;
        p.fillRect(QRect(x, y, viewport()->width() - x, m_cellHeight), pal.color(QPalette::Highlight));
    }
}

void TzdSyntaxMemo::paintMarks(QPainter& p, int lineIndex, int y)
{
    zd::SyntaxMemoModel& m = *m_model;
    p.save();
    // BookmarkAt takes the 0-based index and gives a negative value when the line has no bookmark.
    // The number is drawn white on a green square with a black offset edge.
    if (const int n = m.BookmarkAt(lineIndex); n >= 0) {
        p.fillRect(QRect(QPoint(13, y + 3), QPoint(22, y + 13)), Qt::black);
        p.fillRect(QRect(QPoint(12, y + 4), QPoint(21, y + 14)), kGreen);
        QFont f(QStringLiteral("Tahoma"));
        f.setPointSize(7);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(14, y + 4 + QFontMetrics(f).ascent(), QString::number(n));
    }
    if (m.ExecutableLine(lineIndex + 1)) {
        p.setPen(Qt::black);
        p.setBrush(Qt::blue);
        p.drawEllipse(QRect(QPoint(4, y + 7), QPoint(7, y + 10)));
        p.setPen(Qt::cyan);
        p.drawPoint(5, y + 7);
        p.drawPoint(4, y + 8);
    }
    // The breakpoint circle is drawn last, so it covers the executable-line dot where both apply.
    if (m.IsBreakpoint(lineIndex + 1)) {
        p.setPen(Qt::red);
        p.setBrush(Qt::red);
        p.drawEllipse(QRect(QPoint(2, y + 4), QPoint(12, y + 14)));
    }
    p.restore();
}

// ---------------------------------------------------------------- input

bool TzdSyntaxMemo::event(QEvent* event)
{
    // Accepting the override makes Qt deliver these keys as key presses to the editor instead of
    // firing the window's shortcut.
    if (event->type() == QEvent::ShortcutOverride && ownsKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return TzdScrollWin::event(event);
}

void TzdSyntaxMemo::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    // The model sees each key first. Only keys it declines and that carry text fall through to
    // typing.
    if (m_model->KeyDown(modelKey(event), shift, ctrl, alt)) {
        event->accept();
        return;
    }
    if (!event->text().isEmpty()) {
        // A character key is the editor's even when it types nothing (Ctrl+;).
        const bool rightAlt = mods & Qt::GroupSwitchModifier;
        m_model->TypeText(plat::TypedText(*event), ctrl, rightAlt);
        event->accept();
        return;
    }
    // Keys that are neither handled by the model nor character keys go to the base class.
    TzdScrollWin::keyPressEvent(event);
}

void TzdSyntaxMemo::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    // Whether the press began in the gutter decides, on release, whether a breakpoint is toggled.
    m_pressedInGutter = pos.x() < m_gutter;
    // Shift+click passes true, as a drag does in mouseMoveEvent.
    m_model->ClickAt(cellAt(pos), event->modifiers() & Qt::ShiftModifier);
    m_dragging = true;
}

void TzdSyntaxMemo::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    viewport()->setCursor(pos.x() < m_gutter ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        m_model->ClickAt(cellAt(pos), true);
}

void TzdSyntaxMemo::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    const QPoint pos = event->position().toPoint();
    // A breakpoint is toggled only when both the press and the release fall in the gutter. It goes
    // on the caret's line as the press's ClickAt left it.
    if (event->button() == Qt::LeftButton && m_pressedInGutter && pos.x() < m_gutter)
        m_model->ToggleBreakpoint(m_model->CaretPos().line, QString());
    m_pressedInGutter = false;
}

void TzdSyntaxMemo::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_model->SelectWordAtCaret();
}

void TzdSyntaxMemo::wheelEvent(QWheelEvent* event)
{
    // Only the sign of the wheel delta is used. Each event scrolls one SmallChange whatever its
    // size, and the top line is clamped to 0 through LineCount − 1.
    const int steps = event->angleDelta().y();
    if (steps == 0)
        return;
    zd::SyntaxMemoModel& m = *m_model;
    const int top = std::clamp(m.TopLine + (steps > 0 ? -SmallChange() : SmallChange()), 0,
                               std::max(0, m.LineCount() - 1));
    m.ScrollTo(m.LeftColumn, top);
    event->accept();
}

void TzdSyntaxMemo::focusInEvent(QFocusEvent* event)
{
    // m_hasFocus controls caret painting and input-method updates.
    m_hasFocus = true;
    viewport()->update();
    TzdScrollWin::focusInEvent(event);
}

void TzdSyntaxMemo::focusOutEvent(QFocusEvent* event)
{
    m_hasFocus = false;
    viewport()->update();
    TzdScrollWin::focusOutEvent(event);
}

// ---------------------------------------------------------------- drag and drop

bool TzdSyntaxMemo::DragOver(QObject* Source, QPoint At)
{
    // Dragging needs an OnDragOver handler that approves the source. The caret then follows the
    // pointer, so a drop lands at the cell under it.
    if (!OnDragOver || !OnDragOver(Source))
        return false;
    m_model->ClickAt(cellAt(At), false);
    return true;
}

void TzdSyntaxMemo::DragDrop(QObject* Source, QPoint At)
{
    // The source is checked again, and the caret is placed again, before OnDragDrop runs.
    if (!DragOver(Source, At))
        return;
    if (OnDragDrop)
        OnDragDrop(Source);
}

void TzdSyntaxMemo::dragEnterEvent(QDragEnterEvent* event)
{
    if (DragOver(event->source(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TzdSyntaxMemo::dragMoveEvent(QDragMoveEvent* event)
{
    if (DragOver(event->source(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TzdSyntaxMemo::dropEvent(QDropEvent* event)
{
    // The source is checked before the event is accepted, because DragDrop returns no result to
    // decide acceptance by.
    if (!OnDragOver || !OnDragOver(event->source())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    DragDrop(event->source(), event->position().toPoint());
}

void TzdSyntaxMemo::inputMethodEvent(QInputMethodEvent* event)
{
    // A composition replaces what the previous update put in; the result
    // arrives as typed characters.
    zd::SyntaxMemoModel& m = *m_model;
    // The previous preedit is found by m_composeStart and m_composeLength, in columns on the
    // caret's current line. It is selected and deleted first. For example, preedit "ni" at column
    // 5 is recorded as 5 and 2. When "nih" follows, columns 5–6 are removed and three columns are
    // inserted.
    if (m_composeLength > 0) {
        m.SetSelection({m_composeStart, m.CaretPos().line}, {m_composeStart + m_composeLength, m.CaretPos().line});
        m.ReplaceSelection(QString());
        m_composeLength = 0;
    }
    if (!event->commitString().isEmpty()) {
        // Committed text goes through TypeText like keyboard input, so no preedit is recorded for
        // it.
        m.TypeText(event->commitString());
    } else if (!event->preeditString().isEmpty()) {
        m_composeStart = m.CaretPos().column;
        m.ReplaceSelection(event->preeditString());
        m_composeLength = zd::memoColumnCount(event->preeditString());
    }
    event->accept();
}

QVariant TzdSyntaxMemo::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle) {
        // The rectangle is the caret's cell, in the same coordinates used to paint the caret.
        const QPoint o = CellOrigin(m_model->CaretPos().column, m_model->CaretPos().line);
        return QRect(o, QSize(kCaretWidth, m_cellHeight));
    }
    if (query == Qt::ImEnabled)
        return true;
    return TzdScrollWin::inputMethodQuery(query);
}

// ---------------------------------------------------------------- completion

void TzdSyntaxMemo::ShowCompletion()
{
    if (!OnCodeCompletion)
        return;
    std::vector<zd::CompletionItem> items;
    // Items are requested even if the popup does not exist yet. The handler receives the model's
    // completion prefix and fills the vector.
    OnCodeCompletion(m_model->CompletionPrefix(), items);
    if (!m_popup) {
        // The popup is a parentless Popup window, created only once. The editor filters the list's
        // keys, and a double click accepts the item under it.
        m_popup = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        m_popup->setObjectName(QStringLiteral("CompletionPopup"));
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(0, 0, 0, 0);
        m_completion = new QListWidget(m_popup);
        m_completion->setObjectName(QStringLiteral("CompletionLB"));
        m_completion->setFrameShape(QFrame::NoFrame);
        m_completion->setItemDelegate(new CompletionDelegate(m_completion));
        m_completion->installEventFilter(this);
        layout->addWidget(m_completion);
        QObject::connect(m_completion, &QListWidget::itemDoubleClicked, m_completion,
                         [this](QListWidgetItem*) { AcceptCompletion(); });
    }
    // Items are ordered by QString comparison of their text, which is case-sensitive.
    std::sort(items.begin(), items.end(),
              [](const zd::CompletionItem& a, const zd::CompletionItem& b) { return a.text < b.text; });
    m_completion->clear();
    for (const zd::CompletionItem& item : items) {
        auto* row = new QListWidgetItem(item.text, m_completion);
        row->setData(Qt::UserRole, item.kind);
    }
    if (m_completion->count() > 0)
        m_completion->setCurrentRow(0);
    const zd::MemoPos caret = m_model->CaretPos();
    // Passing line + 1 gives the top of the next line, so the popup opens just under the caret.
    const QPoint below = CellOrigin(caret.column, caret.line + 1);
    m_popup->setGeometry(QRect(viewport()->mapToGlobal(below), QSize(kPopupWidth, kPopupHeight)));
    m_popup->show();
    // Moving focus to the list routes Return, Enter and Escape through eventFilter.
    m_completion->setFocus();
}

void TzdSyntaxMemo::AcceptCompletion()
{
    if (!m_completion)
        return;
    QListWidgetItem* item = m_completion->currentItem();
    // With an empty list there is no current item, so the popup just closes and nothing is
    // inserted. Focus returns to the editor in either case.
    m_popup->hide();
    if (item)
        m_model->InsertCompletion(item->text());
    setFocus();
}

bool TzdSyntaxMemo::eventFilter(QObject* watched, QEvent* event)
{
    // Only Return, Enter and Escape are taken from the list. Every other key, arrows included,
    // reaches the list as usual.
    if (watched == m_completion && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AcceptCompletion();
            return true;
        }
        if (key == Qt::Key_Escape) {
            m_popup->hide();
            setFocus();
            return true;
        }
    }
    return TzdScrollWin::eventFilter(watched, event);
}
