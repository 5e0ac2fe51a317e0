// The video decoders' threads: at most two, never more than the decoder takes by itself, and in
// slices only for pictures one processor keeps up with; set on every decoder a playbin makes.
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

// A playbin whose decoders are bounded, and a decoder of the kind it makes.
class PlaybinDecoder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine::EnsureGStreamer());
        playbin = engine::MakeElement(QStringLiteral("playbin"));
        decoder = engine::MakeElement(QStringLiteral("avdec_h264"));
        if (!playbin || !decoder)
            GTEST_SKIP() << "playbin or avdec_h264 is not installed";
        engine::BoundDecoderThreads(playbin.get());
    }

    engine::ElementRef playbin, decoder;
};

TEST_F(PlaybinDecoder, EveryDecoderThePlaybinSetsUpIsBounded)
{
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

TEST(DecoderThreads, SlicesOnlyUpTo1080pAt30FramesASecond)
{
    const struct {
        int width, height, fpsN, fpsD;
        bool slices;
    } cases[] = {
        {1920, 1080, 30, 1, true},     {1920, 1088, 30000, 1001, true}, {1280, 720, 60, 1, true},
        {1920, 1080, 0, 1, true},      // frame rate not known: taken as 30
        {1920, 1080, 60, 1, false},    {3840, 2160, 24, 1, false},       {2560, 1440, 30, 1, false},
        {0, 0, 30, 1, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(engine::DecodesInSlices(c.width, c.height, c.fpsN, c.fpsD), c.slices)
            << c.width << "x" << c.height << "@" << c.fpsN << "/" << c.fpsD;
}

TEST_F(PlaybinDecoder, TheStreamsPictureChoosesTheThreadsKindBeforeTheDecoderOpens)
{
    g_signal_emit_by_name(playbin.get(), "element-setup", decoder.get());
    // The caps event reaches the probe before the decoder (which, not started, refuses it).
    engine::PadRef sink = engine::PadRef::Adopt(gst_element_get_static_pad(decoder.get(), "sink"));
    gst_pad_set_active(sink.get(), TRUE);
    const auto kindFor = [&](const char *caps) {
        gst_pad_send_event(sink.get(), gst_event_new_stream_start("s"));
        gst_pad_send_event(sink.get(), gst_event_new_caps(gst_caps_from_string(caps)));
        guint kind = 99;
        g_object_get(decoder.get(), "thread-type", &kind, nullptr);
        return kind;
    };
    EXPECT_EQ(kindFor("video/x-h264,width=1920,height=1080,framerate=24/1"), 2u);  // slices
    EXPECT_EQ(kindFor("video/x-h264,width=3840,height=2160,framerate=24/1"), 0u);  // libav's own choice
    gst_pad_set_active(sink.get(), FALSE);
}
