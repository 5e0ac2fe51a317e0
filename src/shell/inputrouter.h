#pragma once
// TMyInputRouter: the player window's keys and mouse (user-interface thread). The window makes
// it and owns it; it watches the application's events and sees them before any control does.
//
// - Media keys: next, back, stop and play/pause while any window of the program is active; a
//   held key's auto-repeat is ignored.
// - Key-up in the player window: the menu key pops the context menu; a plain key bound in
//   KeyBindings() runs its command (a check command flips first), unless Alt is held. The
//   press of a bound key is consumed too, so the focused control does not also act on it.
// - Bound keys in the playlist window's grid (HandlePlaylistKey, through the player port).
// - Right button on the window's surface (background, information panel, video): the press
//   point is kept; on release a stroke runs the command of its gesture slot through the
//   command's normal execution, a click pops the context menu at the release point. A skip in
//   between forgets the press point. Middle button: "actZoom_Capture"; left button: the video
//   takes the focus; a left double click toggles full screen.
// - The wheel: zoom, or with the right button held a skip. The frame buttons repeat while the
//   left button holds them; a double click on the time display flips the verbose time.

#include <QObject>
#include <QPoint>

#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;
class TMyActionBuilder;
class TMyTransport;

class TMyInputRouter : public QObject {
    Q_OBJECT
public:
    // What the router reaches: the window and its surfaces, the commands, and the window's
    // actions it asks for by name.
    struct Parts {
        QWidget *window = nullptr;
        QWidget *client = nullptr;     // the background around the panels
        QWidget *info = nullptr;       // the information panel
        QWidget *video = nullptr;      // the video area
        QWidget *timeLabel = nullptr;  // double click: verbose time
        QWidget *seekBar = nullptr;    // takes the wheel from the window
        TMyActionBuilder *commands = nullptr;
        TMyTransport *transport = nullptr;
        std::function<bool()> alive;                        // false while creating or closing
        std::function<void(int delta)> zoomWheel;           // delta > 0 is up
        std::function<void()> toggleFullScreen;
        std::function<void()> mediaStop;                    // the stop media key
        std::function<void(QPoint globalPos)> popupMenu;  // the context menu, refreshed
    };
    // Starts watching the application's events.
    TMyInputRouter(Parts parts, QObject *parent);
    ~TMyInputRouter() override;
    // Stops watching (the window is going).
    void Stop();

    // Runs the first key binding of a plain key; true when one ran (tests call it too).
    bool DispatchBoundKey(int qtKey, Qt::KeyboardModifiers modifiers);
    // A key of the playlist window's grid: a bound key's press is consumed and its command runs
    // on the release; true when the key was the player's.
    bool HandlePlaylistKey(QKeyEvent *event);
    // Whether a right-button press is waiting for its release.
    bool StrokeStarted() const { return m_pressPoint.has_value(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool HandleKeyEvent(QObject *watched, QKeyEvent *event);
    bool HandleMediaKey(QKeyEvent *event);
    bool HandleMouseEvent(QObject *watched, QEvent *event);
    bool HandleWheel(QWidget *widget, QEvent *event);
    // A right-button release at that point: the gesture's command, or the context menu.
    void EndStroke(QPoint release);

    Parts m;
    std::optional<QPoint> m_pressPoint;  // global; none while no stroke is in progress
    bool m_mediaKeyHeld = false;
    bool m_watching = false;
    // The key event looked at last, to look at each once on its way up the parents.
    const QEvent *m_lastKeyEvent = nullptr;
    int m_lastKeyType = 0;
    int m_lastKey = 0;
};
