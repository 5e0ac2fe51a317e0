/*
 * Path, file and text helpers for '/'-separated paths. Status queries either stat one path or,
 * when its name part holds '*' or '?', walk the folder through ForEachMatch and take the first
 * match from FirstEntry. They turn the resulting platform::FileStatus into attribute bits with
 * AttributesOfStatus or into a TMySearchRec with RecordOf. Paths are cleaned by splitting them
 * with CleanParts and rejoining with JoinAbsolute. File URIs are built and read back as
 * percent-escaped bytes of the local file-name encoding. File times count 100-nanosecond ticks,
 * which LocalTimeOf turns into local QDateTime values; the remaining helpers are stateless string
 * functions.
 */
#include "lists/fileutils.h"

#include "platform/appdirs.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "platform/process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <functional>

namespace {

// The Unix epoch expressed in file-time ticks; LocalTimeOf subtracts it and divides by 10000 to
// get milliseconds since 1970.
constexpr qint64 kUnixEpochAsFileTime = 116444736000000000LL;

// Only '/' separates parts; a backslash is an ordinary character here. Returns -1 when there is
// none, so callers that add 1 start at index 0.
qsizetype LastSeparator(QStringView path) { return path.lastIndexOf(u'/'); }

// Counts every code unit up to space as blank, control characters and NUL included.
bool IsBlank(QChar c) { return c.unicode() <= 0x20; }

} // namespace

// Folders get faDirectory, and an existing entry that is neither a folder nor a regular file gets
// faSysFile. faHidden comes from a leading dot in the name, not from the status. A plain writable
// "a.txt" sets no bit and so reports faNormal, while ".profile" reports faHidden alone.
int AttributesOfStatus(QStringView name, const platform::FileStatus &st)
{
    int attrs = 0;
    if (st.isDir)
        attrs |= faDirectory;
    else if (st.exists && !st.isRegular)
        attrs |= faSysFile;
    if (st.exists && st.readOnly)
        attrs |= faReadOnly;
    if (name.startsWith(u'.'))
        attrs |= faHidden;
    if (st.isLink)
        attrs |= faSymLink;
    return attrs ? attrs : faNormal;
}

namespace {

// Size is 0 for anything but a regular file, so folders and devices report no size.
TMySearchRec RecordOf(const QString &name, const platform::FileStatus &st)
{
    TMySearchRec rec;
    rec.Name = name;
    rec.Attributes = AttributesOfStatus(name, st);
    rec.Size = st.isRegular ? st.size : 0;
    rec.WriteTime = st.writeTime;
    rec.CreationTime = st.creationTime;
    return rec;
}

// Calls visit for every entry of the pattern's folder whose name matches the pattern's mask,
// until visit returns false.
void ForEachMatch(const QString &pattern,
                  const std::function<bool(const QString &name, const platform::FileStatus &st)> &visit)
{
    const QString folder = ExtractFilePath(pattern);
    const QString mask = ExtractFileName(pattern);
    // A pattern with no folder part, such as "*.txt", reads the current folder. The reader yields
    // bare names, so callers that need paths prefix the folder themselves.
    platform::FolderReader reader(folder.isEmpty() ? QStringLiteral(".") : folder);
    QString name;
    platform::FileStatus st;
    while (reader.Next(name, st)) {
        // visit runs only for matching names; its false return ends the walk early.
        if (MatchesMask(name, mask) && !visit(name, st))
            return;
    }
}

// The first match (with wildcards) or the path itself.
bool FirstEntry(const QString &path, bool skipFolders, QString &name, platform::FileStatus &st)
{
    if (path.isEmpty())
        return false;
    // Without wildcards in the name part, the path is stat'ed directly and name is just its last
    // part. Wildcards in folder parts are never expanded.
    if (!HasWildcards(ExtractFileName(path))) {
        st = platform::GetFileStatus(path);
        name = ExtractFileName(path);
        return st.exists && !(skipFolders && st.isDir);
    }
    bool found = false;
    // Takes the first entry in reader order, skipping entries whose status says they do not exist
    // and, when asked, folders.
    ForEachMatch(path, [&](const QString &n, const platform::FileStatus &s) {
        if (!s.exists || (skipFolders && s.isDir))
            return true;
        name = n;
        st = s;
        found = true;
        return false;
    });
    return found;
}

// Splits an absolute path into its parts, resolving "." and ".." and dropping empty parts.
QStringList CleanParts(QStringView path)
{
    QStringList parts;
    // Works on any path, relative ones included, and never yields an empty part. A ".." at the top
    // is dropped, so "/a/./b/../c" gives [a, c] and "/../a" gives [a].
    for (QStringView part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part.toString());
    }
    return parts;
}

QString JoinAbsolute(const QStringList &parts, bool trailingSlash)
{
    // The result always starts with "/". With no parts it is just "/", never "//".
    QString out = QStringLiteral("/") + parts.join(u'/');
    if (trailingSlash && !parts.isEmpty())
        out += u'/';
    return out;
}

bool EndsAsFolder(QStringView path)
{
    // True for "x/", "x/." and "x/..", which all name a folder and keep their trailing slash after
    // cleaning.
    return path.endsWith(u'/') || path.endsWith(QStringLiteral("/.")) || path.endsWith(QStringLiteral("/.."));
}

bool HasDotParts(QStringView path)
{
    // A part that is "." or ".." starts after a "/" (or at the start) with a dot.
    for (qsizetype i = 0; i < path.size(); ++i) {
        // Only a dot at the start or right after '/' can begin a dot part. "/a/.b" and "/a/..."
        // have none, while "/a/.." and "/./a" do.
        if (path[i] != u'.' || (i > 0 && path[i - 1] != u'/'))
            continue;
        qsizetype j = i + 1;
        if (j < path.size() && path[j] == u'.')
            ++j;
        if (j == path.size() || path[j] == u'/')
            return true;
    }
    return false;
}

// Trims code units up to space at both ends, unlike QString::trimmed, which uses Unicode white
// space.
QString TrimBlanks(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return text.sliced(b, e - b).toString();
}

// Upper-cases by platform::UpperUnits and decomposes to form D, so ".jpg" equals ".JPG" and a
// precomposed accent equals its decomposed form.
QString FoldExtension(QStringView ext) { return platform::UpperUnits(ext).normalized(QString::NormalizationForm_D); }

} // namespace

// Keeps the trailing slash: "a/b.txt" gives "a/", and a name with no slash gives an empty string.
QString ExtractFilePath(QStringView path)
{
    const qsizetype i = LastSeparator(path);
    return i >= 0 ? path.first(i + 1).toString() : QString();
}

// Drops the trailing slash except at the root: "a/b/c" gives "a/b", "/x" gives "/", and "c" gives
// an empty string.
QString ExtractFileDir(QStringView path)
{
    const qsizetype i = LastSeparator(path);
    if (i < 0)
        return QString();
    if (i == 0)
        return QStringLiteral("/");
    return path.first(i).toString();
}

QString ExtractFileName(QStringView path) { return path.sliced(LastSeparator(path) + 1).toString(); }

// The extension includes its dot and must come after the last slash. "dir.d/file" has none, and
// ".bashrc" is all extension.
QString ExtractFileExt(QStringView path)
{
    const qsizetype sep = LastSeparator(path);
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > sep ? path.sliced(dot).toString() : QString();
}

QString ExtractFileBaseName(QStringView path)
{
    const QString name = ExtractFileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // Removes from the last dot, so "a.tar.gz" gives "a.tar" and ".bashrc" gives an empty base
    // name.
    return dot >= 0 ? name.left(dot) : name;
}

// '/'-separated paths have no drive part, so this is always empty.
QString ExtractFileDrive(QStringView) { return QString(); }

TFileNameParts SplitFileNameFull(QStringView path)
{
    TFileNameParts parts;
    // Folder keeps its trailing slash and Extension keeps its dot, so Folder + Name rebuilds the
    // path.
    parts.Folder = ExtractFilePath(path);
    parts.Name = ExtractFileName(path);
    const qsizetype dot = parts.Name.lastIndexOf(u'.');
    parts.BaseName = dot >= 0 ? parts.Name.left(dot) : parts.Name;
    parts.Extension = dot >= 0 ? parts.Name.mid(dot) : QString();
    return parts;
}

QString ChangeFileExt(QStringView path, QStringView extension)
{
    // A missing dot is added, so "jpeg" and ".jpeg" act alike; an empty extension removes the old
    // one.
    QString ext = extension.toString();
    if (!ext.isEmpty() && !ext.startsWith(u'.'))
        ext.prepend(u'.');
    const qsizetype sep = LastSeparator(path);
    const qsizetype dot = path.lastIndexOf(u'.');
    // No dot after the last slash (both -1 for "name") means there is no extension to replace:
    // "a/b.txt" with "jpeg" gives "a/b.jpeg", and "a.d/b" gives "a.d/b.jpeg".
    if (dot <= sep)
        return path.toString() + ext;
    if (dot == 0)
        return ext;
    return path.first(dot).toString() + ext;
}

bool SameFileExt(QStringView a, QStringView b)
{
    // Two paths without extensions compare equal.
    return FoldExtension(ExtractFileExt(a)) == FoldExtension(ExtractFileExt(b));
}

// Recognises a scheme (a letter, then letters, digits, '+', '-' or '.') followed by "://" after
// leading blanks. "C:/x" and "mailto:x" are not URLs here.
bool IsUrl(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    const qsizetype start = i;
    auto isAlpha = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (i >= text.size() || !isAlpha(text[i]))
        return false;
    while (i < text.size()) {
        const QChar c = text[i];
        if (isAlpha(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.')
            ++i;
        else
            break;
    }
    return i > start && text.sliced(i).startsWith(QStringLiteral("://"));
}

QString ExpandFileName(QStringView path)
{
    if (path.isEmpty())
        return QString();
    if (IsUrl(path))
        return path.toString();
    // Relative paths are resolved against the process's current folder, so the result depends on
    // when it is called.
    QString full = path.startsWith(u'/') ? path.toString() : QDir::currentPath() + u'/' + path.toString();
    // A path that is already clean (no empty, "." or ".." parts) stays as it is, without
    // being taken apart.
    if (!full.contains(QStringLiteral("//")) && !HasDotParts(full))
        return full;
    // Keeps a trailing slash when the input ended as a folder: "/a/b/.." gives "/a/", and "x/../y"
    // in "/home/u" gives "/home/u/y".
    return JoinAbsolute(CleanParts(full), EndsAsFolder(full));
}

// Case-insensitive, so "FILE:" counts too.
bool IsFileUri(QStringView text) { return text.startsWith(u"file:", Qt::CaseInsensitive); }

QString FileUriOfPath(QStringView absolutePath)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = QFile::encodeName(absolutePath.toString());
    QString uri = QStringLiteral("file://");
    uri.reserve(uri.size() + bytes.size() * 3);
    for (const char c : bytes) {
        const uchar b = uchar(c);
        // Unreserved characters and '/' stay literal; every other byte becomes %XX with upper-case
        // hex.
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~' || b == '/') {
            uri += QLatin1Char(c);
        } else {
            uri += u'%';
            uri += QLatin1Char(hex[b >> 4]);
            uri += QLatin1Char(hex[b & 15]);
        }
    }
    return uri;
}

bool PathOfFileUri(QStringView uri, QString &path)
{
    if (!IsFileUri(uri))
        return false;
    QStringView rest = uri.sliced(5);
    if (rest.startsWith(u"//")) {
        rest = rest.sliced(2);
        const qsizetype slash = rest.indexOf(u'/');
        if (slash < 0)
            return false;
        const QStringView host = rest.first(slash);
        if (!host.isEmpty() && host.compare(u"localhost", Qt::CaseInsensitive) != 0)
            return false;
        rest = rest.sliced(slash);
    }
    // Only absolute paths are accepted; "file:rel" fails.
    if (!rest.startsWith(u'/'))
        return false;
    // A query or fragment is no part of the file's name (a name holding "?" or "#" has it escaped).
    for (const QChar stop : {u'?', u'#'})
        if (const qsizetype at = rest.indexOf(stop); at >= 0)
            rest = rest.first(at);
    auto hexValue = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= '0' && u <= '9' ? int(u - '0') : u >= 'a' && u <= 'f' ? int(u - 'a' + 10)
                                                   : u >= 'A' && u <= 'F' ? int(u - 'A' + 10) : -1;
    };
    QByteArray bytes;
    bytes.reserve(rest.size());
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] != u'%') {
            // Unescaped text beyond ASCII stands for its UTF-8 bytes.
            const qsizetype run = i;
            while (i < rest.size() && rest[i] != u'%')
                ++i;
            bytes += rest.sliced(run, i - run).toUtf8();
            // Steps back so that the loop's ++i lands on the '%' that ended the run.
            --i;
            continue;
        }
        // A truncated escape ("%2" at the end) or a non-hex digit ("%zz") fails the whole URI
        // rather than passing through literally.
        const int high = i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(rest[i + 2]) : -1;
        if (low < 0)
            return false;
        bytes += char(high * 16 + low);
        i += 2;
    }
    QString decoded;
    // The collected bytes are decoded as a file name by the platform; bytes it cannot decode make
    // the URI fail.
    if (!platform::DecodeFileName(bytes, decoded))
        return false;
    // Expanding resolves "." and ".." parts that the URI may carry.
    path = ExpandFileName(decoded);
    return true;
}

QStringList LocalPathsOfUrls(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        QString path;
        // toEncoded yields percent-escaped ASCII for PathOfFileUri to decode. URLs that are not
        // local or whose names fail IsPossibleFileName are dropped without notice.
        if (url.isLocalFile() && PathOfFileUri(QString::fromLatin1(url.toEncoded()), path) && IsPossibleFileName(path))
            paths << path;
    }
    return paths;
}

bool IsPossibleFileName(QStringView name)
{
    // For URLs only the length in UTF-16 code units is checked against kMaxPathBytes.
    if (IsUrl(name))
        return name.size() <= platform::kMaxPathBytes;
    return platform::FitsPathLimits(name) && platform::IsFaithfulFileName(name);
}

QString ExpandRelativePath(QStringView path, QStringView baseFolder)
{
    if (IsUrl(path))
        return path.toString();
    QString p = path.toString();
    // Backslashes in both the path and the base become '/', so "..\\x" against "/a/b" gives
    // "/a/x".
    p.replace(u'\\', u'/');
    if (p.startsWith(u'/'))
        return HasDotParts(p) ? ExpandFileName(p) : p;
    QString base = baseFolder.toString();
    base.replace(u'\\', u'/');
    return ExpandFileName(EnsureSuffix(base, u"/") + p);
}

QString MakeRelativePath(QStringView path, QStringView baseFile)
{
    if (IsUrl(path) || !path.startsWith(u'/') || !baseFile.startsWith(u'/'))
        return path.toString();
    // Compares cleaned parts case-sensitively, relative to baseFile's folder. "/a/c/d.txt" against
    // "/a/b/f.txt" shares one part and gives "../c/d.txt", and "/a/x" against "/a/f" gives "./x".
    const QStringList from = CleanParts(ExtractFileDir(baseFile));
    const QStringList to = CleanParts(path);
    qsizetype common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    QString out;
    if (common == from.size())
        out = QStringLiteral(".");
    for (qsizetype i = common; i < from.size(); ++i)
        out += out.isEmpty() ? QStringLiteral("..") : QStringLiteral("/..");
    for (qsizetype i = common; i < to.size(); ++i)
        out += u'/' + to[i];
    // The trailing slash of a folder path is kept unless the result is only ".".
    if (EndsAsFolder(path) && common < to.size())
        out += u'/';
    return out;
}

// Paths are returned unchanged; there are no short forms.
QString ShortPathName(const QString &path) { return path; }

// Checks the whole string, folder parts included; callers that care only about the name part pass
// that part.
bool HasWildcards(QStringView path) { return path.contains(u'*') || path.contains(u'?'); }

bool MatchesMask(QStringView name, QStringView mask)
{
    // "*.*" matches every name, including names without a dot.
    if (mask == u"*" || mask == u"*.*")
        return true;
    const QString n = platform::UpperUnits(name);
    const QString m = platform::UpperUnits(mask);
    // Iterative glob with one level of backtracking on the last "*".
    qsizetype i = 0, j = 0, star = -1, mark = 0;
    while (i < n.size()) {
        if (j < m.size() && (m[j] == u'?' || m[j] == n[i])) {
            ++i;
            ++j;
        } else if (j < m.size() && m[j] == u'*') {
            star = j++;
            mark = i;
        } else if (star >= 0) {
            j = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "ab" matches "ab*".
    while (j < m.size() && m[j] == u'*')
        ++j;
    return j == m.size();
}

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    // A wildcard name needs an existing folder and a matching entry that is not a folder.
    if (HasWildcards(QStringView(path).sliced(LastSeparator(path) + 1))) {
        if (!DirectoryExists(ExtractFilePath(path)))
            return false;
        QString name;
        platform::FileStatus st;
        return FirstEntry(path, true, name, st);
    }
    const platform::FileStatus st = platform::GetFileStatus(path);
    // Without wildcards, any existing non-folder counts, devices and sockets included.
    return st.exists && !st.isDir;
}

bool DirectoryExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (HasWildcards(path)) {
        bool found = false;
        // The trailing slash is removed so that the last part serves as the mask. The walk stops
        // at the first matching folder.
        ForEachMatch(RemoveSuffix(path, u"/"), [&](const QString &, const platform::FileStatus &st) {
            found = st.isDir;
            return !found;
        });
        return found;
    }
    return platform::GetFileStatus(path).isDir;
}

int FileAttributes(const QString &path)
{
    QString name;
    platform::FileStatus st;
    // Folders count here, unlike FileSize. -1 means nothing was found.
    if (!FirstEntry(path, false, name, st))
        return -1;
    return AttributesOfStatus(name, st);
}

bool SetFileAttributes(const QString &path, int attributes)
{
    if (!platform::GetFileStatus(path).exists)
        return false;
    // Only the faReadOnly bit has an effect; every other bit is ignored.
    return platform::SetReadOnly(path, (attributes & faReadOnly) != 0);
}

bool IsReadOnly(const QString &path)
{
    const platform::FileStatus st = platform::GetFileStatus(path);
    return st.exists && st.readOnly;
}

bool IsExecutable(const QString &path) { return platform::IsExecutableFile(path); }

qint64 FileSize(const QString &path)
{
    QString name;
    platform::FileStatus st;
    // 0 for a missing path, a folder or anything that is not a regular file, so 0 alone does not
    // prove the file exists.
    return FirstEntry(path, true, name, st) && st.isRegular ? st.size : 0;
}

qint64 FileWriteTime(const QString &path)
{
    QString name;
    platform::FileStatus st;
    // 0 when nothing matches, the value LocalTimeOf treats as no time.
    return FirstEntry(path, true, name, st) ? st.writeTime : 0;
}

qint64 FileCreationTime(const QString &path)
{
    QString name;
    platform::FileStatus st;
    return FirstEntry(path, true, name, st) ? st.creationTime : 0;
}

namespace {
QDateTime LocalTimeOf(qint64 fileTime)
{
    // Zero and negative ticks give an invalid QDateTime. kUnixEpochAsFileTime itself gives
    // 1970-01-01 00:00 UTC.
    if (fileTime <= 0)
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch((fileTime - kUnixEpochAsFileTime) / 10000).toLocalTime();
}

QString LongTimeFormat(const QLocale &locale)
{
    // Hours, minutes and seconds in the locale's own order and marks ("H:mm:ss" for Japanese):
    // its short format with the seconds added. Qt's long format would add the time zone.
    QString f = locale.timeFormat(QLocale::ShortFormat);
    if (!f.contains(u's')) {
        // Inserts ":ss" after the last "mm"; a format without "mm" stays as it is.
        const qsizetype m = f.lastIndexOf(QStringLiteral("mm"));
        if (m >= 0)
            f.insert(m + 2, QStringLiteral(":ss"));
    }
    return f;
}
} // namespace

QDateTime FileWriteTimeLocal(const QString &path) { return LocalTimeOf(FileWriteTime(path)); }

QString FileWriteTimeText(const QString &path) { return FileTimeText(FileWriteTime(path)); }

QString FileTimeText(qint64 fileTime)
{
    QDateTime local = LocalTimeOf(fileTime);
    // Times outside the years 1980 to 2107 give an empty string, as does an invalid time.
    if (!local.isValid() || local.date().year() < 1980 || local.date().year() > 2107)
        return QString();
    const QTime t = local.time();
    // Clears the lowest seconds bit, giving DOS-style two-second steps: 37 seconds shows as 36.
    const QTime dos(t.hour(), t.minute(), t.second() & ~1);
    const QLocale locale;
    QString text = locale.toString(local.date(), QLocale::ShortFormat);
    // A time of exactly midnight, after that rounding, shows the date alone.
    if (dos != QTime(0, 0))
        text += u' ' + locale.toString(dos, LongTimeFormat(locale));
    return text;
}

QString FormatSizeText(qint64 size)
{
    if (size < 1024)
        return QStringLiteral("%1B").arg(size);
    // Kilobytes round up: 1500 bytes gives k = 2 and "2KB", and 1023 bytes still shows as "1023B".
    const qint64 k = (size + 1023) / 1024;
    if (size < 1048576)
        return QStringLiteral("%1KB").arg(k);
    const QString point = QLocale().decimalPoint();
    if (size < 1073741824) {
        // Megabytes are truncated to tenths from the rounded-up k: 5,000,000 bytes gives k = 4883,
        // tenths = 47 and "4.7MB", using the locale's decimal point.
        const qint64 tenths = k * 10 / 1024;
        return QStringLiteral("%1%2%3MB").arg(tenths / 10).arg(point).arg(tenths % 10);
    }
    // Gigabytes keep two zero-padded decimals: 1073741824 bytes gives hundredths = 100 and
    // "1.00GB".
    const qint64 hundredths = k * 100 / 1048576;
    return QStringLiteral("%1%2%3GB").arg(hundredths / 100).arg(point).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString FormatFileSize(const QString &path) { return FormatSizeText(FileSize(path)); }

bool FindFileEntry(const QString &path, TMySearchRec &entry)
{
    QString name;
    platform::FileStatus st;
    // Unlike FileSize, folders are found here too.
    if (!FirstEntry(path, false, name, st))
        return false;
    entry = RecordOf(name, st);
    return true;
}

bool DeleteFiles(const QString &pattern)
{
    if (pattern.isEmpty())
        return false;
    if (!HasWildcards(ExtractFileName(pattern))) {
        const platform::FileStatus st = platform::GetFileStatus(pattern);
        // A symbolic link is removed even when its target is missing, which makes exists false.
        // Folders are never removed.
        return (st.exists || st.isLink) && !st.isDir && platform::RemoveFile(pattern);
    }
    QStringList victims;
    const QString folder = ExtractFilePath(pattern);
    // Names are collected first and removed afterwards, so the folder is not changed while it is
    // being read.
    ForEachMatch(pattern, [&](const QString &name, const platform::FileStatus &st) {
        if (!st.isDir)
            victims.append(folder + name);
        return true;
    });
    // A pattern matching no file reports failure.
    bool ok = !victims.isEmpty();
    for (const QString &v : victims)
        ok = platform::RemoveFile(v) && ok;
    return ok;
}

bool RecycleFolder(const QString &folder)
{
    // The trailing slash is removed, except that "/" itself stays "/".
    const QString path = folder.size() > 1 ? RemoveSuffix(folder, u"/") : folder;
    return !path.isEmpty() && platform::MoveToTrash(path);
}

bool CreateFolder(const QString &path) { return !path.isEmpty() && platform::MakeFolder(path); }

QString ExecutablePath()
{
    // Falls back to the first program argument when the platform cannot report the path.
    const QString path = platform::ExecutablePathOS();
    if (!path.isEmpty())
        return path;
    const QStringList args = QCoreApplication::arguments();
    return args.isEmpty() ? QString() : args.first();
}

// Keeps the trailing slash, as ExtractFilePath does.
QString ExecutableFolder() { return ExtractFilePath(ExecutablePath()); }

QString FirstCommandLineToken(QStringView text)
{
    auto isSpace = [](QChar c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; };
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isSpace(text[i]))
        ++i;
    QString token;
    bool quoted = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            // Inside quotes a doubled quote yields a literal quote: `"a b""c" d` gives `a b"c`.
            // Quotes are otherwise dropped, so `""` gives an empty token.
            if (quoted && i + 1 < n && text[i + 1] == u'"') {
                token += u'"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (!quoted && isSpace(c)) {
            break;
        } else {
            token += c;
        }
    }
    return token;
}

bool ShowFileProperties(const QString &path) { return platform::ShowItemProperties(path); }

bool OpenContainingFolder(const QString &path)
{
    const QString folder = ExtractFilePath(path);
    // A bare name without a slash has no folder and fails.
    return !folder.isEmpty() && platform::OpenWithDesktop(folder);
}

qint64 RunProgram(const QString &program, const QStringList &arguments)
{
    QStringList args;
    for (const QString &a : arguments) {
        // Each argument is trimmed of blanks up to space, and arguments left empty are dropped
        // before StartProgram sees the list.
        const QString t = TrimBlanks(a);
        if (!t.isEmpty())
            args.append(t);
    }
    return platform::StartProgram(program, args);
}

qint64 RunProgramAndWait(const QString &program, const QStringList &arguments, int)
{
    return RunProgram(program, arguments);
}

TMyFileVersionInfo ReadVersionInfo(const QString &fileName)
{
    TMyFileVersionInfo info;
    const QString self = ExecutablePath();
    if (fileName.isEmpty() || self.isEmpty())
        return info;
    const platform::FileStatus a = platform::GetFileStatus(fileName);
    const platform::FileStatus b = platform::GetFileStatus(self);
    // Files are compared by device and inode, so another path or hard link to the running
    // executable also matches. Any other file gets an empty record.
    if (!a.exists || a.device != b.device || a.inode != b.inode)
        return info;
    const QString product = QStringLiteral("tavio");
    const QString version = QStringLiteral(TAVIO_VERSION);
    info.FileDescription = product;
    info.FileVersion = version;
    info.InternalName = product;
    info.OriginalFilename = product;
    info.ProductName = product;
    info.ProductVersion = version;
    return info;
}

QString ExecutableVersion() { return ReadVersionInfo(ExecutablePath()).FileVersion; }

QString ProductTitle()
{
    const QString name = ReadVersionInfo(ExecutablePath()).ProductName;
    // Falls back to the executable's base name when the version record is empty.
    return name.isEmpty() ? ExtractFileBaseName(ExecutablePath()) : name;
}

QString ExecutableComments() { return ReadVersionInfo(ExecutablePath()).Comments; }

QString SpecialFolder(int folderId)
{
    const QString folder = platform::StandardFolder(folderId);
    // Adds a trailing slash; an unknown id gives an empty string, not "/".
    return folder.isEmpty() ? QString() : EnsureSuffix(folder, u"/");
}

QString EnsurePrefix(QStringView text, QStringView prefix)
{
    // An empty prefix always counts as present, so the text comes back unchanged.
    return text.startsWith(prefix) ? text.toString() : prefix.toString() + text.toString();
}

QString RemovePrefix(QStringView text, QStringView prefix)
{
    return !prefix.isEmpty() && text.startsWith(prefix) ? text.sliced(prefix.size()).toString() : text.toString();
}

QString RemoveAllPrefixes(QStringView text, QStringView prefix)
{
    // An empty prefix returns at once; the loop below would never end on it.
    if (prefix.isEmpty())
        return text.toString();
    while (text.startsWith(prefix))
        text = text.sliced(prefix.size());
    return text.toString();
}

QString EnsureSuffix(QStringView text, QStringView suffix)
{
    return text.endsWith(suffix) ? text.toString() : text.toString() + suffix.toString();
}

QString RemoveSuffix(QStringView text, QStringView suffix)
{
    return !suffix.isEmpty() && text.endsWith(suffix) ? text.chopped(suffix.size()).toString() : text.toString();
}

QString RemoveAllSuffixes(QStringView text, QStringView suffix)
{
    // An empty suffix returns at once; the loop below would never end on it.
    if (suffix.isEmpty())
        return text.toString();
    while (text.endsWith(suffix))
        text = text.chopped(suffix.size());
    return text.toString();
}

QString RightStr(QStringView text, int n)
{
    if (n <= 0)
        return QString();
    if (n >= text.size())
        return text.toString();
    return text.sliced(text.size() - n).toString();
}

QString LeadingRunOf(QStringView text, QStringView characters, int maxLength)
{
    qsizetype i = 0;
    // A negative maxLength means no limit: ("  ab", " ", 1) gives " ", and ("  ab", " ", -1) gives
    // "  ".
    const qsizetype limit = maxLength < 0 ? text.size() : std::min<qsizetype>(maxLength, text.size());
    while (i < limit && characters.contains(text[i]))
        ++i;
    return text.first(i).toString();
}

QString CutToken(QString &text, QStringView delimiter)
{
    // Removes the token and its delimiter from text: "a,b,c" with "," returns "a" and leaves
    // "b,c". Without the delimiter the whole text is returned and text is emptied.
    const qsizetype i = delimiter.isEmpty() ? -1 : text.indexOf(delimiter);
    QString token;
    if (i < 0) {
        token = text;
        text.clear();
    } else {
        token = text.left(i);
        text.remove(0, i + delimiter.size());
    }
    return token;
}

QString ToHalfWidth(QStringView text) { return platform::MapString(text, platform::MapHalfWidth); }

QString ReplaceText(QStringView text, QStringView oldText, QStringView newText, bool caseSensitive)
{
    QString out = text.toString();
    // An empty oldText returns the text unchanged, avoiding QString::replace's handling of an
    // empty pattern.
    if (oldText.isEmpty())
        return out;
    return out.replace(oldText.toString(), newText.toString(), caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}
