/*
 * One mutex guards all of the engine's state. Open resets that state and starts a thread running
 * Run, which loops: it sends a pending preroll frame, otherwise sends frames while playing,
 * reports the end of the stream once, and otherwise sleeps on the condition variable. Seek,
 * StepForward and Play change the state and wake the thread; Close sets the quit flag, wakes the
 * thread and joins it. The public counters record calls so tests can check them.
 */
#pragma once
// A capture engine without media: a clip of `frames` numbered frames at a given rate, played by a
// thread of its own. Frame n has the time n / rate and carries n in its first pixel (blue = low
// byte, green = high byte). Playing paces the frames a little, as a synced sink would, so a pause
// asked for after a frame lands within a few frames; seeks and steps take the engine's lock, so,
// as with a flushing seek, no frame from before the seek is delivered after it returns.

#include "capture/captureengine.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

struct TFakeClip {
    int frames = 100;
    int rateNumerator = 25;
    int rateDenominator = 1;
    int width = 16;
    int height = 8;
    capture::TCaptureOpenError openError = capture::TCaptureOpenError::None;
    bool grabberWorks = true;
    int announcedFrames = 0; // the length the clip announces, in frames; 0: its real length
    // The wait after each played frame; a close, a paused seek or a step cuts it short.
    std::chrono::microseconds framePace{2000};
    bool frameWhileClosing = false; // Close delivers one more frame first, as a streaming thread
                                    // may while the pipeline goes down
};

class TFakeCaptureEngine : public capture::ICaptureEngine {
public:
    using Clip = TFakeClip;

    explicit TFakeCaptureEngine(Clip clip = {}) : m_clip(clip) {}
    // Joins the streaming thread before the members it reads are destroyed.
    ~TFakeCaptureEngine() override { Close(); }

    static int FrameNumber(const QImage &picture)
    {
        if (picture.isNull())
            return -1;
        const uchar *p = picture.constScanLine(0);
        // Blue is the low byte and green the high byte: bytes 0x2C and 0x01 read as frame 300.
        return p[0] | (p[1] << 8);
    }

    double FrameDuration() const
    {
        // 25/1 gives 0.04 s and 30000/1001 about 0.0334 s; a rate numerator of 0 or less gives
        // 1/29.97.
        return m_clip.rateNumerator > 0 ? double(m_clip.rateDenominator) / m_clip.rateNumerator : 1.0 / 29.97;
    }
    double TimeOf(int frame) const { return frame * FrameDuration(); }

    capture::TCaptureOpenResult Open(const QString &, bool grabber) override
    {
        // Ends any previous thread first, since assigning a new thread to a joinable std::thread
        // would terminate the program.
        Close();
        ++opens;
        capture::TCaptureOpenResult r;
        r.error = m_clip.openError;
        if (r.error != capture::TCaptureOpenError::None)
            return r;
        r.width = m_clip.width;
        r.height = m_clip.height;
        r.rateNumerator = m_clip.rateNumerator;
        r.rateDenominator = m_clip.rateDenominator;
        // An announced length can exceed the real one: 110 announced frames at 25 fps give 4.4 s
        // for a 100-frame clip.
        r.duration = (m_clip.announcedFrames > 0 ? m_clip.announcedFrames : m_clip.frames) * FrameDuration();
        {
            std::lock_guard lock(m_lock);
            m_grabber = grabber && m_clip.grabberWorks;
            m_index = 0;
            m_last = -1;
            m_position = 0;
            m_playing = false;
            // A fresh open shows frame 0 as a preroll frame as soon as the thread starts.
            m_prerollPending = true;
            m_eosPending = false;
            m_quit = false;
            m_open = true;
        }
        m_thread = std::thread([this] { Run(); });
        return r;
    }

    void Close() override
    {
        {
            std::lock_guard lock(m_lock);
            // The extra frame is sent under the lock before the thread is told to quit; min keeps
            // the index in range after the end, where it equals frames.
            if (m_open && m_clip.frameWhileClosing)
                Emit(std::min(m_index, m_clip.frames - 1), false);
            m_quit = true;
            m_open = false;
        }
        // Wakes Run so it sees the quit flag; join blocks until the loop has ended.
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    bool IsOpen() const override
    {
        std::lock_guard lock(m_lock);
        return m_open;
    }
    bool GrabberActive() const override
    {
        std::lock_guard lock(m_lock);
        return m_open && m_grabber;
    }

    void Play() override
    {
        std::lock_guard lock(m_lock);
        m_playing = true;
        // Playing from past the end raises the end of the stream again at once.
        if (m_index >= m_clip.frames)
            m_eosPending = true;
        m_wake.notify_all();
    }
    void Pause() override
    {
        std::lock_guard lock(m_lock);
        // No wake-up is needed: the current pace wait times out, and Run then sleeps because
        // playing is off.
        m_playing = false;
    }
    bool IsRunning() const override
    {
        std::lock_guard lock(m_lock);
        return m_playing;
    }

    void Seek(double seconds) override
    {
        std::lock_guard lock(m_lock);
        ++seeks;
        // The small epsilon maps a time computed as n × duration, which floating point can leave
        // just under n, to frame n.
        const int frame = int(std::floor(seconds / FrameDuration() + 1e-9));
        m_index = std::clamp(frame, 0, m_clip.frames - 1);
        m_position = seconds;
        m_eosPending = false;
        // A paused seek prerolls the new frame; a playing one simply continues from the new index.
        if (!m_playing)
            m_prerollPending = true;
        m_wake.notify_all();
    }

    bool StepForward(int n) override
    {
        std::lock_guard lock(m_lock);
        ++steps;
        // A step is refused while playing or for n ≤ 0, and it clamps at the last frame: 97 + 5
        // gives 99 in a 100-frame clip.
        if (m_playing || n <= 0)
            return false;
        m_index = std::min(m_index + n, m_clip.frames - 1);
        m_position = TimeOf(m_index);
        m_prerollPending = true;
        m_wake.notify_all();
        return true;
    }

    double Position() const override
    {
        std::lock_guard lock(m_lock);
        return m_position;
    }
    void SetRate(double rate) override { lastRate = rate; }
    void SetMute(bool mute) override { lastMute = mute; }

    bool LastFrame(QImage *picture, double *time) override
    {
        std::lock_guard lock(m_lock);
        // Stays -1 until the first frame is sent.
        if (m_last < 0)
            return false;
        *picture = Picture(m_last);
        *time = TimeOf(m_last);
        return true;
    }

    // Atomic because tests read these counters without taking the lock.
    std::atomic<int> opens{0};
    std::atomic<int> seeks{0};
    std::atomic<int> steps{0};
    std::atomic<int> endsOfStream{0};
    std::atomic<double> lastRate{0};
    std::atomic<bool> lastMute{false};

private:
    QImage Picture(int frame) const
    {
        QImage p(m_clip.width, m_clip.height, QImage::Format_BGR888);
        p.fill(Qt::gray);
        uchar *px = p.scanLine(0);
        px[0] = uchar(frame & 0xFF);
        px[1] = uchar((frame >> 8) & 0xFF);
        px[2] = 0;
        return p;
    }

    // Under m_lock, as a streaming thread holds its stream lock while it pushes.
    void Emit(int frame, bool preroll)
    {
        // Every picture is built once, on the first send, so later sends lend stored pixels rather
        // than a temporary's.
        if (m_pictures.size() != size_t(m_clip.frames))
            for (int i = int(m_pictures.size()); i < m_clip.frames; ++i)
                m_pictures.push_back(Picture(i));
        const QImage &picture = m_pictures[size_t(frame)];
        capture::TCaptureFrame view;
        view.data = picture.constBits();
        view.width = picture.width();
        view.height = picture.height();
        view.stride = int(picture.bytesPerLine());
        view.time = TimeOf(frame);
        view.preroll = preroll;
        // Keeps LastFrame and Position reporting the frame just sent.
        m_last = frame;
        m_position = view.time;
        // OnFrame runs with m_lock held, so it must not call the engine's locking methods.
        if (OnFrame)
            OnFrame(view);
    }

    void Run()
    {
        std::unique_lock lock(m_lock);
        while (!m_quit) {
            // A pending preroll is sent before any played frame.
            if (m_prerollPending) {
                m_prerollPending = false;
                Emit(m_index, true);
            } else if (m_playing && m_index < m_clip.frames) {
                Emit(m_index, false);
                // The index moves past the last frame, to frames, which arms the end-of-stream
                // report.
                if (++m_index >= m_clip.frames)
                    m_eosPending = true;
                m_wake.wait_for(lock, m_clip.framePace, [this] { return m_quit || m_prerollPending; });
            } else if (m_playing && m_eosPending) {
                m_eosPending = false;
                if (OnEndOfStream)
                    OnEndOfStream();
                ++endsOfStream;
            } else {
                // Paused or finished; Play, Seek, StepForward and Close wake it.
                m_wake.wait(lock);
            }
        }
    }

    Clip m_clip;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_thread;
    std::vector<QImage> m_pictures;
    // Every flag and index below is read and written only under m_lock.
    bool m_open = false;
    bool m_grabber = false;
    bool m_playing = false;
    bool m_prerollPending = false;
    bool m_eosPending = false;
    bool m_quit = false;
    int m_index = 0;
    int m_last = -1;
    double m_position = 0;
};
