#pragma once
// The player window's side of the capture window: "ビデオ映像をキャプチャ(&V)" (actZoom_Capture)
// opens it on the file and frame the player shows and captures at once. One capture window per
// process, the player window's child, found again by its class (user-interface thread).

class TApp_MEDIAPlayer;
class TApp_TOOLBmpCaptureEx;
namespace capture { class TMyFrameCapture; }

// Attaches the command's handler.
void AttachCaptureCommand(TApp_MEDIAPlayer &player);
// The player's capture window, made (in embedded mode) when there is none yet.
TApp_TOOLBmpCaptureEx *CaptureWindowOf(TApp_MEDIAPlayer &player);
// The capture of the player's capture window when there is one (none is made); null otherwise.
capture::TMyFrameCapture *ExistingCapture(TApp_MEDIAPlayer &player);
