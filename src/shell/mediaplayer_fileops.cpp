// The player window's side of the file commands: the host the cores of
// shellint/fileoperations.h work through, and the six commands of the window.
#include "shell/mediaplayer.h"

#include "custom/actionbuilder.h"
#include "engine/dsplayer.h"
#include "lists/fileutils.h"
#include "playlist/mediaplaylist.h"
#include "shell/playerbinding.h"
#include "shell/playlisthost.h"
#include "shell/transport.h"
#include "shellint/fileoperations.h"
#include "tags/mytag.h"
#include "widgets/busycount.h"

#include <QAction>
#include <QApplication>

namespace {

// Forwards each host call to the player's playlist, transport, busy counter or playlist window.
// The calls that touch the playlist window do nothing while it is null, and then DialogOwner gives
// the player and SelectedRows gives an empty list.
class TMyPlayerFileHost : public TMyFileCmdHost {
public:
    explicit TMyPlayerFileHost(TApp_MEDIAPlayer *window) : w(window) {}

    int EntryCount() const override { return w->plyMedia()->EntryCount(); }
    QString EntryPath(int index) const override { return w->plyMedia()->Playlist()->Get(index); }
    // With refreshTag false only the path is stored; with true the entry's tag record, if there is
    // one, also takes the new file name and that file's write time.
    void SetEntryPath(int index, const QString &path, bool refreshTag) override
    {
        TMyDSPlaylist *list = w->plyMedia()->Playlist();
        list->Put(index, path);
        if (!refreshTag)
            return;
        if (TMyTag *tag = list->Tag(index)) {
            // A record whose title is only the file's name (no title of its own, or the name
            // the reader put in its place) shows the new name from now on.
            TMyTagValue value = tag->GetValue();
            if (value.Title == tag->BaseName())
                value.Title.clear();
            value.FileName = path;
            value.FileWriteTime = FileWriteTime(path);
            tag->AssignValue(std::move(value));
        }
    }
    void DeleteEntry(int index) override { w->plyMedia()->Playlist()->Delete(index); }
    int ItemIndex() const override { return w->plyMedia()->ItemIndex; }
    int PlayState() const override { return w->plyMedia()->GetPlayState(); }
    // Empty when the player has nothing open.
    QString OpenFileName() const override
    {
        return w->plyMedia()->IsOpen() ? w->plyMedia()->FileName() : QString();
    }
    // Saves the resume point first and then closes; Close below closes without saving it.
    void ReleasePlaying() override
    {
        w->Transport->SaveResumePoint();
        w->plyMedia()->Close();
    }
    void Close() override { w->plyMedia()->Close(); }
    void PlayIndex(int index) override { w->plyMedia()->PlayIndex(index); }
    int NextIndex(int step) const override { return w->plyMedia()->NextIndex(step); }
    void EnterBusy() override { w->Busy->Enter(); }
    void LeaveBusy() override { w->Busy->Leave(); }
    // The playlist window, null until it is made.
    TApp_MEDIAPlaylist *List() const { return w->PlaylistHost->Window(); }
    void StopTagRefresh() override
    {
        if (TApp_MEDIAPlaylist *list = List())
            list->StopTagRefresh();
    }
    void ResumeTagRefresh() override
    {
        if (TApp_MEDIAPlaylist *list = List())
            list->ResumeTagRefresh();
    }
    void RepaintList() override { Q_EMIT w->playlistChanged(); }
    void RefreshList(bool resetSort) override
    {
        TApp_MEDIAPlaylist *list = List();
        if (!list)
            return;
        list->RefreshList(resetSort);
        // After the refresh, the list's click handler runs as though the list had been clicked.
        list->celPlaylistClick();
    }
    void ClearSortState() override
    {
        if (TApp_MEDIAPlaylist *list = List())
            list->ClearSortState();
    }
    void ShowCaption(const QString &text) override
    {
        w->setWindowTitle(text);
        // The playlist window's caption changes only while that window is shown.
        if (TApp_MEDIAPlaylist *list = List(); list && list->isVisible())
            list->setWindowTitle(text);
    }
    void ResetCaptions() override
    {
        w->PlayerBinding->ShowCurrentMedia();
        if (TApp_MEDIAPlaylist *list = List())
            list->ResetStatusCaption();
    }
    // Dialogs belong to the playlist window while it is the active window, otherwise to the
    // player.
    QWidget *DialogOwner() const override { return PlaylistActive() ? static_cast<QWidget *>(List()) : w; }
    bool PlaylistActive() const override
    {
        return List() && QApplication::activeWindow() == List();
    }
    QList<int> SelectedRows() const override
    {
        QList<int> rows;
        // With first 0 and last -1, the loop runs zero times when SelectedRange leaves them
        // unchanged. A range of 2 to 4 gives rows 2, 3 and 4.
        int first = 0, last = -1;
        if (List() && List()->SelectedRange(first, last)) {
            for (int i = first; i <= last; ++i)
                rows << i;
        }
        return rows;
    }

private:
    TApp_MEDIAPlayer *w;
};

// The object name of each of the six commands, paired with the file command it runs.
constexpr TMyFileCommandName kPlayerFileCommands[] = {
    {u"Action_FileCmdRename", TMyFileCmd::Rename}, {u"Action_FileCmdMoveAs", TMyFileCmd::MoveAs},
    {u"Action_FileCmdMove", TMyFileCmd::Move},     {u"Action_FileCmdCopyAs", TMyFileCmd::CopyAs},
    {u"Action_FileCmdCopy", TMyFileCmd::Copy},     {u"Action_FileCmdTrash", TMyFileCmd::Trash},
};

} // namespace

void TApp_MEDIAPlayer::CreateFileOperations()
{
    // The host is made first because the operations object is given its address. The window's
    // unique_ptr keeps the host alive.
    m_fileHost = std::make_unique<TMyPlayerFileHost>(this);
    FileOps = new TMyFileOperations(m_fileHost.get(), this, this);
    for (const TMyFileCommandName &c : kPlayerFileCommands) {
        // The command is copied out so that each lambda holds its own value and not a reference to
        // the loop variable.
        const TMyFileCmd command = c.Command;
        Commands->Attach(c.Name, [this, command](QObject *) { FileOps->PlayerCommand(command); });
    }
}
