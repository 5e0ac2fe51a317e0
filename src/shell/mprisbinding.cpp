/*
 * Connects the player window to the desktop media-control service. CreateService maps each desktop
 * request to a window command or to the transport. WatchWindow connects the player's and the
 * window's change signals to SchedulePublish. CurrentState builds status, capabilities and the
 * current entry's metadata from the window when a publish runs. The constructor runs these steps
 * in order and stops after a failed registration, so without a bus no signal is connected and
 * nothing is published. Several changes in one event-loop turn give one publish, except a seek,
 * which publishes at once before the jump is announced.
 */
#include "shell/mprisbinding.h"

#include "engine/dsplayer.h"
#include "engine/playersignals.h"
#include "platform/appdirs.h"
#include "platform/mpris.h"
#include "playlist/playerport.h"
#include "shell/commandwords.h"
#include "shell/coverart.h"
#include "shell/mediaplayer.h"
#include "shell/playerbinding.h"
#include "shell/playlisthost.h"
#include "shell/transport.h"
#include "widgets/mymessagepanel.h"
#include "widgets/mytrackbar.h"

#include <QAction>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

constexpr char16_t kPlayPause[] = u"actPlay_PlayPause";
constexpr char16_t kNext[] = u"actPlay_Next";
constexpr char16_t kBack[] = u"actPlay_Back";
constexpr char16_t kRandom[] = u"actOpt_Random";
constexpr char16_t kRepeatAll[] = u"actPlay_RepeatAll";
constexpr char16_t kRepeatOne[] = u"actPlay_RepeatOne";
constexpr char16_t kRepeatAB[] = u"actPlay_RepeatAB";
constexpr char16_t kFullScreen[] = u"actZoom_FullScreen";

// The rates the rate menu spans; a rate set from outside takes the nearest menu rate.
constexpr double kMinimumRate = 0.1;
constexpr double kMaximumRate = 8.7;

// The desktop entry compiled into the executable (absent in tests of the library alone).
const QString kDesktopEntryResource = QStringLiteral(":/desktop/tavio.desktop");

// Rounds to the nearest microsecond: 1.5 s gives 1500000, and 0.0000004 s gives 0.4, which rounds
// to 0.
qint64 Microseconds(double seconds) { return qint64(std::llround(seconds * 1e6)); }

// Returns an empty list when the resource cannot be opened, so the identity then carries no media
// types.
QStringList CompiledInMimeTypes()
{
    QFile file(kDesktopEntryResource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return DesktopEntryMimeTypes(QString::fromUtf8(file.readAll()));
}

} // namespace

// Trims each line. A line starting with '[' opens a group, and only the "[Desktop Entry]" group
// counts. The first MimeType= line in that group wins, and the text after its 9-character key is
// split at ';' with empty parts dropped: "MimeType=audio/mpeg;video/mp4;" gives audio/mpeg and
// video/mp4. Without such a line the result is empty.
QStringList DesktopEntryMimeTypes(const QString &entryText)
{
    bool inMainGroup = false;
    for (const QString &raw : entryText.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        else if (inMainGroup && line.startsWith(QLatin1String("MimeType=")))
            return line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return {};
}

// Serial 42 gives "/tavio/track/42".
QString MprisTrackId(quint64 serial) { return QStringLiteral("/tavio/track/%1").arg(serial); }

TMyMprisBinding::TMyMprisBinding(TApp_MEDIAPlayer *window, const QString &busAddress)
    : QObject(window)
    , m_window(window)
{
    // The service is created even when registration fails, so Service() still returns it.
    CreateService(busAddress);
    // Returning here leaves the window unwatched, so no publish ever follows.
    if (!m_service->Registered()) {
        qWarning("tavio: no media controls on the session bus (%s)", qUtf8Printable(m_service->Failure()));
        return;
    }
    WatchWindow();
    FindCoverArt();
    Publish();
}

TMyMprisBinding::~TMyMprisBinding() = default;

void TMyMprisBinding::CreateService(const QString &busAddress)
{
    TApp_MEDIAPlayer *w = m_window;
    platform::MprisRequests r;
    r.raise = [w] { RestoreAndRaise(w); };
    // After the answer has gone out: closing runs the window's closing steps and ends the loop.
    r.quit = [w] { QTimer::singleShot(0, w, [w] { w->close(); }); };
    r.playPause = [w] { w->Execute(kPlayPause); };
    // Play and pause toggle only when that moves toward the requested state, so repeating either
    // request changes nothing.
    r.play = [w] {
        if (w->plyMedia()->GetPlayState() != psRunning)
            w->Execute(kPlayPause);
    };
    r.pause = [w] {
        if (w->plyMedia()->GetPlayState() == psRunning)
            w->Execute(kPlayPause);
    };
    r.stop = [w] { w->Transport->Stop(); };
    r.next = [w] { w->Execute(kNext); };
    r.previous = [w] { w->Execute(kBack); };
    // The offset is relative and in microseconds: at 30 s, an offset of -5000000 asks for 25 s.
    // The request is ignored when nothing is open.
    r.seek = [w](qint64 offsetUs) {
        if (w->plyMedia()->IsOpen())
            w->Transport->SeekTo(w->plyMedia()->Position() + double(offsetUs) / 1e6);  // kept inside the file
    };
    // The id must equal the current entry's id, so a request made for an entry that has since
    // changed is dropped. lengthUs is 0 when the open file is not the listed entry, which rejects
    // every positive position.
    r.setPosition = [this, w](const QString &trackId, qint64 positionUs) {
        const platform::MprisTrack track = CurrentState().track;
        if (!w->plyMedia()->IsOpen() || track.trackId.isEmpty() || trackId != track.trackId || positionUs < 0 ||
            positionUs > track.lengthUs)
            return;  // a stale entry or a position outside the file
        w->Transport->SeekTo(double(positionUs) / 1e6);
    };
    // Only file URLs are opened, through OpenPaths with history recorded. The returned boolean
    // tells the service whether the request was taken.
    r.openUri = [w](const QString &uri) {
        const QUrl url(uri);
        if (!url.isLocalFile())
            return false;
        w->OpenPaths({url.toLocalFile()}, true);
        return true;
    };
    // The 0..1 volume maps to the bar's 0..100: 0.456 gives 45.6, which rounds to 46, and 1.7 is
    // clamped to 100. NaN and infinities are ignored.
    r.setVolume = [w](double volume) {
        if (std::isfinite(volume))
            w->SetVolumePosition(int(std::lround(std::clamp(volume, 0.0, 1.0) * 100)));
    };
    // The negated range test also rejects NaN, because every comparison with NaN is false.
    r.setRate = [w](double rate) {
        if (!(rate >= kMinimumRate && rate <= kMaximumRate))
            return;  // 0 (a pause in other players) and rates the menu does not reach
        if (QAction *action = w->Command(RateCommandName(NearestRateIndex(rate))))
            action->trigger();  // as if chosen from the menu
    };
    // Acts only on a change, so a request for the current shuffle state does not execute the
    // random command again.
    r.setShuffle = [w](bool on) {
        if (w->IsChecked(kRandom) == on)
            return;
        w->Command(kRandom)->setChecked(on);
        w->Execute(kRandom);
    };
    // Triggering the commands lets the window's own handling of the repeat group run. A "Track"
    // request is also met by A-B repeat, matching how CurrentState reports the loop status.
    r.setLoopStatus = [w](const QString &status) {
        // Without a mode that does not repeat, "None" leaves the mode as it is.
        if (status == QLatin1String("Playlist") && !w->IsChecked(kRepeatAll))
            w->Command(kRepeatAll)->trigger();
        else if (status == QLatin1String("Track") && !w->IsChecked(kRepeatOne) && !w->IsChecked(kRepeatAB))
            w->Command(kRepeatOne)->trigger();
    };
    r.setFullscreen = [w](bool on) {
        QAction *action = w->Command(kFullScreen);
        if (action->isChecked() != on)
            action->trigger();  // does nothing while the command is disabled
    };
    // The position is supplied through this callback on request, not in the published state, and
    // is 0 when nothing is open.
    r.positionUs = [w] { return w->plyMedia()->IsOpen() ? Microseconds(w->plyMedia()->Position()) : 0; };

    // The URI scheme list matches openUri, which accepts only local files.
    platform::MprisIdentity identity;
    identity.identity = QStringLiteral("tavio");
    identity.desktopEntry = QStringLiteral("tavio");
    identity.busNameSuffix = QStringLiteral("tavio");
    identity.uriSchemes = {QStringLiteral("file")};
    identity.mimeTypes = CompiledInMimeTypes();
    m_service = new platform::MprisService(identity, std::move(r), busAddress, this);
}

void TMyMprisBinding::WatchWindow()
{
    // Each of these events leads to one scheduled publish, however many arrive in a turn.
    TMyPlayerSignals *events = TMyPlayerSignals::Of(m_window->plyMedia());
    for (auto signal : {&TMyPlayerSignals::mediaStarted, &TMyPlayerSignals::mediaEnded,
                        &TMyPlayerSignals::mediaPaused, &TMyPlayerSignals::mediaPlaying, &TMyPlayerSignals::mediaStopped,
                        &TMyPlayerSignals::mediaClosed, &TMyPlayerSignals::mediaError, &TMyPlayerSignals::mediaDeleted})
        connect(events, signal, this, &TMyMprisBinding::SchedulePublish);
    // Opening a file or a new cover image refreshes the cover file first, because CurrentState
    // only reads the cached m_artUrl.
    for (auto signal : {&TMyPlayerSignals::mediaOpened, &TMyPlayerSignals::coverImageChanged})
        connect(events, signal, this, [this] {
            FindCoverArt();
            SchedulePublish();
        });
    // Of the generic events only a length change matters, because lengthUs and canSeek depend on
    // the duration.
    connect(events, &TMyPlayerSignals::mediaEvent, this, [this](int code, int, int) {
        if (code == EC_LENGTH_CHANGED)
            SchedulePublish();
    });
    // Publish clears the pending flag, so a publish already scheduled for the same changes is
    // skipped.
    connect(events, &TMyPlayerSignals::seeked, this, [this](double seconds) {
        Publish();  // what the jump changed goes first
        m_service->Seeked(Microseconds(seconds));
    });
    // Checks and availability of the commands (repeat, random, rate, full screen, next and back).
    for (QAction *action : m_window->actions())
        connect(action, &QAction::changed, this, &TMyMprisBinding::SchedulePublish);
    // The published volume is read from this bar, not from the player.
    connect(m_window->barVolume, &QSlider::valueChanged, this, &TMyMprisBinding::SchedulePublish);
    // The caption follows the playing entry's tags as they arrive.
    connect(m_window, &QWidget::windowTitleChanged, this, &TMyMprisBinding::SchedulePublish);
    // A change to the entries can change the current entry's id, url and tags.
    connect(m_window, &TApp_MEDIAPlayer::playlistChanged, this, &TMyMprisBinding::SchedulePublish);
    // The list's length (next and back).
    if (TMyPlayerPort *port = m_window->PlaylistHost->Port())
        for (auto signal : {&TMyPlayerPort::listChanged, &TMyPlayerPort::listLoaded})
            connect(port, signal, this, &TMyMprisBinding::SchedulePublish);
}

// The first call sets the flag and queues one zero-delay call; later calls return at once until it
// runs. The queued call checks the flag again because an immediate Publish, such as after a seek,
// may already have cleared it.
void TMyMprisBinding::SchedulePublish()
{
    if (m_publishPending)
        return;
    m_publishPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_publishPending)
            Publish();
    });
}

void TMyMprisBinding::Publish()
{
    m_publishPending = false;
    m_service->Publish(CurrentState());
}

// Looks up a cover file only while a file is open or still opening, from the player's cover image
// data and the cache folder. An empty result clears m_artUrl. The URL is fully percent-encoded.
void TMyMprisBinding::FindCoverArt()
{
    const TMyDSPlayer *player = m_window->plyMedia();
    const QString file = player->IsOpen() || player->Opening()
                             ? CoverArtFile(player->FileName(), player->CoverImage, player->CoverImageType,
                                            platform::CacheFolder())
                             : QString();
    m_artUrl = file.isEmpty() ? QString() : QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
}

// The status is "Stopped" whenever nothing is open, whatever the play state says. The loop status
// is never "None": without a one-file repeat it is "Playlist".
platform::MprisState TMyMprisBinding::CurrentState() const
{
    const TApp_MEDIAPlayer *w = m_window;
    const TMyDSPlayer *player = w->plyMedia();
    platform::MprisState s;
    const int state = player->GetPlayState();
    s.playbackStatus = !player->IsOpen()      ? QStringLiteral("Stopped")
                       : state == psRunning  ? QStringLiteral("Playing")
                       : state == psPaused   ? QStringLiteral("Paused")
                                             : QStringLiteral("Stopped");
    // A-B repeat plays one file over and over too.
    s.loopStatus = w->IsChecked(kRepeatOne) || w->IsChecked(kRepeatAB) ? QStringLiteral("Track") : QStringLiteral("Playlist");
    s.rate = RateOfCommand(w->Transport->RateIndex);
    s.minimumRate = kMinimumRate;
    s.maximumRate = kMaximumRate;
    s.shuffle = w->IsChecked(kRandom);
    s.volume = w->barVolume->value() / 100.0;
    const QAction *fullScreen = w->Command(kFullScreen);
    s.fullscreen = fullScreen->isChecked();
    s.canSetFullscreen = fullScreen->isEnabled();
    const int count = player->EntryCount();
    // Next and previous need at least two entries, play and pause need one, and seeking needs an
    // open file with a positive duration.
    s.canGoNext = s.canGoPrevious = count >= 2;
    s.canPlay = s.canPause = count > 0;
    s.canSeek = player->IsOpen() && player->Duration() > 0;

    // Track fields are filled only when ItemIndex points into the list. Otherwise the track keeps
    // an empty id, which makes setPosition reject every request.
    const int index = player->ItemIndex;
    if (index >= 0 && index < count) {
        const QString path = player->Playlist()->Get(index);
        const TMyShownTags tags = CurrentEntryTags(*player);
        s.track.trackId = MprisTrackId(player->Playlist()->Serial(index));
        // The length is reported only when the open file is this entry's path; while another file
        // is still open it is 0.
        s.track.lengthUs = player->IsOpen() && player->FileName() == path ? Microseconds(player->Duration()) : 0;
        s.track.title = tags.Title;
        // An empty artist leaves the artist list empty rather than holding one blank name.
        if (!tags.Artist.isEmpty())
            s.track.artists = QStringList{tags.Artist};
        s.track.album = tags.Album;
        s.track.url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        s.track.artUrl = m_artUrl;
    }
    return s;
}
