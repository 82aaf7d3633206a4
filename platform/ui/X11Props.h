#pragma once
// Small requests to the X server over Qt's own connection: atoms, a window's
// root, and whether a window manager runs and what it says it supports.

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace plat::x11 {

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

inline xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The root window of the window's screen, or none.
inline xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window)
{
    const ReplyPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr),
                                                &std::free);
    return tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
}

// Whether a window manager runs: the root names its check window, and the
// check window names itself.
inline bool managerRuns(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE)
        return false;
    const auto windowIn = [&](xcb_window_t w) -> xcb_window_t {
        const ReplyPtr<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, check, XCB_ATOM_WINDOW, 0, 1), nullptr), &std::free);
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return XCB_WINDOW_NONE;
        return *static_cast<xcb_window_t*>(xcb_get_property_value(reply.get()));
    };
    const xcb_window_t wm = windowIn(root);
    return wm != XCB_WINDOW_NONE && windowIn(wm) == wm;
}

// Whether the running window manager lists that atom among what it supports.
inline bool managerSupports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t what)
{
    if (what == XCB_ATOM_NONE || !managerRuns(c, root))
        return false;
    const xcb_atom_t supported = atom(c, "_NET_SUPPORTED");
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        if (atoms[i] == what)
            return true;
    return false;
}

} // namespace plat::x11
