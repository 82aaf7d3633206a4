#pragma once
// A window's bounds as the desktop has them: its outer rectangle, frame and
// title bar included. That is what a form's Left, Top, Width and Height are
// and what the settings keep; Qt's geometry is the inside of the window.
//
// The window manager frames a window only once it is on the screen. Before
// then the frame is the one the manager says it will give the window (on
// X11, asked of it), else the one last seen on a framed window; a window is
// put where it was asked to be once its own frame is known.

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace plat {

// The frame around the inside of a window: the window manager's once it
// has framed the window, before that the one it will give it. None for a
// widget that is no window and for a window without a frame (frameless,
// popups, tooltips).
QMargins WindowFrameMargins(const QWidget* window);

// The window's outer rectangle; a widget that is no window: its geometry.
// A window placed and not put right by its frame yet (a busy window manager
// shows it late): the rectangle it was placed at.
QRect OuterGeometry(const QWidget* window);

// Places the window by its outer rectangle. While the frame is not known yet,
// the window takes its place again when the frame becomes known (unless it
// is maximised, full screen or placed anew meanwhile).
void SetOuterGeometry(QWidget* window, const QRect& outer);
// Moves the window's outer top-left corner there, its size kept.
void SetOuterPosition(QWidget* window, const QPoint& topLeft);
// Puts the window in the middle of that area, frame included, its size
// kept; while its frame is not known yet, it is centred again by it.
void CentreWindow(QWidget* window, const QRect& area);
// Gives the window that inside width, height or both, its outer top-left
// corner kept; the inside keeps that size once the frame is known.
void SetInsideSize(QWidget* window, const QSize& size, Qt::Orientations which = Qt::Horizontal | Qt::Vertical);

// Gives the window that outer width, height or both, its outer top-left
// corner kept; a size of the other direction still waiting for the frame
// keeps its kind (inside or outer).
void SetOuterSize(QWidget* window, const QSize& size, Qt::Orientations which);

// Whether the user may resize the window (its frame's edges, the window
// manager's keys). A window he may not keeps its inside at the size the
// program gives it: on X11 the window manager is told so as equal least and
// largest sizes. Maximized or full screen, the window manager sizes it.
void SetUserResizable(QWidget* window, bool resizable);
bool UserResizable(const QWidget* window);
// The window's flags were set anew, which has Qt place a hidden window by
// its frame's corner: a window still to take the place asked for takes it
// by its inside again.
void WindowFlagsChanged(QWidget* window);
// The window's state changed: a window of fixed size is held at its inside
// size of the normal state again, or let go while maximized; back in its
// normal state, a window shown maximized or minimized takes the place it
// was asked to take.
void WindowStateChanged(QWidget* window);

} // namespace plat
