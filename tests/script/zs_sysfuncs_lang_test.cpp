// The same programs in the four languages print the same output: in a
// script with the system module, and through the zsrun driver.

#include "zs_sysfuncs_runner.h"
#include "zs_test_util.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Each language pairs the name that runProgram and zsrun take with the file extension of its
// sources in the data folder.
struct Language {
    const char* name;
    const char* extension;
};

// Every program in the data folder has one source per extension listed here, and each of the four
// sources must print the same text as the shared .expected file.
constexpr Language kLanguages[] = {
    {"PascalScript", "pas"},
    {"C++Script", "cpp"},
    {"BasicScript", "bas"},
    {"JScript", "js"},
};

// The folder path is fixed at compile time from SORVAMET_TEST_DATA.
QString langFolder()
{
    return QStringLiteral(SORVAMET_TEST_DATA "/lang");
}

// An unreadable file gives a marker text naming the file instead of failing, so a missing source
// or .expected shows up as an output mismatch that names the path.
QString readFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<cannot read %1>").arg(fileName);
    return QString::fromUtf8(f.readAll());
}

// Test names come from the .expected files, sorted by name, with the suffix cut off:
// "loops.expected" loses sizeof(".expected") - 1 = 9 characters and gives "loops". This runs when
// the suite is instantiated, before any test, and an empty folder gives no tests at all.
std::vector<QString> languagePrograms()
{
    std::vector<QString> names;
    const QStringList files =
        QDir(langFolder()).entryList({QStringLiteral("*.expected")}, QDir::Files, QDir::Name);
    for (const QString& f : files)
        names.push_back(f.chopped(int(sizeof(".expected") - 1)));
    return names;
}

class LanguagePrograms : public ::testing::TestWithParam<QString> {};

// The program runs in process under English format settings, so numbers and dates print the same
// on every machine.
TEST_P(LanguagePrograms, PrintTheSameInEveryLanguage)
{
    zstest::ScopedFormatSettings english(plat::TFormatSettings::english());
    const QString base = langFolder() + u'/' + GetParam();
    const QString expected = readFile(base + QStringLiteral(".expected"));
    for (const Language& l : kLanguages) {
        const QString source = readFile(base + u'.' + QLatin1String(l.extension));
        EXPECT_EQ(zstest::runProgram(QLatin1String(l.name), source), expected) << l.name;
    }
}

// zsrun runs each source in its own process, where the scoped format settings of this process have
// no effect.
TEST_P(LanguagePrograms, PrintTheSameThroughZsrun)
{
    const QString zsrun = QStringLiteral(SORVAMET_BIN_DIR "/zsrun");
    // A missing binary stops this test at once rather than failing one language after another.
    ASSERT_TRUE(QFile::exists(zsrun)) << "zsrun is built with the tests";
    const QString base = langFolder() + u'/' + GetParam();
    const QString expected = readFile(base + QStringLiteral(".expected"));
    for (const Language& l : kLanguages) {
        QProcess p;
        // zsrun takes the language name first, then the path of the source.
        p.start(zsrun, {QLatin1String(l.name), base + u'.' + QLatin1String(l.extension)});
        // A timeout of -1 waits without limit; only standard output is compared, and a zero exit
        // code is required as well.
        ASSERT_TRUE(p.waitForFinished(-1));
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), expected) << l.name;
        EXPECT_EQ(p.exitCode(), 0) << l.name;
    }
}

// Each base name becomes the test's name, so gtest accepts it only if it is made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lang, LanguagePrograms, ::testing::ValuesIn(languagePrograms()),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

// Programs that need the whole system module (data/lang-sys).
class LanguageLibraryPrograms : public ::testing::TestWithParam<QString> {};

TEST_P(LanguageLibraryPrograms, PrintTheSameInEveryLanguage)
{
    zstest::ScopedFormatSettings english(plat::TFormatSettings::english());
    // These programs live in a folder of their own, apart from those that langFolder lists.
    const QString base = QStringLiteral(SORVAMET_TEST_DATA "/lang-sys/") + GetParam();
    const QString expected = readFile(base + QStringLiteral(".expected"));
    for (const Language& l : kLanguages) {
        const QString source = readFile(base + u'.' + QLatin1String(l.extension));
        EXPECT_EQ(zstest::runProgram(QLatin1String(l.name), source), expected) << l.name;
    }
}

TEST_P(LanguageLibraryPrograms, PrintTheSameThroughZsrun)
{
    const QString zsrun = QStringLiteral(SORVAMET_BIN_DIR "/zsrun");
    ASSERT_TRUE(QFile::exists(zsrun)) << "zsrun is built with the tests";
    const QString base = QStringLiteral(SORVAMET_TEST_DATA "/lang-sys/") + GetParam();
    const QString expected = readFile(base + QStringLiteral(".expected"));
    for (const Language& l : kLanguages) {
        QProcess p;
        // The child gets the system environment with LC_ALL set to C.UTF-8, so every other
        // variable passes through unchanged.
        p.setProcessEnvironment([] {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
            return env;
        }());
        p.start(zsrun, {QLatin1String(l.name), base + u'.' + QLatin1String(l.extension)});
        ASSERT_TRUE(p.waitForFinished(-1));
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), expected) << l.name;
        EXPECT_EQ(p.exitCode(), 0) << l.name;
    }
}

// Only the program "library" runs from this folder.
INSTANTIATE_TEST_SUITE_P(LangSys, LanguageLibraryPrograms, ::testing::Values(QStringLiteral("library")),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

// Evaluate takes a single expression instead of a whole program. The Round and Trunc case traces
// as 2 + (-1) = 1, because Round(2.5) is 2 in this module.
TEST(LanguageEvaluate, GivesTheSameValueInEveryLanguage)
{
    struct Case {
        const char* expression;
        const char* expected;
    };
    // The expressions are written with single-quoted texts in Pascal form and are adapted for each
    // language below.
    const Case cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"IntToStr(6 * 7) + 'x'", "42x"},
        {"Length('abcd') - 1", "3"},
        {"Copy('abcdef', 2, 3)", "bcd"},
        {"Round(2.5) + Trunc(-1.7)", "1"},
        {"UpperCase('ab') + LowerCase('CD')", "ABcd"},
    };
    for (const Language& l : kLanguages) {
        QString output;
        plat::TComponent owner(nullptr);
        auto script = zstest::newSystemScript(QLatin1String(l.name), &owner, &output);
        for (const Case& c : cases) {
            QString expression = QString::fromLatin1(c.expression);
            // BasicScript, C++Script and JScript write texts in double quotes.
            if (QLatin1String(l.name) != QLatin1String("PascalScript"))
                expression.replace(u'\'', u'"');
            // One script serves all cases of a language, so a failure here can also come from a
            // state that an earlier expression left behind.
            const plat::Variant v = script->Evaluate(expression);
            EXPECT_FALSE(script->EvaluateFailed) << l.name << ": " << c.expression;
            EXPECT_EQ(plat::VarToStr(v), QString::fromLatin1(c.expected)) << l.name << ": " << c.expression;
        }
        // This checks the kind of the value, not only its text: 1 + 2 * 3 must stay an integer in
        // every language.
        const plat::Variant seven = script->Evaluate(QStringLiteral("1 + 2 * 3"));
        EXPECT_EQ(seven.type(), plat::varInteger) << l.name;
        EXPECT_EQ(seven.toInteger(), 7) << l.name;
    }
}

} // namespace
