#pragma once
// TGstCaptureEngine: the capture engine over GStreamer, one playbin per capture window.
//
// Video goes to a sink bin "videoconvert ! appsink" that asks for BGR (top row first); the sink
// is synced to the clock (sync=true, qos=false, max-lateness=-1, drop=false), so frames arrive at
// playing speed and none is dropped. Every frame is taken in the sink's new-sample callback (and
// the frame shown while paused in new-preroll) with its stream time: its PTS through the
// segment, never a polled position. Sound goes through the player's audio bin (mute, rate).
//
// Seeks are flushing and ACCURATE and carry the rate, so they land on the frame asked for even
// between key frames. A frame that reaches the sink before the latest seek has flushed the
// pipeline (the FLUSH_STOP or SEGMENT event carrying that seek's sequence number) is not
// delivered. A forward step is a step event while paused.
//
// Threads: calls on the user-interface thread; OnFrame on the streaming thread; OnEndOfStream on
// whichever thread posts the end-of-stream message. Close sets the pipeline to NULL, which joins
// the streaming threads.

#include "capture/captureengine.h"

#include <QString>

#include <memory>

typedef struct _GstSample GstSample;

namespace capture {

class TGstCaptureEngine : public ICaptureEngine {
public:
    struct Options {
        // A gst-launch description of the sound output ("fakesink sync=true" in tests); empty for
        // the system's output.
        QString audioSink;
        // False: frames as fast as they decode, nothing waits for the clock (benchmarks).
        bool sync = true;
        // How long Open waits for the first frame.
        int openTimeoutMs = 20000;
    };

    TGstCaptureEngine();
    explicit TGstCaptureEngine(Options options);
    ~TGstCaptureEngine() override;

    TCaptureOpenResult Open(const QString &path, bool grabber) override;
    void Close() override;
    bool IsOpen() const override;
    bool GrabberActive() const override;
    void Play() override;
    void Pause() override;
    bool IsRunning() const override;
    void Seek(double seconds) override;
    bool StepForward(int n) override;
    double Position() const override;
    void SetRate(double rate) override;
    void SetMute(bool mute) override;
    bool LastFrame(QImage *picture, double *time) override;

    struct Pipeline;
    // The sink's callbacks hand each sample here (streaming thread).
    void Deliver(GstSample *sample, bool preroll);

private:
    bool WaitSettled(int timeoutMs);
    void SeekTo(double seconds);

    Options m_options;
    std::unique_ptr<Pipeline> d;
};

} // namespace capture
