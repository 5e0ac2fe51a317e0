#include "shell/videoowner.h"

#include "engine/dsplayer.h"
#include "platform/process.h"
#include "platform/x11window.h"
#include "shellint/mywallvideo.h"
#include "widgets/appinfo.h"
#include "widgets/paneltexts.h"

#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int kSubPlayerAnswerMs = 2000;  // a live sub-player answers at once
constexpr int kHostCheckMs = 500;

QString &SubPlayerProgramSetting()
{
    static QString program = ExePath();
    return program;
}

} // namespace

void TMyVideoOwner::SetSubPlayerProgram(const QString &program) { SubPlayerProgramSetting() = program; }
QString TMyVideoOwner::SubPlayerProgram() { return SubPlayerProgramSetting(); }

TMyVideoOwner::TMyVideoOwner(TMyDSPlayer *player, QWidget *videoArea, Host host, QObject *parent)
    : QObject(parent), m_player(player), m_videoArea(videoArea), m_host(std::move(host))
{
    m_check = new QTimer(this);
    m_check->setObjectName(QStringLiteral("Timer_VideoOwner"));
    m_check->setInterval(kHostCheckMs);
    connect(m_check, &QTimer::timeout, this, &TMyVideoOwner::CheckHost);

    m_player->OnShowWallVideo = [this](int monitorIndex, quint32 keyColour) {
        TMyWallVideo::ShowWallVideo(m_hostPanel, monitorIndex, keyColour);
    };
    // Every way out of wallpaper mode (the command, Shift+play/pause, the stop key, suspend,
    // unloading) ends here: the desktop window goes, the video comes back unless minimised.
    m_player->OnHideWallVideo = [this] {
        TMyWallVideo::HideWallVideo();
        if (!m_host.minimised())
            TakeBack();
    };
}

TMyVideoOwner::~TMyVideoOwner() { EndAtClose(); }

void TMyVideoOwner::EndAtClose()
{
    m_check->stop();
    if (m_player) {
        m_player->WallVideo = false;
        m_player->OnShowWallVideo = nullptr;
        m_player->OnHideWallVideo = nullptr;
    }
    TMyWallVideo::HideWallVideo();
}

void TMyVideoOwner::StartSubPlayer()
{
    const QString program = SubPlayerProgram();
    const platform::PanelHandle own = m_host.ownPanel();
    if (program.isEmpty() || own <= 0)
        return;  // without a panel of our own no answer could come
    platform::StartProgram(program, SubPlayerArguments(own));
}

bool TMyVideoOwner::EnsureSubPlayer()
{
    if (platform::IsPanel(SubPlayerPanel))
        return true;
    if (SubPlayerProgram().isEmpty() || m_host.ownPanel() <= 0)
        return false;  // none is started: no answer to wait for
    const platform::PanelHandle before = SubPlayerPanel;
    StartSubPlayer();
    platform::ServePanels(kSubPlayerAnswerMs,
                          [&] { return SubPlayerPanel != before && platform::IsPanel(SubPlayerPanel); });
    return platform::IsPanel(SubPlayerPanel);
}

void TMyVideoOwner::WallpaperCommand()
{
    if (!ToolkitX11Connection())
        return;  // no window system to put video on the desktop with: the check stays, nothing else
    if (m_host.wallpaperChecked() && m_player->HasVideo()) {
        if (!HandToSubPlayer())
            return;
        m_player->StartWallVideo(m_host.monitorIndex());
        return;
    }
    if (!m_host.minimised())
        TakeBack();
    if (m_player->WallVideo || TMyWallVideo::Instance())
        m_player->StopWallVideo();
}

void TMyVideoOwner::EndWallpaperWithMedia()
{
    if (m_player->IsOpen() || !(m_player->WallVideo || TMyWallVideo::Instance()))
        return;
    if (!m_host.minimised())
        TakeBack();
    m_player->StopWallVideo();
}

bool TMyVideoOwner::MinimisedHandOver()
{
    if (!m_host.minimised() || m_player->EntryCount() == 0 || m_host.wallpaperChecked())
        return false;
    return HandToSubPlayer();
}

void TMyVideoOwner::WindowStateChanged()
{
    if (m_host.minimised())
        MinimisedHandOver();
    else if (!m_host.wallpaperChecked())
        TakeBack();
}

bool TMyVideoOwner::HandToSubPlayer()
{
    if (!ToolkitX11Connection() || !EnsureSubPlayer())
        return false;
    const std::optional<platform::PanelIdentity> id = platform::QueryPanel(SubPlayerPanel, kSubPlayerAnswerMs);
    if (!id || id->state.windowId == 0)
        return false;
    if (m_hostPanel == SubPlayerPanel && m_hostWindow == id->state.windowId)
        return true;  // it holds the video already
    m_player->SetVideoOwnerId(WId(id->state.windowId));
    m_hostPanel = SubPlayerPanel;
    m_hostWindow = id->state.windowId;
    m_check->start();
    return true;
}

void TMyVideoOwner::TakeBack()
{
    if (m_hostPanel == 0)
        return;
    m_hostPanel = 0;
    m_hostWindow = 0;
    m_check->stop();
    m_player->SetVideoOwner(m_videoArea->windowHandle());
    m_player->LayoutVideoWindow();
}

void TMyVideoOwner::CheckHost()
{
    if (m_hostPanel == 0) {
        m_check->stop();
        return;
    }
    if (platform::IsPanel(m_hostPanel))
        return;
    // The sub-player has gone. Its window went with it, ours was moved out of it by the X server
    // (the sub-player keeps it in its save-set): back into the video area.
    const bool wall = m_player->WallVideo;
    TakeBack();
    if (wall) {
        m_host.uncheckWallpaper();
        m_player->StopWallVideo();
    }
    // A video window that did not survive cannot be drawn into again: the media closes (it was
    // killed before it could keep our window).
    if (QWindow *video = m_player->VideoWindow()) {
        if (platform::NativeParent(ToolkitX11Connection(), platform::NativeWindow(video->winId())) == 0)
            m_host.releaseMedia();
    }
    MinimisedHandOver();
}
