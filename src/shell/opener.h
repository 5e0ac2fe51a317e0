#pragma once
// TMyOpener: every way of bringing files into the player ends here (user-interface thread). It
// keeps the three open histories, the open and save dialogs with their check box panels, the
// allowed extensions, the opening flag and the progress of a collection, and runs OpenPaths: the
// paths searched into the playlist (added or replacing it), the histories recorded, the right
// entry opened.

#include "shell/openhistory.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QTimer;
class QWidget;
class TMyActionBuilder;
class TMyBusyCount;
class TMyDSPlayer;
class TMyOpenFileDialog;
class TMyOpenFolderDialog;
class TMySaveFileDialog;
class TMyTransport;
class TMyWStrings;

class TMyOpener : public QObject {
    Q_OBJECT
public:
    // What the opener needs of the player window.
    struct Host {
        QWidget *window = nullptr;  // the dialogs' owner; "nothing found" only while it shows
        TMyActionBuilder *commands = nullptr;
        TMyDSPlayer *player = nullptr;
        TMyBusyCount *busy = nullptr;
        TMyTransport *transport = nullptr;  // the resume point an opening continues at
        std::function<void()> listReplacing;  // before the list changes: the tag work pauses
        std::function<void()> listLoaded;     // the new list shown, the tag work resumes
        // The progress while files are collected: the count and the last name, or an empty name
        // when there is nothing to show.
        std::function<void(int count, const QString &name)> progress;
        // Where the commands, histories, drops and the resume list send their paths: the
        // window's own way in (OpenPaths unless the window says otherwise).
        std::function<void(const QStringList &paths, bool recordHistory)> open;
    };

    TMyOpener(Host host, QObject *parent);
    ~TMyOpener() override;

    // The open and save commands, "拡張子を限定する(&X)" and the check commands read here.
    void AttachCommands();

    // Turns files, folders and playlist files into playlist entries (added, or replacing the
    // list, by "開くときに追加(&A)") and starts playback at the right entry; records the open
    // histories when asked. A second call while one runs only beeps.
    void OpenPaths(const QStringList &paths, bool recordHistory);
    // "選択フォルダのみ開く": the plain files directly inside the first folder, without its
    // sub-folders.
    void OpenThisFolderOnly(const QStringList &folders);
    // The resume list reopened at start keeps the resume point it was given.
    void OpenResumeList(const QString &path);
    bool Opening() const { return m_opening; }
    // The window asked to close while a collection runs: the search stops, closed() follows
    // once the opening has returned.
    void CloseAfterOpening() { m_closeAfterOpening = true; }

    void Action_FileOpenFileExecute(QObject *sender);
    void Action_FileOpenFolderExecute(QObject *sender);
    void Action_FileOpenThisFolderExecute(QObject *sender);
    void Action_FileSaveAsExecute(QObject *sender);
    // Paths dropped on a window of the player, in the order given (not while busy).
    void DropFiles(const QStringList &paths);
    // "拡張子を限定する(&X)": the playlist admits the allowed list, or everything not excluded.
    void ApplyAllowExt();
    void Timer_GetFileTimer();
    // A history item was chosen: moved to the top, then opened without a dialog.
    void OpenFileHistory(const QString &path);
    void OpenFolderHistory(const QString &path);
    void OpenThisFolderHistory(const QString &path);

    TMyOpenHistory HistoryOpenFile{QStringLiteral("HISTORY_OPENFILE")};
    TMyOpenHistory HistoryOpenFolder{QStringLiteral("HISTORY_OPENFOLDER")};
    TMyOpenHistory HistoryOpenThisFolder{QStringLiteral("HISTORY_OPENTHISFOLDER")};
    std::unique_ptr<TMyOpenFileDialog> dlgOpenFile;
    std::unique_ptr<TMyOpenFolderDialog> dlgOpenFolder;
    std::unique_ptr<TMyOpenFolderDialog> dlgOpenThisFolder;
    std::unique_ptr<TMySaveFileDialog> dlgSaveList;
    QWidget *pnlOpenFile = nullptr;  // the check box panels inside the dialogs
    QWidget *pnlSaveList = nullptr;
    // The editable list of allowed extensions (the settings dialog's, once it exists).
    QStringList AllowedExtensions;
    QTimer *Timer_GetFile = nullptr;

Q_SIGNALS:
    // The open histories changed (menus that show them rebuild).
    void historiesChanged();
    // An opening that the window's close waited for has returned: the window closes now.
    void closeDeferred();

private:
    void Open(const QStringList &paths, bool recordHistory);
    // The search of the targets into the playlist; false when it was cancelled.
    bool Collect(const TMyWStrings &targets);
    // After a whole search: the histories recorded, the entry to start at opened.
    void StartCollected(const QStringList &targets, bool adding, int startCount, bool recordHistory);
    QAction *Command(QStringView name) const;
    bool IsChecked(QStringView name) const;

    Host m;
    bool m_opening = false;
    bool m_resumeOpening = false;  // the resume list reopened at start keeps its resume point
    bool m_closeAfterOpening = false;
    int m_foundCount = 0;
    QString m_foundName;
};
