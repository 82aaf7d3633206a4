// What the evaluate and watch windows show while a run started from the
// code page's keys waits in a function of the script, whoever called the
// function: the main block, a memo's OnBeforePrint handler, the handler of
// a button on a dialog page, or a memo's expression. Both see the
// function's parameter and its local variable with their values, in each
// of the four languages. A watch or an evaluation that fails (a report
// variable that does not exist) shows its value and nothing more: the
// report's error list stays as it was, at every stop, and the run goes on
// to its preview without an error box.

#include "../DialogPageTemplate.h"
#include "../designer_code/CodeTestUtil.h"
#include "DebugRunWindow.h"
#include "zdEvaluate.h"
#include "zdWatches.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <vector>

namespace {

enum class Caller { MainBlock, Handler, DialogButton, Expression };

// Twice's parameter v, its local w, and the report's variable i, written
// in one language, with the handlers that call Twice. The main block calls
// it too when the case says so.
struct LanguageCase {
    const char* language;
    QStringList head;      // i, Twice and the two handlers
    QStringList mainCall;  // the main block calling Twice
    QStringList mainPlain; // the main block without the call
    int stopLine;          // Twice's "i := v", w already set
    const char* missing;   // a report variable that does not exist, in the language's quotes
};

const std::vector<LanguageCase>& languageCases()
{
    static const std::vector<LanguageCase> c = {
        {"PascalScript",
         {"var i: Integer;", "function Twice(v: Integer): Integer;", "var w: Integer;", "begin", "  w := v + 1;",
          "  i := v;", "  Result := v * 2;", "end;", "procedure Memo1OnBeforePrint(Sender: TzdComponent);", "begin",
          "  i := Twice(21);", "end;", "procedure Button1OnClick(Sender: TzdComponent);", "begin",
          "  i := Twice(21);", "end;", ""},
         {"begin", "  i := Twice(21);", "end."},
         {"begin", "  i := 0;", "end."},
         6,
         "Get('nic')"},
        {"C++Script",
         {"int i;", "int Twice(int v)", "{", "  int w;", "  w = v + 1;", "  i = v;", "  return v * 2;", "}",
          "void Memo1OnBeforePrint(TzdComponent Sender)", "{", "  i = Twice(21);", "}",
          "void Button1OnClick(TzdComponent Sender)", "{", "  i = Twice(21);", "}", ""},
         {"{", "  i = Twice(21);", "}"},
         {"{", "  i = 0;", "}"},
         6,
         "Get(\"nic\")"},
        {"BasicScript",
         {"Dim i", "function Twice(v)", "  Dim w", "  w = v + 1", "  i = v", "  return v * 2", "end function",
          "sub Memo1OnBeforePrint(Sender)", "  i = Twice(21)", "end sub", "sub Button1OnClick(Sender)",
          "  i = Twice(21)", "end sub"},
         {"i = Twice(21)"},
         {"i = 0"},
         5,
         "Get(\"nic\")"},
        {"JScript",
         {"var i;", "function Twice(v) {", "  var w;", "  w = v + 1;", "  i = v;", "  return v * 2;", "}",
          "function Memo1OnBeforePrint(Sender) {", "  i = Twice(21);", "}", "function Button1OnClick(Sender) {",
          "  i = Twice(21);", "}"},
         {"i = Twice(21);"},
         {"i = 0;"},
         5,
         "Get(\"nic\")"},
    };
    return c;
}

struct WatchCase {
    Caller caller;
    int language; // index into languageCases()
};

const char* callerName(Caller C)
{
    switch (C) {
    case Caller::MainBlock: return "MainBlock";
    case Caller::Handler: return "OnBeforePrint";
    case Caller::DialogButton: return "DialogButton";
    case Caller::Expression: return "Expression";
    }
    return "";
}

std::vector<WatchCase> casesOf(Caller C)
{
    std::vector<WatchCase> cases;
    for (int i = 0; i < int(languageCases().size()); ++i)
        cases.push_back({C, i});
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<WatchCase>& Info)
{
    QString name = QString::fromLatin1(languageCases()[size_t(Info.param.language)].language);
    return name.remove(u'+').toStdString();
}

// The watches, added through the watch window in this order: the
// parameter, the local, an expression of both kinds, the report's
// variable and a report variable that does not exist.
QStringList watchesOf(const LanguageCase& L)
{
    return {QStringLiteral("v"), QStringLiteral("w"), QStringLiteral("IntToStr(v + 1)"), QStringLiteral("i"),
            QString::fromLatin1(L.missing)};
}
// The same expressions, but i, typed into the evaluate window.
QStringList evaluatedOf(const LanguageCase& L)
{
    QStringList e = watchesOf(L);
    e.removeAt(3);
    return e;
}

// What one stop showed.
struct WatchStop {
    int line = 0;
    QStringList watches;
    QStringList evaluated;
    QStringList errorsAtStop;     // after the watches were refreshed
    QStringList errorsEvaluating; // after the evaluate window closed
};

struct WatchRun {
    std::vector<WatchStop> stops;
    QStringList shown;
    bool previewShown = false;
    bool gaveUp = false;
};

// At a stop: what the test does there, and the key that goes on.
using AtStop = std::function<Qt::Key(WatchStop& Stop)>;

struct WatchedRun : codetest::UnitsStarted, dialogtemplate::DialogControlsStarted, windowtest::DebugRunWindow {
    static constexpr size_t kMostStops = 4;

    WatchCase which{Caller::MainBlock, 0};
    const LanguageCase& lang() const { return languageCases()[size_t(which.language)]; }
    Caller caller() const { return which.caller; }

    // The report of the case, with errors shown in a box as the user sees
    // them, in the designer on its code page.
    void openCase()
    {
        codetest::makeSampleReport(report, templatePages());
        report.EngineOptions()->NewSilentMode = simMessageBoxes;
        auto* memo = dynamic_cast<TzdMemoView*>(report.FindObject(QStringLiteral("Memo1")));
        ASSERT_NE(memo, nullptr);
        memo->OnBeforePrint = caller() == Caller::Handler ? QStringLiteral("Memo1OnBeforePrint") : QString();
        // The title's line number is 0: the expression calls Twice(21).
        memo->SetText(caller() == Caller::Expression ? QStringLiteral("[Twice(<Line> + 21)]")
                                                     : QStringLiteral("[i]"));
        if (caller() == Caller::DialogButton) {
            dialogtemplate::addDialogPage(report);
            auto* button = dynamic_cast<TzdButtonControl*>(report.FindObject(QStringLiteral("Button1")));
            ASSERT_NE(button, nullptr);
            button->OnClick = QStringLiteral("Button1OnClick");
            button->Ctl()->SetModalResult(1);
        }
        report.SetScriptLanguage(QString::fromLatin1(lang().language));
        QStringList script = lang().head;
        script += caller() == Caller::MainBlock ? lang().mainCall : lang().mainPlain;
        report.ScriptText()->Clear();
        for (const QString& line : script)
            report.ScriptText()->Add(line);
        open();
        QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
    }

    // The watch window's dialog (Add Watch, Edit Watch): Text typed over
    // what it holds, then OK.
    void typeWatch(const char* Button, const QString& Text)
    {
        plat::ScopedModalRunner typeOne([&Text](QDialog& d) {
            auto* f = dynamic_cast<TzdEvaluateForm*>(&d);
            if (!f || !f->IsWatchMode)
                return int(QDialog::Rejected);
            f->show();
            f->ExpressionE()->selectAll();
            QTest::keyClicks(f->ExpressionE(), Text);
            QPushButton* ok = f->findChild<QPushButton*>(QStringLiteral("OkB"));
            if (!ok || !ok->isVisible())
                return int(QDialog::Rejected);
            QTest::mouseClick(ok, Qt::LeftButton);
            return f->result();
        });
        QTest::mouseClick(child<QToolButton>(Button), Qt::LeftButton);
    }
    void addWatches()
    {
        for (const QString& watch : watchesOf(lang()))
            typeWatch("AddB", watch);
    }

    QStringList watchTexts()
    {
        QStringList texts;
        QListWidget* list = page()->WatchForm()->WatchLB();
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    // The expressions typed into the evaluate window (Ctrl+F7), each
    // evaluated with Enter; the window closed with Escape.
    QStringList evaluateAtStop()
    {
        QStringList results;
        const QStringList expressions = evaluatedOf(lang());
        plat::ScopedModalRunner evaluate([&results, &expressions](QDialog& d) {
            auto* f = dynamic_cast<TzdEvaluateForm*>(&d);
            if (!f)
                return int(QDialog::Rejected);
            f->show();
            for (const QString& expression : expressions) {
                f->ExpressionE()->clear();
                QTest::keyClicks(f->ExpressionE(), expression);
                QTest::keyClick(f->ExpressionE(), Qt::Key_Return);
                results << f->ResultM()->toPlainText();
            }
            QTest::keyClick(f->ExpressionE(), Qt::Key_Escape);
            return f->result();
        });
        QTest::keyClick(codeWindow(), Qt::Key_F7, Qt::ControlModifier);
        return results;
    }

    // The run went on to its end: the preview shows what Twice gave, with
    // no error box and no error in the report's list.
    void expectRunEnded(const WatchRun& Seen)
    {
        EXPECT_TRUE(Seen.previewShown);
        EXPECT_EQ(Seen.shown, QStringList{QStringLiteral("42")});
        for (const plat::ServiceCall& box : messageBoxes())
            ADD_FAILURE() << "a message box: " << qPrintable(box.text);
        EXPECT_EQ(report.ErrorList(), QStringList());
        EXPECT_FALSE(report.Terminated);
        EXPECT_FALSE(Seen.gaveUp);
        EXPECT_FALSE(debugger().Running());
    }

    // The button of the dialog page pressed; its handler calls Twice,
    // where the run stops. The dialog's result once it has closed.
    int workDialog(QDialog& D)
    {
        D.show();
        auto* button = dynamic_cast<TzdDialogControl*>(report.FindObject(QStringLiteral("Button1")));
        EXPECT_NE(button, nullptr);
        if (button)
            QTest::mouseClick(button->Control()->Widget(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !D.isVisible(); }, kGiveUpMs));
        const int result = D.result();
        D.hide();
        return result;
    }

    // F5 on the stop line, F9; at each stop what the watches show, then
    // Act, which gives the key that goes on; the preview closed once the
    // run is over.
    WatchRun run(const AtStop& Act)
    {
        WatchRun seen;
        plat::ScopedModalRunner windows([this, &seen](QDialog& d) {
            if (d.objectName() == u"zdPreviewDialog") {
                seen.previewShown = true;
                return windowtest::showPreviewBeside(d);
            }
            if (caller() == Caller::DialogButton)
                return workDialog(d);
            unansweredDialogs << d.objectName();
            return int(QDialog::Rejected);
        });
        const auto start = [this] {
            editor().SetCaretPos(1, lang().stopLine);
            QTest::keyClick(codeWindow(), Qt::Key_F5);
            EXPECT_TRUE(editor().IsBreakpoint(lang().stopLine));
            QTest::keyClick(codeWindow(), Qt::Key_F9);
        };
        const auto atStop = [&] {
            WatchStop s;
            s.line = debugger().PausedLine();
            s.watches = watchTexts();
            s.errorsAtStop = report.ErrorList();
            seen.stops.push_back(s);
            return Act(seen.stops.back());
        };
        seen.gaveUp = keyedRun(start, atStop, [&] { seen.shown = shownTexts(); }, kMostStops);
        return seen;
    }
};

} // namespace

struct DebugWatches : WatchedRun, ::testing::WithParamInterface<WatchCase> {
    DebugWatches() { which = GetParam(); }
};

// F5, F9; at the stop the evaluate window, F8; at the next stop F9.
TEST_P(DebugWatches, ParametersAndLocalsAreSeenAndFailingWatchesLeaveTheReportAlone)
{
    openCase();
    addWatches();
    const QStringList watches = watchesOf(lang());
    ASSERT_EQ(page()->WatchForm()->Watches.size(), size_t(watches.size()));
    const WatchRun seen = run([this](WatchStop& Stop) {
        if (Stop.line != lang().stopLine)
            return Qt::Key_F9;
        Stop.evaluated = evaluateAtStop();
        Stop.errorsEvaluating = report.ErrorList();
        return Qt::Key_F8;
    });

    const int line = lang().stopLine;
    ASSERT_EQ(seen.stops.size(), 2u);
    EXPECT_EQ(seen.stops[0].line, line);
    EXPECT_EQ(seen.stops[1].line, line + 1);
    // At the stop on "i := v": w is set, i not yet.
    const QStringList first = seen.stops[0].watches;
    ASSERT_EQ(first.size(), watches.size());
    EXPECT_EQ(first[0], QStringLiteral("v: 21"));
    EXPECT_EQ(first[1], QStringLiteral("w: 22"));
    EXPECT_EQ(first[2], QStringLiteral("IntToStr(v + 1): '22'"));
    EXPECT_EQ(first[4], watches[4] + QStringLiteral(": Null"));
    EXPECT_EQ(seen.stops[0].evaluated, (QStringList{QStringLiteral("21"), QStringLiteral("22"),
                                                    QStringLiteral("'22'"), QStringLiteral("Null")}));
    // One step on, i has the parameter's value.
    const QStringList second = seen.stops[1].watches;
    ASSERT_EQ(second.size(), watches.size());
    EXPECT_EQ(second[0], QStringLiteral("v: 21"));
    EXPECT_EQ(second[3], QStringLiteral("i: 21"));
    EXPECT_EQ(second[4], watches[4] + QStringLiteral(": Null"));
    // Neither the watches nor the evaluate window left an error behind.
    for (const WatchStop& s : seen.stops)
        EXPECT_EQ(s.errorsAtStop, QStringList()) << "stop at line " << s.line;
    EXPECT_EQ(seen.stops[0].errorsEvaluating, QStringList());
    expectRunEnded(seen);
}

INSTANTIATE_TEST_SUITE_P(MainBlock, DebugWatches, ::testing::ValuesIn(casesOf(Caller::MainBlock)), caseName);
INSTANTIATE_TEST_SUITE_P(OnBeforePrint, DebugWatches, ::testing::ValuesIn(casesOf(Caller::Handler)), caseName);
INSTANTIATE_TEST_SUITE_P(DialogButton, DebugWatches, ::testing::ValuesIn(casesOf(Caller::DialogButton)), caseName);
INSTANTIATE_TEST_SUITE_P(Expression, DebugWatches, ::testing::ValuesIn(casesOf(Caller::Expression)), caseName);

// The watch window's own commands evaluate too, while the run waits: a
// failing watch added, switched off and on again, and edited into another
// failing one leaves no error either.
struct DebugWatchCommands : WatchedRun {};

TEST_F(DebugWatchCommands, AFailingWatchAddedSwitchedAndEditedAtAStopLeavesTheReportAlone)
{
    which = {Caller::Expression, 0};
    openCase();
    typeWatch("AddB", QStringLiteral("v"));
    QStringList watchesAfterEdit;
    const WatchRun seen = run([&](WatchStop& Stop) {
        QListWidget* list = page()->WatchForm()->WatchLB();
        typeWatch("AddB", QStringLiteral("Get('nic')"));
        Stop.errorsEvaluating << report.ErrorList();
        // Its check box off and on again (Space on the item).
        for (int i = 0; i < 2; ++i) {
            list->setCurrentRow(1);
            QTest::keyClick(list, Qt::Key_Space);
            (void)QTest::qWaitFor([&] { return list->item(1)->text().endsWith(i == 0 ? ": disabled" : ": Null"); },
                                  kGiveUpMs);
            Stop.errorsEvaluating << report.ErrorList();
        }
        list->setCurrentRow(1);
        typeWatch("EditB", QStringLiteral("Get('nikde')"));
        Stop.errorsEvaluating << report.ErrorList();
        watchesAfterEdit = watchTexts();
        return Qt::Key_F9;
    });
    ASSERT_EQ(seen.stops.size(), 1u);
    EXPECT_EQ(seen.stops[0].watches, QStringList{QStringLiteral("v: 21")});
    EXPECT_EQ(watchesAfterEdit, (QStringList{QStringLiteral("v: 21"), QStringLiteral("Get('nikde'): Null")}));
    EXPECT_EQ(seen.stops[0].errorsEvaluating, QStringList());
    expectRunEnded(seen);
}
