/*
 * Moves, copies and renames single files with POSIX calls and reports each result as an errno
 * value. A move tries rename first and only when that reports EXDEV falls back on CopyData
 * followed by an unlink of the source. A copy always goes through CopyData, which fills a
 * temporary file in the target's folder and places it with PlaceFile. The routine held by Fault is
 * shared by every call: SetFileStepFault installs it, and InjectedFileFault consults it before a
 * move's rename and at the start of each copy.
 */
#include "platform/fileops.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {
namespace {

// Each read asks for up to this many bytes, and progress is reported after every read.
constexpr qsizetype kChunkBytes = 1 << 20;

// A function-local static built on first use; an installed routine stays in force until
// SetFileStepFault replaces it.
FileStepFault &Fault()
{
    static FileStepFault fault;
    return fault;
}


// "/a/b.txt" gives "/a", and "/a" gives "/" because its only slash sits at index 0.
QString FolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Closes a descriptor and removes the temporary file unless it was handed over.
struct TempFile {
    int fd = -1;
    QByteArray path;
    ~TempFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!path.isEmpty())
            ::unlink(path.constData());
    }
};

struct Source {
    int fd = -1;
    ~Source()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Loops because write may store fewer bytes than asked; on failure errno is left for the caller to
// return.
bool WriteAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Puts a finished temporary file in place: over the target, or with keepExisting only where
// no file is (never replacing one that appeared meanwhile).
int PlaceFile(const QByteArray &temp, const QByteArray &target, bool keepExisting)
{
    // RenameNoReplace refuses with EEXIST even for a file that took the name after CopyData's
    // earlier stat of the target.
    if (keepExisting)
        return RenameNoReplace(QFile::decodeName(temp), QFile::decodeName(target));
    return ::rename(temp.constData(), target.constData()) == 0 ? 0 : errno;
}

// The data, mode and times of from into a temporary file beside to, put in place at the end.
int CopyData(const QString &from, const QString &to, bool refuseReadOnlyTarget, bool keepExisting,
             const FileProgress &progress)
{
    if (const int fault = InjectedFileFault(FileStep::Copy, from, to))
        return fault;
    const QByteArray target = QFile::encodeName(to);
    Source src;
    src.fd = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (src.fd < 0)
        return errno;
    struct stat st {};
    if (::fstat(src.fd, &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EISDIR;
    struct stat old {};
    if (::stat(target.constData(), &old) == 0) {
        if (old.st_dev == st.st_dev && old.st_ino == st.st_ino)
            return EINVAL;  // the target is the source under another name
        if (refuseReadOnlyTarget && (old.st_mode & S_IWUSR) == 0)
            return EACCES;
        if (keepExisting)
            return EEXIST;
    }
    TempFile temp;
    // Placing the temporary in the target's folder keeps the final rename on one file system: for
    // "/d/a.txt" the pattern is "/d/.a.txt.XXXXXX". mkostemp fills in the X characters in place,
    // so the path is stored only afterwards.
    QByteArray pattern = QFile::encodeName(FolderOf(to)) + "/." + QFile::encodeName(QFileInfo(to).fileName()) + ".XXXXXX";
    temp.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (temp.fd < 0)
        return errno;
    temp.path = pattern;
    const qint64 total = st.st_size;
    qint64 done = 0;
    // The first call, with done 0, lets the caller stop before any byte is copied; TempFile then
    // removes the empty temporary.
    if (progress && !progress(total, 0))
        return ECANCELED;
    std::vector<char> buffer(kChunkBytes);
    for (;;) {
        const ssize_t n = ::read(src.fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        if (!WriteAll(temp.fd, buffer.data(), n))
            return errno;
        done += n;
        if (progress && !progress(total, done))
            return ECANCELED;
    }
    // Mode and times are set after the last write, since a later write would move the write time
    // again; 07777 drops the file-type bits.
    if (::fchmod(temp.fd, st.st_mode & 07777) != 0)
        return errno;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // The data reaches the disk before the file takes the target's name.
    if (::futimens(temp.fd, times) != 0 || ::fsync(temp.fd) != 0)
        return errno;
    // The descriptor is taken out of temp before close so the destructor cannot close it twice,
    // while the path stays set so that a failing close still unlinks the temporary.
    const int fd = temp.fd;
    temp.fd = -1;
    if (::close(fd) != 0)
        return errno;
    if (const int placed = PlaceFile(temp.path, target, keepExisting))
        return placed;
    // Clearing the path hands the file over: the name now belongs to the target and must not be
    // unlinked.
    temp.path.clear();
    return 0;
}

} // namespace

void SetFileStepFault(FileStepFault fault)
{
    Fault() = std::move(fault);
}

int InjectedFileFault(FileStep step, const QString &from, const QString &to)
{
    return Fault() ? Fault()(step, from, to) : 0;
}

int RenameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
        return error;
    // The file system does not take the flag: a new link never replaces a file either. A folder
    // cannot be linked, and a file system without links gets a clear refusal.
    struct stat st {};
    if (::lstat(source.constData(), &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return ENOTSUP;
    if (::link(source.constData(), target.constData()) != 0)
        return errno == EPERM || errno == EOPNOTSUPP ? ENOTSUP : errno;
    if (::unlink(source.constData()) != 0) {
        const int unlinkError = errno;
        ::unlink(target.constData());  // the file keeps its old name alone
        return unlinkError;
    }
    return 0;
}

int RenameLetterCase(const QString &from, const QString &to)
{
    const QString hidden = FolderOf(from) + QStringLiteral("/.tavio-rename-%1-").arg(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString temporary = hidden + QString::number(attempt);
        // EEXIST means the hidden name is taken, so the next number is tried; once all 100 names
        // are taken the result is EEXIST.
        const int error = RenameNoReplace(from, temporary);
        if (error == EEXIST)
            continue;
        if (error != 0)
            return error;
        // If the second step fails, the file goes back to from and the second step's errno is
        // returned whatever the way back gives.
        if (const int second = RenameNoReplace(temporary, to)) {
            RenameNoReplace(temporary, from);
            return second;
        }
        return 0;
    }
    return EEXIST;
}

int MoveFileWithProgress(const QString &from, const QString &to, const FileProgress &progress, TargetRule rule)
{
    const QByteArray source = QFile::encodeName(from);
    const bool keepExisting = rule == TargetRule::KeepExisting;
    // An injected errno takes the place of the rename's result, so an injected EXDEV drives the
    // copy path.
    int error = InjectedFileFault(FileStep::Rename, from, to);
    if (error == 0) {
        error = keepExisting ? RenameNoReplace(from, to)
                             : (::rename(source.constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno);
        if (error == 0) {
            // A rename copies no bytes, so progress gets a single call with total and done both 0,
            // and its answer is ignored.
            if (progress)
                progress(0, 0);
            return 0;
        }
    }
    if (error != EXDEV)
        return error;
    if (const int copied = CopyData(from, to, false, keepExisting, progress))
        return copied;
    // The source is removed only after the copy is in place; if the unlink fails, its errno is
    // returned and both files remain.
    return ::unlink(source.constData()) == 0 ? 0 : errno;
}

int CopyFileWithProgress(const QString &from, const QString &to, const FileProgress &progress)
{
    return CopyData(from, to, true, false, progress);
}

bool SetFileMode(const QString &path, uint32_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode & 07777)) == 0;
}

QString MountPointOf(const QString &path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    struct stat st {};
    // The nearest part of the path that exists (the target itself may not yet).
    while (::stat(QFile::encodeName(current).constData(), &st) != 0) {
        if (current == u"/")
            return current;
        current = FolderOf(current);
    }
    // Climbs while the parent has the same device. For "/home/u/f" with "/home" mounted
    // separately, "/home/u" and "/home" share the device and "/" does not, so the result is
    // "/home".
    while (current != u"/") {
        const QString parent = FolderOf(current);
        struct stat up {};
        if (::stat(QFile::encodeName(parent).constData(), &up) != 0 || up.st_dev != st.st_dev)
            break;
        current = parent;
    }
    return current;
}

} // namespace platform
