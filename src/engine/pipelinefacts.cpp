/*
 * Reads facts about a running GStreamer pipeline and converts them into Qt values. ForEachElement
 * walks every element of a bin at any depth, and BinHasElementOf, HasStalledDemuxer and
 * ParserDurationEstimate are built on it. WatchVideoCaps connects OnVideoCaps to a pad, so that
 * every caps change posts an application message on the pipeline's bus; ReadVideoCapsMessage later
 * unpacks that message, and both sides share kVideoCapsMessage as the structure name.
 * StructureToMap and its helpers turn structure fields into QVariants, and CoverPicture picks one
 * picture sample from a tag list and copies out its bytes.
 */
#include "engine/pipelinefacts.h"

#include "engine/gstsupport.h"

#include <cstring>
#include <vector>

namespace engine {

namespace {

QVariant ValueToVariant(const GValue *value);

// Handles three kinds of value: the deprecated GValueArray, a GstValueArray and a GstValueList.
// Each element is converted recursively through ValueToVariant, so nested arrays become nested
// lists.
QVariantList ArrayToList(const GValue *value)
{
    QVariantList list;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (G_VALUE_TYPE(value) == g_value_array_get_type()) {
        const GValueArray *array = static_cast<const GValueArray *>(g_value_get_boxed(value));
        // A null boxed array gives an empty list.
        if (array)
            for (guint i = 0; i < array->n_values; ++i)
                list << ValueToVariant(g_value_array_get_nth(const_cast<GValueArray *>(array), i));
        return list;
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    const bool isArray = GST_VALUE_HOLDS_ARRAY(value);
    // Reached only for a GstValueArray or a GstValueList, because ValueToVariant calls this
    // function only for those two.
    const guint n = isArray ? gst_value_array_get_size(value) : gst_value_list_get_size(value);
    for (guint i = 0; i < n; ++i)
        list << ValueToVariant(isArray ? gst_value_array_get_value(value, i) : gst_value_list_get_value(value, i));
    return list;
}

QVariant ValueToVariant(const GValue *value)
{
    const GType type = G_VALUE_TYPE(value);
    // Switching on the fundamental type means that types derived from these basic ones are read
    // through the same getters. Enums, flags, fractions and boxed types fall through to the code
    // below.
    switch (G_TYPE_FUNDAMENTAL(type)) {
    case G_TYPE_DOUBLE:
        return g_value_get_double(value);
    case G_TYPE_FLOAT:
        return double(g_value_get_float(value));
    case G_TYPE_INT:
        return g_value_get_int(value);
    case G_TYPE_UINT:
        return g_value_get_uint(value);
    case G_TYPE_INT64:
        return qlonglong(g_value_get_int64(value));
    case G_TYPE_UINT64:
        return qulonglong(g_value_get_uint64(value));
    case G_TYPE_BOOLEAN:
        return bool(g_value_get_boolean(value));
    case G_TYPE_STRING:
        return QString::fromUtf8(g_value_get_string(value));
    default:
        break;
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const bool valueArray = type == g_value_array_get_type();
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (valueArray || GST_VALUE_HOLDS_ARRAY(value) || GST_VALUE_HOLDS_LIST(value))
        return ArrayToList(value);
    // gst_value_serialize returns a newly allocated string, which is handed to TakeGString. A
    // fraction, for example, becomes its serialised text here.
    return TakeGString(gst_value_serialize(value));
}

constexpr char kVideoCapsMessage[] = "tavio-video-caps";

// Runs on whichever thread changes the pad's caps. Posting a message moves the facts to the bus,
// so whoever reads the bus never handles them on the streaming thread.
void OnVideoCaps(GstPad *pad, GParamSpec *, gpointer data)
{
    auto *pipeline = static_cast<GstElement *>(data);
    GstCaps *caps = gst_pad_get_current_caps(pad);
    int w = 0, h = 0;
    double ft = 0;
    const bool ok = CapsVideoFacts(caps, w, h, ft);
    // gst_pad_get_current_caps returns a reference, or null when no caps are set yet. The
    // reference is dropped here whatever CapsVideoFacts answered.
    if (caps)
        gst_caps_unref(caps);
    if (!ok)
        return;
    GstStructure *s = gst_structure_new(kVideoCapsMessage, "width", G_TYPE_INT, w, "height", G_TYPE_INT, h,
                                        "frame-time", G_TYPE_DOUBLE, ft, nullptr);
    // gst_message_new_application takes ownership of the structure s, and posting the message
    // hands the message itself on.
    gst_element_post_message(pipeline, gst_message_new_application(GST_OBJECT(pipeline), s));
}

const char *FactoryClass(GstElement *element)
{
    GstElementFactory *factory = gst_element_get_factory(element);
    // Returns the factory's class string, for example one containing "Demux" or "Parser". It is
    // null for an element made without a factory.
    return factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
}

} // namespace

void ForEachElement(GstElement *bin, const std::function<bool(GstElement *element)> &visit,
                    const std::function<void()> &reset)
{
    // A null element, or one that is not a bin, is skipped without calling visit.
    if (!bin || !GST_IS_BIN(bin))
        return;
    GstIterator *it = gst_bin_iterate_recurse(GST_BIN(bin));
    GValue item = G_VALUE_INIT;
    bool done = false;
    while (!done) {
        // GST_ITERATOR_DONE and GST_ITERATOR_ERROR both end the walk through the default case.
        switch (gst_iterator_next(it, &item)) {
        case GST_ITERATOR_OK:
            done = !visit(GST_ELEMENT(g_value_get_object(&item)));
            // Resetting the GValue drops its reference to the element. A visitor that keeps the
            // element must therefore take a reference of its own, as ParserDurationEstimate does
            // with ElementRef::Share.
            g_value_reset(&item);
            break;
        // The bin's children changed during the walk. reset lets the caller drop what it gathered
        // before gst_iterator_resync restarts the walk from the first element.
        case GST_ITERATOR_RESYNC:
            if (reset)
                reset();
            gst_iterator_resync(it);
            break;
        default:
            done = true;
            break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(it);
}

QVariantMap StructureToMap(const GstStructure *s)
{
    QVariantMap map;
    if (!s)
        return map;
    const int n = gst_structure_n_fields(s);
    for (int i = 0; i < n; ++i) {
        const char *name = gst_structure_nth_field_name(s, guint(i));
        // A structure's field names are unique, so every field gets exactly one key in the map.
        map.insert(QString::fromUtf8(name), ValueToVariant(gst_structure_get_value(s, name)));
    }
    return map;
}

bool CapsVideoFacts(GstCaps *caps, int &width, int &height, double &frameTime)
{
    if (!caps || gst_caps_get_size(caps) == 0)
        return false;
    // Only the first structure of the caps is read. For example, caps of audio/x-raw give false
    // even if a later structure is video.
    const GstStructure *s = gst_caps_get_structure(caps, 0);
    if (!g_str_has_prefix(gst_structure_get_name(s), "video/"))
        return false;
    width = height = 0;
    frameTime = 0;
    // A missing width or height field leaves 0, which makes the function return false.
    gst_structure_get_int(s, "width", &width);
    gst_structure_get_int(s, "height", &height);
    int num = 0, den = 0;
    if (gst_structure_get_fraction(s, "framerate", &num, &den) && num > 0 && den > 0)
        frameTime = double(den) / double(num);
    return width > 0 && height > 0;
}

bool BinHasElementOf(GstElement *bin, const char *factoryName)
{
    bool found = false;
    ForEachElement(bin, [&](GstElement *element) {
        GstElementFactory *factory = gst_element_get_factory(element);
        // Compares the factory's object name, which is the factory name such as "ximagesink", not
        // the element's own name. Returning false stops the walk at the first match.
        found = factory && g_str_equal(GST_OBJECT_NAME(factory), factoryName);
        return !found;
    });
    return found;
}

bool HasStalledDemuxer(GstElement *bin)
{
    bool stalled = false;
    ForEachElement(bin, [&](GstElement *element) {
        const char *klass = FactoryClass(element);
        // A demuxer with no source pads yet has made no stream. Both the element's sink pad list
        // and each pad's task are read under their object locks.
        if (klass && strstr(klass, "Demux") && element->numsrcpads == 0) {
            GST_OBJECT_LOCK(element);
            for (GList *l = element->sinkpads; l && !stalled; l = l->next) {
                auto *pad = GST_PAD(l->data);
                GST_OBJECT_LOCK(pad);
                GstTask *task = GST_PAD_TASK(pad);
                // A paused task on the sink pad means the demuxer's reading loop has stopped. The
                // loop condition ends the scan at the first such pad.
                stalled = task && gst_task_get_state(task) == GST_TASK_PAUSED;
                GST_OBJECT_UNLOCK(pad);
            }
            GST_OBJECT_UNLOCK(element);
        }
        return !stalled;
    });
    return stalled;
}

double ParserDurationEstimate(GstElement *pipeline)
{
    std::vector<ElementRef> parsers;
    bool demuxed = false;
    ForEachElement(
        pipeline,
        [&](GstElement *element) {
            const char *klass = FactoryClass(element);
            // Parsers are gathered with a reference of their own, because ForEachElement drops its
            // reference after each visit.
            if (klass && strstr(klass, "Parser"))
                parsers.push_back(ElementRef::Share(element));
            else if (klass && strstr(klass, "Demux") && !strstr(klass, "Metadata"))
                demuxed = true;
            return true;
        },
        [&] {
            // On a resync the walk starts over, so the parsers and the flag are cleared to avoid
            // counting elements twice.
            parsers.clear();
            demuxed = false;
        });
    // The estimate is taken only with exactly one parser and no demuxer. With two parsers or with
    // a demuxer, the upstream byte size would not belong to a single stream.
    if (demuxed || parsers.size() != 1)
        return 0;
    PadRef sink = PadRef::Adopt(gst_element_get_static_pad(parsers[0].get(), "sink"));
    PadRef src = PadRef::Adopt(gst_element_get_static_pad(parsers[0].get(), "src"));
    gint64 bytes = 0, time = 0;
    // First, the total byte size is asked of the parser's upstream peer. Then the parser's own src
    // pad converts those bytes to time, based on what it has read so far.
    if (sink && src && gst_pad_peer_query_duration(sink.get(), GST_FORMAT_BYTES, &bytes) && bytes > 0 &&
        gst_pad_query_convert(src.get(), GST_FORMAT_BYTES, bytes, GST_FORMAT_TIME, &time) && time > 0)
        return double(time) / 1e9;
    return 0;
}

gulong WatchVideoCaps(GstPad *pad, GstElement *pipeline)
{
    // The pipeline pointer is passed as user data without a reference of its own. The handler must
    // therefore be disconnected with the returned id before the pipeline goes.
    return g_signal_connect(pad, "notify::caps", G_CALLBACK(OnVideoCaps), pipeline);
}

bool ReadVideoCapsMessage(GstMessage *message, int &width, int &height, double &frameTime)
{
    const GstStructure *s = gst_message_get_structure(message);
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_APPLICATION || !s || !gst_structure_has_name(s, kVideoCapsMessage))
        return false;
    // Fields missing from the message leave 0, while the return value is still true.
    width = height = 0;
    frameTime = 0;
    gst_structure_get_int(s, "width", &width);
    gst_structure_get_int(s, "height", &height);
    gst_structure_get_double(s, "frame-time", &frameTime);
    return true;
}

namespace {

// The "image-type" field of a picture's caps (an enum of the tag library, read as a plain
// number so that library is not needed); -1 when there is none.
int PictureKind(GstSample *sample)
{
    GstCaps *caps = gst_sample_get_caps(sample);
    const GstStructure *s = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    const GValue *value = s ? gst_structure_get_value(s, "image-type") : nullptr;
    return value && G_VALUE_HOLDS_ENUM(value) ? g_value_get_enum(value) : -1;
}

bool ReadPicture(GstSample *sample, QByteArray &bytes, QString &mediaType)
{
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return false;
    // The bytes are copied out so that the buffer can be unmapped right away. The sample's
    // reference stays with the caller.
    bytes = QByteArray(reinterpret_cast<const char *>(map.data), qsizetype(map.size));
    gst_buffer_unmap(buffer, &map);
    GstCaps *caps = gst_sample_get_caps(sample);
    const GstStructure *s = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    // The media type is the name of the first caps structure, and empty without caps.
    mediaType = s ? QString::fromUtf8(gst_structure_get_name(s)) : QString();
    return !bytes.isEmpty();
}

} // namespace

bool CoverPicture(const GstTagList *tags, QByteArray &bytes, QString &mediaType)
{
    constexpr int kFrontCover = 1;  // GST_TAG_IMAGE_TYPE_FRONT_COVER
    GstSample *chosen = nullptr;
    // Every sample fetched by index is a new reference. Each one is either kept in chosen or
    // unreffed at once.
    const guint count = gst_tag_list_get_tag_size(tags, GST_TAG_IMAGE);
    for (guint i = 0; i < count; ++i) {
        GstSample *sample = nullptr;
        if (!gst_tag_list_get_sample_index(tags, GST_TAG_IMAGE, i, &sample))
            continue;
        // The first readable picture is kept as the fallback. A later picture replaces it only
        // when it is a front cover, and a front cover ends the search.
        if (!chosen || PictureKind(sample) == kFrontCover) {
            if (chosen)
                gst_sample_unref(chosen);
            chosen = sample;
            if (PictureKind(sample) == kFrontCover)
                break;
        } else {
            gst_sample_unref(sample);
        }
    }
    if (!chosen)
        gst_tag_list_get_sample(tags, GST_TAG_PREVIEW_IMAGE, &chosen);
    if (!chosen)
        return false;
    const bool ok = ReadPicture(chosen, bytes, mediaType);
    gst_sample_unref(chosen);
    return ok;
}

} // namespace engine
