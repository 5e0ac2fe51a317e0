/*
 * Puts the player on the session bus under the MPRIS object path, with the root and Player
 * interfaces. MprisObject holds the identity, the request functions and the last published state,
 * and both adaptors point at it. Property reads come from that state or the identity, while method
 * calls and property writes go to the request functions. The constructor opens the bus, registers
 * the object, then takes a bus name. Publish swaps in a new state and sends PropertiesChanged only
 * for the rows of the two property tables whose values differ.
 */
#include "platform/mpris.h"

#include "platform/dbusbus_p.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace platform {
namespace {

// Used both to register the object and as the path and interfaces named in PropertiesChanged
// signals, so they must match the adaptors' D-Bus Interface class infos.
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// An empty trackId gives an empty map with no other keys at all. Otherwise the title is always
// present, even when empty, and the other keys only when set; a lengthUs of 0 or less leaves out
// mpris:length.
QVariantMap MetadataOf(const MprisTrack &t)
{
    QVariantMap m;
    if (t.trackId.isEmpty())
        return m;
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(t.trackId)));
    if (t.lengthUs > 0)
        m.insert(QStringLiteral("mpris:length"), qlonglong(t.lengthUs));
    m.insert(QStringLiteral("xesam:title"), t.title);
    if (!t.artists.isEmpty())
        m.insert(QStringLiteral("xesam:artist"), t.artists);
    if (!t.album.isEmpty())
        m.insert(QStringLiteral("xesam:album"), t.album);
    if (!t.url.isEmpty())
        m.insert(QStringLiteral("xesam:url"), t.url);
    if (!t.artUrl.isEmpty())
        m.insert(QStringLiteral("mpris:artUrl"), t.artUrl);
    return m;
}

// One property of an interface: its name and how it reads from a state.
struct PropertyRow {
    // The name is the D-Bus property name put in PropertiesChanged, and read picks its value from
    // a state so two states can be compared.
    const char *name;
    QVariant (*read)(const MprisState &);
};

// Only these root properties come from MprisState; the others are constants or identity fields
// that nothing here changes after construction, so Announce has nothing to compare for them.
const PropertyRow kRootProperties[] = {
    {"Fullscreen", [](const MprisState &s) { return QVariant(s.fullscreen); }},
    {"CanSetFullscreen", [](const MprisState &s) { return QVariant(s.canSetFullscreen); }},
};

// Position is absent: it is read live through positionUs, and jumps are reported with Seeked
// rather than PropertiesChanged.
const PropertyRow kPlayerProperties[] = {
    {"PlaybackStatus", [](const MprisState &s) { return QVariant(s.playbackStatus); }},
    {"LoopStatus", [](const MprisState &s) { return QVariant(s.loopStatus); }},
    {"Rate", [](const MprisState &s) { return QVariant(s.rate); }},
    {"MinimumRate", [](const MprisState &s) { return QVariant(s.minimumRate); }},
    {"MaximumRate", [](const MprisState &s) { return QVariant(s.maximumRate); }},
    {"Shuffle", [](const MprisState &s) { return QVariant(s.shuffle); }},
    {"Volume", [](const MprisState &s) { return QVariant(s.volume); }},
    {"Metadata", [](const MprisState &s) { return QVariant(MetadataOf(s.track)); }},
    {"CanGoNext", [](const MprisState &s) { return QVariant(s.canGoNext); }},
    {"CanGoPrevious", [](const MprisState &s) { return QVariant(s.canGoPrevious); }},
    {"CanPlay", [](const MprisState &s) { return QVariant(s.canPlay); }},
    {"CanPause", [](const MprisState &s) { return QVariant(s.canPause); }},
    {"CanSeek", [](const MprisState &s) { return QVariant(s.canSeek); }},
};

// Calls f only when it holds a target, which is how unset request functions ignore the desktop's
// requests.
template <class Function, class... Args>
void Call(const Function &f, Args &&...args)
{
    if (f)
        f(std::forward<Args>(args)...);
}

} // namespace

// The object at /org/mpris/MediaPlayer2; its adaptors are the two interfaces.
class MprisObject : public QObject, public QDBusContext {
    Q_OBJECT
public:
    // Both adaptors keep a raw pointer to this object and are its children, so they live exactly
    // as long as it does. The state starts as the default MprisState.
    MprisObject(const MprisIdentity &identity, MprisRequests requests)
        : identity(identity)
        , requests(std::move(requests))
    {
    }
    MprisIdentity identity;
    MprisRequests requests;
    MprisState state;
};

class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool Fullscreen READ Fullscreen WRITE SetFullscreen)
    Q_PROPERTY(bool CanSetFullscreen READ CanSetFullscreen)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    explicit MprisRootAdaptor(MprisObject *object)
        : QDBusAbstractAdaptor(object)
        , o(object)
    {
    }
    // These report true whether or not requests.raise or requests.quit is set; when unset, Raise
    // and Quit do nothing.
    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool Fullscreen() const { return o->state.fullscreen; }
    // The write only forwards the request; Fullscreen keeps reading the published state until the
    // owner calls Publish with the new value. The other setters behave the same way.
    void SetFullscreen(bool on) { Call(o->requests.setFullscreen, on); }
    bool CanSetFullscreen() const { return o->state.canSetFullscreen; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return o->identity.identity; }
    QString DesktopEntry() const { return o->identity.desktopEntry; }
    QStringList SupportedUriSchemes() const { return o->identity.uriSchemes; }
    QStringList SupportedMimeTypes() const { return o->identity.mimeTypes; }

public Q_SLOTS:
    void Raise() { Call(o->requests.raise); }
    void Quit() { Call(o->requests.quit); }

private:
    MprisObject *o;
};

class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE SetLoopStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(double MinimumRate READ MinimumRate)
    Q_PROPERTY(double MaximumRate READ MaximumRate)
    Q_PROPERTY(bool Shuffle READ Shuffle WRITE SetShuffle)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
public:
    explicit MprisPlayerAdaptor(MprisObject *object)
        : QDBusAbstractAdaptor(object)
        , o(object)
    {
    }
    QString PlaybackStatus() const { return o->state.playbackStatus; }
    QString LoopStatus() const { return o->state.loopStatus; }
    void SetLoopStatus(const QString &status) { Call(o->requests.setLoopStatus, status); }
    double Rate() const { return o->state.rate; }
    void SetRate(double rate) { Call(o->requests.setRate, rate); }
    double MinimumRate() const { return o->state.minimumRate; }
    double MaximumRate() const { return o->state.maximumRate; }
    bool Shuffle() const { return o->state.shuffle; }
    void SetShuffle(bool on) { Call(o->requests.setShuffle, on); }
    QVariantMap Metadata() const { return MetadataOf(o->state.track); }
    double Volume() const { return o->state.volume; }
    void SetVolume(double volume) { Call(o->requests.setVolume, volume); }
    // Asked on every read, so it is current without Publish; 0 when no positionUs function is
    // given.
    qlonglong Position() const { return o->requests.positionUs ? o->requests.positionUs() : 0; }
    bool CanGoNext() const { return o->state.canGoNext; }
    bool CanGoPrevious() const { return o->state.canGoPrevious; }
    bool CanPlay() const { return o->state.canPlay; }
    bool CanPause() const { return o->state.canPause; }
    bool CanSeek() const { return o->state.canSeek; }
    bool CanControl() const { return true; }

public Q_SLOTS:
    void Next() { Call(o->requests.next); }
    void Previous() { Call(o->requests.previous); }
    void Pause() { Call(o->requests.pause); }
    void PlayPause() { Call(o->requests.playPause); }
    void Stop() { Call(o->requests.stop); }
    void Play() { Call(o->requests.play); }
    void Seek(qlonglong offset) { Call(o->requests.seek, offset); }
    void SetPosition(const QDBusObjectPath &trackId, qlonglong position)
    {
        // The track id is handed over as its path string, and nothing here compares it with the
        // current track.
        Call(o->requests.setPosition, trackId.path(), position);
    }
    void OpenUri(const QString &uri)
    {
        // The error reply goes through the object's QDBusContext, which belongs to the call being
        // delivered. The caller gets NotSupported when openUri is unset or returns false.
        if (!o->requests.openUri || !o->requests.openUri(uri))
            o->sendErrorReply(QDBusError::NotSupported, QStringLiteral("This address cannot be opened: ") + uri);
    }

Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    MprisObject *o;
};

struct MprisService::Impl {
    // A placeholder without a connection, replaced in the constructor by the bus that OpenBus
    // returns.
    QDBusConnection bus{QString()};
    MprisObject *object = nullptr;  // owned by the service (its child)
    MprisPlayerAdaptor *player = nullptr;
    QString busName;
    QString failure;

    // Each row is read from both states, and only differing values go into the signal, with an
    // empty invalidated list. Example: if only playbackStatus goes from "Paused" to "Playing", the
    // Player call sends {PlaybackStatus: "Playing"} and the root call sends nothing.
    void Announce(const QString &interface, const PropertyRow *begin, const PropertyRow *end,
                  const MprisState &before, const MprisState &after)
    {
        QVariantMap changed;
        for (const PropertyRow *row = begin; row != end; ++row) {
            const QVariant now = row->read(after);
            if (now != row->read(before))
                changed.insert(QString::fromLatin1(row->name), now);
        }
        if (changed.isEmpty())
            return;
        QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"));
        signal << interface << changed << QStringList();
        bus.send(signal);
    }
};

MprisService::MprisService(const MprisIdentity &identity, MprisRequests requests, const QString &busAddress,
                           QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Impl>())
{
    // The object is parented to the service, so its adaptors are deleted with it. The adaptors are
    // made before registerObject, which exports the object's adaptors.
    d->object = new MprisObject(identity, std::move(requests));
    d->object->setParent(this);
    new MprisRootAdaptor(d->object);
    d->player = new MprisPlayerAdaptor(d->object);
    d->bus = dbus::OpenBus(dbus::Bus::Session, busAddress);
    // On each failure the object stays alive, so Publish and State still work; Registered stays
    // false because busName is never set.
    if (!d->bus.isConnected()) {
        d->failure = QStringLiteral("no session bus: ") + d->bus.lastError().message();
        return;
    }
    if (!d->bus.registerObject(kObjectPath, d->object, QDBusConnection::ExportAdaptors)) {
        d->failure = QStringLiteral("the object path is taken: ") + d->bus.lastError().message();
        return;
    }
    // Example: suffix "tavio" and pid 4242 try "org.mpris.MediaPlayer2.tavio", then
    // "org.mpris.MediaPlayer2.tavio.instance4242". The first name registerService accepts is kept.
    const QString name = QStringLiteral("org.mpris.MediaPlayer2.") + identity.busNameSuffix;
    for (const QString &candidate :
         {name, name + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid())}) {
        if (d->bus.registerService(candidate)) {
            d->busName = candidate;
            return;
        }
    }
    // The message names the plain name but carries the bus error of the last attempt. The object
    // is unregistered so the path does not stay on the bus without a name.
    d->failure = QStringLiteral("the bus refused the name %1: %2").arg(name, d->bus.lastError().message());
    d->bus.unregisterObject(kObjectPath);
}

MprisService::~MprisService()
{
    // Cleanup is only needed when a name was taken, because every failure path either never
    // registered the object or has already unregistered it.
    if (!d->busName.isEmpty()) {
        d->bus.unregisterService(d->busName);
        d->bus.unregisterObject(kObjectPath);
    }
}

bool MprisService::Registered() const { return !d->busName.isEmpty(); }

QString MprisService::BusName() const { return d->busName; }

QString MprisService::Failure() const { return d->failure; }

void MprisService::Publish(const MprisState &state)
{
    // The new state is stored before the check, so State returns it even while unregistered; an
    // unregistered service just never signals.
    const MprisState before = d->object->state;
    d->object->state = state;
    // The comparison uses the defaulted ==, so publishing an identical state sends nothing.
    if (!Registered() || before == state)
        return;
    d->Announce(kRootInterface, std::begin(kRootProperties), std::end(kRootProperties), before, state);
    d->Announce(kPlayerInterface, std::begin(kPlayerProperties), std::end(kPlayerProperties), before, state);
}

const MprisState &MprisService::State() const { return d->object->state; }

void MprisService::Seeked(qlonglong positionUs)
{
    // Signals the position jump to listeners without touching the stored state.
    if (Registered())
        Q_EMIT d->player->Seeked(positionUs);
}

} // namespace platform

#include "mpris.moc"
