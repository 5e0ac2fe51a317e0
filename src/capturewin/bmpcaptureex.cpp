// The capture window: creation, layout, keys and the wheel, resizes, closing.
#include "capturewin/bmpcaptureex.h"

#include "capture/capturerules.h"
#include "capture/capturetexts.h"
#include "capture/gstcaptureengine.h"
#include "capturewin/capturezoom.h"
#include "capturewin/pictureview.h"
#include "widgets/appinfo.h"
#include "widgets/heldmodifiers.h"
#include "widgets/mytrackbar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using capture::TMyFrameCapture;

namespace {

// How long resize events must pause before the strip follows the new width.
constexpr int kResizeEndMs = 250;

// Creates an empty label owned by parent, carrying the given object name.
QLabel *MakeLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

TApp_TOOLBmpCaptureEx::TApp_TOOLBmpCaptureEx(std::unique_ptr<capture::ICaptureEngine> engine, QWidget *parent)
    : QMainWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("App_TOOLBmpCaptureEx"));
    // A null engine falls back to the GStreamer engine.
    if (!engine)
        engine = std::make_unique<capture::TGstCaptureEngine>();
    m_capture = new TMyFrameCapture(std::move(engine), this);
    setWindowTitle(AppTitle());
    CreateControls();
    CreateCommands();
    CreateMenus();
    ConnectCapture();
    // A 504 by 366 client area plus the heights of the menu bar, the toolbar and the status bar,
    // so CreateControls must have run first.
    resize(504, 366 + menuBar()->sizeHint().height() + ToolBar_Main->sizeHint().height()
                     + StatusBar_Hint->sizeHint().height());
    // Room for both strip buttons, kMinSlotCount slots and 8 pixels.
    setMinimumWidth(kStripButtonWidth * 2 + capture::kMinSlotCount * kSlotWidth + 8);
    // Designed bounds: over the owner's window, until stored bounds say otherwise.
    if (parent)
        move(parent->geometry().center() - rect().center());
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Loaded after centring, so stored bounds override the designed ones.
    LoadDefaultSettings();
    ResizeStrip();
    m_capture->CloseMedia();
    setAcceptDrops(true);
    // Installed application-wide, so every event of any widget passes eventFilter, which then
    // checks that the widget belongs to this window.
    qApp->installEventFilter(this);
}

TApp_TOOLBmpCaptureEx::~TApp_TOOLBmpCaptureEx()
{
    // Removed first, so no event reaches the window while it is being destroyed.
    qApp->removeEventFilter(this);
    SaveDefaultSettings();
    m_capture->CloseMedia();
}

void TApp_TOOLBmpCaptureEx::CreateControls()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Panel_Client"));
    setCentralWidget(central);
    // The central widget's resize events drive ArrangeLayout, which places the top-level panels by
    // hand.
    central->installEventFilter(this);

    ToolBar_Main = new QToolBar(this);
    ToolBar_Main->setObjectName(QStringLiteral("ToolBar_Main"));
    ToolBar_Main->setMovable(false);
    addToolBar(Qt::TopToolBarArea, ToolBar_Main);

    Panel_VideoBase = new QWidget(central);
    Panel_VideoBase->setObjectName(QStringLiteral("Panel_VideoBase"));
    auto *videoLayout = new QVBoxLayout(Panel_VideoBase);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    Panel_Video = new capturewin::TMyPictureView(true, Panel_VideoBase);
    Panel_Video->setObjectName(QStringLiteral("Panel_Video"));
    Panel_Video->setToolTip(QStringLiteral("ダブルクリックで現在のフレームをキャプチャ"));
    Panel_Video->setStatusTip(QStringLiteral("ダブルクリックで現在のフレームをキャプチャ"));
    QPalette white = Panel_Video->palette();
    white.setColor(QPalette::Base, Qt::white);
    Panel_Video->setPalette(white);
    // The context menu lists the actions added to this widget.
    Panel_Video->setContextMenuPolicy(Qt::ActionsContextMenu);
    Panel_Video->installEventFilter(this);
    Label_Size = MakeLabel("Label_Size", Panel_VideoBase);
    videoLayout->addWidget(Panel_Video, 1);
    videoLayout->addWidget(Label_Size);

    Panel_BitmapBase = new QWidget(central);
    Panel_BitmapBase->setObjectName(QStringLiteral("Panel_BitmapBase"));
    auto *bitmapLayout = new QVBoxLayout(Panel_BitmapBase);
    bitmapLayout->setContentsMargins(0, 0, 0, 0);
    Grid_Bitmap = new QWidget(Panel_BitmapBase);
    Grid_Bitmap->setObjectName(QStringLiteral("Grid_Bitmap"));
    Grid_Bitmap->installEventFilter(this);
    Grid_Bitmap->setContextMenuPolicy(Qt::ActionsContextMenu);
    Image_Bitmap = new capturewin::TMyPictureView(false, Grid_Bitmap);
    Image_Bitmap->setObjectName(QStringLiteral("Image_Bitmap"));
    Image_Bitmap->setToolTip(QStringLiteral("ダブルクリックで実寸表示"));
    Image_Bitmap->setStatusTip(QStringLiteral("ダブルクリックで実寸表示"));
    // With NoContextMenu, Qt hands context-menu handling to the parent, so Grid_Bitmap's action
    // menu also opens over the image.
    Image_Bitmap->setContextMenuPolicy(Qt::NoContextMenu);
    Image_Bitmap->installEventFilter(this);
    Label_Stretch = MakeLabel("Label_Stretch", Panel_BitmapBase);
    bitmapLayout->addWidget(Grid_Bitmap, 1);
    bitmapLayout->addWidget(Label_Stretch);

    Panel_Frame = new QWidget(central);
    Panel_Frame->setObjectName(QStringLiteral("Panel_Frame"));
    Panel_Frame->setFixedHeight(kStripHeight);
    Panel_Frame->installEventFilter(this);
    Panel_FBack = new QToolButton(Panel_Frame);
    Panel_FBack->setObjectName(QStringLiteral("Panel_FBack"));
    Panel_FBack->setAutoRaise(true);
    Panel_FBack->setArrowType(Qt::LeftArrow);
    Panel_FNext = new QToolButton(Panel_Frame);
    Panel_FNext->setObjectName(QStringLiteral("Panel_FNext"));
    Panel_FNext->setAutoRaise(true);
    Panel_FNext->setArrowType(Qt::RightArrow);

    Panel_Bottom = new QWidget(central);
    Panel_Bottom->setObjectName(QStringLiteral("Panel_Bottom"));
    auto *bottomLayout = new QVBoxLayout(Panel_Bottom);
    bottomLayout->setContentsMargins(4, 0, 4, 0);
    bottomLayout->setSpacing(0);
    TrackBar_Seek = new TMyTrackBar(Panel_Bottom);
    TrackBar_Seek->setObjectName(QStringLiteral("TrackBar_Seek"));
    // The range is set to duration times 10, so one unit is a tenth of a second and 300 puts a
    // tick every 30 seconds.
    TrackBar_Seek->setTickInterval(300);
    TrackBar_Seek->setTickPosition(QSlider::TicksBelow);
    TrackBar_Seek->setEnabled(false);
    Panel_Control = new QWidget(Panel_Bottom);
    Panel_Control->setObjectName(QStringLiteral("Panel_Control"));
    auto *controlLayout = new QHBoxLayout(Panel_Control);
    controlLayout->setContentsMargins(0, 0, 0, 0);
    ToolBar_Control = new QToolBar(Panel_Control);
    ToolBar_Control->setObjectName(QStringLiteral("ToolBar_Control"));
    ToolBar_Control->setIconSize(QSize(16, 16));
    Label_Time = MakeLabel("Label_Time", Panel_Control);
    Label_Duration = MakeLabel("Label_Duration", Panel_Control);
    controlLayout->addWidget(ToolBar_Control);
    controlLayout->addStretch(1);
    controlLayout->addWidget(Label_Time);
    controlLayout->addWidget(Label_Duration);
    bottomLayout->addWidget(TrackBar_Seek);
    bottomLayout->addWidget(Panel_Control);
    // Fixed at its size hint so that ArrangeLayout subtracts a stable height.
    Panel_Bottom->setFixedHeight(Panel_Bottom->sizeHint().height());

    StatusBar_Hint = new QStatusBar(this);
    StatusBar_Hint->setObjectName(QStringLiteral("StatusBar_Hint"));
    setStatusBar(StatusBar_Hint);

    // Restarted by each resize event, so it fires kResizeEndMs after the last one and the strip is
    // rebuilt once per drag.
    Timer_ResizeEnd = new QTimer(this);
    Timer_ResizeEnd->setObjectName(QStringLiteral("Timer_ResizeEnd"));
    Timer_ResizeEnd->setSingleShot(true);
    Timer_ResizeEnd->setInterval(kResizeEndMs);
    connect(Timer_ResizeEnd, &QTimer::timeout, this, [this] { ResizeStrip(); });
}

// With this as the context object, a signal emitted on another thread is queued and each handler
// runs on the window's thread.
void TApp_TOOLBmpCaptureEx::ConnectCapture()
{
    TMyFrameCapture *c = m_capture;
    connect(c, &TMyFrameCapture::Message, this, [](const QString &text) { MsgBoxInfo(text); });
    connect(c, &TMyFrameCapture::MediaOpened, this, [this, c] {
        SetMediaCommandsEnabled(true);
        Command(u"Action_PlayRate_10")->setChecked(true); // a fresh open plays at 1.0
        Label_Size->setText(c->SizeText());
        // The range is in tenths of a second: 95.37 s gives 953, truncated by int.
        TrackBar_Seek->setRange(0, int(c->StreamDuration() * 10));
        TrackBar_Seek->setEnabled(true);
        Label_Duration->setText(capture::DurationLabelText(c->StreamDuration()));
        AddOpenHistory(c->MediaFile());
        UpdateCaption();
        ArrangeLayout();
    });
    connect(c, &TMyFrameCapture::MediaClosed, this, [this, c] {
        SetMediaCommandsEnabled(false);
        TrackBar_Seek->setValue(0);
        TrackBar_Seek->setEnabled(false);
        Label_Time->clear();
        Label_Duration->clear();
        Panel_Video->SetPicture(QImage());
        // A reopen (the grabber option switched) keeps the strip; a close empties every slot.
        bool stripEmpty = true;
        // Stops at the first filled slot; a negative time marks an empty slot.
        for (int i = 0; i < c->SlotCount() && stripEmpty; ++i)
            stripEmpty = c->SlotTime(i) < 0;
        if (stripEmpty) {
            ClearStrip();
            Label_Size->clear();
        }
        UpdateCaption();
    });
    connect(c, &TMyFrameCapture::RunStarted, this, [this] { SetRunCommandsEnabled(false); });
    connect(c, &TMyFrameCapture::RunFinished, this, [this] {
        ShowStripFromSlots();
        SetRunCommandsEnabled(true);
        // Each run ends with the first slot selected.
        SelectSlot(0);
    });
    connect(c, &TMyFrameCapture::TimeChanged, this, [this] { ShowTime(); });
    connect(c, &TMyFrameCapture::PreviewChanged, this, [this, c] {
        QImage picture;
        // When no preview is available, the previous picture stays.
        if (c->PreviewFrame(&picture))
            Panel_Video->SetPicture(picture);
    });
    connect(c, &TMyFrameCapture::StripResized, this, [this](int count) { AddSlotControls(count); });
}

void TApp_TOOLBmpCaptureEx::ArrangeLayout()
{
    QWidget *client = centralWidget();
    // Example: a 600-pixel client gives W 576, so each panel is 288 wide; the video panel spans x
    // 8 to 295 and the bitmap panel starts at 295 + 1 + 8 = 304.
    const int W = client->width() - 24;
    const int H = client->height() - kStripHeight - Panel_Bottom->height() - 16;
    const int top = 8;
    // H is clamped at 0 because a short window can make it negative.
    Panel_VideoBase->setGeometry(8, top, W / 2, std::max(0, H));
    Panel_BitmapBase->setGeometry(Panel_VideoBase->geometry().right() + 1 + 8, top, W / 2, std::max(0, H));
    Panel_Frame->setGeometry(0, client->height() - Panel_Bottom->height() - kStripHeight, client->width(),
                             kStripHeight);
    Panel_Bottom->setGeometry(0, client->height() - Panel_Bottom->height(), client->width(), Panel_Bottom->height());
    Panel_FBack->setGeometry(0, 0, kStripButtonWidth, kStripHeight);
    Panel_FNext->setGeometry(Panel_Frame->width() - kStripButtonWidth, 0, kStripButtonWidth, kStripHeight);
    for (int i = 0; i < int(m_strip.size()); ++i) {
        if (QWidget *panel = SlotPanel(i))
            panel->setGeometry(kStripButtonWidth + i * kSlotWidth, 0, kSlotWidth, kSlotHeight);
    }
    // Raised so that slot panels reaching under the buttons do not cover them.
    Panel_FBack->raise();
    Panel_FNext->raise();
    // In fit mode the image is refitted to the new grid size.
    if (m_fit)
        ZoomFit();
}

void TApp_TOOLBmpCaptureEx::UpdateCaption()
{
    const QString idle = m_embedded ? QStringLiteral("%1 - %2").arg(AppTitle(), QStringLiteral("静止画キャプチャ")) : AppTitle();
    if (m_capture->IsOpen()) {
        const QString file = m_capture->MediaFile();
        // Shows only the part after the last slash.
        setWindowTitle(file.mid(file.lastIndexOf(QLatin1Char('/')) + 1));
    } else {
        setWindowTitle(idle);
    }
}

void TApp_TOOLBmpCaptureEx::ResizeStrip()
{
    // The strip holds as many whole slots as fit in the frame panel's content width once both
    // buttons are taken off.
    const int capacity = capture::StripCapacity(Panel_Frame->contentsRect().width(), kStripButtonWidth,
                                                kStripButtonWidth, kSlotWidth);
    m_capture->ResizeStrip(capacity);
}

void TApp_TOOLBmpCaptureEx::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Timer_ResizeEnd->start();
}

void TApp_TOOLBmpCaptureEx::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // Maximise and restore end at once: no pause to wait for. The layout is applied first.
        QTimer::singleShot(0, this, [this] {
            ArrangeLayout();
            Timer_ResizeEnd->stop();
            ResizeStrip();
        });
    }
}

void TApp_TOOLBmpCaptureEx::closeEvent(QCloseEvent *event)
{
    // The window is kept for the next use; only the media goes.
    m_capture->CloseMedia();
    event->accept();
}

// Runs the command bound to the key only if it is enabled, yet returns true for every listed key,
// so a disabled command still consumes its key.
bool TApp_TOOLBmpCaptureEx::HandleKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    static const struct {
        int key;
        const char16_t *command;
    } keys[] = {
        {Qt::Key_Space, u"Action_PlayPlayPause"}, {Qt::Key_PageUp, u"Action_PlaySkipBack"},
        {Qt::Key_PageDown, u"Action_PlaySkipNext"}, {Qt::Key_End, u"Action_PlayEnd"},
        {Qt::Key_Home, u"Action_PlayHome"},       {Qt::Key_Left, u"Action_FrameBack"},
        {Qt::Key_Right, u"Action_FrameNext"},
    };
    Q_UNUSED(modifiers);
    for (const auto &k : keys) {
        if (k.key != key)
            continue;
        if (QAction *a = Command(k.command); a && a->isEnabled())
            Execute(k.command);
        return true;
    }
    return false;
}

bool TApp_TOOLBmpCaptureEx::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // The filter is application-wide; this restricts handling to widgets inside this window.
    const bool ours = widget && widget->window() == this;
    switch (event->type()) {
    case QEvent::KeyRelease:
        if (ours) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Auto-repeat releases are ignored, so a held key acts once, but every release is
            // consumed.
            if (!key->isAutoRepeat())
                HandleKeyUp(key->key(), key->modifiers());
            return true;
        }
        break;
    case QEvent::KeyPress:
        // The keys that act on release do nothing else on the way down.
        if (ours) {
            const int k = static_cast<QKeyEvent *>(event)->key();
            // The same keys as HandleKeyUp's table; swallowing the press keeps focused widgets
            // from acting on them too.
            if (k == Qt::Key_Space || k == Qt::Key_PageUp || k == Qt::Key_PageDown || k == Qt::Key_End
                || k == Qt::Key_Home || k == Qt::Key_Left || k == Qt::Key_Right)
                return true;
        }
        break;
    case QEvent::Wheel:
        if (ours) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            // Only a wheel over the grid or the image zooms, around the cursor; any other wheel in
            // this window is swallowed.
            if ((watched == Grid_Bitmap || watched == Image_Bitmap) && wheel->angleDelta().y() != 0) {
                const QPoint mouse = Grid_Bitmap->mapFromGlobal(wheel->globalPosition().toPoint());
                ZoomStep(wheel->angleDelta().y() > 0, ShiftHeld(), mouse, Grid_Bitmap->rect().contains(mouse));
            }
            return true;
        }
        break;
    case QEvent::Resize:
        // Resize events are not consumed, so the watched widgets still handle them.
        if (watched == centralWidget())
            ArrangeLayout();
        else if (watched == Grid_Bitmap && m_fit)
            ZoomFit();
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == Panel_Video) {
            // Double-clicking the video captures from the current frame.
            m_capture->CaptureRange(capture::TCaptureRange::Now, ShiftHeld());
            return true;
        }
        if (watched == Image_Bitmap) {
            // Toggles between fit and actual size, centring actual size at the cursor.
            if (m_fit)
                Zoom100(Grid_Bitmap->mapFromGlobal(QCursor::pos()), true);
            else
                ZoomFit();
            return true;
        }
        // Only the slot's image reacts, and only when a picture has been captured.
        if (const int slot = SlotOfControl(watched); slot >= 0 && watched == SlotImage(slot)) {
            if (m_capture->HasPicture())
                m_capture->CaptureFromSlot(slot, ShiftHeld());
            return true;
        }
        break;
    case QEvent::ToolTip:
        // Tooltips are suppressed while hint popups are turned off.
        if (ours && !Command(u"Action_ShowHintPopup")->isChecked())
            return true;
        break;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // While the left button is down on the seek bar, frames do not move it.
        if (watched == TrackBar_Seek && mouse->button() == Qt::LeftButton)
            m_capture->SetSeekBarDragging(true);
        // Dragging starts only when an image is selected; the press point and the starting
        // geometry are kept for the moves.
        if (watched == Image_Bitmap && mouse->button() == Qt::LeftButton && !m_selected.isNull()) {
            m_draggingImage = true;
            m_dragStart = mouse->globalPosition().toPoint();
            m_dragStartRect = Image_Bitmap->geometry();
            return true;
        }
        if (const int slot = SlotOfControl(watched); slot >= 0 && mouse->button() == Qt::LeftButton) {
            SelectSlot(slot);
            // Returns false so the slot control still receives the press after being selected.
            return false;
        }
        break;
    }
    case QEvent::MouseMove:
        if (watched == Image_Bitmap && m_draggingImage) {
            // Measured in global coordinates, which stay fixed while the image moves under the
            // cursor.
            const QPoint delta = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_dragStart;
            Image_Bitmap->move(m_dragStartRect.topLeft() + delta);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched == Image_Bitmap && m_draggingImage) {
            m_draggingImage = false;
            // The dropped position is snapped against the grid size.
            Image_Bitmap->setGeometry(capturewin::SnapImage(Image_Bitmap->geometry(), Grid_Bitmap->size()));
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}
