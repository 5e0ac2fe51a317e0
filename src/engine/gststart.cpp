#include "engine/gststart.h"

#include "engine/audiobin.h"
#include "engine/gstsupport.h"
#include "engine/pipelinefacts.h"
#include "engine/videooutput.h"
#include "tags/playlistfiles.h"

#include <QFileInfo>

#include <gst/gst.h>

#include <chrono>

namespace engine {

QList<const char *> WarmPluginNames()
{
    // Every opening: the playback bins, file source and queues, type finding, the video
    // output's scaling and conversion (one plugin or two, by GStreamer's version), the X video
    // sinks, our audio bin and its output, the playback bins' own video filters; then MP3 with
    // ID3 tags and its decoder, MP4/MOV, Matroska, ASF and their parsers.
    return {"playback",     "coreelements", "typefindfunctions", "videoconvertscale", "videoconvert",
            "videoscale",   "ximagesink",   "xvimagesink",       "audioconvert",      "volume",
            "audiofx",      "audioresample", "autodetect",       "pulseaudio",        "videofilter",
            "deinterlace",  "id3demux",     "audioparsers",      "mpg123",            "isomp4",
            "matroska",     "asf",          "videoparsersbad"};
}

QList<const char *> DecoderPluginNames() { return {"libav"}; }

bool NeedsDecoderPlugin(const QString &path)
{
    // MPEG audio (mpg123), FLAC, Ogg Vorbis and Opus, Speex, WAV and AIFF.
    static const QStringList ownDecoders{
        QStringLiteral("mp3"),  QStringLiteral("mp2"), QStringLiteral("mp1"),  QStringLiteral("mpa"),
        QStringLiteral("mpga"), QStringLiteral("flac"), QStringLiteral("ogg"), QStringLiteral("oga"),
        QStringLiteral("opus"), QStringLiteral("spx"), QStringLiteral("wav"),  QStringLiteral("aif"),
        QStringLiteral("aiff")};
    const QFileInfo file(path);
    return file.isFile() && !IsPlaylistFile(file.fileName()) && !ownDecoders.contains(file.suffix().toLower());
}

namespace {

// A film's opening: the demuxer's, the queues' of the audio and the video, the outputs' queues.
constexpr int kStreamingThreads = 6;

// Finds the audio output that works here the way an opening does (autoaudiosink tries the
// outputs in turn) and remembers it for the first opening, which then need not try them again.
void ProbeAudioOutput()
{
    OfferReachableAudioOutputs();
    GstElement *sink = gst_element_factory_make("autoaudiosink", nullptr);
    if (!sink)
        return;
    gst_object_ref_sink(sink);
    if (gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
        // Its one child is the output it settled on.
        ForEachElement(sink, [](GstElement *chosen) {
            if (GstElementFactory *factory = gst_element_get_factory(chosen))
                RememberDefaultAudioOutput(QString::fromUtf8(GST_OBJECT_NAME(factory)));
            return false;
        });
    }
    gst_element_set_state(sink, GST_STATE_NULL);
    gst_object_unref(sink);
}

// A new thread needs the program loader's TLS lock, which loading the decoders' plugin holds
// for most of its time: an opening started meanwhile waited for it at its first streaming
// thread. GStreamer takes its streaming threads from GLib's shared pool, which keeps threads
// that have finished their work for a while: these are made now, before the plugin.
void PrepareStreamingThreads(int count)
{
    struct Latch {
        std::mutex mutex;
        std::condition_variable cv;
        int started = 0;
        int count = 0;
    } latch;
    latch.count = count;
    // Each waits for all to have started, so that they are as many threads.
    const GFunc wait = [](gpointer, gpointer data) {
        auto *l = static_cast<Latch *>(data);
        std::unique_lock lock(l->mutex);
        ++l->started;
        l->cv.notify_all();
        l->cv.wait_for(lock, std::chrono::milliseconds(200), [l] { return l->started >= l->count; });
    };
    if (g_thread_pool_get_max_unused_threads() < count)
        g_thread_pool_set_max_unused_threads(count);
    GThreadPool *pool = g_thread_pool_new(wait, &latch, count, FALSE, nullptr);
    if (!pool)
        return;
    for (int i = 0; i < count; ++i)
        g_thread_pool_push(pool, GINT_TO_POINTER(i + 1), nullptr);
    g_thread_pool_free(pool, FALSE, TRUE);  // waits for the work; the threads stay unused
}

void LoadPlugin(const char *name)
{
    GstPlugin *plugin = gst_registry_find_plugin(gst_registry_get(), name);
    if (!plugin)
        return;  // not installed here
    if (GstPlugin *loaded = gst_plugin_load(plugin))
        gst_object_unref(loaded);
    gst_object_unref(plugin);
}

} // namespace

TGStreamerStart::TGStreamerStart()
    : m_worker([this] {
          // However the worker ends, the first opening waits for no probe of it after that.
          struct Ending {
              TGStreamerStart *start;
              ~Ending()
              {
                  {
                      const std::lock_guard lock(start->m_mutex);
                      start->m_ended = true;
                  }
                  GiveUpDefaultAudioOutput();
              }
          } ending{this};
          if (!EnsureGStreamer())
              return;
          for (const char *name : WarmPluginNames()) {
              if (m_stop.load())
                  return;
              LoadPlugin(name);
          }
          TFirstOpening first;
          {
              std::unique_lock lock(m_mutex);
              m_told.wait(lock, [this] { return m_stop.load() || m_first.has_value(); });
              if (m_stop.load())
                  return;
              first = *m_first;
          }
          if (!first.any)
              return;
          ProbeAudioOutput();
          GiveUpDefaultAudioOutput();  // when no output answered; the opening then tries them itself
          if (m_stop.load())
              return;
          if (!first.needsDecoders) {
              // A film's opening makes its video output while the decoders' plugin loads, out
              // of its way; other files open at once, and this saves their opening its part.
              if (first.showsVideo)
                  PrepareVideoOutput();
              return;
          }
          PrepareStreamingThreads(kStreamingThreads);
          for (const char *name : DecoderPluginNames()) {
              if (m_stop.load())
                  return;
              LoadPlugin(name);
          }
      })
{
}

TGStreamerStart::~TGStreamerStart()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop.store(true);
    }
    m_told.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void TGStreamerStart::PrepareFirstOpening(TFirstOpening first)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_first)
            return;
        m_first = first;
        // The worker probes the audio outputs next: the first opening is to wait for its answer.
        if (first.any && !m_ended)
            ExpectDefaultAudioOutput();
    }
    m_told.notify_all();
}

} // namespace engine
