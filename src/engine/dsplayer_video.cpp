// The player's video output: the sink chosen for the renderer and the window it draws into,
// a child of the video owner, laid out to the picture's box and handed over with the owner.
#include "engine/dsplayer_p.h"

#include "engine/videooutput.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QTimer>

#include <gst/video/videooverlay.h>

#include <algorithm>
#include <cmath>

using engine::ElementRef;
using engine::PadRef;

namespace {

// playbin's flags (GstPlayFlags, not in a public header).
constexpr guint kPlayFlagVideo = 0x1;
constexpr guint kPlayFlagText = 0x4;
constexpr guint kPlayFlagNativeVideo = 0x40;
constexpr guint kPlayFlagSoftColorBalance = 0x400;

void ChangePlayFlags(GstElement *playbin, guint set, guint clear)
{
    guint flags = 0;
    g_object_get(playbin, "flags", &flags, nullptr);
    g_object_set(playbin, "flags", (flags | set) & ~clear, nullptr);
}

const char *RendererAlias(TMyVmMode mode)
{
    switch (mode) {
    case vmOverlayMixer:
        return "Overlay Mixer";
    case vmVMR7:
        return "VMR7";
    case vmVMR9:
        return "VMR9";
    case vmEVR:
        return "Enhanced Video Renderer";
    case vmFriendlyVideoRenderer:
    case vmVideoRenderer:
    default:
        return "Video Renderer";
    }
}

} // namespace

void TMyDirectShowPlayer::SetUpVideoOutput(GstElement *playbin, bool videoOff, bool plainSink)
{
    // Into our video window when there is one to draw into, else into a sink that only keeps time.
    // Nothing of ours sets the picture's colour balance: playbin's balance in software would put
    // a balance element and a colour converter in front of every sink without a balance of its
    // own, for nothing but the frames' way through them and a longer negotiation.
    ChangePlayFlags(playbin, 0, kPlayFlagSoftColorBalance);
    ElementRef videoSink;
    d->windowSink = false;
    d->sinkKeepsAspect = false;
    d->sizeFilter.reset();
    d->videoFilter.reset();
    const bool canShow = m_videoOwner && QGuiApplication::platformName() == QLatin1String("xcb");
    if (canShow && !videoOff) {
        engine::TVideoSinkChoice choice = engine::ChooseVideoSink(
            QString::fromLatin1(RendererAlias(m_renderer)), plainSink, [this](const QString &line) { Log(line); });
        videoSink = choice.sink;
        if (videoSink)
            d->videoSinkFactory = choice.factory;
        if (videoSink && GST_IS_VIDEO_OVERLAY(videoSink.get()))
            AttachWindowSink(videoSink.get());
    }
    ElementRef videoBin = videoSink;
    if (d->windowSink && d->videoSinkFactory == QLatin1String("ximagesink")) {
        // ximagesink draws frames at the size they come in: scale them to the video window here,
        // to the window's exact size, so that a picture not kept in aspect stretches.
        engine::TScalingOutput scaling = engine::MakeScalingOutput(videoSink.get());
        if (scaling.output) {
            videoBin = scaling.output;
            d->videoFilter = scaling.scaler;
            d->sizeFilter = scaling.sizeFilter;
            g_object_set(playbin, "video-filter", scaling.scaler.get(), nullptr);
            // Our bins convert and scale; playbin's own scaler would keep the aspect.
            ChangePlayFlags(playbin, kPlayFlagNativeVideo, 0);
        }
    }
    if (!d->windowSink) {
        videoSink = engine::MakeElement(QStringLiteral("fakesink"), QStringLiteral("tavio-video-fakesink"));
        if (videoSink)
            g_object_set(videoSink.get(), "sync", TRUE, "qos", TRUE, nullptr);
        d->videoSinkFactory = QStringLiteral("fakesink");
        videoBin = videoSink;
    }
    if (videoBin)
        g_object_set(playbin, "video-sink", videoBin.get(), nullptr);
    if (videoOff)
        ChangePlayFlags(playbin, 0, kPlayFlagVideo | kPlayFlagText);
    d->videoSink = videoSink;
    d->videoBin = videoBin;
}

void TMyDirectShowPlayer::AttachWindowSink(GstElement *videoSink)
{
    EnsureVideoWindow();
    if (!m_videoWindow)
        return;
    // ximagesink's property only steers the scaling upstream of it, and our bin scales to the
    // window's exact size: only a sink that scales by itself (the overlay sink) keeps the aspect
    // inside the window. When the overlay sink could not open and ximagesink stands in, the
    // window takes the box.
    GObjectClass *klass = G_OBJECT_GET_CLASS(videoSink);
    const bool hasAspectProperty = g_object_class_find_property(klass, "force-aspect-ratio");
    d->sinkKeepsAspect =
        m_renderer == vmVMR7 && hasAspectProperty && d->videoSinkFactory != QLatin1String("ximagesink");
    if (hasAspectProperty)
        g_object_set(videoSink, "force-aspect-ratio", gboolean(d->sinkKeepsAspect && m_keepAspect), nullptr);
    LayoutVideoWindow();
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(videoSink), guintptr(m_videoWindow->winId()));
    // The window's expose events reach the sink through eventFilter (ChooseVideoSink has turned
    // the sink's own watch off).
    gst_video_overlay_handle_events(GST_VIDEO_OVERLAY(videoSink), FALSE);
    d->windowSink = true;
}

void TMyDirectShowPlayer::SetVideoOwner(QWindow *owner)
{
    if (m_videoOwner == owner)
        return;
    if (m_videoOwner)
        m_videoOwner->removeEventFilter(this);
    m_videoOwner = owner;
    if (owner)
        owner->installEventFilter(this);
    if (m_videoWindow) {
        if (owner) {
            // Hand the video window over: the sink keeps drawing into the same window.
            m_videoWindow->setParent(owner);
            if (IsOpen() && HasVideoSize() && d->windowSink)
                m_videoWindow->show();
        } else {
            // Without an owner the window cannot be shown; the pipeline keeps running.
            m_videoWindow->hide();
            m_videoWindow->setParent(nullptr);
        }
    }
    // Only now that the video window has left it may a foreign owner's stand-in go: its
    // children go with it, and a destroyed video window closes the media.
    if (m_foreignOwner && m_foreignOwner.get() != owner)
        m_foreignOwner.reset();
    LayoutVideoWindow();
}

void TMyDirectShowPlayer::SetVideoOwnerId(WId nativeId)
{
    if (nativeId == 0) {
        SetVideoOwner(nullptr);
        return;
    }
    QWindow *foreign = QWindow::fromWinId(nativeId);
    if (!foreign)
        return;
    SetVideoOwner(foreign);
    m_foreignOwner.reset(foreign);
}

void TMyDirectShowPlayer::EnsureVideoWindow()
{
    if (m_videoWindow || !m_videoOwner)
        return;
    auto *window = new QWindow(m_videoOwner);
    window->setObjectName(QStringLiteral("tavio-video-window"));
    window->setFlag(Qt::WindowTransparentForInput, m_messageDrain);
    window->setGeometry(QRect(QPoint(0, 0), m_videoOwner->size()));
    window->create();
    window->installEventFilter(this);
    m_videoWindow = window;
}

void TMyDirectShowPlayer::SetMessageDrain(bool on)
{
    m_messageDrain = on;
    UpdateDrainState();
}

void TMyDirectShowPlayer::UpdateDrainState()
{
    if (m_videoWindow)
        m_videoWindow->setFlag(Qt::WindowTransparentForInput, m_messageDrain);
}

bool TMyDirectShowPlayer::DisplayVisible() const
{
    return IsOpen() && m_videoWindow && m_videoWindow->isVisible();
}

void TMyDirectShowPlayer::SetDisplayVisible(bool visible)
{
    if (!m_videoWindow || !IsOpen())
        return;
    if (visible && HasVideoSize() && d->windowSink)
        m_videoWindow->show();
    else if (!visible)
        m_videoWindow->hide();
}

void TMyDirectShowPlayer::SetKeepAspect(bool keep)
{
    m_keepAspect = keep;
    if (d->videoSink && d->sinkKeepsAspect)
        g_object_set(d->videoSink.get(), "force-aspect-ratio", gboolean(keep), nullptr);
    LayoutVideoWindow();
}

QString TMyDirectShowPlayer::VideoSinkName() const
{
    return IsOpen() ? d->videoSinkFactory : QString();
}

QRect TMyDirectShowPlayer::VideoWindowRect() const
{
    return m_videoWindow ? m_videoWindow->geometry() : QRect();
}

void TMyDirectShowPlayer::LayoutVideoWindow()
{
    if (!m_videoWindow || !m_videoOwner || WallVideo)
        return;
    const int W = m_videoOwner->width();
    const int H = m_videoOwner->height();
    QRect box(0, 0, W, H);
    if (HasVideo() && m_keepAspect && !d->sinkKeepsAspect) {
        int w = W;
        int h = HeightForWidth(W);
        if (H < h) {
            h = H;
            w = WidthForHeight(H);
        }
        box = QRect((W - w) / 2, (H - h) / 2, w, h);
    }
    if (box.width() < 1 || box.height() < 1)
        box.setSize(QSize(std::max(box.width(), 1), std::max(box.height(), 1)));
    if (m_videoWindow->geometry() == box)
        return;
    m_videoWindow->setGeometry(box);
    if (d->videoSink && d->windowSink && !m_opening)
        ScheduleSinkRefresh();
}

void TMyDirectShowPlayer::PlaceVideoWindow(const QRect &rect)
{
    if (!m_videoWindow || m_videoWindow->geometry() == rect)
        return;
    m_videoWindow->setGeometry(rect);
    if (d->videoSink && d->windowSink)
        ScheduleSinkRefresh();
}

void TMyDirectShowPlayer::ScheduleSinkRefresh()
{
    // The window system applies the new geometry a moment later; the sink must ask after that.
    if (!m_refreshTimer) {
        m_refreshTimer = new QTimer(this);
        m_refreshTimer->setSingleShot(true);
        m_refreshTimer->setInterval(40);
        connect(m_refreshTimer, &QTimer::timeout, this, [this] { RefreshSink(); });
    }
    m_refreshTimer->start();
}

void TMyDirectShowPlayer::RefreshSink()
{
    if (!d->videoSink || !d->windowSink)
        return;
    // ximagesink scales by asking upstream for the window's size: make it ask again, and while
    // not running decode the shown frame again at that size.
    gst_video_overlay_expose(GST_VIDEO_OVERLAY(d->videoSink.get()));
    if (d->sizeFilter && m_videoWindow) {
        const qreal ratio = m_videoWindow->devicePixelRatio();
        const int w = std::max(1, int(std::lround(m_videoWindow->width() * ratio)));
        const int h = std::max(1, int(std::lround(m_videoWindow->height() * ratio)));
        GstCaps *caps = gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, w, "height", G_TYPE_INT, h,
                                            "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
        g_object_set(d->sizeFilter.get(), "caps", caps, nullptr);
        gst_caps_unref(caps);
    }
    PadRef pad = PadRef::Adopt(gst_element_get_static_pad(d->videoSink.get(), "sink"));
    if (pad)
        gst_pad_push_event(pad.get(), gst_event_new_reconfigure());
    if (GetPlayState() != psRunning && !d->seekPending)
        SeekTo(Position(), m_rate);
}

bool TMyDirectShowPlayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_videoOwner) {
        if (event->type() == QEvent::Resize)
            LayoutVideoWindow();
        else if (event->type() == QEvent::PlatformSurface &&
                 static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
                     QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed && d->windowSink)
            Close();  // the sink must not draw into a window that is going away
    } else if (watched == m_videoWindow) {
        if (event->type() == QEvent::Expose && d->videoSink && d->windowSink)
            gst_video_overlay_expose(GST_VIDEO_OVERLAY(d->videoSink.get()));
        else if (event->type() == QEvent::PlatformSurface &&
                 static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
                     QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed && d->windowSink)
            Close();
    }
    return QObject::eventFilter(watched, event);
}
