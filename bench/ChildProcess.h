#pragma once
// Programs of the build run as processes of their own: the CPU that a child
// spends, user and system, from its start to its exit, as the operating
// system accounts it (all its threads together), its wall time and its peak
// memory.
//
// Linux carries a process's peak resident memory over fork and exec, so a
// child started straight from the benchmark (itself often a few hundred
// MiB) never reads below its parent's peak. The child is started through
// /usr/bin/time where it exists: that small process forks it and writes its
// own figures of the child, which start from nothing.

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <vector>

extern char** environ;

namespace benchchild {

// What one run of a program cost: its CPU seconds, its wall seconds and its
// peak resident memory in MiB; a negative CPU when it could not run or ended
// with another exit code.
struct ChildUsage {
    double cpuSeconds = -1;
    double peakRssMiB = 0;
    double wallSeconds = 0;
};

// One run of the program with its output thrown away.
inline ChildUsage runChild(const QString& program, const QStringList& args, int expectedExit = 0)
{
    static const QString timeProgram = QStringLiteral("/usr/bin/time");
    QTemporaryFile figures;
    const bool timed = QFileInfo(timeProgram).isExecutable() && figures.open();
    QStringList line;
    if (timed)
        line << timeProgram << QStringLiteral("-q") << QStringLiteral("-f") << QStringLiteral("%U %S %M")
             << QStringLiteral("-o") << figures.fileName();
    line << program << args;
    std::vector<QByteArray> storage;
    for (const QString& a : line)
        storage.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int started = posix_spawn(&pid, storage.front().constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return {};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != expectedExit)
        return {};
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    if (timed) {
        // The last line holds the figures; one before it may say the exit code.
        const QList<QByteArray> lines = figures.readAll().trimmed().split('\n');
        const QList<QByteArray> f = lines.isEmpty() ? QList<QByteArray>{} : lines.last().split(' ');
        if (f.size() != 3)
            return {};
        return {f[0].toDouble() + f[1].toDouble(), f[2].toDouble() / 1024.0, wall.count()}; // kB
    }
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), double(usage.ru_maxrss) / 1024.0, // kB on Linux
            wall.count()};
}

// CPU seconds of one run of the program with its output thrown away; a
// negative value when it could not run or ended with another exit code.
inline double childCpuSeconds(const QString& program, const QStringList& args, int expectedExit = 0)
{
    return runChild(program, args, expectedExit).cpuSeconds;
}

// The middle of the figures of repeated runs.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A file beside the benchmark program (the build's other programs, the
// shipped templates in "Ses").
inline QString besideThisProgram(const QString& name)
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2) + u'/' + name;
}

} // namespace benchchild
