// A value a script makes past 256 MB stops the statement that makes it:
// through an operator, a procedure's parameter, a host function's result or
// a var parameter it fills, in the language's own join operator. The
// message names the line of that statement (inside a procedure, the
// procedure's line); uncaught, the error leaves the script, whose next run
// works as before.

#include "zs_limits.h"
#include "zs_sysfuncs_runner.h"
#include "zs_test_util.h"

#include <gtest/gtest.h>

namespace {

QString tooLarge(int line)
{
    return QString::fromUtf8("Skript na řádku %1 vytváří hodnotu větší než 256 MB.").arg(line);
}

struct Case {
    const char* what;
    const char* language;
    const char* source;
    QString expected;
};

class ValueLimit : public ::testing::TestWithParam<Case> {};

TEST_P(ValueLimit, StopsTheStatementThatMakesTheValue)
{
    const Case& c = GetParam();
    EXPECT_EQ(zstest::runProgram(QString::fromLatin1(c.language), QString::fromUtf8(c.source)), c.expected) << c.what;
}

const Case kCases[] = {
    {"a procedure doubling its var parameter", "PascalScript",
     "procedure Grow(var s: String);\n"
     "begin\n"
     "  s := s + s;\n"
     "end;\n"
     "var s: String;\n"
     "begin\n"
     "  SetLength(s, 70000000);\n"
     "  Grow(s);\n"
     "  Print('not reached');\n"
     "end.\n",
     QStringLiteral("EOutOfMemory: ") + tooLarge(3) + u'\n'},
    {"BasicScript's join operator", "BasicScript",
     "Dim s\n"
     "s = \"\"\n"
     "SetLength(s, 70000000)\n"
     "s = s & s\n"
     "Print(\"not reached\")\n",
     QStringLiteral("EOutOfMemory: ") + tooLarge(4) + u'\n'},
    {"a host function's result", "PascalScript",
     "var s, t: String;\n"
     "begin\n"
     "  SetLength(s, 70000000);\n"
     "  try\n"
     "    t := Format('%s%s', [s, s]);\n"
     "  except\n"
     "    Print(ExceptionClassName + ': ' + ExceptionMessage);\n"
     "  end;\n"
     "  Print(Length(t));\n"
     "end.\n",
     QStringLiteral("EOutOfMemory: ") + tooLarge(5) + QStringLiteral("\n0\n")},
    {"a var parameter a host function fills", "JScript",
     "var s, t;\n"
     "s = \"\"; SetLength(s, 70000000); t = s;\n"
     "try {\n"
     "  Insert(s, t, 1);\n"
     "} except { Print(ExceptionMessage); }\n"
     "Print(Length(t));\n",
     tooLarge(4) + QStringLiteral("\n70000000\n")},
    {"an array given its length", "C++Script",
     "Variant a;\n"
     "{\n"
     "  a = VarArrayCreate([0, 9], varVariant);\n"
     "  SetLength(a, 100000000);\n"
     "}\n",
     QStringLiteral("EOutOfMemory: ") + tooLarge(4) + u'\n'},
    {"values up to the limit", "PascalScript",
     "var s: String; a: Variant;\n"
     "begin\n"
     "  SetLength(s, 64000000);\n"
     "  s := s + s;\n"
     "  a := VarArrayCreate([0, 99, 0, 9999], varVariant);\n"
     "  Print(Length(s));\n"
     "end.\n",
     QStringLiteral("128000000\n")},
};

INSTANTIATE_TEST_SUITE_P(Paths, ValueLimit, ::testing::ValuesIn(kCases));

// Bounds and counts at the ends of 32 bits, as each language gives them:
// the script is refused or stops with the platform's message, and no
// arithmetic on them overflows on the way.
class ExtremeBounds : public ::testing::TestWithParam<Case> {};

TEST_P(ExtremeBounds, AreRefusedWithTheirMessage)
{
    const Case& c = GetParam();
    EXPECT_EQ(zstest::runProgram(QString::fromLatin1(c.language), QString::fromUtf8(c.source)), c.expected) << c.what;
}

const Case kBoundCases[] = {
    {"a Pascal array of -2147483648 elements", "PascalScript",
     "var a: array[-2147483648] of Integer;\nbegin\nend.\n",
     QStringLiteral("compile error 1:25: Invalid array bounds 0..-2147483649\n")},
    {"a C++Script array of -2147483648 elements", "C++Script", "int a[-2147483648];\n{\n}\n",
     QStringLiteral("compile error 1:18: Invalid array bounds 0..-2147483649\n")},
    {"a BasicScript array of -2147483648 elements", "BasicScript", "dim a[-2147483648]\n",
     QStringLiteral("compile error 1:18: Invalid array bounds 0..-2147483649\n")},
    {"a JScript array of -2147483648 elements", "JScript", "var a[-2147483648];\n",
     QStringLiteral("compile error 1:18: Invalid array bounds 0..-2147483649\n")},
    {"an array given the length -2147483648 is empty", "JScript",
     "var a = VarArrayCreate([0, 9], varVariant);\nSetLength(a, -2147483648);\nPrint(Length(a));\n",
     QStringLiteral("0\n")},
    {"a host's sum past 32 bits", "PascalScript", "begin\n  Print(Demo.Sum(2147483647, 1));\nend.\n",
     QStringLiteral("EIntOverflow: Integer overflow\n")},
    {"a host's var parameter doubled past 32 bits", "BasicScript",
     "Dim n\nn = 2147483647\nDemo.Grow(n)\nPrint(n)\n", QStringLiteral("EIntOverflow: Integer overflow\n")},
};

INSTANTIATE_TEST_SUITE_P(Languages, ExtremeBounds, ::testing::ValuesIn(kBoundCases));

TEST(ValueLimitRun, AStoppedScriptSaysWhereAndRunsAgain)
{
    QString output;
    plat::TComponent owner(nullptr);
    auto script = zstest::newSystemScript(QStringLiteral("PascalScript"), &owner, &output);
    script->Lines.SetText(QStringLiteral("var s: String;\n"
                                         "begin\n"
                                         "  SetLength(s, 70000000);\n"
                                         "  Print(Length(s));\n"
                                         "  s := s + s + s;\n"
                                         "end.\n"));
    ASSERT_TRUE(script->Compile());
    // Run twice: the stop leaves nothing behind that changes the next run.
    for (int run = 0; run < 2; ++run) {
        try {
            script->Execute();
            ADD_FAILURE() << "the script went on";
        } catch (const zs::EValueTooLarge& e) {
            EXPECT_STREQ(e.className(), "EOutOfMemory");
            EXPECT_EQ(e.message(), tooLarge(5));
        }
        EXPECT_EQ(script->ErrorPosition.section(u':', 0, 0), QStringLiteral("5")) << run;
        EXPECT_FALSE(script->Running);
    }
    EXPECT_EQ(output, QStringLiteral("70000000\n70000000\n"));
    // Other scripts run as before.
    EXPECT_EQ(zstest::runProgram(QStringLiteral("PascalScript"), QStringLiteral("begin Print('dal'); end.")),
              QStringLiteral("dal\n"));
}

} // namespace
