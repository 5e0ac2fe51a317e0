#include "custom/strokes.h"

#include <cmath>
#include <numbers>

std::optional<int> StrokeAngle(QPoint press, QPoint release, int dragThreshold)
{
    // Upwards is positive; each axis has a dead zone of its own.
    qint64 dx = qint64(release.x()) - press.x();
    qint64 dy = qint64(press.y()) - release.y();
    const qint64 deadZone = 3 * qint64(dragThreshold);
    if (std::abs(dx) <= deadZone)
        dx = 0;
    if (std::abs(dy) <= deadZone)
        dy = 0;
    if (dx == 0 && dy == 0)
        return std::nullopt;
    if (dx == 0)
        return dy > 0 ? 90 : 270;
    if (dy == 0)
        return dx > 0 ? 0 : 180;
    // The slope in floating point: dy / dx in whole numbers would be 0 for every stroke flatter
    // than a diagonal.
    const int a = int(std::round(std::atan(double(dy) / double(dx)) * 180.0 / std::numbers::pi));
    if (dx < 0)
        return a + 180;
    if (dy > 0)
        return a;
    return (a + 360) % 360;
}

QString StrokeDirection(QPoint press, QPoint release, int dragThreshold)
{
    const std::optional<int> angle = StrokeAngle(press, release, dragThreshold);
    if (!angle)
        return QString();
    const int a = *angle;
    if (a <= 45 || a >= 316)
        return QStringLiteral("右");
    if (a <= 135)
        return QStringLiteral("上");
    if (a <= 225)
        return QStringLiteral("左");
    return QStringLiteral("下");
}
