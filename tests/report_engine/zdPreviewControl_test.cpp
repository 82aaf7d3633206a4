// A preview control that a report script makes on a form of its own: created
// and set up in each of the four languages, bound to the report, shown pages
// as the report is built, and freed whichever goes first (its owner, the
// script, the report or the form closed by the user).

#include "EngineFixture.h"

#include "Modal.h"
#include "StdCtrls.h"
#include "zs_iadapter.h"
#include "zdClass_report.h"
#include "zdPreview.h"
#include "zs_script.h"
#include "../EventWait.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>

namespace {

using enginetest::Fixture;

struct Program {
    const char* language;
    const char* text;
};

// The main block makes a form with a preview filling it, gives the preview
// to the report and writes what it reads back into Memo1.
const Program kPrograms[] = {
    {"PascalScript", R"(
var f: TForm; p: TzdPreview;
begin
  f := TForm.Create(nil);
  f.SetBounds(0, 0, 400, 300);
  p := TzdPreview.Create(f);
  p.Parent := f;
  p.Align := alClient;
  p.BackColor := clWhite;
  p.OutlineVisible := False;
  Report.Preview := p;
  Memo1.Text := p.ClassName + ' ' + TzdPreview(Report.Preview).ClassName + ' ' + IntToStr(p.Left) + ',' +
    IntToStr(p.Top) + ' ' + IntToStr(p.BackColor) + ' ' + p.Owner.ClassName + ' ' + p.Parent.ClassName;
end.
)"},
    {"C++Script", R"(
TForm f; TzdPreview p;
{
  f = new TForm(nil);
  f.SetBounds(0, 0, 400, 300);
  p = new TzdPreview(f);
  p.Parent = f;
  p.Align = alClient;
  p.BackColor = clWhite;
  p.OutlineVisible = False;
  Report.Preview = p;
  Memo1.Text = p.ClassName + " " + TzdPreview(Report.Preview).ClassName + " " + IntToStr(p.Left) + "," +
    IntToStr(p.Top) + " " + IntToStr(p.BackColor) + " " + p.Owner.ClassName + " " + p.Parent.ClassName;
}
)"},
    {"BasicScript", R"(
Dim f, p
f = New TForm(Nothing)
f.SetBounds(0, 0, 400, 300)
p = New TzdPreview(f)
p.Parent = f
p.Align = alClient
p.BackColor = clWhite
p.OutlineVisible = False
Report.Preview = p
Memo1.Text = p.ClassName + " " + TzdPreview(Report.Preview).ClassName + " " + IntToStr(p.Left) + "," + IntToStr(p.Top) + " " + IntToStr(p.BackColor) + " " + p.Owner.ClassName + " " + p.Parent.ClassName
)"},
    {"JScript", R"(
var f, p;
f = new TForm(nil);
f.SetBounds(0, 0, 400, 300);
p = new TzdPreview(f);
p.Parent = f;
p.Align = alClient;
p.BackColor = clWhite;
p.OutlineVisible = false;
Report.Preview = p;
Memo1.Text = p.ClassName + " " + TzdPreview(Report.Preview).ClassName + " " + IntToStr(p.Left) + "," +
  IntToStr(p.Top) + " " + IntToStr(p.BackColor) + " " + p.Owner.ClassName + " " + p.Parent.ClassName;
)"},
};

// A one-page report with Memo1 in its title, run by Script (PascalScript
// unless told otherwise).
struct PreviewScript : Fixture {
    explicit PreviewScript(const QString& Script, const char* Language = "PascalScript")
    {
        TzdBand* title = band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 0, 40);
        memo(title, QStringLiteral("Memo1"), 0, 0, 360, 20, QStringLiteral("-"));
        report.SetScriptLanguage(QLatin1String(Language));
        report.ScriptText()->SetText(Script);
    }

    TzdPreview* preview() const { return TzdPreview::Of(report.Preview()); }
    plat::TCustomForm* form() const { return report.Preview() ? report.Preview()->GetParentForm() : nullptr; }
};

// The text of the prepared Memo1.
QString memoText(TzdPreviewPages* store)
{
    for (TzdComponent* obj : store->GetPage(0)->AllObjects())
        if (auto* memo = dynamic_cast<TzdCustomMemoView*>(obj); memo && memo->Name() == u"Memo1")
            return memo->Text().trimmed();
    return {};
}

// A form freed when the user closes it, with a preview given to the report.
const char kMakeAndFree[] = R"(
var f: TForm; p: TzdPreview;
procedure Closing(Sender: TObject; var Action: TCloseAction);
begin
  Action := caFree;
end;
begin
  f := TForm.Create(nil);
  f.OnClose := 'Closing';
  p := TzdPreview.Create(f);
  p.Parent := f;
  p.Align := alClient;
  Report.Preview := p;
  f.Show;
end.
)";

} // namespace

TEST(PreviewControl, ScriptsOfEveryLanguageMakeAPreviewOnTheirFormAndTheReportShowsInIt)
{
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.language);
        PreviewScript f(QString::fromUtf8(program.text), program.language);
        ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
        EXPECT_EQ(memoText(f.store()), QStringLiteral("TzdPreview TzdPreview 0,0 16777215 TForm TForm"));
        TzdPreview* preview = f.preview();
        ASSERT_NE(preview, nullptr);
        plat::TCustomForm* form = f.form();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(preview->parentWidget(), form->Widget());
        EXPECT_EQ(preview->geometry(), form->Widget()->contentsRect()) << "aligned to the client area";
        EXPECT_EQ(preview->ReportObject(), &f.report);
        EXPECT_EQ(preview->PreviewPages(), f.store());
        EXPECT_EQ(preview->PageCount(), 1);
        EXPECT_FALSE(preview->Running());
        EXPECT_FALSE(preview->OutlineVisible());
        EXPECT_EQ(preview->BackColor(), plat::TColor(0xFFFFFF));
        // The form belongs to the script: it goes with the report's script.
    }
}

// The report's ShowReport with a preview control attached prepares into
// that control; no preview window opens.
TEST(PreviewControl, ShowReportShowsInTheAttachedControl)
{
    PreviewScript f(QString::fromLatin1(kMakeAndFree));
    ASSERT_TRUE(f.prepare());
    TzdPreview* preview = f.preview();
    ASSERT_NE(preview, nullptr);
    f.report.ScriptText()->SetText(QStringLiteral("begin\n  Memo1.Text := 'again';\nend."));
    const QWidgetList shownBefore = QApplication::topLevelWidgets();
    const QSet<QWidget*> before(shownBefore.begin(), shownBefore.end());
    f.report.ShowReport(true);
    ASSERT_TRUE(test::eventsUntil([&] { return !f.report.PrepareTimerEnabled() && !f.report.EngineRunning(); }));
    EXPECT_EQ(f.preview(), preview);
    EXPECT_EQ(preview->PageCount(), 1);
    EXPECT_EQ(memoText(f.store()), QStringLiteral("again"));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_TRUE(before.contains(w) || !w->isVisible()) << w->objectName().toStdString();
}

// However the preview control goes, the report lets go of it; however the
// report goes, the control lets go of the report and its pages.
TEST(PreviewControl, EitherGoesFirstAndTheOtherLetsGo)
{
    enum Way { OwnerFreed, FormClosed, ReportFreed };
    for (Way way : {OwnerFreed, FormClosed, ReportFreed}) {
        SCOPED_TRACE(int(way));
        auto f = std::make_unique<PreviewScript>(QString::fromLatin1(kMakeAndFree));
        ASSERT_TRUE(f->prepare()) << f->report.ErrorList().join(u'\n').toStdString();
        QPointer<TzdPreview> preview = f->preview();
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->PageCount(), 1);
        plat::TCustomForm* form = f->form();
        ASSERT_NE(form, nullptr);
        if (way == ReportFreed) {
            // The host keeps the form beyond the report and its script.
            zs::releaseScriptObject(form);
            f.reset();
            ASSERT_TRUE(preview);
            EXPECT_EQ(preview->ReportObject(), nullptr);
            EXPECT_EQ(preview->PreviewPages(), nullptr);
            EXPECT_EQ(preview->PageCount(), 0);
            preview->grab(); // paints what is left
            QTest::mouseClick(preview->Workspace()->viewport(), Qt::LeftButton);
            QTest::keyClick(preview->Workspace(), Qt::Key_End);
            delete form;
            ASSERT_TRUE(test::eventsUntil([&] { return !preview; })); // once no event of its own runs
            continue;
        }
        if (way == OwnerFreed)
            delete form;
        else
            form->Dialog()->close(); // the close box, and the script's caFree
        ASSERT_TRUE(test::eventsUntil([&] { return !preview; }));
        EXPECT_EQ(f->report.Preview(), nullptr);
        // Shown again, the report has no control to go to.
        EXPECT_TRUE(f->prepare());
    }
}

// A script that frees the control it gave the report: the report has none.
TEST(PreviewControl, TheScriptFreesThePreviewItGaveTheReport)
{
    PreviewScript f(QStringLiteral("var f: TForm; p: TzdPreview;\n"
                                   "begin\n"
                                   "  f := TForm.Create(nil);\n"
                                   "  p := TzdPreview.Create(f);\n"
                                   "  p.Parent := f;\n"
                                   "  Report.Preview := p;\n"
                                   "  p.Free;\n"
                                   "  if Report.Preview = nil then Memo1.Text := 'none' else Memo1.Text := 'kept';\n"
                                   "  f.Free;\n"
                                   "end."));
    ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    EXPECT_EQ(f.report.Preview(), nullptr);
    EXPECT_EQ(memoText(f.store()), QStringLiteral("none"));
}

// A script procedure that shows the report in its own form and shows that
// form modally: the preparation waits until the procedure is done (it
// would compile the script anew under the running procedure), then the
// pages come.
TEST(PreviewControl, AProcedureThatShowsTheReportAndWaitsInAModalFormIsNotPreparedUnder)
{
    PreviewScript f(QStringLiteral("var f: TForm; p: TzdPreview; n: Integer;\n"
                                   "procedure ShowOwn(Sender: TObject);\n"
                                   "begin\n"
                                   "  f := TForm.Create(nil);\n"
                                   "  p := TzdPreview.Create(f);\n"
                                   "  p.Parent := f;\n"
                                   "  p.Align := alClient;\n"
                                   "  Report.Preview := p;\n"
                                   "  Report.ShowReport;\n"
                                   "  f.ShowModal;\n"
                                   "  f.Free;\n"
                                   "end;\n"
                                   "begin\n"
                                   "  n := n + 1;\n"
                                   "  Memo1.Text := 'run';\n"
                                   "end."));
    ASSERT_TRUE(f.prepare());
    bool preparedUnder = true;
    plat::ScopedModalRunner looking([&](QDialog& d) {
        d.show();
        // The user looks at the form a while: the report's timer ticks.
        QTest::qWait(300);
        preparedUnder = f.report.EngineRunning() || !f.report.PrepareTimerEnabled();
        return 1; // mrOk
    });
    f.report.RunScriptEvent(nullptr, QStringLiteral("ShowOwn"), true);
    EXPECT_FALSE(preparedUnder) << "the preparation waits for the procedure";
    EXPECT_EQ(f.report.Preview(), nullptr) << "the procedure freed its preview";
    ASSERT_TRUE(test::eventsUntil([&] { return !f.report.PrepareTimerEnabled() && !f.report.EngineRunning(); }));
    EXPECT_EQ(memoText(f.store()), QStringLiteral("run"));
    EXPECT_TRUE(f.report.ErrorList().isEmpty()) << f.report.ErrorList().join(u'\n').toStdString();
}

// The script's form outlives a new preparation of the report, which
// compiles the script anew: the handlers it bound to the form's events go
// with the old program, and the events run nothing (the close box only
// hides the form).
TEST(PreviewControl, HandlersOfTheScriptsFormGoWithTheProgramThatBoundThem)
{
    PreviewScript f(QString::fromLatin1(kMakeAndFree));
    ASSERT_TRUE(f.prepare());
    QPointer<TzdPreview> preview = f.preview();
    ASSERT_TRUE(preview);
    plat::TCustomForm* form = f.form();
    ASSERT_TRUE(f.prepare()) << "the main block runs again and makes a second form";
    QPointer<QWidget> first = form->Dialog();
    form->Dialog()->close();
    QApplication::processEvents();
    ASSERT_TRUE(first) << "no handler freed the first form";
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(preview);
    EXPECT_TRUE(f.report.ErrorList().isEmpty()) << f.report.ErrorList().join(u'\n').toStdString();
}

// The control's click and double click on the pages reach the script's
// handlers, with the control as the sender.
TEST(PreviewControl, ClicksOnThePagesReachTheScriptsHandlers)
{
    PreviewScript f(QStringLiteral("var f: TForm; p: TzdPreview; seen: String;\n"
                                   "procedure Clicked(Sender: TObject);\n"
                                   "begin\n  seen := seen + TzdPreview(Sender).ClassName + ' ';\nend;\n"
                                   "procedure Twice(Sender: TObject);\n"
                                   "begin\n  seen := seen + 'twice ';\nend;\n"
                                   "begin\n"
                                   "  f := TForm.Create(nil);\n"
                                   "  f.SetBounds(0, 0, 400, 300);\n"
                                   "  p := TzdPreview.Create(f);\n"
                                   "  p.Parent := f;\n"
                                   "  p.Align := alClient;\n"
                                   "  p.OnClick := 'Clicked';\n"
                                   "  p.OnDblClick := 'Twice';\n"
                                   "  Report.Preview := p;\n"
                                   "  f.Show;\n"
                                   "end."));
    ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    TzdPreview* preview = f.preview();
    ASSERT_NE(preview, nullptr);
    QWidget* pages = preview->Workspace()->viewport();
    QTest::mouseClick(pages, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseDClick(pages, Qt::LeftButton, {}, QPoint(20, 20));
    TzsCustomVariable* seen = f.report.Script()->Find(QStringLiteral("seen"));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(plat::VarToStr(seen->GetValue()).trimmed(), QStringLiteral("TzdPreview twice"));
}
