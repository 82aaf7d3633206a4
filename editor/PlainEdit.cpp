/*
 * A Qt scroll area that hosts a TPlainEdit model, turns Qt's key, mouse, wheel, focus,
 * input-method and drag-and-drop events into calls on that model, and gives the model the view
 * services it calls back for: repainting, the caret, scroll bars with arrows that can be disabled
 * one by one, mouse capture, the scroll timer, drags and a shared scroll hint window. Model calls
 * go through guarded, which runs them under the application's Guard. Painting hands a
 * plat::TCanvas wrapped around the QPainter to the model, then draws the input-method composition
 * and the blinking XOR caret over the result. m_settingScroll is set while the model's scroll
 * values are written into the bars, so those writes do not come back to the model as user scrolls.
 * Drags between memos carry the source widget's address in a private MIME type, and dragSource
 * turns that address back into a memo only if it matches a live widget.
 */
#include "PlainEdit.h"

#include "Application.h"
#include "Canvas.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "PlainEditMiscProcs.h"

#include <QApplication>
#include <QDrag>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>
#include <QStyleOptionSlider>
#include <QStylePainter>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// A scroll bar whose two arrows can be disabled one by one. A disabled
// arrow ignores presses and is painted as the style paints the arrows of a
// disabled bar.
class ArrowScrollBar : public QScrollBar {
public:
    ArrowScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

    std::pair<bool, bool> Arrows() const { return m_arrows; }
    // Repaints only when the pair actually changes.
    void SetArrows(bool first, bool second)
    {
        if (m_arrows == std::make_pair(first, second))
            return;
        m_arrows = {first, second};
        update();
    }

protected:
    // A press on a disabled arrow is accepted and consumed here, so the base bar never starts
    // stepping or auto-repeating from it; presses anywhere else behave as usual.
    void mousePressEvent(QMouseEvent* event) override
    {
        const QStyle::SubControl hit = arrowAt(event->position().toPoint());
        if ((hit == QStyle::SC_ScrollBarSubLine && !m_arrows.first) ||
            (hit == QStyle::SC_ScrollBarAddLine && !m_arrows.second)) {
            event->accept();
            return;
        }
        QScrollBar::mousePressEvent(event);
    }
    // The base bar is painted first. Then each disabled arrow is painted again, clipped to its own
    // rectangle, from an option with the enabled, hover and pressed states cleared. Nothing extra
    // is drawn when the whole bar is disabled or both arrows are on.
    void paintEvent(QPaintEvent* event) override
    {
        QScrollBar::paintEvent(event);
        if (!isEnabled() || (m_arrows.first && m_arrows.second))
            return;
        QStylePainter painter(this);
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.state &= ~(QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_Sunken);
        option.activeSubControls = QStyle::SC_None;
        for (const auto& [enabled, control] :
             {std::pair{m_arrows.first, QStyle::SC_ScrollBarSubLine}, std::pair{m_arrows.second, QStyle::SC_ScrollBarAddLine}}) {
            if (enabled)
                continue;
            painter.save();
            // The clip keeps the second pass to the arrow, so the groove and slider drawn by the
            // base pass stay as they are.
            painter.setClipRect(style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this));
            option.subControls = control;
            painter.drawComplexControl(QStyle::CC_ScrollBar, option);
            painter.restore();
        }
    }

private:
    // Uses the style's own hit test, so the result may also be the groove, the slider or SC_None;
    // only the two arrow values matter to mousePressEvent.
    QStyle::SubControl arrowAt(const QPoint& pos) const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, pos, this);
    }

    // Both arrows start enabled, which matches a plain QScrollBar.
    std::pair<bool, bool> m_arrows{true, true};
};

} // namespace

namespace {

// The in-process drag type: the address of the source memo, so a drop into
// the same program moves or copies the block through the model.
const QString kDragMime = QStringLiteral("application/x-sorvamet-plainedit");

// A pixel-sized font goes over as a negative Height and a point-sized one as a rounded Size of at
// least 1, so 9.5 pt becomes 10. Only bold and italic are carried over into the style; every other
// attribute of the QFont is dropped.
void toPlatFont(const QFont& from, plat::TFont& to)
{
    to.SetName(from.family());
    if (from.pixelSize() > 0)
        to.SetHeight(-from.pixelSize());
    else
        to.SetSize(qMax(1, qRound(from.pointSizeF())));
    plat::TFontStyles style;
    if (from.bold())
        style.include(plat::fsBold);
    if (from.italic())
        style.include(plat::fsItalic);
    to.SetStyle(style);
}

plat::TShiftState shiftOf(const QInputEvent* e, Qt::MouseButtons buttons = {}, bool dbl = false)
{
    return plat::ShiftStateFromQt(e->modifiers(), buttons, dbl);
}

// Right and middle map to their own values; every other button, extra buttons included, is
// reported as left.
plat::TMouseButton buttonOf(Qt::MouseButton b)
{
    return b == Qt::RightButton ? plat::mbRight : b == Qt::MiddleButton ? plat::mbMiddle : plat::mbLeft;
}

// The address is never used as a pointer directly. It only returns a widget that is still in
// QApplication::allWidgets and casts to a memo, so a stale address or one from another process
// gives nullptr.
TPlainMemo* dragSource(const QMimeData* mime)
{
    if (!mime || !mime->hasFormat(kDragMime))
        return nullptr;
    // toULongLong gives 0 on text it cannot parse, and no live widget has address 0, so bad data
    // falls through to nullptr.
    const quintptr address = mime->data(kDragMime).toULongLong();
    for (QWidget* w : QApplication::allWidgets())
        if (quintptr(w) == address)
            return dynamic_cast<TPlainMemo*>(w);
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- lines

int TPlainMemoLines::Count() const { return m_memo.m_edit->Lines()->Count(); }

// An index outside 0..Count()-1 throws EStringListError naming it; asking for index 5 of 3 lines
// gives "List index out of bounds (5)".
QString TPlainMemoLines::Strings(int index) const
{
    if (index < 0 || index >= Count())
        throw plat::EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_memo.m_edit->Lines()->Strings(index);
}

// Checked the same way as Strings, so a bad index never reaches the model's list.
void TPlainMemoLines::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw plat::EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    m_memo.m_edit->Lines()->Delete(index);
}

void TPlainMemoLines::Clear() { m_memo.m_edit->Lines()->Clear(); }
QString TPlainMemoLines::Text() const { return m_memo.m_edit->Lines()->Text(); }
void TPlainMemoLines::SetText(const QString& text) { m_memo.m_edit->Lines()->SetText(text); }

// ---------------------------------------------------------------- the window

TPlainMemo::TPlainMemo(QWidget* parent)
    : QAbstractScrollArea(parent), m_edit(std::make_unique<TPlainEdit>())
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    plat::HearKeysTheInputMethodKeeps();
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    // Qt does not clear the viewport before a paint event, so any pixel the model's Paint leaves
    // undrawn keeps its old content.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The replacement bars are what let EnableScrollArrows and ScrollArrows reach ArrowScrollBar;
    // the scroll area takes ownership of them.
    setHorizontalScrollBar(new ArrowScrollBar(Qt::Horizontal, this));
    setVerticalScrollBar(new ArrowScrollBar(Qt::Vertical, this));
    // Both bars start always on; ShowScrollBar later switches each between always on and always
    // off, never to as-needed.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The gutter font is kept apart from the text font, so SetGutterFont survives later font
    // changes on the widget.
    m_gutterFont = font();
    m_blink = new QTimer(this);
    // Each timeout toggles the caret, so a 1000 ms flash time gives 500 ms per phase; anything
    // under 200 ms, 0 included, gives 100 ms.
    m_blink->setInterval(std::max(100, QApplication::cursorFlashTime() / 2));
    connect(m_blink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        // Only the caret's rectangle is repainted on each tick.
        viewport()->update(m_caretRect);
    });
    m_scrollTimer = new QTimer(this);
    connect(m_scrollTimer, &QTimer::timeout, this, [this] { guarded([&] { m_edit->ScrollTimerTick(); }); });
    // A user move of the bar reaches the model as a thumb position. While SetScrollInfo writes the
    // model's own values, m_settingScroll blocks them from being echoed back.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (!m_settingScroll)
            guarded([&] { m_edit->VScroll(SB_THUMBPOSITION, v); });
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (!m_settingScroll)
            guarded([&] { m_edit->HScroll(SB_THUMBPOSITION, v); });
    });
    // The model gets its fonts first, then this view, then its first size.
    fontToModel();
    m_edit->SetView(this);
    m_edit->Resized();
}

// Detaches the view before the member m_edit is destroyed after this body, so the model holds no
// pointer to a widget that is going away.
TPlainMemo::~TPlainMemo() { m_edit->SetView(nullptr); }

template <class F>
void TPlainMemo::guarded(F&& f)
{
    plat::Application().Guard(std::forward<F>(f));
}

void TPlainMemo::fontToModel()
{
    plat::TFont textFont;
    toPlatFont(font(), textFont);
    m_edit->SetFont(&textFont);
    plat::TFont gutterFont;
    toPlatFont(m_gutterFont, gutterFont);
    m_edit->Gutter()->SetFont(&gutterFont);
}

QString TPlainMemo::Text() const { return m_edit->Text(); }
void TPlainMemo::SetText(const QString& text)
{
    guarded([&] { m_edit->SetText(text); });
}
void TPlainMemo::Clear()
{
    guarded([&] { m_edit->ClearAll(); });
}

// Keeps only the lines keep accepts and does nothing when every line passes; with 5 lines and 3
// kept, the text is rebuilt from those 3. Unlike the other setters, this one does not run through
// guarded.
void TPlainMemo::KeepLines(const std::function<bool(const QString&)>& keep)
{
    TPlainEditStringList& lines = *m_edit->Lines();
    QStringList kept;
    kept.reserve(lines.Count());
    for (int i = 0; i < lines.Count(); ++i)
        if (keep(lines.Strings(i)))
            kept << lines.Strings(i);
    if (kept.size() == lines.Count())
        return;
    // Replacing the whole text clears the undo and redo lists with it.
    m_edit->BeginUpdate();
    // EndUpdate runs even if a step below throws, so the model is never left inside BeginUpdate.
    struct End {
        TPlainEdit& e;
        ~End() { e.EndUpdate(); }
    } end{*m_edit};
    lines.Clear();
    for (const QString& s : kept)
        lines.Add(s);
    m_edit->UndoList()->Clear();
    m_edit->RedoList()->Clear();
}

void TPlainMemo::SetOptions(TPlainEditorOptions options)
{
    guarded([&] { m_edit->SetOptions(options); });
}
void TPlainMemo::SetTabWidth(int width)
{
    guarded([&] { m_edit->SetTabWidth(width); });
}
void TPlainMemo::SetGutterFont(const QFont& f)
{
    m_gutterFont = f;
    guarded([&] { fontToModel(); });
}
bool TPlainMemo::ShowLineNumbers() const { return m_edit->Gutter()->ShowLineNumbers(); }
void TPlainMemo::SetShowLineNumbers(bool on)
{
    guarded([&] { m_edit->Gutter()->SetShowLineNumbers(on); });
}
int TPlainMemo::GutterWidth() const { return m_edit->GutterExtent(); }
// The memo is its own editor widget; the cast only removes const for the caller.
QWidget* TPlainMemo::Editor() const { return const_cast<TPlainMemo*>(this); }

// ---------------------------------------------------------------- painting

QImage TPlainMemo::Render()
{
    // An off-screen picture of the viewport, without a caret, on white.
    QImage image(viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintRows(painter, QRegion(image.rect()), false);
    return image;
}

void TPlainMemo::PaintArea(QPainter& painter, const QRect& rect) { paintRows(painter, QRegion(rect), false); }

// The model paints through a canvas clipped to region, and the canvas is detached from the painter
// before it goes out of scope. The composition text and the caret are then drawn on top, and save
// and restore keep the clip and the XOR mode from reaching the caller's painter.
void TPlainMemo::paintRows(QPainter& painter, const QRegion& region, bool withCaret)
{
    painter.save();
    {
        plat::TCanvas canvas;
        canvas.SetPainter(&painter);
        canvas.SetClipRegion(region);
        guarded([&] { m_edit->Paint(canvas); });
        canvas.SetPainter(nullptr);
    }
    painter.setClipRegion(region);
    if (!m_preedit.isEmpty())
        paintPreedit(painter);
    // The caret is drawn only when asked, shown, in its on phase and inside the repainted region.
    if (withCaret && m_caretShown && m_caretOn && region.intersects(m_caretRect)) {
        // The caret inverts what lies under it, as the system caret does.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // XOR with white inverts the pixels, and painting the same rectangle again restores them.
        painter.fillRect(m_caretRect, QColor(Qt::white));
    }
    painter.restore();
}

// The text the input method is composing, over the cells at the caret,
// underlined, with its own cursor.
void TPlainMemo::paintPreedit(QPainter& painter)
{
    // Each UTF-16 unit of the composition takes one fixed cell: 3 units at a cell width of 8 give
    // a 24-pixel box, and the dx array forces that advance on every character. Cell width and row
    // height are at least 1.
    const TPlainEdit& e = *m_edit;
    const plat::TPoint at = e.DisplayToPixel(e.CaretDisplayPos());
    const int cw = std::max(1, e.CellWidth());
    const int rh = std::max(1, e.RowHeight());
    const QRect box(at.X, at.Y, cw * int(m_preedit.size()), rh);
    plat::TCanvas canvas;
    canvas.SetPainter(&painter);
    canvas.SetFont(*e.Font());
    canvas.SetBkColor(e.Color());
    std::vector<int> dx(size_t(m_preedit.size()), cw);
    const plat::TRect rect = plat::TRect::fromQRect(box);
    canvas.ExtTextOut(at.X, at.Y, plat::ETO_OPAQUE, &rect, m_preedit, dx.data(), int(dx.size()));
    canvas.SetPainter(nullptr);
    painter.setPen(plat::ToQColor(e.Font()->Color()));
    painter.drawLine(box.left(), box.bottom(), box.right(), box.bottom());
    // The cursor index is clamped to 0..length and drawn as a 1-pixel bar, so an index at the end
    // lands just right of the box.
    const int cursor = std::clamp(m_preeditCursor, 0, int(m_preedit.size()));
    painter.fillRect(QRect(at.X + cursor * cw, at.Y, 1, rh), plat::ToQColor(e.Font()->Color()));
}

// ---------------------------------------------------------------- Qt events

bool TPlainMemo::event(QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        // Tab and Backtab, which would otherwise move focus, go straight to keyPressEvent when the
        // model's dialog code asks for tabs.
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && (m_edit->DlgCode() & DLGC_WANTTAB)) {
            keyPressEvent(k);
            return true;
        }
    }
    if (ev->type() == QEvent::ShortcutOverride) {
        // Every key the map binds belongs to the editor, not to a window short-cut.
        auto* k = static_cast<QKeyEvent*>(ev);
        // A key that the model's key map binds to a command is claimed here, so no window shortcut
        // on the same keys fires instead.
        const int vk = plat::VirtualKeyOf(*k);
        if (vk && m_edit->KeyCommand(quint16(vk), shiftOf(k)) != ecNone) {
            ev->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(ev);
}

bool TPlainMemo::viewportEvent(QEvent* ev)
{
    if (ev->type() == QEvent::Paint) {
        auto* p = static_cast<QPaintEvent*>(ev);
        QPainter painter(viewport());
        // Only paints of the screen draw the caret; Render and PaintArea leave it out.
        paintRows(painter, p->region(), true);
        return true;
    }
    return QAbstractScrollArea::viewportEvent(ev);
}

void TPlainMemo::changeEvent(QEvent* ev)
{
    QAbstractScrollArea::changeEvent(ev);
    // A new widget font is passed on to the model along with the kept gutter font.
    if (ev->type() == QEvent::FontChange)
        guarded([&] { fontToModel(); });
}

void TPlainMemo::resizeEvent(QResizeEvent* ev)
{
    QAbstractScrollArea::resizeEvent(ev);
    guarded([&] { m_edit->Resized(); });
}

// The model gets the virtual key through KeyDown first, then the typed characters one at a time
// through KeyPress. Tab with no text becomes a tab character, and Return or Enter becomes "\r"
// whatever text the event carried.
void TPlainMemo::keyPressEvent(QKeyEvent* ev)
{
    guarded([&] {
        quint16 vk = quint16(plat::VirtualKeyOf(*ev));
        if (vk)
            m_edit->KeyDown(vk, shiftOf(ev));
        QString text = plat::TypedText(*ev);
        if (ev->key() == Qt::Key_Tab && text.isEmpty())
            text = QStringLiteral("\t");
        if (ev->key() == Qt::Key_Return || ev->key() == Qt::Key_Enter)
            text = QStringLiteral("\r");
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A character beyond the Basic Multilingual Plane is two units
            // that only go in together: it goes in as an input method
            // commits a text, where a key takes one unit at a time.
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                m_edit->ImeComposition(text.mid(i, 2));
                ++i;
                continue;
            }
            QChar c = text.at(i);
            m_edit->KeyPress(c);
        }
    });
    ev->accept();
}

void TPlainMemo::keyReleaseEvent(QKeyEvent* ev)
{
    guarded([&] {
        quint16 vk = quint16(plat::VirtualKeyOf(*ev));
        if (vk)
            m_edit->KeyUp(vk, shiftOf(ev));
    });
}

void TPlainMemo::mousePressEvent(QMouseEvent* ev)
{
    // Focus is taken before the model sees the press.
    setFocus(Qt::MouseFocusReason);
    const QPoint p = viewport()->mapFrom(this, ev->position().toPoint());
    guarded([&] { m_edit->MouseDown(buttonOf(ev->button()), shiftOf(ev, ev->buttons()), p.x(), p.y()); });
}

void TPlainMemo::mouseMoveEvent(QMouseEvent* ev)
{
    const QPoint p = viewport()->mapFrom(this, ev->position().toPoint());
    guarded([&] {
        m_edit->MouseMove(shiftOf(ev, ev->buttons()), p.x(), p.y());
        m_edit->UpdateMouseCursor(p.x(), p.y());
    });
}

void TPlainMemo::mouseReleaseEvent(QMouseEvent* ev)
{
    const QPoint p = viewport()->mapFrom(this, ev->position().toPoint());
    guarded([&] { m_edit->MouseUp(buttonOf(ev->button()), shiftOf(ev, ev->buttons()), p.x(), p.y()); });
}

// The double click goes to the model as another MouseDown flagged as double, then as DblClick.
void TPlainMemo::mouseDoubleClickEvent(QMouseEvent* ev)
{
    const QPoint p = viewport()->mapFrom(this, ev->position().toPoint());
    guarded([&] {
        m_edit->MouseDown(buttonOf(ev->button()), shiftOf(ev, ev->buttons(), true), p.x(), p.y());
        m_edit->DblClick();
    });
}

void TPlainMemo::wheelEvent(QWheelEvent* ev)
{
    // Only the vertical angle delta is passed on; horizontal wheel movement is ignored.
    guarded([&] { m_edit->MouseWheel(ev->angleDelta().y(), shiftOf(ev)); });
    ev->accept();
}

void TPlainMemo::focusInEvent(QFocusEvent* ev)
{
    QAbstractScrollArea::focusInEvent(ev);
    guarded([&] { m_edit->FocusEnter(); });
    // The whole viewport is repainted on focus changes, not only the caret.
    viewport()->update();
}

void TPlainMemo::focusOutEvent(QFocusEvent* ev)
{
    QAbstractScrollArea::focusOutEvent(ev);
    guarded([&] { m_edit->FocusExit(); });
    viewport()->update();
}

// The composition cursor defaults to the end of the text unless a Cursor attribute sets it.
// Committed text goes to the model as a composition, and both the old and the new composition
// rectangles are repainted, so a shrinking composition leaves no trace.
void TPlainMemo::inputMethodEvent(QInputMethodEvent* ev)
{
    // The composition shows over the text until it is committed.
    const QRect before = preeditRect();
    m_preedit = ev->preeditString();
    m_preeditCursor = int(m_preedit.size());
    for (const QInputMethodEvent::Attribute& a : ev->attributes()) {
        if (a.type == QInputMethodEvent::Cursor)
            m_preeditCursor = a.start;
    }
    if (!ev->commitString().isEmpty())
        guarded([&] { m_edit->ImeComposition(ev->commitString()); });
    viewport()->update(before);
    viewport()->update(preeditRect());
    ev->accept();
}

QRect TPlainMemo::preeditRect() const
{
    if (m_preedit.isEmpty())
        return {};
    const plat::TPoint at = m_edit->DisplayToPixel(m_edit->CaretDisplayPos());
    // The extra pixel covers the cursor bar drawn at the end: 3 units at a cell width of 8 place
    // it at offset 24, which lies inside the 25-pixel-wide rectangle.
    return QRect(at.X, at.Y, m_edit->CellWidth() * int(m_preedit.size()) + 1, m_edit->RowHeight());
}

QVariant TPlainMemo::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle:
        return QRect(viewport()->mapTo(this, m_caretRect.topLeft()), m_caretRect.size());
    case Qt::ImFont:
        return font();
    case Qt::ImEnabled:
        return !m_edit->ReadOnly();
    case Qt::ImSurroundingText:
        return m_edit->CaretLineText();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        // The model counts characters from 1; Qt counts from 0.
        return m_edit->CaretPos().Char - 1;
    case Qt::ImMaximumTextLength:
        return QVariant();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// Local files dropped on the memo, when it takes them.
static QStringList droppedFiles(const QMimeData* mime, bool accepted)
{
    QStringList files;
    if (!accepted || !mime || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

void TPlainMemo::dragEnterEvent(QDragEnterEvent* ev)
{
    // Text is taken from editors only (a drag of this program's memos);
    // anything else is ignored, except files when the memo takes them.
    if (dragSource(ev->mimeData()) || !droppedFiles(ev->mimeData(), m_acceptFiles).isEmpty())
        ev->acceptProposedAction();
}

// File drags are accepted anywhere in the viewport, while memo drags ask the model's DragOver.
// Tracing the action choice, both non-Ctrl branches give a move, so the result is a copy only when
// Ctrl is held.
void TPlainMemo::dragMoveEvent(QDragMoveEvent* ev)
{
    const QPoint p = viewport()->mapFrom(this, ev->position().toPoint());
    TPlainMemo* source = dragSource(ev->mimeData());
    bool accept = false;
    guarded([&] {
        plat::TCursor cursor = plat::crDefault;
        if (!source && !droppedFiles(ev->mimeData(), m_acceptFiles).isEmpty())
            accept = true;
        else if (source)
            accept = m_edit->DragOver(&source->Edit(), p.x(), p.y(), dsDragMove,
                                      plat::ShiftStateFromQt(ev->modifiers()), cursor);
    });
    if (accept) {
        ev->setDropAction(source && source != this && !(ev->modifiers() & Qt::ControlModifier) ? Qt::MoveAction
                          : ev->modifiers() & Qt::ControlModifier                           ? Qt::CopyAction
                                                                                               : Qt::MoveAction);
        ev->accept();
    } else {
        ev->ignore();
    }
}

void TPlainMemo::dragLeaveEvent(QDragLeaveEvent* ev)
{
    (void)ev;
    guarded([&] { m_edit->DragCanceled(); });
}

// The action reported back is always a copy. BeginDrag in the source only reacts to an ignored
// drop, and any move is carried out by the model's DragDrop, which is given the source memo.
void TPlainMemo::dropEvent(QDropEvent* ev)
{
    const QPoint p = viewport()->mapFrom(this, ev->position().toPoint());
    TPlainMemo* source = dragSource(ev->mimeData());
    const QStringList files = droppedFiles(ev->mimeData(), m_acceptFiles);
    guarded([&] {
        if (!source && !files.isEmpty()) {
            m_edit->DropFiles(files, p.x(), p.y());
        } else if (source) {
            m_edit->DragDrop(&source->Edit(), p.x(), p.y(), plat::ShiftStateFromQt(ev->modifiers()));
        }
    });
    ev->setDropAction(Qt::CopyAction);
    ev->accept();
}

// ---------------------------------------------------------------- the view

int TPlainMemo::ClientWidth() const { return viewport()->width(); }
int TPlainMemo::ClientHeight() const { return viewport()->height(); }
bool TPlainMemo::Focused() const { return hasFocus(); }
void TPlainMemo::SetFocus() { setFocus(); }
void TPlainMemo::InvalidateRect(const plat::TRect& rect) { viewport()->update(rect.toQRect()); }
void TPlainMemo::Invalidate() { viewport()->update(); }
void TPlainMemo::Update() { viewport()->update(); }
void TPlainMemo::ScrollWindow(int dx, int dy, const plat::TRect& clip)
{
    // The pixels move with the caret drawn into them: where it lands is
    // painted again, so no ghost of it stays behind.
    const QRect area = clip.toQRect();
    if (m_caretShown && m_caretOn)
        viewport()->update(m_caretRect.translated(dx, dy));
    viewport()->scroll(dx, dy, area);
}

void TPlainMemo::RecreateWindow()
{
    // Only the frame follows the model's border style.
    setFrameShape(m_edit->BorderStyle() == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TPlainMemo::CreateCaret(int width, int height)
{
    // The caret keeps its position and is at least 1 by 1 pixel.
    m_caretRect.setSize(QSize(std::max(1, width), std::max(1, height)));
}
void TPlainMemo::DestroyCaret()
{
    HideCaret();
}
// The old spot is repainted to erase the caret, the new spot starts in the on phase, and the input
// method is told where the caret now is.
void TPlainMemo::SetCaretPos(int x, int y)
{
    viewport()->update(m_caretRect);
    m_caretRect.moveTopLeft(QPoint(x, y));
    m_caretOn = true;
    viewport()->update(m_caretRect);
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}
bool TPlainMemo::ShowCaret()
{
    m_caretShown = true;
    m_caretOn = true;
    m_blink->start();
    viewport()->update(m_caretRect);
    return true;
}
bool TPlainMemo::HideCaret()
{
    m_caretShown = false;
    m_blink->stop();
    viewport()->update(m_caretRect);
    return true;
}

void TPlainMemo::ShowScrollBar(TScrollBarKind kind, bool visible)
{
    const Qt::ScrollBarPolicy policy = visible ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (kind == sbVertical)
        setVerticalScrollBarPolicy(policy);
    else
        setHorizontalScrollBarPolicy(policy);
}

// The model gives an inclusive Min..Max range plus a page size, and Qt's maximum is the last
// position at which a full page still fits. Min 0, Max 99, Page 20 gives the range 0..80 and an
// enabled bar; Max 9 with Page 20 gives 0..0 and a disabled one.
void TPlainMemo::SetScrollInfo(TScrollBarKind kind, const TPlainScrollInfo& info)
{
    QScrollBar* bar = kind == sbVertical ? verticalScrollBar() : horizontalScrollBar();
    m_settingScroll = true;
    const int page = std::max(1, info.Page);
    const int max = std::max(info.Min, info.Max - page + 1);
    bar->setRange(info.Min, max);
    bar->setPageStep(page);
    bar->setValue(info.Pos);
    bar->setEnabled(info.Max - info.Min + 1 > page);
    m_settingScroll = false;
}

void TPlainMemo::EnableScrollArrows(TScrollBarKind kind, bool first, bool second)
{
    QScrollBar* bar = kind == sbVertical ? verticalScrollBar() : horizontalScrollBar();
    // Only the bars installed by the constructor carry arrow states; any other bar ignores this
    // call, and ScrollArrows reports both of its arrows as on.
    if (auto* arrows = dynamic_cast<ArrowScrollBar*>(bar))
        arrows->SetArrows(first, second);
}

std::pair<bool, bool> TPlainMemo::ScrollArrows(TScrollBarKind kind) const
{
    QScrollBar* bar = kind == sbVertical ? verticalScrollBar() : horizontalScrollBar();
    if (auto* arrows = dynamic_cast<ArrowScrollBar*>(bar))
        return arrows->Arrows();
    return {true, true};
}

void TPlainMemo::SetCursor(plat::TCursor cursor)
{
    viewport()->setCursor(QCursor(plat::CursorShape(cursor)));
}
void TPlainMemo::SetCapture(bool captured)
{
    // Capture grabs the mouse for the viewport, so moves and releases outside the memo still
    // arrive here.
    m_captured = captured;
    if (captured)
        viewport()->grabMouse();
    else
        viewport()->releaseMouse();
}
plat::TPoint TPlainMemo::CursorPos() const
{
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    return plat::TPoint{p.x(), p.y()};
}

// Plain text is for other programs; the memo's own address, in the private type, is what
// dragSource reads.
std::unique_ptr<QMimeData> TPlainMemo::DragData() const
{
    auto mime = std::make_unique<QMimeData>();
    mime->setText(m_edit->SelectedText());
    mime->setData(kDragMime, QByteArray::number(quintptr(this)));
    return mime;
}

void TPlainMemo::BeginDrag()
{
    auto* drag = new QDrag(this);
    drag->setMimeData(DragData().release());
    m_dragging = true;
    // exec runs its own event loop until the drop or cancel, and m_dragging is true for that whole
    // time. A move is the default action.
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    m_dragging = false;
    if (action == Qt::IgnoreAction)
        guarded([&] { m_edit->DragCanceled(); });
}

void TPlainMemo::SetScrollTimer(bool running, int intervalMs)
{
    if (running)
        m_scrollTimer->start(std::max(1, intervalMs));
    else
        m_scrollTimer->stop();
}

plat::TShiftState TPlainMemo::KeyboardState() const
{
    return plat::ShiftStateFromQt(QGuiApplication::queryKeyboardModifiers());
}

namespace {

// The scroll hint window: one for the program, made on first use, shared by
// every memo; hiding it keeps it for the next scroll.
QPointer<QLabel>& scrollHint()
{
    // Being a QPointer, it turns null if the label is deleted elsewhere, and the next use makes a
    // new one.
    static QPointer<QLabel> hint;
    return hint;
}

QLabel* scrollHintWindow()
{
    QPointer<QLabel>& hint = scrollHint();
    if (!hint) {
        // A top-level tool-tip window with no parent; it is never deleted here and simply stays
        // hidden between uses.
        hint = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        hint->setObjectName(QStringLiteral("ScrollHintWindow"));
        hint->setAttribute(Qt::WA_ShowWithoutActivating);
        hint->setAutoFillBackground(true);
        hint->setFrameStyle(QFrame::Box | QFrame::Plain);
        hint->setMargin(2);
        hint->setWordWrap(true);
    }
    return hint;
}

} // namespace

// The size is measured on the shared label itself, so its text is set as a side effect; the text
// is cut to 255 characters, and the width never exceeds maxWidth.
plat::TSize TPlainMemo::ScrollHintSize(const QString& text, int maxWidth) const
{
    QLabel* hint = scrollHintWindow();
    hint->setMaximumWidth(maxWidth);
    hint->setText(text.left(255));
    hint->adjustSize();
    return plat::TSize{hint->width(), hint->height()};
}

void TPlainMemo::ShowScrollHint(const QString& text, plat::TColor color, plat::TPoint topLeft)
{
    QLabel* hint = scrollHintWindow();
    QPalette palette = hint->palette();
    palette.setColor(QPalette::Window, plat::ToQColor(color));
    hint->setPalette(palette);
    // The label is laid out again only when its text changes, so the size measured by
    // ScrollHintSize is kept.
    if (hint->text() != text.left(255)) {
        hint->setText(text.left(255));
        hint->adjustSize();
    }
    hint->move(viewport()->mapToGlobal(QPoint(topLeft.X, topLeft.Y)));
    hint->show();
    // repaint paints at once rather than waiting for the next pass of the event loop.
    hint->repaint();
}

void TPlainMemo::HideScrollHint()
{
    // Hiding never creates the window.
    if (QLabel* hint = scrollHint())
        hint->hide();
}
int TPlainMemo::WheelScrollLines() const { return QApplication::wheelScrollLines(); }
