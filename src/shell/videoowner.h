#pragma once
// TMyVideoOwner: which window the video is drawn into, and the sub-player that lends its window
// (user-interface thread).
//
// The video area holds the video while the player window is on the screen. Minimised with a
// list (and wallpaper mode off), the video goes to the sub-player's hidden window, a live owner
// while the player's is iconified; in wallpaper mode the sub-player shows it on the desktop
// (TMyWallVideo). The owner keeps the sub-player too: starts it, learns its panel from its answer
// ("/TO_SUBPLAYER"), and takes the video back when that process has gone.

#include "platform/messagepanel.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTimer;
class QWidget;
class TMyDSPlayer;

class TMyVideoOwner : public QObject {
    Q_OBJECT
public:
    // What the owner asks of the player window.
    struct Host {
        std::function<bool()> minimised;           // the player window is minimised
        std::function<bool()> wallpaperChecked;    // "壁紙ビデオ(&W)" is checked
        std::function<void()> uncheckWallpaper;    // ... and is unchecked (without running it)
        std::function<int()> monitorIndex;         // the player window's monitor
        std::function<void()> releaseMedia;        // resume point kept, media closed
        std::function<platform::PanelHandle()> ownPanel;  // the player window's panel
    };

    TMyVideoOwner(TMyDSPlayer *player, QWidget *videoArea, Host host, QObject *parent);
    ~TMyVideoOwner() override;

    // The program a sub-player runs: this executable by default; empty starts none (tests).
    static void SetSubPlayerProgram(const QString &program);
    static QString SubPlayerProgram();

    // Starts a new sub-player process without waiting for its answer.
    void StartSubPlayer();
    // Starts a sub-player unless the one known is alive; true when a live one has answered
    // (waiting at most two seconds for the answer of a new one).
    bool EnsureSubPlayer();
    // The sub-player's panel, from its answer (0 until one came).
    platform::PanelHandle SubPlayerPanel = 0;
    // The sub-player panel whose window holds the video; 0 while the video area holds it.
    platform::PanelHandle VideoHostPanel() const { return m_hostPanel; }

    // "壁紙ビデオ(&W)": checked with a video open, the sub-player's window takes the video and
    // shows it on the desktop over the window's monitor; otherwise the video comes back to the
    // video area (unless minimised) and wallpaper mode ends. Off X11 only the check is kept.
    void WallpaperCommand();
    // Wallpaper mode ends with the media (closed or unloaded).
    void EndWallpaperWithMedia();
    // Minimised with a list and wallpaper off: the video goes to the sub-player's window. False
    // when no sub-player is to be had.
    bool MinimisedHandOver();
    // The minimised state changed: hand the video over, or take it back on restore.
    void WindowStateChanged();
    // The video owner becomes the sub-player's top-level window (started when needed).
    bool HandToSubPlayer();
    // The video owner is the video area again and the video window is laid out anew.
    void TakeBack();
    // The window closes: wallpaper mode ends without taking the video anywhere.
    void EndAtClose();

private:
    // While the video is with the sub-player: when that process has ended, the video comes back
    // (its window outlived it) and wallpaper mode is over.
    void CheckHost();

    // The player goes with the window's controls, which may be before this object.
    QPointer<TMyDSPlayer> m_player;
    QWidget *m_videoArea;
    Host m_host;
    QTimer *m_check = nullptr;
    platform::PanelHandle m_hostPanel = 0;
    quint64 m_hostWindow = 0;
};
