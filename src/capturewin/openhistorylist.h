#pragma once
// The capture window's open history as a list of paths, newest first: opening a path puts it on
// top (an equal path elsewhere is removed; paths are compared exactly, as files are on Linux)
// and keeps at most kCaptureHistoryMax entries.

#include <QStringList>

namespace capturewin {

inline constexpr int kCaptureHistoryMax = 10;

void AddToOpenHistory(QStringList &history, const QString &path);

} // namespace capturewin
