// The player window's side of the playlist window: the host made with the window's parts, the
// command that shows the playlist window, and the items that stood in for its commands.
#include "shell/mediaplayer.h"

#include "custom/actionbuilder.h"
#include "engine/dsplayer.h"
#include "engine/dsplaylist.h"
#include "playlist/mediaplaylist.h"
#include "playlist/playerport.h"
#include "shell/playerbinding.h"
#include "shell/playermenus.h"
#include "shell/playlisthost.h"
#include "tags/writtentags.h"
#include "widgets/commanditem.h"
#include "widgets/menubuilder.h"
#include "widgets/menuvisibles.h"
#include "widgets/toolbarlayouts.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <span>

namespace {

// Menu items and tool buttons made before the playlist window stand in for its commands: they
// take the window's own commands now.
void BindStandInItems(TApp_MEDIAPlayer *window, TApp_MEDIAPlaylist *list)
{
    QList<QAction *> standIns;
    for (TMyCommandItem *item : window->findChildren<TMyCommandItem *>()) {
        QAction *standIn = item->Command();
        if (!standIn || standIn->parent() != window || !standIn->objectName().startsWith(kPlaylistCommandPrefix))
            continue;
        if (QAction *own = list->Command(QStringView(standIn->objectName()).mid(kPlaylistCommandPrefix.size()))) {
            item->SetCommand(own);
            if (!standIns.contains(standIn))
                standIns << standIn;
        }
    }
    qDeleteAll(standIns);
}

// The buttons that show menus of the playlist window get them (once that window exists).
void AttachPlaylistMenus(TApp_MEDIAPlayer &w, TApp_MEDIAPlaylist *list)
{
    // The buttons were made before the playlist window; its menus join them now.
    const TMyMenuLookup menus = [list](QStringView name) -> QMenu * {
        if (!name.startsWith(kPlaylistCommandPrefix))
            return nullptr;
        return list->findChild<QMenu *>(name.mid(kPlaylistCommandPrefix.size()).toString());
    };
    const struct {
        QToolBar *bar;
        std::span<const TMyToolEntry> table;
        QSize buttonSize;
    } bars[] = {{w.ToolBar_Main, MainToolBarTable(), QSize(25, 24)},
                {w.ToolBar_Play, PlayToolBarTable(), QSize(25, 25)}};
    for (const auto &b : bars) {
        const int registered = w.ToolBarLayouts ? w.ToolBarLayouts->IndexOf(b.bar) : -1;
        for (const TMyToolEntry &e : b.table) {
            if (!e.Menu.startsWith(kPlaylistCommandPrefix) && !e.Right.startsWith(kPlaylistCommandPrefix))
                continue;
            // Also for the buttons the tool bar customisation makes later.
            const auto dress = [e, menus, size = b.buttonSize](QToolButton *button) {
                SetToolButtonMenus(button, e, menus, size);
            };
            if (registered >= 0)
                w.ToolBarLayouts->At(registered)->AddDress(e.Name, dress);
            else if (QToolButton *button = FindToolButton(b.bar, e.Name))
                dress(button);
        }
    }
}

} // namespace

void TApp_MEDIAPlayer::CreatePlaylistHost()
{
    TMyPlaylistHost::Parts parts;
    parts.player = plyMedia();
    parts.busy = Busy;
    parts.transport = Transport;
    parts.opener = Opener;
    parts.binding = PlayerBinding;
    parts.panel = MyMessagePanel1;
    parts.fileOperations = [this] { return FileOps; };
    PlaylistHost = new TMyPlaylistHost(this, std::move(parts));
    connect(PlaylistHost, &TMyPlaylistHost::windowMade, this, [this](TApp_MEDIAPlaylist *list) {
        BindStandInItems(this, list);
        AttachPlaylistMenus(*this, list);
        RegisterPlaylistCustomisation(list);
    });
    // The playlist window's customised menus and tool bar, read before it was made.
    connect(PlaylistHost, &TMyPlaylistHost::keptSettingsApplying, this, [this](TMyIniFile &settings) {
        MenuVisibles->LoadMenuVisibility(settings);
        ToolBarLayouts->LoadToolBars(settings);
    });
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
    connect(this, &TApp_MEDIAPlayer::playlistChanged, PlaylistHost->Port(), &TMyPlayerPort::NotifyListChanged);
    // A tag write of the property window ended: every entry naming the file reads its tags
    // again, and the windows show them.
    connect(this, &TApp_MEDIAPlayer::tagsWritten, this, [this](const QString &path) {
        const QList<int> rows = RereadWrittenTags(*plyMedia()->Playlist(), path);
        if (rows.isEmpty())
            return;
        if (TApp_MEDIAPlaylist *list = PlaylistHost->Window())
            list->EntriesReread(rows);
        if (rows.contains(plyMedia()->ItemIndex))
            PlayerBinding->ShowCurrentMedia();
    });
}

TApp_MEDIAPlaylist *TApp_MEDIAPlayer::PlaylistWindow() { return PlaylistHost->MakeWindow(); }
