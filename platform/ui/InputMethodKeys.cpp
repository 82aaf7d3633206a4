#include "Controls.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

// From libX11 (XKBlib.h, whose macros would clash with Qt's names).
extern "C" int XkbSetDetectableAutoRepeat(Display* display, int detectable, int* supported);

#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>

namespace plat {

namespace {

// The input method Qt takes on X11 when none is named, which composes the
// characters of dead keys (´ then e types é). It keeps the press of every
// key it uses: the dead key's and that of the key it composes with.
bool composingInputMethod()
{
    const QByteArray named = qgetenv("QT_IM_MODULE").trimmed();
    return named.isEmpty() || named == "compose";
}

// The Qt key of a keysym the input method may keep: one it composes with
// (a character or a dead key), or a modifier pressed meanwhile, which it
// keeps too; Qt::Key_unknown for the rest.
int qtKeyOfKeysym(xcb_keysym_t sym)
{
    if (sym >= 0x20 && sym <= 0xff)
        return int(QChar(char16_t(sym)).toUpper().unicode()); // Qt's keys of Latin-1 characters
    // dead_grave .. dead_longsolidusoverlay, in Qt's order.
    if (sym >= 0xfe50 && sym <= 0xfe93)
        return Qt::Key_Dead_Grave + int(sym - 0xfe50);
    switch (sym) {
    case 0xffe1: case 0xffe2: return Qt::Key_Shift;
    case 0xffe3: case 0xffe4: return Qt::Key_Control;
    case 0xffe5: return Qt::Key_CapsLock;
    case 0xffe7: case 0xffe8: return Qt::Key_Meta;
    case 0xffe9: case 0xffea: return Qt::Key_Alt;
    case 0xffeb: return Qt::Key_Super_L;
    case 0xffec: return Qt::Key_Super_R;
    case 0xfe03: return Qt::Key_AltGr;
    case 0xff7f: return Qt::Key_NumLock;
    case 0xff20: return Qt::Key_Multi_key;
    default: return Qt::Key_unknown;
    }
}

// The Qt key of a key as the keyboard's current layout makes it, from the
// X server's keyboard mapping.
int qtKeyOf(xcb_connection_t* c, quint8 keycode, quint16 state)
{
    const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, keycode, 1), nullptr), &std::free);
    if (!reply || reply->keysyms_per_keycode == 0)
        return Qt::Key_unknown;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int count = xcb_get_keyboard_mapping_keysyms_length(reply.get());
    // The core mapping lists the first two groups' two levels first.
    const int group = (state >> 13) & 3;
    const int at = group > 0 && count > 2 ? 2 : 0;
    xcb_keysym_t sym = at < count ? syms[at] : 0;
    if (sym == 0 && count > 0)
        sym = syms[0];
    return qtKeyOfKeysym(sym);
}

// The modifiers held before a press, as X11 gives them (the event adds
// a modifier key's own, as it does to those X11 gives).
Qt::KeyboardModifiers modifiersOf(quint16 state)
{
    Qt::KeyboardModifiers m;
    if (state & XCB_MOD_MASK_SHIFT)
        m |= Qt::ShiftModifier;
    if (state & XCB_MOD_MASK_CONTROL)
        m |= Qt::ControlModifier;
    if (state & XCB_MOD_MASK_1)
        m |= Qt::AltModifier;
    if (state & XCB_MOD_MASK_4)
        m |= Qt::MetaModifier;
    return m;
}

// The property that marks a widget whose composed characters come as the
// text of a key's press.
constexpr char kComposedAsKeys[] = "plat_composedAsKeys";

bool composesAsKeys(const QObject* receiver)
{
    return receiver && receiver->isWidgetType() && receiver->property(kComposedAsKeys).toBool();
}

// Whether Window is blocked by a modal window: the key would not reach it.
bool blocked(const QWindow* window)
{
    const QWindow* modal = QGuiApplication::modalWindow();
    if (!modal)
        return false;
    for (const QWindow* w = window; w; w = w->transientParent() ? w->transientParent() : w->parent())
        if (w == modal)
            return false;
    return true;
}

// The platform tells a control of every key's press, a dead key's too,
// though the key types nothing by itself; the input method keeps such
// presses from the program (never a release). The X server's key presses
// and releases are noted in the order they come; Qt hands on what it
// does not keep in that same order, so when a key event comes, a press
// noted before it and not handed on was kept by the input method, and is
// handed to the window with the keyboard then, as a press that types
// nothing, before that event. The order decides, not the events' times:
// two keys of one millisecond are told apart. Not at the character
// composed: the input method hands that on at once, ahead of the key
// events of the keys typed before, which Qt hands on in their order.
// For a widget that wants it so, the character composed waits with the
// press of the key that completed it (the one the server sent last, whose
// handling is composing it) and is handed on as that press's text.
class InputMethodKeys final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit InputMethodKeys(QObject* parent) : QObject(parent) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int kind = event->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        // A press and a release share their layout.
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        m_noted.push_back({kind == XCB_KEY_PRESS, key->detail, key->time, key->state, QString(), nullptr});
        // Qt hands its key events on after it has read what the server
        // sent, a burst of typed keys at a time on a busy machine: every
        // key of such a burst waits here. Each is let go as its event
        // comes; the bound is only for events that never come.
        while (m_noted.size() > kMostWaiting)
            m_noted.pop_front();
        return false;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_noted.empty())
            return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::InputMethod)
            return takeComposed(watched, static_cast<const QInputMethodEvent*>(event));
        // ShortcutOverride comes first with a press's own data.
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        // A press handed on from here matches nothing it should let go:
        // a later press of that key in the same millisecond is no older.
        if (event == m_handing)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        const bool press = type != QEvent::KeyRelease;
        // One key event comes again: a press as ShortcutOverride and then
        // as KeyPress, and each on its way to the widgets around. Seen
        // again it is the same key, not the next press or release of that
        // key in the same millisecond (a key is let go before it is
        // pressed again, and pressed before it is let go).
        const Seen seen{press, key->nativeScanCode(), key->timestamp()};
        if (m_lastSeen && *m_lastSeen == seen)
            return false;
        for (auto it = m_noted.begin(); it != m_noted.end(); ++it)
            if (it->press == press && it->keycode == key->nativeScanCode() && it->time == key->timestamp()) {
                m_lastSeen = seen;
                std::deque<Noted> kept;
                for (auto before = m_noted.begin(); before != it; ++before)
                    if (before->press)
                        kept.push_back(*before);
                m_noted.erase(m_noted.begin(), it + 1);
                handOn(kept);
                break;
            }
        return false;
    }

private:
    struct Seen {
        bool press;
        quint32 keycode;
        quint64 time;
        bool operator==(const Seen&) const = default;
    };

    struct Noted {
        bool press;
        quint32 keycode;
        quint32 time;
        quint16 state;
        // The character the press completed, and the widget it was for.
        QString composed;
        QPointer<QObject> receiver;
    };

    // A character committed by the composition alone (no text being
    // composed or replaced) while a key's press is handled.
    bool takeComposed(QObject* receiver, const QInputMethodEvent* e)
    {
        if (m_committing || e->commitString().isEmpty() || !e->preeditString().isEmpty() ||
            e->replacementLength() != 0 || !composesAsKeys(receiver))
            return false;
        Noted& last = m_noted.back();
        if (!last.press || !last.composed.isEmpty())
            return false;
        last.composed = e->commitString();
        last.receiver = receiver;
        return true;
    }

    void handOn(const std::deque<Noted>& kept)
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        for (const Noted& p : kept) {
            QWindow* window = QGuiApplication::focusWindow();
            // Only where the input method works: a focused field that takes
            // its text, in a window the keyboard may reach.
            if (!c || !window || blocked(window) ||
                !QInputMethod::queryFocusObject(Qt::ImEnabled, QVariant()).toBool()) {
                // The character is typed all the same, where it was meant.
                if (!p.composed.isEmpty() && p.receiver) {
                    QInputMethodEvent commit;
                    commit.setCommitString(p.composed);
                    m_committing = true;
                    QCoreApplication::sendEvent(p.receiver, &commit);
                    m_committing = false;
                }
                continue;
            }
            const int key = qtKeyOf(c, quint8(p.keycode), p.state);
            QKeyEvent press(QEvent::KeyPress, key, modifiersOf(p.state), p.keycode, 0, p.state, p.composed);
            press.setTimestamp(p.time);
            const QScopedValueRollback<const QEvent*> handing(m_handing, &press);
            QCoreApplication::sendEvent(window, &press);
        }
    }

    static constexpr std::size_t kMostWaiting = 4096;
    std::deque<Noted> m_noted;
    bool m_committing = false; // a character goes to its widget as composed
    const QEvent* m_handing = nullptr; // the press being handed on
    std::optional<Seen> m_lastSeen; // the last key event that let presses go
};

} // namespace

namespace {

// On the platform a key held down repeats its press and is let go once.
// The X server sends a release before each repeated press unless the
// client asks otherwise; Qt tells such a release from the user's only when
// the repeated press has already come in, so the others would reach
// OnKeyUp. Asked once on the application's own connection.
void RepeatOnlyPresses()
{
    static bool asked = false;
    if (asked || !qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    asked = true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (Display* display = x11 ? x11->display() : nullptr) {
        int supported = 0;
        XkbSetDetectableAutoRepeat(display, 1, &supported);
    }
}

} // namespace

void TypeComposedCharactersAsKeys(QWidget* widget)
{
    widget->setProperty(kComposedAsKeys, true);
}

namespace {
// One for the application's life (a program of tests makes several).
QPointer<InputMethodKeys> installedKeys;
} // namespace

bool TypesComposedCharactersAsKeys(const QWidget* widget)
{
    return installedKeys && composesAsKeys(widget);
}

void HearKeysTheInputMethodKeeps()
{
    RepeatOnlyPresses();
    QPointer<InputMethodKeys>& installed = installedKeys;
    if (installed || !qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb") || !composingInputMethod())
        return;
    auto* keys = new InputMethodKeys(qGuiApp);
    installed = keys;
    qGuiApp->installNativeEventFilter(keys);
    qGuiApp->installEventFilter(keys);
}

} // namespace plat
