#pragma once
// File status, folder reading and the few file services the lists need from the system.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>

class QSaveFile;

namespace platform {

// Times are file times: 100-nanosecond units since 1601-01-01 UTC (0 when unknown).
struct FileStatus {
    bool exists = false;    // the path (its links followed) names something
    bool isDir = false;     // a folder, links followed
    bool isRegular = false; // a regular file, links followed
    bool isLink = false;    // the entry itself is a symbolic link
    bool readOnly = false;  // the owner may not write it
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 writeTime = 0;
    qint64 creationTime = 0; // birth time where the file system keeps one, else the write time
    uint32_t mode = 0;
};

// File names are bytes to the system and text to the program. A name is only taken when its
// bytes decode to a text that encodes back to the very same bytes: any other name would reach
// the system as the name of another file (two bytes that are no UTF-8 come back as
// "\xef\xbf\xbd\xef\xbf\xbd"). The name in text form; false when the bytes do not survive.
bool DecodeFileName(QByteArrayView bytes, QString &name);
// The text names exactly one byte string: no NUL and nothing the encoding cannot hold.
bool IsFaithfulFileName(QStringView name);
// The bytes for a message: printable ASCII as it is, every other byte (and "\") escaped as
// "\xNN".
QString EscapedBytes(QByteArrayView bytes);

// The system opens no path longer than this (its PATH_MAX less the terminating zero), and no
// name part longer than kMaxNameBytes, counted in encoded bytes.
constexpr qsizetype kMaxPathBytes = 4095;
constexpr qsizetype kMaxNameBytes = 255;
// The encoded path and each of its name parts are within those limits.
bool FitsPathLimits(QStringView path);

// Status of a path with its links followed. A dangling link gives exists false and isLink true.
FileStatus GetFileStatus(const QString &path);

// Two paths name the same file: when both exist, the same device and inode (another spelling, a
// symbolic link or a hard link of it counts); otherwise the same clean spelling.
bool SameFile(const QString &a, const QString &b);

// Reads the entries of one folder ("." and ".." left out), each with its status.
class FolderReader {
public:
    explicit FolderReader(const QString &folder);
    ~FolderReader();
    FolderReader(const FolderReader &) = delete;
    FolderReader &operator=(const FolderReader &) = delete;

    bool IsOpen() const { return m_dir != nullptr; }
    // The next entry; false at the end (or when the folder could not be opened). Names whose
    // bytes do not survive decoding (DecodeFileName) are passed over and only counted.
    bool Next(QString &name, FileStatus &status);
    // How many names were passed over so far.
    int SkippedNames() const { return m_skipped; }

private:
    void *m_dir = nullptr;
    int m_skipped = 0;
};

// Sets or clears the read-only state (all write permission bits off; on again for the owner).
bool SetReadOnly(const QString &path, bool readOnly);
// A regular file that may be executed.
bool IsExecutableFile(const QString &path);
// Removes one file (not a folder).
bool RemoveFile(const QString &path);
// Creates one folder (its parent must exist).
bool MakeFolder(const QString &path);
// Ends a write through a temporary file: the data reaches the disk, the file is renamed over
// the target, and then the folder's entry too reaches the disk, so that a power cut after the
// save cannot bring the old file back. False when the write or the rename failed.
bool CommitSaveFile(QSaveFile &file);
// Writes the bytes to a temporary file beside the target and commits it as CommitSaveFile does:
// the target holds the old bytes or the new ones, never a part. False on any failure.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes);
// Flushes the entries of a folder (new names, renames) to the disk.
bool SyncFolder(const QString &folder);
// Moves a file or folder to the desktop's trash; on failure *error (when given) says why.
bool MoveToTrash(const QString &path, QString *error = nullptr);
// A folder of the desktop by the program's folder numbers (0 desktop, 5 documents, 13 music,
// 14 videos, 38 programs, 39 pictures, 40 home); empty when unknown or missing. No trailing "/".
QString StandardFolder(int id);

} // namespace platform
