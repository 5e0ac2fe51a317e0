#pragma once
// The player's main window (user-interface thread): its component-named widgets, menus, tool
// bars and timers, the commands, the settings pass and the routing of events. Each concern with
// state of its own is an object the window makes and the commands attach to:
//
//   TMyTransport      transport.h      A-B points, rate, seeks, skips, frame steps, resume and
//                                      start points
//   TMyVideoDisplay   videodisplay.h   layout, zoom, full screen and max zoom, display changes
//   TMyVideoOwner     videoowner.h     the window the video is drawn into, the sub-player,
//                                      wallpaper mode
//   TMyOpener         opener.h         OpenPaths, the open histories and dialogs, saving the list
//   TMyPlayerBinding  playerbinding.h  captions and the tag work of the playing entry
//   TMyPlayerSignals  engine/playersignals.h  the playback component's events as signals
//   TMyFileResume     fileresume.h     where long files were left, per file
//   TMyMprisBinding   mprisbinding.h   the desktop's media controls (made by the player process
//                                      at start-up, the window's child)
//
// The window's own code, by part:
//   mediaplayer.cpp            creation, the helpers made and wired, closing
//   mediaplayer_events.cpp     the playback component's events, command availability
//   mediaplayer_keys.cpp       keys, mouse, wheel, gestures
//   mediaplayer_menus.cpp      menus and tool bars
//   mediaplayer_open.cpp       the opener's host: progress captions, drops
//   mediaplayer_playlist.cpp   the playlist window and its port
//   mediaplayer_settings.cpp   the settings pass
//   mediaplayer_transport.cpp  the transport commands, seek bar, time display, information panel
//   mediaplayer_wallvideo.cpp  the video owner's host and the wallpaper command
//   mediaplayer_words.cpp      the panel's command words

#include "platform/messagepanel.h"

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QLabel;
class TMyTrackBar;
namespace platform { class ScreenSaverInhibitor; class SleepWatcher; }
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class TMyActionBuilder;
class TMyBusyCount;
class TMyDSPlayer;
class TMyIniFile;
class TMyMessagePanel;
class TMyOpener;
class TMySaveFileDialog;
class TMySendTo;
class TMyParam;
class TMyPlayerBinding;
class TApp_MEDIAPlaylist;
class TMyPlayerPort;
class TMyTransport;
class TMyVideoArea;
class TMyVideoDisplay;
class TMyVideoOwner;
class TMyFileOperations;
class TMyFileCmdHost;

class TApp_MEDIAPlayer : public QMainWindow {
    Q_OBJECT
public:
    explicit TApp_MEDIAPlayer(QWidget *parent = nullptr);
    ~TApp_MEDIAPlayer() override;

    // --- settings (mediaplayer_settings.cpp) ---
    // Once after construction: reads the window's keys, shows the window, then reopens the
    // resume list when asked to and the process had no arguments after the program name.
    void LoadSettings(TMyIniFile &ini, bool hasStartupArguments = false);
    // Once when closing; the caller writes the file.
    void SaveSettings(TMyIniFile &ini);

    // --- command words (mediaplayer_words.cpp) ---
    // The process's own command line goes through the panel like a forwarded one, once the
    // window is complete.
    void HandleStartupCommandLine(const QString &restOfCommandLine);
    // The dispatcher of every text the panel receives.
    void MyMessagePanel1TextChange(TMyMessagePanel *sender, const QString &text);
    // The settings words of the process's own command line that must act before the settings
    // are read ("/LOADINI:OFF").
    void ApplyStartupSettingsWords(const TMyParam &param);
    // Tag-write notices: the playing file is released before the write (resume point, close) and
    // continues after it.
    void PropertyStartWrite(const QString &path);
    void PropertyEndWrite(const QString &path);
    // The volume (0..100) and balance (-100..100) as if their bars were moved there.
    void SetVolumePosition(int position);
    void SetBalancePosition(int position);

    // --- commands ---
    TMyActionBuilder *Commands = nullptr;
    // The command's action (ActionList_Main or ActionList_Exclude); never null for a name of
    // those lists.
    QAction *Command(QStringView name) const;
    bool IsChecked(QStringView name) const;
    // Runs a command as program code does (no sender: no dialog, the current state).
    bool Execute(QStringView name);

    // --- the busy count: user input to every window and file dropping off while above zero ---
    TMyBusyCount *Busy = nullptr;

    // --- opening (opener.h; the window's side in mediaplayer_open.cpp) ---
    // The histories, the dialogs, the opening flag and OpenPaths itself.
    TMyOpener *Opener = nullptr;
    // The command words' way in (tests record them here).
    virtual void OpenPaths(const QStringList &paths, bool recordHistory);
    virtual void OpenThisFolderOnly(const QStringList &folders);


    // The playback component "plyMedia" and what binds the window to it.
    TMyDSPlayer *plyMedia() const;
    TMyPlayerBinding *PlayerBinding = nullptr;
    TMyMessagePanel *MyMessagePanel1 = nullptr;
    // A-B points, rate, skips and frame steps, the resume and start points (transport.h).
    TMyTransport *Transport = nullptr;
    // Which window the video is drawn into, and the sub-player (videoowner.h).
    TMyVideoOwner *VideoOwner = nullptr;
    // Rename, move, copy and trash of the files behind entries, with their dialogs
    // (shellint/fileoperations.h; the window's side in mediaplayer_fileops.cpp).
    TMyFileOperations *FileOps = nullptr;

    QToolBar *ToolBar_Main = nullptr;
    QToolBar *ToolBar_Play = nullptr;
    // The menus (objectName = the component name). mnuMain holds the menu bar's items.
    QMenu *mnuMain = nullptr;
    QMenu *mnuPopup = nullptr;  // the window's context menu
    QMenu *mnuFile = nullptr;   // the open buttons' right button
    // The open histories, rebuilt on historiesChanged; an item opens its path.
    QMenu *mnuFile_HistoryOpenFile = nullptr;
    QMenu *mnuFile_HistoryOpenFolder = nullptr;
    QMenu *mnuFile_HistoryOpenThisFolder = nullptr;
    QMenu *mnuPlay_Rate = nullptr;
    QMenu *mnuPlay_Repeat = nullptr;
    QMenu *mnuZoom_UpDown = nullptr;
    QMenu *mnuVolume = nullptr;
    QMenu *mnuTime = nullptr;
    QMenu *mnuCustomize_ToolBar = nullptr;
    QMenu *mnuWindow = nullptr;  // empty; filled on opening by the window list
    // The two "送る(&N)" items; the target is the media file that opened last.
    TMySendTo *SendTo = nullptr;
    // An item of mnuMain, mnuPopup or a small menu by component name (without regard to case;
    // the main menu first, then the context menu, then the small menus); a TMyCommandItem
    // unless it is a separator. Null when there is none.
    QAction *MenuItem(QStringView name) const;
    // A tool bar item (TMyCommandItem or separator) and its button by component name.
    QAction *ToolItem(QStringView name) const;
    QToolButton *ToolButton(QStringView name) const;
    // The playlist window's command of a name (without "App_MEDIAPlaylist."); until that window
    // exists, a disabled stand-in with the catalogue's caption.
    QAction *PlaylistCommand(QStringView name) const;
    std::unique_ptr<TMySaveFileDialog> dlgSelectGrfFile;

    // --- components and transport (mediaplayer.cpp, mediaplayer_transport.cpp,
    // mediaplayer_events.cpp, mediaplayer_keys.cpp) ---
    // The panels around the video area, top to bottom; component names are their objectNames.
    QWidget *pnlTop = nullptr;
    QWidget *pnlInfo = nullptr;
    QLabel *Label_FileName = nullptr, *Label_Title = nullptr, *Label_Artist = nullptr, *Label_Album = nullptr,
           *Label_FileInfo = nullptr;
    QWidget *pnlBottom = nullptr;
    QWidget *pnlSeek = nullptr;
    QWidget *Panel_Seek = nullptr;
    TMyTrackBar *TrackBar_Seek = nullptr;
    TMyTrackBar *barVolume = nullptr;
    TMyTrackBar *barBalance = nullptr;
    QLabel *Label_VideoSize = nullptr;
    QLabel *lblTime = nullptr;

    QTimer *Timer_SeekBar = nullptr;  // 300 ms: information, seek bar, screen saver
    QTimer *Timer_Time = nullptr;     // 30 ms: time display, A-B check
    QTimer *Timer_IsPlay = nullptr;   // one shot after a video size change while stopped
    // The timers' handlers (tests call them). A sender (the timer, a skip, the time display
    // command) lets the seek bar tick re-enable both display timers; none leaves them off.
    void Timer_SeekBarTimer(QObject *sender);
    void Timer_TimeTimer();


    // Command availability (when a menu opens and after each opening).
    void mnuPopupPopup();
    // The context menu opens next on behalf of the playlist window (its list item then offers
    // the way back to the player); the next refresh clears the mark.
    void MarkPopupForPlaylist() { m_popupForPlaylist = true; }
    // Whether commands that name "the media" mean the playing one (true) rather than the
    // playlist window's cursor row.
    bool TargetsPlayingMedia() const;
    // The system is about to sleep: pause, keep the resume point, close, stop the timers.
    void SystemSuspend();
    // The program that property windows run ("/property" process); this executable by default.
    static void SetPropertyProgram(const QString &program);
    static QString PropertyProgram();
    // Whether the screen saver is held off now.
    bool ScreenSaverInhibited() const;
    // The wheel without the right button: zoom (set by the zoom code; delta > 0 is up).
    std::function<void(int delta)> OnZoomWheel;
    // Runs the first key binding of a plain key; true when one ran (tests call it too).
    bool DispatchBoundKey(int qtKey, Qt::KeyboardModifiers modifiers);
    // A key of the playlist window's grid: a bound key's press is consumed and its command runs
    // on the release; true when the key was the player's.
    bool HandlePlaylistKey(QKeyEvent *event);
    // A menu by component name (menus are made by mediaplayer_menus.cpp); null until it exists.
    QMenu *MenuNamed(const QString &name) const;

    // --- video display (videodisplay.h): layout, zoom, full screen and max zoom ---
    TMyVideoDisplay *Display = nullptr;

    // --- playlist window --- (mediaplayer_playlist.cpp)
    // The playlist window, made once the player window is on the screen or when something needs
    // it first (PlaylistWindow()), whichever comes first; null until then. It reaches the player
    // through PlaylistPort, which the player window makes with itself.
    TApp_MEDIAPlaylist *App_MEDIAPlaylist = nullptr;
    TMyPlayerPort *PlaylistPort = nullptr;
    // The playlist window, made now when it does not exist yet.
    TApp_MEDIAPlaylist *PlaylistWindow();

Q_SIGNALS:
    // Entries of the playlist changed their text (a rename): views repaint.
    void playlistChanged();
    // A tag write of the property window ended for the file (views refresh its row).
    void tagsWritten(const QString &path);
    // The window has closed (the user, a command word, a signal); the process ends with it, also
    // when it closed before it was ever shown or before the event loop ran.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // --- called by the window itself ---
    // A rename notice: entries naming the old path name the new one; the playing one closes and
    // continues at the same second under its new name.
    void RenameEntries(const QString &oldPath, const QString &newPath);
    void DisableUserInput();
    // True when the count is still above zero.
    bool EnableUserInput();

    // --- menus and tool bars (mediaplayer_menus.cpp) ---
    // The menus (main menu, context menu, the small menus) bound to the commands.
    void CreateMenus();
    // The two tool bars, filled with their buttons; the window's layout places them.
    void CreateToolBars();
    // The buttons that show menus of the playlist window get them (once that window exists).
    void AttachPlaylistMenus();
    // Disables the commands no handler serves yet (the sub-menu holders excepted), and keeps
    // them disabled until one is attached. Run at the end of CreateToolBars.
    void DisableUnhandledCommands();
    // Refills the three history menus from the histories.
    void RebuildHistoryMenus();
    // The debug menu's graph files: write the playing graph, or open and play a graph file.
    void actTest_CreateGrfFileExecute(QObject *sender);
    void actTest_LoadGrfFileExecute(QObject *sender);
    void Timer_IsPlayTimer();
    // The playback component's events, installed by the window.
    void MediaOpen();
    void MediaStart();
    void MediaPlay();
    void MediaPaused();
    void MediaStopped();
    void MediaEnded();
    void MediaError();
    void MediaDeleted();
    void MediaEvent(int code, int param1, int param2);
    void VideoSizeChange(int width, int height);

    // The reset after an exception reached the application: one box, then the no-media state.
    void ApplicationException(const QString &message, bool fromPlayer);
    void CreatePlaylistPort();
    void CreatePlaylistWindow();
    void KeepPlaylistSettings(TMyIniFile &ini);
    // Around an opening: the background tag work pauses before the list changes, and the
    // window shows the new list (sort state reset) and starts the work again once it is loaded.
    void PlaylistListReplacing();
    void PlaylistListLoaded();

    void CreateVideoOwner();  // mediaplayer_wallvideo.cpp
    void CreateTransport();
    void CreateOpener();
    void CreateFileOperations();
    void CreateVideoDisplay();

    // --- components and transport ---
    void CreateControls();
    void InstallPlayerEvents();
    void AttachTransportCommands();
    void HookControlBar();
    void CloseWindowSteps();
    void RateExecute(QObject *sender);
    void RepeatExecute(QObject *sender);
    void ListDelExecute();
    void FilePropertyExecute();
    void TimeVerboseExecute();
    void SeekBarReleased(const QPoint &pos, bool wasThumbHold);
    void ShowOrHideBars();
    void AskMediaError(int index, const QString &path);
    // The panel, caption and time describe the current entry, which did not open.
    void ShowEntryThatFailed(const QString &path);
    // True while the entry at index is still the current one and holds path.
    bool IsCurrentEntry(int index, const QString &path);
    void SetScreenSaverInhibited(bool on);
    bool HandleKeyEvent(QObject *watched, QKeyEvent *event);
    bool HandleMouseEvent(QObject *watched, QEvent *event);
    void ResetToNoMedia();
    std::unique_ptr<TMyFileCmdHost> m_fileHost;
    platform::ScreenSaverInhibitor *m_inhibitor = nullptr;
    platform::SleepWatcher *m_sleepWatcher = nullptr;
    bool m_gestureActive = false;
    bool m_mediaKeyHeld = false;
    bool m_errorAsked = false;
    const QEvent *m_lastKeyEvent = nullptr;
    int m_lastKeyType = 0;
    int m_lastKey = 0;
    QWidget *m_client = nullptr;
    TMyVideoArea *m_videoArea = nullptr;  // owns plyMedia, made with the controls

    void CreateCommands();

    bool m_popupForPlaylist = false;
    // 1 from the end of creation until the window starts closing.
    int Alive = 0;
    // The playlist window's part of the settings read before that window was made (kept in a
    // settings object of its own, applied when the window is made).
    std::unique_ptr<TMyIniFile> m_pendingPlaylistSettings;
};

// The paths of the local files among dropped URLs, in order.
QStringList LocalDroppedPaths(const QList<QUrl> &urls);
