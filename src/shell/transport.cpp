/*
 * Keeps the player's position and movement state: A-B points in seconds, mirrored as the seek
 * bar's selection, seeks clamped to the media's duration, skip amounts chosen from the held
 * modifiers, and frame steps with a timer-driven auto-repeat. The time tick calls CheckABJump with
 * the playing position, which goes through SeekTo like any other seek. Skip shares UpdateLock with
 * other work and runs the event loop while holding it. The resume point is saved before the media
 * closes and cleared with -1.
 */
#include "shell/transport.h"

#include "engine/dsplayer.h"
#include "platform/uihooks.h"
#include "shell/commandwords.h"
#include "widgets/heldmodifiers.h"
#include "widgets/mytrackbar.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>

TMyTransport::TMyTransport(TMyDSPlayer *player, TMyTrackBar *seekBar, QObject *parent)
    : QObject(parent), m_player(player), m_seekBar(seekBar)
{
    Timer_Frame = new QTimer(this);
    Timer_Frame->setObjectName(QStringLiteral("Timer_Frame"));
    // Only a starting value: StartFrameRepeat sets 500 ms for the first delay, and each tick then
    // sets the desktop's key repeat interval.
    Timer_Frame->setInterval(100);
    connect(Timer_Frame, &QTimer::timeout, this, &TMyTransport::Timer_FrameTimer);
}

// ---- A-B repeat ---------------------------------------------------------------------------------

void TMyTransport::SetABRepeat(bool on)
{
    m_abRepeat = on;
    if (!on)
        ResetPoints();
}

void TMyTransport::SetPointA()
{
    PointA = m_player->Position();
    m_seekBar->SetSelStart(m_seekBar->value());
    // An end at or before the new start is dropped, and the selection runs to the bar's end.
    // Otherwise a selection end still below the start (B unset) is also pushed to the bar's end.
    // With A=40 and B=30, B becomes 0.
    if (PointB > 0 && PointB <= PointA) {
        PointB = 0;
        m_seekBar->SetSelEnd(m_seekBar->maximum());
    } else if (m_seekBar->SelEnd() < m_seekBar->SelStart()) {
        m_seekBar->SetSelEnd(m_seekBar->maximum());
    }
}

void TMyTransport::SetPointB()
{
    PointB = m_player->Position();
    m_seekBar->SetSelEnd(m_seekBar->value());
    // Mirror of SetPointA: with A=50 and B=20, A becomes 0 and the selection starts at 0.
    if (PointA >= PointB) {
        PointA = 0;
        m_seekBar->SetSelStart(0);
    } else if (m_seekBar->SelEnd() < m_seekBar->SelStart()) {
        m_seekBar->SetSelStart(0);
    }
}

void TMyTransport::ResetPoints()
{
    PointA = PointB = 0;
    m_seekBar->SetSelection(0, 0);
}

void TMyTransport::SeekTo(double seconds)
{
    // The max(0, ...) keeps the upper bound from going below the lower one when the duration is
    // unknown. With a duration of 600, a request for -5 gives 0 and a request for 700 gives 600.
    const double y = std::clamp(seconds, 0.0, std::max(0.0, m_player->Duration()));
    m_player->SetPosition(y);
    // Only with B set does a seek outside the range widen it. With A=10 and B=20, a seek to 5
    // moves A to 5 and a seek to 25 moves B to 25; seeks inside leave the points alone.
    if (m_abRepeat && PointA >= 0 && PointB > 0) {
        if (y < PointA) {
            PointA = y;
            m_seekBar->SetSelStart(int(y));
        } else if (y > PointB) {
            PointB = y;
            m_seekBar->SetSelEnd(int(y));
        }
    }
}

bool TMyTransport::CheckABJump(double position)
{
    // With B unset (0) nothing happens. The jump lands on A, inside the range, so SeekTo does not
    // widen it.
    if (!m_abRepeat || PointB <= 0 || position < PointB)
        return false;
    SeekTo(PointA);
    return true;
}

// ---- rate ---------------------------------------------------------------------------------------

void TMyTransport::ApplyRate(int index)
{
    // Even with an index out of range, the current rate is applied to the player again.
    if (index >= 0 && index < RateCommandCount())
        RateIndex = index;
    m_player->SetRate(RateOfCommand(RateIndex));
}

// ---- skips and frame steps ----------------------------------------------------------------------

double TMyTransport::SkipSeconds(bool shift, bool ctrl) const
{
    // A tenth of the duration: a 600-second file skips 60 s.
    if (shift && ctrl)
        return double(m_player->DurationSeconds() / 10);
    if (ctrl)
        return 1;
    return shift ? 90 : 30;
}

void TMyTransport::Skip(int direction)
{
    // A skip that arrives while ProcessEvents below runs returns here at once instead of nesting.
    if (UpdateLock)
        return;
    UpdateLock = true;
    // Emitted even when no media is open, so listeners see a skip attempt either way.
    Q_EMIT skipping();
    if (m_player->IsOpen()) {
        // The modifiers are read when the skip runs, not taken from the event that triggered it.
        const Qt::KeyboardModifiers held = HeldModifiers();
        SeekTo(m_player->Position() +
               direction * SkipSeconds(held & Qt::ShiftModifier, held & Qt::ControlModifier));
        Q_EMIT skipped();
    }
    // Runs with the lock still set, so repaints happen and any skip delivered meanwhile is
    // refused.
    platform::ProcessEvents();
    UpdateLock = false;
}

void TMyTransport::FrameStep(int frames, bool byTime)
{
    if (!m_player->IsOpen())
        return;
    if (byTime)
        m_player->StepFramesByTime(frames);
    else
        m_player->StepFrames(frames);
    Q_EMIT stepped();
}

void TMyTransport::StartFrameRepeat(int direction)
{
    m_frameDirection = direction;
    // The first repeat waits 500 ms, like a key's initial delay.
    Timer_Frame->setInterval(500);
    Timer_Frame->start();
}

void TMyTransport::StopFrameRepeat()
{
    m_frameDirection = 0;
    Timer_Frame->stop();
}

void TMyTransport::Timer_FrameTimer()
{
    // Guards against a slot connected to frameRepeat that runs the event loop and lets the timer
    // fire again inside it.
    if (m_frameBusy)
        return;
    m_frameBusy = true;
    if (m_frameDirection != 0)
        Q_EMIT frameRepeat(m_frameDirection);
    // The desktop gives repeats per second, and max(1) avoids a division by zero. A rate of 30
    // gives 33 ms; a rate of 200 gives 5 ms, raised to 10 ms.
    const int rate = std::max(1, QGuiApplication::styleHints()->keyboardAutoRepeatRate());
    Timer_Frame->setInterval(std::max(10, 1000 / rate));
    // The repeat ends itself once the left button is up, even if the button widget never saw the
    // release.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        StopFrameRepeat();
    m_frameBusy = false;
}

// ---- resume and start points --------------------------------------------------------------------

void TMyTransport::SaveResumePoint()
{
    // Pausing first means the saved second is where playback actually stopped.
    m_player->Pause();
    SavedIndex = m_player->ItemIndex;
    SavedPosition = m_player->Position();
}

void TMyTransport::ClearResumePoint()
{
    SavedIndex = -1;
    SavedPosition = 0;
}

void TMyTransport::Reset()
{
    StopFrameRepeat();
    UpdateLock = false;
}

void TMyTransport::Stop()
{
    // Closes the media first, then leaves wallpaper mode only if it was on.
    m_player->Close();
    if (m_player->WallVideo)
        m_player->StopWallVideo();
}
