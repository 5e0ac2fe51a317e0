#pragma once
// Our audio output: volume and balance right before the sink, so that a change is heard at once
// and works with any output. The player gives it to playbin; a capture that plays sound can use
// the same.

#include "engine/gstsupport.h"

#include "platform/soundsystems.h"

#include <QString>

#include <functional>

namespace engine {

// A bin with one sink pad: convert, volume, balance, convert, resample, then the output the
// description gives (a gst-launch description such as "level ! fakesink sync=true"), or the
// system's default output when it is empty. Volume 0..100 and balance -100..100 as
// SetAudioVolume and SetAudioBalance take them. Null, with the reason in error, when the output
// cannot be built.
ElementRef MakeAudioBin(int volume, int balance, const QString &sinkDescription, QString *error = nullptr);

// The output the system's default settles on here (autoaudiosink's choice: its factory name,
// "fakesink" when no output works), found at start-up before the first opening. The next audio
// bin made for the default output within a few seconds takes it at once instead of trying the
// outputs one by one again (a quarter of the first opening's time on a machine without sound,
// and the program loader's lock while the decoders' plugin loads); later ones try them again.
void RememberDefaultAudioOutput(const QString &factory);
// The start-up probe announces itself before the first opening can ask for an output: until it
// answers (RememberDefaultAudioOutput) or gives up, the next audio bin for the default output
// waits for it, half a second at most, instead of trying the outputs itself beside it. On the
// window's thread that trial waited for the program loader's lock (an output that makes a thread
// needs it) while the decoders' plugin loaded: 70 ms of a frozen window before a film's first
// frame, where the probe had 5 ms left to go.
void ExpectDefaultAudioOutput();
void GiveUpDefaultAudioOutput();

// Takes the outputs that cannot reach any sound system here out of the system default's choice
// (autoaudiosink's, in our process only), and puts back those that can again; outputs not tied
// to particular systems (PulseAudio's, ALSA's) always stay. mayAnswer tells which systems could
// answer (platform::SoundSystemMayAnswer unless a test says otherwise).
void OfferReachableAudioOutputs(const std::function<bool(platform::SoundSystem)> &mayAnswer);
void OfferReachableAudioOutputs();

// Volume 0..100 as hundredths of a decibel on the natural-log curve: 50 is -6.93 dB, 10 is
// -23.03 dB; 0 is silence.
void SetAudioVolume(GstElement *audioBin, int volume);
// Balance -100..100 lowers the other channel by |balance| dB; -100 and 100 leave it practically
// silent.
void SetAudioBalance(GstElement *audioBin, int balance);

} // namespace engine
