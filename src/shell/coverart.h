#pragma once
// The cover picture the desktop's media controls show for a file: the picture its tags carry,
// written once to a cache file named by the picture's hash; else a picture beside the file
// ("cover.jpg", "folder.jpg" or "front.jpg", in that order, without regard to case); else none.

#include <QByteArray>
#include <QString>

// The picture's file (an absolute path), or empty when there is none. image/mediaType: the
// picture from the tags (may be empty); cacheFolder: where tag pictures are written.
QString CoverArtFile(const QString &mediaPath, const QByteArray &image, const QString &mediaType,
                     const QString &cacheFolder);
