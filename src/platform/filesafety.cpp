/*
 * Supplies the low-level steps of a file rewrite: a file's identity and owner, byte copies into a
 * new or an existing file, a content comparison, flushes, owner changes, "user." extended
 * attributes and a replacing rename. The copy functions share OpenFile, which retries on EINTR;
 * CopyAll, which reads with pread from offset 0 and writes through WriteAll; and SyncFd, which
 * ends each copy with fsync. Fd closes every descriptor on each return path. The copy, sync, owner
 * and rename functions return errno values, 0 on success.
 */
#include "platform/filesafety.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <vector>

namespace platform {
namespace {

constexpr size_t kChunk = 1 << 20;

// Copying is deleted, so no two Fd objects close the same descriptor.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
};

// O_NOCTTY keeps a terminal from becoming the controlling terminal, and O_NONBLOCK keeps open from
// waiting on a FIFO.
int OpenFile(const QString &path, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int WriteAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= size_t(n);
    }
    return 0;
}

// Copies the whole of in (from its start) to out; errno or 0. *written counts the bytes.
int CopyAll(int in, int out, off_t *written)
{
    std::vector<char> buffer(kChunk);
    off_t total = 0;
    off_t offset = 0;
    for (;;) {
        // pread at an explicit offset starts the copy at byte 0 whatever the descriptor's
        // position.
        const ssize_t n = ::pread(in, buffer.data(), buffer.size(), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        if (const int e = WriteAll(out, buffer.data(), size_t(n)))
            return e;
        offset += n;
        total += n;
    }
    // *written is set only after a complete copy.
    if (written)
        *written = total;
    return 0;
}

int SyncFd(int fd)
{
    return ::fsync(fd) == 0 ? 0 : errno;
}

} // namespace

bool GetFileIdentity(const QString &path, FileIdentity &identity)
{
    struct stat st {};
    // stat follows links, and only a regular file yields an identity.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    identity.device = quint64(st.st_dev);
    identity.inode = quint64(st.st_ino);
    identity.links = quint64(st.st_nlink);
    identity.uid = uint32_t(st.st_uid);
    identity.gid = uint32_t(st.st_gid);
    identity.mode = uint32_t(st.st_mode & 07777);
    identity.size = qint64(st.st_size);
    return true;
}

uint32_t EffectiveUserId()
{
    return uint32_t(::geteuid());
}

int CopyToNewFile(const QString &from, const QString &pattern, QString *created)
{
    if (created)
        created->clear();
    Fd in(OpenFile(from, O_RDONLY | O_NONBLOCK));
    if (in.fd < 0)
        return errno;
    struct stat st {};
    if (::fstat(in.fd, &st) != 0)
        return errno;
    // A source that is not a regular file is refused before any new file is made.
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    QByteArray name = QFile::encodeName(pattern);
    // mkostemp replaces the trailing XXXXXX of name in place and creates the file with mode 0600.
    Fd out(::mkostemp(name.data(), O_CLOEXEC));
    if (out.fd < 0)
        return errno;
    // The name is reported right after creation, so it is known even when the copy fails.
    if (created)
        *created = QFile::decodeName(name);
    if (const int e = CopyAll(in.fd, out.fd, nullptr))
        return e;
    return SyncFd(out.fd);
}

int OverwriteFileContents(const QString &from, const QString &to)
{
    Fd in(OpenFile(from, O_RDONLY | O_NONBLOCK));
    if (in.fd < 0)
        return errno;
    // Opened without O_TRUNC, so the file keeps its inode, links and owner; the length is cut
    // afterwards.
    Fd out(OpenFile(to, O_WRONLY | O_NONBLOCK));
    if (out.fd < 0)
        return errno;
    off_t written = 0;
    if (const int e = CopyAll(in.fd, out.fd, &written))
        return e;
    // Cuts off any longer old tail: an old file of 10 bytes overwritten with 4 keeps 4.
    if (::ftruncate(out.fd, written) != 0)
        return errno;
    return SyncFd(out.fd);
}

bool SameFileContents(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    // Files of different sizes differ without being read.
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(kChunk);
        const QByteArray y = fb.read(kChunk);
        // An empty read ends the loop even if atEnd has not yet reported the end.
        if (x != y || x.isEmpty())
            return false;
    }
    return true;
}

int SyncFileData(const QString &path)
{
    Fd fd(OpenFile(path, O_RDONLY | O_NONBLOCK));
    if (fd.fd < 0)
        return errno;
    return SyncFd(fd.fd);
}

int SetFileOwner(const QString &path, uint32_t uid, uint32_t gid)
{
    return ::chown(QFile::encodeName(path).constData(), uid_t(uid), gid_t(gid)) == 0 ? 0 : errno;
}

bool CopyUserAttributes(const QString &from, const QString &to)
{
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    const ssize_t size = ::listxattr(src.constData(), nullptr, 0);
    // A list of size 0 means there are no attributes, and ENOTSUP means the file system keeps
    // none; both count as success.
    if (size <= 0)
        return size == 0 || errno == ENOTSUP;
    // One extra zero byte terminates the last name, and strnlen bounds each name by the bytes
    // left.
    std::vector<char> names(size_t(size) + 1, '\0');
    const ssize_t got = ::listxattr(src.constData(), names.data(), size_t(size));
    if (got < 0)
        return false;
    bool all = true;
    for (ssize_t i = 0; i < got;) {
        const char *name = names.data() + i;
        const size_t length = strnlen(name, size_t(got - i));
        i += ssize_t(length) + 1;
        if (strncmp(name, "user.", 5) != 0)
            continue;
        const ssize_t valueSize = ::getxattr(src.constData(), name, nullptr, 0);
        if (valueSize < 0) {
            all = false;
            continue;
        }
        // The extra byte keeps the vector non-empty for an empty value, so data() points at
        // storage.
        std::vector<char> value(size_t(valueSize) + 1);
        const ssize_t read = ::getxattr(src.constData(), name, value.data(), size_t(valueSize));
        // Flags 0 create the attribute on to or replace it.
        if (read < 0 || ::setxattr(dst.constData(), name, value.data(), size_t(read), 0) != 0)
            all = false;
    }
    return all;
}

int RenameReplacing(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

bool CanCreateIn(const QString &folder)
{
    // Adding an entry to a folder needs both write and search permission; access checks them for
    // the real user.
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

} // namespace platform
