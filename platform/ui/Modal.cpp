#include "Modal.h"

#include "Services.h"
#include "WindowActivation.h"
#include "WindowFrame.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWindow>

namespace plat {

namespace {
ModalRunner& modalRunner()
{
    static ModalRunner runner;
    return runner;
}

// Whether window is modal itself or one of the modal window's own windows
// (a floating tool window of the designer, a window shown as belonging to it
// such as a script run's preview): a modal window blocks the rest.
bool usableBeside(QWidget* window, QWidget* modal)
{
    for (QWidget* w = window; w; w = w->parentWidget())
        if (w == modal)
            return true;
    const QWindow* modalWindow = modal->windowHandle();
    for (const QWindow* w = window->window()->windowHandle(); w && modalWindow; w = w->transientParent())
        if (w == modalWindow)
            return true;
    return false;
}

// The window the program last asked to be the active one, until Qt learns
// where the keyboard went: the window system answers later, and a window
// opened meanwhile (a script's message as its run goes on in the preview)
// belongs to the window the program made active, not to the one before.
QPointer<QWidget>& requestedActive()
{
    static QPointer<QWidget> window;
    return window;
}

void noteRequestedActive(QWidget* window)
{
    static QPointer<QGuiApplication> watched;
    if (qGuiApp && watched != qGuiApp) {
        watched = qGuiApp;
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp,
                         [] { requestedActive() = nullptr; });
    }
    // Where Qt has it already, no change of Qt's would end the request.
    requestedActive() = QApplication::activeWindow() == window ? nullptr : window;
}

// The program's active window: the one it asked for last, or Qt's.
QWidget* activeWindow()
{
    QWidget* requested = requestedActive().data();
    return requested && requested->isVisible() ? requested : QApplication::activeWindow();
}

QWidget* openerOf(QWidget& window)
{
    QWidget* opener = window.parentWidget() ? window.parentWidget()->window() : ActiveOpener();
    if (!opener || opener == &window || opener->window() == &window)
        return nullptr;
    return opener->window();
}

// The opener of a dialog gets the focus back when the dialog is gone.
class FocusReturn {
public:
    explicit FocusReturn(QWidget& dialog) : m_opener(openerOf(dialog)) {}
    ~FocusReturn() { ReturnFocusTo(m_opener.data()); }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> m_opener;
};

} // namespace

ModalRunner SetModalRunner(ModalRunner runner)
{
    ModalRunner previous = std::move(modalRunner());
    modalRunner() = std::move(runner);
    return previous;
}

void ReturnFocusTo(QWidget* opener)
{
    if (!opener || !opener->isVisible() || QApplication::activeWindow() == opener)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && !usableBeside(opener, modal))
        return;
    ActivateWindow(opener);
}

void ActivateWindow(QWidget* window)
{
    if (!window || !window->isVisible())
        return;
    window = window->window();
    noteRequestedActive(window);
    QWindow* native = window->windowHandle();
    if (!native) {
        window->activateWindow();
        return;
    }
    // Asked even when Qt counts the window as having the keyboard: Qt learns
    // of the window manager's moves only later, and one may be under way.
    if (!AskX11ToActivate(native))
        native->requestActivate();
}

void BringToFront(QWidget* window)
{
    if (!window || !window->isVisible())
        return;
    window->window()->raise();
    ActivateWindow(window);
}

QWidget* ActiveOpener()
{
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* active = activeWindow();
    if (active && (!modal || usableBeside(active, modal)))
        return active;
    if (modal)
        return modal;
    return HasServices() ? Services().MainWindow() : nullptr;
}

void SetStaysOnTop(QWidget& window, bool onTop)
{
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const Qt::WindowFlags flags = window.windowFlags().setFlag(Qt::WindowStaysOnTopHint, onTop);
    if (QWindow* native = window.windowHandle()) {
        // A window made already (a maximized one is, a shown one too) keeps
        // its native window: setting the flag on the widget would make a new
        // one, hidden.
        window.overrideWindowFlags(flags);
        native->setFlags(flags);
    } else {
        window.setWindowFlags(flags);
        WindowFlagsChanged(&window);
    }
}

void PlaceAboveOpener(QWidget& window)
{
    QWidget* opener = openerOf(window);
    if (!opener)
        return;
    if (opener->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        SetStaysOnTop(window, true);
    if (window.parentWidget())
        return;
    // The native windows exist from here on; the window manager keeps a
    // transient window above the one it belongs to.
    window.winId();
    QWindow* native = window.windowHandle();
    if (native && opener->winId() && opener->windowHandle())
        native->setTransientParent(opener->windowHandle());
}

// The services' windows are kept here, with the windows they look at, so
// that the services link no window code.
void UiServices::SetMainWindow(QWidget* window) { m_mainWindow = window; }

QWidget* UiServices::MainWindow() const { return m_mainWindow.data(); }

QWidget* UiServices::DialogParent() const { return ActiveOpener(); }

int RunModalDialog(QDialog& dialog)
{
    const FocusReturn focusBack(dialog);
    PlaceAboveOpener(dialog);
    return dialog.exec();
}

int ExecModal(QDialog& dialog)
{
    if (!modalRunner())
        return RunModalDialog(dialog);
    const FocusReturn focusBack(dialog);
    PlaceAboveOpener(dialog);
    return modalRunner()(dialog);
}

} // namespace plat
