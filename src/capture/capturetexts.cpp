/*
 * Builds the frame capture's visible texts from paths, sizes, rates and times. No function keeps
 * state, so callers may use them in any order. Times pass through FractionText with three fraction
 * digits, and milliseconds through RoundHalfAway.
 */
#include "capture/capturetexts.h"

#include "engine/timetexts.h"

namespace capture {

QString MissingFileMessage(const QString &path)
{
    // The carriage return puts the path on a line of its own above the message.
    return path + QStringLiteral("\rファイルが存在しません");
}

QString CannotOpenMessage(const QString &path)
{
    return path + QStringLiteral("\rは開けません");
}

QString NoVideoMessage()
{
    return QStringLiteral("メディアにビデオ映像がありません");
}

QString GrabberFailedMessage()
{
    return QStringLiteral("静止画キャプチャの設定がうまくいきませんでした\rキャプチャの間隔が飛び飛びになるかも知れません");
}

QString SizeLabelText(int width, int height, const QString &rateText, double frameDuration)
{
    // Milliseconds are rounded half away from zero: 1/29.97 s is 33.37 ms and shows as 33.
    return QStringLiteral("[ %1x%2 %3fps %4ミリ秒 ]")
        .arg(width)
        .arg(height)
        .arg(rateText)
        .arg(RoundHalfAway(frameDuration * 1000.0));
}

QString SlotTimeText(double time)
{
    // A negative time marks an empty slot and gives an empty label.
    return time >= 0 ? FractionText(3, time) : QString();
}

QString TimeLabelText(double shownFrameTime, double streamPosition, bool verbose)
{
    if (!verbose)
        return FractionText(3, shownFrameTime);
    return QStringLiteral("[映像%1][音声%2][差%3]")
        .arg(FractionText(3, shownFrameTime), FractionText(3, streamPosition),
             FractionText(3, streamPosition - shownFrameTime));
}

QString DurationLabelText(double duration)
{
    return QStringLiteral("/") + FractionText(3, duration);
}

QString CaptureBackCaption(int slotCount)
{
    return QStringLiteral("前の%1フレームをキャプチャ(&B)").arg(slotCount);
}

QString CaptureNextCaption(int slotCount)
{
    return QStringLiteral("次の%1フレームをキャプチャ(&N)").arg(slotCount);
}

QString CaptureBackHint(int slotCount)
{
    // With 5 slots, %1 reads 5 and the Shift variant's %2 reads 10.
    return QStringLiteral("取得フレームの%1フレーム前からキャプチャ ([Shift]キー併用で%2フレーム前から%1フレームをキャプチャ)")
        .arg(slotCount)
        .arg(2 * slotCount);
}

QString CaptureNextHint(int slotCount)
{
    return QStringLiteral("取得フレームの次の%1フレームをキャプチャ ([Shift]キー併用で%2フレーム後からキャプチャ)")
        .arg(slotCount)
        .arg(2 * slotCount);
}

} // namespace capture
