#pragma once
// One slot of the capture strip: a frame's picture and its media time.

#include <QImage>

namespace capture {

struct T_TimeBitmap {
    // While media is open: the video's width x height in BGR888 (24 bits per pixel, the byte
    // order of a 24-bit device-independent bitmap). Null while closed.
    QImage Picture;
    // Presentation time of the frame in seconds; -1.0 while the slot holds no frame.
    double Time = -1.0;
};

} // namespace capture
