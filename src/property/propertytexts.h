#pragma once
// The texts of the property window's header: the duration as the window shows it and the one-line
// information text of a file (size, length, picture, rates).

#include "engine/mediadetails.h"

#include <QString>

// "h:mm:ss" with the leading zeros and separators dropped, then "秒": 0:03:25 gives "3:25秒",
// five seconds "5秒", anything under a second "0秒".
QString PropertyDurationText(qint64 ms);

// On opening, from the tag record: the size text, then the duration when there is one, then
// " W x H" when both are known; trimmed.
QString PropertyInfoText(const QString &sizeText, qint64 durationMs, int width, int height);

// After the details are read: the size text, the duration, and for a picture " W x H" and
// "%.2ffps" (left out when it reads "0.00fps"), then "%dKbps" (left out when "0Kbps"); trimmed.
QString PropertyDetailsText(const QString &sizeText, const engine::TMyMediaDetails &details);
