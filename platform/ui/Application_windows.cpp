// The application's windows: kept apart from the application object, so
// that a program without windows (a script runner) links no window code.

#include "Application.h"

#include <QApplication>
#include <QWidget>

namespace plat {

void TApplication::Minimize()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->showMinimized();
}

void TApplication::Restore()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isMinimized())
            w->showNormal();
}

} // namespace plat
