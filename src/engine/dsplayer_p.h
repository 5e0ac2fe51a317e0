#pragma once
// The player's GStreamer side, shared by its source files and kept out of its header.

#include "engine/dsplayer.h"
#include "engine/gstbusbridge.h"
#include "engine/gstsupport.h"
#include "engine/videoquality.h"
#include "platform/filelock.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

struct TMyDirectShowPlayer::Impl {
    // LOCK_SH on the open file from Open to Close: a tag write of our property window waits
    // until no player of ours holds the file (other programs take no such lock).
    platform::SharedFileLock fileLock;
    engine::ElementRef pipeline;   // a playbin
    engine::ElementRef videoSink;  // the element that draws (overlay, statistics)
    engine::ElementRef videoBin;   // what playbin was given as video-sink (videoSink or a bin around it)
    engine::ElementRef videoFilter; // what playbin was given as video-filter (the scaler before ximagesink)
    engine::ElementRef sizeFilter; // the size the frames are scaled to there
    engine::ElementRef audioBin;   // our audio output (volume and balance)
    engine::PadRef videoPad;       // the decoded video stream (caps changes come from here)
    gulong capsHandler = 0;
    bool windowSink = false;       // the video sink draws into our video window
    // The sink fits the picture into the video window itself (the overlay sink under VMR7), so
    // the window covers the owner; otherwise the window is laid out to the picture's box.
    bool sinkKeepsAspect = false;
    QString videoSinkFactory;
    QPointer<engine::TGstBusBridge> bridge;
    QByteArray uri;

    // The first error of the opening, for the fallback decisions.
    bool openError = false;
    GQuark openErrorDomain = 0;
    int openErrorCode = 0;
    bool openErrorFromVideoSink = false;

    // A flushing seek or step in flight: the position reads as its target until it settles.
    bool seekPending = false;
    double seekTarget = 0;
    double pipelineRate = 1.0;  // the rate the pipeline plays at: a new one plays at normal speed
    bool atStart = false;       // opened, and not played, stepped or moved since: it stands at 0
    double lastPosition = 0;

    engine::TVideoQuality quality;

    GstElement *Pipe() const { return pipeline.get(); }
};
