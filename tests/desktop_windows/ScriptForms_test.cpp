// Forms a script shows, on a desktop with a window manager: the script
// runner (zsrun) runs a script that shows one form and then another one
// modally. Position puts each in the middle of the screen, frame included,
// as the X server has them; Alt+F4 on the modal one ends it with mrCancel,
// and freeing it hands its OnDestroy the form itself.

#include "DesktopTestUtil.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace desktoptest;

namespace {

const char kScript[] = R"(var a, b: TForm;

procedure Activated(Sender: TObject);
begin
  Print('active');
end;

procedure Destroyed(Sender: TObject);
begin
  Print('destroyed ' + Sender.ClassName + ' ' + VarToStr(Sender is TForm));
end;

begin
  a := TForm.Create(nil);
  a.Caption := 'Desktop centre';
  a.SetBounds(0, 0, 400, 300);
  a.Position := poDesktopCenter;
  a.Show;
  b := TForm.Create(nil);
  b.Caption := 'Screen centre';
  b.SetBounds(0, 0, 300, 200);
  b.Position := poScreenCenter;
  b.OnActivate := 'Activated';
  b.OnDestroy := 'Destroyed';
  Print(b.ShowModal);
  b.Free;
  a.Free;
end.
)";

// The outer rectangle of that size in the middle of the area.
QRect centred(const QRect& Area, const QSize& Size)
{
    return QRect(QPoint(Area.x() + (Area.width() - Size.width()) / 2, Area.y() + (Area.height() - Size.height()) / 2),
                 Size);
}

} // namespace

TEST(ScriptForms, PositionCentresTheFormsAScriptShowsAndAltF4EndsTheModalOne)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("forms.pas"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kScript);
    }
    QProcess zsrun;
    zsrun.start(QStringLiteral(SORVAMET_BIN_DIR "/zsrun"),
                {QStringLiteral("PascalScript"), file, QStringLiteral("modal:user")});
    ASSERT_TRUE(zsrun.waitForStarted());
    QString out;
    // The modal form has the keyboard: both are on the screen.
    const bool active = QTest::qWaitFor(
        [&] {
            out += QString::fromUtf8(zsrun.readAllStandardOutput());
            return out.contains(QStringLiteral("active")) || zsrun.state() == QProcess::NotRunning;
        },
        60000);
    ASSERT_TRUE(active && out == QStringLiteral("active\n"))
        << out.toStdString() << zsrun.readAllStandardError().toStdString();

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* title;
        QSize size;
    } forms[] = {{"Desktop centre", QSize(400, 300)}, {"Screen centre", QSize(300, 200)}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.title);
        const XWindow window{QStringLiteral("-name"), QString::fromLatin1(form.title)};
        const QRect expected = centred(screen, form.size);
        const QRect placed = settledOuter(window, expected).value_or(QRect());
        EXPECT_EQ(placed, expected) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                    << placed.height();
    }

    // The window manager's close on the modal form.
    const QString id = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"),
                                                       QStringLiteral("^Screen centre$")})
                           .section(u'\n', 0, 0);
    ASSERT_FALSE(id.isEmpty());
    run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+F4")});
    ASSERT_TRUE(zsrun.waitForFinished(-1));
    out += QString::fromUtf8(zsrun.readAllStandardOutput());
    EXPECT_EQ(zsrun.exitCode(), 0) << zsrun.readAllStandardError().toStdString();
    // The window manager may hand the keyboard back and forth meanwhile.
    out.remove(QStringLiteral("active\n"));
    EXPECT_EQ(out, QStringLiteral("2\ndestroyed TForm True\n"));
}
