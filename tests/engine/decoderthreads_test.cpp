// The video decoders' frame threads: at most two, and never more than the decoder takes by
// itself, set on every decoder a playbin makes.
#include "engine/decoderthreads.h"
#include "engine/gstsupport.h"

#include <gtest/gtest.h>

TEST(DecoderThreads, BoundedByTwoAndByTheDecodersOwnChoice)
{
    const struct {
        int setting, processors, expected;
    } cases[] = {
        {0, 16, 2},  // automatic on a large machine: the frames of 16 threads held for nothing
        {0, 2, 2},   {0, 1, 1},  {0, 0, 1},  // automatic on small machines, as it would be
        {1, 16, 1},  // a count given already is not raised
        {8, 16, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(engine::BoundedDecoderThreads(c.setting, c.processors), c.expected)
            << c.setting << " " << c.processors;
}

TEST(DecoderThreads, EveryDecoderThePlaybinSetsUpIsBounded)
{
    ASSERT_TRUE(engine::EnsureGStreamer());
    engine::ElementRef playbin = engine::MakeElement(QStringLiteral("playbin"));
    engine::ElementRef decoder = engine::MakeElement(QStringLiteral("avdec_h264"));
    if (!playbin || !decoder)
        GTEST_SKIP() << "playbin or avdec_h264 is not installed";
    engine::BoundDecoderThreads(playbin.get());
    g_object_set(decoder.get(), "max-threads", 0, nullptr);
    g_signal_emit_by_name(playbin.get(), "element-setup", decoder.get());
    int threads = -1;
    g_object_get(decoder.get(), "max-threads", &threads, nullptr);
    EXPECT_EQ(threads, engine::BoundedDecoderThreads(0, int(g_get_num_processors())));
    EXPECT_LE(threads, engine::kMaxDecoderThreads);
    // Elements without a thread count pass untouched.
    engine::ElementRef queue = engine::MakeElement(QStringLiteral("queue"));
    g_signal_emit_by_name(playbin.get(), "element-setup", queue.get());
}
