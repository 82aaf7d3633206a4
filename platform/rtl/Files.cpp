/*
 * Provides path helpers, temporary and settings file locations, atomic writes, bounded reads and
 * detection of outside changes to a file. Paths may use '\\' as a delimiter; nativePath turns it
 * into '/' before the file system sees the path. Writes go through QSaveFile and commitSaveFile,
 * which flush, sync, rename and sync the folder. Open and write failures become EFCreateError or
 * EFOpenError through RaiseFileError, and read failures become EReadError. StampFile records a
 * file's stat identity and a content hash, and FileChangedSince compares a later stat and, only
 * when needed, the hash.
 */
#include "Files.h"

#include "Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// Shared by every thread; a relaxed atomic is enough because only the uniqueness of each fetched
// value matters, not its order relative to other memory.
std::atomic<quint32> g_tempCounter{0};

bool isDelimiter(QChar c)
{
    // Both delimiters count here, so ExtractFileName and ExtractFileExt split backslash paths
    // without calling nativePath.
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Index of the last path delimiter, -1 if none.
qsizetype lastDelimiter(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isDelimiter(path.at(i)))
            return i;
    return -1;
}

QString withSlash(QString path)
{
    // An empty path stays empty rather than becoming "/", the root.
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

QString nativePath(const QString& path)
{
    QString result = path;
    // Only the delimiter changes; "a\\b\\" becomes "a/b/", with nothing else cleaned up.
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

QString TempFolder()
{
    QString folder = QString::fromLocal8Bit(qgetenv("TMPDIR"));
    // TMPDIR counts only when it names an existing folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStringLiteral("/tmp");
    return withSlash(folder);
}

QString GetTempFileName(const QString& prefix, const QString& folder)
{
    const QString dir = folder.isEmpty() ? TempFolder() : withSlash(nativePath(folder));
    const QString base = nativePath(prefix);
    const qint64 pid = ::getpid();
    int lastErrno = 0;
    // The counter makes names unique within the process and the pid across
    // processes; O_EXCL settles any remaining race and a taken name moves on.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const quint32 n = g_tempCounter.fetch_add(1, std::memory_order_relaxed);
        // Both numbers are written in base 36: pid 12345 and counter 0 with prefix "pre" give
        // "/tmp/pre9ix_0.tmp".
        const QString name = dir + base + QStringLiteral("%1_%2.tmp")
                                              .arg(pid, 0, 36)
                                              .arg(n, 0, 36);
        const QByteArray encoded = QFile::encodeName(name);
        // With 0600 only the owner can use the file; it is closed empty and left on disk for the
        // caller.
        int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        lastErrno = errno;
        // Only a name that is already taken is worth another try; any other error stops the loop
        // at once.
        if (lastErrno != EEXIST)
            break;
    }
    // The error names the folder and prefix, not a generated name; after 1000 taken names it
    // carries EEXIST.
    RaiseFileError(true, dir + base, lastErrno);
}

QString ProgramFolder()
{
    QString path;
    // applicationDirPath needs the application object, so before it exists the executable's link
    // in /proc is read instead.
    if (QCoreApplication::instance())
        path = QCoreApplication::applicationDirPath();
    if (path.isEmpty())
        path = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    return withSlash(path);
}

QString UserConfigFolder()
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    // The XDG rules ignore a relative value.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return withSlash(base) + QStringLiteral("sorvamet/");
}

QString SettingsFileToRead(const QString& name, const QString& programFolder)
{
    const QString user = UserConfigFolder() + name;
    // A user copy always wins; the file beside the program is used only when it exists as a
    // regular file, and otherwise the user path is returned even though nothing is there yet.
    if (QFileInfo::exists(user))
        return user;
    const QString beside = withSlash(programFolder) + name;
    return FileExists(beside) ? beside : user;
}

QString SettingsFileToWrite(const QString& name, const QString& programFolder)
{
    const QString folder = UserConfigFolder();
    const QString user = folder + name;
    if (QFileInfo::exists(user))
        return user;
    const QString beside = withSlash(programFolder) + name;
    // On the first write the file beside the program is copied into the user folder so its
    // settings carry over; if the folder, the source or the copy fails, the user path is returned
    // all the same.
    if (ForceDirectories(folder) && FileExists(beside) && QFile::copy(beside, user)) {
        // The copy keeps the settings, not the program folder's permissions.
        QFile::setPermissions(user, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return user;
}

QString ExtractFilePath(const QString& fileName)
{
    const QString path = nativePath(fileName);
    // "a\\b\\c.txt" gives "a/b/"; with no delimiter -1 + 1 gives left(0), an empty string.
    return path.left(lastDelimiter(path) + 1);
}

QString ExtractFileDir(const QString& fileName)
{
    const QString path = nativePath(fileName);
    qsizetype i = lastDelimiter(path);
    // A file at the root keeps "/" as its folder; "a/b" gives "a".
    if (i == 0)
        return QStringLiteral("/");
    return i < 0 ? QString() : path.left(i);
}

QString ExtractFileName(const QString& fileName)
{
    return fileName.mid(lastDelimiter(fileName) + 1);
}

QString ExtractFileExt(const QString& fileName)
{
    qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot before the last delimiter belongs to a folder, so "a.d/file" has no extension, while
    // "dir/.bashrc" has the extension ".bashrc".
    if (dot < 0 || dot < lastDelimiter(fileName))
        return {};
    return fileName.mid(dot);
}

QString ChangeFileExt(const QString& fileName, const QString& extension)
{
    const QString ext = ExtractFileExt(fileName);
    // "x.tar.gz" with ".bz2" gives "x.tar.bz2"; with no extension the new one is appended.
    return fileName.left(fileName.size() - ext.size()) + extension;
}

QString IncludeTrailingPathDelimiter(const QString& path)
{
    QString result = nativePath(path);
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

QString ExcludeTrailingPathDelimiter(const QString& path)
{
    QString result = nativePath(path);
    // Stopping at one character keeps "/" itself; "a//" becomes "a".
    while (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

QString ExpandFileName(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    const QString path = nativePath(fileName);
    // A relative name is resolved against the current folder at the time of the call.
    QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    QString clean = QDir::cleanPath(absolute);
    // cleanPath drops a trailing '/', which names a folder: keep it.
    if (path.endsWith(QLatin1Char('/')) && !clean.endsWith(QLatin1Char('/')))
        clean += QLatin1Char('/');
    return clean;
}

bool FileExists(const QString& fileName)
{
    QFileInfo info(nativePath(fileName));
    return info.exists() && !info.isDir();
}

bool DirectoryExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(nativePath(path)).isDir();
}

bool ForceDirectories(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QDir().mkpath(nativePath(path));
}

bool DeleteFile(const QString& fileName)
{
    const QString path = nativePath(fileName);
    // A folder is refused here rather than handed to QFile::remove.
    if (QFileInfo(path).isDir())
        return false;
    return QFile::remove(path);
}

bool RenameFile(const QString& oldName, const QString& newName)
{
    const QString target = nativePath(newName);
    // The platform refuses to rename over an existing file.
    if (QFileInfo::exists(target))
        return false;
    return QFile::rename(nativePath(oldName), target);
}

bool writeWhole(QFileDevice& file, const char* data, qint64 size)
{
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop resumes at the first byte not yet
        // taken; 0 or -1 stops it with false.
        const qint64 written = file.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

namespace {

// Makes a rename in folder survive a power cut. Some file systems cannot
// sync a folder; the file is in place by then, so a refusal is no failure.
void syncFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    // O_DIRECTORY makes the open fail for anything but a folder, and such a failure is silently
    // ignored.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    while (::fsync(fd) != 0 && errno == EINTR) {
    }
    ::close(fd);
}

int syncDescriptor(int fd)
{
    int result;
    do
        result = ::fsync(fd);
    while (result != 0 && errno == EINTR);
    // The error number is returned at once, before a later call can overwrite errno.
    return result == 0 ? 0 : errno;
}

} // namespace

QString commitSaveFile(QSaveFile& file, int* osError)
{
    const auto fail = [&](int error, const QString& reason) {
        if (osError)
            *osError = error;
        // After cancelWriting, commit does not replace the target.
        file.cancelWriting(); // the unfinished file goes with the object
        return reason;
    };
    // The second flush meets the refusal itself where the first wrote short.
    if (!file.flush() && !file.flush())
        return fail(errno, file.errorString());
    // The content is on the disk before the new name points at it: after a
    // power cut the folder holds the old file or the whole new one.
    if (const int error = syncDescriptor(file.handle()); error != 0)
        return fail(error, QString::fromLocal8Bit(std::strerror(error)));
    // A symbolic link is saved through: the rename happens beside its target.
    const QString target = QFileInfo(file.fileName()).canonicalFilePath();
    // canonicalFilePath is empty when the file does not exist yet, so the given name's folder is
    // used then.
    const QString folder = QFileInfo(target.isEmpty() ? file.fileName() : target).absolutePath();
    if (!file.commit()) {
        if (osError)
            *osError = errno;
        return file.errorString();
    }
    // The folder is synced only after the new name is in place.
    syncFolder(folder);
    return {};
}

void writeFileAtomic(const QString& fileName, const QByteArray& bytes)
{
    const QString path = nativePath(fileName);
    QSaveFile file(path);
    QString reason;
    int osError = 0;
    if (!file.open(QIODevice::WriteOnly) || !writeWhole(file, bytes.constData(), bytes.size())) {
        // errno is saved before errorString and cancelWriting run.
        osError = errno;
        reason = file.errorString();
        file.cancelWriting();
    } else {
        reason = commitSaveFile(file, &osError);
    }
    if (!reason.isEmpty())
        RaiseFileError(true, fileName, osError, reason);
}

namespace {

void openForReading(QFile& file, const QString& fileName)
{
    if (QFileInfo(file.fileName()).isDir())
        RaiseFileError(false, fileName, EISDIR);
    if (!file.open(QIODevice::ReadOnly)) {
        const int osError = errno;
        RaiseFileError(false, fileName, osError, file.errorString());
    }
}

QByteArray readAllOf(QFile& file)
{
    QByteArray bytes = file.readAll();
    // readAll returns what it got even after an error, so the error state decides.
    if (file.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Stream read error"));
    return bytes;
}

} // namespace

QByteArray readFileBytes(const QString& fileName)
{
    QFile file(nativePath(fileName));
    openForReading(file, fileName);
    return readAllOf(file);
}

std::optional<QByteArray> readRegularFile(const QString& fileName, qint64 maxBytes)
{
    const QByteArray path = QFile::encodeName(nativePath(fileName));
    // Not blocking, so that opening a FIFO returns at once; its kind is
    // then read from the open file itself, which no rename can change.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        RaiseFileError(false, fileName, errno);
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close{fd};
    struct stat st{};
    // A file that is not regular, such as a FIFO or a device, or one over the limit gives nullopt;
    // only a failed open raises.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes)
        return std::nullopt;
    // The file may grow while it is read: one byte more than allowed tells.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > maxBytes)
                return std::nullopt;
            // The buffer never exceeds maxBytes + 1; from 1 byte (a zero stat size) it grows to
            // 4098, then keeps doubling.
            bytes.resize(qsizetype(std::min<qint64>(maxBytes + 1, total * 2 + 4096)));
        }
        const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        // A read interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EReadError(QStringLiteral("Stream read error"));
        if (n == 0)
            break;
        total += n;
    }
    if (total > maxBytes)
        return std::nullopt;
    bytes.truncate(qsizetype(total));
    return bytes;
}

void readFileView(const QString& fileName, const std::function<void(QByteArrayView)>& use)
{
    QFile file(nativePath(fileName));
    openForReading(file, fileName);
    // Pipes and other sequential devices report no usable size, and an empty file maps nothing, so
    // both take the readAll path.
    const qint64 size = file.isSequential() ? 0 : file.size();
    if (size > 0) {
        // If the file cannot be mapped, it is read instead; the view is valid only during use, and
        // Unmap releases the mapping even when use throws.
        if (uchar* mapped = file.map(0, size)) {
            struct Unmap {
                QFile& file;
                uchar* mapped;
                ~Unmap() { file.unmap(mapped); }
            } unmap{file, mapped};
            use(QByteArrayView(reinterpret_cast<const char*>(mapped), size));
            return;
        }
    }
    const QByteArray bytes = readAllOf(file);
    use(QByteArrayView(bytes));
}

namespace {

// The explicit seed makes equal bytes always hash equal, whatever seed QHash containers use.
size_t contentDigest(QByteArrayView bytes) { return qHash(bytes, size_t(0x5eed)); }

// The file's identity and times; false when it cannot be looked at.
bool statFile(const QString& fileName, FileStamp& stamp)
{
    struct stat st{};
    // stat follows symbolic links; anything but a regular file counts as unusable.
    if (::stat(QFile::encodeName(nativePath(fileName)).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    constexpr qint64 kNs = 1000000000;
    stamp.size = qint64(st.st_size);
    // 1 second and 5 nanoseconds give 1000000005.
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * kNs + st.st_mtim.tv_nsec;
    // The change time moves on any write or metadata change and cannot be set back by the file's
    // writer, unlike the modification time.
    stamp.changedNs = qint64(st.st_ctim.tv_sec) * kNs + st.st_ctim.tv_nsec;
    // Inode and device tell a replaced file apart: a save that renames a new file into place gives
    // a new inode.
    stamp.inode = quint64(st.st_ino);
    stamp.device = quint64(st.st_dev);
    return true;
}

} // namespace

FileStamp StampFile(const QString& fileName, QByteArrayView bytes)
{
    FileStamp stamp;
    if (!statFile(fileName, stamp))
        return {};
    stamp.fileName = ExpandFileName(fileName);
    // This overload hashes the caller's bytes, not the file's current content.
    stamp.digest = contentDigest(bytes);
    return stamp;
}

FileStamp StampFile(const QString& fileName)
{
    try {
        FileStamp stamp;
        // Times first: a change while the file is read then shows later.
        if (!statFile(fileName, stamp))
            return {};
        readFileView(fileName, [&](QByteArrayView bytes) { stamp.digest = contentDigest(bytes); });
        stamp.fileName = ExpandFileName(fileName);
        return stamp;
    } catch (const Exception&) {
        // A read failure gives an empty stamp rather than an exception.
        return {};
    }
}

bool FileChangedSince(const QString& fileName, const FileStamp& stamp)
{
    // The expanded name must match, so a stamp of one file is never compared with another.
    if (stamp.fileName.isEmpty() || ExpandFileName(fileName) != stamp.fileName)
        return false;
    FileStamp now;
    if (!statFile(fileName, now))
        return false;
    // All stat fields equal counts as unchanged without reading the file.
    if (now.size == stamp.size && now.modifiedNs == stamp.modifiedNs && now.changedNs == stamp.changedNs &&
        now.inode == stamp.inode && now.device == stamp.device)
        return false;
    // A different size is a change without any hashing.
    if (now.size != stamp.size)
        return true;
    bool changed = false;
    try {
        // Same size but different times or inode: the hash decides, so a touch or an identical
        // rewrite counts as unchanged.
        readFileView(fileName, [&](QByteArrayView bytes) { changed = contentDigest(bytes) != stamp.digest; });
    } catch (const Exception&) {
        // What cannot be read here cannot be written either: the save says why.
        return false;
    }
    return changed;
}

} // namespace plat
