// Controls that a script makes on a form of its own, under the user's
// mouse and keyboard: the events pass through the window as real input
// does, so the widget under the pointer (a list's or memo's viewport, a
// combo box's edit field) or the one with the focus (a combo box's
// dropped-down list) takes them. Every control runs its own mouse, key and
// focus handlers, and only its own; and a control made without a size
// shows at its kind's.

#include "../TestUtil.h"
#include "ScriptedServices.h"
#include "StdCtrls.h"
#include "Variant.h"
#include "zs_iclassesrtti.h"
#include "zs_iformsrtti.h"
#include "zs_items.h"
#include "zs_script.h"
#include "zs_sysfuncs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class ScriptForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        zsRegisterSysFunctions();
        zsStartPlatformModules();
    }
    void TearDown() override
    {
        // The forms the script left behind go with it.
        script.reset();
    }

    // Compiles and runs the program with Print, as the script runner has it.
    ::testing::AssertionResult run(const QString& language, const QString& program)
    {
        output.clear();
        script = std::make_unique<TzsScript>(nullptr);
        script->AddRTTI();
        script->AddMethod(QStringLiteral("procedure Print(s: Variant)"),
                          [this](plat::TObject*, const plat::TClass*, const QString&, TzsMethodHelper* c) {
                              output += plat::VarToStr(c->GetParam(0)) + u'\n';
                              return plat::Null();
                          });
        script->SyntaxType = language;
        script->Lines.SetText(program);
        if (!script->Compile())
            return ::testing::AssertionFailure() << script->ErrorPosition.toStdString() << " "
                                                 << script->ErrorMessage.toStdString();
        script->Execute();
        return ::testing::AssertionSuccess();
    }

    // The form the script shows under that caption, once it is on the screen.
    static plat::TForm* shownForm(const QString& Caption)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == Caption) {
                if (!QTest::qWaitForWindowExposed(w))
                    return nullptr;
                return dynamic_cast<plat::TForm*>(plat::TControl::FromWidget(w));
            }
        return nullptr;
    }

    // The point of the control in its form's window.
    static QPoint inWindow(const plat::TControl* Control, QPoint At)
    {
        return Control->Widget()->mapTo(Control->Widget()->window(), At);
    }

    plat::ScriptedServices ui;
    plat::ScopedServices useUi{ui};
    std::unique_ptr<TzsScript> script;
    QString output;
};

// One control of each kind the script may make, every mouse event of the
// control (and of the form) set to a handler that says who got which.
const char kEveryControl[] = R"(var f: TForm;

procedure Say(Sender: TObject; What: String);
begin
  Print(TComponent(Sender).Name + ' ' + What);
end;

procedure Clicked(Sender: TObject);
begin
  Say(Sender, 'Click');
end;

procedure DblClicked(Sender: TObject);
begin
  Say(Sender, 'DblClick');
end;

procedure Down(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  Say(Sender, 'MouseDown ' + IntToStr(X) + ',' + IntToStr(Y));
end;

procedure Moved(Sender: TObject; Shift: TShiftState; X, Y: Integer);
begin
  Say(Sender, 'MouseMove ' + IntToStr(X) + ',' + IntToStr(Y));
end;

procedure Up(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  Say(Sender, 'MouseUp ' + IntToStr(X) + ',' + IntToStr(Y));
end;

procedure Handle(c: TControl);
begin
  c.OnClick := 'Clicked';
  c.OnDblClick := 'DblClicked';
  c.OnMouseDown := 'Down';
  c.OnMouseMove := 'Moved';
  c.OnMouseUp := 'Up';
end;

procedure Put(c: TControl; AName: String; ALeft, ATop, AWidth, AHeight: Integer);
begin
  c.Name := AName;
  c.Parent := f;
  c.SetBounds(ALeft, ATop, AWidth, AHeight);
  Handle(c);
end;

var l: TListBox; m: TMemo; cb: TComboBox; lb: TLabel; g: TGroupBox;
begin
  f := TForm.Create(nil);
  f.Name := 'Form';
  f.Caption := 'Every control';
  f.SetBounds(0, 0, 460, 340);
  Handle(f);
  Put(TButton.Create(f), 'Button', 10, 10, 100, 25);
  Put(TCheckBox.Create(f), 'Check', 10, 45, 100, 20);
  Put(TRadioButton.Create(f), 'Radio', 10, 75, 100, 20);
  Put(TEdit.Create(f), 'Edit', 10, 105, 100, 21);
  cb := TComboBox.Create(f);
  Put(cb, 'Combo', 10, 140, 150, 21);
  cb.Items.Add('one');
  cb.Items.Add('two');
  lb := TLabel.Create(f);
  Put(lb, 'Label', 10, 175, 0, 0);
  lb.Caption := 'A label to click';
  l := TListBox.Create(f);
  Put(l, 'List', 200, 10, 150, 90);
  l.Items.Add('alfa');
  l.Items.Add('beta');
  l.Items.Add('gama');
  m := TMemo.Create(f);
  Put(m, 'Memo', 200, 110, 150, 70);
  m.Lines.Add('first line');
  g := TGroupBox.Create(f);
  Put(g, 'Group', 200, 190, 150, 60);
  g.Caption := 'Group';
  Put(TScrollBox.Create(f), 'Scroll', 10, 210, 150, 60);
  f.Show;
end.
)";

// A table of the control classes: a move over each, a click and a double
// click reach its own five handlers, with the points in its own
// coordinates, and nobody else's (the form's included).
TEST_F(ScriptForm, EveryControlRunsItsOwnMouseHandlersAndNoOneElses)
{
    ASSERT_TRUE(run(QStringLiteral("PascalScript"), QString::fromLatin1(kEveryControl)));
    plat::TForm* form = shownForm(QStringLiteral("Every control"));
    ASSERT_NE(form, nullptr);
    QWindow* window = form->Dialog()->windowHandle();

    struct Case {
        const char* name;
        QPoint at; // in the control; the middle when null
    };
    const Case cases[] = {
        {"Button", {}}, {"Check", {}}, {"Radio", {}},  {"Edit", {}},   {"Combo", {30, 10}}, {"Label", {}},
        {"List", {}},   {"Memo", {}},  {"Group", {}}, {"Scroll", {}}, {"Form", {420, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* control = c.name == std::string("Form")
                            ? form
                            : dynamic_cast<plat::TControl*>(form->FindComponent(QString::fromLatin1(c.name)));
        ASSERT_NE(control, nullptr);
        const QPoint at = c.at.isNull() ? QPoint(control->Width() / 2, control->Height() / 2) : c.at;
        const QString name = QString::fromLatin1(c.name);
        const QString xy = QStringLiteral(" %1,%2\n").arg(at.x()).arg(at.y());
        const QPoint point = inWindow(control, at);

        output.clear();
        QTest::mouseMove(window, point);
        EXPECT_EQ(output, name + QStringLiteral(" MouseMove") + xy);

        output.clear();
        QTest::mouseClick(window, Qt::LeftButton, {}, point);
        // Down first; the click and the release after it, in either order.
        const QString down = name + QStringLiteral(" MouseDown") + xy;
        const QString up = name + QStringLiteral(" MouseUp") + xy;
        const QString click = name + QStringLiteral(" Click\n");
        EXPECT_TRUE(output == down + up + click || output == down + click + up) << output.toStdString();

        output.clear();
        QTest::mouseDClick(window, Qt::LeftButton, {}, point);
        EXPECT_TRUE(output.contains(name + QStringLiteral(" DblClick\n"))) << output.toStdString();
        for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(line.startsWith(name + u' ')) << line.toStdString();
    }
}

// The list box of a form in each language: a click on its second item
// selects it, and the script's handlers see the point in the list and
// the item chosen, OnMouseDown too.
TEST_F(ScriptForm, AClickOnAListItemRunsTheListsHandlersInEveryLanguage)
{
    struct Case {
        const char* language;
        const char* program;
    };
    const Case cases[] = {
        {"PascalScript", R"(var f: TForm; l: TListBox;
procedure Down(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  Print('down ' + IntToStr(X) + ',' + IntToStr(Y) + ' ' + IntToStr(l.ItemIndex));
end;
procedure Clicked(Sender: TObject);
begin
  Print('click ' + IntToStr(l.ItemIndex));
end;
begin
  f := TForm.Create(nil);
  f.Caption := 'List form';
  f.SetBounds(0, 0, 300, 200);
  l := TListBox.Create(f);
  l.Parent := f;
  l.SetBounds(10, 10, 150, 100);
  l.Items.Add('alfa');
  l.Items.Add('beta');
  l.Items.Add('gama');
  l.OnMouseDown := 'Down';
  l.OnClick := 'Clicked';
  f.Show;
end.
)"},
        {"C++Script", R"(TForm f; TListBox l;
void Down(TObject Sender, int Button, int Shift, int X, int Y)
{
  Print("down " + IntToStr(X) + "," + IntToStr(Y) + " " + IntToStr(l.ItemIndex));
}
void Clicked(TObject Sender)
{
  Print("click " + IntToStr(l.ItemIndex));
}
{
  f = new TForm(nil);
  f.Caption = "List form";
  f.SetBounds(0, 0, 300, 200);
  l = new TListBox(f);
  l.Parent = f;
  l.SetBounds(10, 10, 150, 100);
  l.Items.Add("alfa");
  l.Items.Add("beta");
  l.Items.Add("gama");
  l.OnMouseDown = "Down";
  l.OnClick = "Clicked";
  f.Show;
}
)"},
        {"BasicScript", R"(Dim f, l
Sub Down(Sender, Button, Shift, X, Y)
  Print("down " + IntToStr(X) + "," + IntToStr(Y) + " " + IntToStr(l.ItemIndex))
End Sub
Sub Clicked(Sender)
  Print("click " + IntToStr(l.ItemIndex))
End Sub
f = New TForm(nil)
f.Caption = "List form"
f.SetBounds(0, 0, 300, 200)
l = New TListBox(f)
l.Parent = f
l.SetBounds(10, 10, 150, 100)
l.Items.Add("alfa")
l.Items.Add("beta")
l.Items.Add("gama")
l.OnMouseDown = "Down"
l.OnClick = "Clicked"
f.Show
)"},
        {"JScript", R"(var f, l;
function Down(Sender, Button, Shift, X, Y)
{
  Print("down " + IntToStr(X) + "," + IntToStr(Y) + " " + IntToStr(l.ItemIndex));
}
function Clicked(Sender)
{
  Print("click " + IntToStr(l.ItemIndex));
}
f = new TForm(nil);
f.Caption = "List form";
f.SetBounds(0, 0, 300, 200);
l = new TListBox(f);
l.Parent = f;
l.SetBounds(10, 10, 150, 100);
l.Items.Add("alfa");
l.Items.Add("beta");
l.Items.Add("gama");
l.OnMouseDown = "Down";
l.OnClick = "Clicked";
f.Show;
)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(run(QString::fromLatin1(c.language), QString::fromLatin1(c.program)));
        plat::TForm* form = shownForm(QStringLiteral("List form"));
        ASSERT_NE(form, nullptr);
        auto* list = dynamic_cast<plat::TListBox*>(form->Controls(0));
        ASSERT_NE(list, nullptr);
        auto* view = static_cast<QListWidget*>(list->Widget());
        // The middle of "beta", where the user sees it.
        const QPoint onBeta = view->viewport()->mapTo(view, view->visualItemRect(view->item(1)).center());
        QTest::mouseClick(form->Dialog()->windowHandle(), Qt::LeftButton, {}, inWindow(list, onBeta));
        EXPECT_EQ(list->ItemIndex(), 1);
        // The list has picked the item when the press reaches the script,
        // as on the platform.
        EXPECT_EQ(output, QStringLiteral("down %1,%2 1\nclick 1\n").arg(onBeta.x()).arg(onBeta.y()));
        script.reset();
        EXPECT_EQ(shownForm(QStringLiteral("List form")), nullptr) << "the script's form went with it";
    }
}

// Controls made without a size, each on a place of its own, one given only
// a width and one only its place and width, and one with a size of its own.
const char kSizeless[] = R"(var f: TForm; b: TButton; e: TEdit; m: TMemo; own: TListBox;

procedure Clicked(Sender: TObject);
begin
  Print('clicked ' + TComponent(Sender).Name);
end;

procedure Add(c: TControl; AName: String; ATop: Integer);
begin
  c.Name := AName;
  c.Parent := f;
  c.Top := ATop;
  c.Left := 5;
end;

begin
  f := TForm.Create(nil);
  f.Caption := 'Sizeless';
  f.SetBounds(0, 0, 700, 560);
  b := TButton.Create(f);
  b.Parent := f;
  b.Caption := 'OK';
  b.Name := 'Button';
  b.OnClick := 'Clicked';
  Add(TCheckBox.Create(f), 'CheckBox', 30);
  Add(TRadioButton.Create(f), 'RadioButton', 50);
  Add(TEdit.Create(f), 'Edit', 70);
  Add(TComboBox.Create(f), 'ComboBox', 95);
  Add(TListBox.Create(f), 'ListBox', 120);
  Add(TMemo.Create(f), 'Memo', 220);
  Add(TGroupBox.Create(f), 'GroupBox', 310);
  Add(TScrollBox.Create(f), 'ScrollBox', 420);
  e := TEdit.Create(f);
  e.Width := 200;
  e.Parent := f;
  e.Name := 'WidthOnly';
  e.SetBounds(300, 5, e.Width, e.Height);
  m := TMemo.Create(f);
  m.Parent := f;
  m.Name := 'PlaceAndWidth';
  m.Left := 300;
  m.Top := 40;
  m.Width := 150;
  own := TListBox.Create(f);
  own.Name := 'OwnSize';
  own.Parent := f;
  own.SetBounds(300, 150, 60, 40);
  own.Height := 45;
  f.Show;
end.
)";

// Each kind of control starts at a size of its own that shows it, as it
// does on the platform the scripts were written for; what the script sets
// of it wins, and what it leaves stays. A button made with no size at all
// takes the user's click.
TEST_F(ScriptForm, ControlsMadeWithoutASizeShowAtTheirKindsSize)
{
    ASSERT_TRUE(run(QStringLiteral("PascalScript"), QString::fromLatin1(kSizeless)));
    plat::TForm* form = shownForm(QStringLiteral("Sizeless"));
    ASSERT_NE(form, nullptr);
    const struct {
        const char* name;
        QSize size;
    } cases[] = {
        {"Button", {75, 25}},     {"CheckBox", {97, 17}},    {"RadioButton", {113, 17}},
        {"Edit", {121, 21}},      {"ComboBox", {145, 21}},   {"ListBox", {121, 97}},
        {"Memo", {185, 89}},      {"GroupBox", {185, 105}},  {"ScrollBox", {185, 41}},
        {"WidthOnly", {200, 21}}, {"PlaceAndWidth", {150, 89}}, {"OwnSize", {60, 45}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* control = dynamic_cast<plat::TControl*>(form->FindComponent(QString::fromLatin1(c.name)));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(QSize(control->Width(), control->Height()), c.size);
        // What the user sees: the widget itself, on the screen at that size.
        EXPECT_TRUE(control->Widget()->isVisible());
        EXPECT_EQ(control->Widget()->size(), c.size);
        EXPECT_TRUE(form->Widget()->rect().contains(control->Widget()->geometry()));
    }
    auto* button = dynamic_cast<plat::TControl*>(form->FindComponent(QStringLiteral("Button")));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(form->Dialog()->windowHandle(), Qt::LeftButton, {}, inWindow(button, QPoint(37, 12)));
    EXPECT_EQ(output, QStringLiteral("clicked Button\n"));
}

// Windowed controls of each kind with their focus and key handlers, which
// say who got what; the combo box in each of its styles. The key handlers
// swallow a typed "x" and VK_UP, and turn an "a" into a "b".
const char kKeyboard[] = R"(var f: TForm;

procedure Say(Sender: TObject; What: String);
begin
  Print(TComponent(Sender).Name + ' ' + What);
end;

procedure Entered(Sender: TObject);
begin
  Say(Sender, 'Enter');
end;

procedure Exited(Sender: TObject);
begin
  Say(Sender, 'Exit');
end;

procedure Down(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  Say(Sender, 'KeyDown ' + IntToStr(Key));
  if Key = VK_UP then Key := 0;
end;

procedure Up(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  Say(Sender, 'KeyUp ' + IntToStr(Key));
end;

procedure Pressed(Sender: TObject; var Key: Char);
begin
  Say(Sender, 'KeyPress ' + Key);
  if Key = 'x' then Key := #0;
  if Key = 'a' then Key := 'b';
end;

procedure Changed(Sender: TObject);
begin
  Say(Sender, 'Change ' + IntToStr(TComboBox(Sender).ItemIndex));
end;

procedure ComboClicked(Sender: TObject);
begin
  Say(Sender, 'Click ' + IntToStr(TComboBox(Sender).ItemIndex));
end;

procedure Dropped(Sender: TObject);
begin
  Say(Sender, 'DropDown');
end;

procedure Closed(Sender: TObject);
begin
  Say(Sender, 'CloseUp');
end;

procedure Put(c: TWinControl; AName: String; ATop: Integer);
begin
  c.Name := AName;
  c.Parent := f;
  c.SetBounds(10, ATop, 150, 22);
  c.OnEnter := 'Entered';
  c.OnExit := 'Exited';
  c.OnKeyDown := 'Down';
  c.OnKeyUp := 'Up';
  c.OnKeyPress := 'Pressed';
end;

procedure PutCombo(AName: String; ATop: Integer; AStyle: TComboBoxStyle);
var cb: TComboBox;
begin
  cb := TComboBox.Create(f);
  Put(cb, AName, ATop);
  cb.Style := AStyle;
  cb.Items.Add('one');
  cb.Items.Add('two');
  cb.Items.Add('three');
  cb.OnChange := 'Changed';
  cb.OnClick := 'ComboClicked';
  cb.OnDropDown := 'Dropped';
  cb.OnCloseUp := 'Closed';
end;

var l: TListBox;
begin
  f := TForm.Create(nil);
  f.Name := 'Form';
  f.Caption := 'Keyboard';
  f.SetBounds(0, 0, 400, 400);
  Put(TEdit.Create(f), 'Edit', 10);
  Put(TMemo.Create(f), 'Memo', 40);
  l := TListBox.Create(f);
  Put(l, 'List', 70);
  l.Items.Add('alfa');
  l.Items.Add('beta');
  PutCombo('Combo', 100, csDropDown);
  PutCombo('Simple', 130, csSimple);
  PutCombo('DropList', 160, csDropDownList);
  Put(TCheckBox.Create(f), 'Check', 190);
  Put(TRadioButton.Create(f), 'Radio', 220);
  Put(TButton.Create(f), 'Button', 250);
  Put(TScrollBox.Create(f), 'Scroll', 280);
  f.Show;
end.
)";

class ScriptKeyboard : public ScriptForm {
protected:
    // Runs the program and makes its form the active window, as the user's
    // typing needs.
    void start(const QString& language, const QString& program, const QString& caption)
    {
        ASSERT_TRUE(run(language, program));
        form = shownForm(caption);
        ASSERT_NE(form, nullptr);
        window = form->Dialog()->windowHandle();
        form->Dialog()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    template <class C = plat::TWinControl>
    C* control(const char* name) const
    {
        return dynamic_cast<C*>(form->FindComponent(QString::fromLatin1(name)));
    }

    // A key as the user types it: to the window, where the widget with the
    // focus (or the list that is down) takes it.
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(window, key, modifiers); }

    void click(const plat::TControl* c, QPoint at = {5, 5})
    {
        QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(c, at));
    }

    // The row of a combo box's dropped-down list, clicked where the user
    // sees it.
    static void clickListRow(plat::TCustomComboBox* box, int row)
    {
        QAbstractItemView* view = static_cast<QComboBox*>(box->Widget())->view();
        ASSERT_TRUE(view->isVisible());
        const QPoint at = view->viewport()->mapTo(view->window(), view->visualRect(view->model()->index(row, 0)).center());
        QTest::mouseClick(view->window()->windowHandle(), Qt::LeftButton, {}, at);
    }

    plat::TForm* form = nullptr;
    QWindow* window = nullptr;
};

// A table of the classes: each control that the user tabs to, or sets the
// focus to, is entered, runs its key handlers on what is typed and is
// exited as the focus leaves it; no other control hears of it.
TEST_F(ScriptKeyboard, EveryWindowedControlHearsTheKeysAndTheFocus)
{
    start(QStringLiteral("PascalScript"), QString::fromLatin1(kKeyboard), QStringLiteral("Keyboard"));
    // The window gives the focus to its first control as it opens; a click
    // moves it.
    ASSERT_TRUE(control("Edit")->Focused());
    EXPECT_TRUE(output.endsWith(QStringLiteral("Edit Enter\n"))) << output.toStdString();
    output.clear();
    click(control("Memo"));
    EXPECT_EQ(output, QStringLiteral("Edit Exit\nMemo Enter\n"));
    output.clear();
    click(control("Edit"));
    EXPECT_EQ(output, QStringLiteral("Memo Exit\nEdit Enter\n"));

    // The tab order; the scroll box is no tab stop.
    const char* order[] = {"Edit", "Memo", "List", "Combo", "Simple", "DropList", "Check", "Radio", "Button"};
    const QString typed = QStringLiteral(" KeyDown 76\n%1 KeyPress l\n%1 KeyUp 76\n");
    // A combo box's typed text is another entry: none of its items.
    const QString typedText = QStringLiteral(" KeyDown 76\n%1 KeyPress l\n%1 Change -1\n%1 KeyUp 76\n");
    for (size_t i = 0; i < std::size(order); ++i) {
        const QString name = QString::fromLatin1(order[i]);
        SCOPED_TRACE(order[i]);
        ASSERT_TRUE(control(order[i])->Focused());
        output.clear();
        type(Qt::Key_L);
        const bool text = name == QLatin1String("Combo") || name == QLatin1String("Simple");
        EXPECT_EQ(output, name + (text ? typedText : typed).arg(name));
        output.clear();
        type(Qt::Key_Tab);
        const QString next = QString::fromLatin1(order[(i + 1) % std::size(order)]);
        EXPECT_TRUE(output.contains(name + QStringLiteral(" Exit\n") + next + QStringLiteral(" Enter\n")))
            << output.toStdString();
        for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(line.startsWith(name + u' ') || line.startsWith(next + u' ')) << line.toStdString();
    }

    // What a script's SetFocus reaches; a click takes the focus away again.
    auto* scroll = control("Scroll");
    output.clear();
    scroll->SetFocus();
    EXPECT_EQ(output, QStringLiteral("Edit Exit\nScroll Enter\n"));
    output.clear();
    type(Qt::Key_L);
    EXPECT_EQ(output, QStringLiteral("Scroll") + typed.arg(QStringLiteral("Scroll")));
    output.clear();
    click(control("Memo"));
    EXPECT_EQ(output, QStringLiteral("Scroll Exit\nMemo Enter\n"));
}

// What the key handlers do with a key holds for the text of every control
// the user types into, the combo box's edit field included: a swallowed
// character never arrives, a changed one arrives changed.
TEST_F(ScriptKeyboard, KeyHandlersSwallowAndChangeTheKeysOfEveryTextControl)
{
    start(QStringLiteral("PascalScript"), QString::fromLatin1(kKeyboard), QStringLiteral("Keyboard"));
    const struct {
        const char* name;
        const char* text;
    } cases[] = {{"Edit", "cbd"}, {"Memo", "cbd\r\n"}, {"Combo", "cbd"}, {"Simple", "cbd"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* box = control(c.name);
        click(box);
        ASSERT_TRUE(box->Focused());
        box->SetCaption(QString());
        for (Qt::Key key : {Qt::Key_C, Qt::Key_X, Qt::Key_A, Qt::Key_D})
            type(key);
        EXPECT_EQ(box->Caption(), QString::fromLatin1(c.text));
    }
}

// A combo box of each style keeps the focus while its list is down: the
// list neither exits nor enters it again, and the keys typed into the list
// are the combo box's, for its handlers to see and to swallow (VK_UP
// here). An entry picked with the keys or the mouse is the box's change
// and its click; the program's own ItemIndex is no click.
TEST_F(ScriptKeyboard, AComboBoxKeepsTheFocusAndTheKeysWhileItsListIsDown)
{
    start(QStringLiteral("PascalScript"), QString::fromLatin1(kKeyboard), QStringLiteral("Keyboard"));
    const auto noFocusChange = [this] {
        return !output.contains(QStringLiteral(" Exit\n")) && !output.contains(QStringLiteral(" Enter\n"));
    };
    for (const char* name : {"Combo", "Simple", "DropList"}) {
        SCOPED_TRACE(name);
        const QString n = QString::fromLatin1(name);
        auto* box = control<plat::TCustomComboBox>(name);
        ASSERT_NE(box, nullptr);
        output.clear();
        box->SetItemIndex(0);
        EXPECT_FALSE(output.contains(QStringLiteral(" Click"))) << output.toStdString();
        box->SetFocus();
        ASSERT_TRUE(box->Focused());

        output.clear();
        type(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(box->DroppedDown());
        EXPECT_TRUE(output.contains(n + QStringLiteral(" DropDown\n"))) << output.toStdString();
        type(Qt::Key_Down);
        type(Qt::Key_Up);
        EXPECT_TRUE(output.contains(n + QStringLiteral(" KeyDown 40\n") + n + QStringLiteral(" KeyUp 40\n") + n +
                                    QStringLiteral(" KeyDown 38\n") + n + QStringLiteral(" KeyUp 38\n")))
            << output.toStdString();
        type(Qt::Key_Return);
        EXPECT_FALSE(box->DroppedDown());
        EXPECT_EQ(box->ItemIndex(), 1) << "the swallowed VK_UP moved nothing";
        EXPECT_TRUE(output.contains(n + QStringLiteral(" CloseUp\n") + n + QStringLiteral(" Change 1\n") + n +
                                    QStringLiteral(" Click 1\n")))
            << output.toStdString();
        EXPECT_EQ(output.count(QStringLiteral(" Click")), 1) << output.toStdString();
        EXPECT_TRUE(noFocusChange()) << output.toStdString();
        EXPECT_TRUE(box->Focused());

        output.clear();
        type(Qt::Key_Down, Qt::AltModifier);
        clickListRow(box, 2);
        EXPECT_FALSE(box->DroppedDown());
        EXPECT_EQ(box->ItemIndex(), 2);
        EXPECT_TRUE(output.contains(n + QStringLiteral(" Change 2\n") + n + QStringLiteral(" Click 2\n")))
            << output.toStdString();
        EXPECT_EQ(output.count(QStringLiteral(" Click")), 1) << output.toStdString();
        EXPECT_TRUE(noFocusChange()) << output.toStdString();
        EXPECT_TRUE(box->Focused());

        // Leaving it for another control is its one exit.
        output.clear();
        click(control("Edit"));
        EXPECT_EQ(output, n + QStringLiteral(" Exit\nEdit Enter\n"));
    }
}

// Another window taking the input leaves the form's focused control where
// it is: it is not exited, nor entered again as the form comes back. The
// focus that the program moves meanwhile leaves it once.
TEST_F(ScriptKeyboard, AnotherWindowTakingTheInputLeavesTheControlEntered)
{
    start(QStringLiteral("PascalScript"), QString::fromLatin1(kKeyboard), QStringLiteral("Keyboard"));
    ASSERT_TRUE(control("Edit")->Focused());
    QWidget other;
    other.setWindowTitle(QStringLiteral("Other"));
    other.setGeometry(500, 0, 100, 100);
    const auto activate = [](QWidget* w) {
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    };
    output.clear();
    ASSERT_TRUE(activate(&other));
    ASSERT_TRUE(activate(form->Dialog()));
    EXPECT_TRUE(control("Edit")->Focused());
    EXPECT_EQ(output, QString());

    ASSERT_TRUE(activate(&other));
    control("Memo")->SetFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(control("Memo")->Focused());
    EXPECT_EQ(output, QStringLiteral("Edit Exit\nMemo Enter\n"));
}

// The same combo box in each language: keys swallowed in its dropped-down
// list, the item picked there reported by OnChange, and OnExit only when
// the focus goes to the edit beside it.
TEST_F(ScriptKeyboard, AComboBoxsListRunsItsHandlersInEveryLanguage)
{
    struct Case {
        const char* language;
        const char* program;
    };
    const Case cases[] = {
        {"PascalScript", R"(var f: TForm; c: TComboBox; e: TEdit;
procedure Down(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  if Key = VK_UP then Key := 0;
end;
procedure Changed(Sender: TObject);
begin
  Print('change ' + IntToStr(c.ItemIndex));
end;
procedure Exited(Sender: TObject);
begin
  Print('exit');
end;
begin
  f := TForm.Create(nil);
  f.Caption := 'Combo form';
  f.SetBounds(0, 0, 300, 200);
  c := TComboBox.Create(f);
  c.Parent := f;
  c.SetBounds(10, 10, 150, 21);
  c.Items.Add('one');
  c.Items.Add('two');
  c.Items.Add('three');
  c.ItemIndex := 0;
  c.OnKeyDown := 'Down';
  c.OnChange := 'Changed';
  c.OnExit := 'Exited';
  e := TEdit.Create(f);
  e.Parent := f;
  e.SetBounds(10, 50, 150, 21);
  f.Show;
end.
)"},
        {"C++Script", R"(TForm f; TComboBox c; TEdit e;
void Down(TObject Sender, int &Key, int Shift)
{
  if (Key == VK_UP) Key = 0;
}
void Changed(TObject Sender)
{
  Print("change " + IntToStr(c.ItemIndex));
}
void Exited(TObject Sender)
{
  Print("exit");
}
{
  f = new TForm(nil);
  f.Caption = "Combo form";
  f.SetBounds(0, 0, 300, 200);
  c = new TComboBox(f);
  c.Parent = f;
  c.SetBounds(10, 10, 150, 21);
  c.Items.Add("one");
  c.Items.Add("two");
  c.Items.Add("three");
  c.ItemIndex = 0;
  c.OnKeyDown = "Down";
  c.OnChange = "Changed";
  c.OnExit = "Exited";
  e = new TEdit(f);
  e.Parent = f;
  e.SetBounds(10, 50, 150, 21);
  f.Show;
}
)"},
        {"BasicScript", R"(Dim f, c, e
Sub Down(Sender, ByRef Key, Shift)
  If Key = VK_UP Then Key = 0
End Sub
Sub Changed(Sender)
  Print("change " + IntToStr(c.ItemIndex))
End Sub
Sub Exited(Sender)
  Print("exit")
End Sub
f = New TForm(nil)
f.Caption = "Combo form"
f.SetBounds(0, 0, 300, 200)
c = New TComboBox(f)
c.Parent = f
c.SetBounds(10, 10, 150, 21)
c.Items.Add("one")
c.Items.Add("two")
c.Items.Add("three")
c.ItemIndex = 0
c.OnKeyDown = "Down"
c.OnChange = "Changed"
c.OnExit = "Exited"
e = New TEdit(f)
e.Parent = f
e.SetBounds(10, 50, 150, 21)
f.Show
)"},
        {"JScript", R"(var f, c, e;
function Down(Sender, &Key, Shift)
{
  if (Key == VK_UP) Key = 0;
}
function Changed(Sender)
{
  Print("change " + IntToStr(c.ItemIndex));
}
function Exited(Sender)
{
  Print("exit");
}
f = new TForm(nil);
f.Caption = "Combo form";
f.SetBounds(0, 0, 300, 200);
c = new TComboBox(f);
c.Parent = f;
c.SetBounds(10, 10, 150, 21);
c.Items.Add("one");
c.Items.Add("two");
c.Items.Add("three");
c.ItemIndex = 0;
c.OnKeyDown = "Down";
c.OnChange = "Changed";
c.OnExit = "Exited";
e = new TEdit(f);
e.Parent = f;
e.SetBounds(10, 50, 150, 21);
f.Show;
)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        start(QString::fromLatin1(c.language), QString::fromLatin1(c.program), QStringLiteral("Combo form"));
        auto* box = dynamic_cast<plat::TComboBox*>(form->Controls(0));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->Focused()) << "the form's first control";
        type(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(box->DroppedDown());
        type(Qt::Key_Down);
        type(Qt::Key_Down);
        type(Qt::Key_Up);
        type(Qt::Key_Return);
        EXPECT_EQ(box->Text(), QStringLiteral("three"));
        EXPECT_EQ(output, QStringLiteral("change 2\n"));
        type(Qt::Key_Tab);
        EXPECT_EQ(output, QStringLiteral("change 2\nexit\n"));
        script.reset();
        EXPECT_EQ(shownForm(QStringLiteral("Combo form")), nullptr) << "the script's form went with it";
    }
}

} // namespace
