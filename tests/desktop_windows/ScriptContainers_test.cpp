// The user's mouse and keys on the controls of a script's form, on a
// desktop with a window manager: controls placed in a scroll box (a group
// box among them, and one beyond the view) show, take the clicks and
// scroll with it; the keys typed into an edit are the edit's, the form's
// too only with KeyPreview, and then first; each button of the mouse runs
// a control's OnMouseDown and OnMouseUp, a context menu comes after.

#include "ScriptRun.h"
#include "StdCtrls.h"

#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace desktoptest;

namespace {

const char kScrollBoxScript[] = R"(var f: TForm; sb: TScrollBox; b, gb, far: TButton; g: TGroupBox; gm: TMemo;

procedure Activated(Sender: TObject);
begin
  Print('active');
end;

procedure Down(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  Print('down ' + TComponent(Sender).Name + ' ' + IntToStr(X) + ' ' + IntToStr(Y));
end;

procedure Clicked(Sender: TObject);
begin
  Print('click ' + TComponent(Sender).Name);
end;

procedure Pressed(Sender: TObject; var Key: Char);
begin
  Print('press ' + TComponent(Sender).Name + ' ' + Key);
end;

procedure Handle(c: TWinControl; AName: String);
begin
  c.Name := AName;
  c.OnMouseDown := 'Down';
  c.OnClick := 'Clicked';
  c.OnKeyPress := 'Pressed';
end;

begin
  f := TForm.Create(nil);
  f.Caption := 'Scroll box';
  f.SetBounds(0, 0, 400, 300);
  f.Position := poScreenCenter;
  f.OnActivate := 'Activated';
  sb := TScrollBox.Create(f);
  sb.Parent := f;
  sb.SetBounds(20, 20, 250, 150);
  Handle(sb, 'sb');
  b := TButton.Create(f);
  b.Parent := sb;
  b.SetBounds(10, 10, 100, 30);
  Handle(b, 'b');
  g := TGroupBox.Create(f);
  g.Parent := sb;
  g.SetBounds(10, 50, 150, 120);
  Handle(g, 'g');
  gb := TButton.Create(f);
  gb.Parent := g;
  gb.Height := 30;
  gb.Align := alTop;
  Handle(gb, 'gb');
  gm := TMemo.Create(f);
  gm.Parent := g;
  gm.Align := alClient;
  Handle(gm, 'gm');
  far := TButton.Create(f);
  far.Parent := sb;
  far.SetBounds(10, 300, 100, 30);
  far.ModalResult := mrOk;
  Handle(far, 'far');
  Print(f.ShowModal);
  f.Free;
end.
)";

// The script's form made here as the script makes it, shown off the
// screen, with its scroll box scrolled to its end or not: where the
// user finds each control in the form's window.
struct ScrollBoxForm {
    plat::TForm form{nullptr};
    plat::TScrollBox* sb = new plat::TScrollBox(&form);
    plat::TButton* b = new plat::TButton(&form);
    plat::TGroupBox* g = new plat::TGroupBox(&form);
    plat::TButton* gb = new plat::TButton(&form);
    plat::TMemo* gm = new plat::TMemo(&form);
    plat::TButton* far = new plat::TButton(&form);

    explicit ScrollBoxForm(bool ScrolledToEnd)
    {
        // The names in the script's order: a group box shows its name as
        // its caption, which takes room from what it aligns.
        form.SetBounds(0, 0, 400, 300);
        sb->SetParent(&form);
        sb->SetBounds(20, 20, 250, 150);
        sb->SetName(QStringLiteral("sb"));
        b->SetParent(sb);
        b->SetBounds(10, 10, 100, 30);
        b->SetName(QStringLiteral("b"));
        g->SetParent(sb);
        g->SetBounds(10, 50, 150, 120);
        g->SetName(QStringLiteral("g"));
        gb->SetParent(g);
        gb->SetHeight(30);
        gb->SetAlign(plat::alTop);
        gb->SetName(QStringLiteral("gb"));
        gm->SetParent(g);
        gm->SetAlign(plat::alClient);
        gm->SetName(QStringLiteral("gm"));
        far->SetParent(sb);
        far->SetBounds(10, 300, 100, 30);
        far->SetName(QStringLiteral("far"));
        form.Widget()->setAttribute(Qt::WA_DontShowOnScreen);
        form.Show();
        QCoreApplication::processEvents();
        if (ScrolledToEnd) {
            QScrollBar* bar = static_cast<QScrollArea*>(sb->Widget())->verticalScrollBar();
            bar->setValue(bar->maximum());
        }
    }
    QPoint at(const plat::TControl* c, QPoint In) const { return c->Widget()->mapTo(form.Widget(), In); }
    QPoint middle(const plat::TControl* c) const { return at(c, QPoint(c->Width() / 2, c->Height() / 2)); }
};

} // namespace

// The tester's scroll box: its button, the button and the memo of a group
// box in it take the user's clicks (and the memo the keys) at the places
// the user sees them, the scroll box none of them; the wheel scrolls it to
// a button beyond its view, which the user then clicks.
TEST(ScriptControlsOnDesktop, ControlsInAScrollBoxShowTakeTheClicksAndScrollWithIt)
{
    ScriptRun script(kScrollBoxScript);
    const QString id = script.activeForm(QStringLiteral("Scroll box"));
    ASSERT_FALSE(id.isEmpty()) << script.out.toStdString() << script.zsrun.readAllStandardError().toStdString();
    const auto took = [&script](const QString& Last) {
        QString out = script.take(Last);
        return out.remove(QStringLiteral("active\n")).toStdString();
    };

    QPoint memoAt;
    QPoint memoPoint;
    QPoint spare;
    {
        const ScrollBoxForm here(false);
        script.out.clear();
        clickAt(id, here.middle(here.b));
        EXPECT_EQ(took(QStringLiteral("click b")), "down b 50 15\nclick b\n");
        const QPoint gbMiddle(here.gb->Width() / 2, here.gb->Height() / 2);
        clickAt(id, here.middle(here.gb));
        EXPECT_EQ(took(QStringLiteral("click gb")),
                  QStringLiteral("down gb %1 %2\nclick gb\n").arg(gbMiddle.x()).arg(gbMiddle.y()).toStdString());
        memoAt = QPoint(here.gm->Width() / 2, 10);
        memoPoint = here.at(here.gm, memoAt);
        // Right of the group box, in the scroll box's own client area.
        spare = here.at(here.sb, QPoint(210, 30));
    }
    clickAt(id, memoPoint);
    keys({QStringLiteral("x")});
    EXPECT_EQ(took(QStringLiteral("press gm x")),
              QStringLiteral("down gm %1 %2\nclick gm\npress gm x\n").arg(memoAt.x()).arg(memoAt.y()).toStdString());

    // The wheel over the scroll box takes it to its end.
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), id,
                                    QString::number(spare.x()), QString::number(spare.y())});
    run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("10"),
                                    QStringLiteral("5")});
    const ScrollBoxForm scrolled(true);
    clickAt(id, scrolled.middle(scrolled.far));
    ASSERT_TRUE(script.zsrun.waitForFinished(test::kStateTimeoutMs)) << script.out.toStdString();
    EXPECT_EQ(took(QStringLiteral("1")), "down far 50 15\nclick far\n1\n");
    EXPECT_EQ(script.zsrun.exitCode(), 0) << script.zsrun.readAllStandardError().toStdString();
}

namespace {

const char kKeysScript[] = R"(var f: TForm; e, e2: TEdit;

procedure Activated(Sender: TObject);
begin
  Print('active');
end;

procedure KDown(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  Print('kdown ' + TComponent(Sender).Name + ' ' + IntToStr(Key));
end;

procedure KUp(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  Print('kup ' + TComponent(Sender).Name + ' ' + IntToStr(Key));
  if Key = VK_F12 then f.ModalResult := mrOk;
end;

procedure KPress(Sender: TObject; var Key: Char);
begin
  Print('kpress ' + TComponent(Sender).Name + ' ' + IntToStr(Ord(Key)));
end;

procedure Handle(c: TWinControl; AName: String);
begin
  c.Name := AName;
  c.OnKeyDown := 'KDown';
  c.OnKeyUp := 'KUp';
  c.OnKeyPress := 'KPress';
end;

begin
  f := TForm.Create(nil);
  f.Caption := 'Keys to the edit';
  f.SetBounds(0, 0, 300, 200);
  f.Position := poScreenCenter;
  f.OnActivate := 'Activated';
  Handle(f, 'f');
  e := TEdit.Create(f);
  e.Parent := f;
  e.SetBounds(10, 10, 150, 21);
  Handle(e, 'e');
  e2 := TEdit.Create(f);
  e2.Parent := f;
  e2.SetBounds(10, 50, 150, 21);
  Handle(e2, 'e2');
  Print('preview ' + VarToStr(f.KeyPreview));
  Print(f.ShowModal);
  f.KeyPreview := True;
  Print('preview ' + VarToStr(f.KeyPreview));
  Print(f.ShowModal);
  f.Free;
end.
)";

} // namespace

// The tester's keys on an edit of a form with key handlers of its own:
// without KeyPreview only the edit hears them (Tab's release the edit it
// moves to); with it the form hears each first, once.
TEST(ScriptControlsOnDesktop, AFormHearsTheKeysOfItsEditOnlyWithKeyPreviewAndFirst)
{
    ScriptRun script(kKeysScript, 2);
    const QString id = script.activeForm(QStringLiteral("Keys to the edit"));
    ASSERT_FALSE(id.isEmpty()) << script.out.toStdString() << script.zsrun.readAllStandardError().toStdString();
    const QStringList typed{QStringLiteral("F2"),   QStringLiteral("shift"), QStringLiteral("alt"),
                            QStringLiteral("Return"), QStringLiteral("Down"), QStringLiteral("Tab"),
                            QStringLiteral("F12")};

    ASSERT_TRUE(script.waitFor(QRegularExpression(QStringLiteral("preview False\n"))));
    script.out.clear();
    keys(typed);
    // The form shown again is active.
    ASSERT_TRUE(script.waitFor(QRegularExpression(QStringLiteral("preview True\n[\\s\\S]*active\n"))))
        << script.out.toStdString();
    QString out = std::exchange(script.out, QString());
    out.remove(QStringLiteral("active\n"));
    EXPECT_EQ(out.toStdString(), "kdown e 113\nkup e 113\n"
                                 "kdown e 16\nkup e 16\n"
                                 "kdown e 18\nkup e 18\n"
                                 "kdown e 13\nkpress e 13\nkup e 13\n"
                                 "kdown e 40\nkup e 40\n"
                                 "kdown e 9\nkup e2 9\n"
                                 "kdown e2 123\nkup e2 123\n"
                                 "1\npreview True\n");

    // The form again, with the focus where it was left, on e2.
    run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
    script.out.clear();
    keys(typed);
    ASSERT_TRUE(script.zsrun.waitForFinished(test::kStateTimeoutMs)) << script.out.toStdString();
    script.read();
    script.out.remove(QStringLiteral("active\n"));
    EXPECT_EQ(script.out.toStdString(), "kdown f 113\nkdown e2 113\nkup f 113\nkup e2 113\n"
                                        "kdown f 16\nkdown e2 16\nkup f 16\nkup e2 16\n"
                                        "kdown f 18\nkdown e2 18\nkup f 18\nkup e2 18\n"
                                        "kdown f 13\nkdown e2 13\nkpress f 13\nkpress e2 13\nkup f 13\nkup e2 13\n"
                                        "kdown f 40\nkdown e2 40\nkup f 40\nkup e2 40\n"
                                        "kdown f 9\nkdown e2 9\nkup f 9\nkup e 9\n"
                                        "kdown f 123\nkdown e 123\nkup f 123\nkup e 123\n"
                                        "1\n");
    EXPECT_EQ(script.zsrun.exitCode(), 0) << script.zsrun.readAllStandardError().toStdString();
}

namespace {

const char kButtonsScript[] = R"(var f: TForm; c: TComboBox; l: TListBox;

procedure Activated(Sender: TObject);
begin
  Print('active');
end;

procedure Down(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  Print('down ' + TComponent(Sender).Name + ' ' + IntToStr(Button));
end;

procedure Up(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  Print('up ' + TComponent(Sender).Name + ' ' + IntToStr(Button));
end;

procedure Put(c: TControl; AName: String; ATop: Integer);
begin
  c.Name := AName;
  c.Parent := f;
  c.SetBounds(10, ATop, 150, 30);
  c.OnMouseDown := 'Down';
  c.OnMouseUp := 'Up';
end;

begin
  f := TForm.Create(nil);
  f.Caption := 'Three buttons';
  f.SetBounds(0, 0, 300, 300);
  f.Position := poScreenCenter;
  f.OnActivate := 'Activated';
  Put(TEdit.Create(f), 'e', 10);
  Put(TMemo.Create(f), 'm', 50);
  c := TComboBox.Create(f);
  Put(c, 'c', 90);
  c.Items.Add('one');
  Put(TButton.Create(f), 'b', 130);
  l := TListBox.Create(f);
  Put(l, 'l', 170);
  l.Items.Add('alfa');
  Put(TCheckBox.Create(f), 'x', 210);
  Print(f.ShowModal);
  f.Free;
end.
)";

} // namespace

// The tester's right click and the middle click after it on each control:
// down and up for each, the right button's up before any context menu the
// control has (an edit's, a memo's, a combo box's edit field's), so the
// middle click after it reaches the control as well.
TEST(ScriptControlsOnDesktop, EveryControlRunsDownAndUpForTheRightAndTheMiddleButton)
{
    ScriptRun script(kButtonsScript);
    const QString id = script.activeForm(QStringLiteral("Three buttons"));
    ASSERT_FALSE(id.isEmpty()) << script.out.toStdString() << script.zsrun.readAllStandardError().toStdString();

    const struct {
        const char* name;
        int top;
    } cases[] = {{"e", 10}, {"m", 50}, {"c", 90}, {"b", 130}, {"l", 170}, {"x", 210}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at(10 + 40, c.top + 15);
        const QString n = QString::fromLatin1(c.name);
        script.out.clear();
        clickAt(id, at, 3);
        script.waitFor(QRegularExpression(QStringLiteral("up %1 1\n").arg(n)));
        clickHere(2);
        const QString expected = QStringLiteral("down %1 1\nup %1 1\ndown %1 2\nup %1 2\n").arg(n);
        script.waitFor(QRegularExpression(QStringLiteral("up %1 2\n").arg(n)));
        script.out.remove(QStringLiteral("active\n"));
        EXPECT_EQ(script.out.toStdString(), expected.toStdString());
    }
    ASSERT_TRUE(script.closeWithAltF4(id));
    EXPECT_EQ(script.zsrun.exitCode(), 0) << script.zsrun.readAllStandardError().toStdString();
}
