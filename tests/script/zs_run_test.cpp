// The PascalScript programs of data/run, run through zsrun: each NAME.pas
// with its expected output and exit code in NAME.expected.

#include "zs_test_util.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    ASSERT_TRUE(p.waitForFinished(60000));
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
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("6:3: ';' expected\n"));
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
        QFile file(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.program);
        file.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(SORVAMET_BIN_DIR "/zsrun"), {QStringLiteral("PascalScript"), file.fileName()});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        if (c.runs) {
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 0);
            EXPECT_EQ(out, QStringLiteral("ok\n"));
        } else {
            EXPECT_TRUE(p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0);
            EXPECT_FALSE(out.contains(QStringLiteral("made")));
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
        QFile file(dir.filePath(QStringLiteral("%1.pas").arg(QLatin1String(name))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("var c: TObject;\nbegin\n  c := %1.Create(nil);\n  Print('made');\n  c.Free;\nend.\n")
                       .arg(QLatin1String(name))
                       .toUtf8());
        file.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(SORVAMET_BIN_DIR "/zsrun"), {QStringLiteral("PascalScript"), file.fileName()});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("made\n"));
    }
}

} // namespace
