// The PascalScript programs of data/run, run through zsrun: each NAME.pas
// with its expected output and exit code in NAME.expected.

#include "CodePage.h"
#include "zs_iclassesrtti.h"
#include "zs_iformsrtti.h"
#include "zs_runfixture.h"
#include "zs_script.h"
#include "zs_sysfuncs.h"
#include "zs_test_util.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

QString runFolder()
{
    return QStringLiteral(SORVAMET_TEST_DATA "/run");
}

QString readAll(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

class ZsRunProgram : public ::testing::TestWithParam<QString> {};

TEST_P(ZsRunProgram, PrintsExpectedOutputAndExitCode)
{
    const QString base = runFolder() + u'/' + GetParam();
    const QString zsrun = QStringLiteral(SORVAMET_BIN_DIR "/zsrun");
    ASSERT_TRUE(QFile::exists(zsrun)) << "zsrun is built with the tests";
    QProcess p;
    p.start(zsrun, {QStringLiteral("PascalScript"), base + QStringLiteral(".pas")});
    ASSERT_TRUE(p.waitForFinished(-1));
    const QString actual = QString::fromUtf8(p.readAllStandardOutput()) +
                           QStringLiteral("[exit %1]\n").arg(p.exitCode());
    EXPECT_EQ(actual, readAll(base + QStringLiteral(".expected")));
}

std::vector<QString> programs()
{
    std::vector<QString> names;
    const QStringList files = QDir(runFolder()).entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
    for (const QString& f : files)
        names.push_back(f.chopped(4));
    return names;
}

INSTANTIATE_TEST_SUITE_P(Programs, ZsRunProgram, ::testing::ValuesIn(programs()),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

TEST(ZsRun, CompileErrorPrintsPositionAndMessage)
{
    QProcess p;
    p.start(QStringLiteral(SORVAMET_BIN_DIR "/zsrun"),
            {QStringLiteral("PascalScript"), runFolder() + QStringLiteral("/syntax.pas")});
    ASSERT_TRUE(p.waitForFinished(-1));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("6:3: ';' expected\n"));
}

// What zsrun did with a PascalScript program under a Qt platform.
struct RunResult {
    bool normalExit = false;
    int exitCode = -1;
    QString out, err;
};

// Variables of LD_DEBUG's and the like in extra.
RunResult runProgram(const QString& fileName, const QByteArray& program, const QString& platform,
                     const QProcessEnvironment& extra = {})
{
    RunResult r;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return r;
    file.write(program);
    file.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(extra);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(SORVAMET_BIN_DIR "/zsrun"), {QStringLiteral("PascalScript"), fileName});
    if (!p.waitForFinished(-1))
        return r;
    r.normalExit = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The window system starts with the first window a script makes: under a
// platform that cannot start, a script without windows runs to its end,
// and one that makes a form fails as it reaches for the window system.
TEST(ZsRun, StartsTheWindowSystemOnlyWhenAScriptMakesAWindow)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        const char* program;
        bool runs;
    } cases[] = {
        {"plain.pas", "var s: TStringList;\nbegin\n  s := TStringList.Create;\n  s.Add('ok');\n  Print(s[0]);\n  s.Free;\nend.\n", true},
        {"form.pas", "var f: TForm;\nbegin\n  f := TForm.Create(nil);\n  Print('made');\n  f.Free;\nend.\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = runProgram(dir.filePath(QString::fromLatin1(c.name)), c.program,
                                 QStringLiteral("no-such-platform"));
        if (c.runs) {
            EXPECT_TRUE(r.normalExit);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(r.out, QStringLiteral("ok\n"));
        } else {
            EXPECT_TRUE(!r.normalExit || r.exitCode != 0);
            EXPECT_FALSE(r.out.contains(QStringLiteral("made")));
        }
    }
}

// Whichever control a script makes first starts the window system for it.
TEST(ZsRun, EveryControlMadeFirstStartsTheWindowSystem)
{
    QTemporaryDir dir;
    // The controls of the runner's own units (the others come with the
    // report's).
    const char* const classes[] = {"TForm",        "TLabel",   "TEdit",     "TMemo",     "TButton",   "TCheckBox",
                                   "TRadioButton", "TListBox", "TComboBox", "TGroupBox", "TScrollBox"};
    for (const char* name : classes) {
        SCOPED_TRACE(name);
        const QString program =
            QStringLiteral("var c: TObject;\nbegin\n  c := %1.Create(nil);\n  Print('made');\n  c.Free;\nend.\n")
                .arg(QLatin1String(name));
        const RunResult r = runProgram(dir.filePath(QStringLiteral("%1.pas").arg(QLatin1String(name))), program.toUtf8(),
                                 QStringLiteral("offscreen"));
        EXPECT_TRUE(r.normalExit);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QStringLiteral("made\n"));
    }
}

// zsrun links none of the window system's libraries; a script that makes
// a form goes on in zsrun_windows, which loads them (the dynamic loader
// names each library it starts).
TEST(ZsRun, AScriptWithoutWindowsLoadsNoWindowLibraries)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        const char* program;
        bool windows;
    } cases[] = {
        {"plain.pas", "var s: TStringList;\nbegin\n  s := TStringList.Create;\n  s.Add('ok');\n  Print(s[0]);\n  s.Free;\nend.\n", false},
        {"form.pas", "var f: TForm;\nbegin\n  f := TForm.Create(nil);\n  Print('ok');\n  f.Free;\nend.\n", true},
    };
    QProcessEnvironment loaderNames;
    loaderNames.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = runProgram(dir.filePath(QString::fromLatin1(c.name)), c.program,
                                       QStringLiteral("offscreen"), loaderNames);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, QStringLiteral("ok\n"));
        const QString& loaded = r.err;
        EXPECT_TRUE(loaded.contains(QStringLiteral("libQt6Core.so")));
        for (const char* library : {"libQt6Gui.so", "libQt6Widgets.so", "libQt6PrintSupport.so", "libQt6DBus.so"})
            EXPECT_EQ(loaded.contains(QLatin1String(library)), c.windows) << library;
    }
}

// zsrun_windows compiles a script again with the dialogs, graphics and forms
// modules besides the others: the same program only while those modules
// give no name that the others have given already.
TEST(ZsRun, TheWindowModulesGiveNoNameTheOthersGive)
{
    // Folded name -> how many items of zsrun's script table have it.
    const auto names = [] {
        plat::TComponent owner(nullptr);
        auto script = std::make_unique<TzsScript>(nullptr);
        zstest::registerSystem(*script, [](const QString&) {});
        zsRegisterSysFunctions();
        script->AddRTTI();
        zstest::registerDemoClasses(*script, &owner);
        std::map<QString, int> count;
        for (int i = 0; i < script->GetCount(); ++i)
            if (!script->GetItemName(i).isEmpty())
                ++count[plat::foldCase(script->GetItemName(i))];
        return count;
    };
    zsStartIniRTTI();
    zsStartClassesRTTI();
    const std::map<QString, int> without = names();
    zsStartPlatformModules();
    const std::map<QString, int> with = names();
    zsEndPlatformModules();
    ASSERT_GT(with.size(), without.size());
    QStringList both;
    for (const auto& [name, n] : without)
        if (with.at(name) != n)
            both << name;
    EXPECT_TRUE(both.isEmpty()) << both.join(u' ').toStdString();
}

} // namespace
