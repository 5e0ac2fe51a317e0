#include "engine/dsplayer_p.h"

#include "engine/audiobin.h"
#include "engine/decoderthreads.h"
#include "engine/graphfile.h"
#include "engine/mediameasurer.h"
#include "engine/pipelinefacts.h"
#include "engine/timetexts.h"
#include "lists/fileutils.h"
#include "platform/files.h"
#include "platform/uihooks.h"
#include "tags/mytag.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcPlayer, "tavio.player", QtWarningMsg)

using engine::ElementRef;
using engine::PadRef;

namespace {

constexpr int kPrerollTimeoutMs = 15000;
// How long the preroll wait blocks between two rounds of serving the window's events.
constexpr int kPrerollPollMs = 20;
// How long a failed preroll waits for its error message to arrive.
constexpr int kErrorGraceMs = 200;
// From when on a preroll that has not finished looks for a demuxer that gave up.
constexpr int kStallCheckMs = 200;
// How long opening may spend reading frame times where the demuxer's frame rate is not to be
// trusted.
constexpr std::chrono::milliseconds kFrameTimeReadTimeout{3000};
// How long closing waits for a pipeline whose way down to NULL is not immediate.
constexpr GstClockTime kNullStateWait = 5 * GST_SECOND;

// The seeking capability bits of the Windows build's diagnostics.
constexpr int kCanSeekAbsolute = 0x1, kCanSeekForwards = 0x2, kCanSeekBackwards = 0x4,
              kCanGetCurrentPos = 0x8, kCanGetStopPos = 0x10, kCanGetDuration = 0x20;

} // namespace

// TMyDirectShowPlayer

TMyDirectShowPlayer::TMyDirectShowPlayer(QObject *owner) : QObject(owner), d(std::make_unique<Impl>())
{
}

TMyDirectShowPlayer::~TMyDirectShowPlayer()
{
    OnMediaOpen = OnMediaStart = OnMediaEnded = OnMediaPaused = OnMediaPlay = OnMediaStopped = OnMediaClosed =
        OnMediaError = nullptr;
    OnMediaEvent = nullptr;
    OnVideoSizeChange = nullptr;
    OnElementMessage = nullptr;
    TMyDirectShowPlayer::Unload();
    if (m_videoWindow)
        delete m_videoWindow.data();
}

void TMyDirectShowPlayer::Log(const QString &line)
{
    if (OnLog)
        OnLog(line);
    else
        qCInfo(lcPlayer).noquote() << line;
}

void TMyDirectShowPlayer::RaiseError()
{
    // Whatever goes wrong with one opening, and however many messages say so, the window hears
    // about it once.
    if (m_errorRaised)
        return;
    m_errorRaised = true;
    Fire(OnMediaError);
}

bool TMyDirectShowPlayer::IsOpen() const
{
    return d->pipeline.get() != nullptr && !m_prerolling;
}

bool TMyDirectShowPlayer::HoldsFile(const QString &path) const
{
    if (!d->pipeline)
        return false;
    // The lock's own descriptor tells the file even after a rename; without a lock the names
    // are compared as files.
    return d->fileLock.IsLocked() ? d->fileLock.HoldsFile(path) : platform::SameFile(m_fileName, path);
}

int TMyDirectShowPlayer::GetPlayState() const
{
    return IsOpen() ? m_logicalState : psStopped;
}

// Opening

bool TMyDirectShowPlayer::Open(const QString &fileName)
{
    if (m_prerolling && d->pipeline) {
        // The window's events run while an opening waits for its first frame: a second opening
        // then would pull the pipeline from under the first. It is refused, as a second search
        // of the window is (a Close meanwhile ends the waiting opening, and opening works again).
        Log(QStringLiteral("already opening %1; %2 is not opened").arg(m_fileName, fileName));
        platform::Beep();
        return false;
    }
    Close();
    m_started = false;
    m_clockChanged = false;
    m_errorRaised = false;
    m_fileName = fileName;
    ClearFileFacts();
    d->fileLock.Lock(fileName);

    m_opening = true;
    bool cancelled = false;
    const bool ok = OpenPipeline(fileName, cancelled);
    m_opening = false;
    if (cancelled)
        return false;  // closed while it waited: nothing failed, and what runs now is not ours
    if (!ok) {
        d->fileLock.Unlock();
        RaiseError();
        return false;
    }
    ReadOpenedFacts(fileName);
    if (m_videoWindow) {
        if (HasVideoSize() && d->windowSink) {
            LayoutVideoWindow();
            ScheduleSinkRefresh();
            m_videoWindow->show();
        } else {
            m_videoWindow->hide();
        }
    }
    ApplyVolume();
    ApplyBalance();
    // A successful opening ends the closing of the previous file: no closed event follows it.
    m_closing = false;
    Fire(OnMediaOpen);
    return true;
}

void TMyDirectShowPlayer::ClearFileFacts()
{
    m_fileFactsRead = false;
    m_duration = 0;
    m_videoWidth = m_videoHeight = 0;
    m_frameRate = m_frameTime = 0;
    m_frameTimeFromFrames = false;
    m_rate = 1.0;
    m_logicalState = psStopped;
    Album.clear();
    Artist.clear();
    Composer.clear();
    Conductor.clear();
    TitleOrName.clear();
    Writer.clear();
    CoverImage.clear();
    CoverImageType.clear();
}

void TMyDirectShowPlayer::ReadOpenedFacts(const QString &fileName)
{
    // The window checks its start position against the length when the file opens: a length
    // the pipeline learns only while playing is estimated until then.
    gint64 duration = 0;
    if (gst_element_query_duration(d->Pipe(), GST_FORMAT_TIME, &duration) && duration > 0)
        m_duration = double(duration) / 1e9;
    else
        m_duration = engine::ParserDurationEstimate(d->Pipe());
    const TMyTag tag(fileName);
    Album = tag.Texts().Album;
    Artist = tag.Texts().Artist;
    Composer = tag.Texts().Composer;
    Conductor = tag.Texts().Conductor;
    TitleOrName = tag.TitleOrName();
    Writer = tag.Texts().Writer;
    ReadVideoFacts();
    if (HasVideoSize() && engine::BinHasElementOf(d->Pipe(), "asfdemux")) {
        // The ASF demuxer reports 25/1 for streams whose rate it does not know (a 29.97 fps film
        // among them): the frames' own times tell the real frame time.
        const double rate = engine::AsfFrameRate(fileName, kFrameTimeReadTimeout);
        if (rate > 0) {
            m_frameTime = 1.0 / rate;
            m_frameTimeFromFrames = true;
        }
    }
    m_frameRate = m_frameTime > 0 ? double(RoundHalfAway(100.0 / m_frameTime)) / 100.0 : 0.0;
}

bool TMyDirectShowPlayer::OpenPipeline(const QString &fileName, bool &cancelled)
{
    if (!engine::EnsureGStreamer())
        return false;
    const QByteArray uri = MediaUri(fileName);
    if (uri.isEmpty())
        return false;

    // Attempts: the chosen renderer; ximagesink when the renderer failed; audio alone when the
    // video could not be played at all.
    bool videoOff = false;
    bool plainSink = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (d->pipeline)
            Close();
        if (!BuildPipeline(uri, videoOff, plainSink))
            return false;
        const ElementRef playbin = d->pipeline;
        auto *bridge = new engine::TGstBusBridge(this);
        d->bridge = bridge;
        bridge->Attach(playbin.get(), [this](GstMessage *message) { HandleMessage(message); });

        // Preroll: the first frame is decoded and shown before Open returns.
        gst_element_set_state(playbin.get(), GST_STATE_PAUSED);
        const auto r = GstStateChangeReturn(WaitPreroll(playbin.get()));
        // A Close while it waited took the pipeline down already (and another opening may have
        // followed): nothing here is ours to touch any more.
        cancelled = d->pipeline.get() != playbin.get();
        if (!cancelled)
            bridge->Drain();
        cancelled = cancelled || d->pipeline.get() != playbin.get();
        if (cancelled)
            return false;
        if (r == GST_STATE_CHANGE_SUCCESS || r == GST_STATE_CHANGE_NO_PREROLL) {
            StartQualityProbe();
            return true;
        }
        if (r == GST_STATE_CHANGE_ASYNC)
            Log(QStringLiteral("media did not preroll in time: %1").arg(fileName));
        if (!FallBack(r, videoOff, plainSink))
            break;
    }
    // The failed pipeline goes at once: nothing of it may reach the window later.
    const bool wasClosing = m_closing;
    Close();
    m_closing = wasClosing;
    return false;
}

QByteArray TMyDirectShowPlayer::MediaUri(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        return {};
    if (info.suffix().compare(QLatin1String("grf"), Qt::CaseInsensitive) != 0)
        return engine::UriOfFile(info.absoluteFilePath());
    const engine::TGraphFile graph = engine::ReadGraphFile(fileName);
    if (!graph.Ok()) {
        Log(QStringLiteral("%1: %2").arg(graph.error, fileName));
        return {};
    }
    return graph.uri;
}

bool TMyDirectShowPlayer::BuildPipeline(const QByteArray &uri, bool videoOff, bool plainSink)
{
    ElementRef playbin = engine::MakeElement(QStringLiteral("playbin"));
    if (!playbin)
        return false;
    d->uri = uri;
    g_object_set(playbin.get(), "uri", uri.constData(), nullptr);
    engine::BoundDecoderThreads(playbin.get());
    QString error;
    ElementRef audio = engine::MakeAudioBin(m_volume, m_balance, AudioSinkDescription, &error);
    if (!audio) {
        Log(QStringLiteral("audio output cannot be built: %1").arg(error));
        return false;
    }
    g_object_set(playbin.get(), "audio-sink", audio.get(), nullptr);
    d->audioBin = audio;
    SetUpVideoOutput(playbin.get(), videoOff, plainSink);
    d->pipeline = playbin;
    d->openError = false;
    d->openErrorFromVideoSink = false;
    d->seekPending = false;
    d->pipelineRate = 1.0;
    d->atStart = true;
    d->lastPosition = 0;
    d->quality.Reset();
    return true;
}

bool TMyDirectShowPlayer::FallBack(int stateChange, bool &videoOff, bool &plainSink)
{
    if (stateChange != GST_STATE_CHANGE_FAILURE)
        return false;
    if (d->openErrorFromVideoSink && d->windowSink && d->videoSinkFactory != QLatin1String("ximagesink") &&
        !plainSink) {
        Log(QStringLiteral("video renderer %1 failed; falling back to ximagesink").arg(d->videoSinkFactory));
        plainSink = true;
        return true;
    }
    // A file that cannot be read, or whose container is broken, plays no better without its
    // video; and only a failure the pipeline explained may be the video's: another attempt at a
    // failure that said nothing could wait for ever as well.
    const bool unreadable = d->openError && (d->openErrorDomain == GST_RESOURCE_ERROR ||
                                             (d->openErrorDomain == GST_STREAM_ERROR &&
                                              (d->openErrorCode == GST_STREAM_ERROR_TYPE_NOT_FOUND ||
                                               d->openErrorCode == GST_STREAM_ERROR_DEMUX)));
    if (d->openError && !unreadable && !videoOff) {
        Log(QStringLiteral("playing the audio of %1 alone").arg(m_fileName));
        videoOff = true;
        return true;
    }
    return false;
}

void TMyDirectShowPlayer::StartQualityProbe()
{
    if (!d->videoSink)
        return;
    PadRef pad = PadRef::Adopt(gst_element_get_static_pad(d->videoSink.get(), "sink"));
    if (pad)
        d->quality.Attach(pad.get());
}

int TMyDirectShowPlayer::WaitPreroll(GstElement *pipeline)
{
    // The wait runs on the window's thread: between short waits the window's events are served,
    // so it keeps answering, and the bus is read, so that an error of the pipeline ends the wait
    // at once (the state change itself would wait for the time limit). Only a pipeline that
    // neither prerolls nor fails takes the whole limit. A Close meanwhile gives the opening up.
    const QDeadlineTimer deadline(kPrerollTimeoutMs);
    QDeadlineTimer errorGrace;
    const auto ours = [this, pipeline] { return d->pipeline.get() == pipeline; };
    m_prerolling = true;
    GstStateChangeReturn r;
    for (;;) {
        r = gst_element_get_state(pipeline, nullptr, nullptr, GstClockTime(kPrerollPollMs) * GST_MSECOND);
        if (d->bridge)
            d->bridge->Drain();
        if (!ours())
            break;
        if (r == GST_STATE_CHANGE_FAILURE && !d->openError) {
            // The state change fails as soon as a bin sees an error, a moment before the error
            // reaches the bus: the fallbacks need to know what failed.
            if (errorGrace.isForever())
                errorGrace.setRemainingTime(kErrorGraceMs);
            if (!errorGrace.hasExpired()) {
                QThread::msleep(5);
                platform::ProcessEvents();
                if (!ours())
                    break;
                continue;
            }
        }
        if (r != GST_STATE_CHANGE_ASYNC || deadline.hasExpired())
            break;
        if (!d->openError && deadline.remainingTime() < kPrerollTimeoutMs - kStallCheckMs &&
            engine::HasStalledDemuxer(pipeline)) {
            d->openError = true;
            d->openErrorDomain = GST_STREAM_ERROR;
            d->openErrorCode = GST_STREAM_ERROR_DEMUX;
            d->openErrorFromVideoSink = false;
            Log(QStringLiteral("the demuxer stopped without a stream: %1").arg(m_fileName));
        }
        if (d->openError) {
            // A stream that fails beside another that prerolls still opens.
            r = gst_element_get_state(pipeline, nullptr, nullptr, 0);
            if (r == GST_STATE_CHANGE_ASYNC)
                r = GST_STATE_CHANGE_FAILURE;
            break;
        }
        platform::ProcessEvents();
        if (!ours())
            break;
    }
    m_prerolling = false;
    return r;
}

void TMyDirectShowPlayer::ReadVideoFacts()
{
    m_videoWidth = m_videoHeight = 0;
    m_frameTime = 0;
    if (!d->pipeline)
        return;
    int videos = 0;
    g_object_get(d->Pipe(), "n-video", &videos, nullptr);
    if (videos <= 0)
        return;
    GstPad *pad = nullptr;
    g_signal_emit_by_name(d->Pipe(), "get-video-pad", 0, &pad);
    if (!pad)
        return;
    d->videoPad = PadRef::Adopt(pad);
    GstCaps *caps = gst_pad_get_current_caps(pad);
    int w = 0, h = 0;
    double ft = 0;
    if (engine::CapsVideoFacts(caps, w, h, ft)) {
        m_videoWidth = w;
        m_videoHeight = h;
        m_frameTime = ft;
    }
    if (caps)
        gst_caps_unref(caps);
    d->capsHandler = engine::WatchVideoCaps(pad, d->Pipe());
}


void TMyDirectShowPlayer::Play()
{
    if (m_prerolling && d->pipeline)
        return;  // the opening under way plays when its caller says so
    m_closing = false;
    if (d->pipeline) {
        if (gst_element_set_state(d->Pipe(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
            d->atStart = false;
            m_logicalState = psRunning;
            Fire(OnMediaPlay);
        }
        return;
    }
    if (!m_fileName.isEmpty() && QFileInfo(m_fileName).isFile() && Open(m_fileName))
        Play();
}

bool TMyDirectShowPlayer::Pause()
{
    if (GetPlayState() == psPaused)
        return true;
    if (!IsOpen())
        return false;
    if (gst_element_set_state(d->Pipe(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return false;
    m_logicalState = psPaused;
    Fire(OnMediaPaused);
    return true;
}

bool TMyDirectShowPlayer::Replay()
{
    if (!IsOpen())
        return false;
    m_logicalState = psStopped;
    // A media just opened stands at its start at the right rate: seeking there would only
    // preroll its first picture again before it plays.
    if (!(d->atStart && d->pipelineRate == m_rate) && SeekTo(0, m_rate))
        ReportSeeked(0);
    Play();
    return true;
}

void TMyDirectShowPlayer::Close()
{
    m_closing = true;
    const bool hadPipeline = d->pipeline.get() != nullptr;
    bool stopped = false;
    if (hadPipeline) {
        if (d->bridge) {
            d->bridge->Detach();
            d->bridge->deleteLater();
            d->bridge = nullptr;
        }
        GstStateChangeReturn change = gst_element_set_state(d->Pipe(), GST_STATE_NULL);
        if (change == GST_STATE_CHANGE_ASYNC)  // the file is let go of only when NULL is reached
            change = gst_element_get_state(d->Pipe(), nullptr, nullptr, kNullStateWait);
        stopped = change == GST_STATE_CHANGE_SUCCESS;
        if (d->videoPad && d->capsHandler)
            g_signal_handler_disconnect(d->videoPad.get(), d->capsHandler);
        d->capsHandler = 0;
        d->quality.Detach();
        d->videoPad.reset();
        d->audioBin.reset();
        d->videoSink.reset();
        d->videoBin.reset();
        d->videoFilter.reset();
        d->sizeFilter.reset();
        d->pipeline.reset();
        d->windowSink = false;
        d->sinkKeepsAspect = false;
        d->seekPending = false;
        if (m_videoWindow)
            m_videoWindow->hide();
    }
    d->fileLock.Unlock();  // the pipeline, and with it its reading of the file, is gone
    m_logicalState = psStopped;
    if (stopped && !m_opening)
        Fire(OnMediaStopped);
    if (hadPipeline)
        ScheduleClosedCheck();
}

void TMyDirectShowPlayer::ScheduleClosedCheck()
{
    QMetaObject::invokeMethod(this, [this] { ClosedCheck(); }, Qt::QueuedConnection);
}

void TMyDirectShowPlayer::ClosedCheck()
{
    // Pending messages of the closed pipeline were dropped with its bridge; what is left is to
    // say so, unless a new opening or Play came first.
    if (!m_closing || d->pipeline)
        return;
    m_started = false;
    m_closing = false;
    Fire(OnMediaClosed);
}

void TMyDirectShowPlayer::Unload()
{
    Close();
    m_fileName.clear();
    m_fileFactsRead = false;
    if (WallVideo)
        WallVideo = false;
}

// Position, rate, volume, balance

double TMyDirectShowPlayer::Duration() const
{
    if (d->pipeline && m_duration <= 0) {
        gint64 duration = 0;
        if (gst_element_query_duration(d->Pipe(), GST_FORMAT_TIME, &duration) && duration > 0)
            const_cast<TMyDirectShowPlayer *>(this)->m_duration = double(duration) / 1e9;
    }
    return m_duration;
}

long long TMyDirectShowPlayer::DurationSeconds() const
{
    return RoundHalfAway(Duration());
}

double TMyDirectShowPlayer::AspectRatio() const
{
    return HasVideo() ? double(m_videoWidth) / double(m_videoHeight) : 1.0;
}

double TMyDirectShowPlayer::Position() const
{
    if (!d->pipeline)
        return 0;
    if (d->seekPending)
        return d->seekTarget;
    gint64 position = 0;
    if (gst_element_query_position(d->Pipe(), GST_FORMAT_TIME, &position) && position >= 0)
        d->lastPosition = double(position) / 1e9;
    const double duration = Duration();
    if (duration > 0 && d->lastPosition > duration)
        return duration;
    return d->lastPosition;
}

double TMyDirectShowPlayer::ShownFrameTime() const
{
    if (!d->pipeline || !HasVideoSize())
        return -1;
    GstSample *sample = nullptr;
    g_object_get(d->Pipe(), "sample", &sample, nullptr);
    if (!sample)
        return -1;
    double seconds = -1;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    if (buffer && GST_BUFFER_PTS_IS_VALID(buffer)) {
        guint64 t = GST_BUFFER_PTS(buffer);
        if (const GstSegment *segment = gst_sample_get_segment(sample); segment && segment->format == GST_FORMAT_TIME) {
            const guint64 stream = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, t);
            if (stream != GST_CLOCK_TIME_NONE)
                t = stream;
        }
        seconds = double(t) / 1e9;
    }
    gst_sample_unref(sample);
    return seconds;
}

bool TMyDirectShowPlayer::SeekPending() const
{
    return d->pipeline && d->seekPending;
}

long long TMyDirectShowPlayer::PositionSeconds() const
{
    return RoundHalfAway(Position());
}

bool TMyDirectShowPlayer::SeekTo(double seconds, double rate)
{
    if (!IsOpen())
        return false;
    const double duration = Duration();
    if (!(seconds > 0))
        seconds = 0;
    if (duration > 0 && seconds > duration)
        seconds = duration;
    const gint64 t = gint64(std::llround(seconds * 1e9));
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    gboolean ok;
    if (rate >= 0)
        ok = gst_element_seek(d->Pipe(), rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, t, GST_SEEK_TYPE_NONE, -1);
    else
        ok = gst_element_seek(d->Pipe(), rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, 0, GST_SEEK_TYPE_SET, t);
    if (ok) {
        d->pipelineRate = rate;
        d->atStart = t == 0 && rate > 0;
        d->seekPending = true;
        d->seekTarget = seconds;
        d->lastPosition = seconds;
    }
    return ok;
}

void TMyDirectShowPlayer::SetPosition(double seconds)
{
    // Every seek carries the rate: a seek without it would drop back to normal speed.
    if (SeekTo(seconds, m_rate))
        ReportSeeked(d->seekTarget);
}

void TMyDirectShowPlayer::ReportSeeked(double seconds)
{
    if (OnSeeked)
        OnSeeked(this, seconds);
}

void TMyDirectShowPlayer::SetRate(double rate)
{
    if (!IsOpen())
        return;
    if (!std::isfinite(rate) || RoundHalfAway(rate * 100) == 0)
        rate = 1.0;
    if (RoundHalfAway(rate * 100) < 0 && !(SeekingCaps() & kCanSeekBackwards))
        rate = 1.0;
    // The rate takes effect through a seek to where playback is now. A pipeline already at that
    // rate needs none: a freshly opened one would only preroll its first picture again.
    if (rate == d->pipelineRate || SeekTo(Position(), rate))
        m_rate = rate;
}

int TMyDirectShowPlayer::SeekingCaps() const
{
    if (!d->pipeline)
        return 0;
    int caps = kCanGetCurrentPos;
    if (Duration() > 0)
        caps |= kCanGetDuration | kCanGetStopPos;
    GstQuery *query = gst_query_new_seeking(GST_FORMAT_TIME);
    if (gst_element_query(d->Pipe(), query)) {
        gboolean seekable = FALSE;
        gst_query_parse_seeking(query, nullptr, &seekable, nullptr, nullptr);
        if (seekable)
            caps |= kCanSeekAbsolute | kCanSeekForwards | kCanSeekBackwards;
    }
    gst_query_unref(query);
    return caps;
}

void TMyDirectShowPlayer::SetVolume(int volume)
{
    m_volume = std::clamp(volume, 0, 100);
    ApplyVolume();
}

void TMyDirectShowPlayer::ApplyVolume()
{
    if (d->audioBin)
        engine::SetAudioVolume(d->audioBin.get(), m_volume);
}

void TMyDirectShowPlayer::SetBalance(int balance)
{
    m_balance = std::clamp(balance, -100, 100);
    ApplyBalance();
}

void TMyDirectShowPlayer::ApplyBalance()
{
    if (d->audioBin)
        engine::SetAudioBalance(d->audioBin.get(), m_balance);
}

// Frame stepping

bool TMyDirectShowPlayer::CanStep(int n) const
{
    return n >= 0 && HasVideoSize() && m_frameTime > 0;
}

bool TMyDirectShowPlayer::WaitSettled(int timeoutMs)
{
    if (!d->pipeline)
        return false;
    const GstStateChangeReturn r =
        gst_element_get_state(d->Pipe(), nullptr, nullptr, GstClockTime(timeoutMs) * GST_MSECOND);
    return r == GST_STATE_CHANGE_SUCCESS || r == GST_STATE_CHANGE_NO_PREROLL;
}

bool TMyDirectShowPlayer::StepFrames(int n)
{
    if (n > 0 && CanStep(n)) {
        // A step while playing skips frames and plays on: pause first, then step.
        if (GetPlayState() == psRunning) {
            Pause();
            WaitSettled(2000);
        }
        const double from = Position();
        const double target = from + m_frameTime * n;
        const double duration = Duration();
        if (duration > 0 && target > duration) {
            // Past the end the step would run out of frames: stop at the end instead.
            SetPosition(duration);
            platform::ProcessEvents();
            return true;
        }
        GstEvent *step = gst_event_new_step(GST_FORMAT_BUFFERS, guint64(n), 1.0, TRUE, FALSE);
        if (!gst_element_send_event(d->Pipe(), step))
            return false;
        d->atStart = false;
        d->seekPending = true;
        d->seekTarget = target;
        ReportSeeked(target);
        return true;
    }
    if (n != 0) {
        if (!IsOpen())
            return true;
        if (GetPlayState() == psRunning)
            Pause();
        SetPosition(Position() + m_frameTime * n);
        platform::ProcessEvents();
    }
    return true;
}

bool TMyDirectShowPlayer::StepFramesByTime(int n)
{
    if (!IsOpen())
        return true;
    if (GetPlayState() == psRunning)
        Pause();
    SetPosition(Position() + m_frameTime * n);
    platform::ProcessEvents();
    return true;
}

// Facts for display

int TMyDirectShowPlayer::WidthForHeight(int h) const
{
    return HasVideo() ? int(RoundHalfAway(AspectRatio() * h)) : 0;
}

int TMyDirectShowPlayer::HeightForWidth(int w) const
{
    return HasVideo() ? int(double(m_videoHeight) / double(m_videoWidth) * w) : 0;
}

QString TMyDirectShowPlayer::DurationText() const
{
    const long long s = DurationSeconds();
    return s <= 0 ? QStringLiteral("-") : SecondsText(s);
}

void TMyDirectShowPlayer::ReadFileFacts() const
{
    // Read once per opening: the information panel asks for them on every tick.
    if (m_fileFactsRead)
        return;
    m_fileFactsRead = true;
    const QString size = FormatFileSize(m_fileName);
    m_fileSizeText = size == QLatin1String("0B") ? QString() : size;
    m_fileDateText = FileWriteTimeText(m_fileName);
}

QString TMyDirectShowPlayer::FileSizeText() const
{
    ReadFileFacts();
    return m_fileSizeText;
}

QString TMyDirectShowPlayer::FileDateText() const
{
    ReadFileFacts();
    return m_fileDateText;
}

QString TMyDirectShowPlayer::FileNameOnly() const
{
    return ExtractFileName(m_fileName);
}

QString TMyDirectShowPlayer::FileFolder() const
{
    return ExtractFileDir(m_fileName);
}

std::array<int, 6> TMyDirectShowPlayer::QualityStats() const
{
    if (!d->pipeline || !HasVideoSize())
        return {};
    guint64 rendered = 0, dropped = 0;
    if (d->videoSink) {
        GObjectClass *klass = G_OBJECT_GET_CLASS(d->videoSink.get());
        if (g_object_class_find_property(klass, "stats")) {
            GstStructure *s = nullptr;
            g_object_get(d->videoSink.get(), "stats", &s, nullptr);
            if (s) {
                gst_structure_get_uint64(s, "rendered", &rendered);
                gst_structure_get_uint64(s, "dropped", &dropped);
                gst_structure_free(s);
            }
        }
    }
    return d->quality.Stats(rendered, dropped);
}

bool TMyDirectShowPlayer::SaveGraph(const QString &path)
{
    if (!d->pipeline) {
        platform::ShowMessage(QStringLiteral("フィルタグラフは作成されていません"));
        return false;
    }
    return platform::WriteFileAtomically(path, engine::GraphFileText(QFileInfo(m_fileName).fileName(), d->uri));
}
