// The player window's side of the playlist window: the port through which that window reaches
// the player, its creation, and the openings' pause and resume of the tag work.
#include "shell/mediaplayer.h"

#include "custom/actionbuilder.h"
#include "custom/myinifile.h"
#include "engine/dsplayer.h"
#include "platform/process.h"
#include "playlist/mediaplaylist.h"
#include "playlist/playerport.h"
#include "shell/inputrouter.h"
#include "shell/opener.h"
#include "shell/playerbinding.h"
#include "shell/playermenus.h"
#include "shell/transport.h"
#include "widgets/busycount.h"
#include "widgets/commanditem.h"
#include "widgets/menuvisibles.h"
#include "widgets/toolbarlayouts.h"
#include "widgets/mymessagepanel.h"
#include "widgets/paneltexts.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <functional>

namespace {

// The player's side of the port: the list and its entries through the playback component and
// the transport, input through the busy count, drops through the opener; the rest asks the
// window.
class TMyMediaPlayerPort : public TMyPlayerPort {
public:
    struct Parts {
        TMyDSPlayer *player = nullptr;
        TMyBusyCount *busy = nullptr;
        TMyTransport *transport = nullptr;
        TMyOpener *opener = nullptr;
        TMyPlayerBinding *binding = nullptr;
        TMyMessagePanel *panel = nullptr;
        std::function<TMyFileOperations *()> fileOperations;  // made after the port
    };
    TMyMediaPlayerPort(TApp_MEDIAPlayer *window, Parts parts) : TMyPlayerPort(window), w(window), m(std::move(parts))
    {
    }

    TMyDSPlaylist *Playlist() const override { return m.player->Playlist(); }
    int ItemIndex() const override { return m.player->ItemIndex; }
    void SetItemIndex(int index) override { m.player->ItemIndex = index; }
    int PlayState() const override { return m.player->GetPlayState(); }
    void PlayIndex(int index) override { m.player->PlayIndex(index); }
    void Close() override { m.player->Close(); }
    void OpenAndPlay(const QString &fileName) override { m.player->OpenAndPlay(fileName); }
    int NextIndex(int step) const override { return m.player->NextIndex(step); }
    void EnterBusy() override { m.busy->Enter(); }
    bool LeaveBusy() override { return m.busy->Leave(); }
    bool IsBusy() const override { return m.busy->IsBusy(); }
    void DropFiles(const QStringList &paths) override { m.opener->DropFiles(paths); }
    bool TargetsPlayingMedia() const override { return w->TargetsPlayingMedia(); }
    TMyPlayingTags PlayingTags() const override
    {
        const TMyDSPlayer *p = m.player;
        return {p->TitleOrName, p->Artist, p->Album, p->Writer, p->Composer, p->Conductor};
    }
    bool ReadTagEnabled() const override { return m.binding->ReadTag(); }
    int SavedIndex() const override { return m.transport->SavedIndex; }
    double SavedPosition() const override { return m.transport->SavedPosition; }
    void SetResumePoint(int index, double seconds) override
    {
        m.transport->SavedIndex = index;
        m.transport->SavedPosition = seconds;
    }
    void RefreshPlayerState() override { w->mnuPopupPopup(); }
    bool PlayerKeyDown(QKeyEvent *event) override { return w->Input->HandlePlaylistKey(event); }
    bool PlayerKeyUp(QKeyEvent *event) override { return w->Input->HandlePlaylistKey(event); }
    void PopupPlayerMenu(const QPoint &globalPos) override
    {
        if (QMenu *menu = w->MenuNamed(QStringLiteral("mnuPopup"))) {
            w->MarkPopupForPlaylist();
            menu->popup(globalPos);
        }
    }
    void PopupWindowMenu(const QPoint &globalPos) override
    {
        if (QMenu *menu = w->MenuNamed(QStringLiteral("mnuWindow")))
            menu->popup(globalPos);
    }
    void ShowPlayer() override
    {
        if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
    }
    void ShowProperty(const QString &fileName) override
    {
        const QString program = TApp_MEDIAPlayer::PropertyProgram();
        if (!program.isEmpty())
            platform::StartProgram(program, PropertyArguments(fileName));
    }
    platform::PanelHandle MessagePanelHandle() const override
    {
        return m.panel ? m.panel->Handle() : 0;
    }
    TMyFileOperations *FileOperations() const override { return m.fileOperations(); }
    QAction *PlayerCommand(QStringView name) const override { return w->Command(name); }

private:
    TApp_MEDIAPlayer *w;
    Parts m;
};

} // namespace

void TApp_MEDIAPlayer::CreatePlaylistPort()
{
    TMyMediaPlayerPort::Parts parts;
    parts.player = plyMedia();
    parts.busy = Busy;
    parts.transport = Transport;
    parts.opener = Opener;
    parts.binding = PlayerBinding;
    parts.panel = MyMessagePanel1;
    parts.fileOperations = [this] { return FileOps; };
    auto *port = new TMyMediaPlayerPort(this, std::move(parts));
    PlaylistPort = port;
    Commands->Attach(u"actList_Disp", [this](QObject *) {
        TApp_MEDIAPlaylist *list = PlaylistWindow();
        if (list->isActiveWindow())
            list->Execute(u"actWindow_Player");
        else
            list->ShowList();
        plyMedia()->SetMessageDrain(false);
    });
    // An entry deleted elsewhere (the player's own delete, a media error): the grid follows
    // unless the deletion runs under the busy count.
    connect(this, &TApp_MEDIAPlayer::playlistChanged, port, &TMyPlayerPort::NotifyListChanged);
}

TApp_MEDIAPlaylist *TApp_MEDIAPlayer::PlaylistWindow()
{
    if (!App_MEDIAPlaylist)
        CreatePlaylistWindow();
    return App_MEDIAPlaylist;
}

void TApp_MEDIAPlayer::CreatePlaylistWindow()
{
    // Making the window takes a good part of a start, so the player window appears first.
    App_MEDIAPlaylist = new TApp_MEDIAPlaylist(PlaylistPort);
    PlayerBinding->SetTagWork(App_MEDIAPlaylist);
    // Menu items and tool buttons made before the window stand in for its commands: they take
    // the window's own commands now.
    QList<QAction *> standIns;
    for (TMyCommandItem *item : findChildren<TMyCommandItem *>()) {
        QAction *standIn = item->Command();
        if (!standIn || standIn->parent() != this || !standIn->objectName().startsWith(kPlaylistCommandPrefix))
            continue;
        if (QAction *own = App_MEDIAPlaylist->Command(QStringView(standIn->objectName()).mid(kPlaylistCommandPrefix.size()))) {
            item->SetCommand(own);
            if (!standIns.contains(standIn))
                standIns << standIn;
        }
    }
    qDeleteAll(standIns);
    AttachPlaylistMenus();
    RegisterPlaylistCustomisation();
    if (m_pendingPlaylistSettings) {
        const std::unique_ptr<TMyIniFile> settings = std::move(m_pendingPlaylistSettings);
        MenuVisibles->LoadMenuVisibility(*settings);
        ToolBarLayouts->LoadToolBars(*settings);
        settings->RestoreFormBounds(QString(), App_MEDIAPlaylist);
        App_MEDIAPlaylist->LoadSettings(*settings);
    }
    // The list may have been loaded before the window was there (a start with files).
    PlaylistPort->NotifyListLoaded();
}

void TApp_MEDIAPlayer::PlaylistListReplacing()
{
    if (App_MEDIAPlaylist)
        App_MEDIAPlaylist->StopTagRefresh();
}

void TApp_MEDIAPlayer::PlaylistListLoaded()
{
    PlayerBinding->ShowCurrentMedia();
    PlaylistPort->NotifyListLoaded();
}
