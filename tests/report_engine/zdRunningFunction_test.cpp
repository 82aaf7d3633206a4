// Functions of a report's script that only its memos' expressions call,
// on a data band of three rows, in each language: what the report works
// out inside them sees them. An IIF decides by the function's locals and
// by its Result so far; one condition text in two functions reads each
// function's own local; an aggregate's flags given by a local of the
// function find the aggregate the band counts.

#include "EngineFixture.h"

#include "zdClass_band.h"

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
