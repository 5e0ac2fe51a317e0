/*
 * Judges from the file system alone whether each sound system could be used: device nodes, server
 * sockets and configuration files under a root, a runtime folder and a home folder, plus two
 * environment flags. OwnSoundPlaces fills these from the running process, while a test can point
 * root elsewhere. Each check is an existence test or a folder scan, and any single hit gives a
 * yes.
 */
#include "platform/soundsystems.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace platform {

namespace {

// An empty path is refused first, so an unset place never counts as present.
bool Exists(const QString &path) { return !path.isEmpty() && QFileInfo::exists(path); }

// Drops the leading '/' and joins the rest to root, e.g. root "/tmp/fake" and "/dev/snd" give
// "/tmp/fake/dev/snd"; with root "/" the path is unchanged.
QString Under(const QString &root, const QString &path) { return QDir(root).filePath(path.mid(1)); }

bool AnyEntry(const QString &folder, const QRegularExpression &name)
{
    // System entries are listed too, since device nodes and sockets are not regular files; a
    // missing folder lists nothing, giving false.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        if (name.match(entry).hasMatch())
            return true;
    return false;
}

bool AlsaMayAnswer(const SoundPlaces &p)
{
    // Matches PCM nodes such as pcmC0D0p (card 0, device 0, playback) or pcmC1D3c (capture);
    // control and other nodes don't count.
    static const QRegularExpression pcm(QStringLiteral("^pcmC\\d+D\\d+[pc]$"));
    return AnyEntry(Under(p.root, QStringLiteral("/dev/snd")), pcm)
        || Exists(Under(p.root, QStringLiteral("/etc/asound.conf")))
        || (!p.home.isEmpty() && Exists(QDir(p.home).filePath(QStringLiteral(".asoundrc"))));
}

bool OssMayAnswer(const SoundPlaces &p)
{
    for (const char *node : {"/dev/dsp", "/dev/oss", "/dev/sound/dsp"})
        if (Exists(Under(p.root, QString::fromLatin1(node))))
            return true;
    return false;
}

bool JackMayAnswer(const SoundPlaces &p)
{
    // A server's request socket: "jack_<server>_<uid>_0" (JACK 2) or a folder "jack-<uid>" (JACK 1),
    // in /dev/shm. The client library's own "jack_db-<uid>" is left behind by any client that
    // tried, server or not.
    static const QRegularExpression server(QStringLiteral("^(jack_.+_\\d+_0|jack-\\d+)$"));
    if (AnyEntry(Under(p.root, QStringLiteral("/dev/shm")), server))
        return true;
    // PipeWire's socket in the runtime folder also counts, since PipeWire serves JACK clients.
    return !p.runtimeDir.isEmpty() && Exists(QDir(p.runtimeDir).filePath(QStringLiteral("pipewire-0")));
}

bool PulseAudioMayAnswer(const SoundPlaces &p)
{
    // A named server may be on another machine, so nothing local can be checked; the name alone
    // gives a yes.
    if (p.pulseServerNamed)
        return true;
    if (!p.runtimeDir.isEmpty() && Exists(QDir(p.runtimeDir).filePath(QStringLiteral("pulse/native"))))
        return true;
    // A server of the whole machine.
    return Exists(Under(p.root, QStringLiteral("/run/pulse/native")))
        || Exists(Under(p.root, QStringLiteral("/var/run/pulse/native")));
}

bool SndioMayAnswer(const SoundPlaces &p)
{
    return p.sndioDeviceNamed || Exists(Under(p.root, QStringLiteral("/tmp/sndio")))
        || Exists(Under(p.root, QStringLiteral("/tmp/aucat")));
}

} // namespace

SoundPlaces OwnSoundPlaces()
{
    SoundPlaces places;
    places.root = QStringLiteral("/");
    places.runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    places.home = QDir::homePath();
    places.pulseServerNamed = !qEnvironmentVariableIsEmpty("PULSE_SERVER");
    places.sndioDeviceNamed = !qEnvironmentVariableIsEmpty("AUDIODEVICE");
    return places;
}

bool SoundSystemMayAnswer(SoundSystem system, const SoundPlaces &places)
{
    switch (system) {
    case SoundSystem::Alsa:
        return AlsaMayAnswer(places);
    case SoundSystem::Oss:
        return OssMayAnswer(places);
    case SoundSystem::Jack:
        return JackMayAnswer(places);
    case SoundSystem::PulseAudio:
        return PulseAudioMayAnswer(places);
    case SoundSystem::Sndio:
        return SndioMayAnswer(places);
    }
    // Reached only for a value outside the enumerators, which is treated as worth trying.
    return true;
}

} // namespace platform
