/*
 * Plays one media file through a GStreamer playbin whose video branch ends in a BGR appsink, and
 * hands each decoded frame with its stream time to OnFrame on the streaming thread. Open builds
 * the Pipeline, installs the sink callbacks, an event probe on the sink pad and a synchronous bus
 * handler, then waits in PAUSED for preroll or an error before reporting size, rate and duration.
 * The Pipeline is shared by the caller's thread and the streaming threads: pendingSeek holds back
 * Deliver until the latest seek's flush or segment reaches the sink, and waitLock with waitDone
 * carries the preroll outcome to Open. Close sets the pipeline to NULL before it removes the bus
 * handler and the probe, and only then frees the Pipeline those callbacks point to.
 */
#include "capture/gstcaptureengine.h"

#include "engine/audiobin.h"
#include "engine/gstsupport.h"

#include <QFileInfo>

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace capture {

using engine::ElementRef;

// State of one open file, owned through d; the pad probe and the bus context hold raw pointers to
// it, so it must outlive both until Close removes them.
struct TGstCaptureEngine::Pipeline {
    ElementRef playbin;
    ElementRef audioBin;
    ElementRef appsink;
    engine::PadRef sinkPad;
    // Id returned by gst_pad_add_probe; 0 means no probe is installed, which Close checks before
    // removing it.
    gulong probe = 0;
    // Set only after Open has prerolled and found a video stream, so a failed Open never reports
    // IsOpen.
    bool open = false;
    bool grabber = false;
    bool running = false;
    // Rate passed in every seek SeekTo builds, so a later plain seek keeps the rate SetRate chose.
    double rate = 1.0;

    // The sequence number of the latest seek until its flush has reached the sink; 0 when no
    // seek is outstanding. Frames are not delivered while it is set.
    std::atomic<guint32> pendingSeek{0};

    // Open waits here for the first frame (or the failure).
    std::mutex waitLock;
    // Guards prerolled and failed; the bus handler sets them and Open's wait predicate reads them.
    std::condition_variable waitDone;
    bool prerolled = false;
    bool failed = false;

    // The streaming thread's picture layout, kept while the caps stay the same.
    engine::CapsRef infoCaps;
    // Built from infoCaps by Deliver and rebuilt only when a sample carries a different caps
    // pointer, which skips reparsing for every frame.
    GstVideoInfo info;

    GstElement *Pipe() const { return playbin.get(); }
};

namespace {

double Seconds(GstClockTime t)
{
    // A count of nanoseconds becomes seconds, e.g. 1500000000 gives 1.5.
    return double(t) / double(GST_SECOND);
}

GstClockTime Nanoseconds(double seconds)
{
    // Rounds to the nearest nanosecond, e.g. 0.04 s gives 40000000; zero, negative and NaN all
    // give 0, because the comparison fails for each.
    return seconds > 0 ? GstClockTime(seconds * double(GST_SECOND) + 0.5) : 0;
}

// The stream time of the sample's buffer: its PTS through the sample's segment. After an exact
// seek the decoder clips the frame that spans the seek's target to the segment: its PTS then is
// the target and its duration shortened. Its end is kept, so the frame's own start is one frame
// before that end.
bool SampleStreamTime(GstSample *sample, int rateNumerator, int rateDenominator, double *time)
{
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    const GstSegment *segment = gst_sample_get_segment(sample);
    if (!buffer || !segment || !GST_BUFFER_PTS_IS_VALID(buffer))
        return false;
    GstClockTime pts = GST_BUFFER_PTS(buffer);
    // Worked case at 25/1 fps, where one frame lasts 40 ms: a seek to 1.01 s clips the frame
    // spanning 1.00 to 1.04 to PTS 1.01 with duration 0.03; its end is 1.04, end minus frame is
    // 1.00, which is below 1.01, so the PTS becomes 1.00. An unclipped frame has end minus frame
    // equal to its PTS and stays as it is; end >= frame keeps the subtraction from wrapping.
    if (pts == segment->start && GST_BUFFER_DURATION_IS_VALID(buffer) && rateNumerator > 0 && rateDenominator > 0) {
        const GstClockTime frame = gst_util_uint64_scale(GST_SECOND, guint64(rateDenominator), guint64(rateNumerator));
        const GstClockTime end = pts + GST_BUFFER_DURATION(buffer);
        if (end >= frame && end - frame < pts)
            pts = end - frame;
    }
    // That start lies before the segment's start: its stream time is below the segment's time.
    guint64 t = 0;
    // Returns 1 for a result at or after stream time zero, -1 when the position maps before it,
    // and 0 when it cannot be converted.
    const int sign = gst_segment_to_stream_time_full(segment, GST_FORMAT_TIME, pts, &t);
    if (sign == 0)
        return false;
    *time = sign > 0 ? Seconds(t) : -Seconds(t);
    return true;
}

} // namespace

TGstCaptureEngine::TGstCaptureEngine() : TGstCaptureEngine(Options{}) {}

TGstCaptureEngine::TGstCaptureEngine(Options options) : m_options(std::move(options)) {}

TGstCaptureEngine::~TGstCaptureEngine()
{
    // Close stops the streaming threads before m_options and d are destroyed, so no callback can
    // reach a half-destroyed engine.
    Close();
}

// ---- Callbacks (streaming threads) -------------------------------------------------------

static GstFlowReturn OnNewSample(GstAppSink *sink, gpointer self)
{
    // Pulling takes a reference that is dropped once Deliver returns; GST_FLOW_OK is returned even
    // when nothing was pulled, so streaming goes on.
    if (GstSample *sample = gst_app_sink_pull_sample(sink)) {
        static_cast<TGstCaptureEngine *>(self)->Deliver(sample, false);
        gst_sample_unref(sample);
    }
    return GST_FLOW_OK;
}

static GstFlowReturn OnNewPreroll(GstAppSink *sink, gpointer self)
{
    // The frame shown while paused, after Open, a seek or a step, takes the same path with preroll
    // set.
    if (GstSample *sample = gst_app_sink_pull_preroll(sink)) {
        static_cast<TGstCaptureEngine *>(self)->Deliver(sample, true);
        gst_sample_unref(sample);
    }
    return GST_FLOW_OK;
}

// Watches the sink's events for the flush (or the new segment) of the latest seek.
static GstPadProbeReturn OnSinkEvent(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    // Data is the Pipeline passed to gst_pad_add_probe, not the engine.
    auto *d = static_cast<TGstCaptureEngine::Pipeline *>(data);
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (event && (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP || GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT)) {
        guint32 expected = d->pendingSeek.load();
        // Clears the gate only if it still holds the seqnum read above; a newer seek stored by
        // SeekTo in between keeps frames held back.
        if (expected != 0 && gst_event_get_seqnum(event) == expected)
            d->pendingSeek.compare_exchange_strong(expected, 0);
    }
    return GST_PAD_PROBE_OK;
}

// Allocated in Open and deleted by the destroy notify given to gst_bus_set_sync_handler, which
// runs when Close replaces the handler.
struct BusContext {
    TGstCaptureEngine *engine;
    TGstCaptureEngine::Pipeline *d;
};

// Every message of the pipeline's bus comes here, on the thread that posts it; nothing is queued.
static GstBusSyncReply OnBusMessage(GstBus *, GstMessage *message, gpointer data)
{
    auto *context = static_cast<BusContext *>(data);
    TGstCaptureEngine::Pipeline *d = context->d;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE: {
        // The pipeline has prerolled: whatever seek was outstanding has settled, even one whose
        // events lost their sequence number on the way.
        d->pendingSeek.store(0);
        // Notifying under the lock means Open cannot check the predicate and then sleep past this
        // wake-up.
        std::lock_guard lock(d->waitLock);
        d->prerolled = true;
        d->waitDone.notify_all();
        break;
    }
    // Ends Open's wait as a failure; once Open has returned, only the flag is set.
    case GST_MESSAGE_ERROR: {
        std::lock_guard lock(d->waitLock);
        d->failed = true;
        d->waitDone.notify_all();
        break;
    }
    case GST_MESSAGE_EOS:
        // Runs on the thread that posted the message, so the handler must hand work to its own
        // thread itself.
        if (context->engine->OnEndOfStream)
            context->engine->OnEndOfStream();
        break;
    default:
        break;
    }
    // Every message is freed here and none is queued for an asynchronous watch.
    return GST_BUS_DROP;
}

void TGstCaptureEngine::Deliver(GstSample *sample, bool preroll)
{
    // Frames are dropped while a seek is outstanding, so a frame decoded before the flush never
    // reaches OnFrame.
    if (!d || d->pendingSeek.load() != 0 || !OnFrame)
        return;
    GstCaps *caps = gst_sample_get_caps(sample);
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    if (!caps || !buffer)
        return;
    // Compared by pointer: equal caps in a new object are parsed again.
    if (caps != d->infoCaps.get()) {
        if (!gst_video_info_from_caps(&d->info, caps))
            return;
        d->infoCaps = engine::CapsRef::Share(caps);
    }
    double time = 0;
    // A sample without a valid PTS or with an unconvertible segment is skipped.
    if (!SampleStreamTime(sample, d->info.fps_n, d->info.fps_d, &time))
        return;
    GstVideoFrame frame;
    // BGR is packed into plane 0, so that plane's pointer and stride describe the whole picture.
    if (!gst_video_frame_map(&frame, &d->info, buffer, GST_MAP_READ))
        return;
    TCaptureFrame view;
    view.data = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    view.width = GST_VIDEO_FRAME_WIDTH(&frame);
    view.height = GST_VIDEO_FRAME_HEIGHT(&frame);
    view.stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    view.time = time;
    view.preroll = preroll;
    // The view points into the mapped buffer and is valid only until the unmap after OnFrame
    // returns; a receiver that keeps the pixels must copy them.
    OnFrame(view);
    gst_video_frame_unmap(&frame);
}

// ---- Opening and closing ---------------------------------------------------------------

TCaptureOpenResult TGstCaptureEngine::Open(const QString &path, bool grabber)
{
    // Closing first lets a reopen replace the previous pipeline; every early return below reports
    // CannotOpen.
    Close();
    TCaptureOpenResult result;
    result.error = TCaptureOpenError::CannotOpen;
    if (!engine::EnsureGStreamer() || !QFileInfo(path).isFile())
        return result;

    d = std::make_unique<Pipeline>();
    d->playbin = engine::MakeElement(QStringLiteral("playbin"), QStringLiteral("capture"));
    if (!d->playbin) {
        d.reset();
        return result;
    }

    // Video: convert to BGR for the sink that hands each frame over.
    engine::GErrorHolder error;
    ElementRef videoBin = ElementRef::Adopt(
        gst_parse_bin_from_description("videoconvert ! appsink name=capturesink", TRUE, error.out()));
    if (!videoBin) {
        d.reset();
        return result;
    }
    // Turns the floating reference ElementRef adopted into a full one, so videoBin keeps its own
    // reference when playbin takes the bin as video-sink.
    gst_object_ref_sink(videoBin.get());
    d->appsink = ElementRef::Adopt(gst_bin_get_by_name(GST_BIN(videoBin.get()), "capturesink"));
    engine::CapsRef caps = engine::CapsRef::Adopt(
        gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGR", nullptr));
    // Caps restrict the sink to BGR so videoconvert converts; with qos off, no lateness limit and
    // drop off, late frames are still delivered. The last sample is kept for LastFrame.
    g_object_set(d->appsink.get(), "caps", caps.get(), "sync", gboolean(m_options.sync), "qos", FALSE,
                 "max-lateness", gint64(-1), "drop", FALSE, "enable-last-sample", TRUE, "emit-signals", FALSE,
                 nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = OnNewSample;
    callbacks.new_preroll = OnNewPreroll;
    // Callbacks replace signals (emit-signals is off); this is passed without a destroy notify.
    gst_app_sink_set_callbacks(GST_APP_SINK(d->appsink.get()), &callbacks, this, nullptr);
    d->sinkPad = engine::PadRef::Adopt(gst_element_get_static_pad(d->appsink.get(), "sink"));
    // FLUSH_STOP is a flush event, so both probe types are needed to see it as well as SEGMENT.
    d->probe = gst_pad_add_probe(d->sinkPad.get(),
                                 GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                                 OnSinkEvent, d.get(), nullptr);

    // Sound: the player's own output bin, so mute and volume work the same way.
    d->audioBin = engine::MakeAudioBin(100, 0, m_options.audioSink);
    // Without an audio bin, playbin's own audio sink is used.
    if (d->audioBin)
        g_object_set(d->Pipe(), "audio-sink", d->audioBin.get(), nullptr);
    const QByteArray uri = engine::UriOfFile(QFileInfo(path).absoluteFilePath());
    g_object_set(d->Pipe(), "uri", uri.constData(), "video-sink", videoBin.get(), nullptr);

    engine::BusRef bus = engine::BusRef::Adopt(gst_element_get_bus(d->Pipe()));
    // The handler runs on the posting thread and BusContext is freed by the lambda when the
    // handler is replaced.
    gst_bus_set_sync_handler(bus.get(), OnBusMessage, new BusContext{this, d.get()},
                             [](gpointer p) { delete static_cast<BusContext *>(p); });

    // The first frame is decoded and shown, paused, before Open returns.
    bool prerolled = false;
    // PAUSED completes asynchronously; the wait ends on ASYNC_DONE, on ERROR, or after
    // openTimeoutMs, and the predicate covers spurious wake-ups and a notify sent before waiting.
    if (gst_element_set_state(d->Pipe(), GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE) {
        std::unique_lock lock(d->waitLock);
        d->waitDone.wait_for(lock, std::chrono::milliseconds(m_options.openTimeoutMs),
                             [this] { return d->prerolled || d->failed; });
        // An error wins even if preroll was also reported.
        prerolled = d->prerolled && !d->failed;
    }
    if (!prerolled) {
        Close();
        return result;
    }

    gint videos = 0;
    g_object_get(d->Pipe(), "n-video", &videos, nullptr);
    engine::CapsRef current = engine::CapsRef::Adopt(gst_pad_get_current_caps(d->sinkPad.get()));
    GstVideoInfo info;
    // An audio-only file, caps not yet negotiated, or a zero size gives NoVideo.
    if (videos < 1 || !current || !gst_video_info_from_caps(&info, current.get()) || info.width < 1 ||
        info.height < 1) {
        Close();
        result.error = TCaptureOpenError::NoVideo;
        return result;
    }
    result.error = TCaptureOpenError::None;
    result.width = info.width;
    result.height = info.height;
    result.rateNumerator = info.fps_n;
    result.rateDenominator = info.fps_d;
    gint64 duration = 0;
    // An unknown or zero duration leaves result.duration at its default.
    if (gst_element_query_duration(d->Pipe(), GST_FORMAT_TIME, &duration) && duration > 0)
        result.duration = Seconds(GstClockTime(duration));
    d->open = true;
    d->grabber = grabber;
    return result;
}

void TGstCaptureEngine::Close()
{
    if (!d)
        return;
    // NULL joins the streaming threads: after it no callback runs.
    gst_element_set_state(d->Pipe(), GST_STATE_NULL);
    // Clearing the sync handler triggers the destroy notify that deletes BusContext.
    engine::BusRef bus = engine::BusRef::Adopt(gst_element_get_bus(d->Pipe()));
    if (bus)
        gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
    // The probe's user data is the Pipeline, so it is removed before d is reset.
    if (d->probe)
        gst_pad_remove_probe(d->sinkPad.get(), d->probe);
    d.reset();
}

bool TGstCaptureEngine::IsOpen() const
{
    return d && d->open;
}

bool TGstCaptureEngine::GrabberActive() const
{
    return IsOpen() && d->grabber;
}

// ---- Transport -------------------------------------------------------------------------

void TGstCaptureEngine::Play()
{
    if (!IsOpen())
        return;
    // Running is recorded whatever the state change returns.
    d->running = true;
    gst_element_set_state(d->Pipe(), GST_STATE_PLAYING);
}

void TGstCaptureEngine::Pause()
{
    if (!IsOpen())
        return;
    d->running = false;
    gst_element_set_state(d->Pipe(), GST_STATE_PAUSED);
}

bool TGstCaptureEngine::IsRunning() const
{
    return IsOpen() && d->running;
}

void TGstCaptureEngine::SeekTo(double seconds)
{
    // FLUSH discards queued data, and ACCURATE lands on the target itself rather than on the
    // preceding key frame.
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    GstEvent *seek = gst_event_new_seek(d->rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                                        gint64(Nanoseconds(seconds)), GST_SEEK_TYPE_NONE, -1);
    const guint32 seqnum = gst_event_get_seqnum(seek);
    // Stored before the event is sent, so its flush cannot reach the probe before the gate is set.
    d->pendingSeek.store(seqnum);
    if (!gst_element_send_event(d->Pipe(), seek)) {
        guint32 expected = seqnum;
        // A rejected seek releases the gate, unless a newer seek has already replaced it.
        d->pendingSeek.compare_exchange_strong(expected, 0);
    }
}

void TGstCaptureEngine::Seek(double seconds)
{
    if (IsOpen())
        SeekTo(seconds);
}

bool TGstCaptureEngine::WaitSettled(int timeoutMs)
{
    const GstStateChangeReturn r =
        gst_element_get_state(d->Pipe(), nullptr, nullptr, GstClockTime(timeoutMs) * GST_MSECOND);
    // Blocks until a pending async change completes or the timeout passes; NO_PREROLL counts as
    // settled, while ASYNC after a timeout gives false.
    return r == GST_STATE_CHANGE_SUCCESS || r == GST_STATE_CHANGE_NO_PREROLL;
}

bool TGstCaptureEngine::StepForward(int n)
{
    if (!IsOpen() || n <= 0)
        return false;
    // Step events act in PAUSED, so a running pipeline is paused first.
    if (d->running)
        Pause();
    // A step needs the paused frame in the sink first.
    if (!WaitSettled(10000))
        return false;
    // Steps n buffers, i.e. n frames, at rate 1.0, flushing, not intermediate.
    GstEvent *step = gst_event_new_step(GST_FORMAT_BUFFERS, guint64(n), 1.0, TRUE, FALSE);
    return gst_element_send_event(d->Pipe(), step);
}

double TGstCaptureEngine::Position() const
{
    gint64 position = 0;
    // A failed query or a negative position reads as 0.
    if (!IsOpen() || !gst_element_query_position(d->Pipe(), GST_FORMAT_TIME, &position) || position < 0)
        return 0;
    return Seconds(GstClockTime(position));
}

void TGstCaptureEngine::SetRate(double rate)
{
    // Rejects non-positive and NaN rates, since the comparison fails for NaN, and the current
    // rate.
    if (!IsOpen() || !(rate > 0) || rate == d->rate)
        return;
    d->rate = rate;
    // A plain seek would reset the rate: every seek carries it, and this one sets it.
    SeekTo(Position());
}

void TGstCaptureEngine::SetMute(bool mute)
{
    if (IsOpen() && d->audioBin)
        engine::SetAudioVolume(d->audioBin.get(), mute ? 0 : 100);
}

bool TGstCaptureEngine::LastFrame(QImage *picture, double *time)
{
    if (!IsOpen())
        return false;
    GstSample *raw = nullptr;
    // The property returns a new reference; the GstRef below unrefs it on every return.
    g_object_get(d->appsink.get(), "last-sample", &raw, nullptr);
    if (!raw)
        return false;
    engine::GstRef<GstSample> sample = engine::GstRef<GstSample>::Adopt(raw);
    GstVideoInfo info;
    GstCaps *caps = gst_sample_get_caps(raw);
    GstBuffer *buffer = gst_sample_get_buffer(raw);
    // Parses its own info, because d->info belongs to the streaming thread.
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps) ||
        !SampleStreamTime(raw, info.fps_n, info.fps_d, time))
        return false;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
        return false;
    const int width = GST_VIDEO_FRAME_WIDTH(&frame);
    const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    const auto *data = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    // Copied row by row because the stride can exceed width times 3, e.g. 1278 pixels need 3834
    // bytes per row while a buffer may pad rows to 3836.
    QImage copy(width, height, QImage::Format_BGR888);
    if (!copy.isNull())
        for (int y = 0; y < height; ++y)
            std::memcpy(copy.scanLine(y), data + size_t(y) * size_t(stride), size_t(width) * 3);
    gst_video_frame_unmap(&frame);
    // A null image, i.e. a failed allocation, returns false, but only after the frame is unmapped.
    if (copy.isNull())
        return false;
    *picture = std::move(copy);
    return true;
}

} // namespace capture
