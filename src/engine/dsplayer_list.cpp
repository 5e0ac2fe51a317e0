// TMyDSPlayer: the player with its playlist, the current entry, the order of next and back,
// what happens at the end of the media, and video on the desktop.
#include "engine/dsplayer.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>

#include <algorithm>

// The installed OnMediaEnded drives the playlist advance; a caller replacing it takes over the
// end-of-media handling.
TMyDSPlayer::TMyDSPlayer(QObject *owner)
    : TMyDirectShowPlayer(owner), m_playlist(std::make_unique<TMyDSPlaylist>(this))
{
    OnMediaEnded = [this](TMyDirectShowPlayer *) { DefaultMediaEnded(); };
}

// Handlers are cleared first so the close done by Unload reaches no listener of an object being
// destroyed; the qualified call also stops wall video and empties the playlist.
TMyDSPlayer::~TMyDSPlayer()
{
    OnMediaOpen = OnMediaStart = OnMediaEnded = OnMediaPaused = OnMediaPlay = OnMediaStopped = OnMediaClosed =
        OnMediaError = OnMediaDeleted = nullptr;
    OnMediaEvent = nullptr;
    OnVideoSizeChange = nullptr;
    TMyDSPlayer::Unload();
}

// The first entry equal to fileName is reused; otherwise a new entry with its tag is appended.
// ItemIndex is set before opening, so handlers run during the open already see it.
bool TMyDSPlayer::Open(const QString &fileName)
{
    int found = -1;
    for (int i = 0; i < m_playlist->Count(); ++i)
        if (m_playlist->Get(i) == fileName) {
            found = i;
            break;
        }
    if (found < 0)
        found = m_playlist->AddObject(fileName, m_playlist->CreateTagFor(fileName));
    ItemIndex = found;
    return TMyDirectShowPlayer::Open(fileName);
}

void TMyDSPlayer::Unload()
{
    if (WallVideo)
        StopWallVideo();  // the desktop shows its own picture again
    TMyDirectShowPlayer::Unload();
    m_playlist->Clear();
    ItemIndex = -1;
}

bool TMyDSPlayer::OpenIndex(int index)
{
    if (m_playlist->Count() == 0)
        return false;
    // An index out of range is clamped: with 5 entries, 7 opens entry 4 and -2 opens entry 0.
    ItemIndex = std::clamp(index, 0, m_playlist->Count() - 1);
    return TMyDirectShowPlayer::Open(m_playlist->Get(ItemIndex));
}

void TMyDSPlayer::PlayIndex(int index)
{
    if (OpenIndex(index))
        Play();
}

void TMyDSPlayer::OpenAndPlay(const QString &fileName)
{
    if (Open(fileName))
        Play();
}

void TMyDSPlayer::PlayNext()
{
    PlayIndex(NextIndex(+1));
}

void TMyDSPlayer::PlayBack()
{
    PlayIndex(NextIndex(-1));
}

// Returns -1 for an empty list, and also at either end with rmNone. With 5 entries in a wrapping
// mode, current 4 with step +1 gives 0, and current 0 with step -1 gives -1 % 5 = -1, plus 5 = 4.
int TMyDSPlayer::NextIndex(int step) const
{
    const int count = m_playlist->Count();
    if (count == 0)
        return -1;
    // An index left out of range (by the list changing under it) counts as the nearest entry.
    const int current = ItemIndex < 0 ? -1 : std::min(ItemIndex, count - 1);
    switch (PlayMode) {
    case pmRevers:
        step = -step;
        break;
    // Random redraws until the pick differs from the current entry; a single entry gives 0 and an
    // empty list never gets here.
    case pmRandom: {
        if (count < 2)
            return count - 1;
        int pick;
        do
            pick = int(QRandomGenerator::global()->bounded(count));
        while (pick == current);
        return pick;
    }
    case pmNone:
        return current;
    case pmNormal:
    default:
        break;
    }
    if (RepeatMode == rmNone) {
        const long long next = (long long)current + step;
        if ((step < 0 && next < 0) || (step > 0 && next > count - 1))
            return -1;
        return int(next);
    }
    // With no current entry, wrapping modes start at entry 0 in either direction.
    if (current < 0)
        return 0;
    long long next = ((long long)current + step) % count;
    if (next < 0)
        next += count;
    return int(next);
}

QStringList TMyDSPlayer::AllowExt() const
{
    return m_playlist->AllowedExtensions();
}

void TMyDSPlayer::SetAllowExt(const QStringList &extensions)
{
    m_playlist->SetAllowedExtensions(extensions);
}

QStringList TMyDSPlayer::DisallowExt() const
{
    return m_playlist->DeniedExtensions();
}

void TMyDSPlayer::SetDisallowExt(const QStringList &extensions)
{
    m_playlist->SetDeniedExtensions(extensions);
}

void TMyDSPlayer::DefaultMediaEnded()
{
    // A single entry replays even under rmAll, since moving on would only reopen the same file.
    if (m_playlist->Count() == 0)
        Close();
    else if (RepeatMode != rmAll || m_playlist->Count() < 2)
        Replay();
    else
        PlayNext();
}

void TMyDSPlayer::StartWallVideo(int monitorIndex)
{
    // Without an open file, wall video is switched off rather than started.
    if (!IsOpen()) {
        StopWallVideo();
        return;
    }
    WallVideo = true;
    if (HasVideo()) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        QScreen *screen = nullptr;
        // The screen is the one at monitorIndex if valid, else the owner's screen, else the first;
        // monitorIndex is then set to the index of the screen actually used.
        if (monitorIndex >= 0 && monitorIndex < screens.size())
            screen = screens[monitorIndex];
        else if (VideoOwner())
            screen = VideoOwner()->screen();
        if (!screen && !screens.isEmpty())
            screen = screens.first();
        if (screen) {
            monitorIndex = int(screens.indexOf(screen));
            const int W = screen->geometry().width();
            const int H = screen->geometry().height();
            // The video covers the screen with its aspect kept: 640x480 on 1920x1080 gives height
            // 1440, so the rect is (0, -180, 1920, 1440); 1920x800 gives height 800 < 1080, so
            // 2592x1080 at (-336, 0).
            const double w0 = VideoWidth(), h0 = VideoHeight();
            int width = W;
            int height = int(h0 / w0 * W);
            if (height < H) {
                height = H;
                width = int(w0 / h0 * H);
            }
            PlaceVideoWindow(QRect((W - width) / 2, (H - height) / 2, width, height));
        }
    }
    if (OnShowWallVideo)
        OnShowWallVideo(monitorIndex, OverlayColorKey());
}

void TMyDSPlayer::StopWallVideo()
{
    WallVideo = false;
    // The video window goes back into the owner's normal layout before the wallpaper code restores
    // the desktop.
    LayoutVideoWindow();
    if (OnHideWallVideo)
        OnHideWallVideo();
}
