#pragma once
// The arithmetic of frame capture, as free functions of the times involved: where a position is
// limited to, where a frame step lands, when the shown frame is near the end, the frame rate a
// stream announces, and how many slots fit the strip. TMyFrameCapture applies them to its state.

#include <QString>

namespace capture {

// Fewest slots the strip has, however narrow the window.
inline constexpr int kMinSlotCount = 5;

// x limited to [0, duration - frameDuration] (0 when that range is empty).
double ClampPosition(double x, double duration, double frameDuration);

// Where stepping n frames from the shown frame seeks to: the middle of the frame n frames on (or
// back), so that an exact seek, which shows the frame whose span holds its target, lands on it
// whatever rounding the times carry; clamped.
double StepTarget(double shownFrameTime, int n, double frameDuration, double duration);

// True when fewer than slotCount frames are left after the shown one.
bool NearEnd(double duration, int slotCount, double frameDuration, double shownFrameTime);

// The frame rate as the size label shows it, and one frame's duration.
struct TFrameRate {
    QString text;             // "-", "29.97", "25", "23.98"
    double frameDuration = 0; // seconds
};

// From the rate a stream announces (numerator / denominator frames per second). A video without
// a picture has "-" and 0; a picture whose stream announces no rate (0/1, or none) is taken as
// 29.97 frames per second.
TFrameRate ReadFrameRate(bool hasPicture, int numerator, int denominator);

// The timer mode's tick in milliseconds: one frame, at most 30, and 30 when a frame is under 1 ms.
int CaptureTimerInterval(double frameDuration);

// How many slots the strip holds: the room between its two buttons divided by one slot's width,
// at least kMinSlotCount.
int StripCapacity(int stripClientWidth, int backButtonWidth, int nextButtonWidth, int slotWidth);

} // namespace capture
