/*
 * Wraps flock(2) on descriptors opened without blocking. TestWritability probes a file with a
 * brief exclusive lock, while each lock class owns one descriptor and releases its lock by closing
 * it. Locks are tried once and never waited for.
 */
#include "platform/filelock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

int OpenNoBlock(const QString &path, int flags)
{
    // O_NONBLOCK: a FIFO named here must not hang the caller.
    int fd;
    // open and flock are retried when a signal interrupts them.
    do
        fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool TryFlock(int fd, int operation)
{
    int rc;
    do
        rc = ::flock(fd, operation | LOCK_NB);
    while (rc < 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

Writability TestWritability(const QString &path)
{
    struct stat st {};
    // stat follows symbolic links; directories, FIFOs and devices count as Missing.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return Writability::Missing;
    if (!(st.st_mode & S_IWUSR))
        return Writability::ReadOnly;
    const int fd = OpenNoBlock(path, O_RDWR);
    if (fd < 0)
        return errno == ENOENT ? Writability::Missing : Writability::Busy;
    // Fails when another open file description holds a shared or an exclusive lock, as a player's
    // SharedFileLock does.
    const bool free = TryFlock(fd, LOCK_EX);
    ::close(fd);  // lets go of the lock too
    return free ? Writability::Writable : Writability::Busy;
}

SharedFileLock &SharedFileLock::operator=(SharedFileLock &&other) noexcept
{
    // A self-move does nothing; otherwise any lock held here is released before taking over the
    // other object's descriptor.
    if (this != &other) {
        Unlock();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool SharedFileLock::Lock(const QString &path)
{
    Unlock();
    const int fd = OpenNoBlock(path, O_RDONLY);
    if (fd < 0)
        return false;
    if (!TryFlock(fd, LOCK_SH)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void SharedFileLock::Unlock()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool SharedFileLock::HoldsFile(const QString &path) const
{
    struct stat held {}, named {};
    if (m_fd < 0 || ::fstat(m_fd, &held) != 0 || path.isEmpty() ||
        ::stat(QFile::encodeName(path).constData(), &named) != 0)
        return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool ExclusiveFileLock::TryLock(const QString &path)
{
    Unlock();
    const int fd = OpenNoBlock(path, O_RDWR);
    if (fd < 0)
        return false;
    if (!TryFlock(fd, LOCK_EX)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void ExclusiveFileLock::Unlock()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace platform
