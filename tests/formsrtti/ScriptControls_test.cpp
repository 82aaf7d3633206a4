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
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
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

// Key handlers that hand the control another key: Home becomes End,
// Delete Backspace, Down End, and Up is cancelled; the letters C and K go
// down as Space, C also goes up as Space and K's release is cancelled.
// Typed characters: "a" becomes "b", "q" and " " are cancelled, ";"
// becomes Enter and "," Backspace.
const char kChangedKeys[] = R"(var f: TForm;

procedure Say(Sender: TObject; What: String);
begin
  Print(TComponent(Sender).Name + ' ' + What);
end;

procedure Down(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  Say(Sender, 'KeyDown ' + IntToStr(Key));
  if Key = VK_HOME then Key := VK_END
  else if Key = VK_DELETE then Key := VK_BACK
  else if Key = VK_DOWN then Key := VK_END
  else if Key = VK_UP then Key := 0
  else if (Key = 67) or (Key = 75) then Key := VK_SPACE;
end;

procedure Up(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  if Key = 67 then Key := VK_SPACE
  else if Key = 75 then Key := 0;
end;

procedure Pressed(Sender: TObject; var Key: Char);
begin
  if Key = 'a' then Key := 'b'
  else if (Key = 'q') or (Key = ' ') then Key := #0
  else if Key = ';' then Key := #13
  else if Key = ',' then Key := #8;
end;

procedure Clicked(Sender: TObject);
begin
  Say(Sender, 'Click');
end;

procedure Put(c: TWinControl; AName: String; ATop: Integer);
begin
  c.Name := AName;
  c.Parent := f;
  c.SetBounds(10, ATop, 150, 22);
  c.OnKeyDown := 'Down';
  c.OnKeyUp := 'Up';
  c.OnKeyPress := 'Pressed';
end;

procedure Fill(c: TComboBox);
begin
  c.Items.Add('alfa');
  c.Items.Add('beta');
  c.Items.Add('gama');
end;

var l: TListBox; c: TComboBox; b: TButton;
begin
  f := TForm.Create(nil);
  f.Name := 'Form';
  f.Caption := 'Changed keys';
  f.SetBounds(0, 0, 400, 400);
  Put(TEdit.Create(f), 'Edit', 10);
  Put(TMemo.Create(f), 'Memo', 40);
  c := TComboBox.Create(f);
  Put(c, 'Combo', 70);
  Fill(c);
  l := TListBox.Create(f);
  Put(l, 'List', 100);
  l.Items.Add('alfa');
  l.Items.Add('beta');
  l.Items.Add('gama');
  c := TComboBox.Create(f);
  Put(c, 'DropList', 130);
  c.Style := csDropDownList;
  Fill(c);
  Put(TCheckBox.Create(f), 'Check', 160);
  Put(TRadioButton.Create(f), 'Radio', 190);
  b := TButton.Create(f);
  Put(b, 'Button', 220);
  b.OnClick := 'Clicked';
  f.Show;
end.
)";

// A table: every class of control that the user types into x what its key
// handlers hand back (another key, a cancelled key, going down and going
// up; another character, a cancelled one). The control acts on what the
// handlers gave: an edit's Home turned into End types at the end, its
// Delete turned into Backspace erases backwards, a list's Down turned into
// End goes to the last item, a letter turned into Space clicks a button,
// and a cancelled key does nothing.
TEST_F(ScriptKeyboard, ControlsActOnTheKeysTheirHandlersGive)
{
    start(QStringLiteral("PascalScript"), QString::fromLatin1(kChangedKeys), QStringLiteral("Changed keys"));
    const auto keys = [this](std::initializer_list<Qt::Key> Keys) {
        for (Qt::Key k : Keys)
            type(k);
    };
    for (const char* name : {"Edit", "Memo", "Combo"}) {
        SCOPED_TRACE(name);
        auto* box = control(name);
        click(box);
        ASSERT_TRUE(box->Focused());
        box->SetCaption(QStringLiteral("abcd"));
        const auto text = [box] {
            QString t = box->Caption();
            return t.endsWith(QLatin1String("\r\n")) ? t.chopped(2) : t;
        };
        output.clear();
        keys({Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_Home, Qt::Key_X});
        EXPECT_EQ(text(), QStringLiteral("abcdx")) << "Home went down as End";
        EXPECT_TRUE(output.contains(QString::fromLatin1(name) + QStringLiteral(" KeyDown 36\n"))) << output.toStdString();
        keys({Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_Delete});
        EXPECT_EQ(text(), QStringLiteral("abdx")) << "Delete went down as Backspace";
        keys({Qt::Key_Home, Qt::Key_A, Qt::Key_Q});
        EXPECT_EQ(text(), QStringLiteral("abdxb")) << "a typed as b, q cancelled";
    }
    // Enter handed back breaks the memo's line; Backspace erases
    // backwards in the memo and in the edit.
    auto* memo = control("Memo");
    click(memo);
    ASSERT_TRUE(memo->Focused());
    memo->SetCaption(QStringLiteral("abcd"));
    keys({Qt::Key_End, Qt::Key_Semicolon, Qt::Key_E, Qt::Key_F, Qt::Key_Comma});
    EXPECT_EQ(memo->Caption(), QStringLiteral("abcd\r\ne\r\n"));
    auto* edit = control("Edit");
    click(edit);
    ASSERT_TRUE(edit->Focused());
    edit->SetCaption(QStringLiteral("abcd"));
    keys({Qt::Key_End, Qt::Key_Left, Qt::Key_Comma});
    EXPECT_EQ(edit->Caption(), QStringLiteral("abd"));
    for (const char* name : {"List", "DropList"}) {
        SCOPED_TRACE(name);
        auto* list = control(name);
        list->SetFocus(); // a click would drop the combo box's list down
        ASSERT_TRUE(list->Focused());
        const auto index = [list] {
            if (auto* l = dynamic_cast<plat::TCustomListBox*>(list))
                return l->ItemIndex();
            return dynamic_cast<plat::TCustomComboBox*>(list)->ItemIndex();
        };
        if (auto* l = dynamic_cast<plat::TCustomListBox*>(list))
            l->SetItemIndex(0);
        else
            dynamic_cast<plat::TCustomComboBox*>(list)->SetItemIndex(0);
        type(Qt::Key_Down);
        EXPECT_EQ(index(), 2) << "Down went down as End";
        type(Qt::Key_Up);
        EXPECT_EQ(index(), 2) << "Up was cancelled";
        type(Qt::Key_A);
        EXPECT_EQ(index(), 1) << "a was typed as b, which finds beta";
    }
    // The keys typed into a combo box's dropped-down list are the box's:
    // Down goes down there as End too.
    for (const char* name : {"Combo", "DropList"}) {
        SCOPED_TRACE(name);
        auto* box = control<plat::TCustomComboBox>(name);
        box->SetItemIndex(0);
        box->SetFocus();
        ASSERT_TRUE(box->Focused());
        type(Qt::Key_F4);
        ASSERT_TRUE(box->DroppedDown());
        type(Qt::Key_Down);
        type(Qt::Key_Return);
        EXPECT_FALSE(box->DroppedDown());
        EXPECT_EQ(box->ItemIndex(), 2) << "Down went down as End in the list";
    }
    // C typed twice: a check box is checked and unchecked again, a radio
    // button checked and kept so, a button clicked each time.
    const struct {
        const char* name;
        bool first;
        bool second;
    } buttons[] = {{"Check", true, false}, {"Radio", true, true}, {"Button", false, false}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        auto* button = control(b.name);
        button->SetFocus(); // a click would check it
        ASSERT_TRUE(button->Focused());
        const auto checked = [button] { return static_cast<QAbstractButton*>(button->Widget())->isChecked(); };
        const QString clickLine = QString::fromLatin1(b.name) + QStringLiteral(" Click\n");
        const bool clicks = QString::fromLatin1(b.name) == QLatin1String("Button");
        output.clear();
        type(Qt::Key_C);
        EXPECT_EQ(checked(), b.first);
        EXPECT_EQ(output.count(clickLine), clicks ? 1 : 0) << output.toStdString();
        type(Qt::Key_C);
        EXPECT_EQ(checked(), b.second);
        EXPECT_EQ(output.count(clickLine), clicks ? 2 : 0) << output.toStdString();
        // The cancelled Space character and the cancelled release of K
        // click nothing.
        output.clear();
        type(Qt::Key_Space);
        type(Qt::Key_K);
        EXPECT_EQ(checked(), b.second);
        EXPECT_FALSE(output.contains(QStringLiteral("Click"))) << output.toStdString();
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


// Every control class in every container class a script has: the form
// itself (F), a group box (G), a scroll box (S), a group box in a scroll
// box (GS) and a scroll box in a group box (SG). Each control says who
// got which mouse button, key and focus; the containers and the form too.
// The form is narrow enough that a context menu opens beside the pointer
// on the offscreen screen, not over it.
const char kContainers[] = R"(var f: TForm;

procedure Say(Sender: TObject; What: String);
begin
  Print(TComponent(Sender).Name + ' ' + What);
end;

procedure Clicked(Sender: TObject);
begin
  Say(Sender, 'Click');
end;

procedure Down(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  Say(Sender, 'Down ' + IntToStr(Button));
end;

procedure Up(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  Say(Sender, 'Up ' + IntToStr(Button));
end;

procedure Entered(Sender: TObject);
begin
  Say(Sender, 'Enter');
end;

procedure Exited(Sender: TObject);
begin
  Say(Sender, 'Exit');
end;

procedure KDown(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  Say(Sender, 'KeyDown ' + IntToStr(Key));
end;

procedure KUp(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  Say(Sender, 'KeyUp ' + IntToStr(Key));
end;

procedure KPress(Sender: TObject; var Key: Char);
begin
  Say(Sender, 'KeyPress ' + Key);
end;

procedure Handle(c: TControl; AName: String);
begin
  c.Name := AName;
  c.OnClick := 'Clicked';
  c.OnMouseDown := 'Down';
  c.OnMouseUp := 'Up';
  if c is TWinControl then
  begin
    TWinControl(c).OnEnter := 'Entered';
    TWinControl(c).OnExit := 'Exited';
    TWinControl(c).OnKeyDown := 'KDown';
    TWinControl(c).OnKeyUp := 'KUp';
    TWinControl(c).OnKeyPress := 'KPress';
  end;
end;

procedure Put(c: TControl; p: TWinControl; AName: String; I: Integer);
begin
  c.Parent := p;
  c.SetBounds(5 + (I mod 2) * 110, 20 + (I div 2) * 36, 100, 30);
  Handle(c, AName);
end;

// One control of each class in P, named after P.
procedure Fill(p: TWinControl; Prefix: String);
var cb: TComboBox; l: TListBox; lb: TLabel;
begin
  Put(TButton.Create(f), p, Prefix + 'Button', 0);
  Put(TCheckBox.Create(f), p, Prefix + 'Check', 1);
  Put(TRadioButton.Create(f), p, Prefix + 'Radio', 2);
  Put(TEdit.Create(f), p, Prefix + 'Edit', 3);
  Put(TMemo.Create(f), p, Prefix + 'Memo', 4);
  cb := TComboBox.Create(f);
  Put(cb, p, Prefix + 'Combo', 5);
  cb.Items.Add('one');
  l := TListBox.Create(f);
  Put(l, p, Prefix + 'List', 6);
  l.Items.Add('alfa');
  lb := TLabel.Create(f);
  Put(lb, p, Prefix + 'Label', 7);
  lb.Caption := 'A label';
end;

function Box(c: TWinControl; p: TWinControl; AName: String; ALeft, ATop, AWidth, AHeight: Integer): TWinControl;
begin
  c.Parent := p;
  c.SetBounds(ALeft, ATop, AWidth, AHeight);
  Handle(c, AName);
  Result := c;
end;

begin
  f := TForm.Create(nil);
  f.Caption := 'Containers';
  f.SetBounds(0, 0, 530, 660);
  Handle(f, 'Form');
  Fill(f, 'F');
  Fill(Box(TGroupBox.Create(f), f, 'G', 260, 0, 240, 180), 'G');
  Fill(Box(TScrollBox.Create(f), f, 'S', 0, 200, 240, 180), 'S');
  Fill(Box(TGroupBox.Create(f), Box(TScrollBox.Create(f), f, 'GSOuter', 260, 200, 250, 200), 'GS', 2, 2, 240, 185), 'GS');
  Fill(Box(TScrollBox.Create(f), Box(TGroupBox.Create(f), f, 'SGOuter', 0, 420, 250, 215), 'SG', 5, 20, 240, 185), 'SG');
  f.Show;
end.
)";

// The control whose widget the user sees at that point of the window.
const plat::TControl* controlAt(QWidget* window, QPoint at)
{
    for (QWidget* w = window->childAt(at); w; w = w->parentWidget())
        if (const plat::TControl* c = plat::TControl::FromWidget(w))
            return c;
    return nullptr;
}

// The lines of the output that are of that control.
QStringList linesOf(const QString& output, const QString& name)
{
    QStringList out;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts))
        if (line.startsWith(name + u' '))
            out << line;
    return out;
}

// A table: container x class of control x the user's mouse buttons, keys
// and focus. Each control shows where it was put, runs OnMouseDown and
// OnMouseUp for each of the three buttons (OnClick for the left one), the
// right button's up before the context menu of an edit, a memo or a combo
// box, whose closing click goes on to the control; it is entered as it
// takes the focus and hears the keys typed into it. Nobody else hears of
// it, the containers and the form included; the form hears the keys with
// KeyPreview only, and then before the control.
TEST_F(ScriptKeyboard, EveryControlInEveryContainerShowsAndHearsTheMouseAndTheKeys)
{
    ASSERT_NO_FATAL_FAILURE(
        start(QStringLiteral("PascalScript"), QString::fromLatin1(kContainers), QStringLiteral("Containers")));
    QWidget* formWidget = form->Widget();
    const char* containers[] = {"F", "G", "S", "GS", "SG"};
    const char* classes[] = {"Button", "Check", "Radio", "Edit", "Memo", "Combo", "List", "Label"};
    const QSet<QString> withMenu{QStringLiteral("Edit"), QStringLiteral("Memo"), QStringLiteral("Combo")};
    const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    for (const char* container : containers)
        for (const char* cls : classes) {
            const QString kind = QString::fromLatin1(cls);
            const QString n = QString::fromLatin1(container) + kind;
            SCOPED_TRACE(n.toStdString());
            auto* c = dynamic_cast<plat::TControl*>(form->FindComponent(n));
            ASSERT_NE(c, nullptr);
            const QPoint point = inWindow(c, QPoint(std::min(c->Width() / 2, 40), c->Height() / 2));
            ASSERT_EQ(controlAt(formWidget, point), c) << "what the user sees there";

            for (const Qt::MouseButton button : buttons) {
                const int ord = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1 : 2;
                SCOPED_TRACE(ord);
                output.clear();
                QTest::mousePress(window, button, {}, point);
                QTest::mouseRelease(window, button, {}, point);
                const QStringList mine = linesOf(output, n);
                QStringList mouse;
                for (const QString& line : mine)
                    if (!line.endsWith(QStringLiteral(" Enter")))
                        mouse << line;
                QStringList expected{n + QStringLiteral(" Down %1").arg(ord), n + QStringLiteral(" Up %1").arg(ord)};
                if (button == Qt::LeftButton)
                    expected << n + QStringLiteral(" Click");
                EXPECT_EQ(mouse.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
                // Nobody else's but the control the focus left.
                for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts))
                    EXPECT_TRUE(line.startsWith(n + u' ') || line.endsWith(QStringLiteral(" Exit"))) << line.toStdString();
                // The menu comes after the release; the middle click after
                // it closes it and reaches the control all the same.
                if (button == Qt::RightButton && withMenu.contains(kind)) {
                    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
                } else {
                    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
                }
            }
            if (dynamic_cast<plat::TLabel*>(c))
                continue;

            // The left click gave it the focus.
            const auto* win = dynamic_cast<plat::TWinControl*>(c);
            ASSERT_TRUE(win->Focused());
            for (const bool preview : {false, true}) {
                SCOPED_TRACE(preview ? "KeyPreview" : "no KeyPreview");
                form->SetKeyPreview(preview);
                output.clear();
                type(Qt::Key_F2);
                const QString f2 = preview ? QStringLiteral("Form KeyDown 113\n%1 KeyDown 113\nForm KeyUp 113\n%1 KeyUp 113\n")
                                           : QStringLiteral("%1 KeyDown 113\n%1 KeyUp 113\n");
                EXPECT_EQ(output.toStdString(), f2.arg(n).toStdString());
                output.clear();
                type(Qt::Key_L);
                const QString l = preview ? QStringLiteral("Form KeyDown 76\n%1 KeyDown 76\nForm KeyPress l\n"
                                                           "%1 KeyPress l\nForm KeyUp 76\n%1 KeyUp 76\n")
                                          : QStringLiteral("%1 KeyDown 76\n%1 KeyPress l\n%1 KeyUp 76\n");
                EXPECT_EQ(output.toStdString(), l.arg(n).toStdString());
            }
            form->SetKeyPreview(false);
        }

    // A click on another control while an edit's menu is up is that
    // control's click all the same.
    auto* edit = dynamic_cast<plat::TControl*>(form->FindComponent(QStringLiteral("FEdit")));
    auto* button = dynamic_cast<plat::TControl*>(form->FindComponent(QStringLiteral("GButton")));
    QTest::mouseClick(window, Qt::RightButton, {}, inWindow(edit, QPoint(20, 10)));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    output.clear();
    QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(button, QPoint(20, 10)));
    const QStringList mine = linesOf(output, QStringLiteral("GButton"));
    EXPECT_EQ(mine.join(u'\n').toStdString(), "GButton Down 0\nGButton Up 0\nGButton Click") << output.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
}

// A group box in a scroll box, taller than the scroll box's view, with an
// edit in view and a button beyond it; the form hears the keys first.
struct NestedProgram {
    const char* language;
    const char* program;
};
const NestedProgram kNestedPrograms[] = {
    {"PascalScript", R"(var f: TForm; sb: TScrollBox; g: TGroupBox; e: TEdit; far: TButton;
procedure SbDown(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  Print('sb down');
end;
procedure EditDown(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  Print('edit down');
end;
procedure EditKey(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  Print('edit key ' + IntToStr(Key));
end;
procedure FormKey(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  Print('form key ' + IntToStr(Key));
end;
procedure FarClick(Sender: TObject);
begin
  Print('far');
end;
begin
  f := TForm.Create(nil);
  f.Caption := 'Nested form';
  f.SetBounds(0, 0, 300, 250);
  f.KeyPreview := True;
  f.OnKeyDown := 'FormKey';
  sb := TScrollBox.Create(f);
  sb.Parent := f;
  sb.SetBounds(10, 10, 260, 150);
  sb.OnMouseDown := 'SbDown';
  g := TGroupBox.Create(f);
  g.Parent := sb;
  g.SetBounds(10, 10, 200, 200);
  e := TEdit.Create(f);
  e.Parent := g;
  e.SetBounds(10, 20, 150, 21);
  e.OnMouseDown := 'EditDown';
  e.OnKeyDown := 'EditKey';
  far := TButton.Create(f);
  far.Parent := g;
  far.SetBounds(10, 170, 100, 25);
  far.OnClick := 'FarClick';
  f.Show;
end.
)"},
    {"C++Script", R"(TForm f; TScrollBox sb; TGroupBox g; TEdit e; TButton far;
void SbDown(TObject Sender, int Button, int Shift, int X, int Y)
{
  Print("sb down");
}
void EditDown(TObject Sender, int Button, int Shift, int X, int Y)
{
  Print("edit down");
}
void EditKey(TObject Sender, int &Key, int Shift)
{
  Print("edit key " + IntToStr(Key));
}
void FormKey(TObject Sender, int &Key, int Shift)
{
  Print("form key " + IntToStr(Key));
}
void FarClick(TObject Sender)
{
  Print("far");
}
{
  f = new TForm(nil);
  f.Caption = "Nested form";
  f.SetBounds(0, 0, 300, 250);
  f.KeyPreview = true;
  f.OnKeyDown = "FormKey";
  sb = new TScrollBox(f);
  sb.Parent = f;
  sb.SetBounds(10, 10, 260, 150);
  sb.OnMouseDown = "SbDown";
  g = new TGroupBox(f);
  g.Parent = sb;
  g.SetBounds(10, 10, 200, 200);
  e = new TEdit(f);
  e.Parent = g;
  e.SetBounds(10, 20, 150, 21);
  e.OnMouseDown = "EditDown";
  e.OnKeyDown = "EditKey";
  far = new TButton(f);
  far.Parent = g;
  far.SetBounds(10, 170, 100, 25);
  far.OnClick = "FarClick";
  f.Show;
}
)"},
    {"BasicScript", R"(Dim f, sb, g, e, far
Sub SbDown(Sender, Button, Shift, X, Y)
  Print("sb down")
End Sub
Sub EditDown(Sender, Button, Shift, X, Y)
  Print("edit down")
End Sub
Sub EditKey(Sender, ByRef Key, Shift)
  Print("edit key " + IntToStr(Key))
End Sub
Sub FormKey(Sender, ByRef Key, Shift)
  Print("form key " + IntToStr(Key))
End Sub
Sub FarClick(Sender)
  Print("far")
End Sub
f = New TForm(nil)
f.Caption = "Nested form"
f.SetBounds(0, 0, 300, 250)
f.KeyPreview = True
f.OnKeyDown = "FormKey"
sb = New TScrollBox(f)
sb.Parent = f
sb.SetBounds(10, 10, 260, 150)
sb.OnMouseDown = "SbDown"
g = New TGroupBox(f)
g.Parent = sb
g.SetBounds(10, 10, 200, 200)
e = New TEdit(f)
e.Parent = g
e.SetBounds(10, 20, 150, 21)
e.OnMouseDown = "EditDown"
e.OnKeyDown = "EditKey"
far = New TButton(f)
far.Parent = g
far.SetBounds(10, 170, 100, 25)
far.OnClick = "FarClick"
f.Show
)"},
    {"JScript", R"(var f, sb, g, e, far;
function SbDown(Sender, Button, Shift, X, Y)
{
  Print("sb down");
}
function EditDown(Sender, Button, Shift, X, Y)
{
  Print("edit down");
}
function EditKey(Sender, &Key, Shift)
{
  Print("edit key " + IntToStr(Key));
}
function FormKey(Sender, &Key, Shift)
{
  Print("form key " + IntToStr(Key));
}
function FarClick(Sender)
{
  Print("far");
}
f = new TForm(nil);
f.Caption = "Nested form";
f.SetBounds(0, 0, 300, 250);
f.KeyPreview = true;
f.OnKeyDown = "FormKey";
sb = new TScrollBox(f);
sb.Parent = f;
sb.SetBounds(10, 10, 260, 150);
sb.OnMouseDown = "SbDown";
g = new TGroupBox(f);
g.Parent = sb;
g.SetBounds(10, 10, 200, 200);
e = new TEdit(f);
e.Parent = g;
e.SetBounds(10, 20, 150, 21);
e.OnMouseDown = "EditDown";
e.OnKeyDown = "EditKey";
far = new TButton(f);
far.Parent = g;
far.SetBounds(10, 170, 100, 25);
far.OnClick = "FarClick";
f.Show;
)"},
};

// In each language: the edit in the group box in the scroll box takes the
// user's click (the scroll box does not) and its keys, the form's first;
// the button beyond the scroll box's view is not there to click until the
// user pages the scroll box down with its scroll bar, and then is.
TEST_F(ScriptKeyboard, ControlsInNestedContainersAnswerAndScrollInEveryLanguage)
{
    for (const NestedProgram& c : kNestedPrograms) {
        SCOPED_TRACE(c.language);
        ASSERT_NO_FATAL_FAILURE(
            start(QString::fromLatin1(c.language), QString::fromLatin1(c.program), QStringLiteral("Nested form")));
        auto* box = dynamic_cast<plat::TScrollBox*>(form->Controls(0));
        ASSERT_NE(box, nullptr);
        auto* group = dynamic_cast<plat::TGroupBox*>(box->Controls(0));
        ASSERT_NE(group, nullptr);
        auto* edit = dynamic_cast<plat::TEdit*>(group->Controls(0));
        auto* far = dynamic_cast<plat::TButton*>(group->Controls(1));
        ASSERT_TRUE(edit && far);
        const auto middle = [](const plat::TControl* w) { return inWindow(w, QPoint(w->Width() / 2, w->Height() / 2)); };

        output.clear();
        click(edit, QPoint(edit->Width() / 2, edit->Height() / 2));
        EXPECT_EQ(output, QStringLiteral("edit down\n"));
        ASSERT_TRUE(edit->Focused());
        output.clear();
        type(Qt::Key_F2);
        EXPECT_EQ(output, QStringLiteral("form key 113\nedit key 113\n"));

        EXPECT_NE(controlAt(form->Widget(), middle(far)), far) << "beyond the view";
        QScrollBar* bar = static_cast<QScrollArea*>(box->Widget())->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        // Below the bar's handle, above its arrow.
        QTest::mouseClick(window, Qt::LeftButton, {}, bar->mapTo(form->Widget(), QPoint(bar->width() / 2, bar->height() - bar->width() - 4)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return controlAt(form->Widget(), middle(far)) == far; }));
        output.clear();
        click(far, QPoint(far->Width() / 2, far->Height() / 2));
        EXPECT_EQ(output, QStringLiteral("far\n"));
        script.reset();
    }
}
} // namespace
