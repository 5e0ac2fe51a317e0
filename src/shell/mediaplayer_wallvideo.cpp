// The player window's video owner (TMyVideoOwner): made with the window, the wallpaper command
// attached to it.
#include "shell/mediaplayer.h"

#include "custom/actionbuilder.h"
#include "engine/dsplayer.h"
#include "shell/transport.h"
#include "shell/videoarea.h"
#include "shell/videoowner.h"
#include "widgets/mymessagepanel.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

void TApp_MEDIAPlayer::CreateVideoOwner()
{
    TMyVideoOwner::Host host;
    host.minimised = [this] { return isMinimized(); };
    host.wallpaperChecked = [this] { return IsChecked(u"Action_ZoomWallvideo"); };
    host.uncheckWallpaper = [this] { Command(u"Action_ZoomWallvideo")->setChecked(false); };
    host.monitorIndex = [this] { return int(QGuiApplication::screens().indexOf(screen())); };
    host.releaseMedia = [this] {
        Transport->SaveResumePoint();
        plyMedia()->Close();
    };
    host.ownPanel = [this] { return MyMessagePanel1->Handle(); };
    VideoOwner = new TMyVideoOwner(plyMedia(), m_videoArea, std::move(host), this);

    Commands->Attach(u"Action_ZoomWallvideo", [this](QObject *) { VideoOwner->WallpaperCommand(); });
    // Checking full screen or max zoom (same group) unchecks this one without running it.
    connect(Command(u"Action_ZoomWallvideo"), &QAction::toggled, this, [this](bool on) {
        if (!on && plyMedia()->WallVideo)
            VideoOwner->WallpaperCommand();
    });
}
