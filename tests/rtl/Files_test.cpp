#include "Files.h"
#include "Exceptions.h"
#include "../TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace plat;

TEST(Files, TempFilesAreCreatedEmptyWithUniqueNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSet<QString> names;
    for (int i = 0; i < 200; ++i) {
        const QString name = GetTempFileName("zd", dir.path());
        EXPECT_TRUE(ExtractFileName(name).startsWith("zd"));
        EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(name).isFile());
        EXPECT_EQ(QFileInfo(name).size(), 0);
        names.insert(name);
        QFile::remove(name); // even a freed name is not handed out again
    }
    EXPECT_EQ(names.size(), 200);
}

TEST(Files, TempFilesDefaultToTheSystemTemporaryFolder)
{
    const QString name = GetTempFileName("sv");
    EXPECT_TRUE(name.startsWith(TempFolder()));
    EXPECT_TRUE(QFileInfo::exists(name));
    QFile::remove(name);
    EXPECT_TRUE(TempFolder().endsWith('/'));
}

TEST(Files, TempFileInMissingFolderRaisesCreateError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_THROW(GetTempFileName("x", dir.filePath("missing")), EFCreateError);
}

TEST(Files, ProgramFolderIsTheExecutablesFolder)
{
    const QString exe = QFile::symLinkTarget("/proc/self/exe");
    EXPECT_EQ(ProgramFolder(), QFileInfo(exe).absolutePath() + '/');
}

TEST(Files, PathHelpersAcceptBackslashes)
{
    struct Case { QString in; QString path; QString name; QString ext; QString changed; };
    const Case cases[] = {
        {"C:\\Data\\kody.xml", "C:/Data/", "kody.xml", ".xml", "C:\\Data\\kody.bak"},
        {"/home/u/sestavy/a.b.zd3", "/home/u/sestavy/", "a.b.zd3", ".zd3", "/home/u/sestavy/a.b.bak"},
        {"dir.d\\file", "dir.d/", "file", "", "dir.d\\file.bak"},
        {"noext", "", "noext", "", "noext.bak"},
        {"sub/", "sub/", "", "", "sub/.bak"},
        {"", "", "", "", ".bak"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.in), c.path) << c.in.toStdString();
        EXPECT_EQ(ExtractFileName(c.in), c.name) << c.in.toStdString();
        EXPECT_EQ(ExtractFileExt(c.in), c.ext) << c.in.toStdString();
        EXPECT_EQ(ChangeFileExt(c.in, ".bak"), c.changed) << c.in.toStdString();
    }
    EXPECT_EQ(ExtractFileDir("a\\b\\c.txt"), "a/b");
    EXPECT_EQ(ExtractFileDir("/c.txt"), "/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("a\\b"), "a/b/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("a/b/"), "a/b/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("a/b//"), "a/b");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
    EXPECT_EQ(nativePath("..\\Sestavy\\a.zd3"), "../Sestavy/a.zd3");
}

TEST(Files, ExpandFileNameResolvesDotsAgainstTheCurrentFolder)
{
    EXPECT_EQ(ExpandFileName("/a/b/../c/./d.txt"), "/a/c/d.txt");
    EXPECT_EQ(ExpandFileName("\\a\\b\\..\\x"), "/a/x");
    EXPECT_EQ(ExpandFileName("rel/f"), QDir::currentPath() + "/rel/f");
    EXPECT_EQ(ExpandFileName("/a/b/"), "/a/b/");
    EXPECT_EQ(ExpandFileName(""), "");
}

TEST(Files, ExistenceDeleteAndRename)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath("a.txt");
    const QString b = dir.filePath("b.txt");
    EXPECT_FALSE(FileExists(a));
    writeFileAtomic(a, "1");
    EXPECT_TRUE(FileExists(a));
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_TRUE(DirectoryExists(dir.path()));
    EXPECT_FALSE(DirectoryExists(a));
    writeFileAtomic(b, "2");
    EXPECT_FALSE(RenameFile(a, b)); // never over an existing file
    EXPECT_EQ(readFileBytes(b), "2");
    EXPECT_TRUE(DeleteFile(b));
    EXPECT_TRUE(RenameFile(QString(a).replace('/', '\\'), b));
    EXPECT_EQ(readFileBytes(b), "1");
    EXPECT_FALSE(DeleteFile(dir.path()));
    EXPECT_FALSE(DeleteFile(a));
    EXPECT_TRUE(ForceDirectories(dir.filePath("x/y/z")));
    EXPECT_TRUE(DirectoryExists(dir.filePath("x\\y\\z")));
}

TEST(Files, FailedAtomicWriteKeepsTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("keep.txt");
    writeFileAtomic(name, "old");
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_THROW(writeFileAtomic(name, "new"), EFCreateError);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readFileBytes(name), "old");
}

TEST(Files, FailedAtomicWriteKeepsTheOldFileEvenForRoot)
{
    // A name at the length limit leaves no room for the temporary file's
    // suffix, so the write fails after the old file exists.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QString(250, 'k'));
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    EXPECT_THROW(writeFileAtomic(name, "new"), EFCreateError);
    EXPECT_EQ(readFileBytes(name), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left
}

namespace {

// XDG_CONFIG_HOME for a scope, put back afterwards.
struct ConfigHome : ScopedEnv {
    explicit ConfigHome(const QByteArray& value) : ScopedEnv("XDG_CONFIG_HOME", value) {}
};

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(Files, TheUsersConfigFolderFollowsXdg)
{
    {
        ConfigHome home("/x/config");
        EXPECT_EQ(UserConfigFolder(), "/x/config/sorvamet/");
    }
    ConfigHome relative("relative/ignored");
    EXPECT_EQ(UserConfigFolder(), QDir::homePath() + "/.config/sorvamet/");
}

TEST(Files, SettingsAreReadBesideTheProgramUntilTheUserHasThemAndWrittenToTheUser)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ConfigHome home(dir.filePath("config").toLocal8Bit());
    const QString program = dir.filePath("program") + '/';
    const QString user = dir.filePath("config/sorvamet/S.ini");
    ASSERT_TRUE(QDir().mkpath(program));

    // Neither file: reads and writes go to the user's (a missing file reads as empty).
    EXPECT_EQ(SettingsFileToRead("S.ini", program), user);
    EXPECT_FALSE(QFile::exists(user));

    // Only the one beside the program: it is read ...
    QFile beside(program + "S.ini");
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.write("[A]\r\nK=1\r\n");
    beside.close();
    ASSERT_TRUE(beside.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_EQ(SettingsFileToRead("S.ini", program), program + "S.ini");
    // ... and the first write starts from a writable copy of it.
    EXPECT_EQ(SettingsFileToWrite("S.ini", program), user);
    EXPECT_EQ(bytesOf(user), "[A]\r\nK=1\r\n");
    EXPECT_TRUE(QFileInfo(user).permissions().testFlag(QFile::WriteOwner));
    EXPECT_EQ(SettingsFileToRead("S.ini", program), user);

    // From then on the user's file stays as it is.
    QFile mine(user);
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("[A]\r\nK=2\r\n");
    mine.close();
    EXPECT_EQ(SettingsFileToWrite("S.ini", program), user);
    EXPECT_EQ(bytesOf(user), "[A]\r\nK=2\r\n");
    EXPECT_EQ(bytesOf(program + "S.ini"), "[A]\r\nK=1\r\n");
}

TEST(Files, AFileViewHoldsTheWholeFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("view.txt");
    QByteArray big(200000, 'x');
    big[123456] = '\xC3';
    writeFileAtomic(name, big);
    QByteArray seen;
    readFileView(name, [&](QByteArrayView bytes) { seen = bytes.toByteArray(); });
    EXPECT_EQ(seen, big);
    const QString empty = dir.filePath("empty.txt");
    writeFileAtomic(empty, QByteArray());
    bool called = false;
    readFileView(empty, [&](QByteArrayView bytes) {
        called = true;
        EXPECT_TRUE(bytes.isEmpty());
    });
    EXPECT_TRUE(called);
    EXPECT_THROW(readFileView(dir.filePath("missing.txt"), [](QByteArrayView) {}), EFOpenError);
    EXPECT_THROW(readFileView(dir.path(), [](QByteArrayView) {}), EFOpenError);
}

// Only a regular file within the bound is read; the others give nothing at
// once. A FIFO without a writer would block an ordinary read for ever, and
// /dev/zero never ends.
TEST(Files, ARegularFileIsReadAndEveryOtherKindGivesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString small = dir.filePath("small.bin");
    const QString large = dir.filePath("large.bin");
    const QString fifo = dir.filePath("fifo");
    writeFileAtomic(small, "0123456789");
    writeFileAtomic(large, QByteArray(11, 'x'));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        QString file;
        std::optional<QByteArray> expected;
    };
    const Case cases[] = {
        {small, QByteArray("0123456789")},
        {QString(small).replace('/', '\\'), QByteArray("0123456789")},
        {large, std::nullopt},
        {fifo, std::nullopt},
        {QStringLiteral("/dev/zero"), std::nullopt},
        {QStringLiteral("/dev/null"), std::nullopt},
        {dir.path(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readRegularFile(c.file, 10), c.expected) << c.file.toStdString();
    EXPECT_THROW(readRegularFile(dir.filePath("missing"), 10), EFOpenError);
}

// A file smaller than Qt's buffer meets a full disk (here: the process may
// write only a few bytes into a file) only as it is closed, where Qt's own
// commit does not look; the old file stays, and the message says why.
TEST(Files, AtomicWriteOntoAFullDiskKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("data.xml");
    writeFileAtomic(name, "old");
    for (const qsizetype size : {qsizetype(1000), qsizetype(100000)}) {
        QString message;
        {
            const FileSizeLimit full(64);
            try {
                writeFileAtomic(name, QByteArray(size, 'n'));
            } catch (const EFCreateError& e) {
                message = e.message();
            }
        }
        EXPECT_EQ(message, QStringLiteral("Cannot create file \"%1\". File too large").arg(name)) << size;
        EXPECT_EQ(readFileBytes(name), "old") << size;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"data.xml"});
    }
}

namespace {

// Writes bytes in place (same file, same inode), as an editor may.
void overwriteInPlace(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Sets the file's modification time back or forth by seconds.
void shiftModified(const QString& name, int seconds)
{
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += seconds;
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(name).constData(), times, 0), 0);
}

} // namespace

// What another program may do to a file between this program's read and
// its save, and whether that counts as a change the save must ask about:
// only other bytes do; times, a new inode with the same bytes, a file that
// is gone and a stamp of something else do not.
TEST(Files, AFileCountsAsChangedOnlyWhenItHoldsOtherBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("data.xml");
    const QString other = dir.filePath("other.xml");
    const QByteArray content("<ROW kod=\"1\"/>");
    struct Case {
        const char* what;
        std::function<void()> change;
        bool changed;
        bool stampOfOther = false;
    };
    const Case cases[] = {
        {"left alone", [] {}, false},
        {"touched", [&] { shiftModified(name, 10); }, false},
        {"the same bytes written in place", [&] { overwriteInPlace(name, content); }, false},
        {"the same bytes put in place by a rename", [&] { writeFileAtomic(name, content); }, false},
        {"other bytes of the same size, the old time put back",
         [&] {
             struct stat st{};
             ::stat(QFile::encodeName(name).constData(), &st);
             overwriteInPlace(name, "<ROW kod=\"2\"/>");
             timespec times[2] = {st.st_atim, st.st_mtim};
             ::utimensat(AT_FDCWD, QFile::encodeName(name).constData(), times, 0);
         },
         true},
        {"a record added", [&] { writeFileAtomic(name, content + "<ROW kod=\"2\"/>"); }, true},
        {"emptied", [&] { overwriteInPlace(name, {}); }, true},
        {"deleted", [&] { QFile::remove(name); }, false},
        {"replaced by a folder", [&] { QFile::remove(name); QDir().mkdir(name); }, false},
        {"changed, but the stamp is another file's", [&] { overwriteInPlace(name, "x"); }, false, true},
    };
    for (const Case& c : cases) {
        QFile::remove(name);
        QDir().rmdir(name);
        writeFileAtomic(name, content);
        writeFileAtomic(other, content);
        const FileStamp stamp = StampFile(c.stampOfOther ? other : name, content);
        c.change();
        EXPECT_EQ(FileChangedSince(name, stamp), c.changed) << c.what;
    }
    // Nothing known: nothing to keep.
    EXPECT_FALSE(FileChangedSince(name, FileStamp{}));
}

// A stamp taken by reading the file is the stamp of the bytes it holds; a
// file that cannot be read gives none.
TEST(Files, AStampReadFromTheFileMatchesTheBytesWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("sablona.zd3");
    const QByteArray content(5000, 'z');
    writeFileAtomic(name, content);
    const FileStamp read = StampFile(name);
    const FileStamp written = StampFile(name, content);
    EXPECT_EQ(read.fileName, QFileInfo(name).absoluteFilePath());
    EXPECT_EQ(read.digest, written.digest);
    EXPECT_EQ(read.size, qint64(content.size()));
    overwriteInPlace(name, QByteArray(5000, 'y'));
    EXPECT_TRUE(FileChangedSince(name, read));
    // The same file named another way is the same file.
    EXPECT_TRUE(FileChangedSince(dir.path() + QStringLiteral("/./sablona.zd3"), read));
    EXPECT_TRUE(StampFile(dir.filePath("missing.zd3")).fileName.isEmpty());
}
