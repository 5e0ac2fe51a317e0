/*
 * Limits the threading of the decoders that playbin creates. BoundDecoderThreads connects to
 * element-setup, and OnElementSetup caps every element with an int max-threads property. Elements
 * that also have a flags thread-type property get a probe on their sink pad. When the caps event
 * arrives, the probe sets slice threading for small, slow streams and auto otherwise.
 */
#include "engine/decoderthreads.h"

#include "engine/gstsupport.h"

#include <algorithm>

namespace engine {

namespace {

// Before the decoder sees its stream's format, and so before it opens its codec with the threads
// it has been given: slices only for a picture one processor keeps up with.
GstPadProbeReturn OnDecoderSinkEvent(GstPad *, GstPadProbeInfo *info, gpointer element)
{
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    // Only caps events are looked at; every other event passes untouched.
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps *caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const GstStructure *s = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    int width = 0, height = 0, fpsN = 0, fpsD = 1;
    // Without both width and height, thread-type stays as the element had it.
    if (!s || !gst_structure_get_int(s, "width", &width) || !gst_structure_get_int(s, "height", &height))
        return GST_PAD_PROBE_OK;
    // A missing framerate leaves 0/1, which DecodesInSlices treats as 30 fps.
    gst_structure_get_fraction(s, "framerate", &fpsN, &fpsD);
    gst_util_set_object_arg(G_OBJECT(element), "thread-type",
                            DecodesInSlices(width, height, fpsN, fpsD) ? "slice" : "auto");
    return GST_PAD_PROBE_OK;
}

void OnElementSetup(GstElement *, GstElement *element, gpointer)
{
    GObjectClass *klass = G_OBJECT_GET_CLASS(element);
    GParamSpec *param = g_object_class_find_property(klass, "max-threads");
    if (!param || param->value_type != G_TYPE_INT)
        return;
    int setting = 0;
    g_object_get(element, "max-threads", &setting, nullptr);
    // A setting of 0 on 16 processors gives 16, then the kMaxDecoderThreads cap; 0 processors
    // counts as 1.
    const int bounded = BoundedDecoderThreads(setting, int(g_get_num_processors()));
    if (bounded != setting)
        g_object_set(element, "max-threads", bounded, nullptr);
    GParamSpec *kind = g_object_class_find_property(klass, "thread-type");
    if (!kind || !G_IS_PARAM_SPEC_FLAGS(kind))
        return;
    if (const PadRef sink = PadRef::Adopt(gst_element_get_static_pad(element, "sink")))
        gst_pad_add_probe(sink.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, OnDecoderSinkEvent, element, nullptr);
}

} // namespace

int BoundedDecoderThreads(int setting, int processors)
{
    // Any setting of zero or below counts as "as many as processors".
    const int own = setting > 0 ? setting : std::max(processors, 1);
    return std::min(own, kMaxDecoderThreads);
}

bool DecodesInSlices(int width, int height, int fpsN, int fpsD)
{
    const double fps = fpsN > 0 && fpsD > 0 ? double(fpsN) / fpsD : 30.0;
    // 1920x1080 at 30000/1001 is about 62.1 million pixels per second, compared against
    // kSliceThreadsPixelRate; negative sizes count as 0.
    return double(std::max(width, 0)) * std::max(height, 0) * fps <= kSliceThreadsPixelRate;
}

void BoundDecoderThreads(GstElement *playbin)
{
    // Only connects if this playbin's type has the element-setup signal.
    if (playbin && g_signal_lookup("element-setup", G_OBJECT_TYPE(playbin)))
        g_signal_connect(playbin, "element-setup", G_CALLBACK(OnElementSetup), nullptr);
}

} // namespace engine
