// The debugger's evaluate and watch windows at stops beside the ones the
// watch tests take: a function of the script that a memo's expression
// calls, which calls another function, or itself; a dialog button's
// handler reaching a function through Report.Calc; watches that fail in
// every way a watch can fail, while the report has errors of its own. At
// each stop both windows see the locals of the innermost call, the run
// gives the values it gives without them, and the report's errors are the
// report's own.

#include "DebugRoad.h"


// The memo's expression calls Outer, which calls Inner: at a stop in Inner
// the windows see Inner's parameter and local, not Outer's; back in Outer
// they see Outer's again, its local holding what Inner gave.
struct DebugNestedCalls : Road, ::testing::WithParamInterface<LanguageScript> {};

TEST_P(DebugNestedCalls, EachStopSeesTheLocalsOfTheCallItIsIn)
{
    const LanguageScript& c = GetParam();
    openWith(c.language, c.lines, QStringLiteral("[Outer(<Line> + 1)]"));
    addWatches({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("o")});
    const Seen s = run(c.breakpoints, [&](Stop& st) {
        st.evaluated = evaluate({st.line == c.breakpoints[0] ? QStringLiteral("b * 10 + c")
                                                             : QStringLiteral("o * 10 + a")});
        return QKeyCombination(Qt::Key_F9);
    });
    const Stop* inner = firstStopAt(s, c.breakpoints[0]);
    const Stop* outer = firstStopAt(s, c.breakpoints[1]);
    ASSERT_TRUE(inner && outer);
    EXPECT_LT(inner - s.stops.data(), outer - s.stops.data());
    ASSERT_EQ(inner->watches.size(), 4);
    EXPECT_EQ(inner->watches[1], QStringLiteral("b: 2"));
    EXPECT_EQ(inner->watches[2], QStringLiteral("c: 4"));
    EXPECT_NE(inner->watches[0], QStringLiteral("a: 1"));
    EXPECT_EQ(inner->evaluated, QStringList{QStringLiteral("24")});
    ASSERT_EQ(outer->watches.size(), 4);
    EXPECT_EQ(outer->watches[0], QStringLiteral("a: 1"));
    EXPECT_EQ(outer->watches[3], QStringLiteral("o: 5"));
    EXPECT_NE(outer->watches[1], QStringLiteral("b: 2"));
    EXPECT_EQ(outer->evaluated, QStringList{QStringLiteral("51")});
    for (const Stop& st : s.stops)
        EXPECT_EQ(st.errors, QStringList()) << "stop at line " << st.line;
    expectCleanEnd(s, QStringLiteral("6"));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, DebugNestedCalls,
    ::testing::Values(
        LanguageScript{"PascalScript",
                       {"function Inner(b: Integer): Integer;", "var c: Integer;", "begin", "  c := b * 2;",
                        "  Result := c + 1;", "end;", "function Outer(a: Integer): Integer;", "var o: Integer;",
                        "begin", "  o := Inner(a + 1);", "  Result := o + a;", "end;", "begin", "end."},
                       {5, 11}},
        LanguageScript{"C++Script",
                       {"int Inner(int b)", "{", "  int c;", "  c = b * 2;", "  return c + 1;", "}", "int Outer(int a)",
                        "{", "  int o;", "  o = Inner(a + 1);", "  return o + a;", "}", "{", "}"},
                       {5, 11}},
        LanguageScript{"BasicScript",
                       {"function Inner(b)", "  Dim c", "  c = b * 2", "  return c + 1", "end function",
                        "function Outer(a)", "  Dim o", "  o = Inner(a + 1)", "  return o + a", "end function"},
                       {4, 9}},
        LanguageScript{"JScript",
                       {"function Inner(b) {", "  var c;", "  c = b * 2;", "  return c + 1;", "}",
                        "function Outer(a) {", "  var o;", "  o = Inner(a + 1);", "  return o + a;", "}"},
                       {4, 9}}),
    languageName);

// The memo's expression calls Fact(3), which calls itself: each stop on
// the way in sees its own n and k, evaluating Fact(2) there changes none
// of them, and on the way out each call has its own locals back.
struct DebugRecursion : Road, ::testing::WithParamInterface<LanguageScript> {};

TEST_P(DebugRecursion, EachLevelSeesItsOwnLocals)
{
    const LanguageScript& c = GetParam();
    openWith(c.language, c.lines, QStringLiteral("[Fact(3)]"));
    addWatches({QStringLiteral("n"), QStringLiteral("k")});
    const Seen s = run(c.breakpoints, [&](Stop& st) {
        st.evaluated = evaluate({QStringLiteral("Fact(2)"), QStringLiteral("n * 100 + k")});
        return QKeyCombination(Qt::Key_F9);
    });
    struct Expected {
        int line;
        int n;
    };
    const int in = c.breakpoints[0], out = c.breakpoints[1];
    const Expected expected[] = {{in, 3}, {in, 2}, {in, 1}, {out, 1}, {out, 2}, {out, 3}};
    ASSERT_EQ(s.stops.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Stop& st = s.stops[i];
        const int n = expected[i].n;
        SCOPED_TRACE(i);
        EXPECT_EQ(st.line, expected[i].line);
        EXPECT_EQ(st.watches, (QStringList{QStringLiteral("n: %1").arg(n), QStringLiteral("k: %1").arg(n * 10)}));
        EXPECT_EQ(st.evaluated, (QStringList{QStringLiteral("2"), QString::number(n * 110)}));
        EXPECT_EQ(st.errors, QStringList());
    }
    expectCleanEnd(s, QStringLiteral("6"));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, DebugRecursion,
    ::testing::Values(
        LanguageScript{"PascalScript",
                       {"function Fact(n: Integer): Integer;", "var k: Integer;", "begin", "  k := n * 10;",
                        "  Result := n;", "  if n > 1 then Result := n * Fact(n - 1);", "  k := k + 1;", "end;",
                        "begin", "end."},
                       {5, 7}},
        LanguageScript{"C++Script",
                       {"int Fact(int n)", "{", "  int k, r;", "  k = n * 10;", "  r = n;",
                        "  if (n > 1) r = n * Fact(n - 1);", "  k = k + 1;", "  return r;", "}", "{", "}"},
                       {5, 7}},
        LanguageScript{"BasicScript",
                       {"function Fact(n)", "  Dim k", "  Dim r", "  k = n * 10", "  r = n", "  if n > 1 then",
                        "    r = n * Fact(n - 1)", "  end if", "  k = k + 1", "  return r", "end function"},
                       {5, 9}},
        LanguageScript{"JScript",
                       {"function Fact(n) {", "  var k, r;", "  k = n * 10;", "  r = n;",
                        "  if (n > 1) r = n * Fact(n - 1);", "  k = k + 1;", "  return r;", "}"},
                       {4, 6}}),
    languageName);

struct DebugRoads : Road {};

// At a stop in a function the memo's expression called: watches and
// evaluations that fail in every way (a run-time error, endless recursion,
// a report variable that does not exist, a name the script does not
// know, a type mismatch, an expression of the report's that does not
// compile) and one that runs the stopped function again through the
// report. Each shows its text; the run goes on to the value it gives
// without them, and the report has no error.
TEST_F(DebugRoads, FailingWatchesInAFunctionLeaveTheRunAlone)
{
    openWith("PascalScript",
             {"function Boom(x: Integer): Integer;", "begin", "  Result := 10 div x;", "end;",
              "function Deep(x: Integer): Integer;", "begin", "  Result := Deep(x + 1);", "end;",
              "function Twice(v: Integer): Integer;", "begin", "  Result := v * 2 + Boom(5);", "end;", "begin",
              "end."},
             QStringLiteral("[Twice(<Line> + 21)]"));
    const QStringList expressions = {"Boom(0)", "Deep(1)", "Get('nic')", "nikde", "1 + 'a'",
                                     "Report.Calc('nic + 1')", "Report.Calc('Twice(1)')", "v"};
    const QStringList values = {"Division by zero",
                                "Stack overflow",
                                "Null",
                                "Nedeklarovaný identifikátor: 'nikde'",
                                "Nekompatibilní typy",
                                "Error in Calc expression:Chyba ve výrazu 'nic + 1': Nedeklarovaný identifikátor: 'nic'",
                                "4",
                                "21"};
    // Deep's endless recursion only in the evaluate window: worked out at
    // the stop's refresh it would let the window take input before the
    // watches are all shown.
    QStringList watched = expressions;
    watched.removeAt(1);
    addWatches(watched);
    const Seen s = run({11}, [&](Stop& st) {
        st.evaluated = evaluate(expressions);
        return QKeyCombination(Qt::Key_F9);
    });
    ASSERT_EQ(s.stops.size(), 1u);
    QStringList watches;
    for (int i = 0; i < expressions.size(); ++i)
        if (i != 1)
            watches << expressions[i] + QStringLiteral(": ") + values[i];
    EXPECT_EQ(s.stops[0].watches, watches);
    EXPECT_EQ(s.stops[0].evaluated, values);
    EXPECT_EQ(s.stops[0].errors, QStringList());
    expectCleanEnd(s, QStringLiteral("44"));
}

// Failing watches and evaluations beside the report's own errors: one the
// main block made before the stop, one the stopped function makes after
// it. The report keeps and shows its own error, and only that.
struct OwnError {
    const char* name;
    QStringList script;
    const char* memo;
    int breakpoint;
    QStringList errorsAtStop;
    const char* error; // the box's line
};

void PrintTo(const OwnError& E, std::ostream* Os) { *Os << E.name; }

struct DebugOwnErrors : Road, ::testing::WithParamInterface<OwnError> {};

TEST_P(DebugOwnErrors, FailingWatchesBesideTheReportsOwnErrorAddNone)
{
    const OwnError& c = GetParam();
    openWith("PascalScript", c.script, QString::fromLatin1(c.memo));
    addWatches({QStringLiteral("Get('nic')"), QStringLiteral("Get('nikde')")});
    QStringList errorsEvaluating;
    const Seen s = run({c.breakpoint}, [&](Stop& st) {
        st.evaluated = evaluate({QStringLiteral("Get('jinde')"), QStringLiteral("21")});
        errorsEvaluating = report.ErrorList();
        return QKeyCombination(Qt::Key_F9);
    });
    ASSERT_EQ(s.stops.size(), 1u);
    EXPECT_EQ(s.stops[0].watches,
              (QStringList{QStringLiteral("Get('nic'): Null"), QStringLiteral("Get('nikde'): Null")}));
    EXPECT_EQ(s.stops[0].evaluated, (QStringList{QStringLiteral("Null"), QStringLiteral("21")}));
    EXPECT_EQ(s.stops[0].errors, c.errorsAtStop);
    EXPECT_EQ(errorsEvaluating, c.errorsAtStop);
    ASSERT_EQ(s.boxes.size(), 1);
    EXPECT_EQ(s.boxes[0], QStringLiteral("Nastala(y) následující chyba(y):\r\n") + QString::fromUtf8(c.error));
    EXPECT_TRUE(s.previewShown);
    EXPECT_FALSE(s.gaveUp);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, DebugOwnErrors,
    ::testing::Values(
        OwnError{"BeforeTheStop",
                 {"var z: Variant;", "begin", "  z := Get('nic');", "  z := 21;", "end."},
                 "[z]",
                 4,
                 {"Neznámá proměnná nebo datové pole: nic"},
                 "Neznámá proměnná nebo datové pole: nic"},
        OwnError{"AfterTheStop",
                 {"var z: Integer;", "function Twice(v: Integer): Integer;", "begin", "  Result := v * 2;",
                  "  Result := Result div z;", "end;", "begin", "  z := 0;", "end."},
                 "[Twice(<Line> + 21)]",
                 4,
                 {},
                 "Memo1: Chyba ve výrazu 'Twice(<Line> + 21)': Division by zero"}),
    [](const ::testing::TestParamInfo<OwnError>& Info) { return std::string(Info.param.name); });

// A dialog page's button handler asks the report for an expression that
// calls a function of the script: at a stop in it the windows see the
// function's locals, not the handler's.
TEST_F(DebugRoads, AFunctionThatAHandlersCalcCalledShowsItsLocals)
{
    withDialog = true;
    openWith("PascalScript",
             {"var i: Variant;", "function Twice(v: Integer): Integer;", "var w: Integer;", "begin", "  w := v + 1;",
              "  Result := v * 2;", "end;", "procedure Button1OnClick(Sender: TzdComponent);", "var h: Integer;",
              "begin", "  h := 7;", "  i := Report.Calc('Twice(21)');", "end;", "begin", "end."},
             QStringLiteral("[i]"));
    addWatches({QStringLiteral("v"), QStringLiteral("w"), QStringLiteral("h")});
    const Seen s = run({6}, [&](Stop& st) {
        st.evaluated = evaluate({QStringLiteral("v * 100 + w")});
        return QKeyCombination(Qt::Key_F9);
    });
    ASSERT_EQ(s.stops.size(), 1u);
    ASSERT_EQ(s.stops[0].watches.size(), 3);
    EXPECT_EQ(s.stops[0].watches[0], QStringLiteral("v: 21"));
    EXPECT_EQ(s.stops[0].watches[1], QStringLiteral("w: 22"));
    EXPECT_EQ(s.stops[0].watches[2], QStringLiteral("h: Nedeklarovaný identifikátor: 'h'"));
    EXPECT_EQ(s.stops[0].evaluated, QStringList{QStringLiteral("2122")});
    expectCleanEnd(s, QStringLiteral("42"));
}

// A watch or an evaluated expression that runs long lets the windows
// answer while it is worked out (the script's busy hook): a command given
// then, on the watch window or in the evaluate window, must not pull the
// watch list from under the refresh nor start a refresh inside it. Slow
// loops until the command is in; a command is given once, from inside that
// loop.
namespace {

const QStringList kSlowScript = {"var Enough: Boolean;",
                                 "function Slow(x: Integer): Integer;",
                                 "begin",
                                 "  while not Enough do",
                                 "  begin",
                                 "    x := x + 1;",
                                 "    x := x - 1;",
                                 "  end;",
                                 "  Result := x;",
                                 "end;",
                                 "function Twice(v: Integer): Integer;",
                                 "begin",
                                 "  Result := v * 2;",
                                 "end;",
                                 "begin",
                                 "end."};
constexpr int kSlowStopLine = 13; // v is 21 there

struct BusyRoad : Road {
    // True while the work whose busy hook the command is to come from runs.
    bool inside = false;
    bool acted = false;
    std::function<void()> command;
    QTimer poll;

    BusyRoad()
    {
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            if (!inside || acted)
                return;
            acted = true;
            // Slow ends once the command is in; what the command evaluates
            // again does not wait.
            report.Script()->SetVariable(QStringLiteral("Enough"), true);
            command();
        });
    }

    void clickRow(int Row)
    {
        QListWidget* list = page()->WatchForm()->WatchLB();
        ASSERT_NE(list->item(Row), nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(Row)).center());
    }
};

// A command on the watch window, and the rows and current row it leaves at
// the stop once the refresh it broke into is over.
struct BusyCommand {
    const char* name;
    std::function<void(BusyRoad&)> give;
    QStringList rows;
    int currentRow;
};

void PrintTo(const BusyCommand& C, std::ostream* Os) { *Os << C.name; }

} // namespace

struct DebugBusyWatches : BusyRoad, ::testing::WithParamInterface<BusyCommand> {};

TEST_P(DebugBusyWatches, ACommandWhileASlowWatchIsWorkedOutLeavesTheRowsRight)
{
    const BusyCommand& c = GetParam();
    openWith("PascalScript", kSlowScript, QStringLiteral("[Twice(<Line> + 21)]"));
    addWatches({QStringLiteral("v"), QStringLiteral("Slow(v)")});
    command = [this, &c] { c.give(*this); };
    const std::function<void()> refresh = debugger().OnRefreshWatches;
    debugger().OnRefreshWatches = [this, refresh] {
        inside = true;
        refresh();
        inside = false;
    };
    poll.start();
    int currentRow = -2;
    const Seen s = run({kSlowStopLine}, [&](Stop&) {
        currentRow = page()->WatchForm()->WatchLB()->currentRow();
        return QKeyCombination(Qt::Key_F9);
    });
    poll.stop();
    debugger().OnRefreshWatches = refresh;
    EXPECT_TRUE(acted);
    ASSERT_EQ(s.stops.size(), 1u);
    EXPECT_EQ(s.stops[0].watches, c.rows);
    EXPECT_EQ(currentRow, c.currentRow);
    EXPECT_EQ(s.stops[0].errors, QStringList());
    expectCleanEnd(s, QStringLiteral("42"));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DebugBusyWatches,
    ::testing::Values(
        BusyCommand{"Delete",
                    [](BusyRoad& r) {
                        r.clickRow(0);
                        QTest::mouseClick(r.child<QToolButton>("DeleteB"), Qt::LeftButton);
                    },
                    {QStringLiteral("Slow(v): 21")},
                    0},
        BusyCommand{"Add",
                    [](BusyRoad& r) {
                        r.clickRow(0);
                        r.typeWatch("AddB", QStringLiteral("v + 1"));
                    },
                    {QStringLiteral("v: 21"), QStringLiteral("Slow(v): 21"), QStringLiteral("v + 1: 22")},
                    0},
        BusyCommand{"EditByDoubleClick",
                    [](BusyRoad& r) {
                        plat::ScopedModalRunner answer(r.watchDialogAnswer(QStringLiteral("v * 3"), true));
                        QListWidget* list = r.page()->WatchForm()->WatchLB();
                        ASSERT_NE(list->item(0), nullptr);
                        // As the window system delivers it: a press, then a
                        // double click.
                        QWidget* window = list->window();
                        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {},
                                           list->viewport()->mapTo(window, list->visualItemRect(list->item(0)).center()));
                    },
                    {QStringLiteral("v * 3: 63"), QStringLiteral("Slow(v): 21")},
                    0},
        BusyCommand{"CheckBoxOff",
                    [](BusyRoad& r) {
                        r.clickRow(0);
                        QTest::keyClick(r.page()->WatchForm()->WatchLB(), Qt::Key_Space);
                    },
                    {QStringLiteral("v: disabled"), QStringLiteral("Slow(v): 21")},
                    0}),
    [](const ::testing::TestParamInfo<BusyCommand>& Info) { return std::string(Info.param.name); });

// Enter pressed again in the evaluate window while a slow expression is
// evaluated: the result shown is the value of the expression the field
// holds at the end.
struct DebugBusyEvaluate : BusyRoad {};

TEST_F(DebugBusyEvaluate, EnterWhileASlowExpressionRunsShowsTheLastExpressionsValue)
{
    openWith("PascalScript", kSlowScript, QStringLiteral("[Twice(<Line> + 21)]"));
    QString result;
    QString expression;
    poll.start();
    const Seen s = run({kSlowStopLine}, [&](Stop&) {
        plat::ScopedModalRunner evaluateTwice([&](QDialog& d) {
            auto* f = dynamic_cast<TzdEvaluateForm*>(&d);
            if (!f)
                return int(QDialog::Rejected);
            f->show();
            QTest::keyClicks(f->ExpressionE(), QStringLiteral("Slow(v)"));
            command = [f] {
                f->ExpressionE()->clear();
                QTest::keyClicks(f->ExpressionE(), QStringLiteral("v + 1"));
                QTest::keyClick(f->ExpressionE(), Qt::Key_Return);
            };
            inside = true;
            QTest::keyClick(f->ExpressionE(), Qt::Key_Return);
            inside = false;
            result = f->ResultM()->toPlainText();
            expression = f->ExpressionE()->text();
            QTest::keyClick(f->ExpressionE(), Qt::Key_Escape);
            return f->result();
        });
        QTest::keyClick(codeWindow(), Qt::Key_F7, Qt::ControlModifier);
        return QKeyCombination(Qt::Key_F9);
    });
    poll.stop();
    EXPECT_TRUE(acted);
    ASSERT_EQ(s.stops.size(), 1u);
    EXPECT_EQ(expression, QStringLiteral("v + 1"));
    EXPECT_EQ(result, QStringLiteral("22"));
    EXPECT_EQ(s.stops[0].errors, QStringList());
    expectCleanEnd(s, QStringLiteral("42"));
}
