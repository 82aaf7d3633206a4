// The characters the user types into a script's form on a desktop with a
// window manager, and the keys that type none: each character, composed
// from a Czech dead key and a letter or typed plainly, goes through the
// form's OnKeyPress (with KeyPreview) and the control's, on every focusable
// control, in each of the four script languages; a key-press handler
// changes or cancels it, and a key-down handler that cancels the key
// cancels the character it types. Alt with a button's mnemonic, the Menu
// key and the pad's 5 with Num Lock off are heard as keys too.

#include "KeyTable.h"
#include "ScriptRun.h"

#include <gtest/gtest.h>

#include <span>

using namespace desktoptest;

namespace {

// What the key handlers of the form "Typed" do besides printing.
enum Handling {
    PrintsOnly,      // nothing
    ControlChanges,  // the control's OnKeyPress upper-cases the character
    ControlCancels,  // the control's OnKeyPress cancels it (#0)
    KeyDownCancels,  // the control's OnKeyDown cancels the key (0)
    FormChanges,     // the form's OnKeyPress upper-cases it (KeyPreview)
};

const char* const kHandlingNames[] = {"print", "control changes", "control cancels", "key-down cancels",
                                      "form changes"};

// The form "Typed": an edit, a memo, a combo box, a list box, a check box,
// a radio button and a button (e m c l x r b). Each and the form print
// the keys they hear ("kd:NAME:KEY:SHIFT", "ku:...", "kp:NAME:CHAR") and
// the mouse's release ("up:NAME"), and handle them as Mode says; F2
// prints what the edit, the memo or the combo box holds
// ("text:NAME:TEXT"), F12 ends the form.
const char kTypedForm[] = R"(var f: TForm; e: TEdit; m: TMemo; c: TComboBox; Mode: Integer;

procedure Activated(Sender: TObject);
begin
  Print('active');
end;

procedure KD(Sender: TObject; var Key: Word; Shift: Integer);
begin
  Print('kd:' + TComponent(Sender).Name + ':' + IntToStr(Key) + ':' + IntToStr(Shift));
  if (Mode = 3) and (Sender <> f) then Key := 0;
end;

procedure KU(Sender: TObject; var Key: Word; Shift: Integer);
var n: String;
begin
  n := TComponent(Sender).Name;
  Print('ku:' + n + ':' + IntToStr(Key) + ':' + IntToStr(Shift));
  if Key = VK_F2 then
  begin
    if n = 'e' then Print('text:e:' + e.Text);
    if n = 'm' then Print('text:m:' + Trim(m.Text));
    if n = 'c' then Print('text:c:' + c.Text);
  end;
  if Key = VK_F12 then f.ModalResult := mrOk;
end;

procedure KP(Sender: TObject; var Key: Char);
begin
  Print('kp:' + TComponent(Sender).Name + ':' + Key);
  if Sender = f then
  begin
    if Mode = 4 then Key := UpperCase(Key);
  end
  else
  begin
    if Mode = 1 then Key := UpperCase(Key);
    if Mode = 2 then Key := #0;
  end;
end;

procedure MU(Sender: TObject; Button: TMouseButton; Shift: Integer; X, Y: Integer);
begin
  Print('up:' + TComponent(Sender).Name);
end;

procedure Put(c: TWinControl; AName: String; ATop: Integer);
begin
  c.Name := AName;
  c.Parent := f;
  c.SetBounds(10, ATop, 150, 25);
  c.OnKeyDown := 'KD';
  c.OnKeyUp := 'KU';
  c.OnKeyPress := 'KP';
  c.OnMouseUp := 'MU';
end;

begin
  Mode := 0;
  f := TForm.Create(nil);
  f.Name := 'f';
  f.Caption := 'Typed';
  f.SetBounds(0, 0, 300, 280);
  f.Position := poScreenCenter;
  f.OnActivate := 'Activated';
  f.OnKeyDown := 'KD';
  f.OnKeyUp := 'KU';
  f.OnKeyPress := 'KP';
  e := TEdit.Create(f);
  Put(e, 'e', 10);
  e.Text := '';
  m := TMemo.Create(f);
  Put(m, 'm', 45);
  c := TComboBox.Create(f);
  Put(c, 'c', 80);
  Put(TListBox.Create(f), 'l', 115);
  Put(TCheckBox.Create(f), 'x', 150);
  Put(TRadioButton.Create(f), 'r', 185);
  Put(TButton.Create(f), 'b', 220);
  f.KeyPreview := False;
  Print(f.ShowModal);
  f.Free;
end.
)";

QByteArray typedForm(bool Preview, Handling H)
{
    QByteArray text(kTypedForm);
    if (Preview)
        text.replace("KeyPreview := False", "KeyPreview := True");
    return text.replace("Mode := 0;", "Mode := " + QByteArray::number(int(H)) + ';');
}

struct FormControl {
    const char* name;
    int top;
};

const FormControl kFormControls[] = {{"e", 10},   {"m", 45},   {"c", 80}, {"l", 115},
                                     {"x", 150}, {"r", 185}, {"b", 220}};

// A character typed on the Czech layout: a dead key (by X key code, with
// Shift or not; 0 for none) and the letter it composes with.
struct Typed {
    int deadKeycode;
    bool deadShifted;
    int deadCode;
    int letterKeycode;
    int letterCode;
    const char* character;
};

// The Czech layout's dead keys without AltGr: ´ and ˇ beside the digits,
// ° on the key left of the 1, ¨ at the backslash; then a plain o.
const Typed kTyped[] = {
    {21, false, 191, 32, 'O', "ó"}, {21, true, 191, 40, 'D', "ď"}, {21, true, 191, 57, 'N', "ň"},
    {49, true, 192, 30, 'U', "ů"},  {51, false, 220, 38, 'A', "ä"}, {0, false, 0, 32, 'O', "o"},
};

// Each character twice or more, so that a key comes again within the
// same millisecond when they are typed at once.
const Typed kTypedAgain[] = {
    {0, false, 0, 32, 'O', "o"},    {21, false, 191, 32, 'O', "ó"}, {21, false, 191, 32, 'O', "ó"},
    {21, true, 191, 40, 'D', "ď"},  {21, true, 191, 40, 'D', "ď"},  {0, false, 0, 32, 'O', "o"},
    {21, false, 191, 32, 'O', "ó"}, {51, false, 220, 38, 'A', "ä"}, {51, false, 220, 38, 'A', "ä"},
};

QStringList typedKeys(std::span<const Typed> Chars = kTyped)
{
    QStringList keys;
    for (const Typed& t : Chars) {
        if (t.deadKeycode)
            keys << (t.deadShifted ? QStringLiteral("shift+%1") : QStringLiteral("%1")).arg(t.deadKeycode);
        keys << QString::number(t.letterKeycode);
    }
    return keys;
}

// A click at that point of the window; the pointer comes from elsewhere
// (xdotool's wait for the pointer to move would last when it is there).
void clickOn(const QString& Id, QPoint At)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    clickAt(Id, At);
}

bool holdsText(const QString& Name)
{
    return Name == QLatin1String("e") || Name == QLatin1String("m") || Name == QLatin1String("c");
}

// What the form and the control hear of the typed characters, and what
// the control then holds.
QString expectedFor(const QString& Name, bool Preview, Handling H, std::span<const Typed> Chars = kTyped)
{
    const QString f = QStringLiteral("f");
    QString out, text;
    for (const Typed& t : Chars) {
        if (t.deadKeycode && t.deadShifted)
            out += heard("kd", f, Name, Preview, 16, 1) + heard("kd", f, Name, Preview, t.deadCode, 1) +
                   heard("ku", f, Name, Preview, 16, 0) + heard("ku", f, Name, Preview, t.deadCode, 0);
        else if (t.deadKeycode)
            out += heardKey(f, Name, Preview, t.deadCode, 0);
        out += heard("kd", f, Name, Preview, t.letterCode, 0);
        const QString ch = QString::fromUtf8(t.character);
        const QString upper = ch.toUpper();
        if (H != KeyDownCancels) {
            if (Preview)
                out += QStringLiteral("kp:f:") + ch + u'\n';
            // The control hears what the form made of it.
            out += QStringLiteral("kp:") + Name + u':' + (H == FormChanges ? upper : ch) + u'\n';
        }
        out += heard("ku", f, Name, Preview, t.letterCode, 0);
        if (H == PrintsOnly)
            text += ch;
        else if (H == ControlChanges || H == FormChanges)
            text += upper;
    }
    out += heardKey(f, Name, Preview, 113, 0);
    if (holdsText(Name))
        out += QStringLiteral("text:") + Name + u':' + text + u'\n';
    return out;
}

void layout(const char* Name)
{
    run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QString::fromLatin1(Name)});
}

// With no delay, the keys come as a burst, several in one millisecond.
void pressKeys(const QStringList& Keys, int DelayMs = 2)
{
    // No --clearmodifiers: it would take Num Lock off meanwhile.
    run(QStringLiteral("xdotool"),
        QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(DelayMs)} + Keys);
}

// The lines of the keys and the text only.
QString heardLines(const QString& Out)
{
    QStringList kept;
    for (const QString& line : Out.split(u'\n', Qt::SkipEmptyParts))
        for (const char* kind : {"kd:", "ku:", "kp:", "text:"})
            if (line.startsWith(QLatin1String(kind)))
                kept << line;
    return kept.isEmpty() ? QString() : kept.join(u'\n') + u'\n';
}

// The control clicked, then the keys typed into it with F2 after them:
// what the form and the control heard, and what it holds.
QString typedInto(ScriptRun& Script, const QString& Id, const FormControl& C, const QStringList& Keys,
                  int DelayMs = 2)
{
    const QString n = QString::fromLatin1(C.name);
    clickOn(Id, QPoint(30, C.top + 12));
    Script.waitFor(QRegularExpression(QStringLiteral("up:%1\\n").arg(n)));
    Script.out.clear();
    pressKeys(Keys + QStringList{QString::number(kF2Keycode)}, DelayMs);
    // The F2's release is the last heard; a control that holds text
    // prints it after that.
    const QString last = holdsText(n) ? QStringLiteral("text:%1:[^\\n]*\\n$").arg(n)
                                      : QStringLiteral("ku:%1:113:0\\n$").arg(n);
    Script.waitFor(QRegularExpression(last));
    return heardLines(std::exchange(Script.out, QString()));
}

} // namespace

// Every Czech dead key with a letter, and a plain letter, typed into every
// focusable control of the form, KeyPreview off and on, the handlers
// printing only, changing or cancelling: the dead key is heard as a key
// that types nothing, the letter's key is heard and then the composed
// character goes through the form's OnKeyPress (with KeyPreview) and the
// control's, which type what they made of it; a key-down handler that
// cancels the letter's key cancels the character.
TEST(ScriptTypedKeys, EveryComposedCharacterGoesThroughOnKeyPress)
{
    for (const bool preview : {false, true})
        for (const Handling h : {PrintsOnly, ControlChanges, ControlCancels, KeyDownCancels, FormChanges}) {
            if (h == FormChanges && !preview)
                continue;
            SCOPED_TRACE(preview ? "KeyPreview" : "no KeyPreview");
            SCOPED_TRACE(kHandlingNames[h]);
            layout("us");
            const QByteArray text = typedForm(preview, h);
            ScriptRun s(text.constData());
            const QString id = s.activeForm(QStringLiteral("Typed"));
            ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
            layout("cz");
            for (const FormControl& c : kFormControls) {
                SCOPED_TRACE(c.name);
                const QString n = QString::fromLatin1(c.name);
                EXPECT_EQ(typedInto(s, id, c, typedKeys()).toStdString(), expectedFor(n, preview, h).toStdString());
            }
            layout("us");
            pressKeys({QStringLiteral("F12")});
            ASSERT_TRUE(s.zsrun.waitForFinished(test::kStateTimeoutMs)) << s.out.toStdString();
            EXPECT_EQ(s.zsrun.exitCode(), 0) << s.zsrun.readAllStandardError().toStdString();
        }
}

// The same characters typed again and again at once, as a fast typist's
// keys come on a busy machine, the same key several times in one
// millisecond: each character arrives once, in its place, and every key
// is heard in the order it was typed.
TEST(ScriptTypedKeys, ComposedCharactersTypedAtOnceArriveEachOnceInTheirOrder)
{
    layout("us");
    ScriptRun s(typedForm(true, PrintsOnly).constData());
    const QString id = s.activeForm(QStringLiteral("Typed"));
    ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
    layout("cz");
    for (const FormControl& c : {kFormControls[0], kFormControls[1], kFormControls[3]}) {
        SCOPED_TRACE(c.name);
        const QString n = QString::fromLatin1(c.name);
        EXPECT_EQ(typedInto(s, id, c, typedKeys(kTypedAgain), 0).toStdString(),
                  expectedFor(n, true, PrintsOnly, kTypedAgain).toStdString());
    }
    layout("us");
    pressKeys({QStringLiteral("F12")});
    ASSERT_TRUE(s.zsrun.waitForFinished(test::kStateTimeoutMs)) << s.out.toStdString();
}

namespace {

// One edit in each language: its OnKeyPress prints the character and
// cancels an "x", its OnKeyDown cancels the key of a "q"; F2 prints the
// edit's text, F12 ends the form.
struct Program {
    const char* language;
    const char* text;
};

const Program kOneEditPrograms[] = {
    {"PascalScript", R"(var f: TForm; e: TEdit;
procedure Activated(Sender: TObject);
begin
  Print('active');
end;
procedure KD(Sender: TObject; var Key: Word; Shift: Integer);
begin
  if Key = 81 then Key := 0;
end;
procedure KU(Sender: TObject; var Key: Word; Shift: Integer);
begin
  if Key = VK_F2 then Print('text:' + e.Text);
  if Key = VK_F12 then f.ModalResult := mrOk;
end;
procedure KP(Sender: TObject; var Key: Char);
begin
  Print('kp:' + Key);
  if Key = 'x' then Key := #0;
end;
begin
  f := TForm.Create(nil);
  f.Caption := 'One edit';
  f.SetBounds(0, 0, 300, 200);
  f.Position := poScreenCenter;
  f.OnActivate := 'Activated';
  e := TEdit.Create(f);
  e.Parent := f;
  e.SetBounds(10, 10, 150, 21);
  e.OnKeyDown := 'KD';
  e.OnKeyUp := 'KU';
  e.OnKeyPress := 'KP';
  Print(f.ShowModal);
  f.Free;
end.
)"},
    {"C++Script", R"(TForm f; TEdit e;
void Activated(TObject Sender)
{
  Print("active");
}
void KD(TObject Sender, int &Key, int Shift)
{
  if (Key == 81) Key = 0;
}
void KU(TObject Sender, int &Key, int Shift)
{
  if (Key == VK_F2) Print("text:" + e.Text);
  if (Key == VK_F12) f.ModalResult = mrOk;
}
void KP(TObject Sender, char &Key)
{
  Print("kp:" + Key);
  if (Key == "x") Key = "";
}
{
  f = new TForm(nil);
  f.Caption = "One edit";
  f.SetBounds(0, 0, 300, 200);
  f.Position = poScreenCenter;
  f.OnActivate = "Activated";
  e = new TEdit(f);
  e.Parent = f;
  e.SetBounds(10, 10, 150, 21);
  e.OnKeyDown = "KD";
  e.OnKeyUp = "KU";
  e.OnKeyPress = "KP";
  Print(f.ShowModal);
  f.Free;
}
)"},
    {"BasicScript", R"(Dim f, e
Sub Activated(Sender)
  Print("active")
End Sub
Sub KD(Sender, ByRef Key, Shift)
  If Key = 81 Then Key = 0
End Sub
Sub KU(Sender, ByRef Key, Shift)
  If Key = VK_F2 Then Print("text:" + e.Text)
  If Key = VK_F12 Then f.ModalResult = mrOk
End Sub
Sub KP(Sender, ByRef Key)
  Print("kp:" + Key)
  If Key = "x" Then Key = ""
End Sub
f = New TForm(nil)
f.Caption = "One edit"
f.SetBounds(0, 0, 300, 200)
f.Position = poScreenCenter
f.OnActivate = "Activated"
e = New TEdit(f)
e.Parent = f
e.SetBounds(10, 10, 150, 21)
e.OnKeyDown = "KD"
e.OnKeyUp = "KU"
e.OnKeyPress = "KP"
Print(f.ShowModal)
f.Free
)"},
    {"JScript", R"(var f, e;
function Activated(Sender)
{
  Print("active");
}
function KD(Sender, &Key, Shift)
{
  if (Key == 81) Key = 0;
}
function KU(Sender, &Key, Shift)
{
  if (Key == VK_F2) Print("text:" + e.Text);
  if (Key == VK_F12) f.ModalResult = mrOk;
}
function KP(Sender, &Key)
{
  Print("kp:" + Key);
  if (Key == "x") Key = "";
}
f = new TForm(nil);
f.Caption = "One edit";
f.SetBounds(0, 0, 300, 200);
f.Position = poScreenCenter;
f.OnActivate = "Activated";
e = new TEdit(f);
e.Parent = f;
e.SetBounds(10, 10, 150, 21);
e.OnKeyDown = "KD";
e.OnKeyUp = "KU";
e.OnKeyPress = "KP";
Print(f.ShowModal);
f.Free;
)"},
};

} // namespace

// ´ o, x, ˇ d and q on a Czech keyboard, in each language: the composed
// characters reach OnKeyPress, the x is cancelled there and the q by
// OnKeyDown; the edit holds "óď".
TEST(ScriptTypedKeys, ComposedCharactersReachOnKeyPressInEveryLanguage)
{
    for (const Program& p : kOneEditPrograms) {
        SCOPED_TRACE(p.language);
        layout("us");
        ScriptRun s(p.text, 1, QString::fromLatin1(p.language));
        const QString id = s.activeForm(QStringLiteral("One edit"));
        ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
        clickOn(id, QPoint(30, 20));
        layout("cz");
        s.out.clear();
        pressKeys({QStringLiteral("21"), QStringLiteral("32"), QStringLiteral("53"), QStringLiteral("shift+21"),
                   QStringLiteral("40"), QStringLiteral("24"), QString::number(kF2Keycode)});
        EXPECT_TRUE(s.waitFor(QRegularExpression(QStringLiteral("text:[^\n]*\n"))));
        EXPECT_EQ(heardLines(s.out).toStdString(), "kp:ó\nkp:x\nkp:ď\ntext:óď\n");
        layout("us");
        pressKeys({QStringLiteral("F12")});
        ASSERT_TRUE(s.zsrun.waitForFinished(test::kStateTimeoutMs)) << s.out.toStdString();
    }
}

namespace {

// A combo box that picks from its list, whose items begin with d, ď and
// ó: it prints the characters it hears ("kp:CHAR"), its drop-down
// ("dropdown") and the user's pick ("click INDEX"); F12 ends the form.
const char kPickForm[] = R"(var f: TForm; c: TComboBox;

procedure Activated(Sender: TObject);
begin
  Print('active');
end;

procedure KP(Sender: TObject; var Key: Char);
begin
  Print('kp:' + Key);
end;

procedure KU(Sender: TObject; var Key: Word; Shift: Integer);
begin
  if Key = VK_F12 then f.ModalResult := mrOk;
end;

procedure Dropped(Sender: TObject);
begin
  Print('dropdown');
end;

procedure Clicked(Sender: TObject);
begin
  Print('click ' + IntToStr(c.ItemIndex));
end;

begin
  f := TForm.Create(nil);
  f.Caption := 'Pick';
  f.SetBounds(0, 0, 300, 200);
  f.Position := poScreenCenter;
  f.OnActivate := 'Activated';
  c := TComboBox.Create(f);
  c.Parent := f;
  c.SetBounds(10, 10, 150, 21);
  c.Style := csDropDownList;
  c.Items.Add('abc');
  c.Items.Add('dog');
  c.Items.Add('ďáb');
  c.Items.Add('óda');
  c.ItemIndex := 0;
  c.OnKeyPress := 'KP';
  c.OnKeyUp := 'KU';
  c.OnDropDown := 'Dropped';
  c.OnClick := 'Clicked';
  Print(f.ShowModal);
  f.Free;
end.
)";

} // namespace

// A character typed on a Czech keyboard into a combo box's dropped-down
// list, composed or not: the combo box's OnKeyPress hears it, and the
// list goes to the item it begins, which Return picks.
TEST(ScriptTypedKeys, ACharacterTypedIntoADroppedDownListGoesThroughOnKeyPress)
{
    const struct {
        QStringList keys;
        const char* character;
        int item;
    } typed[] = {{{QStringLiteral("40")}, "d", 1},
                 {{QStringLiteral("shift+21"), QStringLiteral("40")}, "ď", 2},
                 {{QStringLiteral("21"), QStringLiteral("32")}, "ó", 3}};
    // A form each: the list would search for the characters typed into it
    // a moment before as well.
    for (const auto& t : typed) {
        SCOPED_TRACE(t.character);
        layout("us");
        ScriptRun s(kPickForm);
        const QString id = s.activeForm(QStringLiteral("Pick"));
        ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
        s.out.clear();
        // The form has seen the layout change once it drops the list down.
        layout("cz");
        pressKeys({QStringLiteral("alt+Down")});
        ASSERT_TRUE(s.waitFor(QRegularExpression(QStringLiteral("dropdown\n")))) << s.out.toStdString();
        pressKeys(t.keys + QStringList{QStringLiteral("Return")});
        layout("us");
        // The pick, and Return's own character, in whichever order.
        EXPECT_TRUE(s.waitFor(QRegularExpression(QStringLiteral("(?s)(?=.*click \\d+\n)(?=.*kp:\r\n)"))))
            << s.out.toStdString();
        s.out.remove(QStringLiteral("dropdown\n")).remove(QStringLiteral("kp:\r\n"));
        EXPECT_EQ(s.out.toStdString(),
                  (QStringLiteral("kp:") + QString::fromUtf8(t.character) + QStringLiteral("\nclick %1\n").arg(t.item))
                      .toStdString());
        pressKeys({QStringLiteral("F12")});
        ASSERT_TRUE(s.zsrun.waitForFinished(test::kStateTimeoutMs)) << s.out.toStdString();
    }
}

namespace {

// The form "Other keys": an edit, a memo, a combo box, a list box and a
// button captioned "&Tlac" that prints "click" when clicked; the controls
// print the keys they hear, F12 ends the form.
const char kOtherKeysForm[] = R"(var f: TForm; b: TButton;

procedure Activated(Sender: TObject);
begin
  Print('active');
end;

procedure KD(Sender: TObject; var Key: Word; Shift: Integer);
begin
  Print('kd:' + TComponent(Sender).Name + ':' + IntToStr(Key) + ':' + IntToStr(Shift));
end;

procedure KU(Sender: TObject; var Key: Word; Shift: Integer);
begin
  Print('ku:' + TComponent(Sender).Name + ':' + IntToStr(Key) + ':' + IntToStr(Shift));
  if Key = VK_F12 then f.ModalResult := mrOk;
end;

procedure Clicked(Sender: TObject);
begin
  Print('click');
end;

procedure MU(Sender: TObject; Button: TMouseButton; Shift: Integer; X, Y: Integer);
begin
  Print('up:' + TComponent(Sender).Name);
end;

procedure Put(c: TWinControl; AName: String; ATop: Integer);
begin
  c.Name := AName;
  c.Parent := f;
  c.SetBounds(10, ATop, 150, 25);
  c.OnKeyDown := 'KD';
  c.OnKeyUp := 'KU';
  c.OnMouseUp := 'MU';
end;

begin
  f := TForm.Create(nil);
  f.Name := 'f';
  f.Caption := 'Other keys';
  f.SetBounds(0, 0, 300, 250);
  f.Position := poScreenCenter;
  f.OnActivate := 'Activated';
  Put(TEdit.Create(f), 'e', 10);
  Put(TMemo.Create(f), 'm', 45);
  Put(TComboBox.Create(f), 'c', 80);
  Put(TListBox.Create(f), 'l', 115);
  b := TButton.Create(f);
  Put(b, 'b', 150);
  b.Caption := '&Tlac';
  b.OnClick := 'Clicked';
  Print(f.ShowModal);
  f.Free;
end.
)";

QString keyLines(const QString& Out)
{
    QStringList kept;
    for (const QString& line : Out.split(u'\n', Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1String("kd:")) || line.startsWith(QLatin1String("ku:")))
            kept << line;
    return kept.isEmpty() ? QString() : kept.join(u'\n') + u'\n';
}

// The keys typed, with F2 after them, into the control that has the
// focus: what it heard, once it heard the F2's release.
QString keysTyped(ScriptRun& Script, const char* Name, const QStringList& Keys)
{
    pressKeys(Keys + QStringList{QString::number(kF2Keycode)});
    Script.waitFor(QRegularExpression(QStringLiteral("ku:%1:113:0\n").arg(QLatin1String(Name))));
    return std::exchange(Script.out, QString());
}

// The control clicked (a button prints its click after its release); the
// keys typed into it.
QString keysInto(ScriptRun& Script, const QString& Id, const char* Name, int Top, const QStringList& Keys)
{
    clickOn(Id, QPoint(30, Top + 12));
    Script.waitFor(QRegularExpression(QStringLiteral("up:%1\n").arg(QLatin1String(Name))));
    Script.out.clear();
    return keysTyped(Script, Name, Keys);
}

} // namespace

// Alt with the button's mnemonic typed into the edit: the edit hears the
// letter's key with ssAlt before the button is clicked, as with Alt and a
// letter that is no mnemonic; the focus stays in the edit.
TEST(ScriptTypedKeys, AltWithAMnemonicIsHeardBeforeTheButtonIsClicked)
{
    layout("us");
    ScriptRun s(kOtherKeysForm);
    const QString id = s.activeForm(QStringLiteral("Other keys"));
    ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
    QString got = keysInto(s, id, "e", 10, {QStringLiteral("alt+a"), QStringLiteral("alt+t")});
    // The button may show its press a while before it clicks.
    if (!got.contains(QLatin1String("click\n")) && s.waitFor(QRegularExpression(QStringLiteral("click\n"))))
        got += std::exchange(s.out, QString());
    const QString tail = QStringLiteral("kd:e:113:0\nku:e:113:0\n");
    // xdotool lets go of Alt first.
    EXPECT_EQ(keyLines(got).toStdString(), ("kd:e:18:2\nkd:e:65:2\nku:e:18:0\nku:e:65:0\n"
                                            "kd:e:18:2\nkd:e:84:2\nku:e:18:0\nku:e:84:0\n" +
                                            tail)
                                               .toStdString());
    // Heard before the click.
    const qsizetype click = got.indexOf(QLatin1String("click\n"));
    EXPECT_GE(click, 0) << got.toStdString();
    EXPECT_LT(got.indexOf(QLatin1String("kd:e:84:2")), click) << got.toStdString();
    pressKeys({QStringLiteral("F12")});
    ASSERT_TRUE(s.zsrun.waitForFinished(test::kStateTimeoutMs)) << s.out.toStdString();
}

// The visible windows of the runner (a menu is one).
int windowsShown(const ScriptRun& Script)
{
    return int(run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                              QString::number(Script.zsrun.processId())})
                   .split(u'\n', Qt::SkipEmptyParts)
                   .size());
}

// The Menu key on an edit, a memo, a combo box, a list box and a button:
// each hears it (93) going down and up; the edit, the memo and the combo
// box then show their context menu, which takes the press of the Escape
// after it (its release goes where the focus is once the menu closed),
// where the list box and the button hear the Escape's press.
TEST(ScriptTypedKeys, TheMenuKeyIsHeardOnEveryControl)
{
    layout("us");
    ScriptRun s(kOtherKeysForm);
    const QString id = s.activeForm(QStringLiteral("Other keys"));
    ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
    const int windows = windowsShown(s);
    const struct {
        const char* name;
        int top;
        bool menu;
    } controls[] = {{"e", 10, true}, {"m", 45, true}, {"c", 80, true}, {"l", 115, false}, {"b", 150, false}};
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        const QString n = QString::fromLatin1(c.name);
        clickOn(id, QPoint(30, c.top + 12));
        s.waitFor(QRegularExpression(QStringLiteral("up:%1\n").arg(n)));
        s.out.clear();
        pressKeys({QStringLiteral("Menu")});
        s.waitFor(QRegularExpression(QStringLiteral("ku:%1:93:0\n").arg(n)));
        if (c.menu)
            EXPECT_TRUE(QTest::qWaitFor([&] { return windowsShown(s) > windows; }, test::kStateTimeoutMs));
        // Escape, and F2 once the menu has gone.
        pressKeys({QStringLiteral("Escape")});
        EXPECT_TRUE(QTest::qWaitFor([&] { return windowsShown(s) == windows; }, test::kStateTimeoutMs));
        QString got = std::exchange(s.out, QString());
        got = keyLines(got + keysTyped(s, c.name, {}));
        got.remove(QRegularExpression(QStringLiteral("ku:[a-z]+:27:0\n")));
        const QString escape = c.menu ? QString() : QStringLiteral("kd:%1:27:0\n").arg(n);
        EXPECT_EQ(got.toStdString(), (QStringLiteral("kd:%1:93:0\nku:%1:93:0\n").arg(n) + escape +
                                      QStringLiteral("kd:%1:113:0\nku:%1:113:0\n").arg(n))
                                         .toStdString());
    }
    pressKeys({QStringLiteral("F12")});
    ASSERT_TRUE(s.zsrun.waitForFinished(test::kStateTimeoutMs)) << s.out.toStdString();
}

// The pad's 5 with Num Lock off is the platform's VK_CLEAR (12); with Num
// Lock on, VK_NUMPAD5 (101).
TEST(ScriptTypedKeys, ThePadsFiveWithNumLockOffIsClear)
{
    layout("us");
    ScriptRun s(kOtherKeysForm);
    const QString id = s.activeForm(QStringLiteral("Other keys"));
    ASSERT_FALSE(id.isEmpty()) << s.out.toStdString() << s.zsrun.readAllStandardError().toStdString();
    const QString pad5 = QString::number(numericPadKeys()[5].keycode);
    // Num Lock off, whatever it was.
    QString got = keyLines(keysInto(s, id, "e", 10, {pad5}));
    if (got.contains(QLatin1String(":101:")))
        got = keyLines(keysTyped(s, "e", {QString::number(kNumLockKeycode), pad5})).remove(QStringLiteral("kd:e:144:0\nku:e:144:0\n"));
    EXPECT_EQ(got.toStdString(), "kd:e:12:0\nku:e:12:0\nkd:e:113:0\nku:e:113:0\n");
    EXPECT_EQ(keyLines(keysTyped(s, "e", {QString::number(kNumLockKeycode), pad5})).toStdString(),
              "kd:e:144:0\nku:e:144:0\nkd:e:101:0\nku:e:101:0\nkd:e:113:0\nku:e:113:0\n");
    pressKeys({QStringLiteral("F12")});
    ASSERT_TRUE(s.zsrun.waitForFinished(test::kStateTimeoutMs)) << s.out.toStdString();
}
