/*
 * Carries out the file commands on playlist entries: rename, move or copy under a chosen name or
 * into a chosen folder, and moving to the trash. Each command takes its target from one of five
 * dialogs made in the constructor. It asks about a changed extension or an existing target, and
 * clears read-only modes through a ModeGuard that puts them back on any early return. The platform
 * move or copy then runs with a progress callback that writes the caption and stops on Escape, and
 * every entry holding the old path is updated. PlayerCommand and PlaylistCommand bracket the work
 * with EnterBusy and LeaveBusy and pause tag refresh around moves, replaying the entry that was
 * playing.
 */
#include "shellint/fileoperations.h"

#include "custom/myinifile.h"
#include "lists/fileutils.h"
#include "platform/appstate.h"
#include "platform/fileops.h"
#include "platform/files.h"
#include "widgets/appinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <cerrno>
#include <optional>

namespace {

// Pairs of description and patterns separated by "|": audio, video and all files, the list
// FilterIndexForExt chooses from by extension.
const QString kFilter = QStringLiteral(
    "オーディオ (*.mid;*.mp3;*.wav;*.wma)|*.mid;*.mp3;*.wav;*.wma|"
    "ビデオ (*.avi;*.divx;*.fll;*.flv;*.mov;*.mp4;*.mpeg;*.mpg;*.wmv)|"
    "*.avi;*.divx;*.fll;*.flv;*.mov;*.mp4;*.mpeg;*.mpg;*.wmv|すべて (*.*)|*.*");

// The message for error code 5 (access, permission or busy), used by ReasonText and the copy
// failure message.
const QString kInUse = QStringLiteral(
    "ほかの人またはプログラムによって使用されています。\r"
    "ファイルを使用している可能性があるプログラムをすべて閉じてから、やり直してください。");

QString Caption(const QString &title)
{
    return QStringLiteral("tavio - ") + title;
}

using platform::SameFile;

// A read-only mode the operation cleared: put back when the user stops before the file was
// touched, and set on the file's new name after success. A failure of the system call keeps it
// cleared.
class ClearedMode {
public:
    // Clears the mode; false when it is still read-only afterwards.
    bool Clear(const QString &path)
    {
        // The mode is read before clearing, masked to the permission, set-id and sticky bits, so
        // Restore or ApplyTo can put all of them back.
        const platform::FileStatus st = platform::GetFileStatus(path);
        m_path = path;
        m_mode = st.mode & 07777;
        // Marked before the attempt, so even a clear that failed is put back by the guard.
        m_cleared = true;
        // Success is the status read afterwards no longer being read-only, not only SetReadOnly
        // returning true.
        return platform::SetReadOnly(path, false) && !platform::GetFileStatus(path).readOnly;
    }
    bool IsCleared() const { return m_cleared; }
    // The user cancelled: the file is as it was.
    void Restore()
    {
        // The flag is reset after any call, so a later Restore, for instance from the guard's
        // destructor, does nothing.
        if (m_cleared)
            platform::SetFileMode(m_path, m_mode);
        m_cleared = false;
    }
    // The file now has another name; it keeps its mode there.
    void ApplyTo(const QString &path)
    {
        // The source's saved mode is written on the new name, not on the old path.
        if (m_cleared)
            platform::SetFileMode(path, m_mode);
        m_cleared = false;
    }
    // Forgets the record, so the guard leaves the file with whatever mode it has now.
    void Keep() { m_cleared = false; }

private:
    QString m_path;
    uint32_t m_mode = 0;
    bool m_cleared = false;
};

// Restores the cleared modes on every early return unless the operation reached the file.
struct ModeGuard {
    ClearedMode source, target;
    // After success or failure both records have been dropped; only on a return before the file
    // was touched do both files get their modes back.
    ~ModeGuard()
    {
        source.Restore();
        target.Restore();
    }
};

// After success the file under its new name is read-only again when the source was, with the
// source's own mode, or when the user let a read-only file of that name be replaced.
void KeepReadOnly(ModeGuard &modes, const QString &target)
{
    // A cleared source carries its whole mode to the target; otherwise a read-only target the user
    // agreed to replace makes the new file there read-only.
    if (modes.source.IsCleared())
        modes.source.ApplyTo(target);
    else if (modes.target.IsCleared())
        platform::SetReadOnly(target, true);
    // Dropped so the guard does not write the old target's mode onto the path, which now holds the
    // moved file.
    modes.target.Keep();
}

bool Ask(const QString &text, const QString &caption)
{
    // True only for Yes; closing the box counts as No.
    return MsgBox(text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void Tell(const QString &text, const QString &caption)
{
    MsgBox(text, caption, MB_OK | MB_ICONERROR);
}

QString ReasonText(int error, const QString &readOnlyMedia)
{
    // The error is folded first: EACCES, EPERM and EBUSY give 5, EROFS gives 19, anything else is
    // shown as its number.
    switch (FileErrorCode(error)) {
    case 5: return kInUse;
    case 19: return readOnlyMedia;
    default: return QStringLiteral("エラーコード %1").arg(error);
    }
}

// The questions before a file takes the name target: a changed extension, then a file of that
// name already there (a read-only one has its mode cleared first, told with cannot when that
// fails). False when the operation stops there. *rule tells whether the user agreed to replace
// a file at the target; without that agreement nothing there is ever replaced, also a file
// that appears after the questions.
bool ConfirmTarget(const QString &path, const QString &target, const QString &caption, ModeGuard &modes,
                   const QString &cannot, platform::TargetRule *rule)
{
    *rule = platform::TargetRule::KeepExisting;
    // The extension question comes first; a No stops before the target is even looked at. "a.mp3"
    // → "a.wav" asks, "a.mp3" → "b.mp3" does not.
    if (!SameFileExt(path, target)
        && !Ask(QStringLiteral("%1 → %2\r\r拡張子を変更すると、ファイルが使えなくなる可能性があります。\r変更しますか?")
                    .arg(ExtractFileExt(path), ExtractFileExt(target)),
                caption))
        return false;
    const platform::FileStatus existing = platform::GetFileStatus(target);
    // Nothing there, neither a file nor a link, needs no question and leaves the rule at
    // KeepExisting.
    if (!existing.exists && !existing.isLink)
        return true;
    // A writable file at the target needs one question; a Yes is the only way to Replace.
    if (!existing.readOnly) {
        if (!Ask(QStringLiteral("%1\rは既に存在します。上書きしますか").arg(target), caption))
            return false;
        *rule = platform::TargetRule::Replace;
        return true;
    }
    if (!Ask(QStringLiteral("\r%1\rは既に存在し読み取り専用属性がついています。解除して上書きしますか").arg(target), caption))
        return false;
    // A read-only target is cleared only after its own Yes; a clear that fails is reported with
    // the target's name and stops.
    if (!modes.target.Clear(target)) {
        Tell(cannot.arg(target), caption);
        return false;
    }
    *rule = platform::TargetRule::Replace;
    return true;
}

// A target that is the source itself, by name or as the same file under another spelling.
bool RefusedAsSameFile(const QString &path, const QString &target, const QString &caption)
{
    // Refused when the strings are equal or SameFile finds one file behind both spellings.
    if (target != path && !SameFile(target, path))
        return false;
    Tell(path + QStringLiteral("\r同じファイルを指定することはできません"), caption);
    return true;
}

// The target's folder, made when missing; what names the operation in the message of a failure.
bool TargetFolderMade(const QString &target, const QString &what, const QString &caption)
{
    const QString folder = ExtractFilePath(target);
    // The folder is made only when it does not exist yet.
    if (DirectoryExists(folder) || CreateFolder(folder))
        return true;
    Tell(QStringLiteral("%1\rフォルダの作成に失敗しました\r%2はできません").arg(folder, what), caption);
    return false;
}

QString WithSlash(const QString &folder)
{
    // A trailing "/" lets folder + file name join with one separator.
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

int FileErrorCode(int error)
{
    // errno values map to 5 and 19 for the messages; other values pass through unchanged.
    switch (error) {
    case EACCES:
    case EPERM:
    case EBUSY: return 5;
    case EROFS: return 19;
    default: return error;
    }
}

TMyFileOperations::TMyFileOperations(TMyFileCmdHost *host, QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_host(host)
{
    // Every save dialog shares the filter; only title and options differ.
    auto save = [&](const QString &title, TOpenOptions options) {
        auto dialog = std::make_unique<TMySaveFileDialog>(dialogParent);
        dialog->Title = title;
        dialog->Filter = kFilter;
        dialog->Options = options;
        return dialog;
    };
    dlgFileCmd_Rename = save(QStringLiteral("ファイル名変更"),
                             ofHideReadOnly | ofNoChangeDir | ofPathMustExist | ofEnableSizing);
    // The rename dialog alone also hides the places bar.
    dlgFileCmd_Rename->OptionsEx = ofExNoPlacesBar;
    dlgFileCmd_FileMoveAs = save(QStringLiteral("名前をつけてファイル移動"), ofHideReadOnly | ofEnableSizing | ofDontAddToRecent);
    dlgFileCmd_FileCopyAs = save(QStringLiteral("名前をつけてファイルコピー"), ofHideReadOnly | ofEnableSizing | ofDontAddToRecent);
    // The two folder dialogs return file-system folders only and are not centred.
    auto folder = [&](const QString &title) {
        auto dialog = std::make_unique<TMyOpenFolderDialog>(dialogParent);
        dialog->Title = title;
        dialog->Center = false;
        dialog->Options = bfReturnOnlyFsDirs | bfReturnFsAncestors | bfEditBox | bfUseNewUI | bfNewDialogStyle;
        return dialog;
    };
    dlgFileCmd_FileMove = folder(QStringLiteral("ファイル移動"));
    dlgFileCmd_FileCopy = folder(QStringLiteral("ファイルコピー"));
}

TMyFileOperations::~TMyFileOperations() = default;

bool TMyFileOperations::RunFileDialog(TMySaveFileDialog &dialog)
{
    // The owner is set at each run, from the host as it is then.
    dialog.Owner = m_host->DialogOwner();
    return dialog.Execute();
}

bool TMyFileOperations::RunFolderDialog(TMyOpenFolderDialog &dialog)
{
    dialog.Owner = m_host->DialogOwner();
    return dialog.Execute();
}

// Order: read-only question and clear, dialog, same-file checks, target questions, beforeMove,
// then the rename. Returns the cleaned target, or an empty string whenever it stops.
QString RenameFileAsked(const QString &path, TMySaveFileDialog &dialog, const QString &caption,
                        const std::function<bool(TMySaveFileDialog &)> &runDialog,
                        const std::function<void()> &beforeMove)
{
    ModeGuard modes;
    const QString cannot = QStringLiteral("%1\rの読み取り専用属性の解除ができませんでした\r名前の変更はできません");
    // Asked before the dialog, so a No never shows it.
    if (platform::GetFileStatus(path).readOnly) {
        if (!Ask(QStringLiteral("名前を変更しようとしているファイル\r%1\rには読み取り専用属性がついています。名前を変更しますか").arg(path), caption))
            return {};
        if (!modes.source.Clear(path)) {
            Tell(cannot.arg(path), caption);
            return {};
        }
    }
    // The dialog starts at the file's own name and folder, with the filter entry matching its
    // extension.
    dialog.SetFileName(path);
    dialog.InitialDir = ExtractFilePath(path);
    dialog.FilterIndex = FilterIndexForExt(dialog.Filter, ExtractFileExt(path));
    if (!runDialog(dialog))
        return {};
    // cleanPath normalises the chosen name, "/m/x/../a.mp3" becoming "/m/a.mp3", so comparing it
    // with the entry path is meaningful.
    const QString target = QDir::cleanPath(dialog.FileName);
    // The same name, or another spelling of the same file, changes nothing. A name that differs
    // only in letter case is an ordinary rename, with its questions, where it names another file
    // or none; where it names this file (a file system that ignores case), the file takes the
    // new letters.
    if (target == path)
        return {};
    // With SameFile true and a case-insensitive match, "/m/A.mp3" → "/m/a.mp3" only changes
    // letters; any other spelling of the same file returns empty.
    const bool letterCase = SameFile(target, path);
    if (letterCase && target.compare(path, Qt::CaseInsensitive) != 0)
        return {};
    platform::TargetRule rule = platform::TargetRule::KeepExisting;
    // A letter-case rename skips the target questions, since the target is the file itself.
    if (!letterCase && !ConfirmTarget(path, target, caption, modes, cannot, &rule))
        return {};
    // Playback is released only now, after every question was answered Yes.
    if (beforeMove)
        beforeMove();
    // The rename passes no progress callback and the rule from ConfirmTarget, so without agreement
    // nothing at the target is replaced.
    const int error = letterCase ? platform::RenameLetterCase(path, target)
                                 : platform::MoveFileWithProgress(path, target, {}, rule);
    if (error != 0) {
        // A failure keeps the cleared modes cleared.
        modes.source.Keep();
        modes.target.Keep();
        Tell(QStringLiteral("%1\rの名前を変更できませんでした\r\r%2").arg(path, ReasonText(error, QStringLiteral("メディアが書き込み禁止になっています。"))),
             caption);
        return {};
    }
    // Success: read-only state is carried to the new name and the guard is defused.
    KeepReadOnly(modes, target);
    return target;
}

bool TMyFileOperations::RenameEntryFile(int index)
{
    // An index outside the list does nothing and returns false.
    if (index < 0 || index >= m_host->EntryCount())
        return false;
    const QString path = m_host->EntryPath(index);
    const QString target = RenameFileAsked(
        path, *dlgFileCmd_Rename, Caption(dlgFileCmd_Rename->Title),
        [this](TMySaveFileDialog &dialog) { return RunFileDialog(dialog); },
        [this, index, &path] {
            // Releases playback only when the renamed entry is the current one and its path is the
            // open file.
            if (index == m_host->ItemIndex() && m_host->OpenFileName() == path)
                m_host->ReleasePlaying();
        });
    if (target.isEmpty())
        return false;
    // Every entry with the old path takes the new one, since the list may hold the same file more
    // than once.
    for (int i = m_host->EntryCount() - 1; i >= 0; --i) {
        if (m_host->EntryPath(i) == path)
            m_host->SetEntryPath(i, target, false);
    }
    m_host->RepaintList();
    m_host->ClearSortState();
    return true;
}

bool TMyFileOperations::MoveEntryFile(int index, bool withNewName)
{
    if (index < 0 || index >= m_host->EntryCount())
        return false;
    TMySaveFileDialog &dialog = *dlgFileCmd_FileMoveAs;
    // The caption names "move as" or the folder move, by how the target was chosen.
    const QString caption = Caption(withNewName ? dialog.Title : dlgFileCmd_FileMove->Title);
    const QString path = m_host->EntryPath(index);
    ModeGuard modes;
    const QString cannot = QStringLiteral("%1\rの読み取り専用属性の解除ができませんでした\r移動はできません");
    // The read-only question comes before any dialog, as in rename.
    if (platform::GetFileStatus(path).readOnly) {
        if (!Ask(QStringLiteral("移動しようとしているファイル\r%1\rには読み取り専用属性がついています。移動しますか").arg(path), caption))
            return false;
        if (!modes.source.Clear(path)) {
            Tell(cannot.arg(path), caption);
            return false;
        }
    }
    // Without a new name the target is whatever FileName the caller put in the move-as dialog.
    if (withNewName) {
        dialog.SetFileName(path);
        dialog.FilterIndex = FilterIndexForExt(dialog.Filter, ExtractFileExt(path));
        if (!RunFileDialog(dialog))
            return false;
    }
    const QString target = QDir::cleanPath(dialog.FileName);
    // The dialog's next starting folder follows the target, and SaveDialogFolders stores it.
    dialog.InitialDir = ExtractFilePath(target);
    if (RefusedAsSameFile(path, target, caption))
        return false;
    // Left unset here because ConfirmTarget sets it before anything else.
    platform::TargetRule rule;
    if (!ConfirmTarget(path, target, caption, modes, cannot, &rule))
        return false;
    // A missing target's folder is made first; a failure is reported and stops.
    if (!platform::GetFileStatus(target).exists && !TargetFolderMade(target, QStringLiteral("移動"), caption))
        return false;
    m_status = QStringLiteral("移動 %1").arg(ExtractFileName(path));
    m_host->ShowCaption(m_status);
    // Events run so the caption is painted before a long move starts.
    QCoreApplication::processEvents();
    // Playback lets go of the file just before the move, after every question.
    if (index == m_host->ItemIndex() && m_host->OpenFileName() == path)
        m_host->ReleasePlaying();
    // The progress callback returning false ends the move with ECANCELED.
    const int error = platform::MoveFileWithProgress(
        path, target, [this](qint64 total, qint64 done) { return ShowFileProgress(total, done); }, rule);
    if (error == 0) {
        for (int i = m_host->EntryCount() - 1; i >= 0; --i) {
            if (m_host->EntryPath(i) == path)
                m_host->SetEntryPath(i, target, true);
        }
        m_host->RepaintList();
        KeepReadOnly(modes, target);
    } else if (error == ECANCELED) {
        modes.source.Restore();  // nothing was touched
        modes.target.Restore();
    } else {
        modes.source.Keep();
        modes.target.Keep();
        Tell(QStringLiteral("%1\rは移動できませんでした\r\r%2")
                 .arg(path, ReasonText(error, QStringLiteral("移動先のメディアは書き込み禁止になっています。"))),
             caption);
    }
    // Captions go back in every outcome; only success clears the sort state.
    m_host->ResetCaptions();
    if (error != 0)
        return false;
    m_host->ClearSortState();
    return true;
}

// A copy leaves the source untouched, so it has no read-only handling and no extension question.
bool TMyFileOperations::CopyEntryFile(int index, bool withNewName)
{
    if (index < 0 || index >= m_host->EntryCount())
        return false;
    TMySaveFileDialog &dialog = *dlgFileCmd_FileCopyAs;
    const QString path = m_host->EntryPath(index);
    if (withNewName) {
        dialog.SetFileName(path);
        dialog.FilterIndex = FilterIndexForExt(dialog.Filter, ExtractFileExt(path));
        if (!RunFileDialog(dialog))
            return false;
    }
    // The caption is taken after the dialog has run.
    const QString caption = Caption(withNewName ? dialog.Title : dlgFileCmd_FileCopy->Title);
    const QString target = QDir::cleanPath(dialog.FileName);
    if (withNewName)
        dialog.InitialDir = ExtractFilePath(target);
    if (RefusedAsSameFile(path, target, caption))
        return false;
    // An existing target is only asked about; a missing one has its folder made.
    if (platform::GetFileStatus(target).exists) {
        if (!Ask(QStringLiteral("%1\rは既に存在します。上書きしますか").arg(target), caption))
            return false;
    } else if (!TargetFolderMade(target, QStringLiteral("ファイルコピー"), caption)) {
        return false;
    }
    m_status = QStringLiteral("コピー %1").arg(ExtractFileName(path));
    m_host->ShowCaption(m_status);
    const int error = platform::CopyFileWithProgress(path, target, [this](qint64 total, qint64 done) {
        return ShowFileProgress(total, done);
    });
    // A cancel is silent; other failures get a message by folded code.
    if (error != 0 && error != ECANCELED) {
        const QString cannot = QStringLiteral("%1\rはコピーできませんでした").arg(path);
        switch (FileErrorCode(error)) {
        case 5:
            // Code 5 names the target as the file in use.
            Tell(cannot + QStringLiteral("\r%1\rが").arg(target) + kInUse, caption);
            break;
        case 19:
            // Code 19 names the mount point that holds the target.
            Tell(cannot + QStringLiteral("\r移動先のメディア %1 は書き込み禁止になっています。").arg(platform::MountPointOf(target)),
                 caption);
            break;
        default: Tell(cannot + QStringLiteral("\r\rエラーコード %1").arg(error), caption); break;
        }
    }
    m_host->ResetCaptions();
    if (error != 0)
        return false;
    m_host->ClearSortState();
    return true;
}

bool TMyFileOperations::TrashEntryFile(int index, bool ask)
{
    if (index < 0 || index >= m_host->EntryCount())
        return false;
    const QString path = m_host->EntryPath(index);
    // A path that is neither a file nor a link only loses its entry, with no question, and counts
    // as done.
    if (!platform::GetFileStatus(path).exists && !platform::GetFileStatus(path).isLink) {
        m_host->DeleteEntry(index);
        return true;
    }
    const QString caption = QStringLiteral("ファイル削除");
    // With ask, the question defaults to No; a No keeps file and entry.
    if (ask
        && MsgBox(QStringLiteral("%1\rこのファイルをメディアから削除します\rよろしいですか").arg(path), caption,
                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
               != IDYES)
        return false;
    // Playing means the open file's path is this path; it is closed before the move to the trash.
    const bool playing = !m_host->OpenFileName().isEmpty() && m_host->OpenFileName() == path;
    if (playing)
        m_host->Close();
    QString reason;
    if (platform::MoveToTrash(path, &reason)) {
        m_host->DeleteEntry(index);
        // After a successful delete of the playing file, the entry NextIndex(0) gives plays, when
        // it gives one.
        if (playing && m_host->EntryCount() > 0) {
            const int next = m_host->NextIndex(0);
            if (next >= 0)
                m_host->PlayIndex(next);
        }
        return true;
    }
    // Nothing was deleted: the user is told so, and the file plays on.
    Tell(QStringLiteral("%1\rをごみ箱へ移動できませんでした\r\r%2").arg(path, reason), Caption(QStringLiteral("ごみ箱へ")));
    // On failure the entry that was playing starts again at its index.
    if (playing)
        m_host->PlayIndex(index);
    return false;
}

bool TMyFileOperations::ShowFileProgress(qint64 total, qint64 done)
{
    // done 512 of total 2048 shows "25% " before the status; a total of 0 shows only the status,
    // avoiding a division by zero.
    const QString text = total > 0 ? QStringLiteral("%1% %2").arg(int(double(done) / double(total) * 100)).arg(m_status)
                                   : m_status;
    m_host->ShowCaption(text);
    QCoreApplication::processEvents();
    // False, stopping the operation, when Escape is down or the program is terminating.
    return !platform::EscapeKeyDown() && !platform::IsTerminating();
}

bool TMyFileOperations::ReplayAfter(int index)
{
    // Replays only in play state 1 and for an index inside the list.
    if (m_host->PlayState() != 1 || index < 0 || index >= m_host->EntryCount())
        return false;
    m_host->PlayIndex(index);
    return true;
}

void TMyFileOperations::PlayerCommand(TMyFileCmd command)
{
    // With the playlist active the command works on its selected rows instead of the current
    // entry.
    if (m_host->PlaylistActive()) {
        PlaylistCommand(command, m_host->SelectedRows());
        return;
    }
    const int index = m_host->ItemIndex();
    if (index < 0 || index >= m_host->EntryCount())
        return;
    m_host->EnterBusy();
    switch (command) {
    case TMyFileCmd::Rename:
    case TMyFileCmd::MoveAs: {
        m_host->StopTagRefresh();
        // Read before the rename or move, which may release the open file.
        const bool wasOpen = !m_host->OpenFileName().isEmpty();
        if (command == TMyFileCmd::Rename)
            RenameEntryFile(index);
        else
            MoveEntryFile(index, true);
        if (wasOpen)
            ReplayAfter(index);
        m_host->ResumeTagRefresh();
        break;
    }
    case TMyFileCmd::CopyAs: CopyEntryFile(index, true); break;
    case TMyFileCmd::Move:
    // A single-entry folder move or copy goes through the same folder dialog as playlist rows.
    case TMyFileCmd::Copy: FolderCommand(command, {index}, false); break;
    case TMyFileCmd::Trash:
        m_host->StopTagRefresh();
        TrashEntryFile(index, true);
        m_host->RefreshList(true);
        m_host->ResumeTagRefresh();
        break;
    }
    m_host->LeaveBusy();
}

void TMyFileOperations::FolderCommand(TMyFileCmd command, const QList<int> &rows, bool fromPlaylist)
{
    const bool move = command == TMyFileCmd::Move;
    TMyOpenFolderDialog &dialog = move ? *dlgFileCmd_FileMove : *dlgFileCmd_FileCopy;
    // Tag refresh is paused before the dialog and resumed after it, whether or not it ran.
    if (move)
        m_host->StopTagRefresh();
    if (RunFolderDialog(dialog)) {
        const QString folder = WithSlash(dialog.FolderName());
        dialog.InitialDir = folder;
        const QString refusal = move ? QStringLiteral("%1\r同じフォルダには移動できません") : QStringLiteral("%1\r同じフォルダにはコピーできません");
        // The caption names the program title for playlist commands, the "tavio - " prefix
        // otherwise.
        const QString caption = fromPlaylist ? dialog.Title + QStringLiteral(" - ") + AppTitle() : Caption(dialog.Title);
        for (int index : rows) {
            if (index < 0 || index >= m_host->EntryCount())
                continue;
            const QString path = m_host->EntryPath(index);
            // An entry already in the chosen folder is refused with a message, and the loop goes
            // on with the others.
            if (ExtractFilePath(path) == folder || SameFile(ExtractFilePath(path), folder)) {
                Tell(refusal.arg(folder), caption);
                continue;
            }
            if (move) {
                // Read before the move, which releases playback.
                const bool current = index == m_host->ItemIndex() && !m_host->OpenFileName().isEmpty();
                // MoveEntryFile without a new name reads its target from this dialog's file name,
                // so it is set per entry.
                dlgFileCmd_FileMoveAs->SetFileName(folder + ExtractFileName(path));
                MoveEntryFile(index, false);
                if (current)
                    ReplayAfter(index);
            } else {
                dlgFileCmd_FileCopyAs->SetFileName(folder + ExtractFileName(path));
                CopyEntryFile(index, false);
            }
        }
    }
    if (move)
        m_host->ResumeTagRefresh();
}

void TMyFileOperations::PlaylistCommand(TMyFileCmd command, const QList<int> &rows)
{
    m_host->EnterBusy();
    switch (command) {
    case TMyFileCmd::Rename:
    case TMyFileCmd::MoveAs:
        m_host->StopTagRefresh();
        for (int index : rows) {
            // Only the entry that was playing starts again, from where it was.
            const bool current = index == m_host->ItemIndex() && !m_host->OpenFileName().isEmpty();
            if (command == TMyFileCmd::Rename)
                RenameEntryFile(index);
            else
                MoveEntryFile(index, true);
            if (current)
                ReplayAfter(index);
        }
        m_host->ResumeTagRefresh();
        break;
    case TMyFileCmd::CopyAs:
        for (int index : rows)
            CopyEntryFile(index, true);
        break;
    case TMyFileCmd::Move:
    case TMyFileCmd::Copy: FolderCommand(command, rows, true); break;
    case TMyFileCmd::Trash:
        m_host->StopTagRefresh();
        // One question covers every row; an empty selection asks nothing.
        if (!rows.isEmpty()
            && MsgBox(QStringLiteral("選択ファイルをメディアから削除します\rよろしいですか"), AppTitle(),
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
                   == IDYES) {
            // From the last row to the first, so removing an entry does not shift the rows still
            // to come when the rows ascend.
            for (qsizetype i = rows.size() - 1; i >= 0; --i)
                TrashEntryFile(rows[i], false);
            m_host->RefreshList(false);
        }
        m_host->ResumeTagRefresh();
        break;
    }
    m_host->LeaveBusy();
}

void TMyFileOperations::LoadDialogFolders(TMyIniFile &ini, const QString &defaultFolder)
{
    const QString section = QStringLiteral("DIALOG");
    // Each dialog's starting folder comes from its own key, or the default folder when the key is
    // missing.
    dlgFileCmd_FileMoveAs->InitialDir = ini.ReadString(section, QStringLiteral("FileMoveAs"), defaultFolder);
    dlgFileCmd_FileCopyAs->InitialDir = ini.ReadString(section, QStringLiteral("FileCopyAs"), defaultFolder);
    dlgFileCmd_FileMove->InitialDir = ini.ReadString(section, QStringLiteral("FileMove"), defaultFolder);
    dlgFileCmd_FileCopy->InitialDir = ini.ReadString(section, QStringLiteral("FileCopy"), defaultFolder);
}

void TMyFileOperations::SaveDialogFolders(TMyIniFile &ini) const
{
    const QString section = QStringLiteral("DIALOG");
    // Written under the same keys LoadDialogFolders reads.
    ini.WriteString(section, QStringLiteral("FileMoveAs"), dlgFileCmd_FileMoveAs->InitialDir);
    ini.WriteString(section, QStringLiteral("FileCopyAs"), dlgFileCmd_FileCopyAs->InitialDir);
    ini.WriteString(section, QStringLiteral("FileMove"), dlgFileCmd_FileMove->InitialDir);
    ini.WriteString(section, QStringLiteral("FileCopy"), dlgFileCmd_FileCopy->InitialDir);
}
