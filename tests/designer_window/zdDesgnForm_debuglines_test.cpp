// Where a debugger run started from the code page's keys stops on a report
// whose memos show expressions: only at lines of the user's script (its
// main block, its functions and event handlers, also when the report calls
// them), never at the wrapper functions that the report compiles for its
// expressions. Those run while the report is built, after the main block,
// and are no lines of the editor.

#include "../designer_code/CodeTestUtil.h"
#include "DebugRunWindow.h"
#include "zdWatches.h"

#include <QListWidget>

#include <vector>

namespace {

// Only the main block: nothing of the script runs while the report is built.
const QStringList kMainOnly = {
    QStringLiteral("var i: Integer;"),
    QStringLiteral("begin"),
    QStringLiteral("  i := 5;"),
    QStringLiteral("end."),
};

// A function that a memo's expression calls and an event handler of a memo.
const QStringList kWithRoutines = {
    QStringLiteral("var i: Integer;"),                                      // 1
    QStringLiteral("function Twice(v: Integer): Integer;"),                 // 2
    QStringLiteral("begin"),                                                // 3
    QStringLiteral("  Result := v * 2;"),                                   // 4
    QStringLiteral("end;"),                                                 // 5
    QStringLiteral("procedure Memo1OnBeforePrint(Sender: TzdComponent);"),  // 6
    QStringLiteral("begin"),                                                // 7
    QStringLiteral("  i := i + 1;"),                                        // 8
    QStringLiteral("end;"),                                                 // 9
    QString(),                                                              // 10
    QStringLiteral("begin"),                                                // 11
    QStringLiteral("  i := 5;"),                                            // 12
    QStringLiteral("end."),                                                 // 13
};

enum class DebugStart { Run, Step, RunToCursor };

struct DebugCase {
    const char* what;
    QStringList script;
    QString memo1, memo1Handler, memo2;
    DebugStart start;
    int line;          // the breakpoint's line (Run), the caret's (Run to Cursor)
    Qt::Key atStop;    // pressed at every stop
    std::vector<int> stops;
    QString watchAtFirstStop;
    QStringList shown; // the memos' texts in the prepared page
};

const std::vector<DebugCase>& debugCases()
{
    static const std::vector<DebugCase> c = {
        {"breakpoint on a declaration, F9", kMainOnly, QStringLiteral("[i * 2]"), {},
         QStringLiteral("[IntToStr(i) + ' ks']"), DebugStart::Run, 1, Qt::Key_F9, {}, {},
         {QStringLiteral("10"), QStringLiteral("5 ks")}},
        {"F4 on a declaration", kMainOnly, QStringLiteral("[i * 2]"), {}, QStringLiteral("[IntToStr(i) + ' ks']"),
         DebugStart::RunToCursor, 1, Qt::Key_F9, {}, {}, {QStringLiteral("10"), QStringLiteral("5 ks")}},
        {"F7 through the main block", kMainOnly, QStringLiteral("[i * 2]"), {},
         QStringLiteral("[IntToStr(i) + ' ks']"), DebugStart::Step, 0, Qt::Key_F8, {3}, QStringLiteral("i: 0"),
         {QStringLiteral("10"), QStringLiteral("5 ks")}},
        {"breakpoint in a function an expression calls, F9", kWithRoutines, QStringLiteral("[Twice(i)]"), {},
         QStringLiteral("[i + 1]"), DebugStart::Run, 4, Qt::Key_F9, {4}, QStringLiteral("i: 5"),
         {QStringLiteral("10"), QStringLiteral("6")}},
        {"breakpoint in an event handler, F9", kWithRoutines, QStringLiteral("[i * 3]"),
         QStringLiteral("Memo1OnBeforePrint"), QStringLiteral("[Twice(i)]"), DebugStart::Run, 8, Qt::Key_F9, {8},
         QStringLiteral("i: 5"), {QStringLiteral("18"), QStringLiteral("12")}},
        {"breakpoint on a declaration with routines, F9", kWithRoutines, QStringLiteral("[Twice(i) + 1]"),
         QStringLiteral("Memo1OnBeforePrint"), QStringLiteral("[i * 2]"), DebugStart::Run, 1, Qt::Key_F9, {}, {},
         {QStringLiteral("13"), QStringLiteral("12")}},
        {"F7 from idle, F8 to the end", kWithRoutines, QStringLiteral("[Twice(i) + 1]"),
         QStringLiteral("Memo1OnBeforePrint"), QStringLiteral("[i * 2]"), DebugStart::Step, 0, Qt::Key_F8, {12, 8, 4},
         QStringLiteral("i: 0"), {QStringLiteral("13"), QStringLiteral("12")}},
    };
    return c;
}

// What a run showed.
struct LineStop {
    int line = 0;
    int column = 0;
    QString lineText;
    bool executable = false;
    QString watch;
};
struct LinesRun {
    std::vector<LineStop> stops;
    QStringList shown;
    bool gaveUp = false;
};

struct DebugLines : codetest::UnitsStarted, windowtest::DebugRunWindow {
    // More stops than any case has: the run is stopped there.
    static constexpr size_t kMostStops = 8;

    void openWith(const DebugCase& C)
    {
        if (report.GetPageCount() == 0) {
            codetest::makeSampleReport(report, templatePages());
            auto* title = dynamic_cast<TzdReportTitle*>(report.FindObject(QStringLiteral("ReportTitle1")));
            ASSERT_NE(title, nullptr);
            auto* memo = new TzdMemoView(title);
            memo->SetParent(title);
            memo->SetName(QStringLiteral("Memo2"));
            memo->SetBounds(0, 20, 200, 20);
            title->SetBounds(0, 0, 300, 40);
        }
        auto* memo1 = dynamic_cast<TzdMemoView*>(report.FindObject(QStringLiteral("Memo1")));
        auto* memo2 = dynamic_cast<TzdMemoView*>(report.FindObject(QStringLiteral("Memo2")));
        ASSERT_TRUE(memo1 && memo2);
        memo1->SetText(C.memo1);
        memo1->OnBeforePrint = C.memo1Handler;
        memo2->SetText(C.memo2);
        report.ScriptText()->Clear();
        for (const QString& line : C.script)
            report.ScriptText()->Add(line);
        report.SetTerminated(false);
        open();
        QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
        page()->SetWatchListText(QStringLiteral("i"));
    }

    // Starts the case's run with the code page's keys, presses its key at
    // every stop and closes the preview once the run is over.
    LinesRun run(const DebugCase& C)
    {
        LinesRun seen;
        const auto start = [&] {
            switch (C.start) {
            case DebugStart::Run:
                editor().SetCaretPos(1, C.line);
                QTest::keyClick(codeWindow(), Qt::Key_F5);
                EXPECT_TRUE(editor().IsBreakpoint(C.line)) << C.what;
                QTest::keyClick(codeWindow(), Qt::Key_F9);
                break;
            case DebugStart::Step:
                QTest::keyClick(codeWindow(), Qt::Key_F7);
                break;
            case DebugStart::RunToCursor:
                editor().SetCaretPos(1, C.line);
                QTest::keyClick(codeWindow(), Qt::Key_F4);
                break;
            }
        };
        const auto atStop = [&] {
            LineStop s;
            s.line = debugger().PausedLine();
            s.column = editor().CaretPos().column;
            if (s.line >= 1 && s.line <= editor().Lines().size())
                s.lineText = editor().Lines()[s.line - 1];
            s.executable = editor().ExecutableLine(s.line);
            QListWidget* watches = page()->WatchForm()->WatchLB();
            if (watches->count() > 0)
                s.watch = watches->item(0)->text();
            seen.stops.push_back(s);
            return C.atStop;
        };
        seen.gaveUp = keyedRun(start, atStop, [&] { seen.shown = shownTexts(); }, kMostStops);
        return seen;
    }
};

} // namespace

TEST_F(DebugLines, RunsStopOnlyAtLinesOfTheUsersScriptNotAtTheReportsExpressions)
{
    for (const DebugCase& c : debugCases()) {
        openWith(c);
        const LinesRun seen = run(c);
        std::vector<int> lines;
        for (const LineStop& s : seen.stops) {
            lines.push_back(s.line);
            // The caret stands in the line that waits, on the statement.
            EXPECT_TRUE(s.executable) << c.what << ", line " << s.line;
            EXPECT_FALSE(s.lineText.trimmed().isEmpty()) << c.what << ", line " << s.line;
            EXPECT_LE(s.column, s.lineText.size()) << c.what << ", line " << s.line;
            EXPECT_EQ(s.lineText.mid(s.column - 1, 1).trimmed().size(), 1) << c.what << ", line " << s.line;
        }
        EXPECT_EQ(lines, c.stops) << c.what;
        if (!seen.stops.empty())
            EXPECT_EQ(seen.stops.front().watch, c.watchAtFirstStop) << c.what;
        // The run went on to its end, with the values the script gave.
        EXPECT_FALSE(report.Terminated) << c.what;
        EXPECT_EQ(seen.shown, c.shown) << c.what;
        EXPECT_FALSE(seen.gaveUp) << c.what;
        EXPECT_FALSE(debugger().Running()) << c.what;
        // Run to Cursor's breakpoint lasts one run, also when its line
        // never ran: the next F9 must not stop where the user set nothing.
        if (c.start == DebugStart::RunToCursor)
            EXPECT_FALSE(editor().HasBreakpoints()) << c.what;
        form.reset();
    }
}
