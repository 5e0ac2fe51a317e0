/*
 * Lays out the player window's client area: the top, info and bottom panels and the video area. It
 * sets the window's height limits and runs the window and video zooms, the aspect presets, full
 * screen and max zoom with sliding panels, renderer switches and display changes. AttachCommands
 * binds the handlers to commands found by object name. Create builds the slide animations and
 * timers that later calls look up, so it must run before them. actDisp_ToolBarExecute decides
 * which panels show and asks for a height; ApplyHeightConstraints sets the limits and, when
 * FitFlag allows, the geometry; FormResize then places the widgets. FullScreenTag, nonzero while
 * in either screen mode, is shared by the layout, the slides and the control timer.
 */
#include "shell/videodisplay.h"

#include "custom/actionbuilder.h"
#include "engine/dsplayer.h"
#include "platform/uihooks.h"
#include "shell/videoarea.h"
#include "shell/videozoom.h"
#include "widgets/heldmodifiers.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace {

constexpr QStringView kFullScreen = u"actZoom_FullScreen";
constexpr QStringView kMaxZoom = u"actZoom_MaxZoom";

// These commands share one handler, which tells them apart by the sender's name in ZoomKindOf.
constexpr QStringView kZoomCommands[] = {u"actZoom_50", u"actZoom_100", u"actZoom_200",
                                         u"actZoom_Up", u"actZoom_Down", u"actZoom_Fit"};
// These share one handler, which gets the ratio from the sender's name through AspectPresetRatio.
constexpr QStringView kPresetCommands[] = {u"actZoom_AspectStandard", u"actZoom_AspectHiVision",
                                           u"actZoom_AspectEVista", u"actZoom_AspectAVista",
                                           u"actZoom_AspectWideScope"};

// A renderer command's number is its renderer mode.
static_assert(vmVideoRenderer == 1 && vmOverlayMixer == 2 && vmVMR7 == 3 && vmVMR9 == 4 && vmEVR == 5);

// Names are compared without case. No sender means a fit. "Open original size" counts as original
// size only while it is checked; unchecked, and for any other name, the result is Other.
TMyZoomKind ZoomKindOf(const QObject *sender)
{
    if (!sender)
        return TMyZoomKind::Fit;
    const QString name = sender->objectName();
    struct Kind {
        QStringView name;
        TMyZoomKind kind;
    };
    static const Kind kinds[] = {
        {u"actZoom_Up", TMyZoomKind::Up},          {u"actZoom_Down", TMyZoomKind::Down},
        {u"actZoom_50", TMyZoomKind::Half},        {u"actZoom_100", TMyZoomKind::Original},
        {u"actZoom_200", TMyZoomKind::Double},     {u"actZoom_Fit", TMyZoomKind::Fit},
    };
    for (const Kind &k : kinds) {
        if (name.compare(k.name, Qt::CaseInsensitive) == 0)
            return k.kind;
    }
    if (name.compare(u"actOpt_OpenOriginalSize", Qt::CaseInsensitive) == 0) {
        const auto *action = qobject_cast<const QAction *>(sender);
        if (action && action->isChecked())
            return TMyZoomKind::Original;
    }
    return TMyZoomKind::Other;
}

int PrimaryWorkWidth()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    // 0 when there is no primary screen.
    return primary ? primary->availableGeometry().width() : 0;
}

QScreen *ScreenAtOrPrimary(const QPoint &point)
{
    QScreen *screen = QGuiApplication::screenAt(point);
    // screenAt gives null for a point outside every screen, such as a window dragged off, so the
    // primary is used instead.
    return screen ? screen : QGuiApplication::primaryScreen();
}

// The menu bar's height: the part of the window above the client area.
int MenuBarHeight(const QMainWindow *window)
{
    const QMenuBar *bar = window->menuBar();
    // A hidden menu bar, as in full screen, adds no height.
    return bar && !bar->isHidden() ? bar->sizeHint().height() : 0;
}

// A panel that is shown and not on its way out.
bool PanelShown(const QWidget *panel) { return !panel->isHidden() && !panel->property("tavioSlideOut").toBool(); }

} // namespace

TMyVideoDisplay::TMyVideoDisplay(Parts parts, QObject *parent)
    : QObject(parent), m(std::move(parts)), m_window(m.window), m_client(m.client), pnlTop(m.top), pnlInfo(m.info),
      pnlBottom(m.bottom), Label_VideoSize(m.videoSize)
{
}

QAction *TMyVideoDisplay::Command(QStringView name) const { return m.commands->Action(name); }

bool TMyVideoDisplay::IsChecked(QStringView name) const
{
    const QAction *action = Command(name);
    // A command not found counts as unchecked.
    return action && action->isChecked();
}

void TMyVideoDisplay::AttachCommands()
{
    // Program code runs a command with no sender; these act as the command itself then (a
    // command word "50%" zooms to half), while the handler called with none fits.
    auto own = [this](QStringView name, void (TMyVideoDisplay::*handler)(QObject *)) {
        const QString n = name.toString();
        // The name is kept as an owned string inside the handler so it can look the command up
        // when the call has no sender.
        m.commands->Attach(name, [this, n, handler](QObject *sender) { (this->*handler)(sender ? sender : Command(n)); });
    };
    for (QStringView name : kZoomCommands)
        own(name, &TMyVideoDisplay::actZoom_UpExecute);
    own(u"actOpt_OpenOriginalSize", &TMyVideoDisplay::actZoom_UpExecute);
    for (QStringView name : kPresetCommands)
        own(name, &TMyVideoDisplay::actZoom_AspectStandardExecute);
    for (QStringView name : kRendererCommands)
        own(name, &TMyVideoDisplay::Action_ZoomVideoRendererExecute);
    // Both screen modes share one handler, which reads both checks to decide whether to enter or
    // leave.
    m.commands->Attach(kFullScreen, [this](QObject *sender) { actZoom_FullScreenExecute(sender); });
    m.commands->Attach(kMaxZoom, [this](QObject *sender) { actZoom_FullScreenExecute(sender); });
    // The handler does nothing; ShowVideoOnOpen reads the check.
    m.commands->Attach(u"actOpt_OpenFit", [](QObject *) {});  // read when a media opens
    m.commands->Attach(u"actOpt_KeepAspect", [this](QObject *) {
        plyMedia()->SetKeepAspect(IsChecked(u"actOpt_KeepAspect"));
    });
    m.commands->Attach(u"actDisp_InfoPanel", [this](QObject *) { actDisp_ToolBarExecute(); });
    // The enhanced renderer is the newer systems' own; this build never offers it.
    Command(u"Action_ZoomEVR")->setEnabled(false);
    Command(u"Action_ZoomEVR")->setVisible(false);
}

void TMyVideoDisplay::Create()
{
    // The panels keep their own layouts; the client area places them (FormResize).
    delete m_client->layout();
    pnlBottom->setFixedHeight(pnlBottom->sizeHint().height());
    // Panels of their own on the screen, so that they show over the video window when they
    // slide in over it.
    for (QWidget *panel : {pnlTop, pnlInfo, pnlBottom})
        panel->setAttribute(Qt::WA_NativeWindow);
    for (QWidget *panel : {pnlTop, pnlBottom}) {
        // The animations are found later by these object names. Only the top and bottom panels
        // slide.
        auto *slide = new QPropertyAnimation(panel, "pos", this);
        slide->setObjectName(panel == pnlTop ? QStringLiteral("aniTop") : QStringLiteral("aniBottom"));
        // When a slide out ends, the panel hides and its flag clears; a slide in leaves it shown.
        connect(slide, &QPropertyAnimation::finished, this, [panel] {
            if (panel->property("tavioSlideOut").toBool()) {
                panel->setProperty("tavioSlideOut", false);
                panel->hide();
            }
        });
    }
    m_client->setMouseTracking(true);
    VideoControl()->setMouseTracking(true);
    // Kept below the panels so a panel sliding in covers the video.
    VideoControl()->lower();
    VideoControl()->setMinimumSize(0, 0);  // the zoom's limits are the video's own
    m_window->setMinimumWidth(240);

    Timer_Control = new QTimer(this);
    Timer_Control->setObjectName(QStringLiteral("Timer_Control"));
    // Runs while panels are out in full screen, checking whether the cursor has left them.
    Timer_Control->setInterval(100);
    connect(Timer_Control, &QTimer::timeout, this, &TMyVideoDisplay::Timer_ControlTimer);

    // Display changes come as bursts of screen signals; one look after they settle.
    auto *settle = new QTimer(this);
    settle->setObjectName(QStringLiteral("tmrDisplayChange"));
    settle->setSingleShot(true);
    // Each signal restarts the 300 ms single shot, so a burst of changes gives one DisplayChange
    // 300 ms after the last.
    settle->setInterval(300);
    connect(settle, &QTimer::timeout, this, [this] {
        QList<QRect> monitors;
        for (const QScreen *screen : QGuiApplication::screens())
            monitors << screen->geometry();
        const QScreen *primary = QGuiApplication::primaryScreen();
        // With no screens or no primary, nothing is moved.
        if (primary && !monitors.isEmpty())
            DisplayChange(monitors, primary->geometry());
    });
    auto watch = [this, settle](QScreen *screen) {
        connect(screen, &QScreen::geometryChanged, settle, qOverload<>(&QTimer::start));
    };
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    // Added screens are watched as well, and their arrival counts as a change.
    connect(qApp, &QGuiApplication::screenAdded, this, [settle, watch](QScreen *screen) {
        watch(screen);
        settle->start();
    });
    connect(qApp, &QGuiApplication::screenRemoved, settle, qOverload<>(&QTimer::start));
    connect(qApp, &QGuiApplication::primaryScreenChanged, settle, qOverload<>(&QTimer::start));

    // Where a new window appears: by the monitor the mouse is on (the settings may move it).
    if (const QScreen *screen = ScreenAtOrPrimary(QCursor::pos()))
        m_window->setGeometry(QRect(screen->geometry().topLeft() + QPoint(75, 75), QSize(640, 480)));
    actDisp_ToolBarExecute();
}

void TMyVideoDisplay::actDisp_ToolBarExecute()
{
    TMyDSPlayer *p = plyMedia();
    const bool video = p->HasVideo();
    const bool screenMode = video && (IsChecked(kFullScreen) || IsChecked(kMaxZoom));
    // Limits from an earlier layout are lifted so they cannot clamp the new height before it is
    // worked out.
    m_window->setMinimumHeight(0);
    m_window->setMaximumHeight(QWIDGETSIZE_MAX);
    int height = 0;
    // Slides in progress stop, and the slide-out flags clear, so panel visibility is set outright
    // here.
    for (const char *animation : {"aniTop", "aniBottom"}) {
        if (auto *slide = findChild<QPropertyAnimation *>(QLatin1String(animation)))
            slide->stop();
    }
    pnlTop->setProperty("tavioSlideOut", false);
    pnlBottom->setProperty("tavioSlideOut", false);
    pnlBottom->setVisible(!screenMode);
    if (!screenMode)
        height += pnlBottom->height();
    // In screen mode the info panel is hidden. Outside it, the panel is hidden only when unchecked
    // while a video with entries is loaded; without video or entries it always shows.
    const bool info = !screenMode && !(!IsChecked(u"actDisp_InfoPanel") && p->EntryCount() > 0 && video);
    pnlInfo->setVisible(info);
    if (info)
        height += pnlInfo->height();
    // The height of the video at the client's width.
    if (video && !screenMode && p->EntryCount() > 0)
        height += VideoHeightForWidth(QSize(p->VideoWidth(), p->VideoHeight()), m_client->width());
    const auto *mainBar = m_window->findChild<QToolBar *>(QStringLiteral("ToolBar_Main"));
    const int bar = mainBar ? mainBar->sizeHint().height() : 0;
    // One pixel taller than the main toolbar, except when the info panel shows without video.
    pnlTop->setFixedHeight(info && !video ? bar : bar + 1);
    pnlTop->setVisible(!screenMode);
    if (!screenMode) {
        height += pnlTop->height();
        // The requested height is the sum of the panels, the video and the menu bar. Whether the
        // window takes it is up to FitFlag.
        ApplyHeightConstraints(QRect(m_window->geometry().topLeft(), QSize(m_window->width(), height + MenuBarHeight(m_window))));
    }
    FormResize();
    // Panels of their own shown again are painted whole, not only where their labels changed.
    for (QWidget *panel : {pnlTop, pnlInfo, pnlBottom}) {
        if (!panel->isHidden())
            panel->update();
    }
}

void TMyVideoDisplay::ApplyHeightConstraints(const QRect &requested)
{
    TMyDSPlayer *p = plyMedia();
    const bool screenMode = IsChecked(kFullScreen) || IsChecked(kMaxZoom);
    const bool infoShown = !pnlInfo->isHidden();
    const int panels = pnlTop->height() + pnlBottom->height() + pnlInfo->height() + MenuBarHeight(m_window);
    // A limit without a maximum leaves the height unbounded.
    const TMyHeightLimits limits =
        WindowHeightLimits(p->HasVideo() && !screenMode && p->EntryCount() > 0, infoShown, panels);
    m_window->setMinimumHeight(limits.minimum);
    m_window->setMaximumHeight(limits.maximum.value_or(QWIDGETSIZE_MAX));
    // A cleared FitFlag lets the limits apply but skips the resize this once, and sets the flag so
    // the next call resizes.
    if (!FitFlag) {
        FitFlag = true;
        return;
    }
    // A maximised or full-screen window keeps its geometry.
    if (m_window->isMaximized() || m_window->isFullScreen())
        return;
    m_window->setGeometry(QRect(requested.topLeft(), QSize(std::max(requested.width(), m_window->minimumWidth()),
                                                 std::clamp(requested.height(), limits.minimum,
                                                            limits.maximum.value_or(QWIDGETSIZE_MAX)))));
}

void TMyVideoDisplay::FormResize()
{
    TMyDSPlayer *p = plyMedia();
    QWidget *area = VideoControl();
    const int cw = m_client->width(), ch = m_client->height();
    const bool video = p->HasVideo();
    // In full screen the panels overlay the video, so they take no room (t and b are 0).
    const bool sliding = FullScreenTag != 0;
    // In full screen the panels rest where they slide to; their animations place them meanwhile.
    auto placeAtRest = [&](QWidget *panel, int top) {
        const auto *slide = findChild<QPropertyAnimation *>(panel == pnlTop ? QStringLiteral("aniTop")
                                                                             : QStringLiteral("aniBottom"));
        // A panel in the middle of a slide is left where its animation puts it.
        if (!slide || slide->state() != QAbstractAnimation::Running)
            panel->setGeometry(0, top, cw, panel->height());
    };
    placeAtRest(pnlTop, 0);
    placeAtRest(pnlBottom, ch - pnlBottom->height());
    pnlInfo->resize(cw, pnlInfo->height());
    const int t = pnlTop->isHidden() || sliding ? 0 : pnlTop->height();
    const int b = pnlBottom->isHidden() || sliding ? 0 : pnlBottom->height();
    if (sliding && video) {
        // The client area is the whole monitor here (the window system may give it late, so the
        // video follows every resize): full screen fills it, max zoom covers it and is cut.
        const QSize native(p->VideoWidth(), p->VideoHeight());
        area->setGeometry(IsChecked(kMaxZoom) ? MaxZoomRect(native, m_client->rect()) : m_client->rect());
    } else if (!video || p->EntryCount() == 0 || IsChecked(kFullScreen) || IsChecked(kMaxZoom)) {
        pnlInfo->move(0, t);
    } else if (IsChecked(u"actDisp_InfoPanel")) {
        // The info panel goes under the video. With a 500-pixel client, top 30, bottom 40 and info
        // 60, the video is 370 high and the info panel sits at 400.
        const int h = std::max(0, ch - t - b - pnlInfo->height());
        area->setGeometry(0, t, cw, h);
        pnlInfo->move(0, h + t);
    } else {
        area->setGeometry(0, t, cw, std::max(0, ch - t - b));
    }
    if (video) {
        const int w = area->width(), h = area->height();
        // For a 640x360 area this shows "640x360 1.78:1"; a height of 0 gives a ratio of 0.00.
        Label_VideoSize->setText(QString::asprintf("%dx%d %.2f:1", w, h, h > 0 ? double(w) / h : 0.0));
    }
}

void TMyVideoDisplay::actZoom_UpExecute(QObject *sender)
{
    // Ignored while another zoom or skip holds the lock, and in either screen mode.
    if (*m.updateLock || IsChecked(kFullScreen) || IsChecked(kMaxZoom))
        return;
    // Keys typed into the playlist window's find box are not zooms.
    if (const QWidget *focus = QApplication::focusWidget();
        focus && focus->objectName() == QLatin1String("edtToolFind_Find"))
        return;
    *m.updateLock = true;
    TMyDSPlayer *p = plyMedia();
    const TMyZoomKind kind = ZoomKindOf(sender);
    // Up gives +1, Down gives -1, and every other kind gives 0.
    const int direction = kind == TMyZoomKind::Up ? 1 : kind == TMyZoomKind::Down ? -1 : 0;
    const bool shift = ShiftHeld();
    const QSize native(p->VideoWidth(), p->VideoHeight());
    // With Ctrl held, the video area zooms inside a window that keeps its size.
    if (p->HasVideo() && CtrlHeld()) {
        // The video inside the window; the point under the cursor stays under it.
        QWidget *area = VideoControl();
        const QPoint local = m_client->mapFromGlobal(QCursor::pos());
        std::optional<QPoint> cursor;
        // The anchor is used only when the cursor is over the visible part of the video, and is
        // taken relative to the area; otherwise the zoom has no anchor.
        if ((m_client->rect() & area->geometry()).contains(local))
            cursor = local - area->pos();
        // When no rectangle comes back, the area is left as it is.
        if (const auto rect = VideoZoomRect(area->geometry(), direction, shift, PrimaryWorkWidth(), native, cursor))
            area->setGeometry(*rect);
    } else {
        // Hidden panels count as 0 in the window zoom.
        const int info = pnlInfo->isHidden() ? 0 : pnlInfo->height();
        const int top = pnlTop->isHidden() ? 0 : pnlTop->height();
        const int bottom = pnlBottom->isHidden() ? 0 : pnlBottom->height();
        TMyWindowZoom zoom;
        zoom.kind = kind;
        zoom.shift = shift;
        zoom.primaryWorkWidth = PrimaryWorkWidth();
        zoom.client = m_client->size();
        zoom.panels = top + bottom + info;
        zoom.video = p->HasVideo() && p->EntryCount() > 0;
        zoom.native = native;
        zoom.keepAspect = IsChecked(u"actOpt_KeepAspect");
        zoom.infoHeight = info;
        if (const auto area = WindowZoomArea(zoom)) {
            // The thickness of the window's frame and caption, taken off the work area below.
            const QSize frame = m_window->frameGeometry().size() - m_window->geometry().size();
            int w = area->width();
            // The info height counts only when there is a video to show.
            int h = area->height() + MenuBarHeight(m_window) + (zoom.video ? info : 0) + top + bottom;
            w = std::max(w, m_window->minimumWidth());
            h = std::max(h, m_window->minimumHeight());
            // No larger than the work area of the monitor under the mouse.
            const QRect work = ScreenAtOrPrimary(QCursor::pos())->availableGeometry();
            m_window->setMaximumWidth(std::max(m_window->minimumWidth(), work.width() - frame.width()));
            w = std::min(w, m_window->maximumWidth());
            h = std::min(h, std::max(m_window->minimumHeight(), work.height() - frame.height()));
            ApplyHeightConstraints(QRect(m_window->geometry().topLeft(), QSize(w, h)));
            FormResize();
        }
    }
    // Lets the resize be processed before the lock is released.
    platform::ProcessEvents();
    *m.updateLock = false;
}

void TMyVideoDisplay::actZoom_AspectStandardExecute(QObject *sender)
{
    // Without a sender the ratio is 0, and the preset does nothing.
    const double k = sender ? AspectPresetRatio(sender->objectName()) : 0;
    const auto videoHeight = AspectPresetVideoHeight(m_client->width(), k);
    if (k <= 0 || !videoHeight)
        return;
    // The window's width stays; its height becomes the video height plus the visible panels and
    // the menu bar.
    int client = *videoHeight;
    for (const QWidget *panel : {pnlTop, pnlBottom, pnlInfo}) {
        if (!panel->isHidden())
            client += panel->height();
    }
    m_window->resize(m_window->width(), client + MenuBarHeight(m_window));
    FormResize();
}

void TMyVideoDisplay::actZoom_FullScreenExecute(QObject *)
{
    TMyDSPlayer *p = plyMedia();
    // Entering needs a video, one of the two modes checked, a window that is not minimised,
    // m.alive() and an application that is not shutting down. Anything else leaves screen mode.
    const bool enter = p->HasVideo() && (IsChecked(kFullScreen) || IsChecked(kMaxZoom)) && !m_window->isMinimized() &&
                       m.alive() && !QCoreApplication::closingDown();
    if (enter) {
        Timer_Control->start();
        QScreen *monitor = ScreenAtOrPrimary(m_window->geometry().topLeft());
        // Bounds are saved only on the first entry, so switching between full screen and max zoom
        // restores the first ones. A maximised window saves its normal geometry.
        if (FullScreenTag == 0) {
            SavedBounds = m_window->isMaximized() || m_window->isFullScreen() ? m_window->normalGeometry() : m_window->geometry();
            // The caption and frame go with the window system's full-screen state; the menu
            // is hidden. The window's flags stay: changing them would re-create the native
            // windows the video is drawn into.
            m_window->menuBar()->hide();
        }
        FullScreenTag = 1;
        // Limits are lifted so the window can take the monitor's size.
        m_window->setMinimumSize(0, 0);
        m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (!m_window->isFullScreen())
            m_window->setGeometry(monitor->geometry());
        m_window->showFullScreen();
        m.refreshCommands();
        // In screen mode the panels are hidden, then slide in at once if the cursor is already at
        // an edge.
        actDisp_ToolBarExecute();
        PanelAutoHideCheck();
        return;
    }
    // The window is restored only when it was in a screen mode.
    if (FullScreenTag != 0) {
        m_window->showNormal();
        m_window->menuBar()->show();
        m_window->setGeometry(SavedBounds);
    }
    FullScreenTag = 0;
    // The panels take their room again before the fit counts them: a fit without them asked the
    // window system for a height that then raced the panels' own request and sometimes won.
    actDisp_ToolBarExecute();
    // With no sender this is a fit, counting the panels shown just above.
    actZoom_UpExecute(nullptr);
    FormResize();
    Timer_Control->stop();
    m.refreshCommands();
}

void TMyVideoDisplay::LeaveFullScreenForClose()
{
    // A no-op outside screen mode.
    if (FullScreenTag != 0)
        actZoom_FullScreenExecute(nullptr);  // the window is closing by now: this leaves
}

void TMyVideoDisplay::ToggleFullScreen()
{
    // Full screen turns off, max zoom turns off, and with neither checked full screen turns on.
    if (IsChecked(kFullScreen))
        Command(kFullScreen)->setChecked(false);
    else if (IsChecked(kMaxZoom))
        Command(kMaxZoom)->setChecked(false);
    else
        Command(kFullScreen)->setChecked(true);
    actZoom_FullScreenExecute(nullptr);
}

void TMyVideoDisplay::SlidePanel(QWidget *panel, bool in, int duration)
{
    auto *slide = findChild<QPropertyAnimation *>(panel == pnlTop ? QStringLiteral("aniTop") : QStringLiteral("aniBottom"));
    const int cw = m_client->width(), ch = m_client->height(), h = panel->height();
    const QPoint rest = panel == pnlTop ? QPoint(0, 0) : QPoint(0, ch - h);
    const QPoint away = panel == pnlTop ? QPoint(0, -h) : QPoint(0, ch);
    slide->stop();
    // The flag lets PanelShown treat a departing panel as hidden while it is still moving.
    panel->setProperty("tavioSlideOut", !in);
    // A hidden panel sliding in starts just off its edge.
    if (in && panel->isHidden())
        panel->setGeometry(QRect(away, QSize(cw, h)));
    panel->resize(cw, h);
    panel->show();
    panel->raise();
    slide->setDuration(duration);
    // Starting from where the panel is lets a reversed slide continue smoothly.
    slide->setStartValue(panel->pos());
    slide->setEndValue(in ? rest : away);
    slide->start();
}

void TMyVideoDisplay::PanelAutoHideCheck()
{
    if (FullScreenTag == 0 || !plyMedia()->HasVideo())
        return;
    const QPoint local = m_client->mapFromGlobal(QCursor::pos());
    const bool inside = m_client->rect().contains(local);
    // The edge strips are as tall as the panels: the top strip from the client's top, the bottom
    // strip up from its bottom.
    const bool inTop = inside && local.y() < pnlTop->height();
    const bool inBottom = inside && local.y() >= m_client->height() - pnlBottom->height();
    // A slide starts only when the panel's state differs from the cursor's. The top panel slides
    // in over 100 ms and out over 200 ms.
    if (inTop != PanelShown(pnlTop))
        SlidePanel(pnlTop, inTop, inTop ? 100 : 200);
    if (inBottom != PanelShown(pnlBottom))
        SlidePanel(pnlBottom, inBottom, 200);
    // The timer keeps watching, so the panel slides out once the cursor leaves.
    if (PanelShown(pnlTop) || PanelShown(pnlBottom))
        Timer_Control->start();
}

void TMyVideoDisplay::Timer_ControlTimer()
{
    const bool top = PanelShown(pnlTop), bottom = PanelShown(pnlBottom);
    // Nothing to watch outside screen mode or when no panel is out.
    if (FullScreenTag == 0 || (!top && !bottom)) {
        Timer_Control->stop();
        return;
    }
    const QPoint local = m_client->mapFromGlobal(QCursor::pos());
    const bool inside = m_client->rect().contains(local);
    // With the top panel out, only the top strip keeps the panels, even if the bottom panel is out
    // too.
    const bool inStrip = inside && (top ? local.y() < pnlTop->height()
                                        : local.y() >= m_client->height() - pnlBottom->height());
    if (inStrip)
        return;
    // Once the cursor leaves the strip, every panel that is out slides away.
    if (top)
        SlidePanel(pnlTop, false, 200);
    if (bottom)
        SlidePanel(pnlBottom, false, 200);
    Timer_Control->stop();
}

void TMyVideoDisplay::Action_ZoomVideoRendererExecute(QObject *sender)
{
    auto *action = qobject_cast<QAction *>(sender);
    if (!action)
        return;
    // 0 means the name is not a renderer; otherwise the number is the mode, as the static_assert
    // pins.
    const int number = RendererNumber(action->objectName());
    if (number == 0)
        return;
    action->setChecked(true);
    const auto mode = TMyVmMode(number);
    TMyDSPlayer *p = plyMedia();
    // Choosing the current renderer changes nothing.
    if (p->Renderer() == mode)
        return;
    p->SetRenderer(mode);
    // Without a video only the setting changes.
    if (!p->HasVideo())
        return;
    // The new renderer takes over at once: the entry reopens at the same second.
    m.saveResumePoint();
    p->Close();
    p->PlayIndex(m.savedIndex());
}

void TMyVideoDisplay::ShowVideoOnOpen()
{
    TMyDSPlayer *p = plyMedia();
    QWidget *area = VideoControl();
    const bool video = p->HasVideo();
    // A display change left full screen to reopen the media: it comes back now.
    if (RememberFullScreen)
        Command(kFullScreen)->setChecked(true);
    else if (RememberMaxZoom)
        Command(kMaxZoom)->setChecked(true);
    // The remembered modes are used once only.
    RememberFullScreen = RememberMaxZoom = false;
    area->setVisible(video);
    p->SetDisplayVisible(video);
    if (IsChecked(kFullScreen) || IsChecked(kMaxZoom)) {
        actZoom_FullScreenExecute(nullptr);
        return;
    }
    if (!video) {
        actDisp_ToolBarExecute();
        return;
    }
    // A window no taller than its panels is fitted even when the opening should keep its size.
    FitFlag = IsChecked(u"actOpt_OpenFit") ||
              m_client->height() <= pnlTop->height() + pnlBottom->height() + pnlInfo->height();
    p->SetKeepAspect(IsChecked(u"actOpt_KeepAspect"));
    // The panels for a video; the zoom (or, without one, the height limits) takes the flag.
    const bool keepFlag = FitFlag;
    FitFlag = false;
    actDisp_ToolBarExecute();
    FitFlag = keepFlag;
    // Original size comes first, then fit; with neither, only the limits apply to the window as it
    // is.
    if (IsChecked(u"actOpt_OpenOriginalSize"))
        actZoom_UpExecute(Command(u"actOpt_OpenOriginalSize"));
    else if (IsChecked(u"actOpt_OpenFit"))
        actZoom_UpExecute(nullptr);
    else
        ApplyHeightConstraints(m_window->geometry());
    FormResize();
}

void TMyVideoDisplay::DisplayChange(const QList<QRect> &monitors, const QRect &primary)
{
    TMyDSPlayer *p = plyMedia();
    bool reopen = false;
    // Screen mode is left first, remembering which mode was on, so windows are placed from normal
    // geometry; the media then closes.
    if (p->HasVideo() && FullScreenTag != 0) {
        RememberFullScreen = IsChecked(kFullScreen);
        RememberMaxZoom = IsChecked(kMaxZoom);
        Command(kFullScreen)->setChecked(false);
        Command(kMaxZoom)->setChecked(false);
        actZoom_FullScreenExecute(nullptr);
        m.saveResumePoint();
        p->Close();
        reopen = true;
    }
    // Only visible normal windows and dialogs move, and only when PlacementAfterDisplayChange
    // gives a new place.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (!window->isVisible() || (type != Qt::Window && type != Qt::Dialog))
            continue;
        if (const auto place = PlacementAfterDisplayChange(window->frameGeometry(), monitors, primary))
            window->move(*place);
    }
    // Only the point saved here: another (a file being written) waits for its own reopening.
    if (reopen && m.savedIndex() >= 0)
        p->PlayIndex(m.savedIndex());
    RememberFullScreen = RememberMaxZoom = false;
}
