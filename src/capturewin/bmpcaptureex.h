#pragma once
// TApp_TOOLBmpCaptureEx: the still capture tool's window (user-interface thread). A video preview
// on the left, the selected captured frame on the right, the frame strip below them, the seek bar
// and transport under the strip, its own menus and tool bar. The capture itself (opening, play,
// seeks, steps, runs into the strip) is TMyFrameCapture's; this window drives it from its
// commands and shows what it reports.
//
// The player window makes one per process, as its child window, and switches it to embedded mode
// (SetEmbedded); OpenAndCapture then opens the player's file at the player's position and captures.
//
// The window's code, by part:
//   bmpcaptureex.cpp           creation, layout, keys and wheel, resizes, closing
//   bmpcaptureex_commands.cpp  the command table and the transport, seek bar and capture commands
//   bmpcaptureex_strip.cpp     the strip's controls, choosing a slot, the selected frame's zoom, copy
//   bmpcaptureex_files.cpp     open, drops, history, save, the settings, embedded mode
//   bmpcaptureex_programs.cpp  the program list

#include "capture/framecapture.h"
#include "shellint/myfiledialogs.h"

#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class TMyIniFile;
class TMyTrackBar;

namespace capturewin {
class TMyPictureView;
}

class TApp_TOOLBmpCaptureEx : public QMainWindow {
    Q_OBJECT
public:
    // Settings are read from the program's settings file unless Shift and Ctrl are held now
    // (then Action_ProgramDel stays disabled). Tests pass a fake engine; null makes the GStreamer one.
    explicit TApp_TOOLBmpCaptureEx(std::unique_ptr<capture::ICaptureEngine> engine = {}, QWidget *parent = nullptr);
    // Writes the settings unless Shift and Ctrl are held now.
    ~TApp_TOOLBmpCaptureEx() override;

    // Made by the player window: Help menu hidden, mute on, "閉じる(&C)", no F1.
    void SetEmbedded();
    bool Embedded() const { return m_embedded; }
    // Opens the file and captures at once from the frame at position.
    void OpenAndCapture(const QString &path, double position);
    bool OpenCaptureMedia(const QString &path);

    void LoadSettings(TMyIniFile &ini);
    void SaveSettings(TMyIniFile &ini);

    // A command by name (nullptr when none); Execute runs its handler as program code does.
    QAction *Command(QStringView name) const;
    void Execute(QStringView name);

    capture::TMyFrameCapture *Capture() const { return m_capture; }

    // The strip: choose a slot (shade it, preview it, copy it), the slot chosen, the picture shown.
    void SelectSlot(int slot);
    int SelectedSlot() const { return m_selectedSlot; }
    int SlotCount() const { return m_capture->SlotCount(); }
    QImage SelectedPicture() const { return m_selected; }
    // The strip's slot count from the widths now (ResizeStrip of the capture).
    void ResizeStrip();
    // Zoom of the selected frame: one step in or out (wheel over the area), the mouse at `mouse`
    // in Grid_Bitmap's coordinates when it is inside.
    void ZoomStep(bool up, bool fine, QPoint mouse, bool mouseInside);
    QRect ImageRect() const;

    // The open history, newest first.
    QStringList OpenHistory() const;
    QStringList ProgramList() const { return m_programs; }

    // Saving: the picture is written as name (the dialog's answer through ImageSaveName).
    void SaveSelectedAs(const QString &chosenName, int filterIndex);

    // Components (objectName = member name).
    QToolBar *ToolBar_Main = nullptr;
    QWidget *Panel_VideoBase = nullptr;
    capturewin::TMyPictureView *Panel_Video = nullptr;
    QLabel *Label_Size = nullptr;
    QWidget *Panel_BitmapBase = nullptr;
    QWidget *Grid_Bitmap = nullptr;
    capturewin::TMyPictureView *Image_Bitmap = nullptr;
    QLabel *Label_Stretch = nullptr;
    QWidget *Panel_Frame = nullptr;
    QToolButton *Panel_FBack = nullptr;
    QToolButton *Panel_FNext = nullptr;
    QWidget *Panel_Bottom = nullptr;
    TMyTrackBar *TrackBar_Seek = nullptr;
    QWidget *Panel_Control = nullptr;
    QToolBar *ToolBar_Control = nullptr;
    QLabel *Label_Time = nullptr;
    QLabel *Label_Duration = nullptr;
    QStatusBar *StatusBar_Hint = nullptr;
    QMenu *Menu_OpenHistory = nullptr;
    QMenu *Menu_Help = nullptr;
    QMenu *Menu_Program = nullptr;
    QMenu *Menu_ProgramDel = nullptr;
    QMenu *Menu_Rate = nullptr;
    std::unique_ptr<TMyOpenFileDialog> Dialog_Open;
    std::unique_ptr<TMySaveFileDialog> Dialog_SaveAs;
    std::unique_ptr<TMyOpenFileDialog> Dialog_Program;
    QTimer *Timer_ResizeEnd = nullptr; // resize events have paused: the strip follows the width

    // The strip's controls of a slot ("Panel_%d", "Image_%d", "Label_%d").
    QWidget *SlotPanel(int slot) const;
    QLabel *SlotImage(int slot) const;
    QLabel *SlotLabel(int slot) const;

    static constexpr int kSlotWidth = 86;
    static constexpr int kSlotHeight = 78;
    static constexpr int kStripHeight = 79;
    static constexpr int kStripButtonWidth = 22;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Program starts and window look-ups (tests replace them).
    virtual bool RunProgramFile(const QString &path);

private:
    // bmpcaptureex.cpp
    void CreateControls();
    void CreateMenus();
    void ConnectCapture();
    void ArrangeLayout();
    void UpdateCaption();
    bool HandleKeyUp(int key, Qt::KeyboardModifiers modifiers);
    // bmpcaptureex_commands.cpp
    void CreateCommands();
    void AttachTransport();
    void AttachCapture();
    void SetMediaCommandsEnabled(bool on);
    void SetRunCommandsEnabled(bool on);
    void SeekCommand(double target, bool pauseFirst = false);
    void OnSeekBarReleased(const QPoint &pos, bool wasThumbHold);
    void ShowTime();
    void ApplyRate();
    // bmpcaptureex_strip.cpp
    void AddSlotControls(int slotCount);
    void ShowStripFromSlots();
    void ClearStrip();
    void MoveSlot(int delta);
    void SetSelectedPicture(const QImage &picture);
    void ZoomFit();
    void Zoom100(QPoint mouse, bool mouseInside);
    void UpdateZoomLabel();
    void CopySelected();
    int SlotOfControl(const QObject *control) const;
    // bmpcaptureex_files.cpp
    void OpenDialog();
    void SaveDialog();
    void AddOpenHistory(const QString &path);
    void RebuildHistoryMenu();
    void LoadDefaultSettings();
    void SaveDefaultSettings();
    // bmpcaptureex_programs.cpp
    void AttachPrograms();
    void AddProgram();
    void DeleteProgram(const QString &path);
    void RunProgram(const QString &path);
    void RebuildProgramMenus();

    capture::TMyFrameCapture *m_capture = nullptr;
    QHash<QString, QAction *> m_commands; // lower-case name -> action
    QHash<QString, std::function<void(QObject *)>> m_handlers;
    std::vector<QImage> m_strip;          // what each strip image shows
    QImage m_selected;                    // Image_Bitmap's picture
    int m_selectedSlot = -1;
    bool m_embedded = false;
    bool m_fit = true;
    bool m_settingsSkipped = false;
    QStringList m_history;
    QStringList m_programs;
    QPoint m_dragStart;
    QRect m_dragStartRect;
    bool m_draggingImage = false;
};
