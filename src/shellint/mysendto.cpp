/*
 * Builds the send-to submenus of a window from the files in a SendTo folder under the data folder,
 * and runs the chosen entry with the current target paths. Each component sits in a process-wide
 * list from construction to destruction. Its fixed command actions are made once and mirrored into
 * every host menu item passed to AddHostMenuItem, each of which gets a submenu if it has none. A
 * file system watcher on the folder and its parent restarts a short single-shot timer, whose
 * timeout lists the folder tree and replaces the entries after the separator in every host menu.
 * Registering a program copies a desktop entry into the folder or writes a shortcut there, asking
 * before it overwrites anything.
 */
#include "shellint/mysendto.h"

#include "custom/myinifile.h"
#include "lists/naturalcompare.h"
#include "lists/fileutils.h"
#include "platform/appdirs.h"
#include "platform/desktopentry.h"
#include "platform/files.h"
#include "platform/process.h"
#include "shellint/myfiledialogs.h"
#include "shellint/myshortcut.h"
#include "widgets/appinfo.h"

#include <QAction>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMenu>
#include <QSaveFile>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {

const QString kEntryExtension = QStringLiteral(".desktop");
const QString kSettingsSection = QStringLiteral("SendToDialog");
// Dynamic property that holds the file an entry action runs. ShowEntryStates uses its presence to
// tell entries apart from the fixed commands.
constexpr char kEntryPath[] = "tavioSendToPath";
// Changes within this time make one rebuild (a copy writes, renames and touches in a row).
constexpr int kRebuildDelayMs = 150;
// Pixmap size used to draw the greyed icon of an entry.
constexpr int kIconSize = 16;

// Every live component, in construction order; SyncDialogFolders walks this list to copy dialog
// state between windows.
QList<TMySendTo *> &ComponentList()
{
    static QList<TMySendTo *> list;
    return list;
}

// A member pointer lets one loop create each fixed action and store it in its own field, and lets
// AddHostMenuItem mirror them in table order.
struct TMyFixedCommand {
    QAction *TMySendTo::*Action;
    QStringView Name;
    QStringView Caption;
    QStringView Hint;
};

// Table order is menu order, and the separator must stay last: RebuildSendToMenus keeps every
// action up to the one whose name contains SendToLine and treats the rest as entries.
const TMyFixedCommand kFixedCommands[] = {
    {&TMySendTo::Action_SendToOpenFileFolder, u"Action_SendToOpenFileFolder", u"ファイルのフォルダを開く(&F)",
     u"対象ファイルのあるフォルダを開く"},
    {&TMySendTo::Action_SendToSelectProgram, u"Action_SendToSelectProgram", u"プログラムから開く(&H)...",
     u"ダイアログで選択したプログラムへ対象ファイルを渡して起動する"},
    {&TMySendTo::Action_SendToRegistProgram, u"Action_SendToRegistProgram", u"プログラムを登録(&R)...",
     u"「送る」のフォルダにショートカットを登録"},
    {&TMySendTo::Action_SendToOpenSendToFolder, u"Action_SendToOpenSendToFolder", u"「送る」フォルダを開く(&S)",
     u"「送る」のフォルダを開く"},
    {&TMySendTo::Action_SendToLine, u"Action_SendToLine", u"-", u""},
};

bool IsDesktopEntry(const QString &path)
{
    // Matches by the name or, for a link, by its resolved target's name. The canonical path of a
    // missing file is empty, so it never matches.
    return path.endsWith(kEntryExtension, Qt::CaseInsensitive) ||
           QFileInfo(path).canonicalFilePath().endsWith(kEntryExtension, Qt::CaseInsensitive);
}

QIcon EntryIcon(const QString &path)
{
    // The entry's icon name is loaded as a file when absolute, else from the theme. A file icon is
    // used only when it reports sizes, and a theme icon even without them; everything else falls
    // back to the file icon of the path.
    if (IsDesktopEntry(path)) {
        const QString name = platform::DesktopEntryIcon(path);
        QIcon icon = name.startsWith(u'/') ? QIcon(name) : QIcon::fromTheme(name);
        if (!name.isEmpty() && !icon.isNull() && !icon.availableSizes().isEmpty())
            return icon;
        if (!name.isEmpty() && !icon.isNull() && !name.startsWith(u'/'))
            return icon;
    }
    // Made once and shared by every call.
    static QFileIconProvider provider;
    return provider.icon(QFileInfo(path));
}

// A caption shows "&" as it is.
QString EntryCaption(const QString &path)
{
    // A file "A&B.desktop" gets the caption "A&&B.desktop", which shows the "&" and marks no
    // accelerator; the extension stays in the caption.
    QString caption = ExtractFileName(path);
    return caption.replace(u'&', QStringLiteral("&&"));
}

QString FolderWithoutSlash(const QString &folder)
{
    // Drops one trailing slash, so "/a/SendTo/" gives "/a/SendTo"; "/" alone is kept so that the
    // root never becomes empty.
    return folder.endsWith(u'/') && folder.size() > 1 ? folder.chopped(1) : folder;
}

// The files of the folder, in natural name order, then those of its subfolders, depth-first in
// natural order; a folder reached again through a link is passed over. Unlike a file list's
// search this runs no events: menus are rebuilt from inside other work (a window being made).
void ListEntryFiles(const QString &folder, QStringList &files, QSet<QPair<quint64, quint64>> &seen, int depth = 0)
{
    const platform::FileStatus self = platform::GetFileStatus(folder);
    // Stops beyond 32 levels, at anything that is not a folder, and at a folder already seen by
    // device and inode, so a link back to an ancestor ends the walk.
    if (depth > 32 || !self.isDir || seen.contains({self.device, self.inode}))
        return;
    seen.insert({self.device, self.inode});
    platform::FolderReader reader(folder);
    QStringList names, folders;
    QString name;
    platform::FileStatus status;
    while (reader.Next(name, status))
        (status.isDir ? folders : names).append(name);
    const auto natural = [](const QString &a, const QString &b) { return CompareFileNames(a, b) < 0; };
    std::sort(names.begin(), names.end(), natural);
    std::sort(folders.begin(), folders.end(), natural);
    // Names are appended straight after folder, so folder must end with "/"; the recursive call
    // keeps this by adding one.
    for (const QString &n : names)
        files.append(folder + n);
    for (const QString &f : folders)
        ListEntryFiles(folder + f + u'/', files, seen, depth + 1);
}

} // namespace

const QList<TMySendTo *> &TMySendTo::Components() { return ComponentList(); }

TMySendTo::TMySendTo(QWidget *owner) : QObject(owner), m_owner(owner)
{
    // The trailing slash is added here, so SendToFolder always ends with "/". A folder that cannot
    // be made gives empty menus, and RegisterSendToProgram then refuses.
    QString data = platform::DataFolder();
    if (!data.endsWith(u'/'))
        data += u'/';
    SendToFolder = data + QStringLiteral("SendTo/");
    if (!DirectoryExists(SendToFolder))
        CreateFolder(FolderWithoutSlash(SendToFolder));

    SelectDialog = std::make_unique<TMyOpenFileDialog>(owner);
    SelectDialog->InitialDir = platform::StandardFolder(38);
    // The programs: desktop entries and files that may be executed.
    SelectDialog->Filter = QStringLiteral("実行可能ファイル|*|すべて (*.*)|*.*");
    SelectDialog->FirstFilterAccepts = [](const QString &path) {
        return path.endsWith(kEntryExtension, Qt::CaseInsensitive) || platform::IsExecutableFile(path);
    };
    SelectDialog->Options = TOpenOptions(ofHideReadOnly | ofEnableSizing);
    SelectDialog->Title = QStringLiteral("プログラムの選択");
    // The register dialog copies the select dialog's settings and adds multiple selection, so one
    // run can register several programs.
    RegisterDialog = std::make_unique<TMyOpenFileDialog>(owner);
    RegisterDialog->InitialDir = SelectDialog->InitialDir;
    RegisterDialog->Filter = SelectDialog->Filter;
    RegisterDialog->FirstFilterAccepts = SelectDialog->FirstFilterAccepts;
    RegisterDialog->Options = SelectDialog->Options | ofAllowMultiSelect;
    RegisterDialog->Title = SelectDialog->Title;
    // A save dialog, used only to pick another name when the user declines an overwrite.
    RenameDialog = std::make_unique<TMySaveFileDialog>(owner);
    RenameDialog->Title = SelectDialog->Title;
    RenameDialog->Filter = QStringLiteral("デスクトップエントリ (*.desktop)|*.desktop|すべて (*.*)|*.*");

    // The actions are children of the component and live as long as it does; menus get mirrors of
    // them, not these actions.
    for (const TMyFixedCommand &c : kFixedCommands) {
        auto *action = new QAction(c.Caption.toString(), this);
        action->setObjectName(c.Name.toString());
        action->setStatusTip(c.Hint.toString());
        this->*c.Action = action;
    }
    Action_SendToLine->setSeparator(true);
    connect(Action_SendToOpenFileFolder, &QAction::triggered, this, &TMySendTo::OpenFileFolderExecute);
    connect(Action_SendToSelectProgram, &QAction::triggered, this, &TMySendTo::SelectProgramExecute);
    connect(Action_SendToRegistProgram, &QAction::triggered, this, &TMySendTo::RegistProgramExecute);
    connect(Action_SendToOpenSendToFolder, &QAction::triggered, this, [this] { OpenFolderOf(SendToFolder); });

    // Each directory change restarts the single-shot timer, so a burst gives one rebuild: changes
    // at 0, 100 and 200 ms give one rebuild at 350 ms.
    m_rebuildTimer = new QTimer(this);
    m_rebuildTimer->setSingleShot(true);
    m_rebuildTimer->setInterval(kRebuildDelayMs);
    connect(m_rebuildTimer, &QTimer::timeout, this, &TMySendTo::RebuildSendToMenus);
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &TMySendTo::FolderChanged);
    WatchFolder();

    // Listed only once it is fully built, so SyncDialogFolders never reaches half-made dialogs.
    ComponentList().append(this);
}

TMySendTo::~TMySendTo() { ComponentList().removeAll(this); }

// The folder itself, and its parent so that a folder made anew is noticed and watched again.
void TMySendTo::WatchFolder()
{
    // The parent is watched as well, so that a SendTo folder made anew raises a parent change that
    // leads back here to add it. Each path is added once, and only while it exists.
    const QString folder = FolderWithoutSlash(SendToFolder);
    const QString parent = FolderWithoutSlash(ExtractFilePath(folder));
    if (!parent.isEmpty() && !m_watcher->directories().contains(parent) && DirectoryExists(parent))
        m_watcher->addPath(parent);
    if (!m_watcher->directories().contains(folder) && DirectoryExists(folder))
        m_watcher->addPath(folder);
}

void TMySendTo::FolderChanged(const QString &changed)
{
    const QString folder = FolderWithoutSlash(SendToFolder);
    // Of the parent's changes only the folder's coming or going matters.
    if (changed != folder && m_watcher->directories().contains(folder) == DirectoryExists(folder))
        return;
    // Reached for any change inside the folder, or for a parent change where the folder's watched
    // state and its existence disagree: made but not yet watched, or watched but gone.
    WatchFolder();
    m_rebuildTimer->start();
}

void TMySendTo::AddHostMenuItem(QAction *item)
{
    // Null and repeated items are ignored, so each host gets exactly one set of fixed commands.
    if (!item || HostMenuItems.contains(item))
        return;
    HostMenuItems.append(item);
    QMenu *menu = item->menu();
    // An item without a submenu gets one, owned by the item's parent widget or, failing that, by
    // the owner window.
    if (!menu) {
        auto *parent = qobject_cast<QWidget *>(item->parent());
        menu = new QMenu(parent ? parent : m_owner.data());
        menu->setObjectName(item->objectName() + QStringLiteral("Menu"));
        item->setMenu(menu);
    }
    item->setEnabled(true);
    const int number = int(HostMenuItems.size());
    for (const TMyFixedCommand &c : kFixedCommands) {
        QAction *action = this->*c.Action;
        // A separator with a caption is drawn as a titled section: the "-" stays on the action.
        auto *fixed = new QAction(action->isSeparator() ? QString() : action->text(), menu);
        // The 1-based host number keeps names unique across menus. mid(6) drops "Action", so the
        // second host's separator is named "MenuItem_SendToLine_2".
        fixed->setObjectName(QStringLiteral("MenuItem") + c.Name.mid(6).toString() + u'_' + QString::number(number));
        fixed->setStatusTip(action->statusTip());
        fixed->setIconVisibleInMenu(false);  // only the entries show images
        fixed->setSeparator(action->isSeparator());
        // The mirror forwards to the component's own action, so one handler serves every host
        // menu.
        connect(fixed, &QAction::triggered, action, &QAction::trigger);
        menu->addAction(fixed);
    }
    // Greying runs each time the menu opens, so a file removed since the last rebuild shows greyed
    // without a rebuild.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { ShowEntryStates(menu); });
}

void TMySendTo::SetSendToTarget(const QString &path)
{
    // An empty path leaves no targets, so an entry run afterwards gets no arguments.
    SendToTargets.clear();
    if (!path.isEmpty())
        SendToTargets.append(path);
}

void TMySendTo::RebuildSendToMenus()
{
    // Stopping the timer lets a direct call absorb a pending rebuild; the watch is renewed in case
    // the folder was made again.
    m_rebuildTimer->stop();
    WatchFolder();
    if (HostMenuItems.isEmpty())
        return;
    // The tree is listed and its icons loaded once, then shared by every host menu.
    QStringList files;
    QSet<QPair<quint64, quint64>> seen;
    ListEntryFiles(SendToFolder, files, seen);
    QList<QIcon> icons;
    for (const QString &file : files)
        icons.append(EntryIcon(file));
    for (const QPointer<QAction> &host : HostMenuItems) {
        QMenu *menu = host ? host->menu() : nullptr;
        if (!menu)
            continue;
        QList<QAction *> items = menu->actions();
        // Removes actions from the end back to the separator. Only actions the menu owns, the
        // entries made below, are deleted, and deleteLater keeps each one valid until control
        // returns to the event loop.
        while (!items.isEmpty() && !items.last()->objectName().contains(QLatin1String("SendToLine"))) {
            QAction *old = items.takeLast();
            menu->removeAction(old);
            if (old->parent() == menu)
                old->deleteLater();
        }
        // A host named X gives entries named "__X_1", "__X_2" and so on.
        const QString name = QStringLiteral("__") + host->objectName() + u'_';
        for (int i = 0; i < files.size(); ++i) {
            const QString path = files[i];
            auto *entry = new QAction(icons[i], EntryCaption(path), menu);
            entry->setObjectName(name + QString::number(i + 1));
            entry->setStatusTip(path);
            entry->setProperty(kEntryPath, path);
            entry->setIconVisibleInMenu(true);
            // The path is captured for each entry, but SendToTargets is read when the entry fires,
            // so the targets passed are those set at that moment.
            connect(entry, &QAction::triggered, this, [this, path] { RunWithTargets(path, SendToTargets); });
            menu->addAction(entry);
        }
    }
    // Counts the rebuilds and announces each one.
    ++m_rebuilds;
    Q_EMIT rebuilt();
}

// An entry whose file is gone stays usable but shows its icon greyed.
void TMySendTo::ShowEntryStates(QMenu *menu)
{
    for (QAction *item : menu->actions()) {
        const QString path = item->property(kEntryPath).toString();
        if (path.isEmpty())
            continue;
        const bool gone = !platform::GetFileStatus(path).exists;
        // The greyed flag makes greying happen once per action. The icon stays greyed even if the
        // file comes back, until a rebuild replaces the action.
        if (gone && !item->property("tavioGreyed").toBool()) {
            item->setIcon(QIcon(item->icon().pixmap(kIconSize, QIcon::Disabled)));
            item->setProperty("tavioGreyed", true);
        }
    }
}

bool TMySendTo::RunWithTargets(const QString &program, const QStringList &targets)
{
    // Missing files and folders run nothing. A desktop entry is launched with the targets and its
    // error is logged on failure; any other file must be executable, and a nonzero start result
    // counts as success.
    const platform::FileStatus status = platform::GetFileStatus(program);
    if (!status.exists || status.isDir)
        return false;
    if (IsDesktopEntry(program)) {
        QString error;
        if (platform::LaunchDesktopEntry(program, targets, &error))
            return true;
        qWarning("send-to: %s", qUtf8Printable(error));
        return false;
    }
    if (platform::IsExecutableFile(program))
        return platform::StartProgram(program, targets) != 0;
    qWarning("send-to: neither a program nor a desktop entry: %s", qUtf8Printable(program));
    return false;
}

void TMySendTo::OpenFolderOf(const QString &path)
{
    // Opens the folder part of the path with the desktop, or tells the user that it is missing;
    // the message's lines are separated by CR.
    const QString folder = ExtractFilePath(path);
    if (DirectoryExists(folder))
        platform::OpenWithDesktop(folder);
    else
        MsgBoxInfo(folder + QStringLiteral("\rフォルダが存在しません"));
}

void TMySendTo::OpenFileFolderExecute()
{
    // Opens each target's folder in turn; with no targets it does nothing.
    for (const QString &target : SendToTargets)
        OpenFolderOf(target);
}

void TMySendTo::SelectProgramExecute()
{
    if (!SelectDialog->Execute())
        return;
    // The chosen file's folder becomes the next starting folder, in this dialog and in every other
    // component's select dialog, before the program runs.
    SelectDialog->InitialDir = ExtractFilePath(SelectDialog->FileName);
    SyncDialogFolders(TDialogKind::Select);
    RunWithTargets(SelectDialog->FileName, SendToTargets);
}

void TMySendTo::RegistProgramExecute()
{
    if (!RegisterDialog->Execute())
        return;
    RegisterDialog->InitialDir = ExtractFilePath(RegisterDialog->FileName);
    SyncDialogFolders(TDialogKind::Register);
    QStringList chosen;
    // Files is preferred; FileName is used only when Files is empty.
    for (int i = 0; i < RegisterDialog->Files.Count(); ++i)
        chosen.append(RegisterDialog->Files.Get(i));
    if (chosen.isEmpty())
        chosen.append(RegisterDialog->FileName);
    for (const QString &file : chosen)
        RegisterSendToProgram(file);
}

void TMySendTo::SyncDialogFolders(TDialogKind kind)
{
    // Copies the folder and the filter index from this component's dialog of one kind to the
    // dialog of the same kind in every other component, skipping its own.
    TMyOpenFileDialog *from = kind == TDialogKind::Select ? SelectDialog.get() : RegisterDialog.get();
    for (TMySendTo *other : ComponentList()) {
        TMyOpenFileDialog *to = kind == TDialogKind::Select ? other->SelectDialog.get() : other->RegisterDialog.get();
        if (to == from)
            continue;
        to->InitialDir = from->InitialDir;
        to->FilterIndex = from->FilterIndex;
    }
}

bool TMySendTo::RegisterSendToProgram(const QString &file)
{
    const platform::FileStatus status = platform::GetFileStatus(file);
    const bool isEntry = file.endsWith(kEntryExtension, Qt::CaseInsensitive);
    // Only an existing regular file that is a desktop entry or an executable is taken, and only
    // while the SendTo folder exists.
    if (!status.isRegular || !(isEntry || platform::IsExecutableFile(file)) || !DirectoryExists(SendToFolder))
        return false;
    // A desktop entry keeps its name; any other file gets a shortcut named after it, so
    // "/usr/bin/foo" becomes foo.desktop in the SendTo folder.
    QString name = SendToFolder + ExtractFileName(file) + (isEntry ? QString() : kEntryExtension);
    const QString tail = QStringLiteral("[はい]で上書きします\r[いいえ]で名前を変えて保存します\r[キャンセル]で中止します");
    // Every name, the one picked after "No" as well, is checked before it is written.
    while (platform::GetFileStatus(name).exists || platform::GetFileStatus(name).isLink) {
        QString text;
        if (isEntry) {
            text = QStringLiteral("既に\"%1\"と同名のファイルが存在します\r\r現在のファイル\r%2\r%3\r\r新しいファイル\r%4\r%5\r\r"
                                  "新しいファイルで上書きしますか?\r\r")
                       .arg(ExtractFileName(name), FormatFileSize(name), FileWriteTimeText(name), FormatFileSize(file),
                            FileWriteTimeText(file));
        } else {
            const TMyShortCut existing(name);
            text = QStringLiteral("%1へのショートカットを作成しようとしていますが、既に\"%2\"と同名のショートカットが存在します\r\r"
                                  "現在のショートカット\rリンク先:%3\r引数:%4\r作業フォルダ:%5\r説明:%6\r\r"
                                  "新しいファイルで上書きしますか?\r\r")
                       .arg(ExtractFileName(file), ExtractFileName(name), existing.Target, existing.Arguments,
                            existing.WorkingDirectory, existing.Description);
        }
        const int answer = MsgBoxYesNoCancel(text + tail);
        if (answer == IDYES)
            break;
        if (answer != IDNO)
            return false;
        RenameDialog->InitialDir = ExtractFilePath(name);
        RenameDialog->FileName = ExtractFileName(name);
        if (!RenameDialog->Execute())
            return false;
        name = RenameDialog->FileName;
        // A name typed without the extension gets it, so IsDesktopEntry treats the file as an
        // entry when it is run.
        if (!name.endsWith(kEntryExtension, Qt::CaseInsensitive))
            name += kEntryExtension;
    }
    if (isEntry) {
        QFile source(file);
        if (!source.open(QIODevice::ReadOnly))
            return false;
        // QSaveFile writes to a temporary file and replaces the name only when committed, so a
        // failed copy leaves an existing file in place.
        QSaveFile target(name);
        if (!target.open(QIODevice::WriteOnly))
            return false;
        target.write(source.readAll());
        return platform::CommitSaveFile(target);
    }
    // Any other file becomes a shortcut whose target is the file and whose working folder is the
    // file's folder without its trailing slash.
    TMyShortCut shortcut;
    shortcut.FileName = name;
    shortcut.Target = file;
    shortcut.WorkingDirectory = FolderWithoutSlash(ExtractFilePath(file));
    return shortcut.Save();
}

void TMySendTo::LoadSendToSettings(TMyIniFile &ini)
{
    // Each dialog's folder is read under the key that SaveSendToSettings writes it with; when the
    // key is absent, the current folder is the default.
    RegisterDialog->InitialDir = ini.ReadString(kSettingsSection, QStringLiteral("SelectProgram"), RegisterDialog->InitialDir);
    SelectDialog->InitialDir = ini.ReadString(kSettingsSection, QStringLiteral("RegistProgram"), SelectDialog->InitialDir);
}

void TMySendTo::SaveSendToSettings(TMyIniFile &ini)
{
    ini.WriteString(kSettingsSection, QStringLiteral("SelectProgram"), RegisterDialog->InitialDir);
    ini.WriteString(kSettingsSection, QStringLiteral("RegistProgram"), SelectDialog->InitialDir);
}
