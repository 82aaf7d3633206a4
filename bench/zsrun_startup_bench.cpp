// Starting a script: an empty PascalScript program run by zsrun, a process
// of its own, against Lua 5.4 running an empty chunk (Debian's lua5.4,
// installed only for this comparison; without it the figure is left out).
// The time is the CPU the child process spends, user and system, from its
// start to its exit; the counters give the best run of each. zsrun started
// without arguments stops at its usage line: what is left is the cost of
// the process and the libraries it loads (Qt Core and the ICU, glib and
// compression libraries under it), the floor under any script's start.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <vector>

extern char** environ;

namespace {

// CPU seconds of one run of the program with its output thrown away; a
// negative value when it could not run or ended with another exit code.
double childCpuSeconds(const QString& program, const QStringList& args, int expectedExit = 0)
{
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> storage{path};
    for (const QString& a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, path.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != expectedExit)
        return -1;
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

QString besideThisProgram(const QString& name)
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2) + u'/' + name;
}

void BM_EmptyScriptStartup(benchmark::State& state)
{
    const QString zsrun = besideThisProgram(QStringLiteral("zsrun"));
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("empty.pas"));
    {
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the script");
            return;
        }
        f.write("begin\nend.\n");
    }
    const QString lua = QStandardPaths::findExecutable(QStringLiteral("lua5.4"));
    constexpr int kUsageExit = 2;
    double best = 1e9, luaBest = 1e9, processBest = 1e9;
    for (auto _ : state) {
        const double cpu = childCpuSeconds(zsrun, {QStringLiteral("PascalScript"), script});
        const double process = childCpuSeconds(zsrun, {}, kUsageExit);
        if (cpu < 0 || process < 0) {
            state.SkipWithError("zsrun did not run the empty script");
            return;
        }
        state.SetIterationTime(cpu);
        best = std::min(best, cpu);
        processBest = std::min(processBest, process);
        if (!lua.isEmpty())
            luaBest = std::min(luaBest, childCpuSeconds(lua, {QStringLiteral("-e"), QString()}));
    }
    state.counters["zsrun_cpu_ms"] = best * 1000;
    state.counters["zsrun_usage_cpu_ms"] = processBest * 1000;
    if (!lua.isEmpty() && luaBest >= 0 && luaBest < 1e9)
        state.counters["lua_cpu_ms"] = luaBest * 1000;
}
BENCHMARK(BM_EmptyScriptStartup)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
