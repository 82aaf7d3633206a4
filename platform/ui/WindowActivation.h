#pragma once
// Asking the window system to give a window the keyboard now, on X11.
//
// Qt asks the window manager (_NET_ACTIVE_WINDOW) only for a window that is
// no relative of the window with the keyboard; for one whose dialog has the
// keyboard it sets the X input focus itself, stamped with the time of the
// last event Qt saw. The X server ignores that stamp when the window manager
// moved the focus later (it does, to the dialog, when the dialog shows), so
// the window stays without the keyboard. Here the request goes to the
// window manager when one runs, else to the server, at the server's
// current time.

class QWindow;

namespace plat {

// False when the program does not run on X11 or the window is not mapped:
// the caller then leaves it to Qt.
bool AskX11ToActivate(QWindow* window);

} // namespace plat
