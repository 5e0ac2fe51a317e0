#pragma once
// The video decoders' threads. libav's decoders decode as many frames at once as the machine has
// processors, and every frame in flight keeps pictures of its own (and the decoder a context of
// its own for each): on a machine with many processors a 1080p film costs hundreds of megabytes
// for no gain in smoothness. Two frame threads keep 4K and high-frame-rate streams smooth; up to
// 1080p at 30 frames a second one processor decodes several times faster than the film plays,
// and frame threads there only cost memory (18 MB for two on a 1080p film), a frame of delay
// each, and the work of handing frames between threads (bench/playing_memory.sh,
// bench/video_cpu.sh). Such pictures are decoded in slices instead: a stream cut into slices
// still spreads over the threads, with no picture held for it.

#include <gst/gst.h>

namespace engine {

// The most frame threads a decoder is given.
constexpr int kMaxDecoderThreads = 2;

// The thread count for a decoder whose "max-threads" is setting (0: as many as processors) on a
// machine of processors: at most kMaxDecoderThreads, never more than it would take by itself.
int BoundedDecoderThreads(int setting, int processors);

// The most pixels a second decoded without frame threads: 1920x1088 at 30 frames a second.
constexpr double kSliceThreadsPixelRate = 1920.0 * 1088.0 * 30.0;

// Whether a picture of width x height at fpsN/fpsD frames a second (0/1: not known, taken as
// 30) is decoded in slices only.
bool DecodesInSlices(int width, int height, int fpsN, int fpsD);

// From now on every decoder the pipeline (a playbin) makes gets the bounded thread count, and
// the threads' kind for the picture its stream announces.
void BoundDecoderThreads(GstElement *playbin);

} // namespace engine
