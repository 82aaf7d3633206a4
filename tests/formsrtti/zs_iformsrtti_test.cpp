// Scripts reach the platform's controls and forms: constants, members,
// and events bound to script procedures on real offscreen widgets.

#include "Exceptions.h"
#include "Modal.h"
#include "ScriptedServices.h"
#include "StdCtrls.h"
#include "Variant.h"
#include "zs_iclassesrtti.h"
#include "zs_iformsrtti.h"
#include "zs_items.h"
#include "zs_script.h"
#include "zs_sysfuncs.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A form with an edit, a list and a button, offered to a script as Form1,
// Edit1, List1 and Button1; Print collects the script's output.
class FormsScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda runs once per process because a static local is initialised only once, so the
        // registrations are shared by every test in this fixture.
        static const bool started = [] {
            zsRegisterSysFunctions();
            // All five platform modules, as the program has them: scripts
            // create their own forms through TComponent's constructor.
            zsStartPlatformModules();
            return true;
        }();
        (void)started;
        // The form has no owner and is deleted in TearDown; the controls are created with the form
        // as their owner and are never deleted on their own.
        form = new plat::TForm(nullptr);
        form->SetName(QStringLiteral("Form1"));
        edit = new plat::TEdit(form);
        edit->SetName(QStringLiteral("Edit1"));
        edit->SetParent(form);
        // Each test starts with an empty edit, so key-press output can be compared with exactly
        // "ab".
        edit->SetText(QString());
        list = new plat::TListBox(form);
        list->SetName(QStringLiteral("List1"));
        list->SetParent(form);
        // The CRLF text gives three items, so valid indexes are 0 to 2; Selected[5] in
        // MembersReachTheControls goes past them.
        list->Items()->SetText(QStringLiteral("a\r\nb\r\nc"));
        list->SetTop(40);
        button = new plat::TButton(form);
        button->SetName(QStringLiteral("Button1"));
        button->SetParent(form);
        button->SetBounds(10, 150, 75, 25);
    }
    // The script is released before the form, so the script goes while the controls it was given
    // still exist.
    void TearDown() override
    {
        script.reset();
        delete form;
    }

    // Compiles and runs the program; false with the message on failure.
    ::testing::AssertionResult run(const QString& language, const QString& program)
    {
        // Each call builds a new script and destroys the previous one. In the key-press loop, only
        // the newest language's handler stays bound (see AFreedScriptsEventsRunNothing).
        script = std::make_unique<TzsScript>(nullptr);
        script->AddRTTI();
        // Print appends the text of its one argument and a newline to output, and returns Null to
        // the script.
        script->AddMethod(QStringLiteral("procedure Print(s: Variant)"),
                          [this](plat::TObject*, const plat::TClass*, const QString&, TzsMethodHelper* c) {
                              output += plat::VarToStr(c->GetParam(0)) + u'\n';
                              return plat::Null();
                          });
        // The four components are registered under the names set in SetUp, so the names must be
        // set before run is called.
        for (plat::TComponent* c : {static_cast<plat::TComponent*>(form), static_cast<plat::TComponent*>(edit),
                                    static_cast<plat::TComponent*>(list), static_cast<plat::TComponent*>(button)})
            script->AddObject(c->Name(), c);
        script->SyntaxType = language;
        script->Lines.SetText(program);
        // On a compile error the result carries the position and message, and output is left
        // untouched.
        if (!script->Compile())
            return ::testing::AssertionFailure() << script->ErrorPosition.toStdString() << " "
                                                 << script->ErrorMessage.toStdString();
        // A runtime exception does not fail run: its class name and message are appended to output
        // as "Class: message". MembersReachTheControls relies on this when it expects the
        // EListError line.
        try {
            script->Execute();
        } catch (const plat::Exception& e) {
            output += QStringLiteral("%1: %2\n").arg(QString::fromLatin1(e.className()), e.message());
        }
        return ::testing::AssertionSuccess();
    }

    // ui must be declared before useUi, because members are built in declaration order and useUi
    // installs ui for the fixture's whole lifetime.
    plat::ScriptedServices ui;
    plat::ScopedServices useUi{ui};
    plat::TForm* form = nullptr;
    plat::TEdit* edit = nullptr;
    plat::TListBox* list = nullptr;
    plat::TButton* button = nullptr;
    std::unique_ptr<TzsScript> script;
    // Output builds up over every run in one test and is never cleared between runs.
    QString output;
};

TEST_F(FormsScript, ConstantsAreIntegersWithThePlatformsValues)
{
    ASSERT_TRUE(run(QStringLiteral("PascalScript"),
                    QStringLiteral("begin\n"
                                   "  Print(crSize); Print(crSizeAll); Print(mrOk); Print(mrYesToAll);\n"
                                   "  Print(VK_F12); Print(VK_NUMPAD9); Print(bsSizeToolWin); Print(taCenter);\n"
                                   "  Print(crSize = crSizeAll);\n"
                                   "end.")));
    // crSize and crSizeAll both print -22, so their comparison prints True on the last line.
    EXPECT_EQ(output, QStringLiteral("-22\n-22\n1\n10\n123\n105\n5\n2\nTrue\n"));
}

TEST_F(FormsScript, ShowModalAnswersCompareWithTheModalResults)
{
    // The runner stands in for the modal loop: ShowModal gets mrOk at once, without showing the
    // dialog.
    plat::ScopedModalRunner runner([](QDialog&) { return plat::mrOk; });
    ASSERT_TRUE(run(QStringLiteral("PascalScript"),
                    QStringLiteral("begin\n  if Form1.ShowModal = mrOk then Print('ok') else Print('no');\nend.")));
    EXPECT_EQ(output, QStringLiteral("ok\n"));
}

TEST_F(FormsScript, KeyPressHandlersInEveryLanguageSwallowAnEmptiedKey)
{
    struct Case {
        const char* language;
        const char* program;
    };
    const Case cases[] = {
        {"PascalScript", "procedure K(Sender: TObject; var Key: Char);\n"
                         "begin\n  if Key = 'x' then Key := '';\nend;\n"
                         "begin\n  Edit1.OnKeyPress := 'K';\nend."},
        {"BasicScript", "Sub K(Sender, ByRef Key)\n  If Key = \"x\" Then Key = \"\"\nEnd Sub\n"
                        "Edit1.OnKeyPress = \"K\"\n"},
        {"JScript", "function K(Sender, &Key)\n{\n  if (Key == \"x\") Key = \"\";\n}\n"
                    "Edit1.OnKeyPress = \"K\";\n"},
        {"C++Script", "void K(TObject Sender, char &Key)\n{\n  if (Key == \"x\") Key = \"\";\n}\n"
                      "{\n  Edit1.OnKeyPress = \"K\";\n}\n"},
    };
    // The dialog is shown so that the edit's widget receives the simulated key clicks.
    form->Dialog()->show();
    for (const Case& c : cases) {
        edit->SetText(QString());
        ASSERT_TRUE(run(QString::fromLatin1(c.language), QString::fromLatin1(c.program))) << c.language;
        // Each 'x' is emptied by the handler and so swallowed; "axbx" leaves "ab".
        QTest::keyClicks(edit->Widget(), QStringLiteral("axbx"));
        EXPECT_EQ(edit->Text(), QStringLiteral("ab")) << c.language;
    }
}

TEST_F(FormsScript, CloseQueryRefusingKeepsTheFormOpen)
{
    // The trace assumes Asked starts at 0. The first Close makes it 1, and 1 > 1 refuses; the
    // second makes it 2, and the form closes.
    ASSERT_TRUE(run(QStringLiteral("PascalScript"),
                    QStringLiteral("var Asked: Integer;\n"
                                   "procedure Q(Sender: TObject; var CanClose: Boolean);\n"
                                   "begin\n  Asked := Asked + 1;\n  CanClose := Asked > 1;\nend;\n"
                                   "begin\n  Form1.OnCloseQuery := 'Q';\nend.")));
    form->Dialog()->show();
    form->Close();
    EXPECT_TRUE(form->Dialog()->isVisible());
    form->Close();
    EXPECT_FALSE(form->Dialog()->isVisible());
}

// Visible is what the user sees of the window, whichever way the window
// was shown or hidden: the script's Show, Close, Visible and ShowModal, or
// the window's close box.
TEST_F(FormsScript, VisibleFollowsTheWindow)
{
    // This runner does show the dialog, so the OnShow handler sees Visible as True during
    // ShowModal.
    plat::ScopedModalRunner runner([](QDialog& d) {
        d.show();
        return plat::mrOk;
    });
    ASSERT_TRUE(run(QStringLiteral("PascalScript"),
                    QStringLiteral("procedure S(Sender: TObject);\nbegin\n  Print(TForm(Sender).Visible);\nend;\n"
                                   "begin\n"
                                   "  Print(Form1.Visible);\n"
                                   "  Form1.Show; Print(Form1.Visible);\n"
                                   "  Form1.Close; Print(Form1.Visible);\n"
                                   "  Form1.Visible := True; Print(Form1.Visible);\n"
                                   "  Form1.Hide; Print(Form1.Visible);\n"
                                   "  Form1.OnShow := 'S';\n"
                                   "  Form1.ShowModal; Print(Form1.Visible);\n"
                                   "  Form1.OnShow := nil;\n"
                                   "  Form1.Show;\n"
                                   "end.")));
    // Trace of the seven lines: before Show is False, after Show True, after Close False, after
    // Visible := True True, after Hide False, inside OnShow True, after ShowModal returns False.
    EXPECT_EQ(output, QStringLiteral("False\nTrue\nFalse\nTrue\nFalse\nTrue\nFalse\n"));
    // The script's final Show, with OnShow cleared, leaves the form open for the close-box check.
    ASSERT_TRUE(form->Visible());
    EXPECT_TRUE(form->Dialog()->isVisible());
    // QDialog::close acts as the user's close box, and the platform's Visible must follow it.
    form->Dialog()->close(); // the close box
    EXPECT_FALSE(form->Dialog()->isVisible());
    EXPECT_FALSE(form->Visible());
}

TEST_F(FormsScript, AFreedScriptsEventsRunNothing)
{
    ASSERT_TRUE(run(QStringLiteral("PascalScript"),
                    QStringLiteral("procedure C(Sender: TObject);\nbegin\n  Print('clicked');\nend;\n"
                                   "begin\n  Button1.OnClick := 'C';\nend.")));
    form->Dialog()->show();
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
    EXPECT_EQ(output, QStringLiteral("clicked\n"));
    // Destroying the script leaves Button1's OnClick naming a procedure that no longer exists.
    script.reset();
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
    EXPECT_EQ(output, QStringLiteral("clicked\n"));
    // No error was reported through the services either: the click does nothing at all.
    EXPECT_TRUE(ui.Calls().empty()) << "no error either";
}

TEST_F(FormsScript, MembersReachTheControls)
{
    // Multi-select must be on before the script sets Selected[2], which then gives SelCount 1.
    list->SetMultiSelect(true);
    ASSERT_TRUE(run(QStringLiteral("PascalScript"),
                    QStringLiteral("begin\n"
                                   "  List1.Selected[2] := True;\n"
                                   "  Print(List1.SelCount);\n"
                                   "  List1.ItemIndex := 1;\n"
                                   "  Print(List1.ItemIndex);\n"
                                   "  Edit1.SetBounds(5, 6, 70, 20);\n"
                                   "  Print(Edit1.Left + Edit1.Top + Edit1.Width);\n"
                                   "  Edit1.Text := 'hi';\n"
                                   "  Print(TEdit(Edit1).Text);\n"
                                   "  Print(Edit1.Parent.Name);\n"
                                   "  Print(List1.Selected[5]);\n"
                                   "end.")));
    // Worked sum: SetBounds(5, 6, 70, 20) gives 5 + 6 + 70 = 81. The last line is the exception
    // caught by run.
    EXPECT_EQ(output, QStringLiteral("1\n1\n81\nhi\nForm1\nEListError: List index out of bounds (5)\n"));
}

} // namespace

// Radio buttons that a script puts on a form of its own are one group:
// checking one from the script or with a click unchecks the others, and a
// click on the checked one leaves it checked without a click event.
TEST_F(FormsScript, RadioButtonsOnAScriptsFormAreOneGroup)
{
    // Trace: checking R1 prints "click R1"; checking R2 prints "click R2" and unchecks R1, so
    // States prints 010.
    ASSERT_TRUE(run(QStringLiteral("PascalScript"),
                    QStringLiteral("var f: TForm; r: array[1..3] of TRadioButton; i: Integer;\n"
                                   "procedure Clicked(Sender: TObject);\n"
                                   "begin\n  Print('click ' + TRadioButton(Sender).Name);\nend;\n"
                                   "procedure States;\n"
                                   "var s: String; i: Integer;\n"
                                   "begin\n"
                                   "  s := '';\n"
                                   "  for i := 1 to 3 do\n"
                                   "    if r[i].Checked then s := s + '1' else s := s + '0';\n"
                                   "  Print(s);\n"
                                   "end;\n"
                                   "begin\n"
                                   "  f := TForm.Create(Form1);\n"
                                   "  f.SetBounds(0, 0, 200, 150);\n"
                                   "  for i := 1 to 3 do\n"
                                   "  begin\n"
                                   "    r[i] := TRadioButton.Create(f);\n"
                                   "    r[i].Name := 'R' + IntToStr(i);\n"
                                   "    r[i].Parent := f;\n"
                                   "    r[i].SetBounds(10, 30 * i, 100, 20);\n"
                                   "    r[i].OnClick := 'Clicked';\n"
                                   "  end;\n"
                                   "  r[1].Checked := True;\n"
                                   "  r[2].Checked := True;\n"
                                   "  States;\n"
                                   "  f.Show;\n"
                                   "end.")));
    // The script's form is found among Form1's components because the script created it with Form1
    // as owner. R3 is then looked up by name inside it.
    plat::TRadioButton* third = nullptr;
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* f = dynamic_cast<plat::TForm*>(form->Components(i)))
            third = dynamic_cast<plat::TRadioButton*>(f->FindComponent(QStringLiteral("R3")));
    ASSERT_NE(third, nullptr);
    // The first click checks R3 and fires "click R3". The second lands on the already checked
    // button and adds no output.
    for (int n = 0; n < 2; ++n)
        QTest::mouseClick(third->Widget(), Qt::LeftButton, {}, QPoint(6, 10));
    // The host calls the script's own procedure; the earlier clicks have left R3 as the only
    // checked button, so it prints 001.
    script->CallFunction(QStringLiteral("States"), plat::Variant());
    EXPECT_EQ(output, QStringLiteral("click R1\nclick R2\n010\nclick R3\n001\n"));
}
