#pragma once
// The quality statistics of the video sink, taken by a probe on its input on the streaming
// thread: how late frames arrive against their time, how evenly they arrive, how many.

#include <gst/gst.h>

#include <array>
#include <mutex>

namespace engine {

class TVideoQuality {
public:
    TVideoQuality() { Reset(); }
    ~TVideoQuality() { Detach(); }
    TVideoQuality(const TVideoQuality &) = delete;
    TVideoQuality &operator=(const TVideoQuality &) = delete;

    // Forgets what was measured (a new pipeline).
    void Reset();
    // Measures at the pad (the video sink's input) until Detach; the probe must not outlive this
    // object.
    void Attach(GstPad *pad);
    void Detach();

    // Average frame rate (hundredths of frames per second), average sync offset and its
    // deviation (ms), frames drawn and dropped (the sink's own counts, given), jitter (ms).
    std::array<int, 6> Stats(guint64 rendered, guint64 dropped) const;

private:
    static GstPadProbeReturn OnProbe(GstPad *pad, GstPadProbeInfo *info, gpointer data);
    void OnEvent(GstEvent *event);
    void OnBuffer(GstPad *pad, GstBuffer *buffer);

    mutable std::mutex m_lock;
    GstSegment m_segment;
    gint64 m_frames = 0;
    gint64 m_firstWall = -1, m_lastWall = -1;
    double m_sumOffset = 0, m_sumOffset2 = 0;      // ms
    double m_sumInterval = 0, m_sumInterval2 = 0;  // ms between arrivals
    gint64 m_intervals = 0;
    GstPad *m_pad = nullptr;
    gulong m_probeId = 0;
};

} // namespace engine
