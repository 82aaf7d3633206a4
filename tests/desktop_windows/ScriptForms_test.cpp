// Forms a script shows, on a desktop with a window manager: the script
// runner (zsrun) runs a script that shows one form and then another one
// modally. Position puts each in the middle of the screen, frame included,
// as the X server has them; Alt+F4 on the modal one ends it with mrCancel,
// and freeing it hands its OnDestroy the form itself. The user's clicks
// and keys reach the controls the script puts on its form.

#include "ScriptRun.h"
#include "StdCtrls.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>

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
    ScriptRun script(kScript);
    QProcess& zsrun = script.zsrun;
    QString& out = script.out;
    ASSERT_TRUE(zsrun.waitForStarted());
    // The modal form has the keyboard: both are on the screen.
    const bool active = script.waitFor(QRegularExpression(QStringLiteral("active")));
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
    const QString id = ScriptRun::windowId(QStringLiteral("Screen centre"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(script.closeWithAltF4(id));
    EXPECT_EQ(zsrun.exitCode(), 0) << zsrun.readAllStandardError().toStdString();
    // The window manager may hand the keyboard back and forth meanwhile.
    out.remove(QStringLiteral("active\n"));
    EXPECT_EQ(out, QStringLiteral("2\ndestroyed TForm True\n"));
}

namespace {

// A form shown and one shown modally, each 400 x 200 by SetBounds, whose
// OnShow prints what the form reads of its size: Width, Height,
// ClientWidth, ClientHeight. The first is the first window of the run.
const char kInsideScript[] = R"(var a, b: TForm;

function Sizes(F: TForm): String;
begin
  Result := IntToStr(F.Width) + ',' + IntToStr(F.Height) + ',' + IntToStr(F.ClientWidth) + ',' +
    IntToStr(F.ClientHeight);
end;

procedure ShowA(Sender: TObject);
begin
  Print('a ' + Sizes(a));
end;

procedure ShowB(Sender: TObject);
begin
  Print('b ' + Sizes(b));
end;

procedure Activated(Sender: TObject);
begin
  Print('active');
end;

begin
  a := TForm.Create(nil);
  a.Caption := 'Inside shown';
  a.SetBounds(100, 80, 400, 200);
  a.OnShow := 'ShowA';
  a.Show;
  b := TForm.Create(nil);
  b.Caption := 'Inside modal';
  b.SetBounds(0, 0, 400, 200);
  b.Position := poScreenCenter;
  b.OnShow := 'ShowB';
  b.OnActivate := 'Activated';
  Print(b.ShowModal);
  b.Free;
  a.Free;
end.
)";

} // namespace

// The OnShow handlers of a script's forms read the inside the window has
// on the desktop, for the first window of the run as for a modal one, and
// the outer size the script gave them.
TEST(ScriptForms, OnShowReadsTheInsideOfTheFormsWindow)
{
    ScriptRun script(kInsideScript);
    ASSERT_TRUE(script.zsrun.waitForStarted());
    ASSERT_TRUE(script.waitFor(QRegularExpression(QStringLiteral("active"))))
        << script.out.toStdString() << script.zsrun.readAllStandardError().toStdString();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* title;
        const char* printed;
        QRect outer;
    } forms[] = {{"Inside shown", "a", QRect(100, 80, 400, 200)}, {"Inside modal", "b", centred(screen, QSize(400, 200))}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.title);
        const XWindow window{QStringLiteral("-name"), QString::fromLatin1(form.title)};
        const std::optional<QRect> outer = settledOuter(window, form.outer);
        const std::optional<QRect> inside = clientOnDesktop(window);
        ASSERT_TRUE(outer && inside);
        EXPECT_EQ(*outer, form.outer) << outer->x() << "," << outer->y() << " " << outer->width() << "x"
                                      << outer->height();
        const QString line = QStringLiteral("%1 %2,%3,%4,%5\n")
                                 .arg(QLatin1String(form.printed))
                                 .arg(form.outer.width())
                                 .arg(form.outer.height())
                                 .arg(inside->width())
                                 .arg(inside->height());
        EXPECT_TRUE(script.out.contains(line)) << "wanted " << line.toStdString() << "printed " << script.out.toStdString();
    }
    const QString id = ScriptRun::windowId(QStringLiteral("Inside modal"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(script.closeWithAltF4(id));
    EXPECT_EQ(script.zsrun.exitCode(), 0) << script.zsrun.readAllStandardError().toStdString();
}

namespace {

// Two forms of 400 x 200 centred on the screen whose OnShow handlers give
// them an inside of 600 x 300: one shown, the other shown modally.
const char kGrowingScript[] = R"(var a, b: TForm;

procedure GrowA(Sender: TObject);
begin
  a.ClientWidth := 600;
  a.ClientHeight := 300;
end;

procedure GrowB(Sender: TObject);
begin
  b.ClientWidth := 600;
  b.ClientHeight := 300;
end;

procedure Activated(Sender: TObject);
begin
  Print('active');
end;

begin
  a := TForm.Create(nil);
  a.Caption := 'Grown shown';
  a.SetBounds(0, 0, 400, 200);
  a.Position := poScreenCenter;
  a.OnShow := 'GrowA';
  a.Show;
  b := TForm.Create(nil);
  b.Caption := 'Grown modal';
  b.SetBounds(0, 0, 400, 200);
  b.Position := poScreenCenter;
  b.OnShow := 'GrowB';
  b.OnActivate := 'Activated';
  Print(b.ShowModal);
  b.Free;
  a.Free;
end.
)";

} // namespace

// A form centred on the screen that its OnShow handler sizes stands in the
// middle at the size it shows with, shown or shown modally.
TEST(ScriptForms, AFormSizedAsItShowsStandsCentred)
{
    ScriptRun script(kGrowingScript);
    ASSERT_TRUE(script.zsrun.waitForStarted());
    ASSERT_TRUE(script.waitFor(QRegularExpression(QStringLiteral("active"))))
        << script.out.toStdString() << script.zsrun.readAllStandardError().toStdString();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const char* title : {"Grown shown", "Grown modal"}) {
        SCOPED_TRACE(title);
        const XWindow window{QStringLiteral("-name"), QString::fromLatin1(title)};
        const std::optional<QRect> placed = settledOuter(window);
        const std::optional<QRect> inside = clientOnDesktop(window);
        ASSERT_TRUE(placed && inside);
        EXPECT_EQ(inside->size(), QSize(600, 300));
        EXPECT_EQ(*placed, centred(screen, placed->size()))
            << placed->x() << "," << placed->y() << " " << placed->width() << "x" << placed->height();
    }
    const QString id = ScriptRun::windowId(QStringLiteral("Grown modal"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(script.closeWithAltF4(id));
    EXPECT_EQ(script.zsrun.exitCode(), 0) << script.zsrun.readAllStandardError().toStdString();
}

namespace {

const char kCappedScript[] = R"(var f: TForm;

procedure CanResize(Sender: TObject; var NewWidth, NewHeight: Integer; var Resize: Boolean);
begin
  Print('asked ' + IntToStr(NewWidth));
  if NewWidth > 500 then
    NewWidth := 500;
end;

procedure Activated(Sender: TObject);
begin
  Print('active');
end;

begin
  f := TForm.Create(nil);
  f.Caption := 'Capped width';
  f.SetBounds(0, 0, 400, 300);
  f.Position := poScreenCenter;
  f.OnCanResize := 'CanResize';
  f.OnActivate := 'Activated';
  f.Width := 900;
  Print('set ' + IntToStr(f.Width));
  f.ShowModal;
  Print('closed ' + IntToStr(f.Width));
  f.Free;
end.
)";

} // namespace

// A form whose OnCanResize caps its width at 500: the user's resizing with
// the window manager to 800 asks the handler too, and the window ends 500
// wide, frame included, as it does when the script sets a larger width.
TEST(ScriptForms, OnCanResizeHoldsWhenTheUserResizesTheWindow)
{
    ScriptRun script(kCappedScript);
    ASSERT_TRUE(script.zsrun.waitForStarted());
    ASSERT_TRUE(script.waitFor(QRegularExpression(QStringLiteral("active")))) << script.out.toStdString();
    ASSERT_TRUE(script.out.startsWith(QStringLiteral("asked 900\nset 500\n"))) << script.out.toStdString();
    const XWindow window{QStringLiteral("-name"), QStringLiteral("Capped width")};
    ASSERT_EQ(settledOuter(window).value_or(QRect()).width(), 500);

    // The window manager makes the inside 800 wide.
    const QString id = ScriptRun::windowId(QStringLiteral("Capped width"));
    ASSERT_FALSE(id.isEmpty());
    script.out.clear();
    run(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), id, QStringLiteral("800"), QStringLiteral("300")});
    EXPECT_TRUE(script.waitFor(QRegularExpression(QStringLiteral("asked (8\\d\\d|9\\d\\d)\n"))))
        << "the handler was not asked for the user's size: " << script.out.toStdString();
    std::optional<QRect> outer;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            outer = outerOnDesktop(window);
            return outer && outer->width() == 500;
        },
        test::kStateTimeoutMs))
        << "the window stays " << (outer ? outer->width() : -1) << " wide";

    ASSERT_TRUE(script.closeWithAltF4(id));
    EXPECT_EQ(script.zsrun.exitCode(), 0) << script.zsrun.readAllStandardError().toStdString();
    EXPECT_TRUE(script.out.endsWith(QStringLiteral("closed 500\n"))) << script.out.toStdString();
}

namespace {

const char kListScript[] = R"(var f: TForm; l: TListBox; b: TButton;

procedure Activated(Sender: TObject);
begin
  Print('active');
end;

procedure Down(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  Print('down ' + IntToStr(X) + ',' + IntToStr(Y) + ' ' + IntToStr(l.ItemIndex));
end;

procedure Clicked(Sender: TObject);
begin
  Print('click ' + IntToStr(l.ItemIndex));
end;

procedure Done(Sender: TObject);
begin
  Print('done');
end;

begin
  f := TForm.Create(nil);
  f.Caption := 'List to click';
  f.SetBounds(0, 0, 300, 200);
  f.Position := poScreenCenter;
  f.OnActivate := 'Activated';
  l := TListBox.Create(f);
  l.Parent := f;
  l.SetBounds(10, 10, 150, 100);
  l.Items.Add('alfa');
  l.Items.Add('beta');
  l.Items.Add('gama');
  l.OnMouseDown := 'Down';
  l.OnClick := 'Clicked';
  b := TButton.Create(f);
  b.Parent := f;
  b.Left := 180;
  b.Top := 10;
  b.Caption := 'OK';
  b.ModalResult := mrOk;
  b.OnClick := 'Done';
  Print(f.ShowModal);
  f.Free;
end.
)";

// Where the list box of the script shows its second item, in the list:
// a list box made as the script makes it, measured here.
QPoint secondItemOfTheScriptsList()
{
    plat::TForm form(nullptr);
    auto* list = new plat::TListBox(&form);
    list->SetParent(&form);
    list->SetBounds(10, 10, 150, 100);
    list->Items()->SetText(QStringLiteral("alfa\r\nbeta\r\ngama"));
    auto* view = static_cast<QListWidget*>(list->Widget());
    view->ensurePolished();
    const int row = view->sizeHintForRow(0);
    return {list->Width() / 2, view->contentsRect().top() + row + row / 2};
}

} // namespace

// A click of the user's on the second item of a script's list box selects
// it and runs the list's own handlers, with the point in the list and the
// item picked, OnMouseDown too; the button the script made without a size
// shows at the platform's size and its click ends the form with its modal
// result.
TEST(ScriptForms, TheUsersClickOnAListItemRunsTheListsHandlers)
{
    ScriptRun script(kListScript);
    const QString id = script.activeForm(QStringLiteral("List to click"));
    ASSERT_FALSE(id.isEmpty()) << script.out.toStdString() << script.zsrun.readAllStandardError().toStdString();

    const QPoint onBeta = secondItemOfTheScriptsList();
    script.out.clear();
    clickAt(id, QPoint(10, 10) + onBeta);
    // The list has picked the item by the time the press reaches the script.
    const QString expected = QStringLiteral("down %1,%2 1\nclick 1\n").arg(onBeta.x()).arg(onBeta.y());
    EXPECT_TRUE(script.waitFor(QRegularExpression(QStringLiteral("click \\d+\n"))));
    script.out.remove(QStringLiteral("active\n"));
    EXPECT_EQ(script.out.toStdString(), expected.toStdString());

    // The middle of a button 75 x 25 at 180, 10.
    script.out.clear();
    clickAt(id, QPoint(180 + 37, 10 + 12));
    ASSERT_TRUE(script.zsrun.waitForFinished(test::kStateTimeoutMs)) << script.out.toStdString();
    script.read();
    script.out.remove(QStringLiteral("active\n"));
    EXPECT_EQ(script.out.toStdString(), "done\n1\n");
    EXPECT_EQ(script.zsrun.exitCode(), 0) << script.zsrun.readAllStandardError().toStdString();
}

namespace {

const char kComboScript[] = R"(var f: TForm; c: TComboBox; e: TEdit;

procedure Activated(Sender: TObject);
begin
  Print('active');
end;

procedure Down(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  if Key = VK_UP then Key := 0;
end;

procedure Dropped(Sender: TObject);
begin
  Print('dropdown');
end;

procedure Closed(Sender: TObject);
begin
  Print('closeup');
end;

procedure Changed(Sender: TObject);
begin
  Print('change ' + IntToStr(c.ItemIndex));
end;

procedure Clicked(Sender: TObject);
begin
  Print('click ' + IntToStr(c.ItemIndex));
end;

procedure Exited(Sender: TObject);
begin
  Print('exit');
end;

procedure EditEntered(Sender: TObject);
begin
  f.ModalResult := mrOk;
end;

begin
  f := TForm.Create(nil);
  f.Caption := 'Combo to pick';
  f.SetBounds(0, 0, 300, 200);
  f.Position := poScreenCenter;
  f.OnActivate := 'Activated';
  c := TComboBox.Create(f);
  c.Parent := f;
  c.SetBounds(10, 10, 150, 21);
  c.Style := csDropDownList;
  c.Items.Add('one');
  c.Items.Add('two');
  c.Items.Add('three');
  c.ItemIndex := 0;
  c.OnKeyDown := 'Down';
  c.OnDropDown := 'Dropped';
  c.OnCloseUp := 'Closed';
  c.OnChange := 'Changed';
  c.OnClick := 'Clicked';
  c.OnExit := 'Exited';
  e := TEdit.Create(f);
  e.Parent := f;
  e.SetBounds(10, 50, 150, 21);
  e.OnEnter := 'EditEntered';
  Print(f.ShowModal);
  f.Free;
end.
)";

} // namespace

// The user's keys on a script's combo box on a desktop: Alt+Down drops its
// list down without taking the box's focus, the keys typed into the list
// are the box's (its OnKeyDown swallows VK_UP), Return picks the entry (a
// change and a click; the script's own ItemIndex was neither) and Tab is
// the box's one exit.
TEST(ScriptForms, TheUsersKeysPickAComboEntryAndTheBoxKeepsItsFocus)
{
    ScriptRun script(kComboScript);
    const QString id = script.activeForm(QStringLiteral("Combo to pick"));
    ASSERT_FALSE(id.isEmpty()) << script.out.toStdString() << script.zsrun.readAllStandardError().toStdString();

    keys({QStringLiteral("alt+Down")});
    ASSERT_TRUE(script.waitFor(QRegularExpression(QStringLiteral("dropdown\n")))) << script.out.toStdString();
    keys({QStringLiteral("Down"), QStringLiteral("Up"), QStringLiteral("Return")});
    ASSERT_TRUE(script.waitFor(QRegularExpression(QStringLiteral("click \\d+\n")))) << script.out.toStdString();
    keys({QStringLiteral("Tab")});
    ASSERT_TRUE(script.zsrun.waitForFinished(test::kStateTimeoutMs)) << script.out.toStdString();
    script.read();
    script.out.remove(QStringLiteral("active\n"));
    EXPECT_EQ(script.out.toStdString(), "dropdown\ncloseup\nchange 1\nclick 1\nexit\n1\n");
    EXPECT_EQ(script.zsrun.exitCode(), 0) << script.zsrun.readAllStandardError().toStdString();
}
