// The capture command of the player window.
#include "shell/capturehost.h"

#include "capturewin/bmpcaptureex.h"
#include "custom/actionbuilder.h"
#include "engine/dsplayer.h"
#include "shell/mediaplayer.h"

#include <QAction>

// Returns the player's direct child capture window, making an embedded one on first need; later
// calls find that same window, so the player keeps one.
TApp_TOOLBmpCaptureEx *CaptureWindowOf(TApp_MEDIAPlayer &player)
{
    auto *window = player.findChild<TApp_TOOLBmpCaptureEx *>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new TApp_TOOLBmpCaptureEx({}, &player);
        window->SetEmbedded();
    }
    return window;
}

// Unlike CaptureWindowOf, this makes nothing: it gives null until a capture window exists.
capture::TMyFrameCapture *ExistingCapture(TApp_MEDIAPlayer &player)
{
    auto *window = player.findChild<TApp_TOOLBmpCaptureEx *>(QString(), Qt::FindDirectChildrenOnly);
    return window ? window->Capture() : nullptr;
}

void AttachCaptureCommand(TApp_MEDIAPlayer &player)
{
    player.Commands->Attach(u"actZoom_Capture", [&player](QObject *) {
        TMyDSPlayer *media = player.plyMedia();
        // With no player or no video there is nothing to capture, and no capture window is made.
        if (!media || !media->HasVideo())
            return;
        QAction *command = player.Command(u"actZoom_Capture");
        // Off while the capture runs; afterwards it follows whether the media still has video.
        command->setEnabled(false);
        TApp_TOOLBmpCaptureEx *window = CaptureWindowOf(player);
        if (window->isHidden())
            window->show();
        window->OpenAndCapture(media->FileName(), media->Position());
        window->show();
        window->raise();
        window->activateWindow();
        command->setEnabled(media->HasVideo());
    });
}
