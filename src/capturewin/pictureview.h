#pragma once
// TMyPictureView: a widget that paints one picture. Fitted, it shows the picture at its fitted
// size, centred, on the widget's background (the video preview); otherwise the picture fills the
// widget (the selected frame, whose widget the zoom sizes and moves). User-interface thread.

#include <QImage>
#include <QWidget>

namespace capturewin {

class TMyPictureView : public QWidget {
    Q_OBJECT
public:
    explicit TMyPictureView(bool fitted, QWidget *parent = nullptr);
    void SetPicture(const QImage &picture);
    QImage Picture() const { return m_picture; }
    // Where the picture is drawn, in the widget's coordinates.
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    bool m_fitted;
};

} // namespace capturewin
