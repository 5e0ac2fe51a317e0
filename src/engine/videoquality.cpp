/*
 * Collects frame timing statistics at the video sink's input through a pad probe. Attach installs
 * OnProbe on the pad. OnProbe routes segment and flush events to OnEvent and timestamped buffers
 * to OnBuffer, both on the streaming thread. Stats reads the running sums from another thread, and
 * m_lock guards every field shared between these paths.
 */
#include "engine/videoquality.h"

#include "engine/timetexts.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {

void TVideoQuality::Reset()
{
    std::lock_guard<std::mutex> g(m_lock);
    // Until a segment event arrives, buffers are converted against a default time segment.
    gst_segment_init(&m_segment, GST_FORMAT_TIME);
    m_frames = m_intervals = 0;
    m_firstWall = m_lastWall = -1;
    m_sumOffset = m_sumOffset2 = m_sumInterval = m_sumInterval2 = 0;
}

void TVideoQuality::Attach(GstPad *pad)
{
    // Detaching first keeps at most one probe. Both the pad reference and the probe id are
    // replaced.
    Detach();
    m_pad = GST_PAD(gst_object_ref(pad));
    m_probeId = gst_pad_add_probe(pad,
                                  GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                                  GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                                  OnProbe, this, nullptr);
}

void TVideoQuality::Detach()
{
    if (m_pad && m_probeId)
        gst_pad_remove_probe(m_pad, m_probeId);
    m_probeId = 0;
    if (m_pad)
        gst_object_unref(m_pad);
    m_pad = nullptr;
}

GstPadProbeReturn TVideoQuality::OnProbe(GstPad *pad, GstPadProbeInfo *info, gpointer data)
{
    auto *quality = static_cast<TVideoQuality *>(data);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM)
        quality->OnEvent(GST_PAD_PROBE_INFO_EVENT(info));
    else if (GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info); buffer && GST_BUFFER_PTS_IS_VALID(buffer))
        quality->OnBuffer(pad, buffer);
    // The probe only observes: every buffer and event passes on unchanged.
    return GST_PAD_PROBE_OK;
}

void TVideoQuality::OnEvent(GstEvent *event)
{
    if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
        const GstSegment *segment = nullptr;
        gst_event_parse_segment(event, &segment);
        std::lock_guard<std::mutex> g(m_lock);
        gst_segment_copy_into(segment, &m_segment);
    } else if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
        std::lock_guard<std::mutex> g(m_lock);
        // After a flush (a seek), the next arrival starts a new interval chain, so the gap across
        // the seek is not counted as jitter.
        m_lastWall = -1;
    }
}

void TVideoQuality::OnBuffer(GstPad *pad, GstBuffer *buffer)
{
    // The sink's running time and state are read before the lock is taken, and its reference is
    // dropped straight after.
    GstElement *sink = gst_pad_get_parent_element(pad);
    if (!sink)
        return;
    const GstClockTime now = gst_element_get_current_running_time(sink);
    const bool playing = GST_STATE(sink) == GST_STATE_PLAYING;
    gst_object_unref(sink);
    const gint64 wall = g_get_monotonic_time();
    std::lock_guard<std::mutex> g(m_lock);
    const guint64 due = gst_segment_to_running_time(&m_segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
    if (!playing || now == GST_CLOCK_TIME_NONE || due == GST_CLOCK_TIME_NONE)
        return;
    // How late the frame reaches the renderer (negative: early, it waits for its time).
    const double offset = (double(now) - double(due)) / 1e6;
    m_sumOffset += offset;
    m_sumOffset2 += offset * offset;
    if (m_lastWall >= 0) {
        // g_get_monotonic_time is in microseconds, so dividing by 1000 gives milliseconds between
        // arrivals.
        const double interval = double(wall - m_lastWall) / 1000.0;
        m_sumInterval += interval;
        m_sumInterval2 += interval * interval;
        ++m_intervals;
    }
    if (m_firstWall < 0)
        m_firstWall = wall;
    m_lastWall = wall;
    ++m_frames;
}

std::array<int, 6> TVideoQuality::Stats(guint64 rendered, guint64 dropped) const
{
    std::array<int, 6> stats{};
    std::lock_guard<std::mutex> g(m_lock);
    if (m_frames > 1 && m_lastWall > m_firstWall)
        stats[0] = int(RoundHalfAway(double(m_frames - 1) * 1e6 / double(m_lastWall - m_firstWall) * 100.0));
    if (m_frames > 0) {
        const double mean = m_sumOffset / double(m_frames);
        stats[1] = int(RoundHalfAway(mean));
        // The standard deviation is computed as sqrt(E[x²] − mean²). It is clamped at 0 because
        // rounding can make that difference slightly negative.
        stats[2] = int(RoundHalfAway(std::sqrt(std::max(0.0, m_sumOffset2 / double(m_frames) - mean * mean))));
    }
    // The sink's counts are clamped to INT_MAX so that they fit the int array.
    stats[3] = int(std::min<guint64>(rendered, INT_MAX));
    stats[4] = int(std::min<guint64>(dropped, INT_MAX));
    if (m_intervals > 0) {
        const double mean = m_sumInterval / double(m_intervals);
        stats[5] = int(RoundHalfAway(std::sqrt(std::max(0.0, m_sumInterval2 / double(m_intervals) - mean * mean))));
    }
    return stats;
}

} // namespace engine
