#include "WindowFrame.h"

#include "X11Props.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <map>
#include <optional>

namespace plat {

namespace {

constexpr const char* kFrameProperty = "platFrameMargins"; // the frame last seen on this window
constexpr const char* kRequestName = "platBoundsRequest";
// The inside size a window the user may not resize keeps (in its normal state).
constexpr const char* kFixedProperty = "platFixedSize";
constexpr int kFramePollMs = 20;
// How long a window on the screen waits for its frame (a desktop whose
// windows have none shows them unframed), and how long the program waits
// for the window manager's word on the frame a hidden window will get.
constexpr int kFrameWaitMs = 2000;
constexpr int kAnswerPollMs = 2;
// How often a framed window is placed again where it was asked to be, when
// the window manager puts it elsewhere (one that keeps it there has its
// reasons: the screen's edge).
constexpr int kPlacings = 3;

// The frame of the window the window manager framed last: the last guess
// for a window whose frame nothing else tells.
QMargins& lastSeenFrame()
{
    static QMargins margins;
    return margins;
}

QVariant marginsValue(const QMargins& m)
{
    return QRect(QPoint(m.left(), m.top()), QPoint(m.right(), m.bottom()));
}

QMargins marginsOf(const QVariant& v)
{
    const QRect r = v.toRect();
    return {r.left(), r.top(), r.right(), r.bottom()};
}

bool hasFrame(const QWidget* w)
{
    if (!w->isWindow() || w->windowFlags().testFlag(Qt::FramelessWindowHint))
        return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default: // popups, tooltips, splash screens
        return false;
    }
}

// The frame the window manager drew, once it has framed the shown window.
// While the manager is still building the frame, the window sits in a frame
// not yet sized around it, and measuring that gives sides below zero (one
// pixel wide less the window's width): the frame is not known yet then.
std::optional<QMargins> liveFrame(const QWidget* w)
{
    if (!w->isVisible() || !w->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const QWindow* handle = w->windowHandle();
    if (!handle || !handle->handle())
        return std::nullopt;
    const QMargins m = handle->frameMargins();
    if (m.isNull() || m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        return std::nullopt;
    return m;
}

bool placedByState(const QWidget* w)
{
    return w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
}

// The frame of a window in its normal state (given the whole screen, its
// frame is another).
void remember(const QWidget* w, const QMargins& m)
{
    if (placedByState(w))
        return;
    const QVariant value = marginsValue(m);
    if (w->property(kFrameProperty) != value)
        const_cast<QWidget*>(w)->setProperty(kFrameProperty, value);
    lastSeenFrame() = m;
}


// Maximized or full screen: the window manager gives the size.
bool sizedByManager(const QWidget* w) { return w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen); }

bool fixedSize(const QWidget* w) { return w->property(kFixedProperty).isValid(); }

// ---------------------------------------------------------------------------
// The frame a window will get

// What the window manager draws the frame by: the kind of window, its
// decorations, and whether its size hints let the user resize it. Every
// window of one kind gets the same frame.
quint64 frameKind(const QWidget* w)
{
    constexpr Qt::WindowFlags decides = Qt::WindowType_Mask | Qt::FramelessWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                        Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
    // A window of fixed size is one in its normal state also while the
    // manager gives it the whole screen (its limits let go meanwhile).
    const bool held = fixedSize(w) || w->minimumSize() == w->maximumSize();
    return (quint64((w->windowFlags() & decides).toInt()) << 1) | (held ? 1 : 0);
}

// The frames the window manager said windows of a kind get.
std::map<quint64, QMargins>& framesOfKinds()
{
    static std::map<quint64, QMargins> frames;
    return frames;
}

// Set while the window manager leaves a question on a frame unanswered (a
// busy or stopped one): it is asked again once it has framed a window.
bool& managerSilent()
{
    static bool silent = false;
    return silent;
}

// The frame the window manager says it will give a window of the window's
// kind: asked on X11 of a manager that takes the question, which it answers
// in the frame extents of a window of that kind made for the question (the
// window itself keeps its native window as it is).
std::optional<QMargins> askManager(const QWidget* w)
{
    if (managerSilent() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = native ? native->connection() : nullptr;
    if (!c)
        return std::nullopt;
    QWidget probe(nullptr, w->windowFlags());
    probe.resize(w->size());
    if (fixedSize(w)) {
        probe.setFixedSize(w->size());
    } else {
        probe.setMinimumSize(w->minimumSize());
        probe.setMaximumSize(w->maximumSize());
    }
    const auto id = xcb_window_t(probe.winId());
    const xcb_window_t root = x11::rootOf(c, id);
    const xcb_atom_t question = x11::atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (root == XCB_WINDOW_NONE || !x11::managerSupports(c, root, question))
        return std::nullopt;
    const xcb_atom_t extents = x11::atom(c, "_NET_FRAME_EXTENTS");
    // Extents left from before (as the window was last framed) are no answer.
    xcb_delete_property(c, id, extents);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = question;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const x11::ReplyPtr<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr),
            &std::free);
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 16) {
            // Left, right, top, bottom.
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
            return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
        }
        if (waited.hasExpired(kFrameWaitMs)) {
            managerSilent() = true;
            return std::nullopt;
        }
        QThread::msleep(kAnswerPollMs);
    }
}

// The frame the window manager said windows of the window's kind get.
std::optional<QMargins> frameOfKind(const QWidget* window)
{
    const quint64 kind = frameKind(window);
    if (const auto known = framesOfKinds().find(kind); known != framesOfKinds().end())
        return known->second;
    if (const std::optional<QMargins> told = askManager(window)) {
        framesOfKinds()[kind] = *told;
        return *told;
    }
    return std::nullopt;
}

// Whether the frame the window has on the screen is the one it will keep.
// A window whose size hints have just changed (back from maximized, a fixed
// size held again) still has the frame of its old kind, until the window
// manager has framed it anew; the whole screen's frame is not its kind's.
bool frameOfItsKind(const QWidget* window, const QMargins& live)
{
    if (placedByState(window))
        return true;
    const auto known = framesOfKinds().find(frameKind(window));
    return known == framesOfKinds().end() || known->second == live;
}

// The frame the window has, or will have once the window manager frames it:
// its own once framed; before, the one the manager gives windows of its
// kind; where the manager does not tell, the one last seen on it or on any
// window.
QMargins frameOf(const QWidget* window)
{
    if (!hasFrame(window))
        return {};
    if (const std::optional<QMargins> live = liveFrame(window)) {
        if (frameOfItsKind(window, *live)) {
            remember(window, *live);
            return *live;
        }
        // Still framed as a window of another kind (back from maximized,
        // held to a fixed size again): the manager frames it as its kind.
        return framesOfKinds().at(frameKind(window));
    }
    if (const std::optional<QMargins> kind = frameOfKind(window))
        return *kind;
    const QVariant seen = window->property(kFrameProperty);
    return seen.isValid() ? marginsOf(seen) : lastSeenFrame();
}

// ---------------------------------------------------------------------------
// Where the program asked a window to be

// Its outer top-left corner and its size, in each direction outer or (when
// the inside was asked for) inside; or in the middle of an area.
struct Placement {
    QPoint outerTopLeft;
    QSize size;
    bool insideWidth = false;
    bool insideHeight = false;
    std::optional<QRect> centreIn;

    // The window's inside with that frame round it.
    QRect Inner(const QMargins& m) const
    {
        const int width = insideWidth ? size.width() : size.width() - m.left() - m.right();
        const int height = insideHeight ? size.height() : size.height() - m.top() - m.bottom();
        QPoint topLeft = outerTopLeft;
        if (centreIn) {
            const QSize outer(width + m.left() + m.right(), height + m.top() + m.bottom());
            topLeft = centreIn->topLeft() +
                      QPoint((centreIn->width() - outer.width()) / 2, (centreIn->height() - outer.height()) / 2);
        }
        return {topLeft + QPoint(m.left(), m.top()), QSize(width, height)};
    }
    QRect Outer(const QMargins& m) const { return Inner(m).marginsAdded(m); }
};

// Whether the window manager has put the window on the screen. On X11 a
// busy one does so seconds after the request to show it, and may tell the
// frame before. A move asked for meanwhile reaches it after that request:
// openbox then shows the window where it stood and keeps only the new
// size. Other platforms (offscreen) frame and show a window at once.
bool onScreen(const QWidget* w)
{
    const QWindow* handle = w->windowHandle();
    return handle && (handle->isExposed() || QGuiApplication::platformName() != QLatin1String("xcb"));
}

// The frame, once the window manager has framed the window and shown it.
std::optional<QMargins> shownFrame(const QWidget* w)
{
    return onScreen(w) ? liveFrame(w) : std::nullopt;
}

// The frame the window keeps, once the window manager has framed it so.
std::optional<QMargins> settledFrame(const QWidget* w)
{
    const std::optional<QMargins> frame = shownFrame(w);
    return frame && frameOfItsKind(w, *frame) ? frame : std::nullopt;
}

// A window of fixed size takes the size the program gives it as its least
// and largest (Qt would hold a new size within the old ones).
void holdSize(QWidget* w, const QSize& size)
{
    if (fixedSize(w) && !sizedByManager(w)) {
        w->setProperty(kFixedProperty, size);
        w->setMinimumSize(size);
        w->setMaximumSize(size);
    } else {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

// The inside the placement gives the window with that frame round it, a
// pixel large at least.
QRect targetOf(const Placement& p, const QMargins& m)
{
    const QRect inner = p.Inner(m);
    return {inner.topLeft(), QSize(std::max(1, inner.width()), std::max(1, inner.height()))};
}

void place(QWidget* w, const Placement& p, const QMargins& m)
{
    const QRect target = targetOf(p, m);
    if (fixedSize(w))
        holdSize(w, target.size());
    // Also where it stands already while it is hidden: Qt places a hidden
    // window by its frame's corner once its flags are set anew.
    if (w->geometry() != target || !w->isVisible())
        w->setGeometry(target);
}

// Still shown in the frame of its old kind (its size hints changed as the
// window manager gave it back its normal state): openbox frames a window
// anew by its hints as it moves it, not for a size its hints hold anyway. A
// pixel aside and back.
void reframe(QWidget* w)
{
    const QRect now = w->geometry();
    w->setGeometry(now.translated(1, 0));
    w->setGeometry(now);
}

// Where the program asked the window to be, kept until the window stands
// there with its frame known: while it is hidden, while the window manager
// has yet to frame it, and while the manager gives it the whole screen (it
// takes that place again when it is back to its normal state). Once shown,
// it waits for the frame and then puts the window there.
class BoundsRequest : public QObject {
public:
    BoundsRequest(QWidget* window, const Placement& placement)
        : QObject(window)
        , m_window(window)
        , m_placement(placement)
    {
        setObjectName(QString::fromLatin1(kRequestName));
        m_poll.setInterval(kFramePollMs);
        connect(&m_poll, &QTimer::timeout, this, [this] { check(); });
        window->installEventFilter(this);
        if (window->isVisible())
            start();
    }
    const Placement& GetPlacement() const { return m_placement; }
    void SetPlacement(const Placement& placement) { m_placement = placement; }
    // The window stands where it was asked to be.
    void Finish()
    {
        m_poll.stop();
        m_window->removeEventFilter(this);
        setObjectName(QString()); // a later placement makes a request of its own
        deleteLater();
    }
    // Back in its normal state, still framed by the whole screen's frame:
    // it waits for its normal frame again.
    void Restart()
    {
        if (m_window->isVisible())
            start();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            start();
            check(); // a platform that frames windows at once
            break;
        case QEvent::Hide:
            m_poll.stop();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // The window manager tells where it has put the window.
            if (event->spontaneous())
                m_placing = false;
            [[fallthrough]];
        case QEvent::Expose:
            if (m_poll.isActive())
                QTimer::singleShot(0, this, [this] { check(); });
            break;
        default:
            break;
        }
        return false;
    }

private:
    void start()
    {
        m_reframed = false;
        m_placing = false;
        m_placings = 0;
        m_unframed.invalidate();
        m_poll.start();
    }
    void check()
    {
        if (!m_poll.isActive())
            return;
        if (const std::optional<QMargins> frame = settledFrame(m_window)) {
            settle(*frame);
            return;
        }
        // Framed by its old kind still: placed by the frame of its kind,
        // which the manager gives it once it moves it.
        const std::optional<QMargins> shown = shownFrame(m_window);
        if (shown && !placedByState(m_window)) {
            if (m_window->geometry() != targetOf(m_placement, frameOf(m_window)))
                place(m_window, m_placement, frameOf(m_window));
            if (!m_reframed) {
                m_reframed = true;
                reframe(m_window);
            }
        }
        // The wait counts from the moment the window is on the screen,
        // not from the request to show it.
        if (!onScreen(m_window)) {
            m_unframed.invalidate();
        } else if (!m_unframed.isValid()) {
            m_unframed.start();
        } else if (m_unframed.hasExpired(kFrameWaitMs)) {
            if (!shown) {
                Finish(); // a desktop without frames
            } else {
                settle(*shown); // the manager frames it so
            }
        }
    }
    void settle(const QMargins& frame)
    {
        // The window manager is at work: it may be asked again.
        managerSilent() = false;
        remember(m_window, frame);
        if (placedByState(m_window)) {
            // Given the screen: the place stands for its normal state.
            m_poll.stop();
            return;
        }
        // Placed once the manager had framed it: it may have put the window
        // elsewhere first (by its frame's corner, as Qt told it to place it
        // when it mapped it); the window stands where it says next.
        if (m_placing && !m_unframed.hasExpired(kFrameWaitMs))
            return;
        m_placing = false;
        if (m_window->geometry() == targetOf(m_placement, frame) || m_placings == kPlacings) {
            Finish();
            return;
        }
        ++m_placings;
        m_placing = true;
        m_unframed.start();
        place(m_window, m_placement, frame);
    }

    QWidget* m_window;
    Placement m_placement;
    QTimer m_poll;
    QElapsedTimer m_unframed; // since when the window is on the screen without a frame, or placed
    bool m_reframed = false;  // asked to be framed anew by its hints
    bool m_placing = false;   // placed, and the manager has yet to say where it put it
    int m_placings = 0;
};

BoundsRequest* requestOf(const QWidget* w)
{
    return w->findChild<BoundsRequest*>(QString::fromLatin1(kRequestName), Qt::FindDirectChildrenOnly);
}

// The window's outer rectangle as it stands now (none asked for).
QRect standingOuter(const QWidget* window)
{
    if (const std::optional<QMargins> live = liveFrame(window))
        return window->geometry().marginsAdded(*live);
    // Qt keeps an unframed window by its frame's corner (as moved, or as it
    // was when last shown).
    return {window->pos(), window->size().grownBy(frameOf(window))};
}

// What the program asks of the window now: the request still waiting, or
// the window's bounds as they stand, by its outer size.
Placement currentPlacement(const QWidget* window)
{
    if (const BoundsRequest* request = requestOf(window))
        return request->GetPlacement();
    const QRect outer = standingOuter(window);
    return {outer.topLeft(), outer.size(), false, false, {}};
}

void placeWindow(QWidget* window, const Placement& placement)
{
    BoundsRequest* request = requestOf(window);
    // Given the whole screen by the window manager: the place waits for
    // the window's normal state.
    if (sizedByManager(window)) {
        if (request)
            request->SetPlacement(placement);
        else
            new BoundsRequest(window, placement);
        return;
    }
    const bool known = !hasFrame(window) || settledFrame(window).has_value();
    place(window, placement, frameOf(window));
    if (known) {
        if (request)
            request->Finish();
    } else if (request) {
        request->SetPlacement(placement);
    } else {
        new BoundsRequest(window, placement);
    }
}

} // namespace

QMargins WindowFrameMargins(const QWidget* window)
{
    if (!window)
        return {};
    return frameOf(window);
}

QRect OuterGeometry(const QWidget* window)
{
    if (!window->isWindow())
        return window->geometry();
    // Asked for and not standing there yet: where it was asked to be, with
    // the frame it has or will have; given the screen meanwhile, where it
    // stands.
    if (const BoundsRequest* request = requestOf(window); request && !(window->isVisible() && placedByState(window)))
        return request->GetPlacement().Outer(frameOf(window));
    return standingOuter(window);
}

void SetOuterGeometry(QWidget* window, const QRect& outer)
{
    if (!window->isWindow())
        window->setGeometry(outer);
    else
        placeWindow(window, {outer.topLeft(), outer.size(), false, false, {}});
}

void SetOuterPosition(QWidget* window, const QPoint& topLeft)
{
    if (!window->isWindow()) {
        window->move(topLeft);
        return;
    }
    // A request still waiting keeps its kind of size.
    Placement placement = requestOf(window) ? currentPlacement(window)
                                            : Placement{topLeft, window->size(), true, true, {}};
    placement.outerTopLeft = topLeft;
    placement.centreIn.reset();
    placeWindow(window, placement);
}

void CentreWindow(QWidget* window, const QRect& area)
{
    if (!window->isWindow())
        return;
    Placement placement = requestOf(window) ? currentPlacement(window)
                                            : Placement{OuterGeometry(window).topLeft(), window->size(), true, true, {}};
    placement.centreIn = area;
    placeWindow(window, placement);
}

// Sets the outer or the inside size of a window, in the directions asked.
static void setSizeOfKind(QWidget* window, const QSize& size, Qt::Orientations which, bool inside)
{
    if (!window->isWindow()) {
        window->resize(which & Qt::Horizontal ? size.width() : window->width(),
                       which & Qt::Vertical ? size.height() : window->height());
        return;
    }
    Placement placement = currentPlacement(window);
    // Sized anew: its corner stays where it stands now (in its normal state).
    placement.outerTopLeft = requestOf(window) && sizedByManager(window)
                                 ? placement.Outer(frameOf(window)).topLeft()
                                 : OuterGeometry(window).topLeft();
    placement.centreIn.reset();
    if (which & Qt::Horizontal) {
        placement.size.setWidth(size.width());
        placement.insideWidth = inside;
    }
    if (which & Qt::Vertical) {
        placement.size.setHeight(size.height());
        placement.insideHeight = inside;
    }
    placeWindow(window, placement);
}

void SetInsideSize(QWidget* window, const QSize& size, Qt::Orientations which)
{
    setSizeOfKind(window, size, which, true);
}

void SetOuterSize(QWidget* window, const QSize& size, Qt::Orientations which)
{
    setSizeOfKind(window, size, which, false);
}

void SetUserResizable(QWidget* window, bool resizable)
{
    if (!window->isWindow())
        return;
    if (!resizable) {
        window->setProperty(kFixedProperty, window->size());
        holdSize(window, window->size());
    } else if (fixedSize(window)) {
        window->setProperty(kFixedProperty, QVariant());
        holdSize(window, window->size());
    }
    // Another kind of window has another frame: a place asked for and not
    // taken yet is worked out with it.
    if (const BoundsRequest* request = requestOf(window))
        placeWindow(window, request->GetPlacement());
}

bool UserResizable(const QWidget* window) { return !fixedSize(window); }

void WindowFlagsChanged(QWidget* window)
{
    if (const BoundsRequest* request = requestOf(window); request && window->isWindow())
        placeWindow(window, request->GetPlacement());
}

void WindowStateChanged(QWidget* window)
{
    if (fixedSize(window))
        // Back from maximized: the size it had before.
        holdSize(window, window->property(kFixedProperty).toSize());
    if (placedByState(window))
        return;
    // Back in its normal state: where the program asked it to be.
    if (BoundsRequest* request = requestOf(window)) {
        request->Restart();
        placeWindow(window, request->GetPlacement());
    }
}

} // namespace plat
