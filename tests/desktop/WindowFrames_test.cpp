// A window placed by its outer rectangle lands there when the window manager
// takes its time to frame it. A busy manager first puts the window into a
// frame one pixel large and sizes the frame around it only later (openbox
// under load): measured in between, that frame has sides below zero, and a
// window placed by it came back elsewhere run after run. One busier still
// shows a new window only seconds after the program asked: the program
// stopped waiting for its frame meanwhile, and a designer opened first in
// a run came back with the frame taken off its place.
//
// It runs on the bare X server, where the test is the window manager.

#include "Desktop.h"
#include "IniFiles.h"
#include "WindowFrame.h"
#include "zdDock.h"
#include "../EventWait.h"

#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace desktop;

namespace {

// A reparenting window manager on a connection and a thread of its own. It
// frames each window it maps in two steps: into a frame of one pixel at
// once, and only after Hold the frame sized around the window, its sides
// Frame, which it then gives as the window's frame extents. Meanwhile it
// reads no requests, as a busy manager does not. With a MapHold it is busy
// as long before it shows a window: it tells the window its frame at once,
// and of what the window asks for meanwhile it takes only the size, as
// openbox under load does.
class SlowFramer {
public:
    static constexpr QMargins kFrame{1, 20, 1, 5};
    // The manager's events on the root window and on its frames: the
    // windows' requests to map, move or resize themselves come to it.
    static constexpr uint32_t kFrameEvents = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;

    explicit SlowFramer(std::chrono::milliseconds Hold, QMargins Frame = kFrame,
                        std::chrono::milliseconds MapHold = std::chrono::milliseconds(0))
        : m_hold(Hold)
        , m_mapHold(MapHold)
        , m_frame(Frame)
    {
        m_conn = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_conn))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
        std::unique_ptr<xcb_generic_error_t, decltype(&free)> error(
            xcb_request_check(m_conn,
                              xcb_change_window_attributes_checked(m_conn, m_root, XCB_CW_EVENT_MASK, &kFrameEvents)),
            &free);
        if (error)
            return;
        m_extents = atom("_NET_FRAME_EXTENTS");
        m_supported = atom("_NET_SUPPORTED");
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_root, m_supported, XCB_ATOM_ATOM, 32, 1, &m_extents);
        xcb_flush(m_conn);
        m_started = true;
        m_thread = std::thread([this] { run(); });
    }
    ~SlowFramer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        // The server is bare again for the tests that follow.
        if (m_started) {
            xcb_delete_property(m_conn, m_root, m_supported);
            xcb_flush(m_conn);
        }
        xcb_disconnect(m_conn);
    }
    bool Started() const { return m_started; }
    const QMargins& Frame() const { return m_frame; }

    // The outer rectangle of a window once its frame is built, as the X
    // server has it.
    std::optional<QRect> OuterOf(WId Client) const
    {
        std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(xcb_connect(nullptr, nullptr), &xcb_disconnect);
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
            xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), xcb_window_t(Client)), nullptr), &free);
        if (!tree || tree->parent == tree->root)
            return std::nullopt;
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> frame(
            xcb_get_geometry_reply(c.get(), xcb_get_geometry(c.get(), tree->parent), nullptr), &free);
        if (!frame || frame->width <= 1)
            return std::nullopt;
        return QRect(frame->x, frame->y, frame->width, frame->height);
    }

private:
    struct Client {
        xcb_window_t frame = 0;
        QRect inner; // on the root window
        std::optional<std::chrono::steady_clock::time_point> sizeAt;
    };

    void run()
    {
        pollfd fd{xcb_get_file_descriptor(m_conn), POLLIN, 0};
        while (!m_stop) {
            for (auto& [window, client] : m_clients)
                if (client.sizeAt) {
                    // Busy: nothing read until the frame is sized.
                    std::this_thread::sleep_until(*client.sizeAt);
                    client.sizeAt.reset();
                    place(window, client);
                }
            xcb_generic_event_t* event = xcb_poll_for_event(m_conn);
            if (!event) {
                poll(&fd, 1, 10);
                continue;
            }
            handle(event);
            free(event);
        }
    }

    void handle(xcb_generic_event_t* event)
    {
        switch (event->response_type & 0x7f) {
        case XCB_MAP_REQUEST: {
            const xcb_window_t window = reinterpret_cast<xcb_map_request_event_t*>(event)->window;
            const std::vector<xcb_generic_event_t*> later = busyBeforeShowing(window);
            std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> g(
                xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, window), nullptr), &free);
            if (!g)
                return;
            Client client;
            client.inner = QRect(g->x, g->y, g->width, g->height);
            client.frame = xcb_generate_id(m_conn);
            xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, client.frame, m_root, int16_t(g->x - m_frame.left()),
                              int16_t(g->y - m_frame.top()), 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                              XCB_CW_EVENT_MASK, &kFrameEvents);
            xcb_change_save_set(m_conn, XCB_SET_MODE_INSERT, window);
            xcb_reparent_window(m_conn, window, client.frame, 0, 0);
            xcb_map_window(m_conn, window);
            xcb_map_window(m_conn, client.frame);
            tell(window, client.inner);
            client.sizeAt = std::chrono::steady_clock::now() + m_hold;
            m_clients[window] = client;
            xcb_flush(m_conn);
            for (xcb_generic_event_t* e : later) {
                handle(e);
                free(e);
            }
            return;
        }
        case XCB_CONFIGURE_REQUEST: {
            const auto* r = reinterpret_cast<xcb_configure_request_event_t*>(event);
            const auto found = m_clients.find(r->window);
            if (found == m_clients.end()) {
                passOn(r);
                return;
            }
            // Taken as the window's own place (static gravity, as Qt asks).
            QRect& inner = found->second.inner;
            if (r->value_mask & XCB_CONFIG_WINDOW_X)
                inner.moveLeft(r->x);
            if (r->value_mask & XCB_CONFIG_WINDOW_Y)
                inner.moveTop(r->y);
            if (r->value_mask & XCB_CONFIG_WINDOW_WIDTH)
                inner.setWidth(r->width);
            if (r->value_mask & XCB_CONFIG_WINDOW_HEIGHT)
                inner.setHeight(r->height);
            place(found->first, found->second);
            return;
        }
        case XCB_UNMAP_NOTIFY:
        case XCB_DESTROY_NOTIFY: {
            const xcb_window_t window = (event->response_type & 0x7f) == XCB_UNMAP_NOTIFY
                                            ? reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window
                                            : reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window;
            const auto found = m_clients.find(window);
            if (found == m_clients.end())
                return;
            if ((event->response_type & 0x7f) == XCB_UNMAP_NOTIFY)
                xcb_reparent_window(m_conn, window, m_root, int16_t(found->second.inner.x()),
                                    int16_t(found->second.inner.y()));
            xcb_destroy_window(m_conn, found->second.frame);
            m_clients.erase(found);
            xcb_flush(m_conn);
            return;
        }
        default:
            return;
        }
    }

    // Busy for MapHold before it shows the window: the window learns its
    // frame at once; of its requests meanwhile only the sizes are taken.
    // What else came meanwhile is handled once the window is shown.
    std::vector<xcb_generic_event_t*> busyBeforeShowing(xcb_window_t Window)
    {
        std::vector<xcb_generic_event_t*> later;
        if (m_mapHold.count() == 0)
            return later;
        setExtents(Window);
        xcb_flush(m_conn);
        std::this_thread::sleep_for(m_mapHold);
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_conn)) {
            const auto* r = reinterpret_cast<xcb_configure_request_event_t*>(e);
            if ((e->response_type & 0x7f) != XCB_CONFIGURE_REQUEST || r->window != Window) {
                later.push_back(e);
                continue;
            }
            const uint32_t size[] = {r->width, r->height};
            xcb_configure_window(m_conn, Window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
            free(e);
        }
        return later;
    }

    void setExtents(xcb_window_t Window)
    {
        const uint32_t extents[] = {uint32_t(m_frame.left()), uint32_t(m_frame.right()), uint32_t(m_frame.top()),
                                    uint32_t(m_frame.bottom())};
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, Window, m_extents, XCB_ATOM_CARDINAL, 32, 4, extents);
    }

    xcb_atom_t atom(const char* Name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> r(
            xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, uint16_t(strlen(Name)), Name), nullptr), &free);
        return r ? r->atom : XCB_ATOM_NONE;
    }

    // The frame sized around the window, the window inside it.
    void place(xcb_window_t Window, const Client& C)
    {
        setExtents(Window);
        const QRect outer = C.inner.marginsAdded(m_frame);
        const uint32_t frame[] = {uint32_t(outer.x()), uint32_t(outer.y()), uint32_t(outer.width()),
                                  uint32_t(outer.height())};
        xcb_configure_window(m_conn, C.frame,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             frame);
        const uint32_t inside[] = {uint32_t(m_frame.left()), uint32_t(m_frame.top()), uint32_t(C.inner.width()),
                                   uint32_t(C.inner.height())};
        xcb_configure_window(m_conn, Window,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             inside);
        tell(Window, C.inner);
        xcb_flush(m_conn);
    }

    // The window learns where it stands on the root window.
    void tell(xcb_window_t Window, const QRect& Inner)
    {
        xcb_configure_notify_event_t n{};
        n.response_type = XCB_CONFIGURE_NOTIFY;
        n.event = Window;
        n.window = Window;
        n.above_sibling = XCB_NONE;
        n.x = int16_t(Inner.x());
        n.y = int16_t(Inner.y());
        n.width = uint16_t(Inner.width());
        n.height = uint16_t(Inner.height());
        xcb_send_event(m_conn, false, Window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&n));
    }

    // A window not managed (yet) is configured as it asks.
    void passOn(const xcb_configure_request_event_t* R)
    {
        uint32_t values[7];
        int n = 0;
        const uint16_t mask = R->value_mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                               XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_BORDER_WIDTH);
        if (mask & XCB_CONFIG_WINDOW_X)
            values[n++] = uint32_t(R->x);
        if (mask & XCB_CONFIG_WINDOW_Y)
            values[n++] = uint32_t(R->y);
        if (mask & XCB_CONFIG_WINDOW_WIDTH)
            values[n++] = R->width;
        if (mask & XCB_CONFIG_WINDOW_HEIGHT)
            values[n++] = R->height;
        if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH)
            values[n++] = R->border_width;
        xcb_configure_window(m_conn, R->window, mask, values);
        xcb_flush(m_conn);
    }

    std::chrono::milliseconds m_hold;
    std::chrono::milliseconds m_mapHold;
    QMargins m_frame;
    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_extents = XCB_ATOM_NONE;
    xcb_atom_t m_supported = XCB_ATOM_NONE;
    bool m_started = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::map<xcb_window_t, Client> m_clients;
};

// A rectangle on the server for a message.
std::string describe(const std::optional<QRect>& R)
{
    if (!R)
        return "none";
    return QStringLiteral("%1,%2 %3x%4").arg(R->x()).arg(R->y()).arg(R->width()).arg(R->height()).toStdString();
}

// The place the program keeps for a window as it closes.
QRect keptPlace(QWidget& Window)
{
    plat::TMemIniFile ini(QString{});
    zdSaveFormPosition(ini, &Window);
    const QString section = QStringLiteral("Form5.") + zd::FormClassName(&Window);
    return {ini.ReadInteger(section, QStringLiteral("Left"), -1), ini.ReadInteger(section, QStringLiteral("Top"), -1),
            ini.ReadInteger(section, QStringLiteral("Width"), -1),
            ini.ReadInteger(section, QStringLiteral("Height"), -1)};
}

} // namespace

TEST(WindowFrames, WithoutAWindowManagerAWindowFramedSlowlyStandsWhereItWasPlaced)
{
    // A guard against a window that never gets there: half the state
    // timeout, so that both windows fail within the suite's time.
    constexpr int kGuardMs = test::kStateTimeoutMs / 2;
    SlowFramer wm(std::chrono::milliseconds(500));
    ASSERT_TRUE(wm.Started()) << "another window manager holds the display";

    // The first window is placed before any frame was seen, and again once
    // its frame is known; the second by the frame the first one had. The
    // manager holds both in a frame of one pixel for a while.
    for (const QRect outer : {QRect(100, 100, 400, 300), QRect(160, 140, 500, 350)}) {
        SCOPED_TRACE(outer.x());
        QWidget window;
        window.setWindowTitle(QStringLiteral("placed"));
        plat::SetOuterGeometry(&window, outer);
        window.show();
        const bool there = test::eventsUntil([&] {
            return wm.OuterOf(XId(&window)) == outer && plat::OuterGeometry(&window) == outer;
        }, kGuardMs);
        EXPECT_TRUE(there) << "on the server " << describe(wm.OuterOf(XId(&window)));
        EXPECT_EQ(plat::WindowFrameMargins(&window), wm.Frame());
    }
}

// The manager shows the window only seconds after the program asked, with a
// frame unlike the one the program saw last, which it tells at once. Closed
// meanwhile, the window keeps the place it was given; once shown, it stands
// there and keeps it, not the place with the frame taken off.
TEST(WindowFrames, WithoutAWindowManagerAWindowShownLateStandsWhereItWasPlaced)
{
    constexpr int kGuardMs = test::kStateTimeoutMs / 2;
    // Longer than the program would once wait for a frame.
    constexpr std::chrono::milliseconds kBusy(3000);
    SlowFramer wm(std::chrono::milliseconds(0), QMargins(3, 26, 3, 7), kBusy);
    ASSERT_TRUE(wm.Started()) << "another window manager holds the display";
    const QRect outer(120, 90, 500, 350);
    QDialog window;
    window.setObjectName(QStringLiteral("zdPlacedForm"));
    plat::SetOuterGeometry(&window, outer);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(describe(keptPlace(window)), describe(outer)) << "not shown yet";
    EXPECT_TRUE(test::eventsUntil([&] { return wm.OuterOf(XId(&window)) == outer; }, kGuardMs))
        << "on the server " << describe(wm.OuterOf(XId(&window)));
    EXPECT_EQ(describe(keptPlace(window)), describe(outer)) << "shown";
}
