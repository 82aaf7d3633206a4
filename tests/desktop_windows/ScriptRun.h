#pragma once
// The script runner (zsrun) on a script of the test's, its forms left to
// the desktop's user, and the user's pointer and keys on them (xdotool).

#include "DesktopTestUtil.h"

#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace desktoptest {

// Out collects what the script (in that language) prints; the user works
// the first UserForms modal forms it shows.
struct ScriptRun {
    QTemporaryDir dir;
    QProcess zsrun;
    QString out;
    explicit ScriptRun(const char* Script, int UserForms = 1, const QString& Language = QStringLiteral("PascalScript"))
    {
        const QString file = dir.filePath(QStringLiteral("forms.pas"));
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(Script);
        f.close();
        QStringList args{Language, file};
        for (int i = 0; i < UserForms; ++i)
            args << QStringLiteral("modal:user");
        zsrun.start(QStringLiteral(SORVAMET_BIN_DIR "/zsrun"), args);
    }
    void read() { out += QString::fromUtf8(zsrun.readAllStandardOutput()); }
    // Until the output matches, or the runner has ended.
    bool waitFor(const QRegularExpression& Printed)
    {
        return QTest::qWaitFor(
                   [&] {
                       read();
                       return Printed.match(out).hasMatch() || zsrun.state() == QProcess::NotRunning;
                   },
                   test::kStateTimeoutMs) &&
               Printed.match(out).hasMatch();
    }
    // What has been printed since the last take, once it ends with Last.
    QString take(const QString& Last)
    {
        waitFor(QRegularExpression(QRegularExpression::escape(Last) + QStringLiteral("\\n$")));
        return std::exchange(out, QString());
    }
    // The form of that title once it is up, framed and active (a form whose
    // OnActivate prints "active"): its X window, none when it did not come.
    QString activeForm(const QString& Title)
    {
        if (!zsrun.waitForStarted() || !waitFor(QRegularExpression(QStringLiteral("active"))))
            return {};
        const QString id = windowId(Title);
        if (id.isEmpty() || !settledOuter(XWindow{QStringLiteral("-id"), id}))
            return {};
        run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        return id;
    }
    // The X window of the title.
    static QString windowId(const QString& Title)
    {
        return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), u'^' + Title + u'$'})
            .section(u'\n', 0, 0);
    }
    // The window manager's close on that window; the runner's end.
    bool closeWithAltF4(const QString& Id)
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), Id});
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+F4")});
        const bool ended = zsrun.waitForFinished(-1);
        read();
        return ended;
    }
};

// A click of that button where the pointer is.
inline void clickHere(int Button)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("click"), QString::number(Button)});
}

// The user's pointer on a window of the runner's, at a point of its inside,
// clicking that button of the mouse.
inline void clickAt(const QString& Id, QPoint At, int Button = 1)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), Id,
                                    QString::number(At.x()), QString::number(At.y())});
    clickHere(Button);
}

inline void keys(const QStringList& Keys)
{
    run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + Keys);
}

} // namespace desktoptest
