#pragma once
// One run of GStreamer's discoverer over a local file, shared by the measurement and the details:
// each call has its own discoverer and a time limit, and only regular files are read (a FIFO or a
// device would block the source element).

#include "tags/mediameasure.h"

#include <QString>

#include <gst/pbutils/pbutils.h>

#include <chrono>
#include <functional>
#include <memory>

namespace engine {

using DiscoveryClock = std::chrono::steady_clock;

struct DiscovererInfoDeleter {
    void operator()(GstDiscovererInfo *i) const { g_object_unref(i); }
};
using DiscovererInfoRef = std::unique_ptr<GstDiscovererInfo, DiscovererInfoDeleter>;

// The discoverer's report on the file, or null when it is no regular file, is not media, or takes
// longer than the timeout. A file some of whose streams lack a decoder still counts as media.
DiscovererInfoRef DiscoverFile(const QString &fileName, std::chrono::milliseconds timeout);

// The first video stream that is not a still image (cover art of an audio file is no video);
// null when there is none. Owned by info.
GstDiscovererVideoInfo *FirstMovingVideo(GstDiscovererInfo *info);

// Every stream of the report, containers included (the discoverer's own flat list leaves those
// out), from the top down. The streams are owned by info.
void ForEachStream(GstDiscovererInfo *info, const std::function<void(GstDiscovererStreamInfo *)> &visit);

// Duration, video size and frame rate from the report. The frame rate of an ASF file is measured
// from its frame times (its demuxer reports 25/1 when it does not know), within the deadline.
TMediaInfo MediaInfoOfDiscovery(GstDiscovererInfo *info, const QString &fileName,
                                DiscoveryClock::time_point deadline);

} // namespace engine
