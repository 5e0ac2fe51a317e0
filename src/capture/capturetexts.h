#pragma once
// The texts of the frame capture: the failure messages of opening, the size label, the time
// labels, and the captions and hints of the range commands that follow the slot count.

#include <QString>

namespace capture {

// Information messages (shown with the caption AppTitle).
QString MissingFileMessage(const QString &path);   // path + "\rファイルが存在しません"
QString CannotOpenMessage(const QString &path);    // path + "\rは開けません"
QString NoVideoMessage();                          // "メディアにビデオ映像がありません"
QString GrabberFailedMessage();                    // the grabber could not be connected

// "[ 640x480 29.97fps 33ミリ秒 ]"
QString SizeLabelText(int width, int height, const QString &rateText, double frameDuration);

// A slot's time label: the time with three fraction digits, empty for an empty slot (time < 0).
QString SlotTimeText(double time);
// Label_Time: the shown frame's time, or with verbose "[映像%s][音声%s][差%s]" with the shown
// frame's time, the polled position and their difference.
QString TimeLabelText(double shownFrameTime, double streamPosition, bool verbose);
// Label_Duration: "/" and the duration.
QString DurationLabelText(double duration);

// Captions and hints of Action_CaptureBack and Action_CaptureNext for a strip of slotCount slots.
QString CaptureBackCaption(int slotCount);
QString CaptureNextCaption(int slotCount);
QString CaptureBackHint(int slotCount);
QString CaptureNextHint(int slotCount);

} // namespace capture
