#include "WindowFrame.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace plat {

namespace {

constexpr const char* kFrameProperty = "platFrameMargins"; // the frame last seen on this window
constexpr const char* kWatchName = "platFrameWatch";
// The inside size a window the user may not resize keeps (in its normal state).
constexpr const char* kFixedProperty = "platFixedSize";
constexpr int kFramePollMs = 20;
// How long a window on the screen waits for its frame: a desktop whose
// windows have none shows them unframed.
constexpr int kFrameWaitMs = 2000;

// The frame of the window the window manager framed last: the guess for a
// window it has not framed yet.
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

void remember(const QWidget* w, const QMargins& m)
{
    const QVariant value = marginsValue(m);
    if (w->property(kFrameProperty) != value)
        const_cast<QWidget*>(w)->setProperty(kFrameProperty, value);
    lastSeenFrame() = m;
}

bool placedByState(const QWidget* w)
{
    return w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
}

// Where a window was asked to be: its outer top-left corner and its size,
// in each direction outer or (when the inside was asked for) inside.
struct Placement {
    QPoint outerTopLeft;
    QSize size;
    bool insideWidth = false;
    bool insideHeight = false;

    QRect Inner(const QMargins& m) const
    {
        const int width = insideWidth ? size.width() : size.width() - m.left() - m.right();
        const int height = insideHeight ? size.height() : size.height() - m.top() - m.bottom();
        return {outerTopLeft + QPoint(m.left(), m.top()), QSize(width, height)};
    }
    QRect Outer(const QMargins& m) const { return Inner(m).marginsAdded(m); }
};

// Maximized or full screen: the window manager gives the size.
bool sizedByManager(const QWidget* w) { return w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen); }

bool fixedSize(const QWidget* w) { return w->property(kFixedProperty).isValid(); }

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

void place(QWidget* w, const Placement& p, const QMargins& m)
{
    const QRect inner = p.Inner(m);
    const QSize size(std::max(1, inner.width()), std::max(1, inner.height()));
    if (fixedSize(w))
        holdSize(w, size);
    w->setGeometry(inner.x(), inner.y(), size.width(), size.height());
}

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
std::optional<QMargins> settledFrame(const QWidget* w)
{
    return onScreen(w) ? liveFrame(w) : std::nullopt;
}

// Waits, while the window is shown, for the window manager's frame, then
// puts the window where it was asked to be.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget* window, const Placement& placement)
        : QObject(window)
        , m_window(window)
        , m_placement(placement)
    {
        setObjectName(QString::fromLatin1(kWatchName));
        m_poll.setInterval(kFramePollMs);
        connect(&m_poll, &QTimer::timeout, this, [this] { check(); });
        window->installEventFilter(this);
        if (window->isVisible())
            start();
    }
    const Placement& GetPlacement() const { return m_placement; }
    void SetPlacement(const Placement& placement) { m_placement = placement; }
    // The window stops waiting (placed anew with its frame known, or framed).
    void Finish()
    {
        m_poll.stop();
        m_window->removeEventFilter(this);
        setObjectName(QString()); // a later placement makes a watch of its own
        deleteLater();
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
        m_unframed.invalidate();
        m_poll.start();
    }
    void check()
    {
        if (!m_poll.isActive())
            return;
        const std::optional<QMargins> frame = settledFrame(m_window);
        if (!frame) {
            // The wait counts from the moment the window is on the screen,
            // not from the request to show it.
            if (!onScreen(m_window))
                m_unframed.invalidate();
            else if (!m_unframed.isValid())
                m_unframed.start();
            else if (m_unframed.hasExpired(kFrameWaitMs)) // a desktop without frames
                Finish();
            return;
        }
        remember(m_window, *frame);
        if (!placedByState(m_window) && m_window->geometry() != m_placement.Inner(*frame))
            place(m_window, m_placement, *frame);
        Finish();
    }

    QWidget* m_window;
    Placement m_placement;
    QTimer m_poll;
    QElapsedTimer m_unframed; // since when the window is on the screen without a frame
};

FrameWatch* watchOf(QWidget* w)
{
    return w->findChild<FrameWatch*>(QString::fromLatin1(kWatchName), Qt::FindDirectChildrenOnly);
}

} // namespace

QMargins WindowFrameMargins(const QWidget* window)
{
    if (!window || !hasFrame(window))
        return {};
    if (const std::optional<QMargins> live = liveFrame(window)) {
        remember(window, *live);
        return *live;
    }
    const QVariant seen = window->property(kFrameProperty);
    return seen.isValid() ? marginsOf(seen) : lastSeenFrame();
}

QRect OuterGeometry(const QWidget* window)
{
    if (!window->isWindow())
        return window->geometry();
    // Placed here and not put right by its frame yet: where it was asked to
    // be, also once the frame is known (the inside still stands by the guess).
    if (const FrameWatch* watch = watchOf(const_cast<QWidget*>(window)))
        return watch->GetPlacement().Outer(WindowFrameMargins(window));
    if (const std::optional<QMargins> live = liveFrame(window))
        return window->geometry().marginsAdded(*live);
    const QMargins guess = WindowFrameMargins(window);
    // Qt keeps an unframed window by its frame's corner (as moved, or as it
    // was when last shown).
    return {window->pos(), window->size().grownBy(guess)};
}

namespace {

void placeWindow(QWidget* window, const Placement& placement)
{
    const bool known = !hasFrame(window) || settledFrame(window).has_value();
    place(window, placement, WindowFrameMargins(window));
    FrameWatch* watch = watchOf(window);
    if (known) {
        if (watch)
            watch->Finish();
    } else if (watch) {
        watch->SetPlacement(placement);
    } else {
        new FrameWatch(window, placement);
    }
}

} // namespace

void SetOuterGeometry(QWidget* window, const QRect& outer)
{
    if (!window->isWindow())
        window->setGeometry(outer);
    else
        placeWindow(window, {outer.topLeft(), outer.size(), false, false});
}

void SetOuterPosition(QWidget* window, const QPoint& topLeft)
{
    if (!window->isWindow()) {
        window->move(topLeft);
        return;
    }
    // A placement still waiting for the frame keeps its kind of size.
    Placement placement{topLeft, window->size(), true, true};
    if (const FrameWatch* watch = watchOf(window)) {
        placement = watch->GetPlacement();
        placement.outerTopLeft = topLeft;
    }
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
    Placement placement{OuterGeometry(window).topLeft(), OuterGeometry(window).size(), false, false};
    if (const FrameWatch* watch = watchOf(window))
        placement = watch->GetPlacement();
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
}

bool UserResizable(const QWidget* window) { return !fixedSize(window); }

void HoldFixedSize(QWidget* window)
{
    if (!fixedSize(window))
        return;
    // Back from maximized: the size it had before.
    holdSize(window, window->property(kFixedProperty).toSize());
}

} // namespace plat
