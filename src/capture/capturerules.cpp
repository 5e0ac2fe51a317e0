#include "capture/capturerules.h"

#include "engine/timetexts.h"

#include <algorithm>
#include <cmath>

namespace capture {

double ClampPosition(double x, double duration, double frameDuration)
{
    const double last = duration - frameDuration;
    if (!(x > 0) || !(last > 0))
        return 0;
    return std::min(x, last);
}

double StepTarget(double shownFrameTime, int n, double frameDuration, double duration)
{
    // The middle of the wanted frame: an exact seek shows the frame whose span holds the target,
    // so half a frame of slack either way still lands on it, backward as well as forward.
    const double t = shownFrameTime + (n + 0.5) * frameDuration;
    return ClampPosition(t, duration, frameDuration);
}

bool NearEnd(double duration, int slotCount, double frameDuration, double shownFrameTime)
{
    return duration - slotCount * frameDuration <= shownFrameTime;
}

TFrameRate ReadFrameRate(bool hasPicture, int numerator, int denominator)
{
    TFrameRate rate{QStringLiteral("-"), 0};
    if (!hasPicture)
        return rate;
    rate = {QStringLiteral("29.97"), 1.0 / 29.97};
    if (numerator > 0 && denominator > 0) {
        rate.frameDuration = double(denominator) / double(numerator);
        rate.text = QString::asprintf("%g", double(RoundHalfAway(100.0 / rate.frameDuration)) / 100.0);
    }
    return rate;
}

int CaptureTimerInterval(double frameDuration)
{
    const double ms = std::trunc(frameDuration * 1000.0);
    const int interval = ms > 0 && ms < 30 ? int(ms) : 30;
    return interval;
}

int StripCapacity(int stripClientWidth, int backButtonWidth, int nextButtonWidth, int slotWidth)
{
    if (slotWidth <= 0)
        return kMinSlotCount;
    const int room = stripClientWidth - backButtonWidth - nextButtonWidth;
    return std::max(kMinSlotCount, room / slotWidth);
}

} // namespace capture
