// The frame strip's controls, choosing a slot, the selected frame's zoom and the clipboard.
#include "capturewin/bmpcaptureex.h"

#include "capture/capturetexts.h"
#include "capturewin/capturezoom.h"
#include "capturewin/pictureview.h"
#include "widgets/appinfo.h"

#include <QAction>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>

namespace {

// Thumbnails are scaled into 80×60, and each slot's image label is placed at (3, 2) with this
// size.
constexpr QSize kStripImageSize(80, 60);

// For example, ("Panel", 3) gives "Panel_3". The same number ties a slot's panel, image and label
// together for lookup.
QString SlotName(const char *kind, int slot)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(kind)).arg(slot);
}

// The slot number at the end of a control's name ("Image_12" gives 12); -1 when there is none.
int TrailingNumber(const QString &name)
{
    // "Image_12" gives 12. "Image_x" fails toInt and gives -1, and so does a name without an
    // underscore.
    const qsizetype bar = name.lastIndexOf(QLatin1Char('_'));
    if (bar < 0)
        return -1;
    bool ok = false;
    const int n = name.mid(bar + 1).toInt(&ok);
    return ok ? n : -1;
}

void ShowStripPicture(QLabel *image, const QImage &picture)
{
    // The picture is scaled within 80×60 keeping proportions, so 640×480 becomes 80×60 and
    // 1920×1080 becomes 80×45.
    if (picture.isNull())
        image->clear();
    else
        image->setPixmap(QPixmap::fromImage(picture.scaled(kStripImageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace

QWidget *TApp_TOOLBmpCaptureEx::SlotPanel(int slot) const
{
    // Only direct children of Panel_Frame are searched. A slot that was removed, or a number such
    // as -1, finds nothing and gives null.
    return Panel_Frame->findChild<QWidget *>(SlotName("Panel", slot), Qt::FindDirectChildrenOnly);
}

QLabel *TApp_TOOLBmpCaptureEx::SlotImage(int slot) const
{
    QWidget *panel = SlotPanel(slot);
    return panel ? panel->findChild<QLabel *>(SlotName("Image", slot)) : nullptr;
}

QLabel *TApp_TOOLBmpCaptureEx::SlotLabel(int slot) const
{
    QWidget *panel = SlotPanel(slot);
    return panel ? panel->findChild<QLabel *>(SlotName("Label", slot)) : nullptr;
}

// This maps a focused or clicked widget back to its slot. The name must carry a slot prefix and a
// number inside the strip, and the widget must be that slot's panel or a direct child of it;
// otherwise the result is -1.
int TApp_TOOLBmpCaptureEx::SlotOfControl(const QObject *control) const
{
    if (!control || control->parent() == nullptr)
        return -1;
    const QString name = control->objectName();
    if (!name.startsWith(QLatin1String("Panel_")) && !name.startsWith(QLatin1String("Image_"))
        && !name.startsWith(QLatin1String("Label_")))
        return -1;
    const int slot = TrailingNumber(name);
    if (slot < 0 || slot >= int(m_strip.size()))
        return -1;
    const QObject *panel = SlotPanel(slot);
    return (control == panel || control->parent() == panel) ? slot : -1;
}

// The strip grows or shrinks to slotCount. The panels and m_strip stay index-aligned, with slot i
// always at m_strip[i].
void TApp_TOOLBmpCaptureEx::AddSlotControls(int slotCount)
{
    const int old = int(m_strip.size());
    for (int i = old; i < slotCount; ++i) {
        auto *panel = new QFrame(Panel_Frame);
        panel->setObjectName(SlotName("Panel", i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        panel->setAutoFillBackground(true);
        // Panel, image and label all report their events to this window's event filter.
        panel->installEventFilter(this);
        auto *image = new QLabel(panel);
        image->setObjectName(SlotName("Image", i));
        image->setGeometry(3, 2, kStripImageSize.width(), kStripImageSize.height());
        image->setAlignment(Qt::AlignCenter);
        image->setToolTip(QStringLiteral("ダブルクリックでこのフレームからキャプチャ ([Shift]キー併用でこのフレームの前からキャプチャ)"));
        image->setStatusTip(QStringLiteral("ダブルクリックでこのフレームからキャプチャ ([Shift]キー併用でこのフレームの前からキャプチャ)"));
        image->installEventFilter(this);
        auto *label = new QLabel(panel);
        label->setObjectName(SlotName("Label", i));
        // The time label sits under the thumbnail, at y 62, across the slot's width.
        label->setGeometry(0, 62, kSlotWidth, 14);
        label->setAlignment(Qt::AlignCenter);
        label->installEventFilter(this);
        // A new slot shows what the last old one showed (the capture copied its record).
        m_strip.push_back(old > 0 ? m_strip[size_t(old - 1)] : QImage());
        ShowStripPicture(image, m_strip.back());
        // While a capture runs, no slot time is asked for, and -1 is passed instead.
        label->setText(capture::SlotTimeText(m_capture->Capturing() ? -1 : m_capture->SlotTime(i)));
        panel->show();
    }
    // Slots are removed from the end. Deleting a panel also deletes its image and label, and
    // pop_back keeps m_strip aligned with the panels.
    for (int i = old - 1; i >= slotCount; --i) {
        delete SlotPanel(i);
        m_strip.pop_back();
    }
    // A selection past the new end is dropped.
    if (m_selectedSlot >= slotCount)
        m_selectedSlot = -1;
    Command(u"Action_CaptureBack")->setText(capture::CaptureBackCaption(slotCount));
    Command(u"Action_CaptureNext")->setText(capture::CaptureNextCaption(slotCount));
    Command(u"Action_CaptureBack")->setToolTip(capture::CaptureBackHint(slotCount));
    Command(u"Action_CaptureNext")->setToolTip(capture::CaptureNextHint(slotCount));
    Command(u"Action_CaptureBack")->setStatusTip(capture::CaptureBackHint(slotCount));
    Command(u"Action_CaptureNext")->setStatusTip(capture::CaptureNextHint(slotCount));
    ArrangeLayout();
}

void TApp_TOOLBmpCaptureEx::ShowStripFromSlots()
{
    // Only slots present in both the strip and the capture are updated. copy() gives the strip its
    // own pixels, independent of the capture's slot.
    for (int i = 0; i < int(m_strip.size()) && i < m_capture->SlotCount(); ++i) {
        const capture::T_TimeBitmap &slot = m_capture->Slot(i);
        m_strip[size_t(i)] = slot.Picture.copy();
        if (QLabel *image = SlotImage(i))
            ShowStripPicture(image, m_strip[size_t(i)]);
        if (QLabel *label = SlotLabel(i))
            label->setText(capture::SlotTimeText(slot.Time));
    }
}

void TApp_TOOLBmpCaptureEx::ClearStrip()
{
    // Every thumbnail, time and highlight is reset, and the selection and zoomed picture are
    // emptied.
    for (int i = 0; i < int(m_strip.size()); ++i) {
        m_strip[size_t(i)] = QImage();
        if (QLabel *image = SlotImage(i))
            image->clear();
        if (QLabel *label = SlotLabel(i))
            label->clear();
        if (QWidget *panel = SlotPanel(i))
            panel->setBackgroundRole(QPalette::Button);
    }
    m_selectedSlot = -1;
    SetSelectedPicture(QImage());
}

void TApp_TOOLBmpCaptureEx::SelectSlot(int slot)
{
    // Nothing happens before anything is captured, or for a slot without widgets such as -1.
    if (!m_capture->HasPicture() || !SlotPanel(slot) || !SlotImage(slot))
        return;
    m_selectedSlot = slot;
    // The selected panel is drawn Dark and every other panel Button.
    for (int i = 0; i < int(m_strip.size()); ++i) {
        if (QWidget *panel = SlotPanel(i))
            panel->setBackgroundRole(i == slot ? QPalette::Dark : QPalette::Button);
    }
    // Choosing a frame also puts it on the clipboard.
    SetSelectedPicture(m_strip[size_t(slot)].copy());
    CopySelected();
}

void TApp_TOOLBmpCaptureEx::MoveSlot(int delta)
{
    if (!m_capture->HasPicture() || m_strip.empty())
        return;
    // A focused slot control takes precedence over the stored selection.
    int current = m_selectedSlot;
    if (QWidget *focus = QApplication::focusWidget(); focus) {
        if (const int slot = SlotOfControl(focus); slot >= 0)
            current = slot;
    }
    // Without an active grabber the step is ignored and the current slot is selected again.
    if (!m_capture->GrabberActive())
        delta = 0;
    // With 5 slots and no selection (current -1, delta 0) the first slot is chosen. From slot 4
    // with +1 it stays at slot 4.
    SelectSlot(std::clamp(current + delta, 0, int(m_strip.size()) - 1));
}

void TApp_TOOLBmpCaptureEx::SetSelectedPicture(const QImage &picture)
{
    m_selected = picture;
    Image_Bitmap->SetPicture(picture);
    Image_Bitmap->setVisible(!picture.isNull());
    // In fit mode the new picture is fitted again. Otherwise the current geometry stays and only
    // the percentage changes.
    if (m_fit)
        ZoomFit();
    else
        UpdateZoomLabel();
}

QRect TApp_TOOLBmpCaptureEx::ImageRect() const
{
    return Image_Bitmap->geometry();
}

void TApp_TOOLBmpCaptureEx::ZoomFit()
{
    m_fit = true;
    Command(u"Action_ZoomAlwaysFit")->setChecked(true);
    // For example, a 640×480 frame in a 400×400 area fits as 400×300 and is placed at (0, 50).
    const QSize fitted = capturewin::FittedSize(m_selected.size(), Grid_Bitmap->size());
    Image_Bitmap->setGeometry(QRect(QPoint((Grid_Bitmap->width() - fitted.width()) / 2,
                                           (Grid_Bitmap->height() - fitted.height()) / 2),
                                    fitted));
    UpdateZoomLabel();
}

void TApp_TOOLBmpCaptureEx::Zoom100(QPoint mouse, bool mouseInside)
{
    if (m_selected.isNull())
        return;
    m_fit = false;
    Command(u"Action_ZoomAlwaysFit")->setChecked(false);
    // Passing the picture's own size shows it at 100%, around the mouse when the mouse is inside.
    Image_Bitmap->setGeometry(
        capturewin::ZoomAround(ImageRect(), m_selected.size(), Grid_Bitmap->size(), mouse, mouseInside));
    UpdateZoomLabel();
}

void TApp_TOOLBmpCaptureEx::ZoomStep(bool up, bool fine, QPoint mouse, bool mouseInside)
{
    if (m_selected.isNull())
        return;
    m_fit = false;
    Command(u"Action_ZoomAlwaysFit")->setChecked(false);
    const QSize area = Grid_Bitmap->size();
    // The width is stepped first, and the height follows from that width to keep proportions.
    const int width = capturewin::ZoomedWidth(m_selected.size(), area, ImageRect().width(), up, fine);
    const int height = capturewin::ZoomedHeight(m_selected.size(), area, width);
    Image_Bitmap->setGeometry(capturewin::ZoomAround(ImageRect(), QSize(width, height), area, mouse, mouseInside));
    UpdateZoomLabel();
}

void TApp_TOOLBmpCaptureEx::UpdateZoomLabel()
{
    Label_Stretch->setText(m_selected.isNull() ? QString()
                                               : capturewin::ZoomLabelText(ImageRect().width(), m_selected.width()));
}

void TApp_TOOLBmpCaptureEx::CopySelected()
{
    if (m_selected.isNull())
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Without a clipboard the user gets a message and nothing is copied.
    if (!clipboard) {
        MsgBoxInfo(QStringLiteral("クリップボードへコピーできませんでした"));
        return;
    }
    // The frame is BGR in memory; the clipboard gets an ordinary RGB picture.
    clipboard->setImage(m_selected.convertToFormat(QImage::Format_RGB32));
}
