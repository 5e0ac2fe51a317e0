#pragma once
// Which sound systems could play here, judged from what each leaves on the machine (device nodes,
// server sockets, configuration files), without loading its library or talking to it.
//
// A "no" is certain enough to skip an output that would fail: trying one loads its library and
// those it needs for good (the JACK, OSS and OpenAL outputs together hold 3 MB of a playing
// process on a machine without sound) and costs the first opening their time. A "yes" only means
// the system is worth trying.

#include <QString>

namespace platform {

enum class SoundSystem {
    Alsa,        // sound cards, or an ALSA configuration of the user's or the machine's
    Oss,         // OSS device nodes
    Jack,        // a JACK server (or PipeWire, which serves JACK clients)
    PulseAudio,  // a PulseAudio server (or PipeWire's stand-in for it), local or named
    Sndio,       // an sndio server
};

// Where to look: the machine's own places, or a folder standing in for them (tests).
struct SoundPlaces {
    QString root;        // "/" on the machine
    QString runtimeDir;  // XDG_RUNTIME_DIR; empty when unset
    QString home;
    bool pulseServerNamed = false;  // PULSE_SERVER is set
    bool sndioDeviceNamed = false;  // AUDIODEVICE is set
};

// This process's places.
SoundPlaces OwnSoundPlaces();

bool SoundSystemMayAnswer(SoundSystem system, const SoundPlaces &places);

} // namespace platform
