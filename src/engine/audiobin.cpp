#include "engine/audiobin.h"

#include "engine/timetexts.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

namespace engine {

namespace {

constexpr char kVolumeName[] = "tavio-volume";
constexpr char kBalanceName[] = "tavio-balance";

constexpr auto kRememberedOutputLife = std::chrono::seconds(5);
constexpr auto kExpectedOutputWait = std::chrono::milliseconds(500);

struct RememberedOutput {
    std::mutex mutex;
    std::condition_variable answered;
    bool expected = false;
    QString factory;
    std::chrono::steady_clock::time_point found;
};

RememberedOutput &Remembered()
{
    static RememberedOutput remembered;
    return remembered;
}

// The remembered default output, once, while it is fresh.
QString TakeRememberedOutput()
{
    RememberedOutput &r = Remembered();
    std::unique_lock lock(r.mutex);
    r.answered.wait_for(lock, kExpectedOutputWait, [&r] { return !r.expected; });
    r.expected = false;  // a probe that has not answered by now is not waited for again
    QString factory = std::exchange(r.factory, QString());
    if (std::chrono::steady_clock::now() - r.found > kRememberedOutputLife)
        return {};
    return factory;
}

using platform::SoundSystem;

// The outputs that reach only some sound systems, with those systems. Trying one where none of
// them is loads its libraries for good and takes the first opening's time.
struct OutputReach {
    const char *factory;
    QList<SoundSystem> systems;
};

const OutputReach kOutputReach[] = {
    {"jackaudiosink", {SoundSystem::Jack}},
    {"oss4sink", {SoundSystem::Oss}},
    {"osssink", {SoundSystem::Oss}},
    // OpenAL plays through the others.
    {"openalsink",
     {SoundSystem::Alsa, SoundSystem::Oss, SoundSystem::Jack, SoundSystem::PulseAudio, SoundSystem::Sndio}},
};

// Sets a property of the named element inside the bin.
template <typename T>
void SetInside(GstElement *bin, const char *name, const char *property, T value)
{
    if (!bin || !GST_IS_BIN(bin))
        return;
    ElementRef element = ElementRef::Adopt(gst_bin_get_by_name(GST_BIN(bin), name));
    if (element)
        g_object_set(element.get(), property, value, nullptr);
}

} // namespace

ElementRef MakeAudioBin(int volume, int balance, const QString &sinkDescription, QString *error)
{
    if (!EnsureGStreamer()) {
        if (error)
            *error = QStringLiteral("GStreamer is missing");
        return {};
    }
    QString output = sinkDescription.isEmpty()
        ? ElementAliasTargets(QStringLiteral("Default DirectSound Device")).value(0, QStringLiteral("autoaudiosink"))
        : sinkDescription;
    if (output == QLatin1String("autoaudiosink")) {
        // autoaudiosink's own stand-in when nothing plays keeps time the same way.
        const QString found = TakeRememberedOutput();
        if (found == QLatin1String("fakesink"))
            output = QStringLiteral("fakesink sync=true");
        else if (!found.isEmpty())
            output = found;
        else
            OfferReachableAudioOutputs();  // autoaudiosink tries them now
    }
    const QString description = QStringLiteral("audioconvert ! volume name=%1 ! audiopanorama method=simple name=%2 ! "
                                               "audioconvert ! audioresample ! %3")
                                    .arg(QLatin1String(kVolumeName), QLatin1String(kBalanceName), output);
    GErrorHolder parseError;
    GstElement *bin = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, parseError.out());
    if (!bin) {
        if (error)
            *error = parseError ? QString::fromUtf8(parseError.get()->message) : output;
        return {};
    }
    ElementRef audio = ElementRef::Adopt(GST_ELEMENT(gst_object_ref_sink(bin)));
    SetAudioVolume(audio.get(), volume);
    SetAudioBalance(audio.get(), balance);
    return audio;
}

void RememberDefaultAudioOutput(const QString &factory)
{
    RememberedOutput &r = Remembered();
    {
        const std::lock_guard lock(r.mutex);
        r.factory = factory;
        r.found = std::chrono::steady_clock::now();
        r.expected = false;
    }
    r.answered.notify_all();
}

void ExpectDefaultAudioOutput()
{
    RememberedOutput &r = Remembered();
    const std::lock_guard lock(r.mutex);
    r.expected = true;
}

void GiveUpDefaultAudioOutput()
{
    RememberedOutput &r = Remembered();
    {
        const std::lock_guard lock(r.mutex);
        r.expected = false;
    }
    r.answered.notify_all();
}

void OfferReachableAudioOutputs(const std::function<bool(SoundSystem)> &mayAnswer)
{
    static std::mutex mutex;
    static std::map<QByteArray, guint> ownRanks;  // as the registry gave them
    const std::lock_guard lock(mutex);
    for (const OutputReach &output : kOutputReach) {
        GstPluginFeature *feature = gst_registry_lookup_feature(gst_registry_get(), output.factory);
        if (!feature)
            continue;  // not installed here
        const auto own = ownRanks.try_emplace(output.factory, gst_plugin_feature_get_rank(feature)).first->second;
        const bool reachable = std::any_of(output.systems.begin(), output.systems.end(), mayAnswer);
        gst_plugin_feature_set_rank(feature, reachable ? own : guint(GST_RANK_NONE));
        gst_object_unref(feature);
    }
}

void OfferReachableAudioOutputs()
{
    // Each system is judged once: several outputs ask about the same one.
    const platform::SoundPlaces places = platform::OwnSoundPlaces();
    std::map<SoundSystem, bool> answers;
    OfferReachableAudioOutputs([&places, &answers](SoundSystem system) {
        const auto known = answers.find(system);
        if (known != answers.end())
            return known->second;
        return answers[system] = platform::SoundSystemMayAnswer(system, places);
    });
}

void SetAudioVolume(GstElement *audioBin, int volume)
{
    double gain = 0.0;
    if (volume > 0) {
        const long long centibels = RoundHalfAway(1000.0 * std::log(volume / 100.0));
        gain = std::pow(10.0, double(centibels) / 2000.0);
    }
    SetInside(audioBin, kVolumeName, "volume", gain);
}

void SetAudioBalance(GstElement *audioBin, int balance)
{
    // The renderer's values -10000..10000 are hundredths of a decibel: balance b is b dB.
    const double factor = std::pow(10.0, -std::abs(balance) / 20.0);
    const double pan = balance < 0 ? -(1.0 - factor) : (1.0 - factor);
    SetInside(audioBin, kBalanceName, "panorama", gfloat(pan));
}

} // namespace engine
