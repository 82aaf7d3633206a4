// The user's keys and mouse buttons on the focusable controls of a
// script's form, on a desktop with a window manager, under a US and a
// Czech keyboard layout: every key of the main block (plainly and with
// Shift) and of the numeric pad gives the control's OnKeyDown and OnKeyUp
// its key code, the form's first with KeyPreview, in each of the four
// script languages; keys that a control in a scroll box leaves do not
// scroll the box; the second press of a double click of each mouse button
// is marked double on every control, a context menu open or not.

#include "KeyTable.h"
#include "ScriptRun.h"

#include <gtest/gtest.h>

using namespace desktoptest;

namespace {

// The form "Key table": an edit, a memo, a combo box, a list box, a check
// box and a button on the form (e, m, c, l, x, b) and the same in a scroll
// box (e2 ... b2) whose far button lies beyond its view. Each prints the
// keys it hears ("kd:NAME:KEY:SHIFT", "ku:..."), the presses and releases
// of the mouse ("down:NAME:BUTTON:SHIFT", "up:..."); F12 ends the form.
// The form has no KeyPreview; programWith turns it on.
struct Program {
    const char* language;
    const char* text;
};

const Program kKeyTablePrograms[] = {
    {"PascalScript", R"(var f: TForm; sb: TScrollBox; far: TButton;

procedure Activated(Sender: TObject);
begin
  Print('active');
end;

procedure KDown(Sender: TObject; var Key: Word; Shift: Integer);
begin
  Print('kd:' + TComponent(Sender).Name + ':' + IntToStr(Key) + ':' + IntToStr(Shift));
end;

procedure KUp(Sender: TObject; var Key: Word; Shift: Integer);
begin
  Print('ku:' + TComponent(Sender).Name + ':' + IntToStr(Key) + ':' + IntToStr(Shift));
  if Key = VK_F12 then f.ModalResult := mrOk;
end;

procedure MDown(Sender: TObject; Button: TMouseButton; Shift: Integer; X, Y: Integer);
begin
  Print('down:' + TComponent(Sender).Name + ':' + IntToStr(Button) + ':' + IntToStr(Shift));
end;

procedure MUp(Sender: TObject; Button: TMouseButton; Shift: Integer; X, Y: Integer);
begin
  Print('up:' + TComponent(Sender).Name + ':' + IntToStr(Button) + ':' + IntToStr(Shift));
end;

procedure Put(c: TWinControl; AParent: TWinControl; AName: String; ATop: Integer);
begin
  c.Name := AName;
  c.Parent := AParent;
  c.SetBounds(10, ATop, 150, 30);
  c.OnKeyDown := 'KDown';
  c.OnKeyUp := 'KUp';
  c.OnMouseDown := 'MDown';
  c.OnMouseUp := 'MUp';
end;

procedure PutAll(AParent: TWinControl; Suffix: String);
begin
  Put(TEdit.Create(f), AParent, 'e' + Suffix, 10);
  Put(TMemo.Create(f), AParent, 'm' + Suffix, 50);
  Put(TComboBox.Create(f), AParent, 'c' + Suffix, 90);
  Put(TListBox.Create(f), AParent, 'l' + Suffix, 130);
  Put(TCheckBox.Create(f), AParent, 'x' + Suffix, 170);
  Put(TButton.Create(f), AParent, 'b' + Suffix, 210);
end;

begin
  f := TForm.Create(nil);
  f.Name := 'f';
  f.Caption := 'Key table';
  f.SetBounds(0, 0, 420, 320);
  f.Position := poScreenCenter;
  f.OnActivate := 'Activated';
  f.OnKeyDown := 'KDown';
  f.OnKeyUp := 'KUp';
  PutAll(f, '');
  sb := TScrollBox.Create(f);
  sb.Name := 'sb';
  sb.Parent := f;
  sb.SetBounds(200, 10, 190, 270);
  sb.OnMouseDown := 'MDown';
  PutAll(sb, '2');
  far := TButton.Create(f);
  far.Parent := sb;
  far.SetBounds(10, 400, 100, 30);
  f.KeyPreview := False;
  Print(f.ShowModal);
  f.Free;
end.
)"},
    {"C++Script", R"(TForm f; TScrollBox sb; TButton far;
void Activated(TObject Sender)
{
  Print("active");
}
void KDown(TObject Sender, int &Key, int Shift)
{
  Print("kd:" + TComponent(Sender).Name + ":" + IntToStr(Key) + ":" + IntToStr(Shift));
}
void KUp(TObject Sender, int &Key, int Shift)
{
  Print("ku:" + TComponent(Sender).Name + ":" + IntToStr(Key) + ":" + IntToStr(Shift));
  if (Key == VK_F12) f.ModalResult = mrOk;
}
void MDown(TObject Sender, int Button, int Shift, int X, int Y)
{
  Print("down:" + TComponent(Sender).Name + ":" + IntToStr(Button) + ":" + IntToStr(Shift));
}
void MUp(TObject Sender, int Button, int Shift, int X, int Y)
{
  Print("up:" + TComponent(Sender).Name + ":" + IntToStr(Button) + ":" + IntToStr(Shift));
}
void Put(TWinControl c, TWinControl AParent, string AName, int ATop)
{
  c.Name = AName;
  c.Parent = AParent;
  c.SetBounds(10, ATop, 150, 30);
  c.OnKeyDown = "KDown";
  c.OnKeyUp = "KUp";
  c.OnMouseDown = "MDown";
  c.OnMouseUp = "MUp";
}
void PutAll(TWinControl AParent, string Suffix)
{
  Put(new TEdit(f), AParent, "e" + Suffix, 10);
  Put(new TMemo(f), AParent, "m" + Suffix, 50);
  Put(new TComboBox(f), AParent, "c" + Suffix, 90);
  Put(new TListBox(f), AParent, "l" + Suffix, 130);
  Put(new TCheckBox(f), AParent, "x" + Suffix, 170);
  Put(new TButton(f), AParent, "b" + Suffix, 210);
}
{
  f = new TForm(nil);
  f.Name = "f";
  f.Caption = "Key table";
  f.SetBounds(0, 0, 420, 320);
  f.Position = poScreenCenter;
  f.OnActivate = "Activated";
  f.OnKeyDown = "KDown";
  f.OnKeyUp = "KUp";
  PutAll(f, "");
  sb = new TScrollBox(f);
  sb.Name = "sb";
  sb.Parent = f;
  sb.SetBounds(200, 10, 190, 270);
  sb.OnMouseDown = "MDown";
  PutAll(sb, "2");
  far = new TButton(f);
  far.Parent = sb;
  far.SetBounds(10, 400, 100, 30);
  f.KeyPreview = false;
  Print(f.ShowModal);
  f.Free;
}
)"},
    {"BasicScript", R"(Dim f, sb, far
Sub Activated(Sender)
  Print("active")
End Sub
Sub KDown(Sender, ByRef Key, Shift)
  Print("kd:" + Sender.Name + ":" + IntToStr(Key) + ":" + IntToStr(Shift))
End Sub
Sub KUp(Sender, ByRef Key, Shift)
  Print("ku:" + Sender.Name + ":" + IntToStr(Key) + ":" + IntToStr(Shift))
  If Key = VK_F12 Then f.ModalResult = mrOk
End Sub
Sub MDown(Sender, Button, Shift, X, Y)
  Print("down:" + Sender.Name + ":" + IntToStr(Button) + ":" + IntToStr(Shift))
End Sub
Sub MUp(Sender, Button, Shift, X, Y)
  Print("up:" + Sender.Name + ":" + IntToStr(Button) + ":" + IntToStr(Shift))
End Sub
Sub Put(c, AParent, AName, ATop)
  c.Name = AName
  c.Parent = AParent
  c.SetBounds(10, ATop, 150, 30)
  c.OnKeyDown = "KDown"
  c.OnKeyUp = "KUp"
  c.OnMouseDown = "MDown"
  c.OnMouseUp = "MUp"
End Sub
Sub PutAll(AParent, Suffix)
  Put(New TEdit(f), AParent, "e" + Suffix, 10)
  Put(New TMemo(f), AParent, "m" + Suffix, 50)
  Put(New TComboBox(f), AParent, "c" + Suffix, 90)
  Put(New TListBox(f), AParent, "l" + Suffix, 130)
  Put(New TCheckBox(f), AParent, "x" + Suffix, 170)
  Put(New TButton(f), AParent, "b" + Suffix, 210)
End Sub
f = New TForm(nil)
f.Name = "f"
f.Caption = "Key table"
f.SetBounds(0, 0, 420, 320)
f.Position = poScreenCenter
f.OnActivate = "Activated"
f.OnKeyDown = "KDown"
f.OnKeyUp = "KUp"
PutAll(f, "")
sb = New TScrollBox(f)
sb.Name = "sb"
sb.Parent = f
sb.SetBounds(200, 10, 190, 270)
sb.OnMouseDown = "MDown"
PutAll(sb, "2")
far = New TButton(f)
far.Parent = sb
far.SetBounds(10, 400, 100, 30)
f.KeyPreview = False
Print(f.ShowModal)
f.Free
)"},
    {"JScript", R"(var f, sb, far;
function Activated(Sender)
{
  Print("active");
}
function KDown(Sender, &Key, Shift)
{
  Print("kd:" + Sender.Name + ":" + IntToStr(Key) + ":" + IntToStr(Shift));
}
function KUp(Sender, &Key, Shift)
{
  Print("ku:" + Sender.Name + ":" + IntToStr(Key) + ":" + IntToStr(Shift));
  if (Key == VK_F12) f.ModalResult = mrOk;
}
function MDown(Sender, Button, Shift, X, Y)
{
  Print("down:" + Sender.Name + ":" + IntToStr(Button) + ":" + IntToStr(Shift));
}
function MUp(Sender, Button, Shift, X, Y)
{
  Print("up:" + Sender.Name + ":" + IntToStr(Button) + ":" + IntToStr(Shift));
}
function Put(c, AParent, AName, ATop)
{
  c.Name = AName;
  c.Parent = AParent;
  c.SetBounds(10, ATop, 150, 30);
  c.OnKeyDown = "KDown";
  c.OnKeyUp = "KUp";
  c.OnMouseDown = "MDown";
  c.OnMouseUp = "MUp";
}
function PutAll(AParent, Suffix)
{
  Put(new TEdit(f), AParent, "e" + Suffix, 10);
  Put(new TMemo(f), AParent, "m" + Suffix, 50);
  Put(new TComboBox(f), AParent, "c" + Suffix, 90);
  Put(new TListBox(f), AParent, "l" + Suffix, 130);
  Put(new TCheckBox(f), AParent, "x" + Suffix, 170);
  Put(new TButton(f), AParent, "b" + Suffix, 210);
}
f = new TForm(nil);
f.Name = "f";
f.Caption = "Key table";
f.SetBounds(0, 0, 420, 320);
f.Position = poScreenCenter;
f.OnActivate = "Activated";
f.OnKeyDown = "KDown";
f.OnKeyUp = "KUp";
PutAll(f, "");
sb = new TScrollBox(f);
sb.Name = "sb";
sb.Parent = f;
sb.SetBounds(200, 10, 190, 270);
sb.OnMouseDown = "MDown";
PutAll(sb, "2");
far = new TButton(f);
far.Parent = sb;
far.SetBounds(10, 400, 100, 30);
f.KeyPreview = false;
Print(f.ShowModal);
f.Free;
)"},
};

// The program with the form's KeyPreview on or off.
QByteArray programWith(const Program& P, bool Preview)
{
    QString text = QString::fromUtf8(P.text);
    if (Preview)
        text.replace(QStringLiteral("KeyPreview := False"), QStringLiteral("KeyPreview := True"))
            .replace(QStringLiteral("KeyPreview = false"), QStringLiteral("KeyPreview = true"))
            .replace(QStringLiteral("KeyPreview = False"), QStringLiteral("KeyPreview = True"));
    return text.toUtf8();
}

// A control of the key table form and where the user finds it: on the
// form, or in the scroll box at (200, 10).
struct TableControl {
    const char* name;
    int top;
    bool inBox;
    QPoint at() const { return inBox ? QPoint(200 + 30, 10 + top + 15) : QPoint(30, top + 15); }
};

const TableControl kTableControls[] = {
    {"e", 10, false},  {"m", 50, false},  {"c", 90, false},  {"l", 130, false},  {"x", 170, false},  {"b", 210, false},
    {"e2", 10, true},  {"m2", 50, true},  {"c2", 90, true},  {"l2", 130, true},  {"x2", 170, true},  {"b2", 210, true},
};

// The lines of the keys only.
QString keyLines(const QString& Out)
{
    QStringList kept;
    for (const QString& line : Out.split(u'\n', Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1String("kd:")) || line.startsWith(QLatin1String("ku:")))
            kept << line;
    return kept.isEmpty() ? QString() : kept.join(u'\n') + u'\n';
}

// The server's keyboard layout; the runner reads the change with the keys
// that come after it.
void layout(const char* Name)
{
    run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QString::fromLatin1(Name)});
}

void pressKeys(const QStringList& Keys)
{
    // No --clearmodifiers: it would take Num Lock off meanwhile.
    run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("2")} + Keys);
}

// The control clicked (its press and release heard), then the keys typed
// into it with F2 after them: what it and the form heard of the keys.
QString typedInto(ScriptRun& Script, const QString& Id, const TableControl& C, const QStringList& Keys)
{
    const QString n = QString::fromLatin1(C.name);
    clickAt(Id, C.at());
    Script.take(QStringLiteral("up:%1:0:0").arg(n));
    pressKeys(Keys + QStringList{QString::number(kF2Keycode)});
    return keyLines(Script.take(QStringLiteral("ku:%1:113:0").arg(n)));
}

// Num Lock on, whatever it was: the pad's 1 is then the pad's 1, not End.
void numLockOn(ScriptRun& Script, const QString& Id)
{
    const TableControl& e = kTableControls[0];
    for (int i = 0; i < 2; ++i) {
        if (typedInto(Script, Id, e, {QStringLiteral("87")}).contains(QLatin1String(":97:")))
            return;
        pressKeys({QString::number(kNumLockKeycode)});
    }
    ADD_FAILURE() << "Num Lock stays off";
}

} // namespace

// The tester's form: KeyPreview on, an edit, both with OnKeyDown and
// OnKeyUp; "a", ".", "," and "-" typed into the edit on a US keyboard run
// the form's handlers, then the edit's, with 65, 190, 188 and 189.
TEST(ScriptKeysOnDesktop, PunctuationKeysRunTheFormsAndTheEditsKeyHandlers)
{
    static const char script[] = R"(var f: TForm; e: TEdit;

procedure Activated(Sender: TObject);
begin
  Print('active');
end;

procedure KDown(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  Print('kd:' + TComponent(Sender).Name + ':' + IntToStr(Key));
end;

procedure KUp(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  Print('ku:' + TComponent(Sender).Name + ':' + IntToStr(Key));
  if Key = VK_F12 then f.ModalResult := mrOk;
end;

begin
  f := TForm.Create(nil);
  f.Name := 'f';
  f.Caption := 'Punctuation';
  f.SetBounds(0, 0, 300, 200);
  f.Position := poScreenCenter;
  f.OnActivate := 'Activated';
  f.KeyPreview := True;
  f.OnKeyDown := 'KDown';
  f.OnKeyUp := 'KUp';
  e := TEdit.Create(f);
  e.Name := 'e';
  e.Parent := f;
  e.SetBounds(10, 10, 150, 21);
  e.OnKeyDown := 'KDown';
  e.OnKeyUp := 'KUp';
  Print(f.ShowModal);
  f.Free;
end.
)";
    layout("us");
    ScriptRun s(script);
    const QString id = s.activeForm(QStringLiteral("Punctuation"));
    ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
    s.out.clear();
    keys({QStringLiteral("a"), QStringLiteral("period"), QStringLiteral("comma"), QStringLiteral("minus"),
          QStringLiteral("F12")});
    ASSERT_TRUE(s.zsrun.waitForFinished(test::kStateTimeoutMs)) << s.out.toStdString();
    s.read();
    s.out.remove(QStringLiteral("active\n"));
    EXPECT_EQ(s.out.toStdString(), "kd:f:65\nkd:e:65\nku:f:65\nku:e:65\n"
                                   "kd:f:190\nkd:e:190\nku:f:190\nku:e:190\n"
                                   "kd:f:188\nkd:e:188\nku:f:188\nku:e:188\n"
                                   "kd:f:189\nkd:e:189\nku:f:189\nku:e:189\n"
                                   "kd:f:123\nkd:e:123\nku:f:123\nku:e:123\n"
                                   "1\n");
}

namespace {

// Every key of the main block, plainly and with Shift, and of the numeric
// pad, under the US and the Czech layout, on every focusable control on
// the form and in its scroll box, KeyPreview off and on (Full); else the
// keys of the tester's cases (a . , - and the Czech letters of the digit
// row) with Shift too, and the pad's 1.
void typeEveryKey(const Program& p, bool full)
{
    std::vector<KeyRow> few;
    for (const KeyRow& r : mainBlockKeys())
        if (QList<int>{38, 59, 60, 20, 61, 11, 12, 19}.contains(r.keycode))
            few.push_back(r);
    std::vector<KeyRow> pad1;
    for (const KeyRow& r : numericPadKeys())
        if (r.keycode == 87)
            pad1.push_back(r);
    {
        SCOPED_TRACE(p.language);
        for (const bool preview : {false, true}) {
            SCOPED_TRACE(preview ? "KeyPreview" : "no KeyPreview");
            layout("us");
            const QByteArray text = programWith(p, preview);
            ScriptRun s(text.constData(), 1, QString::fromLatin1(p.language));
            const QString id = s.activeForm(QStringLiteral("Key table"));
            ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
            numLockOn(s, id);
            for (const char* l : {"us", "cz"}) {
                SCOPED_TRACE(l);
                layout(l);
                const bool czech = QLatin1String(l) == QLatin1String("cz");
                for (const TableControl& c : kTableControls) {
                    SCOPED_TRACE(c.name);
                    const QString n = QString::fromLatin1(c.name);
                    const TypedRows main =
                        typeRows(full ? mainBlockKeys() : few, czech, true, QStringLiteral("f"), n, preview);
                    const TypedRows pad =
                        typeRows(full ? numericPadKeys() : pad1, czech, false, QStringLiteral("f"), n, preview);
                    const QString expected = main.heard + pad.heard + heardKey(QStringLiteral("f"), n, preview, 113, 0);
                    EXPECT_EQ(typedInto(s, id, c, main.keys + pad.keys).toStdString(), expected.toStdString());
                }
            }
            layout("us");
            pressKeys({QStringLiteral("F12")});
            ASSERT_TRUE(s.zsrun.waitForFinished(test::kStateTimeoutMs)) << s.out.toStdString();
            EXPECT_EQ(s.zsrun.exitCode(), 0) << s.zsrun.readAllStandardError().toStdString();
        }
    }
}

} // namespace

// The whole table, in PascalScript.
TEST(ScriptKeysOnDesktop, EveryKeyGivesItsCodeOnEveryControl)
{
    typeEveryKey(kKeyTablePrograms[0], true);
}

// The tester's keys in the other three languages.
TEST(ScriptKeysOnDesktop, TheKeysGiveTheirCodesInEveryLanguage)
{
    for (const Program& p : {kKeyTablePrograms[1], kKeyTablePrograms[2], kKeyTablePrograms[3]})
        typeEveryKey(p, false);
}

// The tester's scroll box: an edit in it, and a button below its view.
// Down, Down and Page Down typed into the edit leave the box where it
// was: a click where the edit stands reaches the edit.
TEST(ScriptKeysOnDesktop, KeysAnEditInAScrollBoxLeavesDoNotScrollTheBox)
{
    static const char script[] = R"(var f: TForm; sb: TScrollBox; e: TEdit; far: TButton;

procedure Activated(Sender: TObject);
begin
  Print('active');
end;

procedure Down(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  Print('down ' + TComponent(Sender).Name);
end;

begin
  f := TForm.Create(nil);
  f.Caption := 'Scrolled edit';
  f.SetBounds(0, 0, 400, 300);
  f.Position := poScreenCenter;
  f.OnActivate := 'Activated';
  sb := TScrollBox.Create(f);
  sb.Name := 'sb';
  sb.Parent := f;
  sb.SetBounds(20, 20, 250, 150);
  sb.OnMouseDown := 'Down';
  e := TEdit.Create(f);
  e.Name := 'e';
  e.Parent := sb;
  e.SetBounds(10, 10, 150, 21);
  e.OnMouseDown := 'Down';
  far := TButton.Create(f);
  far.Parent := sb;
  far.SetBounds(10, 300, 100, 30);
  Print(f.ShowModal);
  f.Free;
end.
)";
    ScriptRun s(script);
    const QString id = s.activeForm(QStringLiteral("Scrolled edit"));
    ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
    // The edit's middle, in the form.
    const QPoint edit(20 + 2 + 10 + 75, 20 + 2 + 10 + 10);
    s.out.clear();
    clickAt(id, edit);
    EXPECT_EQ(s.take(QStringLiteral("down e")).remove(QStringLiteral("active\n")).toStdString(), "down e\n");
    keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Next")});
    clickAt(id, edit);
    s.waitFor(QRegularExpression(QStringLiteral("down \\w+\n")));
    EXPECT_EQ(std::exchange(s.out, QString()).remove(QStringLiteral("active\n")).toStdString(), "down e\n");
    ASSERT_TRUE(s.closeWithAltF4(id));
}

// Arrows, Page Up and Page Down, Home and End typed into each control in
// the scroll box of the key table form, KeyPreview off and on: the
// control hears them (and the form first with KeyPreview), the box stays
// where it was, and every control is where the user clicks it after. On
// a check box and a button the arrows move the focus to the next control,
// as in the platform's dialogs (and the box then shows the one it lands
// on): those two take the other keys only.
TEST(ScriptKeysOnDesktop, KeysNoControlInAScrollBoxUsesLeaveTheBoxWhereItWas)
{
    const struct {
        const char* key;
        int code;
        bool arrow;
    } moves[] = {{"Down", 40, true}, {"Down", 40, true}, {"Next", 34, false}, {"Right", 39, true},
                 {"End", 35, false}, {"Next", 34, false}, {"Up", 38, true},   {"Prior", 33, false},
                 {"Left", 37, true}, {"Home", 36, false}};
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "KeyPreview" : "no KeyPreview");
        const QByteArray text = programWith(kKeyTablePrograms[0], preview);
        ScriptRun s(text.constData());
        const QString id = s.activeForm(QStringLiteral("Key table"));
        ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
        for (const TableControl& c : kTableControls) {
            if (!c.inBox)
                continue;
            SCOPED_TRACE(c.name);
            const QString n = QString::fromLatin1(c.name);
            QStringList typed;
            QString expected;
            const bool button = n == QLatin1String("x2") || n == QLatin1String("b2");
            for (const auto& m : moves) {
                if (button && m.arrow)
                    continue;
                typed << QString::fromLatin1(m.key);
                expected += heardKey(QStringLiteral("f"), n, preview, m.code, 0);
            }
            EXPECT_EQ(typedInto(s, id, c, typed).toStdString(),
                      (expected + heardKey(QStringLiteral("f"), n, preview, 113, 0)).toStdString());
            // The box's first control and this one are still where the
            // user saw them.
            for (const TableControl& other : kTableControls) {
                if (!other.inBox || (other.top != 10 && other.name != c.name))
                    continue;
                clickAt(id, other.at());
                const QString heard = s.take(QStringLiteral("up:%1:0:0").arg(QString::fromLatin1(other.name)));
                EXPECT_TRUE(heard.startsWith(QStringLiteral("down:%1:0:8\n").arg(QString::fromLatin1(other.name))))
                    << other.name << ": " << heard.toStdString();
            }
        }
        pressKeys({QStringLiteral("F12")});
        ASSERT_TRUE(s.zsrun.waitForFinished(test::kStateTimeoutMs)) << s.out.toStdString();
    }
}

// A double click of each mouse button on each control of the key table
// form (on the form and in its scroll box): the second press has ssDouble
// besides the button (left 8 + 64, right 16 + 64, middle 32 + 64), also
// where the first click of the right button opened the control's context
// menu (an edit's, a memo's, a combo box's), which the second then closes.
TEST(ScriptKeysOnDesktop, TheSecondPressOfADoubleClickIsDoubleOnEveryControlForEveryButton)
{
    ScriptRun s(kKeyTablePrograms[0].text);
    const QString id = s.activeForm(QStringLiteral("Key table"));
    ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
    const struct {
        int xButton;
        int button; // TMouseButton
        int shift;  // the button's own bit
    } buttons[] = {{3, 1, 16}, {2, 2, 32}, {1, 0, 8}};
    for (const TableControl& c : kTableControls) {
        const QString n = QString::fromLatin1(c.name);
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                                        id, QString::number(c.at().x()), QString::number(c.at().y())});
        for (const auto& b : buttons) {
            SCOPED_TRACE(std::string(c.name) + " button " + std::to_string(b.xButton));
            s.out.clear();
            run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                            QStringLiteral("--delay"), QStringLiteral("80"),
                                            QString::number(b.xButton)});
            const QString up = QStringLiteral("up:%1:%2:0\n").arg(n).arg(b.button);
            s.waitFor(QRegularExpression(QRegularExpression::escape(up) + QStringLiteral("[\\s\\S]*") +
                                         QRegularExpression::escape(up)));
            s.out.remove(QStringLiteral("active\n"));
            const QString expected = QStringLiteral("down:%1:%2:%3\n").arg(n).arg(b.button).arg(b.shift) + up +
                                     QStringLiteral("down:%1:%2:%3\n").arg(n).arg(b.button).arg(b.shift | 64) + up;
            EXPECT_EQ(s.out.toStdString(), expected.toStdString());
        }
    }
    pressKeys({QStringLiteral("F12")});
    ASSERT_TRUE(s.zsrun.waitForFinished(test::kStateTimeoutMs)) << s.out.toStdString();
}

// A key handler of the form (KeyPreview) that opens a second form modally
// on F8, whose keys the same handler hears: when the second form has
// closed, the handler's Key is still F8's, and the edit hears F8 after it.
TEST(ScriptKeysOnDesktop, AKeyHandlerThatOpensAModalFormKeepsItsKey)
{
    static const char script[] = R"(var f, f2: TForm; e, se: TEdit;

procedure Activated(Sender: TObject);
begin
  Print('active:' + TComponent(Sender).Name);
end;

procedure KUp(Sender: TObject; var Key: Word; Shift: Integer);
begin
  if (Sender = f2) and (Key = VK_F12) then f2.ModalResult := mrOk;
end;

procedure KDown(Sender: TObject; var Key: Word; Shift: Integer);
begin
  Print('kd:' + TComponent(Sender).Name + ':' + IntToStr(Key));
  if (Sender = f) and (Key = VK_F8) then
  begin
    f2 := TForm.Create(nil);
    f2.Name := 'f2';
    f2.Caption := 'Second';
    f2.SetBounds(0, 0, 300, 200);
    f2.Position := poScreenCenter;
    f2.KeyPreview := True;
    f2.OnActivate := 'Activated';
    f2.OnKeyDown := 'KDown';
    f2.OnKeyUp := 'KUp';
    se := TEdit.Create(f2);
    se.Name := 'se';
    se.Parent := f2;
    se.SetBounds(10, 10, 150, 21);
    se.OnKeyDown := 'KDown';
    Print('second:' + IntToStr(f2.ShowModal));
    f2.Free;
    Print('back:' + TComponent(Sender).Name + ':' + IntToStr(Key));
  end;
end;

begin
  f := TForm.Create(nil);
  f.Name := 'f';
  f.Caption := 'First';
  f.SetBounds(0, 0, 300, 200);
  f.Position := poScreenCenter;
  f.KeyPreview := True;
  f.OnActivate := 'Activated';
  f.OnKeyDown := 'KDown';
  f.OnKeyUp := 'KUp';
  e := TEdit.Create(f);
  e.Name := 'e';
  e.Parent := f;
  e.SetBounds(10, 10, 150, 21);
  e.OnKeyDown := 'KDown';
  Print(f.ShowModal);
  f.Free;
end.
)";
    ScriptRun s(script, 2);
    const QString id = s.activeForm(QStringLiteral("First"));
    ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
    clickAt(id, QPoint(30, 20));
    s.out.clear();
    keys({QStringLiteral("F8")});
    ASSERT_TRUE(s.waitFor(QRegularExpression(QStringLiteral("active:f2\n")))) << s.out.toStdString();
    const QString second = ScriptRun::windowId(QStringLiteral("Second"));
    ASSERT_FALSE(second.isEmpty());
    run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), second});
    clickAt(second, QPoint(30, 20));
    keys({QStringLiteral("a"), QStringLiteral("F12")});
    ASSERT_TRUE(s.waitFor(QRegularExpression(QStringLiteral("kd:e:\\d+\n")))) << s.out.toStdString();
    s.out.remove(QRegularExpression(QStringLiteral("active:\\w+\n")));
    EXPECT_EQ(s.out.toStdString(), "kd:f:119\n"
                                   "kd:f2:65\nkd:se:65\nkd:f2:123\nkd:se:123\nsecond:1\n"
                                   "back:f:119\nkd:e:119\n");
    ASSERT_TRUE(s.closeWithAltF4(id));
}

// A memo that wants tabs takes Tab as the character it types: its
// OnKeyPress hears #9 between OnKeyDown and OnKeyUp, and the tab is in its
// text. An edit beside it leaves Tab to move the focus: no #9.
namespace {

// The form "Tabs": an edit e and a memo m that wants tabs, whose keys are
// printed ("kd:", "kp:" with the character's code, "ku:"); F12 prints
// where the memo's text has a tab and ends the form.
const char kTabsScript[] = R"(var f: TForm; e: TEdit; m: TMemo;

procedure Activated(Sender: TObject);
begin
  Print('active');
end;

procedure KDown(Sender: TObject; var Key: Word; Shift: Integer);
begin
  Print('kd:' + TComponent(Sender).Name + ':' + IntToStr(Key));
end;

procedure KPress(Sender: TObject; var Key: Char);
begin
  Print('kp:' + TComponent(Sender).Name + ':' + IntToStr(Ord(Key)));
end;

procedure KUp(Sender: TObject; var Key: Word; Shift: Integer);
begin
  Print('ku:' + TComponent(Sender).Name + ':' + IntToStr(Key));
  if Key = VK_F12 then
  begin
    Print('tab at:' + IntToStr(Pos(#9, m.Text)));
    f.ModalResult := mrOk;
  end;
end;

begin
  f := TForm.Create(nil);
  f.Name := 'f';
  f.Caption := 'Tabs';
  f.SetBounds(0, 0, 300, 200);
  f.Position := poScreenCenter;
  f.OnActivate := 'Activated';
  e := TEdit.Create(f);
  e.Name := 'e';
  e.Parent := f;
  e.SetBounds(10, 10, 150, 21);
  e.OnKeyDown := 'KDown';
  e.OnKeyPress := 'KPress';
  e.OnKeyUp := 'KUp';
  m := TMemo.Create(f);
  m.Name := 'm';
  m.Parent := f;
  m.SetBounds(10, 50, 150, 80);
  m.WantTabs := True;
  m.OnKeyDown := 'KDown';
  m.OnKeyPress := 'KPress';
  m.OnKeyUp := 'KUp';
  Print(f.ShowModal);
  f.Free;
end.
)";

} // namespace

TEST(ScriptKeysOnDesktop, TabIsTypedIntoAMemoThatWantsTabs)
{
    ScriptRun s(kTabsScript);
    const QString id = s.activeForm(QStringLiteral("Tabs"));
    ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
    clickAt(id, QPoint(30, 70));
    s.out.clear();
    keys({QStringLiteral("x"), QStringLiteral("Tab"), QStringLiteral("F12")});
    ASSERT_TRUE(s.zsrun.waitForFinished(test::kStateTimeoutMs)) << s.out.toStdString();
    s.read();
    EXPECT_EQ(s.out.toStdString(), "kd:m:88\nkp:m:120\nku:m:88\n"
                                   "kd:m:9\nkp:m:9\nku:m:9\n"
                                   "kd:m:123\nku:m:123\ntab at:2\n1\n");
}

// Ctrl with a letter types that letter's control character: Ctrl+A #1
// and Ctrl+Z #26 reach the edit's OnKeyPress, between the letter's
// OnKeyDown and OnKeyUp.
TEST(ScriptKeysOnDesktop, CtrlWithALetterTypesItsControlCharacter)
{
    ScriptRun s(kTabsScript);
    const QString id = s.activeForm(QStringLiteral("Tabs"));
    ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
    clickAt(id, QPoint(30, 20));
    s.out.clear();
    keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+z"), QStringLiteral("F12")});
    ASSERT_TRUE(s.zsrun.waitForFinished(test::kStateTimeoutMs)) << s.out.toStdString();
    s.read();
    EXPECT_EQ(s.out.toStdString(), "kd:e:17\nkd:e:65\nkp:e:1\nku:e:17\nku:e:65\n"
                                   "kd:e:17\nkd:e:90\nkp:e:26\nku:e:17\nku:e:90\n"
                                   "kd:e:123\nku:e:123\ntab at:0\n1\n");
}

// A right click on the memo opens its context menu; the user's second
// right click, soon after, lands on the edit: that is a click of its own,
// not the second press of a double click (ssDouble) on the edit.
TEST(ScriptKeysOnDesktop, ASecondRightPressOnAnotherControlIsNoDoubleClick)
{
    ScriptRun s(kKeyTablePrograms[0].text);
    const QString id = s.activeForm(QStringLiteral("Key table"));
    ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
    const QPoint memo = kTableControls[1].at();
    const QPoint edit = kTableControls[0].at();
    s.out.clear();
    // One run of the tool: both clicks well inside the double-click time.
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(memo.x()), QString::number(memo.y()),
         QStringLiteral("click"), QStringLiteral("3"), QStringLiteral("sleep"), QStringLiteral("0.08"),
         QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(edit.x()), QString::number(edit.y()),
         QStringLiteral("click"), QStringLiteral("3")});
    s.waitFor(QRegularExpression(QStringLiteral("up:e:1:0\n")));
    s.out.remove(QStringLiteral("active\n"));
    EXPECT_EQ(s.out.toStdString(), "down:m:1:16\nup:m:1:0\ndown:e:1:16\nup:e:1:0\n");
    keys({QStringLiteral("Escape")});
    pressKeys({QStringLiteral("F12")});
    ASSERT_TRUE(s.zsrun.waitForFinished(test::kStateTimeoutMs)) << s.out.toStdString();
}

// A memo that wants no returns leaves Enter to its form: the default
// button is pressed (and ends the form), the memo's text has no line
// break.
TEST(ScriptKeysOnDesktop, EnterInAMemoThatWantsNoReturnsPressesTheDefaultButton)
{
    static const char script[] = R"(var f: TForm; m: TMemo; b: TButton;

procedure Activated(Sender: TObject);
begin
  Print('active');
end;

procedure Clicked(Sender: TObject);
begin
  Print('click:' + IntToStr(m.Lines.Count));
end;

begin
  f := TForm.Create(nil);
  f.Caption := 'Returns';
  f.SetBounds(0, 0, 300, 200);
  f.Position := poScreenCenter;
  f.OnActivate := 'Activated';
  m := TMemo.Create(f);
  m.Parent := f;
  m.SetBounds(10, 10, 150, 80);
  m.WantReturns := False;
  b := TButton.Create(f);
  b.Parent := f;
  b.SetBounds(10, 120, 75, 25);
  b.Default := True;
  b.ModalResult := mrOk;
  b.OnClick := 'Clicked';
  Print(f.ShowModal);
  Print('lines:' + IntToStr(m.Lines.Count) + ':' + m.Lines[0]);
  f.Free;
end.
)";
    ScriptRun s(script);
    const QString id = s.activeForm(QStringLiteral("Returns"));
    ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
    clickAt(id, QPoint(30, 30));
    s.out.clear();
    keys({QStringLiteral("x"), QStringLiteral("Return")});
    if (!s.waitFor(QRegularExpression(QStringLiteral("lines:.*\n")))) {
        ADD_FAILURE() << "the form is still up: " << s.out.toStdString();
        s.closeWithAltF4(id);
        return;
    }
    EXPECT_EQ(s.out.toStdString(), "click:1\n1\nlines:1:x\n");
    EXPECT_TRUE(s.zsrun.state() == QProcess::NotRunning || s.zsrun.waitForFinished(test::kStateTimeoutMs));
}

// A key held down repeats its press, on every control: OnKeyDown again and
// again, OnKeyUp once, when the user lets go. Delete on the edit, the
// arrow on the list box, Space on the button. The X server would send a
// release before each repeated press, which Qt marks as a repeat only when
// that press has already come in: the others reached OnKeyUp.
TEST(ScriptKeysOnDesktop, AKeyHeldDownRepeatsItsPressNotItsRelease)
{
    ScriptRun s(kKeyTablePrograms[0].text);
    const QString id = s.activeForm(QStringLiteral("Key table"));
    ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
    const struct {
        int control; // in kTableControls
        const char* key;
        int code;
    } held[] = {{0, "Delete", 46}, {3, "Down", 40}, {5, "space", 32}};
    for (const auto& h : held) {
        const TableControl& c = kTableControls[h.control];
        SCOPED_TRACE(c.name);
        const QString n = QString::fromLatin1(c.name);
        clickAt(id, c.at());
        s.take(QStringLiteral("up:%1:0:0").arg(n));
        run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QString::fromLatin1(h.key)});
        // Until the key has repeated a few times.
        const QString down = QRegularExpression::escape(QStringLiteral("kd:%1:%2:0\n").arg(n).arg(h.code));
        EXPECT_TRUE(s.waitFor(QRegularExpression(QStringLiteral("(%1[\\s\\S]*){4}").arg(down)))) << s.out.toStdString();
        run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QString::fromLatin1(h.key)});
        // The release, and F2 after it to know that nothing more comes.
        pressKeys({QString::number(kF2Keycode)});
        const QString heard = keyLines(s.take(QStringLiteral("ku:%1:113:0").arg(n)));
        EXPECT_GE(heard.count(QStringLiteral("kd:%1:%2:0\n").arg(n).arg(h.code)), 4) << heard.toStdString();
        EXPECT_EQ(heard.count(QStringLiteral("ku:%1:%2:0\n").arg(n).arg(h.code)), 1) << heard.toStdString();
        EXPECT_TRUE(heard.endsWith(QStringLiteral("ku:%1:%2:0\nkd:%1:113:0\nku:%1:113:0\n").arg(n).arg(h.code)))
            << heard.toStdString();
    }
    pressKeys({QStringLiteral("F12")});
    ASSERT_TRUE(s.zsrun.waitForFinished(test::kStateTimeoutMs)) << s.out.toStdString();
}

// Enter on a focused button clicks that button, also when another one is
// the form's default; Enter in the edit clicks the default button, Escape
// the Cancel one (which ends the form).
TEST(ScriptKeysOnDesktop, EnterClicksTheFocusedButtonElseTheDefaultOne)
{
    static const char script[] = R"(var f: TForm; e: TEdit; b, d, c: TButton;

procedure Activated(Sender: TObject);
begin
  Print('active');
end;

procedure Clicked(Sender: TObject);
begin
  Print('click:' + TComponent(Sender).Name);
end;

function NewButton(AName: String; ALeft: Integer): TButton;
begin
  Result := TButton.Create(f);
  Result.Name := AName;
  Result.Parent := f;
  Result.SetBounds(ALeft, 60, 75, 25);
  Result.OnClick := 'Clicked';
end;

begin
  f := TForm.Create(nil);
  f.Caption := 'Buttons';
  f.SetBounds(0, 0, 300, 200);
  f.Position := poScreenCenter;
  f.OnActivate := 'Activated';
  e := TEdit.Create(f);
  e.Parent := f;
  e.SetBounds(10, 10, 150, 21);
  b := NewButton('b', 10);
  d := NewButton('d', 100);
  d.Default := True;
  c := NewButton('c', 190);
  c.Cancel := True;
  c.ModalResult := mrCancel;
  Print(f.ShowModal);
  f.Free;
end.
)";
    ScriptRun s(script);
    const QString id = s.activeForm(QStringLiteral("Buttons"));
    ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
    // The button focused by the keyboard: Tab from the edit.
    clickAt(id, QPoint(30, 20));
    s.out.clear();
    keys({QStringLiteral("Tab"), QStringLiteral("Return"), QStringLiteral("shift+Tab"), QStringLiteral("Return"),
          QStringLiteral("Escape")});
    ASSERT_TRUE(s.waitFor(QRegularExpression(QStringLiteral("^2\n"), QRegularExpression::MultilineOption)))
        << s.out.toStdString();
    EXPECT_EQ(s.out.toStdString(), "click:b\nclick:d\nclick:c\n2\n");
    EXPECT_TRUE(s.zsrun.state() == QProcess::NotRunning || s.zsrun.waitForFinished(test::kStateTimeoutMs));
}

// A dead key typed into the edit, then a click on the memo before the
// letter: the edit heard the dead key, the memo hears the letter only.
// And a dead key on a button and a check box, which take no text, is
// heard once; twice in a row on the edit, twice.
TEST(ScriptKeysOnDesktop, ADeadKeyIsHeardOnceWhereverItIsTyped)
{
    ScriptRun s(kKeyTablePrograms[0].text);
    const QString id = s.activeForm(QStringLiteral("Key table"));
    ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
    layout("cz");
    const QString f = QStringLiteral("f");
    const TableControl& e = kTableControls[0];
    const TableControl& m = kTableControls[1];
    clickAt(id, e.at());
    s.take(QStringLiteral("up:e:0:0"));
    pressKeys({QStringLiteral("21")});
    clickAt(id, m.at());
    const QString before = keyLines(s.take(QStringLiteral("up:m:0:0")));
    EXPECT_EQ(before.toStdString(), heardKey(f, QStringLiteral("e"), false, 191, 0).toStdString());
    pressKeys({QStringLiteral("26"), QString::number(kF2Keycode)});
    EXPECT_EQ(keyLines(s.take(QStringLiteral("ku:m:113:0"))).toStdString(),
              (heardKey(f, QStringLiteral("m"), false, 69, 0) + heardKey(f, QStringLiteral("m"), false, 113, 0))
                  .toStdString());
    for (const int i : {0, 3, 4, 5}) {
        const TableControl& c = kTableControls[i];
        SCOPED_TRACE(c.name);
        const QString n = QString::fromLatin1(c.name);
        EXPECT_EQ(typedInto(s, id, c, {QStringLiteral("21"), QStringLiteral("21"), QStringLiteral("10"),
                                       QStringLiteral("21"), QStringLiteral("65"), QStringLiteral("21"),
                                       QStringLiteral("22")})
                      .toStdString(),
                  (heardKey(f, n, false, 191, 0) + heardKey(f, n, false, 191, 0) + heardKey(f, n, false, '1', 0) +
                   heardKey(f, n, false, 191, 0) + heardKey(f, n, false, 32, 0) + heardKey(f, n, false, 191, 0) +
                   heardKey(f, n, false, 8, 0) + heardKey(f, n, false, 113, 0))
                      .toStdString());
    }
    layout("us");
    pressKeys({QStringLiteral("F12")});
    ASSERT_TRUE(s.zsrun.waitForFinished(test::kStateTimeoutMs)) << s.out.toStdString();
}
