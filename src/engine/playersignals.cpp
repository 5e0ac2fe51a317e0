/*
 * Turns the callbacks of a TMyDSPlayer into Qt signals. Of finds or makes one TMyPlayerSignals as
 * a direct child of the player. Its constructor assigns every event callback the adapter handles,
 * each one emitting the matching signal, so listeners connect to the signals instead of to the
 * player.
 */
#include "engine/playersignals.h"

#include "engine/dsplayer.h"

TMyPlayerSignals *TMyPlayerSignals::Of(TMyDSPlayer *player)
{
    if (!player)
        return nullptr;
    // Only direct children are searched, so each player has at most one adapter, made on the first
    // call.
    if (auto *existing = player->findChild<TMyPlayerSignals *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new TMyPlayerSignals(player);
}

TMyPlayerSignals::TMyPlayerSignals(TMyDSPlayer *player) : QObject(player)
{
    struct Notify {
        TMyDirectShowPlayer::TNotifyEvent TMyDirectShowPlayer::*event;
        void (TMyPlayerSignals::*signal)();
    };
    // Pairs each argument-less event member with the signal it fires, through pointers to members,
    // so one loop can set all nine.
    static constexpr Notify kNotifies[] = {
        {&TMyDirectShowPlayer::OnMediaOpen, &TMyPlayerSignals::mediaOpened},
        {&TMyDirectShowPlayer::OnMediaStart, &TMyPlayerSignals::mediaStarted},
        {&TMyDirectShowPlayer::OnMediaEnded, &TMyPlayerSignals::mediaEnded},
        {&TMyDirectShowPlayer::OnMediaPaused, &TMyPlayerSignals::mediaPaused},
        {&TMyDirectShowPlayer::OnMediaPlay, &TMyPlayerSignals::mediaPlaying},
        {&TMyDirectShowPlayer::OnMediaStopped, &TMyPlayerSignals::mediaStopped},
        {&TMyDirectShowPlayer::OnMediaClosed, &TMyPlayerSignals::mediaClosed},
        {&TMyDirectShowPlayer::OnMediaError, &TMyPlayerSignals::mediaError},
        {&TMyDirectShowPlayer::OnCoverImage, &TMyPlayerSignals::coverImageChanged},
    };
    for (const Notify &n : kNotifies) {
        const auto signal = n.signal;
        // The signal pointer is captured by value, so each lambda keeps its own signal after n
        // goes out of scope. this stays valid because the adapter is the player's child and is
        // destroyed with it.
        player->*n.event = [this, signal](TMyDirectShowPlayer *) { Q_EMIT(this->*signal)(); };
    }
    // Events that carry arguments get their own lambdas, which pass the arguments on to their
    // signals.
    player->OnMediaDeleted = [this](TMyDirectShowPlayer *) { Q_EMIT mediaDeleted(); };
    player->OnMediaEvent = [this](TMyDirectShowPlayer *, int code, int param1, int param2) {
        Q_EMIT mediaEvent(code, param1, param2);
    };
    player->OnSeeked = [this](TMyDirectShowPlayer *, double seconds) { Q_EMIT seeked(seconds); };
    player->OnVideoSizeChange = [this](TMyDirectShowPlayer *, quint16 width, quint16 height) {
        Q_EMIT videoSizeChanged(width, height);
    };
}
