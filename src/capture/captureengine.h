#pragma once
// What the frame capture asks of a media pipeline: open one video file, play, pause, seek, step,
// and deliver every decoded frame with its time. TGstCaptureEngine (gstcaptureengine.h) is the
// real one; tests drive the capture logic with a fake that emits numbered frames from a thread of
// its own.
//
// Threads: every call is made on the user-interface thread. The two events below may be raised
// on any thread (the pipeline's streaming thread for frames); their receivers must not call back
// into the engine from there.

#include <QImage>
#include <QString>

#include <functional>

namespace capture {

// One decoded frame as the engine holds it for the length of the OnFrame call: BGR bytes (blue,
// green, red per pixel, the byte order of 24-bit device-independent bitmaps), top row first,
// `stride` bytes from one row to the next.
struct TCaptureFrame {
    const uchar *data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    double time = 0;      // stream time of the frame in seconds
    bool preroll = false; // shown while paused (after a seek or a step), not played
};

// Why an open failed; the capture logic turns it into the user's message.
enum class TCaptureOpenError {
    None,
    CannotOpen, // not a media file, or nothing in it could be decoded
    NoVideo,    // it opened, but has no picture
};

struct TCaptureOpenResult {
    TCaptureOpenError error = TCaptureOpenError::None;
    int width = 0;
    int height = 0;
    // The frame rate the stream announces; 0/0 (or 0/1) when it announces none.
    int rateNumerator = 0;
    int rateDenominator = 0;
    double duration = 0; // seconds
};

class ICaptureEngine {
public:
    virtual ~ICaptureEngine() = default;

    // Opens the file and shows its first frame, paused. `grabber` asks for every frame through
    // OnFrame (grabber mode); without it only LastFrame serves (timer mode). An engine that
    // cannot deliver frames in grabber mode answers GrabberActive() false.
    virtual TCaptureOpenResult Open(const QString &path, bool grabber) = 0;
    // Takes the pipeline down. When it returns, the streaming thread has ended: no OnFrame runs
    // and none will.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool GrabberActive() const = 0;

    virtual void Play() = 0;
    virtual void Pause() = 0;
    // True while playing (or about to): the state Play asked for and no Pause since.
    virtual bool IsRunning() const = 0;

    // An exact seek, flushing what was queued, at the current rate. Frames decoded before the seek
    // has settled are not delivered. While paused the frame at that time is delivered as a
    // preroll frame.
    virtual void Seek(double seconds) = 0;
    // Steps n > 0 frames forward while paused; false when the engine cannot step (the caller then
    // seeks).
    virtual bool StepForward(int n) = 0;
    // The polled position in seconds (stream time).
    virtual double Position() const = 0;

    virtual void SetRate(double rate) = 0;
    virtual void SetMute(bool mute) = 0;

    // The last frame that reached the sink, as a BGR888 picture, with its stream time; false when
    // there is none. Used by the timer mode and the preview.
    virtual bool LastFrame(QImage *picture, double *time) = 0;

    // Raised for every frame the sink renders, and for the frame shown when paused (preroll); in
    // both modes (timer mode uses it only to know that the preview changed).
    std::function<void(const TCaptureFrame &frame)> OnFrame;
    // Raised when the stream has played to its end.
    std::function<void()> OnEndOfStream;
};

} // namespace capture
