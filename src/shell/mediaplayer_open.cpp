// The player window's side of opening (TMyOpener): made with the window, the progress shown in
// both captions, dropped files.
#include "shell/mediaplayer.h"

#include "engine/dsplayer.h"
#include "lists/fileutils.h"
#include "lists/showntext.h"
#include "playlist/mediaplaylist.h"
#include "shell/opener.h"
#include "shell/playlisthost.h"
#include "shell/videoarea.h"
#include "widgets/busycount.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

QStringList LocalDroppedPaths(const QList<QUrl> &urls) { return LocalPathsOfUrls(urls); }

void TApp_MEDIAPlayer::CreateOpener()
{
    TMyOpener::Host host;
    host.window = this;
    host.commands = Commands;
    host.player = plyMedia();
    host.busy = Busy;
    host.transport = Transport;
    host.listReplacing = [this] { PlaylistHost->ListReplacing(); };
    host.listLoaded = [this] { PlaylistHost->ListLoaded(); };
    // The playlist window shows the progress too (its own status reset brings its caption back).
    host.progress = [this](int count, const QString &name) {
        if (!name.isEmpty()) {
            setWindowTitle(QStringLiteral("[%1] %2").arg(count).arg(ShownText(name)));
            if (TApp_MEDIAPlaylist *list = PlaylistHost->Window())
                list->ShowPlayingCaption(count, name);
        } else {
            setWindowTitle(QString());
            if (TApp_MEDIAPlaylist *list = PlaylistHost->Window())
                list->Timer_StatusReset->start();
        }
    };
    host.open = [this](const QStringList &paths, bool recordHistory) { OpenPaths(paths, recordHistory); };
    Opener = new TMyOpener(std::move(host), this);
    Opener->AttachCommands();
    Opener->ApplyAllowExt();
    connect(Opener, &TMyOpener::closeDeferred, this, &QWidget::close);
    setAcceptDrops(true);
    connect(Busy, &TMyBusyCount::busyChanged, this, [this](bool busy) { setAcceptDrops(!busy); });
}

void TApp_MEDIAPlayer::OpenPaths(const QStringList &paths, bool recordHistory)
{
    Opener->OpenPaths(paths, recordHistory);
}

void TApp_MEDIAPlayer::OpenThisFolderOnly(const QStringList &folders) { Opener->OpenThisFolderOnly(folders); }

void TApp_MEDIAPlayer::dragEnterEvent(QDragEnterEvent *event)
{
    if (!Busy->IsBusy() && event->mimeData()->hasUrls() && !LocalDroppedPaths(event->mimeData()->urls()).isEmpty())
        event->acceptProposedAction();
}

void TApp_MEDIAPlayer::dropEvent(QDropEvent *event)
{
    const QStringList paths = LocalDroppedPaths(event->mimeData()->urls());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // Not inside the drag and drop's own event handling: the opening runs an event loop.
    QTimer::singleShot(0, this, [this, paths] { Opener->DropFiles(paths); });
}
