#pragma once
// GStreamer's set-up is the longest step between the program's start and its first picture:
// reading the plugin registry, then loading the plugins the first opening needs (the one that
// holds the common video decoders alone takes longer than making the player window).
// TGStreamerStart runs it on a worker thread of its own, beside the window's creation.

#include <QList>

#include <atomic>
#include <thread>

namespace engine {

class TGStreamerStart {
public:
    // Starts the worker: EnsureGStreamer, then the plugins every opening needs; with decoders
    // (there is media to open) the plugins of the common demuxers and decoders too
    // (WarmPluginNames). Anything that needs GStreamer meanwhile goes through EnsureGStreamer,
    // which waits for the worker's initialisation; a plugin the worker is still loading is waited
    // for by GStreamer's own lock.
    explicit TGStreamerStart(bool decoders);
    // Waits for the worker; plugins not begun yet are left to be loaded when used.
    ~TGStreamerStart();
    TGStreamerStart(const TGStreamerStart &) = delete;
    TGStreamerStart &operator=(const TGStreamerStart &) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
};

// The plugins the worker loads, in order: what every opening needs (the playback bins, type
// finding, our video and audio outputs), or with decoders that and then the demuxers, parsers
// and decoders of common files (the decoder plugin that MP3 and H.264 alike go to is by far the
// largest: loading it holds the program loader's lock for longer than making the whole window).
QList<const char *> WarmPluginNames(bool decoders);

} // namespace engine
