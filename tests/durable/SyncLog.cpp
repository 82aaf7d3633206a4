#include "SyncLog.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <stdio.h>
#include <mutex>

namespace synclog {
namespace {

std::atomic<bool> g_open{false};
std::mutex g_mutex;
std::vector<Call> g_calls;

QString cleanPath(const QString& path)
{
    // Relative names and "a/../b" are made absolute and cleaned, so noted paths compare equal to
    // the target SavedDurably computes.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The path behind a descriptor; a file made without a name (O_TMPFILE)
// reads "/folder/#123 (deleted)".
QString pathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    // readlink does not add a terminator, so only n bytes are used. On failure the path is empty,
    // and targets longer than 4095 bytes are cut.
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? QString::fromLocal8Bit(target, n) : QString();
}

QString pathAt(int dirfd, const char* name)
{
    const QString given = QFile::decodeName(name);
    // As in the *at calls, an absolute name ignores dirfd. A relative name is joined to the
    // directory descriptor's /proc path.
    if (given.startsWith(u'/') || dirfd == AT_FDCWD)
        return cleanPath(given);
    return cleanPath(pathOf(dirfd) + u'/' + given);
}

void note(Call::Kind kind, const QString& path)
{
    if (!g_open.load())
        return;
    const std::lock_guard lock(g_mutex);
    g_calls.push_back({kind, path});
}

template <class F>
F next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

Log::Log()
{
    {
        const std::lock_guard lock(g_mutex);
        g_calls.clear();
    }
    // The list is cleared before opening, so calls from an earlier log never count.
    g_open = true;
}

Log::~Log()
{
    g_open = false;
}

std::vector<Call> Log::Calls() const
{
    const std::lock_guard lock(g_mutex);
    return g_calls;
}

::testing::AssertionResult SavedDurably(const Log& log, const QString& fileName)
{
    const std::vector<Call> calls = log.Calls();
    const QString target = cleanPath(fileName);
    const QString folder = QFileInfo(target).path();
    const auto describe = [&calls] {
        QString text;
        for (const Call& c : calls)
            text += QStringLiteral("\n  %1 %2")
                        .arg(QLatin1String(c.kind == Call::Sync       ? "fsync"
                                           : c.kind == Call::DataSync ? "fdatasync"
                                           : c.kind == Call::Rename   ? "rename to"
                                                                      : "link to"),
                             c.path);
        return text.toStdString();
    };
    // The last rename or link onto the target is taken. For calls [fsync /d/f.tmp, rename /d/f,
    // fsync /d], placed is 1, index 0 syncs a file of /d, and index 2 syncs /d, so the check
    // succeeds.
    qsizetype placed = -1;
    for (qsizetype i = 0; i < qsizetype(calls.size()); ++i)
        if ((calls[i].kind == Call::Rename || calls[i].kind == Call::Link) && calls[i].path == target)
            placed = i;
    if (placed < 0)
        return ::testing::AssertionFailure() << target.toStdString() << " was never renamed into place:" << describe();
    bool contentSynced = false;
    for (qsizetype i = 0; i < placed; ++i) {
        const Call& c = calls[i];
        // The folder's own sync is left out here. An O_TMPFILE path such as "/d/#123 (deleted)"
        // still has /d as its folder, so it counts.
        if (c.kind == Call::Sync && c.path != folder && QFileInfo(c.path).path() == folder)
            contentSynced = true;
    }
    if (!contentSynced)
        return ::testing::AssertionFailure() << "no file of " << folder.toStdString()
                                             << " was synced before the rename:" << describe();
    for (qsizetype i = placed + 1; i < qsizetype(calls.size()); ++i)
        if (calls[i].kind == Call::Sync && calls[i].path == folder)
            return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the folder " << folder.toStdString()
                                         << " was not synced after the rename:" << describe();
}

} // namespace synclog

using namespace synclog;

// The C library declares the renames and links as not throwing (the syncs
// may be cancellation points), and so does each stand-in.
extern "C" {

int fsync(int fd)
{
    // The static local makes the lookup happen once, with thread-safe initialisation.
    static const auto real = next<int (*)(int)>("fsync");
    // Checking before pathOf skips the /proc lookup while no log is open.
    if (g_open.load())
        note(Call::Sync, pathOf(fd));
    return real(fd);
}

int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    if (g_open.load())
        note(Call::DataSync, pathOf(fd));
    return real(fd);
}

int rename(const char* from, const char* to) noexcept
{
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    // Only a successful rename is noted, under its destination name. The source name is not kept.
    const int result = real(from, to);
    if (result == 0 && g_open.load())
        note(Call::Rename, pathAt(AT_FDCWD, to));
    return result;
}

int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept
{
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    const int result = real(fromDir, from, toDir, to);
    if (result == 0 && g_open.load())
        note(Call::Rename, pathAt(toDir, to));
    return result;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept
{
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const int result = real(fromDir, from, toDir, to, flags);
    if (result == 0 && g_open.load())
        note(Call::Rename, pathAt(toDir, to));
    return result;
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept
{
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    const int result = real(fromDir, from, toDir, to, flags);
    if (result == 0 && g_open.load())
        note(Call::Link, pathAt(toDir, to));
    return result;
}

} // extern "C"
