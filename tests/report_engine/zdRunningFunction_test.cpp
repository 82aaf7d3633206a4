// Functions of a report's script that only its memos' expressions call,
// on a data band of three rows, in each language: what the report works
// out inside them sees them. An IIF decides by the function's locals and
// by its Result so far; one condition text in two functions reads each
// function's own local; an aggregate's flags given by a local of the
// function find the aggregate the band counts.

#include "EngineFixture.h"

#include "zdClass_band.h"
#include "zdVariables.h"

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
