#pragma once
// The file commands on the files behind playlist entries: rename, move with a new name, move
// into a folder, copy with a new name, copy into a folder, and the trash (user-interface
// thread). The four cores ask before overwriting or changing an extension, clear and restore
// read-only modes, release the playing file before touching it (the player continues from its
// resume point afterwards), keep every entry that named the old path pointing at the new one,
// show progress in the windows' captions and explain failures.
//
// The player and playlist windows are reached through TMyFileCmdHost, so the cores run with a
// fake player in tests.

#include "shellint/myfiledialogs.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>

class QWidget;
class TMyIniFile;

// What the file commands need of the player and playlist windows.
class TMyFileCmdHost {
public:
    virtual ~TMyFileCmdHost() = default;

    // --- the playlist ---
    virtual int EntryCount() const = 0;
    virtual QString EntryPath(int index) const = 0;
    // The entry names another path; with refreshTag its tag record takes the new file name
    // and the file's write time (a move), else the record is left as it is (a rename).
    virtual void SetEntryPath(int index, const QString &path, bool refreshTag) = 0;
    virtual void DeleteEntry(int index) = 0;

    // --- the player ---
    virtual int ItemIndex() const = 0;
    // 1 stopped (also no media), 2 paused, 3 running.
    virtual int PlayState() const = 0;
    // The file the player has open; empty when none.
    virtual QString OpenFileName() const = 0;
    // Pauses, keeps the entry and second as the resume point and closes the media, so that the
    // file is no longer held; the next opening of that entry continues there.
    virtual void ReleasePlaying() = 0;
    virtual void Close() = 0;
    virtual void PlayIndex(int index) = 0;
    virtual int NextIndex(int step) const = 0;

    // --- the windows ---
    // The busy count of every window.
    virtual void EnterBusy() = 0;
    virtual void LeaveBusy() = 0;
    virtual void StopTagRefresh() = 0;
    virtual void ResumeTagRefresh() = 0;
    // The grid shows the changed paths.
    virtual void RepaintList() = 0;
    // After entries left the list: rows, command states, the selection's information.
    virtual void RefreshList(bool resetSort) = 0;
    virtual void ClearSortState() = 0;
    // The captions of the player window and, when it is visible, the playlist window.
    virtual void ShowCaption(const QString &text) = 0;
    // Back to their usual captions after a move or copy.
    virtual void ResetCaptions() = 0;
    // The window that owns the dialogs and messages: the playlist window when it is the active
    // window, else the player window.
    virtual QWidget *DialogOwner() const = 0;
    // The playlist window is the active window: the player's commands act on its selection.
    virtual bool PlaylistActive() const = 0;
    // The selected data rows, top to bottom.
    virtual QList<int> SelectedRows() const = 0;
};

// The six commands, in the order of the command tables.
enum class TMyFileCmd { Rename, MoveAs, Move, CopyAs, Copy, Trash };

// A window's command that runs one of the file operations.
struct TMyFileCommandName {
    QStringView Name;
    TMyFileCmd Command;
};

class TMyFileOperations : public QObject {
public:
    explicit TMyFileOperations(TMyFileCmdHost *host, QWidget *dialogParent, QObject *parent = nullptr);
    ~TMyFileOperations() override;

    // --- the cores (entry index) ---
    // True when the file got its new name.
    bool RenameEntryFile(int index);
    // With a new name the move-as dialog asks for it; into a folder the caller has set the
    // move-as dialog's file name to the target.
    bool MoveEntryFile(int index, bool withNewName);
    // The same with the copy-as dialog.
    bool CopyEntryFile(int index, bool withNewName);
    // True when the entry left the list.
    bool TrashEntryFile(int index, bool ask);
    // The progress routine of moves and copies: the caption shows the percentage and the
    // status text, and events are run. False (stop) when Escape is held or the program quits.
    bool ShowFileProgress(qint64 total, qint64 done);

    // --- the commands ---
    // A command of the player window: on the playing entry, or on the playlist window's
    // selection when that window is the active one.
    void PlayerCommand(TMyFileCmd command);
    // A command of the playlist window on its selected rows (top to bottom).
    void PlaylistCommand(TMyFileCmd command, const QList<int> &rows);

    // The last folders of the move-as, copy-as, move and copy dialogs (section "DIALOG").
    void LoadDialogFolders(TMyIniFile &ini, const QString &defaultFolder);
    void SaveDialogFolders(TMyIniFile &ini) const;

    std::unique_ptr<TMySaveFileDialog> dlgFileCmd_Rename;
    std::unique_ptr<TMySaveFileDialog> dlgFileCmd_FileMoveAs;
    std::unique_ptr<TMySaveFileDialog> dlgFileCmd_FileCopyAs;
    std::unique_ptr<TMyOpenFolderDialog> dlgFileCmd_FileMove;
    std::unique_ptr<TMyOpenFolderDialog> dlgFileCmd_FileCopy;

protected:
    // Runs a dialog with the owner set (tests answer in place of the user).
    virtual bool RunFileDialog(TMySaveFileDialog &dialog);
    virtual bool RunFolderDialog(TMyOpenFolderDialog &dialog);

private:
    bool ReplayAfter(int index);
    void FolderCommand(TMyFileCmd command, const QList<int> &rows, bool fromPlaylist);

    TMyFileCmdHost *m_host;
    QString m_status;  // the operation shown in the captions
};

// Renames a file as the user asks (user-interface thread): a read-only file is let go of its
// read-only mode first when the user agrees (and gets it back under the new name), the dialog
// (run by runDialog) asks for the new name, a changed extension and a file of the new name are
// asked about, and a failure is told with its reason; every question and message carries the
// caption. beforeMove runs just before the file moves (a player lets go of it). Returns the new
// path, or an empty string when nothing was renamed.
QString RenameFileAsked(const QString &path, TMySaveFileDialog &dialog, const QString &caption,
                        const std::function<bool(TMySaveFileDialog &)> &runDialog,
                        const std::function<void()> &beforeMove = {});

// The reason of a failed move or rename for an errno: the system's code 5 for a file in use
// or not writable, 19 for a read-only file system, else the errno itself.
int FileErrorCode(int error);
