// Frames per second the capture engine hands over from a 1080p H.264 clip with its sink unsynced
// (each frame copied into a slot picture, as a capture run copies it), beside gst-launch-1.0
// decoding the same clip and converting it to BGR into fakesink sync=false. Prints both rates and
// their ratio; the target is at least 90 %.
//
//   capture_rate [frames]      (default 240; the clip is made first, in a temporary folder)

#include "capture/gstcaptureengine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

bool RunGst(const QStringList &words, qint64 *elapsedMs = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    p.start(QStringLiteral("gst-launch-1.0"), QStringList{QStringLiteral("-q")} + words);
    if (!p.waitForFinished(600000))
        return false;
    if (elapsedMs)
        *elapsedMs = timer.elapsed();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// One pass of the engine over the clip: frames delivered per second, from Open to the end.
double EngineRate(const QString &clip, int *frames)
{
    capture::TGstCaptureEngine::Options options;
    options.audioSink = QStringLiteral("fakesink sync=false");
    options.sync = false;
    capture::TGstCaptureEngine engine(options);
    QImage slot(1920, 1080, QImage::Format_BGR888);
    std::atomic<int> count{0};
    std::atomic<bool> ended{false};
    engine.OnFrame = [&](const capture::TCaptureFrame &frame) {
        if (frame.preroll || frame.width != slot.width() || frame.height != slot.height())
            return;
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(slot.scanLine(y), frame.data + size_t(y) * size_t(frame.stride), size_t(frame.width) * 3);
        ++count;
    };
    engine.OnEndOfStream = [&] { ended = true; };
    QElapsedTimer timer;
    timer.start();
    if (engine.Open(clip, true).error != capture::TCaptureOpenError::None)
        return 0;
    engine.Play();
    while (!ended)
        QThread::msleep(1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    engine.Close();
    *frames = count;
    return count / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(30, atoi(argv[1])) : 240;
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("hd.mp4"));
    std::printf("making %d frames of 1080p H.264...\n", frames);
    if (!RunGst({QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=%1").arg(frames),
                 QStringLiteral("pattern=ball"), QStringLiteral("!"),
                 QStringLiteral("video/x-raw,width=1920,height=1080,framerate=30/1"), QStringLiteral("!"),
                 QStringLiteral("x264enc"), QStringLiteral("speed-preset=superfast"), QStringLiteral("!"),
                 QStringLiteral("h264parse"), QStringLiteral("!"), QStringLiteral("mp4mux"), QStringLiteral("!"),
                 QStringLiteral("filesink"), QStringLiteral("location=") + clip})) {
        std::fprintf(stderr, "the clip could not be made\n");
        return 1;
    }

    // Best of three for each, alternating, so both see the same machine load.
    double ours = 0, theirs = 0;
    int delivered = 0;
    const QString uri = QStringLiteral("uri=file://") + QFileInfo(clip).absoluteFilePath();
    for (int pass = 0; pass < 3; ++pass) {
        ours = std::max(ours, EngineRate(clip, &delivered));
        qint64 ms = 0;
        if (!RunGst({QStringLiteral("playbin"), uri,
                     QStringLiteral("video-sink=videoconvert ! video/x-raw,format=BGR ! fakesink sync=false"),
                     QStringLiteral("audio-sink=fakesink sync=false")},
                    &ms)) {
            std::fprintf(stderr, "gst-launch-1.0 failed\n");
            return 1;
        }
        theirs = std::max(theirs, ms > 0 ? frames * 1000.0 / double(ms) : 0.0);
    }
    std::printf("capture engine: %.1f frames/s (%d of %d frames)\n", ours, delivered, frames);
    std::printf("gst-launch-1.0: %.1f frames/s (process start included)\n", theirs);
    std::printf("ratio: %.0f %%\n", theirs > 0 ? 100.0 * ours / theirs : 0.0);
    return delivered == frames ? 0 : 1;
}
