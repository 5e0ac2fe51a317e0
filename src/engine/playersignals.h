#pragma once
// TMyPlayerSignals: the playback component's events as Qt signals. The component reports through
// one std::function per event; this adapter is the one place that sets them, so any number of
// parts (the player window, its helpers, the desktop's media controls) can connect, each with a
// context object of its own that ends its connections when it goes.

#include <QObject>

class TMyDirectShowPlayer;
class TMyDSPlayer;

class TMyPlayerSignals : public QObject {
    Q_OBJECT
public:
    // The adapter of a component, made on first use as the component's child.
    static TMyPlayerSignals *Of(TMyDSPlayer *player);

Q_SIGNALS:
    void mediaOpened();
    void mediaStarted();
    void mediaEnded();
    void mediaPaused();
    void mediaPlaying();
    void mediaStopped();
    void mediaClosed();
    void mediaError();
    // An entry left the list (one that could not be played).
    void mediaDeleted();
    void mediaEvent(int code, int param1, int param2);
    void videoSizeChanged(int width, int height);
    // The position jumped to seconds (a seek, a replay, a frame step); not for normal advance.
    void seeked(double seconds);
    // The open file's tags brought a cover picture (the component's CoverImage).
    void coverImageChanged();

private:
    explicit TMyPlayerSignals(TMyDSPlayer *player);
};
