/*
 * Implements the report library's scrolling window, flat combo box and edit-with-button controls
 * on Qt widgets. TzdScrollWin keeps range, page and position per axis in zd::ScrollAxis values and
 * treats its scroll bars as mirrors of them: a bar action or value change comes back through
 * setPosition, which clamps, refreshes the bar and only then calls the PositionChanged hook.
 * TzdCustomComboBox is always editable and draws its own border, button and arrow. It places its
 * line edit from comboLook geometry and sizes and positions its popup list itself each time it
 * opens. TzdComboEdit keeps a tool button in a panel at its right end and reserves a text margin
 * for it. Drawing goes through a platform canvas that is attached to a QPainter only for the
 * length of one paint.
 */
#include "zdCtrls.h"

#include "Canvas.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QWheelEvent>

namespace zd {

int fontTextHeight(const QFont& font)
{
    // Screen font metrics; the result seeds the combo's item height and feeds the test for opening
    // the list upwards.
    return QFontMetrics(font).height();
}

} // namespace zd

namespace {

using plat::TCanvas;
using plat::TColor;

// Fills a rectangle by the platform's rules (right and bottom edges excluded).
void fillRect(TCanvas& canvas, const plat::TRect& r, TColor color)
{
    // The canvas fills with its current brush, so the brush colour must be set first.
    canvas.Brush().SetColor(color);
    canvas.FillRect(r);
}

void frameRect(TCanvas& canvas, const plat::TRect& r, TColor color)
{
    // The frame also takes its colour from the brush, not the pen.
    canvas.Brush().SetColor(color);
    canvas.FrameRect(r);
}

void line(TCanvas& canvas, int x1, int y1, int x2, int y2, TColor color)
{
    // The pen colour stays on the canvas after the call, so every caller passes its colour again.
    canvas.Pen().SetColor(color);
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

// Maps slider actions to scroll codes. For any other action, known is false and the returned code
// must not be used.
zd::ScrollCode codeOfAction(int action, bool& known)
{
    known = true;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return zd::ScrollCode::LineUp;
    case QAbstractSlider::SliderSingleStepAdd: return zd::ScrollCode::LineDown;
    case QAbstractSlider::SliderPageStepSub: return zd::ScrollCode::PageUp;
    case QAbstractSlider::SliderPageStepAdd: return zd::ScrollCode::PageDown;
    case QAbstractSlider::SliderToMinimum: return zd::ScrollCode::Top;
    case QAbstractSlider::SliderToMaximum: return zd::ScrollCode::Bottom;
    case QAbstractSlider::SliderMove: return zd::ScrollCode::ThumbTrack;
    default: known = false; return zd::ScrollCode::EndScroll;
    }
}

} // namespace

// ------------------------------------------------------------ TzdScrollWin

TzdScrollWin::TzdScrollWin(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_color(plat::clBtnFace)
{
    // Strong focus lets the window take keys after both clicks and Tab.
    setFocusPolicy(Qt::StrongFocus);
    // The background is never erased: the content paints every pixel.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // Goes through the setter so the Qt frame matches the stored border style from the start.
    SetBorderStyle(plat::bsSingle);
    for (Qt::Orientation bar : {Qt::Horizontal, Qt::Vertical}) {
        QScrollBar* sb = bar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
        // Qt emits actionTriggered after adjusting the slider position but before committing the
        // value, so barAction can still replace the step.
        connect(sb, &QAbstractSlider::actionTriggered, this, [this, bar](int action) { barAction(bar, action); });
        connect(sb, &QAbstractSlider::valueChanged, this, [this, bar](int value) {
            // UpdateScrollBar raises this flag around its own setValue; without it, writing the
            // bar would re-enter setPosition.
            if (!m_updatingBars)
                setPosition(bar, value);
        });
        // Sets each bar from the default axis values.
        UpdateScrollBar(bar);
    }
}

TzdScrollWin::~TzdScrollWin() = default;

void TzdScrollWin::SetBorderStyle(plat::TBorderStyle value)
{
    m_borderStyle = value;
    // bsSingle gives a sunken styled panel; any other style gives no frame.
    setFrameStyle(value == plat::bsSingle ? int(QFrame::StyledPanel) | int(QFrame::Sunken) : int(QFrame::NoFrame));
}

void TzdScrollWin::SetColor(plat::TColor value)
{
    m_color = value;
    // Painting happens on the viewport, so the viewport is what gets updated.
    viewport()->update();
}

void TzdScrollWin::SetHorzRange(int Value)
{
    m_horz.Range = Value;
    // The position is not clamped here; UpdateScrollBar clamps it if the new range leaves it out
    // of bounds.
    UpdateScrollBar(Qt::Horizontal);
}

void TzdScrollWin::SetVertRange(int Value)
{
    m_vert.Range = Value;
    UpdateScrollBar(Qt::Vertical);
}

void TzdScrollWin::SetHorzPage(int Value)
{
    m_horz.Page = Value;
    UpdateScrollBar(Qt::Horizontal);
}

void TzdScrollWin::SetVertPage(int Value)
{
    m_vert.Page = Value;
    UpdateScrollBar(Qt::Vertical);
}

void TzdScrollWin::SetHorzPosition(int Value)
{
    setPosition(Qt::Horizontal, Value);
}

void TzdScrollWin::SetVertPosition(int Value)
{
    setPosition(Qt::Vertical, Value);
}

void TzdScrollWin::setPosition(Qt::Orientation bar, qint64 value)
{
    zd::ScrollAxis& axis = bar == Qt::Horizontal ? m_horz : m_vert;
    // The position is clamped before it is compared. With range 100, page 30 and position 70, a
    // request for 200 clamps to 70, so nothing happens and no hook fires.
    const int position = axis.Clamp(value);
    if (position == axis.Position)
        return;
    axis.Position = position;
    // The bar is refreshed before the hook, so descendants see the bar and the axis agree.
    UpdateScrollBar(bar);
    if (bar == Qt::Horizontal)
        HorzPositionChanged();
    else
        VertPositionChanged();
}

void TzdScrollWin::UpdateScrollBar(Qt::Orientation bar)
{
    zd::ScrollAxis& axis = bar == Qt::Horizontal ? m_horz : m_vert;
    QScrollBar* sb = bar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    {
        // The bar counts positions, not content: its maximum is the last
        // position, 0 when everything is visible (and then it hides).
        const QScopedValueRollback guard(m_updatingBars, true);
        // Example: range 100 and page 30 give a bar of 0..70 with page step 30. When BarMaximum is
        // 0, the range collapses to 0..0.
        sb->setRange(0, axis.BarMaximum() == 0 ? 0 : axis.MaxPosition());
        sb->setPageStep(std::max(0, axis.Page));
        // The single step is kept at least 1, even when SmallChange is zero or negative.
        sb->setSingleStep(std::max(1, m_smallChange));
        sb->setValue(axis.Position);
    }
    // A smaller range or larger page keeps the position within the new limits.
    if (axis.Clamp(axis.Position) != axis.Position)
        setPosition(bar, axis.Position);
}

void TzdScrollWin::WMHScroll(zd::ScrollCode code)
{
    // The slider position, not the committed value, is passed so ThumbTrack follows a drag in
    // progress.
    scrollCommand(Qt::Horizontal, code, horizontalScrollBar()->sliderPosition());
}

void TzdScrollWin::WMVScroll(zd::ScrollCode code)
{
    scrollCommand(Qt::Vertical, code, verticalScrollBar()->sliderPosition());
}

void TzdScrollWin::scrollCommand(Qt::Orientation bar, zd::ScrollCode code, int trackPosition)
{
    const zd::ScrollAxis& axis = bar == Qt::Horizontal ? m_horz : m_vert;
    // An empty optional from scrollTarget leaves the position unchanged.
    if (auto target = zd::scrollTarget(code, axis, m_smallChange, m_largeChange, trackPosition))
        setPosition(bar, *target);
}

void TzdScrollWin::barAction(Qt::Orientation bar, int action)
{
    bool known = false;
    const zd::ScrollCode code = codeOfAction(action, known);
    if (!known)
        return;
    QScrollBar* sb = bar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    const zd::ScrollAxis& axis = bar == Qt::Horizontal ? m_horz : m_vert;
    // The bar has moved its slider by its own steps; the window's steps win.
    if (auto target = zd::scrollTarget(code, axis, m_smallChange, m_largeChange, sb->sliderPosition()))
        sb->setSliderPosition(axis.Clamp(*target));
}

void TzdScrollWin::PaintContent(QPainter& painter)
{
    // Fills the whole viewport with the control colour; descendants override this to draw content.
    painter.fillRect(viewport()->rect(), plat::ToQColor(m_color));
}

void TzdScrollWin::paintEvent(QPaintEvent*)
{
    // QAbstractScrollArea shows its content on the viewport, so the painter targets the viewport
    // rather than the widget itself.
    QPainter painter(viewport());
    PaintContent(painter);
}

// The empty override stops QAbstractScrollArea's default, which would scroll the viewport's pixels
// itself.
void TzdScrollWin::scrollContentsBy(int, int)
{
    // The descendant moves its contents in its PositionChanged operation.
}

void TzdScrollWin::wheelEvent(QWheelEvent* event)
{
    // The event is ignored, so Qt passes the wheel to the parent widget and the bars stay put.
    event->ignore();
}

bool TzdScrollWin::focusNextPrevChild(bool)
{
    // Returning false keeps Tab from moving focus away, so the window receives it as a key.
    return false;
}

// ------------------------------------------------------------ TzdCustomComboBox

namespace {

// Rows of the open list at the combo's item height, drawn by the combo.
class ComboItemDelegate : public QStyledItemDelegate {
public:
    explicit ComboItemDelegate(TzdCustomComboBox* combo)
        : QStyledItemDelegate(combo)
        , m_combo(combo)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Saving and restoring the painter lets DrawItem change pens and brushes freely.
        painter->save();
        m_combo->DrawItem(*painter, index.row(), option.rect, option.state & QStyle::State_Selected);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The width comes from the default hint, but the height is the combo's ItemHeight, so
        // SetItemHeight sets the row height.
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_combo->ItemHeight()};
    }

private:
    TzdCustomComboBox* m_combo;
};

} // namespace

TzdCustomComboBox::TzdCustomComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_color(plat::clWindow)
{
    // Always a drop-down with an edit, drawn by the control.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Without a completer, typed text is never auto-filled; editEdited handles case matching
    // instead.
    setCompleter(nullptr);
    setItemDelegate(new ComboItemDelegate(this));
    lineEdit()->setFrame(false);
    // The filter watches the edit's focus and geometry changes.
    lineEdit()->installEventFilter(this);
    setMaxVisibleItems(m_dropDownCount);
    // The item height starts as the font's text height; a later font change resets it in
    // changeEvent.
    m_itemHeight = zd::fontTextHeight(font());
    resize(100, height());
    // Hover attributes make Qt repaint when the mouse enters or leaves.
    setAttribute(Qt::WA_Hover);
    // textEdited fires only for user typing, so the setText inside editEdited does not loop back
    // here.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { editEdited(text); });
    // textChanged fires for typed and programmatic text alike, so OnChange also covers SetText and
    // list choices.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        update(); // the whole control, the edit image follows the text
        if (OnChange)
            OnChange();
    });
    // activated comes only from a user choice, not from setCurrentIndex.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] { Click(); });
}

TzdCustomComboBox::~TzdCustomComboBox() = default;

void TzdCustomComboBox::SetReadOnly(bool value)
{
    m_readOnly = value;
    lineEdit()->setReadOnly(value);
}

void TzdCustomComboBox::SetDropDownCount(int value)
{
    m_dropDownCount = value;
    // The raw value is stored and used when sizing the popup; Qt gets at least 1.
    setMaxVisibleItems(std::max(1, value));
}

void TzdCustomComboBox::SetItemHeight(int value)
{
    m_itemHeight = value;
    // The list's rows follow at the next opening.
    view()->doItemsLayout();
}

void TzdCustomComboBox::SetTextIndent(int value)
{
    m_textIndent = value;
    placeEdit();
    update();
}

void TzdCustomComboBox::SetColor(plat::TColor value)
{
    m_color = value;
    QPalette pal = lineEdit()->palette();
    pal.setColor(QPalette::Base, plat::ToQColor(plat::ColorToRGB(value)));
    lineEdit()->setPalette(pal);
    update();
}

void TzdCustomComboBox::SetSorted(bool value)
{
    m_sorted = value;
    if (!value)
        return;
    // The text is captured first because clear() empties the edit.
    const QString text = Text();
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    // Example: "b", "A", "c" becomes "A", "b", "c".
    items.sort(Qt::CaseInsensitive);
    // Only the combo's own signals are blocked; the line edit still emits textChanged.
    const QSignalBlocker block(this);
    clear();
    addItems(items);
    // With no item selected, the old text is restored as free text.
    setCurrentIndex(-1);
    setEditText(text);
}

void TzdCustomComboBox::AddItem(const QString& text)
{
    if (!m_sorted) {
        addItem(text);
        return;
    }
    int at = 0;
    // The item goes after every item that compares equal or less. Example: "a", "C" plus "B" stops
    // at index 1, giving "a", "B", "C"; equal items keep insertion order.
    while (at < count() && itemText(at).compare(text, Qt::CaseInsensitive) <= 0)
        ++at;
    insertItem(at, text);
}

QString TzdCustomComboBox::Text() const
{
    return lineEdit()->text();
}

void TzdCustomComboBox::SetText(const QString& text)
{
    setEditText(text);
    update();
}

bool TzdCustomComboBox::IsHot() const
{
    // Hot while the list is open, the edit has focus or the mouse is over the control.
    return m_listOpen || lineEdit()->hasFocus() || m_mouseInside;
}

zd::ComboButtonState TzdCustomComboBox::ButtonState() const
{
    // Pressed takes priority over hot.
    if (m_listOpen)
        return zd::ComboButtonState::Pressed;
    return IsHot() ? zd::ComboButtonState::Hot : zd::ComboButtonState::Normal;
}

void TzdCustomComboBox::showPopup()
{
    // Fired before the base opens the list, so a handler can still change the items before the
    // list is sized.
    if (OnDropDown)
        OnDropDown();
    // The flag is set before opening, so repaints during opening draw the pressed button.
    m_listOpen = true;
    QComboBox::showPopup();
    QWidget* list = view()->window();
    if (list == window()) { // the style gave no popup window
        update();
        return;
    }
    const int width = m_listWidth > 0 ? m_listWidth : this->width();
    // The rows as the list lays them out (a row's step may exceed the item
    // height the rows are drawn at), and the frame round them as the style
    // made it: the drop-down count of rows shows whole, no more.
    const int rowHeight = listRowStep();
    // The frame thickness is measured after the base has laid out the popup: the window height
    // minus the viewport height.
    const int chrome = std::max(0, list->height() - view()->viewport()->height());
    const int height = zd::comboListHeight(rowHeight, m_dropDownCount, count(), chrome);
    const QPoint top = mapToGlobal(QPoint(0, 0));
    const QScreen* scr = screen();
    // Without a screen, the bottom is taken as exactly where a list opening downwards would end.
    const int screenBottom = scr ? scr->geometry().y() + scr->geometry().height() : top.y() + this->height() + height;
    m_opensUpwards = zd::comboListOpensUpwards(top.y(), height, zd::fontTextHeight(font()), screenBottom);
    // The list sits directly above the box's top, or directly below its bottom.
    list->setGeometry(top.x(), m_opensUpwards ? top.y() - height : top.y() + this->height(), width, height);
    // The first rows stay in view rather than scrolling to a near item.
    if (currentIndex() <= m_dropDownCount)
        view()->scrollToTop();
    ListOpened();
    update();
}

int TzdCustomComboBox::listRowStep() const
{
    // With no rows, the step is the item height.
    if (count() <= 0)
        return m_itemHeight;
    const QRect first = view()->visualRect(model()->index(0, 0));
    if (count() >= 2) {
        const QRect second = view()->visualRect(model()->index(1, 0));
        // The top-to-top distance includes any row spacing. Example: rows at 0 and 18 with item
        // height 16 give 18.
        if (second.top() > first.top())
            return second.top() - first.top();
    }
    // At least 1, so a zero-height row cannot give a zero step.
    return std::max(1, first.height());
}

void TzdCustomComboBox::hidePopup()
{
    // The flag is cleared after the base closes and before ListClosed, so the hook sees a closed
    // list.
    QComboBox::hidePopup();
    m_listOpen = false;
    ListClosed();
    repaint(); // the button turns hot at once
}

void TzdCustomComboBox::Click()
{
    if (OnClick)
        OnClick();
}

void TzdCustomComboBox::DrawItem(QPainter& painter, int index, const QRect& rect, bool selected)
{
    const QPalette& pal = palette();
    // Unselected rows use the control colour resolved to RGB; selected rows use the palette
    // highlight.
    painter.fillRect(rect, selected ? pal.color(QPalette::Highlight) : plat::ToQColor(plat::ColorToRGB(m_color)));
    painter.setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    // The text starts 2 pixels in from the row's left edge.
    painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     itemText(index));
}

void TzdCustomComboBox::DrawEditImage(QPainter& painter, int, const plat::TRect& rect)
{
    // Without an indent, there is no image area to paint.
    if (m_textIndent <= 0)
        return;
    TCanvas canvas;
    canvas.SetPainter(&painter);
    fillRect(canvas, rect, plat::clWindow);
    // The canvas is detached before it goes out of scope, so it keeps no pointer to the painter.
    canvas.SetPainter(nullptr);
}

void TzdCustomComboBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const zd::ComboLook look = zd::comboLook(width(), height(), m_textIndent);
    // The disabled look is a face fill, a shadow frame and a grey arrow; the edit image and button
    // are skipped.
    if (!isEnabled()) {
        TCanvas canvas;
        canvas.SetPainter(&painter);
        fillRect(canvas, plat::Rect(0, 0, width(), height()), plat::clBtnFace);
        frameRect(canvas, plat::Rect(0, 0, width(), height()), plat::clBtnShadow);
        const plat::TPoint a = look.arrow;
        // Three rows, each one pixel shorter at both ends than the one above, form a downward
        // triangle.
        for (int i = 0; i < 3; ++i)
            line(canvas, a.X + i, a.Y + i, a.X + 5 - i, a.Y + i, plat::clGrayText);
        canvas.SetPainter(nullptr);
        return;
    }
    DrawEditImage(painter, currentIndex(), look.image);
    paintButton(painter);
}

void TzdCustomComboBox::paintButton(QPainter& painter)
{
    const int w = width();
    const int h = height();
    const zd::ComboLook look = zd::comboLook(w, h, m_textIndent);
    const zd::ComboButtonState state = ButtonState();
    TCanvas canvas;
    canvas.SetPainter(&painter);
    // Border.
    frameRect(canvas, plat::Rect(0, 0, w, h), state == zd::ComboButtonState::Normal ? plat::clBtnFace : plat::clHighlight);
    frameRect(canvas, plat::Rect(1, 1, w - 1, h - 1), plat::clWindow);
    // The inner frame stops short of the button's width plus 2 pixels, framing only the edit area.
    frameRect(canvas, plat::Rect(2, 2, w - 2 - (zd::kComboButtonWidth + 2), h - 2), plat::clWindow);
    // Button, separator and arrow.
    TColor arrow = plat::clBtnText;
    TColor separator = plat::clHighlight;
    switch (state) {
    case zd::ComboButtonState::Normal:
        fillRect(canvas, look.button, plat::clBtnFace);
        frameRect(canvas, look.button, plat::clWindow);
        separator = plat::clWindow;
        break;
    case zd::ComboButtonState::Hot:
        // Hot blends highlight and window with 30, pressed with 50.
        fillRect(canvas, look.button, zdBlendColors(plat::clHighlight, plat::clWindow, 30));
        break;
    case zd::ComboButtonState::Pressed:
        fillRect(canvas, look.button, zdBlendColors(plat::clHighlight, plat::clWindow, 50));
        arrow = plat::clHighlightText;
        break;
    }
    // The separator runs from 1 to h - 1, inside the outer frame.
    line(canvas, look.separatorX, 1, look.separatorX, h - 1, separator);
    const plat::TPoint a = look.arrow;
    for (int i = 0; i < 3; ++i)
        line(canvas, a.X + i, a.Y + i, a.X + 5 - i, a.Y + i, arrow);
    canvas.SetPainter(nullptr);
}

int TzdCustomComboBox::WidthForText(const QString& text) const
{
    const QLineEdit* edit = lineEdit();
    // A line edit keeps 2 pixels clear at either side of its text, and the
    // caret takes one more.
    constexpr int kEditTextMargin = 2;
    const QMargins margins = edit->textMargins();
    const QMargins contents = edit->contentsMargins();
    // Example: text 60 pixels wide with no extra margins gives 60 + 4 + 1 = 65, before the button
    // width, indent and 8 are added.
    const int editWidth = edit->fontMetrics().horizontalAdvance(text) + 2 * kEditTextMargin + 1 + margins.left() +
                          margins.right() + contents.left() + contents.right();
    // The edit is the box less its button and border (comboLook).
    return editWidth + zd::kComboButtonWidth + m_textIndent + 8;
}

void TzdCustomComboBox::placeEdit()
{
    // The guard stops re-entry: setGeometry causes Move and Resize events, which the event filter
    // checks against this flag.
    if (m_placingEdit)
        return;
    const QScopedValueRollback guard(m_placingEdit, true);
    lineEdit()->setGeometry(zd::comboLook(width(), height(), m_textIndent).edit.toQRect());
}

void TzdCustomComboBox::editEdited(const QString& text)
{
    // Typing keeps the selected item's own spelling of its text.
    const int index = currentIndex();
    // With no selected item there is no spelling to keep.
    if (index < 0)
        return;
    const QString item = itemText(index);
    // Acts only when the text matches the item ignoring case but not exactly. Example: item
    // "Arial" with typed "arial" sets the edit to "Arial".
    if (item == text || item.compare(text, Qt::CaseInsensitive) != 0)
        return;
    QLineEdit* edit = lineEdit();
    const int start = edit->selectionStart();
    const int length = edit->selectionLength();
    const int cursor = edit->cursorPosition();
    edit->setText(item);
    // selectionStart is -1 without a selection, so only the cursor is restored.
    if (start >= 0)
        edit->setSelection(start, length);
    else
        edit->setCursorPosition(cursor);
}

void TzdCustomComboBox::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    // The base lays out the edit its own way; placeEdit afterwards puts it back at the control's
    // geometry.
    placeEdit();
}

void TzdCustomComboBox::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    placeEdit();
}

void TzdCustomComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        // A font change overwrites any height set by SetItemHeight.
        m_itemHeight = zd::fontTextHeight(font());
        placeEdit();
        break;
    case QEvent::EnabledChange:
        update();
        break;
    default:
        break;
    }
}

void TzdCustomComboBox::enterEvent(QEnterEvent* event)
{
    QComboBox::enterEvent(event);
    m_mouseInside = true;
    // A repaint is needed only when the hot state really changes; with the edit focused or the
    // list open, the control is hot either way.
    if (isEnabled() && !lineEdit()->hasFocus() && !m_listOpen)
        repaint();
}

void TzdCustomComboBox::leaveEvent(QEvent* event)
{
    QComboBox::leaveEvent(event);
    m_mouseInside = false;
    if (isEnabled() && !lineEdit()->hasFocus() && !m_listOpen)
        repaint();
}

bool TzdCustomComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit()) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // Focus in or out changes IsHot, so the border and button are repainted.
            update();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // The combo box places its edit by its own style; ours wins.
            if (!m_placingEdit && lineEdit()->geometry() != zd::comboLook(width(), height(), m_textIndent).edit.toQRect())
                QMetaObject::invokeMethod(this, [this] { placeEdit(); }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

TzdComboBox::TzdComboBox(QWidget* parent)
    : TzdCustomComboBox(parent)
{
}

// ------------------------------------------------------------ TzdComboEdit

namespace {
constexpr int kComboEditHeight = 21;
}

TzdComboEdit::TzdComboEdit(QWidget* parent)
    : QLineEdit(parent)
    , m_panel(new QWidget(this))
    , m_button(new QToolButton(m_panel))
{
    // Starts at the fixed default height of 21 pixels.
    resize(width(), kComboEditHeight);
    m_button->setAutoRaise(true);
    // The button never takes focus; its click handler gives focus to the edit instead.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    auto* layout = new QHBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, [this] {
        // Focus moves to the edit before the callback runs, so the handler sees the edit focused.
        setFocus(Qt::OtherFocusReason);
        if (OnButtonClick)
            OnButtonClick();
    });
    placeButton();
}

void TzdComboEdit::SetGlyph(const QPixmap& glyph)
{
    m_glyph = glyph;
    m_button->setIcon(QIcon(glyph));
    if (!glyph.isNull())
        m_button->setIconSize(glyph.size());
}

void TzdComboEdit::SetButtonEnabled(bool value)
{
    m_buttonEnabled = value;
    // The button is enabled only when both its own flag and the edit are enabled.
    m_button->setEnabled(value && isEnabled());
}

QString TzdComboEdit::ButtonHint() const
{
    return m_button->toolTip();
}

void TzdComboEdit::SetButtonHint(const QString& hint)
{
    m_button->setToolTip(hint);
}

void TzdComboEdit::placeButton()
{
    // The text ends where the button's panel begins.
    const int h = height();
    const int side = std::max(0, h - 4);
    // Example: height 21 gives a 17 by 17 panel at (width - 19, 2), ending 2 pixels short of the
    // right edge, with a 21-pixel right text margin.
    m_panel->setGeometry(width() - h + 2, 2, side, side);
    setTextMargins(0, 0, std::max(0, h), 0);
}

void TzdComboEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeButton();
}

void TzdComboEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        m_button->setEnabled(isEnabled() && m_buttonEnabled);
}
