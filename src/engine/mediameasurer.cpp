/*
 * Measures a media file's length, picture size and frame rate with GStreamer's discoverer and, for
 * an ASF file with a picture, replaces the discoverer's frame rate with one measured from the
 * video's presentation times. MeasureMedia fixes one deadline for the whole job and passes it on:
 * first to the discovery, then to MediaInfoOfDiscovery, which may run a filesrc and asfdemux
 * pipeline until that deadline. In that pipeline every demuxer pad gets a fakesink, and the first
 * video pad also gets a buffer probe. The probe fills a TimestampCollector that it shares, under
 * its mutex, with the calling thread. FrameRateFromTimestamps turns the collected times into a
 * rate snapped to a whole or 1000/1001 value.
 */
#include "engine/mediameasurer.h"

#include "engine/discovery.h"
#include "engine/gstsupport.h"
#include "platform/files.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace engine {

namespace {

using Clock = DiscoveryClock;

// The probe stops after this many times and posts an application message, which ends the wait on
// the bus early.
constexpr int kTimestampFrames = 300;
constexpr long long kAsfTimeStepNs = 1000000;  // ASF keeps presentation times in milliseconds


// Collects the presentation times of the first video stream an ASF demuxer puts out.
struct TimestampCollector {
    // Owned by AsfFrameRateFromTimestamps, which stops the pipeline before the collector goes out
    // of scope.
    GstElement *pipeline = nullptr;
    std::mutex lock;
    std::vector<long long> times;
    // Set under the lock because pad-added can run on a streaming thread; only the first video pad
    // gets the probe.
    bool haveVideo = false;
    // Once set, later buffers are ignored, so the message is posted only once.
    bool finished = false;
};

// Runs on the streaming thread; a buffer without a valid PTS adds no time but still passes on.
GstPadProbeReturn OnVideoBuffer(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto *c = static_cast<TimestampCollector *>(data);
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    bool post = false;
    {
        std::lock_guard<std::mutex> guard(c->lock);
        if (c->finished)
            return GST_PAD_PROBE_OK;
        if (buffer && GST_BUFFER_PTS_IS_VALID(buffer))
            c->times.push_back((long long)GST_BUFFER_PTS(buffer));
        if (int(c->times.size()) >= kTimestampFrames) {
            c->finished = true;
            post = true;
        }
    }
    // The message is posted after the lock is released, so the bus is never entered while the
    // collector is held.
    if (post)
        gst_element_post_message(c->pipeline,
                                 gst_message_new_application(GST_OBJECT(c->pipeline),
                                                             gst_structure_new_empty("tavio-frames")));
    return GST_PAD_PROBE_OK;
}

void OnDemuxPad(GstElement *, GstPad *pad, gpointer data)
{
    auto *c = static_cast<TimestampCollector *>(data);
    // Every pad gets a fakesink, so the demuxer never pushes into an unlinked pad. sync off lets
    // data flow as fast as it is read, not in real time.
    GstElement *sink = gst_element_factory_make("fakesink", nullptr);
    if (!sink)
        return;
    g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add(GST_BIN(c->pipeline), sink);
    gst_element_sync_state_with_parent(sink);
    GstPad *sinkPad = gst_element_get_static_pad(sink, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);

    // A freshly added pad may have no current caps yet, so the code falls back to querying them.
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    bool video = false;
    if (caps) {
        if (gst_caps_get_size(caps) > 0)
            video = g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "video/");
        gst_caps_unref(caps);
    }
    if (!video)
        return;
    {
        std::lock_guard<std::mutex> guard(c->lock);
        if (c->haveVideo)
            return;
        c->haveVideo = true;
    }
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, OnVideoBuffer, c, nullptr);
}

// The frame rate of an ASF file's first video stream from its presentation times; 0 when they
// do not tell. (The ASF demuxer reports 25/1 for streams whose rate it does not know.)
double AsfFrameRateFromTimestamps(const QString &fileName, Clock::time_point deadline)
{
    TimestampCollector c;
    c.pipeline = gst_pipeline_new(nullptr);
    GstElement *source = gst_element_factory_make("filesrc", nullptr);
    GstElement *demux = gst_element_factory_make("asfdemux", nullptr);
    // Elements outside a bin are floating, so each one is sunk before it is unreffed.
    if (!c.pipeline || !source || !demux) {
        if (source)
            gst_object_unref(gst_object_ref_sink(source));
        if (demux)
            gst_object_unref(gst_object_ref_sink(demux));
        if (c.pipeline)
            gst_object_unref(c.pipeline);
        return 0;
    }
    const QByteArray native = QFile::encodeName(fileName);
    g_object_set(source, "location", native.constData(), nullptr);
    gst_bin_add_many(GST_BIN(c.pipeline), source, demux, nullptr);
    double rate = 0;
    if (gst_element_link(source, demux)) {
        g_signal_connect(demux, "pad-added", G_CALLBACK(OnDemuxPad), &c);
        GstBus *bus = gst_element_get_bus(c.pipeline);
        if (gst_element_set_state(c.pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
            // Any of the three message kinds (end of stream, error, the probe's message) ends the
            // wait; the times gathered so far are used either way.
            for (;;) {
                const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
                if (left.count() <= 0)
                    break;
                GstMessage *m = gst_bus_timed_pop_filtered(
                    bus, GstClockTime(left.count()),
                    GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_APPLICATION));
                if (!m)
                    break;  // out of time
                gst_message_unref(m);
                break;
            }
        }
        // Going to NULL stops the streaming threads, so the probe cannot append to times while
        // they are moved out.
        gst_element_set_state(c.pipeline, GST_STATE_NULL);
        gst_object_unref(bus);
        std::lock_guard<std::mutex> guard(c.lock);
        rate = FrameRateFromTimestamps(std::move(c.times), kAsfTimeStepNs);
    }
    gst_object_unref(c.pipeline);
    return rate;
}

bool IsAsf(GstDiscovererInfo *info)
{
    GstDiscovererStreamInfo *top = gst_discoverer_info_get_stream_info(info);
    if (!top)
        return false;
    bool asf = false;
    if (GstCaps *caps = gst_discoverer_stream_info_get_caps(top)) {
        if (gst_caps_get_size(caps) > 0)
            asf = g_str_equal(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "video/x-ms-asf");
        gst_caps_unref(caps);
    }
    gst_discoverer_stream_info_unref(top);
    return asf;
}

} // namespace

// Example with step 1e6 ns and times 0, 33, 67 and 100 ms: intervals 3, span 1e8 ns, estimate 30.
// The bounds are low 29.70 and high 30.30, so whole candidates run from 30 to 30 and the result is
// 30.
double FrameRateFromTimestamps(std::vector<long long> times, long long step)
{
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    // Duplicates are removed first, so repeated stamps cannot shorten the average interval; fewer
    // than 3 distinct times gives 0.
    if (times.size() < 3)
        return 0;
    const double intervals = double(times.size() - 1);
    const double span = double(times.back() - times.front());
    if (span <= 0)
        return 0;
    const double estimate = intervals * 1e9 / span;
    if (step <= 0)
        return estimate;
    // Each time is off by less than one step, so the span is too.
    const double slack = 1e-9 * span;
    const double low = intervals * 1e9 / (span + double(step) + slack);
    // When one step is as large as the span, any rate up to infinity fits, so high is unbounded.
    const double high = double(step) < span ? intervals * 1e9 / (span - double(step) - slack) : HUGE_VAL;
    const auto nearestIn = [&](double scale) -> double {
        // Candidates n * scale inside [low, high], the one nearest the estimate.
        const double first = std::ceil(low / scale);
        const double last = std::floor(high / scale);
        // A scale with no multiple inside the range gives 0, so the next scale is tried; first < 1
        // rules out a rate of zero.
        if (!(first <= last) || first < 1)
            return 0;
        double n = std::round(estimate / scale);
        n = std::clamp(n, first, last);
        return n * scale;
    };
    // Whole rates are tried before NTSC ones, so a whole rate wins whenever it fits the range, as
    // it can with few frames.
    if (const double whole = nearestIn(1.0); whole > 0)
        return whole;
    if (const double ntsc = nearestIn(1000.0 / 1001.0); ntsc > 0)
        return ntsc;
    return estimate;
}

double AsfFrameRate(const QString &fileName, std::chrono::milliseconds timeout)
{
    // Gives 0 for an empty name, a timeout of zero or less, anything but a regular file, or
    // GStreamer failing to start.
    if (fileName.isEmpty() || timeout.count() <= 0 || !platform::GetFileStatus(fileName).isRegular ||
        !EnsureGStreamer())
        return 0;
    return AsfFrameRateFromTimestamps(fileName, Clock::now() + timeout);
}

TMediaInfo MediaInfoOfDiscovery(GstDiscovererInfo *info, const QString &fileName, Clock::time_point deadline)
{
    TMediaInfo media;
    const GstClockTime duration = gst_discoverer_info_get_duration(info);
    if (GST_CLOCK_TIME_IS_VALID(duration))
        media.Duration = double(duration) / double(GST_SECOND);

    if (GstDiscovererVideoInfo *video = FirstMovingVideo(info)) {
        const int width = int(gst_discoverer_video_info_get_width(video));
        const int height = int(gst_discoverer_video_info_get_height(video));
        // Size is kept only when both sides are positive, and the ASF measurement below depends on
        // a width.
        if (width > 0 && height > 0) {
            media.Width = width;
            media.Height = height;
        }
        media.FrameRate = FrameRateFromFraction(gst_discoverer_video_info_get_framerate_num(video),
                                                gst_discoverer_video_info_get_framerate_denom(video));
    }

    // The timestamp measurement uses only what is left of the deadline after discovery.
    if (media.Width > 0 && IsAsf(info)) {
        const double measured = AsfFrameRateFromTimestamps(fileName, deadline);
        if (measured > 0)
            media.FrameRate = FrameRateFromFrameTime(1.0 / measured);
    }
    return media;
}

TMediaInfo MeasureMedia(const QString &fileName, std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    DiscovererInfoRef info = DiscoverFile(fileName, timeout);
    if (!info)
        return {};
    TMediaInfo media = MediaInfoOfDiscovery(info.get(), fileName, deadline);
    if (Clock::now() > deadline)
        return {};  // the time limit holds for the whole measurement
    return media;
}

void InstallMediaMeasurer(std::chrono::milliseconds timeout)
{
    // The timeout is captured by value, so every later measurement uses the one given here.
    SetMediaMeasurer([timeout](const QString &fileName) { return MeasureMedia(fileName, timeout); });
}

} // namespace engine
