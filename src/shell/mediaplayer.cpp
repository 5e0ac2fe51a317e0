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
#include "shell/fileresume.h"
#include "shell/opener.h"
#include "shell/playerbinding.h"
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

#include <QAction>
#include <QCloseEvent>
#include "shellint/fileoperations.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QSessionManager>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <array>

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
    CreatePlaylistPort();  // the playlist window itself comes once this window is shown
    CreateFileOperations();
    new TMyFileResume(this);  // sees each opening before the window's own handlers
    InstallPlayerEvents();
    CreateVideoOwner();    // the video's host window, the sub-player, wallpaper mode
    CreateMenus();
    CreateToolBars();
    HookControlBar();      // the tool bars into their panels, the frame buttons' auto-repeat
    Display->Create();     // the panels placed around the video, full screen, display changes
    SetApplicationExceptionHandler([this](const QString &message, bool fromPlayer) {
        ApplicationException(message, fromPlayer);
    });
    // Keys reach the window before its controls; logging out closes it like the user does.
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
    SetApplicationExceptionHandler({});
    Alive = 0;
    for (QTimer *timer : {Timer_SeekBar, Timer_Time, Transport->Timer_Frame, Timer_IsPlay})
        timer->stop();
    SetScreenSaverInhibited(false);
    VideoOwner->EndAtClose();
    // The player's events end here for every part of the window: what they would touch is going.
    TMyPlayerSignals::Of(plyMedia())->disconnect();
    // The tag work ends before the player and its list go.
    delete App_MEDIAPlaylist;
    App_MEDIAPlaylist = nullptr;
    delete PlayerBinding;
    PlayerBinding = nullptr;
}

namespace {

// The information panel: a caption and a value label per row, the values' pointers filled in.
void FillInfoPanel(QWidget *panel, const std::array<QLabel **, 5> &values)
{
    panel->setFixedHeight(81);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    struct InfoRow {
        const char16_t *caption;
        const char16_t *captionName;
        const char16_t *name;
    };
    static constexpr InfoRow kRows[] = {
        {u"ファイル名", u"lblFileName", u"Label_FileName"},
        {u"タイトル", u"lblTitle", u"Label_Title"},
        {u"アーティスト", u"lblArtist", u"Label_Artist"},
        {u"アルバム", u"lblAlbum", u"Label_Album"},
        {u"ファイル情報", u"lblFileInfo", u"Label_FileInfo"},
    };
    int row = 0;
    for (QLabel **target : values) {
        const InfoRow &r = kRows[row];
        auto *caption = new QLabel(QString::fromUtf16(r.caption), panel);
        caption->setObjectName(QString::fromUtf16(r.captionName));
        auto *value = new QLabel(panel);
        value->setObjectName(QString::fromUtf16(r.name));
        value->setTextFormat(Qt::PlainText);
        value->setMinimumWidth(1);
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        *target = value;
        ++row;
    }
    grid->setColumnStretch(1, 1);
}

} // namespace

void TApp_MEDIAPlayer::CreateControls()
{
    // The window's own background (0x100010) shows where no panel and no video covers it; the
    // panels keep the desktop's colours.
    QPalette plain = QApplication::palette();
    plain.setColor(QPalette::Window, plain.color(QPalette::Window));  // set, so not inherited
    QPalette dark = plain;
    dark.setColor(QPalette::Window, QColor::fromRgb(0x100010));
    auto panel = [&](const QString &name, QWidget *parent) {
        auto *w = new QWidget(parent);
        w->setObjectName(name);
        w->setPalette(plain);
        w->setAutoFillBackground(true);
        return w;
    };
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("pnlClient"));
    m_client->setPalette(dark);
    m_client->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(m_client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    pnlTop = panel(QStringLiteral("pnlTop"), m_client);
    auto *top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 1);
    top->setSpacing(0);
    column->addWidget(pnlTop);

    pnlInfo = panel(QStringLiteral("pnlInfo"), m_client);
    FillInfoPanel(pnlInfo, {&Label_FileName, &Label_Title, &Label_Artist, &Label_Album, &Label_FileInfo});
    column->addWidget(pnlInfo);

    auto *area = new TMyVideoArea(m_client);  // owns "plyMedia", behind the panels
    m_videoArea = area;
    column->addWidget(area, 1);

    pnlBottom = panel(QStringLiteral("pnlBottom"), m_client);
    auto *bottom = new QVBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    pnlSeek = panel(QStringLiteral("pnlSeek"), pnlBottom);
    auto *seekRow = new QHBoxLayout(pnlSeek);
    seekRow->setContentsMargins(2, 0, 2, 0);
    seekRow->setSpacing(2);
    barVolume = new TMyTrackBar(pnlSeek);
    SetupVolumeBar(*barVolume);
    barVolume->setFixedWidth(80);
    barBalance = new TMyTrackBar(pnlSeek);
    SetupBalanceBar(*barBalance);
    barBalance->setFixedWidth(80);
    Panel_Seek = panel(QStringLiteral("Panel_Seek"), pnlSeek);
    auto *seekFill = new QHBoxLayout(Panel_Seek);
    seekFill->setContentsMargins(0, 0, 0, 0);
    TrackBar_Seek = new TMyTrackBar(Panel_Seek);
    SetupSeekBar(*TrackBar_Seek, [](int seconds) { return SecondsText(seconds); });
    seekFill->addWidget(TrackBar_Seek);  // the seek bar fills its panel
    seekRow->addWidget(barVolume);
    seekRow->addWidget(barBalance);
    seekRow->addWidget(Panel_Seek, 1);
    bottom->addWidget(pnlSeek);
    auto *controlRow = new QHBoxLayout;
    controlRow->setContentsMargins(0, 0, 4, 0);
    controlRow->setSpacing(4);
    Label_VideoSize = new QLabel(pnlBottom);
    Label_VideoSize->setObjectName(QStringLiteral("Label_VideoSize"));
    Label_VideoSize->hide();
    lblTime = new QLabel(pnlBottom);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    lblTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    controlRow->addStretch(1);  // the control bar goes in front (HookControlBar)
    controlRow->addWidget(Label_VideoSize);
    controlRow->addWidget(lblTime);
    bottom->addLayout(controlRow);
    column->addWidget(pnlBottom);
    setCentralWidget(m_client);

    auto timer = [this](const QString &name, int interval) {
        auto *t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(interval);
        return t;
    };
    Timer_SeekBar = timer(QStringLiteral("Timer_SeekBar"), 300);
    Timer_Time = timer(QStringLiteral("Timer_Time"), 30);
    Timer_IsPlay = timer(QStringLiteral("Timer_IsPlay"), 500);
    Timer_IsPlay->setSingleShot(true);
    connect(Timer_SeekBar, &QTimer::timeout, this, [this] { Timer_SeekBarTimer(Timer_SeekBar); });
    connect(Timer_Time, &QTimer::timeout, this, &TApp_MEDIAPlayer::Timer_TimeTimer);
    connect(Timer_IsPlay, &QTimer::timeout, this, &TApp_MEDIAPlayer::Timer_IsPlayTimer);

    connect(TrackBar_Seek, &TMyTrackBar::LeftReleased, this, &TApp_MEDIAPlayer::SeekBarReleased);
    connect(barVolume, &QSlider::valueChanged, this, [this](int position) {
        if (!IsChecked(u"actPlay_Mute"))
            plyMedia()->SetVolume(position);
    });
    connect(barBalance, &QSlider::valueChanged, this, [this](int position) {
        if (!barBalance->Touched() && position != 0 && BalanceSnap(position) == 0) {
            barBalance->setValue(0);  // comes back here with 0
            return;
        }
        plyMedia()->SetBalance(position);
    });
    // Small menus of the controls (made with the other menus).
    auto menuOn = [this](QWidget *w, const QString &menu) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w, menu](const QPoint &pos) {
            if (QMenu *m = MenuNamed(menu))
                m->popup(w->mapToGlobal(pos));
        });
    };
    connect(TrackBar_Seek, &TMyTrackBar::ContextMenuRequested, this, [this](const QPoint &globalPos) {
        if (QMenu *m = MenuNamed(QStringLiteral("mnuPlay_Repeat")))
            m->popup(globalPos);
    });
    for (TMyTrackBar *bar : {barVolume, barBalance})
        connect(bar, &TMyTrackBar::ContextMenuRequested, this, [this](const QPoint &globalPos) {
            if (QMenu *m = MenuNamed(QStringLiteral("mnuVolume")))
                m->popup(globalPos);
        });
    menuOn(lblTime, QStringLiteral("mnuTime"));
    menuOn(Label_VideoSize, QStringLiteral("mnuZoom_UpDown"));
    menuOn(pnlTop, QStringLiteral("mnuCustomize_ToolBar"));
    menuOn(pnlBottom, QStringLiteral("mnuCustomize_ToolBar"));
    // Input over the video area and the information panel is the window's: the application's
    // event filter (installed at the end of the constructor) sees it first.
}

void TApp_MEDIAPlayer::HookControlBar()
{
    if (ToolBar_Main) {
        pnlTop->layout()->addWidget(ToolBar_Main);
        ToolBar_Main->setMovable(false);
        ToolBar_Main->show();
        pnlTop->setFixedHeight(ToolBar_Main->sizeHint().height() + 1);
    }
    if (ToolBar_Play) {
        auto *row = qobject_cast<QBoxLayout *>(pnlBottom->layout()->itemAt(1)->layout());
        row->insertWidget(0, ToolBar_Play);
        ToolBar_Play->setMovable(false);
        ToolBar_Play->show();
        // Holding the left button on a frame button repeats the step (the application's event
        // filter reads the mark).
        for (QAction *item : ToolBar_Play->actions()) {
            const QString name = item->objectName();
            if (name != QLatin1String("btnPlay_FrameBack") && name != QLatin1String("btnPlay_FrameNext"))
                continue;
            if (QWidget *button = ToolBar_Play->widgetForAction(item))
                button->setProperty("FrameDirection", name.endsWith(QLatin1String("Back")) ? -1 : 1);
        }
    }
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
    CreateVideoDisplay();
}

void TApp_MEDIAPlayer::CreateTransport()
{
    Transport = new TMyTransport(plyMedia(), TrackBar_Seek, this);
    connect(Transport, &TMyTransport::skipping, this, [this] { m_gestureActive = false; });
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
    OnZoomWheel = [this](int delta) { Execute(delta > 0 ? u"actZoom_Up" : u"actZoom_Down"); };
}

QAction *TApp_MEDIAPlayer::Command(QStringView name) const { return Commands->Action(name); }

bool TApp_MEDIAPlayer::IsChecked(QStringView name) const
{
    const QAction *action = Command(name);
    return action && action->isChecked();
}

bool TApp_MEDIAPlayer::Execute(QStringView name) { return Commands->Execute(name); }

void TApp_MEDIAPlayer::DisableUserInput() { Busy->Enter(); }

bool TApp_MEDIAPlayer::EnableUserInput() { return Busy->Leave(); }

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
    DisableUserInput();
    if (isMinimized() || isMaximized())
        showNormal();
    Display->LeaveFullScreenForClose();
    plyMedia()->SetVolume(0);
    hide();
    // The settings are saved and the media unloaded when the window is destroyed.
}
