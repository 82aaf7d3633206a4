#pragma once
// The desktop tests drive the program's real windows on an X server with a
// window manager (tests/tools/desktop-run.sh), as a user does: real clicks
// and keys through xdotool, and what the window manager says of its windows
// (the stacking order and the active window, read with xprop). Without a
// window manager (NO_WINDOW_MANAGER=1) the X server's input focus stands
// for the active window.

#include <QApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace desktop {

// Whether a window manager runs on the display.
bool HasWindowManager();
// The client windows in the window manager's stacking order, bottom first.
QList<WId> Stacking();
// The window the window manager made active; without one, the window that
// has the X server's input focus.
WId ActiveXWindow();
// The X window of a top-level widget (its native window, which Qt may have
// made anew since the widget last said).
WId XId(QWidget* window);
// A window's title as the X server has it, for messages.
QString XTitle(WId id);
// The stacking order with titles, top last, for messages.
QString DescribeStacking();

// Real input through xdotool: keys ("ctrl+p"; "ctrl+a BackSpace" presses
// them in turn), typing, a click at the middle of a widget or at a point of
// it.
void Key(const QString& keys);
void Type(const QString& text);
void Click(QWidget* widget);
void Click(QWidget* widget, QPoint at);
// The right button, as for a context menu.
void RightClick(QWidget* widget, QPoint at);

// The visible top-level widget with that object name (the last shown when
// several), or null.
QWidget* TopLevel(const QString& objectName);
// The visible top-level widget of class T, or null.
template <class T>
T* TopLevelOf()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// A user who works through steps one after another. Each step is polled
// from a timer until it is done, so the steps go on while the windows the
// earlier ones opened run their own modal loops. A step not done within its
// time fails the run: the failure names it, and every modal window still
// open is closed so that the test ends.
class User {
public:
    // A step polled until it returns true.
    void Until(const QString& what, std::function<bool()> done, int timeoutMs = 15000);
    // A step done once; it may open a modal window (it runs from a timer of
    // its own, so the user goes on meanwhile).
    void Do(const QString& what, std::function<void()> action);
    // Waits this long (the window manager or the program catching up).
    void Pause(int ms);

    // Runs the steps; false when one failed (Failure() says which).
    bool Run(int timeoutMs = 300000);
    const QString& Failure() const { return m_failure; }

private:
    struct Step {
        QString what;
        std::function<bool()> done;
        int timeoutMs;
    };
    void poll();
    void closeEverything();
    std::vector<Step> m_steps;
    size_t m_next = 0;
    qint64 m_stepStarted = -1;
    QString m_failure;
    bool m_busy = false;
};

// A window the program opened from another one is shown above it and above
// every other window (the window manager's stacking order), and is the
// active window for the window manager (the X server's focus without one)
// and for Qt.
bool IsOnTopAndActive(QWidget* window, QWidget* opener);
// The opener is the active window again, for the window manager (or the X
// server) and for Qt, with no popup open.
bool HasFocusBack(QWidget* opener);

} // namespace desktop
