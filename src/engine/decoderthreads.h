#pragma once
// The video decoders' threads. libav's decoders decode as many frames at once as the machine has
// processors, and every frame in flight keeps pictures of its own: on a machine with many
// processors a 1080p film costs hundreds of megabytes for no gain in smoothness. Two frame
// threads keep 4K and high-bitrate streams smooth (bench/video_cpu.sh, bench/playing_memory.sh).

#include <gst/gst.h>

namespace engine {

// The most frame threads a decoder is given.
constexpr int kMaxDecoderThreads = 2;

// The thread count for a decoder whose "max-threads" is setting (0: as many as processors) on a
// machine of processors: at most kMaxDecoderThreads, never more than it would take by itself.
int BoundedDecoderThreads(int setting, int processors);

// From now on every decoder the pipeline (a playbin) makes gets the bounded thread count.
void BoundDecoderThreads(GstElement *playbin);

} // namespace engine
