#pragma once
// What a safe rewrite of a file needs from the system: the identity and owner of a file, byte
// copies that reach the disk, the user's extended attributes, and a rename over the original.
// Results are errno values where a cause is worth telling (0 on success).

#include <QString>

#include <cstdint>

namespace platform {

struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    quint64 links = 0;  // hard links naming the file
    uint32_t uid = 0;
    uint32_t gid = 0;
    uint32_t mode = 0;  // permission bits (07777)
    qint64 size = 0;
};

// The identity of a regular file, links followed; false when there is none.
bool GetFileIdentity(const QString &path, FileIdentity &identity);
// The effective user of this process.
uint32_t EffectiveUserId();

// Copies the file's bytes into a new file made next to pattern's folder, named pattern with
// "XXXXXX" replaced (mkstemp), mode 0600; the copy is flushed to the disk. The new path in
// *created (also when the copy failed half-way, so the caller removes it).
int CopyToNewFile(const QString &from, const QString &pattern, QString *created);
// Writes the bytes of from over the contents of the existing file to (same inode, its links and
// owner unchanged), truncates it to their length and flushes it to the disk.
int OverwriteFileContents(const QString &from, const QString &to);
// True when both files hold the same bytes.
bool SameFileContents(const QString &a, const QString &b);

// Flushes a file's data to the disk.
int SyncFileData(const QString &path);
// Sets the owner and group (chown; only root may give a file away).
int SetFileOwner(const QString &path, uint32_t uid, uint32_t gid);
// Copies every "user." extended attribute of from onto to; attributes the file system refuses
// are passed over. False when some attribute could not be copied.
bool CopyUserAttributes(const QString &from, const QString &to);
// rename(2): replaces to atomically.
int RenameReplacing(const QString &from, const QString &to);
// A folder in which this process may create files.
bool CanCreateIn(const QString &folder);

} // namespace platform
