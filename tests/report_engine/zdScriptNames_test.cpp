// The script's own names spelled like the report's: every system variable
// that can be a script name, and a report variable (Limit = 1000), as a
// global of the script, a function's local, a function's parameter and the
// name of a memo, in each language. In the script the name is the script's
// (its value, its object); <Name> and Get('Name') in the script, and [Name],
// [<Name>] and [Get('Name')] in a memo, are the report's.
//
// Date and Time name system functions as well, which the report's script
// holds beside its own names: a global of that name is a redeclaration and
// an object of that name is not entered (the function already is).
// "Page#", "TotalPages#", "Line#" and "CopyName#" are no identifiers.

#include "EngineFixture.h"

#include "../TestUtil.h"
#include "zdClass_report.h"
#include "zdRes.h"
#include "zdVariables.h"
#include "zs_script.h"

namespace {

using namespace enginetest;

enum class Role { Global, Local, Param, Object };

struct NameCase {
    const char* name;
    Role role;
    const char* language;
};

const char* const kNames[] = {"Date", "Time", "Page", "TotalPages", "Line", "Limit"};
const char* const kLanguages[] = {"PascalScript", "C++Script", "BasicScript", "JScript"};

std::vector<NameCase> allCases()
{
    std::vector<NameCase> cases;
    for (Role role : {Role::Global, Role::Local, Role::Param, Role::Object})
        for (const char* name : kNames)
            for (const char* language : kLanguages)
                cases.push_back({name, role, language});
    return cases;
}

const char* roleName(Role R)
{
    switch (R) {
    case Role::Global:
        return "Global";
    case Role::Local:
        return "Local";
    case Role::Param:
        return "Param";
    case Role::Object:
        return "Object";
    }
    return "";
}

void PrintTo(const NameCase& C, std::ostream* Os) { *Os << roleName(C.role) << ' ' << C.name << ' ' << C.language; }

std::string caseName(const ::testing::TestParamInfo<NameCase>& Info)
{
    return std::string(roleName(Info.param.role)) + Info.param.name +
           QString::fromLatin1(Info.param.language).remove(u'+').toStdString();
}

// The script of a case, with N for the name and Q for the language's quote.
QString scriptOf(const NameCase& C)
{
    const QString language = QString::fromLatin1(C.language);
    const bool pascal = language == u"PascalScript";
    const bool cpp = language == u"C++Script";
    const bool basic = language == u"BasicScript";
    // What a function gives: its own N, then the report's N twice.
    const QString reads = QStringLiteral("IntToStr(N) + Q|Q + VarToStr(<N>) + Q|Q + VarToStr(Get(QNQ))");
    QString text;
    switch (C.role) {
    case Role::Global:
        if (pascal)
            text = "var N: Integer;\nvar s, r: String;\nbegin\n  N := 5;\n  s := IntToStr(N);\n"
                   "  r := VarToStr(<N>) + Q|Q + VarToStr(Get(QNQ));\nend.";
        else if (cpp)
            text = "int N;\nVariant s, r;\n{\n  N = 5;\n  s = IntToStr(N);\n"
                   "  r = VarToStr(<N>) + Q|Q + VarToStr(Get(QNQ));\n}";
        else if (basic)
            text = "Dim N\nDim s\nDim r\nN = 5\ns = IntToStr(N)\nr = VarToStr(<N>) + Q|Q + VarToStr(Get(QNQ))\n";
        else
            text = "var N, s, r;\nN = 5;\ns = IntToStr(N);\nr = VarToStr(<N>) + Q|Q + VarToStr(Get(QNQ));\n";
        break;
    case Role::Local:
        if (pascal)
            text = "function F(v: Integer): String;\nvar N: Integer;\nbegin\n  N := v + 4;\n  Result := " + reads +
                   ";\nend;\nbegin\nend.";
        else if (cpp)
            text = "Variant F(int v)\n{\n  int N;\n  N = v + 4;\n  return " + reads + ";\n}\n{\n}";
        else if (basic)
            text = "function F(v)\n  Dim N\n  N = v + 4\n  return " + reads + "\nend function\n";
        else
            text = "function F(v) {\n  var N;\n  N = v + 4;\n  return " + reads + ";\n}\n";
        break;
    case Role::Param:
        if (pascal)
            text = "function F(N: Integer): String;\nbegin\n  Result := " + reads + ";\nend;\nbegin\nend.";
        else if (cpp)
            text = "Variant F(int N)\n{\n  return " + reads + ";\n}\n{\n}";
        else if (basic)
            text = "function F(N)\n  return " + reads + "\nend function\n";
        else
            text = "function F(N) {\n  return " + reads + ";\n}\n";
        break;
    case Role::Object:
        if (pascal)
            text = "begin\n  N.Text := QabcQ;\nend.";
        else if (cpp)
            text = "{\n  N.Text = QabcQ;\n}";
        else if (basic)
            text = "N.Text = QabcQ\n";
        else
            text = "N.Text = QabcQ;\n";
        break;
    }
    return text.replace(u'N', QString::fromLatin1(C.name)).replace(u'Q', pascal ? u'\'' : u'"');
}

struct NamesLikeTheReports : Fixture, ::testing::TestWithParam<NameCase> {
    QString shown(const QString& Name)
    {
        TzdPreviewPages* pages = store();
        for (int p = 0; pages && p < pages->GetPageCount(); ++p)
            for (TzdComponent* obj : pages->GetPage(p)->AllObjects())
                if (auto* m = dynamic_cast<TzdCustomMemoView*>(obj); m && m->Name() == Name)
                    return m->Text().trimmed();
        return QStringLiteral("<no %1>").arg(Name);
    }
};

TEST_P(NamesLikeTheReports, TheScriptHasItsOwnAndTheMemoTheReports)
{
    const NameCase& c = GetParam();
    const QString name = QString::fromLatin1(c.name);
    const bool pascal = QLatin1String(c.language) == u"PascalScript";
    const QString quote = pascal ? QStringLiteral("'") : QStringLiteral("\"");
    auto* title = band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 0, 200);
    memo(title, QStringLiteral("Bare"), 0, 0, 300, 20, u'[' + name + u']');
    memo(title, QStringLiteral("Bracketed"), 0, 20, 300, 20, QStringLiteral("[<%1>]").arg(name));
    memo(title, QStringLiteral("Got"), 0, 40, 300, 20, QStringLiteral("[Get(%2%1%2)]").arg(name, quote));
    if (c.role == Role::Global) {
        memo(title, QStringLiteral("Own"), 0, 60, 300, 20, QStringLiteral("[s]"));
        memo(title, QStringLiteral("Reports"), 0, 80, 300, 20, QStringLiteral("[r]"));
    } else if (c.role == Role::Object) {
        memo(title, name, 0, 60, 300, 20, QStringLiteral("-"));
    } else {
        memo(title, QStringLiteral("Own"), 0, 60, 300, 20,
             c.role == Role::Local ? QStringLiteral("[F(1)]") : QStringLiteral("[F(5)]"));
    }
    report.Variables()->SetVariables(QStringLiteral("Limit"), QStringLiteral("1000"));
    report.SetScriptLanguage(QString::fromLatin1(c.language));
    report.ScriptText()->SetText(scriptOf(c));
    const bool function = name == u"Date" || name == u"Time";
    QStringList errors;
    const bool prepared = prepare(&errors);
    if (function && c.role == Role::Global) {
        // The script's table holds the system function of that name.
        EXPECT_FALSE(prepared);
        EXPECT_TRUE(errors.join(u'\n').contains(zdGetResources()->GetText(QStringLiteral("SIdRedeclared")) + u'\'' +
                                                name + u'\''))
            << errors.join(u'\n').toStdString();
        return;
    }
    if (function && c.role == Role::Object) {
        // The name is the function's (a date, no object): the memo is not
        // the script's to set.
        EXPECT_FALSE(prepared);
        EXPECT_TRUE(errors.join(u'\n').contains(zdGetResources()->GetText(QStringLiteral("SArrayRequired"))))
            << errors.join(u'\n').toStdString();
        return;
    }
    ASSERT_TRUE(prepared) << errors.join(u'\n').toStdString() << "\n" << scriptOf(c).toStdString();
    EXPECT_EQ(report.ErrorList(), QStringList());

    // The memo's expressions are the report's name, however written.
    const QString reports = shown(QStringLiteral("Bare"));
    EXPECT_EQ(shown(QStringLiteral("Bracketed")), reports);
    EXPECT_EQ(shown(QStringLiteral("Got")), reports);
    if (name == u"Limit") {
        EXPECT_EQ(reports, QStringLiteral("1000"));
    }
    if (name == u"Page") {
        EXPECT_EQ(reports, QStringLiteral("1"));
    }

    switch (c.role) {
    case Role::Global: {
        EXPECT_EQ(shown(QStringLiteral("Own")), QStringLiteral("5"));
        // Read in the main block, before the first page: the report's name
        // there, the same both ways.
        const QStringList read = shown(QStringLiteral("Reports")).split(u'|');
        ASSERT_EQ(read.size(), 2);
        EXPECT_EQ(read[0], read[1]);
        EXPECT_NE(read[0], QStringLiteral("5"));
        if (name == u"Limit") {
            EXPECT_EQ(read[0], QStringLiteral("1000"));
        }
        break;
    }
    case Role::Local:
    case Role::Param:
        // The function's own, then the report's as the memo beside it.
        EXPECT_EQ(shown(QStringLiteral("Own")), QStringLiteral("5|%1|%1").arg(reports));
        break;
    case Role::Object:
        EXPECT_EQ(shown(name), QStringLiteral("abc"));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NamesLikeTheReports, ::testing::ValuesIn(allCases()), caseName);

} // namespace

namespace {

using namespace enginetest;

// A memo's expression reaches the report's names inside a larger
// expression through <Name>, in each language. A bare name there is the
// script's: BasicScript and JScript take a name nothing declares for a new
// empty variable, PascalScript and C++Script reject it.
struct ReportNamesInAnExpression : Fixture, ::testing::TestWithParam<const char*> {};

TEST_P(ReportNamesInAnExpression, AreReachedThroughAngleBrackets)
{
    const QString language = QString::fromLatin1(GetParam());
    const bool declaresItself = language == u"BasicScript" || language == u"JScript";
    auto* title = band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 0, 100);
    memo(title, QStringLiteral("Bracketed"), 0, 0, 300, 20, QStringLiteral("[<Limit> + 1] [<Page> * 10]"));
    if (declaresItself)
        memo(title, QStringLiteral("Bare"), 0, 20, 300, 20, QStringLiteral("[Limit + 1]"));
    report.Variables()->SetVariables(QStringLiteral("Limit"), QStringLiteral("1000"));
    report.SetScriptLanguage(language);
    report.ScriptText()->SetText(language == u"PascalScript" ? QStringLiteral("begin\nend.")
                                 : language == u"C++Script"  ? QStringLiteral("{\n}")
                                                             : QString());
    QStringList errors;
    ASSERT_TRUE(prepare(&errors)) << errors.join(u'\n').toStdString();
    QStringList texts;
    for (TzdComponent* obj : store()->GetPage(0)->AllObjects())
        if (auto* m = dynamic_cast<TzdCustomMemoView*>(obj))
            texts << m->Name() + u'=' + m->Text().trimmed();
    if (declaresItself) {
        EXPECT_EQ(texts, (QStringList{"Bracketed=1001 10", "Bare="}));
        return;
    }
    EXPECT_EQ(texts, QStringList{"Bracketed=1001 10"});
    // The run reloads the template, so the band is found again by its name.
    title = dynamic_cast<TzdReportTitle*>(report.FindObject(QStringLiteral("ReportTitle1")));
    ASSERT_NE(title, nullptr);
    memo(title, QStringLiteral("Bare"), 0, 20, 300, 20, QStringLiteral("[Limit + 1]"));
    EXPECT_FALSE(prepare(&errors));
    EXPECT_TRUE(errors.join(u'\n').contains(zdGetResources()->GetText(QStringLiteral("SIdUndeclared")) +
                                            QStringLiteral("'Limit'")))
        << errors.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, ReportNamesInAnExpression,
                         ::testing::Values("PascalScript", "C++Script", "BasicScript", "JScript"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                             return QString::fromLatin1(Info.param).remove(u'+').toStdString();
                         });

} // namespace

namespace {

using namespace enginetest;

// IIF and the aggregates in the script's own code take their arguments as
// that code reads them there: the script's globals Limit, Ok, Pasmo and
// Znak and the memo Cena are named like report variables (Limit = 1000,
// Ok = 0, Pasmo = Footer1, Znak = 0, Cena = 12), and each argument that is
// one of those names bare is the script's, in the main block (IIF's
// condition, its branches, an IIF in a branch, an object given on), in a
// function the main block calls, and in a function a memo calls at the
// footer (the band and flags of COUNT, SUM, AVG, MIN and MAX). A memo's own
// IIF reads the report's Limit.
struct IifCase {
    const char* language;
    const char* script;
};

const IifCase kIifCases[] = {
    {"PascalScript",
     "var Limit, Znak: Integer;\nvar Ok: Boolean;\nvar Pasmo: TzdBand;\nvar s, t: String;\n"
     "function F(v: Integer): String;\nbegin\n"
     "  Result := VarToStr(IIF(Limit > v, Limit, v)) + ' ' + VarToStr(IIF(Ok, IIF(Ok, Limit, 1), 2));\nend;\n"
     "function Counted(v: Integer): String;\nbegin\n"
     "  Result := VarToStr(COUNT(Pasmo, v)) + ' ' + VarToStr(COUNT(MasterData1, Znak)) + ' ' +\n"
     "    VarToStr(SUM(<Line>, Pasmo, Znak)) + ' ' + VarToStr(AVG(<Line>, Pasmo, Znak)) + ' ' +\n"
     "    VarToStr(MIN(<Line>, Pasmo, Znak)) + ' ' + VarToStr(MAX(<Line>, Pasmo, Znak));\nend;\n"
     "procedure Put(m: TzdMemoView);\nbegin\n  m.Text := 'abc';\nend;\n"
     "begin\n  Limit := 5;\n  Ok := True;\n  Znak := 1;\n  Pasmo := MasterData1;\n"
     "  s := VarToStr(IIF(Limit > 1, Limit, 0)) + ' ' + VarToStr(IIF(Limit > 9, 0, Limit)) + ' ' +\n"
     "    VarToStr(IIF(Ok, 1, 2)) + ' ' + VarToStr(IIF(Ok, IIF(Ok, Limit, 1), 2));\n"
     "  t := F(1);\n  Put(IIF(Ok, Cena, 0));\nend."},
    {"C++Script",
     "int Limit, Znak;\nbool Ok;\nTzdBand Pasmo;\nVariant s, t;\n"
     "Variant F(int v)\n{\n"
     "  return VarToStr(IIF(Limit > v, Limit, v)) + \" \" + VarToStr(IIF(Ok, IIF(Ok, Limit, 1), 2));\n}\n"
     "Variant Counted(int v)\n{\n"
     "  return VarToStr(COUNT(Pasmo, v)) + \" \" + VarToStr(COUNT(MasterData1, Znak)) + \" \" +\n"
     "    VarToStr(SUM(<Line>, Pasmo, Znak)) + \" \" + VarToStr(AVG(<Line>, Pasmo, Znak)) + \" \" +\n"
     "    VarToStr(MIN(<Line>, Pasmo, Znak)) + \" \" + VarToStr(MAX(<Line>, Pasmo, Znak));\n}\n"
     "void Put(TzdMemoView m)\n{\n  m.Text = \"abc\";\n}\n"
     "{\n  Limit = 5;\n  Ok = true;\n  Znak = 1;\n  Pasmo = MasterData1;\n"
     "  s = VarToStr(IIF(Limit > 1, Limit, 0)) + \" \" + VarToStr(IIF(Limit > 9, 0, Limit)) + \" \" +\n"
     "    VarToStr(IIF(Ok, 1, 2)) + \" \" + VarToStr(IIF(Ok, IIF(Ok, Limit, 1), 2));\n"
     "  t = F(1);\n  Put(IIF(Ok, Cena, 0));\n}"},
    {"BasicScript",
     "Dim Limit\nDim Znak\nDim Ok\nDim Pasmo\nDim s\nDim t\n"
     "function F(v)\n"
     "  return VarToStr(IIF(Limit > v, Limit, v)) + \" \" + VarToStr(IIF(Ok, IIF(Ok, Limit, 1), 2))\nend function\n"
     "function Counted(v)\n"
     "  return VarToStr(COUNT(Pasmo, v)) + \" \" + VarToStr(COUNT(MasterData1, Znak)) + \" \" + "
     "VarToStr(SUM(<Line>, Pasmo, Znak)) + \" \" + VarToStr(AVG(<Line>, Pasmo, Znak)) + \" \" + "
     "VarToStr(MIN(<Line>, Pasmo, Znak)) + \" \" + VarToStr(MAX(<Line>, Pasmo, Znak))\nend function\n"
     "sub Put(m)\n  m.Text = \"abc\"\nend sub\n"
     "Limit = 5\nOk = True\nZnak = 1\nPasmo = MasterData1\n"
     "s = VarToStr(IIF(Limit > 1, Limit, 0)) + \" \" + VarToStr(IIF(Limit > 9, 0, Limit)) + \" \" + "
     "VarToStr(IIF(Ok, 1, 2)) + \" \" + VarToStr(IIF(Ok, IIF(Ok, Limit, 1), 2))\n"
     "t = F(1)\nPut(IIF(Ok, Cena, 0))\n"},
    {"JScript",
     "var Limit, Znak, Ok, Pasmo, s, t;\n"
     "function F(v) {\n"
     "  return VarToStr(IIF(Limit > v, Limit, v)) + \" \" + VarToStr(IIF(Ok, IIF(Ok, Limit, 1), 2));\n}\n"
     "function Counted(v) {\n"
     "  return VarToStr(COUNT(Pasmo, v)) + \" \" + VarToStr(COUNT(MasterData1, Znak)) + \" \" +\n"
     "    VarToStr(SUM(<Line>, Pasmo, Znak)) + \" \" + VarToStr(AVG(<Line>, Pasmo, Znak)) + \" \" +\n"
     "    VarToStr(MIN(<Line>, Pasmo, Znak)) + \" \" + VarToStr(MAX(<Line>, Pasmo, Znak));\n}\n"
     "function Put(m) {\n  m.Text = \"abc\";\n}\n"
     "Limit = 5;\nOk = true;\nZnak = 1;\nPasmo = MasterData1;\n"
     "s = VarToStr(IIF(Limit > 1, Limit, 0)) + \" \" + VarToStr(IIF(Limit > 9, 0, Limit)) + \" \" +\n"
     "  VarToStr(IIF(Ok, 1, 2)) + \" \" + VarToStr(IIF(Ok, IIF(Ok, Limit, 1), 2));\n"
     "t = F(1);\nPut(IIF(Ok, Cena, 0));\n"},
};

void PrintTo(const IifCase& C, std::ostream* Os) { *Os << C.language; }

struct IifInTheScript : Fixture, ::testing::TestWithParam<IifCase> {
    std::string shown(const QString& Name)
    {
        QStringList texts;
        TzdPreviewPages* pages = store();
        for (int p = 0; pages && p < pages->GetPageCount(); ++p)
            for (TzdComponent* obj : pages->GetPage(p)->AllObjects())
                if (auto* m = dynamic_cast<TzdCustomMemoView*>(obj); m && m->Name() == Name)
                    texts << m->Text().trimmed();
        return texts.join(u'|').toStdString();
    }
};

TEST_P(IifInTheScript, ReadsTheScriptsOwnNames)
{
    auto* title = band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 0, 100);
    memo(title, QStringLiteral("Main"), 0, 0, 300, 20, QStringLiteral("[s]"));
    memo(title, QStringLiteral("Function"), 0, 20, 300, 20, QStringLiteral("[t]"));
    memo(title, QStringLiteral("Cena"), 0, 40, 300, 20, QStringLiteral("-"));
    memo(title, QStringLiteral("Reports"), 0, 60, 300, 20, QStringLiteral("[Limit] [IIF(1 > 0, Limit, 0)]"));
    auto* data = band<TzdMasterData>(QStringLiteral("MasterData1"), 120, 20);
    data->SetRowCount(3);
    auto* footer = band<TzdFooter>(QStringLiteral("Footer1"), 200, 60);
    memo(footer, QStringLiteral("Aggregates"), 0, 0, 300, 20,
         QStringLiteral("[COUNT(MasterData1, 1)] [SUM(<Line>, MasterData1, 1)] [AVG(<Line>, MasterData1, 1)] "
                        "[MIN(<Line>, MasterData1, 1)] [MAX(<Line>, MasterData1, 1)]"));
    memo(footer, QStringLiteral("Own"), 0, 20, 300, 20, QStringLiteral("[Counted(1)]"));
    for (const auto& [name, value] : {std::pair{"Limit", "1000"}, {"Ok", "0"}, {"Pasmo", "Footer1"},
                                      {"Znak", "0"}, {"Cena", "12"}})
        report.Variables()->SetVariables(QString::fromLatin1(name), QString::fromLatin1(value));
    report.SetScriptLanguage(QString::fromLatin1(GetParam().language));
    report.ScriptText()->SetText(QString::fromLatin1(GetParam().script));
    QStringList errors;
    ASSERT_TRUE(prepare(&errors)) << errors.join(u'\n').toStdString();
    EXPECT_EQ(report.ErrorList(), QStringList());
    EXPECT_EQ(shown(QStringLiteral("Main")), "5 5 1 5");
    EXPECT_EQ(shown(QStringLiteral("Function")), "5 5");
    EXPECT_EQ(shown(QStringLiteral("Cena")), "abc");
    EXPECT_EQ(shown(QStringLiteral("Reports")), "1000 1000");
    EXPECT_EQ(shown(QStringLiteral("Aggregates")), "3 6 2 1 3");
    EXPECT_EQ(shown(QStringLiteral("Own")), "3 3 6 2 1 3");
    // An expression evaluated for the script after its run (as the
    // debugger's evaluate window does) reads the same names.
    TzsScript* script = report.Script();
    EXPECT_EQ(plat::VarToStr(script->Evaluate(QStringLiteral("IIF(Limit > 1, Limit, 0)"))).toStdString(), "5");
    EXPECT_FALSE(script->EvaluateFailed);
    EXPECT_EQ(plat::VarToStr(script->Evaluate(QStringLiteral("IIF(Ok, IIF(Ok, Limit, 1), 2)"))).toStdString(), "5");
}

std::string iifCaseName(const ::testing::TestParamInfo<IifCase>& Info)
{
    return QString::fromLatin1(Info.param.language).remove(u'+').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, IifInTheScript, ::testing::ValuesIn(kIifCases), iifCaseName);

} // namespace

#include <QTemporaryDir>

namespace {

using namespace enginetest;

// A template that inherits: the functions of its parent template's script,
// called from the inheriting report's memos and main block, read and set
// the running report's names (<Page>, Get('Cena') and <Cena> of the
// report's variables, which the inheriting report changes; Set('Znak'),
// except in BasicScript)
// and count its rows (COUNT and SUM over MasterData1 at the footer); Get
// reads the parent template's global G as well.
struct InheritedCase {
    const char* language;
    const char* base;  // the parent template's script
    const char* child; // the inheriting report's script
};

const InheritedCase kInheritedCases[] = {
    {"PascalScript",
     "var G: Integer;\nfunction F: String;\nbegin\n  G := 4;\n"
     "  Result := VarToStr(<Page>) + ' ' + VarToStr(Get('Cena')) + ' ' + VarToStr(<Cena>) + ' ' + VarToStr(Get('G'));\n"
     "end;\n"
     "function Counted: String;\nbegin\n"
     "  Result := VarToStr(COUNT(MasterData1)) + ' ' + VarToStr(SUM(<Line>, MasterData1));\nend;\n"
     "procedure Mark;\nbegin\n  Set('Znak', 9);\nend;\nbegin\nend.",
     "begin\n  Mark;\nend."},
    {"C++Script",
     "int G;\nVariant F()\n{\n  G = 4;\n"
     "  return VarToStr(<Page>) + \" \" + VarToStr(Get(\"Cena\")) + \" \" + VarToStr(<Cena>) + \" \" + "
     "VarToStr(Get(\"G\"));\n}\n"
     "Variant Counted()\n{\n"
     "  return VarToStr(COUNT(MasterData1)) + \" \" + VarToStr(SUM(<Line>, MasterData1));\n}\n"
     "void Mark()\n{\n  Set(\"Znak\", 9);\n}\n{\n}",
     "{\n  Mark();\n}"},
    {"BasicScript",
     "Dim G\nfunction F()\n  G = 4\n"
     "  return VarToStr(<Page>) + \" \" + VarToStr(Get(\"Cena\")) + \" \" + VarToStr(<Cena>) + \" \" + "
     "VarToStr(Get(\"G\"))\nend function\n"
     "function Counted()\n  return VarToStr(COUNT(MasterData1)) + \" \" + VarToStr(SUM(<Line>, MasterData1))\n"
     "end function\n"
     // Set is a keyword of the language: no call of the report's Set.
     "sub Mark\nend sub\n",
     "Mark\n"},
    {"JScript",
     "var G;\nfunction F() {\n  G = 4;\n"
     "  return VarToStr(<Page>) + \" \" + VarToStr(Get(\"Cena\")) + \" \" + VarToStr(<Cena>) + \" \" + "
     "VarToStr(Get(\"G\"));\n}\n"
     "function Counted() {\n"
     "  return VarToStr(COUNT(MasterData1)) + \" \" + VarToStr(SUM(<Line>, MasterData1));\n}\n"
     "function Mark() {\n  Set(\"Znak\", 9);\n}\n",
     "Mark();\n"},
};

void PrintTo(const InheritedCase& C, std::ostream* Os) { *Os << C.language; }

struct ParentTemplatesScript : Fixture, ::testing::TestWithParam<InheritedCase> {
    std::string shown(const QString& Name)
    {
        QStringList texts;
        TzdPreviewPages* pages = store();
        for (int p = 0; pages && p < pages->GetPageCount(); ++p)
            for (TzdComponent* obj : pages->GetPage(p)->AllObjects())
                if (auto* m = dynamic_cast<TzdCustomMemoView*>(obj); m && m->Name() == Name)
                    texts << m->Text().trimmed();
        return texts.join(u'|').toStdString();
    }
};

TEST_P(ParentTemplatesScript, ReadsAndSetsTheRunningReportsNames)
{
    const InheritedCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.filePath(QStringLiteral("base.zd3"));
    {
        Fixture parent;
        auto* title = parent.band<TzdReportTitle>(QStringLiteral("ReportTitle1"), 0, 60);
        parent.memo(title, QStringLiteral("Base"), 0, 0, 300, 20, QStringLiteral("[F]"));
        auto* data = parent.band<TzdMasterData>(QStringLiteral("MasterData1"), 120, 20);
        data->SetRowCount(3);
        auto* footer = parent.band<TzdFooter>(QStringLiteral("Footer1"), 200, 60);
        parent.memo(footer, QStringLiteral("Foot"), 0, 0, 300, 20, QStringLiteral("[Counted]"));
        parent.memo(footer, QStringLiteral("Marked"), 0, 20, 300, 20, QStringLiteral("[Znak]"));
        // The footer's own aggregates, which the function's calls read.
        parent.memo(footer, QStringLiteral("Sums"), 0, 40, 300, 20,
                    QStringLiteral("[COUNT(MasterData1)] [SUM(<Line>, MasterData1)]"));
        parent.report.Variables()->SetVariables(QStringLiteral("Cena"), QStringLiteral("12"));
        parent.report.Variables()->SetVariables(QStringLiteral("Znak"), QStringLiteral("0"));
        parent.report.SetScriptLanguage(QString::fromLatin1(c.language));
        parent.report.ScriptText()->SetText(QString::fromLatin1(c.base));
        parent.report.SaveToFile(base);
    }
    report.SetParentReport(base);
    ASSERT_EQ(report.ErrorList(), QStringList());
    report.Variables()->SetVariables(QStringLiteral("Cena"), QStringLiteral("77"));
    report.SetScriptLanguage(QString::fromLatin1(c.language));
    report.ScriptText()->SetText(QString::fromLatin1(c.child));
    QStringList errors;
    ASSERT_TRUE(prepare(&errors)) << errors.join(u'\n').toStdString();
    EXPECT_EQ(report.ErrorList(), QStringList());
    EXPECT_EQ(shown(QStringLiteral("Base")), "1 77 77 4");
    EXPECT_EQ(shown(QStringLiteral("Sums")), "3 6");
    EXPECT_EQ(shown(QStringLiteral("Foot")), "3 6");
    EXPECT_EQ(shown(QStringLiteral("Marked")), QLatin1String(c.language) == u"BasicScript" ? "0" : "9");
}

INSTANTIATE_TEST_SUITE_P(Languages, ParentTemplatesScript, ::testing::ValuesIn(kInheritedCases),
                         [](const ::testing::TestParamInfo<InheritedCase>& Info) {
                             return QString::fromLatin1(Info.param.language).remove(u'+').toStdString();
                         });

} // namespace
