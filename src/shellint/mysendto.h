#pragma once
// The "送る(&N)" menus of a window (user-interface thread). The programs are the files of the
// "SendTo" folder in the data folder: every file there (a desktop entry, a program, a link to
// one; subfolders included, in natural order) becomes an entry that starts it with the targets,
// each target one argument of its own. Four fixed commands and a separator sit above the
// entries. The folder is watched: every component rebuilds its menus when it changes.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QFileSystemWatcher;
class QMenu;
class QTimer;
class QWidget;
class TMyIniFile;
class TMyOpenFileDialog;
class TMySaveFileDialog;

class TMySendTo : public QObject {
    Q_OBJECT
public:
    // Makes the folder when it is missing and watches it.
    explicit TMySendTo(QWidget *owner);
    ~TMySendTo() override;

    // Every component of the process (each joins at construction and leaves when destroyed).
    static const QList<TMySendTo *> &Components();

    QString SendToFolder;    // with its trailing "/"
    QStringList SendToTargets;
    QList<QPointer<QAction>> HostMenuItems;
    std::unique_ptr<TMyOpenFileDialog> SelectDialog;    // "プログラムから開く(&H)..."
    std::unique_ptr<TMyOpenFileDialog> RegisterDialog;  // "プログラムを登録(&R)..."
    // The dialog that picks another name when a registered entry would replace one.
    std::unique_ptr<TMySaveFileDialog> RenameDialog;

    QAction *Action_SendToOpenFileFolder = nullptr;
    QAction *Action_SendToSelectProgram = nullptr;
    QAction *Action_SendToRegistProgram = nullptr;
    QAction *Action_SendToOpenSendToFolder = nullptr;
    QAction *Action_SendToLine = nullptr;

    // The item carries the menu from now on (one is made when it has none): the fixed commands
    // go under it, the entries follow on every rebuild.
    void AddHostMenuItem(QAction *item);
    // The targets become just that path (none for an empty path).
    void SetSendToTarget(const QString &path);
    // Reads the folder and rebuilds the entries of every host item.
    void RebuildSendToMenus();

    // "SendToDialog": "SelectProgram" holds the register dialog's folder and "RegistProgram" the
    // select dialog's, each read back into the dialog it was written from.
    void LoadSendToSettings(TMyIniFile &ini);
    void SaveSendToSettings(TMyIniFile &ini);

    // Starts the program (a desktop entry through the desktop, an executable directly) with the
    // targets; nothing when the file is missing or is neither.
    static bool RunWithTargets(const QString &program, const QStringList &targets);
    // Adds a desktop entry for the program to the folder (a picked desktop entry is copied),
    // asking before it replaces one. True when an entry was written.
    bool RegisterSendToProgram(const QString &file);
    // The folder of the path opened on the desktop, or the message that it is missing.
    static void OpenFolderOf(const QString &path);

    enum class TDialogKind { Select, Register };
    // Every component's dialog of that kind takes the folder and filter of this one's.
    void SyncDialogFolders(TDialogKind kind);

    // How many times the entries were built (tests count the rebuilds of a burst).
    int RebuildCount() const { return m_rebuilds; }

Q_SIGNALS:
    void rebuilt();

private:
    void OpenFileFolderExecute();
    void SelectProgramExecute();
    void RegistProgramExecute();
    void WatchFolder();
    void FolderChanged(const QString &changed);
    void ShowEntryStates(QMenu *menu);

    QPointer<QWidget> m_owner;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_rebuildTimer = nullptr;
    int m_rebuilds = 0;
};
