#include "shell/mediaplayer.h"

#include "custom/actionbuilder.h"
#include "custom/commandcatalogue.h"
#include "custom/myinifile.h"
#include "engine/dsplayer.h"
#include "engine/playersignals.h"
#include "engine/timetexts.h"
#include "platform/appstate.h"
#include "platform/process.h"
#include "platform/screensaver.h"
#include "playlist/mediaplaylist.h"
#include "shell/aftershown.h"
#include "shell/appguard.h"
#include "shell/capturehost.h"
#include "shell/fileresume.h"
#include "shell/infopanel.h"
#include "shell/inputrouter.h"
#include "shell/opener.h"
#include "shell/playerbinding.h"
#include "shell/playlisthost.h"
#include "shell/startup.h"
#include "shell/transport.h"
#include "shell/videoarea.h"
#include "shell/videodisplay.h"
#include "shell/videoowner.h"
#include "shellint/myfiledialogs.h"
#include "widgets/appinfo.h"
#include "widgets/busycount.h"
#include "widgets/mymessagepanel.h"
#include "widgets/mytrackbar.h"
#include "widgets/paneltexts.h"
#include "widgets/timelabel.h"

#include <QAction>
#include <QCloseEvent>
#include "shellint/fileoperations.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSessionManager>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>


namespace {

// The desktop's colours, set so the panels do not inherit the dark background around the video.
QPalette PanelPalette()
{
    QPalette plain = QApplication::palette();
    plain.setColor(QPalette::Window, plain.color(QPalette::Window));  // set, so not inherited
    return plain;
}

QWidget *NewPanel(const QString &name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    w->setPalette(PanelPalette());
    w->setAutoFillBackground(true);
    return w;
}

QTimer *NewTimer(QObject *owner, const QString &name, int interval)
{
    auto *t = new QTimer(owner);
    t->setObjectName(name);
    t->setInterval(interval);
    return t;
}

// The bottom panel: the volume, balance and seek bars in pnlSeek, and under them the row where
// the control bar goes in front (HookControlBar) of the video size and the time.
void CreateBottomPanel(TApp_MEDIAPlayer &w, QWidget *client)
{
    w.pnlBottom = NewPanel(QStringLiteral("pnlBottom"), client);
    auto *bottom = new QVBoxLayout(w.pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    w.pnlSeek = NewPanel(QStringLiteral("pnlSeek"), w.pnlBottom);
    auto *seekRow = new QHBoxLayout(w.pnlSeek);
    seekRow->setContentsMargins(2, 0, 2, 0);
    seekRow->setSpacing(2);
    w.barVolume = new TMyTrackBar(w.pnlSeek);
    SetupVolumeBar(*w.barVolume);
    w.barVolume->setFixedWidth(80);
    w.barBalance = new TMyTrackBar(w.pnlSeek);
    SetupBalanceBar(*w.barBalance);
    w.barBalance->setFixedWidth(80);
    w.Panel_Seek = NewPanel(QStringLiteral("Panel_Seek"), w.pnlSeek);
    auto *seekFill = new QHBoxLayout(w.Panel_Seek);
    seekFill->setContentsMargins(0, 0, 0, 0);
    w.TrackBar_Seek = new TMyTrackBar(w.Panel_Seek);
    SetupSeekBar(*w.TrackBar_Seek, [](int seconds) { return SecondsText(seconds); });
    seekFill->addWidget(w.TrackBar_Seek);  // the seek bar fills its panel
    seekRow->addWidget(w.barVolume);
    seekRow->addWidget(w.barBalance);
    seekRow->addWidget(w.Panel_Seek, 1);
    bottom->addWidget(w.pnlSeek);
    auto *controlRow = new QHBoxLayout;
    controlRow->setContentsMargins(0, 0, 4, 0);
    controlRow->setSpacing(4);
    w.Label_VideoSize = new QLabel(w.pnlBottom);
    w.Label_VideoSize->setObjectName(QStringLiteral("Label_VideoSize"));
    w.Label_VideoSize->hide();
    w.lblTime = new TMyTimeLabel(w.pnlBottom);
    w.lblTime->setObjectName(QStringLiteral("lblTime"));
    w.lblTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    controlRow->addStretch(1);
    controlRow->addWidget(w.Label_VideoSize);
    controlRow->addWidget(w.lblTime);
    bottom->addLayout(controlRow);
}

// The volume and balance bars act on the player; the balance snaps to the middle when the
// wheel or a key passes it.
void ConnectSoundBars(TApp_MEDIAPlayer &w)
{
    TMyTrackBar *balance = w.barBalance;
    QObject::connect(w.barVolume, &QSlider::valueChanged, &w, [&w](int position) {
        if (!w.IsChecked(u"actPlay_Mute"))
            w.plyMedia()->SetVolume(position);
    });
    QObject::connect(balance, &QSlider::valueChanged, &w, [&w, balance](int position) {
        if (!balance->Touched() && position != 0 && BalanceSnap(position) == 0) {
            balance->setValue(0);  // comes back here with 0
            return;
        }
        w.plyMedia()->SetBalance(position);
    });
}

// The small menus of the controls (made with the other menus), looked up when they open.
void ConnectControlMenus(TApp_MEDIAPlayer &w)
{
    const auto popupAt = [&w](const char16_t *menu, const QPoint &globalPos) {
        if (QMenu *m = w.MenuNamed(QString::fromUtf16(menu)))
            m->popup(globalPos);
    };
    QObject::connect(w.TrackBar_Seek, &TMyTrackBar::ContextMenuRequested, &w,
                     [popupAt](const QPoint &globalPos) { popupAt(u"mnuPlay_Repeat", globalPos); });
    for (TMyTrackBar *bar : {w.barVolume, w.barBalance})
        QObject::connect(bar, &TMyTrackBar::ContextMenuRequested, &w,
                         [popupAt](const QPoint &globalPos) { popupAt(u"mnuVolume", globalPos); });
    const struct {
        QWidget *widget;
        const char16_t *menu;
    } owners[] = {{w.lblTime, u"mnuTime"},
                  {w.Label_VideoSize, u"mnuZoom_UpDown"},
                  {w.pnlTop, u"mnuCustomize_ToolBar"},
                  {w.pnlBottom, u"mnuCustomize_ToolBar"}};
    for (const auto &o : owners) {
        QWidget *widget = o.widget;
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        const auto popup = [popupAt, widget, menu = o.menu](const QPoint &pos) { popupAt(menu, widget->mapToGlobal(pos)); };
        QObject::connect(widget, &QWidget::customContextMenuRequested, &w, popup);
    }
}

// The tool bars into their panels, the frame buttons' auto-repeat.
void HookControlBar(TApp_MEDIAPlayer &w)
{
    if (w.ToolBar_Main) {
        w.pnlTop->layout()->addWidget(w.ToolBar_Main);
        w.ToolBar_Main->setMovable(false);
        w.ToolBar_Main->show();
        w.pnlTop->setFixedHeight(w.ToolBar_Main->sizeHint().height() + 1);
    }
    if (w.ToolBar_Play) {
        auto *row = qobject_cast<QBoxLayout *>(w.pnlBottom->layout()->itemAt(1)->layout());
        row->insertWidget(0, w.ToolBar_Play);
        w.ToolBar_Play->setMovable(false);
        w.ToolBar_Play->show();
        // Holding the left button on a frame button repeats the step (the application's event
        // filter reads the mark).
        for (QAction *item : w.ToolBar_Play->actions()) {
            const QString name = item->objectName();
            if (name != QLatin1String("btnPlay_FrameBack") && name != QLatin1String("btnPlay_FrameNext"))
                continue;
            if (QWidget *button = w.ToolBar_Play->widgetForAction(item))
                button->setProperty("FrameDirection", name.endsWith(QLatin1String("Back")) ? -1 : 1);
        }
    }
}

} // namespace

TApp_MEDIAPlayer::TApp_MEDIAPlayer(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("App_MEDIAPlayer"));
    setWindowTitle(AppTitle());
    resize(640, 400);
    Busy = new TMyBusyCount(this);
    MyMessagePanel1 = new TMyMessagePanel(this, QStringLiteral("TApp_MEDIAPlayer"));
    MyMessagePanel1->OnTextChange = [this](TMyMessagePanel *sender, const QString &text) {
        MyMessagePanel1TextChange(sender, text);
    };
    CreateControls();  // the panels around the video area "plyMedia", the bars, the timers
    CreateTransport();
    PlayerBinding = new TMyPlayerBinding(this, m_videoArea);
    CreateCommands();
    CreateOpener();        // extension lists, dialogs, histories
    CreatePlaylistHost();  // the playlist window itself comes once this window is shown
    CreateCustomiseWindow();
    CreateFileOperations();
    new TMyFileResume(this);  // sees each opening before the window's own handlers
    InstallPlayerEvents();
    CreateVideoOwner();    // the video's host window, the sub-player, wallpaper mode
    CreateMenus();
    CreateToolBars();
    HookControlBar(*this);  // the tool bars into their panels, the frame buttons' auto-repeat
    RegisterCustomisation();  // menus and tool bars, as defined, before the settings
    Display->Create();     // the panels placed around the video, full screen, display changes
    SetApplicationExceptionHandler([this](const QString &message, bool fromPlayer) {
        ApplicationException(message, fromPlayer);
    });
    // Keys reach the window before its controls; logging out closes it like the user does.
    CreateInputRouter();
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { close(); });
    // The playlist window, the sub-player process and the sleep watch come once the window is
    // on the screen.
    RunWhenShown(this, [this] { PlaylistWindow(); });
    RunWhenShown(this, [this] {
        if (!platform::IsPanel(VideoOwner->SubPlayerPanel))
            VideoOwner->StartSubPlayer();
        if (!m_sleepWatcher) {
            m_sleepWatcher = new platform::SleepWatcher(AppTitle(), QString(), this);
            m_sleepWatcher->OnPrepareForSleep = [this](bool starting) {
                if (starting)
                    SystemSuspend();
            };
        }
    });
    Alive = 1;
}

TApp_MEDIAPlayer::~TApp_MEDIAPlayer()
{
    qApp->removeEventFilter(this);
    Input->Stop();
    SetApplicationExceptionHandler({});
    Alive = 0;
    for (QTimer *timer : {Timer_SeekBar, Timer_Time, Transport->Timer_Frame, Timer_IsPlay})
        timer->stop();
    SetScreenSaverInhibited(false);
    VideoOwner->EndAtClose();
    // The player's events end here for every part of the window: what they would touch is going.
    TMyPlayerSignals::Of(plyMedia())->disconnect();
    // The tag work ends before the player and its list go.
    PlaylistHost->DeleteWindow();
    delete PlayerBinding;
    PlayerBinding = nullptr;
}

void TApp_MEDIAPlayer::CreateControls()
{
    // The window's own background (0x100010) shows where no panel and no video covers it; the
    // panels keep the desktop's colours.
    QPalette dark = PanelPalette();
    dark.setColor(QPalette::Window, QColor::fromRgb(0x100010));
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("pnlClient"));
    m_client->setPalette(dark);
    m_client->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(m_client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    pnlTop = NewPanel(QStringLiteral("pnlTop"), m_client);
    auto *top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 1);
    top->setSpacing(0);
    column->addWidget(pnlTop);

    pnlInfo = new TMyInfoPanel(m_client);
    pnlInfo->setPalette(PanelPalette());
    pnlInfo->setAutoFillBackground(true);
    column->addWidget(pnlInfo);

    m_videoArea = new TMyVideoArea(m_client);  // owns "plyMedia", behind the panels
    column->addWidget(m_videoArea, 1);

    CreateBottomPanel(*this, m_client);
    column->addWidget(pnlBottom);
    setCentralWidget(m_client);

    Timer_SeekBar = NewTimer(this, QStringLiteral("Timer_SeekBar"), 300);
    Timer_Time = NewTimer(this, QStringLiteral("Timer_Time"), 30);
    Timer_IsPlay = NewTimer(this, QStringLiteral("Timer_IsPlay"), 500);
    Timer_IsPlay->setSingleShot(true);
    connect(Timer_SeekBar, &QTimer::timeout, this, [this] { Timer_SeekBarTimer(Timer_SeekBar); });
    connect(Timer_Time, &QTimer::timeout, this, &TApp_MEDIAPlayer::Timer_TimeTimer);
    connect(Timer_IsPlay, &QTimer::timeout, this, &TApp_MEDIAPlayer::Timer_IsPlayTimer);

    ConnectSoundBars(*this);
    ConnectControlMenus(*this);
    // Input over the video area and the information panel is the window's: the application's
    // event filter (installed at the end of the constructor) sees it first.
}

QMenu *TApp_MEDIAPlayer::MenuNamed(const QString &name) const { return findChild<QMenu *>(name); }

TMyDSPlayer *TApp_MEDIAPlayer::plyMedia() const { return m_videoArea->Player(); }

void TApp_MEDIAPlayer::CreateCommands()
{
    Commands = new TMyActionBuilder(this);
    // The window holds every action, so their shortcuts act wherever the focus is inside it.
    addActions(Commands->AddList(TMyCommandList::ActionList_Main));
    addActions(Commands->AddList(TMyCommandList::ActionList_Exclude));
    Commands->Attach(u"Action_FileExit", [this](QObject *) { close(); });
    Commands->Attach(u"actList_ReadTag", [this](QObject *) {
        PlayerBinding->SetReadTag(IsChecked(u"actList_ReadTag"));
    });
    PlayerBinding->SetReadTag(IsChecked(u"actList_ReadTag"));
    // The check is the marker file: it follows the file at start, and a marker that cannot be
    // written or deleted leaves the check as the file is.
    QAction *duplication = Command(u"actOpt_AllowDuplication");
    duplication->setChecked(DuplicationAllowed());
    Commands->Attach(u"actOpt_AllowDuplication", [duplication](QObject *) {
        if (!SetAllowDuplication(duplication->isChecked()))
            duplication->setChecked(DuplicationAllowed());
    });
    AttachTransportCommands();
    AttachCaptureCommand(*this);
    CreateVideoDisplay();
}

void TApp_MEDIAPlayer::CreateTransport()
{
    Transport = new TMyTransport(plyMedia(), TrackBar_Seek, this);
    connect(Transport, &TMyTransport::skipped, this, [this] { Timer_SeekBarTimer(Timer_SeekBar); });
    connect(Transport, &TMyTransport::stepped, this, [this] {
        Timer_SeekBarTimer(nullptr);
        Timer_TimeTimer();
    });
    connect(Transport, &TMyTransport::frameRepeat, this,
            [this](int direction) { Execute(direction < 0 ? u"actPlay_FrameBack" : u"actPlay_FrameNext"); });
}

void TApp_MEDIAPlayer::CreateVideoDisplay()
{
    TMyVideoDisplay::Parts parts;
    parts.window = this;
    parts.client = m_client;
    parts.top = pnlTop;
    parts.info = pnlInfo;
    parts.bottom = pnlBottom;
    parts.video = m_videoArea;
    parts.videoSize = Label_VideoSize;
    parts.player = plyMedia();
    parts.commands = Commands;
    parts.updateLock = &Transport->UpdateLock;
    parts.alive = [this] { return Alive != 0; };
    parts.refreshCommands = [this] { mnuPopupPopup(); };
    parts.saveResumePoint = [this] { Transport->SaveResumePoint(); };
    parts.savedIndex = [this] { return Transport->SavedIndex; };
    Display = new TMyVideoDisplay(std::move(parts), this);
    Display->AttachCommands();
}

QAction *TApp_MEDIAPlayer::Command(QStringView name) const { return Commands->Action(name); }

bool TApp_MEDIAPlayer::IsChecked(QStringView name) const
{
    const QAction *action = Command(name);
    return action && action->isChecked();
}

bool TApp_MEDIAPlayer::Execute(QStringView name) { return Commands->Execute(name); }

void TApp_MEDIAPlayer::closeEvent(QCloseEvent *event)
{
    if (Opener->Opening()) {
        // The search in progress ends first; the window goes once the opening has returned. A
        // file still waiting for its first frame is given up.
        if (plyMedia()->Opening())
            plyMedia()->Close();
        Opener->CloseAfterOpening();
        event->ignore();
        return;
    }
    CloseWindowSteps();
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}

void TApp_MEDIAPlayer::CloseWindowSteps()
{
    if (Alive == 0 && !isVisible())
        return;
    Alive = 0;
    for (QTimer *timer : {Timer_SeekBar, Timer_Time, Transport->Timer_Frame, Timer_IsPlay, Opener->Timer_GetFile})
        timer->stop();
    SetScreenSaverInhibited(false);
    // The video window goes with this window's own and takes the media with it: the entry and
    // second the list stands at are kept now for the settings written at the end (a point
    // already waiting for its file to reopen stays).
    if (Transport->SavedIndex < 0 && (plyMedia()->IsOpen() || plyMedia()->Opening())) {
        Transport->SavedIndex = plyMedia()->ItemIndex;
        Transport->SavedPosition = plyMedia()->IsOpen() ? plyMedia()->Position() : 0;
    }
    // A file still waiting for its first frame is given up: the program ends without waiting.
    if (plyMedia()->Opening())
        plyMedia()->Close();
    Busy->Enter();  // user input stays off for good
    if (isMinimized() || isMaximized())
        showNormal();
    Display->LeaveFullScreenForClose();
    plyMedia()->SetVolume(0);
    hide();
    // The settings are saved and the media unloaded when the window is destroyed.
}
