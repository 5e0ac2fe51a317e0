#pragma once
// Moving and copying one file with progress, as the file commands need them (user-interface
// thread; the progress routine runs in the caller's thread between chunks).
//
// A move is rename(2); across file systems (EXDEV) it is a copy followed by the source's
// removal. A copy goes to a temporary file in the target's folder, keeps the source's mode and
// write time and is renamed over the target at the end, so a target is either the old file or
// the whole new one, never a part. Results are errno values: 0 on success, ECANCELED when the
// progress routine asked to stop (nothing was changed then).

#include <QString>

#include <cstdint>
#include <functional>

namespace platform {

// The size of the whole file and the bytes done so far; false stops the operation.
using FileProgress = std::function<bool(qint64 total, qint64 done)>;

// Whether a move may take the place of a file that is already at the target.
enum class TargetRule { Replace, KeepExisting };

// Renames or moves a file. With Replace an existing target is replaced; with KeepExisting a file
// at the target (also one that appeared a moment ago) is never touched and the move fails with
// EEXIST: the name is taken atomically (renameat2 RENAME_NOREPLACE, else a hard link and the
// removal of the old name, else a copy placed by a link; ENOTSUP where the file system can do
// none of these).
int MoveFileWithProgress(const QString &from, const QString &to, const FileProgress &progress,
                         TargetRule rule = TargetRule::Replace);
// Renames without ever replacing a file at the target (see KeepExisting); one file system only
// (EXDEV otherwise).
int RenameNoReplace(const QString &from, const QString &to);
// Gives a file a name that differs from its own only in letter case where the file system takes
// both for the same name: through a hidden name in its folder, never replacing a file, and back
// to its old name when the second step fails (EEXIST where the two names are two links of one
// file on a file system that tells case).
int RenameLetterCase(const QString &from, const QString &to);
// Copies a file; an existing target is replaced unless the owner may not write it (EACCES).
int CopyFileWithProgress(const QString &from, const QString &to, const FileProgress &progress);

// The steps where a fault can be put in (tests): the rename of a move, the start of a copy, and
// a move to the trash.
enum class FileStep { Rename, Copy, Trash };
// Called before each step; a nonzero errno makes the step fail with it. Empty: no faults.
using FileStepFault = std::function<int(FileStep step, const QString &from, const QString &to)>;
void SetFileStepFault(FileStepFault fault);
// The fault put in for a step (0: none).
int InjectedFileFault(FileStep step, const QString &from, const QString &to);

// Sets the permission bits (07777) of a path exactly.
bool SetFileMode(const QString &path, uint32_t mode);
// The folder the file system holding the path is mounted on ("/" at least).
QString MountPointOf(const QString &path);

} // namespace platform
