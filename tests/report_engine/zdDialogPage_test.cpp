// Dialog pages shown before the run: real windows, typed into and clicked
// through the modal runner, talking to the report's script.

#include "EngineFixture.h"

#include "DateUtils.h"
#include "Modal.h"
#include "ScriptedServices.h"
#include "StdCtrls.h"
#include "zdDCtrl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <optional>
#include <stdexcept>

using namespace enginetest;

namespace {

// The dialog controls' unit starts before the report makes its script.
struct DialogUnits {
    DialogUnits()
    {
        static const bool units = [] {
            Fixture::started();
            zd::startDialogControlsUnit();
            return true;
        }();
        (void)units;
    }
};

struct DialogFixture : DialogUnits, Fixture {
    TzdDialogPage* dialog = nullptr;
    TzdEditControl* edit = nullptr;
    TzdButtonControl* ok = nullptr;
    TzdButtonControl* cancel = nullptr;
    TzdMemoView* shown = nullptr;

    DialogFixture()
    {
        dialog = new TzdDialogPage(&report);
        dialog->SetParent(&report);
        dialog->SetName(QStringLiteral("DialogPage1"));
        dialog->SetBounds(0, 0, 300, 200);
        edit = control<TzdEditControl>(QStringLiteral("Edit1"), 10, 10);
        edit->Ctl()->SetText(QString());
        ok = control<TzdButtonControl>(QStringLiteral("OkB"), 10, 100);
        ok->Ctl()->SetModalResult(1);
        cancel = control<TzdButtonControl>(QStringLiteral("CancelB"), 100, 100);
        cancel->Ctl()->SetModalResult(2);
        shown = memo(band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 0, 30), QStringLiteral("Shown"), 0, 0, 200,
                     20, QStringLiteral("[Edit1.Text]"));
    }

    template <class C>
    C* control(const QString& Name, long double Left, long double Top, TzdComponent* Parent = nullptr)
    {
        auto* c = new C(&report);
        c->SetParent(Parent ? Parent : dialog);
        c->SetName(Name);
        c->SetLeft(Left);
        c->SetTop(Top);
        return c;
    }

    void script(const QString& Text) { report.ScriptText()->SetText(Text); }

    // Preparing reloads the template: objects are looked up by name.
    template <class T>
    T* find(const QString& Name)
    {
        return dynamic_cast<T*>(report.FindObject(Name));
    }
    TzdDialogControl* ctl(const QString& Name) { return find<TzdDialogControl>(Name); }
    QWidget* widget(const QString& Name) { return ctl(Name)->Control()->Widget(); }

    // The prepared text of the memo "Shown".
    QString shownText()
    {
        const QStringList lines = objectLines(zdtool::dumpPages(*store()), 1, QStringLiteral("Shown"));
        return lines.join(u'\n');
    }
};

// A runner that works the shown dialog and returns what the form decided.
plat::ModalRunner runner(std::function<void(QDialog&)> Steps)
{
    return [Steps](QDialog& d) {
        d.show();
        QApplication::processEvents();
        Steps(d);
        QApplication::processEvents();
        const int result = d.isVisible() ? 0 : d.result();
        d.hide();
        return result;
    };
}

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton);
    QApplication::processEvents();
}

} // namespace

TEST(DialogPages, TheTypedTextReachesThePreparedPageAndCancelStopsTheRun)
{
    DialogFixture f;
    {
        plat::ScopedModalRunner use(runner([&](QDialog&) {
            QTest::keyClicks(f.widget(QStringLiteral("Edit1")), QStringLiteral("Ahoj"));
            click(f.widget(QStringLiteral("OkB")));
        }));
        ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    }
    EXPECT_TRUE(f.shownText().contains(QStringLiteral("Ahoj"))) << f.shownText().toStdString();
    plat::ScopedModalRunner use(runner([&](QDialog&) { click(f.widget(QStringLiteral("CancelB"))); }));
    EXPECT_FALSE(f.prepare());
}

TEST(DialogPages, ScriptHandlersOfControlsAndOfThePageRunWhileTheWindowIsUp)
{
    DialogFixture f;
    auto* check = f.control<TzdCheckBoxControl>(QStringLiteral("CheckBox1"), 10, 40);
    f.ok->OnClick = QStringLiteral("OkClick");
    f.edit->OnKeyPress = QStringLiteral("EditKey");
    check->OnClick = QStringLiteral("CheckClick");
    f.dialog->OnCloseQuery = QStringLiteral("AskClose");
    f.script(QStringLiteral("var Clicks: Integer;\n"
                            "procedure OkClick(Sender: TObject);\n"
                            "begin\n  Clicks := Clicks + 1;\nend;\n"
                            "procedure CheckClick(Sender: TObject);\n"
                            "begin\n  Edit1.Text := Edit1.Text + '!';\nend;\n"
                            "procedure EditKey(Sender: TObject; var Key: Char);\n"
                            "begin\n  if Key = 'x' then Key := '';\n  if Key = 'a' then Key := 'A';\nend;\n"
                            "procedure AskClose(Sender: TObject; var CanClose: Boolean);\n"
                            "begin\n  CanClose := Clicks > 1;\nend;\n"
                            "begin\nend."));
    bool stillOpenAfterFirstOk = false;
    QString typed;
    plat::ScopedModalRunner use(runner([&](QDialog& d) {
        QTest::keyClicks(f.widget(QStringLiteral("Edit1")), QStringLiteral("xaxb"));
        QTest::mouseClick(f.widget(QStringLiteral("CheckBox1")), Qt::LeftButton, {}, QPoint(6, 8));
        click(f.widget(QStringLiteral("OkB")));
        stillOpenAfterFirstOk = d.isVisible();
        typed = f.find<TzdEditControl>(QStringLiteral("Edit1"))->Ctl()->Text();
        click(f.widget(QStringLiteral("OkB")));
    }));
    ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    EXPECT_TRUE(stillOpenAfterFirstOk) << "OnCloseQuery refused the first OK";
    EXPECT_EQ(typed, QStringLiteral("Ab!"));
    EXPECT_TRUE(f.shownText().contains(QStringLiteral("Ab!"))) << f.shownText().toStdString();
}

// The user's pick from a combo box's list, with the keys and with the
// mouse, runs the combo box's OnClick on the report's script; the item the
// script itself chooses runs none.
TEST(DialogPages, APickFromAComboBoxsListRunsItsOnClick)
{
    DialogFixture f;
    auto* combo = f.control<TzdComboBoxControl>(QStringLiteral("ComboBox1"), 150, 10);
    combo->OnClick = QStringLiteral("ComboClick");
    f.script(QStringLiteral("procedure ComboClick(Sender: TObject);\n"
                            "begin\n  Edit1.Text := Edit1.Text + ComboBox1.Items[ComboBox1.ItemIndex] + ';';\nend;\n"
                            "begin\n  ComboBox1.Items.Add('alfa');\n  ComboBox1.Items.Add('beta');\n"
                            "  ComboBox1.Items.Add('gama');\n  ComboBox1.ItemIndex := 0;\nend."));
    QString afterKeys;
    plat::ScopedModalRunner use(runner([&](QDialog&) {
        auto* box = static_cast<QComboBox*>(f.widget(QStringLiteral("ComboBox1")));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView* list = box->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        afterKeys = f.find<TzdEditControl>(QStringLiteral("Edit1"))->Ctl()->Text();
        box->showPopup();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(2, 0)).center());
        click(f.widget(QStringLiteral("OkB")));
    }));
    ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    EXPECT_EQ(afterKeys, QStringLiteral("beta;"));
    EXPECT_TRUE(f.shownText().contains(QStringLiteral("beta;gama;"))) << f.shownText().toStdString();
}

// A date edit of a page under the user's keys: Shift+Tab reaches it (it
// is the page's last control) and Tab leaves it again for the first, F4
// drops its calendar down, where the arrow keys move the day and Return
// takes it.
TEST(DialogPages, TheKeysTabThroughADateEditAndF4PicksFromItsCalendar)
{
    DialogFixture f;
    f.control<TzdDateEditControl>(QStringLiteral("DateEdit1"), 10, 40);
    f.script(QStringLiteral("begin\n  DateEdit1.Date := EncodeDate(2026, 12, 13);\nend."));
    f.shown->SetText(QStringLiteral("[DateToStr(DateEdit1.Date)]"));
    bool calendarShown = false;
    bool leftIt = false;
    plat::ScopedModalRunner use(runner([&](QDialog& d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QWidget* edit = f.widget(QStringLiteral("Edit1"));
        QWidget* date = f.widget(QStringLiteral("DateEdit1"));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_TRUE(date->hasFocus());
        QTest::keyClick(date, Qt::Key_F4);
        QWidget* popup = QApplication::activePopupWidget();
        calendarShown = popup && popup->findChild<QCalendarWidget*>();
        ASSERT_TRUE(calendarShown);
        // The calendar's table of days takes the keys.
        auto* days = popup->findChild<QCalendarWidget*>()->findChild<QAbstractItemView*>();
        ASSERT_NE(days, nullptr);
        QTest::keyClick(days, Qt::Key_Right);
        QTest::keyClick(days, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }));
        ASSERT_TRUE(date->hasFocus());
        QTest::keyClick(date, Qt::Key_Tab);
        leftIt = edit->hasFocus();
        click(f.widget(QStringLiteral("OkB")));
    }));
    ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    EXPECT_TRUE(calendarShown);
    EXPECT_TRUE(leftIt);
    const QString nextDay = QLatin1Char('"') + plat::DateToStr(plat::EncodeDate(2026, 12, 14)) + QLatin1Char('"');
    EXPECT_TRUE(f.shownText().contains(nextDay)) << f.shownText().toStdString();
}

TEST(DialogPages, AScriptErrorInAHandlerIsReportedAndTheWindowStaysUsable)
{
    DialogFixture f;
    f.ok->OnClick = QStringLiteral("OkClick");
    f.script(QStringLiteral("procedure OkClick(Sender: TObject);\n"
                            "begin\n  Edit1.Text := IntToStr(StrToInt('zlé'));\nend;\n"
                            "begin\nend."));
    plat::ScriptedServices ui;
    plat::ScopedServices services(ui);
    plat::ScopedModalRunner use(runner([&](QDialog&) { click(f.widget(QStringLiteral("OkB"))); }));
    // The button's modal result still ends the run; the error went to the
    // user, not into the event loop.
    EXPECT_TRUE(f.prepare());
    EXPECT_FALSE(ui.Calls().empty());
}

TEST(DialogPages, ThePreparedReportRunsThroughTheShellDriver)
{
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("dialog.zd3"));
    {
        DialogFixture f;
        f.edit->Ctl()->SetText(QStringLiteral("Jméno: "));
        f.report.SaveToFile(templ);
    }
    const auto run = [&](const QString& steps) {
        QProcess p;
        p.start(QStringLiteral(SORVAMET_BIN_DIR "/zdreport"),
                {QStringLiteral("prepare"), templ, QStringLiteral("--dialog"), steps, QStringLiteral("--dump"),
                 QStringLiteral("-")});
        p.waitForFinished(-1);
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()));
    };
    const auto [okCode, okOut] = run(QStringLiteral("type Edit1 Dobry den;click OkB"));
    EXPECT_EQ(okCode, 0);
    EXPECT_TRUE(okOut.contains(QStringLiteral("Jméno: Dobry den"))) << okOut.toStdString();
    const auto [cancelCode, cancelOut] = run(QStringLiteral("type Edit1 Nic;click CancelB"));
    EXPECT_NE(cancelCode, 0);
    EXPECT_FALSE(cancelOut.contains(QStringLiteral("Nic")));
}

namespace {

struct DialogProgram {
    const char* language;
    const char* text;
};

// The page's OnActivate fills the lists and puts the focus on the edit; OK
// closes the page through its ModalResult; the report's OnRunDialogs shows
// the page and keeps what was chosen for the memo "Shown".
const DialogProgram kDialogPrograms[] = {
    {"PascalScript", R"(
var Chosen: String;
procedure FillLists(Sender: TObject);
begin
  ListBox1.Items.Clear;
  ListBox1.Items.Add('Alfa');
  ListBox1.Items.Add('Beta');
  ListBox1.ItemIndex := 1;
  ComboBox1.Items.Assign(ListBox1.Items);
  Notes.Lines.Add('poznámka');
  Edit1.SetFocus;
end;
procedure OkClick(Sender: TObject);
begin
  DialogPage1.ModalResult := mrOk;
end;
procedure RunDialogs(var Go: Boolean);
begin
  Go := DialogPage1.ShowModal = mrOk;
  Chosen := ListBox1.Items[ListBox1.ItemIndex] + ' ' + IntToStr(ComboBox1.Items.Count) + ' ' + Notes.Lines[0] +
    ' ' + Edit1.Text + ' ' + IntToStr(DialogPage1.ModalResult);
end;
begin
end.
)"},
    {"C++Script", R"(
string Chosen;
void FillLists(TObject Sender)
{
  ListBox1.Items.Clear;
  ListBox1.Items.Add("Alfa");
  ListBox1.Items.Add("Beta");
  ListBox1.ItemIndex = 1;
  ComboBox1.Items.Assign(ListBox1.Items);
  Notes.Lines.Add("poznámka");
  Edit1.SetFocus;
}
void OkClick(TObject Sender)
{
  DialogPage1.ModalResult = mrOk;
}
void RunDialogs(bool &Go)
{
  Go = DialogPage1.ShowModal == mrOk;
  Chosen = ListBox1.Items[ListBox1.ItemIndex] + " " + IntToStr(ComboBox1.Items.Count) + " " + Notes.Lines[0] +
    " " + Edit1.Text + " " + IntToStr(DialogPage1.ModalResult);
}
{
}
)"},
    {"BasicScript", R"(
Dim Chosen
Sub FillLists(Sender)
  ListBox1.Items.Clear
  ListBox1.Items.Add("Alfa")
  ListBox1.Items.Add("Beta")
  ListBox1.ItemIndex = 1
  ComboBox1.Items.Assign(ListBox1.Items)
  Notes.Lines.Add("poznámka")
  Edit1.SetFocus
End Sub
Sub OkClick(Sender)
  DialogPage1.ModalResult = mrOk
End Sub
Sub RunDialogs(ByRef Go)
  Go = (DialogPage1.ShowModal = mrOk)
  Chosen = ListBox1.Items[ListBox1.ItemIndex] & " " & IntToStr(ComboBox1.Items.Count) & " " & Notes.Lines[0] & _
    " " & Edit1.Text & " " & IntToStr(DialogPage1.ModalResult)
End Sub
)"},
    {"JScript", R"(
var Chosen;
function FillLists(Sender)
{
  ListBox1.Items.Clear();
  ListBox1.Items.Add("Alfa");
  ListBox1.Items.Add("Beta");
  ListBox1.ItemIndex = 1;
  ComboBox1.Items.Assign(ListBox1.Items);
  Notes.Lines.Add("poznámka");
  Edit1.SetFocus();
}
function OkClick(Sender)
{
  DialogPage1.ModalResult = mrOk;
}
function RunDialogs(&Go)
{
  Go = DialogPage1.ShowModal() == mrOk;
  Chosen = ListBox1.Items[ListBox1.ItemIndex] + " " + IntToStr(ComboBox1.Items.Count) + " " + Notes.Lines[0] +
    " " + Edit1.Text + " " + IntToStr(DialogPage1.ModalResult);
}
)"},
};

// The dialog fixture with the lists, a memo control, an OK button without
// a modal result of its own and the script of one language.
struct ListsDialog : DialogFixture {
    explicit ListsDialog(const DialogProgram& Program)
    {
        control<TzdListBoxControl>(QStringLiteral("ListBox1"), 10, 40);
        control<TzdComboBoxControl>(QStringLiteral("ComboBox1"), 150, 10);
        control<TzdMemoControl>(QStringLiteral("Notes"), 150, 40);
        ok->Ctl()->SetModalResult(0);
        ok->OnClick = QStringLiteral("OkClick");
        dialog->OnActivate = QStringLiteral("FillLists");
        report.OnRunDialogs = QStringLiteral("RunDialogs");
        shown->SetText(QStringLiteral("[Chosen]"));
        report.SetScriptLanguage(QString::fromLatin1(Program.language));
        script(QString::fromUtf8(Program.text));
    }
};

} // namespace

TEST(DialogPages, ScriptsFillListsFromOnActivateAndShowThePageInEveryLanguage)
{
    for (const DialogProgram& program : kDialogPrograms) {
        SCOPED_TRACE(program.language);
        QTemporaryDir dir;
        const QString templ = dir.filePath(QStringLiteral("lists.zd3"));
        {
            ListsDialog f(program);
            f.report.SaveToFile(templ);
        }
        QProcess p;
        p.start(QStringLiteral(SORVAMET_BIN_DIR "/zdreport"),
                {QStringLiteral("prepare"), templ, QStringLiteral("--dialog"), QStringLiteral("type Edit1 abc;click OkB"),
                 QStringLiteral("--dump"), QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(-1));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("\"Beta 2 poznámka abc 1\""))) << out.toStdString();
    }
}

TEST(DialogPages, SetFocusReachesTheControlAndAPageCannotBeShownAgainWhileItIsUp)
{
    ListsDialog f(kDialogPrograms[0]);
    // The button only runs the handler, which tries to show the page again.
    f.cancel->Ctl()->SetModalResult(0);
    f.cancel->OnClick = QStringLiteral("Again");
    f.script(QString::fromUtf8(kDialogPrograms[0].text)
                 .replace(QStringLiteral("Edit1.SetFocus"), QStringLiteral("Notes.SetFocus"))
                 .replace(QStringLiteral("begin\nend.\n"),
                          QStringLiteral("procedure Again(Sender: TObject);\n"
                                         "begin\n  try DialogPage1.ShowModal except Edit1.Text := ExceptionMessage end;\nend;\n"
                                         "begin\nend.\n")));
    bool notesFocused = false;
    QString afterAgain;
    bool stillUp = false;
    plat::ScopedModalRunner use(runner([&](QDialog& d) {
        // OnActivate runs when the window becomes active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        // The report reloads itself after the run: its widgets are compared now.
        notesFocused = d.focusWidget() == f.widget(QStringLiteral("Notes"));
        click(f.widget(QStringLiteral("CancelB")));
        afterAgain = f.find<TzdEditControl>(QStringLiteral("Edit1"))->Ctl()->Text();
        stillUp = d.isVisible();
        click(f.widget(QStringLiteral("OkB")));
    }));
    ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    // Not the first control of the page, which would have the focus anyway.
    EXPECT_TRUE(notesFocused);
    EXPECT_EQ(afterAgain, QStringLiteral("Cannot make a visible window modal"));
    EXPECT_TRUE(stillUp);
    EXPECT_TRUE(f.shownText().contains(QStringLiteral("Beta 2 poznámka Cannot make a visible window modal 1")))
        << f.shownText().toStdString();
}

namespace {

// A page with a radio button and a mask edit of six digits, after the radio
// button in the tab order; the memo shows what they hold.
struct ChoiceDialog : DialogFixture {
    ChoiceDialog()
    {
        auto* radio = control<TzdRadioButtonControl>(QStringLiteral("RadioButton1"), 10, 40);
        radio->Ctl()->SetCaption(QStringLiteral("Ano"));
        auto* mask = control<TzdMaskEditControl>(QStringLiteral("MaskEdit1"), 10, 70);
        mask->Ctl()->SetEditMask(QStringLiteral("999999;1;_"));
        shown->SetText(QStringLiteral("[RadioButton1.Checked]/[MaskEdit1.Text]"));
    }
};

} // namespace

// A user clicks the radio button's round box, tabs on to the mask edit and
// types six digits: the button is checked and the digits fill the mask.
TEST(DialogPages, AClickChecksARadioButtonAndDigitsTypedAfterTabFillTheMask)
{
    ChoiceDialog f;
    bool maskFocused = false;
    plat::ScopedModalRunner use(runner([&](QDialog&) {
        QWidget* radio = f.widget(QStringLiteral("RadioButton1"));
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        maskFocused = QApplication::focusWidget() == f.widget(QStringLiteral("MaskEdit1"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("123456"));
        click(f.widget(QStringLiteral("OkB")));
    }));
    ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    EXPECT_TRUE(maskFocused);
    EXPECT_TRUE(f.shownText().contains(QStringLiteral("True/123456"))) << f.shownText().toStdString();
}

// The dump of a dialog fixture's template prepared by the shell driver with
// the dialog steps Steps; empty when the driver failed.
template <class Dialog>
QString shellDriverDump(const QString& Steps)
{
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("dialog.zd3"));
    {
        Dialog f;
        f.report.SaveToFile(templ);
    }
    QProcess p;
    p.start(QStringLiteral(SORVAMET_BIN_DIR "/zdreport"),
            {QStringLiteral("prepare"), templ, QStringLiteral("--dialog"), Steps, QStringLiteral("--dump"),
             QStringLiteral("-")});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The shell driver's click and typing take a user's road: the click lands on
// the radio button itself, the typing fills the mask from its first place.
TEST(DialogPages, TheShellDriverClicksARadioButtonAndTypesIntoAMaskEdit)
{
    const QString out =
        shellDriverDump<ChoiceDialog>(QStringLiteral("click RadioButton1;type MaskEdit1 123456;click OkB"));
    EXPECT_TRUE(out.contains(QStringLiteral("True/123456"))) << out.toStdString();
}

// An edit's password character is the one it masks with.
TEST(DialogPages, AnEditMasksWithItsOwnPasswordCharacter)
{
    DialogFixture f;
    f.edit->Ctl()->SetPasswordChar(u'#');
    QString masked;
    plat::ScopedModalRunner use(runner([&](QDialog&) {
        auto* line = qobject_cast<QLineEdit*>(f.widget(QStringLiteral("Edit1")));
        ASSERT_NE(line, nullptr);
        QTest::keyClicks(line, QStringLiteral("tajne"));
        masked = line->displayText();
        click(f.widget(QStringLiteral("OkB")));
    }));
    ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    EXPECT_EQ(masked, QStringLiteral("#####"));
    EXPECT_TRUE(f.shownText().contains(QStringLiteral("tajne"))) << f.shownText().toStdString();
}

namespace {

// Three radio buttons of one page, one choice; the memo shows their states.
struct RadioDialog : DialogFixture {
    RadioDialog()
    {
        for (int i = 1; i <= 3; ++i)
            control<TzdRadioButtonControl>(QStringLiteral("RadioButton%1").arg(i), 150, 10 + 25 * i);
        shown->SetText(QStringLiteral("[RadioButton1.Checked]/[RadioButton2.Checked]/[RadioButton3.Checked]"));
    }

    // A user's click on the round box of radio button i.
    void clickRadio(int i)
    {
        QWidget* w = widget(QStringLiteral("RadioButton%1").arg(i));
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
        QApplication::processEvents();
    }

    QString states()
    {
        QString s;
        for (int i = 1; i <= 3; ++i)
            s += find<TzdRadioButtonControl>(QStringLiteral("RadioButton%1").arg(i))->Ctl()->Checked() ? u'1' : u'0';
        return s;
    }
};

} // namespace

// The radio buttons of a page are one group: a click checks one and
// unchecks the others, and a click on the checked one leaves it checked.
TEST(DialogPages, RadioButtonsOfAPageAreOneGroupForTheUsersClicks)
{
    RadioDialog f;
    QStringList seen;
    plat::ScopedModalRunner use(runner([&](QDialog&) {
        for (int i : {1, 2, 2, 3, 3})
            f.clickRadio(i), seen << f.states();
        click(f.widget(QStringLiteral("OkB")));
    }));
    ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    EXPECT_EQ(seen.join(u' '), QStringLiteral("100 010 010 001 001"));
    EXPECT_TRUE(f.shownText().contains(QStringLiteral("False/False/True"))) << f.shownText().toStdString();
}

// A script that checks a radio button unchecks its siblings, whether it
// runs when the page shows or from a button the user clicks.
TEST(DialogPages, ARadioButtonCheckedByTheScriptUnchecksItsSiblings)
{
    RadioDialog f;
    auto* pick = f.control<TzdButtonControl>(QStringLiteral("PickB"), 10, 140);
    pick->OnClick = QStringLiteral("PickClick");
    f.dialog->OnShow = QStringLiteral("PageShow");
    f.script(QStringLiteral("procedure PageShow(Sender: TObject);\n"
                            "begin\n"
                            "  RadioButton1.Checked := True;\n"
                            "  RadioButton2.Checked := True;\n"
                            "end;\n"
                            "procedure PickClick(Sender: TObject);\n"
                            "begin\n"
                            "  RadioButton3.Checked := True;\n"
                            "end;\n"
                            "begin\nend."));
    QStringList seen;
    plat::ScopedModalRunner use(runner([&](QDialog&) {
        seen << f.states();
        click(f.widget(QStringLiteral("PickB")));
        seen << f.states();
        f.clickRadio(1);
        seen << f.states();
        click(f.widget(QStringLiteral("OkB")));
    }));
    ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    EXPECT_EQ(seen.join(u' '), QStringLiteral("010 001 100"));
    EXPECT_TRUE(f.shownText().contains(QStringLiteral("True/False/False"))) << f.shownText().toStdString();
}

// The shell driver's clicks reach the same group.
TEST(DialogPages, TheShellDriverClicksRadioButtonsOfOneGroup)
{
    const QString out = shellDriverDump<RadioDialog>(
        QStringLiteral("click RadioButton1;click RadioButton3;click RadioButton3;click OkB"));
    EXPECT_TRUE(out.contains(QStringLiteral("False/False/True"))) << out.toStdString();
}

namespace {

// A page with a group box holding an edit, and a panel holding a group box
// holding a memo; the controls, the boxes and the page write who heard
// what into Edit1.
struct BoxesDialog : DialogFixture {
    TzdGroupBoxControl* group = nullptr;
    TzdEditControl* inGroup = nullptr;
    TzdPanelControl* panel = nullptr;
    TzdGroupBoxControl* nested = nullptr;
    TzdMemoControl* memo = nullptr;

    BoxesDialog()
    {
        dialog->SetBounds(0, 0, 520, 360);
        ok->SetTop(300);
        cancel->SetTop(300);
        group = control<TzdGroupBoxControl>(QStringLiteral("GroupBox1"), 150, 10);
        inGroup = control<TzdEditControl>(QStringLiteral("Edit2"), 10, 20, group);
        panel = control<TzdPanelControl>(QStringLiteral("Panel1"), 150, 130);
        panel->SetWidth(300);
        panel->SetHeight(150);
        nested = control<TzdGroupBoxControl>(QStringLiteral("GroupBox2"), 10, 10, panel);
        memo = control<TzdMemoControl>(QStringLiteral("Memo1"), 10, 20, nested);
        memo->SetWidth(150);
        memo->SetHeight(60);
        for (TzdDialogControl* c : std::initializer_list<TzdDialogControl*>{group, inGroup, panel, nested, memo}) {
            c->OnMouseDown = QStringLiteral("Down");
            c->OnMouseUp = QStringLiteral("Up");
            c->OnKeyDown = QStringLiteral("KDown");
            c->OnKeyUp = QStringLiteral("KUp");
        }
        dialog->OnKeyDown = QStringLiteral("PageKDown");
        dialog->OnKeyUp = QStringLiteral("PageKUp");
        script(QStringLiteral(
            "procedure Say(What: String);\nbegin\n  Edit1.Text := Edit1.Text + What + ';';\nend;\n"
            "procedure Down(Sender: TObject; Button: TMouseButton; Shift: Integer; X, Y: Integer);\n"
            "begin\n  Say(TComponent(Sender).Name + ' down ' + IntToStr(Button));\nend;\n"
            "procedure Up(Sender: TObject; Button: TMouseButton; Shift: Integer; X, Y: Integer);\n"
            "begin\n  Say(TComponent(Sender).Name + ' up ' + IntToStr(Button));\nend;\n"
            "procedure KDown(Sender: TObject; var Key: Word; Shift: Integer);\n"
            "begin\n  Say(TComponent(Sender).Name + ' kdown ' + IntToStr(Key));\nend;\n"
            "procedure KUp(Sender: TObject; var Key: Word; Shift: Integer);\n"
            "begin\n  Say(TComponent(Sender).Name + ' kup ' + IntToStr(Key));\nend;\n"
            "procedure PageKDown(Sender: TObject; var Key: Word; Shift: Integer);\n"
            "begin\n  Say('page kdown ' + IntToStr(Key));\nend;\n"
            "procedure PageKUp(Sender: TObject; var Key: Word; Shift: Integer);\n"
            "begin\n  Say('page kup ' + IntToStr(Key));\nend;\n"
            "begin\nend."));
    }
};

} // namespace

// The user's clicks and keys on the controls in a page's group box and in a
// group box in its panel: each control hears its own, neither box does; the
// page hears the keys first (its form previews them), once; the right
// button's up comes before the memo's context menu, and the middle click
// after it reaches the memo too.
TEST(DialogPages, ControlsInGroupBoxesAndPanelsHearTheirOwnMouseAndKeysThePageFirst)
{
    BoxesDialog f;
    QStringList logs;
    plat::ScopedModalRunner use(runner([&](QDialog& d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QWindow* window = d.windowHandle();
        QLineEdit* log = static_cast<QLineEdit*>(f.widget(QStringLiteral("Edit1")));
        const auto middleOf = [&](const QString& Name) {
            QWidget* w = f.widget(Name);
            return w->mapTo(&d, QPoint(w->width() / 2, w->height() / 2));
        };
        const auto take = [&] {
            logs << log->text();
            log->clear();
        };
        log->clear();
        QTest::mouseClick(window, Qt::LeftButton, {}, middleOf(QStringLiteral("Edit2")));
        take();
        QTest::keyClick(window, Qt::Key_F2);
        take();
        for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
            QTest::mousePress(window, button, {}, middleOf(QStringLiteral("Memo1")));
            QTest::mouseRelease(window, button, {}, middleOf(QStringLiteral("Memo1")));
            // The memo's menu, after the release; the middle click closes it.
            if (button == Qt::RightButton) {
                EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
            }
        }
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        take();
        click(f.widget(QStringLiteral("OkB")));
    }));
    ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    ASSERT_EQ(logs.size(), 3);
    EXPECT_EQ(logs[0].toStdString(), "Edit2 down 0;Edit2 up 0;");
    EXPECT_EQ(logs[1].toStdString(), "page kdown 113;Edit2 kdown 113;page kup 113;Edit2 kup 113;");
    EXPECT_EQ(logs[2].toStdString(), "Memo1 down 1;Memo1 up 1;Memo1 down 2;Memo1 up 2;");
}

namespace {

// A page with a button that writes the page's Left, Top, Width and Height
// into Edit1 (and leaves the window up).
struct BoundsDialog : DialogFixture {
    BoundsDialog()
    {
        auto* bounds = control<TzdButtonControl>(QStringLiteral("BoundsB"), 190, 100);
        bounds->OnClick = QStringLiteral("BoundsClick");
        script(QStringLiteral("procedure BoundsClick(Sender: TObject);\n"
                              "begin\n"
                              "  Edit1.Text := IntToStr(Round(DialogPage1.Left)) + ',' + IntToStr(Round(DialogPage1.Top))"
                              " + ',' + IntToStr(Round(DialogPage1.Width)) + ',' + IntToStr(Round(DialogPage1.Height));\n"
                              "end;\n"
                              "begin\nend."));
    }
};

QString boundsText(const plat::TControl& Form)
{
    return QStringLiteral("%1,%2,%3,%4").arg(Form.Left()).arg(Form.Top()).arg(Form.Width()).arg(Form.Height());
}

} // namespace

// The window moved and resized while it is up: a handler reads the page's
// Left, Top, Width and Height as the window now has them, not as it opened.
TEST(DialogPages, AHandlerReadsTheBoundsTheWindowWasMovedAndResizedTo)
{
    BoundsDialog f;
    QString opened, moved, read;
    plat::ScopedModalRunner use(runner([&](QDialog& d) {
        plat::TForm* form = f.find<TzdDialogPage>(QStringLiteral("DialogPage1"))->Form();
        opened = boundsText(*form);
        d.move(d.pos() + QPoint(37, 23));
        d.resize(d.size() + QSize(41, 29));
        QApplication::processEvents();
        moved = boundsText(*form);
        click(f.widget(QStringLiteral("BoundsB")));
        read = f.find<TzdEditControl>(QStringLiteral("Edit1"))->Ctl()->Text();
        click(f.widget(QStringLiteral("CancelB")));
    }));
    EXPECT_FALSE(f.prepare());
    EXPECT_NE(moved, opened);
    EXPECT_EQ(read.toStdString(), moved.toStdString()) << "opened at " << opened.toStdString();
}

// The page's window is a normal window while it is up and stays on top once
// it is gone, whichever way its modal run ends: with a button, run after
// run, by an error out of the run, or by the refusal to show a window that
// is up already.
TEST(DialogPages, TheFormIsNormalWhileUpAndStaysOnTopAfterwards)
{
    DialogFixture f;
    plat::TForm* form = f.dialog->Form();
    enum class End { Button, Error, ShownAgain };
    for (const End end : {End::Button, End::Button, End::Error, End::ShownAgain}) {
        SCOPED_TRACE(int(end));
        std::optional<plat::TFormStyle> during;
        QString refusal;
        plat::ScopedModalRunner use(runner([&](QDialog&) {
            during = form->FormStyle();
            if (end == End::Error)
                throw std::runtime_error("the run broke");
            if (end == End::ShownAgain) {
                try {
                    f.dialog->ShowModal();
                } catch (const plat::EInvalidOperation& e) {
                    refusal = e.message();
                }
            }
            click(f.widget(QStringLiteral("OkB")));
        }));
        if (end == End::Error) {
            EXPECT_THROW(f.dialog->ShowModal(), std::runtime_error);
        } else {
            EXPECT_EQ(f.dialog->ShowModal(), 1);
        }
        EXPECT_EQ(during, plat::fsNormal);
        EXPECT_EQ(form->FormStyle(), plat::fsStayOnTop);
        if (end == End::ShownAgain) {
            EXPECT_EQ(refusal, QStringLiteral("Cannot make a visible window modal"));
        }
    }
}

// A page whose window is up already, though not modal (shown by the
// program's code), is hidden first and then shown modally: it blocks the
// other windows while it runs.
TEST(DialogPages, AWindowUpAlreadyIsHiddenAndShownModally)
{
    DialogFixture f;
    plat::TForm* form = f.dialog->Form();
    form->Show();
    ASSERT_TRUE(form->Widget()->isVisible());
    QWidget* modal = nullptr;
    QTimer::singleShot(0, form->Widget(), [&] {
        modal = QApplication::activeModalWidget();
        form->SetModalResult(2);
    });
    EXPECT_EQ(f.dialog->ShowModal(), 2);
    EXPECT_EQ(modal, form->Widget());
    EXPECT_FALSE(form->Widget()->isVisible());
}

// Once the modal run is over the page no longer follows its window: moving
// the window shown otherwise leaves the page's bounds as the run ended.
TEST(DialogPages, ThePageStopsFollowingItsWindowWhenTheRunEnds)
{
    DialogFixture f;
    plat::TForm* form = f.dialog->Form();
    const auto page = [&] {
        return QStringLiteral("%1,%2,%3,%4")
            .arg(double(f.dialog->Left()))
            .arg(double(f.dialog->Top()))
            .arg(double(f.dialog->Width()))
            .arg(double(f.dialog->Height()));
    };
    plat::ScopedModalRunner use(runner([&](QDialog& d) {
        d.move(d.pos() + QPoint(15, 10));
        click(f.widget(QStringLiteral("OkB")));
    }));
    ASSERT_EQ(f.dialog->ShowModal(), 1);
    const QString ended = page();
    EXPECT_EQ(ended.toStdString(), boundsText(*form).toStdString());
    form->Show();
    form->Widget()->move(form->Widget()->pos() + QPoint(30, 20));
    form->Widget()->resize(form->Widget()->size() + QSize(25, 15));
    QApplication::processEvents();
    EXPECT_NE(boundsText(*form).toStdString(), ended.toStdString());
    EXPECT_EQ(page().toStdString(), ended.toStdString());
    form->Hide();
}

// A handler run while the page's window is up writes the page's Left, Top,
// Width, Height, Caption and Colour: each reaches the window at once, not
// only the next time the page is shown.
TEST(DialogPages, AHandlerWritingThePagesBoundsCaptionAndColourChangesTheWindowAtOnce)
{
    DialogFixture f;
    struct Case {
        const char* statement;
        std::function<QString(plat::TForm&, DialogFixture&)> read;
        const char* expected;
    };
    const Case cases[] = {
        {"DialogPage1.Left := 37.4", [](plat::TForm& w, DialogFixture&) { return QString::number(w.Left()); }, "37"},
        {"DialogPage1.Top := 52.6", [](plat::TForm& w, DialogFixture&) { return QString::number(w.Top()); }, "53"},
        {"DialogPage1.Width := 410", [](plat::TForm& w, DialogFixture&) { return QString::number(w.Width()); }, "410"},
        {"DialogPage1.Height := 250.5", [](plat::TForm& w, DialogFixture&) { return QString::number(w.Height()); }, "250"},
        // The page's Width is the window's outer width then.
        {"DialogPage1.ClientWidth := 350; Edit1.Text := IntToStr(Round(DialogPage1.Width))",
         [](plat::TForm& w, DialogFixture& f) {
             const QString width = f.find<TzdEditControl>(QStringLiteral("Edit1"))->Ctl()->Text();
             return QStringLiteral("%1 %2").arg(w.ClientWidth()).arg(
                 width == QString::number(w.Width()) ? QStringLiteral("outer") : width);
         },
         "350 outer"},
        {"DialogPage1.ClientHeight := 180",
         [](plat::TForm& w, DialogFixture&) { return QString::number(w.ClientHeight()); }, "180"},
        {"DialogPage1.Font.Size := 14", [](plat::TForm& w, DialogFixture&) { return QString::number(w.Font()->Size()); }, "14"},
        {"DialogPage1.Caption := 'Nový titulek'", [](plat::TForm& w, DialogFixture&) { return w.Caption(); }, "Nový titulek"},
        {"DialogPage1.Color := $00FFFF",
         [](plat::TForm& w, DialogFixture&) { return QString::number(int(w.Color()), 16); }, "ffff"},
    };
    auto* set = f.control<TzdButtonControl>(QStringLiteral("SetB"), 190, 100);
    set->OnClick = QStringLiteral("SetClick");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        f.script(QStringLiteral("procedure SetClick(Sender: TObject);\nbegin\n  %1;\nend;\nbegin\nend.")
                     .arg(QString::fromUtf8(c.statement)));
        QString before, after;
        plat::ScopedModalRunner use(runner([&](QDialog&) {
            plat::TForm* form = f.find<TzdDialogPage>(QStringLiteral("DialogPage1"))->Form();
            before = c.read(*form, f);
            click(f.widget(QStringLiteral("SetB")));
            after = c.read(*form, f);
            click(f.widget(QStringLiteral("CancelB")));
        }));
        EXPECT_FALSE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
        EXPECT_NE(before.toStdString(), c.expected);
        EXPECT_EQ(after.toStdString(), c.expected);
    }
}

namespace {

// The status texts the report gives its preview window.
class StatusWindows : public TzdReportWindows {
public:
    void OpenProgress(zd::ReportDocument*) override {}
    void SetProgressMessage(const QString&) override {}
    bool ProgressCancelled() override { return false; }
    void CloseProgress() override {}
    plat::TComponent* CreatePreviewWindow(zd::ReportDocument*, TzdCustomPreviewPages*, TzdCustomPreview*&) override
    {
        return nullptr;
    }
    void ShowPreviewWindow(plat::TComponent*, bool, bool, bool) override {}
    void ClosePreviewWindow(plat::TComponent*) override {}
    void SetPreviewMessage(plat::TComponent*, const QString& Text, bool SecondPanel) override
    {
        texts << QStringLiteral("%1:%2").arg(SecondPanel ? 2 : 1).arg(Text);
    }
    void ShowDesigner(TzdCustomDesigner*, bool, bool) override {}
    int AskInheritDuplicates() override { return 0; }
    QStringList texts;
};

} // namespace

// The mouse over a control with a hint puts the hint's long part in the
// second panel of the preview's status; moving on over the page's window
// empties it again.
TEST(DialogPages, TheMouseOverThePageEmptiesTheStatusTextAControlsHintPutThere)
{
    DialogFixture f;
    StatusWindows windows;
    TzdReportWindows* previous = zdSetReportWindows(&windows);
    plat::TComponent preview(nullptr);
    f.report.PreviewWindow = &preview;
    f.edit->SetHint(QStringLiteral("Jméno|Jméno odběratele"));
    f.edit->SetShowHint(true);
    QStringList overControl, overPage;
    plat::ScopedModalRunner use(runner([&](QDialog& d) {
        QWindow* window = d.windowHandle();
        QWidget* edit = f.widget(QStringLiteral("Edit1"));
        QTest::mouseMove(window, edit->mapTo(&d, QPoint(5, 5)));
        QApplication::processEvents();
        overControl = windows.texts;
        windows.texts.clear();
        QTest::mouseMove(window, QPoint(d.width() - 5, d.height() - 5));
        QApplication::processEvents();
        overPage = windows.texts;
        click(f.widget(QStringLiteral("CancelB")));
    }));
    EXPECT_EQ(f.dialog->ShowModal(), 2);
    f.report.PreviewWindow = nullptr;
    zdSetReportWindows(previous);
    ASSERT_FALSE(overControl.isEmpty());
    EXPECT_EQ(overControl.last().toStdString(), "2:Jméno odběratele");
    ASSERT_FALSE(overPage.isEmpty());
    EXPECT_EQ(overPage.last().toStdString(), "2:");
}

namespace {

// The page's sizes as the page and its window give them: the page's Width
// and Height, its ClientWidth and ClientHeight, and whether they are its
// window's outer and inside sizes.
QString sizesText(TzdDialogPage& Page)
{
    const plat::TForm& w = *Page.Form();
    const bool same = Page.Width() == w.Width() && Page.Height() == w.Height() && Page.ClientWidth() == w.ClientWidth() &&
                      Page.ClientHeight() == w.ClientHeight();
    return QStringLiteral("%1x%2 inside %3x%4%5")
        .arg(double(Page.Width()))
        .arg(double(Page.Height()))
        .arg(double(Page.ClientWidth()))
        .arg(double(Page.ClientHeight()))
        .arg(same ? QString() : QStringLiteral(" (window %1x%2 inside %3x%4)")
                                    .arg(w.Width())
                                    .arg(w.Height())
                                    .arg(w.ClientWidth())
                                    .arg(w.ClientHeight()));
}

} // namespace

// Sizes written to a page, read back, saved and loaded again: the page is
// its window's size throughout, the last size written wins, and the file
// gives back what was saved. Files as earlier saves wrote them (a client
// size of 0) load by their Width and Height; a stored client size wins
// over a stored Width, whichever comes first in the element.
TEST(DialogPages, SizesWrittenAreReadBackSavedAndLoadedAgain)
{
    DialogUnits units;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.zd3"));
    const auto fresh = [](TzdReport& r) {
        auto* page = new TzdDialogPage(&r);
        page->SetParent(&r);
        page->SetName(QStringLiteral("DialogPage1"));
        return page;
    };
    const auto frame = [](TzdDialogPage& p) {
        return QSize(p.Form()->Width() - p.Form()->ClientWidth(), p.Form()->Height() - p.Form()->ClientHeight());
    };
    struct Case {
        const char* name;
        std::function<void(TzdDialogPage&)> write;
        // The sizes wanted, given the window's frame.
        std::function<QString(QSize)> wanted;
    };
    const auto text = [](int w, int h, int cw, int ch) { return QStringLiteral("%1x%2 inside %3x%4").arg(w).arg(h).arg(cw).arg(ch); };
    const Case cases[] = {
        {"Width and Height", [](TzdDialogPage& p) { p.SetWidth(500); p.SetHeight(300); },
         [&](QSize f) { return text(500, 300, 500 - f.width(), 300 - f.height()); }},
        {"ClientWidth and ClientHeight", [](TzdDialogPage& p) { p.SetClientWidth(300); p.SetClientHeight(150); },
         [&](QSize f) { return text(300 + f.width(), 150 + f.height(), 300, 150); }},
        {"Width, then ClientWidth", [](TzdDialogPage& p) { p.SetBounds(10, 20, 500, 300); p.SetClientWidth(300); },
         [&](QSize f) { return text(300 + f.width(), 300, 300, 300 - f.height()); }},
        {"ClientWidth, then Width", [](TzdDialogPage& p) { p.SetClientWidth(300); p.SetHeight(250); p.SetWidth(600); },
         [&](QSize f) { return text(600, 250, 600 - f.width(), 250 - f.height()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString written;
        {
            TzdReport r;
            TzdDialogPage* page = fresh(r);
            c.write(*page);
            written = sizesText(*page);
            EXPECT_EQ(written.toStdString(), c.wanted(frame(*page)).toStdString());
            r.SaveToFile(file);
        }
        TzdReport loaded;
        ASSERT_TRUE(loaded.LoadFromFile(file));
        auto* page = dynamic_cast<TzdDialogPage*>(loaded.FindObject(QStringLiteral("DialogPage1")));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(sizesText(*page).toStdString(), written.toStdString());
    }

    // Files written by hand or by earlier saves.
    struct Stored {
        const char* attributes;
        std::function<QString(QSize)> wanted;
    };
    const Stored stored[] = {
        {R"(Width="420" Height="380" ClientWidth="0" ClientHeight="0")",
         [&](QSize f) { return text(420, 380, 420 - f.width(), 380 - f.height()); }},
        {R"(Width="420" Height="380")", [&](QSize f) { return text(420, 380, 420 - f.width(), 380 - f.height()); }},
        {R"(Height="200" Width="500" ClientWidth="300")",
         [&](QSize f) { return text(300 + f.width(), 200, 300, 200 - f.height()); }},
        {R"(ClientWidth="300" ClientHeight="120" Height="200" Width="500")",
         [&](QSize f) { return text(300 + f.width(), 120 + f.height(), 300, 120); }},
    };
    for (const Stored& s : stored) {
        SCOPED_TRACE(s.attributes);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TzdReport Version=\"3.0\">"
                           "<TzdDialogPage Name=\"DialogPage1\" ") +
                s.attributes + "/></TzdReport>");
        f.close();
        TzdReport loaded;
        ASSERT_TRUE(loaded.LoadFromFile(file));
        auto* page = dynamic_cast<TzdDialogPage*>(loaded.FindObject(QStringLiteral("DialogPage1")));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(sizesText(*page).toStdString(), s.wanted(frame(*page)).toStdString());
    }
}
