#pragma once
// TMyVideoDisplay: how the player window shows its video (user-interface thread). It places the
// panels around the video area, keeps the height the window may take, zooms the window and the
// video inside it, applies the aspect presets and the renderer choice, enters and leaves full
// screen and max zoom (the bounds before them kept, the panels sliding in at the edges), and
// follows the display changing under the window. The arithmetic lives in videozoom.h.
//
// It works on the parts of a window it is given, so a test can hand it any main window with
// three panels around a video area.

#include <QObject>
#include <QRect>

#include <functional>

class QLabel;
class QMainWindow;
class QTimer;
class QWidget;
class TMyActionBuilder;
class TMyDSPlayer;
class QAction;

class TMyVideoDisplay : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QMainWindow *window = nullptr;
        QWidget *client = nullptr;                      // the area the panels and the video share
        QWidget *top = nullptr, *info = nullptr, *bottom = nullptr;  // panels, top to bottom
        QWidget *video = nullptr;                       // the video area
        QLabel *videoSize = nullptr;                    // "WxH r:1" of the video area
        TMyDSPlayer *player = nullptr;
        TMyActionBuilder *commands = nullptr;
        bool *updateLock = nullptr;                     // a skip or zoom is under way
        std::function<bool()> alive;                    // the window is not closing
        std::function<void()> refreshCommands;          // command availability
        std::function<void()> saveResumePoint;          // pause, keep entry and second
        std::function<int()> savedIndex;                // the resume point's entry (-1: none)
    };

    TMyVideoDisplay(Parts parts, QObject *parent);

    // The zoom, preset, renderer, full screen, keep-aspect and information panel commands.
    void AttachCommands();
    // Once, when the window is made: the panels placed by hand, the slides, the timers, the
    // display watch, where the window appears.
    void Create();

    // Layout: which panels show and the height the window may have (also "情報パネル(&I)").
    void actDisp_ToolBarExecute();
    // The window was resized: places the video control and the information panel.
    void FormResize();
    // The zoom commands (the sender decides; none fits the window to the video).
    void actZoom_UpExecute(QObject *sender);
    // Full screen and max zoom: entered when a video is open and either is checked, else left.
    void actZoom_FullScreenExecute(QObject *sender);
    // A double click on the window or the video: full screen on, or the mode that is on off.
    void ToggleFullScreen();
    void actZoom_AspectStandardExecute(QObject *sender);
    void Action_ZoomVideoRendererExecute(QObject *sender);
    void Timer_ControlTimer();
    // A mouse move over the window in full screen: the panels slide in at their edges.
    void PanelAutoHideCheck();
    // The display changed (monitors added, removed or moved): full screen is left and the media
    // reopened at the same second, windows left without a monitor move to the primary one.
    void DisplayChange(const QList<QRect> &monitors, const QRect &primary);
    // The height limits for a requested window geometry; with the fit flag cleared only the
    // flag is set again (an opening keeps a window the user has sized).
    void ApplyHeightConstraints(const QRect &requested);
    // Step 6 of an opening: full screen again, or the window fitted to the new video.
    void ShowVideoOnOpen();
    // Closing in full screen leaves it first.
    void LeaveFullScreenForClose();

    QTimer *Timer_Control = nullptr;  // 100 ms: the panels' auto-hide in full screen
    bool FitFlag = true;
    int FullScreenTag = 0;            // 1 while in full-screen state (either mode)
    QRect SavedBounds;                // the window before full screen
    bool RememberFullScreen = false;  // the mode a display change left, to come back after reopening
    bool RememberMaxZoom = false;

private:
    void SlidePanel(QWidget *panel, bool in, int duration);
    QAction *Command(QStringView name) const;
    bool IsChecked(QStringView name) const;
    TMyDSPlayer *plyMedia() const { return m.player; }
    QWidget *VideoControl() const { return m.video; }

    Parts m;
    QMainWindow *m_window;
    QWidget *m_client, *pnlTop, *pnlInfo, *pnlBottom;
    QLabel *Label_VideoSize;
};
