#include "StdCtrls.h"

#include "Application.h"
#include "Canvas.h"
#include "CodePage.h"
#include "Exceptions.h"
#include "MaskUtils.h"
#include "Modal.h"
#include "Services.h"
#include "TextBox.h"
#include "WindowFrame.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyleHints>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QShortcutEvent>
#include <QInputMethodQueryEvent>
#include <QScrollArea>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <memory>
#include <optional>

namespace plat {

PLAT_DEFINE_ENUM(TAlignment, "taLeftJustify", "taRightJustify", "taCenter")
PLAT_DEFINE_ENUM(TCheckBoxState, "cbUnchecked", "cbChecked", "cbGrayed")
PLAT_DEFINE_ENUM(TScrollStyle, "ssNone", "ssHorizontal", "ssVertical", "ssBoth")
PLAT_DEFINE_ENUM(TComboBoxStyle, "csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed",
                 "csOwnerDrawVariable")
PLAT_DEFINE_ENUM(TEditCharCase, "ecNormal", "ecUpperCase", "ecLowerCase")
PLAT_DEFINE_ENUM(TBevelCut, "bvNone", "bvLowered", "bvRaised", "bvSpace")
PLAT_DEFINE_ENUM(TBevelShape, "bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine",
                 "bsSpacer")
PLAT_DEFINE_ENUM(TBevelStyle, "bsLowered", "bsRaised")
PLAT_DEFINE_ENUM(TTextLayout, "tlTop", "tlCenter", "tlBottom")
PLAT_DEFINE_ENUM(TButtonLayout, "blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom")
PLAT_DEFINE_ENUM(TBitBtnKind, "bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort",
                 "bkRetry", "bkIgnore", "bkAll")
PLAT_DEFINE_ENUM(TDateTimeKind, "dtkDate", "dtkTime")
PLAT_DEFINE_ENUM(TDTDateFormat, "dfShort", "dfLong")
PLAT_DEFINE_ENUM(TFormStyle, "fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop")

bool guardControlHandler(const std::function<void()>& f)
{
    return Application().Guard(f);
}

namespace {

const char* const kControlProperty = "plat.control";

// A control's window; the window system starts first where the program
// left that to the first window.
template <class W>
W* newWindow()
{
    StartWindowSystem();
    return new W;
}

[[noreturn]] void listIndexError(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

QFont toQFont(const TFont& font)
{
    QFont f(font.Name());
    f.setPixelSize(std::max(1, std::abs(font.Height())));
    f.setBold(font.HasStyle(fsBold));
    f.setItalic(font.HasStyle(fsItalic));
    f.setUnderline(font.HasStyle(fsUnderline));
    f.setStrikeOut(font.HasStyle(fsStrikeOut));
    return f;
}

Qt::Alignment horizontal(TAlignment a)
{
    switch (a) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

// Days since 1899-12-30 and back.
const QDate kEpoch(1899, 12, 30);

} // namespace

// The size each kind of control starts at until the program gives it one,
// that of the platform the forms and scripts were made for: a control made
// at run time shows at once, and a side that is never set keeps its size.
// Labels size themselves to their text; forms start at 320 x 240.
namespace initialSize {
constexpr QSize Button{75, 25};
constexpr QSize CheckBox{97, 17};
constexpr QSize RadioButton{113, 17};
constexpr QSize Edit{121, 21};
constexpr QSize Memo{185, 89};
constexpr QSize ListBox{121, 97};
constexpr QSize ComboBox{145, 21};
constexpr QSize GroupBox{185, 105};
constexpr QSize Panel{185, 41};
constexpr QSize ScrollBox{185, 41};
constexpr QSize Bevel{50, 50};
constexpr QSize Image{105, 105};
constexpr QSize SpeedButton{23, 22};
constexpr QSize DateTimePicker{186, 21};
} // namespace initialSize

// Every press of a mouse button the application has had, on any of its
// windows: a press that comes before a control's context menu opened (the
// menu waits for the right button's release) would have closed it on the
// platform, wherever it came.
class MousePresses final : public QObject {
public:
    static quint64 count()
    {
        static QPointer<MousePresses> installed;
        if (!installed && qApp) {
            installed = new MousePresses(qApp);
            qApp->installEventFilter(installed);
        }
        return s_count;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Each press reaches its window before the window's widgets.
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
            watched->isWindowType())
            ++s_count;
        return false;
    }

private:
    using QObject::QObject;
    static inline quint64 s_count = 0;
};

// A control's context menu lets a click away from it go on to the control
// under the pointer in the control's window, as on the platform: that
// control hears the press and its release, and the menu closes then. The
// menu keeps the mouse meanwhile, so the release comes back to it. A press
// at the menu's very corner, where it opens under the pointer, counts as
// one away from it, as Qt's menus take it.
class ClickThrough : public QObject {
public:
    // pressTime, pressAt: when and where on the screen the press that
    // opened the menu came (the window system's time of the event).
    ClickThrough(QWidget* menu, QWidget* window, quint64 pressTime, QPointF pressAt)
        : QObject(menu), m_menu(menu), m_window(window), m_pressTime(pressTime), m_pressAt(pressAt)
    {
        menu->installEventFilter(this);
        // The window system hands a menu's window the mouse first.
        if (QWindow* own = menu->windowHandle())
            own->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseButtonRelease)
            return false;
        const auto* e = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonRelease) {
            if (!m_target || e->button() != m_button)
                return false;
            const QPointer<QObject> alive(this);
            send(m_target, e, QEvent::MouseButtonRelease);
            if (alive && m_menu)
                m_menu->close();
            return true;
        }
        // The second press of a double click comes once more as a double
        // click: the control has heard that press, and the menu would close
        // on it, before the release that ends the click.
        if (m_target)
            return type == QEvent::MouseButtonDblClick && e->button() == m_button;
        if (!m_menu || !m_window)
            return false;
        const QPoint global = e->globalPosition().toPoint();
        const QPoint inMenu = m_menu->mapFromGlobal(global);
        const QPoint inWindow = m_window->mapFromGlobal(global);
        if ((!inMenu.isNull() && m_menu->rect().contains(inMenu)) || !m_window->rect().contains(inWindow))
            return false;
        QWidget* target = m_window->childAt(inWindow);
        m_target = target ? target : m_window.data();
        m_button = e->button();
        // The second press of a double click (the first opened the menu)
        // is the control's double click, as it would be without the menu.
        // Told by the events' own times: a menu that opened late (a busy
        // program) has the press all the same.
        send(m_target, e, secondOfDoubleClick(e) ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress);
        return true;
    }

private:
    bool secondOfDoubleClick(const QMouseEvent* e) const
    {
        if (e->flags().testFlag(Qt::MouseEventCreatedDoubleClick))
            return true;
        // A second press away from the first (on another control) is a
        // click of its own, however soon it comes.
        const quint64 interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        const qreal distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
        const QPointF moved = e->globalPosition() - m_pressAt;
        return e->button() == Qt::RightButton && m_pressTime != 0 && e->timestamp() >= m_pressTime &&
               e->timestamp() - m_pressTime <= interval && std::abs(moved.x()) <= distance &&
               std::abs(moved.y()) <= distance;
    }

    static void send(QWidget* target, const QMouseEvent* e, QEvent::Type type)
    {
        const QPointF global = e->globalPosition();
        QMouseEvent out(type, target->mapFromGlobal(global), target->window()->mapFromGlobal(global), global,
                        e->button(), e->buttons(), e->modifiers());
        out.setTimestamp(e->timestamp());
        QCoreApplication::sendEvent(target, &out);
    }

    QPointer<QWidget> m_menu;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_target; // the widget the click goes to
    Qt::MouseButton m_button = Qt::NoButton;
    quint64 m_pressTime = 0;
    QPointF m_pressAt;
};

// A filter on the control's widget and on the widgets inside it that are no
// controls of their own (a list's or a memo's viewport, a combo box's edit
// field, a scroll box's client area): the platform's events come from here.
// The user's mouse reaches the widget under the pointer, so a mouse event
// on an inner widget is the control's, at the control's coordinates.
class ControlEventFilter : public QObject {
public:
    explicit ControlEventFilter(TControl* control) : m_control(control) { MousePresses::count(); }

    // Watches the widget and the inner widgets it has; those it gets later
    // are watched as they come.
    void watch(QWidget* widget)
    {
        if (widget != m_control->m_widget && (TControl::FromWidget(widget) || widget->isWindow()))
            return;
        widget->installEventFilter(this);
        if (widget == m_control->m_widget)
            widget->setMouseTracking(true);
        for (QObject* child : widget->children())
            if (child->isWidgetType())
                watch(static_cast<QWidget*>(child));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWidget* const own = m_control->m_widget;
        if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType())
                watch(static_cast<QWidget*>(child));
        }
        if (watched != own && event->type() == QEvent::Enter && isInner(static_cast<QWidget*>(watched))) {
            // The mouse moves over the control wherever it is inside it.
            // Set as the pointer comes: a control that hears the mouse of
            // its inside itself does not have its widgets changed.
            static_cast<QWidget*>(watched)->setMouseTracking(true);
        }
        if (s_passing == event) {
            // On its way through the widgets after the control.
            if (watched == own && isKeyEvent(event) && !m_control->WidgetTakesChildKeys()) {
                event->ignore();
                return true;
            }
            return false;
        }
        if (event->type() == QEvent::InputMethodQuery && watched == own && TypesComposedCharactersAsKeys(own))
            return takesComposedCharacters(watched, static_cast<QInputMethodQueryEvent*>(event));
        if (event->type() == QEvent::ContextMenu) {
            auto* e = static_cast<QContextMenuEvent*>(event);
            if (e->reason() == QContextMenuEvent::Keyboard)
                return deferKeyMenu(static_cast<QWidget*>(watched), e);
            return deferMenu(static_cast<QWidget*>(watched), e);
        }
        const bool mouse = isMouseEvent(event);
        if (watched != own && (!mouse || !isInner(static_cast<QWidget*>(watched))))
            return false;
        if (mouse && takenBefore(static_cast<QMouseEvent*>(event)))
            return false;
        if (isKeyEvent(event))
            return keyEvent(own, event);
        if (!mouse)
            return m_control->widgetEvent(event); // the own widget's
        auto* e = static_cast<QMouseEvent*>(event);
        followRightButton(e);
        if (event->type() != QEvent::MouseMove && event->type() != QEvent::MouseButtonRelease &&
            m_control->PressTakenFirst()) {
            // The widget takes the press, then the control hears it; the
            // press goes no further.
            const QPointer<QObject> alive(this);
            pass(watched, event);
            if (!alive)
                return true;
            m_control->mouseEvent(e, static_cast<QWidget*>(watched)->mapTo(own, e->position()));
            return true;
        }
        if (watched == own)
            return m_control->widgetEvent(event);
        m_control->mouseEvent(e, static_cast<QWidget*>(watched)->mapTo(own, e->position()));
        return false;
    }

private:
    // Sends the event on to the widget, whose filters let it through. It
    // is static: the control, and this filter with it, may be gone after.
    static void pass(QObject* widget, QEvent* event)
    {
        const QScopedValueRollback<const QEvent*> passing(s_passing, event);
        QCoreApplication::sendEvent(widget, event);
    }

    // A key is heard by the control it is typed into and by no control
    // around it (the form only with KeyPreview, before the control). What
    // the widget leaves of it goes on to the widgets around, a form's
    // default button among them, but no control there hears it again.
    bool keyEvent(QWidget* own, QEvent* event)
    {
        const QPointer<QWidget> alive(own);
        const auto* key = static_cast<QKeyEvent*>(event);
        // The Menu key's menu waits for the key's release.
        std::optional<DeferredMenu> menu;
        if (event->type() == QEvent::KeyRelease && key->key() == Qt::Key_Menu && !key->isAutoRepeat())
            menu = std::exchange(m_keyMenu, std::nullopt);
        if (m_control->widgetEvent(event) || !alive)
            return true;
        // A key the control leaves to its window skips its widget.
        QWidget* to = m_control->KeyGoesToWindow(*key) ? own->parentWidget() : own;
        if (to)
            pass(to, event);
        // Delivered, with the way out that Qt would have given it.
        event->accept();
        if (menu && menu->widget) {
            QContextMenuEvent shown(QContextMenuEvent::Keyboard, menu->pos, menu->globalPos, menu->modifiers);
            pass(menu->widget, &shown);
        }
        return true;
    }

    // The platform types the characters that the input method composes
    // (a dead key's with a letter) into every windowed control, whether or
    // not it edits text: the control hears them as it hears other typed
    // characters (TWinControl asks for them as keys). The widget answers
    // the rest of the query.
    static bool takesComposedCharacters(QObject* widget, QInputMethodQueryEvent* query)
    {
        if (!query->queries().testFlag(Qt::ImEnabled))
            return false;
        pass(widget, query);
        query->setValue(Qt::ImEnabled, true);
        query->accept();
        return true;
    }

    // The menu that the Menu key asks for, as its press comes: on the
    // platform the control hears the key go down and up first, and the
    // menu opens once it is let go, unless the key's release was cancelled.
    bool deferKeyMenu(QWidget* watched, const QContextMenuEvent* e)
    {
        if (watched != m_control->m_widget && !ownInner(watched))
            return false;
        m_keyMenu = DeferredMenu{watched, e->pos(), e->globalPos(), e->modifiers()};
        return true;
    }

    // Whether the widget lies inside the control's own, in no control of
    // its own (a combo box's edit field).
    bool ownInner(const QWidget* widget) const
    {
        for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
            if (w == m_control->m_widget)
                return true;
            if (TControl::FromWidget(w))
                return false;
        }
        return false;
    }

    // The right button's press and release on the control. The platform
    // shows a control's context menu after the release, which runs
    // OnMouseUp first; the window system asks for the menu at the press.
    void followRightButton(const QMouseEvent* e)
    {
        if (e->button() != Qt::RightButton)
            return;
        if (e->type() != QEvent::MouseButtonRelease) {
            m_rightDown = true;
            m_rightPressTime = e->timestamp();
            m_rightPressAt = e->globalPosition();
            m_menu.reset();
            return;
        }
        m_rightDown = false;
        if (!m_menu)
            return;
        const DeferredMenu menu = *m_menu;
        const quint64 pressTime = m_rightPressTime;
        const QPointF pressAt = m_rightPressAt;
        m_menu.reset();
        const std::shared_ptr<RightMenu> state = m_rightMenu;
        state->pending = true;
        // A press of any button anywhere that comes before the menu
        // opened would have closed it: that menu does not open.
        const quint64 presses = MousePresses::count();
        // Once the widget has had the release. Posted to the control's
        // own widget, which lives as long as this filter does.
        QMetaObject::invokeMethod(
            m_control->m_widget,
            [menu, pressTime, pressAt, state, presses] {
                state->pending = false;
                if (!menu.widget || MousePresses::count() != presses)
                    return;
                QWidget* const before = QApplication::activePopupWidget();
                QContextMenuEvent shown(QContextMenuEvent::Mouse, menu.pos, menu.globalPos, menu.modifiers);
                QCoreApplication::sendEvent(menu.widget, &shown);
                if (QWidget* popup = QApplication::activePopupWidget(); popup && popup != before && menu.widget)
                    new ClickThrough(popup, menu.widget->window(), pressTime, pressAt);
            },
            Qt::QueuedConnection);
    }

    // A context menu the mouse asks for while the right button is down on
    // the control waits for the release.
    bool deferMenu(QWidget* watched, const QContextMenuEvent* e)
    {
        if (e->reason() != QContextMenuEvent::Mouse || (watched != m_control->m_widget && !isInner(watched)))
            return false;
        // The press of a busy program's second click can come before the
        // menu of the first opened (Qt asks for the menu before it hands
        // on the press of a double click): on the platform that press
        // closes the menu and opens none.
        if (m_rightMenu->pending)
            return true;
        if (!m_rightDown)
            return false;
        m_menu = DeferredMenu{watched, e->pos(), e->globalPos(), e->modifiers()};
        return true;
    }

    static bool isKeyEvent(const QEvent* event)
    {
        return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    }

    static bool isMouseEvent(const QEvent* event)
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;
        default:
            return false;
        }
    }

    // Whether the widget is part of this control as the mouse goes: inside
    // its widget, in no control or window of its own, and no scroll bar (a
    // scroll area's inside is its viewport only).
    bool isInner(const QWidget* widget) const
    {
        if (!m_control->MouseFromInside())
            return false;
        for (const QWidget* w = widget; w; w = w->parentWidget()) {
            const QWidget* parent = w->parentWidget();
            if (w->isWindow() || TControl::FromWidget(w) || !parent)
                return false;
            if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent); area && area->viewport() != w)
                return false;
            if (parent == m_control->m_widget)
                return true;
        }
        return false;
    }

    // A mouse event that a widget leaves goes on to the widget beneath it,
    // the control's own widget or its parent control's: the control that
    // took it first is the only one to see it, as on the platform. Qt
    // passes it on as a copy, with its time and place, that is no longer
    // spontaneous.
    static bool takenBefore(const QMouseEvent* e)
    {
        struct Taken {
            QEvent::Type type;
            quint64 timestamp;
            QPointF global;
            Qt::MouseButtons::Int buttons; // the flags as a number: Qt 6.4 declares no defaulted comparison of them
            bool operator==(const Taken&) const = default;
        };
        static std::optional<Taken> last;
        const Taken now{e->type(), e->timestamp(), e->globalPosition(), e->buttons().toInt()};
        if (!e->spontaneous() && last == now)
            return true;
        last = now;
        return false;
    }

    struct DeferredMenu {
        QPointer<QWidget> widget;
        QPoint pos;
        QPoint globalPos;
        Qt::KeyboardModifiers modifiers;
    };

    // Whether a menu waits to open: shared with the menu's opening, which
    // comes later.
    struct RightMenu {
        bool pending = false;
    };

    TControl* m_control;
    bool m_rightDown = false;
    quint64 m_rightPressTime = 0;
    QPointF m_rightPressAt;
    std::optional<DeferredMenu> m_menu;
    std::optional<DeferredMenu> m_keyMenu; // the Menu key's, until its release
    std::shared_ptr<RightMenu> m_rightMenu = std::make_shared<RightMenu>();
    // An event a control has had, on its way to the widgets after it.
    static inline const QEvent* s_passing = nullptr;
};

// ---------------------------------------------------------------------------
// TControlStrings

int TControlStrings::Count() const
{
    return m_storage.count();
}

void TControlStrings::check(int index, bool allowEnd) const
{
    const int n = Count();
    if (index < 0 || index > n || (index == n && !allowEnd))
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

QString TControlStrings::Strings(int index) const
{
    check(index);
    return m_storage.get(index);
}

void TControlStrings::SetStrings(int index, const QString& s)
{
    check(index);
    m_storage.set(index, s);
}

void* TControlStrings::Objects(int index) const
{
    check(index);
    return index < static_cast<int>(m_objects.size()) ? m_objects[static_cast<size_t>(index)] : nullptr;
}

void TControlStrings::SetObjects(int index, void* object)
{
    check(index);
    if (static_cast<int>(m_objects.size()) <= index)
        m_objects.resize(static_cast<size_t>(index) + 1, nullptr);
    m_objects[static_cast<size_t>(index)] = object;
}

void TControlStrings::Insert(int index, const QString& s)
{
    check(index, true);
    m_storage.insert(index, s);
    if (index < static_cast<int>(m_objects.size()))
        m_objects.insert(m_objects.begin() + index, nullptr);
}

void TControlStrings::Delete(int index)
{
    check(index);
    m_storage.remove(index);
    if (index < static_cast<int>(m_objects.size()))
        m_objects.erase(m_objects.begin() + index);
}

void TControlStrings::Clear()
{
    m_storage.clear();
    m_objects.clear();
}

void TControlStrings::Assign(TPersistent* Source)
{
    if (auto* list = dynamic_cast<::plat::TStrings*>(Source)) {
        if (list != this)
            ::plat::TStrings::Assign(*list);
        return;
    }
    obj::TStrings::Assign(Source);
}

// ---------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner, QWidget* widget)
    : TComponent(AOwner), m_widget(widget), m_font(std::make_unique<TFont>()), m_color(clBtnFace)
{
    m_widget->setProperty(kControlProperty, QVariant::fromValue<void*>(this));
    m_widget->setAttribute(Qt::WA_NoMousePropagation, false);
    auto* filter = new ControlEventFilter(this);
    m_filter = filter;
    m_filter->setParent(m_widget);
    filter->watch(m_widget);
    m_font->SetName(QStringLiteral("Tahoma"));
    m_font->SetSize(8);
    m_font->SetOwnerListener([this](TGraphicsObject*) {
        m_parentFont = false;
        applyFont();
    });
    m_widget->resize(0, 0);
}

void TControl::HearEventsFirst()
{
    // Installing a filter again puts it first.
    if (m_filter)
        m_widget->installEventFilter(m_filter);
}

TControl::~TControl()
{
    if (m_parent)
        SetParent(nullptr);
    delete m_widget;
}

void TControl::ReleaseWidget()
{
    if (!m_widget)
        return;
    m_widget->removeEventFilter(m_filter);
    delete m_filter;
    m_filter = nullptr;
    m_widget->setProperty(kControlProperty, QVariant());
    m_widget = nullptr;
}

TControl* TControl::FromWidget(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    return static_cast<TControl*>(widget->property(kControlProperty).value<void*>());
}

void TControl::SetParent(TWinControl* Value)
{
    if (Value == m_parent)
        return;
    if (Value == this)
        throw EInvalidOperation(QStringLiteral("A control cannot have itself as its parent"));
    TWinControl* const old = m_parent;
    if (m_parent) {
        auto& list = m_parent->m_controls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    m_parent = Value;
    if (!m_widget)
        return; // the control goes with its released widget
    const QRect geometry = m_widget->geometry();
    if (Value) {
        Value->m_controls.push_back(this);
        m_widget->setParent(Value->ClientWidget());
    } else {
        m_widget->setParent(nullptr);
    }
    m_widget->setGeometry(geometry);
    if (m_parentFont && Value)
        m_font->AssignFont(*Value->Font()), m_parentFont = true, applyFont();
    m_widget->setVisible(m_visible && Value);
    if (m_align != alNone) {
        if (old)
            old->Realign();
        if (Value)
            Value->Realign();
    }
}

void TControl::SetAlign(TAlign Value)
{
    if (Value == m_align)
        return;
    m_align = Value;
    if (m_parent)
        m_parent->Realign();
}

void TControl::SetParentWidget(QWidget* widget)
{
    if (m_parent)
        SetParent(nullptr);
    const QRect geometry = m_widget->geometry();
    m_widget->setParent(widget);
    m_widget->setGeometry(geometry);
    m_widget->setVisible(m_visible && widget);
}

namespace {
// Only a form is a window of its own. Any other control without a parent
// (one a script has just made) is never shown so: its bounds are its
// widget's, which it keeps when it is put on its parent.
bool framedWindow(const TControl* c)
{
    return c->Widget()->isWindow() && dynamic_cast<const TCustomForm*>(c);
}
} // namespace

// A window's bounds are its outer rectangle, frame included; the client
// size is its inside.
int TControl::Left() const { return bounds().x(); }
int TControl::Top() const { return bounds().y(); }
int TControl::Width() const { return bounds().width(); }
int TControl::Height() const { return bounds().height(); }
QRect TControl::bounds() const { return framedWindow(this) ? OuterGeometry(m_widget) : m_widget->geometry(); }
// A window moved keeps the kind of size it was given (see SetWidth).
void TControl::SetLeft(int Value)
{
    if (framedWindow(this))
        SetOuterPosition(m_widget, QPoint(Value, Top()));
    else
        SetBounds(Value, Top(), Width(), Height());
}
void TControl::SetTop(int Value)
{
    if (framedWindow(this))
        SetOuterPosition(m_widget, QPoint(Left(), Value));
    else
        SetBounds(Left(), Value, Width(), Height());
}
// A window's other side keeps the kind of size it was given (an inside size
// still waiting for the frame stays one).
void TControl::SetWidth(int Value)
{
    if (framedWindow(this) && !OnCanResize)
        SetOuterSize(m_widget, QSize(std::max(0, Value), 0), Qt::Horizontal);
    else
        SetBounds(Left(), Top(), Value, Height());
}
void TControl::SetHeight(int Value)
{
    if (framedWindow(this) && !OnCanResize)
        SetOuterSize(m_widget, QSize(0, std::max(0, Value)), Qt::Vertical);
    else
        SetBounds(Left(), Top(), Width(), Value);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    if (OnCanResize && (AWidth != Width() || AHeight != Height())) {
        bool resize = true;
        guarded([&] { OnCanResize(this, AWidth, AHeight, resize); });
        if (!resize) {
            AWidth = Width();
            AHeight = Height();
        }
    }
    if (framedWindow(this))
        SetOuterGeometry(m_widget, QRect(ALeft, ATop, AWidth, AHeight));
    else
        m_widget->setGeometry(ALeft, ATop, AWidth, AHeight);
    // An aligned control keeps its place; its new size moves its neighbours.
    if (m_align != alNone && m_parent)
        m_parent->Realign();
}

// A window's client area is the inside of its bounds (those asked for, while
// the window manager has yet to give them) less its contents margins.
QRect TControl::clientArea() const
{
    if (!framedWindow(this))
        return m_widget->contentsRect();
    const QRect inside = bounds().marginsRemoved(WindowFrameMargins(m_widget));
    return QRect(QPoint(), inside.size()).marginsRemoved(m_widget->contentsMargins());
}
int TControl::ClientWidth() const { return clientArea().width(); }
int TControl::ClientHeight() const { return clientArea().height(); }
void TControl::SetClientWidth(int Value)
{
    // A window's inside keeps the size asked for, whatever its frame turns out to be.
    if (framedWindow(this))
        SetInsideSize(m_widget, QSize(Value + m_widget->width() - m_widget->contentsRect().width(), 0),
                      Qt::Horizontal);
    else
        SetWidth(Value + Width() - ClientWidth());
}

void TControl::SetClientHeight(int Value)
{
    if (framedWindow(this))
        SetInsideSize(m_widget, QSize(0, Value + m_widget->height() - m_widget->contentsRect().height()),
                      Qt::Vertical);
    else
        SetHeight(Value + Height() - ClientHeight());
}

QString TControl::Caption() const
{
    return m_widget->windowTitle();
}

void TControl::SetCaption(const QString& Value)
{
    m_widget->setWindowTitle(Value);
}

void TControl::SetName(const QString& NewName)
{
    const QString old = Name();
    const bool follow = CaptionFollowsName() && Caption() == old &&
                        !ComponentState().contains(csLoading) && !ComponentState().contains(csReading);
    TComponent::SetName(NewName);
    if (follow)
        SetCaption(NewName);
}

void TControl::SetColor(TColor Value)
{
    m_color = Value;
    m_parentColor = false;
    applyColor();
}

void TControl::applyColor()
{
    QPalette pal = m_widget->palette();
    const QColor c = ToQColor(m_color);
    pal.setColor(m_widget->backgroundRole(), c);
    m_widget->setPalette(pal);
}

void TControl::SetFont(TFont* Value)
{
    if (Value)
        m_font->Assign(Value);
}

void TControl::SetParentFont(bool Value)
{
    m_parentFont = Value;
    if (Value && m_parent) {
        m_font->AssignFont(*m_parent->Font());
        m_parentFont = true;
        applyFont();
    }
}

void TControl::SetParentColor(bool Value)
{
    m_parentColor = Value;
    if (Value && m_parent) {
        m_color = m_parent->Color();
        applyColor();
    }
}

void TControl::applyFont()
{
    m_widget->setFont(toQFont(*m_font));
    QPalette pal = m_widget->palette();
    pal.setColor(m_widget->foregroundRole(), ToQColor(m_font->Color()));
    m_widget->setPalette(pal);
    if (auto* win = dynamic_cast<TWinControl*>(this)) {
        for (TControl* c : win->m_controls)
            if (c->m_parentFont) {
                c->m_font->AssignFont(*m_font);
                c->m_parentFont = true;
                c->applyFont();
            }
    }
}

bool TControl::Enabled() const { return m_widget->isEnabled() || !m_widget->testAttribute(Qt::WA_Disabled); }

void TControl::SetEnabled(bool Value)
{
    m_widget->setEnabled(Value);
}

void TControl::SetVisible(bool Value)
{
    const bool changed = Value != m_visible;
    m_visible = Value;
    if (m_parent || m_widget->parentWidget())
        m_widget->setVisible(Value);
    else if (!Value)
        m_widget->hide();
    if (changed && m_align != alNone && m_parent)
        m_parent->Realign();
}

void TControl::SetHint(const QString& Value)
{
    m_hint = Value;
    m_widget->setToolTip(m_showHint ? Value.section(QLatin1Char('|'), 0, 0) : QString());
}

void TControl::SetShowHint(bool Value)
{
    m_showHint = Value;
    SetHint(m_hint);
}

void TControl::SetCursor(TCursor Value)
{
    m_cursor = Value;
    m_widget->setCursor(CursorShape(Value));
}

void TControl::Invalidate() { m_widget->update(); }
void TControl::Repaint() { m_widget->repaint(); }
bool TControl::Showing() const { return m_widget->isVisible(); }

TCustomForm* TControl::GetParentForm() const
{
    const TControl* c = this;
    while (c->m_parent)
        c = c->m_parent;
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

void TControl::Click()
{
    guarded([this] { OnClick(this); });
}

void TControl::mouseEvent(QMouseEvent* e, QPointF at)
{
    const int x = qRound(at.x());
    const int y = qRound(at.y());
    if (e->type() == QEvent::MouseMove) {
        const TShiftState shift = ShiftStateFromQt(e->modifiers(), e->buttons());
        guarded([&] { OnMouseMove(this, shift, x, y); });
        return;
    }
    const TMouseButton button = e->button() == Qt::RightButton    ? mbRight
                                : e->button() == Qt::MiddleButton ? mbMiddle
                                                                  : mbLeft;
    const bool dbl = e->type() == QEvent::MouseButtonDblClick;
    if (e->type() == QEvent::MouseButtonRelease) {
        const TShiftState shift = ShiftStateFromQt(e->modifiers(), e->buttons(), false);
        guarded([&] { OnMouseUp(this, button, shift, x, y); });
        if (m_pressed && ClickFromMouse() && button == mbLeft && m_widget->rect().contains(x, y)) {
            m_pressed = false;
            Click();
        }
        m_pressed = false;
        return;
    }
    const TShiftState shift = ShiftStateFromQt(e->modifiers(), e->buttons() | e->button(), dbl);
    // A double click is the left button's; the others' second press is
    // only marked double.
    if (dbl && button == mbLeft)
        guarded([&] { OnDblClick(this); });
    guarded([&] { OnMouseDown(this, button, shift, x, y); });
    m_pressed = !dbl && button == mbLeft;
}

bool TControl::widgetEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        mouseEvent(e, e->position());
        return false;
    }
    case QEvent::Resize:
        guarded([this] { OnResize(this); });
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// TWinControl

namespace {

// A mnemonic (Alt with the underlined letter of a button's caption) is
// taken by the window before the focused control has the key's press. On
// the platform the focused control hears the key go down first (the form
// before it with KeyPreview), then the window acts on it. Such a
// short-cut is Alt without Ctrl taken by a widget; the short-cuts of
// actions, which the platform takes before any control hears them, go to
// their actions.
class MnemonicKeys final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            // Each key's press asks first whether it is a short-cut.
            const auto* k = static_cast<const QKeyEvent*>(event);
            m_press = std::make_unique<QKeyEvent>(QEvent::KeyPress, k->key(), k->modifiers(), k->nativeScanCode(),
                                                  k->nativeVirtualKey(), k->nativeModifiers(), QString(),
                                                  k->isAutoRepeat());
            m_press->setTimestamp(k->timestamp());
            return false;
        }
        if (event->type() != QEvent::Shortcut || !watched->isWidgetType() || !m_press)
            return false;
        const std::unique_ptr<QKeyEvent> press = std::move(m_press);
        const QKeySequence sequence = static_cast<const QShortcutEvent*>(event)->key();
        if (!press->modifiers().testFlag(Qt::AltModifier) || press->modifiers().testFlag(Qt::ControlModifier) ||
            sequence.count() != 1 || sequence[0].key() != Qt::Key(press->key()))
            return false;
        for (QWidget* w = QApplication::focusWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (auto* control = dynamic_cast<TWinControl*>(TControl::FromWidget(w))) {
                control->keyEvent(press.get(), w);
                break;
            }
        return false;
    }

private:
    std::unique_ptr<QKeyEvent> m_press;
};

void HearMnemonicKeys()
{
    // One for the application's life.
    static QPointer<MnemonicKeys> installed;
    if (installed || !qApp)
        return;
    installed = new MnemonicKeys(qApp);
    qApp->installEventFilter(installed);
}

} // namespace

TWinControl::TWinControl(TComponent* AOwner, QWidget* widget) : TControl(AOwner, widget)
{
    widget->setFocusPolicy(Qt::StrongFocus);
    HearKeysTheInputMethodKeeps();
    TypeComposedCharactersAsKeys(widget);
    HearMnemonicKeys();
}

namespace {
// Qt hands the focus on from each control that a form being freed removes:
// no control is entered or exited then.
int freeingControls = 0;
} // namespace

TWinControl::~TWinControl()
{
    m_destroying = true;
    const QScopedValueRollback freeing(freeingControls, freeingControls + 1);
    while (!m_controls.empty()) {
        TControl* c = m_controls.back();
        c->SetParent(nullptr);
        delete c;
    }
}

TControl* TWinControl::Controls(int Index) const
{
    if (Index < 0 || Index >= ControlCount())
        listIndexError(Index);
    return m_controls[static_cast<size_t>(Index)];
}

bool TWinControl::ContainsControl(const TControl* Control) const
{
    for (const TControl* c = Control; c; c = c->Parent())
        if (c == this)
            return true;
    return false;
}

QWidget* TWinControl::ClientWidget() const
{
    return Widget();
}

void TWinControl::Realign()
{
    if (m_aligning || m_destroying || !Widget())
        return;
    const QScopedValueRollback guard(m_aligning, true);
    QRect rest = ClientWidget()->contentsRect();
    // Each kind in its order: the one nearest its edge first.
    const auto placed = [this](TAlign kind) {
        std::vector<TControl*> list;
        for (TControl* c : m_controls)
            if (c->Align() == kind && c->Visible())
                list.push_back(c);
        std::stable_sort(list.begin(), list.end(), [kind](const TControl* a, const TControl* b) {
            switch (kind) {
            case alTop:
                return a->Top() < b->Top();
            case alBottom:
                return a->Top() + a->Height() > b->Top() + b->Height();
            case alLeft:
                return a->Left() < b->Left();
            case alRight:
                return a->Left() + a->Width() > b->Left() + b->Width();
            default:
                return false;
            }
        });
        return list;
    };
    for (TControl* c : placed(alTop)) {
        c->SetBounds(rest.left(), rest.top(), rest.width(), c->Height());
        rest.setTop(rest.top() + c->Height());
    }
    for (TControl* c : placed(alBottom)) {
        c->SetBounds(rest.left(), rest.bottom() + 1 - c->Height(), rest.width(), c->Height());
        rest.setBottom(rest.bottom() - c->Height());
    }
    for (TControl* c : placed(alLeft)) {
        c->SetBounds(rest.left(), rest.top(), c->Width(), std::max(0, rest.height()));
        rest.setLeft(rest.left() + c->Width());
    }
    for (TControl* c : placed(alRight)) {
        c->SetBounds(rest.right() + 1 - c->Width(), rest.top(), c->Width(), std::max(0, rest.height()));
        rest.setRight(rest.right() - c->Width());
    }
    for (TControl* c : placed(alClient))
        c->SetBounds(rest.left(), rest.top(), std::max(0, rest.width()), std::max(0, rest.height()));
}

void TWinControl::SetTabStop(bool Value)
{
    m_tabStop = Value;
    Widget()->setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus);
}

int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    int n = 0;
    for (TControl* c : Parent()->m_controls) {
        if (c == this)
            return n;
        if (dynamic_cast<TWinControl*>(c))
            ++n;
    }
    return -1;
}

void TWinControl::SetTabOrder(int Value)
{
    TWinControl* p = Parent();
    if (!p)
        return;
    std::vector<TWinControl*> wins;
    for (TControl* c : p->m_controls)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w != this)
            wins.push_back(w);
    Value = std::clamp(Value, 0, static_cast<int>(wins.size()));
    wins.insert(wins.begin() + Value, this);
    // Reorder the parent's list to match, keeping graphic controls in place.
    size_t k = 0;
    for (TControl*& c : p->m_controls)
        if (dynamic_cast<TWinControl*>(c))
            c = wins[k++];
    for (size_t i = 1; i < wins.size(); ++i)
        QWidget::setTabOrder(wins[i - 1]->Widget(), wins[i]->Widget());
}

void TWinControl::SetFocus()
{
    if (TCustomForm* f = GetParentForm(); f && f != this)
        f->Widget()->activateWindow();
    Widget()->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const { return Widget()->hasFocus(); }
bool TWinControl::CanFocus() const { return Widget()->isVisible() && Widget()->isEnabled(); }

void TWinControl::DoKeyDown(quint16& Key, TShiftState Shift)
{
    if (TCustomForm* f = GetParentForm(); f && f != this && f->KeyPreview()) {
        guarded([&] { f->OnKeyDown(f, Key, Shift); });
        if (Key == 0)
            return;
    }
    guarded([&] { OnKeyDown(this, Key, Shift); });
}

void TWinControl::DoKeyUp(quint16& Key, TShiftState Shift)
{
    if (TCustomForm* f = GetParentForm(); f && f != this && f->KeyPreview()) {
        guarded([&] { f->OnKeyUp(f, Key, Shift); });
        if (Key == 0)
            return;
    }
    guarded([&] { OnKeyUp(this, Key, Shift); });
}

void TWinControl::DoKeyPress(QChar& Key)
{
    if (TCustomForm* f = GetParentForm(); f && f != this && f->KeyPreview()) {
        guarded([&] { f->OnKeyPress(f, Key); });
        if (Key.isNull())
            return;
    }
    guarded([&] { OnKeyPress(this, Key); });
}

// The focus enters a control and leaves it for another control of its
// window, as the user tabs or clicks or the program sets it. A list the
// control drops down (a combo box's, a date picker's calendar) and another
// window taking the input leave it where it is: the control is not exited
// then, nor entered again when the focus comes back.
void TWinControl::focusEvent(QFocusEvent* event)
{
    if (freeingControls > 0)
        return;
    if (event->type() == QEvent::FocusOut) {
        // Qt takes it away twice for a list: as the list opens and as the
        // list's view takes it.
        if (!m_entered || event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason ||
            QApplication::activePopupWidget())
            return;
        m_entered = false;
        guarded([this] { OnExit(this); });
        return;
    }
    if (m_entered)
        return;
    // The control that had the focus while its window had not, when the
    // program moved it meanwhile, is left first.
    std::vector<QPointer<QWidget>> left;
    for (QWidget* w : Widget()->window()->findChildren<QWidget*>())
        if (auto* c = dynamic_cast<TWinControl*>(TControl::FromWidget(w)); c && c != this && c->m_entered)
            left.emplace_back(w);
    for (const QPointer<QWidget>& w : left)
        if (auto* c = w ? dynamic_cast<TWinControl*>(TControl::FromWidget(w)) : nullptr; c && c->m_entered) {
            c->m_entered = false;
            c->guarded([c] { c->OnExit(c); });
        }
    m_entered = true;
    guarded([this] { OnEnter(this); });
}

namespace {

// The event of a key that a handler changed: the key it gave (its Qt key,
// a key of the pad when the code is one), with the character typed.
QKeyEvent changedKey(const QKeyEvent& e, quint16 Key, Qt::KeyboardModifiers Modifiers, const QString& Text)
{
    bool keypad = false;
    const int qtKey = QtKeyFromVirtualKey(Key, keypad);
    Modifiers.setFlag(Qt::KeypadModifier, keypad);
    return QKeyEvent(e.type(), qtKey, Modifiers, Text, e.isAutoRepeat());
}

// The Qt key of a character a handler gave: the controls act on Enter and
// Backspace by their keys, not by their text (a memo breaks the line, an
// edit erases backwards), so those characters come with their keys.
int qtKeyOfTyped(QChar Typed)
{
    if (Typed.isLetter())
        return int(Typed.toUpper().unicode());
    if (Typed == QLatin1Char('\r'))
        return Qt::Key_Return;
    if (Typed == QLatin1Char('\b'))
        return Qt::Key_Backspace;
    return Qt::Key_unknown;
}

} // namespace

void TWinControl::resendKey(QWidget* receiver, QKeyEvent& changed)
{
    m_resending = true;
    QCoreApplication::sendEvent(receiver, &changed);
    m_resending = false;
}

bool TWinControl::keyEvent(QKeyEvent* e, QWidget* receiver)
{
    // The changed key on its way to the widget.
    if (m_resending)
        return false;
    if (e->type() == QEvent::KeyRelease) {
        // A key held down repeats its press only: the window system's
        // release between two repeats is no release of the user's.
        if (e->isAutoRepeat())
            return false;
        const quint16 released = static_cast<quint16>(VirtualKeyOf(*e));
        if (released == 0)
            return false;
        quint16 key = released;
        DoKeyUp(key, ShiftStateFromQt(e->modifiers()));
        if (key == 0)
            return true;
        if (key == released)
            return false;
        // The control lets go of the key the handler gave.
        QKeyEvent changed = changedKey(*e, key, e->modifiers(), e->text());
        resendKey(receiver, changed);
        return true;
    }
    const TShiftState shift = ShiftStateFromQt(e->modifiers());
    const quint16 pressed = static_cast<quint16>(VirtualKeyOf(*e));
    quint16 key = pressed;
    // Ctrl with a letter types the letter's control character (Ctrl+A #1
    // ... Ctrl+Z #26), whatever text the window system gave it.
    const bool ctrlLetter = key >= 'A' && key <= 'Z' && e->modifiers().testFlag(Qt::ControlModifier) &&
                            !e->modifiers().testFlag(Qt::AltModifier);
    const QString text = ctrlLetter ? QString(QChar(key - 'A' + 1)) : e->text();
    if (key != 0) {
        DoKeyDown(key, shift);
        if (key == 0)
            return true;
    }
    const bool types = text.size() == 1 && (text[0].isPrint() || text[0] == QLatin1Char('\r') ||
                                            text[0] == QLatin1Char('\b') || text[0] == QChar(27) ||
                                            (text[0] == QLatin1Char('\t') && TypesTab()) || ctrlLetter);
    QChar ch = types ? text[0] : QChar();
    if (types) {
        DoKeyPress(ch);
        if (ch.isNull())
            return true;
    }
    const bool charChanged = types && ch != text[0];
    if (key == pressed && !charChanged)
        return false;
    // The handler gave another character: it is typed (without the Ctrl
    // that made a control character).
    const Qt::KeyboardModifiers modifiers =
        charChanged && ctrlLetter ? e->modifiers() & ~Qt::ControlModifier : e->modifiers();
    const QString typed = charChanged ? QString(ch) : e->text();
    if (key != pressed) {
        // The handler gave another key: the control acts on that one.
        QKeyEvent changed = changedKey(*e, key, modifiers, typed);
        resendKey(receiver, changed);
        return true;
    }
    QKeyEvent changed(QEvent::KeyPress, qtKeyOfTyped(ch), modifiers, typed);
    resendKey(receiver, changed);
    return true;
}

bool TWinControl::widgetEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        focusEvent(static_cast<QFocusEvent*>(event));
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return keyEvent(static_cast<QKeyEvent*>(event), Widget());
    case QEvent::Resize:
        Realign();
        return TControl::widgetEvent(event);
    default:
        return TControl::widgetEvent(event);
    }
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner, newWindow<QWidget>()) {}
TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner, newWindow<QWidget>()) {}

// ---------------------------------------------------------------------------
// TLabel

namespace {
QLabel* labelOf(const TControl* c) { return static_cast<QLabel*>(c->Widget()); }
} // namespace

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner, newWindow<QLabel>())
{
    labelOf(this)->setAutoFillBackground(false);
    SetAlignment(taLeftJustify);
    adjust();
}

QString TLabel::Caption() const { return labelOf(this)->text(); }

void TLabel::SetCaption(const QString& Value)
{
    labelOf(this)->setText(Value);
    adjust();
}

void TLabel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    adjust();
}

void TLabel::SetAlignment(TAlignment Value)
{
    m_alignment = Value;
    const Qt::Alignment v = m_layout == tlCenter ? Qt::AlignVCenter : m_layout == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
    labelOf(this)->setAlignment(horizontal(Value) | v);
}

void TLabel::SetLayout(TTextLayout Value)
{
    m_layout = Value;
    SetAlignment(m_alignment);
}

void TLabel::SetAutoSize(bool Value)
{
    m_autoSize = Value;
    adjust();
}

void TLabel::SetWordWrap(bool Value)
{
    m_wordWrap = Value;
    labelOf(this)->setWordWrap(Value);
    adjust();
}

void TLabel::SetTransparent(bool Value)
{
    m_transparent = Value;
    labelOf(this)->setAutoFillBackground(!Value);
}

void TLabel::adjust()
{
    if (!m_autoSize)
        return;
    QLabel* l = labelOf(this);
    const QFontMetrics fm(l->font());
    QSize size;
    if (m_wordWrap) {
        const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, Width()), 100000), Qt::TextWordWrap, l->text());
        size = QSize(Width(), std::max(r.height(), fm.height()));
    } else {
        int w = 0;
        const QStringList lines = l->text().split(QLatin1Char('\n'));
        for (const QString& line : lines)
            w = std::max(w, fm.horizontalAdvance(line));
        size = QSize(w, fm.height() * static_cast<int>(lines.size()));
    }
    l->resize(size);
}

// ---------------------------------------------------------------------------
// Edits

void TCustomEdit::SetMaxLength(int Value) { m_maxLength = std::max(0, Value); }
void TCustomEdit::SetReadOnly(bool Value) { m_readOnly = Value; }

void TCustomEdit::SetCharCase(TEditCharCase Value)
{
    m_charCase = Value;
    if (Value != ecNormal)
        SetText(Text());
}

QString TCustomEdit::cased(const QString& s) const
{
    switch (m_charCase) {
    case ecUpperCase:
        return s.toUpper();
    case ecLowerCase:
        return s.toLower();
    default:
        return s;
    }
}

void TCustomEdit::Change()
{
    if (m_inChange)
        return;
    guarded([this] { OnChange(this); });
}

namespace {
QLineEdit* lineOf(const TControl* c) { return static_cast<QLineEdit*>(c->Widget()); }
} // namespace

TEdit::TEdit(TComponent* AOwner) : TEdit(AOwner, newWindow<QLineEdit>())
{
    Widget()->resize(initialSize::Edit);
}

TEdit::TEdit(TComponent* AOwner, QWidget* widget) : TCustomEdit(AOwner, widget)
{
    bind();
    SetColor(clWindow);
}

void TEdit::bind()
{
    QObject::connect(lineOf(this), &QLineEdit::textEdited, Widget(), [this](const QString& text) {
        const QString c = cased(text);
        if (c != text) {
            const int pos = lineOf(this)->cursorPosition();
            const QSignalBlocker block(Widget());
            lineOf(this)->setText(c);
            lineOf(this)->setCursorPosition(pos);
        }
    });
    QObject::connect(lineOf(this), &QLineEdit::textChanged, Widget(), [this] { Change(); });
}

QString TEdit::Text() const { return lineOf(this)->text(); }

void TEdit::SetText(const QString& Value)
{
    QString v = cased(Value);
    if (MaxLength() > 0)
        v = LeftCharacters(v, MaxLength());
    if (v != lineOf(this)->text())
        lineOf(this)->setText(v);
}

void TEdit::SetMaxLength(int Value)
{
    TCustomEdit::SetMaxLength(Value);
    // In characters, a pair of UTF-16 units as one. What the user enters is
    // sorted after the control's own handlers have heard the keys.
    SetLineMaxLength(*lineOf(this), MaxLength());
    HearEventsFirst();
}

void TEdit::SetReadOnly(bool Value)
{
    TCustomEdit::SetReadOnly(Value);
    lineOf(this)->setReadOnly(Value);
}

namespace {

// The application's style with another character masking passwords.
class PasswordStyle : public QProxyStyle {
public:
    explicit PasswordStyle(QChar mask)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
        , m_mask(mask)
    {
    }
    QChar Mask() const { return m_mask; }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_mask.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar m_mask;
};

} // namespace

void SetPasswordCharacter(QLineEdit* edit, QChar mask)
{
    if (mask.isNull()) {
        edit->setEchoMode(QLineEdit::Normal);
        return;
    }
    auto* current = dynamic_cast<PasswordStyle*>(edit->style());
    if (!current || current->Mask() != mask) {
        auto* style = new PasswordStyle(mask);
        style->setParent(edit);
        edit->setStyle(style);
        if (current && current->parent() == edit)
            current->deleteLater();
    }
    edit->setEchoMode(QLineEdit::Password);
}

void TEdit::SetPasswordChar(QChar Value)
{
    m_passwordChar = Value;
    SetPasswordCharacter(lineOf(this), Value);
}

void TEdit::SelectAll() { lineOf(this)->selectAll(); }

// TMaskEdit: the mask lays out the text; typed characters fill the blanks
// of the places that take them.
TMaskEdit::TMaskEdit(TComponent* AOwner) : TEdit(AOwner) {}

void TMaskEdit::SetEditMask(const QString& Value)
{
    const QString text = Text();
    m_editMask = Value;
    SetText(text);
}

QString TMaskEdit::Text() const
{
    const QString shown = TEdit::Text();
    if (m_editMask.isEmpty())
        return shown;
    const EditMaskLayout layout = ParseEditMask(m_editMask);
    QString out;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (layout.isSlot(i))
            out += shown[i] == layout.blank ? QChar(u' ') : shown[i];
        else if (layout.saveLiterals || i >= layout.size())
            out += shown[i];
    }
    return out;
}

void TMaskEdit::SetText(const QString& Value)
{
    if (m_editMask.isEmpty()) {
        TEdit::SetText(Value);
        return;
    }
    const EditMaskLayout layout = ParseEditMask(m_editMask);
    QString shown = FormatMaskText(m_editMask, Value).left(layout.size());
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (layout.isSlot(i) && shown[i] == u' ')
            shown[i] = layout.blank;
    TEdit::SetText(shown);
}

bool TMaskEdit::widgetEvent(QEvent* event)
{
    if (TEdit::widgetEvent(event))
        return true;
    if (m_editMask.isEmpty())
        return false;
    if (event->type() == QEvent::FocusIn) {
        caretForTyping(static_cast<QFocusEvent*>(event)->reason());
        return false;
    }
    if (event->type() != QEvent::KeyPress || ReadOnly())
        return false;
    auto* e = static_cast<QKeyEvent*>(event);
    QLineEdit* line = lineOf(this);
    const EditMaskLayout layout = ParseEditMask(m_editMask);
    QString shown = line->text();
    if (shown.size() != layout.size()) {
        SetText(Text());
        shown = line->text();
    }
    int pos = line->cursorPosition();
    // Typing over a selection empties its places first.
    const bool erases = e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete;
    if (line->hasSelectedText() && (erases || (e->text().size() == 1 && e->text()[0].isPrint()))) {
        const int start = line->selectionStart();
        const int end = start + line->selectionLength();
        for (int i = start; i < end && i < layout.size(); ++i)
            if (layout.isSlot(i))
                shown[i] = layout.blank;
        line->setText(shown);
        line->setCursorPosition(start);
        if (erases)
            return true;
        pos = start;
    }
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
        int at = e->key() == Qt::Key_Backspace ? pos - 1 : pos;
        while (at >= 0 && at < layout.size() && !layout.isSlot(at))
            at += e->key() == Qt::Key_Backspace ? -1 : 1;
        if (layout.isSlot(at)) {
            shown[at] = layout.blank;
            line->setText(shown);
            line->setCursorPosition(e->key() == Qt::Key_Backspace ? at : at + 1);
        }
        return true;
    }
    const QString text = e->text();
    if (text.size() != 1 || !text[0].isPrint())
        return false;
    while (pos < layout.size() && !layout.isSlot(pos))
        ++pos;
    if (pos >= layout.size() || !MaskCharAccepts(layout.maskChars[pos], text[0]))
        return true;
    QChar c = text[0];
    if (layout.caseModes[pos] == u'>')
        c = c.toUpper();
    else if (layout.caseModes[pos] == u'<')
        c = c.toLower();
    shown[pos] = c;
    line->setText(shown);
    line->setCursorPosition(pos + 1);
    return true;
}

void TMaskEdit::caretForTyping(Qt::FocusReason reason)
{
    // A click puts the caret where it lands; the keyboard and the program
    // bring it to the first empty place (the first place when none is
    // empty), so typing fills the mask from there.
    if (reason == Qt::MouseFocusReason)
        return;
    QLineEdit* line = lineOf(this);
    if (line->hasSelectedText())
        return;
    const EditMaskLayout layout = ParseEditMask(m_editMask);
    const QString shown = line->text();
    int first = -1;
    for (int i = 0; i < layout.size() && i < shown.size(); ++i) {
        if (!layout.isSlot(i))
            continue;
        if (shown[i] == layout.blank) {
            line->setCursorPosition(i);
            return;
        }
        if (first < 0)
            first = i;
    }
    if (first >= 0)
        line->setCursorPosition(first);
}

// TMemo
namespace {
QPlainTextEdit* memoOf(const TControl* c) { return static_cast<QPlainTextEdit*>(c->Widget()); }

QStringList memoLines(const QPlainTextEdit* e)
{
    const QString text = e->toPlainText();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    return lines;
}

void setMemoLines(QPlainTextEdit* e, const QStringList& lines)
{
    e->setPlainText(lines.join(QLatin1Char('\n')));
}
} // namespace

TMemo::TMemo(TComponent* AOwner) : TCustomEdit(AOwner, newWindow<PlainTextBox>())
{
    QPlainTextEdit* e = memoOf(this);
    e->setTabChangesFocus(true);
    e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_lines = std::make_unique<TControlStrings>(TControlStrings::Storage{
        [e] { return static_cast<int>(memoLines(e).size()); },
        [e](int i) { return memoLines(e).value(i); },
        [e](int i, const QString& s) {
            QStringList l = memoLines(e);
            l[i] = s;
            setMemoLines(e, l);
        },
        [e](int i, const QString& s) {
            QStringList l = memoLines(e);
            l.insert(i, s);
            setMemoLines(e, l);
        },
        [e](int i) {
            QStringList l = memoLines(e);
            l.removeAt(i);
            setMemoLines(e, l);
        },
        [e] { e->clear(); }});
    e->resize(initialSize::Memo);
    QObject::connect(e, &QPlainTextEdit::textChanged, e, [this] {
        if (MaxLength() > 0) {
            QPlainTextEdit* m = memoOf(this);
            const QString t = m->toPlainText();
            if (CharacterCount(t) > MaxLength()) {
                const QSignalBlocker block(m);
                m->setPlainText(LeftCharacters(t, MaxLength()));
                m->moveCursor(QTextCursor::End);
            }
        }
        Change();
    });
    SetColor(clWindow);
}

TMemo::~TMemo() = default;

QString TMemo::Text() const
{
    // Lines end with CR LF in the platform's text.
    QString t = memoOf(this)->toPlainText();
    if (t.isEmpty())
        return t;
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t + QStringLiteral("\r\n");
}

void TMemo::SetText(const QString& Value)
{
    QString t = Value;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    if (MaxLength() > 0)
        t = LeftCharacters(t, MaxLength());
    if (t != memoOf(this)->toPlainText())
        memoOf(this)->setPlainText(t);
}

void TMemo::SetLines(obj::TStrings* Value)
{
    if (Value)
        m_lines->Assign(static_cast<TPersistent*>(Value));
}

void TMemo::SetMaxLength(int Value)
{
    TCustomEdit::SetMaxLength(Value);
    // Pastes and typing stop at the limit in the box itself.
    static_cast<PlainTextBox*>(memoOf(this))->SetMaxLength(MaxLength());
}

void TMemo::SetReadOnly(bool Value)
{
    TCustomEdit::SetReadOnly(Value);
    memoOf(this)->setReadOnly(Value);
}

void TMemo::SetWordWrap(bool Value)
{
    m_wordWrap = Value;
    memoOf(this)->setLineWrapMode(Value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SetScrollBars(TScrollStyle Value)
{
    m_scrollBars = Value;
    QPlainTextEdit* e = memoOf(this);
    e->setHorizontalScrollBarPolicy(Value == ssHorizontal || Value == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                              : Qt::ScrollBarAlwaysOff);
    e->setVerticalScrollBarPolicy(Value == ssVertical || Value == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                          : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWantTabs(bool Value)
{
    m_wantTabs = Value;
    memoOf(this)->setTabChangesFocus(!Value);
}

bool TMemo::KeyGoesToWindow(const QKeyEvent& e) const
{
    // Without WantReturns Enter is the window's (its default button's);
    // Ctrl+Enter still breaks the line.
    return !m_wantReturns && e.type() == QEvent::KeyPress &&
           (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) && !e.modifiers().testFlag(Qt::ControlModifier);
}

void TMemo::SelectAll() { memoOf(this)->selectAll(); }

// ---------------------------------------------------------------------------
// Buttons

namespace {
QAbstractButton* buttonOf(const TControl* c) { return static_cast<QAbstractButton*>(c->Widget()); }

// What a click makes of a check: checked, then grey where grey is
// allowed, then unchecked again. Check boxes and the boxes of a check
// list's items cycle alike.
TCheckBoxState nextCheckState(TCheckBoxState State, bool AllowGrayed)
{
    switch (State) {
    case cbUnchecked:
        return cbChecked;
    case cbChecked:
        return AllowGrayed ? cbGrayed : cbUnchecked;
    case cbGrayed:
        return cbUnchecked;
    }
    return cbUnchecked;
}

Qt::CheckState qtCheckState(TCheckBoxState State)
{
    return State == cbChecked ? Qt::Checked : State == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked;
}

TCheckBoxState checkStateOf(Qt::CheckState State)
{
    return State == Qt::Checked ? cbChecked : State == Qt::PartiallyChecked ? cbGrayed : cbUnchecked;
}

// A check box whose click cycles as the platform's does.
class PlatCheckBox : public QCheckBox {
public:
    TCheckBox* owner = nullptr;

protected:
    void nextCheckState() override
    {
        setCheckState(qtCheckState(owner->NextState()));
    }
};

// A radio button that a click only checks: the checked one stays checked.
class PlatRadioButton : public QRadioButton {
public:
    // Whether the last click checked the button (it was not checked yet).
    bool clickChecked = false;

protected:
    void nextCheckState() override
    {
        clickChecked = !isChecked();
        setChecked(true);
    }
};
} // namespace

TButtonControl::TButtonControl(TComponent* AOwner, QWidget* widget) : TWinControl(AOwner, widget)
{
    QObject::connect(buttonOf(this), &QAbstractButton::clicked, widget, [this] { ButtonClicked(); });
}

QString TButtonControl::Caption() const { return buttonOf(this)->text(); }
void TButtonControl::SetCaption(const QString& Value) { buttonOf(this)->setText(Value); }

TButton::TButton(TComponent* AOwner) : TButton(AOwner, newWindow<QPushButton>()) {}

TButton::TButton(TComponent* AOwner, QWidget* widget) : TButtonControl(AOwner, widget)
{
    static_cast<QPushButton*>(widget)->setAutoDefault(false);
    widget->resize(initialSize::Button);
}

void TButton::Click()
{
    if (TCustomForm* f = GetParentForm())
        f->SetModalResult(m_modalResult);
    TButtonControl::Click();
}

void TButton::SetDefault(bool Value)
{
    m_default = Value;
    static_cast<QPushButton*>(Widget())->setDefault(Value);
}

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), m_glyph(std::make_unique<TBitmap>())
{
    m_glyph->SetOnChange([this](TGraphic*) { glyphChanged(); });
}

TBitBtn::~TBitBtn() = default;

void TBitBtn::SetGlyph(TBitmap* Value)
{
    if (Value)
        m_glyph->Assign(Value);
    glyphChanged();
}

void TBitBtn::glyphChanged()
{
    if (m_glyph->Empty()) {
        buttonOf(this)->setIcon(QIcon());
        return;
    }
    QImage image = m_glyph->ToImage();
    if (m_numGlyphs > 1)
        image = image.copy(0, 0, image.width() / m_numGlyphs, image.height());
    buttonOf(this)->setIcon(QIcon(QPixmap::fromImage(image)));
}

void TBitBtn::SetKind(TBitBtnKind Value)
{
    m_kind = Value;
    static const struct {
        const char* caption;
        int result;
    } kinds[] = {{"", 0},       {"OK", mrOk},       {"Zrušit", mrCancel}, {"Nápověda", 0},
                 {"&Ano", mrYes}, {"&Ne", mrNo},     {"&Zavřít", 0},       {"Přerušit", mrAbort},
                 {"&Opakovat", mrRetry}, {"&Ignorovat", mrIgnore}, {"&Vše", mrAll}};
    if (Value == bkCustom)
        return;
    SetCaption(QString::fromUtf8(kinds[Value].caption));
    SetModalResult(kinds[Value].result);
    if (Value == bkOK || Value == bkYes)
        SetDefault(true);
    if (Value == bkCancel || Value == bkNo)
        SetCancel(true);
}

TCheckBox::TCheckBox(TComponent* AOwner) : TButtonControl(AOwner, newWindow<PlatCheckBox>())
{
    static_cast<PlatCheckBox*>(Widget())->owner = this;
    static_cast<PlatCheckBox*>(Widget())->setTristate(true);
    Widget()->resize(initialSize::CheckBox);
}

TCheckBoxState TCheckBox::State() const
{
    switch (static_cast<QCheckBox*>(Widget())->checkState()) {
    case Qt::Checked:
        return cbChecked;
    case Qt::PartiallyChecked:
        return cbGrayed;
    default:
        return cbUnchecked;
    }
}

void TCheckBox::SetState(TCheckBoxState Value)
{
    if (Value == State())
        return;
    static_cast<QCheckBox*>(Widget())->setCheckState(Value == cbChecked  ? Qt::Checked
                                                     : Value == cbGrayed ? Qt::PartiallyChecked
                                                                          : Qt::Unchecked);
    // Setting the state from the program clicks, as on the platform.
    Click();
}

TCheckBoxState TCheckBox::NextState() const { return nextCheckState(State(), m_allowGrayed); }

void TCheckBox::SetAlignment(TAlignment Value)
{
    m_alignment = Value;
    Widget()->setLayoutDirection(Value == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner, newWindow<PlatRadioButton>())
{
    // Grouping is by parent control, done here rather than by Qt so that
    // the program may uncheck the checked one; a user cannot.
    buttonOf(this)->setAutoExclusive(false);
    Widget()->resize(initialSize::RadioButton);
    QObject::connect(buttonOf(this), &QAbstractButton::toggled, Widget(), [this](bool on) {
        if (on && Parent()) {
            for (int i = 0; i < Parent()->ControlCount(); ++i)
                if (auto* r = dynamic_cast<TRadioButton*>(Parent()->Controls(i)); r && r != this && r->Checked())
                    r->SetChecked(false);
        }
    });
}

bool TRadioButton::Checked() const { return buttonOf(this)->isChecked(); }

void TRadioButton::SetChecked(bool Value)
{
    if (Value == Checked())
        return;
    buttonOf(this)->setChecked(Value);
    if (Value)
        Click();
}

void TRadioButton::ButtonClicked()
{
    // A click on the checked button changes nothing, so it does not click.
    if (static_cast<PlatRadioButton*>(Widget())->clickChecked)
        Click();
}

void TRadioButton::SetAlignment(TAlignment Value)
{
    m_alignment = Value;
    Widget()->setLayoutDirection(Value == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

// ---------------------------------------------------------------------------
// Lists

namespace {
QListWidget* listOf(const TControl* c) { return static_cast<QListWidget*>(c->Widget()); }

// The box of a check list's item is clicked, or Space pressed on the
// item: the item's check moves on as a check box's does (grey only when
// the list allows it). A press or double press on the box waits for the
// button's release, which moves it on.
class ItemChecks : public QStyledItemDelegate {
public:
    ItemChecks(TCheckListBox* Box, QObject* Parent) : QStyledItemDelegate(Parent), m_box(Box) {}

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        const QVariant state = index.data(Qt::CheckStateRole);
        if (!state.isValid() || !model->flags(index).testFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled) ||
            !option.state.testFlag(QStyle::State_Enabled))
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return onBox(static_cast<QMouseEvent*>(event), option, index);
        case QEvent::MouseButtonRelease:
            if (!onBox(static_cast<QMouseEvent*>(event), option, index))
                return false;
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
            break;
        }
        default:
            return false;
        }
        const TCheckBoxState next =
            nextCheckState(checkStateOf(state.value<Qt::CheckState>()), m_box->AllowGrayed());
        return model->setData(index, qtCheckState(next), Qt::CheckStateRole);
    }

private:
    bool onBox(const QMouseEvent* e, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        if (e->button() != Qt::LeftButton)
            return false;
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        const QWidget* view = item.widget;
        const QStyle* style = view ? view->style() : QApplication::style();
        return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, view)
            .contains(e->position().toPoint());
    }

    TCheckListBox* m_box;
};
} // namespace

TCustomListBox::TCustomListBox(TComponent* AOwner, QWidget* widget) : TWinControl(AOwner, widget)
{
    QListWidget* l = listOf(this);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    auto makeItem = [this](const QString& s) {
        auto* item = new QListWidgetItem(s);
        if (dynamic_cast<TCheckListBox*>(this)) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        return item;
    };
    m_items = std::make_unique<TControlStrings>(TControlStrings::Storage{
        [l] { return l->count(); },
        [l](int i) { return l->item(i)->text(); },
        [l](int i, const QString& s) { l->item(i)->setText(s); },
        [this, l, makeItem](int i, const QString& s) {
            if (m_sorted) {
                int at = 0;
                while (at < l->count() && compareNames(l->item(at)->text(), s) <= 0)
                    ++at;
                i = at;
            }
            l->insertItem(i, makeItem(s));
        },
        [l](int i) { delete l->takeItem(i); },
        [l] { l->clear(); }});
    l->resize(initialSize::ListBox);
    SetColor(clWindow);
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::SetItems(obj::TStrings* Value)
{
    if (Value)
        m_items->Assign(static_cast<TPersistent*>(Value));
}

int TCustomListBox::ItemIndex() const { return listOf(this)->currentRow(); }

void TCustomListBox::SetItemIndex(int Value)
{
    if (Value < -1 || Value >= listOf(this)->count())
        Value = -1;
    listOf(this)->setCurrentRow(Value);
    if (Value < 0)
        listOf(this)->clearSelection();
}

bool TCustomListBox::MultiSelect() const
{
    return listOf(this)->selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TCustomListBox::SetMultiSelect(bool Value)
{
    listOf(this)->setSelectionMode(Value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

int TCustomListBox::SelCount() const
{
    if (!MultiSelect())
        return -1;
    return static_cast<int>(listOf(this)->selectedItems().size());
}

void TCustomListBox::checkIndex(int Index) const
{
    if (Index < 0 || Index >= listOf(this)->count())
        listIndexError(Index);
}

bool TCustomListBox::Selected(int Index) const
{
    checkIndex(Index);
    return listOf(this)->item(Index)->isSelected();
}

void TCustomListBox::SetSelected(int Index, bool Value)
{
    checkIndex(Index);
    if (!MultiSelect() && Value)
        listOf(this)->setCurrentRow(Index);
    else
        listOf(this)->item(Index)->setSelected(Value);
}

void TCustomListBox::SetSorted(bool Value)
{
    m_sorted = Value;
    if (Value) {
        QStringList all;
        for (int i = 0; i < m_items->Count(); ++i)
            all << m_items->Strings(i);
        std::stable_sort(all.begin(), all.end(),
                         [](const QString& a, const QString& b) { return compareNames(a, b) < 0; });
        m_items->Clear();
        for (const QString& s : all)
            m_items->Add(s);
    }
}

void TCustomListBox::Clear() { m_items->Clear(); }

TListBox::TListBox(TComponent* AOwner) : TCustomListBox(AOwner, newWindow<QListWidget>()) {}

TCheckListBox::TCheckListBox(TComponent* AOwner) : TListBox(AOwner, newWindow<QListWidget>())
{
    QObject::connect(listOf(this), &QListWidget::itemChanged, Widget(), [this](QListWidgetItem*) {
        guarded([this] { OnClickCheck(this); });
    });
    listOf(this)->setItemDelegate(new ItemChecks(this, Widget()));
}

TCheckBoxState TCheckListBox::State(int Index) const
{
    checkIndex(Index);
    return checkStateOf(listOf(this)->item(Index)->checkState());
}

void TCheckListBox::SetState(int Index, TCheckBoxState Value)
{
    checkIndex(Index);
    listOf(this)->item(Index)->setCheckState(qtCheckState(Value));
}

namespace {
QComboBox* comboOf(const TControl* c) { return static_cast<QComboBox*>(c->Widget()); }

// The platform's drop-down list never takes the focus from its combo box,
// so the keys typed while it is down are the combo box's: its key handlers
// run on them first and may swallow or change them.
class ListKeys : public QObject {
public:
    ListKeys(TCustomComboBox* box, QWidget* view) : QObject(view), m_box(box) { view->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        return m_box->keyEvent(static_cast<QKeyEvent*>(event), static_cast<QWidget*>(watched));
    }

private:
    TCustomComboBox* m_box;
};

// Qt also closes the list whenever the box is hidden, freed boxes included:
// OnCloseUp answers only a list that was dropped down, and no handler runs
// once the control is being freed (owner is nil then).
class PlatComboBox : public QComboBox {
public:
    TCustomComboBox* owner = nullptr;
    void showPopup() override
    {
        if (owner)
            owner->guarded([this] { owner->OnDropDown(owner); });
        m_dropped = true;
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (!m_dropped)
            return;
        m_dropped = false;
        if (owner)
            owner->guarded([this] { owner->OnCloseUp(owner); });
    }

private:
    bool m_dropped = false;
};
} // namespace

TCustomComboBox::TCustomComboBox(TComponent* AOwner, QWidget* widget) : TWinControl(AOwner, widget)
{
    QComboBox* c = comboOf(this);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    m_items = std::make_unique<TControlStrings>(TControlStrings::Storage{
        [c] { return c->count(); },
        [c](int i) { return c->itemText(i); },
        [c](int i, const QString& s) { c->setItemText(i, s); },
        [this, c](int i, const QString& s) {
            const QSignalBlocker block(c);
            const QString text = c->isEditable() ? c->currentText() : QString();
            if (m_sorted) {
                int at = 0;
                while (at < c->count() && compareNames(c->itemText(at), s) <= 0)
                    ++at;
                i = at;
            }
            const int index = c->currentIndex();
            c->insertItem(i, s);
            c->setCurrentIndex(index >= i && index >= 0 ? index + 1 : index);
            if (c->isEditable())
                c->setEditText(text);
        },
        [c](int i) {
            const QSignalBlocker block(c);
            c->removeItem(i);
        },
        [c] {
            const QSignalBlocker block(c);
            c->clear();
        }});
    c->resize(initialSize::ComboBox);
    c->setCurrentIndex(-1);
    m_listKeys = new ListKeys(this, c->view());
    // The list takes the characters typed while it is down, those composed
    // too, which thus reach the box's key handlers as the others do.
    TypeComposedCharactersAsKeys(c->view());
    QObject::connect(c, &QComboBox::currentTextChanged, c, [this] {
        if (!m_settingText)
            guarded([this] { OnChange(this); });
    });
    // The user's pick of an item (from the list, or with the keys in the
    // box) is a click, as on the platform; the program's own ItemIndex is
    // none.
    QObject::connect(c, &QComboBox::activated, c, [this] { Click(); });
    SetColor(clWindow);
}

TCustomComboBox::~TCustomComboBox()
{
    delete m_listKeys;
    if (auto* box = dynamic_cast<PlatComboBox*>(comboOf(this)))
        box->owner = nullptr;
}

void TCustomComboBox::SetItems(obj::TStrings* Value)
{
    if (Value)
        m_items->Assign(static_cast<TPersistent*>(Value));
}

int TCustomComboBox::ItemIndex() const
{
    QComboBox* c = comboOf(this);
    if (c->isEditable() && c->currentIndex() >= 0 && c->currentText() != c->itemText(c->currentIndex()))
        return -1;
    return c->currentIndex();
}

void TCustomComboBox::SetItemIndex(int Value)
{
    QComboBox* c = comboOf(this);
    if (Value < -1 || Value >= c->count())
        Value = -1;
    m_settingText = true;
    c->setCurrentIndex(Value);
    if (Value < 0 && c->isEditable())
        c->setEditText(QString());
    m_settingText = false;
}

QString TCustomComboBox::Text() const { return comboOf(this)->currentText(); }

void TCustomComboBox::SetText(const QString& Value)
{
    QComboBox* c = comboOf(this);
    m_settingText = true;
    if (c->isEditable()) {
        const int i = c->findText(Value, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        c->setCurrentIndex(i);
        c->setEditText(Value);
    } else {
        // A drop-down list shows only its items.
        c->setCurrentIndex(c->findText(Value, Qt::MatchFixedString));
    }
    m_settingText = false;
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value)
{
    m_style = Value;
    QComboBox* c = comboOf(this);
    const int index = c->currentIndex();
    c->setEditable(Value == csDropDown || Value == csSimple);
    c->setCurrentIndex(index);
}

bool TCustomComboBox::DroppedDown() const { return comboOf(this)->view()->isVisible(); }

void TCustomComboBox::SetDroppedDown(bool Value)
{
    if (Value == DroppedDown())
        return;
    if (Value)
        comboOf(this)->showPopup();
    else
        comboOf(this)->hidePopup();
}

void TCustomComboBox::SetSorted(bool Value)
{
    m_sorted = Value;
    if (Value) {
        QStringList all;
        for (int i = 0; i < m_items->Count(); ++i)
            all << m_items->Strings(i);
        std::stable_sort(all.begin(), all.end(),
                         [](const QString& a, const QString& b) { return compareNames(a, b) < 0; });
        m_items->Clear();
        for (const QString& s : all)
            m_items->Add(s);
    }
}

int TCustomComboBox::DropDownCount() const { return comboOf(this)->maxVisibleItems(); }
void TCustomComboBox::SetDropDownCount(int Value) { comboOf(this)->setMaxVisibleItems(std::max(1, Value)); }

TComboBox::TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner, newWindow<PlatComboBox>())
{
    static_cast<PlatComboBox*>(Widget())->owner = this;
}

// ---------------------------------------------------------------------------
// Containers and shapes

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner, newWindow<QGroupBox>())
{
    Widget()->setFocusPolicy(Qt::NoFocus);
    Widget()->resize(initialSize::GroupBox);
}

QString TGroupBox::Caption() const { return static_cast<QGroupBox*>(Widget())->title(); }
void TGroupBox::SetCaption(const QString& Value) { static_cast<QGroupBox*>(Widget())->setTitle(Value); }

namespace {
// A frame that draws its caption in the middle, as the platform's panel.
class PanelFrame : public QFrame {
public:
    TPanel* owner = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QFrame::paintEvent(e);
        QPainter p(this);
        p.setFont(font());
        p.drawText(contentsRect(), int(horizontal(owner->Alignment()) | Qt::AlignVCenter), owner->Caption());
    }
};
} // namespace

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner, newWindow<PanelFrame>())
{
    static_cast<PanelFrame*>(Widget())->owner = this;
    Widget()->setAutoFillBackground(true);
    Widget()->setFocusPolicy(Qt::NoFocus);
    Widget()->resize(initialSize::Panel);
    updateFrame();
}

QString TPanel::Caption() const { return m_caption; }

void TPanel::SetCaption(const QString& Value)
{
    m_caption = Value;
    Widget()->update();
}

void TPanel::SetAlignment(TAlignment Value)
{
    m_alignment = Value;
    Widget()->update();
}

void TPanel::SetBevelInner(TBevelCut Value)
{
    m_bevelInner = Value;
    updateFrame();
}

void TPanel::SetBevelOuter(TBevelCut Value)
{
    m_bevelOuter = Value;
    updateFrame();
}

void TPanel::SetBevelWidth(int Value)
{
    m_bevelWidth = std::max(1, Value);
    updateFrame();
}

void TPanel::updateFrame()
{
    auto* f = static_cast<QFrame*>(Widget());
    const TBevelCut cut = m_bevelOuter != bvNone ? m_bevelOuter : m_bevelInner;
    f->setFrameShape(cut == bvNone ? QFrame::NoFrame : QFrame::Panel);
    f->setFrameShadow(cut == bvLowered ? QFrame::Sunken : QFrame::Raised);
    f->setLineWidth(m_bevelWidth);
}

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner, newWindow<QFrame>())
{
    Widget()->resize(initialSize::Bevel);
    SetShape(bsBox);
}

void TBevel::SetShape(TBevelShape Value)
{
    m_shape = Value;
    auto* f = static_cast<QFrame*>(Widget());
    switch (Value) {
    case bsTopLine:
    case bsBottomLine:
        f->setFrameShape(QFrame::HLine);
        break;
    case bsLeftLine:
    case bsRightLine:
        f->setFrameShape(QFrame::VLine);
        break;
    case bsSpacer:
        f->setFrameShape(QFrame::NoFrame);
        break;
    default:
        f->setFrameShape(QFrame::Box);
    }
    SetStyle(m_style);
}

void TBevel::SetStyle(TBevelStyle Value)
{
    m_style = Value;
    static_cast<QFrame*>(Widget())->setFrameShadow(Value == bsLowered ? QFrame::Sunken : QFrame::Raised);
}

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner, newWindow<QLabel>()), m_picture(std::make_unique<TPicture>())
{
    Widget()->resize(initialSize::Image);
    m_picture->SetOnChange([this](TPicture*) { pictureChanged(); });
}

TImage::~TImage() = default;

void TImage::SetPicture(TPicture* Value)
{
    m_picture->Assign(Value);
    pictureChanged();
}

void TImage::SetAutoSize(bool Value)
{
    m_autoSize = Value;
    pictureChanged();
}

void TImage::SetCenter(bool Value)
{
    m_center = Value;
    pictureChanged();
}

void TImage::SetStretch(bool Value)
{
    m_stretch = Value;
    pictureChanged();
}

void TImage::pictureChanged()
{
    auto* l = static_cast<QLabel*>(Widget());
    TGraphic* g = m_picture->Graphic();
    if (!g || g->Empty()) {
        l->setPixmap(QPixmap());
        return;
    }
    const QImage image = g->ToImage();
    if (m_autoSize)
        l->resize(image.size());
    l->setScaledContents(m_stretch);
    l->setAlignment(m_center ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    l->setPixmap(QPixmap::fromImage(image));
}

namespace {
QToolButton* toolOf(const TControl* c) { return static_cast<QToolButton*>(c->Widget()); }
} // namespace

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner, newWindow<QToolButton>()),
    m_glyph(std::make_unique<TBitmap>())
{
    toolOf(this)->setFocusPolicy(Qt::NoFocus);
    toolOf(this)->resize(initialSize::SpeedButton);
    QObject::connect(toolOf(this), &QToolButton::clicked, Widget(), [this] { Click(); });
}

TSpeedButton::~TSpeedButton() = default;

QString TSpeedButton::Caption() const { return toolOf(this)->text(); }
void TSpeedButton::SetCaption(const QString& Value) { toolOf(this)->setText(Value); }

std::vector<TSpeedButton*> TSpeedButton::groupMates() const
{
    std::vector<TSpeedButton*> out;
    if (m_groupIndex == 0 || !Parent())
        return out;
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i)); b && b != this && b->m_groupIndex == m_groupIndex)
            out.push_back(b);
    return out;
}

void TSpeedButton::Click()
{
    if (m_groupIndex != 0) {
        // A click puts a grouped button down; the down one comes up only
        // when the group allows all up.
        if (!m_down)
            SetDown(true);
        else if (m_allowAllUp)
            SetDown(false);
        else
            showDown();
    }
    TGraphicControl::Click();
}

void TSpeedButton::SetGroupIndex(int Value)
{
    m_groupIndex = Value;
    toolOf(this)->setCheckable(Value != 0);
    if (Value == 0)
        SetDown(false);
}

void TSpeedButton::SetDown(bool Value)
{
    if (m_groupIndex == 0)
        Value = false;
    if (!Value && m_down && !m_allowAllUp) {
        // The group keeps one button down.
        bool anotherDown = false;
        for (TSpeedButton* b : groupMates())
            anotherDown = anotherDown || b->m_down;
        if (!anotherDown) {
            showDown();
            return;
        }
    }
    m_down = Value;
    if (Value)
        for (TSpeedButton* b : groupMates())
            if (b->m_down) {
                b->m_down = false;
                b->showDown();
            }
    showDown();
}

void TSpeedButton::showDown()
{
    const QSignalBlocker block(Widget());
    toolOf(this)->setChecked(m_down);
}

void TSpeedButton::SetAllowAllUp(bool Value)
{
    m_allowAllUp = Value;
    for (TSpeedButton* b : groupMates())
        b->m_allowAllUp = Value;
}

void TSpeedButton::SetFlat(bool Value)
{
    m_flat = Value;
    toolOf(this)->setAutoRaise(Value);
}

void TSpeedButton::SetGlyph(TBitmap* Value)
{
    if (Value)
        m_glyph->Assign(Value);
    toolOf(this)->setIcon(m_glyph->Empty() ? QIcon() : QIcon(QPixmap::fromImage(m_glyph->ToImage())));
}

// ---------------------------------------------------------------------------
// TDateTimePicker

namespace {
QDateTimeEdit* pickerOf(const TControl* c) { return static_cast<QDateTimeEdit*>(c->Widget()); }

// The platform's picker under the keyboard: Tab leaves it for the next
// control (its fields are the arrow keys'), and F4 or Alt+Down drops its
// calendar down as its arrow does.
class PlatDateTimeEdit : public QDateTimeEdit {
protected:
    bool focusNextPrevChild(bool next) override
    {
        if (!m_fieldKey)
            return QWidget::focusNextPrevChild(next);
        // A separator typed (or Ctrl with an arrow) goes to the next field;
        // from the last one it goes nowhere: the focus stays.
        const int field = currentSectionIndex() + (next ? 1 : -1);
        if (field < 0 || field >= sectionCount())
            return true;
        return QDateTimeEdit::focusNextPrevChild(next);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        const bool drop = (e->key() == Qt::Key_F4 && mods == Qt::NoModifier) ||
                          (e->key() == Qt::Key_Down && mods == Qt::AltModifier);
        if (!drop || !calendarPopup()) {
            const bool tab = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
            const QScopedValueRollback<bool> field(m_fieldKey, !tab);
            QDateTimeEdit::keyPressEvent(e);
            return;
        }
        e->accept();
        if (isReadOnly())
            return;
        // The calendar is the arrow's to open: pressed where it is, as the
        // widget itself finds it, and straight to the widget's own handler,
        // so that no one hears of a mouse the user did not use.
        QStyleOptionComboBox opt;
        opt.initFrom(this);
        opt.editable = true;
        opt.subControls = QStyle::SC_All;
        const QPointF arrow =
            style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this).center();
        QMouseEvent press(QEvent::MouseButtonPress, arrow, mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QDateTimeEdit::mousePressEvent(&press);
    }

private:
    bool m_fieldKey = false; // a key other than Tab is being handled
};
} // namespace

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner, newWindow<PlatDateTimeEdit>())
{
    QDateTimeEdit* e = pickerOf(this);
    e->resize(initialSize::DateTimePicker);
    e->setCalendarPopup(true);
    e->setDateTime(QDateTime(QDate::currentDate(), QTime::currentTime()));
    updateFormat();
    QObject::connect(e, &QDateTimeEdit::dateTimeChanged, e, [this] { guarded([this] { OnChange(this); }); });
    SetColor(clWindow);
}

double TDateTimePicker::Date() const
{
    return static_cast<double>(kEpoch.daysTo(pickerOf(this)->date()));
}

void TDateTimePicker::SetDate(double Value)
{
    pickerOf(this)->setDate(kEpoch.addDays(static_cast<qint64>(std::floor(Value))));
}

double TDateTimePicker::Time() const
{
    return pickerOf(this)->time().msecsSinceStartOfDay() / 86400000.0;
}

void TDateTimePicker::SetTime(double Value)
{
    const double frac = std::abs(Value - std::trunc(Value));
    pickerOf(this)->setTime(QTime::fromMSecsSinceStartOfDay(static_cast<int>(std::llround(frac * 86400000.0)) % 86400000));
}

double TDateTimePicker::DateTime() const { return Date() + Time(); }

void TDateTimePicker::SetDateTime(double Value)
{
    SetDate(Value);
    SetTime(Value);
}

void TDateTimePicker::SetKind(TDateTimeKind Value)
{
    m_kind = Value;
    updateFormat();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat Value)
{
    m_dateFormat = Value;
    updateFormat();
}

void TDateTimePicker::SetWeekNumbers(bool Value)
{
    m_weekNumbers = Value;
    if (QCalendarWidget* cal = pickerOf(this)->calendarWidget())
        cal->setVerticalHeaderFormat(Value ? QCalendarWidget::ISOWeekNumbers : QCalendarWidget::NoVerticalHeader);
}

void TDateTimePicker::updateFormat()
{
    QDateTimeEdit* e = pickerOf(this);
    if (m_kind == dtkTime) {
        e->setDisplayFormat(QStringLiteral("H:mm:ss"));
        e->setCalendarPopup(false);
    } else {
        e->setDisplayFormat(m_dateFormat == dfLong ? QStringLiteral("d. MMMM yyyy") : QStringLiteral("d.M.yyyy"));
        e->setCalendarPopup(true);
        SetWeekNumbers(m_weekNumbers);
    }
}

// ---------------------------------------------------------------------------
// TScrollBox

// The scroll box's client area, which its controls are placed on, covers
// them all and at least the part of it in view: the scroll bars reach
// whatever lies beyond. A control aligned to an edge (or to the whole
// client) takes no range along it, as on the platform. It follows the
// controls as they come, go, move, change size, show and hide, and the
// view as it changes size.
class ScrollRange : public QObject {
public:
    ScrollRange(TWinControl* box, QAbstractScrollArea* area, QWidget* client)
        : QObject(client), m_box(box), m_area(area), m_client(client)
    {
        area->viewport()->installEventFilter(this);
        client->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved: {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (watched != m_client || !child->isWidgetType())
                return false;
            if (event->type() == QEvent::ChildAdded)
                child->installEventFilter(this);
            else
                child->removeEventFilter(this);
            update();
            return false;
        }
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            if (watched != m_client)
                update();
            return false;
        default:
            return false;
        }
    }

    void update()
    {
        // Placing the aligned controls moves them again: once more then.
        if (m_updating) {
            m_again = true;
            return;
        }
        const QScopedValueRollback updating(m_updating, true);
        for (int round = 0; round < kRounds; ++round) {
            m_again = false;
            const QSize size = extent().expandedTo(m_area->viewport()->size());
            if (size != m_client->size()) {
                m_client->resize(size);
                m_box->Realign();
            }
            if (!m_again)
                return;
        }
    }

private:
    static constexpr int kRounds = 4;

    QSize extent() const
    {
        int right = 0;
        int bottom = 0;
        for (int i = 0; i < m_box->ControlCount(); ++i) {
            const TControl* c = m_box->Controls(i);
            if (!c->Visible() || !c->Widget())
                continue;
            const QRect r = c->Widget()->geometry();
            const TAlign a = c->Align();
            if (a == alNone || a == alLeft || a == alRight)
                right = std::max(right, r.x() + r.width());
            if (a == alNone || a == alTop || a == alBottom)
                bottom = std::max(bottom, r.y() + r.height());
        }
        return {right, bottom};
    }

    TWinControl* m_box;
    QAbstractScrollArea* m_area;
    QWidget* m_client;
    bool m_updating = false;
    bool m_again = false;
};

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner, newWindow<QScrollArea>())
{
    auto* area = static_cast<QScrollArea*>(Widget());
    m_client = new QWidget;
    m_client->resize(0, 0);
    area->setWidget(m_client);
    area->setWidgetResizable(false);
    m_range = new ScrollRange(this, area, m_client);
    area->resize(initialSize::ScrollBox);
    Widget()->setFocusPolicy(Qt::NoFocus);
}

// The controls go after this, with nothing left to follow them.
TScrollBox::~TScrollBox() { delete m_range; }

QWidget* TScrollBox::ClientWidget() const { return m_client; }

void TScrollBox::SetBorderStyle(TBorderStyle Value)
{
    m_borderStyle = Value;
    static_cast<QFrame*>(Widget())->setFrameShape(Value == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

// ---------------------------------------------------------------------------
// Forms

class FormDialog : public QDialog {
public:
    TCustomForm* form = nullptr;

    void done(int r) override
    {
        QDialog::done(r);
    }
    void reject() override
    {
        // Escape presses the Cancel button, if the form has one; the window
        // close request goes through OnCloseQuery.
        form->Close();
    }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (form->closeRequest())
            e->accept();
        else
            e->ignore();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            const bool escape = e->key() == Qt::Key_Escape;
            // Enter on a focused button is that button's, whichever one is
            // the form's default.
            if (auto* b = dynamic_cast<TButton*>(TControl::FromWidget(focusWidget()));
                !escape && b && b->Widget()->window() == this && b->Widget()->isEnabled()) {
                b->Click();
                return;
            }
            std::vector<TControl*> stack{form};
            while (!stack.empty()) {
                TControl* c = stack.back();
                stack.pop_back();
                if (auto* b = dynamic_cast<TButton*>(c); b && b->Widget()->isVisible() && b->Widget()->isEnabled() &&
                                                         (escape ? b->Cancel() : b->Default())) {
                    b->Click();
                    return;
                }
                if (auto* w = dynamic_cast<TWinControl*>(c))
                    for (int i = 0; i < w->ControlCount(); ++i)
                        stack.push_back(w->Controls(i));
            }
            e->ignore();
            return;
        }
        QDialog::keyPressEvent(e);
    }
};

TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner, newWindow<FormDialog>())
{
    static_cast<FormDialog*>(Widget())->form = this;
    Widget()->setFocusPolicy(Qt::NoFocus);
    Widget()->setAutoFillBackground(true);
    SetColor(clBtnFace);
    Widget()->resize(320, 240);
    // A new form is not on screen until it is shown.
    setVisibleFlag(false);
}

TCustomForm::~TCustomForm() { fireOnDestroy(); }

void TCustomForm::fireOnDestroy()
{
    if (m_destroyFired)
        return;
    m_destroyFired = true;
    guarded([this] { OnDestroy(this); });
}

QDialog* TCustomForm::Dialog() const { return static_cast<QDialog*>(Widget()); }

void TCustomForm::SetVisible(bool Value)
{
    setVisibleFlag(Value);
    // Shown above the window it is opened from; a modal one among them does
    // not block it (the platform leaves windows made after it enabled).
    if (Value && !m_modal && !Widget()->isVisible() && !Widget()->parentWidget()) {
        applyPosition();
        applyWindowState();
        PlaceAboveOpener(*Widget());
    }
    Widget()->setVisible(Value);
}

QString TCustomForm::Caption() const { return Widget()->windowTitle(); }
void TCustomForm::SetCaption(const QString& Value) { Widget()->setWindowTitle(Value); }

void TCustomForm::SetBorderStyle(TFormBorderStyle Value)
{
    m_borderStyle = Value;
    Qt::WindowFlags flags = Qt::Dialog;
    switch (Value) {
    case fbsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case fbsToolWindow:
    case fbsSizeToolWin:
        flags = Qt::Tool;
        break;
    default:
        flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (Value == fbsSizeable)
        flags |= Qt::WindowMinMaxButtonsHint;
    const bool visible = Widget()->isVisible();
    Widget()->setWindowFlags(flags);
    // Only the sizeable styles have edges the user drags; a window without a
    // frame has none either.
    SetUserResizable(Widget(), Value == fbsSizeable || Value == fbsSizeToolWin);
    if (visible)
        Widget()->show();
}

void TCustomForm::SetWindowState(TWindowState Value)
{
    m_windowState = Value;
    // A hidden form takes it as it is shown: a window minimized before then
    // and placed afterwards would be put on the screen early (see
    // applyWindowState).
    if (!Widget()->isVisible()) {
        m_windowStatePending = true;
        return;
    }
    Qt::WindowStates s = Widget()->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (Value == wsMinimized)
        s |= Qt::WindowMinimized;
    else if (Value == wsMaximized)
        s |= Qt::WindowMaximized;
    Widget()->setWindowState(s);
}

TWinControl* TCustomForm::ActiveControl() const
{
    return dynamic_cast<TWinControl*>(TControl::FromWidget(Widget()->focusWidget()));
}

void TCustomForm::SetActiveControl(TWinControl* Value)
{
    if (Value)
        Value->SetFocus();
}

int TCustomForm::ShowModal()
{
    if (m_modal)
        throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    m_modal = true;
    m_modalResult = 0;
    applyPosition();
    applyWindowState();
    struct Reset {
        TCustomForm* f;
        ~Reset() { f->m_modal = false; }
    } reset{this};
    setVisibleFlag(true);
    showHandled(true);
    const int answer = ExecModal(*Dialog());
    if (m_modalResult == 0)
        m_modalResult = answer;
    Widget()->hide();
    setVisibleFlag(false);
    guarded([this] { OnHide(this); });
    return m_modalResult;
}

void TCustomForm::showHandled(bool Place)
{
    const QSize before = OuterGeometry(Widget()).size();
    guarded([this] { OnShow(this); });
    // Sized by its handler before it is on the screen: placed again by the
    // size it shows with.
    if (Place && Widget()->isWindow() && !Widget()->parentWidget() && OuterGeometry(Widget()).size() != before)
        applyPosition();
}

void TCustomForm::applyPosition()
{
    if (m_position != poScreenCenter && m_position != poDesktopCenter && m_position != poMainFormCenter &&
        m_position != poOwnerFormCenter)
        return;
    const QScreen* screen = Widget()->screen() ? Widget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The screen's work area, or that of all screens together.
    const QRect area = m_position == poDesktopCenter ? screen->availableVirtualGeometry() : screen->availableGeometry();
    CentreWindow(Widget(), area);
}

void TCustomForm::applyWindowState()
{
    QWidget* w = Widget();
    // A window hidden after it was shown maximized or minimized has lost
    // that state on the desktop, while its native window still holds it
    // (asking the same state again changes nothing) and a minimized one
    // still asks to start minimized: it is shown again from a new native
    // window.
    if (m_stateShown && !w->isVisible())
        if (QWindow* native = w->windowHandle(); native && native->handle()) {
            native->destroy();
            native->setWindowStates(Qt::WindowNoState);
        }
    m_stateShown = m_windowState != wsNormal;
    // A normal window shows as it was last (as the user left it), unless
    // the form was told so meanwhile.
    if (m_windowState == wsNormal && !m_windowStatePending)
        return;
    m_windowStatePending = false;
    const Qt::WindowStates placed = Qt::WindowMinimized | Qt::WindowMaximized;
    Qt::WindowStates s = w->windowState() & ~(placed | Qt::WindowActive);
    if (m_windowState == wsMinimized)
        s |= Qt::WindowMinimized;
    else if (m_windowState == wsMaximized)
        s |= Qt::WindowMaximized;
    // Showing a window whose native window stands elsewhere than the form
    // moves it there first, and the move ends a maximized or minimized
    // state: the native window takes the form's bounds before the state.
    // (On X11 ending a minimized state maps the window, hidden or not, and
    // the window manager shows a minimized window that is mapped again: the
    // state is set only here, on the window placed already.)
    if (QWindow* native = w->windowHandle()) {
        native->setGeometry(w->geometry());
        native->setWindowStates(s);
    }
    // The widget's own record too: moving a hidden window drops it.
    w->setWindowState(s);
}

void TCustomForm::SetModalResult(int Value)
{
    m_modalResult = Value;
    if (Value != 0 && m_modal && !m_checkQueued) {
        m_checkQueued = true;
        QPointer<QWidget> guard(Widget());
        QTimer::singleShot(0, Widget(), [this] { checkModalEnd(); });
    }
}

void TCustomForm::checkModalEnd()
{
    m_checkQueued = false;
    if (!m_modal || m_modalResult == 0 || !Dialog()->isVisible())
        return;
    if (CloseQuery()) {
        TCloseAction action = caHide;
        guarded([&] { OnClose(this, action); });
        if (action != caNone) {
            Dialog()->done(m_modalResult);
            return;
        }
    }
    m_modalResult = 0;
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    guarded([&] { OnCloseQuery(this, canClose); });
    return canClose;
}

bool TCustomForm::closeRequest()
{
    if (m_modal) {
        SetModalResult(mrCancel);
        return false;
    }
    if (!CloseQuery())
        return false;
    TCloseAction action = caHide;
    guarded([&] { OnClose(this, action); });
    switch (action) {
    case caNone:
        return false;
    case caMinimize:
        Widget()->showMinimized();
        return false;
    case caFree:
        Release();
        return true;
    default:
        return true;
    }
}

void TCustomForm::Close()
{
    if (m_modal) {
        SetModalResult(mrCancel);
        return;
    }
    if (closeRequest())
        Widget()->hide();
}

void TCustomForm::Release()
{
    QPointer<QWidget> w(Widget());
    QTimer::singleShot(0, Widget(), [this] { delete this; });
}

TCanvas* TCustomForm::Canvas()
{
    if (!m_canvas)
        m_canvas = std::make_unique<TCanvas>();
    return m_canvas.get();
}

bool TCustomForm::widgetEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        guarded([this] { OnActivate(this); });
        break;
    case QEvent::WindowDeactivate:
        guarded([this] { OnDeactivate(this); });
        break;
    case QEvent::Show:
        // Visible follows the window however it is shown or hidden (Show,
        // ShowModal, Close, the close box); minimizing leaves it set.
        setVisibleFlag(true);
        // (Shown again by the window manager, as from minimized: it stays
        // where it stands.)
        if (!m_modal)
            showHandled(!event->spontaneous());
        break;
    case QEvent::Hide:
        if (!event->spontaneous())
            setVisibleFlag(false);
        if (!m_modal)
            guarded([this] { OnHide(this); });
        break;
    case QEvent::Paint:
        guarded([this] { OnPaint(this); });
        break;
    case QEvent::WindowStateChange:
        WindowStateChanged(Widget());
        break;
    case QEvent::Resize:
        if (event->spontaneous() && Widget()->isWindow() && Widget()->isVisible())
            resizedByUser(static_cast<QResizeEvent*>(event)->oldSize());
        break;
    default:
        break;
    }
    return TScrollingWinControl::widgetEvent(event);
}

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TScrollingWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    m_sizeAsked = QSize(Width(), Height());
}

void TCustomForm::resizedByUser(const QSize& OldInside)
{
    const QSize now(Width(), Height());
    if (!OnCanResize || now == m_sizeAsked)
        return;
    // The same size again right after the answer, three times: the window
    // manager keeps the window so, and asking again would only go round.
    constexpr int kRefusalsBeforeGivingUp = 3;
    constexpr qint64 kRefusalWindowMs = 2000;
    const bool refused = now == m_sizeRefused && m_answeredAt.isValid() && m_answeredAt.elapsed() < kRefusalWindowMs;
    m_refusals = refused ? m_refusals + 1 : 0;
    if (m_refusals >= kRefusalsBeforeGivingUp)
        return;
    int width = now.width();
    int height = now.height();
    bool resize = true;
    guarded([&] { OnCanResize(this, width, height, resize); });
    const QSize frame = now - Widget()->size();
    const QSize answer = resize ? QSize(std::max(0, width), std::max(0, height)) : OldInside + frame;
    m_sizeAsked = answer;
    if (answer == now)
        return;
    m_sizeRefused = now;
    m_answeredAt.start();
    Widget()->resize((answer - frame).expandedTo(QSize(0, 0)));
}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {}

TForm::~TForm() { fireOnDestroy(); }

TDataModule::TDataModule(TComponent* AOwner) : TComponent(AOwner) {}

TDataModule::~TDataModule()
{
    Application().Guard([this] { OnDestroy(this); });
}

} // namespace plat
