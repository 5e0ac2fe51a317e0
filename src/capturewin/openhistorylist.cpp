/*
 * Puts the path at the front, removes every other equal entry, and then drops the oldest entries
 * beyond kCaptureHistoryMax.
 */
#include "capturewin/openhistorylist.h"

namespace capturewin {

void AddToOpenHistory(QStringList &history, const QString &path)
{
    history.removeAll(path);
    history.prepend(path);
    while (history.size() > kCaptureHistoryMax)
        history.removeLast();
}

} // namespace capturewin
