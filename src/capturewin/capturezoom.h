#pragma once
// The arithmetic of the capture window's pictures: the fitted size of a picture in an area, the
// zoom steps of the selected frame, and where a zoomed picture lies so that the point under the
// mouse stays there. Free functions, tested without a window.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace capturewin {

// The picture's size fitted into the area: the area's width and the height that keeps the
// proportions, or, when that is too high, the area's height and the width that keeps them.
// Pictures smaller than the area are enlarged. Empty for an empty picture or area.
QSize FittedSize(QSize picture, QSize area);

// The zoom scale one step up or down from `scale`: from 1.0 up 1.1, 1.2 … 2.0, then 3 … 10;
// below 1.0 steps of 0.1 down to 0.1, and below that the same steps a decade lower. The step
// starts from the table entry nearest to `scale`; up from 10 stays at 10.
double NextZoomScale(double scale, bool up);

// The displayed width after one zoom step of a picture shown `currentWidth` wide: with `fine`
// one pixel more or less, otherwise the picture's width times the next scale; limited to the
// fitted width up to ten times the picture's width.
int ZoomedWidth(QSize picture, QSize area, int currentWidth, bool up, bool fine);
// The height for a displayed width: the proportional height rounded half away from zero, limited
// to the fitted height up to ten times the picture's height.
int ZoomedHeight(QSize picture, QSize area, int width);

// Where an image of `newSize` goes in an area so that the picture point under `mouse` (area
// coordinates) stays under it; `old` is where the image was. Without the mouse in the area the
// image is centred where it is smaller than the area and put at 0 where it is larger.
QRect ZoomAround(const QRect &old, QSize newSize, QSize area, QPoint mouse, bool mouseInside);

// Where a dragged image snaps on release: centred in a direction where it is smaller than the
// area; else its edge moved to 0 when it left a gap at the left (top), or to the far edge when
// it left one at the right (bottom).
QRect SnapImage(const QRect &image, QSize area);

// "[ 100% ]": the displayed width over the picture's width; empty without a picture.
QString ZoomLabelText(int displayedWidth, int pictureWidth);

} // namespace capturewin
