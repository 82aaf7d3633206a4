// Functions of a report's script that only its memos' expressions call,
// on a data band of three rows, in each language: what the report works
// out inside them sees them. An IIF decides by the function's locals and
// by its Result so far; one condition text in two functions reads each
// function's own local; an aggregate's flags given by a local of the
// function find the aggregate the band counts.

#include "EngineFixture.h"

#include "zdChBox.h"
#include "zdClass_band.h"
#include "zdClass_highlight.h"
#include "zdVariables.h"
#include "zs_script.h"

using namespace enginetest;

namespace {

struct FunctionCase {
    const char* language;
    const char* script;
};

// Up(v): its local w is v - 2. Down(v): its local w is 2 - v. Five(v):
// Result is v * 5, then decided by an IIF on Result. Flagged(v): a local f
// is v, the flags of a COUNT.
const FunctionCase kFunctionCases[] = {
    {"PascalScript",
     "function Up(v: Integer): Integer;\nvar w: Integer;\nbegin\n  w := v - 2;\n  Result := IIF(w > 0, 1, 2);\nend;\n"
     "function Down(v: Integer): Integer;\nvar w: Integer;\nbegin\n  w := 2 - v;\n  Result := IIF(w > 0, 1, 2);\nend;\n"
     "function Five(v: Integer): Integer;\nbegin\n  Result := v * 5;\n  Result := IIF(Result > 9, 1, 2);\nend;\n"
     "function Flagged(v: Integer): Variant;\nvar f: Integer;\nbegin\n  f := v;\n  Result := COUNT(MasterData1, f);\n"
     "end;\nbegin\nend."},
    {"C++Script",
     "int Up(int v)\n{\n  int w;\n  w = v - 2;\n  return IIF(w > 0, 1, 2);\n}\n"
     "int Down(int v)\n{\n  int w;\n  w = 2 - v;\n  return IIF(w > 0, 1, 2);\n}\n"
     "int Five(int v)\n{\n  Result = v * 5;\n  Result = IIF(Result > 9, 1, 2);\n  return Result;\n}\n"
     "Variant Flagged(int v)\n{\n  int f;\n  f = v;\n  return COUNT(MasterData1, f);\n}\n{\n}"},
    {"BasicScript",
     "function Up(v)\n  Dim w\n  w = v - 2\n  return IIF(w > 0, 1, 2)\nend function\n"
     "function Down(v)\n  Dim w\n  w = 2 - v\n  return IIF(w > 0, 1, 2)\nend function\n"
     "function Five(v)\n  Result = v * 5\n  Result = IIF(Result > 9, 1, 2)\n  return Result\nend function\n"
     "function Flagged(v)\n  Dim f\n  f = v\n  return COUNT(MasterData1, f)\nend function"},
    {"JScript",
     "function Up(v) {\n  var w;\n  w = v - 2;\n  return IIF(w > 0, 1, 2);\n}\n"
     "function Down(v) {\n  var w;\n  w = 2 - v;\n  return IIF(w > 0, 1, 2);\n}\n"
     "function Five(v) {\n  Result = v * 5;\n  Result = IIF(Result > 9, 1, 2);\n  return Result;\n}\n"
     "function Flagged(v) {\n  var f;\n  f = v;\n  return COUNT(MasterData1, f);\n}"},
};

void PrintTo(const FunctionCase& C, std::ostream* Os) { *Os << C.language; }

struct RunningFunction : Fixture, ::testing::TestWithParam<FunctionCase> {
    // The texts of the memo Name on the prepared pages, row by row.
    QStringList shown(const QString& Name)
    {
        QStringList texts;
        TzdPreviewPages* pages = store();
        for (int p = 0; pages && p < pages->GetPageCount(); ++p)
            for (TzdComponent* obj : pages->GetPage(p)->AllObjects())
                if (auto* memo = dynamic_cast<TzdCustomMemoView*>(obj); memo && memo->Name() == Name)
                    texts << memo->Text().trimmed();
        return texts;
    }
};

TEST_P(RunningFunction, WhatTheReportWorksOutInsideSeesTheFunction)
{
    auto* data = band<TzdMasterData>(QStringLiteral("MasterData1"), 0, 20);
    data->SetRowCount(3);
    // Memos are named apart from the functions: both are the script's names.
    const std::pair<const char*, const char*> memos[] = {
        {"UpMemo", "[Up(<Line>)]"}, {"DownMemo", "[Down(<Line>)]"}, {"FiveMemo", "[Five(<Line>)]"}};
    long double left = 0;
    for (const auto& [name, text] : memos) {
        memo(data, QString::fromLatin1(name), left, 0, 60, 20, QString::fromLatin1(text));
        left += 70;
    }
    // The footer counts the band's rows, invisible ones too (flags 1).
    auto* footer = band<TzdFooter>(QStringLiteral("Footer1"), 100, 20);
    memo(footer, QStringLiteral("CountedMemo"), 0, 0, 60, 20, QStringLiteral("[COUNT(MasterData1, 1)]"));
    memo(footer, QStringLiteral("FlaggedMemo"), 70, 0, 60, 20, QStringLiteral("[Flagged(1)]"));
    report.SetScriptLanguage(QString::fromLatin1(GetParam().language));
    report.ScriptText()->SetText(QString::fromLatin1(GetParam().script));
    QStringList errors;
    ASSERT_TRUE(prepare(&errors)) << errors.join(u'\n').toStdString();
    EXPECT_EQ(report.ErrorList(), QStringList());
    EXPECT_EQ(shown(QStringLiteral("UpMemo")), (QStringList{"2", "2", "1"}));
    EXPECT_EQ(shown(QStringLiteral("DownMemo")), (QStringList{"1", "2", "2"}));
    EXPECT_EQ(shown(QStringLiteral("FiveMemo")), (QStringList{"2", "1", "1"}));
    EXPECT_EQ(shown(QStringLiteral("CountedMemo")), QStringList{"3"});
    EXPECT_EQ(shown(QStringLiteral("FlaggedMemo")), QStringList{"3"});
}

std::string functionCaseName(const ::testing::TestParamInfo<FunctionCase>& Info)
{
    return QString::fromLatin1(Info.param.language).remove(u'+').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, RunningFunction, ::testing::ValuesIn(kFunctionCases), functionCaseName);

} // namespace

namespace {

struct ProbeCase {
    const char* name;
    const char* script;
    const char* memoText;
    const char* expected; // the memo's texts on the three rows, blank-separated
};

// PascalScript functions a memo calls on three rows: one calling itself, one
// called from another, a var parameter set by an IIF, IIF in IIF, and a
// function's own names (a local, a parameter) named like a script global or
// a report variable (Limit and Total are the report's, see below).
const ProbeCase kProbeCases[] = {
    {"Recursion",
     "function R(v: Integer): Integer;\nvar w: Integer;\nbegin\n  w := v;\n  if v > 1 then\n"
     "    Result := R(v - 1) * 10 + IIF(w > 2, 1, 2)\n  else\n    Result := IIF(w > 0, 3, 4);\nend;\nbegin\nend.",
     "[R(<Line>)]", "3 32 321"},
    {"Nested",
     "function Inner(v: Integer): Integer;\nvar k: Integer;\nbegin\n  k := v * 2;\n  Result := IIF(k > 4, 7, 8);\nend;\n"
     "function Outer(v: Integer): Integer;\nvar k: Integer;\nbegin\n  k := v;\n  Result := Inner(v) * 10 + IIF(k > 1, 1, 2);\n"
     "end;\nbegin\nend.",
     "[Outer(<Line>)]", "82 81 71"},
    {"VarParam",
     "procedure P(var x: Integer);\nbegin\n  x := IIF(x > 1, x * 10, x + 20);\nend;\n"
     "function F(v: Integer): Integer;\nvar a: Integer;\nbegin\n  a := v;\n  P(a);\n  Result := a;\nend;\nbegin\nend.",
     "[F(<Line>)]", "21 20 30"},
    {"IifInIif",
     "function F(v: Integer): Integer;\nvar w: Integer;\nbegin\n  w := v;\n  Result := IIF(w > 1, IIF(w > 2, 1, 2), 3);\nend;\n"
     "begin\nend.",
     "[F(<Line>)]", "3 2 1"},
    {"LocalHidesGlobal",
     "var w: Integer;\nfunction F(v: Integer): Integer;\nvar w: Integer;\nbegin\n  w := v;\n  Result := IIF(v > 1, w, 0);\n"
     "end;\nbegin\n  w := 100;\nend.",
     "[F(<Line>)]", "0 2 3"},
    {"ParamHidesReportVariable",
     "function F(Limit: Integer): Integer;\nbegin\n  Result := IIF(Limit > 1, Limit, 0);\nend;\nbegin\nend.",
     "[F(<Line>)]", "0 2 3"},
    {"LocalHidesGlobalPlain",
     "var w: Integer;\nfunction F(v: Integer): Integer;\nvar w: Integer;\nbegin\n  w := v;\n  Result := w;\n"
     "end;\nbegin\n  w := 100;\nend.",
     "[F(<Line>)]", "1 2 3"},
    {"MemoIifInIif", "begin\nend.", "[IIF(<Line> > 1, IIF(<Line> > 2, 1, 2), 3)]", "3 2 1"},
    // An IIF in an IIF's condition: the outer call's branches are still
    // its own once the inner call is done.
    {"MemoIifInCondition", "begin\nend.", "[IIF(IIF(<Line> > 1, 1, 0) = 1, 5, 7)]", "7 5 5"},
    {"IifInCondition",
     "function F(v: Integer): Integer;\nbegin\n  Result := IIF(IIF(v > 1, 1, 0) = 1, v * 10, -v);\nend;\nbegin\nend.",
     "[F(<Line>)]", "-1 20 30"},
    {"FunctionWithIifInCondition",
     "function G(v: Integer): Integer;\nbegin\n  Result := IIF(v > 1, v, 0);\nend;\n"
     "function F(v: Integer): Integer;\nbegin\n  Result := IIF(G(v) > 2, v * 10, -v);\nend;\nbegin\nend.",
     "[F(<Line>)]", "-1 -2 30"},
    {"RecursionPlain",
     "function R(v: Integer): Integer;\nvar w: Integer;\nbegin\n  w := v;\n  if v > 1 then\n"
     "    Result := R(v - 1) * 10 + w\n  else\n    Result := w;\nend;\nbegin\nend.",
     "[R(<Line>)]", "1 12 123"},
};

void PrintTo(const ProbeCase& C, std::ostream* Os) { *Os << C.name; }

struct FunctionsOwnNames : Fixture, ::testing::TestWithParam<ProbeCase> {};

TEST_P(FunctionsOwnNames, ShownOnEveryRow)
{
    auto* data = band<TzdMasterData>(QStringLiteral("MasterData1"), 0, 20);
    data->SetRowCount(3);
    memo(data, QStringLiteral("Shown"), 0, 0, 100, 20, QString::fromLatin1(GetParam().memoText));
    report.Variables()->SetVariables(QStringLiteral("Limit"), QStringLiteral("1000"));
    report.Variables()->SetVariables(QStringLiteral("Total"), QStringLiteral("2000"));
    report.SetScriptLanguage(QStringLiteral("PascalScript"));
    report.ScriptText()->SetText(QString::fromLatin1(GetParam().script));
    QStringList errors;
    ASSERT_TRUE(prepare(&errors)) << errors.join(u'\n').toStdString();
    EXPECT_EQ(report.ErrorList(), QStringList());
    QStringList texts;
    TzdPreviewPages* pages = store();
    for (int p = 0; pages && p < pages->GetPageCount(); ++p)
        for (TzdComponent* obj : pages->GetPage(p)->AllObjects())
            if (auto* m = dynamic_cast<TzdCustomMemoView*>(obj); m && m->Name() == QLatin1String("Shown"))
                texts << m->Text().trimmed();
    EXPECT_EQ(texts.join(u' ').toStdString(), GetParam().expected);
}

std::string probeName(const ::testing::TestParamInfo<ProbeCase>& Info) { return Info.param.name; }

INSTANTIATE_TEST_SUITE_P(Cases, FunctionsOwnNames, ::testing::ValuesIn(kProbeCases), probeName);

} // namespace

namespace {

// A function's own names against the report's names of the same spelling:
// its parameter Limit (the report has a variable Limit = 1000) and its
// local w (the script has a global w = 100). Own(Limit) reads both bare and
// in an expression, in IIF branches and in its own code, and gives them as
// one text. It is called by a memo's expression, by the main block (into
// the global s) and by the data band's OnBeforePrint (into the global h).
// The main block also reads w through IIF, Limit and w through Calc, for
// itself (into the global m): there the global and the report's variable
// are what it sees.
struct CallerCase {
    const char* language;
    const char* script;
};

const CallerCase kCallerCases[] = {
    {"PascalScript",
     "var w: Integer;\nvar s, h, m: String;\n"
     "function Own(Limit: Integer): String;\nvar w: Integer;\nbegin\n  w := Limit + 1;\n"
     "  Result := VarToStr(IIF(Limit > 1, Limit, -1)) + ' ' + VarToStr(IIF(Limit > 1, Limit + 0, -1)) + ' ' +\n"
     "    VarToStr(IIF(Limit > 1, w, -1)) + ' ' + VarToStr(IIF(Limit > 1, w + 0, -1)) + ' ' + IntToStr(w) + ' ' +\n"
     "    IntToStr(Limit);\nend;\n"
     "procedure MasterData1OnBeforePrint(Sender: TzdComponent);\nbegin\n  h := Own(3);\nend;\n"
     "begin\n  w := 100;\n  s := Own(2);\n"
     "  m := VarToStr(IIF(w > 1, w, -1)) + ' ' + VarToStr(Report.Calc('Limit')) + ' ' + VarToStr(Report.Calc('w'));\n"
     "end."},
    {"C++Script",
     "int w;\nVariant s, h, m;\n"
     "Variant Own(int Limit)\n{\n  int w;\n  w = Limit + 1;\n"
     "  return VarToStr(IIF(Limit > 1, Limit, -1)) + \" \" + VarToStr(IIF(Limit > 1, Limit + 0, -1)) + \" \" +\n"
     "    VarToStr(IIF(Limit > 1, w, -1)) + \" \" + VarToStr(IIF(Limit > 1, w + 0, -1)) + \" \" + IntToStr(w) + \" \" +\n"
     "    IntToStr(Limit);\n}\n"
     "void MasterData1OnBeforePrint(TzdComponent Sender)\n{\n  h = Own(3);\n}\n"
     "{\n  w = 100;\n  s = Own(2);\n"
     "  m = VarToStr(IIF(w > 1, w, -1)) + \" \" + VarToStr(Report.Calc(\"Limit\")) + \" \" + VarToStr(Report.Calc(\"w\"));\n"
     "}"},
    {"BasicScript",
     "Dim w\nDim s\nDim h\nDim m\n"
     "function Own(Limit)\n  Dim w\n  w = Limit + 1\n"
     "  return VarToStr(IIF(Limit > 1, Limit, -1)) + \" \" + VarToStr(IIF(Limit > 1, Limit + 0, -1)) + \" \" + "
     "VarToStr(IIF(Limit > 1, w, -1)) + \" \" + VarToStr(IIF(Limit > 1, w + 0, -1)) + \" \" + IntToStr(w) + \" \" + "
     "IntToStr(Limit)\nend function\n"
     "sub MasterData1OnBeforePrint(Sender)\n  h = Own(3)\nend sub\n"
     "w = 100\ns = Own(2)\n"
     "m = VarToStr(IIF(w > 1, w, -1)) + \" \" + VarToStr(Report.Calc(\"Limit\")) + \" \" + VarToStr(Report.Calc(\"w\"))\n"},
    {"JScript",
     "var w;\nvar s;\nvar h;\nvar m;\n"
     "function Own(Limit) {\n  var w;\n  w = Limit + 1;\n"
     "  return VarToStr(IIF(Limit > 1, Limit, -1)) + \" \" + VarToStr(IIF(Limit > 1, Limit + 0, -1)) + \" \" +\n"
     "    VarToStr(IIF(Limit > 1, w, -1)) + \" \" + VarToStr(IIF(Limit > 1, w + 0, -1)) + \" \" + IntToStr(w) + \" \" +\n"
     "    IntToStr(Limit);\n}\n"
     "function MasterData1OnBeforePrint(Sender) {\n  h = Own(3);\n}\n"
     "w = 100;\ns = Own(2);\n"
     "m = VarToStr(IIF(w > 1, w, -1)) + \" \" + VarToStr(Report.Calc(\"Limit\")) + \" \" + VarToStr(Report.Calc(\"w\"));\n"},
};

void PrintTo(const CallerCase& C, std::ostream* Os) { *Os << C.language; }

std::string callerCaseName(const ::testing::TestParamInfo<CallerCase>& Info)
{
    return QString::fromLatin1(Info.param.language).remove(u'+').toStdString();
}

struct OwnNamesFromEveryCaller : Fixture, ::testing::TestWithParam<CallerCase> {
    QString shownOnce(const QString& Name)
    {
        QStringList texts;
        TzdPreviewPages* pages = store();
        for (int p = 0; pages && p < pages->GetPageCount(); ++p)
            for (TzdComponent* obj : pages->GetPage(p)->AllObjects())
                if (auto* m = dynamic_cast<TzdCustomMemoView*>(obj); m && m->Name() == Name)
                    texts << m->Text().trimmed();
        return texts.join(u'|');
    }
};

TEST_P(OwnNamesFromEveryCaller, TheFunctionReadsItsOwnAndTheOthersReadTheReports)
{
    auto* data = band<TzdMasterData>(QStringLiteral("MasterData1"), 0, 20);
    data->SetRowCount(1);
    data->OnBeforePrint = QStringLiteral("MasterData1OnBeforePrint");
    const std::pair<const char*, const char*> memos[] = {
        {"FromMemo", "[Own(4)]"},           {"FromMain", "[s]"},     {"FromHandler", "[h]"},
        {"MainItself", "[m]"},              {"LimitMemo", "[Limit]"}, {"GlobalMemo", "[w]"},
        {"IifMemo", "[IIF(1 > 0, <Limit>, -1)] [IIF(1 > 0, w, -1)]"},
    };
    long double top = 0;
    auto* footer = band<TzdFooter>(QStringLiteral("Footer1"), 100, 180);
    for (const auto& [name, text] : memos) {
        memo(footer, QString::fromLatin1(name), 0, top, 300, 20, QString::fromLatin1(text));
        top += 22;
    }
    report.Variables()->SetVariables(QStringLiteral("Limit"), QStringLiteral("1000"));
    report.SetScriptLanguage(QString::fromLatin1(GetParam().language));
    report.ScriptText()->SetText(QString::fromLatin1(GetParam().script));
    QStringList errors;
    ASSERT_TRUE(prepare(&errors)) << errors.join(u'\n').toStdString();
    // Limit bare and in an expression, w bare and in an expression, in IIF
    // branches; then w and Limit in the function's own code.
    EXPECT_EQ(shownOnce(QStringLiteral("FromMemo")), QStringLiteral("4 4 5 5 5 4"));
    EXPECT_EQ(shownOnce(QStringLiteral("FromMain")), QStringLiteral("2 2 3 3 3 2"));
    EXPECT_EQ(shownOnce(QStringLiteral("FromHandler")), QStringLiteral("3 3 4 4 4 3"));
    // Outside a function the report's variable and the script's global.
    EXPECT_EQ(shownOnce(QStringLiteral("MainItself")), QStringLiteral("100 1000 100"));
    EXPECT_EQ(shownOnce(QStringLiteral("LimitMemo")), QStringLiteral("1000"));
    EXPECT_EQ(shownOnce(QStringLiteral("GlobalMemo")), QStringLiteral("100"));
    EXPECT_EQ(shownOnce(QStringLiteral("IifMemo")), QStringLiteral("1000 100"));
}

INSTANTIATE_TEST_SUITE_P(Languages, OwnNamesFromEveryCaller, ::testing::ValuesIn(kCallerCases), callerCaseName);

} // namespace

namespace {

// Functions the engine's own expressions call, with locals and IIF on them:
// a group header's condition Key(N) (1, 1, 2, 2 for the rows N = 1 to 4),
// a data band's filter Keep(N) (true for the rows 4 and 5), and a
// factorial that calls itself from an IIF branch, each level with its own n.
// The script's global w (100) is named like the locals.
struct EngineCase {
    const char* language;
    const char* script;
};

const EngineCase kEngineCases[] = {
    {"PascalScript",
     "var w: Integer;\n"
     "function Key(Limit: Integer): Integer;\nvar w: Integer;\nbegin\n  w := IIF(Limit > 2, 2, 1);\n"
     "  Result := IIF(Limit > 0, w, Limit);\nend;\n"
     "function Keep(Limit: Integer): Boolean;\nvar w: Integer;\nbegin\n  w := Limit * 2;\n"
     "  Result := IIF(Limit > 2, w, 0) + IIF(w > 7, Limit, 0) > 11;\nend;\n"
     "function Fact(n: Integer): Integer;\nbegin\n  Result := IIF(n <= 1, 1, n * Fact(n - 1));\nend;\n"
     "begin\n  w := 100;\nend."},
    {"C++Script",
     "int w;\n"
     "int Key(int Limit)\n{\n  int w;\n  w = IIF(Limit > 2, 2, 1);\n  return IIF(Limit > 0, w, Limit);\n}\n"
     "bool Keep(int Limit)\n{\n  int w;\n  w = Limit * 2;\n  return IIF(Limit > 2, w, 0) + IIF(w > 7, Limit, 0) > 11;\n}\n"
     "int Fact(int n)\n{\n  return IIF(n <= 1, 1, n * Fact(n - 1));\n}\n"
     "{\n  w = 100;\n}"},
    {"BasicScript",
     "Dim w\n"
     "function Key(Limit)\n  Dim w\n  w = IIF(Limit > 2, 2, 1)\n  return IIF(Limit > 0, w, Limit)\nend function\n"
     "function Keep(Limit)\n  Dim w\n  w = Limit * 2\n  return IIF(Limit > 2, w, 0) + IIF(w > 7, Limit, 0) > 11\n"
     "end function\n"
     "function Fact(n)\n  return IIF(n <= 1, 1, n * Fact(n - 1))\nend function\n"
     "w = 100\n"},
    {"JScript",
     "var w;\n"
     "function Key(Limit) {\n  var w;\n  w = IIF(Limit > 2, 2, 1);\n  return IIF(Limit > 0, w, Limit);\n}\n"
     "function Keep(Limit) {\n  var w;\n  w = Limit * 2;\n  return IIF(Limit > 2, w, 0) + IIF(w > 7, Limit, 0) > 11;\n}\n"
     "function Fact(n) {\n  return IIF(n <= 1, 1, n * Fact(n - 1));\n}\n"
     "w = 100;\n"},
};

void PrintTo(const EngineCase& C, std::ostream* Os) { *Os << C.language; }

std::string engineCaseName(const ::testing::TestParamInfo<EngineCase>& Info)
{
    return QString::fromLatin1(Info.param.language).remove(u'+').toStdString();
}

struct FunctionsInEngineExpressions : Fixture, ::testing::TestWithParam<EngineCase> {
    void useScript()
    {
        report.Variables()->SetVariables(QStringLiteral("Limit"), QStringLiteral("1000"));
        report.SetScriptLanguage(QString::fromLatin1(GetParam().language));
        report.ScriptText()->SetText(QString::fromLatin1(GetParam().script));
    }
    QStringList shown(const QString& Name)
    {
        QStringList texts;
        TzdPreviewPages* pages = store();
        for (int p = 0; pages && p < pages->GetPageCount(); ++p)
            for (TzdComponent* obj : pages->GetPage(p)->AllObjects())
                if (auto* m = dynamic_cast<TzdCustomMemoView*>(obj); m && m->Name() == Name)
                    texts << m->Text().trimmed();
        return texts;
    }
};

TEST_P(FunctionsInEngineExpressions, AGroupConditionStartsAGroupWhereTheFunctionSays)
{
    auto* header = band<TzdGroupHeader>(QStringLiteral("GroupHeader1"), 0, 20);
    header->Condition = QStringLiteral("Key(<Rows.\"N\">)");
    memo(header, QStringLiteral("HeaderMemo"), 0, 0, 100, 20, QStringLiteral("G"));
    auto* data = band<TzdMasterData>(QStringLiteral("MasterData1"), 30, 20);
    data->SetDataSet(rows(QStringLiteral("Rows"), 4));
    memo(data, QStringLiteral("RowMemo"), 0, 0, 100, 20, QStringLiteral("[<Rows.\"N\">] [Key(<Rows.\"N\">)]"));
    useScript();
    QStringList errors;
    ASSERT_TRUE(prepare(&errors)) << errors.join(u'\n').toStdString();
    EXPECT_EQ(shown(QStringLiteral("HeaderMemo")).size(), 2);
    EXPECT_EQ(shown(QStringLiteral("RowMemo")), (QStringList{"1 1", "2 1", "3 2", "4 2"}));
}

TEST_P(FunctionsInEngineExpressions, AFilterKeepsTheRowsTheFunctionKeeps)
{
    auto* data = band<TzdMasterData>(QStringLiteral("MasterData1"), 0, 20);
    data->SetDataSet(rows(QStringLiteral("Rows"), 5));
    data->Filter = QStringLiteral("Keep(<Rows.\"N\">)");
    memo(data, QStringLiteral("RowMemo"), 0, 0, 100, 20, QStringLiteral("[<Rows.\"N\">]"));
    useScript();
    QStringList errors;
    ASSERT_TRUE(prepare(&errors)) << errors.join(u'\n').toStdString();
    EXPECT_EQ(shown(QStringLiteral("RowMemo")), (QStringList{"4", "5"}));
}

TEST_P(FunctionsInEngineExpressions, AFactorialInAnIifBranchSeesItsOwnLevel)
{
    auto* data = band<TzdMasterData>(QStringLiteral("MasterData1"), 0, 20);
    data->SetRowCount(6);
    memo(data, QStringLiteral("RowMemo"), 0, 0, 100, 20, QStringLiteral("[Fact(<Line>)]"));
    useScript();
    QStringList errors;
    ASSERT_TRUE(prepare(&errors)) << errors.join(u'\n').toStdString();
    EXPECT_EQ(shown(QStringLiteral("RowMemo")), (QStringList{"1", "2", "6", "24", "120", "720"}));
}

// A memo's highlight condition and a check box's expression call the same
// function: the highlighted rows and the checked boxes are Keep's.
TEST_P(FunctionsInEngineExpressions, AHighlightAndACheckBoxFollowTheFunction)
{
    auto* data = band<TzdMasterData>(QStringLiteral("MasterData1"), 0, 20);
    data->SetDataSet(rows(QStringLiteral("Rows"), 5));
    TzdMemoView* row = memo(data, QStringLiteral("RowMemo"), 0, 0, 100, 20, QStringLiteral("[<Rows.\"N\">]"));
    auto* lit = static_cast<TzdHighlight*>(row->Highlights()->Add());
    lit->Condition = QStringLiteral("Keep(<Rows.\"N\">)");
    lit->Font()->SetColor(plat::clBlue);
    auto* check = new TzdCheckBoxView(data);
    check->SetParent(data);
    check->SetName(QStringLiteral("KeptCheck"));
    check->SetBounds(120, 0, 20, 20);
    check->Expression = QStringLiteral("Keep(<Rows.\"N\">)");
    useScript();
    QStringList errors;
    ASSERT_TRUE(prepare(&errors)) << errors.join(u'\n').toStdString();
    QStringList blue;
    QStringList checked;
    TzdPreviewPages* pages = store();
    for (int p = 0; pages && p < pages->GetPageCount(); ++p)
        for (TzdComponent* obj : pages->GetPage(p)->AllObjects()) {
            if (auto* m = dynamic_cast<TzdCustomMemoView*>(obj); m && m->Name() == u"RowMemo")
                blue << (m->Font()->Color() == plat::clBlue ? QStringLiteral("blue") : QStringLiteral("-"));
            if (auto* c = dynamic_cast<TzdCheckBoxView*>(obj))
                checked << (c->Checked ? QStringLiteral("yes") : QStringLiteral("no"));
        }
    EXPECT_EQ(blue, (QStringList{"-", "-", "-", "blue", "blue"}));
    EXPECT_EQ(checked, (QStringList{"no", "no", "no", "yes", "yes"}));
}

INSTANTIATE_TEST_SUITE_P(Languages, FunctionsInEngineExpressions, ::testing::ValuesIn(kEngineCases), engineCaseName);

} // namespace

namespace {

// A function that fails, called by a memo's expression on three rows, with
// a memo beside it that calls a function whose IIF reads its own names
// (Good(Limit) is Limit * 10 from 2 on; the report's Limit is 1000).
// How the error ends the run: at run time (the memo, or the main block's
// position, named with it), as the script's compile error, or not at all
// (the name is Null, as in the language's own code).
enum class Ends { AtRun, AtCompile, Quietly };

struct FailingCase {
    const char* name;
    const char* language;
    const char* bad;     // Bad(v), failing
    const char* message; // a part of the error's text
    Ends ends;
    bool ignoredAsDivision; // IgnoreDevByZero lets it pass
};

// An undeclared name in an IIF's argument is a compile error where the
// language declares its names (PascalScript, C++Script); elsewhere the
// name is Null there as in the function's own code.
const FailingCase kFailingCases[] = {
    {"FloatDivision", "PascalScript",
     "function Bad(v: Integer): Variant;\nvar z: Extended;\nbegin\n  z := v - v;\n  Result := v / z;\nend;\n",
     "Floating point division by zero", Ends::AtRun, true},
    {"IntegerDivision", "PascalScript",
     "function Bad(v: Integer): Variant;\nbegin\n  Result := v div (v - v);\nend;\n", "Division by zero",
     Ends::AtRun, false},
    {"RaisedError", "PascalScript",
     "function Bad(v: Integer): Variant;\nbegin\n  RaiseException('spatne ' + IntToStr(v));\n  Result := v;\nend;\n",
     "spatne 1", Ends::AtRun, false},
    {"UndeclaredInIif", "PascalScript",
     "function Bad(v: Integer): Variant;\nbegin\n  Result := IIF(v > 0, nosuch, 1);\nend;\n", "nosuch",
     Ends::AtCompile, false},
    {"FloatDivisionC", "C++Script", "Variant Bad(int v)\n{\n  float z;\n  z = v - v;\n  return v / z;\n}\n",
     "Floating point division by zero", Ends::AtRun, true},
    {"UndeclaredInIifBasic", "BasicScript", "function Bad(v)\n  return IIF(v > 0, nosuch, 1)\nend function\n",
     "nosuch", Ends::Quietly, false},
    {"UndeclaredInIifJ", "JScript", "function Bad(v) {\n  return IIF(v > 0, nosuch, 1);\n}\n", "nosuch",
     Ends::Quietly, false},
    {"RaisedErrorJ", "JScript", "function Bad(v) {\n  RaiseException(\"spatne \" + IntToStr(v));\n  return v;\n}\n",
     "spatne 1", Ends::AtRun, false},
};

// Good(Limit) and the main block around Main, in each language.
QString goodAndMain(const QString& Language, const QString& Main)
{
    if (Language == u"PascalScript")
        return QStringLiteral("function Good(Limit: Integer): Integer;\nvar w: Integer;\nbegin\n  w := Limit * 10;\n"
                              "  Result := IIF(Limit > 1, w, Limit);\nend;\nbegin\n") +
               Main + QStringLiteral("end.");
    if (Language == u"C++Script")
        return QStringLiteral("int Good(int Limit)\n{\n  int w;\n  w = Limit * 10;\n"
                              "  return IIF(Limit > 1, w, Limit);\n}\n{\n") +
               Main + QStringLiteral("}");
    if (Language == u"BasicScript")
        return QStringLiteral("function Good(Limit)\n  Dim w\n  w = Limit * 10\n"
                              "  return IIF(Limit > 1, w, Limit)\nend function\n") +
               Main;
    return QStringLiteral("function Good(Limit) {\n  var w;\n  w = Limit * 10;\n"
                          "  return IIF(Limit > 1, w, Limit);\n}\n") +
           Main;
}

void PrintTo(const FailingCase& C, std::ostream* Os) { *Os << C.name; }

std::string failingCaseName(const ::testing::TestParamInfo<FailingCase>& Info) { return Info.param.name; }

struct FailingFunction : Fixture, ::testing::TestWithParam<FailingCase> {
    // With CallInMain the main block calls Bad(1); without BadMemo only
    // GoodMemo stands on the band.
    void build(bool CallInMain, bool IgnoreDivision, bool WithBadMemo = true)
    {
        auto* data = band<TzdMasterData>(QStringLiteral("MasterData1"), 0, 20);
        data->SetRowCount(3);
        if (WithBadMemo)
            memo(data, QStringLiteral("BadMemo"), 0, 0, 60, 20, QStringLiteral("[Bad(<Line>)]"));
        memo(data, QStringLiteral("GoodMemo"), 70, 0, 60, 20, QStringLiteral("[Good(<Line>)]"));
        report.Variables()->SetVariables(QStringLiteral("Limit"), QStringLiteral("1000"));
        report.EngineOptions()->IgnoreDevByZero = IgnoreDivision;
        const QString language = QString::fromLatin1(GetParam().language);
        const bool pascal = language == u"PascalScript";
        const QString main = !CallInMain ? QString()
                             : pascal || language == u"C++Script" || language == u"JScript"
                                 ? QStringLiteral("  Bad(1);\n")
                                 : QStringLiteral("Bad(1)\n");
        report.SetScriptLanguage(language);
        report.ScriptText()->SetText(QString::fromLatin1(GetParam().bad) + goodAndMain(language, main));
    }
    QStringList shown(const QString& Name)
    {
        QStringList texts;
        TzdPreviewPages* pages = store();
        for (int p = 0; pages && p < pages->GetPageCount(); ++p)
            for (TzdComponent* obj : pages->GetPage(p)->AllObjects())
                if (auto* m = dynamic_cast<TzdCustomMemoView*>(obj); m && m->Name() == Name)
                    texts << m->Text().trimmed();
        return texts;
    }
    // A run error names Prefix (the memo) and the error; a compile error
    // the script's position and the error; a quiet one nothing.
    void expectEnd(bool Ok, const QStringList& Errors, const QString& Prefix)
    {
        const std::string all = Errors.join(u'\n').toStdString();
        switch (GetParam().ends) {
        case Ends::AtRun:
            EXPECT_FALSE(Ok);
            EXPECT_TRUE(named(Errors, Prefix, GetParam().message)) << all;
            break;
        case Ends::AtCompile:
            EXPECT_FALSE(Ok);
            EXPECT_TRUE(named(Errors, QStringLiteral("Chyba skriptu v "), GetParam().message)) << all;
            break;
        case Ends::Quietly:
            EXPECT_TRUE(Ok) << all;
            EXPECT_EQ(Errors, QStringList());
            break;
        }
    }
    static bool named(const QStringList& Errors, const QString& Prefix, const char* Part)
    {
        for (const QString& e : Errors)
            if (e.startsWith(Prefix) && e.contains(QString::fromLatin1(Part)))
                return true;
        return false;
    }
};

TEST_P(FailingFunction, TheMemoIsNamedWithTheErrorAndTheNextExpressionSeesItsOwnFunction)
{
    build(false, false);
    QStringList errors;
    const bool ok = prepare(&errors);
    expectEnd(ok, errors, QStringLiteral("BadMemo: "));
    EXPECT_EQ(report.Script()->RunningProgram(), nullptr);
    if (GetParam().ends == Ends::Quietly) {
        EXPECT_EQ(shown(QStringLiteral("BadMemo")), (QStringList{"", "", ""}));
        EXPECT_EQ(shown(QStringLiteral("GoodMemo")), (QStringList{"1", "20", "30"}));
    }
}

TEST_P(FailingFunction, TheSameErrorInTheMainBlockEndsTheRunAsWell)
{
    build(true, false, false);
    QStringList errors;
    const bool ok = prepare(&errors);
    expectEnd(ok, errors, QString());
    EXPECT_EQ(report.Script()->RunningProgram(), nullptr);
}

TEST_P(FailingFunction, WithDivisionByZeroIgnoredTheNextMemoAndRecordSeeTheirOwnFunction)
{
    const FailingCase& c = GetParam();
    build(false, true);
    QStringList errors;
    const bool ok = prepare(&errors);
    EXPECT_EQ(report.Script()->RunningProgram(), nullptr);
    if (!c.ignoredAsDivision) {
        expectEnd(ok, errors, QStringLiteral("BadMemo: "));
        return;
    }
    EXPECT_TRUE(ok) << errors.join(u'\n').toStdString();
    EXPECT_EQ(shown(QStringLiteral("BadMemo")), (QStringList{"", "", ""}));
    EXPECT_EQ(shown(QStringLiteral("GoodMemo")), (QStringList{"1", "20", "30"}));
}

// After a run an error ended, the next run's expressions see their own
// function again.
TEST_P(FailingFunction, TheNextRunAfterTheErrorSeesItsOwnFunction)
{
    if (GetParam().ends == Ends::AtCompile)
        return; // the script itself is to be mended first
    build(false, false);
    EXPECT_EQ(prepare(), GetParam().ends == Ends::Quietly);
    auto* bad = dynamic_cast<TzdMemoView*>(report.FindObject(QStringLiteral("BadMemo")));
    ASSERT_NE(bad, nullptr);
    bad->SetText(QStringLiteral("[IIF(1 > 0, <Limit>, 0)]"));
    QStringList errors;
    ASSERT_TRUE(prepare(&errors)) << errors.join(u'\n').toStdString();
    EXPECT_EQ(shown(QStringLiteral("BadMemo")), (QStringList{"1000", "1000", "1000"}));
    EXPECT_EQ(shown(QStringLiteral("GoodMemo")), (QStringList{"1", "20", "30"}));
}

INSTANTIATE_TEST_SUITE_P(Errors, FailingFunction, ::testing::ValuesIn(kFailingCases), failingCaseName);

} // namespace

namespace {

// Two memos side by side on a data band of three rows, each calling into
// the script; the expected texts are the memos' texts on the rows, blank-
// separated. The script's global w is 100 and the report's Limit 1000.
struct SidewaysCase {
    const char* name;
    const char* language;
    const char* script;
    const char* first;
    const char* firstShown;
    const char* second;
    const char* secondShown;
};

const SidewaysCase kSidewaysCases[] = {
    // The same expression text read outside a function first, then in an
    // IIF inside one: each place reads its own w.
    {"SameTextOutsideThenInside", "PascalScript",
     "var w: Integer;\nfunction F(v: Integer): Integer;\nvar w: Integer;\nbegin\n  w := v;\n"
     "  Result := IIF(w + 0 > 1, w + 0, -1);\nend;\nbegin\n  w := 100;\nend.",
     "[IIF(w + 0 > 1, w + 0, -1)]", "100 100 100", "[F(<Line>)]", "-1 2 3"},
    {"SameTextInsideThenOutside", "PascalScript",
     "var w: Integer;\nfunction F(v: Integer): Integer;\nvar w: Integer;\nbegin\n  w := v;\n"
     "  Result := IIF(w + 0 > 1, w + 0, -1);\nend;\nbegin\n  w := 100;\nend.",
     "[F(<Line>)]", "-1 2 3", "[IIF(w + 0 > 1, w + 0, -1)]", "100 100 100"},
    {"SameTextOutsideThenInsideJ", "JScript",
     "var w;\nfunction F(v) {\n  var w;\n  w = v;\n  return IIF(w + 0 > 1, w + 0, -1);\n}\nw = 100;\n",
     "[IIF(w + 0 > 1, w + 0, -1)]", "100 100 100", "[F(<Line>)]", "-1 2 3"},
    {"SameTextOutsideThenInsideBasic", "BasicScript",
     "Dim w\nfunction F(v)\n  Dim w\n  w = v\n  return IIF(w + 0 > 1, w + 0, -1)\nend function\nw = 100\n",
     "[IIF(w + 0 > 1, w + 0, -1)]", "100 100 100", "[F(<Line>)]", "-1 2 3"},
    // One function called twice in one expression.
    {"CalledTwice", "PascalScript",
     "function F(v: Integer): Integer;\nvar w: Integer;\nbegin\n  w := v;\n  Result := IIF(w > 1, w, 0);\nend;\n"
     "begin\nend.",
     "[F(<Line>) * 10 + F(<Line> + 1)]", "2 23 34", "[F(<Line> + 1) * 10 + F(<Line>)]", "20 32 43"},
    {"CalledTwiceC", "C++Script",
     "int F(int v)\n{\n  int w;\n  w = v;\n  return IIF(w > 1, w, 0);\n}\n{\n}",
     "[F(<Line>) * 10 + F(<Line> + 1)]", "2 23 34", "[F(<Line> + 1) * 10 + F(<Line>)]", "20 32 43"},
    // Parameters and locals named like system variables.
    {"ParamNamedLine", "PascalScript",
     "function F(Line: Integer): Integer;\nbegin\n  Result := IIF(Line > 6, Line * 10, Line);\nend;\n"
     "function G(Page: Integer): Integer;\nbegin\n  Result := IIF(Page > 7, Page, 0);\nend;\nbegin\nend.",
     "[F(<Line> + 5)]", "6 70 80", "[G(<Line> + 6)]", "0 8 9"},
    {"ParamNamedLineJ", "JScript",
     "function F(Line) {\n  return IIF(Line > 6, Line * 10, Line);\n}\n"
     "function G(v) {\n  var Page;\n  Page = v + 6;\n  return IIF(Page > 7, Page, 0);\n}\n",
     "[F(<Line> + 5)]", "6 70 80", "[G(<Line>)]", "0 8 9"},
    {"ParamNamedLineBasic", "BasicScript",
     "function F(Line)\n  return IIF(Line > 6, Line * 10, Line)\nend function\n"
     "function G(v)\n  Dim Page\n  Page = v + 6\n  return IIF(Page > 7, Page, 0)\nend function\n",
     "[F(<Line> + 5)]", "6 70 80", "[G(<Line>)]", "0 8 9"},
    // A function called from an IIF's argument in another function, each
    // with its own w.
    {"CalledFromIifArgument", "PascalScript",
     "function Inner(v: Integer): Integer;\nvar w: Integer;\nbegin\n  w := v * 10;\n  Result := IIF(w > 15, w, 1);\n"
     "end;\nfunction Outer(v: Integer): Integer;\nvar w: Integer;\nbegin\n  w := v;\n"
     "  Result := IIF(w > 1, Inner(w) + w, 0);\nend;\nbegin\nend.",
     "[Outer(<Line>)]", "0 22 33", "[IIF(<Line> > 1, Outer(<Line>), 5)]", "5 22 33"},
    {"CalledFromIifArgumentJ", "JScript",
     "function Inner(v) {\n  var w;\n  w = v * 10;\n  return IIF(w > 15, w, 1);\n}\n"
     "function Outer(v) {\n  var w;\n  w = v;\n  return IIF(w > 1, Inner(w) + w, 0);\n}\n",
     "[Outer(<Line>)]", "0 22 33", "[IIF(<Line> > 1, Outer(<Line>), 5)]", "5 22 33"},
    // Locals of type string and Variant with IIF, IIF in IIF.
    {"StringAndVariantLocals", "PascalScript",
     "function S(v: Integer): String;\nvar t: String;\nbegin\n  t := 'x' + IntToStr(v);\n"
     "  Result := IIF(v > 1, t + t, t);\nend;\n"
     "function V(v: Integer): Variant;\nvar t: Variant;\nbegin\n  t := v * 2;\n"
     "  Result := IIF(t > 2, IIF(t > 4, 'big', t), 'small');\nend;\nbegin\nend.",
     "[S(<Line>)]", "x1 x2x2 x3x3", "[V(<Line>)]", "small 4 big"},
    {"StringLocalsBasic", "BasicScript",
     "function S(v)\n  Dim t\n  t = \"x\" + IntToStr(v)\n  return IIF(v > 1, t + t, t)\nend function\n"
     "function V(v)\n  Dim t\n  t = v * 2\n  return IIF(t > 2, IIF(t > 4, \"big\", t), \"small\")\nend function\n",
     "[S(<Line>)]", "x1 x2x2 x3x3", "[V(<Line>)]", "small 4 big"},
    // A system variable beside a local in an IIF's argument.
    {"SystemVariableBesideLocal", "PascalScript",
     "function F(v: Integer): Integer;\nvar w: Integer;\nbegin\n  w := v * 2;\n"
     "  Result := IIF(w > 2, <Line> * 100 + w, <Line>);\nend;\nbegin\nend.",
     "[F(<Line>)]", "1 204 306", "[F(<Line> + 1)]", "104 206 308"},
    // Names in another letter case than declared.
    {"OtherLetterCaseBasic", "BasicScript",
     "Dim w\nfunction F(v)\n  Dim W\n  W = v\n  return IIF(w > 1, w, <LIMIT>)\nend function\nw = 100\n",
     "[F(<Line>)]", "1000 2 3", "[w]", "100 100 100"},
    // A name nothing declares, in an IIF in a function: BasicScript makes it
    // a variable of the script, empty, as anywhere else in the code; the
    // memo's bare name is the report's.
    {"UndeclaredInAnIifBasic", "BasicScript", "function F(v)\n  return IIF(v > 1, v, LIMIT)\nend function\n",
     "[VarToStr(F(<Line>)) + \"|\"]", "| 2| 3|", "[LIMIT]", "1000 1000 1000"},
    // Locals named like system variables and a report variable, in the
    // function's own code and in an IIF it runs.
    {"LocalsNamedLikeTheReports", "PascalScript",
     "function G(v: Integer): Integer;\nvar Page, Limit: Integer;\nbegin\n  Page := v + 6;\n  Limit := v;\n"
     "  Result := Page * 10 + Limit;\nend;\n"
     "function H(v: Integer): Integer;\nvar Line, Date: Integer;\nbegin\n  Line := v + 6;\n  Date := v;\n"
     "  Result := IIF(Line > 7, Line * 10 + Date, IIF(Date > 0, -Date, 0));\nend;\nbegin\nend.",
     "[G(<Line>)]", "71 82 93", "[H(<Line>)]", "-1 82 93"},
    {"LocalsNamedLikeTheReportsC", "C++Script",
     "int G(int v)\n{\n  int Page, Limit;\n  Page = v + 6;\n  Limit = v;\n  return Page * 10 + Limit;\n}\n"
     "int H(int v)\n{\n  int Line, Date;\n  Line = v + 6;\n  Date = v;\n"
     "  return IIF(Line > 7, Line * 10 + Date, IIF(Date > 0, -Date, 0));\n}\n{\n}",
     "[G(<Line>)]", "71 82 93", "[H(<Line>)]", "-1 82 93"},
    {"LocalsNamedLikeTheReportsBasic", "BasicScript",
     "function G(v)\n  Dim Page\n  Dim Limit\n  Page = v + 6\n  Limit = v\n  return Page * 10 + Limit\nend function\n"
     "function H(v)\n  Dim Line\n  Dim Date\n  Line = v + 6\n  Date = v\n"
     "  return IIF(Line > 7, Line * 10 + Date, IIF(Date > 0, -Date, 0))\nend function\n",
     "[G(<Line>)]", "71 82 93", "[H(<Line>)]", "-1 82 93"},
    {"LocalsNamedLikeTheReportsJ", "JScript",
     "function G(v) {\n  var Page, Limit;\n  Page = v + 6;\n  Limit = v;\n  return Page * 10 + Limit;\n}\n"
     "function H(v) {\n  var Line, Date;\n  Line = v + 6;\n  Date = v;\n"
     "  return IIF(Line > 7, Line * 10 + Date, IIF(Date > 0, -Date, 0));\n}\n",
     "[G(<Line>)]", "71 82 93", "[H(<Line>)]", "-1 82 93"},
};

void PrintTo(const SidewaysCase& C, std::ostream* Os) { *Os << C.name; }

struct FunctionsOwnNamesSideways : Fixture, ::testing::TestWithParam<SidewaysCase> {
    QString shown(const QString& Name)
    {
        QStringList texts;
        TzdPreviewPages* pages = store();
        for (int p = 0; pages && p < pages->GetPageCount(); ++p)
            for (TzdComponent* obj : pages->GetPage(p)->AllObjects())
                if (auto* m = dynamic_cast<TzdCustomMemoView*>(obj); m && m->Name() == Name)
                    texts << m->Text().trimmed();
        return texts.join(u' ');
    }
};

TEST_P(FunctionsOwnNamesSideways, EachMemoShowsItsOwnNames)
{
    const SidewaysCase& c = GetParam();
    auto* data = band<TzdMasterData>(QStringLiteral("MasterData1"), 0, 20);
    data->SetRowCount(3);
    memo(data, QStringLiteral("FirstMemo"), 0, 0, 150, 20, QString::fromLatin1(c.first));
    memo(data, QStringLiteral("SecondMemo"), 160, 0, 150, 20, QString::fromLatin1(c.second));
    report.Variables()->SetVariables(QStringLiteral("Limit"), QStringLiteral("1000"));
    report.SetScriptLanguage(QString::fromLatin1(c.language));
    report.ScriptText()->SetText(QString::fromLatin1(c.script));
    QStringList errors;
    ASSERT_TRUE(prepare(&errors)) << errors.join(u'\n').toStdString();
    EXPECT_EQ(report.ErrorList(), QStringList());
    EXPECT_EQ(shown(QStringLiteral("FirstMemo")).toStdString(), c.firstShown);
    EXPECT_EQ(shown(QStringLiteral("SecondMemo")).toStdString(), c.secondShown);
}

std::string sidewaysName(const ::testing::TestParamInfo<SidewaysCase>& Info) { return Info.param.name; }

INSTANTIATE_TEST_SUITE_P(Cases, FunctionsOwnNamesSideways, ::testing::ValuesIn(kSidewaysCases), sidewaysName);

} // namespace

