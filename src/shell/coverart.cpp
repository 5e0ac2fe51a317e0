/*
 * Finds a cover picture file for a media file. A tag picture is stored in an art folder under the
 * cache folder, named by its SHA-256 hash plus a suffix from its media type, and reused when
 * already there. Failing that, a picture with one of three fixed names in the media file's folder
 * is looked up.
 */
#include "shell/coverart.h"

#include "platform/files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {

QString SuffixOf(const QString &mediaType)
{
    if (mediaType == QLatin1String("image/png"))
        return QStringLiteral(".png");
    if (mediaType == QLatin1String("image/gif"))
        return QStringLiteral(".gif");
    if (mediaType == QLatin1String("image/bmp"))
        return QStringLiteral(".bmp");
    return QStringLiteral(".jpg");  // what tags carry almost always; viewers read the content
}

// The cache file of a picture; written when it is not there yet (a file of that name holds the
// same bytes). Empty when it cannot be written.
QString CachedPicture(const QByteArray &image, const QString &mediaType, const QString &cacheFolder)
{
    // No cache folder, or an art folder that cannot be made, gives empty, so the caller falls back
    // on a picture beside the file.
    if (cacheFolder.isEmpty() || !QDir().mkpath(cacheFolder + QStringLiteral("/art")))
        return QString();
    // Naming by hash lets the same picture from different files share one cache file.
    const QString name = QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex());
    const QString path = QDir::cleanPath(cacheFolder + QStringLiteral("/art/") + name + SuffixOf(mediaType));
    // An existing file of the right size counts as already written; a file of another size is
    // written over.
    if (QFileInfo(path).isFile() && QFileInfo(path).size() == image.size())
        return path;
    // A failed write gives empty, so CoverArtFile looks beside the media file instead.
    return platform::WriteFileAtomically(path, image) ? path : QString();
}

QString PictureBeside(const QString &mediaPath)
{
    const QDir folder = QFileInfo(mediaPath).absoluteDir();
    const QStringList present = folder.entryList(QDir::Files | QDir::Readable);
    // The wanted names form the outer loop, so cover.jpg wins over folder.jpg whatever order the
    // folder lists them in.
    for (const char *wanted : {"cover.jpg", "folder.jpg", "front.jpg"})
        for (const QString &name : present)
            if (name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0)
                return folder.absoluteFilePath(name);
    return QString();
}

} // namespace

QString CoverArtFile(const QString &mediaPath, const QByteArray &image, const QString &mediaType,
                     const QString &cacheFolder)
{
    // An empty image skips the cache, and a picture that cannot be cached falls through to the
    // folder search.
    if (!image.isEmpty()) {
        const QString cached = CachedPicture(image, mediaType, cacheFolder);
        if (!cached.isEmpty())
            return cached;
    }
    return mediaPath.isEmpty() ? QString() : PictureBeside(mediaPath);
}
