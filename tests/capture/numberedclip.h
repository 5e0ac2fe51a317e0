#pragma once
// Video clips whose frames show their own number: a 4 x 3 grid of 40 x 40 blocks, black for a 0
// bit and white for a 1 bit (bit 0 top left, row by row), big enough to survive any encoder.
// Made at test time through appsrc, so any encoder and container can carry them.

#include "engine/gstsupport.h"

#include <QImage>
#include <QString>

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

namespace numberedclip {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kBlock = 40;
constexpr int kColumns = kWidth / kBlock;
constexpr int kBits = kColumns * (kHeight / kBlock);

inline QImage FramePicture(int number)
{
    QImage p(kWidth, kHeight, QImage::Format_BGR888);
    for (int bit = 0; bit < kBits; ++bit) {
        const QRect block((bit % kColumns) * kBlock, (bit / kColumns) * kBlock, kBlock, kBlock);
        const bool on = (number >> bit) & 1;
        for (int y = block.top(); y <= block.bottom(); ++y)
            memset(p.scanLine(y) + block.left() * 3, on ? 255 : 0, size_t(kBlock) * 3);
    }
    return p;
}

// The number a picture of any size shows (sampled at each block's centre); -1 for a null one.
inline int FrameNumber(const QImage &picture)
{
    if (picture.isNull())
        return -1;
    const QImage p = picture.scaled(kWidth, kHeight).convertToFormat(QImage::Format_RGB32);
    int number = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        const QRgb c = p.pixel((bit % kColumns) * kBlock + kBlock / 2, (bit / kColumns) * kBlock + kBlock / 2);
        if (qGray(c) > 128)
            number |= 1 << bit;
    }
    return number;
}

// Encodes `frames` numbered frames at num/den frames per second with the gst-launch description
// `encode` (for example "jpegenc ! avimux") into the file; true when it was written.
inline bool Make(const QString &path, int frames, int num, int den, const QString &encode)
{
    if (!engine::EnsureGStreamer())
        return false;
    const QString description = QStringLiteral("appsrc name=src format=time block=true ! videoconvert ! %1 ! filesink location=\"%2\"")
                                    .arg(encode, path);
    engine::GErrorHolder error;
    engine::ElementRef pipeline = engine::ElementRef::Adopt(gst_parse_launch(description.toUtf8().constData(), error.out()));
    if (!pipeline || error)
        return false;
    engine::ElementRef src = engine::ElementRef::Adopt(gst_bin_get_by_name(GST_BIN(pipeline.get()), "src"));
    engine::CapsRef caps = engine::CapsRef::Adopt(gst_caps_new_simple(
        "video/x-raw", "format", G_TYPE_STRING, "BGR", "width", G_TYPE_INT, kWidth, "height", G_TYPE_INT, kHeight,
        "framerate", GST_TYPE_FRACTION, num, den, nullptr));
    g_object_set(src.get(), "caps", caps.get(), nullptr);
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    for (int n = 0; n < frames; ++n) {
        const QImage picture = FramePicture(n);
        const gsize rowBytes = kWidth * 3;
        const gsize stride = (rowBytes + 3) / 4 * 4;
        GstBuffer *buffer = gst_buffer_new_allocate(nullptr, stride * kHeight, nullptr);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_WRITE);
        for (int y = 0; y < kHeight; ++y)
            memcpy(map.data + y * stride, picture.constScanLine(y), rowBytes);
        gst_buffer_unmap(buffer, &map);
        GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(GstClockTime(n), GST_SECOND * den, guint64(num));
        GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(1, GST_SECOND * den, guint64(num));
        if (gst_app_src_push_buffer(GST_APP_SRC(src.get()), buffer) != GST_FLOW_OK)
            break;
    }
    gst_app_src_end_of_stream(GST_APP_SRC(src.get()));
    engine::BusRef bus = engine::BusRef::Adopt(gst_element_get_bus(pipeline.get()));
    GstMessage *message = gst_bus_timed_pop_filtered(bus.get(), 120 * GST_SECOND,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message)
        gst_message_unref(message);
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return ok;
}

} // namespace numberedclip
