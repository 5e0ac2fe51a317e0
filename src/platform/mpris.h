#pragma once
// The desktop's media controls: the player offered on the session bus under the MPRIS 2 names
// (org.mpris.MediaPlayer2 and its Player interface), so media keys, panels and lock screens show
// and control it.
//
// The service knows nothing of the player: the owner hands it the state to show (Publish, which
// tells the bus what changed) and answers the requests through the functions of MprisRequests.
// Without a session bus, or when the bus refuses the names, the service is simply not there
// (Registered is false, Failure says why).
//
// User-interface thread only.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform {

// The playing entry as the desktop shows it. An empty trackId is no entry (empty metadata).
struct MprisTrack {
    QString trackId;  // a D-Bus object path naming the entry
    qint64 lengthUs = 0;
    QString title;
    QStringList artists;
    QString album;
    QString url;
    QString artUrl;

    bool operator==(const MprisTrack &) const = default;
};

struct MprisState {
    QString playbackStatus = QStringLiteral("Stopped");  // "Playing", "Paused" or "Stopped"
    QString loopStatus = QStringLiteral("Playlist");     // "None", "Track" or "Playlist"
    double rate = 1.0;
    double minimumRate = 1.0;
    double maximumRate = 1.0;
    bool shuffle = false;
    double volume = 1.0;
    bool fullscreen = false;
    bool canSetFullscreen = false;
    bool canGoNext = false;
    bool canGoPrevious = false;
    bool canPlay = false;
    bool canPause = false;
    bool canSeek = false;
    MprisTrack track;

    bool operator==(const MprisState &) const = default;
};

// What the desktop asks for. Unset functions ignore the request.
struct MprisRequests {
    std::function<void()> raise, quit, playPause, play, pause, stop, next, previous;
    std::function<void(bool on)> setFullscreen, setShuffle;
    std::function<void(qint64 offsetUs)> seek;
    std::function<void(const QString &trackId, qint64 positionUs)> setPosition;
    // False refuses the address (the caller gets an error answer).
    std::function<bool(const QString &uri)> openUri;
    std::function<void(double volume)> setVolume;
    std::function<void(double rate)> setRate;
    std::function<void(const QString &loopStatus)> setLoopStatus;
    // The playing position, read whenever the desktop asks for it.
    std::function<qint64()> positionUs;
};

// The fixed facts of the program the root interface shows.
struct MprisIdentity {
    QString identity;        // "tavio"
    QString desktopEntry;    // "tavio"
    QString busNameSuffix;   // org.mpris.MediaPlayer2.<suffix>
    QStringList uriSchemes;
    QStringList mimeTypes;
};

class MprisService : public QObject {
    Q_OBJECT
public:
    // Takes org.mpris.MediaPlayer2.<suffix> on the bus; when another process holds it, the name
    // with ".instance<pid>" appended. busAddress: a D-Bus address (tests); empty = the session bus
    // of the environment.
    MprisService(const MprisIdentity &identity, MprisRequests requests, const QString &busAddress = QString(),
                 QObject *parent = nullptr);
    ~MprisService() override;
    MprisService(const MprisService &) = delete;
    MprisService &operator=(const MprisService &) = delete;

    bool Registered() const;
    // The bus name held (empty when not registered).
    QString BusName() const;
    // Why the service is not there (empty when it is).
    QString Failure() const;

    // The state now: the properties that differ from the last published state are announced
    // (PropertiesChanged of their interface); before the first call the state is the default one.
    void Publish(const MprisState &state);
    const MprisState &State() const;
    // The position jumped (Seeked).
    void Seeked(qlonglong positionUs);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace platform
