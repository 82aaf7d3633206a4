#pragma once
// The user's mouse and keys on the program's windows, sent through the X
// server (xdotool) as a user's are, and what the screen held when a test
// failed: the window's place and frame, the active window, and a picture of
// the screen kept beside the test's log.

#include "DesktopTestUtil.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace desktoptest {

// A point of a widget on the screen: where the X server has the inside of
// its window, and the widget's place in it.
inline std::optional<QPoint> onScreen(QWidget* Widget, QPoint At)
{
    QWidget* window = Widget->window();
    const std::optional<QRect> inside = clientOnDesktop(*window);
    if (!inside)
        return std::nullopt;
    return inside->topLeft() + Widget->mapTo(window, At);
}

// The user clicks the left button at that point of the screen. (Moved there
// with --sync, xdotool waits for a motion that never comes when the pointer
// is already there.)
inline void clickAt(QPoint At)
{
    const QString where = run(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    const bool there = where.contains(QStringLiteral("X=%1\n").arg(At.x())) &&
                       where.contains(QStringLiteral("Y=%1\n").arg(At.y()));
    QStringList args;
    if (!there)
        args << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(At.x())
             << QString::number(At.y());
    run(QStringLiteral("xdotool"), args << QStringLiteral("click") << QStringLiteral("1"));
}

// The user brings the widget's window up and clicks the widget (its middle,
// or that point of it) with the left button.
inline bool clickOn(QWidget* Widget, std::optional<QPoint> At = std::nullopt)
{
    QWidget* window = Widget->window();
    run(QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), xId(*window)});
    const std::optional<QPoint> p = onScreen(Widget, At.value_or(Widget->rect().center()));
    if (!p)
        return false;
    clickAt(*p);
    return true;
}

// The user presses keys ("ctrl+p", "Return") in that window.
inline void pressKeys(QWidget& Window, const QString& Keys)
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), xId(Window)});
    run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                                               QStringLiteral("--delay"), QStringLiteral("30")} +
                                       Keys.split(u' ', Qt::SkipEmptyParts));
}

inline void typeText(const QString& Text)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), Text});
}

inline QString rectText(const std::optional<QRect>& R)
{
    if (!R)
        return QStringLiteral("(none)");
    return QStringLiteral("%1,%2 %3x%4").arg(R->x()).arg(R->y()).arg(R->width()).arg(R->height());
}

// What the screen holds of a window, for a failing test's message: its
// outer rectangle and inside as the X server has them, its frame, the
// active window, and a picture of the whole screen saved in the test's
// working folder (beside its log) under Name.
inline std::string screenHeld(const XWindow& Window, const QString& Name)
{
    const QString extents =
        run(QStringLiteral("xprop"), Window + QStringList{QStringLiteral("_NET_FRAME_EXTENTS"), QStringLiteral("_NET_WM_STATE"),
                                                  QStringLiteral("WM_NORMAL_HINTS")})
            .simplified();
    const QString active =
        run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")}).trimmed();
    QString file = Name;
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    const QString picture = QDir::current().absoluteFilePath(file + QStringLiteral(".png"));
    const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(picture);
    return QStringLiteral("\n  outer %1, inside %2; %3\n  active window: %4\n  screen: %5")
        .arg(rectText(outerOnDesktop(Window)), rectText(clientOnDesktop(Window)), extents, active,
             saved ? picture : QStringLiteral("(not saved)"))
        .toStdString();
}
inline std::string screenHeld(const QWidget& Window, const QString& Name) { return screenHeld(xWindow(Window), Name); }

} // namespace desktoptest
