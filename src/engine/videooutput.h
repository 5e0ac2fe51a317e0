#pragma once
// The video output of the player's pipeline: which sink draws for a renderer, and the bins that
// scale frames to the video window in front of a sink that cannot scale by itself.

#include "engine/gstsupport.h"

#include <QString>

#include <functional>
#include <optional>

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

// Tries the plain X sink on this display (its answer is kept for the run, and ChooseVideoSink
// does not try it again) and sets up the types of the scaling bins' elements: what the first
// opening's video output would otherwise do on the window's thread. Any thread.
void PrepareVideoOutput();
// The plain X sink's kept answer; none before it has been tried.
std::optional<bool> PlainVideoSinkOpens();

// Scaling in front of a sink that cannot scale by itself, in two bins: the scaler (playbin's
// video-filter) scales the frames to the caps of its capsfilter (sizeFilter, given the window's
// size later) in the decoder's own format, and the output (playbin's video-sink) converts their
// colours for the sink. playbin keeps a queue of three frames between the two: scaled before
// it, they are a fraction of the decoded size (a 1080p film: 9 MB less).
struct TScalingOutput {
    ElementRef scaler;
    ElementRef output;
    ElementRef sizeFilter;
};

// Null bins, and the sink left alone, when an element is missing.
TScalingOutput MakeScalingOutput(GstElement *sink);

} // namespace engine
