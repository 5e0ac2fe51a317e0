/*
 * Reads file status and folder entries and offers small file services built on POSIX, Qt and GIO.
 * GetFileStatus and FolderReader::Next both go through StatAt, which calls statx and converts its
 * result with FromStatx into a FileStatus whose times count 100-nanosecond units from 1601. Names
 * cross between bytes and QString only through DecodeFileName and IsFaithfulFileName, which accept
 * a name only when its encoding round-trips. CommitSaveFile ends a QSaveFile write and then
 * flushes the folder with SyncFolder; WriteFileAtomically builds on it.
 */
#include "platform/files.h"

#include "platform/fileops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <gio/gio.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The Unix epoch in 100-nanosecond units since 1601. FileTimeOf adds seconds times 10^7 and
// nanoseconds divided by 100, so 1 s and 250 ns after the epoch give this value plus 10000002.
constexpr qint64 kUnixEpochAsFileTime = 116444736000000000LL;

qint64 FileTimeOf(qint64 seconds, qint64 nanoseconds)
{
    return kUnixEpochAsFileTime + seconds * 10000000LL + nanoseconds / 100;
}

FileStatus FromStatx(const struct statx &sx)
{
    FileStatus st;
    st.exists = true;
    const mode_t type = sx.stx_mode & S_IFMT;
    st.isDir = type == S_IFDIR;
    st.isRegular = type == S_IFREG;
    st.readOnly = (sx.stx_mode & S_IWUSR) == 0;
    // Major number in the upper 32 bits and minor in the lower, so device 8:1 becomes
    // 0x0000000800000001.
    st.device = (quint64(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    st.inode = sx.stx_ino;
    st.size = qint64(sx.stx_size);
    st.mode = sx.stx_mode;
    st.writeTime = FileTimeOf(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    // The birth time is used only when statx marks it in stx_mask as filled.
    st.creationTime = (sx.stx_mask & STATX_BTIME) ? FileTimeOf(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                                                   : st.writeTime;
    return st;
}

enum class LinkHint { Unknown, Link, NotLink };


// Looks up name relative to dirfd (AT_FDCWD for a plain path). A known hint spares the no-follow
// call. When the following call fails, as for a dangling link, exists stays false but isLink is
// still taken from the hint.
FileStatus StatAt(int dirfd, const char *name, LinkHint hint)
{
    struct statx sx {};
    constexpr unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    FileStatus st;
    if (hint == LinkHint::Unknown) {
        // The entry itself first: when it is no link (nearly always) that one call tells all.
        if (::statx(dirfd, name, AT_SYMLINK_NOFOLLOW, mask, &sx) != 0)
            return st;
        if ((sx.stx_mode & S_IFMT) != S_IFLNK)
            return FromStatx(sx);
        hint = LinkHint::Link;
    }
    // Follows links; for an entry that is no link this equals the no-follow answer.
    if (::statx(dirfd, name, 0, mask, &sx) == 0)
        st = FromStatx(sx);
    st.isLink = hint == LinkHint::Link;
    return st;
}

// The unsigned subtraction wraps NUL to the largest value: 0x00 fails, 0x7F gives 0x7E and passes,
// 0x80 gives 0x7F and fails.
bool IsPlainAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (uchar(c) - 1u >= 0x7Fu)  // NUL or a byte from 0x80 up
            return false;
    return true;
}

} // namespace

bool DecodeFileName(QByteArrayView bytes, QString &name)
{
    // Pure ASCII reads the same in Latin-1, so the round trip is skipped.
    if (IsPlainAscii(bytes)) {
        name = QString::fromLatin1(bytes);
        return true;
    }
    QString decoded = QFile::decodeName(bytes.toByteArray());
    // NUL cannot reach the system inside a name, so it is refused outright; any other name must
    // re-encode to exactly the given bytes.
    if (bytes.contains('\0') || QFile::encodeName(decoded) != bytes)
        return false;
    name = std::move(decoded);
    return true;
}

// The same rule seen from the text side: a NUL refuses the name, pure ASCII passes at once, and
// any other text passes only if encoding and then decoding return it unchanged.
bool IsFaithfulFileName(QStringView name)
{
    bool ascii = true;
    for (const QChar c : name) {
        if (c.unicode() == 0)
            return false;
        ascii = ascii && c.unicode() < 0x80;
    }
    if (ascii)
        return true;
    const QString text = name.toString();
    return QFile::decodeName(QFile::encodeName(text)) == text;
}

QString EscapedBytes(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const uchar b = uchar(c);
        // For example, "a\" becomes "a\x5c" and the byte 0xff becomes "\xff", with hex in lower
        // case.
        if (b >= 0x20 && b < 0x7F && b != '\\')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x%1").arg(uint(b), 2, 16, QLatin1Char('0'));
    }
    return out;
}

bool FitsPathLimits(QStringView path)
{
    // Each UTF-16 unit encodes to at least one byte, so more than 4095 units can already be
    // refused.
    if (path.size() > kMaxPathBytes)
        return false;  // every character takes at least one byte
    qsizetype total = 0, part = 0;
    for (const QChar c : path) {
        const char16_t u = c.unicode();
        // UTF-8 lengths; each half of a surrogate pair counts 2 of the pair's 4 bytes.
        const int bytes = u < 0x80 ? 1 : u < 0x800 || QChar::isSurrogate(u) ? 2 : 3;
        total += bytes;
        // A slash ends a name part and restarts its count, but it still adds to the total.
        part = u == u'/' ? 0 : part + bytes;
        if (total > kMaxPathBytes || part > kMaxNameBytes)
            return false;
    }
    return true;
}

FileStatus GetFileStatus(const QString &path)
{
    // An empty path gives the default status, with exists false, and no system call is made.
    if (path.isEmpty())
        return FileStatus();
    const QByteArray native = QFile::encodeName(path);
    return StatAt(AT_FDCWD, native.constData(), LinkHint::Unknown);
}

bool SameFile(const QString &a, const QString &b)
{
    const FileStatus sa = GetFileStatus(a);
    const FileStatus sb = GetFileStatus(b);
    if (sa.exists && sb.exists)
        return sa.device == sb.device && sa.inode == sb.inode;
    // Falls back on clean spellings, so "/a/./b/" and "/a/b" match.
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

FolderReader::FolderReader(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    // m_dir stays null when opendir fails; IsOpen and Next both test it.
    m_dir = ::opendir(native.constData());
}

FolderReader::~FolderReader()
{
    if (m_dir)
        ::closedir(static_cast<DIR *>(m_dir));
}

bool FolderReader::Next(QString &name, FileStatus &status)
{
    if (!m_dir)
        return false;
    DIR *dir = static_cast<DIR *>(m_dir);
    for (;;) {
        // readdir returns null both at the end and on error, and sets errno only on error, so
        // clearing errno first lets it tell the two apart after a false return.
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry)
            return false;
        const char *n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        if (!DecodeFileName(QByteArrayView(n, qsizetype(std::strlen(n))), name)) {
            ++m_skipped;
            continue;
        }
        // A known d_type spares a statx call; DT_UNKNOWN falls back on the two-step probe.
        const LinkHint hint = entry->d_type == DT_LNK       ? LinkHint::Link
                              : entry->d_type == DT_UNKNOWN ? LinkHint::Unknown
                                                            : LinkHint::NotLink;
        // The lookup is relative to the open folder's descriptor, so no full path has to be built.
        status = StatAt(::dirfd(dir), n, hint);
        return true;
    }
}

bool SyncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int r;
    do
        r = ::fsync(fd);
    while (r != 0 && errno == EINTR);
    const int error = r == 0 ? 0 : errno;  // before close, which may set errno
    ::close(fd);
    // File systems that cannot sync a folder say so; the rename stands all the same.
    return error == 0 || error == EINVAL || error == EROFS;
}

bool CommitSaveFile(QSaveFile &file)
{
    // QSaveFile syncs the data of the temporary file before it renames it.
    const QString target = file.fileName();
    if (!file.commit())
        return false;
    // Its result is ignored: after commit has renamed the file, the save stands.
    SyncFolder(QFileInfo(target).absolutePath());
    return true;
}

bool WriteFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write cancels, so commit never puts a partial file in place.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file);
}

bool SetReadOnly(const QString &path, bool readOnly)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return false;
    // readOnly clears all three write bits; otherwise only the owner's bit is set. So 0664 becomes
    // 0444, and 0444 becomes 0644.
    mode_t mode = st.st_mode & 07777;
    mode = readOnly ? (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    return ::chmod(native.constData(), mode) == 0;
}

bool IsExecutableFile(const QString &path)
{
    const FileStatus st = GetFileStatus(path);
    // The mode bits are tested first; access with X_OK then checks permission for this process's
    // real user and group.
    if (!st.isRegular || (st.mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0)
        return false;
    return ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

bool RemoveFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // lstat makes a symbolic link to a folder go as a link, while a real folder is refused.
    if (::lstat(native.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(native.constData()) == 0;
}

bool MakeFolder(const QString &path)
{
    // The process umask narrows the mode 0777.
    return ::mkdir(QFile::encodeName(path).constData(), 0777) == 0;
}

bool MoveToTrash(const QString &path, QString *errorText)
{
    // A test fault's errno becomes the message through strerror, and nothing is moved to the
    // trash.
    if (const int fault = InjectedFileFault(FileStep::Trash, path, QString())) {
        if (errorText)
            *errorText = QString::fromLocal8Bit(std::strerror(fault));
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    GFile *file = g_file_new_for_path(native.constData());
    GError *error = nullptr;
    const bool ok = g_file_trash(file, nullptr, &error);
    if (error) {
        if (errorText)
            *errorText = QString::fromUtf8(error->message);
        g_error_free(error);
    }
    // The GFile reference is released on both success and failure.
    g_object_unref(file);
    return ok;
}

QString StandardFolder(int id)
{
    QString folder;
    switch (id) {
    case 0: folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); break;
    case 5: folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); break;
    case 13: folder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation); break;
    case 14: folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation); break;
    case 38: folder = QStringLiteral("/usr/bin"); break;
    case 39: folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); break;
    case 40: folder = QDir::homePath(); break;
    default: return QString();
    }
    // A location that is empty or is not an existing folder gives an empty result.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    return folder;
}

} // namespace platform
