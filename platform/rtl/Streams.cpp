/*
 * Byte streams over memory, POSIX file descriptors and QSaveFile temporary files share one base
 * class whose helpers build on the virtual Read, Write and Seek. ReadBuffer and WriteBuffer turn a
 * short transfer into EReadError or EWriteError, and CopyFrom, LoadFromStream and SaveToStream
 * move their data through them. Memory streams keep a QByteArray and a position that may lie past
 * the end, and a write there grows the array with zero bytes. TFileStream maps the platform's
 * access and share modes to open flags and flock locks. TSaveFileStream leaves the target
 * untouched until Commit.
 */
#include "Streams.h"

#include "Exceptions.h"
#include "Files.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <new>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// Chunk size for CopyFrom; its buffer is allocated once at the smaller of this and the count, so
// copying 10 bytes allocates 10, not 64 KiB.
constexpr qint64 kCopyBufferSize = 64 * 1024;
// QByteArray's limit, kept well below the address space.
constexpr qint64 kMaxMemoryStreamSize = qint64(1) << 40;

} // namespace

// ---------------------------------------------------------------- TStream

TStream::~TStream() = default;

qint64 TStream::Position()
{
    return Seek(0, soCurrent);
}

void TStream::SetPosition(qint64 position)
{
    Seek(position, soBeginning);
}

// Generic size: notes the position, seeks to the end to learn the size, then seeks back so the
// caller's position is unchanged.
qint64 TStream::Size()
{
    qint64 position = Seek(0, soCurrent);
    qint64 size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::SetSize(qint64)
{
    // Streams that cannot change their size ignore the request, as the platform's do.
}

void TStream::ReadBuffer(void* buffer, qint64 count)
{
    // A negative count fails outright and zero succeeds without calling Read; any shortfall, such
    // as reaching the end of a file, raises.
    if (count < 0 || (count != 0 && Read(buffer, count) != count))
        throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* buffer, qint64 count)
{
    if (count < 0 || (count != 0 && Write(buffer, count) != count))
        throw EWriteError(QStringLiteral("Stream write error"));
}

qint64 TStream::CopyFrom(TStream& source, qint64 count)
{
    // A count of 0 means the whole source, which is rewound first, so its previous position does
    // not matter.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    const qint64 total = count;
    QByteArray buffer(static_cast<qsizetype>(std::min(count, kCopyBufferSize)), Qt::Uninitialized);
    // Copies in chunks: 150000 bytes go as 65536, 65536 and 18928, each read and written whole or
    // raising.
    while (count > 0) {
        qint64 n = std::min(count, kCopyBufferSize);
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.constData(), n);
        count -= n;
    }
    return total;
}

QByteArray TStream::readAll()
{
    qint64 remaining = Size() - Position();
    if (remaining <= 0)
        return {};
    QByteArray bytes(static_cast<qsizetype>(remaining), Qt::Uninitialized);
    qint64 n = Read(bytes.data(), remaining);
    // Trims the array to what Read delivered, treating a negative result as nothing read.
    bytes.truncate(static_cast<qsizetype>(std::max<qint64>(n, 0)));
    return bytes;
}

void TStream::writeBytes(const QByteArray& bytes)
{
    WriteBuffer(bytes.constData(), bytes.size());
}

// ------------------------------------------------------ TCustomMemoryStream

qint64 TCustomMemoryStream::Read(void* buffer, qint64 count)
{
    // Reading at or past the end, which Seek allows, returns 0 rather than failing; size 10,
    // position 8, count 5 copies 2 bytes and leaves the position at 10.
    if (count <= 0 || m_position >= m_data.size())
        return 0;
    qint64 n = std::min<qint64>(count, m_data.size() - m_position);
    std::memcpy(buffer, m_data.constData() + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

qint64 TCustomMemoryStream::Seek(qint64 offset, TSeekOrigin origin)
{
    qint64 base = origin == soBeginning ? 0 : origin == soCurrent ? m_position : m_data.size();
    // The platform lets the position pass the end (a later write fills the
    // gap with zeros) but never go below zero.
    m_position = std::max<qint64>(0, base + offset);
    return m_position;
}

void TCustomMemoryStream::SaveToStream(TStream& stream)
{
    // Writes the whole content regardless of this stream's position, at the target's own position.
    stream.WriteBuffer(m_data.constData(), m_data.size());
}

void TCustomMemoryStream::SaveToFile(const QString& fileName)
{
    writeFileAtomic(fileName, m_data);
}

// ------------------------------------------------------------ TMemoryStream

// Grows the buffer, raising the platform's error instead of dying when the
// memory is not there.
void TMemoryStream::resizeData(qint64 size)
{
    // The cap is checked before QByteArray is asked for the memory, and a failed allocation is
    // reported the same way. New bytes are zero-filled, which is what makes the gap after a far
    // seek hold zeros.
    if (size > kMaxMemoryStreamSize)
        throw EOutOfMemory(QStringLiteral("Out of memory while expanding memory stream"));
    try {
        m_data.resize(static_cast<qsizetype>(size), '\0');
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(QStringLiteral("Out of memory while expanding memory stream"));
    }
}

qint64 TMemoryStream::Write(const void* buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    // Writing past the end grows the array first: with 4 bytes, position 10 and count 2, the array
    // becomes 12 bytes, bytes 4 to 9 zero.
    qint64 end = m_position + count;
    if (end > m_data.size())
        resizeData(end);
    std::memcpy(m_data.data() + m_position, buffer, static_cast<size_t>(count));
    m_position = end;
    return count;
}

void TMemoryStream::SetSize(qint64 size)
{
    // A negative size empties the stream; the position is pulled back to the new end when
    // shrinking and left alone when growing.
    size = std::max<qint64>(size, 0);
    resizeData(size);
    m_position = std::min(m_position, size);
}

void TMemoryStream::Clear()
{
    m_data.clear();
    m_position = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream)
{
    // Always reads the source from its start into a separate array that replaces the content only
    // after ReadBuffer succeeds, so a failed read keeps the old data and position.
    stream.SetPosition(0);
    qint64 size = stream.Size();
    QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
    stream.ReadBuffer(data.data(), size);
    m_data = std::move(data);
    m_position = 0;
}

void TMemoryStream::LoadFromFile(const QString& fileName)
{
    // Deny-write on a read-only open takes a shared flock, so other readers coexist but a writer's
    // exclusive lock conflicts.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TMemoryStream::setBytes(QByteArray data)
{
    m_data = std::move(data);
    m_position = 0;
}

// ------------------------------------------------------------ TStringStream

QByteArray TStringStream::ReadString(qint64 count)
{
    // Takes the smaller of count and what remains, never below zero: size 10, position 7, count 5
    // gives 3 bytes; a negative count or a position past the end gives an empty result.
    qint64 n = std::clamp<qint64>(m_data.size() - m_position, 0, std::max<qint64>(count, 0));
    QByteArray result = m_data.mid(static_cast<qsizetype>(m_position), static_cast<qsizetype>(n));
    m_position += n;
    return result;
}

void TStringStream::WriteString(const QByteArray& text)
{
    Write(text.constData(), text.size());
}

// -------------------------------------------------------------- TFileStream

TFileStream::TFileStream(const QString& fileName, quint16 mode)
    : m_fileName(fileName)
{
    const QByteArray path = QFile::encodeName(nativePath(fileName));
    // fmCreate sets every high bit, so it is tested by equality of the masked bits; it opens
    // read-write, truncates and takes no lock.
    const bool create = (mode & fmCreate) == fmCreate;
    int flags = O_CLOEXEC;
    int lockOp = 0;
    if (create) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else {
        // The low two bits select the access; the value 3, which no constant names, falls to
        // read-only.
        switch (mode & 3) {
        case fmOpenWrite: flags |= O_WRONLY; break;
        case fmOpenReadWrite: flags |= O_RDWR; break;
        default: flags |= O_RDONLY; break;
        }
        // Share modes become advisory locks: denying others' writes or all
        // access takes an exclusive or shared lock that a conflicting
        // TFileStream in any process of ours respects.
        switch (mode & 0xF0) {
        case fmShareExclusive: lockOp = LOCK_EX; break;
        case fmShareDenyWrite: lockOp = (mode & 3) == fmOpenRead ? LOCK_SH : LOCK_EX; break;
        case fmShareDenyRead: lockOp = LOCK_EX; break;
        // fmShareCompat and fmShareDenyNone take no lock.
        default: break;
        }
    }
    m_fd = ::open(path.constData(), flags, 0666);
    if (m_fd >= 0) {
        struct stat st;
        // Opening a directory for reading can succeed, so it is refused here and reported as
        // EISDIR like any other open failure.
        if (::fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(m_fd);
            m_fd = -1;
            errno = EISDIR;
        }
    }
    if (m_fd < 0)
        RaiseFileError(create, fileName, errno);
    // The lock is non-blocking: a conflicting holder fails the open at once, reported as EBUSY,
    // after the descriptor is closed. A lock failure always raises the open error, never the
    // create one.
    if (lockOp && ::flock(m_fd, lockOp | LOCK_NB) != 0) {
        const int osError = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(m_fd);
        m_fd = -1;
        RaiseFileError(false, fileName, osError);
    }
}

TFileStream::~TFileStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

qint64 TFileStream::Read(void* buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    qint64 done = 0;
    auto* p = static_cast<char*>(buffer);
    // read may move fewer bytes than asked, so it loops; interrupted calls are retried, and end of
    // file or an error stops with the partial count, which ReadBuffer turns into EReadError.
    while (done < count) {
        ssize_t n = ::read(m_fd, p + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

qint64 TFileStream::Write(const void* buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    qint64 done = 0;
    const auto* p = static_cast<const char*>(buffer);
    while (done < count) {
        ssize_t n = ::write(m_fd, p + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

qint64 TFileStream::Seek(qint64 offset, TSeekOrigin origin)
{
    int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    off_t result = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    return result;
}

void TFileStream::SetSize(qint64 size)
{
    qint64 position = Position();
    // A negative size truncates to zero, and a failure raises with the position unchanged; a
    // position beyond the new end is moved to it.
    if (::ftruncate(m_fd, static_cast<off_t>(std::max<qint64>(size, 0))) != 0)
        throw EWriteError(QStringLiteral("Stream write error"));
    if (position > size)
        Seek(size, soBeginning);
}

// ---------------------------------------------------------- TSaveFileStream

struct TSaveFileStream::Impl {
    QSaveFile file;
    explicit Impl(const QString& name) : file(name) {}
};

TSaveFileStream::TSaveFileStream(const QString& fileName)
    : d(std::make_unique<Impl>(nativePath(fileName))), m_fileName(fileName)
{
    if (!d->file.open(QIODevice::WriteOnly))
        raiseFailure();
}

TSaveFileStream::~TSaveFileStream()
{
    if (d->file.isOpen())
        d->file.cancelWriting();
}

[[noreturn]] void TSaveFileStream::raiseFailure(QString reason, int osError)
{
    // The error number and message are taken first, while they still describe the failure, then
    // the temporary file is cancelled, so one failed write or commit abandons the whole save.
    if (osError == 0)
        osError = errno;
    if (reason.isEmpty())
        reason = d->file.errorString();
    Cancel();
    RaiseFileError(true, m_fileName, osError, reason);
}

qint64 TSaveFileStream::Write(const void* buffer, qint64 count)
{
    // Once the file is closed by a failure or Cancel, writes move nothing, and the 0 makes
    // WriteBuffer raise.
    if (!d->file.isOpen() || count < 0)
        return 0;
    // A refusal that the device's buffer hides until later fails the commit.
    if (!writeWhole(d->file, static_cast<const char*>(buffer), count))
        raiseFailure();
    return count;
}

qint64 TSaveFileStream::Seek(qint64 offset, TSeekOrigin origin)
{
    qint64 target = offset;
    if (origin == soCurrent)
        target += d->file.pos();
    else if (origin == soEnd)
        target += d->file.size();
    // A failed seek reports the position the device stayed at instead of the target.
    if (target != d->file.pos() && !d->file.seek(target))
        return d->file.pos();
    return target;
}

qint64 TSaveFileStream::Size() { return d->file.size(); }

void TSaveFileStream::Commit()
{
    // Commit after a cancel or failure raises instead of replacing the target.
    if (!d->file.isOpen())
        raiseFailure();
    int osError = 0;
    // commitSaveFile signals success with an empty reason; otherwise its reason and error number
    // go into the raised error.
    if (const QString reason = commitSaveFile(d->file, &osError); !reason.isEmpty())
        raiseFailure(reason, osError);
}

void TSaveFileStream::Cancel()
{
    // The unfinished temporary file goes; the previous file stays.
    if (d->file.isOpen())
        d->file.cancelWriting();
}

} // namespace plat
