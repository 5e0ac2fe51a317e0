#pragma once
// The video output of the player's pipeline: which sink draws for a renderer, and the bin that
// scales frames to the video window in front of a sink that cannot scale by itself.

#include "engine/gstsupport.h"

#include <QString>

#include <functional>

namespace engine {

struct TVideoSinkChoice {
    ElementRef sink;  // null when none could open
    QString factory;  // its factory name
};

// The first sink that opens of those the renderer's alias stands for ("Video Renderer",
// "Overlay Mixer", ...), with ximagesink last, or ximagesink alone when plainOnly. Sinks that
// cannot draw into a window of ours (glimagesink) or cannot open are passed over and logged.
// The sink's own watch of its window's events is off: the owner passes the expose events on.
TVideoSinkChoice ChooseVideoSink(const QString &rendererAlias, bool plainOnly,
                                 const std::function<void(const QString &line)> &log);

// A bin that converts and scales the frames to the caps of its capsfilter (sizeFilter, given
// the window's size later) and hands them to the sink; null, and the sink left alone, when an
// element is missing.
ElementRef MakeScalingBin(GstElement *sink, ElementRef &sizeFilter);

} // namespace engine
