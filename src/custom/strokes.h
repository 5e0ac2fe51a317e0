#pragma once
// Mouse gestures: a straight stroke with the right button held, judged by its press and release
// points alone.
//
// Qt Core only; any thread.

#include <QPoint>
#include <QString>

#include <optional>

// The drag threshold behind the dead zone: a stroke moves at least three times this far along
// an axis before that axis counts.
inline constexpr int kStrokeDragThreshold = 4;

// The stroke's angle in whole degrees, 0 to 359, counter-clockwise from the right with the
// screen's y axis pointing down; none for a click (both axes inside the dead zone).
std::optional<int> StrokeAngle(QPoint press, QPoint release, int dragThreshold = kStrokeDragThreshold);

// "右" for 0..45 and 316..359, "上" for 46..135, "左" for 136..225, "下" for 226..315; empty for
// a click.
QString StrokeDirection(QPoint press, QPoint release, int dragThreshold = kStrokeDragThreshold);
