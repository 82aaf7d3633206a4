// The debugger's watch and evaluate windows at a stop in a function,
// whoever called it (the main block, a band's OnBeforePrint, a dialog
// button's handler, a memo's expression), in every language: an IIF there
// decides by the function's locals, and the bare name Result is the
// function's result so far, in a watch, in the evaluate window and in an
// IIF's condition alike.

#include "DebugRoad.h"
#include "zdVariables.h"

#include <string_view>

namespace {

// How the script of a language is written: its declaration of the counter
// s, a procedure, the main block, and a statement that puts a call's
// value after the digits of s.
struct Grammar {
    const char* language;
    QString counter;
    std::function<QStringList(const QString& Name, const QStringList& Body)> handler;
    std::function<QStringList(const QStringList& Body)> main;
    std::function<QString(const QString& Call)> append;
    QString get;    // Get of the line number
    QChar quote;    // of a text
    QString zero;   // s set to 0
};

const std::vector<Grammar>& grammars()
{
    static const std::vector<Grammar> g = {
        {"PascalScript", QStringLiteral("var s: Integer;"),
         [](const QString& Name, const QStringList& Body) {
             return QStringList{QStringLiteral("procedure %1(Sender: TzdComponent);").arg(Name), "begin"} + Body +
                    QStringList{"end;"};
         },
         [](const QStringList& Body) { return QStringList{"begin"} + Body + QStringList{"end."}; },
         [](const QString& Call) { return QStringLiteral("  s := s * 10 + %1;").arg(Call); },
         QStringLiteral("Get('Line')"), u'\'', QStringLiteral("  s := 0;")},
        {"C++Script", QStringLiteral("int s;"),
         [](const QString& Name, const QStringList& Body) {
             return QStringList{QStringLiteral("void %1(TzdComponent Sender)").arg(Name), "{"} + Body +
                    QStringList{"}"};
         },
         [](const QStringList& Body) { return QStringList{"{"} + Body + QStringList{"}"}; },
         [](const QString& Call) { return QStringLiteral("  s = s * 10 + %1;").arg(Call); },
         QStringLiteral("Get(\"Line\")"), u'"', QStringLiteral("  s = 0;")},
        {"BasicScript", QStringLiteral("Dim s"),
         [](const QString& Name, const QStringList& Body) {
             return QStringList{QStringLiteral("sub %1(Sender)").arg(Name)} + Body + QStringList{"end sub"};
         },
         [](const QStringList& Body) { return Body; },
         [](const QString& Call) { return QStringLiteral("  s = s * 10 + %1").arg(Call); },
         QStringLiteral("Get(\"Line\")"), u'"', QStringLiteral("  s = 0")},
        {"JScript", QStringLiteral("var s;"),
         [](const QString& Name, const QStringList& Body) {
             return QStringList{QStringLiteral("function %1(Sender) {").arg(Name)} + Body + QStringList{"}"};
         },
         [](const QStringList& Body) { return Body; },
         [](const QString& Call) { return QStringLiteral("  s = s * 10 + %1;").arg(Call); },
         QStringLiteral("Get(\"Line\")"), u'"', QStringLiteral("  s = 0;")},
    };
    return g;
}

const Grammar& grammarOf(const char* Language)
{
    for (const Grammar& g : grammars())
        if (qstrcmp(g.language, Language) == 0)
            return g;
    return grammars().front();
}

// Znak(v): its local w is v - 2; it gives IIF(w > 0, 1, 2). The line of the
// IIF is the last of the list but the closing one, counted from the
// script's second line (the counter's is the first).
QStringList znak(const char* Language)
{
    const QString l = QString::fromLatin1(Language);
    if (l == u"PascalScript")
        return {"function Znak(v: Integer): Integer;", "var w: Integer;", "begin", "  w := v - 2;",
                "  Result := IIF(w > 0, 1, 2);", "end;"};
    if (l == u"C++Script")
        return {"int Znak(int v)", "{", "  int w;", "  w = v - 2;", "  return IIF(w > 0, 1, 2);", "}"};
    if (l == u"BasicScript")
        return {"function Znak(v)", "  Dim w", "  w = v - 2", "  return IIF(w > 0, 1, 2)", "end function"};
    return {"function Znak(v) {", "  var w;", "  w = v - 2;", "  return IIF(w > 0, 1, 2);", "}"};
}

// Twice(v): Result is v * 2, then one more; the line of the second
// assignment is the list's fourth. In the languages whose functions give
// their value with return, Result is written by its name all the same.
QStringList twice(const char* Language)
{
    const QString l = QString::fromLatin1(Language);
    if (l == u"PascalScript")
        return {"function Twice(v: Integer): Integer;", "begin", "  Result := v * 2;", "  Result := Result + 1;",
                "end;"};
    if (l == u"C++Script")
        return {"int Twice(int v)", "{", "  Result = v * 2;", "  Result = Result + 1;", "  return Result;", "}"};
    if (l == u"BasicScript")
        return {"function Twice(v)",  "  Dim u",       "  Result = v * 2", "  Result = Result + 1",
                "  return Result",    "end function"};
    return {"function Twice(v) {", "  var u;", "  Result = v * 2;", "  Result = Result + 1;", "  return Result;", "}"};
}

// Who calls the function.
enum class Caller { MainBlock, BandOnBeforePrint, DialogHandler, MemoExpression };

const char* callerName(Caller C)
{
    switch (C) {
    case Caller::MainBlock:
        return "MainBlock";
    case Caller::BandOnBeforePrint:
        return "BandOnBeforePrint";
    case Caller::DialogHandler:
        return "DialogHandler";
    case Caller::MemoExpression:
        return "MemoExpression";
    }
    return "";
}

struct Road2 {
    const char* language;
    Caller caller;
};

void PrintTo(const Road2& R, std::ostream* Os) { *Os << R.language << ' ' << callerName(R.caller); }

std::string road2Name(const ::testing::TestParamInfo<Road2>& Info)
{
    return QString::fromLatin1(Info.param.language).remove(u'+').toStdString() + callerName(Info.param.caller);
}

std::vector<Road2> everyRoad(std::initializer_list<Caller> Callers)
{
    std::vector<Road2> roads;
    for (const Grammar& g : grammars())
        for (Caller c : Callers)
            roads.push_back({g.language, c});
    return roads;
}

// A report whose Function (the lines of one function) is called by the
// road's caller: Calls are the calls the caller's code makes, one after
// the other, each put after the digits of s; a memo's expression calls
// MemoCall instead. Memo1 shows s, or the memo's call.
struct CallerRoad : Road {
    void openCalled(const Road2& R, const QStringList& Function, const QStringList& Calls, const QString& MemoCall)
    {
        const Grammar& g = grammarOf(R.language);
        QStringList script{g.counter};
        script << Function;
        QStringList appends;
        for (const QString& call : Calls)
            appends << g.append(call);
        QStringList mainBody{g.zero};
        if (R.caller == Caller::MainBlock)
            mainBody << appends;
        if (R.caller == Caller::BandOnBeforePrint) {
            bandOnBeforePrint = QStringLiteral("MasterData1OnBeforePrint");
            script << g.handler(bandOnBeforePrint, {g.append(MemoCall)});
        }
        if (R.caller == Caller::DialogHandler) {
            withDialog = true;
            script << g.handler(QStringLiteral("Button1OnClick"), appends);
        }
        script << g.main(mainBody);
        openWith(R.language, script,
                 R.caller == Caller::MemoExpression ? QStringLiteral("[%1]").arg(MemoCall) : QStringLiteral("[s]"));
    }
};

// The case: Znak's IIF decides by Znak's local w, at the stops in
// it the watch on w and on the IIF and the evaluate window's IIF agree
// with it; the run shows 2 2 1. Called from a memo's expression the IIF
// did not see w (an error, or the wrong branch) and the windows showed
// Null or the wrong branch.
struct DebugIifInAFunction : CallerRoad, ::testing::WithParamInterface<Road2> {};

TEST_P(DebugIifInAFunction, DecidesByTheFunctionsLocalsWhoeverCalledIt)
{
    const Road2& r = GetParam();
    const Grammar& g = grammarOf(r.language);
    const QStringList function = znak(r.language);
    const int iifLine = 1 + int(function.size()) - 1;
    dataRows = 3;
    openCalled(r, function, {QStringLiteral("Znak(1)"), QStringLiteral("Znak(2)"), QStringLiteral("Znak(3)")},
               QStringLiteral("Znak(%1)").arg(r.caller == Caller::MemoExpression ? QStringLiteral("<Line>") : g.get));
    addWatches({QStringLiteral("w"), QStringLiteral("IIF(w > 0, 1, 2)")});
    const QString q = g.quote;
    const QString evaluated = QStringLiteral("IIF(w > 0, %1kladne%1, %1ne%1)").arg(q);
    const Seen s = run({iifLine}, [&](Stop& st) {
        st.evaluated = evaluate({evaluated});
        return QKeyCombination(Qt::Key_F9);
    });
    struct Expected {
        int w;
        int iif;
        const char* evaluated;
    };
    const Expected expected[] = {{-1, 2, "'ne'"}, {0, 2, "'ne'"}, {1, 1, "'kladne'"}};
    // A return is two statements on its line (the value, then the way
    // out): a stop at each.
    const size_t stopsPerCall = r.language == std::string_view("PascalScript") ? 1 : 2;
    ASSERT_EQ(s.stops.size(), std::size(expected) * stopsPerCall);
    for (size_t i = 0; i < s.stops.size(); ++i) {
        SCOPED_TRACE(i);
        const Stop& st = s.stops[i];
        const Expected& e = expected[i / stopsPerCall];
        EXPECT_EQ(st.line, iifLine);
        EXPECT_EQ(st.watches, (QStringList{QStringLiteral("w: %1").arg(e.w),
                                           QStringLiteral("IIF(w > 0, 1, 2): %1").arg(e.iif)}));
        EXPECT_EQ(st.evaluated, QStringList{QString::fromLatin1(e.evaluated)});
        EXPECT_EQ(st.errors, QStringList());
    }
    EXPECT_TRUE(s.previewShown);
    EXPECT_FALSE(s.gaveUp);
    EXPECT_FALSE(s.terminated);
    EXPECT_EQ(s.boxes, QStringList());
    EXPECT_EQ(s.errorsAtEnd, QStringList());
    // The memo's own call on each row, or s once every call was made (on
    // the band's rows, s grows a digit a row).
    const QStringList shown = r.caller == Caller::MemoExpression      ? QStringList{"2", "2", "1"}
                              : r.caller == Caller::BandOnBeforePrint ? QStringList{"2", "22", "221"}
                                                                      : QStringList{"221", "221", "221"};
    EXPECT_EQ(s.shown, shown);
}

INSTANTIATE_TEST_SUITE_P(Roads, DebugIifInAFunction,
                         ::testing::ValuesIn(everyRoad({Caller::MainBlock, Caller::BandOnBeforePrint,
                                                        Caller::DialogHandler, Caller::MemoExpression})),
                         road2Name);

// The case: at a stop on Twice's second assignment, a watch on
// Result and the evaluate window's Result are Twice's result so far (10
// for Twice(5)), and an IIF there decides by it; the wrapper that works
// the expression out hid it behind a result of its own.
struct DebugResultInAFunction : CallerRoad, ::testing::WithParamInterface<Road2> {};

TEST_P(DebugResultInAFunction, IsTheFunctionsResultSoFar)
{
    const Road2& r = GetParam();
    const Grammar& g = grammarOf(r.language);
    const QStringList function = twice(r.language);
    const int secondLine = 1 + 4;
    // A band of one row: the band's handler has its band, the memo's
    // expression its line 1.
    dataRows = 1;
    openCalled(r, function, {QStringLiteral("Twice(5)")},
               r.caller == Caller::MemoExpression ? QStringLiteral("Twice(<Line> + 4)") : QStringLiteral("Twice(5)"));
    addWatches({QStringLiteral("Result"), QStringLiteral("v")});
    const QString q = g.quote;
    const Seen s = run({secondLine}, [&](Stop& st) {
        st.evaluated = evaluate({QStringLiteral("Result"), QStringLiteral("Result * 100 + v"),
                                 QStringLiteral("IIF(Result > 9, %1ano%1, %1ne%1)").arg(q)});
        return QKeyCombination(Qt::Key_F9);
    });
    ASSERT_EQ(s.stops.size(), 1u);
    EXPECT_EQ(s.stops[0].line, secondLine);
    EXPECT_EQ(s.stops[0].watches, (QStringList{QStringLiteral("Result: 10"), QStringLiteral("v: 5")}));
    EXPECT_EQ(s.stops[0].evaluated, (QStringList{QStringLiteral("10"), QStringLiteral("1005"), QStringLiteral("'ano'")}));
    EXPECT_EQ(s.stops[0].errors, QStringList());
    expectCleanEnd(s, QStringLiteral("11"));
}

INSTANTIATE_TEST_SUITE_P(Roads, DebugResultInAFunction,
                         ::testing::ValuesIn(everyRoad({Caller::MainBlock, Caller::BandOnBeforePrint,
                                                        Caller::DialogHandler, Caller::MemoExpression})),
                         road2Name);

} // namespace

namespace {

// Own(Limit): its local s (named like the script's counter s, 0 then) is
// Limit + 1; it gives IIF(Limit > 1, Limit, 0) * 10 + IIF(Limit > 1, s, 0).
// The line of that is the list's fifth (its fourth in the languages whose
// locals are declared in the body without a line of their own before it).
QStringList own(const char* Language)
{
    const QString l = QString::fromLatin1(Language);
    if (l == u"PascalScript")
        return {"function Own(Limit: Integer): Integer;", "var s: Integer;", "begin", "  s := Limit + 1;",
                "  Result := IIF(Limit > 1, Limit, 0) * 10 + IIF(Limit > 1, s, 0);", "end;"};
    if (l == u"C++Script")
        return {"int Own(int Limit)", "{", "  int s;", "  s = Limit + 1;",
                "  return IIF(Limit > 1, Limit, 0) * 10 + IIF(Limit > 1, s, 0);", "}"};
    if (l == u"BasicScript")
        return {"function Own(Limit)", "  Dim s", "  s = Limit + 1",
                "  return IIF(Limit > 1, Limit, 0) * 10 + IIF(Limit > 1, s, 0)", "end function"};
    return {"function Own(Limit) {", "  var s;", "  s = Limit + 1;",
            "  return IIF(Limit > 1, Limit, 0) * 10 + IIF(Limit > 1, s, 0);", "}"};
}

// At a stop in Own(2), with the report's variable Limit at 1000 and the
// script's global s at 0: the function's parameter and its local are what
// the watches and the evaluate window see, bare or in an expression, in an
// IIF's branch too.
struct DebugOwnNamesInAFunction : CallerRoad, ::testing::WithParamInterface<Road2> {};

TEST_P(DebugOwnNamesInAFunction, ParameterAndLocalWinOverTheReportsNames)
{
    const Road2& r = GetParam();
    const QStringList function = own(r.language);
    const int line = 1 + int(function.size()) - 1;
    dataRows = 1;
    report.Variables()->SetVariables(QStringLiteral("Limit"), QStringLiteral("1000"));
    openCalled(r, function, {QStringLiteral("Own(2)")},
               r.caller == Caller::MemoExpression ? QStringLiteral("Own(<Line> + 1)") : QStringLiteral("Own(2)"));
    const QStringList expressions{QStringLiteral("Limit"),
                                  QStringLiteral("Limit + 0"),
                                  QStringLiteral("s"),
                                  QStringLiteral("s + 0"),
                                  QStringLiteral("IIF(Limit > 1, Limit, 0)"),
                                  QStringLiteral("IIF(Limit > 1, s, 0)")};
    const QStringList values{"2", "2", "3", "3", "2", "3"};
    addWatches(expressions);
    const Seen s = run({line}, [&](Stop& st) {
        st.evaluated = evaluate(expressions);
        return QKeyCombination(Qt::Key_F9);
    });
    ASSERT_FALSE(s.stops.empty());
    QStringList watches;
    for (int i = 0; i < expressions.size(); ++i)
        watches << expressions[i] + QStringLiteral(": ") + values[i];
    for (size_t i = 0; i < s.stops.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.stops[i].line, line);
        EXPECT_EQ(s.stops[i].watches, watches);
        EXPECT_EQ(s.stops[i].evaluated, values);
        EXPECT_EQ(s.stops[i].errors, QStringList());
    }
    expectCleanEnd(s, QStringLiteral("23"));
}

INSTANTIATE_TEST_SUITE_P(Roads, DebugOwnNamesInAFunction,
                         ::testing::ValuesIn(everyRoad({Caller::MainBlock, Caller::BandOnBeforePrint,
                                                        Caller::DialogHandler, Caller::MemoExpression})),
                         road2Name);

// Outer's Result is 5 when it calls Inner(2), whose Result is 14 at the
// stop on its second assignment: there Result is Inner's.
QStringList innerAndOuter(const char* Language)
{
    const QString l = QString::fromLatin1(Language);
    if (l == u"PascalScript")
        return {"function Inner(v: Integer): Integer;", "begin", "  Result := v * 7;", "  Result := Result + 1;",
                "end;", "function Outer(v: Integer): Integer;", "begin", "  Result := 5;",
                "  Result := Result * 100 + Inner(v);", "end;"};
    if (l == u"C++Script")
        return {"int Inner(int v)", "{", "  Result = v * 7;", "  Result = Result + 1;", "  return Result;", "}",
                "int Outer(int v)", "{", "  Result = 5;", "  Result = Result * 100 + Inner(v);", "  return Result;",
                "}"};
    if (l == u"BasicScript")
        return {"function Inner(v)", "  Dim u", "  Result = v * 7", "  Result = Result + 1", "  return Result",
                "end function", "function Outer(v)", "  Dim u", "  Result = 5", "  Result = Result * 100 + Inner(v)",
                "  return Result", "end function"};
    return {"function Inner(v) {", "  var u;", "  Result = v * 7;", "  Result = Result + 1;", "  return Result;", "}",
            "function Outer(v) {", "  var u;", "  Result = 5;", "  Result = Result * 100 + Inner(v);",
            "  return Result;", "}"};
}

struct DebugResultOfAnInnerFunction : CallerRoad, ::testing::WithParamInterface<Road2> {};

TEST_P(DebugResultOfAnInnerFunction, IsTheInnerFunctionsResult)
{
    const Road2& r = GetParam();
    const Grammar& g = grammarOf(r.language);
    const QStringList functions = innerAndOuter(r.language);
    const int secondLine = 1 + 4;
    dataRows = 1;
    openCalled(r, functions, {QStringLiteral("Outer(2)")},
               r.caller == Caller::MemoExpression ? QStringLiteral("Outer(<Line> + 1)") : QStringLiteral("Outer(2)"));
    addWatches({QStringLiteral("Result"), QStringLiteral("v")});
    const QString q = g.quote;
    const Seen s = run({secondLine}, [&](Stop& st) {
        st.evaluated = evaluate({QStringLiteral("Result"), QStringLiteral("IIF(Result > 9, %1inner%1, %1outer%1)").arg(q)});
        return QKeyCombination(Qt::Key_F9);
    });
    ASSERT_EQ(s.stops.size(), 1u);
    EXPECT_EQ(s.stops[0].line, secondLine);
    EXPECT_EQ(s.stops[0].watches, (QStringList{QStringLiteral("Result: 14"), QStringLiteral("v: 2")}));
    EXPECT_EQ(s.stops[0].evaluated, (QStringList{QStringLiteral("14"), QStringLiteral("'inner'")}));
    EXPECT_EQ(s.stops[0].errors, QStringList());
    expectCleanEnd(s, QStringLiteral("515"));
}

INSTANTIATE_TEST_SUITE_P(Roads, DebugResultOfAnInnerFunction,
                         ::testing::ValuesIn(everyRoad({Caller::MainBlock, Caller::BandOnBeforePrint,
                                                        Caller::MemoExpression})),
                         road2Name);

// At a stop in a procedure (the band's OnBeforePrint handler) and in the
// main block there is no Result: the watch and the evaluate window show
// for it what they show for a name nothing declares, and the run goes on.
struct DebugResultWithoutAFunction : Road, ::testing::WithParamInterface<const char*> {};

TEST_P(DebugResultWithoutAFunction, IsAnUnknownName)
{
    const Grammar& g = grammarOf(GetParam());
    dataRows = 1;
    bandOnBeforePrint = QStringLiteral("MasterData1OnBeforePrint");
    QStringList script{g.counter};
    script << g.handler(bandOnBeforePrint, {g.append(QStringLiteral("1"))});
    script << g.main({g.zero, g.append(QStringLiteral("2"))});
    const int handlerLine = int(script.indexOf(g.append(QStringLiteral("1")))) + 1;
    const int mainLine = int(script.indexOf(g.append(QStringLiteral("2")))) + 1;
    openWith(g.language, script, QStringLiteral("[s]"));
    addWatches({QStringLiteral("Result"), QStringLiteral("nikdo")});
    const Seen s = run({handlerLine, mainLine}, [&](Stop& st) {
        st.evaluated = evaluate({QStringLiteral("Result"), QStringLiteral("nikdo")});
        return QKeyCombination(Qt::Key_F9);
    });
    ASSERT_EQ(s.stops.size(), 2u);
    EXPECT_EQ(s.stops[0].line, mainLine);
    EXPECT_EQ(s.stops[1].line, handlerLine);
    // A JScript handler is a function all the same: its Result is there,
    // not yet given.
    const bool handlerIsFunction = g.language == std::string_view("JScript");
    for (const Stop& st : s.stops) {
        SCOPED_TRACE(st.line);
        ASSERT_EQ(st.watches.size(), 2);
        ASSERT_EQ(st.evaluated.size(), 2);
        EXPECT_EQ(st.errors, QStringList());
        if (handlerIsFunction && st.line == handlerLine) {
            EXPECT_EQ(st.evaluated[0], QString());
            EXPECT_EQ(st.watches[0], QStringLiteral("Result: "));
            continue;
        }
        EXPECT_FALSE(st.evaluated[0].isEmpty());
        EXPECT_EQ(QString(st.evaluated[0]).replace(QStringLiteral("Result"), QStringLiteral("nikdo")),
                  st.evaluated[1]);
        EXPECT_EQ(QString(st.watches[0]).replace(QStringLiteral("Result"), QStringLiteral("nikdo")), st.watches[1]);
    }
    expectCleanEnd(s, QStringLiteral("21"));
}

INSTANTIATE_TEST_SUITE_P(Languages, DebugResultWithoutAFunction,
                         ::testing::Values("PascalScript", "C++Script", "BasicScript", "JScript"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                             return QString::fromLatin1(Info.param).remove(u'+').toStdString();
                         });

} // namespace

namespace {

// The script's globals Limit and Page (the report has a variable Limit =
// 1000, and Page is a system variable) and Memo1 (the report has a variable
// Memo1 = 12): at a stop in the main block and in the band's OnBeforePrint,
// the watches and the evaluate window see the script's own values and the
// memo itself, while <Limit> and <Memo1> are the report's variables.
struct DebugGlobalsNamedLikeTheReports : Road, ::testing::WithParamInterface<const char*> {};

QStringList globalsAndSet(const QString& Language)
{
    if (Language == u"PascalScript")
        return {"var Limit, Page: Integer;", "  Limit := 5;", "  Page := 7;"};
    if (Language == u"C++Script")
        return {"int Limit, Page;", "  Limit = 5;", "  Page = 7;"};
    if (Language == u"BasicScript")
        return {"Dim Limit, Page", "  Limit = 5", "  Page = 7"};
    return {"var Limit, Page;", "  Limit = 5;", "  Page = 7;"};
}

TEST_P(DebugGlobalsNamedLikeTheReports, AreTheScriptsOwn)
{
    const Grammar& g = grammarOf(GetParam());
    const QStringList globals = globalsAndSet(QString::fromLatin1(g.language));
    dataRows = 1;
    bandOnBeforePrint = QStringLiteral("MasterData1OnBeforePrint");
    QStringList script{g.counter, globals[0]};
    script << g.handler(bandOnBeforePrint, {g.append(QStringLiteral("Limit"))});
    script << g.main({g.zero, globals[1], globals[2], g.append(QStringLiteral("Page"))});
    const int handlerLine = int(script.indexOf(g.append(QStringLiteral("Limit")))) + 1;
    const int mainLine = int(script.indexOf(g.append(QStringLiteral("Page")))) + 1;
    report.Variables()->SetVariables(QStringLiteral("Limit"), QStringLiteral("1000"));
    report.Variables()->SetVariables(QStringLiteral("Memo1"), QStringLiteral("12"));
    openWith(g.language, script, QStringLiteral("[s]"));
    const QStringList expressions{QStringLiteral("Limit"),  QStringLiteral("Page"),       QStringLiteral("Limit + Page"),
                                  QStringLiteral("<Limit>"), QStringLiteral("Memo1.Name"), QStringLiteral("<Memo1>")};
    const QStringList values{"5", "7", "12", "1000", "'Memo1'", "12"};
    addWatches(expressions);
    const Seen s = run({handlerLine, mainLine}, [&](Stop& st) {
        st.evaluated = evaluate(expressions);
        return QKeyCombination(Qt::Key_F9);
    });
    ASSERT_EQ(s.stops.size(), 2u);
    EXPECT_EQ(s.stops[0].line, mainLine);
    EXPECT_EQ(s.stops[1].line, handlerLine);
    QStringList watches;
    for (int i = 0; i < expressions.size(); ++i)
        watches << expressions[i] + QStringLiteral(": ") + values[i];
    for (const Stop& st : s.stops) {
        SCOPED_TRACE(st.line);
        EXPECT_EQ(st.watches, watches);
        EXPECT_EQ(st.evaluated, values);
        EXPECT_EQ(st.errors, QStringList());
    }
    // s is 7 after the main block, then the band's row puts Limit after it.
    expectCleanEnd(s, QStringLiteral("75"));
}

INSTANTIATE_TEST_SUITE_P(Languages, DebugGlobalsNamedLikeTheReports,
                         ::testing::Values("PascalScript", "C++Script", "BasicScript", "JScript"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                             return QString::fromLatin1(Info.param).remove(u'+').toStdString();
                         });

} // namespace
