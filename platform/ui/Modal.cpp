#include "Modal.h"

#include <QApplication>
#include <QDialog>
#include <QWindow>

namespace plat {

namespace {
ModalRunner& modalRunner()
{
    static ModalRunner runner;
    return runner;
}
} // namespace

ModalRunner SetModalRunner(ModalRunner runner)
{
    ModalRunner previous = std::move(modalRunner());
    modalRunner() = std::move(runner);
    return previous;
}

QWidget* ActiveOpener()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

void PlaceAboveOpener(QWidget& window)
{
    QWidget* opener = window.parentWidget() ? window.parentWidget()->window() : ActiveOpener();
    if (!opener || opener == &window || opener->window() == &window)
        return;
    opener = opener->window();
    if (opener->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
        !window.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (window.parentWidget())
        return;
    // The native windows exist from here on; the window manager keeps a
    // transient window above the one it belongs to.
    window.winId();
    QWindow* native = window.windowHandle();
    if (native && opener->winId() && opener->windowHandle())
        native->setTransientParent(opener->windowHandle());
}

int ExecModal(QDialog& dialog)
{
    PlaceAboveOpener(dialog);
    if (modalRunner())
        return modalRunner()(dialog);
    return dialog.exec();
}

} // namespace plat
