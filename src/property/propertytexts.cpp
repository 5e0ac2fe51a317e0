/*
 * Builds the property window's header texts: a duration string and two one-line summaries, one
 * from the tag record and one from media details read later. Both summaries put the duration after
 * the size text and trim the result, so empty parts leave no stray spaces at the ends.
 */
#include "property/propertytexts.h"

#include <cmath>

QString PropertyDurationText(qint64 ms)
{
    // Zero or negative lengths count as zero, and the rest is cut to whole seconds: 3725400 ms
    // gives 3725 s, so h 1, m 2, s 5.
    const qint64 total = ms > 0 ? ms / 1000 : 0;
    const qint64 h = total / 3600;
    const int m = int(total / 60 % 60);
    const int s = int(total % 60);
    // "h:mm:ss" without the leading zeros and separators; nothing is left of a zero length, so
    // it reads "0" then.
    QString text;
    // With hours, both minutes and seconds are padded, so 3725 s reads "1:02:05秒". Under an hour
    // only the seconds are padded, so 205 s reads "3:25秒".
    if (h > 0)
        text = QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    else if (m > 0)
        text = QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
    else
        text = QString::number(s);
    return text + QStringLiteral("秒");
}

QString PropertyInfoText(const QString &sizeText, qint64 durationMs, int width, int height)
{
    QString text = sizeText;
    // A zero length adds nothing here, unlike PropertyDetailsText, which always adds the duration
    // even when it reads "0秒".
    if (durationMs > 0)
        text += QLatin1Char(' ') + PropertyDurationText(durationMs);
    if (width > 0 && height > 0)
        text += QStringLiteral(" %1 x %2").arg(width).arg(height);
    return text.trimmed();
}

QString PropertyDetailsText(const QString &sizeText, const engine::TMyMediaDetails &details)
{
    QString text = sizeText + QLatin1Char(' ') + PropertyDurationText(details.durationMs);
    if (details.width > 0 && details.height > 0) {
        text += QStringLiteral(" %1 x %2").arg(details.width).arg(details.height);
        // The rate as the "FrameRate" attribute holds it (thousandths), shown to two places.
        const double fps1000 = std::isfinite(details.frameRate) && details.frameRate > 0
                                   ? std::round(details.frameRate * 1000.0) : 0.0;
        // A rate of 29.97002997 rounds to 29970 thousandths and shows as 29.97fps. NaN, infinity
        // or a non-positive rate give 0 and are dropped below.
        const double rate = fps1000 / 1000.0;
        const QString fps = QString::asprintf("%.2ffps", rate);
        if (fps != QLatin1String("0.00fps"))
            text += QLatin1Char(' ') + fps;
    }
    // Bits per second are cut to whole kilobits: 128999 gives 128Kbps. Anything under 1000 reads
    // 0Kbps and is left out.
    const QString kbps = QStringLiteral("%1Kbps").arg(details.bitRate > 0 ? details.bitRate / 1000 : 0);
    if (kbps != QLatin1String("0Kbps"))
        text += QLatin1Char(' ') + kbps;
    return text.trimmed();
}
