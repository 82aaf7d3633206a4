#pragma once
// The runner of modal windows: every modal form of the program and of the
// report library is shown through ExecModal. Tests replace the runner, so
// no test waits on a real modal window; the runner returns what the window
// would have (QDialog's result or the form's modal result).
//
// Every window the program opens belongs to the window it opens from, at
// any depth (list -> preview -> export dialog -> file dialog): it is shown
// above that window, also when that one stays on top of the others, and
// hands the focus back to it when it closes, with or without a window
// manager.

#include <functional>

class QDialog;
class QWidget;

namespace plat {

// The window a new window of the program opens from: the active window,
// unless a modal window blocks it (then the modal one), else the program's
// main window (UiServices::MainWindow); null when there is none.
QWidget* ActiveOpener();
// Keeps a window the program opens above the window it opens from, so that
// it is seen and takes the input: a window without a parent becomes
// transient for the opener, and any window stays on top when its opener
// does (the report list does). Called before the window shows.
void PlaceAboveOpener(QWidget& window);

// Puts a window into the layer of the windows that stay on top of the
// others, or takes it out of it, also while it is shown.
void SetStaysOnTop(QWidget& window, bool onTop);

// Makes the window that opened another one the active window again, once
// that one is gone, unless a modal window now blocks it. Without a window
// manager nobody else would: the keyboard focus would stay on no window and
// no shortcut would work until a click.
void ReturnFocusTo(QWidget* opener);

// Asks the window system to give a window (its top-level) the keyboard,
// also while a dialog the window opened has it, where Qt's own request may
// be ignored (WindowActivation.h says why).
void ActivateWindow(QWidget* window);

// Raises a window (its top-level) above the others and gives it the
// keyboard as ActivateWindow does.
void BringToFront(QWidget* window);

// The real modal loop: the dialog placed above its opener, run, and the
// opener made the active window again once it closed. The platform's own
// dialogs (message boxes, file, font, print and input dialogs) run here.
int RunModalDialog(QDialog& dialog);

// ExecModal places the dialog above its opener, then runs it through the
// installed runner, or through RunModalDialog when none is installed.
using ModalRunner = std::function<int(QDialog&)>;
// Installs a runner (an empty one restores the real modal loop); returns the previous one.
ModalRunner SetModalRunner(ModalRunner runner);
int ExecModal(QDialog& dialog);

// Installs a runner for a scope and puts the previous one back.
class ScopedModalRunner {
public:
    explicit ScopedModalRunner(ModalRunner runner) : m_previous(SetModalRunner(std::move(runner))) {}
    ~ScopedModalRunner() { SetModalRunner(std::move(m_previous)); }
    ScopedModalRunner(const ScopedModalRunner&) = delete;
    ScopedModalRunner& operator=(const ScopedModalRunner&) = delete;

private:
    ModalRunner m_previous;
};

} // namespace plat
