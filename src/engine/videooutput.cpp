#include "engine/videooutput.h"

#include <QStringList>

#include <mutex>
#include <optional>

namespace engine {

namespace {

// The plain X sink's trial (a connection to the display opened and closed again, about 3 ms)
// answers for the whole run: whether it opens depends on the display alone. The other sinks'
// answers can change (the XVideo ports another program holds), so they are tried each time.
const QLatin1String kPlainSink("ximagesink");

struct PlainSinkTrial {
    std::mutex mutex;
    std::optional<bool> opens;
};

PlainSinkTrial &PlainTrial()
{
    static PlainSinkTrial trial;
    return trial;
}

ElementRef MakeVideoSink(const QString &name)
{
    ElementRef sink = MakeElement(name);
    if (!sink)
        return {};
    // The X sinks watch their window's events from a thread of their own that wakes twenty
    // times a second, and each stop of the sink waits for its next turn: up to 50 ms at this
    // trial, at each change of file, and at the opening of each file without video (playbin
    // stops the unused video sink while it prerolls). The player passes the window's expose
    // events on itself, and wants none of the others.
    for (const char *property : {"handle-expose", "handle-events"})
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(sink.get()), property))
            g_object_set(sink.get(), property, FALSE, nullptr);
    return sink;
}

bool SinkOpens(const QString &name, GstElement *sink)
{
    const bool plain = name == kPlainSink;
    if (plain) {
        const std::lock_guard lock(PlainTrial().mutex);
        if (PlainTrial().opens)
            return *PlainTrial().opens;
    }
    const bool opens = gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(sink, GST_STATE_NULL);
    if (plain) {
        const std::lock_guard lock(PlainTrial().mutex);
        PlainTrial().opens = opens;
    }
    return opens;
}

} // namespace

std::optional<bool> PlainVideoSinkOpens()
{
    const std::lock_guard lock(PlainTrial().mutex);
    return PlainTrial().opens;
}

void PrepareVideoOutput()
{
    if (ElementRef sink = MakeVideoSink(kPlainSink))
        SinkOpens(kPlainSink, sink.get());
    // Their types are set up by the first element made of each.
    for (const char *name : {"videoscale", "capsfilter", "videoconvert"})
        MakeElement(QLatin1String(name));
}

TVideoSinkChoice ChooseVideoSink(const QString &rendererAlias, bool plainOnly,
                                 const std::function<void(const QString &line)> &log)
{
    QStringList candidates = plainOnly ? QStringList{QStringLiteral("ximagesink")} : ElementAliasTargets(rendererAlias);
    if (!candidates.contains(QLatin1String("ximagesink")))
        candidates << QStringLiteral("ximagesink");
    for (const QString &name : candidates) {
        if (name == QLatin1String("glimagesink")) {
            // Its own GL window stays unmapped inside a window of ours; draw with X.
            log(QStringLiteral("video renderer glimagesink cannot draw into the video window; falling back"));
            continue;
        }
        ElementRef sink = MakeVideoSink(name);
        if (!sink)
            continue;
        if (!SinkOpens(name, sink.get())) {
            log(QStringLiteral("video renderer %1 cannot open; falling back").arg(name));
            continue;
        }
        return {sink, name};
    }
    return {};
}

TScalingOutput MakeScalingOutput(GstElement *sink)
{
    ElementRef scaler = ElementRef::Adopt(GST_ELEMENT(gst_object_ref_sink(gst_bin_new("tavio-video-scaler"))));
    ElementRef output = ElementRef::Adopt(GST_ELEMENT(gst_object_ref_sink(gst_bin_new("tavio-video-output"))));
    ElementRef scale = MakeElement(QStringLiteral("videoscale"));
    ElementRef filter = MakeElement(QStringLiteral("capsfilter"), QStringLiteral("tavio-video-size"));
    ElementRef convert = MakeElement(QStringLiteral("videoconvert"));
    if (!scaler || !output || !scale || !filter || !convert)
        return {};
    g_object_set(scale.get(), "add-borders", FALSE, nullptr);
    // The size changes while frames of the old one are still on their way: those must pass
    // until the scaler has renegotiated, or the stream stops as not negotiated.
    gst_util_set_object_arg(G_OBJECT(filter.get()), "caps-change-mode", "delayed");
    // Scaling comes first, in the decoder's own format: converting the colours of the smaller
    // picture afterwards costs a fraction of converting the full one.
    // The bins take references of their own (none of these is floating).
    gst_bin_add_many(GST_BIN(scaler.get()), scale.get(), filter.get(), nullptr);
    gst_element_link(scale.get(), filter.get());
    PadRef scaleIn = PadRef::Adopt(gst_element_get_static_pad(scale.get(), "sink"));
    PadRef scaleOut = PadRef::Adopt(gst_element_get_static_pad(filter.get(), "src"));
    gst_element_add_pad(scaler.get(), gst_ghost_pad_new("sink", scaleIn.get()));
    gst_element_add_pad(scaler.get(), gst_ghost_pad_new("src", scaleOut.get()));
    gst_bin_add_many(GST_BIN(output.get()), convert.get(), sink, nullptr);
    gst_element_link(convert.get(), sink);
    PadRef convertIn = PadRef::Adopt(gst_element_get_static_pad(convert.get(), "sink"));
    gst_element_add_pad(output.get(), gst_ghost_pad_new("sink", convertIn.get()));
    return {scaler, output, filter};
}

} // namespace engine
