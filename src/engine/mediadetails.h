#pragma once
// Everything GStreamer's discoverer tells about one media file, for the property window's details:
// its length, picture, rates and every tag of its streams, as named attributes.

#include <QList>
#include <QString>

#include <chrono>

namespace engine {

struct TMyMediaAttribute {
    QString name;
    QString value;
};

struct TMyMediaDetails {
    bool ok = false;          // the discoverer read the file as media
    qint64 durationMs = 0;
    int width = 0;            // of the first video stream; 0 without a picture
    int height = 0;
    double frameRate = 0;     // frames per second; 0 when unknown
    qint64 bitRate = 0;       // bits per second of the whole file; 0 when unknown
    // One row per attribute, in the order shown: the established names first ("Duration",
    // "FileSize", "FrameRate" (frames per 1,000 s), "BitRate", "Title", "Author", the "WM/" names
    // of the editable fields...) where the file has a value for them, then the remaining tags
    // under GStreamer's own names.
    // "Duration" is whole seconds (cut, as the window shows the length), "FileSize" bytes,
    // "BitRate" bits per second. The editable fields take what our own tag readers find in the
    // file first (the text the window's fields show), then GStreamer's tags. Binary values (a
    // picture) read as their type and size; long values are cut.
    QList<TMyMediaAttribute> attributes;
};

// Reads the file with the discoverer; ok is false for anything that is not a regular media file
// or takes longer than the timeout. Callable from any thread.
TMyMediaDetails DiscoverMediaDetails(const QString &fileName,
                                     std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

} // namespace engine
