// The script debugger in the designer window: a run started from the code
// page's toolbar shows its preview beside the designer, and while it is
// paused at a line the designer's own buttons step, run to the cursor and
// stop it; the watch window below the editor shows values at each stop;
// Evaluate works with no run.

#include "../designer_code/CodeTestUtil.h"
#include "WindowFixture.h"
#include "zdCodePage.h"
#include "zdEvaluate.h"
#include "zdPreviewForm.h"
#include "zdScriptDebugger.h"
#include "zdSyntaxMemo.h"
#include "zdWatches.h"
#include "zs_script.h"
#include "../EventWait.h"

#include <QApplication>
#include <QDockWidget>
#include <QTabBar>
#include <QTreeWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

#include <deque>
#include <functional>

namespace {

struct StopSeen {
    int line = 0;
    bool designerEnabled = false;
    bool modalShown = true;
    QString watch;
};

// The engine and preview units start before the report is made, as in the
// program: a report takes its engine when it is created.
struct DebugWindow : codetest::UnitsStarted, windowtest::Window {
    std::vector<StopSeen> stops;
    std::deque<std::function<void()>> actions;
    QTimer poll;
    bool wasPaused = false;
    bool previewClosed = false;
    // A run that never stops has its preview closed after this long.
    static constexpr int kGiveUpMs = test::kStateTimeoutMs;
    QElapsedTimer clock;

    DebugWindow()
    {
        codetest::makeSampleReport(report, templatePages());
        open();
        QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
        // Each stop of a run is seen from inside its pause, as the user
        // sees it, and the next queued action runs there; once the run has
        // nothing left to do the preview is closed.
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [this] { tick(); });
        poll.start();
        clock.start();
    }
    TzdCodePage* page() { return child<TzdCodePage>("CodePage"); }
    zd::ScriptDebugger& debugger() { return page()->Debugger(); }
    zd::SyntaxMemoModel& editor() { return page()->CodeWindow()->Model(); }
    void click(const char* Button) { QTest::mouseClick(child<QToolButton>(Button), Qt::LeftButton); }
    void caretTo(int Line)
    {
        editor().SetCaretPos(1, Line);
    }
    std::vector<int> lines() const
    {
        std::vector<int> l;
        for (const StopSeen& s : stops)
            l.push_back(s.line);
        return l;
    }
    // The report was stopped, or prepared to its end.
    bool runOver()
    {
        TzdCustomPreviewPages* pages = report.ActivePreviewPages();
        return report.Terminated || (pages && pages->GetPageCount() > 0);
    }
    void tick()
    {
        const bool paused = debugger().Paused();
        if (paused && !wasPaused) {
            StopSeen s;
            s.line = debugger().PausedLine();
            s.designerEnabled = form->isEnabled();
            s.modalShown = QApplication::activeModalWidget() != nullptr;
            if (page()->WatchForm()->WatchLB()->count() > 0)
                s.watch = page()->WatchForm()->WatchLB()->item(0)->text();
            stops.push_back(s);
            if (actions.empty()) {
                click("StopScriptB");
            } else {
                auto a = std::move(actions.front());
                actions.pop_front();
                a();
            }
        } else if (!paused && debugger().Running() && !report.EngineRunning() &&
                   ((actions.empty() && !stops.empty() && runOver()) || clock.hasExpired(kGiveUpMs))) {
            if (TzdPreviewForm* preview = TzdPreviewForm::FromWindowRef(report.PreviewWindow)) {
                previewClosed = true;
                preview->close();
            }
        }
        wasPaused = debugger().Paused();
    }
};

} // namespace

TEST_F(DebugWindow, StepAndStopActOnTheRunPausedInThePreview)
{
    page()->SetWatchListText(QStringLiteral("X"));
    caretTo(codetest::kHandlerFirstLine);
    click("BreakPointB");
    actions.push_back([this] { click("StepScriptB"); });
    actions.push_back([this] { click("StopScriptB"); });
    click("RunScriptB");

    ASSERT_EQ(lines(), (std::vector<int>{codetest::kHandlerFirstLine, codetest::kHandlerSecondLine}));
    for (const StopSeen& s : stops) {
        EXPECT_TRUE(s.designerEnabled);
        EXPECT_FALSE(s.modalShown);
    }
    // The watch window below the editor showed the value of each stop.
    EXPECT_TRUE(child<QWidget>("CodeDockSite")->isVisible());
    EXPECT_EQ(stops[0].watch, QStringLiteral("X: 41"));
    EXPECT_EQ(stops[1].watch, QStringLiteral("X: 42"));
    // Stop ended the script and the report; the preview was closed after.
    EXPECT_TRUE(report.Terminated);
    EXPECT_TRUE(previewClosed);
    EXPECT_FALSE(debugger().Running());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(editor().ActiveLine(), -1);
    EXPECT_EQ(page()->WatchForm()->WatchLB()->item(0)->text(), QStringLiteral("X: not accessible"));
}

TEST_F(DebugWindow, RunToCursorWhilePausedStopsAtTheCaretOnceAndRunGoesToTheEnd)
{
    page()->SetWatchListText(QStringLiteral("X"));
    caretTo(codetest::kMainLine);
    click("BreakPointB");
    actions.push_back([this] {
        caretTo(codetest::kHandlerSecondLine);
        click("RunToCursorB");
    });
    actions.push_back([this] { click("RunScriptB"); });
    click("RunScriptB");

    EXPECT_EQ(lines(), (std::vector<int>{codetest::kMainLine, codetest::kHandlerSecondLine}));
    EXPECT_EQ(stops[1].watch, QStringLiteral("X: 42"));
    EXPECT_FALSE(editor().IsBreakpoint(codetest::kHandlerSecondLine));
    EXPECT_TRUE(editor().IsBreakpoint(codetest::kMainLine));
    // Run went on to the end of the report: the handler ran once.
    EXPECT_FALSE(report.Terminated);
    EXPECT_FALSE(debugger().Running());
}

TEST_F(DebugWindow, TraceIntoFromIdleStopsAtTheFirstLineThatRuns)
{
    actions.push_back([this] { click("StepScriptB"); });
    click("StepScriptB");
    EXPECT_EQ(lines(), (std::vector<int>{codetest::kMainLine, codetest::kHandlerFirstLine}));
}

TEST_F(DebugWindow, EvaluateWithNoRunGivesTheValueOfAnExpression)
{
    QString result;
    plat::ScopedModalRunner evaluate([&](QDialog& dialog) {
        auto* f = dynamic_cast<TzdEvaluateForm*>(&dialog);
        if (!f)
            return int(QDialog::Rejected);
        f->show();
        f->ExpressionE()->setText(QStringLiteral("1+2*3"));
        QTest::keyClick(f->ExpressionE(), Qt::Key_Return);
        result = f->ResultM()->toPlainText();
        return int(QDialog::Rejected);
    });
    click("EvaluateB");
    EXPECT_EQ(result, QStringLiteral("7"));
}

// While the run waits at a line, the user cannot leave the code page (a
// page tab, the report tree) nor delete what the script uses, and the
// window does not close (Alt+X, the close button) nor ask about saving:
// the run uses the report and its objects. Once the run is stopped, the
// window closes as always.
TEST_F(DebugWindow, WhileARunIsPausedTheWindowKeepsTheCodePageItsObjectsAndStaysOpen)
{
    auto* tree = child<QDockWidget>("zdReportTreeForm")->widget()->findChild<QTreeWidget*>(QStringLiteral("Tree"));
    ASSERT_NE(tree, nullptr);
    model().SetModifiedFlag(true);
    struct Seen {
        int tabAfterClick = -1, tabAfterTree = -1;
        bool memoAfterDelete = false, openAfterExit = false, openAfterClose = false;
        qsizetype boxes = -1;
    } seen;
    actions.push_back([&] {
        QTabBar* tabs = form->PageTabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        seen.tabAfterClick = model().CurrentTab();
        const QList<QTreeWidgetItem*> memo = tree->findItems(QStringLiteral("Memo1"), Qt::MatchExactly | Qt::MatchRecursive);
        if (!memo.isEmpty()) {
            tree->scrollToItem(memo.front());
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(memo.front()).center());
        }
        seen.tabAfterTree = model().CurrentTab();
        // Delete in the tree and in the workspace, with Memo1 chosen there.
        QTest::keyClick(tree, Qt::Key_Delete);
        model().PageObjects = {report.FindObject(QStringLiteral("Memo1"))};
        model().Selection = model().PageObjects;
        QTest::keyClick(form->Workspace(), Qt::Key_Delete);
        seen.memoAfterDelete = report.FindObject(QStringLiteral("Memo1")) != nullptr;
        model().PageObjects.clear();
        model().Selection.clear();
        QTest::keyClick(form.get(), Qt::Key_X, Qt::AltModifier);
        seen.openAfterExit = form->isVisible();
        form->close();
        seen.openAfterClose = form->isVisible();
        seen.boxes = messageBoxes().size();
        click("StopScriptB");
    });
    click("StepScriptB");

    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(seen.tabAfterClick, 0);
    EXPECT_EQ(seen.tabAfterTree, 0);
    EXPECT_TRUE(seen.memoAfterDelete);
    EXPECT_TRUE(seen.openAfterExit);
    EXPECT_TRUE(seen.openAfterClose);
    EXPECT_EQ(seen.boxes, 0);
    EXPECT_FALSE(debugger().Running());
    // The run is over: the tabs and the close work again.
    QTabBar* tabs = form->PageTabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    EXPECT_EQ(model().CurrentTab(), 2);
    ui.AnswerMessage(plat::IDNO);
    QTest::keyClick(form.get(), Qt::Key_X, Qt::AltModifier);
    EXPECT_FALSE(form->isVisible());
}

// A paused run's report holds what the script made of it so far: Ctrl+S
// writes nothing then; once the run is over the template is as it was.
TEST_F(DebugWindow, WhileARunIsPausedSavingWritesNothing)
{
    report.FileName = path("skript.zd3");
    model().SetModifiedFlag(true);
    const auto memoText = [this] {
        auto* memo = dynamic_cast<TzdMemoView*>(report.FindObject(QStringLiteral("Memo1")));
        return memo ? memo->Text() : QStringLiteral("(none)");
    };
    const QString text = memoText();
    bool saveEnabled = true;
    actions.push_back([&] {
        saveEnabled = form->findChild<QAction*>(QStringLiteral("SaveCmd"))->isEnabled();
        (void)QTest::qWaitFor([this] { return QApplication::activeWindow() == form->window(); }, test::kStateTimeoutMs);
        QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
        click("RunScriptB");
    });
    click("StepScriptB");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_FALSE(saveEnabled);
    EXPECT_FALSE(QFile::exists(path("skript.zd3")));
    EXPECT_EQ(memoText(), text);
    // Afterwards Ctrl+S saves the template as it was.
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form->window(); }, test::kStateTimeoutMs));
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(path("skript.zd3")));
}
