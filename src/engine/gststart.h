#pragma once
// GStreamer's set-up is a long step between the program's start and its first picture: reading
// the plugin registry, then loading the plugins the first opening needs. TGStreamerStart runs it
// on a worker thread of its own, beside the window's creation.

#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace engine {

// What the program's first opening will need, as far as its command line tells.
struct TFirstOpening {
    bool any = false;            // something is to be opened
    bool needsDecoders = false;  // a file for the decoders' plugin
    bool showsVideo = false;     // the window draws video on this display (X)
};

class TGStreamerStart {
public:
    // Starts the worker: EnsureGStreamer, then the plugins of WarmPluginNames. Anything that
    // needs GStreamer meanwhile goes through EnsureGStreamer, which waits for the worker's
    // initialisation; a plugin the worker is still loading is waited for by GStreamer's own lock.
    // It needs nothing of the program: the earlier it starts, the sooner the first opening can.
    TGStreamerStart();
    // Waits for the worker; plugins not begun yet are left to be loaded when used.
    ~TGStreamerStart();
    TGStreamerStart(const TGStreamerStart &) = delete;
    TGStreamerStart &operator=(const TGStreamerStart &) = delete;

    // Once, when the window's thread has done what needs the program loader's lock (see
    // DecoderPluginNames): for a first opening the worker goes on after its plugins. It finds the
    // audio output that works here (RememberDefaultAudioOutput; the first opening waits for that
    // answer), and loads the decoders' plugin when the file needs it; for other files, whose
    // opening comes sooner, it prepares the video output (PrepareVideoOutput). Until then it
    // waits; without a first opening it ends.
    void PrepareFirstOpening(TFirstOpening first);

private:
    std::mutex m_mutex;
    std::condition_variable m_told;
    std::optional<TFirstOpening> m_first;
    bool m_ended = false;  // the worker has returned
    std::atomic<bool> m_stop{false};
    std::thread m_worker;  // last: it uses the members above
};

// The plugins the worker loads, in order: what every opening needs (the playback bins, type
// finding, our video and audio outputs), then the demuxers and parsers of common files.
QList<const char *> WarmPluginNames();

// The plugin of the decoders most files need (libav: H.264, AAC and the rest; MP3 has its own),
// loaded last. Loading it takes longer than the window takes to make, holds the program loader's
// lock all the while, and keeps one processor busy: the window's thread must by then have done
// everything that needs that lock (its plugins, its first thread-local objects), and it is not
// loaded for a first opening that may not need it (bench/first_picture.sh: a 1080p H.264 film
// shows about 60 ms sooner, a folder of MP3s would play about 20 ms later).
QList<const char *> DecoderPluginNames();

// Whether opening path is likely to need that plugin: a file (not a folder or a playlist, whose
// first entry is not known yet) that is not one of the sounds GStreamer decodes by itself.
bool NeedsDecoderPlugin(const QString &path);

} // namespace engine
