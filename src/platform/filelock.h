#pragma once
// Advisory locks between the program's own processes on a media file. A player holds a shared
// lock on the file it has open; a tag write goes ahead only when it can take the exclusive lock,
// so it never rewrites a file one of our players is reading. Other programs take no such lock.

#include <QString>

namespace platform {

// Why a file can or cannot be written now.
enum class Writability {
    Writable,  // exists, the owner may write it, it opens read-write and nobody holds our lock
    Missing,   // no such regular file
    ReadOnly,  // the owner-write bit is off (root included: the bit, not access(2), decides)
    Busy,      // it does not open read-write, or another process holds a lock on it
};

// The writability test of a tag write. The exclusive lock is taken and let go at once.
Writability TestWritability(const QString &path);

// A shared lock held on a file for the object's lifetime (a player from Open to Close). The
// lock rides on a read-only descriptor of its own; failing to lock is not an error, it only
// means other processes will not see the file as in use.
class SharedFileLock {
public:
    SharedFileLock() = default;
    explicit SharedFileLock(const QString &path) { Lock(path); }
    ~SharedFileLock() { Unlock(); }
    SharedFileLock(const SharedFileLock &) = delete;
    SharedFileLock &operator=(const SharedFileLock &) = delete;
    SharedFileLock(SharedFileLock &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    SharedFileLock &operator=(SharedFileLock &&other) noexcept;

    // Lets go of any lock held, then takes LOCK_SH on the path without waiting. False when the
    // file does not open or another process holds the exclusive lock.
    bool Lock(const QString &path);
    void Unlock();
    bool IsLocked() const { return m_fd >= 0; }
    // True when path names the locked file (the same device and inode), whatever its spelling
    // and also after the file was renamed; false without a lock.
    bool HoldsFile(const QString &path) const;

private:
    int m_fd = -1;
};

// Holds LOCK_EX on an open descriptor of the file while the object lives (a tag write).
class ExclusiveFileLock {
public:
    ExclusiveFileLock() = default;
    ~ExclusiveFileLock() { Unlock(); }
    ExclusiveFileLock(const ExclusiveFileLock &) = delete;
    ExclusiveFileLock &operator=(const ExclusiveFileLock &) = delete;

    // Without waiting; false when the file does not open or a lock of another process is held.
    bool TryLock(const QString &path);
    void Unlock();
    bool IsLocked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace platform
