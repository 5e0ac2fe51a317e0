// The program list: image editors and other programs the user starts from the capture window,
// after the chosen frame went to the clipboard.
#include "capturewin/bmpcaptureex.h"

#include "platform/desktopentry.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/x11window.h"
#include "shellint/myfiledialogs.h"
#include "shellint/myshortcut.h"
#include "widgets/appinfo.h"
#include "widgets/heldmodifiers.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QStandardPaths>

namespace {

// The file a path finally names, links followed; the path itself when it does not exist.
QString ResolvedPath(const QString &path)
{
    // canonicalFilePath() is empty for a path that does not exist, so such a path comes back
    // unchanged. AddProgram can then still compare it with the listed entries.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// The executable a program entry runs, links followed: a desktop entry's program (looked up in
// PATH when it is a bare name), else the file itself.
QString ProgramExecutable(const QString &path)
{
    // A target without a slash is a bare command name, so it is searched in PATH. When the search
    // fails, the bare name stays and ResolvedPath returns it as it is.
    QString target = ShortcutTarget(path);
    if (!target.isEmpty() && !target.contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(target);
        if (!found.isEmpty())
            target = found;
    }
    return ResolvedPath(target);
}

bool IsDesktopEntry(const QString &path)
{
    return path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive);
}

xcb_connection_t *X11Connection()
{
    // qGuiApp is null before the application object exists, and the X11 interface is null off X11,
    // so callers can get a null connection.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

QString FileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

void TApp_TOOLBmpCaptureEx::AttachPrograms()
{
    // The handlers are keyed by command name, and the QObject argument is ignored.
    m_handlers.insert(QStringLiteral("action_programadd"), [this](QObject *) { AddProgram(); });
    m_handlers.insert(QStringLiteral("action_programrun"), [this](QObject *) {
        // The tool button runs the first program; the menu lists every one.
        if (!m_programs.isEmpty())
            RunProgram(m_programs.first());
    });
}

void TApp_TOOLBmpCaptureEx::AddProgram()
{
    // With Shift held, the dialog starts in a fixed standard folder instead of the last folder a
    // program was chosen from.
    if (ShiftHeld())
        Dialog_Program->InitialDir = platform::StandardFolder(38);
    Dialog_Program->FileName.clear();
    // Directories pass so the user can browse into them, along with desktop entries and executable
    // files.
    Dialog_Program->FirstFilterAccepts = [](const QString &path) {
        const QFileInfo info(path);
        return info.isDir() || IsDesktopEntry(path) || info.isExecutable();
    };
    if (!Dialog_Program->Execute())
        return;
    const QString path = Dialog_Program->FileName;
    // The next add starts in the folder of this choice.
    Dialog_Program->InitialDir = QFileInfo(path).absolutePath();
    // Entries are compared by the files they finally name, so a link to a program that is already
    // listed is refused like the program itself.
    const QString resolved = ResolvedPath(path);
    for (const QString &p : m_programs) {
        if (ResolvedPath(p) == resolved) {
            MsgBoxInfo(QStringLiteral("%1\rは登録済みです").arg(FileNameOf(path)));
            return;
        }
    }
    // The list keeps the path as chosen, not the resolved one, so the menus show the name the user
    // picked.
    m_programs << path;
    RebuildProgramMenus();
}

void TApp_TOOLBmpCaptureEx::DeleteProgram(const QString &path)
{
    // This is an exact string match. The menu items pass the very strings stored in the list, and
    // an unknown path does nothing.
    const qsizetype index = m_programs.indexOf(path);
    if (index < 0)
        return;
    if (MsgBoxQuestion(QStringLiteral("%1\rをリストから削除しますか").arg(FileNameOf(path)), MB_YESNO) != IDYES)
        return;
    m_programs.removeAt(index);
    RebuildProgramMenus();
}

void TApp_TOOLBmpCaptureEx::RunProgram(const QString &path)
{
    // A program that no longer exists is skipped without a message.
    if (!QFileInfo::exists(path))
        return;
    // With the foreground option on, a running window of the same executable is restored and
    // raised instead of starting a second copy. Only when none is found does the program start.
    if (Command(u"Action_ProgramForeground")->isChecked()) {
        bool minimised = false;
        const platform::NativeWindow window =
            platform::FindWindowOfExecutable(X11Connection(), ProgramExecutable(path), &minimised);
        if (window) {
            platform::RestoreAndActivateWindow(X11Connection(), window, 0);
            return;
        }
    }
    RunProgramFile(path);
}

bool TApp_TOOLBmpCaptureEx::RunProgramFile(const QString &path)
{
    // A desktop entry is launched through its entry, and an executable file is started directly,
    // where a nonzero result counts as started. Anything else, such as a document or a folder,
    // goes to the desktop's default opener.
    if (IsDesktopEntry(path))
        return platform::LaunchDesktopEntry(path, {});
    const QFileInfo info(path);
    if (info.isExecutable() && !info.isDir())
        return platform::StartProgram(path, {}) != 0;
    return platform::OpenWithDesktop(path);
}

void TApp_TOOLBmpCaptureEx::RebuildProgramMenus()
{
    // The run items follow the last separator of the program menu.
    const QList<QAction *> actions = Menu_Program->actions();
    // Items above the last separator are fixed. Without any separator, last stays -1 and every
    // item of the menu is rebuilt.
    qsizetype last = -1;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions[i]->isSeparator())
            last = i;
    }
    for (qsizetype i = last + 1; i < actions.size(); ++i) {
        Menu_Program->removeAction(actions[i]);
        // removeAction only detaches the item, so the old run item is deleted here.
        delete actions[i];
    }
    Menu_ProgramDel->clear();
    int number = 0;
    for (const QString &path : m_programs) {
        QAction *run = Menu_Program->addAction(FileNameOf(path));
        // Item names are numbered by list position and change after a delete.
        run->setObjectName(QStringLiteral("__Menu_Program_%1").arg(number));
        run->setStatusTip(path);
        // The path is captured by value, so each item keeps its own program however the list
        // changes later.
        connect(run, &QAction::triggered, this, [this, path] { RunProgram(path); });
        QAction *del = Menu_ProgramDel->addAction(FileNameOf(path));
        del->setObjectName(QStringLiteral("__Menu_ProgramDel_%1").arg(number));
        del->setStatusTip(path);
        connect(del, &QAction::triggered, this, [this, path] { DeleteProgram(path); });
        ++number;
    }
    // With an empty list the run and delete commands are disabled. Delete also stays off while
    // m_settingsSkipped is set.
    const bool any = !m_programs.isEmpty();
    Command(u"Action_Program")->setEnabled(any);
    Command(u"Action_ProgramRun")->setEnabled(any);
    Command(u"Action_ProgramDel")->setEnabled(any && !m_settingsSkipped);
    Menu_ProgramDel->menuAction()->setEnabled(any && !m_settingsSkipped);
}
