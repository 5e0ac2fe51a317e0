#pragma once
// Start-up measurement: with the variable TAVIO_STARTUP_STAMP naming a file, the moment the
// first window of the process is exposed on the display is appended to that file (nanoseconds
// of the real-time clock, one line); with TAVIO_STARTUP_EXIT also set the process then ends at
// once (for profiling the start alone). With TAVIO_STARTUP_EXIT=picture it goes on instead until
// the first picture, appends that moment as a second line and ends there: for a video the end of
// its opening (the first frame is drawn while the opening prerolls, and shows from then on),
// for sound alone the player's first report of playing. Without the variable nothing is
// installed.

class TMyDSPlayer;

// Installs the watch on the application object (call once the application exists).
void InstallStartupStamp();

// Watches player for its first picture (see above); nothing without the variables.
void StampFirstPicture(TMyDSPlayer *player);
