#pragma once
// What the X server and the window manager say of a window, read with the X
// tools rather than through Qt: the client window's absolute place and size
// (xwininfo) and the frame the window manager drew round it
// (_NET_FRAME_EXTENTS, left, right, top, bottom).

#include "../EventWait.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>

namespace desktoptest {

inline QString run(const QString& Program, const QStringList& Args)
{
    QProcess p;
    p.start(Program, Args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int field(const QString& Text, const char* Label)
{
    const QRegularExpression re(QRegularExpression::escape(QString::fromLatin1(Label)) + QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch m = re.match(Text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A window for the X tools: {"-id", ID} or, for another program's window,
// {"-name", TITLE}.
using XWindow = QStringList;
// The X window the widget's window has now. (Qt's xcb platform makes a new
// one as it shows a window whose stays-on-top flag changed; the widget's
// own winId() still names the old one.)
inline QString xId(const QWidget& Window)
{
    const QWindow* native = Window.window()->windowHandle();
    return QString::number(native ? native->winId() : Window.winId());
}
inline XWindow xWindow(const QWidget& Window) { return {QStringLiteral("-id"), xId(Window)}; }

// The inside of the window as the X server has it.
inline std::optional<QRect> clientOnDesktop(const XWindow& Window)
{
    const QString info = run(QStringLiteral("xwininfo"), Window);
    if (info.isEmpty())
        return std::nullopt;
    return QRect(field(info, "Absolute upper-left X"), field(info, "Absolute upper-left Y"), field(info, "Width"),
                 field(info, "Height"));
}
inline std::optional<QRect> clientOnDesktop(const QWidget& Window) { return clientOnDesktop(xWindow(Window)); }

// The outer rectangle, frame included; none until the window manager framed it.
inline std::optional<QRect> outerOnDesktop(const XWindow& Window)
{
    const std::optional<QRect> client = clientOnDesktop(Window);
    const QString extents = run(QStringLiteral("xprop"), Window + QStringList{QStringLiteral("_NET_FRAME_EXTENTS")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)")).match(extents);
    if (!client || !m.hasMatch())
        return std::nullopt;
    const int left = m.captured(1).toInt(), right = m.captured(2).toInt();
    const int top = m.captured(3).toInt(), bottom = m.captured(4).toInt();
    if (left + right + top + bottom == 0)
        return std::nullopt;
    return client->adjusted(-left, -top, right, bottom);
}
inline std::optional<QRect> outerOnDesktop(const QWidget& Window) { return outerOnDesktop(xWindow(Window)); }

// The outer rectangle once the window has been framed and has stopped
// moving (or has become Expected). A window that is to become Expected may
// rest a while where the window manager first put it on a busy machine:
// only a rest of seconds counts then.
inline std::optional<QRect> settledOuter(const XWindow& Window, std::optional<QRect> Expected = std::nullopt)
{
    std::optional<QRect> last;
    int steady = 0;
    QElapsedTimer since;
    since.start();
    const bool settled = QTest::qWaitFor(
        [&] {
            const std::optional<QRect> now = outerOnDesktop(Window);
            steady = now && now == last ? steady + 1 : 0;
            if (now != last)
                since.restart();
            last = now;
            if (Expected)
                return now == Expected || (steady >= 5 && since.elapsed() >= 3000);
            return steady >= 5;
        },
        test::kStateTimeoutMs);
    EXPECT_TRUE(settled) << "the window kept moving";
    return last;
}
inline std::optional<QRect> settledOuter(const QWidget& Window, std::optional<QRect> Expected = std::nullopt)
{
    return settledOuter(xWindow(Window), Expected);
}

// The installed font families as fontconfig lists them (the first name of
// each), with the scalable fonts of extra folders the program adds for
// itself (fontconfig's configuration turns bitmap fonts away).
inline QSet<QString> installedFamilies(const QStringList& ExtraFolders)
{
    QSet<QString> out;
    const auto add = [&out](const QString& Name) {
        const QString first = Name.section(u',', 0, 0).trimmed();
        if (!first.isEmpty())
            out << first.toCaseFolded();
    };
    for (const QString& line : run(QStringLiteral("fc-list"), {QStringLiteral(":"), QStringLiteral("family")})
                                   .split(u'\n', Qt::SkipEmptyParts))
        add(line);
    for (const QString& folder : ExtraFolders)
        for (const QString& line :
             run(QStringLiteral("fc-scan"), {QStringLiteral("--format"), QStringLiteral("%{scalable}|%{family}\\n"), folder})
                 .split(u'\n', Qt::SkipEmptyParts))
            if (line.startsWith(QLatin1String("True|")))
                add(line.section(u'|', 1));
    return out;
}

} // namespace desktoptest
