/*
 * Sends the window manager a _NET_ACTIVE_WINDOW message on the window's root, or sets the X input
 * focus itself when no manager runs, both stamped XCB_CURRENT_TIME. Returns true once the request
 * is flushed and false before sending anything when any precondition fails.
 */
#include "WindowActivation.h"

#include "X11Props.h"

#include <QGuiApplication>
#include <QWindow>

namespace plat {

bool AskX11ToActivate(QWindow* window)
{
    using namespace x11;
    auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Only on the X server's own platform: others (offscreen) may answer for
    // X11 without a connection.
    if (!native || QGuiApplication::platformName() != QLatin1String("xcb") || !window || !window->handle() ||
        !window->isExposed())
        return false;
    xcb_connection_t* c = native->connection();
    if (!c)
        return false;
    const auto id = xcb_window_t(window->winId());
    const xcb_window_t root = rootOf(c, id);
    if (root == XCB_WINDOW_NONE)
        return false;
    if (managerRuns(c, root)) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = atom(c, "_NET_ACTIVE_WINDOW");
        // From the program, at the current time.
        event.data.data32[0] = 1;
        event.data.data32[1] = XCB_CURRENT_TIME;
        // The substructure masks make the root deliver the message to the window manager.
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    } else {
        // With no manager, the focus reverts to the window's parent if the window becomes
        // unviewable.
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    }
    // Sends the request now instead of leaving it buffered in the connection.
    xcb_flush(c);
    return true;
}

} // namespace plat
