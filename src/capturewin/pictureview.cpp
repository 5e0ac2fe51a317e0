/*
 * Paints one stored picture, either fitted and centred over a Base-coloured fill, or stretched
 * across the whole widget. SetPicture stores the picture and schedules a repaint, and paintEvent
 * draws it into PictureRect.
 */
#include "capturewin/pictureview.h"

#include "capturewin/capturezoom.h"

#include <QPainter>

namespace capturewin {

TMyPictureView::TMyPictureView(bool fitted, QWidget *parent) : QWidget(parent), m_fitted(fitted)
{
    // Fitted, paintEvent fills the whole widget itself; otherwise Qt fills the background.
    setAttribute(Qt::WA_OpaquePaintEvent, fitted);
    setAutoFillBackground(!fitted);
}

void TMyPictureView::SetPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

QRect TMyPictureView::PictureRect() const
{
    if (!m_fitted)
        return rect();
    const QSize s = FittedSize(m_picture.size(), size());
    return {QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s};
}

void TMyPictureView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_fitted)
        p.fillRect(rect(), palette().color(QPalette::Base));
    if (!m_picture.isNull())
        p.drawImage(PictureRect(), m_picture);
}

} // namespace capturewin
