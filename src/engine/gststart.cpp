#include "engine/gststart.h"

#include "engine/gstsupport.h"

#include <gst/gst.h>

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

namespace {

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
          if (!EnsureGStreamer())
              return;
          for (const char *name : WarmPluginNames()) {
              if (m_stop.load())
                  break;
              LoadPlugin(name);
          }
      })
{
}

TGStreamerStart::~TGStreamerStart()
{
    m_stop.store(true);
    if (m_worker.joinable())
        m_worker.join();
}

} // namespace engine
