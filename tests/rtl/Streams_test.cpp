/*
 * Tests the stream classes: position and size rules of TMemoryStream, the all-or-nothing
 * ReadBuffer and WriteBuffer, TFileStream open and share modes with their error messages,
 * CopyFrom, TStringStream, and TSaveFileStream, which replaces the target only when Commit is
 * called.
 */
#include "Streams.h"
#include "Exceptions.h"
#include "Files.h"
#include "../TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace plat;

TEST(Streams, MemoryStreamReadWriteSeekAndGrow)
{
    TMemoryStream s;
    s.writeBytes("hello");
    EXPECT_EQ(s.Position(), 5);
    EXPECT_EQ(s.Size(), 5);
    // Past the end: a write fills the gap with zeros.
    s.SetPosition(7);
    s.writeBytes("!");
    EXPECT_EQ(s.bytes(), QByteArray("hello\0\0!", 8));
    // With a size of 8, seeking 3 back from the end gives position 5.
    EXPECT_EQ(s.Seek(-3, soEnd), 5);
    // A seek that would go below zero stops at zero.
    EXPECT_EQ(s.Seek(-100, soCurrent), 0); // never below zero
    char buf[4] = {};
    EXPECT_EQ(s.Read(buf, 4), 4);
    EXPECT_EQ(QByteArray(buf, 4), "hell");
    // Shrinking below the position pulls the position back to the new end, so the next Read
    // returns 0.
    s.SetSize(2);
    EXPECT_EQ(s.Position(), 2);
    EXPECT_EQ(s.Read(buf, 4), 0);
    s.Clear();
    EXPECT_EQ(s.Size(), 0);
}

TEST(Streams, ReadBufferAndWriteBufferAreAllOrNothing)
{
    TMemoryStream s(QByteArray("abc"));
    char buf[8];
    try {
        // Asking for 4 bytes when 3 are left throws instead of returning a short read. EReadError
        // is checked to be an EStreamError.
        s.ReadBuffer(buf, 4);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.message(), "Stream read error");
        EXPECT_TRUE(e.inheritsFrom("EStreamError"));
    }
    s.SetPosition(0);
    s.ReadBuffer(buf, 3);
    // A zero-length ReadBuffer succeeds even at the end of the stream.
    s.ReadBuffer(buf, 0); // nothing to read is fine at the end

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("r.bin");
    QFile::remove(name);
    { TFileStream create(name, fmCreate); create.writeBytes("xyz"); }
    TFileStream readOnly(name, fmOpenRead);
    try {
        // The file is open for reading only, so the write throws EWriteError.
        readOnly.WriteBuffer("q", 1);
        FAIL() << "no error";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.message(), "Stream write error");
    }
}

TEST(Streams, FileStreamModesAndErrors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("data.bin");
    {
        TFileStream f(name, fmCreate);
        f.writeBytes("0123456789");
        EXPECT_EQ(f.Size(), 10);
        // Truncating to 4 also moves the position from 10 back to 4.
        f.SetSize(4);
        EXPECT_EQ(f.Position(), 4);
    }
    {
        // Opening for read and write keeps the content, and seeking to the end appends, giving
        // 0123 plus ab.
        TFileStream f(name, fmOpenReadWrite | fmShareDenyNone);
        f.Seek(0, soEnd);
        f.writeBytes("ab");
        f.SetPosition(0);
        EXPECT_EQ(f.readAll(), QByteArray("0123ab"));
    }
    {
        // fmCreate truncates an existing file.
        TFileStream f(name, fmCreate);
        EXPECT_EQ(f.Size(), 0);
    }
    // The parent folder does not exist, so both opening and creating fail.
    const QString missing = dir.filePath("no/such.bin");
    try {
        TFileStream f(missing, fmOpenRead);
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        // The message quotes the path and adds the system's reason.
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(missing));
    }
    try {
        TFileStream f(missing, fmCreate);
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(missing)));
    }
    // A folder is not a file.
    EXPECT_THROW(TFileStream(dir.path(), fmOpenRead), EFOpenError);
}

// A second open that allows others to write is refused while an exclusive open is held. An open
// with fmShareDenyNone asks for no lock and is expected to succeed.
TEST(Streams, ExclusiveShareModeShutsOutASecondOpener)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("locked.bin");
    { TFileStream f(name, fmCreate); }
    TFileStream first(name, fmOpenReadWrite | fmShareExclusive);
    EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareDenyWrite), EFOpenError);
    TFileStream reader(name, fmOpenRead | fmShareDenyNone); // asks for no lock
    SUCCEED();
}

TEST(Streams, BackslashPathsFromFilesOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString name = dir.filePath("w.bin");
    { TFileStream f(name, fmCreate); f.writeBytes("x"); }
    // Forward slashes are turned into backslashes, and the open must still find the same file.
    name.replace('/', '\\');
    TFileStream f(name, fmOpenRead);
    EXPECT_EQ(f.readAll(), QByteArray("x"));
}

TEST(Streams, CopyFromZeroCopiesTheWholeSource)
{
    TMemoryStream source(QByteArray(200000, 'q'));
    source.SetPosition(500);
    TMemoryStream target;
    // A count of 0 copies the whole source from its start, whatever its position, so all 200000
    // bytes are copied even though the position was 500.
    EXPECT_EQ(target.CopyFrom(source, 0), 200000);
    EXPECT_EQ(target.bytes(), source.bytes());
    source.SetPosition(199990);
    TMemoryStream part;
    // A nonzero count copies from the current position: 199990 plus 10 reaches the end, so asking
    // for one more byte throws.
    EXPECT_EQ(part.CopyFrom(source, 10), 10);
    EXPECT_THROW(part.CopyFrom(source, 1), EReadError);
}

TEST(Streams, StringStreamDataStringAndReadString)
{
    TStringStream s(QByteArray("abcdef"));
    // Reading two bytes leaves the position at 2, so WriteString overwrites cd in place and leaves
    // the position at 4.
    EXPECT_EQ(s.ReadString(2), "ab");
    s.WriteString("XY");
    EXPECT_EQ(s.DataString(), "abXYef");
    // A read longer than the rest returns what is left, and at the end it returns an empty string.
    EXPECT_EQ(s.ReadString(100), "ef");
    EXPECT_EQ(s.ReadString(1), "");
}

TEST(Streams, MemoryStreamFilesRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("m.bin");
    // The bytes include a zero and 0xFF to check that they survive the file round trip unchanged.
    TMemoryStream s(QByteArray("\x00\x01\xFF", 3));
    s.SaveToFile(name);
    TMemoryStream back;
    back.LoadFromFile(name);
    EXPECT_EQ(back.bytes(), s.bytes());
    // LoadFromFile leaves the position at the start.
    EXPECT_EQ(back.Position(), 0);
    // A failed load throws and leaves the earlier content in place.
    EXPECT_THROW(back.LoadFromFile(dir.filePath("missing")), EFOpenError);
    EXPECT_EQ(back.bytes(), s.bytes());
}

TEST(Streams, AnImpossibleMemoryStreamSizeRaisesOutOfMemory)
{
    TMemoryStream s(QByteArray("keep"));
    // The position is 2^42, so writing a single byte would mean growing the buffer to more than 4
    // TiB.
    s.SetPosition(qint64(1) << 42);
    try {
        s.writeBytes("x");
        FAIL() << "no error";
    } catch (const EOutOfMemory& e) {
        EXPECT_EQ(e.message(), "Out of memory while expanding memory stream");
    }
    EXPECT_THROW(s.SetSize(qint64(1) << 42), EOutOfMemory);
    // Neither failed growth changes the stored bytes.
    EXPECT_EQ(s.bytes(), QByteArray("keep"));
}

// The file takes the place of the old one only on Commit; a write the disk
// refuses (here: the process may write only a few bytes) names the file and
// the cause and leaves the old file and no temporary file.
TEST(Streams, SaveFileStreamReplacesTheFileOnlyWhenCommitted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("kept.txt");
    // The old content is in place before any save stream is opened.
    writeFileAtomic(name, "old");
    {
        // The stream is destroyed without Commit, so the write is dropped.
        TSaveFileStream stream(name);
        stream.WriteBuffer("new", 3);
        EXPECT_EQ(fileBytes(name), "old"); // abandoned: not committed
    }
    EXPECT_EQ(fileBytes(name), "old");
    QString message;
    {
        TSaveFileStream stream(name);
        const FileSizeLimit full(16);
        try {
            // The 64 KiB block is far above the 16-byte limit. The failure may come from
            // WriteBuffer or from Commit, and both sit inside the try.
            const QByteArray block(64 * 1024, 'n');
            stream.WriteBuffer(block.constData(), block.size());
            stream.Commit();
        } catch (const EFCreateError& e) {
            message = e.message();
        }
    }
    EXPECT_EQ(message, QStringLiteral("Cannot create file \"%1\". File too large").arg(name));
    EXPECT_EQ(fileBytes(name), "old");
    // The listing includes hidden files, so a temporary file left behind would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.txt"});
    {
        TSaveFileStream stream(name);
        stream.WriteBuffer("new", 3);
        // Only a committed stream replaces the file's content.
        stream.Commit();
    }
    EXPECT_EQ(fileBytes(name), "new");
}
