// Starting a script: an empty PascalScript program run by zsrun, a process
// of its own, against Lua 5.4 running an empty chunk (Debian's lua5.4,
// installed only for this comparison; without it the figure is left out).
// The time is the CPU the child process spends, user and system, from its
// start to its exit; the counters give the best run of each. zsrun started
// without arguments stops at its usage line: what is left is the cost of
// the process and the libraries it loads (Qt Core and the ICU, glib and
// compression libraries under it), the floor under any script's start.

#include "ChildProcess.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using benchchild::besideThisProgram;
using benchchild::childCpuSeconds;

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
