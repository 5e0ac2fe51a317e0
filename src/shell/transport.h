#pragma once
// TMyTransport: where the player is in its media and how it moves (user-interface thread). It
// keeps the A-B repeat points (mirrored as the seek bar's selection), the rate index, skips,
// seeks and frame steps with the frame buttons' auto-repeat, the resume point the next opening
// continues at, and the start position of the command words.
//
// It needs the playback component and the seek bar, not the window: the window keeps the
// commands and the display timers and follows the transport's signals.

#include <QObject>

class QTimer;
class TMyDSPlayer;
class TMyTrackBar;

class TMyTransport : public QObject {
    Q_OBJECT
public:
    TMyTransport(TMyDSPlayer *player, TMyTrackBar *seekBar, QObject *parent);

    // --- A-B repeat ---
    // The points in seconds (0: unset). Only while A-B repeat is on do seeks and the time tick
    // look at them.
    double PointA = 0, PointB = 0;
    bool ABRepeat() const { return m_abRepeat; }
    // Off resets the points and the selection.
    void SetABRepeat(bool on);
    // A at the playing second; a start at or after the end drops the end (the range runs to the
    // file's end).
    void SetPointA();
    // B at the playing second; an end at or before the start moves the start to the beginning.
    void SetPointB();
    void ResetPoints();
    // Seeks within 0..Duration; under A-B repeat a seek outside the points widens them.
    void SeekTo(double seconds);
    // The time tick: under A-B repeat, reaching B jumps back to A (true when it did).
    bool CheckABJump(double position);

    // --- rate ---
    // The rate menu's current index (7 is "1.0"); an index out of range keeps the current one.
    // Applies the rate to the player.
    int RateIndex = 7;
    void ApplyRate(int index);

    // --- skips and frame steps ---
    // A skip or zoom is under way (a second one waits for it).
    bool UpdateLock = false;
    // The skip for the held modifiers: 30 s, 90 s with Shift, 1 s with Ctrl, a tenth of the file
    // with both.
    double SkipSeconds(bool shift, bool ctrl) const;
    // Skips by the amount the held modifiers choose; direction -1 or +1. Stays inside the file.
    void Skip(int direction);
    void FrameStep(int frames, bool byTime);
    // The frame buttons' auto-repeat while the left button holds one (direction -1 or +1).
    void StartFrameRepeat(int direction);
    void StopFrameRepeat();
    int FrameDirection() const { return m_frameDirection; }
    QTimer *Timer_Frame = nullptr;

    // --- resume and start points ---
    // The entry and second the next opening continues at (-1: none).
    int SavedIndex = -1;
    double SavedPosition = 0;
    // Where files start (command words START, STARTSEC, STARTTIME); 0: at the beginning.
    double StartPosition = 0;
    // Pauses and keeps the current entry and second as the resume point.
    void SaveResumePoint();
    void ClearResumePoint();
    // Back to rest (no media): auto-repeat and the lock off.
    void Reset();

    // --- stop ---
    // What the stop media key does: the media closes and wallpaper mode ends.
    void Stop();

Q_SIGNALS:
    // A skip begins (a right-button release after it is no click).
    void skipping();
    // The position jumped by a skip: the display shows it and its timers run on.
    void skipped();
    // A frame step or a second step moved the position: the display shows it at once.
    void stepped();
    // The auto-repeat asks for the next step of the frame command of this direction.
    void frameRepeat(int direction);

private:
    void Timer_FrameTimer();

    TMyDSPlayer *m_player;
    TMyTrackBar *m_seekBar;
    bool m_abRepeat = false;
    int m_frameDirection = 0;
    bool m_frameBusy = false;
};
