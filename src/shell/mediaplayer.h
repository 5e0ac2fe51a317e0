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
//   TMyPlaylistHost   playlisthost.h   the playlist window made on first need, its port and its
//                                      settings, its tag work paused around an opening
//   TMyInfoPanel      infopanel.h      the information panel pnlInfo and its labels
//   TMyPlayerSignals  engine/playersignals.h  the playback component's events as signals
//   TMyInputRouter    inputrouter.h    keys and mouse: bound keys, media keys, gestures, the wheel
//   TMyFileResume     fileresume.h     where long files were left, per file
//   TMyTaskBarMenu    taskbarmenu.h    the popup menu again on the task bar entry (tray icon)
//   TMyWindowList     windowlist.h     the window list menu mnuWindow and its property windows
//   TMyMprisBinding   mprisbinding.h   the desktop's media controls (made by the player process
//                                      at start-up, the window's child)
//
// The window's own code, by part:
//   mediaplayer.cpp            creation, the helpers made and wired, closing
//   mediaplayer_customise.cpp  the customise window made, its commands
//   mediaplayer_events.cpp     the playback component's events, command availability
//   mediaplayer_keys.cpp       the input router made, the panels' edges in full screen, resizes
//   mediaplayer_menus.cpp      menus and tool bars
//   mediaplayer_open.cpp       the opener's host: progress captions, drops
//   mediaplayer_playlist.cpp   the playlist host made, the items standing in for that window's
//                              commands and menus
//   mediaplayer_settings.cpp   the settings pass
//   mediaplayer_transport.cpp  the transport commands, seek bar, time display, the file's
//                              particulars in the information panel
//   mediaplayer_wallvideo.cpp  the video owner's host and the wallpaper command
//   mediaplayer_words.cpp      the panel's command words

#include "platform/messagepanel.h"
#include "shell/writerelease.h"

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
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
class TMyPlaylistHost;
class TMyTransport;
class TMyVideoArea;
class TMyVideoDisplay;
class TMyVideoOwner;
class TMyFileOperations;
class TMyFileCmdHost;
class TMyInputRouter;
class TApp_CustomBaseForm;
class T_MyMenuVisibleList;
class T_MyToolBarList;
class TMyInfoPanel;
class TMyTaskBarMenu;
class TMyWindowList;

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
    // Tag-write notices. At the start, the player and the capture window let go of the file when
    // it is the one they hold (the same file under any name): the resume point is kept, and the
    // pipeline is down and the file's lock gone when this returns. At the end (written) or the
    // cancel, only what was let go of that file is taken up again; after a write every entry
    // naming the file reads its tags anew (tagsWritten).
    void PropertyStartWrite(const QString &path);
    void PropertyEndWrite(const QString &path, bool written = true);
    // What was let go of for writes still under way.
    TMyWriteRelease WriteRelease;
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

    QToolBar *ToolBar_Main = nullptr;
    QToolBar *ToolBar_Play = nullptr;
    // The menus and tool bars the customisation edits, this window's and the playlist window's
    // (widgets/menuvisibles.h, widgets/toolbarlayouts.h).
    T_MyMenuVisibleList *MenuVisibles = nullptr;
    T_MyToolBarList *ToolBarLayouts = nullptr;
    TMyTaskBarMenu *TaskBarMenu = nullptr;  // the popup offered from the task bar entry (taskbarmenu.h)
    TMyWindowList *WindowList = nullptr;  // fills mnuWindow as it opens (windowlist.h)
    // The menus (objectName = the component name). mnuMain holds the menu bar's items. The
    // small menus are reached by MenuNamed: mnuFile (the open buttons' right button), the open
    // histories mnuFile_HistoryOpenFile, mnuFile_HistoryOpenFolder and
    // mnuFile_HistoryOpenThisFolder (rebuilt on historiesChanged; an item opens its path),
    // mnuPlay_Rate, mnuPlay_Repeat, mnuZoom_UpDown, mnuVolume, mnuTime, mnuCustomize_ToolBar and
    // mnuWindow (empty; filled on opening by the window list).
    QMenu *mnuMain = nullptr;
    QMenu *mnuPopup = nullptr;  // the window's context menu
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

    // --- components and transport (mediaplayer.cpp, mediaplayer_transport.cpp,
    // mediaplayer_events.cpp, mediaplayer_keys.cpp) ---
    // The panels around the video area, top to bottom; component names are their objectNames.
    QWidget *pnlTop = nullptr;
    TMyInfoPanel *pnlInfo = nullptr;  // the file name, tags and particulars (infopanel.h)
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
    // Keys and mouse of this window and bound keys of the playlist window (inputrouter.h).
    TMyInputRouter *Input = nullptr;
    // The customise window "カスタマイズ" (customise/custombaseform.h), made hidden with this one.
    TApp_CustomBaseForm *App_CustomBaseForm = nullptr;
    // A menu by component name (menus are made by mediaplayer_menus.cpp); null until it exists.
    QMenu *MenuNamed(const QString &name) const;

    // --- video display (videodisplay.h): layout, zoom, full screen and max zoom ---
    TMyVideoDisplay *Display = nullptr;

    // --- playlist window --- (playlisthost.h; the window's side in mediaplayer_playlist.cpp)
    // The playlist window is made once the player window is on the screen or when something
    // needs it first (PlaylistWindow()), whichever comes first; PlaylistHost->Window() is null
    // until then. It reaches the player through the host's port.
    TMyPlaylistHost *PlaylistHost = nullptr;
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
    // --- menus and tool bars (mediaplayer_menus.cpp) ---
    // The menus (main menu, context menu, the small menus) bound to the commands.
    void CreateMenus();
    // The two tool bars, filled with their buttons; the window's layout places them.
    void CreateToolBars();
    // The menus and tool bars registered with the customisation, once they are complete; the
    // playlist window's when it is made.
    void RegisterCustomisation();
    void RegisterPlaylistCustomisation(TApp_MEDIAPlaylist *list);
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
    void CreatePlaylistHost();

    void CreateVideoOwner();  // mediaplayer_wallvideo.cpp
    void CreateTransport();
    void CreateOpener();
    void CreateFileOperations();
    void CreateVideoDisplay();

    // --- components and transport ---
    void CreateControls();
    void InstallPlayerEvents();
    void AttachTransportCommands();
    void CloseWindowSteps();
    void RateExecute(QObject *sender);
    void ListDelExecute();
    void TimeVerboseExecute();
    void ShowOrHideBars();
    void AskMediaError(int index, const QString &path);
    // True while the entry at index is still the current one and holds path.
    bool IsCurrentEntry(int index, const QString &path);
    void SetScreenSaverInhibited(bool on);
    void CreateInputRouter();      // mediaplayer_keys.cpp
    void CreateCustomiseWindow();  // mediaplayer_customise.cpp
    void ResetToNoMedia();
    std::unique_ptr<TMyFileCmdHost> m_fileHost;
    // Rename, move, copy and trash of the files behind entries, with their dialogs
    // (shellint/fileoperations.h; the window's side in mediaplayer_fileops.cpp).
    TMyFileOperations *FileOps = nullptr;
    // The two "送る(&N)" items; the target is the media file that opened last.
    TMySendTo *SendTo = nullptr;
    // The debug menu's graph file dialog.
    std::unique_ptr<TMySaveFileDialog> dlgSelectGrfFile;
    platform::ScreenSaverInhibitor *m_inhibitor = nullptr;
    platform::SleepWatcher *m_sleepWatcher = nullptr;
    bool m_errorAsked = false;
    QWidget *m_client = nullptr;
    TMyVideoArea *m_videoArea = nullptr;  // owns plyMedia, made with the controls

    void CreateCommands();

    bool m_popupForPlaylist = false;
    // 1 from the end of creation until the window starts closing.
    int Alive = 0;
};

// The paths of the local files among dropped URLs, in order.
QStringList LocalDroppedPaths(const QList<QUrl> &urls);
