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

#include <QApplication>
#include <QElapsedTimer>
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
    static constexpr int kGiveUpMs = 5000;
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
