/*
 * Opens files, folders and playlists into the player's list and saves the list to a file. Open
 * hands the paths to the host's open callback when one is set, and otherwise to OpenPaths.
 * OpenPaths refuses a nested call, drops unwanted and blank paths, then clears the list or appends
 * to it according to the add command. It then collects files through the playlist's search while a
 * 30 ms timer reports progress, and starts the chosen entry. The dialogs and their check-box
 * panels are built once and reused. The dialog commands take a null sender to skip showing the
 * dialog and use what was already placed in it, as the history and this-folder methods do.
 */
#include "shell/opener.h"

#include "custom/actionbuilder.h"
#include "engine/dsplayer.h"
#include "lists/fileutils.h"
#include "lists/showntext.h"
#include "platform/appstate.h"
#include "platform/files.h"
#include "platform/uihooks.h"
#include "shell/mediaopening.h"
#include "shell/transport.h"
#include "shellint/myfiledialogs.h"
#include "widgets/appinfo.h"
#include "widgets/busycount.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QRandomGenerator>
#include <QTimer>
#include <QWidget>

namespace {

// Each filter alternates a description and its patterns, separated by '|'.
const QString kOpenFilter = QStringLiteral(
    "オーディオ (*.mid;*.mp3;*.wav;*.wma)|*.mid;*.mp3;*.wav;*.wma|"
    "ビデオ (*.avi;*.divx;*.fll;*.flv;*.mkv;*.mov;*.mp4;*.mpeg;*.mpg;*.wmv)|"
    "*.avi;*.divx;*.fll;*.flv;*.mkv;*.mov;*.mp4;*.mpeg;*.mpg;*.wmv|"
    "再生リスト (*.m3u;*.m3u8;*.pls;*.wpl)|*.m3u;*.m3u8;*.pls;*.wpl|すべて (*.*)|*.*");
const QString kSaveFilter = QStringLiteral(
    "M3U8 再生リスト (*.m3u8)|*.m3u8|M3U 再生リスト (*.m3u)|*.m3u|PLS 再生リスト (*.pls)|*.pls|"
    "Windows Media 再生リスト (*.wpl)|*.wpl|すべて (*.*)|*.*");

// A panel for a dialog holding one check box that shows and sets a check command.
QWidget *CheckBoxPanel(QWidget *owner, const QString &name, QAction *command)
{
    // The box and the command stay in step both ways. A click triggers the command only when its
    // check differs, and the command's toggled signal sets the box. Setting the box from code does
    // not emit clicked, so the two signals do not feed each other.
    auto *panel = new QWidget(owner);
    panel->setObjectName(name);
    panel->hide();
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *box = new QCheckBox(command->text(), panel);
    box->setObjectName(name + QStringLiteral("_Check"));
    box->setChecked(command->isChecked());
    layout->addWidget(box);
    layout->addStretch();
    QObject::connect(box, &QCheckBox::clicked, command, [command](bool on) {
        if (command->isChecked() != on)
            command->trigger();
    });
    QObject::connect(command, &QAction::toggled, box, &QCheckBox::setChecked);
    return panel;
}

// Trailing slashes are removed first, keeping a lone "/", so "/music/jazz/" reaches
// ExtractFilePath as "/music/jazz" and the last folder name is cut off rather than an empty name
// after the slash.
QString ParentFolder(const QString &folder)
{
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return ExtractFilePath(path);
}

} // namespace

TMyOpener::TMyOpener(Host host, QObject *parent) : QObject(parent), m(std::move(host))
{
    QWidget *owner = m.window;
    Timer_GetFile = new QTimer(this);
    Timer_GetFile->setObjectName(QStringLiteral("Timer_GetFile"));
    // Progress goes to the host every 30 ms while Collect runs, not once per file found.
    Timer_GetFile->setInterval(30);
    connect(Timer_GetFile, &QTimer::timeout, this, &TMyOpener::Timer_GetFileTimer);

    AllowedExtensions = DefaultAllowedExtensions();
    // The excluded extensions are set once here. The allowed ones reach the player only when
    // ApplyAllowExt runs.
    m.player->SetDisallowExt(ExcludedExtensions());

    const QString documents = SpecialFolder(5);
    dlgOpenFile = std::make_unique<TMyOpenFileDialog>(owner);
    dlgOpenFile->Title = QStringLiteral("ファイルを選択");
    dlgOpenFile->Filter = kOpenFilter;
    dlgOpenFile->Options = ofAllowMultiSelect | ofHideReadOnly | ofEnableSizing | ofDontAddToRecent;
    dlgOpenFile->PosCenter = true;
    dlgOpenFile->InitialDir = documents;
    pnlOpenFile = CheckBoxPanel(owner, QStringLiteral("pnlOpenFile"), Command(u"actList_OpenAdd"));

    // Both folder dialogs get the same options and the same starting folder.
    for (auto *dialog : {&dlgOpenFolder, &dlgOpenThisFolder}) {
        *dialog = std::make_unique<TMyOpenFolderDialog>(owner);
        (*dialog)->Options = bfReturnOnlyFsDirs | bfEditBox | bfNoNewFolderButton | bfNewDialogStyle;
        (*dialog)->InitialDir = documents;
    }

    dlgSaveList = std::make_unique<TMySaveFileDialog>(owner);
    dlgSaveList->Title = QStringLiteral("リスト保存");
    dlgSaveList->Filter = kSaveFilter;
    dlgSaveList->FilterIndex = 5;
    dlgSaveList->Options = ofOverwritePrompt | ofHideReadOnly | ofEnableSizing;
    dlgSaveList->InitialDir = documents;
    pnlSaveList = CheckBoxPanel(owner, QStringLiteral("pnlSaveList"), Command(u"actList_SaveRelativePath"));
}

TMyOpener::~TMyOpener() = default;

QAction *TMyOpener::Command(QStringView name) const { return m.commands->Action(name); }

void TMyOpener::Open(const QStringList &paths, bool recordHistory)
{
    if (m.open)
        m.open(paths, recordHistory);
    else
        OpenPaths(paths, recordHistory);
}

// Returns false both when the command is unknown and when it is unchecked.
bool TMyOpener::IsChecked(QStringView name) const
{
    const QAction *action = Command(name);
    return action && action->isChecked();
}

// The three check commands get empty handlers, so executing them changes only their check.
// OpenPaths reads actList_OpenAdd, and Action_FileSaveAsExecute reads actList_SaveRelativePath.
void TMyOpener::AttachCommands()
{
    m.commands->Attach(u"Action_FileOpenFile", [this](QObject *sender) { Action_FileOpenFileExecute(sender); });
    m.commands->Attach(u"Action_FileOpenFolder", [this](QObject *sender) { Action_FileOpenFolderExecute(sender); });
    m.commands->Attach(u"Action_FileOpenThisFolder",
                     [this](QObject *sender) { Action_FileOpenThisFolderExecute(sender); });
    m.commands->Attach(u"Action_FileSaveAs", [this](QObject *sender) { Action_FileSaveAsExecute(sender); });
    m.commands->Attach(u"actOpt_AllowExt", [this](QObject *) { ApplyAllowExt(); });
    // Check commands whose state is read where it matters.
    for (QStringView name : {u"actList_OpenAdd", u"actList_SaveRelativePath", u"actOpt_Resume"})
        m.commands->Attach(name, [](QObject *) {});
}

void TMyOpener::ApplyAllowExt()
{
    // When unchecked, the player receives an empty list.
    m.player->SetAllowExt(IsChecked(u"actOpt_AllowExt") ? AllowedExtensions : QStringList());
}

// A nested call while an opening runs beeps and returns. The Done guard clears m_opening on every
// exit, including the early returns. If a close was asked for during the opening, the guard queues
// closeDeferred for the next event-loop turn.
void TMyOpener::OpenPaths(const QStringList &given, bool recordHistory)
{
    if (m_opening) {
        platform::Beep();
        return;
    }
    m_opening = true;
    // The resume flag is consumed at once, so it affects only this opening. When it is set, a
    // replacing open keeps the resume point.
    const bool resumeAtStart = m_resumeOpening;
    m_resumeOpening = false;
    struct Done {
        TMyOpener *opener;
        ~Done()
        {
            opener->m_opening = false;
            if (opener->m_closeAfterOpening)
                QTimer::singleShot(0, opener, &TMyOpener::closeDeferred);
        }
    } done{this};

    // Program files are removed and blank paths dropped: {" ", "a.mp3"} leaves {"a.mp3"}. When
    // nothing is left, the method returns before the list is touched.
    QStringList paths;
    for (const QString &path : WithoutProgramFiles(given))
        if (!path.trimmed().isEmpty())
            paths << path;
    if (paths.isEmpty())
        return;

    TMyDSPlaylist *list = m.player->Playlist();
    // Adding keeps the list and records its length so the new entries can be told from the old.
    // Replacing unloads the player first.
    const bool adding = IsChecked(u"actList_OpenAdd");
    m.listReplacing();  // the background tag work pauses
    int startCount = 0;
    if (adding) {
        startCount = list->Count();
        list->SearchAppends = true;
    } else {
        list->SearchAppends = false;
        m.player->Unload();
        // A resume point belongs to the list it was taken from.
        if (!resumeAtStart)
            m.transport->ClearResumePoint();
    }
    TMyWStrings targets;
    for (const QString &path : paths)
        targets.Add(ExpandFileName(path));
    // A cancelled search skips starting playback, but listLoaded still runs, so the entries found
    // are shown.
    if (Collect(targets))
        StartCollected(targets.ToStringList(), adding, startCount, recordHistory);
    m.listLoaded();  // the caption of the current entry, the list shown; the tag work resumes
}

bool TMyOpener::Collect(const TMyWStrings &targets)
{
    TMyDSPlaylist *list = m.player->Playlist();
    // The search callbacks only store the latest count and name, and the timer passes them on.
    m_foundCount = 0;
    m_foundName.clear();
    Timer_GetFile->start();
    const bool checkExists = list->CheckExists;
    // Existence checks are off for the search, and the earlier setting is restored afterwards.
    list->CheckExists = false;
    list->OnFileFound = [this](TMyFileStrings *, int number, const QString &fileName) {
        m_foundCount = number;
        m_foundName = fileName;
    };
    // Escape held, closing the window or ending the program stops the search; what was found
    // so far stays in the list, unplayed.
    list->OnCancelQuery = [this](TMyFileStrings *) {
        return platform::EscapeKeyDown() || m_closeAfterOpening || platform::IsTerminating();
    };
    const bool completed = list->SearchList(targets);
    // The callbacks capture this, so they are cleared before returning.
    list->OnFileFound = nullptr;
    list->OnCancelQuery = nullptr;
    list->CheckExists = checkExists;
    Timer_GetFile->stop();
    return completed;
}

void TMyOpener::StartCollected(const QStringList &targets, bool adding, int startCount, bool recordHistory)
{
    TMyDSPlayer *player = m.player;
    TMyDSPlaylist *list = player->Playlist();
    int start = -1;
    if (list->Count() > 0) {
        // History is recorded only when no resume point is pending and the caller asked for it.
        // Folders and files go to their own histories, and a path that is neither is skipped.
        if (m.transport->SavedIndex < 0 && recordHistory) {
            for (const QString &path : targets) {
                const QFileInfo info(path);
                if (info.isDir())
                    HistoryOpenFolder.AddHistory(path);
                else if (info.isFile())
                    HistoryOpenFile.AddHistory(path);
            }
            Q_EMIT historiesChanged();
        }
        TMyStartChoice choice;
        choice.savedIndex = m.transport->SavedIndex;
        choice.adding = adding;
        choice.random = IsChecked(u"actOpt_Random");
        choice.startCount = startCount;
        choice.count = list->Count();
        choice.nextIndex = player->NextIndex(0);
        // The random source returns a value from 0 up to but not including bound.
        start = ChooseStartIndex(choice, [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); });
    }
    // Adding that found nothing leaves what plays alone.
    if (list->Count() > 0 && start >= 0) {
        for (int i = startCount; i < list->Count(); ++i)
            list->Serial(i);
        // Without a resume point, the start entry is opened and replayed from its beginning. With
        // one, the entry is handed to PlayIndex.
        if (m.transport->SavedIndex < 0) {
            if (player->OpenIndex(start))
                player->Replay();
        } else {
            player->PlayIndex(start);
        }
    }
    // The message appears only when the list ended up empty and the window is visible.
    if (list->Count() == 0 && m.window->isVisible())
        MsgBoxInfo(QStringLiteral("取得するファイルがありませんでした"));
}

void TMyOpener::Timer_GetFileTimer()
{
    m.progress(m_foundCount, m_foundName);
}

void TMyOpener::Action_FileOpenFileExecute(QObject *sender)
{
    // With a sender, the dialog is shown with the add-to-list panel. Without one, the Files
    // already in the dialog are opened. The filter index follows the extension of the dialog's
    // current file name, and the first file's folder becomes the next starting folder.
    TMyBusyScope busy(m.busy);
    TMyOpenFileDialog &dialog = *dlgOpenFile;
    dialog.Owner = m.window;
    dialog.FilterIndex = FilterIndexForExt(dialog.Filter, ExtractFileExt(dialog.FileName));
    if (sender) {
        dialog.CustomBasePanel = pnlOpenFile;
        if (!dialog.Execute())
            return;
    }
    if (dialog.Files.Count() == 0)
        return;
    dialog.InitialDir = ExtractFilePath(dialog.Files.Get(0));
    Open(dialog.Files.ToStringList(), true);
}

void TMyOpener::Action_FileOpenFolderExecute(QObject *sender)
{
    TMyBusyScope busy(m.busy);
    TMyOpenFolderDialog &dialog = *dlgOpenFolder;
    dialog.Owner = m.window;
    // Without a sender, the dialog's existing Folders are opened. The parent of the first folder
    // becomes the next starting folder.
    if (sender && !dialog.Execute())
        return;
    if (dialog.Folders.Count() == 0)
        return;
    dialog.InitialDir = ParentFolder(dialog.Folders.Get(0));
    Open(dialog.Folders.ToStringList(), true);
}

void TMyOpener::Action_FileOpenThisFolderExecute(QObject *sender)
{
    // Opens only the files directly inside the chosen folder, skipping subfolders, and records no
    // file history. The folder itself goes into its own history.
    TMyBusyScope busy(m.busy);
    TMyOpenFolderDialog &dialog = *dlgOpenThisFolder;
    dialog.Owner = m.window;
    if (sender && !dialog.Execute())
        return;
    const QString folder = dialog.FolderName();
    if (folder.isEmpty())
        return;
    HistoryOpenThisFolder.AddHistory(folder);
    Q_EMIT historiesChanged();
    dialog.InitialDir = ParentFolder(folder);
    // base ends in exactly one slash, so "/music" and "a.mp3" give "/music/a.mp3".
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QStringList files;
    // Read with the names' own bytes: a name that is no text is passed over, not made another.
    platform::FolderReader reader(folder);
    QString name;
    platform::FileStatus status;
    while (reader.Next(name, status))
        if (!status.isDir)
            files << base + name;
    Open(files, false);
}

void TMyOpener::OpenThisFolderOnly(const QStringList &folders)
{
    // Fills the dialog's folder list and runs the command without showing the dialog.
    dlgOpenThisFolder->Folders.Clear();
    for (const QString &folder : folders)
        dlgOpenThisFolder->Folders.Add(folder);
    Action_FileOpenThisFolderExecute(nullptr);
}

void TMyOpener::OpenFileHistory(const QString &path)
{
    // Puts the path into the dialog as if it had been chosen, so the command also sets the filter
    // index and the starting folder.
    HistoryOpenFile.AddHistory(path);
    Q_EMIT historiesChanged();
    dlgOpenFile->SetFileName(path);
    dlgOpenFile->Files.Clear();
    dlgOpenFile->Files.Add(path);
    Action_FileOpenFileExecute(nullptr);
}

void TMyOpener::OpenFolderHistory(const QString &path)
{
    HistoryOpenFolder.AddHistory(path);
    Q_EMIT historiesChanged();
    dlgOpenFolder->Folders.Clear();
    dlgOpenFolder->Folders.Add(path);
    Action_FileOpenFolderExecute(nullptr);
}

void TMyOpener::OpenThisFolderHistory(const QString &path)
{
    OpenThisFolderOnly({path});  // which moves the folder to the top of its history
}

void TMyOpener::Action_FileSaveAsExecute(QObject *sender)
{
    TMyBusyScope busy(m.busy);
    TMySaveFileDialog &dialog = *dlgSaveList;
    dialog.Owner = m.window;
    if (sender) {
        dialog.CustomBasePanel = pnlSaveList;
        if (!dialog.Execute())
            return;
    }
    // A dialog that ends with no file name saves nothing. A failed save shows a message with the
    // file name.
    if (dialog.FileName.isEmpty())
        return;
    dialog.InitialDir = ExtractFilePath(dialog.FileName);
    if (!SaveListAs(*m.player->Playlist(), dialog.FileName, dialog.FilterIndex,
                    IsChecked(u"actList_SaveRelativePath")))
        MsgBoxInfo(QStringLiteral("%1\rリストを保存できませんでした").arg(dialog.FileName));
}

void TMyOpener::DropFiles(const QStringList &paths)
{
    // Drops are ignored while the busy count is held, for example during a dialog command or a
    // message-panel opening.
    if (m.busy->IsBusy() || paths.isEmpty())
        return;
    Open(paths, true);
}

void TMyOpener::OpenResumeList(const QString &path)
{
    // The flag makes OpenPaths keep the resume point instead of clearing it. It is reset here too,
    // because when Open goes through the host's callback OpenPaths may never consume it.
    m_resumeOpening = true;
    Open({path}, true);
    m_resumeOpening = false;
}
