// Input of the player window: the router of keys and mouse (inputrouter.h) made and wired, and
// the events the window watches itself (the panels' edges in full screen, resizes).
#include "shell/mediaplayer.h"

#include "engine/dsplayer.h"
#include "shell/infopanel.h"
#include "shell/inputrouter.h"
#include "shell/transport.h"
#include "shell/videoarea.h"
#include "shell/videodisplay.h"
#include "widgets/mytrackbar.h"

#include <QMenu>

void TApp_MEDIAPlayer::CreateInputRouter()
{
    TMyInputRouter::Parts parts;
    parts.window = this;
    parts.client = m_client;
    parts.info = pnlInfo;
    parts.video = m_videoArea;
    parts.timeLabel = lblTime;
    parts.seekBar = TrackBar_Seek;
    parts.commands = Commands;
    parts.transport = Transport;
    parts.alive = [this] { return Alive != 0; };
    parts.zoomWheel = [this](int delta) { Execute(delta > 0 ? u"actZoom_Up" : u"actZoom_Down"); };
    parts.toggleFullScreen = [this] { Display->ToggleFullScreen(); };
    parts.mediaStop = [this] { Transport->Stop(); };
    parts.popupMenu = [this](QPoint globalPos) {
        if (QMenu *menu = MenuNamed(QStringLiteral("mnuPopup"))) {
            mnuPopupPopup();
            menu->popup(globalPos);
        }
    };
    Input = new TMyInputRouter(std::move(parts), this);
}

bool TApp_MEDIAPlayer::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        // In full screen the panels slide in when the mouse reaches their edge.
        if (Display->FullScreenTag != 0 && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this)
            Display->PanelAutoHideCheck();
        return false;
    case QEvent::Resize:
        if (watched == m_client)
            Display->FormResize();
        return false;
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}
