// The player's bus: each message of the pipeline, delivered in order on the user-interface
// thread, goes to the one handler of its kind, which turns it into the component's events.
#include "engine/dsplayer_p.h"

#include "engine/gsterrors.h"
#include "engine/pipelinefacts.h"
#include "engine/timetexts.h"

#include <cmath>

namespace {

// Gives the position of the highest set bit of the type value: a type of 0x40 shifts down six
// times and gives 6, while 0 or 1 give 0.
int MessageTypeBit(GstMessageType type)
{
    int bit = 0;
    for (guint v = guint(type); v > 1; v >>= 1)
        ++bit;
    return bit;
}

} // namespace

void TMyDirectShowPlayer::HandleMessage(void *raw)
{
    auto *message = static_cast<GstMessage *>(raw);
    // Messages still queued after the pipeline is gone are dropped, so no handler runs without a
    // pipeline.
    if (!d->pipeline)
        return;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        HandleEndOfStream();
        break;
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_WARNING:
        HandleErrorMessage(message);
        break;
    case GST_MESSAGE_NEW_CLOCK:
        HandleNewClock();
        break;
    case GST_MESSAGE_STATE_CHANGED:
        HandleStateChanged(message);
        break;
    case GST_MESSAGE_ASYNC_DONE:
        HandleAsyncDone();
        break;
    case GST_MESSAGE_STEP_DONE:
        HandleStepDone();
        break;
    case GST_MESSAGE_DURATION_CHANGED:
        HandleDurationChanged();
        break;
    // Application messages that ReadVideoCapsMessage does not recognise as video caps are ignored.
    case GST_MESSAGE_APPLICATION: {
        int w = 0, h = 0;
        double ft = 0;
        if (engine::ReadVideoCapsMessage(message, w, h, ft))
            HandleVideoCaps(w, h, ft);
        break;
    }
    case GST_MESSAGE_ELEMENT:
        HandleElementMessage(message);
        break;
    case GST_MESSAGE_TAG:
        HandleTags(message);
        break;
    default:
        HandleOtherMessage(message);
        break;
    }
}

// The log shows the code as four hex digits (0x0A as "event 0x000a"); what only reaches the log,
// and OnMediaEvent gets the code and both params.
void TMyDirectShowPlayer::ReportEvent(int code, int param1, int param2, const QString &what)
{
    if (MessageMode)
        Log(QStringLiteral("event 0x%1 (%2, %3) %4").arg(code, 4, 16, QLatin1Char('0')).arg(param1).arg(param2).arg(what));
    if (OnMediaEvent)
        OnMediaEvent(this, code, param1, param2);
}

void TMyDirectShowPlayer::HandleEndOfStream()
{
    ReportEvent(EC_COMPLETE, 0, 0, QStringLiteral("end of stream"));
    if (!m_started && m_logicalState == psRunning) {
        // The end can overtake the report of the state it was reached in.
        m_started = true;
        Fire(OnMediaStart);
    }
    // An end with no start means nothing ever played, so it is treated as a failure of the media
    // rather than its end.
    if (m_started)
        Fire(OnMediaEnded);
    else
        RaiseError();
}

void TMyDirectShowPlayer::HandleErrorMessage(GstMessage *message)
{
    GError *error = nullptr;
    gchar *debug = nullptr;
    const bool isError = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
    if (isError)
        gst_message_parse_error(message, &error, &debug);
    else
        gst_message_parse_warning(message, &error, &debug);
    // The text is built before error and debug are freed below, since it copies error->message.
    const auto result = engine::MapMediaError(error);
    const QString text = QStringLiteral("%1 from %2: %3 (%4)")
                             .arg(isError ? QStringLiteral("error") : QStringLiteral("warning"),
                                  engine::TakeGString(gst_object_get_path_string(GST_MESSAGE_SRC(message))),
                                  error ? QString::fromUtf8(error->message) : QString(),
                                  engine::MediaResultName(result));
    // Only the first error of an opening is kept; its domain, code and whether its source is the
    // video bin, the video filter or an element inside them stay for the opening to read.
    if (isError && m_opening && !d->openError) {
        // What failed first decides the fallback of the opening.
        d->openError = true;
        d->openErrorDomain = error ? error->domain : 0;
        d->openErrorCode = error ? error->code : 0;
        const auto fromOrInside = [message](const engine::ElementRef &element) {
            return element && (GST_MESSAGE_SRC(message) == GST_OBJECT(element.get()) ||
                               gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(element.get())));
        };
        d->openErrorFromVideoSink = fromOrInside(d->videoBin) || fromOrInside(d->videoFilter);
    }
    if (error)
        g_error_free(error);
    g_free(debug);
    Log(text);
    ReportEvent(isError ? EC_ERRORABORT : EC_WARNING, int(result), 0, text);
    // While opening, errors are left to the opening's fallback; only afterwards does an error
    // raise the component's error.
    if (isError && !m_opening)
        RaiseError();
}

void TMyDirectShowPlayer::HandleNewClock()
{
    // The flag is kept for later readers; the event goes out whether or not MessageMode is set.
    m_clockChanged = true;
    ReportEvent(EC_CLOCK_CHANGED, 0, 0, QStringLiteral("new clock"));
}

void TMyDirectShowPlayer::HandleStateChanged(GstMessage *message)
{
    // State changes of child elements are ignored; only the pipeline's own state counts.
    if (GST_MESSAGE_SRC(message) != GST_OBJECT(d->Pipe()))
        return;
    GstState oldState, newState, pending;
    gst_message_parse_state_changed(message, &oldState, &newState, &pending);
    // Intermediate steps of a multi-step change are skipped, so EC_PAUSED reports only the state
    // finally reached (param1 the new state, param2 the old one).
    if (pending != GST_STATE_VOID_PENDING)
        return;
    ReportEvent(EC_PAUSED, int(newState), int(oldState), QStringLiteral("state %1").arg(gst_element_state_get_name(newState)));
    if (newState != GST_STATE_PLAYING)
        return;
    // OnMediaStart fires on the first PLAYING reached while m_started is false; HandleEndOfStream
    // can set it first.
    if (!m_started) {
        m_started = true;
        Fire(OnMediaStart);
    }
    if (HasVideo() && (m_renderer == vmVMR9 || m_renderer == vmVMR7))
        LayoutVideoWindow();
}

// An async-done ends a pending seek or state change; an unknown duration is asked for again now
// that the pipeline has settled.
void TMyDirectShowPlayer::HandleAsyncDone()
{
    d->seekPending = false;
    if (m_duration <= 0)
        Duration();
}

void TMyDirectShowPlayer::HandleStepDone()
{
    d->seekPending = false;
    ReportEvent(EC_STEP_COMPLETE, 0, 0, QStringLiteral("step done"));
}

void TMyDirectShowPlayer::HandleDurationChanged()
{
    // Files without a length in their header (an MP3 without a VBR header) get theirs only while
    // playing; the position is still fine meanwhile.
    gint64 duration = 0;
    // The duration arrives in nanoseconds: 183500000000 gives 183.5 s, sent as param1 183500 ms.
    // Changes under a microsecond raise no event.
    if (!gst_element_query_duration(d->Pipe(), GST_FORMAT_TIME, &duration) || duration <= 0)
        return;
    const double seconds = double(duration) / 1e9;
    if (std::fabs(seconds - m_duration) > 1e-6) {
        m_duration = seconds;
        ReportEvent(EC_LENGTH_CHANGED, int(RoundHalfAway(seconds * 1000)), 0, QStringLiteral("duration"));
    }
}

void TMyDirectShowPlayer::HandleVideoCaps(int w, int h, double frameTime)
{
    // A frame time measured from the frames wins over the caps. From the caps, 0.04 s gives
    // 100/0.04 = 2500, so 25.00 fps; 1/29.97 s gives 2997, so 29.97.
    if (frameTime > 0 && !m_frameTimeFromFrames) {
        m_frameTime = frameTime;
        m_frameRate = double(RoundHalfAway(100.0 / frameTime)) / 100.0;
    }
    // Only a real change to a nonzero size reports and lays the window out again, so repeated caps
    // of the same size stay silent.
    if (w > 0 && h > 0 && (w != m_videoWidth || h != m_videoHeight)) {
        m_videoWidth = w;
        m_videoHeight = h;
        // Width goes in the low 16 bits and height in the high ones: 1920x1080 packs to
        // 0x04380780.
        ReportEvent(EC_VIDEO_SIZE_CHANGED, (w & 0xFFFF) | (h << 16), 0, QStringLiteral("video size %1x%2").arg(w).arg(h));
        if (OnVideoSizeChange)
            OnVideoSizeChange(this, quint16(w), quint16(h));
        LayoutVideoWindow();
    }
}

void TMyDirectShowPlayer::HandleElementMessage(GstMessage *message)
{
    const GstStructure *s = gst_message_get_structure(message);
    if (s && OnElementMessage)
        OnElementMessage(this, QString::fromUtf8(gst_structure_get_name(s)), engine::StructureToMap(s));
}

void TMyDirectShowPlayer::HandleOtherMessage(GstMessage *message)
{
    // Built only when logging or a listener wants it; the code is kMediaEventMessageBase plus the
    // type's bit, so bit 5 gives 0x8105.
    if (MessageMode || OnMediaEvent)
        ReportEvent(kMediaEventMessageBase + MessageTypeBit(GST_MESSAGE_TYPE(message)), 0, 0,
                    QString::fromUtf8(GST_MESSAGE_TYPE_NAME(message)));
}

void TMyDirectShowPlayer::HandleTags(GstMessage *message)
{
    HandleOtherMessage(message);  // the diagnostics see tags like any other message
    GstTagList *tags = nullptr;
    gst_message_parse_tag(message, &tags);
    if (!tags)
        return;
    QByteArray image;
    QString type;
    // Tags that repeat the picture already held fire nothing; gst_message_parse_tag hands over a
    // reference, released at the end.
    if (engine::CoverPicture(tags, image, type) && image != CoverImage) {
        CoverImage = image;
        CoverImageType = type;
        Fire(OnCoverImage);
    }
    gst_tag_list_unref(tags);
}
