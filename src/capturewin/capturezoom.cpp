/*
 * Computes the selected frame's zoom geometry. FittedSize gives the largest proportional size
 * inside an area. ZoomedWidth steps the scale through a fixed table, or by one pixel, and
 * ZoomedHeight derives the matching height. Both are held between the fitted size and ten times
 * the picture. ZoomAround then places the new size so the point under the mouse stays put, and
 * SnapImage pulls a dragged image back against the area's edges.
 */
#include "capturewin/capturezoom.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace capturewin {

QSize FittedSize(QSize picture, QSize area)
{
    if (picture.width() <= 0 || picture.height() <= 0 || area.width() <= 0 || area.height() <= 0)
        return {};
    int w = area.width();
    // The result is truncated. A 640×480 picture in a 400×200 area first gets h = 300, which is
    // too high, so h = 200 and w = 266.
    int h = int(double(picture.height()) / picture.width() * w);
    if (h > area.height()) {
        h = area.height();
        w = int(double(picture.width()) / picture.height() * h);
    }
    return {w, h};
}

namespace {

// Every scale of the table, ascending: 0.01 … 0.09, 0.1 … 0.9, 1.0 … 2.0, 3 … 10.
const std::vector<double> &ZoomSteps()
{
    // The table is built once and holds 9 + 9 + 11 + 8 = 37 entries, with 1.0 appearing once.
    static const std::vector<double> steps = [] {
        std::vector<double> s;
        for (int i = 1; i <= 9; ++i)
            s.push_back(i / 100.0);
        for (int i = 1; i <= 9; ++i)
            s.push_back(i / 10.0);
        for (int i = 10; i <= 20; ++i)
            s.push_back(i / 10.0);
        for (int i = 3; i <= 10; ++i)
            s.push_back(i);
        return s;
    }();
    return steps;
}

int RoundHalfAway(double x)
{
    // int() truncates toward zero, so ±0.5 is added first: 2.5 gives 3 and -2.5 gives -3.
    return x >= 0 ? int(x + 0.5) : int(x - 0.5);
}

} // namespace

double NextZoomScale(double scale, bool up)
{
    const auto &steps = ZoomSteps();
    size_t nearest = 0;
    // Because the test is strict, the earlier of two equally near entries wins. A scale of 0.83
    // lands on 0.8, so up gives 0.9 and down gives 0.7.
    for (size_t i = 1; i < steps.size(); ++i) {
        if (std::abs(steps[i] - scale) < std::abs(steps[nearest] - scale))
            nearest = i;
    }
    if (up)
        return steps[std::min(nearest + 1, steps.size() - 1)];
    // Down from the lowest entry, 0.01, stays at 0.01.
    return steps[nearest == 0 ? 0 : nearest - 1];
}

int ZoomedWidth(QSize picture, QSize area, int currentWidth, bool up, bool fine)
{
    if (picture.width() <= 0)
        return 0;
    int width;
    if (fine) {
        width = currentWidth + (up ? 1 : -1);
    } else {
        const double scale = double(currentWidth) / picture.width();
        // A 640-wide picture shown 512 wide has scale 0.8. Up gives 0.9, so the new width is 576.
        width = RoundHalfAway(picture.width() * NextZoomScale(scale, up));
    }
    const int lowest = FittedSize(picture, area).width();
    // std::clamp needs low ≤ high. A tiny picture's fitted width can exceed ten times its width
    // (10 px in a 500 px area fits at 500 > 100), so the lower bound is capped at that maximum.
    return std::clamp(width, std::min(lowest, 10 * picture.width()), 10 * picture.width());
}

int ZoomedHeight(QSize picture, QSize area, int width)
{
    if (picture.width() <= 0)
        return 0;
    const int height = RoundHalfAway(double(picture.height()) / picture.width() * width);
    const int lowest = FittedSize(picture, area).height();
    return std::clamp(height, std::min(lowest, 10 * picture.height()), 10 * picture.height());
}

namespace {

// One direction of ZoomAround: the new offset of an image of newLength in an area of areaLength.
int PlaceAround(int oldPos, int oldLength, int newLength, int areaLength, int mouse, bool mouseInside)
{
    // Where the new image fits, it is centred in that direction.
    if (newLength <= areaLength)
        return (areaLength - newLength) / 2;
    if (!mouseInside || oldLength <= 0)
        return 0;
    const int m = std::clamp(mouse, 0, areaLength);
    const double fraction = double(m - oldPos) / oldLength; // the picture point under the mouse
    // The fraction of the old image under the mouse is kept. An old image at -100 and 800 long,
    // with the mouse at 300, gives 0.5. A new length of 1000 is then placed at 300 - 500 = -200.
    return RoundHalfAway(m - fraction * newLength);
}

int SnapOne(int pos, int length, int areaLength)
{
    if (length <= areaLength)
        return (areaLength - length) / 2;
    // An image larger than the area may not leave a gap. A gap at the start moves it to 0, and a
    // gap at the end aligns its far edge with the area's.
    if (pos > 0)
        return 0;
    if (pos + length < areaLength)
        return areaLength - length;
    return pos;
}

} // namespace

QRect ZoomAround(const QRect &old, QSize newSize, QSize area, QPoint mouse, bool mouseInside)
{
    const int x = PlaceAround(old.x(), old.width(), newSize.width(), area.width(), mouse.x(), mouseInside);
    const int y = PlaceAround(old.y(), old.height(), newSize.height(), area.height(), mouse.y(), mouseInside);
    return {QPoint(x, y), newSize};
}

QRect SnapImage(const QRect &image, QSize area)
{
    return {QPoint(SnapOne(image.x(), image.width(), area.width()), SnapOne(image.y(), image.height(), area.height())),
            image.size()};
}

QString ZoomLabelText(int displayedWidth, int pictureWidth)
{
    if (pictureWidth <= 0)
        return {};
    // A width of 576 for a 640-wide picture gives "[ 90% ]".
    return QStringLiteral("[ %1% ]").arg(QString::number(double(displayedWidth) / pictureWidth * 100, 'f', 0));
}

} // namespace capturewin
