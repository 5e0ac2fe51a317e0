/*
 * Runs GStreamer's discoverer over one local file and walks the report it produces. DiscoverFile
 * pushes a private main context as the thread default, connects the discoverer's signals to a
 * DiscoveryRun, and runs that run's loop until the discoverer finishes or a timer watch gives up
 * on a stalled demuxer. The source-setup callback records the discoverer's pipeline under a lock,
 * and the watch reads it from there. ForEachStream walks the stream tree depth-first, and
 * FirstMovingVideo picks the first video stream that is not a still image.
 */
#include "engine/discovery.h"

#include "engine/gstsupport.h"
#include "engine/pipelinefacts.h"
#include "platform/files.h"

#include <algorithm>
#include <mutex>

namespace engine {

namespace {

// How often the watch checks the discoverer's pipeline for a demuxer that gave up.
constexpr guint kWatchIntervalMs = 100;

struct DiscovererDeleter {
    void operator()(GstDiscoverer *d) const { g_object_unref(d); }
};

// One discovery on a main context of its own, so that any thread can run one.
struct DiscoveryRun {
    // Each run owns its context and loop; the destructor releases the loop before the context it
    // was made on.
    GMainContext *context = g_main_context_new();
    GMainLoop *loop = g_main_loop_new(context, FALSE);
    // Holds a reference of its own, taken in OnDiscovered.
    DiscovererInfoRef info;
    // Guards the pipeline pointer between the source-setup callback and the watch.
    std::mutex lock;
    GstElement *pipeline = nullptr;  // the discoverer's pipeline, once its source is made
    // Set only by the watch; DiscoverFile then drops any report.
    bool gaveUp = false;

    ~DiscoveryRun()
    {
        if (pipeline)
            gst_object_unref(pipeline);
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    // Climbs from the source to its topmost ancestor, releasing each reference as it takes the
    // parent's, so only the top's reference is left. Only the first bin found is kept.
    static void OnSourceSetup(GstDiscoverer *, GstElement *source, gpointer data)
    {
        auto *run = static_cast<DiscoveryRun *>(data);
        auto *top = static_cast<GstObject *>(gst_object_ref(source));
        while (GstObject *parent = gst_object_get_parent(top)) {
            gst_object_unref(top);
            top = parent;
        }
        std::lock_guard<std::mutex> guard(run->lock);
        if (run->pipeline || !GST_IS_BIN(top)) {
            gst_object_unref(top);
            return;
        }
        run->pipeline = GST_ELEMENT(top);
    }
    static void OnDiscovered(GstDiscoverer *, GstDiscovererInfo *found, GError *, gpointer data)
    {
        // Any earlier report is released by reset when a later one arrives.
        static_cast<DiscoveryRun *>(data)->info.reset(static_cast<GstDiscovererInfo *>(g_object_ref(found)));
    }
    static void OnFinished(GstDiscoverer *, gpointer data)
    {
        // Makes g_main_loop_run in DiscoverFile return.
        g_main_loop_quit(static_cast<DiscoveryRun *>(data)->loop);
    }
    static gboolean OnWatch(gpointer data)
    {
        auto *run = static_cast<DiscoveryRun *>(data);
        // Takes a reference under the lock and runs the stall check outside it, so the lock is
        // never held during the check.
        GstElement *pipeline = nullptr;
        {
            std::lock_guard<std::mutex> guard(run->lock);
            if (run->pipeline)
                pipeline = GST_ELEMENT(gst_object_ref(run->pipeline));
        }
        if (pipeline) {
            // While the decoding bin tries an element it swallows that element's errors; a demuxer
            // that fails then (a file cut off before its index does so at once) stops without a
            // stream and nothing ever tells, so the whole limit would be waited out.
            const bool gaveUp = HasStalledDemuxer(pipeline);
            gst_object_unref(pipeline);
            if (gaveUp) {
                run->gaveUp = true;
                g_main_loop_quit(run->loop);
                return G_SOURCE_REMOVE;
            }
        }
        return G_SOURCE_CONTINUE;
    }
};

// Consumes the reference to the stream it is given. A container's children are visited at one more
// depth, and its own next link is not followed. Depth also grows along a chain, so 64 nesting
// levels and chain steps together end the walk.
void VisitStream(GstDiscovererStreamInfo *stream, const std::function<void(GstDiscovererStreamInfo *)> &visit,
                 int depth)
{
    // A chain of streams is short; the depth only guards against a malformed report.
    constexpr int kMaxDepth = 64;
    while (stream && depth < kMaxDepth) {
        visit(stream);
        if (GST_IS_DISCOVERER_CONTAINER_INFO(stream)) {
            GList *children = gst_discoverer_container_info_get_streams(GST_DISCOVERER_CONTAINER_INFO(stream));
            for (GList *l = children; l; l = l->next)
                VisitStream(gst_discoverer_stream_info_ref(static_cast<GstDiscovererStreamInfo *>(l->data)), visit,
                            depth + 1);
            gst_discoverer_stream_info_list_free(children);
            gst_discoverer_stream_info_unref(stream);
            return;
        }
        GstDiscovererStreamInfo *next = gst_discoverer_stream_info_get_next(stream);
        gst_discoverer_stream_info_unref(stream);
        stream = next;
        ++depth;
    }
    // Reached only when the depth limit stopped the walk with a stream still held.
    if (stream)
        gst_discoverer_stream_info_unref(stream);
}

} // namespace

DiscovererInfoRef DiscoverFile(const QString &fileName, std::chrono::milliseconds timeout)
{
    if (fileName.isEmpty() || timeout.count() <= 0)
        return nullptr;
    if (!platform::GetFileStatus(fileName).isRegular)
        return nullptr;
    if (!EnsureGStreamer())
        return nullptr;

    GErrorHolder error;
    // The timeout in nanoseconds, e.g. 1500 ms gives 1500 × GST_MSECOND = 1.5e9.
    const GstClockTime limit = GstClockTime(std::max<long long>(timeout.count(), 1)) * GST_MSECOND;
    DiscoveryRun run;
    // Pushed before the discoverer is made, so its signals and the watch dispatch on this run's
    // context.
    g_main_context_push_thread_default(run.context);
    {
        // Scoped so the discoverer is released before the context is popped.
        std::unique_ptr<GstDiscoverer, DiscovererDeleter> discoverer(gst_discoverer_new(limit, error.out()));
        if (discoverer) {
            g_signal_connect(discoverer.get(), "source-setup", G_CALLBACK(DiscoveryRun::OnSourceSetup), &run);
            g_signal_connect(discoverer.get(), "discovered", G_CALLBACK(DiscoveryRun::OnDiscovered), &run);
            g_signal_connect(discoverer.get(), "finished", G_CALLBACK(DiscoveryRun::OnFinished), &run);
            GSource *watch = g_timeout_source_new(kWatchIntervalMs);
            g_source_set_callback(watch, DiscoveryRun::OnWatch, &run, nullptr);
            g_source_attach(watch, run.context);
            gst_discoverer_start(discoverer.get());
            const QByteArray uri = UriOfFile(fileName);
            // The loop runs only if the URI was queued; otherwise the discoverer is stopped at
            // once.
            if (gst_discoverer_discover_uri_async(discoverer.get(), uri.constData()))
                g_main_loop_run(run.loop);
            gst_discoverer_stop(discoverer.get());
            // Removing the watch here keeps OnWatch from reaching run after this function returns.
            g_source_destroy(watch);
            g_source_unref(watch);
        }
    }
    g_main_context_pop_thread_default(run.context);
    DiscovererInfoRef info = std::move(run.info);
    if (!info || run.gaveUp)
        return nullptr;
    const GstDiscovererResult result = gst_discoverer_info_get_result(info.get());
    // A report with missing plugins still counts as media.
    if (result != GST_DISCOVERER_OK && result != GST_DISCOVERER_MISSING_PLUGINS)
        return nullptr;
    return info;
}

void ForEachStream(GstDiscovererInfo *info, const std::function<void(GstDiscovererStreamInfo *)> &visit)
{
    // Each step holds a reference of its own; the info keeps every stream alive besides.
    VisitStream(gst_discoverer_info_get_stream_info(info), visit, 0);
}

GstDiscovererVideoInfo *FirstMovingVideo(GstDiscovererInfo *info)
{
    GList *videos = gst_discoverer_info_get_video_streams(info);
    GstDiscovererVideoInfo *found = nullptr;
    for (GList *l = videos; l && !found; l = l->next) {
        auto *video = static_cast<GstDiscovererVideoInfo *>(l->data);
        if (!gst_discoverer_video_info_is_image(video))
            found = video;
    }
    // The list holds references of its own; the info keeps the stream alive.
    gst_discoverer_stream_info_list_free(videos);
    // Borrowed from info; the caller must not release it.
    return found;
}

} // namespace engine
