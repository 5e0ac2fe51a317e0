#pragma once
// GStreamer's set-up is a long step between the program's start and its first picture: reading
// the plugin registry, then loading the plugins the first opening needs. TGStreamerStart runs it
// on a worker thread of its own, beside the window's creation.

#include <QList>

#include <atomic>
#include <thread>

namespace engine {

class TGStreamerStart {
public:
    // Starts the worker: EnsureGStreamer, then the plugins of WarmPluginNames. Anything that
    // needs GStreamer meanwhile goes through EnsureGStreamer, which waits for the worker's
    // initialisation; a plugin the worker is still loading is waited for by GStreamer's own lock.
    TGStreamerStart();
    // Waits for the worker; plugins not begun yet are left to be loaded when used.
    ~TGStreamerStart();
    TGStreamerStart(const TGStreamerStart &) = delete;
    TGStreamerStart &operator=(const TGStreamerStart &) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
};

// The plugins the worker loads, in order: what every opening needs (the playback bins, type
// finding, our video and audio outputs), then the demuxers and parsers of common files. Not the
// decoders' plugin (libav, where MP3 and H.264 alike go): loading it holds the program loader's
// lock for longer than the whole window takes to make, and the window, which needs that lock
// too (a thread's first thread-local object, Qt's plugins), waited for it: on two processors the
// window came about 90 ms later and the first picture no sooner (bench/first_picture.sh).
QList<const char *> WarmPluginNames();

} // namespace engine
