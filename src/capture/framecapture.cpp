/*
 * Plays one video through its capture engine and fills a strip of slots with runs of consecutive
 * frames and their times. OpenCaptureMedia resets all state through CloseMedia, opens the file,
 * then seeks and plays. CaptureRange and CaptureFromSlot set m_captureStart and a seek, and
 * StartRun sets m_slotIndex to 0. Frames then come either from OnGrabbedFrame on the streaming
 * thread (grabber mode) or from Timer_CaptureTimer ticks (timer mode), and each stored frame
 * advances m_slotIndex until it becomes -1. The Timer_TimeTimer poll sees -1, restores the pause
 * and raises RunFinished. Post carries streaming-thread work to the user-interface thread and
 * drops it once the media generation has moved on.
 */
#include "capture/framecapture.h"

#include "capture/capturerules.h"
#include "capture/capturetexts.h"
#include "platform/files.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <utility>

namespace capture {

namespace {
// Period of Timer_Time. This poll also finishes runs whose slot index has gone to -1.
constexpr int kTimePollMs = 60;
}

TMyFrameCapture::TMyFrameCapture(std::unique_ptr<ICaptureEngine> engine, QObject *parent)
    : QObject(parent), m_engine(std::move(engine))
{
    Timer_Time = new QTimer(this);
    Timer_Time->setObjectName(QStringLiteral("Timer_Time"));
    Timer_Time->setInterval(kTimePollMs);
    connect(Timer_Time, &QTimer::timeout, this, &TMyFrameCapture::Timer_TimeTimer);
    Timer_Capture = new QTimer(this);
    Timer_Capture->setObjectName(QStringLiteral("Timer_Capture"));
    // Only a starting value: OpenCaptureMedia replaces it with CaptureTimerInterval of the frame
    // duration.
    Timer_Capture->setInterval(30);
    connect(Timer_Capture, &QTimer::timeout, this, &TMyFrameCapture::Timer_CaptureTimer);

    // The engine calls this on its streaming thread, so OnGrabbedFrame touches only atomics, the
    // slot lock and Post.
    m_engine->OnFrame = [this](const TCaptureFrame &frame) { OnGrabbedFrame(frame); };
    m_engine->OnEndOfStream = [this] {
        // An end reported before the latest seek or run start belongs to the stream before it.
        const unsigned stream = m_streamGeneration.load();
        // Two filters apply: Post drops the call if the media was closed meanwhile, and the
        // comparison drops it if a seek or run start came after the report.
        Post([this, stream] {
            if (stream == m_streamGeneration.load())
                OnEndOfStream();
        });
    };
    // StripResized is emitted here, before any receiver can be connected. The window must read
    // SlotCount itself.
    ApplyStripSize(kMinSlotCount);
}

TMyFrameCapture::~TMyFrameCapture()
{
    // With the flag cleared, CloseMedia also clears the slots and the size. The handlers capture
    // this, so they are cleared only after Close.
    m_reopening = false;
    CloseMedia();
    m_engine->OnFrame = nullptr;
    m_engine->OnEndOfStream = nullptr;
}

template <typename F>
void TMyFrameCapture::Post(F f)
{
    // The generation is read when the post is made, not when it runs. Example: a post made under
    // 4, then CloseMedia raises the count to 6; the lambda sees 6 != 4 and does nothing.
    const unsigned generation = m_generation.load();
    QMetaObject::invokeMethod(
        this,
        [this, generation, f = std::move(f)] {
            if (generation == m_generation.load())
                f();
        },
        Qt::QueuedConnection);
}

// ---- Opening and closing ----------------------------------------------------------------

bool TMyFrameCapture::OpenCaptureMedia(const QString &fileName)
{
    const QString path = fileName; // the reopen passes MediaFile, which closing clears
    CloseMedia();
    // The reopen request is consumed before any check, so a failed open leaves no stale request
    // for the next open.
    const bool reopening = m_reopening;
    m_reopening = false;
    const double reopenPosition = std::exchange(m_reopenPosition, 0);
    const bool reopenRunning = std::exchange(m_reopenRunning, false);

    if (!QFileInfo(path).isFile()) {
        Q_EMIT Message(MissingFileMessage(path));
        return false;
    }
    const TCaptureOpenResult opened = m_engine->Open(path, m_grabberOption);
    // A zero width or height counts as no video. The engine is closed again because m_mediaFile is
    // still empty, so IsOpen stays false.
    if (opened.error != TCaptureOpenError::None || opened.width < 1 || opened.height < 1) {
        m_engine->Close();
        Q_EMIT Message(opened.error == TCaptureOpenError::CannotOpen ? CannotOpenMessage(path) : NoVideoMessage());
        return false;
    }

    m_mediaFile = path;
    m_width = opened.width;
    m_height = opened.height;
    const TFrameRate rate = ReadFrameRate(true, opened.rateNumerator, opened.rateDenominator);
    m_rateText = rate.text;
    m_frameDuration = rate.frameDuration;
    m_streamDuration = opened.duration;
    Timer_Capture->setInterval(CaptureTimerInterval(m_frameDuration));
    // Pictures of another size are replaced with black ones. A strip kept through a reopen at the
    // same size keeps its pictures.
    SizeSlotPictures();
    m_fileLock.Lock(path);

    // Without the option, or when the engine reports no working grabber, timer mode is used. The
    // user is told only when the option asked for the grabber.
    const bool active = m_grabberOption && m_engine->GrabberActive();
    m_grabberActive.store(active, std::memory_order_release);
    if (m_grabberOption && !active)
        Q_EMIT Message(GrabberFailedMessage());

    // The rate returns to 1 on every open, reopens included, while m_mute carries over.
    m_rate = 1.0;
    m_engine->SetRate(m_rate);
    m_engine->SetMute(m_mute);
    Q_EMIT MediaOpened();

    // A reopen seeks to the saved spot and polls once so TimeChanged shows it. It plays only if
    // the media was running before. A fresh open plays from 0.
    if (reopening) {
        CaptureSeek(reopenPosition);
        Timer_TimeTimer();
        if (reopenRunning)
            Play();
    } else {
        CaptureSeek(0);
        Play();
    }
    return true;
}

void TMyFrameCapture::CloseMedia()
{
    // Posts made before this point belong to the media being closed.
    ++m_generation;
    // The flag goes off with the timer, so the first grabbed frame of the next media posts a
    // request to switch the poll on again.
    Timer_Time->stop();
    m_timeTimerOn.store(false);
    Timer_Capture->stop();
    // The pipeline goes first: when Close returns no frame is being written into a slot.
    m_engine->Close();
    // A frame delivered while it went down posted under the new count: that goes too.
    ++m_generation;
    // m_mediaFile is cleared only below, so this still reports whether media was open before the
    // close.
    const bool wasOpen = IsOpen();
    if (wasOpen)
        m_fileLock.Unlock();

    m_grabberActive.store(false);
    m_userPaused.store(false);
    m_capturing = false;
    m_pauseAtRunEnd = false;
    m_captureStart.store(0);
    // Any run ends here; RunFinished is never raised for it because m_capturing is cleared too.
    m_slotIndex.store(-1, std::memory_order_release);
    m_timeTimerPosted.store(false);
    m_previewPosted.store(false);
    m_mediaFile.clear();
    m_streamDuration = 0;
    m_shownFrameTime.store(0);
    m_streamPosition.store(0);
    // On a reopen the pictures, size, rate text and frame duration stay. This lets the strip keep
    // showing its frames and lets SizeSlotPictures keep the matching pictures.
    if (!m_reopening) {
        ClearSlots();
        m_width = m_height = 0;
        m_rateText.clear();
        m_frameDuration = 0;
    }
    // A resize held back by a run that this close cut off takes effect now.
    if (m_pendingStripSize > 0)
        ApplyStripSize(std::exchange(m_pendingStripSize, 0));
    if (wasOpen)
        Q_EMIT MediaClosed();
}

void TMyFrameCapture::OpenAndCapture(const QString &path, double position)
{
    if (!OpenCaptureMedia(path))
        return;
    // StartCaptureAt's Pause sets UserPaused, so StartRun plays with captureResume and the media
    // is paused again when the run ends.
    StartCaptureAt(0, position);
    StartRun();
}

bool TMyFrameCapture::HoldsFile(const QString &path) const
{
    if (!IsOpen())
        return false;
    // While the advisory lock is held, it compares the locked file's identity; otherwise it
    // compares the paths with platform::SameFile.
    return m_fileLock.IsLocked() ? m_fileLock.HoldsFile(path) : platform::SameFile(m_mediaFile, path);
}

bool TMyFrameCapture::LetGoOfFile()
{
    if (!IsOpen())
        return false;
    m_letGoFile = m_mediaFile;
    // Position and running state are read before CloseMedia takes the engine down. They are stored
    // for TakeBackFile.
    m_letGoPosition = m_engine->Position();
    m_letGoRunning = m_engine->IsRunning();
    m_reopening = true;  // the strip stays as it is
    CloseMedia();
    // Reset so a later ordinary close clears the strip.
    m_reopening = false;
    return true;
}

void TMyFrameCapture::TakeBackFile(const QString &renamedTo)
{
    if (m_letGoFile.isEmpty())
        return;
    // The name is emptied first, so a second call does nothing and HasLetGoOfFile turns false even
    // if the open fails.
    const QString letGo = std::exchange(m_letGoFile, QString());
    const QString path = renamedTo.isEmpty() ? letGo : renamedTo;
    m_reopening = true;
    m_reopenPosition = m_letGoPosition;
    m_reopenRunning = m_letGoRunning;
    OpenCaptureMedia(path);
}

void TMyFrameCapture::SetSampleGrabberOption(bool on)
{
    // The option is stored while closed as well; it is applied at the next open.
    m_grabberOption = on;
    if (!IsOpen())
        return;
    m_reopening = true;
    m_reopenPosition = m_engine->Position();
    m_reopenRunning = m_engine->IsRunning();
    OpenCaptureMedia(m_mediaFile);
}

QString TMyFrameCapture::SizeText() const
{
    if (!HasPicture())
        return QString();
    return SizeLabelText(m_width, m_height, m_rateText, m_frameDuration);
}

bool TMyFrameCapture::PreviewFrame(QImage *picture) const
{
    double time = 0;
    // The frame time is discarded; only the picture is wanted.
    return IsOpen() && m_engine->LastFrame(picture, &time);
}

// ---- Transport -------------------------------------------------------------------------

void TMyFrameCapture::SetRunningTimer(bool on)
{
    // The flag mirrors the timer for the streaming thread, which does not touch the QTimer.
    m_timeTimerOn.store(on);
    if (on)
        Timer_Time->start();
    else
        Timer_Time->stop();
}

void TMyFrameCapture::Play(bool captureResume)
{
    if (!IsOpen())
        return;
    m_engine->Play();
    SetRunningTimer(true);
    // With captureResume, UserPaused keeps its value, so a run's own play does not forget a pause
    // the user made.
    if (!captureResume)
        m_userPaused.store(false);
}

void TMyFrameCapture::Pause(bool captureResume)
{
    if (!IsOpen())
        return;
    m_engine->Pause();
    // The poll is not stopped. One immediate poll shows the position where playback paused.
    Timer_TimeTimer();
    if (!captureResume)
        m_userPaused.store(true);
}

void TMyFrameCapture::Stop()
{
    if (!IsOpen())
        return;
    m_userPaused.store(false);
    SetRunningTimer(false);
    m_engine->Pause();
    // Raised before the seek, so an end of stream reported for the old position is dropped.
    ++m_streamGeneration;
    m_engine->Seek(0);
    Timer_TimeTimer();
}

bool TMyFrameCapture::IsRunning() const
{
    return IsOpen() && m_engine->IsRunning();
}

void TMyFrameCapture::SetRate(double rate)
{
    // A zero or negative rate falls back to 1.0.
    m_rate = rate > 0 ? rate : 1.0;
    if (IsOpen())
        m_engine->SetRate(m_rate);
}

void TMyFrameCapture::SetMute(bool mute)
{
    m_mute = mute;
    if (IsOpen())
        m_engine->SetMute(mute);
}

double TMyFrameCapture::ClampPosition(double x) const
{
    return capture::ClampPosition(x, m_streamDuration, m_frameDuration);
}

double TMyFrameCapture::StepTarget(int n) const
{
    return capture::StepTarget(ShownFrameTime(), n, m_frameDuration, m_streamDuration);
}

bool TMyFrameCapture::NearEnd() const
{
    return capture::NearEnd(m_streamDuration, SlotCount(), m_frameDuration, ShownFrameTime());
}

void TMyFrameCapture::CaptureSeek(double x)
{
    if (!IsOpen())
        return;
    // Each seek starts a new stream generation, making earlier end-of-stream reports stale.
    ++m_streamGeneration;
    m_engine->Seek(ClampPosition(x));
}

void TMyFrameCapture::StartCaptureAt(int a, double x)
{
    const double start = x + a * m_frameDuration;
    m_captureStart.store(start);
    Pause();
    // Example: frame 0.04 s, x = 10. With a = -9, start = 9.64 and the seek goes to 9.616. With a
    // = 1, start = 10.04 and the seek goes to 10.056.
    CaptureSeek(a > 0 ? start + 0.4 * m_frameDuration : start - 0.6 * m_frameDuration);
}

void TMyFrameCapture::CaptureStep(int n)
{
    if (!IsOpen())
        return;
    // With CaptureStart at 0, OnGrabbedFrame accepts every frame from -0.5 frame on.
    m_captureStart.store(0);
    if (n > 0) {
        // Forward steps use the engine's own stepping when it succeeds and otherwise seek to
        // StepTarget. Backward steps always seek. n = 0 only polls.
        if (!m_engine->StepForward(n))
            CaptureSeek(StepTarget(n));
    } else if (n < 0) {
        CaptureSeek(StepTarget(n));
    }
    Timer_TimeTimer();
}

void TMyFrameCapture::FrameStep(int direction, bool shift)
{
    // m_stepping blocks a nested step and any step while the window has set it around a seek.
    if (!IsOpen() || m_stepping)
        return;
    m_stepping = true;
    Pause();
    // Example: direction -3 with Shift and 8 slots gives CaptureStep(-8).
    CaptureStep((direction < 0 ? -1 : 1) * (shift ? SlotCount() : 1));
    m_stepping = false;
}

// ---- Capture runs ----------------------------------------------------------------------

double TMyFrameCapture::SlotTime(int slot) const
{
    // Numbers outside the strip give -1.
    if (slot < 0 || slot >= SlotCount())
        return -1.0;
    return m_slots[size_t(slot)].Time;
}

void TMyFrameCapture::CaptureRange(TCaptureRange range, bool shift)
{
    if (!HasPicture() || m_capturing)
        return;
    const int count = SlotCount();
    switch (range) {
    case TCaptureRange::Back: {
        const double t0 = SlotTime(0);
        // Example: 8 slots, frame 0.04 s, slot 0 at 10.0. a = -9 gives start 9.64; with Shift, a =
        // -18 gives 9.28.
        StartCaptureAt(shift ? -2 * (count + 1) : -(count + 1), t0);
        break;
    }
    case TCaptureRange::Next:
        // Example: duration 100, 8 slots, frame 0.04 s. The run continues after the last slot
        // while the shown time is at most 99.68; otherwise the strip takes the last 8 frames
        // before the end.
        if (m_streamDuration - count * m_frameDuration >= ShownFrameTime()) {
            double t = 0;
            // Finds the last slot whose time is above 0. With none, t stays 0 and the run starts
            // one frame after 0.
            for (int i = count - 1; i >= 0; --i)
                if (SlotTime(i) > 0) {
                    t = SlotTime(i);
                    break;
                }
            StartCaptureAt(shift ? count + 2 : 1, t);
        } else {
            StartCaptureAt(-count, m_streamDuration);
        }
        break;
    case TCaptureRange::Now:
        // Paused: CaptureStep(0) sets CaptureStart to 0 and polls. Running and near the end: the
        // last SlotCount frames. Otherwise CaptureStart is left as it is.
        if (!IsRunning())
            CaptureStep(0);
        else if (NearEnd())
            StartCaptureAt(-count, m_streamDuration);
        break;
    }
    StartRun();
}

void TMyFrameCapture::CaptureFromSlot(int slot, bool shift)
{
    if (!HasPicture() || m_capturing || slot < 0 || slot >= SlotCount())
        return;
    // Example: a slot at 12.0 with 8 slots, frame 0.04 s and Shift gives start 11.68 and a seek to
    // 11.64. Running or paused state is not changed here.
    double start = SlotTime(slot);
    if (shift)
        start -= SlotCount() * m_frameDuration;
    m_captureStart.store(start);
    CaptureSeek(start - m_frameDuration);
    StartRun();
}

void TMyFrameCapture::StartRun()
{
    if (!HasPicture() || m_capturing)
        return;
    Q_EMIT RunStarted();
    m_capturing = true;
    // End-of-stream reports from before the run start are dropped from now on.
    ++m_streamGeneration;
    // A run fills the strip only while frames flow: a paused pipeline plays for it, and pauses
    // again at its end even when the user did not pause it (a reopen while paused, a stop).
    const bool running = m_engine->IsRunning();
    // Example: a user pause leaves this false, but UserPaused pauses the media at the end anyway.
    // After Stop, UserPaused is false, so this is true.
    m_pauseAtRunEnd = !running && !m_userPaused.load();
    {
        std::lock_guard lock(m_slotLock);
        // Stored under the lock, the same one the streaming thread holds while it reads, fills and
        // advances the index.
        m_slotIndex.store(0, std::memory_order_release);
    }
    // Timer mode needs Timer_Capture ticks and plays in every case. Grabber mode plays only a
    // paused pipeline, since frames arrive only while it renders.
    if (!GrabberActive()) {
        Timer_Capture->start();
        Play(true);
    } else if (!running) {
        Play(true);
    }
}

void TMyFrameCapture::OnGrabbedFrame(const TCaptureFrame &frame)
{
    // Streaming thread.
    if (!m_grabberActive.load(std::memory_order_acquire)) {
        // In timer mode a frame only asks for a repaint; the exchange folds a burst of frames into
        // one pending post.
        if (!m_previewPosted.exchange(true))
            Post([this] {
                m_previewPosted.store(false);
                Q_EMIT PreviewChanged();
            });
        return;
    }
    // The shown time follows every grabbed frame, preroll included, but preroll frames never fill
    // a slot.
    m_shownFrameTime.store(frame.time);
    bool ended = false;
    if (!frame.preroll) {
        std::lock_guard lock(m_slotLock);
        int index = m_slotIndex.load(std::memory_order_acquire);
        const int count = int(m_slots.size());
        // Computed start times can miss the frame's own time by a nanosecond: half a frame of
        // slack still excludes the frame before.
        if (index >= 0 && index < count && frame.time >= m_captureStart.load() - 0.5 * m_frameDuration) {
            T_TimeBitmap &slot = m_slots[size_t(index)];
            CopyIntoSlot(slot, frame);
            slot.Time = frame.time;
            ++index;
            // The run ends when the strip is full or the frame lies within 1.5 frames of the end.
            // Example: duration 100 and frame 0.04 s end it at any frame after 99.94.
            if (index >= count || m_streamDuration - 1.5 * m_frameDuration < frame.time) {
                index = -1;
                ended = true;
            }
            m_slotIndex.store(index, std::memory_order_release);
        }
    }
    if (ended)
        Post([this] { EndRunOnUiThread(); });
    if (!m_timeTimerOn.load() && !m_dragging.load() && !m_timeTimerPosted.exchange(true))
        Post([this] {
            m_timeTimerPosted.store(false);
            // Dragging is checked again because the thumb may be taken between the post and its
            // run.
            if (!m_dragging.load())
                SetRunningTimer(true);
        });
    if (!m_previewPosted.exchange(true))
        Post([this] {
            m_previewPosted.store(false);
            Q_EMIT PreviewChanged();
        });
}

bool TMyFrameCapture::CopyIntoSlot(T_TimeBitmap &slot, const TCaptureFrame &frame)
{
    // Rejects missing data, empty sizes and strides shorter than 3 bytes per pixel.
    if (!frame.data || frame.width < 1 || frame.height < 1 || frame.stride < frame.width * 3)
        return false;
    // A picture is reallocated only when its size or format differs, so runs reuse the slot
    // pictures.
    if (slot.Picture.width() != frame.width || slot.Picture.height() != frame.height ||
        slot.Picture.format() != QImage::Format_BGR888)
        slot.Picture = QImage(frame.width, frame.height, QImage::Format_BGR888);
    if (slot.Picture.isNull())
        return false;
    const size_t rowBytes = size_t(frame.width) * 3;
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(slot.Picture.scanLine(y), frame.data + size_t(y) * size_t(frame.stride), rowBytes);
    return true;
}

void TMyFrameCapture::EndRunOnUiThread()
{
    // The time poll finishes the run (and pauses when it should); it does nothing for a run that
    // another poll finished already.
    SetRunningTimer(true);
    // Switches the poll on in case it was off, then polls at once.
    Timer_TimeTimer();
}

void TMyFrameCapture::EndRunHere()
{
    std::lock_guard lock(m_slotLock);
    // Under the lock, so a frame copy on the streaming thread cannot store a new index after this.
    m_slotIndex.store(-1, std::memory_order_release);
}

void TMyFrameCapture::OnEndOfStream()
{
    // The stream ended before the run had all its frames (or before its end rule saw the last
    // one): the run ends with what it has, and the remaining slots keep their frames.
    if (!m_capturing || !GrabberActive() || SlotIndex() == -1)
        return;
    EndRunHere();
    EndRunOnUiThread();
}

void TMyFrameCapture::Timer_TimeTimer()
{
    if (!IsOpen())
        return;
    m_streamPosition.store(m_engine->Position());
    if (!GrabberActive())
        m_shownFrameTime.store(m_streamPosition.load());
    if (m_capturing && m_slotIndex.load(std::memory_order_acquire) == -1) {
        // Clearing m_capturing makes this branch, and so RunFinished, happen once per run.
        m_capturing = false;
        // The pause the user had, or the one the run interrupted, comes back.
        if (m_pauseAtRunEnd || m_userPaused.load())
            m_engine->Pause();
        m_pauseAtRunEnd = false;
        m_captureStart.store(-1.0);
        // A resize asked for during the run takes effect now, before RunFinished.
        if (m_pendingStripSize > 0)
            ApplyStripSize(std::exchange(m_pendingStripSize, 0));
        Q_EMIT RunFinished();
    }
    Q_EMIT TimeChanged();
}

void TMyFrameCapture::Timer_CaptureTimer()
{
    // The tick stops itself in grabber mode or when no run is active.
    if (GrabberActive() || !m_capturing) {
        Timer_Capture->stop();
        return;
    }
    const int index = m_slotIndex.load(std::memory_order_acquire);
    // Past the last slot: the run is marked ended and polled at once to finish it.
    if (index < 0 || index >= SlotCount()) {
        Timer_Capture->stop();
        m_slotIndex.store(-1, std::memory_order_release);
        Timer_TimeTimer();
        return;
    }
    const double position = m_engine->Position();
    m_shownFrameTime.store(position);
    QImage picture;
    double frameTime = 0;
    T_TimeBitmap &slot = m_slots[size_t(index)];
    // Without a frame the slot keeps its old contents. The index advances either way, and the time
    // is the polled position, not the frame's time.
    if (m_engine->LastFrame(&picture, &frameTime)) {
        slot.Picture = picture;
        slot.Time = position;
    }
    m_slotIndex.store(index + 1, std::memory_order_release);
}

// ---- The strip -------------------------------------------------------------------------

void TMyFrameCapture::ResizeStrip(int slotCount)
{
    // Example: a request for 3 slots gives kMinSlotCount. During a run the last request wins.
    slotCount = std::max(kMinSlotCount, slotCount);
    if (m_capturing) {
        m_pendingStripSize = slotCount;
        return;
    }
    ApplyStripSize(slotCount);
}

void TMyFrameCapture::ApplyStripSize(int slotCount)
{
    {
        std::lock_guard lock(m_slotLock);
        const size_t old = m_slots.size();
        if (size_t(slotCount) > old) {
            // New slots copy the last old slot, whose picture they share. From an empty strip they
            // get default records. Shrinking drops slots from the end.
            T_TimeBitmap pattern;
            if (old > 0)
                pattern = m_slots.back();
            m_slots.resize(size_t(slotCount), pattern);
        } else {
            m_slots.resize(size_t(slotCount));
        }
    }
    // Emitted after the lock is released.
    Q_EMIT StripResized(slotCount);
}

void TMyFrameCapture::SizeSlotPictures()
{
    std::lock_guard lock(m_slotLock);
    for (T_TimeBitmap &slot : m_slots)
        if (slot.Picture.width() != m_width || slot.Picture.height() != m_height ||
            slot.Picture.format() != QImage::Format_BGR888) {
            // Black until a frame is copied in.
            slot.Picture = QImage(m_width, m_height, QImage::Format_BGR888);
            slot.Picture.fill(Qt::black);
        }
}

void TMyFrameCapture::ClearSlots()
{
    std::lock_guard lock(m_slotLock);
    for (T_TimeBitmap &slot : m_slots)
        slot = T_TimeBitmap();
}

} // namespace capture
