// The script object and its runtime through its interface: registration,
// compile errors, Execute, CallFunction, Evaluate, Terminate, run flags,
// event bridges and the faults the runtime guards against.

#include "Exceptions.h"
#include "Handles.h"
#include "zs_dsgn.h"
#include "zs_expr.h"
#include "zs_items.h"
#include "zs_runfixture.h"
#include "zs_script.h"
#include "zs_stmts.h"
#include "zs_test_util.h"

#include <gtest/gtest.h>

using plat::Variant;

namespace {

// Fixture for the tests below. SetUp registers the system routines and demo classes and adds one
// object named Demo. compile() replaces the program, and run() compiles, executes and returns what
// the program printed. Each test gets a fresh TzsScript, so registrations and event hooks made by
// one test never reach another.
class Script : public ::testing::Test {
protected:
    // Host registrations are stamped 1, so that compile() can clear the
    // previous program without losing them.
    void SetUp() override
    {
        // The stamp goes back to 0 right after these calls, so only registrations made between the
        // two assignments carry 1; anything declared later by a script program carries 0.
        script->OwnerStamp = 1;
        // Each text the script passes to Print is appended to `printed`. run() clears the list
        // before each Execute, and tests compare it to the expected output lines.
        zstest::registerSystem(*script, [this](const QString& s) { printed << s; });
        zstest::registerDemoClasses(*script, &owner);
        script->OwnerStamp = 0;
        // Demo is constructed with `owner` as its owner and goes through addObject, so it carries
        // stamp 1 like the registrations above and survives every compile().
        addObject(QStringLiteral("Demo"), new zstest::TDemoItem(&owner));
    }
    // Same stamping as in SetUp, for tests that add host objects after the fixture is built;
    // without it the object would carry stamp 0.
    void addObject(const QString& name, plat::TObject* obj)
    {
        script->OwnerStamp = 1;
        script->AddObject(name, obj);
        script->OwnerStamp = 0;
    }
    // Destroys the script while the rest of the fixture still exists.
    // EventBridgeUnhooksWhenTheScriptGoes resets it itself, and reset on an already empty pointer
    // does nothing.
    void TearDown() override { script.reset(); }

    // Clear comes first so that nothing declared by the previous program lingers. The result is
    // Compile's own; on false, ErrorMessage and ErrorPosition describe the first error.
    bool compile(const QString& text, const QString& language = QStringLiteral("PascalScript"))
    {
        script->Clear();
        script->SyntaxType = language;
        script->Lines.SetText(text);
        return script->Compile();
    }
    // A compile failure is recorded as a test failure, but the helper still executes and returns
    // the output, so later expectations in the same test still run.
    QStringList run(const QString& text, const QString& language = QStringLiteral("PascalScript"))
    {
        // On failure the message reads like "1:8: Undeclared identifier: 'x'", position first.
        EXPECT_TRUE(compile(text, language)) << (script->ErrorPosition + QStringLiteral(": ") + script->ErrorMessage).toStdString();
        // Cleared after compiling and just before Execute, so the returned list holds only this
        // run's prints.
        printed.clear();
        script->Execute();
        return printed;
    }

    // Declared before `script`, so on destruction the script goes first and objects owned by
    // `owner` outlive it.
    plat::TComponent owner{nullptr};
    std::unique_ptr<TzsScript> script = std::make_unique<TzsScript>(nullptr);
    QStringList printed;
};

// ---------------------------------------------------------------- compile errors

struct SemanticError {
    // Script text that must fail to compile.
    const char* source;
    // Exact expected ErrorMessage; rows that give only "Incompatible types" expect the message
    // without type names, because the comparison is exact.
    const char* message;
    // Exact expected ErrorPosition in the line:column form the script reports.
    const char* position;
};

// Combines the fixture with a parameter, so each table row runs against its own freshly set up
// script.
class ScriptSemanticErrors : public Script, public ::testing::WithParamInterface<SemanticError> {};

// Each row must make compile() return false and must set both the message and the position
// exactly.
TEST_P(ScriptSemanticErrors, ReportMessageAndPosition)
{
    const SemanticError& e = GetParam();
    EXPECT_FALSE(compile(QString::fromUtf8(e.source)));
    EXPECT_EQ(script->ErrorMessage, QString::fromUtf8(e.message));
    EXPECT_EQ(script->ErrorPosition, QString::fromUtf8(e.position));
}

// Rows lean on SetUp's registrations: Demo.Sum takes two Integers, Demo.Area cannot be assigned,
// and Demo.Values needs an index. The last two rows declare arrays whose total size exceeds the
// script's value limit and expect its localized message.
const SemanticError kSemanticErrors[] = {
    // undeclared identifiers
    {"begin x := 1; end.", "Undeclared identifier: 'x'", "1:8"},
    {"begin Print(y); end.", "Undeclared identifier: 'y'", "1:14"},
    {"begin Demo.Nope := 1; end.", "Undeclared identifier: 'Nope'", "1:16"},
    {"var v: TNoSuchClass; begin end.", "Unknown type: 'TNoSuchClass'", "1:20"},
    {"var i: Integer; i: String; begin end.", "Identifier redeclared: 'i'", "1:18"},
    // incompatible types
    {"var s: String; begin s := 1; end.", "Incompatible types: 'String', 'Integer'", "1:27"},
    {"var i: Integer; begin i := 1.5; end.", "Incompatible types: 'Integer', 'Extended'", "1:28"},
    {"var i: Integer; begin i := 7 / 2; end.", "Incompatible types: 'Integer', 'Extended'", "1:28"},
    {"var b: Boolean; begin b := 1; end.", "Incompatible types: 'Boolean', 'Integer'", "1:28"},
    {"var i: Integer; begin i := 'a' + 1; end.", "Incompatible types", "1:33"},
    {"var b: Boolean; begin b := 'a' = 1; end.", "Incompatible types", "1:33"},
    {"var k: TDemoKind; begin k := True; end.", "Incompatible types: 'TDemoKind', 'Boolean'", "1:30"},
    {"begin Print(Demo.Sum('a', 2)); end.", "Incompatible types: 'Integer', 'String'", "1:22"},
    // parameter counts
    {"begin Print(1, 2); end.", "Too many actual parameters", "1:12"},
    {"begin Print; end.", "Not enough actual parameters", "1:12"},
    {"begin Demo.Sum(1); end.", "Not enough actual parameters", "1:15"},
    {"procedure P(a, b: Integer); begin end; begin P(1, 2, 3); end.", "Too many actual parameters", "1:47"},
    // left sides
    {"const C = 5; begin C := 2; end.", "Left side cannot be assigned to", "1:20"},
    {"const S = 'abc'; begin S[1] := 'x'; end.", "Left side cannot be assigned to", "1:24"},
    {"begin Demo.Area := 1; end.", "Left side cannot be assigned to", "1:7"},
    {"function F: Integer; begin end; begin F := 1; end.", "Left side cannot be assigned to", "1:39"},
    {"begin Inc(3); end.", "Variable required", "1:11"},
    {"begin Print(@Demo.Caption) end.", "Variable required", "1:14"},
    // for-loop variables
    {"var s: String; begin for s := 1 to 2 do ; end.", "For loop variable must be numeric variable", "1:27"},
    {"var b: Boolean; begin for b := 1 to 2 do ; end.", "For loop variable must be numeric variable", "1:28"},
    {"procedure P(a: Integer); begin for a := 1 to 2 do ; end; begin end.",
     "For loop variable must be numeric variable", "1:37"},
    {"const C = 1; begin for C := 1 to 2 do ; end.", "For loop variable must be numeric variable", "1:25"},
    {"var i: Integer; begin for i := 'a' to 2 do ; end.", "Incompatible types: 'Integer', 'String'", "1:35"},
    // member access
    {"var s: String; begin s.Foo := 1; end.", "Strings doesn't have properties or methods", "1:27"},
    {"var i: Integer; begin i.Foo := 1; end.", "Array type required", "1:28"},
    {"var o: TComponent; begin o[1] := 1; end.", "Class TComponent does not have a default property", "1:28"},
    {"begin Print(Demo.Values); end.", "Not enough actual parameters", "1:24"},
    {"begin Demo.Values.X := 1; end.", "Index required", "1:18"},
    {"var i: Integer; begin with i do ; end.", "Class type required", "1:29"},
    // array size
    {"var a: array[1..100000000] of Integer; begin end.", "Skript vytváří hodnotu větší než 256 MB.", "1:26"},
    {"var a: array[1..10000, 1..10000] of Integer; begin end.", "Skript vytváří hodnotu větší než 256 MB.", "1:32"},
};

// Runs ReportMessageAndPosition once for each row of kSemanticErrors.
INSTANTIATE_TEST_SUITE_P(Table, ScriptSemanticErrors, ::testing::ValuesIn(kSemanticErrors));

// An unknown SyntaxType is not reported through ErrorMessage. Compile throws plat::Exception
// instead, so the test calls Compile directly rather than through compile(), which would only see
// a bool.
TEST_F(Script, UnknownLanguageRaisesOutOfCompile)
{
    script->SyntaxType = QStringLiteral("Klingon");
    script->Lines.SetText(QStringLiteral("begin end."));
    try {
        script->Compile();
        FAIL() << "no exception";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Language 'Klingon' not found"));
    }
}

// 3001 terms of "1 + 1 + ..." still compile and print 3001. Doubling to 6001 terms must fail with
// "Expression too complex" as an ordinary compile error, so the test process keeps running instead
// of overflowing its stack.
TEST_F(Script, AnOverlongExpressionIsACompileErrorNotAStackOverflow)
{
    QString sum = QStringLiteral("1");
    for (int i = 0; i < 3000; ++i)
        sum += QStringLiteral(" + 1");
    EXPECT_EQ(run(QStringLiteral("begin Print(%1) end.").arg(sum)), (QStringList{"3001"}));
    for (int i = 0; i < 3000; ++i)
        sum += QStringLiteral(" + 1");
    EXPECT_FALSE(compile(QStringLiteral("begin Print(%1) end.").arg(sum)));
    EXPECT_EQ(script->ErrorMessage, QStringLiteral("Expression too complex"));
}

// ---------------------------------------------------------------- statement forms

TEST_F(Script, InPlaceRewritesNeverTurnConcatenationIntoAddition)
{
    // Checks which assignment statement class each of the five statements became. x := x + 1 and x
    // := 1 + x must be TzsAssignPlusStmt, and x := x - 2 must be TzsAssignMinusStmt. s := 'a' + s
    // must stay exactly TzsAssignmentStmt (typeid, not dynamic_cast). Child 3 is not checked.
    ASSERT_TRUE(compile(QStringLiteral("var x: Integer; s: String;\n"
                                       "begin x := x + 1; x := 1 + x; s := 'a' + s; s := s + 'a'; x := x - 2 end.")));
    TzsStatement* main = script->MainBlock();
    ASSERT_EQ(main->Count(), 5);
    EXPECT_NE(dynamic_cast<TzsAssignPlusStmt*>(main->GetChild(0)), nullptr);
    EXPECT_NE(dynamic_cast<TzsAssignPlusStmt*>(main->GetChild(1)), nullptr);
    EXPECT_EQ(typeid(*main->GetChild(2)), typeid(TzsAssignmentStmt));
    EXPECT_NE(dynamic_cast<TzsAssignMinusStmt*>(main->GetChild(4)), nullptr);

    // BasicScript's & joins texts even when the in-place form would add.
    const QStringList out = run(QStringLiteral("dim s\ns = 5\ns = s & 1\nPrint(s)\ns = 2 & 3\nPrint(s + 1)\n"),
                                QStringLiteral("BasicScript"));
    // Trace: s = 5, then s & 1 joins to "51". Next 2 & 3 joins to "23", and Print(s + 1) shows 24:
    // the & result is text that + then adds as a number.
    EXPECT_EQ(out, (QStringList{QStringLiteral("51"), QStringLiteral("24")}));
}

TEST_F(Script, BasicScriptSetAssignsLikeAPlainAssignment)
{
    // Set a = 5 and Set a += ... act as ordinary assignments, and New TDemoItem(Nil) and
    // TDemoItem.Create(Nil) both construct. a ends as 9, so += added the Sum result to 5.
    EXPECT_EQ(run(QStringLiteral("Dim a, d, e\n"
                                 "Set a = 5\n"
                                 "Set d = New TDemoItem(Nil)\n"
                                 "Set e = TDemoItem.Create(Nil)\n"
                                 "d.Caption = \"nová\" : e.Count = 2\n"
                                 "Set a += e.Sum(1, 1)\n"
                                 "Print(a) : Print(d.Caption) : Print(d.ClassName)\n"),
                  QStringLiteral("BasicScript")),
              (QStringList{"9", "nová", "TDemoItem"}));
    // What follows Set is an assignment.
    EXPECT_FALSE(compile(QStringLiteral("Dim a\nSet a\n"), QStringLiteral("BasicScript")));
    // Set followed by a name with no assignment fails to compile.
    EXPECT_EQ(script->ErrorMessage, QStringLiteral("Expression expected"));
}

TEST_F(Script, JScriptFunctionsDeclaredInsideStatementsBelongToTheEnclosingScope)
{
    // JScript function declarations inside if, else, while or another function's block are hoisted
    // to the enclosing function or program. early is called before its declaration (prints 11).
    // other lives in the else branch that never runs and still prints 3. step increments n once,
    // so n prints 1. inner, declared inside outer's if, is used by outer's return: 4 * 2 = 8.
    EXPECT_EQ(run(QStringLiteral("var n = 0;\n"
                                 "Print(early(1));\n"
                                 "if (n == 0) {\n"
                                 "  function early(x) { return x + 10; }\n"
                                 "} else function other(x) { return x; }\n"
                                 "while (n < 1) { function step() { n = n + 1; } step(); }\n"
                                 "function outer(x) { if (x > 0) { function inner(y) { return y * 2; } } return inner(x); }\n"
                                 "Print(early(2)); Print(other(3)); Print(n); Print(outer(4));\n"),
                  QStringLiteral("JScript")),
              (QStringList{"11", "12", "3", "1", "8"}));
    // A name declared twice is still an error, with the second one's place.
    EXPECT_FALSE(compile(QStringLiteral("if (1) { function f() { } } else { function f() { } }"),
                         QStringLiteral("JScript")));
    // Both branches declare f into the same enclosing scope, so the second declaration collides
    // with the first.
    EXPECT_EQ(script->ErrorMessage, QStringLiteral("Identifier redeclared: 'f'"));
    // The error position belongs to the second declaration.
    EXPECT_EQ(script->ErrorPosition, QStringLiteral("1:36"));
}

TEST_F(Script, SwitchConsumesItsBreakButPascalCaseDoesNot)
{
    // In C++Script a break inside a switch case leaves only the switch. The for loop goes on: it
    // prints 0, then "one" and 1 for i = 1, then 2.
    EXPECT_EQ(run(QStringLiteral("int i;\n{ for (i = 0; i < 3; i++) { switch (i) { case 1: { Print(\"one\"); break; } } "
                                 "Print(i); } }\n"),
                  QStringLiteral("C++Script")),
              (QStringList{"0", "one", "1", "2"}));
    // In PascalScript a break inside a case leaves the enclosing for loop, so only i = 0 is
    // printed.
    EXPECT_EQ(run(QStringLiteral("var i: Integer; begin for i := 0 to 2 do begin case i of 1: break; end; Print(i) "
                                 "end end.")),
              (QStringList{"0"}));
}

TEST_F(Script, AddressOfAProcedureIsItsName)
{
    // Printing the address of a procedure yields its name as text.
    EXPECT_EQ(run(QStringLiteral("procedure P; begin end;\nbegin Print(@P) end.")), (QStringList{"P"}));
}

TEST_F(Script, AnEmptyCaseBranchKeepsItsValuesFromTheElseBranch)
{
    // For i = 1 the empty branch matches and prints nothing; only i = 2 reaches else. If the empty
    // branch lost its value 1, i = 1 would fall into else and "else" would be printed twice.
    EXPECT_EQ(run(QStringLiteral("var i: Integer; begin for i := 1 to 2 do case i of 1: ; else Print('else') end end.")),
              (QStringList{"else"}));
}

TEST_F(Script, ForWithStepCountsInVariants)
{
    // A fractional step takes the loop variable through 1, 1.5 and 2; the end bound 2 is included.
    EXPECT_EQ(run(QStringLiteral("dim i\nfor i = 1 to 2 step 0.5\nPrint(i)\nnext\n"), QStringLiteral("BasicScript")),
              (QStringList{"1", "1.5", "2"}));
}

TEST_F(Script, ExecutableLinesAreTheLinesWhereStatementsBegin)
{
    // Lines: 1 declaration, 2 begin, 3 assignment, 4 blank, 5 Print, 6 end.
    ASSERT_TRUE(compile(QStringLiteral("var i: Integer;\nbegin\n  i := 1;\n\n  Print(i);\nend.")));
    EXPECT_TRUE(script->IsExecutableLine(3));
    EXPECT_TRUE(script->IsExecutableLine(5));
    EXPECT_FALSE(script->IsExecutableLine(4));
    EXPECT_FALSE(script->IsExecutableLine(1));
    // The optional second argument names a unit; an unknown unit gives false even for a line that
    // holds a statement.
    EXPECT_FALSE(script->IsExecutableLine(3, QStringLiteral("NoSuchUnit")));
}

// ---------------------------------------------------------------- registration

TEST_F(Script, EnumerationsAndSetsNumberTheirNames)
{
    // AddEnumSet numbers its names from 1: fsBold is 1 and fsItalic is 2.
    script->AddEnumSet(QStringLiteral("TFontStyles"), QStringLiteral("fsBold, fsItalic"));
    EXPECT_EQ(script->Find(QStringLiteral("fsBold"))->GetValue().toInteger(), 1);
    EXPECT_EQ(script->Find(QStringLiteral("fsItalic"))->GetValue().toInteger(), 2);
    // A separate script, so its enumeration names do not collide with TFontStyles registered in
    // the fixture's script.
    TzsScript other;
    // AddEnum numbers from 0, trims the spaces around commas, and its constants are looked up
    // without regard to case (FSBOLD finds fsBold) and are read-only.
    other.AddEnum(QStringLiteral("TFontStyle"), QStringLiteral("fsBold , fsItalic"));
    EXPECT_EQ(other.Find(QStringLiteral("FSBOLD"))->GetValue().toInteger(), 0);
    EXPECT_EQ(other.Find(QStringLiteral("fsItalic"))->GetValue().toInteger(), 1);
    EXPECT_TRUE(other.Find(QStringLiteral("fsItalic"))->ReadOnly);
}

// Both registrations are kept, so the count grows by 2, but a program resolves Answer to the later
// one and prints 2. The stamp 1 keeps both across the Clear that compile() performs.
TEST_F(Script, LaterRegistrationOfAFunctionHidesTheEarlierOne)
{
    const int before = script->GetCount();
    script->OwnerStamp = 1;
    // Builds a host callback that ignores its arguments and always returns v.
    auto answer = [](int v) {
        return [v](plat::TObject*, const plat::TClass*, const QString&, TzsMethodHelper*) { return Variant(v); };
    };
    script->AddMethod(QStringLiteral("function Answer: Integer"), answer(1));
    script->AddMethod(QStringLiteral("function Answer: Integer"), answer(2));
    script->OwnerStamp = 0;
    EXPECT_EQ(script->GetCount(), before + 2);
    EXPECT_EQ(run(QStringLiteral("begin Print(Answer) end.")), (QStringList{"2"}));
}

// With Parent set, adding a name that the parent already has (True, ExceptionMessage, Integer)
// adds nothing to the child. The count stays the same, and True still resolves to the Boolean
// constant rather than the Integer 5.
TEST_F(Script, AChildScriptDoesNotShadowItsParentsNames)
{
    TzsScript child;
    child.Parent = script.get();
    const int count = child.GetCount();
    child.AddConst(QStringLiteral("True"), QStringLiteral("Integer"), Variant(5));
    child.AddVariable(QStringLiteral("ExceptionMessage"), QStringLiteral("Integer"), Variant(1));
    child.AddType(QStringLiteral("Integer"), fvtString);
    EXPECT_EQ(child.GetCount(), count);
    EXPECT_EQ(child.Find(QStringLiteral("True"))->GetValue().toBoolean(), true);
}

// Module that registers ModuleConst = 7 into the script it is constructed for.
class StampedModule : public TzsRTTIModule {
public:
    explicit StampedModule(TzsScript* script) : TzsRTTIModule(script)
    {
        script->AddConst(QStringLiteral("ModuleConst"), QStringLiteral("Integer"), Variant(7));
    }
};

// Items that AddRTTI brought in from modules survive Clear, while the program's own constant
// "Mine" does not. RemoveRTTI then drops the module items too. s has no system registrations, so
// its count ends at 0.
TEST_F(Script, ClearKeepsModuleItemsAndRemoveRTTIDropsThem)
{
    zsAddRTTIModule(zsModuleClass<StampedModule>());
    TzsScript s;
    s.AddRTTI();
    // s already holds the module's items; removing the last registered module right away keeps it
    // from being added to scripts created later.
    zsRemoveRTTIModule(zsRTTIModules().back());
    s.AddConst(QStringLiteral("Mine"), QStringLiteral("Integer"), Variant(1));
    ASSERT_NE(s.Find(QStringLiteral("ModuleConst")), nullptr);
    s.Clear();
    EXPECT_NE(s.Find(QStringLiteral("ModuleConst")), nullptr);
    EXPECT_EQ(s.Find(QStringLiteral("Mine")), nullptr);
    s.RemoveRTTI();
    EXPECT_EQ(s.Find(QStringLiteral("ModuleConst")), nullptr);
    EXPECT_EQ(s.GetCount(), 0);
}

// OwnerStamp is any quintptr; the address of a local gives a value no other registration uses.
// ClearItems with that value removes Stamped, while IntToStr, registered in SetUp with stamp 1,
// stays.
TEST_F(Script, ClearItemsRemovesOnlyThatOwnersRegistrations)
{
    int stamp = 0;
    script->OwnerStamp = quintptr(&stamp);
    script->AddConst(QStringLiteral("Stamped"), QStringLiteral("Integer"), Variant(1));
    script->OwnerStamp = 0;
    script->ClearItems(quintptr(&stamp));
    EXPECT_EQ(script->Find(QStringLiteral("Stamped")), nullptr);
    EXPECT_NE(script->Find(QStringLiteral("IntToStr")), nullptr);
}

// ---------------------------------------------------------------- running

TEST_F(Script, CallFunctionPassesValuesAndCopiesVarParametersBack)
{
    ASSERT_TRUE(compile(QStringLiteral("function Add(a, b: Integer): Integer; begin Result := a + b end;\n"
                                       "procedure Twice(var x: Integer); begin x := x * 2 end;\n"
                                       "begin end.")));
    // Function names match without regard to case ("add" finds Add). Arguments go in as a variant
    // array, and the function's Result comes back.
    EXPECT_EQ(script->CallFunction(QStringLiteral("add"), plat::VarArrayOf({Variant(2), Variant(3)})).toInteger(), 5);
    Variant params = plat::VarArrayOf({Variant(21)});
    // CallFunctionVar writes var parameters back into the array: 21 comes back as 42. A procedure
    // returns null.
    EXPECT_TRUE(script->CallFunctionVar(QStringLiteral("Twice"), params).isNull());
    EXPECT_EQ(plat::VarArrayGet(params, {0}).toInteger(), 42);
    // An unknown name returns null rather than raising.
    EXPECT_TRUE(script->CallFunction(QStringLiteral("NoSuch"), Variant()).isNull());
    // A host-registered function such as IntToStr also yields null through CallFunction.
    EXPECT_TRUE(script->CallFunction(QStringLiteral("IntToStr"), Variant()).isNull());
}

TEST_F(Script, CallFunctionWithMoreValuesThanParametersRaises)
{
    ASSERT_TRUE(compile(QStringLiteral("function Add(a, b: Integer): Integer; begin Result := a + b end; begin end.")));
    // Three values for two parameters raise plat::Exception.
    EXPECT_THROW(script->CallFunction(QStringLiteral("Add"), plat::VarArrayOf({Variant(1), Variant(2), Variant(3)})),
                 plat::Exception);
    // Fewer values leave the other parameters as they were.
    EXPECT_EQ(script->CallFunction(QStringLiteral("Add"), plat::VarArrayOf({Variant(1), Variant(2)})).toInteger(), 3);
    // Only a is set to 10 here. b keeps 2 from the previous call, so the result is 10 + 2 = 12.
    EXPECT_EQ(script->CallFunction(QStringLiteral("Add"), plat::VarArrayOf({Variant(10)})).toInteger(), 12);
}

TEST_F(Script, RunFlagsDoNotSurviveIntoLaterRuns)
{
    // Stray uses break outside any loop, and the main block's break cuts off Print('cut').
    ASSERT_TRUE(compile(QStringLiteral("procedure Stray; begin Print('in'); break; end;\n"
                                       "procedure Loop; var i: Integer; begin for i := 1 to 3 do Print(i) end;\n"
                                       "begin Print('main'); break; Print('cut'); end.")));
    script->Execute();
    // After Execute the break flag is cleared.
    EXPECT_FALSE(script->BreakRequested);
    // The first Stray call's output is discarded; only whether a flag survives into the next calls
    // matters.
    script->CallFunction(QStringLiteral("Stray"), Variant());
    printed.clear();
    script->CallFunction(QStringLiteral("Stray"), Variant());
    script->CallFunction(QStringLiteral("Loop"), Variant());
    // Neither Stray's break nor an earlier one leaks: Stray prints again, and Loop's for runs all
    // three passes.
    EXPECT_EQ(printed, (QStringList{"in", "1", "2", "3"}));
}

TEST_F(Script, RuntimeErrorRecordsThePositionOfTheStatement)
{
    ASSERT_TRUE(compile(QStringLiteral("procedure P;\nbegin\n  RaiseException('x');\nend;\nbegin\n  Print(1);\n  P;\nend.")));
    EXPECT_THROW(script->Execute(), plat::Exception);
    EXPECT_EQ(script->ErrorPosition, QStringLiteral("7:3"));
    auto* p = dynamic_cast<TzsProcVariable*>(script->Find(QStringLiteral("P")));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->LocalProgram->ErrorPosition, QStringLiteral("3:3"));
    // After the exception unwinds, both the script's Running flag and the procedure's Executing
    // flag are false.
    EXPECT_FALSE(script->Running);
    EXPECT_FALSE(p->Executing);
}

TEST_F(Script, DeepRecursionRaisesInsteadOfOverflowingTheStack)
{
    // R recurses with no end.
    ASSERT_TRUE(compile(QStringLiteral("procedure R(n: Integer); begin R(n + 1) end; begin R(0) end.")));
    try {
        script->Execute();
        FAIL() << "no exception";
    } catch (const plat::Exception& e) {
        // The error is checked by class name, EStackOverflow.
        EXPECT_STREQ(e.className(), "EStackOverflow");
    }
    // The static call-depth counter returns to 0 after the unwind, so later runs start from an
    // empty depth.
    EXPECT_EQ(TzsScript::callDepth(), 0);
}

TEST_F(Script, TerminateStopsTheMainBlockAndTheRunningProcedure)
{
    script->OwnerStamp = 1;
    script->AddMethod(QStringLiteral("procedure Stop"),
                      [this](plat::TObject*, const plat::TClass*, const QString&, TzsMethodHelper*) {
                          // Terminate is called from inside a host procedure while P's loop is
                          // running.
                          script->Terminate();
                          return Variant();
                      });
    script->OwnerStamp = 0;
    const QStringList out = run(QStringLiteral("var n: Integer;\n"
                                               "procedure P; begin while True do begin n := n + 1; "
                                               "if n = 5 then Stop; end; Print('p after'); end;\n"
                                               "procedure Q; begin Print('q') end;\n"
                                               "begin P; Print('main after'); end."));
    // Stop runs when n reaches 5. Neither 'p after' nor 'main after' is printed, so Terminate ends
    // both the procedure and the main block that called it.
    EXPECT_TRUE(out.isEmpty()) << out.join(u',').toStdString();
    EXPECT_EQ(script->Find(QStringLiteral("n"))->GetValue().toInteger(), 5);
    // The terminate request is cleared once the run has ended.
    EXPECT_FALSE(script->TerminateRequested);
    // Procedures run again afterwards.
    printed.clear();
    // Q runs normally after the terminated run.
    script->CallFunction(QStringLiteral("Q"), Variant());
    EXPECT_EQ(printed, (QStringList{"q"}));
}

// A program that never ends is asked about now and then (OnBusy), and a
// host that terminates it there ends it, in every language.
TEST_F(Script, ANeverEndingLoopIsTerminatedFromItsBusyCall)
{
    // One infinite loop per language and loop form. The for loop runs to the largest 32-bit
    // integer, too long to finish within the test.
    const struct {
        const char* language;
        const char* source;
    } loops[] = {
        {"PascalScript", "begin while True do begin end; Print('after') end."},
        {"PascalScript", "begin repeat until False; end."},
        {"PascalScript", "var i: Integer; begin for i := 0 to 2147483647 do begin end; end."},
        {"C++Script", "{ for (; 1; ) { } }"},
        {"C++Script", "{ do { } while (1); }"},
        {"BasicScript", "Do\nLoop While True\n"},
        {"JScript", "while (true) { }"},
    };
    for (const auto& loop : loops) {
        SCOPED_TRACE(loop.source);
        // ErrorMessage is printed if a loop fails to compile in its language.
        ASSERT_TRUE(compile(QString::fromLatin1(loop.source), QString::fromLatin1(loop.language)))
            << script->ErrorMessage.toStdString();
        int calls = 0;
        // Replaced for each loop; calls is captured by reference and starts at 0 each time.
        script->OnBusy = [&](TzsScript*) {
            if (++calls == 3)
                script->Terminate();
        };
        printed.clear();
        script->Execute();
        // Exactly three busy calls: the loop stops right after the third call terminates it.
        EXPECT_EQ(calls, 3);
        // Print('after') in the first program never runs, so Terminate also skips what follows the
        // loop.
        EXPECT_TRUE(printed.isEmpty());
        EXPECT_FALSE(script->Running);
    }
}

// Recursion that catches every error would run for ages; one Terminate
// unwinds every level of it, and the procedure runs normally afterwards.
TEST_F(Script, TerminateUnwindsEveryLevelOfARecursion)
{
    // Each P(n) with n < 40 calls P(n + 1) twice, each call inside try...except. A full run would
    // take about 2^41 calls, so the test relies on Terminate passing through the except blocks
    // instead of being swallowed by them.
    ASSERT_TRUE(compile(QStringLiteral(
        "var calls: Integer;\n"
        "procedure P(n: Integer); begin calls := calls + 1; if n < 40 then begin "
        "try P(n + 1) except end; try P(n + 1) except end; end; end;\n"
        "begin P(0); Print('after'); end.")));
    // Terminates at the first busy call.
    script->OnBusy = [this](TzsScript*) { script->Terminate(); };
    printed.clear();
    script->Execute();
    EXPECT_TRUE(printed.isEmpty());
    // Every recursion level has unwound.
    EXPECT_EQ(TzsScript::callDepth(), 0);
    // Called from the host afterwards, the procedure runs to its end.
    script->OnBusy = nullptr;
    script->Find(QStringLiteral("calls"))->SetValue(0);
    // Trace: P(40) counts 1; P(39) = 1 + 2·1 = 3; P(38) = 1 + 2·3 = 7; P(37) = 1 + 2·7 = 15. So
    // the count shows the procedure ran fully.
    script->CallFunction(QStringLiteral("P"), plat::VarArrayOf({Variant(37)}));
    EXPECT_EQ(script->Find(QStringLiteral("calls"))->GetValue().toInteger(), 15);
}

// A short run does not bother its host.
TEST_F(Script, AShortRunIsNotBusy)
{
    // 1000 empty passes finish before OnBusy is ever called.
    ASSERT_TRUE(compile(QStringLiteral("var i: Integer; begin for i := 1 to 1000 do begin end; end.")));
    int calls = 0;
    script->OnBusy = [&](TzsScript*) { ++calls; };
    script->Execute();
    EXPECT_EQ(calls, 0);
}

TEST_F(Script, EvaluateReturnsValuesOrTheCompileError)
{
    ASSERT_TRUE(compile(QStringLiteral("var x: Integer; begin x := 6 end.")));
    script->Execute();
    // Evaluate sees the values left by Execute: x is 6, so x * 7 = 42.
    EXPECT_EQ(script->Evaluate(QStringLiteral("x * 7")).toInteger(), 42);
    EXPECT_FALSE(script->EvaluateFailed);
    // A syntax error does not throw. It sets EvaluateFailed and returns non-empty text in place of
    // a value.
    const Variant failed = script->Evaluate(QStringLiteral("x +"));
    EXPECT_TRUE(script->EvaluateFailed);
    EXPECT_FALSE(failed.toString().isEmpty());
    // A successful Evaluate clears EvaluateFailed again.
    EXPECT_EQ(script->Evaluate(QStringLiteral("'a' + IntToStr(x)")).toString(), QStringLiteral("a6"));
    EXPECT_FALSE(script->EvaluateFailed);
}

TEST_F(Script, EvaluateWorksInEveryLanguage)
{
    for (const char* language : {"PascalScript", "C++Script", "BasicScript", "JScript"}) {
        SCOPED_TRACE(language);
        // No program is compiled here; Evaluate parses with the current SyntaxType alone.
        script->SyntaxType = QString::fromLatin1(language);
        EXPECT_EQ(script->Evaluate(QStringLiteral("(1 + 2) * 4")).toInteger(), 12);
        EXPECT_FALSE(script->EvaluateFailed);
    }
}

TEST_F(Script, EvaluateWhileAProcedureIsStoppedSeesItsParameters)
{
    QStringList seen;
    script->OnRunLine = [&](TzsScript*, const QString&, const QString& pos) {
        if (pos.startsWith(QLatin1String("3:")))
            seen << plat::VarToStr(script->Evaluate(QStringLiteral("a * 10 + b")));
    };
    run(QStringLiteral("procedure P(a: Integer; b: Integer);\nbegin\n  Print(a);\nend;\nbegin\n  P(1, 2);\n  P(3, 4);\nend."));
    // Trace: P(1, 2) gives 1 * 10 + 2 = 12, and P(3, 4) gives 3 * 10 + 4 = 34.
    EXPECT_EQ(seen, (QStringList{"12", "34"}));
    // After the run ends, no program is reported as running.
    EXPECT_EQ(script->RunningProgram(), nullptr);
}

// A function that another script's function called while this script ran
// no main program (as a report runs the functions of its script from its
// expressions): a stop in its body sees its parameter and its local, in
// every language.
TEST_F(Script, EvaluateInAFunctionThatAnotherScriptCalledSeesItsParameterAndLocal)
{
    // One language's pair of programs. The stop line is the one that returns v * 2, after w := v +
    // 1 has run.
    struct Case {
        const char* language;
        const char* function; // Twice: its line 4 or 5 returns, w set
        const char* caller;   // Call, which calls Twice
        const char* stopAt;
    };
    const Case cases[] = {
        {"PascalScript",
         "function Twice(v: Integer): Integer;\nvar w: Integer;\nbegin\n  w := v + 1;\n  Result := v * 2;\nend;\n"
         "begin end.",
         "function Call: Variant; begin Result := Twice(21) end; begin end.", "5:"},
        {"C++Script", "int Twice(int v)\n{\n  int w;\n  w = v + 1;\n  return v * 2;\n}\n{}",
         "Variant Call() { return Twice(21); } {}", "5:"},
        {"BasicScript", "function Twice(v)\n  Dim w\n  w = v + 1\n  return v * 2\nend function\n",
         "function Call\r\nreturn Twice(21)\r\nend function", "4:"},
        {"JScript", "function Twice(v) {\n  var w;\n  w = v + 1;\n  return v * 2;\n}\n",
         "function Call() { return Twice(21); }", "4:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const QString language = QString::fromLatin1(c.language);
        ASSERT_TRUE(compile(QString::fromLatin1(c.function), language)) << script->ErrorMessage.toStdString();
        // The fixture script's main block is not run here; its function is reached only through
        // other's Call.
        script->IsMainProgram = false;
        TzsScript other(nullptr);
        // other's Parent is the fixture script, so other's code can call Twice.
        other.Parent = script.get();
        other.SyntaxType = language;
        other.Lines.SetText(QString::fromLatin1(c.caller));
        ASSERT_TRUE(other.Compile()) << other.ErrorMessage.toStdString();
        QStringList seen;
        script->OnRunLine = [&](TzsScript* Sender, const QString&, const QString& Pos) {
            // The first statement of the line (a return may be two).
            if (seen.isEmpty() && Sender->Parent == script.get() && Pos.startsWith(QLatin1String(c.stopAt)))
                for (const char* e : {"v", "w", "v * 100 + w"})
                    seen << plat::VarToStr(script->Evaluate(QString::fromLatin1(e)));
        };
        // Reading Call's value runs Call, which calls Twice(21).
        const Variant result = other.FindLocal(QStringLiteral("Call"))->GetValue();
        // The handler captures c and seen by reference, so it is removed before they go out of
        // scope at the end of this pass.
        script->OnRunLine = {};
        EXPECT_EQ(result.toInteger(), 42);
        // v is 21, w is 21 + 1 = 22, and 21 * 100 + 22 = 2122.
        EXPECT_EQ(seen, (QStringList{"21", "22", "2122"}));
        // Once it has returned, nothing of it is seen.
        EXPECT_TRUE(script->Evaluate(QStringLiteral("v")).isNull() || script->EvaluateFailed);
    }
}

// Stopped in a function, the bare name Result is the function's result so
// far, whoever called the function: the main block, the host, another
// script's function (as a report's expression calls it). In every language
// a function's Result is written by its name.
TEST_F(Script, EvaluateOfResultInAFunctionIsItsResultSoFar)
{
    struct Case {
        const char* language;
        const char* program; // Twice: line 4 writes Result the second time
        const char* caller;  // another script's Call, which calls Twice(5)
    };
    const Case cases[] = {
        {"PascalScript",
         "function Twice(v: Integer): Integer;\nbegin\n  Result := v * 2;\n  Result := Result + 1;\nend;\n"
         "begin\n  Twice(5);\nend.",
         "function Call: Variant; begin Result := Twice(5) end; begin end."},
        {"C++Script", "int Twice(int v)\n{\n  Result = v * 2;\n  Result = Result + 1;\n  return Result;\n}\n{\n  Twice(5);\n}",
         "Variant Call() { return Twice(5); } {}"},
        {"BasicScript",
         "function Twice(v)\n  Dim u\n  Result = v * 2\n  Result = Result + 1\n  return Result\nend function\nTwice(5)",
         "function Call\r\nreturn Twice(5)\r\nend function"},
        {"JScript", "function Twice(v) {\n  var u;\n  Result = v * 2;\n  Result = Result + 1;\n  return Result;\n}\nTwice(5);",
         "function Call() { return Twice(5); }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const QString language = QString::fromLatin1(c.language);
        ASSERT_TRUE(compile(QString::fromLatin1(c.program), language)) << script->ErrorMessage.toStdString();
        QStringList seen;
        script->OnRunLine = [&](TzsScript* Sender, const QString&, const QString& Pos) {
            if (Sender != script.get() && Pos.startsWith(QLatin1String("4:")))
                for (const char* e : {"Result", "Result * 100 + v"})
                    seen << plat::VarToStr(script->Evaluate(QString::fromLatin1(e)));
        };
        // The first stop comes from the main block's call Twice(5).
        script->Execute();
        ASSERT_TRUE(script->FindLocal(QStringLiteral("Twice")));
        // The second stop: the host calls Twice.
        script->CallFunction(QStringLiteral("Twice"), plat::VarArrayOf({Variant(5)}));
        script->IsMainProgram = false;
        TzsScript other(nullptr);
        other.Parent = script.get();
        other.SyntaxType = language;
        other.Lines.SetText(QString::fromLatin1(c.caller));
        ASSERT_TRUE(other.Compile()) << other.ErrorMessage.toStdString();
        // The third stop: other's Call calls Twice. Call's value is Twice's final Result, 10 + 1 =
        // 11.
        EXPECT_EQ(other.FindLocal(QStringLiteral("Call"))->GetValue().toInteger(), 11);
        script->OnRunLine = {};
        // Each of the three calls gives Result 10 and 10 * 100 + 5 = 1005.
        EXPECT_EQ(seen, (QStringList{"10", "1005", "10", "1005", "10", "1005"}));
        EXPECT_EQ(script->RunningProgram(), nullptr);
    }
}

TEST_F(Script, OnRunLineReportsEveryStatementWithItsScript)
{
    QStringList lines;
    // The main script reports its own statements, while statements inside P come from a different
    // sender.
    script->OnRunLine = [&](TzsScript* sender, const QString&, const QString& pos) {
        lines << (sender == script.get() ? QStringLiteral("main ") : QStringLiteral("proc ")) + pos;
    };
    run(QStringLiteral("procedure P;\nbegin\n  Print(1);\nend;\nbegin\n  P;\n  P\nend."));
    // One entry for each statement, reported before it runs: the two calls at 6:3 and 7:3, each
    // followed by P's Print at 3:3.
    EXPECT_EQ(lines, (QStringList{"main 6:3", "proc 3:3", "main 7:3", "proc 3:3"}));
}

// ---------------------------------------------------------------- objects and events

TEST_F(Script, AClassUsedAsAValueCarriesTheClassAndAnArgumentThrough)
{
    // Casting the number 5 to TDemoItem keeps the 5 as the value. ClassName works on an instance
    // and on the class itself.
    const QStringList out = run(QStringLiteral("var v: Variant; o: TDemoItem;\n"
                                               "begin v := TDemoItem(5); Print(v);\n"
                                               "o := TDemoItem.Create(nil); Print(o.ClassName); Print(TDemoItem.ClassName) end."));
    EXPECT_EQ(out, (QStringList{"5", "TDemoItem", "TDemoItem"}));
}

TEST_F(Script, ANumberThatIsNoObjectIsRefused)
{
    // Compiles, because v is a Variant; the bad object is found only at run time.
    ASSERT_TRUE(compile(QStringLiteral("var v: Variant; begin v := 12345; Print(TDemoItem(v).Caption) end.")));
    try {
        script->Execute();
        FAIL() << "no exception";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid object reference"));
    }
}

TEST_F(Script, MembersOfANilObjectAreRefusedButFreeingNilIsNot)
{
    // Each program reads, writes, calls, indexes or hooks an event on a TDemoItem variable that
    // was never assigned.
    const char* programs[] = {
        "var o: TDemoItem; begin Print(o.Caption) end.",
        "var o: TDemoItem; begin o.Caption := 'x' end.",
        "var o: TDemoItem; begin Print(o.Sum(1, 2)) end.",
        "var o: TDemoItem; begin o[1] := 'x' end.",
        "var o: TDemoItem; begin Print(o.Area) end.",
        "var o: TDemoItem; begin o.OnChange := 'x' end.",
    };
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        ASSERT_TRUE(compile(QString::fromLatin1(program)));
        // Each such access raises EAccessViolation.
        EXPECT_THROW(script->Execute(), plat::EAccessViolation);
    }
    // Free on the same unassigned variable raises nothing, and the program goes on.
    EXPECT_EQ(run(QStringLiteral("var o: TDemoItem; begin o.Free; Print('freed nothing') end.")),
              (QStringList{"freed nothing"}));
}

TEST_F(Script, EventBridgeUnhooksWhenTheScriptGoes)
{
    // Owned by `owner`, so the item outlives the script that is reset below.
    auto* item = new zstest::TDemoItem(&owner);
    addObject(QStringLiteral("Item"), item);
    // Assigning 'H' twice and then calling Change prints "handled" once.
    run(QStringLiteral("procedure H(Sender: TObject); begin Print('handled') end;\n"
                       "begin Item.OnChange := 'H'; Item.OnChange := 'H'; Item.Change end."));
    EXPECT_EQ(printed, (QStringList{"handled"}));
    ASSERT_TRUE(item->OnChange.IsAssigned());
    int bridges = 0;
    for (int i = 0; i < script->GetCount(); ++i)
        bridges += dynamic_cast<TzsCustomEvent*>(script->GetItem(i)) != nullptr;
    // The repeated assignment leaves exactly one TzsCustomEvent item in the script.
    EXPECT_EQ(bridges, 1);
    script.reset();
    // Destroying the script unassigns the host event.
    EXPECT_FALSE(item->OnChange.IsAssigned());
    item->OnChange(item); // calls nothing
}

TEST_F(Script, EventHandlerMustBeAProcedureWithTheEventsParameters)
{
    // A handler named by a string must be a script procedure; a variable is refused at run time.
    ASSERT_TRUE(compile(QStringLiteral("var NotAProc: Integer; begin Demo.OnChange := 'NotAProc' end.")));
    try {
        script->Execute();
        FAIL() << "no exception";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Event handler must be a procedure"));
    }
    // A procedure whose parameter count differs from the event's (OnChange passes one) is also
    // refused.
    ASSERT_TRUE(compile(QStringLiteral("procedure H; begin end; begin Demo.OnChange := 'H' end.")));
    try {
        script->Execute();
        FAIL() << "no exception";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Event handler 'H' must have 1 parameters"));
    }
}

TEST_F(Script, IndexedPropertyWriteReachesTheHostAsTheLastParameter)
{
    auto* item = new zstest::TDemoItem(&owner);
    addObject(QStringLiteral("Item"), item);
    // The indexed Values write and the default-property write both reach the host object's
    // containers.
    run(QStringLiteral("begin Item.Values['k'] := 3; Item[7] := 'seven' end."));
    EXPECT_EQ(item->Values.value(QStringLiteral("k")), 3);
    EXPECT_EQ(item->Items.value(7), QStringLiteral("seven"));
}

TEST_F(Script, PublishedBooleanReadsAsBoolean)
{
    auto* item = new zstest::TDemoItem(&owner);
    item->Enabled = true;
    addObject(QStringLiteral("Item"), item);
    ASSERT_TRUE(compile(QStringLiteral("begin end.")));
    // Read without executing any program; the published property comes back typed varBoolean, not
    // as a number.
    const Variant v = script->Evaluate(QStringLiteral("Item.Enabled"));
    EXPECT_EQ(v.type(), plat::varBoolean);
    EXPECT_TRUE(v.toBoolean());
}

TEST_F(Script, LateClassBindingBindsAMemberWhenTheStatementFirstRuns)
{
    // With late binding, c is declared TComponent, yet c.Caption is resolved on first execution
    // against the object c holds, which is Demo.
    script->LateClassBinding = true;
    const QStringList out = run(QStringLiteral("var c: TComponent;\n"
                                               "begin c := Demo; c.Caption := 'late'; Print(c.Caption); "
                                               "Print(Demo.Caption) end."));
    // The write went to Demo itself, so Demo.Caption also reads 'late'.
    EXPECT_EQ(out, (QStringList{"late", "late"}));
    script->LateClassBinding = false;
    // Without late binding, the same member is an undeclared identifier at compile time.
    EXPECT_FALSE(compile(QStringLiteral("var c: TComponent; begin c.Caption := 'x' end.")));
    EXPECT_EQ(script->ErrorMessage, QStringLiteral("Undeclared identifier: 'Caption'"));
}

TEST_F(Script, AVariantMemberIsBoundAtFirstExecutionAlsoInsideWith)
{
    // Members of a Variant are bound when first executed, also inside with; all writes land on
    // Demo.
    const QStringList out = run(QStringLiteral("var v: Variant;\n"
                                               "begin v := Demo; v.Count := 2; Print(v.Count);\n"
                                               "with v do begin Caption := 'w'; Print(Caption) end; Print(Demo.Caption) end."));
    EXPECT_EQ(out, (QStringList{"2", "w", "w"}));
}

TEST_F(Script, OwnedComponentsAreReachedByName)
{
    auto* form = new zstest::TDemoItem(&owner);
    // Inner's owner is form, so it is reached as a member named Inner of Form1.
    auto* inner = new zstest::TDemoItem(form);
    inner->SetName(QStringLiteral("Inner"));
    inner->Caption = QStringLiteral("inside");
    addObject(QStringLiteral("Form1"), form);
    EXPECT_EQ(run(QStringLiteral("begin Print(Form1.Inner.Caption) end.")), (QStringList{"inside"}));
}

TEST_F(Script, ConstructorAndDeleteInCppScript)
{
    // After delete, the second Print of o.Caption raises EAccessViolation. The first Print has
    // already printed "c".
    ASSERT_TRUE(compile(QStringLiteral("TDemoItem o;\n{ o = new TDemoItem(nil); o.Caption = \"c\"; Print(o.Caption); "
                                       "delete o; Print(o.Caption); }\n"),
                        QStringLiteral("C++Script")));
    printed.clear();
    EXPECT_THROW(script->Execute(), plat::EAccessViolation);
    EXPECT_EQ(printed, (QStringList{"c"}));
}

TEST_F(Script, UnitsJoinTheIncludingScript)
{
    // OnGetUnit hands back the unit's text by the name written in uses.
    script->OnGetUnit = [](const QString& unitName, QString& text) {
        if (unitName == QLatin1String("lib.pas"))
            text = QStringLiteral("procedure Hello; begin Print('from unit') end;\nbegin Print('unit init') end.");
    };
    // The unit's main block runs first, then the including program's block calls the unit's Hello.
    EXPECT_EQ(run(QStringLiteral("uses 'lib.pas';\nbegin Hello end.")), (QStringList{"unit init", "from unit"}));
}

TEST_F(Script, AUnitCanComeAsAnIntermediateProgramFromTheHost)
{
    // Every unit name gets an empty program from OnGetUnit.
    script->OnGetUnit = [](const QString&, QString& text) { text = QStringLiteral("begin end."); };
    // FromIL exists only in this intermediate XML program, so printing "il" shows that the IL text
    // was loaded for il.pas.
    script->OnGetILUnit = [](TzsScript*, const QString& unitName, QString& text) {
        if (unitName == QLatin1String("il.pas"))
            text = QStringLiteral(
                "<?xml version=\"1.0\"?><program><procedure pos=\"1:1\"><name text=\"FromIL\" pos=\"1:10\"/>"
                "<compoundstmt pos=\"1:12\"><callstmt pos=\"1:18\"><dsgn pos=\"1:18\"><node text=\"Print\" "
                "pos=\"1:23\"/><expr pos=\"1:24\" pos1=\"1:27\"><string text=\"'il'\" pos=\"1:27\"/></expr></dsgn>"
                "</callstmt></compoundstmt></procedure></program>");
    };
    EXPECT_EQ(run(QStringLiteral("uses 'il.pas';\nbegin FromIL end.")), (QStringList{"il"}));
}

TEST_F(Script, VariablesAskTheHostForTheirValue)
{
    script->OwnerStamp = 1;
    // Returning Null leaves the variable's stored value in force; any other value replaces it when
    // read.
    script->OnGetVarValue = [](const QString& name, TzsVarType, const Variant&) {
        return name == QLatin1String("Answer") ? Variant(42) : plat::Null();
    };
    script->AddVariable(QStringLiteral("Answer"), QStringLiteral("Integer"), Variant(1));
    script->AddVariable(QStringLiteral("Plain"), QStringLiteral("Integer"), Variant(7));
    script->OwnerStamp = 0;
    // Answer reads 42 from the host instead of its stored 1; Plain keeps its stored 7.
    EXPECT_EQ(run(QStringLiteral("begin Print(Answer); Print(Plain) end.")), (QStringList{"42", "7"}));
}

// ---------------------------------------------------------------- text indexing

TEST_F(Script, CharacterWritesOutsideTheTextAreRefused)
{
    // String indexes run from 1 to the length. Writing s[3] into 'ab' raises ERangeError.
    ASSERT_TRUE(compile(QStringLiteral("var s: String; begin s := 'ab'; s[3] := 'c' end.")));
    EXPECT_THROW(script->Execute(), plat::ERangeError);
    // Reading s[0] raises the same error.
    ASSERT_TRUE(compile(QStringLiteral("var s: String; c: Char; begin s := 'ab'; c := s[0] end.")));
    EXPECT_THROW(script->Execute(), plat::ERangeError);
}

TEST_F(Script, Int64VariablesTakeIntegersAndKeepTheirWidth)
{
    // Trace: 3000000000 * 2 + 1 = 6000000001, beyond 32 bits. i := 5 stores 5, and d := big then d
    // / 2 gives 2.5.
    const QStringList out = run(QStringLiteral("var big: Int64; d: Double; i: Integer; begin\n"
                                               "big := 3000000000; big := big * 2 + 1; Print(big);\n"
                                               "i := 5; big := i; Print(big); d := big; Print(d / 2) end."));
    EXPECT_EQ(out, (QStringList{"6000000001", "5", "2.5"}));
    // big keeps the Int64 variant type after all these assignments.
    EXPECT_EQ(script->Find(QStringLiteral("big"))->Value.type(), plat::varInt64);
    // A fractional value cannot be assigned to an Int64 variable; this is a compile error.
    EXPECT_FALSE(compile(QStringLiteral("var big: Int64; begin big := 1.5 end.")));
    EXPECT_EQ(script->ErrorMessage, QStringLiteral("Incompatible types: 'Int64', 'Extended'"));
}

TEST_F(Script, VariableKindsConvertWhatTheyStore)
{
    // Assigning the Variant 2.5 to an Integer stores 2. d := 1 makes d / 4 print 0.25, and v then
    // holds the text 'x'.
    const QStringList out =
        run(QStringLiteral("var i: Integer; d: Double; v: Variant; begin\n"
                           "v := 2.5; i := v; Print(i); d := 1; Print(d / 4); v := 'x'; Print(v) end."));
    EXPECT_EQ(out, (QStringList{"2", "0.25", "x"}));
    auto* i = script->Find(QStringLiteral("i"));
    // The Integer variable's stored value has integer variant type, not a double.
    EXPECT_EQ(i->Value.type(), plat::varInteger);
}

} // namespace
