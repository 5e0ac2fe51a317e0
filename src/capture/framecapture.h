#pragma once
// TMyFrameCapture: the still capture tool below its window. It opens one video in a capture
// engine of its own (ICaptureEngine), plays, pauses, seeks and steps it, and captures runs of
// consecutive frames into a strip of slots, each holding one frame's picture and its time.
// The capture window (TApp_TOOLBmpCaptureEx) owns one, calls the operations below from its
// commands and shows what the signals report.
//
// Threads. The object lives on the user-interface thread and every public function is called
// there. The engine's streaming thread only runs OnGrabbedFrame: while a run wants frames
// (SlotIndex in range) it writes the slot SlotIndex names, then publishes the next index with
// release ordering; the user-interface thread reads the slots only after it has loaded
// SlotIndex = -1 with acquire ordering (and under the same slot lock for the cases where it
// ends a run itself). What the streaming thread wants done on the user-interface thread (the
// pause at the end of a run, switching the time poll on, the preview) it posts there; posts
// made before a close are dropped.
//
// Two ways of taking frames: grabber mode (GrabberActive) takes every frame the engine renders,
// with its stream time; timer mode takes the sink's last frame at each Timer_Capture tick, with
// the polled position as its time.
//
// Runs never hang: a run that starts while the pipeline is paused plays it and pauses it again
// at the end, and a run that meets the end of the stream ends there. A strip resize asked for
// during a run waits for the run's end. Closing takes the pipeline down (joining its streaming
// thread) before the slots are touched.
//
// How the window drives it:
//   Action_FileOpen, dropped files, history items   OpenCaptureMedia(path)
//   Action_FileClose                                 CloseMedia()
//   actZoom_Capture of the player window             OpenAndCapture(file, position)
//   Action_CaptureNow / Back / Next, video dbl-click CaptureRange(range, Shift held)
//   Image_%d double click                            CaptureFromSlot(slot, Shift held)
//   Action_PlayFrameBack / Next                      FrameStep(-1 / +1, Shift held)
//   seek bar, Home, End, skips                       SetStepping(true); CaptureSeek(t); SetStepping(false)
//   play, pause, stop, rates, mute                   Play(), Pause(), Stop(), SetRate(r), SetMute(on)
//   Action_CaptureSampleGrabber (after toggling)     SetSampleGrabberOption(checked)
//   end of a move or resize of the window            ResizeStrip(StripCapacity(...))
// and shows: Message -> information box; MediaOpened/MediaClosed -> commands, caption, Label_Size
// (SizeText); RunStarted/RunFinished -> commands, strip images and labels (Slot, SlotTimeText),
// select slot 0; TimeChanged -> Label_Time, seek bar (ShownFrameTime); PreviewChanged ->
// repaint the preview from PreviewFrame; StripResized -> add or remove slot controls.

#include "capture/captureengine.h"
#include "capture/timebitmap.h"
#include "platform/filelock.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QTimer;

namespace capture {

// Where a capture run starts (Action_CaptureBackExecute's senders).
enum class TCaptureRange {
    Now,  // Action_CaptureNow, or a double click on the video
    Back, // Action_CaptureBack: the frames before slot 0
    Next, // Action_CaptureNext: the frames after the last filled slot
};

class TMyFrameCapture : public QObject {
    Q_OBJECT
public:
    explicit TMyFrameCapture(std::unique_ptr<ICaptureEngine> engine, QObject *parent = nullptr);
    // Closes the media (the streaming thread ends before anything is freed).
    ~TMyFrameCapture() override;

    // ---- Opening and closing -------------------------------------------------------------
    // Closes any open media and opens the file. The failures (missing file, not playable, no
    // picture) raise Message with the user's text and leave the media closed. A fresh open
    // plays from the start; the reopen of SetSampleGrabberOption returns to where it was.
    bool OpenCaptureMedia(const QString &path);
    // Action_FileCloseExecute: closes the media; the strip is cleared unless a reopen is under
    // way. Any run ends without RunFinished.
    void CloseMedia();
    // The player window's entry: open the file and capture at once from the frame at `position`.
    void OpenAndCapture(const QString &path, double position);
    bool IsOpen() const { return !m_mediaFile.isEmpty(); }
    QString MediaFile() const { return m_mediaFile; }
    // The open file is the one path names (the same device and inode, whatever the spelling).
    bool HoldsFile(const QString &path) const;
    // Lets go of the open file for a while (another process of ours rewrites it): the pipeline
    // goes down and the lock with it before this returns, while the strip, the position and
    // running or paused are kept for TakeBackFile. False when nothing was open.
    bool LetGoOfFile();
    // Opens the file let go of again where it was (under renamedTo when it was renamed
    // meanwhile). Nothing when none was let go of.
    void TakeBackFile(const QString &renamedTo = QString());
    bool HasLetGoOfFile() const { return !m_letGoFile.isEmpty(); }

    // The "サンプルグラバを使う(&G)" option (checked by default). Changing it with media open
    // reopens the file in the other mode, keeping the strip, the position and running or paused.
    bool SampleGrabberOption() const { return m_grabberOption; }
    void SetSampleGrabberOption(bool on);
    // Frames come through the engine's frame events (grabber mode); false in timer mode.
    bool GrabberActive() const { return m_grabberActive.load(std::memory_order_acquire); }
    // No decoder of another vendor is ever put in the pipeline, so the grabber failure message
    // never carries that decoder's advice.
    bool DecoderPresent() const { return false; }

    // ---- What is open --------------------------------------------------------------------
    int VideoWidth() const { return m_width; }
    int VideoHeight() const { return m_height; }
    bool HasPicture() const { return IsOpen() && m_width > 0 && m_height > 0; }
    QString RateText() const { return m_rateText; }
    double StreamDuration() const { return m_streamDuration; }
    double FrameDuration() const { return m_frameDuration; }
    // Label_Size's text, empty when closed.
    QString SizeText() const;
    // The sink's last frame for the preview; false when there is none.
    bool PreviewFrame(QImage *picture) const;

    // ---- Transport -----------------------------------------------------------------------
    // Play and Pause change UserPaused unless captureResume (the capture's own play and its
    // restoring pause, the strip's first image as sender in the window's terms).
    void Play(bool captureResume = false);
    void Pause(bool captureResume = false);
    // Action_PlayStop: clears UserPaused, stops the time poll, shows the first frame paused.
    void Stop();
    bool IsRunning() const;
    bool UserPaused() const { return m_userPaused.load(); }
    void SetRate(double rate);
    void SetMute(bool mute);

    // An exact seek to ClampPosition(x), running or paused as before.
    void CaptureSeek(double x);
    // CaptureStart := x + a frames; pause; seek just in front of it (0.6 frame before it, or 0.4
    // frame after it when a > 0, so the seek lands in the frame before CaptureStart).
    void StartCaptureAt(int a, double x);
    double ClampPosition(double x) const;
    double StepTarget(int n) const;
    bool NearEnd() const;
    // Steps the shown frame n frames (0: none); CaptureStart := 0; then the time poll.
    void CaptureStep(int n);
    // Action_PlayFrameBack / Action_PlayFrameNext: direction -1 or +1, SlotCount frames with
    // Shift. Ignored without media or while Stepping.
    void FrameStep(int direction, bool shift);
    bool Stepping() const { return m_stepping; }
    // The window sets it around seek and skip commands (they are ignored while it is set).
    void SetStepping(bool stepping) { m_stepping = stepping; }
    // While the seek bar's thumb is held, frames do not switch the time poll on.
    void SetSeekBarDragging(bool dragging) { m_dragging.store(dragging); }

    // ---- Capture runs --------------------------------------------------------------------
    // Action_CaptureBackExecute: sets where the run starts by the range, then StartRun.
    void CaptureRange(TCaptureRange range, bool shift);
    // Action_CaptureExecute: starts a run from CaptureStart (RunStarted is raised).
    void StartRun();
    // Image_0DblClick: a run from the frame of that slot (SlotCount frames before it with Shift).
    void CaptureFromSlot(int slot, bool shift);
    bool Capturing() const { return m_capturing; }
    double CaptureStart() const { return m_captureStart.load(); }
    double ShownFrameTime() const { return m_shownFrameTime.load(); }
    double StreamPosition() const { return m_streamPosition.load(); }
    int SlotIndex() const { return m_slotIndex.load(std::memory_order_acquire); }

    // ---- Timers (tests call the handlers) ------------------------------------------------
    // The 60 ms time poll: reads the position, finishes an ended run (RunFinished), then raises
    // TimeChanged.
    void Timer_TimeTimer();
    // The timer mode's tick: one slot from the sink's last frame.
    void Timer_CaptureTimer();
    QTimer *Timer_Time = nullptr;
    QTimer *Timer_Capture = nullptr;

    // ---- The strip -----------------------------------------------------------------------
    int SlotCount() const { return int(m_slots.size()); }
    // A slot's record. Read it only while no run is filling the strip (Capturing false), as
    // after RunFinished. Its picture is shared with the slot: take QImage::copy() to keep it
    // unchanged across the next run.
    const T_TimeBitmap &Slot(int slot) const { return m_slots[size_t(slot)]; }
    // A slot's time, -1 for an empty slot or a number out of range.
    double SlotTime(int slot) const;
    // Grows or shrinks the strip to max(5, slotCount) slots (StripCapacity gives the count from
    // the widths); new slots take a copy of the last old slot. During a run it waits for the run's
    // end. StripResized reports the count in effect.
    void ResizeStrip(int slotCount);

Q_SIGNALS:
    // An information message for the user (the window shows it with the caption AppTitle).
    void Message(const QString &text);
    // Media opened (the commands of media can be enabled) or closed (disable them; the strip is
    // empty unless it was a reopen).
    void MediaOpened();
    void MediaClosed();
    // A run started: disable the capture and play commands, the strip and the seek bar.
    void RunStarted();
    // A run ended and the strip holds its frames: show the slots, select slot 0, enable again.
    void RunFinished();
    // After each time poll: ShownFrameTime and StreamPosition are new.
    void TimeChanged();
    // A new frame reached the sink: the preview may be repainted (at most one pending).
    void PreviewChanged();
    // The strip now has this many slots.
    void StripResized(int slotCount);

private:
    void OnGrabbedFrame(const TCaptureFrame &frame);
    void OnEndOfStream();
    void EndRunOnUiThread();
    void EndRunHere();
    bool CopyIntoSlot(T_TimeBitmap &slot, const TCaptureFrame &frame);
    void ApplyStripSize(int slotCount);
    void SizeSlotPictures();
    void ClearSlots();
    void SetRunningTimer(bool on);
    // Runs f on the user-interface thread later, unless the media was closed meanwhile.
    template <typename F>
    void Post(F f);

    std::unique_ptr<ICaptureEngine> m_engine;

    QString m_mediaFile;
    int m_width = 0;
    int m_height = 0;
    QString m_rateText;
    double m_streamDuration = 0;
    double m_frameDuration = 0;
    double m_rate = 1.0;
    bool m_mute = false;

    bool m_grabberOption = true;
    std::atomic<bool> m_grabberActive{false};
    bool m_stepping = false;
    bool m_capturing = false;
    bool m_pauseAtRunEnd = false; // the run played a paused pipeline: pause it again at its end
    int m_pendingStripSize = 0;   // a resize asked for during a run

    bool m_reopening = false;
    double m_reopenPosition = 0;
    bool m_reopenRunning = false;
    // The file LetGoOfFile closed, and where it was.
    QString m_letGoFile;
    double m_letGoPosition = 0;
    bool m_letGoRunning = false;

    // Shared with the streaming thread.
    std::atomic<double> m_shownFrameTime{0};
    std::atomic<double> m_streamPosition{0};
    std::atomic<double> m_captureStart{0};
    std::atomic<bool> m_userPaused{false};
    std::atomic<int> m_slotIndex{-1};
    std::atomic<bool> m_dragging{false};
    std::atomic<bool> m_timeTimerOn{false};
    std::atomic<bool> m_timeTimerPosted{false};
    std::atomic<bool> m_previewPosted{false};
    std::atomic<unsigned> m_generation{0};       // one per open media
    std::atomic<unsigned> m_streamGeneration{0}; // one per seek and run start
    // Held while a frame is drawn into a slot, and by the user-interface thread when it ends a
    // run itself or changes the slots.
    mutable std::mutex m_slotLock;
    std::vector<T_TimeBitmap> m_slots;
    // The shared advisory lock of the open file from opening to closing: a tag write of ours
    // waits until no player or capture window holds it.
    platform::SharedFileLock m_fileLock;
};

} // namespace capture
