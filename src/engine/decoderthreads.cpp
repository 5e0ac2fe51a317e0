#include "engine/decoderthreads.h"

#include <algorithm>

namespace engine {

namespace {

void OnElementSetup(GstElement *, GstElement *element, gpointer)
{
    GParamSpec *param = g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads");
    if (!param || param->value_type != G_TYPE_INT)
        return;
    int setting = 0;
    g_object_get(element, "max-threads", &setting, nullptr);
    const int bounded = BoundedDecoderThreads(setting, int(g_get_num_processors()));
    if (bounded != setting)
        g_object_set(element, "max-threads", bounded, nullptr);
}

} // namespace

int BoundedDecoderThreads(int setting, int processors)
{
    const int own = setting > 0 ? setting : std::max(processors, 1);
    return std::min(own, kMaxDecoderThreads);
}

void BoundDecoderThreads(GstElement *playbin)
{
    if (playbin && g_signal_lookup("element-setup", G_OBJECT_TYPE(playbin)))
        g_signal_connect(playbin, "element-setup", G_CALLBACK(OnElementSetup), nullptr);
}

} // namespace engine
