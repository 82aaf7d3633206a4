#pragma once
// Files and folders: temporary files, the program's folder, path helpers.
//
// Paths read from files and templates may use '\' as the separator (they were
// written on Windows); every helper here accepts both '\' and
// '/' and the results use '/'.

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

class QFileDevice;
class QSaveFile;

namespace plat {

// A fresh, empty file with a unique name beginning with prefix, in folder or
// in TempFolder() when folder is empty. The file exists when this returns, so
// the name stays taken; names never repeat within the process. Raises
// EFCreateError when the folder is not writable.
QString GetTempFileName(const QString& prefix, const QString& folder = {});
// The system's temporary folder ($TMPDIR or /tmp), with a trailing '/'.
QString TempFolder();
// The folder of the running executable, with a trailing '/'.
QString ProgramFolder();

// The user's configuration folder of this program: "sorvamet/" in
// $XDG_CONFIG_HOME (~/.config when that is unset or relative), with a
// trailing '/'.
QString UserConfigFolder();
// A settings file that an installed program cannot keep beside itself lives
// in UserConfigFolder(). Until the user has one, the copy beside the program
// (in programFolder) is read, so that existing settings keep working.
QString SettingsFileToRead(const QString& name, const QString& programFolder);
// The user's copy, which every write goes to. When it does not exist yet,
// its folder is made and the copy beside the program, if any, is copied in
// first, so that writing one section keeps the others. A failure here shows
// as the ini file's own write error.
QString SettingsFileToWrite(const QString& name, const QString& programFolder);

// The path with every '\' turned into '/'.
QString nativePath(const QString& path);

QString ExtractFilePath(const QString& fileName);   // with the trailing '/'
QString ExtractFileDir(const QString& fileName);    // without it
QString ExtractFileName(const QString& fileName);
QString ExtractFileExt(const QString& fileName);    // with the dot; "" if none
QString ChangeFileExt(const QString& fileName, const QString& extension);
QString IncludeTrailingPathDelimiter(const QString& path);
QString ExcludeTrailingPathDelimiter(const QString& path);
QString ExpandFileName(const QString& fileName);    // absolute, "." and ".." resolved

bool FileExists(const QString& fileName);           // a file, not a folder
bool DirectoryExists(const QString& path);
bool ForceDirectories(const QString& path);
bool DeleteFile(const QString& fileName);
bool RenameFile(const QString& oldName, const QString& newName);

// Writes bytes over fileName atomically (temporary file + rename): a failed
// write leaves the old file as it was. Raises EFCreateError on failure.
void writeFileAtomic(const QString& fileName, const QByteArray& bytes);
// Writes all of size bytes; false when the file refuses, and its
// errorString says why (a part written short is followed by the rest, whose
// refusal gives the cause).
bool writeWhole(QFileDevice& file, const char* data, qint64 size);
// Puts a save file in place of the old file; the reason when that failed
// (the new content is then discarded), else empty. Qt's own commit closes
// the file without looking at its last flush, and so would put a file cut
// short by a full disk in place of the old one. The file is synced to the
// disk before the rename and its folder after it, so that a power cut
// leaves the old file or the whole new one. Every save of the program
// that replaces a file ends here.
// osError, when given, receives the system's error number of the failure.
QString commitSaveFile(QSaveFile& file, int* osError = nullptr);
// Reads a whole file; raises EFOpenError "Cannot open file \"%s\". %s".
QByteArray readFileBytes(const QString& fileName);
// Reads a regular file of at most maxBytes. Anything else (a folder, a
// device, a FIFO, a socket) and a larger file give nothing without being
// read: a FIFO would block and a device may never end. Raises EFOpenError
// "Cannot open file \"%s\". %s" when the file cannot be opened.
std::optional<QByteArray> readRegularFile(const QString& fileName, qint64 maxBytes);
// Hands the whole file's bytes to use without copying them when the file can
// be mapped into memory (read whole otherwise); the view lives only during
// the call. Raises as readFileBytes does.
void readFileView(const QString& fileName, const std::function<void(QByteArrayView)>& use);

// What a file held when the program last read or wrote it, so that a save
// can tell whether another program has changed the file since.
struct FileStamp {
    QString fileName; // absolute; empty when nothing is known
    qint64 size = -1;
    qint64 modifiedNs = -1;
    qint64 changedNs = -1;
    quint64 inode = 0;
    quint64 device = 0;
    size_t digest = 0; // of the content
};
// The stamp of bytes just read from or written to fileName, with the
// file's times as they are now.
FileStamp StampFile(const QString& fileName, QByteArrayView bytes);
// The stamp of the file as it lies now; nothing known when it cannot be read.
FileStamp StampFile(const QString& fileName);
// Whether fileName now holds other bytes than stamp recorded of it. Times
// alone do not count (a touch changes nothing). A file that is gone, a
// stamp of another file and an empty stamp count as unchanged: there is
// nothing of another program's to keep.
bool FileChangedSince(const QString& fileName, const FileStamp& stamp);

} // namespace plat
